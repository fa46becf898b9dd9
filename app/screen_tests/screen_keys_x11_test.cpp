// The keyboard, combo boxes and menu help of the main program on a real X
// server with a window manager (openbox), driven by xdotool: the shortcuts
// the menus show, Alt+letter menu keys, F1, the dropped list of a combo
// box, and the status text of a greyed tool.  Windows are read back with
// xwd one by one; the pictures are left in the test's folder when a check
// fails.  Skipped when Xvfb, openbox, xdotool or xwd is not installed.
#include "x11_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A top-level window as xwininfo lists it.
struct Shown {
    std::string id;
    std::string title;
    int x = 0, y = 0, width = 0, height = 0;
};

class KeysOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwd", "xwininfo"})
            if (!onPath(tool))
                GTEST_SKIP() << tool << " is not installed";
        char folder[] = "/tmp/vtkeys-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        m_display = vttest::startXvfb(m_server, m_folder);
        ASSERT_FALSE(m_display.empty()) << readFile(m_folder + "/xvfb.log");
        spawn(m_wm, {"/usr/bin/env", "openbox"}, {"PATH=/usr/bin:/bin", "DISPLAY=" + m_display, "HOME=" + m_folder},
            m_folder + "/openbox.log");
        // The window manager runs once it has made its own window.
        bool managed = false;
        for (int i = 0; i < 100 && !managed; ++i) {
            managed = run("xwininfo -display " + m_display + " -root -tree 2>/dev/null").find("\"Openbox\"")
                != std::string::npos;
            if (!managed)
                std::this_thread::sleep_for(100ms);
        }
        ASSERT_TRUE(managed) << readFile(m_folder + "/openbox.log");
        // A help viewer that notes what it was asked to show.
        mkdir((m_folder + "/bin").c_str(), 0700);
        std::ofstream(m_folder + "/bin/xdg-open") << "#!/bin/sh\necho \"$@\" >> '" << m_folder << "/help.log'\n";
        chmod((m_folder + "/bin/xdg-open").c_str(), 0700);
    }

    void TearDown() override
    {
        m_program.stop();
        m_wm.stop();
        m_server.stop();
        if (!m_folder.empty() && !HasFailure())
            run("rm -rf '" + m_folder + "'");
    }

    void startProgram(const std::vector<std::string>& options = {})
    {
        ASSERT_NO_FATAL_FAILURE(rememberMenuOfUserIn(m_folder));
        std::vector<std::string> args {testBinaryFolder() + "VTWIN32"};
        args.insert(args.end(), options.begin(), options.end());
        spawn(m_program, args, programEnvironment(m_display, m_folder, m_folder + "/bin:/usr/bin:/bin"),
            m_folder + "/program.log");
        m_frame = waitFor([](const Shown& w) { return w.title == "Vistrel Prime" && w.width > 400; }, 20s);
        ASSERT_FALSE(m_frame.id.empty()) << readFile(m_folder + "/program.log");
        // The window manager gives the new frame the focus.
        std::this_thread::sleep_for(700ms);
    }

    std::vector<Shown> windows()
    {
        std::vector<Shown> out;
        const std::regex line(
            R"re(^\s*(0x[0-9a-f]+) "([^"]*)": \(.*\)\s+(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+))re");
        std::stringstream tree(run("xwininfo -display " + m_display + " -root -tree 2>/dev/null"));
        std::smatch m;
        for (std::string l; std::getline(tree, l);) {
            if (!std::regex_search(l, m, line))
                continue;
            Shown w;
            w.id = m[1];
            w.title = m[2];
            w.width = std::stoi(m[3]);
            w.height = std::stoi(m[4]);
            w.x = std::stoi(m[5]);
            w.y = std::stoi(m[6]);
            // Only windows on the screen: unmapped ones keep their place in the tree.
            if (run("xwininfo -display " + m_display + " -id " + w.id + " 2>/dev/null").find("IsViewable")
                != std::string::npos)
                out.push_back(w);
        }
        return out;
    }

    template<typename Pred> Shown waitFor(Pred pred, std::chrono::milliseconds limit = 5s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            for (const Shown& w : windows())
                if (pred(w))
                    return w;
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < end);
        return {};
    }

    template<typename Pred> bool waitGone(Pred pred, std::chrono::milliseconds limit = 5s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            bool found = false;
            for (const Shown& w : windows())
                found = found || pred(w);
            if (!found)
                return true;
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    void xdo(const std::string& args)
    {
        ASSERT_EQ(std::system(("DISPLAY=" + m_display + " xdotool " + args).c_str()), 0) << args;
    }

    // The window's picture, also written as `name`.xwd into the test's
    // folder for a person to look at.
    Picture grab(const Shown& w, const std::string& name)
    {
        Picture pic;
        run("xwd -display " + m_display + " -silent -id " + w.id + " > '" + m_folder + "/" + name + ".xwd'");
        readXwd(readFile(m_folder + "/" + name + ".xwd"), pic);
        return pic;
    }

    // The window's picture once it shows at least `dark` dark pixels (a
    // window is mapped before it is painted; slower under sanitizers), or
    // its last picture after `limit`.
    Picture grabPainted(const Shown& w, const std::string& name, int dark, std::chrono::milliseconds limit = 8s)
    {
        Picture pic;
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            pic = grab(w, name);
        } while (pic.darkCount() < dark && std::chrono::steady_clock::now() < end);
        return pic;
    }

    // A popup menu or list of the program: a small window of its own.
    static bool isPopup(const Shown& w)
    {
        return w.title == "Vistrel Prime" && w.width > 40 && w.width < 400 && w.height > 15;
    }

    std::string m_folder;
    std::string m_display;
    Child m_server;
    Child m_wm;
    Child m_program;
    Shown m_frame;
};

