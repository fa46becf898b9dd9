// The polyline and polygon: building vertex by vertex, the straight
// polyline, lengths, handles and corner drags, regions, drawing, storage.
#include "ovr_fixture.h"

#include <cmath>
#include <cstring>
#include <string>

using namespace ovrtest;

namespace {

// Reads the vertices as image points until GetPoint reports that the index is past the last one.
// GetVertices, by contrast, gives them relative to the object's position.
std::vector<CPoint> absolutePoints(CkGraphObjPoly& poly)
{
    std::vector<CPoint> out;
    CPoint p;
    for (int i = 0; poly.GetPoint(i, p); ++i)
        out.push_back(p);
    return out;
}

class PolyTest : public OverlayTest {
protected:
    // A polygon made from image points, creation done.
    CkGraphObjPoly* poly(std::vector<POINT> points, BOOL closed = FALSE)
    {
        // The object is added to the overlay before it gets its points, because some operations,
        // such as moving a handle, are refused without an overlay.
        auto* obj = static_cast<CkGraphObjPoly*>(m_overlay->CreateObj(RUNTIME_CLASS(CkGraphObjPoly), 0, FALSE));
        m_overlay->AddObj(obj);
        obj->AddPointArray(points.data(), static_cast<int>(points.size()), FALSE);
        obj->SetConnect(closed);
        // Building can send notes itself, for instance when SetConnect closes the polygon.
        // Clearing them here lets a test count just what it causes.
        notes().clear();
        return obj;
    }
};

// One row of the table below. start and end are the ends of the single segment, relative to the
// position, and are (0, 0) when the line is not straight.
struct StraightCase {
    const char* name;
    std::vector<POINT> vertices;
    bool straight;
    CPoint start, end;
};

TEST(PolyStraightness, DirectionsWithinATenthOfARadianMakeOneSegment)
{
    // From (10, 0) to (20, -1) the direction turns by atan(0.1), about 0.0997, just under the
    // limit of 0.1; ending at (20, -2) it turns by about 0.197. A straight line reports its
    // extreme points, ordered left to right or top to bottom: 0, 10, 30, -4 gives -4 to 30. Two
    // vertices are left in the order given.
    const StraightCase cases[] = {
        {"slightly up", {{0, 0}, {10, 0}, {20, -1}}, true, {0, 0}, {20, -1}},
        {"beyond the tolerance", {{0, 0}, {10, 0}, {20, -2}}, false, {0, 0}, {0, 0}},
        // A rightward segment lies at pi; slightly down is near -pi, no wrapping.
        {"slightly down", {{0, 0}, {10, 0}, {20, 1}}, false, {0, 0}, {0, 0}},
        {"running back", {{0, 0}, {10, 0}, {5, 0}}, true, {0, 0}, {10, 0}},
        {"leftward then past the start", {{20, 0}, {10, 0}, {-5, 0}}, true, {-5, 0}, {20, 0}},
        {"vertical", {{0, 0}, {0, 10}, {0, 30}, {0, -4}}, true, {0, -4}, {0, 30}},
        {"two vertices as given", {{5, 5}, {0, 0}}, true, {5, 5}, {0, 0}},
        {"a corner", {{0, 0}, {10, 0}, {10, 10}}, false, {0, 0}, {0, 0}},
    };
    for (const StraightCase& c : cases) {
        SCOPED_TRACE(c.name);
        CkGraphObjPoly poly;
        // These polygons belong to no overlay; the straightness test works on the vertices alone.
        poly.AddPointArray(c.vertices.data(), static_cast<int>(c.vertices.size()), TRUE);
        ASSERT_EQ(poly.GetVertexCount(), static_cast<int>(c.vertices.size()));
        // IsStraight returns a BOOL, so it is turned into a bool before the two are compared.
        EXPECT_EQ(poly.IsStraight() != 0, c.straight);
        EXPECT_EQ(poly.GetSegmentStart(), c.start);
        EXPECT_EQ(poly.GetSegmentEnd(), c.end);
    }
}

TEST_F(PolyTest, RepeatedVertexBreaksAStraightLineUntilNormalised)
{
    auto* p = static_cast<CkGraphObjPoly*>(m_overlay->CreateObj(RUNTIME_CLASS(CkGraphObjPoly), 0, FALSE));
    m_overlay->AddObj(p);
    // The first point makes two equal vertices and the second moves the last of them, so the count
    // goes 2, 2, 3, 4 and the middle point is stored twice.
    for (POINT q : {POINT {100, 100}, POINT {100, 110}, POINT {100, 110}, POINT {100, 120}})
        p->AddPoint(q);
    ASSERT_EQ(p->GetVertexCount(), 4);
    // The two equal vertices form a segment without length, which is enough to make the line not
    // straight. NormalizeObj drops the repeat, and the rest is one vertical segment.
    EXPECT_FALSE(p->IsStraight());
    p->NormalizeObj();
    EXPECT_EQ(p->GetVertexCount(), 3);
    EXPECT_TRUE(p->IsStraight());
    EXPECT_EQ(p->GetSegmentStart(), CPoint(0, 0));
    EXPECT_EQ(p->GetSegmentEnd(), CPoint(0, 20));
}

TEST_F(PolyTest, ClicksAndADoubleClickBuildThePolyline)
{
    const CPoint a(10, 10), b(30, 10), c(30, 40);
    auto* p = static_cast<CkGraphObjPoly*>(m_overlay->CreateObj(RUNTIME_CLASS(CkGraphObjPoly), 0, FALSE));
    m_overlay->AddObj(p);
    notes().clear();
    p->AddPoint(a);
    EXPECT_EQ(p->GetPosition(), a);
    // One click already gives two vertices, the second being the end still to be placed. As both
    // lie in one place, the object still counts as empty.
    EXPECT_EQ(p->GetVertices(), (std::vector<CPoint> {{0, 0}, {0, 0}}));
    EXPECT_TRUE(p->IsEmpty());
    p->AddPoint(b);
    // The second click puts that waiting end in place instead of adding a third vertex.
    EXPECT_EQ(p->GetVertices(), (std::vector<CPoint> {{0, 0}, {20, 0}}));
    p->AddPoint(c); // the first click of the double click
    p->AddPoint(c);
    EXPECT_EQ(p->GetVertices(), (std::vector<CPoint> {{0, 0}, {20, 0}, {20, 30}, {20, 30}}));
    // The last two vertices already equal c, so the count stays at 4. This keeps a double click
    // from piling up vertices.
    p->AddPoint(c); // the double click itself adds nothing
    EXPECT_EQ(p->GetVertexCount(), 4);
    p->NormalizeObj();
    EXPECT_EQ(absolutePoints(*p), (std::vector<CPoint> {a, b, c}));
    // Handles are numbered from 1, so handle 3 is the last of the three vertices left.
    EXPECT_EQ(p->GetDefaultDragHandle(), 3);
    // Neither adding points nor normalising sends a note.
    EXPECT_TRUE(notes().empty());
}

TEST_F(PolyTest, ToolDragsTheLastVertexBetweenClicks)
{
    // As the polygon tool does it: a click adds, the free mouse drags the
    // default handle (the last vertex), a double click ends.
    const CPoint a(10, 10), b(30, 10), c(30, 40);
    auto* p = static_cast<CkGraphObjPoly*>(m_overlay->CreateObj(RUNTIME_CLASS(CkGraphObjPoly), 0, FALSE));
    m_overlay->AddObj(p);
    p->MoveObjTo(a, FALSE, TRUE);
    p->AddPoint(a);
    for (CPoint next : {b, c}) {
        // Dragging brings the last vertex to the next point, and the click there adds a new end on
        // the same spot: a b becomes a b b, which the next drag turns into a b c. The third
        // argument marks a move still under way, the fourth an interactive one.
        EXPECT_EQ(p->MoveHandleTo(p->GetDefaultDragHandle(), next, TRUE, TRUE), 1);
        p->AddPoint(next);
    }
    p->AddPoint(c);
    // Ending on c leaves it stored twice; normalising removes the repeat, so the tool's way gives
    // the same three points as plain clicks.
    p->NormalizeObj();
    EXPECT_EQ(absolutePoints(*p), (std::vector<CPoint> {a, b, c}));
}

TEST_F(PolyTest, EmptinessLengthAndBoundFollowTheVertices)
{
    CkGraphObjPoly none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.GetLength(), 0.0);
    // Even without vertices the handle count is 1, not 0.
    EXPECT_EQ(none.GetHandleCount(), 1);
    CkGraphObjPoly* one = poly({{7, 8}});
    EXPECT_TRUE(one->IsEmpty());
    EXPECT_EQ(one->GetLength(), 0.0);
    EXPECT_EQ(one->GetHandlePoint(1), CPoint(7, 8));
    CkGraphObjPoly* twoEqual = poly({{7, 8}});
    // AddPointArray stored a single vertex. After clearing, AddPoint starts afresh and makes two
    // equal ones, the state after a tool's first click.
    twoEqual->ClearPointArray();
    twoEqual->AddPoint(CPoint(7, 8));
    EXPECT_EQ(twoEqual->GetVertexCount(), 2);
    EXPECT_TRUE(twoEqual->IsEmpty());
    CkGraphObjPoly* square = poly({{10, 10}, {20, 10}, {20, 20}, {10, 20}}, TRUE);
    EXPECT_FALSE(square->IsEmpty());
    // The closing edge is not counted.
    EXPECT_DOUBLE_EQ(square->GetLength(), 30.0);
    // Right and bottom are the largest vertex coordinates themselves, not one past them.
    EXPECT_EQ(square->GetBoundRect(), CRect(10, 10, 20, 20));
    EXPECT_EQ(square->GetColorStyle(), 3u);
    CkGraphObjPoly* open = poly({{0, 0}, {3, 4}, {3, 10}});
    EXPECT_DOUBLE_EQ(open->GetLength(), 5.0 + 6.0);
    EXPECT_EQ(open->GetColorStyle(), 1u);
}

