// The collector as the data source of its charts: every request code
// answered from the table the fake source filled (value (r, c) of code k
// is k x 1000 + 10 r + c), asked through the source the collector binds
// its charts to; and charts of the chart library made by VtDcCreateChart,
// closed, and told of a collection.
#include "collector_fixture.h"

#include "vtchrt/chartsource.h"

#include <memory>

namespace collectortest {
namespace {

constexpr double kMissing = 1.23e-12;
// The block colours, the newest block's first (0x00BBGGRR).
constexpr int32_t kColours[12] = {0x0000C4, 0x00C400, 0xC40000, 0xC400C4, 0x00C4C4, 0xC4C400, 0x000062, 0x006200,
    0x620000, 0x620062, 0x006262, 0x626200};

// The objects of the last SelectObjects request, and a request the
// handler makes of the charts' source while it is asked (re-entry).
struct Selections {
    std::vector<std::vector<ObjectRef>> objects;
    std::function<void()> during;
    static Selections& the()
    {
        static Selections s;
        return s;
    }
};

LONG selectingHandler(LONG type, DataCollectorRequest* r)
{
    if (type == DataCollectorSelectObjects) {
        const auto* refs = static_cast<const ObjectRef*>(r->data);
        Selections::the().objects.emplace_back(refs, refs + r->rows);
        if (Selections::the().during)
            Selections::the().during();
    }
    return FakeSource::handler(type, r);
}

// What a chart sets besides its presets: the series, sub-index, part and
// point; whether it lends a text buffer and a list, and the list's items.
struct In {
    int32_t series = 0;
    int subIndex = -1;
    int part = -1;
    int point = 0;
    bool text = false;
    bool list = false;
    std::vector<int32_t> items = {};
    int32_t chartId = 7;
};

class ChartLink : public CollectorInProgram {
protected:
    void SetUp() override
    {
        CollectorInProgram::SetUp();
        source = tool<ChartDataSource>("DataCollectChartSource");
        ASSERT_NE(source, nullptr);
        Selections::the() = Selections {};
    }

    // One request as a chart of block mode `mode` makes it, with the
    // presets first; the block's text and list answer.
    struct Asked {
        int answer = 0;
        std::unique_ptr<ChartRequestBlock> block = std::make_unique<ChartRequestBlock>();
        ChartDataRequest& r() { return block->request; }
        std::vector<int32_t> list() const
        {
            return std::vector<int32_t>(block->list.Data(), block->list.Data() + block->list.Count());
        }
        std::string text() const { return block->text; }
    };
    Asked ask(int code, int mode, In in = {}) const
    {
        Asked a;
        ChartPresetRequest(*a.block, in.chartId, mode, in.text, in.list);
        a.r().series = in.series;
        a.r().subIndex = in.subIndex;
        a.r().part = in.part;
        a.r().point = in.point;
        for (int32_t v : in.items)
            a.block->list.Add(v);
        a.answer = source(code, &a.r());
        return a;
    }
    int count(int mode, int32_t series, int subIndex = -1, int part = -1) const
    {
        Asked a = ask(CDS_POINT_COUNT, mode, {series, subIndex, part});
        return a.answer == 1 ? a.r().series : -1;
    }
    double value(int mode, int32_t series, int point, int subIndex = -1, int part = -1) const
    {
        Asked a = ask(CDS_VALUE, mode, {series, subIndex, part, point});
        return a.answer == 1 ? a.r().value : -99;
    }
    bool selected(int mode, int32_t series, int point, int subIndex = -1, int part = -1) const
    {
        Asked a = ask(CDS_IS_SELECTED, mode, {series, subIndex, part, point});
        EXPECT_EQ(a.answer, 1);
        return a.r().value != 0;
    }
    std::vector<int32_t> listOf(int code, int mode, In in = {}) const
    {
        in.list = true;
        Asked a = ask(code, mode, in);
        EXPECT_EQ(a.answer, 1) << "code " << code;
        EXPECT_EQ(static_cast<size_t>(a.r().series) * (code == CDS_LIST_PARTS ? 3 : 2), a.list().size())
            << "series counts the list's entries";
        return a.list();
    }

