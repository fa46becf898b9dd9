// The menu editor tool as the main program reaches it: its macro entry
// (VtMenuEdShow, VtMenuEdSet, VtMenuEdGet) and the editor dialog driven
// headless over a stand-in main window that answers the program folder,
// records statements and answers the editor's questions.
#include "menu_list.h"
#include "menu_text.h"
#include "tree_lines.h"
#include "model/menu.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"

#include <vtsys/harness.h>
#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The fake main window answers from this object and writes down what it was asked. The window
// procedure, the fixture and the test bodies all share the one that program() returns: the setup
// fills the folder, a test queues its answers, and the recorded vectors are checked once the tool
// has returned.
struct FakeProgram {
    // Sent back unchanged for REQ_GET_PROGRAM_PATH. It ends with a slash, and the test menus lie
    // in the Resources folder below it.
    std::string folder;
    std::vector<std::string> recorded;
    std::vector<std::string> questions; // texts of VtMacroStop
    // Pushed together with the question's text, so modes[i] belongs to questions[i].
    std::vector<long> modes;
    // Read from the front, so a test lists its answers in the order in which the questions come.
    // An unused answer raises no failure by itself; tests that care compare questions or modes.
    std::deque<long> answers; // answers to the questions, 0 when none is left
    // The macro host: its file and that file's macros.
    std::string hostFile = "host.vtm";
    std::vector<std::string> opened; // REQ_OPEN_SCRIPT files
    std::string output;              // the output window: VtOutputClear empties it
};

// The names depend on the file's path alone, not on its content. A path holding tools.vtm gives
// two macros and any other path gives one, so a count of 2 shows that the host has switched files.
std::vector<std::string> macrosOf(const std::string& file)
{
    if (file.find("tools.vtm") != std::string::npos)
        return {"Count", "Measure"};
    return {"HostMain"};
}

FakeProgram& program()
{
    // Being static, the object outlives a single message and also a single test, which is why
    // SetUp assigns a fresh one.
    static FakeProgram p;
    return p;
}

// The branches that read through lParam test it first. Without it an application request ends at
// the plain 0 further down, and the two macro messages go on to DefWindowProc.
LRESULT CALLBACK fakeMainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    FakeProgram& p = program();
    if (msg == MSG_APP_REQUEST && wParam == REQ_GET_PROGRAM_PATH && lParam) {
        std::snprintf(reinterpret_cast<char*>(lParam), REQ_TEXT_BUFFER_SIZE, "%s", p.folder.c_str());
        return 0;
    }
    if (msg == MSG_APP_REQUEST && wParam == REQ_MACRO_FILE && lParam) {
        std::snprintf(reinterpret_cast<char*>(lParam), REQ_TEXT_BUFFER_SIZE, "%s", p.hostFile.c_str());
        return 0;
    }
    if (msg == MSG_APP_REQUEST && wParam == REQ_MACRO_COUNT)
        return static_cast<LRESULT>(macrosOf(p.hostFile).size());
    if (msg == MSG_APP_REQUEST && wParam == REQ_MACRO_NAME && lParam) {
        auto* request = reinterpret_cast<MacroNameRequest*>(lParam);
        const std::vector<std::string> names = macrosOf(p.hostFile);
        // The index comes from the caller, so both ends are checked. With host.vtm loaded, index 0
        // gives HostMain and returns 1, while 1 or -1 gives an empty buffer and returns 0.
        const bool known = request->index >= 0 && request->index < static_cast<int>(names.size());
        std::snprintf(request->buffer, REQ_TEXT_BUFFER_SIZE, "%s", known ? names[request->index].c_str() : "");
        return known ? 1 : 0;
    }
    if (msg == MSG_APP_REQUEST && wParam == REQ_OPEN_SCRIPT && lParam) {
        // lParam is the address of a character pointer, not the text itself, hence the extra
        // dereference. A null pointer is recorded as an empty name.
        const char* file = *reinterpret_cast<const char* const*>(lParam);
        p.opened.emplace_back(file ? file : "");
        // From here on the host reports this file and its macros, so a count or name request that
        // follows an open sees the new list.
        p.hostFile = file ? file : "";
        return 1;
    }
    if (msg == MSG_MACRO_RECORD && lParam) {
        p.recorded.emplace_back(reinterpret_cast<const char*>(lParam));
        return 0;
    }
    if (msg == MSG_MACRO_REQUEST && lParam) {
        const auto* r = reinterpret_cast<const MacroRequest*>(lParam);
        // The two output commands only change the collected text and then reach the common return
        // of 0. The question command is the one that can return something else.
        if (r->command == 26220)
            p.output.clear();
        if (r->command == 26230)
            p.output += reinterpret_cast<const char*>(r->values[0]);
        if (r->command == 13310) {
            p.questions.emplace_back(reinterpret_cast<const char*>(r->values[0]));
            // Only the low byte is kept, so tests can compare plain values such as 1, 17 and 65
            // whatever the higher bits hold.
            p.modes.push_back(static_cast<long>(r->values[1]) & 0xFF);
            // The question is already stored at this point, so one without a queued answer still
            // shows up in the checks.
            if (p.answers.empty())
                return 0;
            const long a = p.answers.front();
            p.answers.pop_front();
            return a;
        }
        return 0;
    }
    if (msg == MSG_APP_REQUEST)
        return 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

