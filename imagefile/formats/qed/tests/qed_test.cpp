// QED Imaging sets read through the load dispatcher: result and experiment
// files with their image managers and z-stack files written by a small
// generator in either byte order, and 8-bit TIFF planes written with
// libtiff whose pixels say which channel, z and time point they hold.
#include "format_support.h"
#include "load_probe.h"

#include "vtsys/harness.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qed_reader_test {

using format_test::freshDir;
using format_test::handleMark;
using format_test::imagesAliveAfter;
using format_test::loadCapturing;
using format_test::mainWindow;
using format_test::writeFile;

LONG framesOf(LONG image)
{
    LONG frames = 0;
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    return frames;
}

double frameTag(LONG image, int frame, LONG tag)
{
    double value = NAN;
    if (CorImgGetFrameData(image, tag, frame, &value) != 0)
        return NAN;
    return value;
}

uint8_t pixelAt(LONG image, int frame, int x, int y)
{
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, frame);
    uint8_t value = 0;
    if (area) {
        if (const auto* row = static_cast<const uint8_t*>(CorImgGetRowPtr(area, y)))
            value = row[x];
        CorImgCloseArea(area);
    }
    return value;
}

// The value a plane's pixel (x, 0) holds.
uint8_t planeValue(int channel, int z, int t, int result, int x)
{
    return static_cast<uint8_t>(channel * 100 + result * 50 + t * 20 + z * 4 + x);
}

bool writePlane(const std::string& path, int width, int height, int channel, int z, int t, int result)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    bool ok = true;
    std::vector<uint8_t> row(static_cast<size_t>(width));
    for (int y = 0; y < height && ok; ++y) {
        for (int x = 0; x < width; ++x)
            row[static_cast<size_t>(x)] = planeValue(channel, z, t, result, x);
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

    std::string base(const std::string& dir, const std::string& stem) const
    {
        return dataFolder ? dir + "/" + stem + " Data/" + stem : dir + "/" + stem;
    }

    std::string qrs() const
    {
        Writer w {std::string(resultBytes, '\0'), big};
        w.text(0, big ? "rslt" : "tlsr");
        w.u32(4, version);
        w.text(44, "Ada");
        w.text(300, "Lovelace");
        w.text(556, "No comment");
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
                    EXPECT_TRUE(writePlane(name + ".tif", width, height, c, zi, ti, result)) << name;
                }
        return dir + "/" + stem + ".qrs";
    }
};

class QedTest : public testing::Test {
protected:
    void SetUp() override
    {
        mainWindow();
        dir = freshDir("qed_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        vtsys::harness::setDialogResponder(nullptr);
    }
    void TearDown() override
    {
        for (LONG image : made)
            CorImgFree(image);
    }
    LONG keep(LONG image)
    {
        if (image >= 0)
            made.push_back(image);
        return image;
    }
    std::string dir;
    std::vector<LONG> made;
};

std::string channelOf(LONG image, int frame)
{
    char text[300] = {};
    if (CorImgGetFrameData(image, -878, frame, text) != 0)
        return "";
    return text;
}

// Frames run z fastest, then time point, then channel; each frame's pixels
// and properties say where it came from.  The big-endian twin reads alike.
TEST_F(QedTest, AResultLoadsEveryPlaneInItsOrderInEitherByteOrder)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        ResultSet set;
        set.big = big;
        const std::string sub = dir + (big ? "/be" : "/le");
        std::filesystem::create_directories(sub);
        const std::string path = set.write(sub);
        const LONG image = keep(format_test::load(path));
        ASSERT_GE(image, 0);
        ASSERT_EQ(framesOf(image), 12);
        WORD size[2] = {};
        CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
        EXPECT_EQ(size[0], 5);
        EXPECT_EQ(size[1], 2);
        for (int p = 0; p < 12; ++p) {
            const int zi = p % 3, ti = (p / 3) % 2, c = p / 6;
            EXPECT_EQ(pixelAt(image, p, 3, 1), planeValue(c, zi, ti, 0, 3)) << p;
            EXPECT_EQ(channelOf(image, p), c == 0 ? "DAPI" : "FITC") << p;
            EXPECT_DOUBLE_EQ(frameTag(image, p, -880), 10.0 + 0.5 * zi) << p;
            EXPECT_DOUBLE_EQ(frameTag(image, p, -879), c == 0 ? 461.0 : 519.0) << p;
            EXPECT_DOUBLE_EQ(frameTag(image, p, -864), c == 0 ? 358.0 : 495.0) << p;
            EXPECT_NEAR(frameTag(image, p, -877), 1.3, 1e-6) << p;
        }
    }
}

