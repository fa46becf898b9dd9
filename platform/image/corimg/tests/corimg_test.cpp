// Image core: memory blocks, frame attributes and tagged data.
#include "corimg.h"
#include "corimg_unfilled.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(CorImgMemory, ZeroedBlockIsZeroAndFreesOnce)
{
    auto* block = static_cast<unsigned char*>(CorImgAlloc(COR_MEM_MOVEABLE | COR_MEM_ZEROINIT, 264));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 264; ++i)
        ASSERT_EQ(block[i], 0) << i;
    EXPECT_EQ(CorImgFreeMem(block), 0);
    // A second free of the same address is refused rather than corrupting the heap.
    EXPECT_LT(CorImgFreeMem(block), 0);
    EXPECT_LT(CorImgFreeMem(nullptr), 0);
}

TEST(CorImgFrames, CountCurrentAndSetCurrent)
{
    const CORIMG img = CorImgCreateEx(8, 4, 5, IMC_GRAY, 0);
    ASSERT_GE(img, 0);
    LONG value = -1;
    EXPECT_EQ(CorImgControl(img, COR_CTL_FRAME_COUNT, 0, 0, &value), 0);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(CorImgControl(img, COR_CTL_CURRENT_FRAME, 0, 0, &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(CorImgControl(img, COR_CTL_SET_CURRENT_FRAME, 3, 0, nullptr), 0);
    EXPECT_EQ(CorImgControl(img, COR_CTL_CURRENT_FRAME, 0, 0, &value), 0);
    EXPECT_EQ(value, 3);
    // Out-of-range frames leave the current frame alone.
    EXPECT_LT(CorImgControl(img, COR_CTL_SET_CURRENT_FRAME, 5, 0, nullptr), 0);
    EXPECT_LT(CorImgControl(img, COR_CTL_SET_CURRENT_FRAME, -1, 0, nullptr), 0);
    EXPECT_EQ(CorImgControl(img, COR_CTL_CURRENT_FRAME, 0, 0, &value), 0);
    EXPECT_EQ(value, 3);
    WORD size[2] = {};
    EXPECT_EQ(CorImgControl(img, COR_CTL_SIZE, 0, 0, size), 0);
    EXPECT_EQ(size[0], 8);
    EXPECT_EQ(size[1], 4);
    EXPECT_EQ(CorImgFree(img), 0);
    EXPECT_LT(CorImgControl(img, COR_CTL_FRAME_COUNT, 0, 0, &value), 0);
}

TEST(CorImgFrames, InvalidHandlesAndArguments)
{
    LONG value = 0;
    EXPECT_EQ(CorImgControl(-5, COR_CTL_FRAME_COUNT, 0, 0, &value), COR_ERR_BAD_IMAGE);
    EXPECT_EQ(CorImgControl(123456, COR_CTL_FRAME_COUNT, 0, 0, &value), COR_ERR_BAD_IMAGE);
    EXPECT_LT(CorImgCreate(0, 10, IMC_GRAY, 0), 0);
    EXPECT_LT(CorImgCreate(10, 10, 7, 0), 0);
    EXPECT_LT(CorImgFree(-1), 0);
}

TEST(CorImgTags, SetGetReplaceDelete)
{
    const CORIMG img = CorImgCreate(2, 2, IMC_RGB, 0);
    ASSERT_GE(img, 0);
    const SHORT mode = 0x1234;
    EXPECT_LT(CorImgGetData(img, -899, nullptr), 0);
    EXPECT_EQ(CorImgSetData(img, &mode, 2, -899), 0);
    SHORT back = 0;
    EXPECT_EQ(CorImgGetData(img, -899, &back), 0);
    EXPECT_EQ(back, 0x1234);
    LONG size = 0;
    EXPECT_EQ(CorImgGetDataSize(img, -899, &size), 0);
    EXPECT_EQ(size, 2);

    const char text[] = "replaced";
    EXPECT_EQ(CorImgSetData(img, text, sizeof text, -899), 0);
    EXPECT_EQ(CorImgGetDataSize(img, -899, &size), 0);
    EXPECT_EQ(size, static_cast<LONG>(sizeof text));
    char out[sizeof text] = {};
    EXPECT_EQ(CorImgGetData(img, -899, out), 0);
    EXPECT_STREQ(out, text);

    // Tags are per image and keyed by the full signed value.
    EXPECT_LT(CorImgGetDataSize(img, 899, &size), 0);
    EXPECT_EQ(CorImgDeleteData(img, -899), 0);
    EXPECT_LT(CorImgDeleteData(img, -899), 0);
    EXPECT_LT(CorImgGetData(img, -899, out), 0);
    EXPECT_LT(CorImgSetData(img, nullptr, 4, -1), 0);
    EXPECT_EQ(CorImgFree(img), 0);
    EXPECT_LT(CorImgSetData(img, &mode, 2, -899), 0);
}

// Sizes whose byte count passes 2^63 once multiplied out were wrapped to a
// small number and the image was created on a few kilobytes.
TEST(CorImgCreate, regression_overflow_size_refused)
{
    struct Case {
        int width, height, frames, type;
    };
    const Case cases[] = {
        {2146721619, 1432163965, 1, IMC_RGB48},
        {0x7fffffff, 0x7fffffff, 1, IMC_RGB48},
        {0x7fffffff, 0x7fffffff, 1, IMC_FLOAT},
        {0x7fffffff, 0x7fffffff, 0x7fffffff, IMC_BILEVEL},
        {65536, 65536, 0x7fffffff, IMC_RGB48},
    };
    for (const Case& t : cases) {
        const CORIMG img = CorImgCreateEx(t.width, t.height, t.frames, t.type, 0);
        EXPECT_EQ(img, COR_ERR_NO_MEMORY) << t.width << " x " << t.height << " x " << t.frames;
        if (img >= 0)
            CorImgFree(img);
    }
    // Widths near the limit of a LONG still give an exact row length.
    EXPECT_EQ(CorImgLineBytes(0x7fffffff, IMC_BILEVEL), 0x10000000);
    EXPECT_EQ(CorImgLineBytes(0x7fffffff, IMC_RGB48), -1);
}

// A pixel's bytes as the types are laid out: samples of 1 byte (grey,
// palette, colour), 2 (12- and 16-bit) or 4 (floating point), 3 of them a
// colour pixel; a bilevel pixel and a type the core does not know count
// as 1, so that a buffer of whole pixels is never empty.
TEST(CorImgPixelBytes, EveryTypeAndUnknownOnes)
{
    struct Case {
        int type;
        LONG bytes;
    };
    const Case cases[] = {
        {IMC_BILEVEL, 1},
        {IMC_GRAY, 1},
        {IMC_PALETTE, 1},
        {IMC_RGB, 3},
        {IMC_GRAY12, 2},
        {IMC_FLOAT, 4},
        {IMC_GRAY16, 2},
        {IMC_RGB36, 6},
        {IMC_RGB48, 6},
        {7, 1},
        {-1, 1},
        {10, 1},
    };
    for (const Case& t : cases)
        EXPECT_EQ(CorImgPixelBytes(t.type), t.bytes) << "type " << t.type;
}

// Frames of 32 MB and more are mapped apart from the smaller ones: around
// that size and around the 8 MB from which pages are advised to be large,
// and with rows that do not end on a page, a new frame (created or
// inserted) reads as zeros to its last byte, keeps what is written, and
// moves between images and goes away with its frame.
TEST(CorImgCreate, LargeFramesAreZeroedKeptAndReleased)
{
    struct Case {
        int width, height, type;
    };
    const Case cases[] = {
        {4096, 2047, IMC_GRAY},   // just below 8 MB
        {4096, 2048, IMC_GRAY},   // 8 MB exactly
        {4096, 2047, IMC_GRAY16}, // just below 32 MB
        {4096, 2048, IMC_GRAY16}, // 32 MB exactly
        {4098, 2048, IMC_FLOAT},  // past 32 MB, rows not a power of two
        {1999, 1399, IMC_RGB},    // odd sizes, a tail of part of a page
    };
    auto check = [](CORIMG img, int frame, BYTE fill, BYTE expect) {
        LONG type = 0;
        WORD size[2] = {};
        CorImgControl(img, COR_CTL_TYPE, 0, 0, &type);
        CorImgControl(img, COR_CTL_SIZE, 0, 0, size);
        const size_t line = size_t(CorImgLineBytes(size[0], int(type)));
        CORAREA a = CorImgOpenFrameArea(img, COR_ACCESS_READWRITE, nullptr, frame);
        ASSERT_NE(a, nullptr);
        const std::vector<BYTE> expected(line, expect);
        for (int y = 0; y < size[1]; ++y) {
            auto* row = static_cast<BYTE*>(CorImgGetRowPtr(a, y));
            ASSERT_NE(row, nullptr);
            ASSERT_EQ(std::memcmp(row, expected.data(), line), 0) << "frame " << frame << " row " << y;
            std::memset(row, fill, line);
        }
        CorImgCloseArea(a);
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << t.width << " x " << t.height << " type " << t.type);
        for (int round = 0; round < 2; ++round) { // a second image after the first has gone reads as zeros too
            const CORIMG img = CorImgCreateEx(t.width, t.height, 2, t.type, 0);
            ASSERT_GE(img, 0);
            check(img, 0, 0x5a, 0);
            check(img, 1, 0xa5, 0);
            ASSERT_EQ(CorImgInsertFrames(img, 1, 1, 0), 0);
            check(img, 1, 0x33, 0);
            check(img, 0, 0x5a, 0x5a);
            check(img, 2, 0xa5, 0xa5);
            const CORIMG other = CorImgCreateEx(t.width, t.height, 0, t.type, 0);
            ASSERT_GE(other, 0);
            ASSERT_EQ(CorImgCopyFrames(other, img, 1, 2, -1), 0);
            check(other, 0, 0x33, 0x33);
            check(other, 1, 0xa5, 0xa5);
            ASSERT_EQ(CorImgControl(img, COR_CTL_DELETE_FRAMES, 0, 1, nullptr), 0);
            EXPECT_EQ(CorImgFree(img), 0);
            check(other, 1, 0xa5, 0xa5);
            EXPECT_EQ(CorImgFree(other), 0);
        }
    }
}

// A large frame whose maker writes it in full takes the memory of the
// large frame freed last when that had its length (no fresh pages to fault
// in and clear); one of another length, or one to be zeroed, does not.
TEST(CorImgCreate, AnUnfilledFrameTakesTheMemoryOfTheLastLargeFrameOfItsLengthFreed)
{
    auto firstRow = [](CORIMG img) {
        CORAREA a = CorImgOpenFrameArea(img, COR_ACCESS_READWRITE, nullptr, 0);
        auto* row = static_cast<BYTE*>(CorImgGetRowPtr(a, 0));
        CorImgCloseArea(a);
        return row;
    };
    const CORIMG first = CorImgCreateUnfilled(4096, 4096, 1, IMC_GRAY16); // 32 MB
    ASSERT_GE(first, 0);
    BYTE* const block = firstRow(first);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x3C, 4096);
    ASSERT_EQ(CorImgFree(first), 0);
    const CORIMG again = CorImgCreateUnfilled(4096, 4096, 1, IMC_GRAY16);
    ASSERT_GE(again, 0);
    EXPECT_EQ(firstRow(again), block);
    EXPECT_EQ(firstRow(again)[4095], 0x3C);
    ASSERT_EQ(CorImgFree(again), 0);
    // Zeroed, in the same length: zeros, whatever memory it is in.
    const CORIMG zeroed = CorImgCreateEx(4096, 4096, 1, IMC_GRAY16, 0);
    ASSERT_GE(zeroed, 0);
    const std::vector<BYTE> zeros(8192, 0);
    EXPECT_EQ(std::memcmp(firstRow(zeroed), zeros.data(), zeros.size()), 0);
    ASSERT_EQ(CorImgFree(zeroed), 0);
}

