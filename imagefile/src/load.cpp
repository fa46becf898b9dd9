// The load dispatcher: one image file into a core image through CORFFL32,
// and the exported load functions that fill its request.
//
// Frames are read straight into the frame buffers in blocks of rows (the
// rows of a whole-frame area follow one another without gaps); only file
// layouts that differ from the image class's go through a row buffer.
#include "stdfile_internal.h"
#include "formats.h"
#include "docio_internal.h" // workspace files, private tags
#include "vtfile32_sequence.h"
#include "compix.h"
#include "opendlg.h"
#include "picheader.h"

#include "corimg_guards.h"
#include "corimg_span.h"
#include "corimg_unfilled.h"
#include "vtimg/exportguard.h"
#include "vtutil/datafile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr LONG kTagTotalImages = -897;
constexpr LONG kTagRange = -890;
constexpr LONG kTagSourcePath = -927;
constexpr LONG kTagCrop = -928;
constexpr LONG kTagResolution = -913;
// Rows per read: about a megabyte, so progress and cancel stay responsive.
constexpr size_t kBlockBytes = 1 << 20, kDirectBlockBytes = size_t(32) << 20;

struct FileCloser {
    CorFflFile* file;
    ~FileCloser()
    {
        if (file && file->internal)
            CorFflClose(file);
    }
};

struct Range {
    int first = 0, count = 1, step = 1;
};

// What a page looks like, for telling a sequence from several resolutions.
struct PageShape {
    LONG width, height, bits, model;
    bool operator==(const PageShape&) const = default;
};

PageShape shapeOf(const CorFflFile& f)
{
    return {f.width, f.height, f.bitsPerSample, f.colorModel};
}

bool selectPage(CorFflFile& file, int page)
{
    return CorFflControl(&file, CORFFL_CTL_SELECT_IMAGE, 0, page, nullptr) == 0;
}

// Image `index` of the file: a page below the page count, else a
// reduced-resolution sub-image.
bool selectImage(CorFflFile& file, int index, int pages)
{
    return index < pages ? selectPage(file, index)
                         : CorFflControl(&file, CORFFL_CTL_SELECT_IMAGE, 256, index - pages, nullptr) == 0;
}

// Looks at every page: `pages` shrinks to the pages before the first one
// the module cannot select (damaged or of a kind it does not read), and the
// answer is whether those all match page 0 (a sequence).  Page 0 is current
// after.
bool scanPages(CorFflFile& file, LONG& pages)
{
    const PageShape first = shapeOf(file);
    bool same = true;
    LONG usable = 1;
    for (; usable < pages && selectPage(file, usable); ++usable)
        same = same && shapeOf(file) == first;
    if (usable > 1 || pages > 1)
        selectPage(file, 0);
    pages = usable;
    return same && pages > 1;
}

std::string kindText(const PageShape& s)
{
    static const char* const kModels[] = {"bilevel", "grey", "palette", "RGB", "RGB", "RGB", "colour"};
    const char* model = s.model >= 0 && s.model <= 6 ? kModels[s.model] : "other";
    return std::string(model) + " " + std::to_string(s.bits) + "-bit";
}

std::string shapeText(const PageShape& s)
{
    return std::to_string(s.width) + " x " + std::to_string(s.height) + " " + kindText(s);
}

// Width, height and kind of every image of the file, as far as they can be
// selected; page 0 is current after.
std::vector<stdfile::ImageSize> imageSizes(CorFflFile& file, int pages, int total)
{
    std::vector<stdfile::ImageSize> sizes;
    for (int p = 0; p < total && (p == 0 || selectImage(file, p, pages)); ++p)
        sizes.push_back({file.width, file.height, kindText(shapeOf(file))});
    selectPage(file, 0);
    return sizes;
}

// Words for the first page that differs from page 0; page 0 is current
// after.
std::string differingPage(CorFflFile& file, LONG pages)
{
    const PageShape first = shapeOf(file);
    std::string text = "its images differ in size or kind";
    for (LONG p = 1; p < pages && selectPage(file, p); ++p) {
        if (!(shapeOf(file) == first)) {
            text += " (image 0 is " + shapeText(first) + ", image " + std::to_string(p) + " is "
                + shapeText(shapeOf(file)) + ")";
            break;
        }
    }
    selectPage(file, 0);
    return text;
}

// The first image with the fewest pixels; page 0 is current after.
int smallestImage(CorFflFile& file, int pages, int total)
{
    int best = 0;
    long long bestPixels = (long long)file.width * file.height;
    for (int p = 1; p < total; ++p) {
        if (!selectImage(file, p, pages))
            continue;
        const long long n = (long long)file.width * file.height;
        if (n < bestPixels) {
            best = p;
            bestPixels = n;
        }
    }
    selectPage(file, 0);
    return best;
}

void copyText(CorFflFile& file, CORIMG image, LONG fileCode, int attribute)
{
    LONG length = 0;
    if (CorFflControl(&file, fileCode | CORFFL_CTL_LENGTH, 0, 0, &length) != 0 || length <= 0)
        return;
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    if (CorFflControl(&file, fileCode, 0, length + 1, text.data()) == 0)
        CorImgControl(image, attribute, 0, 0, text.data());
}

// The text of a tag of the open file, "" when it has none.
std::string tagText(CorFflFile& file, WORD tag)
{
    LONG size = 0;
    if (CorFflControl(&file, CORFFL_CTL_TAG_SIZE, static_cast<SHORT>(tag), 0, &size) != 0 || size <= 0 || size > 256)
        return {};
    std::string text(static_cast<size_t>(size), '\0');
    if (CorFflControl(&file, CORFFL_CTL_TAG_DATA, static_cast<SHORT>(tag), size, text.data()) != 0)
        return {};
    return text;
}

// Files this library wrote carry "KS TIFF 4.0" with its terminator in tag
// 50288 (older ones in tag 40100).
bool writtenHere(CorFflFile& file)
{
    static constexpr char kMark[] = "KS TIFF 4.0";
    std::string text = tagText(file, 50288);
    if (text.empty())
        text = tagText(file, 40100);
    return text == std::string(kMark, sizeof kMark);
}

// Molecular Dynamics files whose tag 33446 is one LONG of value 2 hold the
// square roots of their samples.
bool holdsSquareRoots(CorFflFile& file)
{
    constexpr WORD kTag = 33446;
    CorFflTagDescriptor d {};
    if (CorFflControl(&file, CORFFL_CTL_TAG_DESCRIPTOR, kTag, 0, &d) != 0 || d.type != 4 /* LONG */ || d.count != 1)
        return false;
    uint32_t value = 0;
    return CorFflControl(&file, CORFFL_CTL_TAG_DATA, static_cast<SHORT>(kTag), sizeof value, &value) == 0 && value == 2;
}

// The camera parameter record (tag 34987 with a BYTE block in tag 34988:
// a 16-bit entry count, then 12-byte entries {u16 id, 2 bytes, u32, u32
// value} in the file's byte order), which is looked for before the LSM
// record.  kNoCameraRecord without one; else 1 when its bit depth (entry
// 10033) is 12 or less, when 16-bit samples hold 12-bit values.
constexpr int kNoCameraRecord = -1;
int cameraTwelveBit(CorFflFile& file)
{
    constexpr WORD kMark = 34987, kRecord = 34988;
    CorFflTagDescriptor d {};
    LONG size = 0;
    if (CorFflControl(&file, CORFFL_CTL_TAG_DESCRIPTOR, kMark, 0, &d) != 0
        || CorFflControl(&file, CORFFL_CTL_TAG_DESCRIPTOR, kRecord, 0, &d) != 0 || d.type != 1 /* BYTE */)
        return kNoCameraRecord;
    std::vector<BYTE> data;
    if (CorFflControl(&file, CORFFL_CTL_TAG_SIZE, static_cast<SHORT>(kRecord), 0, &size) == 0 && size >= 2
        && size <= 65536) {
        data.resize(static_cast<size_t>(size));
        if (CorFflControl(&file, CORFFL_CTL_TAG_DATA, static_cast<SHORT>(kRecord), size, data.data()) != 0)
            data.clear();
    }
    LONG big = 0;
    if (CorFflControl(&file, CORFFL_CTL_BIG_ENDIAN, 0, 0, &big) != 0)
        big = 0;
    auto value = [&](size_t at, int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint32_t(data[at + size_t(big ? bytes - 1 - i : i)]) << (8 * i);
        return v;
    };
    int twelve = 0;
    if (data.size() >= 2) {
        const size_t entries = std::min<size_t>(value(0, 2), (data.size() - 2) / 12);
        for (size_t i = 0; i < entries; ++i)
            if (value(2 + i * 12, 2) == 10033)
                twelve = (value(2 + i * 12 + 8, 4) & 0xFFFF) <= 12 ? 1 : 0;
    }
    return twelve;
}

