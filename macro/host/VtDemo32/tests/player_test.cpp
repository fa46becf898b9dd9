// The macro player in the program: its settings and the start-up keys, the
// filter, list and description of its window, the list folder set by macro
// and by Browse with what is recorded, the close box and Done, and playing
// macros through the macro host (order, the pauses, the Playing window and
// a loop halted before its next run).
#include "file_text.h"
#include "own_process.h"
#include "tool_in_program.h"

#include "model/macroflags.h"
#include "model/script.h"
#include "model/toolmod.h"
#include "ui/record_dialogs.h"
#include "ui/output.h"
#include "vtbas32.h"
#include "vtmcall32_commands.h"
#include "vtproto/toolproto.h"
#include "vtutil/settings.h"

#include <vtsys/commdlg.h>
#include <vtsys/harness.h>
#include <vtsys/winreg.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Exports of the program itself, declared here for the tests. They use attribute 54, the
// stop-for-user flag, which is read into a 16-bit integer.
VT_EXPORT LONG VtAppGet(LONG attribute, LONG parameter, void* out);
VT_EXPORT LONG VtAppSet(LONG attribute, LONG value);

namespace {

// Names the settings section, the section of the ini file and the section the tool is opened with.
constexpr const char* kSection = "Demos";

// The top-level window that holds control `id` (201: the player window,
// 2008: the Playing window), or null.
HWND windowWith(int id)
{
    // The callback has to be a plain function, so its lambda cannot capture; the id goes in and
    // the window comes out through this struct, whose address travels as the LPARAM. EnumWindows
    // returns only when it is done, so a local is enough.
    struct Search {
        int id;
        HWND found;
    } search {id, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            if (GetDlgItem(w, s->id)) {
                s->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Gives an empty text if the control does not exist, since the buffer starts zeroed; longer texts
// are cut at 1023 characters.
std::string text(HWND window, int id)
{
    char buffer[1024] = {};
    GetDlgItemText(window, id, buffer, sizeof buffer);
    return buffer;
}

// LB_GETTEXT is not told the size of the buffer, so the items must stay below 512 bytes. An error
// from LB_GETCOUNT is negative and gives an empty vector.
std::vector<std::string> listItems(HWND list)
{
    std::vector<std::string> out;
    const auto n = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char buffer[512] = {};
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        out.emplace_back(buffer);
    }
    return out;
}

// The same for a combo box, with the same limit of 512 bytes for an item.
std::vector<std::string> comboItems(HWND box)
{
    std::vector<std::string> out;
    const auto n = SendMessage(box, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char buffer[512] = {};
        SendMessage(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        out.emplace_back(buffer);
    }
    return out;
}

// Runs the player inside the program. Each test has its own folder for list files and starts from
// erased settings. A test first stores settings and writes lists, then shows the player, and then
// works it through messages to `window` as a user would with the mouse.
class Player : public ToolInProgram {
protected:
    Player()
        : ToolInProgram("VtDemo32")
    {
    }
    void SetUp() override
    {
        // mkdtemp fills in the name in place, which needs a writable array.
        char pattern[] = "/tmp/vtdemo-player-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // A fatal failure inside a helper ends only the helper; this macro ends SetUp too, so the
        // test does not go on without the tool.
        ASSERT_NO_FATAL_FAILURE(openTool(kSection));
        forgetSettings();
    }
    void TearDown() override
    {
        // The task goes as it does when the program ends.
        event(TE_APP_EXIT, 0, 0);
        // Has to come after the exit event, which can write changed settings again; in the other
        // order they would reach the next test.
        forgetSettings();
        UnloadAllTools();
        closeTool();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // Deletes the section with all its keys, so the tool falls back to its defaults and a read
    // shows whether a key was written at all.
    void forgetSettings() const
    {
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            RegDeleteTree(root, kSection);
            CloseRootKey(root);
        }
    }
    // The overloads choose the type stored: a number here, a text below. Both must return void,
    // because ASSERT leaves a function with a plain return.
    void store(const char* key, int value) const
    {
        SettingHandle* s = OpenSetting(frame, 1, KEY_ALL_ACCESS);
        ASSERT_NE(s, nullptr);
        SetSettingInt(kSection, key, value, s);
        CloseSetting(s);
    }
    void store(const char* key, const std::string& value) const
    {
        SettingHandle* s = OpenSetting(frame, 1, KEY_ALL_ACCESS);
        ASSERT_NE(s, nullptr);
        SetSettingString(kSection, key, value.c_str(), s);
        CloseSetting(s);
    }
    // Answers -99 for a key that is not there, so a test can tell "never written" from a stored 0.
    // No test stores -99 itself.
    int storedInt(const char* key) const
    {
        SettingHandle* s = OpenSetting(frame, 1, KEY_ALL_ACCESS);
        const int value = s ? static_cast<int>(GetSettingInt(kSection, key, -99, s)) : -99;
        if (s)
            CloseSetting(s);
        return value;
    }
    // "(none)" stands for a missing key, as -99 does for numbers; settings that cannot be opened
    // give an empty text.
    std::string storedText(const char* key) const
    {
        char buffer[512] = {};
        if (SettingHandle* s = OpenSetting(frame, 1, KEY_ALL_ACCESS)) {
            GetSettingString(kSection, key, "(none)", buffer, sizeof buffer, s);
            CloseSetting(s);
        }
        return buffer;
    }
    // The name may contain subfolders, as in "lists/play.mpl"; they are created first, since a
    // stream does not make them.
    void write(const std::string& name, const std::string& content) const
    {
        std::filesystem::create_directories(std::filesystem::path(folder + "/" + name).parent_path());
        std::ofstream(folder + "/" + name, std::ios::binary) << content;
    }
    // Calls the tool's entry by name, as the program does. If the entry is not found the test
    // fails, and -99 comes back in place of a call through null.
    int interfaceCall(int code) const
    {
        auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
        EXPECT_NE(entry, nullptr);
        return entry ? entry(nullptr, frame, 0, 0, 0, code, nullptr) : -99;
    }
    // The tool's macro entry with an empty request.
    int MacroExecFunction1Of(int number) const
    {
        using Entry = int(WINAPI*)(HWND, int, void*, ProgressCallback*);
        auto entry = tool<Entry>("MacroExecFunction1");
        EXPECT_NE(entry, nullptr);
        MacroRequest request {};
        request.size = sizeof request;
        return entry ? entry(frame, number, &request, nullptr) : -99;
    }
    int event(UINT code, WPARAM wParam, LPARAM lParam) const
    {
        // The entry is looked up under its decorated stdcall name, where 24 is the size of the
        // arguments: six of four bytes each. The name is only a text to look up, so it has to
        // match the tool's export exactly.
        auto client = tool<ToolClientProc>("_Task1ClientProc@24");
        EXPECT_NE(client, nullptr);
        return client ? client(frame, 0, 1, code, wParam, lParam) : -99;
    }
    // The player shown with the lists of `listFolder`.
    HWND showPlayer(const std::string& listFolder)
    {
        // The folder must be stored before the call: the player takes its lists from this setting
        // when it is first needed.
        store("MacroListPath", listFolder);
        EXPECT_EQ(VtDemoShow(1), 0);
        window = windowWith(201);
        EXPECT_NE(window, nullptr);
        return window;
    }
    void command(int id, int code) const
    {
        // What a control sends its parent: the id in the low word, the notification code in the
        // high word and the control's handle as LPARAM.
        SendMessage(window, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
    }
    // CB_SETCURSEL changes the selection without telling the parent, so CBN_SELCHANGE is sent by
    // hand; without it the player would keep the list of the old filter.
    void chooseFilter(const char* name) const
    {
        HWND box = GetDlgItem(window, 2013);
        const auto items = comboItems(box);
        // A name that is not found gives the number of items as its position, which the ASSERT
        // below catches.
        const auto at = std::find(items.begin(), items.end(), name) - items.begin();
        ASSERT_LT(static_cast<size_t>(at), items.size()) << name;
        SendMessage(box, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        command(2013, CBN_SELCHANGE);
    }
    // Replaces the whole selection: index -1 with FALSE clears all items, then each given one is
    // set. LB_SETSEL sends no notification either, so the player learns of it through the one
    // message at the end.
    void selectItems(const std::vector<int>& items) const
    {
        HWND list = GetDlgItem(window, 201);
        SendMessage(list, LB_SETSEL, FALSE, -1);
        for (int i : items)
            SendMessage(list, LB_SETSEL, TRUE, i);
        command(201, LBN_SELCHANGE);
    }
    std::vector<std::string> listed() const { return listItems(GetDlgItem(window, 201)); }
    // A combo box without a selection answers -1, which would be no valid index; it is reported as
    // "(none)".
    std::string selectedFilter() const
    {
        HWND box = GetDlgItem(window, 2013);
        const auto at = SendMessage(box, CB_GETCURSEL, 0, 0);
        if (at < 0)
            return "(none)";
        return comboItems(box)[static_cast<size_t>(at)];
    }

    // Without a final slash, so tests also show that the player adds the separator itself.
    std::string folder;
    // Set by showPlayer or by the test. Hiding the player keeps the window, so the handle can be
    // used again after a close.
    HWND window = nullptr;
};

// One macro for each kind of category: three that have a filter by number or by name, a macro tool
// with code 4, and code 9, which no filter of its own covers. The doubled backslash puts a
// backslash and an n into the file, which the list format turns into a line break.
const char* kDemoList = ":description\nThe demonstrations\n:categories\nCells\tMacros about cells\n:list\n"
                        "bio.vtm\tBio\t0\tA biological demo\n"
                        "ind.vtm\tInd\t1\tFirst\\nsecond\n"
                        "cell.vtm\tCell\tCells\tAbout one cell\n"
                        "tool.vtm\tTool\t4\tA tool\n"
                        "odd.vtm\tOdd\t9\tNine\n";

// Follows the settings through a whole run: read at the start call, used when start-up is done,
// changed by macro and by check box, written at exit, and then read again by a second start in the
// same process.
TEST_F(Player, SettingsAndTheStartUpKeys)
{
    write("a.mpl", "a.vtm\tA\t0\tfirst\n");
    store("MacroListPath", folder);
    store("ShowOnStartup", 0);
    store("LoopDemos", 1);
    // This key is kept in the ini file and not in the settings the other keys use.
    ASSERT_TRUE(WritePrivateProfileString(kSection, "ShowOnStartupOnce", "1", ini.c_str()));
    EXPECT_EQ(interfaceCall(TOOL_CODE_AUTOSTART), 0);
    // The default 7 comes back only if the key is gone; a key reset to 0 would read as 0.
    EXPECT_EQ(GetPrivateProfileInt(kSection, "ShowOnStartupOnce", 7, ini.c_str()), 7u) << "read once and gone";
    EXPECT_EQ(windowWith(201), nullptr) << "the start-up call shows nothing";
    EXPECT_EQ(interfaceCall(5), -1);
    // The key of one start shows the player although ShowOnStartup is off.
    event(TE_STARTUP_DONE, 0, 0);
    window = windowWith(201);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(IsDlgButtonChecked(window, 2006));
    EXPECT_FALSE(IsDlgButtonChecked(window, 2012));
    EXPECT_TRUE(IsDlgButtonChecked(window, 2007)) << "waits by default";
    int context = 0;
    // The player fills in its help context through the pointer passed as LPARAM.
    event(TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&context));
    EXPECT_EQ(context, 149);
    event(TE_CLOSE_TOOLS, 0, 0);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(event(TE_QUERY_CLOSE_APP, 0, 0), 0) << "the player never refuses";

    // The list file is the folder as read at start, also once it changed.
    char got[260] = {};
    // Attribute 2 is the list path. The buffer has the 260 bytes this text needs; a smaller one is
    // refused.
    EXPECT_EQ(VtDemoGet(2, 0, got), 0);
    EXPECT_EQ(std::string(got), folder);
    // The new folder does not exist, and setting it still succeeds. Reading the attribute
    // afterwards gives the path from the start of the run, so a caller cannot use it to check what
    // was just set.
    EXPECT_EQ(VtDemoSet(2, 0, (folder + "/other").c_str()), 0);
    EXPECT_EQ(VtDemoGet(2, 0, got), 0);
    EXPECT_EQ(std::string(got), folder);

    // What changed is written at the end; what did not stays as it was.
    CheckDlgButton(window, 2007, BST_UNCHECKED);
    // CheckDlgButton only changes the mark. The player notes the new state when the click message
    // arrives, so without it there would be nothing to write at exit.
    SendMessage(window, WM_COMMAND, MAKEWPARAM(2007, BN_CLICKED), 0);
    event(TE_APP_EXIT, 0, 0);
    // The changed folder is stored with its separator added, whereas a folder that was never
    // changed stays as the user wrote it.
    EXPECT_EQ(storedText("MacroListPath"), folder + "/other/");
    EXPECT_EQ(storedInt("ShowOnStartup"), 0);
    EXPECT_EQ(storedInt("LoopDemos"), 1);
    EXPECT_EQ(storedInt("WaitDemos"), 0);
    EXPECT_EQ(storedInt("DemoFilter"), -99) << "unchanged and never stored: not written";
    EXPECT_EQ(storedText("MacroListFile"), "(none)") << "never written";
    // Without ShowOnStartupOnce and with ShowOnStartup off, the next start
    // shows nothing.
    EXPECT_EQ(interfaceCall(TOOL_CODE_AUTOSTART), 0);
    event(TE_STARTUP_DONE, 0, 0);
    window = windowWith(201);
    // Either outcome is right: no window at all, or the hidden one kept from before.
    EXPECT_TRUE(!window || !IsWindowVisible(window));
}

// Here the keys are left unset and the folder holds no list, so neither the start call nor the end
// of start-up brings up a window. At exit the path keeps its form without the final slash, and
// keys that were never stored are not created with their defaults.
TEST_F(Player, ARunThatChangesNothingWritesNoSettingsAndAnEmptyPlayerDoesNotOpenAtStart)
{
    store("MacroListPath", folder);
    EXPECT_EQ(interfaceCall(TOOL_CODE_AUTOSTART), 0);
    event(TE_STARTUP_DONE, 0, 0);
    EXPECT_EQ(windowWith(201), nullptr) << "no list, nothing to play";
    event(TE_APP_EXIT, 0, 0);
    EXPECT_EQ(storedText("MacroListPath"), folder);
    for (const char* key : {"ShowOnStartup", "DemoFilter", "LoopDemos", "WaitDemos"})
        EXPECT_EQ(storedInt(key), -99) << key;
}

TEST_F(Player, TheMacroCommandsAnswerGoodTooSmallAndWrongArguments)
{
    char got[260] = {};
    struct Case {
        const char* name;
        LONG result;
        LONG expected;
    };
    store("MacroListPath", folder);
    // The calls run while the table is filled, and a braced list is evaluated from left to right,
    // so the setting has to be stored above and the calls depend on their order. `got` is filled
    // by the one successful read and checked after the table, which shows that the refused reads
    // that follow leave the buffer alone.
    const Case cases[] = {
        {"show", VtDemoShow(1), 0},
        {"hide", VtDemoShow(0), 0},
        {"get the list file", VtDemoGet(2, 0, got), 0},
        {"get attribute 1, reserved", VtDemoGet(1, 0, got), -5},
        {"get attribute 3", VtDemoGet(3, 0, got), -7},
        {"get attribute 0", VtDemoGet(0, 0, got), -7},
        {"set attribute 1, reserved", VtDemoSet(1, 0, "x"), -5},
        {"set attribute -1", VtDemoSet(-1, 0, "x"), -7},
        {"set the folder", VtDemoSet(2, 0, folder.c_str()), 0},
        {"a folder too long for its setting", VtDemoSet(2, 0, (folder + "/" + std::string(300, 'a')).c_str()), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
    EXPECT_EQ(std::string(got), folder);
    // The same -5 as for a reserved attribute: the command number is checked before anything in
    // the request is needed.
    EXPECT_EQ(MacroExecFunction1Of(10040), -5) << "an unknown command";
}

// The list shows the macros of the chosen filter in file order. The description box shows the
// filter's text, or the macro's own when exactly one is selected.
TEST_F(Player, FiltersListTheirCategoriesAndTheDescriptionFollowsTheSelection)
{
    write("demo.mpl", kDemoList);
    ASSERT_NE(showPlayer(folder), nullptr);
    // Categories from the list files are placed after the built-in ones but before Macro Tools,
    // which stays last.
    EXPECT_EQ(comboItems(GetDlgItem(window, 2013)),
        (std::vector<std::string> {"All Demos", "Biological", "Industrial", "Display", "Cells", "Macro Tools"}));
    EXPECT_EQ(selectedFilter(), "All Demos");
    // Odd has a number without a filter and can be reached only here; Tool is left out and needs
    // its own filter.
    EXPECT_EQ(listed(), (std::vector<std::string> {"Bio", "Ind", "Cell", "Odd"})) << "all but the macro tools";
    EXPECT_EQ(text(window, 2018), "Demonstration macros");
    EXPECT_EQ(text(window, 2016), "");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, 2010))) << "nothing to play";

    chooseFilter("Cells");
    EXPECT_EQ(listed(), (std::vector<std::string> {"Cell"}));
    EXPECT_EQ(text(window, 2018), "Macros about cells");
    chooseFilter("Macro Tools");
    EXPECT_EQ(listed(), (std::vector<std::string> {"Tool"}));
    EXPECT_EQ(text(window, 2018), "Macro tools - These add functionality to Vistrel");
    chooseFilter("Display");
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(text(window, 2018), "Macros demonstrating display methods");
    chooseFilter("Industrial");
    EXPECT_EQ(listed(), (std::vector<std::string> {"Ind"}));
    selectItems({0});
    // One selected macro replaces the filter's text with its own and names its file, and Play
    // becomes available.
    EXPECT_EQ(text(window, 2018), "First\r\nsecond");
    EXPECT_EQ(text(window, 2016), "In: ind.vtm");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, 2010)));

    chooseFilter("All Demos");
    // Positions in the list, so these are Bio and Cell. With two selected there is no single
    // description or file to show, but Play stays enabled.
    selectItems({0, 2});
    EXPECT_EQ(text(window, 2018), "Demonstration macros") << "two selected: the filter's text";
    EXPECT_EQ(text(window, 2016), "");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, 2010)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, 2015))) << "no list has an overview page";
}

