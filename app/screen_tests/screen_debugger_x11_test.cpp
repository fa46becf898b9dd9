// The macro editor's debugger in the real program on an X server with a
// window manager (openbox), driven with the keys and the mouse through
// xdotool: a breakpoint set in the editor, the macro run to it, a line
// typed in the Immediate window, then Step Into (F8 there, F8 in the code,
// or Debug > Step Into).  The line the editor marks as the next one (its
// yellow row, read from the editor's picture) is checked against the lines
// of the macro file, for files with and without "Option Explicit", with
// CR LF and LF line ends, read-only or not: an interactive session writes
// its script back with the option added, a read-only file stays as it is
// and its macros run line for line the file's.
// Skipped when Xvfb, openbox, xdotool or xwd is not installed.
#include "x11_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace stepping_on_screen {

// Places in the frame's menu bar and the Macro menu (the fonts of this
// machine).
constexpr int kMacroTitleX = 376, kTitleY = 8, kEditMacroY = 77;
// The editor's Debug menu title and its first item (Step Into).
constexpr int kDebugTitleX = 196, kFirstItemY = 12;

// The rows of the editor's picture filled with a colour: the first row and
// how many follow (one text line's height), {-1, 0} when none.
struct Band {
    int top = -1;
    int height = 0;
};

Band bandOf(const Picture& pic, uint32_t rgb)
{
    Band band;
    for (int y = 0; y < pic.height; ++y) {
        int n = 0;
        for (int x = 0; x < pic.width; ++x)
            n += (pic.pixels[static_cast<size_t>(y) * pic.width + x] & 0xFFFFFF) == rgb;
        if (n > 100) {
            if (band.top < 0)
                band.top = y;
            band.height = y - band.top + 1;
        } else if (band.top >= 0) {
            break;
        }
    }
    return band;
}

// The editor's fills: the line a stopped macro runs next, a breakpoint's line.
constexpr uint32_t kRunningFill = 0xFFEE62, kBreakpointFill = 0xF0BEBE;

// How the user asks for Step Into after the Immediate line: F8 where the
// keys are (the Immediate window), Debug > Step Into with the mouse, or F8
// after a click into the code.
enum class Ask { KeyInImmediate, Menu, KeyInCode };

struct Case {
    const char* name;
    Ask ask;
    bool optionExplicit;
    const char* lineEnd;
    bool readOnly;
    const char* breakAt;           // the text of the breakpoint's line
    const char* statement;         // typed in the Immediate window while stopped
    std::vector<const char*> want; // the texts of the lines marked after each Step Into
};

// The macro, line for line as the file holds it (after "Option Explicit"
// when the case has it).
const std::vector<std::string> kMacro = {"Sub Main()", "    Dim a As Long", "    a = 1", "    Twice a", "    a = a + 2",
    "    a = a + 3", "End Sub", "Sub Twice(x As Long)", "    x = x * 2", "End Sub"};

class DebuggerOnTheScreen : public X11DrivenScreen {
protected:
    // The file's line (1-based) whose text is `text`.
    static int lineOf(const std::vector<std::string>& lines, const std::string& text)
    {
        for (size_t n = 0; n < lines.size(); ++n)
            if (lines[n] == text)
                return static_cast<int>(n) + 1;
        return 0;
    }

    // The line the editor marks as running next, once one is marked that
    // is not `previous` (0 when none within the time); its picture is kept
    // as `name`.
    int markedLine(const TopWindow& editor, int previous, const Band& reference, int referenceLine)
    {
        const auto end = std::chrono::steady_clock::now() + 10s;
        int line = 0;
        do {
            const Band running = bandOf(grab(editor.id), kRunningFill);
            line = running.top < 0 ? 0 : referenceLine + (running.top - reference.top) / reference.height;
            if (line != 0 && line != previous)
                return line;
            std::this_thread::sleep_for(150ms);
        } while (std::chrono::steady_clock::now() < end);
        return line == previous ? line : 0;
    }

