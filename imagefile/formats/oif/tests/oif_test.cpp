// The Olympus folder form: sets generated here (the ".oif" text, the frame
// TIFF files written with libtiff, the property texts and colour tables),
// with pixels known by construction: file frame k holds 1000 k + 10 y + x.
#include "format_support.h"
#include "load_probe.h"

#include "formats.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace oif_reader_test {

using format_test::freshDir;
using format_test::handleMark;
using format_test::heard;
using format_test::imagesAliveAfter;
using format_test::loadCapturing;
using format_test::mainWindow;
using format_test::pixelsOf;
using format_test::writeFile;

constexpr LONG kZ = -880, kTable = -926, kChannelName = -878, kAperture = -877, kTime = -863;

uint16_t pixel(int k, int x, int y)
{
    return static_cast<uint16_t>(1000 * k + 10 * y + x);
}

bool writeTiff(const std::string& path, int width, int height, bool deep, int k)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, deep ? 16 : 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        std::vector<uint8_t> row(static_cast<size_t>(width) * (deep ? 2 : 1));
        for (int x = 0; x < width; ++x) {
            const uint16_t v = pixel(k, x, y);
            if (deep)
                std::memcpy(&row[static_cast<size_t>(x) * 2], &v, 2);
            else
                row[static_cast<size_t>(x)] = static_cast<uint8_t>(v);
        }
        ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

// Entry i: red i, green 255 - i, blue 40 (channel + 1), at i x 1024 bytes
// after the marker line.
std::string lutBytes(int channel)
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

double frameDouble(CORIMG image, int frame, LONG tag)
{
    double v = NAN;
    if (CorImgGetFrameData(image, tag, frame, &v) != 0)
        return NAN;
    return v;
}

std::string frameText(CORIMG image, int frame, LONG tag)
{
    LONG size = 0;
    if (CorImgGetFrameDataSize(image, tag, frame, &size) != 0 || size <= 0)
        return "<none>";
    std::string text(static_cast<size_t>(size), '\0');
    CorImgGetFrameData(image, tag, frame, text.data());
    return text.c_str();
}

// The frame's colour table, empty when it has none.
std::vector<uint8_t> frameTable(CORIMG image, int frame)
{
    void* table = nullptr;
    LONG size = 0;
    if (CorImgGetFrameDataSize(image, kTable, frame, &size) != 0 || size != static_cast<LONG>(sizeof table))
        return {};
    CorImgGetFrameData(image, kTable, frame, &table);
    if (!table)
        return {};
    const auto* p = static_cast<const uint8_t*>(table);
    return std::vector<uint8_t>(p, p + 768);
}

