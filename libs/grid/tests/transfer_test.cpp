// The transfer of the clipboard table into a CSV sheet of the user's data
// folder, the positions it advances, the conversations that never open and
// the options dialog with the statements it records.
#include "ksedit.h"
#include "ksgrid32.h"
#include "vtproto/appmsg.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Binary mode keeps the CR LF pairs that the tests compare. A file that cannot be opened reads as
// an empty string.
std::string xferReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// True for a directory as well as for a file.
bool xferExists(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0;
}

// A failed assertion here leaves only this helper; the calling test runs on.
void xferSetClipboard(const std::string& text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // CF_TEXT data ends with a zero, hence the extra byte.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    // From here the clipboard owns the block, so it is not freed here.
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

// Returns an empty string both when the clipboard cannot be opened and when it holds no text. The
// block still belongs to the clipboard, so its text is copied and the block only unlocked.
std::string xferClipboard()
{
    std::string text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

// Sets one option the way a macro statement does and returns the command's result.
LONG xferSet(const char* option, const std::string& value)
{
    return DdeMacroCommand(nullptr, VTDDE_COMMAND, DDE_SET, option, const_cast<LPSTR>(value.c_str()), 0);
}

// Each test has a data folder of its own.
class Transfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("XDG_DATA_HOME");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/xfer-XXXXXX";
        // mkdtemp replaces the X characters in the string's own buffer, so the folder name is
        // known only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        data = pattern;
        // An empty savedData stands for a variable that was not set, and TearDown then removes it
        // instead of restoring it.
        if (base)
            savedData = base;
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        folder = data + "/VistrelPrime/Transfer/";
        // The settings outlive a test, so they are brought back to their starting values; many
        // tests count on row 1, column 1 and an empty sheet name.
        DDEstart(nullptr, nullptr);
        // Shown boxes are collected for the whole process, and tests check their exact number.
        vtsys::harness::clearShownMessageBoxes();
    }
    void TearDown() override
    {
        if (savedData.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    }
    // Returns a snapshot; call it again after each transfer to see the moved positions.
    static DdeSettings settings()
    {
        DdeSettings s {};
        DdeGetSettings(&s);
        return s;
    }
    std::string data, savedData, folder;
};

// Ten rows of two cells, such as a3, tab, 9, each ended by CR LF.
std::string xferTenRows(const char* tag)
{
    std::string text;
    for (int i = 1; i <= 10; ++i)
        text += std::string(tag) + std::to_string(i) + "\t" + std::to_string(i * i) + "\r\n";
    return text;
}

TEST_F(Transfer, AppendBelowPutsTheSecondTableUnderTheFirst)
{
    ASSERT_EQ(xferSet("row", "5"), 0);
    ASSERT_EQ(xferSet("col", "2"), 0);
    ASSERT_EQ(xferSet("append", "1"), 0);
    xferSetClipboard(xferTenRows("a"));
    // The result is -1 although the sheet file is written and the positions advance, so it does
    // not mean that the table was lost.
    EXPECT_EQ(DDEclipboard(), -1); // the program itself cannot be reached
    EXPECT_EQ(settings().lastRow, 5);
    // Ten rows from row 5 fill rows 5 to 14, so the next table starts at 15 and lastRow keeps the
    // row just used.
    EXPECT_EQ(settings().nextRow, 15);
    EXPECT_EQ(settings().nextCol, 2);
    xferSetClipboard(xferTenRows("b"));
    EXPECT_EQ(DDEclipboard(), -1);
    EXPECT_EQ(settings().lastRow, 15);
    EXPECT_EQ(settings().nextRow, 25);
    EXPECT_EQ(xferClipboard(), xferTenRows("b")); // the table stays on the clipboard

    // Rows 1 to 4 are empty lines, and the leading comma in each later row is the empty first
    // column, since the table starts at column 2.
    std::string expected = "\r\n\r\n\r\n\r\n";
    for (const char* tag : {"a", "b"})
        for (int i = 1; i <= 10; ++i)
            expected += "," + std::string(tag) + std::to_string(i) + "," + std::to_string(i * i) + "\r\n";
    EXPECT_EQ(xferReadFile(folder + "Sheet1.csv"), expected);

    const auto& boxes = vtsys::harness::shownMessageBoxes();
    // One box for each of the two transfers.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "転送ｴﾗｰ");
    EXPECT_EQ(boxes[0].text.find("転送先のｱﾌﾟﾘｹｰｼｮﾝを起動できません｡ﾊﾟｽを確認して下さい｡"), 0u);
    EXPECT_NE(boxes[0].text.find(folder + "Sheet1.csv"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
}

// Rows and columns of the clipboard table decide the next cell in the
// appending modes: rows end with CR LF, a last line without one is a row
// too, columns are the most tabs of a row plus one.
TEST_F(Transfer, regression_last_line_without_line_end_is_a_row)
{
    struct Case {
        const char* text;
        LONG rows, cols;
    } cases[] = {
        {"a\tb\r\nc\r\n", 2, 2},
        {"a\r\nb", 2, 1},
        {"a\tb\tc", 1, 3},
        {"a\r\n\r\nb\r\n", 3, 1},
        {"x\t\t\ty\r\nz", 2, 4},
    };
    for (const Case& c : cases) {
        // Mode 1 moves the next cell down by the table's rows, mode 2 moves it right by its
        // columns. From row 3, column 4, the first table leads to row 5, column 4 or to row 3,
        // column 6.
        for (LONG mode : {1, 2}) {
            // Each transfer moves the position, so it is set again for every case.
            ASSERT_EQ(xferSet("row", "3"), 0);
            ASSERT_EQ(xferSet("col", "4"), 0);
            ASSERT_EQ(xferSet("append", std::to_string(mode)), 0);
            xferSetClipboard(c.text);
            DDEclipboard();
            EXPECT_EQ(settings().nextRow, mode == 1 ? 3 + c.rows : 3) << c.text;
            EXPECT_EQ(settings().nextCol, mode == 2 ? 4 + c.cols : 4) << c.text;
        }
    }
}

TEST_F(Transfer, ShiftModeMovesByTheIncrementsAndStaysOnTheSheet)
{
    // Mode 2 is set first so that the increment below has a mode to switch away from.
    ASSERT_EQ(xferSet("append", "2"), 0);
    ASSERT_EQ(xferSet("row", "10"), 0);
    ASSERT_EQ(xferSet("col", "229"), 0);
    ASSERT_EQ(xferSet("row_inc", "-3"), 0); // back to mode 0
    ASSERT_EQ(xferSet("col_inc", "2"), 0);
    EXPECT_EQ(settings().append, 0);
    xferSetClipboard("v\r\n");
    DDEclipboard();
    // Row 10 with an increment of -3 gives 7. Column 229 plus 2 would be 231 and is held at 230.
    EXPECT_EQ(settings().nextRow, 7);
    EXPECT_EQ(settings().nextCol, 230); // 231 is past the last column
    // Nine empty rows of two bytes each come before row 10, and 228 commas come before column 229.
    EXPECT_EQ(xferReadFile(folder + "Sheet1.csv").substr(9 * 2), std::string(228, ',') + "v\r\n");
}

// Cells that hold separators, quotes or edge blanks are quoted; the table
// goes into an existing sheet without touching its other cells.
TEST_F(Transfer, CellsAreQuotedAndTheSheetGrowsAroundOldCells)
{
    // The sheet is planted before any transfer has run, so the test makes the folders itself.
    mkdir((data + "/VistrelPrime").c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    std::ofstream(folder + "Book1-Sheet2.csv", std::ios::binary) << "x,\"y,1\",z\r\nkeep\r\n";
    // The workbook in brackets and the sheet name are joined by a hyphen in the file name.
    ASSERT_EQ(xferSet("topic", "[Book1]Sheet2"), 0);
    ASSERT_EQ(xferSet("row", "2"), 0);
    ASSERT_EQ(xferSet("col", "2"), 0);
    xferSetClipboard("1,5\tsay \"hi\"\r\n plain\t\r\n");
    DDEclipboard();
    // The first row comes back unchanged, its quoted comma included. The table starts beside
    // "keep": the comma in 1,5 forces quotes, inner quotes are doubled, and the leading blank of "
    // plain" needs quotes too. The new third row gets an empty first cell, and the table's empty
    // last cell stays as a trailing comma.
    EXPECT_EQ(xferReadFile(folder + "Book1-Sheet2.csv"),
        "x,\"y,1\",z\r\nkeep,\"1,5\",\"say \"\"hi\"\"\"\r\n,\" plain\",\r\n");
}

// The plotting application is not installed: a target set to it by a
// macro sends the table to the sheet file all the same, and the positions
// advance as for the spreadsheet.
TEST_F(Transfer, ThePlottingTargetFallsBackToTheSheetFile)
{
    ASSERT_EQ(xferSet("TargetProgram", "Origin"), 0);
    ASSERT_EQ(xferSet("append", "1"), 0);
    xferSetClipboard("1\t2\r\n3\t4\r\n");
    EXPECT_EQ(DDEclipboard(), -1);
    EXPECT_EQ(xferReadFile(folder + "Sheet1.csv"), "1,2\r\n3,4\r\n");
    // Two rows from the starting row 1 lead to row 3.
    EXPECT_EQ(settings().nextRow, 3);
    EXPECT_STREQ(settings().targetProgram, "Origin");
}

// A sheet that cannot be read is not replaced by the new table alone: the
// user is told, and the position stays for the next try.
TEST_F(Transfer, ASheetThatCannotBeReadIsLeftAlone)
{
    mkdir((data + "/VistrelPrime").c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    // A directory under the sheet's name cannot be read as a file by any user, which removed
    // permissions would not ensure for root.
    mkdir((folder + "Sheet1.csv").c_str(), 0700); // not a file
    xferSetClipboard("1\r\n");
    EXPECT_EQ(DDEclipboard(), -1);
    EXPECT_EQ(settings().lastRow, 1);
    const auto& boxes = vtsys::harness::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("表をファイルに書き込めませんでした: " + folder + "Sheet1.csv"), std::string::npos)
        << boxes[0].text;
    // The directory must still be there, not replaced by a new file.
    struct stat st { };
    ASSERT_EQ(stat((folder + "Sheet1.csv").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(Transfer, SheetNamesStayInsideTheTransferFolder)
{
    struct Case {
        const char* sheet;
        const char* file;
    } cases[] = {{"", "Sheet1.csv"}, {"../../evil", "_.._evil.csv"}, {"Results", "Results.csv"}, {"a/b:c", "a_b_c.csv"},
        {"...", "Sheet1.csv"}};
    for (const Case& c : cases) {
        ASSERT_EQ(xferSet("topic", c.sheet), 0);
        xferSetClipboard("1\r\n");
        DDEclipboard();
        EXPECT_TRUE(xferExists(folder + c.file)) << c.sheet;
    }
    // Two levels above the transfer folder is the data folder, where the unchanged name would have
    // put the file.
    EXPECT_FALSE(xferExists(data + "/evil.csv"));
}

TEST_F(Transfer, ConversationsNeverOpenAndRepliesStayInsideTheBuffer)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // A file written under a relative name would land in the test's own folder, where the check
    // below can find it.
    ASSERT_EQ(chdir(data.c_str()), 0);
    DDEstart(nullptr, nullptr); // with no program path: nothing is written to find one
    EXPECT_FALSE(xferExists(data + "/dummy.xls"));
    // The working directory belongs to the whole process, so it is put back before going on.
    ASSERT_EQ(chdir(cwd), 0);

    EXPECT_EQ(DDEopen("/usr/bin/calc", "system"), nullptr);
    EXPECT_EQ(DDEopen("", ""), nullptr);
    DDEclose(nullptr);
    EXPECT_EQ(DDEpoke(nullptr, "R1C1", "1"), -1);
    EXPECT_EQ(DDEexecute(nullptr, "[PASTE()]"), -1);
    char guard[8];
    // With a zero or negative size not even the terminating zero may be written; a size of 1 has
    // room for that zero alone.
    for (LONG size : {-1L, -4096L, 0L}) {
        std::memset(guard, '#', sizeof guard);
        EXPECT_EQ(DDErequest(nullptr, "topics", guard, size), 0);
        // The length is passed because the guard bytes have no terminating zero.
        EXPECT_EQ(std::string(guard, sizeof guard), "########") << size;
    }
    EXPECT_EQ(DDErequest(nullptr, "topics", guard, 1), 0);
    EXPECT_EQ(guard[0], '\0');
    EXPECT_EQ(guard[1], '#');

    char reply[4096] = "old";
    struct Case {
        LONG command, sub;
        // The results tell the failures apart: -2 for a conversation that cannot be opened or
        // used, -7 for an unknown subcommand, -1000 for an unknown command. Closing succeeds even
        // with nothing open. 0x10006 gives -2 and not -7, so it is taken as DDE_SET and fails only
        // on the option name.
        LONG result;
    } cases[] = {{VTDDE_COMMAND, DDE_OPEN, -2}, {VTDDE_COMMAND, DDE_CLOSE, 0}, {VTDDE_COMMAND, DDE_POKE, -2},
        {VTDDE_COMMAND, DDE_REQUEST, -2}, {VTDDE_COMMAND, DDE_EXECUTE, -2}, {VTDDE_COMMAND, 0, -7},
        {VTDDE_COMMAND, 7, -7}, {VTDDE_COMMAND, 0x10006, -2 /* DDE_SET: "item" is no option */},
        {26410, DDE_SET, -1000}};
    for (const Case& c : cases)
        EXPECT_EQ(DdeMacroCommand(nullptr, c.command, c.sub, "item", reply, sizeof reply), c.result) << c.sub;
}

// ---- The options dialog ----

std::vector<std::string> g_xferRecorded;

// Stands in for the main window that receives recorded macro statements. The text is copied during
// the message, so the record does not depend on the sender's buffer afterwards.
LRESULT CALLBACK xferMainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MSG_MACRO_RECORD) {
        EXPECT_EQ(wParam, static_cast<WPARAM>(MACRO_KIND_RESULT));
        g_xferRecorded.emplace_back(reinterpret_cast<const char*>(lParam));
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The control writes its value through the pointer in lParam; if nothing answers, the result stays
// 0.
double xferNumber(HWND dialog, int id)
{
    double v = 0;
    SendDlgItemMessage(dialog, id, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&v));
    return v;
}

// Sets the value and then sends the end-of-edit notification itself, because the dialog's
// follow-up changes hang on that message.
void xferSetNumber(HWND dialog, int id, double v)
{
    SendDlgItemMessage(dialog, id, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&v));
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, KSN_EDITEND), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

class TransferOptions : public Transfer {
protected:
    void SetUp() override
    {
        // The base fixture comes first: it sets up the data folder and resets the settings that
        // the dialog will show.
        Transfer::SetUp();
        WNDCLASS wc {};
        wc.lpfnWndProc = xferMainProc;
        wc.lpszClassName = "XferMain";
        // The class stays registered after the first test, so a later call fails and the earlier
        // registration goes on serving.
        RegisterClass(&wc);
        main = CreateWindowEx(
            0, "XferMain", "main", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(main, nullptr);
        g_xferRecorded.clear();
    }
    void TearDown() override
    {
        // The responder is shared by the process and would otherwise drive dialogs of later tests.
        vtsys::harness::setDialogResponder(nullptr);
        DestroyWindow(main);
        Transfer::TearDown();
    }
    HWND main = nullptr;
};

TEST_F(TransferOptions, TheDialogShowsTheSettingsAndRecordsWhatTheUserChanged)
{
    ASSERT_EQ(xferSet("row", "3"), 0);
    ASSERT_EQ(xferSet("append", "1"), 0);
    ASSERT_EQ(xferSet("TargetProgram", "Origin"), 0);
    // The responder plays the user while DDEoptions is showing the dialog, so it has to be
    // installed before that call and must end by closing the dialog.
    vtsys::harness::setDialogResponder([](HWND dialog) {
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1002), BST_CHECKED);
        // The row increment in 107 can be edited only in shift mode, which button 1006 selects
        // further down.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 107)));
        EXPECT_EQ(xferNumber(dialog, 1004), 3);
        EXPECT_EQ(xferNumber(dialog, 1003), 1);
        // The stored target is Origin, but the list offers only Excel and shows that instead.
        EXPECT_EQ(SendDlgItemMessage(dialog, 1000, CB_GETCOUNT, 0, 0), 1); // no plotting application
        char text[64] = {};
        GetDlgItemText(dialog, 1000, text, sizeof text);
        EXPECT_STREQ(text, "Excel");
        GetDlgItemText(dialog, 1001, text, sizeof text);
        // An empty sheet name is shown as "Active Sheet".
        EXPECT_STREQ(text, "Active Sheet");
        char name[64] = {};
        GetClassName(GetDlgItem(dialog, 1004), name, sizeof name);
        EXPECT_STREQ(name, "KSEDITWCLASS32");

        CheckRadioButton(dialog, 1002, 1006, 1006);
        // CheckRadioButton changes the marks without a click notification, so the click is sent by
        // hand to make the dialog react.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED), 0);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 107)));
        xferSetNumber(dialog, 107, 4);
        EXPECT_EQ(xferNumber(dialog, 1004), 7); // last row 3 + 4
        xferSetNumber(dialog, 1003, 6);
        SetDlgItemText(dialog, 1001, "Run 2");
        SetDlgItemText(dialog, 1008, "/opt/sheet/bin/sheet");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(DDEoptions(main), 1);
    // The order is part of the check. Row 7 is recorded though nobody typed it, because the
    // increment produced it. TargetProgram is recorded because Excel replaced the stored Origin.
    // The column increment was not touched and does not appear.
    const std::vector<std::string> expected = {
        "VtDde(DDE_SET, \"append\", \"0\")",
        "VtDde(DDE_SET, \"row_inc\", \"4\")",
        "VtDde(DDE_SET, \"row\", \"7\")",
        "VtDde(DDE_SET, \"col\", \"6\")",
        "VtDde(DDE_SET, \"TargetProgram\", \"Excel\")",
        "VtDde(DDE_SET, \"topic\", \"Run 2\")",
        "VtDde(DDE_SET, \"target\", \"/opt/sheet/bin/sheet\")",
    };
    EXPECT_EQ(g_xferRecorded, expected);
    const DdeSettings s = settings();
    EXPECT_EQ(s.append, 0);
    EXPECT_EQ(s.rowInc, 4);
    EXPECT_EQ(s.nextRow, 7);
    EXPECT_EQ(s.lastRow, 7);
    EXPECT_EQ(s.nextCol, 6);
    EXPECT_STREQ(s.sheet, "Run 2");
    EXPECT_STREQ(s.targetProgram, "Excel");
    // The option named "target" fills programPath, while "TargetProgram" fills targetProgram.
    EXPECT_STREQ(s.programPath, "/opt/sheet/bin/sheet");
}

TEST_F(TransferOptions, CancelKeepsOnlyWhatTheChangeRuleStored)
{
    vtsys::harness::setDialogResponder([](HWND dialog) {
        xferSetNumber(dialog, 106, 3);
        SetDlgItemText(dialog, 1001, "Ignored");
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(DDEoptions(main), 0);
    // Ending the edit of the column increment stores 3 and moves the column from 1 to 4; both
    // survive the cancel. The sheet name is taken over only on OK, so it is neither stored nor
    // recorded.
    const std::vector<std::string> expected = {"VtDde(DDE_SET, \"col_inc\", \"3\")", "VtDde(DDE_SET, \"col\", \"4\")"};
    EXPECT_EQ(g_xferRecorded, expected);
    EXPECT_EQ(settings().colInc, 3);
    EXPECT_STREQ(settings().sheet, "");
}

} // namespace

// A fresh home has no ~/.local/share yet: the first transfer makes it.
TEST_F(Transfer, regression_fresh_home_gets_its_data_folder)
{
    // Only the home folder itself is made, so the transfer has to create every level below it.
    const std::string home = data + "/home";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    const char* oldHome = std::getenv("HOME");
    // Copied at once, because the setenv below may invalidate the pointer from getenv.
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    // With this variable gone the data folder is derived from HOME; TearDown restores it from
    // savedData.
    unsetenv("XDG_DATA_HOME");
    xferSetClipboard("a\tb\r\n");
    EXPECT_EQ(DDEclipboard(), -1);
    setenv("HOME", savedHome.c_str(), 1);
    EXPECT_EQ(xferReadFile(home + "/.local/share/VistrelPrime/Transfer/Sheet1.csv"), "a,b\r\n");
}
