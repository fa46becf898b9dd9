// The main program's INI file as the tools find it, against a main window of
// the test's own that answers REQ_GET_PROFILE_PATH, and whole numbers the
// tools keep in it, read back as the tools read them.
#include "kspfx/profile.h"

#include "vtproto/apprequest.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// What the main window writes into the caller's buffer: the whole buffer
// (REQ_TEXT_BUFFER_SIZE bytes) is its to fill.
std::string g_answer;

LRESULT CALLBACK profileMainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MSG_APP_REQUEST && wParam == REQ_GET_PROFILE_PATH) {
        std::memcpy(reinterpret_cast<char*>(lParam), g_answer.data(),
            std::min(g_answer.size(), static_cast<size_t>(REQ_TEXT_BUFFER_SIZE)));
        return 1;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

class ProfilePathOfTheProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc {};
        wc.lpfnWndProc = profileMainProc;
        wc.lpszClassName = "ProfileTestMain";
        RegisterClass(&wc);
        m_main = CreateWindowEx(
            0, "ProfileTestMain", "Main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_main, nullptr);
    }
    void TearDown() override
    {
        if (m_main)
            DestroyWindow(m_main);
    }
    HWND m_main = nullptr;
};

TEST_F(ProfilePathOfTheProgram, IsThePathTheProgramGives)
{
    g_answer = std::string("/home/user/.config/vistrel/VTWIN32.INI") + '\0';
    EXPECT_EQ(pfx::ProfilePath(m_main), "/home/user/.config/vistrel/VTWIN32.INI");
}

TEST_F(ProfilePathOfTheProgram, AnAnswerFillingTheWholeBufferIsCutBeforeItsLastByte)
{
    g_answer = std::string(REQ_TEXT_BUFFER_SIZE, 'a');
    EXPECT_EQ(pfx::ProfilePath(m_main), std::string(REQ_TEXT_BUFFER_SIZE - 1, 'a'));
}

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

TEST(ProfilePath, WithoutAMainWindowThereIsNone)
{
    EXPECT_EQ(pfx::ProfilePath(nullptr), "");
}

} // namespace
