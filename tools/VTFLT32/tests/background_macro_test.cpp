// The background correction commands from BASIC macros run headless, as a
// user's macro calls them: VtOpBkgndSubtract and VtOpBkgndCorrect with
// good, too-small and wrong arguments, the result each answers and the
// image it leaves, read back row by row.  The macro makes its images: a
// 16 x 16 grey background falling off from the middle (200 - d^2, d the
// distance from (8, 8)) and the image, a pattern over that background.
// The expected pixels come from tests/oracle/background.py (numpy) through
// /usr/bin/python3; the cases that need it are skipped without numpy.
#include "batch_run.h"
#include "sample_macros.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Named, so that the unity build keeps these apart from the other tests' helpers.
namespace backmacro {

using flttest::kDumpSub;

constexpr int kSide = 16;

int backgroundSample(int x, int y)
{
    return 200 - ((x - 8) * (x - 8) + (y - 8) * (y - 8));
}

int imageSample(int x, int y)
{
    return (x * 29 + y * 53 + x * y * 7) % 50 + backgroundSample(x, y);
}

// Sub Pair: the background (document id in bgDoc), then the image (the
// active one, document id in doc), both of `kind`.  Sub Say: "r doc" when the result is the
// image's document id, "r new" for another image's, else "r <result>".
const std::string kHelpers
    = std::string("Dim doc As Long, bgDoc As Long\r\n"
                  "Sub Fill(ByVal kind As Integer)\r\n"
                  " Dim h As Long, y As Integer, x As Integer, r As Long, whole(0 To 3) As Long\r\n"
                  " Dim row(0 To 15) As Integer\r\n"
                  " whole(2) = 16: whole(3) = 16\r\n"
                  " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
                  " For y = 0 To 15\r\n"
                  "  For x = 0 To 15\r\n"
                  "   row(x) = 200 - ((x - 8) * (x - 8) + (y - 8) * (y - 8))\r\n"
                  "   If kind = 1 Then row(x) = row(x) + (x * 29 + y * 53 + x * y * 7) Mod 50\r\n"
                  "  Next x\r\n"
                  "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
                  " Next y\r\n"
                  " r = VtDocCloseVri(h)\r\n"
                  "End Sub\r\n"
                  "Sub Pair(ByVal kind As Integer)\r\n"
                  " bgDoc = VtWsCreate(16, 16, 72, IMC_GRAY)\r\n"
                  " Fill 0\r\n"
                  " doc = VtWsCreate(16, 16, 72, kind)\r\n"
                  " Fill 1\r\n"
                  "End Sub\r\n")
    + kDumpSub
    + "Sub Say(ByVal r As Long)\r\n"
      " If r = doc And r > 0 Then\r\n"
      "  Print \"r doc\"\r\n"
      " ElseIf r > 0 And r <> bgDoc Then\r\n"
      "  Print \"r new\"\r\n"
      " Else\r\n"
      "  Print \"r \" & CStr(r)\r\n"
      " End If\r\n"
      "End Sub\r\n";

std::vector<int> plane(int (*sample)(int, int))
{
    std::vector<int> v;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            v.push_back(sample(x, y));
    return v;
}

void writePlane(const std::string& path, const std::vector<int>& p)
{
    std::ofstream out(path);
    for (size_t i = 0; i < p.size(); ++i)
        out << p[i] << ((i + 1) % kSide ? " " : "\n");
}

// The oracle's image for "subtract" or "divide" with black level k.
std::vector<int> oracle(const std::string& method, int black)
{
    const std::string here = __FILE__;
    const std::string script = here.substr(0, here.find_last_of('/') + 1) + "oracle/background.py";
    const std::string folder = batch_run::dataFolder();
    writePlane(folder + "back_image.txt", plane(imageSample));
    writePlane(folder + "back_background.txt", plane(backgroundSample));
    const std::string command = "/usr/bin/python3 " + script + " " + method + " " + std::to_string(black)
        + " 255 0 0 15 15 " + folder + "back_image.txt " + folder + "back_background.txt " + folder + "back_out.txt";
    std::vector<int> v;
    if (std::system(command.c_str()) != 0)
        return v;
    std::ifstream in(folder + "back_out.txt");
    for (int x = 0; in >> x;)
        v.push_back(x);
    return v;
}

struct BackCase {
    const char* name;
    std::string body;   // statements of the case's Sub
    std::string result; // "doc", "new" or the code
    std::string method; // the oracle's method; "" the image unchanged, "-" not read
    int black;
};

TEST(BackgroundCorrectionMacro, CommandsWithGoodTooSmallAndWrongArguments)
{
    const std::vector<BackCase> cases = {
        {"no image", " Say VtOpBkgndSubtract(1, 0)\r\n", "-6", "-", 0},
        {"subtraction", " Pair IMC_GRAY\r\n Say VtOpBkgndSubtract(bgDoc, 0)\r\n", "doc", "subtract", 0},
        {"subtraction into a new image", " Pair IMC_GRAY\r\n Say VtOpBkgndSubtract(bgDoc, 1)\r\n", "new", "subtract",
            0},
        {"division above black 12", " Pair IMC_GRAY\r\n Say VtOpBkgndCorrect(bgDoc, 12, 0)\r\n", "doc", "divide", 12},
        {"division, black 0, into a new image", " Pair IMC_GRAY\r\n Say VtOpBkgndCorrect(bgDoc, 0, 7)\r\n", "new",
            "divide", 0},
        // -1 taken as 16 bits is 65535: no background is above it, every
        // pixel keeps image - 65535, held at 0.
        {"black level -1", " Pair IMC_GRAY\r\n Say VtOpBkgndCorrect(bgDoc, -1, 0)\r\n", "doc", "divide", 65535},
        {"no such background", " Pair IMC_GRAY\r\n Say VtOpBkgndSubtract(bgDoc + 1000, 0)\r\n", "-7", "", 0},
        {"the image as its own background", " Pair IMC_GRAY\r\n Say VtOpBkgndSubtract(doc, 0)\r\n", "doc", "self", 0},
    };
    const bool numpy = flttest::haveNumpy();
    const batch_run::Outcome o = batch_run::runMacro("BackMain",
        flttest::CaseTableMacro(kHelpers, "BackMain", cases, [](const BackCase& c) { return c.method != "-"; }));
    ASSERT_EQ(o.status, 0) << o.err;
    for (const BackCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> got = flttest::caseSamples(o.out, c.name, c.result, c.method != "-");
        if (c.method == "-")
            continue;
        if (c.method.empty()) {
            EXPECT_EQ(got, plane(imageSample));
            continue;
        }
        if (c.method == "self") {
            // image - image + mean(image): the mean, rounded half up.
            const std::vector<int> image = plane(imageSample);
            double sum = 0;
            for (int v : image)
                sum += v;
            const int mean = int(std::floor(sum / double(image.size()) + 0.5));
            EXPECT_EQ(got, std::vector<int>(image.size(), mean));
            continue;
        }
        if (!numpy)
            continue;
        const std::vector<int> want = oracle(c.method, c.black);
        ASSERT_EQ(want.size(), size_t(kSide * kSide));
        EXPECT_EQ(got, want);
    }
}

// A sequence with its working range on is corrected frame by frame from
// a macro as well: the displayed frame (the one the macro filled) comes out
// as the oracle's, the black level applied as given.
TEST(BackgroundCorrectionMacro, ASequenceIsCorrectedWithItsWorkingRange)
{
    if (!flttest::haveNumpy())
        GTEST_SKIP() << "numpy is missing";
    const std::string script = kHelpers
        + "Sub BackFrames()\r\n"
          " Dim r As Long\r\n"
          " bgDoc = VtWsCreate(16, 16, 72, IMC_GRAY)\r\n"
          " Fill 0\r\n"
          " doc = VtWsCreateEx(16, 16, 72, IMC_GRAY, 3)\r\n"
          " Fill 1\r\n"
          " r = VtWsSelectFrames(0, 3)\r\n"
          " Say VtOpBkgndCorrect(bgDoc, 20, 0)\r\n"
          " Dump\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("BackFrames", script);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("r doc\n"), std::string::npos) << o.out << o.err;
    const std::vector<int> want = oracle("divide", 20);
    ASSERT_EQ(want.size(), size_t(kSide * kSide));
    const size_t at = o.out.find("px");
    ASSERT_NE(at, std::string::npos) << o.out;
    EXPECT_EQ(flttest::pixelsOf(o.out.substr(at, o.out.find('\n', at) - at)), want);
}

} // namespace backmacro
