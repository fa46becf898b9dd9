// The requests a 2D chart sends its data source, in order: when it is
// shown, on a notice of changed series (reason 1), on a notice of changed
// values or selections (reason 2), and around a toggle of the selection.
// The source is a table of series that logs every request.
#include "chart_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace drawreq {

constexpr int kReturned = -8; // logged when the source returns from a toggle

struct Series {
    int handle, subIndex;
    std::vector<double> values, xs;
    std::string name;
    int colour;
};

struct Logged {
    int code;
    ChartDataRequest r;
    bool text, list;
    std::vector<int> items;
};

// The source: what it holds and how it behaves.
struct Source {
    std::vector<Series> series;
    int xMode = 1;
    int hasBlocks = 0;
    // Codes left unanswered (0 returned after scribbling over the outputs).
    std::vector<int> silent;
    // Answering only these codes when not empty.
    std::vector<int> only;
    // A notice sent from inside a request: its code, the reason, how often.
    int noticeOn = 0, noticeReason = 0, notices = 0;
    // Series replaced by these while the notice is sent.
    std::vector<Series> after;
    std::vector<Logged> log;
    int chartId = 0;
};

Source g;

const Series* find(const ChartDataRequest* r)
{
    for (const Series& s : g.series)
        if (s.handle == r->series && s.subIndex == r->subIndex)
            return &s;
    return nullptr;
}

double at(const std::vector<double>& v, int p)
{
    return p >= 0 && p < static_cast<int>(v.size()) ? v[static_cast<size_t>(p)] : CHART_NO_VALUE;
}

int TableSource(int code, ChartDataRequest* r)
{
    Logged l {code, *r, ChartRequestText(r) != nullptr, ChartRequestList(r) != nullptr, {}};
    if (const ChartIntList* list = ChartRequestList(r))
        for (int i = 0; i < list->Count(); ++i)
            l.items.push_back(list->At(i));
    g.log.push_back(l);
    if (code == g.noticeOn && g.notices > 0) {
        --g.notices;
        if (!g.after.empty())
            g.series = g.after;
        const ChartUpdateNotice n {g.noticeReason, 0, 0};
        Chrt2DUpdate(r->chartId, &n);
    }
    const bool answered = g.only.empty() ? std::find(g.silent.begin(), g.silent.end(), code) == g.silent.end()
                                         : std::find(g.only.begin(), g.only.end(), code) != g.only.end();
    if (!answered) {
        // What a careless source may leave: the chart must not read it.
        r->series = 99;
        r->value = 5.0;
        ChartCopyText(r, "junk");
        if (ChartIntList* list = ChartRequestList(r))
            list->Add(3);
        return 0;
    }
    const Series* s = find(r);
    switch (code) {
    case CDS_HAS_BLOCKS:
        r->series = g.hasBlocks;
        return 1;
    case CDS_LIST_VALUE_SERIES:
        for (const Series& v : g.series) {
            ChartRequestList(r)->Add(v.handle);
            ChartRequestList(r)->Add(v.subIndex);
        }
        r->series = static_cast<int>(g.series.size());
        return 1;
    case CDS_X_MODE:
        r->value = g.xMode;
        return 1;
    case CDS_POINT_COUNT:
        r->series = s ? static_cast<int>(s->values.size()) : 0;
        return 1;
    case CDS_VALUE:
        r->value = s ? at(s->values, r->point) : CHART_NO_VALUE;
        return 1;
    case CDS_X_VALUE:
        // Without X data the point number counted from 1.
        r->value = g.xMode == 0 ? r->point + 1.0 : s ? at(s->xs, r->point) : CHART_NO_VALUE;
        return 1;
    case CDS_SERIES_NAME:
        ChartCopyText(r, s ? s->name.c_str() : "");
        return 1;
    case CDS_SERIES_COLOR:
        if (r->part >= 0 && r->part < static_cast<int>(g.series.size()))
            r->series = g.series[static_cast<size_t>(r->part)].colour;
        return 1;
    case CDS_TOGGLE_SELECTION:
        if (!(r->point & CDS_TOGGLE_MORE)) {
            const ChartUpdateNotice n {CHART_UPDATE_VALUES, 0, 0};
            Chrt2DUpdate(r->chartId, &n);
        }
        g.log.push_back({kReturned, *r, false, false, {}});
        return 1;
    default:
        return 0;
    }
}

// One expected request: the code, the series handle and sub-index, part
// and point (the colour request: its preset, -1, the position, the flag).
struct Want {
    int code, handle, subIndex, part, point;
};

