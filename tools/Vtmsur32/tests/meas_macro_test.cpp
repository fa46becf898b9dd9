// The VtMeas commands from BASIC macros run headless through the program:
// a table of every command with good, too-small and wrong arguments (the
// answer, the state after it and the words on the error output), and the
// 45 degree line measured in calibrated units through VtMeasAdd and
// VtMeasGet.
#include "batch_run.h"
#include "macro_cases.h"
#include "measoracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const std::string kPrelude = " Dim r As Long, n As Integer, i As Long, h As Long, doc As Long\r\n"
                             " Dim pts(0 To 4095) As Long, v(0 To 15) As Single, t As String\r\n";

// An image of 200 x 200 with x 0.5 and y 1.0 µm per pixel (2 and 1
// pixels per unit).
const std::string kCalibratedImage = " doc = VtWsCreate(200, 200, 72, IMC_GRAY)\r\n"
                                     " h = VtSCalCreate(): r = VtSCalSetUnit(2, 1): r = VtSCalSetLong(h, 32, 0)\r\n";

// pts(0..3) = (a, b), (c, d).
std::string pair(int a, int b, int c, int d)
{
    return " pts(0) = " + std::to_string(a) + ": pts(1) = " + std::to_string(b) + ": pts(2) = " + std::to_string(c)
        + ": pts(3) = " + std::to_string(d) + "\r\n";
}

const std::string kCount = " n = -1: r = VtMeasGet(1, 0, n): Show \"count\", n\r\n";

TEST(MeasurementMacro, EveryCommandWithoutAnImageWindowAnswersMinus6)
{
    // Before any argument is looked at: the wrong ones answer -6 as well.
    const std::string lines = " Show \"attr\", VtMeasAttr(45, 1001)\r\n"
                              " Show \"delete\", VtMeasDelete(-1)\r\n"
                              " Show \"loadoutline\", VtMeasLoadOutline(\"x.out\")\r\n"
                              " Show \"maximize\", VtMeasMaximize()\r\n"
                              " Show \"minimize\", VtMeasMinimize()\r\n"
                              " Show \"move\", VtMeasMove(-5000, 0)\r\n"
                              " Show \"restore\", VtMeasRestore()\r\n"
                              " Show \"savedata\", VtMeasSaveData(\"x.txt\", 0)\r\n"
                              " Show \"saveoutline\", VtMeasSaveOutline(\"x.out\")\r\n"
                              " Show \"show\", VtMeasShow(1)\r\n"
                              " Show \"size\", VtMeasSize(439, 500)\r\n"
                              " Show \"tag\", VtMeasTag(0, 1)\r\n"
                              " Show \"tool\", VtMeasTool(999)\r\n"
                              " Show \"get\", VtMeasGet(1, 0, n)\r\n"
                              " Show \"load\", VtMeasLoad(\"x.msr\", 7)\r\n"
                              " Show \"save\", VtMeasSave(\"x.msr\")\r\n"
                              " Show \"addmeasure\", VtMeasAddMeasure(0, 3, 1, 1, 1)\r\n"
                              " Show \"delmeasure\", VtMeasDelMeasure(0)\r\n"
                              " pts(0) = 1: Show \"add\", VtMeasAdd(99, 0, pts(0))\r\n"
                              " Show \"update\", VtMeasUpdate()\r\n"
                              " Show \"attrstr\", VtMeasAttrStr(999, 0, \"x\")\r\n"
                              " Show \"gethit\", VtMeasGetHit(-1, \"pick\")\r\n";
    const macro_cases::Case c {"NoImageWindow", lines, 0,
        "attr -6\ndelete -6\nloadoutline -6\nmaximize -6\nminimize -6\nmove -6\nrestore -6\nsavedata -6\n"
        "saveoutline -6\nshow -6\nsize -6\ntag -6\ntool -6\nget -6\nload -6\nsave -6\naddmeasure -6\n"
        "delmeasure -6\nadd -6\nupdate -6\nattrstr -6\ngethit -6\n",
        "no image window is open"};
    macro_cases::expectCase(c, "", kPrelude);
}

