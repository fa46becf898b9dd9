// What the macro commands share with their tests and fuzz targets.
#ifndef VTANOT32_COMMANDS_H
#define VTANOT32_COMMANDS_H

#include <vtsys/wintypes.h>

#include <string>
#include <vector>

namespace annot {

// The point list of VtAnPolyAddPtString: decimal whole numbers separated
// by white space, read as x, y pairs.  False, with no point and `why` in
// words, at the first text that is no 32-bit whole number or when the
// numbers do not pair up.
bool ParsePointString(const char* text, std::vector<POINT>& points, std::string& why);

} // namespace annot

#endif // VTANOT32_COMMANDS_H
