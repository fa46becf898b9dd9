// Speed of the BASIC engine beside Lua 5.4 and CPython running the same
// programs: ten million Long additions in a For loop, a million calls of a
// user function with a ByVal Long, a million string appends, a million
// calls of a C function, and ten million rounds of a loop whose If/ElseIf
// takes one of three ways.
//
//   basicbench [rounds]    (VTWIN32 and lua5.4 are looked for beside this
//                           program and on the PATH)
//
// Two roads, each with its cold run (the first in the process) and the
// median [min, max] of the warm rounds, in milliseconds of CPU time:
//
// - the library: the engine in this process (Engine::run), Lua embedded
//   (liblua5.4), CPython in a child process, and the floor: the same work
//   in plain C++ (one checked add, call, append, C call or branch per
//   round), the least the operation must do.  The engine, Lua and the
//   floor take turns round by round so that a load on the machine falls
//   on all alike.
// - the user's: the programs in a macro file run by the program
//   (VTWIN32 --headless -S FILE -M Main, a fresh process, timing each run
//   with the thread's CPU clock through a Declare of clock_gettime) beside
//   the same Lua programs run by the lua5.4 interpreter in a fresh process
//   (os.clock); the C calls only on the library road, where Lua reaches
//   BenchAdd through its C API.
//
// Every side runs on one thread (printed).  The targets are judged on the
// warm medians against Lua, and printed as met or not met.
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

using AddFn = int32_t (*)(int32_t, int32_t);
AddFn g_benchAdd = nullptr;

// ---- the floors: each program's work in plain C++, its result kept (the
// empty asm keeps the compiler from folding a loop into its sum)

template<class T> void keep(T& v)
{
    asm volatile("" : "+r"(v));
}

long floorArith()
{
    int32_t s = 0;
    for (int32_t i = 1; i <= 10000000; ++i) {
        if (__builtin_add_overflow(s, 1, &s))
            return -1;
        keep(s);
    }
    return s;
}

[[gnu::noinline]] int32_t floorInc(int32_t x)
{
    keep(x);
    return x + 1;
}

long floorCalls()
{
    int32_t s = 0;
    for (int32_t i = 1; i <= 1000000; ++i)
        s = floorInc(s);
    return s;
}

long floorBuild()
{
    std::string s;
    for (int32_t i = 1; i <= 1000000; ++i)
        s += 'x';
    return long(s.size());
}

long floorCCalls()
{
    AddFn add = g_benchAdd;
    keep(add);
    int32_t s = 0;
    for (int32_t i = 1; i <= 1000000; ++i)
        s = add(s, 1);
    return s;
}

long floorBranches()
{
    int32_t s = 0;
    for (int32_t i = 1; i <= 10000000; ++i) {
        keep(i);
        if (i % 3 == 0)
            s += 1;
        else if (i > 5)
            s -= 1;
    }
    return s;
}

long (*const kFloors[])() = {floorArith, floorCalls, floorBuild, floorCCalls, floorBranches};

#ifdef BENCH_HAVE_LUA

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

// ---- the user's road

// The machine's load average over the last minute.
double loadAverage()
{
    double l = -1;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &l) != 1)
            l = -1;
        std::fclose(f);
    }
    return l;
}

// The programs as a macro file whose Main runs each one `rounds` + 1 times
// and prints its name, the microseconds of the thread's CPU time and the
// result, a line for each run.
std::string userMacro(int rounds, const std::string& cmodule)
{
    std::string programs = kBasic;
    const std::string bare = "Lib \"basicbench_c\"";
    programs.replace(programs.find(bare), bare.size(), "Lib \"" + cmodule + "\"");
    std::string t = "Type TimeSpec\n    sec As Currency\n    nsec As Currency\nEnd Type\n"
                    "Declare Function clock_gettime Lib \"libc.so.6\" (ByVal id As Long, t As TimeSpec) As Long\n"
        + programs
        + "\n' the thread's CPU time in ms: the C fields are 64-bit counts, which Currency reads as count / 10000\n"
          "Function ThreadMs() As Double\n    Dim t As TimeSpec\n    clock_gettime 3, t\n"
          "    ThreadMs = CDbl(t.sec) * 10000000# + CDbl(t.nsec) / 100#\nEnd Function\n\n"
          "Sub Main()\n    Dim t As Double, v As Long, r As Long\n";
    for (int k = 0; k < kPrograms; ++k)
        t += "    For r = 0 To " + std::to_string(rounds) + "\n        t = ThreadMs()\n        v = " + kBasicNames[k]
            + "()\n        Debug.Print \"" + kBasicNames[k]
            + " \" & CLng((ThreadMs() - t) * 1000) & \" \" & v\n    Next\n";
    return t + "End Sub\n";
}

