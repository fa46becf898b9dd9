// The input/output page: settings files and the output of profiles and measurements.
#include "window.h"

namespace clpr {

std::unique_ptr<OutputPage> MakeOutputPage(CaliperTask&)
{
    return nullptr;
}

} // namespace clpr