// The channel count of a Zeiss LSM record (tag 34412, BYTE): the block
// starts with a word whose low half is 0x494C and whose value is at least
// 0x3000000, and holds the channel count as a 32-bit word at offset 20.
// 0 for a file without a valid record.
LONG lsmChannels(CorFflFile& file)
{
    constexpr WORD kTag = 34412;
    CorFflTagDescriptor d {};
    LONG size = 0;
    if (CorFflControl(&file, CORFFL_CTL_TAG_DESCRIPTOR, kTag, 0, &d) != 0 || d.type != 1
        || CorFflControl(&file, CORFFL_CTL_TAG_SIZE, static_cast<SHORT>(kTag), 0, &size) != 0 || size < 24
        || size > (1 << 20))
        return 0;
    std::vector<BYTE> block(static_cast<size_t>(size));
    if (CorFflControl(&file, CORFFL_CTL_TAG_DATA, static_cast<SHORT>(kTag), size, block.data()) != 0)
        return 0;
    auto word = [&](size_t at) {
        // The record is little-endian whatever the file's byte order.
        return uint32_t(block[at]) | uint32_t(block[at + 1]) << 8 | uint32_t(block[at + 2]) << 16
            | uint32_t(block[at + 3]) << 24;
    };
    const uint32_t magic = word(0);
    if ((magic & 0xFFFF) != 0x494C || magic < 0x3000000)
        return 0;
    return static_cast<LONG>(std::min<uint32_t>(word(20), 0x7FFF));
}

// Squares the samples of a frame of square roots and stretches them so that
// the largest becomes `top`.
void squareSamples(BYTE* base, LONG width, LONG height, LONG lineBytes, uint32_t top)
{
    uint32_t largest = 0;
    for (LONG y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const WORD*>(base + size_t(y) * lineBytes);
        for (LONG x = 0; x < width; ++x)
            largest = std::max<uint32_t>(largest, row[x]);
    }
    if (largest == 0)
        return;
    const uint64_t divisor = uint64_t(largest) * largest;
    for (LONG y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<WORD*>(base + size_t(y) * lineBytes);
        for (LONG x = 0; x < width; ++x)
            row[x] = static_cast<WORD>(uint64_t(row[x]) * row[x] * top / divisor);
    }
}

} // namespace

namespace stdfile {

LONG imageRowOf(LONG rowOrder, LONG sequence, LONG height)
{
    if (rowOrder == 1)
        return height - 1 - sequence;
    if (rowOrder != 2)
        return sequence;
    // Four passes: every 8th row from 0, every 8th from 4, every 4th from
    // 2, every 2nd from 1.
    constexpr LONG kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const LONG rows = height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (sequence < rows)
            return kStart[pass] + sequence * kStep[pass];
        sequence -= rows;
    }
    return kNoRow;
}

} // namespace stdfile

namespace {

int progressStep(ProgressCallback progress, LONG position)
{
    return progress && progress(PROGRESS_STEP, position & 0xFFFF, 0, 0) == 1;
}

} // namespace

namespace stdfile {

void initLoadRequest(HWND window, LoadRequest& request)
{
    request = LoadRequest {};
    request.Window = window;
    request.CropRect[0] = -1;
    request.FirstFrame = -1;
    request.FrameCount = -1;
    request.FrameStep = 1;
    request.ReportOpenErrors = 1;
}

int imageClassFromFileInfo(const CorFflFile& file)
{
    switch (file.colorModel) {
    case CORFFL_MODEL_BILEVEL:
        return IMC_GRAY;
    case CORFFL_MODEL_GREY:
        switch (file.bitsPerSample) {
        case 12:
            return IMC_GRAY12;
        case 16:
            return IMC_GRAY16;
        case 32:
            return IMC_FLOAT;
        default:
            return IMC_GRAY;
        }
    case CORFFL_MODEL_PALETTE:
        return IMC_PALETTE;
    case CORFFL_MODEL_RGB:
    case CORFFL_MODEL_RGB_PLANES:
    case CORFFL_MODEL_RGBX:
    case CORFFL_MODEL_OTHER:
        return file.bitsPerSample == 12 ? IMC_RGB36 : file.bitsPerSample == 16 ? IMC_RGB48 : IMC_RGB;
    default:
        return kNoImageClass;
    }
}

namespace {

// With a progress display, the status bar says that the file is being
// looked at while it is opened and its images are counted and compared.
class Analysing {
public:
    explicit Analysing(HWND window)
        : m_window(window)
    {
        if (m_window)
            showStatus(m_window, "Analysing the file...");
    }
    ~Analysing()
    {
        if (m_window)
            showStatus(m_window, "");
    }
    Analysing(const Analysing&) = delete;
    Analysing& operator=(const Analysing&) = delete;

private:
    HWND m_window;
};

// Which of the file's images a load reads.
struct PageChoice {
    LONG pages = 1;
    LONG totalImages = 1; // pages and, unless they are a sequence, sub-images
    Range range;
    int resolution = kNoResolution; // the image chosen of several resolutions
    bool rememberResolution = false;
    int frames = 1;
};

// How the file's pixels become the image's.
struct PixelForm {
    int cls = kNoImageClass;
    BYTE palette[768] = {};
    bool havePalette = false;
    std::vector<BYTE> greyMap;
    std::vector<uint8_t> compixTable; // planar R, G, B
    int camera = kNoCameraRecord;
    int channels = 1; // colour channels loaded as grey frames of their own
    bool planar = false;
    int samples = 3; // per pixel of a delivered colour row
    int imageFrames = 1;
    int planes = 1; // of each page, read one after the other
    bool squareRoots = false;
    bool uintToFloat = false;
};

// Where the rows of one page stand while they are read.
struct PageRows {
    LONG first = 0;    // the file's first row loaded
    LONG position = 0; // rows of this page read so far
    // A split file cut short (an acquisition that was stopped) loads with
    // zeros from the first row that could not be read.
    bool zeros = false;
};

// One load through a format module, step by step in the order below: open
// the file, choose its pages, find how its pixels are read, make the
// image, read the frames, then the metadata.  A step answers kGoOn, or the
// load's failure code once its message was shown.
class ModuleLoad {
public:
    ModuleLoad(
        HWND owner, LoadRequest& request, const FileFormatEntry& entry, int targetImage, ProgressCallback progress)
        : m_owner(owner)
        , m_request(request)
        , m_entry(entry)
        , m_target(targetImage)
        , m_progress(progress)
        , m_path(request.Path)
    {
        m_file.module = entry.Module;
    }
    ModuleLoad(const ModuleLoad&) = delete;
    ModuleLoad& operator=(const ModuleLoad&) = delete;

    // The image handle, or the failure code.
    int run();

private:
    static constexpr int kGoOn = 0;

    int open();
    int choosePages();
    int takeRequestedRange(bool sequence);
    int chooseSequenceRange();
    int chooseOneResolution();
    int startRange();
    int choosePixelForm();
    int readPalette();
    int readResolution();
    void readStoredForm();
    int chooseRowLayout();
    int chooseArea();
    int makeImage();
    void readTexts();
    int readFrames();
    int readFrame(int i);
    void readPageRows(int i, const std::vector<BYTE*>& bases);
    void readRow(int i, int p, LONG r, PageRows& rows, const std::vector<BYTE*>& bases);
    void placeRow(int p, LONG place, const std::vector<BYTE*>& bases);
    void stateSampleSpan();
    void readMetadata();
    void storeOrigin();

