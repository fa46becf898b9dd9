// dccollectbench: the data collector collecting Count/Size's objects.
//
// An 634 x 634 8-bit image whose pixels at even columns and rows are 255:
// 100,489 objects of one pixel, counted by Count/Size in the program's frame
// in this process, 20 of its per-object measurements chosen as columns.
// Count/Size hands the collector at most 60,000 objects per measurement and
// collection, so a collection is 60,000 rows x 20 columns.  In turn, on the
// same table:
//   handler alone   Count/Size's DataCollectorHandler asked as the collector
//                   asks it (Sizes, then Values into buffers of this
//                   program's) for the 20 measurements: the source's share
//   collection      DataCollectUpdate("Count_Size") with automatic
//                   collection on, into an emptied table: the requests, the
//                   rows and cells made, the block's sums and the event
// The first run (cold) beside the median, minimum and maximum of the rounds,
// and the threads both sides ran on.
// Target: the collection at most 1.5x the handler alone.
//
//   dccollectbench [rounds]   (default 9)
#include "bench_setup.h"
#include "bench_stats.h"

#include "corimg.h"
#include "vtmcall32.h"
#include "vtproto/datacollector.h"
#include "vtproto/toolproto.h"
#include "vtimg/threadpool.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using benchstats::Figure;
using MacroEntry = int(WINAPI*)(HWND, int, void*, ProgressCallback*);

constexpr int kSide = 634;
// The first 20 of Count/Size's measurement keywords, in id order.
constexpr const char* kKeywords[20] = {"AREA", "ASPECT", "BOX_AREA", "BOX_XY", "CENTRX", "CENTRY", "DENSITY",
    "DIRECTION", "HOLEAREA", "HOLEAREARATIO", "MAJORAX", "MINORAX", "MAXFERRET", "MINFERRET", "MEANFERRET", "MAXRADIUS",
    "MINRADIUS", "NUMHOLES", "PERIMETER", "RADIUSRATIO"};

// One argument of a request: a value, or a text the command reads.
struct Arg {
    LONG_PTR value;
    bool text = false;
};

int call(MacroEntry entry, HWND frame, int command, std::initializer_list<Arg> args = {})
{
    MacroRequest request {};
    request.size = MACRO_REQUEST_SIZE;
    request.command = DWORD(command);
    for (const Arg& a : args) {
        request.values[request.argCount] = a.value;
        request.flags[request.argCount] = a.text ? MACRO_ARG_IN_TEXT : 0;
        request.sizes[request.argCount] = a.text ? -1 : 0;
        ++request.argCount;
    }
    ProgressCallback progress = nullptr;
    return entry(frame, command, &request, &progress);
}

Arg text(const char* t)
{
    return Arg {reinterpret_cast<LONG_PTR>(t), true};
}

CORIMG dotsImage()
{
    const CORIMG image = CorImgCreateEx(kSide, kSide, 1, IMC_GRAY, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < kSide; ++y) {
        auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < kSide; ++x)
            row[x] = x % 2 == 0 && y % 2 == 0 ? 255 : 0;
    }
    CorImgCloseArea(area);
    return image;
}

