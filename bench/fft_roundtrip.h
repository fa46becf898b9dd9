// fftbench's round trip: the forward transform and the inverse written back
// into an image, at 1 thread and at the image libraries' count, beside
//
//   floor     FFTW's r2c and c2r with the library's plans into buffers that
//             exist (the transforms no caller escapes);
//   scipy     scipy.fft.rfft2 + irfft2 of the same float32 pixels with
//             workers = the same threads, timed inside python3 (a child of
//             the bench), whose result the bench checks ours against;
//
// the first round trip of a new size in a fresh process (no wisdom), in a
// fresh process whose wisdom holds the size, and in the second run of a
// short batch (a run that ends at once, then the next in the same cache
// folder, started at once and again once the first's measuring ended); and
// the user's path: VtFftForward + VtFftInverse by a BASIC macro run headless
// through the program in a fresh HOME, processor time (user + system of the
// program) beyond the same macro without them, beside python3 loading the
// same pixels and doing rfft2 + irfft2 beyond python3 loading them.
#pragma once

#include "bench_stats.h"
#include "corimg.h"
#include "opxfft.h"
#include "vtimg/threadpool.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fftround {

using benchstats::Figure;
using benchstats::figureOf;
using benchstats::msOf;

constexpr int kN = 4096;

inline std::string shown(const Figure& f)
{
    return benchstats::show(f, 1);
}

inline const char* metOrMissed(bool met)
{
    return met ? "met" : "MISSED";
}

using benchstats::numbersAfter;
using benchstats::Run;
using benchstats::runChild;

inline std::string freshFolder(const char* stem)
{
    std::string t = std::string("/tmp/") + stem + "-XXXXXX";
    return ::mkdtemp(t.data()) ? t : std::string();
}