class OifTest : public testing::Test {
protected:
    void SetUp() override
    {
        mainWindow();
        dir = freshDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    std::string dir;
};

// 2 channels x 3 planes stored with the channel fastest: channel 1's
// planes, then channel 2's; Z from 1000 to 3000 nm gives 1, 2, 3 um.
TEST_F(OifTest, ChannelsThenPlanesWithTagsTablesAndRange)
{
    heard() = format_test::Heard {};
    const OifSet set;
    const std::string path = set.write(dir);
    const CORIMG image = format_test::load(path);
    ASSERT_GE(image, 0);
    EXPECT_EQ(format_test::imageType(image), IMC_GRAY16);
    EXPECT_EQ(format_test::imageSize(image), std::make_pair(5, 4));
    ASSERT_EQ(format_test::frameCount(image), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const int channel = i / 3, plane = i % 3;
        const int k = plane * 2 + channel;
        const std::vector<double> px = pixelsOf(image, i);
        ASSERT_EQ(px.size(), 20u);
        EXPECT_EQ(px[0], pixel(k, 0, 0));
        EXPECT_EQ(px[19], pixel(k, 4, 3));
        EXPECT_NEAR(frameDouble(image, i, kZ), plane + 1.0, 1e-9);
        EXPECT_NEAR(frameDouble(image, i, kAperture), 1.4, 1e-9);
        EXPECT_NEAR(frameDouble(image, i, -862), 60.0, 1e-9);
        EXPECT_EQ(frameText(image, i, kChannelName), channel == 0 ? "Alexa488" : "Channel 2");
        const std::vector<uint8_t> table = frameTable(image, i);
        ASSERT_EQ(table.size(), 768u);
        EXPECT_EQ(table[10], 10);
        EXPECT_EQ(table[256 + 10], 245);
        EXPECT_EQ(table[512 + 10], 40 * (channel + 1));
    }
    COR_DISPLAY_RANGE range {};
    CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &range);
    EXPECT_EQ(range.low, 0);
    EXPECT_EQ(range.high, 4095);
    EXPECT_EQ(heard().calibrationsOffered, 1);
    OPXCAL cal = OpxCalGetSpatial(image);
    ASSERT_NE(cal, nullptr);
    char name[OPXCAL_TEXT_SIZE] = {}, unit[OPXCAL_TEXT_SIZE] = {};
    double w = 0, h = 0;
    OpxCalSpatialAttr(cal, OPXCAL_SP_NAME, 0, 0, name);
    OpxCalSpatialAttr(cal, OPXCAL_SP_UNIT, 0, 0, unit);
    OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, 0, 0, &w);
    OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, 1, 0, &h);
    EXPECT_STREQ(name, "cells");
    EXPECT_STREQ(unit, "um");
    EXPECT_DOUBLE_EQ(w, 0.2);
    EXPECT_DOUBLE_EQ(h, 0.25);
    CorImgFree(image);

    ImageInfoRecord info {};
    ASSERT_EQ(GetOlympusOifFileInfo(mainWindow(), path.c_str(), &info), 1);
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, 4);
    EXPECT_EQ(info.imageClass, IMC_GRAY16);
    EXPECT_EQ(info.bits, 16);
    EXPECT_EQ(info.frameCount, 6);
    EXPECT_EQ(info.rangeMax, 65535.0);
    EXPECT_EQ(info.resX, 3780);
    EXPECT_EQ(IsOlympusOifMultiFrame(path.c_str()), 1);
    EXPECT_EQ(StdFileLoadSelection()->TotalImages, 6);
    const LONG mark = handleMark();
    EXPECT_EQ(LoadOlympusOifPreview(mainWindow(), path.c_str(), nullptr, 0, 0, 10, 8), 0);
    EXPECT_EQ(imagesAliveAfter(mark), 0);
}

// Layouts: frame order, type and the display range by ValidBitCounts;
// a channel whose table file is missing gets no table.
TEST_F(OifTest, LayoutsTable)
{
    struct Case {
        const char* name;
        std::function<void(OifSet&)> edit;
        std::vector<int> order; // file frame of each output frame
        LONG type;
        int displayHigh; // -1: not checked
        std::vector<bool> tables;
    };
    const Case cases[] = {
        {"one channel",
            [](OifSet& s) {
                s.channels = 1;
                s.luts = {true};
            },
            {0, 1, 2}, IMC_GRAY16, 4095, {true, true, true}},
        {"three planes, two channels", [](OifSet&) {}, {0, 2, 4, 1, 3, 5}, IMC_GRAY16, 4095,
            {true, true, true, true, true, true}},
        {"8-bit",
            [](OifSet& s) {
                s.depth = 1;
                s.validBits = "8";
            },
            {0, 2, 4, 1, 3, 5}, IMC_GRAY, -1, {true, true, true, true, true, true}},
        {"first table missing",
            [](OifSet& s) {
                s.luts = {false, true};
            },
            {0, 2, 4, 1, 3, 5}, IMC_GRAY16, 4095, {false, false, false, true, true, true}},
        {"short table",
            [](OifSet& s) {
                s.afterWrite = [](const std::string& f) { writeFile(f + "/s_LUT2.lut", "[ColorLUTData]\r\n1234"); };
            },
            {0, 2, 4, 1, 3, 5}, IMC_GRAY16, 4095, {true, true, true, false, false, false}},
        {"valid bits 14", [](OifSet& s) { s.validBits = "14"; }, {0, 2, 4, 1, 3, 5}, IMC_GRAY16, 16383,
            {true, true, true, true, true, true}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sub = dir + "/" + std::to_string(n++);
        OifSet s;
        c.edit(s);
        const CORIMG image = format_test::load(s.write(sub));
        ASSERT_GE(image, 0);
        EXPECT_EQ(format_test::imageType(image), c.type);
        ASSERT_EQ(format_test::frameCount(image), static_cast<LONG>(c.order.size()));
        for (size_t i = 0; i < c.order.size(); ++i) {
            const std::vector<double> px = pixelsOf(image, static_cast<int>(i));
            const uint16_t v = pixel(c.order[i], 2, 1);
            EXPECT_EQ(px[7], c.type == IMC_GRAY16 ? v : v & 0xFF) << i;
            EXPECT_EQ(frameTable(image, static_cast<int>(i)).empty(), !c.tables[i]) << i;
        }
        if (c.displayHigh >= 0) {
            COR_DISPLAY_RANGE range {};
            CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &range);
            EXPECT_EQ(range.high, c.displayHigh);
        }
        CorImgFree(image);
    }
}

