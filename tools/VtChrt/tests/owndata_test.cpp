// A chart's own data set: naming, trimming, X values, selections and the
// answers of the own data source, through a host that records whom the set
// tells.
#include "model/owndata.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <utility>
#include <vector>

namespace {

using chrt::ChartOwnData;

struct FakeHost : chrt::OwnDataHost {
    bool ctrl = false;
    std::vector<std::pair<int, int>> told; // (chart id, reason)
    std::function<void(int, int)> onUpdate;
    bool ctrlDown() const override { return ctrl; }
    std::string formatValue(double v) const override { return "<" + std::to_string(v) + ">"; }
    void update(int id, int reason) override
    {
        told.emplace_back(id, reason);
        if (onUpdate)
            onUpdate(id, reason);
    }
};

// One request of the own data source as a chart sends it.
struct Ask {
    ChartRequestBlock block {};
    ChartDataRequest& r = block.request;
    explicit Ask(int series = 0, int point = 0, bool text = false, bool list = false)
    {
        ChartPresetRequest(block, 1, CHRT_BLOCKS_LAST, text, list);
        r.series = series;
        r.point = point;
    }
    std::string text() const { return block.text; }
};

std::vector<std::string> names(const std::vector<chrt::ChartOwnSeries>& list)
{
    std::vector<std::string> n;
    for (const auto& s : list)
        n.push_back(s.name);
    return n;
}

TEST(OwnData, DefaultNamesAreNumberedAndAGivenNameIsKept)
{
    ChartOwnData set("Measurement");
    set.SetValueSeriesCount(3);
    EXPECT_EQ(names(set.valueSeries), (std::vector<std::string> {"Measurement 1", "Measurement 2", "Measurement 3"}));
    ASSERT_TRUE(set.Rename(1, "Area"));
    set.SetValueSeriesCount(4);
    EXPECT_EQ(
        names(set.valueSeries), (std::vector<std::string> {"Measurement 1", "Area", "Measurement 3", "Measurement 4"}));
    set.SetValueSeriesCount(2);
    EXPECT_EQ(names(set.valueSeries), (std::vector<std::string> {"Measurement 1", "Area"}));
    // A series renamed to the bare default text takes its number again.
    ASSERT_TRUE(set.Rename(1, "Measurement"));
    set.SetValueSeriesCount(2);
    EXPECT_EQ(set.valueSeries[1].name, "Measurement 2");
    set.SetXSeriesCount(2);
    EXPECT_EQ(names(set.xSeries), (std::vector<std::string> {"X Measurement 1", "X Measurement 2"}));
    EXPECT_FALSE(set.Rename(2, "none"));
    EXPECT_FALSE(set.RenameX(-1, "none"));
    set.SetValueSeriesCount(0);
    EXPECT_TRUE(set.valueSeries.empty());
    set.SetValueSeriesCount(10000);
    EXPECT_EQ(set.valueSeries.back().name, "Measurement 10000");
}

TEST(OwnData, KeptPointsTrimTheFrontAndNumberTheXAfterThem)
{
    FakeHost host;
    ChartOwnData set("Measurement");
    set.users = {1};
    set.SetValueSeriesCount(2);
    set.SetKeepLast(5);
    for (int i = 1; i <= 7; ++i)
        set.Append(0, i * 10.0);
    set.Append(7, 1.0); // no such series: ignored
    const auto& s = set.valueSeries[0];
    EXPECT_EQ(s.values, (std::vector<double> {30, 40, 50, 60, 70}));
    EXPECT_EQ(s.firstPoint, 2);
    Ask x(0, 0);
    ASSERT_EQ(set.Answer(CDS_X_VALUE, &x.r, host), 1);
    EXPECT_EQ(x.r.value, 3.0);
    Ask first(0);
    first.r.value = 0;
    set.Answer(CDS_FIRST_POINT, &first.r, host);
    EXPECT_EQ(first.r.value, 2.0);
    // Every series reports the kept count; points beyond its values have
    // none.
    Ask count(1);
    set.Answer(CDS_POINT_COUNT, &count.r, host);
    EXPECT_EQ(count.r.series, 5);
    Ask none(1, 3);
    set.Answer(CDS_VALUE, &none.r, host);
    EXPECT_EQ(none.r.value, CHART_NO_VALUE);
    // Setting a smaller count trims every series at once.
    set.SetKeepLast(2);
    EXPECT_EQ(s.values, (std::vector<double> {60, 70}));
    EXPECT_EQ(s.firstPoint, 5);
    // 0 or below: no limit, the count is the values'.
    set.SetKeepLast(0);
    Ask all(0);
    set.Answer(CDS_POINT_COUNT, &all.r, host);
    EXPECT_EQ(all.r.series, 2);
}

TEST(OwnData, KeptCountAboveTheValuesAnswersMissingPoints)
{
    FakeHost host;
    ChartOwnData set("Measurement");
    set.SetValueSeriesCount(1);
    set.SetKeepLast(100);
    for (int i = 0; i < 10; ++i)
        set.Append(0, i);
    Ask count(0);
    set.Answer(CDS_POINT_COUNT, &count.r, host);
    EXPECT_EQ(count.r.series, 100);
    for (int p : {9, 10, 99, 100, -1}) {
        Ask v(0, p);
        set.Answer(CDS_VALUE, &v.r, host);
        EXPECT_EQ(v.r.value, p == 9 ? 9.0 : CHART_NO_VALUE) << p;
    }
}

TEST(OwnData, XValuesFollowTheNumberOfXSeries)
{
    FakeHost host;
    ChartOwnData set("Measurement");
    set.SetValueSeriesCount(2);
    auto xOf = [&](int series, int point) {
        Ask a(series, point);
        set.Answer(CDS_X_VALUE, &a.r, host);
        return a.r.value;
    };
    auto mode = [&] {
        Ask a;
        a.r.value = 0;
        set.Answer(CDS_X_MODE, &a.r, host);
        return a.r.value;
    };
    EXPECT_EQ(mode(), 0.0);
    EXPECT_EQ(xOf(0, 4), 5.0);
    EXPECT_EQ(xOf(9, 4), 5.0); // outside the series: the point number from 1
    set.SetXSeriesCount(1);
    set.AppendX(0, 0.5);
    set.AppendX(0, 0.75);
    EXPECT_EQ(mode(), 1.0);
    EXPECT_EQ(xOf(1, 1), 0.75); // the one X series serves every series
    EXPECT_EQ(xOf(1, 2), CHART_NO_VALUE);
    set.SetXSeriesCount(2);
    set.AppendX(1, -4.0);
    EXPECT_EQ(mode(), 2.0);
    EXPECT_EQ(xOf(1, 0), -4.0);
    EXPECT_EQ(xOf(0, 1), 0.75);
    EXPECT_EQ(xOf(2, 0), CHART_NO_VALUE);
    EXPECT_EQ(xOf(-1, 0), CHART_NO_VALUE);
    Ask name(1, 0, true);
    set.Answer(CDS_X_NAME, &name.r, host);
    EXPECT_EQ(name.text(), "X Measurement 2");
}

TEST(OwnData, AnswersOfTheOwnSourceForEachCode)
{
    FakeHost host;
    ChartOwnData set("Measurement");
    set.SetValueSeriesCount(2);
    ASSERT_TRUE(set.Replace(0, {1.5, CHART_NO_VALUE}));
    ASSERT_TRUE(set.Replace(1, {7.0}));
    EXPECT_FALSE(set.Replace(2, {1.0}));
    ASSERT_TRUE(set.Rename(1, std::string(300, 'n').c_str()));

    Ask list(0, 0, false, true);
    EXPECT_EQ(set.Answer(CDS_LIST_VALUE_SERIES, &list.r, host), 1);
    EXPECT_EQ(list.r.series, 2);
    ASSERT_EQ(list.block.list.Count(), 4);
    EXPECT_EQ(list.block.list.At(2), 1);
    EXPECT_EQ(list.block.list.At(3), -1);
    Ask parts(0, 0, false, true);
    set.Answer(CDS_LIST_PARTS, &parts.r, host);
    EXPECT_EQ(parts.block.list.Count(), 6);

    Ask longName(1, 0, true);
    set.Answer(CDS_SERIES_NAME, &longName.r, host);
    EXPECT_EQ(longName.text(), std::string(259, 'n'));
    Ask outside(5, 0, true);
    set.Answer(CDS_SERIES_NAME, &outside.r, host);
    EXPECT_EQ(outside.text(), "");

    // Value texts: the label series' value at the point, formatted by the
    // host; a point without value is an empty text.
    Ask text(1, 0, true);
    text.r.list = 0;
    set.Answer(CDS_VALUE_TEXT, &text.r, host);
    EXPECT_EQ(text.text(), host.formatValue(1.5));
    Ask missing(0, 1, true);
    missing.r.list = 0;
    set.Answer(CDS_VALUE_TEXT, &missing.r, host);
    EXPECT_EQ(missing.text(), "");
    Ask noLabel(0, 0, true);
    noLabel.r.list = 9;
    set.Answer(CDS_VALUE_TEXT, &noLabel.r, host);
    EXPECT_EQ(noLabel.text(), "");

    Ask blocks;
    blocks.r.series = 5;
    set.Answer(CDS_HAS_BLOCKS, &blocks.r, host);
    EXPECT_EQ(blocks.r.series, 0);

    // Codes the set does not answer leave the presets.
    for (int code : {static_cast<int>(CDS_SERIES_COLOR), 2, 18, -1, 1000}) {
        Ask other(0, 0, true, true);
        other.r.series = CHART_UNSET;
        EXPECT_EQ(set.Answer(code, &other.r, host), 0) << code;
        EXPECT_EQ(other.r.series, CHART_UNSET);
        EXPECT_EQ(other.r.value, CHART_NO_VALUE);
        EXPECT_EQ(other.text(), "");
        EXPECT_EQ(other.block.list.Count(), 0);
    }
    // Clearing empties both lists and keeps the kept count.
    set.SetKeepLast(4);
    set.SetXSeriesCount(1);
    set.Clear();
    EXPECT_TRUE(set.valueSeries.empty());
    EXPECT_TRUE(set.xSeries.empty());
    EXPECT_EQ(set.keepLast, 4);
}

// Whether point p of series s is selected, as the source answers it.
bool selected(ChartOwnData& set, FakeHost& host, int s, int p)
{
    Ask a(s, p);
    a.r.value = 0;
    set.Answer(CDS_IS_SELECTED, &a.r, host);
    return a.r.value != 0;
}

int toggle(ChartOwnData& set, FakeHost& host, int series, std::vector<int> points)
{
    Ask a(series, 0, false, true);
    for (int p : points)
        a.block.list.Add(p);
    return set.Answer(CDS_TOGGLE_SELECTION, &a.r, host);
}

TEST(OwnData, TogglesClearWithoutCtrlAddWithItAndTellEveryUser)
{
    FakeHost host;
    ChartOwnData set("Measurement");
    set.users = {4, 7};
    set.SetValueSeriesCount(2);
    set.Replace(0, {1, 2, 3, 4});
    set.Replace(1, {5, 6});

    EXPECT_EQ(toggle(set, host, 0, {1}), 1);
    EXPECT_TRUE(selected(set, host, 0, 1));
    EXPECT_TRUE(selected(set, host, 1, 1)); // every series flips the point
    EXPECT_EQ(host.told, (std::vector<std::pair<int, int>> {{4, 2}, {7, 2}}));

    EXPECT_EQ(toggle(set, host, 0, {2, -3}), 1); // Ctrl up: the earlier one cleared
    EXPECT_FALSE(selected(set, host, 0, 1));
    EXPECT_TRUE(selected(set, host, 0, 2));

    host.ctrl = true;
    toggle(set, host, 1, {3});
    EXPECT_TRUE(selected(set, host, 0, 2));
    EXPECT_TRUE(selected(set, host, 0, 3));
    toggle(set, host, 1, {3}); // the same point again: unselected
    EXPECT_FALSE(selected(set, host, 0, 3));
    EXPECT_FALSE(selected(set, host, 0, 99));
    EXPECT_FALSE(selected(set, host, 5, 0));

    // A series outside the set: nothing, answered 0, nobody told.
    host.told.clear();
    EXPECT_EQ(toggle(set, host, 2, {0}), 0);
    EXPECT_TRUE(host.told.empty());
}

TEST(OwnData, AToggleWhileOneRunsIsDroppedAndAnswered0)
{
    FakeHost host;
    ChartOwnData set("Measurement");
    set.users = {1};
    set.SetValueSeriesCount(1);
    set.Replace(0, {1, 2, 3});
    std::vector<int> nested;
    // The chart told redraws and asks again while the first toggle runs.
    host.onUpdate = [&](int, int) { nested.push_back(toggle(set, host, 0, {2})); };
    host.ctrl = true;
    EXPECT_EQ(toggle(set, host, 0, {0}), 1);
    EXPECT_EQ(nested, (std::vector<int> {0}));
    EXPECT_TRUE(selected(set, host, 0, 0));
    EXPECT_FALSE(selected(set, host, 0, 2));
    EXPECT_FALSE(set.busy);
}

TEST(OwnData, TrimmingDropsTheSelectionFlagsOfTheTrimmedPoints)
{
    FakeHost host;
    ChartOwnData set("Measurement");
    set.SetValueSeriesCount(1);
    for (int i = 0; i < 4; ++i)
        set.Append(0, i);
    host.ctrl = true;
    toggle(set, host, 0, {0, 3});
    set.SetKeepLast(2); // points 0 and 1 go: the old point 3 is point 1
    EXPECT_FALSE(selected(set, host, 0, 0));
    EXPECT_TRUE(selected(set, host, 0, 1));
    // Replacing the values keeps firstPoint and the flags and trims nothing.
    set.Replace(0, {9, 9, 9, 9, 9});
    EXPECT_EQ(set.valueSeries[0].values.size(), 5u);
    EXPECT_EQ(set.valueSeries[0].firstPoint, 2);
    EXPECT_TRUE(selected(set, host, 0, 1));
}

} // namespace