using Exec = int(WINAPI*)(HWND, int, void*, ProgressCallback*);

// A test writes its menus with writeMenu, picks the edited one with setName and installs a dialog
// responder that plays the user. Then show(1) runs the whole dialog before it returns, and the
// test checks the files, the attributes and the fake program's records.
class MenuEditorTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name together make the folder unique, so test processes
        // running side by side do not delete each other's files.
        m_dir = fs::temp_directory_path()
            / ("vtmenued_tool_" + std::to_string(getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "Resources");
        program() = FakeProgram();
        // Must come after the reset above, which would wipe the folder again.
        program().folder = m_dir.string() + "/";
        WNDCLASS wc {};
        wc.lpfnWndProc = fakeMainProc;
        wc.lpszClassName = "VtMenuEdTestMain";
        // The result is not checked: a later test in the same process registers the same class
        // name again, and that must not count as a failure.
        RegisterClass(&wc);
        m_main = CreateWindowEx(
            0, "VtMenuEdTestMain", "main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        // A fatal failure in SetUp skips the test body but not TearDown, so TearDown has to cope
        // with a window that was never created.
        ASSERT_NE(m_main, nullptr);
        // Needs the window, so it follows its creation. TearDown undoes the two in reverse order.
        InitIpcPrivate(m_main, nullptr);
        m_module = LoadLibrary(VTMENUED_BIN_DIR "/libVtMenuEd.so");
        ASSERT_NE(m_module, nullptr);
        // GetProcAddress returns an untyped pointer, so Exec has to match the exported function's
        // real signature; the compiler cannot check it.
        m_exec = reinterpret_cast<Exec>(GetProcAddress(m_module, "MacroExecFunction1"));
        ASSERT_NE(m_exec, nullptr);
    }
    void TearDown() override
    {
        // The responders are lambdas that capture locals of the test body by reference. Those
        // locals are gone by now, so the responders are dropped before anything else happens.
        vtsys::harness::setDialogResponder(nullptr);
        vtsys::harness::setFileDialogResponder(nullptr);
        CloseIpc();
        if (m_main)
            DestroyWindow(m_main);
        fs::remove_all(m_dir);
    }

    // A request of the three commands, as the macro library builds it.
    int call(int command, std::vector<LONG_PTR> values)
    {
        // Zeroed first, so argument slots the caller does not give stay 0. Reading the name, for
        // instance, passes {4, 0, buffer}: argCount becomes 3 and the buffer's address lands in
        // values[2].
        MacroRequest r {};
        r.size = MACRO_REQUEST_SIZE;
        std::snprintf(r.procedure, sizeof r.procedure, "MacroExecFunction1");
        std::snprintf(r.module, sizeof r.module, "VTMENUED");
        r.argCount = static_cast<SHORT>(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            r.values[i] = values[i];
        // The command travels twice, in the request and as a parameter of the entry. Both are
        // taken from the same argument, so they agree.
        r.command = static_cast<DWORD>(command);
        return m_exec(m_main, command, &r, nullptr);
    }
    // The tool gets the address of this function's own copy of the value, which lives until the
    // call has returned.
    int set16(int attribute, int16_t value) { return call(10020, {attribute, 0, reinterpret_cast<LONG_PTR>(&value)}); }
    // The status is the return value, and the attribute itself comes back through the reference.
    int get16(int attribute, int16_t& value) { return call(10030, {attribute, 0, reinterpret_cast<LONG_PTR>(&value)}); }
    int setName(const std::string& name) { return call(10020, {4, 0, reinterpret_cast<LONG_PTR>(name.c_str())}); }
    std::string name()
    {
        // Room for the longest name of 259 characters and its terminating null. Zeroed, so a call
        // that writes nothing yields an empty name.
        char buffer[260] = {};
        EXPECT_EQ(call(10030, {4, 0, reinterpret_cast<LONG_PTR>(buffer)}), 0);
        return buffer;
    }
    int show(int flag) { return call(10010, {flag}); }

    std::string writeMenu(const std::string& name, const std::vector<std::string>& lines)
    {
        const fs::path p = m_dir / "Resources" / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the tool opens it. Binary mode keeps the line ends exactly as crlf made them.
        std::ofstream(p, std::ios::binary) << crlf(lines);
        return p.string();
    }
    static std::string slurp(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path m_dir;
    HWND m_main = nullptr;
    HMODULE m_module = nullptr;
    Exec m_exec = nullptr;
};

// The line of a tree whose text is `text`, at any depth.
HTREEITEM findLine(HWND tree, const std::string& text)
{
    // The tree shows a text without its ampersand, so the record "&Close" is looked up as "Close".
    return findTreeLine(tree, reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)),
        [&](const std::string& line) { return line == text; });
}

