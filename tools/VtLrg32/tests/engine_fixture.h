// The filter engine on images made with the image core: samples in and out
// as doubles (exact for every sample type), random fills, and the oracle
// oracle/box.py (numpy and scipy.ndimage) asked once for a whole table.
#pragma once

#include "corimg.h"
#include "lrg.h"
#include "opxaoi.h"
#include "vtimg/threadpool.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace lrgtest {

// Every buffer size and row length in this header is a sample count, so widths are multiplied by
// this: a row of 23 RGB pixels holds 69 samples.
inline int channelsOf(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 3 : 1;
}

// Also picks the storage type in samplesOf and fill: 1 is uint8_t, 2 is uint16_t, 4 is float.
// 12-bit samples take a whole 16-bit word. A type not named here counts as one byte, so a new
// wider type must be added.
inline int sampleBytes(int type)
{
    switch (type) {
    case IMC_GRAY12:
    case IMC_GRAY16:
    case IMC_RGB36:
    case IMC_RGB48:
        return 2;
    case IMC_FLOAT:
        return 4;
    default:
        return 1;
    }
}

// The 12-bit types are tested first because they share the two-byte size with the 16-bit ones.
// IMC_FLOAT falls through to 255, which random fills never use.
inline int topOf(int type)
{
    return type == IMC_GRAY12 || type == IMC_RGB36 ? 4095 : sampleBytes(type) == 2 ? 65535 : 255;
}

inline const char* dtypeOf(int type)
{
    return sampleBytes(type) == 4 ? "f32" : sampleBytes(type) == 2 ? "u16" : "u8";
}

// Random samples over the type's range (floats in -100..100).
inline std::vector<double> randomSamples(size_t n, int type, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<double> v(n);
    if (type == IMC_FLOAT) {
        // Drawn as float, not double, so that each value survives the trip through a float image
        // unchanged.
        std::uniform_real_distribution<float> d(-100.0f, 100.0f);
        for (double& x : v)
            x = d(rng);
    } else {
        std::uniform_int_distribution<int> d(0, topOf(type));
        for (double& x : v)
            x = d(rng);
    }
    return v;
}

// The samples of a frame's rectangle (null: the whole frame), row by row.
inline std::vector<double> samplesOf(CORIMG image, int frame, const RECT* rect = nullptr)
{
    // Stays empty when the area cannot be opened; a comparison with real samples then fails on the
    // size.
    std::vector<double> out;
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, rect, frame);
    if (!area)
        return out;
    LONG type = 0;
    WORD size[2] = {};
    CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type);
    CorImgAreaInfo(area, COR_CTL_AREA_SIZE, 0, 0, size);
    const size_t n = size_t(size[0]) * channelsOf(type);
    for (int y = 0; y < size[1]; ++y) {
        const void* row = CorImgGetRowPtr(area, y);
        for (size_t x = 0; x < n; ++x) {
            switch (sampleBytes(type)) {
            case 1:
                out.push_back(static_cast<const uint8_t*>(row)[x]);
                break;
            case 2:
                out.push_back(static_cast<const uint16_t*>(row)[x]);
                break;
            default:
                out.push_back(static_cast<const float*>(row)[x]);
            }
        }
    }
    CorImgCloseArea(area);
    return out;
}

// Returns void because the ASSERT macros need it. A failed assertion ends only this function, and
// the calling test goes on.
inline void fill(CORIMG image, int frame, const std::vector<double>& samples)
{
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, frame);
    ASSERT_NE(area, nullptr);
    LONG type = 0;
    WORD size[2] = {};
    CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type);
    CorImgAreaInfo(area, COR_CTL_AREA_SIZE, 0, 0, size);
    const size_t n = size_t(size[0]) * channelsOf(type);
    ASSERT_EQ(samples.size(), n * size[1]);
    for (int y = 0; y < size[1]; ++y) {
        void* row = CorImgGetRowPtr(area, y);
        for (size_t x = 0; x < n; ++x) {
            // The samples are packed without padding, while the image row is reached through its
            // own pointer. The casts below truncate, so integer types need whole values from 0 to
            // topOf(type).
            const double v = samples[y * n + x];
            switch (sampleBytes(type)) {
            case 1:
                static_cast<uint8_t*>(row)[x] = static_cast<uint8_t>(v);
                break;
            case 2:
                static_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(v);
                break;
            default:
                static_cast<float*>(row)[x] = static_cast<float>(v);
            }
        }
    }
    CorImgCloseArea(area);
}

// One request to the oracle and its answer.
struct OracleCase {
    // Tests fill this by position in braces, so the order of the fields is part of its use.
    int w = 1, h = 1, type = IMC_GRAY;
    int kind = 0, kw = 1, kh = 1, passes = 1, strength = 1;
    std::vector<double> samples;
};
struct OracleAnswer {
    int kw = 0, kh = 0;
    std::vector<double> samples;
};

