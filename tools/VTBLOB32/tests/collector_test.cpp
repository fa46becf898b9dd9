// The tool as a source of the data collector: what it registers with the
// collector's stand-in, and its handler asked the way the collector asks
// (describe, fetch, enable, show) over objects drawn into images, the
// expected values worked out from the drawn figures.
#include "collectorpeer.h"
#include "datalist.h"
#include "engine_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {

using blob::CollectorRequest;
using enginetest::Box;
using enginetest::boxes;

constexpr uint16_t kInt = 2, kSingle = 3;
constexpr uint32_t kUntouched = 0xDEADBEEF;

class CollectorSource : public enginetest::CountTool {
protected:
    void SetUp() override
    {
        // The stand-in stays loaded for the whole run (a source may still
        // withdraw from it while the program ends).
        static HMODULE peer = LoadLibrary(VTBLOB32_COLLECTORPEER);
        ASSERT_NE(peer, nullptr);
        log = reinterpret_cast<CollectorPeerLogFn>(GetProcAddress(peer, "CollectorPeerLog"))();
        ASSERT_NE(log, nullptr);
        ASSERT_NO_FATAL_FAILURE(CountTool::SetUp());
        handler = reinterpret_cast<blob::CollectorHandler>(GetProcAddress(module, "DataCollectorHandler"));
        ASSERT_NE(handler, nullptr);
        using Entries = const blob::CollectorEntries* (*)();
        entries = reinterpret_cast<Entries>(GetProcAddress(module, "BlobCollectorEntries"))();
        ASSERT_NE(entries, nullptr);
    }

    static CollectorRequest requestOf(int32_t kind, int32_t id, int sub)
    {
        CollectorRequest r {};
        r.code = kind;
        r.param = id;
        r.subIndex = static_cast<int16_t>(sub);
        r.image = -1;
        r.textSize = 130;
        return r;
    }

    // Describe: the result with the type and dimensions written.
    LONG describe(CollectorRequest& r) { return handler(0, &r); }

    // A fetch into a buffer of `values` words (filled with kUntouched) with
    // the given type and dimensions.
    LONG fetch(int32_t kind, int32_t id, int sub, uint16_t type, uint16_t columns, uint16_t rows,
        std::vector<uint32_t>& buffer, size_t values = 0)
    {
        buffer.assign(values ? values : size_t(columns) * rows, kUntouched);
        CollectorRequest r = requestOf(kind, id, sub);
        r.valueType = type;
        r.columns = columns;
        r.rows = rows;
        r.data = buffer.data();
        return handler(2, &r);
    }

    // A fetch with the dimensions the description gives.
    LONG fetchDescribed(int32_t kind, int32_t id, int sub, std::vector<uint32_t>& buffer)
    {
        CollectorRequest r = requestOf(kind, id, sub);
        if (describe(r) != 1)
            return -1;
        return fetch(kind, id, sub, r.valueType, r.columns, r.rows, buffer);
    }

    static float single(uint32_t w)
    {
        float f;
        std::memcpy(&f, &w, sizeof f);
        return f;
    }
    static int32_t integer(uint32_t w) { return static_cast<int32_t>(w); }

    // Squares of sides 2..6 (areas 4, 9, 16, 25, 36) at 200 in range 1 and
    // two of sides 3 and 5 (9, 25) at 75 in range 2.
    void countTwoRanges()
    {
        openImage(80, 30, IMC_GRAY,
            boxes({{2, 2, 3, 3, 200}, {8, 2, 10, 4, 200}, {16, 2, 19, 5, 200}, {26, 2, 30, 6, 200}, {36, 2, 41, 7, 200},
                {2, 15, 4, 17, 75}, {20, 15, 24, 19, 75}}));
        defaults().rangeCount = 2;
        defaults().ranges[1].low[0] = 50;
        defaults().ranges[1].high[0] = 100;
        ASSERT_EQ(e->countObjects(-1, -1), 0);
        ASSERT_EQ(objects(0), 5);
        ASSERT_EQ(objects(1), 2);
    }

    // The object of a set whose area is `area`.
    static LONG objectOfArea(LONG set, double area)
    {
        for (LONG o = 0; o < OpxBlbObjectCount(set); ++o)
            if (measure(set, OPXBLB_M_AREA, o) == area)
                return o;
        return -1;
    }

    static void setFlags(LONG set, LONG object, LONG flags) { OpxBlbObjectAttr(set, 16, object, flags, nullptr); }

