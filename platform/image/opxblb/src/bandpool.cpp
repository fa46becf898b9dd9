/*
 * Runs the row bands of a job on the calling thread and on helper threads that are created and
 * joined within each call. All of them draw band numbers from one shared counter, so a slow band
 * holds up only the thread working on it. A cancel or an exception raises a shared stop flag that
 * is read between bands; a band already begun runs to its end.
 */
#include "bandpool.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace opxblb {

namespace {

// 0 means no explicit choice, so poolThreads works out the default on every call.
std::atomic<int> g_threads {0};

int defaultThreads() noexcept
{
    if (const char* env = std::getenv("VISTREL_THREADS")) {
        const int n = std::atoi(env);
        // atoi gives 0 for text that is no number, so that falls through to the processor count,
        // as 65 does.
        if (n >= 1 && n <= 64)
            return n;
    }
    const unsigned hw = std::thread::hardware_concurrency();
    return std::clamp(int(hw ? hw : 1), 1, 8);
}

} // namespace

int poolThreads() noexcept
{
    const int n = g_threads.load();
    return n > 0 ? n : defaultThreads();
}

void setPoolThreads(int threads) noexcept
{
    g_threads = std::clamp(threads, 0, 64);
}

bool runBands(const BandJob& job)
{
    const int bands = bandCount(job.rows, job.bandRows);
    if (bands == 0)
        return true;
    const int height = job.bandRows <= 0 ? job.rows : job.bandRows;
    std::atomic<int> next {0};
    std::atomic<bool> stop {false};
    std::atomic<int> rowsDone {0};
    std::exception_ptr error;
    std::mutex errorLock;
    auto work = [&](bool caller) {
        for (;;) {
            if (stop.load())
                return;
            if (caller && job.poll && job.poll->cancelled(rowsDone.load())) {
                stop = true;
                return;
            }
            const int b = next.fetch_add(1);
            if (b >= bands)
                return;
            // With 100 rows and height 32, band 3 covers rows 96 to 99; y1 is exclusive.
            const int y0 = b * height;
            const int y1 = std::min(job.rows, y0 + height);
            try {
                job.run(job.ctx, b, y0, y1);
            } catch (...) {
                std::lock_guard<std::mutex> lock(errorLock);
                if (!error)
                    error = std::current_exception();
                stop = true;
            }
            rowsDone += y1 - y0;
        }
    };
    const int helpers = std::min(poolThreads(), bands) - 1;
    std::vector<std::thread> threads;
    threads.reserve(std::max(helpers, 0));
    for (int i = 0; i < helpers; ++i)
        threads.emplace_back(work, false);
    work(true);
    for (auto& t : threads)
        t.join();
    if (error)
        std::rethrow_exception(error);
    // This last poll can still turn a fully completed job into a cancelled one.
    if (job.poll && !stop.load() && job.poll->cancelled(job.rows))
        return false;
    return !stop.load();
}

} // namespace opxblb

#include "opxblb.h"

VT_EXPORT void OpxBlbSetThreads(int threads)
{
    opxblb::setPoolThreads(threads);
}
