// CORFFL32 with its TIFF module: every stored layout round trip, pages,
// resolution, palettes, damaged files and the atomic write.
#include "corffl.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <link.h>
#include <fstream>
#include <string>
#include <thread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The spelling matters beyond opening files: CorFflModuleFor answers with the name under which a
// module was first asked for in the process, and the tests compare that answer with this string.
const char* kTiff = "pxftif32.dll";

// The folder is made through the shell on each call. With -p an existing folder is no error, so
// tests may call this as often as they like, and files of earlier tests stay in it.
std::string tempDir()
{
    const char* base = std::getenv("VISTREL_RUNTIME_DIR");
    std::string dir = std::string(base ? base : "/tmp") + "/corffl";
    std::string cmd = "mkdir -p '" + dir + "'";
    (void)std::system(cmd.c_str());
    return dir;
}

// A file description that the TIFF module handles.
CorFflFile tiffFile()
{
    // Zeroing the whole struct is needed: openFile takes a non-null internal for a file still open
    // and refuses it with CORFFL_ERR_PARAMETER. On a read the open fills in size, model and depth,
    // so the module name is enough.
    CorFflFile f {};
    f.module = kTiff;
    return f;
}

// The description of an 8-bit grey TIFF to write.
CorFflFile greyTiff(LONG width, LONG height)
{
    // Compression is left at the zero that tiffFile gives it. The size set here is what a later
    // close is measured against, so a test must write exactly `height` rows for the file to be
    // kept.
    CorFflFile f = tiffFile();
    f.width = width;
    f.height = height;
    f.colorModel = CORFFL_MODEL_GREY;
    f.bitsPerSample = 8;
    return f;
}

// A TIFF of 8-bit samples as another program writes it, straight through libtiff.
TIFF* openForeignTiff(const std::string& path, uint32_t width, uint32_t height, int samples, int photometric)
{
    // Null on failure, which callers assert. They add the remaining tags before the first scanline
    // and close the handle themselves.
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (t) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    }
    return t;
}

// A file that is missing or cannot be opened gives an empty string, not an error, so a caller
// comparing two results must first know that one of them is not empty.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Counts each entry except "." and "..", hidden ones included, so a temporary file whose name
// starts with a dot is seen. A folder that cannot be opened counts as 0.
int filesIn(const std::string& dir)
{
    int n = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                ++n;
        closedir(d);
    }
    return n;
}

// One stored form of a TIFF and the rows that go with it. The name becomes part of the file name
// in the round-trip test.
struct Layout {
    const char* name;
    // `bits` counts one sample, not one pixel: a 24-bit colour image has 8 here.
    LONG model, bits, compression;
    bool isFloat;
    // The length of a row as handed to CorFflWriteRows, which for bilevel images differs from what
    // a read delivers.
    size_t inRowBytes(LONG w) const
    {
        // Eight pixels share a byte and the last byte is filled up: 37 pixels take (37 + 7) / 8 =
        // 5 bytes.
        if (model == CORFFL_MODEL_BILEVEL)
            return (size_t(w) + 7) / 8;
        const size_t spp = model == CORFFL_MODEL_RGB ? 3 : 1;
        // A 12-bit sample travels in a 16-bit word, where bits / 8 would give 1 byte. A 12-bit RGB
        // row of 37 pixels is therefore 37 * 3 * 2 = 222 bytes.
        return size_t(w) * spp * (bits == 12 ? 2 : bits / 8);
    }
};

// Deterministic rows whose samples fit the layout.
std::vector<uint8_t> makeRows(const Layout& l, LONG w, LONG h)
{
    // Everything below derives from the row length, so the buffer is exactly h rows without
    // padding between them, as writeFile passes it on in one call.
    const size_t rb = l.inRowBytes(w);
    std::vector<uint8_t> data(rb * h);
    for (LONG y = 0; y < h; ++y) {
        uint8_t* row = &data[y * rb];
        // The modulus keeps 12-bit samples within 0..4095, since a larger value could not come
        // back unchanged. Sample 5 of row 0 is 4885, stored as 789 at 12 bits and as 4885 at 16.
        if (l.bits == 12 || l.bits == 16) {
            auto* p = reinterpret_cast<uint16_t*>(row);
            for (size_t i = 0; i < rb / 2; ++i)
                p[i] = uint16_t((i * 977 + y * 131) % (l.bits == 12 ? 4096 : 65536));
        } else if (l.isFloat) {
            // Multiples of a quarter are exact in binary floating point, so the result can be
            // compared byte for byte. Negative values occur too: sample 4 of row 2 is 1.0 - 7.0 =
            // -6.0.
            auto* p = reinterpret_cast<float*>(row);
            for (size_t i = 0; i < rb / 4; ++i)
                p[i] = float(i) * 0.25f - float(y) * 3.5f;
        } else {
            // The sum wraps at 256: byte 40 of row 0 is 280, stored as 24. For bilevel rows each
            // byte is eight pixels, and the bits past the width are set at random places that the
            // comparison leaves out.
            for (size_t i = 0; i < rb; ++i)
                row[i] = uint8_t(i * 7 + y * 13);
        }
    }
    return data;
}

// Writes the same rows to every page and answers the first error. Once the open has succeeded the
// close is reached on every path, so neither the handle nor the temporary file outlives a failure.
LONG writeFile(const std::string& path, const Layout& l, LONG w, LONG h, int pages, const std::vector<uint8_t>& rows)
{
    CorFflFile f = tiffFile();
    f.width = w;
    f.height = h;
    f.colorModel = l.model;
    f.bitsPerSample = l.bits;
    f.compression = l.compression;
    if (LONG rc = CorFflOpen(&f, path.c_str(), CORFFL_WRITE))
        return rc;
    // Both settings describe the rows that makeRows produced, so they have to be made after the
    // open, which creates the module's state, and before the first row is written.
    if (l.isFloat)
        CorFflControl(&f, CORFFL_CTL_FLOAT_SAMPLES, 1, 0, nullptr);
    if (l.bits == 12 || l.bits == 16)
        CorFflControl(&f, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_WORDS, 0, nullptr);
    LONG rc = 0;
    for (int p = 0; p < pages && rc == 0; ++p) {
        // The open already stands on the first page, so a switch is asked for only between pages.
        // If one fails, CorFflControl marks the file as failed and the close drops it.
        if (p > 0)
            rc = CorFflControl(&f, CORFFL_CTL_SELECT_IMAGE, 0, 0, nullptr);
        if (rc == 0)
            rc = CorFflWriteRows(&f, rows.data(), h);
    }
    const LONG closed = CorFflClose(&f);
    // The earlier error has to win: after a failed write CorFflClose merely discards the temporary
    // file and can answer 0, which would make the failure look like a success.
    return rc ? rc : closed;
}

