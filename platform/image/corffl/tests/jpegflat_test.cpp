// CORFFL32 with its JPEG and flat modules: rows through each, quality,
// resolution, EXIF, descriptors and their damaged forms.
#include "corffl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The result of mkdir is dropped on purpose, since a directory that could not be made shows up
// when a test fails to create its file there. The path is quoted for the shell so that spaces in
// the environment value survive. The directory is not emptied, so files from earlier tests and
// runs stay until they are overwritten.
std::string jpegTempDir()
{
    const char* base = std::getenv("VISTREL_RUNTIME_DIR");
    std::string dir = std::string(base ? base : "/tmp") + "/jpegflat";
    (void)std::system(("mkdir -p '" + dir + "'").c_str());
    return dir;
}

// Reads in binary and through streambuf iterators, which skip no whitespace, so the string holds
// the file's exact bytes and can be cut or patched by offset. A file that cannot be opened gives
// an empty string, not an error.
std::string readJpegFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The -1 for a path that cannot be examined is relied on: ClassesJpegCannotHoldAreRefused takes a
// negative size as proof that no file exists.
long fileSize(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

// A smooth picture: JPEG keeps it within a few levels.
std::vector<uint8_t> gradient(int w, int h, int samples)
{
    // Samples are interleaved without row padding and lie between 40 and 167. For x = 36, y = 20,
    // s = 2 the sum is 108 + 40 + 80 = 228, halved to 114, plus 40 gives 154. Sums of 256 and more
    // wrap and put a sharp edge in the picture; the 37 x 21 image of the quality test stays below
    // that, which its error limit depends on.
    std::vector<uint8_t> px(size_t(w) * h * samples);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int s = 0; s < samples; ++s)
                px[(size_t(y) * w + x) * samples + s] = uint8_t((x * 3 + y * 2 + s * 40) % 256 / 2 + 40);
    return px;
}

// Writes a whole image in one call and gives back the first error of opening, writing or closing.
// `rows` must hold h tightly packed rows. A quality of 0 is never sent, so the module keeps its
// own default, and a null descriptor selects CorFflOpen instead of CorFflOpenEx. The results of
// the control calls are not checked here; the tests see their effect when they read the file back.
LONG writeFile(const char* module, const std::string& path, LONG model, LONG bits, int w, int h, const void* rows,
    LONG quality = 0, const char* descriptor = nullptr)
{
    CorFflFile f {};
    f.module = module;
    f.width = w;
    f.height = h;
    f.colorModel = model;
    f.bitsPerSample = bits;
    LONG rc = descriptor ? CorFflOpenEx(&f, path.c_str(), CORFFL_WRITE, descriptor)
                         : CorFflOpen(&f, path.c_str(), CORFFL_WRITE);
    if (rc != 0)
        return rc;
    if (quality)
        CorFflControl(&f, CORFFL_CTL_JPEG_QUALITY, 0, quality, nullptr);
    // Both resolution selectors, 1 and 2, get the same 300. Quality and resolution are set before
    // any row is written because a JPEG stores its quantization tables and density ahead of the
    // pixel data.
    LONG dpi = 300;
    CorFflControl(&f, CORFFL_CTL_RESOLUTION, 1, 0, &dpi);
    CorFflControl(&f, CORFFL_CTL_RESOLUTION, 2, 0, &dpi);
    rc = CorFflWriteRows(&f, rows, h);
    // Closing comes even after a failed write, so that the file is released, but the write error
    // is the one reported. An error that first appears while the file is being finished still
    // reaches the caller through closeRc.
    const LONG closeRc = CorFflClose(&f);
    return rc ? rc : closeRc;
}

