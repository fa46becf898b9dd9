#include "plans.h"
#include "vtbase/safefile.h"

#include "vtimg/threadpool.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

struct Banded;

// FFTW's planner is not thread-safe (only executing a finished plan is):
// planning, destroying plans, wisdom and the thread count of new plans are
// guarded by `planner`.  The plan table has a lock of its own, taken after
// `planner` when both are held: a transform takes a reference to its plan
// under the table lock only and executes it unlocked.
//
// Sizes are measured by a measuring process of the library's own
// (vtfftplan, beside the library), which saves what it learns to the
// wisdom file; the worker thread waits for it and then plans the sizes
// from that wisdom, holding `planner` for milliseconds only, so that no
// transform, not even the first of another size, waits for a measurement.
// A process that ends while sizes wait leaves them to a measuring process
// that outlives it.  Where that program cannot be started, the worker
// measures in this process as before (holding `planner` meanwhile).
//
// The state lives as long as the process (never destroyed): the worker may
// still be waiting while the process ends.
struct State {
    std::mutex planner;
    bool initialised = false;
    std::mutex tableLock; // guards `table`
    struct Entry {
        Plan plan;
        bool estimated = false; // to be measured once it is used
        bool destroysInput = false;
        // In place of `plan` until the size is measured.
        std::shared_ptr<const Banded> banded;
    };
    std::map<Key, Entry> table;

    std::mutex queueLock; // guards the members below
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::vector<fftwf_plan> retired; // replaced plans no transform runs any more
    std::thread worker;
    std::vector<Job> current; // the sizes being measured while `busy`
    bool handedOver = false;  // ... by a measuring process that outlives this one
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

pid_t startMeasuring(const std::vector<Job>& jobs);

// Ends the worker with the library: joined when idle; a worker waiting for
// a measurement is left to the end of the process.  Sizes still waiting
// (and those the worker was measuring itself) go to a measuring process
// that outlives this one: the end is not held up, and the next run finds
// the sizes in the wisdom file.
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
        std::vector<Job> left;
        if (s.busy && !s.handedOver)
            left = s.current;
        left.insert(left.end(), s.jobs.begin(), s.jobs.end());
        s.jobs.clear();
        if (s.worker.joinable()) {
            if (s.busy)
                s.worker.detach();
            else {
                l.unlock();
                s.worker.join();
            }
        }
        if (l.owns_lock())
            l.unlock();
        // Grouped by wisdom file, in the order they came.
        while (!left.empty()) {
            std::vector<Job> same, rest;
            for (Job& j : left)
                (j.wisdom == left.front().wisdom ? same : rest).push_back(std::move(j));
            startMeasuring(same);
            left.swap(rest);
        }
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

// The cache folder and the library's folder in it, where the wisdom file
// goes.
void makeWisdomFolder(const std::string& path)
{
    if (path.empty())
        return;
    const std::string dir = path.substr(0, path.rfind('/'));
    ::mkdir(dir.substr(0, dir.rfind('/')).c_str(), 0700);
    ::mkdir(dir.c_str(), 0700);
}

// Merges this process's wisdom into the file (planner lock held).  Under an
// exclusive lock of a file beside it (other processes save to the same
// file), what the file holds now is read in first, so that sizes another
// process saved since this one started are kept; the whole is then written
// beside the file and renamed over it, so that a reader never sees half a
// file.  FFTW leaves its wisdom as it was when the file does not read.
void saveWisdom(const std::string& path)
{
    if (path.empty())
        return;
    makeWisdomFolder(path);
    const int lock = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
        return;
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) { }
    fftwf_import_wisdom_from_filename(path.c_str());
    vtbase::SafeFile out;
    if (out.open(path) == 0 && fftwf_export_wisdom_to_filename(out.temporaryPath().c_str()))
        out.commit();
    ::close(lock); // and with it the lock
}

// The measuring program, beside this library.
std::string measuringProgram()
{
    Dl_info info {};
    if (!::dladdr(reinterpret_cast<void*>(&measuringProgram), &info) || !info.dli_fname)
        return {};
    const std::string self = info.dli_fname;
    const size_t slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/vtfftplan";
}

// A size on the measuring program's command line: "kind,width,height,threads".
std::string keyText(const Key& key)
{
    const auto [kind, w, h, threads] = key;
    return std::to_string(kind) + "," + std::to_string(w) + "," + std::to_string(h) + "," + std::to_string(threads);
}

