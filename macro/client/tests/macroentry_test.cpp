// The library's own macro entry: which commands it serves, which it hands
// to the main window, and what it refuses.
#include "vtmcall32.h"

#include "vtproto/appmsg.h"

#include "fake_main.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// What the window procedure and the progress callback record, for the tests to check. It is global
// because neither of them gets a context pointer from the test.
struct EntrySeen {
    std::vector<WPARAM> commands;                    // MSG_MACRO_COMMAND
    std::vector<LONG_PTR> lastArgs;                  // its packed values
    std::vector<std::pair<WPARAM, LPARAM>> requests; // MSG_APP_REQUEST
    // Setting n of the paste commands is element n - 1 here. The four values differ, so a mixed-up
    // index shows.
    int32_t paste[4] = {11, 22, 33, 44};
    // "<unset>" means that no script request came, as opposed to "<null>" for a request with a
    // null pointer.
    std::string scriptFile = "<unset>", scriptName = "<unset>";
    std::vector<int> progressCodes;
    int stepPosition = -1;
} g_entry;

LRESULT CALLBACK entryMain(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MSG_MACRO_COMMAND) {
        g_entry.commands.push_back(wParam);
        const auto* args = reinterpret_cast<const MacroCommandArgs*>(lParam);
        // The values are copied, as the argument block belongs to the sender and need not outlast
        // the message.
        g_entry.lastArgs.assign(args->values, args->values + args->argCount);
        // A result that the entry gives nowhere else in these tests: 77 from a call shows that the
        // window answered it.
        return 77;
    }
    if (message != MSG_APP_REQUEST)
        return DefWindowProc(window, message, wParam, lParam);
    // Recorded ahead of the switch, so requests without a case of their own are seen too.
    g_entry.requests.emplace_back(wParam, lParam);
    switch (wParam) {
    case REQ_GET_MODULE_FOLDER:
        std::strcpy(reinterpret_cast<char*>(lParam), "/opt/tools");
        return 0;
    case REQ_GET_TILE_OPTIONS:
        return 5;
    case REQ_PASTE_PARAMS: {
        auto* block = reinterpret_cast<int32_t*>(lParam);
        // The first number picks the direction: 0 reads the four settings into block[1] to
        // block[4], any other value stores them from there.
        if (block[0] == 0)
            std::memcpy(block + 1, g_entry.paste, sizeof g_entry.paste);
        else
            std::memcpy(g_entry.paste, block + 1, sizeof g_entry.paste);
        return 0;
    }
    case REQ_OPEN_SCRIPT: {
        const auto* names = reinterpret_cast<const char* const*>(lParam);
        g_entry.scriptFile = names[0] ? names[0] : "<null>";
        g_entry.scriptName = names[1] ? names[1] : "<null>";
        return 1;
    }
    default:
        return 0;
    }
}

int WINAPI progress(int code, LPARAM a, LPARAM, LPARAM)
{
    g_entry.progressCodes.push_back(code);
    if (code == PROGRESS_STEP)
        g_entry.stepPosition = static_cast<int>(a);
    return 0;
}

class MacroEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The record is global, so without this reset a test would see the commands and changed
        // paste settings of the one before.
        g_entry = EntrySeen {};
        main = fakemain::createMainWindow(entryMain, "VtMcallEntryMain");
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override { DestroyWindow(main); }

    // Flags and sizes are matched to the values by position, and those left out stay zero. Unlike
    // the shared callEntry, this passes a progress callback.
    LONG call(WORD command, std::initializer_list<LONG_PTR> values, std::initializer_list<DWORD> flags = {},
        std::initializer_list<LONG> sizes = {})
    {
        MacroRequest r {};
        r.size = MACRO_REQUEST_SIZE;
        for (LONG_PTR v : values)
            r.values[r.argCount++] = v;
        int i = 0;
        for (DWORD f : flags)
            r.flags[i++] = f;
        i = 0;
        for (LONG s : sizes)
            r.sizes[i++] = s;
        // The entry takes the address of a function pointer, so the pointer needs a variable that
        // lives through the call.
        ProgressCallback callback = &progress;
        return MacroExecFunction(main, command, &r, &callback);
    }
    HWND main = nullptr;
};

TEST_F(MacroEntry, NumbersOutsideTheTable)
{
    // An unknown number gives -5, and the check after the loop makes sure that it was not passed
    // on to the window either.
    for (WORD command : {0, 1999, 2081, 3129, 8069, 23094, 23099, 32203, 65535})
        EXPECT_EQ(call(command, {}), -5) << command;
    EXPECT_TRUE(g_entry.commands.empty());
}

