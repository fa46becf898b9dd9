// Pseudo-colour areas and the area statistics window.
#include "pcarea.h"

#include "kspfx/host.h"
#include "vtmcall32_codes.h"

namespace vtlut {

LONG PcSaveDataCommand(const MacroCall&)
{
    return pfx::SayRefusal("VtPcSaveData", MCR_UNKNOWN_COMMAND, "the area table is not part of this library yet");
}

int ShowAreaStatistics(HWND, PseudoColorState&)
{
    return MCR_UNKNOWN_COMMAND;
}

} // namespace vtlut