// Dashed numbering gives "-001" and "-00001"; undashed "---1" and "----1".
TEST_F(QedTest, BothNumberingsFindTheirPlanes)
{
    for (bool dashed : {false, true}) {
        ResultSet set;
        set.dashed = dashed;
        const std::string sub = dir + (dashed ? "/d" : "/u");
        std::filesystem::create_directories(sub);
        const std::string path = set.write(sub);
        EXPECT_TRUE(std::filesystem::exists(sub + (dashed ? "/cells_FITC-002-00002.tif" : "/cells_FITC---2----2.tif")));
        const LONG image = keep(format_test::load(path));
        ASSERT_GE(image, 0) << dashed;
        EXPECT_EQ(framesOf(image), 12);
        EXPECT_EQ(pixelAt(image, 11, 0, 0), planeValue(1, 2, 1, 0, 0));
    }
}

// Two results of two time points in data folders: frames 0 and 1 are the
// results of time point 0, 2 and 3 of time point 1.
TEST_F(QedTest, AnExperimentInterleavesItsResults)
{
    for (int r = 0; r < 2; ++r) {
        ResultSet set;
        set.z = 1;
        set.several = false;
        set.dataFolder = true;
        set.writeZStack = false;
        set.write(dir, r == 0 ? "well0001" : "well0002", r);
    }
    std::string exp(1176 + 2049 * 64 * 3, '\0');
    exp.replace(0, 4, "wpxe");
    exp[4] = 2;
    exp.replace(1176, 12, "well0001.qrs");
    exp.replace(1176 + 64, 12, "well0002.qrs");
    writeFile(dir + "/plate.exp", exp);
    const LONG image = keep(format_test::load(dir + "/plate.exp"));
    ASSERT_GE(image, 0);
    ASSERT_EQ(framesOf(image), 4);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(pixelAt(image, p, 1, 0), planeValue(0, 0, p / 2, p % 2, 1)) << p;
}

// Times come from the time-point text in milliseconds; a time of a day or
// more cannot be a date of 1601-01-01 and stays 0; parts of a millisecond
// are dropped.
TEST_F(QedTest, TimePointsComeFromTheTimeText)
{
    ResultSet set;
    set.times = 4;
    set.z = 1;
    set.several = false;
    set.writeZStack = false;
    const std::string path = set.write(dir);
    writeFile(dir + "/cells_time.txt", "Experiment\r\nIndex\tTime\r\n0\t0\r\n1\t1500\r\n2 90000000\r\n3;250.5\r\n");
    const LONG image = keep(format_test::load(path));
    ASSERT_GE(image, 0);
    ASSERT_EQ(framesOf(image), 4);
    const uint64_t expected[] = {0, 15000000, 0, 2500000};
    for (int p = 0; p < 4; ++p) {
        FILETIME when {1, 1};
        ASSERT_EQ(CorImgGetFrameData(image, -863, p, &when), 0) << p;
        EXPECT_EQ(static_cast<uint64_t>(when.dwHighDateTime) << 32 | when.dwLowDateTime, expected[p]) << p;
        EXPECT_EQ(pixelAt(image, p, 0, 0), planeValue(0, 0, p, 0, 0)) << p;
    }
}

// A colour set of two used slots: one frame per slot's file, named by it,
// with the slot's colour as its table.  The big-endian twin reads alike.
TEST_F(QedTest, AColourSetLoadsOneFramePerUsedSlot)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const std::string sub = dir + (big ? "/be" : "/le");
        std::filesystem::create_directories(sub);
        Writer w {std::string(big ? 6828 : 6840, '\0'), big};
        w.text(0, big ? "Qcol" : "locQ");
        const size_t shift = big ? 4 : 0;
        const char* names[] = {"", "cells_red.tif", "", "cells_green.tif"};
        const int colours[][3] = {{0, 0, 0}, {128, 0, 0}, {0, 0, 0}, {0, 255, 0}};
        for (size_t s = 0; s < 4; ++s) {
            if (!*names[s])
                continue;
            w.bytes[52 + s] = 1;
            w.text(3744 + 256 * s - shift, names[s]);
            for (size_t k = 0; k < 3; ++k)
                w.u16(16 + 6 * s + 2 * k, static_cast<uint16_t>(colours[s][k] << 8));
            EXPECT_TRUE(writePlane(sub + "/" + names[s], 5, 2, static_cast<int>(s), 0, 0, 0));
        }
        writeFile(sub + "/colours.qcl", w.bytes);
        const LONG image = keep(format_test::load(sub + "/colours.qcl"));
        ASSERT_GE(image, 0);
        ASSERT_EQ(framesOf(image), 2);
        EXPECT_EQ(pixelAt(image, 0, 2, 0), planeValue(1, 0, 0, 0, 2));
        EXPECT_EQ(pixelAt(image, 1, 2, 0), planeValue(3, 0, 0, 0, 2));
        EXPECT_EQ(channelOf(image, 0), "cells_red.tif");
        EXPECT_EQ(channelOf(image, 1), "cells_green.tif");
        // Entry 255 of the red ramp of (128, 0, 0) is 128; green stays 0.
        uint8_t* table = nullptr;
        ASSERT_EQ(CorImgGetFrameData(image, -926, 0, &table), 0);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table[255], 128);
        EXPECT_EQ(table[256 + 255], 0);
    }
}