Want plain(int code)
{
    return {code, 0, -1, -1, 0};
}

Want of(int code, const Series& s, int point = 0)
{
    return {code, s.handle, s.subIndex, -1, point};
}

// What a graph's build asks of the source for the series it draws: each
// series' count, the X mode, with `full` each series' colour (position,
// flag 1 outside CHRT_BLOCKS_ALL_SEPARATE), the first point of the longest
// series, the X values (along the longest series when they are shared),
// then for each point of each series its X (when it has its own), its
// value and whether it is selected.
std::vector<Want> build(const std::vector<Series>& list, int xMode, bool full)
{
    std::vector<Want> w;
    if (list.empty())
        return w;
    size_t longest = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        w.push_back(of(CDS_POINT_COUNT, list[i]));
        if (list[i].values.size() > list[longest].values.size())
            longest = i;
    }
    w.push_back(plain(CDS_X_MODE));
    for (size_t i = 0; full && i < list.size(); ++i)
        w.push_back({CDS_SERIES_COLOR, CHART_UNSET, -1, static_cast<int>(i), 1});
    w.push_back(of(CDS_FIRST_POINT, list[longest]));
    if (xMode != 2)
        for (int k = 0; k < static_cast<int>(list[longest].values.size()); ++k)
            w.push_back(of(CDS_X_VALUE, list[longest], k));
    for (const Series& s : list)
        for (int k = 0; k < static_cast<int>(s.values.size()); ++k) {
            if (xMode == 2)
                w.push_back(of(CDS_X_VALUE, s, k));
            w.push_back(of(CDS_VALUE, s, k));
            w.push_back(of(CDS_IS_SELECTED, s, k));
        }
    return w;
}

// A notice of changed values: the points read again, no list, colour or
// name.
std::vector<Want> points(const std::vector<Series>& list, int xMode)
{
    return build(list, xMode, false);
}

// Before a rebuild of changed series the window's boxes are filled: the
// value and the label series listed, each value series named, the X mode
// asked for the label box's first item (this source lists no label
// series).
std::vector<Want> fill(const std::vector<Series>& list)
{
    std::vector<Want> w {plain(CDS_LIST_VALUE_SERIES), plain(CDS_LIST_LABEL_SERIES)};
    for (const Series& s : list)
        w.push_back(of(CDS_SERIES_NAME, s));
    w.push_back(plain(CDS_X_MODE));
    return w;
}

// A rebuild: the boxes filled, the blocks asked, the value and the label
// series listed, the build, then the names (one series: its name heads the
// chart; more: one name each for the legend).
std::vector<Want> rebuild(const std::vector<Series>& list, int xMode)
{
    std::vector<Want> w = fill(list);
    for (const Want& x : {plain(CDS_HAS_BLOCKS), plain(CDS_LIST_VALUE_SERIES), plain(CDS_LIST_LABEL_SERIES)})
        w.push_back(x);
    const std::vector<Want> p = build(list, xMode, true);
    w.insert(w.end(), p.begin(), p.end());
    for (const Series& s : list)
        w.push_back(of(CDS_SERIES_NAME, s));
    return w;
}

