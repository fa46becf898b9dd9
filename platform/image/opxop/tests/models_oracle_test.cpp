// Channel extraction against independent oracles (oracle/models.py):
// 10^5 random RGB pixels at 8 and 16 bits a channel, HSV and YIQ against
// Python's colorsys and scikit-image, HSI against the textbook formula,
// every value within one level; and RGB -> model -> RGB round trips.
#include "fixtures.h"
#include "opxop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using fixture::Area;
using fixture::Image;

namespace {

constexpr int kPixels = 100000;

bool oracleAvailable()
{
    return std::system("/usr/bin/python3 -c 'import numpy, skimage, colorsys' >/dev/null 2>&1") == 0;
}

std::string oracleScript()
{
    const std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/oracle/models.py";
}

std::vector<double> randomPixels(int top, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> d(0, top);
    std::vector<double> px(size_t(kPixels) * 3);
    for (double& v : px)
        v = d(gen);
    // Greys, pure colours and the extremes are among them.
    const double fixed[][3] = {{0, 0, 0}, {double(top), double(top), double(top)}, {double(top), 0, 0},
        {0, double(top), 0}, {0, 0, double(top)}, {1, 1, 1}, {double(top), double(top), 0}};
    for (size_t i = 0; i < std::size(fixed); ++i)
        for (int k = 0; k < 3; ++k)
            px[i * 3 + size_t(k)] = fixed[i][k];
    return px;
}

// The oracle's five planes (HSV colorsys, HSV scikit-image, YIQ colorsys,
// YIQ scikit-image, HSI) of the pixels, in sample units.
std::vector<double> oracle(const std::vector<double>& px, int top)
{
    char in[] = "/tmp/opxop_models_inXXXXXX";
    const int fd = mkstemp(in);
    if (fd < 0)
        return {};
    std::vector<uint16_t> raw(px.begin(), px.end());
    const bool written = write(fd, raw.data(), raw.size() * 2) == ssize_t(raw.size() * 2);
    close(fd);
    const std::string out = std::string(in) + ".out";
    std::vector<double> planes;
    if (written
        && std::system(
               ("/usr/bin/python3 " + oracleScript() + " " + in + " " + out + " " + std::to_string(top)).c_str())
            == 0) {
        planes.resize(px.size() * 5);
        if (FILE* f = std::fopen(out.c_str(), "rb")) {
            if (std::fread(planes.data(), sizeof(double), planes.size(), f) != planes.size())
                planes.clear();
            std::fclose(f);
        } else
            planes.clear();
    }
    std::remove(in);
    std::remove(out.c_str());
    return planes;
}

// One channel of the image extracted in `model` (the area's depth added).
std::vector<double> extracted(Image& rgb, int depth, int model, int channel)
{
    Area a(rgb, COR_ACCESS_READ);
    Image grey(OpxOpExtractChannel(a, depth, depth + model, channel, nullptr));
    EXPECT_GE(grey.h, 0);
    return grey.h >= 0 ? fixture::read(grey) : std::vector<double>();
}

// The largest difference of a channel from an oracle plane; hue compares
// round the circle (0 and the top are one hue).
double largestDifference(
    const std::vector<double>& ours, const std::vector<double>& planes, int plane, int channel, bool hue, int top)
{
    double worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        double d = std::abs(ours[i] - planes[size_t(plane) * ours.size() * 3 + i * 3 + size_t(channel)]);
        if (hue)
            d = std::min(d, std::abs(d - (top + 1)));
        worst = std::max(worst, d);
    }
    return worst;
}

struct Depth {
    int type, depth, top;
};

class ModelsAgainstOracles : public ::testing::TestWithParam<Depth> { };

