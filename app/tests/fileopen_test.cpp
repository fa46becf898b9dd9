// Opening and saving image files from the main program.
#include "vtproto/appmsg.h"
#include "ui/command.h"
#include "corimg.h"
#include "ui/fileopen.h"
#include "frame_fixture.h"
#include "ui/imagewin.h"
#include "ui/progress.h"
#include "model/record.h"
#include "requests/state.h"
#include "model/settings.h"
#include "ui/statusbar.h"

#include <vtsys/harness.h>
#include <vtutil/basicstr.h>
#include <vtsys/winshare.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Event codes in the order they arrive. The listener is a plain function with no pointer to the
// fixture among its parameters, so it can only reach the running test through a variable at file
// scope.
std::vector<UINT> g_events;

int WINAPI openListener(HWND, int, int, UINT event, WPARAM, LPARAM)
{
    g_events.push_back(event);
    return 0;
}

class FileOpen : public ::testing::Test {
protected:
    // The frame comes first because the listener is registered on it, and the assertion ends the
    // set-up if the frame cannot be opened. Settings and the recent list outlive a single test, so
    // they are put back to known values here: without that, entries added by an earlier test would
    // shift the indexes that later tests check.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        RegisterImageDocumentTemplates();
        programSettings().prfWsPrefix = "New";
        programSettings().prfPromptClose = 1;
        for (RecentFileEntry& e : programSettings().recentFiles)
            e = RecentFileEntry {};
        SetNoRecentFiles(false);
        const char* base = std::getenv("XDG_DATA_HOME");
        // The process number keeps test programs that run at the same time apart. Tests within one
        // process share the folder, and nothing here empties it, so a test that proves a file was
        // written removes that file first.
        folder = std::string(base && *base ? base : "/tmp") + "/fileopen-" + std::to_string(getpid());
        mkdir(folder.c_str(), 0700);
        // Emptied before the listener is registered, so a test sees just the events sent from then
        // on.
        g_events.clear();
        RegisterToolClient(frame, CLIENT_TYPE_ALL, &openListener);
        SetRecordingFlag(1);
        ResetStatementBuffer();
    }
    // The responders and hooks are global, and several responders capture a test's local variables
    // by reference. They have to go before another test could call them with those variables gone.
    // The message box responder is not among them, so a test that sets one has to clear it itself.
    void TearDown() override
    {
        vtsys::harness::setFileDialogResponder(nullptr);
        vtsys::harness::setDialogResponder(nullptr);
        SetProgressStepHook(nullptr);
        SetRecordingFlag(0);
        ClearToolEventTable();
        closeMainFrame(frame);
        SetImageWindowHooks({});
        SetOpenImageFileHook(nullptr);
    }
    // A grey image saved as a TIFF file under `name`; the path.
    std::string writeTiff(const std::string& name, int width = 32, int height = 24)
    {
        const std::string path = folder + "/" + name;
        const int image = CorImgCreate(width, height, IMC_GRAY, 0);
        CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(path.c_str()));
        CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>("tif,0"));
        // The corners are inclusive, hence the minus one: 32 x 24 pixels give {0, 0, 31, 23}.
        const LONG rect[4] = {0, 0, width - 1, height - 1};
        const LONG result = StdFilePutForTest(image, rect);
        CorImgFree(image);
        // An empty path reports a failed save, so callers check for it before using the file. The
        // image is freed either way.
        return result == 0 ? path : std::string();
    }
    static LONG StdFilePutForTest(int image, const LONG* rect);
    static std::string name(HWND view)
    {
        char text[300] = {};
        GetWindowName(view, text, sizeof text);
        return text;
    }
    // Tells only whether the event came at least once, not how often or in what order.
    static bool seen(UINT event)
    {
        for (UINT e : g_events)
            if (e == event)
                return true;
        return false;
    }
    HWND frame = nullptr;
    std::string folder;
};

} // namespace

#include "vtfile32.h"

