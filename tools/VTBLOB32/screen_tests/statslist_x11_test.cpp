// The Count/Size tool's statistics list and cluster window over the
// program's frame on a real X server (the display named by
// VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window manager:
// an image of single objects and clumps counted, both windows opened by
// their macro commands, read back with xwd and kept as
// blob-screens/statslist-statistics.png and statslist-cluster.png under the
// build's bin folder (or VT_SCREENSHOT_DIR) for a person to look at; each
// window's grid is checked to show text (dark pixels) inside the window.
// Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "blob_screen_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace statsscreen {

// Singles of 6 x 6 and clumps of two and three of them, bright on dark.
CORIMG screenImage()
{
    return blobscreen::greyImage(200, 150, [](int x, int y) {
        const bool single = (x % 20) >= 4 && (x % 20) < 10 && (y % 20) >= 4 && (y % 20) < 10 && y < 80;
        const bool pair = x >= 20 && x < 32 && y >= 100 && y < 106;
        const bool triple = x >= 60 && x < 78 && y >= 100 && y < 106;
        return single || pair || triple ? 220 : 20;
    });
}

int showWindows(const std::string& display)
{
    blobscreen::ToolScreen run(display);
    if (const int code = run.open(&screenImage))
        return code;
    const MacroExecFunctionProc exec = run.macro;
    HWND frame = run.frame;
    const blob::EngineEntries* e = run.engine;
    blob::CountState& d = e->tool().defaults;
    blobscreen::setRanges(d, {{128, 255}});
    d.measureObjects = 1;
    d.filterObjects = 0;
    for (int id : {OPXBLB_M_AREA, OPXBLB_M_PERIMETER, OPXBLB_M_CENTRX, OPXBLB_M_CENTRY, OPXBLB_M_DENSITY})
        d.measEnabled[id] = 1;
    vttest::settle(8);

    if (e->countObjects(-1, -1) != 0)
        run.fail("the image could not be counted");
    const auto command = [&](int number, LONG value) {
        MacroRequest request {};
        request.size = MACRO_REQUEST_SIZE;
        request.values[request.argCount++] = value;
        ProgressCallback progress = nullptr;
        return exec(frame, number, &request, &progress);
    };
    const auto shoot = [&](const char* name, HWND window) {
        vttest::XwdPicture pic;
        if (!run.shoot(name, pic))
            return;
        RECT r {};
        GetWindowRect(window, &r);
        r.top += 60; // below the caption, menu and check boxes
        if (blobscreen::darkPixels(pic, r) < 200)
            run.fail("a table window's grid shows no text");
    };

    if (command(4100, 1) != 0 || !e->tool().statistics) {
        run.fail("the statistics list did not open");
    } else {
        HWND window = e->tool().statistics;
        MoveWindow(window, 10, 330, 620, 330, TRUE);
        vttest::settle(8);
        shoot("statslist-statistics", window);
        command(4100, 0);
    }
    if (command(4040, 1) != 0 || !e->tool().cluster) {
        run.fail("the cluster window did not open");
    } else {
        HWND window = e->tool().cluster;
        blobscreen::moveTo(window, 430, 10);
        vttest::settle(8);
        shoot("statslist-cluster", window);
        command(4040, 0);
    }
    return run.result();
}

TOOL_SCREEN_TEST(TableWindowsOnX11, StatisticsAndClusterTablesShow, showWindows)

} // namespace statsscreen
