// The 2D chart window's own controls in the program on the offscreen
// platform: where its boxes, captions and bin count lie for each chart
// type, what the boxes hold for the source's lists, the statements the
// user's choices, the bin count, the block buttons and the copy record,
// the bin counts refused, the notices it ignores; and the 3D window's
// frame, bindings and copy.
#include "chart_fixture.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>

#include <future>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

namespace {

// The source: `values` value series (handles 100, 101, ...), `labels`
// label series (200, ...), the X mode and the blocks it says it has; the
// codes it was asked.
struct BoxSource {
    int values = 2, labels = 0, xMode = 0, hasBlocks = 0;
    std::vector<int> codes;
} src;

int boxSource(int code, ChartDataRequest* r)
{
    src.codes.push_back(code);
    switch (code) {
    case CDS_DETACH:
        return 1;
    case CDS_LIST_VALUE_SERIES:
    case CDS_LIST_LABEL_SERIES: {
        const bool value = code == CDS_LIST_VALUE_SERIES;
        const int n = value ? src.values : src.labels;
        for (int i = 0; i < n; ++i) {
            ChartRequestList(r)->Add((value ? 100 : 200) + i);
            ChartRequestList(r)->Add(-1);
        }
        r->series = n;
        return 1;
    }
    case CDS_SERIES_NAME: {
        const std::string name = (r->series >= 200 ? "Label " : "Meas ") + std::to_string(r->series % 100);
        ChartCopyText(r, name.c_str());
        return 1;
    }
    case CDS_X_NAME:
        ChartCopyText(r, "Time");
        return 1;
    case CDS_X_MODE:
        r->value = src.xMode;
        return 1;
    case CDS_HAS_BLOCKS:
        r->series = src.hasBlocks;
        return 1;
    case CDS_POINT_COUNT:
        r->series = 3;
        return 1;
    case CDS_VALUE:
        r->value = r->point + r->series % 10;
        return 1;
    default:
        return 0;
    }
}

std::vector<std::string> statementsMade()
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
    ResetStatementBuffer();
    return out;
}

// A control's place in the client area of its window.
RECT placeOf(HWND window, int id)
{
    RECT r {};
    GetWindowRect(GetDlgItem(window, id), &r);
    POINT a {r.left, r.top}, b {r.right, r.bottom};
    ScreenToClient(window, &a);
    ScreenToClient(window, &b);
    return RECT {a.x, a.y, b.x, b.y};
}

std::string textOf(HWND window, int id)
{
    char text[128] = {};
    GetDlgItemText(window, id, text, sizeof text);
    return text;
}