TEST_F(MacroEntry, ForwardedCommandsCarryTheirArguments)
{
    for (WORD command : {2000, 3150, 23000, 23393, 24000, 26240, 32202}) {
        EXPECT_EQ(call(command, {7, -2, 1000}), 77) << command;
        EXPECT_EQ(g_entry.commands.back(), command);
        EXPECT_EQ(g_entry.lastArgs, (std::vector<LONG_PTR> {7, -2, 1000}));
    }
}

TEST_F(MacroEntry, TrackBarStepIsServedHere)
{
    char text[] = "Counting";
    // Mode 1 does both: it starts the progress display through the callback and passes the command
    // on, hence the 77. Mode 2 only moves the position and ends here with 0.
    EXPECT_EQ(call(3140, {1, 50, reinterpret_cast<LONG_PTR>(text)}), 77);
    EXPECT_EQ(g_entry.progressCodes, (std::vector<int> {PROGRESS_BEGIN, PROGRESS_RESERVE, PROGRESS_RANGE}));
    EXPECT_EQ(call(3140, {2, 17}), 0);
    EXPECT_EQ(g_entry.stepPosition, 17);
    EXPECT_EQ(call(3140, {3}), 77);
    EXPECT_EQ(g_entry.commands, (std::vector<WPARAM> {3140, 3140})); // modes 1 and 3 only
}

TEST_F(MacroEntry, ModuleFolderIsCutToTheBuffer)
{
    char folder[32];
    std::memset(folder, '#', sizeof folder);
    // With the second argument 1, the 10 characters of "/opt/tools" are followed by a blank at
    // index 10 and a new terminator at 11, which is why 12 bytes are compared.
    EXPECT_EQ(call(3130, {reinterpret_cast<LONG_PTR>(folder), 1}, {MACRO_ARG_OUT_TEXT}, {sizeof folder}), 0);
    EXPECT_EQ(std::string(folder, 12), std::string("/opt/tools \0", 12)); // the NUL became a space
    std::memset(folder, '#', sizeof folder);
    // The declared size of 5 rules, not the real array of 32: four characters, the terminator at
    // index 4, and nothing beyond.
    EXPECT_EQ(call(3130, {reinterpret_cast<LONG_PTR>(folder), 0}, {MACRO_ARG_OUT_TEXT}, {5}), 0);
    EXPECT_STREQ(folder, "/opt");
    EXPECT_EQ(folder[5], '#');
    EXPECT_EQ(call(3130, {0, 0}), -7);
    EXPECT_EQ(call(3135, {0}), -7);
}

TEST_F(MacroEntry, PasteSettingsChecksRangesBeforeWriting)
{
    int16_t value = 0;
    EXPECT_EQ(call(3178, {reinterpret_cast<LONG_PTR>(&value)}), 0);
    EXPECT_EQ(value, 44); // setting 4
    EXPECT_EQ(call(3182, {reinterpret_cast<LONG_PTR>(&value)}), 0);
    EXPECT_EQ(value, 33); // setting 3
    // 3181 takes 2 but not 3, and 3183 refuses 101. The refused 3 must leave paste[3] at 44, which
    // is checked before the valid call changes it.
    EXPECT_EQ(call(3181, {3}), -7);
    EXPECT_EQ(call(3183, {101}), -7);
    EXPECT_EQ(call(3183, {-1}), -7); // unsigned: a large value
    EXPECT_EQ(g_entry.paste[3], 44);
    EXPECT_EQ(call(3181, {2}), 0);
    // 0x10007 has 7 in its low 16 bits, and that is what reaches setting 2.
    EXPECT_EQ(call(3180, {0x10007}), 0); // low 16 bits
    EXPECT_EQ(g_entry.paste[3], 2);
    EXPECT_EQ(g_entry.paste[1], 7);
}

TEST_F(MacroEntry, SettingsAndScripts)
{
    int16_t value = 0;
    // The 5 is the window's answer to REQ_GET_TILE_OPTIONS, stored through the pointer.
    EXPECT_EQ(call(3186, {reinterpret_cast<LONG_PTR>(&value)}), 0);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(call(3187, {15}), 0);
    EXPECT_EQ(g_entry.requests.back(), (std::pair<WPARAM, LPARAM> {REQ_SET_TILE_OPTIONS, 15}));
    char file[] = "demo.vtm", empty[] = "";
    // The file is the second argument and the name the first. An empty text reaches the window as
    // a null pointer, for the name here and for the file in the next call.
    EXPECT_EQ(call(13300, {reinterpret_cast<LONG_PTR>(empty), reinterpret_cast<LONG_PTR>(file)}), 1);
    EXPECT_EQ(g_entry.scriptFile, "demo.vtm");
    EXPECT_EQ(g_entry.scriptName, "<null>"); // load only
    EXPECT_EQ(call(13300, {0, reinterpret_cast<LONG_PTR>(empty)}), 1);
    EXPECT_EQ(g_entry.scriptFile, "<null>");
    EXPECT_EQ(call(13330, {0}), 0);
}

} // namespace
