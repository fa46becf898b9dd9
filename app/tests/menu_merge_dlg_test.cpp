// The menu update of a start, driven through its two dialogs as a user (or
// nobody, headless) answers them.
#include "model/script.h"
#include "frame_fixture.h"
#include "ui/menu_merge_dlg.h"

#include "appfw/app.h"
#include "model/programinfo.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
namespace harness = vtsys::harness;

namespace {

// Every line gets its line end, the last one too. The files are compared byte for byte, so the
// expected texts are built with the same function as the inputs.
std::string crlf(const std::vector<std::string>& ls)
{
    std::string s;
    for (const std::string& l : ls)
        s += l + "\r\n";
    return s;
}

// Binary mode keeps the carriage returns in the comparison. A file that does not exist reads as an
// empty string, without an error.
std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// An existing file is replaced, not appended to.
void writeFile(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// The buffer bounds the text: a title of more than 127 characters comes back cut.
std::string title(HWND w)
{
    char buf[128] = {};
    GetWindowText(w, buf, sizeof buf);
    return buf;
}

std::string itemText(HWND dlg, int id)
{
    char buf[256] = {};
    GetDlgItemText(dlg, id, buf, sizeof buf);
    return buf;
}

// Menu file lines without their line end. kCount is the single line by which the main file differs
// from the reference, so finding it in another file shows that the file was merged.
const std::string kOpen = "item &Open, Opens an image, VTA, 0, 1";
const std::string kCount = "item &Count Cells, Counts cells, VTBLOB32, 0, 1";

// Gives each test its own program and data folders with one update pending: the main file has a
// command that the reference and the two site menus lack. The tests answer the dialogs through
// responders, which the harness calls with the open dialog.
class MenuUpdateDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep runs at the same time, and tests of one run, out
        // of each other's folders.
        m_dir = fs::temp_directory_path()
            / ("vtmenuupd_" + std::to_string(getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        places = menuUpdatePlaces((m_dir / "prog").string(), (m_dir / "data").string());
        // The installation added a counting command to the main file.
        writeFile(places.installedReference, crlf({"columnbegin &File", kOpen, "endcolumn"}));
        // The update is the difference between this file and the reference above: one new command
        // after Open.
        writeFile(places.mainFile, crlf({"columnbegin &File", kOpen, kCount, "endcolumn"}));
        writeFile(site("Basic.mnu"), crlf({"columnbegin &File", kOpen, "endcolumn"}));
        // The extra first line shows whether a merge keeps what only this menu has.
        writeFile(site("Lab.mnu"), crlf({"# lab", "columnbegin &File", kOpen, "endcolumn"}));
        harness::clearShownDialogs();
        harness::clearShownMessageBoxes();
    }
    void TearDown() override
    {
        // The responders capture locals of the test by reference, so they must not outlive it.
        harness::setDialogResponder(nullptr);
        harness::setMessageBoxResponder(nullptr);
        std::error_code ec;
        // A test may leave read-only files behind. The error code makes this loop and the removal
        // below report failures without throwing, also when the folder does not exist.
        for (const auto& e : fs::recursive_directory_iterator(m_dir, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_dir, ec);
    }
    // An installed menu file of the program folder, and the user's copy of
    // one, which the merge writes.
    fs::path site(const std::string& name) const { return fs::path(places.siteFolder) / name; }
    fs::path user(const std::string& name) const { return fs::path(places.userFolder) / name; }
    // Looks at the user's copy only. A copy that does not exist reads as empty and so counts as
    // not merged.
    bool merged(const std::string& name) const { return readFile(user(name)).find(kCount) != std::string::npos; }

    fs::path m_dir;
    MenuUpdatePlaces places;
};

} // namespace

// Nobody at the screen: the warning takes its default, Change all.
TEST_F(MenuUpdateDialogs, HeadlessStartMergesEveryFileOnce)
{
    // No responder is set, so the dialog ends by itself. The result 1 stands for an update carried
    // through; a cancelled one or none to offer gives 0.
    EXPECT_EQ(checkMenuUpdateAt(nullptr, places), 1);
    ASSERT_EQ(harness::shownDialogs().size(), 1u);
    EXPECT_EQ(harness::shownDialogs()[0], "Menu Update");
    EXPECT_TRUE(merged("Basic.mnu"));
    EXPECT_TRUE(merged("Lab.mnu"));
    // The new command lands after Open, the line it follows in the main file, and inside the same
    // column.
    EXPECT_EQ(readFile(user("Lab.mnu")), crlf({"# lab", "columnbegin &File", kOpen, kCount, "endcolumn"}));
    EXPECT_EQ(readFile(site("Lab.mnu")), crlf({"# lab", "columnbegin &File", kOpen, "endcolumn"}));
    EXPECT_TRUE(fs::exists(fs::path(places.backupFolder) / "Lab.mnu.1"));
    // The reference copy now equals the main file. The next start compares these two, finds no
    // difference and returns 0 below.
    EXPECT_EQ(readFile(places.referenceCopy), readFile(places.mainFile));
    // The next start has nothing to offer.
    harness::clearShownDialogs();
    EXPECT_EQ(checkMenuUpdateAt(nullptr, places), 0);
    EXPECT_TRUE(harness::shownDialogs().empty());
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
}

// Reads the warning's controls from inside the responder, while the dialog is open, and checks the
// results after it has closed.
TEST_F(MenuUpdateDialogs, TheWarningNamesTheNewCommandAndCancelLeavesEverything)
{
    std::string command;
    bool iconShown = false;
    harness::setDialogResponder([&](HWND dlg) {
        command = itemText(dlg, IDC_MENUWARN_COMMAND);
        iconShown = SendDlgItemMessage(dlg, IDC_MENUWARN_ICON, STM_GETICON, 0, 0) != 0;
        // Without this the responder would leave the dialog unanswered; Cancel is what the result
        // 0 below comes from.
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(RunMenuWarning(nullptr, places), 0);
    EXPECT_EQ(command, "&Count Cells");
    EXPECT_TRUE(iconShown);
    EXPECT_FALSE(merged("Basic.mnu"));
    EXPECT_FALSE(merged("Lab.mnu"));
    // The reference copy is what marks an update as dealt with. Since none was written, the same
    // difference is found again at the end of this test.
    EXPECT_FALSE(fs::exists(places.referenceCopy));
    EXPECT_FALSE(fs::exists(places.backupFolder));
    // The warning comes again at the next start.
    EXPECT_EQ(MenuUpdateNeeded(nullptr, places), 1);
}

// Cancel or the close box of the merge dialog goes back to the warning;
// the same at the warning leaves everything for the next start.
TEST_F(MenuUpdateDialogs, CancelOrTheCloseBoxOfEitherDialogLeavesEverything)
{
    const struct {
        const char* way;
        UINT message;
        WPARAM wParam;
    } kWays[] = {{"Cancel", WM_COMMAND, IDCANCEL}, {"close box", WM_CLOSE, 0}};
    for (const auto& c : kWays) {
        bool warningOpenAfterTheMerge = false;
        // One responder serves both dialogs, and the calls nest. The warning's call sends Select,
        // which opens the merge dialog; that has another title, so its own call goes straight to
        // the cancelling message. Then SendMessage returns to the warning's call, which checks its
        // window and cancels it as well.
        harness::setDialogResponder([&](HWND dlg) {
            if (title(dlg) == "Menu Update") {
                SendMessage(dlg, WM_COMMAND, IDC_MENUWARN_SELECT, 0);
                // Has to be read before the message below, which closes the warning too.
                warningOpenAfterTheMerge = IsWindow(dlg) != FALSE;
            }
            SendMessage(dlg, c.message, c.wParam, 0);
        });
        EXPECT_EQ(RunMenuWarning(nullptr, places), 0) << c.way;
        EXPECT_TRUE(warningOpenAfterTheMerge) << c.way;
        EXPECT_FALSE(merged("Basic.mnu")) << c.way;
        EXPECT_FALSE(merged("Lab.mnu")) << c.way;
        EXPECT_FALSE(fs::exists(places.referenceCopy)) << c.way;
        // Also lets the second way start from the same state as the first: the update is still
        // pending.
        EXPECT_EQ(MenuUpdateNeeded(nullptr, places), 1) << c.way;
    }
}

// Select: the merge dialog lists the files checked; deselect all and OK
// asks, No keeps the dialog open; one file checked and OK merges that file.
TEST_F(MenuUpdateDialogs, SelectMergesOnlyTheCheckedFiles)
{
    std::vector<std::string> listed;
    int askedWhileOpen = 0;
    // Called when OK is pressed with nothing checked. The mask test asks only that these style
    // bits are set and leaves the others open.
    harness::setMessageBoxResponder([&](const harness::ShownMessageBox& box) {
        EXPECT_EQ(box.caption, "Select Menus to Change");
        EXPECT_EQ(box.type & (MB_YESNO | MB_ICONQUESTION), static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
        return IDNO;
    });
    harness::setDialogResponder([&](HWND dlg) {
        if (title(dlg) == "Menu Update") {
            // Select runs the whole merge dialog before it returns. There the merge is completed
            // with OK, so nothing more is sent to the warning.
            SendMessage(dlg, WM_COMMAND, IDC_MENUWARN_SELECT, 0);
            return;
        }
        HWND list = GetDlgItem(dlg, IDC_MENUMERGE_FILES);
        const int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char buf[64] = {};
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
            listed.push_back(buf);
            // LB_GETSEL gives a positive value for a selected item, 0 for an unselected one and
            // LB_ERR, which is negative, for a bad index. Greater than 0 therefore rules out the
            // error as well.
            EXPECT_GT(SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0), 0) << "checked at first";
        }
        SendMessage(dlg, WM_COMMAND, IDC_MENUMERGE_NONE, 0);
        // Nothing is checked now, so this OK brings up the question. The responder answers No, and
        // the window must still exist on the next line.
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
        askedWhileOpen = IsWindow(dlg) ? 1 : 0;
        SendMessage(dlg, WM_COMMAND, IDC_MENUMERGE_ALL, 0);
        EXPECT_GT(SendMessage(list, LB_GETSEL, 1, 0), 0);
        // For LB_SETSEL wParam is the new state and lParam the index. Item 0, Basic, is cleared,
        // so Lab at index 1 is the only one left for the second OK.
        SendMessage(list, LB_SETSEL, FALSE, 0);
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(RunMenuWarning(nullptr, places), 1);
    EXPECT_EQ(listed, (std::vector<std::string> {"Basic", "Lab"}));
    EXPECT_EQ(askedWhileOpen, 1);
    // Two OKs but one question: the second OK had a file checked.
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_NE(harness::shownMessageBoxes()[0].text.find("No menu has been selected"), std::string::npos);
    EXPECT_FALSE(merged("Basic.mnu"));
    EXPECT_TRUE(merged("Lab.mnu"));
    // Basic was left out by choice, yet it is not offered again. Whether an update is needed
    // depends on the reference, not on what each menu contains.
    EXPECT_EQ(MenuUpdateNeeded(nullptr, places), 0);
}

// No file chosen and Yes: nothing merged, but the update is not offered again.
TEST_F(MenuUpdateDialogs, NoFileChosenAndYesOnlyRefreshesTheReference)
{
    // The same path as in the test before up to the question, but Yes closes the merge dialog and
    // counts as finishing the update.
    harness::setMessageBoxResponder([](const harness::ShownMessageBox&) { return IDYES; });
    harness::setDialogResponder([&](HWND dlg) {
        if (title(dlg) == "Menu Update") {
            SendMessage(dlg, WM_COMMAND, IDC_MENUWARN_SELECT, 0);
            return;
        }
        SendMessage(dlg, WM_COMMAND, IDC_MENUMERGE_NONE, 0);
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(RunMenuWarning(nullptr, places), 1);
    EXPECT_FALSE(merged("Basic.mnu"));
    EXPECT_FALSE(merged("Lab.mnu"));
    EXPECT_EQ(MenuUpdateNeeded(nullptr, places), 0);
}

// A read-only copy of the user's is named in the question; No leaves the
// update to be offered again, Yes goes on without the file.
TEST_F(MenuUpdateDialogs, AFileThatCannotBeUpdatedIsAskedAbout)
{
    // The user's copy has to exist beforehand, because it is the copy that gets written and not
    // the site file. It starts with the site file's text, so the new command is still missing from
    // it.
    writeFile(user("Lab.mnu"), readFile(site("Lab.mnu")));
    fs::permissions(user("Lab.mnu"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = readFile(user("Lab.mnu"));
    // No must come first. It leaves the reference as it was, so the second run still has an update
    // to offer; after Yes there would be none.
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDNO ? "No" : "Yes");
        harness::clearShownMessageBoxes();
        harness::setMessageBoxResponder([&](const harness::ShownMessageBox&) { return answer; });
        // The warning itself has no responder here and takes its default, so the answer to the
        // message box alone decides between 0 and 1.
        EXPECT_EQ(RunMenuWarning(nullptr, places), answer == IDYES ? 1 : 0);
        ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
        const harness::ShownMessageBox& box = harness::shownMessageBoxes()[0];
        EXPECT_EQ(box.caption, "Menu Update");
        EXPECT_NE(box.text.find(user("Lab.mnu").string()), std::string::npos) << box.text;
        EXPECT_NE(box.text.find("read-only"), std::string::npos) << box.text;
        EXPECT_EQ(box.type & (MB_YESNO | MB_ICONWARNING), static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
        EXPECT_EQ(readFile(user("Lab.mnu")), before);
        // The file that can be written is merged whichever answer is given. No does not undo it;
        // it only keeps the update pending.
        EXPECT_TRUE(merged("Basic.mnu"));
        EXPECT_EQ(MenuUpdateNeeded(nullptr, places), answer == IDYES ? 0 : 1);
        // The first run merged Basic.mnu: put it back for the second.
        fs::remove(user("Basic.mnu"));
    }
}

// A site file without the change's anchor is merged in part, and said.
TEST_F(MenuUpdateDialogs, AChangeWithoutItsPlaceIsSaid)
{
    // This menu has neither the File column nor the Open line, so there is no place to insert the
    // new command.
    writeFile(site("Lab.mnu"), crlf({"columnbegin &Other", "endcolumn"}));
    // A change that found no place does not hold the update back: the result is still 1, and the
    // user is told in one message box.
    EXPECT_EQ(RunMenuWarning(nullptr, places), 1);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    const std::string& text = harness::shownMessageBoxes()[0].text;
    EXPECT_NE(text.find(user("Lab.mnu").string()), std::string::npos) << text;
    EXPECT_NE(text.find(kCount), std::string::npos) << text;
    // Only the menu with the problem is named; Basic.mnu was merged in full.
    EXPECT_EQ(text.find("Basic.mnu"), std::string::npos) << text;
    EXPECT_TRUE(merged("Basic.mnu"));
    EXPECT_EQ(readFile(site("Lab.mnu")), crlf({"columnbegin &Other", "endcolumn"}));
    // No change could be made to this menu, so no user copy of it is created and the installed one
    // stays in use.
    EXPECT_FALSE(fs::exists(user("Lab.mnu")));
}

// Covers the two files that the comparison needs. Without the main file the user gets a message
// with its path; without a reference the start stays silent. Neither case opens the warning or
// returns anything but 0.
TEST_F(MenuUpdateDialogs, AMissingMainFileIsSaidAndOffersNothing)
{
    fs::remove(places.mainFile);
    EXPECT_EQ(checkMenuUpdateAt(nullptr, places), 0);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_NE(harness::shownMessageBoxes()[0].text.find(places.mainFile), std::string::npos);
    EXPECT_TRUE(harness::shownDialogs().empty());
    // A missing reference copy offers nothing and says nothing.
    harness::clearShownMessageBoxes();
    // The main file is put back so that the reference is the only thing missing. The call above
    // refreshed nothing, so there is no reference copy in the data folder to fall back on.
    writeFile(places.mainFile, crlf({"columnbegin &File", kOpen, kCount, "endcolumn"}));
    fs::remove(places.installedReference);
    EXPECT_EQ(checkMenuUpdateAt(nullptr, places), 0);
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
}

// The program's own files as built: the main file and the installed
// reference copy agree, so a start offers no update.
TEST(ShippedMenuFiles, AStartOffersNoUpdate)
{
    // This link leads to the running test binary. The menu files are looked up beside it, so the
    // working directory does not matter.
    const char* self = "/proc/self/exe";
    const fs::path folder = fs::read_symlink(self).parent_path();
    // The test creates nothing in this data folder. The comparison is meant to run against the
    // installed reference, not against a copy of some earlier start.
    MenuUpdatePlaces places = menuUpdatePlaces(folder.string(), (fs::temp_directory_path() / "vt-no-data").string());
    ASSERT_TRUE(fs::exists(places.mainFile)) << places.mainFile;
    ASSERT_TRUE(fs::exists(places.installedReference)) << places.installedReference;
    EXPECT_FALSE(checkMenuUpdate(places).needed);
    EXPECT_FALSE(checkMenuUpdate(places).mainMissing);
}

// A start of the program: the warning comes before the menu file is read,
// and the menu read is the merged one.
TEST(MenuUpdateAtStart, TheMergedMenuIsTheOneRead)
{
    // The folders are laid out as for an installed program: the reference, the newer main file,
    // and one complete menu that lacks the new command.
    const fs::path prog = fs::temp_directory_path() / ("vtmenustart_" + std::to_string(getpid()));
    fs::remove_all(prog);
    writeFile(prog / "Resources/Reference/VTWIN32.MNU", crlf({"columnbegin &File", kOpen, "endcolumn"}));
    writeFile(prog / "VTWIN32.MNU", crlf({"columnbegin &File", kOpen, kCount, "endcolumn"}));
    writeFile(prog / "Resources/Complete.mnu", crlf({"columnbegin &File", kOpen, "endcolumn"}));
    appfw::Application application;
    // The process id in the key keeps these settings apart from those of other test runs.
    application.setRegistryKey("Kestrane Systems Test\\MenuUpdate-" + std::to_string(getpid()));
    application.setProfileName("vtwin32.ini");
    ResolveProgramPaths(prog.string());
    // Takes the current environment and changes only the folder, so the other fields keep their
    // values. resetMenuEnvironment at the end drops the change.
    MenuEnvironment env = menuEnvironment();
    env.programFolder = prog.string();
    setMenuEnvironment(env);
    harness::clearShownDialogs();
    // Starts at -1 so that a warning that never came can be told from one that came while the
    // table was empty, which gives 0.
    int tableAtWarning = -1;
    harness::setDialogResponder([&](HWND dlg) {
        if (title(dlg) == "Menu Update")
            tableAtWarning = static_cast<int>(menuItemTable().entries.size());
        // Every dialog of the start is answered with OK, but only the warning records the size of
        // the table.
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    // Entries left by an earlier test would make the count at the warning differ from 0.
    menuItemTable().reset();
    HWND frame = CreateMainFrame(AppInstance());
    // Taken off before the first ASSERT, which may leave the test early: the lambda refers to a
    // local variable.
    harness::setDialogResponder(nullptr);
    ASSERT_NE(frame, nullptr);
    ASSERT_FALSE(harness::shownDialogs().empty());
    EXPECT_EQ(harness::shownDialogs()[0], "Menu Update");
    EXPECT_EQ(tableAtWarning, 0) << "no menu file read before the warning";
    const std::vector<MenuItemEntry>& entries = menuItemTable().entries;
    // An entry's text is the description, the second field of the menu line, so the search is for
    // "Counts cells" and not for the label.
    EXPECT_TRUE(
        std::any_of(entries.begin(), entries.end(), [](const MenuItemEntry& e) { return e.text == "Counts cells"; }));
    // The refreshed reference goes to the user's data folder, as do the backup and the merged menu
    // checked below.
    EXPECT_EQ(readFile(GetDefaultDataFolder() + "Resources/Reference/VTWIN32.MNU"), readFile(prog / "VTWIN32.MNU"));
    EXPECT_TRUE(fs::exists(GetDefaultDataFolder() + "Resources/Backups/Complete.mnu.1"));
    // The merged menu is the user's copy; the installed one is as it was.
    EXPECT_EQ(readFile(GetDefaultDataFolder() + "Resources/Complete.mnu"),
        crlf({"columnbegin &File", kOpen, kCount, "endcolumn"}));
    EXPECT_EQ(readFile(prog / "Resources/Complete.mnu"), crlf({"columnbegin &File", kOpen, "endcolumn"}));
    // The frame goes first, while the menu table is still filled. Then the state shared by the
    // process is put back: table, environment and program paths.
    destroyMainFrame(frame);
    menuItemTable().reset();
    resetMenuEnvironment();
    ResolveProgramPaths(testBinaryFolder());
    fs::remove_all(prog);
    fs::remove_all(GetDefaultDataFolder() + "Resources");
}

// A batch run is nobody's session: it offers no update, merges nothing and
// reads the installed menu; the user's next own start still gets the offer.
TEST(MenuUpdateAtStart, ABatchRunOffersNothingAndWritesNothing)
{
    const fs::path prog = fs::temp_directory_path() / ("vtmenubatch_" + std::to_string(getpid()));
    fs::remove_all(prog);
    // The same pending update as in the test before, so the only thing that can keep the offer
    // away is the batch flag.
    writeFile(prog / "Resources/Reference/VTWIN32.MNU", crlf({"columnbegin &File", kOpen, "endcolumn"}));
    writeFile(prog / "VTWIN32.MNU", crlf({"columnbegin &File", kOpen, kCount, "endcolumn"}));
    writeFile(prog / "Resources/Complete.mnu", crlf({"columnbegin &File", kOpen, "endcolumn"}));
    appfw::Application application;
    application.setRegistryKey("Kestrane Systems Test\\MenuBatch-" + std::to_string(getpid()));
    application.setProfileName("vtwin32.ini");
    ResolveProgramPaths(prog.string());
    // The user has no copy of the menus yet (an earlier test of this process
    // may have left one): the batch run must not make one.
    fs::remove_all(GetDefaultDataFolder() + "Resources");
    MenuEnvironment env = menuEnvironment();
    env.programFolder = prog.string();
    setMenuEnvironment(env);
    harness::clearShownDialogs();
    // OK would accept an update. If the warning did appear, the merge would run and the checks on
    // the files below would fail as well.
    harness::setDialogResponder([](HWND dlg) { SendMessage(dlg, WM_COMMAND, IDOK, 0); });
    menuItemTable().reset();
    // The flag holds for the whole process. It is set only around the creation of the frame and
    // cleared before the first ASSERT can leave the test.
    SetBatchRun(true);
    HWND frame = CreateMainFrame(AppInstance());
    SetBatchRun(false);
    harness::setDialogResponder(nullptr);
    ASSERT_NE(frame, nullptr);
    // Other dialogs may appear during a start; only the update warning is ruled out.
    for (const std::string& shown : harness::shownDialogs())
        EXPECT_NE(shown, "Menu Update");
    const std::vector<MenuItemEntry>& entries = menuItemTable().entries;
    EXPECT_FALSE(
        std::any_of(entries.begin(), entries.end(), [](const MenuItemEntry& e) { return e.text == "Counts cells"; }));
    // One check covers the merged menu, the backup and the reference copy, since all of them would
    // be written below this folder.
    EXPECT_FALSE(fs::exists(GetDefaultDataFolder() + "Resources"));
    EXPECT_EQ(readFile(prog / "Resources/Complete.mnu"), crlf({"columnbegin &File", kOpen, "endcolumn"}));
    destroyMainFrame(frame);
    menuItemTable().reset();
    resetMenuEnvironment();
    ResolveProgramPaths(testBinaryFolder());
    fs::remove_all(prog);
    fs::remove_all(GetDefaultDataFolder() + "Resources");
}

// A program folder nobody may write: the start merges into the user's
// copy, and the next start reads that copy and offers nothing.
TEST(MenuUpdateAtStart, AReadOnlyProgramFolderMergesAndTheNextStartReadsTheUsersCopy)
{
    const fs::path prog = fs::temp_directory_path() / ("vtmenuro_" + std::to_string(getpid()));
    fs::remove_all(prog);
    const std::string installed = crlf({"columnbegin &File", kOpen, "endcolumn"});
    writeFile(prog / "Resources/Reference/VTWIN32.MNU", installed);
    writeFile(prog / "VTWIN32.MNU", crlf({"columnbegin &File", kOpen, kCount, "endcolumn"}));
    writeFile(prog / "Resources/Complete.mnu", installed);
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    // Folders keep the execute bits, because without them the files inside could not be opened by
    // path, not even for reading.
    const fs::perms folderReadOnly = readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    for (const char* f : {"Resources/Reference/VTWIN32.MNU", "VTWIN32.MNU", "Resources/Complete.mnu"})
        fs::permissions(prog / f, readOnly);
    // The empty name stands for the program folder itself.
    for (const char* d : {"Resources/Reference", "Resources", ""})
        fs::permissions(prog / d, folderReadOnly);
    appfw::Application application;
    application.setRegistryKey("Kestrane Systems Test\\MenuUpdateRO-" + std::to_string(getpid()));
    application.setProfileName("vtwin32.ini");
    ResolveProgramPaths(prog.string());
    MenuEnvironment env = menuEnvironment();
    // The folder ends in a slash here, unlike in the two tests before, so both spellings are put
    // to use.
    env.programFolder = prog.string() + "/";
    setMenuEnvironment(env);
    const std::string userCopy = GetDefaultDataFolder() + "Resources/Complete.mnu";
    harness::setDialogResponder([&](HWND dlg) { SendMessage(dlg, WM_COMMAND, IDOK, 0); });
    // Looks the table up at each call, so it reports on the start that has just run.
    auto countsCells = [] {
        const std::vector<MenuItemEntry>& entries = menuItemTable().entries;
        return std::any_of(
            entries.begin(), entries.end(), [](const MenuItemEntry& e) { return e.text == "Counts cells"; });
    };
    // Both starts share one data folder, and nothing in it is cleared between them. The first
    // finds the update and writes the user's copy and the reference; the second must find these
    // and stay silent, while its menu still has the new command.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start == 1 ? "the start that merges" : "the next start");
        harness::clearShownDialogs();
        harness::clearShownMessageBoxes();
        menuItemTable().reset();
        HWND frame = CreateMainFrame(AppInstance());
        ASSERT_NE(frame, nullptr);
        const std::vector<std::string>& shown = harness::shownDialogs();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "Menu Update"), start == 1 ? 1 : 0);
        // The text after the check is evaluated only when it fails, so element 0 is not read from
        // an empty list.
        EXPECT_TRUE(harness::shownMessageBoxes().empty()) << harness::shownMessageBoxes()[0].text;
        EXPECT_TRUE(countsCells());
        // Two menus of this name exist now, and the user's copy must win over the installed one.
        EXPECT_EQ(menuFilePath("Complete.mnu"), userCopy);
        EXPECT_EQ(readFile(userCopy), crlf({"columnbegin &File", kOpen, kCount, "endcolumn"}));
        EXPECT_EQ(readFile(prog / "Resources/Complete.mnu"), installed);
        destroyMainFrame(frame);
    }
    harness::setDialogResponder(nullptr);
    // Nothing was added to the program folder.
    int entries = 0;
    for (const auto& e : fs::recursive_directory_iterator(prog)) {
        (void)e;
        ++entries;
    }
    // The two folders Resources and Resources/Reference and the three files written above. The
    // iterator does not count the program folder itself.
    EXPECT_EQ(entries, 5);
    menuItemTable().reset();
    resetMenuEnvironment();
    ResolveProgramPaths(testBinaryFolder());
    std::error_code ec;
    // Entries can be removed only from a folder that may be written, so the owner's rights come
    // back before remove_all.
    for (const auto& e : fs::recursive_directory_iterator(prog, ec))
        fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    // Needs its own call, because the loop above visits what is in the folder but not the folder
    // itself.
    fs::permissions(prog, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(prog, ec);
    fs::remove_all(GetDefaultDataFolder() + "Resources", ec);
}
