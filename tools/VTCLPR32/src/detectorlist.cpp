// The window's list of edge detectors and its New, Edit and Delete
// buttons.
#include "window.h"

namespace clpr {

void FillDetectorList(CaliperTask&)
{
}

void RunDetectorCommand(CaliperTask&, int, int)
{
}

bool IsDetectorNameFree(const CaliperTask& task, const std::string& name, const EdgeDetector* except)
{
    for (const auto& d : task.detectors)
        if (d.get() != except && d->name == name)
            return false;
    return true;
}

} // namespace clpr
