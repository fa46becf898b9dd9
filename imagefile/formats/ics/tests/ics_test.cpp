// The ICS/IDS reader on header/data pairs written by the tests: the frame
// order of several layouts (channels first), the sample conversions of each
// representation and byte order, the frame properties, the open dialog's
// operations, and damaged sets that must fail with one line of words and
// leave nothing behind.
#include "format_support.h"
#include "load_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ics_reader_test {

using format_test::frameDouble;
using format_test::frameText;

// Property numbers handed to frameText and frameDouble: the first is read as text, the other two
// as doubles.
constexpr LONG kChannelName = -878, kWavelength = -879, kZ = -880;

// A data set: the layout words and sizes (bits first), the representation
// and extra header lines; the data are the sample of each position
// by `value`, 8-bit, in file order (the first parameter after bits varies
// fastest).
struct IcsSet {
    // order and sizes run in parallel, with the bits entry at index 0. A test that changes one
    // must normally change the other, since header() counts its parameters from order while data()
    // walks sizes alone.
    std::vector<std::string> order = {"bits", "x", "y"};
    std::vector<int> sizes = {8, 2, 2};
    // Goes in after the representation lines exactly as given, so each line in it has to bring its
    // own newline.
    std::string extra;
    // The header's whole first line. A lone tab declares the tab as separator, and the "no
    // separator line" case puts "x" here.
    std::string first = "\t";
    // The whole line rather than the number alone, so that a case can write the keyword without
    // its value.
    std::string version = "ics_version\t1.0";
    // The sample at the coordinates (one per parameter after bits).
    std::function<int(const std::vector<int>&)> value = [](const std::vector<int>& c) {
        // Reads the coordinates as digits in base 7, so their order matters: {1, 0, 2} gives (1 *
        // 7 + 0) * 7 + 2 = 51. Coordinates of 7 and more can repeat a value, as {0, 7} and {1, 0}
        // both give 7.
        int v = 0;
        for (size_t i = 0; i < c.size(); ++i)
            v = v * 7 + c[i];
        // Keeps the result within one byte, because data() stores one byte a sample and the tests
        // compare the loaded pixels with this same value.
        return v & 0xFF;
    };

    std::string header() const
    {
        std::string t = first + "\n" + version + "\nfilename\tset\n";
        t += "layout\tparameters\t" + std::to_string(order.size()) + "\n";
        t += "layout\torder";
        for (const std::string& o : order)
            t += "\t" + o;
        t += "\nlayout\tsizes";
        for (int s : sizes)
            t += "\t" + std::to_string(s);
        // Integer and unsigned are fixed and no byte order is given, which suits 8-bit samples.
        // ConvertsEachRepresentation therefore writes its headers itself.
        t += "\nrepresentation\tformat\tinteger\nrepresentation\tsign\tunsigned\n";
        return t + extra;
    }
    // Writes one byte a sample whatever sizes[0] says. Every size after the bits must be at least
    // 1: the carry below tests for equality after adding 1, so a size of 0 is stepped past and the
    // loop does not end properly.
    std::string data() const
    {
        std::vector<int> c(sizes.size() - 1, 0);
        std::string out;
        for (;;) {
            out += static_cast<char>(value(c));
            size_t i = 0;
            // Counts like an odometer: a coordinate that reaches its size returns to 0 and carries
            // into the next one. Sizes {8, 2, 2} give {0,0}, {1,0}, {0,1}, {1,1}; the next step
            // carries out of both places, i becomes 2 and the loop ends.
            while (i < c.size() && ++c[i] == sizes[i + 1])
                c[i++] = 0;
            if (i == c.size())
                break;
        }
        return out;
    }
};

// Both files share the base name, which is how the reader pairs them. Loops pass the same name for
// each case and count on the former pair being replaced. The header's path is returned.
std::string writeSet(const std::string& dir, const std::string& name, const IcsSet& s)
{
    format_test::writeFile(dir + "/" + name + ".ics", s.header());
    format_test::writeFile(dir + "/" + name + ".ids", s.data());
    return dir + "/" + name + ".ics";
}

// Hands LoadIcsFile itself to the helper, where format_test::load names no reader. The default
// target of -1 stands for no image, so a new one is made.
LONG loadDirect(const std::string& path, LONG target = -1)
{
    return format_test::loadWith(LoadIcsFile, path, target);
}