// Starts the measuring program for sizes of one wisdom file, in a session
// of its own (a terminal's interrupt for this program does not reach it),
// at a lower priority, with no standard streams and the default signal
// handling; its pid, or -1 when it did not start.  The cache folder must
// exist: a process whose cache folder is gone (a test's, removed before
// the end) leaves nothing to measure.
pid_t startMeasuring(const std::vector<Job>& jobs)
{
    if (jobs.empty() || jobs.front().wisdom.empty())
        return -1;
    const std::string& wisdom = jobs.front().wisdom;
    const std::string folder = wisdom.substr(0, wisdom.rfind('/'));
    struct stat st { };
    if (::stat(folder.substr(0, folder.rfind('/')).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return -1;
    const std::string program = measuringProgram();
    if (program.empty() || ::access(program.c_str(), X_OK) != 0)
        return -1;
    std::vector<std::string> args {program, wisdom};
    for (const Job& j : jobs)
        args.push_back(keyText(j.key));
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    if (posix_spawnattr_init(&attr) != 0)
        return -1;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        posix_spawnattr_destroy(&attr);
        return -1;
    }
    sigset_t none, plain;
    sigemptyset(&none);
    sigemptyset(&plain);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM})
        sigaddset(&plain, sig);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;
#endif
    posix_spawnattr_setflags(&attr, flags);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &plain);
    for (int fd = 0; fd < 3; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Nor any other file this process has open: a pipe the caller reads to
    // its end (the program's output captured by a batch) would otherwise
    // stay open until the measurement ends.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    pid_t pid = -1;
    const int err = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return err == 0 ? pid : -1;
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

// A two-dimensional transform of a size not yet measured, run as
// one-dimensional transforms: the rows in groups of kRows, then the
// columns kCols at a time, copied into a buffer of kCols interleaved
// columns that stays in the cache while FFTW transforms them side by side.
// FFTW estimates plans of one dimension well (an estimated plan of the
// whole two-dimensional problem runs 3-4 times slower than a measured one;
// this runs within about 1.3 times of it), and the groups are the image
// libraries' bands on their threads.  Only the plans' alignment matters
// when they run on other arrays: a group of kRows rows starts a multiple
// of 32 bytes after the first row.
struct Banded {
    static constexpr int kRows = 8, kCols = 8;
    int kind = 0, w = 0, h = 0, threads = 1;
    fftwf_plan rows = nullptr;     // kRows rows
    fftwf_plan rowsRest = nullptr; // the h % kRows rows left at the end
    fftwf_plan cols = nullptr;     // kCols interleaved columns, in place; none when h == 1
    Banded() = default;
    Banded(const Banded&) = delete;
    Banded& operator=(const Banded&) = delete;
    ~Banded()
    {
        State& s = state();
        std::lock_guard l(s.queueLock);
        for (fftwf_plan p : {rows, rowsRest, cols})
            if (p)
                s.retired.push_back(p);
    }
};

// The row plan of `count` rows of a kind (planner lock held).
fftwf_plan rowPlan(int kind, int w, int count)
{
    const int cw = w / 2 + 1;
    FftwBuffer<float> real;
    FftwBuffer<fftwf_complex> cplx = fftwBuffer<fftwf_complex>(size_t(w) * size_t(count)), cplx2;
    switch (kind) {
    case R2C:
        real = fftwBuffer<float>(size_t(w) * size_t(count));
        return fftwf_plan_many_dft_r2c(
            1, &w, count, real.get(), nullptr, 1, w, cplx.get(), nullptr, 1, cw, FFTW_ESTIMATE);
    case C2R:
        real = fftwBuffer<float>(size_t(w) * size_t(count));
        return fftwf_plan_many_dft_c2r(
            1, &w, count, cplx.get(), nullptr, 1, cw, real.get(), nullptr, 1, w, FFTW_ESTIMATE);
    default:
        cplx2 = fftwBuffer<fftwf_complex>(size_t(w) * size_t(count));
        return fftwf_plan_many_dft(
            1, &w, count, cplx.get(), nullptr, 1, w, cplx2.get(), nullptr, 1, w, FFTW_BACKWARD, FFTW_ESTIMATE);
    }
}

// The one-dimensional plans of a two-dimensional size (planner lock held);
// null when FFTW makes none.
std::shared_ptr<const Banded> makeBanded(const Key& key)
{
    const auto [kind, w, h, threads] = key;
    fftwf_plan_with_nthreads(1);
    auto b = std::make_shared<Banded>();
    b->kind = kind;
    b->w = w;
    b->h = h;
    b->threads = threads;
    if (h >= Banded::kRows && !(b->rows = rowPlan(kind, w, Banded::kRows)))
        return nullptr;
    if (h % Banded::kRows && !(b->rowsRest = rowPlan(kind, w, h % Banded::kRows)))
        return nullptr;
    if (h > 1) {
        auto buf = fftwBuffer<fftwf_complex>(size_t(Banded::kCols) * size_t(h));
        b->cols = fftwf_plan_many_dft(1, &h, Banded::kCols, buf.get(), nullptr, Banded::kCols, 1, buf.get(), nullptr,
            Banded::kCols, 1, kind == R2C ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_ESTIMATE);
        if (!b->cols)
            return nullptr;
    }
    return b;
}

// f(u0, u1) over `units` units, in bands of `per` units on the image
// libraries' threads (on this thread alone for one thread).
template<typename F> void inBands(int units, int per, int threads, F&& f)
{
    if (threads <= 1) {
        f(0, units);
        return;
    }
    vtimg::forEachBand(units, per, [&](int, int u0, int u1) { f(u0, u1); });
}

// The rows of a banded transform, `in` to `out` (kinds as the plans').
void bandedRows(const Banded& b, void* in, void* out)
{
    const int groups = vtimg::bandCount(b.h, Banded::kRows);
    const size_t cw = size_t(b.w / 2 + 1), w = size_t(b.w);
    inBands(groups, 8, b.threads, [&](int g0, int g1) {
        for (int g = g0; g < g1; ++g) {
            const size_t y = size_t(g) * Banded::kRows;
            const fftwf_plan p = int(y) + Banded::kRows <= b.h ? b.rows : b.rowsRest;
            switch (b.kind) {
            case R2C:
                fftwf_execute_dft_r2c(p, static_cast<float*>(in) + y * w, static_cast<fftwf_complex*>(out) + y * cw);
                break;
            case C2R:
                fftwf_execute_dft_c2r(p, static_cast<fftwf_complex*>(in) + y * cw, static_cast<float*>(out) + y * w);
                break;
            default:
                fftwf_execute_dft(p, static_cast<fftwf_complex*>(in) + y * w, static_cast<fftwf_complex*>(out) + y * w);
            }
        }
    });
}

// The columns of a banded transform, in place on `data` of `width`
// complex values a row.
void bandedColumns(const Banded& b, fftwf_complex* data, int width)
{
    if (!b.cols)
        return;
    constexpr int K = Banded::kCols;
    const int blocks = vtimg::bandCount(width, K);
    const size_t h = size_t(b.h), stride = size_t(width);
    inBands(blocks, 8, b.threads, [&](int k0, int k1) {
        // Kept by the thread for the next bands when it is small (a few
        // hundred KB for columns of thousands of values).
        thread_local FftwBuffer<fftwf_complex> buffer;
        thread_local size_t held = 0;
        if (held < K * h) {
            buffer.reset();
            held = 0;
            buffer = fftwBuffer<fftwf_complex>(K * h);
            held = K * h;
        }
        fftwf_complex* buf = buffer.get();
        for (int k = k0; k < k1; ++k) {
            const size_t x = size_t(k) * K, n = std::min<size_t>(K, stride - x);
            const size_t bytes = sizeof(fftwf_complex) * n;
            for (size_t y = 0; y < h; ++y) {
                std::memcpy(buf + y * K, data + y * stride + x, bytes);
                if (n < K)
                    std::memset(buf + y * K + n, 0, sizeof(fftwf_complex) * (K - n));
            }
            fftwf_execute_dft(b.cols, buf, buf);
            for (size_t y = 0; y < h; ++y)
                std::memcpy(data + y * stride + x, buf + y * K, bytes);
        }
        if (held * sizeof(fftwf_complex) > (size_t(1) << 20)) {
            buffer.reset();
            held = 0;
        }
    });
}

// Runs a banded transform (the arrays as the kind's entry takes them).
void runBanded(const Banded& b, void* in, void* out)
{
    const int cw = b.w / 2 + 1;
    switch (b.kind) {
    case R2C:
        bandedRows(b, in, out);
        bandedColumns(b, static_cast<fftwf_complex*>(out), cw);
        break;
    case C2R:
        bandedColumns(b, static_cast<fftwf_complex*>(in), cw);
        bandedRows(b, in, out);
        break;
    default:
        bandedRows(b, in, out);
        bandedColumns(b, static_cast<fftwf_complex*>(out), b.w);
    }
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

// Measures one size in this process and puts its plan in place of the
// estimated one.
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
        s.table[job.key] = {measured, false, false, nullptr};
    }
    saveWisdom(job.wisdom);
}

