// ftoa_bench: nanoseconds per ftoa call on one thread for three sets of a
// million values, beside a floor run in the same rounds: std::to_chars of
// the same values rounded to the same number of significant digits (the
// exactly rounded digits ftoa cannot do without).
//
//   ftoa_bench [rounds]     median, min and max of `rounds` (default 7)
#include "vtutil/files.h"

#include "bench_stats.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr size_t kCount = 1000000;

struct ValueSet {
    const char* name;
    WORD format;
    int digits; // significant digits of the floor's to_chars
    std::vector<double> values;
};

uint32_t nextSeed(uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return seed;
}

// Floats of a measurement grid as a grid cell of width 9 shows them.
ValueSet gridValues()
{
    ValueSet s {"grid floats, width 9", FTOA_FORMAT(9, 0), 7, {}};
    uint32_t seed = 7;
    for (size_t i = 0; i < kCount; ++i) {
        const int column = int(i % 20);
        const float unit = (nextSeed(seed) >> 8) / float(1 << 24);
        s.values.push_back(
            column % 4 == 0 ? float(int(unit * 5000)) : unit * float(1 << (column % 11)) * (column % 3 ? 1 : -1));
    }
    return s;
}

// Doubles of a results table: 0.001 to 100,000, width 12, 6 digits.
ValueSet tableValues()
{
    ValueSet s {"table doubles, width 12, 6 digits", FTOA_FORMAT(12, 6), 6, {}};
    uint32_t seed = 11;
    for (size_t i = 0; i < kCount; ++i) {
        const double unit = (nextSeed(seed) >> 8) / double(1 << 24);
        s.values.push_back(unit * std::pow(10.0, int(nextSeed(seed) % 8) - 3));
    }
    return s;
}

// Any magnitude, always the exponent form, width 14.
ValueSet exponentValues()
{
    ValueSet s {"wide magnitudes, exponent form, width 14", static_cast<WORD>(FTOA_FORMAT(14, 0) | FTOA_EXP), 8, {}};
    uint32_t seed = 13;
    for (size_t i = 0; i < kCount; ++i) {
        const double unit = (nextSeed(seed) >> 8) / double(1 << 24);
        s.values.push_back((nextSeed(seed) & 1 ? -unit : unit) * std::pow(10.0, int(nextSeed(seed) % 160) - 80));
    }
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::printf("ftoa of %zu values a set, 1 thread, %d rounds: median (min-max) ns a value, first run (cold)\n",
        kCount, rounds);
    for (const ValueSet& s : {gridValues(), tableValues(), exponentValues()}) {
        char buf[64];
        const std::vector<benchstats::Figure> f = benchstats::timeInTurn(rounds,
            {[&] {
                 uint64_t sum = 0;
                 for (const double v : s.values)
                     sum += static_cast<unsigned char>(
                         std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, s.digits - 1).ptr[-1]);
                 benchstats::g_sink = benchstats::g_sink + sum;
             },
                [&] {
                    uint64_t sum = 0;
                    for (const double v : s.values)
                        sum += static_cast<unsigned char>(ftoa(v, buf, s.format)[0]);
                    benchstats::g_sink = benchstats::g_sink + sum;
                }});
        const double perValue = 1e6 / double(kCount); // ms of the set -> ns a value
        auto ns = [&](const benchstats::Figure& x) {
            benchstats::Figure n = x;
            n.median *= perValue;
            n.min *= perValue;
            n.max *= perValue;
            n.cold *= perValue;
            return n;
        };
        const benchstats::Figure floor = ns(f[0]), ours = ns(f[1]);
        std::printf("  %s\n", s.name);
        std::printf(
            "    %-36s %s  cold %.1f\n", "to_chars of the same digits", benchstats::show(floor, 1).c_str(), floor.cold);
        std::printf("    %-36s %s  cold %.1f  %s of to_chars\n", "ftoa", benchstats::show(ours, 1).c_str(), ours.cold,
            benchstats::ratio(ours, floor).c_str());
    }
    return 0;
}
