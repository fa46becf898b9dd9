// The Save As dialog on the screen with a hook procedure (Qt's offscreen
// platform): the check boxes the hook adds show in a panel below the
// dialog's buttons, a click on one reaches the hook, and OK asks the hook
// (CDN_FILEOK) before the dialog closes, which the hook may refuse.
#include "vtdisplay/display.h"
#include "vtsys/commdlg.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Control ids of the two boxes. The hook writes the id into its log, so a click on the first one
// reads "click 1234".
constexpr int kHookHeader = 1234;
constexpr int kHookLegend = 1235;

// What the hook has seen and how it is to answer. The hook is a plain function without a context
// pointer, so this is shared through a global, which the test resets before it opens the dialog.
struct HookScreenLog {
    std::vector<std::string> events;
    HWND hookDialog = nullptr;
    int refusals = 0; // CDN_FILEOK answers to refuse before one is taken
    // Starts as true so that the test's final EXPECT_FALSE holds only if CDN_FILEOK really arrived
    // and found the box unchecked.
    bool headerAtOk = true;
};
HookScreenLog g_hookScreen;

UINT_PTR CALLBACK screenHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        g_hookScreen.hookDialog = dialog;
        // With WM_INITDIALOG, lParam is the caller's OPENFILENAME; its title becomes the first
        // logged event, "Save data".
        g_hookScreen.events.push_back(reinterpret_cast<const OPENFILENAMEA*>(lParam)->lpstrTitle);
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        g_hookScreen.events.push_back("click " + std::to_string(LOWORD(wParam)));
        return TRUE;
    }
    if (message != WM_NOTIFY)
        return 0;
    const auto* n = reinterpret_cast<const OFNOTIFYA*>(lParam);
    HWND parent = GetParent(dialog);
    if (n->hdr.code == CDN_INITDONE) {
        g_hookScreen.events.push_back("initdone");
        RECT r {};
        GetWindowRect(parent, &r);
        // The parent grows by 40 pixels at the bottom. This has to come before GetClientRect
        // below, because the boxes are placed from the new bottom edge.
        SetWindowPos(parent, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + 40, SWP_NOMOVE | SWP_NOZORDER);
        RECT c {};
        GetClientRect(parent, &c);
        const std::pair<int, const char*> boxes[] = {{kHookHeader, "Header"}, {kHookLegend, "Legend"}};
        for (int i = 0; i < 2; ++i) {
            // The boxes are children of the file dialog's window, not of the hook's dialog, yet
            // their BN_CLICKED is expected in the hook. They start 240 and 120 pixels from the
            // right edge, and a width of 110 leaves 10 between them. At 28 above the bottom and 16
            // high they stay inside the added 40.
            HWND box = CreateWindowEx(0, "BUTTON", boxes[i].second, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX,
                c.right - 240 + 120 * i, c.bottom - 28, 110, 16, parent,
                reinterpret_cast<HMENU>(static_cast<INT_PTR>(boxes[i].first)), nullptr, nullptr);
            SendMessage(box, BM_SETCHECK, i == 0 ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    } else if (n->hdr.code == CDN_FILEOK) {
        g_hookScreen.events.push_back(std::string("fileok ") + n->lpOFN->lpstrFile);
        g_hookScreen.headerAtOk = SendMessage(GetDlgItem(parent, kHookHeader), BM_GETCHECK, 0, 0) == BST_CHECKED;
        if (g_hookScreen.refusals > 0) {
            --g_hookScreen.refusals;
            // A refusal takes both parts: a nonzero DWLP_MSGRESULT and a TRUE return. The counter
            // drops first, so with one refusal set the next CDN_FILEOK falls through to 0 and is
            // accepted.
            SetWindowLongPtr(dialog, DWLP_MSGRESULT, 1);
            return TRUE;
        }
    }
    return 0;
}

// Turns the Win32 queue and Qt's events in alternation, since a click may need both to get from
// the widget to the hook. It ends when done() is true or after 200 rounds; a done() that returns
// false simply runs all 200.
void hookScreenPump(const std::function<bool()>& done)
{
    for (int i = 0; i < 200 && !done(); ++i) {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        QCoreApplication::processEvents();
    }
}

// Searches the application's top-level widgets, as GetSaveFileName gives no handle to the Qt
// dialog it shows.
QFileDialog* shownFileDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

void clickAt(QWidget* w, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The buttons argument is the state after the event, so it is NoButton on release while the
    // press carries LeftButton.
    QMouseEvent release(
        QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    hookScreenPump([] { return false; });
    QCoreApplication::sendEvent(w, &release);
}

TEST(FileDialogHookOnScreen, BoxesShowBelowTheButtonsClicksReachTheHookAndOkAsksIt)
{
    ASSERT_TRUE(vtdisplay::installScreenBackend());
    g_hookScreen = HookScreenLog {};
    // One refusal: the first accept must leave the dialog open and the second must close it.
    g_hookScreen.refusals = 1;
    char folder[] = "/tmp/vthookdlg-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    WNDCLASS wc {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "VtHookScreenOwner";
    RegisterClass(&wc);
    HWND frame = CreateWindowEx(0, "VtHookScreenOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
        nullptr, nullptr, nullptr, nullptr);

    bool panelInDialog = false, panelBelowButtons = false, stillOpenAfterRefusal = false;
    int attempts = 0;
    // GetSaveFileName blocks until the dialog closes, so everything the user would do runs from
    // this timer callback inside the dialog's own event loop. Results are kept in the captured
    // flags and checked after the call.
    std::function<void()> drive = [&] {
        QFileDialog* dialog = shownFileDialog();
        // The parent of the hook's dialog is the window that stands for the file dialog towards
        // the hook; its widget is the panel.
        HWND standIn = g_hookScreen.hookDialog ? GetParent(g_hookScreen.hookDialog) : nullptr;
        QWidget* panel = standIn ? vtdisplay::widgetOf(standIn) : nullptr;
        // The user clicks a dialog that is up and active.
        if ((!dialog || !panel || !panel->isVisible() || !dialog->isActiveWindow()) && ++attempts < 100) {
            // Tries again every 50 ms, for up to 100 attempts or about five seconds.
            QTimer::singleShot(50, drive);
            return;
        }
        if (dialog && panel) {
            panelInDialog = dialog->isAncestorOf(panel);
            const auto* buttons = dialog->findChild<QDialogButtonBox*>();
            const QPoint panelTop = panel->mapTo(dialog, QPoint(0, 0));
            // Both positions are in the dialog's coordinates. With buttons at y 300 and 30 high,
            // the panel must start at 330 or lower.
            panelBelowButtons = buttons && panelTop.y() >= buttons->mapTo(dialog, QPoint(0, buttons->height())).y();
            hookScreenPump([] { return false; });
            HWND header = GetDlgItem(standIn, kHookHeader);
            // Six pixels in from the left and half of the box's height of 16. The box was created
            // checked, so one click clears it.
            clickAt(panel, vtdisplay::clientOffsetIn(standIn, header) + QPoint(6, 8));
            hookScreenPump([] { return false; });
            dialog->selectFile(QString::fromUtf8(folder) + "/result");
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object. The direct connection has it finished on return, and the visibility can
            // be read afterwards.
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection); // refused by the hook
            hookScreenPump([] { return false; });
            stillOpenAfterRefusal = dialog->isVisible();
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        }
        // WM_NULL asks for nothing; it just puts a message in the queue for a loop that waits on
        // it.
        PostMessage(frame, WM_NULL, 0, 0);
    };
    QTimer::singleShot(100, drive);

    char file[MAX_PATH] = "result";
    OPENFILENAME ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = frame;
    // Pairs of label and pattern, each ended by a NUL; the literal's own terminator supplies the
    // second NUL that closes the list.
    ofn.lpstrFilter = "Text (*.txt)\0*.txt\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder;
    ofn.lpstrTitle = "Save data";
    ofn.lpstrDefExt = "txt";
    ofn.Flags = OFN_ENABLEHOOK | OFN_EXPLORER | OFN_HIDEREADONLY;
    ofn.lpfnHook = &screenHook;
    const BOOL ok = GetSaveFileName(&ofn);

    // The file was selected as "result"; the ".txt" comes from lpstrDefExt.
    const std::string chosen = std::string(folder) + "/result.txt";
    EXPECT_TRUE(ok);
    EXPECT_EQ(std::string(file), chosen);
    EXPECT_TRUE(panelInDialog);
    EXPECT_TRUE(panelBelowButtons);
    EXPECT_TRUE(stillOpenAfterRefusal);
    EXPECT_FALSE(g_hookScreen.headerAtOk); // the click unchecked it
    // "fileok" stands twice because the refused attempt is logged too, with the same full path.
    const std::vector<std::string> expected {
        "Save data", "initdone", "click 1234", "fileok " + chosen, "fileok " + chosen};
    EXPECT_EQ(g_hookScreen.events, expected);
    // The hook's dialog must be gone once the call has returned.
    EXPECT_FALSE(IsWindow(g_hookScreen.hookDialog));
    DestroyWindow(frame);
    std::system((std::string("rm -rf '") + folder + "'").c_str());
}

} // namespace
