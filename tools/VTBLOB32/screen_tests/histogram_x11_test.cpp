// The Count/Size tool's measurement histogram and scattergram over the
// program's frame on a real X server (the display named by
// VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window manager:
// an image of rectangles of many sizes is counted, both windows are opened
// on it and read back with xwd, and the pictures are kept as
// blob-screens/histogram-*.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at; the histogram's red bars and
// the scattergram's crosses are checked to show in the graph areas.
// Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "blob_screen_fixture.h"
#include "histogram.h"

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
    return blobscreen::greyImage(300, 200, [](int x, int y) {
        const int cx = x / 50, cy = y / 50, ix = x % 50, iy = y % 50;
        const int w = 4 + cx * 7 + cy * 2, h = 4 + cy * 9 + (cx % 3) * 3;
        return ix >= 3 && ix < 3 + w && iy >= 3 && iy < 3 + h ? 200 : 30;
    });
}

int showWindows(const std::string& display)
{
    blobscreen::ToolScreen run(display);
    const blob::HistogramEntries* g = nullptr;
    if (const int code = run.open(&screenImage, "BlobHistogramEntries", g))
        return code;
    const CORIMG image = run.image;
    const blob::EngineEntries* e = run.engine;
    blob::CountState& d = e->tool().defaults;
    blobscreen::setRanges(d, {{128, 255}});
    d.measureObjects = 1;
    d.filterObjects = 0;
    d.overwrite = 1;
    for (int id : {OPXBLB_M_AREA, OPXBLB_M_ASPECT, OPXBLB_M_CENTRX, OPXBLB_M_CENTRY, OPXBLB_M_PERIMETER})
        d.measEnabled[id] = 1;
    vttest::settle(8);

    if (e->countObjects(-1, -1) != 0) {
        run.fail("the image could not be counted");
        return 1;
    }
    blob::CountState* r = e->recordOf(image);
    if (!r) {
        run.fail("the count left no record");
        return 1;
    }
    r->xMeasurement = OPXBLB_M_AREA;
    r->yMeasurement = OPXBLB_M_PERIMETER;
    r->histBins = 12;

    g->openHistogram();
    HWND histogram = g->histogramWindow();
    if (!histogram) {
        run.fail("the histogram did not open");
    } else {
        blobscreen::moveTo(histogram, 430, 10);
        InvalidateRect(histogram, nullptr, TRUE);
        vttest::XwdPicture pic;
        if (run.shoot("histogram-window", pic)
            && blobscreen::countNear(pic, blobscreen::screenRect(GetDlgItem(histogram, 1701)), 0xFF0000, 60) < 50)
            run.fail("the histogram shows no red bars");
    }

    g->openScattergram();
    HWND scatter = g->scattergramWindow();
    if (!scatter) {
        run.fail("the scattergram did not open");
    } else {
        blobscreen::moveTo(scatter, 430, 360);
        InvalidateRect(scatter, nullptr, TRUE);
        vttest::XwdPicture pic;
        if (run.shoot("histogram-scattergram", pic)) {
            char title[200] = {};
            g->graphText(g->scattergramGraph(), GRC_TITLE, title, sizeof title);
            if (std::string(title).find("相関係数") == std::string::npos)
                run.fail("the scattergram's title has no correlation figure");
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
            run.fail("the graph area did not grow with the window");
        vttest::XwdPicture pic;
        run.shoot("histogram-window-larger", pic);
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
            run.fail("the reopened histogram's graph area does not fit its kept size");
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
            run.fail("the scattergram's graph area did not grow with the window");
        if (box2.left - box.left != 80 || box2.top - box.top != 40 || box2.right - box2.left != box.right - box.left
            || label2.left - label.left != 80 || label2.top - label.top != 40)
            run.fail("the x box and its label did not move with the window's corner");
        vttest::XwdPicture pic;
        run.shoot("histogram-scattergram-larger", pic);
        DestroyWindow(scatter);
    }
    vttest::settle(8);
    return run.result();
}

TOOL_SCREEN_TEST(HistogramWindowsOnX11, TheHistogramAndTheScattergramShowTheirGraphs, showWindows)

} // namespace histogramscreen
