// The distances as the user's other tools reach them: the data collector
// collecting the data set "Distances" from a BASIC macro run headless on a
// TIFF file whose distances tifffile wrote; the report object "距離" asked
// through the report registry for distances drawn with the pointer; and a
// session in the window recorded and replayed headless on the saved image.
#include "distance_tool_fixture.h"
#include "report_client.h"
#include "reports.h"

#include "batch_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace distancesession {
namespace {

using namespace distancetest;

bool tifffilePresent()
{
    return std::system("/usr/bin/python3 -c 'import tifffile, numpy' >/dev/null 2>&1") == 0;
}

// A 160 x 120 grey TIFF whose tag 40107 holds the distances given on the
// command line (x0 y0 x1 y1 ...) in the stored layout: magic, version,
// count, colour yellow, the 60-byte font, then 16 bytes a distance.
const char* kWriter = R"PY(
import struct, sys
import numpy, tifffile
v = [int(a) for a in sys.argv[2:]]
lines = [v[i:i + 4] for i in range(0, len(v), 4)]
font = struct.pack('<5i8B32s', 16, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, b'System')
block = struct.pack('<4I', 0x10208040, 0x50000, len(lines), 0xFFFF) + font
block += b''.join(struct.pack('<4i', *l) for l in lines)
tifffile.imwrite(sys.argv[1], numpy.zeros((120, 160), numpy.uint8), extratags=[(40107, 7, len(block), block, True)])
)PY";

std::string writeTiff(const std::string& name, const std::string& points)
{
    const std::string folder = batch_run::dataFolder() + "distance-session/";
    std::system(("mkdir -p '" + folder + "'").c_str());
    batch_run::writeText(folder + "writer.py", kWriter);
    const std::string file = folder + name;
    const int status = std::system(("/usr/bin/python3 '" + folder + "writer.py' '" + file + "' " + points).c_str());
    return status == 0 ? file : std::string();
}

// Prints "col<i> <values read> v0 v1 ..." for columns 0 .. cols-1.
const std::string kReadBack = "Sub ReadBack(ByVal cols As Integer)\r\n"
                              " Dim r As Long, n As Long, i As Integer, s As String, v(0 To 20) As Single\r\n"
                              " r = VtDcGet(100, -1, n): Print \"rows \" & CStr(n)\r\n"
                              " For i = 0 To cols - 1\r\n"
                              "  r = VtDcSet(50, i): r = VtDcSet(51, 0): r = VtDcGet(107, 8, v(0))\r\n"
                              "  s = \"col\" & CStr(i) & \" \" & CStr(r)\r\n"
                              "  For n = 0 To r - 1: s = s & \" \" & CStr(v(n)): Next n\r\n"
                              "  Print s\r\n"
                              " Next i\r\n"
                              "End Sub\r\n";

TEST(DistanceCollector, TheCollectorTakesCountLengthsStatisticsAndNamesOfTheDistances)
{
    if (!tifffilePresent())
        GTEST_SKIP() << "tifffile is not installed";
    // Distances of 30, 30, 50 and 50 pixels (the middle two sides of
    // 3-4-5 triangles): mean 40, deviation 10 (over the lengths
    // themselves), four of them.
    const std::string file = writeTiff("four.tif", "10 10 40 10 10 30 28 54 10 60 40 100 100 10 100 60");
    ASSERT_FALSE(file.empty());
    const std::string body = kReadBack
        + "Sub Main()\r\n"
          " Dim r As Long, doc As Long, t As String, i As Integer, c As Long\r\n"
          " r = VtDistShow(0)\r\n"
          " doc = VtWsLoad(\""
        + file
        + "\", \"tif\")\r\n"
          " r = VtDistGetLong(0, 0, c): Print \"distances \" & CStr(c)\r\n"
          " Print \"sel \" & CStr(VtDcSelect(\"Distances\", \"Distance_Count\", 0))\r\n"
          " Print \"sel \" & CStr(VtDcSelect(\"Distances\", \"MDATA_LEN\", 0))\r\n"
          " Print \"sel \" & CStr(VtDcSelect(\"Distances\", \"MDATA_LEN\", 4))\r\n"
          " Print \"sel \" & CStr(VtDcSelect(\"Distances\", \"MDATA_LEN\", 5))\r\n"
          " Print \"sel \" & CStr(VtDcSelect(\"Distances\", \"MDATA_LEN\", 3))\r\n"
          " Print \"sel \" & CStr(VtDcSelect(\"Distances\", \"MDATA_LEN\", 7))\r\n"
          " Print \"sel \" & CStr(VtDcSelect(\"Distances\", \"Distance_Names\", 0))\r\n"
          " Print \"fetch \" & CStr(VtDcUpdate(DC_FETCH))\r\n"
          " ReadBack 6\r\n"
          " For i = 0 To 3\r\n"
          "  t = Space(200): r = VtDcSet(50, 6): r = VtDcSet(51, i): r = VtDcGetStr(200, 200, t)\r\n"
          "  If InStr(t, Chr(0)) > 0 Then t = Left(t, InStr(t, Chr(0)) - 1)\r\n"
          "  Print \"name [\" & t & \"]\"\r\n"
          " Next i\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Main", body);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "distances 4\nsel 0\nsel 0\nsel 0\nsel 0\nsel 0\nsel 0\nsel 0\nfetch 0\nrows 4\ncol0 1 4\n"
        "col1 4 30 30 50 50\ncol2 1 40\ncol3 1 10\ncol4 1 20\ncol5 1 4\n"
        "name [D1]\nname [D2]\nname [D3]\nname [D4]\n")
        << o.err;
}

