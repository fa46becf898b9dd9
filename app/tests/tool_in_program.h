// A tool library in the program: the program's own main frame with
// its image windows, its macro channel, the tool loaded by module name as
// the program loads it, and a settings section of the program's settings
// file that each test starts and ends without.
#pragma once

#include "frame_fixture.h"
#include "model/record.h"
#include "model/settings.h"
#include "requests/dispatch.h"
#include "ui/imagewin.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtproto/toolproto.h"

#include <vtsys/harness.h>
#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

class ToolInProgram : public ::testing::Test {
protected:
    // `toolModule`: the tool's module name, as the program loads it.
    explicit ToolInProgram(const char* toolModule)
        : m_toolModule(toolModule)
    {
    }

    // Opens the frame and loads the tool; `section`, when given, is cleared
    // now and again by closeTool.  Without the macro channel the program's
    // requests still work, its macro commands do not.
    void openTool(const char* section = nullptr, bool macroChannel = true)
    {
        m_section = section;
        m_channel = macroChannel;
        ASSERT_NO_FATAL_FAILURE(openImageFrame(frame));
        ShowWindow(frame, SW_SHOW);
        if (macroChannel) {
            ASSERT_EQ(InitIpcPrivate(frame, nullptr), 1);
            SetMacroCommandHandler(&DispatchMacroCommand);
        }
        module = LoadLibrary(m_toolModule);
        ASSERT_NE(module, nullptr);
        char path[REQ_TEXT_BUFFER_SIZE] = {};
        SendMessage(frame, MSG_APP_REQUEST, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(path));
        ini = path;
        ASSERT_FALSE(ini.empty());
        if (section)
            WritePrivateProfileString(section, nullptr, nullptr, ini.c_str());
        SetRecordingFlag(1);
        ResetStatementBuffer();
        vtsys::harness::clearShownMessageBoxes();
    }

    // Closes every image window, changed ones unsaved and without the
    // question to save them (which the tests do not answer: the windows
    // stayed open and were destroyed with the frame after the tools had
    // left the event table, so the tools never heard of their close).
    static void closeImagesUnsaved()
    {
        const int32_t prompt = programSettings().prfPromptClose;
        programSettings().prfPromptClose = 0;
        CloseAllImages();
        programSettings().prfPromptClose = prompt;
    }

    // Closes every image window, the macro channel, the frame and the tool.
    void closeTool()
    {
        vtsys::harness::setDialogResponder(nullptr);
        vtsys::harness::setMessageBoxResponder(nullptr);
        SetRecordingFlag(0);
        if (m_section && !ini.empty())
            WritePrivateProfileString(m_section, nullptr, nullptr, ini.c_str());
        closeImagesUnsaved();
        if (m_channel) {
            SetMacroCommandHandler(nullptr);
            CloseIpc();
        }
        ClearToolEventTable();
        closeMainFrame(frame);
        if (module)
            FreeLibrary(module);
        module = nullptr;
    }

    // An export of the tool, or null.
    template<typename T> T tool(const char* name) const { return reinterpret_cast<T>(GetProcAddress(module, name)); }
    // The tool's table of entries that its export `name` answers, null
    // when the tool has no such export.
    template<typename Entries> const Entries* entries(const char* name) const
    {
        const auto table = tool<const Entries* (*)()>(name);
        return table ? table() : nullptr;
    }

    // A macro command as the macro client's stub sends it to the tool's
    // MacroExecFunction: a text first when given, each number a 16-bit
    // argument sign-extended, and an output buffer of `outSize` bytes as
    // argument `outAt` when `out` is given.  The tool's answer, or -99
    // when it has no such entry.
    int stubCommand(UINT number, std::initializer_list<LONG_PTR> values, const char* text = nullptr,
        void* out = nullptr, LONG outSize = 0, int outAt = 2) const
    {
        MacroRequest r {};
        r.size = MACRO_REQUEST_SIZE;
        r.command = number;
        if (text) {
            r.values[0] = reinterpret_cast<LONG_PTR>(text);
            r.flags[0] = MACRO_ARG_IN_TEXT;
            r.sizes[0] = -1;
            r.argCount = 1;
        }
        for (LONG_PTR v : values)
            r.values[r.argCount++] = static_cast<SHORT>(v);
        if (out) {
            r.values[outAt] = reinterpret_cast<LONG_PTR>(out);
            r.flags[outAt] = MACRO_ARG_OUT;
            r.sizes[outAt] = outSize;
            r.argCount = static_cast<SHORT>(std::max<int>(r.argCount, outAt + 1));
        }
        auto exec = tool<MacroExecFunctionProc>("MacroExecFunction");
        ProgressCallback progress = nullptr;
        return exec ? exec(frame, static_cast<int>(number), &r, &progress) : -99;
    }

    HWND frame = nullptr;
    HMODULE module = nullptr;
    std::string ini;

private:
    const char* m_toolModule;
    const char* m_section = nullptr;
    bool m_channel = true;
};

// The items of the menu bar's popup at `position` of `window`, one "id text"
// line each (a separator "0 ").
inline std::string MenuPopupRows(HWND window, int position)
{
    HMENU popup = GetSubMenu(GetMenu(window), position);
    std::string rows;
    for (int i = 0; popup && i < GetMenuItemCount(popup); ++i) {
        char text[128] = {};
        GetMenuString(popup, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        rows += std::to_string(GetMenuItemID(popup, i)) + " " + text + "\n";
    }
    return rows;
}
