// QED Imaging sets read through the load dispatcher: result and experiment
// files with their image managers and z-stack files written by a small
// generator in either byte order, colour sets, and 8- or 12-bit TIFF
// planes written with libtiff whose pixels say where they belong.
#include "format_support.h"
#include "load_probe.h"
#include "macro_cases.h"
#include "qed_sets.h"

#include "vtsys/harness.h"
#include "vtutil/dyes.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qed_reader_test {

using format_test::frameCount;
using format_test::frameDouble;
using format_test::freshDir;
using format_test::handleMark;
using format_test::imagesAliveAfter;
using format_test::loadCapturing;
using format_test::mainWindow;
using format_test::pixelAt;
using format_test::writeFile;
using namespace qed_sets;

class QedTest : public format_test::ReaderTest {
protected:
    QedTest()
        : ReaderTest("qed")
    {
    }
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
        ASSERT_EQ(frameCount(image), 12);
        WORD size[2] = {};
        CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
        EXPECT_EQ(size[0], 5);
        EXPECT_EQ(size[1], 2);
        for (int p = 0; p < 12; ++p) {
            const int zi = p % 3, ti = (p / 3) % 2, c = p / 6;
            EXPECT_EQ(pixelAt(image, p, 3, 1), planeValue(c, zi, ti, 0, 3)) << p;
            EXPECT_EQ(channelOf(image, p), c == 0 ? "DAPI" : "FITC") << p;
            EXPECT_DOUBLE_EQ(frameDouble(image, p, -880), 10.0 + 0.5 * zi) << p;
            EXPECT_DOUBLE_EQ(frameDouble(image, p, -879), c == 0 ? 461.0 : 519.0) << p;
            EXPECT_DOUBLE_EQ(frameDouble(image, p, -864), c == 0 ? 358.0 : 495.0) << p;
            EXPECT_NEAR(frameDouble(image, p, -877), 1.3, 1e-6) << p;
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
        EXPECT_EQ(frameCount(image), 12);
        EXPECT_EQ(pixelAt(image, 11, 0, 0), planeValue(1, 2, 1, 0, 0));
    }
}

// Two results of two time points in data folders: frames 0 and 1 are the
// results of time point 0, 2 and 3 of time point 1.
TEST_F(QedTest, AnExperimentInterleavesItsResults)
{
    writeTwoResults(dir);
    std::string exp(1176 + 2049 * 64 * 3, '\0');
    exp.replace(0, 4, "wpxe");
    exp[4] = 2;
    exp.replace(1176, 12, "well0001.qrs");
    exp.replace(1176 + 64, 12, "well0002.qrs");
    writeFile(dir + "/plate.exp", exp);
    const LONG image = keep(format_test::load(dir + "/plate.exp"));
    ASSERT_GE(image, 0);
    ASSERT_EQ(frameCount(image), 4);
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
    ASSERT_EQ(frameCount(image), 4);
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
        ASSERT_EQ(frameCount(image), 2);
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
    ASSERT_EQ(frameCount(image), 3);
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
    EXPECT_EQ(frameCount(r.result), 16);
    EXPECT_NE(r.words.find("20 channels"), std::string::npos) << r.words;
    EXPECT_EQ(channelOf(r.result, 15), "C25");
}

TEST_F(QedTest, ATargetIsFilledOrRefused)
{
    const std::string path = ResultSet {}.write(dir);
    const LONG target = keep(CorImgCreateEx(5, 2, 12, IMC_GRAY, 0));
    ASSERT_EQ(frameCount(target), 12);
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

// Sample k of pixel (x, y) of a colour image (8 or 16 bits a sample).
int colourSample(LONG image, int x, int y, int k)
{
    const LONG type = format_test::imageType(image);
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, 0);
    int value = -1;
    if (area) {
        if (const void* row = CorImgGetRowPtr(area, y))
            value = type == IMC_RGB ? static_cast<const uint8_t*>(row)[3 * x + k]
                                    : static_cast<const uint16_t*>(row)[3 * x + k];
        CorImgCloseArea(area);
    }
    return value;
}

