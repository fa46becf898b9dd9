// The Count/Size tool's object window and data list over the program's
// frame on a real X server (the display named by VT_SCREEN_DISPLAY, else an
// Xvfb of the test's own) with a window manager: six objects of two ranges
// counted, the object window on one of them and the data list sorted by
// area, each read back with xwd and kept as blob-screens/objectwin-*.png
// under the build's bin folder (or VT_SCREENSHOT_DIR) for a person to look
// at; the data list's grid is checked to show its rows.
// Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "blob_screen_fixture.h"
#include "datalist.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace objectwinscreen {

// Three boxes of 120 (range 1) above three of 220 (range 2) on 30.
CORIMG screenImage()
{
    struct Box {
        int left, top, right, bottom, value;
    };
    static const Box list[] = {{20, 20, 39, 39, 120}, {60, 15, 99, 44, 120}, {120, 25, 134, 34, 120},
        {20, 80, 49, 119, 220}, {70, 90, 79, 99, 220}, {110, 70, 169, 129, 220}};
    return blobscreen::greyImage(200, 150, [](int x, int y) {
        int v = 30;
        for (const Box& b : list)
            if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom)
                v = b.value;
        return v;
    });
}

// Pixels inside r that differ from the colour of its top-left corner.
int inked(const vttest::XwdPicture& pic, const RECT& r)
{
    if (r.left < 0 || r.top < 0 || r.right > pic.width || r.bottom > pic.height || r.left >= r.right)
        return 0;
    const uint32_t ground = pic.pixels[static_cast<size_t>((r.top + 2) * pic.width + r.left + 2)] & 0xFFFFFF;
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += (pic.pixels[static_cast<size_t>(y * pic.width + x)] & 0xFFFFFF) != ground;
    return n;
}

int showWindows(const std::string& display)
{
    blobscreen::ToolScreen run(display);
    const blob::DataListEntries* d = nullptr;
    if (const int code = run.open(&screenImage, "BlobDataListEntries", d))
        return code;
    const CORIMG image = run.image;
    const blob::EngineEntries* e = run.engine;

    blob::CountState& def = e->tool().defaults;
    for (LONG& s : def.sets)
        s = 0;
    std::memset(def.measEnabled, 0, sizeof def.measEnabled);
    for (int id : {OPXBLB_M_AREA, OPXBLB_M_CENTRX, OPXBLB_M_CENTRY, OPXBLB_M_DENSITY, OPXBLB_M_PERIMETER})
        def.measEnabled[id] = 1;
    for (auto& pair : def.filterRange) {
        pair[0] = 0.0f;
        pair[1] = 1e30f;
    }
    blobscreen::setRanges(def, {{100, 150}, {200, 255}});
    // Red for range 1, blue for range 2 (blue, green, red bytes).
    const uint8_t colours[2][3] = {{0, 0, 255}, {255, 0, 0}};
    for (int r = 0; r < 2; ++r)
        std::memcpy(def.ranges[r].colour, colours[r], 3);
    def.measureObjects = 1;
    def.filterObjects = 0;
    def.overwrite = 1;
    def.minArea = 0;
    def.outlineMode = 1;
    def.labelMode = 1;
    def.showMeasureGraphics = 1;
    def.drawScale = 1.0f;
    vttest::settle(8);

    if (e->countObjects(-1, -1) != 0)
        run.fail("the objects were not counted");
    vttest::settle(8);

    d->openObjectWindow(1, 1);
    HWND objects = e->tool().objectWindow;
    if (!objects) {
        run.fail("the object window did not open");
    } else {
        blobscreen::moveTo(objects, 430, 10);
        vttest::XwdPicture pic;
        if (run.shoot("objectwin-object-window", pic)) {
            RECT list {};
            GetWindowRect(GetDlgItem(objects, 1031), &list);
            if (inked(pic, list) < 200)
                run.fail("the object window's list shows no lines");
        }
    }

    blob::CountState* record = e->recordOf(image);
    if (record)
        record->sortKey = 0x100 | OPXBLB_M_AREA;
    d->openDataList();
    HWND list = e->tool().dataList;
    if (!list) {
        run.fail("the data list did not open");
    } else {
        MoveWindow(list, 20, 340, 620, 300, TRUE);
        vttest::settle(8);
        vttest::XwdPicture pic;
        if (run.shoot("objectwin-data-list", pic)) {
            RECT grid {};
            GetWindowRect(GetDlgItem(list, 1068), &grid);
            if (inked(pic, grid) < 500)
                run.fail("the data list's grid shows no rows");
        }
    }
    return run.result();
}

TOOL_SCREEN_TEST(ObjectWindowsOnX11, TheObjectWindowAndTheDataListShow, showWindows)

} // namespace objectwinscreen
