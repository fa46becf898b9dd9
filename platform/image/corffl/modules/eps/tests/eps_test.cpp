// The EPS module through CORFFL32: the structure of what it writes (header
// comments, bounding box from the resolution, colour space, image
// dictionary) and the samples read back from the hexadecimal data.
#include "pxftest.h"

#include <gtest/gtest.h>

namespace {

using namespace pxftest;
const char* kEps = "pxfeps32.dll";

std::string dir()
{
    return tempDir("pxfeps32");
}

// The first digit of a pair waits in high until its partner arrives, so a pair split by a line
// break still joins: "0\nf" gives 15. Only digits and lowercase a to f count, as HexWriter writes
// them. Other characters are skipped and an unpaired last digit is dropped.
std::vector<uint8_t> unhex(const std::string& text)
{
    std::vector<uint8_t> out;
    int high = -1;
    for (char c : text) {
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(uint8_t(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

// The samples as the image operator would take them: bilevel packed bits,
// others one byte a sample.
std::vector<uint8_t> samples(const Image& im)
{
    if (im.model != CORFFL_MODEL_BILEVEL)
        return im.pixels;
    // Each bilevel row starts on a new byte: 13 pixels take 2 bytes, and the last 3 bits stay 0.
    const size_t rowBytes = (size_t(im.width) + 7) / 8;
    std::vector<uint8_t> out(rowBytes * size_t(im.height), 0);
    // The leftmost pixel is the highest bit, so x = 9 sets 0x40 in the row's second byte.
    for (LONG y = 0; y < im.height; ++y)
        for (LONG x = 0; x < im.width; ++x)
            if (im.pixels[size_t(y) * size_t(im.width) + size_t(x)])
                out[size_t(y) * rowBytes + size_t(x) / 8] |= uint8_t(0x80 >> (x & 7));
    return out;
}

TEST(EpsWrite, EveryClassWritesAWellFormedPictureOfItsSamples)
{
    struct Case {
        LONG model;
        const char* space;
        const char* decode;
        int bits;
    } const cases[] = {
        {CORFFL_MODEL_BILEVEL, "/DeviceGray setcolorspace", "[0 1]", 1},
        {CORFFL_MODEL_GREY, "/DeviceGray setcolorspace", "[0 1]", 8},
        {CORFFL_MODEL_PALETTE, "[/Indexed /DeviceRGB 255 <", "[0 255]", 8},
        {CORFFL_MODEL_RGB, "/DeviceRGB setcolorspace", "[0 1 0 1 0 1]", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        // Width 13 is no multiple of 8, so bilevel rows end in padding bits; both odd sides give
        // half points at 144 dpi, which makes the box's rounding up visible.
        const Image im = pattern(c.model, 13, 7);
        const std::string path = dir() + "/out.eps";
        ASSERT_EQ(writeImage(kEps, path, im, CORFFL_COMP_NONE, 144), 0);
        const std::string eps = readAll(path);
        EXPECT_EQ(eps.rfind("%!PS-Adobe-3.0 EPSF-3.0\n", 0), 0u);
        // 13 x 7 pixels at 144 dpi are 6.5 x 3.5 points.
        EXPECT_NE(eps.find("\n%%BoundingBox: 0 0 7 4\n"), std::string::npos);
        EXPECT_NE(eps.find("\n%%HiResBoundingBox: 0 0 6.500 3.500\n"), std::string::npos);
        EXPECT_NE(eps.find("\n%%LanguageLevel: 2\n"), std::string::npos);
        EXPECT_NE(eps.find("\n" + std::string(c.space)), std::string::npos);
        EXPECT_NE(eps.find("/Width 13\n  /Height 7\n  /BitsPerComponent " + std::to_string(c.bits)), std::string::npos);
        EXPECT_NE(eps.find("/Decode " + std::string(c.decode) + "\n"), std::string::npos);
        // The negative height flips the picture: y = 1, the top of the unit square, maps to row 0,
        // and y = 0 to row 7.
        EXPECT_NE(eps.find("/ImageMatrix [13 0 0 -7 0 7]"), std::string::npos);
        EXPECT_EQ(eps.substr(eps.size() - 6), "%%EOF\n");
        // The header declares Clean7Bit data, so only printable ASCII and line feeds may occur.
        for (char ch : eps)
            ASSERT_TRUE(ch == '\n' || (ch >= 32 && ch < 127)) << int(ch);
        // The data between the image operator and the end marker.
        const size_t start = eps.find(">> image\n") + 9, end = eps.find("\n>\n", start);
        // This marker is found only if the last hexadecimal line, full or partial, was ended
        // before the ">".
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(unhex(eps.substr(start, end - start)), samples(im));
        if (c.model == CORFFL_MODEL_PALETTE) {
            // The 6 skips "255 <\n" itself; the palette digits then run to the next ">".
            const size_t p = eps.find("255 <\n") + 6;
            EXPECT_EQ(unhex(eps.substr(p, eps.find('>', p) - p)), im.palette);
        }
    }
}

TEST(EpsWrite, ReadingAndCompressionAreRefused)
{
    const std::string path = dir() + "/in.eps";
    // A real file must exist first, so that the refusal below comes from the module having no
    // decoder, not from a missing file.
    ASSERT_EQ(writeImage(kEps, path, pattern(CORFFL_MODEL_GREY, 2, 2), CORFFL_COMP_NONE), 0);
    Image im;
    EXPECT_EQ(readImage(kEps, path, im), CORFFL_ERR_UNSUPPORTED);
    EXPECT_EQ(writeImage(kEps, path, pattern(CORFFL_MODEL_GREY, 2, 2), CORFFL_COMP_RLE), CORFFL_ERR_UNSUPPORTED);
    // Without a resolution the picture is measured at 72 dpi.
    ASSERT_EQ(writeImage(kEps, path, pattern(CORFFL_MODEL_RGB, 10, 20), CORFFL_COMP_NONE), 0);
    EXPECT_NE(readAll(path).find("\n%%BoundingBox: 0 0 10 20\n"), std::string::npos);
}

} // namespace
