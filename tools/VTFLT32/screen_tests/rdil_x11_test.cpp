// The restricted dilation dialog on a real X server (the display named by
// VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window manager:
// opened as its menu item opens it, over two image windows (the image and
// its mask), read back with xwd and kept as flt-screens/rdil-dialog.png
// under the build's bin folder (or VT_SCREENSHOT_DIR) for a person to look
// at.  The dialog must show its texts, list both windows and keep its
// controls inside itself.  Skipped when Xvfb, xwd, xwininfo or openbox is
// not installed.
#include "flt_screen_fixture.h"

#include "rdil.h"
#include "vtutil/imageprops.h"

#include <gtest/gtest.h>

#include <string>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace rdilscreen {

// The mask: the left two thirds of the image allowed.
CORIMG maskImage()
{
    return fltscreen::greyImage(120, 90, [](int x, int) { return x < 80 ? 255 : 0; });
}

int showDialog(const std::string& display)
{
    fltscreen::ToolScreen run(display);
    if (const int code = run.open(&maskImage))
        return code;
    // The image to dilate, opened last: the active window when the dialog
    // opens.
    const CORIMG seed = fltscreen::greyImage(
        120, 90, [](int x, int y) { return (x - 60) * (x - 60) + (y - 45) * (y - 45) < 30 ? 230 : 20; });
    HWND seedView = OpenImageWindow(nullptr, seed, nullptr, 0);
    if (!seedView)
        return 6;
    run.entry(nullptr, run.frame, 0, 0, 0, 103, nullptr);
    vttest::settle(8);
    LPCSTR name = "RDILENVPTRLO";
    auto* s = static_cast<flt::RstrDilateToolState*>(GetCnf(run.frame, &name));
    const HWND dialog = s && s->record ? s->record->dialog : nullptr;
    if (!run.place(dialog, 440, 20))
        return run.result();
    vttest::XwdPicture pic;
    if (run.shoot("rdil-dialog", pic)) {
        fltscreen::checkLayout(run, dialog, pic, {&fltscreen::isGroupBox});
    }
    if (s->record->image != seedView || s->record->mask != run.view)
        run.fail("the dialog does not offer the active image and the other one as its mask");
    // Apply: one 8-connected iteration grows the disk by a pixel, (54, 45)
    // of 20 beside (55, 45) of 230.
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
    BYTE grown[120] = {};
    if (CORAREA area = CorImgOpenArea(seed, COR_ACCESS_READ, nullptr)) {
        CorImgReadRow(area, 45, grown, 0);
        CorImgCloseArea(area);
    }
    if (grown[54] != 230 || grown[53] != 20)
        run.fail("Apply did not dilate the image by one pixel");
    for (int list : {1304, 1305})
        if (SendDlgItemMessage(dialog, list, CB_GETCOUNT, 0, 0) != 2)
            run.fail("a list does not hold both image windows");
    run.closeDialog(dialog, "rdilClientProc");
    return run.result();
}

class RestrictedDilationOnX11 : public vttest::ManagedScreenTest { };

TEST_F(RestrictedDilationOnX11, TheDialogShowsItsListsAndFields)
{
    runInOwnProcess(showDialog);
}

} // namespace rdilscreen
