// The input/output page offscreen: its choices as the settings and the
// tool's state make them, the output button to a file, an appended file,
// the clipboard and a folder that cannot be written, and the statements
// it records.
#include "meas_tools_fixture.h"

#include "iopage.h"
#include "meastools.h"

#include <vtsys/commdlg.h>
#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace meastest {
namespace {

namespace fs = std::filesystem;
using namespace vtmsur;

// Settings kept in memory. Only integers are stored; doubles come back as the fallback and binary
// values as not found, and writes of either are dropped.
struct Store : PageStore {
    std::map<std::string, int> ints;
    int getInt(const char* key, int fallback) const override
    {
        const auto it = ints.find(key);
        // A key that was never set gives the caller's fallback, so a test lists just the settings
        // it cares about.
        return it == ints.end() ? fallback : it->second;
    }
    void setInt(const char* key, int value) override { ints[key] = value; }
    double getDouble(const char*, double fallback) const override { return fallback; }
    void setDouble(const char*, double) override { }
    bool getBinary(const char*, void*, size_t) const override { return false; }
    void setBinary(const char*, const void*, size_t) override { }
};

std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns a copy of the clipboard's text, or an empty string if the clipboard cannot be opened or
// holds no text.
std::string clipboardText()
{
    std::string text;
    if (!OpenClipboard(nullptr))
        return text;
    // The block stays the property of the clipboard, so it is locked and unlocked but not freed.
    // The text is copied while the lock is held.
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(block))) {
            text = p;
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return text;
}

