/*
 * Drives an output edit window and the DDE transfer settings through their public calls and checks
 * what each leaves behind. The window tests send codes through OutputControl to a bare edit
 * control and read the text back. The settings tests share one process-wide set of values:
 * DDEstart loads it, DdeMacroCommand changes it, DdeGetSettings copies it out and DDEend writes it
 * back. Each of them therefore starts with DDEstart, so that values from an earlier test do not
 * leak in.
 */
#include "ksgrid32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Gives each test a fresh multiline edit without a dialog around it, so text kept by one test
// cannot reach the next.
class OutputControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        edit = CreateWindowEx(
            0, "EDIT", "", WS_POPUP | ES_MULTILINE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(edit, nullptr);
    }
    void TearDown() override { DestroyWindow(edit); }
    std::string text()
    {
        // The buffer is far larger than the 24999 characters the append tests expect, so a text
        // that was not trimmed shows up as a wrong size instead of being cut here.
        char buf[70000];
        GetWindowText(edit, buf, sizeof buf);
        return buf;
    }
    HWND edit = nullptr;
};

// The control keeps the edit's own procedure in the dialog's user word;
// the dialog procedure beside it goes on receiving the dialog's messages,
// and the user word is cleared when the control goes.
int g_dialogCommands = 0;

// Returns nonzero for WM_INITDIALOG only; a WM_COMMAND is counted and still reported as not
// handled.
INT_PTR CALLBACK countingDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_COMMAND)
        ++g_dialogCommands;
    return message == WM_INITDIALOG;
}

TEST(OutputCreate, regression_dialog_procedure_survives_the_output_control)
{
    const VtDlgTemplate dialogTemplate
        = {nullptr, 1998, "Output", WS_POPUP | WS_CAPTION, 0, 0, 200, 100, nullptr, 0, "MS Sans Serif", 8};
    HWND dialog = CreateDialogIndirectParam(nullptr, &dialogTemplate, nullptr, &countingDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    // Read before OutputCreate, so the later comparison shows whether the control overwrote the
    // dialog procedure's slot.
    const LONG_PTR procedure = GetWindowLongPtr(dialog, DWLP_DLGPROC);
    HWND edit = OutputCreate(dialog, 211, "text");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GetWindowLongPtr(dialog, DWLP_DLGPROC), procedure);
    EXPECT_NE(GetWindowLongPtr(dialog, DWLP_USER), 0);
    // A child control may notify its parent with WM_COMMAND while it is set up, so the count
    // restarts just before the one message under test.
    g_dialogCommands = 0;
    SendMessage(dialog, WM_COMMAND, 3001, 0);
    EXPECT_EQ(g_dialogCommands, 1);
    EXPECT_EQ(SendMessage(edit, WM_GETDLGCODE, 0, 0), 143);
    // The edit goes first because the dialog must still exist for its user word to be read.
    DestroyWindow(edit);
    EXPECT_EQ(GetWindowLongPtr(dialog, DWLP_USER), 0);
    DestroyWindow(dialog);
}

TEST_F(OutputControlTest, AppendDropsOldestTextToStayBelowTheLimit)
{
    // 24995 old characters plus 10 new ones make 25005. A limit of 25000 leaves 24999, so six must
    // go and index 6, the 'Y', becomes the first.
    std::string start(24995, 'a');
    start[5] = 'X'; // the sixth character is dropped with the first five
    start[6] = 'Y'; // the seventh stays
    SetWindowText(edit, start.c_str());
    EXPECT_EQ(OutputControl(edit, OUTPUT_APPEND, 25000, (void*)"0123456789"), 0);
    const std::string t = text();
    EXPECT_EQ(t.size(), 24999u);
    EXPECT_EQ(t[0], 'Y');
    EXPECT_EQ(t.substr(t.size() - 10), "0123456789");
}

