// Status bar: pane layout from the preferences and the stored widths, the
// right-click menu, edge dragging, embedded controls, the progress strip
// with its cancellation rules, and the blinking title.
#include "ui/statusbar.h"
#include "ui/statusbar_internal.h"

#include "model/settings.h"

#include "vtproto/appmsg.h"
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Drives the status bar on a bare main window, through its own calls and the messages a user would
// cause, and inspects the result with the vtstatus functions. The window procedure answers the
// request for the registry key and records the commands that reach it. What the bar asks about
// macros and the active image is answered by lambdas that read the fixture's members, so a test
// changes the situation by setting a member and then calling the bar. Time is a manual clock that
// moves only when a test advances it, which makes the limit on progress redraws exact.
extern "C" int vtsysIsHeadless(void);

namespace {

// Global because the window procedure is a plain callback without access to the fixture; SetUp
// gives it a new value before it creates the window.
std::string g_key;
std::vector<int> g_commands;

LRESULT CALLBACK mainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == MSG_APP_REQUEST && wParam == REQ_GET_REGISTRY_KEY && lParam) {
        // Writes up to REQ_REGISTRY_KEY_SIZE - 1 characters through lParam, padding a shorter key
        // with zeros, so the sender must supply a buffer of the full size.
        std::strncpy(reinterpret_cast<char*>(lParam), g_key.c_str(), REQ_REGISTRY_KEY_SIZE - 1);
        return 1;
    }
    if (msg == WM_COMMAND)
        g_commands.push_back(LOWORD(wParam));
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// What the macro services report. `stop` is set from two sides: by a test directly, or by the bar
// through requestMacroStop.
struct MacroState {
    bool recording = false;
    bool running = false;
    bool stop = false;
};