// Averages the absolute difference per sample: {10, 20} against {12, 19} gives (2 + 1) / 2 = 1.5.
// `a` must not be empty and `b` must be at least as long, because only the size of `a` is looked
// at.
double meanError(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

// Writes the same picture at quality 20 and at 95 and compares the two results. With 37 x 21
// pixels the last block column and the last block row each hold only 5 real pixels, so a module
// that lost or misplaced the partial blocks would show in the size or the error.
TEST(JpegModule, GreyAndColourWithinTheirQuality)
{
    const std::string dir = jpegTempDir();
    for (LONG model : {CORFFL_MODEL_GREY, CORFFL_MODEL_RGB}) {
        const int samples = model == CORFFL_MODEL_RGB ? 3 : 1;
        const int w = 37, h = 21; // not multiples of the 8 x 8 blocks
        const auto px = gradient(w, h, samples);
        long sizes[2] = {};
        double errors[2] = {};
        const LONG qualities[2] = {20, 95};
        for (int q = 0; q < 2; ++q) {
            const std::string path = dir + "/q" + std::to_string(qualities[q]) + "_" + std::to_string(samples) + ".jpg";
            ASSERT_EQ(writeFile("pxfjpg32.dll", path, model, 8, w, h, px.data(), qualities[q]), 0);
            sizes[q] = fileSize(path);
            CorFflFile f {};
            f.module = "pxfjpg32.dll";
            ASSERT_EQ(CorFflOpen(&f, path.c_str(), CORFFL_READ), 0);
            EXPECT_EQ(f.width, w);
            EXPECT_EQ(f.height, h);
            EXPECT_EQ(f.colorModel, model);
            EXPECT_EQ(f.bitsPerSample, 8);
            LONG rowBytes = 0, dpi = 0;
            ASSERT_EQ(CorFflControl(&f, CORFFL_CTL_ROW_BYTES, 0, 0, &rowBytes), 0);
            // Rows carry no padding: 37 pixels of 3 samples must be exactly 111 bytes, which is
            // also how `px` is laid out, so the two buffers can be compared sample by sample.
            EXPECT_EQ(rowBytes, w * samples);
            ASSERT_EQ(CorFflControl(&f, CORFFL_CTL_RESOLUTION, 1, 0, &dpi), 0);
            EXPECT_EQ(dpi, 300);
            std::vector<uint8_t> back(px.size());
            ASSERT_EQ(CorFflReadRows(&f, back.data(), h), 0);
            EXPECT_NE(CorFflReadRows(&f, back.data(), 1), 0); // past the last row
            CorFflClose(&f);
            errors[q] = meanError(px, back);
        }
        // The absolute limit holds for quality 95 only. The two relative checks prove that the
        // quality setting reaches the encoder: the file at 20 (index 0) must be both worse and
        // smaller than the one at 95 (index 1).
        EXPECT_LT(errors[1], 1.5) << samples;
        EXPECT_LT(errors[1], errors[0]) << samples;
        EXPECT_LT(sizes[0], sizes[1]) << samples;
    }
}

TEST(JpegModule, ClassesJpegCannotHoldAreRefused)
{
    const std::string path = jpegTempDir() + "/deep.jpg";
    // Sixteen 16-bit values are exactly 4 x 4 samples at 16 bits and more than enough for the
    // 8-bit palette image, so neither call could read past the buffer even if the module accepted
    // the rows.
    const std::vector<uint16_t> rows(16, 1);
    EXPECT_EQ(writeFile("pxfjpg32.dll", path, CORFFL_MODEL_GREY, 16, 4, 4, rows.data()), CORFFL_ERR_UNSUPPORTED);
    EXPECT_EQ(writeFile("pxfjpg32.dll", path, CORFFL_MODEL_PALETTE, 8, 4, 4, rows.data()), CORFFL_ERR_UNSUPPORTED);
    EXPECT_LT(fileSize(path), 0); // nothing left behind
}

// The smallest EXIF block: II*, IFD0 with ImageDescription and Software.
std::string exifBlock()
{
    // The lengths are passed explicitly because the literals contain zero bytes, at which a plain
    // C string would end. The second group is the offset of IFD0, 8, low byte first as II demands.
    std::string tiff = std::string("II*\0", 4) + std::string("\x08\0\0\0", 4);
    auto u16 = [](uint16_t v) { return std::string {char(v & 0xFF), char(v >> 8)}; };
    auto u32 = [](uint32_t v) {
        return std::string {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    };
    const std::string desc = std::string("A slide\0", 8), soft = std::string("Scope\0", 6);
    // Offsets count from the II mark, not from the Exif prefix. Header 8, entry count 2, two
    // entries of 12 and the next-IFD link of 4 put the texts at 38: the description takes 8 bytes
    // there and the software text starts at 46. Texts longer than 4 bytes do not fit in an entry,
    // so the entry holds their offset. Changing the number of entries moves both.
    const uint32_t dataAt = 8 + 2 + 2 * 12 + 4;
    tiff += u16(2);
    tiff += u16(0x010E) + u16(2) + u32(uint32_t(desc.size())) + u32(dataAt);
    tiff += u16(0x0131) + u16(2) + u32(uint32_t(soft.size())) + u32(dataAt + uint32_t(desc.size()));
    tiff += u32(0);
    tiff += desc + soft;
    return std::string("Exif\0\0", 6) + tiff;
}

// A JPEG with an EXIF block: our own file with the block put in after SOI.
std::string withExif(const std::string& jpeg)
{
    // An APP1 length counts its own two bytes but not the marker, and is stored high byte first.
    // The block is 6 + 52 = 58 bytes here, so the length is 60, written 00 3C. The two bytes kept
    // in front are the SOI marker, which has to stay first in the file.
    const std::string block = exifBlock();
    const size_t len = block.size() + 2;
    std::string app1 = std::string("\xFF\xE1", 2) + char(len >> 8) + char(len & 0xFF) + block;
    return jpeg.substr(0, 2) + app1 + jpeg.substr(2);
}

TEST(JpegModule, ExifTextsAndTags)
{
    const std::string dir = jpegTempDir();
    const auto px = gradient(16, 8, 1);
    ASSERT_EQ(writeFile("pxfjpg32.dll", dir + "/plain.jpg", CORFFL_MODEL_GREY, 8, 16, 8, px.data()), 0);
    std::ofstream(dir + "/exif.jpg", std::ios::binary) << withExif(readJpegFile(dir + "/plain.jpg"));

    CorFflFile f {};
    f.module = "pxfjpg32.dll";
    ASSERT_EQ(CorFflOpen(&f, (dir + "/exif.jpg").c_str(), CORFFL_READ), 0);
    LONG length = 0;
    // With the length flag the control answers the length of the text without its terminator: 7
    // for the description, although its EXIF entry counts 8.
    ASSERT_EQ(CorFflControl(&f, CORFFL_CTL_DESCRIPTION | CORFFL_CTL_LENGTH, 0, 0, &length), 0);
    EXPECT_EQ(length, 7);
    char text[64] = {};
    ASSERT_EQ(CorFflControl(&f, CORFFL_CTL_DESCRIPTION, 0, sizeof text, text), 0);
    EXPECT_STREQ(text, "A slide");
    ASSERT_EQ(CorFflControl(&f, CORFFL_CTL_SOFTWARE, 0, sizeof text, text), 0);
    EXPECT_STREQ(text, "Scope");
    // A text the block does not hold is an error, not an empty string, so a caller can tell the
    // two apart.
    EXPECT_EQ(CorFflControl(&f, CORFFL_CTL_ARTIST, 0, sizeof text, text), CORFFL_ERR_UNSUPPORTED);

    CorFflTagDescriptor d {};
    // The raw tag controls take the tag number in the last integer argument. Type 2 is ASCII, and
    // the count of 6 includes the terminating zero of "Scope", unlike the length given for the
    // text controls.
    ASSERT_EQ(CorFflControl(&f, 0x5702, 0, 0x0131, &d), 0);
    EXPECT_EQ(d.tag, 0x0131);
    EXPECT_EQ(d.type, 2);
    EXPECT_EQ(d.count, 6u);
    LONG size = 0;
    // 0xD703 is 0x5703 with the bit 0x8000 added: the same tag is asked for, but the answer is its
    // size in bytes instead of its content. Asking first lets a caller size its buffer for the
    // next call.
    ASSERT_EQ(CorFflControl(&f, 0xD703, 0, 0x0131, &size), 0);
    EXPECT_EQ(size, 6);
    ASSERT_EQ(CorFflControl(&f, 0x5703, 0, 0x0131, text), 0);
    EXPECT_STREQ(text, "Scope");
    EXPECT_EQ(CorFflControl(&f, 0x5702, 0, 0x8298, &d), CORFFL_ERR_UNSUPPORTED); // no copyright
    std::vector<uint8_t> back(px.size());
    // The pixels are read last to show that the inserted segment and the metadata queries leave
    // the decoder able to deliver the rows.
    EXPECT_EQ(CorFflReadRows(&f, back.data(), 8), 0);
    CorFflClose(&f);
}

TEST(JpegModule, TextsWrittenComeBackFromTheExifBlock)
{
    const std::string path = jpegTempDir() + "/texts.jpg";
    const auto px = gradient(8, 8, 3);
    CorFflFile w {};
    w.module = "pxfjpg32.dll";
    w.width = 8;
    w.height = 8;
    w.colorModel = CORFFL_MODEL_RGB;
    w.bitsPerSample = 8;
    ASSERT_EQ(CorFflOpen(&w, path.c_str(), CORFFL_WRITE), 0);
    struct Text {
        LONG code;
        const char* text;
    } texts[] = {{CORFFL_CTL_DESCRIPTION, "Kidney, 40x"}, {CORFFL_CTL_SOFTWARE, "Vistrel Test"},
        {CORFFL_CTL_ARTIST, "Lab 3"}, {CORFFL_CTL_DATE, "2022:11:30 08:15:00"}};
    // The texts go in before the first row because the EXIF block stands ahead of the pixel data
    // in the file.
    for (const Text& t : texts)
        ASSERT_EQ(CorFflControl(&w, t.code, 0, 0, const_cast<char*>(t.text)), 0) << t.text;
    // The malformed date is refused after a good one has been set. The loop below still expects
    // 2022:11:30 08:15:00, so a refused value must not disturb the one already held.
    EXPECT_EQ(CorFflControl(&w, CORFFL_CTL_DATE, 0, 0, const_cast<char*>("yesterday")), CORFFL_ERR_PARAMETER);
    ASSERT_EQ(CorFflWriteRows(&w, px.data(), 8), 0);
    ASSERT_EQ(CorFflClose(&w), 0);

    CorFflFile r {};
    r.module = "pxfjpg32.dll";
    ASSERT_EQ(CorFflOpen(&r, path.c_str(), CORFFL_READ), 0);
    for (const Text& t : texts) {
        char text[64] = {};
        ASSERT_EQ(CorFflControl(&r, t.code, 0, sizeof text, text), 0) << t.text;
        EXPECT_STREQ(text, t.text);
    }
    CorFflClose(&r);
}

TEST(JpegModule, DamagedFilesGiveErrorsNotCrashes)
{
    const std::string dir = jpegTempDir();
    const auto px = gradient(64, 64, 3);
    ASSERT_EQ(writeFile("pxfjpg32.dll", dir + "/good.jpg", CORFFL_MODEL_RGB, 8, 64, 64, px.data()), 0);
    const std::string good = readJpegFile(dir + "/good.jpg");
    // A header that declares 60000 x 60000 in a file of a few bytes.
    std::string huge = good;
    // Finds the baseline frame header. After the two marker bytes come a length of two, one byte
    // of precision, then the height at +5 and the width at +7, both high byte first. EA 60 is
    // 60000, so only the declared size changes and the compressed data stays that of a 64 x 64
    // image.
    const size_t sof = huge.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    huge[sof + 5] = char(0xEA);
    huge[sof + 6] = char(0x60);
    huge[sof + 7] = char(0xEA);
    huge[sof + 8] = char(0x60);
    struct Case {
        std::string name, bytes;
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"header_only", good.substr(0, 20)},
        {"huge", huge},
        {"not_jpeg", "plain text"},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name + ".jpg";
        std::ofstream(path, std::ios::binary) << c.bytes;
        CorFflFile f {};
        f.module = "pxfjpg32.dll";
        LONG rc = CorFflOpen(&f, path.c_str(), CORFFL_READ);
        // A damaged file may be refused at opening or at any later row, so both results go into
        // the same rc. The buffer has room for three samples a pixel, and reading stops at the
        // first error so that a later success cannot hide it.
        if (rc == 0) {
            std::vector<uint8_t> rows(size_t(f.width) * 3);
            for (LONG r = 0; r < f.height && rc == 0; ++r)
                rc = CorFflReadRows(&f, rows.data(), 1);
            CorFflClose(&f);
        }
        // Every case is refused: a truncated file would decode with the
        // rows it lacks made up.
        EXPECT_NE(rc, 0) << c.name;
    }
}

// A progressive JPEG of 32 x 24 colour pixels (ImageMagick: plasma, seed 7,
// quality 80, -interlace Plane): SOI, JFIF, two tables, SOF2 at 158, then
// ten scans, each with its Huffman table, the last ending at 775, EOI.
const char kProgressive[]
    = "\xFF\xD8\xFF\xE0\x00\x10\x4A\x46\x49\x46\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xDB\x00\x43"
      "\x00\x06\x04\x05\x06\x05\x04\x06\x06\x05\x06\x07\x07\x06\x08\x0A\x10\x0A\x0A\x09\x09\x0A\x14\x0E"
      "\x0F\x0C\x10\x17\x14\x18\x18\x17\x14\x16\x16\x1A\x1D\x25\x1F\x1A\x1B\x23\x1C\x16\x16\x20\x2C\x20"
      "\x23\x26\x27\x29\x2A\x29\x19\x1F\x2D\x30\x2D\x28\x30\x25\x28\x29\x28\xFF\xDB\x00\x43\x01\x07\x07"
      "\x07\x0A\x08\x0A\x13\x0A\x0A\x13\x28\x1A\x16\x1A\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28"
      "\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28"
      "\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\xFF\xC2\x00\x11\x08\x00\x18\x00\x20\x03"
      "\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xC4\x00\x19\x00\x00\x02\x03\x01\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x03\x04\x05\x06\x02\xFF\xC4\x00\x17\x01\x00\x03\x01\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x03\x05\x04\xFF\xDA\x00\x0C\x03\x01\x00\x02\x10\x03\x10"
      "\x00\x00\x01\x5B\xB0\x2E\x4E\x7D\x87\x55\x11\x98\xFA\x78\x60\x54\xA6\xB4\x0E\x6F\xFF\xC4\x00\x1B"
      "\x10\x00\x02\x03\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x03\x00\x02\x11\x12\x04"
      "\x13\xFF\xDA\x00\x08\x01\x01\x00\x01\x05\x02\xAF\xAE\x5D\xA0\xD3\xAC\x0B\x6C\xB3\x32\x29\xF1\x2C"
      "\xD8\xDB\x9D\xF9\x43\xB4\x29\x79\x12\xEC\xEE\xDF\xFF\xC4\x00\x1B\x11\x00\x02\x02\x03\x01\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x02\x00\x03\x11\x12\x21\x31\xFF\xDA\x00\x08\x01\x03\x01"
      "\x01\x3F\x01\x5A\x0E\x79\x14\x10\x34\x69\x6A\x05\xE8\x8F\x61\xF6\x7F\xFF\xC4\x00\x1C\x11\x00\x02"
      "\x02\x02\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x02\x11\x03\x12\x13\x31\x32\xFF"
      "\xDA\x00\x08\x01\x02\x01\x01\x3F\x01\x8E\x27\x03\x89\x4B\xA3\x27\xAA\x35\x55\x68\xFF\xC4\x00\x1B"
      "\x10\x00\x02\x02\x03\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x11\x21\x10\x20\x22"
      "\x41\xFF\xDA\x00\x08\x01\x01\x00\x06\x3F\x02\x86\xCF\x4A\x67\x45\x09\x1D\x54\xE9\x78\xFF\xC4\x00"
      "\x1A\x10\x01\x00\x03\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x11\x21\x31\x61"
      "\x81\xFF\xDA\x00\x08\x01\x01\x00\x01\x3F\x21\x0D\x42\xFB\x07\x2E\xB9\x2E\x85\x9E\xC5\x0A\x4E\x43"
      "\xB1\x48\x9D\x04\xF4\x8F\x80\x51\x56\x41\x13\x3B\x2C\xD8\xC2\xA3\x60\xA0\xAF\xEC\x14\x78\xD4\xFF"
      "\xDA\x00\x0C\x03\x01\x00\x02\x00\x03\x00\x00\x00\x10\x04\xCF\x7C\xFF\xC4\x00\x18\x11\x01\x01\x01"
      "\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x11\x21\x41\xFF\xDA\x00\x08\x01\x03"
      "\x01\x01\x3F\x10\x5E\x34\x6F\x92\x21\xE9\x1A\xF3\x42\x6A\x2B\xFF\xC4\x00\x19\x11\x01\x01\x00\x03"
      "\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x11\x21\x51\x61\xFF\xDA\x00\x08\x01\x02"
      "\x01\x01\x3F\x10\x07\xC9\x2E\x55\xA7\x06\xC0\x75\x37\xFF\xC4\x00\x21\x10\x01\x01\x00\x02\x00\x05"
      "\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x11\x00\x21\x31\x51\x71\x91\xF0\x41\x61\x81\xD1\xF1"
      "\xFF\xDA\x00\x08\x01\x01\x00\x01\x3F\x10\x33\x0E\x41\x46\xB7\xE6\xF1\xB5\x0B\x85\x67\x72\xE3\x60"
      "\xD5\x74\x1C\x79\x0D\x0E\xB9\xF3\xE9\x84\x58\x0D\xF4\xF3\xDB\x0A\xF0\xE6\xD2\x18\x23\xAC\x24\xD3"
      "\xF1\x95\x6C\x6E\x20\xD4\xEF\x89\x40\xB4\x95\x38\x74\xC0\x42\xC1\xB7\x91\xF5\x9B\xD0\x5D\x5B\x70"
      "\x55\x60\x80\xD8\xFA\x7E\x67\xFF\xD9";

// Rows of a file, read as the loader reads them; the first error.
LONG readAllRows(const std::string& path, LONG& width, LONG& height)
{
    // The size is handed back even when opening fails; `f` starts zeroed, so the fields are 0
    // unless the module set them. The row buffer allows three samples a pixel, enough for the
    // colour image used here. A row error takes precedence over one from closing.
    CorFflFile f {};
    f.module = "pxfjpg32.dll";
    LONG rc = CorFflOpen(&f, path.c_str(), CORFFL_READ);
    width = f.width, height = f.height;
    if (rc != 0)
        return rc;
    std::vector<uint8_t> row(size_t(f.width) * 3);
    for (LONG r = 0; r < f.height && rc == 0; ++r)
        rc = CorFflReadRows(&f, row.data(), 1);
    const LONG closed = CorFflClose(&f);
    return rc ? rc : closed;
}

// A progressive file reads all its scans before its first row: one cut
// short must fail there, not give rows made up of what it lacks.
TEST(JpegModule, regression_truncated_progressive_file_fails)
{
    const std::string dir = jpegTempDir();
    // The image contains zero bytes, so its length comes from the array, less the terminator the
    // compiler adds. The count must be 777: the last scan ends at 775 and EOI takes two more. A
    // mistyped byte count would shift the places where the cuts fall.
    const std::string whole(kProgressive, sizeof kProgressive - 1);
    ASSERT_EQ(whole.size(), 777u);
    LONG width = 0, height = 0;
    std::ofstream(dir + "/whole.jpg", std::ios::binary) << whole;
    // The whole file has to read first; otherwise the failures expected of the shortened copies
    // could come from progressive files not being readable at all.
    EXPECT_EQ(readAllRows(dir + "/whole.jpg", width, height), 0);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 24);
    // Inside the first scan, between scans and inside the last.
    for (size_t cut : {size_t(240), size_t(377), size_t(700)}) {
        const std::string path = dir + "/cut" + std::to_string(cut) + ".jpg";
        std::ofstream(path, std::ios::binary) << whole.substr(0, cut);
        EXPECT_NE(readAllRows(path, width, height), 0) << cut;
    }
}