// Damaged sets fail with one line naming the file and the field, and
// leave no image.
TEST_F(OifTest, DamagedSetsRefused)
{
    struct Case {
        const char* name;
        std::function<void(OifSet&)> edit;
        const char* words;
    };
    auto replace = [](const std::string& from, const std::string& to) {
        return [from, to](OifSet& s) {
            s.editText = [from, to](std::string& t) {
                const size_t at = t.find(from);
                ASSERT_NE(at, std::string::npos);
                t.replace(at, from.size(), to);
            };
        };
    };
    const Case cases[] = {
        {"missing frame file",
            [](OifSet& s) {
                s.afterWrite = [](const std::string& f) { std::filesystem::remove(f + "/s_C001Z002.tif"); };
            },
            "s_C001Z002.tif of IniFileName2 is missing"},
        {"missing frame key", replace("IniFileName3=", "Other="), "ProfileSaveInfo has no IniFileName3"},
        {"name without extension", replace("s_C002Z001.pty", "s_C002Z001"), "IniFileName1"},
        {"oversized counts", replace("MaxSize=3", "MaxSize=99999999"), "MaxSize 99999999"},
        {"too many frames",
            [](OifSet& s) {
                s.editText = [](std::string& t) {
                    t.replace(t.find("MaxSize=2"), 9, "MaxSize=50000");
                    t.replace(t.find("MaxSize=3"), 9, "MaxSize=50000");
                };
            },
            "give 2500000000 frames"},
        {"no width", replace("ImageWidth=5", "ImageWidth="), "ImageWidth"},
        {"zero height", replace("ImageHeight=4", "ImageHeight=0"), "ImageHeight"},
        {"short frame file",
            [](OifSet& s) { s.afterWrite = [](const std::string& f) { writeFile(f + "/s_C002Z003.tif", "II*\0"); }; },
            "s_C002Z003.tif"},
        {"frame of another size",
            [](OifSet& s) {
                s.afterWrite = [](const std::string& f) { writeTiff(f + "/s_C001Z003.tif", 6, 4, true, 0); };
            },
            "s_C001Z003.tif"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sub = dir + "/" + std::to_string(n++);
        OifSet s;
        c.edit(s);
        const std::string path = s.write(sub);
        const LONG mark = handleMark();
        const format_test::Refusal r = loadCapturing(path);
        EXPECT_LT(r.result, 0);
        EXPECT_NE(r.words.find(c.words), std::string::npos) << r.words;
        EXPECT_EQ(imagesAliveAfter(mark), 0);
    }
    // A file of another extension must be a compound file.
    writeFile(dir + "/cells.oib", "not a compound file");
    const format_test::Refusal r = loadCapturing(dir + "/cells.oib");
    EXPECT_LT(r.result, 0);
    EXPECT_NE(r.words.find("cells.oib: a header field is damaged: the file is not a compound file"), std::string::npos)
        << r.words;
}

// The text's last line without its end still counts; upper-case
// extension is the folder form.
TEST_F(OifTest, UnterminatedLastLineAndUpperCaseExtension)
{
    OifSet s;
    s.editText = [](std::string& t) {
        while (!t.empty() && (t.back() == '\r' || t.back() == '\n'))
            t.pop_back();
    };
    const std::string path = s.write(dir);
    const std::string upper = dir + "/CELLS.OIF";
    std::filesystem::copy_file(path, upper);
    const CORIMG image = format_test::load(upper);
    ASSERT_GE(image, 0);
    EXPECT_EQ(format_test::frameCount(image), 6);
    EXPECT_EQ(pixelsOf(image, 5)[0], pixel(5, 0, 0));
    CorImgFree(image);
}

// ---- from a macro, headless

std::vector<uint8_t> filePage(int k)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            out.push_back(static_cast<uint8_t>(pixel(k, x, y)));
    return out;
}