// Owns the main window and resets the process-wide state the bar works with: settings, services,
// probes, clock and registry key. The bar itself is left to the test, since one of them needs a
// main window without it.
class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A window class name can be registered only once in a process, while SetUp runs for each
        // test.
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc {};
            wc.lpfnWndProc = mainProc;
            wc.lpszClassName = "VtStatusTestMain";
            RegisterClass(&wc);
            registered = true;
        }
        static int serial = 0;
        // A new key per test keeps a layout stored by one from reaching the next. The numbers
        // start again at 1 in each process, so leftovers of an earlier run are deleted as well.
        g_key = "Software\\KT\\Status" + std::to_string(++serial);
        RegDeleteTree(HKEY_CURRENT_USER, g_key.c_str());
        g_commands.clear();
        programSettings() = ProgramSettings {};
        m_main = CreateWindowEx(0, "VtStatusTestMain", "Vistrel Prime", WS_OVERLAPPEDWINDOW, 0, 0, 1200, 600, nullptr,
            nullptr, nullptr, nullptr);
        ASSERT_NE(m_main, nullptr);
        ShowWindow(m_main, SW_SHOW);
        StatusBarServices& s = statusBarServices();
        s = StatusBarServices {};
        // These lambdas hold the fixture's `this`, which is why TearDown has to replace them
        // before the fixture goes.
        s.isRecording = [this] { return m_macro.recording; };
        s.isMacroRunning = [this] { return m_macro.running; };
        s.macroStopRequested = [this] { return m_macro.stop; };
        s.requestMacroStop = [this] { m_macro.stop = true; };
        s.caption = [] { return std::string("Vistrel Prime"); };
        // Without an image it returns false and leaves the three outputs untouched.
        s.activeImageState = [this](int* frames, int* apply, int* type) {
            if (!m_image)
                return false;
            *frames = m_frames;
            *apply = m_apply;
            *type = m_type;
            return true;
        };
        vtsys::harness::useManualClock(true);
        vtsys::harness::advanceClock(1000);
    }
    void TearDown() override
    {
        // The probes capture locals of the test body, which has ended by now.
        vtstatus::setToolProbes(nullptr, nullptr);
        vtsys::harness::setPopupMenuResponder(nullptr);
        vtsys::harness::useManualClock(false);
        // Emptied before the window is destroyed, so messages sent during its destruction no
        // longer reach the fixture's lambdas.
        statusBarServices() = StatusBarServices {};
        DestroyWindow(m_main);
        // Unbinds the bar from the main window that has just been destroyed.
        BindStatusBar(nullptr);
        RegDeleteTree(HKEY_CURRENT_USER, g_key.c_str());
    }
    // Binds the main window first, then creates the bar on it. A null bar is reported with EXPECT,
    // because ASSERT cannot be used in a function that returns a value.
    HWND createBar()
    {
        BindStatusBar(m_main);
        HWND bar = CreateStatusBar(m_main);
        EXPECT_NE(bar, nullptr);
        return bar;
    }
    // Stores any number of 32-bit values as one binary value, so a test can also write a layout
    // that is too short: 7 values make 28 bytes.
    void storeLayout(const std::vector<int32_t>& values)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, (g_key + "\\Vistrel Prime").c_str(), &key), ERROR_SUCCESS);
        RegSetValueEx(key, "StatusBarLayout", 0, REG_BINARY, reinterpret_cast<const BYTE*>(values.data()),
            static_cast<DWORD>(values.size() * 4));
        RegCloseKey(key);
    }
    // Returns the eight stored values, or an empty vector if the value is missing or is not
    // exactly 32 bytes long.
    std::vector<int32_t> readLayout()
    {
        HKEY key = nullptr;
        std::vector<int32_t> values(8, -99);
        if (RegOpenKeyEx(HKEY_CURRENT_USER, (g_key + "\\Vistrel Prime").c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return {};
        // The room in the buffer on the way in, the stored length on the way out; a longer value
        // makes the query fail and so gives an empty result too.
        DWORD size = 32;
        DWORD type = 0;
        const LSTATUS r
            = RegQueryValueEx(key, "StatusBarLayout", nullptr, &type, reinterpret_cast<BYTE*>(values.data()), &size);
        RegCloseKey(key);
        if (r != ERROR_SUCCESS || size != 32)
            return {};
        return values;
    }
    std::string title()
    {
        char text[400] = {};
        GetWindowText(m_main, text, sizeof text);
        return text;
    }
    // Posted, not sent: the key waits in the queue until StepStatusProgress looks for it.
    void pressKey(UINT key) { PostMessage(m_main, WM_KEYDOWN, key, 0); }

    HWND m_main = nullptr;
    MacroState m_macro;
    // While this is false the bar is told there is no image, whatever the next three members hold.
    bool m_image = false;
    int m_frames = 1;
    int m_apply = 0;
    int m_type = 0;
};

TEST_F(StatusBarTest, WithoutABarEveryOperationDoesNothing)
{
    // Bound, but no bar is created: every call below must cope with that.
    BindStatusBar(m_main);
    InitStatusLayout();
    SetStatusText(0, "text");
    EXPECT_EQ(GetStatusText(0), "");
    EXPECT_EQ(AddStatusButton(m_main, 1083, nullptr, 1, 2, 3), nullptr);
    BeginStatusProgress(0, 10);
    pressKey(VK_ESCAPE);
    // 0 although Esc is waiting: without a progress display there is nothing to cancel.
    EXPECT_EQ(StepStatusProgress(5), 0);
    EndStatusProgress();
    UpdateStatusControls();
}

TEST_F(StatusBarTest, PanesFollowThePreferences)
{
    createBar();
    ProgramSettings& s = programSettings();
    // Set before InitStatusLayout, which derives the visible panes from the preferences.
    s.prfShowCurPos = s.prfShowPixVal = s.prfShowFrameExt = s.prfShowFrameDim = s.prfShowICalUnit = s.prfShowSCalUnit
        = 0;
    InitStatusLayout();
    for (int slot = 1; slot <= 6; ++slot) {
        EXPECT_FALSE(IsStatusPaneShown(slot)) << slot;
        EXPECT_EQ(GetStatusPaneWidth(slot), 0) << slot;
    }
    // Slots 0 and 7 have no preference and stay visible with all six others hidden.
    EXPECT_TRUE(IsStatusPaneShown(0));
    EXPECT_TRUE(IsStatusPaneShown(7));
    EXPECT_EQ(GetStatusPaneWidth(7), 40);

    std::vector<UINT> states;
    // Takes the user's place at the popup menu: it notes the state of the six pane items and
    // returns the id to choose. The first item belongs to slot 1, so FIRST + 1 picks slot 2.
    vtsys::harness::setPopupMenuResponder([&](HMENU menu) {
        for (UINT id = IDM_STATUS_PANE_FIRST; id <= IDM_STATUS_PANE_LAST; ++id)
            states.push_back(GetMenuState(menu, id, MF_BYCOMMAND));
        return static_cast<UINT>(IDM_STATUS_PANE_FIRST + 1);
    });
    HWND bar = GetStatusBarWindow();
    SendMessage(bar, WM_RBUTTONDOWN, 0, MAKELPARAM(50, 5));
    SendMessage(bar, WM_RBUTTONUP, 0, MAKELPARAM(50, 5));
    ASSERT_EQ(states.size(), 6u);
    for (UINT state : states)
        EXPECT_FALSE(state & MF_CHECKED);
    EXPECT_TRUE(IsStatusPaneShown(2)) << "choosing the pixel value item shows its pane";
    // The choice is written back to the preference, not only shown on the bar.
    EXPECT_EQ(s.prfShowPixVal, 1);
    EXPECT_EQ(vtstatus::interactionState(), 0);
}

TEST_F(StatusBarTest, HidingAPaneClearsItsText)
{
    createBar();
    InitStatusLayout();
    SetStatusText(1, "12, 34");
    EXPECT_EQ(GetStatusText(1), "12, 34");
    ShowStatusPane(1, 0);
    EXPECT_EQ(GetStatusText(1), "");
    // Text for a hidden pane is dropped, not kept until the pane is shown again.
    SetStatusText(1, "ignored while hidden");
    ShowStatusPane(1, 1);
    EXPECT_EQ(GetStatusText(1), "");
    EXPECT_GT(GetStatusPaneWidth(1), 0);
}

TEST_F(StatusBarTest, StoredLayoutIsTakenOnlyWhenWhole)
{
    createBar();
    storeLayout({0, 111, 112, 113, 114, 115, 116}); // 28 bytes
    InitStatusLayout();
    // The 28-byte value is ignored as a whole, so even slot 1, whose width it does contain, gets
    // its default.
    const int defaultWidth = GetStatusPaneWidth(1);
    EXPECT_NE(defaultWidth, 111);
    // Pane 6 is 36 digits wide and pane 1 is 10; multiplying crosswise avoids a division. With
    // digits of 7 pixels, 252 * 10 and 70 * 36 are both 2520.
    EXPECT_EQ(GetStatusPaneWidth(6) * 10, defaultWidth * 36) << "default widths are digit widths";

    // Eight values, of which entries 1 to 6 are the widths of the slots with the same number.
    storeLayout({0, 111, 112, 113, 114, 115, 116, 0});
    InitStatusLayout();
    for (int slot = 1; slot <= 6; ++slot)
        EXPECT_EQ(GetStatusPaneWidth(slot), 110 + slot);
}

TEST_F(StatusBarTest, DraggingAnEdgeStopsAtTwentyAndStoresTheLastWidthInRange)
{
    HWND bar = createBar();
    storeLayout({0, 100, 60, 60, 60, 60, 300, 0});
    InitStatusLayout();
    const RECT pane = vtstatus::paneRect(1);
    const int border = GetSystemMetrics(SM_CXFRAME);
    // The right edge of pane 1 is the handle that is grabbed; the state stays at 11 for the length
    // of this drag.
    SendMessage(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pane.right, 5));
    ASSERT_EQ(vtstatus::interactionState(), 11);
    // The pointer position that gives a width of 80: the width is x minus the pane's left edge
    // minus the border, plus 1. With left 10 and border 4, x is 93 and 93 - 10 - 4 + 1 = 80.
    const int to80 = pane.left + 80 + border - 1;
    SendMessage(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to80, 5));
    EXPECT_EQ(GetStatusPaneWidth(1), 80);
    // So close to the left edge the width would fall below the minimum, so the pane stops at 20.
    SendMessage(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(pane.left + 2, 5));
    EXPECT_EQ(GetStatusPaneWidth(1), 20);
    SendMessage(bar, WM_LBUTTONUP, 0, MAKELPARAM(pane.left + 2, 5));
    EXPECT_EQ(vtstatus::interactionState(), 0);
    const std::vector<int32_t> stored = readLayout();
    ASSERT_EQ(stored.size(), 8u);
    EXPECT_EQ(stored[0], 0);
    // The pane was last shown at 20, but 80 is stored: a position beyond the limit does not
    // replace the last width in range.
    EXPECT_EQ(stored[1], 80);
    EXPECT_EQ(stored[6], 300);
    EXPECT_EQ(stored[7], 0);
}

