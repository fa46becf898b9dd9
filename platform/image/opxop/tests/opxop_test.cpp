// OpxOpImage copy between areas of every type, aligned and unaligned.
#include "opxop.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies a rectangle between two images of each listed type and compares the target with the
// source, inside the rectangle and around it, then checks the error codes of refused calls. fill
// gives the source a byte pattern, and pixelBit looks at single pixels where a byte holds eight of
// them.
const int kTypes[]
    = {IMC_BILEVEL, IMC_GRAY, IMC_PALETTE, IMC_RGB, IMC_GRAY12, IMC_FLOAT, IMC_GRAY16, IMC_RGB36, IMC_RGB48};

// Returns void because the ASSERT macros need it.
void fill(CORIMG img, int seed)
{
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    ASSERT_NE(a, nullptr);
    LONG bytes = 0;
    ASSERT_EQ(CorImgAreaInfo(a, COR_CTL_ROW_BYTES, 0, 0, &bytes), 0);
    // The loop has no height: it ends when CorImgGetRowPtr gives null past the last row.
    for (int y = 0; auto* row = static_cast<BYTE*>(CorImgGetRowPtr(a, y)); ++y)
        for (LONG i = 0; i < bytes; ++i)
            row[i] = static_cast<BYTE>(seed + 7 * y + 13 * i);
    CorImgCloseArea(a);
}

bool pixelBit(CORIMG img, int x, int y)
{
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    const auto* row = static_cast<const BYTE*>(CorImgGetRowPtr(a, y));
    const bool bit = (row[x / 8] >> (7 - x % 8)) & 1;
    CorImgCloseArea(a);
    return bit;
}

} // namespace

TEST(OpxOpCopy, SubRectangleOfEveryType)
{
    for (int type : kTypes) {
        SCOPED_TRACE(type);
        const CORIMG src = CorImgCreate(9, 5, type, 0);
        const CORIMG dst = CorImgCreate(9, 5, type, 0);
        fill(src, 1);
        // The edges are inclusive, columns 2 to 6 and rows 1 to 3. In a bilevel row both ends fall
        // inside the first byte, so the copy has to keep that byte's other bits.
        RECT r {2, 1, 6, 3};
        CORAREA s = CorImgOpenArea(src, COR_ACCESS_READ, &r);
        CORAREA d = CorImgOpenArea(dst, COR_ACCESS_READWRITE, &r);
        ASSERT_EQ(OpxOpImage(d, s, OPX_OP_COPY, nullptr), 0);
        // Both start as zeros and are longer than any row here (9 pixels of 6 bytes are 54), so
        // whole vectors can be compared.
        std::vector<BYTE> a(64), b(64);
        for (int y = 0; y < 3; ++y) {
            ASSERT_EQ(CorImgReadRow(s, y, a.data(), 0), 0);
            ASSERT_EQ(CorImgReadRow(d, y, b.data(), 0), 0);
            EXPECT_EQ(a, b) << y;
        }
        // Pixels outside the rectangle stay untouched (zero).
        CORAREA whole = CorImgOpenArea(dst, COR_ACCESS_READ, nullptr);
        std::vector<BYTE> row(64);
        ASSERT_EQ(CorImgReadRow(whole, 0, row.data(), 0), 0);
        EXPECT_EQ(row, std::vector<BYTE>(64));
        if (type == IMC_BILEVEL) {
            // Row 0 says nothing about columns 0, 1, 7 and 8 beside the rectangle; this looks at
            // each pixel.
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 9; ++x)
                    EXPECT_EQ(pixelBit(dst, x, y), (x >= 2 && x <= 6 && y >= 1 && y <= 3) && pixelBit(src, x, y))
                        << x << "," << y;
        }
        CorImgCloseArea(whole);
        CorImgCloseArea(s);
        CorImgCloseArea(d);
        CorImgFree(src);
        CorImgFree(dst);
    }
}

TEST(OpxOpCopy, RefusesMismatchedTypesReadOnlyTargetsAndOtherOperations)
{
    const CORIMG g = CorImgCreate(4, 4, IMC_GRAY, 0);
    const CORIMG c = CorImgCreate(4, 4, IMC_RGB, 0);
    // Two areas on one image differ only in access, so the refusal of gr as a target comes from
    // its being read-only.
    CORAREA ga = CorImgOpenArea(g, COR_ACCESS_READWRITE, nullptr);
    CORAREA gr = CorImgOpenArea(g, COR_ACCESS_READ, nullptr);
    CORAREA ca = CorImgOpenArea(c, COR_ACCESS_READ, nullptr);
    EXPECT_EQ(OpxOpImage(ga, ca, OPX_OP_COPY, nullptr), COR_ERR_BAD_TYPE);
    EXPECT_EQ(OpxOpImage(gr, ga, OPX_OP_COPY, nullptr), COR_ERR_BAD_OPERATION);
    EXPECT_EQ(OpxOpImage(ga, gr, 99, nullptr), COR_ERR_UNSUPPORTED);
    EXPECT_LT(OpxOpImage(nullptr, gr, OPX_OP_COPY, nullptr), 0);
    CorImgCloseArea(ga);
    CorImgCloseArea(gr);
    CorImgCloseArea(ca);
    CorImgFree(g);
    CorImgFree(c);
}
