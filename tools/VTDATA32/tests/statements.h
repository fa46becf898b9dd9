// The statements the program recorded since the last call, one a line,
// without their "ret = ".
#ifndef VTDATA32_TESTS_STATEMENTS_H
#define VTDATA32_TESTS_STATEMENTS_H

#include "model/record.h"

#include <sstream>
#include <string>
#include <vector>

namespace collectortest {

using Statements = std::vector<std::string>;

inline Statements takeStatements()
{
    Statements out;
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

} // namespace collectortest

#endif
