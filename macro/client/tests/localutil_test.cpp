// The commands that run in the caller's process: numbered names, the folder
// search and the point list of a text.
#include "../src/localutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

struct AutoNameCase {
    const char* templ;
    LONG number;
    const char* expected;
};

TEST(VtStAutoName, NumbersTheTemplate)
{
    const AutoNameCase cases[] = {
        {"img###.tif", 7, "img007.tif"},
        {"img.tif", 7, "img7.tif"},
        {"img#.tif", 123, "img123.tif"},
        {"a#b##c", 5, "a#b05c"},              // the last run counts
        {"########", 42, "00000042"},
        {"#########x", 42, "42x"},            // 9 or more: no padding
        {"img##", -3, "img-3"},
        {"img", 12, "img12"},
        {"dir.d\\img", 4, "dir4.d\\img"},     // the last dot, wherever it is
        {"dir.\\img", 4, "dir.\\img4"},       // a dot before a separator is no extension
        {"dir./img", 4, "dir./img4"},
        {"", 9, "9"},
        {"n", 0x10005, "n5"},                 // an Integer: 16 bits
    };
    for (const auto& c : cases) {
        char out[260] = "unchanged";
        EXPECT_EQ(0, VtStAutoName(c.templ, c.number, out)) << c.templ;
        EXPECT_STREQ(c.expected, out) << c.templ;
    }
}

TEST(VtStAutoName, LongTemplateStaysInTheNameLimit)
{
    const std::string templ(400, 'a');
    char out[300];
    std::memset(out, 'Z', sizeof out);
    VtStAutoName(templ.c_str(), 1, out);
    EXPECT_EQ(259u, std::strlen(out));
    EXPECT_EQ('Z', out[260]);
}

// The list belongs to the process: each test leaves it empty and without an
// array, as other tests of this program expect to find it.
class PointList : public ::testing::Test {
protected:
    void TearDown() override { VtListPts(nullptr, ""); }
};

TEST_F(PointList, ParsesPointsAndMorePtsExtendsThem)
{
    LONG a[8] = {};
    EXPECT_EQ(2, VtListPts(a, "10 20 30 40 50"));
    EXPECT_EQ(10, a[0]);
    EXPECT_EQ(20, a[1]);
    EXPECT_EQ(30, a[2]);
    EXPECT_EQ(40, a[3]);
    EXPECT_EQ(3, VtMorePts("55 60"));
    EXPECT_EQ(55, a[4]);
    EXPECT_EQ(60, a[5]);
}

TEST_F(PointList, SeparatorsLinesAndLongTokens)
{
    LONG a[8] = {};
    EXPECT_EQ(2, VtListPts(a, "\t1  -2\t3 4\r\n5 6"));
    EXPECT_EQ(-2, a[1]);
    EXPECT_EQ(4, a[3]);
    // A 31st character ends the token and is dropped: 30 ones then "2".
    const std::string longToken = std::string(30, '0') + "7" + "8";
    EXPECT_EQ(1, VtListPts(a, longToken.c_str()));
    EXPECT_EQ(0, a[0]);
    EXPECT_EQ(8, a[1]);
    EXPECT_EQ(0, VtListPts(a, ""));
}

TEST_F(PointList, CapacityBoundsTheCallersArray)
{
    LONG a[6] = {-1, -1, -1, -1, -1, -1};
    EXPECT_EQ(3, VtListPtsCapacity(a, 2, "1 2 3 4 5 6"));
    EXPECT_EQ(4, a[3]);
    EXPECT_EQ(-1, a[4]); // the third point is the library's only
    EXPECT_EQ(4, VtMorePts("7 8"));
    EXPECT_EQ(-1, a[4]);
    // A null array keeps the list all the same.
    EXPECT_EQ(1, VtListPts(nullptr, "9 9"));
}

class VtStSearchDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path()
            / ("vtsearch_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_"
                + std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(m_dir / "sub");
        std::FILE* f = std::fopen((m_dir / "one.tif").c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fclose(f);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path m_dir;
};

TEST_F(VtStSearchDirTest, FindsFilesAndFolders)
{
    char out[260] = "unchanged";
    const std::string folder = m_dir.string() + "/";
    EXPECT_EQ(1, VtStSearchDir(folder.c_str(), "*.tif", 0, out));
    EXPECT_EQ(m_dir.string() + "/one.tif", std::string(out));
    // A file's path searches its folder.
    EXPECT_EQ(2, VtStSearchDir(out, "s*", -1, out));
    EXPECT_EQ(m_dir.string() + "/sub", std::string(out));
    std::strcpy(out, "unchanged");
    EXPECT_EQ(0, VtStSearchDir(folder.c_str(), "*.tif", 1, out));
    EXPECT_EQ(0, VtStSearchDir(folder.c_str(), "*.none", 0, out));
    EXPECT_STREQ("unchanged", out);
    // Every entry, "." and ".." included, as the search gives them.
    int entries = 0;
    while (VtStSearchDir(folder.c_str(), nullptr, entries, out) != 0)
        ++entries;
    EXPECT_EQ(4, entries);
}

} // namespace
