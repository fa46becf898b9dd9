// The tool's entries as the program reaches them: the interface version,
// the command ranges and the state of a main window.
#include "flt_fixture.h"
#include "kit_use.h"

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

// The tool reaches the main program and declares its entries through the
// tool kit only: no request, recording, macro dispatch or protocol entry of
// its own.
TEST(FilterToolSources, TalkToTheProgramOnlyThroughTheToolKit)
{
    for (const kit_use::Place& p : kit_use::handWritten(std::string(VTFLT32_TEST_DATA) + "/../../src"))
        ADD_FAILURE() << p.file << ":" << p.line << ": " << p.what;
}

// The toolbar pictures: answered 1 whatever the code; code 1 fills the
// record's first two fields (no pictures) and leaves its names.
TEST_F(FilterEntry, ResourceFunctionAnswersOneAndNoPictures)
{
    using Resource = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, LPARAM);
    auto resource = reinterpret_cast<Resource>(GetProcAddress(module, "ResourceFunction"));
    ASSERT_NE(resource, nullptr);
    const char* up = "OPERUP";
    const char* down = "OPERDN";
    LONG_PTR record[4] = {7, 7, reinterpret_cast<LONG_PTR>(up), reinterpret_cast<LONG_PTR>(down)};
    EXPECT_EQ(resource(nullptr, frame, 0, 0, 0, 1, reinterpret_cast<LPARAM>(record)), 1);
    EXPECT_EQ(record[0], 0);
    EXPECT_EQ(record[1], 0);
    EXPECT_EQ(record[2], reinterpret_cast<LONG_PTR>(up));
    EXPECT_EQ(resource(nullptr, frame, 0, 0, 0, 2, 0), 1);
    EXPECT_EQ(resource(nullptr, frame, 0, 0, 0, 1, 0), 1);
}

// The main program passes VtWsFill and VtWsFillPattern on as its own
// argument block, not as a request record: both are read as they are
// meant, and nothing past the block.
TEST_F(FilterEntry, FillCommandsPassedOnAsTheProgramsArgumentBlockAreRead)
{
    using Exec = int(WINAPI*)(HWND, int, void*, ProgressCallback*);
    auto exec = reinterpret_cast<Exec>(GetProcAddress(module, "MacroExecFunction"));
    ASSERT_NE(exec, nullptr);
    const CORIMG image = openImage(4, 3, IMC_GRAY, [](int x, int y, int) { return 10.0 * x + y; });
    MacroCommandArgs fill {};
    fill.argCount = 3;
    fill.values[0] = 0; // colour
    fill.values[1] = 2; // white
    fill.values[2] = 0; // opaque
    EXPECT_EQ(exec(frame, 23140, &fill, nullptr), 0);
    EXPECT_EQ(readPixels(image), std::vector<double>(12, 255.0));

    char profile[REQ_TEXT_BUFFER_SIZE] = {};
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(profile));
    ASSERT_NE(profile[0], '\0');
    const char* path = "/tmp/pattern-from-the-program.tif";
    MacroCommandArgs pattern {};
    pattern.argCount = 1;
    pattern.values[0] = reinterpret_cast<LONG_PTR>(path);
    EXPECT_EQ(exec(frame, 23145, &pattern, nullptr), 0);
    char stored[260] = {};
    GetPrivateProfileString("PLUGPREFER", "PAINTTEXTURE", "", stored, sizeof stored, profile);
    EXPECT_STREQ(stored, path);
    WritePrivateProfileString("PLUGPREFER", "PAINTTEXTURE", nullptr, profile);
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
