// The collecting tools of the measurement tool in the program: fit points
// that become best-fit lines and circles (at the fit-point count or a
// double click), the angle of two new lines, the perpendicular series, the
// thickness lines by display mode, the values of derived features after
// moves (against numpy and exact geometry, tests/oracle/derived.py), a fit
// that fails, a circle far larger than the window, and the measurement
// text on the image.
#include "meas_tools_fixture.h"

#include "measoracle.h"
#include "opxcal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace meastest {
namespace {

using namespace vtmsur;

// Builds one request for the oracle, the kind followed by its numbers with single spaces: "perp"
// with 50 and 200 gives "perp 50 200". An empty list gives the bare kind.
std::string question(const std::string& kind, const std::vector<int>& numbers)
{
    std::ostringstream q;
    q << kind;
    for (int n : numbers)
        q << ' ' << n;
    return q.str();
}

// The tests arm a tool through state->currentTool, hand it drawn objects with make and examine the
// feature that comes back. State lasts through a test, so one that runs several cases has to clear
// the document and the collected points itself between them.
class DerivedTools : public MeasTools { };

TEST_F(DerivedTools, TheLineFitPointCountCompletesTheLineAtTheTenthPoint)
{
    // Ten x, y pairs scattered a few pixels around y = 100, so the fit has a residual to measure.
    const std::vector<int> xy
        = {20, 101, 55, 97, 90, 104, 120, 99, 160, 103, 190, 98, 230, 102, 260, 100, 300, 96, 340, 105};
    state->options.linePoints = 10;
    state->currentTool = kKindBestFitLine;
    MeasurementFeature* last = nullptr;
    for (size_t i = 0; i < xy.size(); i += 2) {
        last = make(point(xy[i], xy[i + 1]));
        ASSERT_NE(last, nullptr) << i / 2;
        // i steps through coordinates, so i / 2 is the point's index. Indices 0 to 8 must each
        // give a plain fit point, and index 9 gives the line instead.
        if (i / 2 < 9) {
            EXPECT_EQ(last->kind, kKindBestFitPoint) << i / 2;
            EXPECT_EQ(countKind(kKindBestFitLine), 0) << i / 2;
        }
    }
    ASSERT_EQ(last->kind, kKindBestFitLine);
    EXPECT_EQ(last->sources.size(), 10u);
    // Completing the line empties the collection; otherwise the next point would be added to a fit
    // already made.
    EXPECT_TRUE(state->collected.empty());

    measoracle::Oracle oracle("derived.py");
    // Ask queues a request and returns the index its answer is read by, so requests have to be
    // made before the oracle is run.
    const size_t fit = oracle.Ask(question("bfline", xy));
    RUN_MEAS_ORACLE(oracle);
    // The answer holds the line's two ends as x, y, x, y and then the largest distance of a point
    // from the line.
    const std::vector<double> want = oracle.Answer(fit);
    const std::vector<CPoint> ends = pointsOf(objectOf(*last));
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_NEAR(ends[0].x, want[0], 1);
    EXPECT_NEAR(ends[0].y, want[1], 1);
    EXPECT_NEAR(ends[1].x, want[2], 1);
    EXPECT_NEAR(ends[1].y, want[3], 1);
    // Rounding can shift each end by sqrt(0.5) = 0.71 px, so the length may be off by up to 1.41
    // px.
    EXPECT_NEAR(last->values[MDATA_LEN], std::hypot(want[2] - want[0], want[3] - want[1]), 1.5);
    // The residual is measured to the foot rounded to a pixel.
    EXPECT_NEAR(last->values[MDATA_MAXDIST], want[4], 0.75);
    EXPECT_EQ(objectOf(*last)->GetShape(), 1);
}

// A double click finishes a best-fit feature early once it has its
// minimum of points, and beeps without making anything before.
TEST_F(DerivedTools, ADoubleClickFinishesTheFitOnlyWithItsMinimumOfPoints)
{
    struct Case {
        int tool;
        int points;
        bool made;
    };
    // A line needs two points and a circle three. Each is tried one short and at its minimum; the
    // arc is tried one short.
    const Case cases[] = {
        {kKindBestFitLine, 1, false},
        {kKindBestFitLine, 2, true},
        {kKindBestFitCircle, 2, false},
        {kKindBestFitCircle, 3, true},
        {kKindBestFitArc, 2, false},
    };
    // The counts are above the three points a case makes at most, so the double click, and not the
    // count, has to finish the feature.
    state->options.linePoints = 10;
    state->options.circlePoints = 5;
    state->options.arcPoints = 5;
    // A case uses the first points of this list. The three are not collinear, so a circle through
    // them exists.
    const int xy[][2] = {{60, 150}, {200, 60}, {330, 140}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tool) + " with " + std::to_string(c.points));
        DeleteAll(*task);
        // A refused double click leaves its points collected, and they would count towards the
        // next case.
        state->collected.clear();
        state->currentTool = c.tool;
        for (int i = 0; i < c.points; ++i)
            ASSERT_NE(make(point(xy[i][0], xy[i][1])), nullptr);
        // Beeps from making the points must not be taken for the double click's.
        vtsys::harness::clearBeeps();
        // The double click counts as handled even when it is refused.
        EXPECT_TRUE(DoubleClickRule(*task));
        EXPECT_EQ(countKind(c.tool), c.made ? 1 : 0);
        EXPECT_EQ(vtsys::harness::beepCount(), c.made ? 0u : 1u);
        // After a refusal the collected points are kept, so the fit can still be completed with
        // more of them.
        EXPECT_EQ(state->collected.size(), c.made ? 0u : static_cast<size_t>(c.points));
    }
}

