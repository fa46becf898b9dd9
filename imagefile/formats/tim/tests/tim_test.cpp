// The PerkinElmer TIM reader on sets written here: a description text and
// its frame files, each frame file's pixels telling its group and plane by
// construction.  Layouts and their frame order and tags, the file numbers
// in hexadecimal, the date of the name, frame times, the step, the open
// dialog's calls, and damaged sets that fail with words naming the file
// and the field and leave no image behind and the target unchanged.
#include "format_support.h"
#include "load_probe.h"

#include "corimg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tim_reader_test {

using format_test::frameDouble;
using format_test::frameText;

constexpr LONG kTagName = -878; // the group's name
constexpr LONG kTagZ = -880;    // the plane's z position

// A set: G groups (group lines "0 0 Name"), one data line per group
// ("time bits 0 name"), optional z stack.
struct TimSetWriter {
    int groups = 2;
    int zCount = 0;     // 0: line 1 is N alone
    bool zForm = false; // line 1 is "N a b zcount" and data lines carry no names
    bool calibrate = false;
    int width = 3;
    int height = 2;
    int bits = 8;
    std::vector<std::string> names; // empty: "G0", "G1", ...
    std::vector<double> times;      // empty: 10 x group
    std::string newline = "\r\n";

    int entries() const { return 2 * groups; }
    std::string name(int g) const { return names.empty() ? "G" + std::to_string(g) : names[static_cast<size_t>(g)]; }
    double time(int g) const { return times.empty() ? 10.0 * g : times[static_cast<size_t>(g)]; }

    std::string text() const
    {
        std::string t = std::to_string(entries());
        if (zForm)
            t += " 0 0 " + std::to_string(zCount);
        else if (calibrate)
            t += " 0 0 " + std::to_string(zCount) + " -1 um 0.25 0.5";
        t += newline + std::to_string(width) + newline + std::to_string(height) + newline;
        for (int g = 0; g < groups; ++g)
            t += "0 0 group" + newline;
        for (int g = 0; g < groups; ++g) {
            char time[32];
            std::snprintf(time, sizeof time, "%g", this->time(g));
            t += std::string(time) + "\t" + std::to_string(bits) + ",0";
            if (!zForm)
                t += ";" + name(g);
            t += newline;
        }
        return t;
    }

    // The sample at (x, y) of group g, plane z.
    int sample(int g, int z, int x, int y) const
    {
        const int v = (g * 16 + z) * 4 + x + y * width;
        return bits <= 8 ? v % 256 : v * 7;
    }

    std::string frameBytes(int g, int z) const
    {
        std::string b = "HEADER";
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int v = sample(g, z, x, y);
                b += static_cast<char>(v & 0xFF);
                if (bits > 8)
                    b += static_cast<char>(v >> 8 & 0xFF);
            }
        return b;
    }

    std::string frameName(const std::string& base, int g, int z) const
    {
        char suffix[32];
        if (zCount < 2)
            std::snprintf(suffix, sizeof suffix, ".%x", g + groups + 1);
        else
            std::snprintf(suffix, sizeof suffix, "_%03d.%x", z, g + groups + 1);
        return base + suffix;
    }

    // dir/name.tim and its frame files; the path of the description.
    std::string write(const std::string& dir, const std::string& name) const
    {
        const std::string base = dir + "/" + name;
        format_test::writeFile(base + ".tim", text());
        const int planes = zCount > 1 ? zCount : 1;
        for (int g = 0; g < groups; ++g)
            for (int z = 0; z < planes; ++z)
                format_test::writeFile(frameName(base, g, z), frameBytes(g, z));
        return base + ".tim";
    }
};

uint64_t frameTicks(CORIMG image, int frame)
{
    FILETIME when {};
    if (CorImgControl(image, COR_CTL_FRAME_DATE, 3, frame, &when) != 0)
        return 0;
    return static_cast<uint64_t>(when.dwHighDateTime) << 32 | when.dwLowDateTime;
}

std::vector<double> expectedPixels(const TimSetWriter& w, int g, int z)
{
    std::vector<double> v;
    for (int y = 0; y < w.height; ++y)
        for (int x = 0; x < w.width; ++x)
            v.push_back(w.sample(g, z, x, y));
    return v;
}

