// The pseudo-colour dialogs: the pseudo-colour dialog (136) with its
// division editor (135) and colour-spread editor (1050).  While the
// pseudo-colour dialog is open the macro commands act on it through the
// functions below; only one can be open in the process.
#ifndef VTLUT32_PCDLG_H
#define VTLUT32_PCDLG_H

#include "kspfx/tool.h"
#include "pcmodel.h"

namespace vtlut {

// The tool commands 201-299 of InterfaceFunction (201 runs the dialog
// modally): the command's answer.
int PseudoColorToolCommand(const pfx::MenuCall& call);

// The open pseudo-colour dialog, null while none is open.
HWND PcDialogWindow();
// The dialog's pseudo-colour (its state), null while none is open.
PseudoColorState* PcDialogState();
// The dialog's Load and Save menu commands, as the user would run them
// (the file dialog asks for the file).
void PcDialogRunLoad();
void PcDialogRunSave();
// Ends the dialog as its Cancel button (ok false) or OK button would.
void PcDialogEnd(bool ok);
// The dialog's controls shown again from its state; with `from`, the
// state's model (count, limits, boundaries, colours, spread) taken from
// `from` first.
void PcDialogRefresh(const PseudoColorState* from = nullptr);
// The spread-edit button enabled or disabled.
void PcDialogEnableSpreadEdit(bool enable);

} // namespace vtlut

#endif // VTLUT32_PCDLG_H
