// The edge detector dialog: kind, sensitivity, label, offset, the pattern
// captured from the image, and the preview of the edges.
#include "window.h"

#include <vtsys/winuser.h>

namespace clpr {

INT_PTR ShowDetectorDialog(CaliperTask&, HWND, EdgeDetector&, bool)
{
    return IDCANCEL;
}

void PatternLineDrawn(CaliperTask&, Sampler&)
{
}

} // namespace clpr