    // Runs the case: the lines the editor marks, the breakpoint's first.
    std::vector<int> marks(const Case& c, std::vector<std::string>& fileLines)
    {
        fileLines.clear();
        if (c.optionExplicit)
            fileLines.emplace_back("Option Explicit");
        fileLines.insert(fileLines.end(), kMacro.begin(), kMacro.end());
        const std::string path = m_folder + "/stepping.vtm";
        {
            std::ofstream out(path, std::ios::binary);
            for (const std::string& l : fileLines)
                out << l << c.lineEnd;
        }
        if (c.readOnly)
            chmod(path.c_str(), 0444);
        startProgram(m_display, {"-S", path});
        const auto isFrame = [](const TopWindow& w) { return w.title == "Vistrel Prime" && w.width > 400; };
        TopWindow frame = waitFor(isFrame, 20s);
        if (frame.id.empty()) {
            ADD_FAILURE() << "no main frame\n" << readFile(m_folder + "/program.log");
            return {};
        }
        std::this_thread::sleep_for(700ms);
        // Macro > Edit Macro.  A frame still settling on a loaded machine
        // may miss the first clicks, as a user's; the user clicks again,
        // where the frame is now, after bringing it to the front.
        TopWindow menu;
        for (int attempt = 0; attempt < 6 && menu.id.empty(); ++attempt) {
            if (attempt > 0) {
                const TopWindow now = waitFor(isFrame, 2s);
                if (!now.id.empty())
                    frame = now;
                xdo("windowactivate " + frame.id);
                waitActiveWindow(frame.id, 2s);
            }
            xdo("mousemove " + std::to_string(frame.x + kMacroTitleX) + " " + std::to_string(frame.y + kTitleY)
                + " click 1");
            menu = waitFor(
                [](const TopWindow& w) {
                    return w.title == "Vistrel Prime" && w.width > 40 && w.width < 400 && w.height > 15;
                },
                5s);
        }
        if (menu.id.empty()) {
            std::string seen;
            for (const TopWindow& w : windows())
                seen += "\n  " + w.id + " \"" + w.title + "\" " + std::to_string(w.width) + "x"
                    + std::to_string(w.height) + "+" + std::to_string(w.x) + "+" + std::to_string(w.y);
            ADD_FAILURE() << "the Macro menu did not open; windows:" << seen;
            return {};
        }
        waitOnScreen(menu.id, 5s);
        xdo("mousemove " + std::to_string(menu.x + 40) + " " + std::to_string(menu.y + kEditMacroY) + " click 1");
        const TopWindow editor = waitForTitle("Basic Editor - stepping.vtm");
        if (editor.id.empty()) {
            ADD_FAILURE() << "Edit Macro opened no editor\n" << readFile(m_folder + "/program.log");
            return {};
        }
        if (!waitOnScreen(editor.id)) {
            ADD_FAILURE() << "the editor is not on the screen";
            return {};
        }
        // The editor shows the file as it is now: an interactive session
        // writes its script back with the conversions of reading.
        fileLines.clear();
        std::stringstream now(readFile(path));
        for (std::string l; std::getline(now, l);)
            fileLines.push_back(!l.empty() && l.back() == '\r' ? l.substr(0, l.size() - 1) : l);
        // The breakpoint: the caret to its line, F9.
        const int breakLine = lineOf(fileLines, c.breakAt);
        xdo("mousemove " + std::to_string(editor.x + editor.width / 2) + " "
            + std::to_string(editor.y + editor.height / 3) + " click 1");
        std::string keys = "key ctrl+Home";
        for (int n = 1; n < breakLine; ++n)
            keys += " Down";
        xdo(keys + " F9");
        Band reference;
        for (const auto end = std::chrono::steady_clock::now() + 5s;
             reference.top < 0 && std::chrono::steady_clock::now() < end;)
            reference = bandOf(grab(editor.id), kBreakpointFill);
        if (reference.top < 0 || reference.height < 8) {
            ADD_FAILURE() << "no breakpoint is marked";
            return {};
        }
        keepScreenshot(editor.id, std::string(c.name) + "_breakpoint");
        std::vector<int> lines;
        xdo("key F5");
        lines.push_back(markedLine(editor, 0, reference, breakLine));
        keepScreenshot(editor.id, std::string(c.name) + "_stopped");
        // The Immediate window (Ctrl+E shows it with the keys), a line typed, Enter.
        xdo("key ctrl+e");
        std::this_thread::sleep_for(400ms);
        xdo(std::string("type --delay 20 '") + c.statement + "'");
        xdo("key Return");
        std::this_thread::sleep_for(600ms);
        keepScreenshot(editor.id, std::string(c.name) + "_immediate");
        for (size_t step = 0; step < c.want.size(); ++step) {
            if (c.ask == Ask::Menu) {
                xdo("mousemove " + std::to_string(editor.x + kDebugTitleX) + " " + std::to_string(editor.y + kTitleY)
                    + " click 1");
                const TopWindow debug = waitFor(
                    [&](const TopWindow& w) {
                        return w.width > 40 && w.width < 400 && w.height > 15 && w.id != editor.id && w.id != frame.id;
                    },
                    5s);
                if (debug.id.empty()) {
                    ADD_FAILURE() << "the Debug menu did not open";
                    return lines;
                }
                waitOnScreen(debug.id, 5s);
                xdo("mousemove " + std::to_string(debug.x + 40) + " " + std::to_string(debug.y + kFirstItemY)
                    + " click 1");
            } else {
                if (c.ask == Ask::KeyInCode && step == 0)
                    xdo("mousemove " + std::to_string(editor.x + editor.width - 60) + " "
                        + std::to_string(editor.y + 60) + " click 1");
                xdo("key F8");
            }
            lines.push_back(markedLine(editor, lines.back(), reference, breakLine));
            keepScreenshot(editor.id, std::string(c.name) + "_step" + std::to_string(step + 1));
        }
        xdo("key F5");
        return lines;
    }
};

