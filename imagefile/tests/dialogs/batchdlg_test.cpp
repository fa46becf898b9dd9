// The batch conversion dialog in the program, driven through its controls
// by the test harness: files and folders chosen, format, class and
// compression lists that follow each other, Convert with its recorded
// statements (played back headless to the same bytes), the folders that
// must differ, the question before replacing, a cancelled file that leaves
// the old destination, and the program's menu item that opens it.
#include "../batch_sources.h"
#include "batch_run.h"
#include "tool_in_program.h"

#include "vtfile32.h"
#include "vtutil/settings.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace batchdlg_test {

namespace fs = std::filesystem;
using batch_test::writeSource;

// Control numbers of the dialog template. The tests reach the controls through them, so a
// renumbered control must be changed here as well.
constexpr int kSourceFolder = 100, kSourceList = 101, kDestFolder = 102, kDestList = 103, kClassList = 106,
              kCompressionList = 107, kFormatList = 112, kPrompt = 1063;

using Entry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so a comparison with known content also notices a missing file.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string dlgText(HWND dialog, int id)
{
    char text[1024] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

std::vector<std::string> comboItems(HWND dialog, int id)
{
    // The texts come back in display order, which the tests compare directly.
    std::vector<std::string> out;
    const LRESULT n = SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[256] = {};
        SendDlgItemMessage(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

std::vector<std::string> listItems(HWND dialog, int id)
{
    std::vector<std::string> out;
    const LRESULT n = SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[512] = {};
        SendDlgItemMessage(dialog, id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

// Chooses the item with the text as the user would: the selection and its
// notification.
void chooseCombo(HWND dialog, int id, const std::string& text)
{
    // Starting from -1 searches the whole list. The match is on the full text, so "Grey scale"
    // does not stop at "16-bit grey scale".
    const LRESULT at = SendDlgItemMessage(
        dialog, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    // A failed ASSERT leaves just this helper; the calling test goes on with the previous
    // selection in place.
    ASSERT_GE(at, 0) << text;
    SendDlgItemMessage(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    // CB_SETCURSEL sends no notification by itself. Without this message the dialog would not
    // refill the lists that depend on the choice.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void selectFiles(HWND dialog, const std::vector<std::string>& names)
{
    // Index -1 clears the selection of the whole multiple-selection list, so that exactly the
    // given names end up selected.
    SendDlgItemMessage(dialog, kSourceList, LB_SETSEL, FALSE, -1);
    for (const std::string& name : names) {
        const LRESULT at = SendDlgItemMessage(
            dialog, kSourceList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
        ASSERT_GE(at, 0) << name;
        SendDlgItemMessage(dialog, kSourceList, LB_SETSEL, TRUE, at);
    }
    // One notification after the last name is enough: the dialog looks at the finished selection,
    // as when it decides whether Convert is enabled.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kSourceList, LBN_SELCHANGE),
        reinterpret_cast<LPARAM>(GetDlgItem(dialog, kSourceList)));
}

// The command goes straight to the dialog, so it arrives even when the button is disabled. Tests
// that care about the button's state ask enabled() separately.
void press(HWND dialog, int id)
{
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

bool enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

// The progress the dialog reports, and a cancel from the given row on.
struct Progress {
    std::vector<std::string> texts;
    // Counts the step calls, as evidence that progress was reported during the rows and not just
    // at the start of a file.
    int steps = 0;
    int cancelAt = -1; // a row number, or -1 never
};
// The callback has no parameter for user data, so the current test's Progress is reached through
// this pointer. SetUp sets it, and TearDown clears it before the fixture and its Progress go away.
Progress* g_progress = nullptr;
int WINAPI progressOf(int code, LPARAM a, LPARAM, LPARAM c)
{
    // Calls that arrive outside a test are answered with 0, which lets the work go on.
    if (!g_progress)
        return 0;
    // At the beginning of a file the last argument carries the message text; at a step the first
    // argument carries the row.
    if (code == PROGRESS_BEGIN)
        g_progress->texts.push_back(reinterpret_cast<const char*>(c));
    if (code == PROGRESS_STEP) {
        ++g_progress->steps;
        // Returning 1 asks for a cancel. With cancelAt 0 the first step already cancels; with -1
        // the first condition fails and no row does.
        return g_progress->cancelAt >= 0 && a >= g_progress->cancelAt ? 1 : 0;
    }
    return 0;
}

class BatchDialog : public ToolInProgram {
protected:
    BatchDialog()
        : ToolInProgram("VTFILE32")
    {
    }

    void SetUp() override
    {
        // A fatal failure inside openTool returns from openTool alone. The wrapper makes SetUp
        // stop too, before it uses a window that is not there.
        ASSERT_NO_FATAL_FAILURE(openTool());
        InitializeStdFile(frame);
        // mkdtemp writes the generated name over the X characters, so the pattern has to be a
        // writable array. Each test gets a folder of its own.
        char pattern[] = "/tmp/vtbatch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // Both paths end in a slash, so the tests can append file names directly. The dialog shows
        // them without that slash but stores them with it.
        src = dir + "/source/";
        dst = dir + "/dest/";
        fs::create_directories(src + "sub");
        fs::create_directories(dst + "inner");
        entry = tool<Entry>("InterfaceFunction");
        ASSERT_NE(entry, nullptr);
        // Every test starts from known settings: separate folders, format 0, class 1 and the
        // replace question switched on. A test that needs others calls store again before run.
        store(src, dst, 0, 1, 1);
        // Dialogs and message boxes shown while the program opened are dropped, so the counts in
        // the tests cover the test's own actions.
        vtsys::harness::clearShownDialogs();
        vtsys::harness::clearShownMessageBoxes();
        g_progress = &progress;
    }

    void TearDown() override
    {
        g_progress = nullptr;
        // The responders hold references to locals of the test that has just ended, so they go
        // before closeTool, which might still bring up a window.
        vtsys::harness::setDialogResponder(nullptr);
        vtsys::harness::setMessageBoxResponder(nullptr);
        closeTool();
        std::error_code ignored;
        // The overload with an error code does not throw, so a file that cannot be removed does
        // not turn into a test failure.
        fs::remove_all(dir, ignored);
    }

    void store(const std::string& source, const std::string& dest, int format, int cls, int prompt)
    {
        SettingHandle* s = OpenSetting(frame, 1, KEY_ALL_ACCESS);
        SetSettingString("Batch", "SourcePath", source.c_str(), s);
        SetSettingString("Batch", "DestPath", dest.c_str(), s);
        SetSettingInt("Batch", "DestFormat", format, s);
        SetSettingInt("Batch", "DestClass", cls, s);
        SetSettingInt("Batch", "DestOverwritePrompt", prompt, s);
        CloseSetting(s);
    }
    std::string storedText(const char* key)
    {
        SettingHandle* s = OpenSetting(frame, 1, KEY_READ);
        char text[MAX_PATH] = {};
        GetSettingString("Batch", key, "", text, sizeof text, s);
        CloseSetting(s);
        return text;
    }
    LONG storedInt(const char* key)
    {
        SettingHandle* s = OpenSetting(frame, 1, KEY_READ);
        // The default of -100 differs from the values the tests store, so a setting that was not
        // written shows up as such.
        const LONG v = GetSettingInt("Batch", key, -100, s);
        CloseSetting(s);
        return v;
    }

    // Runs the dialog from the tool entry with `drive` as the user.
    int run(std::function<void(HWND)> drive)
    {
        // Just the first dialog of a run is driven; the flag is raised before drive starts, so a
        // dialog opened from within it is not driven as well. The flag is shared because the
        // responder may be copied. It also keeps the finished responder, which stays installed
        // after run returns, from touching the test's locals again.
        auto once = std::make_shared<bool>(false);
        vtsys::harness::setDialogResponder([drive, once](HWND dialog) {
            if (*once)
                return;
            *once = true;
            drive(dialog);
        });
        // The entry returns after the dialog has closed, so drive must end it, by Cancel or by a
        // Convert that succeeds. Both ways give -1.
        return entry(nullptr, frame, 0, 0, 0, 0, &progressOf);
    }

    std::vector<std::string> destFiles() const
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dst))
            if (e.is_regular_file())
                out.push_back(e.path().filename().string());
        // Directory iteration has no defined order; sorting makes the result comparable with a
        // literal list. Folders such as "inner" were left out above.
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string dir, src, dst;
    Entry entry = nullptr;
    Progress progress;
};

// The lists follow the format chosen: TIFF offers every class, JPEG grey
// and colour with JPEG compression only; each class lists the compressions
// of its option word.
TEST_F(BatchDialog, classAndCompressionListsFollowTheFormat)
{
    // The lists are copied while the dialog is up, because its controls no longer exist once run
    // has returned.
    std::vector<std::string> tiffClasses, jpegClasses, jpegCompressions, grey16Compressions, formats;
    const int rc = run([&](HWND d) {
        formats = comboItems(d, kFormatList);
        chooseCombo(d, kFormatList, "TIFF (TIF, TIFF)");
        tiffClasses = comboItems(d, kClassList);
        // The compressions are read for this class before the format changes, since choosing JPEG
        // refills both lists.
        chooseCombo(d, kClassList, "16-bit grey scale");
        grey16Compressions = comboItems(d, kCompressionList);
        chooseCombo(d, kFormatList, "JPEG (JPG, JPEG)");
        jpegClasses = comboItems(d, kClassList);
        jpegCompressions = comboItems(d, kCompressionList);
        press(d, IDCANCEL);
    });
    EXPECT_EQ(rc, -1);
    ASSERT_FALSE(formats.empty());
    EXPECT_EQ(formats.front(), "TIFF (TIF, TIFF)");
    EXPECT_EQ(std::count(formats.begin(), formats.end(), "Flat (FLF)"), 0);          // excluded from batch conversion
    EXPECT_EQ(std::count(formats.begin(), formats.end(), "Kodak PhotoCD (PCD)"), 0); // cannot be written
    // The same order as the class codes 1, 2, 3, 4, 6, 8, 9, 5 that batchplan_test expects for the
    // TIFF option words.
    EXPECT_EQ(tiffClasses,
        (std::vector<std::string> {"Grey scale", "Palette", "Full colour", "12-bit grey scale", "16-bit grey scale",
            "36-bit full colour", "48-bit full colour", "32-bit floating point"}));
    EXPECT_EQ(grey16Compressions, (std::vector<std::string> {"None", "LZW", "LZW with differencing"}));
    EXPECT_EQ(jpegClasses, (std::vector<std::string> {"Grey scale", "Full colour"}));
    EXPECT_EQ(jpegCompressions, (std::vector<std::string> {"JPEG"}));
}

// Files chosen, Convert: one destination per file with only its last
// extension replaced, one statement per file, the choices stored; the
// statements played back headless give the same bytes.
TEST_F(BatchDialog, convertsChosenFilesAndTheRecordedStatementsReplayToTheSameBytes)
{
    // Three different source classes, all converted to grey below, and one name with spaces,
    // quotes and an ampersand to exercise the quoting in the statement.
    ASSERT_TRUE(writeSource(src + "cells.01.tif", batch_test::kGrey16));
    ASSERT_TRUE(writeSource(src + "cells.02.tif", batch_test::kRgb));
    ASSERT_TRUE(writeSource(src + "a \"b\" & c.tif", batch_test::kPalette));
    bool convertBefore = true, convertAfter = false;
    std::string shownSource, shownDest;
    std::vector<std::string> entries;
    const int rc = run([&](HWND d) {
        entries = listItems(d, kSourceList);
        shownSource = dlgText(d, kSourceFolder);
        shownDest = dlgText(d, kDestFolder);
        convertBefore = enabled(d, IDOK);
        chooseCombo(d, kFormatList, "Windows Bitmap (BMP)");
        chooseCombo(d, kClassList, "Grey scale");
        // The folder entry is selected along with the files to show that Convert passes over it:
        // three files and three statements result, not four.
        selectFiles(d, {"cells.01.tif", "cells.02.tif", "a \"b\" & c.tif", "[sub]"});
        convertAfter = enabled(d, IDOK);
        press(d, IDOK);
    });
    EXPECT_EQ(rc, -1);
    // With nothing selected there is nothing to convert, so the button starts disabled and is
    // enabled by the selection.
    EXPECT_FALSE(convertBefore);
    EXPECT_TRUE(convertAfter);
    EXPECT_EQ(shownSource, dir + "/source");
    EXPECT_EQ(shownDest, dir + "/dest");
    EXPECT_NE(std::find(entries.begin(), entries.end(), "[sub]"), entries.end());
    EXPECT_NE(std::find(entries.begin(), entries.end(), "[..]"), entries.end());
    EXPECT_EQ(destFiles(), (std::vector<std::string> {"a \"b\" & c.bmp", "cells.01.bmp", "cells.02.bmp"}));
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
    // One begin message per file. The name starting with "a" is first because the files are
    // converted in list order, not in the order in which they were selected above.
    ASSERT_EQ(progress.texts.size(), 3u);
    EXPECT_EQ(progress.texts[0], "Converting\n" + src + "a \"b\" & c.tif\nto\n" + dst + "a \"b\" & c.bmp.");
    EXPECT_GT(progress.steps, 0);

    // One statement per file, in list order.
    const std::string recorded = RecordedText();
    // The quotes in the file name are doubled, and PXFCOMP_NONE is the compression in force
    // although none was chosen here.
    const std::string expected = "VtWsConvertFile(\"" + dst + "a \"\"b\"\" & c.bmp\",\"BMP\",\"" + src
        + "a \"\"b\"\" & c.tif\",\"TIF\",PXFCOMP_NONE, IMC_GRAY, 0, 0, 96)";
    EXPECT_NE(recorded.find(expected), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("VtWsConvertFile(\"" + dst + "cells.01.bmp\",\"BMP\",\"" + src + "cells.01.tif\",\"TIF\","),
        std::string::npos)
        << recorded;
    EXPECT_EQ(storedText("SourcePath"), src);
    EXPECT_EQ(storedText("DestPath"), dst);
    EXPECT_EQ(storedInt("DestClass"), 1);

    // Played back headless into the same paths: byte for byte the same.
    std::vector<std::string> before;
    for (const std::string& name : destFiles())
        before.push_back(readAll(dst + name));
    // The first results are deleted so that what is compared later can only come from the replay.
    // The loop runs over a list made beforehand, so removing files does not disturb it.
    for (const std::string& name : destFiles())
        fs::remove(dst + name);
    std::string macro = "Sub Main()\r\n";
    size_t at = 0;
    int statements = 0;
    // Each recorded statement becomes the operand of a Print, which makes the program write its
    // return code. The line end is cut off first, since a stray carriage return would split the
    // new line.
    while ((at = recorded.find("VtWsConvertFile(", at)) != std::string::npos) {
        const size_t end = recorded.find('\n', at);
        std::string line = recorded.substr(at, end == std::string::npos ? std::string::npos : end - at);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        macro += " Print \"rc \" & " + line + "\r\n";
        ++statements;
        // 16 is the length of "VtWsConvertFile(", so the next search starts behind the match just
        // handled and cannot find it again.
        at += 16;
    }
    macro += "End Sub\r\n";
    EXPECT_EQ(statements, 3);
    std::ofstream(dir + "/replay.vtm", std::ios::binary) << macro;
    const batch_run::Outcome replay = batch_run::runProgram({"--headless", "-S", dir + "/replay.vtm", "-M", "Main"});
    // One "rc 0" per statement shows that each call ran and reported success, before any bytes are
    // compared.
    EXPECT_EQ(replay.out, "rc 0\nrc 0\nrc 0\n") << replay.err;
    std::vector<std::string> after;
    for (const std::string& name : destFiles())
        after.push_back(readAll(dst + name));
    // Both lists follow the sorted file names, so equal vectors mean the same number of files with
    // the same content in the same places.
    EXPECT_EQ(after, before);
}

// The same folder on both sides: the message, nothing converted, the
// dialog open with its choices.
TEST_F(BatchDialog, sameFoldersSayTheyMustDifferAndConvertNothing)
{
    ASSERT_TRUE(writeSource(src + "one.tif", batch_test::kGrey));
    // Overrides the destination stored by SetUp. This has to come before run, because the dialog
    // takes its folders from the settings when it opens.
    store(src, src, 0, 1, 1);
    bool stillOpen = false;
    const int rc = run([&](HWND d) {
        selectFiles(d, {"one.tif"});
        press(d, IDOK);
        // Still enabled means that the selection survived the message and the user can correct the
        // folder and try again.
        stillOpen = IsWindow(d) && enabled(d, IDOK);
        press(d, IDCANCEL);
    });
    EXPECT_EQ(rc, -1);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_NE(vtsys::harness::shownMessageBoxes()[0].text.find("folders must differ"), std::string::npos);
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(src))
        if (e.is_regular_file())
            files.push_back(e.path().filename().string());
    // A conversion into the source folder would have added a second file here.
    EXPECT_EQ(files, (std::vector<std::string> {"one.tif"}));
    EXPECT_EQ(RecordedText().find("VtWsConvertFile"), std::string::npos);
}

// An existing destination: the question before replacing it (No stops the
// run, the file stays); a file cancelled half-way leaves the old file as it
// was, and no temporary file behind.
TEST_F(BatchDialog, refusedReplaceAndCancelledFileLeaveTheOldDestination)
{
    ASSERT_TRUE(writeSource(src + "old.tif", batch_test::kGrey));
    const std::string old = "not an image, but the file that was there";
    // The old destination is deliberately not an image: it is compared as bytes, and any write to
    // it would show.
    std::ofstream(dst + "old.bmp", std::ios::binary) << old;
    struct Case {
        const char* name;
        int replaceAnswer;
        int cancelAt;
        bool asksToContinue;
    };
    // Refusing the replacement gives one message box. The cancelled case agrees to the
    // replacement, cancels at the first row and is then asked a second question, so it gives two.
    const Case cases[] = {{"refused", IDNO, -1, false}, {"cancelled", IDYES, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vtsys::harness::clearShownMessageBoxes();
        // Assigning a fresh value keeps the object's address, so g_progress stays valid while
        // texts and steps start again from nothing.
        progress = Progress {};
        progress.cancelAt = c.cancelAt;
        vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox& box) {
            // Boxes other than the replace question are answered No, which ends the run after the
            // cancelled file.
            return box.text.find("replace") != std::string::npos ? c.replaceAnswer : IDNO;
        });
        bool stillOpen = false;
        run([&](HWND d) {
            chooseCombo(d, kFormatList, "Windows Bitmap (BMP)");
            CheckDlgButton(d, kPrompt, BST_CHECKED);
            selectFiles(d, {"old.tif"});
            press(d, IDOK);
            stillOpen = IsWindow(d) != FALSE;
            press(d, IDCANCEL);
        });
        EXPECT_TRUE(stillOpen);
        const auto& boxes = vtsys::harness::shownMessageBoxes();
        ASSERT_EQ(boxes.size(), c.asksToContinue ? 2u : 1u);
        EXPECT_NE(boxes[0].text.find(dst + "old.bmp"), std::string::npos);
        if (c.asksToContinue) {
            EXPECT_NE(boxes[1].text.find("cancelled"), std::string::npos);
        }
        // Holds for the cancelled case too, although replacement was agreed to: the old file is
        // given up only for a complete new one.
        EXPECT_EQ(readAll(dst + "old.bmp"), old);
        EXPECT_EQ(destFiles(), (std::vector<std::string> {"old.bmp"}));
        EXPECT_EQ(RecordedText().find("VtWsConvertFile"), std::string::npos);
    }
}

// A source the conversion cannot take (colour with alpha): its message,
// the run stopped before the next file, the dialog open, nothing written.
TEST_F(BatchDialog, anUnconvertibleSourceStopsTheRunWithTheDialogOpen)
{
    // The names put the unconvertible file first in the list. An empty destination then proves
    // that the run stopped before the plain file, which could have been converted.
    ASSERT_TRUE(writeSource(src + "a alpha.tif", batch_test::kRgb, true));
    ASSERT_TRUE(writeSource(src + "b plain.tif", batch_test::kGrey));
    bool stillOpen = false;
    run([&](HWND d) {
        chooseCombo(d, kFormatList, "Windows Bitmap (BMP)");
        selectFiles(d, {"a alpha.tif", "b plain.tif"});
        press(d, IDOK);
        stillOpen = IsWindow(d) && enabled(d, IDOK);
        press(d, IDCANCEL);
    });
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_NE(vtsys::harness::shownMessageBoxes()[0].text.find("RGBA and planar RGB files cannot be converted"),
        std::string::npos);
    EXPECT_TRUE(destFiles().empty());
}

// Folders are opened by double-click (the source list) or Enter (the
// destination list); "[..]" goes back up.
TEST_F(BatchDialog, foldersOpenByDoubleClickOrEnter)
{
    std::string inSub, backUp, destInner;
    run([&](HWND d) {
        SendDlgItemMessage(d, kSourceList, LB_SETSEL, FALSE, -1);
        const LRESULT sub = SendDlgItemMessage(
            d, kSourceList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("[sub]"));
        // The double-click message carries no item; the dialog acts on the selected entry, so the
        // selection has to be made first.
        SendDlgItemMessage(d, kSourceList, LB_SETSEL, TRUE, sub);
        SendMessage(d, WM_COMMAND, MAKEWPARAM(kSourceList, LBN_DBLCLK), 0);
        inSub = dlgText(d, kSourceFolder);
        // Entering the folder refilled the list, so the index of "[..]" is looked up afresh and
        // not carried over from before.
        const LRESULT up = SendDlgItemMessage(
            d, kSourceList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("[..]"));
        SendDlgItemMessage(d, kSourceList, LB_SETSEL, TRUE, up);
        SendMessage(d, WM_COMMAND, MAKEWPARAM(kSourceList, LBN_DBLCLK), 0);
        backUp = dlgText(d, kSourceFolder);
        HWND list = GetDlgItem(d, kDestList);
        const LRESULT inner
            = SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("[inner]"));
        SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(inner), 0);
        // Without this answer the dialog manager would keep Enter for the default button, and a
        // real key press would not reach the list. The key message below is sent to the list
        // directly and would not show that.
        EXPECT_EQ(SendMessage(list, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
        SendMessage(list, WM_KEYDOWN, VK_RETURN, 0);
        destInner = dlgText(d, kDestFolder);
        press(d, IDCANCEL);
    });
    EXPECT_EQ(inSub, dir + "/source/sub");
    EXPECT_EQ(backUp, dir + "/source");
    EXPECT_EQ(destInner, dir + "/dest/inner");
    // Cancel keeps the folders reached.
    EXPECT_EQ(storedText("DestPath"), dst + "inner/");
}

// The program's menu item "Batch Conversion..." (module VTFILE32) opens
// the dialog.
TEST_F(BatchDialog, menuItemOfTheProgramOpensTheDialog)
{
    // The menu is loaded first so that the command belonging to the module can be found by its
    // library name.
    HMENU bar = MenuFileReader(menuFilePath("Complete.mnu").c_str());
    ASSERT_NE(bar, nullptr);
    const int command = FindMenuCommand("VTFILE32.DLL", 0);
    ASSERT_GT(command, 0);
    std::string title;
    // The responder is set directly instead of through run, because here the program itself calls
    // the tool's entry.
    vtsys::harness::setDialogResponder([&](HWND d) {
        char caption[128] = {};
        GetWindowText(d, caption, sizeof caption);
        title = caption;
        press(d, IDCANCEL);
    });
    // Returns once the dialog has been closed, so the caption is known by the next line.
    SendMessage(frame, WM_COMMAND, static_cast<WPARAM>(command), 0);
    EXPECT_EQ(title, "Batch Conversion");
    DestroyMenu(bar);
}

} // namespace batchdlg_test
