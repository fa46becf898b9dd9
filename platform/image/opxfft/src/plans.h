// FFTW plans of the library: made once per size and kind, kept for the
// process, measured for large sizes with the wisdom kept in the user's cache
// folder.  Buffers come from fftwf_malloc so that every plan runs on them.
#pragma once

#include <fftw3.h>

#include <cstddef>
#include <memory>

namespace opxfft {

struct FftwFree {
    void operator()(void* p) const { fftwf_free(p); }
};
template<typename T> using FftwBuffer = std::unique_ptr<T[], FftwFree>;
template<typename T> FftwBuffer<T> fftwBuffer(size_t n)
{
    auto* p = static_cast<T*>(fftwf_malloc(sizeof(T) * (n ? n : 1)));
    if (!p)
        throw std::bad_alloc();
    return FftwBuffer<T>(p);
}

// True when FFTW's plans run on memory at this address (the alignment of
// fftwf_malloc).
inline bool fftwAligned(const void* p) { return fftwf_alignment_of(static_cast<float*>(const_cast<void*>(p))) == 0; }

// Loads the wisdom and starts FFTW's threads (once).
void initFftw();

// Real h x w rows to h x (w/2 + 1) complex values.
void forwardR2C(int w, int h, float* in, fftwf_complex* out);
// h x (w/2 + 1) complex values (destroyed) to real h x w, unnormalised.
void inverseC2R(int w, int h, fftwf_complex* in, float* out);
// Full complex h x w, backward, unnormalised.
void inverseC2C(int w, int h, fftwf_complex* in, fftwf_complex* out);
// One dimension, forward, unnormalised.
void forward1D(int n, fftwf_complex* in, fftwf_complex* out);

// The plan flags of a size (what the benchmark sets FFTW's own plans to).
unsigned planFlags(int w, int h);
int planThreads(int w, int h);

} // namespace opxfft