// A part of the set: the frame choice picks file frames.
TEST_F(QedTest, APartOfTheSetLoadsItsFrames)
{
    const std::string path = ResultSet {}.write(dir);
    const LONG image = keep(format_test::load(path, 6, 3));
    ASSERT_GE(image, 0);
    ASSERT_EQ(framesOf(image), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pixelAt(image, i, 0, 0), planeValue(1, i, 0, 0, 0));
}

TEST_F(QedTest, InformationAndMultiFrameAnswer)
{
    const std::string path = ResultSet {}.write(dir);
    ImageInfoRecord info {};
    mainWindow();
    const LONG row = StdFileFormatIndexFromExt("qrs");
    ASSERT_GE(row, 0);
    EXPECT_EQ(IsQedMultiFrame(path.c_str()), 1);
    ASSERT_EQ(GetQedFileInfo(nullptr, path.c_str(), &info), 1);
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.frameCount, 12);
    EXPECT_EQ(info.imageClass, IMC_GRAY);
    EXPECT_DOUBLE_EQ(info.rangeMax, 255.0);
}

// More than 16 channels are read as 16 with a note.
TEST_F(QedTest, MoreThanSixteenChannelsAreCapped)
{
    ResultSet set;
    set.z = 1;
    set.times = 1;
    set.managerChannels = 16;
    set.slots.clear();
    for (int s = 0; s < 16; ++s)
        set.slots.push_back({"cells_C" + std::to_string(10 + s), 0, 0, 0, 0, 0});
    const std::string path = set.write(dir);
    ResultSet wide = set;
    wide.managerChannels = 20;
    writeFile(dir + "/cells_ImgMgr.mgr", wide.manager());
    const format_test::Refusal r = loadCapturing(path);
    keep(r.result);
    ASSERT_GE(r.result, 0) << r.words;
    EXPECT_EQ(framesOf(r.result), 16);
    EXPECT_NE(r.words.find("20 channels"), std::string::npos) << r.words;
    EXPECT_EQ(channelOf(r.result, 15), "C25");
}

TEST_F(QedTest, ATargetIsFilledOrRefused)
{
    const std::string path = ResultSet {}.write(dir);
    const LONG target = keep(CorImgCreateEx(5, 2, 12, IMC_GRAY, 0));
    ASSERT_EQ(framesOf(target), 12);
    EXPECT_EQ(format_test::load(path, 0, -2, target), target);
    EXPECT_EQ(pixelAt(target, 7, 2, 0), planeValue(1, 1, 0, 0, 2));

    const LONG small = keep(CorImgCreateEx(4, 2, 0, IMC_GRAY, 0));
    const format_test::Refusal r = loadCapturing(path, 0, 1, small);
    EXPECT_LT(r.result, 0);
    EXPECT_EQ(pixelAt(small, 0, 0, 0), 0);
}