    const HWND m_owner;
    LoadRequest& m_request;
    const FileFormatEntry& m_entry;
    const int m_target;
    const ProgressCallback m_progress;
    const char* m_path; // what the messages name
    bool m_fromMemory = false;
    LoadSelection& m_selection = loadSelection();

    CorFflFile m_file {};
    FileCloser m_closer {&m_file};
    std::unique_ptr<Analysing> m_analysing;

    PageChoice m_pages;
    PixelForm m_form;
    LONG m_dpiX = 0, m_dpiY = 0;
    StoredForm m_stored; // what the image will not hold of the file's form

    // The file's rows and the part of them loaded.
    LONG m_fileWidth = 0, m_fileHeight = 0, m_fileRowBytes = 0;
    LONG m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    bool m_crop = false;
    size_t m_pixelBytes = 0;

    corimg::ImageOwner m_created;
    CORIMG m_image = -1;
    LONG m_width = 0, m_height = 0, m_lineBytes = 0;
    bool m_direct = false; // rows go straight into the frame
    std::vector<BYTE> m_rowBuffer;
    size_t m_blockRows = 1;
    bool m_partial = false;

    const char* m_datedPath = nullptr;
    FILETIME m_imageDate {};
    int m_divisor = 1;
    bool m_cancelled = false;
    LONG m_readError = 0;
};

int ModuleLoad::run()
{
    using Step = int (ModuleLoad::*)();
    static constexpr Step kSteps[]
        = {&ModuleLoad::open, &ModuleLoad::choosePages, &ModuleLoad::choosePixelForm, &ModuleLoad::readResolution,
            &ModuleLoad::chooseRowLayout, &ModuleLoad::chooseArea, &ModuleLoad::makeImage, &ModuleLoad::readFrames};
    for (const Step step : kSteps)
        if (const int rc = (this->*step)(); rc != kGoOn)
            return rc;
    stateSampleSpan();
    readMetadata();
    return m_target >= 0 ? m_target : m_created.release();
}

// Opens the file (one held in memory as a stream source of the file-format
// library) and checks that an image class holds its pixels.
int ModuleLoad::open()
{
    m_analysing = std::make_unique<Analysing>(m_progress ? m_owner : nullptr);
    m_fromMemory = m_request.FromMemory && m_request.MemorySource;
    const char* source = m_fromMemory ? static_cast<const char*>(m_request.MemorySource) : m_path;
    const LONG mode = m_fromMemory ? CORFFL_STREAM_READ : CORFFL_READ;
    if (m_fromMemory && !*m_path)
        m_path = "(image held in memory)";
    const LONG rc = (m_entry.HandlerFlags & FF_DESCRIPTOR) ? CorFflOpenEx(&m_file, source, mode, m_entry.Descriptor)
                                                           : CorFflOpen(&m_file, source, mode);
    if (rc != 0) {
        if (m_request.ReportOpenErrors)
            showFileLibError(m_owner, rc, m_path);
        return STDFILE_CANNOT_OPEN;
    }
    if (imageClassFromFileInfo(m_file) < 0) {
        showError(m_owner, std::string("Colour images of this kind cannot be opened.\n") + m_path);
        return STDFILE_CANNOT_OPEN;
    }
    return kGoOn;
}

// Counts the file's images and chooses the ones to load: a choice made
// before, the range asked for, else a sequence's range or one of several
// resolutions.  The first image to read is current after.
int ModuleLoad::choosePages()
{
    PageChoice& c = m_pages;
    if (CorFflControl(&m_file, CORFFL_CTL_IMAGE_COUNT, 0, 0, &c.pages) != 0 || c.pages < 1)
        c.pages = 1;
    LONG subImages = 0;
    if (CorFflControl(&m_file, CORFFL_CTL_IMAGE_COUNT, 1, 0, &subImages) != 0 || subImages < 0)
        subImages = 0;
    const bool choiceStands = m_selection.Ask == 0 && m_selection.ResolutionChoice > 0
        && m_selection.ResolutionChoice <= c.pages + subImages;
    const bool sequence = !choiceStands && c.pages > 1 && scanPages(m_file, c.pages);
    // Reduced-resolution images are no frames of a sequence.
    c.totalImages = sequence ? c.pages : c.pages + subImages;
    m_selection.Pages = c.pages;
    m_selection.SubImages = subImages;
    m_selection.TotalImages = c.totalImages;
    // The whole file asked for (File Open's recorded VtWsLoad, a sequence
    // load of every frame) of a file whose images are no sequence: one of
    // them is chosen as for a file opened without a range, so that a
    // recorded load replays the image the user opened.
    const bool wholeFile = m_request.FirstFrame == 0 && m_request.FrameCount == -2;
    const bool oneOfSeveral = !sequence && c.totalImages > 1;
    int rc = kGoOn;
    if (choiceStands) {
        // A choice made before the load (a macro's or a dialog's) stands.
        c.resolution = m_selection.ResolutionChoice - 1;
        c.rememberResolution = true;
    } else if (m_request.FirstFrame != -1 && m_request.FrameCount != -1 && !(wholeFile && oneOfSeveral)) {
        rc = takeRequestedRange(sequence);
    } else if (c.totalImages > 1) {
        // Equal pages are a sequence (sub-images left out); otherwise the
        // images are resolutions of one picture.
        rc = sequence ? chooseSequenceRange() : chooseOneResolution();
    }
    if (rc != kGoOn)
        return rc;
    m_analysing.reset();
    return startRange();
}

// The range settled (one image of several resolutions, a step no longer
// than the range) and told to the selection; its first image is made
// current.
int ModuleLoad::startRange()
{
    PageChoice& c = m_pages;
    Range& range = c.range;
    if (c.resolution >= 0) {
        range = Range {};
        range.first = c.resolution;
    }
    if (range.step > range.count || range.count == 0)
        range.step = 1;
    c.frames = std::max(1, range.count / range.step);
    m_selection.FirstFrame = range.first;
    m_selection.RangeLength = range.count;
    m_selection.Step = range.step;
    m_selection.FramesToRead = c.frames;
    if (range.first != 0 && !selectImage(m_file, range.first, c.pages))
        return STDFILE_CANNOT_OPEN;
    return kGoOn;
}

// The range the request asks for, which must fit the file's pages and,
// for more than one, their being a sequence.
int ModuleLoad::takeRequestedRange(bool sequence)
{
    const LONG pages = m_pages.pages;
    Range& range = m_pages.range;
    range.first = m_request.FirstFrame;
    range.count = m_request.FrameCount;
    if (range.count == -2)
        range.count = pages - range.first;
    // [vendor records] The planes of a one-page stack are its frames: a
    // range over all of them (a reload) reads the page, whose planes
    // follow (metadata.cpp).
    if (pages == 1 && range.first == 0 && range.count > 1 && m_request.FrameStep <= 1
        && range.count == stackPlanes(m_file))
        range.count = 1;
    // A range that ends one past the last image is shortened by one:
    // {2, 2} of a three-page file loads page 2 alone.
    if (range.first >= 0 && range.count > 0 && range.first + range.count == pages + 1)
        --range.count;
    if (range.first < 0 || range.count < 1 || range.first + range.count > pages) {
        showError(m_owner,
            "Cannot open " + std::string(m_path) + ": it holds " + std::to_string(pages)
                + (pages == 1 ? " image" : " images") + "; the range asked for (first image "
                + std::to_string(range.first) + ", " + std::to_string(range.count)
                + " images, counted from 0) does not fit.");
        return STDFILE_CANNOT_OPEN;
    }
    range.step = std::max(1, m_request.FrameStep);
    if (range.count > 1 && !sequence) {
        showError(m_owner,
            "Cannot open " + std::string(m_path) + " as a sequence: " + differingPage(m_file, pages)
                + ". Open one image of it at a time.");
        return STDFILE_CANNOT_OPEN;
    }
    return kGoOn;
}

// The range of a sequence opened without one: a reload's own, every page
// when the sequence prompt is off, else the user's choice.
int ModuleLoad::chooseSequenceRange()
{
    const LONG pages = m_pages.pages;
    Range& range = m_pages.range;
    Range kept;
    if (m_target >= 0 && CorImgGetData(m_target, kTagRange, &kept) == 0 && kept.first >= 0 && kept.count >= 1
        && kept.first + kept.count <= pages && kept.step >= 1) {
        range = kept;
    } else if (!sequencePromptOn(m_owner)) {
        range.count = static_cast<int>(pages);
    } else {
        if (!sequenceDialog(m_owner, m_path, pages))
            return STDFILE_FAILED;
        range.first = m_selection.FirstFrame;
        range.count = m_selection.RangeLength;
        range.step = m_selection.Step;
    }
    return kGoOn;
}

// One of several resolutions of one picture (pages of different sizes):
// the preview's, the smallest, a reload's own, else the user's choice.
int ModuleLoad::chooseOneResolution()
{
    PageChoice& c = m_pages;
    WORD kept = 0;
    if (m_selection.PreviewCrop) {
        // The preview showed one of them: the crop belongs to it.
        if (m_selection.ResolutionChoice == -1)
            m_selection.ResolutionChoice = 1;
        const LONG choice = m_selection.ResolutionChoice;
        c.resolution = choice > 0 && choice <= c.totalImages ? static_cast<int>(choice - 1) : 0;
    } else if (m_selection.Smallest) {
        c.resolution = smallestImage(m_file, c.pages, c.totalImages);
    } else if (m_target >= 0 && CorImgGetData(m_target, kTagResolution, &kept) == 0 && kept < c.totalImages) {
        c.resolution = kept;
    } else {
        // Asked afresh: the user chooses (without a screen the dialog
        // takes its first line), and the choice is recorded before the
        // load's own statement so that a replay loads the same image
        // without asking.
        m_selection.ResolutionChoice = 0;
        const int chosen = chooseResolution(m_owner, imageSizes(m_file, c.pages, c.totalImages));
        if (chosen < 0)
            return STDFILE_FAILED;
        m_selection.ResolutionChoice = static_cast<LONG>(chosen + 1);
        c.resolution = chosen;
        c.rememberResolution = true;
        recordStatement(m_owner, "VtWsLoadSetRes(" + std::to_string(chosen) + ")");
    }
    return kGoOn;
}

// The image class and how samples reach it: through a palette, as a
// camera's 12 bits, or as the channels of an LSM file split into grey
// frames.  A reload needs its image's class.
int ModuleLoad::choosePixelForm()
{
    PixelForm& f = m_form;
    f.cls = imageClassFromFileInfo(m_file);
    if (m_file.colorModel == CORFFL_MODEL_PALETTE)
        if (const int rc = readPalette(); rc != kGoOn)
            return rc;
    // A camera that says its 16-bit samples hold 12 bits.
    f.camera = (m_entry.HandlerFlags & FF_TIFF_FAMILY) ? cameraTwelveBit(m_file) : kNoCameraRecord;
    if (f.camera == 1 && (f.cls == IMC_GRAY16 || f.cls == IMC_RGB48))
        f.cls = f.cls == IMC_GRAY16 ? IMC_GRAY12 : IMC_RGB36;
    // Colour channels of an LSM file become grey frames of their own,
    // channel by channel, unless a reduced-resolution image was chosen.
    // Model 4: the colour planes one after the other, a plane's row at a
    // time.
    f.planar = m_file.colorModel == CORFFL_MODEL_RGB_PLANES;
    f.samples = m_file.colorModel == CORFFL_MODEL_RGBX ? 4 : 3;
    if ((m_entry.HandlerFlags & FF_TIFF_FAMILY) && (f.cls == IMC_RGB || f.cls == IMC_RGB36 || f.cls == IMC_RGB48)
        && (m_file.colorModel == CORFFL_MODEL_RGB || m_file.colorModel == CORFFL_MODEL_RGBX || f.planar)
        && m_pages.resolution < m_pages.pages && f.camera < 0) {
        const LONG named = lsmChannels(m_file);
        if (named > 1)
            f.channels = static_cast<int>(std::min<LONG>(named, 3));
    }
    if (f.channels > 1)
        f.cls = f.cls == IMC_RGB ? IMC_GRAY : f.cls == IMC_RGB36 ? IMC_GRAY12 : IMC_GRAY16;
    f.imageFrames = m_pages.frames * f.channels;
    f.planes = f.channels > 1 && f.planar ? f.channels : f.planar ? 3 : 1;
    if (m_target >= 0) {
        LONG targetClass = -1;
        CorImgControl(m_target, COR_CTL_TYPE, 0, 0, &targetClass);
        if (targetClass != f.cls) {
            showError(m_owner, std::string("Incompatible image data type.\n") + m_path);
            return STDFILE_CANNOT_OPEN;
        }
    }
    return kGoOn;
}

// Palette: an identity grey ramp loads as grey, another grey palette as
// grey mapped through it, a colour palette as a palette image.
int ModuleLoad::readPalette()
{
    PixelForm& f = m_form;
    const LONG rc = CorFflControl(&m_file, CORFFL_CTL_PALETTE, 0, 0, f.palette);
    if (rc != 0 && rc != CORFFL_ERR_UNSUPPORTED && rc != CORFFL_ERR_CORE_UNSUPPORTED) {
        showError(m_owner, std::string("File read error: ") + m_path + " (2)");
        return STDFILE_CANNOT_OPEN;
    }
    if (rc == 0 && isCompixPalette(m_file, f.palette)) {
        // A grey image whose palette is its pseudo-colour table: kept as
        // the table once the rows are in (compix.cpp).
        f.cls = IMC_GRAY;
        f.compixTable.resize(kLutBytes);
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c)
                f.compixTable[size_t(c) * 256 + size_t(i)] = f.palette[i * 3 + c];
    } else if (rc == 0) {
        bool grey = true, identity = true;
        for (int i = 0; i < 256; ++i) {
            const BYTE r = f.palette[i * 3], g = f.palette[i * 3 + 1], b = f.palette[i * 3 + 2];
            grey = grey && r == g && g == b;
            identity = identity && r == i;
        }
        if (grey) {
            f.cls = IMC_GRAY;
            if (!identity) {
                f.greyMap.resize(256);
                for (int i = 0; i < 256; ++i)
                    f.greyMap[i] = f.palette[i * 3];
            }
        } else {
            f.havePalette = true;
        }
    }
    return kGoOn;
}

// Resolution in dots per inch (a file without one counts as 75), then
// the form the image will not hold.
int ModuleLoad::readResolution()
{
    LONG rc = CorFflControl(&m_file, CORFFL_CTL_RESOLUTION, 1, 0, &m_dpiX);
    if (rc == CORFFL_ERR_UNSUPPORTED || rc == CORFFL_ERR_CORE_UNSUPPORTED) {
        m_dpiX = 75;
    } else if (rc != 0) {
        showError(m_owner, std::string("File read error: ") + m_path + " (4)");
        return STDFILE_CANNOT_OPEN;
    }
    rc = CorFflControl(&m_file, CORFFL_CTL_RESOLUTION, 2, 0, &m_dpiY);
    if (rc == CORFFL_ERR_UNSUPPORTED || rc == CORFFL_ERR_CORE_UNSUPPORTED) {
        m_dpiY = m_dpiX;
    } else if (rc != 0) {
        showError(m_owner, std::string("File read error: ") + m_path + " (5)");
        return STDFILE_CANNOT_OPEN;
    }
    m_dpiX = std::clamp<LONG>(m_dpiX, 25, 1000000);
    m_dpiY = std::clamp<LONG>(m_dpiY, 25, 1000000);
    readStoredForm();
    return kGoOn;
}

// What the image will not hold of the file's form, for a later save.
void ModuleLoad::readStoredForm()
{
    if (m_file.colorModel == CORFFL_MODEL_BILEVEL)
        m_stored.flags |= kFormBilevel;
    if (m_form.channels > 1) {
        // A reload asks for the file's pages, not for the frames they gave.
        m_stored.flags |= kFormSplit;
        m_stored.channels = m_form.channels;
    }
    LONG dropped = 0;
    if (CorFflControl(&m_file, CORFFL_CTL_STORED_FORM, 0, 0, &dropped) == 0)
        m_stored.flags |= dropped & (CORFFL_FORM_ALPHA | CORFFL_FORM_CMYK);
    CorFflResolution raw {};
    if (CorFflControl(&m_file, CORFFL_CTL_RAW_RESOLUTION, 0, 0, &raw) == 0 && raw.unit == CORFFL_UNIT_NONE) {
        m_stored.flags |= kFormUnitless;
        m_stored.rawX = raw.x;
        m_stored.rawY = raw.y;
    }
}

// The layout of the delivered rows, asked of the module, and their size.
int ModuleLoad::chooseRowLayout()
{
    PixelForm& f = m_form;
    // Square roots of another program's TIFF-family file are squared after
    // each frame, stretched to the class's largest value.
    f.squareRoots = f.channels == 1 && (f.cls == IMC_GRAY16 || f.cls == IMC_GRAY12)
        && (m_entry.HandlerFlags & FF_TIFF_FAMILY) && !writtenHere(m_file) && holdsSquareRoots(m_file);
    LONG rc = 0;
    if (m_file.colorModel == CORFFL_MODEL_BILEVEL) {
        rc = CorFflControl(&m_file, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_BILEVEL_BYTES, 0, nullptr);
    } else if (f.cls == IMC_FLOAT) {
        LONG isFloat = 0;
        if (m_entry.HandlerFlags & FF_TIFF_FAMILY) {
            if (CorFflControl(&m_file, CORFFL_CTL_FLOAT_SAMPLES, 0, 0, &isFloat) != 0)
                isFloat = 0;
        } else {
            isFloat = 1;
        }
        f.uintToFloat = !isFloat;
        rc = CorFflControl(&m_file, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_FLOAT, 0, nullptr);
    } else if (f.cls == IMC_GRAY12 || f.cls == IMC_GRAY16 || f.cls == IMC_RGB36 || f.cls == IMC_RGB48) {
        rc = CorFflControl(&m_file, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_WORDS, 0, nullptr);
    }
    if (rc != 0 && rc != CORFFL_ERR_UNSUPPORTED) {
        showError(m_owner, std::string("File read error: ") + m_path + " (6)");
        return STDFILE_CANNOT_OPEN;
    }
    // Image sizes travel as two 16-bit values (attribute 17): a wider or
    // taller image would load and then report 0 x 0 and fail to save.
    m_fileWidth = m_file.width;
    m_fileHeight = m_file.height;
    if (m_fileWidth <= 0 || m_fileHeight <= 0 || m_fileWidth > 0xFFFF || m_fileHeight > 0xFFFF) {
        showError(m_owner, std::string("Invalid image width or height (1 to 65535 pixels): ") + m_path);
        return STDFILE_CANNOT_OPEN;
    }
    if (CorFflControl(&m_file, CORFFL_CTL_ROW_BYTES, 0, 0, &m_fileRowBytes) != 0 || m_fileRowBytes <= 0)
        return STDFILE_CANNOT_OPEN;
    // Delivered rows hold whole pixels of one size.
    m_pixelBytes = static_cast<size_t>(m_fileRowBytes) / static_cast<size_t>(m_fileWidth);
    return kGoOn;
}

// The part of the image to load: the crop accepted in the preview, else
// all of it.  Interlaced files are always loaded whole.
int ModuleLoad::chooseArea()
{
    m_right = m_fileWidth - 1;
    m_bottom = m_fileHeight - 1;
    m_crop = m_file.rowOrder != 2 && m_request.CropRect[0] != -1 && m_selection.PreviewCrop;
    if (!m_crop)
        return kGoOn;
    const LONG* c = m_request.CropRect;
    if (c[0] == 0 && c[1] == 0 && c[2] == m_fileWidth - 1 && c[3] == m_fileHeight - 1) {
        m_selection.PreviewCrop = 0;
        m_crop = false;
        return kGoOn;
    }
    m_left = c[0];
    m_top = c[1];
    m_right = std::min(c[2], m_fileWidth - 1);
    m_bottom = std::min(c[3], m_fileHeight - 1);
    if (m_left >= m_right)
        m_left = std::max<LONG>(0, m_right - 10);
    if (m_top >= m_bottom)
        m_top = std::max<LONG>(0, m_bottom - 10);
    if (m_left < 0 || m_top < 0 || m_left >= m_fileWidth || m_top >= m_fileHeight) {
        showError(m_owner, std::string("Invalid image width (1 to 65535 pixels): ") + m_path);
        return STDFILE_CANNOT_OPEN;
    }
    return kGoOn;
}

// The image: a new one of the area's size, or the target grown to the
// frames to read (whose size bounds what is loaded).
int ModuleLoad::makeImage()
{
    const PixelForm& f = m_form;
    const LONG cropWidth = m_right - m_left + 1, cropHeight = m_bottom - m_top + 1;
    m_image = m_target;
    m_width = cropWidth;
    m_height = cropHeight;
    if (m_target >= 0) {
        WORD size[2] = {};
        CorImgControl(m_target, COR_CTL_SIZE, 0, 0, size);
        m_width = std::min<LONG>(m_width, size[0]);
        m_height = std::min<LONG>(m_height, size[1]);
        LONG have = 0;
        CorImgControl(m_target, COR_CTL_FRAME_COUNT, 0, 0, &have);
        if (have < f.imageFrames && CorImgInsertFrames(m_target, -1, f.imageFrames - have, 0) != 0) {
            showError(m_owner, "Out of memory.");
            return STDFILE_NO_MEMORY;
        }
    }
    m_lineBytes = CorImgLineBytes(m_width, f.cls);
    m_direct = f.channels == 1 && !f.planar && !m_crop && f.greyMap.empty() && !f.uintToFloat
        && m_file.colorModel != CORFFL_MODEL_RGBX && m_width == m_fileWidth && m_fileRowBytes == m_lineBytes;
    if (m_target < 0) {
        // A single frame whose every row the module reads in full straight
        // into it, or fails the load, needs no clearing first (a large one
        // then takes the memory of the image of its size closed last).
        LONG fills = 0;
        const bool filled = m_direct && f.imageFrames == 1
            && CorFflControl(&m_file, CORFFL_CTL_FILLS_ROWS, 0, 0, &fills) == 0 && fills != 0;
        m_created.reset(filled ? CorImgCreateUnfilled(cropWidth, cropHeight, 1, f.cls)
                               : CorImgCreateEx(cropWidth, cropHeight, f.imageFrames, f.cls, 0));
        if (!m_created) {
            showError(m_owner, "Out of memory.");
            return STDFILE_NO_MEMORY;
        }
        m_image = m_created.get();
    }
    m_rowBuffer.assign(static_cast<size_t>(m_fileRowBytes), 0);
    if (m_crop) {
        // Cut out of the file: no file name of its own.
        const LONG rect[4] = {m_left, m_top, m_right, m_bottom};
        CorImgSetData(m_image, rect, sizeof rect, kTagCrop);
    }
    const WORD total = static_cast<WORD>(std::min<LONG>(m_pages.totalImages, 0xFFFF));
    CorImgSetData(m_image, &total, sizeof total, kTagTotalImages);
    const Range& range = m_pages.range;
    m_partial = m_pages.resolution < 0 && (range.first != 0 || range.count != m_pages.pages || range.step > 1);
    readTexts();
    return kGoOn;
}

// The file's texts, its date (else the time it was last written; a file
// held in memory has neither) and its colour palette.
void ModuleLoad::readTexts()
{
    copyText(m_file, m_image, CORFFL_CTL_TITLE, COR_CTL_SET_TITLE);
    copyText(m_file, m_image, CORFFL_CTL_DESCRIPTION, COR_CTL_SET_COMMENT);
    copyText(m_file, m_image, CORFFL_CTL_ARTIST, COR_CTL_SET_AUTHOR);
    copyText(m_file, m_image, CORFFL_CTL_FURTHER_TEXT, COR_CTL_SET_TEXT2);
    m_datedPath = m_fromMemory ? nullptr : m_request.Path;
    if (fileDate(m_file, m_datedPath, m_imageDate))
        CorImgControl(m_image, COR_CTL_SET_DATE, 3, 0, &m_imageDate);
    if (m_form.havePalette)
        CorImgControl(m_image, COR_CTL_SET_PALETTE, 0, 0, m_form.palette);
}

// The frames, with progress and cancel; a read error is shown.
int ModuleLoad::readFrames()
{
    const int frames = m_pages.frames;
    if (m_progress) {
        const std::string text = "Loading\n" + fileNameOnly(m_path);
        m_progress(PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(text.c_str()));
        m_progress(PROGRESS_RANGE, 0, frames > 1 ? std::min(frames, 32000) : m_height * m_form.planes, 0);
    }
    m_divisor = frames < 32000 ? 1 : frames / 32000 + 1;
    // Rows read straight into the frame come in large blocks, which the
    // file's module may read on several threads.
    m_blockRows = std::max<size_t>(1, (m_direct ? kDirectBlockBytes : kBlockBytes) / static_cast<size_t>(m_lineBytes));
    for (int i = 0; i < frames && !m_cancelled && !m_readError; ++i)
        if (const int rc = readFrame(i); rc != kGoOn)
            return rc;
    if (m_progress) {
        if (!m_cancelled && !m_readError)
            progressStep(m_progress, frames > 1 ? frames / m_divisor : m_height * m_form.planes);
        m_progress(PROGRESS_END, 0, 0, 0);
    }
    if (m_cancelled)
        return STDFILE_FAILED; // the user's own choice: nothing to say
    if (m_readError) {
        showFileLibError(m_owner, m_readError, m_path);
        return STDFILE_FAILED;
    }
    return kGoOn;
}

// Frame i: its page's rows, the squares of square roots, its date and the
// page's private tags.
int ModuleLoad::readFrame(int i)
{
    const PixelForm& f = m_form;
    const int frames = m_pages.frames;
    const int page = m_pages.range.first + i * m_pages.range.step;
    if (i > 0 && !selectPage(m_file, page)) {
        m_readError = CORFFL_ERR_READ;
        return kGoOn;
    }
    // Split channels: channel c of this page is frame c x frames + i.
    std::vector<corimg::AreaOwner> areas;
    std::vector<BYTE*> bases;
    for (int c = 0; c < f.channels; ++c) {
        areas.emplace_back(CorImgOpenFrameArea(m_image, COR_ACCESS_READWRITE, nullptr, c * frames + i));
        bases.push_back(areas.back().get() ? static_cast<BYTE*>(CorImgGetRowPtr(areas.back().get(), 0)) : nullptr);
        if (!bases.back()) {
            showError(m_owner, "Out of memory.");
            return STDFILE_NO_MEMORY;
        }
    }
    readPageRows(i, bases);
    if (f.squareRoots && !m_readError && !m_cancelled)
        squareSamples(bases[0], m_width, m_height, m_lineBytes, f.cls == IMC_GRAY12 ? 4095 : 65535);
    // Each frame's date: its page's own, else the image's; a frame gets
    // none when neither exists.
    FILETIME frameDate {};
    if (!m_readError && (fileDate(m_file, m_datedPath, frameDate) || (frameDate = m_imageDate, hasDate(m_imageDate))))
        for (int c = 0; c < f.channels; ++c)
            CorImgControl(m_image, COR_CTL_SET_FRAME_DATE, 3, c * frames + i, &frameDate);
    if (!m_cancelled && !m_readError) // private tags of the page: tags.cpp
        tagsAfterPageRead(m_owner, m_file, m_entry, m_image, i);
    if (frames > 1 && progressStep(m_progress, (i + 1) / m_divisor))
        m_cancelled = true;
    return kGoOn;
}

// The rows of the current page into the frames at `bases` (one a channel).
// Rows come top-down, bottom-up or in the four passes of an interlaced
// file; a smaller target takes the rows that fit it.  A crop starts at its
// first row in the file.  Files of colour planes deliver the rows of each
// plane in turn.
void ModuleLoad::readPageRows(int i, const std::vector<BYTE*>& bases)
{
    const LONG rowOrder = m_file.rowOrder;
    PageRows rows;
    LONG fileRows = rowOrder == 0 ? m_height : m_fileHeight;
    if (m_crop) {
        rows.first = rowOrder == 1 ? m_fileHeight - 1 - m_bottom : m_top;
        fileRows = m_bottom - m_top + 1;
    }
    for (int p = 0; p < m_form.planes && !m_readError && !m_cancelled; ++p) {
        const LONG want = p * m_fileHeight + rows.first;
        if (want != rows.position) {
            // A module that cannot seek is read up to the row.
            if (CorFflSeekRow(&m_file, want) != 0) {
                if (want < rows.position)
                    m_readError = CORFFL_ERR_SEEK;
                for (; rows.position < want && !m_readError; ++rows.position)
                    m_readError = CorFflReadRows(&m_file, m_rowBuffer.data(), 1);
            }
            rows.position = want;
        }
        for (LONG r = 0; r < fileRows && !m_readError;) {
            if (m_pages.frames == 1 && progressStep(m_progress, r + fileRows * p)) {
                m_cancelled = true;
                break;
            }
            if (m_direct && rowOrder == 0) {
                const LONG n = static_cast<LONG>(std::min<size_t>(m_blockRows, static_cast<size_t>(m_height - r)));
                m_readError = CorFflReadRows(&m_file, bases[0] + size_t(r) * m_lineBytes, n);
                r += n;
                rows.position += n;
                continue;
            }
            // Row by row: the row's place or its layout differs.
            const LONG end = static_cast<LONG>(std::min<size_t>(size_t(r) + m_blockRows, size_t(fileRows)));
            for (; r < end && !m_readError; ++r)
                readRow(i, p, r, rows, bases);
        }
    }
}

// Row r of the part of plane p that is loaded, into its place when that
// lies in the image.
void ModuleLoad::readRow(int i, int p, LONG r, PageRows& rows, const std::vector<BYTE*>& bases)
{
    const PixelForm& f = m_form;
    const LONG place = imageRowOf(m_file.rowOrder, rows.first + r, m_fileHeight) - m_top;
    ++rows.position;
    if (place < 0 || place >= m_height) {
        m_readError = CorFflReadRows(&m_file, m_rowBuffer.data(), 1); // outside a smaller target
        return;
    }
    if (m_direct) {
        m_readError = CorFflReadRows(&m_file, bases[0] + size_t(place) * m_lineBytes, 1);
        return;
    }
    m_readError = CorFflReadRows(&m_file, m_rowBuffer.data(), 1);
    if (m_readError && f.channels > 1 && (rows.zeros || r == 0 || i == m_pages.frames - 1)) {
        rows.zeros = true;
        m_readError = 0;
        for (int c = f.planar ? p : 0; c < (f.planar ? p + 1 : f.channels); ++c)
            std::memset(bases[size_t(c)] + size_t(place) * m_lineBytes, 0, static_cast<size_t>(m_lineBytes));
        return;
    }
    if (!m_readError)
        placeRow(p, place, bases);
}

// The row in the row buffer, of plane p, into image row `place`: split
// into channels, interleaved from planes, through the grey map, as floats,
// without its fourth samples, or as it is.
void ModuleLoad::placeRow(int p, LONG place, const std::vector<BYTE*>& bases)
{
    const PixelForm& f = m_form;
    BYTE* dst = bases[0] + size_t(place) * m_lineBytes;
    const BYTE* src = m_rowBuffer.data() + size_t(m_left) * m_pixelBytes;
    const size_t sample = f.cls == IMC_GRAY || f.cls == IMC_RGB ? 1 : 2;
    const LONG width = m_width;
    if (f.channels > 1 && f.planar) {
        // Plane p is channel p.
        std::memcpy(bases[size_t(p)] + size_t(place) * m_lineBytes, src, size_t(width) * sample);
    } else if (f.channels > 1) {
        // Sample c of every pixel into channel c's frame.
        for (int c = 0; c < f.channels; ++c) {
            BYTE* out = bases[size_t(c)] + size_t(place) * m_lineBytes;
            const BYTE* in = src + size_t(c) * sample;
            if (sample == 1) {
                for (LONG x = 0; x < width; ++x)
                    out[x] = in[size_t(x) * f.samples];
            } else {
                for (LONG x = 0; x < width; ++x)
                    std::memcpy(out + size_t(x) * 2, in + size_t(x) * f.samples * 2, 2);
            }
        }
    } else if (f.planar) {
        // Plane p is every third sample from sample p.
        for (LONG x = 0; x < width; ++x)
            std::memcpy(dst + (size_t(x) * 3 + size_t(p)) * sample, src + size_t(x) * sample, sample);
    } else if (!f.greyMap.empty()) {
        for (LONG x = 0; x < width; ++x)
            dst[x] = f.greyMap[src[x]];
    } else if (f.uintToFloat) {
        const auto* in = reinterpret_cast<const uint32_t*>(src);
        auto* out = reinterpret_cast<float*>(dst);
        for (LONG x = 0; x < width; ++x)
            out[x] = static_cast<float>(in[x]);
    } else if (m_file.colorModel == CORFFL_MODEL_RGBX) {
        // Every fourth sample dropped.
        for (LONG x = 0; x < width; ++x)
            std::memcpy(dst + size_t(x) * 3 * sample, src + size_t(x) * 4 * sample, 3 * sample);
    } else {
        std::memcpy(dst, src, static_cast<size_t>(m_lineBytes));
    }
}

// The span of the samples of a new single frame read as the file holds
// them, when the module found it as it read: fitting the display range then
// need not read the frame again.
void ModuleLoad::stateSampleSpan()
{
    LONG span[2] = {};
    if (m_target < 0 && m_direct && m_form.imageFrames == 1 && !m_form.squareRoots
        && CorFflControl(&m_file, CORFFL_CTL_SAMPLE_SPAN, 0, 0, span) == 0 && span[0] >= 0 && span[0] <= span[1])
        CorImgSetFrameSpan(m_image, 0, static_cast<DWORD>(span[0]), static_cast<DWORD>(span[1]));
}

// What is known of the file besides its pixels: its private tags, its
// pseudo-colour table, where it came from and in what form, and how it is
// shown; then the tools hear of it.
void ModuleLoad::readMetadata()
{
    const int cls = m_form.cls;
    tagsAfterFileRead(m_owner, m_file, m_entry, m_image, m_path); // private tags of the file: tags.cpp
    uint8_t table[kLutBytes];
    if (!m_form.compixTable.empty() && !lutOf(m_image, -1, table))
        attachLut(m_image, -1, m_form.compixTable.data());
    storeOrigin();
    if (m_target < 0 && m_form.imageFrames > 1) {
        COR_FRAME_RANGE fr {};
        CorImgControl(m_image, COR_CTL_FRAME_RANGE, 0, 0, &fr);
        fr.on = 1;
        CorImgControl(m_image, COR_CTL_SET_FRAME_RANGE, 0, 0, &fr);
    }
    // Deep images get the display range of their values when the user
    // asked for it.
    if (m_selection.Stretch
        && (cls == IMC_GRAY12 || cls == IMC_GRAY16 || cls == IMC_FLOAT || cls == IMC_RGB36 || cls == IMC_RGB48))
        CorImgControl(m_image, COR_CTL_FIT_DISPLAY_RANGE, 1, 0, nullptr);
    // A crop is a new picture: modified until it is saved.
    CorImgControl(m_image, COR_CTL_SET_MODIFIED, m_crop ? 1 : 0, 0, nullptr);
    if (m_target >= 0)
        CorImgControl(m_image, COR_CTL_REDRAW, 0, 0, nullptr);
    if (!writtenHere(m_file))
        announceFileRead(m_owner, m_entry, m_request.Path, m_image);
    if (!m_fromMemory) // a calibration block at the start of the file: picheader.cpp
        calibrationFromPicHeader(m_owner, m_image, m_request.Path);
}

// Where the image came from (the file, or the range or crop of it), its
// format and resolution, and the form it was stored in.
void ModuleLoad::storeOrigin()
{
    if (m_partial) {
        const Range stored = m_pages.range;
        CorImgSetData(m_image, &stored, sizeof stored, kTagRange);
    }
    if (m_partial || m_crop) {
        CorImgControl(m_image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(""));
        CorImgSetData(m_image, m_request.Path, static_cast<LONG>(std::strlen(m_request.Path) + 1), kTagSourcePath);
    } else {
        CorImgControl(m_image, COR_CTL_SET_FILE_NAME, 0, 0, m_request.Path);
        CorImgDeleteData(m_image, kTagRange);
    }
    if (m_pages.resolution >= 0 && m_pages.rememberResolution) {
        const WORD index = static_cast<WORD>(m_pages.resolution);
        CorImgSetData(m_image, &index, sizeof index, kTagResolution);
    }
    const std::string format = extensionOf(m_entry) + "," + std::to_string(m_file.option);
    CorImgControl(m_image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>(format.c_str()));
    CorImgControl(m_image, COR_CTL_SET_RESOLUTION, 1, DpmFromDpi(m_dpiX), nullptr);
    CorImgControl(m_image, COR_CTL_SET_RESOLUTION, 2, DpmFromDpi(m_dpiY), nullptr);
    if (m_stored.flags) {
        CorImgControl(m_image, COR_CTL_RESOLUTION, 1, 0, &m_stored.dpmX);
        CorImgControl(m_image, COR_CTL_RESOLUTION, 2, 0, &m_stored.dpmY);
        CorImgSetLocalData(m_image, &m_stored, sizeof m_stored, kTagStoredForm, -1);
    } else {
        CorImgDeleteData(m_image, kTagStoredForm);
    }
}

// A format the library reads itself.  Its reader shows its own messages;
// for some formats the dispatcher names the file and the status of a
// failure the reader did not explain.  Every failure is STDFILE_CANNOT_OPEN
// to the caller, and the target is never freed.
int loadOwnFormat(
    HWND owner, LoadRequest& request, int targetImage, ProgressCallback progress, const vtfmt::FormatReaderSet& reader)
{
    const LONG image = reader.load(owner, &request, targetImage, progress);
    if (image < 0) {
        if (image != STDFILE_FAILED && reader.dispatcherReports)
            showError(owner, "Cannot open " + std::string(request.Path) + " <" + std::to_string(image) + ">.");
        return STDFILE_CANNOT_OPEN;
    }
    // A reader that loaded part of a file left its range or the rectangle
    // it cut (and no name).
    LONG rangeBytes = 0, cropBytes = 0;
    if (CorImgGetDataSize(image, kTagRange, &rangeBytes) != 0 && CorImgGetDataSize(image, kTagCrop, &cropBytes) != 0)
        CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, request.Path);
    // The format a later save under the same name writes, when the reader
    // did not name one.
    char format[COR_MAX_PATH] = {};
    if (CorImgControl(image, COR_CTL_FORMAT, 0, sizeof format, format) != 0 || !format[0])
        if (const FileFormatEntry* entry = formatEntry(request.FormatIndex)) {
            const std::string text = extensionOf(*entry) + ",0";
            CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>(text.c_str()));
        }
    return image;
}

