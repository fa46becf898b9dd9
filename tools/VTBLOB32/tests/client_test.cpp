// The tool's client procedure in the program: picking objects with the
// mouse, the object popup on the image window's context menu, closing
// image windows, the application's exit, the help query and the end of the
// segmentation tool's range selection with what it records.
#include "draw_fixture.h"
#include "model/record.h"
#include "model/toolevent.h"
#include "ui/macromsg.h"
#include "vtutil/settings.h"

#include <vtsys/winreg.h>

#include "segmodule.h"

#include <algorithm>
#include <sstream>

namespace {

using blobdraw::BlobWindowFixture;
using blobdraw::Mask;

// A plain window standing in for one of the tool's windows: it keeps the
// command ids it receives.
std::vector<UINT>& standInCommands()
{
    static std::vector<UINT> ids;
    return ids;
}

LRESULT CALLBACK standInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        standInCommands().push_back(LOWORD(wParam));
    return DefWindowProc(window, message, wParam, lParam);
}

HWND makeStandIn(const char* title)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASS c {};
        c.lpfnWndProc = &standInProc;
        c.lpszClassName = "BlobClientStandIn";
        RegisterClass(&c);
        registered = true;
    }
    standInCommands().clear();
    return CreateWindow("BlobClientStandIn", title, WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
}

// Two objects side by side on a 60 x 30 image.
Mask twoObjects()
{
    Mask m(60, 30);
    m.box(5, 5, 20, 20);
    m.box(35, 5, 50, 20);
    return m;
}

class ClientPick : public BlobWindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BlobWindowFixture::SetUp());
        view = openMask(twoObjects(), &image);
        ASSERT_NE(view, nullptr);
        record = attachCount(image, 1);
        ASSERT_EQ(OpxBlbObjectCount(record->sets[0]), 2);
    }

    POINT at(int x, int y) const { return toWindow(view, POINT {x, y}); }

    HWND view = nullptr;
    CORIMG image = -1;
    blob::CountState* record = nullptr;
};

// A click on an object selects it; a click or a double click on an empty
// place changes nothing.
TEST_F(ClientPick, ClickOnAnObjectSelectsItAndElsewhereNothing)
{
    tool().selObject = 0;
    tool().selRange = 5;
    POINT p = at(40, 12);
    vtsys::harness::click(view, p.x, p.y);
    vtsys::harness::pumpPending();
    EXPECT_EQ(tool().selObject, 1);
    EXPECT_EQ(tool().selRange, 0);

    p = at(28, 25);
    vtsys::harness::click(view, p.x, p.y);
    vtsys::harness::doubleClick(view, p.x, p.y);
    vtsys::harness::pumpPending();
    EXPECT_EQ(tool().selObject, 1);
    EXPECT_EQ(tool().selRange, 0);
    EXPECT_EQ(tool().objectWindow, nullptr);

    p = at(8, 8);
    vtsys::harness::click(view, p.x, p.y);
    vtsys::harness::pumpPending();
    EXPECT_EQ(tool().selObject, 0);
}

// While the range selection or the interactive exclusion runs, clicks pick
// nothing.
TEST_F(ClientPick, ClicksPickNothingWhileAnotherModeRuns)
{
    for (bool* mode : {&tool().rangeSelection, &tool().hideMode}) {
        tool().selObject = 0;
        *mode = true;
        const POINT p = at(40, 12);
        vtsys::harness::click(view, p.x, p.y);
        vtsys::harness::pumpPending();
        *mode = false;
        EXPECT_EQ(tool().selObject, 0);
    }
}

// VtBlbGet 110 waits in the macro message window for a click on an object:
// the click hands the object over and ends the wait with the answer 0.
TEST_F(ClientPick, AwaitedPickEndsTheMacroMessageWait)
{
    tool().pickWaiting = true;
    tool().pickedObject = tool().pickedRange = -1;
    const POINT empty = at(28, 25);
    const POINT object = at(40, 12);
    PostMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(empty.x, empty.y));
    PostMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(object.x, object.y));
    // Should the click not end the wait, a timer ends it with a mark.
    static bool timedOut;
    timedOut = false;
    static HWND mainFrame;
    mainFrame = frame;
    const UINT_PTR timer = SetTimer(nullptr, 0, 3000, [](HWND, UINT, UINT_PTR, DWORD) {
        timedOut = true;
        SendMessage(mainFrame, MSG_MACRO_MESSAGE, static_cast<WPARAM>(-1), 0);
    });
    const LRESULT answer
        = SendMessage(frame, MSG_MACRO_MESSAGE, 0, reinterpret_cast<LPARAM>("ｵﾌﾞｼﾞｪｸﾄをｸﾘｯｸして下さい"));
    KillTimer(nullptr, timer);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(tool().pickedObject, 1);
    EXPECT_EQ(tool().pickedRange, 0);
    EXPECT_FALSE(tool().pickWaiting);
}

