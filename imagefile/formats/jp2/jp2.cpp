// JPEG 2000 files: a JP2 box file or a bare codestream read into one
// frame, and images written as JP2 files, lossless or lossy.
//
// The decoded components become image types by colour model and depth:
//   grey (one component; a one-column palette)  1-8 bits IMC_GRAY, 9-12
//       IMC_GRAY12, 13-16 IMC_GRAY16;
//   RGB (three components; a three-column palette) and YCbCr, converted
//       here: IMC_RGB, IMC_RGB36, IMC_RGB48 by the same depths.
// Samples keep their values (a 12-bit file gives 0..4095).  Components past
// the third (alpha) are left out.  Chroma of a lower sampling is widened by
// repeating each sample over the pixels it covers.  Deeper samples, other
// colour spaces (CMYK, CIELab, e-sYCC, vendor colours) and palettes of
// other widths are refused with words.
#include "formats.h"
#include "jp2codec.h"
#include "readerkit.h"
#include "vtbase/safefile.h"

#include "corcnv.h"

#include "filedialogs.h" // the remembered quality
#include "stdfile_internal.h"

#include "vtimg/exportguard.h"
#include "vtutil/datafile.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using vtjp2::Status;

constexpr LONG kDefaultResolution = 3780; // 96 dpi in dots per metre
constexpr LONG kDefaultQuality = 75;
constexpr LONG kOptionLossless = 6; // CORFFL_COMP_LZW: the lists' lossless code

// ---- colour models

enum class Model { Grey, Rgb, Ycc };

enum class Refusal {
    None,
    ColourSpace, // a colour space other than grey, RGB or YCbCr
    Depth,       // more than 16 bits a sample
    Shape,       // palette widths, components of unequal depth
    Size,        // a side beyond 65535
    TooLarge,    // beyond the image core's memory
};

struct Layout {
    Model model = Model::Grey;
    int type = IMC_GRAY;
    int bits = 8;
    int components = 1; // as the file holds them (palette columns)
    uint32_t width = 0;
    uint32_t height = 0;
};

// JP2 enumerated colour spaces.
constexpr uint32_t kEnumSrgb = 16;
constexpr uint32_t kEnumGrey = 17;
constexpr uint32_t kEnumSycc = 18;

bool subsampledChroma(const opj_image_t& image)
{
    for (OPJ_UINT32 c = 1; c < std::min<OPJ_UINT32>(image.numcomps, 3); ++c)
        if (image.comps[c].dx != image.comps[0].dx || image.comps[c].dy != image.comps[0].dy)
            return true;
    return false;
}

// The model and type of the image: from the header (`decoded` false: a
// palette still to be applied) or from the decoded components.
Refusal classify(const opj_image_t& image, const vtjp2::HeaderBoxes& boxes, bool decoded, Layout& out)
{
    const bool palette = !decoded && boxes.paletteColumns > 0;
    if (palette && boxes.paletteColumns != 1 && boxes.paletteColumns != 3)
        return Refusal::Shape;
    out.components = palette ? boxes.paletteColumns : static_cast<int>(image.numcomps);
    out.bits = palette ? boxes.paletteBits : static_cast<int>(image.comps[0].prec);
    out.width = image.comps[0].w;
    out.height = image.comps[0].h;

    Model model;
    if (boxes.jp2 && boxes.colourMethod == 1) {
        switch (boxes.colourSpace) {
        case kEnumGrey:
            model = Model::Grey;
            break;
        case kEnumSrgb:
            model = Model::Rgb;
            break;
        case kEnumSycc:
            model = Model::Ycc;
            break;
        default:
            return Refusal::ColourSpace;
        }
    } else if (boxes.jp2 && boxes.colourMethod != 0 && boxes.colourMethod != 2 && boxes.colourMethod != 3) {
        return Refusal::ColourSpace;
    } else {
        // No enumerated colour space (a codestream, or an ICC profile that
        // is not applied): by the components, as codestreams are written.
        model = out.components < 3 ? Model::Grey : (!palette && subsampledChroma(image) ? Model::Ycc : Model::Rgb);
    }
    if (model == Model::Rgb && out.components < 3)
        model = Model::Grey;
    if (model == Model::Ycc && out.components < 3)
        return Refusal::ColourSpace;
    if (out.bits < 1)
        return Refusal::Shape;
    if (out.bits > 16)
        return Refusal::Depth;
    const OPJ_UINT32 used = model == Model::Grey ? 1 : 3;
    if (!palette)
        for (OPJ_UINT32 c = 1; c < used; ++c)
            if (static_cast<int>(image.comps[c].prec) != out.bits || image.comps[c].w == 0 || image.comps[c].h == 0)
                return Refusal::Shape;
    out.model = model;
    const int depth = out.bits <= 8 ? 0 : out.bits <= 12 ? 1 : 2;
    static constexpr int kGrey[] = {IMC_GRAY, IMC_GRAY12, IMC_GRAY16};
    static constexpr int kColour[] = {IMC_RGB, IMC_RGB36, IMC_RGB48};
    out.type = model == Model::Grey ? kGrey[depth] : kColour[depth];
    if (out.width > 65535 || out.height > 65535)
        return Refusal::Size;
    if (!vtfmt::dimensionsAllowed(out.width, out.height, 1, out.type))
        return Refusal::TooLarge;
    return Refusal::None;
}

