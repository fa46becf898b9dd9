// The marker: its symbols, extent and filled flag, drawing, region, moves,
// parameter copies and the stored element list.
#include "ovr_fixture.h"

#include <cstring>
#include <string>

using namespace ovrtest;

namespace {

// One row of the symbol table: the kind and two points handed to AddElement, and what a marker
// holding just that symbol must report. The name goes into the failure trace so that a failing row
// can be told from the others. Kinds 6 to 19 leave both points at (0, 0), as their coordinates
// come from the symbol itself.
struct MarkerKindCase {
    const char* name;
    int kind;
    CPoint p1, p2;
    size_t elements;
    CRect extent;
    bool filled;
};

// Extents from the element coordinates of each symbol, grown from (0, 0, 1, 1).
const MarkerKindCase kMarkerKinds[] = {
    {"pixel", 1, CPoint(3, 4), CPoint(9, 9), 1, CRect(0, 0, 3, 4), false},
    {"pixel left of the position", 1, CPoint(-2, -2), CPoint(0, 0), 1, CRect(-2, -2, 1, 1), false},
    {"line", 2, CPoint(-4, 2), CPoint(7, -3), 1, CRect(-4, -3, 7, 2), false},
    {"rectangle", 3, CPoint(2, 2), CPoint(8, 9), 1, CRect(0, 0, 8, 9), true},
    {"ellipse", 4, CPoint(-1, -1), CPoint(3, 3), 1, CRect(-1, -1, 3, 3), true},
    {"polygon vertices", 5, CPoint(0, -2), CPoint(4, 0), 1, CRect(0, -2, 4, 1), true},
    {"circle", 6, {}, {}, 1, CRect(-5, -5, 6, 6), true},
    {"small circle", 7, {}, {}, 1, CRect(-3, -3, 4, 4), true},
    {"upright cross", 8, {}, {}, 2, CRect(-5, -5, 6, 6), false},
    {"diagonal cross", 9, {}, {}, 2, CRect(-6, -5, 6, 6), false},
    {"small upright cross", 10, {}, {}, 2, CRect(-3, -3, 4, 4), false},
    {"small diagonal cross", 11, {}, {}, 2, CRect(-4, -3, 4, 4), false},
    {"open cross", 12, {}, {}, 8, CRect(-5, -5, 6, 6), false},
    {"square", 13, {}, {}, 1, CRect(-5, -5, 6, 6), true},
    {"small square", 14, {}, {}, 1, CRect(-3, -3, 4, 4), true},
    {"diamond", 15, {}, {}, 2, CRect(-5, -5, 5, 5), true},
    {"small diamond", 16, {}, {}, 2, CRect(-3, -3, 3, 3), true},
    {"star", 17, {}, {}, 4, CRect(-5, -5, 6, 6), false},
    {"triangle up", 18, {}, {}, 2, CRect(-5, -6, 6, 4), true},
    {"triangle down", 19, {}, {}, 2, CRect(-5, -4, 6, 6), true},
    {"above 19", 20, CPoint(50, 50), CPoint(60, 60), 0, CRect(0, 0, 1, 1), false},
    {"negative", -1, CPoint(50, 50), CPoint(60, 60), 0, CRect(0, 0, 1, 1), false},
};

// The extent starts at (0, 0, 1, 1) and widens to take in the coordinates of each element. For the
// line (-4, 2) to (7, -3) the left is min(0, -4) = -4, the top min(0, -3) = -3, the right max(1,
// 7) = 7 and the bottom max(1, 2) = 2. The pixel at (3, 4) shows that its second point (9, 9) has
// no part in this, and kinds outside the table's range leave the marker as it was.
TEST(MarkerElements, EachKindAloneGivesItsElementsExtentAndFill)
{
    for (const MarkerKindCase& c : kMarkerKinds) {
        SCOPED_TRACE(c.name);
        // A fresh marker for each row, because AddElement appends and the extent keeps growing
        // over earlier symbols.
        CkGraphObjPoint mark;
        mark.AddElement(c.kind, c.p1, c.p2);
        EXPECT_EQ(mark.GetElements().size(), c.elements);
        EXPECT_EQ(mark.GetExtent(), c.extent);
        EXPECT_EQ(mark.IsFilled() != 0, c.filled);
        // Kinds 1 to 5 are stored as one element with both points exactly as given: not sorted,
        // and with the second point of a pixel kept although it does not count for the extent.
        // at() throws on an empty list instead of reading past it.
        if (c.kind >= 1 && c.kind <= 5) {
            const GRAPHELEMENT e = mark.GetElements().at(0);
            EXPECT_EQ(e, (GRAPHELEMENT {c.kind, c.p1.x, c.p1.y, c.p2.x, c.p2.y}));
        }
    }
}

TEST(MarkerElements, SymbolsAppendAndKindZeroClears)
{
    CkGraphObjPoint mark;
    EXPECT_EQ(mark.GetExtent(), CRect(0, 0, 1, 1));
    // A marker without elements still does not count as empty; it keeps the unit extent and is
    // drawn as a single pixel.
    EXPECT_FALSE(mark.IsEmpty());
    mark.AddElement(EK_SQUARE);
    mark.AddElement(EK_CROSS);
    ASSERT_EQ(mark.GetElementCount(), 3);
    // The square is one element of kind 3 and the cross two lines of kind 2, stored in the order
    // the symbols were added. The filled flag stays set although unfilled lines follow the square.
    EXPECT_EQ(mark.GetElements()[0], (GRAPHELEMENT {3, -5, -5, 6, 6}));
    EXPECT_EQ(mark.GetElements()[1], (GRAPHELEMENT {2, -5, 0, 6, 0}));
    EXPECT_EQ(mark.GetElements()[2], (GRAPHELEMENT {2, 0, -5, 0, 6}));
    EXPECT_EQ(mark.GetExtent(), CRect(-5, -5, 6, 6));
    EXPECT_TRUE(mark.IsFilled());
    // The star is the upright cross and the small diagonal one.
    CkGraphObjPoint star;
    star.AddElement(EK_STAR);
    ASSERT_EQ(star.GetElementCount(), 4);
    EXPECT_EQ(star.GetElements()[2], (GRAPHELEMENT {2, -3, -3, 4, 4}));
    EXPECT_EQ(star.GetElements()[3], (GRAPHELEMENT {2, 3, -3, -4, 4}));
    // Clearing resets the extent and the filled flag along with the list; otherwise the next
    // symbol would grow from the old square's bounds.
    mark.AddElement(EK_CLEAR);
    EXPECT_EQ(mark.GetElementCount(), 0);
    EXPECT_EQ(mark.GetExtent(), CRect(0, 0, 1, 1));
    EXPECT_FALSE(mark.IsFilled());
}

TEST(MarkerElements, ColourStyleFollowsOutlineFillAndTheFilledFlag)
{
    // Outline/fill style 0 outline, 1 both, 2 fill, 3 neither.
    const UINT open[4] = {1, 1, 0, 0};
    // Bit 1 stands for the pen and bit 2 for the brush. The filled square in style 1 gives 1 + 2 =
    // 3; the cross has nothing to fill, so it loses the brush bit and in style 2 is left with 0.
    const UINT filled[4] = {1, 3, 2, 0};
    for (int s = 0; s < 4; ++s) {
        CkGraphObjPoint cross, square;
        cross.AddElement(EK_CROSS);
        square.AddElement(EK_SQUARE);
        cross.SetRectStyle(s);
        square.SetRectStyle(s);
        EXPECT_EQ(cross.GetColorStyle(), open[s]) << s;
        EXPECT_EQ(square.GetColorStyle(), filled[s]) << s;
    }
}

using MarkerTest = OverlayTest;

TEST_F(MarkerTest, PointsHandlesAndRegion)
{
    CkGraphObjPoint* mark = add<CkGraphObjPoint>(CPoint(50, 40));
    EXPECT_EQ(mark->GetHandleCount(), 1);
    EXPECT_EQ(mark->GetPointCount(), 1);
    EXPECT_EQ(mark->GetDefaultDragHandle(), 1);
    // The single handle sits at the position, and a number beyond the handle count, here 7, still
    // gives that point.
    EXPECT_EQ(mark->GetHandlePoint(7), CPoint(50, 40));
    CPoint p;
    EXPECT_EQ(mark->GetPoint(0, p), 1);
    EXPECT_EQ(p, CPoint(50, 40));
    // An index past the last point returns 0 and also overwrites the output with (0, 0), so the
    // earlier value of p does not survive a failed call.
    EXPECT_EQ(mark->GetPoint(1, p), 0);
    EXPECT_EQ(p, CPoint(0, 0));
    // A new marker's region: the 6 x 6 square around the position.
    {
        CRgn rgn;
        // The region leaves out its right and bottom edges: 50 - 3 = 47 up to 50 + 3 = 53 holds x
        // from 47 to 52, and in the same way y runs from 37 to 42.
        mark->GetRgn(rgn);
        EXPECT_TRUE(rgn.PtInRegion(47, 37));
        EXPECT_TRUE(rgn.PtInRegion(52, 42));
        EXPECT_FALSE(rgn.PtInRegion(53, 40));
        EXPECT_FALSE(rgn.PtInRegion(50, 43));
        EXPECT_FALSE(rgn.PtInRegion(46, 40));
    }
    // With the square the extent (-5, -5, 6, 6) reaches past it.
    mark->AddElement(EK_SQUARE);
    CRgn rgn;
    // Position plus extent gives (45, 35) to (56, 46), so (55, 45) is the last point inside and x
    // = 56 is already out.
    mark->GetRgn(rgn);
    EXPECT_TRUE(rgn.PtInRegion(45, 35));
    EXPECT_TRUE(rgn.PtInRegion(55, 45));
    EXPECT_FALSE(rgn.PtInRegion(56, 40));
    EXPECT_FALSE(rgn.PtInRegion(44, 40));
}

TEST_F(MarkerTest, InteractiveMovesNeedTheResizableBit)
{
    CkGraphObjPoint* mark = add<CkGraphObjPoint>(CPoint(50, 40));
    // Creation is ended first and its notifications dropped, so that the codes checked below come
    // from the moves alone.
    mark->CreationDone(FALSE);
    notes().clear();
    EXPECT_EQ(mark->MoveHandleTo(1, CPoint(60, 45), TRUE, TRUE), 1);
    EXPECT_EQ(mark->GetPosition(), CPoint(60, 45));
    EXPECT_EQ(codes(), std::vector<UINT>({OVN_MOVING}));
    mark->ModifyStyle(GOS_RESIZABLE, 0);
    notes().clear();
    // A refused move still returns handle 1, so the return value does not tell whether the marker
    // moved; the unchanged position and the missing notification do.
    EXPECT_EQ(mark->MoveHandleTo(1, CPoint(70, 70), FALSE, TRUE), 1);
    EXPECT_EQ(mark->GetPosition(), CPoint(60, 45));
    EXPECT_TRUE(notes().empty());
    // A move by program goes on; the handle number does not matter.
    EXPECT_EQ(mark->MoveHandleTo(9, CPoint(70, 70), FALSE, FALSE), 1);
    EXPECT_EQ(mark->GetPosition(), CPoint(70, 70));
    EXPECT_EQ(codes(), std::vector<UINT>({OVN_MOVED}));
}

TEST_F(MarkerTest, CopyParamTakesTheModelsElements)
{
    CkGraphObjPoint* diamond = add<CkGraphObjPoint>(CPoint(10, 10));
    CkGraphObjPoint* square = add<CkGraphObjPoint>(CPoint(40, 10));
    diamond->AddElement(EK_DIAMOND);
    square->AddElement(EK_SQUARE);
    EXPECT_FALSE(square->IsParamEqual(diamond));
    square->CopyParam(diamond);
    EXPECT_EQ(square->GetElements(), diamond->GetElements());
    // The extent follows the copied elements and is not merged with the old one: the square's
    // right and bottom of 6 shrink to the diamond's 5.
    EXPECT_EQ(square->GetExtent(), CRect(-5, -5, 5, 5));
    EXPECT_TRUE(square->IsParamEqual(diamond));
    // Same count, one field different.
    CkGraphObjPoint a, b;
    // The two lines differ in the y of the end point alone, which a comparison of counts or kinds
    // would miss. An object of another class, such as the rectangle below, is never equal.
    a.AddElement(EK_LINE, CPoint(0, 0), CPoint(5, 5));
    b.AddElement(EK_LINE, CPoint(0, 0), CPoint(5, 6));
    EXPECT_FALSE(a.IsParamEqual(&b));
    CkGraphObjRect rect;
    EXPECT_FALSE(a.IsParamEqual(&rect));
}

// Drawing at position (20, 20) on a white canvas, zoom 100.
class MarkerDrawTest : public OverlayTest {
protected:
    // Pen and brush get different colours so that a pixel tells which of the two drew it.
    CkGraphObjPoint* marker()
    {
        CkGraphObjPoint* mark = add<CkGraphObjPoint>(CPoint(20, 20));
        mark->SetPenColor(RGB(0, 0, 0));
        mark->SetBrushColor(kBrush);
        return mark;
    }
    static constexpr COLORREF kBrush = RGB(0, 200, 0);
};

TEST_F(MarkerDrawTest, EmptyMarkerDrawsOnePixel)
{
    Canvas canvas(40, 40);
    CDC dc(canvas.dc());
    CkGraphObjPoint* mark = marker();
    mark->SetPenColor(RGB(200, 0, 0));
    mark->Draw(&dc, GOD_WINDOW);
    EXPECT_EQ(canvas.inked(0, 0, 40, 40), 1);
    EXPECT_EQ(canvas.at(20, 20), RGB(200, 0, 0));
    // Fill only: the brush colour.
    mark->SetRectStyle(2);
    // The second draw goes over the same pixel, so the brush colour there shows that the pen was
    // not used for it.
    mark->Draw(&dc, GOD_WINDOW);
    EXPECT_EQ(canvas.at(20, 20), kBrush);
}

TEST_F(MarkerDrawTest, SquareWithCrossDrawsBothInListOrder)
{
    Canvas canvas(40, 40);
    CDC dc(canvas.dc());
    CkGraphObjPoint* mark = marker();
    mark->AddElement(EK_SQUARE);
    mark->AddElement(EK_CROSS);
    // The position is added to each element: -5 and 6 become 15 and 26, and GDI leaves out the
    // right and bottom edge, so the last outline pixel is at 25. Were the cross drawn first, the
    // square's brush would cover it at (20, 17) and (17, 20).
    mark->Draw(&dc, GOD_WINDOW);
    // Rectangle (15, 15)-(26, 26): outline at 15 and 25, brush inside.
    EXPECT_EQ(canvas.at(15, 15), RGB(0, 0, 0));
    EXPECT_EQ(canvas.at(25, 25), RGB(0, 0, 0));
    EXPECT_EQ(canvas.at(18, 17), kBrush);
    // The cross over it.
    EXPECT_EQ(canvas.at(20, 17), RGB(0, 0, 0));
    EXPECT_EQ(canvas.at(17, 20), RGB(0, 0, 0));
    EXPECT_EQ(canvas.inked(26, 0, 40, 40), 0);
    EXPECT_EQ(canvas.inked(0, 26, 40, 40), 0);
}

TEST_F(MarkerDrawTest, ConsecutivePolygonVerticesFormOneFilledPolygon)
{
    Canvas one(40, 40), split(40, 40);
    CkGraphObjPoint* mark = marker();
    // Two kind-5 elements: the corners of the square (10, 10)-(30, 30).
    mark->AddElement(EK_POLYVERTEX, CPoint(-10, -10), CPoint(10, -10));
    mark->AddElement(EK_POLYVERTEX, CPoint(10, 10), CPoint(-10, 10));
    CDC dc(one.dc());
    mark->Draw(&dc, GOD_WINDOW);
    EXPECT_EQ(one.at(20, 20), kBrush);
    EXPECT_EQ(one.at(12, 28), kBrush);
    EXPECT_EQ(one.at(10, 10), RGB(0, 0, 0));
    // A pixel between them ends the run: two flat polygons, nothing filled.
    mark->AddElement(EK_CLEAR);
    mark->AddElement(EK_POLYVERTEX, CPoint(-10, -10), CPoint(10, -10));
    mark->AddElement(EK_PIXEL, CPoint(0, 0));
    mark->AddElement(EK_POLYVERTEX, CPoint(10, 10), CPoint(-10, 10));
    CDC dc2(split.dc());
    // The second canvas is still white, so no fill from the first drawing can hide the result. The
    // two flat polygons leave lines at y = 10 and y = 30, and the pixel between them lands on (20,
    // 20).
    mark->Draw(&dc2, GOD_WINDOW);
    EXPECT_EQ(split.at(15, 15), RGB(255, 255, 255));
    EXPECT_EQ(split.at(20, 20), RGB(0, 0, 0));
    EXPECT_EQ(split.at(20, 10), RGB(0, 0, 0));
    EXPECT_EQ(split.at(20, 30), RGB(0, 0, 0));
}

TEST_F(MarkerDrawTest, MaskPassDrawsPixelsInTheMaskColour)
{
    // The mask colour is a static shared by all objects, so it is put back at the end. The checks
    // in between are EXPECT, which do not leave the test early and skip that.
    const COLORREF saved = CkGraphObj::c_rgbMask;
    CkGraphObj::c_rgbMask = RGB(1, 2, 3);
    Canvas canvas(40, 40);
    CDC dc(canvas.dc());
    CkGraphObjPoint* mark = marker();
    mark->Draw(&dc, GOD_WINDOW | GOD_MASK);
    EXPECT_EQ(canvas.at(20, 20), RGB(1, 2, 3));
    mark->AddElement(EK_PIXEL, CPoint(3, 0));
    mark->AddElement(EK_LINE, CPoint(0, 5), CPoint(6, 5));
    // The pen is black, so the mask colour at (23, 20) and on the line at y = 25 shows that it
    // replaces the pen in this pass.
    mark->Draw(&dc, GOD_WINDOW | GOD_MASK);
    EXPECT_EQ(canvas.at(23, 20), RGB(1, 2, 3));
    EXPECT_EQ(canvas.at(22, 25), RGB(1, 2, 3));
    CkGraphObj::c_rgbMask = saved;
}

TEST_F(MarkerTest, ElementListRoundTripsAndBadCountsAreRefused)
{
    CkGraphObjPoint* mark = add<CkGraphObjPoint>(CPoint(5, 6));
    mark->AddElement(EK_TRIANGLEUP);
    mark->AddElement(EK_PIXEL, CPoint(-7, 8));
    std::vector<uint8_t> bytes;
    {
        // The archive goes out of scope before the bytes are examined.
        appfw::Archive out(bytes);
        mark->Serialize(out);
    }
    // The base record, the 16-bit count and the 20-byte records.
    ASSERT_EQ(bytes.size(), 84u + 2 + 3 * 20);
    EXPECT_EQ(bytes[84] | bytes[85] << 8, 3);
    int32_t third[5];
    // The triangle takes two records, so the pixel is the third, at 86 + 2 * 20 = 126. That offset
    // is not a multiple of four, hence memcpy and not a cast to int32_t.
    std::memcpy(third, &bytes[86 + 40], sizeof third);
    EXPECT_EQ(third[0], 1);
    EXPECT_EQ(third[1], -7);
    EXPECT_EQ(third[2], 8);
    CkGraphObjPoint back;
    appfw::Archive in(bytes.data(), bytes.size());
    back.Serialize(in);
    EXPECT_EQ(back.GetElements(), mark->GetElements());
    EXPECT_EQ(back.GetExtent(), mark->GetExtent());
    EXPECT_TRUE(back.IsFilled());

    // A count beyond the bytes that remain, and one record cut short.
    std::vector<uint8_t> big(bytes.begin(), bytes.begin() + 84);
    const uint8_t count[] = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x10};
    big.insert(big.end(), count, count + sizeof count);
    CkGraphObjPoint target;
    target.AddElement(EK_CIRCLE);
    appfw::Archive in2(big.data(), big.size());
    // At most four bytes follow the count, less than one 20-byte record, so the load has to throw.
    // The target must keep its circle: a failed load may not leave it cleared or half filled.
    EXPECT_THROW(target.Serialize(in2), appfw::ArchiveException);
    EXPECT_EQ(target.GetElementCount(), 1);
    // Four bytes less leave the last record with 16 of its 20 bytes. The first two records are
    // whole, so the count of 1 shows that they were not taken over before the failure.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 4);
    appfw::Archive in3(cut.data(), cut.size());
    EXPECT_THROW(target.Serialize(in3), appfw::ArchiveException);
    EXPECT_EQ(target.GetElementCount(), 1);
}

} // namespace
