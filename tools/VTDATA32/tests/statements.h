// The statements the program recorded since the last call, one a line,
// without their "ret = ".
#ifndef VTDATA32_TESTS_STATEMENTS_H
#define VTDATA32_TESTS_STATEMENTS_H

#include "recorded_statements.h"

#include <string>
#include <vector>

namespace collectortest {

using Statements = std::vector<std::string>;

inline Statements takeStatements()
{
    return recorded::TakeStatements();
}

} // namespace collectortest

#endif
