// The user's path of the measurement file and export benches: a BASIC
// macro run headless in a fresh program (VTWIN32 --headless -S FILE -M
// Main) with fresh user folders, and the seconds its timed lines print
// ("KEY seconds ..."), turned into figures.  The macros time the commands
// themselves with Timer (steps of 3.9 ms), so the program's start is not in
// the figures.
#pragma once

#include "bench_stats.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace benchmacro {

// A private folder for the runs (below the system's temporary folder),
// removed with the object.
struct RunFolder {
    std::string root;
    RunFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vtbench-macro-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            root = pattern;
        if (root.empty())
            return;
        std::filesystem::create_directories(root + "/runtime");
        std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
    }
    ~RunFolder()
    {
        std::error_code ignored;
        if (!root.empty())
            std::filesystem::remove_all(root, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
};

// What a headless run of `script` printed; empty when it failed.  Each run
// has a fresh home folder below `root`.
inline std::string run(const std::string& root, const std::string& script)
{
    std::filesystem::remove_all(root + "/home");
    std::filesystem::create_directories(root + "/home");
    const std::vector<std::string> env = benchstats::environmentWith({"HOME=", "XDG_", "QT_QPA_PLATFORM=", "DISPLAY="},
        {"HOME=" + root + "/home", "XDG_RUNTIME_DIR=" + root + "/runtime", "VISTREL_BACKEND=headless"});
    const std::string out = root + "/out.txt";
    const std::string program = benchstats::programFolder() + "VTWIN32";
    if (benchstats::runQuiet({program, "--headless", "-S", script, "-M", "Main"}, env, out).status != 0)
        return {};
    std::ifstream in(out, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The milliseconds of every line "KEY seconds answer" of `printed`, in
// order; empty when a line's answer is not 0 (the command failed).
inline std::vector<double> timesOf(const std::string& printed, const std::string& key)
{
    std::vector<double> ms;
    std::istringstream in(printed);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key + " ", 0) != 0)
            continue;
        std::istringstream words(line.substr(key.size()));
        std::string seconds;
        long answer = -1;
        words >> seconds >> answer;
        for (char& c : seconds)
            if (c == ',')
                c = '.';
        if (answer != 0)
            return {};
        ms.push_back(std::strtod(seconds.c_str(), nullptr) * 1000.0);
    }
    return ms;
}

// The first time as the cold run, the others as the warm rounds.
inline benchstats::Figure coldAndWarm(std::vector<double> ms)
{
    if (ms.size() < 2)
        return {};
    const double cold = ms.front();
    ms.erase(ms.begin());
    benchstats::Figure f = benchstats::figureOf(std::move(ms));
    f.cold = cold;
    return f;
}

// The lines of a macro that make `count` lines as VtMeasAdd makes them
// (auto add puts each one's length in the measurement table): variables
// i, x, y, r and pts(0 To 3) must be declared.
inline std::string addLines(int count)
{
    return " For i = 0 To " + std::to_string(count - 1)
        + "\r\n"
          "  x = i Mod 1000: y = i \\ 10\r\n"
          "  pts(0) = x: pts(1) = y: pts(2) = x + 20: pts(3) = y + 7\r\n"
          "  r = VtMeasAdd(MEAS_LENGTH, 2, pts(0))\r\n"
          " Next i\r\n";
}

} // namespace benchmacro
