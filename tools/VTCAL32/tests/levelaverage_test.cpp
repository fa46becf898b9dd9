// The level the pickers take from an image: the mean under a square cursor
// of 1 x 1 to 9 x 9 pixels, the part outside the image left out, colour
// pixels as grey, truncated to a whole number.  Expected values computed
// with numpy on the same generated pixels.
#include "levelaverage.h"

#include "corimg.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace caltest {
namespace {

// Width and height differ, so swapped coordinates would show. The size also keeps the test
// patterns within their pixel types: the grey ramp 10 * x + y ends at 10 * 19 + 9 = 199, which
// fits a byte.
constexpr int kLevelWidth = 20, kLevelHeight = 10;

// A kLevelWidth x kLevelHeight image of `type` whose pixel (x, y) has the channel
// values `value(x, y, channel)`.
CORIMG makeImage(int type, const std::function<double(int, int, int)>& value)
{
    // Handles from 0 up count as valid here, negative ones as failure. The caller frees the image
    // that is returned.
    const CORIMG image = CorImgCreateEx(kLevelWidth, kLevelHeight, 1, type, 0);
    EXPECT_GE(image, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    EXPECT_NE(area, nullptr);
    const int channels = type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 3 : 1;
    std::vector<unsigned char> row(static_cast<size_t>(CorImgLineBytes(kLevelWidth, type)));
    for (int y = 0; y < kLevelHeight; ++y) {
        // Bilevel pixels are only ever switched on in the buffer, so without this the bits of the
        // row above would stay set.
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < kLevelWidth; ++x)
            for (int c = 0; c < channels; ++c) {
                const double v = value(x, y, c);
                // Counts channel values, not bytes: green of pixel 2 in an RGB image is 2 * 3 + 1
                // = 7. Wider types multiply it by their size below.
                const size_t i = static_cast<size_t>(x * channels + c);
                if (type == IMC_BILEVEL) {
                    // The leftmost pixel is the highest bit of its byte: pixel 10 is bit 0x80 >> 2
                    // = 0x20 of byte 1.
                    if (v != 0)
                        row[i / 8] = static_cast<unsigned char>(row[i / 8] | (0x80 >> (i % 8)));
                } else if (type == IMC_GRAY || type == IMC_PALETTE || type == IMC_RGB) {
                    row[i] = static_cast<unsigned char>(v);
                } else if (type == IMC_FLOAT) {
                    const float f = static_cast<float>(v);
                    std::memcpy(row.data() + 4 * i, &f, sizeof f);
                } else {
                    // What remains are the 12-bit and 16-bit types, grey or colour, which all take
                    // two bytes a channel. memcpy writes them into the byte buffer without any
                    // demand on alignment.
                    const auto s = static_cast<uint16_t>(v);
                    std::memcpy(row.data() + 2 * i, &s, sizeof s);
                }
            }
        EXPECT_EQ(CorImgWriteRow(area, y, row.data(), 0), 0);
    }
    CorImgCloseArea(area);
    return image;
}

TEST(LevelPicker, MeanUnderTheCursorOfEachImageType)
{
    // The weighted colour case worked out: the means under the cursor at (10, 5) are 120, 125 and
    // 90, and (77 * 120 + 151 * 125 + 28 * 90) / 256 = 119.67, truncated to 119. The weights add
    // up to 256, which is why white stays exactly 255, 4095 or 65535.
    struct Case {
        const char* name;
        int type;
        std::function<double(int, int, int)> value;
        int x, y, size;
        double expected;
    };
    // On this ramp the mean of a square wholly inside is the value of its centre: (7, 4) gives 74.
    // At the corner only 0, 1, 10 and 11 count, and 22 / 4 = 5.5 becomes 5.
    const auto ramp = [](int x, int y, int) { return 10 * x + y; };
    const Case cases[] = {
        // 45 pixels of the 81: the columns right of the image left out.
        {"9 x 9 at the right edge", IMC_GRAY, ramp, 19, 5, 9, 175},
        {"5 x 5 inside", IMC_GRAY, ramp, 7, 4, 5, 74},
        {"1 x 1", IMC_GRAY, ramp, 3, 2, 1, 32},
        {"3 x 3 at the corner: 4 pixels", IMC_GRAY, ramp, 0, 0, 3, 5},
        {"the square wholly outside", IMC_GRAY, ramp, 30, 5, 9, 0},
        {"palette indices", IMC_PALETTE, ramp, 7, 4, 5, 74},
        // -3.88 truncated toward zero.
        {"float, negative mean", IMC_FLOAT, [](int x, int y, int) { return x * 0.7 - 5.3 + y * 0.01; }, 2, 2, 3, -3},
        {"float, 1.75 is shown whole", IMC_FLOAT, [](int x, int y, int) { return x * 0.7 - 5.3 + y * 0.01; }, 10, 5, 3,
            1},
        {"16-bit", IMC_GRAY16, [](int x, int y, int) { return x * 3000 + y * 7; }, 12, 6, 7, 36042},
        {"12-bit at the bottom right: 4 pixels", IMC_GRAY12, [](int x, int y, int) { return x * 200 + y * 3; }, 19, 9,
            3, 3725},
        {"RGB weighted 77, 151, 28", IMC_RGB,
            [](int x, int y, int c) { return c == 0 ? x * 12
                                          : c == 1  ? y * 25
                                                    : (x + y) * 6; }, 10, 5, 5, 119},
        {"RGB white", IMC_RGB, [](int, int, int) { return 255; }, 10, 5, 9, 255},
        {"RGB 16 bits a channel", IMC_RGB48,
            [](int x, int y, int c) { return c == 0 ? x * 3000
                                          : c == 1  ? y * 6000
                                                    : (x + y) * 2000; }, 18, 8, 3,
            50242},
        {"RGB 16 bits a channel, white", IMC_RGB48, [](int, int, int) { return 65535; }, 4, 4, 5, 65535},
        {"RGB 12 bits a channel, white", IMC_RGB36, [](int, int, int) { return 4095; }, 4, 4, 5, 4095},
        {"bilevel, all set", IMC_BILEVEL, [](int, int, int) { return 1; }, 4, 4, 9, 1},
        // 5 of 9 set: 0.56, truncated.
        {"bilevel, checkerboard", IMC_BILEVEL, [](int x, int y, int) { return (x + y) % 2 == 0; }, 4, 4, 3, 0},
        {"bilevel, right half set", IMC_BILEVEL, [](int x, int, int) { return x >= 10; }, 12, 4, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CORIMG image = makeImage(c.type, c.value);
        // Exact equality is fine for doubles here, as the expected levels are whole numbers after
        // truncation.
        EXPECT_EQ(vtcal::LevelAverage(image, c.x, c.y, c.size), c.expected);
        CorImgFree(image);
    }
}

TEST(LevelPicker, NoImageOrNoCursorGivesZero)
{
    EXPECT_EQ(vtcal::LevelAverage(-1, 0, 0, 3), 0.0);
    const CORIMG image = makeImage(IMC_GRAY, [](int, int, int) { return 200; });
    EXPECT_EQ(vtcal::LevelAverage(image, 5, 5, 0), 0.0);
    // A cursor of 9 reaches 4 pixels to each side, so from -5 it covers -9 to -1 and touches no
    // pixel.
    EXPECT_EQ(vtcal::LevelAverage(image, -5, -5, 9), 0.0);
    // One step nearer, only pixel (0, 0) lies under the cursor. The result is its full 200 because
    // the sum is divided by the pixels inside the image; divided by all 81 it would be 2.
    EXPECT_EQ(vtcal::LevelAverage(image, -4, -4, 9), 200.0);
    CorImgFree(image);
}

TEST(LevelPicker, CursorSizesAndTheirEntries)
{
    // Entry n stands for the size 2 * n + 1. The loop runs to kCursorSizes, so this array needs a
    // value for each entry if that constant grows.
    const int sizes[] = {1, 3, 5, 7, 9};
    for (int entry = 0; entry < vtcal::kCursorSizes; ++entry) {
        EXPECT_EQ(vtcal::CursorSizeOfEntry(entry), sizes[entry]);
        EXPECT_EQ(vtcal::EntryOfCursorSize(sizes[entry]), entry);
    }
    // Sizes the list does not offer: the 3 x 3 entry.
    for (int size : {0, -3, 11, 100})
        EXPECT_EQ(vtcal::EntryOfCursorSize(size), 1) << size;
}

} // namespace
} // namespace caltest
