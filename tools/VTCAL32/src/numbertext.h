// Numbers as the calibration tool shows, records and answers them.
#ifndef VTCAL32_NUMBERTEXT_H
#define VTCAL32_NUMBERTEXT_H

#include <cstdio>
#include <string>

namespace vtcal {

// `value` with at most `digits` significant digits ("%g").
inline std::string NumberText(double value, int digits)
{
    char text[64] = {};
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

} // namespace vtcal

#endif // VTCAL32_NUMBERTEXT_H