// ---- In the program ----

class DistanceUse : public DistanceTool {
protected:
    // The image calibrated at 0.5 µm a pixel both ways.
    void calibrate(HWND on) const
    {
        const CORIMG image = pfx::WindowImage(frame, on);
        OPXCAL cal = OpxCalCreateSpatial();
        double ppu = 2.0;
        OpxCalSpatialAttr(cal, OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>("µm"));
        OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXELS_PER_UNIT, 0, 0, &ppu);
        OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXELS_PER_UNIT, 1, 0, &ppu);
        EXPECT_EQ(OpxCalSetSpatial(image, cal), 0);
    }
    // 30, 30, 50 and 50 pixels.
    void drawFour(HWND on) const
    {
        drag(on, {10, 10}, {40, 10});
        drag(on, {10, 30}, {28, 54});
        drag(on, {10, 60}, {40, 100});
        drag(on, {100, 10}, {100, 60});
    }
};

TEST_F(DistanceUse, TheReportObjectListsTheDistancesAndTheirStatistics)
{
    ASSERT_NE(openWindow(), nullptr);
    calibrate(view);
    drawFour(view);
    ASSERT_EQ(count(), 4);
    harness::pumpPending();
    rpttest::ReportClient generator;
    // One test process may hold the tool twice, linked into the tests and
    // loaded by the program, and each copy registers its object once: a
    // second registration through the same copy lists nothing more.
    const size_t listed = generator.listed("距離");
    ASSERT_GE(listed, 1u) << generator.services();
    EXPECT_TRUE(vtmsur::RegisterDistanceReport());
    EXPECT_EQ(generator.listed("距離"), listed) << generator.services();
    if (listed > 1)
        GTEST_SKIP() << "two copies of the tool in this process each serve an object of this name";
    HCONV conv = generator.object("距離");
    if (!conv)
        GTEST_SKIP() << "the object was registered under an earlier frame, whose servers are shut down";
    EXPECT_EQ(generator.text(conv, "Data Objects"),
        "DistanceGrid,距離.距離データ表（&D）,距離データ表,2;StatisticsGrid,距離.統計の表(&S),統計の表,2;");
    EXPECT_EQ(generator.text(conv, "DistanceGrid", RPT_FORMAT_AVAILABILITY), "True");
    // 15, 15, 25 and 25 µm: minimum 15, maximum 25, range 10, mean 20,
    // deviation 5, sum 80, four samples.
    EXPECT_EQ(generator.text(conv, "DistanceGrid", CF_OEMTEXT), "D1\t15 µm\nD2\t15 µm\nD3\t25 µm\nD4\t25 µm\n");
    EXPECT_EQ(generator.text(conv, "StatisticsGrid", CF_OEMTEXT),
        "最小\t15 µm\n最大\t25 µm\nレンジ\t10 µm\n平均\t20 µm\n標準偏差\t5 µm\n合計\t80 µm\nサンプル数\t4\n");
    // Without units, and after a distance is deleted.
    ASSERT_EQ(setLong(4, 0), 0);
    ASSERT_EQ(remove(0), 0);
    EXPECT_EQ(generator.text(conv, "DistanceGrid", CF_OEMTEXT), "D2\t15\nD3\t25\nD4\t25\n");
    ASSERT_EQ(remove(-1), 0);
    EXPECT_EQ(generator.text(conv, "DistanceGrid", RPT_FORMAT_AVAILABILITY), "False");
    DdeDisconnect(conv);
}

// Whether the macro language of this build knows RGB.
bool basicHasRgb()
{
    const batch_run::Outcome o = batch_run::runMacro("Rgb", "Sub Rgb()\r\n Print CStr(RGB(1, 2, 3))\r\nEnd Sub\r\n");
    return o.status == 0 && o.out == "197121\n";
}