TEST_F(PolyTest, SetConnectNotifiesOnlyAChange)
{
    CkGraphObjPoly* p = poly({{0, 0}, {10, 0}, {10, 10}});
    // poly() has already set the flag to FALSE, so this call changes nothing and must stay silent.
    p->SetConnect(FALSE);
    EXPECT_TRUE(notes().empty());
    p->SetConnect(TRUE);
    EXPECT_EQ(codes(), std::vector<UINT>({OVN_POLYCLOSED}));
    p->SetConnect(TRUE);
    EXPECT_EQ(notes().size(), 1u);
    EXPECT_TRUE(p->GetConnect());
}

TEST_F(PolyTest, MovingHandleOneKeepsTheOtherVertices)
{
    CkGraphObjPoly* p = poly({{10, 10}, {30, 10}, {30, 40}});
    EXPECT_EQ(p->GetHandleCount(), 3);
    EXPECT_EQ(p->GetHandlePoint(2), CPoint(30, 10));
    // Vertices are stored relative to the first one, which sits at the position. Moving handle 1
    // therefore moves the position, and the other offsets must change to keep their points: (30,
    // 10) was (20, 0) from (10, 10) and becomes (25, 8) from (5, 2).
    EXPECT_EQ(p->MoveHandleTo(1, CPoint(5, 2), FALSE, FALSE), 1);
    EXPECT_EQ(p->GetPosition(), CPoint(5, 2));
    EXPECT_EQ(p->GetVertices()[0], CPoint(0, 0));
    EXPECT_EQ(absolutePoints(*p), (std::vector<CPoint> {{5, 2}, {30, 10}, {30, 40}}));
    ASSERT_EQ(codes(), std::vector<UINT>({OVN_HANDLEMOVED}));
    EXPECT_EQ(notes()[0].value, 1);
    notes().clear();
    EXPECT_EQ(p->MoveHandleTo(3, CPoint(50, 50), TRUE, TRUE), 1);
    EXPECT_EQ(absolutePoints(*p).back(), CPoint(50, 50));
    // A move under way is reported as OVN_HANDLEMOVING, a finished one as OVN_HANDLEMOVED; both
    // carry the handle's number.
    EXPECT_EQ(codes(), std::vector<UINT>({OVN_HANDLEMOVING}));
    EXPECT_EQ(notes()[0].value, 3);
    // Outside 1 ... count, and without an overlay.
    EXPECT_EQ(p->MoveHandleTo(0, CPoint(1, 1), FALSE, FALSE), 0);
    EXPECT_EQ(p->MoveHandleTo(4, CPoint(1, 1), FALSE, FALSE), 0);
    CkGraphObjPoly loose;
    POINT pts[] = {{0, 0}, {5, 5}};
    loose.AddPointArray(pts, 2, FALSE);
    EXPECT_EQ(loose.MoveHandleTo(1, CPoint(1, 1), FALSE, FALSE), 0);
    // An interactive move without the resizable bit changes nothing.
    p->ModifyStyle(GOS_RESIZABLE, 0);
    // The result is still 1, because the handle exists; the unchanged position shows that the move
    // was not carried out.
    EXPECT_EQ(p->MoveHandleTo(1, CPoint(0, 0), FALSE, TRUE), 1);
    EXPECT_EQ(p->GetPosition(), CPoint(5, 2));
}

