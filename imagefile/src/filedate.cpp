// Dates of image files: the text "YYYY:MM:DD HH:MM:SS" that TIFF and EXIF
// store, and the FILETIME the image core keeps (100 ns steps since 1601).
// Both are taken as the same wall-clock time: nothing is shifted by time
// zone, so a date read and written again is the same text.
#include "stdfile_internal.h"

#include <cstdio>
#include <ctime>
#include <sys/stat.h>

namespace {

constexpr long long kUnixEpochIn1601 = 11644473600LL;

FILETIME fileTimeOf(long long unixSeconds)
{
    const unsigned long long ticks = static_cast<unsigned long long>(unixSeconds + kUnixEpochIn1601) * 10000000ULL;
    FILETIME ft {};
    ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

// A file system time as the wall-clock time of this place, the way the
// date texts of image files are written.
FILETIME wallClockOf(time_t t)
{
    std::tm tm {};
    if (!localtime_r(&t, &tm))
        return fileTimeOf(static_cast<long long>(t));
    return fileTimeOf(static_cast<long long>(timegm(&tm)));
}

} // namespace

namespace stdfile {

bool fileTimeFromText(const char* text, FILETIME& out)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    if (!text || std::sscanf(text, "%4d:%2d:%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
        return false;
    if (y < 1601 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 || h < 0 || mi < 0
        || s < 0)
        return false;
    std::tm tm {};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    out = fileTimeOf(static_cast<long long>(timegm(&tm)));
    return true;
}

std::string textFromFileTime(const FILETIME& ft)
{
    const unsigned long long ticks = (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // A time of 0 is a date nobody set, not 1 January 1601.
    if (ticks == 0)
        return {};
    const time_t t = static_cast<time_t>(static_cast<long long>(ticks / 10000000ULL) - kUnixEpochIn1601);
    std::tm tm {};
    if (!gmtime_r(&t, &tm) || tm.tm_year + 1900 > 9999)
        return {};
    char text[80];
    std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
        tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

bool hasDate(const FILETIME& ft)
{
    return ft.dwLowDateTime != 0 || ft.dwHighDateTime != 0;
}

bool fileDate(CorFflFile& file, const char* path, FILETIME& out)
{
    LONG length = 0;
    if (CorFflControl(&file, CORFFL_CTL_DATE | CORFFL_CTL_LENGTH, 0, 0, &length) == 0 && length > 0 && length < 64) {
        char text[64] = {};
        if (CorFflControl(&file, CORFFL_CTL_DATE, 0, sizeof text, text) == 0 && fileTimeFromText(text, out))
            return true;
    }
    // No date of its own: the time the file was last written.
    int fd = -1;
    struct stat st { };
    if (CorFflControl(&file, CORFFL_CTL_SYSTEM_HANDLE, 0, 0, &fd) == 0 && fd >= 0 && ::fstat(fd, &st) == 0) {
        out = wallClockOf(st.st_mtime);
        return true;
    }
    // Most format modules do not lend their handle: the file by its name.
    if (path && *path && ::stat(path, &st) == 0) {
        out = wallClockOf(st.st_mtime);
        return true;
    }
    return false;
}

} // namespace stdfile