struct MacroCase {
    const char* name;
    std::string call;       // the statement whose result is kept
    std::string result;     // "" any code of 0 or more
    std::vector<int> files; // for a loaded image: the file frame of each frame
    const char* words;      // on the error output, or nullptr
};

void runMacroCases(const std::string& dir, const std::vector<MacroCase>& cases)
{
    std::string macro = "Sub Main\r\n Dim r As Long\r\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        const MacroCase& c = cases[i];
        macro += " Print \"[" + std::string(c.name) + "]\"\r\n";
        macro += " r = " + c.call + "\r\n";
        macro += " Print \"r \" & CStr(r)\r\n";
        if (!c.files.empty()) {
            macro += " If r >= 0 Then\r\n";
            macro += "  Print \"saved \" & CStr(VtWsSaveAs(\"" + dir + "/out" + std::to_string(i)
                + ".tif\", \"tif\"))\r\n";
            macro += "  r = VtDocClose()\r\n";
            macro += " End If\r\n";
        }
    }
    macro += "End Sub\r\n";
    const batch_run::Outcome o = format_test::runMacro(dir, macro);
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    for (size_t i = 0; i < cases.size(); ++i) {
        const MacroCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string head = "[" + std::string(c.name) + "]\nr ";
        const size_t at = o.out.find(head);
        ASSERT_NE(at, std::string::npos) << o.out;
        const std::string result
            = o.out.substr(at + head.size(), o.out.find('\n', at + head.size()) - at - head.size());
        if (c.result.empty())
            EXPECT_GE(std::stol(result), 0) << o.err;
        else
            EXPECT_EQ(result, c.result);
        if (c.words) {
            EXPECT_NE(o.err.find(c.words), std::string::npos) << o.err;
        }
        if (c.files.empty())
            continue;
        uint32_t width = 0, height = 0;
        const auto pages = format_test::tiffPages(dir + "/out" + std::to_string(i) + ".tif", width, height);
        ASSERT_EQ(pages.size(), c.files.size());
        for (size_t p = 0; p < pages.size(); ++p)
            EXPECT_EQ(pages[p], filePage(c.files[p])) << "frame " << p;
    }
}

class OifMacro : public testing::Test {
protected:
    void SetUp() override
    {
        dir = freshDir("oif_macro");
        OifSet good;
        good.depth = 1;
        good.validBits = "8";
        good.write(dir + "/good");
        OifSet broken = good;
        broken.afterWrite = [](const std::string& f) { std::filesystem::remove(f + "/s_C002Z002.tif"); };
        broken.write(dir + "/broken");
    }
    std::string dir;
};