// Scaling about the fixed corner, written independently of the library.
CPoint scaledVertex(CPoint v, CPoint fixed, CPoint from, CPoint to)
{
    // Each axis is scaled separately by (b - f) / (a - f). If the dragged corner and the fixed one
    // share a coordinate, the axis has no extent and is kept, which also avoids a division by
    // zero. For (110, 110) with (100, 120) fixed and (110, 100) dragged to (130, 90), x is 100 +
    // 10 * 3 = 130 and y is 120 - 10 * 1.5 = 105.
    auto axis = [](LONG x, LONG f, LONG a, LONG b) {
        return a == f ? x : static_cast<LONG>(std::lround(f + (x - f) * double(b - f) / double(a - f)));
    };
    return CPoint(axis(v.x, fixed.x, from.x, to.x), axis(v.y, fixed.y, from.y, to.y));
}

TEST_F(PolyTest, WithoutVertexEditingTheCornersScaleTheVertices)
{
    const std::vector<CPoint> tri = {{100, 100}, {110, 110}, {100, 120}};
    CkGraphObjPoly* p = poly({{100, 100}, {110, 110}, {100, 120}});
    // Without the movable bit the handles are no longer the vertices but the four corners of the
    // bounding box, clockwise from the top left. The count goes from 3 to 4.
    p->ModifyStyle(GOS_MOVABLE, 0);
    ASSERT_EQ(p->GetHandleCount(), 4);
    EXPECT_EQ(p->GetHandlePoint(1), CPoint(100, 100));
    EXPECT_EQ(p->GetHandlePoint(2), CPoint(110, 100));
    EXPECT_EQ(p->GetHandlePoint(3), CPoint(110, 120));
    EXPECT_EQ(p->GetHandlePoint(4), CPoint(100, 120));
    // A handle number out of range gives the point (0, 0).
    EXPECT_EQ(p->GetHandlePoint(5), CPoint(0, 0));
    // Handle 2 (right, top) to (130, 90): the left-bottom corner stays.
    EXPECT_EQ(p->MoveHandleTo(2, CPoint(130, 90), FALSE, TRUE), 1);
    // The triangle becomes (100, 90), (130, 105), (100, 120): the last vertex lies on the fixed
    // corner and stays.
    std::vector<CPoint> expected;
    for (CPoint v : tri)
        expected.push_back(scaledVertex(v, CPoint(100, 120), CPoint(110, 100), CPoint(130, 90)));
    EXPECT_EQ(absolutePoints(*p), expected);
    EXPECT_EQ(p->GetBoundRect(), CRect(100, 90, 130, 120));
    // The first offset must remain zero after scaling, so the position has to follow the first
    // vertex.
    EXPECT_EQ(p->GetVertices()[0], CPoint(0, 0));
    EXPECT_EQ(codes(), std::vector<UINT>({OVN_HANDLEMOVED}));
    // Handle 1 scales about the right-bottom corner and moves the position.
    const std::vector<CPoint> before = absolutePoints(*p);
    EXPECT_EQ(p->MoveHandleTo(1, CPoint(115, 105), FALSE, FALSE), 1);
    expected.clear();
    // Both axes shrink to a half. The vertex (130, 105) lands on y = 112.5, which std::lround
    // takes to 113, so the library must round a half the same way.
    for (CPoint v : before)
        expected.push_back(scaledVertex(v, CPoint(130, 120), CPoint(100, 90), CPoint(115, 105)));
    EXPECT_EQ(absolutePoints(*p), expected);
    EXPECT_EQ(p->GetPosition(), expected[0]);
    // A corner on or past the opposite one would collapse or turn the box
    // over: refused, nothing changes.
    const std::vector<CPoint> kept = absolutePoints(*p);
    notes().clear();
    // The box now runs from (115, 105) to (130, 120). The four points put its left edge on or past
    // the right one, or its top on or past the bottom. The call still returns 1, but no vertex
    // moves and no note is sent.
    for (CPoint bad : {CPoint(130, 105), CPoint(140, 105), CPoint(115, 120), CPoint(115, 200)}) {
        EXPECT_EQ(p->MoveHandleTo(1, bad, FALSE, FALSE), 1);
        EXPECT_EQ(absolutePoints(*p), kept);
    }
    EXPECT_TRUE(notes().empty());
    EXPECT_EQ(p->MoveHandleTo(5, CPoint(1, 1), FALSE, FALSE), 0);
}

