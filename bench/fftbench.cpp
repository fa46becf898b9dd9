// fftbench: OpxFftForward of a 4096 x 4096 floating-point image (reading the
// area, the transform, writing the Fourier data image, half plane) beside
// what a user would otherwise pick, each side on the same threads (1, then
// the image libraries' thread count: VISTREL_THREADS or the processor count,
// at most 8):
//
//   FFTW    FFTW's own r2c transform of the same pixels with the plan the
//           library measured (same flags, same threads, same wisdom), into
//           an output that already exists;
//   OpenCV  cv::dft of the same float image to its packed real spectrum
//           (its cheapest output) after cv::setNumThreads(threads);
//   floor   FFTW's transform into fresh memory of the result's size (2 MB
//           aligned, advised for large pages, freed untimed): the part no
//           new image escapes.
//
// Cold rows: the first transform of the size in a fresh process with an
// empty wisdom folder (XDG_CACHE_HOME of its own) -- ours (estimated plan,
// measured in the background), FFTW planning with FFTW_MEASURE first as the
// library did before, and OpenCV's first call -- beside the warm rounds and
// beside ours in a fresh process whose wisdom holds the measured plan.  The
// target: a first use with no plan saved at most 2x a first use with one.
//
// Then the round trip (bench/fft_roundtrip.h): forward and inverse beside
// FFTW's floor and scipy.fft at equal threads, its first use in fresh
// processes and in the runs of a short batch, and VtFftForward +
// VtFftInverse by a macro run headless through the program, beside python3.
// The load average of the machine is printed at the start and the end, and
// each 8-thread row is set beside its 1-thread row.
//
//   fftbench [rounds] [cold rounds] [--trip | --sizes]   (default 7 and 3;
//       --trip: the round trip only; --sizes: the first use of other sizes
//       in a running process beside their warm rounds)
#include "bench_stats.h"
#include "fft_roundtrip.h"
#include "corimg.h"
#include "opxfft.h"
#include "vtimg/threadpool.h"

#include <fftw3.h>
#ifdef BENCH_HAVE_OPENCV
#include <opencv2/core.hpp>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>

namespace {

constexpr int kW = 4096, kH = 4096;
using benchstats::Clock;
using benchstats::Figure;
using benchstats::figureOf;

using benchstats::msOf;

// Each body once to warm up, then `rounds` rounds of every body in turn;
// prepare[i] runs untimed before each run of body i.
std::vector<Figure> timeInTurn(
    int rounds, const std::vector<std::function<void()>>& bodies, const std::vector<std::function<void()>>& prepare)
{
    auto ready = [&](size_t i) {
        if (i < prepare.size() && prepare[i])
            prepare[i]();
    };
    for (size_t i = 0; i < bodies.size(); ++i) {
        ready(i);
        bodies[i]();
    }
    std::vector<std::vector<double>> t(bodies.size());
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < bodies.size(); ++i) {
            ready(i);
            t[i].push_back(msOf(bodies[i]));
        }
    std::vector<Figure> out;
    for (auto& v : t)
        out.push_back(figureOf(std::move(v)));
    return out;
}

// Figures of this bench with one decimal.
std::string shown(const Figure& f)
{
    return benchstats::show(f, 1);
}

using benchstats::ratio;

// The test image: the same pixels in every process.
CORIMG testImage(int w = kW, int h = kH)
{
    const CORIMG img = CorImgCreate(w, h, IMC_FLOAT, 0);
    CORAREA area = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    auto* pixels = static_cast<float*>(CorImgGetDataPtr(area));
    std::mt19937 rng(1);
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i)
        pixels[i] = float(rng() % 4096);
    CorImgCloseArea(area);
    return img;
}

std::string wisdomFile()
{
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    return std::string(xdg ? xdg : "") + "/vistrel/fftw-wisdom-f";
}

