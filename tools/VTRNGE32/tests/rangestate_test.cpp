// The display range state on images of the image core: its histogram
// against numpy.histogram with the same bin edges, the best fit, the plot
// top, the range written and refused, and what a failing histogram or a
// state without memory leave behind.
#include "rangestate.h"

#include "batch_run.h"

#include "corimg.h"
#include "opxaoi.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace rnge;

using batch_run::capture;

struct Picture {
    CORIMG image = -1;
    ~Picture()
    {
        if (image >= 0)
            CorImgFree(image);
    }
};

int channelsOf(int type)
{
    return IsColour(type) ? 3 : 1;
}

// Samples of one row after another, `channels` each, written into the image.
template<typename T> void writeSamples(CORIMG image, int width, int height, int channels, const std::vector<T>& s)
{
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    ASSERT_NE(area, nullptr);
    for (int y = 0; y < height; ++y)
        ASSERT_EQ(CorImgWriteRow(area, y, s.data() + static_cast<size_t>(y) * width * channels, 0), 0);
    CorImgCloseArea(area);
}

void setAoi(CORIMG image, const RECT& r)
{
    AOISHAPE shape = OpxAoiCreate(&r, 0, AOI_KIND_RECT);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(OpxAoiSetImageAoi(image, shape), 0);
    OpxAoiFree(shape);
}

// numpy.histogram of each channel of the samples inside `r` with the bin
// edges lo + i (hi' - lo) / bins, i = 0 .. bins (hi' = hi + 1 for integer
// samples, hi for floating point): one line of counts per channel.
std::vector<std::vector<double>> numpyHistogram(const std::string& file, const char* dtype, int width, int height,
    int channels, const RECT& r, double lo, double hi, bool isFloat, int bins, int& status)
{
    std::ostringstream py;
    py.precision(17);
    py << "/usr/bin/python3 -c 'import numpy as np\n"
       << "a=np.fromfile(\"" << file << "\",dtype=np." << dtype << ").reshape(" << height << "," << width << ","
       << channels << ")\n"
       << "c=a[" << r.top << ":" << r.bottom + 1 << "," << r.left << ":" << r.right + 1 << ",:]\n"
       << "lo=" << lo << "\nhi=" << hi << (isFloat ? "" : "+1") << "\n"
       << "e=np.array([lo+i*(hi-lo)/" << bins << " for i in range(" << bins + 1 << ")])\n"
       << "for k in range(" << channels << "):\n"
       << " print(\" \".join(str(int(x)) for x in np.histogram(c[:,:,k].astype(np.float64),bins=e)[0]))\n"
       << "'";
    const std::string answer = capture(py.str(), status);
    std::vector<std::vector<double>> planes;
    std::istringstream in(answer);
    for (std::string line; std::getline(in, line);) {
        std::istringstream nums(line);
        std::vector<double> counts;
        for (double v; nums >> v;)
            counts.push_back(v);
        planes.push_back(counts);
    }
    return planes;
}

struct HistogramCase {
    const char* name;
    int type;
    int width, height;
    RECT aoi;
};

