// A popup menu's items as a table: a command id with its text, or a
// separator ({0, nullptr}).
#ifndef VTWIN32_REQUESTS_MENU_ROWS_H
#define VTWIN32_REQUESTS_MENU_ROWS_H

#include "vtsys/windows.h"

#include <span>

struct MenuRow {
    UINT id;
    const char* text; // null: a separator
};

// Appends the rows to `menu` in order.
void AppendMenuRows(HMENU menu, std::span<const MenuRow> rows);

#endif