class CorFflRoundTrip : public ::testing::TestWithParam<Layout> { };

// The widths cover a single pixel, a row shorter than a byte of bilevel pixels, and one that ends
// inside a byte: 37 pixels leave 3 of the 40 bits in 5 bytes unused.
TEST_P(CorFflRoundTrip, RowsComeBackAsWritten)
{
    const Layout l = GetParam();
    for (LONG w : {1L, 3L, 37L}) {
        const LONG h = w == 1 ? 1 : 19;
        const std::string path = tempDir() + "/" + l.name + std::to_string(w) + ".tif";
        const auto rows = makeRows(l, w, h);
        ASSERT_EQ(writeFile(path, l, w, h, 1, rows), 0) << l.name;

        CorFflFile f = tiffFile();
        ASSERT_EQ(CorFflOpen(&f, path.c_str(), CORFFL_READ), 0);
        EXPECT_EQ(f.width, w);
        EXPECT_EQ(f.height, h);
        EXPECT_EQ(f.colorModel, l.model);
        EXPECT_EQ(f.bitsPerSample, l.bits);
        EXPECT_EQ(f.compression, l.compression);
        // Starting at -1 exposes a control call that answers 0 without storing anything: the value
        // would read as float and fail the integer layouts.
        LONG isFloat = -1;
        ASSERT_EQ(CorFflControl(&f, CORFFL_CTL_FLOAT_SAMPLES, 0, 0, &isFloat), 0);
        EXPECT_EQ(isFloat != 0, l.isFloat);
        // The buffer is sized by the module's own figure and not by inRowBytes, because bilevel
        // pixels arrive one to a byte and need more room than they took when written.
        LONG rowBytes = 0;
        ASSERT_EQ(CorFflControl(&f, CORFFL_CTL_ROW_BYTES, 0, 0, &rowBytes), 0);
        std::vector<uint8_t> back(size_t(rowBytes) * h);
        ASSERT_EQ(CorFflReadRows(&f, back.data(), h), 0);
        // Asked while the file is still open and all h rows have been delivered: the module must
        // report an error here and not hand out a row again.
        EXPECT_NE(CorFflReadRows(&f, back.data(), 1), 0) << "past the last row";
        EXPECT_EQ(CorFflClose(&f), 0);
        if (l.model == CORFFL_MODEL_BILEVEL) {
            // Delivered as bytes: 255 for a set bit.
            for (LONG y = 0; y < h; ++y)
                for (LONG x = 0; x < w; ++x) {
                    // The leftmost pixel is the highest bit. Pixel 10 is in byte 10 / 8 = 1 under
                    // the mask 0x80 >> 2 = 0x20.
                    const bool bit = rows[y * l.inRowBytes(w) + x / 8] & (0x80 >> (x % 8));
                    ASSERT_EQ(back[y * rowBytes + x], bit ? 255 : 0) << x << "," << y;
                }
        } else {
            ASSERT_EQ(size_t(rowBytes), l.inRowBytes(w));
            EXPECT_EQ(back, rows) << l.name << " width " << w;
        }
    }
}

