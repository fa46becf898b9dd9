// The contrast dialog.
#include "lutdlg.h"

#include "curveedit.h"

namespace vtlut {

void ShowLutDialog(ContrastToolState&)
{
}

void CloseLutDialog(ContrastToolState& state)
{
    if (state.dialog && IsWindow(state.dialog))
        DestroyWindow(state.dialog);
    state.dialog = nullptr;
}

void LutDialogValuesFromRecord(ContrastToolState&)
{
}
void LutDialogEnable(ContrastToolState&, bool)
{
}
void LutDialogGridBox(ContrastToolState&)
{
}
void LutDialogCurveList(ContrastToolState&)
{
}
void LutDialogPointFields(ContrastToolState&)
{
}
void LutDialogPixelReadout(ContrastToolState&, bool)
{
}
void LutDialogClearGrid(ContrastToolState&)
{
}
void LutDialogFullSize(ContrastToolState&)
{
}

} // namespace vtlut

// The dialog procedure of the contrast dialog.
PFX_DIALOG_PROC(LutMainDlg)
{
    (void)dialog;
    (void)message;
    (void)wParam;
    (void)lParam;
    return FALSE;
}

// The before/after buttons' procedure.
PFX_DIALOG_PROC(LutShowModeProc)
{
    (void)dialog;
    (void)message;
    (void)wParam;
    (void)lParam;
    return FALSE;
}
