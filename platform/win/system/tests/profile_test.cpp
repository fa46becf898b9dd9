// INI files: reading rules, truncation, enumeration, writes that keep the
// rest of the file, and writers in two processes.
#include "registry_spawn.h"
#include "vtsys/winbase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class Profile : public ::testing::Test {
protected:
    void SetUp() override { m_path = std::string(getenv("VT_TEST_ROOT")) + "/site.ini"; }
    void write(const std::string& text) { std::ofstream(m_path, std::ios::binary) << text; }
    std::string contents() const
    {
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string get(const char* section, const char* key, const char* def = "", DWORD size = 256)
    {
        std::vector<char> buf(size + 1, '#');
        const DWORD n = GetPrivateProfileString(section, key, def, buf.data(), size, m_path.c_str());
        EXPECT_EQ(n, std::strlen(buf.data()));
        return std::string(buf.data(), n);
    }
    // A double-terminated list as its items.
    static std::vector<std::string> items(const char* buf, DWORD n)
    {
        std::vector<std::string> out;
        for (DWORD i = 0; i < n;) {
            out.emplace_back(buf + i);
            i += static_cast<DWORD>(out.back().size()) + 1;
        }
        return out;
    }
    std::string m_path;
};

TEST_F(Profile, ReadsLenientlyWithoutRegardToCase)
{
    write("; leading comment\r\n"
          "orphan=ignored\r\n"
          "[Paths]\r\n"
          "  Data Dir  =  /srv/data  \r\n"
          "; Hidden=1\r\n"
          "\r\n"
          "Quoted=\"  spaced  \"\r\n"
          "Single='x'\r\n"
          "Half=\"open\r\n"
          "Empty=\r\n"
          "[ Second ]\n"
          "n=-12abc\n"
          "bad=abc\n"
          "last=final"); // no final newline
    EXPECT_EQ(get("paths", "DATA DIR"), "/srv/data");
    EXPECT_EQ(get("Paths", "Quoted"), "  spaced  ");
    EXPECT_EQ(get("Paths", "Single"), "x");
    EXPECT_EQ(get("Paths", "Half"), "\"open");
    EXPECT_EQ(get("Paths", "Empty", "dflt"), "");
    EXPECT_EQ(get("Paths", "Hidden", "dflt"), "dflt");
    EXPECT_EQ(get("Paths", "orphan", "dflt"), "dflt");
    EXPECT_EQ(get("second", "last"), "final");
    // The default loses its trailing blanks; a null default is empty.
    EXPECT_EQ(get("Nope", "x", "def  "), "def");
    EXPECT_EQ(get("Nope", "x", nullptr), "");

    const char* f = m_path.c_str();
    EXPECT_EQ(GetPrivateProfileInt("Second", "n", 7, f), static_cast<UINT>(-12));
    EXPECT_EQ(GetPrivateProfileInt("Second", "bad", 7, f), 0u);
    EXPECT_EQ(GetPrivateProfileInt("Second", "missing", 7, f), 7u);
    EXPECT_EQ(GetPrivateProfileInt("Second", "n", 7, "/nonexistent/x.ini"), 7u);
}

TEST_F(Profile, TruncatesValuesAndListsLikeWin32)
{
    write("[A]\nkey=abcdef\nk2=v\n[B]\n[C]\n");
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(GetPrivateProfileString("A", "key", "", buf, 4, m_path.c_str()), 3u);
    EXPECT_STREQ(buf, "abc");

    // Section names: "A\0B\0C\0\0" is 7 bytes.
    std::memset(buf, '#', sizeof buf);
    DWORD n = GetPrivateProfileSectionNames(buf, sizeof buf, m_path.c_str());
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(items(buf, n), (std::vector<std::string> {"A", "B", "C"}));
    EXPECT_EQ(buf[6], '\0');
    // Truncated: size - 2, ending with two terminators.
    std::memset(buf, '#', sizeof buf);
    n = GetPrivateProfileString(nullptr, nullptr, "", buf, 5, m_path.c_str());
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(std::string(buf, 5), std::string("A\0B\0\0", 5));

    std::memset(buf, '#', sizeof buf);
    n = GetPrivateProfileString("a", nullptr, "", buf, sizeof buf, m_path.c_str());
    EXPECT_EQ(items(buf, n), (std::vector<std::string> {"key", "k2"}));
    char big[32];
    n = GetPrivateProfileSection("A", big, sizeof big, m_path.c_str());
    EXPECT_EQ(items(big, n), (std::vector<std::string> {"key=abcdef", "k2=v"}));
    // An empty section gives an empty list.
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(GetPrivateProfileString("B", nullptr, "", buf, sizeof buf, m_path.c_str()), 0u);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], '\0');
}