// ---------------------------------------------------------------- flat

std::string writeDescriptor(const std::string& name, const std::string& body)
{
    // Every descriptor starts with the same comment line, so a test body holds just its sections.
    // Binary mode keeps the mixed line ends exactly as given. The returned path is what
    // CorFflOpenEx takes as its descriptor.
    const std::string path = jpegTempDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << "# Kestrane Systems Flat File Descriptor\r\n\n" << body;
    return path;
}

TEST(FlatModule, EveryClassOfTheDefaultDescriptorRoundTrips)
{
    const std::string dir = jpegTempDir();
    struct Case {
        LONG model, bits;
        size_t bytesPerPixel;
    } cases[] = {{CORFFL_MODEL_GREY, 8, 1}, {CORFFL_MODEL_GREY, 12, 2}, {CORFFL_MODEL_GREY, 16, 2},
        {CORFFL_MODEL_GREY, 32, 4}, {CORFFL_MODEL_RGB, 8, 3}, {CORFFL_MODEL_RGB, 16, 6}};
    for (const Case& c : cases) {
        const int w = 7, h = 5;
        std::vector<uint8_t> px(size_t(w) * h * c.bytesPerPixel);
        // The step 37 is odd, so the byte pattern repeats only after 256 bytes. The largest case
        // has 7 * 5 * 6 = 210, so every byte in it differs and a swapped or shifted one cannot go
        // unnoticed.
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = uint8_t(i * 37 + 11);
        // 12-bit samples travel in two bytes, low byte first, so the odd positions hold the high
        // bytes. Clearing their upper four bits keeps every value at or below 4095; without this
        // the input would not be valid for its class.
        if (c.bits == 12)
            for (size_t i = 1; i < px.size(); i += 2)
                px[i] &= 0x0F; // 12-bit samples
        const std::string path = dir + "/c" + std::to_string(c.model) + "_" + std::to_string(c.bits) + ".flf";
        ASSERT_EQ(writeFile("pxfflt32.dll", path, c.model, c.bits, w, h, px.data(), 0, "PXFFLAT.DES"), 0) << c.bits;
        CorFflFile f {};
        f.module = "pxfflt32.dll";
        // Apart from the module name the structure is empty, so the size, model and depth checked
        // below can come only from the file and the descriptor, not from what the writer was told.
        ASSERT_EQ(CorFflOpenEx(&f, path.c_str(), CORFFL_READ, "PXFFLAT.DES"), 0) << c.bits;
        EXPECT_EQ(f.width, w);
        EXPECT_EQ(f.height, h);
        EXPECT_EQ(f.colorModel, c.model) << c.bits;
        EXPECT_EQ(f.bitsPerSample, c.bits);
        std::vector<uint8_t> back(px.size());
        ASSERT_EQ(CorFflReadRows(&f, back.data(), h), 0);
        EXPECT_EQ(back, px) << c.model << "/" << c.bits;
        CorFflClose(&f);
    }
}

