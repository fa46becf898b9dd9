// Popup menus from tables of rows.
#include "vtutil/menurows.h"

void AppendMenuRows(HMENU menu, std::span<const MenuRow> rows)
{
    for (const MenuRow& row : rows)
        if (row.text)
            AppendMenu(menu, MF_STRING, row.id, row.text);
        else
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
}

HMENU AppendMenuPopup(HMENU bar, const char* title, std::span<const MenuRow> rows)
{
    HMENU popup = CreatePopupMenu();
    if (!popup)
        return nullptr;
    AppendMenuRows(popup, rows);
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title);
    return popup;
}

HMENU CreateMenuBar(const char* title, std::span<const MenuRow> rows)
{
    HMENU bar = CreateMenu();
    if (bar && !AppendMenuPopup(bar, title, rows)) {
        DestroyMenu(bar);
        return nullptr;
    }
    return bar;
}
