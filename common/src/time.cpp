// Time stamps, time intervals in INI files and automation dates.
#include "vtutil/timeprint.h"

#include "time_calendar.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace vtutil::calendar {

// Converts between file-time ticks, calendar fields, automation dates and millisecond intervals,
// and prints or stores the results as text. The calendar functions turn a date into a day number
// and back, and both file-time conversions are built on that day number. The automation-date
// functions go through SYSTEMTIME and shift the day number to their own epoch. Intervals are split
// into hours, minutes, seconds and milliseconds before they are printed or written to an INI file,
// and are put together again on reading.
bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Keeps the array index in range; the result 0 leaves no valid day in such a month.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Years are counted from March so that the leap day ends a year; a 400-year
// era has 146097 days, and within it the 100-year and 4-year cycles give
// the year of the era.
int64_t daysFromCivil(int64_t year, int month, int day)
{
    // January and February count to the previous March-based year, so 29 February 2000 is the last
    // day of year 1999.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted first: year -1 gives era -1
    // and year 399 of that era.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // March is month 0 here. (153 * m + 2) / 5 gives the days before month m: 31 for April, 61 for
    // May.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is the distance from 1 March of year 0 to 1 January 1970, which itself comes out as 4
    // * 146097 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(int64_t days, int64_t& year, int& month, int& day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365. On the era's last day, 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be 400.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverse of the month formula: day 30 gives 0 (March), day 31 gives 1 (April).
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

bool fileTimeToSystemTime(const FILETIME& ft, SYSTEMTIME& st)
{
    const uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // Values with the top bit set would turn negative in the signed arithmetic below.
    if (ticks > static_cast<uint64_t>(INT64_MAX))
        return false;
    const int64_t t = static_cast<int64_t>(ticks);
    const int64_t dayNumber = t / kTicksPerDay;
    const int64_t inDay = t % kTicksPerDay;
    int64_t year = 0;
    int month = 0, day = 0;
    civilFromDays(dayNumber + kFileTimeEpochDays, year, month, day);
    if (year > 30827)
        return false;
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wDayOfWeek = static_cast<WORD>((dayNumber + 1) % 7); // 1 January 1601 was a Monday
    // Ticks below a millisecond are dropped here; KsFileTimeToDate adds them back from the raw
    // value.
    const int64_t ms = inDay / kTicksPerMillisecond;
    st.wHour = static_cast<WORD>(ms / 3600000);
    st.wMinute = static_cast<WORD>(ms / 60000 % 60);
    st.wSecond = static_cast<WORD>(ms / 1000 % 60);
    st.wMilliseconds = static_cast<WORD>(ms % 1000);
    return true;
}

bool systemTimeToFileTime(const SYSTEMTIME& st, FILETIME& ft)
{
    // The month is tested before daysInMonth is called. wDayOfWeek is not looked at, so a wrong
    // weekday does not make the time invalid.
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1
        || st.wDay > daysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59
        || st.wMilliseconds > 999)
        return false;
    const int64_t days = daysFromCivil(st.wYear, st.wMonth, st.wDay) - kFileTimeEpochDays;
    const int64_t ms = ((st.wHour * 60 + st.wMinute) * 60 + st.wSecond) * 1000LL + st.wMilliseconds;
    const uint64_t ticks = static_cast<uint64_t>(days * kTicksPerDay + ms * kTicksPerMillisecond);
    ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return true;
}

} // namespace vtutil::calendar

namespace {

using namespace vtutil::calendar;

// Automation dates count days from 30 December 1899.
const int64_t kDateEpochDays = daysFromCivil(1899, 12, 30);
constexpr double kFirstDate = -657434.0; // 1 January 100
constexpr double kLastDate = 2958465.0;  // 31 December 9999

struct TimeParts {
    DWORD hours, minutes, seconds, milliseconds;
};

// Hours are not reduced to a day: the largest DWORD gives 1193 h, 2 min, 47 s, 295 ms.
TimeParts split(DWORD ms)
{
    return {ms / 3600000u, ms / 60000u % 60u, ms / 1000u % 60u, ms % 1000u};
}

std::string key(LPCSTR prefix, const char* part)
{
    return std::string(prefix ? prefix : "") + part;
}

} // namespace

VT_EXPORT int PrintTime(LPSTR out, DWORD milliseconds)
{
    if (!out)
        return 0;
    const TimeParts t = split(milliseconds);
    // 3723004 prints as "01 : 02 : 03 . 004". The largest value has four hour digits and needs 21
    // bytes with the terminator.
    return std::sprintf(out, "%.2u : %.2u : %.2u . %.3u", t.hours, t.minutes, t.seconds, t.milliseconds);
}

VT_EXPORT BOOL SaveTime(LPCSTR section, LPCSTR iniPath, LPCSTR prefix, DWORD milliseconds)
{
    const TimeParts t = split(milliseconds);
    // These names must match the ones ReadTime asks for.
    const struct {
        const char* name;
        DWORD value;
    } keys[] = {{"Hours", t.hours}, {"Minutes", t.minutes}, {"Seconds", t.seconds}, {"Milliseconds", t.milliseconds}};
    BOOL result = FALSE;
    for (const auto& k : keys) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(k.value));
        result = WritePrivateProfileString(section, key(prefix, k.name).c_str(), text, iniPath);
    }
    return result;
}

