// OpsMacroExecFunction: the image operation and background correction
// commands.
#include "ops.h"

namespace flt {
} // namespace flt