TEST_F(PolyTest, CornerDragOfAFlatPolylineKeepsTheFlatAxis)
{
    CkGraphObjPoly* p = poly({{10, 50}, {20, 50}, {40, 50}});
    p->ModifyStyle(GOS_MOVABLE, 0);
    // The box is 30 wide and has no height. Dragging its right side from 40 to 70 doubles the
    // distances from x = 10, so 20 goes to 30, while the drag to y = 80 has nothing to scale and
    // is ignored.
    EXPECT_EQ(p->MoveHandleTo(3, CPoint(70, 80), FALSE, FALSE), 1);
    EXPECT_EQ(absolutePoints(*p), (std::vector<CPoint> {{10, 50}, {30, 50}, {70, 50}}));
    // All vertices in one place: nothing to scale.
    CkGraphObjPoly* dot = poly({{5, 5}});
    // Added to a single vertex in the same place, this gives two equal vertices, so the box has no
    // extent on either axis.
    dot->AddPoint(CPoint(5, 5));
    dot->CreationDone(FALSE);
    dot->ModifyStyle(GOS_MOVABLE, 0);
    EXPECT_EQ(dot->MoveHandleTo(3, CPoint(9, 9), FALSE, FALSE), 1);
    EXPECT_EQ(absolutePoints(*dot), (std::vector<CPoint> {{5, 5}, {5, 5}}));
}