inline void removeFolder(const std::string& dir)
{
    if (dir.empty())
        return;
    const std::string rm = "rm -rf '" + dir + "'";
    if (std::system(rm.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", dir.c_str());
}

// Waits (at most `seconds`) until no measuring process holds the wisdom
// file's measuring lock and the file exists; false when it did not come.
inline bool waitForMeasuring(const std::string& cache, int seconds)
{
    const std::string wisdom = cache + "/vistrel/fftw-wisdom-f";
    for (int i = 0; i < seconds * 10; ++i) {
        struct stat st { };
        if (::stat(wisdom.c_str(), &st) == 0) {
            const int fd = ::open((wisdom + ".measuring").c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return true;
            const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            ::close(fd);
            if (free)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The test pixels as raw float32, for python.
inline bool writeRaw(const float* px, const std::string& path)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(px), std::streamsize(sizeof(float) * size_t(kN) * kN));
    return bool(f);
}

// A baseline TIFF of 8-bit grey, one uncompressed strip: the macro's image.
inline bool writeTiff(const std::vector<uint8_t>& px, const std::string& path)
{
    std::string s = "II";
    auto put16 = [&](unsigned v) {
        s += char(v & 0xFF);
        s += char((v >> 8) & 0xFF);
    };
    auto put32 = [&](unsigned v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    const unsigned tags[][3] = {{256, 4, kN}, {257, 4, kN}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1}, {273, 4, 0},
        {277, 3, 1}, {278, 4, kN}, {279, 4, unsigned(px.size())}};
    const unsigned count = sizeof tags / sizeof tags[0];
    put16(42);
    put32(8);
    put16(count);
    for (const auto& t : tags) {
        put16(t[0]);
        put16(t[1]);
        put32(1);
        const unsigned v = t[0] == 273 ? 8 + 2 + count * 12 + 4 : t[2];
        if (t[1] == 3) {
            put16(v);
            put16(0);
        } else
            put32(v);
    }
    put32(0);
    s.append(reinterpret_cast<const char*>(px.data()), px.size());
    std::ofstream f(path, std::ios::binary);
    f << s;
    return bool(f);
}

// scipy's round trip: first call, then `rounds` warm ones; and ours (a raw
// float32 file written by the bench) against its result.
constexpr const char* kScipy = R"(import sys, time
import numpy as np
import scipy.fft as F
threads, rounds, path, ours = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
x = np.fromfile(path, dtype=np.float32).reshape(4096, 4096)
def trip():
    X = F.rfft2(x, workers=threads)
    return F.irfft2(X, s=x.shape, workers=threads)
t = time.perf_counter(); y = trip(); first = (time.perf_counter() - t) * 1e3
ts = []
for i in range(rounds):
    t = time.perf_counter(); y = trip(); ts.append((time.perf_counter() - t) * 1e3)
print("first %.3f" % first)
print("warm " + " ".join("%.3f" % v for v in ts))
print("dtype", y.dtype)
try:
    o = np.fromfile(ours, dtype=np.float32).reshape(4096, 4096)
    d = np.abs(o.astype(np.float64) - y.astype(np.float64))
    print("diff %.6g %.6g" % (d.max(), d.max() / max(1e-30, np.abs(y).max())))
except Exception as e:
    print("nodiff", e)
)";

// python3 loading the macro's pixels and (with argv[2] 1) transforming them
// forward and back, as a user's script would; what it did is printed.
constexpr const char* kScipyUser = R"(import sys
import numpy as np
import scipy.fft as F
threads, work, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
raw = np.fromfile(path, dtype=np.uint8)
x = raw[raw.size - 4096 * 4096:].reshape(4096, 4096)
if work:
    X = F.rfft2(x.astype(np.float32), workers=threads)
    y = F.irfft2(X, s=x.shape, workers=threads)
    out = np.clip(np.floor(y + 0.5), 0, 255).astype(np.uint8)
    print("sum", int(out.sum()))
)";

} // namespace fftround

namespace fftround {

// True once the wisdom file in `cache` gives both plans of the round trip
// at `threads` (whichever process measured them).  Run in a child of its
// own (`fftbench --has-trip CACHE THREADS`): FFTW's planner is not to be
// used beside the library's measuring.
inline bool wisdomHasTrip(const std::string& cache, int threads)
{
    const std::string path = cache + "/vistrel/fftw-wisdom-f";
    fftwf_init_threads();
    if (!fftwf_import_wisdom_from_filename(path.c_str()))
        return false;
    auto* in = static_cast<float*>(fftwf_malloc(sizeof(float) * size_t(kN) * kN));
    auto* mid = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * size_t(kN / 2 + 1) * kN));
    fftwf_plan_with_nthreads(threads);
    fftwf_plan a = fftwf_plan_dft_r2c_2d(kN, kN, in, mid, FFTW_MEASURE | FFTW_WISDOM_ONLY);
    fftwf_plan b = fftwf_plan_dft_c2r_2d(kN, kN, mid, in, FFTW_MEASURE | FFTW_WISDOM_ONLY);
    const bool both = a && b;
    if (a)
        fftwf_destroy_plan(a);
    if (b)
        fftwf_destroy_plan(b);
    fftwf_free(in);
    fftwf_free(mid);
    return both;
}

