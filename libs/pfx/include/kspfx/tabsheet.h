// A tool window of pages on a tab control that grows with the window: the
// dialog template places a frame where the tabs stand, and the window keeps
// the frame's distances to its right and bottom edges as it is resized.
// Header only.
//
//     pfx::addTab(tabs, tab, caption, page);               // each page's tab
//     m_sheet.keepMargins(m_hwnd, item(kIdSheetFrame));   // WM_INITDIALOG
//     m_sheet.stretch(m_hwnd, item(kIdTabs));              // WM_SIZE
//     page->place(pfx::TabSheet::pageArea(m_hwnd, item(kIdTabs)));
#ifndef KSPFX_TABSHEET_H
#define KSPFX_TABSHEET_H

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <string>

namespace pfx {

// Where `child` stands in `parent`'s client area.
inline RECT childRect(HWND parent, HWND child)
{
    RECT r {};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A tab of `caption` inserted at `index` of `tabs`, `param` its item data
// (the page it shows), `image` its picture in the tabs' image list (none
// when negative).
inline void addTab(HWND tabs, int index, std::string caption, LPARAM param, int image = -1)
{
    TCITEM tc {};
    tc.mask = TCIF_TEXT | TCIF_PARAM | (image >= 0 ? TCIF_IMAGE : 0U);
    tc.pszText = caption.data();
    tc.iImage = image;
    tc.lParam = param;
    SendMessage(tabs, TCM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&tc));
}

class TabSheet {
public:
    // The distances from `frame` to the right and bottom of `window`'s
    // client area, as the template lays them out.
    void keepMargins(HWND window, HWND frame)
    {
        RECT client {};
        GetClientRect(window, &client);
        const RECT r = childRect(window, frame);
        m_right = client.right - r.right;
        m_bottom = client.bottom - r.bottom;
    }

    // The tabs, where they stand, reaching to the kept margins (20 pixels
    // each way at the least).
    void stretch(HWND window, HWND tabs) const
    {
        RECT client {};
        GetClientRect(window, &client);
        const RECT was = childRect(window, tabs);
        SetWindowPos(tabs, nullptr, was.left, was.top, std::max<int>(20, client.right - m_right - was.left),
            std::max<int>(20, client.bottom - m_bottom - was.top), SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The place of a page in `window`: the tabs' display area.
    static RECT pageArea(HWND window, HWND tabs)
    {
        RECT area = childRect(window, tabs);
        SendMessage(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
        return area;
    }

private:
    int m_right = 0;
    int m_bottom = 0;
};

} // namespace pfx

#endif
