// The box filter engine against numpy/scipy (oracle/box.py) over sample
// types, shapes, kinds, sizes, passes and strengths, and its rules for
// edges, kernel sides, areas of interest, frames and threads.
#include "engine_fixture.h"

#include <sys/resource.h>

#include <algorithm>
#include <fstream>

namespace lrgtest {
namespace {

struct Row {
    int type, w, h, kind, kw, kh, passes, strength;
};

// Odd shapes of every sample type; sizes 1, 3, 17 and larger than the
// area (cut to twice the side minus one); passes 1-3; every kind;
// strengths 1 and 10.
const Row kTable[] = {
    {IMC_GRAY, 37, 23, lrg::kLowPass, 3, 3, 1, 1},
    {IMC_GRAY, 37, 23, lrg::kLowPass, 17, 5, 2, 1},
    {IMC_GRAY, 37, 23, lrg::kLowPass, 101, 101, 1, 1},
    {IMC_GRAY, 37, 23, lrg::kHighPass, 17, 17, 1, 1},
    {IMC_GRAY, 37, 23, lrg::kHighPass, 9, 3, 3, 10},
    {IMC_GRAY, 37, 23, lrg::kEdgePlus, 17, 17, 1, 10},
    {IMC_GRAY, 37, 23, lrg::kEdgeMinus, 5, 17, 2, 1},
    {IMC_GRAY, 37, 23, lrg::kBandPass, 17, 17, 1, 1},
    {IMC_GRAY, 1, 1, lrg::kHighPass, 17, 17, 1, 10},
    {IMC_GRAY, 2, 2, lrg::kLowPass, 17, 17, 1, 1},
    {IMC_GRAY, 3, 1, lrg::kLowPass, 17, 17, 2, 1},
    {IMC_GRAY, 1, 3, lrg::kHighPass, 17, 17, 1, 3},
    {IMC_GRAY, 2, 9, lrg::kEdgePlus, 3, 17, 1, 1},
    {IMC_GRAY, 33, 1, lrg::kLowPass, 1, 1, 1, 1},
    {IMC_GRAY, 33, 7, lrg::kEdgeMinus, 1, 5, 1, 2},
    {IMC_GRAY, 33, 7, lrg::kHighPass, 5, 1, 2, 2},
    {IMC_PALETTE, 19, 11, lrg::kLowPass, 7, 7, 1, 1},
    {IMC_GRAY12, 41, 17, lrg::kLowPass, 17, 17, 1, 1},
    {IMC_GRAY12, 41, 17, lrg::kHighPass, 17, 3, 2, 10},
    {IMC_GRAY12, 41, 17, lrg::kEdgePlus, 5, 5, 1, 10},
    {IMC_GRAY16, 29, 31, lrg::kLowPass, 3, 61, 3, 1},
    {IMC_GRAY16, 29, 31, lrg::kHighPass, 57, 9, 1, 10},
    {IMC_GRAY16, 29, 31, lrg::kEdgeMinus, 17, 17, 2, 1},
    {IMC_FLOAT, 27, 19, lrg::kLowPass, 17, 17, 2, 1},
    {IMC_FLOAT, 27, 19, lrg::kHighPass, 3, 3, 1, 10},
    {IMC_FLOAT, 27, 19, lrg::kEdgePlus, 53, 37, 1, 1},
    {IMC_FLOAT, 27, 19, lrg::kEdgeMinus, 5, 1, 3, 10},
    {IMC_RGB, 23, 13, lrg::kLowPass, 17, 17, 1, 1},
    {IMC_RGB, 23, 13, lrg::kHighPass, 5, 9, 2, 10},
    {IMC_RGB, 23, 13, lrg::kEdgePlus, 45, 3, 1, 1},
    {IMC_RGB, 2, 1, lrg::kLowPass, 3, 3, 1, 1},
    {IMC_RGB36, 21, 9, lrg::kHighPass, 7, 7, 1, 10},
    {IMC_RGB48, 17, 15, lrg::kEdgeMinus, 17, 3, 2, 1},
    {IMC_RGB48, 17, 15, lrg::kLowPass, 33, 29, 1, 1},
};

TEST_F(EngineFixture, MatchesScipyBoxMeansWithTheRoundingAcrossTypesKindsAndSizes)
{
    if (!scipyPresent())
        GTEST_SKIP() << "numpy and scipy are needed for the oracle";
    std::vector<OracleCase> cases;
    std::vector<std::vector<double>> results;
    unsigned seed = 1;
    for (const Row& r : kTable) {
        OracleCase c {r.w, r.h, r.type, r.kind, r.kw, r.kh, r.passes, r.strength, {}};
        const CORIMG img = randomImage(r.w, r.h, r.type, seed++, c.samples);
        ASSERT_EQ(lrg::Engine(img, r.kind, r.kw, r.kh, r.strength, r.passes, false, nullptr), 0);
        results.push_back(samplesOf(img, 0));
        cases.push_back(std::move(c));
    }
    const std::vector<OracleAnswer> expected = oracle(cases);
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Row& r = kTable[i];
        SCOPED_TRACE(testing::Message() << "type " << r.type << " " << r.w << "x" << r.h << " kind " << r.kind
                                        << " size " << r.kw << "x" << r.kh << " passes " << r.passes << " strength "
                                        << r.strength);
        EXPECT_EQ(expected[i].kw, lrg::KernelSide(r.kw, r.w));
        EXPECT_EQ(expected[i].kh, lrg::KernelSide(r.kh, r.h));
        EXPECT_TRUE(sameSamples(expected[i].samples, results[i], r.type));
    }
}

// The mirrored samples past the right end come from the source row: the
// last output is (20 + 60 + 20) / 3 = 33.  Reading the already smoothed
// 30 there, as the row pass would when it wrote over its own input, gives
// (30 + 60 + 20) / 3 = 37.
TEST_F(EngineFixture, RowPassMirrorsTheSourceNotTheSamplesAlreadyWritten)
{
    const CORIMG img = image(3, 1, IMC_GRAY);
    fill(img, 0, {10, 20, 60});
    ASSERT_EQ(lrg::Engine(img, lrg::kLowPass, 3, 1, 1, 1, false, nullptr), 0);
    EXPECT_EQ(samplesOf(img, 0), (std::vector<double> {17, 30, 33}));
    // The same along a column.
    const CORIMG column = image(1, 3, IMC_GRAY);
    fill(column, 0, {10, 20, 60});
    ASSERT_EQ(lrg::Engine(column, lrg::kLowPass, 1, 3, 1, 1, false, nullptr), 0);
    EXPECT_EQ(samplesOf(column, 0), (std::vector<double> {17, 30, 33}));
}

TEST_F(EngineFixture, FlatAreasStayFlatUnderLowAndHighPassAndVanishUnderEdges)
{
    const struct {
        int type, kind, strength;
        double level, expected;
    } rows[] = {
        {IMC_GRAY, lrg::kLowPass, 1, 77, 77},
        {IMC_GRAY, lrg::kHighPass, 10, 77, 77},
        {IMC_GRAY, lrg::kEdgePlus, 10, 77, 0},
        {IMC_GRAY, lrg::kEdgeMinus, 10, 77, 0},
        {IMC_GRAY12, lrg::kHighPass, 10, 4000, 4000},
        {IMC_GRAY16, lrg::kLowPass, 1, 65535, 65535},
        {IMC_FLOAT, lrg::kHighPass, 10, -3.25, -3.25},
        {IMC_FLOAT, lrg::kEdgeMinus, 3, 12.5, 0},
        {IMC_RGB48, lrg::kEdgePlus, 2, 1234, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "type " << r.type << " kind " << r.kind);
        const CORIMG img = image(31, 17, r.type);
        const size_t n = size_t(31) * 17 * channelsOf(r.type);
        fill(img, 0, std::vector<double>(n, r.level));
        ASSERT_EQ(lrg::Engine(img, r.kind, 25, 9, r.strength, 2, false, nullptr), 0);
        EXPECT_EQ(samplesOf(img, 0), std::vector<double>(n, r.expected));
    }
}

// A high pass of strength 10 over a step overshoots on both sides: the
// samples are cut at 0 and at the top of the type, 4095 for 12-bit.
TEST_F(EngineFixture, HighPassOfStrengthTenClampsAtZeroAndTheTypesTop)
{
    if (!scipyPresent())
        GTEST_SKIP() << "numpy and scipy are needed for the oracle";
    std::vector<OracleCase> cases;
    std::vector<std::vector<double>> results;
    for (const int type : {IMC_GRAY, IMC_GRAY12, IMC_RGB36}) {
        const int w = 24, h = 5, c = channelsOf(type);
        std::vector<double> step;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w * c; ++x)
                step.push_back(x / c < w / 2 ? 40 : topOf(type) - 40);
        const CORIMG img = image(w, h, type);
        fill(img, 0, step);
        ASSERT_EQ(lrg::Engine(img, lrg::kHighPass, 7, 3, 10, 1, false, nullptr), 0);
        results.push_back(samplesOf(img, 0));
        const auto [lo, hi] = std::minmax_element(results.back().begin(), results.back().end());
        EXPECT_EQ(*lo, 0) << "type " << type;
        EXPECT_EQ(*hi, topOf(type)) << "type " << type;
        cases.push_back({w, h, type, lrg::kHighPass, 7, 3, 1, 10, step});
    }
    const auto expected = oracle(cases);
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_TRUE(sameSamples(expected[i].samples, results[i], cases[i].type)) << "type " << cases[i].type;
}

