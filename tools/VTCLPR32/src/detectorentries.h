// The detector dialog for the tests on the screen, in one table
// (ClprDetectorEntries).
#ifndef VTCLPR32_DETECTORENTRIES_H
#define VTCLPR32_DETECTORENTRIES_H

#include "vtsys/wintypes.h"

namespace clpr {

struct DetectorEntries {
    // The detector dialog for a new detector over `owner`, on the caliper
    // of the active image (its overlay made); the dialog's answer.
    INT_PTR (*runNew)(HWND owner);
    // A line from (x0, y0) to (x1, y1) drawn on the active image while the
    // dialog waits for a pattern, handed to it; false when none waits.
    bool (*drawLine)(int x0, int y0, int x1, int y1);
};

} // namespace clpr

#endif // VTCLPR32_DETECTORENTRIES_H
