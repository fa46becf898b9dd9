// The process's pool of band workers.
//
// Threads cost something to use: waking a sleeping worker takes a system
// call on the caller and tens of microseconds before the worker runs, and a
// worker that is preempted in the middle of a band keeps the caller waiting
// for it.  So the caller starts every job alone and measures: while the
// bands it ran took less than kProbe, it simply goes on.  Once they took
// longer, it estimates the time the remaining bands need and wakes one
// helper for every kWorkPerHelper of it, never more than the pool's count
// allows.  Small images thus never touch the pool.  A job that comes with
// an estimate of its bands' cost skips the probe: the helpers the estimate
// is worth are woken before its first band.  The machine's load is
// not asked: the user's thread count caps the helpers, and on a busy
// machine the scheduler shares the processors among every program's
// threads, ours as many as asked for.  Bands are small (see bandRows), so a
// helper that loses its processor holds back one band, not the job.
//
// Once helpers are woken the job is published as a shared record with an
// atomic band counter, so threads (the caller included) take the next band
// until none is left.  The caller alone polls for cancellation and waits for
// the bands others took; a helper that wakes after the last band was taken
// finds nothing to do and goes back to sleep.
#include "vtimg/threadpool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace vtimg {
namespace {

constexpr int kMaxThreads = 64;

using Clock = std::chrono::steady_clock;

// The caller runs bands alone for at least this long before it considers
// helpers: jobs shorter than this cost less than waking one thread.
constexpr int64_t kProbeNs = 60'000;
// Estimated remaining work that makes one helper worth its wakeup, its
// cache misses and the risk of waiting for it.
constexpr int64_t kWorkPerHelperNs = 150'000;

struct Shared {
    BandJob job;
    int bands = 0;
    std::atomic<int> next {0};
    std::atomic<int> rowsDone {0};
    std::atomic<bool> stop {false};
    // Threads inside the job (between taking a band and ending it).  A
    // thread counts itself in before it looks at `stop`; the caller sets
    // `stop` and then waits for the count to reach 0, so no band starts
    // after the caller has left.
    std::atomic<int> inside {0};
    std::mutex errorLock;
    std::exception_ptr error;
};

thread_local bool t_inBand = false;

void bandBounds(const BandJob& job, int band, int& y0, int& y1)
{
    y0 = band * job.bandRows;
    y1 = std::min(job.rows, y0 + job.bandRows);
}

// Runs one band of a shared job, keeping its exception for the caller.
void runShared(Shared& s, int band)
{
    int y0, y1;
    bandBounds(s.job, band, y0, y1);
    const bool outer = !t_inBand;
    t_inBand = true;
    try {
        s.job.run(s.job.ctx, band, y0, y1);
    } catch (...) {
        std::lock_guard<std::mutex> g(s.errorLock);
        if (!s.error)
            s.error = std::current_exception();
        s.stop.store(true);
    }
    if (outer)
        t_inBand = false;
    s.rowsDone.fetch_add(y1 - y0, std::memory_order_relaxed);
}

void leave(Shared& s)
{
    if (s.inside.fetch_sub(1) == 1)
        s.inside.notify_all();
}

// A helper: takes and runs bands until none is left or the job stopped.
void helpBands(Shared& s)
{
    for (;;) {
        s.inside.fetch_add(1);
        if (s.stop.load()) {
            leave(s);
            return;
        }
        const int band = s.next.fetch_add(1, std::memory_order_relaxed);
        if (band >= s.bands) {
            leave(s);
            return;
        }
        runShared(s, band);
        leave(s);
    }
}

void help(Shared& s)
{
    helpBands(s);
}

class Pool {
public:
    explicit Pool(int workers)
    {
        for (int i = 0; i < workers; ++i)
            m_threads.emplace_back([this] { loop(); }).detach();
    }

    // Wakes `helpers` workers (one each) for the job.
    void post(const std::shared_ptr<Shared>& job, int helpers)
    {
        {
            std::lock_guard<std::mutex> g(m_lock);
            for (int i = 0; i < helpers; ++i)
                m_queue.push_back(job);
        }
        for (int i = 0; i < helpers; ++i)
            m_wake.notify_one();
    }

