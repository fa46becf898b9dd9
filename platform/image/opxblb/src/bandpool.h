// Row bands over a few worker threads, in the shape of the operation
// layer's pool (forEachBand, BandPoll): the bands depend only on the row
// count and the band height, never on the thread count, so results merged
// in band order are the same on one thread as on eight.  The calling thread
// works on bands too and is the only one that polls for cancellation.
#pragma once

#include <cstdint>
#include <type_traits>

namespace opxblb {

int poolThreads() noexcept;
void setPoolThreads(int threads) noexcept;

class BandPoll {
public:
    virtual bool cancelled(int rowsDone) = 0;

protected:
    ~BandPoll() = default;
};

struct BandJob {
    void (*run)(void* ctx, int band, int y0, int y1);
    void* ctx;
    int rows;
    int bandRows;
    BandPoll* poll;
};

bool runBands(const BandJob& job);

constexpr int bandCount(int rows, int bandHeight) noexcept
{
    return rows <= 0 ? 0 : bandHeight <= 0 ? 1 : (rows + bandHeight - 1) / bandHeight;
}

template<typename F> bool forEachBand(int rows, int bandHeight, F&& f, BandPoll* poll = nullptr)
{
    using Fn = std::remove_reference_t<F>;
    BandJob job {[](void* ctx, int band, int y0, int y1) { (*static_cast<Fn*>(ctx))(band, y0, y1); },
        const_cast<void*>(static_cast<const void*>(&f)), rows, bandHeight, poll};
    return runBands(job);
}

} // namespace opxblb
