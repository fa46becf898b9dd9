// Test helpers shared by the small format modules' tests: images read and
// written through CORFFL32, deterministic patterns, the golden-file table.
#ifndef PXFTEST_H
#define PXFTEST_H

#include "corffl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace pxftest {

inline std::string tempDir(const std::string& name)
{
    const char* base = std::getenv("VISTREL_RUNTIME_DIR");
    const std::string dir = std::string(base ? base : "/tmp") + "/" + name;
    (void)std::system(("mkdir -p '" + dir + "'").c_str());
    return dir;
}

// An image as the library delivers it: one byte a sample, colour as RGB.
struct Image {
    LONG width = 0, height = 0, model = CORFFL_MODEL_GREY, compression = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette = std::vector<uint8_t>(768, 0);
    size_t rowBytes() const { return size_t(width) * (model == CORFFL_MODEL_RGB ? 3 : 1); }
};

// A pattern that touches every value a class can hold, with odd sizes in
// mind: bilevel 0/255, grey and palette 0..255, colour three independent
// ramps.
inline Image pattern(LONG model, LONG width, LONG height, unsigned seed = 1)
{
    Image im;
    im.model = model, im.width = width, im.height = height;
    im.pixels.resize(im.rowBytes() * size_t(height));
    uint32_t s = seed * 2654435761u + 12345;
    for (size_t i = 0; i < im.pixels.size(); ++i) {
        // Runs and noise, so that encoders meet both.
        if ((i / 7) % 3 == 0)
            s = s * 1103515245u + 12345;
        im.pixels[i] = uint8_t(s >> 16);
        if (model == CORFFL_MODEL_BILEVEL)
            im.pixels[i] = (im.pixels[i] & 1) ? 255 : 0;
    }
    for (int i = 0; i < 768; ++i)
        im.palette[i] = uint8_t(i * 37 + seed);
    return im;
}

inline LONG readImage(const char* module, const std::string& path, Image& im)
{
    CorFflFile f {};
    f.module = module;
    LONG rc = CorFflOpen(&f, path.c_str(), CORFFL_READ);
    if (rc != 0)
        return rc;
    im.width = f.width, im.height = f.height, im.model = f.colorModel, im.compression = f.compression;
    LONG rowBytes = 0;
    rc = CorFflControl(&f, CORFFL_CTL_ROW_BYTES, 0, 0, &rowBytes);
    if (rc == 0 && size_t(rowBytes) != im.rowBytes())
        rc = CORFFL_ERR_PARAMETER;
    im.pixels.assign(im.rowBytes() * size_t(im.height), 0);
    for (LONG y = 0; rc == 0 && y < im.height; ++y)
        rc = CorFflReadRows(&f, im.pixels.data() + size_t(y) * im.rowBytes(), 1);
    if (rc == 0 && im.model == CORFFL_MODEL_PALETTE)
        rc = CorFflControl(&f, CORFFL_CTL_PALETTE, 0, 0, im.palette.data());
    const LONG closed = CorFflClose(&f);
    return rc ? rc : closed;
}

// Writes an image through the library: bilevel rows go as packed bits
// (1 = white), as the save dispatcher hands them.
inline LONG writeImage(const char* module, const std::string& path, const Image& im, LONG compression, LONG dpi = 0)
{
    CorFflFile f {};
    f.module = module;
    f.width = im.width, f.height = im.height, f.colorModel = im.model;
    f.bitsPerSample = im.model == CORFFL_MODEL_BILEVEL ? 1 : 8;
    f.compression = compression;
    LONG rc = CorFflOpen(&f, path.c_str(), CORFFL_WRITE);
    if (rc != 0)
        return rc;
    if (im.model == CORFFL_MODEL_PALETTE)
        rc = CorFflControl(&f, CORFFL_CTL_PALETTE, 0, 0, const_cast<uint8_t*>(im.palette.data()));
    if (rc == 0 && dpi > 0) {
        CorFflControl(&f, CORFFL_CTL_RESOLUTION, 1, 0, &dpi);
        CorFflControl(&f, CORFFL_CTL_RESOLUTION, 2, 0, &dpi);
    }
    std::vector<uint8_t> row;
    for (LONG y = 0; rc == 0 && y < im.height; ++y) {
        const uint8_t* src = im.pixels.data() + size_t(y) * im.rowBytes();
        if (im.model == CORFFL_MODEL_BILEVEL) {
            row.assign((size_t(im.width) + 7) / 8, 0);
            for (LONG x = 0; x < im.width; ++x)
                if (src[x])
                    row[size_t(x) >> 3] |= uint8_t(0x80 >> (x & 7));
            src = row.data();
        }
        rc = CorFflWriteRows(&f, src, 1);
    }
    const LONG closed = CorFflClose(&f);
    return rc ? rc : closed;
}