// The lambda at the end turns each layout's name into the suffix of its test, so names must be
// unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, CorFflRoundTrip,
    ::testing::Values(Layout {"bilevel", CORFFL_MODEL_BILEVEL, 1, CORFFL_COMP_NONE, false},
        Layout {"bilevel_g4", CORFFL_MODEL_BILEVEL, 1, CORFFL_COMP_CCITTG4, false},
        Layout {"grey8", CORFFL_MODEL_GREY, 8, CORFFL_COMP_NONE, false},
        Layout {"grey8_lzw", CORFFL_MODEL_GREY, 8, CORFFL_COMP_LZW, false},
        Layout {"grey8_rle", CORFFL_MODEL_GREY, 8, CORFFL_COMP_RLE, false},
        Layout {"grey12", CORFFL_MODEL_GREY, 12, CORFFL_COMP_LZW, false},
        Layout {"grey16", CORFFL_MODEL_GREY, 16, CORFFL_COMP_NONE, false},
        Layout {"grey16_diff", CORFFL_MODEL_GREY, 16, CORFFL_COMP_LZW_DIFF, false},
        Layout {"float", CORFFL_MODEL_GREY, 32, CORFFL_COMP_LZW_DIFF, true},
        Layout {"palette", CORFFL_MODEL_PALETTE, 8, CORFFL_COMP_LZW, false},
        Layout {"rgb24", CORFFL_MODEL_RGB, 8, CORFFL_COMP_LZW_DIFF, false},
        Layout {"rgb36", CORFFL_MODEL_RGB, 12, CORFFL_COMP_NONE, false},
        Layout {"rgb48", CORFFL_MODEL_RGB, 16, CORFFL_COMP_LZW, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Palette, resolution and description are set once before the first row. The pages differ in their
// first byte alone, which later tells which page a read came from.
TEST(CorFfl, PagesPaletteAndResolution)
{
    const std::string path = tempDir() + "/pages.tif";
    const Layout l {"palette", CORFFL_MODEL_PALETTE, 8, CORFFL_COMP_LZW, false};
    const LONG w = 5, h = 4;
    const auto rows = makeRows(l, w, h);
    uint8_t palette[768];
    for (int i = 0; i < 768; ++i)
        palette[i] = uint8_t(i * 31);
    CorFflFile f = tiffFile();
    f.width = w;
    f.height = h;
    f.colorModel = l.model;
    f.bitsPerSample = 8;
    ASSERT_EQ(CorFflOpen(&f, path.c_str(), CORFFL_WRITE), 0);
    ASSERT_EQ(CorFflControl(&f, CORFFL_CTL_PALETTE, 0, 0, palette), 0);
    // Two different values, so that exchanged axes are noticed. Index 1 selects the horizontal
    // figure and index 2 the vertical one, both when setting and when asking.
    LONG dpiX = 300, dpiY = 150;
    ASSERT_EQ(CorFflControl(&f, CORFFL_CTL_RESOLUTION, 1, 0, &dpiX), 0);
    ASSERT_EQ(CorFflControl(&f, CORFFL_CTL_RESOLUTION, 2, 0, &dpiY), 0);
    ASSERT_EQ(CorFflControl(&f, CORFFL_CTL_DESCRIPTION, 0, 0, const_cast<char*>("three pages")), 0);
    for (int p = 0; p < 3; ++p) {
        if (p) {
            ASSERT_EQ(CorFflControl(&f, CORFFL_CTL_SELECT_IMAGE, 0, 0, nullptr), 0);
        }
        std::vector<uint8_t> page = rows;
        // Stamps the page with its number. The check after reading compares this byte with the
        // page asked for and the rest with the common rows.
        page[0] = uint8_t(p);
        ASSERT_EQ(CorFflWriteRows(&f, page.data(), h), 0);
    }
    ASSERT_EQ(CorFflClose(&f), 0);

    CorFflFile r = tiffFile();
    ASSERT_EQ(CorFflOpen(&r, path.c_str(), CORFFL_READ), 0);
    LONG pages = 0;
    ASSERT_EQ(CorFflControl(&r, CORFFL_CTL_IMAGE_COUNT, 0, 0, &pages), 0);
    EXPECT_EQ(pages, 3);
    uint8_t back[768] = {};
    ASSERT_EQ(CorFflControl(&r, CORFFL_CTL_PALETTE, 0, 0, back), 0);
    EXPECT_EQ(0, std::memcmp(back, palette, 768));
    LONG x = 0, y = 0;
    ASSERT_EQ(CorFflControl(&r, CORFFL_CTL_RESOLUTION, 1, 0, &x), 0);
    ASSERT_EQ(CorFflControl(&r, CORFFL_CTL_RESOLUTION, 2, 0, &y), 0);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 150);
    LONG length = 0;
    ASSERT_EQ(CorFflControl(&r, CORFFL_CTL_DESCRIPTION | CORFFL_CTL_LENGTH, 0, 0, &length), 0);
    // "three pages" has 11 characters: the closing zero is not counted, so a caller reserves one
    // byte more for a C string.
    EXPECT_EQ(length, 11);
    // A text that the file does not hold is reported as unsupported, which keeps it apart from one
    // of length 0.
    EXPECT_EQ(CorFflControl(&r, CORFFL_CTL_ARTIST | CORFFL_CTL_LENGTH, 0, 0, &length), CORFFL_ERR_UNSUPPORTED);
    // The order jumps to the last page, back to the first and then forward, so selection has to
    // work in both directions and each switch must restart at row 0.
    for (int p : {2, 0, 1}) {
        // When reading, the page number goes in the fourth argument; when writing, the same code
        // with 0 there starts the next page.
        ASSERT_EQ(CorFflControl(&r, CORFFL_CTL_SELECT_IMAGE, 0, p, nullptr), 0);
        std::vector<uint8_t> page(size_t(w) * h);
        ASSERT_EQ(CorFflReadRows(&r, page.data(), h), 0);
        EXPECT_EQ(page[0], p);
        EXPECT_EQ(0, std::memcmp(page.data() + 1, rows.data() + 1, page.size() - 1));
    }
    // Pages count from 0, so 3 is the first number past the end of a three-page file.
    EXPECT_NE(CorFflControl(&r, CORFFL_CTL_SELECT_IMAGE, 0, 3, nullptr), 0);
    EXPECT_EQ(CorFflClose(&r), 0);
}

// Files written elsewhere: centimetre resolution, bottom-up, min-is-white,
// YCbCr (through the RGBA reader).
TEST(CorFfl, ForeignFiles)
{
    const std::string path = tempDir() + "/cm.tif";
    TIFF* t = openForeignTiff(path, 4, 2, 1, PHOTOMETRIC_MINISWHITE);
    ASSERT_TRUE(t);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_BOTLEFT);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 100.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 100.0f);
    // With min-is-white a sample v must be delivered as 255 - v: the first row is expected to
    // start with 255 and end with 0, and the second to start with 254.
    uint8_t row0[4] = {0, 10, 20, 255}, row1[4] = {1, 2, 3, 4};
    TIFFWriteScanline(t, row0, 0, 0);
    TIFFWriteScanline(t, row1, 1, 0);
    TIFFClose(t);

    CorFflFile f = tiffFile();
    ASSERT_EQ(CorFflOpen(&f, path.c_str(), CORFFL_READ), 0);
    // The bottom-up order is reported, not undone: the rows read below still come in the order in
    // which they are stored, row0 first.
    EXPECT_EQ(f.rowOrder, 1);
    LONG dpi = 0;
    ASSERT_EQ(CorFflControl(&f, CORFFL_CTL_RESOLUTION, 1, 0, &dpi), 0);
    // 100 dots per centimetre are 100 * 2.54 = 254 per inch, the unit in which this control
    // answers.
    EXPECT_EQ(dpi, 254);
    uint8_t back[8];
    ASSERT_EQ(CorFflReadRows(&f, back, 2), 0);
    EXPECT_EQ(back[0], 255);
    EXPECT_EQ(back[3], 0);
    EXPECT_EQ(back[4], 254);
    CorFflClose(&f);

    const std::string ycc = tempDir() + "/ycc.tif";
    t = openForeignTiff(ycc, 2, 2, 4, PHOTOMETRIC_SEPARATED);
    ASSERT_TRUE(t);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Two pixels of four inks each: the first without ink, the second full cyan. The file is read
    // back as colour with four bytes to a pixel, so the 2 by 2 image fills 16 bytes and rgba[4] is
    // the red of the second pixel.
    uint8_t cmyk[8] = {0, 0, 0, 0, 255, 0, 0, 0};
    TIFFWriteScanline(t, cmyk, 0, 0);
    TIFFWriteScanline(t, cmyk, 1, 0);
    TIFFClose(t);
    CorFflFile c = tiffFile();
    ASSERT_EQ(CorFflOpen(&c, ycc.c_str(), CORFFL_READ), 0);
    EXPECT_EQ(c.colorModel, CORFFL_MODEL_RGBX);
    uint8_t rgba[16];
    ASSERT_EQ(CorFflReadRows(&c, rgba, 2), 0);
    EXPECT_EQ(rgba[0], 255); // white
    EXPECT_EQ(rgba[4], 0);   // full cyan: no red
    EXPECT_EQ(rgba[5], 255);
    CorFflClose(&c);
}

