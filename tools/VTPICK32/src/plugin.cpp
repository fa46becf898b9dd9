// The colour pick tool library VTPICK32: its entries on the kit and the
// macro command VtPalShow, which the main program hands on to it.
#include "pick.h"

#include "kspfx/host.h"
#include "vtmcall32.h"
#include "vtpick32_macro.h"

#include <string>

namespace vtpick32 {

using namespace vtpick;

// VtPalShow (show): in template mode 0 closes the picker, 1 opens it with
// the background brush selected and 2 runs the palette editor on the
// active palette image; outside template mode nothing happens.  The main
// program hands the command on with its argument block (MacroCommandArgs:
// the count, then the values), not a request record.
LONG serveVtPalShow(const MacroCall& call)
{
    const auto* args = reinterpret_cast<const MacroCommandArgs*>(call.request);
    if (!args || args->argCount < 1)
        return pfx::SayRefusal("VtPalShow", -7, "it takes one argument");
    const int show = static_cast<int16_t>(args->values[0]);
    if (show < 0 || show > 2)
        return pfx::SayRefusal("VtPalShow", -7,
            "the argument " + std::to_string(show) + " is none of 0 (close), 1 (picker) and 2 (palette)");
    if (!tool().templateMode())
        return 0;
    switch (show) {
    case 0:
        ClosePicker();
        return 0;
    case 1:
        if (!pfx::ActiveWindow(call.mainWindow))
            return pfx::SayRefusal("VtPalShow", -2, "no image window is open");
        OpenPicker(call.mainWindow, 1, 1);
        return 0;
    default:
        if (TypeOf(pfx::ActiveImage(call.mainWindow)) != IMC_PALETTE)
            return pfx::SayRefusal("VtPalShow", -2, "the active image is not a palette image");
        RunPaletteEditor(call.mainWindow);
        return 0;
    }
}

} // namespace vtpick32

PFX_INTERFACE_FUNCTION(vtpick::PickTool)
PFX_MACRO_ENTRY(MacroExecFunction, vtpick::PickTool, vtpick32::kMacroExecFunctionHandlers)