// After a statement typed in the Immediate window while the macro stands
// at its breakpoint, each Step Into marks the line of the file that runs
// next.
TEST_F(DebuggerOnTheScreen, stepIntoAfterAnImmediateStatementMarksTheFilesNextLine)
{
    const Case cases[] = {
        {"plain_lf", Ask::KeyInImmediate, false, "\n", false, "    a = 1", "a = a + 100",
            {"    Twice a", "Sub Twice(x As Long)"}},
        {"plain_crlf", Ask::KeyInImmediate, false, "\r\n", false, "    a = 1", "a = a + 100",
            {"    Twice a", "Sub Twice(x As Long)"}},
        {"explicit_crlf", Ask::KeyInImmediate, true, "\r\n", false, "    a = 1", "a = a + 100",
            {"    Twice a", "Sub Twice(x As Long)"}},
        {"read_only_lf", Ask::Menu, false, "\n", true, "    a = 1", "a = a + 100",
            {"    Twice a", "Sub Twice(x As Long)"}},
        {"calls_a_sub", Ask::KeyInImmediate, false, "\n", false, "    Twice a", "Twice a",
            {"Sub Twice(x As Long)", "    x = x * 2"}},
        {"macro_command", Ask::KeyInImmediate, false, "\r\n", false, "    Twice a",
            "a = VtWsCreate(64, 48, 72, IMC_GRAY)", {"Sub Twice(x As Long)", "    x = x * 2"}},
        {"fails", Ask::KeyInImmediate, false, "\n", false, "    Twice a", "a = 1 / 0",
            {"Sub Twice(x As Long)", "    x = x * 2"}},
        {"read_only_calls", Ask::KeyInImmediate, false, "\r\n", true, "    Twice a", "Twice a",
            {"Sub Twice(x As Long)", "    x = x * 2"}},
        {"menu_lf", Ask::Menu, false, "\n", false, "    Twice a", "Twice a", {"Sub Twice(x As Long)", "    x = x * 2"}},
        {"key_in_code_lf", Ask::KeyInCode, false, "\n", false, "    a = 1", "a = a + 100",
            {"    Twice a", "Sub Twice(x As Long)"}},
    };
    rememberMenuOfUser();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> fileLines;
        const std::vector<int> got = marks(c, fileLines);
        std::vector<int> want {lineOf(fileLines, c.breakAt)};
        for (const char* text : c.want)
            want.push_back(lineOf(fileLines, text));
        EXPECT_EQ(got, want) << readFile(m_folder + "/program.log");
        m_program.stop();
        const std::string path = m_folder + "/stepping.vtm";
        chmod(path.c_str(), 0644);
        unlink(path.c_str());
    }
}

} // namespace stepping_on_screen
