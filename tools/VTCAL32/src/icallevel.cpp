// The level pickers and the optical density dialog.
#include "icallevel.h"

#include "itask.h"

namespace vtcal {

bool ICalLevelPickerMouse(IntensityCalTask& task, HWND window, UINT event, WPARAM wParam, LPARAM lParam)
{
    (void)task;
    (void)window;
    (void)event;
    (void)wParam;
    (void)lParam;
    return false;
}

bool ICalOpticalDensityRun(IntensityCalTask& task, HWND owner)
{
    (void)task;
    (void)owner;
    return false;
}

} // namespace vtcal
