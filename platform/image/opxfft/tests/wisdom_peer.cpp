// OPXFFT32_wisdom_peer WISDOM-FILE KIND WIDTH HEIGHT THREADS: exits 0 when
// FFTW, reading the wisdom file, has the measured plan of that size (KIND 0
// real to complex forward, 1 complex to real backward) without measuring,
// 1 when it has not, 2 when the file does not read.  The tests ask FFTW
// itself, in a process of its own, what the library saved.
#include <fftw3.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 6)
        return 3;
    fftwf_init_threads();
    if (!fftwf_import_wisdom_from_filename(argv[1]))
        return 2;
    const int kind = std::atoi(argv[2]), w = std::atoi(argv[3]), h = std::atoi(argv[4]);
    fftwf_plan_with_nthreads(std::atoi(argv[5]));
    auto* real = static_cast<float*>(fftwf_malloc(sizeof(float) * size_t(w) * size_t(h)));
    auto* cplx = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * size_t(w / 2 + 1) * size_t(h)));
    const fftwf_plan p = kind == 0 ? fftwf_plan_dft_r2c_2d(h, w, real, cplx, FFTW_MEASURE | FFTW_WISDOM_ONLY)
                                   : fftwf_plan_dft_c2r_2d(h, w, cplx, real, FFTW_MEASURE | FFTW_WISDOM_ONLY);
    const int found = p ? 0 : 1;
    // Everything given back, so that a leak checker has nothing to say.
    if (p)
        fftwf_destroy_plan(p);
    fftwf_free(real);
    fftwf_free(cplx);
    fftwf_cleanup_threads();
    fftwf_cleanup();
    return found;
}