std::vector<Want> operator+(std::vector<Want> a, const std::vector<Want>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const char* codeName(int code)
{
    static const char* const names[] = {"?", "DETACH", "?", "POINT_COUNT", "VALUE", "LIST_VALUE_SERIES",
        "LIST_LABEL_SERIES", "SERIES_NAME", "TOGGLE_SELECTION", "IS_SELECTED", "VALUE_TEXT", "LIST_PARTS", "HAS_BLOCKS",
        "FIRST_POINT", "X_MODE", "X_VALUE", "X_NAME", "SERIES_COLOR"};
    return code == kReturned ? "(returned)" : code >= 0 && code <= 17 ? names[code] : "?";
}

std::string show(int code, int handle, int subIndex, int part, int point)
{
    return std::string(codeName(code)) + " " + std::to_string(handle) + "/" + std::to_string(subIndex) + "/"
        + std::to_string(part) + " @" + std::to_string(point);
}

// The log as readable lines, beside the lines wanted.
void expectLog(const std::vector<Want>& want, int chartId, int blockMode)
{
    std::vector<std::string> got, wanted;
    for (const Logged& l : g.log) {
        if (l.code != kReturned) {
            EXPECT_EQ(l.r.chartId, chartId);
            EXPECT_EQ(l.r.blockMode, blockMode);
        }
        got.push_back(show(l.code, l.r.series, l.r.subIndex, l.r.part, l.r.point));
    }
    for (const Want& w : want)
        wanted.push_back(show(w.code, w.handle, w.subIndex, w.part, w.point));
    EXPECT_EQ(got, wanted);
}

class DrawRequests : public chrttest::ChartInProgram {
protected:
    void SetUp() override
    {
        ChartInProgram::SetUp();
        g = Source {};
        g.series = {
            {10, -1, {1.5, CHART_NO_VALUE, 3.5}, {10, 20, 30}, "Area\tmean", 0x0000FF},
            {20, 1, {-2, 4}, {5, 6}, "Len 2", CHART_UNSET},
        };
        chart = make2D();
        ASSERT_NE(chart, nullptr);
        chart->SelectComboItem(1, -3); // all measurements
        id = chart->chartId;
        Chrt2DSetDataSource(id, TableSource);
        g.log.clear();
    }
    void notice(int reason)
    {
        const ChartUpdateNotice n {reason, 0, 0};
        Chrt2DUpdate(id, &n);
    }
    std::vector<double> xs(int s) const
    {
        std::vector<double> v;
        for (int p = 0; p < chart->control().PointCount(s); ++p)
            v.push_back(chart->control().X(s, p));
        return v;
    }
    std::vector<double> ys(int s) const
    {
        std::vector<double> v;
        for (int p = 0; p < chart->control().PointCount(s); ++p)
            v.push_back(chart->control().Y(s, p));
        return v;
    }
    bool blockButtonsHidden() { return chart->toolBar().Find(chrt::DChartBase::kCmdAllBlocks)->hidden; }
    chrt::DChart2D* chart = nullptr;
    int id = 0;
};

TEST_F(DrawRequests, ShowingTheChartAsksForTheSeriesThenTheirLooksAndPointsThenTheirNames)
{
    struct Case {
        int xMode;
        std::vector<double> x0, x1; // the X each series is drawn against
    };
    const std::vector<Case> cases = {
        {0, {1, 2, 3}, {1, 2}},      // point numbers, read along the longest series
        {1, {10, 20, 30}, {10, 20}}, // one X series shared by all
        {2, {10, 20, 30}, {5, 6}},   // an X series per series
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xMode);
        g.xMode = c.xMode;
        g.log.clear();
        ASSERT_EQ(task->Show2D(id, 1), chrt::kOk);
        expectLog(rebuild(g.series, c.xMode), id, CHRT_BLOCKS_LAST);
        ASSERT_EQ(chart->control().SeriesCount(), 2);
        EXPECT_EQ(chart->control().dataLayout, c.xMode == 2 ? 2 : 1);
        EXPECT_EQ(xs(0), c.x0);
        EXPECT_EQ(xs(1), c.x1);
        EXPECT_EQ(ys(0), (std::vector<double> {1.5, CHART_NO_VALUE, 3.5}));
        EXPECT_EQ(ys(1), (std::vector<double> {-2, 4}));
        EXPECT_EQ(chart->control().seriesLabels[0], "Area:mean");
        EXPECT_EQ(chart->control().seriesLabels[1], "Len 2");
        EXPECT_EQ(chart->control().looks[0].style1[1], 0x0000FF);
        EXPECT_EQ(chart->control().looks[0].style3[1], 0x0000FF);
        // Left unset by the source: the chart's own second colour (red).
        EXPECT_EQ(chart->control().looks[1].style1[1], static_cast<int>(RGB(255, 0, 0)));
        EXPECT_TRUE(chart->control().legendShown);
        EXPECT_FALSE(chart->control().headerShown);
        ASSERT_EQ(task->Show2D(id, 0), chrt::kOk);
    }
    // Each request carries what its code needs lent, and nothing else.
    for (const Logged& l : g.log) {
        SCOPED_TRACE(codeName(l.code));
        EXPECT_EQ(l.text, l.code == CDS_SERIES_NAME);
        EXPECT_EQ(l.list, l.code == CDS_LIST_VALUE_SERIES || l.code == CDS_LIST_LABEL_SERIES);
        EXPECT_TRUE(l.items.empty());
        const bool zero = l.code == CDS_X_MODE || l.code == CDS_FIRST_POINT || l.code == CDS_IS_SELECTED;
        EXPECT_EQ(l.r.value, zero ? 0.0 : CHART_NO_VALUE);
    }
}

