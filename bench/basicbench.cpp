// Speed of the BASIC engine beside Lua 5.4 and CPython running the same
// programs: ten million Long additions in a For loop, a million calls of a
// user function with a ByVal Long, a million string appends, a million
// calls of a C function, and ten million rounds of a loop whose If/ElseIf
// takes one of three ways.
//
// Figures are CPU time of the running process (the engine and Lua from
// this program's clock, CPython from its own process clock), so start-up
// is not counted and a busy machine counts less than in wall time.  Each
// program runs once cold (its first run after loading), then in warm
// rounds; the engine and Lua take turns round by round so that a load on
// the machine falls on both alike.  The table gives the cold run and the
// warm median with min and max in milliseconds.  Lua runs embedded
// (liblua5.4); a reference that is not installed is skipped.
//
// Notes on fairness:
// - appends: Lua's idiom is a table and table.concat (s = s .. "x" is
//   quadratic there); CPython and the engine append in place.
// - C calls: each side calls BenchAdd of basicbench_c.so, a shared
//   library built beside this program: the engine through a Declare
//   statement, Lua through a function registered with the Lua C API that
//   calls it, CPython through ctypes.
// - user function calls: Lua's function is a local (an upvalue of the
//   loop), its fastest form.
#include "bapi.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef BENCH_HAVE_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace {

struct Stats {
    double med = -1, min = -1, max = -1;
};

Stats stats(std::vector<double> t)
{
    Stats s;
    if (t.empty())
        return s;
    std::sort(t.begin(), t.end());
    s.med = t[t.size() / 2];
    s.min = t.front();
    s.max = t.back();
    return s;
}

// CPU time of this process in milliseconds.
double cpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Threads of this process, as the kernel counts them.
int threadCount()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Threads:", 0) == 0)
            return std::atoi(line.c_str() + 8);
    return -1;
}

std::string programFolder()
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    buf[n] = 0;
    return std::filesystem::path(buf).parent_path().string();
}

bool haveProgram(const char* name)
{
    std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

constexpr int kPrograms = 5;
const char* const kLabels[kPrograms] = {"10M Long additions (For loop)", "1M user Function calls (ByVal)",
    "1M string appends", "1M C calls (BenchAdd)", "10M branches (If/ElseIf in a loop)"};
const char* const kBasicNames[kPrograms] = {"Arith", "Calls", "Build", "CCalls", "Branches"};
const char* const kLuaNames[kPrograms] = {"arith", "calls", "build", "ccalls", "branches"};
// Branches: of 1 .. 10^7, the 3,333,333 multiples of 3 add 1, the others
// above 5 (6,666,667 less 1, 2, 4 and 5) take 1 away.
const long kExpected[kPrograms] = {10000000, 1000000, 1000000, 1000000, 3333333 - 6666663};
// Programs with a target: at most this ratio to Lua's warm median.
const double kTarget[kPrograms] = {1.0, 1.0, 0, 1.5, 1.0};

const char* kBasic = R"(
Declare Function BenchAdd Lib "basicbench_c" (ByVal a As Long, ByVal b As Long) As Long

Function Arith() As Long
    Dim i As Long, s As Long
    For i = 1 To 10000000
        s = s + 1
    Next
    Arith = s
End Function

Function Inc(ByVal x As Long) As Long
    Inc = x + 1
End Function

Function Calls() As Long
    Dim i As Long, s As Long
    For i = 1 To 1000000
        s = Inc(s)
    Next
    Calls = s
End Function

Function Build() As Long
    Dim i As Long, s As String
    For i = 1 To 1000000
        s = s & "x"
    Next
    Build = Len(s)
End Function

Function CCalls() As Long
    Dim i As Long, s As Long
    For i = 1 To 1000000
        s = BenchAdd(s, 1)
    Next
    CCalls = s
End Function

Function Branches() As Long
    Dim i As Long, s As Long
    For i = 1 To 10000000
        If i Mod 3 = 0 Then
            s = s + 1
        ElseIf i > 5 Then
            s = s - 1
        End If
    Next
    Branches = s
End Function
)";

