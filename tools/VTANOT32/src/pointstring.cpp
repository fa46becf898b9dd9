// The point list of VtAnPolyAddPtString.
#include "commands.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace annot {

// Turns text such as "2 2 60 40" into the points (2, 2) and (60, 40). The numbers are gathered and
// checked first and become points only at the end, so a refused text leaves `points` empty,
// whatever it held before, and `why` tells the reason. Empty or blank text succeeds with no
// points, and `why` is not touched on success.
bool ParsePointString(const char* text, std::vector<POINT>& points, std::string& why)
{
    points.clear();
    if (!text) {
        why = "no text is given";
        return false;
    }
    std::vector<long long> numbers;
    const char* p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f')
            ++p;
        if (!*p)
            break;
        const char* start = p;
        if (*p == '+' || *p == '-')
            ++p;
        if (*p < '0' || *p > '9') {
            why = "\"" + std::string(start, std::min<size_t>(std::strlen(start), 20)) + "\" is no whole number";
            return false;
        }
        long long value = 0;
        bool tooLarge = false;
        while (*p >= '0' && *p <= '9') {
            // Room is kept for one more digit of up to 9: the largest value let through,
            // 922337203685477579, becomes at most 9223372036854775799, still below LLONG_MAX.
            // Later digits are skipped but still consumed, so that the message can quote the whole
            // number.
            if (value <= (LLONG_MAX - 9) / 10)
                value = value * 10 + (*p - '0');
            else
                tooLarge = true;
            ++p;
        }
        // Only white space or the end of the text may follow the digits: "3,4" stops at the comma
        // and is refused.
        if (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != '\v' && *p != '\f') {
            why = "\"" + std::string(start, std::min<size_t>(std::strlen(start), 20)) + "\" is no whole number";
            return false;
        }
        if (*start == '-')
            value = -value;
        if (tooLarge || value > INT32_MAX || value < INT32_MIN) {
            why = std::string(start, static_cast<size_t>(p - start)) + " lies outside the 32-bit range";
            return false;
        }
        if (value > kMaxCoordinate || value < -kMaxCoordinate) {
            why = std::string(start, static_cast<size_t>(p - start)) + " lies beyond the coordinates of an image ("
                + std::to_string(kMaxCoordinate) + ")";
            return false;
        }
        numbers.push_back(value);
    }
    if (numbers.size() % 2 != 0) {
        why = "the numbers do not come in x, y pairs (" + std::to_string(numbers.size()) + " numbers)";
        return false;
    }
    for (size_t i = 0; i < numbers.size(); i += 2)
        points.push_back(POINT {static_cast<LONG>(numbers[i]), static_cast<LONG>(numbers[i + 1])});
    return true;
}

} // namespace annot
