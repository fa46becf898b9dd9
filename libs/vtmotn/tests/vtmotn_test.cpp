// The sequence player's query over a main window that answers the active
// image and its attributes as the main program does: the current frame,
// the first and last frame of the working range and whether it is on.
#include "vtmotn.h"

#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct FakeImage {
    LONG handle = -1; // -1: no active image
    LONG current = 0;
    LONG range[3] = {0, 1, 0};
    int requests = 0;
};

FakeImage g_image;

LRESULT CALLBACK mainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != MSG_APP_REQUEST)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    ++g_image.requests;
    if (wParam == REQ_ACTIVE_IMAGE)
        return g_image.handle;
    if (wParam == REQ_IMAGE_ATTR) {
        const auto& r = *reinterpret_cast<const AttributeRequest*>(lParam);
        if (r.image != g_image.handle || g_image.handle < 0)
            return -2;
        if (r.code == 64) {
            std::memcpy(r.data, &g_image.current, sizeof(LONG));
            return 0;
        }
        if (r.code == 70) {
            std::memcpy(r.data, g_image.range, sizeof g_image.range);
            return 0;
        }
        return -2;
    }
    return 0;
}

class MotnQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc {};
        wc.lpfnWndProc = mainProc;
        wc.lpszClassName = "MotnQueryMain";
        RegisterClass(&wc);
        main = CreateWindowEx(
            0, "MotnQueryMain", "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(main, nullptr);
        g_image = FakeImage {};
    }
    void TearDown() override
    {
        VtMotnSetMainWindow(nullptr);
        DestroyWindow(main);
        UnregisterClass("MotnQueryMain", nullptr);
    }
    HWND main = nullptr;
};

TEST_F(MotnQuery, AnswersTheActiveImagesFramesAndRange)
{
    VtMotnSetMainWindow(main);
    g_image.handle = 7;
    g_image.current = 4;
    g_image.range[0] = 2;
    g_image.range[1] = 5;
    g_image.range[2] = 1;
    EXPECT_EQ(VtMotnGet(MOTN_CURRENT_FRAME), 4);
    EXPECT_EQ(VtMotnGet(MOTN_FIRST_FRAME), 2);
    EXPECT_EQ(VtMotnGet(MOTN_LAST_FRAME), 6); // first + count - 1
    EXPECT_EQ(VtMotnGet(MOTN_RANGE_ON), 1);
    g_image.range[2] = 0;
    EXPECT_EQ(VtMotnGet(MOTN_RANGE_ON), 0);
    // A single-frame image: first and last are frame 0.
    g_image.range[0] = 0;
    g_image.range[1] = 1;
    EXPECT_EQ(VtMotnGet(MOTN_FIRST_FRAME), 0);
    EXPECT_EQ(VtMotnGet(MOTN_LAST_FRAME), 0);
}

TEST_F(MotnQuery, AnswersMinusOneWithoutImageWindowOrForOtherCodes)
{
    EXPECT_EQ(VtMotnGet(MOTN_CURRENT_FRAME), -1) << "no main window given";
    VtMotnSetMainWindow(main);
    g_image.handle = -1;
    for (int code : {MOTN_CURRENT_FRAME, MOTN_FIRST_FRAME, MOTN_LAST_FRAME, MOTN_RANGE_ON})
        EXPECT_EQ(VtMotnGet(code), -1) << code;
    g_image.handle = 3;
    const int before = g_image.requests;
    for (int code : {0, 1, 3, 4, 7, 8, 10, -1})
        EXPECT_EQ(VtMotnGet(code), -1) << code;
    EXPECT_EQ(g_image.requests, before) << "an unknown code asks nothing";
    // The main window gone: nothing is sent to a dead handle.
    DestroyWindow(main);
    EXPECT_EQ(VtMotnGet(MOTN_CURRENT_FRAME), -1);
    main = nullptr;
}

} // namespace
