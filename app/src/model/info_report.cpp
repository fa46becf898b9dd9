// The texts of the image information: names, figures, statements and the
// plain text report.
#include "model/info_report.h"

#include "model/frame_scope.h"
#include "model/imagetag.h"
#include "model/strings_app.h"

#include <opxcal.h>
#include <vtutil/basicstr.h>
#include <vtutil/datafile.h>
#include <vtutil/files.h>
#include <vtbase/safefile.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <mutex>
#include <vector>

namespace info_report_detail {

const VtStringEntry kInfoStrings[] = {
    {11000, "Not a member of an image set"},
    {11001, "complete"},
    {11002, "incomplete"},
    {11003, "%d dimensions, %s"},
    {11004, ", time point %ld of %ld"},
    {11005, ", well %ld of %ld"},
    {11006, ", scan position %ld of %ld"},
    {11007, ", channel %ld of %ld (%s)"},
    {11008, ", Z position %ld of %ld"},
    {13969, "%20s : %ld of %ld%s"},
    {13970, "Frame"},
    {13971, "Stage position"},
    {14013, "unknown"},
    {14018, "n/a"},
    {14021, "Text files (*.txt)|*.txt|All files (*.*)|*.*||"},
    {14022, "Channel"},
    {14023, "Emission wavelength"},
    {14024, "Excitation wavelength"},
    {14025, "Numerical aperture"},
    {14026, "Refractive index"},
    {14027, "Image set properties of frame %ld"},
    {14028, "Magnifier"},
    {14029, "Position X"},
    {14030, "Position Y"},
    {14031, "Position Z"},
    {14032, "Site"},
    {14033, "Capture time"},
    {14034, "Time point"},
    {14035, "Image set"},
    {14036, "Driver name"},
    {14037, "Exposure"},
    {14038, "Gain"},
    {14039, "Offset"},
    {14040, "Gamma"},
    {14041, "Binning X"},
    {14042, "Binning Y"},
    {14043, "&Edit"},
    {14044, "OK"},
    {14046, "%s bytes"},
    {14047, "%s KB"},
    {14048, "%s MB"},
    {30033, "None"},
    {30034, "RLE"},
    {30035, "CCITT Group 3"},
    {30036, "CCITT Group 4"},
    {30037, "LZW"},
    {30038, "LZW with differencing"},
    {30039, "JPEG"},
    {30114, "Yes"},
    {30115, "No"},
    {30116, "Read, write"},
    {30117, "Read only"},
    {30118, "Free curve"},
    {30119, "Optical density"},
    {30207, "Close"},
    {61446, "Default"},
    {61447, "CCITT 1D"},
    {61448, "Unknown"},
    {61450, "/"},
    {61451, "Destination File"},
    {61452, "Image Information Report"},
    {61453, "Spatial calibration"},
    {61454, "Unit"},
    {61455, "Units per pixel"},
    {61456, "Pixels per unit"},
    {61457, "The report file could not be written."},
    {61458, "General Information"},
    {61459, "Name"},
    {61460, "Type"},
    {61461, "Creation date"},
    {61462, "Modified"},
    {61463, "    Pixels Resolution    Printed Calibrated"},
    {61464, "Height"},
    {61465, "Width"},
    {61466, "DPI"},
    {61467, "Unit"},
    {61468, "File Information"},
    {61469, "File name"},
    {61470, "Size"},
    {61471, "Date"},
    {61472, "Access"},
    {61473, "Title"},
    {61474, "Author"},
    {61475, "Comment"},
    {61476, "Multiple images"},
    {61477, "Image number"},
    {61478, "Format"},
    {61479, "Compression"},
    {61480, "Image Information"},
    {61481, "Channels"},
    {61482, "Bits per channel"},
    {61483, "Bits per pixel"},
    {61484, "Bytes per pixel"},
    {61485, "Bytes per line"},
    {61486, "Memory size"},
    {61487, "Pseudo-colour"},
    {61488, "Display range"},
    {61489, "Dynamic range"},
    {61490, "Calibration Information"},
    {61492, "Intensity type"},
    {61493, "Intensity calibration"},
    {61499, "ID"},
    {61506, "Image Information"},
    {61539, "micron"},
    {61558, "Memory per frame"},
    {61559, "Frames"},
};

// Frame and image tags of the acquisition properties.
constexpr LONG kStageXTag = -882, kStageYTag = -881, kStageZTag = -880;
constexpr LONG kImagesInFileTag = -897, kIndexInFileTag = -913, kFilePositionTag = -890;
constexpr LONG kPseudoColourTag = -926, kBinningTag = -894;

// A format taken from the string table: its placeholders are the ones the
// table gives, which the compiler cannot see.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template<typename... Args> std::string formatText(UINT id, Args... args)
{
    const std::string pattern = InfoText(id);
    char buffer[1024];
    snprintf(buffer, sizeof buffer, pattern.c_str(), args...);
    return buffer;
}
#pragma GCC diagnostic pop

std::string yesNo(bool yes)
{
    return InfoText(yes ? IDS_INFO_YES : IDS_INFO_NO);
}

void line(std::string& out, const std::string& label, const std::string& value)
{
    out += FormatText("%20s : %s\r\n", label.c_str(), value.c_str());
}

void line(std::string& out, UINT label, const std::string& value)
{
    line(out, InfoText(label), value);
}

LONG attrLong(CORIMG image, int code, LONG param1 = 0, LONG fallback = 0)
{
    LONG value = fallback;
    if (CorImgControl(image, code, param1, 0, &value) != 0)
        return fallback;
    return value;
}

} // namespace info_report_detail

