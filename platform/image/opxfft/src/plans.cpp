#include "plans.h"
#include "vtbase/safefile.h"

#include "vtimg/threadpool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace opxfft {
namespace {

// R2C_PADDED: in place on rows padded to w/2 + 1 complex values, only ever
// estimated (the first transform of a size writes its input straight into
// the result instead of into a copy).
enum Kind { R2C, C2R, C2C_BACK, FWD_1D, R2C_PADDED };
// kind, width, height, threads
using Key = std::tuple<int, int, int, int>;
using Plan = std::shared_ptr<std::remove_pointer_t<fftwf_plan>>;

// A size measured in the background, and the wisdom file it is saved to
// (the cache folder as it was when the size was first used).
struct Job {
    Key key;
    std::string wisdom;
};

// FFTW's planner is not thread-safe (only executing a finished plan is):
// planning, destroying plans, wisdom and the thread count of new plans are
// guarded by `planner`.  The plan table has a lock of its own, taken after
// `planner` when both are held: a transform takes a reference to its plan
// under the table lock only and executes it unlocked, so a measurement in
// the background (which holds `planner` for seconds) never holds up a
// transform whose plan exists.
//
// The state lives as long as the process (never destroyed): the worker may
// still be measuring while the process ends.
struct State {
    std::mutex planner;
    bool initialised = false;
    std::mutex tableLock; // guards `table`
    struct Entry {
        Plan plan;
        bool estimated = false; // to be measured once it is used
        bool destroysInput = false;
    };
    std::map<Key, Entry> table;

