// The paint and press handling of a bar that draws its buttons itself.
#include "kspfx/drawnbar.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

namespace pfx {

// Handles the messages a self-drawn bar shares and tells by its result whether `answer` is final;
// on false the caller goes on with its own cases.
bool DrawnBar::barMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& answer)
{
    answer = 0;
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps {};
        HDC dc = BeginPaint(m_hwnd, &ps);
        if (dc)
            paint(dc);
        EndPaint(m_hwnd, &ps);
        return true;
    }
    case WM_PRINTCLIENT:
        paint(reinterpret_cast<HDC>(wParam));
        return true;
    case WM_ERASEBKGND:
        answer = 1;
        return true;
    case WM_LBUTTONDOWN: {
        // The casts keep the sign: under capture the pointer can be left of the bar, where 0xFFFB
        // means -5.
        const POINT pt {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        m_pressed = buttonAt(pt);
        if (m_pressed >= 0) {
            // With the capture the release arrives even outside the bar, so m_pressed gets
            // cleared.
            SetCapture(m_hwnd);
            InvalidateRect(m_hwnd, nullptr, FALSE);
        }
        return true;
    }
    case WM_LBUTTONUP: {
        const POINT pt {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const int pressed = m_pressed;
        // Cleared before released() runs, so a repaint it causes shows no pressed button.
        m_pressed = -1;
        if (GetCapture() == m_hwnd)
            ReleaseCapture();
        InvalidateRect(m_hwnd, nullptr, FALSE);
        if (pressed >= 0 && buttonAt(pt) == pressed)
            released(pressed, pt);
        return true;
    }
    default:
        return false;
    }
}

} // namespace pfx