TEST(CorFfl, DamagedFilesGiveErrorsNotCrashes)
{
    const std::string dir = tempDir();
    const Layout l {"grey16", CORFFL_MODEL_GREY, 16, CORFFL_COMP_LZW, false};
    const std::string good = dir + "/good.tif";
    ASSERT_EQ(writeFile(good, l, 300, 200, 2, makeRows(l, 300, 200)), 0);
    const std::string bytes = readAll(good);

    // The corrupt_strips case overwrites a third of the file after its first 16 bytes but keeps
    // the length. In bad_ifd_offset the length 8 is given because the header contains a zero byte,
    // and its offset 0x7fffffff points far beyond the 72 bytes there are.
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"truncated_quarter", bytes.substr(0, bytes.size() / 4)},
        {"corrupt_strips",
            bytes.substr(0, 16) + std::string(bytes.size() / 3, '\xff') + bytes.substr(16 + bytes.size() / 3)},
        {"truncated_header", bytes.substr(0, 6)},
        {"not_tiff", "this is a text file, not an image"},
        {"empty", ""},
        {"bad_ifd_offset", std::string("II*\0\xff\xff\xff\x7f", 8) + std::string(64, '\0')},
    };
    // Damage may show at the open, while reading rows or on a page switch. rc carries the first
    // error through these stages, and the case passes as soon as one of them reports it.
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name + ".tif";
        std::ofstream(path, std::ios::binary) << c.content;
        CorFflFile f = tiffFile();
        LONG rc = CorFflOpen(&f, path.c_str(), CORFFL_READ);
        if (rc == 0) {
            // Opening may succeed when the header survived: the rows fail.
            std::vector<uint8_t> buf(size_t(f.width) * 2 * f.height);
            // Stays 0 if the count cannot be had, in which case the loop below does nothing and
            // the first page's result decides.
            LONG pages = 0;
            CorFflControl(&f, CORFFL_CTL_IMAGE_COUNT, 0, 0, &pages);
            rc = CorFflReadRows(&f, buf.data(), f.height);
            // Page 0 was read just above, so the loop starts at the second page.
            for (int p = 1; rc == 0 && p < pages; ++p) {
                rc = CorFflControl(&f, CORFFL_CTL_SELECT_IMAGE, 0, p, nullptr);
                if (rc == 0)
                    rc = CorFflReadRows(&f, buf.data(), f.height);
            }
            CorFflClose(&f);
        }
        EXPECT_NE(rc, 0) << c.name;
        // Both a failed open and a close must leave this null, or the same description could not
        // be opened again.
        EXPECT_EQ(f.internal, nullptr) << c.name;
    }
    CorFflFile f = tiffFile();
    // openFile finds this out itself from stat, before the module is asked to open anything. The
    // module is loaded earlier still, which is why the unknown module below is reported although
    // the file exists.
    EXPECT_EQ(CorFflOpen(&f, (dir + "/missing.tif").c_str(), CORFFL_READ), CORFFL_ERR_NOT_FOUND);
    f.module = "pxfnone32.dll";
    EXPECT_EQ(CorFflOpen(&f, good.c_str(), CORFFL_READ), CORFFL_ERR_NO_MODULE);
    EXPECT_STREQ(CorFflModuleFor(good.c_str(), 1), kTiff);
    EXPECT_EQ(CorFflModuleFor((dir + "/not_tiff.tif").c_str(), 1), nullptr);
    // What is no regular file is refused at once, neither read without end
    // (a device) nor waited on (a pipe without a writer).
    const std::string pipe = dir + "/pipe.tif";
    // A pipe left by an interrupted run would make mkfifo fail because the name exists.
    unlink(pipe.c_str());
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& p : {std::string("/dev/zero"), pipe, dir}) {
        CorFflFile g = tiffFile();
        EXPECT_EQ(CorFflOpen(&g, p.c_str(), CORFFL_READ), CORFFL_ERR_OPEN) << p;
        EXPECT_EQ(g.internal, nullptr) << p;
        EXPECT_EQ(CorFflModuleFor(p.c_str(), 1), nullptr) << p;
    }
    unlink(pipe.c_str());

    // The open tells a file of another kind from a damaged TIFF.
    const std::pair<const char*, LONG> openCodes[] = {
        {"not_tiff", CORFFL_ERR_UNKNOWN_FORMAT},
        {"empty", CORFFL_ERR_UNKNOWN_FORMAT},
        {"truncated_header", CORFFL_ERR_BAD_HEADER},
        {"bad_ifd_offset", CORFFL_ERR_BAD_HEADER},
    };
    // Opens once more the files that the loop above left in the folder. With 6 bytes the signature
    // is still whole but the 8-byte header is not, hence a bad header and not an unknown format.
    for (const auto& [name, code] : openCodes) {
        CorFflFile g = tiffFile();
        EXPECT_EQ(CorFflOpen(&g, (dir + "/" + name + ".tif").c_str(), CORFFL_READ), code) << name;
        EXPECT_EQ(g.internal, nullptr) << name;
    }
}

