// Timing shared by the benchmarks.  A figure is the median of several
// rounds with the fastest and the slowest round beside it.  An operation is
// set beside a floor, the plain memory work it must at least do, timed in
// the same run and in the same rounds (the operation and its floors take
// turns), so that a busy machine slows both alike and their ratio holds.
// The figures are what was measured; no benchmark judges them against a
// fixed target.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace benchstats {

using Clock = std::chrono::steady_clock;

struct Figure {
    double median = 0, min = 0, max = 0; // ms
    double cold = 0;                     // ms of the first run (timeInTurn): caches, pages and threads not yet warm
    size_t n = 0;                        // rounds the figure is made of
};

inline Figure figureOf(std::vector<double> t)
{
    Figure f;
    if (t.empty())
        return f;
    std::sort(t.begin(), t.end());
    f.median = t[t.size() / 2];
    f.min = t.front();
    f.max = t.back();
    f.n = t.size();
    return f;
}

inline double msOf(const std::function<void()>& body)
{
    const auto a = Clock::now();
    body();
    return std::chrono::duration<double, std::milli>(Clock::now() - a).count();
}

// Each body once to warm the caches and page in its buffers (that first
// run's time is kept as the figure's `cold`), then `rounds` rounds in which
// every body runs once, in turn.  `prepare[i]`, when given, runs untimed
// before each run of body i.
inline std::vector<Figure> timeInTurn(int rounds, const std::vector<std::function<void()>>& bodies,
    const std::vector<std::function<void()>>& prepare = {})
{
    auto ready = [&](size_t i) {
        if (i < prepare.size() && prepare[i])
            prepare[i]();
    };
    std::vector<double> cold(bodies.size());
    for (size_t i = 0; i < bodies.size(); ++i) {
        ready(i);
        cold[i] = msOf(bodies[i]);
    }
    std::vector<std::vector<double>> t(bodies.size());
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < bodies.size(); ++i) {
            ready(i);
            t[i].push_back(msOf(bodies[i]));
        }
    std::vector<Figure> out;
    for (size_t i = 0; i < t.size(); ++i) {
        out.push_back(figureOf(std::move(t[i])));
        out.back().cold = cold[i];
    }
    return out;
}

// "median (min-max)" with `decimals` places.
inline std::string show(const Figure& f, int decimals = 2)
{
    char s[80];
    std::snprintf(s, sizeof s, "%.*f (%.*f-%.*f)", decimals, f.median, decimals, f.min, decimals, f.max);
    return s;
}

// Ratio of the medians, "1.23x"; "-" without a floor.
inline std::string ratio(const Figure& ours, const Figure& floor)
{
    if (floor.median <= 0)
        return "-";
    char s[32];
    std::snprintf(s, sizeof s, "%.2fx", ours.median / floor.median);
    return s;
}

// Where floors leave a value that depends on what they read, so that the
// compiler keeps the reads.
inline volatile uint64_t g_sink = 0;

// The least memory work of an operation that reads `inBytes` and writes
// `outBytes`: the common part copied from `in` to `out`, the rest of the
// input read (summed into g_sink), or the rest of the output written.
inline void readWriteFloor(const uint8_t* in, size_t inBytes, uint8_t* out, size_t outBytes)
{
    const size_t both = std::min(inBytes, outBytes);
    std::memcpy(out, in, both);
    uint64_t rest = 0;
    size_t i = both;
#if defined(__SSE2__)
    // Four running sums of 16 bytes: reading runs at the load ports' speed.
    __m128i s0 = _mm_setzero_si128(), s1 = s0, s2 = s0, s3 = s0;
    for (; i + 64 <= inBytes; i += 64) {
        s0 = _mm_add_epi64(s0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
        s1 = _mm_add_epi64(s1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 16)));
        s2 = _mm_add_epi64(s2, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 32)));
        s3 = _mm_add_epi64(s3, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 48)));
    }
    const __m128i s = _mm_add_epi64(_mm_add_epi64(s0, s1), _mm_add_epi64(s2, s3));
    rest = uint64_t(_mm_cvtsi128_si64(s)) + uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(s, s)));
#endif
    for (; i < inBytes; ++i)
        rest += in[i];
    if (outBytes > both)
        std::memset(out + both, int(rest & 1), outBytes - both);
    g_sink = g_sink + rest;
}

// A cold first use: the file's pages written out and dropped from the page
// cache, so the next read comes from the disk.
inline void dropFromCache(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return;
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

} // namespace benchstats
