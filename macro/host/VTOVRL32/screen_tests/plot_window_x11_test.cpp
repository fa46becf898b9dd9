// A plot window on a real X server (an Xvfb of the test's own with a window
// manager, or the display VT_SCREEN_DISPLAY names): a line graph of a
// profile with its title, labels, grid and tics, a bar graph, and a graph
// with large values and its legend (shown whole at the lower left), each
// grabbed and kept as plot-screens/<name>.png under the build's bin folder
// (or VT_SCREENSHOT_DIR) for a person to look at, and checked for the graph
// being drawn over the window.  Skipped when Xvfb, xwd, xwininfo or
// openbox is not installed.
#include "vtovrl32.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"
#include "vttest/screen_child.h"
#include "vttest/widget_shots.h"
#include "vttest/x11_fixture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace plotscreen {

using vttest::darkPixels;
using vttest::fail;

struct Shot {
    const char* name;
    const char* settings;
    int applied;                  // items of the settings text
    double scale = 1, offset = 0; // the values drawn: scale x the profile + offset
    bool legend = false;          // the legend is on
};

void showPlot(HWND owner, const Shot& shot)
{
    const SHORT id = _VtPlotCreate(owner, shot.name);
    if (id <= 0) {
        fail(std::string(shot.name) + ": no plot");
        return;
    }
    double y[60];
    for (int i = 0; i < 60; ++i)
        y[i] = shot.offset + shot.scale * (100 + 80 * std::sin(i / 6.0) + (i % 7) * 3);
    _VtPlotData(id, 1, 5, y, 60);
    if (_VtPlotSet(id, shot.settings) != shot.applied)
        fail(std::string(shot.name) + ": the settings were not all applied");
    _VtPlotShow(id, 1);
    HWND window = nullptr;
    _VtPlotControl(id, 2, &window);
    if (!window) {
        fail(std::string(shot.name) + ": no window");
        _VtPlotDestroy(id);
        return;
    }
    MoveWindow(window, 40, 40, 520, 380, TRUE);
    vttest::settle(8);
    if (const QImage image = vttest::keepShot(window, vttest::shotsFolder(VTOVRL32_BIN_DIR, "plot-screens"), shot.name);
        !image.isNull()) {
        // Axes, tics, grid, labels and the curve: thousands of dark pixels.
        if (darkPixels(image) < 1500)
            fail(std::string(shot.name) + ": the graph is not drawn");
        // The legend in the lower left corner shows whole: nothing of it
        // on the picture's last two rows, and its first letter and marker
        // not on the window's edge (the few columns at the left edge show
        // below as much as above, where no text is).
        if (shot.legend) {
            const int w = image.width(), h = image.height();
            if (darkPixels(image, QRect(4, h - 2, w - 8, 2)) != 0)
                fail(std::string(shot.name) + ": the legend runs into the bottom edge");
            if (darkPixels(image, QRect(0, h - 45, 4, 45)) > darkPixels(image, QRect(0, h / 2 - 45, 4, 45)))
                fail(std::string(shot.name) + ": the legend runs into the left edge");
        }
    }
    _VtPlotDestroy(id);
    vttest::settle(4);
}

int showPlots(const std::string& display)
{
    if (!vttest::installOn(display))
        return 2;
    HWND owner
        = CreateWindow("STATIC", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100, nullptr, nullptr, nullptr, nullptr);
    if (!owner)
        return 3;
    const Shot shots[] = {
        {"plot-line", "title=Intensity profile, x label=Position, y label=Grey value, legend=off, x tics=6", 5},
        {"plot-bars", "bars, axis=on, majortics=on, labeltics=on, frame=on, title=Counts", 6},
        {"plot-legend", "title=Integrated optical density, x label=Distance along the line, y label=Density, legend=on",
            4, 1500, -150000, true},
    };
    for (const Shot& shot : shots)
        showPlot(owner, shot);
    DestroyWindow(owner);
    return vttest::runResult();
}

class PlotWindowOnX11 : public vttest::ManagedScreenTest { };

TEST_F(PlotWindowOnX11, GraphIsDrawnOverTheWindow)
{
    runInOwnProcess(showPlots);
}

} // namespace plotscreen
