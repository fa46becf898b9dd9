// User-defined columns collected from a BASIC macro run headless: Count/Size
// counts three drawn images; a ratio column (each area over the block's
// largest) gets its values in the table, against scikit-image's areas; a
// column with a typo keeps its cells empty and says so on stderr once per
// collection.
#include "batch_run.h"
#include "count_macro.h"

#include <gtest/gtest.h>

#include <string>

namespace exprcollectione2e {
namespace {

std::string helpers()
{
    // The rectangles of tests/oracle/count_areas.py.
    return collectortest::kCountAboveHundred + collectortest::kPaintInside
        + "Function Inside(ByVal k As Integer, ByVal x As Integer, ByVal y As Integer) As Boolean\r\n"
          " Inside = False\r\n"
          " If k = 0 And ((x >= 2 And x <= 5 And y >= 2 And y <= 5) Or (x >= 10 And x <= 19 And y >= 3 And y <= 7)"
          " Or (x >= 30 And x <= 32 And y >= 10 And y <= 30)) Then Inside = True\r\n"
          " If k = 1 And ((x >= 5 And x <= 6 And y >= 5 And y <= 6) Or (x >= 40 And x <= 50 And y >= 20 And y <= 40))"
          " Then Inside = True\r\n"
          " If k = 2 And ((x = 1 And y = 1) Or (x >= 20 And x <= 28 And y >= 2 And y <= 9)"
          " Or (x >= 3 And x <= 12 And y >= 30 And y <= 31) Or (x >= 50 And x <= 60 And y >= 40 And y <= 45))"
          " Then Inside = True\r\n"
          "End Function\r\n"
          "Sub CountImage(ByVal k As Integer)\r\n"
          " Dim r As Long\r\n"
          " Paint k\r\n"
          " r = CountAboveHundred()\r\n"
          "End Sub\r\n"
          // Column c of block b sorted, in thousandths.
          "Function Sorted(ByVal c As Long, ByVal b As Long) As String\r\n"
          " Dim r As Long, rows As Long, first As Long, got As Long, i As Integer, j As Integer\r\n"
          " Dim w As Single, v(0 To 99) As Single, line As String\r\n"
          " r = VtDcGet(100, b, rows): r = VtDcGet(106, b, first)\r\n"
          " r = VtDcSet(50, c): r = VtDcSet(51, first): got = VtDcGet(107, rows, v(0))\r\n"
          " For i = 0 To got - 2\r\n"
          "  For j = 0 To got - 2 - i\r\n"
          "   If v(j) > v(j + 1) Then w = v(j): v(j) = v(j + 1): v(j + 1) = w\r\n"
          "  Next j\r\n"
          " Next i\r\n"
          " line = CStr(got) & \":\"\r\n"
          " For i = 0 To got - 1: line = line & \" \" & CStr(CLng(v(i) * 1000)): Next i\r\n"
          " Sorted = line\r\n"
          "End Function\r\n";
}

TEST(ExpressionCollectionE2e, RatioColumnFilledTypoColumnEmptyAndTold)
{
    // The areas of each block (scikit-image, tests/oracle/count_areas.py)
    // and each over the block's largest, in thousandths.
    int status = -1;
    const std::string oracle
        = batch_run::capture("/usr/bin/python3 -c \""
                             "import subprocess, sys\n"
                             "out = subprocess.run([sys.executable, '" VTDATA32_ORACLE_DIR
                             "/count_areas.py'], capture_output=True, text=True).stdout\n"
                             "for line in out.splitlines():\n"
                             "    if not line.startswith('block '): continue\n"
                             "    a = [int(w) for w in line.split()[5:]]\n"
                             "    m = max(a)\n"
                             "    print('area %d: ' % len(a) + ' '.join(str(x * 1000) for x in a))\n"
                             "    print('ratio %d: ' % len(a) + ' '.join(str(round(x / m * 1000)) for x in a))\n"
                             "    print('typo 0:')\n"
                             "\"",
            status);
    ASSERT_EQ(status, 0) << oracle;
    ASSERT_NE(oracle.find("ratio 3: 254 794 1000"), std::string::npos) << oracle;

    const std::string macro = helpers()
        + "Sub Main()\r\n"
          " Dim r As Long, k As Integer, b As Long\r\n"
          " r = VtBlbSetAttr(BLOB_MEASUREOBJECTS, 1)\r\n"
          " Show \"select\", VtDcSelect(\"Count_Size\", \"BLBM_AREA\", 0)\r\n"
          " Show \"name\", VtDcSetVarName(\"Count_Size\", \"BLBM_AREA\", 0, \"Area\")\r\n"
          " Show \"ratio\", VtDcSelect(\"UserDefModuleID\", \"Ratio:Area / S_Max(Area)\", 0)\r\n"
          " Show \"typo\", VtDcSelect(\"UserDefModuleID\", \"Typo:Area / Nope\", 0)\r\n"
          " For k = 0 To 2\r\n"
          "  CountImage k\r\n"
          "  Show \"collect\", VtDcUpdate(DC_FETCH)\r\n"
          "  Print \"area \" & Sorted(0, k)\r\n"
          "  Print \"ratio \" & Sorted(1, k)\r\n"
          "  Print \"typo \" & Sorted(2, k)\r\n"
          " Next k\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Main", macro);
    ASSERT_EQ(o.status, 0) << o.err;
    std::string expected = "select 0\nname 0\nratio 0\ntypo 0\n";
    size_t at = 0;
    for (int b = 0; b < 3; ++b) {
        expected += "collect 0\n";
        for (int k = 0; k < 3; ++k) {
            const size_t end = oracle.find('\n', at);
            expected += oracle.substr(at, end - at + 1);
            at = end + 1;
        }
    }
    // The areas in the macro's order (sorted); the oracle's are sorted too.
    EXPECT_EQ(o.out, expected) << o.err;

    // One line per collection names the column and the error.
    size_t lines = 0;
    for (size_t p = o.err.find("\"Typo\""); p != std::string::npos; p = o.err.find("\"Typo\"", p + 1)) {
        ++lines;
        const size_t end = o.err.find('\n', p);
        EXPECT_NE(o.err.substr(p, end - p).find("Undefined variable: Nope"), std::string::npos) << o.err;
    }
    EXPECT_EQ(lines, 3u) << o.err;
    EXPECT_EQ(o.err.find("\"Ratio\""), std::string::npos) << o.err;
}

} // namespace
} // namespace exprcollectione2e
