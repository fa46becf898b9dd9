// Generators of the sets of frame files the readers' tests open: Leica LEI
// series (the block file and raw frames), PerkinElmer TIM sets (the
// description and a frame file a group), and Olympus OIF folders (the
// ".oif" text, property texts and frame TIFF files written with libtiff).
// Their pixels say which frame file they came from. Only the standard
// library and libtiff are needed, so that the dialog tests can make sets
// too.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace frame_sets {

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A new one-page grey TIFF of `bits` a sample, one strip, opened for
// writing with libtiff (null when it cannot be made); `sampleFormat`, when
// not 0, written as the sample format.
inline TIFF* openGreyTiff(const std::string& path, int width, int height, int bits, int sampleFormat = 0)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return nullptr;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    if (sampleFormat)
        TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, sampleFormat);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    return tif;
}

// A one-page grey TIFF of 8 or 16 bits written with libtiff, the sample at
// (x, y) given by `sample` (cut to 8 bits for 8-bit pages), in strips of
// `rowsPerStrip` rows (0: one strip); false when it could not be written.
template<typename Sample>
bool writeGreyTiff(const std::string& path, int width, int height, int bits, Sample sample, int rowsPerStrip = 0)
{
    TIFF* tif = openGreyTiff(path, width, height, bits);
    if (!tif)
        return false;
    if (rowsPerStrip > 0)
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    bool ok = true;
    std::vector<uint8_t> row(static_cast<size_t>(width) * (bits > 8 ? 2 : 1));
    for (int y = 0; y < height && ok; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint16_t v = static_cast<uint16_t>(sample(x, y));
            if (bits > 8)
                std::memcpy(&row[static_cast<size_t>(x) * 2], &v, 2);
            else
                row[static_cast<size_t>(x)] = static_cast<uint8_t>(v);
        }
        ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

} // namespace frame_sets

namespace lei_test {

// Little-endian bytes of a .lei file.
struct Bytes {
    std::string b;
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b += static_cast<char>(v >> (8 * i) & 0xFF);
    }
    void f64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            b += static_cast<char>(bits >> (8 * i) & 0xFF);
    }
    void fixed(const std::string& s, size_t chars)
    {
        for (size_t i = 0; i < chars; ++i) {
            b += i < s.size() ? s[i] : '\0';
            b += '\0';
        }
    }
    void counted(const std::string& s)
    {
        u32(static_cast<uint32_t>(s.size()));
        fixed(s, s.size());
    }
};

struct Dim {
    std::string name; // "x", "ch", ...
    uint32_t size;
    std::string extent, origin;
};

struct Attribute {
    uint32_t type;
    std::string description, value;
    double number;
};

// A series: the .lei file and its raw 16-bit frames, frame F holding
// 100 F + 10 y + x.
struct Series {
    uint32_t version = 0x24000000;
    std::string extension = "raw";
    uint32_t width = 4, height = 3, bits = 16, samples = 1;
    uint32_t imageCount = 0; // 0: the product of the dimensions after x, y
    std::vector<Dim> dims;
    std::vector<Attribute> attributes;
    uint32_t attributeStride = 272;
    std::vector<std::string> stamps;
    bool cycle = false; // the second list points back at itself
    bool writeFrames = true;

    uint32_t images() const
    {
        if (imageCount)
            return imageCount;
        uint32_t n = 1;
        for (size_t i = 2; i < dims.size(); ++i)
            n *= dims[i].size;
        return n;
    }
    static std::string frameName(uint32_t f) { return "s_" + std::to_string(1000 + f) + ".raw"; }

