// Data-file header lines, resolution units and deep colour components.
#include "vtproto/appmsg.h"
#include "vtutil32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Checks the text lines written through an open file handle, then the conversions between pixels,
// lengths and resolutions and the scaling of 8-bit colour components. The header tests share a
// fixture that creates the file in SetUp, lets the test write to it, and reads it back through
// finish(). The window handle below is what dataMainProc answers when asked for the active window,
// so it must be set before FileImageName is called without an image window.
HWND g_activeImageWindow = nullptr;

LRESULT dataMainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == MSG_APP_REQUEST)
        return wParam == REQ_ACTIVE_WINDOW ? static_cast<LRESULT>(vtHandleId(g_activeImageWindow)) : 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class DataFileHeader : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file name is fixed, so two of these tests running at once under the same root would
        // write to the same file.
        const char* root = std::getenv("VT_TEST_ROOT");
        m_path = (fs::path(root ? root : fs::temp_directory_path().string()) / "header.txt").string();
        m_file = KsOpenFile(m_path.c_str(), &m_record, OF_CREATE | OF_WRITE);
        ASSERT_NE(m_file, HFILE_ERROR);
    }
    void TearDown() override { fs::remove(m_path); }

    // Call it once, after the last write: it closes m_file, and the handle is not usable
    // afterwards.
    std::string finish()
    {
        KsCloseFile(m_file);
        // Binary mode keeps the \r\n pairs, which the tests compare literally.
        std::ifstream in(m_path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string m_path;
    KSOFSTRUCT m_record {};
    HFILE m_file = HFILE_ERROR;
};

} // namespace

TEST_F(DataFileHeader, UncalibratedImageSaysPixelsAndGrayLevel)
{
    // Each call returns the number of bytes it wrote, line end included: 24 + 30 = 54 here.
    LONG n = FileSpatialCalib(m_file, nullptr);
    n += FileIntensCalib(m_file, nullptr);
    const std::string text = finish();
    EXPECT_EQ(text, "# Spatial Unit: Pixels\r\n# Intensity Unit: Gray Level\r\n");
    EXPECT_EQ(n, static_cast<LONG>(text.size()));
}

TEST_F(DataFileHeader, CalibratedImageGivesUnitAndCalibrationName)
{
    OPXCAL spatial = OpxCalCreateSpatial();
    OPXCAL intensity = OpxCalCreateIntensity();
    OpxCalSpatialAttr(spatial, OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>("um"));
    OpxCalIntensityAttr(intensity, OPXCAL_IN_SET_NAME, 0, 0, const_cast<char*>("Step tablet"));
    FileSpatialCalib(m_file, spatial);
    FileIntensCalib(m_file, intensity);
    EXPECT_EQ(finish(), "# Spatial Unit: um\r\n# Intensity Unit: Step tablet\r\n");
    OpxCalFreeSpatial(spatial);
    OpxCalFreeIntensity(intensity);
}