int loadThroughModule(HWND owner, LoadRequest& request, int targetImage, ProgressCallback progress)
{
    const FileFormatEntry* entry = formatEntry(request.FormatIndex);
    if (!entry)
        return STDFILE_CANNOT_OPEN;
    if (entry->HandlerFlags & FF_WORKSPACE) // workspace files: workspace.cpp
        return loadWorkspaceFile(owner, request, targetImage, progress);
    if (const vtfmt::FormatReaderSet* reader = vtfmt::readerFor(entry->HandlerFlags))
        return loadOwnFormat(owner, request, targetImage, progress, *reader);
    if (!entry->Module[0] || (entry->Options[6] & 0x2)) {
        showError(owner, std::string("Cannot open ") + request.Path + ": files of this format cannot be opened here.");
        return STDFILE_CANNOT_OPEN;
    }
    ModuleLoad load(owner, request, *entry, targetImage, progress);
    return load.run();
}

} // namespace

int loadImageFile(HWND owner, LoadRequest& request, int targetImage, ProgressCallback progress)
{
    // Whatever the outcome, the next load decides its range or resolution
    // afresh, and a crop accepted in the preview served this load only.
    struct Reset {
        ~Reset()
        {
            loadSelection().Ask = 1;
            loadSelection().Smallest = 0;
            loadSelection().PreviewCrop = 0;
        }
    } reset;
    return loadThroughModule(owner, request, targetImage, progress);
}

} // namespace stdfile

