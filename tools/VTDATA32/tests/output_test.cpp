// Output of the collector's tables in the program on the offscreen
// platform: the statements VtDcSaveData and the output page record with
// their constant lists, files refused on a full or read-only disk with the
// old file kept, the auto-save log across collections, the output page's
// controls, and the options page's load rules and statements.
#include "collector_fixture.h"
#include "statements.h"
#include "kspfx/kspfx.h"
#include "model/macroflags.h"
#include "model/record.h"
#include "small_disk.h"

#include <vtsys/commdlg.h>
#include <vtsys/harness.h>
#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace outputtest {
namespace {

using collectortest::takeStatements;

using namespace collectortest;

using Statements = std::vector<std::string>;

constexpr int kStats = 0x2, kClipboard = 0x10, kRowTitles = 0x400, kColumnTitles = 0x800;

std::string blanks(size_t n)
{
    return std::string(n, ' ');
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A row line of the data list with row and block numbers as row titles
// (10 characters) and one cell (15): "%5d:%3d" right-aligned, TAB, value.
std::string rowLine(int row, int block, const std::string& value)
{
    char title[32];
    std::snprintf(title, sizeof title, "%5d:%3d", row, block);
    return " " + std::string(title) + "\t" + blanks(15 - value.size()) + value + "\r\n";
}

std::string cellLine(const std::string& value)
{
    return blanks(15 - value.size()) + value + "\r\n";
}

class Folder {
public:
    Folder()
    {
        char name[] = "/tmp/vtdata-output-XXXXXX";
        if (mkdtemp(name))
            path = name;
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

class OutputTest : public CollectorInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CollectorInProgram::SetUp());
        ASSERT_FALSE(folder.path.empty());
    }
    void TearDown() override
    {
        SetMacroRunningFlag(0);
        vtsys::harness::setFileDialogResponder(nullptr);
        vtsys::harness::setMessageBoxResponder(nullptr);
        VtDcSet(17, 0);
        VtDcSetStr(18, "");
        VtDcSet(10, 0);
        CollectorInProgram::TearDown();
    }
    // The fake measurement A with two rows (1000 and 1010) selected, and
    // `blocks` collections made.
    void collectBlocks(int blocks)
    {
        FakeSource::the().shape = [](int32_t) {
            Shape s;
            s.rows = 2;
            return s;
        };
        registerFake({descriptor(1, "A", "Alpha")});
        ASSERT_EQ(VtDcSelect("Fake", "A", 0), 0);
        for (int i = 0; i < blocks; ++i)
            ASSERT_EQ(VtDcUpdate(0), 0);
    }
    // The window shown on `page` (1 to 5) and that page's dialog.
    HWND showPage(int page, const char* caption)
    {
        const auto start = tool<InterfaceFunctionProc>("InterfaceFunction");
        EXPECT_EQ(start(nullptr, frame, 0, 0, 0, 1, nullptr), 0);
        window = FindWindow(nullptr, "Data Collector");
        EXPECT_NE(window, nullptr);
        EXPECT_EQ(VtDcShow(static_cast<short>(page)), 0);
        return FindWindowEx(window, nullptr, nullptr, caption);
    }
    static void click(HWND dialog, int id) { SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
    static bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
    static bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
    static std::string clipboardText()
    {
        std::string text;
        if (OpenClipboard(nullptr)) {
            if (HANDLE h = GetClipboardData(CF_TEXT))
                if (const char* p = static_cast<const char*>(GlobalLock(h))) {
                    text = p;
                    GlobalUnlock(h);
                }
            CloseClipboard();
        }
        return text;
    }

    Folder folder;
    HWND window = nullptr;
};

TEST_F(OutputTest, SaveDataRecordsItsConstantListAndWritesWhatItNames)
{
    collectBlocks(1);
    const std::string path = folder.path + "/out.txt";
    const std::string quoted = "\"" + path + "\"";
    const std::string rows = rowLine(1, 1, "1000") + rowLine(2, 1, "1010");
    struct Case {
        short flags;
        std::string list;   // the statement's second argument as recorded
        std::string before; // the file's content before the command
        std::string after;  // its content afterwards; empty: not checked
    };
    const Case cases[] = {
        // Both titles: the blank of the format and the one left from the
        // dropped " +".
        {kColumnTitles | kRowTitles, " S_Y_AXIS + S_X_AXIS", "", ""},
        {kStats | kColumnTitles | kRowTitles, "S_STATS + S_Y_AXIS + S_X_AXIS", "", ""},
        {kStats, "S_STATS", "", ""},
        // Row titles only: no title line.
        {kRowTitles, " S_X_AXIS", "old", rows},
        // Appending keeps what was there, a line break before the rows;
        // the repeated statement appends too.
        {1 | kRowTitles, " S_X_AXIS + S_APPEND", "old", "old\r\n" + rows},
        // No titles and a new file: a statement that still replays.
        {0, "0", "old", cellLine("1000") + cellLine("1010")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        writeFile(path, c.before);
        takeStatements();
        EXPECT_EQ(VtDcSaveData(path.c_str(), c.flags), 0);
        EXPECT_EQ(takeStatements(), (Statements {"VtDcSaveData(" + quoted + ", " + c.list + ")"}));
        if (!c.after.empty()) {
            EXPECT_EQ(readFile(path), c.after);
        }
    }
}

TEST_F(OutputTest, AFileOnAFullOrReadOnlyDiskIsRefusedAndTheOldFileKept)
{
    collectBlocks(1);
    const std::string disk = folder.path + "/disk";
    std::filesystem::create_directory(disk);
    // While a macro runs nobody is asked: the answer and the error output
    // tell it.
    SetMacroRunningFlag(1);
    for (const short flags : {short(kColumnTitles | kRowTitles), short(1 | kRowTitles)}) {
        SCOPED_TRACE(flags);
        batch_run::expectFailedSavesKeepTheOldFile(disk, "data.txt", "kept lines\r\n", [&](const std::string& path) {
            takeStatements();
            EXPECT_EQ(VtDcSaveData(path.c_str(), flags), -7);
            EXPECT_EQ(takeStatements(), Statements {}) << "nothing recorded for a failure";
        });
    }
}

TEST_F(OutputTest, TheAutoSaveLogGetsTheTitlesOnceAndEachNewBlockAfterward)
{
    const std::string log = folder.path + "/log.txt";
    // On without a name: nothing is written anywhere.
    ASSERT_EQ(VtDcSet(17, 1), 0);
    collectBlocks(1);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));

    ASSERT_EQ(VtDcSetStr(18, log.c_str()), 0);
    takeStatements();
    ASSERT_EQ(VtDcUpdate(0), 0);
    const std::string first = readFile(log);
    // The title line (the caption of row and block numbers), then the rows
    // of the second block only: rows 3 and 4.
    EXPECT_EQ(first.rfind(blanks(3) + "行:ﾌﾞﾛｯｸ\t", 0), 0u) << first;
    const size_t titleEnd = first.find("\r\n") + 2;
    EXPECT_EQ(first.substr(titleEnd), rowLine(3, 2, "1000") + rowLine(4, 2, "1010"));

    ASSERT_EQ(VtDcUpdate(0), 0);
    EXPECT_EQ(readFile(log), first + rowLine(5, 3, "1000") + rowLine(6, 3, "1010"))
        << "later blocks add their rows only, with no blank line";
    // Each collection records the automatic collection's state first.
    EXPECT_EQ(takeStatements(),
        (Statements {"VtDcSet(DC_AUTO, 0)", "VtDcUpdate(DC_FETCH)", "VtDcSet(DC_AUTO, 0)", "VtDcUpdate(DC_FETCH)"}))
        << "the log records nothing";

    // A log that cannot be written stops no collection.
    ASSERT_EQ(VtDcSetStr(18, (folder.path + "/no such folder/log.txt").c_str()), 0);
    ASSERT_EQ(VtDcUpdate(0), 0);
    EXPECT_EQ(get(102), 4) << "the block is collected";
    ASSERT_EQ(VtDcSetStr(18, log.c_str()), 0);
    EXPECT_EQ(readFile(log), first + rowLine(5, 3, "1000") + rowLine(6, 3, "1010"));

    // Off: the log stays as it is.
    ASSERT_EQ(VtDcSet(17, 0), 0);
    const std::string kept = readFile(log);
    ASSERT_EQ(VtDcUpdate(0), 0);
    EXPECT_EQ(readFile(log), kept);
}

TEST_F(OutputTest, TheOutputPageSendsWhatItShowsAndRecordsIt)
{
    const HWND page = showPage(4, "出力");
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(enabled(page, 1018)) << "nothing to put out while the table is empty";
    collectBlocks(1);
    EXPECT_TRUE(enabled(page, 1018));

    struct Case {
        int destination, what;
        bool columnTitles, rowTitles;
        std::string statement, clipboard;
    };
    const Case cases[] = {
        {1014, 1010, true, true, "VtDcSaveData(\"\",  S_Y_AXIS + S_X_AXIS + S_CLIPBOARD)", ""},
        {1014, 1011, true, false, "VtDcSaveData(\"\", S_STATS + S_Y_AXIS + S_CLIPBOARD)", ""},
        {1014, 1010, false, false, "VtDcSaveData(\"\",  S_CLIPBOARD)", cellLine("1000") + cellLine("1010")},
        {1014, 1010, false, true, "VtDcSaveData(\"\",  S_X_AXIS + S_CLIPBOARD)",
            rowLine(1, 1, "1000") + rowLine(2, 1, "1010")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        click(page, c.destination);
        click(page, c.what);
        if (checked(page, 1012) != c.columnTitles)
            click(page, 1012);
        if (checked(page, 1013) != c.rowTitles)
            click(page, 1013);
        takeStatements();
        click(page, 1018);
        EXPECT_EQ(takeStatements(), (Statements {c.statement}));
        if (!c.clipboard.empty()) {
            EXPECT_EQ(clipboardText(), c.clipboard);
        }
    }

    // The command does the same while the window is there; a name given
    // with the clipboard is not the statement's.
    takeStatements();
    EXPECT_EQ(VtDcSaveData("ignored.txt", kClipboard | kColumnTitles), 0);
    EXPECT_EQ(takeStatements(), (Statements {"VtDcSaveData(\"\",  S_Y_AXIS + S_CLIPBOARD)"}));
    EXPECT_FALSE(std::filesystem::exists("ignored.txt"));

    // To a file the user names; a cancelled dialog writes and records
    // nothing.
    const std::string path = folder.path + "/page.txt";
    std::vector<std::string> answer;
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& shown) {
        EXPECT_TRUE(shown.save);
        EXPECT_EQ(shown.defaultExtension, "txt");
        EXPECT_TRUE(shown.flags & OFN_OVERWRITEPROMPT);
        return answer;
    });
    click(page, 1008);
    takeStatements();
    click(page, 1018);
    EXPECT_EQ(takeStatements(), Statements {});
    EXPECT_FALSE(std::filesystem::exists(path));
    answer = {path};
    click(page, 1018);
    EXPECT_EQ(takeStatements(), (Statements {"VtDcSaveData(\"" + path + "\",  S_X_AXIS)"}));
    EXPECT_EQ(readFile(path), rowLine(1, 1, "1000") + rowLine(2, 1, "1010"));

