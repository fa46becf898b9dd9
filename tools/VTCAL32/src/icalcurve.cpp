// The free-form curve editor.
#include "icalcurve.h"

#include "itask.h"

namespace vtcal {

bool ICalCurveEditorRun(IntensityCalTask& task, HWND owner)
{
    (void)task;
    (void)owner;
    return false;
}

} // namespace vtcal
