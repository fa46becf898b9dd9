// Numbers typed into a dialog's field: the whole text one number, blanks
// (spaces, tabs) around it allowed; anything else is no number.
#ifndef VTUTIL_FIELDNUMBERS_H
#define VTUTIL_FIELDNUMBERS_H

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace vtutil {

// A decimal integer that fits a long.
inline bool ParseFieldLong(const std::string& text, long& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    value = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    return *end == '\0';
}

// A finite number; `value` is left alone when there is none.
inline bool ParseFieldDouble(const std::string& text, double& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(v))
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end)
        return false;
    value = v;
    return true;
}

} // namespace vtutil

#endif // VTUTIL_FIELDNUMBERS_H
