// Small text helpers of the menu code.  (<strings.h> is not usable here:
// the program's own strings.h shadows it on the include path.)
#pragma once

#include "vtbase/text.h"
#include <cctype>
#include <string>

inline int menuCompareNoCase(const char* a, const char* b)
{
    return vtbase::compareNoCase(a, b);
}

inline bool menuEqualNoCase(const std::string& a, const std::string& b)
{
    return vtbase::equalNoCase(a, b);
}

inline bool menuStartsWithNoCase(const std::string& s, const std::string& prefix)
{
    return vtbase::startsWithNoCase(s, prefix);
}
