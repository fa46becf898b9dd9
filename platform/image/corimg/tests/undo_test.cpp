// Undo store: a saved rectangle comes back on restore and goes again on a
// second restore (redo), for every type and for unaligned bilevel areas.
#include "corimg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

const int kUndoTypes[]
    = {IMC_BILEVEL, IMC_GRAY, IMC_PALETTE, IMC_RGB, IMC_GRAY12, IMC_FLOAT, IMC_GRAY16, IMC_RGB36, IMC_RGB48};

std::vector<BYTE> frameBytes(CORIMG img, int frame)
{
    CORAREA a = CorImgOpenFrameArea(img, COR_ACCESS_READ, nullptr, frame);
    LONG line = 0;
    CorImgAreaInfo(a, COR_CTL_ROW_BYTES, 0, 0, &line);
    WORD size[2] = {};
    CorImgAreaInfo(a, COR_CTL_AREA_SIZE, 0, 0, size);
    const auto* p = static_cast<const BYTE*>(CorImgGetDataPtr(a));
    std::vector<BYTE> out(p, p + static_cast<size_t>(line) * size[1]);
    CorImgCloseArea(a);
    return out;
}

void scribble(CORIMG img, int frame, BYTE seed)
{
    CORAREA a = CorImgOpenFrameArea(img, COR_ACCESS_READWRITE, nullptr, frame);
    LONG line = 0;
    CorImgAreaInfo(a, COR_CTL_ROW_BYTES, 0, 0, &line);
    for (int y = 0; auto* row = static_cast<BYTE*>(CorImgGetRowPtr(a, y)); ++y)
        for (LONG i = 0; i < line; ++i)
            row[i] = static_cast<BYTE>(seed + 17 * y + 5 * i);
    CorImgCloseArea(a);
}

} // namespace

TEST(CorImgUndoStore, RestoreSwapsTheRectangleBackAndForth)
{
    for (int type : kUndoTypes) {
        SCOPED_TRACE(type);
        const CORIMG img = CorImgCreate(13, 6, type, 0);
        scribble(img, 0, 1);
        const std::vector<BYTE> before = frameBytes(img, 0);
        RECT r {3, 1, 10, 4};
        const LONG state = CorImgUndo(COR_UNDO_SAVE, img, 0, &r, 0, nullptr);
        ASSERT_GT(state, 0);
        EXPECT_EQ(CorImgUndoState(state), 0);
        scribble(img, 0, 99);
        const std::vector<BYTE> after = frameBytes(img, 0);
        ASSERT_NE(after, before);

        RECT changed {};
        ASSERT_EQ(CorImgUndo(COR_UNDO_RESTORE, img, state, nullptr, 0, &changed), 0);
        EXPECT_EQ(changed.left, 3);
        EXPECT_EQ(changed.bottom, 4);
        EXPECT_EQ(CorImgUndoState(state), 1);
        // Inside the rectangle the old pixels, outside the new ones.
        CORAREA whole = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
        CORAREA inside = CorImgOpenArea(img, COR_ACCESS_READ, &r);
        std::vector<BYTE> row(64);
        const CORIMG ref = CorImgCreate(13, 6, type, 0);
        scribble(ref, 0, 1);
        CORAREA refInside = CorImgOpenArea(ref, COR_ACCESS_READ, &r);
        std::vector<BYTE> refRow(64);
        for (int y = 0; y < 4; ++y) {
            CorImgReadRow(inside, y, row.data(), 0);
            CorImgReadRow(refInside, y, refRow.data(), 0);
            EXPECT_EQ(row, refRow) << y;
        }
        CorImgCloseArea(refInside);
        CorImgFree(ref);
        const auto* row0 = static_cast<const BYTE*>(CorImgGetRowPtr(whole, 0));
        EXPECT_TRUE(std::equal(row0, row0 + CorImgLineBytes(13, type), after.begin()));
        CorImgCloseArea(inside);
        CorImgCloseArea(whole);

        // Redo brings the scribble back exactly.
        ASSERT_EQ(CorImgUndoRestore(state, nullptr), 0);
        EXPECT_EQ(frameBytes(img, 0), after);
        RECT saved {};
        EXPECT_EQ(CorImgUndo(COR_UNDO_RECT, 0, state, nullptr, 0, &saved), 0);
        EXPECT_EQ(saved.right, 10);
        EXPECT_EQ(CorImgUndo(COR_UNDO_SET_CURRENT, 0, state, nullptr, 0, nullptr), 0);
        EXPECT_EQ(CorImgUndo(COR_UNDO_CLEAR_CURRENT, 0, 0, nullptr, 0, nullptr), 0);
        EXPECT_EQ(CorImgUndo(COR_UNDO_RELEASE, 0, state, nullptr, 0, nullptr), 0);
        EXPECT_EQ(CorImgUndo(COR_UNDO_FREE, img, state, nullptr, 0, nullptr), 0);
        EXPECT_LT(CorImgUndoState(state), 0);
        EXPECT_LT(CorImgUndoRestore(state, nullptr), 0);
        CorImgFree(img);
    }
}

