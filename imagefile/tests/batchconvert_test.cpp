// Batch conversion played back from a macro, the way a recorded session
// replays it: the program runs a BASIC macro headless (VTWIN32 --headless
// -S FILE -M Main) with one VtWsConvertFile statement per file.  The
// sources, one TIFF file of every image class, are written through libtiff;
// every destination is read back with this library's loader and compared
// with what the row converters' definitions give (batch_sources.h).
#include "batch_sources.h"
#include "batchplan.h"
#include "docio_fixture.h"
#include "stdformat.h"
#include "vtfile32.h"

#include "corimg.h"
#include "vtproto/appmsg.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace batchconvert_tests {

using namespace batch_test;
using docio_test::MacroRun;
using docio_test::runMacro;

bool exists(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0;
}

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A writable format the batch offers: its extension and option words.
struct Target {
    std::string ext;
    const FileFormatEntry* entry;
};
std::vector<Target> batchTargets()
{
    std::vector<Target> out;
    for (LONG i = 0; i < StdFileFormatCount(); ++i) {
        const FileFormatEntry* e = StdFileFormatEntry(i);
        if (!e->Module[0] || (e->Options[6] & 0x1) || (e->HandlerFlags & FF_NO_BATCH))
            continue;
        const std::string pattern = e->Pattern;
        out.push_back({pattern.substr(pattern.find_last_of('.') + 1), e});
    }
    return out;
}

class BatchConvert : public ::testing::Test {
protected:
    HWND main = nullptr;
    std::string dir;

    void SetUp() override
    {
        main = docio_test::createMainWindow("BatchConvertTestMain", docio_test::quietMainProc);
        ASSERT_TRUE(main);
        ASSERT_EQ(InitializeStdFile(main), 1);
        dir = docio_test::freshTestDir("batchconvert");
        ASSERT_EQ(std::system(("mkdir -p '" + dir + "/src' '" + dir + "/out'").c_str()), 0);
    }
    void TearDown() override { DestroyWindow(main); }

    std::string source(int cls) const { return dir + "/src/" + className(cls) + ".tif"; }
};

// The formats the batch offers: the rows of the built-in table written
// through a module and not excluded from batch conversion (the flat format
// is: its row has the flag 0x80).
TEST_F(BatchConvert, offersTheWritableModuleFormats)
{
    std::vector<std::string> exts;
    for (const Target& t : batchTargets())
        exts.push_back(t.ext);
    const std::vector<std::string> expected = {"tif", "seq", "jpg", "tga", "bmp", "pct", "cut", "pcx", "gif", "eps"};
    EXPECT_EQ(exts, expected);
}

TEST_F(BatchConvert, everyClassIntoEveryFormatAndClassOffered)
{
    for (int cls : kAllSources)
        ASSERT_TRUE(writeSource(source(cls), cls)) << className(cls);

    struct Case {
        int src;
        Target target;
        int dst;
        int compression;
        std::string path;
    };
    std::vector<Case> cases;
    std::string macro = "Sub Main()\r\n";
    for (int src : kAllSources)
        for (const Target& t : batchTargets())
            for (const stdfile::batch::OfferedClass& offered : stdfile::batch::offeredClasses(t.entry->Options)) {
                const std::vector<int> compressions
                    = stdfile::batch::offeredCompressions(t.entry->Options, offered.word, offered.cls);
                const int compression = compressions.empty() ? 0 : compressions.front();
                const std::string path = dir + "/out/" + className(src) + "_" + className(offered.cls) + "." + t.ext;
                cases.push_back({src, t, offered.cls, compression, path});
                macro += " Print \"" + path + " \" & VtWsConvertFile(\"" + path + "\", \"" + upper(t.ext) + "\", \""
                    + source(src) + "\", \"TIF\", " + std::to_string(compression) + ", " + std::to_string(offered.cls)
                    + ", 0, 0, 96)\r\n";
            }
    macro += "End Sub\r\n";
    const MacroRun run = runMacro(dir, macro);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string expectedOut;
    for (const Case& c : cases)
        expectedOut += c.path + " 0\n";
    EXPECT_EQ(run.out, expectedOut) << run.err;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(exists(c.path));
        if (c.target.entry->Options[6] & 0x2) // written, not read here (EPS)
            continue;
        const CORIMG image = StdFileLoad(main, c.path.c_str(), nullptr, nullptr);
        ASSERT_GE(image, 0);
        WORD size[2] = {};
        CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
        EXPECT_EQ(size[0], kW);
        EXPECT_EQ(size[1], kH);
        const auto got = loadedPixels(image, c.dst);
        CorImgFree(image);
        ASSERT_EQ(got.size(), static_cast<size_t>(kW * kH));
        const bool lossy = c.compression == 8;
        // The conversion library does not say how a float maps onto a
        // level when it falls between two.
        const double tolerance = c.src == kFloat ? 1.0 : 0.0;
        const bool cube = c.dst == kPalette && (c.src == kRgb || c.src == kRgb36 || c.src == kRgb48);
        // JPEG keeps about the mean of each channel of a picture of
        // unrelated pixels (its clipped ringing moves it a little), not the
        // pixels.
        double gotMean[3] = {}, wantMean[3] = {};
        for (int i = 0; i < kW * kH; ++i) {
            const std::vector<double> want = expectedPixel(c.src, c.dst, i);
            ASSERT_EQ(got[static_cast<size_t>(i)].size(), want.size()) << "pixel " << i;
            for (size_t k = 0; k < want.size(); ++k) {
                const double g = got[static_cast<size_t>(i)][k];
                gotMean[k] += g / (kW * kH);
                wantMean[k] += want[k] / (kW * kH);
                if (lossy)
                    continue;
                if (cube) {
                    EXPECT_TRUE(isNearestLevel(g, want[k], k == 2)) << "pixel " << i << " sample " << k << ": " << g;
                } else {
                    EXPECT_NEAR(g, want[k], tolerance) << "pixel " << i << " sample " << k;
                }
            }
        }
        if (lossy) {
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(gotMean[k], wantMean[k], 8.0) << "channel " << k;
        }
    }
}