// The keys the menus show run their commands; Alt+letter opens a menu;
// F1 opens the help.
TEST_F(KeysOnX11, ShortcutsMenuKeysAndF1Work)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    auto openDialog = [](const Shown& w) { return w.title == "Open File"; };
    xdo("key ctrl+o");
    Shown dialog = waitFor(openDialog);
    ASSERT_FALSE(dialog.id.empty()) << "Ctrl+O did not open the Open dialog\n" << readFile(m_folder + "/program.log");
    EXPECT_GT(grabPainted(dialog, "open", 201).darkCount(), 200);
    xdo("key Escape");
    ASSERT_TRUE(waitGone(openDialog));

    xdo("key alt+f");
    const Shown menu = waitFor(isPopup);
    ASSERT_FALSE(menu.id.empty()) << "Alt+F opened no menu";
    // Below the menu bar, at the left: the File menu.
    EXPECT_LT(menu.x, m_frame.x + 60);
    const Picture pic = grabPainted(menu, "filemenu", 200);
    EXPECT_GE(pic.darkCount(), 200) << "the File menu shows no items";
    xdo("key Escape");
    ASSERT_TRUE(waitGone(isPopup));
    xdo("key Escape");

    xdo("key ctrl+n");
    auto newDialog = [](const Shown& w) { return w.title == "Create New Image"; };
    ASSERT_FALSE(waitFor(newDialog).id.empty()) << "Ctrl+N did not open File > New";
    xdo("key Escape");
    ASSERT_TRUE(waitGone(newDialog));

    xdo("key F1");
    const auto helpEnd = std::chrono::steady_clock::now() + 5s;
    while (readFile(m_folder + "/help.log").empty() && std::chrono::steady_clock::now() < helpEnd)
        std::this_thread::sleep_for(100ms);
    EXPECT_NE(readFile(m_folder + "/help.log").find("VistrelPrimeSuite6.chm"), std::string::npos)
        << "F1 opened no help";
}

