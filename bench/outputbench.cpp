// The output text window keeping its newest 25,000 characters: one append
// of 1 and 10 million characters (only the newest part is ever inserted, so
// the time follows the text's length once, beside a plain copy of the same
// bytes), and 100,000 appends of a 40-character line into a full window
// (each drops as much old text as it brings).
//
//   outputbench [rounds]
#include "bench_stats.h"
#include "ksgrid32.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    HWND edit
        = CreateWindowEx(0, "EDIT", "", WS_POPUP | ES_MULTILINE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    if (!edit)
        return 1;
    constexpr LONG kLimit = 25000;
    std::printf("threads: 1; times in ms, median (min-max) of %d rounds\n", rounds);
    std::printf("%-34s %24s %24s %8s\n", "work", "OutputControl append", "copy of the bytes", "ratio");
    for (size_t n : {size_t(1'000'000), size_t(10'000'000)}) {
        std::string text(n, 'x');
        std::string copy;
        const auto f = benchstats::timeInTurn(rounds,
            {[&] { OutputControl(edit, OUTPUT_APPEND, kLimit, text.data()); },
                [&] {
                    copy.assign(text);
                    benchstats::g_sink = benchstats::g_sink + static_cast<unsigned char>(copy[n / 2]);
                }});
        std::printf("%-34s %24s %24s %8s\n", ("one append of " + std::to_string(n) + " chars").c_str(),
            benchstats::show(f[0]).c_str(), benchstats::show(f[1]).c_str(), benchstats::ratio(f[0], f[1]).c_str());
    }
    const std::string line = std::string(38, 'y') + "\r\n";
    const auto lines = benchstats::timeInTurn(rounds, {[&] {
        for (int i = 0; i < 100000; ++i)
            OutputControl(edit, OUTPUT_APPEND, kLimit, const_cast<char*>(line.c_str()));
    }});
    std::printf("%-34s %24s\n", "100,000 appends of 40 chars", benchstats::show(lines[0]).c_str());
    char buffer[101];
    const auto copyOut = benchstats::timeInTurn(rounds, {[&] {
        for (int i = 0; i < 1000; ++i)
            OutputControl(edit, OUTPUT_GETTEXT, 100, buffer);
    }});
    std::printf("%-34s %24s\n", "1,000 copies out into 100 chars", benchstats::show(copyOut[0]).c_str());
    DestroyWindow(edit);
    return 0;
}
