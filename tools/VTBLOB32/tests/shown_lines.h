// What a BASIC macro run of the tool's macro tests showed: its output
// without the lines the tool says on the error output, which the run
// gathers with it.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>

namespace blobtest {

// The lines of `out` (each with its line end) but those that begin with
// one of `said`.
inline std::string shownLines(const std::string& out, std::initializer_list<const char*> said = {"VtBlbGet: "})
{
    std::string shown;
    for (size_t at = 0; at < out.size();) {
        const size_t end = std::min(out.find('\n', at), out.size());
        const std::string line = out.substr(at, end - at + 1);
        if (std::none_of(said.begin(), said.end(), [&](const char* s) { return line.rfind(s, 0) == 0; }))
            shown += line;
        at = end + 1;
    }
    return shown;
}

} // namespace blobtest