// Lowering the fit-point count below what is collected finishes the
// feature of the armed tool, and only that one.
TEST_F(DerivedTools, ALoweredFitCountFinishesTheArmedToolsFeature)
{
    struct Case {
        int lowered; // the tool whose count was lowered
        int count;
        bool made;
    };
    // Four points are collected. A count of 3 is already reached and finishes the line, a count of
    // 5 is not, and a lowered circle count does not concern the armed line tool.
    const Case cases[] = {{kKindBestFitLine, 3, true}, {kKindBestFitLine, 5, false}, {kKindBestFitCircle, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lowered) + " to " + std::to_string(c.count));
        DeleteAll(*task);
        state->collected.clear();
        state->options.linePoints = 10;
        state->currentTool = kKindBestFitLine;
        // The points are (40, 101), (120, 103), (200, 105) and (280, 107), four of the ten the
        // tool is waiting for.
        for (const int x : {40, 120, 200, 280})
            ASSERT_NE(make(point(x, 100 + x / 40)), nullptr);
        (c.lowered == kKindBestFitLine ? state->options.linePoints : state->options.circlePoints) = c.count;
        // The call names the tool but not the count, so the option has to hold the new value
        // before it.
        FitCountLowered(*task, c.lowered);
        EXPECT_EQ(countKind(kKindBestFitLine), c.made ? 1 : 0);
        if (c.made) {
            // The new line is last in the list and uses all four collected points, although the
            // lowered count is 3.
            EXPECT_EQ(document().FeatureAt(document().Count() - 1)->sources.size(), 4u);
        }
    }
}

// The previews follow the mouse: the circle through the fit points and the
// mouse, the perpendicular from the mouse to its foot on the base.
TEST_F(DerivedTools, ThePreviewsFollowTheMouse)
{
    state->currentTool = kKindBestFitCircle;
    // Two points do not complete the circle; from then on a preview object exists, and its ID is
    // kept in state->rubberBand.
    make(point(120, 160));
    make(point(210, 70));
    CkGraphObj* band = overlay->GetObjectA(state->rubberBand);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->GetShape(), kShapeCircleBand);
    CPoint mouse(290, 180);
    // The position is chosen in document coordinates, like the fit points, but the update takes a
    // window position, so it is converted in place.
    overlay->DocToClient(mouse, GOD_WINDOW);
    RubberBandUpdate(*task, {mouse.x, mouse.y});
    measoracle::Oracle oracle("derived.py");
    const size_t q = oracle.Ask("circle3 120 160 210 70 290 180");
    RUN_MEAS_ORACLE(oracle);
    // The circle comes back as centre x, centre y and radius, so its bounding box is the centre
    // plus and minus the radius.
    const std::vector<double> c = oracle.Answer(q);
    const CRect box = band->GetBoundRect();
    EXPECT_NEAR(box.left, c[0] - c[2], 1);
    EXPECT_NEAR(box.right, c[0] + c[2], 1);
    EXPECT_NEAR(box.top, c[1] - c[2], 1);
    EXPECT_NEAR(box.bottom, c[1] + c[2], 1);

    DeleteAll(*task);
    // The circle's unfinished points and its preview would otherwise carry over to the
    // perpendicular tool.
    RemoveRubberBand(*task);
    state->collected.clear();
    state->currentTool = kKindPerpDistance;
    // The base is horizontal at y = 200, so the foot of a perpendicular has the mouse's own x:
    // from (170, 90) it is (170, 200).
    ASSERT_NE(make(line(50, 200, 350, 200)), nullptr);
    // The base brought a new preview object, so its ID is read again instead of using the old
    // pointer.
    band = overlay->GetObjectA(state->rubberBand);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->GetShape(), kShapePerpBand);
    mouse = CPoint(170, 90);
    overlay->DocToClient(mouse, GOD_WINDOW);
    RubberBandUpdate(*task, {mouse.x, mouse.y});
    const std::vector<CPoint> ends = pointsOf(band);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0], CPoint(170, 90));
    EXPECT_EQ(ends[1], CPoint(170, 200));
}