// The right button shows the object popup at the top of the image window's
// context menu; restore is offered only for an object the user excluded,
// exclude for any other.
TEST_F(ClientPick, PopupGreysRestoreAndExcludeByTheObjectsFlags)
{
    struct Case {
        LONG flags;
        bool restoreGrey;
        bool excludeGrey;
    };
    const Case cases[] = {
        {0, true, false},
        {OPXBLB_FLAG_EXCLUDED, false, true},
        {OPXBLB_FLAG_FILTERED, true, false},
        {OPXBLB_FLAG_EXCLUDED | OPXBLB_FLAG_FILTERED, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.flags));
        OpxBlbObjectAttr(record->sets[0], 16, 1, c.flags, nullptr);
        int shown = 0;
        std::string title;
        UINT restore = 0, exclude = 0, info = 0;
        vtsys::harness::setPopupMenuResponder([&](HMENU menu) -> UINT {
            ++shown;
            char text[64] = {};
            GetMenuString(menu, 0, text, sizeof text, MF_BYPOSITION);
            title = text;
            HMENU ours = GetSubMenu(menu, 0);
            restore = GetMenuState(ours, 15005, MF_BYCOMMAND);
            exclude = GetMenuState(ours, 15006, MF_BYCOMMAND);
            info = GetMenuState(ours, 15007, MF_BYCOMMAND);
            return 0;
        });
        tool().selObject = 0;
        const POINT p = at(40, 12);
        vtsys::harness::click(view, p.x, p.y, 1);
        vtsys::harness::pumpPending();
        ASSERT_EQ(shown, 1);
        EXPECT_EQ(title, "ｶｳﾝﾄ/ｻｲｽﾞ");
        EXPECT_EQ((restore & MF_GRAYED) != 0, c.restoreGrey);
        EXPECT_EQ((exclude & MF_GRAYED) != 0, c.excludeGrey);
        EXPECT_EQ(info & MF_GRAYED, 0u);
        EXPECT_EQ(tool().selObject, 1);
    }
}

// With the split or draw dialog open the right button ends its line: the
// dialog gets command 741 and no popup shows.
TEST_F(ClientPick, RightClickGoesToTheSplitDialogInstead)
{
    HWND dialog = makeStandIn("split");
    tool().splitDialog = dialog;
    int shown = 0;
    vtsys::harness::setPopupMenuResponder([&](HMENU) -> UINT {
        ++shown;
        return 0;
    });
    const POINT p = at(40, 12);
    vtsys::harness::click(view, p.x, p.y, 1);
    vtsys::harness::pumpPending();
    tool().splitDialog = nullptr;
    EXPECT_EQ(shown, 0);
    // (The window's repaint tells the dialog of the active window: 876.)
    EXPECT_EQ(std::count(standInCommands().begin(), standInCommands().end(), 741u), 1);
    DestroyWindow(dialog);
}

using ClientWindows = BlobWindowFixture;

// What a client registered after the tool sees of an image's record when
// the image's window closes: the tool has taken it off by then.
struct ClosingWitness {
    static std::vector<bool>& recordGone()
    {
        static std::vector<bool> v;
        return v;
    }
    static int WINAPI proc(HWND window, int, int, UINT event, WPARAM, LPARAM)
    {
        if (event == TE_IMAGE_CLOSED) {
            const LRESULT image
                = SendMessage(GetMainWindow(), MSG_APP_REQUEST, REQ_WINDOW_IMAGE, reinterpret_cast<LPARAM>(window));
            LONG size = 0;
            recordGone().push_back(CorImgGetDataSize(static_cast<CORIMG>(image), BLOB_STATE_TAG, &size) != 0);
        }
        return 0;
    }
};

// Closing an image window frees that image's record; closing the last one
// closes the tool's main window too.
TEST_F(ClientWindows, ClosingTheLastImageWindowClosesTheMainWindow)
{
    CORIMG first = -1, second = -1;
    HWND one = openMask(twoObjects(), &first);
    HWND two = openMask(twoObjects(), &second);
    attachCount(first, 1);
    attachCount(second, 1);
    // The tool frees these records itself as their windows close.
    attached.clear();
    HWND main = makeStandIn("main");
    tool().mainWindow = main;
    ClosingWitness::recordGone().clear();
    ASSERT_GE(RegisterToolClient(nullptr, CLIENT_TYPE_FOLLOWS, &ClosingWitness::proc), 0);

    SendMessage(one, WM_CLOSE, 0, 0);
    vtsys::harness::pumpPending();
    EXPECT_EQ(ClosingWitness::recordGone(), std::vector<bool> {true});
    EXPECT_TRUE(IsWindow(main)) << "another image window is open";
    EXPECT_NE(blobRecordOf(second), nullptr);

    SendMessage(two, WM_CLOSE, 0, 0);
    vtsys::harness::pumpPending();
    EXPECT_EQ(ClosingWitness::recordGone(), (std::vector<bool> {true, true}));
    EXPECT_FALSE(IsWindow(main));
    tool().mainWindow = nullptr;
}

// The help query answers the tool's topic, through the program's table.
TEST_F(ClientWindows, HelpQueryAnswersTheToolsTopic)
{
    int topic = 0;
    EXPECT_EQ(client(frame, 1, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&topic)), 0);
    EXPECT_EQ(topic, 54);
    topic = 0;
    BroadcastToolEvent(frame, 1, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&topic));
    EXPECT_EQ(topic, 54);
}