VT_EXPORT DWORD ReadTime(LPCSTR section, LPCSTR iniPath, LPCSTR prefix, LPDWORD milliseconds, DWORD defaultMilliseconds)
{
    // Each missing key falls back to its own part of the default: with default 90000 and just
    // Seconds=5 stored, the result is 65000.
    const TimeParts d = split(defaultMilliseconds);
    auto read = [&](const char* name, DWORD def) {
        return static_cast<DWORD>(
            GetPrivateProfileInt(section, key(prefix, name).c_str(), static_cast<INT>(def), iniPath));
    };
    const DWORD value = read("Hours", d.hours) * 3600000u + read("Minutes", d.minutes) * 60000u
        + read("Seconds", d.seconds) * 1000u + read("Milliseconds", d.milliseconds);
    if (milliseconds)
        *milliseconds = value;
    return value;
}

VT_EXPORT LPSTR KsGetTime(LPSTR out, int size, int form)
{
    if (!out || size <= 0)
        return out;
    timespec now {};
    // Seconds and milliseconds come from one clock reading, so they belong to the same instant.
    clock_gettime(CLOCK_REALTIME, &now);
    tm local {};
    localtime_r(&now.tv_sec, &local);
    const int ms = static_cast<int>(now.tv_nsec / 1000000);
    char text[64] = "";
    switch (form & 0x7FFF) {
    case KSTIME_DATETIME:
        std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
            local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, ms);
        break;
    case KSTIME_TIME:
        std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec, ms);
        break;
    case KSTIME_DATE:
        std::snprintf(text, sizeof text, "%04d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        break;
    default:
        break;
    }
    // An unknown form leaves the text empty and gets no line end either.
    if (*text && (form & KSTIME_NEWLINE))
        std::strcat(text, "\r\n");
    // Cuts the text to the caller's size and still terminates it.
    std::snprintf(out, static_cast<size_t>(size), "%s", text);
    return out;
}

VT_EXPORT BOOL KsFileTimeToDate(FILETIME fileTime, double* date)
{
    SYSTEMTIME st {};
    if (!date || !fileTimeToSystemTime(fileTime, st) || st.wYear > 9999)
        return FALSE;
    // All of 1601 maps to day 0, so that a pure time of day (a file time
    // on the epoch day) comes back as a pure fraction.
    const int64_t day = st.wYear == 1601 ? 0 : daysFromCivil(st.wYear, st.wMonth, st.wDay) - kDateEpochDays;
    const uint64_t ticks = (static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
    // 864000000000 is the number of ticks in a day.
    const double subMillisecond = static_cast<double>(ticks % kTicksPerMillisecond) / 864000000000.0;
    // The fraction is a distance away from zero: 06:00 on day -1 becomes -1.25, not -0.75.
    const double fraction
        = (st.wHour * 3600.0 + st.wMinute * 60.0 + st.wSecond + st.wMilliseconds / 1000.0) / 86400.0 + subMillisecond;
    *date = day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
    return TRUE;
}

VT_EXPORT BOOL KsDateToFileTime(double date, LPFILETIME fileTime)
{
    // NaN would pass the range test below, since its comparisons are false.
    if (!fileTime || std::isnan(date))
        return FALSE;
    const double whole = std::trunc(date);
    if (whole < kFirstDate || whole > kLastDate)
        return FALSE;
    SYSTEMTIME st {};
    const int64_t day = static_cast<int64_t>(whole);
    // Day 0 stands for a pure time of day, so 0.25 becomes 06:00 on 1 January 1601.
    if (day == 0) {
        st.wYear = 1601;
        st.wMonth = 1;
        st.wDay = 1;
    } else {
        int64_t year = 0;
        int month = 0, dom = 0;
        civilFromDays(day + kDateEpochDays, year, month, dom);
        st.wYear = static_cast<WORD>(year);
        st.wMonth = static_cast<WORD>(month);
        st.wDay = static_cast<WORD>(dom);
    }
    // Rounded to the millisecond: a date computed from a file time must
    // give that time back, not one a floating-point hair earlier.
    const double fraction = std::fabs(date - whole);
    int64_t ms = std::llround(fraction * 86400000.0);
    // Rounding just before midnight can reach a full day, which would give hour 24 and be refused.
    if (ms >= 86400000)
        ms = 86399999;
    st.wHour = static_cast<WORD>(ms / 3600000);
    st.wMinute = static_cast<WORD>(ms / 60000 % 60);
    st.wSecond = static_cast<WORD>(ms / 1000 % 60);
    st.wMilliseconds = static_cast<WORD>(ms % 1000);
    // The remainder can be negative; adding 11 makes it positive and maps day 0, 1 January 1970,
    // to 4, Thursday.
    st.wDayOfWeek = static_cast<WORD>(((daysFromCivil(st.wYear, st.wMonth, st.wDay) % 7) + 11) % 7);
    // Dates before 1601 have no file time.
    return systemTimeToFileTime(st, *fileTime) ? TRUE : FALSE;
}
