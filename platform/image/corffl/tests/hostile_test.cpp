// The TIFF module against files that lie: headers declaring strips, tiles
// and images far larger than the file holds must be refused before the
// memory is taken, and large honest strips must read back without a copy of
// the whole strip.
#include "corffl.h"
#include "vtimg/threadpool.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string hostileDir()
{
    const char* base = std::getenv("VISTREL_RUNTIME_DIR");
    const std::string dir = std::string(base ? base : "/tmp") + "/corffl_hostile";
    (void)std::system(("mkdir -p '" + dir + "'").c_str());
    return dir;
}

// One IFD entry of a classic little-endian TIFF whose value fits its field.
struct Entry {
    uint16_t tag, type;
    uint32_t value;
};

// A classic TIFF: header, one IFD of `entries` (SHORT or LONG, count 1), then
// `data`.  The value kDataOffset stands for the offset of `data`.
constexpr uint32_t kDataOffset = 0xFFFFFFFF;

std::string rawTiff(std::vector<Entry> entries, const std::string& data)
{
    const uint32_t dataOffset = 8 + 2 + 12 * uint32_t(entries.size()) + 4;
    std::string out("II*\0\x08\0\0\0", 8);
    auto put16 = [&](uint16_t v) { out += char(v & 0xFF), out += char(v >> 8); };
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    };
    put16(uint16_t(entries.size()));
    for (const Entry& e : entries) {
        put16(e.tag);
        put16(e.type);
        put32(1);
        const uint32_t v = e.value == kDataOffset ? dataOffset : e.value;
        if (e.type == TIFF_SHORT) {
            put16(uint16_t(v));
            put16(0);
        } else {
            put32(v);
        }
    }
    put32(0);
    return out + data;
}

// Entries of a grey image (tags in ascending order, as TIFF wants).
std::vector<Entry> greyStrip(uint32_t w, uint32_t h, uint16_t bits, uint16_t compression, uint32_t count)
{
    return {
        {TIFFTAG_IMAGEWIDTH, TIFF_LONG, w},
        {TIFFTAG_IMAGELENGTH, TIFF_LONG, h},
        {TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, bits},
        {TIFFTAG_COMPRESSION, TIFF_SHORT, compression},
        {TIFFTAG_PHOTOMETRIC, TIFF_SHORT, PHOTOMETRIC_MINISBLACK},
        {TIFFTAG_STRIPOFFSETS, TIFF_LONG, kDataOffset},
        {TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, 1},
        {TIFFTAG_ROWSPERSTRIP, TIFF_LONG, h},
        {TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, count},
    };
}

std::vector<Entry> stripAt(std::vector<Entry> entries, uint32_t offset)
{
    for (Entry& e : entries)
        if (e.tag == TIFFTAG_STRIPOFFSETS)
            e.value = offset;
    return entries;
}

// The same image as CMYK with LZW, which goes through libtiff's RGBA reader.
std::vector<Entry> cmyk(std::vector<Entry> entries)
{
    for (Entry& e : entries) {
        if (e.tag == TIFFTAG_PHOTOMETRIC)
            e.value = PHOTOMETRIC_SEPARATED;
        if (e.tag == TIFFTAG_SAMPLESPERPIXEL)
            e.value = 4;
        if (e.tag == TIFFTAG_COMPRESSION)
            e.value = COMPRESSION_LZW;
    }
    return entries;
}

std::vector<Entry> greyTiled(uint32_t w, uint32_t h, uint16_t bits, uint32_t tile, uint32_t count)
{
    return {
        {TIFFTAG_IMAGEWIDTH, TIFF_LONG, w},
        {TIFFTAG_IMAGELENGTH, TIFF_LONG, h},
        {TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, bits},
        {TIFFTAG_COMPRESSION, TIFF_SHORT, COMPRESSION_NONE},
        {TIFFTAG_PHOTOMETRIC, TIFF_SHORT, PHOTOMETRIC_MINISBLACK},
        {TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, 1},
        {TIFFTAG_TILEWIDTH, TIFF_LONG, tile},
        {TIFFTAG_TILELENGTH, TIFF_LONG, tile},
        {TIFFTAG_TILEOFFSETS, TIFF_LONG, kDataOffset},
        {TIFFTAG_TILEBYTECOUNTS, TIFF_LONG, count},
    };
}

