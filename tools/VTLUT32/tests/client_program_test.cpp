// The contrast tool follows the image windows, in the program: the first
// command makes its state and registers its client procedure; activating
// another image binds the tool to it (no record held until one is
// fetched); closing the last image unbinds it.
#include "lut_fixture.h"

// The display table's command of the macro library (answered partly by the
// library itself).
VT_EXPORT LONG VtLutData(LONG kind, void* buffer);

namespace luttest {
namespace {

using LutClientInProgram = LutInProgram;

TEST_F(LutClientInProgram, theToolFollowsTheActiveImage)
{
    const CORIMG grey = randomImage(IMC_GRAY, 8, 8);
    show(grey);
    ASSERT_EQ(VtLutSetAttr(0, 70), 0);
    EXPECT_EQ(VtLutData(3, nullptr), 70);
    // Another image shown becomes active: the tool is bound to it and
    // holds no record of it yet.
    const CORIMG colour = randomImage(IMC_RGB, 8, 8);
    const HWND second = show(colour);
    EXPECT_EQ(VtLutData(3, nullptr), -6);
    // Channel 3 exists on the colour image.
    EXPECT_EQ(VtLutSetAttr(118, 3), 0);
    EXPECT_EQ(VtLutSetAttr(0, 20), 0);
    COR_DISPLAY_RECORD* blue = nullptr;
    ASSERT_EQ(CorImgControl(colour, COR_CTL_DISPLAY_RECORD, 3, 0, &blue), 0);
    EXPECT_EQ(blue->brightness, 20);
    COR_DISPLAY_RECORD* shared = nullptr;
    ASSERT_EQ(CorImgControl(grey, COR_CTL_DISPLAY_RECORD, 0, 0, &shared), 0);
    EXPECT_EQ(shared->brightness, 70) << "the first image keeps its settings";
    // Back on the grey image the channel is the shared one again.
    SendMessage(second, WM_CLOSE, 0, 0);
    vtsys::harness::pumpPending();
    EXPECT_EQ(VtLutSetAttr(0, 40), 0);
    EXPECT_EQ(shared->brightness, 40);
    closeAll();
    EXPECT_EQ(VtLutSetAttr(0, 40), -5);
}

} // namespace
} // namespace luttest