const char* const kLua = R"(
function arith() local s = 0 for i = 1, 10000000 do s = s + 1 end return s end
local function inc(x) return x + 1 end
function calls() local s = 0 for i = 1, 1000000 do s = inc(s) end return s end
function build() local t = {} for i = 1, 1000000 do t[#t + 1] = 'x' end return #table.concat(t) end
function ccalls() local s, add = 0, BenchAdd for i = 1, 1000000 do s = add(s, 1) end return s end
function branches()
  local s = 0
  for i = 1, 10000000 do if i % 3 == 0 then s = s + 1 elseif i > 5 then s = s - 1 end end
  return s
end
)";

std::string pythonScript(int rounds, const std::string& module)
{
    return "import time, ctypes\n"
           "lib = ctypes.CDLL('"
        + module
        + "')\n"
          "add = lib.BenchAdd\nadd.argtypes = [ctypes.c_int32, ctypes.c_int32]\nadd.restype = ctypes.c_int32\n"
          "def arith():\n  s = 0\n  for i in range(1, 10000001):\n    s += 1\n  return s\n"
          "def inc(x):\n  return x + 1\n"
          "def calls():\n  s = 0\n  for i in range(1000000):\n    s = inc(s)\n  return s\n"
          "def build():\n  s = ''\n  for i in range(1000000):\n    s += 'x'\n  return len(s)\n"
          "def ccalls():\n  s = 0\n  for i in range(1000000):\n    s = add(s, 1)\n  return s\n"
          "def branches():\n  s = 0\n  for i in range(1, 10000001):\n"
          "    if i % 3 == 0:\n      s += 1\n    elif i > 5:\n      s -= 1\n  return s\n"
          "for f in (arith, calls, build, ccalls, branches):\n"
          "  for r in range("
        + std::to_string(rounds + 1)
        + "):\n"
          "    t = time.process_time(); f(); print((time.process_time() - t) * 1000, flush=True)\n"
          "for line in open('/proc/self/status'):\n"
          "  if line.startswith('Threads:'): print(line.split()[1])\n";
}

// Runs the CPython script: per program the cold run and the warm rounds,
// then its thread count.
bool runPython(const std::string& script, int rounds, std::vector<double> (&times)[kPrograms], int& threads)
{
    auto path = std::filesystem::temp_directory_path() / ("basicbench_ref_" + std::to_string(getpid()) + ".py");
    std::ofstream(path) << script;
    std::vector<double> all;
    std::string cmd = "python3 " + path.string();
    if (FILE* p = popen(cmd.c_str(), "r")) {
        double ms;
        while (std::fscanf(p, "%lf", &ms) == 1)
            all.push_back(ms);
        pclose(p);
    }
    std::filesystem::remove(path);
    const size_t per = size_t(rounds) + 1;
    if (all.size() != per * kPrograms + 1)
        return false;
    for (int k = 0; k < kPrograms; ++k)
        times[k].assign(all.begin() + long(k * per), all.begin() + long((k + 1) * per));
    threads = int(all.back());
    return true;
}

#ifdef BENCH_HAVE_LUA
using AddFn = int32_t (*)(int32_t, int32_t);
AddFn g_benchAdd = nullptr;

// BenchAdd as Lua sees it: a C function registered through the C API.
int luaBenchAdd(lua_State* L)
{
    const lua_Integer a = luaL_checkinteger(L, 1), b = luaL_checkinteger(L, 2);
    lua_pushinteger(L, g_benchAdd(int32_t(a), int32_t(b)));
    return 1;
}

// Calls a global function of the Lua state; its result, or -1.
long runLua(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
        std::fprintf(stderr, "basicbench: Lua: %s\n", lua_tostring(L, -1));
        lua_pop(L, 1);
        return -1;
    }
    long r = long(lua_tointeger(L, -1));
    lua_pop(L, 1);
    return r;
}
#endif

std::string cell(const std::vector<double>& t)
{
    char buf[64];
    if (t.empty())
        return "(not installed)";
    Stats s = stats(std::vector<double>(t.begin() + 1, t.end()));
    std::snprintf(buf, sizeof buf, "%7.1f %7.1f [%.1f, %.1f]", t.front(), s.med, s.min, s.max);
    return buf;
}