// At the application's exit the tool lets its slot go, closes its main
// window and writes the default record's settings.
TEST_F(ClientWindows, ApplicationExitWritesTheSettings)
{
    blob::CountState& d = tool().defaults;
    const LONG oldLabels = d.labelMode, oldMode = d.outlineMode;
    d.labelMode = 2;
    d.outlineMode = 5;
    HWND main = makeStandIn("main");
    tool().mainWindow = main;
    const int slot = tool().slot;

    BroadcastToolEvent(frame, 1, TE_APP_EXIT, 0, 0);
    EXPECT_EQ(tool().slot, -1);
    EXPECT_EQ(GetToolSlot(slot)->procedure, nullptr);
    EXPECT_FALSE(IsWindow(main));
    tool().mainWindow = nullptr;
    SettingHandle* settings = OpenSetting(frame, 1, KEY_READ);
    EXPECT_EQ(GetSettingInt("ObjectCounting", "labels", -1, settings), 2);
    EXPECT_EQ(GetSettingInt("ObjectCounting", "dispmode", -1, settings), 5);
    CloseSetting(settings);

    d.labelMode = oldLabels;
    d.outlineMode = oldMode;
    if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
        RegDeleteKey(root, "ObjectCounting");
        CloseRootKey(root);
    }
}

// The segmentation tool's selection ends: the tool takes the ranges of the
// image's segmentation property and records them as statements.
class ClientRangeSelection : public BlobWindowFixture {
protected:
    void SetUp() override
    {
        seg = segmodule::load();
        ASSERT_NE(seg, nullptr);
        ASSERT_NO_FATAL_FAILURE(BlobWindowFixture::SetUp());
        SetRecordingFlag(1);
        ResetStatementBuffer();
    }
    void TearDown() override
    {
        SetRecordingFlag(0);
        BlobWindowFixture::TearDown();
        if (seg)
            FreeLibrary(seg);
    }

    // The image's segmentation property with these ranges (low, high).
    void giveRanges(CORIMG image, std::initializer_list<std::pair<float, float>> ranges)
    {
        CSegProp* prop = segmodule::create(seg, image);
        ASSERT_NE(prop, nullptr);
        prop->classCount = static_cast<int32_t>(ranges.size());
        int i = 0;
        for (const auto& r : ranges) {
            prop->classes[i].low[0] = r.first;
            prop->classes[i].high[0] = r.second;
            ++i;
        }
    }

    std::vector<std::string> recordedLines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(RecordedText());
        for (std::string line; std::getline(in, line);) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
                line.pop_back();
            line.erase(0, line.find_first_not_of(" \t"));
            if (!line.empty())
                lines.push_back(line);
        }
        return lines;
    }

    HMODULE seg = nullptr;
};

TEST_F(ClientRangeSelection, TwoRangesOnAGreyImageRecordTheBoundsArray)
{
    CORIMG image = -1;
    HWND view = openMask(twoObjects(), &image);
    ASSERT_NE(view, nullptr);
    blob::CountState* record = attachCount(image, 1);
    giveRanges(image, {{10.0f, 60.5f}, {100.0f, 250.0f}});
    tool().rangeSelection = true;
    BroadcastToolEvent(frame, 1, TE_RELAY_C, REQ_RELAY_EVENT_2017, tool().slot + 1);
    EXPECT_FALSE(tool().rangeSelection);
    EXPECT_EQ(record->rangeCount, 2);
    EXPECT_EQ(record->ranges[1].high[0], 250.0f);
    const std::vector<std::string> expected = {"vtICal(0) = 10", "vtICal(1) = 60.5", "vtICal(2) = 100",
        "vtICal(3) = 250", "ret = VtBlbMultiRanges(vtICal(0), 2)"};
    EXPECT_EQ(recordedLines(), expected) << RecordedText();
}

TEST_F(ClientRangeSelection, OneRangeOnAnEightBitImageRecordsSetRange)
{
    CORIMG image = -1;
    HWND view = openMask(twoObjects(), &image);
    ASSERT_NE(view, nullptr);
    attachCount(image, 1);
    giveRanges(image, {{12.75f, 200.5f}});
    BroadcastToolEvent(frame, 1, TE_RELAY_C, REQ_RELAY_EVENT_2017, tool().slot + 1);
    EXPECT_EQ(recordedLines(), std::vector<std::string> {"ret = VtBlbSetRange(12, 200)"}) << RecordedText();
}

// The tool's own end of a selection (its slot in lParam) takes nothing.
TEST_F(ClientRangeSelection, OwnSlotTakesNothing)
{
    CORIMG image = -1;
    openMask(twoObjects(), &image);
    blob::CountState* record = attachCount(image, 1);
    giveRanges(image, {{1.0f, 2.0f}, {3.0f, 4.0f}});
    BroadcastToolEvent(frame, 1, TE_RELAY_C, REQ_RELAY_EVENT_2017, tool().slot);
    EXPECT_EQ(record->rangeCount, 1);
    EXPECT_TRUE(recordedLines().empty()) << RecordedText();
}

} // namespace
