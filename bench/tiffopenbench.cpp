// tiffopenbench: opening a 16-bit grey TIFF as the user does, beside
// tifffile (the reader a Python user would pick) reading the same file
// into a numpy array.  Three files, written by tifffile itself (one
// uncompressed strip, as it writes them): 64 x 64 (8 KB), whose load is
// almost all the fixed work of an open (the window, the progress display,
// the first use of each piece in a fresh process), 4096 x 4096 (32 MB) and
// 16384 x 16384 (512 MB).
//
// Rows (ms, median (min-max) of the rounds):
//   program, by macro  VtWsLoad in a BASIC macro run headless (a program of
//                      its own, a fresh HOME each run), the macro printing a
//                      line after each statement and this program stamping
//                      each line as it arrives: the first load of the fresh
//                      process ("cold") and the loads after it ("warm"),
//                      each window closed again by VtDocClose after its
//                      load (timed apart, "close").  The load is the whole
//                      open: reading the file, the image window and its
//                      display range of a 16-bit image.  Peak memory is the
//                      largest resident size of a run with one load minus
//                      that of the empty macro, over the image's bytes.
//   library call       LoadImageFile of the file library in this process
//                      and the display range the window fits, warm rounds
//   library, first     the same load as the first of a fresh process (one
//                      process a round): at once after the library's start,
//                      while the TIFF module it loads ahead may still be
//                      loading, and once the start has settled (a wait of
//                      kSettleMs), as when a user opens a file
//   floor              read() of the file's bytes into fresh memory (the
//                      file's pages moved once through the page cache)
//   tifffile           tifffile.imread timed inside python3: its first read
//                      in the process ("cold") and the reads after it
// The program runs at the image libraries' default thread count and at
// one; tifffile is given as many workers (it reads one strip on one
// thread whatever it is given).  The program's rounds and tifffile's are
// taken in turn.  The file stays in the page cache
// throughout: "cold" is the process's first use, not the disk's.
//
//   tiffopenbench [rounds] [K]   rounds per row (default 5), loads per warm run
//                                (default 4); the 8 KB and 32 MB files get three
//                                times the rounds and four times the loads.  The
//                                targets are those of the two large files; the
//                                small one's rows show the fixed work beside
//                                tifffile's.
#include "bench_setup.h"
#include "bench_stats.h"
#include "file_library_window.h"

#include "corimg.h"
#include "stdformat.h"
#include "vtfile32.h"
#include "vtfile32_load.h"
#include "vtimg/threadpool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using benchstats::Figure;
using benchstats::figureOf;

using benchstats::Run;
using benchstats::runChild;

const char* kWrite = R"(import sys
import numpy as np, tifffile
side = int(sys.argv[2])
rng = np.random.default_rng(7)
img = rng.integers(0, 3000, (side, side), dtype=np.uint16) + np.uint16(900)
tifffile.imwrite(sys.argv[1], img)
)";

const char* kRead = R"(import sys, time
import tifffile
path, reads, workers = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
times = []
for i in range(reads):
    t = time.perf_counter()
    a = tifffile.imread(path, maxworkers=workers)
    times.append((time.perf_counter() - t) * 1000)
    del a
print("ms", " ".join("%.3f" % t for t in times))
)";

// Loads `loads` times, closing each window again, and prints a line after
// every statement: "go", then "loaded" and "closed" for each load, "ran".
std::string macro(const std::string& dir, const std::string& tiff, int loads)
{
    std::ostringstream m;
    m << "Sub Main()\r\n Dim d As Long, k As Integer\r\n Print \"go\"\r\n For k = 1 To " << loads
      << "\r\n  d = VtWsLoad(\"" << tiff
      << "\", \"tif\")\r\n  Print \"loaded\"\r\n  If d < 0 Then Print \"refused\"\r\n  VtDocClose\r\n  Print "
         "\"closed\"\r\n Next\r\n Print \"ran\"\r\nEnd Sub\r\n";
    const std::string path = dir + "/load" + std::to_string(loads) + ".vtm";
    std::ofstream(path, std::ios::binary) << m.str();
    return path;
}

// The times of the rounds run so far: the program's cold and warm loads,
// its closes and peak memory (over the image's bytes), tifffile's cold and
// warm reads.
struct Samples {
    std::vector<double> cold, warm, close, peak, peerCold, peerWarm;
    bool failed = false, peerFailed = false;
};