TEST(FlatModule, ALayoutReadFromTheHeader)
{
    // 16-bit grey, width at byte 4 (Intel), height fixed, 32-byte header,
    // Motorola samples; bilevel with a bit offset; a palette block.
    const std::string des = writeDescriptor("mixed.des",
        "PXFCL_GRAY {\r\n\tbits: 16\r\n\twidth: @4=ishort\r\n\theight: 3\r\n\tstart_offset: 32\r\n"
        "\tline_offset: width*2 \r\n}\r\n");
    // The 32 zero bytes are the header that start_offset skips. Byte 4 gives the width 2 as a
    // low-byte-first short, and width*2 makes each row 4 bytes, so three rows use up the 12 sample
    // bytes exactly.
    std::string file(32, '\0');
    file[4] = 2; // width 2
    const uint8_t samples[] = {0x12, 0x34, 0xAB, 0xCD, 0, 1, 1, 0, 0xFF, 0xFF, 0, 0};
    file.append(reinterpret_cast<const char*>(samples), sizeof samples);
    const std::string path = jpegTempDir() + "/grey16.raw";
    std::ofstream(path, std::ios::binary) << file;
    CorFflFile f {};
    f.module = "pxfflt32.dll";
    ASSERT_EQ(CorFflOpenEx(&f, path.c_str(), CORFFL_READ, des.c_str()), 0);
    EXPECT_EQ(f.width, 2);
    EXPECT_EQ(f.height, 3);
    uint16_t rows[6] = {};
    ASSERT_EQ(CorFflReadRows(&f, rows, 3), 0);
    // The stored bytes 12 34 must arrive as the number 0x1234, so the module swaps from high byte
    // first to the host's order. rows[3] is the second pixel of the second row, stored as 01 00;
    // without the swap it would read 0x0001.
    EXPECT_EQ(rows[0], 0x1234);
    EXPECT_EQ(rows[1], 0xABCD);
    EXPECT_EQ(rows[3], 0x0100);
    CorFflClose(&f);

    // The formula uses whole-number division: (10 + 15) / 16 * 2 = 1 * 2 = 2 bytes a row.
    // Evaluated with fractions it would give 3.125 and the second row would start in the wrong
    // place.
    const std::string bilevel = writeDescriptor("bits.des",
        "PXFCL_BILEVEL {\r\n\tbits: 1\r\n\twidth: 10\r\n\theight: 2\r\n\tstart_offset: 0\r\n"
        "\tline_offset: (width+15)/16*2 \r\n\tbit_offset: 3\r\n}\r\n");
    const std::string bpath = jpegTempDir() + "/bits.raw";
    // Rows of 16 bits: 3 bits skipped, then 1011000001, then padding.
    const uint8_t bits[] = {0x16, 0x08, 0xFF, 0xFF};
    std::ofstream(bpath, std::ios::binary).write(reinterpret_cast<const char*>(bits), sizeof bits);
    CorFflFile b {};
    b.module = "pxfflt32.dll";
    ASSERT_EQ(CorFflOpenEx(&b, bpath.c_str(), CORFFL_READ, bilevel.c_str()), 0);
    EXPECT_EQ(b.colorModel, CORFFL_MODEL_BILEVEL);
    uint8_t out[20] = {};
    ASSERT_EQ(CorFflReadRows(&b, out, 2), 0);
    // 16 08 is 00010110 00001000 in bits; after the 3 skipped ones the ten pixels are 1011000001.
    // Each comes out as a byte of its own, 255 for a set bit. out[10] is then the first pixel of
    // the second row, whose bits are all set.
    const uint8_t want[10] = {255, 0, 255, 255, 0, 0, 0, 0, 0, 255};
    EXPECT_EQ(std::memcmp(out, want, 10), 0);
    EXPECT_EQ(out[10], 255);
    CorFflClose(&b);
}