class IcsReader : public format_test::ReaderTest {
protected:
    IcsReader()
        : ReaderTest("ics_reader")
    {
    }
};

// Coordinates (x, y first) of a frame's pixel as the layout's order gives
// them: the expected frame order is written per case as the coordinates of
// the planes, channel first.
struct LayoutCase {
    const char* name;
    // Parallel to sizes below, as in IcsSet, into which both are copied.
    std::vector<std::string> order;
    std::vector<int> sizes;
    // Per frame: the coordinates of the parameters after x and y, in the
    // header's order (the channel of an interleaved layout given at its
    // place in the order).
    std::function<std::vector<int>(int frame)> planeOf;
    // The product of the sizes other than bits, x and y: 3 channels of 10 planes make 30.
    int frames;
};

TEST_F(IcsReader, OrdersFramesChannelFirst)
{
    const std::vector<LayoutCase> cases = {
        {"ch z interleaved", {"bits", "ch", "x", "y", "z"}, {8, 3, 2, 2, 10},
            [](int f) {
                // Frame 12 is {1, 2}: channel 1, plane 2. All planes of one channel come before
                // the next channel, although the file mixes the channels within each pixel.
                return std::vector<int> {f / 10, f % 10};
            },
            30},
        {"z ch", {"bits", "x", "y", "z", "ch"}, {8, 2, 2, 10, 3},
            [](int f) {
                // The same frame order as the case above with the coordinates swapped, because
                // this header names z before ch: frame 12 is {2, 1}.
                return std::vector<int> {f % 10, f / 10};
            },
            30},
        {"ch t", {"bits", "x", "y", "ch", "t"}, {8, 2, 2, 2, 3},
            [](int f) {
                // Frame 3 is {1, 1}, channel 1 of time 1, and frame 1 is {1, 0}. The planes are
                // expected in the order in which they lie in the file.
                return std::vector<int> {f % 2, f / 2};
            },
            6},
        {"probe interleaved t", {"bits", "probe", "x", "y", "t"}, {8, 2, 3, 2, 4},
            [](int f) {
                // A parameter called probe in front of x is treated as interleaved channels are:
                // with 4 times to each, frame 5 is {1, 1}.
                return std::vector<int> {f / 4, f % 4};
            },
            8},
        {"one plane", {"bits", "x", "y"}, {8, 3, 2}, [](int) { return std::vector<int> {}; }, 1},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        IcsSet s;
        s.order = c.order;
        s.sizes = c.sizes;
        const std::string path = writeSet(dir, "layout", s);
        // Asked of the file before anything is loaded; only the single-plane case expects 0.
        EXPECT_EQ(IsIcsMultiFrame(path.c_str()), c.frames > 1 ? 1 : 0);
        const CORIMG image = format_test::load(path);
        ASSERT_GE(image, 0);
        EXPECT_EQ(format_test::imageType(image), IMC_GRAY);
        ASSERT_EQ(format_test::frameCount(image), c.frames);
        // Whatever stands between bits and x varies fastest in the file, so its coordinate has to
        // come before x and y when the sample is worked out.
        const bool interleaved = c.order[1] != "x";
        const int xAt = interleaved ? 1 : 0;
        const auto [width, height] = format_test::imageSize(image);
        for (int f = 0; f < c.frames; ++f) {
            SCOPED_TRACE(f);
            const std::vector<int> plane = c.planeOf(f);
            std::vector<double> expected;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // Rebuilds the coordinates in file order, since value() weighs each by its
                    // position. Frame 12 of the first case gives {1, x, y, 2}, while a layout that
                    // is not interleaved starts with x, y and takes all of the plane's coordinates
                    // after them.
                    std::vector<int> coords;
                    size_t p = 0;
                    if (interleaved)
                        coords.push_back(plane[p++]);
                    coords.push_back(x);
                    coords.push_back(y);
                    while (p < plane.size())
                        coords.push_back(plane[p++]);
                    (void)xAt;
                    expected.push_back(s.value(coords));
                }
            EXPECT_EQ(format_test::pixelsOf(image, f), expected);
        }
        CorImgFree(image);
    }
}