// The delivered pixels with palette indices replaced by their colours:
// what a file shows, whatever order its writer gave the palette.
inline std::vector<uint8_t> shown(const Image& im)
{
    if (im.model != CORFFL_MODEL_PALETTE)
        return im.pixels;
    std::vector<uint8_t> out;
    out.reserve(im.pixels.size() * 3);
    for (uint8_t v : im.pixels)
        out.insert(out.end(), im.palette.begin() + v * 3, im.palette.begin() + v * 3 + 3);
    return out;
}

inline uint64_t fnv1a(const std::vector<uint8_t>& bytes)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes)
        h = (h ^ b) * 0x100000001b3ull;
    return h;
}

inline std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeAll(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The golden files of a module: each line of data/golden.txt names a file
// made by another program, its width, height, delivered colour model and
// the FNV-1a checksum of its shown pixels (grey bytes, or R,G,B).  A file
// listed but missing is a failure.
inline void checkGoldenFiles(const char* module, const std::string& dataDir)
{
    std::ifstream table(dataDir + "/golden.txt");
    ASSERT_TRUE(table) << "no golden table in " << dataDir;
    std::string line;
    int checked = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name, sum;
        LONG width = 0, height = 0, model = 0;
        fields >> name >> width >> height >> model >> sum;
        SCOPED_TRACE(name);
        Image im;
        ASSERT_EQ(readImage(module, dataDir + "/" + name, im), 0);
        EXPECT_EQ(im.width, width);
        EXPECT_EQ(im.height, height);
        EXPECT_EQ(im.model, model);
        char hex[20];
        const std::vector<uint8_t> pixels = shown(im);
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a(pixels)));
        EXPECT_EQ(hex, sum);
        if (hex != sum) {
            // What was read, for a person to look at.
            const bool grey = im.model == CORFFL_MODEL_GREY || im.model == CORFFL_MODEL_BILEVEL;
            const std::string out = tempDir("golden-failures") + "/" + name + (grey ? ".pgm" : ".ppm");
            std::ofstream f(out, std::ios::binary);
            f << (grey ? "P5\n" : "P6\n") << im.width << " " << im.height << "\n255\n";
            f.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
            ADD_FAILURE() << "the pixels read are in " << out;
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// Round trip: what is written reads back exactly (palette images compared
// by their shown colours and their palette).
inline void expectRoundTrip(const char* module, const std::string& path, const Image& im, LONG compression)
{
    ASSERT_EQ(writeImage(module, path, im, compression), 0);
    Image back;
    ASSERT_EQ(readImage(module, path, back), 0);
    EXPECT_EQ(back.width, im.width);
    EXPECT_EQ(back.height, im.height);
    EXPECT_EQ(back.model, im.model);
    EXPECT_TRUE(back.pixels == im.pixels) << "pixels differ";
    if (im.model == CORFFL_MODEL_PALETTE) {
        EXPECT_TRUE(back.palette == im.palette) << "palette differs";
    }
}

// Sizes of one class of image, for a table of round trips: written with
// the compression the table names for all, or with their own.
struct Shape {
    LONG model, width, height;
};
struct CompressedShape {
    LONG model, compression, width, height;
};

inline void expectRoundTrips(
    const char* module, const std::string& path, std::span<const Shape> cases, LONG compression)
{
    for (const Shape& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " " << c.width << "x" << c.height);
        expectRoundTrip(module, path, pattern(c.model, c.width, c.height), compression);
    }
}

inline void expectRoundTrips(const char* module, const std::string& path, std::span<const CompressedShape> cases)
{
    for (const CompressedShape& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " comp " << c.compression << " " << c.width << "x"
                                        << c.height);
        expectRoundTrip(module, path, pattern(c.model, c.width, c.height), c.compression);
    }
}

// A damaged file and the error reading it gives.
struct Bad {
    const char* name;
    std::string bytes;
    LONG expected;
};

// Each damaged file, written at `path` in turn, fails to read with its error.
inline void expectReadErrors(const char* module, const std::string& path, std::span<const Bad> cases)
{
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.name);
        writeAll(path, b.bytes);
        Image im;
        EXPECT_EQ(readImage(module, path, im), b.expected);
    }
}

} // namespace pxftest

#endif