    int workers() const { return int(m_threads.size()); }

private:
    void loop()
    {
        for (;;) {
            std::shared_ptr<Shared> job;
            {
                std::unique_lock<std::mutex> g(m_lock);
                m_wake.wait(g, [this] { return !m_queue.empty(); });
                job = std::move(m_queue.front());
                m_queue.pop_front();
            }
            help(*job);
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Shared>> m_queue;
    std::vector<std::thread> m_threads;
};

// Processors this process may run on (its affinity mask: a program started
// under taskset gets that many).
int usableProcessors() noexcept
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
#endif
    return std::max(1, int(std::thread::hardware_concurrency()));
}

int findDefaultThreads() noexcept
{
    if (const char* env = std::getenv("VISTREL_THREADS")) {
        const int n = std::atoi(env);
        if (n >= 1 && n <= kMaxThreads)
            return n;
    }
    return std::clamp(usableProcessors(), 1, 8);
}

// Worked out once a process: every operation asks, and the processor count
// costs a system call.
int defaultThreads() noexcept
{
    static const int n = findDefaultThreads();
    return n;
}

std::atomic<int> g_threads {0};
std::atomic<bool> g_alwaysShares {false};

int64_t wallNs() noexcept
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Workers are started on first use and live as long as the process (never
// joined: the pool may be needed by destructors of other libraries).
Pool& pool(int workers)
{
    static std::mutex lock;
    static Pool* p = nullptr;
    std::lock_guard<std::mutex> g(lock);
    if (!p || p->workers() < workers) {
        // A larger pool replaces a smaller one; the old one's workers keep
        // sleeping (a count raised at run time is for tests only).
        p = new Pool(workers);
    }
    return *p;
}

// Runs the bands [first, bands) shared with `helpers` woken workers.
bool runShared(const BandJob& job, int first, int bands, int threads, int helpers)
{
    auto s = std::make_shared<Shared>();
    s->job = job;
    s->bands = bands;
    s->next.store(first, std::memory_order_relaxed);
    s->rowsDone.store(std::min(job.rows, first * job.bandRows), std::memory_order_relaxed);
    pool(threads - 1).post(s, helpers);

    bool cancelled = false;
    for (;;) {
        if (s->stop.load(std::memory_order_relaxed))
            break;
        if (job.poll && job.poll->cancelled(s->rowsDone.load(std::memory_order_relaxed))) {
            cancelled = true;
            s->stop.store(true);
            break;
        }
        const int band = s->next.fetch_add(1, std::memory_order_relaxed);
        if (band >= bands)
            break;
        runShared(*s, band);
    }
    // Bands the helpers took must end before the job's context goes away;
    // after `stop` no helper starts another.
    s->stop.store(true);
    for (int v = s->inside.load(); v != 0; v = s->inside.load())
        s->inside.wait(v);
    if (s->error)
        std::rethrow_exception(s->error);
    if (cancelled)
        return false;
    return !(job.poll && job.poll->cancelled(job.rows));
}

} // namespace

int poolThreads() noexcept
{
    const int n = g_threads.load(std::memory_order_relaxed);
    return n > 0 ? n : defaultThreads();
}

void setPoolThreads(int threads) noexcept
{
    g_threads.store(std::clamp(threads, 0, kMaxThreads), std::memory_order_relaxed);
}

void setPoolAlwaysShares(bool on) noexcept
{
    g_alwaysShares.store(on, std::memory_order_relaxed);
}

int bandRows(int rows, int64_t bytesPerRow) noexcept
{
    if (rows <= 0)
        return 1;
    const int64_t perRow = std::max<int64_t>(bytesPerRow, 1);
    if (perRow * rows < (int64_t(1) << 20))
        return rows;
    return int(std::clamp<int64_t>((int64_t(256) << 10) / perRow, 1, rows));
}

int helpersFor(int64_t elapsedNs, int bandsDone, int bandsLeft, int threads) noexcept
{
    if (bandsDone <= 0 || bandsLeft <= 0 || elapsedNs < kProbeNs)
        return 0;
    const int64_t remainingNs = elapsedNs / bandsDone * bandsLeft;
    const int64_t worth = remainingNs / kWorkPerHelperNs;
    return int(
        std::clamp<int64_t>(std::min<int64_t>({worth, int64_t(threads) - 1, int64_t(bandsLeft) - 1}), 0, kMaxThreads));
}

bool runBands(const BandJob& job)
{
    const int bands = bandCount(job.rows, job.bandRows);
    if (bands == 0)
        return !(job.poll && job.poll->cancelled(0));
    const int threads = t_inBand ? 1 : std::min(poolThreads(), bands);
    // The clock is read after bands 1, 2, 4, 8 ... only: a few reads for a
    // job of many tiny bands, an early look for one of a few large bands.
    if (threads > 1 && g_alwaysShares.load(std::memory_order_relaxed)) {
        if (job.poll && job.poll->cancelled(0))
            return false;
        return runShared(job, 0, bands, threads, threads - 1);
    }
    // Work known beforehand: the helpers it is worth, woken at once (the
    // probe would find the same after its first bands, later).
    if (threads > 1 && job.bandNs > 0) {
        const int helpers = helpersFor(job.bandNs * bands, bands, bands, threads);
        if (helpers > 0) {
            if (job.poll && job.poll->cancelled(0))
                return false;
            return runShared(job, 0, bands, threads, helpers);
        }
    }
    const int64_t start = threads > 1 ? wallNs() : 0;
    int look = 1;
    int done = 0;
    for (int b = 0; b < bands; ++b) {
        if (job.poll && job.poll->cancelled(done))
            return false;
        if (threads > 1 && b == look) {
            look *= 2;
            const int64_t elapsed = wallNs() - start;
            if (elapsed >= kProbeNs) {
                const int helpers = helpersFor(elapsed, b, bands - b, threads);
                if (helpers > 0)
                    return runShared(job, b, bands, threads, helpers);
            }
        }
        // Bands run here alone may start jobs of their own on the pool.
        int y0, y1;
        bandBounds(job, b, y0, y1);
        job.run(job.ctx, b, y0, y1);
        done = y1;
    }
    return !(job.poll && job.poll->cancelled(done));
}

} // namespace vtimg