// File > New's combo boxes open a list of their items under the field and
// close it on a choice or Escape; closed, they cover none of the fields
// below them.
TEST_F(KeysOnX11, ComboBoxesOfFileNewOpenListAndClose)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    xdo("key ctrl+n");
    auto newDialog = [](const Shown& w) { return w.title == "Create New Image"; };
    Shown dialog = waitFor(newDialog);
    ASSERT_FALSE(dialog.id.empty()) << readFile(m_folder + "/program.log");
    std::this_thread::sleep_for(300ms);
    const Picture closed = grabPainted(dialog, "new_closed", 300);
    ASSERT_GT(closed.width, 300);
    // The Width, Height and Frames fields (left third, lower half) show
    // their texts and frames: no grey box lies over them.
    EXPECT_GT(closed.darkCount(100, closed.height / 3, closed.width * 2 / 3, closed.height), 300);
    ASSERT_TRUE(waitGone(isPopup, 1s)) << "a list is open before any click";

    // The type list (first row) and the units list (second row): the
    // arrow at the right end of each field, left of the buttons.
    struct Combo {
        const char* name;
        int row;
    };
    for (const Combo combo : {Combo {"type", 0}, Combo {"units", 1}}) {
        SCOPED_TRACE(combo.name);
        const int arrowX = dialog.x + 255;
        const int arrowY = dialog.y + 20 + combo.row * 30;
        xdo("mousemove " + std::to_string(arrowX) + " " + std::to_string(arrowY) + " click 1");
        Shown list = waitFor(isPopup);
        ASSERT_FALSE(list.id.empty()) << "the list did not open";
        EXPECT_GT(list.y, arrowY) << "the list opens under its field";
        std::this_thread::sleep_for(300ms);
        const Picture items = grab(list, std::string("list_") + combo.name);
        EXPECT_GT(items.darkCount(), 30) << "the list shows no items";
        xdo("key Escape");
        EXPECT_TRUE(waitGone(isPopup)) << "Escape did not close the list";
        dialog = waitFor(newDialog, 1s);
        ASSERT_FALSE(dialog.id.empty()) << "Escape closed the dialog with the list";

        // Open again: a click on the last item chooses it and closes the list.
        xdo("mousemove " + std::to_string(arrowX) + " " + std::to_string(arrowY) + " click 1");
        list = waitFor(isPopup);
        ASSERT_FALSE(list.id.empty()) << "the list did not open again";
        std::this_thread::sleep_for(300ms);
        xdo("mousemove " + std::to_string(list.x + 20) + " " + std::to_string(list.y + list.height - 6) + " click 1");
        EXPECT_TRUE(waitGone(isPopup)) << "a choice did not close the list";
        dialog = waitFor(newDialog, 1s);
        ASSERT_FALSE(dialog.id.empty()) << "the choice closed the dialog";
    }
    // The choices changed what the dialog shows (painted a moment after
    // the lists closed).
    Picture chosen = grab(dialog, "new_chosen");
    for (const auto end = std::chrono::steady_clock::now() + 5s; chosen.pixels.size() == closed.pixels.size()
         && chosen.pixels == closed.pixels && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(100ms);
        chosen = grab(dialog, "new_chosen");
    }
    ASSERT_EQ(chosen.pixels.size(), closed.pixels.size());
    EXPECT_NE(chosen.pixels, closed.pixels) << "the choices show nowhere";
}

// The item of a tool that is not installed is greyed, and the status bar
// says why while the pointer is on it.
TEST_F(KeysOnX11, GreyedToolItemSaysWhyInTheStatusBar)
{
    // A menu file of the user's own, named beside the shipped ones.
    const std::string menu = m_folder + "/Missing.mnu";
    std::ofstream(menu) << "columnbegin &File\n"
                           "progitem E&xit, Ends the program, 111\n"
                           "endcolumn\n"
                           "columnbegin &Tools\n"
                           "item &Missing Tool..., Runs a tool that is not here, VTNOSUCH32, 0, 1\n"
                           "progitem &New Image..., Creates a new image, 101\n"
                           "endcolumn\n"
                           "columnbegin &Window\n"
                           "endcolumn\n"
                           "columnbegin &Help\n"
                           "endcolumn\n";
    ASSERT_NO_FATAL_FAILURE(startProgram({"-I", "../../../../../../../../../../../.." + menu}));
    const Picture before = grabPainted(m_frame, "frame_before", 200);
    ASSERT_GT(before.height, 100);
    xdo("key alt+t");
    const Shown popup = waitFor(isPopup);
    ASSERT_FALSE(popup.id.empty()) << "Alt+T opened no menu\n" << readFile(m_folder + "/program.log");
    std::this_thread::sleep_for(300ms);
    // The greyed first item, then a step to wake the pointer tracking.
    const int itemY = popup.y + 12;
    xdo("mousemove " + std::to_string(popup.x + 30) + " " + std::to_string(itemY));
    xdo("mousemove " + std::to_string(popup.x + 32) + " " + std::to_string(itemY + 1));
    // The status bar's first pane (bottom row of the frame, left part)
    // changes its text (waited for: slower under sanitizers).
    int differing = 0;
    const auto end = std::chrono::steady_clock::now() + 8s;
    do {
        std::this_thread::sleep_for(250ms);
        const Picture after = grab(m_frame, "frame_missing");
        ASSERT_EQ(after.height, before.height);
        differing = 0;
        for (int y = after.height - 24; y < after.height; ++y)
            for (int x = 0; x < 300; ++x)
                differing += after.pixels[static_cast<size_t>(y) * after.width + x]
                    != before.pixels[static_cast<size_t>(y) * before.width + x];
    } while (differing <= 50 && std::chrono::steady_clock::now() < end);
    EXPECT_GT(differing, 50) << "no text came in the status bar";
    xdo("key Escape");
}