#if defined(__SANITIZE_ADDRESS__)
#define VT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VT_ADDRESS_SANITIZER 1
#endif
#endif

// Opens and reads every row of `path` in a child process whose address
// space is capped at 1 GB (not under AddressSanitizer, whose shadow memory
// needs far more address space; its allocator still fails the huge
// requests the cap is there to catch); answers the child's result, or -1 when the child
// did not end by itself (a crash, or an abort on a failed allocation).
int readInCappedChild(const std::string& path)
{
    const pid_t child = fork();
    if (child == 0) {
#ifndef VT_ADDRESS_SANITIZER
        rlimit cap {1ul << 30, 1ul << 30};
        setrlimit(RLIMIT_AS, &cap);
#endif
        CorFflFile f {};
        f.module = "pxftif32.dll";
        LONG rc = CorFflOpen(&f, path.c_str(), CORFFL_READ);
        if (rc == 0) {
            LONG rowBytes = 0;
            rc = CorFflControl(&f, CORFFL_CTL_ROW_BYTES, 0, 0, &rowBytes);
            std::vector<uint8_t> row(size_t(rowBytes > 0 ? rowBytes : 1));
            for (LONG y = 0; rc == 0 && y < f.height; ++y)
                rc = CorFflReadRows(&f, row.data(), 1);
            CorFflClose(&f);
        }
        _exit(int(rc));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

// A 200-byte file declaring 32768-pixel tiles or a 40000 x 40000 strip made
// the module reserve gigabytes before the first byte of pixels was read.
TEST(CorFflHostile, regression_declared_sizes_beyond_the_file)
{
    const std::string pixels(64, '\x55');
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"tile_far_beyond_image", rawTiff(greyTiled(64, 64, 8, 32768, 64), pixels)},
        {"huge_image_in_one_tile", rawTiff(greyTiled(30000, 30000, 16, 32768, 64), pixels)},
        {"huge_uncompressed_strip", rawTiff(greyStrip(40000, 40000, 8, COMPRESSION_NONE, 64), pixels)},
        {"huge_lzw_strip", rawTiff(greyStrip(40000, 40000, 8, COMPRESSION_LZW, 64), pixels)},
        {"huge_deflate_strip", rawTiff(greyStrip(30000, 30000, 16, COMPRESSION_ADOBE_DEFLATE, 64), pixels)},
        {"cmyk_tile_far_beyond_image", rawTiff(cmyk(greyTiled(64, 64, 8, 16384, 64)), pixels)},
        {"strip_past_the_end", rawTiff(stripAt(greyStrip(1000, 1000, 8, COMPRESSION_LZW, 64), 1u << 30), pixels)},
    };
    for (const Case& c : cases) {
        const std::string path = hostileDir() + "/" + c.name + ".tif";
        std::ofstream(path, std::ios::binary) << c.content;
        const int rc = readInCappedChild(path);
        EXPECT_GT(rc, 0) << c.name << ": refused with a file error, not a crash";
        EXPECT_NE(rc, CORFFL_ERR_NO_MEMORY) << c.name << ": refused before allocating";
        EXPECT_LT(c.content.size(), 400u);
    }
    // The honest small file the cases were made from reads.
    const std::string good = hostileDir() + "/good.tif";
    std::ofstream(good, std::ios::binary) << rawTiff(greyStrip(8, 8, 8, COMPRESSION_NONE, 64), pixels);
    EXPECT_EQ(readInCappedChild(good), 0);
}