    // Measurements of the fake source, each of the given shape, selected
    // in this order (handles 1, 2, ...).
    void selectShapes(std::vector<Shape> shapes, DataCollectorHandlerProc h = &selectingHandler)
    {
        std::vector<DataCollectorMeasDesc> list;
        for (size_t i = 0; i < shapes.size(); ++i) {
            const std::string name = std::string(1, static_cast<char>('A' + i));
            list.push_back(descriptor(static_cast<int32_t>(i + 1), name.c_str(), ("Label" + name).c_str()));
        }
        FakeSource::the().shape = [shapes](int32_t code) { return shapes[static_cast<size_t>(code - 1)]; };
        registerFake(list, h);
        for (size_t i = 0; i < shapes.size(); ++i)
            ASSERT_EQ(VtDcSelect("Fake", std::string(1, static_cast<char>('A' + i)).c_str(), 0), 0);
    }
    static Shape shape(uint16_t columns, uint16_t rows, uint16_t type = DataCollectorDouble)
    {
        Shape s;
        s.columns = columns;
        s.rows = rows;
        s.valueType = type;
        return s;
    }

    ChartDataSource source = nullptr;
};

using Pairs = std::vector<int32_t>;

TEST_F(ChartLink, OneRowOfSixtyFourColumnsIsOneSeriesOfSixtyFourPoints)
{
    ASSERT_NO_FATAL_FAILURE(selectShapes({shape(64, 1)}));
    ASSERT_EQ(VtDcUpdate(0), 0);
    // One object: the entry as a whole, all of its values.
    EXPECT_EQ(listOf(CDS_LIST_VALUE_SERIES, CHRT_BLOCKS_LAST), (Pairs {1, -1}));
    EXPECT_EQ(count(CHRT_BLOCKS_LAST, 1), 64);
    EXPECT_EQ(count(CHRT_BLOCKS_LAST, 1, 0), 64) << "object 0 has the same 64 values";
    EXPECT_EQ(value(CHRT_BLOCKS_LAST, 1, 0), 1000);
    EXPECT_EQ(value(CHRT_BLOCKS_LAST, 1, 63), 1063);
    EXPECT_EQ(value(CHRT_BLOCKS_LAST, 1, 17, 0), 1017);
    EXPECT_EQ(value(CHRT_BLOCKS_LAST, 1, 64), kMissing) << "beyond the count";
    EXPECT_EQ(value(CHRT_BLOCKS_LAST, 1, 64, 0), kMissing) << "a column outside the measurement";
}

TEST_F(ChartLink, SeveralObjectsOfSeveralValuesAreOneSeriesEach)
{
    ASSERT_NO_FATAL_FAILURE(selectShapes({shape(1, 2), shape(3, 4)}));
    ASSERT_EQ(VtDcUpdate(0), 0);
    EXPECT_EQ(listOf(CDS_LIST_VALUE_SERIES, CHRT_BLOCKS_LAST), (Pairs {1, -1, 2, 0, 2, 1, 2, 2, 2, 3}));
    EXPECT_EQ(count(CHRT_BLOCKS_LAST, 2, 2), 3) << "an object's values: the entry's columns";
    EXPECT_EQ(count(CHRT_BLOCKS_LAST, 2), 12);
    EXPECT_EQ(value(CHRT_BLOCKS_LAST, 2, 1, 2), 2021) << "object 2, column 1";
    EXPECT_EQ(value(CHRT_BLOCKS_LAST, 2, 7), 2021) << "linear index 7 = row 2, column 1";
    EXPECT_EQ(value(CHRT_BLOCKS_LAST, 2, 0, 4), kMissing) << "no object 4";
    // Names: the column list's text, with the object number counted from 1.
    Asked name = ask(CDS_SERIES_NAME, CHRT_BLOCKS_LAST, {2, 2, -1, 0, true});
    EXPECT_EQ(name.answer, 1);
    EXPECT_EQ(name.text(), "LabelB\tFake 3");
    name = ask(CDS_SERIES_NAME, CHRT_BLOCKS_LAST, {1, -1, -1, 0, true});
    EXPECT_EQ(name.text(), "LabelA\tFake");
}

TEST_F(ChartLink, TenRowsCollectedThreeTimesAreThirtyPointsAllInOne)
{
    struct Case {
        const char* name;
        int separators;
        int allInOne;
        std::vector<std::pair<int, double>> values; // point, value
    };
    const Case cases[] = {
        {"without separators", 0, 30, {{9, 1090}, {10, 1000}, {29, 1090}, {30, kMissing}}},
        {"a blank row after each block", 1, 33,
            {{9, 1090}, {10, kMissing}, {11, 1000}, {21, kMissing}, {32, kMissing}}},
    };
    ASSERT_NO_FATAL_FAILURE(selectShapes({shape(1, 10)}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(VtDcUpdate(1), 0);
        ASSERT_EQ(VtDcSet(12, c.separators), 0);
        ASSERT_EQ(VtDcUpdate(0), 0);
        EXPECT_EQ(listOf(CDS_LIST_VALUE_SERIES, CHRT_BLOCKS_LAST), (Pairs {1, -1}));
        EXPECT_EQ(count(CHRT_BLOCKS_LAST, 1), 10);
        ASSERT_EQ(VtDcUpdate(0), 0);
        ASSERT_EQ(VtDcUpdate(0), 0);
        EXPECT_EQ(count(CHRT_BLOCKS_LAST, 1), 10) << "the last block";
        EXPECT_EQ(count(CHRT_BLOCKS_ALL_IN_ONE, 1), c.allInOne);
        for (const auto& [point, expected] : c.values)
            EXPECT_EQ(value(CHRT_BLOCKS_ALL_IN_ONE, 1, point), expected) << "point " << point;
    }
}

TEST_F(ChartLink, FourBlocksAreFourPartsColouredFromTheOldestToTheNewest)
{
    ASSERT_NO_FATAL_FAILURE(selectShapes({shape(1, 10)}));
    for (int n = 0; n < 4; ++n)
        ASSERT_EQ(VtDcUpdate(0), 0);
    EXPECT_EQ(listOf(CDS_LIST_PARTS, CHRT_BLOCKS_ALL_SEPARATE, {1}), (Pairs {1, -1, 0, 1, -1, 1, 1, -1, 2, 1, -1, 3}));
    EXPECT_EQ(count(CHRT_BLOCKS_ALL_SEPARATE, 1, -1, 2), 10);
    EXPECT_EQ(value(CHRT_BLOCKS_ALL_SEPARATE, 1, 4, -1, 2), 1040);
    // One series per block: the block's colour by its distance from the
    // newest, which has the first.
    for (int b = 0; b < 4; ++b) {
        Asked colour = ask(CDS_SERIES_COLOR, CHRT_BLOCKS_ALL_SEPARATE, {0, -1, b, 0});
        EXPECT_EQ(colour.answer, 1);
        EXPECT_EQ(colour.r().series, kColours[3 - b]) << "block " << b;
    }
    // Otherwise the series position picks the colour, counted round.
    const std::pair<int, int32_t> positions[] = {{0, kColours[0]}, {13, kColours[1]}, {-14, kColours[2]}};
    for (const auto& [position, expected] : positions)
        EXPECT_EQ(ask(CDS_SERIES_COLOR, CHRT_BLOCKS_LAST, {0, -1, position, 1}).r().series, expected) << position;

    // One graph per value: as many parts as the fullest block has values
    // (the entry's columns for one object).
    EXPECT_EQ(listOf(CDS_LIST_PARTS, CHRT_BLOCKS_ALL_SEP_BY_VAL, {1}).size(), 30u);
    EXPECT_EQ(listOf(CDS_LIST_PARTS, CHRT_BLOCKS_ALL_SEP_BY_VAL, {1, 0}), (Pairs {1, 0, 0}));
    EXPECT_EQ(value(CHRT_BLOCKS_ALL_SEP_BY_VAL, 1, 2, -1, 5), 1050) << "block 2, value 5";
    // The other modes have no parts.
    Asked none = ask(CDS_LIST_PARTS, CHRT_BLOCKS_LAST, {1, -1, -1, 0, false, true});
    EXPECT_EQ(none.answer, 0);
    EXPECT_TRUE(none.list().empty());
}

TEST_F(ChartLink, ATextMeasurementLabelsButIsNoValueSeries)
{
    ASSERT_NO_FATAL_FAILURE(selectShapes({shape(1, 3), shape(1, 3, DataCollectorText)}));
    FakeSource::the().writeText = [](DataCollectorRequest& r) {
        for (int row = 0; row < r.rows; ++row)
            std::snprintf(static_cast<char*>(r.data) + 130 * row, 130, "objet n°%d", row + 1);
    };
    ASSERT_EQ(VtDcUpdate(0), 0);
    EXPECT_EQ(listOf(CDS_LIST_VALUE_SERIES, CHRT_BLOCKS_LAST), (Pairs {1, -1}));
    EXPECT_EQ(listOf(CDS_LIST_LABEL_SERIES, CHRT_BLOCKS_LAST), (Pairs {1, -1, 2, -1}));
    // The label of a value's row, from the label series the chart names.
    Asked label = ask(CDS_VALUE_TEXT, CHRT_BLOCKS_LAST, {1, -1, -1, 2, true});
    label.r().list = 2;
    label.block->text[0] = '\0';
    label.answer = source(CDS_VALUE_TEXT, &label.r());
    EXPECT_EQ(label.answer, 1);
    EXPECT_EQ(label.text(), "objet n°3");
    label.r().list = 1;
    label.answer = source(CDS_VALUE_TEXT, &label.r());
    EXPECT_EQ(label.text(), "1020") << "the value itself as text";
    label.r().list = 3;
    label.block->text[0] = '\0';
    EXPECT_EQ(source(CDS_VALUE_TEXT, &label.r()), 0) << "no third measurement";
    EXPECT_EQ(label.text(), "");
}

TEST_F(ChartLink, CodesWithoutAnAnswerLeaveThePresets)
{
    ASSERT_NO_FATAL_FAILURE(selectShapes({shape(1, 3)}));
    ASSERT_EQ(VtDcUpdate(0), 0);
    // No X series: the chart plots against the point number.
    for (int code : std::initializer_list<int> {2, CDS_FIRST_POINT, CDS_X_MODE, CDS_X_NAME, 0, 18, 1000, -1}) {
        Asked a = ask(code, CHRT_BLOCKS_LAST, {1, -1, -1, 0, true, true});
        EXPECT_EQ(a.answer, 0) << "code " << code;
        EXPECT_EQ(a.r().value, kMissing) << "code " << code;
        EXPECT_EQ(a.r().series, 1) << "code " << code;
        EXPECT_EQ(a.text(), "") << "code " << code;
        EXPECT_TRUE(a.list().empty()) << "code " << code;
    }
    EXPECT_EQ(ask(CDS_X_VALUE, CHRT_BLOCKS_LAST, {1, -1, -1, 6}).r().value, 7);
    EXPECT_EQ(ask(CDS_HAS_BLOCKS, CHRT_BLOCKS_LAST).r().series, 1);
    // Handles the column list does not have, and lists that were not lent.
    for (int32_t handle : {0, 2, -1, 0x7FFFFFFF}) {
        EXPECT_EQ(ask(CDS_POINT_COUNT, CHRT_BLOCKS_LAST, {handle}).answer, 0) << handle;
        EXPECT_EQ(ask(CDS_VALUE, CHRT_BLOCKS_LAST, {handle}).r().value, kMissing) << handle;
        EXPECT_EQ(ask(CDS_SERIES_NAME, CHRT_BLOCKS_LAST, {handle, -1, -1, 0, true}).text(), "") << handle;
    }
    for (int code : std::initializer_list<int> {CDS_LIST_VALUE_SERIES, CDS_LIST_LABEL_SERIES, CDS_LIST_PARTS})
        EXPECT_EQ(ask(code, CHRT_BLOCKS_ALL_SEPARATE, {1}).answer, 0) << "code " << code;
    // A list field that is not the lent list's place is not followed.
    Asked forged = ask(CDS_LIST_VALUE_SERIES, CHRT_BLOCKS_LAST, {1, -1, -1, 0, false, true});
    forged.r().list += 8;
    EXPECT_EQ(source(CDS_LIST_VALUE_SERIES, &forged.r()), 0);
    EXPECT_EQ(source(CDS_POINT_COUNT, nullptr), 0);
}

TEST_F(ChartLink, AChartsSelectionMarksTheRowsAndReachesTheSource)
{
    const CORIMG image = openImage(8, 6, 10);
    ASSERT_NO_FATAL_FAILURE(selectShapes({shape(1, 10), shape(1, 10)}));
    ASSERT_EQ(VtDcUpdate(0), 0);
    ASSERT_EQ(VtDcUpdate(0), 0);
    // Points 3 and 12 of all blocks in one: rows 3 and 2 of blocks 0 and 1.
    Asked toggle = ask(CDS_TOGGLE_SELECTION, CHRT_BLOCKS_ALL_IN_ONE, {1, -1, -1, 0, false, true, {3, 12}});
    EXPECT_EQ(toggle.answer, 1);
    ASSERT_EQ(Selections::the().objects.size(), 1u);
    const std::vector<ObjectRef>& sent = Selections::the().objects[0];
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].image, image);
    EXPECT_EQ(sent[0].row, 3);
    EXPECT_EQ(sent[1].image, image);
    EXPECT_EQ(sent[1].row, 2);
    // The whole row is selected: the other measurement's cells too.
    for (int point = 0; point < 20; ++point) {
        const bool expected = point == 3 || point == 12;
        EXPECT_EQ(selected(CHRT_BLOCKS_ALL_IN_ONE, 1, point), expected) << point;
        EXPECT_EQ(selected(CHRT_BLOCKS_ALL_IN_ONE, 2, point), expected) << point;
    }
    EXPECT_TRUE(selected(CHRT_BLOCKS_ALL_SEPARATE, 2, 2, -1, 1)) << "block 1, row 2";