    std::mutex queueLock; // guards the members below
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::vector<fftwf_plan> retired; // replaced plans no transform runs any more
    std::thread worker;
    bool busy = false;
    bool stopping = false;
};

// The state once made (null before the first use), for the end of the
// library, which must not make one just to stop it.
std::atomic<State*> g_made {nullptr};

State& state()
{
    static State* s = [] {
        auto* made = new State;
        g_made.store(made);
        return made;
    }();
    return *s;
}

// Ends the worker with the library: joined when idle; a worker in the
// middle of a measurement is left to the end of the process.
struct WorkerStop {
    ~WorkerStop()
    {
        State* made = g_made.load();
        if (!made)
            return;
        State& s = *made;
        std::unique_lock l(s.queueLock);
        s.stopping = true;
        s.wake.notify_all();
        if (!s.worker.joinable())
            return;
        if (s.busy) {
            s.worker.detach();
            return;
        }
        l.unlock();
        s.worker.join();
    }
} g_workerStop;

std::string wisdomPath()
{
    std::string base;
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.cache";
    else
        return {};
    return base + "/vistrel/fftw-wisdom-f";
}

// Called with the planner lock held.
void saveWisdom(const std::string& path)
{
    if (path.empty())
        return;
    const std::string dir = path.substr(0, path.rfind('/'));
    ::mkdir(dir.substr(0, dir.rfind('/')).c_str(), 0700);
    ::mkdir(dir.c_str(), 0700);
    // Written beside the file and renamed over it: a reader never sees half
    // a file.
    vtbase::SafeFile out;
    if (out.open(path) == 0 && fftwf_export_wisdom_to_filename(out.temporaryPath().c_str()))
        out.commit();
}

// Called with the planner lock held.
void initLocked(State& s)
{
    if (s.initialised)
        return;
    s.initialised = true;
    fftwf_init_threads();
    const std::string path = wisdomPath();
    if (!path.empty())
        fftwf_import_wisdom_from_filename(path.c_str());
}

// Destroys the plans given back since the last call (planner lock held).
void destroyRetired(State& s)
{
    std::vector<fftwf_plan> doomed;
    {
        std::lock_guard q(s.queueLock);
        doomed.swap(s.retired);
    }
    for (fftwf_plan p : doomed)
        fftwf_destroy_plan(p);
}

// A plan owned by the table and by the transforms running on it; the last
// one to let go hands it to the next holder of the planner lock, so that
// letting go never waits for a measurement.
Plan own(fftwf_plan p)
{
    return Plan(p, [](fftwf_plan q) {
        State& s = state();
        std::lock_guard l(s.queueLock);
        s.retired.push_back(q);
    });
}

// A new plan (planner lock held); null when FFTW makes none (with
// FFTW_WISDOM_ONLY: the wisdom does not have it).
fftwf_plan makePlan(const Key& key, unsigned flags)
{
    const auto [kind, w, h, threads] = key;
    fftwf_plan_with_nthreads(threads);
    const size_t n = size_t(w) * size_t(h);
    // Measuring overwrites the arrays: scratch ones (untouched memory costs
    // nothing while estimating).
    FftwBuffer<float> real;
    FftwBuffer<fftwf_complex> cplx, cplx2;
    switch (kind) {
    case R2C:
        real = fftwBuffer<float>(n);
        cplx = fftwBuffer<fftwf_complex>(size_t(w / 2 + 1) * size_t(h));
        return fftwf_plan_dft_r2c_2d(h, w, real.get(), cplx.get(), flags);
    case C2R:
        real = fftwBuffer<float>(n);
        cplx = fftwBuffer<fftwf_complex>(size_t(w / 2 + 1) * size_t(h));
        return fftwf_plan_dft_c2r_2d(h, w, cplx.get(), real.get(), flags);
    case C2C_BACK:
        cplx = fftwBuffer<fftwf_complex>(n);
        cplx2 = fftwBuffer<fftwf_complex>(n);
        return fftwf_plan_dft_2d(h, w, cplx.get(), cplx2.get(), FFTW_BACKWARD, flags);
    case R2C_PADDED:
        cplx = fftwBuffer<fftwf_complex>(size_t(w / 2 + 1) * size_t(h));
        return fftwf_plan_dft_r2c_2d(h, w, reinterpret_cast<float*>(cplx.get()), cplx.get(), flags);
    default:
        cplx = fftwBuffer<fftwf_complex>(n);
        cplx2 = fftwBuffer<fftwf_complex>(n);
        return fftwf_plan_dft_1d(w, cplx.get(), cplx2.get(), FFTW_FORWARD, flags);
    }
}

// Measures one size and puts its plan in place of the estimated one.
void measure(State& s, const Job& job)
{
    std::lock_guard l(s.planner);
    destroyRetired(s);
    const auto [kind, w, h, threads] = job.key;
    fftwf_plan p = nullptr;
    try {
        p = makePlan(job.key, planFlags(w, h));
    } catch (...) {
        return; // out of memory: the estimated plan stays
    }
    if (!p)
        return;
    const Plan measured = own(p);
    {
        std::lock_guard t(s.tableLock);
        s.table[job.key] = {measured, false, false};
    }
    saveWisdom(job.wisdom);
}

void workerLoop()
{
    State& s = state();
    for (;;) {
        Job job;
        {
            std::unique_lock q(s.queueLock);
            s.busy = false;
            s.wake.wait(q, [&] { return s.stopping || !s.jobs.empty(); });
            if (s.stopping)
                return;
            job = std::move(s.jobs.front());
            s.jobs.pop_front();
            s.busy = true;
        }
        measure(s, job);
    }
}

// Queues a size for measurement (planner lock held).
void queueMeasurement(State& s, const Key& key)
{
    std::lock_guard q(s.queueLock);
    if (s.stopping)
        return;
    s.jobs.push_back(Job {key, wisdomPath()});
    if (!s.worker.joinable()) {
        try {
            s.worker = std::thread(workerLoop);
        } catch (const std::system_error&) {
            s.jobs.clear(); // no thread: the estimated plan stays
            return;
        }
    }
    s.wake.notify_one();
}

// A plan of a new size: from the wisdom, or for a size to be measured that
// the wisdom lacks, an estimated one (planner lock held).
State::Entry newEntry(const Key& key)
{
    const auto [kind, w, h, threads] = key;
    const unsigned flags = kind == FWD_1D || kind == R2C_PADDED ? FFTW_ESTIMATE : planFlags(w, h);
    fftwf_plan p = nullptr;
    bool estimated = false;
    // FFTW_MEASURE is no bit (0): a plan is measured unless it is estimated.
    if (!(flags & FFTW_ESTIMATE)) {
        p = makePlan(key, flags | FFTW_WISDOM_ONLY);
        if (!p) {
            // Allowed to use up its input, FFTW's estimate for a large
            // forward transform runs on threads about as fast as a measured
            // plan (preserving it, twice as slow); the caller copies.
            p = makePlan(key, FFTW_ESTIMATE | (kind == R2C ? FFTW_DESTROY_INPUT : 0));
            estimated = true;
        }
    } else
        p = makePlan(key, flags);
    if (!p)
        throw std::bad_alloc();
    return {own(p), estimated, estimated && kind == R2C};
}

// The plan of a size: the one made before, or a new one.  An estimated plan
// is marked `estimated` for its first user only, who has it measured.  The
// first use of a two-dimensional size plans its three kinds at once
// (estimating takes milliseconds), so that the way back after a forward
// transform never waits for the planner while the worker measures.
State::Entry planFor(const Key& key)
{
    State& s = state();
    const auto [kind, w, h, threads] = key;
    auto known = [&](State::Entry& found) {
        std::lock_guard t(s.tableLock);
        auto it = s.table.find(key);
        if (it == s.table.end())
            return false;
        found = it->second;
        it->second.estimated = false; // measured once
        return true;
    };
    State::Entry found;
    if (known(found))
        return found;
    std::lock_guard l(s.planner);
    initLocked(s);
    destroyRetired(s);
    if (known(found)) // planned while this thread waited
        return found;
    std::vector<std::pair<Key, State::Entry>> made;
    made.emplace_back(key, newEntry(key));
    if (kind != FWD_1D && kind != R2C_PADDED)
        for (Kind other : {R2C, C2R, C2C_BACK})
            if (other != kind) {
                const Key k {int(other), w, h, threads};
                bool have;
                {
                    std::lock_guard t(s.tableLock);
                    have = s.table.count(k) != 0;
                }
                if (!have)
                    made.emplace_back(k, newEntry(k));
            }
    std::lock_guard t(s.tableLock);
    for (auto& m : made)
        s.table.emplace(m.first, m.second);
    found = made.front().second;
    s.table[key].estimated = false;
    return found;
}

// Runs a transform on the plan of a size; the first transform on an
// estimated plan then has the size measured (after it, so that the
// measurement does not compete with it for the processors).
template<typename Run> void transform(Kind kind, int w, int h, Run&& run)
{
    const Key key {int(kind), w, h, kind == FWD_1D ? 1 : planThreads(w, h)};
    const State::Entry e = planFor(key);
    run(e);
    if (e.estimated) {
        State& s = state();
        std::lock_guard l(s.planner);
        queueMeasurement(s, key);
    }
}

} // namespace

