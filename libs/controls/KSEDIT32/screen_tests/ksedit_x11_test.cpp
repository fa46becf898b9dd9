// Numeric edit controls (and a slider) in a dialog on a real X server: an Xvfb of the
// test's own (or the display named by VT_SCREEN_DISPLAY) with a window
// manager, the dialog shown through Qt's X11 platform and read back with
// xwd.  The picture is kept as ksedit-screens/numeric-edit.png under the
// build's bin folder (or VT_SCREENSHOT_DIR) for a person to look at.
// Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "ksedit.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"
#include "vttest/x11.h"
#include "vttest/x11_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

using vttest::onPath;

// A window read back from the X server (24 or 32 bits per pixel).
struct KsePicture : vttest::XwdPicture {
    int near(uint32_t c, int tolerance = 40) const
    {
        int n = 0;
        for (uint32_t p : pixels) {
            const int dr = int((p >> 16) & 0xFF) - int((c >> 16) & 0xFF);
            const int dg = int((p >> 8) & 0xFF) - int((c >> 8) & 0xFF);
            const int db = int(p & 0xFF) - int(c & 0xFF);
            if (dr * dr + dg * dg + db * db < tolerance * tolerance)
                ++n;
        }
        return n;
    }
};

void kseSettle()
{
    for (int i = 0; i < 15; ++i) {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(30ms);
    }
}

enum : int { kCount = 301, kScale, kName, kRight, kBare, kNoSpin, kOff, kTyping, kTall, kSlider };

const VtDlgItem kKseScreenItems[] = {
    {kCount, KSEDIT_CLASS, "Count", WS_VISIBLE | WS_TABSTOP | KSES_CAPTION(4), 0, 8, 8, 130, 12},
    {kScale, KSEDIT_CLASS, "Scale", WS_VISIBLE | WS_TABSTOP | KSES_REAL | KSES_CAPTION(4), 0, 8, 24, 130, 12},
    {kName, KSEDIT_CLASS, "Name", WS_VISIBLE | WS_TABSTOP | KSES_TEXT | KSES_CAPTION(4), 0, 8, 40, 130, 12},
    {kRight, KSEDIT_CLASS, "Right:", WS_VISIBLE | WS_TABSTOP | KSES_RIGHTCAPTION | KSES_CAPTION(4), 0, 8, 56, 130, 12},
    {kBare, KSEDIT_CLASS, "hidden", WS_VISIBLE | WS_TABSTOP | KSES_NOCAPTION, 0, 8, 72, 130, 12},
    {kNoSpin, KSEDIT_CLASS, "No spin", WS_VISIBLE | WS_TABSTOP | KSES_NOSPIN | KSES_CAPTION(4), 0, 8, 88, 130, 12},
    {kOff, KSEDIT_CLASS, "Disabled", WS_VISIBLE | WS_DISABLED | KSES_CAPTION(4), 0, 8, 104, 130, 12},
    {kTyping, KSEDIT_CLASS, "Typing", WS_VISIBLE | WS_TABSTOP | KSES_CAPTION(4), 0, 8, 120, 130, 12},
    {kTall, KSEDIT_CLASS, "Tall", WS_VISIBLE | WS_TABSTOP | KSES_REAL | KSES_CAPTION(2), 0, 8, 138, 130, 22},
    {kSlider, KSSLIDER_CLASS, "", WS_VISIBLE | KSSS_RANGE | KSSS_ARROWS, 0, 8, 166, 192, 14},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 150, 8, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP, 0, 150, 26, 50, 14},
};
const VtDlgTemplate kKseScreenDialog
    = {nullptr, 0, "Numeric fields", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 20, 20, 210, 190, kKseScreenItems,
        static_cast<int>(sizeof kKseScreenItems / sizeof kKseScreenItems[0]), "MS Sans Serif", 8};

INT_PTR CALLBACK kseScreenProc(HWND, UINT msg, WPARAM, LPARAM)
{
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

void kseSetValue(HWND dialog, int id, double v)
{
    SendDlgItemMessage(dialog, id, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&v));
}

class KsEditOnX11 : public vttest::ManagedScreenTest {
protected:
    // The dialog with the window manager's frame, read back from the server.
    KsePicture shot(HWND dialog)
    {
        KsePicture pic;
        QWidget* w = vtdisplay::widgetOf(dialog);
        if (!w) {
            std::fprintf(stderr, "the dialog has no window on the screen\n");
            return pic;
        }
        // Mapping and the window manager's frame follow the show: read back
        // once the window can be read.
        const auto end = std::chrono::steady_clock::now() + 10s;
        std::string id;
        do {
            kseSettle();
            id = vttest::frameOf(m_display, std::to_string(static_cast<unsigned long>(w->winId())));
        } while (!vttest::readXwd(
                     vttest::runCommand("xwd -display " + m_display + " -silent -id " + id + " 2>/dev/null"), pic)
            && std::chrono::steady_clock::now() < end);
        const char* dir = std::getenv("VT_SCREENSHOT_DIR");
        const std::string folder = dir ? std::string(dir) : std::string(KSEDIT_BIN_DIR) + "/ksedit-screens";
        mkdir(folder.c_str(), 0755);
        QImage png(pic.width, pic.height, QImage::Format_RGB32);
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x)
                png.setPixel(x, y, pic.pixels[static_cast<size_t>(y * pic.width + x)]);
        png.save(QString::fromStdString(folder + "/numeric-edit.png"));
        return pic;
    }
};

// The process keeps one connection to its X server, so the test runs in a
// process of its own that ends before the server stops.
TEST_F(KsEditOnX11, DialogShowsCaptionsFieldsAndButtons)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("DISPLAY", m_display.c_str(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            if (!vtdisplay::installScreenBackend())
                std::_Exit(2);
            LoadKSEdit();
            HWND dialog = CreateDialogIndirect(nullptr, &kKseScreenDialog, nullptr, kseScreenProc);
            if (!dialog)
                std::_Exit(3);
            kseSetValue(dialog, kCount, 42);
            kseSetValue(dialog, kScale, 2.5);
            SendDlgItemMessage(dialog, kName, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>("sample A"));
            kseSetValue(dialog, kRight, 7);
            kseSetValue(dialog, kBare, 12);
            kseSetValue(dialog, kNoSpin, 3);
            kseSetValue(dialog, kOff, 9);
            kseSetValue(dialog, kTyping, 5);
            kseSetValue(dialog, kTall, 0.75);
            for (const auto& [msg, v] :
                {std::pair<UINT, double> {KSSM_SETRANGESTART, 20}, {KSSM_SETRANGEEND, 70}, {KSSM_SETVALUE, 40}})
                SendDlgItemMessage(dialog, kSlider, msg, 0, reinterpret_cast<LPARAM>(&v));
            HWND typing = reinterpret_cast<HWND>(SendDlgItemMessage(dialog, kTyping, KSM_GETEDIT, 0, 0));
            SetFocus(typing);
            SendMessage(typing, EM_SETSEL, 1, 1);
            SendMessage(typing, WM_CHAR, '0', 0);
            ShowWindow(dialog, SW_SHOW);
            UpdateWindow(dialog);
            const KsePicture pic = shot(dialog);
            std::fprintf(stderr, "picture %dx%d, green %d, red %d\n", pic.width, pic.height, pic.near(0x008000),
                pic.near(0xC00000));
            // The typing field shows OK (a green tick) and Cancel (a red cross).
            const bool ok = pic.width > 200 && pic.near(0x008000) > 10 && pic.near(0xC00000) > 10;
            std::fflush(stderr);
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
