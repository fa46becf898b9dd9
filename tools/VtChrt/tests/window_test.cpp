// The chart windows in the program on the offscreen platform: what their
// moves, sizes and closing record, their placement kept under the chart's
// id, the toolbar's buttons for each chart type, the block buttons with
// and without a source that has blocks, the mode the block buttons ask
// for, and the toolbar's two looks with the rows they take.
#include "chart.h"
#include "tool_in_program.h"

#include "vtutil/settings.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The tests make charts through the program's own macro entry, drive their windows with ordinary
// window messages and SetWindowPos, and compare what was recorded, asked, laid out or stored with
// tables of expected values. Two globals stand in for a data source: one lists the codes it was
// asked, the other sets its answer about blocks. Recorded statements pile up in a buffer that
// reading empties, so a test reads once to discard its preparations and again after the step it
// checks. Settings are wiped before and after each test, because a destroyed chart leaves its
// placement there.
VT_EXPORT int WINAPI MacroExecFunction1(HWND mainWindow, int command, void* request, ProgressCallback* progress);

namespace {

// Where a control of the chart window lies in its client area.
RECT placeInWindow(HWND window, int id)
{
    RECT r {};
    // GetWindowRect answers in screen coordinates, so both corners are converted; the result can
    // then be compared with the toolbar's height and the chart's rectangle.
    GetWindowRect(GetDlgItem(window, id), &r);
    POINT corner {r.left, r.top}, end {r.right, r.bottom};
    ScreenToClient(window, &corner);
    ScreenToClient(window, &end);
    return RECT {corner.x, corner.y, end.x, end.y};
}

// The codes a fake source was asked, and whether it says it has blocks.
std::vector<int> asked;
// Read at the moment the source is asked, so a change reaches a chart's buttons at its next
// RefreshBlockButtons.
bool sourceHasBlocks = false;

// Notes the code before answering, so refused questions are listed too. It says 1 to CDS_DETACH,
// and to CDS_HAS_BLOCKS while the flag is set, then with one series in the request; other codes
// get 0. The request is touched in the blocks branch alone, so the other codes may come without
// one.
int FakeSource(int code, ChartDataRequest* r)
{
    asked.push_back(code);
    if (code == CDS_HAS_BLOCKS && sourceHasBlocks) {
        r->series = 1;
        return 1;
    }
    return code == CDS_DETACH ? 1 : 0;
}

// Returns the chart statements recorded since the last call and empties the buffer. A line is cut
// at "VtChrt" and loses trailing blanks and carriage returns, so "  VtChrt2DMove(1, 10, 12) \r"
// gives "VtChrt2DMove(1, 10, 12)"; lines without that word are dropped. Call it with the result
// unused to discard what the preparation recorded.
std::vector<std::string> chartStatements()
{
    std::vector<std::string> out;
    std::istringstream in(RecordedText());
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        const size_t at = line.find("VtChrt");
        if (at != std::string::npos)
            out.push_back(line.substr(at));
    }
    // Without this the next call would return these statements again.
    ResetStatementBuffer();
    return out;
}