// Runs a command and gathers, per program of `names`, the milliseconds of
// its lines "name microseconds result"; false when it failed or a result
// is wrong.
bool runUserRoad(const std::string& cmd, const char* const* names, std::vector<double> (&times)[kPrograms])
{
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return false;
    char name[64];
    long us = 0, result = 0;
    bool good = true;
    while (std::fscanf(p, "%63s %ld %ld", name, &us, &result) == 3)
        for (int k = 0; k < kPrograms; ++k)
            if (names[k] && std::strcmp(name, names[k]) == 0) {
                if (result != kExpected[k]) {
                    std::fprintf(stderr, "basicbench: %s gave %ld, not %ld\n", name, result, kExpected[k]);
                    good = false;
                }
                times[k].push_back(double(us) / 1000.0);
            }
    return pclose(p) == 0 && good;
}

std::string quoted(const std::string& s)
{
    return "'" + s + "'";
}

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

    void* lib = dlopen(cmodule.c_str(), RTLD_NOW);
    g_benchAdd = lib ? reinterpret_cast<AddFn>(dlsym(lib, "BenchAdd")) : nullptr;
    if (!g_benchAdd) {
        std::fprintf(stderr, "basicbench: cannot load BenchAdd from %s\n", cmodule.c_str());
        return 1;
    }
    const double loadBefore = loadAverage();

    bool haveLua = false;
#ifdef BENCH_HAVE_LUA
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "BenchAdd", luaBenchAdd);
    if (luaL_dostring(L, kLua) != LUA_OK) {
        std::fprintf(stderr, "basicbench: Lua: %s\n", lua_tostring(L, -1));
        return 1;
    }
    haveLua = true;
#endif

    // the engine, Lua and the floor in turn: the cold run, then the warm rounds
    std::vector<double> ours[kPrograms], lua[kPrograms], py[kPrograms], floors[kPrograms];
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
            t0 = cpuMs();
            long fr = kFloors[k]();
            t1 = cpuMs();
            if (fr != kExpected[k]) {
                std::fprintf(
                    stderr, "basicbench: the floor of %s gave %ld, not %ld\n", kBasicNames[k], fr, kExpected[k]);
                return 1;
            }
            floors[k].push_back(t1 - t0);
        }
    }
    const int ourThreads = threadCount();
#ifdef BENCH_HAVE_LUA
    lua_close(L);
