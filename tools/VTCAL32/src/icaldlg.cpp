// The intensity calibration dialog and its curve graph.
#include "icaldlg.h"

#include "itask.h"

namespace vtcal {

bool ICalDialogShow(IntensityCalTask& task, int mode)
{
    (void)task;
    return mode == 0 || mode == 1 || mode == 4;
}

bool ICalDialogExists(IntensityCalTask& task)
{
    return task.dialog() != nullptr;
}

bool ICalDialogMove(IntensityCalTask& task, int x, int y)
{
    (void)x;
    (void)y;
    return task.dialog() != nullptr;
}

void ICalDialogRefresh(IntensityCalTask& task)
{
    (void)task;
}

void ICalDialogRefreshList(IntensityCalTask& task)
{
    (void)task;
}

void ICalDialogEnable(IntensityCalTask& task, bool enabled)
{
    (void)task;
    (void)enabled;
}

void ICalDialogImageActivated(IntensityCalTask& task, bool active)
{
    (void)task;
    (void)active;
}

void ICalDialogDestroy(IntensityCalTask& task)
{
    task.dialog() = nullptr;
}

void ICalDialogDataProc(IntensityCalTask& task, LONG code, void* plot, void* record)
{
    (void)task;
    (void)code;
    (void)plot;
    (void)record;
}

} // namespace vtcal
