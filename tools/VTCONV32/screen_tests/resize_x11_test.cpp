// The Resize dialog on a real X server (the display named by
// VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window manager:
// opened as its menu item opens it over a 300 dpi grey image, shown in
// centimetres as it starts and in pixels after 50 % was typed with
// smoothing on, read back with xwd and kept as resize-screens/resize-cm.png
// and resize-screens/resize-pixels.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at.  The dialog must show its
// texts, keep its controls inside itself and apart from each other, and OK
// must give the image of the size typed.  Skipped when Xvfb, xwd, xwininfo
// or openbox is not installed.
#include "resize_screen_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace resizedialogscreen {

CORIMG rampImage()
{
    constexpr int width = 600, height = 400;
    const CORIMG image
        = toolscreen::greyImage(width, height, [](int x, int y) { return (x + y) * 255 / (width + height); });
    if (image >= 0)
        CorImgControl(image, COR_CTL_SET_RESOLUTION, 0, 11811, nullptr); // 300 dpi
    return image;
}

bool isGroupBox(HWND window)
{
    return (GetWindowLong(window, GWL_STYLE) & 0x0F) == BS_GROUPBOX && GetWindowTextLength(window) > 0
        && GetDlgCtrlID(window) == -1;
}

std::string itemText(HWND dialog, int id)
{
    char text[64] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

int showDialog(const std::string& display)
{
    WriteProfileString("intl", "iMeasure", "0");
    resizescreen::ToolScreen run(display);
    if (const int code = run.open(&rampImage))
        return code;
    char ini[MAX_PATH] = {};
    SendMessage(run.frame, MSG_APP_REQUEST, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(ini));
    WritePrivateProfileString("XFORMLIB", "RulerScale", "0", ini);
    vttest::settle(8);

    bool shown = false;
    run.withDialog([&](HWND dialog) {
        shown = true;
        resizescreen::moveTo(dialog, 430, 10);
        vttest::settle(8);
        vttest::XwdPicture pic;
        if (run.shoot("resize-cm", pic))
            toolscreen::checkLayout(run, dialog, pic, {isGroupBox});
        if (GetFocus() != GetDlgItem(dialog, 205))
            run.fail("the width percent does not have the focus");
        if (itemText(dialog, 200) != "5.080" || itemText(dialog, 201) != "3.387")
            run.fail("the sizes in centimetres are not those of 600 x 400 pixels at 300 dpi");
        // 50 % typed, pixels chosen, smoothing on.
        HWND percent = GetDlgItem(dialog, 205);
        SetFocus(percent);
        SetWindowText(percent, "50");
        SendDlgItemMessage(dialog, 210, CB_SETCURSEL, 1, 0);
        SendMessage(
            dialog, WM_COMMAND, MAKEWPARAM(210, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 210)));
        SendMessage(GetDlgItem(dialog, 207), BM_CLICK, 0, 0);
        vttest::settle(8);
        if (run.shoot("resize-pixels", pic))
            toolscreen::checkLayout(run, dialog, pic, {isGroupBox});
        if (itemText(dialog, 200) != "300" || itemText(dialog, 201) != "200")
            run.fail("50 % of 600 x 400 pixels is not shown as 300 x 200");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    const int made = run.command(109);
    if (!shown)
        run.fail("the dialog did not come up");
    if (made < 0) {
        run.fail("OK made no image");
        return run.result();
    }
    SHORT size[2] = {};
    CorImgControl(made, COR_CTL_SIZE, 0, 0, size);
    if (size[0] != 300 || size[1] != 200)
        run.fail("the new image is not 300 x 200");
    CorImgFree(made);
    return run.result();
}

TOOL_SCREEN_TEST(ResizeDialogOnX11, CentimetresAndPixels, showDialog)

} // namespace resizedialogscreen