// Grey samples of 3 bits cross byte boundaries: each comes back whole,
// stretched to 0..255, and the row's last byte is not passed.
TEST(CorFfl, OddBitDepthSamplesSpanningBytes)
{
    const std::string path = tempDir() + "/grey3.tif";
    constexpr uint32_t width = 8, bits = 3;
    // Eight samples of 3 bits are 24 bits, exactly three bytes, so there is no padding at the end
    // of the row to hide a read that goes too far.
    uint8_t packed[3] = {};
    for (uint32_t i = 0; i < width; ++i)
        for (uint32_t b = 0; b < bits; ++b)
            if ((i >> (bits - 1 - b)) & 1) {
                // Bits are packed from the highest down. Sample 5, binary 101, starts at bit 15:
                // its first bit sets 0x01 in byte 1 and its last, bit 17, sets 0x40 in byte 2.
                const uint32_t at = i * bits + b;
                packed[at / 8] |= uint8_t(0x80 >> (at % 8));
            }
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_TRUE(t);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1u);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFWriteScanline(t, packed, 0, 0);
    TIFFClose(t);

    CorFflFile f = tiffFile();
    ASSERT_EQ(CorFflOpen(&f, path.c_str(), CORFFL_READ), 0);
    EXPECT_EQ(f.colorModel, CORFFL_MODEL_GREY);
    uint8_t row[width] = {};
    ASSERT_EQ(CorFflReadRows(&f, row, 1), 0);
    // 255 / 7 is an integer division giving a step of 36, so sample 5 is expected as 180 and the
    // largest, 7, as 252.
    for (uint32_t i = 0; i < width; ++i)
        EXPECT_EQ(row[i], i * (255 / 7)) << "sample " << i;
    CorFflClose(&f);
}

// Starts each test with a folder that holds one valid TIFF and nothing else, so that a count of 1
// afterwards proves that no temporary file remained.
class AtomicWrite : public ::testing::Test {
protected:
    // Members are initialised in the order of declaration, so this must stay above `target`, which
    // is built from it.
    std::string dir = tempDir() + "/atomic";
    std::string target = dir + "/keep.tif";
    std::string before;
    Layout l {"grey8", CORFFL_MODEL_GREY, 8, CORFFL_COMP_NONE, false};
    void SetUp() override
    {
        (void)std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
        ASSERT_EQ(writeFile(target, l, 8, 8, 1, makeRows(l, 8, 8)), 0);
        before = readAll(target);
        // readAll answers an empty string for a missing file. Without this check expectUntouched
        // could compare two empty strings and pass.
        ASSERT_FALSE(before.empty());
    }
    void expectUntouched()
    {
        EXPECT_EQ(readAll(target), before);
        EXPECT_EQ(filesIn(dir), 1) << "no temporary file is left behind";
    }
};

TEST_F(AtomicWrite, DiscardedOrIncompleteWriteKeepsTheOldFile)
{
    CorFflFile f = greyTiff(64, 64);
    ASSERT_EQ(CorFflOpen(&f, target.c_str(), CORFFL_WRITE), 0);
    std::vector<uint8_t> rows(64 * 10, 7);
    ASSERT_EQ(CorFflWriteRows(&f, rows.data(), 10), 0);
    // CorFflControl handles this code itself and only sets a flag. The temporary file is dropped
    // at the close, which therefore still has to be called and answers 0, as the caller wanted
    // this outcome.
    ASSERT_EQ(CorFflControl(&f, CORFFL_CTL_DISCARD, 0, 0, nullptr), 0);
    EXPECT_EQ(CorFflClose(&f), 0);
    expectUntouched();

    // Closing before every row was written is a failure, not a short file.
    ASSERT_EQ(CorFflOpen(&f, target.c_str(), CORFFL_WRITE), 0);
    // The description can be used again because the close cleared its internal pointer. Only 10 of
    // the 64 rows are written, so the module's close reports an error and CorFflClose abandons the
    // temporary file.
    ASSERT_EQ(CorFflWriteRows(&f, rows.data(), 10), 0);
    EXPECT_NE(CorFflClose(&f), 0);
    expectUntouched();
}

TEST_F(AtomicWrite, FullDiskKeepsTheOldFile)
{
    // The file-size limit stands in for a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // The image needs 512 * 512 * 2 = 524288 bytes, eight times this limit, so it cannot fit. Only
    // the soft limit is lowered, which lets the process raise it again; with SIGXFSZ ignored, a
    // write over the limit fails and does not end the process.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Layout big {"grey16", CORFFL_MODEL_GREY, 16, CORFFL_COMP_NONE, false};
    const LONG rc = writeFile(target, big, 512, 512, 1, makeRows(big, 512, 512));
    // Restored before any check, because the limit holds for the whole process and would affect
    // whatever else the tests write.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(rc, CORFFL_ERR_WRITE);
    expectUntouched();
}

TEST_F(AtomicWrite, UnwritableFolderKeepsTheOldFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    // The old file itself stays writable, but no entry can be added to the folder. The save fails
    // because the temporary file beside the target cannot be created.
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    const LONG rc = writeFile(target, l, 8, 8, 1, makeRows(l, 8, 8));
    // Given back before the checks, as the next SetUp has to empty this folder.
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(rc, CORFFL_ERR_OPEN);
    expectUntouched();
}

TEST_F(AtomicWrite, SuccessfulWriteReplacesTheFileAndKeepsItsMode)
{
    // The mode is set explicitly so that the new file has to take it over from the one it
    // replaces; the rename alone would bring the temporary file's own mode.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    // 3 by 3 pixels instead of 8 by 8, so the contents are bound to differ from `before`.
    ASSERT_EQ(writeFile(target, l, 3, 3, 1, makeRows(l, 3, 3)), 0);
    EXPECT_NE(readAll(target), before);
    struct stat st { };
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(filesIn(dir), 1);
}

} // namespace