// ---- messages

void showLine(HWND window, const std::string& text)
{
    vtfmt::showText(window, text);
}

void showStatus(HWND window, Status status, const char* path)
{
    switch (status) {
    case Status::Ok:
        return;
    case Status::CannotOpen:
        vtfmt::showFileLibError(window, 10, path); // read error, as for a file that cannot be opened
        return;
    case Status::Foreign:
        vtfmt::showFileLibError(window, 14, path);
        return;
    case Status::Damaged:
        vtfmt::showFileLibError(window, 7, path);
        return;
    case Status::EndsEarly:
        showLine(window, std::string(path) + ": the file ends early; the JPEG 2000 data is cut short. (12)");
        return;
    case Status::Corrupt:
        vtfmt::showFileLibError(window, 6, path);
        return;
    case Status::NoMemory:
    case Status::TooLarge:
        vtfmt::showFileLibError(window, 5, path);
        return;
    }
}

void showRefusal(HWND window, Refusal refusal, const char* path)
{
    const std::string file = path;
    switch (refusal) {
    case Refusal::None:
        return;
    case Refusal::ColourSpace:
        showLine(window, "Cannot open " + file + ": this JPEG 2000 colour space is not supported. (3)");
        return;
    case Refusal::Depth:
        showLine(window, "Cannot open " + file + ": JPEG 2000 samples of more than 16 bits are not supported. (3)");
        return;
    case Refusal::Shape:
    case Refusal::Size:
        vtfmt::showFileLibError(window, 3, path);
        return;
    case Refusal::TooLarge:
        vtfmt::showFileLibError(window, 5, path);
        return;
    }
}

// ---- storing decoded rows

// Where the samples of one component lie for the pixels of component 0:
// a column map when its sampling differs, and the row for each image row.
// Indices are clamped, so no sampling or offset reads outside the plane.
class Plane {
public:
    Plane(const opj_image_t& image, OPJ_UINT32 component, uint32_t width)
    {
        const opj_image_comp_t& c0 = image.comps[0];
        const opj_image_comp_t& c = image.comps[component];
        m_comp = &c;
        m_offset = c.sgnd ? 1 << (c.prec - 1) : 0;
        m_stepX0 = static_cast<uint64_t>(c0.dx) << c0.factor;
        m_stepY0 = static_cast<uint64_t>(c0.dy) << c0.factor;
        m_stepX = static_cast<uint64_t>(c.dx) << c.factor;
        m_stepY = static_cast<uint64_t>(c.dy) << c.factor;
        m_first0X = (image.x0 + m_stepX0 - 1) / m_stepX0;
        m_first0Y = (image.y0 + m_stepY0 - 1) / m_stepY0;
        m_firstX = (image.x0 + m_stepX - 1) / m_stepX;
        m_firstY = (image.y0 + m_stepY - 1) / m_stepY;
        const bool same = m_stepX == m_stepX0 && c.w >= width;
        if (!same) {
            m_columns.resize(width);
            for (uint32_t x = 0; x < width; ++x)
                m_columns[x] = map(x, m_first0X, m_stepX0, m_firstX, m_stepX, c.w);
        }
    }
    const int32_t* row(uint32_t y) const
    {
        const uint32_t r
            = m_stepY == m_stepY0 && y < m_comp->h ? y : map(y, m_first0Y, m_stepY0, m_firstY, m_stepY, m_comp->h);
        return m_comp->data + static_cast<size_t>(r) * m_comp->w;
    }
    const uint32_t* columns() const { return m_columns.empty() ? nullptr : m_columns.data(); }
    int32_t offset() const { return m_offset; }

private:
    // Sample of this component covering the reference grid point of
    // sample `i` of component 0.
    static uint32_t map(uint32_t i, uint64_t first0, uint64_t step0, uint64_t first, uint64_t step, uint32_t count)
    {
        const uint64_t grid = (first0 + i) * step0;
        const uint64_t own = grid / step;
        const uint64_t index = own > first ? own - first : 0;
        return static_cast<uint32_t>(std::min<uint64_t>(index, count - 1));
    }

