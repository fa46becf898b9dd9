// Image windows: the record, document ids, names, closing with the save
// prompt, recent files, finding neighbours and the placement of new and
// tiled windows.
#include "ui/command.h"
#include "vtproto/appmsg.h"
#include "corimg.h"
#include "frame_fixture.h"
#include "ui/imagewin.h"
#include "ui/macromsg.h"
#include "model/record.h"
#include "requests/state.h"
#include "model/settings.h"
#include "ui/statusbar.h"
#include "vtmcall32.h"
#include "ui/zoom.h"
#include "model/programinfo.h"
#include "vtproto/apprequest.h"
#include "vtproto/toolproto.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Opens image windows in a main frame and checks the records, ids, names, recorded statements and
// sizes that follow. SetUp fixes the preferences, empties the recent files and turns recording on,
// so a test sets only the preference it depends on. Images go in through image() and open();
// results are read back from the view's record, the statement buffer or the image itself. A dialog
// responder has to be installed before the action that asks. TearDown closes the frame and expects
// no image window to be left, because the window count and the document ids are shared by the
// whole process.
class ImageWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        RegisterImageDocumentTemplates();
        ProgramSettings& prefs = programSettings();
        prefs.prfWsZoomFit = 1;
        prefs.prfWsTopLeft = 0;
        prefs.prfPromptClose = 1;
        prefs.prfWsPrefix = "New";
        prefs.prfTileResetZoom = prefs.prfTileCompact = prefs.prfTileSameSize = prefs.prfTileReorder = 0;
        for (RecentFileEntry& e : prefs.recentFiles)
            e = RecentFileEntry {};
        SetNoRecentFiles(false);
        SetScriptRunFlag(0);
        SetRecordingFlag(1);
        ResetStatementBuffer();
        vtsys::harness::clearShownDialogs();
        vtsys::harness::clearShownMessageBoxes();
    }
    void TearDown() override
    {
        // The responder of answerCloseQuery captures this fixture, so it has to be gone before the
        // fixture is.
        vtsys::harness::setDialogResponder(nullptr);
        vtsys::harness::setMessageBoxResponder(nullptr);
        SetRecordingFlag(0);
        SetScriptRunFlag(0);
        ClearToolEventTable();
        closeMainFrame(frame);
        EXPECT_EQ(GetImageWindowCount(), 0);
        // Other tests run the main frame without image windows.
        SetImageWindowHooks({});
        SetOpenImageFileHook(nullptr);
    }
    // A test does not free a handle it gives to open(); only images that never get a window are
    // freed by hand, as in the recent files test.
    static int image(int width = 64, int height = 48, int type = IMC_GRAY, const char* file = nullptr)
    {
        const int img = CorImgCreate(width, height, type, 0);
        if (file)
            CorImgControl(img, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(file));
        return img;
    }
    // With a null title the window is named after the image's file, or after the prefix and a
    // number when there is no file.
    static HWND open(int img, const char* title = nullptr) { return OpenImageWindow(nullptr, img, title, 0); }
    static std::string name(HWND view)
    {
        char text[300];
        GetWindowName(view, text, sizeof text);
        return text;
    }
    // The mark is set on the image, not on the record; QueryCloseImage asks its question because
    // of it.
    static void setModified(HWND view)
    {
        CorImgControl(GetImageWindowRecord(view)->image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    }
    // Dialog 229 answered with `answer`; counts how often it was asked.
    void answerCloseQuery(int answer)
    {
        // Each call starts the count again, so asked covers only what happens after the latest
        // answer was chosen.
        asked = 0;
        vtsys::harness::setDialogResponder([this, answer](HWND dialog) {
            ++asked;
            char text[300] = {};
            // The text is read before the answer is sent, while the dialog is still there to be
            // read.
            GetDlgItemText(dialog, 1094, text, sizeof text);
            askedText = text;
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
        });
    }
    static bool recorded(const std::string& statement) { return RecordedText().find(statement) != std::string::npos; }
    HWND frame = nullptr;
    int asked = 0;
    std::string askedText;
};