// Places in the frame's menu bar and in the Macro menu (the fonts of this
// machine): the titles' middles and the items' rows.
constexpr int kFileTitleX = 20, kMeasureTitleX = 318, kMacroTitleX = 376, kTitleY = 8;
constexpr int kFirstItemY = 12, kEditMacroY = 77, kMenuEditorY = 165, kItemHeight = 22;

// Pixels of the running line's yellow (the line a stopped macro waits at).
int yellowCount(const Picture& pic)
{
    int n = 0;
    for (const uint32_t p : pic.pixels)
        n += ((p >> 16) & 0xFF) > 220 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) < 150;
    return n;
}

// While a macro stands at a breakpoint of the editor, the program's menus
// and the keys they show run their commands: Ctrl+N and File > New open
// the new-image dialog, a tool's window opens and takes its keys as a
// dialog does, the Menu Editor opens on the program's menu file; the
// editor's own keys stay the editor's.
// Running another macro cannot be done then: its items are greyed.
TEST_F(KeysOnX11, WhileAMacroStandsAtABreakpointMenusAndShortcutsRunTheirCommands)
{
    const std::string macro = m_folder + "/stops.vtm";
    std::ofstream(macro) << "Option Explicit\r\nSub Main()\r\n    Dim a As Long\r\n    a = 1\r\n    a = a + 1\r\n"
                            "    a = a + 2\r\nEnd Sub\r\n";
    ASSERT_NO_FATAL_FAILURE(startProgram({"-S", macro}));
    const auto openMenu = [&](int titleX) {
        xdo("mousemove " + std::to_string(m_frame.x + titleX) + " " + std::to_string(m_frame.y + kTitleY) + " click 1");
        return waitFor(isPopup);
    };

    // Macro > Edit Macro; a breakpoint on line 5 (a = a + 1), then Run.
    Shown menu = openMenu(kMacroTitleX);
    ASSERT_FALSE(menu.id.empty()) << "the Macro menu did not open\n" << readFile(m_folder + "/program.log");
    std::this_thread::sleep_for(300ms);
    xdo("mousemove " + std::to_string(menu.x + 40) + " " + std::to_string(menu.y + kEditMacroY) + " click 1");
    auto isEditor = [](const Shown& w) { return w.title == "Basic Editor - stops.vtm"; };
    const Shown editor = waitFor(isEditor, 10s);
    ASSERT_FALSE(editor.id.empty()) << "Edit Macro opened no editor\n" << readFile(m_folder + "/program.log");
    std::this_thread::sleep_for(500ms);
    xdo("mousemove " + std::to_string(editor.x + editor.width / 2) + " " + std::to_string(editor.y + editor.height / 2)
        + " click 1");
    xdo("key ctrl+Home Down Down Down Down F9");
    std::this_thread::sleep_for(300ms);
    xdo("key F5");
    Picture stopped;
    for (const auto end = std::chrono::steady_clock::now() + 10s;
         yellowCount(stopped) < 2000 && std::chrono::steady_clock::now() < end;)
        stopped = grab(editor, "stopped_editor");
    ASSERT_GE(yellowCount(stopped), 2000) << "the macro did not stop at its breakpoint";

    // A key of the menus, pressed on the frame.
    xdo("mousemove " + std::to_string(m_frame.x + m_frame.width - 80) + " "
        + std::to_string(m_frame.y + m_frame.height - 80) + " click 1");
    std::this_thread::sleep_for(300ms);
    xdo("key ctrl+n");
    auto newDialog = [](const Shown& w) { return w.title == "Create New Image"; };
    EXPECT_FALSE(waitFor(newDialog).id.empty()) << "Ctrl+N did nothing while the macro was stopped";
    xdo("key Return");
    ASSERT_TRUE(waitGone(newDialog));

    // File > New with the mouse.
    menu = openMenu(kFileTitleX);
    ASSERT_FALSE(menu.id.empty()) << "the File menu did not open";
    std::this_thread::sleep_for(300ms);
    xdo("mousemove " + std::to_string(menu.x + 40) + " " + std::to_string(menu.y + kFirstItemY) + " click 1");
    EXPECT_FALSE(waitFor(newDialog).id.empty()) << "File > New did nothing while the macro was stopped";
    xdo("key Escape");
    ASSERT_TRUE(waitGone(newDialog));

    // Measure > Count/Size on the new image opens the tool's window, whose
    // keyboard works as a dialog's: Escape closes it.
    menu = openMenu(kMeasureTitleX);
    ASSERT_FALSE(menu.id.empty()) << "the Measure menu did not open";
    std::this_thread::sleep_for(300ms);
    xdo("mousemove " + std::to_string(menu.x + 40) + " " + std::to_string(menu.y + kFirstItemY) + " click 1");
    auto isCountSize = [&](const Shown& w) {
        return w.width > 250 && w.width < 450 && w.height > 200 && w.height < 350 && w.id != m_frame.id;
    };
    const Shown countSize = waitFor(isCountSize, 10s);
    ASSERT_FALSE(countSize.id.empty()) << "Count/Size did nothing while the macro was stopped";
    std::this_thread::sleep_for(500ms);
    xdo("mousemove " + std::to_string(countSize.x + countSize.width * 2 / 3) + " "
        + std::to_string(countSize.y + countSize.height - 12) + " click 1");
    xdo("key Escape");
    EXPECT_TRUE(waitGone(isCountSize)) << "Escape did not close the tool's window while the macro was stopped";

    // The editor's own keys stay its own: Ctrl+S there saves the script,
    // it does not save the image through the program's File > Save.
    xdo("mousemove " + std::to_string(editor.x + editor.width / 2) + " " + std::to_string(editor.y + editor.height / 2)
        + " click 1");
    xdo("key ctrl+s");
    auto anotherWindow = [&](const Shown& w) { return w.id != m_frame.id && w.id != editor.id && w.width > 150; };
    const Shown saving = waitFor(anotherWindow, 2s);
    EXPECT_TRUE(saving.id.empty()) << "Ctrl+S in the editor opened " << saving.title;
    if (!saving.id.empty()) {
        xdo("key Escape");
        waitGone(anotherWindow);
    }

    // Macro > Menu Editor shows the program's menu: its tree has items.
    menu = openMenu(kMacroTitleX);
    ASSERT_FALSE(menu.id.empty()) << "the Macro menu did not open while the macro was stopped";
    std::this_thread::sleep_for(300ms);
    const Picture macroMenu = grab(menu, "stopped_macro_menu");
    xdo("mousemove " + std::to_string(menu.x + 40) + " " + std::to_string(menu.y + kMenuEditorY) + " click 1");
    auto isMenuEditor
        = [&](const Shown& w) { return w.width > 600 && w.height > 400 && w.id != m_frame.id && w.id != editor.id; };
    const Shown menuEditor = waitFor(isMenuEditor, 10s);
    ASSERT_FALSE(menuEditor.id.empty()) << "Menu Editor did nothing while the macro was stopped";
    const Picture tree = grabPainted(menuEditor, "stopped_menu_editor", 2000);
    EXPECT_GT(tree.darkCount(10, 30, 290, 350), 1500) << "the menu editor shows no menu";
    xdo("key Escape");
    EXPECT_TRUE(waitGone(isMenuEditor));

    // Record Macro (the first item) and the script's macro Main (the last)
    // are greyed while the macro is stopped: no dark text in their rows;
    // Edit Macro is not.
    EXPECT_GT(macroMenu.darkCount(0, kEditMacroY - 8, macroMenu.width, kEditMacroY + 8), 30);
    EXPECT_EQ(macroMenu.darkCount(0, kFirstItemY - 8, macroMenu.width, kFirstItemY + 8), 0)
        << "Record Macro can be chosen while a macro is stopped";
    EXPECT_EQ(macroMenu.darkCount(0, macroMenu.height - kItemHeight + 4, macroMenu.width, macroMenu.height - 4), 0)
        << "another macro can be run while a macro is stopped";

    // The macro goes on and ends.
    xdo("mousemove " + std::to_string(editor.x + editor.width / 2) + " " + std::to_string(editor.y + editor.height / 2)
        + " click 1");
    xdo("key F5");
    Picture ended = stopped;
    for (const auto end = std::chrono::steady_clock::now() + 10s;
         yellowCount(ended) >= 2000 && std::chrono::steady_clock::now() < end;)
        ended = grab(editor, "ended_editor");
    EXPECT_LT(yellowCount(ended), 2000) << "the macro did not go on";
}

} // namespace