// Damaged sets fail with one line naming the file and leave no image.
TEST_F(QedTest, DamagedSetsFailCleanly)
{
    struct Case {
        const char* what;
        std::function<void(ResultSet&)> change;
        const char* file;  // the file the words name
        const char* words; // words of the field
    } cases[] = {
        {"missing plane", [](ResultSet& s) { s.missingPlane = 4; }, "cells_DAPI---2----2.tif", ""},
        {"short result", [](ResultSet& s) { s.resultBytes = 2000; }, "cells.qrs", "2000 bytes"},
        {"unknown version", [](ResultSet& s) { s.version = 9; }, "cells.qrs", "version is 9"},
        {"short manager", [](ResultSet& s) { s.managerBytes = 400; }, "cells_ImgMgr.mgr", "400 bytes"},
        {"no time points", [](ResultSet& s) { s.times = 0; }, "cells_ImgMgr.mgr", "no images"},
        {"short z-stack", [](ResultSet& s) { s.zStackBytes = 1000; }, "cells_3D.Q3D", "1000 bytes"},
        {"no z-stack", [](ResultSet& s) { s.writeZStack = false; }, "cells_3D.Q3D", "cannot be opened"},
        {"oversized counts",
            [](ResultSet& s) {
                s.times = 0x7FFFFFFF;
                s.missingPlane = 0;
                s.z = 1;
            },
            "cells_3D.Q3D", "2147483647"},
        {"absurd size", [](ResultSet& s) { s.width = 70000; }, "cells_ImgMgr.mgr", "70000"},
        {"odd depth", [](ResultSet& s) { s.bits = 33; }, "cells.qrs", "33"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string sub = dir + "/" + std::to_string(&c - cases);
        std::filesystem::create_directories(sub);
        ResultSet set;
        c.change(set);
        if (set.times > 100) {
            // Only the descriptions: the planes of so many points are not written.
            ResultSet files = set;
            writeFile(sub + "/cells.qrs", files.qrs());
            writeFile(sub + "/cells_ImgMgr.mgr", files.manager());
            writeFile(sub + "/cells_3D.Q3D", files.zStack());
        } else {
            set.write(sub);
        }
        const LONG mark = handleMark();
        const format_test::Refusal r = loadCapturing(sub + "/cells.qrs");
        keep(r.result);
        EXPECT_LT(r.result, 0);
        EXPECT_NE(r.words.find(c.file), std::string::npos) << r.words;
        EXPECT_NE(r.words.find(c.words), std::string::npos) << r.words;
        EXPECT_EQ(imagesAliveAfter(mark), 0);
    }
}

// Through the macro commands, run by the program headless.
struct MacroCase {
    const char* name;
    const char* statement; // %D stands for the test's folder
    const char* printed;
    const char* words;
};

std::string inFolder(std::string text, const std::string& dir)
{
    for (size_t at; (at = text.find("%D")) != std::string::npos;)
        text.replace(at, 2, dir);
    return text;
}

TEST_F(QedTest, MacroLoadsWithGoodAndWrongArguments)
{
    ResultSet {}.write(dir);
    std::filesystem::create_directories(dir + "/bad");
    ResultSet damaged;
    damaged.zStackBytes = 1000;
    damaged.write(dir + "/bad");
    const MacroCase cases[] = {
        {"good", "Print VtWsLoad(\"%D/cells.qrs\", \"qrs\")", " 0 ", ""},
        {"format by extension", "Print VtWsLoad(\"%D/cells.qrs\", \"\")", " 0 ", ""},
        {"empty path", "Print VtWsLoad(\"\", \"qrs\")", "-7 ", "argument"},
        {"missing file", "Print VtWsLoad(\"%D/none.qrs\", \"qrs\")", "-1 ", "none.qrs"},
        {"damaged set", "Print VtWsLoad(\"%D/bad/cells.qrs\", \"qrs\")", "-1 ",
            "cells_3D.Q3D: a header field is damaged"},
        {"part of a set",
            "Print VtSeqOpen(\"%D/cells.qrs\", \"qrs\", 6, 3) >= 0\r\nPrint VtWsSaveAs(\"%D/part.tif\", \"tif\")",
            "True\n 0 ", ""},
    };
    for (const MacroCase& c : cases) {
        SCOPED_TRACE(c.name);
        const batch_run::Outcome outcome
            = format_test::runMacro(dir, "Sub Main()\r\n" + inFolder(c.statement, dir) + "\r\nEnd Sub\r\n");
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, std::string(c.printed) + "\n") << outcome.err;
        if (*c.words) {
            EXPECT_NE(outcome.err.find(c.words), std::string::npos) << outcome.err;
        }
    } // The part holds file frames 6 to 8: channel 1, z 0 to 2, time 0.
    uint32_t w = 0, h = 0;
    const auto pages = format_test::tiffPages(dir + "/part.tif", w, h);
    ASSERT_EQ(pages.size(), 3u);
    for (size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(pages[i][1], planeValue(1, static_cast<int>(i), 0, 0, 1)) << i;
}

} // namespace qed_reader_test