    std::string leiBytes() const
    {
        std::vector<std::pair<uint32_t, std::string>> blocks;
        const uint32_t L = 10;
        Bytes b10;
        b10.u32(0), b10.u32(0), b10.u32(L), b10.counted(extension);
        blocks.emplace_back(10, b10.b);
        Bytes b15;
        b15.u32(images()), b15.u32(width), b15.u32(height), b15.u32(bits), b15.u32(samples);
        // A count beyond 64 images is damage the tests make: its names are
        // not all written.
        for (uint32_t f = 0; f < images() && f < 64; ++f)
            b15.fixed(frameName(f), L);
        blocks.emplace_back(15, b15.b);
        if (!dims.empty()) {
            Bytes b20;
            for (int i = 0; i < 4; ++i)
                b20.u32(0);
            b20.counted("4095"), b20.counted("0"), b20.counted("");
            b20.u32(0), b20.u32(static_cast<uint32_t>(dims.size()));
            for (const Dim& d : dims) {
                const uint32_t code = static_cast<uint8_t>(d.name[0])
                    | (d.name.size() > 1 ? static_cast<uint32_t>(static_cast<uint8_t>(d.name[1])) << 16 : 0);
                b20.u32(code), b20.u32(d.size), b20.u32(0), b20.counted(d.extent), b20.counted(d.origin);
            }
            b20.counted(""), b20.counted("");
            blocks.emplace_back(20, b20.b);
        }
        if (!attributes.empty()) {
            Bytes b30;
            b30.u32(0), b30.u32(attributeStride), b30.u32(0), b30.u32(0);
            b30.u32(static_cast<uint32_t>(attributes.size())), b30.u32(0);
            for (const Attribute& a : attributes) {
                const size_t start = b30.b.size();
                b30.fixed("attr", 64), b30.fixed(a.description, 32), b30.fixed(a.value, 32);
                b30.u32(a.type), b30.u32(0), b30.f64(a.number);
                b30.b.resize(start + attributeStride, '\0');
            }
            blocks.emplace_back(30, b30.b);
        }
        if (!stamps.empty()) {
            Bytes b40;
            b40.u32(1), b40.u32(0);
            b40.b.append(12, '\0');
            b40.u32(static_cast<uint32_t>(stamps.size()));
            for (const std::string& s : stamps)
                b40.fixed(s, 32);
            blocks.emplace_back(40, b40.b);
        }
        // Header, first list, a second list reached through tag 0 holding
        // an empty tag 60 block, then the blocks.
        Bytes out;
        const uint32_t firstList = 16;
        const uint32_t firstListBytes = 4 + 8 * static_cast<uint32_t>(blocks.size() + 1);
        const uint32_t secondList = firstList + firstListBytes;
        const uint32_t secondListBytes = 4 + 16;
        uint32_t at = secondList + secondListBytes;
        out.u32(0), out.u32(0x016033F0), out.u32(version), out.u32(firstList);
        std::vector<uint32_t> offsets;
        out.u32(static_cast<uint32_t>(blocks.size() + 1));
        for (const auto& [tag, body] : blocks) {
            out.u32(tag), out.u32(at);
            offsets.push_back(at);
            at += 16 + static_cast<uint32_t>(body.size());
        }
        out.u32(0), out.u32(secondList);
        out.u32(2);
        out.u32(60), out.u32(at);
        out.u32(0), out.u32(cycle ? secondList : 0);
        for (const auto& [tag, body] : blocks) {
            out.u32(tag), out.u32(0), out.u32(0), out.u32(0);
            out.b += body;
        }
        out.u32(60), out.u32(0), out.u32(0), out.u32(0);
        out.u32(0), out.u32(0);
        for (int i = 0; i < 4; ++i)
            out.counted("t");
        return out.b;
    }

    std::string write(const std::string& dir, const std::string& name = "series.lei") const
    {
        frame_sets::writeBytes(dir + "/" + name, leiBytes());
        if (writeFrames)
            for (uint32_t f = 0; f < images() && f < 64; ++f) {
                std::string bytes;
                for (uint32_t y = 0; y < height; ++y)
                    for (uint32_t x = 0; x < width; ++x) {
                        const uint32_t v = 100 * f + 10 * y + x;
                        bytes += static_cast<char>(v & 0xFF);
                        if (bits > 8)
                            bytes += static_cast<char>(v >> 8 & 0xFF);
                    }
                frame_sets::writeBytes(dir + "/" + frameName(f), bytes);
            }
        return dir + "/" + name;
    }
};

inline Series channelsThenZ()
{
    Series s;
    s.dims
        = {{"x", 4, "0.0004 m", "0 m"}, {"y", 3, "0.0003 m", "0 m"}, {"ch", 3, "3 ", "0 "}, {"z", 4, "2 m", "0.5 m"}};
    return s;
}

} // namespace lei_test

