// Count/Size and the image information collected from BASIC macros run
// headless: three drawn images counted and collected, the table's area
// column against scikit-image's regionprops areas and its statistics
// against numpy; the measurement list saved, loaded in a fresh run and
// collected again, and the same collection made automatically by the
// counts themselves.
#include "batch_run.h"
#include "count_macro.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace collectione2e {
namespace {

struct Rect {
    int x0, y0, x1, y1; // inclusive
};

// The same rectangles as the oracle's (tests/oracle/count_areas.py).
const std::vector<std::vector<Rect>> kRects = {
    {{2, 2, 5, 5}, {10, 3, 19, 7}, {30, 10, 32, 30}},
    {{5, 5, 6, 6}, {40, 20, 50, 40}},
    {{1, 1, 1, 1}, {20, 2, 28, 9}, {3, 30, 12, 31}, {50, 40, 60, 45}},
};

std::string helpers()
{
    std::string inside = "Function Inside(ByVal k As Integer, ByVal x As Integer, ByVal y As Integer) As Boolean\r\n"
                         " Inside = False\r\n";
    for (size_t k = 0; k < kRects.size(); ++k)
        for (const Rect& r : kRects[k])
            inside += " If k = " + std::to_string(k) + " And x >= " + std::to_string(r.x0)
                + " And x <= " + std::to_string(r.x1) + " And y >= " + std::to_string(r.y0)
                + " And y <= " + std::to_string(r.y1) + " Then Inside = True\r\n";
    inside += "End Function\r\n";
    return collectortest::kCountAboveHundred + collectortest::kPaintInside + inside
        + "Sub CountImage(ByVal k As Integer)\r\n"
          " Dim r As Long\r\n"
          " Paint k\r\n"
          " Show \"count\", CountAboveHundred()\r\n"
          "End Sub\r\n"
          // Every block's areas sorted, the statistics of the area column in
          // thousandths, the headers and the image information.
          "Sub ReadBack()\r\n"
          " Dim r As Long, n As Long, b As Long, rows As Long, first As Long, got As Long\r\n"
          " Dim i As Integer, j As Integer, w As Single, v(0 To 99) As Single, s(0 To 6) As Single\r\n"
          " Dim line As String, t As String\r\n"
          " r = VtDcGet(102, 0, n)\r\n"
          " For b = 0 To n - 1\r\n"
          "  r = VtDcGet(100, b, rows): r = VtDcGet(106, b, first)\r\n"
          "  r = VtDcSet(50, 0): r = VtDcSet(51, first): got = VtDcGet(107, rows, v(0))\r\n"
          "  For i = 0 To got - 2\r\n"
          "   For j = 0 To got - 2 - i\r\n"
          "    If v(j) > v(j + 1) Then w = v(j): v(j) = v(j + 1): v(j + 1) = w\r\n"
          "   Next j\r\n"
          "  Next i\r\n"
          "  line = \"block \" & CStr(b) & \" rows \" & CStr(rows) & \" areas\"\r\n"
          "  For i = 0 To got - 1: line = line & \" \" & CStr(CLng(v(i))): Next i\r\n"
          "  Print line\r\n"
          "  t = Space(200): r = VtDcSet(50, 1): r = VtDcGetStr(200, 200, t)\r\n"
          "  Show \"named\", Abs(r > 0)\r\n"
          "  w = -1: r = VtDcSet(50, 2): r = VtDcGet(107, 1, w): Show \"frame\", CLng(w)\r\n"
          " Next b\r\n"
          " r = VtDcSet(50, 0): r = VtDcGet(105, 0, s(0))\r\n"
          " line = \"stats\"\r\n"
          " For i = 0 To 6: line = line & \" \" & CStr(CLng(s(i) * 1000)): Next i\r\n"
          " Print line\r\n"
          " t = Space(200): r = VtDcGetStr(50, 200, t)\r\n"
          " If InStr(t, Chr(0)) > 0 Then t = Left(t, InStr(t, Chr(0)) - 1)\r\n"
          " Print \"header \" & Replace(t, Chr(10), \"|\")\r\n"
          " r = VtDcGet(101, 0, n): Show \"columns\", n\r\n"
          "End Sub\r\n";
}

std::string oracle()
{
    int status = -1;
    const std::string out = batch_run::capture("/usr/bin/python3 " VTDATA32_ORACLE_DIR "/count_areas.py", status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

// The lines of `out` from the first "block " line on.
std::string tableLines(const std::string& out)
{
    const size_t at = out.find("block ");
    return at == std::string::npos ? out : out.substr(at);
}

TEST(CollectionE2e, ThreeCountedImagesCollectedSavedReloadedAndCollectedAgain)
{
    const std::string expected = [] {
        // The oracle's lines with the collector's own: the name and frame of
        // each image, the header and the three columns.
        std::string text;
        const std::string o = oracle();
        size_t at = 0;
        for (int b = 0; b < 3; ++b) {
            const size_t end = o.find('\n', at);
            text += o.substr(at, end - at + 1) + "named 1\nframe 0\n";
            at = end + 1;
        }
        return text + o.substr(at) + "header 面積|(値)\ncolumns 3\n";
    }();
    char folder[] = "/tmp/vtdata-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string list = std::string(folder) + "/areas.dcl";

    const std::string first = helpers()
        + "Sub Main()\r\n"
          " Dim r As Long, k As Integer\r\n"
          " r = VtBlbSetAttr(BLOB_MEASUREOBJECTS, 1)\r\n"
          " Show \"select\", VtDcSelect(\"Count_Size\", \"BLBM_AREA\", 0)\r\n"
          " Show \"select\", VtDcSelect(\"Image\", \"Name\", 0)\r\n"
          " Show \"select\", VtDcSelect(\"Image\", \"FrameVal\", 0)\r\n"
          " For k = 0 To 2: CountImage k: Show \"collect\", VtDcUpdate(DC_FETCH): Next k\r\n"
          " ReadBack\r\n"
          " Show \"save\", VtDcMeasList(DC_SAVE, \""
        + list + "\")\r\nEnd Sub\r\n";
    const batch_run::Outcome o1 = batch_run::runMacro("Main", first);
    ASSERT_EQ(o1.status, 0) << o1.err;
    EXPECT_EQ(o1.out.substr(0, o1.out.find("block ")),
        "select 0\nselect 0\nselect 0\ncount 3\ncollect 0\ncount 2\ncollect 0\ncount 4\ncollect 0\n");
    EXPECT_EQ(tableLines(o1.out), expected + "save 0\n") << o1.err;

    // A fresh run: the list names the same columns, and loading it starts
    // Count/Size, which has not registered its measurements yet.
    const std::string second = helpers()
        + "Sub Main()\r\n"
          " Dim r As Long, k As Integer\r\n"
          " Show \"load\", VtDcMeasList(DC_LOAD, \""
        + list
        + "\")\r\n"
          " For k = 0 To 2: CountImage k: Show \"collect\", VtDcUpdate(DC_FETCH): Next k\r\n"
          " ReadBack\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o2 = batch_run::runMacro("Main", second);
    ASSERT_EQ(o2.status, 0) << o2.err;
    EXPECT_EQ(o2.out.substr(0, o2.out.find("count")), "load 0\n");
    EXPECT_EQ(tableLines(o2.out), expected) << o2.err;

    // Automatic collection: every count collects through DataCollectUpdate,
    // which marks the columns of Count/Size's data set alone: the image
    // information stays empty.
    const std::string automatic = helpers()
        + "Sub Main()\r\n"
          " Dim r As Long, k As Integer\r\n"
          " r = VtBlbSetAttr(BLOB_MEASUREOBJECTS, 1)\r\n"
          " r = VtDcMeasList(DC_LOAD, \""
        + list
        + "\")\r\n"
          " Show \"auto\", VtDcSet(DC_AUTO, 1)\r\n"
          " For k = 0 To 2: CountImage k: Next k\r\n"
          " ReadBack\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o3 = batch_run::runMacro("Main", automatic);
    ASSERT_EQ(o3.status, 0) << o3.err;
    std::string unmarked = expected;
    for (size_t at = unmarked.find("named 1\nframe 0\n"); at != std::string::npos;
         at = unmarked.find("named 1\nframe 0\n", at))
        unmarked.replace(at, 16, "named 0\nframe -1\n");
    EXPECT_EQ(tableLines(o3.out), unmarked) << o3.err;
    std::remove(list.c_str());
    rmdir(folder);
}

} // namespace
} // namespace collectione2e