// The buttons act on the tree's selection, so this has to come before the matching click. A failed
// assertion ends only this helper: the test is marked as failed, but the caller carries on with
// the old selection.
void select(HWND dialog, int treeId, const std::string& text)
{
    HWND tree = GetDlgItem(dialog, treeId);
    HTREEITEM item = findLine(tree, text);
    ASSERT_NE(item, nullptr) << text;
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

// Sends the notification without pressing the control. A check box therefore does not change by
// itself and tests set it with CheckDlgButton first, and a disabled button would still get its
// command. The id is looked up in the window passed in, which matters because the dialog and its
// option page both have a control 2034.
void click(HWND dialog, int id)
{
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The first reads expect the attributes' starting values, so they come before any set here. The
// fixture has no step that puts attributes back after a test.
TEST_F(MenuEditorTool, AttributesAsTheMacroCommandsSetAndGetThem)
{
    int16_t v = 0;
    EXPECT_EQ(get16(1, v), 0);
    EXPECT_EQ(v, 1);
    int32_t second = 0;
    EXPECT_EQ(call(10030, {2, 0, reinterpret_cast<LONG_PTR>(&second)}), 0);
    EXPECT_EQ(second, 1);
    float third = 0;
    EXPECT_EQ(call(10030, {3, 0, reinterpret_cast<LONG_PTR>(&third)}), 0);
    EXPECT_EQ(third, 1.0f);
    EXPECT_EQ(name(), "Task1");
    EXPECT_EQ(get16(6, v), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(get16(7, v), 0);
    EXPECT_EQ(v, 0);

    EXPECT_EQ(set16(1, -4), 0);
    EXPECT_EQ(get16(1, v), 0);
    EXPECT_EQ(v, -4);
    // 70000 does not fit in 16 bits, so getting it back shows that the full 32-bit value was
    // stored. The variable is cleared in between, so a call that wrote nothing would fail the
    // check.
    second = 70000;
    EXPECT_EQ(call(10020, {2, 0, reinterpret_cast<LONG_PTR>(&second)}), 0);
    second = 0;
    EXPECT_EQ(call(10030, {2, 0, reinterpret_cast<LONG_PTR>(&second)}), 0);
    EXPECT_EQ(second, 70000);
    EXPECT_EQ(setName("Site.mnu"), 0);
    EXPECT_EQ(name(), "Site.mnu");
    // A name that is too long is cut, not refused: 300 characters come back as 259, which with the
    // null fill the 260 bytes of the buffer.
    EXPECT_EQ(setName(std::string(300, 'n')), 0);
    EXPECT_EQ(name(), std::string(259, 'n'));
    EXPECT_EQ(set16(6, 9), 0); // any non-zero value is 1
    EXPECT_EQ(get16(6, v), 0);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(set16(6, 0), 0);
    // Attribute 5 takes no value, so a null address is accepted here. Its effect is read through
    // attribute 6.
    EXPECT_EQ(call(10020, {5, 0, 0}), 0); // marks the menu changed
    EXPECT_EQ(get16(6, v), 0);
    EXPECT_EQ(v, 1);
    // Attribute 7 keeps the number as given, unlike attribute 6, where 9 came back as 1.
    EXPECT_EQ(set16(7, 3), 0);
    EXPECT_EQ(get16(7, v), 0);
    EXPECT_EQ(v, 3);

    // Attributes that are not there, and commands the tool does not serve.
    EXPECT_EQ(get16(5, v), -7);
    EXPECT_EQ(get16(0, v), -7);
    EXPECT_EQ(set16(8, 1), -7);
    // A null address for a value that has to be written is refused with -7, just like an unknown
    // attribute. An unknown command has its own code, -5.
    EXPECT_EQ(call(10030, {4, 0, 0}), -7);
    EXPECT_EQ(call(10040, {1}), -5);
}

TEST_F(MenuEditorTool, ShowZeroRecordsAndShowsNothing)
{
    // The harness collects the shown dialogs for the whole process, so the list is emptied before
    // it is expected to stay empty.
    vtsys::harness::clearShownDialogs();
    EXPECT_EQ(show(0), 0);
    EXPECT_TRUE(vtsys::harness::shownDialogs().empty());
    ASSERT_EQ(program().recorded.size(), 1u);
    EXPECT_NE(program().recorded[0].find("VtMenuEdShow(0)"), std::string::npos);
}

TEST_F(MenuEditorTool, AddSaveAndAskForTheReload)
{
    writeMenu("Complete.mnu",
        {"columnbegin &File", "progitem &Open,Opens,102", "progitem &Close,Closes,103", "endcolumn", "end"});
    const std::string site
        = writeMenu("Site.mnu", {"# Our site", "columnbegin &File", "progitem &Open,Opens,102", "endcolumn", "end"});
    ASSERT_EQ(setName("Site.mnu"), 0);
    program().answers = {1}; // load the saved menu: yes
    bool seen = false;
    // Runs inside show(1) while the dialog is up. The flag is checked afterwards, because a dialog
    // that never opened would skip every check in here without a failure.
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        seen = true;
        EXPECT_EQ(findLine(GetDlgItem(dialog, 2000), "Close"), nullptr);
        select(dialog, 2001, "Close");
        // Copies the record selected in the reference tree (2001) into the edited tree (2000).
        // Open is already there, so Close goes in behind it.
        click(dialog, 2006);
        EXPECT_NE(findLine(GetDlgItem(dialog, 2000), "Close"), nullptr);
        // The save button is enabled only while there is an unsaved change: the copy enables it
        // and the save disables it again.
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 2015)));
        click(dialog, 2015);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 2015)));
        click(dialog, 2034);
    });
    EXPECT_EQ(show(1), 0);
    ASSERT_TRUE(seen);
    // Starts at -1, so the 1 and the 0 expected below must both have been written by the tool.
    int16_t v = -1;
    EXPECT_EQ(get16(7, v), 0);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(get16(6, v), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(name(), "Site.mnu");
    // Just the reload question. The save button had already written the change, so closing had
    // nothing left to ask about.
    ASSERT_EQ(program().modes, std::vector<long> {17});
    // The saved file: the description, then Close after Open; the main
    // program's reader finds both commands.
    EXPECT_EQ(slurp(site),
        crlf({"# Our site", "#", "#", "columnbegin &File", "\tprogitem &Open,Opens,0x0000,102",
            "\tprogitem &Close,Closes,0x0000,103", "endcolumn", "#", "#", "end"}));
    MenuItemTable table;
    // Only the table is wanted here, so the menu handle the reader returns is destroyed at once.
    DestroyMenu(readMenuFile(table, site));
    ASSERT_EQ(table.entries.size(), 2u);
    EXPECT_EQ(table.entries[1].commandId, 103);
    ASSERT_FALSE(program().recorded.empty());
    EXPECT_NE(program().recorded[0].find("VtMenuEdShow(1)"), std::string::npos);
}