// Sizes are cut to 1..4001, made odd and cut to twice the area's side minus
// one: 4001 x 18 over 100 x 50 is 199 x 19; 0 is 1 (no pass); 4 is 5; 5000
// over a 2100-pixel row is 4001 (not 4199).
TEST_F(EngineFixture, KernelSidesFollowTheAreaAndTheLimits)
{
    if (!scipyPresent())
        GTEST_SKIP() << "numpy and scipy are needed for the oracle";
    const struct {
        int w, h, kw, kh, usedW, usedH;
    } rows[] = {
        {100, 50, 4001, 18, 199, 19},
        {100, 50, 0, 4, 1, 5},
        {2100, 1, 5000, 3, 4001, 1},
        {9, 4, 8, 8, 9, 7},
    };
    std::vector<OracleCase> cases;
    std::vector<std::vector<double>> results;
    unsigned seed = 50;
    for (const auto& r : rows) {
        EXPECT_EQ(lrg::KernelSide(r.kw, r.w), r.usedW);
        EXPECT_EQ(lrg::KernelSide(r.kh, r.h), r.usedH);
        std::vector<double> samples;
        const CORIMG img = randomImage(r.w, r.h, IMC_GRAY, seed++, samples);
        ASSERT_EQ(lrg::Engine(img, lrg::kHighPass, r.kw, r.kh, 2, 1, false, nullptr), 0);
        results.push_back(samplesOf(img, 0));
        // The oracle is given the sides the text works out.
        cases.push_back({r.w, r.h, IMC_GRAY, lrg::kHighPass, r.usedW, r.usedH, 1, 2, samples});
    }
    const auto expected = oracle(cases);
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(expected[i].kw, rows[i].usedW);
        EXPECT_EQ(expected[i].kh, rows[i].usedH);
        EXPECT_TRUE(sameSamples(expected[i].samples, results[i], IMC_GRAY)) << "row " << i;
    }
}

