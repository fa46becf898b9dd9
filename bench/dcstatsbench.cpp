// dcstatsbench: the data collector's statistics of a large table.
//
// A table of 100,000 rows x 20 columns of doubles in 10 blocks, about 2% of
// its cells empty, and its seven statistics rows (minimum, maximum, mean,
// standard deviation, sum, number of values, number of blocks) rebuilt, in
// the same run and on one thread each:
//   - the collector's computeStatistics;
//   - the floor: the same 16 MB of values read once from one array;
//   - numpy (python3, one thread) on the same array, the empty cells NaN:
//     nanmin, nanmax, nanmean, nanstd, nansum and the count of values along
//     the columns (the same work), and min, max, mean, std and sum of the
//     array with the empty cells filled (less work: nothing is left out).
// The first run (cold: pages and caches not yet warm) beside the median,
// minimum and maximum of the rounds.
//
//   dcstatsbench [rounds]   (default 9)
#include "bench_stats.h"

#include "datatable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 20;
constexpr int kBlocks = 10;

// numpy's two lines "cold median min max" in ms, or empty.
std::string numpyStatistics(const std::string& folder, const std::string& data, int rounds)
{
    return benchstats::pythonTimed(folder + "/stats.py",
        "import numpy as np\n"
        "a = np.fromfile(sys.argv[1], dtype=np.float64).reshape(-1, int(sys.argv[2]))\n"
        "rounds = int(sys.argv[3])\n"
        "def with_missing():\n"
        "    np.nanmin(a, 0); np.nanmax(a, 0); np.nanmean(a, 0); np.nanstd(a, 0); np.nansum(a, 0)\n"
        "    np.count_nonzero(~np.isnan(a), 0)\n"
        "filled = np.nan_to_num(a)\n"
        "def plain():\n"
        "    np.min(filled, 0); np.max(filled, 0); np.mean(filled, 0); np.std(filled, 0); np.sum(filled, 0)\n"
        "timed(with_missing, rounds)\n"
        "timed(plain, rounds)\n",
        {data, std::to_string(kColumns), std::to_string(rounds)});
}

void printPeer(const char* what, const std::vector<double>& n, const benchstats::Figure& ours)
{
    std::printf("  %-56s %.2f / %.2f (%.2f-%.2f)\n", what, n[0], n[1], n[2], n[3]);
    std::printf(
        "  %-56s %.2fx  (at most 2x)\n", "  computeStatistics / that (medians)", ours.median / std::max(1e-9, n[1]));
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 9;

    // The values, NaN for an empty cell, and the table holding them.
    std::mt19937_64 random(20261231);
    std::normal_distribution<double> value(100.0, 25.0);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::vector<double> values(static_cast<size_t>(kRows) * kColumns);
    vtdata::DataTable table;
    for (int r = 0; r < kRows; ++r) {
        if (r % (kRows / kBlocks) == 0)
            table.startBlock();
        std::unique_ptr<vtdata::DataRow> row = vtdata::DataRow::create(kColumns);
        if (!row)
            return 1;
        for (int c = 0; c < kColumns; ++c) {
            double& v = values[static_cast<size_t>(r) * kColumns + c];
            v = chance(random) < 0.02 ? std::nan("") : value(random);
            if (!std::isnan(v))
                row->setDouble(c, v);
        }
        if (!table.insertRow(std::move(row), r))
            return 1;
    }

    vtdata::DataTable stats(7, 1);
    bool good = true;
    double floorSum = 0;
    const std::vector<benchstats::Figure> figures = benchstats::timeInTurn(rounds,
        {[&] { good = table.computeStatistics(stats) && good; },
            [&] {
                double s = 0;
                for (const double v : values)
                    s += v;
                floorSum += s;
            }});
    benchstats::g_sink = static_cast<uint64_t>(std::isnan(floorSum) ? 1 : 0);
    if (!good) {
        std::fprintf(stderr, "dcstatsbench: the statistics could not be made\n");
        return 1;
    }

    char folderTemplate[] = "/tmp/dcstatsbench-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    std::string peer;
    if (folder) {
        const std::string data = std::string(folder) + "/values.f64";
        std::FILE* out = std::fopen(data.c_str(), "wb");
        const bool written = out && std::fwrite(values.data(), sizeof(double), values.size(), out) == values.size();
        if (out)
            std::fclose(out);
        if (written)
            peer = numpyStatistics(folder, data, rounds);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::printf("dcstatsbench: %d rows x %d columns in %d blocks, 2%% empty, %d rounds, one thread each, load %.2f\n",
        kRows, kColumns, kBlocks, rounds, benchstats::loadAverage());
    std::printf("  %-56s %s\n", "", "ms cold / median (min-max)");
    std::printf("  %-56s %.2f / %s\n", "computeStatistics (seven rows of 20 cells)", figures[0].cold,
        benchstats::show(figures[0]).c_str());
    std::printf("  %-56s %.2f / %s\n", "floor: the values summed from one array", figures[1].cold,
        benchstats::show(figures[1]).c_str());
    std::printf(
        "  %-56s %s\n", "  computeStatistics / floor (medians)", benchstats::ratio(figures[0], figures[1]).c_str());
    std::istringstream lines(peer);
    std::vector<std::vector<double>> numpy;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<double> n(4);
        if (words >> n[0] >> n[1] >> n[2] >> n[3])
            numpy.push_back(n);
    }
    if (numpy.size() == 2) {
        printPeer("numpy nan* and count on the same array (same work)", numpy[0], figures[0]);
        printPeer("numpy min/max/mean/std/sum, empty cells filled", numpy[1], figures[0]);
    } else {
        std::printf("  %-56s %s\n", "numpy", "not run (python3 with numpy is missing)");
    }
    return 0;
}