// A 16-bit grey file into 16-bit grey TIFF keeps its samples exactly, as
// libtiff reads them; into 8-bit BMP each sample keeps its high byte.
TEST_F(BatchConvert, sixteenBitGreyIsCopiedOrTakesItsHighByte)
{
    ASSERT_TRUE(writeSource(source(kGrey16), kGrey16));
    const std::string same = dir + "/out/same.tif", low = dir + "/out/low.bmp";
    const MacroRun run = runMacro(dir,
        "Sub Main()\r\n Print \"a \" & VtWsConvertFile(\"" + same + "\", \"TIF\", \"" + source(kGrey16)
            + "\", \"TIF\", PXFCOMP_NONE, IMC_GRAY16, 0, 0, 96)\r\n Print \"b \" & VtWsConvertFile(\"" + low
            + "\", \"BMP\", \"" + source(kGrey16) + "\", \"TIF\", PXFCOMP_NONE, IMC_GRAY, 0, 0, 96)\r\nEnd Sub\r\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "a 0\nb 0\n") << run.err;
    TIFF* tif = TIFFOpen(same.c_str(), "r");
    ASSERT_TRUE(tif);
    uint16_t bits = 0;
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    EXPECT_EQ(bits, 16);
    std::vector<uint16_t> row(kW);
    for (int y = 0; y < kH; ++y) {
        ASSERT_EQ(TIFFReadScanline(tif, row.data(), static_cast<uint32_t>(y), 0), 1);
        for (int x = 0; x < kW; ++x)
            EXPECT_EQ(row[static_cast<size_t>(x)], grey16At(y * kW + x));
    }
    TIFFClose(tif);
    const CORIMG image = StdFileLoad(main, low.c_str(), nullptr, nullptr);
    ASSERT_GE(image, 0);
    const auto got = loadedPixels(image, kGrey);
    CorImgFree(image);
    ASSERT_EQ(got.size(), static_cast<size_t>(kW * kH));
    for (int i = 0; i < kW * kH; ++i)
        EXPECT_EQ(got[static_cast<size_t>(i)][0], grey16At(i) >> 8) << i;
}

// A file of many rows travels in several blocks of rows, in the file's row
// order into top-down TIFF and reversed into bottom-up BMP; every row lands
// where it belongs.
TEST_F(BatchConvert, tallFilesCrossBlocksAndRowOrders)
{
    constexpr int w = 3000, h = 400;
    const auto value = [](int x, int y) { return (x * 7 + y * 131) % 65536; };
    const std::string tall = dir + "/src/tall.tif";
    {
        TIFF* tif = TIFFOpen(tall.c_str(), "w");
        ASSERT_TRUE(tif);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        std::vector<uint16_t> row(w);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                row[static_cast<size_t>(x)] = static_cast<uint16_t>(value(x, y));
            ASSERT_EQ(TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0), 1);
        }
        TIFFClose(tif);
    }
    struct Case {
        const char* name;
        const char* ext;
        const char* cls;
        int shift; // the samples expected: value >> shift
    };
    const Case cases[] = {{"copy.tif", "TIF", "IMC_GRAY16", 0}, {"byte.tif", "TIF", "IMC_GRAY", 8},
        {"byte.bmp", "BMP", "IMC_GRAY", 8}, {"twelve.tif", "TIF", "IMC_GRAY12", 4}};
    std::string macro = "Sub Main()\r\n";
    for (const Case& c : cases)
        macro += " Print \"" + std::string(c.name) + " \" & VtWsConvertFile(\"" + dir + "/out/" + c.name + "\", \""
            + c.ext + "\", \"" + tall + "\", \"TIF\", PXFCOMP_NONE, " + c.cls + ", 0, 0, 96)\r\n";
    macro += "End Sub\r\n";
    const MacroRun run = runMacro(dir, macro);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "copy.tif 0\nbyte.tif 0\nbyte.bmp 0\ntwelve.tif 0\n") << run.err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CORIMG image = StdFileLoad(main, (dir + "/out/" + c.name).c_str(), nullptr, nullptr);
        ASSERT_GE(image, 0);
        LONG type = -1;
        CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
        ASSERT_TRUE(area);
        std::vector<uint8_t> row(static_cast<size_t>(CorImgLineBytes(w, type)));
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            ASSERT_EQ(CorImgReadRow(area, y, row.data(), 0), 0);
            for (int x = 0; x < w; ++x) {
                const int got
                    = type == IMC_GRAY ? row[static_cast<size_t>(x)] : reinterpret_cast<const uint16_t*>(row.data())[x];
                wrong += got != (value(x, y) >> c.shift);
            }
        }
        CorImgCloseArea(area);
        CorImgFree(image);
        EXPECT_EQ(wrong, 0);
    }
}

