// Calibrated geometry through the tool's conversion (VtSCalCalibValues,
// from a BASIC macro run headless) against the exact answers of Python
// (math, numpy): a 45 degree line, a square, the same after an angle and
// an origin are set, the aspect read back, and the same again after the
// image was saved as TIFF and reopened, when the reader is answered the
// calibration the tool already keeps.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace caltest {
namespace {

bool numpyPresent()
{
    return std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") == 0;
}

// "name value" lines into a map.
std::map<std::string, double> values(const std::string& text)
{
    std::map<std::string, double> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string name;
        std::string number;
        if (fields >> name >> number)
            out[name] = std::strtod(number.c_str(), nullptr);
    }
    return out;
}

// The pixel geometry: a line of (very nearly) 100 pixels at 45 degrees,
// given 10^6 times longer so that its ends are whole pixels, and a square
// of 10 x 10 pixels.  x 0.5 and y 1.0 um per pixel.
const char* kOracle = R"(import math, numpy as np
size = np.array([0.5, 1.0])
line = np.array([[0, 0], [70710678, 70710678]], dtype=np.float64)
c = line * size
d = c[1] - c[0]
square = np.array([[0, 0], [10, 0], [10, 10], [0, 10]], dtype=np.float64) * size
x, y = square[:, 0], square[:, 1]
area = 0.5 * abs(np.dot(x, np.roll(y, -1)) - np.dot(y, np.roll(x, -1)))
for tag in ("plain", "turned", "reopened"):
    print(tag + ".length", repr(math.hypot(d[0], d[1]) / 1e6))
    print(tag + ".angle", repr(math.degrees(math.atan2(d[1], d[0]))))
    print(tag + ".area", repr(float(area)))
    for i, v in enumerate(square.reshape(-1)):
        print(tag + ".p" + str(i), repr(float(v)))
print("aspect", repr(2.0))
)";

const char* kMacro = "Sub Measure(ByVal tag As String, ByVal sel As Long)\r\n"
                     " Dim p(7) As Long, d(7) As Double, r As Long, i As Integer, j As Integer\r\n"
                     " Dim dx As Double, dy As Double, a As Double\r\n"
                     " p(0) = 0: p(1) = 0: p(2) = 70710678: p(3) = 70710678\r\n"
                     " r = VtSCalCalibValues(sel, 2, p(0), d(0))\r\n"
                     " If r <> 0 Then Print tag & \".failed \" & CStr(r)\r\n"
                     " dx = d(2) - d(0): dy = d(3) - d(1)\r\n"
                     " Print tag & \".length \" & CStr(Sqr(dx * dx + dy * dy) / 1000000#)\r\n"
                     " Print tag & \".angle \" & CStr(Atn(dy / dx) * 180# / (4# * Atn(1#)))\r\n"
                     " p(0) = 0: p(1) = 0: p(2) = 10: p(3) = 0: p(4) = 10: p(5) = 10: p(6) = 0: p(7) = 10\r\n"
                     " r = VtSCalCalibValues(sel, 4, p(0), d(0))\r\n"
                     " a = 0\r\n"
                     " For i = 0 To 3\r\n"
                     "  j = (i + 1) Mod 4\r\n"
                     "  a = a + d(2 * i) * d(2 * j + 1) - d(2 * j) * d(2 * i + 1)\r\n"
                     " Next i\r\n"
                     " Print tag & \".area \" & CStr(Abs(a) / 2#)\r\n"
                     " For i = 0 To 7\r\n"
                     "  Print tag & \".p\" & CStr(i) & \" \" & CStr(d(i))\r\n"
                     " Next i\r\n"
                     "End Sub\r\n";

TEST(CalGeometry, calibratedLengthsAnglesAndAreasAgainstNumpy)
{
    if (!numpyPresent())
        GTEST_SKIP() << "numpy is not installed for /usr/bin/python3";
    const std::string folder = batch_run::dataFolder();
    const std::string oracle = folder + "geometry.py";
    const std::string expectedFile = folder + "geometry.txt";
    batch_run::writeText(oracle, kOracle);
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + oracle + "' > '" + expectedFile + "'").c_str()), 0);
    std::ifstream in(expectedFile);
    std::stringstream expectedText;
    expectedText << in.rdbuf();
    const auto expected = values(expectedText.str());
    ASSERT_FALSE(expected.empty());

    const std::string tif = folder + "calibrated.tif";
    std::remove(tif.c_str());
    const std::string body = std::string(kMacro)
        + "Sub Main()\r\n"
          " Dim h As Long, g As Long, r As Long, doc As Long, v As Single, n As Long\r\n"
          " doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n"
          " h = VtSCalCreate()\r\n"
          " r = VtSCalSetName(\"Obj40\")\r\n"
          " r = VtSCalSetUnitName(\"\xC2\xB5m\")\r\n"
          " r = VtSCalSetUnit(2, 1)\r\n"
          " Measure \"plain\", -1\r\n"
          " r = VtSCalSetAngle(30)\r\n"
          " r = VtSCalSetOrigin(100, 50)\r\n"
          " Measure \"turned\", h\r\n"
          " r = VtSCalGetSng(-1, 50, v)\r\n"
          " Print \"aspect \" & CStr(v)\r\n"
          // A reference stays listed when its image closes.
          " r = VtSCalSetLong(h, 30, 0)\r\n"
          " Show \"attach\", VtSCalSetLong(h, 32, 0)\r\n"
          " Show \"save\", VtWsSaveAs(\""
        + tif
        + "\", \"tif\")\r\n"
          " Show \"close\", VtDocClose()\r\n"
          " doc = VtWsLoad(\""
        + tif
        + "\", \"tif\")\r\n"
          " r = VtSCalGetLong(0, 11, g)\r\n"
          " Show \"same\", g - h\r\n"
          " r = VtSCalGetLong(0, 0, n)\r\n"
          " Show \"count\", n\r\n"
          " Measure \"reopened\", -1\r\n"
          "End Sub\r\n";
    // Settings of its own: the reference it adds is kept in VtRef.cal
    // beside them for the next start.
    const std::string config = batch_run::dataFolder() + "geometry-config";
    std::filesystem::remove_all(config);
    std::filesystem::create_directories(config);
    const batch_run::Outcome o = batch_run::runMacro("Main", body, {"XDG_CONFIG_HOME=" + config});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("attach 0\nsave 0\nclose 0\n"), std::string::npos) << o.out << o.err;
    // The reader was answered the listed calibration, and attached it.
    EXPECT_NE(o.out.find("same 0\ncount 1\n"), std::string::npos) << o.out << o.err;
    EXPECT_EQ(o.out.find(".failed"), std::string::npos) << o.out;
    const auto got = values(o.out);
    for (const auto& [name, want] : expected) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(got.count(name)) << o.out;
        // The macro prints 14 significant digits.
        EXPECT_NEAR(got.at(name), want, 1e-12 * std::max(1.0, std::fabs(want)));
    }
    // The figures as a user quotes them.
    EXPECT_NEAR(got.at("plain.length"), 79.06, 0.005);
    EXPECT_NEAR(got.at("plain.angle"), 63.43, 0.005);
    EXPECT_NEAR(got.at("plain.area"), 50.0, 1e-12);
    EXPECT_NEAR(got.at("reopened.length"), 79.06, 0.005);
}

} // namespace
} // namespace caltest
