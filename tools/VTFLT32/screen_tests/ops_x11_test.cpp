// The image operations dialog on a real X server (the display named by
// VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window manager:
// opened as its menu item opens it over two image windows, shown in image
// mode (Add with its offset) and in number mode (Multiply by a number),
// read back with xwd and kept as flt-screens/ops-image.png and
// flt-screens/ops-number.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at.  The dialog must show its
// texts, keep its controls inside itself and keep the visible controls of
// the second operand apart.  Skipped when Xvfb, xwd, xwininfo or openbox is
// not installed.
#include "flt_screen_fixture.h"

#include "ksedit.h"
#include "ops.h"
#include "vtutil/imageprops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace opsscreen {

CORIMG rampImage()
{
    return fltscreen::greyImage(120, 90, [](int x, int) { return x * 2; });
}

flt::OpsToolState* opsState(HWND frame)
{
    LPCSTR name = "OPSENVPTRLO";
    return static_cast<flt::OpsToolState*>(GetCnf(frame, &name));
}

int showDialog(const std::string& display)
{
    fltscreen::ToolScreen run(display);
    if (const int code = run.open(&rampImage))
        return code;
    const CORIMG disk = fltscreen::greyImage(
        120, 90, [](int x, int y) { return (x - 60) * (x - 60) + (y - 45) * (y - 45) < 400 ? 200 : 10; });
    HWND diskView = OpenImageWindow(nullptr, disk, nullptr, 0);
    if (!diskView)
        return 6;
    run.entry(nullptr, run.frame, 0, 0, 0, 102, nullptr);
    vttest::settle(8);
    flt::OpsToolState* s = opsState(run.frame);
    const HWND dialog = s && s->ops ? s->ops->dialog : nullptr;
    if (!run.place(dialog, 430, 10))
        return run.result();

    // Image mode: Add, the second list and the offset field.
    SendMessage(GetDlgItem(dialog, 1010), BM_CLICK, 0, 0);
    double offset = 12;
    SendDlgItemMessage(dialog, 500, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&offset));
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(500, KSN_EDITEND), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 500)));
    vttest::settle(8);
    vttest::XwdPicture pic;
    if (run.shoot("ops-image", pic))
        fltscreen::checkLayout(run, dialog, pic, {&fltscreen::isGroupBox});
    if (!IsWindowVisible(GetDlgItem(dialog, 203)) || !IsWindowVisible(GetDlgItem(dialog, 500)))
        run.fail("image mode does not show the second list and the offset");

    // Number mode: Multiply by 1.5, the number field alone.
    SendMessage(GetDlgItem(dialog, 204), BM_CLICK, 0, 0);
    SendMessage(GetDlgItem(dialog, 1012), BM_CLICK, 0, 0);
    double factor = 1.5;
    SendDlgItemMessage(dialog, 211, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&factor));
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(211, KSN_EDITEND), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 211)));
    vttest::settle(8);
    if (run.shoot("ops-number", pic))
        fltscreen::checkLayout(run, dialog, pic, {&fltscreen::isGroupBox});
    if (IsWindowVisible(GetDlgItem(dialog, 203)) || !IsWindowVisible(GetDlgItem(dialog, 211)))
        run.fail("number mode does not show the number field alone");

    run.closeDialog(dialog, "OpsClientProc");
    return run.result();
}

class OpsDialogOnX11 : public vttest::ManagedScreenTest { };

TEST_F(OpsDialogOnX11, TheDialogShowsBothModes)
{
    runInOwnProcess(showDialog);
}

} // namespace opsscreen