// Makes the page through its factory but leaves its window to open(), so that a test can set
// settings and tool state first or do without a window.
class InputOutputPageTest : public MeasTools {
protected:
    void SetUp() override
    {
        // A fatal failure in the base only returns from the base. The macro stops this function
        // too, before it uses task.
        ASSERT_NO_FATAL_FAILURE(MeasTools::SetUp());
        made = MakeInputOutputPage(*task);
        page = dynamic_cast<InputOutputPage*>(made.get());
        ASSERT_NE(page, nullptr);
        char pattern[] = "/tmp/iopage-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // Discards whatever was recorded during the setup, so that the tests see only their own
        // statements.
        TakeStatements();
    }
    void TearDown() override
    {
        // The responders live in the harness and not in the fixture. One test's responder refers
        // to a local variable that is gone by now, so it must not be called again.
        vtsys::harness::setFileDialogResponder(nullptr);
        vtsys::harness::setMessageBoxResponder(nullptr);
        // The page was made from the base's task, so it goes before the base is torn down; the raw
        // pointer page is dangling from here on.
        made.reset();
        std::error_code ignored;
        fs::permissions(folder + "/ro", fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
        MeasTools::TearDown();
    }
    void open()
    {
        ASSERT_NE(page->Create(frame, RECT {0, 0, 500, 400}), nullptr);
        ShowWindow(page->Window(), SW_SHOW);
        vtsys::harness::pumpPending();
    }
    // SendMessage returns only after the click has been handled, including a file dialog or
    // message box it brings up, so results can be checked on the next line.
    void click(int id) { SendMessage(GetDlgItem(page->Window(), id), BM_CLICK, 0, 0); }
    bool checked(int id) const { return IsDlgButtonChecked(page->Window(), id) == BST_CHECKED; }
    bool enabled(int id) const { return IsWindowEnabled(GetDlgItem(page->Window(), id)) != FALSE; }
    // Adds straight to the document. A page that is already open shows the change only after
    // Refresh.
    void twoLines()
    {
        document().Add(kKindLine, {{10, 20}, {110, 20}});
        document().Add(kKindLine, {{10, 40}, {60, 40}});
    }
    // The output button with the file dialog answering `path`.
    void outputTo(const std::string& path)
    {
        // Clears the log of dialogs, so a count of one afterwards means the dialog of this very
        // click.
        vtsys::harness::clearShownFileDialogs();
        // Captures the path by value, because the responder stays installed after this function
        // has returned.
        vtsys::harness::setFileDialogResponder(
            [path](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {path}; });
        click(kIdOutputNow);
    }

    std::unique_ptr<MeasurementPage> made;
    // Points into made and does not own the page.
    InputOutputPage* page = nullptr;
    std::string folder;
};

TEST_F(InputOutputPageTest, ChoicesFollowTheSettingsAndTheTool)
{
    Store store;
    // Starts with the statistics table, a destination out of range and the template choice off, so
    // each must be adjusted or read and not merely defaulted.
    store.ints = {{"OutputData", 1}, {"OutputDest", 9}, {"LoadInteractively", 0}};
    page->LoadSettings(store);
    state->options.showStatistics = false;
    state->layout = 0;
    ASSERT_NO_FATAL_FAILURE(open());
    // The statistics hidden: the statistics choice falls back to the
    // feature table; a destination outside 0-5 reads as the output window.
    EXPECT_EQ(page->OutputData(), kTableFeatures);
    EXPECT_TRUE(checked(kIdTableFeatures));
    EXPECT_FALSE(enabled(kIdTableFeatures + 1));
    EXPECT_FALSE(enabled(kIdTableFeatures + 2)); // the basic layout
    EXPECT_EQ(page->OutputDest(), kOutWindow);
    // The radio buttons have consecutive ids: the first id plus the destination or table value
    // gives the button.
    EXPECT_TRUE(checked(kIdToClipboard + kOutWindow));
    EXPECT_FALSE(page->LoadAsTemplate());
    EXPECT_FALSE(checked(kIdLoadAsTemplate));
    // Without features nothing to save or output; options only for the transfer.
    EXPECT_FALSE(enabled(kIdOutputNow));
    EXPECT_FALSE(enabled(kIdSaveFeatures));
    EXPECT_FALSE(enabled(kIdTransferOptions));

    twoLines();
    state->options.showStatistics = true;
    state->layout = 1;
    // The features, the statistics option and the layout were changed without the page being told;
    // Refresh makes it read them again.
    page->Refresh(false);
    EXPECT_TRUE(enabled(kIdOutputNow));
    EXPECT_TRUE(enabled(kIdSaveFeatures));
    EXPECT_TRUE(enabled(kIdTableFeatures + 1));
    EXPECT_TRUE(enabled(kIdTableFeatures + 2));
    click(kIdTableFeatures + 2);
    click(kIdToClipboard + kOutTransfer);
    click(kIdLoadAsTemplate);
    EXPECT_EQ(page->OutputData(), kTableMeasurements);
    EXPECT_EQ(page->OutputDest(), kOutTransfer);
    EXPECT_TRUE(enabled(kIdTransferOptions));
    EXPECT_TRUE(page->LoadAsTemplate());
    // Choosing records nothing; the choices are kept in the settings.
    EXPECT_TRUE(TakeStatements().empty());
    Store saved;
    page->SaveSettings(saved);
    EXPECT_EQ(saved.ints["OutputData"], kTableMeasurements);
    EXPECT_EQ(saved.ints["OutputDest"], kOutTransfer);
    EXPECT_EQ(saved.ints["LoadInteractively"], 1);
}

TEST_F(InputOutputPageTest, WithoutItsWindowThePageWritesNoSettings)
{
    Store saved;
    // The window was never created. Writing anyway would replace stored choices with ones the user
    // never saw.
    page->SaveSettings(saved);
    EXPECT_TRUE(saved.ints.empty());
}

TEST_F(InputOutputPageTest, OutputToFileAppendAndClipboardRecordsEach)
{
    twoLines();
    ASSERT_NO_FATAL_FAILURE(open());
    const std::string path = folder + "/t.txt";

    click(kIdToClipboard + kOutFile);
    ASSERT_NO_FATAL_FAILURE(outputTo(path));
    ASSERT_EQ(vtsys::harness::shownFileDialogs().size(), 1u);
    const auto& dialog = vtsys::harness::shownFileDialogs()[0];
    EXPECT_TRUE(dialog.save);
    EXPECT_EQ(dialog.title, "データを保存");
    EXPECT_EQ(dialog.defaultExtension, "txt");
    EXPECT_NE(dialog.flags & OFN_OVERWRITEPROMPT, 0u);
    const std::string one = read(path);
    EXPECT_EQ(one.rfind("\t 図形\t ", 0), 0u) << one;
    // The header and one row for each of the two lines.
    EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 3);
    EXPECT_EQ(page->LastFileError(), 0);
    EXPECT_EQ(page->OutputFileName(), path);
    // Comparing the whole list also shows that one click records exactly one statement.
    EXPECT_EQ(TakeStatements(), std::vector<std::string> {"VtMeasSaveData(\"" + path + "\", S_DATA)"});