TEST_F(StatusBarTest, EmbeddedControlsAreLimitedAndPassTheirClicksOn)
{
    createBar();
    InitStatusLayout();
    AddStartupStatusControls(m_main, nullptr);
    // Four entries, though only three have a window: the gap takes up an index and counts towards
    // the limit.
    ASSERT_EQ(vtstatus::controlCount(), 4);
    EXPECT_EQ(vtstatus::controlWindow(2), nullptr) << "the gap has no window";
    EXPECT_STREQ(vtstatus::tipText(0), vtstatus::appText(15005).c_str());
    EXPECT_EQ(vtstatus::tipText(9), nullptr);
    SetStatusTip(9, 15005); // out of range: ignored

    // The button turns the release of the mouse into a WM_COMMAND to the main window, where the
    // window procedure records it.
    SendMessage(vtstatus::controlWindow(1), WM_LBUTTONUP, 0, 0);
    ASSERT_FALSE(g_commands.empty());
    EXPECT_EQ(g_commands.back(), IDC_STATUS_FRAME_RANGE);

    // Ten more on top of four exceed the limit; the surplus calls add nothing and the count stays
    // at the maximum.
    for (int i = 0; i < 10; ++i)
        AddStatusButton(m_main, 3000 + i, nullptr, 1, 2, 0);
    EXPECT_EQ(vtstatus::controlCount(), STATUS_MAX_CONTROLS);
    EXPECT_EQ(AddStatusButton(m_main, 4000, nullptr, 1, 2, 0), nullptr);
}

