// The dialog procedure of a graph window, for the tool's window kind
// `Window`, which gives
//   using Record = ...;  the tool's window record (mainWindow, slot, view
//                        with its task, as graphwin::WindowState and more)
//   static Statements statements(Record&);
//   static void initialise(HWND dialog, Record&);      WM_INITDIALOG
//   static void command(Record&, int id);              WM_COMMAND
//   static void menuState(Record&, HMENU);             WM_INITMENU
//   static void resized(HWND dialog, Record&, WPARAM); WM_SIZE
//   static void destroyed(HWND dialog, Record&);       WM_DESTROY
//   static bool graphShown(const Record&);  the graph, not the data table
//   static void paintGraph(Record&, HDC, const RECT&);  in the area's pixels
//   static bool cursorHovered(const Record&);          a range cursor
//   static int cursorMouse(Record&, UINT, POINT);      its drag
//   static constexpr int kGraphArea;       the item the graph is painted in
// and, where it answers a message of its own first,
//   static bool message(HWND, Record&, UINT, WPARAM, LPARAM, INT_PTR& answer);
// The rest every graph window answers alike: moves, sizes and system
// commands recorded, activation told to the main window, the smallest
// size, the keys passed on to the image, the range cursors' mouse cursor;
// and the end every window's WM_DESTROY comes to.
#ifndef GRAPHWIN_PROCEDURE_H
#define GRAPHWIN_PROCEDURE_H

#include "graphwin/window.h"
#include "kspfx/dialogitems.h"
#include "vtutil/errors.h"
#include "vtutil/placement.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

namespace graphwin {

// WM_PAINT: the etched line under the menu bar and, unless the data table
// stands in the graph area, the graph painted into the area's place in the
// area's own pixels (where the range cursors are found and dragged).
template<typename Window> void PaintGraphWindow(HWND dialog, typename Window::Record& w)
{
    PAINTSTRUCT ps {};
    HDC dc = BeginPaint(dialog, &ps);
    // Minimised, the window manager shows the window by its caption.
    if (dc && !IsIconic(dialog)) {
        RECT client {};
        GetClientRect(dialog, &client);
        KsDrawEdge(dc, &client, EDGE_ETCHED, BF_TOP);
        if (Window::graphShown(w)) {
            const RECT area = pfx::ItemClientRect(dialog, Window::kGraphArea);
            POINT origin {};
            SetViewportOrgEx(dc, area.left, area.top, &origin);
            Window::paintGraph(w, dc, RECT {0, 0, area.right - area.left, area.bottom - area.top});
            SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
        }
    }
    EndPaint(dialog, &ps);
}

// The end of WM_DESTROY: "<prefix>Select(<slot>)" and "<prefix>Destroy()"
// recorded, the window's place kept as `placement` in the tool's settings
// `section`, and the record let go, no longer current, and closed.
template<typename Record>
void EndGraphWindow(HWND dialog, Record& w, const Statements& statements, const char* section, const char* placement)
{
    statements.select();
    statements.call("Destroy");
    SaveWindowPlacement(dialog, w.mainWindow, section, placement);
    DetachGraphWindow(dialog, w.view);
    auto* task = w.view.task;
    task->select(-1);
    task->close(&w);
}

template<typename Window> INT_PTR GraphWindowProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    using Record = typename Window::Record;
    if (message == WM_INITDIALOG) {
        if (auto* w = reinterpret_cast<Record*>(lParam))
            Window::initialise(dialog, *w);
        return TRUE;
    }
    Record* w = RecordOf<Record>(dialog);
    if (!w)
        return FALSE;
    if constexpr (requires(INT_PTR & answer) { Window::message(dialog, *w, message, wParam, lParam, answer); }) {
        INT_PTR answer = FALSE;
        if (Window::message(dialog, *w, message, wParam, lParam, answer))
            return answer;
    }
    switch (message) {
    case WM_COMMAND:
        Window::command(*w, LOWORD(wParam));
        return TRUE;
    case WM_INITMENU:
        Window::menuState(*w, reinterpret_cast<HMENU>(wParam));
        return TRUE;
    case WM_PAINT:
        PaintGraphWindow<Window>(dialog, *w);
        return TRUE;
    case WM_MOVE:
        RecordMove(dialog, Window::statements(*w));
        return FALSE;
    case WM_SIZE:
        Window::resized(dialog, *w, wParam);
        return FALSE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_CLICKACTIVE) {
            w->view.task->select(w->slot);
            Window::statements(*w).select();
        }
        TellActivated(w->mainWindow, dialog, w->view.task->GetClientId());
        return FALSE;
    case WM_SYSCOMMAND:
        RecordSystemCommand(Window::statements(*w), wParam);
        return FALSE;
    case WM_GETMINMAXINFO:
        LimitTrackSize(w->view, lParam);
        return TRUE;
    case WM_KEYDOWN:
    case WM_KEYUP:
        PassKeyToImage(w->mainWindow, message, wParam, lParam);
        return TRUE;
    case WM_SETCURSOR:
        if (Window::cursorHovered(*w)) {
            SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
            SetWindowLongPtr(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        return Window::cursorMouse(
                   *w, message, {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))})
            ? TRUE
            : FALSE;
    case WM_CLOSE:
        DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY:
        Window::destroyed(dialog, *w);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace graphwin

#endif // GRAPHWIN_PROCEDURE_H
