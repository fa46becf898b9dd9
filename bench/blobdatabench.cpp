// blobdatabench: the Count/Size tool's data list over about 18,000 objects
// (blbbench's image: an ellipse in each 30 x 30 cell of a 4096 x 4096 8-bit
// image on a noisy background) with all 56 measurements enabled, counted
// by the tool on an image window of the program in this process.
//
// Rows (ms, median of the rounds with min and max; the first run of each,
// cold, beside it).  Every round sorts by another measurement, so that the
// figures hold for any column, not for one whose values happen to come
// sorted.
//   fill              the data list's rows built again (the objects in
//                     range of every range), sorted by the key, and its grid
//                     made anew (the window layer's headless backend: the
//                     grid's layout, no painting), as every refresh does
//   sort              the rows the record holds sorted again by the key:
//                     reading the key's values from the object set and
//                     ordering the rows
//   order             the ordering alone (OrderRows): the key's values with
//                     their object indices and range bytes
//   floor             std::stable_sort of the same number of floats with
//                     their indices (what any stable sort of the rows costs
//                     at least), on the values of the round's key
//   exchange sort     the neighbour-swapping sort whose order the rows keep
//                     (equal values stay in order), n^2 steps: timed once,
//                     on the first key only
// The object-set library measures on the image libraries' pool (the
// machine's processors, at most 8, or VISTREL_THREADS), printed as
// "threads"; the rows and their order are made on one thread.
//
//   blobdatabench [rounds]   rounds per row (default 15)
#include "bench_setup.h"
#include "bench_stats.h"
#include "blob_bench_image.h"

#include "blob.h"
#include "datalist.h"
#include "opxblb.h"
#include "vtimg/threadpool.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace {

using benchstats::Figure;

void row(const char* name, const char* threads, const benchstats::Figure& f)
{
    benchstats::printRow(46, name, threads, f);
}

// The key's values row by row, read as the tool reads them.
std::vector<float> keyValues(const blob::CountState& record, int id)
{
    std::vector<float> values(static_cast<size_t>(record.sortedCount));
    std::vector<WORD> indices;
    for (LONG i = 0; i < record.sortedCount; ++i)
        indices.push_back(record.sortedIndex[i]);
    OpxBlbGetValues(record.sets[0], id, indices.data(), static_cast<LONG>(indices.size()), values.data());
    return values;
}

