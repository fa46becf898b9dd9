// Menu file text for the tests: lines joined with CR LF, as the format
// wants them.
#pragma once

#include <string>
#include <vector>

inline std::string crlf(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}