    const opj_image_comp_t* m_comp = nullptr;
    std::vector<uint32_t> m_columns;
    int32_t m_offset = 0;
    uint64_t m_stepX0 = 1, m_stepY0 = 1, m_stepX = 1, m_stepY = 1;
    uint64_t m_first0X = 0, m_first0Y = 0, m_firstX = 0, m_firstY = 0;
};

inline int32_t sampleAt(const int32_t* row, const uint32_t* columns, uint32_t x, int32_t offset, int32_t top)
{
    const int32_t v = (columns ? row[columns[x]] : row[x]) + offset;
    return v < 0 ? 0 : v > top ? top : v;
}

template<typename Out> void greyRow(const Plane& p, uint32_t y, uint32_t width, int32_t top, Out* out)
{
    const int32_t* src = p.row(y);
    const uint32_t* columns = p.columns();
    const int32_t offset = p.offset();
    for (uint32_t x = 0; x < width; ++x)
        out[x] = static_cast<Out>(sampleAt(src, columns, x, offset, top));
}

template<typename Out> void rgbRow(const Plane* p, uint32_t y, uint32_t width, int32_t top, Out* out)
{
    for (int c = 0; c < 3; ++c) {
        const int32_t* src = p[c].row(y);
        const uint32_t* columns = p[c].columns();
        const int32_t offset = p[c].offset();
        for (uint32_t x = 0; x < width; ++x)
            out[3 * x + c] = static_cast<Out>(sampleAt(src, columns, x, offset, top));
    }
}

// YCbCr to RGB in 16.16 fixed point from the luma weights 0.2990, 0.5870
// and 0.1140, with the chroma value e = 2i - (levels - 1) centred on the
// middle of the range.  For 8 bits these are exactly the tables of
// 1,024 entries the format has always been read with.
struct YccTables {
    std::vector<int64_t> red, blue, greenCr, greenCb;

    explicit YccTables(int bits)
    {
        constexpr int64_t kr = 2990LL * 65536 / 10000;  // 19595
        constexpr int64_t kb = 1140LL * 65536 / 10000;  // 7471
        constexpr int64_t kg = 5870LL * 65536 / 10000;  // 38469
        constexpr int64_t crG = kr * (65536 - kr) / kg; // 23401
        constexpr int64_t cbG = kb * (65536 - kb) / kg; // 11276
        const int64_t levels = int64_t {1} << bits;
        red.resize(static_cast<size_t>(levels));
        blue.resize(red.size());
        greenCr.resize(red.size());
        greenCb.resize(red.size());
        for (int64_t i = 0; i < levels; ++i) {
            const int64_t e = 2 * i - (levels - 1);
            red[static_cast<size_t>(i)] = ((65536 - kr) * e + 32768) >> 16;
            blue[static_cast<size_t>(i)] = ((65536 - kb) * e + 32768) >> 16;
            greenCr[static_cast<size_t>(i)] = -crG * e;
            greenCb[static_cast<size_t>(i)] = -cbG * e + 32768;
        }
    }
};