TEST_F(DrawRequests, OneSeriesIsAskedItsNameOnceAndHeadsTheChartWithTheBlockWord)
{
    g.series.resize(1);
    g.hasBlocks = 1;
    g.log.clear();
    notice(CHART_UPDATE_CONTENTS);
    expectLog(rebuild(g.series, 1), id, CHRT_BLOCKS_LAST);
    EXPECT_EQ(chart->control().header, "Area:mean [最終ﾌﾞﾛｯｸのみ]");
    EXPECT_TRUE(chart->control().headerShown);
    EXPECT_FALSE(chart->control().legendShown);
    EXPECT_FALSE(blockButtonsHidden());
}

TEST_F(DrawRequests, ChangedSeriesRebuildTheListsAndChangedValuesOnlyReadThePointsAgain)
{
    notice(CHART_UPDATE_CONTENTS);
    g.log.clear();
    // Reason 1: the series changed; the third one is listed and drawn.
    g.series.push_back({30, -1, {7}, {1}, "Third", 0x00FF00});
    notice(CHART_UPDATE_CONTENTS);
    expectLog(rebuild(g.series, 1), id, CHRT_BLOCKS_LAST);
    ASSERT_EQ(chart->control().SeriesCount(), 3);
    EXPECT_EQ(chart->control().seriesLabels[2], "Third");

    // Reason 2: values changed; the kept series' points are read again,
    // no list, name or colour; the new values are drawn.
    g.log.clear();
    g.series[1].values = {8, 9};
    g.series[1].name = "renamed";
    notice(CHART_UPDATE_VALUES);
    expectLog(points(g.series, 1), id, CHRT_BLOCKS_LAST);
    EXPECT_EQ(ys(1), (std::vector<double> {8, 9}));
    EXPECT_EQ(chart->control().seriesLabels[1], "Len 2");

    // Other reasons ask nothing.
    g.log.clear();
    notice(3);
    notice(0);
    EXPECT_TRUE(g.log.empty());
}

TEST_F(DrawRequests, AToggleIsSentWithItsPointsAndTheSourcesNoticeRedrawsAfterItReturns)
{
    notice(CHART_UPDATE_CONTENTS);
    const ChartSeriesRef second {20, 1, -1};
    struct Case {
        int flags;
        bool redraw; // the source notices after the last call of a gesture
    };
    for (const Case& c : {Case {0, true}, Case {CDS_TOGGLE_ADD, true}, Case {CDS_TOGGLE_MORE, false}}) {
        SCOPED_TRACE(c.flags);
        g.log.clear();
        chart->SourceToggleSelection(second, {1, 0}, c.flags);
        std::vector<Want> want = {{CDS_TOGGLE_SELECTION, 20, 1, -1, c.flags}, {kReturned, 20, 1, -1, c.flags}};
        if (c.redraw)
            want = want + points(g.series, 1);
        expectLog(want, id, CHRT_BLOCKS_LAST);
        ASSERT_FALSE(g.log.empty());
        EXPECT_TRUE(g.log[0].list);
        EXPECT_EQ(g.log[0].items, (std::vector<int> {1, 0}));
    }
}

TEST_F(DrawRequests, ANoticeFromInsideARebuildWaitsForItsEndAndRunsOnce)
{
    notice(CHART_UPDATE_CONTENTS);
    // While asked for a count, the source drops a series and says so: the
    // running rebuild ends on the series it listed, then one rebuild
    // lists the new ones.
    const std::vector<Series> before = g.series;
    g.after = {before[1]};
    g.noticeOn = CDS_POINT_COUNT;
    g.noticeReason = CHART_UPDATE_CONTENTS;
    g.notices = 1;
    g.log.clear();
    notice(CHART_UPDATE_CONTENTS);
    std::vector<Series> asked = before;
    asked[0].values.clear(); // gone when its points are read
    expectLog(rebuild(asked, 1) + rebuild(g.after, 1), id, CHRT_BLOCKS_LAST);
    ASSERT_EQ(chart->control().SeriesCount(), 1);
    EXPECT_EQ(ys(0), (std::vector<double> {-2, 4}));

    // A source that notices on every value cannot keep the chart busy:
    // one redraw after the update, and its own notices are let go.
    g.after.clear();
    g.noticeOn = CDS_VALUE;
    g.noticeReason = CHART_UPDATE_VALUES;
    g.notices = 1000;
    g.log.clear();
    notice(CHART_UPDATE_VALUES);
    expectLog(points(g.series, 1) + points(g.series, 1), id, CHRT_BLOCKS_LAST);
}

