// The ftoa and DoubleToString of the utility library as it was before its formatting was
// made allocation-free, kept unchanged so that the equivalence test can
// compare the two byte for byte.  Test use only.
#pragma once

#include "vtutil/files.h"

namespace ftoa_reference {

LPSTR referenceFtoa(double value, LPSTR out, WORD format);
LPSTR referenceDoubleToString(LPSTR out, double value, SHORT digits);

} // namespace ftoa_reference