#endif
    int pyThreads = -1;
    if (haveProgram("python3") && !runPython(pythonScript(rounds, cmodule), rounds, py, pyThreads))
        std::fprintf(stderr, "basicbench: the CPython run failed\n");

    // the user's road: the program on a macro file, the Lua interpreter on
    // a script, each in a fresh process; kProcesses of each in turn, so
    // that a load on the machine falls on both alike.  Per program the
    // median of the processes' first runs stands as the cold run, their
    // later runs together as the warm rounds.
    constexpr int kProcesses = 3;
    std::vector<double> program[kPrograms], luaCli[kPrograms];
    std::vector<double> programCold[kPrograms], luaCliCold[kPrograms];
    auto gather = [](std::vector<double>(&run)[kPrograms], std::vector<double>(&cold)[kPrograms],
                      std::vector<double>(&warm)[kPrograms]) {
        for (int k = 0; k < kPrograms; ++k) {
            if (run[k].empty())
                continue;
            cold[k].push_back(run[k].front());
            warm[k].insert(warm[k].end(), run[k].begin() + 1, run[k].end());
            run[k].clear();
        }
    };
    const std::string vtwin = folder + "/VTWIN32";
    bool haveProgramRun = access(vtwin.c_str(), X_OK) == 0;
    const char* const luaCliNames[kPrograms] = {"arith", "calls", "build", nullptr, "branches"};
    const bool haveLuaCli = haveProgram("lua5.4");
    std::string tmpl = (std::filesystem::temp_directory_path() / "basicbench-XXXXXX").string();
    const char* dir = mkdtemp(tmpl.data());
    const std::string root = dir ? dir : "";
    if (!dir)
        haveProgramRun = false;
    const std::string script = root + "/basicbench.vtm", luaScript = root + "/basicbench.lua";
    if (dir) {
        std::ofstream(script) << userMacro(rounds, cmodule);
        std::ofstream(luaScript) << kLua << "for _, name in ipairs({'arith', 'calls', 'build', 'branches'}) do\n"
                                 << "  for r = 0, " << rounds << " do\n"
                                 << "    local t = os.clock(); local v = _G[name]()\n"
                                 << "    print(name .. ' ' .. math.floor((os.clock() - t) * 1e6) .. ' ' .. v)\n"
                                 << "  end\nend\n";
    }
    for (int n = 0; n < kProcesses; ++n) {
        std::vector<double> run[kPrograms];
        if (haveProgramRun) {
            // fresh user folders: the run neither reads nor changes the user's own settings
            const std::string cmd = "HOME=" + quoted(root) + " XDG_RUNTIME_DIR=" + quoted(root) + " " + quoted(vtwin)
                + " --headless -S " + quoted(script) + " -M Main 2>" + quoted(root + "/stderr.txt");
            if (runUserRoad(cmd, kBasicNames, run)) {
                gather(run, programCold, program);
            } else {
                std::ifstream err(root + "/stderr.txt");
                std::string line;
                std::fprintf(stderr, "basicbench: the program's run of the macro file failed\n");
                while (std::getline(err, line))
                    std::fprintf(stderr, "  %s\n", line.c_str());
                haveProgramRun = false;
            }
        }
        if (haveLuaCli && dir) {
            if (runUserRoad("lua5.4 " + quoted(luaScript), luaCliNames, run))
                gather(run, luaCliCold, luaCli);
            else
                std::fprintf(stderr, "basicbench: the lua5.4 run failed\n");
        }
    }
    if (dir)
        std::filesystem::remove_all(root);
    // the cold figure first, as cell() reads it
    for (int k = 0; k < kPrograms; ++k) {
        if (!programCold[k].empty())
            program[k].insert(program[k].begin(), stats(programCold[k]).med);
        if (!luaCliCold[k].empty())
            luaCli[k].insert(luaCli[k].begin(), stats(luaCliCold[k]).med);
    }
    const double loadAfter = loadAverage();

    std::printf("basicbench: CPU time in milliseconds; per side the first (cold) run, then the median [min, max] of %d "
                "warm rounds\n",
        rounds);
    std::printf("machine: %ld processors, load average %.2f before and %.2f after\n", sysconf(_SC_NPROCESSORS_ONLN),
        loadBefore, loadAfter);
    std::printf("threads: BASIC engine %d, Lua 5.4 %s, CPython %s, floor %d, the program's macro run 1, lua5.4 1\n",
        ourThreads, haveLua ? std::to_string(ourThreads).c_str() : "-",
        pyThreads > 0 ? std::to_string(pyThreads).c_str() : "-", ourThreads);
    std::printf(
        "\nthe library: Engine::run, Lua embedded, CPython (a child process), the floor (the same work in C++)\n");
    std::printf("%-36s %-28s %-28s %-30s %-26s %7s %9s\n", "program", "BASIC engine: cold  warm", "Lua 5.4: cold  warm",
        "CPython: cold  warm", "floor: cold  warm", "vs Lua", "vs floor");
    for (int k = 0; k < kPrograms; ++k) {
        char ratio[32] = "-", overFloor[32] = "-";
        double l = warmMedian(lua[k]);
        if (l > 0)
            std::snprintf(ratio, sizeof ratio, "%.2fx", warmMedian(ours[k]) / l);
        double fl = warmMedian(floors[k]);
        if (fl > 0)
            std::snprintf(overFloor, sizeof overFloor, "%.1fx", warmMedian(ours[k]) / fl);
        std::printf("%-36s %-28s %-28s %-30s %-26s %7s %9s\n", kLabels[k], cell(ours[k]).c_str(), cell(lua[k]).c_str(),
            cell(py[k]).c_str(), cell(floors[k]).c_str(), ratio, overFloor);
    }
    std::printf("\nthe user's road: VTWIN32 --headless -S FILE -M Main beside lua5.4 FILE, %d fresh processes of "
                "each in turn (cold: the median of their first runs; warm: all their later runs)\n",
        kProcesses);
    std::printf("%-36s %-28s %-28s %7s\n", "program", "VTWIN32 macro: cold  warm", "lua5.4: cold  warm", "vs Lua");
    for (int k = 0; k < kPrograms; ++k) {
        char ratio[32] = "-";
        double l = warmMedian(luaCli[k]);
        if (l > 0 && !program[k].empty())
            std::snprintf(ratio, sizeof ratio, "%.2fx", warmMedian(program[k]) / l);
        std::printf("%-36s %-28s %-28s %7s\n", kLabels[k],
            haveProgramRun ? cell(program[k]).c_str() : "(VTWIN32 not built)",
            luaCliNames[k] ? (haveLuaCli ? cell(luaCli[k]).c_str() : "(not installed)") : "(no C API here)", ratio);
    }
    std::printf("\ntargets (warm medians):\n");
    auto judge = [](const char* road, const char* label, double target, const std::vector<double>& ourT,
                     const std::vector<double>& luaT) {
        double l = warmMedian(luaT), o = warmMedian(ourT);
        if (l <= 0 || o <= 0) {
            std::printf("  %s: %s, at most %.1fx Lua 5.4: not judged (a side did not run)\n", road, label, target);
            return;
        }
        const double q = o / l;
        std::printf(
            "  %s: %s, at most %.1fx Lua 5.4: %.2fx, %s\n", road, label, target, q, q <= target ? "met" : "NOT met");
    };
    for (int k = 0; k < kPrograms; ++k)
        if (kTarget[k] > 0)
            judge("library", kLabels[k], kTarget[k], ours[k], lua[k]);
    for (int k = 0; k < kPrograms; ++k)
        if (kTarget[k] > 0 && luaCliNames[k])
            judge("user's road", kLabels[k], kTarget[k], program[k], luaCli[k]);
    return 0;
}
