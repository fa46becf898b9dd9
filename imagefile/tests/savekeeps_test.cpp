// Saving keeps what the loaded file held where the image still holds it
// (one bit a pixel, CCITT compression, a unitless resolution) and says in
// the status bar what it could not keep (alpha, CMYK).
#include "docio_fixture.h"
#include "vtfile32.h"

#include "vtproto/appmsg.h"
#include "corffl.h"
#include "corimg.h"
#include "vtsys/harness.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using docio_test::statusTexts;

namespace {

// A file written as another program writes it: 8-bit samples, one strip.
struct Foreign {
    uint32_t width = 16, height = 4;
    uint16_t bits = 8, samples = 1, photometric = PHOTOMETRIC_MINISBLACK, compression = COMPRESSION_NONE;
    std::vector<uint16_t> extra;
    uint16_t unit = 0; // 0: no resolution
    float x = 0, y = 0;
    uint8_t fill = 0x5A;
};

void writeForeign(const std::string& path, const Foreign& f)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_TRUE(t);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, f.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, f.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, f.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, f.samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, f.photometric);
    TIFFSetField(t, TIFFTAG_COMPRESSION, f.compression);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, f.height);
    if (!f.extra.empty())
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(f.extra.size()), f.extra.data());
    if (f.unit) {
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, f.unit);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, f.x);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, f.y);
    }
    std::vector<uint8_t> row((size_t(f.width) * f.samples * f.bits + 7) / 8);
    for (uint32_t r = 0; r < f.height; ++r) {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = f.bits == 1 ? uint8_t((i + r) % 3 ? 0xF0 : 0x0F) : uint8_t(f.fill + i * 3 + r);
        ASSERT_EQ(TIFFWriteScanline(t, row.data(), r, 0), 1);
    }
    TIFFClose(t);
}

struct Stored {
    uint16_t bits = 0, samples = 0, photometric = 0, compression = 0, unit = 0;
    float x = 0, y = 0;
};

Stored readStored(const std::string& path)
{
    Stored s;
    TIFF* t = TIFFOpen(path.c_str(), "r");
    EXPECT_TRUE(t) << path;
    if (!t)
        return s;
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &s.bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &s.samples);
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &s.photometric);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &s.compression);
    TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &s.unit);
    TIFFGetField(t, TIFFTAG_XRESOLUTION, &s.x);
    TIFFGetField(t, TIFFTAG_YRESOLUTION, &s.y);
    TIFFClose(t);
    return s;
}

class SaveKeeps : public ::testing::Test {
protected:
    HWND main = nullptr;
    std::string dir;

    void SetUp() override
    {
        main = docio_test::createMainWindow("SaveKeepsTestMain", docio_test::statusMainProc);
        ASSERT_TRUE(main);
        ASSERT_EQ(InitializeStdFile(main), 1);
        dir = docio_test::freshTestDir("savekeeps");
        statusTexts().clear();
        vtsys::harness::clearShownMessageBoxes();
        TIFFSetWarningHandler(nullptr); // our private tags are unknown to plain libtiff
    }
    void TearDown() override { DestroyWindow(main); }

    // Loads `from` and saves it under `to` with the format text it loaded
    // with (File Save), or `format` when given.
    LONG loadAndSave(const std::string& from, const std::string& to, const char* format = nullptr)
    {
        const CORIMG image = StdFileLoad(main, from.c_str(), nullptr, nullptr);
        EXPECT_GE(image, 0) << from;
        if (image < 0)
            return image;
        CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(to.c_str()));
        if (format)
            CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>(format));
        const LONG rc = StdFilePut(main, 0, image, nullptr, nullptr);
        CorImgFree(image);
        return rc;
    }
    std::string status() const { return statusTexts().empty() ? std::string() : statusTexts().back(); }
};

// A 1-bit file came back 8-bit, and a CCITT file could not be saved at all.
TEST_F(SaveKeeps, regression_bilevel_and_ccitt_files_save_as_they_were)
{
    for (uint16_t compression : {COMPRESSION_NONE, COMPRESSION_CCITTFAX4, COMPRESSION_CCITTFAX3}) {
        SCOPED_TRACE(compression);
        Foreign f;
        f.bits = 1;
        f.compression = compression;
        const std::string from = dir + "/bits" + std::to_string(compression) + ".tif";
        const std::string to = dir + "/bits_saved" + std::to_string(compression) + ".tif";
        writeForeign(from, f);
        statusTexts().clear();
        ASSERT_EQ(loadAndSave(from, to), 0);
        const Stored s = readStored(to);
        EXPECT_EQ(s.bits, 1);
        EXPECT_EQ(s.samples, 1);
        EXPECT_EQ(s.compression, compression);
        EXPECT_TRUE(statusTexts().empty()) << status();
        // The pixels are those of the file.
        const CORIMG a = StdFileLoad(main, from.c_str(), nullptr, nullptr);
        const CORIMG b = StdFileLoad(main, to.c_str(), nullptr, nullptr);
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        CORAREA ra = CorImgOpenArea(a, COR_ACCESS_READ, nullptr), rb = CorImgOpenArea(b, COR_ACCESS_READ, nullptr);
        EXPECT_EQ(0, std::memcmp(CorImgGetRowPtr(ra, 0), CorImgGetRowPtr(rb, 0), f.width * f.height));
        CorImgCloseArea(ra);
        CorImgCloseArea(rb);
        CorImgFree(a);
        CorImgFree(b);
    }
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
}

