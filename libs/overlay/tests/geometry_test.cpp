// Geometry: zoom conversion, handles, squaring, hit tests, regions, circles.
#include "ovr_fixture.h"

#include <cmath>
#include <random>

using namespace ovrtest;

namespace {

// DocToStat: trunc(z * v) / 100 (integer division); StatToDoc: trunc((1/z) * 100v).
TEST_F(OverlayTest, ZoomConversionTable)
{
    CkGraphObjRect* obj = add<CkGraphObjRect>(CPoint(0, 0), CSize(5, 5));
    // With the flag off, the conversions apply the zoom. With it on, they leave values alone, as
    // the end of this test shows.
    obj->SetZoomFlag(FALSE);
    for (double z : {50.0, 100.0, 200.0, 300.0}) {
        m_overlay->SetZoom(z, FALSE);
        // Odd and negative values tell truncation from rounding down: at zoom 50, -7 gives
        // trunc(-350) / 100 = -3, where rounding down would give -4.
        for (int v : {0, 1, 3, 5, 7, 9, -7, 101}) {
            CPoint p(v, v);
            obj->DocToStat(p);
            EXPECT_EQ(p.x, static_cast<LONG>(std::trunc(z * v)) / 100) << z << " " << v;
            CPoint q(v, v);
            obj->StatToDoc(q);
            // The expected value multiplies by the reciprocal of the zoom, in the same order as
            // the formula above, so that floating-point rounding just below a whole number
            // truncates alike on both sides. At zoom 200, 7 gives 3.5 and so 3.
            EXPECT_EQ(q.x, static_cast<LONG>(std::trunc((1.0 / z) * (100.0 * v)))) << z << " " << v;
        }
    }
    // Fixed numbers beside the computed table: at zoom 200 a document point doubles, (3, 5) to (6,
    // 10), and a screen point halves and truncates, (7, 9) to (3, 4).
    m_overlay->SetZoom(200.0, FALSE);
    CPoint a(3, 5);
    obj->DocToStat(a);
    EXPECT_EQ(a, CPoint(6, 10));
    CPoint b(7, 9);
    obj->StatToDoc(b);
    EXPECT_EQ(b, CPoint(3, 4));
    // Objects that scale with the image keep their values, except forced sizes.
    obj->SetZoomFlag(TRUE);
    CPoint c(7, 9);
    obj->StatToDoc(c);
    EXPECT_EQ(c, CPoint(7, 9));
    CSize s(7, 9);
    // TRUE forces the conversion in spite of the zoom flag, so the size is halved although the
    // point just before was not.
    obj->StatToDoc(s, TRUE);
    EXPECT_EQ(s, CSize(3, 4));
}

// SetZoom answers the zoom that was in force before the call. Zero leaves 100 in place and so
// answers 100; -200 also answers 100, the old value, and is stored as 200.
TEST_F(OverlayTest, SetZoomIgnoresZeroAndStoresMagnitude)
{
    EXPECT_EQ(m_overlay->SetZoom(0.0, TRUE), 100.0);
    EXPECT_EQ(m_overlay->GetZoom(), 100.0);
    EXPECT_EQ(m_overlay->SetZoom(-200.0, FALSE), 100.0);
    EXPECT_EQ(m_overlay->GetZoom(), 200.0);
}

// One row of the squaring table. Sizes are signed: a negative width or height means the box runs
// left or up from its first corner. Handle 1 is that first corner and handle 5 the one diagonally
// opposite.
struct SquareCase {
    CSize size;
    int handle;
    CSize expected;
    CPoint fixedCorner; // the handle point that must not move
    int fixedHandle;
};

class BoxSquaring : public OverlayTest, public ::testing::WithParamInterface<SquareCase> { };

TEST_P(BoxSquaring, ShiftDragSquaresWithTheOppositeCornerFixed)
{
    const SquareCase& c = GetParam();
    CkGraphObjRect* box = add<CkGraphObjRect>(CPoint(100, 100), c.size);
    ASSERT_EQ(box->GetSize(), c.size);
    // The handle is dragged to the point where it already is, so any change of size comes from the
    // squaring and not from the drag.
    const CPoint target = box->GetHandlePoint(c.handle);
    // The key event has to be pumped before the move, so that the shift key counts as held when
    // MoveHandleTo looks. It is released and pumped again afterwards, or later moves would be
    // squared too.
    vtsys::harness::keyDown(VK_SHIFT);
    vtsys::harness::pumpPending();
    EXPECT_EQ(box->MoveHandleTo(c.handle, target, FALSE, TRUE), 1);
    vtsys::harness::keyUp(VK_SHIFT);
    vtsys::harness::pumpPending();
    EXPECT_EQ(box->GetSize(), c.expected);
    EXPECT_EQ(box->GetHandlePoint(c.fixedHandle), c.fixedCorner);
    // One finished move sends one notification, and its value carries the number of the dragged
    // handle.
    EXPECT_EQ(codes(), std::vector<UINT>({OVN_HANDLEMOVED}));
    EXPECT_EQ(notes()[0].value, c.handle);
}

// The shorter side decides and each side keeps its sign: (-100, 40) becomes (-40, 40). In the
// second row the box spans (100, 100) to (200, 140), and dragging handle 1 puts that corner at
// (160, 100) while (200, 140) stays. A width of zero makes the square empty.
INSTANTIATE_TEST_SUITE_P(Table, BoxSquaring,
    ::testing::Values(SquareCase {CSize(100, 40), 5, CSize(40, 40), CPoint(100, 100), 1},
        SquareCase {CSize(100, 40), 1, CSize(40, 40), CPoint(200, 140), 5},
        SquareCase {CSize(-100, 40), 5, CSize(-40, 40), CPoint(100, 100), 1},
        SquareCase {CSize(40, 100), 5, CSize(40, 40), CPoint(100, 100), 1},
        SquareCase {CSize(-100, -40), 5, CSize(-40, -40), CPoint(100, 100), 1},
        SquareCase {CSize(0, 40), 5, CSize(0, 0), CPoint(100, 100), 1}));

// An edge handle could change only one side and break the square, so the move is accepted with 1
// but the size stays. Its cursor is the plain arrow for the same reason. The answer 0 is for a
// number such as 10 that is no handle of the box.
TEST_F(OverlayTest, EdgeHandlesDoNotMoveWhileSquare)
{
    CkGraphObjRect* box = add<CkGraphObjRect>(CPoint(0, 0), CSize(100, 40));
    box->SetSquare(TRUE);
    EXPECT_EQ(box->MoveHandleTo(2, CPoint(50, -30), FALSE, FALSE), 1);
    EXPECT_EQ(box->GetSize(), CSize(100, 40));
    EXPECT_EQ(box->GetHandleCursor(2), LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(box->MoveHandleTo(10, CPoint(0, 0), FALSE, FALSE), 0);
}

// Handle 2 is the middle of the side at the first corner's y, handle 8 the middle of the side at
// its x. Halving drops the fraction toward zero: 10 + (-5 / 2) = 8, where rounding down would give
// 7, and 10 + 3 / 2 = 11.
TEST_F(OverlayTest, HandleMidpointsTruncateTowardZero)
{
    CkGraphObjRect* box = add<CkGraphObjRect>(CPoint(10, 10), CSize(-5, 3));
    EXPECT_EQ(box->GetHandlePoint(2), CPoint(8, 10));
    EXPECT_EQ(box->GetHandlePoint(8), CPoint(10, 11));
}

TEST_F(OverlayTest, LengthsOfBoxesAndCircles)
{
    CkGraphObjRect* rect = add<CkGraphObjRect>(CPoint(0, 0), CSize(10, 20));
    // The length of a box is its outline: 2 * (10 + 20) = 60.
    EXPECT_DOUBLE_EQ(rect->GetLength(), 60.0);
    CkGraphObjEllipse* ellipse = add<CkGraphObjEllipse>(CPoint(0, 0), CSize(10, 20));
    const double a = 5, b = 10;
    // An ellipse has no simple exact formula for its outline, so Ramanujan's approximation is used
    // with the half axes 5 and 10: pi * (45 - sqrt(25 * 35)), about 48.44.
    EXPECT_NEAR(ellipse->GetLength(), M_PI * (3 * (a + b) - std::sqrt((3 * a + b) * (a + 3 * b))), 1e-9);
    EXPECT_NEAR(ellipse->GetLength(), 48.44, 0.01);

    // As created, the first point is the centre and the second lies on the rim. The distance of
    // (30, 40) is 50, so the bounds reach 50 to each side of (100, 100).
    CkGraphObjCircle2Point* circle = add<CkGraphObjCircle2Point>(CPoint(100, 100), CSize(30, 40));
    EXPECT_EQ(circle->GetBoundRect(), CRect(50, 50, 150, 150));
    EXPECT_NEAR(circle->GetLength(), 100 * M_PI, 1e-9);
    CPoint centre;
    long r = 0;
    circle->GetCircle(centre, r);
    EXPECT_EQ(r, 50);
    // The same two points are now the ends of a diameter: the centre is (115, 120) and the radius
    // 25, which gives the bounds (90, 95) to (140, 145).
    circle->SetCircleType(C2P_DIAMETER);
    EXPECT_EQ(circle->GetBoundRect(), CRect(90, 95, 140, 145));
    // An odd diameter loses its half: the points are 5 apart, and 2.5 becomes a radius of 2.
    CkGraphObjCircle2Point* odd = add<CkGraphObjCircle2Point>(CPoint(0, 0), CSize(3, 4));
    odd->SetCircleType(C2P_DIAMETER);
    odd->GetCircle(centre, r);
    EXPECT_EQ(r, 2);
    CPoint p;
    // GetPoint and GetHandlePoint differ for the same number: the first answers the lower right
    // corner of the bounds, the second the point the user drags, (100 + 30, 100 + 40).
    EXPECT_EQ(circle->GetPoint(2, p), 1);
    EXPECT_EQ(p, CPoint(140, 145));
    EXPECT_EQ(circle->GetHandlePoint(2), CPoint(130, 140));
}

// Hit boxes: 7 x 7 pixels around each handle point, lowest handle first.
TEST_F(OverlayTest, HitTestFindsHandlesAtTheirEdges)
{
    // The view and the overlay are set to the same zoom, so that the handle boxes in window pixels
    // and the image points given to HitTest agree.
    viewZoom() = 200;
    m_overlay->SetZoom(200.0, FALSE);
    CkGraphObjRect* box = add<CkGraphObjRect>(CPoint(10, 10), CSize(20, 10));
    // Handle 5 at image (30, 20) = window (60, 40): box (57..63, 37..43).
    EXPECT_EQ(box->GetHandleRect(5), CRect(57, 37, 64, 44));
    EXPECT_EQ(box->HitTest(CPoint(30, 20)), 5);
    // The line's ends are one image unit apart, which is two window pixels at this zoom, so their
    // 7-pixel boxes share most of their area.
    CkGraphObjLine* line = add<CkGraphObjLine>(CPoint(50, 50), CSize(1, 0));
    EXPECT_EQ(line->HitTest(CPoint(50, 50)), 1); // both boxes overlap: the lowest wins
    // Without the hit-test style the same point that found handle 5 finds nothing, and the answer
    // is 0.
    box->ModifyStyle(GOS_HITTEST, 0);
    EXPECT_EQ(box->HitTest(CPoint(30, 20)), 0);
}

TEST_F(OverlayTest, RegionsOfEachKindAtTheirEdges)
{
    CkGraphObjRect* rect = add<CkGraphObjRect>(CPoint(100, 100), CSize(50, 30));
    // The right and bottom edges are exclusive: the box covers x 100 to 149 and y 100 to 129, so
    // its last pixel is hit and column 150 is not.
    EXPECT_TRUE(rect->Intersects(CRect(149, 129, 150, 130)));
    EXPECT_FALSE(rect->Intersects(CRect(150, 100, 151, 101)));
    CkGraphObjEllipse* ellipse = add<CkGraphObjEllipse>(CPoint(200, 100), CSize(50, 50));
    // The centre is (225, 125), well inside. The miss below lies within the bounding box but
    // outside the curve, so a test of the bounds alone would not do.
    EXPECT_TRUE(ellipse->Intersects(CRect(224, 125, 226, 127)));
    EXPECT_FALSE(ellipse->Intersects(CRect(201, 101, 203, 103))); // the corner lies outside
    // Pen 1: half-width (1 + 1) / 2 + 3 = 4 on each side of a segment.
    CkGraphObjLine* line = add<CkGraphObjLine>(CPoint(0, 200), CSize(100, 0));
    EXPECT_TRUE(line->Intersects(CRect(50, 203, 51, 204)));
    EXPECT_FALSE(line->Intersects(CRect(50, 205, 51, 206)));
    // Centre (300, 300), radius 20. The pixel at y 281 is just inside the top, while (285, 285) is
    // about 21 away from the centre and misses.
    CkGraphObjCircle2Point* circle = add<CkGraphObjCircle2Point>(CPoint(300, 300), CSize(0, 20));
    EXPECT_TRUE(circle->Intersects(CRect(300, 281, 301, 282)));
    EXPECT_FALSE(circle->Intersects(CRect(285, 285, 286, 286)));
}

TEST_F(OverlayTest, RegionsOfEmptyObjects)
{
    // A click-sized box: (pen + 1) / 2 + 3 units on each side of the point.
    CkGraphObjRect* rect = add<CkGraphObjRect>(CPoint(100, 100));
    ASSERT_TRUE(rect->IsEmpty());
    rect->SetPenWidth(3);
    // This comes to 5 for a pen of 3, so the region covers 95 to 104 both ways. The four checks
    // sit on either side of these edges: 95 and 104 are hit, 94 and 105 are not.
    const LONG t = (3 + 1) / 2 + 3;
    EXPECT_TRUE(rect->Intersects(CRect(100 - t, 100 - t, 100 - t + 1, 100 - t + 1)));
    EXPECT_FALSE(rect->Intersects(CRect(100 - t - 1, 100, 100 - t, 101)));
    EXPECT_TRUE(rect->Intersects(CRect(100 + t - 1, 100, 100 + t, 101)));
    EXPECT_FALSE(rect->Intersects(CRect(100 + t, 100, 100 + t + 1, 101)));
    // An empty line is the square point +-3.
    CkGraphObjLine* line = add<CkGraphObjLine>(CPoint(200, 200));
    // The region runs from 197 up to, but not including, 203, so the first pixel hits and 203
    // misses.
    EXPECT_TRUE(line->Intersects(CRect(197, 197, 198, 198)));
    EXPECT_FALSE(line->Intersects(CRect(203, 200, 204, 201)));
}

// The region alone decides: the hit test as it is without any shortcut.
bool regionMeets(CkGraphObj* obj, CRect r)
{
    // The style has to be asked here because the region says nothing about it, and Intersects
    // refuses objects without it.
    if (!obj->IsStyle(GOS_HITTEST))
        return false;
    // A mirrored box is turned upright first, as Intersects does with its own argument. Only the
    // local copy changes.
    r.NormalizeRect();
    CRgn rgn;
    obj->GetRgn(rgn);
    // An object that yields no region counts as a miss.
    return rgn.GetSafeHandle() != nullptr && rgn.RectInRegion(&r);
}

// Objects of every kind: empty, flat, mirrored, thick pens, rounded corners
// larger than the box, both circle types, and objects that keep their size
// on the screen (compared at zooms other than 100).
class HitShortcut : public OverlayTest {
protected:
    std::vector<CkGraphObj*> objects()
    {
        struct Kind {
            const CRuntimeClass* cls;
            CPoint pos;
            CSize size;
            int pen;
            BOOL scales;
        };
        // The position of a row matters: further down, its index picks the circle type and the
        // roundness, so a row put in earlier shifts those choices for the rows behind it.
        const Kind kinds[] = {
            {RUNTIME_CLASS(CkGraphObjRect), CPoint(20, 20), CSize(40, 25), 1, TRUE},
            {RUNTIME_CLASS(CkGraphObjRect), CPoint(90, 20), CSize(-30, -12), 9, TRUE},
            {RUNTIME_CLASS(CkGraphObjRect), CPoint(120, 20), CSize(0, 0), 3, TRUE},
            {RUNTIME_CLASS(CkGraphObjRect), CPoint(140, 20), CSize(30, 0), 17, FALSE},
            {RUNTIME_CLASS(CkGraphObjRect), CPoint(200, 20), CSize(2, 40), 1, FALSE},
            {RUNTIME_CLASS(CkGraphObjEllipse), CPoint(20, 80), CSize(37, 23), 1, TRUE},
            {RUNTIME_CLASS(CkGraphObjEllipse), CPoint(100, 110), CSize(-35, -29), 25, FALSE},
            {RUNTIME_CLASS(CkGraphObjEllipse), CPoint(120, 80), CSize(0, 20), 5, TRUE},
            {RUNTIME_CLASS(CkGraphObjRRect), CPoint(150, 80), CSize(41, 33), 1, TRUE},
            {RUNTIME_CLASS(CkGraphObjRRect), CPoint(240, 120), CSize(-40, -30), 7, FALSE},
            {RUNTIME_CLASS(CkGraphObjLine), CPoint(20, 150), CSize(60, 20), 1, TRUE},
            {RUNTIME_CLASS(CkGraphObjLine), CPoint(150, 150), CSize(-50, 35), 31, FALSE},
            {RUNTIME_CLASS(CkGraphObjLine), CPoint(170, 150), CSize(0, 40), 2, FALSE},
            {RUNTIME_CLASS(CkGraphObjLine), CPoint(190, 160), CSize(40, 0), 1, TRUE},
            {RUNTIME_CLASS(CkGraphObjLine), CPoint(250, 160), CSize(0, 0), 11, TRUE},
            {RUNTIME_CLASS(CkGraphObjCircle2Point), CPoint(50, 240), CSize(12, 16), 1, TRUE},
            {RUNTIME_CLASS(CkGraphObjCircle2Point), CPoint(120, 230), CSize(-30, 25), 13, FALSE},
            {RUNTIME_CLASS(CkGraphObjCircle2Point), CPoint(170, 240), CSize(0, 0), 3, TRUE},
            {RUNTIME_CLASS(CkGraphObjText), CPoint(200, 220), CSize(50, 20), 1, TRUE},
            {RUNTIME_CLASS(CkGraphObjText), CPoint(260, 220), CSize(-1, 0), 9, FALSE},
        };
        std::vector<CkGraphObj*> out;
        int i = 0;
        for (const Kind& k : kinds) {
            // The cast is unchecked, so each class in the table has to derive from
            // CkGraphObjRectBase.
            auto* obj = static_cast<CkGraphObjRectBase*>(m_overlay->CreateObj(k.cls, 0, FALSE));
            m_overlay->AddObj(obj);
            obj->MoveObjTo(k.pos, FALSE, FALSE);
            // The handle that sets the size differs by kind, 2 for a line and 5 for a box, so the
            // object is asked for it.
            obj->MoveHandleTo(obj->GetDefaultDragHandle(), k.pos + k.size, FALSE, FALSE);
            obj->SetPenWidth(k.pen);
            obj->SetZoomFlag(k.scales);
            // The circles have the indexes 15, 16 and 17, so the first and last are diameters and
            // the middle one runs from centre to rim. The two rounded boxes, 8 and 9, get a small
            // rounding and one larger than the box.
            if (auto* circle = dynamic_cast<CkGraphObjCircle2Point*>(obj))
                circle->SetCircleType(i % 2 == 0 ? C2P_CENTER_RIM : C2P_DIAMETER);
            if (auto* rounded = dynamic_cast<CkGraphObjRRect*>(obj))
                rounded->SetRoundness(i % 2 == 0 ? CPoint(12, 9) : CPoint(200, 150));
            out.push_back(obj);
            ++i;
        }
        return out;
    }
};

// Skipping the region for boxes outside the shape's reach never changes an
// answer: random boxes of every size and orientation around each object,
// at zooms where objects that keep their screen size shrink and grow.
TEST_F(HitShortcut, IntersectsAnswersAsTheRegionDoes)
{
    const std::vector<CkGraphObj*> list = objects();
    // A fixed seed gives the same boxes on each run, so a failure can be repeated.
    std::mt19937 rng(20261219);
    auto uni = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    for (double zoom : {100.0, 300.0, 50.0, 37.0}) {
        m_overlay->SetZoom(zoom, FALSE);
        for (CkGraphObj* obj : list) {
            SCOPED_TRACE(std::string(obj->GetRuntimeClass()->name) + " at zoom " + std::to_string(zoom));
            CSize size(0, 0);
            if (auto* box = dynamic_cast<CkGraphObjRectBase*>(obj))
                size = box->GetSize();
            // An object that keeps its screen size covers more of the image at a small zoom: at 37
            // it grows by 100 / 37, about 2.7, so three times the size takes it in.
            CRect reach(obj->GetPosition(), obj->GetPosition() + CSize(size.cx * 3, size.cy * 3));
            reach.NormalizeRect();
            // The bounds are joined in because a circle drawn from its centre also reaches back
            // behind its first point. The margin of 30 added after that leaves room for thick pens
            // and for boxes that miss.
            reach.UnionRect(reach, obj->GetBoundRect());
            reach.NormalizeRect();
            reach.InflateRect(30, 30);
            int hits = 0, misses = 0;
            for (int n = 0; n < 300; ++n) {
                const int x = uni(reach.left, reach.right);
                const int y = uni(reach.top, reach.bottom);
                // Mirrored and empty boxes too: Intersects normalises them.
                const CRect box(x, y, x + uni(-12, 12), y + uni(-12, 12));
                const bool expected = regionMeets(obj, box);
                ASSERT_EQ(obj->Intersects(box) != FALSE, expected)
                    << box.left << "," << box.top << " " << box.right << "," << box.bottom;
                (expected ? hits : misses)++;
            }
            // Checked for each object at each zoom, since agreement would prove little if the
            // random boxes had all hit or all missed.
            EXPECT_GT(hits, 0);
            EXPECT_GT(misses, 0);
        }
    }
    // An object without the hit-test style meets nothing.
    list[0]->ModifyStyle(GOS_HITTEST, 0);
    EXPECT_FALSE(list[0]->Intersects(CRect(30, 30, 35, 35)));
}

// The overlay's point search answers the topmost object whose region meets
// the 5 x 5 box at the point, labels and system objects left out.
TEST_F(HitShortcut, ObjectAtAPointIsTheTopmostRegionHit)
{
    const std::vector<CkGraphObj*> list = objects();
    // Giving an object in the middle of the list a label adds a further object to the overlay, one
    // that is not in this list, so the expected answer is searched for in the overlay's own list.
    list[3]->ModifyStyle(0, GOS_LABEL_TOPLEFT); // a label the search must pass over
    std::mt19937 rng(7);
    auto uni = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    for (double zoom : {100.0, 300.0}) {
        m_overlay->SetZoom(zoom, FALSE);
        int found = 0;
        for (int n = 0; n < 1500; ++n) {
            const CPoint pt(uni(-10, 300), uni(-10, 280));
            CkGraphObj* expected = nullptr;
            const auto& all = m_overlay->GetObjList();
            // Runs from the back because later objects lie on top, and stops at the first match.
            // The index is compared before it is lowered, so the object at 0 is still looked at.
            for (size_t i = all.size(); i-- > 0 && expected == nullptr;)
                if (!all[i]->IsCategory(CAT_SYSTEM) && !all[i]->IsCategory(CAT_LABEL)
                    && regionMeets(all[i], CRect(pt.x, pt.y, pt.x + 5, pt.y + 5)))
                    expected = all[i];
            ASSERT_EQ(m_overlay->GetObjectA(pt), expected) << pt.x << "," << pt.y << " zoom " << zoom;
            found += expected != nullptr;
        }
        // Makes sure that enough of the 1500 points hit something; otherwise the test could pass
        // by comparing null with null.
        EXPECT_GT(found, 100);
    }
}

// Moving handle 1 to (0, 0) keeps the end at (30, 40), so the size has to grow to match. Moving
// handle 2 keeps the start and changes only the size. The third argument chooses the notification:
// FALSE reports a finished move, TRUE one still going on.
TEST_F(OverlayTest, LineHandlesKeepTheOtherEnd)
{
    CkGraphObjLine* line = add<CkGraphObjLine>(CPoint(10, 10), CSize(20, 30));
    line->MoveHandleTo(1, CPoint(0, 0), FALSE, FALSE);
    EXPECT_EQ(line->GetHandlePoint(2), CPoint(30, 40));
    EXPECT_EQ(line->GetPosition(), CPoint(0, 0));
    line->MoveHandleTo(2, CPoint(5, 5), TRUE, FALSE);
    EXPECT_EQ(line->GetPosition(), CPoint(0, 0));
    EXPECT_EQ(line->GetSize(), CSize(5, 5));
    EXPECT_EQ(codes(), std::vector<UINT>({OVN_HANDLEMOVED, OVN_HANDLEMOVING}));
    EXPECT_DOUBLE_EQ(line->GetLength(), std::sqrt(50.0));
}

TEST(GraphObjAngles, AngleAndRotation)
{
    // Two equal points have no direction, and the angle is defined as 0. The rotation below is
    // given equal points too, so it turns by nothing and leaves (-6, 3) alone.
    EXPECT_EQ(CkGraphObj::GetAngle(CPoint(3, 3), CPoint(3, 3)), 0.0);
    POINT pts[2] = {{0, 0}, {-6, 3}};
    CkGraphObj::RotatePoints(pts, 2, CPoint(1, 1), CPoint(1, 1));
    EXPECT_EQ(pts[1].x, -6);
    EXPECT_EQ(pts[1].y, 3);
    // An arrow on a segment pointing down has its tail above the end.
    RECT r;
    // At scale 1 the arrow is 6 long and reaches 3 to each side. The first point is the end that
    // carries it, so the rectangle runs from y 4 to 10.
    ASSERT_TRUE(CkGraphObj::DrawLineEnd(GLE_ARROW, CPoint(0, 10), CPoint(0, 0), &r, nullptr, 1.0f));
    EXPECT_EQ(r.top, 10 - 6);
    EXPECT_EQ(r.bottom, 10);
    EXPECT_EQ(r.left, -3);
    EXPECT_EQ(r.right, 3);
    // The diamond stays upright whatever the direction.
    ASSERT_TRUE(CkGraphObj::DrawLineEnd(GLE_DIAMOND, CPoint(0, 0), CPoint(7, 9), &r, nullptr, 1.0f));
    EXPECT_EQ(CRect(r), CRect(-3, -3, 3, 3));
    // An unknown ending number answers FALSE and also clears the rectangle, so nothing is left
    // over from the diamond before.
    EXPECT_FALSE(CkGraphObj::DrawLineEnd(8, CPoint(0, 0), CPoint(1, 1), &r, nullptr, 1.0f));
    EXPECT_TRUE(CRect(r).IsRectNull());
}

// The box has a fill colour, but with no height there is nothing to fill: the row that appears is
// in the black of the pen.
TEST_F(OverlayTest, BoxWithOneSideZeroDrawsAsALine)
{
    Canvas canvas(100, 100);
    CkGraphObjRect* box = add<CkGraphObjRect>(CPoint(10, 20), CSize(50, 0));
    box->SetBrushColor(RGB(0, 255, 0));
    CDC dc(canvas.dc());
    box->Draw(&dc, GOD_WINDOW);
    // One row of pen pixels from x 10 to 59, nothing above or below.
    EXPECT_EQ(canvas.inked(0, 20, 100, 21), 50);
    EXPECT_EQ(canvas.inked(0, 0, 100, 20), 0);
    EXPECT_EQ(canvas.inked(0, 21, 100, 100), 0);
    EXPECT_EQ(canvas.at(30, 20), RGB(0, 0, 0));
}

// With rectangle style 2 the single pixel takes the brush colour, not the pen's.
TEST_F(OverlayTest, EmptyBoxDrawsOnePixel)
{
    Canvas canvas(50, 50);
    CkGraphObjRect* box = add<CkGraphObjRect>(CPoint(10, 10));
    box->SetRectStyle(2);
    box->SetBrushColor(RGB(0, 0, 255));
    CDC dc(canvas.dc());
    box->Draw(&dc, GOD_WINDOW);
    EXPECT_EQ(canvas.inked(0, 0, 50, 50), 1);
    EXPECT_EQ(canvas.at(10, 10), RGB(0, 0, 255));
}

} // namespace
