// The editor's debugger on a real X server: an Xvfb of the test's own with
// a window manager, the editor shown through Qt's X11 platform.  A
// breakpoint set in the editor stops the running macro at its line, step
// over moves one line, and the watch shows the changed value.  The
// editor's window is read back from the server with xwd at each stop and
// kept as a PNG under the build's bin/debugger-screens for a person to look
// at.  Skipped when Xvfb, xwd or openbox is not installed.
#include "vtbas32.h"

#include "vtdisplay/display.h"
#include "vtproto/appmsg.h"
#include "vtsys/harness.h"
#include "vtsys/windows.h"
#include "vttest/x11.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr UINT kDrive = WM_USER + 40; // the test's next look while the macro runs
constexpr UINT kToggleBreakpoint = 32833, kStepOver = 32830, kRun = 32825, kAddWatch = 32836;
constexpr UINT kViewStack = 32810, kViewImmediate = 32808, kStepInto = 32829, kStepOut = 32831;
constexpr UINT kRunToCursor = 32832, kClearBreakpoints = 32834, kSetNext = 32838;

using vttest::onPath;

std::string run(const std::string& command)
{
    return vttest::runCommand(command);
}

// A window read back from the X server (24-bit ZPixmap, as Xvfb gives).
struct Picture : vttest::XwdPicture {
    // Pixels darker than mid grey (text) in a rectangle.
    int darkIn(int x0, int y0, int w, int h) const
    {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y0 + h); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x0 + w); ++x) {
                const uint32_t p = pixels[static_cast<size_t>(y * width + x)];
                if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 100)
                    ++n;
            }
        return n;
    }
    // Pixels close to the colour c.
    int near(uint32_t c) const
    {
        int n = 0;
        for (uint32_t p : pixels) {
            const int dr = int((p >> 16) & 0xFF) - int((c >> 16) & 0xFF),
                      dg = int((p >> 8) & 0xFF) - int((c >> 8) & 0xFF), db = int(p & 0xFF) - int(c & 0xFF);
            if (dr * dr + dg * dg + db * db < 30 * 30)
                ++n;
        }
        return n;
    }
};

using vttest::readXwd;

// The test's look at the stopped macro: called on the host's thread while
// the macro waits in the debugger.
std::function<bool()> g_look;