// Defined down here because StdFilePut needs the header included just above. It passes the main
// window, which SetUp has opened by the time a test calls this.
LONG FileOpen::StdFilePutForTest(int image, const LONG* rect)
{
    return StdFilePut(GetMainWindow(), 0, image, rect, nullptr);
}

namespace {

TEST(LoadStatement, NamesTheFileOrTheSetItCameFrom)
{
    // A null member means that this piece of information is not attached to the image, so each row
    // shows which source the statement is built from.
    struct Case {
        const char* file;
        const int32_t* set;
        const int32_t* preview;
        const char* expected;
    };
    // The third number selects the statement: with 1 it is left out and VtSeqOpen(...,4,10) is
    // recorded, with 3 it becomes the last argument of VtSeqOpenEx(...,4,10,3).
    const int32_t once[3] = {4, 10, 1};
    const int32_t every3[3] = {4, 10, 3};
    const int32_t preview[4] = {1, 2, 3, 4};
    const Case cases[] = {
        {"/d/a.tif", nullptr, nullptr, "VtWsLoad(\"/d/a.tif\",\"tif\")"},
        {nullptr, once, nullptr, "VtSeqOpen(\"/d/set.tif\",\"tif\",4,10)"},
        {nullptr, every3, nullptr, "VtSeqOpenEx(\"/d/set.tif\",\"tif\",4,10,3)"},
        {nullptr, nullptr, preview, "VtWsLoadPreview(\"/d/set.tif\",\"tif\",1,2,3,4)"},
        {nullptr, nullptr, nullptr, "VtWsLoad(\"/d/set.tif\",\"tif\")"},
    };
    // These tests run without the fixture, so they switch recording on and off themselves.
    SetRecordingFlag(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const int image = CorImgCreate(4, 4, IMC_GRAY, 0);
        // Only the part before the comma reaches the statement: "tif,lzw" is recorded as "tif".
        CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>("tif,lzw"));
        if (c.file)
            CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(c.file));
        const char setName[] = "/d/set.tif";
        // Attached in every row, also in the one with a file name of its own. That row expects
        // /d/a.tif, so the image's file name wins over the set's name. The size includes the
        // terminating zero.
        CorImgSetData(image, setName, sizeof setName, -927);
        if (c.set)
            CorImgSetData(image, c.set, 3 * sizeof(int32_t), -890);
        if (c.preview)
            CorImgSetData(image, c.preview, 4 * sizeof(int32_t), -928);
        ResetStatementBuffer();
        RecordLoadStatement(image);
        EXPECT_EQ(RecordedText(), std::string("\tret = ") + c.expected + "\n");
        CorImgFree(image);
    }
    SetRecordingFlag(0);
}

// The macro plays a recorded load back with the name its literal reads as.
TEST(LoadStatement, NamesWithQuotesTabsAndOtherScriptsReadBackWhole)
{
    // Each name holds something that could break a string literal: a quote, a quote and bracket
    // that would end the call and begin another statement, a tab, UTF-8 bytes beyond ASCII, and a
    // line break.
    const std::string names[] = {"a\"b.tif", "/d/\") : Kill(\"*.*\") '.tif", "/d/tab\there.tif",
        "/d/Zelle \xC3\xBC \xE6\x97\xA5.tif", "/d/line\nbreak.tif"};
    SetRecordingFlag(1);
    // Both sources of the name are tried, since the set's name and the image's own file name lead
    // to different statements.
    for (const bool fromSet : {false, true}) {
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            const int image = CorImgCreate(4, 4, IMC_GRAY, 0);
            CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>("tif,lzw"));
            if (fromSet) {
                CorImgSetData(image, name.c_str(), static_cast<LONG>(name.size() + 1), -927);
                const int32_t set[3] = {4, 10, 1};
                CorImgSetData(image, set, sizeof set, -890);
            } else {
                CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(name.c_str()));
            }
            ResetStatementBuffer();
            RecordLoadStatement(image);
            const std::string text = RecordedText();
            const std::string head = fromSet ? "\tret = VtSeqOpen(" : "\tret = VtWsLoad(";
            ASSERT_EQ(text.rfind(head, 0), 0u) << text;
            // Exactly one line break, the one that ends the statement: a break inside the name
            // must not appear raw, or the statement would be split in two.
            ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
            // Reading starts right after the opening bracket. Each KsBasicReadString call moves
            // pos past the literal it read, so the comma, the format and the rest of the statement
            // can be checked in turn.
            size_t pos = head.size();
            std::string file, format;
            ASSERT_TRUE(KsBasicReadString(text, pos, file)) << text;
            EXPECT_EQ(file, name);
            ASSERT_EQ(text.substr(pos, 1), ",") << text;
            ++pos;
            ASSERT_TRUE(KsBasicReadString(text, pos, format)) << text;
            EXPECT_EQ(format, "tif");
            EXPECT_EQ(text.substr(pos), fromSet ? ",4,10)\n" : ")\n");
            CorImgFree(image);
        }
    }
    SetRecordingFlag(0);
}

