// VtMeasAttr and VtMeasGet(1000 + code) from BASIC macros run headless:
// every option with good and wrong values (the answer, the option read back
// and the words on the error output), and the options that outlive the run
// read back by a second run with the same settings.
#include "batch_run.h"
#include "macro_cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace attrmacro {

const std::string kPrelude = " Dim r As Long, n As Integer, i As Long, h As Long, doc As Long\r\n"
                             " Dim pts(0 To 4095) As Long, v(0 To 15) As Single, t As String\r\n"
                             " doc = VtWsCreate(200, 200, 72, IMC_GRAY)\r\n";

// VtMeasAttr(code, value), then the option read back.
std::string setAndRead(const std::string& code, int value)
{
    return " Show \"r\", VtMeasAttr(" + code + ", " + std::to_string(value) + ")\r\n n = -99: r = VtMeasGet(1000 + "
        + code + ", 0, n): Show \"n\", n\r\n";
}

TEST(MeasurementAttrMacro, EveryOptionTakesWhatItAcceptsAndKeepsItsValueOtherwise)
{
    using macro_cases::Case;
    const Case cases[] = {
        // The statistics table, the angle rule, updating while dragging,
        // the prompts, the layout: any value, non-zero as 1.
        {"Stats", setAndRead("MEAS_STATS", 5), 0, "r 0\nn 1\n", ""},
        {"StatsOff", setAndRead("MEAS_STATS", 0), 0, "r 0\nn 0\n", ""},
        {"Angle180", setAndRead("MEAS_ANGLE180", -3), 0, "r 0\nn 1\n", ""},
        {"Update", setAndRead("MEAS_UPDATE", 2), 0, "r 0\nn 1\n", ""},
        {"PromptsOff", setAndRead("MEAS_PROMPTS", 0), 0, "r 0\nn 0\n", ""},
        {"LayoutOff", setAndRead("MEAS_SHOWLAYOUT", 0), 0, "r 0\nn 0\n", ""},
        // The colours: 0-7; the defaults yellow (3), red (0), green (1).
        {"FeatureColour7", setAndRead("MEAS_DISPCOLOR", 7), 0, "r 0\nn 7\n", ""},
        {"FeatureColour8", setAndRead("MEAS_DISPCOLOR", 8), 0, "r -7\nn 3\n",
            "outside what attribute 1 takes (0 to 7)"},
        {"LabelColourMinus1", setAndRead("MEAS_LABELCOLOR", -1), 0, "r -7\nn 1\n", "(0 to 7)"},
        {"LabelColour0", setAndRead("MEAS_LABELCOLOR", 0), 0, "r 0\nn 0\n", ""},
        {"MeasureColour8", setAndRead("MEAS_MEASCOLOR", 8), 0, "r -7\nn 0\n", "the value 8 is outside"},
        {"MeasureColour4", setAndRead("MEAS_MEASCOLOR", 4), 0, "r 0\nn 4\n", ""},
        // The thickness label: 0-2.
        {"ThickMode2", setAndRead("MEAS_THICKMODE", 2), 0, "r 0\nn 2\n", ""},
        {"ThickMode3", setAndRead("MEAS_THICKMODE", 3), 0, "r -7\nn 0\n", "(0 to 2)"},
        // The significant digits (no name): 3-20.
        {"Digits2", setAndRead("51", 2), 0, "r -7\nn 7\n", "(3 to 20)"},
        {"Digits21", setAndRead("51", 21), 0, "r -7\nn 7\n", "(3 to 20)"},
        {"Digits20", setAndRead("51", 20), 0, "r 0\nn 20\n", ""},
        {"Digits3", setAndRead("51", 3), 0, "r 0\nn 3\n", ""},
        // The label contents: the three bits.
        {"DisplayType6", setAndRead("MEAS_DISPLAYTYPE", 6), 0, "r 0\nn 6\n", ""},
        {"DisplayType0", setAndRead("MEAS_DISPLAYTYPE", 0), 0, "r 0\nn 0\n", ""},
        // The line width: 1-99.
        {"LineWidth99", setAndRead("MEASSET_DISPLAYLINEWIDTH", 99), 0, "r 0\nn 99\n", ""},
        {"LineWidth0", setAndRead("MEASSET_DISPLAYLINEWIDTH", 0), 0, "r -7\nn 1\n", "(1 to 99)"},
        {"LineWidth100", setAndRead("MEASSET_DISPLAYLINEWIDTH", 100), 0, "r -7\nn 1\n", "(1 to 99)"},
        // The advanced options by their names.
        {"PassFailMinMax", setAndRead("MEAS_PASSFAILTYPE", 2), 0, "r 0\nn 2\n", ""},
        {"PassFailByName",
            " Show \"r\", VtMeasAttr(MEAS_PASSFAILTYPE, MPF_NONE)\r\n r = VtMeasGet(1048, 0, n): Show \"n\", n\r\n", 0,
            "r 0\nn 0\n", ""},
        {"CountOptionsOff", setAndRead("MEAS_DISPCOUNTOPTS", 0), 0, "r 0\nn 0\n", ""},
        {"ArcPoints20", setAndRead("MEAS_MAXARCPTS", 20), 0, "r 0\nn 20\n", ""},
        // Refused codes and codes that set nothing.
        {"Eleven", " Show \"r\", VtMeasAttr(11, 1)\r\n", 0, "r -7\n", "cannot be set"},
        {"UnknownCodeChangesNothing",
            " Show \"r\", VtMeasAttr(60, 1)\r\n r = VtMeasGet(1001, 0, n): Show \"colour\", n\r\n", 0,
            "r 0\ncolour 3\n", ""},
    };
    macro_cases::expectCases(cases, "", kPrelude);
}