TEST_F(Profile, WritesKeepTheRestOfTheFile)
{
    write("; site settings\r\n[Main]\r\nA=1\r\n; note\r\nB=2\r\n\r\n[Other]\r\nX=9\r\n");
    const char* f = m_path.c_str();
    ASSERT_TRUE(WritePrivateProfileString("main", "b", "20", f));
    ASSERT_TRUE(WritePrivateProfileString("Main", "C", "3", f));
    ASSERT_TRUE(WritePrivateProfileString("New", "K", "v", f));
    EXPECT_EQ(contents(),
        "; site settings\r\n[Main]\r\nA=1\r\n; note\r\nB=20\r\nC=3\r\n\r\n[Other]\r\nX=9\r\n"
        "\r\n[New]\r\nK=v\r\n");

    ASSERT_TRUE(WritePrivateProfileString("Main", "A", nullptr, f));      // deletes the key
    ASSERT_TRUE(WritePrivateProfileString("OTHER", nullptr, nullptr, f)); // deletes the section
    EXPECT_EQ(get("Main", "A", "gone"), "gone");
    EXPECT_EQ(get("Other", "X", "gone"), "gone");
    EXPECT_EQ(get("Main", "B"), "20");
    EXPECT_EQ(get("New", "K"), "v");

    ASSERT_TRUE(WritePrivateProfileSection("Main", "P=1\0Q=2\0", f));
    char buf[64];
    const DWORD n = GetPrivateProfileSection("Main", buf, sizeof buf, f);
    EXPECT_EQ(items(buf, n), (std::vector<std::string> {"P=1", "Q=2"}));
}

TEST_F(Profile, RefusesLineBreaksThatWouldForgeEntries)
{
    write("[S]\nk=v\n");
    const std::string before = contents();
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "x\n[Evil]\ny=1", m_path.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("S", "a=b", "x", m_path.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(contents(), before);
}

TEST_F(Profile, BareNamesLiveInTheConfigFolderAndSystemProfileIsWinIni)
{
    ASSERT_TRUE(WritePrivateProfileString("FFTLIB", "Variant", "2", "vtwin32.ini"));
    const std::string folder = std::string(getenv("XDG_CONFIG_HOME")) + "/VistrelPrime";
    EXPECT_TRUE(std::filesystem::exists(folder + "/vtwin32.ini"));
    // The name is matched without regard to case, as on the original system.
    EXPECT_EQ(GetPrivateProfileInt("fftlib", "variant", 0, "VTWIN32.INI"), 2u);

    ASSERT_TRUE(WriteProfileString("intl", "sDecimal", ","));
    char buf[8];
    EXPECT_EQ(GetProfileString("Intl", "SDECIMAL", ".", buf, sizeof buf), 1u);
    EXPECT_STREQ(buf, ",");
    EXPECT_EQ(GetProfileInt("intl", "iMeasure", 5), 5u);
    EXPECT_TRUE(std::filesystem::exists(folder + "/win.ini"));
}

TEST_F(Profile, WriteFailureLeavesNoPartialFile)
{
    const std::string missing = std::string(getenv("VT_TEST_ROOT")) + "/no/such/folder/x.ini";
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", missing.c_str()));
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// A write never rewrites the file in place: the new text goes to a
// temporary file that is renamed over the old one, so a second name of the
// old file keeps the old text whole, and no temporary file stays behind.
TEST_F(Profile, WriteReplacesTheFileThroughARename)
{
    write("[S]\r\nk=v\r\n");
    const std::string before = m_path + ".before";
    std::filesystem::remove(before);
    std::filesystem::create_hard_link(m_path, before);
    const auto entries = [](const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> folderBefore = entries(std::filesystem::path(m_path).parent_path());

    ASSERT_TRUE(WritePrivateProfileString("S", "k", "w", m_path.c_str()));
    ASSERT_TRUE(WritePrivateProfileSection("New", "a=1\0b=2\0", m_path.c_str()));
    EXPECT_EQ(contents(), "[S]\r\nk=w\r\n\r\n[New]\r\na=1\r\nb=2\r\n");
    std::ifstream old(before, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "[S]\r\nk=v\r\n");
    EXPECT_EQ(std::filesystem::hard_link_count(m_path), 1u);
    // The writers' lock file may be new; nothing else is.
    std::vector<std::string> folderAfter = entries(std::filesystem::path(m_path).parent_path());
    folderAfter.erase(std::remove(folderAfter.begin(), folderAfter.end(), ".site.ini.lock"), folderAfter.end());
    std::vector<std::string> expected = folderBefore;
    expected.erase(std::remove(expected.begin(), expected.end(), ".site.ini.lock"), expected.end());
    EXPECT_EQ(folderAfter, expected);
    std::filesystem::remove(before);
}

TEST_F(Profile, TwoProcessesWritingTheSameFileLoseNothing)
{
    constexpr int kCount = 300;
    ASSERT_EQ(vtsystest::runPeersAtOnce({{"ini", "a", std::to_string(kCount)}, {"ini", "b", std::to_string(kCount)}}),
        (std::vector<int> {0, 0}));
    std::vector<char> buf(64 * 1024);
    const DWORD n
        = GetPrivateProfileString("Shared", nullptr, "", buf.data(), static_cast<DWORD>(buf.size()), "peer.ini");
    EXPECT_EQ(items(buf.data(), n).size(), 2u * kCount);
    for (int i = 0; i < kCount; i += 37) {
        EXPECT_EQ(
            GetPrivateProfileInt("Shared", ("a-" + std::to_string(i)).c_str(), -1, "peer.ini"), static_cast<UINT>(i));
        EXPECT_EQ(
            GetPrivateProfileInt("Shared", ("b-" + std::to_string(i)).c_str(), -1, "peer.ini"), static_cast<UINT>(i));
    }
}

} // namespace