TEST_F(StatusBarTest, FrameButtonsFollowTheActiveImage)
{
    createBar();
    AddStartupStatusControls(m_main, nullptr);
    HWND current = vtstatus::controlWindow(0);
    HWND range = vtstatus::controlWindow(1);
    // No image is active yet, so neither button is available.
    EXPECT_EQ(SendMessage(current, BTN_GETAVAILABLE, 0, 0), 0);
    EXPECT_EQ(SendMessage(range, BTN_GETAVAILABLE, 0, 0), 0);

    m_image = true;
    m_frames = 5;
    m_apply = 1;
    UpdateStatusControls();
    // With several frames and apply set to 1 the range button is the pressed one and the
    // current-frame button is released.
    EXPECT_EQ(SendMessage(range, BTN_GETAVAILABLE, 0, 0), 1);
    EXPECT_EQ(SendMessage(range, BTN_GETSTATE, 0, 0), 1);
    EXPECT_EQ(SendMessage(current, BTN_GETSTATE, 0, 0), 0);
    EXPECT_TRUE(IsWindowEnabled(current));

    // m_apply is still 1, yet with a single frame the bar falls back to the current frame and
    // disables that button.
    m_frames = 1;
    UpdateStatusControls();
    EXPECT_EQ(SendMessage(range, BTN_GETAVAILABLE, 0, 0), 0);
    EXPECT_EQ(SendMessage(current, BTN_GETSTATE, 0, 0), 1) << "one frame: apply to range is off";
    EXPECT_FALSE(IsWindowEnabled(current));
}

