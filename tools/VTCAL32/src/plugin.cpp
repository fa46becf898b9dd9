// The calibration tool library VTCAL32: its exports (InterfaceFunction,
// MacroExecFunction, the client procedures, ResourceFunction, IDataProc
// and ScanSCal) on the kit, and the library object.
#include "calfile.h"
#include "selectdlg.h"
#include "tool.h"

#include "vtcal32_macro.h"

#include <vtsys/winuser.h>

namespace vtcal {

CalTool& tool()
{
    return pfx::The<CalTool>();
}

CalTool::~CalTool()
{
    dropSpatial();
}

SpatialCalTask* CalTool::spatial(bool create)
{
    if (m_spatial.get() && !IsWindow(m_spatial.get()->MainWindow()))
        dropSpatial();
    return create ? m_spatial.make(MainWindow()) : m_spatial.get();
}

int CalTool::menu(const pfx::MenuCall& call)
{
    Enter(call.mainWindow, call.progress);
    if (call.code == -1) {
        SpatialCalTask* task = spatial(true);
        if (!task)
            return -1;
        if (!task->referenceFileLoaded())
            LoadReferenceFile(*task);
        return 0;
    }
    SpatialCalTask* task = spatial(true);
    switch (call.code) {
    case 0:
        if (task)
            task->OnShowTaskDlg(TRUE);
        return 0;
    case 2:
        if (task)
            CalLoad(*task, nullptr);
        return 0;
    case 3:
    case 6:
        if (task)
            CalSave(*task, nullptr, call.code == 6);
        return 0;
    case 100:
        if (task)
            SelectDialogShow(*task);
        return 0;
    case 1:
    case 4:
    case 5:
    case 101:
    case 102:
    case 103:
        // The intensity side, the wizard and the system calibration window
        // are not part of this library yet.
        return 0;
    default:
        return -1;
    }
}

LONG CalTool::beginCommand(const MacroCall& call)
{
    Enter(call.mainWindow, pfx::ProgressOf(call.progress));
    return spatial(true) ? 0 : pfx::kMacroRefused;
}

void CalTool::idle(LONG count)
{
    SpatialCalTask* task = spatial(false);
    if (count == 0 && task)
        SelectDialogCommandStates(*task);
}

int CalTool::event(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    return pfx::TaskEvent(spatial(false), window, slot, flag, event, wParam, lParam, [this] { dropSpatial(); });
}

} // namespace vtcal

PFX_INTERFACE_FUNCTION(vtcal::CalTool)
PFX_MACRO_ENTRY(MacroExecFunction, vtcal::CalTool, vtcal32::kMacroExecFunctionHandlers)
PFX_CLIENT_PROC(Task1ClientProc, vtcal::CalTool)
PFX_RESOURCE_FUNCTION(vtcal::CalTool)

// The intensity task's client procedure: no intensity task yet.
PFX_CLIENT_PROC_BODY(Task2ClientProc)
{
    (void)window;
    (void)event;
    (void)wParam;
    (void)lParam;
    return 0;
}

// The data callback of the intensity calibration graph's plots: nothing
// to hand it to yet.
PFX_EXPORT_VOID(IDataProc, ([[maybe_unused]] LONG code, [[maybe_unused]] void* plot, [[maybe_unused]] void* record),
    (code, plot, record))
{
}

// Application request 95: the listed calibration equal to `calibration`,
// else `calibration` itself.  Nothing is freed or attached here.
PFX_EXPORT(OPXCAL, ScanSCal, (OPXCAL calibration), (calibration), calibration)
{
    vtcal::SpatialCalTask* task = vtcal::tool().spatial(false);
    if (!task || !calibration)
        return calibration;
    const vtcal::CalHandle found = vtcal::SpatialCalTask::findEqual(task->calibrations(), vtcal::fromOpx(calibration));
    return found != 0 ? vtcal::toOpx(found) : calibration;
}