LONG loadStep(const std::string& path, LONG first, LONG count, LONG step)
{
    LoadRequest request = format_test::loadRequest(path, first, count);
    request.FrameStep = step;
    return LoadTimFile(format_test::mainWindow(), &request, -1, nullptr);
}

class TimReader : public format_test::ReaderTest {
protected:
    TimReader()
        : ReaderTest("tim_reader")
    {
    }
};

// Layouts and the frames they give: z fastest, then group; each frame's
// pixels from the file of its group and plane, its type by the depth, its
// tags by line 1's form.
TEST_F(TimReader, LayoutsGiveFramesInOrderWithTheirTags)
{
    struct Case {
        const char* what;
        int groups, zCount;
        bool zForm;
        int bits;
        LONG type;
    };
    const std::vector<Case> cases = {
        {"one group", 1, 0, false, 8, IMC_GRAY},
        {"two groups", 2, 0, false, 8, IMC_GRAY},
        {"three groups, 12 bits", 3, 0, false, 12, IMC_GRAY12},
        {"two groups, 16 bits", 2, 0, false, 16, IMC_GRAY16},
        {"two groups x 3 planes", 2, 3, true, 8, IMC_GRAY},
        {"one plane given", 2, 1, true, 8, IMC_GRAY},
        {"three groups x 2 planes, calibrated", 3, 2, false, 16, IMC_GRAY16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimSetWriter w;
        w.groups = c.groups;
        w.zCount = c.zCount;
        w.zForm = c.zForm;
        w.calibrate = std::string(c.what).find("calibrated") != std::string::npos;
        w.bits = c.bits;
        const std::string path = w.write(format_test::freshDir("tim_layout"), "set");
        const CORIMG image = format_test::load(path);
        ASSERT_GE(image, 0);
        const int planes = c.zCount > 1 ? c.zCount : 1;
        EXPECT_EQ(format_test::imageType(image), c.type);
        EXPECT_EQ(format_test::imageSize(image), std::make_pair(w.width, w.height));
        ASSERT_EQ(format_test::frameCount(image), c.groups * planes);
        for (int f = 0; f < c.groups * planes; ++f) {
            const int g = f / planes, z = f % planes;
            SCOPED_TRACE("frame " + std::to_string(f));
            EXPECT_EQ(format_test::pixelsOf(image, f), expectedPixels(w, g, z));
            EXPECT_EQ(frameText(image, f, kTagName), c.zForm ? "<none>" : w.name(g));
        }
        CorImgFree(image);
    }
}

// With 2 groups the files end in .3 and .4; with 12 the last ends in .18.
TEST_F(TimReader, FrameFilesAreNumberedInHexadecimal)
{
    TimSetWriter two;
    const std::string base2 = dir + "/two";
    two.write(dir, "two");
    EXPECT_TRUE(format_test::fileExists(base2 + ".3"));
    EXPECT_TRUE(format_test::fileExists(base2 + ".4"));

    TimSetWriter twelve;
    twelve.groups = 12;
    const std::string path = twelve.write(dir, "twelve");
    ASSERT_TRUE(format_test::fileExists(dir + "/twelve.18"));
    const CORIMG image = format_test::load(path);
    ASSERT_GE(image, 0);
    ASSERT_EQ(format_test::frameCount(image), 12);
    EXPECT_EQ(format_test::pixelsOf(image, 11), expectedPixels(twelve, 11, 0));
    CorImgFree(image);

    std::remove((dir + "/twelve.18").c_str());
    const format_test::Refusal r = format_test::loadCapturing(path);
    EXPECT_LT(r.result, 0);
    EXPECT_NE(r.words.find("twelve.18"), std::string::npos) << r.words;
}

// The name's last 14 characters give the date; the frame time is the date
// plus the entry's seconds; a group named by a positive number tags it.
TEST_F(TimReader, DateTimesAndGroupNumbers)
{
    TimSetWriter w;
    w.names = {"488", "Cy5"};
    w.times = {500.0, 1.5};
    const std::string path = w.write(dir, "cells20050102030405");

    ImageInfoRecord info {};
    ASSERT_EQ(GetTimFileInfo(nullptr, path.c_str(), &info), 1);
    EXPECT_STREQ(info.date, "01/02/2005 03:04:05.000");
    EXPECT_EQ(info.frameCount, 2);
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.imageClass, IMC_GRAY);
    EXPECT_EQ(info.rangeMax, 255.0);

    const CORIMG image = format_test::load(path);
    ASSERT_GE(image, 0);
    // 2005-01-02 03:04:05 UTC in 100 ns ticks since 1601 (Python's datetime).
    const uint64_t date = 127491086450000000ull;
    EXPECT_EQ(frameTicks(image, 0), date + 5000000000ull);
    EXPECT_EQ(frameTicks(image, 1), date + 15000000ull);
    EXPECT_EQ(frameDouble(image, 0, -864), 488.0);
    EXPECT_TRUE(std::isnan(frameDouble(image, 1, -864)));
    CorImgFree(image);

    ImageInfoRecord undated {};
    const std::string plain = w.write(dir, "short");
    ASSERT_EQ(GetTimFileInfo(nullptr, plain.c_str(), &undated), 1);
    EXPECT_STREQ(undated.date, "");
}