TEST(CorImgUndoStore, WholeImageOfEveryFrameAndRefusals)
{
    const CORIMG img = CorImgCreateEx(4, 3, 3, IMC_FLOAT, 0);
    for (int f = 0; f < 3; ++f)
        scribble(img, f, static_cast<BYTE>(f));
    const double range[2] = {0, 5};
    CorImgControl(img, COR_CTL_SET_INTENSITY_RANGE, 0, 0, const_cast<double*>(range));
    const LONG state = CorImgUndoSave(img, nullptr, 1);
    ASSERT_GT(state, 0);
    std::vector<std::vector<BYTE>> before;
    for (int f = 0; f < 3; ++f) {
        before.push_back(frameBytes(img, f));
        scribble(img, f, 200);
    }
    const double wider[2] = {-10, 10};
    CorImgControl(img, COR_CTL_SET_INTENSITY_RANGE, 0, 0, const_cast<double*>(wider));
    RECT changed {1, 1, 1, 1};
    ASSERT_EQ(CorImgUndoRestore(state, &changed), 0);
    EXPECT_EQ(changed.right, 0); // whole image: no rectangle
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(frameBytes(img, f), before[f]) << f;
    double got[2] = {};
    CorImgControl(img, COR_CTL_INTENSITY_RANGE, 0, 0, got);
    EXPECT_EQ(got[1], 5.0);
    CorImgUndoFree(img, state);

    RECT outside {10, 10, 12, 12};
    EXPECT_EQ(CorImgUndoSave(img, &outside, 0), -1);
    EXPECT_EQ(CorImgUndoSave(img, nullptr, 2), -1);
    EXPECT_EQ(CorImgUndoSave(12345, nullptr, 0), -1);
    CorImgFree(img);
}

// The blocks of freed states serve later saves: a save into a reused block
// keeps the pixels of its own moment, whatever the block held before, for
// a block of the same size and for smaller saves into it.
TEST(CorImgUndoStore, ASaveIntoTheBlockOfAFreedStateKeepsItsOwnPixels)
{
    // 1024 x 1024 grey: a megabyte, large enough to be kept for reuse.
    const CORIMG img = CorImgCreate(1024, 1024, IMC_GRAY, 0);
    scribble(img, 0, 1);
    const LONG first = CorImgUndoSave(img, nullptr, 0);
    ASSERT_GT(first, 0);
    ASSERT_EQ(CorImgUndoFree(img, first), 0);
    const RECT sizes[] = {{0, 0, 1023, 1023}, {0, 0, 1023, 700}};
    for (const RECT& r : sizes) {
        SCOPED_TRACE(r.bottom);
        scribble(img, 0, 40);
        const std::vector<BYTE> saved = frameBytes(img, 0);
        const LONG state = CorImgUndoSave(img, &r, 0);
        ASSERT_GT(state, 0);
        scribble(img, 0, 90);
        std::vector<BYTE> expected = frameBytes(img, 0);
        const size_t rows = static_cast<size_t>(r.bottom + 1) * 1024;
        std::copy(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(rows), expected.begin());
        ASSERT_EQ(CorImgUndoRestore(state, nullptr), 0);
        EXPECT_EQ(frameBytes(img, 0), expected);
        ASSERT_EQ(CorImgUndoFree(img, state), 0);
    }
    CorImgFree(img);
}