// The line the edited tree has selected.
std::string selectedLine(HWND dialog)
{
    HWND tree = GetDlgItem(dialog, 2000);
    return treeLineText(tree, reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)));
}

// Down, Up and Delete change the edited menu and select the moved record,
// or the one after the deleted record; the save writes what they made.
TEST_F(MenuEditorTool, MovesAndDeletesSelectTheRecordTheyLeave)
{
    writeMenu("Complete.mnu", {"columnbegin &File", "endcolumn", "end"});
    const std::string site = writeMenu("Site.mnu",
        {"columnbegin &File", "progitem &Open,Opens,102", "progitem &Close,Closes,103", "progitem &Quit,Quits,104",
            "endcolumn", "end"});
    ASSERT_EQ(setName("Site.mnu"), 0);
    program().answers = {0}; // load the saved menu: no
    std::vector<std::string> selected;
    bool saveEnabled = false;
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        // Selected once for two moves: the second Down works because the first one left Open
        // selected.
        select(dialog, 2000, "Open");
        click(dialog, 2013); // Down: Close, Open, Quit
        selected.push_back(selectedLine(dialog));
        click(dialog, 2013); // Down: Close, Quit, Open
        selected.push_back(selectedLine(dialog));
        select(dialog, 2000, "Quit");
        click(dialog, 2012); // Up: Quit, Close, Open
        selected.push_back(selectedLine(dialog));
        click(dialog, 2007); // Delete Quit: Close, Open
        selected.push_back(selectedLine(dialog));
        // Read before the save, which would disable the button again.
        saveEnabled = IsWindowEnabled(GetDlgItem(dialog, 2015)) != FALSE;
        click(dialog, 2015);
        click(dialog, 2034);
    });
    EXPECT_EQ(show(1), 0);
    EXPECT_EQ(selected, (std::vector<std::string> {"Open", "Open", "Quit", "Close"}));
    EXPECT_TRUE(saveEnabled);
    EXPECT_NE(slurp(site).find("columnbegin &File\r\n\tprogitem &Close,Closes,0x0000,103\r\n"
                               "\tprogitem &Open,Opens,0x0000,102\r\nendcolumn"),
        std::string::npos)
        << slurp(site);
}

