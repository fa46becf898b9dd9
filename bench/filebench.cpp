// filebench: reads and writes a 4096 x 4096 16-bit grey TIFF through the
// file-format library and its TIFF module, uncompressed and LZW, beside
// plain reads and writes of the same bytes (the floor: the file's bytes
// moved once through the page cache) and beside tiffcp copying the file
// (libtiff's own tool: a reference, run as a program, so it includes its
// start).  The operations and their floors take turns in every round.
// Reads of the same file marked with orientation 3 (rows mirrored) and 6
// (rows are the picture's columns: the module turns the whole image at the
// first read) show what loading such files upright costs.  All single
// threaded.
//
//   filebench [runs]        median, min and max of `runs` rounds (default 5)
#include "corffl.h"
#include "corimg.h"

#include "bench_stats.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A copy of a little-endian TIFF of one directory with its Orientation
// (tag 274, SHORT) set to `value`.
bool withOrientation(const std::string& from, const std::string& to, uint16_t value)
{
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    const int fd = ::open(to.c_str(), O_RDWR);
    if (error || fd < 0)
        return false;
    uint8_t head[8] = {};
    uint16_t count = 0;
    bool done = ::pread(fd, head, 8, 0) == 8 && head[0] == 'I';
    uint32_t ifd = 0;
    std::memcpy(&ifd, head + 4, 4);
    done = done && ::pread(fd, &count, 2, ifd) == 2;
    for (uint16_t i = 0; done && i < count; ++i) {
        uint8_t entry[12];
        if (::pread(fd, entry, 12, ifd + 2 + 12 * i) != 12)
            break;
        if (entry[0] == 274 % 256 && entry[1] == 274 / 256) {
            ::close(fd);
            const int out = ::open(to.c_str(), O_RDWR);
            const bool ok = out >= 0 && ::pwrite(out, &value, 2, ifd + 2 + 12 * i + 8) == 2;
            if (out >= 0)
                ::close(out);
            return ok;
        }
    }
    ::close(fd);
    return false;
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
    const std::string mirrored = dir + "/mirrored.tif", turned = dir + "/turned.tif";
    if (!withOrientation(raw, mirrored, 3) || !withOrientation(raw, turned, 6)) {
        std::fprintf(stderr, "filebench: cannot mark the orientation\n");
        return 1;
    }
    // The first read of a turned file, with the file's bytes already cached.
    plainRead(turned, bytes);
    const double turnedCold = benchstats::msOf([&] { readTiff(turned, back); });
    const bool haveTiffcp = std::system("command -v tiffcp >/dev/null 2>&1") == 0;
    std::vector<std::function<void()>> bodies = {
        [&] { plainRead(raw, bytes); },
        [&] { readTiff(raw, back); },
        [&] { readTiff(lzw, back); },
        [&] { plainWrite(plain, bytes); },
        [&] { writeTiff(out, px, CORFFL_COMP_NONE); },
        [&] { writeTiff(out, px, CORFFL_COMP_LZW); },
        [&] { readTiff(mirrored, back); },
        [&] { readTiff(turned, back); },
    };
    if (haveTiffcp) {
        bodies.push_back([&] { run("tiffcp -c none '" + raw + "' '" + copy + "'"); });
        bodies.push_back([&] { run("tiffcp -c lzw '" + raw + "' '" + copy + "'"); });
    }
    const auto f = benchstats::timeInTurn(runs, bodies);

    const double mb = double(rawBytes) / (1 << 20);
    std::printf("4096 x 4096 16-bit grey TIFF (%.0f MB; LZW %.1f MB), 1 thread, %d rounds: median (min-max) ms\n", mb,
        double(lzwBytes) / (1 << 20), runs);
    std::printf("  %-34s %s\n", "plain read of the file's bytes", benchstats::show(f[0]).c_str());
    std::printf("  %-34s %s   x%.2f of the plain read\n", "read, uncompressed", benchstats::show(f[1]).c_str(),
        f[1].median / f[0].median);
    std::printf("  %-34s %s   x%.2f\n", "read, LZW", benchstats::show(f[2]).c_str(), f[2].median / f[0].median);
    std::printf("  %-34s %s\n", "plain write of the same bytes", benchstats::show(f[3]).c_str());
    std::printf("  %-34s %s   x%.2f of the plain write\n", "write, uncompressed", benchstats::show(f[4]).c_str(),
        f[4].median / f[3].median);
    std::printf("  %-34s %s   x%.2f\n", "write, LZW", benchstats::show(f[5]).c_str(), f[5].median / f[3].median);
    std::printf("  %-34s %s   x%.2f of the plain read\n", "read, orientation 3 (mirrored)",
        benchstats::show(f[6]).c_str(), f[6].median / f[0].median);
    std::printf("  %-34s %s   x%.2f\n", "read, orientation 6 (turned)", benchstats::show(f[7]).c_str(),
        f[7].median / f[0].median);
    std::printf("  %-34s %.1f\n", "read, orientation 6, first (cold)", turnedCold);
    if (haveTiffcp) {
        std::printf("  %-34s %s\n", "tiffcp copy, uncompressed", benchstats::show(f[8]).c_str());
        std::printf("  %-34s %s\n", "tiffcp copy to LZW", benchstats::show(f[9]).c_str());
    }
    std::filesystem::remove_all(dir);
    return 0;
}
