// Frames and tagged data: frame tags and pixels follow their frame through
// insert, delete and moves between images; process-local tags never show up
// among the storable ones.
#include "corimg.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const int kFrameTypes[]
    = {IMC_BILEVEL, IMC_GRAY, IMC_PALETTE, IMC_RGB, IMC_GRAY12, IMC_FLOAT, IMC_GRAY16, IMC_RGB36, IMC_RGB48};

// Marks frame f with tag -700 = f and its first pixel byte = f + 1.
void mark(CORIMG img, int f, LONG value)
{
    ASSERT_EQ(CorImgSetFrameData(img, &value, sizeof value, -700, f), 0);
    CORAREA a = CorImgOpenFrameArea(img, COR_ACCESS_READWRITE, nullptr, f);
    ASSERT_NE(a, nullptr);
    *static_cast<BYTE*>(CorImgGetRowPtr(a, 0)) = static_cast<BYTE>(value + 1) & 0x7f;
    CorImgCloseArea(a);
}

// The marks of every frame, checking that pixels and tags agree.
std::vector<LONG> marks(CORIMG img)
{
    LONG n = 0;
    CorImgControl(img, COR_CTL_FRAME_COUNT, 0, 0, &n);
    std::vector<LONG> out;
    for (int f = 0; f < n; ++f) {
        LONG v = -1;
        if (CorImgGetFrameData(img, -700, f, &v) != 0) {
            out.push_back(-1);
            continue;
        }
        CORAREA a = CorImgOpenFrameArea(img, COR_ACCESS_READ, nullptr, f);
        const BYTE first = *static_cast<const BYTE*>(CorImgGetRowPtr(a, 0));
        CorImgCloseArea(a);
        EXPECT_EQ(first, static_cast<BYTE>(v + 1) & 0x7f) << "frame " << f;
        out.push_back(v);
    }
    return out;
}

} // namespace

TEST(CorImgFrameTags, FollowTheirFrameThroughInsertDeleteAndMove)
{
    for (int type : kFrameTypes) {
        SCOPED_TRACE(type);
        const CORIMG img = CorImgCreateEx(3, 2, 4, type, 0);
        ASSERT_GE(img, 0);
        for (int f = 0; f < 4; ++f)
            mark(img, f, 10 + f);
        ASSERT_EQ(CorImgInsertFrames(img, 1, 2, 0), 0);
        EXPECT_EQ(marks(img), (std::vector<LONG> {10, -1, -1, 11, 12, 13}));
        ASSERT_EQ(CorImgControl(img, COR_CTL_DELETE_FRAMES, 3, 2, nullptr), 0);
        EXPECT_EQ(marks(img), (std::vector<LONG> {10, -1, -1, 13}));
        ASSERT_EQ(CorImgControl(img, COR_CTL_DELETE_FRAMES, 1, 0, nullptr), 0); // count 0 deletes one
        EXPECT_EQ(marks(img), (std::vector<LONG> {10, -1, 13}));
        EXPECT_LT(CorImgControl(img, COR_CTL_DELETE_FRAMES, 2, 2, nullptr), 0);
        EXPECT_LT(CorImgInsertFrames(img, 4, 1, 0), 0);

        // Moving frames to another image takes their tags along.
        const CORIMG other = CorImgCreateEx(3, 2, 0, type, 0);
        ASSERT_GE(other, 0);
        ASSERT_EQ(CorImgCopyFrames(other, img, 1, -1, -1), 0);
        EXPECT_EQ(marks(other), (std::vector<LONG> {-1, 13}));
        EXPECT_EQ(marks(img), (std::vector<LONG> {10}));
        ASSERT_EQ(CorImgCopyFrames(img, other, 1, 1, 0), 0);
        EXPECT_EQ(marks(img), (std::vector<LONG> {13, 10}));
        CorImgFree(img);
        CorImgFree(other);
    }
}