// With the selection arrow a double click adds the current measurement of
// each selected feature to the measurement table; without a selection it
// is not handled.
TEST_F(DerivedTools, ADoubleClickWithTheArrowAddsTheSelectedMeasurements)
{
    MeasurementFeature* a = makeLine(50, 50, 300, 80);
    MeasurementFeature* b = makeLine(60, 200, 320, 150);
    MeasurementFeature* d = derive(kKindDistance, a, b);
    ASSERT_NE(d, nullptr);
    state->currentTool = -1;
    state->selectionArrow = true;
    // Rows already in the table would upset the count and the indices below.
    task->rows.clear();
    // With nothing selected the rule returns false, which leaves the double click unhandled.
    EXPECT_FALSE(DoubleClickRule(*task));
    overlay->Select(objectOf(*a), TRUE);
    overlay->Select(objectOf(*d), TRUE);
    EXPECT_TRUE(DoubleClickRule(*task));
    // The second line is not selected, so there are two rows and not three.
    ASSERT_EQ(task->rows.size(), 2u);
    EXPECT_EQ(task->rows[0].featureId, a->id);
    // A row takes the measurement the feature is currently set to, not all of its values.
    EXPECT_EQ(task->rows[0].code, a->dataCode);
    EXPECT_EQ(task->rows[1].featureId, d->id);
    EXPECT_EQ(task->rows[1].code, d->dataCode);
}

TEST_F(DerivedTools, TheBestFitCircleOfThreePointsIsTheirExactCircle)
{
    const std::vector<int> xy = {120, 160, 210, 70, 290, 180};
    // The fixture's circle count is left as it is. The test relies on the third point completing
    // the circle.
    state->currentTool = kKindBestFitCircle;
    MeasurementFeature* circle = nullptr;
    for (size_t i = 0; i < xy.size(); i += 2)
        circle = make(point(xy[i], xy[i + 1]));
    ASSERT_NE(circle, nullptr);
    ASSERT_EQ(circle->kind, kKindBestFitCircle);
    measoracle::Oracle oracle("derived.py");
    const size_t q = oracle.Ask(question("circle3", xy));
    RUN_MEAS_ORACLE(oracle);
    const std::vector<double> c = oracle.Answer(q);
    // The stored centre is rounded to whole pixels, so it is compared exactly with the oracle's
    // rounded one. The radius keeps its fraction.
    EXPECT_EQ(circle->fit.centreX, std::round(c[0]));
    EXPECT_EQ(circle->fit.centreY, std::round(c[1]));
    CkGraphObj* o = objectOf(*circle);
    ASSERT_TRUE(o->IsKindOf(RUNTIME_CLASS(CkGraphObjEllipse)));
    EXPECT_EQ(o->GetShape(), 2);
    const CRect box = o->GetBoundRect();
    // The box is expected around the rounded centre, with the oracle's unrounded radius.
    EXPECT_NEAR(box.left, std::round(c[0]) - c[2], 1);
    EXPECT_NEAR(box.right, std::round(c[0]) + c[2], 1);
    EXPECT_NEAR(box.top, std::round(c[1]) - c[2], 1);
    EXPECT_NEAR(box.bottom, std::round(c[1]) + c[2], 1);
    EXPECT_NEAR(circle->values[MDATA_RADIUS], c[2], 1);
    // The preview of the circle went with the creation.
    EXPECT_EQ(state->rubberBand, 0);
}

