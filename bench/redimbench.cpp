// Growing arrays one element at a time with ReDim Preserve: the time of
// 50,000 growths and the program's peak memory, for a Double, a Variant
// and a two-dimensional Long array.  The storage a growth replaces is
// freed at once (or kept only while a ByRef element points into it), so
// the time is linear and the memory that of the final arrays.
#include "bapi.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const long n = argc > 1 ? std::atol(argv[1]) : 50000;
    struct Row {
        const char* name;
        const char* decl;
        const char* grow;
    };
    const Row rows[] = {
        {"Double", "Dim a() As Double", "ReDim Preserve a(k): a(k) = k"},
        {"Variant", "Dim a()", "ReDim Preserve a(k): a(k) = k"},
        {"Long(1, k)", "Dim a() As Long", "ReDim Preserve a(1, k): a(1, k) = k"},
    };
    std::printf("%-12s %10s %12s %14s\n", "array", "growths", "time (ms)", "peak RSS (MB)");
    for (const Row& r : rows) {
        vtbeng::Engine engine;
        std::string text = std::string("Sub Main()\n ") + r.decl + "\n Dim k As Long\n For k = 0 To " +
                           std::to_string(n - 1) + "\n  " + r.grow + "\n Next\nEnd Sub\n";
        if (engine.loadModule("grow", text) != vtbeng::Status::Ok) {
            std::printf("%s: %s\n", r.name, engine.lastError().text().c_str());
            return 1;
        }
        const auto t0 = std::chrono::steady_clock::now();
        const vtbeng::Status st = engine.run("Main");
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (st != vtbeng::Status::Ok) {
            std::printf("%s: %s\n", r.name, engine.lastError().text().c_str());
            return 1;
        }
        rusage u {};
        getrusage(RUSAGE_SELF, &u);
        std::printf("%-12s %10ld %12.1f %14.1f\n", r.name, n, ms, double(u.ru_maxrss) / 1024.0);
    }
    return 0;
}