// The histogram of the area of interest, plane by plane, equals numpy's with
// the bin edges the bin values start.
TEST(RangeState, histogramOfTheAreaEqualsNumpy)
{
    const HistogramCase cases[] = {
        {"gray8", IMC_GRAY, 97, 61, {5, 7, 80, 50}},
        {"gray12", IMC_GRAY12, 130, 70, {0, 3, 129, 60}},
        {"gray16", IMC_GRAY16, 211, 83, {10, 0, 200, 82}},
        {"float", IMC_FLOAT, 77, 45, {3, 4, 70, 40}},
        {"rgb48", IMC_RGB48, 64, 40, {1, 2, 60, 38}},
        {"onepixel", IMC_GRAY16, 1, 1, {0, 0, 0, 0}},
        {"row65536", IMC_GRAY16, 65536, 1, {100, 0, 32000, 0}},
        {"row65536whole", IMC_GRAY16, 65536, 1, {-1, -1, -1, -1}},
    };
    const std::string folder = std::filesystem::temp_directory_path() / ("rnge-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (const HistogramCase& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p;
        p.image = CorImgCreate(c.width, c.height, c.type, 0);
        ASSERT_GE(p.image, 0);
        const int ch = channelsOf(c.type);
        const size_t n = static_cast<size_t>(c.width) * c.height * ch;
        std::mt19937 rng(12345u + static_cast<unsigned>(c.type));
        const std::string file = folder + "/" + c.name + ".raw";
        double lo = 0.0, hi = 0.0;
        const char* dtype = "uint16";
        if (c.type == IMC_FLOAT) {
            double range[2] = {-2.5, 7.25};
            ASSERT_EQ(CorImgControl(p.image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range), 0);
            std::uniform_real_distribution<float> d(-2.5f, 7.25f);
            std::vector<float> s(n);
            for (float& v : s)
                v = d(rng);
            writeSamples(p.image, c.width, c.height, ch, s);
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(s.data()), n * sizeof(float));
            dtype = "float32";
        } else if (c.type == IMC_GRAY) {
            std::vector<uint8_t> s(n);
            for (uint8_t& v : s)
                v = static_cast<uint8_t>(rng() % 256);
            writeSamples(p.image, c.width, c.height, ch, s);
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(s.data()), n);
            dtype = "uint8";
        } else {
            const uint32_t top = c.type == IMC_GRAY12 ? 4096 : 65536;
            std::vector<uint16_t> s(n);
            for (uint16_t& v : s)
                v = static_cast<uint16_t>(rng() % top);
            writeSamples(p.image, c.width, c.height, ch, s);
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(s.data()), n * 2);
        }
        double range[2] = {0, 0};
        ASSERT_EQ(CorImgControl(p.image, COR_CTL_INTENSITY_RANGE, 0, 0, range), 0);
        lo = range[0];
        hi = range[1];
        RECT crop = c.aoi;
        if (c.aoi.right >= 0)
            setAoi(p.image, c.aoi);
        else
            crop = RECT {0, 0, c.width - 1, c.height - 1};
        int error = 0;
        std::unique_ptr<RangeState> state = DrMakeState(p.image, nullptr, &error);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(state->bins, c.type == IMC_GRAY ? 256 : 4096);
        int status = 0;
        const auto planes = numpyHistogram(
            file, dtype, c.width, c.height, ch, crop, lo, hi, c.type == IMC_FLOAT, state->bins, status);
        if (status != 0)
            GTEST_SKIP() << "numpy is not installed";
        ASSERT_EQ(static_cast<int>(planes.size()), ch);
        for (int k = 0; k < ch; ++k) {
            ASSERT_EQ(static_cast<int>(planes[static_cast<size_t>(k)].size()), state->bins);
            const std::vector<double> ours(state->plane(k), state->plane(k) + state->bins);
            EXPECT_EQ(ours, planes[static_cast<size_t>(k)]) << "channel " << k;
        }
    }
    std::filesystem::remove_all(folder);
}

struct BestCase {
    const char* name;
    std::vector<double> counts;
    int low, high;
};

std::vector<double> spike(int bins, int at, double count)
{
    std::vector<double> v(static_cast<size_t>(bins), 0.0);
    v[static_cast<size_t>(at)] = count;
    return v;
}