TEST_F(FileOpen, FileOpenLoadsTheChosenFilesAndRecordsEach)
{
    const std::string a = writeTiff("a.tif");
    const std::string b = writeTiff("b.tif");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog&) {
        return std::vector<std::string> {a, b};
    });
    OpenImageFiles();
    EXPECT_EQ(GetImageWindowCount(), 2);
    const std::string text = RecordedText();
    EXPECT_NE(text.find("VtWsLoad(\"" + a + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("VtWsLoad(\"" + b + "\""), std::string::npos) << text;
    EXPECT_TRUE(seen(TE_FILE_BATCH));
    EXPECT_TRUE(seen(TE_IMAGE_LIST_CHANGED));
    // The newest entry comes first, so b, opened last, is at index 0 and a at index 1.
    EXPECT_EQ(GetRecentFilePath(0), b);
    EXPECT_EQ(GetRecentFilePath(1), a);
}

TEST_F(FileOpen, CancellingTheDialogStillTellsTheImageListChanged)
{
    vtsys::harness::setFileDialogResponder(
        [](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {}; });
    OpenImageFiles();
    EXPECT_EQ(GetImageWindowCount(), 0);
    EXPECT_TRUE(seen(TE_IMAGE_LIST_CHANGED));
    EXPECT_FALSE(seen(TE_FILE_BATCH));
}

TEST_F(FileOpen, SaveWritesTheFileAndSaveAsRenamesTheWindow)
{
    const std::string path = folder + "/saved.tif";
    std::remove(path.c_str());
    const int image = CorImgCreate(16, 16, IMC_GRAY, 0);
    CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(path.c_str()));
    CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>("tif,0"));
    HWND view = OpenImageWindow(nullptr, image, nullptr, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(SaveImageWindow(view), 0);
    struct stat st { };
    EXPECT_EQ(stat(path.c_str(), &st), 0);

    const std::string other = folder + "/other.tif";
    vtsys::harness::setFileDialogResponder(
        [&](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {other}; });
    // No window is passed, so this relies on the one just opened being the active window.
    EXPECT_EQ(SaveImageAs(), 0);
    EXPECT_EQ(name(view), "other.tif");
    EXPECT_EQ(stat(other.c_str(), &st), 0);
}

TEST_F(FileOpen, RecentFilesReopenAndAMissingOneIsRemoved)
{
    const std::string a = writeTiff("recent.tif");
    ASSERT_FALSE(a.empty());
    // Added first, so the next call pushes it to index 1 and the existing file takes index 0.
    AddRecentFile((folder + "/gone.tif").c_str(), -1);
    AddRecentFile(a.c_str(), -1);
    // 150 opens index 0 and 151 index 1, while the recorded statement counts from one:
    // VtWsLoadNumber(1).
    HWND view = OpenRecentFile(150);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(name(view), "recent.tif");
    EXPECT_NE(RecordedText().find("VtWsLoadNumber(1)"), std::string::npos);

    EXPECT_EQ(OpenRecentFile(151), nullptr);
    EXPECT_EQ(GetRecentFilePath(0), a);
    EXPECT_EQ(GetRecentFilePath(1), "");
}

