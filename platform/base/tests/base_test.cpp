// The small shared helpers: name comparison, UTF-8, little-endian numbers,
// whole-file reading, children.
#include "vtbase/bytes.h"
#include "vtbase/dib.h"
#include "vtbase/file.h"
#include "vtbase/process.h"
#include "vtbase/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(NoCase, ComparesAsciiLettersOnly)
{
    struct Case {
        const char* a;
        const char* b;
        int order; // sign of compareNoCase
    };
    const Case cases[] = {
        {"Image", "IMAGE", 0}, {"", "", 0}, {"abc", "abd", -1}, {"ABD", "abc", 1},
        {"ab", "abc", -1},                // a prefix orders first
        {"abc", "AB", 1}, {"[", "a", -1}, // '[' sorts below letters, as with strcasecmp
        {"\xC3\xA4", "\xC3\x84", 1},      // UTF-8 letters compare as bytes
        {"z", "\xC3\xA4", -1},            // bytes above 127 sort last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const int r = vtbase::compareNoCase(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.order);
        EXPECT_EQ(vtbase::equalNoCase(c.a, c.b), c.order == 0);
    }
    EXPECT_TRUE(vtbase::startsWithNoCase("Sub Main()", "sub "));
    EXPECT_FALSE(vtbase::startsWithNoCase("Su", "sub"));
    EXPECT_TRUE(vtbase::endsWithNoCase("TOOL.DLL", ".dll"));
    EXPECT_FALSE(vtbase::endsWithNoCase("ll", ".dll"));
}

TEST(Utf8, EncodesCodePointsAndReplacesNonCharacters)
{
    // The byte sequences the Unicode standard gives for these code points.
    struct Case {
        uint32_t cp;
        const char* bytes;
    };
    const Case cases[] = {
        {0x00, ""}, // the NUL byte, checked below
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"}, // a lone surrogate is no character
        {0xDFFF, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"}, // beyond Unicode
        {0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cp);
        std::string out = "x";
        vtbase::appendUtf8(out, c.cp);
        EXPECT_EQ(out, std::string("x") + (c.cp == 0 ? std::string(1, '\0') : std::string(c.bytes)));
    }
}

// Columns as fixed-width text lays them out: ASCII and half-width katakana
// one, kanji and full-width kana two; a limit keeps whole characters.
TEST(TextColumns, CountHalfAndFullWidthCharactersAndCutWholeOnes)
{
    const struct {
        const char* text;
        size_t columns;
        size_t limit, bytesWithin, columnsWithin;
    } cases[] = {
        {"", 0, 5, 0, 0}, {"Obj#", 4, 3, 3, 3},
        {"\xEF\xBD\xBB\xEF\xBE\x9D\xEF\xBE\x8C\xEF\xBE\x9F\xEF\xBE\x99\xE6\x95\xB0", 7, 8, 18,
            7},                                      // half-width "sample" + kanji
        {"\xE7\xB5\xB1\xE8\xA8\x88", 4, 3, 3, 2},    // two kanji: the second does not fit in 3
        {"\xE6\x9C\x80\xE5\xB0\x8FNo.", 7, 6, 8, 6}, // kanji, kanji, "No."
        {"\xC3\xA9t\xC3\xA9", 5, 4, 3, 3},           // a two-byte character counts two
        {"\xE6\x95", 2, 1, 1, 1},                    // a cut-off character: its bytes one column each
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vtbase::textColumns(c.text), c.columns);
        size_t bytes = 99;
        EXPECT_EQ(vtbase::textColumns(c.text, &bytes, c.limit), c.columnsWithin);
        EXPECT_EQ(bytes, c.bytesWithin);
    }
}

