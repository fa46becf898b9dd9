// The insert dialogs on a real X server (an Xvfb of the test's own with a
// window manager, or the display VT_SCREEN_DISPLAY names): each dialog
// opened from its command over a main window with a menu bar, filled in as
// a user would, grabbed and kept as insert-screens/<name>.png under the
// build's bin folder (or VT_SCREENSHOT_DIR) for a person to look at, and
// checked for its text and controls being drawn.  The menu selection dialog
// shows the main window's menu bar while it is open.  Skipped when Xvfb,
// xwd, xwininfo or openbox is not installed.
#include "vtins32.h"

#include "ksedit.h"
#include "vtdisplay/display.h"
#include "vtproto/appmsg.h"
#include "vtsys/windows.h"
#include "vttest/screen_child.h"
#include "vttest/thread_windows.h"
#include "vttest/widget_shots.h"
#include "vttest/x11_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace insertscreen {

LRESULT CALLBACK mainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == MSG_MACRO_RECORD)
        return 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HMENU menuBar()
{
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 102, "&Open...");
    AppendMenu(file, MF_STRING, 106, "E&xit");
    HMENU macro = CreatePopupMenu();
    AppendMenu(macro, MF_STRING, 750, "&Record Macro");
    AppendMenu(macro, MF_STRING, 756, "&Insert");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(macro), "&Macro");
    return bar;
}

std::string screensFolder()
{
    return vttest::shotsFolder(VTINS32_BIN_DIR, "insert-screens");
}

using vttest::darkPixels;
using vttest::fail;

struct Shot {
    const char* name;
    UINT command;
    const char* caption; // as the dialog shows it
    std::function<void(HWND)> fill;
};

const Shot* g_shot = nullptr;
bool g_seen = false;

void CALLBACK onDialogUp(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = vttest::threadWindowTitled(g_shot->caption);
    if (!dialog)
        return; // not yet: the timer comes again
    KillTimer(nullptr, timer);
    g_seen = true;
    RECT r {};
    GetWindowRect(dialog, &r);
    MoveWindow(dialog, 40, 240, r.right - r.left, r.bottom - r.top, TRUE);
    g_shot->fill(dialog);
    vttest::settle(8);
    if (const QImage image = vttest::keepShot(dialog, screensFolder(), g_shot->name); !image.isNull()) {
        // A dialog of a few labels, edits and buttons: well over a
        // thousand dark pixels once its text is drawn.
        if (darkPixels(image) < 1000)
            fail(std::string(g_shot->name) + ": the dialog's text and controls are not drawn");
    }
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
}

// The Insert submenu as a popup: grabbed while it is open, then closed.
bool g_menuShot = false;

void CALLBACK onMenuUp(HWND, UINT, UINT_PTR timer, DWORD)
{
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup)
        return; // not yet: the timer comes again
    KillTimer(nullptr, timer);
    vttest::settle(4);
    const QImage image = popup->grab().toImage();
    g_menuShot = image.save(QString::fromStdString(screensFolder() + "/insert-menu.png"));
    if (darkPixels(image) < 500)
        fail("the Insert submenu's items are not drawn");
    popup->close();
}

void setNumber(HWND dialog, int id, double value)
{
    SendDlgItemMessage(dialog, id, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
}

int showDialogs(const std::string& display)
{
    if (!vttest::installOn(display))
        return 2;
    WNDCLASS wc {};
    wc.lpfnWndProc = &mainProc;
    wc.lpszClassName = "InsertScreenMain";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    RegisterClass(&wc);
    HWND main = CreateWindow(
        "InsertScreenMain", "Recording", WS_OVERLAPPEDWINDOW, 0, 0, 600, 200, nullptr, menuBar(), nullptr, nullptr);
    if (!main)
        return 3;
    if (!BuildMacroInsertMenu(main, 756))
        fail("the Insert submenu was not built");
    EnableMacroInsertMenu(main, TRUE);
    ShowWindow(main, SW_SHOW);
    vttest::settle(8);

    HMENU macroMenu = GetSubMenu(GetMenu(main), 1);
    HMENU insertMenu = macroMenu ? GetSubMenu(macroMenu, 1) : nullptr;
    if (!insertMenu || GetMenuItemCount(insertMenu) != 9) {
        fail("the Insert submenu is not in the Macro menu");
    } else {
        SetTimer(nullptr, 0, 60, onMenuUp);
        TrackPopupMenu(insertMenu, TPM_RETURNCMD | TPM_LEFTALIGN, 60, 60, 0, main, nullptr);
        if (!g_menuShot)
            fail("the Insert submenu was not shown and kept");
    }

    const std::vector<Shot> shots = {
        {"run-program", IDM_INSERT_RUN, "Run Program",
            [](HWND d) { SetDlgItemText(d, 101, "/usr/local/bin/cell counter"); }},
        {"stop-message", IDM_INSERT_STOP, "Stop/Message",
            [](HWND d) {
                SetDlgItemText(d, 102, "Is the focus right?");
                SendDlgItemMessage(d, 6008, CB_SETCURSEL, 2, 0);
            }},
        {"pause-message", IDM_INSERT_PAUSE, "Pause/Message",
            [](HWND d) {
                SetDlgItemText(d, 102, "Look at the cells");
                setNumber(d, 117, 1);
                setNumber(d, 116, 2.5);
                SendDlgItemMessage(d, 6009, CB_SETCURSEL, 1, 0);
            }},
        {"wait", IDM_INSERT_DELAY, "Wait", [](HWND d) { setNumber(d, 116, 2.5); }},
        {"menu-command", IDM_INSERT_MENUSELECT, "Select a menu command and press Insert",
            [&](HWND d) {
                if (GetMenu(d) != GetMenu(main))
                    fail("the menu selection dialog does not show the main window's menu");
            }},
    };
    for (const Shot& shot : shots) {
        g_shot = &shot;
        g_seen = false;
        SetTimer(nullptr, 0, 60, onDialogUp);
        if (MacroInsertCommand(main, shot.command) != 0)
            fail(std::string(shot.name) + ": Cancel did not answer 0");
        if (!g_seen)
            fail(std::string(shot.name) + ": the dialog did not come up");
    }
    if (!IsMenu(GetMenu(main)) || GetMenuItemCount(GetMenu(main)) != 2)
        fail("the main window lost its menu");
    DestroyWindow(main);
    return vttest::runResult();
}

class InsertDialogsOnX11 : public vttest::ManagedScreenTest { };

TEST_F(InsertDialogsOnX11, EachDialogIsDrawnWithItsControls)
{
    runInOwnProcess(showDialogs);
}

} // namespace insertscreen