TEST_F(StatusBarTest, ColourIndicatorReflectsImageTypeAndColourManagement)
{
    createBar();
    AddStartupStatusControls(m_main, nullptr);
    HWND indicator = vtstatus::controlWindow(3);
    int cmm = 0x10001;
    bool present = true;
    // The probe reads the two locals above by reference, so the loop can change its answer without
    // installing it again. When the tool is absent the value is left untouched.
    vtstatus::setToolProbes(
        [&](int* value) {
            if (present)
                *value = cmm;
            return present;
        },
        nullptr);
    struct Case {
        int type;
        int cmmValue;
        bool present;
        // The indicator's state: 0 is off, 1 is on and 2 is grey.
        int state;
        UINT tip;
    };
    // Only the low 16 bits of the value decide: 0x10001 leaves 1, on, and 0x10000 leaves 0, off. A
    // grey image shows grey even with colour management on.
    const Case cases[] = {
        {1, 1, true, 2, 15009},       // grey
        {9, 0x10001, true, 1, 15007}, // RGB48, on
        {3, 0x10000, true, 0, 15008}, // RGB, low 16 bits zero: off
        {8, 1, false, 0, 15008},      // RGB36, tool not present
    };
    m_image = true;
    for (const Case& c : cases) {
        m_type = c.type;
        cmm = c.cmmValue;
        present = c.present;
        UpdateColourControls();
        EXPECT_EQ(SendMessage(indicator, BTN_GETSTATE, 0, 0), c.state) << c.type;
        EXPECT_STREQ(vtstatus::tipText(3), vtstatus::appText(c.tip).c_str()) << c.type;
    }
    // m_type still holds a colour type from the last case, so the result shows that a missing
    // image is checked before the type.
    m_image = false;
    UpdateColourControls();
    EXPECT_EQ(SendMessage(indicator, BTN_GETSTATE, 0, 0), 2) << "no image counts as grey";
}

TEST_F(StatusBarTest, EscCancelsOutsideAMacroAndOtherKeysAreConsumed)
{
    createBar();
    m_image = true;
    AddStartupStatusControls(m_main, nullptr);
    ASSERT_TRUE(IsWindowVisible(vtstatus::controlWindow(0)));
    BeginStatusProgress(0, 100);
    ASSERT_NE(vtstatus::cancelButton(), nullptr);
    EXPECT_FALSE(IsWindowVisible(vtstatus::controlWindow(0))) << "controls give way to the Cancel button";

    pressKey('A');
    // The step takes the waiting key out of the queue; a key other than Esc does not cancel.
    EXPECT_EQ(StepStatusProgress(10), 0);
    MSG msg {};
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) << "the key press was consumed";

    vtsys::harness::advanceClock(250);
    pressKey(VK_ESCAPE);
    // Returning 1 is how the step tells the running operation to stop.
    EXPECT_EQ(StepStatusProgress(20), 1);

    EndStatusProgress();
    EXPECT_EQ(vtstatus::cancelButton(), nullptr);
    EXPECT_TRUE(IsWindowVisible(vtstatus::controlWindow(0)));
}

