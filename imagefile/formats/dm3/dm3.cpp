// Gatan DigitalMicrograph 3 files (.dm3) read through the DM3 handle
// interface: the file's images that agree in size and data type with the
// first become the frames of one sequence; an image of three or four
// dimensions gives one frame per slice (dimension 0 fastest, then 1, then
// the slices in order).  8-bit unsigned data become grey, 16-bit unsigned
// data 16-bit grey and every other integer or real type single-precision
// real images.  The first loaded image lends the sequence its spatial
// calibration (when its axis units are real units, not "Pixels"), its
// display range and a text of its description and microscope settings.
//
// Nothing here reads the file itself: the handle interface opens it, reads
// its tag tree lazily and hands out each image's pixel array converted to
// the host's byte order.
#include "dm3/dm3model.h"
#include "formats.h"
#include "readerkit.h"

#include "vtfile32_dm3.h"

#include "corimg.h"
#include "vtbase/text.h"
#include "vtutil/datafile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

namespace vtfmt::dm3 {

namespace {

constexpr int kCodeNotSupported = 3;
constexpr int kCodeDamagedHeader = 7;
constexpr int kCodeCannotOpen = 8;
constexpr LONG kCodeBadSize = -15; // invalid or unsupported width or height
constexpr LONG kTextConversionError = 10;
constexpr uint64_t kLargestSide = 65535;
constexpr double kFloatMax = 3.4028234663852886e38;
constexpr DWORD kTextCapacity = 1024;
constexpr size_t kInfoLimit = 2048;
constexpr int kPreviewDpi = 96;

// DataType codes of the image data type registry.
enum DataType : DWORD {
    kSigned16 = 1,
    kReal4 = 2,
    kUnsigned8 = 6,
    kSigned32 = 7,
    kSigned8 = 9,
    kUnsigned16 = 10,
    kUnsigned32 = 11,
    kReal8 = 12,
};

// ---- texts

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.  At most `limit`
// bytes, cut before a character that would not fit whole.
std::string utf8FromWide(const uint16_t* text, size_t length, size_t limit = kTextCapacity)
{
    std::string out;
    vtbase::appendUtf8FromUtf16(
        out, length, [text](size_t i) { return uint32_t {text[i]}; }, limit);
    return out;
}

std::string utf8FromWide(const uint16_t* text)
{
    if (!text)
        return {};
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return utf8FromWide(text, length);
}

// A UTF-8 path as the zero-terminated UTF-16 text the handle interface
// takes; bytes that are not UTF-8 are taken one by one as Latin-1.
std::u16string wideFromUtf8(const char* text)
{
    std::u16string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p) {
        uint32_t c = *p;
        size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        bool whole = n > 0;
        for (size_t k = 1; k < n && whole; ++k)
            whole = (p[k] & 0xC0) == 0x80;
        if (!whole || n == 1) {
            out.push_back(static_cast<char16_t>(c));
            ++p;
            continue;
        }
        c &= n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07;
        for (size_t k = 1; k < n; ++k)
            c = c << 6 | (p[k] & 0x3F);
        p += n;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

bool equalsIgnoringCase(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// ---- handles

class FileHandle {
public:
    FileHandle() = default;
    ~FileHandle()
    {
        if (m_open)
            Dm3CloseFile(m_file);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool open(const char* path)
    {
        const std::u16string wide = wideFromUtf8(path);
        m_open = Dm3OpenFile(reinterpret_cast<const uint16_t*>(wide.c_str()), &m_file) == DM3_OK;
        return m_open;
    }
    DWORD get() const { return m_file; }

private:
    DWORD m_file = 0;
    bool m_open = false;
};

class ImageHandle {
public:
    ImageHandle() = default;
    ~ImageHandle() { reset(); }
    ImageHandle(const ImageHandle&) = delete;
    ImageHandle& operator=(const ImageHandle&) = delete;
    bool open(DWORD file, DWORD number)
    {
        reset();
        m_open = Dm3GetImage(file, number, &m_image) == DM3_OK;
        return m_open;
    }
    void reset()
    {
        if (m_open)
            Dm3ReleaseImage(m_image);
        m_open = false;
    }
    DWORD get() const { return m_image; }

private:
    DWORD m_image = 0;
    bool m_open = false;
};

// Image `number`'s record; false when it cannot be had.
bool recordOf(DWORD file, DWORD number, Dm3ImageRecord& record)
{
    ImageHandle image;
    if (!image.open(file, number))
        return false;
    record = Dm3ImageRecord {};
    return Dm3GetImageInfo(image.get(), &record) == DM3_OK;
}

// Text `kind` of an image (axis `axis` for axis units) in UTF-8; empty
// when absent or longer than the capacity.
std::string imageText(DWORD image, LONG kind, DWORD axis = 0)
{
    uint16_t buffer[kTextCapacity];
    DWORD length = 0;
    if (Dm3GetImageText(image, kind, buffer, kTextCapacity, &length, axis) != DM3_OK || length > kTextCapacity)
        return {};
    return utf8FromWide(buffer, length);
}

// ---- pixel conversion

// Row kernels: `count` elements of the file's type (host order, as the
// handle interface gives them) into a row of the image.
using RowKernel = void (*)(const uint8_t* in, void* out, size_t count);

template<typename T> void copyRow(const uint8_t* in, void* out, size_t count)
{
    std::memcpy(out, in, count * sizeof(T));
}

template<typename T> void floatRow(const uint8_t* in, void* out, size_t count)
{
    auto* dst = static_cast<float*>(out);
    for (size_t x = 0; x < count; ++x) {
        T v;
        std::memcpy(&v, in + x * sizeof(T), sizeof(T));
        dst[x] = static_cast<float>(v);
    }
}

// Values beyond single precision are held at its largest value; a NaN
// passes both tests and stays NaN.
void clampedRow(const uint8_t* in, void* out, size_t count)
{
    auto* dst = static_cast<float*>(out);
    for (size_t x = 0; x < count; ++x) {
        double v;
        std::memcpy(&v, in + x * sizeof v, sizeof v);
        if (v > kFloatMax)
            v = kFloatMax;
        else if (v < -kFloatMax)
            v = -kFloatMax;
        dst[x] = static_cast<float>(v);
    }
}

// How an image of a data type is read.
struct PixelKind {
    int type = 0;           // image type of the core
    LONG bits = 0;          // bits per pixel in the file information
    size_t elementSize = 0; // bytes of one value in the pixel array
    RowKernel kernel = nullptr;
    bool copies = false; // the image holds the array's values as they are
};

bool pixelKindOf(DWORD dataType, PixelKind& kind)
{
    switch (dataType) {
    case kUnsigned8:
        kind = {IMC_GRAY, 8, 1, copyRow<uint8_t>, true};
        return true;
    case kUnsigned16:
        kind = {IMC_GRAY16, 16, 2, copyRow<uint16_t>, true};
        return true;
    case kSigned16:
        kind = {IMC_FLOAT, 32, 2, floatRow<int16_t>};
        return true;
    case kReal4:
        kind = {IMC_FLOAT, 32, 4, copyRow<float>, true};
        return true;
    case kSigned32:
        kind = {IMC_FLOAT, 32, 4, floatRow<int32_t>};
        return true;
    case kSigned8:
        kind = {IMC_FLOAT, 32, 1, floatRow<int8_t>};
        return true;
    case kUnsigned32:
        kind = {IMC_FLOAT, 32, 4, floatRow<uint32_t>};
        return true;
    case kReal8:
        kind = {IMC_FLOAT, 32, 8, clampedRow};
        return true;
    default:
        return false;
    }
}

// Lowest and highest value of image rows, NaN left out.
struct ValueSpan {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    bool any() const { return low <= high; }
};

void spanOfRow(const void* row, size_t count, int type, ValueSpan& span)
{
    if (type == IMC_GRAY16) {
        const auto* v = static_cast<const uint16_t*>(row);
        uint16_t lo = 65535, hi = 0;
        for (size_t x = 0; x < count; ++x) {
            lo = std::min(lo, v[x]);
            hi = std::max(hi, v[x]);
        }
        span.low = std::min<double>(span.low, lo);
        span.high = std::max<double>(span.high, hi);
    } else if (type == IMC_FLOAT) {
        // Eight running bounds, so that the compiler keeps them in vector
        // registers; a NaN fails both comparisons and is passed over.
        const auto* v = static_cast<const float*>(row);
        constexpr size_t kLanes = 8;
        float lo[kLanes], hi[kLanes];
        for (size_t k = 0; k < kLanes; ++k) {
            lo[k] = std::numeric_limits<float>::infinity();
            hi[k] = -std::numeric_limits<float>::infinity();
        }
        size_t x = 0;
        for (; x + kLanes <= count; x += kLanes)
            for (size_t k = 0; k < kLanes; ++k) {
                lo[k] = v[x + k] < lo[k] ? v[x + k] : lo[k];
                hi[k] = v[x + k] > hi[k] ? v[x + k] : hi[k];
            }
        for (; x < count; ++x) {
            lo[0] = v[x] < lo[0] ? v[x] : lo[0];
            hi[0] = v[x] > hi[0] ? v[x] : hi[0];
        }
        for (size_t k = 0; k < kLanes; ++k) {
            span.low = std::min<double>(span.low, lo[k]);
            span.high = std::max<double>(span.high, hi[k]);
        }
    }
}

// ---- the first image

// What the first image says about the whole sequence.
struct Layout {
    Dm3ImageRecord first {};
    PixelKind kind;
    DWORD images = 0;     // images of the file (thumbnails left out)
    DWORD consistent = 0; // leading images that agree with the first
    uint64_t width = 0, height = 0;
    uint64_t slices = 1; // frames of one image (product of dimensions 2 and up)
    uint64_t frames = 0; // consistent x slices
    double low = 1e300, high = -1e300;
};

enum class Problem { None, CannotOpen, Damaged, Unsupported, TooWide, TooLarge, EndsEarly };

// Opens the file and reads the records of its images: the first, then the
// ones after it that agree with it.
Problem describe(const char* path, FileHandle& file, Layout& out)
{
    if (!path || !file.open(path))
        return Problem::CannotOpen;
    uint64_t fileSize = 0;
    {
        BinaryFile bytes;
        if (bytes.open(path))
            fileSize = bytes.size();
    }
    DWORD counts[2] = {};
    if (Dm3GetImageCount(file.get(), counts) != DM3_OK || counts[0] == 0)
        return Problem::Damaged;
    out.images = counts[0];
    if (!recordOf(file.get(), 0, out.first) || out.first.dimensionCount == 0 || out.first.dimensionCount > 4)
        return Problem::Damaged;
    const Dm3ImageRecord& r = out.first;
    if (!pixelKindOf(r.dataType, out.kind) || r.elementSize != out.kind.elementSize) {
        out.kind = PixelKind {};
        return Problem::Unsupported;
    }
    out.width = r.dimensions[0];
    out.height = r.dimensionCount >= 2 ? r.dimensions[1] : 1;
    // Each dimension is below 2^32: the product of two fits.
    out.slices = 1;
    for (DWORD d = 2; d < r.dimensionCount; ++d)
        out.slices = out.slices > 0xFFFFFFFFu ? out.slices : out.slices * r.dimensions[d];
    if (r.limitsPresent) {
        out.low = r.lowLimit;
        out.high = r.highLimit;
        if (r.dataType == kReal8) {
            if (!(out.low > -kFloatMax))
                out.low = -kFloatMax;
            if (!(out.high < kFloatMax))
                out.high = kFloatMax;
        }
    }
    out.consistent = 1;
    for (DWORD k = 1; k < out.images; ++k) {
        Dm3ImageRecord next {};
        if (!recordOf(file.get(), k, next) || next.dimensionCount != r.dimensionCount || next.dataType != r.dataType
            || next.dimensions[0] != r.dimensions[0]
            || (r.dimensionCount >= 2 && next.dimensions[1] != r.dimensions[1]))
            break;
        // Images of more dimensions agree in every one: their slices
        // become frames of the same sequence.
        bool same = true;
        for (DWORD d = 2; d < r.dimensionCount; ++d)
            same = same && next.dimensions[d] == r.dimensions[d];
        if (!same)
            break;
        out.consistent = k + 1;
    }
    if (out.slices <= 0x7FFFFFFF && out.slices * out.consistent <= 0x7FFFFFFF)
        out.frames = out.slices * out.consistent;
    if (out.width > kLargestSide || out.height > kLargestSide)
        return Problem::TooWide;
    if (out.frames == 0 || !dimensionsAllowed(out.width, out.height, 1, out.kind.type))
        return Problem::TooLarge;
    // The pixel arrays lie in the file, each value in at least one byte
    // (a Data tag may hold a narrower type than the image's): a file too
    // small for them is refused before any memory is taken for them.
    if (out.frames > fileSize / (out.width * out.height))
        return Problem::EndsEarly;
    return Problem::None;
}

void showProblem(HWND window, Problem problem, const char* path)
{
    switch (problem) {
    case Problem::CannotOpen: {
        const std::string reason = dm3LastOpenError();
        const std::string file = path ? path : "";
        if (reason.empty()) {
            showFileLibError(window, kCodeCannotOpen, path);
        } else if (reason.rfind("the file cannot be opened", 0) == 0) {
            showText(window, file + ": " + reason + " (" + std::to_string(kCodeCannotOpen) + ")");
        } else {
            showText(
                window, file + ": the file cannot be opened: " + reason + " (" + std::to_string(kCodeCannotOpen) + ")");
        }
        return;
    }
    case Problem::Damaged:
        showFileLibError(window, kCodeDamagedHeader, path);
        return;
    case Problem::Unsupported:
    case Problem::TooWide:
        showFileLibError(window, kCodeNotSupported, path);
        return;
    case Problem::EndsEarly:
        showReadError(window, kStatusEndsEarly, path);
        return;
    case Problem::TooLarge:
        showReadError(window, kCodeBadSize, path);
        return;
    case Problem::None:
        return;
    }
}

// ---- reading

enum class ReadResult { Done, Cancelled, NoMemory, Failed };

// One image's pixel array, read whole.
struct PixelArray {
    std::unique_ptr<uint8_t[]> bytes;
    uint64_t size = 0;
};

ReadResult readArray(DWORD image, const Layout& layout, PixelArray& out)
{
    // The file was found to hold at least one byte a value of every
    // frame: the array is at most eight times the file.
    const uint64_t size = layout.width * layout.height * layout.slices * layout.kind.elementSize;
    if (size > std::numeric_limits<size_t>::max())
        return ReadResult::NoMemory;
    if (out.size != size || !out.bytes) {
        out.bytes.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
        out.size = out.bytes ? size : 0;
        if (!out.bytes)
            return ReadResult::NoMemory;
    }
    uint64_t written = 0;
    if (Dm3ReadImageData(image, out.bytes.get(), size, &written) != DM3_OK || written != size)
        return ReadResult::Failed;
    return ReadResult::Done;
}

// Slice `slice` of the array into frame `frame` of the image, row by row;
// the span of the values is widened when asked.
ReadResult fillFrame(
    const PixelArray& array, const Layout& layout, uint64_t slice, CORIMG image, int frame, ValueSpan* span)
{
    Area area(CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, frame));
    if (!area)
        return ReadResult::NoMemory;
    const size_t width = static_cast<size_t>(layout.width);
    const size_t rowBytes = width * layout.kind.elementSize;
    const uint8_t* in = array.bytes.get() + slice * layout.height * rowBytes;
    for (uint64_t y = 0; y < layout.height; ++y, in += rowBytes) {
        void* row = CorImgGetRowPtr(area.get(), static_cast<int>(y));
        if (!row)
            return ReadResult::NoMemory;
        layout.kind.kernel(in, row, width);
        if (span)
            spanOfRow(row, width, layout.kind.type, *span);
    }
    return ReadResult::Done;
}

// A two-dimensional image whose values the image holds as they are, read
// by the handle interface straight into the frame (the frame's rows follow
// one another without gaps, as the array's do).
ReadResult readStraight(DWORD image, const Layout& layout, CORIMG target, int frame, ValueSpan* span)
{
    Area area(CorImgOpenFrameArea(target, COR_ACCESS_READWRITE, nullptr, frame));
    void* pixels = area ? CorImgGetDataPtr(area.get()) : nullptr;
    if (!pixels)
        return ReadResult::NoMemory;
    const uint64_t count = layout.width * layout.height;
    uint64_t written = 0;
    if (Dm3ReadImageData(image, pixels, count * layout.kind.elementSize, &written) != DM3_OK
        || written != count * layout.kind.elementSize)
        return ReadResult::Failed;
    if (span)
        spanOfRow(pixels, static_cast<size_t>(count), layout.kind.type, *span);
    return ReadResult::Done;
}

// The description and the microscope settings, each field only when the
// whole text stays below the limit.
std::string informationText(DWORD image, const Dm3ImageRecord& r)
{
    std::string text = imageText(image, DM3_TEXT_DESCRIPTION);
    const auto add = [&](const std::string& field) {
        if (text.size() + field.size() < kInfoLimit)
            text += field;
    };
    const auto number = [](const char* format, double v) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, format, v);
        return std::string(buffer);
    };
    // Presence flags: Cs(mm), Illumination Mode, IndicatedMagnification,
    // Name, Operation Mode, Operator, Specimen, Voltage.
    if (r.present[3] && r.name)
        add("\r\nName: " + utf8FromWide(r.name));
    if (r.present[4] && r.operationMode)
        add("\r\nOperation Mode: " + utf8FromWide(r.operationMode));
    if (r.present[1] && r.illuminationMode)
        add("\r\nIllumination Mode: " + utf8FromWide(r.illuminationMode));
    if (r.present[2])
        add(number("\r\nMagnification: %g", r.indicatedMagnification));
    if (r.present[5] && r.operatorName)
        add("\r\nOperator: " + utf8FromWide(r.operatorName));
    if (r.present[6] && r.specimen)
        add("\r\nSpecimen: " + utf8FromWide(r.specimen));
    if (r.present[7])
        add(number("\r\nVoltage: %gkV", r.voltage));
    return text;
}

// The file name, its extension cut when it is short ("cell.dm3" gives
// "cell", "sample.backup" stays).
std::string calibrationName(const char* path)
{
    std::string name = fileNameOf(path);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && name.size() - dot <= 5)
        name.resize(dot);
    return name;
}

// The units of axis 0 when the image has a whole calibration in real
// units (not "Pixels" in any case); else empty.
std::string calibrationUnit(DWORD handle, const Dm3ImageRecord& r)
{
    if (!r.calibrationsPresent)
        return {};
    std::string unit = imageText(handle, DM3_TEXT_AXIS_UNITS, 0);
    if (equalsIgnoringCase(unit, "pixels"))
        unit.clear();
    return unit;
}

WORD displayWord(double v)
{
    return v > 0.0 ? static_cast<WORD>(std::min(v, 65535.0)) : 0; // NaN gives 0
}

// The range of the file, or of the loaded values when the file has none.
void setRange(CORIMG image, int type, double low, double high)
{
    if (type == IMC_FLOAT) {
        double range[2] = {low, high};
        CorImgControl(image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range);
    } else if (type == IMC_GRAY16) {
        COR_DISPLAY_RANGE range {displayWord(low), displayWord(high), 0, 0, 0, 255};
        CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &range);
    }
}

