#include "plans.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace opxfft {
namespace {

// The planner is not thread-safe: planning, wisdom and the plan table are
// guarded by one lock.  Executing a finished plan on new arrays is safe.
std::mutex& plannerLock()
{
    static std::mutex m;
    return m;
}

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

void saveWisdom()
{
    const std::string path = wisdomPath();
    if (path.empty())
        return;
    const std::string dir = path.substr(0, path.rfind('/'));
    ::mkdir(dir.substr(0, dir.rfind('/')).c_str(), 0700);
    ::mkdir(dir.c_str(), 0700);
    // Written beside the file and renamed over it: a reader never sees half
    // a file.
    const std::string tmp = path + "." + std::to_string(::getpid());
    if (fftwf_export_wisdom_to_filename(tmp.c_str()))
        std::rename(tmp.c_str(), path.c_str());
    else
        std::remove(tmp.c_str());
}

bool g_initialised = false;

enum Kind { R2C, C2R, C2C_BACK, FWD_1D };
// The plans of the process; given back when the library unloads, so that
// nothing FFTW holds outlives it.
struct PlanTable {
    std::map<std::tuple<int, int, int>, fftwf_plan> plans;
    ~PlanTable()
    {
        for (auto& p : plans)
            fftwf_destroy_plan(p.second);
        if (g_initialised) {
            fftwf_cleanup_threads();
            fftwf_cleanup();
        }
    }
};

std::map<std::tuple<int, int, int>, fftwf_plan>& plans()
{
    static PlanTable table;
    return table.plans;
}

void initLocked()
{
    if (g_initialised)
        return;
    plans(); // constructed before first use, so it is destroyed after
    g_initialised = true;
    fftwf_init_threads();
    const std::string path = wisdomPath();
    if (!path.empty())
        fftwf_import_wisdom_from_filename(path.c_str());
}

fftwf_plan planFor(Kind kind, int w, int h)
{
    std::lock_guard g(plannerLock());
    initLocked();
    auto& table = plans();
    const auto key = std::make_tuple(int(kind), w, h);
    if (auto it = table.find(key); it != table.end())
        return it->second;
    const unsigned flags = kind == FWD_1D ? FFTW_ESTIMATE : planFlags(w, h);
    fftwf_plan_with_nthreads(kind == FWD_1D ? 1 : planThreads(w, h));
    const size_t n = size_t(w) * size_t(h);
    // Planning with FFTW_MEASURE overwrites its arrays: scratch ones.
    auto real = fftwBuffer<float>(n);
    auto cplx = fftwBuffer<fftwf_complex>(n);
    auto cplx2 = fftwBuffer<fftwf_complex>(n);
    fftwf_plan p = nullptr;
    switch (kind) {
    case R2C:
        p = fftwf_plan_dft_r2c_2d(h, w, real.get(), cplx.get(), flags);
        break;
    case C2R:
        p = fftwf_plan_dft_c2r_2d(h, w, cplx.get(), real.get(), flags);
        break;
    case C2C_BACK:
        p = fftwf_plan_dft_2d(h, w, cplx.get(), cplx2.get(), FFTW_BACKWARD, flags);
        break;
    case FWD_1D:
        p = fftwf_plan_dft_1d(w, cplx.get(), cplx2.get(), FFTW_FORWARD, flags);
        break;
    }
    if (!p)
        throw std::bad_alloc();
    table[key] = p;
    // FFTW_MEASURE is no bit (0): a plan is measured unless it is estimated.
    if (!(flags & FFTW_ESTIMATE))
        saveWisdom();
    return p;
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
    const unsigned hw = std::thread::hardware_concurrency();
    return int(hw < 1 ? 1 : (hw > 4 ? 4 : hw));
}

void initFftw()
{
    std::lock_guard g(plannerLock());
    initLocked();
}

void forwardR2C(int w, int h, float* in, fftwf_complex* out)
{
    fftwf_execute_dft_r2c(planFor(R2C, w, h), in, out);
}
void inverseC2R(int w, int h, fftwf_complex* in, float* out)
{
    fftwf_execute_dft_c2r(planFor(C2R, w, h), in, out);
}
void inverseC2C(int w, int h, fftwf_complex* in, fftwf_complex* out)
{
    fftwf_execute_dft(planFor(C2C_BACK, w, h), in, out);
}
void forward1D(int n, fftwf_complex* in, fftwf_complex* out)
{
    fftwf_execute_dft(planFor(FWD_1D, n, 1), in, out);
}

} // namespace opxfft
