// Tool libraries: loading, their messages, menu items and automatic starts,
// with the test tool VTTESTTOOL beside the test program.
#include "own_process.h"
#include "app.h"
#include "ui/mainframe.h"
#include "model/menu.h"
#include "model/strings_app.h"
#include "frame_fixture.h"
#include "model/toolevent.h"
#include "model/toolmod.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Drives the loading of tool libraries through a real main frame, by direct load, by menu command
// and by automatic start. Tests fill the shared menu table with addEntry and execute the returned
// command. They then judge the result by return values, captured message boxes, the module cache,
// and the log kept inside the tool library. That log can be read while the library is loaded, so
// tests that need it use MIF_KEEP_LOADED. Menu table, tool slots and module cache are shared by
// the process, which is why both SetUp and TearDown unload tools.
class ToolModules : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests run before in the same process may have left tools loaded.
        UnloadAllTools();
        // A fatal failure inside a helper returns from that helper alone; the macro ends SetUp as
        // well, so the rest does not run with a null frame.
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        vtsys::harness::clearShownMessageBoxes();
        unsetenv("VTTESTTOOL_EXPECT_VERSION");
    }
    void TearDown() override
    {
        // The reset function lives in the library, so it has to be called before UnloadAllTools.
        // When no test tool is loaded the pointer is null and the call is skipped.
        if (auto reset = toolProc<void (*)()>("VtTestToolReset"))
            reset();
        ClearToolEventTable();
        UnloadAllTools();
        menuItemTable().reset();
        // Not through WM_CLOSE: these tests do not run the closing sequence.
        closeMainFrame(frame);
        unsetenv("VTTESTTOOL_EXPECT_VERSION");
    }
    template<typename F> F toolProc(const char* name)
    {
        // GetModuleHandle finds a library that is already loaded and neither loads it nor adds a
        // reference, so looking up a function does not change what the cache tests measure.
        HMODULE module = GetModuleHandle("VTTESTTOOL");
        return module ? reinterpret_cast<F>(GetProcAddress(module, name)) : nullptr;
    }
    std::string toolLog()
    {
        auto log = toolProc<int (*)(char*, int)>("VtTestToolLog");
        if (!log)
            return {};
        // The first call asks for the length, the second fills the buffer. For a log of 5
        // characters the buffer has 6, the last for the terminating zero, which the resize then
        // cuts off.
        std::string text(static_cast<size_t>(log(nullptr, 0)) + 1, '\0');
        log(text.data(), static_cast<int>(text.size()));
        text.resize(text.size() - 1);
        return text;
    }
    UINT addEntry(const char* module, DWORD flags, int number)
    {
        MenuItemEntry entry;
        entry.module = module;
        entry.flags = flags;
        entry.number = number;
        // The id comes from the table size before the entry is added: the first entry gets 450,
        // the second 451. Ids stay distinct as long as entries are just appended.
        entry.commandId = static_cast<uint16_t>(450 + menuItemTable().entries.size());
        menuItemTable().entries.push_back(entry);
        return entry.commandId;
    }
    HWND frame = nullptr;
};

TEST_F(ToolModules, MissingModuleGivesTheWarningWithItsName)
{
    EXPECT_EQ(LoadToolModule(frame, "VTNOSUCH32.DLL"), nullptr);
    const auto& boxes = vtsys::harness::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    char expected[400];
    // The resource text is itself the format string and takes the program name. The module name
    // follows on a line of its own, spelled as the caller gave it.
    snprintf(expected, sizeof expected, LoadText(IDS_PLUGIN_MISSING), GetAppName().c_str());
    EXPECT_EQ(boxes[0].text, std::string(expected) + "\nVTNOSUCH32.DLL");
    EXPECT_EQ(boxes[0].caption, LoadText(IDS_PLUGIN_LOAD_ERROR));
    EXPECT_TRUE(boxes[0].type & MB_ICONWARNING);
}

TEST_F(ToolModules, MenuItemOfAMissingModuleWarnsAndTheProgramGoesOn)
{
    const UINT id = addEntry("vtnosuch32.dll", 0, 3);
    EXPECT_EQ(ExecuteMenuItem(frame, id, 0), 0);
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_NE(vtsys::harness::shownMessageBoxes()[0].text.find("\nvtnosuch32.dll"), std::string::npos);
    EXPECT_TRUE(IsWindow(frame));
}