TEST_F(OifMacro, VtWsLoadWithGoodTooSmallAndWrongArguments)
{
    const std::vector<int> all = {0, 2, 4, 1, 3, 5};
    runMacroCases(dir,
        {
            {"by format", "VtWsLoad(\"" + dir + "/good/cells.oif\", \"oif\")", "", all, nullptr},
            {"by extension", "VtWsLoad(\"" + dir + "/good/cells.oif\", \"\")", "", all, nullptr},
            {"empty path", "VtWsLoad(\"\", \"oif\")", "-7", {}, "argument"},
            {"missing file", "VtWsLoad(\"" + dir + "/none.oif\", \"oif\")", "-1", {},
                "none.oif: the file cannot be opened"},
            {"missing frame", "VtWsLoad(\"" + dir + "/broken/cells.oif\", \"oif\")", "-1", {},
                "s_C002Z002.tif of IniFileName3 is missing"},
        });
}

TEST_F(OifMacro, VtSeqOpenOfAPartOfTheSet)
{
    runMacroCases(dir,
        {
            {"channel 2", "VtSeqOpen(\"" + dir + "/good/cells.oif\", \"oif\", 3, 3)", "", {1, 3, 5}, nullptr},
        });
}

// ---- the compound form

// A compound file assembled by hand (version 3, 512-byte sectors): every
// stream padded to 4096 bytes or more so that all live in the regular
// sectors and no mini stream is needed; streams first, then the directory,
// then the allocation table.  Siblings are chained to the right in name
// order (shorter names first, then by upper-case characters).
struct CompoundEntry {
    std::string name;
    int type = 2; // 1 storage, 2 stream, 5 root
    std::string bytes;
    std::vector<int> children;
};

void put32(std::string& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i) & 0xFF);
}