unsigned planFlags(int w, int h)
{
    return size_t(w) * size_t(h) >= (size_t(1) << 16) ? FFTW_MEASURE : FFTW_ESTIMATE;
}

int planThreads(int w, int h)
{
    if (size_t(w) * size_t(h) < (size_t(1) << 18))
        return 1;
    return std::max(1, vtimg::poolThreads());
}

void initFftw()
{
    State& s = state();
    std::lock_guard l(s.planner);
    initLocked(s);
}

void forwardR2C(int w, int h, const float* in, bool scratch, fftwf_complex* out, bool padded)
{
    transform(R2C, w, h, [&](const State::Entry& e) {
        if (!e.destroysInput || scratch) {
            fftwf_execute_dft_r2c(e.plan.get(), const_cast<float*>(in), out);
            return;
        }
        const size_t cw = size_t(w / 2 + 1);
        if (padded) {
            // The rows go into the result, which the transform then works on
            // in place: no copy of the input in fresh memory.
            auto* rows = reinterpret_cast<float*>(out);
            for (int y = 0; y < h; ++y)
                std::memcpy(rows + size_t(y) * 2 * cw, in + size_t(y) * size_t(w), sizeof(float) * size_t(w));
            transform(R2C_PADDED, w, h, [&](const State::Entry& p) { fftwf_execute_dft_r2c(p.plan.get(), rows, out); });
            return;
        }
        const size_t n = size_t(w) * size_t(h);
        auto copy = fftwBuffer<float>(n);
        std::memcpy(copy.get(), in, sizeof(float) * n);
        fftwf_execute_dft_r2c(e.plan.get(), copy.get(), out);
    });
}
void inverseC2R(int w, int h, fftwf_complex* in, float* out)
{
    transform(C2R, w, h, [&](const State::Entry& e) { fftwf_execute_dft_c2r(e.plan.get(), in, out); });
}
void inverseC2C(int w, int h, fftwf_complex* in, fftwf_complex* out)
{
    transform(C2C_BACK, w, h, [&](const State::Entry& e) { fftwf_execute_dft(e.plan.get(), in, out); });
}
void forward1D(int n, fftwf_complex* in, fftwf_complex* out)
{
    transform(FWD_1D, n, 1, [&](const State::Entry& e) { fftwf_execute_dft(e.plan.get(), in, out); });
}

} // namespace opxfft
