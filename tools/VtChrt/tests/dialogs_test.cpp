// The 2D chart window's dialogs driven as the user drives them, from the
// toolbar's buttons: graph options (what OK records and stores, a reset to
// the default look that Cancel keeps, a limit that is no number, the
// user's template written only when something changed) and the selection
// of measurements (ticks in the order made, select and deselect all).
// The user's data folder is a folder of the test's own.
#include "chart_fixture.h"
#include "model/programinfo.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Ids = chrt::ChartDialogIds;

// Four value series named "Meas 0" ... "Meas 3".
int fourSeries(int code, ChartDataRequest* r)
{
    switch (code) {
    case CDS_DETACH:
        return 1;
    case CDS_LIST_VALUE_SERIES:
        for (int i = 0; i < 4; ++i) {
            ChartRequestList(r)->Add(i);
            ChartRequestList(r)->Add(-1);
        }
        r->series = 4;
        return 1;
    case CDS_SERIES_NAME:
        ChartCopyText(r, ("Meas " + std::to_string(r->series)).c_str());
        return 1;
    case CDS_POINT_COUNT:
        r->series = 2;
        return 1;
    case CDS_VALUE:
        r->value = r->point;
        return 1;
    default:
        return 0;
    }
}

std::vector<std::string> dialogStatements()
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

void press(HWND dialog, int id)
{
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// A check box ticked or unticked as a click does it.
void tick(HWND dialog, int id, bool on)
{
    CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
    press(dialog, id);
}

void clickItem(HWND dialog, int at)
{
    HWND list = GetDlgItem(dialog, Ids::kMeasList);
    RECT r {};
    SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&r));
    const LPARAM p = MAKELPARAM(r.left + 30, (r.top + r.bottom) / 2);
    SendMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, p);
    SendMessage(list, WM_LBUTTONUP, 0, p);
}

class ChartDialogs : public chrttest::ChartInProgram {
protected:
    void SetUp() override
    {
        m_savedData = GetUserDataFolder();
        char pattern[] = "/tmp/vtchrt-dialogs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        SetUserDataFolder(folder);
        ChartInProgram::SetUp();
        chart = make2D("Options", chrt::CHRT_TYPE_GRAPH);
        ASSERT_NE(chart, nullptr);
        Chrt2DSetDataSource(chart->chartId, fourSeries);
        task->Show2D(chart->chartId, 1);
        dialogStatements();
    }
    void TearDown() override
    {
        vtsys::harness::setDialogResponder(nullptr);
        ChartInProgram::TearDown();
        SetUserDataFolder(m_savedData);
        std::error_code e;
        fs::remove_all(folder, e);
    }
    // The toolbar button `command` pressed with the dialog it opens
    // answered by `respond`; whether a dialog came.
    bool pressWith(int command, std::function<void(HWND)> respond)
    {
        bool came = false;
        vtsys::harness::setDialogResponder([&](HWND dialog) {
            came = true;
            respond(dialog);
        });
        SendMessage(
            chart->hwnd(), WM_COMMAND, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(chart->toolBar().hwnd()));
        vtsys::harness::setDialogResponder(nullptr);
        return came;
    }
    std::string userTemplate() const { return folder + "/Template/Chrt2DGraphTempl.oc2"; }
    std::string folder;
    chrt::DChart2D* chart = nullptr;

private:
    std::string m_savedData;
};

TEST_F(ChartDialogs, OptionsOkWithoutAChangeRecordsAndWritesNothing)
{
    const chrt::ChartRangeSettings before = chart->rangeSettings;
    std::string shown[4];
    ASSERT_TRUE(pressWith(chrt::DChartBase::kCmdOptions, [&](HWND d) {
        EXPECT_TRUE(IsDlgButtonChecked(d, Ids::kXAuto));
        EXPECT_TRUE(IsDlgButtonChecked(d, Ids::kLegend));
        // The limits of an automatic axis cannot be edited.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, Ids::kXMin)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, Ids::kYMaxCaption)));
        char text[64] = {};
        GetDlgItemText(d, Ids::kXMax, text, sizeof text);
        shown[0] = text;
        press(d, IDOK);
    }));
    EXPECT_EQ(shown[0], "100");
    EXPECT_EQ(dialogStatements(), std::vector<std::string> {});
    EXPECT_FALSE(fs::exists(userTemplate()));
    EXPECT_EQ(chart->rangeSettings.xAuto, before.xAuto);
    EXPECT_EQ(chart->rangeSettings.xMax, before.xMax);
}

