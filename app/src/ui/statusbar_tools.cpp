// The other tools the status bar asks: the colour-management tool for its
// on/off state and the calibration tool for its spatial calibration window.
// Both are reached through the macro command client library; a tool whose
// module is not in the tool folder is simply not there.
#include "ui/statusbar_internal.h"
#include "ui/state.h"

namespace {

StatusBarProbes& probes()
{
    return Ui().statusBarProbes;
}

// The tool's module must exist before its client stub is worth calling:
// without it the stub could only fail.
bool moduleAvailable(const char* name)
{
    HMODULE module = LoadLibrary(name);
    if (!module)
        return false;
    FreeLibrary(module);
    return true;
}

FARPROC clientEntry(const char* name)
{
    HMODULE client = GetModuleHandle("VTMCALL32");
    if (!client)
        client = LoadLibrary("VTMCALL32");
    return client ? GetProcAddress(client, name) : nullptr;
}

} // namespace

namespace vtstatus {

void setToolProbes(std::function<bool(int*)> colourManagement, std::function<bool()> spatialCalibration)
{
    probes().colourProbe = std::move(colourManagement);
    probes().calibrationProbe = std::move(spatialCalibration);
}

bool colourManagementState(int* value)
{
    if (probes().colourProbe)
        return probes().colourProbe(value);
    if (!moduleAvailable("VtCMM32"))
        return false;
    using CmmGet = int (*)(int, int, void*);
    auto get = reinterpret_cast<CmmGet>(clientEntry("VtCMMGet"));
    if (!get)
        return false;
    int result = 0;
    if (get(1, 0, &result) < 0)
        return false;
    *value = result;
    return true;
}

bool showSpatialCalibration()
{
    if (probes().calibrationProbe)
        return probes().calibrationProbe();
    if (!moduleAvailable("VTCAL32"))
        return false;
    using ShowEx = int (*)(int, int);
    auto show = reinterpret_cast<ShowEx>(clientEntry("VtSCalShowEx"));
    return show && show(6, 7) >= 0;
}

} // namespace vtstatus
