// The Rotate dialog on a real X server (the display named by
// VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window manager:
// opened as its menu item opens it over an image window, its grid of lines
// with arrowheads drawn on the image window and turned by 20 degrees through
// the angle edit, read back with xwd and kept as rotate-screens/rotate-grid.png
// under the build's bin folder (or VT_SCREENSHOT_DIR) for a person to look
// at.  The grid must show on the image window, the dialog its texts, and
// closing the dialog must take the grid away.  Skipped when Xvfb, xwd,
// xwininfo or openbox is not installed.
#include "rotate_screen_fixture.h"

#include "ksedit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace rotationscreen {

CORIMG rampImage()
{
    const CORIMG image = CorImgCreateEx(240, 180, 1, IMC_GRAY, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < 180; ++y) {
        auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < 240; ++x)
            row[x] = static_cast<uint8_t>(40 + x / 2 + y / 3);
    }
    CorImgCloseArea(area);
    return image;
}

int showDialog(const std::string& display)
{
    rotatescreen::RotateScreen run(display);
    if (const int code = run.open(&rampImage))
        return code;
    vttest::settle(8);
    vttest::XwdPicture before;
    if (!toolscreen::grab(display, before)) {
        run.fail("the screen could not be read back");
        return run.result();
    }
    const HWND dialog = run.openDialog();
    if (!dialog) {
        run.fail("the dialog did not open");
        return run.result();
    }
    rotatescreen::moveTo(dialog, 430, 10);
    vttest::settle(8);
    double degrees = 20;
    SendDlgItemMessage(dialog, 1051, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&degrees));
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(1051, KSN_EDITEND), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1051)));
    vttest::settle(8);
    const conv::RotationState* s = run.e->state();
    if (!s || s->preview != 1 || !s->gridDrawn || std::fabs(s->angle - 20 * 0.017453292520882225) > 1e-12)
        run.fail("the angle edit did not turn the grid");
    // The pixels of the image window that differ from the screen before
    // the dialog opened.
    const RECT area = rotatescreen::clientOnScreen(run.view);
    const auto changedSinceBefore = [&](const vttest::XwdPicture& now, const char* what) {
        const int changed = rotatescreen::differingPixels(before, now, area);
        std::fprintf(stderr, "%s: %d\n", what, changed);
        return changed;
    };
    vttest::XwdPicture pic;
    if (run.shoot("rotate-grid", pic)) {
        // 15 + 15 lines across the client and 13 arrowheads.
        if (changedSinceBefore(pic, "grid pixels") < 2 * ((area.right - area.left) + (area.bottom - area.top)))
            run.fail("no grid on the image window");
        if (rotatescreen::darkPixels(pic, rotatescreen::screenRect(dialog)) < 300)
            run.fail("the dialog shows no texts");
    }
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    vttest::settle(8);
    if (IsWindow(dialog))
        run.fail("Cancel left the dialog open");
    vttest::XwdPicture after;
    if (run.shoot("rotate-closed", after) && changedSinceBefore(after, "pixels left changed") > 20)
        run.fail("the grid stayed on the image window");
    run.exit();
    return run.result();
}

TOOL_SCREEN_TEST(RotationDialogOnX11, TheGridShowsOnTheImageWindow, showDialog)

} // namespace rotationscreen
