// Edge markers set and removed by hand: which click removes a marker, the
// renumbering of the markers after it, where a click on a sampler adds an
// edge, and the clicks that change nothing.
#include "caliper.h"

#include <gtest/gtest.h>

#include <list>
#include <vector>

namespace {

using namespace clpr;

// A horizontal line sampler from (10, 20) to (110, 20), one sample per
// pixel, with edges of detector A at 20, 50, 80 and of B at 30, and their
// markers as edge finding draws them: 20-pixel ticks from the edge, above
// the path for A (detector 0), below it for B (detector 1).
struct MarkedLine {
    CaliperTaskData task;
    CaliperImageState state;
    Sampler* sampler = nullptr;
    const EdgeDetector* a = nullptr;
    const EdgeDetector* b = nullptr;
    MarkerTag outline;
    std::list<MarkerTag> tags; // stable addresses
    std::vector<MarkerBox> markers;

    MarkedLine()
    {
        for (const char* name : {"A", "B"}) {
            task.detectors.push_back(std::make_unique<EdgeDetector>());
            task.detectors.back()->name = name;
        }
        a = task.detectors[0].get();
        b = task.detectors[1].get();
        sampler = &state.addSampler(nullptr, reinterpret_cast<CkGraphObj*>(0x10), kToolLine, "L1");
        for (int i = 0; i <= 100; ++i)
            sampler->path.push_back({10.0f + static_cast<float>(i), 20.0f});
        sampler->count = 101;
        sampler->edges = {{20, 50, 80}, {30}};
        outline = {MarkerTag::kOutline, sampler->outline, nullptr, sampler, -1};
        for (int k = 0; k < 3; ++k)
            addMarker(a, k, -20);
        addMarker(b, 0, 20);
    }
    void addMarker(const EdgeDetector* d, int k, int tick)
    {
        const int index = task.detectorIndex(d);
        const int x = 10 + static_cast<int>(sampler->edges[static_cast<size_t>(index)][static_cast<size_t>(k)]);
        tags.push_back({MarkerTag::kMarker, nullptr, d, sampler, k});
        markers.push_back({&tags.back(), x, 20, x, 20 + tick});
    }
    std::vector<int> indices(const EdgeDetector* d) const
    {
        std::vector<int> out;
        for (const MarkerBox& m : markers)
            if (m.tag->detector == d)
                out.push_back(m.tag->edgeIndex);
        return out;
    }
    MarkerToggle click(PointI at, const MarkerTag* hit, const EdgeDetector* selected)
    {
        return ToggleMarker(state, task, markers, hit, selected, at);
    }
};

TEST(CaliperMarker, AClickWithinTwoPixelsOfAMarkerRemovesItAndRenumbersTheLaterOnes)
{
    // A's second marker runs from (60, 20) up to (60, 0).
    struct Case {
        PointI at;
        bool removes;
    };
    const Case cases[] = {
        {{60, 10}, true},
        {{62, 10}, true},
        {{58, 10}, true},
        {{63, 10}, false},
        {{57, 10}, false},
        {{60, -2}, true},
        {{60, -3}, false},
        {{62, 22}, true},
        {{62, 23}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        MarkedLine t;
        const MarkerToggle toggle = t.click(c.at, nullptr, t.a);
        if (!c.removes) {
            EXPECT_EQ(toggle.outcome, MarkerToggle::kNothing);
            EXPECT_EQ(toggle.result(), 0);
            EXPECT_EQ(t.sampler->edges[0], (EdgeList {20, 50, 80}));
            EXPECT_FALSE(t.sampler->edgesEdited);
            continue;
        }
        EXPECT_EQ(toggle.outcome, MarkerToggle::kRemoved);
        EXPECT_EQ(toggle.result(), 1);
        EXPECT_EQ(toggle.marker, &t.markers[1]);
        EXPECT_EQ(toggle.sampler, t.sampler);
        EXPECT_EQ(toggle.detectorIndex, 0);
        EXPECT_EQ(toggle.edgeIndex, 1);
        EXPECT_EQ(t.sampler->edges[0], (EdgeList {20, 80}));
        EXPECT_EQ(t.sampler->edges[1], (EdgeList {30}));
        EXPECT_TRUE(t.sampler->edgesEdited);
        // The marker of 80 is now edge 1; the removed one and B's stay.
        EXPECT_EQ(t.indices(t.a), (std::vector<int> {0, 1, 1}));
        EXPECT_EQ(t.indices(t.b), std::vector<int> {0});
    }
}

TEST(CaliperMarker, TheMarkerDrawnLastIsTheOneRemoved)
{
    MarkedLine t;
    // B's marker at 30 gets a second one on top of it, edge 1 of B at 31.
    t.sampler->edges[1].push_back(31);
    t.addMarker(t.b, 1, 20);
    const MarkerToggle toggle = t.click({41, 30}, nullptr, t.a);
    ASSERT_EQ(toggle.outcome, MarkerToggle::kRemoved);
    EXPECT_EQ(toggle.marker, &t.markers.back());
    EXPECT_EQ(t.sampler->edges[1], EdgeList {30});
    EXPECT_EQ(t.sampler->edges[0], (EdgeList {20, 50, 80}));
}

TEST(CaliperMarker, AddingBeforeExistingEdgesRenumbersTheirMarkers)
{
    MarkedLine t;
    // Nearest to (35, 21) is sample 25, between A's edges 20 and 50.
    MarkerToggle toggle = t.click({35, 21}, &t.outline, t.a);
    EXPECT_EQ(toggle.outcome, MarkerToggle::kAdded);
    EXPECT_EQ(toggle.result(), 1);
    EXPECT_EQ(toggle.sampler, t.sampler);
    EXPECT_EQ(toggle.detectorIndex, 0);
    EXPECT_EQ(toggle.edgeIndex, 1);
    EXPECT_EQ(toggle.position, 25);
    EXPECT_EQ(t.sampler->edges[0], (EdgeList {20, 25, 50, 80}));
    EXPECT_TRUE(t.sampler->edgesEdited);
    EXPECT_EQ(t.indices(t.a), (std::vector<int> {0, 2, 3}));
    EXPECT_EQ(t.indices(t.b), std::vector<int> {0});

    // After the last edge the list grows at its end and no marker moves.
    toggle = t.click({95, 19}, &t.outline, t.a);
    EXPECT_EQ(toggle.edgeIndex, 4);
    EXPECT_EQ(toggle.position, 85);
    EXPECT_EQ(t.sampler->edges[0], (EdgeList {20, 25, 50, 80, 85}));
    EXPECT_EQ(t.indices(t.a), (std::vector<int> {0, 2, 3}));

    // B's list is B's own: A's markers stay.
    toggle = t.click({20, 20}, &t.outline, t.b);
    EXPECT_EQ(toggle.detectorIndex, 1);
    EXPECT_EQ(toggle.edgeIndex, 0);
    EXPECT_EQ(t.sampler->edges[1], (EdgeList {10, 30}));
    EXPECT_EQ(t.indices(t.a), (std::vector<int> {0, 2, 3}));
    EXPECT_EQ(t.indices(t.b), std::vector<int> {1});
}

TEST(CaliperMarker, AClickAtTheEndOfASamplerAddsTheEdgeAtItsLastSample)
{
    for (const PointI at : {PointI {110, 20}, PointI {112, 21}}) {
        MarkedLine t;
        const MarkerToggle toggle = t.click(at, &t.outline, t.a);
        ASSERT_EQ(toggle.outcome, MarkerToggle::kAdded);
        EXPECT_EQ(toggle.position, 100);
        EXPECT_EQ(t.sampler->edges[0], (EdgeList {20, 50, 80, 100}));
    }
    MarkedLine t;
    EXPECT_EQ(t.click({10, 20}, &t.outline, t.a).position, 0);
}

TEST(CaliperMarker, AClickOnACalibratedSamplerIsTakenToItsUnits)
{
    // 2 pixels per unit in x, 0.5 in y, origin (10, 20): the line's path
    // runs from (0, 0) to (50, 0) in units, a sample every 0.5.
    MarkedLine t;
    t.state.calScale = {2.0f, 0.5f};
    t.state.calOrigin = {10.0f, 20.0f};
    for (int i = 0; i <= 100; ++i)
        t.sampler->path[static_cast<size_t>(i)] = {0.5f * static_cast<float>(i), 0.0f};
    // Pixel (61, 25), clear of the markers, is (25.5, 10) in units: sample 51.
    const PointF q = ClickOnPath(t.state, {61, 25});
    EXPECT_EQ(q, (PointF {25.5f, 10.0f}));
    const MarkerToggle toggle = t.click({61, 25}, &t.outline, t.a);
    EXPECT_EQ(toggle.outcome, MarkerToggle::kAdded);
    EXPECT_EQ(toggle.position, 51);
}

TEST(CaliperMarker, ClicksThatAddNothing)
{
    struct Case {
        const char* what;
        int tagKind;
        bool selected;
        bool knownSampler;
        MarkerToggle::Outcome outcome;
    };
    const Case cases[] = {
        {"no detector selected", MarkerTag::kOutline, false, true, MarkerToggle::kNothing},
        {"a circle's arrow", MarkerTag::kArrow, true, true, MarkerToggle::kNothing},
        {"a sampler of another image", MarkerTag::kOutline, true, false, MarkerToggle::kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkedLine t;
        CaliperImageState other;
        Sampler& stranger = other.addSampler(nullptr, nullptr, kToolLine, "L9");
        const MarkerTag hit {c.tagKind, nullptr, nullptr, c.knownSampler ? t.sampler : &stranger, -1};
        const MarkerToggle toggle = t.click({35, 20}, &hit, c.selected ? t.a : nullptr);
        EXPECT_EQ(toggle.outcome, c.outcome);
        EXPECT_EQ(toggle.result(), 0);
        EXPECT_EQ(t.sampler->edges, (std::vector<EdgeList> {{20, 50, 80}, {30}}));
        EXPECT_FALSE(t.sampler->edgesEdited);
    }

    MarkedLine t;
    EXPECT_EQ(t.click({35, 20}, nullptr, t.a).outcome, MarkerToggle::kNothing);
    // A detector added since the edges were found has no list on the
    // sampler yet: the sampler was hit, nothing is added.
    t.task.detectors.push_back(std::make_unique<EdgeDetector>());
    const MarkerToggle toggle = t.click({35, 20}, &t.outline, t.task.detectors.back().get());
    EXPECT_EQ(toggle.outcome, MarkerToggle::kNoSample);
    EXPECT_EQ(toggle.result(), 1);
    EXPECT_EQ(t.sampler->edges.size(), 2u);
    // A sampler without samples offers none.
    t.sampler->path.clear();
    t.sampler->count = 0;
    EXPECT_EQ(t.click({35, 20}, &t.outline, t.a).outcome, MarkerToggle::kNoSample);
    EXPECT_EQ(t.sampler->edges[0], (EdgeList {20, 50, 80}));
}

TEST(CaliperMarker, AMarkerWhoseSamplerIsGoneIsOnlyTakenAway)
{
    MarkedLine t;
    CaliperImageState other;
    Sampler& stranger = other.addSampler(nullptr, nullptr, kToolLine, "L9");
    t.markers[0].tag->sampler = &stranger;
    const MarkerToggle toggle = t.click({30, 10}, nullptr, t.a);
    EXPECT_EQ(toggle.outcome, MarkerToggle::kRemoved);
    EXPECT_EQ(toggle.marker, &t.markers[0]);
    EXPECT_EQ(toggle.sampler, nullptr);
    EXPECT_EQ(t.sampler->edges[0], (EdgeList {20, 50, 80}));
    EXPECT_EQ(t.indices(t.a), (std::vector<int> {0, 1, 2}));
    EXPECT_FALSE(t.sampler->edgesEdited);
}

TEST(CaliperMarker, EdgeListsEditedByIndex)
{
    MarkedLine t;
    int at = -1;
    // An edge at the position of another goes after it.
    ASSERT_TRUE(AddEdge(*t.sampler, 0, 50, &at));
    EXPECT_EQ(at, 2);
    EXPECT_EQ(t.sampler->edges[0], (EdgeList {20, 50, 50, 80}));
    EXPECT_FALSE(AddEdge(*t.sampler, 2, 10));
    EXPECT_FALSE(AddEdge(*t.sampler, -1, 10));

    EXPECT_FALSE(RemoveEdge(*t.sampler, 0, 4));
    EXPECT_FALSE(RemoveEdge(*t.sampler, 0, -1));
    EXPECT_FALSE(RemoveEdge(*t.sampler, 2, 0));
    ASSERT_TRUE(RemoveEdge(*t.sampler, 0, 0));
    EXPECT_EQ(t.sampler->edges[0], (EdgeList {50, 50, 80}));

    // Ties keep the first sample; nothing nearer than the tolerance: none.
    EXPECT_EQ(NearestSample(*t.sampler, {40.5f, 20}, 5), 30);
    EXPECT_EQ(NearestSample(*t.sampler, {40, 30}, 10), -1);
    EXPECT_EQ(NearestSample(*t.sampler, {40, 29}, 10), 30);
}

} // namespace
