// The spin control class "KsSpinClass32" that dialog templates name.  A
// spin control sits after the edit field it serves: its upper half counts
// the number in that field up, its lower half down, and the arrow keys do
// the same while it has the focus.  Dialogs that need more set the field
// themselves; the class only has to exist and keep the field a number.
#include "ui/spinclass.h"

#include "model/programinfo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kSpinClass = "KsSpinClass32";

// The edit field before the spin control in the dialog's order.
HWND buddyOf(HWND spin)
{
    return GetWindow(spin, GW_HWNDPREV);
}

void step(HWND spin, int delta)
{
    HWND buddy = buddyOf(spin);
    if (!buddy)
        return;
    char text[32] = {};
    GetWindowText(buddy, text, sizeof text);
    const long value = std::strtol(text, nullptr, 10) + delta;
    std::snprintf(text, sizeof text, "%ld", value);
    SetWindowText(buddy, text);
    if (HWND parent = GetParent(spin))
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(buddy), EN_CHANGE), reinterpret_cast<LPARAM>(buddy));
}

LRESULT CALLBACK spinProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN: {
        RECT client {};
        GetClientRect(window, &client);
        const int y = static_cast<short>(HIWORD(lParam));
        step(window, y < (client.bottom - client.top) / 2 ? 1 : -1);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_UP || wParam == VK_DOWN) {
            step(window, wParam == VK_UP ? 1 : -1);
            return 0;
        }
        break;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client {};
        GetClientRect(window, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        FrameRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW));
        const int middle = (client.bottom - client.top) / 2;
        MoveToEx(dc, client.left, middle, nullptr);
        LineTo(dc, client.right, middle);
        // An arrow up in the upper half and one down in the lower half.
        const int cx = (client.left + client.right) / 2;
        const int half = std::max(1, std::min((client.right - client.left) / 2 - 2, middle / 2));
        HBRUSH arrow = GetSysColorBrush(COLOR_BTNTEXT);
        HGDIOBJ oldBrush = SelectObject(dc, arrow);
        const int upY = middle / 2;
        const POINT up[3] = {{cx - half, upY + half / 2 + 1}, {cx + half, upY + half / 2 + 1}, {cx, upY - half / 2}};
        const int downY = middle + (client.bottom - middle) / 2;
        const POINT down[3]
            = {{cx - half, downY - half / 2}, {cx + half, downY - half / 2}, {cx, downY + half / 2 + 1}};
        Polygon(dc, up, 3);
        Polygon(dc, down, 3);
        SelectObject(dc, oldBrush);
        EndPaint(window, &ps);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

} // namespace

void LoadNIMBRASpin()
{
    WNDCLASS wc {};
    if (GetClassInfo(nullptr, kSpinClass, &wc))
        return;
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = spinProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kSpinClass;
    RegisterClass(&wc);
}
