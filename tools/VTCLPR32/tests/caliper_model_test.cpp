// The caliper's records: new detectors and their labels, copying and
// comparing detectors, the samplers of an image state, and the arrowhead
// of circle samplers.
#include "caliper.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using namespace clpr;

// Fields not set here keep the defaults of EdgeDetector, so two detectors built from equal values
// differ in nothing. The equality test relies on this to vary one thing at a time.
EdgeDetector patternDetector(std::vector<double> values)
{
    EdgeDetector d;
    d.name = "p";
    d.label = "P";
    d.kind = kPatternMatch;
    d.styleOrLevel = 50;
    d.pattern = std::move(values);
    return d;
}

TEST(CaliperDetector, NewDetectorsTakeTheNextLabelAndStopAtZ)
{
    CaliperSettings s;
    // Set by hand so that the colour check below proves the colour is taken from the settings.
    s.defaultColor = 0x00FF00;
    const EdgeDetector first = NewDetector(s);
    EXPECT_EQ(first.name, "Untitled");
    EXPECT_EQ(first.label, "A");
    EXPECT_EQ(first.color, 0x00FF00u);
    EXPECT_EQ(first.kind, kNotChosen);
    EXPECT_FALSE(first.pattern.has_value());
    EXPECT_EQ(first.displayText(), "Untitled (A)");
    // NewDetector changes the settings it is given: "A" has been handed out and "B" waits for the
    // next call.
    EXPECT_EQ(s.nextLabel, "B");

    // Starting at "Y", the first call hands out "Y" and stores "Z"; the second hands out "Z" and
    // stores "Z" again, so the third repeats it. Labels are therefore not unique once the alphabet
    // is used up.
    s.nextLabel = "Y";
    EXPECT_EQ(NewDetector(s).label, "Y");
    EXPECT_EQ(NewDetector(s).label, "Z");
    EXPECT_EQ(NewDetector(s).label, "Z");
    EXPECT_EQ(s.nextLabel, "Z");
}

TEST(CaliperDetector, CopyTakesThePatternOnlyFromPatternDetectors)
{
    EdgeDetector target;
    target.assign(patternDetector({10, 20, 30}));
    ASSERT_TRUE(target.pattern.has_value());
    EXPECT_EQ(*target.pattern, (std::vector<double> {10, 20, 30}));
    EXPECT_TRUE(target.sameAs(&target));

    // A derivative detector copied over it leaves its pattern as it was.
    EdgeDetector derivative;
    derivative.name = "d";
    derivative.label = "D";
    derivative.kind = kDerivative;
    derivative.styleOrLevel = kFalling;
    derivative.offset = -3;
    // The source has no pattern of its own, so a plain member-by-member copy would empty the
    // target's pattern and leave nothing to dereference in the last check of this block.
    target.assign(derivative);
    EXPECT_EQ(target.name, "d");
    EXPECT_EQ(target.kind, kDerivative);
    EXPECT_EQ(target.styleOrLevel, kFalling);
    EXPECT_EQ(target.offset, -3);
    EXPECT_EQ(*target.pattern, (std::vector<double> {10, 20, 30}));

    // A shorter pattern replaces a longer one whole.
    EdgeDetector longer = patternDetector({1, 2, 3, 4, 5});
    longer.assign(patternDetector({7}));
    // Vector equality compares lengths too, so any of the old five values left behind would fail
    // here.
    EXPECT_EQ(*longer.pattern, std::vector<double> {7});
}

TEST(CaliperDetector, Equality)
{
    const EdgeDetector a = patternDetector({10, 20, 30});
    EXPECT_FALSE(a.sameAs(nullptr));
    EXPECT_TRUE(a.sameAs(&a));
    const EdgeDetector shorter = patternDetector({10, 20});
    EXPECT_FALSE(a.sameAs(&shorter));
    // Same length and the same first two values: the comparison has to reach the last element to
    // tell them apart.
    const EdgeDetector otherValue = patternDetector({10, 20, 31});
    EXPECT_FALSE(a.sameAs(&otherValue));
    EdgeDetector otherLevel = a;
    otherLevel.styleOrLevel = 51;
    EXPECT_FALSE(a.sameAs(&otherLevel));
    EdgeDetector otherColor = a;
    otherColor.color = 1;
    EXPECT_FALSE(a.sameAs(&otherColor));

    // Derivative detectors: the pattern plays no part.
    EdgeDetector d1, d2;
    d1.kind = d2.kind = kDerivative;
    d1.pattern = std::vector<double> {1};
    EXPECT_TRUE(d1.sameAs(&d2));
    d2.sensitivity = 5;
    EXPECT_FALSE(d1.sameAs(&d2));
}

