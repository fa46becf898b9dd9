// Speed of the BASIC engine beside Lua 5.4 and CPython running the same
// programs: ten million Long additions in a loop, a string built by a
// million appends, and a million calls of a C function.
//
// Each program times itself (the reference interpreters with their own
// clocks, so start-up is not counted) and runs several rounds; the table
// gives median, min and max in milliseconds.  A reference interpreter that
// is not installed is skipped.  Notes on fairness:
// - appends: Lua's idiom is a table and table.concat (s = s .. "x" is
//   quadratic there); CPython and the engine append in place.
// - C calls: the engine and CPython (ctypes) call BengAdd of the test
//   module through libffi; standard Lua has no foreign calls, so its row
//   calls the built-in C function math.max instead.
#include "bapi.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Stats {
    double med = -1, min = -1, max = -1;
};

Stats stats(std::vector<double> t)
{
    Stats s;
    if (t.empty()) return s;
    std::sort(t.begin(), t.end());
    s.med = t[t.size() / 2];
    s.min = t.front();
    s.max = t.back();
    return s;
}

std::string programFolder()
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = 0;
    return std::filesystem::path(buf).parent_path().string();
}

bool haveProgram(const char* name)
{
    std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Runs a reference script that prints one line per round (milliseconds).
std::vector<double> runReference(const char* interpreter, const std::string& script, const char* ext)
{
    std::vector<double> times;
    auto path = std::filesystem::temp_directory_path() / (std::string("basicbench_ref.") + ext);
    std::ofstream(path) << script;
    std::string cmd = std::string(interpreter) + " " + path.string();
    if (FILE* p = popen(cmd.c_str(), "r")) {
        double ms;
        while (std::fscanf(p, "%lf", &ms) == 1) times.push_back(ms);
        pclose(p);
    }
    std::filesystem::remove(path);
    return times;
}

const char* kBasic = R"(
Declare Function BengAdd Lib "bengmod_tests" (ByVal a As Long, ByVal b As Long) As Long

Function Arith() As Long
    Dim i As Long, s As Long
    For i = 1 To 10000000
        s = s + 1
    Next
    Arith = s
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
        s = BengAdd(s, 1)
    Next
    CCalls = s
End Function
)";

std::string luaScript(int rounds)
{
    return "local function arith() local s = 0 for i = 1, 10000000 do s = s + 1 end return s end\n"
           "local function build() local t = {} for i = 1, 1000000 do t[#t + 1] = 'x' end return #table.concat(t) end\n"
           "local function calls() local s, mx = 0, math.max for i = 1, 1000000 do s = mx(s, i) end return s end\n"
           "for _, f in ipairs({arith, build, calls}) do\n"
           "  for r = 1, " + std::to_string(rounds) + " do local t = os.clock() f() print((os.clock() - t) * 1000) end\n"
           "end\n";
}

std::string pythonScript(int rounds, const std::string& module)
{
    return "import time, ctypes\n"
           "lib = ctypes.CDLL('" + module + "')\n"
           "add = lib.BengAdd\nadd.argtypes = [ctypes.c_int32, ctypes.c_int32]\nadd.restype = ctypes.c_int32\n"
           "def arith():\n  s = 0\n  for i in range(1, 10000001):\n    s += 1\n  return s\n"
           "def build():\n  s = ''\n  for i in range(1000000):\n    s += 'x'\n  return len(s)\n"
           "def calls():\n  s = 0\n  for i in range(1000000):\n    s = add(s, 1)\n  return s\n"
           "for f in (arith, build, calls):\n"
           "  for r in range(" + std::to_string(rounds) + "):\n"
           "    t = time.perf_counter(); f(); print((time.perf_counter() - t) * 1000, flush=True)\n";
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string folder = programFolder();
    vtbeng::Engine engine;
    vtbeng::Options opt;
    opt.programFolder = folder;
    engine.setOptions(opt);
    if (engine.loadModule("bench", kBasic) != vtbeng::Status::Ok) {
        std::fprintf(stderr, "basicbench: %s\n", engine.lastError().text().c_str());
        return 1;
    }
    const char* names[3] = {"Arith", "Build", "CCalls"};
    const char* labels[3] = {"10M Long additions (For loop)", "1M string appends", "1M declared C calls"};
    std::vector<double> ours[3];
    for (int k = 0; k < 3; ++k) {
        for (int r = 0; r < rounds; ++r) {
            auto t0 = std::chrono::steady_clock::now();
            vtbeng::Variant result;
            if (engine.run(names[k], {}, &result) != vtbeng::Status::Ok) {
                std::fprintf(stderr, "basicbench: %s\n", engine.lastError().text().c_str());
                return 1;
            }
            ours[k].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    std::vector<double> lua, py;
    if (haveProgram("lua5.4")) lua = runReference("lua5.4", luaScript(rounds), "lua");
    if (haveProgram("python3")) py = runReference("python3", pythonScript(rounds, folder + "/bengmod_tests.so"), "py");

    std::printf("basicbench: %d rounds, milliseconds as median [min, max]\n", rounds);
    std::printf("%-32s %-26s %-26s %-26s %8s\n", "program", "BASIC engine", "Lua 5.4", "CPython", "vs Lua");
    for (int k = 0; k < 3; ++k) {
        auto cell = [](const Stats& s) {
            char buf[64];
            if (s.med < 0) std::snprintf(buf, sizeof buf, "(not installed)");
            else std::snprintf(buf, sizeof buf, "%8.1f [%.1f, %.1f]", s.med, s.min, s.max);
            return std::string(buf);
        };
        auto slice = [&](const std::vector<double>& all) {
            if (all.size() < size_t(rounds) * 3) return std::vector<double>();
            return std::vector<double>(all.begin() + k * rounds, all.begin() + (k + 1) * rounds);
        };
        Stats o = stats(ours[k]), l = stats(slice(lua)), p = stats(slice(py));
        char ratio[32] = "-";
        if (l.med > 0) std::snprintf(ratio, sizeof ratio, "%.2fx", o.med / l.med);
        std::printf("%-32s %-26s %-26s %-26s %8s\n", labels[k], cell(o).c_str(), cell(l).c_str(), cell(p).c_str(), ratio);
    }
    return 0;
}
