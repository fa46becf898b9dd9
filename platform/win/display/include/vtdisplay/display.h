// The screen backend of the system layer (Qt Widgets).
//
// Programs do not call this: libvtsys loads the backend when a display is
// present.  Tests of the screen (under Qt's offscreen platform) install it
// themselves and read back what the screen shows.
#pragma once

#include "vtsys/wintypes.h"

#include <QImage>

class QWidget;

namespace vtdisplay {

// Makes the screen backend the active one (creates the application object);
// false when Qt cannot open the screen.
VTSYS_API bool installScreenBackend();

// The Qt window that shows a top-level window (null for none), and a
// picture of it as the screen shows it: menu bar, non-client parts of child
// windows, controls and every window's surface.
VTSYS_API QWidget* widgetOf(HWND topLevel);
VTSYS_API QImage grabWindow(HWND topLevel);
// Where a window's client area lies in that picture.
VTSYS_API QPoint clientOffsetIn(HWND topLevel, HWND window);

} // namespace vtdisplay