TEST_F(DataFileHeader, TimeAndImageNameOfTheActiveWindow)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = dataMainProc;
    wc.lpszClassName = "VtDataFileTestMain";
    RegisterClass(&wc);
    HWND main = CreateWindowEx(
        0, "VtDataFileTestMain", "Main", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    g_activeImageWindow = CreateWindowEx(
        0, "VtDataFileTestMain", "cells.tif", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Longer than the 240 characters that the image line keeps, as the x{240} in the pattern
    // expects.
    const std::string longTitle(300, 'x');
    HWND other = CreateWindowEx(0, "VtDataFileTestMain", longTitle.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
        nullptr, nullptr, nullptr);
    FileTimeStamp(m_file);
    // With a null image window the name comes from the window that main reports as active,
    // cells.tif.
    FileImageName(m_file, main, nullptr);
    FileImageName(m_file, main, other);
    const std::string text = finish();
    const std::regex form("# Time: (Sun|Mon|Tue|Wed|Thu|Fri|Sat) [A-Z][a-z]{2} \\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\r\n"
                          "# Image: cells\\.tif\r\n# Image: x{240}\r\n");
    // regex_match has to cover the whole text, so a surplus line or a missing line end fails too.
    EXPECT_TRUE(std::regex_match(text, form)) << text;
    DestroyWindow(other);
    DestroyWindow(g_activeImageWindow);
    DestroyWindow(main);
}

TEST(ResolutionUnits, DotsPerInchAndPerMetre)
{
    EXPECT_EQ(DpmFromDpi(300), 11811);
    EXPECT_EQ(DpiFromDpm(11811), 300);
    EXPECT_EQ(DpmFromDpi(72), 2835); // 2834.6 rounds up
    EXPECT_EQ(DpiFromDpm(2834), 72); // 71.98 rounds up
    EXPECT_EQ(DpiFromDpm(2815), 72); // 71.50 rounds up
    EXPECT_EQ(DpiFromDpm(2814), 71); // 71.47 rounds down
    EXPECT_EQ(DpmFromDpi(0), 0);
    // Rounding to whole dots per metre is off by at most 0.5 x 0.0254 = 0.0127 dpi, so rounding on
    // the way back must recover each value.
    for (LONG dpi = 1; dpi <= 2400; ++dpi)
        ASSERT_EQ(DpiFromDpm(DpmFromDpi(dpi)), dpi);
}

TEST(ResolutionUnits, PixelsAndLengthsForEachUnitKind)
{
    struct Case {
        LONG pixels;
        WORD resolution;
        int kind;
        LONG length;
    };
    // Lengths are truncated but pixel counts are rounded: 100 x 25400 / 300 = 8466.67 gives 8466,
    // and 8466 x 300 / 25400 = 99.99 must give 100 again. The pixel kind ignores the resolution,
    // so 0 is allowed there.
    for (const Case& c : {Case {100, 300, UNIT_KIND_INCH, 8466}, Case {100, 118, UNIT_KIND_CM, 8474},
             Case {7, 0, UNIT_KIND_PIXEL, 70000}}) {
        EXPECT_EQ(PixelToUnit(static_cast<WORD>(c.pixels), c.resolution, c.kind), c.length) << c.kind;
        EXPECT_EQ(PixelToUnitEx(c.pixels, c.resolution, c.kind), c.length) << c.kind;
        EXPECT_EQ(UnitToPixel(c.length, c.resolution, c.kind), c.pixels) << c.kind;
        EXPECT_EQ(UnitToPixelEx(c.length, c.resolution, c.kind), c.pixels) << c.kind;
    }
    // The 16-bit form cuts the count; the 32-bit form does not overflow.
    EXPECT_EQ(PixelToUnit(static_cast<WORD>(70000), 300, UNIT_KIND_INCH), 4464 * 25400 / 300);
    EXPECT_EQ(PixelToUnitEx(70000, 300, UNIT_KIND_INCH), 5926666);
    // No resolution: nothing to divide by.
    EXPECT_EQ(PixelToUnit(100, 0, UNIT_KIND_INCH), 0);
    EXPECT_EQ(PixelToUnitEx(100, 0, UNIT_KIND_CM), 0);
}

TEST(ColourComponents, ScaledToTheImageType)
{
    // Scaling maps 255 to the type's maximum and truncates: 128 x 4095 / 255 = 2055.5 gives 2055,
    // and 128 x 65535 / 255 is exactly 32896.
    EXPECT_EQ(GetColorAsWord(255, IMC_GRAY12), 4095);
    EXPECT_EQ(GetColorAsWord(128, IMC_GRAY16), 32896);
    EXPECT_EQ(GetColorAsWord(128, IMC_RGB36), 2055);
    EXPECT_EQ(GetColorAsWord(255, IMC_RGB48), 65535);
    EXPECT_EQ(GetColorAsWord(77, IMC_GRAY), 77);
}

TEST(ColourComponents, FloatComponentSpansTheIntensityRangeFromItsLowEnd)
{
    const double range[] = {-1.0, 1.0};
    EXPECT_DOUBLE_EQ(GetColorAsFloat(255, range), 1.0);
    EXPECT_DOUBLE_EQ(GetColorAsFloat(0, range), -1.0);
    // The span is 255, so one step of the component adds 1.0: 100 + 51 = 151.
    const double positive[] = {100.0, 355.0};
    EXPECT_DOUBLE_EQ(GetColorAsFloat(51, positive), 151.0);
}