void put16(std::string& b, size_t at, uint16_t v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

std::string compoundBytes(std::vector<CompoundEntry> entries)
{
    constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD, kNone = 0xFFFFFFFF;
    for (CompoundEntry& e : entries)
        if (e.type == 2 && e.bytes.size() < 4096)
            e.bytes.resize(4096, e.bytes.find('=') != std::string::npos ? '\n' : '\0');
    std::vector<uint32_t> fat;
    std::string body;
    std::vector<uint32_t> first(entries.size(), kEnd);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].type != 2)
            continue;
        const size_t sectors = (entries[i].bytes.size() + 511) / 512;
        first[i] = static_cast<uint32_t>(fat.size());
        for (size_t k = 0; k < sectors; ++k)
            fat.push_back(k + 1 < sectors ? static_cast<uint32_t>(fat.size() + 1) : kEnd);
        std::string data = entries[i].bytes;
        data.resize(sectors * 512, '\0');
        body += data;
    }
    std::string dir(((entries.size() + 3) / 4) * 512, '\0');
    auto order = [&](int a, int b) {
        const std::string &x = entries[static_cast<size_t>(a)].name, &y = entries[static_cast<size_t>(b)].name;
        if (x.size() != y.size())
            return x.size() < y.size();
        for (size_t i = 0; i < x.size(); ++i) {
            const int cx = std::toupper(static_cast<unsigned char>(x[i])),
                      cy = std::toupper(static_cast<unsigned char>(y[i]));
            if (cx != cy)
                return cx < cy;
        }
        return false;
    };
    std::vector<uint32_t> right(entries.size(), kNone), child(entries.size(), kNone);
    for (size_t i = 0; i < entries.size(); ++i) {
        std::vector<int> kids = entries[i].children;
        std::sort(kids.begin(), kids.end(), order);
        for (size_t k = 0; k < kids.size(); ++k) {
            if (k == 0)
                child[i] = static_cast<uint32_t>(kids[0]);
            if (k + 1 < kids.size())
                right[static_cast<size_t>(kids[k])] = static_cast<uint32_t>(kids[k + 1]);
        }
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t at = i * 128;
        const std::string& name = entries[i].name;
        for (size_t c = 0; c < name.size(); ++c)
            put16(dir, at + 2 * c, static_cast<uint8_t>(name[c]));
        put16(dir, at + 64, static_cast<uint16_t>(2 * (name.size() + 1)));
        dir[at + 66] = static_cast<char>(entries[i].type);
        dir[at + 67] = 1;
        put32(dir, at + 68, kNone);
        put32(dir, at + 72, right[i]);
        put32(dir, at + 76, child[i]);
        put32(dir, at + 116, first[i]);
        put32(dir, at + 120, entries[i].type == 2 ? static_cast<uint32_t>(entries[i].bytes.size()) : 0);
    }
    for (size_t i = entries.size(); i < dir.size() / 128; ++i) {
        put32(dir, i * 128 + 68, kNone);
        put32(dir, i * 128 + 72, kNone);
        put32(dir, i * 128 + 76, kNone);
    }
    const uint32_t dirFirst = static_cast<uint32_t>(fat.size());
    const size_t dirSectors = dir.size() / 512;
    for (size_t k = 0; k < dirSectors; ++k)
        fat.push_back(k + 1 < dirSectors ? static_cast<uint32_t>(fat.size() + 1) : kEnd);
    size_t fatSectors = 1;
    while (fatSectors * 128 < fat.size() + fatSectors)
        ++fatSectors;
    const uint32_t fatFirst = static_cast<uint32_t>(fat.size());
    for (size_t k = 0; k < fatSectors; ++k)
        fat.push_back(kFatSector);
    fat.resize(fatSectors * 128, kFree);
    std::string table(fatSectors * 512, '\0');
    for (size_t k = 0; k < fat.size(); ++k)
        put32(table, 4 * k, fat[k]);
    std::string header(512, '\0');
    const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(header.data(), signature, 8);
    put16(header, 24, 0x3E);
    put16(header, 26, 3);
    put16(header, 28, 0xFFFE);
    put16(header, 30, 9);
    put16(header, 32, 6);
    put32(header, 44, static_cast<uint32_t>(fatSectors));
    put32(header, 48, dirFirst);
    put32(header, 56, 4096);
    put32(header, 60, kEnd);
    put32(header, 68, kEnd);
    for (size_t k = 0; k < 109; ++k)
        put32(header, 76 + 4 * k, k < fatSectors ? fatFirst + static_cast<uint32_t>(k) : kFree);
    return header + body + dir + table;
}

// The folder form's set packed into a compound file: "OIBInfo.txt" naming
// the main text's stream, the sub-storage and its streams (frames in file
// order, then colour tables, then property texts).
bool packCompound(const std::string& dir, const OifSet& set, const std::string& path)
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
    std::vector<CompoundEntry> entries;
    entries.push_back({"Root Entry", 5, "", {1, 2, 3}});
    entries.push_back({"OIBInfo.txt", 2, info, {}});
    entries.push_back({"cells.oif", 2, format_test::readFile(dir + "/cells.oif"), {}});
    entries.push_back({"Storage00001", 1, "", {}});
    for (const std::string& name : names) {
        entries[3].children.push_back(static_cast<int>(entries.size()));
        entries.push_back({name, 2, format_test::readFile(dir + "/cells.oif.files/" + name), {}});
    }
    writeFile(path, compoundBytes(entries));
    return true;
}

