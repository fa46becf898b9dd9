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
#include "frame_fixture.h"
#include "model/record.h"
#include "requests/dispatch.h"
#include "ui/imagewin.h"
#include "vtmcall32.h"

#include "blob.h"
#include "classes.h"
#include "corimg.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"
#include "vttest/screen_child.h"
#include "vttest/x11.h"
#include "vttest/x11_fixture.h"
#include "blob_screen_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace classesscreen {

struct Pending {
    const char* caption = nullptr;
    std::function<void(HWND)> drive;
};
Pending g_pending;

// Drives a modal dialog from a timer inside its loop, once it is up.
void CALLBACK onDialogUp(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND dialog = g_pending.caption ? FindWindow(nullptr, g_pending.caption) : nullptr;
    if (!dialog)
        return; // not yet: the timer comes again
    KillTimer(nullptr, id);
    auto drive = std::move(g_pending.drive);
    g_pending = {};
    if (drive)
        drive(dialog);
}

void moveTo(HWND window, int x, int y)
{
    RECT r {};
    GetWindowRect(window, &r);
    MoveWindow(window, x, y, r.right - r.left, r.bottom - r.top, TRUE);
}

// Rows of squares of sides 4, 6, 8 and 10 at 220, and one row of sides 6
// at 150 (the second range).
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
            BYTE v = 20;
            const int band = y / 25, cx = x % 25, cy = y % 25;
            const int side = 4 + 2 * std::min(band, 3);
            if (band < 4 && cx >= 4 && cx < 4 + side && cy >= 4 && cy < 4 + side)
                v = 220;
            if (band == 5 && cx >= 4 && cx < 10 && cy >= 4 && cy < 10)
                v = 150;
            row[static_cast<size_t>(x)] = v;
        }
        CorImgWriteRow(area, y, row.data(), 0);
    }
    CorImgCloseArea(area);
    return image;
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
    using Engine = const blob::EngineEntries* (*)();
    using Classes = const blob::ClassEntries* (*)();
    auto entry = tool ? reinterpret_cast<Entry>(GetProcAddress(tool, "InterfaceFunction")) : nullptr;
    auto engine = tool ? reinterpret_cast<Engine>(GetProcAddress(tool, "BlobEngineEntries")) : nullptr;
    auto classes = tool ? reinterpret_cast<Classes>(GetProcAddress(tool, "BlobClassEntries")) : nullptr;
    if (!entry || !engine || !classes)
        return 5;
    entry(nullptr, frame, 0, 0, 0, -1, nullptr);
    const blob::EngineEntries* e = engine();
    const blob::ClassEntries* c = classes();
    blob::CountState& d = e->tool().defaults;
    d.rangeCount = 2;
    d.ranges[0].low[0] = 200;
    d.ranges[0].high[0] = 255;
    d.ranges[1].low[0] = 100;
    d.ranges[1].high[0] = 199;
    d.autoRange = 0;
    d.measureObjects = 1;
    d.filterObjects = 0;
    d.outlineMode = 6;
    std::fill(std::begin(d.measEnabled), std::end(d.measEnabled), 0);
    for (int id : {OPXBLB_M_AREA, OPXBLB_M_PERIMETER})
        d.measEnabled[id] = 1;
    vttest::settle(8);

    int failures = 0;
    const auto fail = [&](const char* what) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    };
    if (e->countObjects(-1, -1) != 0)
        fail("the image could not be counted");
    blob::CountState* r = e->recordOf(image);
    if (!r)
        return 6;
    const auto shoot = [&](const char* name, HWND window) {
        vttest::XwdPicture pic;
        if (!blobscreen::grab(display, pic) || !blobscreen::save(pic, name)) {
            fail("the screen could not be read back and kept");
            return;
        }
        RECT box {};
        GetWindowRect(window, &box);
        box.top += 50; // below the caption and the menu
        if (darkPixels(pic, box) < 200)
            fail("a table window's grid shows no text");
    };

    // Four classes of area 0-25-50-75-100: the squares of 16, 36, 64 and
    // 100 pixels fall into one class each.
    r->classKind = 0;
    r->classCount = 4;
    r->xMeasurement = OPXBLB_M_AREA;
    const float bounds[] = {0, 25, 50, 75, 100};
    std::copy(std::begin(bounds), std::end(bounds), r->classBounds);
    c->classColumns() = 511;
    c->showClassTable(r, 0);
    if (HWND window = e->tool().classesTable) {
        MoveWindow(window, 10, 330, 1000, 260, TRUE);
        vttest::settle(8);
        shoot("classes-table", window);
        DestroyWindow(window);
    } else {
        fail("the class table did not open");
    }
    c->rangeColumns() = 7;
    c->showClassTable(r, 2);
    if (HWND window = e->tool().rangeStatistics) {
        MoveWindow(window, 430, 10, 590, 200, TRUE);
        vttest::settle(8);
        shoot("classes-ranges", window);
        DestroyWindow(window);
    } else {
        fail("the range table did not open");
    }

    // The option dialogs over the counted image, cancelled after the picture.
    r->classifierFlags[OPXBLB_M_AREA] = 1;
    r->classifierFlags[OPXBLB_M_PERIMETER] = 1;
    r->iterations = 1;
    bool autoShown = false;
    g_pending = {"自動分類", [&](HWND dialog) {
                     autoShown = true;
                     moveTo(dialog, 440, 340);
                     vttest::XwdPicture pic;
                     if (!blobscreen::grab(display, pic) || !blobscreen::save(pic, "classes-auto"))
                         fail("the screen could not be read back and kept");
                     SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                 }};
    SetTimer(nullptr, 0, 100, onDialogUp);
    c->runAutoClassDialog(frame);
    if (!autoShown)
        fail("the automatic classification dialog did not come up");
    bool singleShown = false;
    g_pending = {"単一変数によるクラス", [&](HWND dialog) {
                     singleShown = true;
                     moveTo(dialog, 440, 340);
                     vttest::XwdPicture pic;
                     if (!blobscreen::grab(display, pic) || !blobscreen::save(pic, "classes-single"))
                         fail("the screen could not be read back and kept");
                     SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                 }};
    SetTimer(nullptr, 0, 100, onDialogUp);
    c->runSingleClassDialog(frame);
    if (!singleShown)
        fail("the single-variable dialog did not come up");
    std::fflush(stderr);
    return failures == 0 ? 0 : 1;
}

class ClassTablesOnX11 : public vttest::ManagedScreenTest { };

// The process keeps one connection to its X server, so the test runs in a
// process of its own that ends before the server stops.
TEST_F(ClassTablesOnX11, ClassAndRangeTablesShow)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(showWindows(m_display)), ::testing::ExitedWithCode(0), "");
}

} // namespace classesscreen