// The tip of the macro list names the item under the pointer, and the list
// itself where there is none.
TEST_F(Player, TheListsTipNamesTheMacroUnderThePointer)
{
    write("demo.mpl", kDemoList);
    ASSERT_NE(showPlayer(folder), nullptr);
    HWND list = GetDlgItem(window, 201);
    // A tooltip is a top-level window of its own, so it is found by enumerating those. Class and
    // owner are both compared, because other windows can have tooltips as well.
    struct Search {
        HWND owner, tip;
    } search {window, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            char kind[64] = {};
            GetClassName(w, kind, sizeof kind);
            if (std::string(kind) == TOOLTIPS_CLASS && GetWindow(w, GW_OWNER) == s->owner) {
                s->tip = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    ASSERT_NE(search.tip, nullptr);
    // Asks the tip for its current text. The tool is identified by window and id together, so both
    // must match what the player registered, and the structure's size has to be a version the
    // control knows.
    const auto tipText = [&] {
        char buffer[260] = {};
        TOOLINFO info {};
        info.cbSize = TTTOOLINFOA_V1_SIZE;
        info.hwnd = list;
        info.uId = 201;
        info.lpszText = buffer;
        SendMessage(search.tip, TTM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(&info));
        return std::string(buffer);
    };
    EXPECT_EQ(tipText(), "List of macros");
    RECT second {};
    // Index 1 is Ind under All Demos. The point lies a little inside the item's rectangle, so it
    // cannot fall on a border shared with a neighbour.
    SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    SendMessage(list, WM_MOUSEMOVE, 0, MAKELPARAM(second.left + 3, second.top + 2));
    EXPECT_EQ(tipText(), "Ind");
    RECT client {};
    GetClientRect(list, &client);
    // Near the lower edge of the list, below its four items: the tip must go back to the general
    // text and not keep the last macro's name.
    SendMessage(list, WM_MOUSEMOVE, 0, MAKELPARAM(3, client.bottom - 2));
    EXPECT_EQ(tipText(), "List of macros") << "below the last item";
}

// Filter -2 is the second user category, while the list defines only Cells, which is -1. The
// player then selects nothing and lists nothing; it does not fall back to All Demos.
TEST_F(Player, AStoredFilterOfACategoryNoLongerDefinedSelectsNoFilter)
{
    write("demo.mpl", kDemoList);
    store("DemoFilter", -2);
    ASSERT_NE(showPlayer(folder), nullptr);
    EXPECT_EQ(selectedFilter(), "(none)");
    EXPECT_EQ(text(window, 2018), "No category description provided");
    EXPECT_TRUE(listed().empty());
}

// Four ways to change the folder in one run: by macro, by Browse, by a cancelled Browse, and by a
// macro in template mode. The macros of the three folders have different names, so the list shows
// which folder was loaded last.
TEST_F(Player, TheListFolderSetByMacroOrBrowseReloadsTheLists)
{
    write("one/a.mpl", "a.vtm\tFromOne\t0\tone\n");
    write("two/b.mpl", "b.vtm\tFromTwo\t1\ttwo\n");
    write("dq\"x/c.mpl", "c.vtm\tFromThree\t2\tthree\n");
    // Filter 1 is Industrial and the macro in "one" has code 0, so the list starts empty. After
    // the folder changes, FromTwo shows together with the filter put back to All Demos.
    store("DemoFilter", 1);
    ASSERT_NE(showPlayer(folder + "/one"), nullptr);
    EXPECT_TRUE(listed().empty()) << "filter Industrial";
    // Without the final separator; the filter goes back to All Demos.
    EXPECT_EQ(VtDemoSet(2, 0, (folder + "/two").c_str()), 0);
    EXPECT_EQ(listed(), (std::vector<std::string> {"FromTwo"}));
    EXPECT_EQ(selectedFilter(), "All Demos");

    // Browse: the file dialog in the current folder; the chosen file's
    // folder is taken and recorded, a quote in it doubled.
    std::vector<vtsys::harness::ShownFileDialog> seen;
    std::string answer = folder + "/dq\"x/c.mpl";
    // The responder captures `answer` and `seen` by reference: assigning a new answer changes the
    // next reply, and an empty one acts as Cancel. It must be taken out before the test returns,
    // as both are locals.
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& d) {
        seen.push_back(d);
        return answer.empty() ? std::vector<std::string> {} : std::vector<std::string> {answer};
    });
    // Drops what was recorded so far, so the check below finds only what Browse added.
    ResetStatementBuffer();
    command(2009, BN_CLICKED);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "Select a Macro List in the desired folder");
    // The dialog opens in the folder set by the macro, with the separator the call had left out.
    EXPECT_EQ(seen[0].initialDir, folder + "/two/");
    EXPECT_EQ(seen[0].defaultExtension, "mpl");
    EXPECT_EQ(seen[0].filter, (std::vector<std::string> {"Macro Player Lists (MPL)", "*.mpl"}));
    // Only these three flags are compared; others may be set without failing the test.
    EXPECT_EQ(seen[0].flags & (OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST),
        static_cast<DWORD>(OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST));
    EXPECT_EQ(listed(), (std::vector<std::string> {"FromThree"}));
    // Inside a BASIC text a quote is written twice, so the folder dq"x is recorded as dq""x. With
    // a single quote the statement would end early when it is played back.
    EXPECT_NE(
        RecordedText().find("VtDemoSetStr(DEMO_ATTR_LISTPATH, 0, \"" + folder + "/dq\"\"x/\")"), std::string::npos)
        << RecordedText();

    // Cancel: nothing changes, nothing recorded.
    answer.clear();
    ResetStatementBuffer();
    command(2009, BN_CLICKED);
    EXPECT_EQ(listed(), (std::vector<std::string> {"FromThree"}));
    EXPECT_EQ(RecordedText().find("VtDemoSetStr"), std::string::npos);

    // While a macro runs in template mode a text asks the user as well.
    answer = folder + "/one/a.mpl";
    SetTemplateMode(1);
    SetMacroRunningFlag(1);
    // The call names "two", yet the dialog opens a third time and its answer, "one", is what gets
    // loaded.
    EXPECT_EQ(VtDemoSet(2, 0, (folder + "/two").c_str()), 0);
    // Both flags belong to the program and not to this test; left on, they would make later calls
    // ask the user as well.
    SetMacroRunningFlag(0);
    SetTemplateMode(0);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(listed(), (std::vector<std::string> {"FromOne"}));
    vtsys::harness::setFileDialogResponder(nullptr);
}