namespace frame_sets::tim {

// The 8-bit samples of group g of a set: 10 g + i, pixel i row by row.
inline std::vector<uint8_t> groupSamples(int g, int width, int height)
{
    std::vector<uint8_t> v;
    for (int i = 0; i < width * height; ++i)
        v.push_back(static_cast<uint8_t>(10 * g + i));
    return v;
}

// dir/name.tim of `groups` groups of one 8-bit channel each, width x height
// pixels, and its frame files name.<group + groups + 1, in hexadecimal>,
// each a 6-byte header and the group's samples. Returns the description's
// path.
inline std::string writeSet(const std::string& dir, const std::string& name, int groups, int width, int height)
{
    std::string text
        = std::to_string(2 * groups) + "\r\n" + std::to_string(width) + "\r\n" + std::to_string(height) + "\r\n";
    for (int g = 0; g < groups; ++g)
        text += "0 0 group\r\n";
    for (int g = 0; g < groups; ++g)
        text += std::to_string(g) + " 8 0 ch" + std::to_string(g) + "\r\n";
    frame_sets::writeBytes(dir + "/" + name + ".tim", text);
    for (int g = 0; g < groups; ++g) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%x", g + groups + 1);
        const std::vector<uint8_t> s = groupSamples(g, width, height);
        frame_sets::writeBytes(dir + "/" + name + suffix, "HEADER" + std::string(s.begin(), s.end()));
    }
    return dir + "/" + name + ".tim";
}

} // namespace frame_sets::tim

namespace frame_sets::oif {

// The sample of file frame k (channel k % channels, plane k / channels).
inline uint16_t pixel(int k, int x, int y)
{
    return static_cast<uint16_t>(1000 * k + 10 * y + x);
}

inline bool writeFrameTiff(const std::string& path, int width, int height, int k)
{
    return writeGreyTiff(path, width, height, 16, [k](int x, int y) { return pixel(k, x, y); });
}

// dir/cells.oif and its folder cells.oif.files of `channels` x `planes`
// 16-bit frames of 12 valid bits, width x height pixels, the file frames
// listed channel by channel within a plane. Returns the ".oif" path, or ""
// when a frame file could not be written.
inline std::string writeSet(const std::string& dir, int width, int height, int channels, int planes)
{
    const std::string files = dir + "/cells.oif.files";
    std::filesystem::create_directories(files);
    const auto framePty = [&](int k) {
        return "cells.oif.files/s_C00" + std::to_string(k % channels + 1) + "Z00" + std::to_string(k / channels + 1)
            + ".pty";
    };
    std::string t;
    t += "[Axis 0 Parameters Common]\r\nAxisCode=\"X\"\r\nMaxSize=" + std::to_string(width) + "\r\n";
    t += "[Axis 2 Parameters Common]\r\nAxisCode=\"C\"\r\nMaxSize=" + std::to_string(channels) + "\r\n";
    t += "[Axis 3 Parameters Common]\r\nAxisCode=\"Z\"\r\nMaxSize=" + std::to_string(planes)
        + "\r\nStartPosition=1000.0\r\nEndPosition=3000.0\r\nPixUnit=\"nm\"\r\n";
    t += "[Reference Image Parameter]\r\nImageWidth=" + std::to_string(width)
        + "\r\nImageHeight=" + std::to_string(height)
        + "\r\nImageDepth=2\r\nWidthConvertValue=0.2\r\nHeightConvertValue=0.25\r\nWidthUnit=\"um\"\r\n"
          "ValidBitCounts=12\r\n";
    t += "[ProfileSaveInfo]\r\n";
    for (int k = 0; k < channels * planes; ++k)
        t += "IniFileName" + std::to_string(k) + "=" + framePty(k) + "\r\n";
    frame_sets::writeBytes(dir + "/cells.oif", t);
    for (int k = 0; k < channels * planes; ++k) {
        const std::string pty = dir + "/" + framePty(k);
        frame_sets::writeBytes(pty,
            "[Axis 2 Parameters]\r\nNumber=" + std::to_string(k % channels + 1)
                + "\r\n[Axis 3 Parameters]\r\nNumber=" + std::to_string(k / channels + 1));
        if (!writeFrameTiff(pty.substr(0, pty.size() - 4) + ".tif", width, height, k))
            return "";
    }
    return dir + "/cells.oif";
}

} // namespace frame_sets::oif
