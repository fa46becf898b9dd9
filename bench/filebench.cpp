// filebench: reads and writes a 4096 x 4096 16-bit grey TIFF through the
// file-format library and its TIFF module, uncompressed and LZW, beside
// plain reads and writes of the same bytes (the floor: the file's bytes
// moved once through the page cache) and beside tiffcp copying the file
// (libtiff's own tool: a reference, run as a program, so it includes its
// start).  The operations and their floors take turns in every round.
//
//   filebench [runs]        median, min and max of `runs` rounds (default 5)
#include "corffl.h"
#include "corimg.h"

#include "bench_stats.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kW = 4096;
constexpr int kH = 4096;

std::vector<uint16_t> picture()
{
    // A microscope-like picture: smooth background, a few structures and
    // noise in the low bits, so LZW has about as much to do as on real data.
    std::vector<uint16_t> px(size_t(kW) * kH);
    uint32_t seed = 1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int base = 8000 + (x * 3 + y * 2) / 4 + (((x / 64) ^ (y / 64)) & 1) * 12000;
            px[size_t(y) * kW + x] = uint16_t(base + (seed >> 30));
        }
    return px;
}

bool writeTiff(const std::string& path, const std::vector<uint16_t>& px, LONG compression)
{
    CorFflFile f {};
    f.module = "pxftif32.dll";
    f.width = kW;
    f.height = kH;
    f.colorModel = CORFFL_MODEL_GREY;
    f.bitsPerSample = 16;
    f.compression = compression;
    if (CorFflOpen(&f, path.c_str(), CORFFL_WRITE) != 0)
        return false;
    CorFflControl(&f, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_WORDS, 0, nullptr);
    const LONG rc = CorFflWriteRows(&f, px.data(), kH);
    return CorFflClose(&f) == 0 && rc == 0;
}

bool readTiff(const std::string& path, std::vector<uint16_t>& px)
{
    CorFflFile f {};
    f.module = "pxftif32.dll";
    if (CorFflOpen(&f, path.c_str(), CORFFL_READ) != 0)
        return false;
    CorFflControl(&f, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_WORDS, 0, nullptr);
    const LONG rc = CorFflReadRows(&f, px.data(), kH);
    CorFflClose(&f);
    return rc == 0;
}

void plainRead(const std::string& path, std::vector<uint8_t>& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    size_t got = 0;
    ssize_t n = 0;
    while (fd >= 0 && got < bytes.size() && (n = ::read(fd, bytes.data() + got, bytes.size() - got)) > 0)
        got += size_t(n);
    if (fd >= 0)
        ::close(fd);
}

void plainWrite(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    size_t put = 0;
    ssize_t n = 0;
    while (fd >= 0 && put < bytes.size() && (n = ::write(fd, bytes.data() + put, bytes.size() - put)) > 0)
        put += size_t(n);
    if (fd >= 0) {
        ::fsync(fd); // our writes sync before their rename: so does the floor
        ::close(fd);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string dir = (std::filesystem::temp_directory_path() / "vtfilebench").string();
    std::filesystem::create_directories(dir);
    const std::string raw = dir + "/raw.tif", lzw = dir + "/lzw.tif", out = dir + "/out.tif";
    const std::string copy = dir + "/copy.tif", plain = dir + "/plain.bin";

    const std::vector<uint16_t> px = picture();
    if (!writeTiff(raw, px, CORFFL_COMP_NONE) || !writeTiff(lzw, px, CORFFL_COMP_LZW)) {
        std::fprintf(stderr, "filebench: cannot write %s\n", dir.c_str());
        return 1;
    }
    std::vector<uint16_t> back(px.size());
    if (!readTiff(raw, back) || back != px || !readTiff(lzw, back) || back != px) {
        std::fprintf(stderr, "filebench: the files do not read back as written\n");
        return 1;
    }
    const auto rawBytes = std::filesystem::file_size(raw), lzwBytes = std::filesystem::file_size(lzw);
    std::vector<uint8_t> bytes(rawBytes);
    std::vector<uint8_t> lzwFile(lzwBytes);
    plainRead(lzw, lzwFile);

    auto run = [](const std::string& command) {
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "filebench: %s failed\n", command.c_str());
    };
    const bool haveTiffcp = std::system("command -v tiffcp >/dev/null 2>&1") == 0;
    std::vector<std::function<void()>> bodies = {
        [&] { plainRead(raw, bytes); },
        [&] { readTiff(raw, back); },
        [&] { readTiff(lzw, back); },
        [&] { plainWrite(plain, bytes); },
        [&] { writeTiff(out, px, CORFFL_COMP_NONE); },
        [&] { writeTiff(out, px, CORFFL_COMP_LZW); },
    };
    if (haveTiffcp) {
        bodies.push_back([&] { run("tiffcp -c none '" + raw + "' '" + copy + "'"); });
        bodies.push_back([&] { run("tiffcp -c lzw '" + raw + "' '" + copy + "'"); });
    }
    const auto f = benchstats::timeInTurn(runs, bodies);

    const double mb = double(rawBytes) / (1 << 20);
    std::printf("4096 x 4096 16-bit grey TIFF (%.0f MB; LZW %.1f MB), %d rounds: median (min-max) ms\n", mb,
        double(lzwBytes) / (1 << 20), runs);
    std::printf("  %-34s %s\n", "plain read of the file's bytes", benchstats::show(f[0]).c_str());
    std::printf("  %-34s %s   x%.2f of the plain read\n", "read, uncompressed", benchstats::show(f[1]).c_str(),
        f[1].median / f[0].median);
    std::printf("  %-34s %s   x%.2f\n", "read, LZW", benchstats::show(f[2]).c_str(), f[2].median / f[0].median);
    std::printf("  %-34s %s\n", "plain write of the same bytes", benchstats::show(f[3]).c_str());
    std::printf("  %-34s %s   x%.2f of the plain write\n", "write, uncompressed", benchstats::show(f[4]).c_str(),
        f[4].median / f[3].median);
    std::printf("  %-34s %s   x%.2f\n", "write, LZW", benchstats::show(f[5]).c_str(), f[5].median / f[3].median);
    if (haveTiffcp) {
        std::printf("  %-34s %s\n", "tiffcp copy, uncompressed", benchstats::show(f[6]).c_str());
        std::printf("  %-34s %s\n", "tiffcp copy to LZW", benchstats::show(f[7]).c_str());
    }
    std::filesystem::remove_all(dir);
    return 0;
}
