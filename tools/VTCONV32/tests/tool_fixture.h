// The conversion tool in the program, as every tool library's tests drive it.
#pragma once

#include "tool_in_program.h"

#include "opxaoi.h"
#include "vtproto/toolproto.h"

#include <string>
#include <vector>

namespace convtest {

// A macro command with its arguments handed to the tool's macro entry as
// the program hands it on.
inline int handMacroCommand(
    MacroExecFunctionProc exec, HWND frame, int number, const std::vector<LONG_PTR>& values, ProgressCallback progress)
{
    MacroCommandArgs args {};
    args.argCount = static_cast<SHORT>(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        args.values[i] = values[i];
    return exec(frame, number, &args, &progress);
}

class ConvToolInProgram : public ToolInProgram {
protected:
    ConvToolInProgram()
        : ToolInProgram("VTCONV32")
    {
    }
};

// The tool's menu and macro entries called as the program calls them, with
// the settings of one section of the program's settings file; the images
// the menu commands made are freed with the tool.
class ConvCommandTool : public ConvToolInProgram {
protected:
    using MenuEntry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
    using MacroEntry = MacroExecFunctionProc;

    // Opens the tool with its settings section cleared and finds its entries.
    void openCommands(const char* section)
    {
        m_settings = section;
        ASSERT_NO_FATAL_FAILURE(openTool(section));
        menu = tool<MenuEntry>("InterfaceFunction");
        exec = tool<MacroEntry>("MacroExecFunction");
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(exec, nullptr);
    }

    void closeCommands()
    {
        for (CORIMG i : made)
            CorImgFree(i);
        made.clear();
        closeTool();
    }

    // A menu command on the active image, the way the program calls it:
    // the area opened read-write over the area of interest.
    CORIMG menuCommand(int code)
    {
        const CORIMG image = static_cast<CORIMG>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0));
        CORAREA area = image >= 0 ? OpxAoiOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, 0) : nullptr;
        const int result = menu(nullptr, frame, 0, reinterpret_cast<LPARAM>(area), 0, code, nullptr);
        if (area)
            OpxAoiCloseArea(area);
        if (result >= 0)
            made.push_back(result);
        return result;
    }

    // A macro command with its arguments, as the program hands it on.
    int macroCommand(int number, const std::vector<LONG_PTR>& values)
    {
        return handMacroCommand(exec, frame, number, values, nullptr);
    }

    int setting(const char* key, int fallback = -12345) const
    {
        return static_cast<int>(GetPrivateProfileInt(m_settings, key, fallback, ini.c_str()));
    }
    void setSetting(const char* key, int value) const
    {
        WritePrivateProfileString(m_settings, key, std::to_string(value).c_str(), ini.c_str());
    }

    // The line the tool records for a statement.
    static std::string statement(const std::string& text) { return "\tret = " + text + "\n"; }

    MenuEntry menu = nullptr;
    MacroEntry exec = nullptr;
    std::vector<CORIMG> made;

private:
    const char* m_settings = "";
};

} // namespace convtest