TEST(LittleEndian, ReadsAndWritesAtAnyAlignment)
{
    const uint8_t bytes[] = {0xAA, 0x78, 0x56, 0x34, 0x12, 0xF0, 0xDE, 0xBC, 0xFF, 0x80};
    EXPECT_EQ(vtbase::getLE16(bytes + 1), 0x5678u);
    EXPECT_EQ(vtbase::getLE32(bytes + 1), 0x12345678u);
    EXPECT_EQ(vtbase::getLE32(bytes + 5), 0xFFBCDEF0u);
    EXPECT_EQ(vtbase::getLE32(bytes + 6), 0x80FFBCDEu); // top bit set: no sign spread
    EXPECT_EQ(vtbase::getLE64(bytes + 1), 0xFFBCDEF012345678ull);
    uint8_t out[7] = {};
    vtbase::putLE32(out + 1, 0xCAFEBABEu);
    vtbase::putLE16(out + 5, 0xBEEF);
    const uint8_t expected[7] = {0, 0xBE, 0xBA, 0xFE, 0xCA, 0xEF, 0xBE};
    EXPECT_EQ(std::memcmp(out, expected, sizeof out), 0);
}

// A packed bitmap as the bitmap file layout has it: header, masks, colour table, rows.
std::vector<uint8_t> packedDib(uint32_t headerSize, int32_t width, int32_t height, uint16_t bits, uint32_t compression,
    uint32_t coloursUsed, size_t tableEntries, size_t pixelBytes)
{
    std::vector<uint8_t> v(headerSize, 0);
    vtbase::putLE32(&v[0], headerSize);
    vtbase::putLE32(&v[4], static_cast<uint32_t>(width));
    vtbase::putLE32(&v[8], static_cast<uint32_t>(height));
    vtbase::putLE16(&v[12], 1);
    vtbase::putLE16(&v[14], bits);
    vtbase::putLE32(&v[16], compression);
    vtbase::putLE32(&v[32], coloursUsed);
    if (compression == vtbase::kDibBitfields && headerSize == 40)
        v.resize(v.size() + 12, 0xFF);
    v.resize(v.size() + 4 * tableEntries + pixelBytes, 0);
    return v;
}

