// The main program's INI file as the tools find it, against a main window of
// the test's own that answers REQ_GET_PROFILE_PATH.
#include "kspfx/profile.h"

#include "vtproto/apprequest.h"

#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// What the main window writes into the caller's buffer: the whole buffer
// (REQ_TEXT_BUFFER_SIZE bytes) is its to fill.
std::string g_answer;

LRESULT CALLBACK mainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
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
        wc.lpfnWndProc = mainProc;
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

TEST(ProfilePath, WithoutAMainWindowThereIsNone)
{
    EXPECT_EQ(pfx::ProfilePath(nullptr), "");
}

} // namespace
