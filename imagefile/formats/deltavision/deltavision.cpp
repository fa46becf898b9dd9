// DeltaVision image files (.dv): a 1024-byte header, an extended header of
// the size the header gives, then 16-bit sections ordered by wavelength, Z
// plane and time point.  The reader turns them into one 12-bit or 16-bit
// grey sequence ordered wavelength by wavelength, each wavelength time point
// by time point, each time point plane by plane.
//
// Header fields read (offset, width; little-endian unless the identifier
// reads 0xA0C0, in which case every field and every pixel is big-endian):
//     0 i32 width            4 i32 height          8 i32 sections
//    12 i32 data mode (1 signed 16-bit, 6 unsigned 16-bit; others refused)
//    40 f32 pixel width (um) 44 f32 pixel height   48 f32 Z step
//    76 f32 min, 80 f32 max of wavelength 1        92 i32 extended header bytes
//    96 u16 identifier 0xC0A0
//   136/140, 144/148, 152/156, 172/176 f32 min and max of wavelengths 2-5
//   180 i16 time points     196 i16 wavelengths   198..206 i16 wavelengths 1-5 (nm)
//   208 f32 Z origin
// Section s holds wavelength w, plane z, time t with s = w + W (z + Z t).
#include "deltavision_header.h"

#include "formats.h"
#include "readerkit.h"

#include "corimg.h"
#include "corxfm.h"
#include "vtutil/display.h"
#include "vtutil/timeprint.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

namespace vtfmt::dv {

namespace {

constexpr uint16_t kIdentifier = 0xC0A0;
constexpr uint16_t kIdentifierSwapped = 0xA0C0;

// The fields of the header in the file's byte order.
struct FieldReader {
    const uint8_t* bytes;
    bool big;
    uint32_t u32(size_t at) const { return big ? be32(bytes + at) : le32(bytes + at); }
    int32_t i32(size_t at) const { return static_cast<int32_t>(u32(at)); }
    int16_t i16(size_t at) const { return static_cast<int16_t>(big ? be16(bytes + at) : le16(bytes + at)); }
    float f32(size_t at) const { return std::bit_cast<float>(u32(at)); }
};

} // namespace

LONG parseHeader(const uint8_t* bytes, size_t count, Header& out)
{
    if (count < kHeaderBytes)
        return kStatusDamaged;
    const uint16_t id = le16(bytes + 96);
    if (id != kIdentifier && id != kIdentifierSwapped)
        return kStatusDamaged;
    const FieldReader f {bytes, id == kIdentifierSwapped};
    out = Header {};
    out.bigEndian = f.big;
    out.width = f.i32(0);
    out.height = f.i32(4);
    out.sections = f.i32(8);
    out.mode = f.i32(12);
    out.pixelWidth = f.f32(40);
    out.pixelHeight = f.f32(44);
    out.zStep = f.f32(48);
    out.extendedBytes = f.i32(92);
    out.timePoints = f.i16(180);
    out.wavelengthCount = f.i16(196);
    out.zOrigin = f.f32(208);
    static constexpr size_t kRangeAt[5][2] = {{76, 80}, {136, 140}, {144, 148}, {152, 156}, {172, 176}};
    for (int w = 0; w < 5; ++w) {
        out.minimum[w] = f.f32(kRangeAt[w][0]);
        out.maximum[w] = f.f32(kRangeAt[w][1]);
        out.wavelength[w] = f.i16(198 + 2 * static_cast<size_t>(w));
    }
    return 0;
}

LONG readHeader(const char* path, BinaryFile& file, Header& out)
{
    if (!file.open(path))
        return kStatusCannotOpen;
    uint8_t bytes[kHeaderBytes];
    if (!file.readAt(0, bytes, sizeof bytes))
        return kStatusDamaged;
    return parseHeader(bytes, sizeof bytes, out);
}

Problem plan(const Header& h, uint64_t fileSize, Layout& out)
{
    out = Layout {};
    if (h.width <= 0 || h.height <= 0 || h.sections <= 0 || h.wavelengthCount <= 0 || h.timePoints <= 0
        || h.extendedBytes < 0)
        return Problem::Damaged;
    // Z planes = sections / (wavelengths x time points): a remainder would
    // leave sections that belong to no plane.
    const uint64_t perPlane = static_cast<uint64_t>(h.wavelengthCount) * static_cast<uint64_t>(h.timePoints);
    if (static_cast<uint64_t>(h.sections) % perPlane != 0)
        return Problem::Damaged;
    if (h.mode != kModeSigned16 && h.mode != kModeUnsigned16)
        return Problem::UnsupportedMode;

    // Ranges of the first five wavelengths, truncated; a field that is not
    // a number takes no part.
    double low = 65535.0, high = 0.0, highest = 0.0;
    for (int w = 0; w < std::min<int>(h.wavelengthCount, 5); ++w) {
        const double lo = std::trunc(static_cast<double>(h.minimum[w]));
        const double hi = std::trunc(static_cast<double>(h.maximum[w]));
        if (lo < low)
            low = lo;
        if (hi > high)
            high = hi;
        if (hi > highest)
            highest = hi;
    }
    out.type = highest > 4095.0 ? IMC_GRAY16 : IMC_GRAY12;
    out.displayLow = low;
    out.displayHigh = high;
    if (!dimensionsAllowed(static_cast<uint64_t>(h.width), static_cast<uint64_t>(h.height), 1, out.type))
        return Problem::TooLarge;

    out.width = h.width;
    out.height = h.height;
    out.sections = h.sections;
    out.wavelengths = h.wavelengthCount;
    out.timePoints = h.timePoints;
    out.zPlanes = static_cast<LONG>(static_cast<uint64_t>(h.sections) / perPlane);
    out.signedPixels = h.mode == kModeSigned16;
    out.swapPixels = h.bigEndian != (std::endian::native == std::endian::big);
    out.sectionBytes = static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.height) * 2;
    out.dataStart = kHeaderBytes + static_cast<uint64_t>(h.extendedBytes);
    if (out.dataStart > fileSize)
        return Problem::EndsEarly;
    // Divided rather than multiplied: sections x section bytes can pass 2^64.
    if (static_cast<uint64_t>(h.sections) > (fileSize - out.dataStart) / out.sectionBytes)
        return Problem::EndsEarly;
    return Problem::None;
}

