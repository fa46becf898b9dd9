// The save dialog of the histogram window's file commands: the file dialog
// with the header, legend and X-axis boxes of the file output.
#ifndef VTHIST32_SAVEDLG_H
#define VTHIST32_SAVEDLG_H

#include "graphwin/savedlg.h"

#include <vtsys/windows.h>

#include <string>

namespace vthist {

struct HistoWindow;
class HistoTask;

// The boxes of the save dialog's template "SaveTemplate".
enum SaveDialogControl : int {
    kHeaderBox = 1313,
    kLegendBox = 1314,
    kXAxisBox = 1315,
};

// What the save dialog answers.
using graphwin::SaveOutcome;

// Menus 1002, 1005 (save or append the data) and 1006, 1007 (the
// statistics): the save dialog on the remembered folder and name of that
// kind of file, the histogram window disabled meanwhile.  After OK the
// folder and name are remembered, the file-output bits are those the boxes
// show, the file is written and its statement recorded.  Cancel changes
// nothing.
SaveOutcome SaveHistogramWithDialog(HistoTask& task, HistoWindow& record, int command);

} // namespace vthist

// The hook of the save dialog: the boxes show and change the file-output
// bits the dialog was opened with.
VT_EXPORT UINT_PTR CALLBACK dlgFileHistoOptions(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif // VTHIST32_SAVEDLG_H
