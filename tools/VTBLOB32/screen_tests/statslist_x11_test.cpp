// The Count/Size tool's statistics list and cluster window over the
// program's frame on a real X server (the display named by
// VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window manager:
// an image of single objects and clumps counted, both windows opened by
// their macro commands, read back with xwd and kept as
// blob-screens/statslist-statistics.png and statslist-cluster.png under the
// build's bin folder (or VT_SCREENSHOT_DIR) for a person to look at; each
// window's grid is checked to show text (dark pixels) inside the window.
// Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "frame_fixture.h"
#include "model/record.h"
#include "requests/dispatch.h"
#include "ui/imagewin.h"
#include "vtmcall32.h"

#include "blob.h"
#include "corimg.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"
#include "vttest/screen_child.h"
#include "vttest/x11.h"
#include "vttest/x11_fixture.h"
#include "blob_screen_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace statsscreen {

// Singles of 6 x 6 and clumps of two and three of them, bright on dark.
CORIMG screenImage()
{
    const CORIMG image = CorImgCreateEx(200, 150, 1, IMC_GRAY, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    if (!area)
        return image;
    std::vector<BYTE> row(200);
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 200; ++x) {
            const bool single = (x % 20) >= 4 && (x % 20) < 10 && (y % 20) >= 4 && (y % 20) < 10 && y < 80;
            const bool pair = x >= 20 && x < 32 && y >= 100 && y < 106;
            const bool triple = x >= 60 && x < 78 && y >= 100 && y < 106;
            row[static_cast<size_t>(x)] = static_cast<BYTE>(single || pair || triple ? 220 : 20);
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

// Pixels of the rectangle darker than mid-grey: the grid's text and lines.
int darkPixels(const vttest::XwdPicture& pic, const RECT& r)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (x >= 0 && y >= 0 && x < pic.width && y < pic.height) {
                const uint32_t p = pic.pixels[static_cast<size_t>(y * pic.width + x)];
                if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96)
                    ++n;
            }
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
    using Exec = int(WINAPI*)(HWND, int, void*, ProgressCallback*);
    using Engine = const blob::EngineEntries* (*)();
    auto entry = tool ? reinterpret_cast<Entry>(GetProcAddress(tool, "InterfaceFunction")) : nullptr;
    auto exec = tool ? reinterpret_cast<Exec>(GetProcAddress(tool, "MacroExecFunction")) : nullptr;
    auto engine = tool ? reinterpret_cast<Engine>(GetProcAddress(tool, "BlobEngineEntries")) : nullptr;
    if (!entry || !exec || !engine)
        return 5;
    entry(nullptr, frame, 0, 0, 0, -1, nullptr);
    const blob::EngineEntries* e = engine();
    blob::CountState& d = e->tool().defaults;
    d.rangeCount = 1;
    d.ranges[0].low[0] = 128;
    d.ranges[0].high[0] = 255;
    d.autoRange = 0;
    d.measureObjects = 1;
    d.filterObjects = 0;
    for (int id : {OPXBLB_M_AREA, OPXBLB_M_PERIMETER, OPXBLB_M_CENTRX, OPXBLB_M_CENTRY, OPXBLB_M_DENSITY})
        d.measEnabled[id] = 1;
    vttest::settle(8);

    int failures = 0;
    const auto fail = [&](const char* what) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    };
    if (e->countObjects(-1, -1) != 0)
        fail("the image could not be counted");
    const auto command = [&](int number, LONG value) {
        MacroRequest request {};
        request.size = MACRO_REQUEST_SIZE;
        request.values[request.argCount++] = value;
        ProgressCallback progress = nullptr;
        return exec(frame, number, &request, &progress);
    };
    const auto shoot = [&](const char* name, HWND window) {
        vttest::XwdPicture pic;
        if (!blobscreen::grab(display, pic) || !blobscreen::save(pic, name)) {
            fail("the screen could not be read back and kept");
            return;
        }
        RECT r {};
        GetWindowRect(window, &r);
        r.top += 60; // below the caption, menu and check boxes
        if (darkPixels(pic, r) < 200)
            fail("a table window's grid shows no text");
    };

    if (command(4100, 1) != 0 || !e->tool().statistics) {
        fail("the statistics list did not open");
    } else {
        HWND window = e->tool().statistics;
        MoveWindow(window, 10, 330, 620, 330, TRUE);
        vttest::settle(8);
        shoot("statslist-statistics", window);
        command(4100, 0);
    }
    if (command(4040, 1) != 0 || !e->tool().cluster) {
        fail("the cluster window did not open");
    } else {
        HWND window = e->tool().cluster;
        moveTo(window, 430, 10);
        vttest::settle(8);
        shoot("statslist-cluster", window);
        command(4040, 0);
    }
    std::fflush(stderr);
    return failures == 0 ? 0 : 1;
}

class TableWindowsOnX11 : public vttest::ManagedScreenTest { };

// The process keeps one connection to its X server, so the test runs in a
// process of its own that ends before the server stops.
TEST_F(TableWindowsOnX11, StatisticsAndClusterTablesShow)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(showWindows(m_display)), ::testing::ExitedWithCode(0), "");
}

} // namespace statsscreen
