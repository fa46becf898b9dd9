// The statements the detector list records, played back by a BASIC macro
// run headless: the same detectors come back, with the sensitivity and
// the pattern set by the lines around the create statements.  And the
// detector commands' name rule across images and their deletion of the
// measurements a detector had.
#include "batch_run.h"
#include "detector_statements.h"
#include "macro_cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace caliper_detectors {

const std::string kPrelude = " Dim r As Long, n As Integer, v As Single, t As String\r\n"
                             " Dim pts(0 To 15) As Long\r\n"
                             " t = String(256, \" \")\r\n"
                             " r = VtWsCreate(200, 60, 72, IMC_GRAY)\r\n"
                             " pts(0) = 4: pts(1) = 10: pts(2) = 40: pts(3) = 10\r\n";

std::string line(const std::string& label, const std::string& call)
{
    return " r = " + call + "\r\n Print \"" + label + " \" & CStr(r)\r\n";
}

std::string value(const std::string& label, const std::string& variable)
{
    return " Print \"" + label + " \" & CStr(" + variable + ")\r\n";
}

// The recorded lines as a macro runs them: assignments as they are, each
// function's result printed under `label`.
std::string replay(const std::string& label, const std::vector<std::string>& statements)
{
    std::string out;
    for (const std::string& s : statements)
        out += s.rfind("vtPattern(", 0) == 0 ? " " + s + "\r\n" : line(label, s);
    return out;
}

TEST(CaliperDetectorReplay, TheRecordedStatementsMakeTheSameDetectorsAgain)
{
    const std::string lines = replay("peak", clprtest::kPeakStatements) + replay("rising", clprtest::kRisingStatements)
        + replay("pattern", clprtest::kPatternStatements)
        // The pattern's values as assigned.
        + value("v0", "CLng(vtPattern(0) * 100)")
        + value("v6", "CLng(vtPattern(6) * 100)")
        // Read back, detector by detector.
        + line("select", "VtClprSelectEdge(\"最高点\")") + line("getlabel", "VtClprGetStr(CLPRE_LABEL, t)")
        + " ShowText \"label\", t\r\n" + line("getoffset", "VtClprGet(CLPRE_OFFSET, v)") + value("offset", "v")
        + line("getsens", "VtClprGet(CLPRE_SENS, v)") + value("sens", "v")
        + line("getstyle", "VtClprGet(CLPRE_STYLE, v)") + value("style", "v")
        + line("select", "VtClprSelectEdge(\"立ち上がり点\")") + line("getlabel", "VtClprGetStr(CLPRE_LABEL, t)")
        + " ShowText \"label\", t\r\n" + line("getsens", "VtClprGet(CLPRE_SENS, v)") + value("sens", "v")
        + line("getstyle", "VtClprGet(CLPRE_STYLE, v)") + value("style", "v")
        + line("select", "VtClprSelectEdge(\"パターン\")") + line("getname", "VtClprGetStr(CLPRE_NAME, t)")
        + " ShowText \"name\", t\r\n" + line("getlevel", "VtClprGet(CLPRE_THRESHOLD, v)") + value("level", "v")
        + line("getcolour", "VtClprGet(CLPRE_COLOR, v)")
        + value("colour", "v")
        // Made again under the same names: refused.
        + replay("again", {clprtest::kRisingStatements[0]});
    const char* out = "peak 0\npeak 0\nrising 0\npattern 0\nv0 392\nv6 627\n"
                      "select 0\ngetlabel 0\nlabel [A]\ngetoffset 0\noffset 10\ngetsens 0\nsens 30\n"
                      "getstyle 0\nstyle 0\n"
                      "select 0\ngetlabel 0\nlabel [B]\ngetsens 0\nsens 0\ngetstyle 0\nstyle 2\n"
                      "select 0\ngetname 0\nname [パターン]\ngetlevel 0\nlevel 50\ngetcolour 0\ncolour 255\n"
                      "again -7\n";
    macro_cases::expectCase(
        {"Replay", lines, 0, out, "a detector is already named"}, macro_cases::kShowHelpers, kPrelude);
}

TEST(CaliperDetectorReplay, ANameHeldOnAnotherImageIsTakenAndDeletionTakesTheDetectorsMeasurements)
{
    const std::string lines = line("make", "VtClprCreateDerivativeEdge(\"e\", \"A\", 255, 0, CLPR_PEAK)")
        + line("meas", "VtClprCreateMeas(CLPR_MEAS_POSX, \"e\", \"\")")
        + line("sampler", "VtClprCreateSampler(CLPR_LINE, \"L1\", pts(0), 2)")
        + line("held", "VtClprDetGetInt(700, 0, 0, n)")
        + value("detectors", "n")
        // A second image is the active one; the first keeps its sampler's copy.
        + " r = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n"
        + line("sampler2", "VtClprCreateSampler(CLPR_LINE, \"L1\", pts(0), 2)")
        + line("select", "VtClprSelectEdge(\"e\")") + line("delete", "VtClprDeleteEdge()")
        + line("meascount", "VtClprGetIntEx(403, 0, n)") + value("measurements", "n")
        + line("samename", "VtClprCreateDerivativeEdge(\"e\", \"B\", 255, 0, CLPR_PEAK)")
        + line("other", "VtClprCreateDerivativeEdge(\"f\", \"B\", 255, 0, CLPR_PEAK)");
    const char* out = "make 0\nmeas 0\nsampler 0\nheld 0\ndetectors 1\nsampler2 0\nselect 0\ndelete 0\nmeascount 0\n"
                      "measurements 0\nsamename -7\nother 0\n";
    macro_cases::expectCase(
        {"Elsewhere", lines, 0, out, "a detector is already named \"e\""}, macro_cases::kShowHelpers, kPrelude);
}

} // namespace caliper_detectors
