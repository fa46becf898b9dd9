// The Count/Size tool's main window over an image window of the program on
// a real X server (the display named by VT_SCREEN_DISPLAY, else an Xvfb of
// the test's own) with a window manager: the tool opened as the program
// opens it, three squares counted with the automatic range, and the screen
// read back with xwd and kept as blob-screens/main-window.png under the
// build's bin folder (or VT_SCREENSHOT_DIR) for a person to look at.
// Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "frame_fixture.h"
#include "model/record.h"
#include "requests/dispatch.h"
#include "ui/imagewin.h"
#include "vtmcall32.h"

#include "corimg.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"
#include "vttest/screen_child.h"
#include "vttest/x11.h"
#include "vttest/x11_fixture.h"
#include "blob_screen_fixture.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kBlobCount = 1001;
constexpr int kBlobAutoBright = 1007;
constexpr int kBlobTotal = 1025;

// A 240 x 180 grey image: three squares of 200 on a ground of 30.
CORIMG blobScreenImage()
{
    const int width = 240, height = 180;
    const CORIMG image = CorImgCreateEx(width, height, 1, IMC_GRAY, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    if (!area)
        return image;
    struct Square {
        int left, top, size;
    };
    const Square squares[] = {{20, 20, 40}, {120, 40, 30}, {60, 110, 50}};
    std::vector<BYTE> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), BYTE {30});
        for (const Square& s : squares)
            if (y >= s.top && y < s.top + s.size)
                for (int x = s.left; x < s.left + s.size; ++x)
                    row[static_cast<size_t>(x)] = 200;
        CorImgWriteRow(area, y, row.data(), 0);
    }
    CorImgCloseArea(area);
    return image;
}

// The tool's main window opened from its menu item beside the image, its
// objects counted: the totals, the window and its menu shown.
int showMainWindow(const std::string& display)
{
    blobscreen::ToolScreen run(display);
    if (const int code = run.open(&blobScreenImage, {760, 560}))
        return code;
    HWND dialog = run.openMainWindow(430, 60);
    if (!dialog)
        return 6;
    SendMessage(GetDlgItem(dialog, kBlobAutoBright), BM_CLICK, 0, 0);
    SendMessage(GetDlgItem(dialog, kBlobCount), BM_CLICK, 0, 0);
    vttest::settle(15);

    char total[32] = {};
    GetDlgItemText(dialog, kBlobTotal, total, sizeof total);
    if (std::string(total) != "3") {
        std::fprintf(stderr, "the total shows '%s'\n", total);
        run.fail("the total is not 3");
    }
    if (!IsWindowVisible(dialog) || !GetMenu(dialog))
        run.fail("the window or its menu is not shown");
    // The whole screen: the program's frame with the image window and the
    // tool's window beside it.
    vttest::XwdPicture pic;
    if (run.shoot("main-window", pic)) {
        // The tool's window lies where it was put: its caption and
        // controls are not the plain desktop.
        const uint32_t desktop = pic.pixels[static_cast<size_t>((pic.height - 1) * pic.width + pic.width - 1)];
        int drawn = 0;
        for (int y = 80; y < 200 && y < pic.height; ++y)
            for (int x = 440; x < 640 && x < pic.width; ++x)
                drawn += pic.pixels[static_cast<size_t>(y * pic.width + x)] != desktop;
        if (drawn < 1000) {
            std::fprintf(stderr, "pixels drawn where the window lies: %d\n", drawn);
            run.fail("nothing drawn where the window lies");
        }
    }
    return run.result();
}

TOOL_SCREEN_TEST(BlobMainWindowOnX11, TheMainWindowShowsItsControlsMenuAndTotalsBesideTheCountedImage, showMainWindow)

} // namespace