// The z positions and offsets of the ".zpo" text tag the planes.
TEST_F(TimReader, PlaneTableGivesZPositions)
{
    TimSetWriter w;
    w.zCount = 2;
    w.calibrate = true;
    w.times = {100.0, 200.0};
    const std::string path = w.write(dir, "stack20000101000000");
    // Positions, 4 skipped lines, offsets.
    format_test::writeFile(dir + "/stack20000101000000.zpo", "1.5\n2.5\nx\nx\nx\nx\n0\n3\n");
    const CORIMG image = format_test::load(path);
    ASSERT_GE(image, 0);
    ASSERT_EQ(format_test::frameCount(image), 4);
    EXPECT_EQ(frameDouble(image, 0, kTagZ), 1.5);
    EXPECT_EQ(frameDouble(image, 1, kTagZ), 2.5);
    EXPECT_EQ(frameDouble(image, 3, kTagZ), 2.5);
    // 2000-01-01 in ticks since 1601, plus 200 s of group 1 and 3 s of plane 1.
    EXPECT_EQ(frameTicks(image, 3), 125911584000000000ull + 2030000000ull);
    CorImgFree(image);
}

// A step takes every step-th frame from the first, each from its own file.
TEST_F(TimReader, StepChoosesTheFramesOfItsFiles)
{
    TimSetWriter w;
    w.groups = 6;
    const std::string path = w.write(dir, "six");
    const CORIMG image = loadStep(path, 1, 4, 2);
    ASSERT_GE(image, 0);
    ASSERT_EQ(format_test::frameCount(image), 2);
    EXPECT_EQ(format_test::pixelsOf(image, 0), expectedPixels(w, 1, 0));
    EXPECT_EQ(format_test::pixelsOf(image, 1), expectedPixels(w, 3, 0));
    CorImgFree(image);
}

// The calibrated form offers its pixel size; sizes without the "0" tokens
// are read but offer none.
TEST_F(TimReader, OnlyTheCalibratedFormOffersAPixelSize)
{
    TimSetWriter w;
    w.calibrate = true;
    const std::string calibrated = w.write(dir, "cal");
    const int before = format_test::heard().calibrationsOffered;
    CORIMG image = format_test::load(calibrated);
    ASSERT_GE(image, 0);
    CorImgFree(image);
    EXPECT_EQ(format_test::heard().calibrationsOffered, before + 1);

    const std::string sizes = dir + "/sizes.tim";
    format_test::writeFile(sizes, "4 0 um 0.5 0.5\n3\n2\n0 0 group\n0 0 group\n0 8 0 a\n0 8 0 b\n");
    format_test::writeFile(dir + "/sizes.3", w.frameBytes(0, 0));
    format_test::writeFile(dir + "/sizes.4", w.frameBytes(1, 0));
    image = format_test::load(sizes);
    ASSERT_GE(image, 0);
    EXPECT_EQ(format_test::pixelsOf(image, 1), expectedPixels(w, 1, 0));
    CorImgFree(image);
    EXPECT_EQ(format_test::heard().calibrationsOffered, before + 1);
}

