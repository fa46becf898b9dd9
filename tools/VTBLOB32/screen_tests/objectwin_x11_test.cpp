// The Count/Size tool's object window and data list over the program's
// frame on a real X server (the display named by VT_SCREEN_DISPLAY, else an
// Xvfb of the test's own) with a window manager: six objects of two ranges
// counted, the object window on one of them and the data list sorted by
// area, each read back with xwd and kept as blob-screens/objectwin-*.png
// under the build's bin folder (or VT_SCREENSHOT_DIR) for a person to look
// at; the data list's grid is checked to show its rows.
// Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "frame_fixture.h"
#include "model/record.h"
#include "requests/dispatch.h"
#include "ui/imagewin.h"
#include "vtmcall32.h"

#include "blob.h"
#include "corimg.h"
#include "datalist.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"
#include "vttest/screen_child.h"
#include "vttest/x11.h"
#include "vttest/x11_fixture.h"
#include "blob_screen_fixture.h"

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
    const CORIMG image = CorImgCreateEx(200, 150, 1, IMC_GRAY, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    if (!area)
        return image;
    struct Box {
        int left, top, right, bottom, value;
    };
    const Box list[] = {{20, 20, 39, 39, 120}, {60, 15, 99, 44, 120}, {120, 25, 134, 34, 120}, {20, 80, 49, 119, 220},
        {70, 90, 79, 99, 220}, {110, 70, 169, 129, 220}};
    std::vector<BYTE> row(200);
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 200; ++x) {
            BYTE v = 30;
            for (const Box& b : list)
                if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom)
                    v = static_cast<BYTE>(b.value);
            row[static_cast<size_t>(x)] = v;
        }
        CorImgWriteRow(area, y, row.data(), 0);
    }
    CorImgCloseArea(area);
    return image;
}

void moveTo(HWND window, int x, int y)
{
    RECT r {};
    GetWindowRect(window, &r);
    MoveWindow(window, x, y, r.right - r.left, r.bottom - r.top, TRUE);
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
    if (!vttest::installOn(display))
        return 2;
    HWND frame = nullptr;
    openImageFrame(frame);
    if (!frame)
        return 3;
    MoveWindow(frame, 0, 0, 420, 320, TRUE);
    ShowWindow(frame, SW_SHOW);
    InitIpcPrivate(frame, nullptr);
    SetMacroCommandHandler(&DispatchMacroCommand);
    const CORIMG image = screenImage();
    HWND view = OpenImageWindow(nullptr, image, nullptr, 0);
    if (!view)
        return 4;
    HMODULE tool = LoadLibrary("VTBLOB32");
    using Entry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
    auto entry = tool ? reinterpret_cast<Entry>(GetProcAddress(tool, "InterfaceFunction")) : nullptr;
    using Engine = const blob::EngineEntries* (*)();
    using Table = const blob::DataListEntries* (*)();
    auto engine = tool ? reinterpret_cast<Engine>(GetProcAddress(tool, "BlobEngineEntries")) : nullptr;
    auto table = tool ? reinterpret_cast<Table>(GetProcAddress(tool, "BlobDataListEntries")) : nullptr;
    if (!entry || !engine || !table)
        return 5;
    entry(nullptr, frame, 0, 0, 0, -1, nullptr);
    const blob::EngineEntries* e = engine();
    const blob::DataListEntries* d = table();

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
    def.rangeCount = 2;
    def.ranges[0].low[0] = 100;
    def.ranges[0].high[0] = 150;
    def.ranges[1].low[0] = 200;
    def.ranges[1].high[0] = 255;
    // Red for range 1, blue for range 2 (blue, green, red bytes).
    const uint8_t colours[2][3] = {{0, 0, 255}, {255, 0, 0}};
    for (int r = 0; r < 2; ++r)
        std::memcpy(def.ranges[r].colour, colours[r], 3);
    def.autoRange = 0;
    def.measureObjects = 1;
    def.filterObjects = 0;
    def.overwrite = 1;
    def.minArea = 0;
    def.outlineMode = 1;
    def.labelMode = 1;
    def.showMeasureGraphics = 1;
    def.drawScale = 1.0f;
    vttest::settle(8);

    int failures = 0;
    const auto fail = [&](const char* what) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    };
    const auto shoot = [&](const char* name, vttest::XwdPicture& pic) {
        if (!blobscreen::grab(display, pic) || !blobscreen::save(pic, name)) {
            fail("the screen could not be read back and kept");
            return false;
        }
        return true;
    };

    if (e->countObjects(-1, -1) != 0)
        fail("the objects were not counted");
    vttest::settle(8);

    d->openObjectWindow(1, 1);
    HWND objects = e->tool().objectWindow;
    if (!objects) {
        fail("the object window did not open");
    } else {
        moveTo(objects, 430, 10);
        vttest::XwdPicture pic;
        if (shoot("objectwin-object-window", pic)) {
            RECT list {};
            GetWindowRect(GetDlgItem(objects, 1031), &list);
            if (inked(pic, list) < 200)
                fail("the object window's list shows no lines");
        }
    }

    blob::CountState* record = e->recordOf(image);
    if (record)
        record->sortKey = 0x100 | OPXBLB_M_AREA;
    d->openDataList();
    HWND list = e->tool().dataList;
    if (!list) {
        fail("the data list did not open");
    } else {
        MoveWindow(list, 20, 340, 620, 300, TRUE);
        vttest::settle(8);
        vttest::XwdPicture pic;
        if (shoot("objectwin-data-list", pic)) {
            RECT grid {};
            GetWindowRect(GetDlgItem(list, 1068), &grid);
            if (inked(pic, grid) < 500)
                fail("the data list's grid shows no rows");
        }
    }
    std::fflush(stderr);
    return failures == 0 ? 0 : 1;
}

class ObjectWindowsOnX11 : public vttest::ManagedScreenTest { };

// The process keeps one connection to its X server, so the test runs in a
// process of its own that ends before the server stops.
TEST_F(ObjectWindowsOnX11, TheObjectWindowAndTheDataListShow)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(showWindows(m_display)), ::testing::ExitedWithCode(0), "");
}

} // namespace objectwinscreen