LRESULT CALLBACK fakeMain(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kDrive:
        // Not yet where the test wants to look: again a little later.
        if (g_look && !g_look()) {
            std::this_thread::sleep_for(20ms);
            PostMessage(window, kDrive, 0, 0);
        }
        return 0;
    case MSG_APP_REQUEST:
        return wParam == REQ_REGISTER_CLIENT ? 3 : 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

std::vector<std::string> listLines(HWND list)
{
    std::vector<std::string> out;
    const int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char text[256] = {};
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

std::string windowTextOf(HWND window)
{
    char text[512] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

// A line typed into the immediate window and entered.
void enterLine(HWND immediate, const std::string& line)
{
    SetWindowText(immediate, line.c_str());
    SendMessage(immediate, EM_SETSEL, line.size(), static_cast<LPARAM>(line.size()));
    SendMessage(immediate, WM_KEYDOWN, VK_RETURN, 0);
}

// What the immediate window answers for "?expression".
std::string evaluateNow(const std::string& expression)
{
    HWND immediate = GetDlgItem(VtBasicEditorWindow(), 102);
    const std::string line = "?" + expression;
    enterLine(immediate, line);
    std::string text = windowTextOf(immediate);
    text = text.substr(std::min(text.size(), line.size() + 2));
    return text.substr(0, text.find('\r'));
}

unsigned marksOf(HWND edit, int line)
{
    return static_cast<unsigned>(SendMessage(edit, CEM_GETLINEMARK, static_cast<WPARAM>(line - 1), 0));
}

// The line of the first ten the editor marks as running (the last one
// marked), 0 while none is.
int runningLine(HWND edit)
{
    int line = 0;
    for (int l = 1; l <= 10; ++l)
        if (marksOf(edit, l) & CEMARK_RUNNING)
            line = l;
    return line;
}

void settle()
{
    for (int i = 0; i < 10; ++i) {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == kDrive) {
                // the test's own look waits for its turn
                PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
                break;
            }
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(30ms);
    }
}

class DebuggerOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xwd", "xwininfo", "openbox"})
            if (!onPath(tool))
                GTEST_SKIP() << tool << " is not installed";
        char folder[] = "/tmp/vtdebugx11-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        m_display = vttest::startXvfb(m_server, m_folder);
        ASSERT_FALSE(m_display.empty()) << vttest::readFile(m_folder + "/xvfb.log");
        m_wm.start({"openbox", "--sm-disable"}, vttest::environmentOnDisplay(m_display), m_folder + "/wm.log");
        std::this_thread::sleep_for(500ms);
    }

    void TearDown() override
    {
        m_wm.stop(SIGTERM);
        m_server.stop(SIGTERM);
        if (!m_folder.empty())
            run("rm -rf '" + m_folder + "'");
    }

    // The window read back from the server; kept as xwd and, when convert
    // is there, as PNG under the build's folder.
    Picture shot(HWND frame, const std::string& name)
    {
        UpdateWindow(frame);
        settle();
        Picture pic;
        QWidget* w = vtdisplay::widgetOf(frame);
        if (!w)
            return pic;
        std::string id = std::to_string(static_cast<unsigned long>(w->winId()));
        const std::string client = id;
        // The window manager's frame around it, with the title, when there
        // is one.
        id = vttest::frameOf(m_display, id);
        if (!readXwd(run("xwd -display " + m_display + " -silent -id " + id), pic) && id != client)
            readXwd(run("xwd -display " + m_display + " -silent -id " + client), pic);
        std::fprintf(stderr, "shot %s: %dx%d of %s (client %s)\n", name.c_str(), pic.width, pic.height, id.c_str(),
            client.c_str());
        const std::string base = std::string(VTBAS32_BIN_DIR) + "/debugger-screens/" + name;
        mkdir((std::string(VTBAS32_BIN_DIR) + "/debugger-screens").c_str(), 0755);
        QImage png(pic.width, pic.height, QImage::Format_RGB32);
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x)
                png.setPixel(x, y, pic.pixels[static_cast<size_t>(y * pic.width + x)]);
        png.save(QString::fromStdString(base + ".png"));
        return pic;
    }

    // The process keeps one connection to one X server (the screen
    // backend, installed once): each test, with the server of its own,
    // runs in a process of its own (the binary started again for this test
    // alone, a death test in the threadsafe style), also when the binary
    // runs whole.  That process stops its server before it ends.
    template<class Body> void inOwnProcess(Body body)
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                body();
                std::fflush(stdout);
                std::fflush(stderr);
                TearDown();
                std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
            },
            ::testing::ExitedWithCode(0), "")
            << "the test failed in its own process: its failures are printed above";
    }

    // The host started with a main window of the test's own on the
    // server, the editor open on `source` (kept as `name` in the test's
    // folder) and placed on the screen.
    void openInEditor(const std::string& name, const std::string& source, HWND& main, HWND& frame, HWND& edit)
    {
        setenv("DISPLAY", m_display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        ASSERT_TRUE(vtdisplay::installScreenBackend());
        WNDCLASS wc {};
        wc.lpfnWndProc = fakeMain;
        wc.lpszClassName = "VtDebuggerX11Main";
        RegisterClass(&wc);
        main = CreateWindow(wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(VtBasicControl(VTB_INIT, reinterpret_cast<LONG_PTR>(main), const_cast<char*>(VTBAS32_BIN_DIR)), 1);
        const std::string script = m_folder + "/" + name;
        std::ofstream(script, std::ios::binary) << source;
        VtBasicControl(VTB_FILENAME, 1, const_cast<char*>(script.c_str()));
        VtBasicControl(VTB_OPEN, 1, const_cast<char*>(script.c_str()));
        frame = VtBasicEditorWindow();
        edit = VtBasicEditorControl();
        ASSERT_TRUE(frame && edit);
        MoveWindow(frame, 40, 40, 760, 560, TRUE);
    }

    std::string m_folder, m_display;
    vttest::ChildProcess m_server, m_wm;
};

// The macro the debugger tests step through: Main (line 2) calls AddTo on
// line 5, AddTo's statement is line 9; `line4` is Main's statement before
// the call.
std::string addToMacro(const std::string& line4)
{
    return "Dim total As Long\r\n"              // 1
           "Sub Main()\r\n"                     // 2
           "    Dim k As Long\r\n"              // 3
        + line4 + "\r\n"                        // 4
        + "    AddTo total, 41\r\n"             // 5
          "    k = total\r\n"                   // 6
          "End Sub\r\n"                         // 7
          "Sub AddTo(x As Long, n As Long)\r\n" // 8
          "    x = x + n\r\n"                   // 9
          "End Sub\r\n";                        // 10
}

// Runs Main of the editor's macro to its end, g_look answering each time
// the main window is driven (from the first time on); g_look is cleared
// afterwards.
void runMainWhileLooking(HWND main)
{
    PostMessage(main, kDrive, 0, 0);
    EXPECT_EQ(VtBasicRun(0, "Main"), 1);
    g_look = nullptr;
}

// The editor's caret at the start of the line (numbered from 1).
void caretTo(HWND edit, int line)
{
    const LRESULT at = SendMessage(edit, EM_LINEINDEX, static_cast<WPARAM>(line - 1), 0);
    SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(at), at);
}