inline bool waitForTripPlans(const char* self, const std::string& cache, int threads, int seconds)
{
    for (int i = 0; i < seconds * 4; ++i) {
        if (runChild({self, "--has-trip", cache, std::to_string(threads)}, {}).status == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
}

// One round trip of the library: forward (half plane) and back into `dst`.
inline bool libraryTrip(CORAREA src, CORAREA dst)
{
    const CORIMG d = OpxFftForward(src, 1, nullptr);
    if (d < 0)
        return false;
    const int r = OpxFftToArea(dst, d, nullptr);
    CorImgFree(d);
    return r == 0;
}

// The cold child: the first round trip of this process, printed; `end`
// "quick" ends at once (_Exit: a measurement in progress is lost), "exit"
// ends as a program does (the library's end runs).
inline int coldTripChild(CORIMG img, int threads, const std::string& end)
{
    vtimg::setPoolThreads(threads);
    const CORIMG out = CorImgCreate(kN, kN, IMC_FLOAT, 0);
    CORAREA src = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    CORAREA dst = CorImgOpenArea(out, COR_ACCESS_READWRITE, nullptr);
    bool ok = false;
    const double ms = msOf([&] {
        OpxFftInit();
        ok = libraryTrip(src, dst);
    });
    if (!ok)
        return 1;
    std::printf("trip %.3f\n", ms);
    std::fflush(stdout);
    if (end == "quick")
        std::_Exit(0);
    return 0;
}

inline double coldTrip(const char* self, const std::string& cache, int threads, const char* end)
{
    const Run r = runChild({self, "--cold-trip", std::to_string(threads), end}, {"XDG_CACHE_HOME=" + cache});
    const std::vector<double> v = numbersAfter(r.out, "trip");
    return r.status == 0 && !v.empty() ? v[0] : -1;
}

struct ThreadRows {
    int threads = 0;
    Figure ours, floor, scipy, coldNone, coldPlanned, batchSecond, batchLater;
    double scipyFirst = 0;
};

// The round trip at `threads`; `warmCache` is the bench's own cache folder.
inline ThreadRows tripRows(
    const char* self, CORIMG img, const std::string& warmCache, int threads, int rounds, int coldRounds)
{
    ThreadRows t;
    t.threads = threads;
    vtimg::setPoolThreads(threads);
    const CORIMG out = CorImgCreate(kN, kN, IMC_FLOAT, 0);
    CORAREA src = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    CORAREA dst = CorImgOpenArea(out, COR_ACCESS_READWRITE, nullptr);
    // The first use plans by estimate and has the sizes measured: wait for
    // the measured plans before the warm rounds.
    libraryTrip(src, dst);
    libraryTrip(src, dst);
    if (!waitForTripPlans(self, warmCache, threads, 600))
        std::printf("  (the measured plans did not come)\n");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // The library takes up the measured plans once it has them.
    for (int i = 0; i < 3; ++i)
        libraryTrip(src, dst);
    const auto* pixels = static_cast<const float*>(CorImgGetDataPtr(src));
    auto* in = static_cast<float*>(fftwf_malloc(sizeof(float) * size_t(kN) * kN));
    auto* mid = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * size_t(kN / 2 + 1) * kN));
    auto* back = static_cast<float*>(fftwf_malloc(sizeof(float) * size_t(kN) * kN));
    fftwf_plan_with_nthreads(threads);
    fftwf_plan fwd = fftwf_plan_dft_r2c_2d(kN, kN, in, mid, FFTW_MEASURE | FFTW_WISDOM_ONLY);
    fftwf_plan inv = fftwf_plan_dft_c2r_2d(kN, kN, mid, back, FFTW_MEASURE | FFTW_WISDOM_ONLY);
    if (!fwd)
        fwd = fftwf_plan_dft_r2c_2d(kN, kN, in, mid, FFTW_ESTIMATE);
    if (!inv)
        inv = fftwf_plan_dft_c2r_2d(kN, kN, mid, back, FFTW_ESTIMATE);
    std::memcpy(in, pixels, sizeof(float) * size_t(kN) * kN);
    const auto f = benchstats::timeInTurn(rounds,
        {[&] { libraryTrip(src, dst); },
            [&] {
                fftwf_execute(fwd);
                fftwf_execute(inv);
            }});
    t.ours = f[0];
    t.floor = f[1];
    fftwf_destroy_plan(fwd);
    fftwf_destroy_plan(inv);
    fftwf_free(in);
    fftwf_free(mid);
    fftwf_free(back);

    // scipy, and ours checked against it.
    const std::string dir = freshFolder("fftbench-scipy");
    const std::string px = dir + "/in.f32", ours = dir + "/ours.f32", script = dir + "/trip.py";
    writeRaw(pixels, px);
    writeRaw(static_cast<const float*>(CorImgGetDataPtr(dst)), ours);
    std::ofstream(script) << kScipy;
    const Run py
        = runChild({"/usr/bin/python3", script, std::to_string(threads), std::to_string(rounds), px, ours}, {});
    const std::vector<double> first = numbersAfter(py.out, "first"), warm = numbersAfter(py.out, "warm"),
                              diff = numbersAfter(py.out, "diff");
    t.scipy = figureOf(warm);
    t.scipyFirst = first.empty() ? 0 : first[0];
    if (py.status != 0 || warm.empty())
        std::printf("  (python3 with scipy did not run: %s)\n", py.out.c_str());
    if (diff.size() == 2)
        std::printf(
            "  check: ours against scipy.fft's round trip: largest difference %.3g (%.2g of the largest value)\n",
            diff[0], diff[1]);
    removeFolder(dir);
    CorImgCloseArea(src);
    CorImgCloseArea(dst);
    CorImgFree(out);

    // Cold: fresh processes.
    std::vector<double> none, planned, second, later;
    for (int r = 0; r < coldRounds; ++r) {
        const std::string a = freshFolder("fftbench-cold");
        none.push_back(coldTrip(self, a, threads, "quick"));
        removeFolder(a);
        const std::string b = freshFolder("fftbench-cold");
        const std::string copy
            = "mkdir '" + b + "/vistrel' && cp '" + warmCache + "/vistrel/fftw-wisdom-f' '" + b + "/vistrel/'";
        if (std::system(copy.c_str()) != 0)
            std::fprintf(stderr, "could not copy the wisdom\n");
        planned.push_back(coldTrip(self, b, threads, "quick"));
        removeFolder(b);
        // A short batch: the first run ends as a program does; the next
        // starts at once, and another once the first's measuring ended.
        const std::string c = freshFolder("fftbench-batch");
        coldTrip(self, c, threads, "exit");
        second.push_back(coldTrip(self, c, threads, "exit"));
        if (waitForMeasuring(c, 30) && waitForTripPlans(self, c, threads, 120))
            later.push_back(coldTrip(self, c, threads, "exit"));
        waitForMeasuring(c, 30);
        removeFolder(c);
    }
    auto valid = [](std::vector<double> v) {
        v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
        return figureOf(v);
    };
    t.coldNone = valid(none);
    t.coldPlanned = valid(planned);
    t.batchSecond = valid(second);
    t.batchLater = valid(later);
    return t;
}

