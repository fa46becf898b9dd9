// The file and colour popups and the transfer options of a graph window.
#include "graphwin/menus.h"

#include "graphwin/graph.h"
#include "graphwin/output.h"
#include "graphwin/window.h"
#include "vtutil/menurows.h"

#include <vtsys/winuser.h>

namespace graphwin {

// Builds the file and colour popups of a graph window's menu bar and sets their check marks from
// the window's state. The callers choose the command ids. The colour popup counts models and
// channels up from a first id, and the marking code repeats that count, so both sides must be
// given the same first ids. Check marks are set by command id, while the colour popup is greyed by
// its position in the bar.
HMENU AppendFileMenu(HMENU bar, const FileMenuCommands& ids, std::span<const MenuRow> transferRows)
{
    const MenuRow head[] = {
        {ids.saveData, "ﾃﾞｰﾀをﾌｧｲﾙに保存(&F)"},
        {ids.appendData, "ﾃﾞｰﾀをﾌｧｲﾙにｱﾍﾟﾝﾄﾞ(&A)"},
        {ids.saveStats, "統計をﾌｧｲﾙに保存(&S)"},
        {ids.appendStats, "統計をﾌｧｲﾙにｱﾍﾟﾝﾄﾞ(&P)"},
        {0, nullptr},
        {ids.copyData, "ﾃﾞｰﾀをｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ(&L)"},
        {ids.printData, "ﾃﾞｰﾀを印刷(&T)"},
        {ids.copyGraph, "ｸﾞﾗﾌをｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ(&G)"},
        {0, nullptr},
        {ids.transfer, "データ転送(&D)"},
    };
    const MenuRow tail[] = {
        {0, nullptr},
        {ids.close, "閉じる(&C)"},
    };
    HMENU popup = AppendMenuPopup(bar, "ﾌｧｲﾙ(&F)", head);
    // The transfer rows and the closing entry go only into a popup that exists; a null handle is
    // passed on to the caller.
    if (popup) {
        AppendMenuRows(popup, transferRows);
        AppendMenuRows(popup, tail);
    }
    return popup;
}

HMENU AppendColourMenu(HMENU bar, UINT firstModel, UINT firstChannel, UINT order)
{
    const MenuRow rows[] = {
        {firstModel, "&RGB"},
        {firstModel + 1, "&HSI"},
        {firstModel + 2, "HS&V"},
        {firstModel + 3, "&YIQ"},
        {0, nullptr},
        {firstChannel, "Ch &0"},
        {firstChannel + 1, "Ch &1"},
        {firstChannel + 2, "Ch &2"},
        {0, nullptr},
        {order, "順序(&O)..."},
    };
    return AppendMenuPopup(bar, "ｶﾗｰ(&C)", rows);
}

void GreyColourMenu(HWND window)
{
    // This works by position, so the bar's popups must stand in the order kColourPopup assumes.
    EnableMenuItem(GetMenu(window), kColourPopup, MF_BYPOSITION | MF_GRAYED);
    DrawMenuBar(window);
}

void MarkColourMenu(HMENU menu, UINT firstModel, UINT firstChannel, int model, const std::array<uint32_t, 3>& curves,
    const std::array<bool, 3>& shown)
{
    // Models count from 1 and ids from firstModel: model 3 marks firstModel + 2. A model outside 1
    // to 4 clears all four marks.
    for (int m = 1; m <= 4; ++m)
        CheckMenuMark(menu, firstModel + static_cast<UINT>(m - 1), m == model);
    for (int c = 0; c < 3; ++c)
        ShowChannelItem(
            menu, firstChannel + static_cast<UINT>(c), ChannelCurveName(curves, c), ChannelCurveShown(shown, c));
}

void ShowChannelItem(HMENU menu, UINT id, const std::string& name, bool shown)
{
    if (!name.empty()) {
        // ModifyMenu replaces the item's state along with its text, so the greyed bits are read
        // first and passed back in. The check mark is set again afterwards.
        const UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
        ModifyMenu(menu, id, MF_BYCOMMAND | MF_STRING | (state & (MF_GRAYED | MF_DISABLED)), id, name.c_str());
    }
    CheckMenuMark(menu, id, shown);
}

WORD TransferOptionFlag(UINT id)
{
    using namespace output_flags;
    // The order must follow the option ids: kHeaderOption + 2 picks kStats.
    static constexpr WORD kFlags[] = {kHeader, kXAxis, kStats, kLegend, kCoords};
    return id >= kHeaderOption && id <= kCoordsOption ? kFlags[id - kHeaderOption] : 0;
}

void MarkTransferOptions(HMENU menu, WORD bits, UINT last)
{
    // A window with fewer options passes a smaller last; items after it keep the marks they have.
    for (UINT id = kHeaderOption; id <= last && id <= kCoordsOption; ++id)
        CheckMenuMark(menu, id, (bits & TransferOptionFlag(id)) != 0);
}

} // namespace graphwin