// The pixels of every frame of `from` put into `to` (same size, type and
// frame count).
bool copyFrames(CORIMG from, CORIMG to, const Layout& layout, LONG frames)
{
    const size_t bytes = static_cast<size_t>(rowBytes(static_cast<LONG>(layout.width), layout.kind.type));
    for (LONG f = 0; f < frames; ++f) {
        Area in(CorImgOpenFrameArea(from, COR_ACCESS_READ, nullptr, f));
        Area out(CorImgOpenFrameArea(to, COR_ACCESS_READWRITE, nullptr, f));
        if (!in || !out)
            return false;
        for (uint64_t y = 0; y < layout.height; ++y) {
            const void* src = CorImgGetRowPtr(in.get(), static_cast<int>(y));
            void* dst = CorImgGetRowPtr(out.get(), static_cast<int>(y));
            if (!src || !dst)
                return false;
            std::memcpy(dst, src, bytes);
        }
    }
    return true;
}

} // namespace

} // namespace vtfmt::dm3

using namespace vtfmt;

VT_EXPORT LONG LoadDm3File(HWND mainWindow, LoadRequest* request, LONG target, ProgressCallback progress)
try {
    if (!request)
        return kStatusCancelled;
    const char* path = request->Path;
    dm3::FileHandle file;
    dm3::Layout layout;
    if (const dm3::Problem problem = dm3::describe(path, file, layout); problem != dm3::Problem::None) {
        dm3::showProblem(mainWindow, problem, path);
        return kStatusCancelled;
    }

    FrameChoice choice;
    if (!chooseFrames(*request, target, static_cast<LONG>(layout.frames), choice))
        return kStatusCancelled;
    const LONG width = static_cast<LONG>(layout.width), height = static_cast<LONG>(layout.height);
    const int type = layout.kind.type;
    if (target >= 0 && !targetMatches(mainWindow, target, width, height, type, Frames::Exactly, choice.toLoad, path))
        return kStatusCancelled;

    // A target gets the pixels only once every frame is read: a failure or
    // a cancel leaves it as it was.
    if (!dimensionsAllowed(layout.width, layout.height, static_cast<uint64_t>(choice.toLoad), type)) {
        showReadError(mainWindow, kStatusNoMemory, path);
        return kStatusCancelled;
    }
    MadeImage made(
        CorImgCreateEx(static_cast<int>(width), static_cast<int>(height), static_cast<int>(choice.toLoad), type, 0));
    if (!made) {
        showReadError(mainWindow, kStatusNoMemory, path);
        return kStatusCancelled;
    }

    Progress bar(progress, path);
    bar.range(choice.toLoad);
    const bool rangeFromData = !layout.first.limitsPresent;
    // One image a frame, held as it is: no array of our own in between.
    const bool straight = layout.slices == 1 && layout.kind.copies;
    dm3::ValueSpan span;
    dm3::PixelArray array;
    dm3::ImageHandle image;
    DWORD held = 0;
    bool holding = false;
    dm3::ReadResult result = dm3::ReadResult::Done;
    Dm3ImageRecord firstRecord {};
    std::string infoText, unit;
    for (LONG i = 0; i < choice.toLoad && result == dm3::ReadResult::Done; ++i) {
        const uint64_t fileFrame = static_cast<uint64_t>(choice.fileFrame(i));
        const DWORD number = static_cast<DWORD>(fileFrame / layout.slices);
        const bool fresh = !holding || held != number;
        if (fresh) {
            holding = image.open(file.get(), number);
            held = number;
            if (!holding) {
                result = dm3::ReadResult::Failed;
                break;
            }
        }
        if (straight) {
            result = dm3::readStraight(
                image.get(), layout, made.get(), static_cast<int>(i), rangeFromData ? &span : nullptr);
        } else {
            if (fresh)
                result = dm3::readArray(image.get(), layout, array);
            if (result == dm3::ReadResult::Done)
                result = dm3::fillFrame(array, layout, fileFrame % layout.slices, made.get(), static_cast<int>(i),
                    rangeFromData ? &span : nullptr);
        }
        if (result != dm3::ReadResult::Done)
            break;
        if (i == 0) {
            // The first loaded image lends the sequence its text and
            // calibration, set once the pixels are all in place.
            if (Dm3GetImageInfo(image.get(), &firstRecord) == DM3_OK) {
                infoText = dm3::informationText(image.get(), firstRecord);
                unit = dm3::calibrationUnit(image.get(), firstRecord);
            }
        }
        if (bar.report(i + 1))
            result = dm3::ReadResult::Cancelled;
    }
    image.reset();
    array = {};
    bar.end();
    switch (result) {
    case dm3::ReadResult::Done:
        break;
    case dm3::ReadResult::Cancelled:
        return kStatusCancelled;
    case dm3::ReadResult::NoMemory:
        showReadError(mainWindow, kStatusNoMemory, path);
        return kStatusCancelled;
    case dm3::ReadResult::Failed:
        showReadError(mainWindow, dm3::kTextConversionError, path);
        return kStatusCancelled;
    }

    double low = layout.low, high = layout.high;
    if (rangeFromData) {
        low = span.any() ? span.low : 0.0;
        high = span.any() ? span.high : 0.0;
    }
    CORIMG loaded = made.get();
    if (target >= 0) {
        if (!dm3::copyFrames(made.get(), target, layout, choice.toLoad)) {
            showReadError(mainWindow, kStatusNoMemory, path);
            return kStatusCancelled;
        }
        loaded = target;
    }
    if (!infoText.empty())
        CorImgControl(loaded, COR_CTL_SET_COMMENT, 0, 0, const_cast<char*>(infoText.c_str()));
    if (!unit.empty()) {
        const double pixelWidth = firstRecord.calibration[1][1];
        const double pixelHeight = firstRecord.dimensionCount >= 2 ? firstRecord.calibration[2][1] : 1.0;
        offerPixelSize(mainWindow, loaded, dm3::calibrationName(path).c_str(), pixelWidth, pixelHeight, unit.c_str());
    }
    dm3::setRange(loaded, type, low, high);
    applyStretch(loaded);
    if (loaded == made.get())
        made.release();
    recordLoadedRange(loaded, request->Path, choice, static_cast<LONG>(layout.frames));
    announceLoaded(mainWindow, path, loaded);
    return loaded;
} catch (...) {
    return kStatusCancelled;
}

