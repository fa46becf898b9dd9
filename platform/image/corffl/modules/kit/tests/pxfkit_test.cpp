// The shared frame of the small format modules: which module CORFFL32
// finds for each format's files, PackBits, temporary names, and the row
// and control contract every module shares.
#include "pxfkit.h"
#include "pxftest.h"
#include "vtbase/staletemp.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <map>

namespace {

using namespace pxftest;

// The golden files serve as samples: each folder's `tests/data` is listed and every visible entry
// but `golden.txt` is looked up by path. A file added there, whatever its purpose, must therefore
// be claimed by that folder's module or this test fails.
TEST(PxfModuleFor, EveryGoldenFileIsClaimedByItsOwnModule)
{
    // CUT files have no signature: only their extension finds them.
    const std::map<std::string, const char*> modules = {
        {"bmp", "pxfbmp32.dll"},
        {"tga", "pxftga32.dll"},
        {"pcx", "pxfpcx32.dll"},
        {"pict", "pxfpct32.dll"},
        {"gif", "pxfgif32.dll"},
    };
    int seen = 0;
    for (const auto& [folder, module] : modules) {
        const std::string data = std::string(PXF_MODULES_DIR) + "/" + folder + "/tests/data";
        DIR* d = opendir(data.c_str());
        ASSERT_NE(d, nullptr) << data;
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name[0] == '.' || name == "golden.txt")
                continue;
            SCOPED_TRACE(name);
            const char* found = CorFflModuleFor((data + "/" + name).c_str(), 1);
            ASSERT_NE(found, nullptr);
            // Compared as text: both sides are `const char*`, and a plain equality check would
            // compare addresses.
            EXPECT_STREQ(found, module);
            ++seen;
        }
        closedir(d);
    }
    // Guards against folders that open but hold next to nothing, where the loop would pass without
    // having looked up a file.
    EXPECT_GT(seen, 20);
}

TEST(PxfPackBits, RoundTripsAndStopsAtTheData)
{
    // One PackBits packet covers at most 128 bytes, so 127, 128 and 129 sit on either side of the
    // first forced split and 300 needs at least three packets.
    for (size_t n : {size_t(1), size_t(2), size_t(3), size_t(127), size_t(128), size_t(129), size_t(300)}) {
        std::vector<uint8_t> in(n);
        // Alternates five changing bytes with five equal ones (0, 13, 26, 39, 52, then 9 five
        // times), so literal and repeat packets both occur once n is large enough.
        for (size_t i = 0; i < n; ++i)
            in[i] = uint8_t((i / 5) % 2 ? 9 : i * 13);
        pxf::Out out;
        pxf::packBits(in.data(), n, out);
        // The fill is not zero because `in[0]` is 0: with a zero fill, a decoder that wrote
        // nothing would still pass at n = 1.
        std::vector<uint8_t> back(n, 0xEE);
        pxf::Cursor c(out.bytes.data(), out.size());
        ASSERT_TRUE(pxf::unpackBits(c, back.data(), n)) << n;
        EXPECT_EQ(back, in) << n;
        // The decoder must also use up all that the encoder wrote; bytes left over here would be
        // taken for the start of the next row in a file.
        EXPECT_EQ(c.left(), 0u) << n;
    }
    // The worst case for an encoder that repeats pairs: single bytes between
    // pairs.  Rows counted in one byte (PICT rows of up to 250 bytes) must fit.
    std::vector<uint8_t> pairs;
    // Gives 0, 1, 1, 3, 4, 4, 6, 7, 7 and so on. It stops after 84 rounds at 252 bytes, and the
    // highest value is 3 * 83 + 1 = 250, so nothing wraps round and the pairs are the only equal
    // neighbours.
    for (size_t i = 0; pairs.size() < 250; ++i) {
        pairs.push_back(uint8_t(3 * i));
        pairs.push_back(uint8_t(3 * i + 1));
        pairs.push_back(uint8_t(3 * i + 1));
    }
    pairs.resize(250);
    pxf::Out packed;
    pxf::packBits(pairs.data(), pairs.size(), packed);
    // The bound promised for `packBits`: 250 + (250 + 127) / 128 = 252. Giving each pair its own
    // packet would spend four bytes on every three, about 334 in all, which a one-byte count
    // cannot hold.
    EXPECT_LE(packed.size(), 252u);
    // A run that overshoots the row is cut at its end; data that ends early fails.
    const uint8_t over[] = {0x81, 7};
    uint8_t row[4] = {};
    // 0x81 announces 257 - 129 = 128 copies of 7, while the row takes four.
    pxf::Cursor c(over, sizeof over);
    EXPECT_TRUE(pxf::unpackBits(c, row, 4));
    EXPECT_EQ(row[3], 7);
    const uint8_t early[] = {0x05, 1, 2};
    // 0x05 announces six literal bytes and only two follow, fewer than the four the row needs.
    pxf::Cursor e(early, sizeof early);
    EXPECT_FALSE(pxf::unpackBits(e, row, 4));
}

