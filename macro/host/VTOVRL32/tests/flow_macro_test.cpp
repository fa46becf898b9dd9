// One batch macro through the three services, run headless by the program:
// a dialog asks which row to plot (nobody answers: its first push button
// ends it with the value it was given), a line marks that row on the
// image, and the row's pixels become a plot whose settings apply.  The
// program exits 0 with every answer as the rules give it.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(OverlayFlow, ADialogChoosesARowThatIsMarkedAndPlottedHeadless)
{
    const batch_run::Outcome o = batch_run::runMacro("Flow",
        "Sub Flow()\r\n"
        " Dim doc As Long, h As Long, i As Integer, rc As Long, total As Long\r\n"
        " Dim rect(0 To 3) As Long, area(0 To 99) As Integer, row(0 To 49) As Integer\r\n"
        " Dim dlg As Integer, r As VtRectangle, s As String * 8, pts(0 To 3) As Long\r\n"
        " Dim plot As Integer, n As Integer, chosen As Integer\r\n"
        " doc = VtWsCreate(50, 2, 72, IMC_GRAY)\r\n"
        " rect(0) = 0: rect(1) = 0: rect(2) = 49: rect(3) = 1\r\n"
        // Row 0 is dark; row 1 rises by 3 from 0 to 147.
        " For i = 0 To 49: area(i) = 0: area(50 + i) = 3 * i: Next i\r\n"
        " Show \"put\", VtDocPutArea(doc, rect(0), area(0), 2)\r\n"
        " dlg = VtDlgCreate(\"Profile\")\r\n"
        " Show \"edit\", VtDlgInsert(dlg, \"text [row] 10,10,40,12\", \"1\", \"\")\r\n"
        " Show \"ok\", VtDlgInsert(dlg, \"button [ok] 10,30,40,14\", \"OK\", \"\")\r\n"
        " r.Left = 0: r.Top = 0: r.Right = -1: r.Bottom = 0\r\n"
        " Show \"modal\", VtDlgShow(dlg, 0, r)\r\n"
        " Show \"get\", VtDlgGet(dlg, 1, 8, s)\r\n"
        " chosen = Val(Left$(s, InStr(s, Chr$(0)) - 1))\r\n"
        " Show \"chosen\", chosen\r\n"
        " Show \"destroy\", VtDlgDestroy(dlg)\r\n"
        " pts(0) = 0: pts(1) = chosen: pts(2) = 49: pts(3) = chosen\r\n"
        " Show \"line\", VtDraw(pts(0), 2, 0)\r\n"
        " Show \"get\", VtDrawGet(100, 0, n)\r\n"
        " Show \"points\", n\r\n"
        " h = VtDocOpenVri(doc, 1, rect(0))\r\n"
        " Show \"read\", VtDocGetLine(h, chosen, row(0))\r\n"
        " rc = VtDocCloseVri(h)\r\n"
        " total = 0\r\n"
        " For i = 0 To 49: total = total + row(i): Next i\r\n"
        " Show \"total\", total\r\n"
        " plot = VtPlotCreate(\"Row profile\")\r\n"
        " Show \"plot\", IIf(plot > 0, 1, 0)\r\n"
        " Show \"data\", VtPlotData(plot, 1, 0, row(0), 50)\r\n"
        " Show \"set\", VtPlotSet(plot, \"title=Counts, grid=off, line, x tics=5\")\r\n"
        " Show \"show\", VtPlotShow(plot, 1)\r\n"
        " Show \"gone\", VtPlotDestroy(plot)\r\n"
        " Show \"cleared\", VtDrawClear(-1)\r\n"
        " Show \"after\", VtDrawGet(100, 0, n)\r\n"
        "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    // The first push button is control 2; drawing 0 is the line of two
    // points; 3 x (0 + 1 + ... + 49) = 3 x 1225 along row 1; once cleared
    // drawing 0 is unknown (-1).
    EXPECT_EQ(o.out,
        "put 0\nedit 1\nok 2\nmodal 2\nget 0\nchosen 1\ndestroy 0\nline 0\nget 0\npoints 2\nread 0\n"
        "total 3675\nplot 1\ndata 0\nset 0\nshow 0\ngone 0\ncleared 0\nafter -1\n")
        << o.err;
}

} // namespace