TEST_F(FileOpen, DroppedFilesOpenThroughTheDocumentAndJoinTheRecentFiles)
{
    const std::string a = writeTiff("dropped.tif");
    ASSERT_FALSE(a.empty());
    // The result counts the files that opened: one of the two, as the missing one neither counts
    // nor stops the other.
    EXPECT_EQ(OpenDroppedFileList({a, folder + "/missing.tif"}), 1);
    EXPECT_EQ(GetImageWindowCount(), 1);
    EXPECT_EQ(GetRecentFilePath(0), a);
    HWND view = GetActiveImageWindow();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetImageWindowRecord(view)->opening, 0);
}

TEST_F(FileOpen, AFileHandedOverByAtomOpensWithoutRecording)
{
    const std::string a = writeTiff("atom.tif");
    ASSERT_FALSE(a.empty());
    ResetStatementBuffer();
    const ATOM atom = GlobalAddAtom(a.c_str());
    // SendMessage returns only after the frame has handled the message, so the results can be
    // checked at once.
    SendMessage(frame, MSG_OPEN_FILE_ATOM, atom, 0);
    EXPECT_EQ(GetImageWindowCount(), 1);
    EXPECT_EQ(RecordedText(), "");
    // The receiver deletes the atom once it has read the path, so the sender must not delete it
    // again.
    EXPECT_EQ(GlobalFindAtom(a.c_str()), 0);
}

// Files handed over one by one while no image window is active (the frame
// lost the focus to the terminal that started the later programs): each
// opens where no visible window sits, never hidden exactly under another.
TEST_F(FileOpen, HandedOverFilesNeverOpenExactlyOnAVisibleWindow)
{
    std::vector<POINT> corners;
    for (int i = 0; i < 4; ++i) {
        const std::string path = writeTiff("handed" + std::to_string(i) + ".tif");
        ASSERT_FALSE(path.empty());
        SetActiveImageWindow(nullptr);
        SendMessage(frame, MSG_OPEN_FILE_ATOM, GlobalAddAtom(path.c_str()), 0);
        ASSERT_EQ(GetImageWindowCount(), i + 1);
    }
    HWND views[8] = {};
    const int count = ListImageWindows(nullptr, views, 8);
    ASSERT_EQ(count, 4);
    for (int i = 0; i < count; ++i) {
        // The view's parent is the window that gets placed on the screen, so its corner is the one
        // compared.
        HWND child = GetParent(views[i]);
        ASSERT_TRUE(GetWindowLong(child, GWL_STYLE) & WS_VISIBLE);
        RECT r {};
        GetWindowRect(child, &r);
        // Only the corners of windows already visited are compared, which still covers every pair
        // once.
        for (const POINT& p : corners)
            EXPECT_FALSE(p.x == r.left && p.y == r.top) << "window " << i << " at " << r.left << "," << r.top;
        corners.push_back(POINT {r.left, r.top});
    }
}

TEST_F(FileOpen, ClosingAllWithSaveAllSavesEveryModifiedWindowAskingOnce)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        const std::string path = folder + "/all" + std::to_string(i) + ".tif";
        std::remove(path.c_str());
        paths.push_back(path);
        const int image = CorImgCreate(8, 8, IMC_GRAY, 0);
        CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(path.c_str()));
        CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>("tif,0"));
        ASSERT_NE(OpenImageWindow(nullptr, image, nullptr, 0), nullptr);
        CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    }
    // Three modified windows but one dialog: the single click has to answer for all of them.
    int asked = 0;
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        ++asked;
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(1008, BN_CLICKED), 0);
    });
    EXPECT_EQ(CloseAllImages(), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(GetImageWindowCount(), 0);
    struct stat st { };
    for (const std::string& path : paths)
        EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
}