double warmMedian(const std::vector<double>& t)
{
    return t.size() < 2 ? -1 : stats(std::vector<double>(t.begin() + 1, t.end())).med;
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string folder = programFolder();
    const std::string cmodule = folder + "/basicbench_c.so";

    vtbeng::Engine engine;
    vtbeng::Options opt;
    opt.programFolder = folder;
    engine.setOptions(opt);
    if (engine.loadModule("bench", kBasic) != vtbeng::Status::Ok) {
        std::fprintf(stderr, "basicbench: %s\n", engine.lastError().text().c_str());
        return 1;
    }

    bool haveLua = false;
#ifdef BENCH_HAVE_LUA
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    void* lib = dlopen(cmodule.c_str(), RTLD_NOW);
    g_benchAdd = lib ? reinterpret_cast<AddFn>(dlsym(lib, "BenchAdd")) : nullptr;
    if (!g_benchAdd) {
        std::fprintf(stderr, "basicbench: cannot load BenchAdd from %s\n", cmodule.c_str());
        return 1;
    }
    lua_register(L, "BenchAdd", luaBenchAdd);
    if (luaL_dostring(L, kLua) != LUA_OK) {
        std::fprintf(stderr, "basicbench: Lua: %s\n", lua_tostring(L, -1));
        return 1;
    }
    haveLua = true;
#endif

    // the engine and Lua in turn: the cold run, then the warm rounds
    std::vector<double> ours[kPrograms], lua[kPrograms], py[kPrograms];
    for (int k = 0; k < kPrograms; ++k) {
        for (int r = 0; r <= rounds; ++r) {
            vtbeng::Variant result;
            double t0 = cpuMs();
            vtbeng::Status st = engine.run(kBasicNames[k], {}, &result);
            double t1 = cpuMs();
            if (st != vtbeng::Status::Ok) {
                std::fprintf(stderr, "basicbench: %s\n", engine.lastError().text().c_str());
                return 1;
            }
            if (result.i != kExpected[k]) {
                std::fprintf(
                    stderr, "basicbench: %s gave %lld, not %ld\n", kBasicNames[k], (long long)result.i, kExpected[k]);
                return 1;
            }
            ours[k].push_back(t1 - t0);
#ifdef BENCH_HAVE_LUA
            t0 = cpuMs();
            long lr = runLua(L, kLuaNames[k]);
            t1 = cpuMs();
            if (lr != kExpected[k]) {
                std::fprintf(stderr, "basicbench: Lua's %s gave %ld, not %ld\n", kLuaNames[k], lr, kExpected[k]);
                return 1;
            }
            lua[k].push_back(t1 - t0);
#endif
        }
    }
    const int ourThreads = threadCount();
#ifdef BENCH_HAVE_LUA
    lua_close(L);
#endif
    int pyThreads = -1;
    if (haveProgram("python3") && !runPython(pythonScript(rounds, cmodule), rounds, py, pyThreads))
        std::fprintf(stderr, "basicbench: the CPython run failed\n");

    std::printf("basicbench: CPU time in milliseconds; per side the first (cold) run, then the median [min, max] of %d "
                "warm rounds\n",
        rounds);
    std::printf("threads: BASIC engine %d, Lua 5.4 %s, CPython %s\n", ourThreads,
        haveLua ? std::to_string(ourThreads).c_str() : "-", pyThreads > 0 ? std::to_string(pyThreads).c_str() : "-");
    std::printf("%-31s %-31s %-31s %-31s %7s\n", "program", "BASIC engine: cold  warm", "Lua 5.4: cold  warm",
        "CPython: cold  warm", "vs Lua");
    for (int k = 0; k < kPrograms; ++k) {
        char ratio[32] = "-";
        double l = warmMedian(lua[k]);
        if (l > 0)
            std::snprintf(ratio, sizeof ratio, "%.2fx", warmMedian(ours[k]) / l);
        std::printf("%-31s %-31s %-31s %-31s %7s\n", kLabels[k], cell(ours[k]).c_str(), cell(lua[k]).c_str(),
            cell(py[k]).c_str(), ratio);
    }
    std::printf("targets (warm medians):\n");
    for (int k = 0; k < kPrograms; ++k) {
        if (kTarget[k] <= 0)
            continue;
        double l = warmMedian(lua[k]);
        if (l <= 0) {
            std::printf("  %s, at most %.1fx Lua 5.4: not judged (Lua not built in)\n", kLabels[k], kTarget[k]);
            continue;
        }
        double q = warmMedian(ours[k]) / l;
        std::printf(
            "  %s, at most %.1fx Lua 5.4: %.2fx, %s\n", kLabels[k], kTarget[k], q, q <= kTarget[k] ? "met" : "NOT met");
    }
    return 0;
}
