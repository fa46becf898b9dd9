// oifbench: an Olympus FV1000 folder set of 3 channels x 50 planes of
// 1024 x 1024 16-bit frames (the ".oif" text, 150 TIFF files written with
// libtiff, a property text per frame and a colour table per channel, in a
// folder under the runtime folder) loaded by the file library through its
// load dispatcher and OIF reader, beside
//   - the TIFF module alone: the same 150 TIFF files loaded one at a time
//     through the dispatcher's TIFF row, the 150 images kept until the last
//     is loaded (as the set keeps its 150 frames), and again with each
//     image freed after its load (its memory reused by the next);
//   - the floor: the 150 files' bytes read into memory with pread.
// The target: the set within 1.3 times the TIFF module alone with its
// planes kept.
//
// Cold rounds drop every file's pages from the page cache before each run
// (posix_fadvise, no administrator needed); warm rounds read from the
// cache.  The bench calls everything from one thread.
#include "bench_stats.h"
#include "file_library_window.h"

#include "corimg.h"
#include "stdformat.h"
#include "vtfile32.h"
#include "vtfile32_load.h"
#include "vtproto/appmsg.h"

#include <tiffio.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kSide = 1024;
constexpr int kChannels = 3;
constexpr int kPlanes = 50;
constexpr int kFrames = kChannels * kPlanes;
constexpr int kRounds = 5;
constexpr double kTarget = 1.3;

