// The measurement table from BASIC macros run headless: VtMeasAddMeasure,
// VtMeasDelMeasure and VtMeasGet(202) and (203) with good, too-small and
// wrong arguments, the entries of each image apart, and the statements the
// table records replayed.
#include "batch_run.h"
#include "macro_cases.h"
#include "meastable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mtablemacro {
namespace {

const std::string kPrelude = " Dim r As Long, n As Integer, i As Long, h As Long, doc As Long, other As Long\r\n"
                             " Dim pts(0 To 4095) As Long, v(0 To 15) As Single, one As Single, t As String\r\n";

// pts(0..3) = (a, b), (c, d).
std::string pair(int a, int b, int c, int d)
{
    return " pts(0) = " + std::to_string(a) + ": pts(1) = " + std::to_string(b) + ": pts(2) = " + std::to_string(c)
        + ": pts(3) = " + std::to_string(d) + "\r\n";
}

// A horizontal line of 100 px, feature 0.
// A line, and the entry auto add (on at a first start) made for it deleted:
// the table holds only the entries a case adds.
const std::string kLine = pair(10, 20, 110, 20) + " r = VtMeasAdd(4, 2, pts(0)): r = VtMeasDelMeasure(0)\r\n";
const std::string kRows = " n = -1: r = VtMeasGet(202, 0, n): Show \"rows\", n\r\n";
// The five values of entry i as thousandths.
std::string entry(int index)
{
    const std::string i = std::to_string(index);
    return " r = VtMeasGet(203, " + i + ", v(0)): Show \"get" + i + "\", r\r\n"
        + " ShowMilli \"value\", v(0): ShowMilli \"nominal\", v(1): ShowMilli \"lower\", v(2)"
          ": ShowMilli \"upper\", v(3): Show \"pass\", v(4)\r\n";
}

TEST(MeasurementTableMacro, EntriesWithGoodTooSmallAndWrongArguments)
{
    struct Row {
        const char* name;
        std::string lines;
        const char* out;
        const char* err;
    };
    const Row rows[] = {
        {"AddTwo",
            kLine
                + " Show \"a\", VtMeasAddMeasure(0, MDATA_LEN, 100, 1, 2)\r\n"
                  " Show \"b\", VtMeasAddMeasure(0, MDATA_LEN, 90, 5, 5)\r\n"
                + kRows + entry(0) + entry(1),
            "a 0\nb 1\nrows 2\nget0 0\nvalue 100000\nnominal 100000\nlower 1000\nupper 2000\npass 1\n"
            "get1 0\nvalue 100000\nnominal 90000\nlower 5000\nupper 5000\npass 0\n",
            ""},
        // The pass flag at both limits: 99 <= 100 <= 100.
        {"AtTheLimits",
            kLine
                + " r = VtMeasAddMeasure(0, MDATA_LEN, 101, 2, 0)\r\n r = VtMeasAddMeasure(0, MDATA_LEN, 99, 0, 1)\r\n"
                  " r = VtMeasAddMeasure(0, MDATA_LEN, 99.5, 0, .25)\r\n"
                + " r = VtMeasGet(203, 0, v(0)): Show \"p0\", v(4)\r\n r = VtMeasGet(203, 1, v(0)): Show \"p1\", "
                  "v(4)\r\n"
                  " r = VtMeasGet(203, 2, v(0)): Show \"p2\", v(4)\r\n",
            "p0 1\np1 1\np2 0\n", ""},
        {"AddToAFeatureThatIsNot", kLine + " Show \"r\", VtMeasAddMeasure(1, MDATA_LEN, 1, 1, 1)\r\n" + kRows,
            "r -7\nrows 0\n", "there is no feature 1"},
        {"AddToFeatureMinusOne", kLine + " Show \"r\", VtMeasAddMeasure(-1, MDATA_LEN, 1, 1, 1)\r\n" + kRows,
            "r -7\nrows 0\n", "there is no feature -1"},
        {"AddCodeMinusOne", kLine + " Show \"r\", VtMeasAddMeasure(0, -1, 1, 1, 1)\r\n" + kRows, "r -7\nrows 0\n",
            "has no value -1"},
        {"AddCode16", kLine + " Show \"r\", VtMeasAddMeasure(0, 16, 1, 1, 1)\r\n" + kRows, "r -7\nrows 0\n",
            "has no value 16"},
        {"AddWithoutFeatures", " Show \"r\", VtMeasAddMeasure(0, MDATA_LEN, 1, 1, 1)\r\n", "r -6\n", ""},
        {"DeleteTheFirstOfTwo",
            kLine
                + " r = VtMeasAddMeasure(0, MDATA_LEN, 100, 1, 2)\r\n r = VtMeasAddMeasure(0, MDATA_POS, 60, 1, 1)\r\n"
                  " Show \"del\", VtMeasDelMeasure(0)\r\n"
                + kRows + " r = VtMeasGet(203, 0, v(0)): ShowMilli \"nominal\", v(1)\r\n",
            "del 0\nrows 1\nnominal 60000\n", ""},
        {"DeletePastTheLast",
            kLine + " r = VtMeasAddMeasure(0, MDATA_LEN, 100, 1, 2)\r\n Show \"del\", VtMeasDelMeasure(1)\r\n" + kRows,
            "del -7\nrows 1\n", "no measurement row 1"},
        {"DeleteMinusOne",
            kLine + " r = VtMeasAddMeasure(0, MDATA_LEN, 100, 1, 2)\r\n Show \"del\", VtMeasDelMeasure(-1)\r\n" + kRows,
            "del -7\nrows 1\n", "no measurement row -1"},
        {"GetPastTheLast",
            kLine + " r = VtMeasAddMeasure(0, MDATA_LEN, 100, 1, 2)\r\n Show \"r\", VtMeasGet(203, 1, v(0))\r\n",
            "r -7\n", "no measurement row 1"},
        {"GetMinusOne",
            kLine + " r = VtMeasAddMeasure(0, MDATA_LEN, 100, 1, 2)\r\n Show \"r\", VtMeasGet(203, -1, v(0))\r\n",
            "r -7\n", "no measurement row -1"},
        {"GetIntoOneSingle",
            kLine + " r = VtMeasAddMeasure(0, MDATA_LEN, 100, 1, 2)\r\n Show \"r\", VtMeasGet(203, 0, one)\r\n",
            "r -7\n", "a buffer the macro passed is too small"},
        {"RowsWithoutEntries", kLine + kRows, "rows 0\n", ""},
        // An entry goes with its feature; the entry of a new, longer line
        // measures its 150 px.
        {"TheEntryGoesWithItsFeature",
            kLine + " r = VtMeasAddMeasure(0, MDATA_LEN, 100, 1, 1)\r\n r = VtMeasDelete(0)\r\n" + kRows
                + pair(10, 20, 160, 20)
                + " r = VtMeasAdd(4, 2, pts(0)): r = VtMeasDelMeasure(0)\r\n r = VtMeasAddMeasure(0, MDATA_LEN, 100, "
                  "1, 1)\r\n"
                + entry(0),
            "rows 0\nget0 0\nvalue 150000\nnominal 100000\nlower 1000\nupper 1000\npass 0\n", ""},
    };
    std::vector<macro_cases::Case> cases;
    for (const Row& row : rows)
        cases.push_back({row.name, row.lines, 0, row.out, row.err});
    macro_cases::expectCases(
        cases, macro_cases::kShowHelpers, kPrelude + " doc = VtWsCreate(200, 200, 72, IMC_GRAY)\r\n");
}

TEST(MeasurementTableMacro, EachImageHasItsOwnEntries)
{
    // Two entries on the first image; the second image, with a line of its
    // own, shows none of them and has none to delete.
    const std::string lines = " doc = VtWsCreate(200, 200, 72, IMC_GRAY)\r\n" + kLine
        + " r = VtMeasAddMeasure(0, MDATA_LEN, 100, 1, 2)\r\n r = VtMeasAddMeasure(0, MDATA_LEN, 100, 1, 2)\r\n" + kRows
        + " other = VtWsCreate(100, 100, 72, IMC_GRAY)\r\n" + kLine + kRows
        + " Show \"del\", VtMeasDelMeasure(0)\r\n Show \"get\", VtMeasGet(203, 0, v(0))\r\n"
          " Show \"add\", VtMeasAddMeasure(0, MDATA_LEN, 50, 1, 1)\r\n"
        + kRows;
    const macro_cases::Case c {"TwoImages", lines, 0, "rows 2\nrows 0\ndel -7\nget -7\nadd 0\nrows 1\n", ""};
    macro_cases::expectCase(c, macro_cases::kShowHelpers, kPrelude);
}

TEST(MeasurementTableMacro, TheRecordedStatementsReplay)
{
    // The statement the table records for a new entry, run again: the same
    // entry (ftoa's ".001" and the MDATA_ names read back), and the deletion.
    const std::string added = vtmsur::AddMeasureStatement(0, vtmsur::MDATA_LEN, 100, 0.001, 0.001);
    const std::string pairAdded = vtmsur::AddMeasureStatement(0, vtmsur::MDATA_START, 10, 0.5, 0.25);
    ASSERT_EQ(added, "VtMeasAddMeasure(0, MDATA_LEN, 100, .001, .001)");
    const std::string lines = kLine + " r = " + added + "\r\n r = " + pairAdded + "\r\n" + kRows + entry(0) + entry(1)
        + " r = " + vtmsur::DelMeasureStatement(0) + "\r\n" + kRows;
    const macro_cases::Case c {"Replay", lines, 0,
        "rows 2\nget0 0\nvalue 100000\nnominal 100000\nlower 1\nupper 1\npass 1\n"
        "get1 0\nvalue 10000\nnominal 10000\nlower 500\nupper 250\npass 1\nrows 1\n",
        ""};
    macro_cases::expectCase(c, macro_cases::kShowHelpers, kPrelude + " doc = VtWsCreate(200, 200, 72, IMC_GRAY)\r\n");
}

} // namespace
} // namespace mtablemacro
