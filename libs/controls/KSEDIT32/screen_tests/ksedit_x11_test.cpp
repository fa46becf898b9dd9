// Numeric edit controls (and a slider) in a dialog on a real X server: an Xvfb of the
// test's own (or the display named by VT_SCREEN_DISPLAY) with a window
// manager, the dialog shown through Qt's X11 platform and read back with
// xwd.  The picture is kept as ksedit-screens/numeric-edit.png under the
// build's bin folder (or VT_SCREENSHOT_DIR) for a person to look at.
// Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "ksedit.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"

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

bool kseOnPath(const std::string& tool)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string d; std::getline(dirs, d, ':');)
        if (!d.empty() && access((d + "/" + tool).c_str(), X_OK) == 0)
            return true;
    return false;
}

std::string kseRun(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

pid_t kseSpawn(const std::vector<std::string>& args, const std::string& display, int keepFd = -1)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keepFd)
                close(fd);
        if (!display.empty())
            setenv("DISPLAY", display.c_str(), 1);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void kseStop(pid_t& pid)
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

// A window read back from the X server (24 or 32 bits per pixel).
struct KsePicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB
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

bool kseReadXwd(const std::string& data, KsePicture& pic)
{
    if (data.size() < 100)
        return false;
    auto word = [&](size_t i) {
        const auto* b = reinterpret_cast<const unsigned char*>(data.data()) + 4 * i;
        return static_cast<uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
    };
    const uint32_t headerSize = word(0), format = word(2), width = word(4), height = word(5);
    const uint32_t byteOrder = word(7), bitsPerPixel = word(11), bytesPerLine = word(12), colours = word(19);
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24))
        return false;
    const uint32_t bytesPerPixel = bitsPerPixel / 8;
    const size_t offset = headerSize + static_cast<size_t>(colours) * 12;
    if (data.size() < offset + static_cast<size_t>(bytesPerLine) * height)
        return false;
    pic.width = static_cast<int>(width);
    pic.height = static_cast<int>(height);
    pic.pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const auto* p
                = reinterpret_cast<const unsigned char*>(data.data()) + offset + y * bytesPerLine + x * bytesPerPixel;
            pic.pixels[y * width + x] = byteOrder == 0
                ? (p[2] << 16 | p[1] << 8 | p[0])
                : (bytesPerPixel == 4 ? (p[1] << 16 | p[2] << 8 | p[3]) : (p[0] << 16 | p[1] << 8 | p[2]));
        }
    return true;
}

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

class KsEditOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xwd", "xwininfo", "openbox"})
            if (!kseOnPath(tool))
                GTEST_SKIP() << tool << " is not installed";
        if (const char* given = std::getenv("VT_SCREEN_DISPLAY")) {
            m_display = given;
            return;
        }
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        m_server = kseSpawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-noreset", "-screen", "0", "1024x768x24",
                                "-nolisten", "tcp"},
            "", fds[1]);
        close(fds[1]);
        std::string number;
        pollfd p {fds[0], POLLIN, 0};
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end && number.find('\n') == std::string::npos) {
            if (poll(&p, 1, 100) <= 0)
                continue;
            char c[16];
            const ssize_t n = read(fds[0], c, sizeof c);
            if (n <= 0)
                break;
            number.append(c, static_cast<size_t>(n));
        }
        close(fds[0]);
        ASSERT_NE(number.find('\n'), std::string::npos);
        m_display = ":" + number.substr(0, number.find('\n'));
        m_wm = kseSpawn({"openbox", "--sm-disable"}, m_display);
        std::this_thread::sleep_for(500ms);
    }
    void TearDown() override
    {
        kseStop(m_wm);
        kseStop(m_server);
    }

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
            id = frameOf(std::to_string(static_cast<unsigned long>(w->winId())));
        } while (!kseReadXwd(kseRun("xwd -display " + m_display + " -silent -id " + id + " 2>/dev/null"), pic)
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

    // The window manager's frame around a window: its ancestor that is a
    // child of the root window.
    std::string frameOf(std::string id)
    {
        const std::string root = kseRun("xwininfo -display " + m_display + " -root 2>/dev/null");
        for (int up = 0; up < 6; ++up) {
            const std::string tree = kseRun("xwininfo -display " + m_display + " -tree -id " + id + " 2>/dev/null");
            const auto at = tree.find("Parent window id: ");
            if (at == std::string::npos)
                break;
            std::stringstream words(tree.substr(at + 18));
            std::string parent;
            words >> parent;
            if (parent.empty() || root.find("Window id: " + parent) != std::string::npos)
                break;
            id = parent;
        }
        return id;
    }

    std::string m_display;
    pid_t m_server = -1, m_wm = -1;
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
