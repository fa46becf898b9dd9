// The collector library VTDATA32 on the kit: its exports (InterfaceFunction,
// MacroExecFunction, Task1ClientProc, the source protocol's two functions
// and the two empty image-data entries), the tool object and its task.
#include "collector.h"

#include "vtdata32_macro.h"
#include "vtproto/appmsg.h"

#include <vtsys/winuser.h>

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
    UnregisterClient();
}

BOOL CollectorTask::OnShowTaskDlg(BOOL)
{
    return TRUE;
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
    switch (call.code) {
    case 1:  // show: nothing to show before the collector has its window
    case 2:  // the task only
    case -1: // started without showing anything
        return collector(true) ? 0 : -1;
    default:
        return -1;
    }
}

LONG CollectorTool::beginCommand(const MacroCall& call)
{
    Enter(call.mainWindow, pfx::ProgressOf(call.progress));
    return collector(true) ? 0 : kNoMemory;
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
