// The caliper's tool window in the program on the offscreen platform: its
// controls, its layout when resized, the page shown (kept for the next
// window, kept when the page refuses to be left), its close box, the
// last image closing, and the task's answers to the program's events.
#include "sampler_request.h"
#include "statements.h"
#include "caliper_in_program.h"

#include "clpr.h"
#include "corimg.h"
#include "kspfx/buttonbar.h"
#include "model/record.h"
#include "ui/zoom.h"
#include "vtclpr32_macro.h"
#include "window.h"

#include <ksovr50.h>
#include <vtsys/harness.h>
#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The statements recorded since the last call, without "ret = ".
std::vector<std::string> takeStatements()
{
    return clprtest::TakeStatements();
}

// The caliper's statements among them.
std::vector<std::string> caliperStatements()
{
    std::vector<std::string> out;
    // Emptying the record is a side effect here: the statements without the prefix are dropped
    // too, so a later takeStatements() won't bring them back. The temporary vector lives until the
    // loop ends, which is what lets its strings be moved out.
    for (std::string& s : takeStatements())
        if (s.rfind("VtClpr", 0) == 0)
            out.push_back(std::move(s));
    return out;
}

// An options page that says whether it may be left, and counts how often
// it was asked to show the options.
class RefusingOptions : public clpr::OptionsPage {
public:
    // The caliper's window is the parent, so destroying it destroys this child as well. Window()
    // therefore checks the handle first, and DestroyWindow runs just when the child has outlived
    // that.
    ~RefusingOptions() override
    {
        if (Window())
            DestroyWindow(m_window);
    }
    HWND Create(HWND toolWindow, const RECT& area) override
    {
        // Made without WS_VISIBLE, so the page starts hidden and the caliper's window has to show
        // it. The tests read that style bit to tell whether the page is the one shown.
        m_window = CreateWindowEx(0, "STATIC", "", WS_CHILD, area.left, area.top, area.right - area.left,
            area.bottom - area.top, toolWindow, nullptr, nullptr, nullptr);
        return m_window;
    }
    // Null before Create and again once the parent has taken the child down with it; the stored
    // handle isn't cleared, hence the IsWindow test.
    HWND Window() const override { return m_window && IsWindow(m_window) ? m_window : nullptr; }
    void Place(const RECT& area) override
    {
        // Keeps the rectangle exactly as it was handed over, so that the resize test can compare
        // it with the tab control's display area apart from where the window really went.
        placed = area;
        SetWindowPos(m_window, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
            SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void Refresh() override { }
    bool CanLeave() override { return leave; }
    void ShowOptions() override { ++shown; }

    // Set by a test through its own pointer while the caliper's window owns the page; true lets
    // the page be left.
    bool leave = true;
    int shown = 0;
    RECT placed {};

private:
    HWND m_window = nullptr;
};

// Gives each test a program with one image open and a caliper task made for it. The tests drive
// the task by three ways: macro commands through serve(), notifications sent to the window, and
// events handed straight to ClientProc.
class CaliperWindow : public clprtest::CaliperInProgram {
protected:
    void SetUp() override
    {
        // A fatal failure in the base's SetUp returns from the base alone; the wrapper ends this
        // SetUp too, before an image is opened in a program that didn't start.
        ASSERT_NO_FATAL_FAILURE(clprtest::CaliperInProgram::SetUp());
        view = openImage();
        task = clpr::Tool().task(true);
        ASSERT_NE(task, nullptr);
        // Throws away what opening the image and making the task recorded, so that tests can
        // compare the whole list of statements.
        takeStatements();
    }
    void TearDown() override
    {
        // Clears the modified mark of each image the test made before the base tears the program
        // down. Images whose window a test has already closed are still in the list and are passed
        // as well.
        for (CORIMG image : images)
            CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        clprtest::CaliperInProgram::TearDown();
    }
    HWND openImage()
    {
        // 200 x 150 pixels leaves room for the lines the tests draw, which reach x = 110 and y =
        // 40.
        const CORIMG image = CorImgCreateEx(200, 150, 1, IMC_GRAY, 0);
        EXPECT_GE(image, 0);
        images.push_back(image);
        const HWND made = OpenImageWindow(nullptr, image, nullptr, 0);
        // Lets the messages left over from opening the window run now, so that the image is
        // settled before the caller goes on.
        vtsys::harness::pumpPending();
        return made;
    }
    // The false asks for the window without making it: the answer is null while there is none,
    // which the tests use to see that it was destroyed.
    HWND window() const { return clpr::WindowOf(*task, false); }
    HWND item(int id) const { return GetDlgItem(window(), id); }
    RECT rectIn(HWND child) const
    {
        RECT r {};
        GetWindowRect(child, &r);
        // From screen to the caliper window's client coordinates; the count of 2 maps both corners
        // of the rectangle in one call.
        MapWindowPoints(nullptr, window(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // The user's click on tab `tab`: the tab control asks first, then tells.
    void clickTab(int tab) const
    {
        const HWND tabs = item(clpr::kIdTabs);
        NMHDR asking {tabs, static_cast<UINT_PTR>(clpr::kIdTabs), TCN_SELCHANGING};
        // A nonzero answer to TCN_SELCHANGING means the page may not be left. The click ends here,
        // with the selection not yet moved.
        if (SendMessage(window(), WM_NOTIFY, clpr::kIdTabs, reinterpret_cast<LPARAM>(&asking)))
            return;
        // TCM_SETCURSEL moves the selection without sending notifications, so both the question
        // before it and the TCN_SELCHANGE after it have to be sent by hand.
        SendMessage(tabs, TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
        NMHDR told {tabs, static_cast<UINT_PTR>(clpr::kIdTabs), TCN_SELCHANGE};
        SendMessage(window(), WM_NOTIFY, clpr::kIdTabs, reinterpret_cast<LPARAM>(&told));
    }
    int selectedTab() const { return static_cast<int>(SendMessage(item(clpr::kIdTabs), TCM_GETCURSEL, 0, 0)); }
    // A macro command served by the tool in this program (values as they
    // are: numbers or addresses).
    LONG command(UINT number, std::initializer_list<LONG_PTR> values) const
    {
        MacroRequest r {};
        r.size = MACRO_REQUEST_SIZE;
        r.command = number;
        // argCount starts at 0 and doubles as the write position: {310, bits} puts 310 in
        // values[0] and bits in values[1] and ends with argCount 2. The list must fit in values.
        for (LONG_PTR v : values)
            r.values[r.argCount++] = v;
        ProgressCallback progress = nullptr;
        return clpr::Tool().serve(vtclpr32::kMacroExecFunctionHandlers, frame, static_cast<int>(number), &r, &progress);
    }
    // VtClprCreateSampler(CLPR_LINE, name, (x0, y0)-(x1, y1), 2).
    LONG line(const char* name, int x0, int y0, int x1, int y1) const
    {
        const int32_t points[4] = {x0, y0, x1, y1};
        MacroRequest r = clprtest::LineSamplerRequest(name, points);
        ProgressCallback progress = nullptr;
        // The answer is the new sampler's index rather than a plain success code: the first line
        // on an image gives 0, the second 1.
        return clpr::Tool().serve(
            vtclpr32::kMacroExecFunctionHandlers, frame, clprtest::kCreateSamplerCommand, &r, &progress);
    }
    int event(HWND at, int flag, UINT code, WPARAM wParam, LPARAM lParam) const
    {
        // Calls the task directly instead of posting through the program, so the returned value is
        // the caliper's own answer: 1 for a command it took, 0 for one it leaves.
        return task->ClientProc(at, 0, flag, code, wParam, lParam);
    }

    HWND view = nullptr;
    // In the order of opening, so images[0] belongs to `view` and images[1] to the second image a
    // test opens. Closing an image doesn't remove it from here.
    std::vector<CORIMG> images;
    // Borrowed from the tool. It dangles after dropTask() until it is fetched again with
    // task(true).
    clpr::CaliperTask* task = nullptr;
};

TEST_F(CaliperWindow, ItsControlsToolbarAndTabsAreThereWithTheirTexts)
{
    ASSERT_NE(clpr::WindowOf(*task, true), nullptr);
    EXPECT_FALSE(IsWindowVisible(window())) << "made hidden";
    char caption[64] = {};
    GetWindowText(window(), caption, sizeof caption);
    EXPECT_STREQ(caption, "キャリパー");
    for (int id : {clpr::kIdDetectorList, clpr::kIdDetectorNew, clpr::kIdDetectorEdit, clpr::kIdDetectorDelete}) {
        SCOPED_TRACE(id);
        ASSERT_NE(item(id), nullptr);
        // The style bit is read instead of IsWindowVisible, which would be false for every control
        // as long as the window around them is hidden.
        EXPECT_TRUE(GetWindowLong(item(id), GWL_STYLE) & WS_VISIBLE);
    }
    ASSERT_NE(item(clpr::kIdHiddenButton), nullptr);
    EXPECT_FALSE(GetWindowLong(item(clpr::kIdHiddenButton), GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(clpr::DetectorListOf(*task), item(clpr::kIdDetectorList));
    EXPECT_TRUE(GetWindowLong(item(clpr::kIdDetectorList), GWL_STYLE) & LBS_SORT);

    // The toolbar over its frame: the tools in the first row, the rest in
    // the second, each with its tip.
    const HWND bar = clpr::ToolbarOf(*task);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, item(clpr::kIdToolbar));
    const RECT frameRect = rectIn(item(clpr::kIdToolbarFrame));
    const RECT barRect = rectIn(bar);
    EXPECT_EQ(barRect.left, frameRect.left);
    EXPECT_EQ(barRect.top, frameRect.top);
    EXPECT_EQ(SendMessage(bar, pfx::kTbGetRows, 0, 0), 2);
    struct Button {
        int id;
        int row;
        const char* tip;
    };
    const Button buttons[] = {
        {clpr::kToolSelect, 0, "ｻﾝﾌﾟﾘﾝｸﾞﾂｰﾙを選択します"},
        {clpr::kToolLine, 0, "直線のｻﾝﾌﾟﾘﾝｸﾞﾂｰﾙを作成します"},
        {clpr::kToolCwCircle, 0, "時計回りの円のｻﾝﾌﾟﾘﾝｸﾞﾂｰﾙを作成します"},
        {clpr::kToolCcwCircle, 0, "反時計回りの円のｻﾝﾌﾟﾘﾝｸﾞﾂｰﾙを作成します"},
        {clpr::kToolPolyline, 0, "任意形状のｻﾝﾌﾟﾘﾝｸﾞﾂｰﾙを作成します"},
        {clpr::kCmdCut, 1, "選択したｻﾝﾌﾟﾘﾝｸﾞﾂｰﾙを切り取ります"},
        {clpr::kCmdCopy, 1, "選択したｻﾝﾌﾟﾘﾝｸﾞﾂｰﾙをコピーします"},
        {clpr::kCmdPaste, 1, "ｻﾝﾌﾟﾘﾝｸﾞﾂｰﾙを貼り付けます"},
        {clpr::kCmdDelete, 1, "選択したｻﾝﾌﾟﾘﾝｸﾞﾂｰﾙを削除します"},
        {clpr::kToolMarker, 1, "ﾏｰｶﾗｲﾝを追加または削除します"},
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.id);
        // The rectangle is asked for by the button's index but the tip by its command id, so the
        // id is first turned into an index; a negative one means there is no such button.
        const auto index = SendMessage(bar, pfx::kTbCommandToIndex, static_cast<WPARAM>(b.id), 0);
        ASSERT_GE(index, 0);
        RECT r {};
        SendMessage(bar, pfx::kTbGetItemRect, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        // Whole-number division turns the top edge into a row: tops from 0 to kButtonHeight - 1
        // give 0, the next kButtonHeight give 1.
        EXPECT_EQ(r.top / pfx::ButtonBar::kButtonHeight, b.row);
        char tip[128] = {};
        SendMessage(bar, pfx::kTbGetButtonText, static_cast<WPARAM>(b.id), reinterpret_cast<LPARAM>(tip));
        EXPECT_STREQ(tip, b.tip);
    }
    EXPECT_EQ(SendMessage(bar, pfx::kTbButtonCount, 0, 0), 11) << "ten buttons and the separator";

    // The four tabs in their order, over frame 100.
    const HWND tabs = item(clpr::kIdTabs);
    ASSERT_NE(tabs, nullptr);
    std::vector<std::string> captions;
    for (int i = 0; i < static_cast<int>(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0)); ++i) {
        char text[64] = {};
        TCITEM tc {};
        tc.mask = TCIF_TEXT;
        tc.pszText = text;
        tc.cchTextMax = sizeof text;
        SendMessage(tabs, TCM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tc));
        captions.emplace_back(text);
    }
    EXPECT_EQ(captions, (std::vector<std::string> {"輝度プロファイル", "測定", "入力/出力", "オプション"}));
    const RECT sheet = rectIn(item(clpr::kIdSheetFrame));
    EXPECT_EQ(rectIn(tabs).left, sheet.left);
    EXPECT_EQ(rectIn(tabs).top, sheet.top);
    // Each tab has its page.
    EXPECT_NE(clpr::ProfilePageOf(*task), nullptr);
    EXPECT_NE(clpr::MeasurementPageOf(*task), nullptr);
    EXPECT_NE(clpr::OutputPageOf(*task), nullptr);
    EXPECT_NE(clpr::OptionsPageOf(*task), nullptr);
    EXPECT_EQ(clpr::WindowPage(*task), clpr::kPageProfile);
}

TEST_F(CaliperWindow, ResizingKeepsTheTabsMarginsAndFillsThemWithThePage)
{
    clpr::WindowPages pages;
    auto* options = new RefusingOptions;
    // The window takes the page over when `pages` is moved into it. The raw pointer stays good for
    // the test as long as that window lives.
    pages.options.reset(options);
    ASSERT_NE(clpr::MakeWindowWithPages(*task, std::move(pages)), nullptr);
    clickTab(clpr::kPageOptions);
    ASSERT_EQ(clpr::WindowPage(*task), clpr::kPageOptions);
    const HWND tabs = item(clpr::kIdTabs);
    RECT client {};
    GetClientRect(window(), &client);
    const RECT before = rectIn(tabs);
    // The gaps between the tab control and the client area's right and bottom edges. With a client
    // area 400 wide and tabs ending at 390 the gap is 10, and it must still be 10 after each
    // resize.
    const int right = client.right - before.right, bottom = client.bottom - before.bottom;
    // The steps add up, because each starts from the size the one before left: 160, 200, then 140
    // wider than at first, and 90, 390, then 360 taller. The last step thus shrinks a window that
    // had grown.
    for (const SIZE grow : {SIZE {160, 90}, SIZE {40, 300}, SIZE {-60, -30}}) {
        SCOPED_TRACE(grow.cx);
        RECT outer {};
        GetWindowRect(window(), &outer);
        SetWindowPos(window(), nullptr, 0, 0, outer.right - outer.left + grow.cx, outer.bottom - outer.top + grow.cy,
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        vtsys::harness::pumpPending();
        GetClientRect(window(), &client);
        const RECT now = rectIn(tabs);
        EXPECT_EQ(now.left, before.left);
        EXPECT_EQ(now.top, before.top);
        EXPECT_EQ(client.right - now.right, right);
        EXPECT_EQ(client.bottom - now.bottom, bottom);
        // The page in the tab control's display area.
        RECT area = now;
        // With FALSE the tab control turns its window rectangle into the display area below the
        // tabs. It shifts the edges by fixed amounts, so the rectangle may stay in the caliper
        // window's coordinates.
        SendMessage(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
        EXPECT_EQ(options->placed.left, area.left);
        EXPECT_EQ(options->placed.top, area.top);
        EXPECT_EQ(options->placed.right, area.right);
        EXPECT_EQ(options->placed.bottom, area.bottom);
        // `placed` tells what the page was asked to do; this tells that the child window really
        // ends there.
        EXPECT_EQ(rectIn(options->Window()).right, area.right);
    }
}

TEST_F(CaliperWindow, TheTabsSwitchPagesAndTheLastPageOpensTheNextWindow)
{
    ASSERT_NE(clpr::WindowOf(*task, true), nullptr);
    // The page constants serve as tab indices as well, so one number is both clicked and compared
    // with the tab control's selection.
    for (int page : {clpr::kPageOutput, clpr::kPageMeasurements, clpr::kPageOptions}) {
        SCOPED_TRACE(page);
        clickTab(page);
        EXPECT_EQ(clpr::WindowPage(*task), page);
        EXPECT_EQ(selectedTab(), page);
    }
    clickTab(clpr::kPageOutput);
    clpr::DestroyCaliperWindow(*task);
    EXPECT_EQ(window(), nullptr);
    // Destroying the window is what stores the page. The default of -1 is no page, so a value that
    // was not stored can't pass for one.
    EXPECT_EQ(CkSetting(frame, clpr::kSection).GetInt("ActivePage", -1), clpr::kPageOutput);
    ASSERT_NE(clpr::WindowOf(*task, true), nullptr);
    EXPECT_EQ(clpr::WindowPage(*task), clpr::kPageOutput);
    EXPECT_EQ(selectedTab(), clpr::kPageOutput);
    // A stored page that is none of the four opens the profile.
    clpr::DestroyCaliperWindow(*task);
    CkSetting(frame, clpr::kSection).SetInt("ActivePage", 7);
    ASSERT_NE(clpr::WindowOf(*task, true), nullptr);
    EXPECT_EQ(clpr::WindowPage(*task), clpr::kPageProfile);
}

TEST_F(CaliperWindow, APageThatRefusesToBeLeftStaysShown)
{
    clpr::WindowPages pages;
    auto* options = new RefusingOptions;
    pages.options.reset(options);
    ASSERT_NE(clpr::MakeWindowWithPages(*task, std::move(pages)), nullptr);
    EXPECT_EQ(clpr::OptionsPageOf(*task), options);
    clickTab(clpr::kPageOptions);
    ASSERT_EQ(clpr::WindowPage(*task), clpr::kPageOptions);
    options->leave = false;
    // The tab control's question, and a tab switched without it.
    clickTab(clpr::kPageProfile);
    // Here the refusal came at TCN_SELCHANGING, so the selection never moved.
    EXPECT_EQ(clpr::WindowPage(*task), clpr::kPageOptions);
    EXPECT_EQ(selectedTab(), clpr::kPageOptions);
    // On this second way the tab has already moved when the window hears of it, so the window must
    // set the selection back itself, or the tab and the page shown would disagree.
    SendMessage(item(clpr::kIdTabs), TCM_SETCURSEL, clpr::kPageProfile, 0);
    NMHDR told {item(clpr::kIdTabs), static_cast<UINT_PTR>(clpr::kIdTabs), TCN_SELCHANGE};
    SendMessage(window(), WM_NOTIFY, clpr::kIdTabs, reinterpret_cast<LPARAM>(&told));
    EXPECT_EQ(clpr::WindowPage(*task), clpr::kPageOptions);
    EXPECT_EQ(selectedTab(), clpr::kPageOptions);
    EXPECT_TRUE(GetWindowLong(options->Window(), GWL_STYLE) & WS_VISIBLE);
    // VtClprShow of another page, and the close box, leave it too.
    EXPECT_EQ(command(10010, {1}), 0);
    EXPECT_EQ(clpr::WindowPage(*task), clpr::kPageOptions);
    // Closing counts as leaving the page, so the refusal also keeps the window on screen.
    SendMessage(window(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindowVisible(window()));
    options->leave = true;
    clickTab(clpr::kPageProfile);
    EXPECT_EQ(clpr::WindowPage(*task), clpr::kPageProfile);
    // The page left is hidden, not destroyed, and its window can be shown again.
    EXPECT_FALSE(GetWindowLong(options->Window(), GWL_STYLE) & WS_VISIBLE);
}

TEST_F(CaliperWindow, VtClprShowShowsEachPageAndHides)
{
    struct Case {
        int show;
        LONG answer;
        bool visible;
        int page;
    };
    // The order of the cases matters, since each starts from the page the last one left. 5 and -1
    // are refused with -5 and keep page and visibility; 0 hides the window but keeps the options
    // page, and 2 then shows it with the measurements.
    for (const Case c : {Case {3, 0, true, clpr::kPageOutput}, Case {1, 0, true, clpr::kPageProfile},
             Case {4, 0, true, clpr::kPageOptions}, Case {5, -5, true, clpr::kPageOptions},
             Case {0, 0, false, clpr::kPageOptions}, Case {2, 0, true, clpr::kPageMeasurements},
             Case {-1, -5, true, clpr::kPageMeasurements}}) {
        SCOPED_TRACE(c.show);
        EXPECT_EQ(command(10010, {c.show}), c.answer);
        ASSERT_NE(window(), nullptr);
        EXPECT_EQ(IsWindowVisible(window()) != FALSE, c.visible);
        EXPECT_EQ(clpr::WindowPage(*task), c.page);
    }
    EXPECT_TRUE(takeStatements().empty()) << "the command records nothing";
}

TEST_F(CaliperWindow, TheCloseBoxRecordsHidesAndDeselectsEveryImagesSamplers)
{
    ASSERT_EQ(command(10010, {1}), 0);
    ASSERT_EQ(line("L1", 10, 20, 110, 20), 0);
    clpr::CaliperImageState* state = task->activeState(false);
    ASSERT_NE(state, nullptr);
    ASSERT_NE(state->overlay, nullptr);
    // A new sampler is selected at once. Without this check the empty selection after closing
    // would prove nothing.
    ASSERT_FALSE(state->overlay->GetSelList().empty());
    // A second image without caliper data is left as it is (no caliper
    // mouse tool is chosen, so activating it makes no caliper data).
    ASSERT_EQ(command(10280, {0}), 0);
    const HWND other = openImage();
    ASSERT_NE(other, nullptr);
    takeStatements();
    SendMessage(window(), WM_CLOSE, 0, 0);
    vtsys::harness::pumpPending();
    EXPECT_FALSE(IsWindowVisible(window()));
    EXPECT_EQ(takeStatements(), (std::vector<std::string> {"VtClprShow(0)"}));
    EXPECT_TRUE(state->overlay->GetSelList().empty());
    // Asked without making one, so null shows that going through the images to deselect didn't
    // create caliper data for an image that had none.
    EXPECT_EQ(task->stateOf(images[1], false), nullptr);
    // The samplers stay with their image; shown again the window is there.
    EXPECT_EQ(state->samplers.size(), 1u);
    // -1 stands for no caliper mouse tool.
    EXPECT_EQ(task->currentTool, -1);
    ASSERT_EQ(command(10010, {2}), 0);
    EXPECT_TRUE(IsWindowVisible(window()));
    EXPECT_EQ(task->stateOf(images[0], false)->samplers.size(), 1u);
}

TEST_F(CaliperWindow, ClosingTheLastImageHidesTheWindowAndRecordsIt)
{
    const HWND second = openImage();
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(command(10010, {1}), 0);
    // Goes to the second image, which was opened last and is the active one; its state is what
    // must disappear with it below.
    ASSERT_EQ(line("L1", 10, 20, 110, 20), 0);
    takeStatements();
    // One of two closes: the window stays, the image's state goes.
    SendMessage(second, WM_CLOSE, 0, 0);
    vtsys::harness::pumpPending();
    EXPECT_TRUE(IsWindowVisible(window()));
    // Only the caliper's statements count here, as the program may record its own for the closing
    // image.
    EXPECT_TRUE(caliperStatements().empty());
    EXPECT_EQ(task->stateOf(images[1], false), nullptr);
    CorImgControl(images[0], COR_CTL_SET_MODIFIED, 0, 0, nullptr);
    SendMessage(view, WM_CLOSE, 0, 0);
    vtsys::harness::pumpPending();
    // The window is hidden but still exists, so it can be shown again for a later image.
    ASSERT_NE(window(), nullptr);
    EXPECT_FALSE(IsWindowVisible(window()));
    EXPECT_EQ(caliperStatements(), (std::vector<std::string> {"VtClprShow(0)"}));
    EXPECT_EQ(task->shownPage, 0);
}

TEST_F(CaliperWindow, TheOverlayTakesTheWindowsZoom)
{
    ASSERT_EQ(command(10010, {1}), 0);
    ASSERT_EQ(line("L1", 10, 20, 110, 20), 0);
    CkGraphOverlay* overlay = task->activeState(false)->overlay;
    ASSERT_NE(overlay, nullptr);
    struct Case {
        int factor;
        double percent;
    };
    // The program's zoom factors: n times, or reduced by -n.
    for (const Case c : {Case {4, 400}, Case {-4, 25}, Case {1, 100}, Case {16, 1600}, Case {-10, 10}, Case {-2, 50}}) {
        SCOPED_TRACE(c.factor);
        SetZoomFactor(view, c.factor);
        vtsys::harness::pumpPending();
        // The zoom is taken over when this event arrives, not when the zoom changes. A factor of
        // -4 means reduced four times, 100 / 4 = 25 percent, while 4 gives 400.
        event(view, 0, WM_SETCURSOR, reinterpret_cast<WPARAM>(view), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_DOUBLE_EQ(overlay->GetZoom(), c.percent);
    }
    // While the window is hidden the image's overlay is left alone.
    ASSERT_EQ(command(10010, {0}), 0);
    SetZoomFactor(view, 1);
    vtsys::harness::pumpPending();
    event(view, 0, WM_SETCURSOR, reinterpret_cast<WPARAM>(view), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // 50 is left from the last case, -2. Had the hidden caliper followed the factor 1 set above,
    // it would be 100.
    EXPECT_DOUBLE_EQ(overlay->GetZoom(), 50);
}

// A main window answering REQ_WINDOW_ZOOM with g_zoom.
int g_zoom = 0;
// A window procedure can't capture anything, so the zoom to answer with is passed through the
// global. Other messages take the default way, which creating the window depends on.
LRESULT CALLBACK zoomAnswer(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MSG_APP_REQUEST && wParam == REQ_WINDOW_ZOOM)
        return g_zoom;
    return DefWindowProc(window, message, wParam, lParam);
}

TEST(CaliperZoom, AReductionIsWholePercentAndNoZoomIsAHundred)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = zoomAnswer;
    wc.lpszClassName = "CaliperZoomAnswer";
    RegisterClass(&wc);
    const HWND main
        = CreateWindowEx(0, "CaliperZoomAnswer", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(main, nullptr);
    struct Case {
        int zoom;
        int percent;
    };
    // The percent is a whole number with the fraction cut off: -3 gives 100 / 3 = 33 and -7 gives
    // 100 / 7 = 14. A zoom of 0 counts as no answer and becomes 100.
    for (const Case c : {Case {3, 300}, Case {-3, 33}, Case {0, 100}, Case {1, 100}, Case {-7, 14}}) {
        SCOPED_TRACE(c.zoom);
        g_zoom = c.zoom;
        EXPECT_EQ(pfx::WindowZoomPercent(main, main), c.percent);
    }
    // g_zoom is still -7 from the last case, so 14 would come out if the main window's answer were
    // used.
    EXPECT_EQ(pfx::WindowZoomPercent(main, nullptr), 100) << "no window";
    DestroyWindow(main);
}

TEST_F(CaliperWindow, TheTasksAnswersToTheProgramsEvents)
{
    // The help topic.
    int topic = 0;
    EXPECT_EQ(event(view, 0, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&topic)), 0);
    EXPECT_EQ(topic, 30);
    EXPECT_EQ(event(view, 0, TE_HELP_CONTEXT, 0, 0), 0) << "no answer asked for";
    // The caliper's context-menu item moves the selected sampler back.
    ASSERT_EQ(command(10010, {1}), 0);
    ASSERT_EQ(line("L1", 10, 20, 110, 20), 0);
    ASSERT_EQ(line("L2", 10, 40, 110, 40), 1);
    clpr::CaliperImageState* state = task->activeState(false);
    // The sampler made last is the selected one, so this is L2's object, the one the menu command
    // acts on.
    CkGraphObj* second = state->selectedObject;
    const auto& objects = state->overlay->GetObjList();
    // Looks the object up anew at each call. `objects` is a reference to the overlay's own list,
    // so the move shows in it, and a lower position is further back.
    const auto position = [&] { return std::find(objects.begin(), objects.end(), second) - objects.begin(); };
    const auto was = position();
    EXPECT_EQ(event(view, 0, WM_COMMAND, clpr::kCmdMoveToBack, 0), 1);
    EXPECT_LT(position(), was);
    EXPECT_EQ(event(view, 0, WM_COMMAND, 32787, 0), 0) << "any other command is not the caliper's";
    // Another tool's image change drops the caliper's mouse tool; one the
    // caliper's own choice brings keeps it.
    task->currentTool = clpr::kToolLine;
    clpr::AnnounceToolChange(*task);
    EXPECT_EQ(task->currentTool, clpr::kToolLine);
    // The flag must be down again once the announcement is over, because the TE_IMAGE_CHANGED that
    // follows is to be taken as another tool's.
    EXPECT_FALSE(task->switchingTool);
    event(view, 0, TE_IMAGE_CHANGED, 0, 0);
    EXPECT_EQ(task->currentTool, -1);
    // The program closing its tools puts the window away.
    takeStatements();
    event(view, 0, TE_CLOSE_TOOLS, 0, 0);
    EXPECT_FALSE(IsWindowVisible(window()));
    EXPECT_EQ(caliperStatements(), (std::vector<std::string> {"VtClprShow(0)"}));
    // Disabled with the program.
    event(view, 0, WM_ENABLE, FALSE, 0);
    EXPECT_FALSE(IsWindowEnabled(window()));
    event(view, 0, WM_ENABLE, TRUE, 0);
    EXPECT_TRUE(IsWindowEnabled(window()));
}

TEST_F(CaliperWindow, TheSettingsFolderStartsAsTheUserDataFolderAndIsKept)
{
    char data[REQ_TEXT_BUFFER_SIZE] = {};
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_DATA_PATH, reinterpret_cast<LPARAM>(data));
    EXPECT_EQ(task->settingsFolder, data);
    task->settingsFolder = "/tmp/caliper-settings";
    // Dropping the task writes its folder to the settings. `task` must not be used from here until
    // it is fetched again.
    clpr::Tool().dropTask();
    EXPECT_EQ(CkSetting(frame, clpr::kSection).GetString("SettingsFolder", ""), "/tmp/caliper-settings");
    task = clpr::Tool().task(true);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->settingsFolder, "/tmp/caliper-settings");
    // A folder longer than 260 characters is cut there.
    clpr::Tool().dropTask();
    // Stored after the task is dropped, since dropping it writes the folder and would overwrite
    // this one. The next task reads it when it is made.
    CkSetting(frame, clpr::kSection).SetString("SettingsFolder", std::string(300, 'f').c_str());
    task = clpr::Tool().task(true);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->settingsFolder, std::string(260, 'f'));
}

TEST_F(CaliperWindow, OptionsSetByCommandsAreShownOnTheOptionsPage)
{
    clpr::WindowPages pages;
    auto* options = new RefusingOptions;
    pages.options.reset(options);
    ASSERT_NE(clpr::MakeWindowWithPages(*task, std::move(pages)), nullptr);
    const float eleven = 11;
    LONG bits = 0;
    // The command's values are whole numbers, so a float travels as its bit pattern: 11.0f goes as
    // 0x41300000, that is 1093664768. A plain conversion would pass 11, which read back as a float
    // is almost zero.
    std::memcpy(&bits, &eleven, sizeof bits);
    EXPECT_EQ(command(10140, {310, bits}), 0);
    EXPECT_EQ(options->shown, 1);
    EXPECT_EQ(task->smoothing, 11);
    const float many = 99;
    std::memcpy(&bits, &many, sizeof bits);
    // 99 is refused with -7, and the options page isn't asked to show anything again.
    EXPECT_EQ(command(10140, {310, bits}), -7);
    EXPECT_EQ(options->shown, 1) << "a refused value changes nothing";
}

} // namespace
