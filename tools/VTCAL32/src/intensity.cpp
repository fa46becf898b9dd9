// The intensity calibration commands (5110-5189): the intensity task is not
// part of this library yet, so each says so and answers -5.
#include "vtcal32_macro.h"

#include "itask.h"
#include "kspfx/host.h"

namespace vtcal32 {
namespace {

LONG notServed(const MacroCall& call)
{
    const char* name = "VtICal";
    for (const MacroHandlerEntry& e : kMacroExecFunctionHandlers)
        if (e.command == call.command)
            name = e.name;
    return pfx::SayRefusal(name, MACRO_UNKNOWN_COMMAND, "intensity calibrations are not served by this library yet");
}

} // namespace

#define VTCAL32_NOT_SERVED(Name)                                                                                       \
    LONG serve##Name(const MacroCall& call)                                                                            \
    {                                                                                                                  \
        return notServed(call);                                                                                        \
    }

VTCAL32_NOT_SERVED(VtICalCreate)
VTCAL32_NOT_SERVED(VtICalDestroy)
VTCAL32_NOT_SERVED(VtICalMove)
VTCAL32_NOT_SERVED(VtICalReset)
VTCAL32_NOT_SERVED(VtICalSelect)
VTCAL32_NOT_SERVED(VtICalSetName)
VTCAL32_NOT_SERVED(VtICalSetOptDens)
VTCAL32_NOT_SERVED(VtICalSetPoints)
VTCAL32_NOT_SERVED(VtICalSetSamples)
VTCAL32_NOT_SERVED(VtICalSetUnitName)
VTCAL32_NOT_SERVED(VtICalShow)
VTCAL32_NOT_SERVED(VtICalShowFormat)
VTCAL32_NOT_SERVED(VtICalLinearize)
VTCAL32_NOT_SERVED(VtICalLoad)
VTCAL32_NOT_SERVED(VtICalSave)
VTCAL32_NOT_SERVED(VtICalDestroyEx)
VTCAL32_NOT_SERVED(VtICalSetPointsEx)
VTCAL32_NOT_SERVED(VtICalGetLong)
VTCAL32_NOT_SERVED(VtICalGetSng)
VTCAL32_NOT_SERVED(VtICalGetStr)
VTCAL32_NOT_SERVED(VtICalSetLong)
VTCAL32_NOT_SERVED(VtICalSetSng)
VTCAL32_NOT_SERVED(VtICalSetStr)
VTCAL32_NOT_SERVED(VtICalGetSystem)
VTCAL32_NOT_SERVED(VtICalSetSystem)
VTCAL32_NOT_SERVED(VtICalSetSystemByName)
VTCAL32_NOT_SERVED(VtICalCalibValues)

} // namespace vtcal32

namespace vtcal {

LONG IntensityCalGet(IntensityCalTask& task, const char* key, std::string& answer)
{
    (void)key;
    answer.clear();
    return task.current() == 0 ? -6 : -7;
}

} // namespace vtcal
