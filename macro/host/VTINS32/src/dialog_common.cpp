// The procedure the insert dialogs share and their number fields.
#include "dialog_common.h"
#include "insert_internal.h"

#include "ksedit.h"

namespace vtins {

namespace {

INT_PTR CALLBACK insertDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The dialog travels as the parameter of WM_INITDIALOG and then as the
    // window's data; nothing comes before it.
    if (message == WM_INITDIALOG)
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
    // Until the pointer is stored this reads as null, and the message is left to the default
    // handling.
    auto* self = reinterpret_cast<InsertDialog*>(GetWindowLongPtr(dialog, DWLP_USER));
    if (!self)
        return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        self->initialise(dialog);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // The dialog is asked first, so an override that returns true for IDOK or IDCANCEL also
        // takes over ending the dialog.
        if (self->command(dialog, id, HIWORD(wParam), lParam))
            return TRUE;
        switch (id) {
        case IDOK:
            if (self->insert(dialog))
                EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
        }
    }
    // The close box does not pass through command(), so an override that watches for IDCANCEL is
    // not told of it.
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    case WM_DESTROY:
        // The object is still alive here, because the modal call in runInsertDialog has not
        // returned yet; this runs after Insert and after Cancel.
        self->destroy(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

bool InsertDialog::command(HWND /*dialog*/, int /*id*/, int /*code*/, LPARAM /*control*/)
{
    return false;
}

void InsertDialog::destroy(HWND /*dialog*/)
{
}

LONG runInsertDialog(HWND window, const VtDlgTemplate& dialogTemplate, InsertDialog& dialog)
{
    const INT_PTR result = DialogBoxIndirectParam(
        ownModule(), &dialogTemplate, window, &insertDialogProc, reinterpret_cast<LPARAM>(&dialog));
    // DialogBoxIndirectParam gives -1 when the dialog cannot be created; that becomes 0 too, so
    // callers cannot tell it from Cancel.
    return result == 1 ? 1 : 0;
}

void setNumber(HWND dialog, int id, double low, double high, double value)
{
    // The messages carry addresses of the parameters, which works because SendDlgItemMessage
    // returns only after the control has handled them.
    SendDlgItemMessage(dialog, id, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&low));
    SendDlgItemMessage(dialog, id, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&high));
    SendDlgItemMessage(dialog, id, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
}

double number(HWND dialog, int id)
{
    return KseValue(dialog, id);
}

} // namespace vtins