    // The auto-save check box enables the log controls and records itself.
    EXPECT_FALSE(enabled(page, 1043));
    click(page, 1042);
    EXPECT_TRUE(enabled(page, 1043));
    EXPECT_TRUE(enabled(page, 1044));
    EXPECT_EQ(takeStatements(), (Statements {"VtDcSet(DC_AUTO_SAVE, 1)"}));
    // A name typed in is the log's at once, and records nothing.
    const std::string log = folder.path + "/typed.log";
    SetDlgItemText(page, 1043, log.c_str());
    ASSERT_EQ(VtDcUpdate(0), 0);
    EXPECT_EQ(takeStatements(), (Statements {"VtDcSet(DC_AUTO, 0)", "VtDcUpdate(DC_FETCH)"}));
    EXPECT_NE(readFile(log).find(rowLine(3, 2, "1000")), std::string::npos);
    // DC_AUTO_SAVE from a macro shows on the page.
    ASSERT_EQ(VtDcSet(17, 0), 0);
    EXPECT_FALSE(checked(page, 1042));
    EXPECT_FALSE(enabled(page, 1043));
    SetDlgItemText(page, 1043, "");
    EXPECT_EQ(CkSetting(frame, "Data Collector").GetString("LogFileName", "?"), "");
}

struct LoadCase {
    const char* name;
    int width, digits, image, prior;                     // stored
    int shownWidth, shownDigits, shownImage, shownPrior; // on the page
};

