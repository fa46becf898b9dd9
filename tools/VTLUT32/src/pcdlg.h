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

// The pseudo-colour dialog's controls and menu commands.
enum PcDialogControl : int {
    kPcCount = 124,
    kPcLower = 128,
    kPcEditDivision = 129,
    kPcUpper = 131,
    kPcMenuSave = 132,
    kPcMenuLoad = 133,
    kPcDivisionBar = 403,
    kPcUpperText = 404,
    kPcLowerText = 405,
    kPcLevelBar = 406,
    kPcMenuArea = 501,
    kPcReset = 1000,
    kPcDefaults = 1007,
    kPcLastSettings = 1008,
    kPcSpreadList = 1050,
    kPcEditSpread = 1051,
};
// The division editor's controls.
enum PcEditorControl : int {
    kPeNumber = 440,
    kPeRed = 441,
    kPeGreen = 442,
    kPeBlue = 443,
    kPeRange = 444,
    kPeHighText = 1060,
    kPeLowText = 1061,
    kPeSwatch = 7106,
    kPeCountText = 7124,
};
// The colour-spread editor's controls.
enum PcSpreadControl : int {
    kPsStart = 1048,
    kPsEnd = 1049,
    kPsRgb = 1055,
    kPsHueDown = 1056,
    kPsHueUp = 1057,
    kPsChooseEnd = 1058,
    kPsChooseStart = 1059,
    kPsPreview = 406,
};

// The dialogs' captions (the tests find the dialogs by them).
inline constexpr const char* kPcCaption = "擬似ｶﾗｰ";
inline constexpr const char* kPcEditorCaption = "区分の編集";
inline constexpr const char* kPcSpreadCaption = "色の展開";

// For the tests (exported as PcDialogProbeForTest): the open dialog, its
// state, where it painted its bars last (client pixels) and the marker's
// top row; the module the division editor takes the colour editor from
// can be changed ("VTPICK32"; another name stands for a missing one).
struct PcDialogProbe {
    HWND dialog;
    PseudoColorState* state;
    RECT levelBar;
    RECT divisionBar;
    int markerTop;
    bool painted;
};

} // namespace vtlut

#endif // VTLUT32_PCDLG_H
