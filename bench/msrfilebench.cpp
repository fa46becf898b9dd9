// msrfilebench: measurement files (*.msr) of 10,000 features.
//
// In the same run and on one thread each:
//   - saving: the document's records laid out as bytes and written through
//     the program's safe writer (a temporary file flushed to disk and
//     renamed over the target), beside the floor of writing the same bytes
//     the same way;
//   - loading: the file read and decoded into records, beside the floor of
//     reading its bytes, and beside the Python reader written from the
//     file's layout (tests/oracle/msr_reader.py) reading the same file.
// The features: lines, rectangles, traces of 20 points, distances between
// two of them and spot counts of three outlines, named as the tool names
// them.
// Then on the user's path, a BASIC macro run headless in a fresh program
// (VTWIN32 --headless) making 10,000 features with VtMeasAdd (lines,
// rectangles, traces of 20 points, closed areas of 6 points and distances
// between two earlier features, each with its entry in the measurement
// table): VtMeasSave of them, then VtMeasLoad(path, MLOAD_RELOAD) of the
// file, each load onto a new image of the same size with the 10,000
// features placed (counted after each load), once more than the rounds
// each; the macro times each command with Timer (steps of 3.9 ms), the
// first of each as its cold run.  Beside them the Python reader reading the
// same file.  Targets: each under 200 ms and at most 2x the Python reader.
// Figures in ms: the first run (cold) beside the median, minimum and
// maximum of the rounds.
//
//   msrfilebench [rounds]   (default 15)
#include "bench_stats.h"
#include "msrfilebench_macro.h"

#include "msrfile.h"

#include "vtbase/safefile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vtmsur::msrfile;

Contents tenThousand()
{
    Contents c;
    c.width = 2048;
    c.height = 1536;
    for (uint32_t i = 1; i <= 10000; ++i) {
        FeatureRecord f;
        f.id = i;
        const int x = static_cast<int>(i % 2000), y = static_cast<int>(i % 1500);
        switch (i % 5) {
        case 0:
            f.kind = 1;
            f.points = {x, y, x + 40, y + 7};
            break;
        case 1:
            f.kind = 2;
            f.points = {x, y, x + 30, y, x + 30, y + 20, x, y + 20};
            break;
        case 2:
            f.kind = 4;
            for (int k = 0; k < 20; ++k) {
                f.points.push_back(x + k * 3);
                f.points.push_back(y + (k * 7) % 11);
            }
            break;
        case 3:
            f.kind = 9;
            f.sources = {i - 3, i - 2};
            break;
        default:
            f.kind = 19;
            f.outlineSizes = {4, 4, 4};
            for (int k = 0; k < 12; ++k) {
                f.points.push_back(x + k);
                f.points.push_back(y + k % 4);
            }
        }
        f.name = std::string(f.kind == 19 ? "SC"
                         : f.kind == 9    ? "D"
                         : f.kind == 4    ? "T"
                         : f.kind == 2    ? "R"
                                          : "L")
            + std::to_string(i);
        f.dataCode = f.kind == 19 ? 15 : 3;
        c.features.push_back(std::move(f));
        if (i % 10 == 0)
            c.entries.push_back({i, 3, 1, 100.0, 0.5, 0.5});
    }
    return c;
}

// The Python reader's figure for `path`: its first reading as the cold
// run; n = 0 when it did not run.
benchstats::Figure pythonReader(const std::string& path, int rounds)
{
    const std::string reader = std::string(VT_MSR_ORACLE) + "/msr_reader.py";
    const std::string peer = benchstats::pythonOnOneThread({reader, "--bench", path, std::to_string(rounds + 1)});
    std::vector<double> t;
    for (size_t at = 0; at < peer.size();) {
        t.push_back(std::strtod(peer.c_str() + at, nullptr));
        at = peer.find('\n', at);
        at = at == std::string::npos ? peer.size() : at + 1;
    }
    if (t.size() != static_cast<size_t>(rounds + 1))
        return {};
    return benchmacro::coldAndWarm(t);
}