template<typename Out>
void yccRow(const Plane* p, const YccTables& t, uint32_t y, uint32_t width, int32_t top, Out* out)
{
    const int32_t* ys = p[0].row(y);
    const int32_t* cbs = p[1].row(y);
    const int32_t* crs = p[2].row(y);
    const uint32_t *yc = p[0].columns(), *cbc = p[1].columns(), *crc = p[2].columns();
    const auto clip = [top](int64_t v) { return static_cast<Out>(v < 0 ? 0 : v > top ? top : v); };
    for (uint32_t x = 0; x < width; ++x) {
        const int64_t luma = sampleAt(ys, yc, x, p[0].offset(), top);
        const auto cb = static_cast<size_t>(sampleAt(cbs, cbc, x, p[1].offset(), top));
        const auto cr = static_cast<size_t>(sampleAt(crs, crc, x, p[2].offset(), top));
        out[3 * x] = clip(luma + t.red[cr]);
        out[3 * x + 1] = clip(luma + ((t.greenCb[cb] + t.greenCr[cr]) >> 16));
        out[3 * x + 2] = clip(luma + t.blue[cb]);
    }
}

// Stores the decoded image's rows into an area, the row kernel chosen once
// by model and sample size.
class RowStore {
public:
    RowStore(const opj_image_t& image, const Layout& layout)
        : m_layout(layout)
        , m_top(static_cast<int32_t>((1u << layout.bits) - 1))
        , m_wide(layout.bits > 8)
    {
        const OPJ_UINT32 used = layout.model == Model::Grey ? 1 : 3;
        for (OPJ_UINT32 c = 0; c < used; ++c)
            m_planes.emplace_back(image, c, layout.width);
        if (layout.model == Model::Ycc)
            m_tables = std::make_unique<YccTables>(layout.bits);
    }

    void store(uint32_t y, void* row) const
    {
        const uint32_t w = m_layout.width;
        switch (m_layout.model) {
        case Model::Grey:
            if (m_wide)
                greyRow(m_planes[0], y, w, m_top, static_cast<uint16_t*>(row));
            else
                greyRow(m_planes[0], y, w, m_top, static_cast<uint8_t*>(row));
            break;
        case Model::Rgb:
            if (m_wide)
                rgbRow(m_planes.data(), y, w, m_top, static_cast<uint16_t*>(row));
            else
                rgbRow(m_planes.data(), y, w, m_top, static_cast<uint8_t*>(row));
            break;
        case Model::Ycc:
            if (m_wide)
                yccRow(m_planes.data(), *m_tables, y, w, m_top, static_cast<uint16_t*>(row));
            else
                yccRow(m_planes.data(), *m_tables, y, w, m_top, static_cast<uint8_t*>(row));
            break;
        }
    }

private:
    Layout m_layout;
    int32_t m_top;
    bool m_wide;
    std::vector<Plane> m_planes;
    std::unique_ptr<YccTables> m_tables;
};

// A decoded file: the decoder, the header's layout and, after decode(),
// the layout of the components as they came out.
struct OpenFile {
    vtjp2::Decoder decoder;
    Layout layout;
    Status status = Status::Ok;
    Refusal refusal = Refusal::None;

    bool open(const char* path)
    {
        status = decoder.open(path);
        if (status != Status::Ok)
            return false;
        refusal = classify(*decoder.image(), decoder.boxes(), false, layout);
        return refusal == Refusal::None;
    }
    // Decodes and checks that what came out is what the header promised
    // (unless `reduced`, when the size is smaller).
    bool decode(bool reduced)
    {
        status = decoder.decode();
        if (status != Status::Ok)
            return false;
        Layout decoded;
        refusal = classify(*decoder.image(), decoder.boxes(), true, decoded);
        if (refusal == Refusal::None && decoded.type != layout.type)
            refusal = Refusal::Shape;
        if (refusal == Refusal::None && !reduced && (decoded.width != layout.width || decoded.height != layout.height))
            refusal = Refusal::Shape;
        if (refusal != Refusal::None)
            return false;
        layout = decoded;
        return true;
    }
    void show(HWND window, const char* path) const
    {
        if (status != Status::Ok)
            showStatus(window, status, path);
        else
            showRefusal(window, refusal, path);
    }
};

LONG fileResolution(const vtjp2::HeaderBoxes& boxes, bool vertical)
{
    const LONG value = vertical ? boxes.resolutionY : boxes.resolutionX;
    return value > 0 ? value : kDefaultResolution;
}

} // namespace