int greySample(LONG image, int frame, int x, int y)
{
    const std::vector<double> pixels = format_test::pixelsOf(image, frame);
    const auto [width, height] = format_test::imageSize(image);
    const size_t at = static_cast<size_t>(y * width + x);
    return at < pixels.size() && y < height ? static_cast<int>(pixels[at]) : -1;
}

COR_DISPLAY_RANGE displayRangeOf(LONG image)
{
    COR_DISPLAY_RANGE range {};
    CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &range);
    return range;
}

// Three used slots of pure red, green and blue (in any order) with the
// composite flag form one colour image, each file the component its colour
// names; any other set loads one frame per used slot.  The file of the
// u-th used slot holds planeValue(u, 0, 0, 0, x) (16 times that plus 7 in
// 12 bits).
TEST_F(QedTest, ThreePrimarySlotsFormOneColourImage)
{
    const ColourSlot r {"cells_r.tif", 255, 0, 0}, g {"cells_g.tif", 0, 255, 0}, b {"cells_b.tif", 0, 0, 255};
    struct Case {
        const char* what;
        bool big;
        std::vector<ColourSlot> slots;
        bool composite;
        int bits;
        bool renamed;               // the files are named after the set: "colours_r.tif"
        LONG type;                  // of the image loaded
        std::vector<int> component; // of each used file in the colour image; empty: one frame each
    };
    const Case cases[] = {
        {"red, green, blue", false, {r, g, b}, true, 8, false, IMC_RGB, {0, 1, 2}},
        {"blue, red, green in big-endian order", true, {b, {}, r, g}, true, 8, false, IMC_RGB, {2, 0, 1}},
        {"12-bit channels", false, {r, g, b}, true, 12, false, IMC_RGB36, {0, 1, 2}},
        {"files renamed with the set", false, {g, r, b}, true, 8, true, IMC_RGB, {1, 0, 2}},
        {"a dark red", false, {{"cells_r.tif", 128, 0, 0}, g, b}, true, 8, false, IMC_GRAY, {}},
        {"no composite flag", false, {r, g, b}, false, 8, false, IMC_GRAY, {}},
        {"two slots", false, {r, g}, true, 8, false, IMC_GRAY, {}},
        {"12-bit, separate", true, {r, g, b}, false, 12, false, IMC_GRAY12, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string sub = dir + "/" + std::to_string(&c - cases);
        std::filesystem::create_directories(sub);
        int used = 0;
        for (const ColourSlot& slot : c.slots) {
            if (slot.file.empty())
                continue;
            const std::string file = c.renamed ? "colours" + slot.file.substr(slot.file.find('_')) : slot.file;
            ASSERT_TRUE(writePlane(sub + "/" + file, 5, 2, used++, 0, 0, 0, c.bits));
        }
        writeFile(sub + "/colours.qcl", colourSetBytes(c.slots, c.composite, c.big));
        const std::string path = sub + "/colours.qcl";
        const format_test::Refusal loaded = loadCapturing(path);
        const LONG image = keep(loaded.result);
        ASSERT_GE(image, 0) << loaded.words;
        EXPECT_EQ(format_test::imageType(image), c.type);
        auto expected = [&](int u, int x) {
            const uint8_t v = planeValue(u, 0, 0, 0, x);
            return c.bits == 12 ? sample12(v) : v;
        };
        if (!c.component.empty()) {
            ASSERT_EQ(frameCount(image), 1);
            for (int u = 0; u < 3; ++u)
                for (int x = 0; x < 5; ++x)
                    EXPECT_EQ(colourSample(image, x, 1, c.component[static_cast<size_t>(u)]), expected(u, x))
                        << u << " " << x;
        } else {
            ASSERT_EQ(frameCount(image), used);
            for (int u = 0; u < used; ++u)
                EXPECT_EQ(greySample(image, u, 4, 1), expected(u, 4)) << u;
        }
        // 12-bit samples are shown from 0 to 4096.
        if (c.bits == 12) {
            const COR_DISPLAY_RANGE range = displayRangeOf(image);
            EXPECT_EQ(range.low, 0);
            EXPECT_EQ(range.high, 4096);
            EXPECT_EQ(range.noRange, 0);
            EXPECT_EQ(range.outHigh, 255);
        }
        // The information names the type and frames the load gives.
        ImageInfoRecord info {};
        ASSERT_EQ(GetQedFileInfo(nullptr, path.c_str(), &info), 1);
        EXPECT_EQ(info.frameCount, c.component.empty() ? used : 1);
        EXPECT_EQ(info.imageClass, c.component.empty() ? (c.bits > 8 ? IMC_GRAY16 : IMC_GRAY) : c.type);
        EXPECT_EQ(info.bits, c.component.empty() ? c.bits : 3 * c.bits);
        EXPECT_DOUBLE_EQ(info.rangeMax, c.bits == 12 ? 4095.0 : 255.0);
        EXPECT_EQ(IsQedMultiFrame(path.c_str()), c.component.empty() ? 1 : 0);
    }
}

// A composite colour set fills a colour target of its size; a grey target
// is refused and left as it was.
TEST_F(QedTest, ACompositeColourSetFillsAColourTarget)
{
    const std::vector<ColourSlot> slots
        = {{"cells_r.tif", 255, 0, 0}, {"cells_g.tif", 0, 255, 0}, {"cells_b.tif", 0, 0, 255}};
    for (int u = 0; u < 3; ++u)
        ASSERT_TRUE(writePlane(dir + "/" + slots[static_cast<size_t>(u)].file, 5, 2, u, 0, 0, 0));
    writeFile(dir + "/colours.qcl", colourSetBytes(slots, true, false));
    const LONG colour = keep(CorImgCreateEx(5, 2, 1, IMC_RGB, 0));
    ASSERT_EQ(format_test::load(dir + "/colours.qcl", 0, -2, colour), colour);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(colourSample(colour, 3, 1, k), planeValue(k, 0, 0, 0, 3)) << k;

    const LONG grey = keep(CorImgCreateEx(5, 2, 1, IMC_GRAY, 0));
    const format_test::Refusal r = loadCapturing(dir + "/colours.qcl", 0, -2, grey);
    EXPECT_LT(r.result, 0);
    EXPECT_NE(r.words.find("colours.qcl: the image data format does not match"), std::string::npos) << r.words;
    EXPECT_EQ(pixelAt(grey, 0, 3, 1), 0);
}

// The open dialog's preview of frame 0: a result's first plane, a
// composite colour set's colour image; a set that cannot be read draws
// nothing.  No image is left behind.
TEST_F(QedTest, PreviewsDrawTheFirstFrameAndLeaveNoImage)
{
    std::filesystem::create_directories(dir + "/res");
    const std::string result = ResultSet {}.write(dir + "/res");
    const std::vector<ColourSlot> slots
        = {{"cells_r.tif", 255, 0, 0}, {"cells_g.tif", 0, 255, 0}, {"cells_b.tif", 0, 0, 255}};
    for (int u = 0; u < 3; ++u)
        ASSERT_TRUE(writePlane(dir + "/" + slots[static_cast<size_t>(u)].file, 5, 2, u, 0, 0, 0));
    writeFile(dir + "/colours.qcl", colourSetBytes(slots, true, false));
    std::string raw = ResultSet {}.qrs();
    raw[1173] = 1;
    std::filesystem::create_directories(dir + "/raw");
    ResultSet {}.write(dir + "/raw");
    writeFile(dir + "/raw/cells.qrs", raw);
    const LONG mark = handleMark();
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadQedPreview(nullptr, result.c_str(), nullptr, 0, 0, 5, 2), 0);
    EXPECT_EQ(LoadQedPreview(nullptr, result.c_str(), nullptr, 0, 0, 50, 20), 0);
    EXPECT_EQ(LoadQedPreview(nullptr, (dir + "/colours.qcl").c_str(), nullptr, 0, 0, 5, 2), 0);
    EXPECT_EQ(LoadQedPreview(nullptr, (dir + "/raw/cells.qrs").c_str(), nullptr, 0, 0, 5, 2), -1);
    EXPECT_EQ(LoadQedPreview(nullptr, (dir + "/none.qrs").c_str(), nullptr, 0, 0, 5, 2), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(imagesAliveAfter(mark), 0);
}

// A colour set whose first file is missing under both of its names fails
// naming the file, leaving no image.
TEST_F(QedTest, AColourSetWithoutItsFilesFails)
{
    writeFile(dir + "/colours.qcl", colourSetBytes({{"cells_r.tif", 255, 0, 0}}, false, false));
    const LONG mark = handleMark();
    const format_test::Refusal r = loadCapturing(dir + "/colours.qcl");
    EXPECT_LT(r.result, 0);
    EXPECT_NE(r.words.find("cells_r.tif: the header file cannot be opened"), std::string::npos) << r.words;
    EXPECT_EQ(imagesAliveAfter(mark), 0);
}

// A channel that lacks a wavelength is looked up by name in the dye table:
// the dye gives what the channel lacks, its own values and colour win.
TEST_F(QedTest, ChannelsWithoutWavelengthsTakeThemFromTheirDye)
{
    const std::string dyes = dir + "/dyes";
    std::filesystem::create_directories(dyes);
    writeFile(dyes + "/DAPI.vtd",
        "[Definition]\r\nWavelength=461\r\nExcitationWavelength=358\r\nRed=0\r\nGreen=0\r\nBlue=255\r\n");
    writeFile(dyes + "/FITC.vtd",
        "[Definition]\r\nWavelength=520\r\nExcitationWavelength=495\r\nRed=255\r\nGreen=0\r\nBlue=0\r\n");
    ResultSet set;
    set.z = 1;
    set.times = 1;
    set.managerChannels = 3;
    set.slots = {{"cells_DAPI", 0, 0, 0, 0, 0}, {"cells_FITC", 519, 0, 0, 255, 0}, {"cells_Cy9", 0, 0, 0, 0, 0}};
    const std::string path = set.write(dir);
    // The dye table lies in the user data folder.
    format_test::heard().dataFolder = dyes + "/";
    const LONG image = keep(format_test::load(path));
    format_test::heard().dataFolder.clear();
    ASSERT_GE(image, 0);
    ASSERT_EQ(frameCount(image), 3);
    struct Expected {
        double emission, excitation; // NAN: not set
        int red, green, blue;        // top of the table's ramps; -1: no table
    };
    const Expected expected[] = {{461, 358, 0, 0, 255}, // all from the dye
        {519, 495, 0, 255, 0},                          // its own emission and colour, the dye's excitation
        {NAN, NAN, -1, -1, -1}};                        // no dye of that name
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        const Expected& x = expected[f];
        EXPECT_EQ(pixelAt(image, f, 2, 0), planeValue(f, 0, 0, 0, 2));
        if (std::isnan(x.emission)) {
            EXPECT_TRUE(std::isnan(frameDouble(image, f, -879)));
            EXPECT_TRUE(std::isnan(frameDouble(image, f, -864)));
        } else {
            EXPECT_DOUBLE_EQ(frameDouble(image, f, -879), x.emission);
            EXPECT_DOUBLE_EQ(frameDouble(image, f, -864), x.excitation);
        }
        uint8_t* table = nullptr;
        const bool hasTable = CorImgGetFrameData(image, -926, f, &table) == 0 && table;
        ASSERT_EQ(hasTable, x.red >= 0);
        if (!hasTable)
            continue;
        const int top[3] = {x.red, x.green, x.blue};
        for (int k = 0; k < 3; ++k)
            for (int i : {0, 100, 255})
                EXPECT_EQ(table[256 * k + i], i * top[k] / 255) << k << " " << i;
    }
}

