// The mouse tools' own cursors: resources of this library's module, loaded
// once by the first tool and kept for the process.
#ifndef KSOVR50_TOOL_CURSORS_H
#define KSOVR50_TOOL_CURSORS_H

#include <vtsys/windows.h>

// The cursor resource ids of the library.
#define IDC_OVR_PENCIL 2001 // free-hand polygon drawing
#define IDC_OVR_HAND 2002   // over selected objects and while selecting

namespace ksovr {

// Loads both cursors (the first call does the work).
void loadToolCursors();
HCURSOR handCursor();
HCURSOR pencilCursor();

} // namespace ksovr

#endif