bool writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// Frame k: a gradient shifted by k, plain strips of 64 rows.
bool writeTiff(const std::string& path, int k)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kSide);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kSide);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
    std::vector<uint16_t> row(kSide);
    bool ok = true;
    for (int y = 0; y < kSide && ok; ++y) {
        for (int x = 0; x < kSide; ++x)
            row[static_cast<size_t>(x)] = static_cast<uint16_t>((x * 7 + y * 13 + k * 101) & 0xFFF);
        ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

// The colour table of a channel: the marker line, then 256 entries 1024
// bytes apart.
std::string lutBytes(int channel)
{
    std::string data(256 * 1024, '\0');
    for (int i = 0; i < 256; ++i) {
        const uint32_t v = static_cast<uint32_t>(i) << (8 * (2 - channel));
        std::memcpy(&data[static_cast<size_t>(i) * 1024], &v, 4);
    }
    return "[ColorLUTData]\r\n" + data;
}

std::string frameName(int k)
{
    char name[64];
    std::snprintf(name, sizeof name, "s_C%03dZ%03d", k % kChannels + 1, k / kChannels + 1);
    return name;
}

// The set in `folder`; the TIFF files' paths in file order in `tiffs`, and
// every file of the set in `all`.
bool writeSet(const std::string& folder, std::vector<std::string>& tiffs, std::vector<std::string>& all)
{
    const std::string files = folder + "/cells.oif.files";
    std::filesystem::create_directories(files);
    std::string t = "[Axis 0 Parameters Common]\r\nAxisCode=\"X\"\r\nMaxSize=1024\r\n"
                    "[Axis 1 Parameters Common]\r\nAxisCode=\"Y\"\r\nMaxSize=1024\r\n"
                    "[Axis 2 Parameters Common]\r\nAxisCode=\"C\"\r\nMaxSize="
        + std::to_string(kChannels)
        + "\r\n[Axis 3 Parameters Common]\r\nAxisCode=\"Z\"\r\nMaxSize=" + std::to_string(kPlanes)
        + "\r\nStartPosition=0.0\r\nEndPosition=49000.0\r\nPixUnit=\"nm\"\r\n"
          "[Reference Image Parameter]\r\nImageWidth=1024\r\nImageHeight=1024\r\nImageDepth=2\r\n"
          "WidthConvertValue=0.1\r\nHeightConvertValue=0.1\r\nWidthUnit=\"um\"\r\nValidBitCounts=12\r\n";
    for (int c = 0; c < kChannels; ++c)
        t += "[Channel " + std::to_string(c + 1) + " parameters]\r\nDyeName=\"Dye" + std::to_string(c + 1) + "\"\r\n";
    t += "[ProfileSaveInfo]\r\n";
    for (int c = 0; c < kChannels; ++c) {
        const std::string lut = "s_LUT" + std::to_string(c + 1) + ".lut";
        t += "LutFileName" + std::to_string(c) + "=cells.oif.files\\" + lut + "\r\n";
        all.push_back(files + "/" + lut);
        if (!writeText(all.back(), lutBytes(c)))
            return false;
    }
    for (int k = 0; k < kFrames; ++k) {
        const std::string stem = files + "/" + frameName(k);
        t += "IniFileName" + std::to_string(k) + "=cells.oif.files\\" + frameName(k) + ".pty\r\n";
        all.push_back(stem + ".pty");
        if (!writeText(all.back(),
                "[Acquisition Parameters Comm]\r\nMagnification=60000\r\nObjectiveLens NAValue=1400\r\n"
                "[Axis 2 Parameters]\r\nNumber="
                    + std::to_string(k % kChannels + 1)
                    + "\r\n[Axis 3 Parameters]\r\nNumber=" + std::to_string(k / kChannels + 1) + "\r\n"))
            return false;
        tiffs.push_back(stem + ".tif");
        all.push_back(tiffs.back());
        if (!writeTiff(tiffs.back(), k))
            return false;
    }
    all.push_back(folder + "/cells.oif");
    return writeText(all.back(), t);
}

bool g_failed = false;

using benchfile::loadWhole;

void loadSet(HWND main, const std::string& path, int formatIndex)
{
    const LONG image = loadWhole(main, path, formatIndex);
    LONG frames = 0;
    if (image >= 0)
        CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    if (image < 0 || frames != kFrames) {
        g_failed = true;
        if (image >= 0)
            CorImgFree(image);
        return;
    }
    CorImgFree(image);
}

// The planes one at a time; with `keep` the 150 images stay until all are
// loaded (as the set's frames must), else each is freed at once and the
// next reuses its memory.
void loadPlanes(HWND main, const std::vector<std::string>& tiffs, int formatIndex, bool keep)
{
    std::vector<LONG> images;
    images.reserve(tiffs.size());
    for (const std::string& path : tiffs) {
        const LONG image = loadWhole(main, path, formatIndex);
        if (image < 0) {
            g_failed = true;
            break;
        }
        if (keep)
            images.push_back(image);
        else
            CorImgFree(image);
    }
    for (LONG image : images)
        CorImgFree(image);
}

void readBytes(const std::vector<std::string>& tiffs, std::vector<uint8_t>& buffer)
{
    for (const std::string& path : tiffs) {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) {
            g_failed = true;
            return;
        }
        const off_t size = lseek(fd, 0, SEEK_END);
        buffer.resize(static_cast<size_t>(size));
        size_t done = 0;
        while (done < buffer.size()) {
            const ssize_t n = pread(fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(done));
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        close(fd);
        g_failed = g_failed || done != buffer.size();
        benchstats::g_sink = benchstats::g_sink + buffer[buffer.size() / 2];
    }
}

int threadsNow()
{
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++n;
    }
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("VISTREL_BACKEND", "headless", 0);
    std::string base = argc > 1 ? argv[1] : "";
    if (base.empty())
        if (const char* runtime = std::getenv("VISTREL_RUNTIME_DIR"))
            base = runtime;
    if (base.empty())
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
            base = runtime;
    if (base.empty())
        base = std::filesystem::temp_directory_path().string();
    const std::string folder = base + "/oifbench-" + std::to_string(getpid());

    HWND main = benchfile::startFileLibrary();
    if (!main) {
        std::fprintf(stderr, "oifbench: the file library did not start\n");
        return 1;
    }
    const int oifIndex = StdFileFormatIndexFromExt("oif");
    const int tiffIndex = StdFileFormatIndexFromExt("tif");
    std::vector<std::string> tiffs, all;
    if (oifIndex < 0 || tiffIndex < 0 || !writeSet(folder, tiffs, all)) {
        std::fprintf(stderr, "oifbench: cannot write the set in %s\n", folder.c_str());
        std::filesystem::remove_all(folder);
        return 1;
    }
    uintmax_t bytes = 0;
    for (const std::string& path : tiffs)
        bytes += std::filesystem::file_size(path);
    const std::string oif = folder + "/cells.oif";
    std::printf("oifbench: %d channels x %d planes of %d x %d 16-bit frames, %d TIFF files of %.0f MB, %d rounds\n",
        kChannels, kPlanes, kSide, kSide, kFrames, double(bytes) / 1e6, kRounds);

    std::vector<uint8_t> buffer;
    const std::vector<std::function<void()>> bodies = {
        [&] { loadSet(main, oif, oifIndex); },
        [&] { loadPlanes(main, tiffs, tiffIndex, true); },
        [&] { readBytes(tiffs, buffer); },
        [&] { loadPlanes(main, tiffs, tiffIndex, false); },
    };
    const char* names[] = {"ours: the set through the OIF reader", "TIFF module alone, 150 planes kept",
        "floor: the 150 files' bytes", "TIFF module alone, each plane freed"};
    const auto drop = [&] {
        for (const std::string& path : all)
            benchstats::dropFromCache(path);
    };
    const auto cold = benchstats::timeInTurn(kRounds, bodies, {drop, drop, drop, drop});
    const auto warm = benchstats::timeInTurn(kRounds, bodies);
    const int threads = threadsNow();
    std::filesystem::remove_all(folder);
    if (g_failed) {
        std::fprintf(stderr, "oifbench: a load or a read failed\n");
        return 1;
    }
    std::printf("  threads: the bench calls on 1; the process has %d after the runs; machine has %u\n", threads,
        std::thread::hardware_concurrency());
    std::printf("ms median (min-max); first run of each set apart as \"first\"; ratio to the TIFF module alone and "
                "to the floor:\n");
    for (size_t i = 0; i < bodies.size(); ++i)
        std::printf("  %-38s cold first %7.1f  cold %-24s %-6s %-6s warm first %7.1f  warm %-24s %-6s %s\n", names[i],
            cold[i].cold, benchstats::show(cold[i], 1).c_str(), benchstats::ratio(cold[i], cold[1]).c_str(),
            benchstats::ratio(cold[i], cold[2]).c_str(), warm[i].cold, benchstats::show(warm[i], 1).c_str(),
            benchstats::ratio(warm[i], warm[1]).c_str(), benchstats::ratio(warm[i], warm[2]).c_str());
    const double coldRatio = cold[0].median / cold[1].median;
    const double warmRatio = warm[0].median / warm[1].median;
    std::printf("target: the set at most %.1fx the TIFF module alone (planes kept): cold %.2fx %s, warm %.2fx %s\n",
        kTarget, coldRatio, coldRatio <= kTarget ? "met" : "NOT met", warmRatio,
        warmRatio <= kTarget ? "met" : "NOT met");
    std::printf("  beside each plane freed at once (its memory reused, no fresh pages): cold %.2fx, warm %.2fx\n",
        cold[0].median / cold[3].median, warm[0].median / warm[3].median);
    return 0;
}
