// The process's pool of band workers.  Workers sleep on one condition
// variable; a job is published as a shared record with an atomic band
// counter, so threads (the caller included) take the next band until none
// is left.  The caller alone polls for cancellation and waits for the
// bands others took.
#include "vtimg/threadpool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vtimg {
namespace {

constexpr int kMaxThreads = 64;

struct Shared {
    BandJob job;
    int bands = 0;
    std::atomic<int> next {0};
    std::atomic<int> rowsDone {0};
    std::atomic<bool> stop {false};
    std::mutex lock;
    std::condition_variable ended;
    int running = 0; // bands taken and not yet ended, under lock
    std::exception_ptr error;
};

thread_local bool t_inBand = false;

// Takes and runs bands until none is left or the job stopped.
void work(Shared& s)
{
    for (;;) {
        {
            // Checked under the lock: once the caller saw no band running
            // and set stop, no worker starts another band of this job.
            std::lock_guard<std::mutex> g(s.lock);
            if (s.stop.load(std::memory_order_relaxed))
                return;
            ++s.running;
        }
        const int band = s.next.fetch_add(1, std::memory_order_relaxed);
        if (band < s.bands && !s.stop.load(std::memory_order_relaxed)) {
            const int y0 = band * s.job.bandRows;
            const int y1 = std::min(s.job.rows, y0 + s.job.bandRows);
            const bool outer = !t_inBand;
            t_inBand = true;
            try {
                s.job.run(s.job.ctx, band, y0, y1);
            } catch (...) {
                std::lock_guard<std::mutex> g(s.lock);
                if (!s.error)
                    s.error = std::current_exception();
                s.stop.store(true, std::memory_order_relaxed);
            }
            if (outer)
                t_inBand = false;
            s.rowsDone.fetch_add(y1 - y0, std::memory_order_relaxed);
        }
        bool last;
        {
            std::lock_guard<std::mutex> g(s.lock);
            last = --s.running == 0;
        }
        if (last)
            s.ended.notify_all();
        if (band >= s.bands)
            return;
    }
}

class Pool {
public:
    explicit Pool(int workers)
    {
        for (int i = 0; i < workers; ++i)
            m_threads.emplace_back([this] { loop(); }).detach();
    }

    void post(const std::shared_ptr<Shared>& job, int helpers)
    {
        {
            std::lock_guard<std::mutex> g(m_lock);
            for (int i = 0; i < helpers; ++i)
                m_queue.push_back(job);
        }
        if (helpers == 1)
            m_wake.notify_one();
        else
            m_wake.notify_all();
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
            work(*job);
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Shared>> m_queue;
    std::vector<std::thread> m_threads;
};

int findDefaultThreads() noexcept
{
    if (const char* env = std::getenv("VISTREL_THREADS")) {
        const int n = std::atoi(env);
        if (n >= 1 && n <= kMaxThreads)
            return n;
    }
    const int hw = int(std::thread::hardware_concurrency());
    return std::clamp(hw, 1, 8);
}

// Worked out once a process: every operation asks, and the processor count
// costs a system call.
int defaultThreads() noexcept
{
    static const int n = findDefaultThreads();
    return n;
}

std::atomic<int> g_threads {0};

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

int bandRows(int rows, int64_t bytesPerRow) noexcept
{
    if (rows <= 0)
        return 1;
    const int64_t perRow = std::max<int64_t>(bytesPerRow, 1);
    if (perRow * rows < (int64_t(1) << 20))
        return rows;
    return int(std::clamp<int64_t>((int64_t(256) << 10) / perRow, 1, rows));
}

bool runBands(const BandJob& job)
{
    const int bands = bandCount(job.rows, job.bandRows);
    if (bands == 0)
        return !(job.poll && job.poll->cancelled(0));
    const int threads = t_inBand ? 1 : std::min(poolThreads(), bands);
    if (threads <= 1) {
        int done = 0;
        for (int b = 0; b < bands; ++b) {
            if (job.poll && job.poll->cancelled(done))
                return false;
            const int y0 = b * job.bandRows;
            const int y1 = std::min(job.rows, y0 + job.bandRows);
            job.run(job.ctx, b, y0, y1);
            done = y1;
        }
        return !(job.poll && job.poll->cancelled(done));
    }

    auto s = std::make_shared<Shared>();
    s->job = job;
    s->bands = bands;
    if (job.poll && job.poll->cancelled(0))
        return false;
    pool(threads - 1).post(s, threads - 1);

    // The caller takes bands too, polling between them.
    bool cancelled = false;
    for (;;) {
        if (s->stop.load(std::memory_order_relaxed))
            break;
        if (job.poll && job.poll->cancelled(s->rowsDone.load(std::memory_order_relaxed))) {
            cancelled = true;
            s->stop.store(true, std::memory_order_relaxed);
            break;
        }
        {
            std::lock_guard<std::mutex> g(s->lock);
            ++s->running;
        }
        const int band = s->next.fetch_add(1, std::memory_order_relaxed);
        bool more = band < bands;
        if (more) {
            const int y0 = band * job.bandRows;
            const int y1 = std::min(job.rows, y0 + job.bandRows);
            t_inBand = true;
            try {
                job.run(job.ctx, band, y0, y1);
            } catch (...) {
                std::lock_guard<std::mutex> g(s->lock);
                if (!s->error)
                    s->error = std::current_exception();
                s->stop.store(true, std::memory_order_relaxed);
            }
            t_inBand = false;
            s->rowsDone.fetch_add(y1 - y0, std::memory_order_relaxed);
        }
        {
            std::lock_guard<std::mutex> g(s->lock);
            --s->running;
        }
        if (!more)
            break;
    }
    // Bands the workers took must end before the job's context goes away.
    {
        std::unique_lock<std::mutex> g(s->lock);
        s->ended.wait(g, [&] { return s->running == 0; });
        // No worker may take a band after this point.
        s->stop.store(true, std::memory_order_relaxed);
    }
    if (s->error)
        std::rethrow_exception(s->error);
    if (cancelled)
        return false;
    return !(job.poll && job.poll->cancelled(job.rows));
}

} // namespace vtimg
