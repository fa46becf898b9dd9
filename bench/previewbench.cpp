// previewbench: the time from pressing Preview to the first complete
// preview of a 10,000 x 10,000 TIFF (8-bit and 16-bit grey), through the
// preview dialog (the file examined, the dialog made, the rows the 216 x
// 266 box needs read and drawn), beside the floor (the same rows read
// through the file-format library, nothing drawn) and two peers: libtiff
// reading the whole image, and libtiff reading only the rows the box needs.
//
// Cold rounds drop the file's pages from the page cache before each run
// (posix_fadvise, no administrator needed); warm rounds read from the
// cache.  The preview runs on the user-interface thread: one thread.
#include "bench_stats.h"

#include "corffl.h"
#include "stdformat.h"
#include "vtfile32_load.h"
#include "vtsys/harness.h"
#include "vtsys/winctrl.h"
#include "vtsys/winuser.h"
#include "vtutil/display.h"

#include <tiffio.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

VT_EXPORT LONG InspectSelectedFile(HWND dialog, LPCSTR path, WORD formatIndex);

namespace {

constexpr int kSide = 10000;
constexpr int kBoxRows = 266; // the preview box's height for a square image
constexpr int kRounds = 5;

bool writeTiff(const std::string& path, int bits)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w8");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kSide);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kSide);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8);
    std::vector<uint8_t> row(size_t(kSide) * size_t(bits / 8));
    bool ok = true;
    for (int y = 0; y < kSide && ok; ++y) {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<uint8_t>((i * 7 + size_t(y) * 13) & 0xFF);
        ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

using benchstats::dropFromCache;

// The image row the preview shows at output row o (the centre of its band).
int rowOf(int o)
{
    return static_cast<int>((int64_t(2 * o + 1) * kSide) / (int64_t(2) * kBoxRows));
}

// Ours: Preview pressed, the dialog drawn once completely, then closed.
bool g_painted = false;
void previewOnce(const std::string& path, WORD tiffRow)
{
    g_painted = false;
    vtsys::harness::setDialogResponder([](HWND dialog) {
        SendMessage(dialog, WM_USER + 1, 0, 0);
        g_painted = true;
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    InspectSelectedFile(nullptr, path.c_str(), tiffRow);
}

void floorRows(const std::string& path)
{
    CorFflFile file {};
    file.module = StdFileFormatEntry(StdFileFormatIndexFromExt("tif"))->Module;
    if (CorFflOpen(&file, path.c_str(), CORFFL_READ) != 0)
        return;
    CorFflControl(&file, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_WORDS, 0, nullptr);
    std::vector<uint8_t> row(size_t(kSide) * 6);
    for (int o = 0; o < kBoxRows; ++o) {
        CorFflSeekRow(&file, rowOf(o));
        CorFflReadRows(&file, row.data(), 1);
        benchstats::g_sink = benchstats::g_sink + row[size_t(o)];
    }
    CorFflClose(&file);
}

void libtiffRows(const std::string& path, bool whole)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return;
    std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tif)));
    if (whole) {
        for (int y = 0; y < kSide; ++y)
            TIFFReadScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
    } else {
        // Strips are read whole: each needed row costs its strip.
        for (int o = 0; o < kBoxRows; ++o)
            TIFFReadScanline(tif, row.data(), static_cast<uint32_t>(rowOf(o)), 0);
    }
    benchstats::g_sink = benchstats::g_sink + row[0];
    TIFFClose(tif);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("VISTREL_BACKEND", "headless", 0);
    TIFFSetWarningHandler(nullptr);
    const std::string folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    InitDisplayUtils();
    const WORD tiffRow = static_cast<WORD>(StdFileFormatIndexFromExt("tif"));
    std::printf("previewbench: first complete preview of a %d x %d TIFF (box %d rows), %d rounds\n", kSide, kSide,
        kBoxRows, kRounds);
    std::printf("  threads: ours 1 (the user-interface thread), floor 1, peers 1; machine has %u\n",
        std::thread::hardware_concurrency());
    for (const int bits : {8, 16}) {
        const std::string path = folder + "/previewbench-" + std::to_string(bits) + ".tif";
        if (!writeTiff(path, bits)) {
            std::fprintf(stderr, "previewbench: cannot write %s\n", path.c_str());
            return 1;
        }
        const std::vector<std::function<void()>> bodies = {
            [&] { previewOnce(path, tiffRow); },
            [&] { floorRows(path); },
            [&] { libtiffRows(path, false); },
            [&] { libtiffRows(path, true); },
        };
        const char* names[] = {"ours: Preview to first complete preview", "floor: the box's rows through CORFFL32",
            "peer: libtiff, the box's rows", "peer: libtiff, the whole image"};
        const auto drop = [&] { dropFromCache(path); };
        const auto cold = benchstats::timeInTurn(kRounds, bodies, {drop, drop, drop, drop});
        const auto warm = benchstats::timeInTurn(kRounds, bodies);
        std::printf("%d-bit grey, %.0f MB file; ms median (min-max), ratio to the floor:\n", bits,
            double(kSide) * kSide * (bits / 8) / 1e6);
        for (size_t i = 0; i < bodies.size(); ++i)
            std::printf("  %-42s cold %-26s %-7s warm %-26s %s\n", names[i], benchstats::show(cold[i], 1).c_str(),
                benchstats::ratio(cold[i], cold[1]).c_str(), benchstats::show(warm[i], 1).c_str(),
                benchstats::ratio(warm[i], warm[1]).c_str());
        if (!g_painted)
            std::printf("  (the preview dialog did not open: figures of ours are not a preview)\n");
        std::filesystem::remove(path);
    }
    vtsys::harness::setDialogResponder(nullptr);
    return 0;
}