// After a measuring process ended: its wisdom read in and the sizes
// planned from it in place of their estimates.  A size the wisdom lacks
// (the process failed) keeps its estimated plan.
void adoptMeasured(State& s, const std::vector<Job>& jobs)
{
    std::lock_guard l(s.planner);
    destroyRetired(s);
    if (jobs.empty() || !fftwf_import_wisdom_from_filename(jobs.front().wisdom.c_str()))
        return;
    for (const Job& job : jobs) {
        const auto [kind, w, h, threads] = job.key;
        fftwf_plan p = nullptr;
        try {
            p = makePlan(job.key, planFlags(w, h) | FFTW_WISDOM_ONLY);
        } catch (...) {
            continue;
        }
        if (!p)
            continue;
        const Plan measured = own(p);
        std::lock_guard t(s.tableLock);
        s.table[job.key] = {measured, false, false, nullptr};
    }
}

// Waits for a child; false when its end cannot be told (no such child: a
// handler of the program reaped it).
bool waitFor(pid_t pid, int& status)
{
    for (;;) {
        if (::waitpid(pid, &status, 0) == pid)
            return true;
        if (errno != EINTR)
            return false;
    }
}

void workerLoop()
{
    State& s = state();
    for (;;) {
        std::vector<Job> jobs;
        pid_t child = -1;
        {
            std::unique_lock q(s.queueLock);
            s.busy = false;
            s.handedOver = false;
            s.current.clear();
            s.wake.wait(q, [&] { return s.stopping || !s.jobs.empty(); });
            if (s.stopping)
                return;
            // Every waiting size of the same wisdom file in one process.
            const std::string wisdom = s.jobs.front().wisdom;
            for (auto it = s.jobs.begin(); it != s.jobs.end();)
                if (it->wisdom == wisdom) {
                    jobs.push_back(std::move(*it));
                    it = s.jobs.erase(it);
                } else
                    ++it;
            s.current = jobs;
            s.busy = true;
            // Started under the lock, so that the end of the library
            // knows whether these sizes are in the hands of a process.
            child = startMeasuring(jobs);
            s.handedOver = child > 0;
        }
        if (child > 0) {
            int status = 0;
            if (!waitFor(child, status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
                adoptMeasured(s, jobs);
        } else
            for (const Job& job : jobs)
                measure(s, job);
    }
}

// Queues a size for measurement (under the queue lock only: the planner
// may be busy measuring another size for seconds).
void queueMeasurement(State& s, const Key& key)
{
    std::lock_guard q(s.queueLock);
    if (s.stopping)
        return;
    // Made while this process runs (a fresh home has no cache folder yet),
    // so that the measuring program is started for the size rather than
    // the size measured here.
    const std::string wisdom = wisdomPath();
    makeWisdomFolder(wisdom);
    s.jobs.push_back(Job {key, wisdom});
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
// the wisdom lacks, its rows and columns on estimated plans of one
// dimension (FFTW's estimate of the whole where those cannot be made)
// (planner lock held).
State::Entry newEntry(const Key& key)
{
    const auto [kind, w, h, threads] = key;
    const unsigned flags = kind == FWD_1D || kind == R2C_PADDED ? FFTW_ESTIMATE : planFlags(w, h);
    fftwf_plan p = nullptr;
    bool estimated = false;
    // FFTW_MEASURE is no bit (0): a plan is measured unless it is estimated.
    if (!(flags & FFTW_ESTIMATE)) {
        p = makePlan(key, flags | FFTW_WISDOM_ONLY);
        if (!p && kind != R2C_PADDED) {
            if (auto banded = makeBanded(key))
                return {nullptr, true, false, std::move(banded)};
        }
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
    return {own(p), estimated, estimated && kind == R2C, nullptr};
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
    if (e.estimated)
        queueMeasurement(state(), key);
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
        if (e.banded) {
            runBanded(*e.banded, const_cast<float*>(in), out); // the rows' plans leave their input alone
            return;
        }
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
    transform(C2R, w, h, [&](const State::Entry& e) {
        if (e.banded)
            runBanded(*e.banded, in, out);
        else
            fftwf_execute_dft_c2r(e.plan.get(), in, out);
    });
}
void inverseC2C(int w, int h, fftwf_complex* in, fftwf_complex* out)
{
    transform(C2C_BACK, w, h, [&](const State::Entry& e) {
        if (e.banded)
            runBanded(*e.banded, in, out);
        else
            fftwf_execute_dft(e.plan.get(), in, out);
    });
}
void forward1D(int n, fftwf_complex* in, fftwf_complex* out)
{
    transform(FWD_1D, n, 1, [&](const State::Entry& e) { fftwf_execute_dft(e.plan.get(), in, out); });
}

namespace {

// "kind,width,height,threads" of a size to measure; false unless it is one.
bool parseKey(const char* text, Key& key)
{
    long v[4];
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (*p < '0' || *p > '9')
            return false; // no blank, no sign
        char* end = nullptr;
        errno = 0;
        v[i] = std::strtol(p, &end, 10);
        if (end == p || errno != 0 || (i < 3 ? *end != ',' : *end != '\0'))
            return false;
        p = end + 1;
    }
    if ((v[0] != R2C && v[0] != C2R && v[0] != C2C_BACK) || v[1] < 1 || v[2] < 1 || v[1] > INT_MAX || v[2] > INT_MAX
        || v[3] < 1 || v[3] > 64)
        return false;
    key = Key {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
    return true;
}

} // namespace

bool measuringKeyReads(const char* text)
{
    Key key;
    return parseKey(text, key);
}

int measuringMain(int argc, char** argv)
{
    const char* name = argc > 0 ? argv[0] : "vtfftplan";
    if (argc < 3 || argv[1][0] != '/') {
        std::fprintf(stderr,
            "usage: %s WISDOM-FILE KIND,WIDTH,HEIGHT,THREADS...\n"
            "Measures FFTW plans of the Fourier library's sizes and merges them into the wisdom file\n"
            "(an absolute path).  The library starts it; KIND is 0 forward, 1 inverse, 2 full inverse.\n",
            name);
        return 2;
    }
    const std::string wisdom = argv[1];
    std::vector<Key> keys;
    for (int i = 2; i < argc; ++i) {
        Key key;
        if (!parseKey(argv[i], key)) {
            std::fprintf(stderr, "%s: '%s' is no size to measure (KIND,WIDTH,HEIGHT,THREADS)\n", name, argv[i]);
            return 2;
        }
        keys.push_back(key);
    }
    // Behind the program that handed the sizes over, not beside it.
    ::setpriority(PRIO_PROCESS, 0, 10);
    const std::string folder = wisdom.substr(0, wisdom.rfind('/'));
    ::mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    // One measuring process at a time for a wisdom file: a later one finds
    // what an earlier one measured (the same sizes, handed over by the
    // runs of one batch) and measures it again for nothing; and two
    // measuring at once would time each other.
    const int lock = ::open((wisdom + ".measuring").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) {
        std::fprintf(stderr, "%s: cannot open %s.measuring: %s\n", name, wisdom.c_str(), std::strerror(errno));
        return 1;
    }
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) { }
    State& s = state();
    std::lock_guard l(s.planner);
    s.initialised = true;
    fftwf_init_threads();
    fftwf_import_wisdom_from_filename(wisdom.c_str());
    int failed = 0;
    for (const Key& key : keys) {
        const auto [kind, w, h, threads] = key;
        const unsigned flags = planFlags(w, h);
        if (flags & FFTW_ESTIMATE)
            continue; // never measured
        try {
            if (fftwf_plan known = makePlan(key, flags | FFTW_WISDOM_ONLY)) {
                fftwf_destroy_plan(known);
                continue;
            }
            fftwf_plan p = makePlan(key, flags);
            if (!p) {
                ++failed;
                continue;
            }
            fftwf_destroy_plan(p);
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "%s: no memory to measure %s\n", name, keyText(key).c_str());
            ++failed;
            continue;
        }
        saveWisdom(wisdom);
    }
    ::close(lock);
    return failed ? 1 : 0;
}

} // namespace opxfft
