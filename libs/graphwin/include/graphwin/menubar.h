// The menu bar of a graph window: the file popup, the colour popup, the
// tool's report popup and the update command, in that order.  Header only.
#ifndef GRAPHWIN_MENUBAR_H
#define GRAPHWIN_MENUBAR_H

#include "graphwin/menus.h"

#include <vtsys/winuser.h>

#include <span>

namespace graphwin {

// The colour popup's items, as each tool numbers them (AppendColourMenu).
struct ColourMenuCommands {
    UINT firstModel, firstChannel, order;
};

// The bar with the file popup (`transferRows` after its data transfer),
// the colour popup, what `report(bar)` appends (the tool's report popup)
// and "更新(&U)" as command `update`; null when no bar can be made.
template<typename Report>
HMENU CreateGraphMenuBar(const FileMenuCommands& file, std::span<const MenuRow> transferRows,
    const ColourMenuCommands& colour, UINT update, Report&& report)
{
    HMENU bar = CreateMenu();
    if (!bar)
        return nullptr;
    AppendFileMenu(bar, file, transferRows);
    AppendColourMenu(bar, colour.firstModel, colour.firstChannel, colour.order);
    report(bar);
    AppendMenu(bar, MF_STRING, update, "更新(&U)");
    return bar;
}

} // namespace graphwin

#endif // GRAPHWIN_MENUBAR_H