// 2 % of all pixels cut from either end, at least bins / 128 bins wide,
// never past the last bin.
TEST(RangeState, bestFitCutsTwoPercentAndKeepsTheMinimumWidth)
{
    const BestCase cases[] = {
        {"white8", spike(256, 255, 1000), 254, 255},
        {"black8", spike(256, 0, 1000), 0, 1},
        {"white4096", spike(4096, 4095, 77), 4064, 4095},
        {"uniform256", std::vector<double>(256, 1.0), 5, 250},
        {"middle4096", spike(4096, 2000, 5), 2000, 2031},
        {"empty256", std::vector<double>(256, 0.0), 0, 255},
    };
    for (const BestCase& c : cases) {
        SCOPED_TRACE(c.name);
        int low = -1, high = -1;
        BestFit(c.counts.data(), static_cast<int>(c.counts.size()), low, high);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
}

struct PlotCase {
    const char* name;
    std::vector<double> values;
    double min, max, top;
};

// The plot's top is the second-highest value when the highest is more than
// 25 % above it; the first or last value up to 25 % above it takes its place.
TEST(RangeState, plotTopFollowsTheQuarterRule)
{
    const PlotCase cases[] = {
        {"one", {4}, 4, 4, 4},
        {"two", {7, 3}, 3, 7, 7},
        {"spike", {10, 20, 100, 30, 40}, 10, 100, 30},
        {"lastNearSecond", {10, 20, 100, 30, 36}, 10, 100, 36},
        {"firstNearSecond", {33, 20, 100, 30, 5}, 5, 100, 33},
        {"noSpike", {10, 20, 22, 21, 5}, 5, 22, 22},
        {"edgeSpike", {500, 20, 22, 21, 5}, 5, 500, 21},
    };
    for (const PlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        double min = -1, max = -1;
        EXPECT_EQ(PlotRange(c.values.data(), static_cast<int>(c.values.size()), min, max), c.top);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
    }
    double min = -1, max = -1;
    EXPECT_EQ(PlotRange(nullptr, 0, min, max), 0.0);
}

// Bins start at lo + i (hi + 1 - lo) / bins; floating point spans the range
// without the extra level; the last of 16-bit, 48-bit and float is the end.
TEST(RangeState, binValuesSpanTheIntensityRange)
{
    const std::vector<double> f = BinValues(IMC_FLOAT, 4, 0.0, 1.0);
    EXPECT_EQ(f, (std::vector<double> {0.0, 0.25, 0.5, 1.0}));
    const std::vector<double> w = BinValues(IMC_GRAY16, 4096, 0.0, 65535.0);
    EXPECT_EQ(w[1], 16.0);
    EXPECT_EQ(w[4094], 65504.0);
    EXPECT_EQ(w[4095], 65536.0);
    const std::vector<double> g = BinValues(IMC_GRAY, 256, 0.0, 255.0);
    EXPECT_EQ(g[255], 255.0);
    const std::vector<double> t = BinValues(IMC_GRAY12, 4096, 0.0, 4095.0);
    EXPECT_EQ(t[4095], 4095.0);
    EXPECT_EQ(BinsOf(IMC_GRAY16), 4096);
    EXPECT_EQ(BinsOf(IMC_FLOAT), 4096);
    EXPECT_EQ(BinsOf(IMC_RGB), 256);
}

// A reversed range or one above the type's top level is refused, and the
// image keeps the range it had.
TEST(RangeState, aRefusedRangeReachesTheCallerAndChangesNothing)
{
    Picture p;
    p.image = CorImgCreate(8, 8, IMC_GRAY12, 0);
    ASSERT_GE(p.image, 0);
    ASSERT_EQ(DrSetRange(nullptr, p.image, 100, 200), 0);
    struct {
        int low, high;
    } refused[] = {{300, 200}, {0, 4096}, {-1, 10}};
    for (const auto& r : refused) {
        SCOPED_TRACE(std::to_string(r.low) + ".." + std::to_string(r.high));
        EXPECT_EQ(DrSetRange(nullptr, p.image, r.low, r.high), kRefused);
        COR_DISPLAY_RANGE record {};
        EXPECT_TRUE(DrGetRange(p.image, record));
        EXPECT_EQ(record.low, 100);
        EXPECT_EQ(record.high, 200);
    }
    EXPECT_EQ(DrSetRange(nullptr, -1, 0, 10), kRefused);
    EXPECT_EQ(DrSetRange(nullptr, p.image, 7, 7), 0);
}

int g_calls = 0;
int failingHistogram(CORAREA, double* counts, int bins, int)
{
    ++g_calls;
    for (int i = 0; i < bins / 2; ++i)
        counts[i] = 99.0;
    return COR_ERR_NO_MEMORY;
}

// A histogram that fails half-way keeps the previous counts and best fit,
// answers the failure and says so.
TEST(RangeState, aFailingHistogramKeepsThePreviousCounts)
{
    Picture p;
    p.image = CorImgCreate(16, 4, IMC_GRAY, 0);
    ASSERT_GE(p.image, 0);
    std::vector<uint8_t> s(64, 200);
    writeSamples(p.image, 16, 4, 1, s);
    std::unique_ptr<RangeState> state = DrMakeState(p.image, nullptr);
    ASSERT_NE(state, nullptr);
    const std::vector<double> before = state->histogram;
    EXPECT_EQ(before[200], 64.0);
    const int bestLow = state->bestLow, bestHigh = state->bestHigh;
    SetAreaHistogramForTest(&failingHistogram);
    testing::internal::CaptureStderr();
    const int failed = DrComputeHistogram(*state, false);
    const std::string said = testing::internal::GetCapturedStderr();
    SetAreaHistogramForTest(nullptr);
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(failed, COR_ERR_NO_MEMORY);
    EXPECT_EQ(state->histogram, before);
    EXPECT_EQ(state->bestLow, bestLow);
    EXPECT_EQ(state->bestHigh, bestHigh);
    EXPECT_NE(said.find("the histogram cannot be computed"), std::string::npos) << said;
}

// Without memory for a state there is none, the caller learns why and the
// error output says so.
TEST(RangeState, noMemoryForAStateIsSaid)
{
    Picture p;
    p.image = CorImgCreate(4, 4, IMC_GRAY16, 0);
    ASSERT_GE(p.image, 0);
    FailAllocationsForTest(true);
    testing::internal::CaptureStderr();
    int error = 0;
    std::unique_ptr<RangeState> state = DrMakeState(p.image, nullptr, &error);
    const std::string said = testing::internal::GetCapturedStderr();
    FailAllocationsForTest(false);
    EXPECT_EQ(state, nullptr);
    EXPECT_EQ(error, kNoMemory);
    EXPECT_NE(said.find("no memory for the display range"), std::string::npos) << said;
}

// A floating-point image whose intensity range is one value: every pixel in
// one bin, markers inside the bins.
TEST(RangeState, aFloatImageOfOneValue)
{
    Picture p;
    p.image = CorImgCreate(5, 3, IMC_FLOAT, 0);
    ASSERT_GE(p.image, 0);
    double range[2] = {2.5, 2.5};
    ASSERT_EQ(CorImgControl(p.image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range), 0);
    std::vector<float> s(15, 2.5f);
    writeSamples(p.image, 5, 3, 1, s);
    std::unique_ptr<RangeState> state = DrMakeState(p.image, nullptr);
    ASSERT_NE(state, nullptr);
    double total = 0.0;
    for (double v : state->histogram)
        total += v;
    EXPECT_EQ(total, 15.0);
    EXPECT_GE(state->lowMarker, 0);
    EXPECT_LT(state->highMarker, state->bins);
    EXPECT_EQ(state->binValues.front(), 2.5);
    EXPECT_EQ(state->binValues.back(), 2.5);
}

} // namespace

