// The caliper's tool window: the sampler toolbar, the detector list and
// the four pages.
#include "window.h"

namespace clpr {

HWND WindowOf(CaliperTask&, bool)
{
    return nullptr;
}

bool WindowVisible(CaliperTask&)
{
    return false;
}

HWND ToolbarOf(CaliperTask&)
{
    return nullptr;
}

HWND DetectorListOf(CaliperTask&)
{
    return nullptr;
}

ProfilePage* ProfilePageOf(CaliperTask&)
{
    return nullptr;
}

MeasurementPage* MeasurementPageOf(CaliperTask&)
{
    return nullptr;
}

OutputPage* OutputPageOf(CaliperTask&)
{
    return nullptr;
}

OptionsPage* OptionsPageOf(CaliperTask&)
{
    return nullptr;
}

void ShowWindowPage(CaliperTask&, int)
{
}

void DestroyCaliperWindow(CaliperTask&)
{
}

void WindowRefreshAll(CaliperTask& task, bool currentOnly)
{
    task.refreshAll(currentOnly);
}

void WindowRefreshMeasurements(CaliperTask& task, bool notify)
{
    if (notify)
        UpdateCollectorRegistration(task);
}

void WindowRebuildAll(CaliperTask&)
{
}

int AskUser(CaliperTask&, const std::string&, const char*, UINT, int scripted)
{
    return scripted;
}

} // namespace clpr