    CollectorPeerState* log = nullptr;
    blob::CollectorHandler handler = nullptr;
    const blob::CollectorEntries* entries = nullptr;
};

// The five registrations of the tool's last start, with the handler.
std::vector<CollectorPeerCall> lastRegistrations(const CollectorPeerState& log)
{
    std::vector<CollectorPeerCall> calls;
    for (auto it = log.calls.rbegin(); it != log.calls.rend() && calls.size() < 5; ++it)
        if (it->handler && it->dataSet == "Count_Size")
            calls.insert(calls.begin(), *it);
    return calls;
}

bool lessNoCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

TEST_F(CollectorSource, RegistersFiveDataSetsWithItsHandlerInOrder)
{
    const std::vector<CollectorPeerCall> calls = lastRegistrations(*log);
    ASSERT_EQ(calls.size(), 5u);
    const std::vector<LONG> counts {4, 1, 1, 5, 56};
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].title, "ｶｳﾝﾄ/ｻｲｽﾞ");
        EXPECT_EQ(calls[i].handler, handler);
        EXPECT_EQ(calls[i].count, counts[i]);
        ASSERT_EQ(calls[i].entries.size(), size_t(counts[i]));
    }
    struct Expected {
        size_t call, entry;
        int32_t kind, id;
        const char* name;
        const char* label; // null: not given
        size_t subLabels;
        const char* firstSubLabel;
    };
    const Expected table[] = {
        {0, 0, 2, 0, "Count", "ｶｳﾝﾄ数", 0, nullptr},
        {0, 1, 2, 1, "Total_Count", "ｵﾌﾞｼﾞｪｸﾄ合計数", 0, nullptr},
        {0, 2, 2, 2, "MeasurementFrame", "測定フレーム", 0, nullptr},
        {0, 3, 1, 0, "Classes", "分類", 3, "Number of"},
        {1, 0, 3, 0, "Ranges", "ﾚﾝｼﾞ", 3, "Number of"},
        {2, 0, 4, 0, "Clusters", "ｸﾗｽﾀ", 6, nullptr},
        {3, 0, 6, 0, "PopDensNumSites", "Pop. Density Sites", 0, nullptr},
        {3, 1, 6, 1, "PopDensObjCount", "Pop. Density Objects", 5, "値"},
        {3, 2, 6, 2, "PopDensArea", "Pop. Density Area", 5, "値"},
        {3, 3, 6, 3, "PopDensRaw", "Pop. Raw Density", 5, "値"},
        {3, 4, 6, 4, "PopDensCorr", "Pop. Corr. Density", 5, "値"},
    };
    for (const Expected& x : table) {
        const CollectorPeerEntry& got = calls[x.call].entries[x.entry];
        SCOPED_TRACE(x.name);
        EXPECT_EQ(got.code, x.kind);
        EXPECT_EQ(got.param, x.id);
        EXPECT_EQ(got.name, x.name);
        EXPECT_EQ(got.label, x.label);
        EXPECT_EQ(got.subLabels.size(), x.subLabels);
        if (x.firstSubLabel && !got.subLabels.empty()) {
            EXPECT_EQ(got.subLabels[0], x.firstSubLabel);
        }
    }
    // The measurements: every id once, in the order of their display names,
    // named after their keywords, with the eleven statistics.
    const auto& meas = calls[4].entries;
    std::vector<bool> seen(56, false);
    for (size_t i = 0; i < meas.size(); ++i) {
        EXPECT_EQ(meas[i].code, 0);
        ASSERT_GE(meas[i].param, 0);
        ASSERT_LT(meas[i].param, 56);
        EXPECT_FALSE(seen[size_t(meas[i].param)]) << meas[i].name;
        seen[size_t(meas[i].param)] = true;
        EXPECT_EQ(meas[i].name.rfind("BLBM_", 0), 0u) << meas[i].name;
        ASSERT_EQ(meas[i].subLabels.size(), 11u);
        EXPECT_EQ(meas[i].subLabels[0], "値");
        if (i > 0) {
            EXPECT_FALSE(lessNoCase(meas[i].label, meas[i - 1].label)) << meas[i - 1].label << " / " << meas[i].label;
        }
    }
    const auto area = std::find_if(meas.begin(), meas.end(), [](const auto& m) { return m.param == OPXBLB_M_AREA; });
    ASSERT_NE(area, meas.end());
    EXPECT_EQ(area->name, "BLBM_AREA");
    EXPECT_EQ(area->label, "面積");
}