// Where one bit a pixel no longer holds the image, the save keeps the
// pixels and says what it did.
TEST_F(SaveKeeps, GreysInABilevelOrCcittImageAreKeptAndReported)
{
    Foreign f;
    f.bits = 1;
    const std::string from = dir + "/bits.tif";
    writeForeign(from, f);
    const CORIMG image = StdFileLoad(main, from.c_str(), nullptr, nullptr);
    ASSERT_GE(image, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    static_cast<BYTE*>(CorImgGetRowPtr(area, 1))[3] = 128;
    CorImgCloseArea(area);
    for (const char* format : {"tif,0", "tif,5"}) {
        SCOPED_TRACE(format);
        statusTexts().clear();
        const std::string to = dir + "/grey_" + std::string(format + 4) + ".tif";
        CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(to.c_str()));
        CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>(format));
        ASSERT_EQ(StdFilePut(main, 0, image, nullptr, nullptr), 0);
        const Stored s = readStored(to);
        EXPECT_EQ(s.bits, 8);
        if (format[4] == '0') { // the first save: the file it came from was one bit a pixel
            EXPECT_NE(status().find("8-bit grey"), std::string::npos) << status();
        }
        if (format[4] == '5') {
            EXPECT_EQ(s.compression, COMPRESSION_LZW);
            EXPECT_NE(status().find("LZW"), std::string::npos) << status();
        }
    }
    CorImgFree(image);
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
}

// A unitless resolution (an aspect ratio) was saved as 75 dots per inch.
TEST_F(SaveKeeps, regression_unitless_resolution_stays_unitless)
{
    Foreign f;
    f.unit = RESUNIT_NONE;
    f.x = 1;
    f.y = 2;
    const std::string from = dir + "/aspect.tif", to = dir + "/aspect_saved.tif";
    writeForeign(from, f);
    ASSERT_EQ(loadAndSave(from, to), 0);
    Stored s = readStored(to);
    EXPECT_EQ(s.unit, RESUNIT_NONE);
    EXPECT_FLOAT_EQ(s.x, 1);
    EXPECT_FLOAT_EQ(s.y, 2);

    // A resolution given to the image afterwards is saved as given.
    const CORIMG image = StdFileLoad(main, from.c_str(), nullptr, nullptr);
    ASSERT_GE(image, 0);
    CorImgControl(image, COR_CTL_SET_RESOLUTION, 1, 11811, nullptr); // 300 dpi
    CorImgControl(image, COR_CTL_SET_RESOLUTION, 2, 11811, nullptr);
    CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(to.c_str()));
    ASSERT_EQ(StdFilePut(main, 0, image, nullptr, nullptr), 0);
    CorImgFree(image);
    s = readStored(to);
    EXPECT_EQ(s.unit, RESUNIT_INCH);
    EXPECT_NEAR(s.x, 300, 1);
}

// Alpha and CMYK cannot live in the image: the save says so.
TEST_F(SaveKeeps, regression_dropped_alpha_and_cmyk_reported_in_status_bar)
{
    struct Case {
        const char* name;
        Foreign f;
        const char* said;
    };
    Foreign alpha;
    alpha.samples = 4;
    alpha.photometric = PHOTOMETRIC_RGB;
    alpha.extra = {EXTRASAMPLE_UNASSALPHA};
    Foreign cmyk;
    cmyk.samples = 4;
    cmyk.photometric = PHOTOMETRIC_SEPARATED;
    Foreign rgb;
    rgb.samples = 3;
    rgb.photometric = PHOTOMETRIC_RGB;
    const Case cases[] = {{"alpha", alpha, "alpha"}, {"cmyk", cmyk, "CMYK"}, {"rgb", rgb, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string from = dir + "/" + c.name + ".tif", to = dir + "/" + c.name + "_saved.tif";
        writeForeign(from, c.f);
        statusTexts().clear();
        ASSERT_EQ(loadAndSave(from, to), 0);
        EXPECT_EQ(readStored(to).samples, 3);
        if (c.said) {
            EXPECT_NE(status().find(c.said), std::string::npos) << status();
            EXPECT_NE(status().find(c.name + std::string("_saved.tif")), std::string::npos) << status();
            // Saved again, the image is that of the RGB file just written.
            const CORIMG image = StdFileLoad(main, from.c_str(), nullptr, nullptr);
            ASSERT_GE(image, 0);
            CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(to.c_str()));
            ASSERT_EQ(StdFilePut(main, 0, image, nullptr, nullptr), 0);
            statusTexts().clear();
            ASSERT_EQ(StdFilePut(main, 0, image, nullptr, nullptr), 0);
            EXPECT_TRUE(statusTexts().empty()) << status();
            CorImgFree(image);
        } else {
            EXPECT_TRUE(statusTexts().empty()) << status();
        }
    }
}

} // namespace