Position positionOf(const Layout& layout, LONG p)
{
    const LONG perWavelength = layout.timePoints * layout.zPlanes;
    Position at;
    at.wavelength = p / perWavelength;
    at.time = (p % perWavelength) / layout.zPlanes;
    at.plane = p % layout.zPlanes;
    at.section = at.wavelength + layout.wavelengths * (at.plane + layout.zPlanes * at.time);
    return at;
}

std::string problemText(Problem problem, const Header& h, const char* path)
{
    const std::string file = path ? path : "";
    switch (problem) {
    case Problem::Damaged:
        return readErrorText(kStatusDamaged, path);
    case Problem::TooLarge:
        return readErrorText(-15, path);
    case Problem::EndsEarly:
        return file + ": the file ends early; it holds fewer sections than its header gives. (12)";
    case Problem::UnsupportedMode:
        return "Cannot open " + file + ": DeltaVision data mode " + std::to_string(h.mode)
            + " is not supported; only 16-bit sections are read. (3)";
    case Problem::None:
        break;
    }
    return {};
}

namespace {

// The row kernels: the file's 16-bit values brought to the host's order,
// negative values of a signed file raised to 0 and values above the image
// type's range (4095 for 12-bit images) cut to it.
template<bool Swap, bool Signed> void fixRow(uint16_t* row, size_t count, uint16_t limit)
{
    for (size_t x = 0; x < count; ++x) {
        uint16_t v = row[x];
        if constexpr (Swap)
            v = swap16(v);
        if constexpr (Signed)
            v = static_cast<int16_t>(v) < 0 ? 0 : v;
        row[x] = v > limit ? limit : v;
    }
}

using RowFix = void (*)(uint16_t*, size_t, uint16_t);

RowFix rowFixFor(const Layout& layout)
{
    if (layout.swapPixels)
        return layout.signedPixels ? fixRow<true, true> : fixRow<true, false>;
    return layout.signedPixels ? fixRow<false, true> : fixRow<false, false>;
}

enum class ReadResult { Done, Cancelled, Failed };

// Section `section` of the file into frame `frame`; a one-section file
// reports each row to the progress.
ReadResult readSection(
    BinaryFile& file, const Layout& layout, LONG section, CORIMG image, int frame, Progress* rowProgress)
{
    if (!file.seek(layout.dataStart + static_cast<uint64_t>(section) * layout.sectionBytes))
        return ReadResult::Failed;
    Area area(CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, frame));
    if (!area)
        return ReadResult::Failed;
    const RowFix fix = rowFixFor(layout);
    const uint16_t limit = layout.type == IMC_GRAY12 ? 4095 : 65535;
    const size_t width = static_cast<size_t>(layout.width);
    for (LONG y = 0; y < layout.height; ++y) {
        auto* row = static_cast<uint16_t*>(CorImgGetRowPtr(area.get(), static_cast<int>(y)));
        if (!row || !file.read(row, width * 2))
            return ReadResult::Failed;
        fix(row, width, limit);
        if (rowProgress && rowProgress->report(y + 1))
            return ReadResult::Cancelled;
    }
    return ReadResult::Done;
}