TEST_F(MenuEditorTool, ClosingWithoutChangesAsksNothing)
{
    writeMenu("Complete.mnu", {"columnbegin &File", "progitem &Open,Opens,102", "endcolumn", "end"});
    writeMenu("Site.mnu", {"columnbegin &File", "endcolumn"});
    ASSERT_EQ(setName("Site.mnu"), 0);
    // A marker: the attribute would change if closing took the path of the reload question, so 5
    // coming back shows that it did not.
    ASSERT_EQ(set16(7, 5), 0);
    vtsys::harness::setDialogResponder([&](HWND dialog) { click(dialog, 2034); });
    EXPECT_EQ(show(1), 0);
    EXPECT_TRUE(program().questions.empty());
    int16_t v = 0;
    EXPECT_EQ(get16(7, v), 0);
    EXPECT_EQ(v, 5);
}

TEST_F(MenuEditorTool, AFailedSaveSaysSoAndKeepsTheChange)
{
    writeMenu("Complete.mnu", {"columnbegin &File", "progitem &Open,Opens,102", "endcolumn", "end"});
    // The edited menu's folder does not exist: nothing can be written.
    ASSERT_EQ(setName("gone/Site.mnu"), 0);
    program().answers = {0, 0}; // the failure's message, then "save before closing?": no
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        // Adding this column to the empty edited menu gives the save something to write.
        select(dialog, 2001, "File");
        click(dialog, 2006);
        click(dialog, 2015);
        // The failed save leaves the change pending, so the button stays enabled and closing asks
        // with mode 17 after the failure's own message with mode 1.
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 2015)));
        click(dialog, 2034);
    });
    EXPECT_EQ(show(1), 0);
    // Fatal, because the lines below index both entries.
    ASSERT_GE(program().questions.size(), 2u);
    EXPECT_NE(program().questions[0].find("gone/Site.mnu"), std::string::npos) << program().questions[0];
    EXPECT_EQ(program().modes[0], 1);
    EXPECT_EQ(program().modes[1], 17);
    int16_t v = 0;
    EXPECT_EQ(get16(6, v), 0);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(get16(7, v), 0);
    EXPECT_EQ(v, 0);
    // The failed save did not create the missing folder either.
    EXPECT_FALSE(fs::exists(m_dir / "Resources" / "gone"));
}