TEST_F(StatusBarTest, DuringAMacroTheFirstEscOnlyAsksTheMacroToStop)
{
    createBar();
    m_macro.running = true;
    BeginStatusProgress(0, 100);
    pressKey(VK_ESCAPE);
    // The first Esc goes to requestMacroStop, which sets m_macro.stop, and the operation itself
    // carries on with 0.
    EXPECT_EQ(StepStatusProgress(10), 0);
    EXPECT_TRUE(m_macro.stop);
    vtsys::harness::advanceClock(250);
    // macroStopRequested now answers true, so this second request counts as a cancellation.
    vtstatus::clickCancel();
    EXPECT_EQ(StepStatusProgress(20), 1) << "the Cancel button after the stop request cancels";
    EndStatusProgress();
}

TEST_F(StatusBarTest, ProgressRedrawsAtMostEveryTwoHundredMillisecondsExceptTheLastValue)
{
    createBar();
    InitStatusLayout();
    BeginStatusProgress(0, 100);
    // The first step after the start is drawn without waiting.
    EXPECT_EQ(StepStatusProgress(50), 0);
    const int half = vtstatus::progressDrawnWidth();
    EXPECT_GT(half, 0);
    // The clock has not moved since the last drawing, so 60 is accepted but the strip keeps the
    // width for 50.
    EXPECT_EQ(StepStatusProgress(60), 0);
    EXPECT_EQ(vtstatus::progressDrawnWidth(), half) << "too soon to redraw";
    // Still no time has passed; reaching the maximum skips the wait, so the strip does not end
    // short of full.
    EXPECT_EQ(StepStatusProgress(100), 0);
    EXPECT_GT(vtstatus::progressDrawnWidth(), half) << "the final value is always drawn";
    EXPECT_EQ(StepStatusProgress(500), 0) << "clamped to the maximum: unchanged";

    // Starts over the display that is still open. The range is 5 - 5 = 0, by which no width can be
    // scaled, so nothing may be drawn.
    BeginStatusProgress(5, 5);
    vtsys::harness::advanceClock(250);
    EXPECT_EQ(StepStatusProgress(5), 0);
    EXPECT_EQ(vtstatus::progressDrawnWidth(), 0) << "an empty range draws nothing";
    EndStatusProgress();
}

// Each progress display shows the Cancel button in place of the embedded
// controls, and a click on it (posted as the mouse gives it) cancels; after
// the display the controls are back and the button is gone.
TEST_F(StatusBarTest, EveryProgressDisplayShowsACancelButtonThatCancels)
{
    createBar();
    InitStatusLayout();
    m_image = true;
    AddStartupStatusControls(m_main, nullptr);
    // Repeated to show that a cancelled display leaves no trace: the next one has a new button and
    // starts uncancelled.
    for (int display = 0; display < 3; ++display) {
        SCOPED_TRACE(display);
        BeginStatusProgress(0, 100);
        HWND button = vtstatus::cancelButton();
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(IsWindowVisible(button));
        EXPECT_FALSE(IsWindowVisible(vtstatus::controlWindow(0)));
        char caption[32] = {};
        GetWindowText(button, caption, sizeof caption);
        EXPECT_EQ(std::string(caption), vtstatus::appText(30190));
        EXPECT_EQ(StepStatusProgress(10), 0) << "not clicked yet";
        // Posted so that the click waits in the queue like a real one and takes effect only when
        // the next step handles messages.
        PostMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        vtsys::harness::advanceClock(250);
        EXPECT_EQ(StepStatusProgress(20), 1) << "the click cancels";
        EndStatusProgress();
        EXPECT_EQ(vtstatus::cancelButton(), nullptr);
        // The old handle names no visible window any more.
        EXPECT_FALSE(IsWindowVisible(button));
        EXPECT_TRUE(IsWindowVisible(vtstatus::controlWindow(0)));
        vtsys::harness::advanceClock(250);
        EXPECT_EQ(StepStatusProgress(30), 0) << "no display: nothing to cancel";
    }
}

