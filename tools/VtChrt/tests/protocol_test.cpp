// The request record's layout and the helpers every source uses.
#include "vtchrt/chartsource.h"

#include <gtest/gtest.h>

#include <string>

// The block is preset with a text lent and no list, so the list helper gives null; a source has to
// test for that before it fills one. The 300 letters exceed the lent buffer, and the first 259
// stay.
TEST(ChartProtocol, TextAnswersAreCutTo259CharactersAndEndInNul)
{
    ChartRequestBlock block;
    ChartPresetRequest(block, 3, CHRT_BLOCKS_LAST, true, false);
    const std::string longName(300, 'a');
    ChartCopyText(&block.request, longName.c_str());
    EXPECT_EQ(std::string(ChartRequestText(&block.request)), std::string(259, 'a'));
    EXPECT_EQ(ChartRequestList(&block.request), nullptr);
    // The no-value preset is spelled out as a number here, so a change of the constant behind it
    // shows up in this test.
    EXPECT_EQ(block.request.value, 1.23e-12);
    EXPECT_EQ(block.request.part, -1);
}

// ---- A chart asking a source that logs every request ----

#include "chart_fixture.h"

#include <vector>

namespace {

// What one request looked like on arrival. It is filled before the source writes its answer, so
// the tests see what the chart sent and not what came back.
struct Logged {
    int code;
    ChartDataRequest r;
    std::string text; // the text lent, as the chart wrote it
    std::vector<int> list;
    bool lentText, lentList;
};

// Global because a source is a plain function without a context argument. Both sources below
// append to it, and SetUp empties it for each test.
std::vector<Logged> g_log;
// What the logging source answers: 0 = nothing (presets stay).
int g_answerName = 0; // non-zero: names "a\tb"
// Handed back in the series field. CDS_HAS_BLOCKS is answered even when this is 0, so "no blocks"
// is then a real answer and not a missing one.
int g_hasBlocks = 0;

int LoggingSource(int code, ChartDataRequest* r)
{
    Logged l {code, *r, {}, {}, ChartRequestText(r) != nullptr, ChartRequestList(r) != nullptr};
    if (l.lentText)
        l.text = ChartRequestText(r);
    // Null when the chart lent no list, which leaves the logged list empty; lentList tells that
    // apart from a lent list without items.
    if (const ChartIntList* list = ChartRequestList(r))
        for (int i = 0; i < list->Count(); ++i)
            l.list.push_back(list->At(i));
    g_log.push_back(l);
    switch (code) {
    case CDS_HAS_BLOCKS:
        r->series = g_hasBlocks;
        return 1;
    case CDS_SERIES_NAME:
    case CDS_X_NAME:
        if (!g_answerName)
            return 0;
        // Two tabs, so that a chart replacing just the first one would be noticed.
        ChartCopyText(r, "a\tb\tc");
        return 1;
    default:
        return 0;
    }
}

// Only CDS_DETACH is answered (and logged).
int DetachOnlySource(int code, ChartDataRequest* r)
{
    // Every code is logged, answered or not. That lets a test prove that a close sends one request
    // and that nothing follows it.
    g_log.push_back({code, *r, {}, {}, false, false});
    return code == CDS_DETACH ? 1 : 0;
}

class ChartRequests : public chrttest::ChartInProgram {
protected:
    void SetUp() override
    {
        ChartInProgram::SetUp();
        g_log.clear();
        g_answerName = 0;
        g_hasBlocks = 0;
    }
};

// Each member call below sends one request, and the table further down lists them in the same
// order, so a call added or moved here needs its row there.
TEST_F(ChartRequests, EachRequestCarriesThePresetsAndTheInputsOfItsCode)
{
    chrt::DChart2D* chart = make2D();
    ASSERT_NE(chart, nullptr);
    Chrt2DSetDataSource(chart->chartId, LoggingSource);
    chart->blockMode = CHRT_BLOCKS_ALL_SEPARATE;
    // Drops whatever was logged while the source was bound, so that entry 0 belongs to the first
    // call below.
    g_log.clear();
    // Handle, sub-index and part are three different numbers, so a mix-up shows: they must arrive
    // as series 7, subIndex 2 and part 5.
    const ChartSeriesRef ref {7, 2, 5};
    // Nothing is answered: every member reads the presets as nothing.
    EXPECT_EQ(chart->SourcePointCount(ref), 0);
    EXPECT_EQ(chart->SourceValue(ref, 4), CHART_NO_VALUE);
    EXPECT_EQ(chart->SourceXValue(ref, 6), CHART_NO_VALUE);
    EXPECT_FALSE(chart->SourceIsSelected(ref, 1));
    EXPECT_EQ(chart->SourceFirstPoint(ref), 0);
    EXPECT_EQ(chart->SourceXMode(), 0);
    EXPECT_EQ(chart->SourceColor(3, 0), CHART_UNSET);
    // The points travel in the lent list, which frees the point field for the flags: both together
    // arrive as 3.
    chart->SourceToggleSelection(ref, {4, 9}, CDS_TOGGLE_ADD | CDS_TOGGLE_MORE);
    // The label series' handle, 11, travels in the list field, since series already holds the 7 of
    // the series asked about.
    EXPECT_EQ(chart->SourceValueText(ref, 8, ChartSeriesRef {11, -1, -1}), "");
    EXPECT_EQ(chart->SourceSeriesName(ref, false), "");
    EXPECT_EQ(chart->SourceXName(ref, false), "");
    EXPECT_TRUE(chart->SourceList(CDS_LIST_PARTS, &ref).empty());

    struct Expect {
        int code, series, subIndex, point, part;
        double value;
        bool text, list;
        std::vector<int> items;
        int listField = 0; // checked only without a lent list
    };
    const double none = CHART_NO_VALUE;
    // Selection, first point and X mode go out with value 0 instead of the no-value number. That
    // number is not zero, so an unanswered selection request would otherwise read as selected.
    const std::vector<Expect> expected = {
        {CDS_POINT_COUNT, 7, 2, 0, 5, none, false, false, {}},
        {CDS_VALUE, 7, 2, 4, 5, none, false, false, {}},
        {CDS_X_VALUE, 7, 2, 6, 5, none, false, false, {}},
        {CDS_IS_SELECTED, 7, 2, 1, 5, 0.0, false, false, {}},
        {CDS_FIRST_POINT, 7, 2, 0, 5, 0.0, false, false, {}},
        {CDS_X_MODE, 0, -1, 0, -1, 0.0, false, false, {}},
        {CDS_SERIES_COLOR, CHART_UNSET, -1, 0, 3, none, false, false, {}},
        {CDS_TOGGLE_SELECTION, 7, 2, 3, 5, none, false, true, {4, 9}},
        {CDS_VALUE_TEXT, 7, 2, 8, 5, none, true, false, {}, 11},
        {CDS_SERIES_NAME, 7, 2, 0, 5, none, true, false, {}},
        {CDS_X_NAME, 7, 2, 0, 5, none, true, false, {}},
        {CDS_LIST_PARTS, 7, 2, 0, 5, none, false, true, {}},
    };
    // Stops the test on a different count, as the loop indexes both lists by the same position.
    ASSERT_EQ(g_log.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Expect& e = expected[i];
        const Logged& l = g_log[i];
        SCOPED_TRACE(e.code);
        EXPECT_EQ(l.code, e.code);
        EXPECT_EQ(l.r.chartId, chart->chartId);
        EXPECT_EQ(l.r.blockMode, CHRT_BLOCKS_ALL_SEPARATE);
        EXPECT_EQ(l.r.series, e.series);
        EXPECT_EQ(l.r.subIndex, e.subIndex);
        EXPECT_EQ(l.r.point, e.point);
        EXPECT_EQ(l.r.part, e.part);
        EXPECT_EQ(l.r.value, e.value);
        EXPECT_EQ(l.lentText, e.text);
        EXPECT_EQ(l.text, "");
        EXPECT_EQ(l.lentList, e.list);
        EXPECT_EQ(l.list, e.items);
        if (!e.list) {
            EXPECT_EQ(l.r.list, e.listField);
        }
    }
}

// The block word is added only if the caller asks for it and the source reports blocks; the
// chart's mode then picks which one.
TEST_F(ChartRequests, NamesTurnTabsIntoColonsAndTakeTheBlockWordOfTheMode)
{
    chrt::DChart2D* chart = make2D();
    g_answerName = 1;
    g_hasBlocks = 1;
    Chrt2DSetDataSource(chart->chartId, LoggingSource);
    EXPECT_TRUE(chart->SourceHasBlocks());
    const ChartSeriesRef ref {0, -1, -1};
    const std::vector<std::pair<int, std::string>> words = {
        {CHRT_BLOCKS_LAST, " [最終ﾌﾞﾛｯｸのみ]"},
        {CHRT_BLOCKS_ALL_IN_ONE, " [全ﾌﾞﾛｯｸ]"},
        {CHRT_BLOCKS_ALL_SEPARATE, " [ﾌﾞﾛｯｸ別]"},
        {CHRT_BLOCKS_ALL_SEP_BY_VAL, " [by obj]"},
    };
    for (const auto& [mode, word] : words) {
        chart->blockMode = mode;
        EXPECT_EQ(chart->SourceSeriesName(ref, true), "a:b:c" + word);
        EXPECT_EQ(chart->SourceXName(ref, true), "a:b:c" + word);
        EXPECT_EQ(chart->SourceSeriesName(ref, false), "a:b:c");
    }
    // The mode is still the last of the table, so the source's answer alone makes " [by obj]"
    // disappear.
    g_hasBlocks = 0;
    EXPECT_FALSE(chart->SourceHasBlocks());
    EXPECT_EQ(chart->SourceSeriesName(ref, true), "a:b:c");
}

TEST_F(ChartRequests, ASourceAnsweringOnlyDetachGivesAnEmptyChartAndHearsTheClose)
{
    chrt::DChart2D* chart = make2D();
    // Kept apart because the calls after the purge go by id, when the chart has left the registry.
    const int id = chart->chartId;
    Chrt2DSetDataSource(id, DetachOnlySource);
    EXPECT_FALSE(chart->SourceHasBlocks());
    EXPECT_TRUE(chart->SourceList(CDS_LIST_VALUE_SERIES).empty());
    EXPECT_TRUE(chart->SourceList(CDS_LIST_LABEL_SERIES).empty());
    EXPECT_EQ(chart->SourceXMode(), 0);
    g_log.clear();
    chart->CloseChart();
    // The close sends exactly one request, with series 0 and part -1, as it concerns the whole
    // chart and no single series.
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0].code, CDS_DETACH);
    EXPECT_EQ(g_log[0].r.chartId, id);
    EXPECT_EQ(g_log[0].r.series, 0);
    EXPECT_EQ(g_log[0].r.part, -1);
    // Closed: nothing more reaches the source, before and after the purge.
    g_log.clear();
    EXPECT_EQ(chart->SourcePointCount({0, -1, -1}), 0);
    Chrt2DUpdate(id, nullptr);
    const ChartUpdateNotice notice {CHART_UPDATE_CONTENTS, 0, 0};
    Chrt2DUpdate(id, &notice);
    task->PurgeCharts(false);
    Chrt2DUpdate(id, &notice);
    Chrt2DSetDataSource(id, LoggingSource);
    EXPECT_TRUE(g_log.empty());
    EXPECT_TRUE(task->ownDataSets().empty());
}

