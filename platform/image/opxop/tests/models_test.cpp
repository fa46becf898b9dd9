// Colour models and channels: known values of pure colours, round trips at
// every depth, extraction, merging and setting of channels.
#include "fixtures.h"
#include "opxop.h"

#include <gtest/gtest.h>

#include <cmath>

using fixture::Area;
using fixture::Image;

namespace {

TEST(OpxOpModels, PureColoursHaveTheirKnownModelValues)
{
    struct Case {
        int to;
        BYTE rgb[3];
        int expected[3];
    };
    const Case cases[] = {
        {OPX_MODEL_HSI, {255, 0, 0}, {0, 255, 85}},
        {OPX_MODEL_HSI, {0, 0, 255}, {170, 255, 85}}, // hue 240 degrees
        {OPX_MODEL_HSI, {90, 90, 90}, {0, 0, 90}},    // grey: no hue, no saturation
        {OPX_MODEL_HSV, {0, 255, 0}, {85, 255, 255}},
        {OPX_MODEL_HSV, {128, 64, 64}, {0, 128, 128}},
        {OPX_MODEL_YIQ, {255, 255, 255}, {255, 128, 128}},
        {OPX_MODEL_YIQ, {0, 0, 0}, {0, 128, 128}},
        {OPX_MODEL_RGB, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.to << " rgb " << int(c.rgb[0]) << "," << int(c.rgb[1]) << ","
                                        << int(c.rgb[2]));
        BYTE out[3];
        ASSERT_EQ(OpxOpConvertRow(out, c.to, c.rgb, OPX_MODEL_RGB, 1), 0);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out[k], c.expected[k], 1) << k;
    }
}

TEST(OpxOpModels, RoundTripsComeBackAtEveryDepth)
{
    for (int depth : {0, 100, 200}) {
        const int top = depth == 0 ? 255 : depth == 100 ? 4095 : 65535;
        for (int model : {OPX_MODEL_HSI, OPX_MODEL_HSV, OPX_MODEL_YIQ}) {
            SCOPED_TRACE(testing::Message() << "depth " << depth << " model " << model);
            std::vector<WORD> rgb;
            for (int i = 0; i < 50; ++i)
                for (int k = 0; k < 3; ++k)
                    rgb.push_back(WORD((i * 37 + k * 101) % (top + 1)));
            std::vector<WORD> there(rgb.size()), back(rgb.size());
            if (depth == 0) {
                std::vector<BYTE> b(rgb.begin(), rgb.end()), t(b.size()), r(b.size());
                ASSERT_EQ(OpxOpConvertRow(t.data(), model, b.data(), OPX_MODEL_RGB, 50), 0);
                ASSERT_EQ(OpxOpConvertRow(r.data(), OPX_MODEL_RGB, t.data(), model, 50), 0);
                back.assign(r.begin(), r.end());
            } else {
                ASSERT_EQ(OpxOpConvertRow(there.data(), depth + model, rgb.data(), depth, 50), 0);
                // In place on the way back.
                back = there;
                ASSERT_EQ(OpxOpConvertRow(back.data(), depth, back.data(), depth + model, 50), 0);
            }
            // YIQ's corners fall outside the cube of RGB; its values are
            // clamped, so it comes back within a few levels of the depth.
            const double tolerance = model == OPX_MODEL_YIQ ? top * 0.02 + 1 : top * 0.004 + 1;
            for (size_t i = 0; i < rgb.size(); ++i)
                EXPECT_NEAR(back[i], rgb[i], tolerance) << i;
        }
    }
    BYTE b[3];
    EXPECT_EQ(OpxOpConvertRow(b, 100, b, 0, 1), COR_ERR_BAD_PARAMETER); // depths differ
    EXPECT_EQ(OpxOpConvertRow(b, 4, b, 0, 1), COR_ERR_BAD_PARAMETER);   // no model 4
}