inline bool scipyPresent()
{
    return std::system("/usr/bin/python3 -c 'import numpy, scipy.ndimage' >/dev/null 2>&1") == 0;
}

// Found relative to this header's path as the compiler was given it; a relative path therefore
// depends on the working directory of the test run.
inline std::string oracleScript()
{
    const std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/oracle/box.py";
}

// The oracle's answers, in the order of the cases (empty when it failed).
inline std::vector<OracleAnswer> oracle(const std::vector<OracleCase>& cases)
{
    // The process id keeps test programs running side by side from overwriting each other's
    // requests.
    const std::string input = "/tmp/lrg_engine_oracle_" + std::to_string(getpid()) + ".jsonl";
    if (FILE* f = std::fopen(input.c_str(), "w")) {
        for (const OracleCase& c : cases) {
            std::fprintf(f,
                "{\"w\":%d,\"h\":%d,\"c\":%d,\"kind\":%d,\"kw\":%d,\"kh\":%d,\"passes\":%d,\"strength\":%d,"
                "\"dtype\":\"%s\",\"top\":%d,\"samples\":[",
                c.w, c.h, channelsOf(c.type), c.kind, c.kw, c.kh, c.passes, c.strength, dtypeOf(c.type), topOf(c.type));
            // Nine significant digits are enough to restore any float exactly, and they print
            // 16-bit integers in full.
            for (size_t i = 0; i < c.samples.size(); ++i)
                std::fprintf(f, i ? ",%.9g" : "%.9g", c.samples[i]);
            std::fprintf(f, "]}\n");
        }
        std::fclose(f);
    }
    std::vector<OracleAnswer> out;
    // Error output is merged into the answers. A line that does not begin with a number still
    // becomes an answer, with sides 0 and no samples, which the tests' comparisons then reject.
    FILE* p = popen(("/usr/bin/python3 " + oracleScript() + " < " + input + " 2>&1").c_str(), "r");
    if (p) {
        std::string line;
        char chunk[65536];
        while (std::fgets(chunk, sizeof chunk, p)) {
            line += chunk;
            // An answer longer than the chunk arrives in several pieces; it is parsed only once
            // its newline is there. A last line without a newline is dropped.
            if (line.empty() || line.back() != '\n')
                continue;
            std::istringstream in(line);
            OracleAnswer a;
            in >> a.kw >> a.kh;
            for (double v; in >> v;)
                a.samples.push_back(v);
            out.push_back(std::move(a));
            line.clear();
        }
        pclose(p);
    }
    // Only after pclose, which waits for the script to finish reading the file.
    std::remove(input.c_str());
    return out;
}

// Images freed after each test; the pool back to its default.
class EngineFixture : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a test that returns early with changed pool settings
    // does not pass them on to the next.
    void TearDown() override
    {
        for (CORIMG i : m_images)
            CorImgFree(i);
        vtimg::setPoolThreads(0);
        vtimg::setPoolAlwaysShares(false);
    }
    CORIMG image(int w, int h, int type, int frames = 1)
    {
        // A negative handle means failure: it is reported, not kept for freeing, and still
        // returned to the caller.
        const CORIMG i = CorImgCreateEx(w, h, frames, type, 0);
        EXPECT_GE(i, 0);
        if (i >= 0)
            m_images.push_back(i);
        return i;
    }
    // A one-frame image holding random samples, and those samples.
    CORIMG randomImage(int w, int h, int type, unsigned seed, std::vector<double>& samples)
    {
        const CORIMG i = image(w, h, type);
        samples = randomSamples(size_t(w) * h * channelsOf(type), type, seed);
        fill(i, 0, samples);
        return i;
    }

private:
    // Handles freed by TearDown; tests must not free them themselves. Each test gets a new fixture
    // object, so the list starts empty.
    std::vector<CORIMG> m_images;
};

// Equal samples: exactly for integers; floats within a relative 1e-5 of
// the largest magnitude (running sums and prefix sums round differently).
inline ::testing::AssertionResult sameSamples(
    const std::vector<double>& expected, const std::vector<double>& actual, int type)
{
    // Must come first, since the loop below indexes both vectors by the expected size.
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "sizes " << expected.size() << " and " << actual.size();
    // Starting at 1 keeps the tolerance from shrinking to nothing for samples near zero. With a
    // largest magnitude of 100, floats may differ by 0.001; with 0.5, by 0.00001.
    double scale = 1;
    for (double v : expected)
        scale = std::max(scale, std::abs(v));
    const double tolerance = type == IMC_FLOAT ? 1e-5 * scale : 0;
    for (size_t i = 0; i < expected.size(); ++i)
        if (std::abs(expected[i] - actual[i]) > tolerance)
            return ::testing::AssertionFailure()
                << "sample " << i << ": expected " << expected[i] << ", got " << actual[i];
    return ::testing::AssertionSuccess();
}

} // namespace lrgtest
