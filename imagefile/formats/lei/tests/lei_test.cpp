// The Leica LEI reader on series written by the test's own generator: the
// frame order of each dimension layout with its frame tags, attributes,
// time stamps and time points, raw and TIFF frames, a target whose frames
// are replaced, a part of a series, the open dialog's calls, and damaged
// sets that must fail with words naming the file and the field and leave
// nothing behind.
#include "lei_writer.h"
#include "load_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace lei_reader_test {

using format_test::frameDouble;
using format_test::frameText;
using format_test::hasFrameTag;

constexpr LONG kChannelName = -878, kWavelength = -879, kColourTable = -926, kZ = -880, kTime = -863,
               kExcitation = -864, kAperture = -877, kRefractive = -876;

using lei_test::Attribute;
using lei_test::channelsThenZ;
using lei_test::Dim;
using lei_test::Series;

uint64_t frameTicks(CORIMG image, int frame)
{
    FILETIME when {};
    LONG size = 0;
    if (CorImgGetFrameDataSize(image, kTime, frame, &size) != 0 || size != 8)
        return ~0ull;
    CorImgGetFrameData(image, kTime, frame, &when);
    return static_cast<uint64_t>(when.dwHighDateTime) << 32 | when.dwLowDateTime;
}

class LeiReader : public testing::Test {
protected:
    void SetUp() override
    {
        format_test::mainWindow();
        dir = format_test::freshDir(
            std::string("lei_reader_") + testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    std::string dir;
};

// A dimension layout and the file, channel, z and time index of each frame
// of the image.
struct Layout {
    const char* name;
    Series series;
    std::vector<int> files, channels, planes, times;
};

void PrintTo(const Layout& l, std::ostream* os)
{
    *os << l.name;
}

std::vector<Layout> layouts()
{
    std::vector<Layout> out;
    // Channels before z: the channels are regrouped, frames 0-3 channel 0.
    out.push_back({"x_y_ch_z", channelsThenZ(), {0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11},
        {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}, {}});
    Series zc;
    zc.dims = {{"x", 4, "4 um", "0 um"}, {"y", 3, "3 um", "0 um"}, {"z", 2, "2 um", "0 um"}, {"ch", 3, "3 ", "0 "}};
    out.push_back({"x_y_z_ch", std::move(zc), {0, 1, 2, 3, 4, 5}, {0, 0, 1, 1, 2, 2}, {0, 1, 0, 1, 0, 1}, {}});
    Series z;
    z.dims = {{"x", 4, "4 um", "0 um"}, {"y", 3, "3 um", "0 um"}, {"z", 5, "5 um", "0 um"}};
    out.push_back({"x_y_z", std::move(z), {0, 1, 2, 3, 4}, {0, 0, 0, 0, 0}, {0, 1, 2, 3, 4}, {}});
    Series t;
    t.dims = {{"x", 4, "4 um", "0 um"}, {"y", 3, "3 um", "0 um"}, {"ch", 2, "2 ", "0 "}, {"z", 2, "2 m", "0 m"},
        {"t", 3, "6 s", "1 s"}};
    // k: c = k / 6, t = (k % 6) / 2, z = k % 2; file c + 2 (z + 2 t).
    out.push_back(
        {"x_y_ch_z_t", std::move(t), {0, 2, 4, 6, 8, 10, 1, 3, 5, 7, 9, 11}, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1},
            {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, {0, 0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2}});
    return out;
}

class LeiLayouts : public LeiReader, public testing::WithParamInterface<Layout> { };

TEST_P(LeiLayouts, OrdersFramesAndTagsThem)
{
    const Layout& l = GetParam();
    const std::string path = l.series.write(dir);
    const CORIMG image = format_test::load(path);
    ASSERT_GE(image, 0);
    ASSERT_EQ(format_test::frameCount(image), static_cast<LONG>(l.files.size()));
    EXPECT_EQ(format_test::imageType(image), IMC_GRAY16);
    LONG channels = 1;
    double zStep = 0, zOrigin = 0, timeStep = 0, timeOrigin = 0;
    // z is scaled by 1,000,000 / the millimetres of the x unit: 1000 for
    // metres, 0.001 for micrometres.
    const double f = 1e6 / (l.series.dims[0].extent.find(" m") != std::string::npos ? 1000.0 : 0.001);
    for (const Dim& d : l.series.dims) {
        if (d.name == "ch")
            channels = d.size;
        if (d.name == "z") {
            zStep = std::atof(d.extent.c_str()) * f / d.size;
            zOrigin = std::atof(d.origin.c_str()) * f;
        }
        if (d.name == "t") {
            timeStep = std::atof(d.extent.c_str()) / d.size;
            timeOrigin = std::atof(d.origin.c_str());
        }
    }
    for (size_t k = 0; k < l.files.size(); ++k) {
        SCOPED_TRACE(k);
        const int frame = static_cast<int>(k);
        const std::vector<double> px = format_test::pixelsOf(image, frame);
        ASSERT_EQ(px.size(), 12u);
        EXPECT_EQ(px[0], 100.0 * l.files[k]);
        EXPECT_EQ(px[11], 100.0 * l.files[k] + 23);
        EXPECT_EQ(frameText(image, frame, kChannelName),
            channels > 1 ? "Channel " + std::to_string(l.channels[k]) : std::string("<none>"));
        EXPECT_NEAR(frameDouble(image, frame, kZ), zStep * l.planes[k] + zOrigin, 1e-6);
        if (!l.times.empty())
            EXPECT_EQ(frameTicks(image, frame), static_cast<uint64_t>((l.times[k] * timeStep + timeOrigin) * 1e7));
        else
            EXPECT_FALSE(hasFrameTag(image, frame, kTime));
    }
    CorImgFree(image);
}

INSTANTIATE_TEST_SUITE_P(Layouts, LeiLayouts, testing::ValuesIn(layouts()),
    [](const testing::TestParamInfo<Layout>& i) { return std::string(i.param.name); });

// Emission and excitation wavelengths per channel in entry order, stain
// names, the aperture and the refractive index; an emission of 250 nm is
// outside the visible range and sets neither the wavelength nor a table.
TEST_F(LeiReader, TakesOpticalAttributes)
{
    Series s = channelsThenZ();
    s.attributes = {{5, "Numerical Aperture", "", 1.4}, {5, "Refraction Index", "", 1.518},
        {5, "SP Mirror Channel 1 (right)", "", 520}, {5, "SP Mirror Channel 2 (right)", "", 250},
        {5, "SP Mirror Channel 1 (left)", "", 488}, {8, "SP Mirror Stain 1", "DAPI", 0},
        {3, "Laser wavelength", "", 633}};
    s.attributeStride = 300;
    const CORIMG image = format_test::load(s.write(dir));
    ASSERT_GE(image, 0);
    EXPECT_EQ(frameText(image, 0, kChannelName), "DAPI");
    EXPECT_EQ(frameText(image, 4, kChannelName), "Channel 1");
    EXPECT_EQ(frameDouble(image, 0, kWavelength), 520.0);
    EXPECT_TRUE(hasFrameTag(image, 0, kColourTable));
    EXPECT_FALSE(hasFrameTag(image, 4, kWavelength));
    EXPECT_FALSE(hasFrameTag(image, 4, kColourTable));
    EXPECT_EQ(frameDouble(image, 0, kExcitation), 488.0);
    EXPECT_FALSE(hasFrameTag(image, 4, kExcitation));
    EXPECT_EQ(frameDouble(image, 3, kAperture), 1.4);
    EXPECT_EQ(frameDouble(image, 3, kRefractive), 1.518);
    CorImgFree(image);
}

// The first stamp becomes the creation date, each stamp its frame's
// acquisition time as "MM/DD/YYYY hh:mm:ss.mmm EDT" (a missing millisecond
// digit a space); a time point of 3,725.5 s is 01:02:05.500 on 1601-01-01.
TEST_F(LeiReader, ConvertsStampsAndTimePoints)
{
    Series s;
    // The time index comes from five dimensions or more.
    s.dims = {{"x", 4, "4 um", "0 um"}, {"y", 3, "3 um", "0 um"}, {"ch", 1, "1 ", "0 "}, {"z", 1, "1 um", "0 um"},
        {"t", 2, "7451 s", "0 s"}};
    s.stamps = {"2004-05-06 07:08:09:1", "2010-12-31 23:59:58:123"};
    const CORIMG image = format_test::load(s.write(dir));
    ASSERT_GE(image, 0);
    char text[256] = {};
    ASSERT_EQ(CorImgControl(image, COR_CTL_DATE, 0, 0, text), 0);
    EXPECT_STREQ(text, "05/06/2004 07:08:09.1   EDT");
    EXPECT_EQ(frameTicks(image, 0), 0u);
    EXPECT_EQ(frameTicks(image, 1), ((1 * 3600 + 2 * 60 + 5) * 1000 + 500) * 10000ull);
    CorImgFree(image);
}

// A stride that is no entry size, or entries beyond the file, leave the
// attributes unread and the series loads without them.
TEST_F(LeiReader, IgnoresAttributesOfAnImpossibleStride)
{
    for (const uint32_t stride : {0u, 16u, 0x7FFFFFFFu}) {
        SCOPED_TRACE(stride);
        Series s = channelsThenZ();
        s.attributes = {{5, "Numerical Aperture", "", 1.4}};
        s.attributeStride = 272;
        std::string bytes = s.leiBytes();
        // The stride is the second value after the attribute block's header.
        const size_t at = bytes.find(std::string("\x1e\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x10\x01", 22));
        ASSERT_NE(at, std::string::npos);
        std::memcpy(&bytes[at + 20], &stride, 4);
        s.write(dir);
        format_test::writeFile(dir + "/series.lei", bytes);
        const CORIMG image = format_test::load(dir + "/series.lei");
        ASSERT_GE(image, 0);
        EXPECT_EQ(format_test::frameCount(image), 12);
        EXPECT_FALSE(hasFrameTag(image, 0, kAperture));
        CorImgFree(image);
    }
}

// A cancel at the second frame leaves no image and the target unchanged.
TEST_F(LeiReader, CancelLeavesNothing)
{
    const std::string path = channelsThenZ().write(dir);
    const LONG mark = format_test::handleMark();
    EXPECT_LT(format_test::load(path, 0, -2, -1, format_test::cancelAtSecond), 0);
    EXPECT_EQ(format_test::imagesAliveAfter(mark), 0);
    const CORIMG target = CorImgCreateEx(4, 3, 12, IMC_GRAY16, 0);
    EXPECT_LT(format_test::load(path, 0, -2, target, format_test::cancelAtSecond), 0);
    EXPECT_EQ(format_test::pixelsOf(target, 1)[0], 0.0);
    EXPECT_EQ(format_test::imagesAliveAfter(mark, target), 0);
    CorImgFree(target);
}

TEST_F(LeiReader, ReadsEightBitRawFramesAndPartsOfTheSeries)
{
    Series s = channelsThenZ();
    s.bits = 8;
    const std::string path = s.write(dir);
    const CORIMG image = format_test::load(path, 4, 4);
    ASSERT_GE(image, 0);
    EXPECT_EQ(format_test::imageType(image), IMC_GRAY);
    ASSERT_EQ(format_test::frameCount(image), 4);
    // Frames 4-7 are channel 1: files 1, 4, 7, 10 (8-bit values wrap).
    const int files[] = {1, 4, 7, 10};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(format_test::pixelsOf(image, k)[1], static_cast<double>((100 * files[k] + 1) & 0xFF)) << k;
    CorImgFree(image);
}

TEST_F(LeiReader, ReplacesTheFramesOfATarget)
{
    const std::string path = channelsThenZ().write(dir);
    const CORIMG target = CorImgCreateEx(4, 3, 14, IMC_GRAY16, 0);
    ASSERT_GE(target, 0);
    const CORIMG image = format_test::load(path, 0, -2, target);
    ASSERT_EQ(image, target);
    EXPECT_EQ(format_test::frameCount(target), 14);
    EXPECT_EQ(format_test::pixelsOf(target, 1)[0], 300.0);
    EXPECT_EQ(format_test::pixelsOf(target, 12)[0], 0.0);
    CorImgFree(target);
}

TEST_F(LeiReader, ReadsTiffFrames)
{
    Series s;
    s.extension = "tif";
    s.bits = 8;
    s.imageCount = 2;
    s.writeFrames = false;
    const std::string path = s.write(dir);
    for (uint32_t f = 0; f < 2; ++f) {
        const CORIMG page = CorImgCreate(4, 3, IMC_GRAY, 0);
        CORAREA area = CorImgOpenArea(page, COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                static_cast<uint8_t*>(CorImgGetRowPtr(area, y))[x] = static_cast<uint8_t>(50 * f + 10 * y + x);
        CorImgCloseArea(area);
        // The frame names end ".raw"; a TIFF series names them the same way
        // and the reader goes by the extension block.
        const std::string tif = dir + "/" + Series::frameName(f) + ".tif";
        ASSERT_EQ(format_test::save(tif, page), 0);
        std::rename(tif.c_str(), (dir + "/" + Series::frameName(f)).c_str());
        CorImgFree(page);
    }
    const CORIMG image = format_test::load(path);
    ASSERT_GE(image, 0);
    ASSERT_EQ(format_test::frameCount(image), 2);
    EXPECT_EQ(format_test::pixelsOf(image, 1)[5], 50.0 + 11);
    CorImgFree(image);
}

TEST_F(LeiReader, AnswersTheOpenDialog)
{
    const std::string path = channelsThenZ().write(dir);
    ImageInfoRecord info {};
    ASSERT_EQ(GetLeicaLeiFileInfo(nullptr, path.c_str(), &info), 1);
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(info.frameCount, 12);
    EXPECT_EQ(info.bits, 16);
    EXPECT_EQ(info.imageClass, IMC_GRAY16);
    EXPECT_EQ(IsLeicaLeiMultiFrame(path.c_str()), 1);
    EXPECT_EQ(IsLeicaLeiMultiFrame((dir + "/none.lei").c_str()), 0);
}

// Damaged sets: each refused with words naming the file and the field,
// no image left alive and a target unchanged.
struct Damage {
    const char* name;
    void (*change)(Series&, const std::string& dir);
    const char* words;
};

void PrintTo(const Damage& d, std::ostream* os)
{
    *os << d.name;
}

const Damage kDamages[] = {
    {"unknown_version", [](Series& s, const std::string&) { s.version = 0x27000000; }, "version 0x27000000"},
    {"bad_extension", [](Series& s, const std::string&) { s.extension = "jpg"; }, "extension"},
    {"bad_depth", [](Series& s, const std::string&) { s.bits = 10; }, "bits per sample 10"},
    {"bad_samples", [](Series& s, const std::string&) { s.samples = 2; }, "samples per pixel 2"},
    {"cycle", [](Series& s, const std::string&) { s.cycle = true; }, "cycle"},
    {"zero_images", [](Series& s, const std::string&) { s.imageCount = 0, s.dims[2].size = 0; }, "dimension 2"},
    {"zero_width", [](Series& s, const std::string&) { s.width = 0; }, "width 0"},
    {"huge_width", [](Series& s, const std::string&) { s.width = 100000; }, "width 100000"},
    {"more_images_than_names", [](Series& s, const std::string&) { s.imageCount = 0x7FFFFFF0; }, "image count"},
    {"more_images_than_dimensions", [](Series& s, const std::string&) { s.imageCount = 20; }, "s_1012.raw"},
};

class LeiDamaged : public LeiReader, public testing::WithParamInterface<Damage> { };

TEST_P(LeiDamaged, FailsCleanly)
{
    Series s = channelsThenZ();
    GetParam().change(s, dir);
    const std::string path = s.write(dir);
    // Frames of the full series were written: a count promising more files
    // than were written leaves the later ones missing.
    if (std::string(GetParam().name) == "more_images_than_dimensions")
        for (uint32_t f = 12; f < 20; ++f)
            std::remove((dir + "/" + Series::frameName(f)).c_str());
    const LONG mark = format_test::handleMark();
    const format_test::Refusal r = format_test::loadCapturing(path);
    EXPECT_LT(r.result, 0);
    EXPECT_NE(r.words.find("series.lei"), std::string::npos) << r.words;
    EXPECT_NE(r.words.find(GetParam().words), std::string::npos) << r.words;
    EXPECT_EQ(format_test::imagesAliveAfter(mark), 0);
}

INSTANTIATE_TEST_SUITE_P(Sets, LeiDamaged, testing::ValuesIn(kDamages),
    [](const testing::TestParamInfo<Damage>& i) { return std::string(i.param.name); });

TEST_F(LeiReader, UnknownVersionGivesItsText)
{
    Series s = channelsThenZ();
    s.version = 0x19000000;
    const format_test::Refusal r = format_test::loadCapturing(s.write(dir));
    EXPECT_LT(r.result, 0);
    EXPECT_NE(r.words.find("(1066)"), std::string::npos) << r.words;
}

// Missing and short frame files name the file; the target keeps its pixels.
TEST_F(LeiReader, MissingAndShortFramesLeaveTheTarget)
{
    const std::string path = channelsThenZ().write(dir);
    const CORIMG target = CorImgCreateEx(4, 3, 12, IMC_GRAY16, 0);
    ASSERT_GE(target, 0);
    std::remove((dir + "/" + Series::frameName(5)).c_str());
    const LONG mark = format_test::handleMark();
    format_test::Refusal r = format_test::loadCapturing(path, 0, -2, target);
    EXPECT_LT(r.result, 0);
    EXPECT_NE(r.words.find("s_1005.raw"), std::string::npos) << r.words;
    EXPECT_EQ(format_test::pixelsOf(target, 0)[0], 0.0);
    EXPECT_EQ(format_test::frameCount(target), 12);
    channelsThenZ().write(dir);
    format_test::writeFile(dir + "/" + Series::frameName(7), std::string(5, 'x'));
    r = format_test::loadCapturing(path, 0, -2, target);
    EXPECT_LT(r.result, 0);
    EXPECT_NE(r.words.find("s_1007.raw holds 5 bytes"), std::string::npos) << r.words;
    EXPECT_EQ(format_test::pixelsOf(target, 0)[0], 0.0);
    EXPECT_EQ(format_test::imagesAliveAfter(mark, target), 0);
    CorImgFree(target);
}

} // namespace lei_reader_test