// A strip of 9 MB is decoded a row at a time: rows come back exact, in
// order and after a seek back.
TEST(CorFflHostile, LargeStripsReadRowByRow)
{
    constexpr uint32_t w = 3000, h = 3000;
    for (uint16_t compression : {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE}) {
        SCOPED_TRACE(compression);
        const std::string path = hostileDir() + "/large" + std::to_string(compression) + ".tif";
        TIFF* t = TIFFOpen(path.c_str(), "w");
        ASSERT_TRUE(t);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
        std::vector<uint8_t> row(w);
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x)
                row[x] = uint8_t(x * 7 + y * 3);
            ASSERT_EQ(TIFFWriteScanline(t, row.data(), y, 0), 1);
        }
        TIFFClose(t);

        CorFflFile f {};
        f.module = "pxftif32.dll";
        ASSERT_EQ(CorFflOpen(&f, path.c_str(), CORFFL_READ), 0);
        std::vector<uint8_t> all(size_t(w) * h);
        ASSERT_EQ(CorFflReadRows(&f, all.data(), 1000), 0);
        ASSERT_EQ(CorFflReadRows(&f, all.data() + 1000 * w, h - 1000), 0);
        size_t wrong = 0;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                wrong += all[size_t(y) * w + x] != uint8_t(x * 7 + y * 3);
        EXPECT_EQ(wrong, 0u);
        ASSERT_EQ(CorFflSeekRow(&f, 10), 0);
        ASSERT_EQ(CorFflReadRows(&f, row.data(), 1), 0);
        EXPECT_EQ(row[5], uint8_t(5 * 7 + 10 * 3));
        CorFflClose(&f);
    }
}

// A file open for reading is read, not mapped: a mapping costs as much
// memory again as the file.
TEST(CorFflHostile, regression_open_does_not_map_the_file)
{
    const std::string path = hostileDir() + "/unmapped.tif";
    std::ofstream(path, std::ios::binary) << rawTiff(greyStrip(8, 8, 8, COMPRESSION_NONE, 64), std::string(64, '\x11'));
    CorFflFile f {};
    f.module = "pxftif32.dll";
    ASSERT_EQ(CorFflOpen(&f, path.c_str(), CORFFL_READ), 0);
    std::ifstream maps("/proc/self/maps");
    const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("unmapped.tif"), std::string::npos);
    CorFflClose(&f);
}