// An image made without the zero-fill starts as the memory was (the test
// hook makes that a known byte); one made afterwards the ordinary way, in
// the block just freed, reads as zeros again, small or mapped on its own.
TEST(CorImgCreate, UnfilledImagesLeaveOrdinaryOnesZeroed)
{
    for (const int height : {7, 4096}) { // 28 KB; 32 MB, mapped on its own
        SCOPED_TRACE(testing::Message() << "4096 x " << height);
        CorImgSetUnfilledPattern(0xA5);
        const CORIMG dirty = CorImgCreateUnfilled(4096, height, 2, IMC_GRAY16);
        CorImgSetUnfilledPattern(-1);
        ASSERT_GE(dirty, 0);
        for (int frame = 0; frame < 2; ++frame) {
            CORAREA a = CorImgOpenFrameArea(dirty, COR_ACCESS_READ, nullptr, frame);
            const auto* last = static_cast<const BYTE*>(CorImgGetRowPtr(a, height - 1));
            EXPECT_EQ(last[0], 0xA5);
            EXPECT_EQ(last[8191], 0xA5);
            CorImgCloseArea(a);
        }
        ASSERT_EQ(CorImgFree(dirty), 0);
        const CORIMG clean = CorImgCreateEx(4096, height, 2, IMC_GRAY16, 0);
        ASSERT_GE(clean, 0);
        const std::vector<BYTE> zeros(8192, 0);
        for (int frame = 0; frame < 2; ++frame) {
            CORAREA a = CorImgOpenFrameArea(clean, COR_ACCESS_READ, nullptr, frame);
            for (int y = 0; y < height; ++y)
                ASSERT_EQ(std::memcmp(CorImgGetRowPtr(a, y), zeros.data(), zeros.size()), 0)
                    << "frame " << frame << " row " << y;
            CorImgCloseArea(a);
        }
        CorImgFree(clean);
    }
    // Bad sizes and types are refused as by CorImgCreateEx.
    EXPECT_EQ(CorImgCreateUnfilled(0, 5, 1, IMC_GRAY), COR_ERR_BAD_SIZE);
    EXPECT_EQ(CorImgCreateUnfilled(5, 5, 1, 7), COR_ERR_BAD_TYPE);
    EXPECT_EQ(CorImgCreateUnfilled(1 << 30, 1 << 30, 1, IMC_RGB48), COR_ERR_NO_MEMORY);
}