SpatialCalibration SpatialCalibrationOf(CORIMG image)
{
    SpatialCalibration c;
    OPXCAL cal = OpxCalGetSpatial(image);
    if (!cal)
        return c;
    char name[OPXCAL_TEXT_SIZE] = {}, unit[OPXCAL_TEXT_SIZE] = {};
    OpxCalSpatialAttr(cal, OPXCAL_SP_NAME, 0, 0, name);
    OpxCalSpatialAttr(cal, OPXCAL_SP_UNIT, 0, 0, unit);
    for (int axis = 0; axis < 2; ++axis) {
        OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, axis, 0, &c.unitsPerPixel[axis]);
        OpxCalSpatialAttr(cal, OPXCAL_SP_PIXELS_PER_UNIT, axis, 0, &c.pixelsPerUnit[axis]);
    }
    c.present = true;
    c.name = name;
    c.unit = unit;
    return c;
}

std::string XYText(const double* xy)
{
    return FormatDigits(xy[0], 7) + " (X)    " + FormatDigits(xy[1], 7) + " (Y)";
}

IntensityCalibration IntensityCalibrationOf(CORIMG image)
{
    IntensityCalibration c;
    if (OPXCAL intensity = OpxCalGetIntensity(image)) {
        char text[OPXCAL_TEXT_SIZE] = {};
        OpxCalIntensityAttr(intensity, OPXCAL_IN_NAME, 0, 0, text);
        SHORT kind = 0;
        OpxCalIntensityAttr(intensity, OPXCAL_IN_TYPE, 0, 0, &kind);
        c.name = text;
        c.type = InfoText(kind == 0 ? 30118 : 30119);
    }
    return c;
}

