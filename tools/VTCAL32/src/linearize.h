// Linearising the active image through the current intensity calibration:
// the pixels rewritten (in place or into a new image) so that they are
// linear in the calibrated unit, and the image given the two-point linear
// calibration that maps its range to the calibrated range.
#ifndef VTCAL32_LINEARIZE_H
#define VTCAL32_LINEARIZE_H

#include "calhandle.h"

namespace vtcal {

class IntensityCalTask;

struct LinearizeOptions {
    bool newImage = false;     // into a new image (float for grey types)
    bool invert = false;       // the calibrated range turned over
    bool rescaleFloat = false; // a float image kept in its own range
    bool quiet = false;        // refusals said on the error output only (no message box)
};

// 0 when done; -6 no active image; -7 refused (no non-linear calibration,
// a bilevel or palette image); -8 no memory or pixel access; -12 cancelled
// through the progress callback.  Whatever fails or is cancelled leaves
// the image as it was (in place: through the undo state the run keeps).
LONG Linearize(IntensityCalTask& task, const LinearizeOptions& options);

} // namespace vtcal

// The in-process tests' hook: `failTable` makes the conversion table's
// allocation fail; `failRow` >= 0 makes the conversion of that row fail.
struct ICalLinearizeTestHook {
    int failTable;
    int failRow;
};
VT_EXPORT ICalLinearizeTestHook* ICalLinearizeTestHookForTest(void);

#endif // VTCAL32_LINEARIZE_H