TEST_F(IcsReader, ThreeChannelsOfTenPlanesGiveThirtyFramesChannelByChannel)
{
    IcsSet s;
    s.order = {"bits", "ch", "x", "y", "z"};
    s.sizes = {8, 3, 1, 1, 10};
    // c is {ch, x, y, z}, so c[3] is the plane. The largest sample, 100 * 2 + 9 = 209, still fits
    // a byte, and each of the 30 frames gets a value of its own.
    s.value = [](const std::vector<int>& c) { return 100 * c[0] + c[3]; };
    const CORIMG image = format_test::load(writeSet(dir, "thirty", s));
    ASSERT_GE(image, 0);
    ASSERT_EQ(format_test::frameCount(image), 30);
    for (int f = 0; f < 30; ++f)
        EXPECT_EQ(format_test::pixelsOf(image, f), std::vector<double> {100.0 * (f / 10) + f % 10}) << f;
    CorImgFree(image);
}

// Either file of a set opens the whole set: the data file finds its header.
TEST_F(IcsReader, OpensTheSetFromItsDataFile)
{
    IcsSet s;
    s.order = {"bits", "ch", "x", "y", "z"};
    s.sizes = {8, 3, 1, 1, 10};
    s.value = [](const std::vector<int>& c) { return 100 * c[0] + c[3]; };
    writeSet(dir, "bydata", s);
    // The same base name with the other extension. The frame test, the information call and the
    // load are all given this path.
    const std::string data = dir + "/bydata.ids";
    EXPECT_EQ(IsIcsMultiFrame(data.c_str()), 1);
    ImageInfoRecord info {};
    ASSERT_EQ(GetIcsFileInfo(nullptr, data.c_str(), &info), 1);
    const CORIMG image = format_test::load(data);
    ASSERT_GE(image, 0);
    ASSERT_EQ(format_test::frameCount(image), 30);
    // Frame 12 is channel 1, plane 2, hence 100 * 1 + 2.
    EXPECT_EQ(format_test::pixelsOf(image, 12), std::vector<double> {102.0});
    CorImgFree(image);
}

// A part of the set: frames 5 to 7 of channel 0.
TEST_F(IcsReader, LoadsAChosenRange)
{
    IcsSet s;
    s.order = {"bits", "ch", "x", "y", "z"};
    s.sizes = {8, 3, 1, 1, 10};
    s.value = [](const std::vector<int>& c) { return 100 * c[0] + c[3]; };
    const std::string path = writeSet(dir, "range", s);
    // First frame 8, then the number of frames, 4. The range runs from planes 8 and 9 of channel 0
    // into planes 0 and 1 of channel 1, so it also covers the step from one channel to the next.
    const CORIMG image = format_test::load(path, 8, 4);
    ASSERT_GE(image, 0);
    ASSERT_EQ(format_test::frameCount(image), 4);
    const double expected[] = {8, 9, 100, 101};
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(format_test::pixelsOf(image, f), std::vector<double> {expected[f]}) << f;
    CorImgFree(image);
}