namespace info_report_detail {

struct Size {
    long width = 0, height = 0;
};

Size sizeOf(CORIMG image)
{
    WORD size[2] = {};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    return {size[0], size[1]};
}

long dpiOf(CORIMG image, int axis)
{
    return DpiFromDpm(attrLong(image, COR_CTL_RESOLUTION32, axis));
}

LONG currentFrameOf(CORIMG image)
{
    return attrLong(image, COR_CTL_CURRENT_FRAME);
}

LONG frameCountOf(CORIMG image)
{
    return std::max<LONG>(1, attrLong(image, COR_CTL_FRAME_COUNT, 0, 1));
}

// The number of images in the source file and this image's place in it.
struct FilePlace {
    int count = 1;
    long number = 1;
};

FilePlace filePlaceOf(CORIMG image)
{
    FilePlace p;
    int16_t count = 0;
    if (ReadImageTag(image, kImagesInFileTag, &count))
        p.count = count;
    int16_t index = 0;
    int32_t position[2] = {};
    if (ReadImageTag(image, kIndexInFileTag, &index))
        p.number = index + 1;
    else if (ReadImageTag(image, kFilePositionTag, position))
        p.number = position[1];
    return p;
}

// The format attribute up to its comma, and its compression digit (1 when
// there is none).
void formatOf(CORIMG image, std::string& name, int& compression)
{
    const std::string text = ImageText(image, COR_CTL_FORMAT);
    const size_t comma = text.find(',');
    name = text.substr(0, comma);
    compression = 1;
    if (comma != std::string::npos && comma + 1 < text.size())
        compression = text[comma + 1] - '0';
}

std::string frameDateText(CORIMG image, LONG frame)
{
    return FrameDateText(image, static_cast<int>(frame));
}

void generalSection(const InfoSubject& s, std::string& out)
{
    const CORIMG image = s.image;
    out += InfoText(61458) + "\r\n";
    line(out, 61459, s.title);
    line(out, 61460, ImageTypeName(attrLong(image, COR_CTL_TYPE, 0, -1)));
    line(out, 61461, ImageText(image, COR_CTL_DATE));
    line(out, 61462, yesNo(attrLong(image, COR_CTL_MODIFIED) != 0));
    out += FormatText("%20s : %d\r\n", InfoText(61499).c_str(), s.docId);
    out += FormatText("%20s   %s\r\n", "", InfoText(61463).c_str());
    const Size size = sizeOf(image);
    const SpatialCalibration cal = SpatialCalibrationOf(image);
    const struct {
        UINT label;
        long pixels;
        int axis;
    } axes[] = {{61465, size.width, 1}, {61464, size.height, 2}};
    for (const auto& a : axes) {
        const long dpi = dpiOf(image, a.axis);
        const std::string printed = dpi > 0 ? FormatDigits(static_cast<double>(a.pixels) / dpi, 7) : "";
        const std::string calibrated
            = cal.present ? FormatDigits(a.pixels * cal.unitsPerPixel[a.axis - 1], 7) : std::to_string(a.pixels);
        out += FormatText("%20s : %10ld %10ld %10s %10s\r\n", InfoText(a.label).c_str(), a.pixels, dpi, printed.c_str(),
            calibrated.c_str());
    }
    const std::string unit = cal.present ? cal.unit : InfoText(30040);
    out += FormatText("%20s : %10s %10s %10s %10s\r\n", InfoText(61467).c_str(), InfoText(30040).c_str(),
        InfoText(61466).c_str(), InfoText(30010).c_str(), unit.c_str());
    out += formatText(13969, InfoText(13970).c_str(), static_cast<long>(currentFrameOf(image) + 1),
        static_cast<long>(frameCountOf(image)), "\r\n");
    const StagePosition stage = StageOf(image, static_cast<int>(currentFrameOf(image)));
    if (stage.x && stage.y) {
        out += FormatText("%20s : X %10s %10s , Y %10s %10s\r\n", InfoText(13971).c_str(),
            FormatDigits(*stage.x, 9).c_str(), unit.c_str(), FormatDigits(*stage.y, 9).c_str(), unit.c_str());
    } else {
        const std::string unknown = InfoText(IDS_INFO_UNKNOWN);
        out += FormatText(
            "%20s : X %10s %10s , Y %10s %10s\r\n", InfoText(13971).c_str(), unknown.c_str(), "", unknown.c_str(), "");
    }
    out += FormatText("%20s : Z %10s %10s\r\n", InfoText(13971).c_str(),
        stage.z ? FormatDigits(*stage.z, 9).c_str() : InfoText(IDS_INFO_UNKNOWN).c_str(),
        stage.z ? InfoText(IDS_INFO_MICRON).c_str() : "");
    out += "\r\n";
}

void fileSection(const InfoSubject& s, std::string& out)
{
    const CORIMG image = s.image;
    out += InfoText(61468) + "\r\n";
    const std::string path = ImageText(image, COR_CTL_FILE_NAME);
    line(out, 61469, path);
    const FileFacts facts = FileFactsOf(path);
    line(out, 61470, facts.size);
    line(out, 61471, facts.date);
    line(out, 61472, facts.access);
    if (const std::string title = ImageText(image, COR_CTL_TITLE); !title.empty())
        line(out, 61473, title);
    if (const std::string author = ImageText(image, COR_CTL_AUTHOR); !author.empty())
        line(out, 61474, author);
    if (const std::string comment = ImageText(image, COR_CTL_COMMENT); !comment.empty())
        WriteInfoReportComment(comment, out);
    const FilePlace place = filePlaceOf(image);
    line(out, 61476, yesNo(place.count >= 2));
    out += FormatText("%20s : %d %s %d\r\n", InfoText(61477).c_str(), static_cast<int>(place.number),
        InfoText(IDS_INFO_OF).c_str(), place.count);
    std::string formatName;
    int compression = 1;
    formatOf(image, formatName, compression);
    line(out, 61478, formatName);
    line(out, 61479, CompressionName(compression));
    out += "\r\n";
}

void imageSection(const InfoSubject& s, std::string& out)
{
    const CORIMG image = s.image;
    out += InfoText(61480) + "\r\n";
    const LONG type = attrLong(image, COR_CTL_TYPE, 0, -1);
    const PixelLayout layout = PixelLayoutOf(type);
    const uint64_t rowBytes = static_cast<uint64_t>(std::max<LONG>(0, attrLong(image, COR_CTL_ROW_BYTES_55)));
    const uint64_t frameBytes = rowBytes * static_cast<uint64_t>(sizeOf(image).height);
    const LONG frames = frameCountOf(image);
    line(out, 61460, ImageTypeName(type));
    out += FormatText("%20s : %ld\r\n", InfoText(61559).c_str(), static_cast<long>(frames));
    out += FormatText("%20s : %s bytes\r\n", InfoText(61485).c_str(), CommaNumber(rowBytes).c_str());
    line(out, 61558, formatText(IDS_INFO_BYTES, CommaNumber(frameBytes).c_str()));
    line(out, 61486, formatText(IDS_INFO_BYTES, CommaNumber(frameBytes * static_cast<uint64_t>(frames)).c_str()));
    out += FormatText("%20s : %d\r\n", InfoText(61481).c_str(), layout.channels);
    out += FormatText("%20s : %d\r\n", InfoText(61482).c_str(), layout.bitsPerChannel);
    out += FormatText("%20s : %d\r\n", InfoText(61483).c_str(), layout.bitsPerPixel());
    line(out, 61484, layout.bytesPerPixel);
    int32_t pseudo = 0;
    line(out, 61487, yesNo(ReadImageTag(image, kPseudoColourTag, &pseudo) && pseudo != 0));
    double range[2] = {};
    CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range);
    out += FormatText("%20s : %s to %s\r\n", InfoText(61489).c_str(), FormatDigits(range[0], 7).c_str(),
        FormatDigits(range[1], 7).c_str());
    int low = 0, high = 1;
    COR_DISPLAY_RANGE display {};
    if (type == IMC_BILEVEL) {
        low = 0;
        high = 1;
    } else if (CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &display) == 0) {
        low = display.low;
        high = display.high;
    } else {
        const unsigned char* record = nullptr;
        if (CorImgControl(image, COR_CTL_DISPLAY_RECORD, 0, 0, &record) == 0 && record) {
            WORD values[2] = {};
            std::memcpy(&values[0], record + 8, 2);
            std::memcpy(&values[1], record + 16, 2);
            low = values[0];
            high = values[1];
        }
    }
    out += FormatText("%20s : %d to %d\r\n", InfoText(61488).c_str(), low, high);
    out += "\r\n";
}