// Opens the tool for each test with no stored chart settings and gives the helpers that make, find
// and click charts.
class ChartWindows : public ToolInProgram {
protected:
    ChartWindows()
        : ToolInProgram("VtChrt")
    {
    }
    void SetUp() override
    {
        // A failure while opening ends SetUp here, before the store is reached through the frame
        // window.
        ASSERT_NO_FATAL_FAILURE(openTool(chrt::kSection));
        forgetSettings();
        asked.clear();
        sourceHasBlocks = false;
    }
    void TearDown() override
    {
        // A responder set by a test refers to that test's local variables, which are gone by now,
        // so it is dropped before the charts are taken down.
        vtsys::harness::setPopupMenuResponder(nullptr);
        if (chrt::ChartTask* t = chrt::Task(false))
            t->PurgeCharts(true);
        // After the purge, since destroying a chart writes its placement; the other way round,
        // that placement would reach the next test. It also needs the frame window, so it comes
        // before closeTool.
        forgetSettings();
        closeTool();
    }
    // The chart windows' and the toolbar's sections of the settings store.
    void forgetSettings() const
    {
        HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS);
        RegDeleteTree(root, chrt::kSection);
        RegDeleteTree(root, chrt::kToolBarSection);
        CloseRootKey(root);
    }
    // The default -1 tells a setting that was never written from a stored 0 (icons only) or 1
    // (text).
    int toolBarSetting() const { return CkSetting(frame, chrt::kToolBarSection).GetInt("ShowButtonText", -1); }
    // VtChrt2DCreate("Chart", type) as the program serves it; the new id.
    int create2D(int type)
    {
        // Built by hand in the form the macro entry takes: the command number, a text argument
        // with its size, the chart type as a plain number and the count of the two.
        MacroRequest r {};
        r.size = MACRO_REQUEST_SIZE;
        r.command = 10040;
        r.values[0] = reinterpret_cast<LONG_PTR>("Chart");
        r.flags[0] = MACRO_ARG_IN_TEXT;
        // The five letters of "Chart" and the closing zero.
        r.sizes[0] = 6;
        r.values[1] = type;
        r.argCount = 2;
        ProgressCallback progress = nullptr;
        return MacroExecFunction1(frame, 10040, &r, &progress);
    }
    // Task(false) can give null, as TearDown allows for, so use this only once a chart has been
    // made.
    chrt::ChartTask& task() { return *chrt::Task(false); }
    // For open charts only: Find2D gives null for an id whose chart was closed, and this would
    // dereference it.
    chrt::DChart2D& chart(int id) { return *task().Find2D(id); }
    // A click of the left button in the middle of a toolbar button, or on
    // its right edge (the drop-down arrow).
    static void click(chrt::ChartToolBar& bar, int command, bool arrow = false)
    {
        const chrt::ChartToolBar::Button* b = bar.Find(command);
        // Inside a helper, a failed ASSERT leaves just the helper; the test goes on without the
        // click.
        ASSERT_NE(b, nullptr);
        // Two pixels in from the right edge lies on the arrow of a drop-down button; the middle
        // lies on its main part.
        const int x = arrow ? b->rect.right - 2 : (b->rect.left + b->rect.right) / 2;
        const LPARAM at = MAKELPARAM(x, (b->rect.top + b->rect.bottom) / 2);
        // Press and release are sent at the same point, in the toolbar's client coordinates, which
        // are those of the button rectangles.
        SendMessage(bar.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessage(bar.hwnd(), WM_LBUTTONUP, 0, at);
    }
    // The whole window with its frame, in the same measure as MoveTo and SizeTo: after SizeTo(360,
    // 280) its height is 280.
    static RECT place(HWND w)
    {
        RECT r {};
        GetWindowRect(w, &r);
        return r;
    }
};

