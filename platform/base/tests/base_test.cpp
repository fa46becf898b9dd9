// The small shared helpers: name comparison, whole-file reading, children.
#include "vtbase/file.h"
#include "vtbase/process.h"
#include "vtbase/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(NoCase, ComparesAsciiLettersOnly)
{
    struct Case {
        const char* a;
        const char* b;
        int order; // sign of compareNoCase
    };
    const Case cases[] = {
        {"Image", "IMAGE", 0},
        {"", "", 0},
        {"abc", "abd", -1},
        {"ABD", "abc", 1},
        {"ab", "abc", -1}, // a prefix orders first
        {"abc", "AB", 1},
        {"[", "a", -1},    // '[' sorts below letters, as with strcasecmp
        {"\xC3\xA4", "\xC3\x84", 1}, // UTF-8 letters compare as bytes
        {"z", "\xC3\xA4", -1},       // bytes above 127 sort last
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
    EXPECT_TRUE(vtbase::readFile(path, got));
    EXPECT_EQ(got, bytes);
    EXPECT_TRUE(vtbase::fileExists(path));

    got = "kept";
    EXPECT_FALSE(vtbase::readFile(path + ".missing", got));
    EXPECT_FALSE(vtbase::readFile(dir, got)); // a folder is no file
    EXPECT_EQ(got, "kept");
    EXPECT_FALSE(vtbase::fileExists(dir));
    EXPECT_TRUE(vtbase::pathExists(dir));
    EXPECT_FALSE(vtbase::fileExists(""));

    std::remove(path.c_str());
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
