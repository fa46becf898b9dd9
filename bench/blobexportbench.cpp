// The Count/Size tool's data file of about 18,000 objects with all 56
// measurements (the ellipse image of blob_bench_image.h, counted and
// measured by the object-set library), written by the tool's data writer
// (BlobDataExportEntries()->writeDataFile: the text built, written to a
// temporary file beside the target, flushed and renamed) beside the floor:
// the same bytes written with fwrite and fclose to a new file, and with
// fwrite, fflush and fsync (what a safe replacement must at least do), and
// the parts of the text's cost on one thread: the values read one at a
// time (the library's one entry for the stored doubles), the same values
// through ftoa, and through to_chars' shortest form, the fastest formatter
// there is.
// Rows: ms, median of the rounds with min and max, the first write of each
// (`cold`) beside; threads: those the writer formats its lines on (the
// pool's, and once on one thread to compare with the floors at equal
// counts), 1 for the floors.
//
//     blobexportbench [rounds]        (default 9)
#include "bench_setup.h"
#include "bench_stats.h"
#include "blob_bench_image.h"

#include "blob.h"
#include "dataexport.h"
#include "opxblb.h"
#include "vtimg/threadpool.h"
#include "vtutil/files.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using benchstats::Figure;

bool writeWithFwrite(const std::string& path, const std::string& bytes, bool sync)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (sync)
        ok = std::fflush(f) == 0 && ::fsync(fileno(f)) == 0 && ok;
    return std::fclose(f) == 0 && ok;
}

void row(const char* name, const char* threads, const benchstats::Figure& f)
{
    benchstats::printRow(58, name, threads, f);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("blobexportbench", WS_OVERLAPPEDWINDOW, root);
    if (!frame)
        return 1;
    const std::string folder = root.folder("export");
    HMODULE tool = LoadLibrary("VTBLOB32");
    using Start = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
    using Table = const blob::DataExportEntries* (*)();
    auto start = tool ? reinterpret_cast<Start>(GetProcAddress(tool, "InterfaceFunction")) : nullptr;
    auto table = tool ? reinterpret_cast<Table>(GetProcAddress(tool, "BlobDataExportEntries")) : nullptr;
    if (!start || !table) {
        std::fprintf(stderr, "blobexportbench: no tool\n");
        return 1;
    }
    start(nullptr, frame, 0, 0, 0, -1, nullptr); // the measurement names
    const blob::DataExportEntries* x = table();

    const std::vector<uint8_t> px = blobbench::ellipsePixels();
    const CORIMG img = blobbench::imageOf(px);
    CORAREA area = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    const OpxBlbSet set = blobbench::countedSet(area, img);
    CorImgCloseArea(area);
    blob::CountState record {};
    record.rangeCount = 1;
    record.sets[0] = set;

    const int machine = vtimg::poolThreads();
    char threads[32];
    std::snprintf(threads, sizeof threads, "%d", machine);
    const std::string ours = folder + "/data.cnt", plain = folder + "/plain.cnt", synced = folder + "/synced.cnt";
    const LONG flags = S_HEADER | S_Y_AXIS;
    int failures = 0;

    // The bytes once, read back from the writer's own file.
    const double first = benchstats::msOf([&] { x->writeDataFile(-1, ours.c_str(), &record, flags); });
    std::ifstream in(ours, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        std::fprintf(stderr, "blobexportbench: the data file was not written\n");
        return 1;
    }
    std::printf("4096 x 4096 8-bit, %ld objects, all 56 measurements; data file %zu bytes; %d rounds; machine's "
                "threads %d\n",
        long(OpxBlbObjectCount(set)), bytes.size(), rounds, machine);
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        std::printf("load average at the start: %.2f\n", load[0]);
    std::printf("  %-58s %-8s %s\n", "", "threads", "ms median (min-max)");
    std::printf("  %-58s %-8s %.2f\n", "tool: first data file of the process", threads, first);

    // The parts of the text's cost, on one thread.
    LONG ids[OPXBLB_MEAS_COUNT] = {};
    const LONG measured = std::clamp<LONG>(OpxBlbParam(set, 11, 0, 0, ids), 0, OPXBLB_MEAS_COUNT);
    const LONG objects = OpxBlbObjectCount(set);
    std::vector<double> values(static_cast<size_t>(objects) * static_cast<size_t>(measured));
    const auto readAll = [&] {
        double* v = values.data();
        for (LONG o = 0; o < objects; ++o)
            for (LONG m = 0; m < measured; ++m)
                failures += OpxBlbMeasure(set, static_cast<int>(ids[m]), o, v++) != 0;
    };
    unsigned sink = 0;
    const auto formatAll = [&](bool shortest) {
        char value[64];
        for (const double v : values) {
            if (shortest)
                value[0] = *std::to_chars(value, value + sizeof value, v).ptr;
            else
                ftoa(v, value, FTOA_FORMAT(10, 0));
            sink += static_cast<unsigned char>(value[0]);
        }
    };

    std::string text;
    const auto f = benchstats::timeInTurn(rounds,
        {[&] { failures += x->writeDataFile(-1, ours.c_str(), &record, flags) != 0; },
            [&] { failures += x->dataText(-1, ours.c_str(), &record, flags, text) != 0; },
            [&] { failures += x->writeDataFile(-1, ours.c_str(), &record, flags) != 0; },
            [&] { failures += !writeWithFwrite(plain, bytes, false); },
            [&] { failures += !writeWithFwrite(synced, bytes, true); }, readAll, [&] { formatAll(false); },
            [&] { formatAll(true); }},
        {[&] {
             vtimg::setPoolThreads(0);
             std::remove(ours.c_str());
         },
            nullptr,
            [&] {
                vtimg::setPoolThreads(1);
                std::remove(ours.c_str());
            },
            [&] {
                vtimg::setPoolThreads(0);
                std::remove(plain.c_str());
            },
            [&] { std::remove(synced.c_str()); }});
    row("tool: WriteDataFile (text, temporary file, fsync, rename)", threads, f[0]);
    row("tool: the text alone, in memory", threads, f[1]);
    row("tool: WriteDataFile on one thread", "1", f[2]);
    row("floor: fwrite + fclose of the same bytes", "1", f[3]);
    row("floor: fwrite + fflush + fsync + fclose of the same bytes", "1", f[4]);
    char count[64];
    std::snprintf(count, sizeof count, "part: the %zu values read by OpxBlbMeasure", values.size());
    row(count, "1", f[5]);
    row("part: the same values by ftoa, width 10", "1", f[6]);
    row("part: the same values by to_chars, shortest form", "1", f[7]);
    std::printf("  ratio tool / fwrite (%s and 1 threads): %s   with fsync: %s\n", threads,
        benchstats::ratio(f[0], f[3]).c_str(), benchstats::ratio(f[0], f[4]).c_str());
    std::printf("  ratio tool / fwrite (equal threads: 1 and 1): %s   with fsync: %s\n",
        benchstats::ratio(f[2], f[3]).c_str(), benchstats::ratio(f[2], f[4]).c_str());
    if (text != bytes)
        ++failures, std::fprintf(stderr, "blobexportbench: the text in memory differs from the file\n");
    OpxBlbFreeSet(set);
    CorImgFree(img);
    if (IsWindow(frame))
        delete appfw::Window::fromHandle(frame); // the frame's object is owned by its window
    SetMainWindow(nullptr);
    if (sink == 0)
        std::printf("  (nothing formatted)\n");
    if (failures)
        std::fprintf(stderr, "blobexportbench: %d writes failed\n", failures);
    return failures ? 1 : 0;
}