    // Appending starts at the last name and puts CR LF between.
    click(kIdToClipboard + kOutAppend);
    ASSERT_NO_FATAL_FAILURE(outputTo(path));
    ASSERT_EQ(vtsys::harness::shownFileDialogs().size(), 1u);
    EXPECT_EQ(vtsys::harness::shownFileDialogs()[0].fileName, path);
    // Appending loses nothing of the old file, so there is no question about overwriting, unlike
    // the plain file output above.
    EXPECT_EQ(vtsys::harness::shownFileDialogs()[0].flags & OFN_OVERWRITEPROMPT, 0u);
    EXPECT_EQ(read(path), one + "\r\n" + one);
    EXPECT_EQ(TakeStatements(), std::vector<std::string> {"VtMeasSaveData(\"" + path + "\", S_DATA+S_APPEND)"});

    // The clipboard holds the same text.
    click(kIdToClipboard + kOutClipboard);
    // Clicked directly, since this destination needs no file name. The statement below still
    // carries the last file's path.
    click(kIdOutputNow);
    EXPECT_EQ(clipboardText(), one);
    EXPECT_EQ(TakeStatements(), std::vector<std::string> {"VtMeasSaveData(\"" + path + "\", S_DATA+S_CLIPBOARD)"});

    // A cancelled dialog outputs nothing.
    click(kIdToClipboard + kOutFile);
    // Without a responder the dialog counts as cancelled.
    vtsys::harness::setFileDialogResponder(nullptr);
    click(kIdOutputNow);
    EXPECT_TRUE(TakeStatements().empty());
}

TEST_F(InputOutputPageTest, AFolderThatCannotBeWrittenIsSaidAndKeepsItsFile)
{
    twoLines();
    ASSERT_NO_FATAL_FAILURE(open());
    fs::create_directory(folder + "/ro");
    // Written before the permissions change, which would otherwise keep it from being created.
    std::ofstream(folder + "/ro/t.txt", std::ios::binary) << "old\r\n";
    fs::permissions(folder + "/ro", fs::perms::owner_read | fs::perms::owner_exec);
    std::vector<vtsys::harness::ShownMessageBox> said;
    // Keeps each message box for the checks and answers OK, so the click can finish.
    vtsys::harness::setMessageBoxResponder([&said](const vtsys::harness::ShownMessageBox& m) {
        said.push_back(m);
        return IDOK;
    });
    click(kIdToClipboard + kOutFile);
    ASSERT_NO_FATAL_FAILURE(outputTo(folder + "/ro/t.txt"));
    // The same number that the macros report as "file error 2".
    EXPECT_EQ(page->LastFileError(), 2);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].text, "ファイルを開けません");
    EXPECT_EQ(said[0].caption, "データを保存");
    EXPECT_NE(said[0].type & MB_ICONWARNING, 0u);
    EXPECT_EQ(read(folder + "/ro/t.txt"), "old\r\n");
    // An output that failed is not recorded, so a replay does not repeat it.
    EXPECT_TRUE(TakeStatements().empty());
}

} // namespace
} // namespace meastest