TEST_F(ToolModules, NamesWithAFolderPartAreNotLoaded)
{
    // Absolute and relative paths, both kinds of slash and a ".." in the middle all count as a
    // folder part, even where the last part names the real test tool.
    for (const char* name : {"../bin/VTTESTTOOL.DLL", "/etc/VTTESTTOOL", "a\\VTTESTTOOL", "x/../VTTESTTOOL"}) {
        EXPECT_FALSE(IsPlainModuleName(name)) << name;
        EXPECT_EQ(LoadToolModule(frame, name), nullptr) << name;
    }
    EXPECT_EQ(CachedModuleCount(), 0);
    EXPECT_TRUE(IsPlainModuleName("VTTESTTOOL.DLL"));
}

TEST_F(ToolModules, CachedModulesAreFoundWithoutRegardToCase)
{
    HMODULE first = LoadToolModule(frame, "VTTESTTOOL.DLL");
    ASSERT_NE(first, nullptr);
    // The same handle and a count still at 1 show that the second spelling hit the cache entry of
    // the first.
    EXPECT_EQ(LoadToolModule(frame, "vttesttool.dll"), first);
    EXPECT_EQ(CachedModuleCount(), 1);
}

TEST_F(ToolModules, AutostartToolIsCalledWithMinusOneAndKeepsItsNumber)
{
    const UINT id = addEntry("vttesttool.dll", MIF_AUTOSTART | MIF_KEEP_LOADED, 7);
    addEntry("vttesttool.dll", MIF_AUTOSTART | MIF_KEEP_LOADED | MIF_UNAVAILABLE, 8);
    AutoStartTools(frame);
    const std::string log = toolLog();
    // The tool is told -1 in place of its menu number, so with id 450 the line begins "interface
    // command=450 code=-1". The 7 in the table must survive, since a later menu call needs it.
    EXPECT_NE(log.find("interface command=" + std::to_string(id) + " code=-1 area=0 progress=1"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("code=8"), std::string::npos);
    EXPECT_NE(log.find("registered slot=0"), std::string::npos);
    EXPECT_EQ(menuItemTable().entries[0].number, 7);
    EXPECT_NE(GetToolSlot(0)->procedure, nullptr);
}

TEST_F(ToolModules, ToolThatRefusesTheInterfaceVersionEndsItsOwnStart)
{
    setenv("VTTESTTOOL_EXPECT_VERSION", "40", 1);
    const UINT id = addEntry("vttesttool.dll", MIF_KEEP_LOADED, 2);
    // Refusing the version is the tool's own decision, so the program still counts the command as
    // handled and shows no box. What tells the difference is slot 0, left without a procedure.
    EXPECT_EQ(ExecuteMenuItem(frame, id, 0), 1);
    EXPECT_NE(toolLog().find("refused version=41"), std::string::npos);
    EXPECT_EQ(GetToolSlot(0)->procedure, nullptr);
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
}

TEST_F(ToolModules, TransientToolIsFreedAfterItsCall)
{
    // Tool modules stay cached for the process: from one that cached none.
    inOwnProcess([&] {
        const UINT id = addEntry("vttesttool.dll", 0, 4);
        EXPECT_EQ(ExecuteMenuItem(frame, id, 0), 1);
        // Without MIF_KEEP_LOADED the module leaves the cache once its call is over, so the count
        // is back at 0.
        EXPECT_EQ(CachedModuleCount(), 0);
        EXPECT_EQ(GetTransientToolIdle(), 1);
    });
}

TEST_F(ToolModules, ModuleWithoutInterfaceFunctionIsNotAProperPlugIn)
{
    // The utility library is a module without the tool's entry points.
    const UINT id = addEntry("VTUTIL32", MIF_KEEP_LOADED, 1);
    // The library itself loads, so this takes a different path from a missing file and gives a
    // different text, though the result is 0 in both cases.
    EXPECT_EQ(ExecuteMenuItem(frame, id, 0), 0);
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    char expected[400];
    snprintf(expected, sizeof expected, LoadText(IDS_PLUGIN_NOT_PROPER), GetAppName().c_str());
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text, std::string(expected) + "\nVTUTIL32");
}

TEST_F(ToolModules, CommandsThatAreNoMenuItemAreNotHandled)
{
    EXPECT_EQ(ExecuteMenuItem(frame, 4321, 0), 0);
    // A missing module also returns 0 but shows a warning; 0 without a box marks a command that
    // belongs to no entry.
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
}

} // namespace
