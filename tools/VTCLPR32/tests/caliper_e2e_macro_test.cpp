// The caliper end to end from BASIC macros run headless: images of 8-bit,
// 16-bit and float pixels painted with known step edges and bright lines,
// two line samplers across them, rising, falling and peak detectors; the
// profile read at the pixels, the edges' image points, the measurements
// between them, a too-small output, and the data collector's "Caliper"
// data set collecting the same numbers.
#include "batch_run.h"
#include "macro_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace caliper_e2e {
namespace {

struct PixelType {
    const char* name;
    const char* type;    // the image type constant
    const char* element; // the BASIC type of a row of pixels
    const char* low;
    const char* high;
    const char* lowMilli; // the two readings in thousandths
    const char* highMilli;
};

// A 128 x 48 image: rows 0-23 are `low` with `high` on columns 40-89 (a
// rising step between columns 39 and 40, a falling one between 89 and
// 90); rows 24-47 are `low` with one `high` pixel on columns 40 and 90.
std::string paint(const PixelType& p)
{
    return std::string(" Dim h As Long, x As Integer, y As Integer, whole(0 To 3) As Long, row(0 To 127) As ")
        + p.element + "\r\n doc = VtWsCreate(128, 48, 72, " + p.type
        + ")\r\n"
          " whole(2) = 128: whole(3) = 48\r\n"
          " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
          " For y = 0 To 47\r\n"
          "  For x = 0 To 127\r\n"
          "   row(x) = "
        + p.low + "\r\n   If y < 24 And x >= 40 And x < 90 Then row(x) = " + p.high
        + "\r\n   If y >= 24 And (x = 40 Or x = 90) Then row(x) = " + p.high
        + "\r\n"
          "  Next x\r\n"
          "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
          " Next y\r\n"
          " r = VtDocCloseVri(h)\r\n";
}

const std::string kPrelude = " Dim r As Long, n As Integer, doc As Long, v As Single, i As Integer, d As Integer\r\n"
                             " Dim pts(0 To 3) As Long, vals(0 To 255) As Single, dc(0 To 15) As Single\r\n";

// The samplers read unsmoothed, then the detectors and the measurements
// with 39 taps; every edge of every
// detector on both samplers printed as the x of its image point.
const std::string kEvaluate
    = " r = VtClprSet(CLPRO_SMOOTHING, 0)\r\n"
      " pts(0) = 4: pts(1) = 10: pts(2) = 124: pts(3) = 10\r\n"
      " Show \"L1\", VtClprCreateSampler(CLPR_LINE, \"L1\", pts(0), 2)\r\n"
      " pts(1) = 30: pts(3) = 30\r\n"
      " Show \"L2\", VtClprCreateSampler(CLPR_LINE, \"L2\", pts(0), 2)\r\n"
      " r = VtClprGetIntEx(402, 0, n): Show \"count\", n\r\n"
      " r = VtClprGetSngEx(600, 0, vals(0))\r\n"
      " ShowMilli \"read35\", vals(35): ShowMilli \"read36\", vals(36): ShowMilli \"read85\", vals(85)\r\n"
      " ShowMilli \"read86\", vals(86)\r\n"
      " r = VtClprSet(CLPRO_SMOOTHING, 39)\r\n"
      " Show \"rise\", VtClprCreateDerivativeEdge(\"rise\", \"R\", 255, 0, CLPR_RISING)\r\n"
      " Show \"fall\", VtClprCreateDerivativeEdge(\"fall\", \"F\", 65280, 0, CLPR_FALLING)\r\n"
      " Show \"peak\", VtClprCreateDerivativeEdge(\"peak\", \"P\", 16711680, 0, CLPR_PEAK)\r\n"
      " Show \"m0\", VtClprCreateMeas(CLPR_MEAS_DIST2, \"rise\", \"fall\")\r\n"
      " Show \"m1\", VtClprCreateMeas(CLPR_MEAS_DIST1, \"peak\", \"\")\r\n"
      " Show \"m2\", VtClprCreateMeas(CLPR_MEAS_POSX, \"peak\", \"\")\r\n"
      " Show \"m3\", VtClprCreateMeas(CLPR_MEAS_DIST, \"rise\", \"\")\r\n"
      // Rising and falling on L1, peaks on L2.
      " For d = 0 To 2\r\n"
      "  i = d \\ 2\r\n"
      "  r = VtClprDetGetInt(702, i, d, n): Show \"edges\", n\r\n"
      "  For n = n - 1 To 0 Step -1\r\n"
      "   r = VtClprDetGetSng(800, i, d, n, v): ShowMilli \"x\", v\r\n"
      "   r = VtClprDetGetSng(801, i, d, n, v): ShowMilli \"y\", v\r\n"
      "  Next n\r\n"
      " Next d\r\n"
      // L1 current: rise to fall and the distance of the rise.
      " r = VtClprSelectSampler(0)\r\n"
      " Show \"get0\", VtClprGetDataEx(0, 4, vals(0)): ShowMilli \"dist2\", vals(0)\r\n"
      " Show \"get3\", VtClprGetDataEx(3, 4, vals(0)): ShowMilli \"dist\", vals(0)\r\n"
      // The collector collects the same rise-to-fall value.
      " Show \"select\", VtDcSelect(\"Caliper\", \"rise - fall\", 0)\r\n"
      " Show \"collect\", VtDcUpdate(DC_FETCH)\r\n"
      " r = VtDcSet(50, 0): n = VtDcGet(107, 4, dc(0)): Show \"collected\", n: ShowMilli \"dc\", dc(0)\r\n"
      // L2 current: the peaks' spacing and their x; too small an output.
      " r = VtClprSelectSampler(1)\r\n"
      " Show \"get1\", VtClprGetDataEx(1, 4, vals(0)): ShowMilli \"spacing\", vals(0)\r\n"
      " vals(1) = -1\r\n"
      " Show \"small\", VtClprGetDataEx(2, 1, vals(0)): ShowMilli \"first\", vals(0): ShowMilli \"untouched\", "
      "vals(1)\r\n"
      " Show \"get2\", VtClprGetDataEx(2, 2, vals(0)): ShowMilli \"px\", vals(0): ShowMilli \"px\", vals(1)\r\n";

TEST(CaliperEndToEnd, StepEdgesAndLinesFoundAndMeasuredOnEveryPixelType)
{
    // 16-bit values stay below 32768 so that a BASIC Integer row holds them.
    const PixelType types[] = {
        {"Gray8", "IMC_GRAY", "Integer", "50", "200", "50000", "200000"},
        {"Gray16", "IMC_GRAY16", "Integer", "1000", "30000", "1000000", "30000000"},
        {"Float", "IMC_FLOAT", "Single", "0.25", "0.75", "250", "750"},
    };
    for (const PixelType& p : types) {
        // Samples lie at x = 4 + i on rows 10 and 30 (121 of them). With a
        // symmetric kernel a step between samples 35 and 36 gives its edge
        // at 35.5 (x 39.5), and a one-pixel line its peak on the line.
        const std::string out = std::string("L1 0\nL2 1\ncount 121\nread35 ") + p.lowMilli + "\nread36 " + p.highMilli
            + "\nread85 " + p.highMilli + "\nread86 " + p.lowMilli
            + "\nrise 0\nfall 0\npeak 0\nm0 0\nm1 0\nm2 0\nm3 0\n"
              "edges 1\nx 39500\ny 10000\n"
              "edges 1\nx 89500\ny 10000\n"
              "edges 2\nx 90000\ny 30000\nx 40000\ny 30000\n"
              "get0 0\ndist2 50000\nget3 0\ndist 35500\n"
              "select 0\ncollect 0\ncollected 1\ndc 50000\n"
              "get1 0\nspacing 50000\nsmall -11\nfirst 40000\nuntouched -1000\nget2 0\npx 40000\npx 90000\n";
        macro_cases::expectCase(
            {p.name, paint(p) + kEvaluate, 0, out.c_str(), ""}, macro_cases::kShowHelpers, kPrelude);
    }
}

} // namespace
} // namespace caliper_e2e