// The immediate window shown and a breakpoint set on `line` of the edit:
// the immediate window (null when it is not there).
HWND immediateWithBreakpoint(HWND frame, HWND edit, int line)
{
    SendMessage(frame, WM_COMMAND, kViewImmediate, 0);
    caretTo(edit, line);
    SendMessage(frame, WM_COMMAND, kToggleBreakpoint, 0);
    settle();
    return GetDlgItem(frame, 102);
}

TEST_F(DebuggerOnX11, breakpointStopsStepOverMovesAndTheWatchShowsTheChange)
{
    inOwnProcess([&] {
        HWND main = nullptr, frame = nullptr, edit = nullptr;
        ASSERT_NO_FATAL_FAILURE(openInEditor("debugme.vtm", addToMacro("    total = 1"), main, frame, edit));
        settle();

        // Breakpoint on line 5, the caret there and F9 from the menu.
        caretTo(edit, 5);
        SendMessage(frame, WM_COMMAND, kToggleBreakpoint, 0);
        EXPECT_EQ(marksOf(edit, 5), unsigned(CEMARK_BREAKPOINT));
        // A watch on total, typed into the Add Watch dialog when it is up; the
        // call stack shown.
        g_look = [] {
            HWND dialog = FindWindow(nullptr, "Add Watch");
            if (!dialog || !IsWindowVisible(dialog))
                return false;
            SetDlgItemText(dialog, 1002, "total");
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
            return true;
        };
        PostMessage(main, kDrive, 0, 0);
        SendMessage(frame, WM_COMMAND, kAddWatch, 0);
        g_look = nullptr;
        SendMessage(frame, WM_COMMAND, kViewStack, 0);
        SendMessage(frame, WM_COMMAND, kViewImmediate, 0);
        HWND watch = GetDlgItem(frame, 103), stack = GetDlgItem(frame, 104);
        ASSERT_TRUE(watch && stack);
        EXPECT_EQ(listLines(watch), (std::vector<std::string> {"total = <out of context>"}));
        Picture idle = shot(frame, "editor-with-breakpoint");
        EXPECT_GT(idle.near(0xC81E1E), 20) << "the breakpoint's red dot";

        // What the test sees at each stop.
        struct Stop {
            int line = 0;
            std::vector<std::string> watch, stack;
            std::string immediate;
            Picture picture;
        };
        std::vector<Stop> stops;
        int phase = 0;
        g_look = [&] {
            // Stopped: the running line is marked.
            const int line = runningLine(edit);
            if (line == 0 || (phase == 1 && line == stops.back().line))
                return false;
            Stop s;
            s.line = line;
            s.watch = listLines(watch);
            s.stack = listLines(stack);
            if (phase == 0) {
                // The immediate window sees the stopped procedure's local and the global.
                HWND immediate = GetDlgItem(frame, 102);
                SetWindowText(immediate, "?total + 100 * (k + 1)");
                SendMessage(immediate, EM_SETSEL, 22, 22);
                SendMessage(immediate, WM_KEYDOWN, VK_RETURN, 0);
                s.immediate = windowTextOf(immediate);
            }
            s.picture = shot(frame, phase == 0 ? "stopped-at-breakpoint" : "after-step-over");
            stops.push_back(s);
            if (phase++ == 0) {
                PostMessage(frame, WM_COMMAND, kStepOver, 0);
                PostMessage(main, kDrive, 0, 0);
            } else {
                PostMessage(frame, WM_COMMAND, kRun, 0);
            }
            return true;
        };
        runMainWhileLooking(main);
        EXPECT_EQ(VtBasicLastRunStatus(), 0);

        ASSERT_EQ(stops.size(), 2u);
        EXPECT_EQ(stops[0].line, 5) << "stopped at the breakpoint's line";
        EXPECT_EQ(stops[0].watch, (std::vector<std::string> {"total = 1"}));
        ASSERT_FALSE(stops[0].stack.empty());
        EXPECT_EQ(stops[0].stack[0], "Main  (debugme.vtm, line 5)");
        EXPECT_EQ(stops[0].immediate, "?total + 100 * (k + 1)\r\n101\r\n");
        // ... and shows it: text in the immediate window's box (a bordered
        // text box once painted its frame over its text).
        HWND immediate = GetDlgItem(frame, 102);
        RECT box {};
        GetClientRect(immediate, &box);
        const QPoint at = vtdisplay::clientOffsetIn(frame, immediate);
        EXPECT_GT(stops[0].picture.darkIn(at.x() + 2, at.y() + 2, box.right - 4, box.bottom - 4), 40);
        // Step over: the call runs whole, the next line of Main.
        EXPECT_EQ(stops[1].line, 6);
        EXPECT_EQ(stops[1].watch, (std::vector<std::string> {"total = 42"}));
        // The pictures: the yellow running line at each stop.
        EXPECT_GT(stops[0].picture.near(0xFFEE62), 500) << "the running line is marked in yellow";
        EXPECT_NE(stops[0].picture.pixels, stops[1].picture.pixels);
        // After the run nothing is marked as running, the breakpoint stays.
        EXPECT_EQ(marksOf(edit, 6) & CEMARK_RUNNING, 0u);
        EXPECT_EQ(marksOf(edit, 5), unsigned(CEMARK_BREAKPOINT));
        EXPECT_EQ(listLines(watch), (std::vector<std::string> {"total = <out of context>"}));
        DestroyWindow(main);
    });
}

