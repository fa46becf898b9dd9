// VtDcSaveData: the table or its statistics as text.
#include "collector.h"
#include "macroargs.h"

using namespace vtdata;

LONG vtdata32::serveVtDcSaveData(const MacroCall& call)
{
    if (!slotsAre(call, {Slot::Text, Slot::Value}, "VtDcSaveData"))
        return kBadArgument;
    return pfx::SayRefusal("VtDcSaveData", kUnknownCommand, "the table cannot be saved yet");
}