using namespace stdfile;

namespace {

// The format of a request: from the text when given, else from the file.
// Shows the failure and answers false.
bool resolveFormat(HWND window, const char* path, const char* format, int& index)
{
    int error = 0;
    const std::string file = path ? path : "";
    index = format && *format ? formatIndexFromExt(format) : formatIndexFromFile(path, &error);
    if (index == kNoSuchFile) {
        showError(window, "Cannot open " + file + ": the file was not found.");
        return false;
    }
    if (index == kIsFolder) {
        showError(window, "Cannot open " + file + ": it is a folder, not a file.");
        return false;
    }
    if (index < 0 && error) {
        showFileLibError(window, error, path);
        return false;
    }
    if (index < 0) {
        showError(window, "Cannot open " + file + ": unknown format.");
        return false;
    }
    return true;
}

// The frames of a loaded image appended to a valid target image, which is
// answered then; else the loaded image.
LONG appendLoaded(HWND window, LONG target, LONG loaded, const std::string& what)
{
    if (loaded < 0 || target < 0)
        return loaded;
    LONG targetFrames = 0;
    if (CorImgControl(target, COR_CTL_FRAME_COUNT, 0, 0, &targetFrames) != 0)
        return loaded; // not an image: the new one stands alone
    const int rc = CorImgCopyFrames(target, loaded, 0, -1, -1);
    CorImgFree(loaded);
    if (rc != 0) {
        showError(window, "The frames of " + what + " do not fit the image.");
        return STDFILE_FAILED;
    }
    CorImgControl(target, COR_CTL_REDRAW, 0, 0, nullptr);
    return target;
}

bool usablePath(const char* path)
{
    return path && *path && std::strlen(path) < MAX_PATH;
}

// A request for one file in the format asked for or found.  Shows the failure
// and answers false.
bool startRequest(HWND window, const char* path, const char* format, LoadRequest& request)
{
    initLoadRequest(window, request);
    std::strcpy(request.Path, path);
    int index = -1;
    if (!resolveFormat(window, path, format, index))
        return false;
    request.FormatIndex = index;
    return true;
}

} // namespace