TEST_F(DerivedTools, TheBestFitArcRunsOnTheCircleOfItsPoints)
{
    state->currentTool = kKindBestFitArc;
    // The three points all lie 100 px from (200, 200), so centre and radius are known without the
    // oracle.
    make(point(100, 200));
    make(point(200, 100));
    MeasurementFeature* arc = make(point(300, 200));
    ASSERT_NE(arc, nullptr);
    ASSERT_EQ(arc->kind, kKindBestFitArc);
    EXPECT_EQ(arc->fit.centreX, 200);
    EXPECT_EQ(arc->fit.centreY, 200);
    EXPECT_NEAR(arc->fit.arcRadius, 100, 1e-9);
    CkGraphObj* o = objectOf(*arc);
    ASSERT_TRUE(o->IsKindOf(RUNTIME_CLASS(CkGraphObjPoly)));
    EXPECT_EQ(o->GetShape(), 4);
    const std::vector<CPoint> along = pointsOf(o);
    // The half circle is about 314 px long. At least 100 points keep the steps to a few pixels,
    // and the list may not pass 300.
    ASSERT_GE(along.size(), 100u);
    EXPECT_LE(along.size(), 300u);
    for (const CPoint& p : along)
        EXPECT_NEAR(std::hypot(p.x - 200.0, p.y - 200.0), 100, 1.5);
    // From the first fit point over the top to the last.
    const auto near = [](CPoint a, CPoint b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; };
    // The points may run in either direction, so both orders of the ends are accepted.
    EXPECT_TRUE((near(along.front(), {100, 200}) && near(along.back(), {300, 200}))
        || (near(along.front(), {300, 200}) && near(along.back(), {100, 200})));
    // y grows downwards, so the upper half has y of at most 200, with one pixel for rounding. An
    // arc round the lower side would reach y = 300.
    for (const CPoint& p : along)
        EXPECT_LE(p.y, 201);
}

// A fit that fails with the perturbed points as well leaves the circle
// where it was before the move, and says so.
TEST_F(DerivedTools, AFitThatFailsRestoresTheObjectAndSaysSo)
{
    state->currentTool = kKindBestFitCircle;
    CkGraphObj* first = point(100, 100);
    make(first);
    // The later move by (-100, 60) takes this point from (200, 40) to (100, 100), exactly onto the
    // first.
    CkGraphObj* second = point(200, 40);
    make(second);
    MeasurementFeature* circle = make(point(260, 160));
    ASSERT_NE(circle, nullptr);
    ASSERT_EQ(circle->kind, kKindBestFitCircle);
    // Box and radius are taken before the move, because afterwards the same feature is compared
    // with them.
    const CRect before = objectOf(*circle)->GetBoundRect();
    const double radius = circle->values[MDATA_RADIUS];
    std::vector<std::string> said;
    // The failure may be told in a message box or on stderr. Both are caught here and joined
    // below, and either will do.
    vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox& box) {
        said.push_back(box.text);
        return IDOK;
    });
    ::testing::internal::CaptureStderr();
    // Two coincident points: no circle, moved a pixel or not.
    moveBy(second, -100, 60);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(objectOf(*circle)->GetBoundRect(), before);
    // The measured value must be kept along with the drawn circle, or the two would disagree.
    EXPECT_NEAR(circle->values[MDATA_RADIUS], radius, 1e-9);
    const std::string all = err + (said.empty() ? std::string() : said.front());
    EXPECT_NE(all.find("fit"), std::string::npos) << all;
}

TEST_F(DerivedTools, TheAngleToolMakesTheAngleOfItsTwoNewLines)
{
    state->currentTool = kKindAngle;
    MeasurementFeature* first = make(line(100, 200, 300, 200));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->kind, kKindLine);
    // The second line starts at the first one's left end and runs straight up, so the angle is a
    // right one with its vertex at (100, 200). The call returns the angle, not the line just
    // drawn.
    MeasurementFeature* angle = make(line(100, 200, 100, 40));
    ASSERT_NE(angle, nullptr);
    ASSERT_EQ(angle->kind, kKindAngle);
    ASSERT_EQ(angle->sources.size(), 2u);
    EXPECT_EQ(angle->sources[0], first);
    const double a = angle->values[MDATA_ANGLE];
    // The same corner measures 90 or 270 depending on the direction it is turned through, and
    // either is accepted.
    EXPECT_TRUE(std::abs(a - 90) < 1e-6 || std::abs(a - 270) < 1e-6) << a;
    CkGraphObj* o = objectOf(*angle);
    ASSERT_TRUE(o->IsKindOf(RUNTIME_CLASS(CkGraphObjPoly)));
    EXPECT_EQ(o->GetShape(), 12);
    // The mark lies on its arc around the vertex.
    const std::vector<CPoint> mark = pointsOf(o);
    ASSERT_GE(mark.size(), 2u);
    EXPECT_LE(mark.size(), 300u);
    // The radius is the feature's own value, so the test fixes the mark's centre but not its size.
    for (const CPoint& p : mark)
        EXPECT_NEAR(std::hypot(p.x - 100.0, p.y - 200.0), angle->angleMark.radius, 1.5);
    EXPECT_TRUE(state->collected.empty());
}

