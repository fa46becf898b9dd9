// The procedure every dialog of the insert tool runs on: Insert sends the
// statement and ends the dialog with 1, Cancel and the close box end it with
// 0; what sets one dialog apart is in an InsertDialog.
#ifndef VTINS32_DIALOG_COMMON_H
#define VTINS32_DIALOG_COMMON_H

#include "vtsys/windows.h"

namespace vtins {

class InsertDialog {
public:
    InsertDialog() = default;
    InsertDialog(const InsertDialog&) = delete;
    InsertDialog& operator=(const InsertDialog&) = delete;
    virtual ~InsertDialog() = default;

    // WM_INITDIALOG: the controls show the kept choices.
    virtual void initialise(HWND dialog) = 0;
    // A command, before Insert and Cancel are looked at: true when the
    // dialog took it.
    virtual bool command(HWND dialog, int id, int code, LPARAM control);
    // Insert: sends the statement; false keeps the dialog open.
    virtual bool insert(HWND dialog) = 0;
    // WM_DESTROY.
    virtual void destroy(HWND dialog);
};

// Shows the dialog of the template over the window: 1 Insert (the statement
// was sent), 0 Cancel.
LONG runInsertDialog(HWND window, const VtDlgTemplate& dialogTemplate, InsertDialog& dialog);

// A number field of the edit control library: its range and value.
void setNumber(HWND dialog, int id, double low, double high, double value);
double number(HWND dialog, int id);

} // namespace vtins

#endif