// The page shown in the option pane: the child window holding control `id`.
HWND pageWith(HWND dialog, int id)
{
    // GetDlgItem searches only the direct children of a window, so controls on a page are not
    // found from the dialog itself. Each child is asked in turn, and the first one that owns the
    // id is the page.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgItem(child, id))
            return child;
    return nullptr;
}

TEST_F(MenuEditorTool, TheMacroChooserSetsFileAndMacroAndGivesTheHostItsFileBack)
{
    writeMenu("Complete.mnu", {"columnbegin &File", "endcolumn", "end"});
    const std::string site
        = writeMenu("Site.mnu", {"columnbegin &Tools", "macroitem Run,Runs it,old.vtm,0x0000,Old", "endcolumn", "end"});
    const std::string tools = (m_dir / "tools.vtm").string();
    // The fake host never reads this text; its macro names come from the path.
    std::ofstream(tools) << "Sub Count\r\nEnd Sub\r\n";
    ASSERT_EQ(setName("Site.mnu"), 0);
    vtsys::harness::setFileDialogResponder(
        [&](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {tools}; });
    bool chooserShown = false;
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        char caption[64] = {};
        GetWindowText(dialog, caption, sizeof caption);
        // One responder serves both dialogs. The click on the page's 2034 opens the chooser, and
        // this function then runs again, nested, before that click returns. The caption tells the
        // two calls apart.
        if (std::string(caption) == "マクロの選択") {
            chooserShown = true;
            click(dialog, 2049); // browse: tools.vtm is loaded into the host
            HWND combo = GetDlgItem(dialog, 2048);
            // Count and Measure. The host's own file has a single macro, so 2 shows that the list
            // was read again after the browse.
            EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
            SetWindowText(combo, "Measure");
            click(dialog, IDOK);
            return;
        }
        select(dialog, 2000, "Run");
        HWND page = pageWith(dialog, 2039);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 2034)));
        // Sent to the page, where 2034 opens the chooser. Sent to the dialog, the same id closes
        // the editor.
        click(page, 2034);
        char target[256] = {}, entry[64] = {};
        GetDlgItemText(page, 2036, target, sizeof target);
        GetDlgItemText(page, 2037, entry, sizeof entry);
        EXPECT_EQ(std::string(target), tools);
        EXPECT_STREQ(entry, "Measure");
        click(dialog, 2015);
        click(dialog, 2034);
    });
    EXPECT_EQ(show(1), 0);
    EXPECT_TRUE(chooserShown);
    // The chosen file went to the host and the host's own file came back.
    EXPECT_EQ(program().opened, (std::vector<std::string> {tools, "host.vtm"}));
    menued::MenuList list;
    std::string description;
    ASSERT_TRUE(menued::readMenuList(slurp(site), list, description).ok);
    // Points into the list, which therefore must stay unchanged until the last check. The loop
    // would keep the last macro item, but this menu has just one.
    const menued::CListItem* item = nullptr;
    for (const menued::CListItem& r : list)
        if (r.kind == vtmenu::MK_MACROITEM)
            item = &r;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->target, tools);
    EXPECT_EQ(item->entry, "Measure");
}