TEST_F(DerivedTools, TheDistanceAndTheThicknessOnItFollowEveryMoveOfTheLine)
{
    MeasurementFeature* base = makeLine(100, 100, 300, 100);
    MeasurementFeature* spot = makePoint(200, 180);
    MeasurementFeature* roof = makeLine(150, 40, 250, 40);
    ASSERT_TRUE(base && spot && roof);
    MeasurementFeature* distance = derive(kKindDistance, base, spot);
    ASSERT_NE(distance, nullptr);
    ASSERT_EQ(distance->kind, kKindDistance);
    EXPECT_EQ(objectOf(*distance)->GetShape(), 11);
    // The thickness is derived from the distance, itself a derived feature. Moving the base
    // therefore has to update two levels, the distance before the thickness.
    MeasurementFeature* thickness = derive(kKindCThickness, distance, roof);
    ASSERT_NE(thickness, nullptr);

    struct Move {
        int dx, dy;
    };
    // The moves add up to (-110, 20), leaving the base from x = -10 to 190 at y = 120. The move by
    // (110, -20) after the loop undoes exactly that. The first entry moves nothing and checks the
    // starting values.
    const Move moves[] = {{0, 0}, {0, -20}, {40, 10}, {-150, -30}, {0, 60}};
    measoracle::Oracle oracle("derived.py");
    std::vector<size_t> asked;
    // These follow the base's ends through the moves, so each request describes the position after
    // that move.
    int x0 = 100, y0 = 100, x1 = 300, y1 = 100;
    for (const Move& m : moves) {
        x0 += m.dx, x1 += m.dx, y0 += m.dy, y1 += m.dy;
        asked.push_back(oracle.Ask(question("segpoint", {x0, y0, x1, y1, 200, 180})));
    }
    // One run answers the requests for all five positions, before the base has been moved at all.
    RUN_MEAS_ORACLE(oracle);
    for (size_t i = 0; i < std::size(moves); ++i) {
        SCOPED_TRACE(i);
        moveBy(objectOf(*base), moves[i].dx, moves[i].dy);
        const std::vector<double> want = oracle.Answer(asked[i]);
        // The answers are the smallest, largest and centre distance from the base segment to the
        // point.
        EXPECT_NEAR(distance->values[MDATA_MINDIST], want[0], 1e-9);
        EXPECT_NEAR(distance->values[MDATA_MAXDIST], want[1], 1e-9);
        EXPECT_NEAR(distance->values[MDATA_CTRDIST], want[2], 1e-9);
        // The distance's line joins the centres of its two features.
        const std::vector<CPoint> ends = pointsOf(objectOf(*distance));
        // Both ends are compared exactly: the line has to be redrawn with each move, not just its
        // values recomputed.
        EXPECT_EQ(ends[0], objectOf(*base)->GetCenterPoint());
        EXPECT_EQ(ends[1], objectOf(*spot)->GetCenterPoint());
    }
    // Back to y = 100 from x = 100 to 300: the distance's segment runs
    // down x = 200 from 100 to 180, 60 px below the roof at y = 40.
    moveBy(objectOf(*base), 110, -20);
    EXPECT_NEAR(distance->values[MDATA_MINDIST], 80, 1e-9);
    EXPECT_NEAR(thickness->values[MDATA_MINDIST], 60, 1e-9);
    // 40 px up: the segment starts at y = 60, 20 px below the roof.
    moveBy(objectOf(*base), 0, -40);
    EXPECT_NEAR(distance->values[MDATA_MINDIST], 120, 1e-9);
    EXPECT_NEAR(thickness->values[MDATA_MINDIST], 20, 1e-9);
}

TEST_F(DerivedTools, ThePerpendicularSeriesMeasuresEachPointFromItsBase)
{
    state->currentTool = kKindPerpDistance;
    MeasurementFeature* base = make(line(50, 200, 350, 220));
    ASSERT_NE(base, nullptr);
    // The line drawn with this tool becomes a reference line and not an ordinary line feature.
    EXPECT_EQ(base->kind, kKindReferenceLine);
    EXPECT_NE(state->rubberBand, 0);
    const int points[][2] = {{100, 100}, {300, 250}};
    measoracle::Oracle oracle("derived.py");
    std::vector<size_t> asked;
    for (const auto& p : points)
        asked.push_back(oracle.Ask(question("perp", {50, 200, 350, 220, p[0], p[1]})));
    RUN_MEAS_ORACLE(oracle);
    std::vector<MeasurementFeature*> distances;
    for (size_t i = 0; i < std::size(points); ++i) {
        // The call returns the distance. The measured point is a feature of its own as well, so
        // two points add four features.
        MeasurementFeature* d = make(point(points[i][0], points[i][1], 16));
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->kind, kKindPerpDistance);
        EXPECT_EQ(d->sources.front(), base);
        EXPECT_NEAR(d->values[MDATA_PERPDIST], oracle.Answer(asked[i])[0], 1e-6);
        // The base stays for the next point, with a new preview.
        ASSERT_EQ(state->collected.size(), 1u);
        // The base's ID is collected again after each distance, which is what lets the next point
        // be measured without drawing a new base.
        EXPECT_EQ(state->collected.front(), base->id);
        EXPECT_NE(state->rubberBand, 0);
        distances.push_back(d);
    }
    EXPECT_EQ(countKind(kKindPerpDistance), 2);
    EXPECT_EQ(countKind(kKindPerpPoint), 2);
    state->perpSeries = true;
    // The ID is saved because ending the series sets state->rubberBand to 0, and the object could
    // not be looked up afterwards.
    const long band = state->rubberBand;
    // The right button ends the series: preview, collected base and the series flag go, while the
    // distances already measured stay in the document.
    EXPECT_TRUE(RightButtonRule(*task));
    EXPECT_EQ(overlay->GetObjectA(band), nullptr);
    EXPECT_FALSE(state->perpSeries);
    EXPECT_TRUE(state->collected.empty());
    EXPECT_EQ(state->rubberBand, 0);
    EXPECT_TRUE(holds(distances[0]) && holds(distances[1]));
}