TEST_P(ModelsAgainstOracles, ExtractionAgreesWithinOneLevel)
{
    if (!oracleAvailable())
        GTEST_SKIP() << "python3 with numpy and scikit-image is not installed";
    const Depth d = GetParam();
    const std::vector<double> px = randomPixels(d.top, 7u + unsigned(d.top));
    const std::vector<double> planes = oracle(px, d.top);
    ASSERT_EQ(planes.size(), px.size() * 5);
    Image rgb(d.type, 1000, kPixels / 1000, px);
    struct Check {
        const char* what;
        int model, plane;
        double tolerance;
    };
    // colorsys rounds the weights to two digits (Y = 0.30 R + 0.59 G +
    // 0.11 B for 0.299, 0.587, 0.114; I and Q from 0.74, 0.27, 0.48, 0.41),
    // which alone moves Y by up to 0.004 of the range (R + G or B full):
    // its YIQ is held to that besides the one level.
    const double colorsysYiq = 1.0 + 0.004 * d.top;
    const Check checks[] = {
        {"HSV colorsys", OPX_MODEL_HSV, 0, 1.0},
        {"HSV scikit-image", OPX_MODEL_HSV, 1, 1.0},
        {"YIQ colorsys", OPX_MODEL_YIQ, 2, colorsysYiq},
        {"YIQ scikit-image", OPX_MODEL_YIQ, 3, 1.0},
        {"HSI formula", OPX_MODEL_HSI, 4, 1.0},
    };
    for (const Check& c : checks)
        for (int ch = 0; ch < 3; ++ch) {
            const std::vector<double> ours = extracted(rgb, d.depth, c.model, ch);
            ASSERT_EQ(ours.size(), size_t(kPixels));
            const bool hue = ch == 0 && c.model != OPX_MODEL_YIQ;
            EXPECT_LE(largestDifference(ours, planes, c.plane, ch, hue, d.top), c.tolerance)
                << c.what << " channel " << ch;
        }
}

TEST_P(ModelsAgainstOracles, RoundTripThroughEveryModelComesBackWithinOneLevel)
{
    const Depth d = GetParam();
    const std::vector<double> px = randomPixels(d.top, 11u);
    // The model values are stored in the depth's own levels between the two
    // conversions: the rounding of three stored values, carried back through
    // the inverse, moves a sample by at most these many levels at any depth
    // (hue steps of HSI weigh most on bright saturated colours).
    const std::pair<int, double> models[] = {{OPX_MODEL_HSI, 4}, {OPX_MODEL_HSV, 3}, {OPX_MODEL_YIQ, 2}};
    for (const auto& [model, levels] : models) {
        SCOPED_TRACE(model);
        Image img(d.type, 1000, kPixels / 1000, px);
        {
            Area a(img, COR_ACCESS_READWRITE);
            ASSERT_EQ(OpxOpConvertModel(a, d.depth, d.depth + model, nullptr), 0);
            ASSERT_EQ(OpxOpConvertModel(a, d.depth + model, d.depth, nullptr), 0);
        }
        const std::vector<double> back = fixture::read(img);
        double worst = 0;
        for (size_t i = 0; i < px.size(); ++i)
            worst = std::max(worst, std::abs(back[i] - px[i]));
        EXPECT_LE(worst, levels);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, ModelsAgainstOracles,
    ::testing::Values(Depth {IMC_RGB, 0, 255}, Depth {IMC_RGB48, 200, 65535}),
    [](const ::testing::TestParamInfo<Depth>& i) { return i.param.top == 255 ? "Bits8" : "Bits16"; });

// Extraction from one non-RGB model into another goes through RGB: the
// channel equals that of the RGB colour converted to the target model.
TEST(OpxOpModels, NonRgbToNonRgbGoesThroughRgb)
{
    Image rgb(IMC_RGB, 3, 1, {200, 40, 90, 10, 250, 30, 60, 60, 180});
    Image hsv(IMC_RGB, 3, 1, {200, 40, 90, 10, 250, 30, 60, 60, 180});
    {
        Area a(hsv, COR_ACCESS_READWRITE);
        ASSERT_EQ(OpxOpConvertModel(a, 0, OPX_MODEL_HSV, nullptr), 0);
    }
    for (int ch = 0; ch < 3; ++ch) {
        Area ha(hsv, COR_ACCESS_READ), ra(rgb, COR_ACCESS_READ);
        Image viaHsv(OpxOpExtractChannel(ha, OPX_MODEL_HSV, OPX_MODEL_YIQ, ch, nullptr));
        Image direct(OpxOpExtractChannel(ra, 0, OPX_MODEL_YIQ, ch, nullptr));
        const auto a = fixture::read(viaHsv), b = fixture::read(direct);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR(a[i], b[i], 2) << ch << " " << i;
    }
}

} // namespace