inline void printTrip(const ThreadRows& t)
{
    using benchstats::ratio;
    std::printf("round trip 4096x4096 float, threads %d (ours %d, FFTW %d, scipy.fft workers %d)\n", t.threads,
        t.threads, t.threads, t.threads);
    std::printf("  warm  ours: OpxFftForward + OpxFftToArea     %-22s /floor %s\n", shown(t.ours).c_str(),
        ratio(t.ours, t.floor).c_str());
    std::printf("  floor FFTW r2c + c2r, library's plans        %-22s\n", shown(t.floor).c_str());
    std::printf(
        "  peer  scipy.fft rfft2 + irfft2               %-22s first call %.1f\n", shown(t.scipy).c_str(), t.scipyFirst);
    std::printf("  target warm ours <= 1.0x scipy: %s %s\n", ratio(t.ours, t.scipy).c_str(),
        metOrMissed(t.scipy.n && t.ours.median <= t.scipy.median));
    std::printf("  cold  first round trip, size's plan saved    %-22s (n=%zu)\n", shown(t.coldPlanned).c_str(),
        t.coldPlanned.n);
    std::printf("  cold  first round trip, no plan saved        %-22s (n=%zu) /planned %s target <= 2x: %s\n",
        shown(t.coldNone).c_str(), t.coldNone.n, ratio(t.coldNone, t.coldPlanned).c_str(),
        metOrMissed(t.coldNone.n && t.coldNone.median <= 2 * t.coldPlanned.median));
    std::printf("  batch second run, started at once            %-22s (n=%zu) /planned %s target <= 2x: %s\n",
        shown(t.batchSecond).c_str(), t.batchSecond.n, ratio(t.batchSecond, t.coldPlanned).c_str(),
        metOrMissed(t.batchSecond.n && t.batchSecond.median <= 2 * t.coldPlanned.median));
    std::printf("  batch a run after the first's measuring      %-22s (n=%zu) /planned %s%s\n",
        shown(t.batchLater).c_str(), t.batchLater.n, ratio(t.batchLater, t.coldPlanned).c_str(),
        t.batchLater.n ? "" : "  (no plan was saved after the first run)");
}