// One round of the program: the empty macro, one load, then 1 + k loads,
// each in a process of its own.
void macroRound(Samples& s, const std::string& program, const std::string* const scripts[3], const std::string& dir,
    double imageMb, int threads, int k)
{
    Run runs[3];
    for (int i = 0; i < 3; ++i) {
        const std::string home = dir + "/home";
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        runs[i] = runChild({program, "--headless", "-S", *scripts[i], "-M", "Main"},
            {"HOME=" + home, "XDG_CACHE_HOME=" + home + "/.cache", "XDG_CONFIG_HOME=" + home + "/.config",
                "XDG_DATA_HOME=" + home + "/.local/share", "VISTREL_THREADS=" + std::to_string(threads)});
        if (runs[i].status != 0 || runs[i].out.find("ran") == std::string::npos
            || runs[i].out.find("refused") != std::string::npos)
            s.failed = true;
    }
    // go, (loaded, closed) for each load, ran.
    const std::vector<double>& t = runs[2].lineMs;
    if (t.size() != size_t(2 * (1 + k) + 2)) {
        s.failed = true;
        return;
    }
    for (int i = 0; i <= k; ++i) {
        const double load = t[size_t(1 + 2 * i)] - t[size_t(2 * i)], shut = t[size_t(2 + 2 * i)] - t[size_t(1 + 2 * i)];
        (i == 0 ? s.cold : s.warm).push_back(load);
        s.close.push_back(shut);
    }
    s.peak.push_back(double(runs[1].maxRssKb - runs[0].maxRssKb) / 1024.0 / imageMb);
}

// One round of tifffile: 1 + k reads in one process.
void tifffileRound(Samples& s, const std::string& script, const std::string& tiff, int threads, int k)
{
    const Run run = runChild({"/usr/bin/python3", script, tiff, std::to_string(1 + k), std::to_string(threads)}, {});
    std::istringstream in(run.out);
    std::string word;
    in >> word;
    double ms = 0;
    std::vector<double> t;
    while (in >> ms)
        t.push_back(ms);
    if (run.status != 0 || word != "ms" || t.size() != size_t(1 + k)) {
        s.peerFailed = true;
        return;
    }
    s.peerCold.push_back(t[0]);
    s.peerWarm.insert(s.peerWarm.end(), t.begin() + 1, t.end());
}

// The program's rounds and tifffile's taken in turn, so that both meet the
// machine in the same state (a fresh process's first load costs what the
// system's free memory costs to hand out, which drifts).
Samples inTurn(const std::string& program, const std::string& dir, const std::string& tiff, double imageMb,
    const std::string& reader, int threads, int rounds, int k)
{
    const std::string none = macro(dir, tiff, 0), one = macro(dir, tiff, 1), many = macro(dir, tiff, 1 + k);
    const std::string* const scripts[3] = {&none, &one, &many};
    Samples s;
    for (int r = 0; r < rounds; ++r) {
        macroRound(s, program, scripts, dir, imageMb, threads, k);
        tifffileRound(s, reader, tiff, threads, k);
    }
    if (s.cold.empty())
        s.failed = true;
    if (s.peerCold.empty())
        s.peerFailed = true;
    return s;
}

bool g_libraryFailed = false;

void libraryLoad(HWND main, const std::string& path, int formatIndex)
{
    const LONG image = benchfile::loadWhole(main, path, formatIndex);
    if (image < 0) {
        g_libraryFailed = true;
        return;
    }
    CorImgControl(image, COR_CTL_FIT_DISPLAY_RANGE, 1, 0, nullptr);
    CorImgFree(image);
}

