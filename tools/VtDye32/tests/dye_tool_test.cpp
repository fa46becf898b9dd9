// Applying dyes in the program: the frame data every chosen frame gets, the
// colour tables against numpy's ramps, what happens to a table already
// there, and a colour table that cannot be allocated.
#include "dye_tool_fixture.h"
#include "dyeapply.h"

#include <cstring>

namespace dyetest {
namespace {

class DyeApply : public DyeToolInProgram { };

TEST_F(DyeApply, EveryFrameGetsTheWavelengthsTheNameAndNumpysRamps)
{
    if (!pythonHas("numpy"))
        GTEST_SKIP() << "numpy is missing";
    writeFile(folder + "Amber.vtd",
        "[Definition]\r\nWavelength=610\r\nExcitationWavelength=580\r\nRed=200\r\nGreen=120\r\nBlue=37\r\n");
    writeFile(folder + "T520.vtd", "[Definition]\r\nWavelength=520\r\nExcitationWavelength=488\r\n");
    const CORIMG image = openImage(3);
    // Frame 0 carries a table of its own, frame 1 a channel name, frame 2
    // an empty name.
    auto* old = static_cast<BYTE*>(CorImgAlloc(COR_MEM_FIXED, 768));
    ASSERT_NE(old, nullptr);
    std::memset(old, 99, 768);
    ASSERT_EQ(CorImgSetFrameData(image, &old, sizeof old, -926, 0), 0);
    ASSERT_EQ(CorImgSetFrameData(image, "Cy5", 4, -878, 1), 0);
    ASSERT_EQ(CorImgSetFrameData(image, "", 1, -878, 2), 0);

    // Without tint the old table stays as it was.
    ASSERT_EQ(VtDyeApply("Amber", 2, 0), 0);
    EXPECT_EQ(table(image, 0), old);
    EXPECT_EQ(tableValues(table(image, 0)), std::vector<int>(768, 99));
    for (int f : {1, 2})
        EXPECT_EQ(table(image, f), nullptr) << f;

    // With tint every frame gets a table of its own: numpy's ramps of the
    // dye's colour; the one it replaces is freed (the core no longer knows
    // its address).
    ASSERT_EQ(VtDyeApply("Amber", 2, 1), 0);
    const std::vector<int> amber = numpyTable(200, 120, 37);
    ASSERT_EQ(amber.size(), 768u);
    const BYTE* tables[3] = {};
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        tables[f] = table(image, f);
        ASSERT_NE(tables[f], nullptr);
        EXPECT_EQ(tableValues(tables[f]), amber);
        EXPECT_EQ(number(image, -879, f), 610.0);
        EXPECT_EQ(number(image, -864, f), 580.0);
    }
    EXPECT_NE(tables[0], old);
    EXPECT_NE(tables[0], tables[1]);
    EXPECT_NE(tables[1], tables[2]);
    // A freed block may be handed out again for a later frame's table; a
    // block still allocated never is.
    if (old != tables[1] && old != tables[2]) {
        EXPECT_LT(CorImgFreeMem(old), 0) << "the replaced table is still allocated";
    }
    EXPECT_EQ(text(image, -878, 0), "Amber");
    EXPECT_EQ(text(image, -878, 1), "Cy5");
    EXPECT_EQ(text(image, -878, 2), "Amber");

    // A dye without colour keys tints in its emission's spectrum colour.
    ASSERT_EQ(VtDyeApply("T520", 2, 1), 0);
    BYTE c[3] = {};
    DyeWavelengthToRGB(520, c);
    const std::vector<int> green = numpyTable(c[0], c[1], c[2]);
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(tableValues(table(image, f)), green) << f;
        EXPECT_EQ(number(image, -879, f), 520.0);
        EXPECT_EQ(number(image, -864, f), 488.0);
        EXPECT_EQ(text(image, -878, f), f == 1 ? "Cy5" : "Amber") << f;
    }
}

TEST_F(DyeApply, TheActiveFrameAndTheSelectedRange)
{
    writeFile(folder + "T520.vtd", "[Definition]\r\nWavelength=520\r\nExcitationWavelength=488\r\n");
    const struct {
        const char* name;
        int mode;
        int current;
        COR_FRAME_RANGE range;
        std::vector<bool> stamped;
    } cases[] = {
        {"active frame 3", 1, 3, {0, 5, 0}, {false, false, false, true, false}},
        {"range 1-3", 3, 0, {1, 3, 1}, {false, true, true, true, false}},
        {"range of the last two", 3, 0, {3, 2, 1}, {false, false, false, true, true}},
        {"every frame", 2, 4, {1, 2, 1}, {true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CORIMG image = openImage(5);
        ASSERT_EQ(CorImgControl(image, COR_CTL_SET_CURRENT_FRAME, c.current, 0, nullptr), 0);
        COR_FRAME_RANGE range = c.range;
        ASSERT_EQ(CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
        ASSERT_EQ(VtDyeApply("T520", c.mode, 0), 0);
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(number(image, -879, f) == 520.0, c.stamped[static_cast<size_t>(f)]) << f;
        CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        CloseAllImages();
    }
}

// The memory of the third table is refused: the apply answers -8, the
// first two frames keep their stamps and the rest stay as they were, and
// the words say which frames were stamped.
int g_allocations = 0;
void* refusingThird(UINT flags, DWORD size)
{
    return ++g_allocations >= 3 ? nullptr : CorImgAlloc(flags, size);
}

TEST(DyeStamp, ATableThatCannotBeAllocatedEndsTheApplyWithMinus8)
{
    const CORIMG image = CorImgCreateEx(4, 4, 5, IMC_GRAY, 0);
    ASSERT_GE(image, 0);
    dye::Stamp stamp;
    stamp.name = "T520";
    stamp.emission = 520;
    stamp.excitation = 488;
    stamp.tint = true;
    const BYTE colour[3] = {36, 255, 0};
    stamp.table = dye::tintTable(colour);
    stamp.allocate = &refusingThird;
    g_allocations = 0;
    const dye::Outcome o = dye::stampFrames(image, 0, 5, stamp);
    EXPECT_EQ(o.result, -8);
    EXPECT_EQ(o.done, 2);
    for (int f = 0; f < 5; ++f) {
        LONG size = 0;
        EXPECT_EQ(CorImgGetFrameDataSize(image, -879, f, &size) == 0, f < 2) << f;
        EXPECT_EQ(CorImgGetFrameDataSize(image, -926, f, &size) == 0, f < 2) << f;
        EXPECT_EQ(CorImgGetFrameDataSize(image, -878, f, &size) == 0, f < 2) << f;
    }
    EXPECT_EQ(dye::shortfall(o), "frames 0-1 were stamped, frames 2-4 were not");
    dye::Outcome one {-8, 4, 2, 1};
    EXPECT_EQ(dye::shortfall(one), "frame 4 was stamped, frame 5 was not");
    dye::Outcome none {-8, 0, 3, 0};
    EXPECT_EQ(dye::shortfall(none), "no frame was stamped, frames 0-2 were not");
    CorImgFree(image);
}

} // namespace
} // namespace dyetest
