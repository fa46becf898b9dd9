// calbench: spatial calibration of pixel positions and calibration files,
// headless.
//
// 10^6 pixel positions (random, within a 4096 x 4096 image) converted to
// calibrated values (x 0.5 and y 1.0 um per pixel) three ways, in the same
// run and the same rounds, each on one thread:
//   - through the calibration tool's command VtSCalCalibValues, from its
//     stub through the program's macro channel to the tool (in blocks of
//     25,000 points, the most one call carries being 32,767);
//   - the calibration library's conversion alone (OpxCalToCalibrated, one
//     call over all points);
//   - numpy's vectorised affine transform of the same points (python3,
//     one thread): the general form p @ A.T + b and, as the calibration
//     has no rotation, the axis scales alone p * diag(A) + b.
// Then a calibration file of 1,000 calibrations (names, units, angles,
// origins) loaded through the command VtSCalLoad, the list emptied before
// each round (untimed); the load must stay under 100 ms.  Likewise a file of
// 1,000 intensity calibrations (the three types in turn: curves of five
// points, optical densities, response tables of 256 values) loaded
// through VtICalLoad.
// Then a 4096 x 4096 16-bit image linearised in place through a response
// table of 4096 samples three ways, one thread each: through the tool's
// command VtICalLinearize (from its stub through the macro channel: the
// calibration's table of every level, the undo step, the rows kept for a
// failure, the pixels rewritten), the calibration library's conversion of
// the same pixels alone (OpxCalConvert, one call, 32-bit floats out: the
// floor; and row by row, as the measuring tools call it), and numpy.interp of the same pixels over the same table (python3,
// one thread: the peer).  The pixels are put back and the table made
// current again before each round (untimed).
// The first round (cold: pages and caches not yet warm) beside the median
// of the rounds.
//
//   calbench [rounds]   (default 9)
#include "bench_setup.h"
#include "bench_stats.h"

#include "corimg.h"
#include "opxcal.h"
#include "vtimg/threadpool.h"
#include "vtmcall32_commands.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kPoints = 1000000;
constexpr int kSide = 4096;
constexpr int kTableSamples = 4096;

// The response table: a smooth curve with a bend, in calibrated units.
double tableValue(int i)
{
    const double x = static_cast<double>(i) / (kTableSamples - 1);
    return 3.0 * std::sqrt(x) + 0.5 * x * x;
}

// numpy.interp's figures "cold median min max" in ms over the pixels in
// `data` (uint16) and the table above spread over 0..65535, or empty.
std::string numpyInterp(const std::string& data, int rounds, const std::string& folder)
{
    return benchstats::pythonTimed(folder + "interp.py",
        "import math, numpy as np\n"
        "p = np.fromfile(sys.argv[1], dtype=np.uint16)\n"
        "n = 4096\n"
        "xp = np.linspace(0.0, 65535.0, n)\n"
        "fp = np.array([3.0 * math.sqrt(i / (n - 1)) + 0.5 * (i / (n - 1)) ** 2 for i in range(n)])\n"
        "timed(lambda: np.interp(p, xp, fp), int(sys.argv[2]))\n",
        {data, std::to_string(rounds)});
}

