// fitsbench: a 4096 x 4096 16-bit FITS file (BITPIX 16, BZERO 32768, as
// cameras write it) loaded by the file library through its load dispatcher
// beside a plain CFITSIO program that opens the file, reads the whole image
// with one fits_read_img into a buffer and closes it.  Both read the same
// file in the same run, in turn.  The target: ours at most 1.2 times the
// plain program.
//
// Cold rounds drop the file's pages from the page cache before each run
// (posix_fadvise, no administrator needed); warm rounds read from the
// cache.  Both run on one thread.
#include "bench_stats.h"
#include "file_library_window.h"

#include "corimg.h"
#include "stdformat.h"
#include "vtfile32.h"
#include "vtfile32_load.h"
#include "vtproto/appmsg.h"

#ifndef LONGLONG_TYPE
#define LONGLONG_TYPE // the platform's LONGLONG, the same 64 bits
#endif
#include <fitsio.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr long kSide = 4096;
constexpr int kRounds = 7;
constexpr double kTarget = 1.2;

// The file written by CFITSIO itself: unsigned 16-bit values.
bool writeFile(const std::string& path)
{
    std::filesystem::remove(path);
    fitsfile* file = nullptr;
    int status = 0;
    if (fits_create_diskfile(&file, path.c_str(), &status))
        return false;
    long axes[2] = {kSide, kSide};
    fits_create_img(file, USHORT_IMG, 2, axes, &status);
    std::vector<unsigned short> row(kSide);
    for (long y = 0; y < kSide && status == 0; ++y) {
        for (long x = 0; x < kSide; ++x)
            row[x] = static_cast<unsigned short>((x * 7 + y * 13) & 0xFFFF);
        fits_write_img(file, TUSHORT, 1 + y * kSide, kSide, row.data(), &status);
    }
    fits_close_file(file, &status);
    return status == 0;
}

using benchstats::dropFromCache;

bool g_oursFailed = false;

void ours(HWND main, const std::string& path, int formatIndex)
{
    const LONG image = benchfile::loadWhole(main, path, formatIndex);
    if (image < 0) {
        g_oursFailed = true;
        return;
    }
    CorImgFree(image);
}

bool g_peerFailed = false;

void plainRead(const std::string& path)
{
    fitsfile* file = nullptr;
    int status = 0;
    if (fits_open_diskfile(&file, path.c_str(), READONLY, &status)) {
        g_peerFailed = true;
        return;
    }
    long axes[2] = {0, 0};
    fits_get_img_size(file, 2, axes, &status);
    // Uninitialised, as a plain program's buffer would be.
    const size_t count = static_cast<size_t>(axes[0] * axes[1]);
    std::unique_ptr<unsigned short[]> pixels(new unsigned short[count]);
    unsigned short zero = 0;
    int anyNull = 0;
    fits_read_img(file, TUSHORT, 1, axes[0] * axes[1], &zero, pixels.get(), &anyNull, &status);
    benchstats::g_sink = benchstats::g_sink + pixels[count / 2];
    fits_close_file(file, &status);
    g_peerFailed = g_peerFailed || status != 0;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("VISTREL_BACKEND", "headless", 0);
    const std::string folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    const std::string path = folder + "/fitsbench-" + std::to_string(getpid()) + ".fits";

    HWND main = benchfile::startFileLibrary();
    if (!main) {
        std::fprintf(stderr, "fitsbench: the file library did not start\n");
        return 1;
    }
    const int formatIndex = StdFileFormatIndexFromExt("fits");
    if (formatIndex < 0 || !writeFile(path)) {
        std::fprintf(stderr, "fitsbench: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("fitsbench: %ld x %ld 16-bit FITS (BZERO 32768), %.0f MB, %d rounds\n", kSide, kSide,
        double(kSide) * kSide * 2 / 1e6, kRounds);
    std::printf("  threads: ours 1, plain fits_read_img 1; machine has %u\n", std::thread::hardware_concurrency());

    const std::vector<std::function<void()>> bodies = {
        [&] { ours(main, path, formatIndex); },
        [&] { plainRead(path); },
    };
    const char* names[] = {"ours: LoadImageFile (dispatcher, FITS reader)", "peer: fits_read_img, whole image"};
    const auto drop = [&] { dropFromCache(path); };
    const auto cold = benchstats::timeInTurn(kRounds, bodies, {drop, drop});
    const auto warm = benchstats::timeInTurn(kRounds, bodies);
    std::filesystem::remove(path);
    if (g_oursFailed || g_peerFailed) {
        std::fprintf(stderr, "fitsbench: a read failed (ours %d, peer %d)\n", g_oursFailed, g_peerFailed);
        return 1;
    }
    std::printf("ms median (min-max); first run of each set apart as \"first\"; ratio to the plain program:\n");
    for (size_t i = 0; i < bodies.size(); ++i)
        std::printf("  %-46s cold first %7.1f  cold %-24s %-6s warm first %7.1f  warm %-24s %s\n", names[i],
            cold[i].cold, benchstats::show(cold[i], 1).c_str(), benchstats::ratio(cold[i], cold[1]).c_str(),
            warm[i].cold, benchstats::show(warm[i], 1).c_str(), benchstats::ratio(warm[i], warm[1]).c_str());
    const double coldRatio = cold[0].median / cold[1].median;
    const double warmRatio = warm[0].median / warm[1].median;
    std::printf("target: ours at most %.1fx fits_read_img: cold %.2fx %s, warm %.2fx %s\n", kTarget, coldRatio,
        coldRatio <= kTarget ? "met" : "NOT met", warmRatio, warmRatio <= kTarget ? "met" : "NOT met");
    return 0;
}