TEST_F(DerivedTools, AZeroLengthBaseIsKeptOnlyWhenTheUserGoesOn)
{
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        state->collected.clear();
        state->currentTool = kKindPerpDistance;
        std::string caption;
        vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox& box) {
            caption = box.caption;
            return answer;
        });
        // Both ends are the same point, so the base has no direction for a perpendicular, and the
        // tool asks before accepting it.
        CkGraphObj* o = line(120, 120, 120, 120);
        // After a no the drawn object is gone, so its ID has to be read beforehand.
        const long id = o->GetID();
        MeasurementFeature* base = make(o);
        EXPECT_EQ(caption, "垂線長");
        if (answer == IDNO) {
            // A no gives no feature and removes the drawn line too, so nothing without a feature
            // is left on the image.
            EXPECT_EQ(base, nullptr);
            EXPECT_EQ(overlay->GetObjectA(id), nullptr);
            EXPECT_EQ(countKind(kKindReferenceLine), 0);
        } else {
            ASSERT_NE(base, nullptr);
            EXPECT_EQ(base->kind, kKindReferenceLine);
        }
    }
}

TEST_F(DerivedTools, TheThicknessDisplayModeShowsItsLines)
{
    struct Case {
        int mode;
        bool first, second;
    };
    // Mode 0 shows the first line, 1 the second and 2 both.
    const Case cases[] = {{0, true, false}, {1, false, true}, {2, true, true}};
    MeasurementFeature* a = makeLine(50, 100, 350, 100);
    MeasurementFeature* b = makeLine(50, 160, 350, 190);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The mode is set before the feature is derived, since it decides the visibility its lines
        // start with. Each pass derives a new thickness from the same two lines.
        state->options.thicknessMode = c.mode;
        MeasurementFeature* t = derive(kKindVThickness, a, b);
        ASSERT_NE(t, nullptr);
        CkGraphObj* first = objectOf(*t, 0);
        CkGraphObj* second = objectOf(*t, 1);
        // Both objects exist in all three modes. The mode clears the visible style of a line and
        // does not leave the line out.
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->GetShape(), 11);
        EXPECT_EQ(second->GetShape(), 11);
        EXPECT_EQ((first->GetStyle() & GOS_VISIBLE) != 0, c.first);
        EXPECT_EQ((second->GetStyle() & GOS_VISIBLE) != 0, c.second);
    }
}