TEST_F(MenuEditorTool, AReadOnlyPageKeepsTheFlags)
{
    writeMenu("Complete.mnu", {"columnbegin &File", "endcolumn", "end"});
    writeMenu("Site.mnu",
        {"columnbegin &Tools", "item Blobs,Counts,VTBLOB32,0x1002,7", "macroitem Run,Runs it,m.vtm,0x1000,Go",
            "endcolumn", "end"});
    ASSERT_EQ(setName("Site.mnu"), 0);
    program().answers = {0};
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        // A tool item: its page is read-only, a click changes nothing.
        select(dialog, 2000, "Blobs");
        HWND page = pageWith(dialog, 2039);
        ASSERT_NE(page, nullptr);
        // The click helper does not toggle the box, so it is ticked by hand. The read-only page
        // has to take the tick back.
        CheckDlgButton(page, 2025, BST_CHECKED);
        click(page, 2025);
        EXPECT_EQ(IsDlgButtonChecked(page, 2025), BST_UNCHECKED);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 2015)));
        // A macro item: editable; RGB 24 and the start flag join 0x1000.
        select(dialog, 2000, "Run");
        page = pageWith(dialog, 2039);
        ASSERT_NE(page, nullptr);
        CheckDlgButton(page, 2025, BST_CHECKED);
        click(page, 2025);
        CheckDlgButton(page, 2035, BST_CHECKED);
        click(page, 2035);
        char flags[32] = {};
        // 0x1000 was in the file, box 2025 adds 0x8 and box 2035 adds 0x400, which makes 0x1408.
        // The bit that was there before survives both clicks.
        GetDlgItemText(page, 2017, flags, sizeof flags);
        EXPECT_STREQ(flags, "0x00001408");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 2015)));
        click(dialog, 2034);
    });
    EXPECT_EQ(show(1), 0);
    int16_t v = 0;
    EXPECT_EQ(get16(6, v), 0);
    // The save offered on closing was declined, so the menu still counts as changed.
    EXPECT_EQ(v, 1);
}

TEST_F(MenuEditorTool, NewEntriesAndTheCheckListing)
{
    writeMenu("Complete.mnu", {"columnbegin &File", "endcolumn", "end"});
    const std::string site = writeMenu(
        "Site.mnu", {"columnbegin &Tools", "group &Sub", "progitem &Open,Opens,102", "endgroup", "endcolumn", "end"});
    ASSERT_EQ(setName("Site.mnu"), 0);
    program().answers = {1, 0}; // save before closing: yes; load it: no
    int newDialogs = 0;
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        char caption[64] = {};
        GetWindowText(dialog, caption, sizeof caption);
        // The click on 2011 further down opens this second dialog, and the responder is entered
        // again for it. It returns early so that the editor's own steps do not run on the wrong
        // window.
        if (std::string(caption) == "新規項目") {
            // After a program item: macro item, separator and group only.
            ++newDialogs;
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 2050)));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 2051)));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 2053)));
            EXPECT_EQ(IsDlgButtonChecked(dialog, 2050), BST_CHECKED);
            click(dialog, IDOK);
            return;
        }
        select(dialog, 2000, "Open");
        click(dialog, 2011);
        // The new macro item stands after Open and is selected.
        EXPECT_NE(findLine(GetDlgItem(dialog, 2000), "新しいマクロ項目"), nullptr);
        // Writes the check listing to the output window. The expected text below has no line for
        // the end of the group or the column, only the final end and an empty line.
        click(dialog, 2004);
        click(dialog, 2034);
    });
    EXPECT_EQ(show(1), 0);
    EXPECT_EQ(newDialogs, 1);
    EXPECT_EQ(program().output,
        "columnbegin &Tools\r\n\tgroup &Sub\r\n\t\tprogitem &Open,Opens,0x0000,102\r\n"
        "\t\tmacroitem 新しいマクロ項目,新しいマクロ,,0x0000,\r\nend\r\n\r\n");
    // In the file the new item stands right behind Open with the same two tabs, one for the column
    // and one for the group.
    EXPECT_NE(slurp(site).find(
                  "\t\tprogitem &Open,Opens,0x0000,102\r\n\t\tmacroitem 新しいマクロ項目,新しいマクロ,,0x0000,\r\n"),
        std::string::npos)
        << slurp(site);
    int16_t v = -1;
    EXPECT_EQ(get16(7, v), 0);
    EXPECT_EQ(v, 0);
}

