// The statements the program recorded, as the tests read them.
#pragma once

#include "model/record.h"

#include <sstream>
#include <string>
#include <vector>

namespace recorded {

// The statements recorded since the last look, one a line without the
// "ret = " the recorder puts before a function's, and forgotten.
inline std::vector<std::string> TakeStatements()
{
    std::vector<std::string> out;
    std::istringstream in(RecordedText());
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        line.erase(0, line.find_first_not_of(" \t"));
        if (line.rfind("ret = ", 0) == 0)
            line = line.substr(6);
        if (!line.empty())
            out.push_back(line);
    }
    ResetStatementBuffer();
    return out;
}

} // namespace recorded
