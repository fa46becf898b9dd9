// A bar that draws its buttons itself: what the tool bars of the tools
// share in their window procedures.  Painting and printing go to the bar's
// paint (nothing erased first), and the left button pressed on a button
// holds the mouse until it is released; released over the same button, it
// is the bar's to act on.
//
//   LRESULT MyBar::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
//   {
//       LRESULT answer = 0;
//       if (barMessage(msg, wParam, lParam, answer))
//           return answer;
//       ...
//   }
#ifndef KSPFX_DRAWNBAR_H
#define KSPFX_DRAWNBAR_H

#include "appfw/window.h"
#include "vtproto/toolproto.h"

namespace pfx {

class VTSYS_API DrawnBar : public appfw::Window {
protected:
    // WM_PAINT, WM_PRINTCLIENT, WM_ERASEBKGND, WM_LBUTTONDOWN and
    // WM_LBUTTONUP handled, with their answer; false for any other message.
    bool barMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& answer);

    virtual void paint(HDC dc) = 0;
    // The button under a point of the bar, -1 for none.
    virtual int buttonAt(POINT pt) const = 0;
    // The left button went down and up on button `index` (at `pt`).
    virtual void released(int index, POINT pt) = 0;

    int m_pressed = -1; // the button held down, -1 none
};

} // namespace pfx

#endif // KSPFX_DRAWNBAR_H