// Two samples of each representation, written byte by byte.
TEST_F(IcsReader, ConvertsEachRepresentation)
{
    struct Case {
        const char* name;
        int bits;
        const char* format;
        const char* sign;
        // Numbers the bytes in the order they are stored: "1\t2" has the lowest byte first, "2\t1"
        // the highest.
        const char* byteOrder; // "" none
        // An empty text leaves the significant_bits line out. With 12 here, samples stored in 16
        // bits must load as IMC_GRAY12 instead of IMC_GRAY16.
        const char* significant;
        // Built with an explicit length in the table, because a string made from the literal alone
        // would stop at its first zero byte. Each holds two samples, so its length is 2 * bits /
        // 8.
        std::string bytes;
        LONG type;
        // Signed 8- and 16-bit samples are expected moved up by half the range, as grey types hold
        // no negatives: -1 becomes 127 or 32767. The 32-bit integers and the reals become floats
        // and keep their values, so -5 stays -5.
        std::vector<double> values;
    };
    const std::vector<Case> cases = {
        {"signed 16", 16, "integer", "signed", "1\t2", "", std::string("\xFF\xFF\x00\x00", 4), IMC_GRAY16,
            {32767, 32768}},
        {"signed 16 big-endian", 16, "integer", "signed", "2\t1", "", std::string("\xFF\xFE\x00\x01", 4), IMC_GRAY16,
            {32766, 32769}},
        {"unsigned 16 big-endian", 16, "integer", "unsigned", "2\t1", "", std::string("\x01\x02\xFF\x00", 4),
            IMC_GRAY16, {258, 65280}},
        {"unsigned 16 of 12 bits", 16, "integer", "unsigned", "1\t2", "12", std::string("\xFF\x0F\x10\x00", 4),
            IMC_GRAY12, {4095, 16}},
        {"signed 8", 8, "integer", "signed", "1", "", std::string("\xFF\x80", 2), IMC_GRAY, {127, 0}},
        {"unsigned 8", 8, "integer", "unsigned", "", "", std::string("\x07\xFF", 2), IMC_GRAY, {7, 255}},
        {"signed 32", 32, "integer", "signed", "1\t2\t3\t4", "", std::string("\xFB\xFF\xFF\xFF\x02\x00\x00\x00", 8),
            IMC_FLOAT, {-5, 2}},
        {"unsigned 32 big-endian", 32, "integer", "unsigned", "4\t3\t2\t1", "",
            std::string("\x00\x01\x00\x00\x00\x00\x00\x09", 8), IMC_FLOAT, {65536, 9}},
        {"real 32 big-endian", 32, "real", "signed", "4\t3\t2\t1", "",
            std::string("\x3F\xC0\x00\x00\xC0\x20\x00\x00", 8), IMC_FLOAT, {1.5, -2.5}},
        {"real 64", 64, "real", "signed", "1\t2\t3\t4\t5\t6\t7\t8", "",
            std::string("\x00\x00\x00\x00\x00\x00\x02\x40\x00\x00\x00\x00\x00\x00\xF0\xBF", 16), IMC_FLOAT, {2.25, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written by hand because IcsSet can express neither another representation nor samples
        // wider than a byte.
        std::string h = "\t\nics_version\t1.0\nfilename\tset\nlayout\tparameters\t3\nlayout\torder\tbits\tx\ty\n";
        h += "layout\tsizes\t" + std::to_string(c.bits) + "\t2\t1\n";
        if (*c.significant)
            h += "layout\tsignificant_bits\t" + std::string(c.significant) + "\n";
        h += "representation\tformat\t" + std::string(c.format) + "\n";
        h += "representation\tsign\t" + std::string(c.sign) + "\n";
        if (*c.byteOrder)
            h += "representation\tbyte_order\t" + std::string(c.byteOrder) + "\n";
        format_test::writeFile(dir + "/rep.ics", h);
        format_test::writeFile(dir + "/rep.ids", c.bytes);
        const CORIMG image = format_test::load(dir + "/rep.ics");
        ASSERT_GE(image, 0);
        EXPECT_EQ(format_test::imageType(image), c.type);
        EXPECT_EQ(format_test::pixelsOf(image), c.values);
        CorImgFree(image);
    }
}

TEST_F(IcsReader, TagsWavelengthsNamesAndPlanes)
{
    IcsSet s;
    s.order = {"bits", "x", "y", "z", "ch"};
    s.sizes = {8, 1, 1, 2, 3};
    s.extra = "parameter\tch\t488\t561\t640\nparameter\tscale\t1\t0.5\t0.5\t250\nparameter\torigin\t0\t0\t0\t3\t0\n"
              "parameter\tunits\tbits\tum\tum\tmm\tnone\nsensor\ts_params\tNumAperture\t1.4\n";
    const CORIMG image = format_test::load(writeSet(dir, "tags", s));
    ASSERT_GE(image, 0);
    ASSERT_EQ(format_test::frameCount(image), 6);
    const double nm[] = {488, 561, 640};
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        // z stands before ch in the header, so it changes faster: frame 3 is channel 1, plane 1.
        const int ch = f / 2, z = f % 2;
        EXPECT_EQ(frameDouble(image, f, kWavelength), nm[ch]);
        // A channel given only as a number gets a name made from that number, such as "Frequency
        // 488".
        EXPECT_EQ(frameText(image, f, kChannelName), "Frequency " + std::to_string(static_cast<int>(nm[ch])));
        EXPECT_DOUBLE_EQ(frameDouble(image, f, kZ), z * 250.0 / 1000 + 3);
        EXPECT_DOUBLE_EQ(frameDouble(image, f, -877), 1.4);
    }
    CorImgFree(image);

    // Replaces all the earlier extra lines, so the numeric channel values are gone and only the
    // names remain.
    s.extra = "parameter\tch\tDAPI\tGFP\tCy5\n";
    const CORIMG named = format_test::load(writeSet(dir, "named", s));
    ASSERT_GE(named, 0);
    const char* names[] = {"DAPI", "GFP", "Cy5"};
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(frameText(named, f, kChannelName), names[f / 2]) << f;
        // Words that are not numbers serve as names only. The wavelength must then be missing,
        // which frameDouble reports as NaN, and not 0.
        EXPECT_TRUE(std::isnan(frameDouble(named, f, kWavelength))) << f;
    }
    CorImgFree(named);
}

