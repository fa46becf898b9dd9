// Measurements between the edges of a sampler: the pairing of start and
// end edges, positions (image pixels), distances and spacings on a calibrated path, the
// column titles and the dialog's lines.  Expected values are worked out by
// hand in exact (dyadic) arithmetic.
#include "caliper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace clpr;

struct TwoDetectors {
    CaliperTaskData task;
    CaliperImageState state;
    Sampler* sampler = nullptr;
    const EdgeDetector* a = nullptr;
    const EdgeDetector* b = nullptr;

    TwoDetectors()
    {
        task.detectors.push_back(std::make_unique<EdgeDetector>());
        task.detectors.back()->name = "A1";
        task.detectors.back()->label = "A";
        task.detectors.push_back(std::make_unique<EdgeDetector>());
        task.detectors.back()->name = "B1";
        task.detectors.back()->label = "B";
        a = task.detectors[0].get();
        b = task.detectors[1].get();
        sampler = &state.addSampler(nullptr, reinterpret_cast<CkGraphObj*>(0x10), kToolLine, "L1");
        sampler->edges.resize(2);
    }
    std::vector<double> values(int kind, const EdgeDetector* d1, const EdgeDetector* d2 = nullptr) const
    {
        return MeasurementValues(CaliperMeasurement {kind, d1, d2}, *sampler, task);
    }
};

struct PairingCase {
    const char* what;
    EdgeList starts, ends;
    double step;
    std::vector<double> expected;
};

TEST(CaliperMeasurement, EachEndEdgeTakesTheFirstUnusedStartEdgeBeforeIt)
{
    const PairingCase cases[] = {
        {"interleaved", {10, 30, 50}, {20, 40, 60}, 1.0, {10, 10, 10}},
        {"a start edge between two is skipped", {10, 15, 30}, {20, 40}, 1.0, {10, 10}},
        {"the last end edge finds no start edge", {10, 15}, {20, 40}, 1.0, {10}},
        {"every end edge before the start edges", {50, 60}, {10, 20, 40}, 1.0, {}},
        {"an end edge at the start edge is no pair", {10, 30}, {10, 35}, 1.0, {25}},
        {"several end edges before the next start edge", {10, 40}, {20, 25, 30, 45}, 1.0, {10, 5}},
        {"no start edges", {}, {20, 40}, 1.0, {}},
        {"no end edges", {10, 20}, {}, 1.0, {}},
        {"in calibrated units", {1.5, 8}, {4.25, 9}, 0.25, {0.6875, 0.25}},
    };
    for (const PairingCase& c : cases) {
        SCOPED_TRACE(c.what);
        TwoDetectors t;
        t.sampler->step = c.step;
        t.sampler->edges[0] = c.starts;
        t.sampler->edges[1] = c.ends;
        EXPECT_EQ(t.values(kDist2, t.a, t.b), c.expected);
    }
}

TEST(CaliperMeasurement, DistancesAndSpacingsAlongThePath)
{
    TwoDetectors t;
    t.sampler->step = 0.25;
    t.sampler->edges[0] = {8};
    EXPECT_EQ(t.values(kDist, t.a), std::vector<double> {2.0});
    // One edge has no spacing.
    EXPECT_TRUE(t.values(kDist1, t.a).empty());

    t.sampler->step = 0.5;
    t.sampler->edges[0] = {3.5, 7.25};
    EXPECT_EQ(t.values(kDist1, t.a), std::vector<double> {1.875});
    t.sampler->edges[0].clear();
    EXPECT_TRUE(t.values(kDist1, t.a).empty());
    EXPECT_TRUE(t.values(kDist, t.a).empty());
}

TEST(CaliperMeasurement, PositionsOnAnUncalibratedLine)
{
    // A horizontal line from (10, 20) to (110, 20): one sample per pixel.
    TwoDetectors t;
    for (int i = 0; i <= 100; ++i)
        t.sampler->path.push_back({10.0f + static_cast<float>(i), 20.0f});
    t.sampler->count = 101;
    t.sampler->edges[0] = {40.5, 0, 100};
    EXPECT_EQ(t.values(kPosX, t.a), (std::vector<double> {50.5, 10, 110}));
    EXPECT_EQ(t.values(kPosY, t.a), (std::vector<double> {20, 20, 20}));
}