namespace {

struct MarkerCase {
    const char* name;
    int type;
    int low, high;
    int lowMarker, highMarker;
};

// A range in levels keeps its levels; the markers go to the bins the bin
// grid gives them: bin value[(level x (bins - 1)) div top] scaled onto the
// bins.
TEST(RangeState, levelsStayExactWhileTheMarkersSnapToBins)
{
    const MarkerCase cases[] = {
        {"twelveBit", IMC_GRAY12, 0, 255, 0, 255},
        // 1000 -> bin value[62] = 992 -> 992 x 4095 / 65536 = 61.98;
        // 2000 -> bin value[124] = 1984 -> 123.97.
        {"sixteenBit", IMC_GRAY16, 1000, 2000, 61, 123},
        {"eightBit", IMC_GRAY, 3, 250, 3, 250},
    };
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p;
        p.image = CorImgCreate(8, 8, c.type, 0);
        ASSERT_GE(p.image, 0);
        std::unique_ptr<RangeState> state = DrMakeState(p.image, nullptr);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->lowMarker, 0);
        EXPECT_EQ(state->highMarker, state->bins - 1);
        ASSERT_EQ(DrApplyLevels(*state, c.low, c.high), 0);
        DrMarkersFromRange(*state);
        EXPECT_EQ(state->lowMarker, c.lowMarker);
        EXPECT_EQ(state->highMarker, c.highMarker);
        EXPECT_EQ(state->displayLow, c.low);
        EXPECT_EQ(state->displayHigh, c.high);
        COR_DISPLAY_RANGE record {};
        EXPECT_TRUE(DrGetRange(p.image, record));
        EXPECT_EQ(record.low, c.low);
        EXPECT_EQ(record.high, c.high);
        // Refreshed (as when the image's data changed): the same.
        DrRefresh(*state);
        EXPECT_EQ(state->lowMarker, c.lowMarker);
        EXPECT_EQ(state->displayLow, c.low);
        EXPECT_EQ(state->displayHigh, c.high);
    }
}