// A pane's text is drawn again only when it changed, and then only that
// pane; starting and ending the progress leave the information panes as
// drawn.
TEST_F(StatusBarTest, OnlyWhatChangedIsDrawnAgain)
{
    HWND bar = createBar();
    InitStatusLayout();
    m_image = true;
    AddStartupStatusControls(m_main, nullptr);
    SetStatusText(4, "Width, height: 512,512");
    UpdateWindow(m_main);
    RECT pending {};
    // Nothing may be waiting to be painted at this point, or the checks below would see leftovers
    // instead of their own change.
    ASSERT_FALSE(GetUpdateRect(bar, &pending, FALSE));

    SetStatusText(4, "Width, height: 512,512");
    EXPECT_FALSE(GetUpdateRect(bar, &pending, FALSE)) << "the same text again";
    SetStatusText(4, "Width, height: 64,64");
    ASSERT_TRUE(GetUpdateRect(bar, &pending, FALSE));
    const RECT sizePane = vtstatus::paneRect(4);
    // The whole pending area is the one pane, so no neighbour is drawn with it.
    EXPECT_TRUE(EqualRect(&pending, &sizePane));
    UpdateWindow(m_main);

    // One rectangle across panes 1 to 6, which the progress display must not touch.
    const RECT infoPanes {vtstatus::paneRect(1).left, 0, vtstatus::paneRect(6).right, 100};
    // Run in this order, each step on the state the one before left: the step and the end apply to
    // the nested display.
    const struct {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"begin", [] { BeginStatusProgress(0, 100); }},
        {"a nested begin", [] { BeginStatusProgress(0, 50); }},
        {"a step", [] { vtsys::harness::advanceClock(250), StepStatusProgress(25); }},
        {"end", [] { EndStatusProgress(); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        RECT touched {};
        // Having nothing to redraw is fine as well; only an area that reaches into the information
        // panes is a failure.
        if (GetUpdateRect(bar, &pending, FALSE)) {
            EXPECT_FALSE(IntersectRect(&touched, &pending, &infoPanes));
        }
        // Paints what is pending, so the next step is judged by its own changes alone.
        UpdateWindow(m_main);
    }
}

// Without a screen the start of a progress display paints nothing of the
// main window: what waited to be painted (a view whose image a command
// changed) still waits, and is painted once when the window is updated.
TEST_F(StatusBarTest, WithoutAScreenTheProgressStartLeavesPaintingForLater)
{
    if (!vtsysIsHeadless())
        GTEST_SKIP() << "runs without a screen only";
    // Static because the window procedure below is a lambda converted to a function pointer and
    // cannot capture.
    static int paints = 0;
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc {};
        wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (msg == WM_PAINT) {
                PAINTSTRUCT ps {};
                // BeginPaint marks the area as painted; without it WM_PAINT would keep coming and
                // the count would mean nothing.
                BeginPaint(hwnd, &ps);
                EndPaint(hwnd, &ps);
                ++paints;
                return 0;
            }
            return DefWindowProc(hwnd, msg, wParam, lParam);
        };
        wc.lpszClassName = "VtStatusTestView";
        RegisterClass(&wc);
        registered = true;
    }
    createBar();
    InitStatusLayout();
    HWND view = CreateWindowEx(
        0, "VtStatusTestView", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, m_main, nullptr, nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    // Gets the first painting of the new window out of the way, so that the count starts from the
    // InvalidateRect below.
    UpdateWindow(m_main);
    paints = 0;
    InvalidateRect(view, nullptr, FALSE);
    BeginStatusProgress(0, 100);
    EXPECT_EQ(paints, 0);
    RECT pending {};
    EXPECT_TRUE(GetUpdateRect(view, &pending, FALSE)) << "the view still waits to be painted";
    EndStatusProgress();
    UpdateWindow(m_main);
    // One invalidation gives one painting, made by this update and not by the start or end of the
    // progress.
    EXPECT_EQ(paints, 1);
    DestroyWindow(view);
}