TEST(CaliperMeasurement, EveryKindWithAnisotropicPixels)
{
    // A line from pixel (10, 20) to (70, 44) on an image of 5 pixels per unit
    // in x and 1.5 in y, origin (5, 5): 65 samples (length 64.6 pixels), and
    // in units the line runs from (1, 10) to (13, 26), 20 units long, so
    // step = 20 / 64 and each sample moves (0.1875, 0.25).
    TwoDetectors t;
    t.state.calScale = {5.0f, 1.5f};
    t.state.calOrigin = {5.0f, 5.0f};
    for (int i = 0; i <= 64; ++i)
        t.sampler->path.push_back({1.0f + 0.1875f * static_cast<float>(i), 10.0f + 0.25f * static_cast<float>(i)});
    t.sampler->count = 65;
    t.sampler->step = 0.3125;
    t.sampler->edges[0] = {8, 40.5, 63.25};
    t.sampler->edges[1] = {20, 50};

    // Positions are image pixels: unit x 5 + 5, unit y 1.5 + 5.
    EXPECT_EQ(t.values(kPosX, t.a), (std::vector<double> {17.5, 47.96875, 69.296875}));
    EXPECT_EQ(t.values(kPosY, t.a), (std::vector<double> {23, 35.1875, 43.71875}));
    EXPECT_EQ(t.values(kDist, t.a), (std::vector<double> {2.5, 12.65625, 19.765625}));
    EXPECT_EQ(t.values(kDist1, t.a), (std::vector<double> {10.15625, 7.109375}));
    EXPECT_EQ(t.values(kDist2, t.a, t.b), (std::vector<double> {3.75, 2.96875}));
    EXPECT_EQ(t.values(kDist2, t.b, t.a), (std::vector<double> {6.40625, 4.140625}));
}

TEST(CaliperMeasurement, NothingWithoutItsDetectorsOrForUnknownKinds)
{
    TwoDetectors t;
    t.sampler->path = {{0, 0}, {1, 0}, {2, 0}};
    t.sampler->count = 3;
    t.sampler->edges[0] = {0.5, 1.5};
    t.sampler->edges[1] = {1};

    EdgeDetector deleted;
    for (const int kind : {kPosX, kPosY, kDist, kDist1, kDist2}) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(t.values(kind, nullptr, t.b).empty());
        EXPECT_TRUE(t.values(kind, &deleted, t.b).empty());
    }
    EXPECT_TRUE(t.values(kDist2, t.a, nullptr).empty());
    EXPECT_TRUE(t.values(kDist2, t.a, &deleted).empty());
    EXPECT_TRUE(t.values(5, t.a, t.b).empty());
    EXPECT_TRUE(t.values(-1, t.a, t.b).empty());

    // A detector added after the sampler's edges were found has no list yet.
    t.task.detectors.push_back(std::make_unique<EdgeDetector>());
    EXPECT_TRUE(t.values(kDist, t.task.detectors.back().get()).empty());
    EXPECT_TRUE(t.values(kDist2, t.a, t.task.detectors.back().get()).empty());
}

TEST(CaliperMeasurement, PositionsOutsideThePathAreHeldAtItsEnds)
{
    TwoDetectors t;
    t.sampler->path = {{4, 8}, {6, 9}, {8, 10}};
    t.sampler->count = 3;
    t.sampler->edges[0] = {-3, 2, 7.5};
    EXPECT_EQ(t.values(kPosX, t.a), (std::vector<double> {4, 8, 8}));
    // A sampler without a path has no positions.
    t.sampler->path.clear();
    EXPECT_TRUE(t.values(kPosY, t.a).empty());
}

TEST(CaliperMeasurement, ValuesOfTheCurrentSampler)
{
    TwoDetectors t;
    t.sampler->edges[0] = {3, 9};
    const CaliperMeasurement spacing {kDist1, t.a, nullptr};
    EXPECT_TRUE(CurrentMeasurementValues(spacing, nullptr, t.task).empty());
    // No sampler is selected yet.
    EXPECT_TRUE(CurrentMeasurementValues(spacing, &t.state, t.task).empty());
    t.state.selectedObject = t.sampler->outline;
    EXPECT_EQ(CurrentMeasurementValues(spacing, &t.state, t.task), std::vector<double> {6});
}

TEST(CaliperMeasurement, TitlesAndDialogLines)
{
    TwoDetectors t;
    struct Case {
        int kind;
        const EdgeDetector* d1;
        const EdgeDetector* d2;
        std::string title, line;
    };
    const Case cases[] = {
        {kPosX, t.a, nullptr, "A1.x", "A1 (A).x"},
        {kPosY, t.a, nullptr, "A1.y", "A1 (A).y"},
        {kDist, t.b, nullptr, "B1", "B1 (B)"},
        {kDist1, t.a, nullptr, "A1 - A1", "A1 (A)\tA1 (A)"},
        {kDist2, t.a, t.b, "A1 - B1", "A1 (A)\tB1 (B)"},
        {kDist2, t.a, nullptr, "A1 - ", ""},
        {kDist, nullptr, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const CaliperMeasurement m {c.kind, c.d1, c.d2};
        EXPECT_EQ(MeasurementTitle(m), c.title);
        EXPECT_EQ(MeasurementListText(m), c.line);
    }

    const CaliperMeasurement m {kDist2, t.a, t.b};
    EXPECT_EQ(AlignedMeasurementTitle(m, 2), "     A1 - B1");
    EXPECT_EQ(AlignedMeasurementTitle(m, 0), "   A1 - B1");
    // A field narrower than the title leaves it whole; a negative
    // precision does not turn the alignment to the left.
    EXPECT_EQ(AlignedMeasurementTitle(m, -5), "A1 - B1");
    EXPECT_EQ(AlignedMeasurementTitle(m, -20), "A1 - B1");
}

} // namespace
