// CorXfmRotateFlip on [[1, 2], [3, 4]] for every code and type, on a
// non-square area inside a larger image, on large images with one thread
// and many, and its refusals.
#include "../../opxop/tests/fixtures.h"
#include "corimg_unfilled.h"
#include "corxfm.h"
#include "vtimg/threadpool.h"

#include <gtest/gtest.h>

using fixture::Area;
using fixture::Image;

namespace {

// Turns and flips areas with CorXfmRotateFlip and compares what comes out with samples worked out
// here from the source. The small tests take their answers from kCodes, spreading its matrices
// over channels or bits; the larger ones compute, for an output position, the source position it
// must come from. Results are held by Image, or passed to bytesOf, which frees them. The thread
// count and the unfilled pattern are settings that outlast a call, so tests that change them put
// them back to 0 and -1.
struct Expect {
    int code;
    std::vector<double> matrix; // of [[1, 2], [3, 4]]
};

// Matrices are listed row by row. Rotating left is counter-clockwise: the right column 2, 4
// becomes the top row. Rotating right makes the left column, read upwards as 3, 1, the top row.
const std::vector<Expect> kCodes = {
    {CORXFM_FLIP_LEFT_RIGHT, {2, 1, 4, 3}},
    {CORXFM_FLIP_UP_DOWN, {3, 4, 1, 2}},
    {CORXFM_TRANSPOSE, {1, 3, 2, 4}},
    {CORXFM_ROTATE_LEFT, {2, 4, 1, 3}},
    {CORXFM_ROTATE_RIGHT, {3, 1, 4, 2}},
    {CORXFM_ROTATE_180, {4, 3, 2, 1}},
};

TEST(CorXfmRotateFlip, EveryCodeOnTwoByTwoOfEveryType)
{
    // Bilevel is left out because values such as 42 do not fit in a bit; the next test covers it.
    for (int type : {IMC_GRAY, IMC_PALETTE, IMC_RGB, IMC_GRAY12, IMC_FLOAT, IMC_GRAY16, IMC_RGB36, IMC_RGB48}) {
        const int c = fixture::channelsOf(type);
        std::vector<double> src;
        // Adding the channel number to ten times the cell value makes pixel 2 of an RGB image 20,
        // 21, 22, so swapped channels show up as well as misplaced pixels.
        for (double v : {1, 2, 3, 4})
            for (int k = 0; k < c; ++k)
                src.push_back(v * 10 + k);
        Image img(type, 2, 2, src);
        // One area serves all the codes, so a call that changed its source would also spoil the
        // calls after it.
        Area a(img, COR_ACCESS_READ);
        for (const Expect& e : kCodes) {
            SCOPED_TRACE(testing::Message() << "type " << type << " code " << e.code);
            Image out(CorXfmRotateFlip(a, e.code, nullptr));
            ASSERT_GE(out.h, 0);
            std::vector<double> expected;
            for (double v : e.matrix)
                for (int k = 0; k < c; ++k)
                    expected.push_back(v * 10 + k);
            EXPECT_EQ(fixture::read(out), expected);
            LONG t = -1;
            CorImgControl(out, COR_CTL_TYPE, 0, 0, &t);
            EXPECT_EQ(t, type);
        }
    }
}

TEST(CorXfmRotateFlip, BilevelBitsMoveLikeValues)
{
    // [[1, 0], [1, 1]] stands for [[1, 2], [3, 4]] with 2 as the only 0.
    Image img(IMC_BILEVEL, 2, 2, {1, 0, 1, 1});
    Area a(img, COR_ACCESS_READ);
    for (const Expect& e : kCodes) {
        SCOPED_TRACE(e.code);
        Image out(CorXfmRotateFlip(a, e.code, nullptr));
        ASSERT_GE(out.h, 0);
        std::vector<double> expected;
        // Transpose has the matrix 1, 3, 2, 4 and so expects the bits 1, 1, 0, 1.
        for (double v : e.matrix)
            expected.push_back(v == 2 ? 0 : 1);
        EXPECT_EQ(fixture::read(out), expected);
    }
}

TEST(CorXfmRotateFlip, NonSquareAreaInsideALargerImage)
{
    // 5 x 4 image, value 10 y + x; the area is columns 1-3 of rows 1-2:
    // [[11, 12, 13], [21, 22, 23]].
    std::vector<double> v;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            v.push_back(10 * y + x);
    for (int type : {IMC_GRAY, IMC_BILEVEL}) {
        Image img(type, 5, 4,
            type == IMC_BILEVEL ? std::vector<double> {0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0} : v);
        // Edges are left, top, right, bottom, and inclusive. In the bilevel image the pixel just
        // above the area's first one is also set, so starting a row too high changes the result.
        const RECT r {1, 1, 3, 2};
        Area a(img, COR_ACCESS_READ, &r);
        Image left(CorXfmRotateFlip(a, CORXFM_ROTATE_LEFT, nullptr));
        Image right(CorXfmRotateFlip(a, CORXFM_ROTATE_RIGHT, nullptr));
        WORD size[2];
        CorImgControl(left, COR_CTL_SIZE, 0, 0, size);
        // A quarter turn swaps the sides: the area of 3 x 2 becomes 2 wide and 3 high.
        EXPECT_EQ(size[0], 2);
        EXPECT_EQ(size[1], 3);
        if (type == IMC_GRAY) {
            // Turning left puts the last column, 13 over 23, in the first row. Turning right puts
            // the first column there, read from the bottom: 21, then 11.
            EXPECT_EQ(fixture::read(left), (std::vector<double> {13, 23, 12, 22, 11, 21}));
            EXPECT_EQ(fixture::read(right), (std::vector<double> {21, 11, 22, 12, 23, 13}));
        } else {
            // Area bits [[1, 1, 0], [0, 1, 0]].
            EXPECT_EQ(fixture::read(left), (std::vector<double> {0, 0, 1, 1, 1, 0}));
            EXPECT_EQ(fixture::read(right), (std::vector<double> {0, 1, 1, 1, 0, 0}));
        }
    }
}

TEST(CorXfmRotateFlip, LargeImagesAreTheSameOnOneThreadAndOnMany)
{
    const int w = 1000, h = 733;
    std::vector<double> v(size_t(w * h * 3));
    // 7919 is odd, so the values run through all 65536 words before one repeats, and a pixel taken
    // from the wrong place nearby differs.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = double((i * 7919) % 65536);
    Image img(IMC_RGB48, w, h, v);
    Area a(img, COR_ACCESS_READ);
    for (const Expect& e : kCodes) {
        SCOPED_TRACE(e.code);
        vtimg::setPoolThreads(1);
        Image one(CorXfmRotateFlip(a, e.code, nullptr));
        vtimg::setPoolThreads(8);
        Image many(CorXfmRotateFlip(a, e.code, nullptr));
        // Set back before the checks, so it is done whatever they find.
        vtimg::setPoolThreads(0);
        const auto r1 = fixture::read(one);
        EXPECT_TRUE(r1 == fixture::read(many));
        // Spot check against the definition: the 180 turn ends with the first pixel.
        if (e.code == CORXFM_ROTATE_180) {
            // The last three samples are the last pixel, which must equal the first pixel of the
            // source, with its channels in the same order.
            EXPECT_EQ((std::vector<double>(r1.end() - 3, r1.end())), (std::vector<double>(v.begin(), v.begin() + 3)));
        }
    }
}

// The word kernels (8 x 8 and 4 x 4 squares, reversed words) beside the
// definition, on sizes with and without remainders, in an area that starts
// inside the image.
TEST(CorXfmRotateFlip, WordKernelsMatchTheDefinitionAtEverySize)
{
    for (int type : {IMC_GRAY, IMC_GRAY16, IMC_FLOAT}) {
        // 8 x 8 fills whole squares and 16 x 4 is too low for the larger ones. 37 = 4 * 8 + 5 and
        // 29 = 3 * 8 + 5 leave remainders both ways, and 3 x 41 is narrower than either square.
        for (auto [w, h] :
            {std::pair {8, 8}, std::pair {16, 4}, std::pair {37, 29}, std::pair {70, 9}, std::pair {3, 41}}) {
            // The margin is two columns on the left, three on the right, one row above and two
            // below, so reading outside the area brings in foreign pixels.
            const int W = w + 5, H = h + 3;
            std::vector<double> v(size_t(W * H));
            for (size_t i = 0; i < v.size(); ++i)
                v[i] = double((i * 37 + 11) % 251);
            Image img(type, W, H, v);
            const RECT r {2, 1, 2 + w - 1, 1 + h - 1};
            Area a(img, COR_ACCESS_READ, &r);
            // Takes area coordinates and adds the offset of the area. For 37 x 29, W is 42 and
            // in(0, 0) is v[44], the pixel in column 2 of row 1.
            auto in = [&](int x, int y) { return v[size_t((y + 1) * W + x + 2)]; };
            for (const Expect& e : kCodes) {
                SCOPED_TRACE(testing::Message() << "type " << type << " " << w << "x" << h << " code " << e.code);
                Image out(CorXfmRotateFlip(a, e.code, nullptr));
                ASSERT_GE(out.h, 0);
                // Relies on transpose, rotate left and rotate right having consecutive codes.
                // These three exchange width and height; the flips and the half turn keep them.
                const bool swap = e.code >= CORXFM_TRANSPOSE && e.code <= CORXFM_ROTATE_RIGHT;
                const int ow = swap ? h : w, oh = swap ? w : h;
                std::vector<double> expected;
                // Walks the output row by row, the order in which the samples are read back, and
                // pushes the source pixel that belongs at (X, Y).
                for (int Y = 0; Y < oh; ++Y)
                    for (int X = 0; X < ow; ++X) {
                        switch (e.code) {
                        case CORXFM_FLIP_LEFT_RIGHT:
                            expected.push_back(in(w - 1 - X, Y));
                            break;
                        case CORXFM_FLIP_UP_DOWN:
                            expected.push_back(in(X, h - 1 - Y));
                            break;
                        case CORXFM_TRANSPOSE:
                            expected.push_back(in(Y, X));
                            break;
                        case CORXFM_ROTATE_LEFT:
                            // Output row Y is source column w - 1 - Y read downwards, so row 0 is
                            // the last column.
                            expected.push_back(in(w - 1 - Y, X));
                            break;
                        case CORXFM_ROTATE_RIGHT:
                            // Output row Y is source column Y read upwards, so it starts at the
                            // bottom row, h - 1.
                            expected.push_back(in(Y, h - 1 - X));
                            break;
                        default:
                            expected.push_back(in(w - 1 - X, h - 1 - Y));
                        }
                    }
                EXPECT_EQ(fixture::read(out), expected);
            }
        }
    }
}

// Turns of 8-bit and 16-bit areas large enough for whole tiles, their
// overlapping edge tiles and bands that end inside a tile, beside the
// definition, on one thread and on many.  The area starts at an odd column
// inside a larger image, so the output rows meet cache lines where the
// source rows do not.
TEST(CorXfmRotateFlip, TiledTurnsMatchTheDefinition)
{
    for (int type : {IMC_GRAY, IMC_GRAY16}) {
        for (auto [w, h] : {std::pair {64, 64}, std::pair {356, 130}, std::pair {130, 197}, std::pair {63, 300},
                 std::pair {300, 31}}) {
            const int W = w + 7, H = h + 2;
            std::vector<double> v(size_t(W * H));
            // 251 and 65521 are the largest primes below 256 and 65536. The values fit their type,
            // and their period does not line up with widths or tiles that are powers of two.
            for (size_t i = 0; i < v.size(); ++i)
                v[i] = double((i * 7919 + 13) % (type == IMC_GRAY ? 251 : 65521));
            Image img(type, W, H, v);
            const RECT r {3, 1, 3 + w - 1, 1 + h - 1};
            Area a(img, COR_ACCESS_READ, &r);
            auto in = [&](int x, int y) { return v[size_t((y + 1) * W + x + 3)]; };
            for (int code : {CORXFM_TRANSPOSE, CORXFM_ROTATE_LEFT, CORXFM_ROTATE_RIGHT}) {
                SCOPED_TRACE(testing::Message() << "type " << type << " " << w << "x" << h << " code " << code);
                std::vector<double> expected;
                // The output is h wide and w high, hence the exchanged bounds. The last arm of the
                // chain is rotate right.
                for (int Y = 0; Y < w; ++Y)
                    for (int X = 0; X < h; ++X)
                        expected.push_back(code == CORXFM_TRANSPOSE ? in(Y, X)
                                : code == CORXFM_ROTATE_LEFT        ? in(w - 1 - Y, X)
                                                                    : in(Y, h - 1 - X));
                // The expected samples are worked out once and serve both runs, so each thread
                // count is held to the definition and not merely to the other.
                for (int threads : {1, 8}) {
                    vtimg::setPoolThreads(threads);
                    Image out(CorXfmRotateFlip(a, code, nullptr));
                    ASSERT_GE(out.h, 0);
                    EXPECT_EQ(fixture::read(out), expected) << threads << " threads";
                }
                vtimg::setPoolThreads(0);
            }
        }
    }
}

// Turns of images several blocks wide and high with partial blocks at both
// edges, and outputs of several megabytes, beside the definition, on one
// thread and on many.  Output rows of whole cache lines (source heights of
// 2112 bytes, 2944 bytes) are written past the caches; rows of 2087 bytes
// are not.
TEST(CorXfmRotateFlip, LargeTurnsMatchTheDefinition)
{
    // An output row holds h samples. With cache lines of 64 bytes, 2112 = 33 * 64 and 1472 * 2 =
    // 46 * 64 are whole lines, while 2087 = 32 * 64 + 39 is not.
    for (auto [type, w, h] :
        {std::tuple {IMC_GRAY, 2113, 2087}, std::tuple {IMC_GRAY, 2087, 2112}, std::tuple {IMC_GRAY16, 1531, 1472}}) {
        const int n = type == IMC_GRAY ? 1 : 2;
        Image img(CorImgCreate(w, h, type, 0));
        Area a(img, COR_ACCESS_READWRITE);
        // The value follows from the position alone, so the check can recompute it without keeping
        // millions of expected samples. The unsigned products wrap by design; for 8-bit images the
        // low byte is used, both here and in the comparison.
        auto value = [](int x, int y) { return uint16_t((uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 7); };
        auto pixel = [n](const void* row, int x) {
            return n == 1 ? static_cast<const uint8_t*>(row)[x] : static_cast<const uint16_t*>(row)[x];
        };
        for (int y = 0; y < h; ++y) {
            void* row = CorImgGetRowPtr(a, y);
            for (int x = 0; x < w; ++x)
                if (n == 1)
                    static_cast<uint8_t*>(row)[x] = uint8_t(value(x, y));
                else
                    static_cast<uint16_t*>(row)[x] = value(x, y);
        }
        for (int code : {CORXFM_TRANSPOSE, CORXFM_ROTATE_LEFT, CORXFM_ROTATE_RIGHT}) {
            for (int threads : {1, 8}) {
                SCOPED_TRACE(testing::Message() << "type " << type << " code " << code << " threads " << threads);
                vtimg::setPoolThreads(threads);
                Image out(CorXfmRotateFlip(a, code, nullptr));
                // Set back before the assertion, which would leave the test on failure and keep
                // the pool at this count.
                vtimg::setPoolThreads(0);
                ASSERT_GE(out.h, 0);
                // Declared after the image, so it is destroyed before it.
                Area o(out, COR_ACCESS_READ);
                int wrong = 0;
                for (int Y = 0; Y < w; ++Y) {
                    const void* row = CorImgGetRowPtr(o, Y);
                    for (int X = 0; X < h; ++X) {
                        // Transpose reads source (Y, X). Turning left mirrors the column as well,
                        // and turning right mirrors the row.
                        const int x = code == CORXFM_ROTATE_LEFT ? w - 1 - Y : Y;
                        const int y = code == CORXFM_ROTATE_RIGHT ? h - 1 - X : X;
                        wrong += pixel(row, X) != (n == 1 ? uint8_t(value(x, y)) : value(x, y));
                    }
                }
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}

TEST(CorXfmRotateFlip, RefusesUnknownCodesAndBadAreas)
{
    Image img(IMC_GRAY, 2, 2, {1, 2, 3, 4});
    Area a(img, COR_ACCESS_READ);
    // An unknown code must give exactly this error; for a null area any negative value will do.
    EXPECT_EQ(CorXfmRotateFlip(a, 0, nullptr), COR_ERR_BAD_PARAMETER);
    EXPECT_EQ(CorXfmRotateFlip(a, 7, nullptr), COR_ERR_BAD_PARAMETER);
    EXPECT_LT(CorXfmRotateFlip(nullptr, 1, nullptr), 0);
}

} // namespace

namespace {

// Every byte of a result, after its type and size.
std::string bytesOf(CORIMG id)
{
    // A refusal has no image to read or free, so it is turned into text.
    if (id < 0)
        return "error " + std::to_string(id);
    LONG type = -1;
    WORD size[2] = {};
    CorImgControl(id, COR_CTL_TYPE, 0, 0, &type);
    CorImgControl(id, COR_CTL_SIZE, 0, 0, size);
    // With the size in front, results that hold the same bytes in another shape still compare
    // unequal.
    std::string s = std::to_string(type) + " " + std::to_string(size[0]) + " " + std::to_string(size[1]) + ":";
    CORAREA a = CorImgOpenArea(id, COR_ACCESS_READ, nullptr);
    // Whole lines are taken, so unused bits after the last pixel of a bilevel row count too. The
    // explicit length keeps zero bytes in the string.
    for (int y = 0; y < size[1]; ++y)
        s.append(static_cast<const char*>(CorImgGetRowPtr(a, y)), size_t(CorImgLineBytes(size[0], int(type))));
    CorImgCloseArea(a);
    // Takes over the image: the caller must not use the handle afterwards.
    CorImgFree(id);
    return s;
}

} // namespace

// Turns and flips make their image without zero-filling it: the image
// core's test hook fills it first with a byte of our choice, as stale memory
// would, and the result must not depend on that byte (0 is what a zero-filled
// image held).  Sizes take the kernels' remainders, tiles and streamed stores.
TEST(CorXfmRotateFlip, EveryByteOfTheNewImageIsWritten)
{
    struct Size {
        int w, h;
        std::vector<int> types;
    };
    // The larger sizes run with fewer types, which bounds the work; the smallest covers the full
    // list.
    const std::vector<Size> sizes = {
        {3, 2, {IMC_BILEVEL, IMC_GRAY, IMC_PALETTE, IMC_RGB, IMC_GRAY12, IMC_FLOAT, IMC_GRAY16, IMC_RGB36, IMC_RGB48}},
        {37, 23, {IMC_BILEVEL, IMC_GRAY, IMC_RGB, IMC_FLOAT, IMC_GRAY16, IMC_RGB48}},
        {600, 531, {IMC_GRAY, IMC_GRAY16, IMC_RGB48}},
        {1500, 1499, {IMC_GRAY16}},
    };
    for (const Size& z : sizes)
        for (int type : z.types) {
            const CORIMG src = CorImgCreate(z.w, z.h, type, 0);
            ASSERT_GE(src, 0);
            {
                CORAREA a = CorImgOpenArea(src, COR_ACCESS_READWRITE, nullptr);
                const LONG line = CorImgLineBytes(z.w, type);
                for (int y = 0; y < z.h; ++y) {
                    auto* row = static_cast<BYTE*>(CorImgGetRowPtr(a, y));
                    // Fills the line by bytes, so one loop serves every type and the spare bits of
                    // a bilevel line are set as well.
                    for (LONG i = 0; i < line; ++i)
                        row[i] = BYTE((i * 131 + y * 29) >> 2);
                    if (type == IMC_FLOAT) // finite values
                        for (int i = 0; i < z.w; ++i)
                            reinterpret_cast<float*>(row)[i] = float(i + y);
                }
                CorImgCloseArea(a);
            }
            CORAREA a = CorImgOpenArea(src, COR_ACCESS_READ, nullptr);
            for (const Expect& e : kCodes) {
                SCOPED_TRACE(testing::Message() << z.w << " x " << z.h << " type " << type << " code " << e.code);
                std::string first;
                // The run with 0 has to come first, as it supplies the bytes the others are
                // compared with. 0xFF differs from 0 in all eight bits, so even one bit left
                // unwritten shows.
                for (int fill : {0x00, 0xA5, 0xFF}) {
                    CorImgSetUnfilledPattern(fill);
                    const std::string got = bytesOf(CorXfmRotateFlip(a, e.code, nullptr));
                    // Switched off as soon as the bytes are taken, so the pattern covers this one
                    // call.
                    CorImgSetUnfilledPattern(-1);
                    // Comparing to a bool keeps a mismatch from printing two strings of several
                    // megabytes.
                    if (fill == 0)
                        first = got;
                    else
                        EXPECT_TRUE(got == first) << "a byte depends on the memory before, fill " << fill;
                }
            }
            CorImgCloseArea(a);
            CorImgFree(src);
        }
}
