// The Count/Size tool's class table and range table over the program's
// frame on a real X server (the display named by VT_SCREEN_DISPLAY, else an
// Xvfb of the test's own) with a window manager: squares of four sizes
// counted in two intensity ranges, the single-variable classes of their
// areas shown with every column, and the table of the two ranges; read back
// with xwd and kept as blob-screens/classes-table.png and
// classes-ranges.png under the build's bin folder (or VT_SCREENSHOT_DIR) for
// a person to look at; each grid is checked to show text (dark pixels)
// inside its window.  Skipped when Xvfb, xwd, xwininfo or openbox is not
// installed.
#include "blob_screen_fixture.h"
#include "classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace classesscreen {

// Rows of squares of sides 4, 6, 8 and 10 at 220, and one row of sides 6
// at 150 (the second range).
CORIMG screenImage()
{
    return blobscreen::greyImage(200, 150, [](int x, int y) {
        int v = 20;
        const int band = y / 25, cx = x % 25, cy = y % 25;
        const int side = 4 + 2 * std::min(band, 3);
        if (band < 4 && cx >= 4 && cx < 4 + side && cy >= 4 && cy < 4 + side)
            v = 220;
        if (band == 5 && cx >= 4 && cx < 10 && cy >= 4 && cy < 10)
            v = 150;
        return v;
    });
}

int showWindows(const std::string& display)
{
    blobscreen::ToolScreen run(display);
    const blob::ClassEntries* c = nullptr;
    if (const int code = run.open(&screenImage, "BlobClassEntries", c))
        return code;
    HWND frame = run.frame;
    const CORIMG image = run.image;
    const blob::EngineEntries* e = run.engine;
    blob::CountState& d = e->tool().defaults;
    blobscreen::setRanges(d, {{200, 255}, {100, 199}});
    d.measureObjects = 1;
    d.filterObjects = 0;
    d.outlineMode = 6;
    std::fill(std::begin(d.measEnabled), std::end(d.measEnabled), 0);
    for (int id : {OPXBLB_M_AREA, OPXBLB_M_PERIMETER})
        d.measEnabled[id] = 1;
    vttest::settle(8);

    if (e->countObjects(-1, -1) != 0)
        run.fail("the image could not be counted");
    blob::CountState* r = e->recordOf(image);
    if (!r)
        return 6;
    // The table of `kind` shown at `place` (left, top, width, height), kept
    // as `name` and closed.
    const auto showTable = [&](int kind, HWND blob::Tool::*open, RECT place, const char* name, const char* missing) {
        c->showClassTable(r, kind);
        HWND window = e->tool().*open;
        if (!window) {
            run.fail(missing);
            return;
        }
        MoveWindow(window, place.left, place.top, place.right, place.bottom, TRUE);
        vttest::settle(8);
        vttest::XwdPicture pic;
        if (run.shoot(name, pic)) {
            RECT box {};
            GetWindowRect(window, &box);
            box.top += 50; // below the caption and the menu
            if (blobscreen::darkPixels(pic, box) < 200)
                run.fail("a table window's grid shows no text");
        }
        DestroyWindow(window);
    };

    // Four classes of area 0-25-50-75-100: the squares of 16, 36, 64 and
    // 100 pixels fall into one class each.
    r->classKind = 0;
    r->classCount = 4;
    r->xMeasurement = OPXBLB_M_AREA;
    const float bounds[] = {0, 25, 50, 75, 100};
    std::copy(std::begin(bounds), std::end(bounds), r->classBounds);
    c->classColumns() = 511;
    showTable(0, &blob::Tool::classesTable, {10, 330, 1000, 260}, "classes-table", "the class table did not open");
    c->rangeColumns() = 7;
    showTable(2, &blob::Tool::rangeStatistics, {430, 10, 590, 200}, "classes-ranges", "the range table did not open");

    // The option dialogs over the counted image, cancelled after the picture.
    r->classifierFlags[OPXBLB_M_AREA] = 1;
    r->classifierFlags[OPXBLB_M_PERIMETER] = 1;
    r->iterations = 1;
    if (!run.showModal("自動分類", "classes-auto", {440, 340}, IDCANCEL, [&] { c->runAutoClassDialog(frame); }))
        run.fail("the automatic classification dialog did not come up");
    if (!run.showModal(
            "単一変数によるクラス", "classes-single", {440, 340}, IDCANCEL, [&] { c->runSingleClassDialog(frame); }))
        run.fail("the single-variable dialog did not come up");
    return run.result();
}

TOOL_SCREEN_TEST(ClassTablesOnX11, ClassAndRangeTablesShow, showWindows)

} // namespace classesscreen
