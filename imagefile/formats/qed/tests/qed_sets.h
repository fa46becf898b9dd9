// QED Imaging sets written by the tests: TIFF planes written with libtiff
// whose pixels say which channel, z, time point and result they hold, and
// result, image manager, z-stack, experiment and colour set files written
// field by field in either byte order.
#pragma once

#include "format_support.h"
#include "frame_sets.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace qed_sets {

using format_test::writeFile;

// The value a plane's pixel (x, 0) holds.
inline uint8_t planeValue(int channel, int z, int t, int result, int x)
{
    return static_cast<uint8_t>(channel * 100 + result * 50 + t * 20 + z * 4 + x);
}

// A 12-bit plane holds 16 times the 8-bit value plus 7.
inline int sample12(uint8_t value)
{
    return value * 16 + 7;
}

// An 8-bit plane, or a 12-bit one (samples packed two in three bytes, most
// significant bits first, as TIFF packs them).
inline bool writePlane(
    const std::string& path, int width, int height, int channel, int z, int t, int result, int bits = 8)
{
    TIFF* tif = frame_sets::openGreyTiff(path, width, height, bits);
    if (!tif)
        return false;
    bool ok = true;
    std::vector<uint8_t> row(static_cast<size_t>((width * bits + 7) / 8));
    for (int y = 0; y < height && ok; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < width; ++x) {
            const uint8_t v = planeValue(channel, z, t, result, x);
            if (bits == 8) {
                row[static_cast<size_t>(x)] = v;
                continue;
            }
            const int s = sample12(v);
            const size_t at = static_cast<size_t>(x / 2 * 3);
            if (x % 2 == 0) {
                row[at] = static_cast<uint8_t>(s >> 4);
                row[at + 1] = static_cast<uint8_t>((s & 0xF) << 4);
            } else {
                row[at + 1] = static_cast<uint8_t>(row[at + 1] | s >> 8);
                row[at + 2] = static_cast<uint8_t>(s & 0xFF);
            }
        }
        ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

// Little- or big-endian fields into a byte string.
struct Writer {
    std::string bytes;
    bool big = false;
    void put(size_t at, uint64_t v, int width)
    {
        for (int i = 0; i < width; ++i)
            bytes[at + static_cast<size_t>(big ? width - 1 - i : i)] = static_cast<char>(v >> (8 * i) & 0xFF);
    }
    void u32(size_t at, uint32_t v) { put(at, v, 4); }
    void u16(size_t at, uint16_t v) { put(at, v, 2); }
    void f32(size_t at, float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        put(at, v, 4);
    }
    void f64(size_t at, double d)
    {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        put(at, v, 8);
    }
    void text(size_t at, const std::string& s) { bytes.replace(at, s.size(), s); }
};

struct ChannelSlot {
    std::string name; // the whole 33-byte slot name, "cells_DAPI"
    int emission = 0, excitation = 0;
    int red = 0, green = 0, blue = 0;
};

// One result: "<stem>.qrs", "<stem>_ImgMgr.mgr", "<stem>_3D.Q3D" and the
// planes, in `dir` (or in "<stem> Data" when dataFolder).
struct ResultSet {
    bool big = false;
    int width = 5, height = 2, bits = 8;
    int times = 2, z = 3;
    int managerChannels = 2;
    bool several = true;
    bool dataFolder = false;
    uint32_t version = 4, managerVersion = 4;
    bool dashed = false;
    std::vector<ChannelSlot> slots = {{"cells_DAPI", 461, 358, 0, 0, 255}, {"cells_FITC", 519, 495, 0, 255, 0}};
    bool writeZStack = true;
    int missingPlane = -1; // index into the written planes
    size_t resultBytes = 2896;
    size_t zStackBytes = 0; // 0: the right size
    size_t managerBytes = 0;
    std::string operator1 = "Ada", operator2 = "Lovelace", comment = "No comment";

    std::string base(const std::string& dir, const std::string& stem) const
    {
        return dataFolder ? dir + "/" + stem + " Data/" + stem : dir + "/" + stem;
    }

    std::string qrs() const
    {
        Writer w {std::string(resultBytes, '\0'), big};
        w.text(0, big ? "rslt" : "tlsr");
        w.u32(4, version);
        w.text(44, operator1);
        w.text(300, operator2);
        w.text(556, comment);
        if (resultBytes > 1174) {
            w.bytes[858] = several ? 1 : 0;
            w.bytes[1174] = dataFolder ? 1 : 0;
        }
        return w.bytes;
    }

    // The little-endian offset `at` in the file's order.
    size_t m(size_t at) const { return big && at >= 88 ? at - 16 : at; }

    std::string manager() const
    {
        Writer w {std::string(big ? 5520 : 5536, '\0'), big};
        w.u32(4, managerVersion);
        w.u32(20, static_cast<uint32_t>(times));
        w.u32(m(88), static_cast<uint32_t>(managerChannels));
        w.u32(m(116), static_cast<uint32_t>(width));
        w.u32(m(120), static_cast<uint32_t>(height));
        w.u32(m(128), static_cast<uint32_t>(bits));
        w.u32(m(5328), static_cast<uint32_t>(z));
        w.f32(m(5512), 40.0f);
        w.f32(m(5520), 1.3f);
        w.f32(m(5524), 1.515f);
        for (size_t s = 0; s < slots.size() && s < 16; ++s) {
            const ChannelSlot& c = slots[s];
            const size_t nameAt = managerVersion == 4 ? 4240 + 33 * s : 3728 + 64 * s;
            w.text(m(nameAt), c.name);
            // The name template: the name then the z numbering.
            w.text(m(145 + 256 * s), c.name + (dashed ? "0" : "-"));
            w.u16(m(4768 + 6 * s), static_cast<uint16_t>(c.red << 8));
            w.u16(m(4768 + 6 * s + 2), static_cast<uint16_t>(c.green << 8));
            w.u16(m(4768 + 6 * s + 4), static_cast<uint16_t>(c.blue << 8));
            w.u16(m(5332 + 2 * s), static_cast<uint16_t>(c.emission));
            w.u16(m(5364 + 2 * s), static_cast<uint16_t>(c.excitation));
        }
        if (managerBytes)
            w.bytes.resize(managerBytes);
        return w.bytes;
    }

    std::string zStack() const
    {
        Writer w {std::string(zStackBytes ? zStackBytes : (big ? 1456 : 1464), '\0'), big};
        w.u32(4, 0);  // step mode
        w.u32(28, 2); // multiplier
        w.u32(32, static_cast<uint32_t>(z));
        w.f64(40, 0.25); // step factor A
        w.f64(48, 9.0);  // step factor B (unused)
        w.f64(56, 10.0); // origin A
        w.f64(64, 99.0); // origin B (unused)
        if (w.bytes.size() > 888) {
            w.bytes[886] = 1;
            w.bytes[888] = 1;
        }
        return w.bytes;
    }

    std::string zName(int zi) const
    {
        char t[16];
        std::snprintf(t, sizeof t, dashed ? "-%03d" : "%04d", zi + 1);
        std::string s = t;
        if (!dashed)
            for (size_t i = 0; i + 1 < s.size() && s[i] == '0'; ++i)
                s[i] = '-';
        return s;
    }
    std::string tName(int ti) const
    {
        char t[16];
        std::snprintf(t, sizeof t, dashed ? "-%05d" : "%05d", ti + 1);
        std::string s = t;
        if (!dashed)
            for (size_t i = 0; i + 1 < s.size() && s[i] == '0'; ++i)
                s[i] = '-';
        return s;
    }

    // Writes the result; the path of its ".qrs".
    std::string write(const std::string& dir, const std::string& stem = "cells", int result = 0) const
    {
        const std::string b = base(dir, stem);
        std::filesystem::create_directories(std::filesystem::path(b).parent_path());
        writeFile(dir + "/" + stem + ".qrs", qrs());
        writeFile(b + "_ImgMgr.mgr", manager());
        if (writeZStack)
            writeFile(b + "_3D.Q3D", zStack());
        int k = 0;
        const int channels = several ? managerChannels : 1;
        for (int c = 0; c < channels; ++c)
            for (int ti = 0; ti < times; ++ti)
                for (int zi = 0; zi < z; ++zi, ++k) {
                    if (k == missingPlane)
                        continue;
                    std::string name = b;
                    if (several)
                        name += "_" + slots[static_cast<size_t>(c)].name.substr(6);
                    if (z > 1)
                        name += zName(zi);
                    name += tName(ti);
                    EXPECT_TRUE(writePlane(name + ".tif", width, height, c, zi, ti, result, bits == 12 ? 12 : 8))
                        << name;
                }
        return dir + "/" + stem + ".qrs";
    }
};

// ---- colour sets: six slots, each used when it names a file
struct ColourSlot {
    std::string file; // "" an unused slot
    int red = 0, green = 0, blue = 0;
};

// Little-endian 6,840 bytes; big-endian 6,828 with the fields after the
// composite flag 4 bytes earlier.
inline std::string colourSetBytes(const std::vector<ColourSlot>& slots, bool composite, bool big)
{
    Writer w {std::string(big ? 6828 : 6840, '\0'), big};
    w.text(0, big ? "Qcol" : "locQ");
    for (size_t s = 0; s < slots.size(); ++s) {
        if (slots[s].file.empty())
            continue;
        w.bytes[52 + s] = 1;
        w.text(3744 + 256 * s - (big ? 4 : 0), slots[s].file);
        w.u16(16 + 6 * s, static_cast<uint16_t>(slots[s].red << 8));
        w.u16(16 + 6 * s + 2, static_cast<uint16_t>(slots[s].green << 8));
        w.u16(16 + 6 * s + 4, static_cast<uint16_t>(slots[s].blue << 8));
    }
    w.bytes[2204] = composite ? 1 : 0;
    return w.bytes;
}

// An experiment listing the results (names with their extension) with the
// operator's name in two parts and the comment.
inline std::string experimentBytes(const std::vector<std::string>& results, const std::string& first = "",
    const std::string& second = "", const std::string& comment = "")
{
    std::string exp(1176 + 2049 * 64 * 3, '\0');
    exp.replace(0, 4, "wpxe");
    exp[4] = 2;
    exp.replace(44, first.size(), first);
    exp.replace(300, second.size(), second);
    exp.replace(556, comment.size(), comment);
    for (size_t r = 0; r < results.size(); ++r)
        exp.replace(1176 + 64 * r, results[r].size(), results[r]);
    return exp;
}

// Two results of one plane, well0001 and well0002, each in its data
// folder (result r's samples by planeValue of result r).
inline void writeTwoResults(const std::string& dir)
{
    for (int r = 0; r < 2; ++r) {
        ResultSet set;
        set.z = 1;
        set.several = false;
        set.dataFolder = true;
        set.writeZStack = false;
        set.write(dir, r == 0 ? "well0001" : "well0002", r);
    }
}

} // namespace qed_sets
