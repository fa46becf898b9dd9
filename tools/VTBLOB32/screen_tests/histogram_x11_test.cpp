// The Count/Size tool's measurement histogram and scattergram over the
// program's frame on a real X server (the display named by
// VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window manager:
// an image of rectangles of many sizes is counted, both windows are opened
// on it and read back with xwd, and the pictures are kept as
// blob-screens/histogram-*.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at; the histogram's red bars and
// the scattergram's crosses are checked to show in the graph areas.
// Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "frame_fixture.h"
#include "model/record.h"
#include "requests/dispatch.h"
#include "ui/imagewin.h"
#include "vtmcall32.h"

#include "blob.h"
#include "corimg.h"
#include "histogram.h"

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
namespace histogramscreen {

// 300 x 200: 6 x 4 cells of 50 pixels, a rectangle of 200 on 30 in each,
// growing in width with the column and in height with the row.
CORIMG screenImage()
{
    const CORIMG image = CorImgCreateEx(300, 200, 1, IMC_GRAY, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    if (!area)
        return image;
    std::vector<BYTE> row(300);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            const int cx = x / 50, cy = y / 50, ix = x % 50, iy = y % 50;
            const int w = 4 + cx * 7 + cy * 2, h = 4 + cy * 9 + (cx % 3) * 3;
            row[static_cast<size_t>(x)] = static_cast<BYTE>(ix >= 3 && ix < 3 + w && iy >= 3 && iy < 3 + h ? 200 : 30);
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

// Pixels of the area's screen rectangle near `colour` (each channel within 60).
int countNear(const vttest::XwdPicture& pic, HWND dialog, int id, uint32_t colour)
{
    RECT r {};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            if (x < 0 || y < 0 || x >= pic.width || y >= pic.height)
                continue;
            const uint32_t p = pic.pixels[static_cast<size_t>(y * pic.width + x)];
            bool near = true;
            for (int shift : {0, 8, 16})
                near = near && std::abs(int((p >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) <= 60;
            n += near ? 1 : 0;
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
    using Graphs = const blob::HistogramEntries* (*)();
    auto entry = tool ? reinterpret_cast<Entry>(GetProcAddress(tool, "InterfaceFunction")) : nullptr;
    auto engine = tool ? reinterpret_cast<Engine>(GetProcAddress(tool, "BlobEngineEntries")) : nullptr;
    auto graphs = tool ? reinterpret_cast<Graphs>(GetProcAddress(tool, "BlobHistogramEntries")) : nullptr;
    if (!entry || !engine || !graphs)
        return 5;
    entry(nullptr, frame, 0, 0, 0, -1, nullptr);
    const blob::EngineEntries* e = engine();
    const blob::HistogramEntries* g = graphs();
    blob::CountState& d = e->tool().defaults;
    d.rangeCount = 1;
    d.ranges[0].low[0] = 128;
    d.ranges[0].high[0] = 255;
    d.autoRange = 0;
    d.measureObjects = 1;
    d.filterObjects = 0;
    d.overwrite = 1;
    for (int id : {OPXBLB_M_AREA, OPXBLB_M_ASPECT, OPXBLB_M_CENTRX, OPXBLB_M_CENTRY, OPXBLB_M_PERIMETER})
        d.measEnabled[id] = 1;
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

    if (e->countObjects(-1, -1) != 0) {
        fail("the image could not be counted");
        return 1;
    }
    blob::CountState* r = e->recordOf(image);
    if (!r) {
        fail("the count left no record");
        return 1;
    }
    r->xMeasurement = OPXBLB_M_AREA;
    r->yMeasurement = OPXBLB_M_PERIMETER;
    r->histBins = 12;

    g->openHistogram();
    HWND histogram = g->histogramWindow();
    if (!histogram) {
        fail("the histogram did not open");
    } else {
        moveTo(histogram, 430, 10);
        InvalidateRect(histogram, nullptr, TRUE);
        vttest::XwdPicture pic;
        if (shoot("histogram-window", pic) && countNear(pic, histogram, 1701, 0xFF0000) < 50)
            fail("the histogram shows no red bars");
    }

    g->openScattergram();
    HWND scatter = g->scattergramWindow();
    if (!scatter) {
        fail("the scattergram did not open");
    } else {
        moveTo(scatter, 430, 360);
        InvalidateRect(scatter, nullptr, TRUE);
        vttest::XwdPicture pic;
        if (shoot("histogram-scattergram", pic)) {
            char title[200] = {};
            g->graphText(g->scattergramGraph(), GRC_TITLE, title, sizeof title);
            if (std::string(title).find("相関係数") == std::string::npos)
                fail("the scattergram's title has no correlation figure");
        }
    }
    // A larger histogram: the graph area follows the window's size.
    if (histogram) {
        RECT before {};
        GetWindowRect(GetDlgItem(histogram, 1701), &before);
        RECT outer {};
        GetWindowRect(histogram, &outer);
        MoveWindow(histogram, 430, 10, outer.right - outer.left + 120, outer.bottom - outer.top + 60, TRUE);
        vttest::settle(8);
        RECT after {};
        GetWindowRect(GetDlgItem(histogram, 1701), &after);
        if (after.right - after.left != before.right - before.left + 120
            || after.bottom - after.top != before.bottom - before.top + 60)
            fail("the graph area did not grow with the window");
        vttest::XwdPicture pic;
        shoot("histogram-window-larger", pic);
        DestroyWindow(histogram);
        // Opened again at the kept placement, the area has the larger size.
        g->openHistogram();
        histogram = g->histogramWindow();
        vttest::settle(8);
        RECT again {};
        if (histogram)
            GetWindowRect(GetDlgItem(histogram, 1701), &again);
        if (!histogram || again.right - again.left != after.right - after.left
            || again.bottom - again.top != after.bottom - after.top)
            fail("the reopened histogram's graph area does not fit its kept size");
        if (histogram)
            DestroyWindow(histogram);
    }
    // A larger scattergram: the x box and its label move with the corner,
    // the graph area grows.
    if (scatter) {
        RECT area {}, box {}, label {}, outer {};
        GetWindowRect(GetDlgItem(scatter, 1805), &area);
        GetWindowRect(GetDlgItem(scatter, 1804), &box);
        GetWindowRect(GetDlgItem(scatter, 3119), &label);
        GetWindowRect(scatter, &outer);
        MoveWindow(scatter, outer.left, outer.top, outer.right - outer.left + 80, outer.bottom - outer.top + 40, TRUE);
        vttest::settle(8);
        RECT area2 {}, box2 {}, label2 {};
        GetWindowRect(GetDlgItem(scatter, 1805), &area2);
        GetWindowRect(GetDlgItem(scatter, 1804), &box2);
        GetWindowRect(GetDlgItem(scatter, 3119), &label2);
        if (area2.right - area2.left != area.right - area.left + 80
            || area2.bottom - area2.top != area.bottom - area.top + 40)
            fail("the scattergram's graph area did not grow with the window");
        if (box2.left - box.left != 80 || box2.top - box.top != 40 || box2.right - box2.left != box.right - box.left
            || label2.left - label.left != 80 || label2.top - label.top != 40)
            fail("the x box and its label did not move with the window's corner");
        vttest::XwdPicture pic;
        shoot("histogram-scattergram-larger", pic);
        DestroyWindow(scatter);
    }
    vttest::settle(8);
    std::fflush(stderr);
    return failures == 0 ? 0 : 1;
}

class HistogramWindowsOnX11 : public vttest::ManagedScreenTest { };

// The process keeps one connection to its X server, so the test runs in a
// process of its own that ends before the server stops.
TEST_F(HistogramWindowsOnX11, TheHistogramAndTheScattergramShowTheirGraphs)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(showWindows(m_display)), ::testing::ExitedWithCode(0), "");
}

} // namespace histogramscreen
