// The client procedure of the measurement task: the tool events, the
// mouse, key and paint messages of the image windows, and the overlay
// notifications, each handed to the rule that serves it.
#include "meastools.h"

#include "vtproto/appmsg.h"
#include "vtproto/toolproto.h"

namespace vtmsur {

int RouteEvent(MeasurementTask& task, HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    task.eventWindow = window;
    task.eventSlot = slot;
    task.eventFlag = flag;
    task.eventCode = event;
    task.eventWParam = wParam;
    task.eventLParam = lParam;
    task.eventHandled = false;
    const HWND main = task.MainWindow();
    switch (event) {
    case TE_IMAGE_CLOSED:
        if (pfx::ImageWindowCount(main) <= 1)
            task.dropState();
        DropOverlay(task, pfx::WindowImage(main, window));
        task.forgetImage(pfx::WindowImage(main, window));
        return 0;
    case TE_ACTIVE_INFO_CHANGED:
        if (wParam == 1)
            if (const MeasurementDocument* d = task.documentOf(pfx::ActiveImage(main)); d && d->Count() > 0)
                task.needsUpdate = true;
        return 0;
    case TE_APP_EXIT:
        task.dropState();
        DropAllOverlays(task);
        task.forgetAllImages();
        task.UnregisterClient();
        return 0;
    case TE_CLOSE_TOOLS:
        task.dropState();
        return 0;
    case TE_HELP_CONTEXT:
        pfx::AnswerHelpContext(lParam, kHelpContext);
        return 0;
    default:
        return 0;
    }
}

} // namespace vtmsur
