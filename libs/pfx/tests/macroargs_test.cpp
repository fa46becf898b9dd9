// The kit's macro arguments: an answer lands in the caller's output
// variable only when the variable is there and holds it, and a command's
// name is found by its number for what is said of it.
#include "kspfx/macroargs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

MacroHandlerEntry const kTable[] = {
    {100, "VtToolCreate", nullptr},
    {120, "VtToolMove", nullptr},
    {160, "VtToolGet", nullptr},
};

TEST(MacroArgs, AnswerIsWrittenOnlyIntoAnOutputThatHoldsIt)
{
    const int32_t answer[2] = {7, -3};
    const struct {
        const char* label;
        bool variable;
        LONG room; // the size the caller gives (0: not known)
        bool written;
    } rows[] = {
        {"room to spare", true, 16, true},
        {"exactly the room", true, 8, true},
        {"room not known", true, 0, true},
        {"one byte short", true, 7, false},
        {"no output variable", false, 8, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        int32_t out[4] = {11, 11, 11, 11};
        MacroRequest request {};
        request.argCount = 3;
        request.values[2] = r.variable ? reinterpret_cast<LONG_PTR>(out) : 0;
        request.sizes[2] = r.room;
        const MacroCall call {nullptr, 160, &request, nullptr};
        EXPECT_EQ(pfx::WriteArgOutput(call, 2, answer, sizeof answer, "VtToolGet"), r.written);
        EXPECT_EQ(out[0], r.written ? 7 : 11);
        EXPECT_EQ(out[1], r.written ? -3 : 11);
        EXPECT_EQ(out[2], 11) << "nothing is written past the answer";
    }
}

TEST(MacroArgs, ArgumentsBeyondTheRequestReadAsZeroAndTakeNoAnswer)
{
    int32_t out = 11;
    MacroRequest request {};
    request.argCount = 2;
    request.values[2] = reinterpret_cast<LONG_PTR>(&out); // not among the request's arguments
    const MacroCall call {nullptr, 160, &request, nullptr};
    EXPECT_EQ(pfx::ArgValue(call, 2), 0);
    const int32_t answer = 5;
    EXPECT_FALSE(pfx::WriteArgOutput(call, 2, &answer, sizeof answer, "VtToolGet"));
    EXPECT_EQ(out, 11);
    const MacroCall none {nullptr, 160, nullptr, nullptr};
    EXPECT_EQ(pfx::ArgValue(none, 0), 0);
    EXPECT_FALSE(pfx::WriteArgOutput(none, 0, &answer, sizeof answer, "VtToolGet"));
}

TEST(MacroArgs, CommandNamesAreFoundByNumberElseTheFallback)
{
    EXPECT_STREQ(pfx::CommandName(kTable, 100, "VtTool"), "VtToolCreate");
    EXPECT_STREQ(pfx::CommandName(kTable, 160, "VtTool"), "VtToolGet");
    EXPECT_STREQ(pfx::CommandName(kTable, 140, "VtTool"), "VtTool");
    EXPECT_STREQ(pfx::CommandName(kTable, -1, "VtTool"), "VtTool");
}

} // namespace