// Markers in levels: (levels - 1) x marker div (bins - 1), ascending.
TEST(RangeState, markersAsLevels)
{
    WORD low = 0, high = 0;
    LevelsFromMarkers(IMC_GRAY16, 4096, 123, 61, low, high);
    EXPECT_EQ(low, 976);
    EXPECT_EQ(high, 1968);
    LevelsFromMarkers(IMC_GRAY, 256, 254, 255, low, high);
    EXPECT_EQ(low, 254);
    EXPECT_EQ(high, 255);
    LevelsFromMarkers(IMC_FLOAT, 4096, 0, 4095, low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 65535);
}

} // namespace

namespace {

// A sequence whose working frames are on: the histogram is the sum over
// those frames of the area of interest, as numpy counts the frames'
// samples inside it together.
TEST(RangeState, histogramSumsTheWorkingFrames)
{
    constexpr int kW = 50, kH = 20, kFrames = 4;
    Picture p;
    p.image = CorImgCreateEx(kW, kH, kFrames, IMC_GRAY, 0);
    ASSERT_GE(p.image, 0);
    std::mt19937 rng(99);
    std::vector<uint8_t> all(static_cast<size_t>(kW) * kH * kFrames);
    for (uint8_t& v : all)
        v = static_cast<uint8_t>(rng() % 256);
    for (int f = 0; f < kFrames; ++f) {
        CORAREA area = CorImgOpenFrameArea(p.image, COR_ACCESS_READWRITE, nullptr, f);
        ASSERT_NE(area, nullptr);
        for (int y = 0; y < kH; ++y)
            ASSERT_EQ(CorImgWriteRow(area, y, &all[(static_cast<size_t>(f) * kH + y) * kW], 0), 0);
        CorImgCloseArea(area);
    }
    const RECT aoi {4, 2, 40, 17};
    setAoi(p.image, aoi);
    COR_FRAME_RANGE frames {1, 2, 1};
    ASSERT_EQ(CorImgControl(p.image, COR_CTL_SET_FRAME_RANGE, 0, 0, &frames), 0);
    std::unique_ptr<RangeState> state = DrMakeState(p.image, nullptr);
    ASSERT_NE(state, nullptr);
    const std::string file = std::filesystem::temp_directory_path() / ("rnge-frames-" + std::to_string(getpid()));
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(all.data()), all.size());
    std::ostringstream py;
    py << "/usr/bin/python3 -c 'import numpy as np\n"
       << "a=np.fromfile(\"" << file << "\",dtype=np.uint8).reshape(" << kFrames << "," << kH << "," << kW << ")\n"
       << "c=a[1:3," << aoi.top << ":" << aoi.bottom + 1 << "," << aoi.left << ":" << aoi.right + 1 << "]\n"
       << "print(\" \".join(str(int(x)) for x in np.histogram(c,bins=np.arange(257))[0]))\n'";
    int status = 0;
    const std::string answer = capture(py.str(), status);
    std::filesystem::remove(file);
    if (status != 0)
        GTEST_SKIP() << "numpy is not installed";
    std::vector<double> expected;
    std::istringstream in(answer);
    for (double v; in >> v;)
        expected.push_back(v);
    EXPECT_EQ(state->histogram, expected);
}

} // namespace
