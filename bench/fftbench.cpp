// fftbench: OpxFftForward of a 4096 x 4096 floating-point image (reading the
// area, the transform, writing the Fourier data image) beside FFTW's own
// r2c transform of the same pixels with the same plan flags and threads
// (FFTW_MEASURE, 4 threads; wisdom from the same cache file, so neither
// side plans inside the timing).  Freeing the previous result is not timed.
//
// FFTW writes into an output that already exists, while the Fourier data
// image is new memory, which the system hands out zeroed as the transform
// first writes it.  The floor printed below is FFTW's transform into fresh
// memory of the same size (2 MB aligned, advised for large pages, freed
// untimed): the part that no new image escapes.  Last, the result is
// compared with FFTW's.
//
//   fftbench [rounds]   (default 7)
#include "bench_stats.h"
#include "corimg.h"
#include "opxfft.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <sys/mman.h>

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    constexpr int kW = 4096, kH = 4096;
    OpxFftInit();
    const CORIMG img = CorImgCreate(kW, kH, IMC_FLOAT, 0);
    CORAREA area = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    auto* pixels = static_cast<float*>(CorImgGetDataPtr(area));
    std::mt19937 rng(1);
    for (size_t i = 0; i < size_t(kW) * kH; ++i)
        pixels[i] = float(rng() % 4096);

    fftwf_init_threads();
    fftwf_plan_with_nthreads(4);
    if (const char* home = std::getenv("HOME")) {
        const char* xdg = std::getenv("XDG_CACHE_HOME");
        const std::string path
            = (xdg && *xdg ? std::string(xdg) : std::string(home) + "/.cache") + "/vistrel/fftw-wisdom-f";
        fftwf_import_wisdom_from_filename(path.c_str());
    }
    const size_t outBytes = sizeof(fftwf_complex) * size_t(kW / 2 + 1) * kH;
    auto* in = static_cast<float*>(fftwf_malloc(sizeof(float) * size_t(kW) * kH));
    auto* out = static_cast<fftwf_complex*>(fftwf_malloc(outBytes));
    fftwf_plan plan = fftwf_plan_dft_r2c_2d(kH, kW, in, out, FFTW_MEASURE);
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
    const auto f = benchstats::timeInTurn(rounds,
        {[&] { last = OpxFftForward(area, 1, nullptr); }, [&] { fftwf_execute(plan); },
            [&] {
                fresh = std::aligned_alloc(kLargePage, freshBytes);
#ifdef MADV_HUGEPAGE
                madvise(fresh, freshBytes, MADV_HUGEPAGE);
#endif
                fftwf_execute_dft_r2c(plan, in, static_cast<fftwf_complex*>(fresh));
            }},
        {freeLast, nullptr, freeFresh});
    std::printf("fftbench %dx%d float, %d rounds, ms: median (min-max)\n", kW, kH, rounds);
    std::printf("forward r2c   ours %-24s FFTW %-24s ratio %s\n", benchstats::show(f[0], 1).c_str(),
        benchstats::show(f[1], 1).c_str(), benchstats::ratio(f[0], f[1]).c_str());
    std::printf("  floor: FFTW into fresh memory %-24s ours/floor %s\n", benchstats::show(f[2], 1).c_str(),
        benchstats::ratio(f[0], f[2]).c_str());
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
    fftwf_free(in);
    fftwf_free(out);
    CorImgCloseArea(area);
    CorImgFree(img);
    return 0;
}
