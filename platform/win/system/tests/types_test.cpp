/*
 * Checks that handles made from 32-bit ids give the same ids back, and that window types and word
 * macros keep their Windows sizes and signs.
 */
#include <gtest/gtest.h>

#include "vtsys/windows.h"

TEST(HandleTypes, IdsRoundTripThroughPointerSizedHandles)
{
    for (uint32_t id : {1u, 0x12345u, 0xFFFFFFFFu}) {
        HWND h = vtHandleFromId<HWND>(id);
        EXPECT_EQ(vtHandleId(h), id);
    }
    EXPECT_EQ(sizeof(HWND), sizeof(void*));
    EXPECT_EQ(sizeof(LONG), 4u);
    EXPECT_EQ(sizeof(DWORD), 4u);
    EXPECT_EQ(sizeof(RECT), 16u);
}

TEST(HandleTypes, WordMacrosSplitAndJoin)
{
    LPARAM lp = MAKELPARAM(-5, 7);
    EXPECT_EQ(GET_X_LPARAM(lp), -5);
    EXPECT_EQ(GET_Y_LPARAM(lp), 7);
    EXPECT_EQ(HIWORD(0x12345678u), 0x1234);
    EXPECT_EQ(LOWORD(0x12345678u), 0x5678);
    // Red sits in the lowest byte.
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
}