TEST(OpxOpChannels, ExtractMergeAndSet)
{
    Image rgb(IMC_RGB, 2, 1, {255, 0, 0, 10, 20, 30});
    Area a(rgb, COR_ACCESS_READWRITE);
    Image green(OpxOpExtractChannel(a, 0, 0, 1, nullptr));
    ASSERT_GE(green.h, 0);
    EXPECT_EQ(fixture::read(green), (std::vector<double> {0, 20}));
    Image intensity(OpxOpChannelValue(a, 0, OPX_MODEL_HSI, 2, nullptr));
    EXPECT_EQ(fixture::read(intensity), (std::vector<double> {85, 20}));

    // Deep colour extracts to deep grey; ChannelValue to 8 bits.
    Image rgb48(IMC_RGB48, 1, 1, {65535, 4096, 0});
    Area a48(rgb48, COR_ACCESS_READ);
    Image g16(OpxOpExtractChannels(a48, 200, 200, 1, nullptr));
    LONG t = 0;
    CorImgControl(g16, COR_CTL_TYPE, 0, 0, &t);
    EXPECT_EQ(t, IMC_GRAY16);
    EXPECT_EQ(fixture::read(g16), (std::vector<double> {4096}));
    Image g8(OpxOpChannelValue(a48, 0, 0, 0, nullptr));
    EXPECT_EQ(fixture::read(g8), (std::vector<double> {255}));

    // Set: the grey values become the channel; a 16-bit grey into 24-bit
    // colour is scaled.
    Image grey(IMC_GRAY16, 2, 1, {65535, 257});
    Area ga(grey, COR_ACCESS_READ);
    ASSERT_EQ(OpxOpSetChannel(a, 0, ga, 200, 2, nullptr), 0);
    EXPECT_EQ(fixture::read(rgb), (std::vector<double> {255, 0, 255, 10, 20, 1}));

    // Merge in HSV: the value channel of red set to 128 halves it.
    Image red(IMC_RGB, 1, 1, {255, 0, 0});
    Image v(IMC_GRAY, 1, 1, {128});
    {
        Area ra(red, COR_ACCESS_READWRITE), va(v, COR_ACCESS_READ);
        ASSERT_EQ(OpxOpMergeChannel(ra, OPX_MODEL_HSV, va, 0, 2, nullptr), 0);
    }
    EXPECT_EQ(fixture::read(red), (std::vector<double> {128, 0, 0}));
    // The model given with the grey image's code (plus its depth) is the
    // same merge; two different models are refused.
    Image red2(IMC_RGB, 1, 1, {255, 0, 0});
    {
        Area ra(red2, COR_ACCESS_READWRITE), va(v, COR_ACCESS_READ);
        ASSERT_EQ(OpxOpMergeChannel(ra, 0, va, OPX_MODEL_HSV, 2, nullptr), 0);
        EXPECT_EQ(OpxOpMergeChannel(ra, OPX_MODEL_HSI, va, OPX_MODEL_HSV, 2, nullptr), COR_ERR_BAD_PARAMETER);
    }
    EXPECT_EQ(fixture::read(red2), (std::vector<double> {128, 0, 0}));

    // A grey of the colour's depth is copied as it is.
    Image target(IMC_RGB, 2, 1, {1, 2, 3, 4, 5, 6});
    Image plain(IMC_GRAY, 2, 1, {7, 200});
    {
        Area ta(target, COR_ACCESS_READWRITE), pa(plain, COR_ACCESS_READ);
        ASSERT_EQ(OpxOpSetChannel(ta, 0, pa, 0, 1, nullptr), 0);
    }
    EXPECT_EQ(fixture::read(target), (std::vector<double> {1, 7, 3, 4, 200, 6}));

    // SetComponent is the same write.
    Image blue(IMC_GRAY16, 2, 1, {0, 65535});
    {
        Area ba(blue, COR_ACCESS_READ);
        ASSERT_EQ(OpxOpSetComponent(a, 0, ba, 0, 0, nullptr), 0);
    }
    EXPECT_EQ(fixture::read(rgb), (std::vector<double> {0, 0, 255, 255, 20, 1}));

    // Grey images have no channels to take; a channel outside 0-2 is refused.
    Image g(IMC_GRAY, 1, 1, {1});
    Area gr(g, COR_ACCESS_READWRITE);
    EXPECT_EQ(OpxOpExtractChannel(gr, 0, 0, 0, nullptr), COR_ERR_BAD_TYPE);
    EXPECT_EQ(OpxOpExtractChannel(a, 0, 0, 3, nullptr), COR_ERR_BAD_PARAMETER);
    EXPECT_EQ(OpxOpSetChannel(gr, 0, ga, 0, 0, nullptr), COR_ERR_BAD_TYPE);
}

TEST(OpxOpChannels, ConvertModelInPlaceAndBack)
{
    std::vector<double> px;
    for (int i = 0; i < 12; ++i)
        px.push_back((i * 53) % 4096);
    Image img(IMC_RGB36, 4, 1, px);
    {
        Area a(img, COR_ACCESS_READWRITE);
        ASSERT_EQ(OpxOpConvertModel(a, 100, 102, nullptr), 0);
        ASSERT_EQ(OpxOpConvertModel(a, OPX_MODEL_HSV, OPX_MODEL_RGB, nullptr), 0);
    }
    const auto back = fixture::read(img);
    for (size_t i = 0; i < px.size(); ++i)
        EXPECT_NEAR(back[i], px[i], 2) << i;
}

} // namespace
