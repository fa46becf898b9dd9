// Pseudo-colour areas: how much of the active image's area of interest
// falls into each division, the area table (tab-separated text in a file,
// on the clipboard or sent to a spreadsheet), the command VtPcSaveData and
// the area statistics window opened from the pseudo-colour dialog.
#ifndef VTLUT32_PCAREA_H
#define VTLUT32_PCAREA_H

#include "pcmodel.h"

namespace vtlut {

// VtPcSaveData (20560): (file name, flags).  The command's answer.
LONG PcSaveDataCommand(const MacroCall& call);

// The area statistics window over `owner` (the pseudo-colour dialog) for
// the dialog's state, modal.  Its answer (-5 while the window is missing).
int ShowAreaStatistics(HWND owner, PseudoColorState& state);

} // namespace vtlut

#endif // VTLUT32_PCAREA_H