// A save killed before its rename left a hidden temporary file for good;
// the next save into the folder removes the leftovers of writers that are
// gone or long dead, and nothing else.
TEST_F(AtomicWrite, regression_killed_save_leftovers_removed_by_next_save)
{
    // The child leaves through _exit, which runs no destructors, so its temporary file stays on
    // disk. Once waitpid returns, the process that made the file no longer exists.
    const pid_t child = fork();
    if (child == 0) {
        CorFflFile f = tiffFile();
        f.width = 8;
        f.height = 8;
        f.colorModel = l.model;
        f.bitsPerSample = l.bits;
        const auto rows = makeRows(l, 8, 8);
        if (CorFflOpen(&f, (dir + "/killed.tif").c_str(), CORFFL_WRITE) == 0)
            CorFflWriteRows(&f, rows.data(), 4);
        _exit(0); // killed before the file was closed
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The target and one temporary file. killed.tif does not appear, since a file gets its final
    // name only when a close succeeds.
    ASSERT_EQ(filesIn(dir), 2) << "the killed save left its temporary file";
    // Nobody has written to it for a while.
    const timeval minutesAgo[2] = {{time(nullptr) - 300, 0}, {time(nullptr) - 300, 0}};
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strstr(e->d_name, ".part"))
                utimes((dir + "/" + e->d_name).c_str(), minutesAgo);
        closedir(d);
    }

    // Our own process id in a name stands for a writer that is still running, which separates the
    // rule about age from the rule about writers that are gone.
    const std::string self = std::to_string(getpid());
    const std::string liveWriter = dir + "/.other.tif." + self + ".7-abc.part";
    // Its writer is running too, but the file is dated two days back below, and that age alone
    // must be enough to have it removed.
    const std::string oldWriter = dir + "/.old.tif." + self + ".8-abc.part";
    // Names that resemble a temporary file in part: a leading dot without the ending, the ending
    // without the dot, and both without the full pattern. None of them may be touched.
    const std::string notOurs[] = {dir + "/.keep.tif.notours", dir + "/plain.part", dir + "/..123.x.part"};
    for (const std::string& p : {liveWriter, oldWriter})
        std::ofstream(p) << "partial";
    for (const std::string& p : notOurs)
        std::ofstream(p) << "someone else's";
    const timeval twoDaysAgo[2] = {{time(nullptr) - 2 * 86400, 0}, {time(nullptr) - 2 * 86400, 0}};
    ASSERT_EQ(utimes(oldWriter.c_str(), twoDaysAgo), 0);

    ASSERT_EQ(writeFile(target, l, 8, 8, 1, makeRows(l, 8, 8)), 0);
    // 1 target + 1 live writer's file + 3 others = 5. The killed child's file and the two-day-old
    // one are gone, and the new save's own temporary file has been renamed.
    EXPECT_EQ(filesIn(dir), 5) << "left: the target, the live writer's file and the three others";
    EXPECT_EQ(access(liveWriter.c_str(), F_OK), 0);
    EXPECT_NE(access(oldWriter.c_str(), F_OK), 0);
    for (const std::string& p : notOurs)
        EXPECT_EQ(access(p.c_str(), F_OK), 0) << p;
    for (const std::string& p : notOurs)
        std::remove(p.c_str());
    std::remove(liveWriter.c_str());
}

namespace {

// A stream over bytes in memory, one slot at a time, whose open can be
// made to fail.
struct MemoryStream {
    std::string bytes;
    size_t position = 0;
    // Set while the one slot is in use. streamOpen refuses a second open, so a stream that the
    // library forgot to close makes the next use of it fail.
    bool open = false;
    bool refuse = false;
};
// The callbacks other than open receive just a slot number, so streamOpen records here which
// stream they work on. This allows one stream at a time.
MemoryStream* g_stream = nullptr;

// Placed at a multiple of 256, so the source's first byte (the low byte of
// this address) is zero: a stream is not a file name, and is never refused
// as an empty one.
__attribute__((aligned(256))) LONG streamOpen(CorFflStreamSource* source, LONG, LONG)
{
    g_stream = static_cast<MemoryStream*>(source->stream);
    // A negative slot is what the library takes for a failed open; 0, answered below, is a valid
    // slot.
    if (g_stream->open || g_stream->refuse)
        return -1;
    g_stream->open = true;
    g_stream->position = 0;
    return 0;
}
LONG streamClose(LONG)
{
    g_stream->open = false;
    return 0;
}
LONG streamRead(LONG, void* buffer, LONG count)
{
    // Near the end fewer bytes are given than asked for, and then 0, which readSource takes as the
    // end. A 100-byte stream answers a request for 65536 with 100 and the next with 0.
    const size_t n = std::min(size_t(count), g_stream->bytes.size() - g_stream->position);
    std::memcpy(buffer, g_stream->bytes.data() + g_stream->position, n);
    g_stream->position += n;
    return LONG(n);
}
LONG streamWrite(LONG, const void* buffer, LONG count)
{
    // Overwrites what is there and grows the string when the data runs past its end: 10 bytes
    // written at the start of a 4-byte stream make it 10 long. It does not shorten a longer
    // stream.
    g_stream->bytes.replace(g_stream->position, size_t(count), static_cast<const char*>(buffer), size_t(count));
    g_stream->position += size_t(count);
    return count;
}
LONG streamSeek(LONG, LONG offset, LONG origin)
{
    const long long base = origin == 0 ? 0
        : origin == 1                  ? (long long)g_stream->position
                                       : (long long)g_stream->bytes.size();
    // The end itself is a valid position, where the next write appends, but nothing beyond it is.
    // This keeps `position` within the string, as streamRead's subtraction and streamWrite's
    // replace require.
    if (base + offset < 0 || base + offset > (long long)g_stream->bytes.size())
        return -1;
    g_stream->position = size_t(base + offset);
    // Answers the new position, so a seek to the start gives 0, the value withStreamAtStart checks
    // for.
    return LONG(g_stream->position);
}

} // namespace

