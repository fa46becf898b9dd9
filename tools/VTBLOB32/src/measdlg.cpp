// The measurement dialog (enabled measurements and their filter ranges) and
// the choice of the measurement shown in labels.
#include "blob.h"

namespace blob {

void RunMeasurementDialog(HWND, int)
{
}
int ChooseLabelMeasurement(HWND)
{
    return -1;
}

} // namespace blob

VT_EXPORT INT_PTR CALLBACK dlgEnableMeasurements(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}
VT_EXPORT INT_PTR CALLBACK dlgMeasDisplay(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}