TEST_F(CollectorSource, ASecondStartRegistersNothingAgain)
{
    const size_t before = log->calls.size();
    EXPECT_TRUE(entries->registerDataCollectorSets());
    using Start = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
    auto start = reinterpret_cast<Start>(GetProcAddress(module, "InterfaceFunction"));
    ASSERT_EQ(start(nullptr, frame, 0, 0, 0, -1, nullptr), 1);
    EXPECT_EQ(log->calls.size(), before);
}

TEST_F(CollectorSource, AnswersNothingWithoutACountedActiveImage)
{
    openSquare(); // not counted: no record
    for (LONG call : {0, 2, 3}) {
        CollectorRequest r = requestOf(2, 0, 0);
        EXPECT_EQ(handler(call, &r), 0) << call;
        EXPECT_EQ(r.image, images.back()) << "the active image is written in any case";
    }
}

TEST_F(CollectorSource, DescribesEachDataSetAsItsTableSays)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    blob::CountState& r = *record();
    r.classCount = 3;
    r.histBins = 12;
    struct Case {
        int32_t kind, id;
        int sub;
        LONG result;
        uint16_t type, columns, rows;
    };
    const Case table[] = {
        {0, OPXBLB_M_AREA, 0, 1, kSingle, 1, 7},
        {0, OPXBLB_M_AREA, 1, 1, kSingle, 1, 1},
        {0, OPXBLB_M_AREA, 6, 1, kSingle, 1, 1},
        {0, OPXBLB_M_AREA, 7, 1, kSingle, 3, 1},
        {0, OPXBLB_M_AREA, 8, 1, kSingle, 3, 1},
        {0, OPXBLB_M_AREA, 9, 1, kSingle, 2, 1},
        {0, OPXBLB_M_AREA, 10, 1, kSingle, 2, 1},
        {0, OPXBLB_M_AREA, 11, 1, kInt, 12, 1},
        {0, OPXBLB_M_AREA, 12, 0, 0, 0, 0},
        {0, 56, 0, 0, 0, 0, 0},
        {0, -1, 0, 0, 0, 0, 0},
        {1, 0, 0, 1, kInt, 1, 1},
        {1, 0, 1, 1, kInt, 3, 1},
        {1, 0, 2, 1, kSingle, 3, 1},
        {3, 0, 0, 1, kInt, 1, 1},
        {3, 0, 1, 1, kInt, 2, 1},
        {3, 0, 2, 1, kSingle, 2, 1},
        {2, 0, 0, 1, kInt, 1, 1},
        {2, 1, 0, 1, kInt, 1, 1},
        {2, 2, 0, 1, kInt, 1, 1},
        {2, 3, 0, 0, 0, 0, 0},
        {4, 0, 0, 0, 0, 0, 0}, // no cluster estimate
        {4, 0, 5, 0, 0, 0, 0},
        {6, 0, 0, 0, 0, 0, 0}, // no population density results
        {6, 1, 0, 0, 0, 0, 0},
        {blob::kOutlineKind, 0, 0, 1, kInt, 1, 7},
        {5, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " id " << c.id << " sub " << c.sub);
        CollectorRequest q = requestOf(c.kind, c.id, c.sub);
        EXPECT_EQ(describe(q), c.result);
        EXPECT_EQ(q.image, images.back());
        if (c.result) {
            EXPECT_EQ(q.valueType, c.type);
            EXPECT_EQ(q.columns, c.columns);
            EXPECT_EQ(q.rows, c.rows);
        }
    }
}