void calibrationSection(const InfoSubject& s, std::string& out)
{
    out += InfoText(61490) + "\r\n";
    const SpatialCalibration cal = SpatialCalibrationOf(s.image);
    line(out, 61453, cal.present ? cal.name : "");
    line(out, 61454, cal.present ? cal.unit : "");
    line(out, 61455, cal.present ? XYText(cal.unitsPerPixel) : "");
    line(out, 61456, cal.present ? XYText(cal.pixelsPerUnit) : "");
    const IntensityCalibration intensity = IntensityCalibrationOf(s.image);
    line(out, 61493, intensity.name);
    line(out, 61492, intensity.type);
    out += "\r\n";
}

std::string doubleOrUnknown(CORIMG image, LONG tag, int frame, UINT missing = IDS_INFO_UNKNOWN_PROP)
{
    const std::optional<double> v = FrameDouble(image, tag, frame);
    return v ? FormatText("%g", *v) : InfoText(missing);
}

std::string textOrUnknown(CORIMG image, LONG tag, int frame)
{
    const std::optional<std::string> v = FrameText(image, tag, frame);
    return v ? *v : InfoText(IDS_INFO_UNKNOWN_PROP);
}

void setAndPropertySection(const InfoSubject& s, std::string& out)
{
    const CORIMG image = s.image;
    const int frame = static_cast<int>(currentFrameOf(image));
    out += formatText(14027, static_cast<long>(frame)) + "\r\n";
    line(out, 14022, textOrUnknown(image, -878, frame));
    line(out, 14023, doubleOrUnknown(image, -879, frame));
    line(out, 14024, doubleOrUnknown(image, -864, frame));
    line(out, 14025, doubleOrUnknown(image, -877, frame));
    line(out, 14026, doubleOrUnknown(image, -876, frame));
    line(out, 14028, doubleOrUnknown(image, -862, frame));
    line(out, 14029, doubleOrUnknown(image, kStageXTag, frame));
    line(out, 14030, doubleOrUnknown(image, kStageYTag, frame));
    line(out, 14031, doubleOrUnknown(image, kStageZTag, frame));
    line(out, 14032, textOrUnknown(image, -875, frame));
    std::string captured = frameDateText(image, frame);
    if (captured.empty())
        captured = ImageText(image, COR_CTL_DATE);
    line(out, 14033, captured.empty() ? InfoText(IDS_INFO_UNKNOWN_PROP) : captured);
    FILETIME when {};
    LONG size = 0;
    const bool hasTime = CorImgGetFrameDataSize(image, -863, frame, &size) == 0 && size == sizeof when
        && CorImgGetFrameData(image, -863, frame, &when) == 0;
    line(out, 14034, hasTime ? TimePointText(when) : InfoText(IDS_INFO_UNKNOWN_PROP));
    line(out, 14035, s.setDescription.empty() ? InfoText(IDS_INFO_NOT_IN_SET) : s.setDescription);
    std::string device = textOrUnknown(image, -844, frame);
    if (const std::optional<std::string> model = FrameText(image, -842, frame))
        device += " (" + *model + ")";
    line(out, 14036, device);
    line(out, 14037, doubleOrUnknown(image, -854, frame, IDS_INFO_MISSING));
    line(out, 14038, doubleOrUnknown(image, -853, frame, IDS_INFO_MISSING));
    line(out, 14039, doubleOrUnknown(image, -851, frame, IDS_INFO_MISSING));
    line(out, 14040, doubleOrUnknown(image, -852, frame, IDS_INFO_MISSING));
    int16_t binning[2] = {};
    const bool binned = ReadImageTag(image, kBinningTag, binning);
    line(out, 14041, binned ? FormatText("%d", binning[0]) : InfoText(IDS_INFO_MISSING));
    line(out, 14042, binned ? FormatText("%d", binning[1]) : InfoText(IDS_INFO_MISSING));
    out += "\r\n";
}

} // namespace info_report_detail

