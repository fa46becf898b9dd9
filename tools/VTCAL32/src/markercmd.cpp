// VtSCalMarker: the scale marker made or taken off from a macro.
#include "marker.h"
#include "task.h"
#include "tool.h"

#include "kspfx/host.h"
#include "vtcal32_macro.h"

#include <string>

namespace vtcal32 {

// VtSCalMarker (action): 1 makes the scale marker of the task's style and
// length on the active image, 0 takes the marker's bars and text off it.
LONG serveVtSCalMarker(const MacroCall& call)
{
    vtcal::SpatialCalTask* task = vtcal::tool().spatial(true);
    if (!task)
        return pfx::SayRefusal("VtSCalMarker", -8, "the calibration tool could not start");
    if (!call.request || call.request->argCount < 1)
        return pfx::SayRefusal("VtSCalMarker", -7, "1 argument is needed");
    const auto action = static_cast<int16_t>(call.request->values[0]);
    const HWND main = task->MainWindow();
    if (action != 0 && action != 1)
        return pfx::SayRefusal(
            "VtSCalMarker", -7, "the action is 0 (remove the marker) or 1 (make it), not " + std::to_string(action));
    if (pfx::ActiveImage(main) < 0)
        return pfx::SayRefusal("VtSCalMarker", -6, "there is no active image");
    if (action == 0) {
        vtcal::MarkerRemoveObjects(*task);
        return 0;
    }
    task->setBusy(true);
    const LONG r = vtcal::MarkerCreate(*task);
    task->setBusy(false);
    if (r == -6)
        return pfx::SayRefusal("VtSCalMarker", r, "the active image has no spatial calibration");
    if (r == -7)
        return pfx::SayRefusal("VtSCalMarker", r, "the bar is longer than the image");
    if (r == -8)
        return pfx::SayRefusal("VtSCalMarker", r, "the marker could not be made");
    return r;
}

} // namespace vtcal32
