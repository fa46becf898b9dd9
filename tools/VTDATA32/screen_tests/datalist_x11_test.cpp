// The data list and statistics pages on a real X server with a window
// manager: two blocks of a user column shown in the data list (row titles
// in their blocks' colours), the list sorted by a click on the column's
// title, and the statistics page.  The pictures are kept as
// dc-screens/<name>.png under the build's bin folder (or VT_SCREENSHOT_DIR)
// for a person to look at.  Skipped without Xvfb, xwd, xwininfo, openbox or
// xdotool.
#include "tool_screen.h"
#include "vtmcall32_commands.h"

#include "ksgrid_grid.h"

#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <string>

namespace dcscreen {
namespace datalist {

using namespace toolscreen;

std::string folder()
{
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    const std::string f = dir ? std::string(dir) : binFolder() + "/dc-screens";
    vttest::runCommand("mkdir -p '" + f + "'");
    return f;
}

BOOL CALLBACK findGrid(HWND child, LPARAM found)
{
    if (GetDlgCtrlID(child) == 1000 && IsWindowVisible(GetParent(child))) {
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
    }
    return TRUE;
}

HWND shownGrid(HWND window)
{
    HWND grid = nullptr;
    EnumChildWindows(window, &findGrid, reinterpret_cast<LPARAM>(&grid));
    return grid;
}

int pagesOnScreen(const std::string& display)
{
    ToolScreenBase run(display, folder());
    if (const int code = run.openWith(nullptr, "VTDATA32", SIZE {300, 200}))
        return code;
    if (!run.entry || run.entry(nullptr, run.frame, 0, 0, 0, 1, nullptr) != 0)
        return 6;
    const LONG id = VtDcAddCol("Length");
    const float first[3] = {2.5f, 10.0f, 0.25f}, second[4] = {7.0f, -1.0f, 3.0f, 12.5f};
    if (id <= 0 || VtDcAddSng(id, 1, 3, first) != 0 || VtDcAddSng(id, 1, 4, second) != 0) {
        run.fail("the values could not be added");
        return run.result();
    }
    vttest::settle(10);
    const HWND window = FindWindow(nullptr, "Data Collector");
    if (!window || !IsWindowVisible(window)) {
        run.fail("the tool's menu entry shows no window");
        return run.result();
    }
    SetWindowPos(window, nullptr, 320, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    VtDcShow(1);
    vttest::settle(10);
    const HWND grid = shownGrid(window);
    if (!grid) {
        run.fail("the data list shows no grid");
        return run.result();
    }
    vttest::XwdPicture pic;
    if (run.shoot("dc-data-list", pic)) {
        const RECT r = screenRect(grid);
        if (darkPixels(pic, r) < 300)
            run.fail("the data list shows no texts");
        // The newest block's rows titled in the first block colour, the
        // older block's in the second (0x00BBGGRR 0x0000C4 and 0x00C400).
        if (countColour(pic, r, 0xC40000) < 50 || countColour(pic, r, 0x00C400) < 50)
            run.fail("the row titles are not in their blocks' colours");
    }
    // A click on the column's title sorts the list, descending.
    RECT cell {};
    if (!SendMessage(grid, GM_GETCELLRECT, 0, reinterpret_cast<LPARAM>(&cell))) {
        run.fail("the first cell does not show");
        return run.result();
    }
    POINT title {(cell.left + cell.right) / 2, cell.top - 8};
    ClientToScreen(grid, &title);
    xdo(display, "mousemove " + std::to_string(title.x) + " " + std::to_string(title.y) + " click 1");
    vttest::settle(10);
    if (run.shoot("dc-data-list-sorted", pic)) {
        const RECT r = screenRect(grid);
        if (darkPixels(pic, r) < 300)
            run.fail("the sorted list shows no texts");
    }
    VtDcShow(2);
    vttest::settle(10);
    const HWND stats = shownGrid(window);
    if (!stats || stats == grid)
        run.fail("the statistics page shows no grid of its own");
    else if (run.shoot("dc-statistics", pic) && darkPixels(pic, screenRect(stats)) < 300)
        run.fail("the statistics show no texts");
    return run.result();
}

} // namespace datalist

TOOL_SCREEN_TEST(DataListOnX11, ShownSortedByATitleClickAndTheStatistics, datalist::pagesOnScreen)

} // namespace dcscreen