TEST_F(DerivedTools, EligibilityOfParentsByTool)
{
    struct Case {
        int tool;
        std::vector<int> eligible;
    };
    // The centre thickness refuses kinds 0, 6 and 17 of the 22 that the distance accepts.
    const Case cases[] = {
        {kKindLineAngle, {1, 7, 9, 16}},
        {kKindHThickness, {1, 4, 7, 9, 16}},
        {kKindVThickness, {1, 4, 7, 9, 16}},
        {kKindCThickness, {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21}},
        {kKindDistance, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
    };
    for (const Case& c : cases) {
        // Every kind is tried, not just the listed ones, so a new kind that a tool should take has
        // to be added to its row.
        for (int kind = 0; kind < kKindCount; ++kind) {
            // The feature belongs to no document and has nothing but its kind set, so the answer
            // must come from the kind.
            MeasurementFeature f;
            f.kind = kind;
            const bool want = std::find(c.eligible.begin(), c.eligible.end(), kind) != c.eligible.end();
            EXPECT_EQ(EligibleForTool(c.tool, &f), want) << c.tool << " " << kind;
        }
        // A missing feature is refused by all five tools and must not be dereferenced.
        EXPECT_FALSE(EligibleForTool(c.tool, nullptr));
    }
}

TEST_F(DerivedTools, TheMeasurementTextWritesTheSelectedValuesWithTheirUnits)
{
    MeasurementFeature* length = makeLine(10, 10, 60, 10);
    // The line runs from (100, 100) up to (100, 50). An upright line reads 0 degrees, as the text
    // below expects.
    MeasurementFeature* upright = makeLine(100, 100, 100, 50);
    ASSERT_TRUE(length && upright);
    length->selected = true;
    // The data code picks which of a feature's values is written, here the length of 60 - 10 = 50
    // pixels.
    length->SetDataCode(MDATA_LEN);
    upright->selected = true;
    upright->SetDataCode(MDATA_ANGLE);
    state->currentTool = kKindWriteValues;
    EXPECT_TRUE(RightButtonRule(*task));
    CkGraphObj* text = overlay->GetObjectA(GO_NOLABELS, 0, RUNTIME_CLASS(CkGraphObjText), kShapeValueText);
    ASSERT_NE(text, nullptr);
    // Each selected feature gets a line of its own with name, value and unit, in the order they
    // were made and ended by CR LF, the last one too.
    EXPECT_EQ(std::string(static_cast<CkGraphObjText*>(text)->GetText()),
        length->name + " = 50 ﾋﾟｸｾﾙ\r\n" + upright->name + " = 0 度\r\n");
    // Written again, the same text object takes the new values.
    upright->selected = false;
    state->currentTool = kKindWriteValues;
    EXPECT_TRUE(RightButtonRule(*task));
    EXPECT_EQ(overlay->GetObjCount(GO_NOLABELS, RUNTIME_CLASS(CkGraphObjText), kShapeValueText), 1);
    // The pointer is the same as before, so the object was reused and not deleted and made again.
    // Its old text is replaced, not added to.
    EXPECT_EQ(overlay->GetObjectA(GO_NOLABELS, 0, RUNTIME_CLASS(CkGraphObjText), kShapeValueText), text);
    EXPECT_EQ(std::string(static_cast<CkGraphObjText*>(text)->GetText()), length->name + " = 50 ﾋﾟｸｾﾙ\r\n");
}

// In a calibrated image the values are in its unit, areas in its square.
TEST_F(DerivedTools, TheMeasurementTextUsesTheCalibratedUnit)
{
    MeasurementFeature* length = makeLine(10, 10, 60, 10);
    state->currentTool = kKindRect;
    // The lambda is called on the spot. It draws the rectangle, and finished hands it on to make.
    MeasurementFeature* box = make([&] {
        CkGraphObj* o = overlay->CreateObj(RUNTIME_CLASS(CkGraphObjRect), 0, TRUE);
        overlay->AddObj(o);
        o->MoveObjTo(CPoint(100, 100), FALSE, FALSE);
        o->MoveHandleTo(5, CPoint(140, 130), FALSE, FALSE);
        return finished(o);
    }());
    ASSERT_TRUE(length && box);
    OPXCAL calibration = OpxCalCreateSpatial();
    ASSERT_NE(calibration, nullptr);
    char unit[] = "µm";
    ASSERT_EQ(OpxCalSpatialAttr(calibration, OPXCAL_SP_SET_UNIT, 0, 0, unit), 0);
    // Both axes get 0.5 units per pixel, so the length of 50 px becomes 25.
    for (int axis : {0, 1}) {
        double size = 0.5;
        ASSERT_EQ(OpxCalSpatialAttr(calibration, OPXCAL_SP_SET_PIXEL_SIZE, axis, 0, &size), 0);
    }
    ASSERT_EQ(OpxCalSetSpatial(image, calibration), 0);
    ASSERT_NE(ActiveOverlay(*task, false), nullptr);
    length->selected = true;
    length->SetDataCode(MDATA_LEN);
    box->selected = true;
    box->SetDataCode(MDATA_AREA);
    state->currentTool = kKindWriteValues;
    WriteValueText(*task, false);
    CkGraphObj* text = overlay->GetObjectA(GO_NOLABELS, 0, RUNTIME_CLASS(CkGraphObjText), kShapeValueText);
    ASSERT_NE(text, nullptr);
    const std::string written = static_cast<CkGraphObjText*>(text)->GetText();
    const std::string first = length->name + " = 25 µm\r\n";
    // The text must begin with the whole length line, name, value and unit.
    EXPECT_EQ(written.substr(0, first.size()), first) << written;
    // The three extra characters are the " = " after the name. The area's number is not checked,
    // just its name and its unit.
    EXPECT_EQ(written.substr(first.size(), box->name.size() + 3), box->name + " = ") << written;
    const std::string area = " µm^2\r\n";
    EXPECT_EQ(written.substr(written.size() - area.size()), area) << written;
    // The calibration is taken off the image before it is freed, so the image cannot refer to
    // freed memory.
    OpxCalSetSpatial(image, nullptr);
    OpxCalFreeSpatial(calibration);
}

TEST_F(DerivedTools, TheMeasurementTextAsksWhenNothingIsSelected)
{
    // The line exists but its selected flag is not set, so there is no value to write without
    // asking.
    makeLine(10, 10, 60, 10);
    std::string caption;
    vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox& box) {
        caption = box.caption;
        return IDNO;
    });
    state->currentTool = kKindWriteValues;
    // The click counts as handled although the answer was no and no text was made.
    EXPECT_TRUE(RightButtonRule(*task));
    EXPECT_FALSE(caption.empty());
    EXPECT_EQ(overlay->GetObjectA(GO_NOLABELS, 0, RUNTIME_CLASS(CkGraphObjText), kShapeValueText), nullptr);
}

