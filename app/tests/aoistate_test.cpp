// The AOI state of an image window: shapes kept in the record, irregular
// points on the image and the combined shape of the multiple-AOI set.
#include "aoiundo_fixture.h"

#include "vtaoi32.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using AoiState = ImageWindowFixture;

// Copies the list, so a test can still compare it after later calls change the window; a null
// pointer gives an empty vector.
std::vector<POINT> storedPoints(HWND view)
{
    int count = 0;
    const POINT* points = GetIrregularPoints(view, &count);
    return points ? std::vector<POINT>(points, points + count) : std::vector<POINT> {};
}

// Left, top, right and bottom of a combined shape.
std::array<LONG, 4> shapeBounds(LONG shape)
{
    RECT r {};
    OpxAoiGetInfo(vtHandleFromId<AOISHAPE>(static_cast<uint32_t>(shape)), AOI_INFO_BOUNDS, 0, 0, &r);
    return {r.left, r.top, r.right, r.bottom};
}

TEST(EllipseRecord, CentreAxesAndAngleFollowTheBoundingRectangle)
{
    // Edges are inclusive: 0 to 9 is 10 pixels and 0 to 19 is 20, so the height becomes the major
    // axis, and the integer centre is 9 / 2 = 4 and 19 / 2 = 9. The angle is the literal 1.57; a
    // full-precision pi / 2 would fail EXPECT_DOUBLE_EQ.
    const OPXAOI_ELLIPSE tall = EllipseShapeRecord(RECT {0, 0, 9, 19});
    EXPECT_EQ(tall.centreX, 4);
    EXPECT_EQ(tall.centreY, 9);
    EXPECT_DOUBLE_EQ(tall.major, 20.0);
    EXPECT_DOUBLE_EQ(tall.minor, 10.0);
    EXPECT_DOUBLE_EQ(tall.angle, 1.57);
    // Here the width wins, -5 to 4 being 10 pixels against a height of 4, so the angle is 0.
    const OPXAOI_ELLIPSE wide = EllipseShapeRecord(RECT {-5, 0, 4, 3});
    EXPECT_EQ(wide.centreX, 0); // -1 / 2 truncates toward zero
    EXPECT_DOUBLE_EQ(wide.major, 10.0);
    EXPECT_DOUBLE_EQ(wide.angle, 0.0);
}

TEST(OffsetPointsTest, OffsetsAreSigned16Bit)
{
    const POINT in[2] = {{10, 10}, {0, 5}};
    POINT out[2];
    OffsetPoints(in, out, 2, 0x1FFFF, 3); // the low half is -1
    EXPECT_EQ(out[0].x, 9);
    EXPECT_EQ(out[1].y, 8);
}

TEST_F(AoiState, RectangleFallsBackToTheWholeImageAndFlagsFollowTheShapes)
{
    const RECT whole = GetWindowAoiRect(view);
    EXPECT_EQ(whole.left, 0);
    EXPECT_EQ(whole.right, kWidth - 1);
    EXPECT_EQ(whole.bottom, kHeight - 1);
    // Cleared by hand, so that the 1 expected below can only come from SetWindowRect.
    record->aoiStale = 0;
    EXPECT_EQ(SetWindowRect(view, RECT {1, 2, 3, 4}), record);
    EXPECT_EQ(GetWindowRectFlag(view), 1);
    EXPECT_EQ(record->aoiStale, 1);
    EXPECT_EQ(GetWindowAoiRect(view).bottom, 4);
    ClearWindowAoi(record);
    EXPECT_EQ(GetWindowRectFlag(view), 0);
    EXPECT_EQ(GetWindowAoiRect(view).right, kWidth - 1);

    // Windows without a record are left alone.
    EXPECT_EQ(SetWindowRect(frame, RECT {1, 2, 3, 4}), nullptr);
    EXPECT_EQ(GetWindowAoiRect(frame).right, 0);
    EXPECT_EQ(GetWindowAoiType(nullptr), 0);
}

TEST_F(AoiState, IrregularListsOutsideTheLimitsAreRefusedAndKeepTheStoredOne)
{
    const std::vector<POINT> three {{1, 1}, {5, 1}, {3, 4}};
    // A list of three, the shortest accepted here, is stored first so that the refusals below have
    // something to preserve.
    ASSERT_EQ(ApplyIrregularAoi(view, three.data(), 3), 0);
    std::vector<POINT> many(32001, POINT {2, 2});
    EXPECT_EQ(ApplyIrregularAoi(view, many.data(), 32001), -1);
    EXPECT_EQ(ApplyIrregularAoi(view, three.data(), 2), -1);
    EXPECT_EQ(ApplyIrregularAoi(view, nullptr, 5), -1);
    EXPECT_EQ(storedPoints(view).size(), 3u);
    // 32000 points fit the buffer.
    many.resize(32000);
    EXPECT_EQ(SetIrregularPoints(view, many.data(), 32000), 0);
    EXPECT_EQ(storedPoints(view).size(), 32000u);
}