TEST_F(DrawRequests, UnansweredCodesKeepThePresetsAndDrawNothing)
{
    // Lists answered, nothing else: two series without points, names or
    // colours, and no block buttons, whatever the source left behind.
    g.only = {CDS_LIST_VALUE_SERIES};
    g.log.clear();
    ASSERT_EQ(task->Show2D(id, 1), chrt::kOk);
    // The X mode reads as 0 and the counts as 0: no X and no value asked.
    std::vector<Want> want {plain(CDS_HAS_BLOCKS), plain(CDS_LIST_VALUE_SERIES), plain(CDS_LIST_LABEL_SERIES),
        of(CDS_POINT_COUNT, g.series[0]), of(CDS_POINT_COUNT, g.series[1]), plain(CDS_X_MODE),
        {CDS_SERIES_COLOR, CHART_UNSET, -1, 0, 1}, {CDS_SERIES_COLOR, CHART_UNSET, -1, 1, 1},
        of(CDS_FIRST_POINT, g.series[0]), of(CDS_SERIES_NAME, g.series[0]), of(CDS_SERIES_NAME, g.series[1])};
    expectLog(fill(g.series) + want, id, CHRT_BLOCKS_LAST);
    ASSERT_EQ(chart->control().SeriesCount(), 2);
    EXPECT_EQ(chart->control().PointCount(0), 0);
    EXPECT_EQ(chart->control().PointCount(1), 0);
    EXPECT_EQ(chart->control().seriesLabels[0], "");
    // No colour answered: the chart's own first colour (blue).
    EXPECT_EQ(chart->control().looks[0].style1[1], static_cast<int>(RGB(0, 0, 255)));
    EXPECT_EQ(chart->control().dataLayout, 1);
    EXPECT_TRUE(blockButtonsHidden());

    // Nothing answered at all (a source that knows only CDS_DETACH): the
    // chart is empty (one series of no points whose first point lies past
    // them) and asks no more than the blocks and the lists.
    g.only = {CDS_DETACH};
    g.log.clear();
    notice(CHART_UPDATE_CONTENTS);
    expectLog(fill({})
            + std::vector<Want> {plain(CDS_HAS_BLOCKS), plain(CDS_LIST_VALUE_SERIES), plain(CDS_LIST_LABEL_SERIES)},
        id, CHRT_BLOCKS_LAST);
    EXPECT_EQ(chart->control().SeriesCount(), 1);
    EXPECT_EQ(chart->control().PointCount(0), 0);
    EXPECT_EQ(chart->control().firstPoint, 2);
    EXPECT_TRUE(blockButtonsHidden());
    g.log.clear();
    notice(CHART_UPDATE_VALUES);
    EXPECT_TRUE(g.log.empty());
}

} // namespace drawreq

namespace drawreq {

// A source's counts are not trusted: a chart reads at most its limit of
// points of all series together and says so once.
TEST_F(DrawRequests, CountsBeyondTheChartsLimitAreReadToTheLimitAndSaidOnce)
{
    g.series = {{10, -1, {}, {}, "huge", CHART_UNSET}, {20, -1, {1, 2}, {}, "small", CHART_UNSET}};
    g.series[0].values.resize(1); // answered below as a count of 2^31 - 1
    g.xMode = 0;
    g.only.clear();
    struct Huge {
        static int source(int code, ChartDataRequest* r)
        {
            if (code == CDS_POINT_COUNT && r->series == 10) {
                r->series = 2147483647;
                return 1;
            }
            if (code == CDS_VALUE || code == CDS_X_VALUE || code == CDS_IS_SELECTED)
                return 0; // not logged: millions of them
            return TableSource(code, r);
        }
    };
    Chrt2DSetDataSource(id, Huge::source);
    testing::internal::CaptureStderr();
    notice(CHART_UPDATE_CONTENTS);
    notice(CHART_UPDATE_CONTENTS);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(chart->control().SeriesCount(), 2);
    EXPECT_EQ(chart->control().PointCount(0), chrt::DChart2D::kMaxChartPoints);
    EXPECT_EQ(chart->control().PointCount(1), 0);
    EXPECT_EQ(chart->control().Y(0, chrt::DChart2D::kMaxChartPoints - 1), CHART_NO_VALUE);
    const std::string line = "shows only the first 4194304 points";
    ASSERT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(said.find(line, said.find(line) + 1), std::string::npos) << said;
}

} // namespace drawreq