TEST(FlatModule, DescriptorsAndFilesThatDoNotFit)
{
    const std::string dir = jpegTempDir();
    const std::string des = writeDescriptor("w.des",
        "PXFCL_GRAY {\r\n\tbits: 8\r\n\twidth: @0=ilong\r\n\theight: @4=ilong\r\n\tstart_offset: 8\r\n"
        "\tline_offset: width \r\n}\r\n");
    // Width and height are copied in the host's byte order, which has to be low byte first to
    // match the ilong fields of the descriptor.
    auto header = [](uint32_t w, uint32_t h) {
        std::string s(8, '\0');
        std::memcpy(&s[0], &w, 4);
        std::memcpy(&s[4], &h, 4);
        return s;
    };
    // Each case departs from "fits", where 4 x 2 pixels need the 8 bytes that follow the header;
    // "short" has 7. "too_wide" also lacks data, yet the size error is expected, so the width
    // limit is checked ahead of the file length. "no_header" ends inside the width field.
    // "bad_formula" divides by zero, which must come back as an error code and not stop the
    // process.
    struct Case {
        std::string name, bytes, descriptor;
        LONG rc;
    } cases[] = {
        {"fits", header(4, 2) + std::string(8, 'x'), des, 0},
        {"short", header(4, 2) + std::string(7, 'x'), des, CORFFL_ERR_CORRUPT},
        {"huge", header(30000, 30000) + std::string(8, 'x'), des, CORFFL_ERR_CORRUPT},
        {"too_wide", header(70000, 1) + std::string(8, 'x'), des, CORFFL_ERR_BAD_SIZE},
        {"no_header", "abc", des, CORFFL_ERR_BAD_HEADER},
        {"no_descriptor", header(4, 2) + std::string(8, 'x'), dir + "/none.des", CORFFL_ERR_NO_DESCRIPTOR},
        {"bad_formula", header(4, 2) + std::string(8, 'x'),
            writeDescriptor("f.des",
                "PXFCL_GRAY {\r\n\tbits: 8\r\n\twidth: 4\r\n\theight: 2\r\n"
                "\tline_offset: width/0 \r\n}\r\n"),
            CORFFL_ERR_BAD_HEADER},
        {"empty_descriptor", header(4, 2), writeDescriptor("e.des", "nothing here\r\n"), CORFFL_ERR_BAD_HEADER},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name + ".flf";
        std::ofstream(path, std::ios::binary) << c.bytes;
        CorFflFile f {};
        f.module = "pxfflt32.dll";
        EXPECT_EQ(CorFflOpenEx(&f, path.c_str(), CORFFL_READ, c.descriptor.c_str()), c.rc) << c.name;
        // Only a file that really opened has internal state to release, and most of the cases end
        // without any.
        if (f.internal)
            CorFflClose(&f);
    }
    // Without a descriptor a flat file cannot be opened at all.
    CorFflFile f {};
    f.module = "pxfflt32.dll";
    // Uses the file that the "fits" case above wrote and opened with success, so the missing
    // descriptor is the only reason left for the refusal.
    EXPECT_EQ(CorFflOpen(&f, (dir + "/fits.flf").c_str(), CORFFL_READ), CORFFL_ERR_NO_DESCRIPTOR);
}

} // namespace