// What OK changed, side by side: the automatic flag, both limits of an
// axis that is not automatic when one changed, the legend; the update
// last, the chart built again, the user's template written.
TEST_F(ChartDialogs, OptionsOkRecordsTheRangesAndTheLegendThatChanged)
{
    struct Case {
        const char* what;
        std::function<void(HWND)> edit;
        std::vector<std::string> statements;
    };
    const std::vector<Case> cases = {
        {"X by hand, legend off",
            [](HWND d) {
                tick(d, Ids::kXAuto, false);
                SetDlgItemText(d, Ids::kXMin, "2.5");
                SetDlgItemText(d, Ids::kXMax, " 7 ");
                tick(d, Ids::kLegend, false);
            },
            {"VtChrt2DSet(1,CHRT_RANGE_AUTO,0,0)", "VtChrt2DSet(1,CHRT_RANGE_MIN,0,2.500000)",
                "VtChrt2DSet(1,CHRT_RANGE_MAX,0,7.000000)", "VtChrt2DSet(1,CHRT_SHOW_LEGEND,0,0)",
                "VtChrt2DUpdate(1)"}},
        {"only X's maximum: both limits", [](HWND d) { SetDlgItemText(d, Ids::kXMax, "8"); },
            {"VtChrt2DSet(1,CHRT_RANGE_MIN,0,2.500000)", "VtChrt2DSet(1,CHRT_RANGE_MAX,0,8.000000)",
                "VtChrt2DUpdate(1)"}},
        {"Y by hand with the same limits, X automatic again",
            [](HWND d) {
                tick(d, Ids::kXAuto, true);
                tick(d, Ids::kYAuto, false);
            },
            {"VtChrt2DSet(1,CHRT_RANGE_AUTO,0,1)", "VtChrt2DSet(1,CHRT_RANGE_AUTO,1,0)", "VtChrt2DUpdate(1)"}},
        {"nothing changed", [](HWND) {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(pressWith(chrt::DChartBase::kCmdOptions, [&](HWND d) {
            k.edit(d);
            press(d, IDOK);
        }));
        EXPECT_EQ(dialogStatements(), k.statements);
    }
    const chrt::ChartRangeSettings& r = chart->rangeSettings;
    EXPECT_EQ(r.xAuto, 1);
    EXPECT_EQ(r.xMin, 2.5);
    EXPECT_EQ(r.xMax, 8.0);
    EXPECT_EQ(r.yAuto, 0);
    EXPECT_EQ(r.showLegend, 0);
    EXPECT_TRUE(fs::exists(userTemplate()));
    EXPECT_FALSE(chart->control().legendShown) << "the chart was built again without its legend";
}

// A limit "%f" would lose is recorded as a number that reads back as the
// same double.
TEST_F(ChartDialogs, ASmallLimitIsRecordedWithoutLosingIt)
{
    ASSERT_TRUE(pressWith(chrt::DChartBase::kCmdOptions, [&](HWND d) {
        tick(d, Ids::kYAuto, false);
        SetDlgItemText(d, Ids::kYMin, "1e-9");
        SetDlgItemText(d, Ids::kYMax, "0.5");
        press(d, IDOK);
    }));
    const std::vector<std::string> s = dialogStatements();
    ASSERT_EQ(s.size(), 4u);
    const std::string head = "VtChrt2DSet(1,CHRT_RANGE_MIN,1,";
    ASSERT_EQ(s[1].rfind(head, 0), 0u) << s[1];
    EXPECT_EQ(std::strtod(s[1].c_str() + head.size(), nullptr), 1e-9) << s[1];
    EXPECT_EQ(s[2], "VtChrt2DSet(1,CHRT_RANGE_MAX,1,0.500000)");
}

TEST_F(ChartDialogs, ALimitThatIsNoNumberKeepsTheDialogOpen)
{
    bool open = false;
    ASSERT_TRUE(pressWith(chrt::DChartBase::kCmdOptions, [&](HWND d) {
        tick(d, Ids::kXAuto, false);
        SetDlgItemText(d, Ids::kXMin, "abc");
        vtsys::harness::clearShownMessageBoxes();
        press(d, IDOK);
        open = IsWindow(d) && IsWindowVisible(d);
        const auto& boxes = vtsys::harness::shownMessageBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].text, "Please enter a number.");
        }
        press(d, IDCANCEL);
    }));
    EXPECT_TRUE(open);
    EXPECT_EQ(dialogStatements(), std::vector<std::string> {});
    EXPECT_EQ(chart->rangeSettings.xAuto, 1);
}

