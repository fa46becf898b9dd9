// Inside views of the sign-on window for tests.
#ifndef VTWIN_SIGNON_INTERNAL_H
#define VTWIN_SIGNON_INTERNAL_H

#include "vtsys/windows.h"

namespace vtsignon {

// The bitmap the sign-on window shows now, or null.
HBITMAP currentBitmap();

} // namespace vtsignon

#endif // VTWIN_SIGNON_INTERNAL_H