VT_EXPORT LONG GetDm3FileInfo(HWND, LPCSTR path, ImageInfoRecord* info)
try {
    if (!info)
        return 0;
    dm3::FileHandle file;
    dm3::Layout layout;
    // Sizes the loader refuses still fill the record: the open dialog shows
    // what the file holds.
    const dm3::Problem problem = dm3::describe(path, file, layout);
    if (problem == dm3::Problem::CannotOpen || problem == dm3::Problem::Damaged || problem == dm3::Problem::Unsupported)
        return 0;
    const Dm3ImageRecord& r = layout.first;
    const LONG dpm = DpmFromDpi(dm3::kPreviewDpi);
    info->width = static_cast<WORD>(r.dimensions[0]);
    info->height = static_cast<WORD>(r.dimensionCount >= 2 ? r.dimensions[1] : 1);
    info->imageClass = layout.kind.type;
    info->bits = layout.kind.bits;
    info->fileName = path;
    info->resX = dpm;
    info->resY = dpm;
    info->resXOrig = dpm;
    info->resYOrig = dpm;
    info->resYKnown = 0;
    info->title[0] = '\0';
    info->artist[0] = '\0';
    info->date[0] = '\0';
    info->comment[0] = '\0';
    // The information reads no pixels: without limits in the file it gives
    // the range of the type, as the other readers do, never the empty
    // range the loader starts from.
    if (r.limitsPresent) {
        info->rangeMin = layout.low;
        info->rangeMax = layout.high;
    } else {
        info->rangeMin = 0.0;
        info->rangeMax = layout.kind.type == IMC_GRAY16 ? 65535.0 : 255.0;
    }
    info->dpiX = dm3::kPreviewDpi;
    info->dpiY = dm3::kPreviewDpi;
    info->currentFrame = 0;
    info->frameCount = static_cast<LONG>(layout.frames);
    return 1;
} catch (...) {
    return 0;
}