// The user's path: macros run headless in fresh HOMEs.
inline void macroRows(const std::string& program, CORIMG img, int threads, int rounds)
{
    const std::string dir = freshFolder("fftbench-macro");
    const std::string tiff = dir + "/picture.tif";
    std::vector<uint8_t> px(size_t(kN) * kN);
    {
        CORAREA a = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
        const auto* f = static_cast<const float*>(CorImgGetDataPtr(a));
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = uint8_t(int(f[i]) & 0xFF);
        CorImgCloseArea(a);
    }
    writeTiff(px, tiff);
    auto macro = [&](bool work) {
        std::string m
            = "Sub Main()\r\n Dim doc As Long, f As Long, r As Long\r\n doc = VtWsLoad(\"" + tiff + "\", \"tif\")\r\n";
        if (work)
            m += " f = VtFftForward(FFT_SPECTRUM, 0)\r\n r = VtFftInverse(FFT_NEWIMAGE, 0)\r\n"
                 " Print \"done \" & CStr(f > 0) & \" \" & CStr(r > 0)\r\n";
        m += "End Sub\r\n";
        const std::string path = dir + (work ? "/trip.vtm" : "/empty.vtm");
        std::ofstream(path, std::ios::binary) << m;
        return path;
    };
    const std::string withTrip = macro(true), empty = macro(false);
    const std::string pyScript = dir + "/user.py";
    std::ofstream(pyScript) << kScipyUser;
    std::vector<double> cpuTrip, cpuEmpty, wallTrip, wallEmpty, pyCpuTrip, pyCpuEmpty, pyWallTrip, pyWallEmpty;
    bool failed = false;
    for (int r = 0; r < rounds; ++r) {
        for (bool work : {true, false}) {
            const std::string home = freshFolder("fftbench-home");
            const Run run = runChild({program, "--headless", "-S", work ? withTrip : empty, "-M", "Main"},
                {"HOME=" + home, "XDG_CACHE_HOME=" + home + "/.cache", "XDG_CONFIG_HOME=" + home + "/.config",
                    "XDG_DATA_HOME=" + home + "/.local/share", "VISTREL_THREADS=" + std::to_string(threads)});
            if (run.status != 0 || (work && run.out.find("done True True") == std::string::npos)) {
                if (!failed)
                    std::printf("  (the macro run failed: status %d, %s)\n", run.status, run.out.c_str());
                failed = true;
            }
            (work ? cpuTrip : cpuEmpty).push_back(run.cpuMs);
            (work ? wallTrip : wallEmpty).push_back(run.wallMs);
            waitForMeasuring(home + "/.cache", 10);
            removeFolder(home);
            const Run py
                = runChild({"/usr/bin/python3", pyScript, std::to_string(threads), work ? "1" : "0", tiff}, {});
            (work ? pyCpuTrip : pyCpuEmpty).push_back(py.cpuMs);
            (work ? pyWallTrip : pyWallEmpty).push_back(py.wallMs);
        }
    }
    auto beyond = [](const std::vector<double>& a, const std::vector<double>& b) {
        std::vector<double> d;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            d.push_back(a[i] - b[i]);
        return figureOf(d);
    };
    const Figure cpu = beyond(cpuTrip, cpuEmpty), wall = beyond(wallTrip, wallEmpty);
    const Figure pyCpu = beyond(pyCpuTrip, pyCpuEmpty), pyWall = beyond(pyWallTrip, pyWallEmpty);
    std::printf("user's path: VtFftForward(FFT_SPECTRUM, 0) + VtFftInverse(FFT_NEWIMAGE, 0) on a 4096x4096 8-bit "
                "TIFF, headless, fresh HOME, threads %d (scipy workers %d), %d runs\n",
        threads, threads, rounds);
    std::printf("  macro  processor time beyond the empty macro %-22s wall beyond %-22s (empty macro: cpu %s)\n",
        shown(cpu).c_str(), shown(wall).c_str(), shown(figureOf(cpuEmpty)).c_str());
    std::printf("  python processor time beyond loading         %-22s wall beyond %-22s\n", shown(pyCpu).c_str(),
        shown(pyWall).c_str());
    std::printf("  target processor time beyond the empty macro < 1000 ms: %s\n",
        metOrMissed(!failed && cpu.n && cpu.median < 1000));
    removeFolder(dir);
}

} // namespace fftround
