// The macro commands on a graph window tool's window as a whole.
#include "graphwin/windowcommands.h"

#include "kspfx/host.h"
#include "vtmcall32_codes.h"

#include <string>

namespace graphwin {

namespace {

// Answers the macro commands that show, move and size a tool's window. The FromMacro functions do
// the work; where they answer false for lack of a window, the command is refused with kNoWindow
// and the tool's own text. Success is 0.
constexpr LONG kNoWindow = -1000;

} // namespace

LONG WindowCommands::refuseNoWindow(const char* command) const
{
    return pfx::SayRefusal(command, kNoWindow, noWindow);
}

LONG WindowCommands::show(int how, const char* command) const
{
    return ShowFromMacro(state, how) ? 0 : refuseNoWindow(command);
}

LONG WindowCommands::move(const MacroCall& call, const char* command) const
{
    return MoveFromMacro(state, MacroArg16(call, 0), MacroArg16(call, 1)) ? 0 : refuseNoWindow(command);
}

LONG WindowCommands::size(const MacroCall& call, const char* command) const
{
    // The window is tested before the arguments, so a missing window is reported even with a bad
    // size, and the answer of SizeFromMacro needs no check below.
    if (!state.dialog)
        return refuseNoWindow(command);
    const int width = MacroArg16(call, 0), height = MacroArg16(call, 1);
    // Both sides must be positive: 0 x 200 is refused with MCR_BAD_ARGUMENT.
    if (width <= 0 || height <= 0)
        return pfx::SayRefusal(command, MCR_BAD_ARGUMENT,
            "the size " + std::to_string(width) + " x " + std::to_string(height) + " is not a window's");
    SizeFromMacro(state, width, height);
    return 0;
}

} // namespace graphwin