// Inside an ellipse: the area is the ellipse's bounding rectangle, filtered
// as a whole; only the samples the ellipse covers take the result.
TEST_F(EngineFixture, EllipticAreaOfInterestChangesOnlyThePixelsInside)
{
    if (!scipyPresent())
        GTEST_SKIP() << "numpy and scipy are needed for the oracle";
    for (const int type : {IMC_GRAY, IMC_RGB}) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        const int w = 64, h = 48, c = channelsOf(type);
        std::vector<double> before;
        const CORIMG img = randomImage(w, h, type, 7, before);
        const OPXAOI_ELLIPSE ellipse {30, 22, 19.0, 11.0, 0.4};
        AOISHAPE shape = OpxAoiCreate(&ellipse, 0, AOI_KIND_ELLIPSE_RADII);
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(OpxAoiSetImageAoi(img, shape), 0);
        RECT bounds {};
        ASSERT_EQ(OpxAoiGetInfo(shape, AOI_INFO_BOUNDS, 0, 0, &bounds), 0);
        const int bw = bounds.right - bounds.left + 1, bh = bounds.bottom - bounds.top + 1;
        const std::vector<double> inRect = samplesOf(img, 0, &bounds);

        ASSERT_EQ(lrg::Engine(img, lrg::kHighPass, 9, 7, 3, 1, false, nullptr), 0);
        const auto expected = oracle({{bw, bh, type, lrg::kHighPass, 9, 7, 1, 3, inRect}});
        ASSERT_EQ(expected.size(), 1u);
        std::vector<double> want = before;
        size_t inside = 0;
        for (int y = bounds.top; y <= bounds.bottom; ++y) {
            OPXAOI_RUN runs[AOI_MAX_ROW_RUNS];
            const int n = OpxAoiGetRowRuns(shape, runs, y) & 0xFFFF;
            for (int i = 0; i < n; ++i)
                for (int x = std::max<int>(runs[i].first, 0); x <= std::min<int>(runs[i].last, w - 1); ++x, ++inside)
                    for (int k = 0; k < c; ++k)
                        want[(size_t(y) * w + x) * c + k]
                            = expected[0].samples[(size_t(y - bounds.top) * bw + (x - bounds.left)) * c + k];
        }
        EXPECT_GT(inside, 400u);
        EXPECT_TRUE(sameSamples(want, samplesOf(img, 0), type));
        OpxAoiSetImageAoi(img, nullptr);
        OpxAoiFree(shape);
    }
}

