// The charts' icon menus on a real X server with a window manager: the
// chart-type menu as the 2D chart window's options arrow drops it down, and
// the chart-type and export menus in the classic and the flat look with a
// checked and a grey item, each item showing its icon and text as the menu
// draws it; a click on an item answers its command.  The pictures are kept
// as chrt-screens/iconmenu-<name>.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at.  Skipped without Xvfb, xwd,
// xwininfo, openbox or xdotool.
#include "chart.h"
#include "iconmenu.h"
#include "tool_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

VT_EXPORT int WINAPI MacroExecFunction1(HWND mainWindow, int command, void* request, ProgressCallback* progress);

namespace iconmenuscreen {
namespace {

using namespace toolscreen;

std::string folder()
{
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    const std::string f = dir ? std::string(dir) : binFolder() + "/chrt-screens";
    vttest::runCommand("mkdir -p '" + f + "'");
    return f;
}

int create2D(HWND frame, const char* title)
{
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    r.command = 10040;
    r.values[0] = reinterpret_cast<LONG_PTR>(title);
    r.flags[0] = MACRO_ARG_IN_TEXT;
    r.sizes[0] = -1;
    r.values[1] = chrt::CHRT_TYPE_GRAPH;
    r.argCount = 2;
    ProgressCallback progress = nullptr;
    return MacroExecFunction1(frame, 10040, &r, &progress);
}

// Where the pop-up is and what is done once it is up (from a timer inside
// the pop-up's own loop): the screen is kept as `picture`, checked for the
// items' drawing, then item `clickIndex` is clicked (-1: Escape).
struct Pending {
    ToolScreenBase* run = nullptr;
    std::string picture;
    POINT at {};
    std::vector<int> heights; // of the items, as measured
    int width = 0;
    int clickIndex = -1;
    bool shot = false;
    int dark = 0; // inked pixels of the items
};
Pending g_pending;

// Pixels of the rectangle darker than light grey: texts, grey texts, icons
// and lines on the menu's face.
int inkPixels(const vttest::XwdPicture& pic, const RECT& r)
{
    int n = 0;
    for (int y = std::max(0, int(r.top)); y < std::min(int(r.bottom), pic.height); ++y)
        for (int x = std::max(0, int(r.left)); x < std::min(int(r.right), pic.width); ++x) {
            const uint32_t c = pixelAt(pic, x, y);
            if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 170)
                ++n;
        }
    return n;
}

// The items' rectangle inside the pop-up's frame (the frame is a few
// pixels; its lines are left out).
RECT itemsRect(const Pending& p)
{
    int h = 0;
    for (int ih : p.heights)
        h += ih;
    return {p.at.x + 4, p.at.y + 4, p.at.x + p.width, p.at.y + h};
}

// Inked pixels a drawn item has at least (its icon and text; an item
// drawn empty has none).
int enoughInk(const Pending& p)
{
    return 60 * int(p.heights.size());
}

void CALLBACK onMenuUp(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    Pending& p = g_pending;
    vttest::XwdPicture pic;
    p.shot = p.run->shoot(p.picture.c_str(), pic);
    if (p.shot)
        p.dark = inkPixels(pic, itemsRect(p));

    if (p.clickIndex < 0) {
        xdo(p.run->display(), "key Escape");
        return;
    }
    int y = p.at.y + 3;
    for (int i = 0; i < p.clickIndex; ++i)
        y += p.heights[size_t(i)];
    y += p.heights[size_t(p.clickIndex)] / 2;
    const std::string x = std::to_string(p.at.x + 3 + p.width / 2);
    xdo(p.run->display(), "mousemove " + x + " " + std::to_string(y) + " sleep 0.3 click 1");
}

// The measured sizes of the items of `popup` (an icon menu's).
void measure(HWND owner, HMENU popup, Pending& p)
{
    p.heights.clear();
    p.width = 0;
    // The system widens measured items by the room of a check mark.
    const int room = GetSystemMetrics(SM_CXMENUCHECK) - 1;
    for (int i = 0; i < GetMenuItemCount(popup); ++i) {
        MENUITEMINFO mii {};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_DATA | MIIM_ID;
        GetMenuItemInfo(popup, UINT(i), TRUE, &mii);
        MEASUREITEMSTRUCT m {};
        m.CtlType = ODT_MENU;
        m.itemID = mii.wID;
        m.itemData = mii.dwItemData;
        SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m));
        p.heights.push_back(int(m.itemHeight));
        p.width = std::max(p.width, int(m.itemWidth) + room);
    }
}

struct MenuCase {
    const char* name;
    chrt::MenuLook look;
    UINT menuId, toolbarId;
    UINT checked, grey; // 0: none
    int clickIndex;
    UINT answer; // the command the click answers
};