TEST_F(FileOpen, YesSavesTheWindowAndClosesIt)
{
    const std::string path = folder + "/yes.tif";
    std::remove(path.c_str());
    const int image = CorImgCreate(8, 8, IMC_GRAY, 0);
    CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(path.c_str()));
    CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>("tif,0"));
    HWND view = OpenImageWindow(nullptr, image, nullptr, 0);
    CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    vtsys::harness::setDialogResponder(
        [](HWND dialog) { SendMessage(dialog, WM_COMMAND, MAKEWPARAM(1007, BN_CLICKED), 0); });
    EXPECT_EQ(QueryCloseImage(view, nullptr), 1);
    // The view is closed by now and serves only as a key; a null record shows that its window is
    // gone.
    EXPECT_EQ(GetImageWindowRecord(view), nullptr);
    struct stat st { };
    EXPECT_EQ(stat(path.c_str(), &st), 0);
}

TEST_F(FileOpen, ReloadReadsTheFileAgainAfterAsking)
{
    const std::string a = writeTiff("reload.tif");
    ASSERT_FALSE(a.empty());
    HWND view = OpenImageFile(nullptr, a.c_str(), nullptr, 0, nullptr);
    ASSERT_NE(view, nullptr);
    const int image = GetImageWindowRecord(view)->image;
    CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    ResetStatementBuffer();
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDNO; });
    // Refusing and reloading both return 0, so the recorded text and the modified flag tell them
    // apart.
    EXPECT_EQ(ReloadImageWindow(view), 0);
    EXPECT_EQ(RecordedText(), "");
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDYES; });
    EXPECT_EQ(ReloadImageWindow(view), 0);
    vtsys::harness::setMessageBoxResponder(nullptr);
    EXPECT_EQ(RecordedText(), "\tret = VtWsReload()\n");
    // Starts at 1 so that the check fails if the call leaves it untouched. The image handle was
    // read before the reload, so the reload has to keep it valid.
    LONG modified = 1;
    CorImgControl(image, COR_CTL_MODIFIED, 0, 0, &modified);
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(ReloadImageWindow(nullptr), -6);
}

std::vector<std::string> g_begun;
// Notes the title of each progress that begins, then passes the call on, so the program's own
// progress display and state go on working.
int WINAPI watchingProgress(int code, LPARAM a, LPARAM b, LPARAM c)
{
    if (code == PROGRESS_BEGIN)
        g_begun.push_back(c ? reinterpret_cast<const char*>(c) : "");
    return AppProgressCallback(code, a, b, c);
}
// A nonzero answer cancels: step 1 returns 0 and goes on, step 2 returns 1 and stops.
int cancelAtSecond(int count)
{
    return count >= 2 ? 1 : 0;
}

TEST_F(FileOpen, SixFilesShowProgressThatCanBeCancelledBetweenFiles)
{
    BindStatusBar(frame);
    CreateStatusBar(frame);
    const ProgressCallback previous = GetProgressCallback();
    SetProgressCallback(&watchingProgress);
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i)
        files.push_back(writeTiff("many" + std::to_string(i) + ".tif"));
    auto choose = [](std::vector<std::string> chosen) {
        // Captured by value, because the parameter is gone once choose returns while the responder
        // is called later.
        vtsys::harness::setFileDialogResponder([chosen](const vtsys::harness::ShownFileDialog&) { return chosen; });
    };
    const std::string batchText = "Opening several images...";
    g_begun.clear();
    choose({files.begin(), files.begin() + 5});
    OpenImageFiles();
    EXPECT_EQ(GetImageWindowCount(), 5);
    // Five files stay below the limit for the batch progress; the six chosen next reach it.
    EXPECT_EQ(std::count(g_begun.begin(), g_begun.end(), batchText), 0);
    CloseAllImages();

    g_begun.clear();
    SetProgressStepHook(&cancelAtSecond);
    choose(files);
    OpenImageFiles();
    // Exactly one entry: the batch begins once and no file begins a progress of its own within it.
    EXPECT_EQ(g_begun, std::vector<std::string> {batchText});
    // The cancel at step 2 leaves the two files already opened in place and skips the other four.
    EXPECT_EQ(GetImageWindowCount(), 2);
    EXPECT_FALSE(GetProgressState().busy);
    SetProgressCallback(previous);
}

} // namespace
