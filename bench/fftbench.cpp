// fftbench: OpxFftForward of a 4096 x 4096 floating-point image (reading the
// area, the transform, writing the Fourier data image) beside FFTW's own
// r2c transform of the same pixels with the same plan flags and threads
// (FFTW_MEASURE, 4 threads; wisdom from the same cache file, so neither
// side plans inside the timing).
//
//   fftbench [rounds]   (default 7)
#include "bench_stats.h"
#include "corimg.h"
#include "opxfft.h"

#include <fftw3.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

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
        const std::string path = (xdg && *xdg ? std::string(xdg) : std::string(home) + "/.cache") + "/vistrel/fftw-wisdom-f";
        fftwf_import_wisdom_from_filename(path.c_str());
    }
    auto* in = static_cast<float*>(fftwf_malloc(sizeof(float) * size_t(kW) * kH));
    auto* out = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * size_t(kW / 2 + 1) * kH));
    fftwf_plan plan = fftwf_plan_dft_r2c_2d(kH, kW, in, out, FFTW_MEASURE);
    std::memcpy(in, pixels, sizeof(float) * size_t(kW) * kH);

    CORIMG last = -1;
    const auto f = benchstats::timeInTurn(rounds,
        {[&] {
             if (last >= 0)
                 CorImgFree(last);
             last = OpxFftForward(area, 1, nullptr);
         },
            [&] { fftwf_execute(plan); }});
    std::printf("fftbench %dx%d float, %d rounds, ms: median (min-max)\n", kW, kH, rounds);
    std::printf("forward r2c   ours %-24s FFTW %-24s ratio %s\n", benchstats::show(f[0], 1).c_str(),
        benchstats::show(f[1], 1).c_str(), benchstats::ratio(f[0], f[1]).c_str());
    CorImgFree(last);
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
    CorImgCloseArea(area);
    CorImgFree(img);
    return 0;
}