// The grey value of pixel i of page p of the multi-page source.
int pageGrey(int page, int i)
{
    return (page * 50 + i * 7) % 256;
}

// A 5-page grey TIFF written by libtiff; every page read back by libtiff.
bool writePages(const std::string& path, int pages)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    for (int p = 0; p < pages; ++p) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kW);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kH);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, p, pages);
        for (int y = 0; y < kH; ++y) {
            uint8_t row[kW];
            for (int x = 0; x < kW; ++x)
                row[x] = static_cast<uint8_t>(pageGrey(p, y * kW + x));
            if (TIFFWriteScanline(tif, row, static_cast<uint32_t>(y), 0) < 0) {
                TIFFClose(tif);
                return false;
            }
        }
        if (!TIFFWriteDirectory(tif)) {
            TIFFClose(tif);
            return false;
        }
    }
    TIFFClose(tif);
    return true;
}

std::vector<std::vector<int>> tiffPages(const std::string& path)
{
    std::vector<std::vector<int>> out;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return out;
    do {
        uint32_t w = 0, h = 0;
        uint16_t bits = 0, spp = 1;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
        std::vector<int> pixels;
        if (w == kW && h == kH && bits == 8 && spp == 1) {
            std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tif)));
            for (uint32_t y = 0; y < h; ++y) {
                if (TIFFReadScanline(tif, row.data(), y, 0) < 0)
                    break;
                pixels.insert(pixels.end(), row.begin(), row.begin() + kW);
            }
        }
        out.push_back(pixels);
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return out;
}