// Show Overview with two lists of which one has a page: that page goes to
// the desktop's opener, which headless writes it on standard output.
TEST_F(Player, ShowOverviewOpensTheOnePageThereIs)
{
    // A page belongs to a list by its title. This one has to lie in the Help folder beside the
    // test binary, which other runs share, so the process id keeps the names apart.
    const std::string title = "vtdemo-overview-" + std::to_string(getpid());
    write(title + ".mpl", "a.vtm\tA\t0\tfirst\n");
    write("other.mpl", "b.vtm\tB\t0\tsecond\n");
    const std::string page = testBinaryFolder() + "Help/" + title + ".html";
    std::filesystem::create_directories(testBinaryFolder() + "Help");
    std::ofstream(page) << "<html></html>";
    ASSERT_NE(showPlayer(folder), nullptr);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, 2015)));
    ::testing::internal::CaptureStdout();
    command(2015, BN_CLICKED);
    const std::string said = ::testing::internal::GetCapturedStdout();
    // Removed before the check, so a page does not stay behind in the shared folder if the output
    // is wrong.
    std::filesystem::remove(page);
    EXPECT_EQ(said, page + "\n");
}

TEST_F(Player, TheCloseBoxAndDoneHideThePlayerAndRecordIt)
{
    ASSERT_NE(showPlayer(folder), nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_NE(RecordedText().find("VtDemoShow(1)"), std::string::npos) << RecordedText();
    ResetStatementBuffer();
    // The close box only hides the player. The next VtDemoShow(1) has to bring back the same
    // window, which is why the handles are compared further down.
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_TRUE(IsWindow(window)) << "hidden, kept for the next show";
    EXPECT_NE(RecordedText().find("VtDemoShow(0)"), std::string::npos) << RecordedText();
    EXPECT_EQ(VtDemoShow(1), 0);
    EXPECT_EQ(windowWith(201), window);
    EXPECT_TRUE(IsWindowVisible(window));
    ResetStatementBuffer();
    // Set to 1 so that the 0 read after Done proves a change; the variable starts at -1, which
    // shows whether the read wrote anything.
    VtAppSet(54, 1);
    command(2021, BN_CLICKED);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_NE(RecordedText().find("VtDemoShow(0)"), std::string::npos) << RecordedText();
    int16_t wait = -1;
    EXPECT_EQ(VtAppGet(54, 0, &wait), 0);
    EXPECT_EQ(wait, 0) << "Done clears the stop-for-user flag";
}

// ---- Playing, with the macro host (once per process) ----

// What a timer sees of the Playing window while the player plays; with
// `haltAfter` > 0 it presses Halt once the output holds that many runs.
struct Watch {
    // The texts shown, in order, with repeats in a row left out; empty if the window was never
    // seen.
    std::vector<std::string> texts;
    int haltAfter = 0;
    // Keeps the timer from pressing Halt again on its later ticks.
    bool halted = false;
};
// A timer procedure gets no pointer of its own, so the watch is passed through this global. It is
// null except while play() runs.
Watch* g_watch = nullptr;

// Each run writes one semicolon after its name and flag, so "one1;two1;" counts as two runs.
size_t runsIn(const std::string& output)
{
    size_t n = 0;
    for (size_t at = output.find(';'); at != std::string::npos; at = output.find(';', at + 1))
        ++n;
    return n;
}

void CALLBACK watchPlaying(HWND, UINT, UINT_PTR, DWORD)
{
    if (!g_watch)
        return;
    // Looked up on every tick, because the window comes and goes during the play.
    HWND playing = windowWith(2008);
    if (playing && IsWindowVisible(playing)) {
        const std::string shown = text(playing, 2017);
        if (g_watch->texts.empty() || g_watch->texts.back() != shown)
            g_watch->texts.push_back(shown);
        // A macro writes its output first and then stays busy for 0.3 seconds, so a count of 2
        // means the second run has begun but not ended. Halt is thus pressed in the middle of a
        // run, which is the situation the loop test is about.
        if (g_watch->haltAfter > 0 && !g_watch->halted
            && runsIn(OutputText()) >= static_cast<size_t>(g_watch->haltAfter)) {
            g_watch->halted = true;
            SendMessage(
                playing, WM_COMMAND, MAKEWPARAM(2008, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(playing, 2008)));
        }
    }
    // A halt that did not stop the loop must not keep the test forever.
    if (runsIn(OutputText()) > 6 && playing)
        SendMessage(playing, WM_COMMAND, MAKEWPARAM(2008, BN_CLICKED), 0);
}

// Adds a script with three macros and lists that name them. A macro's output is its name and the
// stop-for-user flag it sees: "one1;" means that One ran with the flag on.
class Playing : public Player {
protected:
    // Three macros of one file, each telling its name and the
    // stop-for-user flag it runs with; a list naming them.
    void writeMacros()
    {
        script = folder + "/play.vtm";
        write("play.vtm",
            "Option Explicit\r\n"
            // Each run lasts 0.3 s serving messages, so a watcher's timer
            // sees it.
            "Sub Tell(ByVal who As String)\r\n Dim v As Integer, r As Long, t As Single\r\n"
            " r = VtAppGet(54, 0, v)\r\n r = VtOutput(who & CStr(v) & \";\")\r\n t = Timer\r\n"
            " Do While Timer < t + 0.3\r\n  DoEvents\r\n Loop\r\nEnd Sub\r\n"
            "Sub One()\r\n Tell \"one\"\r\nEnd Sub\r\n"
            "Sub Two()\r\n Tell \"two\"\r\nEnd Sub\r\n"
            "Sub Three()\r\n Tell \"three\"\r\nEnd Sub\r\n");
        // This list names the script by its full path, since the script lies in the parent folder
        // and not beside the list.
        write("lists/play.mpl",
            script + "\tOne\t3\tfirst\n" + script + "\tTwo\t3\tsecond\n" + script + "\tThree\t3\tthird\n");
        // The same file beside a list that names it without its folder.
        std::filesystem::create_directories(folder + "/beside");
        std::filesystem::copy_file(script, folder + "/beside/play.vtm");
        write("beside/beside.mpl", "play.vtm\tTwo\t3\tsecond\n");
    }
    // Plays the selection with the timer watching; the seconds it took.
    double play(Watch& watch)
    {
        // Set before the timer starts and cleared after it is killed, so a tick cannot see a watch
        // that has already gone out of scope.
        g_watch = &watch;
        const UINT_PTR timer = SetTimer(frame, 77, 30, &watchPlaying);
        const auto start = std::chrono::steady_clock::now();
        // The click is sent, not posted, so it returns only when the playing is over, and the time
        // around it is that of the whole play. The timer still fires in between, because messages
        // are served meanwhile.
        command(2010, BN_CLICKED);
        const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        KillTimer(frame, timer);
        g_watch = nullptr;
        return took;
    }
    std::string script;
};

TEST_F(Playing, ThreeMacrosPlayInOrderEachFollowedByTwoSeconds)
{
    // The body runs through inOwnProcess; an ASSERT in it leaves only this lambda.
    inOwnProcess([&] {
        InitScripts(frame);
        writeMacros();
        ASSERT_NE(showPlayer(folder + "/lists"), nullptr);
        ASSERT_EQ(listed(), (std::vector<std::string> {"One", "Two", "Three"}));
        // Starts the flag at 0. The macros must see 1, because waiting is on by default, and the 0
        // read at the end shows that the player put the old value back.
        VtAppSet(54, 0);
        ClearOutput();
        selectItems({0, 1, 2});
        Watch watch;
        const double took = play(watch);
        EXPECT_EQ(OutputText(), "one1;two1;three1;") << "in list order, waiting for the user";
        // Three pauses of two seconds make 6.0 and the macros themselves add about 0.9. The upper
        // bound is wide, so that a slow machine does not fail the test.
        EXPECT_GE(took, 6.0) << "two seconds after each macro";
        EXPECT_LT(took, 30.0);
        // One text per macro, the script's path and then the name, although the timer ticks many
        // times during each.
        EXPECT_EQ(watch.texts, (std::vector<std::string> {script + ": One", script + ": Two", script + ": Three"}));
        EXPECT_EQ(windowWith(2008), nullptr) << "the Playing window is gone";
        EXPECT_TRUE(IsWindowVisible(window)) << "the player is back";
        int16_t wait = -1;
        VtAppGet(54, 0, &wait);
        EXPECT_EQ(wait, 0) << "the flag as it was before";
    });
}

// The macro file named without a folder is the one beside its list.
TEST_F(Playing, OneMacroWithoutTheLoopShowsNoPlayingWindow)
{
    inOwnProcess([&] {
        InitScripts(frame);
        writeMacros();
        ASSERT_NE(showPlayer(folder + "/beside"), nullptr);
        CheckDlgButton(window, 2007, BST_UNCHECKED);
        // The click that makes the player take over the cleared check box. Waiting is now off,
        // which is why the macro reports "two0;" with a 0.
        command(2007, BN_CLICKED);
        ClearOutput();
        selectItems({0});
        EXPECT_EQ(text(window, 2016), "In: play.vtm");
        Watch watch;
        const double took = play(watch);
        EXPECT_EQ(OutputText(), "two0;");
        // The pause of two seconds follows a single macro as well.
        EXPECT_GE(took, 2.0);
        EXPECT_TRUE(watch.texts.empty()) << "no Playing window for one macro";
    });
}

TEST_F(Playing, ALoopRunsUntilHaltedAndTheHaltWaitsForTheRunToEnd)
{
    inOwnProcess([&] {
        InitScripts(frame);
        writeMacros();
        ASSERT_NE(showPlayer(folder + "/lists"), nullptr);
        // With the loop on, the Playing window appears for one macro too, since that is where Halt
        // is.
        CheckDlgButton(window, 2006, BST_CHECKED);
        command(2006, BN_CLICKED);
        ClearOutput();
        selectItems({0});
        Watch watch;
        // Halt is pressed during the second run. That run still ends normally and a third does not
        // start, so the output holds exactly two.
        watch.haltAfter = 2;
        play(watch);
        EXPECT_TRUE(watch.halted);
        EXPECT_EQ(OutputText(), "one1;one1;") << "halted after the second run, before a third";
        EXPECT_EQ(windowWith(2008), nullptr);
    });
}

// What the user records after a demonstration goes into the user's own
// script; the demonstration's file stays as it was, byte for byte.
TEST_F(Playing, ARecordingAfterPlayingGoesIntoTheUsersScript)
{
    inOwnProcess([&] {
        InitScripts(frame);
        writeMacros();
        const std::string mine = folder + "/mine.vtm";
        write("mine.vtm", "Option Explicit\r\nSub Mine()\r\nEnd Sub\r\n");
        // Makes the user's script the current one; the check after playing shows that the
        // demonstration has not taken its place.
        ASSERT_EQ(LoadScript(mine, true), 1);
        // Read before playing, to be compared byte for byte once the recording has been written.
        const std::string demo = readFile(script);
        ASSERT_NE(showPlayer(folder + "/lists"), nullptr);
        // The user is not recording while the demonstration plays.
        SetRecordingFlag(0);
        ClearOutput();
        selectItems({0});
        Watch watch;
        play(watch);
        // Only the name is compared, as the flag's value does not matter here.
        EXPECT_EQ(OutputText().substr(0, 3), "one") << "the demonstration ran";
        EXPECT_EQ(CurrentScriptPath(), mine);

        // Then records a macro through the record dialog.
        vtsys::harness::setDialogResponder([](HWND dialog) {
            // Fills in the record dialog and presses OK as soon as it opens, so StartRecording
            // returns without waiting for a user.
            SetDlgItemText(dialog, IDC_RECORD_NAME, "Recorded");
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        StartRecording(frame);
        vtsys::harness::setDialogResponder(nullptr);
        ASSERT_EQ(GetRecordingFlag(), 1);
        RecordStatement("VtAppMaximize()");
        // The recorded macro is in the file only after this call, so both scripts are read after
        // it.
        StopRecording();
        EXPECT_EQ(readFile(script), demo) << "the demonstration's file is unchanged";
        const std::string written = readFile(mine);
        // The first Sub in the file is still Mine, so the recording was not put in front of the
        // user's own macro. It is written with a tab and "ret = " before the recorded statement.
        EXPECT_EQ(written.find("Sub Mine()"), written.find("Sub "));
        EXPECT_NE(written.find("Sub Recorded()\r\n\tret = VtAppMaximize()\r\nEnd Sub\r\n"), std::string::npos)
            << written;
    });
}

} // namespace
