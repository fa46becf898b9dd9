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
// them.  Figures in ms: the first run (cold) beside the median, minimum and
// maximum of the rounds.
//
//   msrfilebench [rounds]   (default 15)
#include "bench_stats.h"

#include "msrfile.h"

#include "vtbase/safefile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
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

    const std::string reader = std::string(VT_MSR_ORACLE) + "/msr_reader.py";
    const std::string peer = benchstats::pythonOnOneThread({reader, "--bench", ours, std::to_string(rounds + 1)});
    std::vector<double> t;
    for (size_t at = 0; at < peer.size();) {
        t.push_back(std::strtod(peer.c_str() + at, nullptr));
        at = peer.find('\n', at);
        at = at == std::string::npos ? peer.size() : at + 1;
    }
    if (t.size() == static_cast<size_t>(rounds + 1)) {
        const double cold = t.front();
        t.erase(t.begin());
        benchstats::Figure p = benchstats::figureOf(t);
        p.cold = cold;
        benchstats::printRow(34, "peer: Python reader", "1", p, "ours " + benchstats::ratio(f[2], p) + " of it");
    } else {
        std::printf("  peer: the Python reader did not run\n");
    }
    std::printf("  decoded %zu features\n", decoded);
    std::remove(ours.c_str());
    std::remove(floorPath.c_str());
    std::remove(folder.c_str());
    return decoded == 10000 ? 0 : 1;
}