// Uncompressed rows in one run are read straight from the file: with pread
// on the pool's threads, through mapped windows of a few megabytes on one.
// Either way the rows are the file's bytes and the span the module reports
// is their lowest and highest sample, whatever the run's offset in the file
// (odd ones included) and however the image ends against the windows.
TEST(CorFflHostile, RowsInOneRunComeBackAsStoredOnOneThreadAndOnMany)
{
    struct Case {
        const char* name;
        uint32_t width, height;
        uint16_t bits;
        uint32_t padding; // bytes between the directory and the run
    };
    const Case cases[] = {
        {"16-bit, even offset", 1501, 1800, 16, 0},
        {"16-bit, odd offset", 1501, 1800, 16, 1},
        {"8-bit, odd offset", 2999, 1500, 8, 3},
        {"16-bit, less than a window", 100, 30, 16, 0},
    };
    struct DefaultThreadsAfter {
        ~DefaultThreadsAfter() { vtimg::setPoolThreads(0); }
    } restore;
    const std::string path = hostileDir() + "/onerun.tif";
    unsigned seed = 99;
    for (const Case& c : cases) {
        const size_t bytes = size_t(c.width) * c.height * (c.bits / 8);
        std::string data(bytes, '\0');
        for (char& b : data)
            b = char(((seed = seed * 1103515245u + 12345u) >> 16) & 0xFF);
        if (c.bits == 16)
            for (size_t i = 1; i < bytes; i += 2)
                data[i] = char(0x10 + (uint8_t(data[i]) % 0xC0)); // samples 0x1000 .. 0xCFFF
        uint32_t lowest = UINT32_MAX, highest = 0;
        for (size_t i = 0; i < bytes; i += c.bits / 8) {
            const uint32_t v = c.bits == 8 ? uint8_t(data[i]) : uint32_t(uint8_t(data[i]) | uint8_t(data[i + 1]) << 8);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        const std::vector<Entry> entries = greyStrip(c.width, c.height, c.bits, COMPRESSION_NONE, uint32_t(bytes));
        const uint32_t offset = 8 + 2 + 12 * uint32_t(entries.size()) + 4 + c.padding;
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            << rawTiff(stripAt(entries, offset), std::string(c.padding, '\0') + data);
        for (const int pass : {0, 1, 2}) {
            const int threads = pass == 0 ? 0 : 1;
            if (pass == 2) {
                // The file's cache dropped and read again a page at a time,
                // backwards: held in small pages, it maps in many faults.
                const int fd = ::open(path.c_str(), O_RDONLY);
                ASSERT_GE(fd, 0);
                ::fsync(fd);
                ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
                ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
                char page[4096];
                for (off_t at = off_t(bytes + offset) / 4096 * 4096; at >= 0; at -= 4096)
                    ASSERT_GE(::pread(fd, page, sizeof page, at), 0);
                ::close(fd);
            }
            SCOPED_TRACE(std::string(c.name)
                + (pass == 0        ? ", the pool's threads"
                        : pass == 1 ? ", one thread"
                                    : ", one thread, small pages"));
            vtimg::setPoolThreads(threads);
            CorFflFile f {};
            f.module = "pxftif32.dll";
            ASSERT_EQ(CorFflOpen(&f, path.c_str(), CORFFL_READ), 0);
            std::string rows(bytes, '\x55');
            EXPECT_EQ(CorFflReadRows(&f, rows.data(), f.height), 0);
            EXPECT_TRUE(rows == data);
            LONG span[2] = {-1, -1};
            EXPECT_EQ(CorFflControl(&f, CORFFL_CTL_SAMPLE_SPAN, 0, 0, span), 0);
            EXPECT_EQ(span[0], LONG(lowest));
            EXPECT_EQ(span[1], LONG(highest));
            CorFflClose(&f);
        }
    }
}

// A file cut short by another program after it was opened: reading its
// rows fails with an error, never a crash (past its end a mapped window has
// no pages) nor rows that read as zeros, on one thread and on many; and the
// next file reads whole.
TEST(CorFflHostile, regression_file_cut_short_while_open_fails_the_read)
{
    constexpr uint32_t w = 2048, h = 1536;
    const size_t bytes = size_t(w) * h * 2;
    const std::string data(bytes, '\x21');
    const std::string path = hostileDir() + "/cut.tif";
    const std::string file = rawTiff(greyStrip(w, h, 16, COMPRESSION_NONE, uint32_t(bytes)), data);
    struct DefaultThreadsAfter {
        ~DefaultThreadsAfter() { vtimg::setPoolThreads(0); }
    } restore;
    for (const int threads : {0, 1})
        for (const size_t cut : {file.size() / 2, file.size() - 100, size_t(5) << 20}) {
            SCOPED_TRACE(
                std::to_string(cut) + (threads ? " bytes left, one thread" : " bytes left, the pool's threads"));
            vtimg::setPoolThreads(threads);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
            CorFflFile f {};
            f.module = "pxftif32.dll";
            ASSERT_EQ(CorFflOpen(&f, path.c_str(), CORFFL_READ), 0);
            ASSERT_EQ(::truncate(path.c_str(), off_t(cut)), 0);
            std::string rows(bytes, '\0');
            EXPECT_EQ(CorFflReadRows(&f, rows.data(), f.height), CORFFL_ERR_CORRUPT);
            CorFflClose(&f);

            std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
            ASSERT_EQ(CorFflOpen(&f, path.c_str(), CORFFL_READ), 0);
            EXPECT_EQ(CorFflReadRows(&f, rows.data(), f.height), 0);
            EXPECT_TRUE(rows == data);
            CorFflClose(&f);
        }
}

// Files damaged at random bytes: every open and read ends with a result,
// never a crash, and a failure is one of the library's codes.
TEST(CorFflHostile, RandomlyDamagedFilesNeverCrash)
{
    struct Source {
        const char* name;
        uint16_t bits, samples, photometric, compression;
        bool tiled;
    };
    const Source sources[] = {
        {"grey_lzw", 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, false},
        {"rgb_deflate_tiled", 8, 3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, true},
        {"bits_g4", 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, false},
        {"grey16_packbits", 16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS, false},
        {"cmyk", 8, 4, PHOTOMETRIC_SEPARATED, COMPRESSION_NONE, false},
        {"palette4", 4, 1, PHOTOMETRIC_PALETTE, COMPRESSION_NONE, true},
    };
    const std::string dir = hostileDir();
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
    for (const Source& src : sources) {
        const std::string base = dir + "/" + src.name + ".tif";
        TIFF* t = TIFFOpen(base.c_str(), "w");
        ASSERT_TRUE(t);
        constexpr uint32_t w = 48, h = 40;
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, src.bits);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, src.samples);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, src.photometric);
        TIFFSetField(t, TIFFTAG_COMPRESSION, src.compression);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        if (src.photometric == PHOTOMETRIC_PALETTE) {
            std::vector<uint16_t> map(16);
            for (int i = 0; i < 16; ++i)
                map[i] = uint16_t(i * 4369);
            TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
        }
        const size_t rowBytes = (size_t(w) * src.samples * src.bits + 7) / 8;
        if (src.tiled) {
            TIFFSetField(t, TIFFTAG_TILEWIDTH, 16u);
            TIFFSetField(t, TIFFTAG_TILELENGTH, 16u);
            std::vector<uint8_t> tile(TIFFTileSize(t));
            for (size_t i = 0; i < tile.size(); ++i)
                tile[i] = uint8_t(i * 7);
            for (uint32_t i = 0; i < TIFFNumberOfTiles(t); ++i)
                TIFFWriteEncodedTile(t, i, tile.data(), tmsize_t(tile.size()));
        } else {
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 8u);
            std::vector<uint8_t> row(rowBytes);
            for (uint32_t y = 0; y < h; ++y) {
                for (size_t i = 0; i < row.size(); ++i)
                    row[i] = uint8_t(i * 5 + y * (y % 3));
                TIFFWriteScanline(t, row.data(), y, 0);
            }
        }
        TIFFClose(t);

        std::ifstream in(base, std::ios::binary);
        const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (int round = 0; round < 150; ++round) {
            std::string bad = good;
            const int hits = 1 + int(next() % 8);
            for (int i = 0; i < hits; ++i) {
                // Mostly the header and the directory, where a byte decides sizes.
                const size_t at = next() % 4 ? next() % std::min<size_t>(bad.size(), 300) : next() % bad.size();
                bad[at] = char(next() & 0xFF);
            }
            if (round % 10 == 9)
                bad.resize(next() % bad.size());
            const std::string path = dir + "/damaged.tif";
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bad;
            CorFflFile f {};
            f.module = "pxftif32.dll";
            LONG rc = CorFflOpen(&f, path.c_str(), CORFFL_READ);
            if (rc == 0) {
                LONG rowBytesOut = 0;
                CorFflControl(&f, CORFFL_CTL_ROW_BYTES, 0, 0, &rowBytesOut);
                std::vector<uint8_t> row(size_t(std::max<LONG>(rowBytesOut, 1)));
                BYTE palette[768];
                CorFflControl(&f, CORFFL_CTL_PALETTE, 0, 0, palette);
                for (LONG y = 0; rc == 0 && y < f.height && y < 100000; ++y)
                    rc = CorFflReadRows(&f, row.data(), 1);
                CorFflClose(&f);
            }
            EXPECT_GE(rc, 0) << src.name << " round " << round;
            EXPECT_LE(rc, CORFFL_ERR_NO_DESCRIPTOR) << src.name << " round " << round;
        }
    }
}