// A multi-page TIFF converts page by page into TIFF (every page, its
// pixels as libtiff reads them back); into BMP, which holds one image, the
// first page is converted and the error output says the others were not.
TEST_F(BatchConvert, everyPageOfAMultiPageFileWhereTheFormatHoldsPages)
{
    constexpr int kPages = 5;
    const std::string pages = dir + "/src/pages.tif";
    ASSERT_TRUE(writePages(pages, kPages));
    ASSERT_EQ(tiffPages(pages).size(), static_cast<size_t>(kPages));
    const MacroRun run = runMacro(dir,
        "Sub Main()\r\n Print \"tif \" & VtWsConvertFile(\"" + dir + "/out/pages.tif\", \"TIF\", \"" + pages
            + "\", \"TIF\", PXFCOMP_NONE, IMC_GRAY, 0, 0, 96)\r\n Print \"bmp \" & VtWsConvertFile(\"" + dir
            + "/out/pages.bmp\", \"BMP\", \"" + pages
            + "\", \"TIF\", PXFCOMP_NONE, IMC_GRAY, 0, 0, 96)\r\nEnd Sub\r\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "tif 0\nbmp 0\n") << run.err;

    const auto got = tiffPages(dir + "/out/pages.tif");
    ASSERT_EQ(got.size(), static_cast<size_t>(kPages)) << run.err;
    for (int p = 0; p < kPages; ++p) {
        std::vector<int> expected;
        for (int i = 0; i < kW * kH; ++i)
            expected.push_back(pageGrey(p, i));
        EXPECT_EQ(got[static_cast<size_t>(p)], expected) << "page " << p;
    }
    EXPECT_EQ(run.err.find("converted to " + dir + "/out/pages.tif."), std::string::npos) << run.err;

    // The single-image format: the first page, and the words.
    const CORIMG bmp = StdFileLoad(main, (dir + "/out/pages.bmp").c_str(), nullptr, nullptr);
    ASSERT_GE(bmp, 0) << run.err;
    const auto first = loadedPixels(bmp, kGrey);
    CorImgFree(bmp);
    ASSERT_EQ(first.size(), static_cast<size_t>(kW * kH));
    for (int i = 0; i < kW * kH; ++i)
        for (double v : first[static_cast<size_t>(i)]) // a grey BMP is read as palette colour
            EXPECT_EQ(v, pageGrey(0, i)) << i;
    EXPECT_NE(run.err.find(pages
                  + " has 5 pages; the destination format holds one page, so only its first page was "
                    "converted to "
                  + dir + "/out/pages.bmp."),
        std::string::npos)
        << run.err;
}

// Bad arguments: each answers -7 with a line in words on the error output
// and writes nothing.  Colour stored in planes is delivered as colour rows
// by the file-format library, so it converts.
TEST_F(BatchConvert, badArgumentsAnswerMinusSevenAndWriteNothing)
{
    ASSERT_TRUE(writeSource(source(kGrey), kGrey));
    ASSERT_TRUE(writeSource(dir + "/src/alpha.tif", kRgb, true));
    ASSERT_TRUE(writeSource(dir + "/src/planes.tif", kRgb, false, true));
    struct Case {
        const char* name;
        std::string dstExt, src, srcExt, compression, cls;
        const char* words; // in the error output
    };
    const std::string good = source(kGrey);
    const std::vector<Case> cases = {
        {"class0", "BMP", good, "TIF", "0", "0", "cannot be a destination"},
        {"classminus", "BMP", good, "TIF", "0", "-1", "cannot be a destination"},
        {"class7", "BMP", good, "TIF", "0", "7", "cannot be a destination"},
        {"unknowndst", "XYZ", good, "TIF", "0", "1", "unknown file format XYZ"},
        {"emptysrcext", "BMP", good, "", "0", "1", "unknown file format"},
        {"readonly", "PCD", good, "TIF", "0", "1", "cannot be written"},
        {"nosource", "BMP", dir + "/src/missing.tif", "TIF", "0", "1", "cannot be opened"},
        {"alpha", "BMP", dir + "/src/alpha.tif", "TIF", "0", "3", "RGBA and planar RGB files cannot be converted"},
    };
    std::string macro = "Sub Main()\r\n";
    for (const Case& c : cases)
        macro += " Print \"" + std::string(c.name) + " \" & VtWsConvertFile(\"" + dir + "/out/" + c.name + ".bmp\", \""
            + c.dstExt + "\", \"" + c.src + "\", \"" + c.srcExt + "\", " + c.compression + ", " + c.cls
            + ", 0, 0, 96)\r\n";
    macro += " Print \"good \" & VtWsConvertFile(\"" + dir + "/out/good.bmp\", \"BMP\", \"" + good
        + "\", \"TIF\", 0, 1, 0, 0, 96)\r\n";
    macro += " Print \"planes \" & VtWsConvertFile(\"" + dir + "/out/planes.bmp\", \"BMP\", \"" + dir
        + "/src/planes.tif\", \"TIF\", 0, 3, 0, 0, 96)\r\nEnd Sub\r\n";
    const MacroRun run = runMacro(dir, macro);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string expected;
    for (const Case& c : cases)
        expected += std::string(c.name) + " -7\n";
    expected += "good 0\nplanes 0\n";
    EXPECT_EQ(run.out, expected) << run.err;
    for (const Case& c : cases) {
        EXPECT_NE(run.err.find(c.words), std::string::npos) << c.name << ": " << run.err;
        EXPECT_FALSE(exists(dir + "/out/" + c.name + ".bmp")) << c.name;
    }
    EXPECT_TRUE(exists(dir + "/out/good.bmp"));
    const CORIMG planes = StdFileLoad(main, (dir + "/out/planes.bmp").c_str(), nullptr, nullptr);
    ASSERT_GE(planes, 0);
    const auto got = loadedPixels(planes, kRgb);
    CorImgFree(planes);
    ASSERT_EQ(got.size(), static_cast<size_t>(kW * kH));
    for (int i = 0; i < kW * kH; ++i)
        EXPECT_EQ(got[static_cast<size_t>(i)], expectedPixel(kRgb, kRgb, i)) << i;
}

} // namespace batchconvert_tests
