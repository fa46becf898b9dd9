// The menu parts every graph window has alike: the colour popup (the
// colour models, the channels shown, the curve order) and its channel
// items named after the curves.
#ifndef GRAPHWIN_MENUS_H
#define GRAPHWIN_MENUS_H

#include <vtsys/windows.h>

#include <string>

namespace graphwin {

// "ｶﾗｰ(&C)" appended to `bar`: RGB, HSI, HSV and YIQ from `firstModel`, the
// channels 0 to 2 from `firstChannel`, and the order dialog's item `order`.
HMENU AppendColourMenu(HMENU bar, UINT firstModel, UINT firstChannel, UINT order);
// A channel item named `name` (unless it is empty) with its grey state
// kept, and checked while the channel is shown.
void ShowChannelItem(HMENU menu, UINT id, const std::string& name, bool shown);

} // namespace graphwin

#endif // GRAPHWIN_MENUS_H