VT_EXPORT LONG StdFileLoad(HWND mainWindow, LPCSTR fileName, LPSTR format, ProgressCallback progress)
try {
    if (!usablePath(fileName))
        return STDFILE_FAILED;
    const HWND window = libraryWindow(mainWindow);
    LoadRequest request;
    if (!startRequest(window, fileName, format, request))
        return STDFILE_FAILED;
    const FileFormatEntry* entry = formatEntry(request.FormatIndex);
    if (entry->HandlerFlags & FF_IMAGE_SET) {
        showError(window, std::string("Image sets cannot be opened here: ") + fileName);
        return STDFILE_FAILED;
    }
    const int result = loadImageFile(window, request, -1, progress);
    if (format && !*format)
        std::strcpy(format, entry->Pattern);
    return result;
}
VT_EXPORT_GUARD(STDFILE_NO_MEMORY)

VT_EXPORT LONG StdFileLoadInVri(HWND mainWindow, LPCSTR fileName, LONG, LONG image, ProgressCallback progress)
try {
    if (!usablePath(fileName) || image < 0)
        return STDFILE_FAILED;
    const HWND window = libraryWindow(mainWindow);
    LoadRequest request;
    // A file that cannot be read (said by startRequest) reloads nothing:
    // the image is kept as it was, and the caller hears of the failure.
    if (!startRequest(window, fileName, nullptr, request))
        return STDFILE_FAILED;
    Range kept;
    WORD resolution = 0;
    if (CorImgGetData(image, kTagResolution, &resolution) == 0) {
        // One of several resolutions: the loader takes the same one.
    } else if (CorImgGetData(image, kTagRange, &kept) == 0) {
        request.FirstFrame = kept.first;
        request.FrameCount = kept.count;
        request.FrameStep = kept.step;
    } else {
        LONG count = 1;
        CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &count);
        // Each page of a file whose channels were split gave a frame
        // per channel.
        StoredForm form;
        LONG formSize = 0;
        if (CorImgGetDataSize(image, kTagStoredForm, &formSize) == 0 && formSize == LONG(sizeof form)
            && CorImgGetData(image, kTagStoredForm, &form) == 0 && (form.flags & kFormSplit) && form.channels > 1)
            count = std::max<LONG>(1, count / form.channels);
        request.FirstFrame = 0;
        request.FrameCount = count;
    }
    return loadImageFile(window, request, image, progress);
}
VT_EXPORT_GUARD(STDFILE_NO_MEMORY)

