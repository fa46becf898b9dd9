// Pseudo-colour areas: how much of the active image's area of interest
// falls into each division, the area table (tab-separated text in a file,
// on the clipboard or sent to a spreadsheet), the command VtPcSaveData and
// the area statistics window opened from the pseudo-colour dialog.
//
// A table that cannot be written is said in words (a message box, or the
// error output while a macro runs) and answered with a negative code; it
// leaves an existing file as it was and records nothing.
#ifndef VTLUT32_PCAREA_H
#define VTLUT32_PCAREA_H

#include "areatable.h"
#include "pcmodel.h"

#include <string>

namespace vtlut {

// The tool-wide output options of area tables (titles on, division numbers
// on, statistics off when the library is loaded), shared by the statistics
// window and VtPcSaveData.
AreaOutputOptions& AreaTableOptions();

// The areas, percentages and statistics of the first `divisions` divisions
// of `state` measured on the active image of `mainWindow` (its area of
// interest, in its calibrated unit); through the image's display range when
// the state's range is in use.  False, with the state as it was, without an
// active image or memory.
bool ComputeDivisionAreas(HWND mainWindow, PseudoColorState& state, int divisions);

// The area table of the state with the tool's options (a decimal comma
// when the settings of `mainWindow` ask for one).
std::string AreaTableTextOf(HWND mainWindow, const PseudoColorState& state);

// The table into the file at `path` (after its content with `append`),
// through a temporary file renamed over it: 0, or -3008 after saying why
// over `owner`.
int WriteAreaTable(HWND mainWindow, HWND owner, bool append, const PseudoColorState& state, const std::string& path);
// Saves or appends the table, asking for the file when `path` is null or
// empty, and records the VtPcSaveData statement that repeats it: 0, -12
// when the user cancelled, -3008 when it could not be written (nothing
// recorded).
int SaveAreaTable(HWND mainWindow, HWND owner, bool append, const char* path, const PseudoColorState& state);
// The table as text on the clipboard, through a temporary file in the
// user's data folder: 0, or -3008 after saying why.
int CopyAreaTableToClipboard(HWND mainWindow, HWND owner, const PseudoColorState& state);

// VtPcSaveData (20560): (file name, flags).  The command's answer.
LONG PcSaveDataCommand(const MacroCall& call);

// The area statistics window over `owner` (the pseudo-colour dialog) for
// the dialog's state (its mainWindow set), modal: 0 once it closed, -7
// when one is open already.
int ShowAreaStatistics(HWND owner, PseudoColorState& state);

} // namespace vtlut

#endif // VTLUT32_PCAREA_H
