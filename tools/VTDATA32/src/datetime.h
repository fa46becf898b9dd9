// The time stamps of images as the "Image" source gives them: a file time
// (100-nanosecond units since 1 January 1601) as the text
// "dd/mm/yyyy hh:mm:ss.mmm AM" (or PM), and such a text as a number.
#ifndef VTDATA32_DATETIME_H
#define VTDATA32_DATETIME_H

#include <cstdint>
#include <string>

namespace vtdata {

std::string formatFileTime(uint64_t ticks);
// Whole days from 1 January 1601 to the text's date "d/m/y ..." (wantTime
// false), or the seconds of its time "... h:m:s.ms [marker]" (wantTime
// true); a "P" or "p" marker after the milliseconds makes hours below 12
// afternoon hours, and the milliseconds count only when a blank follows
// them.  0 when the text does not read so.
double parseDateTime(const std::string& text, bool wantTime);

} // namespace vtdata

#endif // VTDATA32_DATETIME_H
