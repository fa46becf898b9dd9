// The byte hue circle: conversions worked out by hand from its formulas
// (42 steps per sextant, rounded saturation, integer divisions that cut
// toward zero), and the hues of a spread from blue down to red.
#include "vtutil/huecircle.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Triple = std::array<BYTE, 3>;

// A colour and what a conversion makes of it.
struct Case {
    const char* what;
    Triple in;
    Triple out;
};

// Each case converted alone.
template<size_t N> void expectConversions(const Case (&cases)[N], void (*convert)(BYTE*, const BYTE*, int))
{
    for (const Case& c : cases) {
        Triple out {};
        convert(out.data(), c.in.data(), 1);
        EXPECT_EQ(out, c.out) << c.what;
    }
}

// (max - min) x 255 + max / 2, over max, is the saturation; the dominant
// channel picks the sextant formula; a negative hue wraps by 252.  RGB in,
// HSV out.
const Case kToHsv[] = {
    {"red", {255, 0, 0}, {0, 255, 255}},
    {"yellow", {255, 255, 0}, {42, 255, 255}},
    {"green", {0, 255, 0}, {84, 255, 255}},
    {"cyan", {0, 255, 255}, {126, 255, 255}},
    {"blue", {0, 0, 255}, {168, 255, 255}},
    {"magenta wraps from -42", {255, 0, 255}, {210, 255, 255}},
    {"grey has no hue", {128, 128, 128}, {255, 0, 128}},
    {"black has no hue", {0, 0, 0}, {255, 0, 0}},
    // d = 150: S = 38350 / 200 = 191, H = 50 x 42 / 150 = 14.
    {"red dominant", {200, 100, 50}, {14, 191, 200}},
    // d = 190: S = 48550 / 200 = 242, H = 750 x 42 / 190 = 165.
    {"blue dominant", {10, 20, 200}, {165, 242, 200}},
    // Green equal to red counts as green: H = (2 x 100 + 0 - 100) x 42 / 100.
    {"green ties red", {100, 100, 0}, {42, 255, 100}},
    // Pseudo-colour's default ends: blue 250 and red 250.
    {"blue 250", {0, 0, 250}, {168, 255, 250}},
    {"red 250", {250, 0, 0}, {0, 255, 250}},
};

TEST(HueCircle, RgbToHsvFollowsTheSextantFormulas)
{
    expectConversions(kToHsv, RgbToHsv);
}

// e = (V x S + 127) / 255, f = ((H mod 42) x e + 21) / 42.  HSV in, RGB
// out.
const Case kToRgb[] = {
    {"red", {0, 255, 255}, {255, 0, 0}},
    {"green", {84, 255, 255}, {0, 255, 0}},
    {"blue", {168, 255, 255}, {0, 0, 255}},
    {"sextant 0 back to its colour", {14, 191, 200}, {200, 100, 50}},
    // e = 190, f = 7431 / 42 = 176: (low, falling, V) = (10, 24, 200).
    {"sextant 3", {165, 242, 200}, {10, 24, 200}},
    // Hue 252 is sextant 6, shown as sextant 0.
    {"hue 252 is red", {252, 255, 255}, {255, 0, 0}},
    {"hue above 252 is grey", {253, 255, 90}, {90, 90, 90}},
    {"no saturation is grey", {100, 0, 77}, {77, 77, 77}},
    {"no hue is grey", {255, 200, 60}, {60, 60, 60}},
    // Sextants 1, 2, 4 and 5 at hue 21 into each: e = 255, f = (21 x 255 + 21) / 42 = 128.
    {"sextant 1", {63, 255, 255}, {127, 255, 0}},
    {"sextant 2", {105, 255, 255}, {0, 255, 128}},
    {"sextant 4", {189, 255, 255}, {128, 0, 255}},
    {"sextant 5", {231, 255, 255}, {255, 0, 127}},
};

TEST(HueCircle, HsvToRgbFollowsTheSextantFormulas)
{
    expectConversions(kToRgb, HsvToRgb);
}

// A spread from blue 250 down the circle to red 250 in five steps meets
// the hues 168, 126, 84, 42 and 0: blue, cyan, green, yellow and red.
TEST(HueCircle, TheFiveHuesOfBlueDownToRedAreTheirColours)
{
    const std::array<BYTE, 5 * 3> hsv = {168, 255, 250, 126, 255, 250, 84, 255, 250, 42, 255, 250, 0, 255, 250};
    const std::array<BYTE, 5 * 3> expected = {0, 0, 250, 0, 250, 250, 0, 250, 0, 250, 250, 0, 250, 0, 0};
    std::array<BYTE, 5 * 3> rgb {};
    HsvToRgb(rgb.data(), hsv.data(), 5);
    EXPECT_EQ(rgb, expected);
    std::array<BYTE, 5 * 3> back {};
    RgbToHsv(back.data(), rgb.data(), 5);
    EXPECT_EQ(back, hsv);
}

TEST(HueCircle, ConvertsInPlaceAndIgnoresNoBuffer)
{
    std::array<BYTE, 6> colours = {200, 100, 50, 10, 20, 200};
    RgbToHsv(colours.data(), colours.data(), 2);
    const std::array<BYTE, 6> hsv = {14, 191, 200, 165, 242, 200};
    EXPECT_EQ(colours, hsv);
    HsvToRgb(nullptr, colours.data(), 2);
    RgbToHsv(colours.data(), nullptr, 2);
    EXPECT_EQ(colours, hsv) << "no buffer, nothing written";
}

} // namespace
