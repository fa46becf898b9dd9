// Header lines of measurement data files, resolution units and colour
// components scaled to deep image types.
#include "vtutil/datafile.h"

#include "vtproto/appmsg.h"
#include "corimg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// Lines of a data file are at most this long, as readers of these files
// have always allowed.
constexpr size_t kLineSize = 128;

LONG writeLine(HFILE file, const std::string& line)
{
    return KsWriteFile(file, line.data(), static_cast<LONG>(line.size()));
}

// "<label><text>\r\n" cut to the line size, never inside a UTF-8 character.
std::string headerLine(const char* label, const char* text, size_t lineSize)
{
    std::string line = label;
    std::string body = text ? text : "";
    const size_t room = lineSize - 1 - line.size() - 2;
    if (body.size() > room) {
        size_t n = room;
        while (n > 0 && (static_cast<unsigned char>(body[n]) & 0xC0) == 0x80)
            --n;
        body.resize(n);
    }
    return line + body + "\r\n";
}

// Rounded integer arithmetic in 64 bits, so large inputs do not wrap; the
// result is clamped to what a LONG holds.
LONG clampLong(long long v)
{
    return static_cast<LONG>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

LONG pixelToUnit(long long pixels, long long resolution, int kind)
{
    switch (kind) {
    case UNIT_KIND_INCH:
        return resolution ? clampLong(pixels * 25400 / resolution) : 0;
    case UNIT_KIND_CM:
        return resolution ? clampLong(pixels * 10000 / resolution) : 0;
    default:
        return clampLong(pixels * 10000);
    }
}

} // namespace

VT_EXPORT LONG FileTimeStamp(HFILE file)
{
    // The run time's fixed form, in English whatever the locale.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[]
        = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm t {};
    localtime_r(&now, &t);
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %d", kDays[t.tm_wday % 7], kMonths[t.tm_mon % 12],
        t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
    return writeLine(file, headerLine("# Time: ", text, kLineSize));
}

VT_EXPORT LONG FileSpatialCalib(HFILE file, OPXCAL calibration)
{
    char unit[OPXCAL_TEXT_SIZE] = "Pixels";
    if (calibration && OpxCalSpatialAttr(calibration, OPXCAL_SP_UNIT, 0, 0, unit) != 0)
        std::strcpy(unit, "Pixels");
    return writeLine(file, headerLine("# Spatial Unit: ", unit, kLineSize));
}

VT_EXPORT LONG FileIntensCalib(HFILE file, OPXCAL calibration)
{
    char name[OPXCAL_TEXT_SIZE] = "Gray Level";
    if (calibration && OpxCalIntensityAttr(calibration, OPXCAL_IN_NAME, 0, 0, name) != 0)
        std::strcpy(name, "Gray Level");
    return writeLine(file, headerLine("# Intensity Unit: ", name, kLineSize));
}

VT_EXPORT LONG FileImageName(HFILE file, HWND mainWindow, HWND imageWindow)
{
    if (!imageWindow && mainWindow) {
        const LRESULT active = SendMessage(mainWindow, MSG_APP_REQUEST, REQ_ACTIVE_WINDOW, 0);
        imageWindow = vtHandleFromId<HWND>(static_cast<uint32_t>(active));
    }
    char title[241] = "";
    if (imageWindow)
        GetWindowText(imageWindow, title, sizeof title);
    // The title may fill its 240 characters; the line grows to hold it.
    return writeLine(file, headerLine("# Image: ", title, 9 + 240 + 2 + 1));
}

VT_EXPORT LONG DpmFromDpi(LONG dpi)
{
    return clampLong((static_cast<long long>(dpi) * 10000 + 127) / 254);
}

VT_EXPORT LONG DpiFromDpm(LONG dpm)
{
    return clampLong((static_cast<long long>(dpm) * 254 + 5000) / 10000);
}

VT_EXPORT LONG PixelToUnit(WORD pixels, WORD resolution, int kind)
{
    return pixelToUnit(pixels, resolution, kind);
}

VT_EXPORT LONG PixelToUnitEx(LONG pixels, WORD resolution, int kind)
{
    return pixelToUnit(pixels, resolution, kind);
}

VT_EXPORT LONG UnitToPixel(LONG length, WORD resolution, int kind)
{
    const long long l = length;
    switch (kind) {
    case UNIT_KIND_INCH:
        return clampLong((l * resolution + 12700) / 25400);
    case UNIT_KIND_CM:
        return clampLong((l * resolution + 5000) / 10000);
    default:
        return clampLong(l / 10000);
    }
}

VT_EXPORT LONG UnitToPixelEx(LONG length, WORD resolution, int kind)
{
    return UnitToPixel(length, resolution, kind);
}

VT_EXPORT WORD GetColorAsWord(BYTE component, int imageType)
{
    switch (imageType) {
    case IMC_GRAY12:
    case IMC_RGB36:
        return static_cast<WORD>(component * 4095 / 255);
    case IMC_GRAY16:
    case IMC_RGB48:
        return static_cast<WORD>(component * 65535 / 255);
    default:
        return component;
    }
}

VT_EXPORT double GetColorAsFloat(BYTE component, const double* range)
{
    if (!range)
        return component / 255.0;
    // The component spans the whole intensity range, so 0 is the range's low
    // end, not zero.
    return range[0] + (range[1] - range[0]) * component / 255.0;
}