TEST(CorFfl, FilesWrittenToAndReadFromStreams)
{
    MemoryStream stream;
    CorFflStreamSource source {streamOpen, streamClose, streamRead, streamWrite, streamSeek, &stream};
    const LPCSTR asPath = reinterpret_cast<LPCSTR>(&source);
    // A check on the test itself: with any other first byte, the opens below would not show that a
    // source is told apart from an empty file name.
    ASSERT_EQ(*asPath, 0) << "the source starts with a zero byte";
    std::vector<BYTE> rows(5 * 3);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = BYTE(i * 11);

    CorFflFile out = greyTiff(5, 3);
    ASSERT_EQ(CorFflOpen(&out, asPath, CORFFL_STREAM_WRITE), 0);
    ASSERT_EQ(CorFflWriteRows(&out, rows.data(), 3), 0);
    // The rows have gone to a file in memory up to here; CorFflClose copies it into the stream
    // once the module has closed it without error.
    EXPECT_TRUE(stream.bytes.empty()) << "nothing reaches the stream before the close";
    ASSERT_EQ(CorFflClose(&out), 0);
    ASSERT_GT(stream.bytes.size(), 8u);
    EXPECT_EQ(stream.bytes.substr(0, 4), std::string("II*\0", 4));
    EXPECT_FALSE(stream.open);

    // Kind 0 says that the pointer is a stream source and not a path. The probe opens and closes
    // the stream itself, leaving its one slot free for the open that follows.
    EXPECT_STREQ(CorFflModuleFor(&source, 0), kTiff);
    CorFflFile in = tiffFile();
    ASSERT_EQ(CorFflOpen(&in, asPath, CORFFL_STREAM_READ), 0);
    EXPECT_FALSE(stream.open) << "the stream is read whole during the open";
    EXPECT_EQ(in.width, 5);
    EXPECT_EQ(in.height, 3);
    std::vector<BYTE> back(rows.size());
    ASSERT_EQ(CorFflReadRows(&in, back.data(), 3), 0);
    EXPECT_EQ(back, rows);
    EXPECT_EQ(CorFflClose(&in), 0);

    // A discarded write leaves the stream as it was.
    const std::string before = stream.bytes;
    CorFflFile dropped = greyTiff(5, 3);
    ASSERT_EQ(CorFflOpen(&dropped, asPath, CORFFL_STREAM_WRITE), 0);
    ASSERT_EQ(CorFflWriteRows(&dropped, rows.data(), 1), 0);
    ASSERT_EQ(CorFflControl(&dropped, CORFFL_CTL_DISCARD, 0, 0, nullptr), 0);
    EXPECT_EQ(CorFflClose(&dropped), 0);
    EXPECT_EQ(stream.bytes, before);

    // A stream that cannot be opened: a read error on opening, a write
    // error on closing.
    stream.refuse = true;
    CorFflFile refused = tiffFile();
    EXPECT_EQ(CorFflOpen(&refused, asPath, CORFFL_STREAM_READ), CORFFL_ERR_READ);
    EXPECT_EQ(CorFflModuleFor(&source, 0), nullptr);
    CorFflFile unwritten = greyTiff(5, 3);
    // Opening for writing checks that the callbacks exist but does not call them, so the refusal
    // goes unnoticed until the close tries to copy the finished file.
    ASSERT_EQ(CorFflOpen(&unwritten, asPath, CORFFL_STREAM_WRITE), 0);
    ASSERT_EQ(CorFflWriteRows(&unwritten, rows.data(), 3), 0);
    EXPECT_EQ(CorFflClose(&unwritten), CORFFL_ERR_WRITE);
    EXPECT_EQ(stream.bytes, before);
}

namespace {

// Asks the dynamic loader which shared objects are mapped, and so sees the module without loading
// it through the library.
bool tiffModuleLoaded()
{
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* seen) {
            // The leading slash ties the match to a whole file name: a path ending in
            // "/PXFTIF32.so" counts, one ending in "libPXFTIF32.so" does not. The case must be
            // that of the installed file.
            const std::string name = info->dlpi_name ? info->dlpi_name : "", file = "/PXFTIF32.so";
            if (name.size() >= file.size() && name.compare(name.size() - file.size(), file.size(), file) == 0)
                *static_cast<bool*>(seen) = true;
            // Zero tells dl_iterate_phdr to go on to the next object.
            return 0;
        },
        &found);
    return found;
}

} // namespace

