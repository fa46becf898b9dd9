// The options page: smoothing, thickness, calibration and display.
#include "window.h"

namespace clpr {

std::unique_ptr<OptionsPage> MakeOptionsPage(CaliperTask&)
{
    return nullptr;
}

} // namespace clpr