long long mtimeOf(const std::string& path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    return (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

// Waits (at most 10 minutes) until the library saved wisdom after `before`:
// its background measurement of the size ended.
bool waitForWisdom(long long before)
{
    for (int i = 0; i < 6000; ++i) {
        if (mtimeOf(wisdomFile()) != before)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The program beside this bench.
std::string benchkitProgram(const char* self)
{
    char path[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string s = n > 0 ? std::string(path, size_t(n)) : std::string(self);
    return s.substr(0, s.find_last_of('/') + 1) + "VTWIN32";
}

// One cold first use in this process: prints its ms.
int coldChild(const std::string& side, int threads, int w = kW, int h = kH)
{
    const CORIMG img = testImage(w, h);
    CORAREA area = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    double ms = 0;
    if (side == "ours") {
        vtimg::setPoolThreads(threads);
        CORIMG d = -1;
        ms = msOf([&] {
            OpxFftInit();
            d = OpxFftForward(area, 1, nullptr);
        });
        if (d < 0)
            return 1;
    } else if (side == "fftw") {
        auto* in = static_cast<float*>(fftwf_malloc(sizeof(float) * size_t(w) * size_t(h)));
        auto* out = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * size_t(w / 2 + 1) * size_t(h)));
        ms = msOf([&] {
            fftwf_init_threads();
            fftwf_plan_with_nthreads(threads);
            fftwf_plan p = fftwf_plan_dft_r2c_2d(h, w, in, out, FFTW_MEASURE);
            std::memcpy(in, CorImgGetDataPtr(area), sizeof(float) * size_t(w) * size_t(h));
            fftwf_execute(p);
        });
    } else {
#ifdef BENCH_HAVE_OPENCV
        cv::setNumThreads(threads);
        cv::Mat src(h, w, CV_32F, CorImgGetDataPtr(area)), dst;
        ms = msOf([&] { cv::dft(src, dst); });
#else
        return 1;
#endif
    }
    std::printf("%.3f\n", ms);
    std::fflush(stdout);
    // The process ends at once, a background measurement still running.
    std::_Exit(0);
}

// Waits (at most a minute) while a measuring program holds `lock`, when
// one started within half a second (a run that ended at once may have
// started none).
void waitForLeftMeasuring(const std::string& lock)
{
    int fd = -1;
    for (int i = 0; i < 5 && fd < 0; ++i) {
        fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (fd < 0)
        return;
    for (int i = 0; i < 600 && ::flock(fd, LOCK_EX | LOCK_NB) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::close(fd);
}

// `rounds` cold first uses, each in a fresh process with a fresh wisdom
// folder, empty or holding a copy of `wisdom`.
Figure coldRuns(const char* self, const std::string& side, int threads, int rounds, const std::string& wisdom = {},
    int w = kW, int h = kH)
{
    std::vector<double> t;
    for (int r = 0; r < rounds; ++r) {
        char dir[] = "/tmp/fftbench-cold-XXXXXX";
        if (!::mkdtemp(dir))
            break;
        if (!wisdom.empty()) {
            const std::string cp
                = std::string("mkdir '") + dir + "/vistrel' && cp '" + wisdom + "' '" + dir + "/vistrel/'";
            if (std::system(cp.c_str()) != 0)
                std::fprintf(stderr, "could not copy %s\n", wisdom.c_str());
        }
        const std::string cmd = std::string("XDG_CACHE_HOME=") + dir + " '" + self + "' --cold " + side + " "
            + std::to_string(threads) + " " + std::to_string(w) + " " + std::to_string(h);
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            double ms = 0;
            if (std::fscanf(p, "%lf", &ms) == 1)
                t.push_back(ms);
            ::pclose(p);
        }
        // The measurement the run left behind ends before the next run, so
        // that it does not take the processors from it.
        waitForLeftMeasuring(std::string(dir) + "/vistrel/fftw-wisdom-f.measuring");
        const std::string rm = std::string("rm -rf '") + dir + "'";
        if (std::system(rm.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", dir);
    }
    return figureOf(t);
}

void printLoad(const char* when)
{
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("load average %s: %.2f %.2f %.2f (%u processors)\n", when, load[0], load[1], load[2],
            std::thread::hardware_concurrency());
}

// The round trip's rows (bench/fft_roundtrip.h), at 1 thread and at the
// image libraries' count, then the macro run headless.
void roundTrip(const char* self, const std::string& warmCache, int rounds, int coldRounds)
{
    const int machine = vtimg::poolThreads();
    const CORIMG img = testImage();
    std::vector<fftround::ThreadRows> rows;
    std::vector<int> threadCounts {1};
    if (machine > 1)
        threadCounts.push_back(machine);
    for (int threads : threadCounts) {
        rows.push_back(fftround::tripRows(self, img, warmCache, threads, rounds, coldRounds));
        fftround::printTrip(rows.back());
        std::fflush(stdout);
    }
    vtimg::setPoolThreads(0);
    if (rows.size() == 2) {
        auto pair = [&](const char* name, const Figure& one, const Figure& many) {
            std::printf("  %-44s %d threads / 1 thread %s  target <= 0.50x: %s\n", name, rows[1].threads,
                ratio(many, one).c_str(), fftround::metOrMissed(one.n && many.n && many.median <= 0.5 * one.median));
        };
        std::printf("threads: each %d-thread row beside its 1-thread row\n", rows[1].threads);
        pair("warm ours round trip", rows[0].ours, rows[1].ours);
        pair("cold first round trip, no plan saved", rows[0].coldNone, rows[1].coldNone);
        pair("cold first round trip, plan saved", rows[0].coldPlanned, rows[1].coldPlanned);
        pair("floor FFTW r2c + c2r", rows[0].floor, rows[1].floor);
        pair("scipy.fft rfft2 + irfft2", rows[0].scipy, rows[1].scipy);
    }
    fftround::macroRows(benchkitProgram(self), img, machine, std::max(3, coldRounds));
    CorImgFree(img);
}

// Other sizes users have (--sizes), each first used in this process with
// no plan saved for it (a fresh cache folder): the first use beside the
// warm rounds once the background measurement ended and beside FFTW with
// that plan, and the first result beside FFTW's (largest difference over
// the largest value); then, as the 4096 x 4096 cold rows do, first uses in
// fresh processes with the measured plan saved and with none.
void otherSizes(const char* self, int rounds, int coldRounds)
{
    struct Size {
        int w, h;
    };
    const int machine = vtimg::poolThreads();
    std::vector<int> threadCounts {1};
    if (machine > 1)
        threadCounts.push_back(machine);
    std::printf("other sizes, forward half plane, first use in a running process with no plan saved, %d warm rounds, "
                "ms: median (min-max)\n",
        rounds);
    for (int threads : threadCounts) {
        vtimg::setPoolThreads(threads);
        std::printf("threads %d\n", threads);
        for (const Size z : {Size {256, 256}, {1024, 1024}, {2048, 2048}, {8192, 8192}, {1536, 1536}, {3000, 2000},
                 {2560, 1920}, {1280, 960}}) {
            if (threads > 1 && size_t(z.w) * size_t(z.h) < (size_t(1) << 18))
                continue; // transformed on one thread whatever the count: done above
            const CORIMG img = CorImgCreate(z.w, z.h, IMC_FLOAT, 0);
            CORAREA area = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
            auto* pixels = static_cast<float*>(CorImgGetDataPtr(area));
            const size_t n = size_t(z.w) * size_t(z.h), cn = size_t(z.w / 2 + 1) * size_t(z.h);
            std::mt19937 rng(2);
            for (size_t i = 0; i < n; ++i)
                pixels[i] = float(rng() % 4096);
            const long long before = mtimeOf(wisdomFile());
            CORIMG first = -1;
            const double firstMs = msOf([&] { first = OpxFftForward(area, 1, nullptr); });
            const bool measured = waitForWisdom(before);
            // The library adopts the plan once the measuring program ended.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            auto* in = static_cast<float*>(fftwf_malloc(sizeof(float) * n));
            auto* out = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * cn));
            fftwf_plan_with_nthreads(threads);
            fftwf_plan plan = fftwf_plan_dft_r2c_2d(z.h, z.w, in, out, FFTW_MEASURE | FFTW_WISDOM_ONLY);
            if (!plan)
                plan = fftwf_plan_dft_r2c_2d(z.h, z.w, in, out, FFTW_ESTIMATE);
            std::memcpy(in, pixels, sizeof(float) * n);
            CORIMG last = -1;
            const auto f = timeInTurn(
                rounds, {[&] { last = OpxFftForward(area, 1, nullptr); }, [&] { fftwf_execute(plan); }}, {[&] {
                    if (last >= 0)
                        CorImgFree(last);
                    last = -1;
                }});
            double most = 0, largest = 0;
            if (first >= 0) {
                CORAREA r = CorImgOpenArea(first, COR_ACCESS_READ, nullptr);
                const auto* ours = static_cast<const float*>(CorImgGetDataPtr(r));
                const auto* theirs = reinterpret_cast<const float*>(out);
                for (size_t i = 0; i < 2 * cn; ++i) {
                    most = std::max(most, double(std::fabs(ours[i] - theirs[i])));
                    largest = std::max(largest, double(std::fabs(theirs[i])));
                }
                CorImgCloseArea(r);
                CorImgFree(first);
            }
            if (last >= 0)
                CorImgFree(last);
            std::printf("  %5dx%-5d first use %.1f  warm ours %-20s FFTW %-20s first result vs FFTW "
                        "%.2g of the largest value%s\n",
                z.w, z.h, firstMs, shown(f[0]).c_str(), shown(f[1]).c_str(), largest > 0 ? most / largest : 0.0,
                measured ? "" : "  (the background measurement did not end)");
            std::fflush(stdout);
            const Figure planned = coldRuns(self, "ours", threads, coldRounds, wisdomFile(), z.w, z.h);
            const Figure none = coldRuns(self, "ours", threads, coldRounds, {}, z.w, z.h);
            std::printf("               fresh process: first use, plan saved %-20s no plan saved %-20s (n=%zu) "
                        "/planned %s  target <= 2x: %s\n",
                shown(planned).c_str(), shown(none).c_str(), none.n, ratio(none, planned).c_str(),
                none.n && planned.n && none.median <= 2 * planned.median ? "met" : "MISSED");
            std::fflush(stdout);
            fftwf_destroy_plan(plan);
            fftwf_free(in);
            fftwf_free(out);
            CorImgCloseArea(area);
            CorImgFree(img);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 5 && std::strcmp(argv[1], "--cold") == 0)
        return coldChild(argv[2], std::atoi(argv[3]), std::max(1, std::atoi(argv[4])), std::max(1, std::atoi(argv[5])));
    if (argc > 3 && std::strcmp(argv[1], "--cold") == 0)
        return coldChild(argv[2], std::atoi(argv[3]));
    if (argc > 3 && std::strcmp(argv[1], "--cold-trip") == 0)
        return fftround::coldTripChild(testImage(), std::atoi(argv[2]), argv[3]);
    if (argc > 3 && std::strcmp(argv[1], "--has-trip") == 0)
        return fftround::wisdomHasTrip(argv[2], std::atoi(argv[3])) ? 0 : 1;
    bool tripOnly = false, sizesOnly = false;
    std::vector<char*> plain;
    for (int i = 0; i < argc; ++i)
        if (std::strcmp(argv[i], "--trip") == 0)
            tripOnly = true;
        else if (std::strcmp(argv[i], "--sizes") == 0)
            sizesOnly = true;
        else
            plain.push_back(argv[i]);
    argc = int(plain.size());
    const int rounds = argc > 1 ? std::max(1, std::atoi(plain[1])) : 7;
    const int coldRounds = argc > 2 ? std::max(1, std::atoi(plain[2])) : 3;

    // The warm rounds plan in a private wisdom folder, so that no earlier
    // run decides them.
    char dir[] = "/tmp/fftbench-warm-XXXXXX";
    if (!::mkdtemp(dir))
        return 1;
    ::setenv("XDG_CACHE_HOME", dir, 1);
    printLoad("at the start");
    if (sizesOnly) {
        OpxFftInit();
        otherSizes(argv[0], rounds, coldRounds);
        printLoad("at the end");
        fftround::waitForMeasuring(dir, 30);
        fftround::removeFolder(dir);
        return 0;
    }
    if (tripOnly) {
        roundTrip(argv[0], dir, rounds, coldRounds);
        printLoad("at the end");
        fftround::waitForMeasuring(dir, 30);
        fftround::removeFolder(dir);
        return 0;
    }
    const int machine = vtimg::poolThreads();
    const CORIMG img = testImage();
    CORAREA area = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    const auto* pixels = static_cast<const float*>(CorImgGetDataPtr(area));
    OpxFftInit();

    std::printf("fftbench %dx%d float, forward half plane, %d warm rounds, %d cold rounds, ms: median (min-max)\n", kW,
        kH, rounds, coldRounds);
    std::printf("machine: %u processors, image libraries' threads %d (VISTREL_THREADS %s)\n",
        std::thread::hardware_concurrency(), machine,
        std::getenv("VISTREL_THREADS") ? std::getenv("VISTREL_THREADS") : "unset");
    const size_t outBytes = sizeof(fftwf_complex) * size_t(kW / 2 + 1) * kH;
    auto* in = static_cast<float*>(fftwf_malloc(sizeof(float) * size_t(kW) * kH));
    auto* out = static_cast<fftwf_complex*>(fftwf_malloc(outBytes));
    std::vector<int> threadCounts {1};
    if (machine > 1)
        threadCounts.push_back(machine);
    for (int threads : threadCounts) {
        vtimg::setPoolThreads(threads);
        // The first use plans by estimate and measures in the background:
        // wait for the measured plan before the warm rounds.
        const long long before = mtimeOf(wisdomFile());
        CORIMG first = OpxFftForward(area, 1, nullptr);
        CorImgFree(first);
        if (!waitForWisdom(before))
            std::printf("  (the background measurement did not end)\n");
        fftwf_plan_with_nthreads(threads);
        fftwf_plan plan = fftwf_plan_dft_r2c_2d(kH, kW, in, out, FFTW_MEASURE | FFTW_WISDOM_ONLY);
        const bool sameWisdom = plan != nullptr;
        if (!plan)
            plan = fftwf_plan_dft_r2c_2d(kH, kW, in, out, FFTW_MEASURE);
        std::memcpy(in, pixels, sizeof(float) * size_t(kW) * kH);

        constexpr size_t kLargePage = size_t(2) << 20;
        const size_t freshBytes = (outBytes + kLargePage - 1) / kLargePage * kLargePage;
        CORIMG last = -1;
        void* fresh = nullptr;
        auto freeLast = [&] {
            if (last >= 0)
                CorImgFree(last);
            last = -1;
        };
        auto freeFresh = [&] {
            std::free(fresh);
            fresh = nullptr;
        };
        std::vector<std::function<void()>> bodies {[&] { last = OpxFftForward(area, 1, nullptr); },
            [&] { fftwf_execute(plan); },
            [&] {
                fresh = std::aligned_alloc(kLargePage, freshBytes);
#ifdef MADV_HUGEPAGE
                madvise(fresh, freshBytes, MADV_HUGEPAGE);
#endif
                fftwf_execute_dft_r2c(plan, in, static_cast<fftwf_complex*>(fresh));
            }};
        std::vector<std::function<void()>> prepare {freeLast, nullptr, freeFresh};
#ifdef BENCH_HAVE_OPENCV
        cv::setNumThreads(threads);
        cv::Mat src(kH, kW, CV_32F, const_cast<float*>(pixels)), dst;
        bodies.push_back([&] { cv::dft(src, dst); });
#endif
        const auto f = timeInTurn(rounds, bodies, prepare);
        std::printf("threads %d (ours %d, FFTW %d%s, OpenCV %d)\n", threads, threads, threads,
            sameWisdom ? ", plan from the library's wisdom" : ", own plan", threads);
        std::printf("  warm  ours   %-22s FFTW   %-22s ours/FFTW   %s\n", shown(f[0]).c_str(), shown(f[1]).c_str(),
            ratio(f[0], f[1]).c_str());
        std::printf(
            "  floor FFTW into fresh memory %-22s ours/floor  %s\n", shown(f[2]).c_str(), ratio(f[0], f[2]).c_str());
#ifdef BENCH_HAVE_OPENCV
        std::printf("  warm  OpenCV cv::dft %-22s ours/OpenCV %s\n", shown(f[3]).c_str(), ratio(f[0], f[3]).c_str());
#endif
        const Figure coldOurs = coldRuns(argv[0], "ours", threads, coldRounds);
        const Figure coldPlanned = coldRuns(argv[0], "ours", threads, coldRounds, wisdomFile());
        std::printf("  cold  ours, first use with the size's plan saved %-22s (n=%zu) /warm %s\n",
            shown(coldPlanned).c_str(), coldPlanned.n, ratio(coldPlanned, f[0]).c_str());
        std::printf("  cold  ours, first use with no plan saved         %-22s (n=%zu) /warm %s  /first use planned %s"
                    "  target <= 2x planned: %s\n",
            shown(coldOurs).c_str(), coldOurs.n, ratio(coldOurs, f[0]).c_str(), ratio(coldOurs, coldPlanned).c_str(),
            coldOurs.n && coldOurs.median <= 2 * coldPlanned.median ? "met" : "MISSED");
        const Figure coldFftw = coldRuns(argv[0], "fftw", threads, 1);
        std::printf("  cold  FFTW planning FFTW_MEASURE first (the library before) %-22s (n=%zu) cold/warm %s\n",
            shown(coldFftw).c_str(), coldFftw.n, ratio(coldFftw, f[1]).c_str());
#ifdef BENCH_HAVE_OPENCV
        const Figure coldCv = coldRuns(argv[0], "opencv", threads, coldRounds);
        std::printf("  cold  OpenCV first call %-22s (n=%zu) cold/warm %s\n", shown(coldCv).c_str(), coldCv.n,
            ratio(coldCv, f[3]).c_str());
#endif
        // The last result beside FFTW's: the same plan on the same pixels.
        if (last >= 0) {
            CORAREA r = CorImgOpenArea(last, COR_ACCESS_READ, nullptr);
            const auto* ours = static_cast<const float*>(CorImgGetDataPtr(r));
            const auto* theirs = reinterpret_cast<const float*>(out);
            const size_t n = outBytes / sizeof(float);
            size_t differ = 0;
            double most = 0;
            for (size_t i = 0; i < n; ++i)
                if (ours[i] != theirs[i]) {
                    ++differ;
                    most = std::max(most, double(std::fabs(ours[i] - theirs[i])));
                }
            std::printf("  results: %zu of %zu values differ from FFTW's, by at most %g\n", differ, n, most);
            CorImgCloseArea(r);
        }
        freeLast();
        freeFresh();
        fftwf_destroy_plan(plan);
    }
    fftwf_free(in);
    fftwf_free(out);
    CorImgCloseArea(area);
    CorImgFree(img);
    std::fflush(stdout);
    roundTrip(argv[0], dir, rounds, coldRounds);
    printLoad("at the end");
    fftround::waitForMeasuring(dir, 30);
    const std::string rm = std::string("rm -rf '") + dir + "'";
    if (std::system(rm.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", dir);
    return 0;
}
