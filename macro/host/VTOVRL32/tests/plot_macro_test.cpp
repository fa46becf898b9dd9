// The plot commands called from BASIC macros run headless by the program:
// a whole plot from creation to destruction, and each command with good,
// too few and wrong arguments.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <string>

namespace plot_macro_test {

TEST(PlotMacro, PlotFromCreationToDestruction)
{
    const batch_run::Outcome o = batch_run::runMacro("Whole",
        "Sub Whole\r\n"
        " Dim y(0 To 3) As Integer\r\n"
        " Dim r(0 To 1) As Double\r\n"
        " Dim id As Integer\r\n"
        " y(0) = 5: y(1) = -3: y(2) = 9: y(3) = 2\r\n"
        " r(0) = -10: r(1) = 50\r\n"
        " id = VtPlotCreate(\"Profile\")\r\n"
        " Show \"id\", id\r\n"
        " Show \"data\", VtPlotData(id, 1, 0, y(0), 4)\r\n"
        " Show \"range\", VtPlotRange(id, 1, 5, 0, r(0))\r\n"
        " Show \"free\", VtPlotRange(id, 0, 5, 1, r(0))\r\n"
        " Show \"set\", VtPlotSet(id, \"title=Counts, grid=off, line, x tics=5\")\r\n"
        " Show \"show\", VtPlotShow(id, 1)\r\n"
        " Show \"update\", VtPlotUpdate(id)\r\n"
        " Show \"hide\", VtPlotShow(id, 0)\r\n"
        " Show \"destroy\", VtPlotDestroy(id)\r\n"
        " Show \"next\", VtPlotCreate(\"Second\")\r\n"
        "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "id 1\ndata 0\nrange 0\nfree 0\nset 0\nshow 0\nupdate 0\nhide 0\ndestroy 0\nnext 2\n") << o.err;
}

TEST(PlotMacro, CommandsWithGoodTooFewAndWrongArguments)
{
    struct Case {
        const char* name;
        const char* call;
        int status;
        const char* out; // printed by the macro, empty when it cannot run
        const char* err; // a part of the error output, empty for none
    };
    const Case cases[] = {
        {"CreateGood", "VtPlotCreate(\"T\")", 0, "v 1\n", ""},
        {"CreateTooFew", "VtPlotCreate()", 3, "", "Argument not optional"},
        // Errors of the plot functions reach only their direct callers.
        {"SetUnknownId", "VtPlotSet(7, \"grid\")", 0, "v 0\n", ""},
        {"SetTooFew", "VtPlotSet(1)", 3, "", "Argument not optional"},
        {"ShowWrongType", "VtPlotShow(\"x\", 1)", 3, "", "Type mismatch"},
        {"ShowUnknownId", "VtPlotShow(3, 1)", 0, "v 0\n", ""},
        {"UpdateTooFew", "VtPlotUpdate()", 3, "", "Argument not optional"},
        {"DestroyUnknownId", "VtPlotDestroy(-5)", 0, "v 0\n", ""},
        {"DestroyWrongType", "VtPlotDestroy(\"one\")", 3, "", "Type mismatch"},
        // Data types outside the table are refused before any request.
        {"DataBadType", "VtPlotData(1, 1, 9, 0, 4)", 0, "v -7\n",
            "Vistrel Prime: VtPlotData: the data type is not 0 to 5 (-7)\n"},
        // A negative count, of a plot that exists or not, is refused before
        // any request.
        {"DataNegativeCount", "VtPlotData(VtPlotCreate(\"T\"), 1, 0, y(0), -1)", 0, "v -7\n",
            "Vistrel Prime: VtPlotData: the number of values is negative (-7)\n"},
        {"DataMostNegativeCount", "VtPlotData(1, 1, 2, y(0), -32768)", 0, "v -7\n",
            "Vistrel Prime: VtPlotData: the number of values is negative (-7)\n"},
        // An array shorter than the count is refused by the host.
        {"DataArrayTooSmall", "VtPlotData(VtPlotCreate(\"T\"), 1, 0, y(0), 100)", 0, "v -7\n", "too small"},
        {"DataTooFew", "VtPlotData(1, 1, 0)", 3, "", "Argument not optional"},
        {"RangeBadType", "VtPlotRange(1, 0, 7, 0, 0)", 0, "v -7\n",
            "Vistrel Prime: VtPlotRange: the data type is not 0 to 5 (-7)\n"},
        {"RangeTooFew", "VtPlotRange(1, 0, 5)", 3, "", "Argument not optional"},
    };
    for (const Case& c : cases) {
        const batch_run::Outcome o = batch_run::runMacro(c.name,
            std::string("Sub ") + c.name + "\r\n Dim y(0 To 3) As Integer\r\n Show \"v\", " + c.call
                + "\r\nEnd Sub\r\n");
        EXPECT_EQ(o.status, c.status) << c.name << "\n" << o.err;
        EXPECT_EQ(o.out, c.out) << c.name << "\n" << o.err;
        if (*c.err) {
            EXPECT_NE(o.err.find(c.err), std::string::npos) << c.name << "\n" << o.err;
        }
        // A refusal of the macro library is said once.
        if (std::string(c.err).rfind("Vistrel Prime:", 0) == 0) {
            EXPECT_EQ(batch_run::occurrences(o.err, c.err), 1u) << c.name << "\n" << o.err;
        }
    }
}

} // namespace plot_macro_test