TEST(MeasurementMacro, CommandsWithGoodTooSmallAndWrongArguments)
{
    struct Row {
        const char* name;
        std::string lines;
        const char* out;
        const char* err;
    };
    const std::string line = pair(10, 20, 110, 20) + " r = VtMeasAdd(4, 2, pts(0))\r\n";
    const std::string point = " pts(0) = 5: pts(1) = 6: r = VtMeasAdd(20, 1, pts(0))\r\n";
    const Row rows[] = {
        // Window commands: not served, no effect, or refused before the
        // window is looked for.
        {"Maximize", " Show \"r\", VtMeasMaximize()\r\n", "r -5\n", "not maximised"},
        {"Minimize", " Show \"r\", VtMeasMinimize()\r\n", "r -5\n", "not minimised"},
        {"Restore", " Show \"r\", VtMeasRestore()\r\n", "r 0\n", ""},
        {"SizeTooNarrow", " Show \"r\", VtMeasSize(439, 500)\r\n", "r -7\n", "outside 440..10000"},
        {"SizeTooLow", " Show \"r\", VtMeasSize(440, 307)\r\n", "r -7\n", "outside"},
        {"SizeGoodWithoutAWindow", " Show \"r\", VtMeasSize(440, 308)\r\n", "r -1000\n", "window is not shown"},
        {"MoveLeftmost", " Show \"r\", VtMeasMove(-307, 0)\r\n", "r -1000\n", "window is not shown"},
        {"MoveTooFarLeft", " Show \"r\", VtMeasMove(-308, 0)\r\n", "r -7\n", "outside"},
        {"MoveAboveTheScreen", " Show \"r\", VtMeasMove(0, -1)\r\n", "r -7\n", "outside"},
        // Putting the tool away drops the tool, whose arming takes the
        // active image's overlay and set, made when missing: the image now
        // has a set, empty.
        {"ShowHides", " Show \"r\", VtMeasShow(0)\r\n" + kCount, "r 0\ncount 0\n", ""},
        // The hidden state goes with its options written to the settings;
        // the next command makes it again from them.
        {"ShowHidesAndTheOptionsComeBack",
            " r = VtMeasAttr(45, 100): Show \"r\", VtMeasShow(0)\r\n r = VtMeasGet(1045, 0, n): Show \"n\", n\r\n"
            " r = VtMeasAttr(45, 10): r = VtMeasShow(0)\r\n",
            "r 0\nn 100\n", ""},
        {"ShowWithoutAWindow", " Show \"r\", VtMeasShow(1)\r\n", "r -1000\n", "window is not shown"},
        // Kinds: outside the table nothing is made.
        {"AddUnknownKind", pair(1, 1, 5, 5) + " Show \"r\", VtMeasAdd(99, 2, pts(0))\r\n" + kCount, "r -5\ncount -1\n",
            "makes no feature"},
        {"AddNegativeKind", pair(1, 1, 5, 5) + " Show \"r\", VtMeasAdd(-1, 2, pts(0))\r\n" + kCount, "r -5\ncount -1\n",
            "makes no feature"},
        // The value text on the image and the spot count are drawn, never added.
        {"AddValueText", pair(1, 1, 5, 5) + " Show \"r\", VtMeasAdd(33, 1, pts(0))\r\n", "r -5\n", "makes no feature"},
        {"AddSpotCount", pair(1, 1, 5, 5) + " Show \"r\", VtMeasAdd(32, 2, pts(0))\r\n", "r -5\n", "makes no feature"},
        // Point counts: 0, 1 and 1001.
        {"AddPoint", point + kCount, "count 1\n", ""},
        {"AddPointOfNoPoints", " Show \"r\", VtMeasAdd(20, 0, pts(0))\r\n" + kCount, "r -7\ncount -1\n",
            "takes 1 points, not 0"},
        {"AddLineOfOnePoint", " Show \"r\", VtMeasAdd(4, 1, pts(0))\r\n" + kCount, "r -7\ncount -1\n",
            "takes 2 points, not 1"},
        {"AddLineOfNoPoints", " Show \"r\", VtMeasAdd(4, 0, pts(0))\r\n", "r -7\n", "not 0"},
        {"AddTraceOf1001Points",
            " For i = 0 To 1000: pts(2 * i) = i Mod 150: pts(2 * i + 1) = (i \\ 150) * 10: Next i\r\n"
            " Show \"r\", VtMeasAdd(7, 1001, pts(0))\r\n r = VtMeasGet(100, 0, n): Show \"points\", n\r\n",
            "r 0\npoints 1001\n", ""},
        {"AddBestFitLineOf1001Points", " Show \"r\", VtMeasAdd(23, 1001, pts(0))\r\n" + kCount, "r -7\ncount -1\n",
            "takes 2 to 1000 points"},
        {"AddBestFitCircleOfFourPoints", " Show \"r\", VtMeasAdd(24, 4, pts(0))\r\n", "r -7\n", "takes 3 points"},
        // The list holds one point where five are named: refused before
        // the tool reads it.
        {"AddTooFewPointsInTheList", " Dim few(0 To 1) As Long\r\n Show \"r\", VtMeasAdd(5, 5, few(0))\r\n", "r -7\n",
            "too small"},
        // Two-source kinds: an index out of range, a feature measured
        // against itself, too few sources, and unsuitable ones answer -7;
        // the program goes on.
        {"DistanceToAMissingFeature",
            line + " pts(0) = 0: pts(2) = 99: Show \"r\", VtMeasAdd(26, 2, pts(0))\r\n" + kCount, "r -7\ncount 1\n",
            "there is no feature 99"},
        {"DistanceWithANegativeIndex",
            line + " pts(0) = -1: pts(2) = 0: Show \"r\", VtMeasAdd(26, 2, pts(0))\r\n" + kCount, "r -7\ncount 1\n",
            "there is no feature -1"},
        {"DistanceOfOneSource", line + " pts(0) = 0: Show \"r\", VtMeasAdd(26, 1, pts(0))\r\n" + kCount,
            "r -7\ncount 1\n", "not 1"},
        {"DistanceToItself", line + " pts(0) = 0: pts(2) = 0: Show \"r\", VtMeasAdd(26, 2, pts(0))\r\n", "r -7\n",
            "against itself"},
        // VtMeasAdd's kinds are not the tools' codes everywhere: 6 is the
        // angle of two existing lines here (the tool of code 6 draws two
        // new ones), so it takes features, and a point is none of its.
        {"AngleOfAPointAndALine",
            line + point + " pts(0) = 0: pts(2) = 1: Show \"r\", VtMeasAdd(6, 2, pts(0))\r\n" + kCount,
            "r -7\ncount 2\n", "two lines"},
        // A curved thickness takes neither a point nor a fit point.
        {"CurvedThicknessOfALineAndAPoint",
            line + point + " pts(0) = 0: pts(2) = 1: Show \"r\", VtMeasAdd(30, 2, pts(0))\r\n" + kCount,
            "r -7\ncount 2\n", "takes no points"},
        {"HorizontalThicknessFromAPoint",
            point + line + " pts(0) = 0: pts(2) = 1: Show \"r\", VtMeasAdd(28, 2, pts(0))\r\n", "r -7\n",
            "starts from a line"},
        // VtMeasGet.
        {"GetNextAndPreviousIndex",
            line + " r = VtMeasGet(108, 5, n): Show \"next\", n\r\n r = VtMeasGet(109, 5, n): Show \"previous\", n\r\n",
            "next 6\nprevious 4\n", ""},
        {"GetValuesOfAMissingFeature", line + " Show \"r\", VtMeasGet(201, 1, v(0))\r\n", "r -7\n",
            "there is no feature 1"},
        {"GetWithoutFeatures", " Show \"r\", VtMeasGet(1, 0, n)\r\n", "r -6\n", "no measurements"},
        {"GetUnknownSetting", " Show \"r\", VtMeasGet(1999, 0, n)\r\n", "r -7\n", "not kept"},
        {"GetKind", line + " r = VtMeasGet(106, 0, n): Show \"kind\", n\r\n", "kind 4\n", ""},
        {"GetStatisticsOfAnUnknownSelector", line + " Show \"r\", VtMeasGet(103, 7, v(0))\r\n", "r -7\n", "not kept"},
        // Measurements 0 to 15 are -0 to -15: -16 is none of them.
        {"GetStatisticsOfMeasurement16", line + " Show \"r\", VtMeasGet(103, -16, v(0))\r\n", "r -7\n", "not kept"},
        // Three selected indexes do not fit into one Integer.
        {"GetSelectedIntoTooSmallAnOutput",
            line + point + line + " r = VtMeasTag(-1, 1): n = -1: Show \"r\", VtMeasGet(205, 3, n): Show \"n\", n\r\n",
            "r -7\nn -1\n", "too small"},
        {"GetPointsIntoAnInteger", line + " n = 3: Show \"r\", VtMeasGet(102, 0, n): Show \"n\", n\r\n", "r -7\nn 3\n",
            ""},
        // VtMeasAttr: the options and their limits.
        {"AttrLinePoints", " Show \"r\", VtMeasAttr(45, 100)\r\n r = VtMeasGet(1045, 0, n): Show \"n\", n\r\n",
            "r 0\nn 100\n", ""},
        {"AttrLinePoints1001", " Show \"r\", VtMeasAttr(45, 1001)\r\n r = VtMeasGet(1045, 0, n): Show \"n\", n\r\n",
            "r -7\nn 10\n", "outside"},
        {"AttrCirclePoints21", " Show \"r\", VtMeasAttr(46, 21)\r\n r = VtMeasGet(1046, 0, n): Show \"n\", n\r\n",
            "r -7\nn 3\n", "outside"},
        {"AttrPassFail3", " Show \"r\", VtMeasAttr(48, 3)\r\n", "r -7\n", "outside"},
        // (Put back: the settings outlive the run.)
        {"AttrFitPointsAnyValue",
            " Show \"r\", VtMeasAttr(44, 7)\r\n r = VtMeasGet(1044, 0, n): Show \"n\", n\r\n r = VtMeasAttr(44, 0)\r\n",
            "r 0\nn 1\n", ""},
        {"AttrNine", " Show \"r\", VtMeasAttr(9, 0)\r\n", "r -7\n", "cannot be set"},
        {"AttrUnknown", " Show \"r\", VtMeasAttr(999, 1)\r\n", "r 0\n", ""},
        // The line fit points change, the label font stays.
        {"AttrLinePointsLeavesTheFont",
            " r = VtMeasAttr(54, 20): r = VtMeasAttr(55, 700): r = VtMeasAttrStr(301, 0, \"Sans\")\r\n"
            " Show \"r\", VtMeasAttr(45, 100)\r\n r = VtMeasGet(1045, 0, n): Show \"points\", n\r\n"
            " r = VtMeasGet(1054, 0, n): Show \"height\", n\r\n r = VtMeasGet(1055, 0, n): Show \"weight\", n\r\n"
            " t = Space(64): r = VtMeasGet(301, 0, t): ShowText \"face\", t\r\n",
            "r 0\npoints 100\nheight 20\nweight 700\nface [Sans]\n", ""},
        {"AttrFontHeight", " Show \"r\", VtMeasAttr(54, 20)\r\n r = VtMeasGet(1054, 0, n): Show \"n\", n\r\n",
            "r 0\nn 20\n", ""},
        {"AttrDisplayOff", " Show \"r\", VtMeasAttr(50, 0)\r\n r = VtMeasGet(1050, 0, n): Show \"n\", n\r\n",
            "r 0\nn 0\n", ""},
        // VtMeasDelete and VtMeasTag.
        {"DeleteWithoutFeatures", " Show \"r\", VtMeasDelete(-1)\r\n", "r -6\n", "no measurements"},
        {"DeleteAMissingFeature", line + " Show \"r\", VtMeasDelete(5)\r\n" + kCount, "r -7\ncount 1\n",
            "no feature 5"},
        {"DeleteSelectedWithNoneSelected", line + " Show \"r\", VtMeasDelete(-2)\r\n" + kCount, "r -7\ncount 1\n",
            "no feature is selected"},
        // The deletion of the selected one and of all of them: in
        // meas_commands_overlay_test.cpp.
        {"TagTheOneToDelete",
            line + point + " Show \"tag\", VtMeasTag(1, 1)\r\n r = VtMeasGet(204, 0, n): Show \"selected\", n\r\n",
            "tag 0\nselected 1\n", ""},
        {"TagAMissingFeature", line + " Show \"r\", VtMeasTag(3, 1)\r\n", "r -7\n", "no feature 3"},
        // VtMeasTool: the codes of the tools; the fit point, the base line
        // and the perpendicular point have none.
        {"ToolAngle", " Show \"r\", VtMeasTool(6)\r\n", "r 0\n", ""},
        {"ToolNone", " Show \"r\", VtMeasTool(-1)\r\n", "r 0\n", ""},
        {"ToolSelect", " Show \"r\", VtMeasTool(100)\r\n", "r 0\n", ""},
        // The command table of the tool's entry chooses the tool by the
        // kinds' macro constants, among which kind 21 (the distance tool's
        // line) has 0; the tools' own code column has no 0: -7.
        {"ToolZero", " Show \"r\", VtMeasTool(0)\r\n", "r -7\n", "no tool has the code 0"},
        {"ToolUnknown", " Show \"r\", VtMeasTool(16)\r\n", "r -7\n", "no tool has the code 16"},
        {"ToolPerpendicular", " Show \"r\", VtMeasTool(31)\r\n", "r 0\n", ""},
        {"ToolSpotCount", " Show \"r\", VtMeasTool(32)\r\n", "r 0\n", ""},
        {"ToolValueText", " Show \"r\", VtMeasTool(33)\r\n", "r 0\n", ""},
        {"ToolMinusTwo", " Show \"r\", VtMeasTool(-2)\r\n", "r -7\n", "no tool has the code -2"},
        {"ToolSeventeen", " Show \"r\", VtMeasTool(17)\r\n", "r -7\n", "no tool has the code 17"},
        // VtMeasAttrStr.
        {"Rename",
            line
                + " Show \"r\", VtMeasAttrStr(300, 0, \"Edge\")\r\n t = Space(64): r = VtMeasGet(200, 0, t)\r\n"
                  " ShowText \"name\", t\r\n",
            "r 0\nname [Edge]\n", ""},
        {"RenameAMissingFeature", line + " Show \"r\", VtMeasAttrStr(300, 4, \"Edge\")\r\n", "r -7\n", "no feature 4"},
        {"FontFace",
            " Show \"r\", VtMeasAttrStr(301, 0, \"Sans\")\r\n t = Space(64): r = VtMeasGet(301, 0, t)\r\n"
            " ShowText \"face\", t\r\n",
            "r 0\nface [Sans]\n", ""},
        {"UnknownTextAttribute", " Show \"r\", VtMeasAttrStr(302, 0, \"x\")\r\n", "r -7\n", "does not exist"},
        // VtMeasGetHit.
        {"HitWithoutFeatures", " Show \"r\", VtMeasGetHit(100, \"pick\")\r\n", "r -10\n", "no features"},
        // -1 is the macro constant of the kinds without a tool (the fit
        // point first among them), yet no kind to pick: -7.
        {"HitMinusOne", line + " Show \"r\", VtMeasGetHit(-1, \"pick\")\r\n", "r -7\n", "no feature has the code"},
        {"HitOfAKindNotPresent", line + " Show \"r\", VtMeasGetHit(21, \"pick\")\r\n", "r -10\n", "no feature of"},
        // 33 is the code of the value text on the image, which is never a
        // feature: a code of the tools' table without a feature of its type.
        {"HitOfTheValueTextCode", line + " Show \"r\", VtMeasGetHit(33, \"pick\")\r\n", "r -10\n", "no feature of"},
        {"HitOfACodeNoToolHas", line + " Show \"r\", VtMeasGetHit(99, \"pick\")\r\n", "r -7\n",
            "no feature has the code 99"},
        {"HitOfTheKindPresentWithoutAWindow", line + " Show \"r\", VtMeasGetHit(4, \"pick\")\r\n", "r -1000\n",
            "needs the screen"},
        // Headless nobody can click: -1000 at once, said as needing the screen.
        {"HitWithoutAWindow", line + " Show \"r\", VtMeasGetHit(100, \"pick\")\r\n", "r -1000\n", "needs the screen"},
        // Files belong to the file commands.
        {"LoadBadMode", " Show \"r\", VtMeasLoad(\"x.msr\", 3)\r\n", "r -7\n", "not 1 or 2"},
        {"LoadModeZero", " Show \"r\", VtMeasLoad(\"x.msr\", 0)\r\n", "r -7\n", "not 1 or 2"},
        // Modes 1 and 2 pass the check; then the file is missing.
        {"LoadInteractive", " Show \"r\", VtMeasLoad(\"x.msr\", 1)\r\n", "r -7\n", "ファイルを開けません"},
        {"LoadReload", " Show \"r\", VtMeasLoad(\"x.msr\", 2)\r\n", "r -7\n", "ファイルを開けません"},
        // An outline file that is not there: -7 with or without features.
        {"LoadOutlineWithoutFeatures", " Show \"r\", VtMeasLoadOutline(\"x.out\")\r\n", "r -7\n",
            "x.out cannot be loaded"},
        {"LoadOutline", line + " Show \"r\", VtMeasLoadOutline(\"x.out\")\r\n", "r -7\n", "x.out cannot be loaded"},
        {"SaveDataWithoutFeatures", " Show \"r\", VtMeasSaveData(\"x.txt\", 0)\r\n", "r -6\n", "no measurements"},
        {"SaveOutlineWithoutFeatures", " Show \"r\", VtMeasSaveOutline(\"x.out\")\r\n", "r -6\n", "no measurements"},
        {"SaveWithoutFeatures", " Show \"r\", VtMeasSave(\"x.msr\")\r\n", "r -6\n", "no measurements"},
        // The measurement table.
        {"AddMeasureToAMissingFeature", " Show \"r\", VtMeasAddMeasure(0, 3, 1, 1, 1)\r\n", "r -6\n", ""},
        {"AddMeasureOfAValueTheKindHasNot", line + " Show \"r\", VtMeasAddMeasure(0, 15, 1, 1, 1)\r\n", "r -7\n",
            "has no value 15"},
        {"DelMeasureMissing", " Show \"r\", VtMeasDelMeasure(0)\r\n", "r -7\n", "no measurement row 0"},
        {"Update", line + " Show \"r\", VtMeasUpdate()\r\n", "r 0\n", ""},
        {"UpdateWithoutFeatures", " Show \"r\", VtMeasUpdate()\r\n", "r 0\n", ""},
    };
    std::vector<macro_cases::Case> cases;
    for (const Row& row : rows)
        cases.push_back({row.name, row.lines, 0, row.out, row.err});
    macro_cases::expectCases(
        cases, macro_cases::kShowHelpers, kPrelude + " doc = VtWsCreate(200, 200, 72, IMC_GRAY)\r\n");
}

