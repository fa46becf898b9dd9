// FFTW plans of the library: made once per size, kind and thread count and
// kept for the process.  A large size is measured once, in the background
// by the library's measuring program (vtfftplan), with the result kept as
// wisdom in the user's cache folder; until then it runs as transforms of
// its rows and then its columns, on estimated plans of one dimension
// (FFTW's estimate of the whole two-dimensional problem, where those
// cannot be made).  Buffers come from fftwf_malloc so that every
// plan runs on them.
#pragma once

#include <fftw3.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include <sys/mman.h>

namespace opxfft {

struct FftwFree {
    void operator()(void* p) const { fftwf_free(p); }
};
template<typename T> using FftwBuffer = std::unique_ptr<T[], FftwFree>;
// Large buffers and result images are fresh memory that a transform faults
// in page by page; asked for in 2 MB pages (where the system makes them on
// request) they take a few hundred faults instead of tens of thousands.
inline void preferLargePages(void* p, size_t bytes)
{
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kHuge - 1);
#ifdef MADV_HUGEPAGE
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
}

template<typename T> FftwBuffer<T> fftwBuffer(size_t n)
{
    auto* p = static_cast<T*>(fftwf_malloc(sizeof(T) * (n ? n : 1)));
    if (!p)
        throw std::bad_alloc();
    preferLargePages(p, sizeof(T) * n);
    return FftwBuffer<T>(p);
}

// True when FFTW's plans run on memory at this address (the alignment of
// fftwf_malloc).
inline bool fftwAligned(const void* p)
{
    return fftwf_alignment_of(static_cast<float*>(const_cast<void*>(p))) == 0;
}

// Loads the wisdom and starts FFTW's threads (once).
void initFftw();

// Real h x w rows to h x (w/2 + 1) complex values.  `in` is left alone
// unless `scratch` (the caller's own copy, which the transform may use up).
// `padded`: the rows of `out` follow one another, so that the transform may
// run in place there.
void forwardR2C(int w, int h, const float* in, bool scratch, fftwf_complex* out, bool padded = false);
// h x (w/2 + 1) complex values (destroyed) to real h x w, unnormalised.
void inverseC2R(int w, int h, fftwf_complex* in, float* out);
// Full complex h x w, backward, unnormalised.
void inverseC2C(int w, int h, fftwf_complex* in, fftwf_complex* out);
// One dimension, forward, unnormalised.
void forward1D(int n, fftwf_complex* in, fftwf_complex* out);

// The plan flags a size is finally planned with (FFTW_MEASURE for large
// sizes, FFTW_ESTIMATE for small ones).
unsigned planFlags(int w, int h);
// FFTW threads of a two-dimensional size: one for small sizes, else the
// image libraries' thread count (VISTREL_THREADS or the processor count).
int planThreads(int w, int h);

// The measuring program: `vtfftplan WISDOM-FILE KIND,WIDTH,HEIGHT,THREADS...`
// measures the sizes the wisdom file lacks and merges them into it.  Its
// exit status: 0 done, 1 a size could not be measured or saved, 2 wrong
// arguments (told on standard error).  Exported for that program (and its
// fuzz target) only.
__attribute__((visibility("default"))) int measuringMain(int argc, char** argv);
// True when `text` is a size as the measuring program reads it.
__attribute__((visibility("default"))) bool measuringKeyReads(const char* text);

} // namespace opxfft