TEST(MeasurementAttrMacro, ARefusedColourLeavesTheColourItHad)
{
    const macro_cases::Case c {"Colour40With8",
        " r = VtMeasAttr(40, 5)\r\n Show \"r\", VtMeasAttr(40, 8)\r\n r = VtMeasGet(1040, 0, n): Show \"n\", n\r\n", 0,
        "r -7\nn 5\n", "outside"};
    macro_cases::expectCase(c, "", kPrelude);
}

// The options written when the tool is put away (VtMeasShow(0)) and read
// again when the next command makes it anew: the prompts, the layout and
// the advanced options always; the options page's other keys only once the
// page's window was made, which a headless run never does.  (A batch run
// keeps the settings it changes to itself: the next run starts from the
// user's.)
TEST(MeasurementAttrMacro, PutAwayAndMadeAgainTheToolReadsThePromptsAndTheAdvancedOptionsBack)
{
    const std::string set = " r = VtMeasAttr(MEAS_PROMPTS, 0): r = VtMeasAttr(MEAS_MAXLINEPTS, 100)\r\n"
                            " r = VtMeasAttr(MEAS_PASSFAILTYPE, MPF_MINMAX): r = VtMeasAttr(MEAS_DISPBFPTS, 1)\r\n"
                            " r = VtMeasAttr(MEAS_DISPCOLOR, 6): r = VtMeasAttr(51, 12)\r\n"
                            " r = VtMeasAttr(MEAS_SHOWLAYOUT, 0)\r\n"
                            " Show \"hide\", VtMeasShow(0)\r\n";
    std::string read;
    for (const char* code : {"1042", "1045", "1048", "1044", "1043", "1001", "1051"})
        read += std::string(" n = -99: r = VtMeasGet(") + code + ", 0, n): Show \"" + code + "\", n\r\n";
    const macro_cases::Case c {
        "Again", set + read, 0, "hide 0\n1042 0\n1045 100\n1048 2\n1044 1\n1043 0\n1001 3\n1051 7\n", ""};
    macro_cases::expectCase(c, "", kPrelude);
}

} // namespace attrmacro