VT_EXPORT LONG LoadDm3Preview(HWND, LPCSTR path, HDC dc, LONG left, LONG top, LONG width, LONG height)
try {
    dm3::FileHandle file;
    dm3::Layout layout;
    if (dm3::describe(path, file, layout) != dm3::Problem::None || width <= 0 || height <= 0)
        return kStatusCancelled;
    const uint64_t shown = static_cast<uint64_t>(previewFrameIndex());
    if (shown >= layout.frames)
        return kStatusCancelled;
    MadeImage image(
        CorImgCreateEx(static_cast<int>(layout.width), static_cast<int>(layout.height), 1, layout.kind.type, 0));
    if (!image)
        return kStatusCancelled;
    // Without limits in the file the preview shows the range of its values,
    // as the load does.
    const bool rangeFromData = !layout.first.limitsPresent;
    dm3::ValueSpan span;
    {
        dm3::ImageHandle handle;
        dm3::PixelArray array;
        // A pixel array that cannot be read leaves the preview blank.
        if (handle.open(file.get(), static_cast<DWORD>(shown / layout.slices))
            && dm3::readArray(handle.get(), layout, array) == dm3::ReadResult::Done)
            dm3::fillFrame(array, layout, shown % layout.slices, image.get(), 0, rangeFromData ? &span : nullptr);
    }
    double low = layout.low, high = layout.high;
    if (rangeFromData) {
        low = span.any() ? span.low : 0.0;
        high = span.any() ? span.high : 0.0;
    } else if (layout.first.dataType == dm3::kUnsigned32) {
        low = 0.0;
        high = 4294967295.0;
    }
    dm3::setRange(image.get(), layout.kind.type, low, high);
    return drawPreview(dc, left, top, width, height, image.get(), stretchOn());
} catch (...) {
    return kStatusCancelled;
}

VT_EXPORT LONG IsDm3MultiFrame(LPCSTR path)
try {
    dm3::FileHandle file;
    dm3::Layout layout;
    if (dm3::describe(path, file, layout) != dm3::Problem::None)
        return 0;
    storeFileFrames(static_cast<LONG>(layout.frames));
    return layout.frames > 1 ? 1 : 0;
} catch (...) {
    return 0;
}
