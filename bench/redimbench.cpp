// Growing arrays one element at a time with ReDim Preserve: the time of
// 50,000 growths and the program's peak memory, for a Double, a Variant
// and a two-dimensional Long array.  The storage a growth replaces is
// freed at once (or kept only while a ByRef element points into it), so
// the time is linear and the memory that of the final arrays.  Each array
// runs once cold (the first run after loading) and then in warm rounds,
// all on the calling thread; the table gives the cold time and the warm
// median with min and max.
//
//   redimbench [growths] [warm rounds]
#include "bapi.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const long n = argc > 1 ? std::atol(argv[1]) : 50000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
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
    std::printf("threads: 1 (every run on the calling thread); times in ms, %d warm rounds\n", rounds);
    std::printf(
        "%-12s %10s %9s %9s %9s %9s %14s\n", "array", "growths", "cold", "median", "min", "max", "peak RSS (MB)");
    for (const Row& r : rows) {
        vtbeng::Engine engine;
        std::string text = std::string("Sub Main()\n ") + r.decl + "\n Dim k As Long\n For k = 0 To "
            + std::to_string(n - 1) + "\n  " + r.grow + "\n Next\nEnd Sub\n";
        if (engine.loadModule("grow", text) != vtbeng::Status::Ok) {
            std::printf("%s: %s\n", r.name, engine.lastError().text().c_str());
            return 1;
        }
        std::vector<double> times; // the cold run first, then the warm rounds
        for (int round = 0; round <= rounds; ++round) {
            const auto t0 = std::chrono::steady_clock::now();
            const vtbeng::Status st = engine.run("Main");
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            if (st != vtbeng::Status::Ok) {
                std::printf("%s: %s\n", r.name, engine.lastError().text().c_str());
                return 1;
            }
        }
        std::vector<double> warm(times.begin() + 1, times.end());
        std::sort(warm.begin(), warm.end());
        const size_t w = warm.size();
        const double median = w % 2 ? warm[w / 2] : (warm[w / 2 - 1] + warm[w / 2]) / 2;
        rusage u {};
        getrusage(RUSAGE_SELF, &u);
        std::printf("%-12s %10ld %9.1f %9.1f %9.1f %9.1f %14.1f\n", r.name, n, times.front(), median, warm.front(),
            warm.back(), double(u.ru_maxrss) / 1024.0);
    }
    return 0;
}