TEST(PxfTemporary, TargetOfTheLibrarysTemporaryName)
{
    // The file's own name contains a dot, so the pid and token have to be split off from the end,
    // not from the first dot.
    EXPECT_EQ(pxf::targetOfTemporary("/a/b/.pic.cut.1234.7-abc.part"), "/a/b/pic.cut");
    EXPECT_EQ(pxf::targetOfTemporary(".x.1.t.part"), "x");
    EXPECT_EQ(pxf::targetOfTemporary("/a/b/plain.cut"), "/a/b/plain.cut");
    // Starts with a dot and ends in `.part` but has no name, pid or token between, so it comes
    // back unchanged.
    EXPECT_EQ(pxf::targetOfTemporary("/a/.part"), "/a/.part");
}

TEST(PxfTemporary, CompanionWriteLeavesOnlyItsTarget)
{
    // `tempDir` does not empty a directory that exists, and the listing below must show one name
    // only, so no other test may write into this one.
    const std::string dir = tempDir("pxfkit-companion");
    const std::string target = dir + "/pair.pal";
    // The zero byte in the middle would expose a write that stops at a string terminator.
    const std::vector<uint8_t> bytes = {'A', 'H', 0, 1, 2};
    ASSERT_EQ(pxf::writeFileAtomically(target, bytes), 0);
    EXPECT_EQ(readAll(target), std::string(bytes.begin(), bytes.end()));
    DIR* d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr);
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            names.push_back(e->d_name);
    closedir(d);
    EXPECT_EQ(names, std::vector<std::string> {"pair.pal"});
    // The names of temporary files beside a target lead back to it.
    EXPECT_EQ(pxf::targetOfTemporary(vtbase::temporaryNameFor(target, "pxf-0")), target);
}

