// Dates: days since 1899-12-30, the fraction the time of day.  Now, Date,
// Time, Timer, Year ... Second, Weekday, DateAdd, DatePart, DateSerial and
// TimeSerial.
#include "blib.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include <sys/time.h>

namespace vtbeng {

double serialOf(int y, int m, int d)
{
    // days from civil (proleptic Gregorian), then shifted to 1899-12-30
    y -= m <= 2;
    int era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = unsigned(y - era * 400);
    unsigned doy = unsigned((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    double days = double(era) * 146097 + double(doe) - 719468;
    return days + 25569;
}

namespace lib {

namespace {

// A date lies between 1 January 100 and 31 December 9999 (serials -657434
// to 2958465, a day more for rounding the time); anything else, or a value
// that is no number, cannot be read as a date.
void checkDateSerial(double serial)
{
    if (!(serial >= -657435.0 && serial < 2958467.0))
        raiseError(ERR_OVERFLOW);
}

} // namespace

void civilOf(double serial, int& y, int& m, int& d)
{
    checkDateSerial(serial);
    long long z = (long long)std::floor(serial) - 25569 + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = unsigned(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int yy = int(yoe) + int(era) * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = yy + (m <= 2);
}

int weekdayOf(double serial, int firstDay)
{
    checkDateSerial(serial);
    // 1899-12-30 was a Saturday (7 when weeks begin on Sunday, 1)
    long long days = (long long)std::floor(serial);
    return int(((days + 6 - (firstDay - 1)) % 7 + 7) % 7) + 1;
}

namespace {

double nowSerial()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    std::time_t t = tv.tv_sec;
    std::tm tm {};
    localtime_r(&t, &tm);
    return serialOf(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday)
        + (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) / 86400.0;
}
void setDate(Value& r, double d)
{
    r.setDouble(d);
    r.tag = T_DATE;
}
void fNow(State&, Value*, int, Value& r)
{
    setDate(r, nowSerial());
}
void fDate(State&, Value*, int, Value& r)
{
    setDate(r, std::floor(nowSerial()));
}
void fTime(State&, Value*, int, Value& r)
{
    double n = nowSerial();
    setDate(r, n - std::floor(n));
}
void fTimer(State&, Value*, int, Value& r)
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    std::tm tm {};
    std::time_t t = tv.tv_sec;
    localtime_r(&t, &tm);
    r.setSingle(float(tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec + tv.tv_usec / 1e6));
}
void datePart(Value* a, Value& r, int which)
{
    double s = dArg(a, 0);
    int y, m, d;
    civilOf(s, y, m, d);
    long long secs = std::llround((s - std::floor(s)) * 86400.0) % 86400;
    int v = which == 0 ? y
        : which == 1   ? m
        : which == 2   ? d
        : which == 3   ? int(secs / 3600)
        : which == 4   ? int(secs / 60 % 60)
                       : int(secs % 60);
    r.setInt(v, T_INT);
}
// Year, Month, Day, Hour, Minute and Second: the part `Which` of a date.
template<int Which> void fDatePart(State&, Value* a, int, Value& r)
{
    datePart(a, r, Which);
}
int firstDayArg(Value* a, int n, int k)
{
    int f = has(a, n, k) ? lArg(a, k) : 1;
    if (f == 0)
        f = 1; // the system's first day: Sunday
    if (f < 1 || f > 7)
        raiseError(ERR_ILLEGAL_CALL);
    return f;
}
void fWeekday(State&, Value* a, int n, Value& r)
{
    r.setInt(weekdayOf(dArg(a, 0), firstDayArg(a, n, 1)), T_INT);
}
// DateAdd(interval, number, date): months, quarters and years keep the day
// unless the month is shorter, then its last day; the time of day stays.
void fDateAdd(State&, Value* a, int, Value& r)
{
    std::string iv = lower(sArg(a, 0));
    int32_t k = lArg(a, 1);
    double s = dArg(a, 2);
    int months = iv == "yyyy" ? 12 : iv == "q" ? 3 : iv == "m" ? 1 : 0;
    if (months) {
        int y, m, d;
        civilOf(s, y, m, d);
        int64_t total = int64_t(y) * 12 + (m - 1) + int64_t(k) * months;
        int64_t ny = total >= 0 ? total / 12 : (total - 11) / 12;
        int nm = int(total - ny * 12) + 1;
        if (ny < 100 || ny > 9999)
            raiseError(ERR_ILLEGAL_CALL);
        int last = int(serialOf(int(ny), nm == 12 ? 1 : nm + 1, 1) - serialOf(int(ny), nm, 1));
        if (nm == 12)
            last = 31;
        setDate(r, serialOf(int(ny), nm, std::min(d, last)) + (s - std::floor(s)));
        return;
    }
    double unit = iv == "d" || iv == "y" || iv == "w" ? 1
        : iv == "ww"                                  ? 7
        : iv == "h"                                   ? 1 / 24.0
        : iv == "n"                                   ? 1 / 1440.0
        : iv == "s"                                   ? 1 / 86400.0
                                                      : 0;
    if (unit == 0)
        raiseError(ERR_ILLEGAL_CALL);
    setDate(r, s + k * unit);
}
// DatePart(interval, date[, firstdayofweek]): weeks of the year count from
// the week that holds January 1.
void fDatePart(State&, Value* a, int n, Value& r)
{
    std::string iv = lower(sArg(a, 0));
    double s = dArg(a, 1);
    int first = firstDayArg(a, n, 2);
    int y, m, d;
    civilOf(s, y, m, d);
    long long secs = std::llround((s - std::floor(s)) * 86400.0) % 86400;
    int doy = int(serialOf(y, m, d) - serialOf(y, 1, 1)) + 1;
    int v;
    if (iv == "yyyy")
        v = y;
    else if (iv == "q")
        v = (m - 1) / 3 + 1;
    else if (iv == "m")
        v = m;
    else if (iv == "y")
        v = doy;
    else if (iv == "d")
        v = d;
    else if (iv == "w")
        v = weekdayOf(s, first);
    else if (iv == "ww")
        v = (doy - 1 + weekdayOf(serialOf(y, 1, 1), first) - 1) / 7 + 1;
    else if (iv == "h")
        v = int(secs / 3600);
    else if (iv == "n")
        v = int(secs / 60 % 60);
    else if (iv == "s")
        v = int(secs % 60);
    else
        raiseError(ERR_ILLEGAL_CALL);
    r.setInt(v, T_INT);
}
void fDateSerial(State&, Value* a, int, Value& r)
{
    // months and days outside their range roll over, as DateSerial does
    int64_t months = int64_t(lArg(a, 0)) * 12 + lArg(a, 1) - 1;
    int64_t y = months >= 0 ? months / 12 : (months - 11) / 12;
    int m = int(months - y * 12) + 1;
    if (y < 0 || y > 9999)
        raiseError(ERR_ILLEGAL_CALL);
    setDate(r, serialOf(int(y), m, 1) + lArg(a, 2) - 1);
}
void fTimeSerial(State&, Value* a, int, Value& r)
{
    setDate(r, (lArg(a, 0) * 3600.0 + lArg(a, 1) * 60.0 + lArg(a, 2)) / 86400.0);
}

const LibEntry datesTable[] = {
    {"now", fNow, 0, 0, T_DATE, 0},
    {"date", fDate, 0, 0, T_DATE, 0},
    {"time", fTime, 0, 0, T_DATE, 0},
    {"timer", fTimer, 0, 0, T_SINGLE, 0},
    {"year", fDatePart<0>, 1, 1, T_INT, 0},
    {"month", fDatePart<1>, 1, 1, T_INT, 0},
    {"day", fDatePart<2>, 1, 1, T_INT, 0},
    {"hour", fDatePart<3>, 1, 1, T_INT, 0},
    {"minute", fDatePart<4>, 1, 1, T_INT, 0},
    {"second", fDatePart<5>, 1, 1, T_INT, 0},
    {"weekday", fWeekday, 1, 2, T_INT, 0},
    {"dateserial", fDateSerial, 3, 3, T_DATE, 0},
    {"dateadd", fDateAdd, 3, 3, T_DATE, 0},
    {"datepart", fDatePart, 2, 4, T_INT, 0},
    {"timeserial", fTimeSerial, 3, 3, T_DATE, 0},
};

} // namespace

std::span<const LibEntry> datesFunctions()
{
    return datesTable;
}

} // namespace lib
} // namespace vtbeng
