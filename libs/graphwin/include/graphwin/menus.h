// The menu parts every graph window has alike: the file popup (the data and
// its statistics saved, copied, printed and transferred), the colour popup
// (the colour models, the channels shown, the curve order), its channel
// items named after the curves, and the data transfer's option items.
#ifndef GRAPHWIN_MENUS_H
#define GRAPHWIN_MENUS_H

#include "vtutil/menurows.h"

#include <vtsys/windows.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace graphwin {

// The file popup's commands, as each tool numbers them.
struct FileMenuCommands {
    UINT saveData, appendData, saveStats, appendStats;
    UINT copyData, printData, copyGraph;
    UINT transfer, close;
};
// "ﾌｧｲﾙ(&F)" appended to `bar`: the data and the statistics saved to a file
// or appended to one, the data copied and printed, the graph copied, the
// data transfer followed by `transferRows` (the tool's option items and its
// options dialog's item), and the window closed.
HMENU AppendFileMenu(HMENU bar, const FileMenuCommands& ids, std::span<const MenuRow> transferRows);

// The colour popup's place in the menu bar, after the file popup.
constexpr int kColourPopup = 1;
// "ｶﾗｰ(&C)" appended to `bar`: RGB, HSI, HSV and YIQ from `firstModel`, the
// channels 0 to 2 from `firstChannel`, and the order dialog's item `order`.
HMENU AppendColourMenu(HMENU bar, UINT firstModel, UINT firstChannel, UINT order);
// The colour popup of `window`'s menu bar greyed: an image without colour
// has no colour model or channel to choose.
void GreyColourMenu(HWND window);
// The colour popup's marks as the menu opens: the colour model `model`
// checked (1 RGB to 4 YIQ, from `firstModel`; any other none), and each
// channel item from `firstChannel` named after the channel's curve in
// `curves` and checked while `shown` marks it.
void MarkColourMenu(HMENU menu, UINT firstModel, UINT firstChannel, int model, const std::array<uint32_t, 3>& curves,
    const std::array<bool, 3>& shown);
// A channel item named `name` (unless it is empty) with its grey state
// kept, and checked while the channel is shown.
void ShowChannelItem(HMENU menu, UINT id, const std::string& name, bool shown);

// The data transfer's option items of the file menu, each standing for one
// output flag: the header, the X axis, the statistics, the legend and (the
// profile's) the coordinates.
enum TransferOption : UINT {
    kHeaderOption = 514,
    kXAxisOption = 515,
    kStatsOption = 516,
    kLegendOption = 517,
    kCoordsOption = 518,
};
// The output flag of option item `id`; 0 for an item that is none.
WORD TransferOptionFlag(UINT id);
// The option items from kHeaderOption to `last` checked where `bits` has
// their flags.
void MarkTransferOptions(HMENU menu, WORD bits, UINT last);

} // namespace graphwin

#endif // GRAPHWIN_MENUS_H
