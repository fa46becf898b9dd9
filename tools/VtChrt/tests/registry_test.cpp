// The chart task's registry: ids, closing, purging, the own data sets the
// charts share, and the task's answers to the program's events.
#include "chart_fixture.h"

#include "kspfx/tool.h"
#include "vtproto/toolproto.h"
#include "vtutil/files.h"

#include <string>
#include <vector>

PFX_DECLARE_CLIENT_PROC(Task1ClientProc);

namespace chrttest {
namespace {

class ChartRegistry : public ChartInProgram { };

TEST_F(ChartRegistry, IdsAreHandedOutAfterTheLargestAndAClosedIdIsFoundNoMore)
{
    EXPECT_EQ(task->Create2D("a", chrt::CHRT_TYPE_GRAPH), 1);
    EXPECT_EQ(task->Create2D("b", chrt::CHRT_TYPE_HIST), 2);
    EXPECT_EQ(task->Create2D("c", chrt::CHRT_TYPE_SCAT), 3);
    task->Find2D(3)->CloseChart();
    EXPECT_EQ(task->Find2D(3), nullptr);
    EXPECT_EQ(task->Show2D(3, 1), chrt::kBadArgument);
    EXPECT_EQ(task->Create2D("d", chrt::CHRT_TYPE_GRAPH), 3); // 3 purged, then made again
    task->Find2D(2)->CloseChart();
    EXPECT_EQ(task->Find2D(-1), nullptr); // a closed chart is found by no id
    EXPECT_EQ(task->Create2D("e", chrt::CHRT_TYPE_GRAPH), 4);
    EXPECT_EQ(task->charts2D().size(), 3u);
    task->PurgeCharts(true);
    EXPECT_TRUE(task->charts2D().empty());
    EXPECT_EQ(task->Create2D("f", chrt::CHRT_TYPE_GRAPH), 1);
}

TEST_F(ChartRegistry, ThreeDChartsMoveUpWhenAClosedOneIsPurged)
{
    EXPECT_EQ(task->Create3D("a"), 0);
    EXPECT_EQ(task->Create3D("b"), 1);
    chrt::DChart3D* second = task->Find3D(1);
    task->Find3D(0)->CloseChart();
    EXPECT_EQ(task->Find3D(0) != nullptr, true); // stays until a purge
    task->Create2D("x", chrt::CHRT_TYPE_GRAPH);
    EXPECT_EQ(task->Find3D(0), second);
    EXPECT_EQ(task->Find3D(1), nullptr);
    EXPECT_EQ(task->Show3D(1, 1), chrt::kBadArgument);
    EXPECT_EQ(task->Show3D(0, 65536), chrt::kOk); // low 16 bits: hidden
    EXPECT_FALSE(IsWindowVisible(second->hwnd()));
}

TEST_F(ChartRegistry, AThousandChartsMadeAndClosedOneAfterAnother)
{
    for (int i = 0; i < 1000; ++i) {
        chrt::DChart2D* chart = make2D();
        ASSERT_NE(chart, nullptr) << i;
        ASSERT_EQ(chart->chartId, 1) << i;
        ASSERT_NE(chart->EnsureOwnData(), nullptr);
        chart->CloseChart();
    }
    task->PurgeCharts(false);
    EXPECT_TRUE(task->charts2D().empty());
    EXPECT_TRUE(task->ownDataSets().empty());
}

TEST_F(ChartRegistry, SharedSetsLiveWhileOneOfTheirChartsUsesThem)
{
    chrt::DChart2D* a = make2D("a");
    chrt::DChart2D* b = make2D("b");
    chrt::DChart2D* c = make2D("c");
    chrt::ChartOwnData* set = a->EnsureOwnData();
    ASSERT_NE(set, nullptr);
    ASSERT_NE(c->EnsureOwnData(), nullptr);
    // Each chart asked its source whether the data come in blocks when its
    // window was made, which gave each a set of its own.
    EXPECT_EQ(task->ownDataSets().size(), 3u);
    EXPECT_EQ(task->Share(*b, a->chartId), chrt::kOk);
    EXPECT_EQ(task->ownDataSets().size(), 2u);
    EXPECT_EQ(b->ownData, set);
    EXPECT_EQ(set->users, (std::vector<int> {1, 2}));
    EXPECT_EQ(task->Share(*b, 99), chrt::kBadArgument);
    // c leaves its own set (freed) for a's.
    EXPECT_EQ(task->Share(*c, b->chartId), chrt::kOk);
    EXPECT_EQ(task->ownDataSets().size(), 1u);
    EXPECT_EQ(set->users, (std::vector<int> {1, 2, 3}));
    // Binding a foreign source takes a chart out; closing another leaves
    // the set to the last one; closing that frees it.
    Chrt2DSetDataSource(c->chartId, [](int, ChartDataRequest*) { return 0; });
    EXPECT_EQ(c->ownData, nullptr);
    EXPECT_EQ(set->users, (std::vector<int> {1, 2}));
    a->CloseChart();
    EXPECT_EQ(set->users, (std::vector<int> {2}));
    EXPECT_EQ(b->ownData, set);
    b->CloseChart();
    EXPECT_TRUE(task->ownDataSets().empty());
    EXPECT_EQ(b->ownData, nullptr);
}

TEST_F(ChartRegistry, NoSourceLeavesTheOwnSourceWithoutASet)
{
    chrt::DChart2D* a = make2D();
    ASSERT_NE(a->EnsureOwnData(), nullptr);
    Chrt2DSetDataSource(a->chartId, nullptr);
    EXPECT_EQ(a->ownData, nullptr);
    EXPECT_EQ(a->source, &chrt::OwnDataSource);
    EXPECT_TRUE(task->ownDataSets().empty());
    EXPECT_EQ(a->EnsureOwnData(), nullptr);
    EXPECT_EQ(a->SourceList(CDS_LIST_VALUE_SERIES).size(), 0u);
    // Sharing another chart's set gives it data again.
    chrt::DChart2D* b = make2D();
    b->EnsureOwnData()->SetValueSeriesCount(2);
    EXPECT_EQ(task->Share(*a, b->chartId), chrt::kOk);
    EXPECT_EQ(a->SourceList(CDS_LIST_VALUE_SERIES).size(), 2u);
}

TEST_F(ChartRegistry, SignificantDigitsAndTheDecimalCommaMakeTheNumberFormat)
{
    EXPECT_EQ(task->SignificantDigits(), 8);
    EXPECT_EQ(task->NumberFormat(false), 10);
    EXPECT_EQ(task->FormatValue(CHART_NO_VALUE), "");
    char expected[CHART_TEXT_SIZE] = {};
    EXPECT_EQ(task->FormatValue(1.5), std::string(ftoa(1.5, expected, 10)));
    task->SetSignificantDigits(4);
    EXPECT_EQ(task->NumberFormat(false), 6);
    EXPECT_EQ(task->FormatValue(3.14159265), std::string(ftoa(3.14159265, expected, 6)));
    EXPECT_EQ(chrt::ChartTask(frame).SignificantDigits(), 4); // saved
}

TEST_F(ChartRegistry, EventsHelpAnswers294ClosingToolsPurgesExitEndsTheTask)
{
    int help = 0;
    EXPECT_EQ(Task1ClientProc(frame, task->clientSlot(), 0, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&help)), 294);
    EXPECT_EQ(help, 294);
    make2D();
    task->Create3D("c");
    Task1ClientProc(frame, task->clientSlot(), 0, TE_CLOSE_TOOLS, 0, 0);
    EXPECT_TRUE(task->charts2D().empty());
    EXPECT_TRUE(task->charts3D().empty());
    EXPECT_EQ(Task1ClientProc(frame, task->clientSlot(), 0, TE_APP_EXIT, 0, 0), 0);
    EXPECT_EQ(chrt::Task(false), nullptr);
    EXPECT_EQ(Task1ClientProc(frame, 0, 0, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&help)), 0);
    // InterfaceFunction: code 1 twice keeps one task; other codes refuse.
    EXPECT_EQ(InterfaceFunction(nullptr, frame, 0, 0, 0, 1, nullptr), 0);
    chrt::ChartTask* made = chrt::Task(false);
    EXPECT_EQ(InterfaceFunction(nullptr, frame, 0, 0, 0, 1, nullptr), 0);
    EXPECT_EQ(chrt::Task(false), made);
    EXPECT_EQ(InterfaceFunction(nullptr, frame, 0, 0, 0, 2, nullptr), -1);
    EXPECT_EQ(ResourceFunction(nullptr, frame, 0, 0, 0, 1, 0), 1);
}

} // namespace
} // namespace chrttest