// 12-bit planes load as 12-bit grey shown from 0 to 4096, in either byte
// order; 8-bit ones keep the display range of a new image.
TEST_F(QedTest, TwelveBitPlanesAreShownFromZeroTo4096)
{
    const COR_DISPLAY_RANGE fresh = [] {
        const LONG probe = CorImgCreate(1, 1, IMC_GRAY, 0);
        const COR_DISPLAY_RANGE range = displayRangeOf(probe);
        CorImgFree(probe);
        return range;
    }();
    for (int bits : {8, 12})
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::to_string(bits) + (big ? " big-endian" : " little-endian"));
            const std::string sub = dir + "/" + std::to_string(bits) + (big ? "be" : "le");
            std::filesystem::create_directories(sub);
            ResultSet set;
            set.bits = bits;
            set.big = big;
            const LONG image = keep(format_test::load(set.write(sub)));
            ASSERT_GE(image, 0);
            ASSERT_EQ(frameCount(image), 12);
            EXPECT_EQ(format_test::imageType(image), bits == 12 ? IMC_GRAY12 : IMC_GRAY);
            const int v = planeValue(1, 2, 1, 0, 3);
            EXPECT_EQ(greySample(image, 11, 3, 1), bits == 12 ? sample12(static_cast<uint8_t>(v)) : v);
            const COR_DISPLAY_RANGE range = displayRangeOf(image);
            const COR_DISPLAY_RANGE want = bits == 12 ? COR_DISPLAY_RANGE {0, 4096, 0, 0, 0, 255} : fresh;
            EXPECT_EQ(range.low, want.low);
            EXPECT_EQ(range.high, want.high);
            EXPECT_EQ(range.inverted, want.inverted);
            EXPECT_EQ(range.noRange, want.noRange);
            EXPECT_EQ(range.outLow, want.outLow);
            EXPECT_EQ(range.outHigh, want.outHigh);
        }
}

