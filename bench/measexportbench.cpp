// measexportbench: the measurement tool's feature table of 10,000 rows
// written out as a text file.
//
// In the same run, on one thread, taking turns:
//   - ours: the export as VtMeasSaveData does it: the table's cells made
//     from the document's 10,000 lines (their values formatted), joined into
//     tab-separated lines and written through a temporary file flushed to
//     disk and renamed over the target (the old file stays whole until the
//     new one is);
//   - ours from made cells: the same without making the cells;
//   - the floor the target names: the same text, already made, written with
//     std::ofstream alone (no flush to disk, no rename);
//   - the floor of the same safe work: the made text written with
//     std::ofstream to a temporary file, flushed to disk (fsync), renamed
//     over the target and the folder flushed;
//   - a peer: the temporary file and rename without the flushes;
//   - building alone: the cells and the text, nothing written.
// Target: ours at most 1.5x the std::ofstream floor; both ratios printed.
// Then on the user's path: a BASIC macro run headless (VTWIN32 --headless)
// makes 10,000 lines with VtMeasAdd and calls VtMeasSaveData(path, S_DATA)
// once more than the rounds, timing each call with Timer (steps of 3.9 ms;
// the program's start and the making of the lines are not timed): the first
// call is the cold one.
// Figures in milliseconds: the first round (cold) beside the median,
// minimum and maximum of the rounds.
//
//   measexportbench [rounds] [folder]   (default 15, /tmp)
#include "bench_stats.h"
#include "msrfilebench_macro.h"

#include "measexport.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRows = 10000;

// std::ofstream to a temporary file beside the target, flushed to disk,
// renamed over the target, the folder flushed: what keeping the old file
// whole costs at least.  0, or the errno of the first failure.
int writeSafelyWithOfstream(const std::string& target, const std::string& folder, const std::string& text)
{
    const std::string temp = target + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out)
            return EIO;
    }
    const int fd = ::open(temp.c_str(), O_WRONLY);
    if (fd < 0)
        return errno;
    const int synced = ::fsync(fd);
    ::close(fd);
    if (synced != 0 || std::rename(temp.c_str(), target.c_str()) != 0)
        return errno;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const std::string ours = folder + "/measexportbench-ours.txt";
    const std::string floor = folder + "/measexportbench-floor.txt";
    const std::string safeFloor = folder + "/measexportbench-safe.txt";
    const std::string peer = folder + "/measexportbench-peer.txt";

    vtmsur::MeasurementDocument doc;
    for (int i = 0; i < kRows; ++i)
        doc.Add(vtmsur::kKindLine, {{10 + i % 300, 20}, {110 + i % 500, 20 + i % 70}});
    vtmsur::TableCells cells = vtmsur::FeatureTableCells(doc, false);
    const std::string text = vtmsur::TableText(cells);

    int failures = 0;
    size_t built = 0;
    const std::vector<benchstats::Figure> f = benchstats::timeInTurn(rounds,
        {
            [&] {
                const std::string made = vtmsur::TableText(vtmsur::FeatureTableCells(doc, false));
                failures += vtmsur::WriteTableFile(ours, made, false).ok() ? 0 : 1;
            },
            [&] { failures += vtmsur::WriteTableFile(ours, vtmsur::TableText(cells), false).ok() ? 0 : 1; },
            [&] {
                std::ofstream out(floor, std::ios::binary | std::ios::trunc);
                out.write(text.data(), static_cast<std::streamsize>(text.size()));
            },
            [&] { failures += writeSafelyWithOfstream(safeFloor, folder, text) == 0 ? 0 : 1; },
            [&] {
                // The temporary file and the rename, without the flushes.
                const std::string temp = peer + ".tmp";
                {
                    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
                    out.write(text.data(), static_cast<std::streamsize>(text.size()));
                }
                failures += std::rename(temp.c_str(), peer.c_str()) == 0 ? 0 : 1;
            },
            [&] { built += vtmsur::TableText(vtmsur::FeatureTableCells(doc, false)).size(); },
        });

    std::printf("measexportbench: the feature table of %d rows (%zu bytes) to %s, %d rounds, one thread, load %.2f\n",
        kRows, text.size(), folder.c_str(), rounds, benchstats::loadAverage());
    std::printf("  %-48s %-8s %s\n", "", "threads", "ms median (min-max), first run as cold");
    const auto both = [&](const benchstats::Figure& x) {
        return benchstats::ratio(x, f[2]) + " of std::ofstream (target 1.5x), " + benchstats::ratio(x, f[3])
            + " of the safe floor";
    };
    benchstats::printRow(48, "ours: cells, text, temp file, fsync, rename", "1", f[0], both(f[0]));
    benchstats::printRow(48, "ours from made cells: text, temp, fsync, rename", "1", f[1], both(f[1]));
    benchstats::printRow(48, "floor: std::ofstream of the made text", "1", f[2]);
    benchstats::printRow(48, "safe floor: std::ofstream temp, fsync, rename", "1", f[3]);
    benchstats::printRow(
        48, "peer: temp file and rename, no fsync", "1", f[4], benchstats::ratio(f[4], f[2]) + " of std::ofstream");
    benchstats::printRow(48, "building alone: cells and text, not written", "1", f[5],
        benchstats::ratio(f[5], f[2]) + " of std::ofstream");

    // The user's path: VtMeasSaveData by macro in a fresh program.
    benchmacro::RunFolder runs;
    bool macroRan = false;
    if (!runs.root.empty()) {
        const std::string script = runs.root + "/export.vtm";
        const std::string target = folder + "/measexportbench-macro.txt";
        std::ofstream(script, std::ios::binary)
            << "Sub Main()\r\n"
               " Dim r As Long, i As Long, k As Long, doc As Long, x As Long, y As Long, t As Double\r\n"
               " Dim pts(0 To 3) As Long\r\n"
               " doc = VtWsCreate(1024, 1024, 72, IMC_GRAY)\r\n"
            << benchmacro::addLines(kRows) << " For k = 0 To " << rounds
            << "\r\n"
               "  t = Timer\r\n"
               "  r = VtMeasSaveData(\""
            << target
            << "\", S_DATA)\r\n"
               "  Print \"export \" & CStr(Timer - t) & \" \" & CStr(r)\r\n"
               " Next k\r\n"
               "End Sub\r\n";
        const std::vector<double> ms = benchmacro::timesOf(benchmacro::run(runs.root, script), "export");
        std::ifstream written(target, std::ios::binary | std::ios::ate);
        const long long bytes = written ? static_cast<long long>(written.tellg()) : -1;
        unlink(target.c_str());
        if (ms.size() == static_cast<size_t>(rounds + 1)) {
            macroRan = true;
            const benchstats::Figure m = benchmacro::coldAndWarm(ms);
            benchstats::printRow(48, "VtMeasSaveData by macro (10,000 VtMeasAdd lines)", "1", m,
                benchstats::ratio(m, f[2]) + " of std::ofstream, " + benchstats::ratio(m, f[3]) + " of the safe floor, "
                    + std::to_string(bytes) + " bytes");
        }
    }
    if (!macroRan)
        std::printf("  the headless macro run failed: no figure of VtMeasSaveData by macro\n");
    if (failures)
        std::printf("measexportbench: %d writes failed\n", failures);
    if (built == 0)
        std::printf("measexportbench: nothing was built\n");
    unlink(ours.c_str());
    unlink(floor.c_str());
    unlink(safeFloor.c_str());
    unlink(peer.c_str());
    return failures || !macroRan ? 1 : 0;
}