FILETIME frameTime(CORIMG image, int frame)
{
    // Starts at zero and the call's result is not looked at, so a date that was never filled in
    // fails the caller's comparison.
    FILETIME ft {};
    CorImgControl(image, COR_CTL_FRAME_DATE, 3, frame, &ft);
    return ft;
}

uint64_t ticksOf(const FILETIME& ft)
{
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return static_cast<uint64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
}

// The acquisition date in both of its forms, each time point after it by
// its time value or by the scale (seconds; milliseconds for units "ms").
// The dates' 100-ns counts since 1601 are those Python's datetime gives.
TEST_F(IcsReader, TimesFramesFromTheAcquisitionDate)
{
    struct Case {
        const char* name;
        std::string extra;
        uint64_t date;
        // Offsets from the date in units of 100 ns: 0.5 s is 5000000, and a scale of 250 ms puts
        // the third point at 2 * 2500000.
        std::vector<int64_t> ticks; // per time point
    };
    const std::vector<Case> cases = {
        {"time values in seconds", "history\tdate\tWednesday February 13 10:20:30 2008\nparameter\tt\t0\t0.5\t2\n",
            128473716300000000ULL, {0, 5000000, 20000000}},
        {"scale in milliseconds",
            "history\tdate\tThursday, November 3, 2011 08:05:09\nparameter\tscale\t1\t1\t1\t250\n"
            "parameter\tunits\tbits\tum\tum\tms\n",
            129647811090000000ULL, {0, 2500000, 5000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IcsSet s;
        s.order = {"bits", "x", "y", "t"};
        s.sizes = {8, 1, 1, 3};
        s.extra = c.extra;
        const CORIMG image = format_test::load(writeSet(dir, "times", s));
        ASSERT_GE(image, 0);
        for (int f = 0; f < 3; ++f) {
            SCOPED_TRACE(f);
            EXPECT_EQ(ticksOf(frameTime(image, f)), c.date + static_cast<uint64_t>(c.ticks[static_cast<size_t>(f)]));
            // Starts at -1 so that a call that writes nothing cannot pass for the offset 0
            // expected of the first frame.
            int64_t ticks = -1;
            LONG size = 0;
            ASSERT_EQ(CorImgGetFrameDataSize(image, -863, f, &size), 0);
            // Has to hold before the next call, which is given no size and writes straight into
            // ticks.
            ASSERT_EQ(size, static_cast<LONG>(sizeof ticks));
            CorImgGetFrameData(image, -863, f, &ticks);
            EXPECT_EQ(ticks, c.ticks[static_cast<size_t>(f)]);
        }
        CorImgFree(image);
    }
}

TEST_F(IcsReader, DescribesPreviewsAndCountsFrames)
{
    IcsSet s;
    s.order = {"bits", "x", "y", "z"};
    s.sizes = {8, 4, 3, 5};
    const std::string path = writeSet(dir, "info", s);
    ImageInfoRecord info {};
    ASSERT_EQ(GetIcsFileInfo(nullptr, path.c_str(), &info), 1);
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(info.frameCount, 5);
    EXPECT_EQ(info.bits, 8);
    EXPECT_EQ(info.rangeMax, 255);
    EXPECT_EQ(IsIcsMultiFrame(path.c_str()), 1);
    // Answers 0 on success even without a window or a device context; the damaged sets below
    // expect a negative result.
    EXPECT_EQ(LoadIcsPreview(nullptr, path.c_str(), nullptr, 0, 0, 8, 6), 0);
}

// Damaged sets: one line naming the file and the field, nothing left alive,
// nothing announced, a target unchanged.
TEST_F(IcsReader, RefusesDamagedSets)
{
    struct Case {
        const char* name;
        // Applied to a fresh copy of the good set, 8 bits and 2 x 2 x 3, so indices 1 and 3 of
        // sizes are x and z.
        std::function<void(IcsSet&)> change;
        const char* words;
        const char* file; // the file the words name
        // False where only the data file is at fault: the information call is then expected to
        // succeed, as the header by itself is in order.
        bool headerBad;   // the information call refuses it too
        // A value of -2 cuts nothing but writes the good set's data under the changed header.
        long cut = 0;     // bytes cut from the data file; -1 removes it
    };
    const std::vector<Case> cases = {
        {"data file missing", [](IcsSet&) {}, "the file cannot be opened", "bad.ids", false, -1},
        {"data file short", [](IcsSet&) {}, "the file ends early", "bad.ids", false, 1},
        {"no separator line", [](IcsSet& s) { s.first = "x"; }, "separator line", "bad.ics", true},
        {"no version", [](IcsSet& s) { s.version = "ics_version"; }, "ics_version", "bad.ics", true},
        {"compressed", [](IcsSet& s) { s.extra = "representation\tcompression\tgzip\n"; }, "representation compression",
            "bad.ics", true},
        {"byte order alone for 16 bits",
            [](IcsSet& s) {
                // Two-byte samples with only one entry in the byte order, so the two do not agree.
                s.sizes[0] = 16;
                s.extra = "representation\tbyte_order\t1\n";
            },
            "representation byte_order", "bad.ics", true},
        {"12 bits", [](IcsSet& s) { s.sizes[0] = 12; }, "bits 12", "bad.ics", true},
        {"x 0", [](IcsSet& s) { s.sizes[1] = 0; }, "layout sizes (x)", "bad.ics", true},
        {"z 0", [](IcsSet& s) { s.sizes[3] = 0; }, "planes", "bad.ics", true},
        {"oversized x", [](IcsSet& s) { s.sizes[1] = 2000000000; }, "too large", "bad.ics", true},
        {"oversized planes",
            [](IcsSet& s) {
                s.order = {"bits", "x", "y", "z", "t", "other"};
                // Each size is modest, but the product is not: 65535 * 65535 = 4294836225 just
                // fits 32 unsigned bits, and the third factor goes far beyond.
                s.sizes = {8, 2, 2, 65535, 65535, 65535};
            },
            "too many planes", "bad.ics", true},
        {"more planes than the file", [](IcsSet& s) { s.sizes[3] = 4000; }, "the file ends early", "bad.ids", false,
            -2},
        {"order short", [](IcsSet& s) { s.order.pop_back(); }, "layout order", "bad.ics", true},
    };
    format_test::Heard& heard = format_test::heard();
    IcsSet good;
    good.order = {"bits", "x", "y", "z"};
    good.sizes = {8, 2, 2, 3};
    // Matches the good set in size, frames and type, so a refusal comes from the damage and not
    // from the target.
    const CORIMG target = CorImgCreateEx(2, 2, 3, IMC_GRAY, 0);
    ASSERT_GE(target, 0);
    const std::vector<double> before = format_test::pixelsOf(target, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IcsSet s = good;
        c.change(s);
        std::string header = s.header();
        // header() counts the shortened order and would write a consistent 3. Raising the count to
        // 4 makes the header promise one name more than it lists; 12 is the length of
        // "parameters", the tab and the digit.
        if (std::string(c.name) == "order short")
            header.replace(header.find("parameters\t3"), 12, "parameters\t4");
        // data() cannot be run on the bad sizes: a 0 would keep it from ending, and the oversized
        // ones would fill memory. With 4000 planes declared, the 12 good bytes are what makes the
        // file end early.
        const std::string data = c.headerBad || c.cut == -2 ? good.data() : s.data();
        const std::string path = dir + "/bad.ics";
        // Clears what the case before left, or the "data file missing" case would find a data
        // file.
        std::remove((dir + "/bad.ids").c_str());
        format_test::writeFile(path, header);
        // Negative cuts count as 0 here, so -2 writes all the bytes, while a cut of 1 leaves 11 of
        // the 12.
        if (c.cut != -1)
            format_test::writeFile(
                dir + "/bad.ids", data.substr(0, data.size() - static_cast<size_t>(std::max(0L, c.cut))));
        // Taken before the three loads below, so that the single check of each at the end covers
        // them all.
        const size_t events = heard.loadedPaths.size();
        const LONG mark = format_test::handleMark();
        testing::internal::CaptureStderr();
        EXPECT_LT(loadDirect(path), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.words), std::string::npos) << err;
        EXPECT_NE(err.find(c.file), std::string::npos) << err;
        // Exactly one newline: the reader must neither keep silent nor report the same damage
        // twice.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        const format_test::Refusal viaDispatcher = format_test::loadCapturing(path);
        EXPECT_LT(viaDispatcher.result, 0);
        // The words were checked above; this capture only keeps the second refusal out of the
        // test's own output.
        testing::internal::CaptureStderr();
        EXPECT_LT(loadDirect(path, target), 0);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(format_test::pixelsOf(target, 1), before);
        // The target was made before the mark and is still in use, so it is named as the
        // exception.
        EXPECT_EQ(format_test::imagesAliveAfter(mark, target), 0);
        EXPECT_EQ(heard.loadedPaths.size(), events);
        ImageInfoRecord info {};
        EXPECT_EQ(GetIcsFileInfo(nullptr, path.c_str(), &info), c.headerBad ? 0 : 1);
        if (c.headerBad) {
            // Asked only for bad headers, because the sets with damaged data still declare several
            // frames.
            EXPECT_EQ(IsIcsMultiFrame(path.c_str()), 0);
        }
        // Fails in every case, also where the information call succeeds, since a preview needs the
        // samples too.
        EXPECT_LT(LoadIcsPreview(nullptr, path.c_str(), nullptr, 0, 0, 4, 3), 0);
    }
    CorImgFree(target);
}

// A cancel at the second step frees the image made and announces nothing.
TEST_F(IcsReader, CancelsFromTheProgress)
{
    IcsSet s;
    s.order = {"bits", "x", "y", "z"};
    s.sizes = {8, 2, 2, 4};
    const std::string path = writeSet(dir, "cancel", s);
    const size_t events = format_test::heard().loadedPaths.size();
    const LONG mark = format_test::handleMark();
    // No target is passed, so the reader has made its own image by the time of the cancel, and
    // that image has to be gone afterwards.
    EXPECT_EQ(format_test::loadWith(LoadIcsFile, path, -1, format_test::cancelAtSecond), -1);
    EXPECT_EQ(format_test::imagesAliveAfter(mark), 0);
    EXPECT_EQ(format_test::heard().loadedPaths.size(), events);
}

// A cancel after the first plane leaves a target as it was: the planes
// reach it only once all of them were read.
TEST_F(IcsReader, ACancelLeavesATargetAsItWas)
{
    IcsSet s;
    s.order = {"bits", "x", "y", "z"};
    s.sizes = {8, 2, 2, 4};
    const std::string path = writeSet(dir, "cancel target", s);
    const CORIMG target = CorImgCreateEx(2, 2, 4, IMC_GRAY, 0);
    ASSERT_GE(target, 0);
    const std::vector<double> before = format_test::pixelsOf(target, 0);
    std::vector<double> first;
    // Works out the plane that has been read when the cancel comes. If it equalled the target's
    // pixels, a reader that writes too early would go unnoticed, hence the assertion after the
    // loop.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            first.push_back(s.value({x, y, 0}));
    ASSERT_NE(first, before) << "the first plane must differ from the target's pixels";
    const LONG mark = format_test::handleMark();
    EXPECT_LT(format_test::load(path, 0, -2, target, format_test::cancelAtSecond), 0);
    EXPECT_EQ(format_test::pixelsOf(target, 0), before);
    EXPECT_EQ(format_test::imagesAliveAfter(mark, target), 0);
    CorImgFree(target);
}

TEST_F(IcsReader, ReadsIntoAMatchingTarget)
{
    IcsSet s;
    s.order = {"bits", "x", "y", "z"};
    s.sizes = {8, 2, 2, 3};
    const std::string path = writeSet(dir, "target", s);
    const CORIMG target = CorImgCreateEx(2, 2, 3, IMC_GRAY, 0);
    ASSERT_GE(target, 0);
    // Success returns the target's own handle, which shows that no second image was made.
    EXPECT_EQ(loadDirect(path, target), target);
    std::vector<double> expected;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            expected.push_back(s.value({x, y, 2}));
    // The last plane is compared, which shows that the reading went through to the end: pixel (1,
    // 0) of plane 2 is 51.
    EXPECT_EQ(format_test::pixelsOf(target, 2), expected);
    CorImgFree(target);

    // One pixel wider than the set and otherwise matching, so the refusal and its words can only
    // concern the size.
    const CORIMG small = CorImgCreateEx(3, 2, 3, IMC_GRAY, 0);
    testing::internal::CaptureStderr();
    EXPECT_LT(loadDirect(path, small), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("size"), std::string::npos);
    CorImgFree(small);
}

} // namespace ics_reader_test
