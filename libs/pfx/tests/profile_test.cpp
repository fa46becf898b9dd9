// Whole numbers the tools keep in the main program's INI file, read back as
// the tools read them (the file's path as the tools find it: kit_test).
#include "kspfx/profile.h"

#include <vtsys/winbase.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = (std::filesystem::temp_directory_path() / ("kspfx-profile-" + std::to_string(getpid()) + ".ini"))
                     .string();
        std::filesystem::remove(m_path);
    }
    void TearDown() override { std::filesystem::remove(m_path); }

    std::string text(const char* key) const
    {
        char value[64] = {};
        GetPrivateProfileString("TOOL", key, "(none)", value, sizeof value, m_path.c_str());
        return value;
    }

    std::string m_path;
};

TEST_F(ProfileFile, NumbersAreWrittenAsDecimalTextAndReadBack)
{
    const struct {
        const char* key;
        int value;
        const char* stored;
    } cases[] = {
        {"Zero", 0, "0"},
        {"Small", 7, "7"},
        {"Negative", -12, "-12"},
        {"Word", 65535, "65535"},
        {"Lowest", INT_MIN, "-2147483648"},
        {"Highest", INT_MAX, "2147483647"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(pfx::WriteProfileInt(m_path, "TOOL", c.key, c.value)) << c.key;
    for (const auto& c : cases) {
        EXPECT_EQ(text(c.key), c.stored) << c.key;
        EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("TOOL", c.key, 99, m_path.c_str())), c.value) << c.key;
    }
}

TEST_F(ProfileFile, AValueWrittenAgainReplacesTheOldOne)
{
    ASSERT_TRUE(pfx::WriteProfileInt(m_path, "TOOL", "Passes", 3));
    ASSERT_TRUE(pfx::WriteProfileInt(m_path, "TOOL", "Passes", 12));
    EXPECT_EQ(text("Passes"), "12");
}

TEST_F(ProfileFile, WithoutAPathNothingIsWritten)
{
    EXPECT_FALSE(pfx::WriteProfileInt("", "TOOL", "Passes", 3));
    EXPECT_FALSE(std::filesystem::exists(m_path));
}

} // namespace
