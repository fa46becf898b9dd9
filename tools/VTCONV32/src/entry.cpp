// The tool object's entries, declared through the tool kit: the menu codes
// and the client procedure, handed to the part that serves each, the macro
// commands of orientation, rotation, resizing and test strips (the
// conversion commands' handlers are in convmacro.cpp), and the user-range
// converters the print tool calls to obtain 8-bit images of deep images.
#include "vtconv32.h"

#include "engine.h"
#include "tool.h"
#include "vtconv32_macro.h"

namespace conv {

ConvTool& Tool()
{
    return pfx::The<ConvTool>();
}

int ConvTool::menu(const pfx::MenuCall& call)
{
    const auto opened = reinterpret_cast<CORAREA>(call.area);
    const int code = call.code;
    if (code == 108)
        return RotationMenu(call.instance, call.mainWindow, call.menuCommand, opened, code, call.progress);
    if (code >= 101 && code <= 111)
        return ResizeMenu(call.instance, call.mainWindow, call.menuCommand, opened, code, call.progress);
    if (code >= 200 && code <= 206)
        return TestStripMenu(call.instance, call.mainWindow, call.menuCommand, opened, code, call.progress);
    return ConversionMenu(call.instance, call.mainWindow, call.menuCommand, opened, code, call.progress);
}

int ConvTool::event(HWND window, int, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    return RotationEvent(window, flag, event, wParam, lParam);
}

} // namespace conv

namespace {

// The main program passes these commands on with the packed argument list
// of the command (MacroCommandArgs), not a request record.
conv::Args argsOf(const MacroCall& call)
{
    return conv::Args {reinterpret_cast<const MacroCommandArgs*>(call.request)};
}

LONG testStrip(const MacroCall& call)
{
    return conv::TestStripCommand(call.mainWindow, call.command, argsOf(call), call.progress);
}

} // namespace

namespace vtconv32 {

LONG serveVtWsOrient(const MacroCall& call)
{
    return conv::OrientCommand(call.mainWindow, argsOf(call), call.progress);
}

LONG serveVtWsRotate(const MacroCall& call)
{
    return conv::RotateCommand(call.mainWindow, argsOf(call), call.progress);
}

LONG serveVtWsScale(const MacroCall& call)
{
    return conv::ScaleCommand(call.mainWindow, argsOf(call), call.progress);
}

LONG serveVtWsTestStrips(const MacroCall& call)
{
    return testStrip(call);
}

LONG serveVtWsTestStrips2(const MacroCall& call)
{
    return testStrip(call);
}

LONG serveVtWsTestStripsHalftone(const MacroCall& call)
{
    return testStrip(call);
}

} // namespace vtconv32

using conv::ConvTool;

PFX_INTERFACE_FUNCTION(ConvTool)
PFX_MACRO_ENTRY(MacroExecFunction, ConvTool, vtconv32::kMacroExecFunctionHandlers)
PFX_CLIENT_PROC(ToolClient, ConvTool)

PFX_EXPORT(CORIMG, ConvertToGrayEx, (CORAREA area, const WORD* input, const WORD* output, ProgressCallback progress),
    (area, input, output, progress), conv::kNoMemory)
{
    return conv::ConvertUserRange(conv::UserTarget::Gray8, area, input, output, progress);
}

PFX_EXPORT(CORIMG, ConvertToRGBEx, (CORAREA area, const WORD* input, const WORD* output, ProgressCallback progress),
    (area, input, output, progress), conv::kNoMemory)
{
    return conv::ConvertUserRange(conv::UserTarget::Rgb24, area, input, output, progress);
}

PFX_EXPORT(CORIMG, Convert12to8, (CORAREA area, const WORD* input, const WORD* output, ProgressCallback progress),
    (area, input, output, progress), conv::kNoMemory)
{
    return ConvertToGrayEx(area, input, output, progress);
}

PFX_EXPORT(CORIMG, Convert16to8, (CORAREA area, const WORD* input, const WORD* output, ProgressCallback progress),
    (area, input, output, progress), conv::kNoMemory)
{
    return ConvertToGrayEx(area, input, output, progress);
}

PFX_EXPORT(int, GetImageRange, (CORAREA area, float lowFraction, float highFraction, WORD* low, WORD* high),
    (area, lowFraction, highFraction, low, high), conv::kNoMemory)
{
    return conv::ImageRange(area, lowFraction, highFraction, low, high);
}
