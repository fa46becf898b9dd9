// The texts of the image information: memory figures, pixel layouts, time
// points, the recorded statements of the description fields, the comment
// lines of the report, the report file and the report of an image.
#include "model/info_report.h"

#include "model/frame_scope.h"

#include <corimg.h>
#include <opxcal.h>
#include <vtutil/basicstr.h>
#include <vtutil/datafile.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace inforeport {

namespace {

namespace fs = std::filesystem;

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "a line without its CR LF";
    return lines;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Bytes up to 101,376 (99 KB exactly), KB up to 10 MB, MB above; whole
// units cut, thousands with commas.
TEST(InfoReport, MemoryFiguresChangeUnitAtTheirBounds)
{
    const struct {
        uint64_t bytes;
        const char* text;
    } kCases[] = {
        {0, "0 bytes"},
        {999, "999 bytes"},
        {101376, "101,376 bytes"},
        {101377, "99 KB"},
        {1572864, "1,536 KB"},
        {10485760, "10,240 KB"},
        {10485761, "10 MB"},
        {5368709120ull, "5,120 MB"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(MemoryText(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(CommaNumber(1572864), "1,572,864");
    EXPECT_EQ(CommaNumber(5368709120ull), "5,368,709,120");
}

TEST(InfoReport, PixelLayoutAndNamesOfEveryType)
{
    const struct {
        LONG type;
        int channels, bits, bitsPerPixel;
        const char* bytes;
        const char* name;
    } kCases[] = {
        {0, 1, 1, 1, "1/8", "Bilevel"},
        {1, 1, 8, 8, "1", "8-bit Gray Scale"},
        {2, 1, 8, 8, "1", "Palette Color"},
        {3, 3, 8, 24, "3", "24-bit Full Color"},
        {4, 1, 12, 12, "2", "12-bit Gray Scale"},
        {5, 1, 32, 32, "4", "Floating Point"},
        {6, 1, 16, 16, "2", "16-bit Gray Scale"},
        {7, 1, 8, 8, "1", "Unknown"},
        {8, 3, 12, 36, "6", "36-bit Full Color"},
        {9, 3, 16, 48, "6", "48-bit Full Color"},
        {-1, 1, 8, 8, "1", "Unknown"},
    };
    for (const auto& c : kCases) {
        const PixelLayout l = PixelLayoutOf(c.type);
        EXPECT_EQ(l.channels, c.channels) << c.type;
        EXPECT_EQ(l.bitsPerChannel, c.bits) << c.type;
        EXPECT_EQ(l.bitsPerPixel(), c.bitsPerPixel) << c.type;
        EXPECT_STREQ(l.bytesPerPixel, c.bytes) << c.type;
        EXPECT_EQ(ImageTypeName(c.type), c.name) << c.type;
    }
    EXPECT_EQ(CompressionName(0), "None");
    EXPECT_EQ(CompressionName(6), "LZW");
    EXPECT_EQ(CompressionName(8), "JPEG");
    EXPECT_EQ(CompressionName(9), "Unknown");
    EXPECT_EQ(CompressionName(-1), "Unknown");
}

FILETIME fileTime(uint64_t ticks)
{
    FILETIME t {};
    t.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    t.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return t;
}

// The ticks come from Python's datetime: (datetime(2020, 3, 4, 17, 6, 7,
// 89000) - datetime(1601, 1, 1)) in 100-nanosecond steps.
TEST(InfoReport, TimePointsShowTheDateFromTheYear1800AndOnlyTheClockBefore)
{
    EXPECT_EQ(TimePointText(fileTime(132278151670890000ull)), "03/04/2020 17:06:07.089");
    // 1:02:03.456 after the start of 1601: a relative time.
    EXPECT_EQ(TimePointText(fileTime(37234560000ull)), "01:02:03.456");
    EXPECT_EQ(TimePointText(fileTime(0)), "00:00:00.000");
}

// A quote in the text replays to the same text: the literal doubles it
// (the macro language's own rule) instead of turning it into another
// character.
TEST(InfoReport, StatementsOfTheDescriptionFields)
{
    EXPECT_EQ(DescriptionStatement("INF_TITLE", "say \"hi\""), "VtWsChangeDescription(INF_TITLE, \"say \"\"hi\"\"\")");
    EXPECT_EQ(DescriptionStatement("INF_ARTIST", ""), "VtWsChangeDescription(INF_ARTIST, \"\")");
    EXPECT_EQ(DescriptionStatement("INF_NAME", "a\nb"), "VtWsChangeDescription(INF_NAME, \"a\" & Chr(10) & \"b\")");
    std::string text;
    size_t pos = std::string("VtWsChangeDescription(INF_TITLE, ").size();
    ASSERT_TRUE(KsBasicReadString(DescriptionStatement("INF_TITLE", "1\" \"\"x"), pos, text));
    EXPECT_EQ(text, "1\" \"\"x");

    EXPECT_EQ(ResolutionFromTyped(300.9), 300);
    EXPECT_EQ(ResolutionFromTyped(10.0), 10);
    EXPECT_EQ(ResolutionStatement(1, ResolutionFromTyped(300.9)), "VtWsChangeInfo(INF_DPIX, 300)");
    EXPECT_EQ(ResolutionStatement(2, 72), "VtWsChangeInfo(INF_DPIY, 72)");
}

// The first line carries the label right-aligned in 20 characters and
// " : "; the others 23 blanks.
TEST(InfoReport, CommentLinesAreCutAtBreaksAndLongPiecesAt240)
{
    const std::string indent(23, ' ');
    const std::string label = "             Comment : ";
    {
        std::string out;
        WriteInfoReportComment(std::string(500, 'x'), out);
        EXPECT_EQ(out,
            label + std::string(240, 'x') + "\r\n" + indent + std::string(240, 'x') + "\r\n" + indent
                + std::string(20, 'x') + "\r\n");
    }
    {
        // Cut at the first blank within 240 characters, not the last; the
        // rest then starts with the blank and is cut after 240.
        std::string out;
        const std::string text = std::string(100, 'a') + " " + std::string(100, 'b') + " " + std::string(298, 'c');
        WriteInfoReportComment(text, out);
        const std::vector<std::string> lines = linesOf(out);
        ASSERT_EQ(lines.size(), 3u) << out;
        EXPECT_EQ(lines[0], label + std::string(100, 'a'));
        EXPECT_EQ(lines[1], indent + " " + std::string(100, 'b') + " " + std::string(138, 'c'));
        EXPECT_EQ(lines[2], indent + std::string(160, 'c'));
    }
    {
        // A piece under 230 characters stays whole, blanks and all.
        std::string out;
        WriteInfoReportComment(std::string(229, 'd') + "\r\none\rtwo\nthree", out);
        EXPECT_EQ(out,
            label + std::string(229, 'd') + "\r\n" + indent + "one\r\n" + indent + "two\r\n" + indent + "three\r\n");
    }
}

// A set manager of one set (id 5): five dimensions, complete; three
// channels, four Z positions and ten time points; document 3's frame 2 at
// channel 1, Z 2, time point 3.
LONG fakeSetManager(LONG setId, LONG code, LONG index, void* input, void* output)
{
    if (setId != 5)
        return -7;
    auto* out = static_cast<int32_t*>(output);
    const auto* in = static_cast<const int32_t*>(input);
    switch (code) {
    case 100:
        *reinterpret_cast<int16_t*>(output) = 5;
        return 0;
    case 107:
        std::strcpy(static_cast<char*>(output), "Plate 7");
        return 0;
    case 113:
        *out = 1;
        return 0;
    case 114: {
        static constexpr int32_t kSizes[5] = {3, 4, 1, 1, 10};
        if (index != 1 || in[1] != -2 || in[0] < 0 || in[0] > 4)
            return -7;
        *out = kSizes[in[0]];
        return 0;
    }
    case 106: {
        if (index != 3 || *in != 2)
            return -7;
        const int32_t location[5] = {1, 2, 0, 0, 3};
        std::memcpy(out, location, sizeof location);
        return 0;
    }
    case 112:
        std::strcpy(static_cast<char*>(output), in[0] == 0 && in[1] == 1 ? "DAPI" : "?");
        return 0;
    default:
        return -7;
    }
}

// The frame's place: time point, well, scan position, Z and channel, each
// only when its dimension has more than one value, positions from 1.
TEST(InfoReport, SetLocationNamesEachDimensionOfMoreThanOneValue)
{
    EXPECT_EQ(InfoSetLocation(-1, 3, 2), "Not a member of an image set");
    SetSetManagerGet(&fakeSetManager);
    EXPECT_EQ(InfoSetTitle(5), "Plate 7");
    EXPECT_EQ(InfoSetLocation(5, 3, 2),
        "5 dimensions, complete, time point 4 of 10, Z position 3 of 4, channel 2 of 3 (DAPI)");
    EXPECT_EQ(InfoSetTitle(-1), "Not a member of an image set");
    SetSetManagerGet(nullptr);
    EXPECT_EQ(InfoSetTitle(5), "Not a member of an image set");
}

class InfoReportFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("vtinforeport_" + std::to_string(getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    fs::path m_folder;
};

// The report goes through a temporary file renamed over the old one: the
// folder holds only the report afterwards, and a folder that cannot take
// it reports the failure.
TEST_F(InfoReportFile, ReplacesTheOldReportAndLeavesNoTemporaryFile)
{
    const fs::path path = m_folder / "info.txt";
    {
        std::ofstream old(path);
        old << "an older and longer report text";
    }
    ASSERT_TRUE(WriteInfoReportFile(path.string(), "new\r\n"));
    EXPECT_EQ(readFile(path), "new\r\n");
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(m_folder))
        ++files;
    EXPECT_EQ(files, 1u);

    EXPECT_FALSE(WriteInfoReportFile((m_folder / "missing" / "info.txt").string(), "x"));
    EXPECT_FALSE(fs::exists(m_folder / "missing"));
    EXPECT_FALSE(WriteInfoReportFile("", "x"));
}

// The report of an image, its lines by the formats of each section: an
// uncalibrated 768 x 2048 grey image at 300 and 150 DPI with a stage X but
// no Y.
TEST_F(InfoReportFile, ReportOfAnUncalibratedImage)
{
    const CORIMG image = CorImgCreate(2048, 768, IMC_GRAY, 0);
    ASSERT_GE(image, 0);
    CorImgControl(image, COR_CTL_SET_RESOLUTION32, 1, DpmFromDpi(300), nullptr);
    CorImgControl(image, COR_CTL_SET_RESOLUTION32, 2, DpmFromDpi(150), nullptr);
    const double x = 12.5;
    CorImgSetFrameData(image, &x, sizeof x, -882, 0);
    CorImgControl(image, COR_CTL_SET_TITLE, 0, 0, const_cast<char*>("Cells"));
    InfoSubject subject {image, "cells", 7, {}};
    const std::vector<std::string> lines = linesOf(InfoReportText(subject, InfoSections {}));
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    const long dpiX = DpiFromDpm(DpmFromDpi(300)), dpiY = DpiFromDpm(DpmFromDpi(150));
    char expected[200];
    EXPECT_EQ(lines.at(0), "General Information");
    EXPECT_TRUE(has("                Name : cells"));
    EXPECT_TRUE(has("                  ID : 7"));
    snprintf(expected, sizeof expected, "%20s : %10ld %10ld %10s %10s", "Width", 2048L, dpiX,
        FormatDigits(2048.0 / dpiX, 7).c_str(), "2048");
    EXPECT_TRUE(has(expected)) << expected;
    snprintf(expected, sizeof expected, "%20s : %10ld %10ld %10s %10s", "Height", 768L, dpiY,
        FormatDigits(768.0 / dpiY, 7).c_str(), "768");
    EXPECT_TRUE(has(expected)) << expected;
    EXPECT_TRUE(has("                Unit :     pixels        DPI       inch     pixels"));
    EXPECT_TRUE(has("               Frame : 1 of 1"));
    EXPECT_TRUE(has("      Stage position : X    Unknown            , Y    Unknown           "));
    EXPECT_TRUE(has("      Stage position : Z    Unknown           "));
    EXPECT_TRUE(has("               Title : Cells"));
    EXPECT_TRUE(has("      Bytes per line : 2,048 bytes"));
    EXPECT_TRUE(has("    Memory per frame : 1,572,864 bytes"));
    EXPECT_TRUE(has("         Memory size : 1,572,864 bytes"));
    EXPECT_TRUE(has("      Bits per pixel : 8"));
    EXPECT_TRUE(has(" Spatial calibration : "));
    EXPECT_TRUE(has("Image set properties of frame 0"));
    EXPECT_TRUE(has("          Position X : 12.5"));
    EXPECT_TRUE(has("          Position Y : unknown"));
    EXPECT_TRUE(has("           Image set : Not a member of an image set"));
    EXPECT_TRUE(has("            Exposure : n/a"));
    CorImgFree(image);
}

// A calibrated image: the calibrated column is pixels x pixel size, the
// unit the calibration's, and the stage position carries it.
TEST_F(InfoReportFile, ReportOfACalibratedImage)
{
    const CORIMG image = CorImgCreate(100, 50, IMC_GRAY, 0);
    ASSERT_GE(image, 0);
    OPXCAL cal = OpxCalCreateSpatial();
    ASSERT_NE(cal, nullptr);
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_NAME, 0, 0, const_cast<char*>("Objective 10x"));
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>("um"));
    double size = 0.5;
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 0, 0, &size);
    size = 0.25;
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 1, 0, &size);
    ASSERT_EQ(OpxCalSetSpatial(image, cal), 0);
    const double x = 1.5, y = -2;
    CorImgSetFrameData(image, &x, sizeof x, -882, 0);
    CorImgSetFrameData(image, &y, sizeof y, -881, 0);
    InfoSubject subject {image, "cal", 1, {}};
    InfoSections sections;
    sections.file = sections.image = sections.setAndProperty = false;
    const std::string text = InfoReportText(subject, sections);
    const std::vector<std::string> lines = linesOf(text);
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    char expected[200];
    EXPECT_NE(text.find(FormatDigits(50.0, 7) + "\r\n"), std::string::npos) << text; // 100 x 0.5
    EXPECT_NE(text.find(FormatDigits(12.5, 7) + "\r\n"), std::string::npos) << text; // 50 x 0.25
    EXPECT_TRUE(has("                Unit :     pixels        DPI       inch         um")) << text;
    snprintf(expected, sizeof expected, "%20s : X %10s %10s , Y %10s %10s", "Stage position",
        FormatDigits(1.5, 9).c_str(), "um", FormatDigits(-2, 9).c_str(), "um");
    EXPECT_TRUE(has(expected)) << text;
    EXPECT_TRUE(has(" Spatial calibration : Objective 10x")) << text;
    EXPECT_TRUE(has("                Unit : um")) << text;
    EXPECT_TRUE(has("     Units per pixel : " + FormatDigits(0.5, 7) + " (X)    " + FormatDigits(0.25, 7) + " (Y)"))
        << text;
    EXPECT_TRUE(has("     Pixels per unit : " + FormatDigits(2, 7) + " (X)    " + FormatDigits(4, 7) + " (Y)")) << text;
    OpxCalSetSpatial(image, nullptr);
    OpxCalFreeSpatial(cal);
    CorImgFree(image);
}

} // namespace

} // namespace inforeport
