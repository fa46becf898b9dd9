// Gregorian calendar arithmetic for file times (100-nanosecond ticks since
// 1 January 1601 UTC) and calendar times, kept inside the library.
#pragma once

#include "vtsys/wintypes.h"

#include <cstdint>

namespace vtutil::calendar {

constexpr int64_t kTicksPerMillisecond = 10000;
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;

bool isLeapYear(int year);
int daysInMonth(int year, int month);

// Days since 1 January 1970 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int64_t year, int month, int day);
void civilFromDays(int64_t days, int64_t& year, int& month, int& day);

// Days between 1 January 1601 (the file-time epoch) and 1 January 1970.
constexpr int64_t kFileTimeEpochDays = -134774;

// False when the file time is beyond what a calendar time holds.
bool fileTimeToSystemTime(const FILETIME& ft, SYSTEMTIME& st);
// False for an invalid calendar time or one before 1601.
bool systemTimeToFileTime(const SYSTEMTIME& st, FILETIME& ft);

} // namespace vtutil::calendar
