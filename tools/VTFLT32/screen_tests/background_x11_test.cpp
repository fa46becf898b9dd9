// The background correction dialog on a real X server (the display named
// by VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window
// manager: opened as its menu item opens it, first over one image window
// (the message band shows that there is no background) and then over two
// (the band is cut off), read back with xwd and kept as
// flt-screens/back-dialog-alone.png and back-dialog.png under the build's
// bin folder (or VT_SCREENSHOT_DIR) for a person to look at.  The dialog
// must show its texts and keep its visible controls inside itself.
// Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "flt_screen_fixture.h"

#include "ops.h"
#include "vtutil/imageprops.h"

#include <gtest/gtest.h>

#include <string>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace backscreen {

// A shaded image: bright in the middle, darker to the corners.
CORIMG shadedImage()
{
    return fltscreen::greyImage(
        120, 90, [](int x, int y) { return 220 - ((x - 60) * (x - 60) + (y - 45) * (y - 45)) / 40; });
}

flt::OpsToolState* opsState(HWND frame)
{
    LPCSTR name = "OPSENVPTRLO";
    return static_cast<flt::OpsToolState*>(GetCnf(frame, &name));
}

// The picture of the dialog, with its checks: texts shown, visible
// controls inside the dialog, the message band shown or cut off.
void look(fltscreen::ToolScreen& run, HWND dialog, const char* name, bool bandShown)
{
    vttest::XwdPicture pic;
    if (!run.shoot(name, pic))
        return;
    const RECT placed = fltscreen::screenRect(dialog);
    if (fltscreen::darkPixels(pic, placed) < 300)
        run.fail((std::string(name) + ": the dialog shows no texts").c_str());
    const HWND band = GetDlgItem(dialog, 212);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child) || (child == band && !bandShown))
            continue;
        const RECT r = fltscreen::screenRect(child);
        if (r.right > placed.right || r.bottom > placed.bottom)
            run.fail((std::string(name) + ": a control reaches beyond the dialog").c_str());
    }
    const RECT b = fltscreen::screenRect(band);
    if (bandShown != (b.bottom <= placed.bottom))
        run.fail(
            (std::string(name) + (bandShown ? ": the message band is cut off" : ": the message band shows")).c_str());
}

int showDialog(const std::string& display)
{
    fltscreen::ToolScreen run(display);
    if (const int code = run.open(&shadedImage))
        return code;
    const HWND imageView = run.view;
    run.entry(nullptr, run.frame, 0, 0, 0, 101, nullptr);
    vttest::settle(8);
    flt::OpsToolState* s = opsState(run.frame);
    const HWND dialog = s && s->back ? s->back->dialog : nullptr;
    if (!run.place(dialog, 440, 20))
        return run.result();
    look(run, dialog, "back-dialog-alone", true);
    if (IsWindowEnabled(GetDlgItem(dialog, IDOK)))
        run.fail("OK is enabled without a background");

    // A flat background opened, the image activated again: the background
    // is offered and the band goes.
    const CORIMG flat = fltscreen::greyImage(120, 90, [](int, int) { return 180; });
    const HWND flatView = OpenImageWindow(nullptr, flat, nullptr, 0);
    if (!flatView)
        return 6;
    const HWND child = GetParent(imageView);
    SendMessage(GetParent(child), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
    vttest::settle(8);
    if (auto client = run.lookUp<int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM)>("OpsClientProc"))
        client(
            imageView, s->clientSlot, 1, 546, reinterpret_cast<WPARAM>(flatView), reinterpret_cast<LPARAM>(imageView));
    vttest::settle(8);
    look(run, dialog, "back-dialog", false);
    if (s->back->second != flatView || !IsWindowEnabled(GetDlgItem(dialog, IDOK)))
        run.fail("the other image window is not offered as the background");
    run.closeDialog(dialog, "OpsClientProc");
    return run.result();
}

class BackgroundCorrectionOnX11 : public vttest::ManagedScreenTest { };

TEST_F(BackgroundCorrectionOnX11, TheDialogShowsItsBandOnlyWithoutABackground)
{
    runInOwnProcess(showDialog);
}

} // namespace backscreen