void tagFrame(const Header& h, const Layout& layout, CORIMG image, int frame, const Position& at)
{
    setFrameText(image, frame, kTagChannelName, channelName(at.wavelength + 1));
    const int nanometres = at.wavelength < 5 ? h.wavelength[at.wavelength] : 0;
    if (nanometres >= 300 && nanometres <= 800) {
        setFrameDouble(image, frame, kTagWavelength, nanometres);
        uint8_t table[768];
        wavelengthRamp(nanometres, table);
        attachFrameTable(image, frame, table);
    }
    if (layout.zPlanes > 1)
        setFrameDouble(image, frame, kTagZ, static_cast<double>(h.zOrigin) + at.plane * static_cast<double>(h.zStep));
    if (layout.timePoints > 1) {
        FILETIME when {};
        if (KsDateToFileTime(at.time / 86400.0, &when))
            CorImgSetFrameData(image, &when, sizeof when, kTagTime, frame);
    }
}

WORD displayWord(double v)
{
    return static_cast<WORD>(std::clamp(v, 0.0, 65535.0));
}

// The stretch option's best fit, or the range of the header when it is
// narrower than the full 16 bits.
void applyDisplay(CORIMG image, const Layout& layout)
{
    if (stretchOn()) {
        applyStretch(image);
        return;
    }
    if (layout.displayLow > 0.0 || layout.displayHigh < 65535.0) {
        COR_DISPLAY_RANGE range {displayWord(layout.displayLow), displayWord(layout.displayHigh), 0, 0, 0, 255};
        CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &range);
    }
}

// Header and plan of a file, nothing shown.
bool describe(const char* path, BinaryFile& file, Header& h, Layout& layout)
{
    return readHeader(path, file, h) == 0 && plan(h, file.size(), layout) == Problem::None;
}

} // namespace

