// The population-density window over the program's frame on a real X server
// (the display named by VT_SCREEN_DISPLAY, else an Xvfb of the test's own)
// with a window manager: two sites loaded from an outline file over an
// image of counted objects, the table window beside the image window, read
// back with xwd and kept as blob-screens/popdens-window.png under the
// build's bin folder (or VT_SCREENSHOT_DIR) for a person to look at; the
// sites' outlines are checked to show in the label colour on the image
// window, and to be gone once the window is closed.
// Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "blob_screen_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace popdensscreen {

constexpr int kShowPopDens = 4105;

// 200 x 150, background 30; twelve 6 x 6 objects of 200 in a row pair.
CORIMG screenImage()
{
    return blobscreen::greyImage(200, 150, [](int x, int y) {
        const bool object = (x % 30) >= 10 && (x % 30) < 16 && ((y >= 30 && y < 36) || (y >= 100 && y < 106));
        return object && x < 180 ? 200 : 30;
    });
}

std::string le16(int v)
{
    return std::string {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// Two rectangular sites: (5, 20)-(94, 49) and (100, 90)-(189, 119).
std::string sitesBytes()
{
    std::string bytes = le16(0) + "VtWin Blob Outline \r\nv30\r\n" + le16(2);
    const int boxes[2][4] = {{5, 20, 94, 49}, {100, 90, 189, 119}};
    for (const auto& b : boxes) {
        std::vector<std::pair<int, int>> p;
        for (int x = b[0]; x <= b[2]; ++x)
            p.emplace_back(x, b[1]);
        for (int y = b[1] + 1; y <= b[3]; ++y)
            p.emplace_back(b[2], y);
        for (int x = b[2] - 1; x >= b[0]; --x)
            p.emplace_back(x, b[3]);
        for (int y = b[3] - 1; y > b[1]; --y)
            p.emplace_back(b[0], y);
        p.emplace_back(b[0], b[1]);
        bytes += le16(static_cast<int>(p.size()));
        for (const auto& [x, y] : p)
            bytes += le16(x) + le16(y);
    }
    return bytes;
}

int showWindow(const std::string& display)
{
    blobscreen::ToolScreen run(display);
    if (const int code = run.open(&screenImage))
        return code;
    const MacroExecFunctionProc macro = run.macro;
    HWND frame = run.frame;
    HWND view = run.view;
    const blob::EngineEntries* e = run.engine;
    blob::CountState& d = e->tool().defaults;
    blobscreen::setRanges(d, {{128, 255}});
    d.overwrite = 1;
    d.showMeasureGraphics = 1;
    d.outlineMode = 1;
    d.labelMode = 0;  // the objects unnumbered: only the sites carry labels
    d.labelColor = 2; // green labels and sites, apart from the red objects
    d.drawScale = 1.0f;
    vttest::settle(8);

    if (e->countObjects(-1, -1) != 0)
        run.fail("the objects were not counted");
    char folder[] = "/tmp/vtblob-popscreen-XXXXXX";
    if (!mkdtemp(folder))
        return 6;
    const std::string file = std::string(folder) + "/sites.out";
    std::ofstream(file, std::ios::binary) << sitesBytes();

    MacroRequest request {};
    request.size = MACRO_REQUEST_SIZE;
    request.argCount = 2;
    request.values[0] = reinterpret_cast<LONG_PTR>(file.c_str());
    request.flags[0] = MACRO_ARG_IN_TEXT;
    request.sizes[0] = -1;
    request.values[1] = 1;
    ProgressCallback progress = nullptr;
    if (macro(frame, kShowPopDens, &request, &progress) != 0)
        run.fail("the sites file was not loaded");
    HWND window = e->tool().popDensity;
    const uint32_t siteColour = 0x00FF00; // palette entry 2, (0, 255, 0)
    if (!window) {
        run.fail("the population density window did not open");
    } else {
        MoveWindow(window, 20, 340, 600, 260, TRUE);
        InvalidateRect(view, nullptr, TRUE);
        vttest::settle(8);
        vttest::XwdPicture pic;
        if (run.shoot("popdens-window", pic)) {
            RECT r {};
            GetWindowRect(view, &r);
            // Two outlines of 90 x 30: about 470 pixels, however the labels fall.
            if (blobscreen::countColour(pic, r, siteColour) < 300)
                run.fail("the sites do not show in the label colour on the image window");
        }
        SendMessage(window, WM_COMMAND, IDCANCEL, 0);
        vttest::settle(8);
        if (e->tool().popDensity)
            run.fail("Cancel did not close the window");
        InvalidateRect(view, nullptr, TRUE);
        vttest::settle(8);
        vttest::XwdPicture after;
        if (blobscreen::grab(display, after)) {
            blobscreen::save(after, "popdens-closed");
            RECT r {};
            GetWindowRect(view, &r);
            if (blobscreen::countColour(after, r, siteColour) >= 300)
                run.fail("the sites are still drawn after the window closed");
        }
    }
    std::remove(file.c_str());
    rmdir(folder);
    return run.result();
}

TOOL_SCREEN_TEST(PopulationDensityOnX11, TheWindowShowsBesideTheSitesDrawnOnTheImage, showWindow)

} // namespace popdensscreen
