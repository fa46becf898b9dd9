// Menu commands chosen as the user chooses them: WM_COMMAND posted to the
// main frame, through the window procedure and the command table, with what
// each command shows, records and changes.
#include "ui/command.h"

#include "app.h"
#include "frame_fixture.h"
#include "ui/imagewin.h"
#include "ui/output.h"
#include "ui/paste_place.h"
#include "ui/toolbar_editors.h"
#include "ui/zoom.h"
#include "model/menu.h"
#include "model/menu_help.h"
#include "model/record.h"
#include "model/settings.h"
#include "model/strings_app.h"
#include "model/toolevent.h"
#include "model/toolmod.h"
#include "requests/menucommand.h"
#include "requests/uiport.h"
#include "test_paths.h"

#include <corimg.h>
#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Named: the test sources are compiled in batches.
namespace menu_items {

std::vector<UINT> g_events;

int WINAPI listener(HWND, int, int, UINT event, WPARAM, LPARAM)
{
    g_events.push_back(event);
    return 0;
}

// What a command did, in words a row of the table compares.
struct Trace {
    std::string recorded;
    std::string dialogs;     // titles of the modal dialogs, "|" between
    std::string boxes;       // texts of the message boxes, "|" between
    std::string fileDialogs; // "open" or "save" per file dialog
    std::string help;        // the help viewer's arguments after the file
    int images = 0;          // image windows afterwards
    bool frameAlive = true;
    bool closeToolsHeard = false;
    bool activeChanged = false;
    std::string windows; // titles of the other visible top-level windows
    int aoiTool = -1;    // the AOI tool chosen afterwards
    bool toolbarShown = false;
};

BOOL CALLBACK collectWindow(HWND window, LPARAM lParam)
{
    auto* found = reinterpret_cast<std::vector<HWND>*>(lParam);
    found->push_back(window);
    return TRUE;
}

std::vector<HWND> topLevelWindows()
{
    std::vector<HWND> found;
    EnumWindows(&collectWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string describe(const Trace& t)
{
    char text[1024];
    std::snprintf(text, sizeof text,
        "recorded=[%s] dialogs=[%s] boxes=[%s] files=[%s] help=[%s] images=%d alive=%d tools=%d active=%d "
        "windows=[%s] aoi=%d bar=%d",
        t.recorded.c_str(), t.dialogs.c_str(), t.boxes.c_str(), t.fileDialogs.c_str(), t.help.c_str(), t.images,
        t.frameAlive, t.closeToolsHeard, t.activeChanged, t.windows.c_str(), t.aoiTool, t.toolbarShown);
    return text;
}

class MenuCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        dark = programSettings().prfDarkMode;
        toolbar = programSettings().currentToolbar;
        recent = programSettings().recentFiles;
        programSettings().recentFiles = {}; // the rows of the recent files open nothing
        userResourcesBefore = std::filesystem::exists(GetDefaultDataFolder() + "Resources");
    }
    void TearDown() override
    {
        // What the rows wrote into the user's folder goes with them.
        if (!userResourcesBefore)
            std::filesystem::remove_all(GetDefaultDataFolder() + "Resources");
        programSettings().prfDarkMode = dark;
        programSettings().currentToolbar = toolbar;
        programSettings().recentFiles = recent;
    }

    // Opens a frame with two image windows ("b" active), chooses the item
    // and closes everything again.
    Trace choose(UINT id, bool withImages)
    {
        Trace t;
        HWND frame = nullptr;
        // The listener first: the AOI tool's own client answers some events.
        openMainFrame(frame);
        if (!frame)
            return t;
        RegisterToolClient(frame, CLIENT_TYPE_ALL, &listener);
        RegisterImageDocumentTemplates();
        CreateToolsToolbar(frame);
        AoiInit(frame, GetAoiToolbar());
        ShowWindow(frame, SW_SHOW);
        if (withImages) {
            OpenImageWindow(nullptr, CorImgCreate(16, 8, IMC_GRAY, 0), "a", 0);
            OpenImageWindow(nullptr, CorImgCreate(16, 8, IMC_GRAY, 0), "b", 0);
        }
        HWND active = GetActiveImageWindow();
        const std::vector<HWND> before = topLevelWindows();
        const bool barBefore = IsWindowVisible(GetAoiToolbar());
        g_events.clear();
        vtsys::harness::clearShownMessageBoxes();
        vtsys::harness::clearShownDialogs();
        vtsys::harness::clearShownFileDialogs();
        std::string help;
        setHelpLauncher([&](const std::vector<std::string>& argv) {
            for (size_t i = 2; i < argv.size(); ++i)
                help += (help.empty() ? "" : " ") + argv[i];
            help += help.empty() ? "viewer" : "";
            return true;
        });
        SetScriptRunFlag(0);
        SetRecordingFlag(1);
        ResetStatementBuffer();

        vtsys::harness::chooseMenuItem(frame, id);
        vtsys::harness::pumpPending();

        t.recorded = RecordedText();
        for (const std::string& title : vtsys::harness::shownDialogs())
            t.dialogs += (t.dialogs.empty() ? "" : "|") + title;
        for (const auto& box : vtsys::harness::shownMessageBoxes())
            t.boxes += (t.boxes.empty() ? "" : "|") + box.text;
        for (const auto& file : vtsys::harness::shownFileDialogs())
            t.fileDialogs += (t.fileDialogs.empty() ? "" : "|") + std::string(file.save ? "save" : "open");
        t.help = help;
        t.frameAlive = IsWindow(frame) && IsWindowVisible(frame);
        t.images = GetImageWindowCount();
        for (UINT e : g_events)
            t.closeToolsHeard = t.closeToolsHeard || e == TE_CLOSE_TOOLS;
        t.activeChanged = GetActiveImageWindow() != active;
        for (HWND window : topLevelWindows()) {
            if (window == frame || !IsWindowVisible(window)
                || std::find(before.begin(), before.end(), window) != before.end())
                continue;
            char title[200] = "";
            GetWindowText(window, title, sizeof title);
            t.windows += (t.windows.empty() ? "" : "|") + std::string(title);
        }
        t.aoiTool = SelectedAoiFrameTool();
        t.toolbarShown = IsWindowVisible(GetAoiToolbar()) != barBefore;

        // The switches go back as they were, and what the command left open
        // goes, so that the next row (and test) starts alike.
        if (IsAppHidden())
            ToggleAppHide(frame);
        if (IsSyncViewOn())
            ToggleSyncView();
        if (Ui().frame.window.dark)
            ToggleDarkMode(frame);
        if (GetOutputWindow())
            CloseOutputWindow();
        // The toolbar editor is closed as the user closes it: the editor
        // keeps its window otherwise, and the next test would find it open.
        if (HWND editor = MainToolbarEditor().window())
            SendMessage(editor, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        // Only what is shown: hidden windows are the program's own plumbing
        // (the data exchange's published windows), which lives on.
        for (HWND window : topLevelWindows())
            if (window != frame && std::find(before.begin(), before.end(), window) == before.end() && IsWindow(window)
                && IsWindowVisible(window))
                DestroyWindow(window);
        SetShuttingDown(false); // the exit's closing sequence
        setHelpLauncher(nullptr);
        SetRecordingFlag(0);
        // A placement the command started (the float commands) ends before
        // its tool slot is dropped with the table, which tells nobody.
        CancelPaste();
        ClearToolEventTable();
        CloseAllImages();
        closeMainFrame(frame);
        return t;
    }

    int dark = 0;
    bool userResourcesBefore = false;
    std::string toolbar;
    decltype(ProgramSettings::recentFiles) recent {};
};

// Every command the program serves itself, chosen from the menu, with or
// without image windows ("b" active of "a" and "b"), and one thing it
// shows, records or changes.  Without a current script, a recent file, a
// print tool, undo states or an area of interest several commands show
// nothing; they must still not reach the menu item table or the framework.
enum class Seen {
    ToolsTold,
    Recorded,
    Dialog,
    Box,
    FileDialog,
    Help,
    Images,
    Alive,
    Window,
    AoiTool,
    ToolsBar,
    Activated
};

std::string seen(const Trace& t, Seen what)
{
    switch (what) {
    case Seen::ToolsTold:
        return t.closeToolsHeard ? "told" : "";
    case Seen::Recorded:
        return t.recorded;
    case Seen::Dialog:
        return t.dialogs;
    case Seen::Box:
        return t.boxes;
    case Seen::FileDialog:
        return t.fileDialogs;
    case Seen::Help:
        return t.help;
    case Seen::Images:
        return std::to_string(t.images);
    case Seen::Alive:
        return t.frameAlive ? "alive" : "closed";
    case Seen::Window:
        return t.windows;
    case Seen::AoiTool:
        return std::to_string(t.aoiTool);
    case Seen::ToolsBar:
        return t.toolbarShown ? "switched" : "kept";
    case Seen::Activated:
        return t.activeChanged ? "other" : "same";
    }
    return {};
}

TEST_F(MenuCommands, EachCommandOfTheProgramDoesItsWork)
{
    const struct {
        UINT id;
        bool images;
        Seen what;
        std::string expected; // "" = nothing; else a part of what is seen
    } rows[] = {
        {101, false, Seen::Dialog, "Create New Image"},
        {102, false, Seen::FileDialog, "open"},
        {103, true, Seen::Images, "1"},
        {104, true, Seen::FileDialog, "save"}, // untitled: saved under a name asked for
        {104, false, Seen::FileDialog, ""},
        {105, true, Seen::FileDialog, "save"},
        {110, false, Seen::Recorded, ""},
        {111, false, Seen::Alive, "closed"},
        {112, true, Seen::Recorded, ""}, // untitled: no file to reload
        {117, true, Seen::Recorded, ""}, // no print tool in the menus
        {122, false, Seen::Recorded, ""},
        {150, false, Seen::Images, "0"}, // no recent file
        {157, true, Seen::Images, "2"},
        {210, true, Seen::AoiTool, "211"}, // no outline: the rectangle tool
        {211, true, Seen::AoiTool, "211"},
        {212, true, Seen::AoiTool, "212"},
        {213, true, Seen::AoiTool, "213"},
        {214, true, Seen::AoiTool, "214"},
        {215, true, Seen::AoiTool, "215"},
        {216, true, Seen::Recorded, ""},
        {217, false, Seen::Recorded, "VtAppSet(SYNC_PAN_SCROLL_ZOOM, "},
        {594, false, Seen::Box, "Stop the recording"}, // recording: the macro dialog waits
        {601, true, Seen::Recorded, "VtAppArrange(DOCS_TILE)"},
        {602, true, Seen::Recorded, "VtAppArrange(DOCS_CASCADE)"},
        {603, true, Seen::Recorded, ""},
        {604, true, Seen::Images, "0"},
        {604, false, Seen::Recorded, "VtAppCloseAll()"},
        {605, true, Seen::Recorded, ""},
        {607, true, Seen::Activated, "other"},
        {615, true, Seen::Activated, "same"},
        {616, false, Seen::Dialog, "Open Images"},
        {657, true, Seen::Recorded, "VtAppSelectDoc(DOCSEL_NEXTID)"},
        {657, false, Seen::Recorded, ""},
        {658, true, Seen::Recorded, "VtAppArrange(DOCS_OVERLAP)"},
        {659, true, Seen::Recorded, "VtAppSelectDoc(DOCSEL_PREVID)"},
        {660, false, Seen::Recorded, "VtAppHide(1)"},
        {661, false, Seen::ToolsBar, "switched"},
        {662, true, Seen::Activated, "same"}, // no window named
        {663, false, Seen::Recorded, "VtAppCloseTools()"},
        {663, true, Seen::ToolsTold, "told"},
        {664, false, Seen::Box, "No workflow toolbar is selected"},
        {665, false, Seen::Window, "Workflow Toolbar Editor"},
        {667, false, Seen::Dialog, "Select Menu"},
        {668, false, Seen::Recorded, "VtAppSet(DARK_LAB_MODE, 1)"},
        {669, false, Seen::Recorded, ""},
        {701, false, Seen::Help, "viewer"},
        {702, false, Seen::Help, "viewer"},
        {703, false, Seen::Help, "viewer"},
        {704, false, Seen::Dialog, "About"},
        {706, false, Seen::Dialog, "Learn More"},
        {750, false, Seen::Recorded, "End Sub"}, // the running recording stops
        {751, false, Seen::Box, "Stop the recording"},
        {754, false, Seen::Recorded, "VtOutputShow(1)"},
        {755, false, Seen::Recorded, ""},
        // Each float command copies the AOI it floats (rows start alike).
        {900, true, Seen::Recorded, "VtWsCopy()"},
        {905, true, Seen::Recorded, "VtWsCopy()"},
        {910, true, Seen::Recorded, "VtWsCopy()"},
        {950, true, Seen::Recorded, "VtAoiMultShow(1)"},
        {951, true, Seen::Recorded, "VtAoiMultAppend(1)"},
        {952, true, Seen::Recorded, ""},
        {1083, true, Seen::Recorded, ""},
        {1084, true, Seen::Recorded, "VtSeqSet(SEQ_APPLY, 1)"},
        {1100, false, Seen::Recorded, "VtAoiManager(AOISHOWDLG, \"\")"},
        {2001, true, Seen::Recorded, ""},
        {2021, false, Seen::Recorded, ""},
        {3000, true, Seen::Recorded, "VtWsCopy()"},
        {3001, true, Seen::Recorded, "VtWsCopy()"},
        {3002, true, Seen::Images, "2"},
        {3003, false, Seen::Recorded, "VtWsCreateFromClipboard()"}, // the copy above
        {3004, false, Seen::Dialog, "Preferences"},
        {3005, true, Seen::Window, "Image Information"},
        {3005, false, Seen::Window, ""},
        {3006, false, Seen::Dialog, "Paste Options"},
        {3008, false, Seen::Dialog, "Image Overlay"},
        {3009, false, Seen::Recorded, "VtRptShow()"},
        {3100, true, Seen::Recorded, "VtWsCutFrames(0, -1)"},
        {3100, false, Seen::Recorded, ""},
        {3101, true, Seen::Recorded, "VtWsCopyFrames(0, -1)"},
        {3102, true, Seen::Recorded, "VtWsDeleteFrames(0, -1)"},
        {3103, true, Seen::Recorded, "VtWsPasteFrames(0)"},
        {3104, true, Seen::Recorded, "VtWsPasteFrames(-1)"},
        {3105, true, Seen::Box, "at least two frames"},
        {3106, true, Seen::Window, "Image Information"},
        {3200, false, Seen::Recorded, "VtAppSet(SYNC_PAN_SCROLL_ZOOM, "},
        {5000, false, Seen::Box, "No macro of this number"},
        {5099, true, Seen::Box, "No macro of this number"},
        {5102, false, Seen::Dialog, "Macros"},
        {6000, false, Seen::Dialog, "Run Program"}, // recording: the command's own dialog
        {6100, false, Seen::Dialog, ""},
    };
    for (const auto& row : rows) {
        const Trace t = choose(row.id, row.images);
        const std::string got = seen(t, row.what);
        if (row.expected.empty()) {
            EXPECT_EQ(got, "") << row.id << " " << row.images << ": " << describe(t);
        } else {
            EXPECT_NE(got.find(row.expected), std::string::npos) << row.id << " " << row.images << ": " << describe(t);
        }
        EXPECT_TRUE(row.id == MENU_FILE_EXIT || t.frameAlive) << row.id;
    }
}

// ---- The one table -------------------------------------------------------------

// Ids the shipped menus name that the program leaves to the framework (the
// status bar) or serves nowhere (embedding, not available on this system),
// the popup of the macro insert commands, and the demonstration macros
// (757), which nothing serves yet: the menu item table finds no entry.
const std::set<UINT> kNotServed = {59393, 57856, 32768, 32769, MENU_MACRO_INSERT, 757};

// The command ids of the progitem and progbutton lines of the menu files
// the build installs (the last number of the line).
std::set<UINT> shippedMenuIds()
{
    namespace fs = std::filesystem;
    std::set<UINT> ids;
    const fs::path folder = testBinaryFolder();
    std::vector<fs::path> files {folder / "VTWIN32.MNU"};
    std::error_code error;
    for (const auto& e : fs::directory_iterator(folder / "Resources", error))
        if (e.is_regular_file())
            files.push_back(e.path());
    const std::regex line(R"(^\s*prog(item|button)\s.*,\s*([0-9]+|0x[0-9A-Fa-f]+)\s*$)", std::regex::icase);
    for (const fs::path& file : files) {
        std::ifstream in(file);
        std::string text;
        while (std::getline(in, text)) {
            if (!text.empty() && text.back() == '\r')
                text.pop_back();
            std::smatch m;
            if (std::regex_match(text, m, line))
                ids.insert(static_cast<UINT>(std::stoul(m[2].str(), nullptr, 0)));
        }
    }
    return ids;
}

int entriesServing(UINT id)
{
    int n = 0;
    for (const std::span<const MenuCommandEntry> family : AllMenuCommandFamilies())
        for (const MenuCommandEntry& entry : family)
            n += entry.first <= id && id <= entry.last ? 1 : 0;
    return n;
}

TEST(MenuCommandTable, EveryIdOfTheShippedMenusHasOneEntry)
{
    HWND frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(openMainFrame(frame)); // installs the interface's families
    const std::set<UINT> ids = shippedMenuIds();
    ASSERT_GT(ids.size(), 50u);
    for (UINT id : ids) {
        if (kNotServed.count(id)) {
            EXPECT_EQ(entriesServing(id), 0) << id;
            EXPECT_EQ(FindMenuCommandHandler(id), nullptr) << id;
            continue;
        }
        EXPECT_EQ(entriesServing(id), 1) << id << ": a menu id served by " << entriesServing(id) << " entries";
        EXPECT_NE(FindMenuCommandHandler(id), nullptr) << id;
    }
    closeMainFrame(frame);
}

TEST(MenuCommandTable, NoTwoEntriesShareAnId)
{
    HWND frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
    std::vector<MenuCommandEntry> all;
    for (const std::span<const MenuCommandEntry> family : AllMenuCommandFamilies())
        all.insert(all.end(), family.begin(), family.end());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_LE(all[i].first, all[i].last) << all[i].first;
        EXPECT_NE(all[i].handler, nullptr) << all[i].first;
        for (size_t j = i + 1; j < all.size(); ++j)
            EXPECT_FALSE(all[i].first <= all[j].last && all[j].first <= all[i].last)
                << all[i].first << "-" << all[i].last << " and " << all[j].first << "-" << all[j].last;
    }
    closeMainFrame(frame);
}

// A menu id dispatched by a switch of the user interface beside the table:
// a case label that is a menu id, by number or by name, in any source of
// app/src/ui.
TEST(MenuCommandTable, TheUserInterfaceSwitchesOverNoMenuId)
{
    namespace fs = std::filesystem;
    HWND frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
    const fs::path ui = fs::path(__FILE__).parent_path().parent_path() / "src" / "ui";
    ASSERT_TRUE(fs::is_directory(ui)) << ui;
    const std::regex label(R"(\bcase\s+(MENU_[A-Z0-9_]+|0x[0-9A-Fa-f]+|[0-9]+)\s*:)");
    int files = 0;
    for (const auto& e : fs::directory_iterator(ui)) {
        const std::string ext = e.path().extension().string();
        if (ext != ".cpp" && ext != ".h")
            continue;
        ++files;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (auto it = std::sregex_iterator(source.begin(), source.end(), label); it != std::sregex_iterator(); ++it) {
            const std::string value = (*it)[1].str();
            const size_t line
                = static_cast<size_t>(std::count(source.begin(), source.begin() + it->position(), '\n')) + 1;
            if (value.rfind("MENU_", 0) == 0) {
                ADD_FAILURE() << e.path().filename().string() << ":" << line << ": case " << value;
                continue;
            }
            const UINT id = static_cast<UINT>(std::stoul(value, nullptr, 0));
            EXPECT_EQ(FindMenuCommandHandler(id), nullptr)
                << e.path().filename().string() << ":" << line << ": case " << value << " is a menu command";
        }
    }
    EXPECT_GT(files, 40);
    closeMainFrame(frame);
}

} // namespace menu_items
