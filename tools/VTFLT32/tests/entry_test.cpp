// The tool's entries as the program reaches them: the interface version,
// the command ranges and the state of a main window.
#include "flt_fixture.h"

#include "vtflt32.h"

namespace flttest {
namespace {

using FilterEntry = FilterTool;

TEST_F(FilterEntry, MacroCommandsOutsideTheToolsRangesAnswerMinusFour)
{
    using Exec = int(WINAPI*)(HWND, int, void*, ProgressCallback*);
    auto exec = reinterpret_cast<Exec>(GetProcAddress(module, "MacroExecFunction"));
    auto rdil = reinterpret_cast<Exec>(GetProcAddress(module, "RDilMacroExecFunction"));
    ASSERT_NE(exec, nullptr);
    ASSERT_NE(rdil, nullptr);
    for (int number : {9999, 10300, 15000, 23139, 32000})
        EXPECT_EQ(exec(frame, number, nullptr, nullptr), -4) << number;
    for (int number : {10000 - 1, 10010, 32001, 32020})
        EXPECT_EQ(rdil(frame, number, nullptr, nullptr), -4) << number;
    EXPECT_EQ(exec(frame, 10005, nullptr, nullptr), -5);
}

TEST_F(FilterEntry, ANewStateStartsFromTheCreationDefaults)
{
    flt::FilterToolState& s = state();
    EXPECT_EQ(s.current.filterId, 101);
    EXPECT_EQ(s.current.sizeX, 3);
    EXPECT_EQ(s.current.sizeY, 3);
    EXPECT_EQ(s.current.strength, 10);
    EXPECT_EQ(s.current.passes, 1);
    EXPECT_EQ(s.current.threshold, 128);
    EXPECT_EQ(s.current.shape, MORPHO_3x3CROSS);
    EXPECT_EQ(s.current.background, 1);
    EXPECT_EQ(s.current.objectWidth, 20);
    EXPECT_EQ(s.current.stopAfter, 0);
    EXPECT_EQ(s.localEq.window, 30);
    EXPECT_EQ(s.localEq.step, 5);
    EXPECT_EQ(s.localEq.method, 1);
    EXPECT_DOUBLE_EQ(s.localEq.deviation, 1.5);
    EXPECT_EQ(s.clientSlot, -1);
    EXPECT_EQ(s.previewImage, -1);
    EXPECT_EQ(e->findState(frame), &s);
    e->releaseState(frame);
    EXPECT_EQ(e->findState(frame), nullptr);
}

} // namespace
} // namespace flttest
