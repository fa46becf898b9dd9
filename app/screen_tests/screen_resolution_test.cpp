// The resolution dialog on the screen: a TIFF file whose two pages are two
// sizes of one picture asks which one to open, one line per size; the
// picture of the dialog is saved beside the test program for a person to
// look at, and the line chosen is the image that opens.
#include "app.h"
#include "own_process.h"
#include "ui/imagewin.h"
#include "ui/mainframe.h"
#include "screen_fixture.h"
#include "screen_helpers.h"
#include "model/strings_app.h"
#include "test_paths.h"

#include "corimg.h"
#include "vtdisplay/display.h"
#include "vtfile32.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

#include <string>
#include <vector>

namespace {

struct Seen {
    HWND dialog = nullptr;
    std::string caption;
    std::vector<std::string> lines;
    bool saved = false;
} g_seen;

BOOL CALLBACK findDialog(HWND window, LPARAM)
{
    char caption[64] = {};
    GetWindowText(window, caption, sizeof caption);
    if (std::string(caption) != "Select Resolution")
        return TRUE;
    g_seen.dialog = window;
    return FALSE;
}

// Runs inside the dialog's modal loop: reads the dialog, saves its picture,
// chooses the second line and presses OK.
void CALLBACK answerDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    EnumThreadWindows(GetCurrentThreadId(), findDialog, 0);
    if (!g_seen.dialog)
        return;
    KillTimer(nullptr, timer);
    HWND dialog = g_seen.dialog;
    char caption[64] = {};
    GetWindowText(dialog, caption, sizeof caption);
    g_seen.caption = caption;
    HWND list = GetDlgItem(dialog, 250);
    const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[64] = {};
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        g_seen.lines.push_back(text);
    }
    QCoreApplication::processEvents();
    if (QWidget* w = vtdisplay::widgetOf(dialog))
        g_seen.saved = w->grab().save(QString::fromStdString(testBinaryFolder() + "resolution_dialog.png"));
    SendMessage(list, LB_SETCURSEL, 1, 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(250, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
}

std::string fixture(const std::string& name)
{
    const std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/../tests/data/tiffload/" + name;
}

TEST(ResolutionDialogOnScreen, listsTheSizesAndOpensTheOneChosen)
{
    // The program's start, with its screen, in a process of its own: an
    // earlier test of the process may have closed its program (that end is
    // the end of the process).
    inOwnProcess([&] {
        HWND frame = nullptr;
        ASSERT_NO_FATAL_FAILURE(screen_test::showMainFrame(frame));
        UpdateWindow(frame);

        SetTimer(nullptr, 0, 50, answerDialog);
        const LONG image = StdFileLoad(frame, fixture("twosizes.tif").c_str(), nullptr, nullptr);
        ASSERT_GE(image, 0);
        EXPECT_EQ(g_seen.caption, "Select Resolution") << "the dialog waited for its answer";
        EXPECT_EQ(g_seen.lines, (std::vector<std::string> {"6 X 4", "3 X 2"}));
        EXPECT_TRUE(g_seen.saved);
        WORD size[2] = {};
        CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
        EXPECT_EQ(size[0], 3);
        EXPECT_EQ(size[1], 2);
        CorImgFree(image);

        DestroyWindow(frame);
        SetMainWindow(nullptr);
    });
}

} // namespace