LONG loadFile(HWND mainWindow, LoadRequest* request, LONG target, ProgressCallback progress)
{
    const char* path = request->Path;
    BinaryFile file;
    dv::Header h;
    const LONG status = dv::readHeader(path, file, h);
    if (status != 0) {
        showReadError(mainWindow, status, path);
        return status;
    }
    dv::Layout layout;
    if (const dv::Problem problem = dv::plan(h, file.size(), layout); problem != dv::Problem::None) {
        showText(mainWindow, dv::problemText(problem, h, path));
        return kStatusCancelled;
    }

    FrameChoice choice;
    if (!chooseFrames(*request, target, layout.sections, choice))
        return kStatusCancelled;

    MadeImage made;
    const CORIMG image = imageToFill(
        mainWindow, target, made, layout.width, layout.height, choice.toLoad, layout.type, Frames::AtLeast, path);
    if (image < 0)
        return kStatusCancelled;

    Progress report(progress, path);
    const bool byRows = layout.sections == 1;
    report.range(byRows ? layout.height : choice.toLoad);
    for (LONG i = 0; i < choice.toLoad; ++i) {
        const dv::Position at = dv::positionOf(layout, choice.fileFrame(i));
        const dv::ReadResult read
            = dv::readSection(file, layout, at.section, image, static_cast<int>(i), byRows ? &report : nullptr);
        if (read == dv::ReadResult::Cancelled)
            return kStatusCancelled;
        if (read == dv::ReadResult::Failed) {
            showReadError(mainWindow, kStatusReadError, path);
            return kStatusCancelled;
        }
        dv::tagFrame(h, layout, image, static_cast<int>(i), at);
        if (!byRows && report.report(i + 1))
            return kStatusCancelled;
    }
    file.close();

    dv::applyDisplay(image, layout);
    offerPixelSize(mainWindow, image, baseNameOf(path).c_str(), h.pixelWidth, h.pixelHeight, "um");
    numberImage(mainWindow, image);
    return finishLoad(mainWindow, image, made, report, path, choice, layout.sections);
}

LONG fileInfo(HWND, LPCSTR path, ImageInfoRecord* info)
{
    BinaryFile file;
    dv::Header h;
    dv::Layout layout;
    if (!dv::describe(path, file, h, layout))
        return 0;
    describeFile(*info, path, layout.width, layout.height, layout.type, layout.type == IMC_GRAY12 ? 12 : 16,
        layout.displayLow, layout.displayHigh, layout.sections);
    return 1;
}

LONG previewFile(HWND, LPCSTR path, HDC dc, LONG left, LONG top, LONG width, LONG height)
{
    BinaryFile file;
    dv::Header h;
    const LONG status = dv::readHeader(path, file, h);
    if (status != 0)
        return status;
    dv::Layout layout;
    if (dv::plan(h, file.size(), layout) != dv::Problem::None || width <= 0 || height <= 0)
        return kStatusCancelled;
    const LONG p = previewFrameIndex();
    if (p >= layout.sections)
        return kStatusCancelled;
    MadeImage frame(CorImgCreateEx(static_cast<int>(layout.width), static_cast<int>(layout.height), 1, layout.type, 0));
    if (!frame)
        return kStatusCancelled;
    if (dv::readSection(file, layout, dv::positionOf(layout, p).section, frame.get(), 0, nullptr)
        != dv::ReadResult::Done)
        return kStatusCancelled;
    file.close();

    MadeImage resized;
    CORIMG shown = frame.get();
    if (layout.width != width || layout.height != height) {
        Area whole(CorImgOpenArea(frame.get(), COR_ACCESS_READ, nullptr));
        if (!whole)
            return kStatusCancelled;
        resized.reset(CorXfmResize(whole.get(), static_cast<int>(width), static_cast<int>(height), 0, nullptr));
        if (!resized)
            return kStatusCancelled;
        shown = resized.get();
    }
    dv::applyDisplay(shown, layout);
    Area area(CorImgOpenArea(shown, COR_ACCESS_READ, nullptr));
    if (!area)
        return kStatusCancelled;
    DisplayInst(dc, static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + width),
        static_cast<int>(top + height), area.get());
    return 0;
}

LONG isMultiFrame(LPCSTR path)
{
    BinaryFile file;
    dv::Header h;
    dv::Layout layout;
    if (!dv::describe(path, file, h, layout))
        return 0;
    storeFileFrames(layout.sections);
    return layout.sections > 1 ? 1 : 0;
}

} // namespace vtfmt::dv

VT_FORMAT_ENTRIES(DeltaVision, vtfmt::dv)