TEST_F(PolyTest, RegionsFollowTheShape)
{
    CkGraphObjPoly* closed = poly({{10, 10}, {50, 10}, {50, 50}, {10, 50}}, TRUE);
    CkGraphObjPoly* open = poly({{110, 10}, {150, 10}, {150, 50}, {110, 50}});
    CRgn c, o;
    closed->GetRgn(c);
    open->GetRgn(o);
    // The same square twice, once closed and once open: the inside belongs to the region of the
    // closed one alone.
    EXPECT_TRUE(c.PtInRegion(30, 30));
    EXPECT_FALSE(o.PtInRegion(130, 30));
    // These three points lie one pixel off an edge, so the region of an open polyline must be
    // wider than the bare line.
    EXPECT_TRUE(o.PtInRegion(130, 11));
    EXPECT_TRUE(o.PtInRegion(151, 30));
    EXPECT_TRUE(o.PtInRegion(130, 49));
    // The open polyline has no edge from its last vertex back to the first.
    EXPECT_FALSE(o.PtInRegion(110, 30));
    // Two equal vertices: the 6 x 6 square at the position.
    CkGraphObjPoly* dot = poly({{200, 100}});
    dot->AddPoint(CPoint(200, 100));
    CRgn d;
    dot->GetRgn(d);
    // The square reaches from 3 left of the vertex to 2 right of it, x 197 to 202, which makes 6
    // pixels; 203 is the first one outside.
    EXPECT_TRUE(d.PtInRegion(197, 97));
    EXPECT_TRUE(d.PtInRegion(202, 102));
    EXPECT_FALSE(d.PtInRegion(203, 100));
    // A straight polyline is its one segment.
    CkGraphObjPoly* line = poly({{10, 200}, {40, 200}, {25, 200}, {80, 200}});
    // The line runs back at its third vertex but still counts as straight, so its region is that
    // of one segment from x = 10 to x = 80.
    ASSERT_TRUE(line->IsStraight());
    CRgn l;
    line->GetRgn(l);
    EXPECT_TRUE(l.PtInRegion(60, 201));
    EXPECT_FALSE(l.PtInRegion(60, 210));
}

