// Run external program (dialog 101): the program, how the macro goes on and
// how the program runs, recorded as VtAppRun.
#include "dialog_common.h"
#include "insert_internal.h"
#include "statements.h"

#include "vtfile32.h"
#include "vtproto/appmsg.h"
#include "vtutil/resources.h"

#include <cstdio>

namespace vtins {

namespace {

// Asks for a program and how to run it. Opening sets the buttons from keptChoices().run, and every
// click on an option writes straight back to it, so the options outlast a Cancel. The path is
// different: Browse or typing changes only the edit field, which is read once, at Insert, and not
// kept. Insert then passes the path and the kept options to runStatement and sends the result to
// the dialog's parent.
enum : int {
    kDialogId = 101,
    kProgram = 101,
    kBrowse = 103,
    kContinueAtStart = 106,
    kContinueAtEnd = 107,
    kEndWithApp = 108,
    kMinimized = 109,
};

constexpr int kProgramLength = 127;

using namespace vtutil::styles;

// WS_GROUP on the first radio button and again on the check box after the second marks where the
// radio group begins and ends, so the arrow keys stay within those two.
const VtDlgItem kItems[] = {
    {-1, "STATIC", "Program to run:", WS_VISIBLE | SS_LEFT, 0, 8, 8, 200, 10},
    {kProgram, "EDIT", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 8, 20, 186, 13},
    {kBrowse, "BUTTON", "&Browse...", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 198, 19, 50, 14},
    {kContinueAtStart, "BUTTON", "Continue the macro once the program has &started", kRadio | WS_GROUP, 0, 16, 50, 226,
        10},
    {kContinueAtEnd, "BUTTON", "Continue the macro when the program has &ended", kRadio, 0, 16, 62, 226, 10},
    {kEndWithApp, "BUTTON", "End the program when the &application ends", kCheck | WS_GROUP, 0, 8, 84, 240, 10},
    {kMinimized, "BUTTON", "Run &minimized", kCheck, 0, 8, 96, 240, 10},
    {IDOK, "BUTTON", "&Insert", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON | WS_GROUP, 0, 142, 116, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 198, 116, 50, 14},
    // The frame comes last: below the buttons it surrounds.
    {-1, "BUTTON", "The macro", WS_VISIBLE | BS_GROUPBOX, 0, 8, 38, 240, 40},
};

const VtDlgTemplate kTemplate = {nullptr, kDialogId, "Run Program", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0, 0, 256, 138, kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

void browse(HWND dialog)
{
    char folder[MAX_PATH] = "";
    char name[MAX_PATH] = "";
    // Programs here carry no extension: every file is offered.
    static const char kFilter[] = "Programs\0*\0";
    // A cancelled or failed choice, or one without a file name, leaves the path already in the
    // field untouched.
    if (FileDlg(GetParent(dialog), folder, name, insertText(3), kFilter, FILEDLG_OPEN) <= 0 || !name[0])
        return;
    // Room for two full MAX_PATH buffers, the slash and the terminator, so joining folder and name
    // cannot cut the path.
    char path[2 * MAX_PATH + 2];
    std::snprintf(path, sizeof path, "%s/%s", folder, name);
    SetDlgItemText(dialog, kProgram, path);
}

class RunProgramDialog final : public InsertDialog {
public:
    void initialise(HWND dialog) override
    {
        const RunChoices& run = keptChoices().run;
        SendDlgItemMessage(dialog, kProgram, EM_LIMITTEXT, kProgramLength, 0);
        CheckRadioButton(dialog, kContinueAtStart, kContinueAtEnd, run.waitForEnd ? kContinueAtEnd : kContinueAtStart);
        CheckDlgButton(dialog, kEndWithApp, run.endWithApp ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, kMinimized, run.minimized ? BST_CHECKED : BST_UNCHECKED);
    }

    // Returns true for notifications other than clicks, such as those the edit field sends while
    // the user types, and false for clicks on ids it does not know, Insert and Cancel among them.
    bool command(HWND dialog, int id, int code, LPARAM /*control*/) override
    {
        // Only clicks count, Insert and Cancel included.
        if (code != BN_CLICKED)
            return true;
        RunChoices& run = keptChoices().run;
        switch (id) {
        case kBrowse:
            browse(dialog);
            return true;
        case kContinueAtStart:
        case kContinueAtEnd:
            // Only the button that ends up checked decides. For example, a checked
            // kContinueAtStart sets waitForEnd to false.
            if (IsDlgButtonChecked(dialog, id) == BST_CHECKED)
                run.waitForEnd = id == kContinueAtEnd;
            return true;
        case kEndWithApp:
            // Flips the kept flag instead of reading the box. The two stay in step because
            // initialise drew the box from this same flag; setting the box from code without a
            // click would part them.
            run.endWithApp = !run.endWithApp;
            return true;
        case kMinimized:
            run.minimized = !run.minimized;
            return true;
        default:
            return false;
        }
    }

    // The options need no reading here, as each click has already stored them.
    bool insert(HWND dialog) override
    {
        sendStatement(GetParent(dialog), MACRO_KIND_RESULT,
            runStatement(controlText(dialog, kProgram, kProgramLength), keptChoices().run));
        return true;
    }
};

} // namespace

LONG runProgramDialog(HWND window)
{
    RunProgramDialog dialog;
    return runInsertDialog(window, kTemplate, dialog);
}

} // namespace vtins