// Reset loads the default look (the style record reset first) and builds
// the chart again; Cancel keeps it, records nothing and writes nothing.
TEST_F(ChartDialogs, ResetThenCancelKeepsTheDefaultLookAndTheResetStyle)
{
    fs::create_directories(folder + "/Template");
    {
        std::ofstream def(folder + "/Template/DefChrt2DGraphTempl.oc2", std::ios::binary);
        def << "[VtChrt appearance 1]\nplotType=5\n";
    }
    chart->styleRecord.chartType = 2;
    chart->styleRecord.yAxisTitle = "Mine";
    chart->RebuildChart();
    ASSERT_EQ(chart->control().plotType, 2);
    ASSERT_TRUE(pressWith(chrt::DChartBase::kCmdOptions, [&](HWND d) {
        press(d, Ids::kReset);
        press(d, IDCANCEL);
    }));
    EXPECT_EQ(chart->styleRecord.chartType, CHART_UNSET);
    EXPECT_EQ(chart->styleRecord.yAxisTitle, CHART_UNSET_TEXT);
    EXPECT_EQ(chart->control().plotType, 5) << "the default template's plot type";
    EXPECT_EQ(dialogStatements(), std::vector<std::string> {});
    EXPECT_FALSE(fs::exists(userTemplate()));
    // A reset is a change: OK after it writes the user's template.
    ASSERT_TRUE(pressWith(chrt::DChartBase::kCmdOptions, [&](HWND d) {
        press(d, Ids::kReset);
        press(d, IDOK);
    }));
    EXPECT_TRUE(fs::exists(userTemplate()));
    EXPECT_EQ(dialogStatements(), std::vector<std::string> {});
}

// The selection dialog from the toolbar: ticks in the order made (a
// second click unticks), then the value box shows the selected
// measurements.
TEST_F(ChartDialogs, TheSelectionRecordsTheTicksInTheOrderMade)
{
    struct Case {
        std::vector<int> before, clicks, after;
    };
    const Case cases[] = {
        {{}, {3, 1, 2}, {3, 1, 2}},
        {{2}, {2, 0}, {0}},
        {{1, 3}, {0}, {1, 3, 0}},
    };
    for (const Case& k : cases) {
        chart->selectedMeasurements = k.before;
        int items = 0;
        ASSERT_TRUE(pressWith(chrt::DChartBase::kCmdSelectMeas, [&](HWND d) {
            items = static_cast<int>(SendDlgItemMessage(d, Ids::kMeasList, LB_GETCOUNT, 0, 0));
            for (int at : k.clicks)
                clickItem(d, at);
            press(d, IDOK);
        }));
        EXPECT_EQ(items, 4);
        EXPECT_EQ(chart->selectedMeasurements, k.after);
        std::vector<std::string> wanted {"VtChrt2DSet(1,CHRT_RESET_SEL_MEAS,0,0)"};
        for (int i : k.after)
            wanted.push_back("VtChrt2DSet(1,CHRT_ADD_SEL_MEAS,0," + std::to_string(i) + ")");
        if (k.before.empty())
            wanted.push_back("VtChrt2DSet(1,CHRT_DSPL_MEAS,0,CHDSP_MEAS_SEL)");
        wanted.push_back("VtChrt2DUpdate(1)");
        EXPECT_EQ(dialogStatements(), wanted);
        EXPECT_EQ(chart->measChoice1, chrt::CHDSP_MEAS_SEL);
    }
}

TEST_F(ChartDialogs, SelectAllDeselectAllAndCancel)
{
    struct Case {
        int button, answer;
        bool confirmed;
        std::vector<int> after;
        std::vector<std::string> statements;
    };
    const Case cases[] = {
        {Ids::kDeselectAll, IDOK, true, {}, {"VtChrt2DSet(1,CHRT_RESET_SEL_MEAS,0,0)"}},
        {Ids::kSelectAll, IDOK, true, {0, 1, 2, 3},
            {"VtChrt2DSet(1,CHRT_RESET_SEL_MEAS,0,0)", "VtChrt2DSet(1,CHRT_ADD_SEL_MEAS,0,0)",
                "VtChrt2DSet(1,CHRT_ADD_SEL_MEAS,0,1)", "VtChrt2DSet(1,CHRT_ADD_SEL_MEAS,0,2)",
                "VtChrt2DSet(1,CHRT_ADD_SEL_MEAS,0,3)"}},
        {Ids::kDeselectAll, IDCANCEL, false, {0, 2}, {}},
    };
    for (const Case& k : cases) {
        chart->selectedMeasurements = {0, 2};
        vtsys::harness::setDialogResponder([&](HWND d) {
            press(d, k.button);
            press(d, k.answer);
        });
        EXPECT_EQ(chart->SelectMeasurements(), k.confirmed);
        vtsys::harness::setDialogResponder(nullptr);
        EXPECT_EQ(chart->selectedMeasurements, k.after);
        EXPECT_EQ(dialogStatements(), k.statements);
    }
}

} // namespace