TEST_F(ChartWindows, ItsOwnPlacingIsNotRecordedTheUsersMovesAndSizesAre)
{
    const int id = create2D(chrt::CHRT_TYPE_GRAPH);
    // 2D ids start at 1; the expected statements below carry this number.
    ASSERT_EQ(id, 1);
    chrt::DChart2D& c = chart(id);
    ShowWindow(c.hwnd(), SW_SHOW);
    // Messages still waiting from the showing are handled first, so that a statement they caused
    // would be in the buffer when it is read.
    vtsys::harness::pumpPending();
    EXPECT_EQ(chartStatements(), std::vector<std::string> {}) << "making and showing the chart";

    // A macro's move and size are the macro's: not recorded again.
    c.MoveTo(40, 30);
    c.SizeTo(360, 280);
    EXPECT_EQ(chartStatements(), std::vector<std::string> {});
    EXPECT_EQ(place(c.hwnd()).left, 40);
    EXPECT_EQ(place(c.hwnd()).bottom - place(c.hwnd()).top, 280);

    // The user's: the window's corner and size, what VtChrt2DMove and
    // VtChrt2DSize set again.
    SetWindowPos(c.hwnd(), nullptr, 150, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The flags split the user's change in two: the call before keeps the size, this one keeps the
    // corner, so each gives one statement.
    SetWindowPos(c.hwnd(), nullptr, 0, 0, 420, 300, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(chartStatements(), (std::vector<std::string> {"VtChrt2DMove(1, 150, 120)", "VtChrt2DSize(1, 420, 300)"}));
    c.MoveTo(150, 120); // where it is: no move, the next user move still recorded
    SetWindowPos(c.hwnd(), nullptr, 10, 12, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(chartStatements(), std::vector<std::string> {"VtChrt2DMove(1, 10, 12)"});
}

TEST_F(ChartWindows, ClosingRecordsHidesDetachesAndKeepsThePlacementUnderTheFirstId)
{
    ASSERT_EQ(create2D(chrt::CHRT_TYPE_GRAPH), 1);
    // A second chart, so that an id other than the first is seen in the statement, in the name of
    // the setting and when the id is given out again.
    ASSERT_EQ(create2D(chrt::CHRT_TYPE_HIST), 2);
    chrt::DChart2D& c = chart(2);
    c.BindSource(&FakeSource);
    ShowWindow(c.hwnd(), SW_SHOW);
    c.MoveTo(123, 77);
    c.SizeTo(330, 250);
    chartStatements();
    // Binding and showing may already have asked the source something; only the questions of the
    // closing should count.
    asked.clear();

    // Closing hides the window and frees the id but keeps the object, so c can still be read until
    // the purge below.
    SendMessage(c.hwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(chartStatements(), std::vector<std::string> {"VtChrt2DShow(2, 0)"});
    EXPECT_FALSE(IsWindowVisible(c.hwnd()));
    EXPECT_EQ(asked, std::vector<int> {CDS_DETACH});
    EXPECT_EQ(c.source, nullptr);
    EXPECT_EQ(c.chartId, -1);
    // The number the chart was made with outlives chartId, which is already -1, and it is the one
    // in the name of the saved placement.
    EXPECT_EQ(c.initialId, 2);
    EXPECT_EQ(task().Find2D(2), nullptr);
    // The toolbar's close command on a chart that is already closed must not record a second
    // statement.
    SendMessage(c.hwnd(), WM_COMMAND, chrt::DChartBase::kCloseCommand, 0);
    EXPECT_EQ(chartStatements(), std::vector<std::string> {}) << "closed once";

    // With false the closed chart goes and the open chart 1 stays, as the last check needs. From
    // here on c must not be used.
    task().PurgeCharts(false); // destroyed: the placement saved
    HKEY root = OpenRootKey(frame, 1, KEY_READ);
    char saved[128] = {};
    GetRegistryString(chrt::kSection, "CHART_2D2_POS", "", saved, sizeof saved, root);
    CloseRootKey(root);
    // Saved as left, top, right and bottom: 123 + 330 = 453 and 77 + 250 = 327.
    EXPECT_NE(std::string(saved).find("(123,77,453,327)"), std::string::npos) << saved;

    // Id 2 is free again. The new chart is a graph where the old one was a histogram, so the
    // placement follows the id and not the type.
    ASSERT_EQ(create2D(chrt::CHRT_TYPE_GRAPH), 2);
    const RECT again = place(chart(2).hwnd());
    EXPECT_EQ(again.left, 123);
    EXPECT_EQ(again.top, 77);
    EXPECT_EQ(again.right - again.left, 330);
    EXPECT_NE(place(chart(1).hwnd()).left, 123) << "chart 1 has a placement of its own";
}

TEST_F(ChartWindows, The3DWindowRecords3DStatementsAndAsksNoSource)
{
    ASSERT_EQ(create2D(chrt::CHRT_TYPE_GRAPH), 1);
    // 3D ids start at 0 and are counted apart from the 2D ones: chart 1 exists here already.
    ASSERT_EQ(task().Create3D("Three"), 0);
    chrt::DChart3D& c = *task().Find3D(0);
    ShowWindow(c.hwnd(), SW_SHOW);
    c.MoveTo(20, 20);
    // Discards what came before, so that the user's changes below stand alone in the list.
    chartStatements();
    SetWindowPos(c.hwnd(), nullptr, 60, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetWindowPos(c.hwnd(), nullptr, 0, 0, 300, 260, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(c.toolBar().Buttons().size(), 10u);
    // Copying records nothing; the list expected below has just the move, the size and the
    // closing.
    click(c.toolBar(), chrt::DChartBase::kCmdCopy);
    SendMessage(c.hwnd(), WM_COMMAND, chrt::DChartBase::kCloseCommand, 0);
    EXPECT_EQ(chartStatements(),
        (std::vector<std::string> {"VtChrt3DMove(0, 60, 70)", "VtChrt3DSize(0, 300, 260)", "VtChrt3DShow(0, 0)"}));
    EXPECT_EQ(c.source, nullptr);
    EXPECT_EQ(c.ownData, nullptr);
    EXPECT_FALSE(c.hasBlocks);
    EXPECT_EQ(c.chartId, -1);
}

TEST_F(ChartWindows, EachChartTypeHasItsButtonsInOrder)
{
    struct Case {
        int type;
        std::vector<int> commands;
        int optionsStyle;
    };
    // Commands from left to right. 5508 is the separator and comes twice. The scatter chart lacks
    // 5503, 5505 and 5506, and its 5500 is a plain button where the other two types have a
    // drop-down.
    const Case cases[] = {
        {chrt::CHRT_TYPE_GRAPH, {5502, 5504, 5509, 5503, 5508, 5501, 5505, 5506, 5508, 5500},
            chrt::ChartToolBar::kDropDown},
        {chrt::CHRT_TYPE_HIST, {5502, 5504, 5509, 5503, 5508, 5501, 5505, 5506, 5508, 5500},
            chrt::ChartToolBar::kDropDown},
        {chrt::CHRT_TYPE_SCAT, {5502, 5504, 5509, 5508, 5501, 5508, 5500}, chrt::ChartToolBar::kButton},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        const int id = create2D(k.type);
        ASSERT_GT(id, 0);
        chrt::ChartToolBar& bar = chart(id).toolBar();
        ASSERT_NE(bar.hwnd(), nullptr);
        EXPECT_EQ(GetDlgCtrlID(bar.hwnd()), chrt::DChartBase::kToolBarId);
        std::vector<int> commands;
        for (const auto& b : bar.Buttons()) {
            commands.push_back(b.command);
            // The picture's number follows from the command: 5502 shows image 2.
            EXPECT_EQ(b.image, b.command - 5500);
            // A text entry may hold a tip after a newline; that part must not end up on the
            // button.
            EXPECT_EQ(b.text.find('\n'), std::string::npos);
            // Separators, and nothing else, are without text.
            EXPECT_EQ(b.text.empty(), b.style == chrt::ChartToolBar::kSeparator) << b.command;
        }
        EXPECT_EQ(commands, k.commands);
        EXPECT_EQ(bar.Find(5500)->style, k.optionsStyle);
        EXPECT_EQ(bar.Find(5504)->style, chrt::ChartToolBar::kDropDown);
        EXPECT_EQ(bar.Find(5501)->style, chrt::ChartToolBar::kCheck);
    }
}

TEST_F(ChartWindows, BlockButtonsShowOnlyForASourceWithBlocks)
{
    const int id = create2D(chrt::CHRT_TYPE_GRAPH);
    chrt::DChart2D& c = chart(id);
    chrt::ChartToolBar& bar = c.toolBar();
    // The hidden flags in button order, to be compared with the whole bar at once.
    auto hidden = [&bar] {
        std::vector<bool> out;
        for (const auto& b : bar.Buttons())
            out.push_back(b.hidden);
        return out;
    };
    c.BindSource(&FakeSource);
    c.RefreshBlockButtons();
    EXPECT_FALSE(c.hasBlocks);
    // The fifth to eighth buttons go: the first separator with 5501, 5505 and 5506. The second
    // separator stays in front of 5500.
    EXPECT_EQ(hidden(), (std::vector<bool> {false, false, false, false, true, true, true, true, false, false}));
    EXPECT_EQ(bar.Find(5501)->rect.right, 0) << "a hidden button takes no room";

    sourceHasBlocks = true;
    asked.clear();
    c.RefreshBlockButtons();
    // One refresh asks one question; the answer is kept in hasBlocks.
    EXPECT_EQ(asked, std::vector<int> {CDS_HAS_BLOCKS});
    EXPECT_TRUE(c.hasBlocks);
    EXPECT_EQ(hidden(), std::vector<bool>(10, false));
    // A new chart has mode -1, which shows as 5501 unchecked with 5505 and 5506 visible but
    // disabled.
    EXPECT_FALSE(bar.Find(5501)->checked) << "mode -1";
    EXPECT_FALSE(bar.Find(5505)->enabled);
    EXPECT_FALSE(bar.Find(5506)->enabled);
}

TEST_F(ChartWindows, TheBlockButtonsGiveTheModeTheyShow)
{
    struct Step {
        int command;
        int mode;
        const char* name;
    };
    struct Case {
        int type;
        std::vector<Step> steps;
    };
    // The steps of a case build on each other. For the graph the mode goes -1, -2, -3, -4, -3, -1:
    // 5501 switches the blocks on and off, 5505 separates them, and 5506 goes to -4 and back to
    // -3. The scatter chart has no 5505, so its 5501 leads straight from -1 to -3.
    const Case cases[] = {
        {chrt::CHRT_TYPE_GRAPH,
            {{5501, -2, "CHRT_BLOCKS_ALL_IN_ONE"}, {5505, -3, "CHRT_BLOCKS_ALL_SEPARATE"},
                {5506, -4, "CHRT_BLOCKS_ALL_SEP_BY_VAL"}, {5506, -3, "CHRT_BLOCKS_ALL_SEPARATE"},
                {5501, -1, "CHRT_BLOCKS_LAST"}}},
        {chrt::CHRT_TYPE_HIST, {{5501, -2, "CHRT_BLOCKS_ALL_IN_ONE"}, {5505, -3, "CHRT_BLOCKS_ALL_SEPARATE"}}},
        {chrt::CHRT_TYPE_SCAT, {{5501, -3, "CHRT_BLOCKS_ALL_SEPARATE"}, {5501, -1, "CHRT_BLOCKS_LAST"}}},
    };
    // Set before the buttons are refreshed; otherwise the block buttons would be hidden and have
    // no place to click.
    sourceHasBlocks = true;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        const int id = create2D(k.type);
        chrt::DChart2D& c = chart(id);
        c.BindSource(&FakeSource);
        c.RefreshBlockButtons();
        chartStatements();
        for (const Step& s : k.steps) {
            SCOPED_TRACE(s.command);
            click(c.toolBar(), s.command);
            EXPECT_EQ(c.blockMode, s.mode);
            // The mode is recorded by its constant's name, for example
            // VtChrt2DSet(1,CHRT_DC_BLOCKS,0,CHRT_BLOCKS_ALL_IN_ONE), with no blanks after the
            // commas, unlike the move and size statements.
            EXPECT_EQ(chartStatements(),
                std::vector<std::string> {"VtChrt2DSet(" + std::to_string(id) + ",CHRT_DC_BLOCKS,0," + s.name + ")"});
            // The buttons again as the mode says.
            EXPECT_EQ(c.toolBar().Find(5501)->checked, s.mode != -1);
        }
    }
    // A disabled button does nothing.
    const int id = create2D(chrt::CHRT_TYPE_GRAPH);
    chart(id).BindSource(&FakeSource);
    chart(id).RefreshBlockButtons();
    chartStatements();
    // In mode -1 this button is visible but disabled, so the click reaches it and must change
    // neither the mode nor the record.
    click(chart(id).toolBar(), 5506);
    EXPECT_EQ(chart(id).blockMode, -1);
    EXPECT_EQ(chartStatements(), std::vector<std::string> {});
}

TEST_F(ChartWindows, TextWidensTheButtonsAndWrapsThemInANarrowWindow)
{
    const int id = create2D(chrt::CHRT_TYPE_GRAPH);
    chrt::DChart2D& c = chart(id);
    chrt::ChartToolBar& bar = c.toolBar();
    c.BindSource(&FakeSource);
    EXPECT_FALSE(bar.TextShown()) << "icons only unless chosen";
    // Client width 450: without blocks 5 x 84 + 8 = 428 fits one row; with
    // them 8 x 84 + 2 x 8 = 688 takes two.
    RECT client {0, 0, 450, 300};
    // Grows the wanted client area by the frame of this window's style. Left and top may become
    // negative, so the window's size is taken from the differences.
    AdjustWindowRectEx(&client, static_cast<DWORD>(GetWindowLong(c.hwnd(), GWL_STYLE)), FALSE, 0);
    SetWindowPos(
        c.hwnd(), nullptr, 0, 0, client.right - client.left, client.bottom - client.top, SWP_NOMOVE | SWP_NOZORDER);
    RECT inside {};
    GetClientRect(c.hwnd(), &inside);
    // The row counts below hold for this width, so another width ends the test here.
    ASSERT_EQ(inside.right, 450);

    struct Case {
        bool text, blocks;
        int width, rows;
    };
    // With icons the bar takes one row even with blocks: 8 x 31 + 2 x 8 = 264 of 450. The third
    // case follows the two-row one, so the bar must also shrink back.
    const Case cases[] = {
        {true, false, 84, 1},
        {true, true, 84, 2},
        {false, true, 31, 1},
        {false, false, 31, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.text << k.blocks);
        sourceHasBlocks = k.blocks;
        // The source is asked again first, so ShowText lays out the buttons this case is to show.
        c.RefreshBlockButtons();
        bar.ShowText(k.text);
        EXPECT_EQ(bar.Rows(), k.rows);
        for (const auto& b : bar.Buttons()) {
            if (!b.hidden) {
                // A separator keeps its 8 pixels in both looks.
                EXPECT_EQ(b.rect.right - b.rect.left, b.style == chrt::ChartToolBar::kSeparator ? 8 : k.width);
            }
        }
        // The graph's two boxes right below the bar, the chart below them.
        EXPECT_EQ(placeInWindow(c.hwnd(), chrt::DChart2D::kValueBox).top, bar.Height());
        EXPECT_EQ(c.ChartRect().top, placeInWindow(c.hwnd(), chrt::DChart2D::kLabelBox).bottom + 1)
            << "the chart below the toolbar and the boxes";
        EXPECT_EQ(place(bar.hwnd()).bottom - place(bar.hwnd()).top, bar.Height());
    }
    // A parent without width (minimised) leaves the rows.
    sourceHasBlocks = true;
    c.RefreshBlockButtons();
    bar.ShowText(true);
    // Two rows are needed beforehand: only then can a wrong fit to zero width be told from rows
    // left alone.
    ASSERT_EQ(bar.Rows(), 2);
    SetWindowPos(c.hwnd(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(c.hwnd(), &inside);
    ASSERT_LE(inside.right, 0);
    bar.FitRows();
    EXPECT_EQ(bar.Rows(), 2);
}

TEST_F(ChartWindows, TheContextMenuSwitchesTheLookForEveryChartMadeAfter)
{
    const int id = create2D(chrt::CHRT_TYPE_GRAPH);
    chrt::ChartToolBar& bar = chart(id).toolBar();
    std::vector<std::string> items;
    UINT answer = chrt::ChartToolBar::kCmdShowText;
    // Answers the popup menu in the user's place and notes its items. Both variables are captured
    // by reference, so a later change of answer picks another item without setting the responder
    // again.
    vtsys::harness::setPopupMenuResponder([&](HMENU menu) {
        items.clear();
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            char text[64] = {};
            GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            items.push_back(std::to_string(GetMenuItemID(menu, i)) + " " + text);
        }
        return answer;
    });
    SendMessage(bar.hwnd(), WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    // Each item as its id and text, in menu order: icons only first, then the text look.
    EXPECT_EQ(items, (std::vector<std::string> {"32781 ｱｲｺﾝのみ表示", "32782 ﾎﾞﾀﾝのﾃｷｽﾄを表示"}));
    EXPECT_TRUE(bar.TextShown());
    EXPECT_EQ(bar.Find(5502)->rect.right - bar.Find(5502)->rect.left, 84);
    // Stored as well as shown; the chart made next takes its look from here.
    EXPECT_EQ(toolBarSetting(), 1);

    const int next = create2D(chrt::CHRT_TYPE_SCAT);
    EXPECT_TRUE(chart(next).toolBar().TextShown());
    EXPECT_FALSE(task().Find3D(0)) << "no 3D chart yet";
    answer = chrt::ChartToolBar::kCmdIconsOnly;
    SendMessage(chart(next).toolBar().hwnd(), WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(chart(next).toolBar().TextShown());
    EXPECT_EQ(toolBarSetting(), 0);
    // A popup menu left without a choice gives 0.
    answer = 0; // dismissed: nothing changes
    SendMessage(chart(next).toolBar().hwnd(), WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(chart(next).toolBar().TextShown());
}

TEST_F(ChartWindows, TipsAreThePartAfterTheFirstNewlineCutTo79)
{
    struct Case {
        std::string entry, tip;
    };
    // Without a newline the whole entry is the tip, and only the first newline divides: "a\nb\nc"
    // gives "b\nc". 79 characters and the closing zero fill the 80 of a tooltip's szText, so 100
    // are cut to 79 and 79 stay whole.
    const Case cases[] = {
        {"Whole text", "Whole text"},
        {"Save\nSaves the data", "Saves the data"},
        {"a\nb\nc", "b\nc"},
        {"x\n" + std::string(100, 't'), std::string(79, 't')},
        {std::string(79, 'u'), std::string(79, 'u')},
        {"", ""},
    };
    for (const Case& k : cases)
        EXPECT_EQ(chrt::ChartToolBar::TipText(k.entry), k.tip) << k.entry;

    // The toolbar answers its tooltip's question with it.
    const int id = create2D(chrt::CHRT_TYPE_GRAPH);
    chrt::ChartToolBar& bar = chart(id).toolBar();
    NMTTDISPINFO info {};
    info.hdr.hwndFrom = nullptr;
    // The tooltip names the button by its command.
    info.hdr.idFrom = 5502;
    info.hdr.code = TTN_GETDISPINFO;
    SendMessage(bar.hwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(std::string(info.lpszText ? info.lpszText : ""), chrt::ChartToolBar::TipText(chrt::Text(5502)));
    // The structure began as zeros, so text in szText shows that the toolbar wrote into the
    // structure's own buffer.
    EXPECT_FALSE(std::string(info.szText).empty());
}

// A window that keeps the drop-down messages it gets.
std::vector<std::pair<WPARAM, LPARAM>> dropDowns;
std::vector<WPARAM> commands;
// Notes drop-down messages and command numbers, then passes every message on for the default
// handling.
LRESULT CALLBACK ParentProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == chrt::kDropDownMessage)
        dropDowns.emplace_back(wParam, lParam);
    if (msg == WM_COMMAND)
        commands.push_back(LOWORD(wParam));
    return DefWindowProc(w, msg, wParam, lParam);
}

TEST_F(ChartWindows, ADropDownArrowTellsTheParentWhereItsMenuGoes)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = "ChartToolBarParent";
    RegisterClass(&wc);
    // Placed away from the screen's corner, so that client coordinates sent in place of screen
    // coordinates would show.
    const HWND parent = CreateWindowEx(
        0, "ChartToolBarParent", "", WS_POPUP | WS_VISIBLE, 100, 50, 400, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    {
        // The bar lives in this block: its window is destroyed before the object ends, and the
        // parent's window after that.
        chrt::ChartToolBar bar;
        ASSERT_TRUE(bar.Create(parent, 111));
        bar.SetButtons(chrt::DChartBase::ToolBarButtons(chrt::CHRT_TYPE_GRAPH));
        dropDowns.clear();
        commands.clear();
        // The arrow sends the drop-down message and no command; the middle of the same button,
        // clicked next, sends the command.
        click(bar, 5504, true);
        click(bar, 5504);
        click(bar, 5502);
        // Disabled by hand: its click must appear in neither list.
        bar.Find(5509)->enabled = false;
        click(bar, 5509);
        ASSERT_EQ(dropDowns.size(), 1u);
        EXPECT_EQ(dropDowns[0].first, 5504u);
        // The menu belongs at the button's lower left corner, given in screen coordinates.
        POINT corner {bar.Find(5504)->rect.left, bar.Find(5504)->rect.bottom};
        ClientToScreen(bar.hwnd(), &corner);
        // Each half of the parameter is 16 bits; the cast to short keeps the sign of a coordinate
        // left of or above the screen's origin.
        EXPECT_EQ(static_cast<short>(LOWORD(dropDowns[0].second)), corner.x);
        EXPECT_EQ(static_cast<short>(HIWORD(dropDowns[0].second)), corner.y);
        EXPECT_EQ(commands, (std::vector<WPARAM> {5504, 5502}));
        DestroyWindow(bar.hwnd());
    }
    DestroyWindow(parent);
}

} // namespace
