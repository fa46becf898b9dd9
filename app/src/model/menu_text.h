// Small text helpers of the menu code.  (<strings.h> is not usable here:
// the program's own strings.h shadows it on the include path.)
#pragma once

#include "vtbase/text.h"
#include <cctype>
#include <string>