TEST(PackedDib, LayoutFoundAndEveryPartChecked)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        int maxSide;
        bool valid;
        size_t pixelOffset, stride;
        int height;
        bool topDown;
    };
    const Case cases[] = {
        {"8 bits, 3 colours used", packedDib(40, 5, 2, 8, 0, 3, 3, 16), 100, true, 52, 8, 2, false},
        {"1 bit, full table, top-down", packedDib(40, 33, -3, 1, 0, 0, 2, 24), 100, true, 48, 8, 3, true},
        {"16-bit fields after a short header", packedDib(40, 3, 1, 16, 3, 0, 0, 8), 100, true, 52, 8, 1, false},
        {"32-bit fields inside a long header", packedDib(108, 2, 2, 32, 3, 0, 0, 16), 100, true, 108, 8, 2, false},
        {"24 bits, rows padded", packedDib(124, 1, 2, 24, 0, 0, 0, 8), 100, true, 124, 4, 2, false},
        {"last row one byte short", packedDib(40, 5, 2, 8, 0, 3, 3, 15), 100, false, 0, 0, 0, false},
        {"wider than allowed", packedDib(40, 101, 1, 24, 0, 0, 0, 304), 100, false, 0, 0, 0, false},
        {"taller than allowed, top-down", packedDib(40, 1, -101, 24, 0, 0, 0, 404), 100, false, 0, 0, 0, false},
        {"24-bit fields", packedDib(40, 1, 1, 24, 3, 0, 0, 4), 100, false, 0, 0, 0, false},
        {"run-length", packedDib(40, 1, 1, 8, 1, 0, 256, 4), 100, false, 0, 0, 0, false},
        {"header size of no known version", packedDib(64, 1, 1, 24, 0, 0, 0, 4), 100, false, 0, 0, 0, false},
        {"more colours used than 4 bits hold", packedDib(40, 1, 1, 4, 0, 17, 17, 4), 100, false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vtbase::PackedDib dib;
        ASSERT_EQ(vtbase::checkPackedDib(c.data.data(), c.data.size(), c.maxSide, &dib), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(dib.pixelOffset, c.pixelOffset);
        EXPECT_EQ(dib.stride, c.stride);
        EXPECT_EQ(dib.height, c.height);
        EXPECT_EQ(dib.topDown, c.topDown);
        // Cut anywhere, it is refused.
        for (size_t cut : {size_t(39), c.pixelOffset - 1, c.data.size() - 1})
            EXPECT_FALSE(vtbase::checkPackedDib(c.data.data(), cut, c.maxSide, nullptr)) << cut;
    }
}

TEST(ReadFile, WholeFileBinaryAndFailures)
{
    char dir[] = "/tmp/vtbase_test.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/data.bin";
    std::string bytes(200000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    std::string got = "old";
    EXPECT_EQ(vtbase::readRegularFile(path, got, 1 << 20), 0);
    EXPECT_EQ(got, bytes);
    EXPECT_TRUE(vtbase::fileExists(path));

    got = "kept";
    EXPECT_EQ(vtbase::readRegularFile(path + ".missing", got, 1 << 20), ENOENT);
    EXPECT_EQ(vtbase::readRegularFile(dir, got, 1 << 20), vtbase::kFileIsFolder); // a folder is no file
    EXPECT_EQ(got, "kept");
    EXPECT_FALSE(vtbase::fileExists(dir));
    EXPECT_TRUE(vtbase::pathExists(dir));
    EXPECT_FALSE(vtbase::fileExists(""));

    std::remove(path.c_str());
    rmdir(dir);
}

// What is no file to read whole is refused at once with its reason and
// the output left alone: an endless device, a pipe without a writer (the
// open must not wait for one), a folder, a file past the bound (sparse, so
// it takes no disk); a file of exactly the bound is read.
TEST(ReadFile, RefusesWhatIsNoRegularFileOrPastTheBound)
{
    char dir[] = "/tmp/vtbase_test.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string folder = dir;
    const std::string pipe = folder + "/pipe", huge = folder + "/huge", exact = folder + "/exact";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    constexpr uint64_t bound = 1 << 20;
    ASSERT_EQ(close(open(huge.c_str(), O_WRONLY | O_CREAT, 0600)), 0);
    ASSERT_EQ(truncate(huge.c_str(), off_t(bound) + 1), 0);
    ASSERT_EQ(close(open(exact.c_str(), O_WRONLY | O_CREAT, 0600)), 0);
    ASSERT_EQ(truncate(exact.c_str(), off_t(bound)), 0);
    struct Case {
        const char* what;
        std::string path;
        int err;
        const char* words;
    };
    const Case cases[] = {
        {"device", "/dev/zero", vtbase::kFileNotRegular, "it is not a regular file (a device, a pipe or a socket)"},
        {"pipe", pipe, vtbase::kFileNotRegular, "it is not a regular file (a device, a pipe or a socket)"},
        {"folder", folder, vtbase::kFileIsFolder, "it is a folder"},
        {"past the bound", huge, vtbase::kFileTooLarge, "it is larger than 1 MB, the most such a file may hold"},
        {"missing", folder + "/none", ENOENT, "there is no such file"},
        {"empty name", "", ENOENT, "there is no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string got = "kept";
        EXPECT_EQ(vtbase::readRegularFile(c.path, got, bound), c.err);
        EXPECT_EQ(got, "kept");
        EXPECT_EQ(vtbase::fileProblem(c.err, bound), c.words);
    }
    std::string got;
    EXPECT_EQ(vtbase::readRegularFile(exact, got, bound), 0);
    EXPECT_EQ(got, std::string(bound, '\0'));
    // A file of the system that tells no size is read up to the bound.
    EXPECT_EQ(vtbase::readRegularFile("/proc/self/status", got, bound), 0);
    EXPECT_NE(got.find("Pid:"), std::string::npos);
    EXPECT_EQ(vtbase::readRegularFile("/proc/self/status", got, 8), vtbase::kFileTooLarge);
    for (const std::string& p : {pipe, huge, exact})
        std::remove(p.c_str());
    rmdir(dir);
}

TEST(Process, SpawnsAndReapsWithExitStatus)
{
    const pid_t pid = vtbase::spawnProcess({"sh", "-c", "exit 7"}, true);
    ASSERT_GT(pid, 0);
    int status = 0;
    EXPECT_EQ(vtbase::reapProcess(pid, &status), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);

    EXPECT_EQ(vtbase::spawnProcess({}), -1);
    EXPECT_EQ(vtbase::spawnProcess({"/nonexistent/program"}), -1);
}

} // namespace