TEST_F(CollectorSource, DescribesClustersAndPopulationOnceTheyExist)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    blob::CountState& r = *record();
    r.clusterValid = 1;
    std::vector<float> pop((3 + 4) * 4, 0.0f);
    r.popData = pop.data();
    r.popSiteCount = 3;
    struct Case {
        int32_t kind, id;
        int sub;
        uint16_t type, columns, rows;
    };
    const Case table[] = {
        {4, 0, 0, kInt, 1, 1},
        {4, 0, 4, kInt, 1, 1},
        {4, 0, 5, kSingle, 1, 1},
        {6, 0, 0, kInt, 1, 1},
        {6, 1, 0, kSingle, 1, 3},
        {6, 4, 0, kSingle, 1, 3},
        {6, 2, 3, kSingle, 1, 1},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " id " << c.id << " sub " << c.sub);
        CollectorRequest q = requestOf(c.kind, c.id, c.sub);
        ASSERT_EQ(describe(q), 1);
        EXPECT_EQ(q.valueType, c.type);
        EXPECT_EQ(q.columns, c.columns);
        EXPECT_EQ(q.rows, c.rows);
    }
    // Values: sites' rows then mean, sum, background, total; column id - 1.
    for (size_t i = 0; i < pop.size(); ++i)
        pop[i] = float(i);
    std::vector<uint32_t> out;
    ASSERT_EQ(fetchDescribed(6, 2, 0, out), 1);
    EXPECT_EQ(
        (std::vector<float> {single(out[0]), single(out[1]), single(out[2])}), (std::vector<float> {1.0f, 5.0f, 9.0f}));
    ASSERT_EQ(fetchDescribed(6, 3, 3, out), 1); // background row (3 + 2), column 2
    EXPECT_EQ(single(out[0]), float((3 + 2) * 4 + 2));
    ASSERT_EQ(fetchDescribed(6, 0, 0, out), 1);
    EXPECT_EQ(integer(out[0]), 3);
    r.clusterResults[0] = 11;
    r.clusterResults[3] = 4;
    r.clusterTypicalSize = 12.5;
    ASSERT_EQ(fetchDescribed(4, 0, 0, out), 1);
    EXPECT_EQ(integer(out[0]), 11);
    ASSERT_EQ(fetchDescribed(4, 0, 3, out), 1);
    EXPECT_EQ(integer(out[0]), 4);
    ASSERT_EQ(fetchDescribed(4, 0, 5, out), 1);
    EXPECT_EQ(single(out[0]), 12.5f);
    r.popData = nullptr;
    r.popSiteCount = 0;
}

TEST_F(CollectorSource, FetchesCountsClassesAndRanges)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    blob::CountState& r = *record();
    // The 36-pixel square dropped by the filters, the 4-pixel one excluded.
    setFlags(r.sets[0], objectOfArea(r.sets[0], 36), OPXBLB_FLAG_FILTERED);
    setFlags(r.sets[0], objectOfArea(r.sets[0], 4), OPXBLB_FLAG_EXCLUDED);
    r.countFrame = 7;
    std::vector<uint32_t> out;
    const std::pair<int32_t, int32_t> counts[] = {{0, 5}, {1, 7}, {2, 7}};
    for (auto [id, expected] : counts) {
        ASSERT_EQ(fetchDescribed(2, id, 0, out), 1) << id;
        EXPECT_EQ(integer(out[0]), expected) << id;
    }
    // Classes by area: class 1 up to 10, class 2 up to 30 (a value on a
    // bound belongs to the lower class).
    const float bounds[] = {0, 10, 30};
    for (int g = 0; g < 2; ++g)
        ASSERT_EQ(e->assignClassesByBounds(r.sets[g], OPXBLB_M_AREA, bounds, 2), 0);
    r.classCount = 2;
    // In range: range 1 areas 9, 16, 25; range 2 areas 9, 25.
    ASSERT_EQ(fetchDescribed(1, 0, 0, out), 1);
    EXPECT_EQ(integer(out[0]), 2);
    ASSERT_EQ(fetchDescribed(1, 0, 1, out), 1);
    EXPECT_EQ((std::vector<int32_t> {integer(out[0]), integer(out[1])}), (std::vector<int32_t> {2, 3}));
    ASSERT_EQ(fetchDescribed(1, 0, 2, out), 1);
    EXPECT_FLOAT_EQ(single(out[0]), 100.0f * 2 / 5);
    EXPECT_FLOAT_EQ(single(out[1]), 100.0f * 3 / 5);
    // Ranges: 3 in range 1, 2 in range 2; a third range without a set is
    // left as it was.
    ASSERT_EQ(fetchDescribed(3, 0, 1, out), 1);
    EXPECT_EQ((std::vector<int32_t> {integer(out[0]), integer(out[1])}), (std::vector<int32_t> {3, 2}));
    r.rangeCount = 3;
    ASSERT_EQ(fetchDescribed(3, 0, 0, out), 1);
    EXPECT_EQ(integer(out[0]), 3);
    ASSERT_EQ(fetchDescribed(3, 0, 2, out), 1);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_FLOAT_EQ(single(out[0]), 60.0f);
    EXPECT_FLOAT_EQ(single(out[1]), 40.0f);
    EXPECT_EQ(out[2], kUntouched);
    r.rangeCount = 2;
}

