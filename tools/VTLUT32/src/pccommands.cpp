// The pseudo-colour macro commands 20500-20699 and the frame tints.
#include "pcarea.h"
#include "pcdlg.h"
#include "pcmodel.h"

#include "kspfx/host.h"
#include "vtlut32_macro.h"
#include "vtmcall32_codes.h"

namespace vtlut {

LONG PseudoColorMacroExecFunction(const MacroCall& call)
{
    if (call.command == 20560)
        return PcSaveDataCommand(call);
    return pfx::SayRefusal("VTLUT32", MCR_UNKNOWN_COMMAND, "the pseudo-colour tool is not part of this library yet");
}

std::vector<int> SelectTintFrames(CORIMG, int)
{
    return {};
}

bool MakeTintTable(int, uint8_t*)
{
    return false;
}

void MakeDyeTintTable(uint32_t, uint8_t*)
{
}

} // namespace vtlut

using namespace vtlut;

LONG vtlut32::serveVtPcLoad(const MacroCall& call)
{
    return PseudoColorMacroExecFunction(call);
}
LONG vtlut32::serveVtPcSave(const MacroCall& call)
{
    return PseudoColorMacroExecFunction(call);
}
LONG vtlut32::serveVtPcSetColor(const MacroCall& call)
{
    return PseudoColorMacroExecFunction(call);
}
LONG vtlut32::serveVtPcSetDivisions(const MacroCall& call)
{
    return PseudoColorMacroExecFunction(call);
}
LONG vtlut32::serveVtPcSetRange(const MacroCall& call)
{
    return PseudoColorMacroExecFunction(call);
}
LONG vtlut32::serveVtPcShow(const MacroCall& call)
{
    return PseudoColorMacroExecFunction(call);
}
LONG vtlut32::serveVtPcSaveData(const MacroCall& call)
{
    return PseudoColorMacroExecFunction(call);
}
LONG vtlut32::serveVtPcDefineColorSpread(const MacroCall& call)
{
    return PseudoColorMacroExecFunction(call);
}
LONG vtlut32::serveVtPcSetColorSpread(const MacroCall& call)
{
    return PseudoColorMacroExecFunction(call);
}
LONG vtlut32::serveVtPcTint(const MacroCall& call)
{
    return PseudoColorMacroExecFunction(call);
}
LONG vtlut32::serveVtPcApplyDyeTint(const MacroCall& call)
{
    return PseudoColorMacroExecFunction(call);
}