VT_EXPORT LONG StdFileImport(HWND mainWindow, ProgressCallback progress)
try {
    const HWND window = libraryWindow(mainWindow);
    // Cleared first: the dialog sets it from the remembered choice.
    loadSelection().Stretch = 0;
    LoadRequest request;
    initLoadRequest(window, request);
    if (selectOpenFileDialog(window, request) < 0)
        return STDFILE_FAILED;
    const FileFormatEntry* entry = formatEntry(request.FormatIndex);
    if (entry && (entry->HandlerFlags & FF_IMAGE_SET)) {
        showError(window, std::string("Image sets cannot be opened here: ") + request.Path);
        return STDFILE_FAILED;
    }
    return loadImageFile(window, request, -1, progress);
}
VT_EXPORT_GUARD(STDFILE_NO_MEMORY)

VT_EXPORT LONG SequenceFileLoadEx(HWND mainWindow, LONG target, LPCSTR path, LPCSTR format, LONG first, LONG count,
    LONG step, LONG reportErrors, ProgressCallback progress)
try {
    if (!usablePath(path))
        return STDFILE_FAILED;
    const HWND window = libraryWindow(mainWindow);
    LoadRequest request;
    if (!startRequest(window, path, format, request))
        return STDFILE_FAILED;
    request.ReportOpenErrors = reportErrors;
    request.FirstFrame = first < 0 ? 0 : first;
    request.FrameCount = count == -1 ? -2 : count;
    request.FrameStep = step == 0 ? 1 : step;
    return appendLoaded(window, target, loadImageFile(window, request, -1, progress), path);
}
VT_EXPORT_GUARD(STDFILE_NO_MEMORY)