// ---- the four format operations

VT_EXPORT LONG LoadJp2File(HWND mainWindow, LoadRequest* request, LONG target, ProgressCallback progress)
try {
    if (!request)
        return -1;
    const char* path = request->Path;
    OpenFile file;
    if (!file.open(path)) {
        file.show(mainWindow, path);
        return -1;
    }
    // The target is checked against the header before anything is decoded.
    if (target >= 0
        && !vtfmt::targetMatches(mainWindow, target, static_cast<LONG>(file.layout.width),
            static_cast<LONG>(file.layout.height), file.layout.type, vtfmt::Frames::Any, 1, path))
        return -1;
    vtfmt::Progress shown(progress, path);
    shown.range(static_cast<LONG>(file.layout.height));
    if (!file.decode(false)) {
        shown.end();
        file.show(mainWindow, path);
        return -1;
    }
    // A target is changed only when the whole file decoded; the rows go in
    // without a further chance to cancel, so it is never left half-written.
    if (target >= 0 && shown.report(1))
        return -1;
    vtfmt::MadeImage made;
    CORIMG image = target;
    if (target < 0) {
        made.reset(CorImgCreateEx(
            static_cast<int>(file.layout.width), static_cast<int>(file.layout.height), 1, file.layout.type, 0));
        if (!made) {
            shown.end();
            vtfmt::showReadError(mainWindow, vtfmt::kStatusNoMemory, path);
            return -1;
        }
        image = made.get();
    }
    {
        vtfmt::Area area(CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr));
        if (!area) {
            shown.end();
            vtfmt::showFileLibError(mainWindow, 5, path);
            return -1;
        }
        const RowStore rows(*file.decoder.image(), file.layout);
        for (uint32_t y = 0; y < file.layout.height; ++y) {
            rows.store(y, CorImgGetRowPtr(area.get(), static_cast<int>(y)));
            if (made && shown.report(static_cast<LONG>(y) + 1))
                return -1; // cancelled: the image made here goes
        }
    }
    shown.end();
    if (made) {
        const vtjp2::HeaderBoxes& boxes = file.decoder.boxes();
        if (boxes.resolutionX > 0 && boxes.resolutionY > 0) {
            CorImgControl(image, COR_CTL_SET_RESOLUTION, 1, boxes.resolutionX, nullptr);
            CorImgControl(image, COR_CTL_SET_RESOLUTION, 2, boxes.resolutionY, nullptr);
        }
        vtfmt::applyStretch(image);
    }
    vtfmt::announceLoaded(mainWindow, path, image);
    return made ? made.release() : target;
}
VT_EXPORT_GUARD(-1)

VT_EXPORT LONG GetJp2FileInfo(HWND, LPCSTR path, ImageInfoRecord* info)
try {
    if (!info)
        return 0;
    OpenFile file;
    if (!file.open(path))
        return 0;
    const Layout& l = file.layout;
    info->width = static_cast<WORD>(l.width);
    info->height = static_cast<WORD>(l.height);
    info->imageClass = l.model == Model::Grey ? IMC_GRAY : IMC_RGB;
    info->bits = l.bits * l.components;
    info->fileName = path;
    info->resX = fileResolution(file.decoder.boxes(), false);
    info->resY = fileResolution(file.decoder.boxes(), true);
    info->resXOrig = 0;
    info->resYOrig = info->resY;
    info->resYKnown = 0;
    info->title[0] = info->artist[0] = info->date[0] = info->comment[0] = '\0';
    info->rangeMin = 0.0;
    info->rangeMax = 255.0;
    info->dpiX = DpiFromDpm(info->resX);
    info->dpiY = DpiFromDpm(info->resY);
    info->currentFrame = 0;
    info->frameCount = 1;
    return 1;
}
VT_EXPORT_GUARD(0)

