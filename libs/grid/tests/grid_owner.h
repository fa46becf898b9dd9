// A dialog with a grid item and an owner that answers the grid's requests,
// shared by the grid output and printing tests.
#ifndef KSGRID_TESTS_GRID_OWNER_H
#define KSGRID_TESTS_GRID_OWNER_H

#include "ksgrid32.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace gridtest {

constexpr int kGridItemId = 100;

// What the owner is asked, and how it answers cells, titles and code 11.
struct Owner {
    std::vector<GridRequest> requests;
    std::function<void(GridRequest&)> answer;
};

inline Owner*& currentOwner()
{
    static Owner* owner = nullptr;
    return owner;
}

inline INT_PTR CALLBACK ownerDialogProc(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == kGridItemId && lParam && currentOwner()) {
        auto* request = reinterpret_cast<GridRequest*>(lParam);
        currentOwner()->requests.push_back(*request);
        if (currentOwner()->answer)
            currentOwner()->answer(*request);
        return TRUE;
    }
    return FALSE;
}

inline void setText(GridRequest& request, const std::string& text)
{
    std::snprintf(request.text, sizeof request.text, "%s", text.c_str());
}

// A grid of columns x rows cells `cellWidth` characters wide, its row
// titles `rowTitleWidth` wide; no values, titles, data, flags or caption.
inline GridDesc gridOf(int columns, int rows, int cellWidth, int rowTitleWidth)
{
    GridDesc d {};
    d.columns = columns;
    d.rows = rows;
    d.cellWidth = cellWidth;
    d.rowTitleWidth = rowTitleWidth;
    return d;
}

// The messages run for `ms` milliseconds: a window shown for a person to
// look at.
inline void runMessagesFor(DWORD ms)
{
    const DWORD end = GetTickCount() + ms;
    MSG msg;
    while (GetTickCount() < end) {
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        Sleep(20);
    }
}

// The dialog and its grid; the owner answers while the object lives.
class GridDialog {
public:
    explicit GridDialog(Owner& owner)
    {
        currentOwner() = &owner;
        static const VtDlgItem items[] = {{kGridItemId, "STATIC", "", WS_VISIBLE | WS_BORDER, 0, 4, 4, 300, 160}};
        static const VtDlgTemplate dialogTemplate
            = {nullptr, 1999, "Grid", WS_POPUP | WS_CAPTION, 0, 0, 320, 180, items, 1, "MS Sans Serif", 8};
        dialog = CreateDialogIndirectParam(nullptr, &dialogTemplate, nullptr, &ownerDialogProc, 0);
    }
    ~GridDialog()
    {
        if (item)
            GridDestroy(item);
        if (dialog)
            DestroyWindow(dialog);
        currentOwner() = nullptr;
    }
    GridDialog(const GridDialog&) = delete;
    GridDialog& operator=(const GridDialog&) = delete;

    HWND create(const GridDesc& desc)
    {
        item = GridCreate(dialog, kGridItemId, &desc);
        return item;
    }

    HWND dialog = nullptr;
    HWND item = nullptr;
};

} // namespace gridtest

#endif