TEST(ImageWindowRecord, AllocationGivesTheDefaultsAndThePrintBlockLayout)
{
    // Compared with the count found here, not with zero, so the test checks only the step up and
    // the step back.
    const int before = GetImageWindowCount();
    ImageWindowRecord* r = AllocImageWindowRecord();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(GetImageWindowCount(), before + 1);
    EXPECT_EQ(r->image, -1);
    EXPECT_EQ(r->zoom, 1);
    EXPECT_EQ(r->aoiStale, 1);
    EXPECT_EQ(r->opening, 1);
    EXPECT_EQ(r->aoiType, 0);
    EXPECT_EQ(r->rectSet + r->ellipseSet + r->irregularSet, 0);
    EXPECT_EQ(r->view, nullptr);
    EXPECT_EQ(r->title[0], '\0');
    for (const UndoSlot& slot : r->undoSlots) {
        EXPECT_EQ(slot.kind, -1);
        EXPECT_EQ(slot.handle, -1);
        EXPECT_EQ(slot.undone, 0);
        EXPECT_EQ(slot.menuText, nullptr);
    }
    // The print tool reads the block whole as this record.
#pragma pack(push, 4)
    struct PrintBlock {
        float f0;
        int32_t i1;
        float f2;
        uint32_t w3;
        double d[4];
        int32_t a, b, c;
        int16_t s1, s2;
        int32_t e, f;
    };
#pragma pack(pop)
    // The first four fields take 16 bytes, the doubles 32, the three integers 12, the two shorts 4
    // and the last two integers 8: 72 bytes, or 18 words of four.
    static_assert(sizeof(PrintBlock) == 18 * 4);
    PrintBlock block;
    std::memcpy(&block, r->printBlock, sizeof block);
    EXPECT_EQ(block.f0, 0.0f);
    EXPECT_EQ(block.i1, 1);
    EXPECT_EQ(block.f2, 0.0f);
    EXPECT_EQ(block.w3, 0u);
    for (double d : block.d)
        EXPECT_EQ(d, 0.0);
    EXPECT_EQ(block.a, 0);
    EXPECT_EQ(block.b, 1);
    EXPECT_EQ(block.c, 0);
    EXPECT_EQ(block.s1, 0);
    EXPECT_EQ(block.s2, 0);
    EXPECT_EQ(block.e, 0);
    EXPECT_EQ(block.f, 1);
    // The layout tools read from the address of originX.
    EXPECT_EQ(reinterpret_cast<char*>(&r->originY) - reinterpret_cast<char*>(&r->originX), 4);
    // Four 4-byte words lie from originX to displayRect, so a field added or widened between them
    // fails here.
    EXPECT_EQ(reinterpret_cast<char*>(&r->displayRect) - reinterpret_cast<char*>(&r->originX), 16);
    FreeImageWindowRecord(r);
    EXPECT_EQ(GetImageWindowCount(), before);
}

// Stands in for the dye tool: the choice writes its dye name into the
// caller's buffer, the apply reads it back.
std::string g_appliedDye;
// Answers 0 when the request carries a text argument and -7 when it does not. Argument 0 is one
// buffer used in both directions.
LRESULT CALLBACK dyeToolHost(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != MSG_MACRO_REQUEST)
        return DefWindowProc(window, message, wParam, lParam);
    const auto* request = reinterpret_cast<const MacroRequest*>(lParam);
    char* name = MacroArgText(request, 0);
    if (!name)
        return -7;
    // Any command but 10010 counts as the apply. The name holds quotes, a tab and a two-byte UTF-8
    // letter, so each has to survive the way into a text literal.
    if (request->command == 10010)
        std::strcpy(name, "Alexa \"488\"\t\xC3\xA9");
    else
        g_appliedDye = name;
    return 0;
}

TEST_F(ImageWindows, TheAppliedDyeIsRecordedAsATextLiteral)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = dyeToolHost;
    wc.lpszClassName = "VtDyeToolHostTest";
    RegisterClass(&wc);
    HWND host = CreateWindow("VtDyeToolHostTest", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(InitIpc(host, nullptr), 1);
    HWND view = open(image());
    ASSERT_NE(view, nullptr);
    // Emptied after the opening, so the whole buffer can be compared below and not just searched.
    ResetStatementBuffer();
    g_appliedDye.clear();
    // This one command runs both requests: the choice fills the buffer, and the apply brings the
    // same text back to the host.
    SendMessage(view, WM_COMMAND, 1088, 0);
    CloseIpc();
    DestroyWindow(host);
    EXPECT_EQ(g_appliedDye, "Alexa \"488\"\t\xC3\xA9");
    // Each quote in the name is doubled. The tab ends the first literal and is joined on as
    // Chr(9), then a second literal carries the UTF-8 bytes unchanged.
    EXPECT_EQ(RecordedText(), "\tret = VtDyeApply(\"Alexa \"\"488\"\"\" & Chr(9) & \"\xC3\xA9\", APPLYTO_IMAGE, 1)\n");
    EXPECT_EQ(CloseAllImages(), 1);
}

TEST_F(ImageWindows, AWindowWithFewerThanTwentyExtraBytesHasNoRecord)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = DefWindowProc;
    wc.cbWndExtra = 16;
    wc.lpszClassName = "ImageWinTestSmall";
    wc.hInstance = AppInstance();
    RegisterClass(&wc);
    HWND small
        = CreateWindow("ImageWinTestSmall", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, AppInstance(), nullptr);
    ASSERT_NE(small, nullptr);
    // The size of the extra bytes decides: 16 is one four-byte word short of 20, so the lookup
    // gives null instead of reading words the class does not have. A null handle gives null too.
    EXPECT_EQ(GetImageWindowRecord(small), nullptr);
    EXPECT_EQ(GetImageWindowRecord(nullptr), nullptr);
    DestroyWindow(small);
}