VT_EXPORT LONG LoadJp2Preview(HWND, LPCSTR path, HDC dc, LONG left, LONG top, LONG width, LONG height)
try {
    if (width <= 0 || height <= 0)
        return -1;
    OpenFile file;
    if (!file.open(path))
        return -1;
    // Levels above the preview's size are not decoded at all.
    const unsigned levels = file.decoder.resolutionLevels();
    unsigned reduce = 0;
    while (reduce + 1 < levels && (file.layout.width >> (reduce + 1)) >= static_cast<uint32_t>(width)
        && (file.layout.height >> (reduce + 1)) >= static_cast<uint32_t>(height))
        ++reduce;
    if (reduce > 0)
        file.decoder.reduce(reduce);
    if (!file.decode(reduce > 0))
        return -1;
    vtfmt::MadeImage image(CorImgCreateEx(
        static_cast<int>(file.layout.width), static_cast<int>(file.layout.height), 1, file.layout.type, 0));
    if (!image)
        return -1;
    {
        vtfmt::Area area(CorImgOpenArea(image.get(), COR_ACCESS_READWRITE, nullptr));
        if (!area)
            return -1;
        const RowStore rows(*file.decoder.image(), file.layout);
        for (uint32_t y = 0; y < file.layout.height; ++y)
            rows.store(y, CorImgGetRowPtr(area.get(), static_cast<int>(y)));
    }
    return vtfmt::drawPreview(dc, left, top, width, height, image.get(), vtfmt::stretchOn());
}
VT_EXPORT_GUARD(-1)

VT_EXPORT LONG IsJp2MultiFrame(LPCSTR)
{
    return 0;
}

// ---- the writer

namespace {

// How an image type is stored: components and bits a sample.
struct StoredForm {
    int components = 0; // 0: refused
    int bits = 8;
    bool bilevel = false; // written as grey 0 / 255
};

StoredForm storedFormOf(LONG type)
{
    switch (type) {
    case IMC_GRAY:
        return {1, 8, false};
    case IMC_GRAY12:
        return {1, 12, false};
    case IMC_GRAY16:
        return {1, 16, false};
    case IMC_RGB:
        return {3, 8, false};
    case IMC_RGB36:
        return {3, 12, false};
    case IMC_RGB48:
        return {3, 16, false};
    case IMC_BILEVEL:
        return {1, 8, true};
    default:
        return {};
    }
}

template<typename In> void splitRow(const In* row, uint32_t width, int components, vtjp2::Encoder& encoder, uint32_t y)
{
    if (components == 1) {
        int32_t* out = encoder.row(0, y);
        for (uint32_t x = 0; x < width; ++x)
            out[x] = row[x];
        return;
    }
    for (int c = 0; c < 3; ++c) {
        int32_t* out = encoder.row(c, y);
        for (uint32_t x = 0; x < width; ++x)
            out[x] = row[3 * x + static_cast<uint32_t>(c)];
    }
}

// The bytes written to a new file beside the target and renamed over it;
// false (no file left behind, the target as it was) on any failure.
bool writeReplacing(const std::string& path, const std::vector<uint8_t>& bytes, bool& created)
{
    vtbase::SafeFile out;
    created = !vtbase::isWriteProtected(path) && out.open(path) == 0;
    // The target may have been made read-only while the image was encoded.
    return created && out.write(bytes.data(), bytes.size()) && !vtbase::isWriteProtected(path) && out.commit() == 0;
}

} // namespace

VT_EXPORT LONG SaveJp2File(
    HWND mainWindow, SaveRequest* request, LONG image, const RECT* rect, ProgressCallback progress)