// The macro of the user's path: 10,000 features made, saved rounds + 1
// times, then loaded rounds + 1 times, each onto a new image.
std::string saveAndLoadMacro(const std::string& path, int rounds)
{
    const std::string more = std::to_string(rounds);
    return "Sub Main()\r\n"
           " Dim r As Long, i As Long, j As Long, k As Long, n As Integer, doc As Long, x As Long, y As Long\r\n"
           " Dim t As Double, pts(0 To 39) As Long\r\n"
           " doc = VtWsCreate(2048, 1536, 72, IMC_GRAY)\r\n"
           " For i = 0 To 9999\r\n"
           "  x = (i * 7) Mod 1900 + 20: y = (i * 13) Mod 1400 + 20: k = i Mod 5\r\n"
           "  If k = 0 Then\r\n"
           "   pts(0) = x: pts(1) = y: pts(2) = x + 40: pts(3) = y + 7: r = VtMeasAdd(MEAS_LENGTH, 2, pts(0))\r\n"
           "  ElseIf k = 1 Then\r\n"
           "   pts(0) = x: pts(1) = y: pts(2) = x + 30: pts(3) = y + 20: r = VtMeasAdd(21, 2, pts(0))\r\n"
           "  ElseIf k = 2 Then\r\n"
           "   For j = 0 To 19: pts(2 * j) = x + 3 * j: pts(2 * j + 1) = y + (7 * j) Mod 11: Next j\r\n"
           "   r = VtMeasAdd(7, 20, pts(0))\r\n"
           "  ElseIf k = 3 Then\r\n"
           "   pts(0) = i - 3: pts(1) = 0: pts(2) = i - 2: pts(3) = 0: r = VtMeasAdd(26, 2, pts(0))\r\n"
           "  Else\r\n"
           "   For j = 0 To 5: pts(2 * j) = x + 9 * (j Mod 3): pts(2 * j + 1) = y + 8 * (j \\ 3) + j Mod 2: Next j\r\n"
           "   r = VtMeasAdd(5, 6, pts(0))\r\n"
           "  End If\r\n"
           "  If r < 0 Then Print \"add \" & CStr(i) & \" \" & CStr(r)\r\n"
           " Next i\r\n"
           " n = -1: r = VtMeasGet(1, 0, n): Print \"made \" & CStr(n)\r\n"
           " For k = 0 To "
        + more
        + "\r\n"
          "  t = Timer: r = VtMeasSave(\""
        + path
        + "\")\r\n"
          "  Print \"save \" & CStr(Timer - t) & \" \" & CStr(r)\r\n"
          " Next k\r\n"
          " For k = 0 To "
        + more
        + "\r\n"
          "  doc = VtWsCreate(2048, 1536, 72, IMC_GRAY)\r\n"
          "  t = Timer: r = VtMeasLoad(\""
        + path
        + "\", MLOAD_RELOAD)\r\n"
          "  Print \"load \" & CStr(Timer - t) & \" \" & CStr(r)\r\n"
          "  n = -1: r = VtMeasGet(1, 0, n): Print \"placed \" & CStr(n)\r\n"
          " Next k\r\n"
          "End Sub\r\n";
}

