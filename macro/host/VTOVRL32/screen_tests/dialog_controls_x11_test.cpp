// A macro-built dialog with a control of every kind on a real X server (an
// Xvfb of the test's own with a window manager, or the display
// VT_SCREEN_DISPLAY names), shown modeless over a main window, grabbed and
// kept as dialog-screens/<name>.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at, and checked for its controls
// being drawn.  Skipped when Xvfb, xwd, xwininfo or openbox is not
// installed.
#include "dialog.h"
#include "state.h"
#include "vtovrl32.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"
#include "vttest/screen_child.h"
#include "vttest/widget_shots.h"
#include "vttest/x11_fixture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace dialogscreen {

using vttest::fail;

void keep(HWND window, const char* name, int minimumDark)
{
    const QImage image = vttest::keepShot(window, vttest::shotsFolder(VTOVRL32_BIN_DIR, "dialog-screens"), name);
    if (!image.isNull() && vttest::darkPixels(image) < minimumDark)
        fail(std::string(name) + ": the controls are not drawn");
}

int showDialogs(const std::string& display)
{
    if (!vttest::installOn(display))
        return 2;
    WNDCLASS wc {};
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = "DialogScreenMain";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    RegisterClass(&wc);
    HWND main = CreateWindow(
        "DialogScreenMain", "Vistrel Prime", WS_OVERLAPPEDWINDOW, 0, 0, 700, 160, nullptr, nullptr, nullptr, nullptr);
    if (!main)
        return 3;
    ShowWindow(main, SW_SHOW);
    const vtovrl::DialogTestEntries& inner = *OverlayDialogTestEntries();
    inner.ensureAttached();
    inner.overlayState().mainWindow = main;
    inner.setSubRunner([](const std::string&) {});

    const SHORT dlg = VtDlgCreate("Cell counting");
    struct Control {
        const char* description;
        const char* caption;
        const char* values;
    };
    const Control controls[] = {
        {"frame 4,4,150,58", "Detection", ""},
        {"radio group [dark] 10,16,60,10", "Dark cells", "1"},
        {"radio [bright] 10,28,60,10", "Bright cells", "0"},
        {"check [split] 80,16,70,10", "Split touching", "1"},
        {"label 10,44,40,8", "Minimum:", ""},
        {"int [minimum] 52,42,40,12", "", "25 1 500"},
        {"float [gain] 96,42,50,12", "", "1.5 0 10"},
        {"label 160,8,60,8", "Name:", ""},
        {"text [name] 160,18,90,12", "plate 7", "40"},
        {"list [channel] 160,34,90,40", "Red@Green@Blue", "1"},
        {"combo [shape] 160,78,90,60", "Round@Elongated@Any", "0"},
        {"scroll [level] 4,70,120,10", "", "40 0 255"},
        {"scrolltext 128,68,26,12", "", "12"},
        {"memo [notes] 4,86,150,36", "Stained 2 h\r\nfixed", "200"},
        {"button [ok] 160,108,42,14", "OK", ""},
        {"button [cancel] 208,108,42,14", "Cancel", ""},
        {"timer [tick]", "", "1"},
        {"sysmenu [quit]", "", ""},
    };
    for (const Control& c : controls)
        if (VtDlgInsert(dlg, c.description, c.caption, c.values) < 0)
            fail(std::string("not inserted: ") + c.description);
    const RECT place {40, 200, -1, 0};
    if (VtDlgShow(dlg, 1, &place) != dlg)
        fail("the dialog was not shown");
    vttest::settle(10);
    const vtovrl::MacroDialog* d = inner.findDialog(dlg);
    if (!d || !d->window)
        return 4;
    // every kind with a window has one, in the order inserted
    for (const vtovrl::MacroDialogControl& c : d->controls)
        if (c.kind != vtovrl::ControlKind::Timer && !c.window)
            fail("control " + std::to_string(c.id) + " has no window");
    keep(d->window, "dialog-every-kind", 1500);
    const HWND window = d->window;
    SendMessage(window, WM_CLOSE, 0, 0);
    if (IsWindow(window) || inner.findDialog(dlg))
        fail("the close box did not end the dialog");
    DestroyWindow(main);
    return vttest::runResult();
}

class DialogControlsOnX11 : public vttest::ManagedScreenTest { };

TEST_F(DialogControlsOnX11, EveryKindOfControlIsDrawn)
{
    runInOwnProcess(showDialogs);
}

} // namespace dialogscreen