// Step into a call and out of it, the call stack with both procedures, set
// next statement back to an earlier line and run to the caret's line.
TEST_F(DebuggerOnX11, stepIntoAndOutSetNextStatementAndRunToCursor)
{
    inOwnProcess([&] {
        HWND main = nullptr, frame = nullptr, edit = nullptr;
        ASSERT_NO_FATAL_FAILURE(openInEditor("steps.vtm", addToMacro("    total = total + 1"), main, frame, edit));
        SendMessage(frame, WM_COMMAND, kViewStack, 0);
        HWND stack = GetDlgItem(frame, 104);
        caretTo(edit, 5);
        SendMessage(frame, WM_COMMAND, kToggleBreakpoint, 0);
        settle();

        struct Stop {
            int line = 0;
            std::vector<std::string> stack;
        };
        std::vector<Stop> stops;
        int movedTo = 0;
        std::string total;
        g_look = [&] {
            const int line = runningLine(edit);
            if (line == 0)
                return false;
            stops.push_back(Stop {line, listLines(stack)});
            switch (stops.size()) {
            case 1: // at the breakpoint: into the call
                PostMessage(frame, WM_COMMAND, kStepInto, 0);
                break;
            case 2: // in AddTo, both procedures on the stack
                shot(frame, "stopped-in-called-sub");
                PostMessage(frame, WM_COMMAND, kStepOut, 0);
                break;
            case 3: // back in Main: line 4 again as the next statement
                caretTo(edit, 4);
                SendMessage(frame, WM_COMMAND, kSetNext, 0);
                movedTo = runningLine(edit);
                // no more stops at the breakpoint: to the caret's line 6
                SendMessage(frame, WM_COMMAND, kClearBreakpoints, 0);
                caretTo(edit, 6);
                PostMessage(frame, WM_COMMAND, kRunToCursor, 0);
                break;
            default: // at the caret's line
                total = evaluateNow("total");
                PostMessage(frame, WM_COMMAND, kRun, 0);
                return true;
            }
            PostMessage(main, kDrive, 0, 0);
            return true;
        };
        runMainWhileLooking(main);
        ASSERT_EQ(stops.size(), 4u);
        EXPECT_EQ(stops[0].line, 5);
        EXPECT_EQ(stops[1].line, 8) << "step into stops at the called Sub's line";
        EXPECT_EQ(
            stops[1].stack, (std::vector<std::string> {"AddTo  (steps.vtm, line 8)", "Main  (steps.vtm, line 5)"}));
        EXPECT_EQ(stops[2].line, 6) << "step out: the statement after the call";
        EXPECT_EQ(stops[2].stack, (std::vector<std::string> {"Main  (steps.vtm, line 6)"}));
        EXPECT_EQ(movedTo, 4);
        // Lines 4 and 5 ran twice: (0 + 1 + 41) + 1 + 41
        EXPECT_EQ(stops[3].line, 6);
        EXPECT_EQ(total, "84");
        DestroyWindow(main);
    });
}

