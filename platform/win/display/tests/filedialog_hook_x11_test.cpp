// The Save As dialog with a hook procedure on a real X server (an Xvfb of
// the test's own, or the display VT_SCREEN_DISPLAY names, with a window
// manager): the two check boxes the hook adds show in a panel below the
// dialog's buttons, a real click of the X server's pointer (xdotool) on
// one reaches the hook, and OK hands the choice over.  The screen is read
// back with xwd and the dialog kept as display-screens/filedialog-hook.png
// beside the test binary (or in VT_SCREENSHOT_DIR) for a person to look
// at.  Skipped when Xvfb, xwd, xwininfo, openbox or xdotool is missing.
#include "screen_shots.h"
#include "vtdisplay/display.h"
#include "vtsys/commdlg.h"
#include "vtsys/windows.h"
#include "vttest/x11.h"
#include "vttest/x11_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int kX11Header = 1234;
constexpr int kX11Legend = 1235;

// Filled by the hook and read by the driving callback in the same process; a global because the
// hook gets no context pointer.
struct X11HookLog {
    HWND hookDialog = nullptr;
    // Ids in the order of arrival, kept as a list so that a click reported twice would show.
    std::vector<int> clicked;
    bool fileOk = false;
};
X11HookLog g_x11Hook;

// Logs clicks and CDN_FILEOK, and adds the boxes at CDN_INITDONE. It returns 0 for CDN_FILEOK, so
// the first OK is taken.
UINT_PTR CALLBACK x11Hook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        g_x11Hook.hookDialog = dialog;
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        g_x11Hook.clicked.push_back(LOWORD(wParam));
        return TRUE;
    }
    if (message != WM_NOTIFY)
        return 0;
    const auto* n = reinterpret_cast<const OFNOTIFYA*>(lParam);
    HWND parent = GetParent(dialog);
    if (n->hdr.code == CDN_INITDONE) {
        RECT r {};
        GetWindowRect(parent, &r);
        // Makes room below what is there; the client rectangle read next already includes it.
        SetWindowPos(parent, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + 41, SWP_NOMOVE | SWP_NOZORDER);
        RECT c {};
        GetClientRect(parent, &c);
        const std::pair<int, const char*> boxes[] = {{kX11Header, "Column headers"}, {kX11Legend, "Row labels"}};
        for (int i = 0; i < 2; ++i) {
            // The pair fills 268 pixels up to the right edge: the first box runs from c.right -
            // 268 to c.right - 138, the second from c.right - 130 to c.right, with 8 between them.
            HWND box = CreateWindowEx(0, "BUTTON", boxes[i].second,
                WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, c.right - 2 * 130 - 8 + 138 * i, c.bottom - 28,
                130, 16, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(boxes[i].first)), nullptr, nullptr);
            SendMessage(box, BM_SETCHECK, i == 0 ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    } else if (n->hdr.code == CDN_FILEOK) {
        g_x11Hook.fileOk = true;
    }
    return 0;
}

