// A popup menu's items as a table: a command id with its text, or a
// separator ({0, nullptr}), appended in order.
//
//     const MenuRow kFileItems[] = {{kSave, "&Save"}, {0, nullptr}, {kClose, "&Close"}};
//     AppendMenuRows(popup, kFileItems);
#ifndef VTUTIL_MENUROWS_H
#define VTUTIL_MENUROWS_H

#include "vtsys/windows.h"

#include <span>

struct MenuRow {
    UINT id;
    const char* text; // null: a separator
};

// Appends the rows to `menu` in order.
VTSYS_API void AppendMenuRows(HMENU menu, std::span<const MenuRow> rows);
// A popup of the rows appended to the menu bar under `title`: the popup,
// null (and nothing appended) when it cannot be made.
VTSYS_API HMENU AppendMenuPopup(HMENU bar, const char* title, std::span<const MenuRow> rows);
// A menu bar of one popup of the rows under `title`, null when it cannot
// be made.
VTSYS_API HMENU CreateMenuBar(const char* title, std::span<const MenuRow> rows);

#endif