std::vector<std::string> itemTexts(HWND box)
{
    std::vector<std::string> out;
    const int n = static_cast<int>(SendMessage(box, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char text[128] = {};
        SendMessage(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

int shownItemData(HWND box)
{
    const LRESULT at = SendMessage(box, CB_GETCURSEL, 0, 0);
    return at < 0 ? -99 : static_cast<int>(SendMessage(box, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

void expectRect(const RECT& got, int x, int y, int w, int h, const char* what)
{
    EXPECT_EQ(got.left, x) << what;
    EXPECT_EQ(got.top, y) << what;
    EXPECT_EQ(got.right - got.left, w) << what;
    EXPECT_EQ(got.bottom - got.top, h) << what;
}

class ChartWindow2D : public chrttest::ChartInProgram {
protected:
    void SetUp() override
    {
        ChartInProgram::SetUp();
        src = BoxSource {};
    }
    void TearDown() override
    {
        vtsys::harness::setDialogResponder(nullptr);
        ChartInProgram::TearDown();
    }
    // A chart of `type` bound to the source and shown (its boxes filled).
    chrt::DChart2D& shown(int type)
    {
        chrt::DChart2D* c = make2D("W", type);
        EXPECT_NE(c, nullptr);
        Chrt2DSetDataSource(c->chartId, boxSource);
        task->Show2D(c->chartId, 1);
        statementsMade();
        src.codes.clear();
        return *c;
    }
    // The user's choice of item `at` in a box.
    static void choose(chrt::DChart2D& c, int box, int at)
    {
        HWND b = GetDlgItem(c.hwnd(), box);
        SendMessage(b, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessage(c.hwnd(), WM_COMMAND, MAKEWPARAM(box, CBN_SELCHANGE), reinterpret_cast<LPARAM>(b));
    }
    static void click(chrt::ChartToolBar& bar, int command)
    {
        const chrt::ChartToolBar::Button* b = bar.Find(command);
        ASSERT_NE(b, nullptr);
        const LPARAM at = MAKELPARAM((b->rect.left + b->rect.right) / 2, (b->rect.top + b->rect.bottom) / 2);
        SendMessage(bar.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessage(bar.hwnd(), WM_LBUTTONUP, 0, at);
    }
};

// Rows under the toolbar: a graph or a scatter has two captioned boxes at
// x 80, as wide as the client area less 88; a histogram one box at x 3,
// less 91 wide, with "Bins", the edit and the arrows at its right.  The
// chart lies one pixel inside what is left.
TEST_F(ChartWindow2D, EachChartTypeLaysItsBoxesOutAtTheirPixels)
{
    struct Case {
        int type;
        const char* caption1;
        const char* caption2;
    };
    const Case cases[] = {
        {chrt::CHRT_TYPE_GRAPH, "測定項目(Y)", "ラベル(X)"},
        {chrt::CHRT_TYPE_SCAT, "測定項目(X)", "測定項目(Y)"},
        {chrt::CHRT_TYPE_HIST, nullptr, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        chrt::DChart2D& c = shown(k.type);
        // Without a template a histogram draws bars, the others lines.
        EXPECT_EQ(c.control().plotType, k.type == chrt::CHRT_TYPE_HIST ? 2 : 1);
        HWND w = c.hwnd();
        RECT outer {}, client {};
        GetWindowRect(w, &outer);
        GetClientRect(w, &client);
        // A client area 500 x 360.
        SetWindowPos(w, nullptr, 0, 0, outer.right - outer.left + 500 - client.right,
            outer.bottom - outer.top + 360 - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
        GetClientRect(w, &client);
        ASSERT_EQ(client.right, 500);
        const int y = c.toolBar().Height();
        const RECT box1 = placeOf(w, chrt::DChart2D::kValueBox);
        const int h = box1.bottom - box1.top;
        ASSERT_GT(h, 3);
        const bool histogram = k.type == chrt::CHRT_TYPE_HIST;
        EXPECT_EQ(IsWindowVisible(GetDlgItem(w, chrt::DChart2D::kLabelBox)) != 0, !histogram);
        EXPECT_EQ(IsWindowVisible(GetDlgItem(w, chrt::DChart2D::kValueCaption)) != 0, !histogram);
        EXPECT_EQ(IsWindowVisible(GetDlgItem(w, chrt::DChart2D::kLabelCaption)) != 0, !histogram);
        for (int id : {chrt::DChart2D::kBinsCaption, chrt::DChart2D::kBinsEdit, chrt::DChart2D::kBinsSpin})
            EXPECT_EQ(IsWindowVisible(GetDlgItem(w, id)) != 0, histogram) << id;
        if (histogram) {
            const int W = 500 - 91;
            expectRect(box1, 3, y, W, h, "values");
            expectRect(placeOf(w, chrt::DChart2D::kBinsCaption), 3 + W + 4, y + 3, 36, h - 3, "Bins");
            expectRect(placeOf(w, chrt::DChart2D::kBinsEdit), 3 + W + 40, y, 30, h, "edit");
            expectRect(placeOf(w, chrt::DChart2D::kBinsSpin), 3 + W + 70, y, 16, h, "arrows");
            EXPECT_EQ(textOf(w, chrt::DChart2D::kBinsCaption), "Bins");
            EXPECT_EQ(textOf(w, chrt::DChart2D::kBinsEdit), "16") << "the default count";
            expectRect(c.ChartRect(), 1, y + h + 1, 498, 360 - y - h - 2, "chart");
        } else {
            const int W = 500 - 88;
            expectRect(placeOf(w, chrt::DChart2D::kValueCaption), 3, y + 3, 77, h - 3, "caption 1");
            expectRect(box1, 80, y, W, h, "box 1");
            const RECT box2 = placeOf(w, chrt::DChart2D::kLabelBox);
            const int h2 = box2.bottom - box2.top;
            expectRect(placeOf(w, chrt::DChart2D::kLabelCaption), 3, y + h + 3, 77, h2 - 3, "caption 2");
            expectRect(box2, 80, y + h, W, h2, "box 2");
            EXPECT_EQ(textOf(w, chrt::DChart2D::kValueCaption), k.caption1);
            EXPECT_EQ(textOf(w, chrt::DChart2D::kLabelCaption), k.caption2);
            expectRect(c.ChartRect(), 1, y + h + h2 + 1, 498, 360 - y - h - h2 - 2, "chart");
        }
    }
}

// What the boxes hold: value series by name and number, the items of the
// selected and of all measurements (value boxes with more than one
// series), the label box's first item by the X mode, and the first
// choices (a scatter's Y the second series).
TEST_F(ChartWindow2D, TheBoxesHoldTheSourcesListsAndStartAtTheirFirstChoices)
{
    using V = std::vector<int>;
    using T = std::vector<std::string>;
    struct Case {
        const char* what;
        int type, values, labels, xMode;
        V items1, items2;
        T texts1, texts2;
        int choice1, choice2;
    };
    const Case cases[] = {
        {"one value, object numbers", chrt::CHRT_TYPE_GRAPH, 1, 0, 0, V {0}, V {-2}, T {"Meas 0"}, T {"ｵﾌﾞｼﾞｪｸﾄ番号"},
            0, -2},
        {"three values, a shared X", chrt::CHRT_TYPE_GRAPH, 3, 2, 1, V {0, 1, 2, -4, -3}, V {-2, 0, 1},
            T {"Meas 0", "Meas 1", "Meas 2", "選択中の測定項目", "全ての測定項目"}, T {"Time", "Label 0", "Label 1"}, 0,
            -2},
        {"a shared X without labels", chrt::CHRT_TYPE_GRAPH, 2, 0, 1, V {0, 1, -4, -3}, V {-2},
            T {"Meas 0", "Meas 1", "選択中の測定項目", "全ての測定項目"}, T {"X axis values"}, 0, -2},
        {"an X per series", chrt::CHRT_TYPE_GRAPH, 1, 1, 2, V {0}, V {-2, 0}, T {"Meas 0"},
            T {"X axis values", "Label 0"}, 0, -2},
        {"histogram", chrt::CHRT_TYPE_HIST, 2, 3, 0, V {0, 1, -4, -3}, V {},
            T {"Meas 0", "Meas 1", "選択中の測定項目", "全ての測定項目"}, T {}, 0, -99},
        {"scatter of two", chrt::CHRT_TYPE_SCAT, 2, 0, 0, V {0, 1}, V {0, 1}, T {"Meas 0", "Meas 1"},
            T {"Meas 0", "Meas 1"}, 0, 1},
        {"scatter of one", chrt::CHRT_TYPE_SCAT, 1, 0, 0, V {0}, V {0}, T {"Meas 0"}, T {"Meas 0"}, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        src.values = k.values;
        src.labels = k.labels;
        src.xMode = k.xMode;
        chrt::DChart2D& c = shown(k.type);
        EXPECT_EQ(c.ComboItems(1), k.items1);
        EXPECT_EQ(c.ComboItems(2), k.items2);
        EXPECT_EQ(itemTexts(GetDlgItem(c.hwnd(), chrt::DChart2D::kValueBox)), k.texts1);
        EXPECT_EQ(itemTexts(GetDlgItem(c.hwnd(), chrt::DChart2D::kLabelBox)), k.texts2);
        EXPECT_EQ(shownItemData(GetDlgItem(c.hwnd(), chrt::DChart2D::kValueBox)), k.choice1);
        EXPECT_EQ(shownItemData(GetDlgItem(c.hwnd(), chrt::DChart2D::kLabelBox)), k.choice2);
        EXPECT_EQ(c.measChoice1, k.choice1);
        if (k.choice2 != -99) {
            EXPECT_EQ(c.measChoice2, k.choice2);
        }
    }
}

// A refill keeps each box's choice where it still is (all measurements
// stays all measurements when a series comes), else the first item; a
// macro's choice selects the item, one the box does not hold changes
// nothing, and neither records.
TEST_F(ChartWindow2D, ChoicesSurviveARefillAndAMacrosChoiceIsOnlySelected)
{
    src.values = 3;
    chrt::DChart2D& c = shown(chrt::CHRT_TYPE_GRAPH);
    HWND box = GetDlgItem(c.hwnd(), chrt::DChart2D::kValueBox);
    c.SelectComboItem(1, chrt::CHDSP_MEAS_ALL);
    EXPECT_EQ(shownItemData(box), -3);
    c.SelectComboItem(1, 7);
    EXPECT_EQ(shownItemData(box), -3) << "no such item: nothing changes";
    EXPECT_EQ(c.measChoice1, -3);
    EXPECT_EQ(statementsMade(), std::vector<std::string> {});
    src.values = 4;
    const ChartUpdateNotice n {CHART_UPDATE_CONTENTS, 0, 0};
    Chrt2DUpdate(c.chartId, &n);
    EXPECT_EQ(shownItemData(box), -3);
    c.SelectComboItem(1, 3);
    src.values = 1;
    Chrt2DUpdate(c.chartId, &n);
    EXPECT_EQ(shownItemData(box), 0) << "measurement 3 and its place are gone: the first item";
    EXPECT_EQ(c.measChoice1, 0);
    EXPECT_EQ(statementsMade(), std::vector<std::string> {});
}

TEST_F(ChartWindow2D, EachChoiceInTheBoxesRecordsItsStatementAndTheUpdate)
{
    struct Case {
        int type, box, at;
        std::vector<std::string> statements;
        int choice;
    };
    const std::vector<Case> cases = {
        {chrt::CHRT_TYPE_GRAPH, chrt::DChart2D::kValueBox, 2,
            {"VtChrt2DSet(1,CHRT_DSPL_MEAS,0,2)", "VtChrt2DUpdate(1)"}, 2},
        {chrt::CHRT_TYPE_GRAPH, chrt::DChart2D::kValueBox, 4,
            {"VtChrt2DSet(1,CHRT_DSPL_MEAS,0,CHDSP_MEAS_ALL)", "VtChrt2DUpdate(1)"}, -3},
        {chrt::CHRT_TYPE_GRAPH, chrt::DChart2D::kLabelBox, 0,
            {"VtChrt2DSet(1,CHRT_DSPL_LABEL,0,CHDSP_LABEL_OBJ)", "VtChrt2DUpdate(1)"}, -2},
        {chrt::CHRT_TYPE_GRAPH, chrt::DChart2D::kLabelBox, 2,
            {"VtChrt2DSet(1,CHRT_DSPL_LABEL,0,1)", "VtChrt2DUpdate(1)"}, 1},
        {chrt::CHRT_TYPE_SCAT, chrt::DChart2D::kValueBox, 1,
            {"VtChrt2DSet(1,CHRT_DSPL_MEAS_X,0,1)", "VtChrt2DUpdate(1)"}, 1},
        {chrt::CHRT_TYPE_SCAT, chrt::DChart2D::kLabelBox, 0,
            {"VtChrt2DSet(1,CHRT_DSPL_MEAS_Y,0,0)", "VtChrt2DUpdate(1)"}, 0},
        {chrt::CHRT_TYPE_HIST, chrt::DChart2D::kValueBox, 1, {"VtChrt2DSet(1,CHRT_DSPL_MEAS,0,1)", "VtChrt2DUpdate(1)"},
            1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.type << " " << k.box << " " << k.at);
        src.values = 3;
        src.labels = 2;
        chrt::DChart2D& c = shown(k.type);
        choose(c, k.box, k.at);
        EXPECT_EQ(statementsMade(), k.statements);
        EXPECT_EQ(k.box == chrt::DChart2D::kValueBox ? c.measChoice1 : c.measChoice2, k.choice);
        EXPECT_NE(std::find(src.codes.begin(), src.codes.end(), CDS_POINT_COUNT), src.codes.end())
            << "the chart was built again";
        task->PurgeCharts(true);
    }
}

// The item of the selected measurements asks for them first: the
// dialog's statements come before the choice's.  The dialog opens with
// the measurement the box showed (0) ticked: ticking 2 and unticking 0
// leaves 2.
TEST_F(ChartWindow2D, ChoosingTheSelectedMeasurementsRecordsTheSelectionFirst)
{
    src.values = 3;
    chrt::DChart2D& c = shown(chrt::CHRT_TYPE_GRAPH);
    vtsys::harness::setDialogResponder([](HWND dialog) {
        HWND list = GetDlgItem(dialog, chrt::ChartDialogIds::kMeasList);
        for (int at : {2, 0}) {
            RECT r {};
            SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&r));
            const LPARAM p = MAKELPARAM(r.left + 30, (r.top + r.bottom) / 2);
            SendMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, p);
            SendMessage(list, WM_LBUTTONUP, 0, p);
        }
        SendMessage(
            dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    });
    choose(c, chrt::DChart2D::kValueBox, 3);
    EXPECT_EQ(statementsMade(),
        (std::vector<std::string> {"VtChrt2DSet(1,CHRT_RESET_SEL_MEAS,0,0)", "VtChrt2DSet(1,CHRT_ADD_SEL_MEAS,0,2)",
            "VtChrt2DSet(1,CHRT_DSPL_MEAS,0,CHDSP_MEAS_SEL)", "VtChrt2DUpdate(1)"}));
    EXPECT_EQ(c.selectedMeasurements, (std::vector<int> {2}));
    EXPECT_EQ(c.measChoice1, chrt::CHDSP_MEAS_SEL);
}

// Counts of 1 to 1000 are taken, recorded and drawn; any other text is
// refused with the message, the count kept and nothing recorded.  A
// macro's count is only shown.
TEST_F(ChartWindow2D, TheBinCountIsTakenOnlyWithin1To1000)
{
    chrt::DChart2D& c = shown(chrt::CHRT_TYPE_HIST);
    struct Case {
        const char* text;
        int bins;
        bool refused;
    };
    const Case cases[] = {
        {"20", 20, false},
        {"0", 20, true},
        {"1001", 20, true},
        {"abc", 20, true},
        {"", 20, true},
        {" 1000 ", 1000, false},
        {"1", 1, false},
        {"-3", 1, true},
        {"99999999999999999999", 1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        vtsys::harness::clearShownMessageBoxes();
        src.codes.clear();
        SetDlgItemText(c.hwnd(), chrt::DChart2D::kBinsEdit, k.text);
        EXPECT_EQ(c.bins, k.bins);
        const auto& boxes = vtsys::harness::shownMessageBoxes();
        if (k.refused) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "Please enter an integer between 1 and 1000.");
            EXPECT_EQ(statementsMade(), std::vector<std::string> {});
            EXPECT_TRUE(src.codes.empty()) << "nothing drawn again";
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(statementsMade(),
                (std::vector<std::string> {
                    "VtChrt2DSet(1,CHRT_HIST_BINS,0," + std::to_string(k.bins) + ")", "VtChrt2DUpdate(1)"}));
        }
    }
    c.SetBinCount(37);
    EXPECT_EQ(textOf(c.hwnd(), chrt::DChart2D::kBinsEdit), "37");
    EXPECT_EQ(c.bins, 37);
    EXPECT_EQ(statementsMade(), std::vector<std::string> {});
    // The arrows step the count as typing does.
    HWND spin = GetDlgItem(c.hwnd(), chrt::DChart2D::kBinsSpin);
    EXPECT_EQ(SendMessage(spin, UDM_GETBUDDY, 0, 0),
        reinterpret_cast<LRESULT>(GetDlgItem(c.hwnd(), chrt::DChart2D::kBinsEdit)));
    int low = 0, high = 0;
    SendMessage(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 1000);
    // The count is kept for the next histogram when the window goes.
    task->PurgeCharts(true);
    EXPECT_EQ(CkSetting(frame, chrt::kSection).GetInt("NumberOfBins", -1), 37);
    chrt::DChart2D& next = shown(chrt::CHRT_TYPE_HIST);
    EXPECT_EQ(next.bins, 37);
}

// The block buttons of a graph: all blocks, then separate graphs, then
// all blocks off again.
TEST_F(ChartWindow2D, TheBlockButtonsRecordTheModeTheyGive)
{
    src.hasBlocks = 1;
    chrt::DChart2D& c = shown(chrt::CHRT_TYPE_GRAPH);
    click(c.toolBar(), chrt::DChartBase::kCmdAllBlocks);
    click(c.toolBar(), chrt::DChartBase::kCmdSeparateBlocks);
    click(c.toolBar(), chrt::DChartBase::kCmdAllBlocks);
    EXPECT_EQ(statementsMade(),
        (std::vector<std::string> {"VtChrt2DSet(1,CHRT_DC_BLOCKS,0,CHRT_BLOCKS_ALL_IN_ONE)",
            "VtChrt2DSet(1,CHRT_DC_BLOCKS,0,CHRT_BLOCKS_ALL_SEPARATE)",
            "VtChrt2DSet(1,CHRT_DC_BLOCKS,0,CHRT_BLOCKS_LAST)"}));
    EXPECT_EQ(c.blockMode, CHRT_BLOCKS_LAST);
}

// The copy is recorded when the picture went to the clipboard, and not
// when another window holds the clipboard.
TEST_F(ChartWindow2D, TheCopyIsRecordedOnlyWhenItSucceeded)
{
    chrt::DChart2D& c = shown(chrt::CHRT_TYPE_GRAPH);
    ASSERT_EQ(task->Create3D("Three"), 0);
    chrt::DChart3D& three = *task->Find3D(0);
    click(c.toolBar(), chrt::DChartBase::kCmdCopy);
    SendMessage(c.hwnd(), WM_COMMAND, chrt::DChart2D::kCmdCopyMenu, 0);
    SendMessage(three.hwnd(), WM_COMMAND, chrt::DChart3D::kCmdCopyMenu, 0);
    EXPECT_EQ(statementsMade(),
        (std::vector<std::string> {
            "VtChrt2DGraphToClipboard(1)", "VtChrt2DGraphToClipboard(1)", "VtChrt3DGraphToClipboard(0)"}));
    // Another program's thread holds the clipboard meanwhile.
    std::promise<void> opened, release;
    std::thread holder([&] {
        const bool held = OpenClipboard(nullptr);
        opened.set_value();
        release.get_future().wait();
        if (held)
            CloseClipboard();
    });
    opened.get_future().wait();
    click(c.toolBar(), chrt::DChartBase::kCmdCopy);
    SendMessage(three.hwnd(), WM_COMMAND, chrt::DChart3D::kCmdCopyMenu, 0);
    release.set_value();
    holder.join();
    EXPECT_EQ(statementsMade(), std::vector<std::string> {});
}

// Reason 3 is no notice of this protocol: nothing is asked, nothing
// changes.
TEST_F(ChartWindow2D, ANoticeOfAnotherReasonChangesNothing)
{
    src.values = 3;
    chrt::DChart2D& c = shown(chrt::CHRT_TYPE_GRAPH);
    c.SelectComboItem(1, 2);
    src.values = 1;
    const ChartUpdateNotice n {3, 0, 0};
    Chrt2DUpdate(c.chartId, &n);
    EXPECT_TRUE(src.codes.empty());
    EXPECT_EQ(c.ComboItems(1), (std::vector<int> {0, 1, 2, -4, -3}));
    EXPECT_EQ(c.measChoice1, 2);
}

// The 3D window: the chart a pixel inside the client area below the
// toolbar at every size, its five bindings set anew each time, and a File
// menu with the copy and the close.
TEST_F(ChartWindow2D, The3DWindowKeepsAFrameOfOnePixelAndFiveBindings)
{
    ASSERT_EQ(task->Create3D("Three"), 0);
    chrt::DChart3D& c = *task->Find3D(0);
    using B = chrt::ChartControl::Binding;
    const std::vector<B> wanted = {{513, 0, 0, 1}, {512, 1, 0, 4}, {514, 0, 0, 2}, {256, 1, 27, 3}, {516, 0, 0, 12}};
    for (const SIZE s : {SIZE {300, 240}, SIZE {420, 330}, SIZE {260, 200}}) {
        SetWindowPos(c.hwnd(), nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER);
        RECT client {};
        GetClientRect(c.hwnd(), &client);
        const RECT r = c.ChartRect();
        EXPECT_EQ(r.left, 1);
        EXPECT_EQ(r.top, c.toolBar().Height() + 1);
        EXPECT_EQ(r.right, client.right - 1);
        EXPECT_EQ(r.bottom, client.bottom - 1);
        const std::vector<B>& got = c.control().bindings;
        ASSERT_EQ(got.size(), wanted.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].message, wanted[i].message) << i;
            EXPECT_EQ(got[i].modifier, wanted[i].modifier) << i;
            EXPECT_EQ(got[i].key, wanted[i].key) << i;
            EXPECT_EQ(got[i].action, wanted[i].action) << i;
        }
    }
    statementsMade(); // the user's sizes
    HMENU bar = GetMenu(c.hwnd());
    ASSERT_NE(bar, nullptr);
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(GetMenuItemCount(file), 2);
    EXPECT_EQ(GetMenuItemID(file, 0), chrt::DChart3D::kCmdCopyMenu);
    EXPECT_EQ(GetMenuItemID(file, 1), chrt::DChartBase::kCloseCommand);
    SendMessage(c.hwnd(), WM_COMMAND, chrt::DChartBase::kCloseCommand, 0);
    EXPECT_EQ(statementsMade(), std::vector<std::string> {"VtChrt3DShow(0, 0)"});
}

} // namespace