TEST(CorImgFrameTags, CopyFramesRefusesMismatchesAndKeepsBoth)
{
    const CORIMG a = CorImgCreateEx(4, 4, 2, IMC_GRAY, 0);
    const CORIMG b = CorImgCreateEx(4, 4, 1, IMC_GRAY16, 0);
    const CORIMG c = CorImgCreateEx(4, 5, 1, IMC_GRAY, 0);
    EXPECT_EQ(CorImgCopyFrames(a, b, 0, -1, -1), COR_ERR_BAD_TYPE);
    EXPECT_EQ(CorImgCopyFrames(a, c, 0, -1, -1), COR_ERR_BAD_SIZE);
    EXPECT_LT(CorImgCopyFrames(a, a, 0, 1, -1), 0);
    EXPECT_LT(CorImgCopyFrames(c, a, 1, 2, -1), 0);
    EXPECT_EQ(CorImgCopyFrames(a, 9999, 0, -1, -1), COR_ERR_BAD_IMAGE);
    LONG n = 0;
    CorImgControl(a, COR_CTL_FRAME_COUNT, 0, 0, &n);
    EXPECT_EQ(n, 2);
    CorImgFree(a);
    CorImgFree(b);
    CorImgFree(c);
}

TEST(CorImgFrameTags, CurrentFrameAndRangeStayInsideTheFrames)
{
    const CORIMG img = CorImgCreateEx(2, 2, 5, IMC_GRAY, 0);
    CorImgControl(img, COR_CTL_SET_CURRENT_FRAME, 4, 0, nullptr);
    ASSERT_EQ(CorImgControl(img, COR_CTL_DELETE_FRAMES, 3, 2, nullptr), 0);
    LONG cur = -1;
    CorImgControl(img, COR_CTL_CURRENT_FRAME, 0, 0, &cur);
    EXPECT_EQ(cur, 2); // the deleted frame's place lies past the end: the last frame
    COR_FRAME_RANGE r {};
    CorImgControl(img, COR_CTL_FRAME_RANGE, 0, 0, &r);
    EXPECT_EQ(r.first, 0);
    EXPECT_EQ(r.count, 3);
    ASSERT_EQ(CorImgInsertFrames(img, 0, 1, 0), 0);
    CorImgControl(img, COR_CTL_CURRENT_FRAME, 0, 0, &cur);
    EXPECT_EQ(cur, 3); // still the same frame
    CorImgControl(img, COR_CTL_FRAME_RANGE, 0, 0, &r);
    EXPECT_EQ(r.count, 4);
    // An area open on a deleted frame keeps reading it safely.
    CORAREA a = CorImgOpenFrameArea(img, COR_ACCESS_READ, nullptr, 3);
    ASSERT_EQ(CorImgControl(img, COR_CTL_DELETE_FRAMES, 0, 4, nullptr), 0);
    EXPECT_NE(CorImgGetRowPtr(a, 1), nullptr);
    CorImgCloseArea(a);
    LONG n = -1;
    CorImgControl(img, COR_CTL_FRAME_COUNT, 0, 0, &n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(CorImgOpenArea(img, COR_ACCESS_READ, nullptr), nullptr);
    CorImgFree(img);
}

TEST(CorImgTagsLocal, AddressTagsStayInTheProcessAndOwnTheirBlock)
{
    const CORIMG img = CorImgCreate(2, 2, IMC_GRAY, 0);
    const LONG storable = 42;
    ASSERT_EQ(CorImgSetData(img, &storable, sizeof storable, -850), 0);
    void* table = CorImgAlloc(COR_MEM_ZEROINIT, 768);
    ASSERT_EQ(CorImgSetData(img, &table, sizeof table, COR_TAG_LUT_PTR), 0);
    const BYTE record[24] = {1};
    ASSERT_EQ(CorImgSetData(img, record, sizeof record, COR_TAG_ACCESS_RECORD), 0);
    const int handleValue = 7;
    ASSERT_EQ(CorImgSetLocalData(img, &handleValue, sizeof handleValue, -600, -1), 0);
    ASSERT_EQ(CorImgSetLocalData(img, &handleValue, sizeof handleValue, -601, 0), 0);

    EXPECT_EQ(CorImgIsProcessLocalTag(img, COR_TAG_LUT_PTR, -1), 1);
    EXPECT_EQ(CorImgIsProcessLocalTag(img, COR_TAG_ACCESS_RECORD, -1), 1);
    EXPECT_EQ(CorImgIsProcessLocalTag(img, -600, -1), 1);
    EXPECT_EQ(CorImgIsProcessLocalTag(img, -601, 0), 1);
    EXPECT_EQ(CorImgIsProcessLocalTag(img, -850, -1), 0);
    EXPECT_LT(CorImgIsProcessLocalTag(img, -851, -1), 0);

    // Only the storable block is listed.
    LONG tag = 0, size = 0;
    EXPECT_EQ(CorImgEnumData(img, -1, 0, &tag, &size), 0);
    EXPECT_EQ(tag, -850);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(CorImgEnumData(img, -1, 1, &tag, &size), COR_ERR_NO_DATA);
    EXPECT_EQ(CorImgEnumData(img, 0, 0, &tag, &size), COR_ERR_NO_DATA);

    // The pointer still reads back in the process.
    void* back = nullptr;
    EXPECT_EQ(CorImgGetData(img, COR_TAG_LUT_PTR, &back), 0);
    EXPECT_EQ(back, table);
    // Replacing with the same address keeps the block; replacing with another frees the first.
    ASSERT_EQ(CorImgSetData(img, &table, sizeof table, COR_TAG_LUT_PTR), 0);
    void* other = CorImgAlloc(0, 16);
    ASSERT_EQ(CorImgSetData(img, &other, sizeof other, COR_TAG_LUT_PTR), 0);
    EXPECT_LT(CorImgFreeMem(table), 0); // already released by the image
    // Freeing the image releases the block it was handed.
    CorImgFree(img);
    EXPECT_LT(CorImgFreeMem(other), 0);
}

// The display colour table and the display image hold an address and an
// image handle; listed with the storable tags they would reach files.
TEST(CorImgTagsLocal, regression_display_table_and_image_tags_not_listed)
{
    const CORIMG img = CorImgCreateEx(2, 2, 2, IMC_GRAY, 0);
    ASSERT_GE(img, 0);
    const BYTE table[768] = {};
    const void* address = table;
    const CORIMG preview = 5;
    for (int frame : {-1, 0}) {
        SCOPED_TRACE(frame);
        if (frame < 0) {
            ASSERT_EQ(CorImgSetData(img, &address, sizeof address, COR_TAG_DISPLAY_PALETTE), 0);
            ASSERT_EQ(CorImgSetData(img, &preview, sizeof preview, COR_TAG_DISPLAY_IMAGE), 0);
        } else {
            ASSERT_EQ(CorImgSetFrameData(img, &address, sizeof address, COR_TAG_DISPLAY_PALETTE, frame), 0);
            ASSERT_EQ(CorImgSetFrameData(img, &preview, sizeof preview, COR_TAG_DISPLAY_IMAGE, frame), 0);
        }
        EXPECT_EQ(CorImgIsProcessLocalTag(img, COR_TAG_DISPLAY_PALETTE, frame), 1);
        EXPECT_EQ(CorImgIsProcessLocalTag(img, COR_TAG_DISPLAY_IMAGE, frame), 1);
        LONG tag = 0, size = 0;
        EXPECT_EQ(CorImgEnumData(img, frame, 0, &tag, &size), COR_ERR_NO_DATA) << tag;
    }
    // Both still read back in the process, and the table is not freed by the image.
    CORIMG back = 0;
    EXPECT_EQ(CorImgGetData(img, COR_TAG_DISPLAY_IMAGE, &back), 0);
    EXPECT_EQ(back, preview);
    EXPECT_EQ(CorImgFree(img), 0);
}