TEST_F(CollectorSource, ARatioWithoutObjectsInRangeGivesNothing)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    blob::CountState& r = *record();
    for (int g = 0; g < 2; ++g)
        for (LONG o = 0; o < OpxBlbObjectCount(r.sets[g]); ++o)
            setFlags(r.sets[g], o, OPXBLB_FLAG_FILTERED);
    r.classCount = 2;
    std::vector<uint32_t> out;
    for (int32_t kind : {1, 3}) {
        EXPECT_EQ(fetch(kind, 0, 2, kSingle, 2, 1, out), 0) << kind;
        EXPECT_EQ(out, std::vector<uint32_t>(2, kUntouched)) << kind;
    }
    ASSERT_EQ(fetch(3, 0, 1, kInt, 2, 1, out), 1);
    EXPECT_EQ((std::vector<int32_t> {integer(out[0]), integer(out[1])}), (std::vector<int32_t> {0, 0}));
}

TEST_F(CollectorSource, StatisticsCoverAllRanges)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    const std::vector<double> areas {4, 9, 16, 25, 36, 9, 25};
    const double n = double(areas.size());
    const double sum = std::accumulate(areas.begin(), areas.end(), 0.0);
    const double mean = sum / n;
    double squares = 0;
    for (double a : areas)
        squares += (a - mean) * (a - mean);
    const double sd = std::sqrt(squares / n);
    const double expected[] = {0, 4, 36, mean, sd, 32, sum};
    std::vector<uint32_t> out;
    for (int sub = 1; sub <= 6; ++sub) {
        ASSERT_EQ(fetchDescribed(0, OPXBLB_M_AREA, sub, out), 1) << sub;
        EXPECT_NEAR(single(out[0]), expected[sub], 1e-3) << sub;
    }
    // Per range: means and sums.
    ASSERT_EQ(fetchDescribed(0, OPXBLB_M_AREA, 9, out), 1);
    EXPECT_NEAR(single(out[0]), 90.0 / 5, 1e-4);
    EXPECT_NEAR(single(out[1]), 17.0, 1e-4);
    ASSERT_EQ(fetchDescribed(0, OPXBLB_M_AREA, 10, out), 1);
    EXPECT_NEAR(single(out[0]), 90.0, 1e-4);
    EXPECT_NEAR(single(out[1]), 34.0, 1e-4);
    // Per class over both ranges.
    blob::CountState& r = *record();
    const float bounds[] = {0, 10, 40};
    for (int g = 0; g < 2; ++g)
        ASSERT_EQ(e->assignClassesByBounds(r.sets[g], OPXBLB_M_AREA, bounds, 2), 0);
    r.classCount = 2;
    r.classesStale = 0;
    ASSERT_EQ(fetchDescribed(0, OPXBLB_M_AREA, 7, out), 1);
    EXPECT_NEAR(single(out[0]), (4 + 9 + 9) / 3.0, 1e-4);
    EXPECT_NEAR(single(out[1]), (16 + 25 + 36 + 25) / 4.0, 1e-4);
    ASSERT_EQ(fetchDescribed(0, OPXBLB_M_AREA, 8, out), 1);
    EXPECT_NEAR(single(out[0]), 22.0, 1e-4);
    EXPECT_NEAR(single(out[1]), 102.0, 1e-4);
}

TEST_F(CollectorSource, HistogramCountsAreOfTheRequestedMeasurement)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    blob::CountState& r = *record();
    r.xMeasurement = OPXBLB_M_CENTRX;
    r.histBins = 4;
    r.classRange[0] = r.classRange[1] = 0;
    // Areas 4, 9, 16, 25, 36, 9, 25 over [4, 36]: bin trunc((v - 4) x 3 / 32).
    std::vector<uint32_t> out;
    ASSERT_EQ(fetchDescribed(0, OPXBLB_M_AREA, 11, out), 1);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ((std::vector<int32_t> {integer(out[0]), integer(out[1]), integer(out[2]), integer(out[3])}),
        (std::vector<int32_t> {3, 3, 0, 1}));
    EXPECT_EQ(r.xMeasurement, OPXBLB_M_AREA);
}

