#include "segsheet.h"

#include "seg.h"

#include "appfw/dialog.h"

namespace seg {

HWND CreateSegSheet(CSegProp&, HINSTANCE)
{
    return nullptr;
}
void RebuildSegSheet(HWND, CORIMG, int)
{
}
void RestoreSheetPlacement(HWND)
{
}
void InstallShiftHook(HWND)
{
}
void SavePropSettings(const CSegProp&)
{
}

} // namespace seg
