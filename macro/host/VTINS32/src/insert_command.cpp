// MacroInsertCommand: the commands of the Insert submenu.  The dialogs live
// in files of their own; the commands answered by a message box or a prompt
// are here.
#include "insert_internal.h"
#include "statements.h"
#include "vtins32.h"

#include "ksedit.h"
#include "kspfx/tool.h"
#include "vtproto/appmsg.h"

#include <algorithm>
#include <vector>

// The string prompt of the macro command library (macro command
// VtStGetString): 1 OK with the text in destination, 0 Cancel, -1 no dialog.
VT_EXPORT LONG VtStGetString(const char* prompt, char* destination, LONG length);

namespace vtins {

namespace {

constexpr LONG kCommentLength = 125;

LONG insertBreakpoint(HWND window)
{
    const int answer = MessageBox(window, insertText(1), "Stop", MB_ICONQUESTION | MB_YESNO);
    if (answer != IDYES)
        return answer;
    return sendStatement(window, MACRO_KIND_PLAIN, "Stop");
}

LONG insertComment(HWND window)
{
    // One byte more than the limit leaves room for the terminating NUL: 125 characters need 126
    // bytes.
    char comment[kCommentLength + 1] = "";
    const LONG answer = VtStGetString(insertText(6), comment, kCommentLength);
    // Cancel (0) and a prompt that could not be shown (-1) go back unchanged, and nothing is
    // recorded.
    if (answer != 1)
        return answer;
    return sendStatement(window, MACRO_KIND_PLAIN, commentLine(comment));
}

LONG insertRedrawOff(HWND window)
{
    // The same text is the caption of the box and the recorded statement, so the user sees exactly
    // what will be added.
    static const char kStatement[] = "VtAppUpdateDoc(DOCSEL_NONE)";
    const std::string text = std::string(insertText(8)) + insertText(10);
    const int answer = MessageBox(window, text.c_str(), kStatement, MB_ICONWARNING | MB_OKCANCEL);
    if (answer != IDOK)
        return answer;
    return sendStatement(window, MACRO_KIND_RESULT, kStatement);
}

LONG insertRedrawOn(HWND window)
{
    static const char kStatement[] = "VtAppUpdateDoc(DOCSEL_ALL)";
    // The box has only an OK button, so its answer is ignored and the statement is recorded
    // however it is closed.
    MessageBox(window, insertText(9), kStatement, MB_OK);
    return sendStatement(window, MACRO_KIND_RESULT, kStatement);
}

} // namespace

HINSTANCE ownModule()
{
    // The function's own address lies in this library, which finds the library's module and not
    // that of the program that loaded it.
    return vtsysModuleFromAddress(reinterpret_cast<const void*>(&ownModule));
}

std::string controlText(HWND dialog, int id, int limit)
{
    // A negative limit counts as 0, so the buffer holds at least the NUL. With a limit of 32 it
    // has 33 bytes, and longer text is cut to 32.
    std::vector<char> text(static_cast<size_t>(std::max(limit, 0)) + 1, '\0');
    GetDlgItemText(dialog, id, text.data(), static_cast<int>(text.size()));
    return text.data();
}

LONG sendStatement(HWND window, int kind, const std::string& statement)
{
    return static_cast<LONG>(pfx::Record(window, statement, kind));
}

} // namespace vtins

PFX_EXPORT_VOID(MacroInsertResetChoices, (), ())
{
    vtins::resetKeptChoices();
}

PFX_EXPORT(LONG, MacroInsertCommand, (HWND mainWindow, UINT command), (mainWindow, command), 0)
{
    // This comes before any dialog is opened, since a template with fields of KSEDIT_CLASS can
    // only be created once that class exists.
    LoadKSEdit();
    switch (command) {
    case IDM_INSERT_RUN:
        return vtins::runProgramDialog(mainWindow);
    case IDM_INSERT_MENUSELECT:
        return vtins::runMenuSelectDialog(mainWindow);
    case IDM_INSERT_STOP:
        return vtins::runMessageDialog(mainWindow, false);
    case IDM_INSERT_PAUSE:
        return vtins::runMessageDialog(mainWindow, true);
    case IDM_INSERT_DELAY:
        return vtins::runDelayDialog(mainWindow);
    case IDM_INSERT_BREAKPOINT:
        return vtins::insertBreakpoint(mainWindow);
    case IDM_INSERT_COMMENT:
        return vtins::insertComment(mainWindow);
    case IDM_INSERT_REDRAW_OFF:
        return vtins::insertRedrawOff(mainWindow);
    case IDM_INSERT_REDRAW_ON:
        return vtins::insertRedrawOn(mainWindow);
    default:
        // The cast comes before the subtraction, so a command below the range gives a negative
        // number and does not wrap: 6050 answers 50, 5999 answers -1.
        return static_cast<LONG>(command) - MACRO_INSERT_FIRST;
    }
}
