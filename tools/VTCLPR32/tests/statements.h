// The statements the program recorded, as the tests read them.
#pragma once

#include "recorded_statements.h"

namespace clprtest {

using recorded::TakeStatements;

} // namespace clprtest
