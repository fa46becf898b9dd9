// jp2bench: a 4096 x 4096 8-bit grey lossless JPEG 2000 file (made by
// opj_compress with its defaults: reversible 5/3 wavelet, six resolution
// levels, one tile) decoded into an image through the library's load
// dispatcher (LoadImageFile, the JPEG 2000 row), beside the codec's own
// program decoding the same file to raw (`opj_decompress -i f.jp2 -o
// out.raw`, its start and the writing of the raw file included, as a user
// runs it).  Both use OpenJPEG's threads: the reader sets as many as the
// machine has cores, and opj_decompress is given the same number with
// -threads.  The picture is smooth with noise, as a micrograph is, so that
// the coder has real work.  The first run of each is the cold figure
// (OpenJPEG's thread pool and the image's pages new); the rounds after it
// take turns.  The target: the library's decode at most 1.2x
// opj_decompress's.
//
//   jp2bench [rounds]        median, min and max of `rounds` rounds (default 5)
#include "corimg.h"
#include "stdformat.h"
#include "vtfile32.h"
#include "vtfile32_load.h"

#include "bench_stats.h"
#include "file_library_window.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kW = 4096;
constexpr int kH = 4096;

// A smooth field with noise, 8 bits, as a PGM file.
bool writePicture(const std::string& path)
{
    std::string bytes = "P5\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n255\n";
    const size_t head = bytes.size();
    bytes.resize(head + size_t(kW) * kH);
    uint32_t seed = 7;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const double v = 128 + 70 * std::sin(x / 97.0) * std::cos(y / 61.0) + 30 * std::sin((x + y) / 23.0)
                + double(int(seed >> 28) - 8);
            bytes[head + size_t(y) * kW + size_t(x)] = static_cast<char>(std::clamp(int(v), 0, 255));
        }
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::string tmpl = (std::filesystem::temp_directory_path() / "jp2bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::fprintf(stderr, "jp2bench: no scratch folder\n");
        return 1;
    }
    const std::string dir = tmpl;
    const std::string pgm = dir + "/f.pgm", file = dir + "/f.jp2", raw = dir + "/out.raw";
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (!writePicture(pgm)
        || std::system(("opj_compress -i '" + pgm + "' -o '" + file + "' > /dev/null 2>&1").c_str()) != 0) {
        std::fprintf(stderr, "jp2bench: cannot make the JPEG 2000 file (is opj_compress installed?)\n");
        return 1;
    }

    HWND main = benchfile::startFileLibrary();
    if (!main) {
        std::fprintf(stderr, "jp2bench: the file library did not start\n");
        return 1;
    }
    LoadRequest request {};
    InitLoadRequest(main, &request);
    std::snprintf(request.Path, sizeof request.Path, "%s", file.c_str());
    request.FormatIndex = StdFileFormatIndexFromExt("jp2");
    request.FirstFrame = 0;
    request.FrameCount = -2;

    bool failed = false;
    const auto ours = [&] {
        LoadRequest r = request;
        const LONG image = LoadImageFile(main, &r, -1, nullptr);
        if (image < 0)
            failed = true;
        else
            CorImgFree(image);
    };
    const std::string theirCommand
        = "opj_decompress -threads " + std::to_string(threads) + " -i '" + file + "' -o '" + raw + "' > /dev/null 2>&1";
    const auto theirs = [&] {
        if (std::system(theirCommand.c_str()) != 0)
            failed = true;
    };
    const std::vector<benchstats::Figure> f = benchstats::timeInTurn(rounds, {ours, theirs});
    if (failed) {
        std::fprintf(stderr, "jp2bench: a decode failed\n");
        return 1;
    }
    const double ratio = f[1].median > 0 ? f[0].median / f[1].median : 0.0;
    std::printf("JPEG 2000 decode of a %d x %d 8-bit grey lossless file (%.1f MiB), %d rounds: median (min-max) ms\n",
        kW, kH, double(std::filesystem::file_size(file)) / 1048576.0, rounds);
    std::printf("  threads: the library's reader %d, opj_decompress -threads %d (OpenJPEG %s, %s)\n", threads, threads,
        opj_version(), opj_has_thread_support() ? "built with threads" : "built without threads: both run on one");
    std::printf("  reading: the library through OpenJPEG's stream callbacks on its bounded file reader (1 MiB "
                "buffer), opj_decompress through OpenJPEG's own file stream\n");
    std::printf("  %-44s %-26s cold %7.1f\n", "LoadImageFile (dispatcher, JPEG 2000 row)",
        benchstats::show(f[0], 1).c_str(), f[0].cold);
    std::printf(
        "  %-44s %-26s cold %7.1f\n", "opj_decompress -o out.raw", benchstats::show(f[1], 1).c_str(), f[1].cold);
    std::printf("  ratio %.2fx of opj_decompress; target at most 1.2x: %s\n", ratio, ratio <= 1.2 ? "met" : "not met");
    std::filesystem::remove_all(dir);
    return 0;
}
