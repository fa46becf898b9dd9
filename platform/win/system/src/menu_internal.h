// What the popup-menu tracking and the test harness need to know of menus.
#pragma once

#include "vtsys/winctrl.h"

#include <string>
#include <vector>

namespace vtsys::menu {

struct ChoiceItem {
    UINT id;
    std::string text;
    bool enabled;
};

// Every command item of a menu and its submenus, in display order.
std::vector<ChoiceItem> commandItems(HMENU menu);
// True when `id` names an enabled command item of the menu or a submenu:
// the only kind of item a user can choose.
bool isEnabledCommand(HMENU menu, UINT id);

} // namespace vtsys::menu
