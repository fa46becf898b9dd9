// The report interface across processes: a table item of 100,000 rows of
// 10 columns that this process serves, fetched by the stand-in generator
// (vtrptgen32_test) in another process as the generator fetches a table
// (CF_OEMTEXT), beside the floor: the least work a fetch must do, the
// handler's own work (its text copied into a global block) plus one copy of
// that text; and 1,000 registrations and removals of report objects.  The
// first fetch of a fresh generator is shown apart from the warm ones; one
// thread on each side.  Targets: a warm fetch under 200 ms and at most 1.5x
// its floor, the registrations under 50 ms.
//
//   rptbench [rounds]    (vtrptgen32_test is looked for beside this program)
#include "bench_stats.h"

#include "vtrpt32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string g_table;
int g_served = 0; // tables the handler gave

// The handler's own work: the table's text into a global block.
HGLOBAL tableHandler(const RptObjRequest* r, HWND)
{
    if (r->request == RPTREQ_AVAILABLE)
        return reinterpret_cast<HGLOBAL>(1);
    ++g_served;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, g_table.size() + 1);
    std::memcpy(GlobalLock(h), g_table.c_str(), g_table.size() + 1);
    GlobalUnlock(h);
    return h;
}

std::string makeTable(int rows, int columns)
{
    std::string text;
    text.reserve(static_cast<size_t>(rows) * columns * 9);
    char cell[32];
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            std::snprintf(cell, sizeof cell, "%.3f%s", r * 0.731 + c * 17.25, c + 1 < columns ? "\t" : "\r\n");
            text += cell;
        }
    return text;
}

std::vector<char> descriptor(const char* object, int items)
{
    std::vector<char> bytes(sizeof(RptObjectDesc) + sizeof(RptItem) * static_cast<size_t>(items - 1));
    auto* d = reinterpret_cast<RptObjectDesc*>(bytes.data());
    d->itemCount = items;
    std::snprintf(d->objectName, sizeof d->objectName, "%s", object);
    for (int i = 0; i < items; ++i) {
        RptItem& it = d->items[i];
        std::snprintf(it.name, sizeof it.name, "%s", i == 0 ? "Table" : ("Item" + std::to_string(i)).c_str());
        std::snprintf(it.menuText, sizeof it.menuText, "Menu");
        std::snprintf(it.description, sizeof it.description, "Title");
        it.kind = RPT_KIND_TABLE;
    }
    return bytes;
}

// Serves this thread's messages as a program's loop does, waiting for the
// next one, until `done` or the bound passes.
void pumpUntil(const std::function<bool()>& done, int boundMs)
{
    const auto end = benchstats::Clock::now() + std::chrono::milliseconds(boundMs);
    const UINT_PTR tick = SetTimer(nullptr, 0, 20, nullptr);
    while (!done() && benchstats::Clock::now() < end) {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&m);
        if (!done())
            WaitMessage();
    }
    KillTimer(nullptr, tick);
}

const char* verdict(bool met)
{
    return met ? "met" : "missed";
}