// What a macro prints of the distances and the settings, one line each.
const char* const kListing = " r = VtDistGetLong(0, 0, n): Print \"count \" & CStr(n)\r\n"
                             " For i = 0 To n - 1\r\n"
                             "  t = Space$(4096): r = VtDistGetStr(11, i, t): t = Left$(t, InStr(t, Chr$(0)) - 1)\r\n"
                             "  r = VtDistGetSng(20, i, f(0))\r\n"
                             "  Print t & \" \" & Format$(f(0), \"0.000\")\r\n"
                             " Next i\r\n"
                             " For i = 1 To 7\r\n"
                             "  r = VtDistGetLong(i, 0, n): Print \"attribute \" & CStr(i) & \" \" & CStr(n)\r\n"
                             " Next i\r\n";

TEST_F(DistanceUse, ASessionInTheWindowReplaysHeadlessToTheSameDistancesAndSettings)
{
    ASSERT_NE(openWindow(), nullptr);
    calibrate(view);
    drawFour(view);
    ASSERT_EQ(count(), 4);
    const std::string folder = batch_run::dataFolder() + "distance-replay/";
    std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
    const std::string file = folder + "session.tif";
    ASSERT_EQ(VtWsSaveAs(file.c_str(), "tif"), 0);
    statements();

    // The user: the arrow, a click on the second distance, its deletion;
    // green from the colour box; a double click on the first distance and
    // in the properties dialog its name, no unit, 4 digits and width 2.
    click(kSelect);
    clickAt(view, {19, 42});
    click(kDeleteSelected);
    ASSERT_EQ(count(), 3);
    const HWND box = item(kColourBox);
    SendMessage(box, CB_SETCURSEL, 1, 0);
    SendMessage(window, WM_COMMAND, MAKEWPARAM(kColourBox, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
    harness::setDialogResponder([](HWND dialog) {
        SetDlgItemText(dialog, kPropName, "Gap");
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kPropName, EN_CHANGE), 0);
        CheckDlgButton(dialog, kPropShowUnit, BST_UNCHECKED);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kPropShowUnit, BN_CLICKED), 0);
        SetDlgItemText(dialog, kPropDigits, "4");
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kPropDigits, EN_CHANGE), 0);
        SetDlgItemText(dialog, kPropWidth, "2");
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kPropWidth, EN_CHANGE), 0);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    const POINT first = toClient(view, {25, 10});
    harness::doubleClick(view, first.x, first.y);
    harness::pumpPending();
    const std::vector<std::string> session = statements();
    EXPECT_EQ(session,
        (std::vector<std::string> {"VtDistTool(MEAS_SELECT)", "VtDistTag(1, 1)", "VtDistDelete(MEAS_TAG)",
            "VtDistSetLong(DIST_COLOR, RGB(0, 255, 0))", "VtDistTag(0, 1)", "VtDistSetLong(4, 0)",
            "VtDistSetLong(7, 4)", "VtDistSetLong(8, 2)", "VtDistSetStr(11, 0, \"Gap\")"}));

    // The state the session left: 15, 25 and 25 µm with the first named
    // Gap, green, names shown, no unit, 4 digits.
    const std::string expected = "count 3\nGap 15.000\nD3 25.000\nD4 25.000\nattribute 1 65280\n"
                                 "attribute 2 6\nattribute 3 1\nattribute 4 0\nattribute 5 16\n"
                                 "attribute 6 700\nattribute 7 4\n";
    std::string here = "count " + std::to_string(count()) + "\n";
    for (int i = 0; i < count(); ++i) {
        char text[32];
        std::snprintf(text, sizeof text, " %.3f\n", length(i));
        here += name(i) + text;
    }
    for (int a = 1; a <= 7; ++a) {
        LONG v = -1;
        getLong(a, v);
        here += "attribute " + std::to_string(a) + " " + std::to_string(v) + "\n";
    }
    EXPECT_EQ(here, expected);

    // Replayed headless on the saved image, calibrated as the session's.
    // The recorded colour uses the language's RGB; a build whose macro
    // language lacks it gets RGB from its definition (red + 256 green +
    // 65536 blue).
    std::string helpers;
    if (!basicHasRgb())
        helpers = "Function RGB(ByVal red As Long, ByVal green As Long, ByVal blue As Long) As Long\r\n"
                  " RGB = red + 256 * green + 65536 * blue\r\n"
                  "End Function\r\n";
    std::string body = helpers
        + "Sub Replay()\r\n"
          " Dim r As Long, ret As Long, doc As Long, n As Long, i As Integer, t As String, f(0 To 8) As Single\r\n"
          " r = VtDistShow(0)\r\n"
          " doc = VtWsLoad(\""
        + file + "\", \"tif\")\r\n";
    int line = 0;
    for (const std::string& statement : session)
        body += " ret = " + statement + "\r\n If ret < 0 Then Print \"statement " + std::to_string(++line)
            + " failed \" & CStr(ret)\r\n";
    body += std::string(kListing) + "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Replay", body);
    ASSERT_EQ(o.status, 0) << o.err;
    // The same three distances (the file keeps the image's calibration)
    // and the same settings.
    EXPECT_EQ(o.out, expected) << o.err;
}

} // namespace
} // namespace distancesession
