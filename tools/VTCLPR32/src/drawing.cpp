// Drawing and editing samplers on the image: the toolbar's tools, the
// image window's mouse and keys, the overlay's notifications.
#include "window.h"

namespace clpr {

void RunToolbarCommand(CaliperTask&, int)
{
}

void UpdateToolbar(CaliperTask&)
{
}

LRESULT RouteImageInput(CaliperTask&, UINT, WPARAM, LPARAM)
{
    return 0;
}

LRESULT OverlayNotification(CaliperTask&, LPARAM)
{
    return 0;
}

} // namespace clpr
