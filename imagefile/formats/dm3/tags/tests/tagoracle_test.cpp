// Streams written by the independent generator of the DM3 tests
// (formats/dm3/tests/dm3gen.py, which knows nothing of this library) read
// by the library, in every version and byte order it writes.
#include "tag_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace tagtest;
namespace fs = std::filesystem;

fs::path oracleScript()
{
    // Three parent steps drop the file name, then tests, then tags, and end in the dm3 directory,
    // beside whose tags directory the generator's tests directory lies. __FILE__ is the path given
    // at build time, so the script is found only where the source tree is still in place.
    return fs::path(__FILE__).parent_path().parent_path().parent_path() / "tests" / "dm3gen.py";
}

// The generator's stream for a low-level description, or empty.
Bytes oracleStream(const std::string& tree, int version, const char* order)
{
    const fs::path dir = fs::path(testing::TempDir()) / "dm3tags_oracle";
    fs::create_directories(dir);
    // The version and byte order go into the file names, such as v3le.json, so the six runs of the
    // test do not overwrite each other's files.
    const std::string stem = "v" + std::to_string(version) + order;
    const fs::path json = dir / (stem + ".json");
    const fs::path out = dir / (stem + ".dm3");
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // generator must find the complete description when it starts below. The tree text goes in as
    // it is and has to be valid JSON already.
    std::ofstream(json) << "{\"tree\": " << tree << ", \"version\": " << version << ", \"byteorder\": \"" << order
                        << "\"}";
    // The quotes keep paths with spaces in one piece, and 2>&1 puts the generator's error text
    // into the test's normal output.
    const std::string command
        = "/usr/bin/python3 '" + oracleScript().string() + "' '" + json.string() + "' '" + out.string() + "' 2>&1";
    // A failed run gives empty bytes, which the caller checks before it reads. This also keeps a
    // stale output file from an earlier run from being used.
    if (std::system(command.c_str()) != 0)
        return {};
    std::ifstream in(out, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string s = bytes.str();
    return Bytes(s.begin(), s.end());
}

std::string wideAt(const TagGroup& root, const std::string& path)
{
    uint16_t chars[64] = {};
    move_converter copy;
    uint64_t written = 0;
    if (!GetTagValueAtPath(root, path, WideTextType(64), chars, sizeof chars, copy, &written))
        return "<none>";
    std::string text;
    // written counts bytes and each unit takes two, hence the division. The cast keeps the low
    // byte, which is enough for the plain ASCII texts compared here.
    for (uint64_t k = 0; k < written / 2; ++k)
        text.push_back(static_cast<char>(chars[k]));
    return text;
}

double doubleAt(const TagGroup& root, const std::string& path)
{
    // No caller expects -1, so a failed read also fails the caller's comparison. EXPECT_TRUE alone
    // would not stop the test.
    double v = -1;
    move_converter copy;
    uint64_t written = 0;
    EXPECT_TRUE(GetTagValueAtPath(root, path, TagTypeDouble(), &v, sizeof v, copy, &written)) << path;
    return v;
}

TEST(Dm3TagOracle, GeneratorStreamsReadBack)
{
    // Skipping keeps machines without the script or the interpreter from reporting a failure of
    // the library.
    if (!fs::exists(oracleScript()) || !fs::exists("/usr/bin/python3"))
        GTEST_SKIP() << "the DM3 test generator is not there";
    // Types every version carries (four-character codes).
    const std::string common = R"("group": [["a", {"value": 7, "type": "long"}], ["s", {"value": -3, "type": "short"}],
        ["d", {"value": 2.5, "type": "double"}], ["f", {"value": -0.75, "type": "float"}],
        ["t", {"value": "abc", "type": "text8"}],
        ["n", {"value": [1, -2, 300], "type": "long", "array": true}],
        ["L", {"list": [{"value": 1, "type": "short"}, {"group": [["x", {"value": 1.5, "type": "float"}]]}]}])";
    const std::string wide = R"(, ["w", {"value": "hello", "type": "wide"}],
        ["u", {"value": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
            26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52,
            53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70], "type": "ulong", "array": true}],
        ["st", {"value": [1, 2.5], "type": "struct:long,double"}])";
    for (int version : {1, 2, 3}) {
        for (const char* order : {"le", "be"}) {
            SCOPED_TRACE(testing::Message() << "version " << version << " " << order);
            const std::string tree = "{" + common + (version == 1 ? "" : wide) + "]}";
            const Bytes bytes = oracleStream(tree, version, order);
            // Without a stream there is nothing to compare, so the test stops here instead of
            // reporting a row of misleading read failures.
            ASSERT_FALSE(bytes.empty());
            // The same bytes are read with both levels. Values fetched later, on access, must
            // equal those loaded at once.
            for (int level : {lazy_level_NOT_LAZY, lazy_level_LAZY}) {
                TagGroup root = readFile(bytes, level);
                // The numbers are stored in four types and read as double, so these lines test the
                // conversion together with the decoding. The values are exact in binary, which
                // makes plain equality right.
                EXPECT_EQ(doubleAt(root, "a"), 7);
                EXPECT_EQ(doubleAt(root, "s"), -3);
                EXPECT_EQ(doubleAt(root, "d"), 2.5);
                EXPECT_EQ(doubleAt(root, "f"), -0.75);
                // This one is stored as 8-bit text and widened by the read.
                EXPECT_EQ(wideAt(root, "t"), "abc");
                EXPECT_EQ(doubleAt(root, "L[0]"), 1);
                EXPECT_EQ(doubleAt(root, "L[1]:x"), 1.5);
                int32_t n[3] = {};
                move_converter copy;
                uint64_t written = 0;
                ASSERT_TRUE(
                    GetTagValueAtPath(root, "n", MakeArrayType(TagTypeInt32(), 3), n, sizeof n, copy, &written));
                EXPECT_EQ(n[1], -2);
                EXPECT_EQ(n[2], 300);
                // The version 1 stream was built without the entries checked from here on, so
                // looking for them would fail.
                if (version == 1)
                    continue;
                EXPECT_EQ(wideAt(root, "w"), "hello");
                uint32_t u[70] = {};
                ASSERT_TRUE(
                    GetTagValueAtPath(root, "u", MakeArrayType(TagTypeUInt32(), 70), u, sizeof u, copy, &written));
                EXPECT_EQ(u[0], 1u);
                EXPECT_EQ(u[69], 70u);
                const TagPathResult st = FindTagPath(root, "st");
                ASSERT_GE(st.index, 0);
                // int32 then double, packed
                uint8_t value[12] = {};
                // Asking for the stored type itself means that no conversion is made and the bytes
                // come out as they are laid out: 4 for the int32 and 8 for the double, 12 in all.
                ASSERT_TRUE(st.group->GetTagValue(
                    st.index, st.group->GetTagDataType(st.index), value, sizeof value, copy, &written));
                int32_t i = 0;
                double d = 0;
                // The double starts at offset 4 with no padding, so it may be misaligned. memcpy
                // reads it without that problem. For the big-endian streams the fields must
                // already be in the machine's order.
                std::memcpy(&i, value, 4);
                std::memcpy(&d, value + 4, 8);
                EXPECT_EQ(i, 1);
                EXPECT_EQ(d, 2.5);
            }
        }
    }
}

} // namespace
