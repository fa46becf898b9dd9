// The window commands: the tools' windows opened through their menu items
// (VtBlbShow, VtFltShow, ... and, in template mode, the calibration
// dialogs), the output window (VtOutput...) and the active image window's
// restore.
#include "requests/dispatch.h"
#include "requests/handlers.h"
#include "requests/macrocommand.h"
#include "requests/uiport.h"

#include "vtproto/appmsg.h"

#include <algorithm>
#include <iterator>

using namespace macrocmd;

namespace {

// Show commands: the tool's window opens through its menu item when the
// argument asks for it; otherwise the tool serves the command itself (-4
// from here).
struct ShowCommand {
    UINT command;
    int toolId;
    int item;   // the menu item's number; -1 any item of the module
    int wanted; // the argument that opens; kNonZero any but 0; kAlways
    int item3;  // the item for the argument 3 (0 none)
};
constexpr int kNonZero = -1000;
constexpr UINT kScanShow = 21000;
constexpr int kAlways = -1001;
constexpr ShowCommand kShowCommands[] = {
    {4020, 3, -1, 1, 0},           // VtBlbShow
    {10170, 13, 100, kNonZero, 0}, // VtFltShow
    {11110, 15, -1, kNonZero, 0},  // VtGalShow
    {14100, 18, 1, 1, 0},          // VtMeasShow
    {15060, 19, 102, 1, 101},      // VtOpShow
    {21000, 24, 101, kAlways, 0},  // VtScanShow
    {21010, 24, 102, kAlways, 0},  // VtScanSelect
    {22560, 9, -1, kNonZero, 0},   // VtSegShow
    {25000, 2, -1, 1, 0},          // VtBitShow
    {26000, 4, -1, 1, 0},          // VtSortShow
    {26100, 21, -1, kNonZero, 0},  // VtRegShow
    {27050, 32, -1, kNonZero, 0},  // VtTagShow
    {32000, 34, 103, 1, 0},        // VtFltRstrDilateShow
};

LRESULT showTool(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    const auto* c = std::find_if(
        std::begin(kShowCommands), std::end(kShowCommands), [&](const ShowCommand& s) { return s.command == code; });
    if (c == std::end(kShowCommands))
        return kUnknown;
    const int value = CommandArgs(lParam).i16(0);
    int item = c->item;
    if (c->item3 && value == 3)
        item = c->item3;
    else if (c->wanted == kNonZero ? value == 0 : c->wanted != kAlways && value != c->wanted)
        return kUnknown;
    // VtScanShow returns when the scan has ended: the scanner ends the wait
    // as it ends a macro message.  Without the scanner's item nothing was
    // opened, and nothing would ever end the wait.
    if (OpenToolMenuItem(ctx.mainWindow, c->toolId, item) && c->command == kScanShow)
        SendMessage(ctx.mainWindow, MSG_MACRO_MESSAGE, 0, 0);
    return 0;
}

// VtCalLoad, VtCalSave, VtCalSaveAll: in template mode the calibration
// tool's dialogs; otherwise the tool's commands.
LRESULT calibrationDialog(const RequestContext& ctx, WPARAM code, LPARAM)
{
    if (!InTemplateMode())
        return kUnknown;
    OpenToolMenuItem(ctx.mainWindow, 5, code == 5010 ? 2 : code == 5020 ? 3 : 6);
    return 0;
}

// The VtOutput family: the output window's own.
LRESULT output(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    const CommandArgs a(lParam);
    return uiPort().outputCommand(ctx.mainWindow, static_cast<UINT>(code), a.values, a.count);
}

// 8050: restores the active image window.
LRESULT restoreImageWindow(const RequestContext& ctx, WPARAM, LPARAM)
{
    if (!ctx.active)
        return kNoImage;
    SendMessage(GetParent(ctx.active) ? GetParent(ctx.active) : ctx.active, WM_SYSCOMMAND, SC_RESTORE, 0);
    return 0;
}

constexpr RequestEntry kWindowCommands[] = {
    {4020, &showTool},           // VtBlbShow
    {5010, &calibrationDialog},  // VtCalLoad
    {5020, &calibrationDialog},  // VtCalSave
    {5030, &calibrationDialog},  // VtCalSaveAll
    {8050, &restoreImageWindow}, // restore the active image window
    {10170, &showTool},          // VtFltShow
    {11110, &showTool},          // VtGalShow
    {14100, &showTool},          // VtMeasShow
    {15060, &showTool},          // VtOpShow
    {21000, &showTool},          // VtScanShow
    {21010, &showTool},          // VtScanSelect
    {22560, &showTool},          // VtSegShow
    {25000, &showTool},          // VtBitShow
    {26000, &showTool},          // VtSortShow
    {26100, &showTool},          // VtRegShow
    {26200, &output},            // VtOutputShow
    {26210, &output},            // VtOutputSave
    {26220, &output},            // VtOutputClear
    {26230, &output},            // VtOutput
    {26240, &output},            // VtOutputSet
    {27050, &showTool},          // VtTagShow
    {32000, &showTool},          // VtFltRstrDilateShow
};

} // namespace

constinit const std::span<const RequestEntry> WindowCommands = kWindowCommands;