// The 16-bit image linearised in place; false when something failed.
bool linearizeBench(int rounds, const std::string& folder)
{
    const CORIMG image = CorImgCreate(kSide, kSide, IMC_GRAY16, 0);
    if (image < 0)
        return false;
    std::vector<uint16_t> pixels(static_cast<size_t>(kSide) * kSide);
    std::mt19937 rng(11);
    for (uint16_t& p : pixels)
        p = static_cast<uint16_t>(rng());
    auto putBack = [&] { benchkit::putRows(image, pixels.data(), kSide * sizeof(uint16_t)); };
    putBack();
    if (!OpenImageWindow(nullptr, image, "linearize", 0))
        return false;
    const LONG cal = VtICalCreate();
    if (cal <= 0 || VtICalReset() != 0)
        return false;
    const OPXCAL opx = vtHandleFromId<OPXCAL>(static_cast<uint32_t>(cal));
    std::vector<double> table(kTableSamples);
    for (int i = 0; i < kTableSamples; ++i)
        table[static_cast<size_t>(i)] = tableValue(i);
    double low = 0.0, high = 65535.0;
    if (OpxCalIntensityAttr(opx, OPXCAL_IN_SET_LOW, 0, 0, &low) != 0
        || OpxCalIntensityAttr(opx, OPXCAL_IN_SET_HIGH, 0, 0, &high) != 0
        || OpxCalIntensityAttr(opx, OPXCAL_IN_SET_SAMPLE_COUNT, kTableSamples, 0, nullptr) != 0
        || OpxCalIntensityAttr(opx, OPXCAL_IN_SET_TABLE, kTableSamples, 0, table.data()) != 0
        || OpxCalIntensityAttr(opx, OPXCAL_IN_SET_TYPE, 2, 0, nullptr) != 0)
        return false;
    std::vector<float> floats(pixels.size());
    bool good = true;
    const std::vector<benchstats::Figure> figures = benchstats::timeInTurn(rounds,
        {[&] { good = good && VtICalLinearize(0, 0, 0) >= 0; },
            [&] {
                good = good
                    && OpxCalConvert(opx, OPXCAL_CONVERT_ROW + IMC_GRAY16, pixels.data(),
                           static_cast<LONG>(pixels.size()), floats.data())
                        == 0;
            },
            [&] {
                for (size_t y = 0; y < kSide; ++y)
                    good = good
                        && OpxCalConvert(
                               opx, OPXCAL_CONVERT_ROW + IMC_GRAY16, &pixels[y * kSide], kSide, &floats[y * kSide])
                            == 0;
            }},
        {[&] {
            putBack();
            VtICalSetLong(cal, 10, 0);
        }});
    if (!good) {
        std::fprintf(stderr, "calbench: linearising failed\n");
        return false;
    }
    const std::string data = folder + "pixels16.bin";
    std::ofstream(data, std::ios::binary)
        .write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size() * 2));
    const std::string peer = numpyInterp(data, rounds, folder);
    std::printf("  %-52s %.2f / %s\n", "VtICalLinearize 4096 x 4096 16-bit, 4096 samples", figures[0].cold,
        benchstats::show(figures[0]).c_str());
    std::printf("  %-52s %.2f / %s\n", "OpxCalConvert alone (one call, floats out)", figures[1].cold,
        benchstats::show(figures[1]).c_str());
    std::printf("  %-52s %.2f / %s\n", "OpxCalConvert row by row (4096 calls)", figures[2].cold,
        benchstats::show(figures[2]).c_str());
    std::printf("  %-52s %.2f  (at most 1.2)\n", "command / library (medians)",
        figures[0].median / std::max(1e-9, figures[1].median));
    double n[4] = {};
    if (std::sscanf(peer.c_str(), "%lf %lf %lf %lf", &n[0], &n[1], &n[2], &n[3]) == 4) {
        std::printf("  %-52s %.2f / %.2f (%.2f-%.2f)\n", "numpy.interp of the same pixels", n[0], n[1], n[2], n[3]);
        std::printf(
            "  %-52s %.2f  (at most 1)\n", "command / numpy (medians)", figures[0].median / std::max(1e-9, n[1]));
    } else {
        std::printf("  %-52s %s\n", "numpy.interp", "not run (python3 with numpy is missing)");
    }
    VtICalDestroyEx(-2);
    return true;
}
constexpr int kBlock = 25000;