// 2D ids start at 1 while 3D charts are numbered by position from 0, so neither 0 nor 5 names a 2D
// chart here and the calls must pass without effect.
TEST_F(ChartRequests, UnknownIdsAndThreeDChartsAreNeverAsked)
{
    ASSERT_EQ(task->Create3D("three"), 0);
    chrt::DChart3D* three = task->Find3D(0);
    // Id 0 is the 3D chart's position, never a 2D id.
    Chrt2DSetDataSource(0, LoggingSource);
    Chrt2DSetDataSource(5, LoggingSource);
    const ChartUpdateNotice notice {CHART_UPDATE_VALUES, 0, 0};
    Chrt2DUpdate(0, &notice);
    EXPECT_EQ(three->source, nullptr);
    // With no source bound the members give their empty results instead of calling through the
    // null pointer.
    EXPECT_EQ(three->SourcePointCount({0, -1, -1}), 0);
    EXPECT_FALSE(three->SourceHasBlocks());
    EXPECT_EQ(three->ownData, nullptr);
    EXPECT_TRUE(g_log.empty());
    EXPECT_TRUE(task->ownDataSets().empty());
}

TEST_F(ChartRequests, AChartWithoutSourceInstallsItsOwnAndAnswersFromItsSet)
{
    chrt::DChart2D* chart = make2D();
    chrt::ChartOwnData* set = chart->EnsureOwnData();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(chart->source, &chrt::OwnDataSource);
    EXPECT_EQ(set->users, (std::vector<int> {chart->chartId}));
    set->SetValueSeriesCount(2);
    // Only series 1 gets values; series 0 stays empty, which the value text below relies on.
    set->Replace(1, {1.5, 2.5});
    const auto refs = chart->SourceList(CDS_LIST_VALUE_SERIES);
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[1].handle, 1);
    EXPECT_EQ(refs[1].subIndex, -1);
    EXPECT_EQ(refs[1].part, -1);
    EXPECT_EQ(chart->SourcePointCount(refs[1]), 2);
    EXPECT_EQ(chart->SourceValue(refs[1], 1), 2.5);
    EXPECT_EQ(chart->SourceSeriesName(refs[1], true), "Measurement 2"); // no blocks: no word
    // The text comes from the label series, refs[1], at point 0, hence 1.5; refs[0] has no point
    // to offer.
    EXPECT_EQ(chart->SourceValueText(refs[0], 0, refs[1]), task->FormatValue(1.5));
    EXPECT_EQ(chart->SourceColor(0, 1), CHART_UNSET);
    // Reason 3 and unknown reasons change nothing; the close detaches and
    // frees the set.
    const ChartUpdateNotice odd {3, 0, 0};
    Chrt2DUpdate(chart->chartId, &odd);
    // The set is freed here, so the local pointer to it must not be used afterwards; the chart
    // object itself can still be read until a purge.
    chart->CloseChart();
    EXPECT_EQ(chart->ownData, nullptr);
    EXPECT_TRUE(task->ownDataSets().empty());
}

} // namespace