TEST_F(ImageWindows, OpeningGivesARecordInTheViewsFirstWord)
{
    const int img = image(80, 60);
    HWND view = open(img);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetClassLong(view, GCL_CBWNDEXTRA), 20);
    ImageWindowRecord* r = GetImageWindowRecord(view);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->view, view);
    EXPECT_EQ(r->image, img);
    EXPECT_EQ(r->docId, 0);
    // The allocation sets this to 1; a finished opening has to leave 0.
    EXPECT_EQ(r->opening, 0);
    EXPECT_EQ(FindFrameOfView(view), GetParent(view));
    EXPECT_EQ(GetActiveImageWindow(), view);
    // SetUp turned recording on, and opening has to hand the flag back unchanged.
    EXPECT_EQ(GetRecordingFlag(), 1);
}

TEST_F(ImageWindows, AViewClassWithTheWrongExtraBytesIsRegisteredAgain)
{
    // RegisterClass fails for a name already in use, so the class of an earlier test goes first.
    // The result is not checked, since the class may not exist yet.
    UnregisterClass(IMAGE_VIEW_CLASS, AppInstance());
    WNDCLASS wc {};
    wc.lpfnWndProc = DefWindowProc;
    wc.cbWndExtra = 16;
    wc.lpszClassName = IMAGE_VIEW_CLASS;
    wc.hInstance = AppInstance();
    ASSERT_TRUE(RegisterClass(&wc));
    HWND view = open(image());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetClassLong(view, GCL_CBWNDEXTRA), 20);
    EXPECT_NE(GetImageWindowRecord(view), nullptr);
}

TEST_F(ImageWindows, TagMinus907GivesTheStartingZoom)
{
    // With the fit preference on, the size of the workspace could change the zoom and hide the
    // value from the tag.
    programSettings().prfWsZoomFit = 0;
    const int img = image();
    // Negative factors reduce: -4 shows a quarter of the size, which the status text calls 25%.
    const int32_t zoom = -4;
    CorImgSetData(img, &zoom, sizeof zoom, -907);
    HWND view = open(img);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetImageWindowRecord(view)->zoom, -4);
}

TEST_F(ImageWindows, DocumentIdsCountUpAndStartAgainWhenTheLastWindowCloses)
{
    std::vector<HWND> views;
    for (int i = 0; i < 3; ++i)
        views.push_back(open(image()));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetImageWindowRecord(views[static_cast<size_t>(i)])->docId, i);
    // The counter holds the next id to give: after 0, 1 and 2 it stands at 3. It goes back to 0
    // once no window is left.
    EXPECT_EQ(GetDocumentIdCounter(), 3);
    EXPECT_EQ(CloseAllImages(), 1);
    EXPECT_EQ(GetImageWindowCount(), 0);
    EXPECT_EQ(GetDocumentIdCounter(), 0);
    EXPECT_EQ(GetImageWindowRecord(open(image()))->docId, 0);
}

TEST_F(ImageWindows, AfterTheWrapIdsOfOpenWindowsAreSkipped)
{
    HWND a = open(image());
    HWND b = open(image());
    ASSERT_EQ(GetImageWindowRecord(b)->docId, 1);
    // Puts the counter at its top without opening that many windows. The next window takes the
    // maximum and the counter wraps to 0; the one after passes over 0 and 1 and gets 2.
    SetDocumentIdCounter(IMAGEWIN_DOC_ID_MAX);
    HWND c = open(image());
    EXPECT_EQ(GetImageWindowRecord(c)->docId, IMAGEWIN_DOC_ID_MAX);
    EXPECT_EQ(GetDocumentIdCounter(), 0);
    // 0 and 1 still name a and b.
    HWND d = open(image());
    EXPECT_EQ(GetImageWindowRecord(d)->docId, 2);
    EXPECT_EQ(GetImageWindowRecord(a)->docId, 0);
    HWND found = nullptr;
    ASSERT_EQ(FindWindowByDocId(&found, 2), 1);
    EXPECT_EQ(found, d);

    // A freed id is handed out again.
    VtDocClose(a);
    // Other windows are still open, so the counter is put back by hand. Id 0 is free again while b
    // keeps 1.
    SetDocumentIdCounter(0);
    EXPECT_EQ(TakeNextDocumentId(), 0);
}