TEST_F(CollectorSource, PerObjectValuesComeRangeByRangeInRangeOnly)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    blob::CountState& r = *record();
    setFlags(r.sets[0], objectOfArea(r.sets[0], 16), OPXBLB_FLAG_FILTERED);
    // The expected order: each range's in-range objects by their index.
    std::vector<float> expected;
    for (int g = 0; g < 2; ++g)
        for (LONG o = 0; o < OpxBlbObjectCount(r.sets[g]); ++o)
            if (!(flags(r.sets[g], o) & OPXBLB_FLAG_OUT))
                expected.push_back(float(measure(r.sets[g], OPXBLB_M_AREA, o)));
    ASSERT_EQ(expected.size(), 6u);
    std::vector<float> range1(expected.begin(), expected.begin() + 4), range2(expected.begin() + 4, expected.end());
    std::sort(range1.begin(), range1.end());
    std::sort(range2.begin(), range2.end());
    EXPECT_EQ(range1, (std::vector<float> {4, 9, 25, 36}));
    EXPECT_EQ(range2, (std::vector<float> {9, 25}));
    std::vector<uint32_t> out;
    ASSERT_EQ(fetchDescribed(0, OPXBLB_M_AREA, 0, out), 1);
    std::vector<float> got;
    for (uint32_t w : out)
        got.push_back(single(w));
    EXPECT_EQ(got, expected);
    // A measurement that is not enabled has no values; enabling it (call 3)
    // sets its flag.
    ASSERT_EQ(r.measEnabled[OPXBLB_M_PERIMETER], 0);
    EXPECT_EQ(fetchDescribed(0, OPXBLB_M_PERIMETER, 0, out), 0);
    EXPECT_EQ(out, std::vector<uint32_t>(6, kUntouched));
    CollectorRequest enable = requestOf(0, OPXBLB_M_PERIMETER, 0);
    EXPECT_EQ(handler(3, &enable), 1);
    EXPECT_EQ(r.measEnabled[OPXBLB_M_PERIMETER], 1);
    CollectorRequest bad = requestOf(0, 56, 0);
    EXPECT_EQ(handler(3, &bad), 0);
    CollectorRequest notMeasurement = requestOf(2, 0, 0);
    EXPECT_EQ(handler(3, &notMeasurement), 0);
}

TEST_F(CollectorSource, ARequestOfAnotherTypeOrSizeWritesNothing)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    struct Case {
        int32_t kind, id;
        int sub;
        uint16_t type, columns, rows;
        size_t buffer;
    };
    const Case table[] = {
        {0, OPXBLB_M_AREA, 0, kInt, 1, 7, 7},             // integers asked for singles
        {0, OPXBLB_M_AREA, 0, kSingle, 1, 6, 7},          // one value short
        {0, OPXBLB_M_AREA, 0, kSingle, 1, 8, 8},          // one too many
        {0, OPXBLB_M_AREA, 0, 4, 1, 7, 14},               // doubles
        {0, OPXBLB_M_AREA, 3, kSingle, 1, 0, 1},          // no room
        {2, 0, 0, kSingle, 1, 1, 1},                      // a count as a single
        {3, 0, 1, kInt, 1, 1, 2},                         // two ranges in one slot
        {0, OPXBLB_M_AREA, 9, kSingle, 3, 1, 3},          // three range means
        {blob::kOutlineKind, 0, 0, kSingle, 1, 400, 400}, // points are integers
    };
    for (const Case& c : table) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " sub " << c.sub << " type " << c.type);
        std::vector<uint32_t> out;
        EXPECT_EQ(fetch(c.kind, c.id, c.sub, c.type, c.columns, c.rows, out, c.buffer), 0);
        EXPECT_EQ(out, std::vector<uint32_t>(c.buffer, kUntouched));
    }
    // Without a buffer nothing is written either.
    CollectorRequest r = requestOf(2, 0, 0);
    r.valueType = kInt;
    r.columns = r.rows = 1;
    EXPECT_EQ(handler(2, &r), 0);
}

