// Time stamps of images as text and as numbers.
#include "datetime.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace vtdata {

namespace {

constexpr uint64_t kTicksPerDay = 864000000000ULL;
constexpr std::chrono::sys_days kFileTimeEpoch
    = std::chrono::sys_days {std::chrono::year(1601) / std::chrono::January / 1};

} // namespace

std::string formatFileTime(uint64_t ticks)
{
    const auto days = std::chrono::days(static_cast<long>(ticks / kTicksPerDay));
    const std::chrono::year_month_day date {kFileTimeEpoch + days};
    const uint64_t ms = ticks % kTicksPerDay / 10000;
    // Afternoon hours as 1 to 12 PM (12 PM is noon), morning hours as 0 to
    // 11 AM: the marker after the milliseconds reads them back.
    const unsigned hour = unsigned(ms / 3600000);
    const bool afternoon = hour >= 12;
    char text[64];
    std::snprintf(text, sizeof text, "%02u/%02u/%04d %02u:%02u:%02u.%03u %s", unsigned(date.day()),
        unsigned(date.month()), int(date.year()), afternoon && hour > 12 ? hour - 12 : hour, unsigned(ms / 60000 % 60),
        unsigned(ms / 1000 % 60), unsigned(ms % 1000), afternoon ? "PM" : "AM");
    return text;
}

double parseDateTime(const std::string& text, bool wantTime)
{
    const size_t blank = text.find(' ');
    if (blank == std::string::npos)
        return 0;
    if (!wantTime) {
        int day = 0, month = 0, year = 0;
        if (std::sscanf(text.c_str(), "%d/%d/%d", &day, &month, &year) != 3)
            return 0;
        const std::chrono::year_month_day date {
            std::chrono::year(year), std::chrono::month(unsigned(month)), std::chrono::day(unsigned(day))};
        if (!date.ok() || date < std::chrono::year_month_day {kFileTimeEpoch})
            return 0;
        return static_cast<double>((std::chrono::sys_days {date} - kFileTimeEpoch).count());
    }
    const std::string time = text.substr(blank + 1);
    const size_t c1 = time.find(':');
    const size_t c2 = c1 == std::string::npos ? c1 : time.find(':', c1 + 1);
    const size_t dot = c2 == std::string::npos ? c2 : time.find('.', c2 + 1);
    if (dot == std::string::npos)
        return 0;
    int hours = std::atoi(time.c_str());
    const int minutes = std::atoi(time.c_str() + c1 + 1);
    const int seconds = std::atoi(time.c_str() + c2 + 1);
    int milliseconds = 0;
    const size_t marker = time.find(' ', dot + 1);
    if (marker != std::string::npos) {
        milliseconds = std::atoi(time.c_str() + dot + 1);
        const char m = marker + 1 < time.size() ? time[marker + 1] : '\0';
        if ((m == 'P' || m == 'p') && hours < 12)
            hours += 12;
    }
    return hours * 3600.0 + minutes * 60.0 + seconds + milliseconds * 0.001;
}

} // namespace vtdata