using namespace info_report_detail;

void RegisterInfoStrings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterAppStrings();
        vtsysRegisterStringTable(
            reinterpret_cast<const void*>(&RegisterInfoStrings), kInfoStrings, std::size(kInfoStrings));
    });
}

std::string InfoText(UINT id)
{
    RegisterInfoStrings();
    return LoadText(id);
}

std::string ImageTypeName(LONG type)
{
    switch (type) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        return InfoText(static_cast<UINT>(30023 + type));
    case 8:
        return InfoText(61503);
    case 9:
        return InfoText(61504);
    default:
        return InfoText(IDS_INFO_UNKNOWN);
    }
}

PixelLayout PixelLayoutOf(LONG type)
{
    switch (type) {
    case 0:
        return {1, 1, "1/8"};
    case 3:
        return {3, 8, "3"};
    case 4:
        return {1, 12, "2"};
    case 5:
        return {1, 32, "4"};
    case 6:
        return {1, 16, "2"};
    case 8:
        return {3, 12, "6"};
    case 9:
        return {3, 16, "6"};
    default:
        return {1, 8, "1"};
    }
}

std::string CompressionName(int code)
{
    static constexpr UINT kNames[] = {30033, 61446, 30034, 61447, 30035, 30036, 30037, 30038, 30039};
    if (code < 0 || code >= static_cast<int>(std::size(kNames)))
        return InfoText(IDS_INFO_UNKNOWN);
    return InfoText(kNames[code]);
}

std::string CommaNumber(uint64_t value)
{
    if (value <= 0xFFFFFFFFu) {
        char text[32] = {};
        if (MakeCommaNumber(text, static_cast<DWORD>(value)))
            return text;
    }
    std::string digits = std::to_string(value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<size_t>(i), ",");
    return digits;
}

