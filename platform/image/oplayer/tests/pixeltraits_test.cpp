// The traits of every pixel type against what the image core itself says
// about that type (row bytes, bits per pixel, levels), and the dispatch.
#include "corimg.h"
#include "vtimg/pixeltraits.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

namespace {

struct Seen {
    int type = -1;
    int bytes = -1;
    int channels = 0;
    int bitsPerPixel = 0;
    double maxValue = 0;
    bool isFloat = false;
    bool wideAccum = false; // the accumulator is wider than a sample
    int calls = 0;
};

Seen visit(int type)
{
    Seen s;
    vtimg::visitPixelType(type, [&](auto px) {
        using P = decltype(px);
        s.type = P::type;
        s.bytes = vtimg::pixelBytes<P>;
        s.channels = P::channels;
        s.bitsPerPixel = P::bitsPerPixel;
        s.maxValue = P::maxValue;
        s.isFloat = P::isFloat;
        s.wideAccum = sizeof(typename P::Accum) > sizeof(typename P::Sample);
        ++s.calls;
    });
    return s;
}

const int kTypes[]
    = {IMC_BILEVEL, IMC_GRAY, IMC_PALETTE, IMC_RGB, IMC_GRAY12, IMC_FLOAT, IMC_GRAY16, IMC_RGB36, IMC_RGB48};

class PixelTraitsOfType : public ::testing::TestWithParam<int> { };

TEST_P(PixelTraitsOfType, AgreeWithTheImageCore)
{
    const int type = GetParam();
    ASSERT_TRUE(vtimg::isPixelType(type));
    const Seen s = visit(type);
    EXPECT_EQ(s.calls, 1);
    EXPECT_EQ(s.type, type);

    // Row bytes: the core's own answer for odd and degenerate widths.
    for (int width : {1, 2, 3, 7, 8, 9, 67}) {
        const LONG expected = CorImgLineBytes(width, type);
        const LONG fromTraits = s.bytes == 0 ? (width + 7) / 8 : LONG(width) * s.bytes;
        EXPECT_EQ(fromTraits, expected) << "width " << width;
    }
    // Bits per pixel: what an image of the type reports.
    const CORIMG image = CorImgCreate(3, 1, type, 0);
    ASSERT_GE(image, 0);
    LONG bits = 0;
    ASSERT_EQ(CorImgControl(image, COR_CTL_BITS, 0, 0, &bits), 0);
    EXPECT_EQ(s.bitsPerPixel, bits);
    CorImgFree(image);

    EXPECT_EQ(s.channels, type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 3 : 1);
    EXPECT_EQ(vtimg::channelsOf(type), s.channels);
    EXPECT_EQ(s.isFloat, type == IMC_FLOAT);
    if (!s.isFloat && type != IMC_BILEVEL) {
        EXPECT_EQ(s.maxValue + 1, double(CorImgTypeLevels(type)));
    }
    EXPECT_TRUE(s.wideAccum);
}

INSTANTIATE_TEST_SUITE_P(EveryType, PixelTraitsOfType, ::testing::ValuesIn(kTypes),
    [](const ::testing::TestParamInfo<int>& info) { return "type" + std::to_string(info.param); });

TEST(VisitPixelType, UnknownTypeCallsNothingAndYieldsAnEmptyResult)
{
    for (int type : {-1, 7, 10, 255}) {
        EXPECT_FALSE(vtimg::isPixelType(type));
        EXPECT_EQ(visit(type).calls, 0);
        using Fn = void (*)();
        const Fn fn = vtimg::visitPixelType(type, [](auto) -> Fn { return [] {}; });
        EXPECT_EQ(fn, nullptr);
    }
}

TEST(VisitPixelType, ChoosesOneKernelInstantiationPerType)
{
    // The kernel chosen for each type is the instantiation for its sample.
    auto sampleName = [](int type) {
        return vtimg::visitPixelType(type, [](auto px) { return typeid(typename decltype(px)::Sample).name(); });
    };
    EXPECT_STREQ(sampleName(IMC_GRAY), typeid(uint8_t).name());
    EXPECT_STREQ(sampleName(IMC_GRAY16), typeid(uint16_t).name());
    EXPECT_STREQ(sampleName(IMC_FLOAT), typeid(float).name());
}

} // namespace