constexpr MenuCase kCases[] = {
    {"types-classic", chrt::MenuLook::kClassic, chrt::kChartTypesMenuId, chrt::kChartTypesToolbarId, 40016, 40013, 2,
        40014},
    {"types-flat", chrt::MenuLook::kFlat, chrt::kChartTypesMenuId, chrt::kChartTypesToolbarId, 40016, 40013, 5, 40012},
    {"export-classic-checked", chrt::MenuLook::kClassic, chrt::kExportMenuId, chrt::kExportToolbarId, 40004, 0, 0,
        40004},
    {"export-flat-grey", chrt::MenuLook::kFlat, chrt::kExportMenuId, chrt::kExportToolbarId, 0, 40004, -1, 0},
};

int menusOnScreen(const std::string& display)
{
    ToolScreenBase run(display, folder());
    if (const int code = run.openWith(nullptr, "VtChrt", SIZE {300, 200}))
        return code;
    const int id = create2D(run.frame, "Chart Menus");
    chrt::ChartTask* task = chrt::Task(false);
    if (id < 0 || !task || !task->Find2D(id)) {
        run.fail("VtChrt2DCreate made no chart");
        return run.result();
    }
    chrt::DChart2D& chart = *task->Find2D(id);
    chart.MoveTo(320, 10);
    chart.SizeTo(440, 300);
    task->Show2D(id, 1);
    vttest::settle(10);
    g_pending.run = &run;

    // The options arrow's drop-down, as the toolbar asks the window for it.
    {
        chrt::SetMenuLook(chrt::MenuLook::kFlat);
        chrt::SetMenuIconSize(24, 24);
        chrt::CIconMenu probe;
        probe.LoadMenu(chrt::kChartTypesMenuId);
        probe.LoadToolbar(chrt::kChartTypesToolbarId);
        measure(chart.hwnd(), GetSubMenu(probe.GetSafeHmenu(), 0), g_pending);
        g_pending.picture = "iconmenu-arrow-types";
        g_pending.at = {360, 80};
        g_pending.clickIndex = -1;
        g_pending.shot = false;
        SetTimer(nullptr, 0, 1500, onMenuUp);
        SendMessage(chart.hwnd(), chrt::kDropDownMessage, chrt::DChartBase::kCmdOptions, MAKELPARAM(360, 80));
        if (!g_pending.shot)
            run.fail("the options arrow's menu did not come up");
        else if (g_pending.dark < enoughInk(g_pending))
            run.fail("the options arrow's menu shows no icons or texts");
    }

    for (const MenuCase& c : kCases) {
        chrt::SetMenuLook(c.look);
        chrt::SetMenuIconSize(24, 24);
        chrt::CIconMenu menu;
        if (!menu.LoadMenu(c.menuId) || !menu.LoadToolbar(c.toolbarId)) {
            run.fail(c.name);
            continue;
        }
        HMENU popup = GetSubMenu(menu.GetSafeHmenu(), 0);
        if (c.checked)
            CheckMenuItem(popup, c.checked, MF_BYCOMMAND | MF_CHECKED);
        if (c.grey)
            EnableMenuItem(popup, c.grey, MF_BYCOMMAND | MF_GRAYED);
        measure(chart.hwnd(), popup, g_pending);
        g_pending.picture = std::string("iconmenu-") + c.name;
        g_pending.at = {360, 80};
        g_pending.clickIndex = c.clickIndex;
        g_pending.shot = false;
        SetTimer(nullptr, 0, 1500, onMenuUp);
        const UINT chosen = TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RETURNCMD, 360, 80, 0, chart.hwnd(), nullptr);
        if (!g_pending.shot) {
            run.fail(c.name);
            std::fprintf(stderr, "%s: the menu did not come up\n", c.name);
            continue;
        }
        if (g_pending.dark < enoughInk(g_pending)) {
            std::fprintf(stderr, "%s: %d dark pixels\n", c.name, g_pending.dark);
            run.fail("the menu shows no icons or texts");
        }
        if (chosen != c.answer) {
            std::fprintf(stderr, "%s: chose %u, wanted %u\n", c.name, chosen, c.answer);
            run.fail("the click did not answer the item's command");
        }
    }
    chrt::SetMenuLook(chrt::MenuLook::kFlat);
    SendMessage(chart.hwnd(), WM_CLOSE, 0, 0);
    vttest::settle(5);
    task->PurgeCharts(true);
    return run.result();
}

} // namespace

TOOL_SCREEN_TEST(IconMenusOnX11, ChartTypeAndExportMenusInBothLooksWithCheckedAndGreyItems, menusOnScreen)

} // namespace iconmenuscreen
