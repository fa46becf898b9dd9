// The calibration tool library VTCAL32: its exports (InterfaceFunction,
// MacroExecFunction, the client procedures, ResourceFunction, IDataProc
// and ScanSCal) on the kit, and the library object.
#include "caldialogs.h"
#include "calfile.h"
#include "icaldlg.h"
#include "icalfile.h"
#include "linearize.h"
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
    dropIntensity();
    dropSpatial();
}

SpatialCalTask* CalTool::spatial(bool create)
{
    if (m_spatial.get() && !IsWindow(m_spatial.get()->MainWindow()))
        dropSpatial();
    return create ? m_spatial.make(MainWindow()) : m_spatial.get();
}

IntensityCalTask* CalTool::intensity(bool create)
{
    if (m_intensity.get() && !IsWindow(m_intensity.get()->MainWindow()))
        dropIntensity();
    return create ? m_intensity.make(MainWindow()) : m_intensity.get();
}

namespace {

// Menu commands 4 and 5: the statement recorded, then the active image
// linearised with refusals in message boxes.
void linearizeFromMenu(IntensityCalTask& task, bool newImage)
{
    PfxRecordFunction("VtICalLinearize(%d, 0, 0)", newImage ? 1 : 0);
    LinearizeOptions options;
    options.newImage = newImage;
    Linearize(task, options);
}

} // namespace

int CalTool::menu(const pfx::MenuCall& call)
{
    Enter(call.mainWindow, call.progress);
    if (call.code == -1) {
        SpatialCalTask* task = spatial(true);
        if (!task)
            return -1;
        IntensityCalTask* itask = intensity(true);
        if (!itask)
            return -1;
        if (!task->referenceFileLoaded())
            LoadReferenceFile(*task);
        if (!itask->referencesLoaded())
            ICalLoadReferenceFile(*itask);
        return 0;
    }
    if (call.code == 1 || call.code == 4 || call.code == 5 || call.code == 101) {
        IntensityCalTask* itask = intensity(true);
        if (!itask)
            return 0;
        if (call.code == 4 || call.code == 5) {
            linearizeFromMenu(*itask, call.code == 5);
            return 0;
        }
        if (call.code == 101)
            itask->setOpenStepTablet(true);
        ICalDialogShow(*itask, 1);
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
    case 102:
        if (task)
            ShowCalibrationWizard(*task, call.mainWindow);
        return 0;
    case 103:
        if (task)
            ShowSystemCalibrationWindow(*task, call.mainWindow);
        return 0;
    default:
        return -1;
    }
}

LONG CalTool::beginCommand(const MacroCall& call)
{
    Enter(call.mainWindow, pfx::ProgressOf(call.progress));
    if (!spatial(true))
        return pfx::kMacroRefused;
    // The shared commands (5000-5099) and the intensity commands
    // (5100-5199) need the intensity task as well.
    if (call.command >= 5000 && call.command < 5200 && !intensity(true))
        return pfx::kMacroRefused;
    return 0;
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

// The intensity task's client procedure (0 without the task).
PFX_CLIENT_PROC_BODY(Task2ClientProc)
{
    vtcal::CalTool& t = vtcal::tool();
    return pfx::TaskEvent(t.intensity(false), window, slot, flag, event, wParam, lParam, [&t] { t.dropIntensity(); });
}

// The data callback of the intensity calibration graph's plots: handed to
// the intensity dialog.
PFX_EXPORT_VOID(IDataProc, (LONG code, void* plot, void* record), (code, plot, record))
{
    if (vtcal::IntensityCalTask* task = vtcal::tool().intensity(false))
        vtcal::ICalDialogDataProc(*task, code, plot, record);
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
