// The pseudo-colour dialogs.
#include "pcdlg.h"

namespace vtlut {

int PseudoColorToolCommand(const pfx::MenuCall&)
{
    return -1;
}

HWND PcDialogWindow()
{
    return nullptr;
}

PseudoColorState* PcDialogState()
{
    return nullptr;
}

void PcDialogRunLoad()
{
}

void PcDialogRunSave()
{
}

void PcDialogEnd(bool)
{
}

void PcDialogRefresh(const PseudoColorState*)
{
}

void PcDialogEnableSpreadEdit(bool)
{
}

} // namespace vtlut