void exchangeSort(std::vector<float>& v, std::vector<int>& order)
{
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < v.size(); ++i)
            if (v[i] < v[i + 1]) {
                std::swap(v[i], v[i + 1]);
                std::swap(order[i], order[i + 1]);
                swapped = true;
            }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("blobdatabench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, root);
    if (!frame)
        return 1;
    const std::vector<uint8_t> px = blobbench::ellipsePixels();
    const HWND view = OpenImageWindow(nullptr, blobbench::imageOf(px), "cells", 0);
    HMODULE tool = view ? LoadLibrary("VTBLOB32") : nullptr;
    using Start = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
    using Engine = const blob::EngineEntries* (*)();
    using Table = const blob::DataListEntries* (*)();
    auto start = tool ? reinterpret_cast<Start>(GetProcAddress(tool, "InterfaceFunction")) : nullptr;
    auto engine = tool ? reinterpret_cast<Engine>(GetProcAddress(tool, "BlobEngineEntries")) : nullptr;
    auto table = tool ? reinterpret_cast<Table>(GetProcAddress(tool, "BlobDataListEntries")) : nullptr;
    if (!start || !engine || !table) {
        std::fprintf(stderr, "blobdatabench: the tool cannot be loaded\n");
        return 1;
    }
    start(nullptr, frame, 0, 0, 0, -1, nullptr);
    const blob::EngineEntries* e = engine();
    const blob::DataListEntries* d = table();

    blob::CountState& def = e->tool().defaults;
    for (LONG& s : def.sets)
        s = 0;
    def.rangeCount = 1;
    def.ranges[0].low[0] = 128;
    def.ranges[0].high[0] = 255;
    def.autoRange = 0;
    def.minArea = 0;
    def.cleanBorder = 0;
    def.connect8 = 1;
    def.measureObjects = 1;
    def.filterObjects = 0;
    def.overwrite = 1;
    def.showMeasureGraphics = 0;
    def.labelMode = 0;
    for (LONG& on : def.measEnabled)
        on = 1;
    for (auto& pair : def.filterRange) {
        pair[0] = 0.0f;
        pair[1] = 1e30f;
    }
    const CORIMG image = static_cast<CORIMG>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0));
    if (e->countObjects(-1, -1) != 0 || !e->recordOf(image)) {
        std::fprintf(stderr, "blobdatabench: the tool did not count\n");
        return 1;
    }
    benchkit::pump();
    blob::CountState& record = *e->recordOf(image);
    d->openDataList();
    HWND list = e->tool().dataList;
    if (!list) {
        std::fprintf(stderr, "blobdatabench: no data list\n");
        return 1;
    }
    benchkit::pump();
    LONG enabled[blob::kMeas] = {};
    const LONG columns = OpxBlbParam(record.sets[0], 11, 0, 0, enabled);
    char threads[32];
    std::snprintf(threads, sizeof threads, "%d", vtimg::poolThreads());
    std::printf("4096 x 4096 8-bit, %ld rows x %ld measurements; %d rounds, the key changing each round; "
                "pool threads %s (measuring)\n",
        long(record.sortedCount), long(columns), rounds, threads);
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        std::printf("load average at the start: %.2f\n", load[0]);
    std::printf("  %-46s %-8s %s\n", "", "threads", "ms median (min-max)");

    // Keys in turn: every measurement, descending and ascending.
    int turn = 0;
    auto nextKey = [&] {
        const int id = static_cast<int>(enabled[turn % std::max<LONG>(columns, 1)]);
        const LONG direction = (turn / std::max<LONG>(columns, 1)) % 2 ? 0x200 : 0x100;
        ++turn;
        return direction | id;
    };
    LONG key = 0;
    std::vector<float> floorValues;
    std::vector<int> floorOrder;
    auto fill = [&] { d->fillDataListRows(list, 0); };
    auto sort = [&] { d->sortObjectRows(&record); };
    std::vector<float> orderValues;
    std::vector<WORD> orderIndex;
    std::vector<BYTE> orderRange;
    auto orderOnly = [&] {
        d->orderRows(
            orderValues.data(), orderIndex.data(), orderRange.data(), LONG(orderValues.size()), (key & 0x100) != 0);
    };
    auto floor = [&] {
        std::stable_sort(floorOrder.begin(), floorOrder.end(),
            [&](int a, int b) { return floorValues[size_t(a)] > floorValues[size_t(b)]; });
        benchstats::g_sink = benchstats::g_sink + uint64_t(floorOrder.front());
    };
    const std::vector<Figure> f = benchstats::timeInTurn(rounds, {fill, sort, orderOnly, floor},
        {[&] { record.sortKey = key = nextKey(); },
            [&] {
                // The rows in range order again, then sorted by the key.
                record.sortKey = 0;
                d->fillDataListRows(list, 0);
                record.sortKey = key;
            },
            // The next two take the rows in range order too: the sort before
            // them left them ordered by the key.
            [&] {
                record.sortKey = 0;
                d->fillDataListRows(list, 0);
                record.sortKey = key;
                orderValues = keyValues(record, int(key & 0xFF));
                orderIndex.assign(record.sortedIndex, record.sortedIndex + record.sortedCount);
                orderRange.assign(record.sortedRange, record.sortedRange + record.sortedCount);
            },
            [&] {
                record.sortKey = 0;
                d->fillDataListRows(list, 0);
                record.sortKey = key;
                floorValues = keyValues(record, int(key & 0xFF));
                floorOrder.resize(floorValues.size());
                std::iota(floorOrder.begin(), floorOrder.end(), 0);
            }});
    row("fill: rows, sort by the key, grid", "1", f[0]);
    row("sort: the key's values and the order", "1", f[1]);
    row("order: the rows ordered by the values", "1", f[2]);
    row("floor: std::stable_sort of the floats", "1", f[3]);
    std::printf("  %-46s %-8s %s\n", "sort / floor", "", benchstats::ratio(f[1], f[3]).c_str());
    std::printf("  %-46s %-8s %s\n", "order / floor", "", benchstats::ratio(f[2], f[3]).c_str());

    // The exchange sort once, on AREA.
    record.sortKey = 0;
    d->fillDataListRows(list, 0);
    std::vector<float> values = keyValues(record, OPXBLB_M_AREA);
    std::vector<int> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    const double once = benchstats::msOf([&] { exchangeSort(values, order); });
    std::printf("  %-46s %-8s %.1f (once)\n", "exchange sort of the rows (the order kept)", "1", once);
    std::fflush(stdout);
    if (HWND w = e->tool().dataList)
        DestroyWindow(w);
    return 0;
}
