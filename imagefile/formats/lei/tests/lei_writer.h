// A generator of Leica LEI series for the reader's tests: the block file
// and raw frames whose pixels say which file they came from.
#pragma once

#include "format_support.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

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
        format_test::writeFile(dir + "/" + name, leiBytes());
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
                format_test::writeFile(dir + "/" + frameName(f), bytes);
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
