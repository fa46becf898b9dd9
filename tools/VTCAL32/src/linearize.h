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

// 0 when done (a cancel through the progress callback included); -6 no
// active image; -7 refused (no non-linear calibration, bilevel or palette
// image: the pixels untouched); -8 no memory or area (the pixels untouched).
LONG Linearize(IntensityCalTask& task, const LinearizeOptions& options);

} // namespace vtcal

#endif // VTCAL32_LINEARIZE_H