// The number after "label " in the output.
double shownNumber(const std::string& out, const std::string& label)
{
    const size_t at = out.find(label + " ");
    return at == std::string::npos ? NAN : std::stod(out.substr(at + label.size() + 1));
}

TEST(MeasurementMacro, TheValuesOfAFeatureFillAllSixteenPlaces)
{
    // Item 201 gives the feature's 16 values: the last one (the count) is
    // written too, 0 for a line, over whatever the array held.
    const std::string lines = pair(10, 20, 110, 20)
        + " r = VtMeasAdd(4, 2, pts(0))\r\n v(14) = 12345: v(15) = 12345\r\n"
          " Show \"get\", VtMeasGet(201, 0, v(0))\r\n Print \"last \" & CStr(v(15))\r\n"
          " Print \"length \" & CStr(v(3))\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Sixteen",
        "Sub Sixteen()\r\n" + kPrelude + " doc = VtWsCreate(200, 200, 72, IMC_GRAY)\r\n" + lines + "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("get 0\n"), std::string::npos) << o.out << o.err;
    EXPECT_EQ(shownNumber(o.out, "last"), 0.0) << o.out;
    EXPECT_NEAR(shownNumber(o.out, "length"), 100.0, 1e-4) << o.out;
}

TEST(MeasurementMacro, TheLineAt45DegreesMeasuresInCalibratedUnits)
{
    // x 0.5 and y 1.0 µm per pixel: (0, 100)-(100, 0) is 50 by 100 µm,
    // sqrt(50² + 100²); scaled to a line of 100 px (a factor of
    // 1/sqrt 2), 79.06 µm.  The rectangle of 10 x 10 px is 50 µm².
    const std::string lines = kCalibratedImage + pair(0, 100, 100, 0)
        + " Show \"add\", VtMeasAdd(4, 2, pts(0))\r\n Show \"get\", VtMeasGet(201, 0, v(0))\r\n"
          " Print \"length \" & CStr(v(3))\r\n"
        + pair(20, 20, 30, 30)
        + " Show \"rect\", VtMeasAdd(21, 2, pts(0))\r\n r = VtMeasGet(201, 1, v(0))\r\n"
          " Print \"area \" & CStr(v(2))\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Line45", "Sub Line45()\r\n" + kPrelude + lines + "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("add 0\nget 0\n"), std::string::npos) << o.out << o.err;
    EXPECT_NEAR(shownNumber(o.out, "length") / std::sqrt(2.0), 79.06, 0.005) << o.out;
    EXPECT_NE(o.out.find("rect 1\n"), std::string::npos) << o.out << o.err;
    EXPECT_NEAR(shownNumber(o.out, "area"), 50.0, 1e-4) << o.out;
}

