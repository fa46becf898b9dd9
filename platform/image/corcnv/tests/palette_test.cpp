// Colour images into palette images: a few colours come back exactly from
// the median cut, at the entries asked for; the fixed palette renders flat
// colours by their mean.
#include "../../opxop/tests/fixtures.h"
#include "corcnv.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

using fixture::Area;
using fixture::Image;

namespace {

std::vector<BYTE> paletteOf(CORIMG img)
{
    // Room for 256 entries of three bytes, the layout the tests index as 3 * entry + channel.
    std::vector<BYTE> p(768);
    CorImgControl(img, COR_CTL_PALETTE, 0, 0, p.data());
    return p;
}

TEST(CorCnvToPalette, MedianCutKeepsAFewColoursAtTheAskedEntries)
{
    // Four colours whose cells are distinct at five bits a channel.
    const std::vector<std::array<double, 3>> colours = {{4, 4, 4}, {252, 4, 4}, {4, 252, 4}, {124, 124, 252}};
    std::vector<double> px;
    // The colours repeat every four pixels, ten times each, so pixel i must come back as colours[i
    // % 4].
    for (int i = 0; i < 40; ++i)
        px.insert(px.end(), colours[size_t(i % 4)].begin(), colours[size_t(i % 4)].end());
    Image img(IMC_RGB, 8, 5, px);
    Area a(img, COR_ACCESS_READ);
    // Asks for 4 entries starting at 10, so valid indices run from 10 to 13.
    Image pal(CorCnvToPaletteMedian(a, 10, 4, nullptr));
    ASSERT_GE(pal.h, 0);
    LONG type = 0;
    CorImgControl(pal, COR_CTL_TYPE, 0, 0, &type);
    EXPECT_EQ(type, IMC_PALETTE);
    const auto p = paletteOf(pal);
    const auto idx = fixture::read(pal);
    std::set<int> used;
    for (size_t i = 0; i < idx.size(); ++i) {
        const int e = int(idx[i]);
        used.insert(e);
        EXPECT_GE(e, 10);
        EXPECT_LT(e, 14);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(p[size_t(e * 3 + k)], colours[i % 4][size_t(k)]) << i;
    }
    // With the exact colour check above, four used entries mean one entry per colour.
    EXPECT_EQ(used.size(), 4u);
    EXPECT_EQ(p[0], 0); // entries outside the range stay black
}

TEST(CorCnvToPalette, FixedPaletteDithersFlatColoursToTheirMean)
{
    const int w = 64, h = 64;
    std::vector<double> px;
    for (int i = 0; i < w * h; ++i)
        px.insert(px.end(), {100, 30, 200});
    Image img(IMC_RGB, w, h, px);
    Area a(img, COR_ACCESS_READ);
    Image pal(CorCnvToPaletteMColor(a, nullptr));
    ASSERT_GE(pal.h, 0);
    const auto p = paletteOf(pal);
    double mean[3] = {0, 0, 0};
    // Averages the palette colours the pixels point at, not the indices, since neighbouring
    // indices need not be similar colours.
    for (double e : fixture::read(pal))
        for (int k = 0; k < 3; ++k)
            mean[k] += p[size_t(int(e) * 3 + k)];
    // Dithering matches the mean over the area, not each pixel, so each channel may be off by 3
    // levels.
    EXPECT_NEAR(mean[0] / (w * h), 100, 3);
    EXPECT_NEAR(mean[1] / (w * h), 30, 3);
    EXPECT_NEAR(mean[2] / (w * h), 200, 3);
}

TEST(CorCnvToPalette, RefusesTypesWithoutColoursAndBadRanges)
{
    Image f(IMC_FLOAT, 2, 2, {0, 1, 2, 3});
    Area fa(f, COR_ACCESS_READ);
    EXPECT_EQ(CorCnvToPaletteMedian(fa, 0, 0, nullptr), COR_ERR_BAD_TYPE);
    Image g(IMC_GRAY16, 2, 2, {0, 1000, 30000, 65535});
    Area ga(g, COR_ACCESS_READ);
    // Sixteen-bit grey passes the type check; the range fails, as 200 + 100 runs past the 256
    // entries.
    EXPECT_EQ(CorCnvToPaletteMedian(ga, 200, 100, nullptr), COR_ERR_BAD_PARAMETER);
    // Zero for both start and count is accepted on the same image, so a count of 0 is not a bad
    // range.
    Image ok(CorCnvToPaletteMedian(ga, 0, 0, nullptr));
    EXPECT_GE(ok.h, 0);
}

} // namespace
