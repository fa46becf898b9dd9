// Presentation backend: everything that would reach a real display.
//
// The window core keeps the window tree, geometry, text and update regions
// itself and tells the backend what changed.  Without a display the default
// backend ignores the notifications and waits on plain descriptors; a
// display backend (a later addition) draws the windows and pumps its own
// events inside waitForEvents, so one wait serves both.
#pragma once

#include "vtsys/winuser.h"

#include <memory>
#include <string>

namespace vtsys::backend {

class Backend {
public:
    virtual ~Backend() = default;

    virtual bool isHeadless() const { return true; }

    virtual void windowCreated(HWND) {}
    virtual void windowDestroyed(HWND) {}
    // Window rectangle in screen coordinates after a move or resize.
    virtual void windowMoved(HWND, const RECT&) {}
    virtual void windowShown(HWND, bool /*visible*/) {}
    virtual void windowTextChanged(HWND, const std::string&) {}
    virtual void windowEnabled(HWND, bool) {}
    virtual void windowActivated(HWND) {}
    virtual void focusChanged(HWND) {}
    // rect null: the whole client area.
    virtual void windowInvalidated(HWND, const RECT*) {}
    virtual void menuChanged(HWND) {}

    // Window contexts draw into the window's surface (see gdi_window.cpp);
    // a display backend calls these and shows the surface on release.
    virtual HDC getDC(HWND, bool wholeWindow);
    virtual int releaseDC(HWND, HDC);
    // Clips the paint context to the part being painted.
    virtual void beginPaint(HWND, PAINTSTRUCT&);
    virtual void endPaint(HWND, const PAINTSTRUCT&) {}

    virtual void cursorChanged(HCURSOR) {}
    virtual void beep(UINT) {}
    virtual void flash(HWND, bool) {}

    // Blocks until one of the descriptors is readable, the backend has
    // events of its own, or timeoutMs passes (-1: no limit).  Returns the
    // number of readable descriptors (as poll does), 0 on timeout.
    virtual int waitForEvents(const int* fds, int count, int timeoutMs);
};

// The active backend (the headless one unless another was installed).
Backend& current();
// Replaces the backend; null restores the headless one.
void install(std::unique_ptr<Backend> backend);

} // namespace vtsys::backend
