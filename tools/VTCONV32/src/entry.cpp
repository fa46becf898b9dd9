// The tool's entries: the menu codes and the macro commands, each handed to
// the part that serves it, and the user-range converters the print tool
// calls to obtain 8-bit images of deep images.
#include "vtconv32.h"

#include "engine.h"
#include "tool.h"

extern "C" {

VT_EXPORT CORIMG WINAPI ConvertToGrayEx(CORAREA area, const WORD* input, const WORD* output, ProgressCallback progress)
{
    return conv::ConvertUserRange(conv::UserTarget::Gray8, area, input, output, progress);
}

VT_EXPORT CORIMG WINAPI ConvertToRGBEx(CORAREA area, const WORD* input, const WORD* output, ProgressCallback progress)
{
    return conv::ConvertUserRange(conv::UserTarget::Rgb24, area, input, output, progress);
}

VT_EXPORT CORIMG WINAPI Convert12to8(CORAREA area, const WORD* input, const WORD* output, ProgressCallback progress)
{
    return ConvertToGrayEx(area, input, output, progress);
}

VT_EXPORT CORIMG WINAPI Convert16to8(CORAREA area, const WORD* input, const WORD* output, ProgressCallback progress)
{
    return ConvertToGrayEx(area, input, output, progress);
}

VT_EXPORT int WINAPI GetImageRange(CORAREA area, float lowFraction, float highFraction, WORD* low, WORD* high)
{
    return conv::ImageRange(area, lowFraction, highFraction, low, high);
}

VT_EXPORT int WINAPI InterfaceFunction(
    HINSTANCE instance, HWND mainWindow, UINT menuCommand, LPARAM area, LPARAM, int code, ProgressCallback progress)
{
    const auto opened = reinterpret_cast<CORAREA>(area);
    if (code == 108)
        return conv::RotationMenu(instance, mainWindow, menuCommand, opened, code, progress);
    if (code >= 101 && code <= 111)
        return conv::ResizeMenu(instance, mainWindow, menuCommand, opened, code, progress);
    if (code >= 200 && code <= 206)
        return conv::TestStripMenu(instance, mainWindow, menuCommand, opened, code, progress);
    return conv::ConversionMenu(instance, mainWindow, menuCommand, opened, code, progress);
}

VT_EXPORT int WINAPI MacroExecFunction(HWND mainWindow, int command, void* request, ProgressCallback* progress)
{
    const int number = command & 0xFFFF;
    const conv::Args args {static_cast<const MacroCommandArgs*>(request)};
    switch (number) {
    case 23210:
        return conv::OrientCommand(mainWindow, args, progress);
    case 23260:
        return conv::RotateCommand(mainWindow, args, progress);
    case 23310:
        return conv::ScaleCommand(mainWindow, args, progress);
    case 23320:
    case 23330:
    case 23340:
        return conv::TestStripCommand(mainWindow, number, args, progress);
    default:
        return conv::ConversionCommand(mainWindow, number, args, progress);
    }
}

} // extern "C"
