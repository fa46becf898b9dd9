// The tool's filters beside scipy.ndimage (tests/oracle/filters.py, run by
// the Debian Python; skipped where it or SciPy is missing), on 8-bit,
// 16-bit and floating-point images, with pixels beyond the edge read as the
// nearest edge pixel on both sides (scipy's mode "nearest").
//
// The Gaussian of size N has the sigma (N / 2 + 1) / sqrt 8, which no whole
// size makes 2: size 11 gives 2.12, size 5 gives 1.06.
#include "flt_fixture.h"
#include "oracle_files.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

namespace flttest {
namespace oracle {
namespace {

double topOf(int type)
{
    return type == IMC_GRAY ? 255 : type == IMC_GRAY16 ? 65535 : 0;
}

const char* typeName(int type)
{
    return type == IMC_GRAY ? "8-bit" : type == IMC_GRAY16 ? "16-bit" : "float";
}

// A smooth field with noise and a few hard steps over the type's range.
std::vector<double> scene(int w, int h, int type, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> noise(-0.15, 0.15);
    std::vector<double> px;
    const double top = type == IMC_FLOAT ? 1.0 : topOf(type);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 0.5 + 0.3 * std::sin(x * 0.4) * std::cos(y * 0.3) + noise(rng);
            if ((x / 9 + y / 7) % 3 == 0)
                v = v > 0.5 ? 0.95 : 0.05;
            v = std::clamp(v, 0.0, 1.0) * top;
            px.push_back(type == IMC_FLOAT ? double(float(v - 0.25)) : std::round(v));
        }
    return px;
}

class FilterOracle : public FilterTool {
protected:
    void SetUp() override
    {
        FilterTool::SetUp();
        py = pythonWith("numpy, scipy.ndimage");
        char pattern[] = "/tmp/vtflt-oracle-XXXXXX";
        if (const char* made = mkdtemp(pattern))
            folder = made;
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override
    {
        if (!folder.empty())
            std::system(("rm -rf '" + folder + "'").c_str());
        FilterTool::TearDown();
    }

    // scipy's answer for `name` on the samples, or empty when it failed.
    std::vector<double> oracle(const std::string& name, int size, int type, int w, int h, const std::vector<double>& px)
    {
        const std::string in = folder + "/in.raw", out = folder + "/out.raw";
        writeDoubles(in, px);
        std::remove(out.c_str());
        const std::string command = py + " '" + oracleScript("filters.py") + "' " + name + " " + std::to_string(size)
            + " " + std::to_string(int(topOf(type))) + " " + std::to_string(w) + " " + std::to_string(h) + " '" + in
            + "' '" + out + "'";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        return readDoubles(out, px.size());
    }

    std::string py, folder;
};

struct OracleCase {
    const char* script; // the oracle's filter
    int id, size, shape;
    // The largest difference allowed for 8-bit, 16-bit and float images,
    // and why.
    double tolerance8, tolerance16, toleranceFloat;
    const char* why;
};

// The true Gaussian beside the tool's integer weights: each weight is off
// by at most 0.5 / 100 before normalising, so a pixel is off by at most
// size x 0.5 / (sum of weights) of the contrast per direction.
double weightBound(int size)
{
    double sum = 0;
    const int n = size / 2 + 1;
    for (int k = 0; k < size; ++k) {
        const int d = std::abs(k - size / 2);
        sum += std::floor(100 * std::exp(-std::pow(2.0 * d / n, 2)) + 0.5);
    }
    return 2 * size * 0.5 / sum;
}

TEST_F(FilterOracle, FiltersAgreeWithScipyNdimage)
{
    if (py.empty())
        GTEST_SKIP() << "no python3 with numpy and scipy";
    const OracleCase cases[] = {
        {"gauss-weights", flt::kGauss, 3, 0, 1, 1, 1e-4, "integer results rounded after the row and the column"},
        {"gauss-weights", flt::kGauss, 5, 0, 1, 1, 1e-4, "integer results rounded after the row and the column"},
        {"gauss-weights", flt::kGauss, 11, 0, 1, 1, 1e-4, "integer results rounded after the row and the column"},
        {"gauss", flt::kGauss, 11, 0, 1 + weightBound(11) * 255, 1 + weightBound(11) * 65535, weightBound(11) * 1.25,
            "weights of two or three digits beside the true Gaussian"},
        {"median", flt::kMedian, 3, 0, 0, 0, 0, "the median is one of the values"},
        {"median", flt::kMedian, 5, 0, 0, 0, 0, "the median is one of the values"},
        {"erode", flt::kErode, 3, MORPHO_3x3CROSS, 0, 0, 0, "a minimum is one of the values"},
        {"erode", flt::kErode, 5, MORPHO_5x5OCTAGON, 0, 0, 0, "a minimum is one of the values"},
        {"dilate", flt::kDilate, 3, MORPHO_3x3CROSS, 0, 0, 0, "a maximum is one of the values"},
        {"dilate", flt::kDilate, 5, MORPHO_5x5OCTAGON, 0, 0, 0, "a maximum is one of the values"},
        {"open", flt::kOpen, 3, MORPHO_3x3CROSS, 0, 0, 0, "minima and maxima are values"},
        {"open", flt::kOpen, 5, MORPHO_5x5OCTAGON, 0, 0, 0, "minima and maxima are values"},
        {"sobel", flt::kSobel, 3, 0, 0.5, 0.5, 1e-5, "integer results rounded to the nearest value"},
    };
    constexpr int W = 37, H = 29;
    unsigned seed = 11;
    for (const OracleCase& c : cases)
        for (int type : {IMC_GRAY, IMC_GRAY16, IMC_FLOAT}) {
            const double tolerance = type == IMC_GRAY ? c.tolerance8
                : type == IMC_GRAY16                  ? c.tolerance16
                                                      : c.toleranceFloat;
            SCOPED_TRACE(std::string(c.script) + " size " + std::to_string(c.size) + " on " + typeName(type)
                + " (up to " + std::to_string(tolerance) + ": " + c.why + ")");
            const std::vector<double> source = scene(W, H, type, seed++);
            const std::vector<double> want = oracle(c.script, c.size, type, W, H, source);
            ASSERT_EQ(want.size(), source.size());
            const CORIMG image = openImage(W, H, type, [&](int x, int y, int) { return source[size_t(y * W + x)]; });
            ASSERT_EQ(readPixels(image), source);
            flt::FilterParams p = state().current;
            p.filterId = c.id;
            p.sizeX = p.sizeY = c.size;
            p.strength = 10;
            p.passes = 1;
            p.shape = c.shape;
            CORAREA area = OpxAoiOpenArea(image, COR_ACCESS_READWRITE, nullptr);
            ASSERT_NE(area, nullptr);
            CORIMG made = -1;
            ASSERT_EQ(e->runOperation(area, p, state(), nullptr, &made, flt::RunOptions {}), 0);
            CorImgCloseArea(area);
            const std::vector<double> got = readPixels(image);
            double worst = 0;
            size_t where = 0;
            for (size_t i = 0; i < got.size(); ++i)
                if (std::abs(got[i] - want[i]) > worst) {
                    worst = std::abs(got[i] - want[i]);
                    where = i;
                }
            EXPECT_LE(worst, tolerance) << "at " << where % W << "," << where / W << ": " << got[where] << ", scipy "
                                        << want[where];
        }
}

} // namespace
} // namespace oracle
} // namespace flttest