// Dark pixels (text) of the screen inside `r`.
int darkPixels(const vttest::XwdPicture& pic, const QRect& r)
{
    int n = 0;
    // QRect's bottom() and right() are the last pixels inside, hence <=. The loop is clipped to
    // the picture, so a rectangle outside the screen counts 0 instead of reading past the pixels.
    for (int y = std::max(0, r.top()); y <= std::min(pic.height - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(pic.width - 1, r.right()); ++x) {
            const uint32_t p = pic.pixels[static_cast<size_t>(y) * pic.width + x];
            // Dark means that the three channels average below 100: 0x404040 sums to 192 and
            // counts, 0x808080 sums to 384 and does not.
            n += ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 3 * 100;
        }
    return n;
}

// The child's side: shows the dialog, checks it and answers; the exit
// code of the child (0 when every check held).
int showHookedDialog(const std::string& display)
{
    // Qt reads both variables when its application object is created, so they have to be set
    // before the backend is installed.
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Exit codes 2 and 3 mean that the setup failed; 1 is kept for failed checks.
    if (!vtdisplay::installScreenBackend())
        return 2;
    char folder[] = "/tmp/vthookx11-XXXXXX";
    if (!mkdtemp(folder))
        return 3;
    WNDCLASS wc {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "VtHookX11Owner";
    RegisterClass(&wc);
    HWND frame = CreateWindowEx(0, "VtHookX11Owner", "Counts", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200,
        nullptr, nullptr, nullptr, nullptr);
    int failures = 0;
    // Counts a failure and goes on, so one run reports all of them on stderr and still gets to
    // closing the dialog.
    auto check = [&failures](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "FAILED: %s\n", what);
            ++failures;
        }
    };
    int attempts = 0;
    // Runs inside the modal loop of GetSaveFileName, which blocks this function until the dialog
    // closes.
    std::function<void()> drive = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        HWND standIn = g_x11Hook.hookDialog ? GetParent(g_x11Hook.hookDialog) : nullptr;
        QWidget* panel = standIn ? vtdisplay::widgetOf(standIn) : nullptr;
        if ((!dialog || !panel || !panel->isVisible()) && ++attempts < 200) {
            // Looks again every 50 ms, up to 200 times, about ten seconds in all.
            QTimer::singleShot(50, drive);
            return;
        }
        check(dialog && panel, "the dialog shows the hook's panel");
        if (dialog && panel) {
            // A widget that Qt calls visible need not be painted on the server yet, and the checks
            // below read real pixels.
            vttest::settle(20);
            HWND header = GetDlgItem(standIn, kX11Header);
            HWND legend = GetDlgItem(standIn, kX11Legend);
            // The box's rectangle in screen coordinates. The picture of the root window uses the
            // same ones, so this rectangle serves for counting pixels and for aiming the pointer.
            auto boxRect = [&](HWND box) {
                RECT r {};
                GetClientRect(box, &r);
                return QRect(panel->mapToGlobal(vtdisplay::clientOffsetIn(standIn, box)),
                    QSize(r.right - r.left, r.bottom - r.top));
            };
            const QRect headerAt = boxRect(header), legendAt = boxRect(legend);
            const auto* buttons = dialog->findChild<QDialogButtonBox*>();
            check(buttons && headerAt.top() >= buttons->mapToGlobal(QPoint(0, buttons->height())).y(),
                "the boxes lie below the dialog's buttons");
            check(dialog->frameGeometry().contains(legendAt), "the boxes lie inside the dialog");
            vttest::XwdPicture screen;
            // An xwd that fails leaves the width at 0, and the capture is repeated up to 50 times.
            for (int i = 0; i < 50 && !screen.width; ++i)
                vttest::readXwd(vttest::runCommand("xwd -display " + display + " -silent -root 2>/dev/null"), screen);
            check(screen.width > 0, "the screen can be read back");
            std::fprintf(stderr, "dark pixels: header %d, legend %d\n", darkPixels(screen, headerAt),
                darkPixels(screen, legendAt));
            check(darkPixels(screen, headerAt) > 30, "the header box shows its text and check mark");
            check(darkPixels(screen, legendAt) > 30, "the legend box shows its text");
            const std::string shots = screen_shots::folder();
            mkdir(shots.c_str(), 0755);
            // Cut to the screen, because a frame that hangs over its edge would otherwise index
            // outside the captured pixels.
            const QRect area = dialog->frameGeometry() & QRect(0, 0, screen.width, screen.height);
            QImage png(area.size(), QImage::Format_RGB32);
            // Shifts by the area's corner: with the area at (100, 50), the image's (0, 0) is the
            // screen's (100, 50).
            for (int y = 0; y < area.height(); ++y)
                for (int x = 0; x < area.width(); ++x)
                    png.setPixel(
                        x, y, screen.pixels[static_cast<size_t>(y + area.top()) * screen.width + x + area.left()]);
            check(png.save(QString::fromStdString(shots + "/filedialog-hook.png")), "the picture is saved");
            // The X server's own pointer clicks the header box.
            const QPoint at = headerAt.topLeft() + QPoint(6, headerAt.height() / 2);
            // With --sync xdotool waits for the pointer to arrive before it clicks. It gets no
            // display argument and uses the DISPLAY set at the start.
            vttest::runCommand(
                "xdotool mousemove --sync " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1 2>&1");
            // The click comes back through the X server at its own time, so the events are pumped
            // until the hook has logged it, for at most 100 rounds.
            for (int i = 0; i < 100 && g_x11Hook.clicked.empty(); ++i)
                vttest::settle(1);
            // Compares the whole list: a second click or one from the other box fails as well.
            check(g_x11Hook.clicked == std::vector<int> {kX11Header}, "the click reaches the hook");
            check(SendMessage(header, BM_GETCHECK, 0, 0) == BST_UNCHECKED, "the click unchecks the box");
            // Given without an extension; lpstrDefExt makes it "counts.txt".
            dialog->selectFile(QString::fromUtf8(folder) + "/counts");
            // accept() is protected in QFileDialog, hence the call by name; it closes the dialog
            // and lets GetSaveFileName return.
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        }
        PostMessage(frame, WM_NULL, 0, 0);
    };
    QTimer::singleShot(100, drive);
    char file[MAX_PATH] = "counts";
    OPENFILENAME ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = frame;
    ofn.lpstrFilter = "Text (*.txt)\0*.txt\0All files (*.*)\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder;
    ofn.lpstrTitle = "Save data";
    ofn.lpstrDefExt = "txt";
    // The overwrite prompt is on but cannot come up, since the folder was just made and holds no
    // counts.txt.
    ofn.Flags = OFN_ENABLEHOOK | OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    ofn.lpfnHook = &x11Hook;
    check(GetSaveFileName(&ofn) == TRUE, "OK gives the choice");
    check(std::string(file) == std::string(folder) + "/counts.txt", "the chosen path");
    check(g_x11Hook.fileOk, "the hook hears CDN_FILEOK");
    // rmdir is enough: the dialog only picks a name, and no file was written.
    rmdir(folder);
    std::fflush(stderr);
    return failures == 0 ? 0 : 1;
}

class FileDialogHookOnX11 : public vttest::DrivenScreenTest { };

TEST_F(FileDialogHookOnX11, TheHooksCheckBoxesShowBelowTheButtonsAndTakeARealClick)
{
    // A process has one Qt platform for its whole life, so xcb needs a process apart from tests
    // that run offscreen.
    runInOwnProcess(showHookedDialog);
}

} // namespace
