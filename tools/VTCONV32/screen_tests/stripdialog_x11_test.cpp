// The test strip dialogs on a real X server (the display named by
// VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window manager:
// the gamma dialog (simple), the gamma x brightness dialog (combined) and
// the halftone dialog, each opened as its menu item opens it over a colour
// image, read back with xwd and kept as strip-screens/strip-simple.png,
// strip-combo.png and strip-halftone.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at; then, when the builder makes
// strips, the gamma strip it makes from the dialog's values in an image
// window of its own (strip-image.png).  Each dialog must show its texts,
// keep its controls inside itself and apart from each other.  Skipped when
// Xvfb, xwd, xwininfo or openbox is not installed.
#include "strip_screen_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace stripdialogscreen {

// Red across, green down, blue a checker: a picture whose strips differ
// visibly from cell to cell.
CORIMG colourImage()
{
    const int width = 120, height = 90;
    const CORIMG image = CorImgCreateEx(width, height, 1, IMC_RGB, 0);
    if (image < 0)
        return image;
    CorImgControl(image, COR_CTL_SET_RESOLUTION, 0, 11811, nullptr); // 300 dpi
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    if (!area)
        return image;
    std::vector<BYTE> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            row[static_cast<size_t>(x) * 3] = static_cast<BYTE>(x * 2);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<BYTE>(y * 2);
            row[static_cast<size_t>(x) * 3 + 2] = ((x / 15 + y / 15) % 2) ? 200 : 40;
        }
        CorImgWriteRow(area, y, row.data(), 0);
    }
    CorImgCloseArea(area);
    return image;
}

// The dialog of `code` shown, checked, kept as `name` and answered with
// `answer`; the command's result.
int showDialog(stripscreen::ToolScreen& run, int code, const char* name, int answer,
    const std::function<void(HWND)>& extra = nullptr)
{
    bool shown = false;
    run.withDialog(run.title(code), [&](HWND dialog) {
        shown = true;
        stripscreen::moveTo(dialog, 430, 10);
        if (extra)
            extra(dialog);
        vttest::settle(8);
        vttest::XwdPicture pic;
        if (run.shoot(name, pic))
            toolscreen::checkLayout(run, dialog, pic, {toolscreen::isGroupBox});
        SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(answer), 0);
    });
    const int result = run.command(code);
    if (!shown)
        run.fail("the dialog did not come up");
    return result;
}

int showDialogs(const std::string& display)
{
    stripscreen::ToolScreen run(display);
    if (const int code = run.open(&colourImage))
        return code;
    vttest::settle(8);

    if (showDialog(run, 200, "strip-simple", IDCANCEL) != -1)
        run.fail("a cancelled dialog made a strip");
    showDialog(run, 203, "strip-combo", IDCANCEL);
    showDialog(run, 206, "strip-halftone", IDCANCEL, [](HWND dialog) {
        // Every type with its screen: the screen list is the one to use.
        SendMessage(GetDlgItem(dialog, 101), BM_CLICK, 0, 0);
    });

    // A 3 x 2 gamma strip at 50 %, when the builder makes strips.
    const int strip = showDialog(run, 200, "strip-dialog-ok", IDOK, [](HWND dialog) {
        SetDlgItemText(dialog, 100, "3");
        SetDlgItemText(dialog, 101, "2");
        SetDlgItemText(dialog, 111, "0.5");
        SetDlgItemText(dialog, 112, "2.5");
        SetDlgItemText(dialog, 130, "50");
    });
    if (strip < 0) {
        std::fprintf(stderr, "no strip: the builder makes none yet\n");
        return run.result();
    }
    HWND window = OpenImageWindow(nullptr, strip, nullptr, 0);
    if (!window) {
        run.fail("the strip has no window");
        return run.result();
    }
    // The strip's window inside a frame large enough to show it whole.
    MoveWindow(run.frame, 0, 0, 1000, 740, TRUE);
    HWND child = GetParent(window) ? GetParent(window) : window;
    MoveWindow(child, 170, 0, 780, 640, TRUE);
    ShowWindow(window, SW_SHOW);
    vttest::settle(8);
    vttest::XwdPicture pic;
    if (run.shoot("strip-image", pic)) {
        const RECT r = stripscreen::screenRect(window);
        if (stripscreen::distinctColours(pic, r) < 20)
            run.fail("the strip shows no cells");
        if (stripscreen::darkPixels(pic, r) < 50)
            run.fail("the strip shows no labels");
    }
    return run.result();
}

TOOL_SCREEN_TEST(StripDialogOnX11, TheThreeDialogsAndAStrip, showDialogs)

} // namespace stripdialogscreen
