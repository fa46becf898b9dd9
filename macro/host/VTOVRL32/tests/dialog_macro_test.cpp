// Dialogs built by BASIC macros run headless by the program: each export
// called with good, too-small and wrong arguments, a modal dialog taking its
// first push button at once, and the values read after it closed.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DialogMacro, BatchMacroBuildsReadsAndDestroysDialogs)
{
    const batch_run::Outcome o = batch_run::runMacro("Main",
        "Sub Main\r\n"
        " Dim dlg As Integer, other As Integer, k As Integer, r As VtRectangle\r\n"
        " dlg = VtDlgCreate(\"Batch\")\r\n"
        " Show \"created\", IIf(dlg > 0, 1, 0)\r\n"
        " Show \"button\", VtDlgInsert(dlg, \"button [ok] 10,60,40,14\", \"OK\", \"\")\r\n"
        " Show \"cancel\", VtDlgInsert(dlg, \"button [cancel] 60,60,40,14\", \"Cancel\", \"\")\r\n"
        " Show \"check\", VtDlgInsert(dlg, \"check [keep] 10,10,80,10\", \"Keep\", \"1\")\r\n"
        " Show \"text\", VtDlgInsert(dlg, \"text 10,30,80,12\", \"hello\", \"\")\r\n"
        " Show \"sysmenu\", VtDlgInsert(dlg, \"sysmenu [quit]\", \"\", \"\") - dlg\r\n"
        " Show \"unknown kind\", VtDlgInsert(dlg, \"knob 1,1,1,1\", \"\", \"\")\r\n"
        " Show \"no dialog\", VtDlgInsert(dlg + 100, \"button 1,1,1,1\", \"x\", \"\")\r\n"
        " r.Left = 0: r.Top = 0: r.Right = -1: r.Bottom = 0\r\n"
        " Show \"modal\", VtDlgShow(dlg, 0, r)\r\n"
        " Show \"get check\", VtDlgGet(dlg, 3, 2, k)\r\n"
        " Show \"check state\", k\r\n"
        " Show \"get length\", VtDlgGet(dlg, 4, 0, k)\r\n"
        " Show \"text length\", k\r\n"
        " Dim s As String * 8\r\n"
        " Show \"get text\", VtDlgGet(dlg, 4, 3, s)\r\n"
        " Print \"text [\" & Left$(s, InStr(s, Chr$(0)) - 1) & \"]\"\r\n"
        " Show \"no control\", VtDlgGet(dlg, 9, 2, k)\r\n"
        " Show \"set closed\", VtDlgSet(dlg, 3, 0, k)\r\n"
        " Show \"destroy\", VtDlgDestroy(dlg)\r\n"
        " Show \"destroy again\", VtDlgDestroy(dlg)\r\n"
        " Show \"get destroyed\", VtDlgGet(dlg, 3, 2, k)\r\n"
        " other = VtDlgCreate(\"Modeless\")\r\n"
        " Show \"label\", VtDlgInsert(other, \"label 4,4,60,10\", \"Before\", \"\")\r\n"
        " Show \"modeless\", VtDlgShow(other, 1, r) - other\r\n"
        " Show \"shown again\", VtDlgShow(other, 1, r)\r\n"
        " Show \"late control\", VtDlgInsert(other, \"button 1,1,1,1\", \"x\", \"\")\r\n"
        " Show \"set label\", VtDlgSet(other, 1, 0, \"After\")\r\n"
        " s = String$(8, \"x\")\r\n"
        " Show \"get label\", VtDlgGet(other, 1, 8, s)\r\n"
        " Print \"label [\" & Left$(s, InStr(s, Chr$(0)) - 1) & \"]\"\r\n"
        " Show \"destroy modeless\", VtDlgDestroy(other)\r\n"
        "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    // The expected lines follow the rules of the dialogs: ids are positions
    // plus one, the system menu answers the dialog id and takes no slot, a
    // modal dialog nobody can answer ends with its first push button.
    EXPECT_EQ(o.out,
        "created 1\n"
        "button 1\n"
        "cancel 2\n"
        "check 3\n"
        "text 4\n"
        "sysmenu 0\n"
        "unknown kind -7\n"
        "no dialog -2\n"
        "modal 1\n"
        "get check 0\n"
        "check state 1\n"
        "get length 0\n"
        "text length 5\n"
        "get text 0\n"
        "text [he]\n"
        "no control -2\n"
        "set closed -2\n"
        "destroy 0\n"
        "destroy again -2\n"
        "get destroyed -2\n"
        "label 1\n"
        "modeless 0\n"
        "shown again -5\n"
        "late control -5\n"
        "set label 0\n"
        "get label 0\n"
        "label [After]\n"
        "destroy modeless 0\n")
        << o.err;
}

} // namespace
