// Row bands over the small pool of worker threads that the image libraries
// share (one pool a process, in the library vtimgpool).
//
// An operation splits its rows into bands and runs one band at a time per
// thread; the calling thread works on bands too and is the only one that
// calls the caller's progress callback, between its bands:
//
//     const int band = vtimg::bandRows(height, rowBytes);
//     vtimg::RowProgress progress(progressRecord, height);
//     bool done = vtimg::forEachBand(height, band, [&](int band, int y0, int y1) {
//         for (int y = y0; y < y1; ++y)
//             kernel(dst.row(y), src.row(y), width);
//     }, &progress);
//
// The bands depend only on the row count and the band height, never on the
// number of threads, so a reduction that keeps one partial result per band
// and merges them in band order gives the same result on one thread as on
// eight (floating point sums included).  Bands must write disjoint outputs.
// Bands start in their order (a band only once every band before it has
// started), so a band may wait for earlier bands to end: they are running
// on other threads or done (one that throws never ends its work: the bands
// waiting for it must be told).
//
// The caller starts every job alone and wakes helpers only once the bands
// it ran show that the rest is worth them (see helpersFor), so small jobs
// never touch the pool.  An operation that knows from its size alone what
// a band costs at least may say so (bandNs): the helpers that much work is
// worth are then woken before the first band.  A job worth them gets the
// helpers the thread count allows whatever the machine's load: the
// scheduler shares the processors.
// A band run by the pool's threads that calls forEachBand
// again (an operation inside an operation) runs its inner bands itself.  An exception thrown by a band stops the bands not yet
// started and is thrown again on the caller once every started band ended.
#pragma once

#include <cstdint>
#include <type_traits>

// The pool's functions are the shared library's exports.
#if defined(__GNUC__)
#define VTIMG_POOL_API __attribute__((visibility("default")))
#else
#define VTIMG_POOL_API
#endif

namespace vtimg {

// Threads that run bands, the caller included (1: everything on the
// caller).  The default, worked out once a process, is the count of
// processors the process may run on (its affinity), at most 8; the environment variable VISTREL_THREADS (1-64)
// overrides it.
VTIMG_POOL_API int poolThreads() noexcept;
// Sets the count for the rest of the process (tests compare 1 with many);
// 0 returns to the default.  Not to be called while bands run.
VTIMG_POOL_API void setPoolThreads(int threads) noexcept;

// Tests of the shared path and benchmarks of the choice: with `on`, every job of more than one band
// wakes its helpers before the first band, whatever its work and the
// machine's load.  Not to be called while bands run.
VTIMG_POOL_API void setPoolAlwaysShares(bool on) noexcept;

// Height of one band for `rows` rows of about `bytesPerRow` bytes of work
// each: bands of about 256 KB, at least one row; the whole image in one
// band when it is smaller than about 1 MB (threads would cost more than
// they save).  Depends only on its arguments.
VTIMG_POOL_API int bandRows(int rows, int64_t bytesPerRow) noexcept;

// The pool's rule: helpers to wake for a job whose first `bandsDone`
// bands took `elapsedNs` on the caller, with `bandsLeft` bands to go, on
// `threads` threads (the caller included).  None before about 60 us of
// work, then one for every 150 us of the estimated remaining work, at most
// threads - 1 and bandsLeft - 1.
VTIMG_POOL_API int helpersFor(int64_t elapsedNs, int bandsDone, int bandsLeft, int threads) noexcept;

// Asked by the calling thread between bands with the number of rows whose
// bands have ended; answers true to cancel (bands not yet started are then
// skipped).
class BandPoll {
public:
    virtual bool cancelled(int rowsDone) = 0;

protected:
    ~BandPoll() = default;
};

// One job as the pool sees it: run(ctx, band, y0, y1) for each band.
struct BandJob {
    void (*run)(void* ctx, int band, int y0, int y1);
    void* ctx;
    int rows;
    int bandRows;
    BandPoll* poll;
    int64_t bandNs = 0; // what a band costs at least, when known; else 0
};

// Runs every band of the job; true when all ran, false when cancelled.
VTIMG_POOL_API bool runBands(const BandJob& job);

constexpr int bandCount(int rows, int bandHeight) noexcept
{
    return rows <= 0 ? 0 : bandHeight <= 0 ? 1 : (rows + bandHeight - 1) / bandHeight;
}

// f(band, y0, y1) over the bands of `rows` rows of `bandHeight` rows each;
// `bandNs` as in BandJob.
template<typename F> bool forEachBand(int rows, int bandHeight, F&& f, BandPoll* poll = nullptr, int64_t bandNs = 0)
{
    using Fn = std::remove_reference_t<F>;
    BandJob job {[](void* ctx, int band, int y0, int y1) { (*static_cast<Fn*>(ctx))(band, y0, y1); },
        const_cast<void*>(static_cast<const void*>(&f)), rows, bandHeight, poll, bandNs};
    return runBands(job);
}

} // namespace vtimg