TEST(MeasurementMacro, ARowOfTheMeasurementTablePassesWithinItsTolerances)
{
    // A line of 100 px (uncalibrated) against nominal 100 with tolerances
    // 1 below and 2 above: passes; against 90 with 5 and 5: fails.  The
    // line's own row comes first: a new feature's current measurement goes
    // into the table while "AutoAdd" is on, as it is by default.
    const std::string lines = pair(10, 20, 110, 20) + " r = VtMeasAdd(4, 2, pts(0))\r\n"
        + " Show \"row0\", VtMeasAddMeasure(0, 3, 100, 1, 2)\r\n"
          " Show \"row1\", VtMeasAddMeasure(0, 3, 90, 5, 5)\r\n"
          " r = VtMeasGet(202, 0, n): Show \"rows\", n\r\n"
          " r = VtMeasGet(203, 1, v(0)): Show \"pass0\", v(4): ShowMilli \"upper0\", v(3)\r\n"
          " r = VtMeasGet(203, 2, v(0)): Show \"pass1\", v(4)\r\n"
          " Show \"del\", VtMeasDelMeasure(1)\r\n r = VtMeasGet(202, 0, n): Show \"rows\", n\r\n";
    const macro_cases::Case c {
        "Tolerances", lines, 0, "row0 1\nrow1 2\nrows 3\npass0 1\nupper0 2000\npass1 0\ndel 0\nrows 2\n", ""};
    // That the rows go with their feature: meas_commands_overlay_test.cpp.
    SCOPED_TRACE("tolerances");
    const batch_run::Outcome o = batch_run::runMacro(c.name,
        macro_cases::kShowHelpers + "Sub Tolerances()\r\n" + kPrelude + " doc = VtWsCreate(200, 200, 72, IMC_GRAY)\r\n"
            + lines + "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, c.out) << o.err;
}

TEST(MeasurementMacro, FeaturesOfPointsAreObjectsOfTheImageThatTagAndGetAddress)
{
    struct Row {
        const char* name;
        std::string lines;
        const char* out;
        const char* err;
    };
    const std::string line = pair(10, 20, 110, 20) + " r = VtMeasAdd(4, 2, pts(0))\r\n";
    const std::string point = " pts(0) = 5: pts(1) = 6: r = VtMeasAdd(20, 1, pts(0))\r\n";
    const std::string rect = pair(20, 20, 30, 30) + " r = VtMeasAdd(21, 2, pts(0))\r\n";
    const std::string three = line + point + rect;
    // sel(0..3) = -1, then the selected indexes (VtMeasGet 205, at most i).
    const std::string selected = " For h = 0 To 3: sel(h) = -1: Next h\r\n h = VtMeasGet(205, i, sel(0))\r\n"
                                 " Print \"sel \" & CStr(sel(0)) & \" \" & CStr(sel(1)) & \" \" & CStr(sel(2))\r\n";
    const std::string box = " r = VtMeasGet(102, 0, pts(0))\r\n Print \"box \" & CStr(pts(0)) & \" \" & CStr(pts(1)) & "
                            "\" \" & CStr(pts(2)) & \" \" & CStr(pts(3))\r\n";
    const std::string count = " h = VtMeasGet(204, 0, n): Show \"selected\", n\r\n";
    const Row rows[] = {
        // The circle: centred at the midpoint of the two points, its rim
        // at the first point's height straight above or below the centre;
        // its points are its bounding box.  (10,20)-(30,60): centre
        // (20,40), radius 20.
        {"CircleAtTheMidpoint", pair(10, 20, 30, 60) + " Show \"r\", VtMeasAdd(22, 2, pts(0))\r\n" + box,
            "r 0\nbox 0 20 40 60\n", ""},
        // (11,21)-(30,60): integer halves, centre (20,40), radius 19.
        {"CircleOfAnOddSpan", pair(11, 21, 30, 60) + " r = VtMeasAdd(22, 2, pts(0))\r\n" + box, "box 1 21 39 59\n", ""},
        // The second point's height does not matter, only the first one's.
        {"CircleRadiusFromTheFirstPoint", pair(20, 30, 20, 30) + " pts(3) = 50: r = VtMeasAdd(22, 2, pts(0))\r\n" + box,
            "box 10 30 30 50\n", ""},
        {"RectangleFromItsCorners", pair(20, 20, 30, 35) + " r = VtMeasAdd(21, 2, pts(0))\r\n" + box,
            "box 20 20 30 35\n", ""},
        // The index VtMeasAdd answers is the one Tag, Get and AttrStr take.
        {"TheAnsweredIndexIsTheFeaturesIndex",
            line + point + pair(20, 20, 30, 30) + " r = VtMeasAdd(21, 2, pts(0)): Show \"r\", r\r\n"
                + " Show \"tag\", VtMeasTag(r, 1)\r\n" + count + " i = 4\r\n" + selected
                + " h = VtMeasGet(106, r, n): Show \"kind\", n\r\n",
            "r 2\ntag 0\nselected 1\nsel 2 -1 -1\nkind 21\n", ""},
        // Every object of the overlay: each feature's.
        {"TagAllSelectsEveryFeaturesObject",
            three + " Show \"all\", VtMeasTag(-1, 1)\r\n" + count + " i = 4\r\n" + selected
                + " Show \"none\", VtMeasTag(-1, 0)\r\n" + count,
            "all 0\nselected 3\nsel 0 1 2\nnone 0\nselected 0\n", ""},
        // At most `index` indexes are written.
        {"SelectedIndexesUpToTheGivenCount", three + " r = VtMeasTag(-1, 1): i = 2\r\n" + selected, "sel 0 1 -1\n", ""},
        {"SelectedIndexesNone", three + " i = 4\r\n" + selected, "sel -1 -1 -1\n", ""},
        {"UntagOne",
            three + " r = VtMeasTag(0, 1): r = VtMeasTag(2, 1): Show \"untag\", VtMeasTag(0, 0)\r\n i = 4\r\n"
                + selected,
            "untag 0\nsel 2 -1 -1\n", ""},
        // Tagging what is already tagged does not count it twice.
        {"TagTwice", line + " r = VtMeasTag(0, 1): r = VtMeasTag(0, 1)\r\n" + count, "selected 1\n", ""},
        {"TagBelowMinusOne", line + " Show \"r\", VtMeasTag(-2, 1)\r\n", "r -7\n", "no feature -2"},
        // Without features nothing is addressed.
        {"TagAllWithoutFeatures", " Show \"r\", VtMeasTag(-1, 1)\r\n", "r -6\n", "no measurements"},
        {"SelectedWithoutFeatures", " Show \"r\", VtMeasGet(204, 0, n)\r\n", "r -6\n", "no measurements"},
        // A feature that could not be made leaves no object behind: the
        // selection of every object finds only the line.
        {"AFailedAddLeavesNoObject",
            line + pair(1, 1, 5, 5) + " Show \"r\", VtMeasAdd(24, 4, pts(0))\r\n r = VtMeasTag(-1, 1)\r\n" + count,
            "r -7\nselected 1\n", "takes 3 points"},
        // VtMeasShow(0) puts the tool away: nothing is selected after it.
        {"ShowHidesAndDeselects", line + " r = VtMeasTag(0, 1): Show \"hide\", VtMeasShow(0)\r\n" + count,
            "hide 0\nselected 0\n", ""},
    };
    std::vector<macro_cases::Case> cases;
    for (const Row& row : rows)
        cases.push_back({row.name, row.lines, 0, row.out, row.err});
    macro_cases::expectCases(cases, macro_cases::kShowHelpers,
        kPrelude + " Dim sel(0 To 3) As Integer\r\n doc = VtWsCreate(200, 200, 72, IMC_GRAY)\r\n");
}

TEST(MeasurementMacro, FeaturesOfPointsMeasureAsTheGeometryOracleSays)
{
    // The circle of (10,20)-(30,60) in its 40 x 40 box, the trace
    // (0,0)-(30,40)-(30,100) as two segments, the line (0,100)-(100,0) on
    // 0.5 x 1 µm pixels.
    measoracle::Oracle oracle("features.py");
    const size_t circle = oracle.Ask("ellipse 40 40 1 1");
    const size_t first = oracle.Ask("line 0 0 30 40 1 1");
    const size_t second = oracle.Ask("line 30 40 30 100 1 1");
    RUN_MEAS_ORACLE(oracle);
    const std::string lines = pair(10, 20, 30, 60) + " Show \"circle\", VtMeasAdd(22, 2, pts(0))\r\n"
        + " r = VtMeasGet(201, 0, v(0)): Print \"area \" & CStr(v(2))\r\n" + pair(0, 0, 30, 40)
        + " pts(4) = 30: pts(5) = 100: Show \"trace\", VtMeasAdd(7, 3, pts(0))\r\n"
        + " r = VtMeasGet(201, 1, v(0)): Print \"length \" & CStr(v(3))\r\n"
        + " r = VtMeasGet(100, 1, n): Show \"points\", n\r\n";
    const batch_run::Outcome o = batch_run::runMacro("OracleShapes",
        "Sub OracleShapes()\r\n" + kPrelude + " doc = VtWsCreate(200, 200, 72, IMC_GRAY)\r\n" + lines + "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("circle 0\n"), std::string::npos) << o.out << o.err;
    EXPECT_NE(o.out.find("trace 1\n"), std::string::npos) << o.out << o.err;
    EXPECT_NE(o.out.find("points 3\n"), std::string::npos) << o.out << o.err;
    EXPECT_NEAR(shownNumber(o.out, "area"), oracle.Answer(circle)[0], 1e-3) << o.out;
    EXPECT_NEAR(shownNumber(o.out, "length"), oracle.Answer(first)[0] + oracle.Answer(second)[0], 1e-3) << o.out;
}

TEST(MeasurementMacro, TenThousandFeaturesOnOneImage)
{
    // Ten thousand points, each its own object: every one is counted,
    // addressed by the index VtMeasAdd answered, selected and deselected.
    const std::string lines
        = " For i = 0 To 9999: pts(0) = i Mod 200: pts(1) = i \\ 200: r = VtMeasAdd(20, 1, pts(0)): Next i\r\n"
          " Show \"last\", r\r\n"
        + kCount
        + " Show \"all\", VtMeasTag(-1, 1)\r\n h = VtMeasGet(204, 0, n): Show \"selected\", n\r\n"
          " Show \"untag\", VtMeasTag(9999, 0)\r\n h = VtMeasGet(204, 0, n): Show \"selected\", n\r\n"
          " h = VtMeasGet(102, 9999, pts(0)): Show \"x\", pts(0): Show \"y\", pts(1)\r\n";
    const macro_cases::Case c {"TenThousand", lines, 0,
        "last 9999\ncount 10000\nall 0\nselected 10000\nuntag 0\nselected 9999\nx 199\ny 49\n", ""};
    macro_cases::expectCase(c, "", kPrelude + " doc = VtWsCreate(200, 200, 72, IMC_GRAY)\r\n");
}

} // namespace