TEST_F(ImageWindows, TheSameFileOpenedAgainGetsANumberedName)
{
    HWND first = open(image(64, 48, IMC_GRAY, "/data/a.tif"));
    HWND second = open(image(64, 48, IMC_GRAY, "/data/a.tif"));
    HWND third = open(image(64, 48, IMC_GRAY, "/data/a.tif"));
    EXPECT_EQ(name(first), "a.tif");
    EXPECT_EQ(name(second), "a.tif:2");
    EXPECT_EQ(name(third), "a.tif:3");
    char caption[300] = {};
    GetWindowText(GetParent(third), caption, sizeof caption);
    // The caption adds a suffix to the name, while GetWindowName gives the name alone.
    EXPECT_STREQ(caption, "a.tif:3 (1/1)");

    // The names in use are now a.tif, a.tif:5 and a.tif:3. The next one gets 6, one above the
    // highest, although 2 is free. The backslash path counts as the same file name.
    SetWindowName(second, "a.tif:5");
    EXPECT_EQ(name(open(image(64, 48, IMC_GRAY, "C:\\data\\a.tif"))), "a.tif:6");

    std::string out;
    // A result of 0 means the title was not in use, and it comes back without a number.
    EXPECT_EQ(MakeUniqueTitle("b.tif", out), 0);
    EXPECT_EQ(out, "b.tif");
}

TEST_F(ImageWindows, ACopyNumberIsPartOfTheName)
{
    const int img = image(64, 48, IMC_GRAY, "/data/a.tif");
    // The stored copy number counts from 0 and the name from 1, so 0 shows as (1).
    const int16_t copy = 0;
    CorImgSetData(img, &copy, sizeof copy, -913);
    EXPECT_EQ(name(open(img)), "a.tif (1)");
    // The number is the document id: a.tif took 0, so this window is 001. The next line shows that
    // an empty title is treated like a null one.
    EXPECT_EQ(name(open(image())), "New001");
    EXPECT_EQ(name(open(image(), "")), "New002");
}

TEST_F(ImageWindows, TheCloseQueryAnswers)
{
    struct Case {
        int answer;
        int result;
        bool closed;
    };
    const Case cases[] = {{1009, 1, true}, {1010, 1, true}, {IDCANCEL, 0, false}, {1007, 0, false}};
    // The order matters a little: the IDCANCEL round comes after 1010 and is still asked, so 1010
    // on a single close is not remembered.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        HWND view = open(image(64, 48, IMC_GRAY, "/nowhere/x.tif"));
        setModified(view);
        answerCloseQuery(c.answer);
        EXPECT_EQ(QueryCloseImage(view, nullptr), c.result);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(askedText, "Save changes to x.tif?");
        EXPECT_EQ(GetImageWindowRecord(view) == nullptr, c.closed);
        // A window that was kept is closed now. Left open, it would turn the next round's name
        // into x.tif:2 and the expected question would no longer match.
        if (!c.closed) {
            answerCloseQuery(1009);
            EXPECT_EQ(QueryCloseImage(view, nullptr), 1);
        }
    }
}

TEST_F(ImageWindows, AnUnmodifiedWindowClosesWithoutAsking)
{
    HWND view = open(image());
    // This answer would refuse the close, so a window that closes anyway was never asked about.
    answerCloseQuery(IDCANCEL);
    EXPECT_EQ(QueryCloseImage(view, nullptr), 1);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(GetImageWindowRecord(view), nullptr);
    EXPECT_TRUE(recorded("VtDocClose()"));
}

