// The collector library VTDATA32 on the kit: its exports (InterfaceFunction,
// MacroExecFunction, Task1ClientProc, the source protocol's two functions
// and the two empty image-data entries), the tool object and its task, and
// the starting of the tools whose data sets a measurement list names.
#include "collector.h"
#include "window/window.h"

#include "vtdata32_macro.h"
#include "vtproto/appmsg.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <iterator>

PFX_DECLARE_CLIENT_PROC(Task1ClientProc);

namespace vtdata {

CollectorTool& tool()
{
    return pfx::The<CollectorTool>();
}

CollectorTask::CollectorTask(HWND mainWindow)
    : CkPluginTask(mainWindow, kTaskName)
{
    // Not bound to an image window: the collector hears every event.
    RegisterClient(CLIENT_TYPE_FOLLOWS, &Task1ClientProc);
}

CollectorTask::~CollectorTask()
{
    // Destroying the window ends its object too, which forgets itself.
    if (CollectorWindow* w = window; w && w->hwnd())
        DestroyWindow(w->hwnd());
    else
        delete w;
    window = nullptr;
    UnregisterClient();
}

BOOL CollectorTask::OnShowTaskDlg(BOOL show)
{
    return ShowCollectorWindow(*this, show);
}

LRESULT CollectorTask::OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TE_CLOSE_TOOLS:
        OnShowTaskDlg(FALSE);
        return 0;
    case TE_HELP_CONTEXT:
        pfx::AnswerHelpContext(lParam, 0); // no topic of its own
        return 0;
    case WM_ENABLE:
        // The window is enabled and disabled with the main program.
        if (CollectorWindow* w = WindowOf(*this, false))
            EnableWindow(w->hwnd(), static_cast<BOOL>(wParam));
        return 0;
    default:
        // TE_APP_EXIT ends the task after the event (pfx::TaskEvent).
        return DefTaskProc(message, wParam, lParam);
    }
}

CollectorTool::~CollectorTool()
{
    dropTask();
    registry.deleteAll();
}

CollectorTask* CollectorTool::collector(bool create)
{
    const bool had = task(false) != nullptr;
    CollectorTask* t = task(create);
    if (t && !had)
        registerBuiltInSources();
    return t;
}

int CollectorTool::menu(const pfx::MenuCall& call)
{
    Enter(call.mainWindow, call.progress);
    CollectorTask* t = nullptr;
    switch (call.code) {
    case 1: // shown and activated
        t = collector(true);
        if (!t)
            return -1;
        t->OnShowTaskDlg(TRUE);
        return 0;
    case 2: // the task only
        return collector(true) ? 0 : -1;
    case -1: // made without showing anything
        t = collector(true);
        if (t)
            WindowOf(*t, true);
        return t ? 0 : -1;
    default:
        return -1;
    }
}

LONG CollectorTool::beginCommand(const MacroCall& call)
{
    Enter(call.mainWindow, pfx::ProgressOf(call.progress));
    CollectorTask* t = collector(true);
    if (!t)
        return kNoMemory;
    WindowOf(*t, true);
    return 0;
}

namespace {

// The tools that own the data sets a measurement list may name, looked up
// in this order (names compared exactly): the module the program loads and
// the code its InterfaceFunction is called with.
struct KnownSource {
    const char* dataSet;
    const char* module;
    int code;
};
constexpr KnownSource kKnownSources[] = {
    {"Count_Size", "vtblob32.dll", 1000},
    {"3D_Man_Measurements", "VtRend32", 1},
    {"3D_Vol_Measurements", "VtRend32", 1},
    {"Histogram", "vthist32", 0},
    {"Caliper", "vtclpr32", 1},
    {"Manual_Tag", "vtmtag32", 0},
    {"Measurements", "Vtmsur32", 1},
    {"Tracking_Measurements", "VtTrack32", 1},
    {"Colocalization", "VtCoLoc32", 1},
};

} // namespace

int CollectorTool::startSource(const std::string& dataSet)
{
    const auto known = std::find_if(
        std::begin(kKnownSources), std::end(kKnownSources), [&](const KnownSource& s) { return dataSet == s.dataSet; });
    if (known == std::end(kKnownSources))
        return 0;
    HWND main = mainWindow() ? mainWindow() : MainWindow();
    // The tool stays loaded: its measurements are registered now.
    auto start = reinterpret_cast<InterfaceFunctionProc>(pfx::EntryOf(known->module, "InterfaceFunction", true));
    if (!start) {
        pfx::SayOnOutput(main,
            std::string("Data Collector: the tool ") + known->module + " that makes the measurements of \"" + dataSet
                + "\" cannot be started: it is not installed, or it is no tool.");
        return 0;
    }
    return pfx::Guarded("InterfaceFunction", 0, [&] {
        start(Module(), main, static_cast<UINT>(known->code), 0, 0, known->code, nullptr);
        return 1;
    });
}

bool CollectorTool::macroRunning() const
{
    return pfx::MacroRunning(mainWindow() ? mainWindow() : MainWindow());
}

} // namespace vtdata

using vtdata::tool;

PFX_INTERFACE_FUNCTION(vtdata::CollectorTool)
PFX_MACRO_ENTRY(MacroExecFunction, vtdata::CollectorTool, vtdata32::kMacroExecFunctionHandlers)
PFX_CLIENT_PROC(Task1ClientProc, vtdata::CollectorTool)

PFX_EXPORT_VOID(DataCollectRegister,
    (const char* title, const char* dataSet, const DataCollectorMeasDesc* descriptors, LONG count,
        DataCollectorHandlerProc handler),
    (title, dataSet, descriptors, count, handler))
{
    tool().registerMeasurements(title, dataSet, descriptors, count, handler);
}

PFX_EXPORT_VOID(DataCollectUpdate, (const char* dataSet, const DataCollectorMeasDesc* descriptors, LONG count),
    (dataSet, descriptors, count))
{
    tool().update(dataSet, descriptors, count);
}

// Image data kept with images: the collector keeps none.
PFX_EXPORT(LONG, SaveImageData, (), (), 0)
{
    return 0;
}

PFX_EXPORT(LONG, GetImageDataInfo, (), (), 0)
{
    return 0;
}