std::vector<std::string> logLines(const std::string& path)
{
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 9;
    if (FILE* f = std::fopen("/proc/loadavg", "re")) {
        char load[64] = "";
        if (std::fgets(load, sizeof load, f))
            std::printf("load: %s", load);
        std::fclose(f);
    }
    g_table = makeTable(100000, 10);
    WNDCLASS wc {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "RptBenchMain";
    RegisterClass(&wc);
    HWND main
        = CreateWindowEx(0, "RptBenchMain", "bench", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    RptRegisterApp(main);

    // 1,000 registrations and removals, in the same rounds as a floor of
    // as many descriptor copies.
    std::vector<std::vector<char>> descs;
    for (int i = 0; i < 1000; ++i)
        descs.push_back(descriptor(("Object" + std::to_string(i)).c_str(), 1));
    std::vector<LONG> handles(descs.size());
    std::vector<char> copies(descs.size() * descs[0].size());
    const auto figures = benchstats::timeInTurn(rounds,
        {[&] {
             for (size_t i = 0; i < descs.size(); ++i)
                 handles[i] = RegisterRptObject(reinterpret_cast<const RptObjectDesc*>(descs[i].data()));
             for (LONG h : handles)
                 UnregisterRptObject(h);
         },
            [&] {
                for (size_t i = 0; i < descs.size(); ++i)
                    std::memcpy(copies.data() + i * descs[0].size(), descs[i].data(), descs[0].size());
            }});
    std::printf("1,000 registrations and removals: %s ms (descriptor copies %s ms); under 50 ms %s\n",
        benchstats::show(figures[0]).c_str(), benchstats::show(figures[1], 3).c_str(), verdict(figures[0].median < 50));

    // The table fetched from another process.
    const std::vector<char> desc = descriptor("Bench", 1);
    const LONG object = RegisterRptObject(reinterpret_cast<const RptObjectDesc*>(desc.data()));
    RegisterRptObjectHandler(object, tableHandler, nullptr, 0, 0);
    char folder[] = "/tmp/rptbench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string log = std::string(folder) + "/log", script = std::string(folder) + "/script";
    std::ofstream(script) << "connect\ntime Bench Table " << rounds + 1 << "\nexit\n";
    setenv("VT_RPTGEN_LOG", log.c_str(), 1);
    setenv("VT_RPTGEN_SCRIPT", script.c_str(), 1);
    setenv(RPT_GENERATOR_VARIABLE, (benchstats::programFolder() + "vtrptgen32_test").c_str(), 1);
    // The fetches, served here by the program's loop; the floor takes a
    // turn after each fetch served, in the 50 ms the generator pauses.  As
    // a fetch comes to a loop that has waited, so does the floor: after
    // 20 ms idle, in which the machine's other work meets the caches.
    std::vector<double> floor;
    std::vector<char> copy(g_table.size() + 1);
    auto floorRound = [&](bool idleFirst) {
        if (idleFirst)
            usleep(20000);
        floor.push_back(benchstats::msOf([&] {
            RptObjRequest r {RPTREQ_TABLE, CF_OEMTEXT, "Table", "Table"};
            HGLOBAL h = tableHandler(&r, nullptr);
            std::memcpy(copy.data(), GlobalLock(h), copy.size());
            GlobalUnlock(h);
            GlobalFree(h);
            benchstats::g_sink = benchstats::g_sink + static_cast<uint8_t>(copy[copy.size() / 2]);
        }));
    };
    floorRound(true); // its first round, as cold as the first fetch
    g_served = 0;
    if (RptShow() <= 0) {
        std::fprintf(stderr, "rptbench: the stand-in generator does not start\n");
        return 1;
    }
    int fetched = 0;
    pumpUntil(
        [&] {
            if (g_served > fetched) {
                fetched = g_served;
                floorRound(true);
                g_served = fetched;
            }
            return !logLines(log).empty() && logLines(log).back() == "exit";
        },
        120000);
    std::vector<double> fetch;
    size_t bytes = 0;
    for (const std::string& line : logLines(log))
        if (line.rfind("time ", 0) == 0) {
            fetch.push_back(std::atof(line.c_str() + 5));
            bytes = std::strtoul(line.c_str() + line.rfind(' ') + 1, nullptr, 10);
        }
    if (fetch.size() < 2) {
        std::fprintf(stderr, "rptbench: the generator fetched nothing\n");
        return 1;
    }
    const double coldFetch = fetch.front(), coldFloor = floor.front();
    fetch.erase(fetch.begin());
    floor.erase(floor.begin());
    const auto f = benchstats::figureOf(fetch), fl = benchstats::figureOf(floor);
    // The floor again, its rounds back to back: each finds the caches as
    // the one before left them, as no fetch does.
    floor.clear();
    for (int i = 0; i < rounds; ++i)
        floorRound(false);
    const auto hot = benchstats::figureOf(floor);
    std::printf("100,000 x 10 table (%zu bytes) fetched from another process, one thread each side:\n"
                "  first fetch %.2f ms (floor's first %.2f ms)\n"
                "  warm: %s ms; floor (handler + one copy) %s ms; %s; at most 1.5x %s, under 200 ms %s\n"
                "  (the floor's rounds back to back, without the pause a fetch meets: %s ms; %s)\n",
        bytes, coldFetch, coldFloor, benchstats::show(f).c_str(), benchstats::show(fl).c_str(),
        benchstats::ratio(f, fl).c_str(), verdict(f.median <= 1.5 * fl.median), verdict(f.median < 200),
        benchstats::show(hot).c_str(), benchstats::ratio(f, hot).c_str());
    UnregisterRptObject(object);
    RptUnregisterApp(main);
    std::remove(log.c_str());
    std::remove(script.c_str());
    rmdir(folder);
    return 0;
}