TEST_F(CollectorSource, MoreThan60000ObjectsGive60000ValuesAndSaySo)
{
    // One isolated pixel at every other column and row: 250 x 250 objects,
    // neither outlined nor labelled.
    defaults().outlineMode = 0;
    defaults().labelMode = 0;
    openImage(500, 500, IMC_GRAY, [](int x, int y) { return x % 2 == 0 && y % 2 == 0 ? 200.0 : 0.0; });
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(objects(0), 62500);
    CollectorRequest q = requestOf(0, OPXBLB_M_AREA, 0);
    ASSERT_EQ(describe(q), 1);
    EXPECT_EQ(q.columns, 1);
    EXPECT_EQ(q.rows, 60000);
    std::vector<uint32_t> out;
    testing::internal::CaptureStderr();
    const LONG result = fetch(0, OPXBLB_M_AREA, 0, kSingle, 1, 60000, out, 60001);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(result, 1);
    EXPECT_TRUE(std::all_of(out.begin(), out.begin() + 60000, [](uint32_t w) { return single(w) == 1.0f; }));
    EXPECT_EQ(out[60000], kUntouched);
    EXPECT_NE(said.find("60000"), std::string::npos) << said;
    // Below the limit nothing is said.
    testing::internal::CaptureStderr();
    ASSERT_EQ(fetchDescribed(2, 0, 0, out), 1);
    EXPECT_EQ(integer(out[0]), 62500);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(CollectorSource, TheOutlineRequestClosesTheOutline)
{
    // A 4 x 3 rectangle in range 2 after two squares in range 1 that the
    // filters dropped: the first object in range overall.
    openImage(40, 20, IMC_GRAY, boxes({{2, 2, 4, 4, 200}, {10, 2, 12, 4, 200}, {20, 10, 23, 12, 75}}));
    defaults().rangeCount = 2;
    defaults().ranges[1].low[0] = 50;
    defaults().ranges[1].high[0] = 100;
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    blob::CountState& r = *record();
    ASSERT_EQ(objects(0), 2);
    setFlags(r.sets[0], 0, OPXBLB_FLAG_FILTERED); // both squares out
    setFlags(r.sets[0], 1, OPXBLB_FLAG_FILTERED);
    std::vector<uint32_t> out(400, kUntouched);
    CollectorRequest q = requestOf(blob::kOutlineKind, 0, 0);
    q.valueType = kInt;
    q.columns = 1;
    q.rows = 400;
    q.data = out.data();
    ASSERT_EQ(handler(2, &q), 1);
    EXPECT_EQ(q.columns, 2);
    ASSERT_GE(q.rows, 5);
    const size_t points = q.rows;
    EXPECT_EQ(out[0], out[2 * (points - 1)]);
    EXPECT_EQ(out[1], out[2 * (points - 1) + 1]);
    for (size_t i = 0; i < points; ++i) {
        const int32_t x = integer(out[2 * i]), y = integer(out[2 * i + 1]);
        EXPECT_TRUE(x >= 20 && x <= 24 && y >= 10 && y <= 13) << x << "," << y;
        EXPECT_TRUE(x == 20 || x == 23 || x == 24 || y == 10 || y == 12 || y == 13) << x << "," << y;
    }
    EXPECT_EQ(out[2 * points], kUntouched);
    // A buffer without room for the closed outline, or an id past the last
    // object in range, gives nothing.
    std::vector<uint32_t> small(2 * (points - 1), kUntouched);
    q = requestOf(blob::kOutlineKind, 0, 0);
    q.valueType = kInt;
    q.columns = 1;
    q.rows = static_cast<uint16_t>(small.size());
    q.data = small.data();
    EXPECT_EQ(handler(2, &q), 0);
    EXPECT_EQ(small, std::vector<uint32_t>(small.size(), kUntouched));
    q = requestOf(blob::kOutlineKind, 1, 0);
    q.valueType = kInt;
    q.columns = 1;
    q.rows = 400;
    q.data = out.data();
    EXPECT_EQ(handler(2, &q), 0);
}

TEST_F(CollectorSource, TellsTheRowOfAnObjectCountingKeptObjectsOnly)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    blob::CountState& r = *record();
    // Two of range 1 dropped by the filters, one excluded (still a row).
    setFlags(r.sets[0], 0, OPXBLB_FLAG_FILTERED);
    setFlags(r.sets[0], 2, OPXBLB_FLAG_FILTERED);
    setFlags(r.sets[0], 3, OPXBLB_FLAG_EXCLUDED);
    struct Case {
        LONG object, range, row;
    };
    const Case table[] = {{0, 0, 0}, {1, 0, 0}, {3, 0, 1}, {4, 0, 2}, {0, 1, 3}, {1, 1, 4}};
    for (const Case& c : table) {
        SCOPED_TRACE(testing::Message() << "object " << c.object << " range " << c.range);
        const size_t before = log->calls.size();
        EXPECT_EQ(entries->tellDataCollectorRow(&r, c.object, c.range), c.row);
        ASSERT_EQ(log->calls.size(), before + 1);
        const CollectorPeerCall& call = log->calls.back();
        EXPECT_EQ(call.title, "ｶｳﾝﾄ/ｻｲｽﾞ");
        EXPECT_EQ(call.dataSet, "Count_Size");
        EXPECT_EQ(call.handler, nullptr);
        ASSERT_EQ(call.entries.size(), 1u);
        EXPECT_EQ(call.entries[0].name, "SELECT_OBJ");
        EXPECT_EQ(call.entries[0].label, std::to_string(c.row));
    }
    const size_t before = log->calls.size();
    EXPECT_EQ(entries->tellDataCollectorRow(&r, 5, 1), -1);
    EXPECT_EQ(entries->tellDataCollectorRow(&r, 0, 2), -1);
    EXPECT_EQ(entries->tellDataCollectorRow(nullptr, 0, 0), -1);
    EXPECT_EQ(log->calls.size(), before);
}