class OptionsLoad : public OutputTest, public ::testing::WithParamInterface<LoadCase> { };

TEST_P(OptionsLoad, StoredValuesAreBroughtIntoTheirRanges)
{
    const LoadCase& c = GetParam();
    {
        CkSetting settings(frame, "Data Collector");
        const std::pair<const char*, int> keys[] = {{"ColumnWidth", c.width}, {"SignificantDigits", c.digits},
            {"CollectImage", c.image}, {"CollectPrior", c.prior}};
        for (const auto& [key, value] : keys)
            settings.SetInt(key, value);
    }
    const HWND page = showPage(5, "オプション");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(GetDlgItemInt(page, 1039, nullptr, TRUE), static_cast<UINT>(c.shownWidth));
    EXPECT_EQ(GetDlgItemInt(page, 1040, nullptr, TRUE), static_cast<UINT>(c.shownDigits));
    EXPECT_EQ(checked(page, 1024), c.shownImage != 0);
    EXPECT_EQ(checked(page, 1034), c.shownPrior != 0);
    // The rules are enabled only with the conditional update.
    EXPECT_EQ(enabled(page, 1024), checked(page, 1032));
    // The width loaded is the table's: a file shows cells that wide.
    collectBlocks(1);
    const std::string path = folder.path + "/w.txt";
    ASSERT_EQ(VtDcSaveData(path.c_str(), 0), 0);
    EXPECT_EQ(readFile(path).find("\r\n"), static_cast<size_t>(c.shownWidth));
    // The defaults back for the tests after.
    VtDcSet(15, 15);
    VtDcSet(16, 9);
    VtDcSet(11, 4 + 8);
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionsLoad,
    ::testing::Values(LoadCase {"TooNarrowTooManyNoRule", 3, 30, 0, 0, 8, 20, 1, 0},
        LoadCase {"TooWideTooFew", 51, 4, 0, 1, 50, 5, 0, 1}, LoadCase {"AtTheBounds", 8, 5, 1, 1, 8, 5, 1, 1},
        LoadCase {"NegativeWidth", -7, 21, 1, 0, 8, 20, 1, 0}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST_F(OutputTest, TheOptionsPageRecordsEachChangeAndRefusesAWidthOutOfRange)
{
    const HWND page = showPage(5, "オプション");
    ASSERT_NE(page, nullptr);
    takeStatements();
    struct Case {
        int control;
        std::string statement;
    };
    // From the defaults: appending, any image, the prior rule on, row and
    // block numbers in the row titles.
    const Case cases[] = {
        {1032, "VtDcSet(DC_AUTO, 0)"},      // auto collection is off
        {1034, "VtDcSet(DC_AUTOMODE, 9)"},  // prior off: the image rule comes on
        {1024, "VtDcSet(DC_AUTOMODE, 12)"}, // image off: the prior rule comes on
        {1035, "VtDcSet(DC_AUTOMODE, 14)"}, // pixels compared too
        {1025, "VtDcSet(DC_AUTOMODE, 6)"},  // only the first image
        {1028, "VtDcSet(DC_BREAK, 1)"},
        {1027, "VtDcSet(DC_TOPLINE, 1)"},
        {1029, "VtDcSet(DC_LEFTCOL, 2)"}, // row numbers off
        {1031, "VtDcSet(DC_LEFTCOL, 6)"}, // row within block on
        {1046, "VtDcSet(DC_RETAIN_LAST, 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        click(page, c.control);
        EXPECT_EQ(takeStatements(), (Statements {c.statement}));
    }
    EXPECT_TRUE(checked(page, 1034)) << "one of the two rules stays on";
    EXPECT_TRUE(enabled(page, 1041)) << "the length follows the retain check box";
    SetDlgItemText(page, 1041, "7");
    EXPECT_EQ(takeStatements(), (Statements {"VtDcSet(DC_BUFFER_LENGTH, 7)"}));

    // A width of 3 is refused with the range message: the window stays.
    std::vector<std::string> said;
    vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox& box) {
        said.push_back(box.text);
        return IDOK;
    });
    SetDlgItemText(page, 1039, "3");
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(said, (std::vector<std::string> {"8 から 50 までの整数を入力してください。"}));
    EXPECT_EQ(takeStatements(), Statements {});
    // Twenty is taken: the width and the digits are recorded on leaving.
    SetDlgItemText(page, 1039, "20");
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(takeStatements(), (Statements {"VtDcSet(DC_COLWIDTH, 20)", "VtDcSet(DC_SIGNIF, 9)", "VtDcShow(0)"}));
    // Back to the defaults for the tests after.
    VtDcSet(15, 15);
    VtDcSet(11, 4 + 8);
    VtDcSet(12, 0);
    VtDcSet(13, 0);
    VtDcSet(14, 3);
    VtDcSet(19, 0);
    VtDcSet(20, 50);
}

} // namespace
} // namespace outputtest