TEST(CaliperImageState, SamplersAndTheCurrentOne)
{
    CaliperImageState state;
    // The serial is that of the last sampler added, so -1 makes the first one 0.
    EXPECT_EQ(state.samplerSerial, -1);
    EXPECT_EQ(state.currentIndex(), -1);
    EXPECT_EQ(state.calScale, (std::array<float, 2> {1, 1}));

    // Made-up addresses that serve only as distinct identities. Adding and looking up samplers
    // must compare these pointers without dereferencing them.
    auto* outline1 = reinterpret_cast<CkGraphObj*>(0x10);
    auto* outline2 = reinterpret_cast<CkGraphObj*>(0x20);
    // This reference is still used after the second addSampler, so adding a sampler must not move
    // the ones already held.
    Sampler& line = state.addSampler(nullptr, outline1, kToolLine, "L1");
    Sampler& circle = state.addSampler(nullptr, outline2, kToolCcwCircle, "C1");
    EXPECT_EQ(line.serial, 0);
    EXPECT_EQ(circle.serial, 1);
    EXPECT_EQ(state.samplerSerial, 1);
    EXPECT_EQ(circle.state, &state);
    EXPECT_EQ(circle.startAngle, 90.0);
    EXPECT_EQ(circle.profileRange, (std::array<double, 2> {0, 255}));
    EXPECT_TRUE(circle.isCircle());
    EXPECT_FALSE(line.isCircle());
    EXPECT_FALSE(circle.edgesEdited);

    // Adding a sampler does not make it current. The current one is found by matching
    // selectedObject against the outlines, so setting it to outline2 gives index 1.
    EXPECT_EQ(state.currentIndex(), -1);
    state.selectedObject = outline2;
    EXPECT_EQ(state.currentIndex(), 1);
    EXPECT_EQ(state.current(), &circle);
    EXPECT_EQ(state.indexOf(&line), 0);
    EXPECT_EQ(state.indexOf(nullptr), -1);
    EXPECT_EQ(state.withSerial(0), &line);
    EXPECT_EQ(state.withSerial(7), nullptr);
}

TEST(CaliperImageState, SamplerTypesAndShapes)
{
    const std::tuple<int, int> rows[] = {{kLine, 32772}, {kCwCircle, 32774}, {kCcwCircle, 32784}, {kPolyline, 32775}};
    for (const auto& [type, shape] : rows) {
        EXPECT_EQ(ShapeOfType(type), shape);
        EXPECT_EQ(TypeOfShape(shape), type);
    }
    // The two lookups report no match differently: 0 for a shape, -1 for a type.
    EXPECT_EQ(ShapeOfType(4), 0);
    EXPECT_EQ(TypeOfShape(32771), -1);
}

TEST(CaliperTask, DetectorsAndTheMeasurementsUsingThem)
{
    CaliperTaskData task;
    task.detectors.push_back(std::make_unique<EdgeDetector>(NewDetector(task)));
    task.detectors.push_back(std::make_unique<EdgeDetector>(NewDetector(task)));
    // Both new detectors start out as "Untitled"; the rename gives the lookup by name a single
    // match.
    task.detectors[1]->name = "second";
    EXPECT_EQ(task.detectorIndex(task.detectors[1].get()), 1);
    EXPECT_EQ(task.detectorIndex(nullptr), -1);
    EXPECT_EQ(task.detectorNamed("second"), task.detectors[1].get());
    EXPECT_EQ(task.detectorNamed("none"), nullptr);
    EXPECT_FALSE(task.detectorInUse(task.detectors[1].get()));
    // The measurement refers to detectors owned by the task's list. The one checked next stands in
    // the second place, so detectorInUse must look at both.
    task.measurements.push_back({kDist2, task.detectors[0].get(), task.detectors[1].get()});
    EXPECT_TRUE(task.detectorInUse(task.detectors[1].get()));
    EXPECT_EQ(CaliperMeasurement {}.kind, kDist);
}

TEST(CaliperSampler, CircleArrowhead)
{
    // Expected points worked out from the rule by hand in Python (double
    // arithmetic; no coordinate lies near a rounding boundary).
    struct Row {
        int left, top, right, bottom;
        double angle;
        bool clockwise;
        std::array<PointI, 5> points;
    };
    // The box 10..110 by 20..120 has its centre at (60, 70) and radius 50. Angles are in degrees,
    // counterclockwise from the right, with y growing downwards: at 135 the first point is (60 -
    // 35.4, 70 - 35.4), rounded to (25, 35). The fifth point repeats the first and closes the
    // outline.
    const Row rows[] = {
        {10, 20, 110, 120, 200, true, {{{13, 87}, {16, 86}, {12, 75}, {10, 88}, {13, 87}}}},
        {10, 20, 110, 120, 135, false, {{{25, 35}, {27, 38}, {19, 45}, {23, 32}, {25, 35}}}},
        // Corners given the other way round.
        {110, 120, 10, 20, 135, false, {{{25, 35}, {27, 38}, {19, 45}, {23, 32}, {25, 35}}}},
    };
    for (const Row& r : rows) {
        const auto got = ArrowPoints(r.left, r.top, r.right, r.bottom, r.angle, r.clockwise);
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(got[i].x, r.points[i].x) << r.angle << " point " << i;
            EXPECT_EQ(got[i].y, r.points[i].y) << r.angle << " point " << i;
        }
    }
}

} // namespace