// A module asked for ahead loads on a thread of its own, before any file
// needs it; names of no module, and none, are let be.
TEST(CorFfl, AModuleAskedForAheadLoadsBeforeAnyFileNeedsIt)
{
    // A module that has loaded stays for the life of the process, so the state before loading can
    // be seen only if no earlier test used it.
    if (tiffModuleLoaded())
        GTEST_SKIP() << "another test of this process has loaded it";
    CorFflLoadModuleAhead(nullptr);
    CorFflLoadModuleAhead("");
    CorFflLoadModuleAhead("nosuchmodule.dll");
    CorFflLoadModuleAhead("pxftif32.dll");
    // The loading thread is detached and cannot be joined, so the test looks every 10 ms, for at
    // most about 5 seconds.
    for (int i = 0; i < 500 && !tiffModuleLoaded(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(tiffModuleLoaded());
    // Files still open through it as ever.
    const std::string path = testing::TempDir() + "/ahead.tif";
    CorFflFile out = greyTiff(3, 2);
    // The module may be mapped while the other thread is still registering it. loadModule holds
    // its lock throughout, so this open waits and then finds the finished entry.
    ASSERT_EQ(CorFflOpen(&out, path.c_str(), CORFFL_WRITE), 0);
    const uint8_t rows[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(CorFflWriteRows(&out, rows, 2), 0);
    ASSERT_EQ(CorFflClose(&out), 0);
    CorFflFile in = tiffFile();
    ASSERT_EQ(CorFflOpen(&in, path.c_str(), CORFFL_READ), 0);
    uint8_t back[6] = {};
    ASSERT_EQ(CorFflReadRows(&in, back, 2), 0);
    EXPECT_EQ(std::memcmp(back, rows, 6), 0);
    CorFflClose(&in);
}

// Format registries name a module in upper or lower case, with ".dll",
// ".so" or neither, and sometimes with the folder it had elsewhere (all
// within the registry's 16 characters): each
// names the one module beside this library.  A name of no module there
// opens nothing.  The names are looked for on several threads at once, as
// the module asked for ahead is while the first file opens.
TEST(CorFfl, ModuleNamesAreFoundWhateverTheirCaseOrSuffix)
{
    const std::string dir = tempDir();
    // Each name is cut down to what follows the last slash or backslash, put in lower case and
    // freed of a known suffix: "C:\PXF\PXFTIF32" becomes pxftif32. A lone ".dll" is kept whole,
    // since a suffix is removed only when something stands before it.
    struct Case {
        const char* module;
        LONG open; // CorFflOpen's answer
    } const cases[] = {
        {"pxftif32.dll", 0},
        {"PXFTIF32.DLL", 0},
        {"PxfTif32", 0},
        {"pxftif32.so", 0},
        {"C:\\PXF\\PXFTIF32", 0},
        {"/x/pxftif32.dll", 0},
        {"libpxftif32.dll", CORFFL_ERR_NO_MODULE}, // "lib" is the folder's prefix, not the registry's
        {"pxftif3.dll", CORFFL_ERR_NO_MODULE},
        {"pxftif32.dl", CORFFL_ERR_NO_MODULE},
        {".dll", CORFFL_ERR_NO_MODULE},
    };
    std::vector<std::thread> threads;
    // Sized before the threads start and not resized after, so each thread can write its own
    // element without a lock.
    std::vector<LONG> answers(std::size(cases), -1);
    // The index is captured by value because the loop changes it while the threads run; the rest
    // is shared by reference and stays alive until they are joined.
    for (size_t i = 0; i < std::size(cases); ++i)
        threads.emplace_back([&, i] {
            const std::string path = dir + "/named" + std::to_string(i) + ".tif";
            CorFflFile out = greyTiff(3, 2);
            out.module = cases[i].module;
            answers[i] = CorFflOpen(&out, path.c_str(), CORFFL_WRITE);
            // A refused open leaves nothing to close, and the error itself is the answer compared
            // below.
            if (answers[i] != 0)
                return;
            const uint8_t rows[6] = {1, 2, 3, 4, 5, 6};
            if (CorFflWriteRows(&out, rows, 2) != 0 || CorFflClose(&out) != 0)
                answers[i] = -2;
        });
    // No answer may be read before every thread has ended.
    for (std::thread& t : threads)
        t.join();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(answers[i], cases[i].open) << cases[i].module;
        if (cases[i].open != 0)
            continue;
        // What it wrote is a TIFF that the module read back.
        CorFflFile in = tiffFile();
        const std::string path = dir + "/named" + std::to_string(i) + ".tif";
        ASSERT_EQ(CorFflOpen(&in, path.c_str(), CORFFL_READ), 0) << cases[i].module;
        uint8_t back[6] = {};
        EXPECT_EQ(CorFflReadRows(&in, back, 2), 0);
        EXPECT_EQ(CorFflClose(&in), 0);
        // The last pixel of the second row, which is right only if both rows came through.
        EXPECT_EQ(back[5], 6) << cases[i].module;
        std::remove(path.c_str());
    }
}

// A flat format's built-in descriptor, named by its bare name, is found in
// this library's folder whatever the case of the name; a name of none there
// is refused before anything is written.
TEST(CorFfl, BuiltInDescriptorsAreFoundWhateverTheirCase)
{
    const std::string dir = tempDir();
    for (const char* descriptor : {"PXFFLAT.DES", "pxfflat.des", "PxfFlat.Des", "nosuchflat.des"}) {
        const std::string path = dir + "/described.raw";
        // Clears what an earlier run may have left, or the check that nothing was written could
        // find an old file.
        std::remove(path.c_str());
        CorFflFile out = greyTiff(3, 2);
        out.module = "pxfflt32.dll";
        const bool exists = std::string(descriptor) != "nosuchflat.des";
        const LONG rc = CorFflOpenEx(&out, path.c_str(), CORFFL_WRITE, descriptor);
        if (!exists) {
            EXPECT_EQ(rc, CORFFL_ERR_NO_DESCRIPTOR);
            // The image is written under a temporary name until a clean close, so a refusal during
            // the open must leave this path absent.
            EXPECT_NE(access(path.c_str(), F_OK), 0) << "nothing written";
            continue;
        }
        ASSERT_EQ(rc, 0) << descriptor;
        const uint8_t rows[6] = {1, 2, 3, 4, 5, 6};
        EXPECT_EQ(CorFflWriteRows(&out, rows, 2), 0);
        EXPECT_EQ(CorFflClose(&out), 0);
        std::remove(path.c_str());
    }
}

namespace {

// The count includes ".", ".." and the descriptor that opendir itself uses. These are the same on
// each call, so the difference between two counts is meaningful, not the count itself.
int openDescriptors()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

} // namespace

// The module asked for ahead is tried once on its thread, in memory: no
// file appears in the working folder or beside the library's temporary
// files, and no descriptor stays open once it is done.
TEST(CorFfl, AModuleLoadedAheadLeavesNoFileAndNoDescriptorBehind)
{
    if (tiffModuleLoaded())
        GTEST_SKIP() << "another test of this process has loaded it";
    const std::string dir = tempDir() + "/ahead-folder";
    ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
    char before[4096] = {};
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    // An empty working folder makes any file created under a relative name visible. The change
    // holds for the whole process and is taken back at the end.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // Taken before the module is asked for, as the figure to which the count has to return once
    // the loading thread is done.
    const int descriptors = openDescriptors();
    CorFflLoadModuleAhead("pxftif32.dll");
    for (int i = 0; i < 500 && !tiffModuleLoaded(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(tiffModuleLoaded());
    // The try's memory file is closed when its thread ends.
    for (int i = 0; i < 500 && openDescriptors() > descriptors; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(openDescriptors(), descriptors);
    int entries = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            entries += std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0;
        closedir(d);
    }
    EXPECT_EQ(entries, 0);
    ASSERT_EQ(chdir(before), 0);
}
