// The variable name dialog of a column: the name under which expressions
// of user-defined measurements refer to it.
#ifndef VTDATA32_VARNAMEDIALOG_H
#define VTDATA32_VARNAMEDIALOG_H

#include "collector.h"

namespace vtdata {

// Control ids of the dialog.
enum VariableNameControl : int {
    kIdVarMeasurement = 1229,
    kIdVarName = 1041,
};

// The dialog over `owner`, modal, for `column`: on OK with a name other
// than its variable name now, the column's variable name becomes the text
// (an empty one makes the name derived again) and the change is recorded.
// IDOK or IDCANCEL.
INT_PTR ShowVariableNameDialog(CollectorTask& task, HWND owner, MeasurementEntry& column);

} // namespace vtdata

#endif // VTDATA32_VARNAMEDIALOG_H