TEST_F(PolyTest, ClosedPolygonsAreFilledOpenOnesAreNot)
{
    Canvas canvas(120, 60);
    CDC dc(canvas.dc());
    CkGraphObjPoly* closed = poly({{10, 10}, {50, 10}, {50, 50}, {10, 50}}, TRUE);
    CkGraphObjPoly* open = poly({{70, 10}, {110, 10}, {110, 50}, {70, 50}});
    // Line endings are switched off, so nothing drawn at the two ends can cover a pixel checked
    // below.
    open->SetLineEnding(0, GLE_NONE);
    open->SetLineEnding(1, GLE_NONE);
    closed->SetBrushColor(RGB(0, 0, 255));
    // The open polyline gets the same brush colour, so white in its middle shows that it was not
    // filled at all.
    open->SetBrushColor(RGB(0, 0, 255));
    closed->Draw(&dc, GOD_WINDOW);
    open->Draw(&dc, GOD_WINDOW);
    EXPECT_EQ(canvas.at(30, 30), RGB(0, 0, 255));
    EXPECT_EQ(canvas.at(10, 30), RGB(0, 0, 0));
    EXPECT_EQ(canvas.at(90, 30), RGB(255, 255, 255));
    EXPECT_EQ(canvas.at(90, 10), RGB(0, 0, 0));
    EXPECT_EQ(canvas.at(110, 30), RGB(0, 0, 0));
    // No closing edge on the open one.
    EXPECT_EQ(canvas.at(70, 30), RGB(255, 255, 255));
}

TEST_F(PolyTest, OneVertexOrTwoEqualDrawOnePixel)
{
    Canvas canvas(40, 40);
    CDC dc(canvas.dc());
    CkGraphObjPoly* dot = poly({{20, 20}});
    dot->SetPenColor(RGB(255, 0, 0));
    dot->Draw(&dc, GOD_WINDOW);
    // A polyline without any length would be easy to lose in drawing; it must leave exactly one
    // pixel, in the pen colour.
    EXPECT_EQ(canvas.inked(0, 0, 40, 40), 1);
    EXPECT_EQ(canvas.at(20, 20), RGB(255, 0, 0));
    dot->AddPoint(CPoint(20, 20));
    dot->SetRectStyle(2);
    // Drawn on the same canvas over the first pixel, so the count must stay at 1. With rectangle
    // style 2 the pixel takes the brush colour instead of the pen's.
    dot->Draw(&dc, GOD_WINDOW);
    EXPECT_EQ(canvas.inked(0, 0, 40, 40), 1);
    EXPECT_EQ(canvas.at(20, 20), dot->GetBrushColor());
    CkGraphObjPoly none;
    // A polyline without vertices draws nothing, so the pixel from before is still the only one.
    none.Draw(&dc, GOD_WINDOW);
    EXPECT_EQ(canvas.inked(0, 0, 40, 40), 1);
}

TEST_F(PolyTest, ParametersCopyTheClosedFlag)
{
    CkGraphObjPoly* a = poly({{0, 0}, {5, 5}}, TRUE);
    CkGraphObjPoly* b = poly({{0, 0}, {9, 9}});
    EXPECT_FALSE(b->IsParamEqual(a));
    b->CopyParam(a);
    EXPECT_TRUE(b->GetConnect());
    // The two still have different vertices, (5, 5) against (9, 9), so vertices are not among the
    // compared parameters, while the closed flag and the line endings are.
    EXPECT_TRUE(b->IsParamEqual(a));
    b->SetLineEnding(1, GLE_BAR);
    EXPECT_FALSE(b->IsParamEqual(a));
    CkGraphObjRect rect;
    EXPECT_FALSE(a->IsParamEqual(&rect));
}

