// Image files opened by a BASIC macro run headless: a workspace found by
// its content whatever its name, palette files of grey images, and damaged
// files refused with a message in words on the error output.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using batch_run::Outcome;
using batch_run::runMacro;

// Prints what VtWsLoad answers and, when it opened a window, the image's
// width, height and type from VtDocGet attribute 7.
std::string loadAndDescribe(const std::string& label, const std::string& path)
{
    return " doc = VtWsLoad(\"" + path
        + "\", \"\")\r\n"
          " Show \""
        + label
        + "\", Abs(doc >= 0)\r\n"
          " If doc >= 0 Then\r\n"
          "  rc = VtDocGet(7, -3, info)\r\n"
          "  Print \""
        + label
        + " \" & CStr(info(0)) & \" x \" & CStr(info(1)) & \" type \" & CStr(info(2))\r\n"
          " End If\r\n";
}

const char* kDeclarations = " Dim doc As Long, rc As Long, info(11) As Integer\r\n";

// A workspace saved from a macro and renamed with another extension opens
// as a workspace: the file is known by its storage, not by its name.
TEST(FileOpenByContent, aRenamedWorkspaceOpensAsAWorkspace)
{
    const std::string folder = batch_run::dataFolder();
    const std::string saved = folder + "ws.vtw", renamed = folder + "x.dat";
    std::remove(saved.c_str());
    std::remove(renamed.c_str());
    const Outcome save = runMacro("SaveWs",
        "Sub SaveWs()\r\n"
        " Dim doc As Long\r\n"
        " doc = VtWsCreate(12, 5, 72, IMC_GRAY)\r\n"
        " Show \"save\", VtWsSaveAs(\""
            + saved
            + "\", \"vtw\")\r\n"
              "End Sub\r\n");
    ASSERT_EQ(save.out, "save 0\n") << save.err;
    ASSERT_EQ(std::rename(saved.c_str(), renamed.c_str()), 0);
    const Outcome load = runMacro("LoadWs",
        "Sub LoadWs()\r\n" + std::string(kDeclarations) + loadAndDescribe("renamed", renamed) + "End Sub\r\n");
    EXPECT_EQ(load.status, 0) << load.err;
    EXPECT_EQ(load.out, "renamed 1\nrenamed 12 x 5 type 1\n") << load.err;
}

// ---- files written here byte by byte

void le16(std::string& s, unsigned v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void le32(std::string& s, uint32_t v)
{
    le16(s, v & 0xFFFF);
    le16(s, v >> 16);
}

// A little-endian TIFF of 2 x 1 palette pixels (3 and 200), palette entry
// i = (i, 255 - i, 0), with Make and Model texts: one IFD at 8 of 12
// entries, then the texts, the colour map and the pixels.
std::string paletteTiff(const std::string& make, const std::string& model)
{
    const uint32_t ifd = 8, entries = 12;
    const uint32_t dataAt = ifd + 2 + entries * 12 + 4;
    const uint32_t makeAt = dataAt, modelAt = makeAt + 8, mapAt = modelAt + 8, pixelsAt = mapAt + 1536;
    std::string t = "II";
    le16(t, 42);
    le32(t, ifd);
    le16(t, entries);
    auto entry = [&](unsigned tag, unsigned type, uint32_t count, uint32_t value) {
        le16(t, tag);
        le16(t, type);
        le32(t, count);
        le32(t, value);
    };
    entry(256, 3, 1, 2);                                // width
    entry(257, 3, 1, 1);                                // height
    entry(258, 3, 1, 8);                                // bits per sample
    entry(259, 3, 1, 1);                                // no compression
    entry(262, 3, 1, 3);                                // palette colour
    entry(271, 2, uint32_t(make.size() + 1), makeAt);   // Make
    entry(272, 2, uint32_t(model.size() + 1), modelAt); // Model
    entry(273, 4, 1, pixelsAt);                         // strip offset
    entry(277, 3, 1, 1);                                // samples per pixel
    entry(278, 3, 1, 1);                                // rows per strip
    entry(279, 4, 1, 2);                                // strip bytes
    entry(320, 3, 768, mapAt);                          // colour map
    le32(t, 0);
    std::string text = make;
    text.resize(8, '\0');
    t += text;
    text = model;
    text.resize(8, '\0');
    t += text;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            le16(t, unsigned(c == 0 ? i : c == 1 ? 255 - i : 0) * 257);
    t += std::string("\x03\xC8", 2);
    return t;
}

// A COMPIX 6000 file is a grey image whose palette is its pseudo-colour
// table: it opens grey (type 1); another camera's opens as a palette
// image (type 2).
TEST(FileOpenByContent, aCompixPaletteFileOpensGrey)
{
    const std::string folder = batch_run::dataFolder();
    batch_run::writeText(folder + "compix.tif", paletteTiff("COMPIX", "6000"));
    batch_run::writeText(folder + "other.tif", paletteTiff("OTHER", "6000"));
    const Outcome o = runMacro("Compix",
        "Sub Compix()\r\n" + std::string(kDeclarations) + loadAndDescribe("compix", folder + "compix.tif")
            + loadAndDescribe("other", folder + "other.tif") + "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "compix 1\ncompix 2 x 1 type 1\nother 1\nother 2 x 1 type 2\n") << o.err;
}

// The first 377 of the 777 bytes of a progressive JPEG (32 x 24 colour,
// ImageMagick plasma, -interlace Plane): its scans end in the third.
const char kCutProgressive[]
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
      "\x01\x3F\x01\x5A\x0E\x79\x14\x10\x34\x69\x6A\x05\xE8\x8F\x61\xF6\x7F";

// Damaged files open no window: VtWsLoad answers -1 and the reason is
// written in words on the error output.
TEST(FileOpenByContent, damagedFilesAreRefusedInWords)
{
    const std::string folder = batch_run::dataFolder();
    batch_run::writeText(folder + "cut.jpg", std::string(kCutProgressive, sizeof kCutProgressive - 1));
    // A 16-bit bit-field bitmap whose pixels start right after the 40-byte
    // header, where its three masks should be.
    std::string bmp = "BM";
    le32(bmp, 58), le32(bmp, 0), le32(bmp, 54);
    le32(bmp, 40), le32(bmp, 2), le32(bmp, 1);
    le16(bmp, 1), le16(bmp, 16), le32(bmp, 3 /* bit fields */);
    le32(bmp, 4), le32(bmp, 0), le32(bmp, 0), le32(bmp, 0), le32(bmp, 0);
    bmp += std::string("\x00\xF8\x1F\x00", 4);
    batch_run::writeText(folder + "fields.bmp", bmp);
    const Outcome o = runMacro("Damaged",
        "Sub Damaged()\r\n" + std::string(kDeclarations) + loadAndDescribe("jpeg", folder + "cut.jpg")
            + loadAndDescribe("bmp", folder + "fields.bmp") + "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "jpeg 0\nbmp 0\n") << o.err;
    EXPECT_NE(o.err.find(folder + "cut.jpg: the image data is corrupt."), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(folder + "fields.bmp: a header field is damaged."), std::string::npos) << o.err;
}

} // namespace
