// dm3bench: a 4096 x 4096 "Real 4" DigitalMicrograph 3 file (64 MB of
// pixels, made by the tests' generator) loaded by the file library through
// its load dispatcher, beside
//   - the floor: the file's bytes read into memory with one pread and the
//     pixel part copied once into a second buffer, the least any reader
//     that hands out an image must do;
//   - the peer: the same values in an equivalent FITS file (BITPIX -32)
//     loaded through the library's FITS reader.
// Then GetDm3FileInfo on the file: the pixels stay in the file, so the
// information costs a few tag reads only.
//
// Cold rounds drop the files' pages from the page cache before each run
// (posix_fadvise, no administrator needed); warm rounds read from the
// cache.  Everything runs on one thread.
#include "bench_stats.h"
#include "file_library_window.h"

#include "formats.h"

#include "corimg.h"
#include "stdformat.h"
#include "vtfile32.h"
#include "vtfile32_load.h"
#include "vtproto/appmsg.h"

#include <fcntl.h>
#include <sys/stat.h>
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

constexpr int kSide = 4096;
constexpr int kRounds = 7;

std::string shellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The DM3 file and the generator's values (float64, dimension 0 fastest).
bool writeDm3(const std::string& path, const std::string& expect)
{
    const std::string request = path + ".json";
    std::ofstream(request) << "{\"images\": [{\"dims\": [" << kSide << ", " << kSide
                           << "], \"type\": 2, \"data\": \"ramp\"}], \"expect\": \"" << expect << "\"}";
    const std::string command
        = "/usr/bin/python3 " + shellQuoted(DM3BENCH_GENERATOR) + " " + shellQuoted(request) + " " + shellQuoted(path);
    const int status = std::system(command.c_str());
    std::filesystem::remove(request);
    return status == 0 && std::filesystem::exists(path);
}

// The same values as a FITS primary image of 32-bit reals (big-endian),
// row y of the image FITS row y + 1.
bool writeFits(const std::string& path, const std::string& expect)
{
    std::ifstream in(expect, std::ios::binary);
    std::vector<double> values(static_cast<size_t>(kSide) * kSide);
    if (!in.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(values.size() * 8)))
        return false;
    std::string header;
    const auto card = [&](const std::string& text) {
        std::string c = text;
        c.resize(80, ' ');
        header += c;
    };
    card("SIMPLE  =                    T");
    card("BITPIX  =                  -32");
    card("NAXIS   =                    2");
    card("NAXIS1  = " + std::string(20 - std::to_string(kSide).size(), ' ') + std::to_string(kSide));
    card("NAXIS2  = " + std::string(20 - std::to_string(kSide).size(), ' ') + std::to_string(kSide));
    card("END");
    header.resize((header.size() + 2879) / 2880 * 2880, ' ');
    std::string data(values.size() * 4, '\0');
    for (size_t i = 0; i < values.size(); ++i) {
        const float f = static_cast<float>(values[i]);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        for (int b = 0; b < 4; ++b)
            data[i * 4 + static_cast<size_t>(b)] = static_cast<char>(bits >> (24 - 8 * b));
    }
    data.resize((data.size() + 2879) / 2880 * 2880, '\0');
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << header << data;
    return static_cast<bool>(out);
}

using benchstats::dropFromCache;

bool g_failed = false;

void load(HWND main, const std::string& path, int formatIndex)
{
    const LONG image = benchfile::loadWhole(main, path, formatIndex);
    if (image < 0) {
        g_failed = true;
        return;
    }
    CorImgFree(image);
}

