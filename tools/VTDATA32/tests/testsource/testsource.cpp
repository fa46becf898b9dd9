// A stand-in source tool for the collector's tests, built under the name
// of the co-localisation tool into a folder of its own: its
// InterfaceFunction keeps the arguments of every call and registers one
// measurement, "Overlap" of the data set "Colocalization", with the data
// collector loaded in the same process.
#include "vtproto/datacollector.h"
#include "vtproto/toolproto.h"

#include <vtsys/winbase.h>

#include <cstring>

namespace {

struct Call {
    HINSTANCE instance;
    HWND mainWindow;
    UINT commandId;
    int code;
    bool progress;
};

Call g_last {};
int g_calls = 0;

LONG answer(LONG type, DataCollectorRequest* r)
{
    if (type == DataCollectorSizes && r) {
        r->columns = 1;
        r->rows = 1;
        r->valueType = DataCollectorDouble;
    }
    return 1;
}

} // namespace

VT_EXPORT int WINAPI InterfaceFunction(
    HINSTANCE instance, HWND mainWindow, UINT commandId, LPARAM, LPARAM, int code, ProgressCallback progress)
{
    g_last = {instance, mainWindow, commandId, code, progress != nullptr};
    ++g_calls;
    HMODULE collector = GetModuleHandle("VTDATA32");
    auto reg = collector ? reinterpret_cast<DataCollectRegisterProc>(GetProcAddress(collector, "DataCollectRegister"))
                         : nullptr;
    if (reg) {
        DataCollectorMeasDesc d {};
        d.code = 1;
        std::strncpy(d.name, "Overlap", sizeof d.name - 1);
        std::strncpy(d.label, "Overlap", sizeof d.label - 1);
        reg("Colocalization", "Colocalization", &d, 1, &answer);
    }
    return 0;
}

// How often InterfaceFunction ran, and the arguments of its last call.
VT_EXPORT int TestSourceCalls(HINSTANCE* instance, HWND* mainWindow, UINT* commandId, int* code, int* progress)
{
    *instance = g_last.instance;
    *mainWindow = g_last.mainWindow;
    *commandId = g_last.commandId;
    *code = g_last.code;
    *progress = g_last.progress ? 1 : 0;
    return g_calls;
}

// The measurement withdrawn again.
VT_EXPORT void TestSourceWithdraw()
{
    HMODULE collector = GetModuleHandle("VTDATA32");
    auto reg = collector ? reinterpret_cast<DataCollectRegisterProc>(GetProcAddress(collector, "DataCollectRegister"))
                         : nullptr;
    if (reg) {
        DataCollectorMeasDesc d {};
        d.code = 1;
        std::strncpy(d.name, "Overlap", sizeof d.name - 1);
        reg("Colocalization", "Colocalization", &d, 1, nullptr);
    }
}