// A cancel after the first frame leaves a target as it was: the frames
// reach it only once all of them were read.
TEST_F(TimReader, ACancelLeavesATargetAsItWas)
{
    TimSetWriter w;
    const std::string path = w.write(dir, "cancel target");
    const CORIMG target = CorImgCreateEx(3, 2, 2, IMC_GRAY, 0);
    ASSERT_GE(target, 0);
    const std::vector<double> before = format_test::pixelsOf(target, 0);
    ASSERT_NE(expectedPixels(w, 0, 0), before) << "the first frame must differ from the target's pixels";
    const LONG mark = format_test::handleMark();
    EXPECT_LT(format_test::load(path, 0, -2, target, format_test::cancelAtSecond), 0);
    EXPECT_EQ(format_test::pixelsOf(target, 0), before);
    EXPECT_EQ(format_test::imagesAliveAfter(mark, target), 0);
    CorImgFree(target);
}

// A target of the set's size, frames and type is filled; another is left
// as it was.
TEST_F(TimReader, TargetsAreFilledOrLeftAlone)
{
    TimSetWriter w;
    const std::string path = w.write(dir, "target");
    const CORIMG target = CorImgCreateEx(3, 2, 2, IMC_GRAY, 0);
    ASSERT_GE(target, 0);
    EXPECT_EQ(format_test::load(path, 0, -2, target), target);
    EXPECT_EQ(format_test::pixelsOf(target, 1), expectedPixels(w, 1, 0));
    CorImgFree(target);

    const CORIMG wide = CorImgCreateEx(4, 2, 2, IMC_GRAY, 0);
    ASSERT_GE(wide, 0);
    const std::vector<double> before = format_test::pixelsOf(wide, 0);
    const format_test::Refusal r = format_test::loadCapturing(path, 0, -2, wide);
    EXPECT_LT(r.result, 0);
    EXPECT_FALSE(r.words.empty());
    EXPECT_EQ(format_test::pixelsOf(wide, 0), before);
    CorImgFree(wide);
}

// Cancelled at the second frame: nothing is left alive.
TEST_F(TimReader, CancelLeavesNoImage)
{
    TimSetWriter w;
    w.groups = 3;
    const std::string path = w.write(dir, "cancel");
    const LONG mark = format_test::handleMark();
    EXPECT_LT(format_test::load(path, 0, -2, -1, format_test::cancelAtSecond), 0);
    EXPECT_EQ(format_test::imagesAliveAfter(mark), 0);
}

TEST_F(TimReader, MultiFrameTestAndPreview)
{
    TimSetWriter w;
    w.groups = 3;
    const std::string path = w.write(dir, "three");
    EXPECT_EQ(IsTimMultiFrame(path.c_str()), 1);
    TimSetWriter one;
    one.groups = 1;
    const std::string single = one.write(dir, "one");
    EXPECT_EQ(IsTimMultiFrame(single.c_str()), 0);
    EXPECT_EQ(IsTimMultiFrame((dir + "/none.tim").c_str()), 0);
    EXPECT_EQ(LoadTimPreview(nullptr, (dir + "/none.tim").c_str(), nullptr, 0, 0, 8, 8), -1);
    EXPECT_EQ(LoadTimPreview(nullptr, path.c_str(), nullptr, 0, 0, 0, 8), -1);
}

