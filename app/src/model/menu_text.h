// Small text helpers of the menu code.  (<strings.h> is not usable here:
// the program's own strings.h shadows it on the include path.)
#pragma once

#include <cctype>
#include <string>

inline int menuCompareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

inline bool menuEqualNoCase(const std::string& a, const std::string& b)
{
    return menuCompareNoCase(a.c_str(), b.c_str()) == 0;
}

inline bool menuStartsWithNoCase(const std::string& s, const std::string& prefix)
{
    return s.size() >= prefix.size() && menuEqualNoCase(s.substr(0, prefix.size()), prefix);
}