std::vector<double> lowPassOf(const std::vector<double>& samples, int w, int h, int k)
{
    const auto a = oracle({{w, h, IMC_GRAY, lrg::kLowPass, k, k, 1, 1, samples}});
    return a.empty() ? std::vector<double> {} : a[0].samples;
}

// The active frame range is filtered, and nothing else; without a range,
// or for a preview, the current frame alone.
TEST_F(EngineFixture, FiltersTheActiveFrameRangeOrElseTheCurrentFrame)
{
    if (!scipyPresent())
        GTEST_SKIP() << "numpy and scipy are needed for the oracle";
    const int w = 20, h = 15, frames = 5;
    std::vector<std::vector<double>> original;
    std::vector<std::vector<double>> smoothed;
    for (int f = 0; f < frames; ++f) {
        original.push_back(randomSamples(size_t(w) * h, IMC_GRAY, 100 + f));
        smoothed.push_back(lowPassOf(original.back(), w, h, 5));
        ASSERT_FALSE(smoothed.back().empty());
    }
    const struct {
        bool on, preview;
        int current;
        std::vector<int> filtered;
    } rows[] = {
        {true, false, 0, {1, 2, 3}},
        {false, false, 4, {4}},
        {true, true, 2, {2}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "range " << r.on << " preview " << r.preview);
        const CORIMG img = image(w, h, IMC_GRAY, frames);
        for (int f = 0; f < frames; ++f)
            fill(img, f, original[f]);
        COR_FRAME_RANGE range {1, 3, r.on ? 1 : 0};
        ASSERT_EQ(CorImgControl(img, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
        ASSERT_EQ(CorImgControl(img, COR_CTL_SET_CURRENT_FRAME, r.current, 0, nullptr), 0);
        CorImgControl(img, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        ASSERT_EQ(lrg::Engine(img, lrg::kLowPass, 5, 5, 1, 1, r.preview, nullptr), 0);
        for (int f = 0; f < frames; ++f) {
            const bool on = std::count(r.filtered.begin(), r.filtered.end(), f) > 0;
            EXPECT_EQ(samplesOf(img, f), on ? smoothed[f] : original[f]) << "frame " << f;
        }
        LONG modified = -1;
        CorImgControl(img, COR_CTL_MODIFIED, 0, 0, &modified);
        EXPECT_EQ(modified != 0, !r.preview);
    }
}

// ---- Progress -------------------------------------------------------------

struct Call {
    int code;
    long a, b;
    std::string text;
    bool operator==(const Call& o) const { return code == o.code && a == o.a && b == o.b && text == o.text; }
};
std::vector<Call> g_calls;
int g_cancelAt = -1; // the STEP position answered with a cancel (the first time)

int WINAPI Record(int code, LPARAM a, LPARAM b, LPARAM c)
{
    g_calls.push_back({code, static_cast<long>(a), static_cast<long>(b),
        code == PROGRESS_BEGIN && c ? reinterpret_cast<const char*>(c) : ""});
    if (code == PROGRESS_STEP && a == g_cancelAt) {
        g_cancelAt = -1;
        return 1;
    }
    return 0;
}

std::ostream& operator<<(std::ostream& out, const Call& c)
{
    return out << "{" << c.code << " " << c.a << " " << c.b << " '" << c.text << "'}";
}

// A cancel at the second of four frames: the first stays filtered, the
// second is as it was (the cancel came before it was complete), the later
// ones are not filtered but each gets its first report; the engine ends
// normally.
TEST_F(EngineFixture, CancelInTheSecondOfFourFramesLeavesItAndTheLaterOnesAsTheyWere)
{
    if (!scipyPresent())
        GTEST_SKIP() << "numpy and scipy are needed for the oracle";
    const int w = 16, h = 12, frames = 4;
    const CORIMG img = image(w, h, IMC_GRAY, frames);
    std::vector<std::vector<double>> original;
    for (int f = 0; f < frames; ++f) {
        original.push_back(randomSamples(size_t(w) * h, IMC_GRAY, 300 + f));
        fill(img, f, original[f]);
    }
    COR_FRAME_RANGE range {0, 4, 1};
    ASSERT_EQ(CorImgControl(img, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
    // Position 3 is the report before the column pass of the second frame:
    // its rows are smoothed by then, in a working buffer only.
    g_calls.clear();
    g_cancelAt = 3;
    ASSERT_EQ(lrg::Engine(img, lrg::kLowPass, 5, 5, 1, 1, false, &Record), 0);
    EXPECT_EQ(samplesOf(img, 0), lowPassOf(original[0], w, h, 5));
    for (int f = 1; f < frames; ++f)
        EXPECT_EQ(samplesOf(img, f), original[f]) << "frame " << f;
    const std::vector<Call> want {{PROGRESS_BEGIN, 0, 0, "Large Lo-Pass Filter "}, {PROGRESS_RANGE, 0, 8, ""},
        {PROGRESS_STEP, 0, 0, ""}, {PROGRESS_STEP, 1, 0, ""}, {PROGRESS_STEP, 2, 0, ""}, {PROGRESS_STEP, 3, 0, ""},
        {PROGRESS_STEP, 4, 0, ""}, {PROGRESS_STEP, 6, 0, ""}, {PROGRESS_STEP, 8, 0, ""}, {PROGRESS_END, 0, 0, ""}};
    EXPECT_EQ(g_calls, want);
}

// One frame: with several passes 2p before the rows and 2p + 1 before the
// columns of pass p, out of 2 x passes; with one pass every tenth row and
// then every tenth column of each channel, out of 100.  A cancel in the
// column pass leaves the frame as it was.
TEST_F(EngineFixture, OneFrameReportsPassesOrEveryTenthRowAndColumn)
{
    {
        const CORIMG img = image(12, 9, IMC_GRAY);
        g_calls.clear();
        ASSERT_EQ(lrg::Engine(img, lrg::kEdgePlus, 3, 3, 1, 3, false, &Record), 0);
        std::vector<Call> want {{PROGRESS_BEGIN, 0, 0, "Large Edge+ Filter "}, {PROGRESS_RANGE, 0, 6, ""}};
        for (int p = 0; p < 6; ++p)
            want.push_back({PROGRESS_STEP, p, 0, ""});
        want.push_back({PROGRESS_STEP, 6, 0, ""});
        want.push_back({PROGRESS_END, 0, 0, ""});
        EXPECT_EQ(g_calls, want);
    }
    // 25 x 13 RGB: rows 0 and 10 of each channel, columns 0, 10 and 20.
    const int w = 25, h = 13;
    std::vector<Call> want {{PROGRESS_BEGIN, 0, 0, "Large Hi-Pass Filter "}, {PROGRESS_RANGE, 0, 100, ""}};
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < h; y += 10)
            want.push_back({PROGRESS_STEP, static_cast<long>(50.0 * (c + double(y) / h) / 3), 0, ""});
    for (int c = 0; c < 3; ++c)
        for (int x = 0; x < w; x += 10)
            want.push_back({PROGRESS_STEP, 50 + static_cast<long>(50.0 * (c + double(x) / w) / 3), 0, ""});
    want.push_back({PROGRESS_STEP, 100, 0, ""});
    want.push_back({PROGRESS_END, 0, 0, ""});
    std::vector<double> before;
    const CORIMG img = randomImage(w, h, IMC_RGB, 9, before);
    g_calls.clear();
    ASSERT_EQ(lrg::Engine(img, lrg::kHighPass, 5, 5, 2, 1, false, &Record), 0);
    EXPECT_EQ(g_calls, want);
    EXPECT_NE(samplesOf(img, 0), before);

    const CORIMG again = image(w, h, IMC_RGB);
    fill(again, 0, before);
    g_calls.clear();
    g_cancelAt = 66; // channel 1, column 0 of the column pass
    ASSERT_EQ(lrg::Engine(again, lrg::kHighPass, 5, 5, 2, 1, false, &Record), 0);
    EXPECT_EQ(samplesOf(again, 0), before);
    ASSERT_GE(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[g_calls.size() - 2], (Call {PROGRESS_STEP, 100, 0, ""}));

    // No progress for a preview.
    g_calls.clear();
    ASSERT_EQ(lrg::Engine(again, lrg::kHighPass, 5, 5, 2, 1, true, &Record), 0);
    EXPECT_TRUE(g_calls.empty());
}

// From 32768 frames on only the row pass reports, with the frame's index;
// from 65536 on the range shrinks by h = (frames + 65535) / 65536 while the
// positions stay the indices.
TEST_F(EngineFixture, ManyFramesReportOncePerFrameOnAShrunkRange)
{
    for (const int frames : {32768, 70000}) {
        SCOPED_TRACE(testing::Message() << frames << " frames");
        const CORIMG img = image(2, 1, IMC_GRAY, frames);
        COR_FRAME_RANGE range {0, frames, 1};
        ASSERT_EQ(CorImgControl(img, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
        g_calls.clear();
        ASSERT_EQ(lrg::Engine(img, lrg::kLowPass, 3, 1, 1, 1, false, &Record), 0);
        const long total = frames < 65536 ? frames : frames / ((frames + 65535) / 65536);
        ASSERT_EQ(g_calls.size(), size_t(frames) + 4);
        EXPECT_EQ(g_calls[1], (Call {PROGRESS_RANGE, 0, total, ""}));
        bool inOrder = true;
        for (int i = 0; i < frames; ++i)
            inOrder = inOrder && g_calls[size_t(i) + 2] == Call {PROGRESS_STEP, i, 0, ""};
        EXPECT_TRUE(inOrder);
        EXPECT_EQ(g_calls[size_t(frames) + 2], (Call {PROGRESS_STEP, total, 0, ""}));
    }
}

// ---- Threads, failures ------------------------------------------------------

TEST_F(EngineFixture, GivesTheSameSamplesOnOneAndEightThreads)
{
    const struct {
        int type, w, h, kind, kw, kh, passes;
    } rows[] = {
        {IMC_GRAY, 1300, 900, lrg::kHighPass, 31, 45, 2},
        {IMC_FLOAT, 700, 500, lrg::kEdgeMinus, 101, 11, 1},
        {IMC_RGB48, 500, 400, lrg::kLowPass, 9, 301, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "type " << r.type);
        std::vector<double> samples;
        const CORIMG one = randomImage(r.w, r.h, r.type, 11, samples);
        const CORIMG eight = image(r.w, r.h, r.type);
        fill(eight, 0, samples);
        vtimg::setPoolThreads(1);
        ASSERT_EQ(lrg::Engine(one, r.kind, r.kw, r.kh, 4, r.passes, false, nullptr), 0);
        vtimg::setPoolThreads(8);
        vtimg::setPoolAlwaysShares(true);
        ASSERT_EQ(lrg::Engine(eight, r.kind, r.kw, r.kh, 4, r.passes, false, nullptr), 0);
        vtimg::setPoolAlwaysShares(false);
        const auto a = samplesOf(one, 0), b = samplesOf(eight, 0);
        EXPECT_NE(a, samples);
        EXPECT_TRUE(a == b);
    }
}

TEST_F(EngineFixture, RefusesWhatItCannotFilterWithMinusSix)
{
    const CORIMG bilevel = image(16, 16, IMC_BILEVEL);
    EXPECT_EQ(lrg::Engine(bilevel, lrg::kLowPass, 3, 3, 1, 1, false, nullptr), -6);
    EXPECT_EQ(lrg::Engine(-1, lrg::kLowPass, 3, 3, 1, 1, false, nullptr), -6);
    EXPECT_EQ(lrg::Engine(12345, lrg::kLowPass, 3, 3, 1, 1, false, nullptr), -6);
    std::vector<double> samples;
    const CORIMG grey = randomImage(8, 8, IMC_GRAY, 3, samples);
    for (const int kind : {-1, 5})
        EXPECT_EQ(lrg::Engine(grey, kind, 3, 3, 1, 1, false, nullptr), -6);
    EXPECT_EQ(samplesOf(grey, 0), samples);
    // Width and height 1: a low pass leaves the samples as they were.
    EXPECT_EQ(lrg::Engine(grey, lrg::kLowPass, 1, 1, 1, 4, false, nullptr), 0);
    EXPECT_EQ(samplesOf(grey, 0), samples);
}

// Buffers that cannot be had: the warning (on standard error headless),
// -8, and the image as it was.  Run in a child whose address space is cut
// just above what it holds.
[[noreturn]] void FilterWithoutMemory()
{
    const int w = 2000, h = 2000;
    const CORIMG img = CorImgCreateEx(w, h, 1, IMC_FLOAT, 0);
    const std::vector<double> samples = randomSamples(size_t(w) * h, IMC_FLOAT, 5);
    fill(img, 0, samples);
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit limit {};
    getrlimit(RLIMIT_AS, &limit);
    const rlimit before = limit;
    limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (8u << 20);
    setrlimit(RLIMIT_AS, &limit);
    const int result = lrg::Engine(img, lrg::kLowPass, 5, 5, 1, 1, false, nullptr);
    setrlimit(RLIMIT_AS, &before);
    const bool same = samplesOf(img, 0) == samples;
    std::fprintf(stderr, "result %d, image %s\n", result, same ? "unchanged" : "changed");
    std::_Exit(result == -8 && same ? 0 : 1);
}

#if defined(__SANITIZE_ADDRESS__)
#define LRG_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LRG_ADDRESS_SANITIZER 1
#endif
#endif

TEST_F(EngineFixture, WithoutMemoryForItsBuffersWarnsAndLeavesTheImage)
{
#ifdef LRG_ADDRESS_SANITIZER
    // The sanitizer's shadow memory does not fit a capped address space,
    // and its allocator ends the process where the engine would get null.
    GTEST_SKIP() << "not under AddressSanitizer";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FilterWithoutMemory(), ::testing::ExitedWithCode(0),
        "Memory Allocation Error: Not enough memory for filtering\\.(.|\n)*result -8, image unchanged");
}

} // namespace
} // namespace lrgtest