void row(const char* what, const Figure& f)
{
    std::printf("  %-44s %10.2f %s\n", what, f.cold, benchstats::show(f).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("dccollectbench", WS_OVERLAPPEDWINDOW, root);
    if (!frame)
        return 1;
    const HWND view = OpenImageWindow(nullptr, dotsImage(), "dots", 0);
    HMODULE blob = view ? benchkit::loadTool("dccollectbench", "VTBLOB32", "Count/Size") : nullptr;
    HMODULE collector = blob ? benchkit::loadTool("dccollectbench", "VTDATA32", "the data collector") : nullptr;
    auto blobEntry = blob ? reinterpret_cast<MacroEntry>(GetProcAddress(blob, "MacroExecFunction")) : nullptr;
    auto handler
        = blob ? reinterpret_cast<DataCollectorHandlerProc>(GetProcAddress(blob, "DataCollectorHandler")) : nullptr;
    auto dcEntry = collector ? reinterpret_cast<MacroEntry>(GetProcAddress(collector, "MacroExecFunction")) : nullptr;
    auto update
        = collector ? reinterpret_cast<DataCollectUpdateProc>(GetProcAddress(collector, "DataCollectUpdate")) : nullptr;
    if (!blobEntry || !handler || !dcEntry || !update) {
        std::fprintf(stderr, "dccollectbench: Count/Size or the collector cannot be reached\n");
        return 1;
    }
    // Count in 128..255, measuring every object, drawing none.
    call(blobEntry, frame, 4010, {{128}, {255}});
    for (auto [attr, value] : {std::pair {10, 1}, {11, 0}, {12, 1}, {15, 1}, {16, 0}, {0, 1}, {2, 0}})
        call(blobEntry, frame, 4000, {{attr}, {value}});
    call(blobEntry, frame, 4200, {{0xFFFF}, {1}});
    const int objects = call(blobEntry, frame, 4001);
    std::vector<std::string> names;
    for (const char* k : kKeywords)
        names.push_back(std::string("BLBM_") + k);
    for (const std::string& n : names)
        if (call(dcEntry, frame, 10040, {text("Count_Size"), text(n.c_str()), {0}}) != 0) {
            std::fprintf(stderr, "dccollectbench: %s cannot be chosen\n", n.c_str());
            return 1;
        }
    call(dcEntry, frame, 10020, {{10}, {1}}); // DC_AUTO on

    // The handler alone: what the collector asks of it, into buffers of ours.
    std::vector<std::vector<float>> values(names.size());
    std::vector<std::vector<int16_t>> statuses(names.size());
    long asked = 0;
    auto handlerAlone = [&] {
        asked = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            DataCollectorRequest r {};
            r.code = 0;
            r.param = static_cast<int32_t>(i);
            r.image = -1;
            r.textSize = DATA_COLLECTOR_TEXT_SLOT;
            handler(DataCollectorSizes, &r);
            const size_t n = size_t(r.columns) * r.rows;
            values[i].assign(n, 0.0f);
            statuses[i].assign(n, 0);
            r.data = values[i].data();
            r.status = statuses[i].data();
            handler(DataCollectorValues, &r);
            asked += static_cast<long>(n);
        }
    };
    auto emptyTable = [&] { call(dcEntry, frame, 10060, {{1}}); };
    auto collection = [&] { update("Count_Size", nullptr, 0); };
    const std::vector<Figure> f = benchstats::timeInTurn(rounds, {handlerAlone, collection}, {nullptr, emptyTable});
    LONG rows = 0, columns = 0;
    auto get = [&](int code, LONG param, LONG* out) {
        MacroRequest request {};
        request.size = MACRO_REQUEST_SIZE;
        request.argCount = 3;
        request.values[0] = code;
        request.values[1] = param;
        request.values[2] = reinterpret_cast<LONG_PTR>(out);
        request.flags[2] = MACRO_ARG_OUT;
        request.sizes[2] = 4;
        ProgressCallback progress = nullptr;
        dcEntry(frame, 10030, &request, &progress);
    };
    get(100, -1, &rows);
    get(101, 0, &columns);
    std::printf("%d x %d 8-bit, %d objects counted; a collection of %ld rows x %ld columns (%ld values asked); %d "
                "rounds; load average %.2f\n",
        kSide, kSide, objects, long(rows), long(columns), asked, rounds, benchstats::loadAverage());
    std::printf("  threads: %d on both sides (the image pool's, caller included, for Count/Size's values); the "
                "collector's rows on the calling thread\n",
        vtimg::poolThreads());
    std::printf("  %-44s %10s %s\n", "", "cold ms", "ms median (min-max)");
    row("handler alone: Sizes and Values of 20", f[0]);
    row("collection: DataCollectUpdate", f[1]);
    std::printf("  %-44s %s (target: at most 1.50x)\n", "ratio collection / handler alone",
        benchstats::ratio(f[1], f[0]).c_str());
    CloseAllImages();
    benchkit::pump();
    return 0;
}