std::string imageText(LONG image, LONG code)
{
    char text[600] = {};
    CorImgControl(image, code, 0, sizeof text, text);
    return text;
}

// The operator's name (its two parts joined by a space) becomes the
// image's author and the comment its comment, unless they say they were
// not recorded; an experiment's own texts win over its first result's.
TEST_F(QedTest, TheOperatorAndCommentBecomeAuthorAndComment)
{
    struct Texts {
        const char* first;
        const char* second;
        const char* comment;
    };
    struct Case {
        const char* what;
        Texts result;
        const Texts* experiment; // null: the result is loaded
        const char* author;
        const char* comment;
    };
    const Texts recorded {"Ada", "Lovelace", "Fixed in PFA"}, none {"Not recorded", "", "No comment"},
        plate {"Grace", "Hopper", "Plate 3"};
    const Case cases[] = {
        {"a result", recorded, nullptr, "Ada Lovelace", "Fixed in PFA"},
        {"a result that recorded neither", none, nullptr, "", ""},
        {"an experiment of its own texts", recorded, &plate, "Grace Hopper", "Plate 3"},
        {"an experiment without texts", recorded, &none, "Ada Lovelace", "Fixed in PFA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string sub = dir + "/" + std::to_string(&c - cases);
        std::filesystem::create_directories(sub);
        ResultSet set;
        set.z = 1;
        set.times = 1;
        set.operator1 = c.result.first;
        set.operator2 = c.result.second;
        set.comment = c.result.comment;
        std::string path = set.write(sub, "well0001");
        if (c.experiment) {
            path = sub + "/plate.exp";
            writeFile(path,
                experimentBytes({"well0001.qrs"}, c.experiment->first, c.experiment->second, c.experiment->comment));
        }
        const LONG image = keep(format_test::load(path));
        ASSERT_GE(image, 0);
        EXPECT_EQ(imageText(image, COR_CTL_AUTHOR), c.author);
        EXPECT_EQ(imageText(image, COR_CTL_COMMENT), c.comment);
    }
}

// Through the macro commands, run by the program headless.

TEST_F(QedTest, MacroLoadsWithGoodAndWrongArguments)
{
    ResultSet {}.write(dir);
    std::filesystem::create_directories(dir + "/bad");
    ResultSet damaged;
    damaged.zStackBytes = 1000;
    damaged.write(dir + "/bad");
    const format_test::StatementCase cases[] = {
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
    for (const format_test::StatementCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(format_test::expectStatement(dir, c));
    } // The part holds file frames 6 to 8: channel 1, z 0 to 2, time 0.
    uint32_t w = 0, h = 0;
    const auto pages = format_test::tiffPages(dir + "/part.tif", w, h);
    ASSERT_EQ(pages.size(), 3u);
    for (size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(pages[i][1], planeValue(1, static_cast<int>(i), 0, 0, 1)) << i;
}

} // namespace qed_reader_test