std::string MemoryText(uint64_t bytes)
{
    if (bytes <= 101376)
        return formatText(IDS_INFO_BYTES, CommaNumber(bytes).c_str());
    if (bytes <= 10485760)
        return formatText(IDS_INFO_KB, CommaNumber(bytes / 1024).c_str());
    return formatText(IDS_INFO_MB, CommaNumber(bytes / 1048576).c_str());
}

std::string FormatDigits(double value, int digits)
{
    char text[64] = {};
    ftoa(value, text, static_cast<WORD>(digits));
    return text;
}

std::optional<double> FrameDouble(CORIMG image, LONG tag, int frame)
{
    LONG size = 0;
    double value = 0;
    if (image < 0 || CorImgGetFrameDataSize(image, tag, frame, &size) != 0 || size != sizeof value
        || CorImgGetFrameData(image, tag, frame, &value) != 0)
        return std::nullopt;
    return value;
}

std::optional<std::string> FrameText(CORIMG image, LONG tag, int frame)
{
    LONG size = 0;
    if (image < 0 || CorImgGetFrameDataSize(image, tag, frame, &size) != 0 || size < 0)
        return std::nullopt;
    std::vector<char> bytes(static_cast<size_t>(size) + 1, 0);
    if (size > 0 && CorImgGetFrameData(image, tag, frame, bytes.data()) != 0)
        return std::nullopt;
    return std::string(bytes.data(), strnlen(bytes.data(), static_cast<size_t>(size)));
}

std::string ImageText(CORIMG image, int code, LONG param1, LONG param2)
{
    if (image < 0)
        return {};
    // The length first (the code with 0x8000), at least 64 bytes.
    int length = CorImgControl(image, code | COR_CTL_TEXT_LENGTH, param1, param2, nullptr);
    std::vector<char> text(static_cast<size_t>(std::max(length, 0)) + 64, 0);
    if (CorImgControl(image, code, param1, static_cast<LONG>(text.size()), text.data()) != 0)
        return {};
    text.back() = 0;
    return text.data();
}

std::string FrameDateText(CORIMG image, int frame)
{
    FILETIME when {};
    if (image < 0 || CorImgControl(image, COR_CTL_FRAME_DATE, 3, frame, &when) != 0)
        return {};
    return TimePointText(when);
}

StagePosition StageOf(CORIMG image, int frame)
{
    StagePosition p;
    p.x = FrameDouble(image, kStageXTag, frame);
    p.y = FrameDouble(image, kStageYTag, frame);
    if (!p.x || !p.y)
        p.x = p.y = std::nullopt;
    p.z = FrameDouble(image, kStageZTag, frame);
    return p;
}

std::string TimePointText(const FILETIME& when)
{
    // 100-nanosecond steps since 1 January 1601; the calendar date by the
    // days-to-civil rule of the proleptic Gregorian calendar.
    const uint64_t ticks = (static_cast<uint64_t>(when.dwHighDateTime) << 32) | when.dwLowDateTime;
    const uint64_t ms = ticks / 10000;
    const int milli = static_cast<int>(ms % 1000);
    const uint64_t seconds = ms / 1000;
    const int second = static_cast<int>(seconds % 60), minute = static_cast<int>(seconds / 60 % 60),
              hour = static_cast<int>(seconds / 3600 % 24);
    // Days from 1601-01-01 to 1970-01-01: 134774.
    const int64_t z = static_cast<int64_t>(seconds / 86400) - 134774 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    if (year >= 1800)
        return FormatText("%02d/%02d/%04d %02d:%02d:%02d.%03d", month, day, year, hour, minute, second, milli);
    return FormatText("%02d:%02d:%02d.%03d", hour, minute, second, milli);
}

std::string FileDateText(int64_t unixSeconds)
{
    const time_t when = static_cast<time_t>(unixSeconds);
    struct tm t { };
    localtime_r(&when, &t);
    int hour = t.tm_hour;
    const bool pm = hour >= 12;
    if (hour > 12)
        hour -= 12;
    return FormatText("%02d/%02d/%04d %02d:%02d:%02d %s", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900, hour, t.tm_min,
        t.tm_sec, pm ? "PM" : "AM");
}

