// Olympus sets made by the tests: the folder form (the ".oif" text, the
// frame TIFF files written with libtiff, the property texts and colour
// tables) with pixels known by construction, file frame k holding
// 1000 k + 10 y + x; the same set packed into a compound file by the storage
// layer's writer; and the compound file's streams as Python's olefile
// reads them, to check the packing apart from our reader.
#pragma once

#include "format_support.h"
#include "frame_sets.h"

#include "vtstorage/storage.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace oif_sets {

using format_test::writeFile;

inline uint16_t pixel(int k, int x, int y)
{
    return static_cast<uint16_t>(1000 * k + 10 * y + x);
}

inline bool writeTiff(const std::string& path, int width, int height, bool deep, int k)
{
    return frame_sets::writeGreyTiff(path, width, height, deep ? 16 : 8, [k](int x, int y) { return pixel(k, x, y); });
}

// Entry i: red i, green 255 - i, blue 40 (channel + 1), at i x 1024 bytes
// after the marker line.
inline std::string lutBytes(int channel)
{
    std::string bytes = "[ColorLUTData]\r\n";
    std::string data(256 * 1024, '\0');
    for (int i = 0; i < 256; ++i) {
        const uint32_t v = static_cast<uint32_t>(i) << 16 | static_cast<uint32_t>(255 - i) << 8
            | static_cast<uint32_t>(40 * (channel + 1));
        std::memcpy(&data[static_cast<size_t>(i) * 1024], &v, 4);
    }
    return bytes + data;
}

struct OifSet {
    int width = 5, height = 4, channels = 2, planes = 3;
    int depth = 2;
    std::string validBits = "12";
    std::vector<bool> luts {true, true};
    std::string dyes[2] = {"Alexa488", "none"};
    // Changes to the written texts and files before they are written.
    std::function<void(std::string& text)> editText;
    std::function<void(const std::string& folder)> afterWrite;

    std::string framePty(int k) const
    {
        return "cells.oif.files/s_C00" + std::to_string(k % channels + 1) + "Z00" + std::to_string(k / channels + 1)
            + ".pty";
    }

    std::string write(const std::string& dir) const
    {
        const std::string files = dir + "/cells.oif.files";
        std::filesystem::create_directories(files);
        std::string t;
        t += "[Axis 0 Parameters Common]\r\nAxisCode=\"X\"\r\nMaxSize=" + std::to_string(width) + "\r\n";
        t += "[Axis 2 Parameters Common]\r\nAxisCode=\"C\"\r\nMaxSize=" + std::to_string(channels) + "\r\n";
        t += "[Axis 3 Parameters Common]\r\nAxisCode=\"Z\"\r\nMaxSize=" + std::to_string(planes)
            + "\r\nStartPosition=1000.0\r\nEndPosition=3000.0\r\nPixUnit=\"nm\"\r\n";
        t += "[Reference Image Parameter]\r\nImageWidth=" + std::to_string(width)
            + "\r\nImageHeight=" + std::to_string(height) + "\r\nImageDepth=" + std::to_string(depth)
            + "\r\nWidthConvertValue=0.2\r\nHeightConvertValue=0.25\r\nWidthUnit=\"um\"\r\nValidBitCounts=" + validBits
            + "\r\n";
        for (int c = 0; c < channels && c < 2; ++c)
            t += "[Channel " + std::to_string(c + 1) + " parameters]\r\nDyeName=\"" + dyes[c] + "\"\r\n";
        t += "[ProfileSaveInfo]\r\n";
        for (int c = 0; c < channels && c < 2; ++c)
            t += "LutFileName" + std::to_string(c) + "=cells.oif.files\\s_LUT" + std::to_string(c + 1) + ".lut\r\n";
        for (int k = 0; k < channels * planes; ++k)
            t += "IniFileName" + std::to_string(k) + "=" + framePty(k) + "\r\n";
        if (editText)
            editText(t);
        writeFile(dir + "/cells.oif", t);
        for (int c = 0; c < channels && c < 2; ++c)
            if (luts[static_cast<size_t>(c)])
                writeFile(files + "/s_LUT" + std::to_string(c + 1) + ".lut", lutBytes(c));
        for (int k = 0; k < channels * planes; ++k) {
            const std::string pty = dir + "/" + framePty(k);
            writeFile(pty,
                "[Acquisition Parameters Comm]\r\nMagnification=60000\r\nObjectiveLens NAValue=1400\r\n"
                "[Axis 2 Parameters]\r\nNumber="
                    + std::to_string(k % channels + 1)
                    + "\r\n[Axis 3 Parameters]\r\nNumber=" + std::to_string(k / channels + 1));
            EXPECT_TRUE(writeTiff(pty.substr(0, pty.size() - 4) + ".tif", width, height, depth >= 2, k));
        }
        if (afterWrite)
            afterWrite(files);
        return dir + "/cells.oif";
    }
};

// A compound file's tree: streams of the root and sub-storages of streams.
using Streams = std::vector<std::pair<std::string, std::string>>;
struct PackedStorage {
    std::string name;
    Streams streams;
};
struct PackedTree {
    Streams streams;
    std::vector<PackedStorage> storages;
};

inline bool writeStreams(vtstg::Storage& storage, const Streams& streams)
{
    for (const auto& [name, bytes] : streams) {
        std::unique_ptr<vtstg::Stream> stream = storage.createStream(name);
        if (!stream || stream->write(bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size()))
            return false;
    }
    return true;
}