// A best-fit circle of radius about 100000 px through three nearly
// collinear points: the ellipse's extreme coordinates pass far beyond
// 16384, and the window shows the true circle clipped at its edge.
TEST_F(DerivedTools, AHugeBestFitCircleIsDrawnTrueAndClippedAtTheWindow)
{
    state->currentTool = kKindBestFitCircle;
    // The middle point lies 1 px above the chord of the outer two, whose half length is 447 px.
    // The radius is therefore (447 * 447 + 1) / 2 = 99905 px, with the centre far below the
    // window.
    make(point(-247, 151));
    make(point(200, 150));
    MeasurementFeature* circle = make(point(647, 151));
    ASSERT_NE(circle, nullptr);
    ASSERT_EQ(circle->kind, kKindBestFitCircle);
    const CRect box = objectOf(*circle)->GetBoundRect();
    // The true width is about 199810 px, so a box limited to 16-bit coordinates would fail here.
    EXPECT_GT(box.Width(), 100000);
    EXPECT_NEAR(box.top, 150, 1);
    // Objects of shape 3 are hidden so that no point mark covers the circle's top, where the
    // pixels are counted. The middle point lies right on it.
    for (CkGraphObj* fp : overlay->GetObjList())
        if (fp->GetShape() == 3)
            fp->ModifyStyle(GOS_VISIBLE, 0);
    // Pure red makes the circle's pixels easy to tell from the rest of the window.
    objectOf(*circle)->SetPenColor(RGB(255, 0, 0));
    objectOf(*circle)->SetPenWidth(1);
    HDC dc = GetDC(view);
    ASSERT_NE(dc, nullptr);
    overlay->Draw(dc, GOD_WINDOW);
    ReleaseDC(view, dc);
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(vtsys::harness::windowImageBGRA(view, pixels, w, h));
    // Positions outside the window count as not red, so the loops may ask for them without reading
    // past the buffer. Red sits in bits 16 to 23 of a BGRA pixel, and the comparison also needs
    // the top byte to be 0.
    auto red = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && pixels[size_t(y) * size_t(w) + size_t(x)] == 0xFF0000u;
    };
    // Along the window, the circle's top runs within a pixel of y = 150
    // (image and window pixels coincide at 100 %), and nothing else is red.
    int onTop = 0, elsewhere = 0;
    // At the far side of these 400 columns, 200 px from the top point, the circle has dropped by
    // 200 * 200 / (2 * 99905) = 0.2 px, so it should look like a straight row.
    for (int x = 0; x < std::min(w, 400); ++x) {
        CPoint at(x, 150);
        overlay->DocToClient(at, GOD_WINDOW);
        bool near = false;
        // Five rows around y = 150 are searched, and a column counts once however many of them are
        // red.
        for (int dy = -2; dy <= 2; ++dy)
            near = near || red(at.x, at.y + dy);
        onTop += near ? 1 : 0;
        for (int y = 0; y < std::min(h, 300); ++y) {
            CPoint p(x, y);
            overlay->DocToClient(p, GOD_WINDOW);
            // The same five rows are left out here, so no pixel of the circle's top is counted as
            // stray.
            if (std::abs(y - 150) > 2 && red(p.x, p.y))
                ++elsewhere;
        }
    }
    // Two columns may lack a red pixel. A circle drawn with cut-off coordinates would curve away
    // from the row and miss many more.
    EXPECT_GE(onTop, std::min(w, 400) - 2);
    EXPECT_EQ(elsewhere, 0);
}

} // namespace
} // namespace meastest