// A text longer than the window leaves only its newest count - 1
// characters, whatever the window held before.
TEST_F(OutputControlTest, regression_huge_append_keeps_only_its_newest_part)
{
    SetWindowText(edit, "old text");
    std::string huge(10'000'000, 'x');
    // Stamps a ten-digit serial number on every thousandth position, 1000000000 up to 1000009999.
    // The replacement keeps the length, and the numbers make a tail taken from the wrong place
    // compare unequal.
    for (size_t i = 0; i < huge.size(); i += 1000)
        huge.replace(i, 10, std::to_string(1'000'000'000 + i / 1000));
    EXPECT_EQ(OutputControl(edit, OUTPUT_APPEND, 25000, huge.data()), 0);
    EXPECT_EQ(text(), huge.substr(huge.size() - 24999));
    // The next append drops as many old characters as it brings.
    EXPECT_EQ(OutputControl(edit, OUTPUT_APPEND, 25000, (void*)"0123456789"), 0);
    const std::string t = text();
    EXPECT_EQ(t.size(), 24999u);
    // Of the 24999 characters kept, the oldest 10 make way, so 24989 of the huge text remain in
    // front of the new digits.
    std::string expected = huge.substr(huge.size() - 24989);
    expected.append("0123456789");
    EXPECT_EQ(t, expected);
}

TEST_F(OutputControlTest, EmptyAppendChangesNothing)
{
    SetWindowText(edit, "abc");
    // The limit of 2 is below the three characters present, so this also shows that an empty or
    // null append does not trim.
    OutputControl(edit, OUTPUT_APPEND, 2, (void*)"");
    OutputControl(edit, OUTPUT_APPEND, 2, nullptr);
    EXPECT_EQ(text(), "abc");
}

// Copying out into a short buffer takes the newest text that fits and
// leaves the window as it was.
TEST_F(OutputControlTest, regression_copy_out_keeps_the_window_text)
{
    std::string start;
    for (int i = 0; i < 150; ++i)
        start += static_cast<char>('a' + i % 26);
    SetWindowText(edit, start.c_str());
    char buf[101];
    std::memset(buf, '#', sizeof buf);
    // A size of 100 includes the terminating zero, so 99 characters are copied, and the newest 99
    // of 150 begin at index 51.
    EXPECT_EQ(OutputControl(edit, OUTPUT_GETTEXT, 100, buf), 99);
    EXPECT_EQ(std::string(buf), start.substr(51));
    EXPECT_EQ(buf[100], '#'); // nothing past the given size
    EXPECT_EQ(text(), start);
    EXPECT_EQ(OutputControl(edit, OUTPUT_GETTEXT, 1, buf), 0); // room for the zero only
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(text(), start);
}

TEST_F(OutputControlTest, GetTextOfEmptyControlOrWithoutBufferIsZero)
{
    char buf[10] = "x";
    EXPECT_EQ(OutputControl(edit, OUTPUT_GETTEXT, 10, buf), 0);
    SetWindowText(edit, "abc");
    EXPECT_EQ(OutputControl(edit, OUTPUT_GETTEXT, 10, nullptr), 0);
}

TEST_F(OutputControlTest, LimitClearAndOtherCodes)
{
    SetWindowText(edit, "0123456789");
    // The result is the length left in the window: 10 characters fit under 20, while a limit of 5
    // keeps the newest 4.
    EXPECT_EQ(OutputControl(edit, OUTPUT_LIMIT, 20, nullptr), 10);
    EXPECT_EQ(OutputControl(edit, OUTPUT_LIMIT, 5, nullptr), 4);
    EXPECT_EQ(text(), "6789");
    EXPECT_EQ(OutputControl(edit, 77, 5, nullptr), 0);
    EXPECT_EQ(text(), "6789");
    EXPECT_EQ(OutputControl(edit, OUTPUT_CLEAR, 0, nullptr), 0);
    EXPECT_EQ(text(), "");
}

TEST_F(OutputControlTest, TabStopsOutsideOneToHundredAreIgnored)
{
    // The array has 101 entries so that even the refused count of 101 is backed by real storage.
    WORD stops[101] = {10, 20};
    EXPECT_EQ(OutputControl(edit, OUTPUT_TABSTOPS, 0, stops), 0);
    EXPECT_EQ(OutputControl(edit, OUTPUT_TABSTOPS, 101, stops), 0);
    EXPECT_EQ(OutputControl(edit, OUTPUT_TABSTOPS, 2, nullptr), 0);
    EXPECT_EQ(OutputControl(edit, OUTPUT_TABSTOPS, 2, stops), 0);
}

std::string iniPath()
{
    const char* dir = std::getenv("XDG_CONFIG_HOME");
    return std::string(dir ? dir : "/tmp") + "/vtwin32.ini";
}

TEST(DdeSettingsTest, StartReadsSectionAndEndWritesItBack)
{
    const std::string ini = iniPath();
    {
        // The inner scope closes the stream, which puts the text on disk before DDEstart reads it.
        std::ofstream f(ini);
        f << "[DDEEXCEL]\nSheet=[Book1]Sheet2\nTargetProgram=Origin\nProgramPath=/opt/calc\nAppend=2\n";
    }
    EXPECT_EQ(DDEstart(nullptr, ini.c_str()), 0);
    DdeSettings s {};
    DdeGetSettings(&s);
    EXPECT_STREQ(s.sheet, "[Book1]Sheet2");
    EXPECT_STREQ(s.targetProgram, "Origin");
    EXPECT_STREQ(s.programPath, "/opt/calc");
    EXPECT_EQ(s.append, 2);
    // The file has no row entry, so this is the starting value.
    EXPECT_EQ(s.nextRow, 1);

    char results[] = "Results", one[] = "1";
    EXPECT_EQ(DdeMacroCommand(nullptr, VTDDE_COMMAND, DDE_SET, "topic", results, 0), 0);
    // The upper-case name shows that option names match regardless of case.
    EXPECT_EQ(DdeMacroCommand(nullptr, VTDDE_COMMAND, DDE_SET, "APPEND", one, 0), 0);
    // DDEend takes no path; it writes to the file that DDEstart was given.
    EXPECT_EQ(DDEend(), 0);

    char buf[128];
    GetPrivateProfileString(DDE_SECTION, "Sheet", "", buf, sizeof buf, ini.c_str());
    EXPECT_STREQ(buf, "Results");
    EXPECT_EQ(GetPrivateProfileInt(DDE_SECTION, "Append", -1, ini.c_str()), 1u);
    GetPrivateProfileString(DDE_SECTION, "TargetProgram", "", buf, sizeof buf, ini.c_str());
    EXPECT_STREQ(buf, "Origin");
}

TEST(DdeSettingsTest, DefaultsWithoutFileAndEndWithoutPath)
{
    EXPECT_EQ(DDEstart(nullptr, nullptr), 0);
    DdeSettings s {};
    DdeGetSettings(&s);
    EXPECT_STREQ(s.targetProgram, "Excel");
    EXPECT_EQ(s.append, 0);
    // Without a path from DDEstart there is no file to write, and the result is 1 instead of 0.
    EXPECT_EQ(DDEend(), 1);
}

TEST(DdeMacroCommandTest, SetOptionRangesAndErrors)
{
    DDEstart(nullptr, nullptr);
    struct Case {
        const char* name;
        const char* value;
        LONG result;
    } cases[]
        = {{"row", "16384", 0}, {"row", "16385", 0}, {"col", "230", 0}, {"row_inc", "-5", 0}, {"nonsense", "1", -2}};
    // An out-of-range value still answers 0 and is dropped silently; only an unknown option name
    // gives -2. Callers cannot tell from the result that 16385 was refused.
    for (const Case& c : cases)
        EXPECT_EQ(DdeMacroCommand(nullptr, VTDDE_COMMAND, DDE_SET, c.name, (LPSTR)c.value, 0), c.result) << c.name;
    DdeSettings s {};
    DdeGetSettings(&s);
    EXPECT_EQ(s.nextRow, 16384); // the out-of-range value was not stored
    EXPECT_EQ(s.lastCol, 230);
    EXPECT_EQ(s.rowInc, -5);
    const std::string longName(64, 'x');
    // A name of 64 characters is likewise answered with 0 but not stored, not even shortened, so
    // the sheet stays empty.
    EXPECT_EQ(DdeMacroCommand(nullptr, VTDDE_COMMAND, DDE_SET, "topic", (LPSTR)longName.c_str(), 0), 0);
    DdeGetSettings(&s);
    EXPECT_STREQ(s.sheet, "");
    // An unknown subcommand gives -7, while an unknown command gives -1000 whatever its
    // subcommand.
    EXPECT_EQ(DdeMacroCommand(nullptr, VTDDE_COMMAND, 9, nullptr, nullptr, 0), -7);
    EXPECT_EQ(DdeMacroCommand(nullptr, 26401, DDE_SET, "row", const_cast<LPSTR>("1"), 0), -1000);
    EXPECT_EQ(DdeMacroCommand(nullptr, VTDDE_COMMAND, DDE_OPEN, "excel", const_cast<LPSTR>("system"), 0), -2);
}

} // namespace
