// measexportbench: the measurement tool's feature table of 10,000 rows
// written out as a text file.
//
// In the same run, on one thread, taking turns:
//   - ours: the table's cells (ready texts, as the tables hold them) made
//     into tab-separated lines and written as the output does, through a
//     temporary file flushed to disk and renamed over the target;
//   - beside it the floor: the same text, already made, written with
//     std::ofstream alone (no flush to disk, no rename);
//   - and a peer: the same text written through the same temporary file
//     and rename without its flush to disk, the cost of keeping the old
//     file whole apart from the flush.
// Also shown: making the cells from 10,000 lines (formatting their
// values), which neither floor shares.  Target: ours at most 1.5x the
// floor.  Figures in milliseconds: the first round (cold) beside the
// median, minimum and maximum of the rounds.
//
//   measexportbench [rounds] [folder]   (default 15, /tmp)
#include "bench_stats.h"

#include "measexport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRows = 10000;

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const std::string ours = folder + "/measexportbench-ours.txt";
    const std::string floor = folder + "/measexportbench-floor.txt";
    const std::string peer = folder + "/measexportbench-peer.txt";

    vtmsur::MeasurementDocument doc;
    for (int i = 0; i < kRows; ++i)
        doc.Add(vtmsur::kKindLine, {{10 + i % 300, 20}, {110 + i % 500, 20 + i % 70}});
    vtmsur::TableCells cells = vtmsur::FeatureTableCells(doc, false);
    const std::string text = vtmsur::TableText(cells);

    int failures = 0;
    const std::vector<benchstats::Figure> f = benchstats::timeInTurn(rounds,
        {
            [&] { failures += vtmsur::WriteTableFile(ours, vtmsur::TableText(cells), false).ok() ? 0 : 1; },
            [&] {
                std::ofstream out(floor, std::ios::binary | std::ios::trunc);
                out.write(text.data(), static_cast<std::streamsize>(text.size()));
            },
            [&] {
                // The temporary file and the rename, without the flush to disk.
                const std::string temp = peer + ".tmp";
                {
                    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
                    out.write(text.data(), static_cast<std::streamsize>(text.size()));
                }
                failures += std::rename(temp.c_str(), peer.c_str()) == 0 ? 0 : 1;
            },
            [&] { cells = vtmsur::FeatureTableCells(doc, false); },
        });

    std::printf("measexportbench: the feature table of %d rows (%zu bytes) to %s, %d rounds, load %.2f\n", kRows,
        text.size(), folder.c_str(), rounds, benchstats::loadAverage());
    benchstats::printRow(
        44, "ours: text made, temp file, flush, rename", "1", f[0], benchstats::ratio(f[0], f[1]) + " floor");
    benchstats::printRow(44, "floor: std::ofstream of the made text", "1", f[1]);
    benchstats::printRow(
        44, "peer: temp file and rename, no flush", "1", f[2], benchstats::ratio(f[2], f[1]) + " floor");
    benchstats::printRow(44, "cells made from the lines (not timed above)", "1", f[3]);
    if (failures)
        std::printf("measexportbench: %d writes failed\n", failures);
    unlink(ours.c_str());
    unlink(floor.c_str());
    unlink(peer.c_str());
    return failures ? 1 : 0;
}