std::vector<uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    char folderName[] = "/tmp/msrfilebench-XXXXXX";
    if (!mkdtemp(folderName)) {
        std::fprintf(stderr, "msrfilebench: no scratch folder\n");
        return 1;
    }
    const std::string folder = folderName;
    const std::string ours = folder + "/ours.msr", floorPath = folder + "/floor.msr";
    const Contents contents = tenThousand();
    const std::vector<uint8_t> bytes = Encode(contents);
    if (vtbase::writeFileSafely(ours, std::string(bytes.begin(), bytes.end())) != 0) {
        std::fprintf(stderr, "msrfilebench: %s cannot be written\n", ours.c_str());
        return 1;
    }
    std::printf("msrfilebench: 10,000 features, %zu bytes, %d rounds, one thread, load %.2f\n", bytes.size(), rounds,
        benchstats::loadAverage());

    size_t decoded = 0;
    const std::vector<benchstats::Figure> f = benchstats::timeInTurn(rounds,
        {[&] {
             const std::vector<uint8_t> b = Encode(contents);
             vtbase::SafeFile out;
             if (out.open(ours) == 0) {
                 out.write(b.data(), b.size());
                 out.commit();
             }
         },
            [&] {
                vtbase::SafeFile out;
                if (out.open(floorPath) == 0) {
                    out.write(bytes.data(), bytes.size());
                    out.commit();
                }
            },
            [&] {
                const std::vector<uint8_t> b = readAll(ours);
                Contents c;
                std::string why;
                if (Decode(b.data(), b.size(), c, why) == kFileOk)
                    decoded = c.features.size();
            },
            [&] { benchstats::g_sink = benchstats::g_sink + readAll(ours).size(); }});
    benchstats::printRow(34, "save: lay out and write safely", "1", f[0], benchstats::ratio(f[0], f[1]) + " of floor");
    benchstats::printRow(34, "floor: write the bytes safely", "1", f[1]);
    benchstats::printRow(34, "load: read and decode", "1", f[2], benchstats::ratio(f[2], f[3]) + " of floor");
    benchstats::printRow(34, "floor: read the bytes", "1", f[3]);

    const benchstats::Figure p = pythonReader(ours, rounds);
    if (p.n)
        benchstats::printRow(34, "peer: Python reader", "1", p, "ours " + benchstats::ratio(f[2], p) + " of it");
    else
        std::printf("  peer: the Python reader did not run\n");
    std::printf("  decoded %zu features\n", decoded);

    // The user's path: VtMeasSave and VtMeasLoad by macro in a fresh program.
    bool macroRan = false;
    benchmacro::RunFolder runs;
    const std::string saved = folder + "/macro.msr";
    if (!runs.root.empty()) {
        const std::string script = runs.root + "/saveload.vtm";
        std::ofstream(script, std::ios::binary) << saveAndLoadMacro(saved, rounds);
        const std::string printed = benchmacro::run(runs.root, script);
        const std::vector<double> save = benchmacro::timesOf(printed, "save");
        const std::vector<double> load = benchmacro::timesOf(printed, "load");
        const std::vector<double> made = benchstats::numbersAfter(printed, "made");
        size_t placedRight = 0;
        std::istringstream lines(printed);
        for (std::string line; std::getline(lines, line);)
            placedRight += line == "placed 10000" ? 1 : 0;
        std::ifstream file(saved, std::ios::binary | std::ios::ate);
        const long long bytes = file ? static_cast<long long>(file.tellg()) : -1;
        std::printf("on the user's path: %s features made by macro, a file of %lld bytes, %zu of %d loads placed "
                    "all 10,000\n",
            made.empty() ? "no" : std::to_string(static_cast<long>(made[0])).c_str(), bytes, placedRight, rounds + 1);
        if (save.size() == static_cast<size_t>(rounds + 1) && load.size() == save.size()
            && placedRight == save.size()) {
            macroRan = true;
            const benchstats::Figure peer = pythonReader(saved, rounds);
            const benchstats::Figure s = benchmacro::coldAndWarm(save), l = benchmacro::coldAndWarm(load);
            const std::string of = peer.n ? " of the Python reader (target 2x), target < 200 ms" : "";
            benchstats::printRow(
                34, "VtMeasSave by macro", "1", s, (peer.n ? benchstats::ratio(s, peer) : std::string("-")) + of);
            benchstats::printRow(34, "VtMeasLoad reload, 10,000 placed", "1", l,
                (peer.n ? benchstats::ratio(l, peer) : std::string("-")) + of);
            if (peer.n)
                benchstats::printRow(34, "peer: Python reader, same file", "1", peer);
            else
                std::printf("  peer: the Python reader did not run\n");
        } else if (printed.empty()) {
            std::printf("  the program did not run the macro\n");
        } else {
            std::printf("  the macro printed:\n%.2000s\n", printed.c_str());
        }
    }
    if (!macroRan)
        std::printf("  the headless macro run failed: no figures of VtMeasSave and VtMeasLoad by macro\n");
    std::remove(saved.c_str());
    std::remove(ours.c_str());
    std::remove(floorPath.c_str());
    std::remove(folder.c_str());
    return decoded == 10000 && macroRan ? 0 : 1;
}