VT_EXPORT LONG SequenceMemoryLoad(
    HWND mainWindow, LONG target, void* source, LPCSTR format, LONG first, LONG count, ProgressCallback progress)
try {
    if (!source)
        return STDFILE_FAILED;
    const HWND window = libraryWindow(mainWindow);
    if (!format || !*format)
        format = StdFileFormatFromMemory(source);
    const int index = format ? formatIndexFromExt(format) : kNoFormat;
    if (index < 0) {
        showError(window, "The image held in memory is of an unknown format.");
        return STDFILE_FAILED;
    }
    LoadRequest request;
    initLoadRequest(window, request);
    request.FormatIndex = index;
    request.FromMemory = 1;
    request.MemorySource = source;
    request.FirstFrame = first < 0 ? 0 : first;
    request.FrameCount = count == -1 ? -2 : count;
    return appendLoaded(window, target, loadImageFile(window, request, -1, progress), "the image held in memory");
}
VT_EXPORT_GUARD(STDFILE_NO_MEMORY)

VT_EXPORT LONG SequenceFileLoad(
    HWND mainWindow, LONG target, LPCSTR path, LPCSTR format, LONG first, LONG count, ProgressCallback progress)
{
    return SequenceFileLoadEx(mainWindow, target, path, format, first, count, 1, 1, progress);
}

VT_EXPORT void InitLoadRequest(HWND window, LoadRequest* request)
{
    if (request)
        initLoadRequest(window, *request);
}

VT_EXPORT LONG LoadImageFile(HWND owner, LoadRequest* request, LONG targetImage, ProgressCallback progress)
try {
    if (!request)
        return STDFILE_CANNOT_OPEN;
    return loadImageFile(libraryWindow(owner), *request, targetImage, progress);
}
VT_EXPORT_GUARD(STDFILE_NO_MEMORY)