// The same set as a compound file gives the same image.
TEST_F(OifTest, CompoundFormGivesTheSameImage)
{
    OifSet set;
    set.luts = {false, true};
    const std::string path = set.write(dir);
    const std::string oib = dir + "/packed.oib";
    ASSERT_TRUE(packCompound(dir, set, oib));
    std::filesystem::remove_all(dir + "/cells.oif.files");
    std::filesystem::remove(path);
    const std::string again = set.write(dir + "/again");
    const CORIMG folder = format_test::load(again);
    const CORIMG compound = format_test::load(oib);
    ASSERT_GE(folder, 0);
    ASSERT_GE(compound, 0);
    EXPECT_EQ(format_test::imageType(compound), IMC_GRAY16);
    ASSERT_EQ(format_test::frameCount(compound), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pixelsOf(compound, i), pixelsOf(folder, i));
        EXPECT_EQ(frameDouble(compound, i, kZ), frameDouble(folder, i, kZ));
        EXPECT_EQ(frameText(compound, i, kChannelName), frameText(folder, i, kChannelName));
        EXPECT_EQ(frameTable(compound, i), frameTable(folder, i));
    }
    COR_DISPLAY_RANGE range {};
    CorImgControl(compound, COR_CTL_DISPLAY_RANGE, 0, 0, &range);
    EXPECT_EQ(range.high, 4095);
    OPXCAL cal = OpxCalGetSpatial(compound);
    ASSERT_NE(cal, nullptr);
    char name[OPXCAL_TEXT_SIZE] = {};
    OpxCalSpatialAttr(cal, OPXCAL_SP_NAME, 0, 0, name);
    EXPECT_STREQ(name, "packed");
    CorImgFree(folder);
    CorImgFree(compound);
    ImageInfoRecord info {};
    ASSERT_EQ(GetOlympusOifFileInfo(mainWindow(), oib.c_str(), &info), 1);
    EXPECT_EQ(info.frameCount, 6);
    EXPECT_EQ(IsOlympusOifMultiFrame(oib.c_str()), 1);
    const LONG mark = handleMark();
    EXPECT_EQ(LoadOlympusOifPreview(mainWindow(), oib.c_str(), nullptr, 0, 0, 10, 8), 0);
    EXPECT_EQ(imagesAliveAfter(mark), 0);
}

// Damaged compound files: one line naming the file and what is missing.
TEST_F(OifTest, DamagedCompoundFilesRefused)
{
    OifSet set;
    set.write(dir);
    const std::string main = format_test::readFile(dir + "/cells.oif");
    const std::string frame = format_test::readFile(dir + "/cells.oif.files/s_C001Z001.tif");
    struct Case {
        const char* name;
        std::vector<CompoundEntry> entries;
        const char* words;
    };
    const std::string listed = "MainFileName=cells.oif\r\nStorage00001=x\r\nStream00002=s_C001Z001.tif\r\n";
    const Case cases[] = {
        {"no contents", {{"Root Entry", 5, "", {1}}, {"cells.oif", 2, main, {}}}, "OIBInfo.txt is missing"},
        {"no TIFF stream",
            {{"Root Entry", 5, "", {1, 2}}, {"OIBInfo.txt", 2, "MainFileName=cells.oif\r\nStorage00001=x", {}},
                {"cells.oif", 2, main, {}}},
            "lists no TIFF stream"},
        {"no main text", {{"Root Entry", 5, "", {1}}, {"OIBInfo.txt", 2, listed, {}}},
            "MainFileName stream cells.oif is missing"},
        {"no storage", {{"Root Entry", 5, "", {1, 2}}, {"OIBInfo.txt", 2, listed, {}}, {"cells.oif", 2, main, {}}},
            "the storage Storage00001 is missing"},
        {"fewer frames than channels",
            {{"Root Entry", 5, "", {1, 2, 3}}, {"OIBInfo.txt", 2, listed, {}}, {"cells.oif", 2, main, {}},
                {"Storage00001", 1, "", {4}}, {"s_C001Z001.tif", 2, frame, {}}},
            "not a multiple of the 2 channels"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = "bad" + std::to_string(n++) + ".oib";
        const std::string path = dir + "/" + file;
        writeFile(path, compoundBytes(c.entries));
        const LONG mark = handleMark();
        const format_test::Refusal r = loadCapturing(path);
        EXPECT_LT(r.result, 0);
        EXPECT_NE(r.words.find(file + ": a header field is damaged"), std::string::npos) << r.words;
        EXPECT_NE(r.words.find(c.words), std::string::npos) << r.words;
        EXPECT_EQ(imagesAliveAfter(mark), 0);
    }
}

} // namespace oif_reader_test