// Damaged sets: each refused with one line naming the file and the field,
// no image left, a target unchanged.
TEST_F(TimReader, DamagedSetsFailCleanly)
{
    struct Case {
        const char* what;
        std::string text;        // "" : the writer's own
        const char* removeFile;  // a frame file removed
        const char* shortenFile; // a frame file cut short
        const char* words;       // expected in the error line
    };
    TimSetWriter w;
    const std::string good = w.text();
    const std::vector<Case> cases = {
        {"missing frame file", "", "bad.4", nullptr, "bad.4"},
        {"short frame file", "", nullptr, "bad.3", "bad.3"},
        {"line 1 of three values", "4 0 0\r\n3\r\n2\r\n0 0 g\r\n0 0 g\r\n0 8 0 a\r\n0 8 0 b\r\n", nullptr, nullptr,
            "line 1: 3 values"},
        {"zero groups", "2\r\n3\r\n2\r\n0 8 0 a\r\n0 8 0 b\r\n", nullptr, nullptr, "group lines"},
        {"zero points", "2\r\n3\r\n2\r\n0 0 g\r\n0 0 g\r\n", nullptr, nullptr, "data lines"},
        {"points sharing a file", "3\r\n3\r\n2\r\n0 0 g\r\n0 8 0 a\r\n1 8 0 b\r\n", nullptr, nullptr, "point count"},
        {"more entries promised than present", "999999\r\n3\r\n2\r\n0 0 g\r\n0 8 0 a\r\n", nullptr, nullptr,
            "entry lines"},
        {"oversized width", "2\r\n70000\r\n2\r\n0 0 g\r\n0 8 0 a\r\n", nullptr, nullptr, "width"},
        {"oversized z count", "2 0 0 99999999\r\n3\r\n2\r\n0 0 g\r\n0 8 0\r\n", nullptr, nullptr, "z count"},
        {"no group name", "2\r\n3\r\n2\r\n0 0 g\r\n0 8 0\r\n", nullptr, nullptr, "group name"},
        {"depth above 16", "2\r\n3\r\n2\r\n0 0 g\r\n0 24 0 a\r\n", nullptr, nullptr, "bit depth"},
        {"empty text", "\r\n", nullptr, nullptr, "line"},
    };
    const CORIMG target = CorImgCreateEx(3, 2, 2, IMC_GRAY, 0);
    ASSERT_GE(target, 0);
    const std::vector<double> before = format_test::pixelsOf(target, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string sub = format_test::freshDir("tim_damaged");
        const std::string path = w.write(sub, "bad");
        if (!c.text.empty())
            format_test::writeFile(path, c.text);
        if (c.removeFile)
            std::remove((sub + "/" + c.removeFile).c_str());
        if (c.shortenFile)
            format_test::writeFile(sub + "/" + c.shortenFile, w.frameBytes(0, 0).substr(0, 9));
        for (LONG into : {LONG(-1), target}) {
            const LONG mark = format_test::handleMark();
            const format_test::Refusal r = format_test::loadCapturing(path, 0, -2, into);
            EXPECT_LT(r.result, 0);
            EXPECT_EQ(format_test::imagesAliveAfter(mark), 0);
            EXPECT_NE(r.words.find("bad"), std::string::npos) << r.words;
            EXPECT_NE(r.words.find(c.words), std::string::npos) << r.words;
            EXPECT_EQ(std::count(r.words.begin(), r.words.end(), '\n'), 1) << r.words;
        }
        EXPECT_EQ(format_test::pixelsOf(target, 1), before);
        EXPECT_EQ(format_test::frameCount(target), 2);
    }
    (void)good;
    CorImgFree(target);
}

// The forms of line 1, read through the information call.
TEST_F(TimReader, FirstLineForms)
{
    struct Case {
        const char* line1;
        LONG accepted;
        LONG frames;
    };
    const std::vector<Case> cases = {
        {"2", 1, 1},
        {"2 0 0 3", 1, 3},
        {"2 0 um 0.1 0.2", 1, 1},
        {"2 0 0 4 -1 um 0.1 0.2", 1, 4},
        {"2 0 0 4 -1 um 0.1 0.2 extra", 1, 4},
        {"2 1 0 4 -1 um 0.1 0.2", 0, 0},
        {"2 0", 0, 0},
        {"2 0 0", 0, 0},
        {"2 0 0 4 -1 um", 0, 0},
        {"2 0 0 4 -1 um 0.1", 0, 0},
        {"0", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line1);
        const std::string path = dir + "/forms.tim";
        format_test::writeFile(path, std::string(c.line1) + "\n4\n5\n0 0 g\n7 12 0 a\n");
        ImageInfoRecord info {};
        ASSERT_EQ(GetTimFileInfo(nullptr, path.c_str(), &info), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(info.frameCount, c.frames);
            EXPECT_EQ(info.bits, 12);
            EXPECT_EQ(info.imageClass, IMC_GRAY12);
            EXPECT_EQ(info.width, 4);
            EXPECT_EQ(info.height, 5);
            EXPECT_EQ(info.rangeMax, 65535.0);
        }
    }
}

} // namespace tim_reader_test