TEST_F(CollectorSource, ShowMapsRowsToKeptObjects)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    blob::CountState& r = *record();
    setFlags(r.sets[0], 0, OPXBLB_FLAG_FILTERED);
    // Six rows are kept: four of range 1 and two of range 2.
    blob::CollectorObjectRef ref {images.back(), 5};
    CollectorRequest q = requestOf(0, OPXBLB_M_AREA, 0);
    q.columns = 1;
    q.rows = 1;
    q.data = &ref;
    EXPECT_EQ(handler(4, &q), 1);
    ref.row = 6;
    EXPECT_EQ(handler(4, &q), 0);
    ref.row = -1;
    EXPECT_EQ(handler(4, &q), 0);
    ref.row = 0;
    q.rows = 0;
    EXPECT_EQ(handler(4, &q), 0) << "no reference";
    q.rows = 1;
    q.code = 2;
    EXPECT_EQ(handler(4, &q), 0) << "only measurements show objects";
}

TEST_F(CollectorSource, ShowSelectsTheRowOfAnOpenDataList)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    blob::CountState& r = *record();
    setFlags(r.sets[0], 0, OPXBLB_FLAG_FILTERED);
    using Entries = const blob::DataListEntries* (*)();
    auto lists = reinterpret_cast<Entries>(GetProcAddress(module, "BlobDataListEntries"));
    ASSERT_NE(lists, nullptr);
    lists()->openDataList();
    HWND list = e->tool().dataList;
    ASSERT_NE(list, nullptr);
    ASSERT_NE(r.sortedIndex, nullptr);
    // Row 4 of the kept objects: the first of range 2.
    blob::CollectorObjectRef ref {images.back(), 4};
    CollectorRequest q = requestOf(0, OPXBLB_M_AREA, 0);
    q.columns = 1;
    q.rows = 1;
    q.data = &ref;
    EXPECT_EQ(handler(4, &q), 1);
    int selected[4] = {-1, -1, -1, -1};
    ASSERT_EQ(SendDlgItemMessage(list, 1068, GM_GETSELROWS, 4, reinterpret_cast<LPARAM>(selected)), 1);
    ASSERT_GE(selected[0], 0);
    ASSERT_LT(selected[0], r.sortedCount);
    EXPECT_EQ(r.sortedRange[selected[0]], 1);
    EXPECT_EQ(r.sortedIndex[selected[0]], 0);
    DestroyWindow(list);
}

TEST_F(CollectorSource, ShowForAnotherImageActivatesItsWindow)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    const CORIMG counted = images.back();
    const CORIMG other = openSquare();
    ASSERT_NE(other, counted);
    blob::CollectorObjectRef ref {counted, 1};
    CollectorRequest q = requestOf(0, OPXBLB_M_AREA, 0);
    q.columns = 1;
    q.rows = 1;
    q.data = &ref;
    EXPECT_EQ(handler(4, &q), 1);
    EXPECT_EQ(q.image, other) << "the image active when asked";
    EXPECT_EQ(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0), counted);
}

TEST_F(CollectorSource, ShowForAnImageWhoseWindowWasClosedDoesNothing)
{
    ASSERT_NO_FATAL_FAILURE(countTwoRanges());
    const CORIMG counted = images.back();
    HWND countedView = view;
    // A second image becomes the active one; the first one's window closes.
    const CORIMG other = openSquare();
    ASSERT_NE(other, counted);
    blob::CountState* kept = e->recordOf(counted);
    ASSERT_NE(kept, nullptr);
    CorImgDeleteData(counted, BLOB_STATE_TAG);
    VtDocClose(countedView);
    images.erase(std::find(images.begin(), images.end(), counted));
    blob::CollectorObjectRef ref {counted, 0};
    CollectorRequest q = requestOf(0, OPXBLB_M_AREA, 0);
    q.columns = 1;
    q.rows = 1;
    q.data = &ref;
    EXPECT_EQ(handler(4, &q), 0);
    EXPECT_EQ(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0), other);
    e->freeCountState(kept);
}

} // namespace