// The tree written to `path` by the storage layer's writer.
inline bool writeTree(const std::string& path, const PackedTree& tree)
{
    std::string error;
    std::unique_ptr<vtstg::Storage> root = vtstg::Storage::create(path, &error);
    if (!root) {
        ADD_FAILURE() << path << ": " << error;
        return false;
    }
    if (!writeStreams(*root, tree.streams))
        return false;
    for (const PackedStorage& s : tree.storages) {
        std::unique_ptr<vtstg::Storage> sub = root->createStorage(s.name);
        if (!sub || !writeStreams(*sub, s.streams))
            return false;
    }
    return root->commit();
}

// The folder form's set (written in `dir`) as a compound file's tree:
// "OIBInfo.txt" naming the main text's stream, the sub-storage and its
// streams (frames in file order, then colour tables, then property texts).
inline PackedTree treeOfSet(const std::string& dir, const OifSet& set)
{
    std::string info = "[OibSaveInfo]\r\nMainFileName=cells.oif\r\nStorage00001=cells.oif.files\r\n";
    std::vector<std::string> names;
    const int frames = set.channels * set.planes;
    for (int k = 0; k < frames; ++k)
        names.push_back(set.framePty(k).substr(16, 10) + ".tif");
    for (int c = 0; c < set.channels; ++c)
        if (set.luts[static_cast<size_t>(c)])
            names.push_back("s_LUT" + std::to_string(c + 1) + ".lut");
    for (int k = 0; k < frames; ++k)
        names.push_back(set.framePty(k).substr(16));
    int n = 2;
    for (const std::string& name : names)
        info += "Stream" + std::to_string(10000 + n++) + "=" + name + "\r\n";
    PackedTree tree;
    tree.streams = {{"OIBInfo.txt", info}, {"cells.oif", format_test::readFile(dir + "/cells.oif")}};
    tree.storages.push_back({"Storage00001", {}});
    for (const std::string& name : names)
        tree.storages[0].streams.emplace_back(name, format_test::readFile(dir + "/cells.oif.files/" + name));
    return tree;
}

// ---- olefile

inline bool olefileAvailable()
{
    static const bool available = std::system("/usr/bin/python3 -c \"import olefile\" >/dev/null 2>&1") == 0;
    return available;
}

// The streams ("storage/name" to bytes) and storages of a compound file as
// olefile reads them; `ok` false when the script failed.
struct OleListing {
    bool ok = false;
    std::map<std::string, std::string> streams;
    std::set<std::string> storages;
    std::string said;
};

inline OleListing olefileListing(const std::string& path, const std::string& scratch)
{
    static const char kScript[] = R"(import os, sys, olefile
ole = olefile.OleFileIO(sys.argv[1])
out = sys.argv[2]
with open(os.path.join(out, "list.txt"), "w") as index:
    for i, entry in enumerate(ole.listdir(streams=True, storages=False)):
        with open(os.path.join(out, "%d.bin" % i), "wb") as f:
            f.write(ole.openstream(entry).read())
        index.write("stream\t%d\t%s\n" % (i, "/".join(entry)))
    for entry in ole.listdir(streams=False, storages=True):
        index.write("storage\t-\t%s\n" % "/".join(entry))
ole.close()
print("listed")
)";
    OleListing listing;
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    writeFile(scratch + "/list.py", kScript);
    listing.said = format_test::commandOutput(
        "/usr/bin/python3 '" + scratch + "/list.py' '" + path + "' '" + scratch + "' 2>&1");
    if (listing.said.find("listed") == std::string::npos)
        return listing;
    const std::string index = format_test::readFile(scratch + "/list.txt");
    size_t pos = 0;
    while (pos < index.size()) {
        const size_t end = index.find('\n', pos);
        const std::string line = index.substr(pos, end - pos);
        pos = end == std::string::npos ? index.size() : end + 1;
        const size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        if (t1 == std::string::npos || t2 == std::string::npos)
            return listing;
        const std::string kind = line.substr(0, t1), number = line.substr(t1 + 1, t2 - t1 - 1),
                          name = line.substr(t2 + 1);
        if (kind == "stream")
            listing.streams[name] = format_test::readFile(scratch + "/" + number + ".bin");
        else
            listing.storages.insert(name);
    }
    listing.ok = true;
    return listing;
}

// Checks that olefile finds exactly the tree's storages and streams, each
// with its bytes.
inline void expectOlefileReads(const std::string& path, const PackedTree& tree, const std::string& scratch)
{
    SCOPED_TRACE(path);
    const OleListing listing = olefileListing(path, scratch);
    ASSERT_TRUE(listing.ok) << listing.said;
    std::map<std::string, std::string> streams;
    std::set<std::string> storages;
    for (const auto& [name, bytes] : tree.streams)
        streams[name] = bytes;
    for (const PackedStorage& s : tree.storages) {
        storages.insert(s.name);
        for (const auto& [name, bytes] : s.streams)
            streams[s.name + "/" + name] = bytes;
    }
    EXPECT_EQ(listing.storages, storages);
    std::set<std::string> listed, written;
    for (const auto& entry : listing.streams)
        listed.insert(entry.first);
    for (const auto& entry : streams)
        written.insert(entry.first);
    ASSERT_EQ(listed, written);
    for (const auto& [name, bytes] : streams) {
        const std::string& read = listing.streams.at(name);
        EXPECT_EQ(read.size(), bytes.size()) << name;
        EXPECT_TRUE(read == bytes) << name << ": the bytes differ";
    }
}

// The tree packed into `path`; when olefile is at hand its reading of the
// file is checked against the tree.
inline bool packTree(const std::string& path, const PackedTree& tree)
{
    if (!writeTree(path, tree))
        return false;
    if (olefileAvailable())
        expectOlefileReads(path, tree, path + ".olefile");
    return true;
}

} // namespace oif_sets