try {
    if (!request)
        return -1;
    const std::string path = request->Path;
    LONG type = -1;
    if (CorImgControl(image, COR_CTL_TYPE, 0, 0, &type) != 0) {
        vtfmt::showFileLibError(mainWindow, 2 | 0x4000, path.c_str());
        return -1;
    }
    // A read-only file is never replaced; said before any encoding.
    if (vtbase::isWriteProtected(path)) {
        vtfmt::showFileLibError(mainWindow, 8 | 0x4000, path.c_str());
        return -1;
    }
    if (type == IMC_PALETTE) {
        // The file holds the palette's grey, as the Save As lists offer it.
        vtfmt::Area source(CorImgOpenArea(image, COR_ACCESS_READ, rect));
        vtfmt::MadeImage grey(source ? CorCnvToType(source.get(), IMC_GRAY, nullptr) : -1);
        if (!grey) {
            vtfmt::showFileLibError(mainWindow, 5 | 0x4000, path.c_str());
            return -1;
        }
        source.reset();
        for (LONG axis = 1; axis <= 2; ++axis) {
            LONG dpm = 0;
            if (CorImgControl(image, COR_CTL_RESOLUTION, axis, 0, &dpm) == 0)
                CorImgControl(grey.get(), COR_CTL_SET_RESOLUTION, axis, dpm, nullptr);
        }
        return SaveJp2File(mainWindow, request, grey.get(), nullptr, progress);
    }
    const StoredForm form = storedFormOf(type);
    if (form.components == 0) {
        const char* kind = type == IMC_PALETTE ? "palette images"
            : type == IMC_FLOAT                ? "floating-point images"
                                               : "images of this type";
        showLine(mainWindow,
            "Cannot save " + path + ": JPEG 2000 files cannot hold " + kind
                + "; convert the image to grey or RGB first. (4)");
        return -1;
    }
    vtfmt::Area area(CorImgOpenArea(image, COR_ACCESS_READ, rect));
    if (!area) {
        vtfmt::showFileLibError(mainWindow, 5 | 0x4000, path.c_str());
        return -1;
    }
    WORD size[2] = {};
    CorImgAreaInfo(area.get(), COR_CTL_AREA_SIZE, 0, 0, size);
    vtjp2::EncodeImage shape;
    shape.width = size[0];
    shape.height = size[1];
    shape.components = form.components;
    shape.bits = form.bits;
    CorImgControl(image, COR_CTL_RESOLUTION, 1, 0, &shape.resolutionX);
    CorImgControl(image, COR_CTL_RESOLUTION, 2, 0, &shape.resolutionY);
    if (shape.width == 0 || shape.height == 0) {
        vtfmt::showFileLibError(mainWindow, 15 | 0x4000, path.c_str());
        return -1;
    }

    // Negative: lossless; 1 to 100: lossy at the quality's signal-to-noise
    // ratio; 0: lossy with every bit-plane kept.  The request's option 6,
    // the code of lossless compression in the Save As lists, asks for a
    // lossless file whatever quality the dialog last stored (a macro's
    // VtWsSaveEx(path, "jp2", 6, bits)).
    const LONG quality = stdfile::filePreferenceInt(mainWindow, "LastJPEG2KQuality", kDefaultQuality);
    vtjp2::EncodeQuality how;
    how.lossless = quality < 0 || request->Option == kOptionLossless;
    how.psnr = quality > 0 ? vtjp2::psnrForQuality(quality) : 0.0;

    vtjp2::Encoder encoder;
    if (!encoder.start(shape)) {
        vtfmt::showFileLibError(mainWindow, 5 | 0x4000, path.c_str());
        return -1;
    }
    vtfmt::Progress shown(progress, path.c_str(), true);
    shown.range(static_cast<LONG>(shape.height));
    std::vector<uint8_t> bilevelRow(form.bilevel ? shape.width : 0);
    for (uint32_t y = 0; y < shape.height; ++y) {
        const void* row = CorImgGetRowPtr(area.get(), static_cast<int>(y));
        if (form.bilevel) {
            if (CorImgReadRow(area.get(), static_cast<int>(y), bilevelRow.data(), 1) != 0) {
                shown.end();
                vtfmt::showFileLibError(mainWindow, 10, path.c_str());
                return -1;
            }
            row = bilevelRow.data();
        }
        if (form.bits == 8)
            splitRow(static_cast<const uint8_t*>(row), shape.width, shape.components, encoder, y);
        else
            splitRow(static_cast<const uint16_t*>(row), shape.width, shape.components, encoder, y);
        if (shown.report(static_cast<LONG>(y) + 1))
            return -1; // cancelled: nothing was written
    }
    area.reset();
    std::vector<uint8_t> bytes;
    if (!encoder.encode(how, bytes)) {
        shown.end();
        showLine(mainWindow,
            "Cannot save " + path + ": the image cannot be compressed as JPEG 2000"
                + (encoder.codecMessage().empty() ? std::string() : " (" + encoder.codecMessage() + ")") + ". (5)");
        return -1;
    }
    shown.end();
    bool created = false;
    if (!writeReplacing(path, bytes, created)) {
        vtfmt::showFileLibError(mainWindow, (created ? 11 : 8) | 0x4000, path.c_str());
        return -1;
    }
    return 0;
}
VT_EXPORT_GUARD(-1)