    struct Step {
        const char* name;
        int flags;
        std::vector<int32_t> points;
        std::vector<int> selectedAfter;
    };
    const Step steps[] = {
        {"adding sets and keeps", CDS_TOGGLE_ADD, {3, 5}, {3, 5, 12}},
        {"setting again with more to follow changes nothing", CDS_TOGGLE_ADD | CDS_TOGGLE_MORE, {5}, {3, 5, 12}},
        {"without the add flag the rest is cleared first", 0, {7}, {7}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(
            ask(CDS_TOGGLE_SELECTION, CHRT_BLOCKS_ALL_IN_ONE, {1, -1, -1, s.flags, false, true, s.points}).answer, 1);
        for (int point = 0; point < 20; ++point)
            EXPECT_EQ(selected(CHRT_BLOCKS_ALL_IN_ONE, 1, point),
                std::find(s.selectedAfter.begin(), s.selectedAfter.end(), point) != s.selectedAfter.end())
                << point;
    }
    // A point the table does not have ends the selection with 0.
    EXPECT_EQ(ask(CDS_TOGGLE_SELECTION, CHRT_BLOCKS_ALL_IN_ONE, {1, -1, -1, 0, false, true, {40}}).answer, 0);
    EXPECT_EQ(ask(CDS_TOGGLE_SELECTION, CHRT_BLOCKS_ALL_IN_ONE, {9, -1, -1, 0, false, true, {1}}).answer, 0)
        << "an unknown series";

    // While a selection runs, another one answers 0 at once.
    int inner = -1;
    Selections::the().during = [&] {
        inner = ask(CDS_TOGGLE_SELECTION, CHRT_BLOCKS_ALL_IN_ONE, {1, -1, -1, 0, false, true, {1}}).answer;
    };
    EXPECT_EQ(ask(CDS_TOGGLE_SELECTION, CHRT_BLOCKS_ALL_IN_ONE, {1, -1, -1, 0, false, true, {4}}).answer, 1);
    EXPECT_EQ(inner, 0);
    Selections::the().during = nullptr;
    EXPECT_TRUE(selected(CHRT_BLOCKS_ALL_IN_ONE, 1, 4));
    EXPECT_FALSE(selected(CHRT_BLOCKS_ALL_IN_ONE, 1, 1));
}

// Charts of the chart library, loaded by the program for its commands.
TEST_F(ChartLink, AClosedChartLeavesTheListAndACollectionRebuildsTheOthers)
{
    ASSERT_NO_FATAL_FAILURE(selectShapes({shape(1, 10), shape(3, 2), shape(1, 1, DataCollectorText)}));
    const LONG a = VtDcCreateChart(0);
    const LONG b = VtDcCreateChart(2);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    // The graph draws every measurement (the first one by default).
    ASSERT_EQ(VtChrt2DSet(a, 6 /* CHRT_DSPL_MEAS */, 0, -3 /* CHDSP_MEAS_ALL */), 0);
    double series = -1;
    ASSERT_EQ(VtChrt2DGet(a, 0, 0, &series), 0);
    EXPECT_EQ(series, 1) << "an empty table: the empty chart's one series of no points";
    ASSERT_EQ(VtDcUpdate(0), 0);
    // The collection told the charts: the graph lists A and B's two
    // objects, not the text; the scatter draws one pair.
    ASSERT_EQ(VtChrt2DGet(a, 0, 0, &series), 0);
    EXPECT_EQ(series, 3);
    ASSERT_EQ(VtChrt2DGet(b, 0, 0, &series), 0);
    EXPECT_EQ(series, 1);

    EXPECT_EQ(ask(CDS_DETACH, CHRT_BLOCKS_LAST, {0, -1, -1, 0, false, false, {}, static_cast<int32_t>(a)}).answer, 1);
    EXPECT_EQ(ask(CDS_DETACH, CHRT_BLOCKS_LAST, {0, -1, -1, 0, false, false, {}, static_cast<int32_t>(a)}).answer, 0)
        << "a second detach";
    EXPECT_EQ(ask(CDS_DETACH, CHRT_BLOCKS_LAST, {0, -1, -1, 0, false, false, {}, 12345}).answer, 0);
    // Types outside 0-2 make no chart.
    for (LONG type : {3, -1, 100})
        EXPECT_EQ(VtDcCreateChart(type), -7) << type;
    EXPECT_EQ(ask(CDS_DETACH, CHRT_BLOCKS_LAST, {0, -1, -1, 0, false, false, {}, static_cast<int32_t>(b)}).answer, 1);
}

} // namespace
} // namespace collectortest
