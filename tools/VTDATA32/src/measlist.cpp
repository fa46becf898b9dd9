// VtDcMeasList: the column list saved as a measurement list file and loaded
// back, every stored measurement resolved against the registry.
#include "collector.h"
#include "macroargs.h"

using namespace vtdata;

LONG vtdata32::serveVtDcMeasList(const MacroCall& call)
{
    if (!slotsAre(call, {Slot::Value, Slot::Text}, "VtDcMeasList"))
        return kBadArgument;
    return pfx::SayRefusal("VtDcMeasList", kUnknownCommand, "measurement lists cannot be read or written yet");
}