// The file's bytes into fresh memory, as a plain program would read them.
void floorRead(const std::string& path, size_t bytes)
{
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return;
    madvise(p, bytes, MADV_HUGEPAGE);
    const int fd = ::open(path.c_str(), O_RDONLY);
    size_t done = 0;
    while (fd >= 0 && done < bytes) {
        const ssize_t n = ::read(fd, static_cast<char*>(p) + done, bytes - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    if (fd >= 0)
        ::close(fd);
    benchstats::g_sink = benchstats::g_sink + static_cast<uint8_t*>(p)[bytes / 2];
    munmap(p, bytes);
}

std::string selfPath()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

const char* metOrMissed(bool met)
{
    return met ? "met" : "MISSED";
}

// Beyond the library's start: the TIFF module asked for ahead is loaded
// long before this (a millisecond or two), the memory reading it may have
// made is out of date again.
constexpr int kSettleMs = 300;

// The first load of a fresh process, `waitMs` after the library's start:
// "first ms".
int firstLoad(const std::string& tiff, int waitMs)
{
    HWND main = benchfile::startFileLibrary();
    const int formatIndex = StdFileFormatIndexFromExt("tif");
    if (!main || formatIndex < 0) {
        std::fprintf(stderr, "tiffopenbench: the file library did not start\n");
        return 1;
    }
    if (waitMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    const auto start = std::chrono::steady_clock::now();
    libraryLoad(main, tiff, formatIndex);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (g_libraryFailed) {
        std::fprintf(stderr, "tiffopenbench: the library could not load %s\n", tiff.c_str());
        return 1;
    }
    std::printf("first %f\n", ms);
    return 0;
}

// The library rows in a process of their own (this program again, with
// --library), so that the peak memory of the program's runs, which start
// from this process, is theirs alone: "lib first median min max floor-first
// floor-median floor-min floor-max".
int libraryRows(const std::string& tiff, int rounds)
{
    HWND main = benchfile::startFileLibrary();
    const int formatIndex = StdFileFormatIndexFromExt("tif");
    if (!main || formatIndex < 0) {
        std::fprintf(stderr, "tiffopenbench: the file library did not start\n");
        return 1;
    }
    const size_t bytes = std::filesystem::file_size(tiff);
    const auto lib = benchstats::timeInTurn(
        rounds, {[&] { libraryLoad(main, tiff, formatIndex); }, [&] { floorRead(tiff, bytes); }});
    if (g_libraryFailed) {
        std::fprintf(stderr, "tiffopenbench: the library could not load %s\n", tiff.c_str());
        return 1;
    }
    std::printf("lib %f %f %f %f %f %f %f %f\n", lib[0].cold, lib[0].median, lib[0].min, lib[0].max, lib[1].cold,
        lib[1].median, lib[1].min, lib[1].max);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("VISTREL_BACKEND", "headless", 0);
    if (argc == 4 && std::string(argv[1]) == "--first")
        return firstLoad(argv[2], std::max(0, std::atoi(argv[3])));
    if (argc == 4 && std::string(argv[1]) == "--library")
        return libraryRows(argv[2], std::max(1, std::atoi(argv[3])));
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int k = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;
    benchkit::PrivateRoot root;
    if (root.root.empty()) {
        std::fprintf(stderr, "tiffopenbench: no private folder\n");
        return 1;
    }
    const std::string dir = root.folder("tiffopen");
    // TIFFOPENBENCH_PROGRAM names another build of the program to measure.
    const char* other = std::getenv("TIFFOPENBENCH_PROGRAM");
    const std::string program = other && *other ? other : benchkit::programFolder() + "VTWIN32";
    const std::string writer = dir + "/write.py", reader = dir + "/read.py";
    std::ofstream(writer) << kWrite;
    std::ofstream(reader) << kRead;
    const int poolThreads = vtimg::poolThreads();
    double load[3] = {};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3)
            load[0] = -1;
        std::fclose(f);
    }
    std::printf("tiffopenbench: 16-bit grey TIFF written by tifffile, %d rounds, %d loads a warm run; machine has %u "
                "processors, load average %.2f %.2f %.2f\n",
        rounds, k, std::thread::hardware_concurrency(), load[0], load[1], load[2]);
    std::printf("ms median (min-max); peak memory beyond the empty macro as a multiple of the image\n");
    bool allMet = true;
    for (int side : {64, 4096, 16384}) {
        const std::string tiff = dir + "/grey" + std::to_string(side) + ".tif";
        const Run wrote = runChild({"/usr/bin/python3", writer, tiff, std::to_string(side)}, {});
        if (wrote.status != 0) {
            std::fprintf(
                stderr, "tiffopenbench: tifffile could not write %s (python3-tifffile missing?)\n", tiff.c_str());
            return 1;
        }
        const size_t bytes = size_t(side) * side * 2;
        const double mb = double(bytes) / (1 << 20);
        const bool small = bytes < (size_t(1) << 20);
        if (small)
            std::printf("%d x %d (%.0f KB): the fixed work of an open\n", side, side, double(bytes) / 1024);
        else
            std::printf("%d x %d (%.0f MB):\n", side, side, mb);
        const int libRounds = side > 4096 ? rounds : rounds * 3;
        const Run libRun = runChild({selfPath(), "--library", tiff, std::to_string(libRounds)}, {});
        Figure lib[2];
        if (libRun.status != 0
            || std::sscanf(libRun.out.c_str(), "lib %lf %lf %lf %lf %lf %lf %lf %lf", &lib[0].cold, &lib[0].median,
                   &lib[0].min, &lib[0].max, &lib[1].cold, &lib[1].median, &lib[1].min, &lib[1].max)
                != 8) {
            std::fprintf(stderr, "tiffopenbench: the library rows failed\n");
            return 1;
        }
        const int places = small ? 2 : 1;
        std::printf("  %-44s threads %-2d first %7.*f  warm %-22s floor %s\n", "library call: LoadImageFile + range",
            poolThreads, places, lib[0].cold, benchstats::show(lib[0], places).c_str(),
            benchstats::ratio(lib[0], lib[1]).c_str());
        std::printf("  %-44s threads 1  first %7.*f  warm %s\n", "floor: read() into fresh memory", places, lib[1].cold,
            benchstats::show(lib[1], places).c_str());
        // The first load of fresh processes, at once and after the start settled.
        for (int wait : {0, kSettleMs}) {
            std::vector<double> firsts;
            for (int r = 0; r < libRounds; ++r) {
                const Run first = runChild({selfPath(), "--first", tiff, std::to_string(wait)}, {});
                double ms = 0;
                if (first.status != 0 || std::sscanf(first.out.c_str(), "first %lf", &ms) != 1) {
                    std::fprintf(stderr, "tiffopenbench: the library's first load failed\n");
                    return 1;
                }
                firsts.push_back(ms);
            }
            std::printf("  %-44s threads %-2d first %-22s (%s)\n", "library call, first of a fresh process",
                poolThreads, benchstats::show(figureOf(firsts), places).c_str(),
                wait ? "start settled" : "at once after the start");
        }
        // A small file's load is short beside a process's start: more runs
        // and more loads a run keep the differences steady.
        const int runs = side > 4096 ? rounds : rounds * 3, loads = side > 4096 ? k : k * 4;
        for (int threads : {poolThreads, 1}) {
            const Samples t = inTurn(program, dir, tiff, mb, reader, threads, runs, loads);
            if (t.failed || t.peerFailed) {
                std::fprintf(stderr, "tiffopenbench: a run failed (macro %d, tifffile %d)\n", t.failed, t.peerFailed);
                return 1;
            }
            const Figure cold = figureOf(t.cold), warm = figureOf(t.warm), close = figureOf(t.close),
                         peak = figureOf(t.peak), peerCold = figureOf(t.peerCold), peerWarm = figureOf(t.peerWarm);
            // The peak memory of a small image is the run's own noise.
            char peakText[32] = "-";
            if (!small)
                std::snprintf(peakText, sizeof peakText, "%.2fx", peak.median);
            std::printf("  %-44s threads %-2d cold %-22s warm %-22s peak %s\n", "program by macro: VtWsLoad", threads,
                benchstats::show(cold, places).c_str(), benchstats::show(warm, places).c_str(), peakText);
            std::printf("  %-44s threads %-2d      %-22s warm %s\n", "program by macro: VtDocClose after it", threads,
                "", benchstats::show(close, 1).c_str());
            std::printf("  %-44s threads %-2d cold %-22s warm %s\n", "tifffile.imread", threads,
                benchstats::show(peerCold, places).c_str(), benchstats::show(peerWarm, places).c_str());
            if (small) {
                std::printf("  fixed work beside tifffile at %d threads: cold %s, warm %s (no target)\n", threads,
                    benchstats::ratio(cold, peerCold).c_str(), benchstats::ratio(warm, peerWarm).c_str());
                continue;
            }
            const bool coldMet = cold.median <= peerCold.median, warmMet = warm.median <= peerWarm.median;
            const bool peakMet = peak.median <= 1.1;
            allMet = allMet && coldMet && warmMet && peakMet;
            std::printf("  target <= 1.0x tifffile at %d threads: cold %s %s, warm %s %s; peak <= 1.1x: %s\n", threads,
                benchstats::ratio(cold, peerCold).c_str(), metOrMissed(coldMet),
                benchstats::ratio(warm, peerWarm).c_str(), metOrMissed(warmMet), metOrMissed(peakMet));
        }
        std::filesystem::remove(tiff);
    }
    std::printf("all targets: %s\n", allMet ? "met" : "MISSED");
    return 0;
}
