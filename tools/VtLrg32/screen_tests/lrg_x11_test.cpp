// The large filters' dialog on a real X server (the display named by
// VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window manager:
// opened from its menu over a grey image of blocks on a gradient, with the
// spectrum panel open (a high pass's response in red over the ring test
// pattern, the dashed green line at gain 1) and the on-image preview on,
// then band-pass, then closed.  Read back with xwd and kept as
// lrg-screens/lrg-opened.png, lrg-spectrum.png, lrg-bandpass.png and
// lrg-closed.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at.  The preview must change the
// image window's picture and closing must bring the picture back.  Skipped
// when Xvfb, xwd, xwininfo or openbox is not installed.
#include "lrg_screen_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lrgdialogscreen {

CORIMG blocksImage()
{
    return lrgscreen::greyImage(240, 180, [](int x, int y) {
        const bool block = (x / 40 + y / 40) % 2 == 0 && x % 40 > 8 && y % 40 > 8;
        return block ? 200 : 40 + x / 4;
    });
}

int showDialog(const std::string& display)
{
    lrgscreen::ToolScreen run(display);
    if (const int code = run.open(&blocksImage))
        return code;
    lrgscreen::moveTo(run.dialog, 430, 10);
    vttest::settle(8);
    vttest::XwdPicture before;
    run.shoot("lrg-opened", before);
    const RECT imageArea = lrgscreen::screenRect(run.view);

    run.chooseKind(1);
    run.choose(1019, true);
    run.type(1005, 9);
    run.type(1008, 3);
    run.press(1027);
    run.choose(1015, true);
    vttest::settle(8);
    vttest::XwdPicture shown;
    if (run.shoot("lrg-spectrum", shown)) {
        lrgscreen::checkLayout(run, run.dialog, shown, {&lrgscreen::isGroupBox});
        RECT plot = lrgscreen::screenRect(run.control(1023));
        if (lrgscreen::countColour(shown, plot, 0xFF0000) < 60)
            run.fail("the plot shows no red response curve");
        if (lrgscreen::countColour(shown, plot, 0x00FF00) < 20)
            run.fail("the plot shows no green line at gain 1");
        if (lrgscreen::distinctColours(shown, plot) < 20)
            run.fail("the plot shows no ring pattern");
        if (lrgscreen::differingPixels(before, shown, imageArea) < 200)
            run.fail("the preview does not show on the image");
    }
    char gain[32] = {};
    GetDlgItemText(run.dialog, 1024, gain, sizeof gain);
    // "100.00" stands until the first drawing.
    if (std::string(gain) == "100.00")
        run.fail("the maximum gain label was not drawn");

    // Band-pass: both sizes shown with their own labels, no Square box,
    // the response of a low pass of 31 times a high pass of 5.
    run.chooseKind(4);
    run.type(1005, 5);
    run.type(1006, 31);
    run.type(1007, 2);
    vttest::settle(8);
    vttest::XwdPicture band;
    if (run.shoot("lrg-bandpass", band)) {
        lrgscreen::checkLayout(run, run.dialog, band, {&lrgscreen::isGroupBox});
        if (lrgscreen::countColour(band, lrgscreen::screenRect(run.control(1023)), 0xFF0000) < 60)
            run.fail("the band-pass plot shows no red response curve");
    }
    char label[32] = {};
    GetDlgItemText(run.dialog, 1022, label, sizeof label);
    if (std::string(label) != "Hi Size" || IsWindowVisible(run.control(1019)) || !IsWindowVisible(run.control(1006)))
        run.fail("the band-pass layout is not that of its two sizes");

    run.press(IDCANCEL);
    vttest::settle(8);
    vttest::XwdPicture closed;
    if (run.shoot("lrg-closed", closed)) {
        if (lrgscreen::differingPixels(before, closed, imageArea) > 0)
            run.fail("closing does not bring the image's picture back");
    }
    if (IsWindowVisible(run.dialog))
        run.fail("Close leaves the dialog shown");
    return run.result();
}

class LrgDialogOnX11 : public vttest::ManagedScreenTest { };

TEST_F(LrgDialogOnX11, SpectrumPanelAndPreview)
{
    runInOwnProcess(showDialog);
}

} // namespace lrgdialogscreen