TEST_F(PolyTest, VerticesRoundTripAndBadCountsAreRefused)
{
    CkGraphObjPoly* p = poly({{3, 4}, {-20, 7}, {100000, -5}}, TRUE);
    std::vector<uint8_t> bytes;
    {
        appfw::Archive out(bytes);
        p->Serialize(out);
    }
    // 84 bytes come before the vertices, then a 16-bit count, 8 bytes for each of the three
    // vertices and 4 bytes at the end, 114 in all.
    ASSERT_EQ(bytes.size(), 84u + 2 + 3 * 8 + 4);
    EXPECT_EQ(bytes[84] | bytes[85] << 8, 3);
    int32_t v[2];
    // The second vertex starts 8 bytes after the first, at 86 + 8. It is stored relative to the
    // first: (-20 - 3, 7 - 4) = (-23, 3).
    std::memcpy(v, &bytes[86 + 8], sizeof v);
    EXPECT_EQ(v[0], -23);
    EXPECT_EQ(v[1], 3);
    CkGraphObjPoly back;
    appfw::Archive in(bytes.data(), bytes.size());
    back.Serialize(in);
    EXPECT_EQ(back.GetVertices(), p->GetVertices());
    EXPECT_TRUE(back.GetConnect());
    // The vertices are relative, so equal bounds show that the position was restored as well.
    EXPECT_EQ(back.GetBoundRect(), p->GetBoundRect());

    std::vector<uint8_t> big(bytes.begin(), bytes.begin() + 84);
    // A 16-bit count of 0xFFFF announces a 32-bit count behind it, low byte first: here
    // 0x20000000. At 8 bytes a vertex that makes 0x100000000 bytes, one more than 32 bits can
    // hold, and no vertex data follows.
    const uint8_t count[] = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x20};
    big.insert(big.end(), count, count + sizeof count);
    CkGraphObjPoly target;
    appfw::Archive in2(big.data(), big.size());
    EXPECT_THROW(target.Serialize(in2), appfw::ArchiveException);
    EXPECT_EQ(target.GetVertexCount(), 0);
    // Two bytes are missing from the last four, behind the vertices. All vertices could be read,
    // yet the object must end up with none: a failed load leaves no partial polygon.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 2);
    appfw::Archive in3(cut.data(), cut.size());
    EXPECT_THROW(target.Serialize(in3), appfw::ArchiveException);
    EXPECT_EQ(target.GetVertexCount(), 0);
}

TEST_F(PolyTest, LabelAnchorsFollowTheBoundAndTheLastVertex)
{
    CkGraphObjPoly* p = poly({{30, 20}, {50, 40}, {10, 35}});
    // The direction tells which way the label extends from its anchor: -1 is left or up, 1 is
    // right or down. The corners used are those of the bound, (10, 20) to (50, 40).
    struct AnchorCase {
        DWORD bit;
        CPoint anchor;
        CSize direction;
    };
    const AnchorCase cases[] = {
        {GOS_LABEL_TOPLEFT, {10, 20}, {-1, -1}},
        {GOS_LABEL_TOPRIGHT, {50, 20}, {1, -1}},
        {GOS_LABEL_BOTTOMLEFT, {10, 40}, {-1, 1}},
        {GOS_LABEL_BOTTOMRIGHT, {50, 40}, {1, 1}},
        {GOS_LABEL_CENTER, {30, 30}, {1, 1}},
        {GOS_LABEL_CLASS1, {10, 20}, {-1, -1}},
        // The last vertex (10, 35) lies left of and below the position (30, 20).
        {GOS_LABEL_CLASS2, {10, 35}, {-1, 1}},
    };
    for (const AnchorCase& c : cases) {
        // Clears the whole label mask before setting the one bit, so no earlier case's bit is left
        // on.
        p->ModifyStyle(GOS_LABEL_MASK, c.bit);
        // Neither starting value appears among the expected ones, so an anchor or direction left
        // unwritten fails the case.
        CPoint anchor(-1, -1);
        CSize direction(0, 0);
        p->GetLabelAnchor(anchor, direction);
        EXPECT_EQ(anchor, c.anchor) << std::hex << c.bit;
        EXPECT_EQ(direction, c.direction) << std::hex << c.bit;
    }
}

TEST_F(PolyTest, UnscaledVerticalPolylineIsRepainted)
{
    // Not scaling with the image and with a box that does not reach left
    // or right of the position: its column must still be repainted.
    CkGraphObjPoly* p = poly({{40, 10}, {40, 60}, {40, 90}});
    // The vertices share x = 40, so the bounding box has no width, and a rectangle without width
    // would invalidate nothing.
    p->SetZoomFlag(FALSE);
    p->SetLineEnding(0, GLE_NONE);
    p->SetLineEnding(1, GLE_NONE);
    // Clears whatever was waiting to be repainted, so the update rectangle read below comes from
    // InvalidateObj alone.
    ValidateRect(m_view, nullptr);
    p->InvalidateObj();
    CRect r;
    ASSERT_TRUE(GetUpdateRect(m_view, &r, FALSE));
    // The right and bottom of an update rectangle are exclusive, so they must be greater than 40
    // and 90 for column 40 and the last vertex to be repainted.
    EXPECT_LE(r.left, 40);
    EXPECT_GT(r.right, 40);
    EXPECT_LE(r.top, 10);
    EXPECT_GT(r.bottom, 90);
}

} // namespace