TEST(PxfRows, ReadsPastTheEndSeeksAndShortWritesFail)
{
    const std::string dir = tempDir("pxfkit");
    const std::string path = dir + "/rows.bmp";
    const Image im = pattern(CORFFL_MODEL_GREY, 5, 4);
    ASSERT_EQ(writeImage("pxfbmp32.dll", path, im, CORFFL_COMP_NONE), 0);
    CorFflFile f {};
    f.module = "pxfbmp32.dll";
    ASSERT_EQ(CorFflOpen(&f, path.c_str(), CORFFL_READ), 0);
    // Room for exactly four rows of five bytes; the request for five rows below relies on being
    // refused before a fifth is stored.
    std::vector<uint8_t> rows(5 * 4);
    EXPECT_EQ(CorFflReadRows(&f, rows.data(), 5), CORFFL_ERR_READ);
    // An explicit seek, so the next read does not depend on where the failed one left the
    // position.
    ASSERT_EQ(CorFflSeekRow(&f, 2), 0);
    ASSERT_EQ(CorFflReadRows(&f, rows.data(), 2), 0);
    // Row 2 starts at byte 2 * 5 = 10, and two rows are ten bytes.
    EXPECT_TRUE(std::equal(rows.begin(), rows.begin() + 10, im.pixels.begin() + 10));
    // Rows run from 0 to 3, so the height itself is already out of range.
    EXPECT_EQ(CorFflSeekRow(&f, 4), CORFFL_ERR_SEEK);
    LONG count = 0;
    EXPECT_EQ(CorFflControl(&f, CORFFL_CTL_IMAGE_COUNT, 0, 0, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(CorFflControl(&f, CORFFL_CTL_SELECT_IMAGE, 0, 1, nullptr), CORFFL_ERR_PARAMETER);
    EXPECT_EQ(CorFflControl(&f, CORFFL_CTL_DESCRIPTION, 0, 0, rows.data()), CORFFL_ERR_UNSUPPORTED);
    EXPECT_EQ(CorFflClose(&f), 0);

    // More rows than the image has: the write fails and leaves no file.
    const std::string over = dir + "/over.bmp";
    // A file left by an earlier run would otherwise be mistaken for output of the failed write.
    std::remove(over.c_str());
    f = CorFflFile {};
    f.module = "pxfbmp32.dll";
    f.width = 5, f.height = 1, f.colorModel = CORFFL_MODEL_GREY, f.bitsPerSample = 8;
    ASSERT_EQ(CorFflOpen(&f, over.c_str(), CORFFL_WRITE), 0);
    EXPECT_EQ(CorFflWriteRows(&f, rows.data(), 2), CORFFL_ERR_PARAMETER);
    CorFflClose(&f);
    // `readAll` gives an empty string when the file cannot be opened, which is how its absence
    // shows here.
    EXPECT_TRUE(readAll(over).empty());
}

TEST(PxfRows, BilevelRowsAsBytesWhenAsked)
{
    const std::string path = tempDir("pxfkit") + "/bytes.bmp";
    CorFflFile f {};
    f.module = "pxfbmp32.dll";
    f.width = 3, f.height = 1, f.colorModel = CORFFL_MODEL_BILEVEL, f.bitsPerSample = 1;
    ASSERT_EQ(CorFflOpen(&f, path.c_str(), CORFFL_WRITE), 0);
    // Set before the row size is asked and before any row is written, since it changes both: three
    // bytes a row here, where packed bits would take one.
    ASSERT_EQ(CorFflControl(&f, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_BILEVEL_BYTES, 0, nullptr), 0);
    LONG rowBytes = 0;
    ASSERT_EQ(CorFflControl(&f, CORFFL_CTL_ROW_BYTES, 0, 0, &rowBytes), 0);
    EXPECT_EQ(rowBytes, 3);
    // Any non-zero byte counts as white, so 1 and 200 both read back as 255.
    const uint8_t row[3] = {0, 1, 200};
    ASSERT_EQ(CorFflWriteRows(&f, row, 1), 0);
    ASSERT_EQ(CorFflClose(&f), 0);
    Image back;
    ASSERT_EQ(readImage("pxfbmp32.dll", path, back), 0);
    EXPECT_EQ(back.pixels, (std::vector<uint8_t> {0, 255, 255}));
}

// The controls a save asks for, in its order, before and after the rows:
// each is answered with success or "not in this format", and the file
// reads back as written.
TEST(PxfSave, EveryWritingModuleAnswersTheSaveSequence)
{
    struct Case {
        const char* module;
        LONG model, compression;
        const char* ext;
    } const cases[] = {
        {"pxfbmp32.dll", CORFFL_MODEL_PALETTE, CORFFL_COMP_NONE, "bmp"},
        {"pxftga32.dll", CORFFL_MODEL_RGB, CORFFL_COMP_RLE, "tga"},
        {"pxfpcx32.dll", CORFFL_MODEL_BILEVEL, CORFFL_COMP_NONE, "pcx"},
        {"pxfpct32.dll", CORFFL_MODEL_GREY, CORFFL_COMP_RLE, "pct"},
        {"pxfcut32.dll", CORFFL_MODEL_PALETTE, CORFFL_COMP_NONE, "cut"},
        {"pxfgif32.dll", CORFFL_MODEL_PALETTE, CORFFL_COMP_LZW, "gif"},
        {"pxfeps32.dll", CORFFL_MODEL_RGB, CORFFL_COMP_NONE, "eps"},
    };
    // Any other code, such as a parameter or write error, counts as a failure of the save.
    auto notAFailure
        = [](LONG rc) { return rc == 0 || rc == CORFFL_ERR_UNSUPPORTED || rc == CORFFL_ERR_CORE_UNSUPPORTED; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        const std::string path = tempDir("pxfkit") + "/save." + c.ext;
        // Nine pixels do not fill whole bytes, so a packed bilevel row needs a second byte with
        // one bit in use. The pattern's palette is no grey ramp, so indexed images are not turned
        // into grey ones on reading.
        const Image im = pattern(c.model, 9, 5);
        CorFflFile f {};
        f.module = c.module;
        f.width = 9, f.height = 5, f.colorModel = c.model, f.compression = c.compression;
        f.bitsPerSample = c.model == CORFFL_MODEL_BILEVEL ? 1 : 8;
        ASSERT_EQ(CorFflOpen(&f, path.c_str(), CORFFL_WRITE), 0);
        EXPECT_EQ(f.rowOrder, 0);
        if (c.model == CORFFL_MODEL_PALETTE) {
            EXPECT_EQ(CorFflControl(&f, CORFFL_CTL_PALETTE, 0, 0, const_cast<uint8_t*>(im.palette.data())), 0);
        }
        LONG dpi = 96;
        EXPECT_TRUE(notAFailure(CorFflControl(&f, CORFFL_CTL_RESOLUTION, 1, 0, &dpi)));
        EXPECT_TRUE(notAFailure(CorFflControl(&f, CORFFL_CTL_RESOLUTION, 2, 0, &dpi)));
        char caption[] = "Vistrel Prime", tag[] = "KS TIFF 4.0";
        EXPECT_TRUE(notAFailure(CorFflControl(&f, CORFFL_CTL_SOFTWARE, 0, 0, caption)));
        // 12 is the length of the text with its terminating zero.
        EXPECT_TRUE(notAFailure(CorFflControl(&f, CORFFL_CTL_TAG_DATA, 50288, 12, tag)));
        for (LONG text : {CORFFL_CTL_TITLE, CORFFL_CTL_ARTIST, CORFFL_CTL_DESCRIPTION, CORFFL_CTL_FURTHER_TEXT})
            EXPECT_TRUE(notAFailure(CorFflControl(&f, text, 0, 0, caption)));
        char date[] = "2026:12:17 18:00:00";
        EXPECT_TRUE(notAFailure(CorFflControl(&f, CORFFL_CTL_DATE, 0, 0, date)));
        // Layout 0 must succeed outright, unlike the optional controls above; bilevel rows then go
        // as packed bits, (9 + 7) / 8 = 2 bytes.
        EXPECT_EQ(CorFflControl(&f, CORFFL_CTL_LAYOUT, 0, 0, nullptr), 0);
        LONG rowBytes = 0;
        ASSERT_EQ(CorFflControl(&f, CORFFL_CTL_ROW_BYTES, 0, 0, &rowBytes), 0);
        EXPECT_EQ(rowBytes, c.model == CORFFL_MODEL_BILEVEL ? 2 : LONG(im.rowBytes()));
        std::vector<uint8_t> row;
        for (LONG y = 0; y < 5; ++y) {
            const uint8_t* src = im.pixels.data() + size_t(y) * im.rowBytes();
            if (c.model == CORFFL_MODEL_BILEVEL) {
                row.assign(2, 0);
                // The leftmost pixel is the highest bit: pixel 8 sets 0x80 of byte 1.
                for (LONG x = 0; x < 9; ++x)
                    if (src[x])
                        row[size_t(x) >> 3] |= uint8_t(0x80 >> (x & 7));
                src = row.data();
            }
            ASSERT_EQ(CorFflWriteRows(&f, src, 1), 0);
        }
        // Sent again once all rows are in, so a module must still answer controls between the last
        // row and the close.
        EXPECT_TRUE(notAFailure(CorFflControl(&f, CORFFL_CTL_DATE, 0, 0, date)));
        ASSERT_EQ(CorFflClose(&f), 0);
        if (std::string(c.ext) == "eps")
            continue; // not read
        Image back;
        ASSERT_EQ(readImage(c.module, path, back), 0);
        // Palette images are compared by index, not by shown colour, so a writer that reorders the
        // palette fails here even if the picture looks the same.
        EXPECT_EQ(back.pixels, im.pixels);
    }
}

} // namespace