// A statement typed into the immediate window while stopped runs in the
// stopped procedure, and the step chosen after it goes on from the stop:
// step into marks the called Sub's line, then its statement.
TEST_F(DebuggerOnX11, stepIntoAfterAStatementOfTheImmediateWindowMarksTheNextLine)
{
    inOwnProcess([&] {
        HWND main = nullptr, frame = nullptr, edit = nullptr;
        ASSERT_NO_FATAL_FAILURE(openInEditor("immediate.vtm", addToMacro("    total = 1"), main, frame, edit));
        HWND immediate = immediateWithBreakpoint(frame, edit, 5);
        ASSERT_NE(immediate, nullptr);
        // The user clicks into the immediate window and types a line.
        auto type = [&](const std::string& line) {
            SetFocus(immediate);
            enterLine(immediate, line);
        };
        std::vector<int> stops;
        std::string answer;
        g_look = [&] {
            const int line = runningLine(edit);
            if (line == 0 || (!stops.empty() && line == stops.back()))
                return false;
            stops.push_back(line);
            switch (stops.size()) {
            case 1: // at the breakpoint: a statement, then step into
                type("total = total + 100");
                answer = evaluateNow("total");
                settle();
                PostMessage(frame, WM_COMMAND, kStepInto, 0);
                break;
            case 2:
                PostMessage(frame, WM_COMMAND, kStepInto, 0);
                break;
            default:
                PostMessage(frame, WM_COMMAND, kRun, 0);
                return true;
            }
            PostMessage(main, kDrive, 0, 0);
            return true;
        };
        runMainWhileLooking(main);
        EXPECT_EQ(answer, "101");
        EXPECT_EQ(stops, (std::vector<int> {5, 8, 9})) << "the breakpoint, the called Sub's line, its statement";
        DestroyWindow(main);
    });
}

// The editor's keys work while the Immediate window has the focus: F8
// there steps into the called Sub and on, F5 runs the macro on to its end.
TEST_F(DebuggerOnX11, theDebuggersKeysWorkInTheImmediateWindow)
{
    inOwnProcess([&] {
        HWND main = nullptr, frame = nullptr, edit = nullptr;
        ASSERT_NO_FATAL_FAILURE(openInEditor("keys.vtm", addToMacro("    total = 1"), main, frame, edit));
        HWND immediate = immediateWithBreakpoint(frame, edit, 5);
        ASSERT_NE(immediate, nullptr);
        std::vector<int> stops;
        auto pressed = std::chrono::steady_clock::now();
        g_look = [&] {
            const int line = runningLine(edit);
            if (line != 0 && !stops.empty() && line == stops.back()
                && std::chrono::steady_clock::now() - pressed > 5s) {
                ADD_FAILURE() << "the key in the immediate window did nothing at line " << line;
                PostMessage(frame, WM_COMMAND, kRun, 0);
                return true;
            }
            if (line == 0 || (!stops.empty() && line == stops.back()))
                return false;
            stops.push_back(line);
            pressed = std::chrono::steady_clock::now();
            // The user clicks into the immediate window and presses the key.
            SetFocus(immediate);
            PostMessage(immediate, WM_KEYDOWN, stops.size() < 3 ? VK_F8 : VK_F5, 0);
            if (stops.size() < 3)
                PostMessage(main, kDrive, 0, 0);
            return true;
        };
        runMainWhileLooking(main);
        EXPECT_EQ(stops, (std::vector<int> {5, 8, 9})) << "the breakpoint, the called Sub's line, its statement";
        DestroyWindow(main);
    });
}

} // namespace
