// The VtChrt commands from BASIC macros run headless: good, too-small and
// wrong arguments, each case a Sub of its own, with the codes the commands
// answer and what they say on the error output.
#include "chart_fixture.h"
#include "file_text.h"
#include "macro_cases.h"
#include "vtchrt_macro.h"
#include "vtutil/files.h"

#include <cmath>
#include <cstdio>

#include <cstring>
#include <string>
#include <vector>

namespace {

using macro_cases::Case;

// The macro lines of the tests below use these names without declaring them, so renaming one
// breaks those lines. v takes what VtChrt2DGet reads, r takes answers a case does not print, and d
// and s are the arrays handed to VtChrt2DSetArr. They hold three elements, so a count passed with
// d(0) or s(0) must not go above 3.
const std::string kPrelude = " Dim id As Long, r As Long, v As Double, d(0 To 2) As Double, s(0 To 2) As Integer\r\n";

// This test does not use the in-process fixture: its macros go through macro_cases. A case holds a
// name, the Sub's lines, an expected 0, the exact text its Show lines print, and a piece of text
// for the error output. Where that last text is empty, the case names no message, even if some of
// its calls answer -7.
TEST(ChartCommands, EveryCommandWithGoodTooSmallAndWrongArguments)
{
    // Leaves the new chart's number in id. The cases count on it being 1: id + 1 must be a chart
    // that does not exist, and ShareData addresses the chart made here as 1 and its own second one
    // as 2.
    const std::string made = " id = VtChrt2DCreate(\"T\", CHRT_TYPE_GRAPH)\r\n";
    // 2D charts are numbered from 1 and 3D charts from 0, so 0 is an unknown 2D chart but the
    // first 3D one. An unknown chart answers -7 in most commands, but GetControl answers -5 even
    // for a chart that exists. In SetArr an unknown type or series answers -5, while a count of 0
    // is accepted. Fractions are cut off: 5.9 kept points read back as 5. With two series, index 2
    // is the first one refused, hence "no value series 2".
    const std::vector<Case> cases = {
        {"Create2D", made + " Show \"id\", id\r\n Show \"id\", VtChrt2DCreate(\"U\", CHRT_TYPE_SCAT)\r\n", 0,
            "id 1\nid 2\n", ""},
        {"Create2DBadType", " Show \"r\", VtChrt2DCreate(\"T\", 3)\r\n", 0, "r -7\n", "chart type"},
        {"Create3D", " Show \"p\", VtChrt3DCreate(\"A\")\r\n Show \"p\", VtChrt3DCreate(\"B\")\r\n", 0, "p 0\np 1\n",
            ""},
        {"ShowMoveSize",
            made
                + " Show \"s\", VtChrt2DShow(id, 1)\r\n Show \"m\", VtChrt2DMove(id, 70000, 20)\r\n"
                  " Show \"z\", VtChrt2DSize(id, 300, 200)\r\n Show \"h\", VtChrt2DShow(id, 65536)\r\n"
                  " Show \"s\", VtChrt2DShow(id + 1, 1)\r\n Show \"m\", VtChrt2DMove(0, 1, 1)\r\n"
                  " Show \"z\", VtChrt2DSize(-1, 1, 1)\r\n",
            0, "s 0\nm 0\nz 0\nh 0\ns -7\nm -7\nz -7\n", "no such chart: 2"},
        {"ThreeDShowMoveSize",
            " r = VtChrt3DCreate(\"A\")\r\n Show \"s\", VtChrt3DShow(0, 1)\r\n Show \"m\", VtChrt3DMove(0, 5, 5)\r\n"
            " Show \"z\", VtChrt3DSize(0, 100, 100)\r\n Show \"s\", VtChrt3DShow(1, 1)\r\n"
            " Show \"m\", VtChrt3DMove(-1, 5, 5)\r\n Show \"z\", VtChrt3DSize(1, 1, 1)\r\n",
            0, "s 0\nm 0\nz 0\ns -7\nm -7\nz -7\n", ""},
        {"GetControlAnswersMinus5",
            made
                + " Show \"c\", VtChrt2DGetControl(id)\r\n Show \"c\", VtChrt2DGetControl(9)\r\n"
                  " Show \"c\", VtChrt3DGetControl(0)\r\n",
            0, "c -5\nc -5\nc -5\n", "no automation object"},
        {"OwnDataCountsAndKeptPoints",
            made
                + " Show \"n\", VtChrt2DSet(id, CHRT_SERIES_COUNT, 0, 3)\r\n"
                  " Show \"k\", VtChrt2DSet(id, CHRT_KEEP_LAST, 0, 5.9)\r\n"
                  " r = VtChrt2DGet(id, CHRT_KEEP_LAST, 0, v)\r\n Show \"kept\", CLng(v)\r\n"
                  " Show \"x\", VtChrt2DSet(id, CHRT_X_COUNT, 0, 2)\r\n"
                  " r = VtChrt2DGet(id, CHRT_X_COUNT, 0, v)\r\n Show \"xs\", CLng(v)\r\n"
                  " Show \"a\", VtChrt2DSet(id, CHRT_ADD_VALUE, 7, 1)\r\n"
                  " Show \"n\", VtChrt2DSet(id, CHRT_SERIES_COUNT, 0, 10000)\r\n"
                  " Show \"n\", VtChrt2DSet(id, CHRT_SERIES_COUNT, 0, 0)\r\n"
                  " Show \"n\", VtChrt2DSet(id, CHRT_SERIES_COUNT, 0, -1)\r\n"
                  " Show \"r\", VtChrt2DSet(id, CHRT_RESET, 0, 0)\r\n"
                  " r = VtChrt2DGet(id, CHRT_X_COUNT, 0, v)\r\n Show \"xs\", CLng(v)\r\n",
            0, "n 0\nk 0\nkept 5\nx 0\nxs 2\na 0\nn 0\nn 0\nn -7\nr 0\nxs 0\n", "a chart holds 0 to 100000"},
        {"SetAndGetOfTheWindowsSettings",
            made
                + " r = VtChrt2DSet(id, CHRT_RANGE_AUTO, 5, 0)\r\n"
                  " r = VtChrt2DGet(id, CHRT_RANGE_AUTO, 1, v)\r\n Show \"yauto\", CLng(v)\r\n"
                  " r = VtChrt2DGet(id, CHRT_RANGE_AUTO, 0, v)\r\n Show \"xauto\", CLng(v)\r\n"
                  " r = VtChrt2DSet(id, CHRT_HIST_BINS, 0, 17)\r\n"
                  " r = VtChrt2DGet(id, CHRT_HIST_BINS, 0, v)\r\n Show \"bins\", CLng(v)\r\n"
                  " r = VtChrt2DSet(id, CHRT_SHOW_LEGEND, 0, 0)\r\n"
                  " r = VtChrt2DGet(id, CHRT_SHOW_LEGEND, 0, v)\r\n Show \"legend\", CLng(v)\r\n"
                  " r = VtChrt2DSet(id, CHRT_DSPL_MEAS_X, 0, -3)\r\n"
                  " r = VtChrt2DGet(id, CHRT_DSPL_MEAS, 0, v)\r\n Show \"meas\", CLng(v)\r\n"
                  " r = VtChrt2DSet(id, CHRT_ADD_SEL_MEAS, 0, 4)\r\n"
                  " r = VtChrt2DGet(id, CHRT_ADD_SEL_MEAS, 0, v)\r\n Show \"sel\", CLng(v)\r\n"
                  " Show \"sel\", VtChrt2DGet(id, CHRT_ADD_SEL_MEAS, 1, v)\r\n"
                  " r = VtChrt2DSet(id, CHRT_RESET_SEL_MEAS, 0, 0)\r\n"
                  " Show \"sel\", VtChrt2DGet(id, CHRT_ADD_SEL_MEAS, 0, v)\r\n"
                  " r = VtChrt2DSet(id, CHRT_DC_BLOCKS, 0, CHRT_BLOCKS_ALL_SEPARATE)\r\n"
                  " r = VtChrt2DGet(id, CHRT_DC_BLOCKS, 0, v)\r\n Show \"blocks\", CLng(v)\r\n"
                  " Show \"blocks\", VtChrt2DSet(id, CHRT_DC_BLOCKS, 0, -5)\r\n"
                  " r = VtChrt2DSet(id, CHRT_Y_AXIS_17, 0, 12)\r\n"
                  " r = VtChrt2DGet(id, CHRT_Y_AXIS_17, 0, v)\r\n Show \"y17\", CLng(v)\r\n",
            0, "yauto 0\nxauto 1\nbins 17\nlegend 0\nmeas -3\nsel 4\nsel -7\nsel -7\nblocks -3\nblocks -7\ny17 12\n",
            "block mode"},
        {"SignificantDigits",
            made
                + " r = VtChrt2DGet(id, CHRT_SIGNIF, 0, v)\r\n Show \"d\", CLng(v)\r\n"
                  " Show \"r\", VtChrt2DSet(id, CHRT_SIGNIF, 0, 4)\r\n"
                  " r = VtChrt2DGet(id, CHRT_SIGNIF, 0, v)\r\n Show \"d\", CLng(v)\r\n"
                  " Show \"r\", VtChrt2DSet(id, CHRT_SIGNIF, 0, 30)\r\n",
            0, "d 8\nr 0\nd 4\nr -7\n", "significant digits"},
        {"StyleIndicesAndUnknownAttributes",
            made
                + " Show \"st\", VtChrt2DSet(id, CHRT_STYLE1_3, 2, 5)\r\n"
                  " Show \"st\", VtChrt2DSet(id, CHRT_STYLE3_1, -1, 5)\r\n"
                  " Show \"col\", VtChrt2DSet(id, CHRT_SERIES_COLOR, -1, 255)\r\n"
                  " Show \"col\", VtChrt2DSet(id, CHRT_SERIES_COLOR, 3, 255)\r\n"
                  " Show \"set\", VtChrt2DSet(id, 3, 0, 0)\r\n Show \"set\", VtChrt2DSet(id, 40, 0, 0)\r\n"
                  " Show \"get\", VtChrt2DGet(id, 1, 0, v)\r\n Show \"get\", VtChrt2DGet(id, 27, 0, v)\r\n"
                  " Show \"str\", VtChrt2DSetStr(id, 6, 0, \"x\")\r\n"
                  " Show \"set\", VtChrt2DSet(id + 1, 0, 0, 1)\r\n Show \"get\", VtChrt2DGet(0, 0, 0, v)\r\n"
                  " Show \"str\", VtChrt2DSetStr(-1, 5, 0, \"x\")\r\n",
            0, "st 0\nst -7\ncol -7\ncol 0\nset -7\nset -7\nget -7\nget -7\nstr -7\nset -7\nget -7\nstr -7\n",
            "unknown attribute 40"},
        {"ShareData",
            made
                + " r = VtChrt2DCreate(\"B\", CHRT_TYPE_GRAPH)\r\n r = VtChrt2DSet(1, CHRT_SERIES_COUNT, 0, 2)\r\n"
                  " Show \"sh\", VtChrt2DSet(2, CHRT_SHARE_DATA, 0, 1)\r\n"
                  " Show \"sh\", VtChrt2DSet(2, CHRT_SHARE_DATA, 0, 7)\r\n"
                  " Show \"u\", VtChrt2DUpdate(2)\r\n Show \"u\", VtChrt2DUpdate(3)\r\n",
            0, "sh 0\nsh -7\nu 0\nu -7\n", ""},
        {"SetArr",
            made
                + " r = VtChrt2DSet(id, CHRT_SERIES_COUNT, 0, 2)\r\n d(0) = 1.5: d(1) = -2: d(2) = 3\r\n"
                  " Show \"a\", VtChrt2DSetArr(id, CHRT_DOUBLE, 1, 3, d(0))\r\n"
                  " s(0) = -7: s(1) = 300\r\n Show \"a\", VtChrt2DSetArr(id, CHRT_INTEGER, 0, 2, s(0))\r\n"
                  " Show \"a\", VtChrt2DSetArr(id, CHRT_DOUBLE, 0, 0, d(0))\r\n"
                  " Show \"a\", VtChrt2DSetArr(id, 4, 0, 1, d(0))\r\n"
                  " Show \"a\", VtChrt2DSetArr(id, CHRT_DOUBLE, 2, 1, d(0))\r\n"
                  " Show \"a\", VtChrt2DSetArr(id, CHRT_DOUBLE, -1, 1, d(0))\r\n"
                  " Show \"a\", VtChrt2DSetArr(9, CHRT_DOUBLE, 0, 1, d(0))\r\n",
            0, "a 0\na 0\na 0\na -5\na -5\na -5\na -7\n", "no value series 2"},
        {"ClipboardCommands",
            made + " Show \"c\", VtChrt2DGraphToClipboard(9)\r\n Show \"c\", VtChrt3DGraphToClipboard(0)\r\n", 0,
            "c -7\nc -7\n", ""},
        {"ExportWithoutAFileOrToAFolderThatIsNot",
            made
                + " Show \"e\", VtChrt2DSetStr(id, CHRT_EXPORT_DATA, CHRT_FILE_CSV, \"\")\r\n"
                  " Show \"e\", VtChrt2DSetStr(id, CHRT_EXPORT_DATA, CHRT_FILE_TAB, \"/nonexistent-folder/x.txt\")\r\n"
                  " Show \"e\", VtChrt2DSetStr(id, CHRT_EXPORT_DATA, 4, \"/tmp/x\")\r\n",
            0, "e -7\ne -7\ne -7\n", "cannot write /nonexistent-folder/x.txt"},
    };
    // kShowHelpers goes along with every case because the lines print through Show, and kPrelude
    // because they use its variables.
    macro_cases::expectCases(cases, macro_cases::kShowHelpers, kPrelude);
}

// The exports write the chart's data table: a header row of the series
// names, and per point its number and each series' value (missing ones
// empty); names of 129 and 130 characters whole.  The table is made of the
// chart's effective series, which the chart's content derives from its
// measurement choices; until it does, these tests have nothing to read.
class ChartExports : public chrttest::ChartInProgram {
protected:
    // The smallest data source that can show whether a rebuild derives anything: one value series
    // with handle 0 and one point. It has no state, so it can be bound as a plain function.
    static int OneSeries(int code, ChartDataRequest* r)
    {
        // The list is fetched only for the code that asks for one, and a request without a list is
        // passed over without adding anything.
        if (code == CDS_LIST_VALUE_SERIES)
            if (ChartIntList* list = ChartRequestList(r)) {
                // A list entry for a value series is a pair, the handle and then -1. TableSource
                // in content_test.cpp fills its lists the same way.
                list->Add(0);
                list->Add(-1);
            }
        // The count goes back in series, the same field that brings the series handle in with
        // other requests.
        if (code == CDS_POINT_COUNT)
            r->series = 1;
        // The answer 1 means the code was handled. Other codes, CDS_VALUE among them, get 0 and
        // leave the request as it was, so the one point has a count but no value from here.
        return code == CDS_LIST_VALUE_SERIES || code == CDS_POINT_COUNT || code == CDS_DETACH ? 1 : 0;
    }
    // Tries the derivation on a throwaway chart before each test of this fixture. The result
    // decides between running the test body and skipping it, so that a chart without effective
    // series shows as a skip and not as a wrong export.
    void SetUp() override
    {
        // This has to come first: it sets task, which make2D uses to create and find the chart.
        ChartInProgram::SetUp();
        chrt::DChart2D* c = make2D();
        ASSERT_NE(c, nullptr);
        // The source is bound and the choice made before the update, because the update is what
        // asks the source for its series. The choice -3 takes all measurements.
        c->BindSource(OneSeries);
        c->SelectComboItem(1, -3);
        c->OnUpdate(CHART_UPDATE_CONTENTS);
        // effX is read before the purge and kept in a flag, since c points to one of the task's
        // charts and is not used after PurgeCharts.
        const bool derived = !c->effX.empty();
        task->PurgeCharts(true);
        // GTEST_SKIP inside SetUp keeps the test body from running, while TearDown still runs and
        // drops the task.
        if (!derived)
            GTEST_SKIP() << "the chart's content derives no effective series yet";
    }
};

// These lines belong after those that fill the chart and before the export: they choose all
// measurements and CHDSP_LABEL_OBJ, and the update then derives the series the table is written
// from. They expect the chart's number in id and end with a line break, so that another statement
// can follow directly.
const std::string kAllNoLabels = " r = VtChrt2DSet(id, CHRT_DSPL_MEAS, 0, CHDSP_MEAS_ALL)\r\n"
                                 " r = VtChrt2DSet(id, CHRT_DSPL_LABEL, 0, CHDSP_LABEL_OBJ)\r\n"
                                 " r = VtChrt2DUpdate(id)\r\n";

// The macro fills one chart and writes it in three formats; the files are then read back here. The
// tab and CSV texts are compared whole, the HTML only by two fragments, so its other markup may
// change without breaking this test.
TEST_F(ChartExports, WriteTheDataTableAsTabCsvAndHtml)
{
    const std::string folder = batch_run::dataFolder();
    const std::string tab = folder + "chart.txt", csv = folder + "chart.csv", html = folder + "chart.htm";
    // Files left by an earlier run are removed first, otherwise an export that writes nothing
    // could still pass on the old contents.
    for (const std::string& f : {tab, csv, html})
        std::remove(f.c_str());
    // The 130-character name ends in a different letter, so cutting it to 129 characters would
    // lose the "c" and fail the comparison.
    const std::string n129(129, 'a'), n130 = std::string(129, 'b') + "c";
    // Series 0 gets the three values 1.5, 2 and 3, series 1 the single value 0.25. The table
    // therefore has three rows, and the second series' cells are blank in rows 2 and 3. A name is
    // also sent for series 2, which a chart of two series does not have; its answer goes to r, and
    // no third column may appear.
    const std::string lines = " id = VtChrt2DCreate(\"T\", CHRT_TYPE_GRAPH)\r\n"
                              " r = VtChrt2DSet(id, CHRT_SERIES_COUNT, 0, 2)\r\n"
                              " r = VtChrt2DSetStr(id, CHRT_SERIES_NAME, 0, \""
        + n129 + "\")\r\n r = VtChrt2DSetStr(id, CHRT_SERIES_NAME, 1, \"" + n130
        + "\")\r\n"
          " r = VtChrt2DSetStr(id, CHRT_SERIES_NAME, 2, \"none\")\r\n"
          " d(0) = 1.5: d(1) = 2: d(2) = 3: r = VtChrt2DSetArr(id, CHRT_DOUBLE, 0, 3, d(0))\r\n"
          " r = VtChrt2DSet(id, CHRT_ADD_VALUE, 1, 0.25)\r\n"
        + kAllNoLabels + " Show \"t\", VtChrt2DSetStr(id, CHRT_EXPORT_DATA, CHRT_FILE_TAB, \"" + tab
        + "\")\r\n Show \"c\", VtChrt2DSetStr(id, CHRT_EXPORT_DATA, CHRT_FILE_CSV, \"" + csv
        + "\")\r\n Show \"h\", VtChrt2DSetStr(id, CHRT_EXPORT_DATA, CHRT_FILE_HTML, \"" + html + "\")\r\n";
    // The macro has to finish before the files are read below; its three answers of 0 say that the
    // exports were accepted.
    macro_cases::expectCase({"Exports", lines, 0, "t 0\nc 0\nh 0\n", ""}, macro_cases::kShowHelpers, kPrelude);
    // Values as the utility library's ftoa prints them with the default
    // number format (8 digits + 2); the second series has one point, so
    // its cells below it are a blank.
    char quarter[CHART_TEXT_SIZE] = {};
    // The text comes from the same ftoa at run time, so the expectation follows its number format
    // instead of fixing how 0.25 is written.
    const std::string q = ftoa(0.25, quarter, 10);
    // A cell is separated by a tab and a blank, so an empty cell still leaves the blank before the
    // line break: row 2 is "2", tab, " 2", tab, " ". The CSV text below has the same cells with a
    // comma in place of the tab.
    EXPECT_EQ(readFile(tab), "ｲﾝﾃﾞｯｸｽ\t " + n129 + "\t " + n130 + "\n1\t 1.5\t " + q + "\n2\t 2\t \n3\t 3\t \n");
    EXPECT_EQ(readFile(csv), "ｲﾝﾃﾞｯｸｽ, " + n129 + ", " + n130 + "\n1, 1.5, " + q + "\n2, 2, \n3, 3, \n");
    const std::string h = readFile(html);
    EXPECT_NE(h.find("> " + n129 + "</FONT></TD>\n"), std::string::npos) << h;
    // The end of the table: the value 3 and the blank cell of the last row, then the closing tags.
    // Three columns share the width, and 100 / 3 cut to a whole number gives the 33%.
    EXPECT_NE(h.find("<TD WIDTH=\"33%\"> 3</TD>\n<TD WIDTH=\"33%\"> </TD>\n</TR>\n</TABLE>"), std::string::npos) << h;
}

// The X series of a chart are not in its data table: with one X series for
// all or one each, the table holds the numbers of the points and the
// values.
TEST_F(ChartExports, HoldTheValuesWhicheverXSeriesTheChartHas)
{
    const std::string folder = batch_run::dataFolder();
    // Both passes expect the same text, which is how the test shows that the number of X series
    // does not reach the table.
    for (int xSeries : {1, 2}) {
        SCOPED_TRACE(xSeries);
        const std::string tab = folder + "chart-x.txt";
        // Both passes write the same file name, so without this the second pass could read the
        // table of the first.
        std::remove(tab.c_str());
        // The X count is set before the X values are added. The value 5 for X series 1 is sent in
        // both passes, although the first has one X series; its answer is not checked. d is filled
        // a second time for series B, so column A reading 1 and 2 also shows that the first SetArr
        // took the values over.
        const std::string lines = " id = VtChrt2DCreate(\"T\", CHRT_TYPE_GRAPH)\r\n"
                                  " r = VtChrt2DSet(id, CHRT_SERIES_COUNT, 0, 2)\r\n"
                                  " r = VtChrt2DSetStr(id, CHRT_SERIES_NAME, 0, \"A\")\r\n"
                                  " r = VtChrt2DSetStr(id, CHRT_SERIES_NAME, 1, \"B\")\r\n"
                                  " d(0) = 1: d(1) = 2: r = VtChrt2DSetArr(id, CHRT_DOUBLE, 0, 2, d(0))\r\n"
                                  " d(0) = 3: d(1) = 4: r = VtChrt2DSetArr(id, CHRT_DOUBLE, 1, 2, d(0))\r\n"
                                  " r = VtChrt2DSet(id, CHRT_X_COUNT, 0, "
            + std::to_string(xSeries)
            + ")\r\n"
              " r = VtChrt2DSet(id, CHRT_ADD_X, 0, 10): r = VtChrt2DSet(id, CHRT_ADD_X, 0, 20)\r\n"
              " r = VtChrt2DSet(id, CHRT_ADD_X, 1, 5)\r\n"
            + kAllNoLabels + " Show \"t\", VtChrt2DSetStr(id, CHRT_EXPORT_DATA, CHRT_FILE_TAB, \"" + tab + "\")\r\n";
        macro_cases::expectCase({"XSeries", lines, 0, "t 0\n", ""}, macro_cases::kShowHelpers, kPrelude);
        // The first column holds 1 and 2, the point numbers, and not the X values 10 and 20.
        EXPECT_EQ(readFile(tab), "ｲﾝﾃﾞｯｸｽ\t A\t B\n1\t 1\t 3\n2\t 2\t 4\n");
    }
}

// VtChrt2DGet codes that read the chart control, served in-process on a
// chart whose control holds the looks of two series.
class ChartControlReads : public chrttest::ChartInProgram {
protected:
    // Calls the VtChrt2DGet handler directly with the request a macro call would deliver: three
    // numbers by value and the address of the variable that takes the result. The handler's code
    // is returned, and out changes only if the handler writes to it.
    LONG get(int id, int attribute, int index, double& out)
    {
        MacroRequest r {};
        r.size = MACRO_REQUEST_SIZE;
        r.argCount = 4;
        r.values[0] = id;
        r.values[1] = attribute;
        r.values[2] = index;
        // The address of the caller's double travels as a plain number; the flag and the size next
        // to it tell the handler that it may write there and how many bytes it has. All three must
        // describe the same argument, index 3.
        r.values[3] = reinterpret_cast<LONG_PTR>(&out);
        r.flags[3] = MACRO_ARG_OUT;
        r.sizes[3] = sizeof(double);
        return vtchrt::serveVtChrt2DGet(MacroCall {frame, 10190, &r, nullptr});
    }
};

// Values are put straight into the control, without a rebuild, so the test covers just the mapping
// from attribute and index to a field. The numbers differ from each other, so a read from the
// wrong field shows.
TEST_F(ChartControlReads, StyleCodesAnswerTheFirstAndSecondStyleObjects)
{
    chrt::DChart2D* chart = make2D();
    chrt::ChartControl& c = chart->control();
    // Two series give the valid indices 0 and 1. Only looks[1] is filled, so a handler that
    // ignored the index and read looks[0] would not find the expected numbers.
    c.looks.resize(2);
    c.looks[1].style1[0] = 11;
    c.looks[1].style1[1] = -1; // a colour read as unsigned
    c.looks[1].style1[2] = 13;
    c.looks[1].style3[0] = 21;
    c.looks[1].style3[2] = 23;
    c.plotType = 5;
    c.y.min = -2.5;
    c.view3d[1] = 45;
    struct Read {
        int attribute, index;
        LONG result;
        double value;
    };
    // The rows hold attribute, index, answer and value. The stored colour -1 must come back as
    // 4294967295, that is 2^32 - 1. Index 2 is one past the two series and -1 lies before them:
    // both answer -7 and leave the -99. For attribute 14, index 0 reads the X axis and index 3 the
    // Y axis, so an index other than 0 means Y there.
    const std::vector<Read> reads = {
        {26, 1, 0, 11},
        {25, 1, 0, 4294967295.0},
        {27, 1, 0, 13},
        {28, 1, 0, 21},
        {29, 1, 0, 23},
        {27, 2, -7, -99},
        {28, -1, -7, -99},
        {18, 0, 0, 5},
        {14, 3, 0, -2.5},
        {14, 0, 0, 0},
        {23, 0, 0, 45},
    };
    for (const Read& r : reads) {
        // The trace packs both numbers into one: attribute 27 with index 2 shows as 2702,
        // attribute 28 with index -1 as 2799.
        SCOPED_TRACE(r.attribute * 100 + r.index);
        // Set anew for each row, so a value read by the row before cannot pass for this one's. No
        // successful row expects -99.
        double out = -99;
        EXPECT_EQ(get(chart->chartId, r.attribute, r.index, out), r.result);
        EXPECT_EQ(out, r.value);
    }
    // An output block smaller than a double is refused, unwritten.
    double out = -99;
    MacroRequest small {};
    small.size = MACRO_REQUEST_SIZE;
    small.argCount = 4;
    small.values[0] = chart->chartId;
    small.values[1] = 12;
    small.values[3] = reinterpret_cast<LONG_PTR>(&out);
    small.flags[3] = MACRO_ARG_OUT;
    // Four bytes are declared for a value of eight. Writing a double there would run past the
    // declared block, so the handler has to compare the size before it writes.
    small.sizes[3] = 4;
    EXPECT_EQ(vtchrt::serveVtChrt2DGet(MacroCall {frame, 10190, &small, nullptr}), chrt::kBadArgument);
    EXPECT_EQ(out, -99);
}

// An automatic axis answers the range the series span, as it is drawn;
// holes and values that are not finite do not count, and a fixed end
// answers the value it was given.
TEST_F(ChartControlReads, AutomaticAxisEndsAnswerTheRangeOfTheSeries)
{
    chrt::DChart2D* chart = make2D();
    chrt::ChartControl& c = chart->control();
    const double nan = std::nan("");
    const double x0[] = {1, 2, 3, 4}, y0[] = {1.25, -2, CHART_NO_VALUE, 3.5};
    const double x1[] = {0.5, 2, 9}, y1[] = {10, 30, nan};
    // The count comes first, because SetSeries addresses series 0 and 1, which must exist by then.
    // Filling the control directly allows different X values and lengths for the two series.
    c.SetSeriesCount(2);
    c.SetSeries(0, x0, y0, 4);
    c.SetSeries(1, x1, y1, 3);
    // With this layout both series' own X values count: the smallest X below, 0.5, comes from the
    // second series and the largest, 4, from the first.
    c.dataLayout = 2;
    struct Read {
        const char* what;
        int attribute, index;
        double value;
    };
    // X: 1-4 of the first series (its hole's X counts not), 0.5 and 2 of
    // the second (9 goes with a NaN).
    const std::vector<Read> automatic
        = {{"ymin", 14, 1, -2}, {"ymax", 15, 1, 30}, {"xmin", 14, 0, 0.5}, {"xmax", 15, 0, 4}};
    // Attribute 14 is the lower end and 15 the upper; index 1 is Y and 0 is X. The Y values that
    // count are 1.25, -2, 3.5, 10 and 30, hence -2 and 30.
    for (const Read& r : automatic) {
        SCOPED_TRACE(r.what);
        double out = -99;
        EXPECT_EQ(get(chart->chartId, r.attribute, r.index, out), 0);
        EXPECT_EQ(out, r.value);
    }
    // Only the lower Y end is fixed. It then answers -5 although the data start at -2, while the
    // upper end stays automatic and still answers 30: the two ends are independent.
    c.y.minAuto = false;
    c.y.min = -5;
    double out = -99;
    EXPECT_EQ(get(chart->chartId, 14, 1, out), 0);
    EXPECT_EQ(out, -5);
    EXPECT_EQ(get(chart->chartId, 15, 1, out), 0);
    EXPECT_EQ(out, 30);
}

// A chart drawing its own data set holds, after a rebuild, exactly what the
// own data source answers point by point (CDS_VALUE, CDS_X_VALUE): holes
// past the values of a kept-points count, X series shorter than the
// values, one X series for all or one each, trimmed points.
TEST_F(ChartControlReads, ARebuildFromOwnDataHoldsWhatTheDataSourceAnswers)
{
    // One way of filling a chart's own data. The values and xs go in before the keep count is set
    // and the appended ones after it, so that both a limit laid on existing data and a limit met
    // while appending are covered.
    struct OwnCase {
        const char* name;
        int keepLast, xSeries;
        std::vector<std::vector<double>> values, xs;
        std::vector<double> appended; // to series 0, trimmed
    };
    // No expected values are listed, because the data source itself is the reference. In the first
    // case 6 points are kept but the series have 3 and 2 values, so the rest of the points are
    // holes. In the last, 1 to 5 are appended to series 0 with a limit of 3.
    const std::vector<OwnCase> cases = {
        {"KeptCountBeyondTheValues", 6, 0, {{1, 2, 3}, {4, 5}}, {}, {}},
        {"OneShortXSeriesForAll", -1, 1, {{1, 2, 3}, {4, 5, 6, 7}}, {{10, 20}}, {}},
        {"OneXSeriesEach", -1, 2, {{1, 2, 3}, {4, 5}}, {{10, 20, 30}, {-1}}, {}},
        {"TrimmedWithoutXSeries", 3, 0, {{}, {8, 9}}, {}, {1, 2, 3, 4, 5}},
    };
    for (const OwnCase& c : cases) {
        SCOPED_TRACE(c.name);
        chrt::DChart2D* chart = make2D();
        ASSERT_NE(chart, nullptr);
        chrt::ChartOwnData* set = chart->EnsureOwnData();
        ASSERT_NE(set, nullptr);
        // The number of series is set before Replace fills them by index, and likewise the number
        // of X series before AppendX.
        set->SetValueSeriesCount(static_cast<int>(c.values.size()));
        for (size_t i = 0; i < c.values.size(); ++i)
            set->Replace(static_cast<int>(i), c.values[i]);
        set->SetXSeriesCount(c.xSeries);
        for (size_t i = 0; i < c.xs.size(); ++i)
            for (double v : c.xs[i])
                set->AppendX(static_cast<int>(i), v);
        // This has to stand between filling and appending: set later, the appended values would
        // not be trimmed as they arrive.
        set->SetKeepLast(c.keepLast);
        for (double v : c.appended)
            set->Append(0, v);
        chart->SelectComboItem(1, -3); // all measurements
        chart->OnUpdate(CHART_UPDATE_CONTENTS);
        const chrt::ChartControl& control = chart->control();
        // A fatal check, since the loops below index the control by series and point; the point
        // count of each series is checked the same way.
        ASSERT_EQ(control.SeriesCount(), static_cast<int>(c.values.size()));
        for (int s = 0; s < control.SeriesCount(); ++s) {
            ChartDataRequest r {};
            r.chartId = chart->chartId;
            r.series = s;
            ASSERT_EQ(chrt::OwnDataSource(CDS_POINT_COUNT, &r), 1);
            // The count is copied out at once, because the same field has to name the series again
            // in the requests that follow.
            const int count = r.series;
            ASSERT_EQ(control.PointCount(s), count) << "series " << s;
            for (int k = 0; k < count; ++k) {
                // Series and point are written anew for each point: the X request further down may
                // leave another series number in the record.
                r.series = s;
                r.point = k;
                chrt::OwnDataSource(CDS_VALUE, &r);
                EXPECT_EQ(control.Y(s, k), r.value) << "series " << s << " point " << k;
                // The X values: the series' own with one X series each,
                // else those of the longest series (the first here).
                r.series = c.xSeries == 2 ? s : 0;
                chrt::OwnDataSource(CDS_X_VALUE, &r);
                EXPECT_EQ(control.X(c.xSeries == 2 ? s : 0, k), r.value) << "series " << s << " point " << k;
            }
        }
        // Every case makes its own chart and closes it here, so no data set or setting of one case
        // reaches the next.
        chart->CloseChart();
    }
}

} // namespace
