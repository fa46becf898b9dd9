// Pixel access from another process: this test is the caller, and vtmacro
// --serve plays the main program whose active image is 8-bit grey, 100 x 3,
// pixel (x, y) = x + 3 y.
#include "../src/pixelaccess.h"
#include "serving_peer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace servingpeer;

// The caller's side: run in a process of its own (see below), as it finds
// and keeps the main program's published record.
void callFromAnotherProcess()
{
    std::FILE* server = nullptr;
    ASSERT_NO_FATAL_FAILURE(startServing(server));

    const LONG handle = VtDocOpenVri(-3, 2, nullptr);
    ASSERT_GT(handle, 0);
    // Widened: 200 bytes, and not one more.
    std::vector<uint16_t> wide(101, 0xEEEE);
    EXPECT_EQ(0, VtDocGetLine(handle, 1, wide.data()));
    EXPECT_EQ(3, wide[0]);
    EXPECT_EQ(102, wide[99]);
    EXPECT_EQ(0xEEEE, wide[100]);
    EXPECT_EQ(-7, VtDocGetLine(handle, 1, nullptr));
    EXPECT_EQ(-7, VtDocOpenVri(-3, 0x2001, nullptr)); // one access per image
    for (auto& v : wide)
        v = 0x0100 | 9;
    EXPECT_EQ(0, VtDocPutLine(handle, 2, wide.data(), 0));
    // The row the image core holds now: 100 pixels of 9, the high bytes of
    // the widened values dropped.
    HWND main = nullptr;
    IpcInitialize(&main, nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(SendMessage(main, WM_USER + 3, 0, 0), 900);
    EXPECT_EQ(0, VtDocCloseVri(handle));
    EXPECT_EQ(-7, VtDocCloseVri(handle));

    // As stored, through the whole-area requests: the written row holds 9s.
    const int32_t rect[4] = {0, 1, 99, 2};
    std::vector<uint8_t> area(201, 0xEE);
    EXPECT_EQ(0, VtDocGetArea(-3, rect, area.data(), 0x2001));
    EXPECT_EQ(3, area[0]);
    EXPECT_EQ(9, area[100]);
    EXPECT_EQ(9, area[199]);
    EXPECT_EQ(0xEE, area[200]);

    stopServing(server);
}

TEST(PixelAccessPeers, RowsAndAreasTravelBetweenProcesses)
{
    expectPassesInAnotherProcess(callFromAnotherProcess);
}

} // namespace