TEST_F(AoiState, MovingAnIrregularAoiStoresMovedPointsAndNewBounds)
{
    // The extremes lie on different points: x runs from 8 to 25 and y from 10 to 30, so a move by
    // (3, -2) must give the bounds 11, 8, 28, 28.
    const std::vector<POINT> five {{10, 10}, {20, 12}, {25, 30}, {12, 28}, {8, 20}};
    ASSERT_EQ(ApplyIrregularAoi(view, five.data(), 5), 0);
    // MoveWindowAoi goes by the window's type, so it must be set before the move: type 3 shifts
    // the irregular points, type 1 the rectangle.
    SetWindowAoiType(view, 3);
    EXPECT_EQ(record->irregularBounds.left, 8);
    MoveWindowAoi(view, 3, -2);
    const std::vector<POINT> moved = storedPoints(view);
    ASSERT_EQ(moved.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(moved[i].x, five[i].x + 3);
        EXPECT_EQ(moved[i].y, five[i].y - 2);
    }
    EXPECT_EQ(record->irregularBounds.left, 11);
    EXPECT_EQ(record->irregularBounds.top, 8);
    EXPECT_EQ(record->irregularBounds.right, 28);
    EXPECT_EQ(record->irregularBounds.bottom, 28);
    EXPECT_EQ(record->irregularSet, 1);
}

TEST_F(AoiState, MovingARectangleAoiShiftsIt)
{
    SetWindowAoiType(view, 1);
    SetWindowRect(view, RECT {10, 20, 30, 40});
    MoveWindowAoi(view, -4, 5);
    const RECT r = GetWindowAoiRect(view);
    EXPECT_EQ(r.left, 6);
    EXPECT_EQ(r.top, 25);
    EXPECT_EQ(r.right, 26);
    EXPECT_EQ(r.bottom, 45);
}

TEST_F(AoiState, BoundsWithoutPointsAreTheWholeImage)
{
    // Having no points still counts as success, with the whole image as bounds; 0 is the answer
    // for a window without a record.
    EXPECT_EQ(UpdateIrregularBounds(view), 1);
    EXPECT_EQ(record->irregularBounds.right, kWidth - 1);
    EXPECT_EQ(UpdateIrregularBounds(frame), 0);
}

TEST_F(AoiState, SelectingAShapeRefusesUnknownShapes)
{
    EXPECT_EQ(SelectAoiShape(view, 0), 0);
    EXPECT_EQ(SelectAoiShape(view, 3), 0);
    EXPECT_EQ(SelectAoiShape(view, 4), -1);
    EXPECT_EQ(SelectAoiShape(view, 0x10000), 0); // 16-bit: shape 0
}

TEST_F(AoiState, MultipleSetCombinesItsEntriesWithTheWindowShape)
{
    // Without a set nothing is combined.
    EXPECT_EQ(BuildWindowAoi(view), 0);

    // A rectangle entry as the multiple-AOI tool appends it.
    SetWindowAoiType(view, 1);
    SetWindowRect(view, RECT {10, 20, 30, 40});
    // The entry is taken from the active image window, which the fixture made the view, so its
    // type and rectangle must be set before the append.
    AoiMultiple(frame, nullptr, AOI_CMD_APPEND, nullptr);
    EXPECT_EQ(GetWindowAoiIndex(record), 1);
    // Type 0 takes the window's own shape out, leaving the entry alone to decide the bounds.
    SetWindowAoiType(view, 0);
    const LONG shape = BuildWindowAoi(view);
    ASSERT_NE(shape, 0);
    EXPECT_EQ(shapeBounds(shape), (std::array<LONG, 4> {10, 20, 30, 40}));
    EXPECT_EQ(OpxAoiGetImageAoi(record->image), vtHandleFromId<AOISHAPE>(static_cast<uint32_t>(shape)));
    EXPECT_EQ(record->aoiStale, 0);
    // Unchanged: the same shape again.
    EXPECT_EQ(BuildWindowAoi(view), shape);

    // An ellipse of the window adds its own piece.
    SetWindowAoiType(view, 2);
    // The new ellipse makes the kept shape out of date. The rebuilt one takes the outermost edges
    // of both: left min(10, 40), top min(20, 0), right max(30, 50), bottom max(40, 20).
    SetWindowEllipse(view, RECT {40, 0, 50, 20});
    const LONG both = BuildWindowAoi(view);
    ASSERT_NE(both, 0);
    EXPECT_EQ(shapeBounds(both), (std::array<LONG, 4> {10, 0, 50, 40}));

    // Index 0 drops the combination.
    SetWindowAoiIndex(record, 0);
    EXPECT_EQ(BuildWindowAoi(view), 0);
    EXPECT_EQ(record->aoiShape, 0);
    EXPECT_EQ(OpxAoiGetImageAoi(record->image), nullptr);

    AoiMultiple(frame, nullptr, AOI_CMD_HIDE, nullptr);
    EXPECT_EQ(GetWindowAoiIndex(record), 0);
}

} // namespace