// numpy's figures "cold median min max" in ms, or empty.
std::string numpy(const std::vector<LONG>& points, int rounds, const std::string& folder)
{
    const std::string data = folder + "points.bin";
    std::ofstream(data, std::ios::binary)
        .write(
            reinterpret_cast<const char*>(points.data()), static_cast<std::streamsize>(points.size() * sizeof(LONG)));
    return benchstats::pythonTimed(folder + "affine.py",
        "import numpy as np\n"
        "p = np.fromfile(sys.argv[1], dtype=np.int32).reshape(-1, 2)\n"
        "a = np.array([[0.5, 0.0], [0.0, 1.0]])\n"
        "b = np.zeros(2)\n"
        "d = np.diag(a)\n"
        "for form in (lambda: p @ a.T + b, lambda: p * d + b):\n"
        "    timed(form, int(sys.argv[2]))\n",
        {data, std::to_string(rounds)});
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 9;
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("calbench", WS_OVERLAPPEDWINDOW, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);
    HMODULE tool = LoadLibrary("VTCAL32");
    auto entry = tool ? reinterpret_cast<InterfaceFunctionProc>(GetProcAddress(tool, "InterfaceFunction")) : nullptr;
    if (!entry || entry(nullptr, frame, 0, 0, 0, -1, nullptr) != 0) {
        std::fprintf(stderr, "calbench: the calibration tool cannot be started\n");
        return 1;
    }
    const LONG cal = VtSCalCreate();
    if (cal <= 0 || VtSCalSetUnit(2.0f, 1.0f) != 0) {
        std::fprintf(stderr, "calbench: no calibration can be made\n");
        return 1;
    }
    std::vector<LONG> points(2 * static_cast<size_t>(kPoints));
    std::mt19937 rng(7);
    for (LONG& p : points)
        p = static_cast<LONG>(rng() % 4096);
    std::vector<double> values(points.size());
    std::vector<double> library(points.size());

    bool good = true;
    const std::vector<benchstats::Figure> figures = benchstats::timeInTurn(rounds,
        {[&] {
             for (int at = 0; at < kPoints; at += kBlock)
                 good = good
                     && VtSCalCalibValues(
                            cal, kBlock, &points[2 * static_cast<size_t>(at)], &values[2 * static_cast<size_t>(at)])
                         == 0;
         },
            [&] {
                good = good
                    && OpxCalToCalibrated(
                           vtHandleFromId<OPXCAL>(static_cast<uint32_t>(cal)), points.data(), kPoints, library.data())
                        == 0;
            }});
    if (!good || values != library) {
        std::fprintf(stderr, "calbench: a conversion failed or the two disagree\n");
        return 1;
    }
    const std::string peer = numpy(points, rounds, root.root + "/");

    const double load = benchstats::loadAverage();
    std::printf("calbench: %d positions, %d rounds, one thread each (pool threads %d), load %.2f\n", kPoints, rounds,
        vtimg::poolThreads(), load);
    std::printf("  %-52s %s\n", "", "ms cold / median (min-max)");
    std::printf("  %-52s %.2f / %s\n", "VtSCalCalibValues (40 calls of 25,000)", figures[0].cold,
        benchstats::show(figures[0]).c_str());
    std::printf("  %-52s %.2f / %s\n", "OpxCalToCalibrated alone (one call)", figures[1].cold,
        benchstats::show(figures[1]).c_str());
    std::printf("  %-52s %.2f\n", "command / library (medians)", figures[0].median / std::max(1e-9, figures[1].median));
    double n[8] = {};
    if (std::sscanf(
            peer.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7])
        == 8) {
        std::printf("  %-52s %.2f / %.2f (%.2f-%.2f)\n", "numpy p @ A.T + b (general affine)", n[0], n[1], n[2], n[3]);
        std::printf(
            "  %-52s %.2f / %.2f (%.2f-%.2f)\n", "numpy p * diag(A) + b (axis scales only)", n[4], n[5], n[6], n[7]);
        std::printf("  %-52s %.2f / %.2f\n", "command / numpy (medians: general, scales)",
            figures[0].median / std::max(1e-9, n[1]), figures[0].median / std::max(1e-9, n[5]));
    } else {
        std::printf("  %-52s %s\n", "numpy", "not run (python3 with numpy is missing)");
    }

    // 1,000 calibrations in one file, loaded through the command.
    constexpr int kFileCalibrations = 1000;
    const std::string file = root.root + "/thousand.cal";
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 1; i <= kFileCalibrations; ++i)
            out << "[SPATIAL" << i << "]\r\nCalibName=Objective " << i
                << "\r\nUnitName=\xC2\xB5m\r\nPixPerUnit=" << 0.5 + i * 0.001 << ", " << 1.0 + i * 0.002
                << "\r\nOrigin=" << i << ", " << -i << "\r\nAngleOffset=" << (i % 360) * 0.5
                << "\r\nSystemCal=0\r\nReferenceCal=0\r\n\r\n";
    }
    LONG loaded = 0, listed = 0;
    const std::vector<benchstats::Figure> fileLoad = benchstats::timeInTurn(
        rounds, {[&] { loaded = VtSCalLoad(file.c_str(), 0); }}, {[&] { VtSCalDestroyEx(-3); }});
    VtSCalGetLong(0, 0, &listed);
    if (loaded <= 0 || listed != kFileCalibrations) {
        std::fprintf(stderr, "calbench: the file of %d calibrations was not loaded (%ld, %ld listed)\n",
            kFileCalibrations, static_cast<long>(loaded), static_cast<long>(listed));
        return 1;
    }
    std::printf("  %-52s %.2f / %s%s\n", "VtSCalLoad of a file of 1,000 calibrations", fileLoad[0].cold,
        benchstats::show(fileLoad[0]).c_str(), fileLoad[0].median < 100 ? "" : "  (over 100 ms)");
    VtSCalDestroyEx(-3);

    // 1,000 intensity calibrations in one file, loaded through the command.
    const std::string intensityFile = root.root + "/thousand-intensity.cal";
    {
        std::ofstream out(intensityFile, std::ios::binary);
        char number[64];
        for (int i = 1; i <= kFileCalibrations; ++i) {
            const int type = i % 3;
            out << "[INTENSITY" << i << "]\r\nImageClass=1\r\nSystemCal=0\r\nName=Intensity " << i
                << "\r\nUnitName=OD\r\nType=" << type << "\r\nInputRange=0,255\r\n";
            if (type == 1)
                out << "BlackIncident=" << i % 10 << ",200\r\n";
            if (type == 0) {
                out << "FitMode=4\r\nFlags=0\r\nNumPoints=5\r\n";
                for (int p = 0; p < 5; ++p)
                    out << "Point" << p << "=" << p * 63.75 << "," << p * 0.25 + i * 1e-3 << "\r\n";
            }
            out << "NumSamples=256\r\n";
            if (type == 2) {
                std::string line;
                int lines = 0;
                for (int s = 0; s < 256; ++s) {
                    std::snprintf(number, sizeof number, "%.10g", s / 255.0 * (1 + i * 1e-3));
                    if (line.size() + std::strlen(number) >= 100) {
                        out << "Response" << ++lines << "=" << line << "\r\n";
                        line.clear();
                    }
                    line += std::string(" ") + number;
                }
                out << "Response" << ++lines << "=" << line << "\r\n";
            }
            out << "ReferenceCal=0\r\n\r\n";
        }
    }
    LONG intensityLoaded = 0, intensityListed = 0;
    const std::vector<benchstats::Figure> intensityLoad = benchstats::timeInTurn(
        rounds, {[&] { intensityLoaded = VtICalLoad(intensityFile.c_str(), 0); }}, {[&] { VtICalDestroyEx(-2); }});
    VtICalGetLong(0, 0, &intensityListed);
    if (intensityLoaded < 0 || intensityListed != kFileCalibrations) {
        std::fprintf(stderr, "calbench: the file of %d intensity calibrations was not loaded (%ld, %ld listed)\n",
            kFileCalibrations, static_cast<long>(intensityLoaded), static_cast<long>(intensityListed));
        return 1;
    }
    std::printf("  %-52s %.2f / %s%s\n", "VtICalLoad of a file of 1,000 intensity calibrations", intensityLoad[0].cold,
        benchstats::show(intensityLoad[0]).c_str(), intensityLoad[0].median < 100 ? "" : "  (over 100 ms)");
    VtICalDestroyEx(-2);
    if (!linearizeBench(rounds, root.root + "/"))
        return 1;
    if (IsWindow(frame))
        delete appfw::Window::fromHandle(frame);
    return 0;
}