FileFacts FileFactsOf(const std::string& path)
{
    FileFacts f;
    struct stat st { };
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return f;
    f.size = formatText(IDS_INFO_BYTES, CommaNumber(static_cast<uint64_t>(st.st_size)).c_str());
    f.date = FileDateText(static_cast<int64_t>(st.st_mtime));
    f.access = InfoText((st.st_mode & S_IWUSR) ? IDS_INFO_READ_WRITE : IDS_INFO_READ_ONLY);
    return f;
}

std::string DescriptionStatement(std::string_view field, std::string_view text)
{
    return "VtWsChangeDescription(" + std::string(field) + ", " + KsBasicQuote(text) + ")";
}

std::string ResolutionStatement(int axis, long dpi)
{
    return FormatText("VtWsChangeInfo(%s, %ld)", axis == 2 ? "INF_DPIY" : "INF_DPIX", dpi);
}

long ResolutionFromTyped(double typed)
{
    return static_cast<long>(std::trunc(typed));
}

void WriteInfoReportComment(std::string_view text, std::string& out)
{
    bool first = true;
    auto emit = [&](std::string_view chunk) {
        if (first)
            out += FormatText("%20s : %.*s\r\n", InfoText(61475).c_str(), static_cast<int>(chunk.size()), chunk.data());
        else
            out += FormatText("                       %.*s\r\n", static_cast<int>(chunk.size()), chunk.data());
        first = false;
    };
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view chunk = text.substr(start, end - start);
        while (chunk.size() >= 230) {
            const size_t blank = chunk.substr(0, 240).find(' ');
            const size_t cut
                = (blank == std::string_view::npos || blank == 0) ? std::min<size_t>(240, chunk.size()) : blank;
            emit(chunk.substr(0, cut));
            chunk.remove_prefix(cut);
        }
        if (!chunk.empty() || first)
            emit(chunk);
        if (end >= text.size())
            break;
        // A carriage return and line feed pair is one break.
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
}

std::string InfoReportText(const InfoSubject& subject, const InfoSections& sections)
{
    std::string out;
    if (subject.image < 0)
        return out;
    if (sections.general)
        generalSection(subject, out);
    if (sections.file)
        fileSection(subject, out);
    if (sections.image)
        imageSection(subject, out);
    if (sections.calibration)
        calibrationSection(subject, out);
    if (sections.setAndProperty)
        setAndPropertySection(subject, out);
    return out;
}

std::string InfoSetTitle(int setId)
{
    SetManagerGetProc get = GetSetManagerGet();
    char title[256] = {};
    if (setId < 0 || !get || get(setId, 107, 0, nullptr, title) != 0)
        return InfoText(IDS_INFO_NOT_IN_SET);
    title[sizeof title - 1] = 0;
    return title;
}

std::string InfoSetLocation(int setId, int docId, int frame)
{
    SetManagerGetProc get = GetSetManagerGet();
    if (setId < 0 || !get)
        return InfoText(IDS_INFO_NOT_IN_SET);
    // Numbers are read into zeroed 32-bit slots: a 16-bit answer lands in
    // the low half.
    int32_t dimensions = 0, complete = 0;
    get(setId, 100, 0, nullptr, &dimensions);
    get(setId, 113, 0, nullptr, &complete);
    std::string text = formatText(
        11003, static_cast<int>(static_cast<int16_t>(dimensions)), InfoText(complete ? 11001 : 11002).c_str());
    int32_t frameIndex = frame;
    int32_t location[5] = {};
    get(setId, 106, docId, &frameIndex, location);
    // Dimensions 4 time point, 3 well, 2 scan position, 1 Z, 0 channel.
    static constexpr UINT kParts[5] = {11007, 11008, 11006, 11005, 11004};
    for (int d = 4; d >= 0; --d) {
        int32_t pair[2] = {d, -2};
        int32_t size = 0;
        if (get(setId, 114, 1, pair, &size) != 0 || size <= 1)
            continue;
        const long position = static_cast<long>(location[d]) + 1;
        if (d == 0) {
            char name[129] = {};
            int32_t channel[2] = {0, location[0]};
            get(setId, 112, 1, channel, name);
            name[sizeof name - 1] = 0;
            text += formatText(kParts[d], position, static_cast<long>(size), name);
        } else {
            text += formatText(kParts[d], position, static_cast<long>(size));
        }
    }
    return text;
}

bool WriteInfoReportFile(const std::string& path, const std::string& text)
{
    return !path.empty() && vtbase::writeFileSafely(path, text) == 0;
}