TEST_F(MenuEditorTool, NewFileCancelledKeepsTheMenuAndBrowseReadsAnother)
{
    writeMenu("Complete.mnu", {"columnbegin &File", "progitem &Open,Opens,102", "endcolumn", "end"});
    writeMenu("Site.mnu", {"columnbegin &File", "endcolumn", "end"});
    const std::string other = writeMenu("Other.mnu", {"# Other", "columnbegin &Other", "endcolumn", "end"});
    ASSERT_EQ(setName("Site.mnu"), 0);
    program().answers = {2, 0}; // new file: cancel; save before closing: no
    int fileDialogs = 0;
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog&) {
        ++fileDialogs;
        return std::vector<std::string> {other};
    });
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        // Gives the edited menu an unsaved change, so the new-file command has something to ask
        // about.
        select(dialog, 2001, "Open");
        click(dialog, 2006);
        click(dialog, 2014);
        // Cancelling the question stops the command before it gets to choosing a file, and the
        // copied entry is still in the tree.
        EXPECT_EQ(fileDialogs, 0);
        EXPECT_NE(findLine(GetDlgItem(dialog, 2000), "Open"), nullptr);
        // Browsing for the edited menu reads the chosen file and takes its
        // name; it starts unchanged.
        click(dialog, 2002);
        EXPECT_EQ(fileDialogs, 1);
        EXPECT_NE(findLine(GetDlgItem(dialog, 2000), "Other"), nullptr);
        EXPECT_EQ(findLine(GetDlgItem(dialog, 2000), "Open"), nullptr);
        char name[64] = {};
        GetDlgItemText(dialog, 2008, name, sizeof name);
        EXPECT_STREQ(name, "Other.mnu");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 2015)));
        click(dialog, 2034);
    });
    EXPECT_EQ(show(1), 0);
    ASSERT_GE(program().modes.size(), 1u);
    // A different mode from the 17 of the save and reload questions; here the answer 2 cancels.
    EXPECT_EQ(program().modes[0], 65);
    EXPECT_EQ(program().modes.size(), 1u); // nothing changed after the browse
    EXPECT_EQ(name(), "Other.mnu");
}

TEST_F(MenuEditorTool, AnUnknownKeywordIsReportedAndTheMenuLeftEmpty)
{
    writeMenu("Complete.mnu", {"columnbegin &File", "progitem &Open,Opens,102", "endcolumn", "end"});
    writeMenu("Site.mnu", {"# Kept", "columnbegin &File", "colunmbegin x"});
    ASSERT_EQ(setName("Site.mnu"), 0);
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        // The valid column line before the unknown keyword is dropped as well, so no half-read
        // menu is shown. The description read from the header is kept.
        EXPECT_EQ(SendMessage(GetDlgItem(dialog, 2000), TVM_GETCOUNT, 0, 0), 0);
        char description[64] = {};
        GetDlgItemText(dialog, 2038, description, sizeof description);
        EXPECT_STREQ(description, "Kept");
        click(dialog, 2034);
    });
    EXPECT_EQ(show(1), 0);
    ASSERT_EQ(program().questions.size(), 1u);
    EXPECT_EQ(program().modes[0], 1);
    EXPECT_NE(program().questions[0].find("colunmbegin"), std::string::npos) << program().questions[0];
}

} // namespace