TEST_F(StatusBarTest, TitleBlinksWhileRecording)
{
    createBar();
    SetMainTitle("image.tif");
    EXPECT_EQ(title(), "Vistrel Prime - image.tif");
    // A null title leaves the program's caption alone, without the separator.
    SetMainTitle(nullptr);
    EXPECT_EQ(title(), "Vistrel Prime");

    AlternateMainTitle();
    EXPECT_EQ(title(), "Vistrel Prime") << "nothing to show";
    m_macro.recording = true;
    // Each call switches between the caption with the macro text and the caption alone, so two
    // calls make one blink.
    AlternateMainTitle();
    EXPECT_EQ(title(), "Vistrel Prime - " + vtstatus::appText(30054));
    AlternateMainTitle();
    EXPECT_EQ(title(), "Vistrel Prime");
    m_macro.recording = false;
    m_macro.running = true;
    // A running macro that has been asked to stop has a text of its own, different from the one
    // for recording.
    m_macro.stop = true;
    AlternateMainTitle();
    EXPECT_EQ(title(), "Vistrel Prime - " + vtstatus::appText(30055));
}

TEST_F(StatusBarTest, DoubleClickInTheSpatialUnitPaneOpensCalibration)
{
    HWND bar = createBar();
    InitStatusLayout();
    int opened = 0;
    // The second probe takes the place of opening the calibration; it counts the calls and returns
    // true as if the tool had opened.
    vtstatus::setToolProbes(nullptr, [&] {
        ++opened;
        return true;
    });
    const RECT six = vtstatus::paneRect(6);
    const RECT one = vtstatus::paneRect(1);
    // The same double-click in another pane comes first, to show that the position decides and not
    // the message alone.
    SendMessage(bar, WM_LBUTTONDBLCLK, 0, MAKELPARAM(one.left + 3, (one.top + one.bottom) / 2));
    EXPECT_EQ(opened, 0);
    SendMessage(bar, WM_LBUTTONDBLCLK, 0, MAKELPARAM(six.left + 3, (six.top + six.bottom) / 2));
    EXPECT_EQ(opened, 1);
}

} // namespace

namespace {

// The width of a text in the bar's font.
int barTextWidth(HWND bar, const char* text)
{
    HDC dc = GetDC(bar);
    // Must be the font the bar draws with, or the widths would not be comparable with its panes.
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size {};
    GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
    ReleaseDC(bar, dc);
    return size.cx;
}

} // namespace

// A colour pixel value is wider than the pane's six digits: the pane grows
// so that all three values show, and a shorter text later keeps the width.
TEST_F(StatusBarTest, APixelValueWiderThanItsPaneWidensThePane)
{
    HWND bar = createBar();
    programSettings().prfShowPixVal = 1;
    InitStatusLayout();
    const int before = GetStatusPaneWidth(2);
    const char* colour = "133 106  77";
    // Makes sure that the text really is too wide for the default pane; otherwise the widening
    // below would not be tested.
    ASSERT_GT(barTextWidth(bar, colour) + 2, before - 2) << "the default pane already holds the text";
    SetStatusText(2, colour);
    EXPECT_EQ(GetStatusText(2), colour);
    const RECT pane = vtstatus::paneRect(2);
    // Read from the pane's rectangle, so the room gained is there on the bar and not only in the
    // stored width.
    EXPECT_GE(pane.right - pane.left - 2, barTextWidth(bar, colour) + 2);
    const int widened = GetStatusPaneWidth(2);
    SetStatusText(2, " 12");
    // A pane grows but does not shrink back, so it does not jump as the pixel values change.
    EXPECT_EQ(GetStatusPaneWidth(2), widened);
    const int position = GetStatusPaneWidth(1);
    SetStatusText(1, "1, 2");
    EXPECT_EQ(GetStatusPaneWidth(1), position) << "texts that fit leave the width";
}