TEST_F(ImageWindows, WhileAMacroRunsAModifiedWindowClosesSilently)
{
    HWND view = open(image());
    setModified(view);
    answerCloseQuery(IDCANCEL);
    // The image is modified and the responder would cancel, so only this flag can let the window
    // close without a question.
    SetScriptRunFlag(1);
    EXPECT_EQ(QueryCloseImage(view, nullptr), 1);
    SetScriptRunFlag(0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(GetImageWindowRecord(view), nullptr);
}

TEST_F(ImageWindows, ClosingAllWithDiscardAllAsksOnce)
{
    for (int i = 0; i < 3; ++i)
        setModified(open(image()));
    answerCloseQuery(1010);
    EXPECT_EQ(CloseAllImages(), 1);
    // Unlike 1009, the answer 1010 holds for the rest of the same CloseAllImages: one question for
    // three modified windows.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(GetImageWindowCount(), 0);
}

TEST_F(ImageWindows, ClosingAllStopsAtCancelAndLeavesTheRestOpen)
{
    for (int i = 0; i < 3; ++i)
        setModified(open(image()));
    answerCloseQuery(IDCANCEL);
    EXPECT_EQ(CloseAllImages(), 0);
    EXPECT_EQ(asked, 1);
    // The cancel comes at the first question, before any window has been closed, so all three
    // remain.
    EXPECT_EQ(GetImageWindowCount(), 3);
    // The next close-all asks again.
    answerCloseQuery(1009);
    EXPECT_EQ(CloseAllImages(), 1);
    // The count started again with the new answer. 1009 speaks for one window only, so three
    // modified windows bring three questions.
    EXPECT_EQ(asked, 3);
}

TEST_F(ImageWindows, TheViewRefusesWmCloseWhenTheQueryRefuses)
{
    HWND view = open(image());
    setModified(view);
    answerCloseQuery(IDCANCEL);
    // WM_CLOSE goes through the same question as QueryCloseImage; on a refusal both the window and
    // its record have to survive.
    SendMessage(view, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(view));
    EXPECT_NE(GetImageWindowRecord(view), nullptr);
    answerCloseQuery(1009);
    SendMessage(view, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(view));
}

TEST_F(ImageWindows, OpeningRecordsTheNewIdOnlyInTheAuditLog)
{
    const char* base = std::getenv("XDG_DATA_HOME");
    // An unset or empty XDG_DATA_HOME falls back to /tmp. The process id keeps runs at the same
    // time in separate folders.
    const std::string folder = std::string(base && *base ? base : "/tmp") + "/imagewin-log-" + std::to_string(getpid());
    mkdir(folder.c_str(), 0700);
    programSettings().prfMacroLogDirectory = folder;
    SetAuditLogging(true);
    ASSERT_EQ(OpenAuditLog(1), 1);
    open(image());
    // The file is read while the log is still open, so lines held in memory have to be written out
    // first.
    FlushAuditLog();
    std::ifstream in(AuditLogFileName(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    CloseAuditLog(1);
    SetAuditLogging(false);
    programSettings().prfMacroLogDirectory.clear();
    const std::string log = text.str();
    // A plain line: the time, a blank and the text, no assignment.
    const size_t at = log.find("' New workspace document ID is 0\r\n");
    ASSERT_NE(at, std::string::npos) << log;
    const size_t lineStart = log.rfind('\n', at);
    const std::string line = log.substr(lineStart == std::string::npos ? 0 : lineStart + 1, at);
    EXPECT_EQ(line.find("ret = "), std::string::npos) << line;
    // The other half of the rule: the remark must not reach the recorded statements, and the
    // recording flag must still be on afterwards.
    EXPECT_EQ(RecordedText().find("New workspace"), std::string::npos);
    EXPECT_EQ(GetRecordingFlag(), 1);
}

TEST_F(ImageWindows, FrameMovesAreRecordedExceptTheOneOfCreation)
{
    HWND view = open(image());
    // Recording was already on when the window opened, so the placing of the new frame could have
    // left a statement; only later moves may.
    EXPECT_FALSE(recorded("VtDocMove"));
    SetWindowPos(GetParent(view), nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(recorded("VtDocMove(10, 20)")) << RecordedText();
}

TEST_F(ImageWindows, RecentFilesMoveToTheTopAndKeepEight)
{
    // The recent files are entered into the frame's own menu, so the test gives it one with a
    // single item, Exit.
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 111, "E&xit");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    SetMenu(frame, bar);

    const int sequence = CorImgCreateEx(8, 8, 4, IMC_GRAY, 0);
    AddRecentFile("/d/one.tif", sequence);
    const int set = image();
    // These three values travel with the image under tag -890, and AddRecentFile keeps them beside
    // the path.
    const int32_t values[3] = {2, 5, 3};
    CorImgSetData(set, values, sizeof values, -890);
    AddRecentFile("  /d/two.tif ", set);
    AddRecentFile("/d/three.tif", -1);
    AddRecentFile("/d/one.tif", -1);
    // Added in the order one, two, three, one: the repeated path moves up instead of appearing
    // twice, which leaves one, three, two. The blanks around two.tif are gone.
    EXPECT_EQ(GetRecentFilePath(0), "/d/one.tif");
    EXPECT_EQ(GetRecentFilePath(1), "/d/three.tif");
    EXPECT_EQ(GetRecentFilePath(2), "/d/two.tif");
    int32_t v[3];
    GetRecentFileValues(0, v);
    // Adding one.tif again with image -1 replaced the values it had from the sequence, while
    // two.tif keeps its own.
    EXPECT_EQ(v[0], -1);
    GetRecentFileValues(2, v);
    EXPECT_EQ(v[0], 2);
    EXPECT_EQ(v[1], 5);
    EXPECT_EQ(v[2], 3);
    char text[100] = {};
    // Command 150 is entry 0, so 151 is entry 1, and its label counts from 1.
    GetMenuString(file, 151, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&2 /d/three.tif");

    AddRecentFile("/d/seq.tif", sequence);
    GetRecentFileValues(0, v);
    // The sequence has no tag -890, so its values are made from the image; the 4 is its number of
    // frames.
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 4);
    EXPECT_EQ(v[2], 1);

    for (int i = 0; i < 8; ++i)
        AddRecentFile(("/d/f" + std::to_string(i)).c_str(), -1);
    EXPECT_EQ(GetRecentFilePath(0), "/d/f7");
    EXPECT_EQ(GetRecentFilePath(7), "/d/f0");
    // Eight entries and Exit; everything older than f0 has been pushed out.
    EXPECT_EQ(GetMenuItemCount(file), 9);

    RemoveRecentFile(0);
    EXPECT_EQ(GetRecentFilePath(0), "/d/f6");
    GetMenuString(file, 150, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&1 /d/f6");
    // The entries below moved up by one, so the last place is empty and its first value reads -1.
    EXPECT_EQ(GetRecentFilePath(7), "");
    GetRecentFileValues(7, v);
    EXPECT_EQ(v[0], -1);

    SetRecentFileSwitch(0);
    AddRecentFile("/d/off.tif", -1);
    SetRecentFileSwitch(1);
    EXPECT_EQ(GetRecentFilePath(0), "/d/f6");
    CorImgFree(sequence);
    CorImgFree(set);
    // Taken off the frame before it is destroyed, because a window destroys the menu it still has.
    // DestroyMenu takes the File popup with it.
    SetMenu(frame, nullptr);
    DestroyMenu(bar);
}

TEST_F(ImageWindows, FindAdjacentWindowWrapsAround)
{
    HWND a = open(image());
    HWND b = open(image());
    HWND c = open(image());
    // 1 asks for the next window and 0 for the one before, here in the order of opening, with the
    // ends joined. A window that shows no image has no neighbour.
    EXPECT_EQ(FindAdjacentWindow(a, 1), b);
    EXPECT_EQ(FindAdjacentWindow(c, 1), a);
    EXPECT_EQ(FindAdjacentWindow(a, 0), c);
    EXPECT_EQ(FindAdjacentWindow(b, 0), a);
    EXPECT_EQ(FindAdjacentWindow(frame, 1), nullptr);
    int16_t id = 0;
    // The comparison ignores case: New001 is the window with id 1. A name not found returns 0 and
    // sets the id to -1.
    EXPECT_EQ(FindDocIdByName(&id, "NEW001"), 1);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(FindDocIdByName(&id, "none"), 0);
    EXPECT_EQ(id, -1);
    HWND views[2] = {};
    // The result is the number of open windows, even when the array has room for fewer.
    EXPECT_EQ(ListImageWindows(nullptr, views, 2), 3);
}

TEST_F(ImageWindows, ANewWindowTooLargeForTheClientIsReducedUnderTheFitPreference)
{
    RECT area {};
    auto* main = dynamic_cast<appfw::MdiFrameWnd*>(appfw::Window::fromHandle(frame));
    ASSERT_NE(main, nullptr);
    GetClientRect(main->mdiClient(), &area);
    const int cw = area.right - area.left;
    ASSERT_GT(cw, 200);

    RECT rect {};
    int zoom = 1;
    ComputeNewWindowRect(&rect, cw * 3, 10, &zoom);
    // At -2 the image would still take 1.5 times the client width, and a third would fill it with
    // no room for the frame; at -4 it takes 0.75.
    EXPECT_EQ(zoom, -4);
    EXPECT_GE(rect.left, area.left);
    EXPECT_GE(rect.top, area.top);
    EXPECT_LT(rect.right, area.right);
    EXPECT_LT(rect.bottom, area.bottom);

    ComputeNewWindowRect(&rect, cw * 40, 10, &zoom);
    // Even a tenth of this image is four times the client width, so -10 is the strongest reduction
    // tried here.
    EXPECT_EQ(zoom, -10);

    programSettings().prfWsZoomFit = 0;
    zoom = 2;
    ComputeNewWindowRect(&rect, cw * 3, 10, &zoom);
    // Without the preference the zoom stays as given, but the window is still cut to the client
    // area.
    EXPECT_EQ(zoom, 2);
    EXPECT_LT(rect.right, area.right);
}

TEST_F(ImageWindows, TilingWithResetZoomReducesWideImages)
{
    MoveWindow(frame, 0, 0, 1200, 900, TRUE);
    ShowWindow(frame, SW_SHOW);
    // The width one tiled window shows at zoom 1 (a window at a zoom that
    // fits its image is no wider than that image, and shows no scroll bar).
    programSettings().prfWsZoomFit = 0;
    // Wider than the 1200 pixel frame, so the image cannot limit the width of the tiled window.
    HWND probe = open(image(4000, 8));
    ArrangeImageWindows();
    RECT client {};
    GetClientRect(probe, &client);
    const int cw = client.right - GetImageWindowRecord(probe)->rulerWidth;
    ASSERT_GT(cw, 800);
    VtDocClose(probe);
    CloseAllImages();

    programSettings().prfTileResetZoom = 1;
    const int scroll = GetSystemMetrics(SM_CXVSCROLL);
    const struct {
        int factor;
        int zoom;
    } cases[] = {{1, 1}, {3, -2}, {4, -4}, {10, -10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        // The width is an exact multiple of the window width less a scroll bar. Factor 3 lies
        // between the steps 2 and 4 and takes the weaker reduction, -2.
        HWND view = open(image(c.factor * cw - c.factor * scroll, 8));
        // Starting from 2 shows that tiling sets the zoom even where the answer is 1.
        GetImageWindowRecord(view)->zoom = 2;
        ArrangeImageWindows();
        EXPECT_EQ(GetImageWindowRecord(view)->zoom, c.zoom);
        CloseAllImages();
    }
    EXPECT_TRUE(recorded("VtAppArrange(DOCS_TILE)"));
}

TEST_F(ImageWindows, AClickAnswersAMacroWaitingForAWindow)
{
    open(image());
    open(image());
    HWND third = open(image());
    // Posted, not sent: the click has to lie in the queue before the request below, which does not
    // return until a window has been picked.
    PostMessage(third, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    const LRESULT answer = SendMessage(frame, MSG_MACRO_MESSAGE, 3, reinterpret_cast<LPARAM>("Click a window"));
    // The answer is the document id of the clicked window, the third to be opened.
    EXPECT_EQ(answer, 2);
    EXPECT_FALSE(IsWaitingForImagePick());
}

std::vector<std::pair<HWND, WPARAM>> g_toolCommands;

// A tool that puts a popup of its own (command 33201) at the top of the
// image window's context menu on the right button.
int WINAPI popupTool(HWND window, int, int, UINT event, WPARAM wParam, LPARAM)
{
    if (event == WM_RBUTTONUP) {
        HMENU popup = CreatePopupMenu();
        AppendMenu(popup, MF_STRING, 33201, "Cut");
        PopupRequest request {window, reinterpret_cast<UINT_PTR>(popup), "Annotation", 10, 10};
        SendMessage(GetMainWindow(), MSG_APP_REQUEST, REQ_ZOOM_MENU, reinterpret_cast<LPARAM>(&request));
        // The popup may have been destroyed along with the menu it was put into; only a handle
        // that is still valid is freed here.
        if (IsMenu(popup))
            DestroyMenu(popup);
        return 1;
    }
    if (event == WM_COMMAND)
        g_toolCommands.emplace_back(window, wParam);
    return 0;
}

// The tool's choice on the context menu comes back to the tool as the
// image window's WM_COMMAND; the window's own choices still zoom.
TEST_F(ImageWindows, AToolsChoiceOnTheContextMenuReachesTheTool)
{
    HWND view = open(image());
    // The registration stays in force until TearDown clears the tool event table.
    ClientRegistration registration {CLIENT_TYPE_FOLLOWS, &popupTool};
    ASSERT_GE(SendMessage(frame, MSG_APP_REQUEST, REQ_REGISTER_CLIENT, reinterpret_cast<LPARAM>(&registration)), 0);
    for (const UINT chosen : {33201u, static_cast<UINT>(ZoomCommandForFactor(2))}) {
        SCOPED_TRACE(chosen);
        g_toolCommands.clear();
        vtsys::harness::setPopupMenuResponder([&](HMENU) { return chosen; });
        vtsys::harness::click(view, 5, 5, 1);
        vtsys::harness::pumpPending();
        // The responder refers to the loop variable, so it is removed before the round ends.
        vtsys::harness::setPopupMenuResponder(nullptr);
        if (chosen == 33201) {
            ASSERT_EQ(g_toolCommands.size(), 1u);
            EXPECT_EQ(g_toolCommands[0].first, view);
            EXPECT_EQ(LOWORD(g_toolCommands[0].second), 33201);
        } else {
            // The tool may see the window's own commands too, but not its own one when it was not
            // chosen.
            for (const auto& [window, command] : g_toolCommands)
                EXPECT_NE(LOWORD(command), 33201);
            EXPECT_EQ(GetImageWindowRecord(view)->zoom, 2);
        }
    }
}

TEST_F(ImageWindows, ResizingAFrameRecordsItsSize)
{
    programSettings().prfWsZoomFit = 0;
    HWND view = open(image(400, 300));
    EXPECT_FALSE(recorded("VtDocSize"));
    SetWindowPos(GetParent(view), nullptr, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER);
    // The recorded size is one more than the frame's in each direction: 120 by 90 gives 121, 91.
    EXPECT_TRUE(recorded("VtDocSize(121, 91)")) << RecordedText();
}

TEST_F(ImageWindows, TheCaptionHoverTextTellsTypeBytesAndZoom)
{
    HWND view = open(image(1000, 10, IMC_GRAY));
    ShowImageSummary(view);
    EXPECT_EQ(GetStatusText(0), ""); // no status bar in this frame
    BindStatusBar(frame);
    CreateStatusBar(frame);
    GetImageWindowRecord(view)->zoom = -4;
    ShowImageSummary(view);
    // One byte for each of 1000 x 10 pixels makes 10,000, and -4 reads as 25%.
    EXPECT_EQ(GetStatusText(0), "8-bit Gray Scale, 10,000 bytes, zoom 25%");
    // While this flag is set, the text ends with the size in pixels instead of the zoom.
    GetImageWindowRecord(view)->activationPending = 1;
    ShowImageSummary(view);
    EXPECT_EQ(GetStatusText(0), "8-bit Gray Scale, 10,000 bytes, 1000 x 10 pixels");
    GetImageWindowRecord(view)->activationPending = 0;
}

} // namespace

namespace {

// A new window at zoom 1 whose image fits the workspace shows all of it:
// nothing is left to scroll to.
TEST_F(ImageWindows, ANewWindowThatFitsShowsTheWholeImage)
{
    const HWND view = open(image(120, 80));
    ASSERT_NE(view, nullptr);
    const ImageWindowRecord* record = GetImageWindowRecord(view);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->zoom, 1);
    RECT client {};
    GetClientRect(view, &client);
    EXPECT_GE(client.right - client.left, 120);
    EXPECT_GE(client.bottom - client.top, 80);
    // The largest origin is how far the view can scroll; 0 in both directions means the whole
    // image is visible.
    EXPECT_EQ(record->maxOriginX, 0);
    EXPECT_EQ(record->maxOriginY, 0);
}

} // namespace

namespace {

// A 16-bit image whose values use only 12 bits, as a 16-bit file holding
// 12-bit data: its window shows the image's own span, so its brightest
// value is white, without a statement and without a change to save.
TEST_F(ImageWindows, TwelveBitDataInASixteenBitImageOpensVisible)
{
    const int img = image(64, 8, IMC_GRAY16);
    {
        CORAREA area = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; y < 8; ++y) {
            // The ramp rises by 65 for each column, from 0 to 4095 at x = 63.
            auto* row = static_cast<WORD*>(CorImgGetRowPtr(area, y));
            for (int x = 0; x < 64; ++x)
                row[x] = static_cast<WORD>(x * 4095 / 63);
        }
        CorImgCloseArea(area);
    }
    ShowWindow(frame, SW_SHOW);
    ResetStatementBuffer();
    const HWND view = open(img);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(GetImageWindowRecord(view)->zoom, 1);
    // Both windows are painted now, since readPixel looks at what has been drawn.
    UpdateWindow(GetParent(view));
    UpdateWindow(view);
    EXPECT_EQ(vtsys::harness::readPixel(view, 63, 2), RGB(255, 255, 255));
    EXPECT_EQ(vtsys::harness::readPixel(view, 0, 2), RGB(0, 0, 0));
    // Column 32 holds 2080, and 2080 * 255 / 4095 is about 130. Spread over the full 65535, even
    // the brightest column would come out near 16.
    EXPECT_NEAR(GetRValue(vtsys::harness::readPixel(view, 32, 2)), 130, 2);
    EXPECT_FALSE(recorded("VtDr")) << RecordedText();
    EXPECT_EQ(RecordedText().find("Range"), std::string::npos) << RecordedText();
    // Starting at -1, so a call that writes nothing cannot pass for an unmodified image.
    LONG modified = -1;
    CorImgControl(img, COR_CTL_MODIFIED, 0, 0, &modified);
    EXPECT_EQ(modified, 0);
}

// A range the image brings along stays; a flat image keeps the full spread.
TEST_F(ImageWindows, AnOwnRangeOrAFlatImageIsLeftAsItIs)
{
    const int ranged = image(4, 4, IMC_GRAY16);
    COR_DISPLAY_RANGE given {0, 65535, 0, 0, 0, 255};
    CorImgControl(ranged, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &given);
    const int flat = image(4, 4, IMC_GRAY16);
    ASSERT_NE(open(ranged), nullptr);
    ASSERT_NE(open(flat), nullptr);
    COR_DISPLAY_RANGE got {};
    CorImgControl(ranged, COR_CTL_DISPLAY_RANGE, 0, 0, &got);
    EXPECT_EQ(got.high, 65535);
    EXPECT_EQ(got.noRange, 0);
    CorImgControl(flat, COR_CTL_DISPLAY_RANGE, 0, 0, &got);
    // got still holds the 0 of the first image, so a value other than 0 can only come from this
    // call.
    EXPECT_NE(got.noRange, 0);
}

} // namespace

namespace {

// However small the image, its window is wide enough for the caption
// buttons and a readable caption; the image sits at the view's top-left
// and the view's layout keeps the width.  Larger images are not widened.
TEST_F(ImageWindows, TinyImagesGetAWindowWideEnoughForTheirCaption)
{
    const HWND tiny = open(image(8, 6));
    ASSERT_NE(tiny, nullptr);
    RECT frameRect {};
    GetWindowRect(GetParent(tiny), &frameRect);
    const int minimum = MinimumImageFrameWidth();
    // Room for three caption buttons and 100 pixels of text.
    EXPECT_GE(minimum, 3 * GetSystemMetrics(SM_CXSIZE) + 100);
    EXPECT_EQ(frameRect.right - frameRect.left, minimum);
    // Laying the view out again must not shrink the frame to the eight pixels of the image.
    UpdateViewLayout(tiny, GetImageWindowRecord(tiny), 0);
    GetWindowRect(GetParent(tiny), &frameRect);
    EXPECT_EQ(frameRect.right - frameRect.left, minimum);
    EXPECT_EQ(GetImageWindowRecord(tiny)->maxOriginX, 0);

    const HWND wide = open(image(300, 40));
    RECT client {};
    GetClientRect(wide, &client);
    EXPECT_EQ(client.right, 300);
}

} // namespace