// The file read whole with pread, then its last width x height x 4 bytes
// (the pixel array lies at the end of the stream, before the closing
// tags) copied once.  `kept` buffers are reused from run to run (no page
// faults: the pure read and copy); else they are new, as a plain program's
// are, like the image and the reader's own buffers.
void floorRead(const std::string& path, bool kept)
{
    static std::vector<uint8_t> keptBytes, keptCopy;
    const int fd = open(path.c_str(), O_RDONLY);
    struct stat st { };
    if (fd < 0 || fstat(fd, &st) != 0) {
        g_failed = true;
        return;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    const size_t pixels = static_cast<size_t>(kSide) * kSide * 4;
    std::unique_ptr<uint8_t[]> fresh, freshCopy;
    uint8_t* bytes = nullptr;
    uint8_t* copy = nullptr;
    if (kept) {
        keptBytes.resize(size);
        keptCopy.resize(pixels);
        bytes = keptBytes.data();
        copy = keptCopy.data();
    } else {
        fresh.reset(new uint8_t[size]);
        freshCopy.reset(new uint8_t[pixels]);
        bytes = fresh.get();
        copy = freshCopy.get();
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, bytes + done, size - done, static_cast<off_t>(done));
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    std::memcpy(copy, bytes + (size > pixels ? size - pixels : 0), std::min(size, pixels));
    benchstats::g_sink = benchstats::g_sink + copy[pixels / 2];
    g_failed = g_failed || done != size;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("VISTREL_BACKEND", "headless", 0);
    const std::string folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    const std::string stem = folder + "/dm3bench-" + std::to_string(getpid());
    const std::string dm3 = stem + ".dm3", fits = stem + ".fits", expect = stem + ".expect";

    HWND main = benchfile::startFileLibrary();
    if (!main) {
        std::fprintf(stderr, "dm3bench: the file library did not start\n");
        return 1;
    }
    const int dm3Index = StdFileFormatIndexFromExt("dm3");
    const int fitsIndex = StdFileFormatIndexFromExt("fits");
    const bool written = dm3Index >= 0 && fitsIndex >= 0 && writeDm3(dm3, expect) && writeFits(fits, expect);
    std::filesystem::remove(expect);
    if (!written) {
        std::fprintf(stderr, "dm3bench: cannot write %s and %s\n", dm3.c_str(), fits.c_str());
        return 1;
    }
    std::printf("dm3bench: %d x %d \"Real 4\" DM3 file, %.0f MB, %d rounds\n", kSide, kSide,
        double(std::filesystem::file_size(dm3)) / 1e6, kRounds);
    std::printf(
        "  threads: ours 1, floors 1, peer (FITS reader) 1; machine has %u\n", std::thread::hardware_concurrency());

    const std::vector<std::function<void()>> bodies = {
        [&] { load(main, dm3, dm3Index); },
        [&] { floorRead(dm3, false); },
        [&] { floorRead(dm3, true); },
        [&] { load(main, fits, fitsIndex); },
    };
    const char* names[] = {"ours: LoadImageFile (dispatcher, DM3 reader)", "floor: pread + one copy, new buffers",
        "floor: pread + one copy, buffers reused", "peer: the same values as FITS, FITS reader"};
    const auto dropDm3 = [&] { dropFromCache(dm3); };
    const auto dropFits = [&] { dropFromCache(fits); };
    const auto cold = benchstats::timeInTurn(kRounds, bodies, {dropDm3, dropDm3, dropDm3, dropFits});
    const auto warm = benchstats::timeInTurn(kRounds, bodies);

    ImageInfoRecord info {};
    LONG infoResult = 1;
    const auto infoFigures = benchstats::timeInTurn(
        kRounds * 3, {[&] { infoResult = std::min(infoResult, GetDm3FileInfo(main, dm3.c_str(), &info)); }});
    std::filesystem::remove(dm3);
    std::filesystem::remove(fits);
    if (g_failed || infoResult != 1 || info.width != kSide) {
        std::fprintf(stderr, "dm3bench: a read failed\n");
        return 1;
    }
    std::printf(
        "ms median (min-max); first run of each set apart as \"first\"; ratio to the floor with new buffers:\n");
    for (size_t i = 0; i < bodies.size(); ++i)
        std::printf("  %-46s cold first %7.1f  cold %-24s %-6s warm first %7.1f  warm %-24s %s\n", names[i],
            cold[i].cold, benchstats::show(cold[i], 1).c_str(), benchstats::ratio(cold[i], cold[1]).c_str(),
            warm[i].cold, benchstats::show(warm[i], 1).c_str(), benchstats::ratio(warm[i], warm[1]).c_str());
    const benchstats::Figure& i0 = infoFigures[0];
    std::printf(
        "  %-46s first %.3f  median %s\n", "GetDm3FileInfo on the same file", i0.cold, benchstats::show(i0, 3).c_str());
    std::printf("ours / floor with new buffers: cold %.2fx, warm %.2fx; ours / floor with buffers reused: cold %.2fx,"
                " warm %.2fx; ours / FITS reader: cold %.2fx, warm %.2fx\n",
        cold[0].median / cold[1].median, warm[0].median / warm[1].median, cold[0].median / cold[2].median,
        warm[0].median / warm[2].median, cold[0].median / cold[3].median, warm[0].median / warm[3].median);
    return 0;
}
