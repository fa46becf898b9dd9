// Locating a step tablet and detecting its steps.
#include "stepdetect.h"

namespace vtcal {
} // namespace vtcal
