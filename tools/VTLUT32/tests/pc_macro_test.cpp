// The pseudo-colour commands from BASIC macros run headless through the
// program, each in a home of its own: good, too-small and wrong arguments,
// what each answers and says, and the pseudo-colour table it leaves on a
// 256 x 1 ramp of every grey level.  The table is read back by converting
// the ramp to RGB (which draws it through its table) and reading the RGB
// row; the expected tables are made by numpy (numpy.digitize puts each
// level into its division).  "last.psc" is read back by its byte layout.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace pctest {
namespace {

namespace fs = std::filesystem;

// Say prints one line "label answer", and these lines make up the `out` of a case. Ramp puts grey
// level i at pixel i of a new image and prints nothing. Table prints "rgb" and 768 numbers, red,
// green and blue of level 0, then of level 1 and so on. It converts the image to do so, which is
// why the macros call it last.
const char* kHelpers = "Sub Say(ByVal label As String, ByVal r As Long)\r\n"
                       " Print label & \" \" & CStr(r)\r\n"
                       "End Sub\r\n"
                       "Sub Ramp()\r\n"
                       " Dim doc As Long, h As Long, i As Integer, whole(0 To 3) As Long, row(0 To 255) As Integer\r\n"
                       " Dim r As Long\r\n"
                       " doc = VtWsCreate(256, 1, 72, IMC_GRAY)\r\n"
                       " whole(2) = 256: whole(3) = 1\r\n"
                       " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
                       " For i = 0 To 255\r\n"
                       "  row(i) = i\r\n"
                       " Next i\r\n"
                       " r = VtDocPutLine(h, 0, row(0), 0)\r\n"
                       " r = VtDocCloseVri(h)\r\n"
                       "End Sub\r\n"
                       // The active image as it is drawn: red, green and blue of every level.
                       "Sub Table()\r\n"
                       " Dim h As Long, i As Integer, whole(0 To 3) As Long, row(0 To 767) As Integer, s As String\r\n"
                       " Dim r As Long\r\n"
                       " r = VtWsConvertImage(IMC_RGB, CONV_DIRECT, 0, 0, 0, 0)\r\n"
                       " whole(2) = 256: whole(3) = 1\r\n"
                       " h = VtDocOpenVri(-3, 1, whole(0))\r\n"
                       " r = VtDocGetLine(h, 0, row(0))\r\n"
                       " s = \"rgb\"\r\n"
                       " For i = 0 To 767\r\n"
                       "  s = s & \" \" & CStr(row(i))\r\n"
                       " Next i\r\n"
                       " r = VtDocCloseVri(h)\r\n"
                       " Print s\r\n"
                       "End Sub\r\n";

// The oracle's functions: the table of divisions with last levels `b`
// over L..U (levels outside grey), even boundaries, and colours from black
// to an end colour in RGB.
const char* kOracle = "import numpy as np\n"
                      "def rgb(L, U, b, colours):\n"
                      "    t = np.repeat(np.arange(256)[:, None], 3, axis=1)\n"
                      "    d = np.arange(L, U + 1)\n"
                      "    t[d] = np.asarray(colours)[np.digitize(d, np.asarray(b), right=True)]\n"
                      "    return 'rgb ' + ' '.join(str(int(v)) for v in t.reshape(-1))\n"
                      "def even(n, L, U):\n"
                      "    return L + ((np.arange(n) + 1) * (U - L)) // n\n"
                      "def linear(n, end):\n"
                      "    k = np.arange(n)[:, None]\n"
                      "    return np.trunc(k * np.asarray(end)[None, :] / (n - 1)).astype(int)\n"
                      "grey = 'rgb ' + ' '.join(str(v) for v in np.repeat(np.arange(256), 3))\n";

// The status is 0 when the interpreter starts and the import succeeds, so a missing Python skips
// the tests just as a missing numpy does.
bool haveNumpy()
{
    return std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") == 0;
}

// What numpy prints for `expression` (over the oracle's functions).
std::string oracle(const std::string& expression)
{
    // The process id keeps test processes running side by side from overwriting each other's
    // script.
    const std::string path = "/tmp/pc_macro_oracle_" + std::to_string(getpid()) + ".py";
    // The stream is a temporary and closed at the end of the statement, so Python finds the whole
    // script on disk.
    std::ofstream(path) << kOracle << "print(" << expression << ")\n";
    int status = 0;
    // Error output is taken in with the rest. A mistake in an expression thus turns up as text in
    // the failed comparison, and the status needs no check.
    std::string out = batch_run::capture("/usr/bin/python3 " + path + " 2>&1", status);
    std::remove(path.c_str());
    // The newline of print is taken off, so callers can use the text inside a line or add the
    // newline themselves.
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// A home of the test's own, as a new user has it: no settings, no data
// folder.
class Home {
public:
    Home()
    {
        // mkdtemp writes the final name over the X's, so this must be an array of its own and not
        // a pointer to a literal. If it fails, the path stays empty, which the tests check before
        // they use the home.
        char name[] = "/tmp/pc_macro_home_XXXXXX";
        if (mkdtemp(name))
            m_path = name;
    }
    ~Home()
    {
        // With an error_code, remove_all reports failure without throwing, as a destructor must
        // not let an exception out. The check for an empty path covers a home that could not be
        // made.
        std::error_code ignored;
        if (!m_path.empty())
            fs::remove_all(m_path, ignored);
    }
    // A copy would own the same folder, and the first of the two to go would delete it under the
    // other.
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;

    const std::string& path() const { return m_path; }
    // This is the default place for user data below HOME. It holds because run() passes an empty
    // XDG_DATA_HOME, which counts as not set.
    std::string lastPsc() const { return m_path + "/.local/share/VistrelPrime/last.psc"; }
    // A missing file gives an empty vector, so callers check the size before they index into it.
    std::vector<uint8_t> lastPscBytes() const
    {
        std::ifstream in(lastPsc(), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Runs `lines` as the body of Main, after the shared subs and those in `helpers`. Main already
    // declares `r`. The environment points the program's settings and data into this home, so the
    // user's own are not touched and two runs on one Home share what the first one left behind.
    batch_run::Outcome run(const std::string& lines) const
    {
        return batch_run::runMacro("Main",
            std::string(kHelpers) + helpers + "Sub Main()\r\n Dim r As Long\r\n" + lines + "End Sub\r\n",
            {"HOME=" + m_path, "XDG_DATA_HOME=", "XDG_CONFIG_HOME=" + m_path + "/config"});
    }

    // Subs of a test's own, beside the shared ones.
    std::string helpers;

private:
    std::string m_path;
};

// One macro run and what it must give. `lines` goes into Main, and each line needs its own "\r\n".
struct Case {
    const char* name;
    std::string lines;
    std::string out;   // the result lines, then the table line (numpy) when `table` is given
    std::string table; // a numpy expression of the table, or ""
    const char* err;   // a part of the error output, or ""
};

// The output must match as a whole, while of the error output only a part is looked for, and an
// empty `err` is found in whatever was written. The status must be 0 for refused commands too: a
// refusal is an answer of the command and does not end the macro with an error.
void expectCase(const Home& home, const Case& c)
{
    SCOPED_TRACE(c.name);
    const batch_run::Outcome o = home.run(c.lines);
    std::string want = c.out;
    // The macro prints the table after its answers, so the line worked out by numpy goes at the
    // end, with the newline that oracle() took off.
    if (!c.table.empty())
        want += oracle(c.table) + "\n";
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, want) << o.err;
    EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
}

// Each case gets a new home, so no "last.psc" passes from one to the next and their order does not
// matter. Tests about what is kept between runs call expectCase with one home instead.
void expectCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        const Home home;
        ASSERT_FALSE(home.path().empty());
        expectCase(home, c);
    }
}

// Puts a little-endian 16-bit value together: C8 00 gives 200, and FF FF gives -1 through the
// cast. The caller must have made sure that at + 1 lies within the bytes.
int16_t i16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<int16_t>(b[at] | (b[at + 1] << 8));
}

// Makes the ramp and chooses spread 2, from black to red 255. It prints "s 0", so the expected
// output of a case that starts with it begins with that line.
const char* kRedSpread = " Ramp\r\n Say \"s\", VtPcSetColorSpread(2)\r\n";

// A division covers the levels above the boundary before it up to and including its own. Divisions
// can share a boundary when there are more of them than levels: 10 over 0..4 have the boundaries 0
// 0 1 1 2 2 2 3 3 4, and the first division that reaches a level gets it, so levels 0 to 4 fall
// into divisions 1, 3, 5, 8 and 10.
TEST(PcMacro, DivisionsAndRangesGiveTheirTables)
{
    if (!haveNumpy())
        GTEST_SKIP() << "numpy is missing";
    // The first case in numbers: 8 divisions over 50..200 end at 68, 87, 106, 125, 143, 162, 181
    // and 200, and their reds are 0, 36, 72, 109, 145, 182, 218 and 255. Level 68 is thus black,
    // level 69 has red 36, and levels below 50 or above 200 stay grey.
    expectCases({
        {"8 divisions, then the range 50..200",
            std::string(kRedSpread)
                + " Say \"d\", VtPcSetDivisions(8)\r\n Say \"r\", VtPcSetRange(-1, 50, 200)\r\n Table\r\n",
            "s 0\nd 0\nr 0\n", "rgb(50, 200, even(8, 50, 200), linear(8, (255, 0, 0)))", ""},
        // Division 3's limits move boundaries 1 and 2; boundary 0 is lowered
        // to at most 100, the later ones raised to at least 120.
        {"division 3 over 100..120",
            std::string(kRedSpread)
                + " Say \"d\", VtPcSetDivisions(8)\r\n Say \"r\", VtPcSetRange(3, 100, 120)\r\n Table\r\n",
            "s 0\nd 0\nr 0\n",
            "(lambda b: rgb(0, 255, np.concatenate(([min(b[0], 100), 100, 120], np.maximum(b[3:], 120))),"
            " linear(8, (255, 0, 0))))(even(8, 0, 255))",
            ""},
        {"256 divisions: every level its own",
            std::string(kRedSpread) + " Say \"d\", VtPcSetDivisions(256)\r\n Table\r\n", "s 0\nd 0\n",
            "rgb(0, 255, np.arange(256), linear(256, (255, 0, 0)))", ""},
        {"10 divisions over 0..4 (some cover no level)",
            std::string(kRedSpread)
                + " Say \"d\", VtPcSetDivisions(10)\r\n Say \"r\", VtPcSetRange(-1, 0, 4)\r\n Table\r\n",
            "s 0\nd 0\nr 0\n", "rgb(0, 4, even(10, 0, 4), linear(10, (255, 0, 0)))", ""},
        // Without a last pseudo-colour the defaults: spread 0, red 250 up
        // the hue circle to blue 250.
        {"3 divisions of the default spread over 10..20",
            " Ramp\r\n Say \"d\", VtPcSetDivisions(3)\r\n Say \"r\", VtPcSetRange(-1, 10, 20)\r\n Table\r\n",
            "d 0\nr 0\n", "rgb(10, 20, even(3, 10, 20), [(250, 0, 0), (0, 250, 0), (0, 0, 250)])", ""},
        // Hues 168, 126, 84, 42, 0: blue, cyan, green, yellow, red.
        {"spread 1 in 5 divisions",
            " Ramp\r\n Say \"s\", VtPcSetColorSpread(1)\r\n Say \"d\", VtPcSetDivisions(5)\r\n Table\r\n", "s 0\nd 0\n",
            "rgb(0, 255, even(5, 0, 255), [(0, 0, 250), (0, 250, 250), (0, 250, 0), (250, 250, 0), (250, 0, 0)])", ""},
        {"division 2 takes the low bytes of its colour",
            std::string(kRedSpread)
                + " Say \"d\", VtPcSetDivisions(4)\r\n Say \"c\", VtPcSetColor(2, 300, 10, 276)\r\n Table\r\n",
            "s 0\nd 0\nc 0\n", "rgb(0, 255, even(4, 0, 255), [(0, 0, 0), (44, 10, 20), (170, 0, 0), (255, 0, 0)])", ""},
        {"a custom spread from black to green",
            " Ramp\r\n Say \"c\", VtPcDefineColorSpread(8, 0, 65280, 0)\r\n Say \"s\", VtPcSetColorSpread(8)\r\n"
            " Say \"d\", VtPcSetDivisions(4)\r\n Table\r\n",
            "c 0\ns 0\nd 0\n", "rgb(0, 255, even(4, 0, 255), linear(4, (0, 255, 0)))", ""},
        {"0 divisions leave the table as it was",
            std::string(kRedSpread)
                + " Say \"d\", VtPcSetDivisions(4)\r\n Say \"d\", VtPcSetDivisions(0)\r\n Table\r\n",
            "s 0\nd 0\nd 0\n", "rgb(0, 255, even(4, 0, 255), linear(4, (255, 0, 0)))", ""},
        {"VtPcShow(0) removes the table",
            std::string(kRedSpread) + " Say \"d\", VtPcSetDivisions(4)\r\n Say \"h\", VtPcShow(0)\r\n Table\r\n",
            "s 0\nd 0\nh 0\n", "grey", ""},
    });
}

// Every refusal answers -7 and leaves the four divisions from black to red
// over 0..255 on the ramp.
TEST(PcMacro, WrongAndTooSmallArgumentsAreRefusedAndChangeNothing)
{
    if (!haveNumpy())
        GTEST_SKIP() << "numpy is missing";
    // `said` is a part of the message. The first refusal of a kind mostly gives more of it, and
    // the others just enough to show that the refused value is named.
    struct Refusal {
        const char* call;
        const char* said;
    } refusals[] = {
        {"VtPcSetRange(-1, 10, 5)", "the levels 10 to 5 are not a range within 0 to 255"},
        {"VtPcSetRange(-1, -1, 5)", "the levels -1 to 5"},
        {"VtPcSetRange(-1, 10, 256)", "the levels 10 to 256"},
        {"VtPcSetRange(-1, 256, 256)", "the levels 256 to 256"},
        {"VtPcSetRange(0, 10, 20)", "division 0 is not -1 (the whole range) or 1 to 4"},
        {"VtPcSetRange(5, 10, 20)", "division 5 is not -1"},
        {"VtPcSetRange(-2, 10, 20)", "division -2 is not -1"},
        {"VtPcSetDivisions(-1)", "the division count must be 0 to 256, not -1"},
        {"VtPcSetDivisions(257)", "the division count must be 0 to 256, not 257"},
        {"VtPcSetColor(0, 1, 2, 3)", "division 0 is not 1 to 4"},
        {"VtPcSetColor(5, 1, 2, 3)", "division 5 is not 1 to 4"},
        {"VtPcSetColorSpread(-1)", "spread -1 is not 0 to 11"},
        {"VtPcSetColorSpread(12)", "spread 12 is not 0 to 11"},
        {"VtPcDefineColorSpread(7, 0, 255, 0)", "spread 7 is not one of the custom spreads 8 to 11"},
        {"VtPcDefineColorSpread(12, 0, 255, 0)", "spread 12 is not one of the custom spreads"},
        {"VtPcTint(4)", "the tint must be 0 (none), 1 to 3 (red, green, blue) or a wavelength of 300 to 800 nm, not 4"},
        {"VtPcTint(-1)", "not -1"},
        {"VtPcTint(299)", "not 299"},
        {"VtPcTint(801)", "not 801"},
    };
    std::vector<Case> cases;
    // A Case keeps a bare pointer to its name. All the names are therefore stored before the first
    // pointer is taken: a later push_back could move the strings and leave earlier pointers
    // dangling.
    std::vector<std::string> names;
    for (const Refusal& r : refusals)
        names.push_back(r.call);
    // Each refused call follows a good VtPcSetDivisions(4), and the table is read after it. It
    // must still have the boundaries 63, 127, 191 and 255 with the reds 0, 85, 170 and 255.
    for (size_t i = 0; i < std::size(refusals); ++i)
        cases.push_back({names[i].c_str(),
            std::string(kRedSpread) + " Say \"d\", VtPcSetDivisions(4)\r\n Say \"x\", " + refusals[i].call
                + "\r\n Table\r\n",
            "s 0\nd 0\nx -7\n", "rgb(0, 255, even(4, 0, 255), linear(4, (255, 0, 0)))", refusals[i].said});
    // Values the command leaves alone.
    cases.push_back({"VtPcShow(3) does nothing",
        std::string(kRedSpread) + " Say \"d\", VtPcSetDivisions(4)\r\n Say \"x\", VtPcShow(3)\r\n Table\r\n",
        "s 0\nd 0\nx 0\n", "rgb(0, 255, even(4, 0, 255), linear(4, (255, 0, 0)))", ""});
    // VtPcShow(3) is in the list as well, though it is no refusal: it answers 0 and says nothing
    // the test asks for.
    expectCases(cases);
}

// The macros do not call Ramp, so no image is open when the command runs. No table is compared, so
// this test runs without numpy too. The file "a.psc" need not exist, as the answer is -5 and not a
// file code.
TEST(PcMacro, EveryCommandNeedsAnImage)
{
    const char* calls[] = {"VtPcLoad(\"a.psc\")", "VtPcSave(\"a.psc\")", "VtPcSetColor(1, 2, 3, 4)",
        "VtPcSetDivisions(8)", "VtPcSetRange(-1, 0, 255)", "VtPcShow(1)", "VtPcDefineColorSpread(8, 0, 255, 0)",
        "VtPcSetColorSpread(1)", "VtPcTint(1)", "VtPcApplyDyeTint(\"T520\")"};
    std::vector<Case> cases;
    for (const char* call : calls)
        cases.push_back({call, std::string(" Say \"r\", ") + call + "\r\n", "r -5\n", "", "no image window is open"});
    expectCases(cases);
}

// "last.psc" carries the pseudo-colour from one command to the next and
// from one run to the next; a new home has none.
TEST(PcMacro, LastPscIsKeptBetweenRunsOfAFreshHome)
{
    if (!haveNumpy())
        GTEST_SKIP() << "numpy is missing";
    // One home serves all the runs below, and each builds on the "last.psc" the runs before it
    // left, so their order matters.
    const Home home;
    ASSERT_FALSE(home.path().empty());
    EXPECT_FALSE(fs::exists(home.lastPsc()));
    const std::string table = "rgb(50, 200, even(8, 50, 200), linear(8, (255, 0, 0)))";
    // The run ends without reading the table. What it leaves behind is looked at first in the file
    // and then by the next run.
    expectCase(home,
        {"first run",
            std::string(kRedSpread) + " Say \"d\", VtPcSetDivisions(8)\r\n Say \"r\", VtPcSetRange(-1, 50, 200)\r\n",
            "s 0\nd 0\nr 0\n", "", ""});
    // Signature, N = 8, L = 50, U = 200, the 8 boundaries, 24 colour bytes,
    // start and end colour, spread 2 and interpolation 0: 84 bytes.
    const std::vector<uint8_t> b = home.lastPscBytes();
    // 26 bytes of signature, 6 for N, L and U, 16 for the boundaries, 24 for the colours and 12
    // for the spread make 84, or 44 + 5 * N in general. N is thus at 26, the boundaries start at
    // 32, the colours at 48, the start and end colour at 72 and 76, and the spread is at 80. The
    // size is asserted because the reads below do not check their offsets.
    ASSERT_EQ(b.size(), 84u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 26), "VTWIN 3.0 PSEUDOCOLOR FILE");
    EXPECT_EQ(i16(b, 26), 8);
    EXPECT_EQ(i16(b, 28), 50);
    EXPECT_EQ(i16(b, 30), 200);
    std::string bounds;
    for (int k = 0; k < 8; ++k)
        bounds += (k ? " " : "") + std::to_string(i16(b, 32 + 2 * static_cast<size_t>(k)));
    // The boundaries are 68 87 106 125 143 162 181 200, the same ones the table is worked out
    // from.
    EXPECT_EQ(bounds, oracle("' '.join(str(v) for v in even(8, 50, 200))"));
    EXPECT_EQ(i16(b, 80), 2) << "the spread";
    expectCase(home, {"the next run shows it", " Ramp\r\n Say \"h\", VtPcShow(1)\r\n Table\r\n", "h 0\n", table, ""});
    // VtPcShow(0) takes the table off the image but must not touch the file. The run after this
    // one proves it by showing the same table again.
    expectCase(home,
        {"VtPcShow(0) leaves it", " Ramp\r\n Say \"h\", VtPcShow(1)\r\n Say \"h\", VtPcShow(0)\r\n", "h 0\nh 0\n", "",
            ""});
    expectCase(home, {"and it shows again", " Ramp\r\n Say \"h\", VtPcShow(1)\r\n Table\r\n", "h 0\n", table, ""});
    // Division 8 lies between boundaries 7 and 8, so these move from 181 and 200 to 190 and 250,
    // and the range now ends at 250. The first six, up to 162, are below 190 and stay. Levels 191
    // to 250 become full red.
    expectCase(home,
        {"a range of one division builds on it", " Ramp\r\n Say \"r\", VtPcSetRange(8, 190, 250)\r\n Table\r\n",
            "r 0\n", "rgb(50, 250, np.concatenate((even(8, 50, 200)[:6], [190, 250])), linear(8, (255, 0, 0)))", ""});
}

TEST(PcMacro, FilesSaveAndLoadAndTheirFailuresAnswerTheFileCodes)
{
    if (!haveNumpy())
        GTEST_SKIP() << "numpy is missing";
    const Home home;
    ASSERT_FALSE(home.path().empty());
    // The file lies in the first home, while the loads below run in a second one. What they show
    // must therefore come from the file and not from a "last.psc" left by the save.
    const std::string file = home.path() + "/four.psc";
    expectCase(home,
        {"nothing to save in a new home", " Ramp\r\n Say \"v\", VtPcSave(\"" + file + "\")\r\n", "v -3007\n", "",
            "there is no pseudo-colour to save yet"});
    // A save that is refused must not leave an empty file behind.
    EXPECT_FALSE(fs::exists(file));
    expectCase(home,
        {"save",
            std::string(kRedSpread) + " Say \"d\", VtPcSetDivisions(4)\r\n Say \"v\", VtPcSave(\"" + file + "\")\r\n",
            "s 0\nd 0\nv 0\n", "", ""});
    // Four divisions take 44 + 5 * 4 = 64 bytes.
    EXPECT_EQ(fs::file_size(file), 64u);
    // N is 0, L 0 and U 255, followed by the 12 bytes of the spread. That is the right length for
    // no divisions, so the count is the one thing to refuse. The strings need their lengths given
    // because they contain zero bytes.
    std::ofstream(home.path() + "/none.psc", std::ios::binary)
        << std::string("VTWIN 3.0 PSEUDOCOLOR FILE") + std::string("\0\0\0\0\xFF\0", 6) + std::string(12, '\0');
    // The bytes 01 01 are 1 + 256 = 257, one more than the largest count allowed.
    std::ofstream(home.path() + "/many.psc", std::ios::binary)
        << std::string("VTWIN 3.0 PSEUDOCOLOR FILE") + std::string("\x01\x01\0\0\xFF\0", 6) + std::string(12, '\0');
    const std::string other = home.path() + "/other.psc";
    // All the load cases share this home. The first one leaves a pseudo-colour in it, and still
    // the failed loads after it must show a plain grey ramp: a load that fails must not fall back
    // on the last pseudo-colour.
    const Home fresh;
    const std::vector<Case> loads = {
        {"load into a new home", " Ramp\r\n Say \"l\", VtPcLoad(\"" + file + "\")\r\n Table\r\n", "l 0\n",
            "rgb(0, 255, even(4, 0, 255), linear(4, (255, 0, 0)))", ""},
        {"a missing file", " Ramp\r\n Say \"l\", VtPcLoad(\"" + home.path() + "/missing.psc\")\r\n Table\r\n",
            "l -3007\n", "grey", "Open error"},
        {"a file of 0 divisions", " Ramp\r\n Say \"l\", VtPcLoad(\"" + home.path() + "/none.psc\")\r\n Table\r\n",
            "l -3009\n", "grey", "the file holds no divisions"},
        {"a file of 257 divisions", " Ramp\r\n Say \"l\", VtPcLoad(\"" + home.path() + "/many.psc\")\r\n Table\r\n",
            "l -3009\n", "grey", "the division count is outside 0 to 256"},
        {"a folder that is not there",
            " Ramp\r\n Say \"l\", VtPcLoad(\"" + file + "\")\r\n Say \"v\", VtPcSave(\"" + home.path()
                + "/no/such/folder.psc\")\r\n",
            "l 0\nv -3008\n", "", "Create error"},
        {"save of what was loaded",
            " Ramp\r\n Say \"l\", VtPcLoad(\"" + file + "\")\r\n Say \"v\", VtPcSave(\"" + other + "\")\r\n",
            "l 0\nv 0\n", "", ""},
    };
    for (const Case& c : loads)
        expectCase(fresh, c);
    std::ifstream a(file, std::ios::binary), b(other, std::ios::binary);
    // The file saved after the load must match the loaded one byte for byte, so nothing is lost or
    // rounded on the way.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
}

// A file whose signature lacks "3.0" ends after its colours: they are
// shown as stored, and the spread is spread 0 (red 250 up to blue 250).
TEST(PcMacro, AnOlderFileLoadsWithItsColoursAndSpreadZero)
{
    if (!haveNumpy())
        GTEST_SKIP() << "numpy is missing";
    const Home home;
    ASSERT_FALSE(home.path().empty());
    const std::string older = home.path() + "/older.psc", saved = home.path() + "/saved.psc";
    // N 3, L 10, U 100, boundaries 40, 70, 100, reds 1-3, greens 4-6, blues 7-9.
    const unsigned char fields[] = {3, 0, 10, 0, 100, 0, 40, 0, 70, 0, 100, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The file has the signature and 21 bytes of fields, and the 12 bytes for start, end, spread
    // and interpolation are absent.
    std::ofstream(older, std::ios::binary)
        << std::string("VTWIN 2.0 PSEUDOCOLOR FILE") + std::string(fields, fields + sizeof fields);
    ASSERT_EQ(fs::file_size(older), 47u);
    // Colours are stored by component, first the reds, then the greens, then the blues. Division 1
    // is therefore (1, 4, 7), the first of each group, and not (1, 2, 3).
    expectCase(home,
        {"load and save",
            " Ramp\r\n Say \"l\", VtPcLoad(\"" + older + "\")\r\n Say \"v\", VtPcSave(\"" + saved + "\")\r\n Table\r\n",
            "l 0\nv 0\n", "rgb(10, 100, [40, 70, 100], [(1, 4, 7), (2, 5, 8), (3, 6, 9)])", ""});
    std::ifstream in(saved, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    // The saved file has the 47 bytes of the old one and the 12 that it lacked, 59 in all, which
    // is 44 + 5 * 3.
    ASSERT_EQ(bytes.size(), 59u);
    EXPECT_EQ(bytes.substr(0, 26), "VTWIN 3.0 PSEUDOCOLOR FILE");
    // From N to the last blue the bytes are carried over unchanged: loading must not work out the
    // colours again from the spread it assumes.
    EXPECT_EQ(bytes.substr(26, 21), std::string(reinterpret_cast<const char*>(fields), sizeof fields));
    // Start 0x0000FA, end 0xFA0000, spread 0, interpolation 2.
    const unsigned char spread[] = {0xFA, 0, 0, 0, 0, 0, 0xFA, 0, 0, 0, 2, 0};
    // Each colour takes four bytes with red in the lowest, so 0x0000FA is stored as FA 00 00 00
    // and means red 250, and 0xFA0000 as 00 00 FA 00 and means blue 250.
    EXPECT_EQ(bytes.substr(47), std::string(reinterpret_cast<const char*>(spread), sizeof spread));
}

// A write of "last.psc" that cannot be finished (the program may write no
// file past 1000 bytes, and a pseudo-colour of 256 divisions takes 1324)
// is said and answered, and the last pseudo-colour stays whole.
TEST(PcMacro, AFailedWriteLeavesLastPscWhole)
{
    const Home home;
    ASSERT_FALSE(home.path().empty());
    // Eight divisions take 84 bytes, well below the limit set later, so a whole "last.psc" is
    // there to be kept.
    expectCase(home, {"8 divisions", " Ramp\r\n Say \"d\", VtPcSetDivisions(8)\r\n", "d 0\n", "", ""});
    const std::vector<uint8_t> before = home.lastPscBytes();
    ASSERT_EQ(before.size(), 84u);
    const std::string script = home.path() + "/Main.vtm";
    // The script is written before the limit is lowered, as the limit holds for this process too
    // and could cut the script short.
    batch_run::writeText(
        script, std::string(kHelpers) + "Sub Main()\r\n Ramp\r\n Say \"d\", VtPcSetDivisions(256)\r\n End Sub\r\n");
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Just the soft limit is lowered. The hard limit keeps its value, because a process without
    // privileges could not raise it again afterwards.
    rlimit small = old;
    small.rlim_cur = 1000;
    // By default this signal ends a process that writes past the limit. When it is ignored the
    // write fails with an error, which the program can then report. Both the ignored signal and
    // the limit pass on to a program started from here.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The environment is the one Home::run gives, so the program finds the "last.psc" of the run
    // before.
    const batch_run::Outcome o = batch_run::runProgram({"--headless", "-S", script, "-M", "Main"}, -1, 30000,
        {"HOME=" + home.path(), "XDG_DATA_HOME=", "XDG_CONFIG_HOME=" + home.path() + "/config"});
    // The limit and the handler are put back before anything is checked, so a failed check cannot
    // leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(o.out, "d -3008\n") << o.err;
    EXPECT_NE(o.err.find("an existing file is left as it was"), std::string::npos) << o.err;
    // All the bytes are compared: neither a shortened file nor one with some of the 256 divisions
    // may be left.
    EXPECT_EQ(home.lastPscBytes(), before);
    // A file begun beside "last.psc" for the new contents would show up here.
    for (const auto& entry : fs::directory_iterator(fs::path(home.lastPsc()).parent_path()))
        EXPECT_EQ(entry.path().filename(), "last.psc") << "a file left behind";
}

// A three-frame ramp (the ramp in frame 0), the frames' channel names and
// the dye folder of the home.
std::string tintHelpers(const std::string& dyes)
{
    // `dyes` is put into a BASIC string as it stands, so it must not contain a quote. Frames sets
    // the dye folder before it makes the image, so both are ready when a tint is asked for. Names
    // fills a buffer with 256 spaces, cuts it at the first zero character and trims the spaces, so
    // a frame without a name prints as "frame 0 " with one space at the end.
    return "Sub Frames()\r\n"
           " Dim doc As Long, h As Long, i As Integer, whole(0 To 3) As Long, row(0 To 255) As Integer, r As Long\r\n"
           " r = VtDyeSetStr(\"\", DYE_FOLDER, \""
        + dyes
        + "\")\r\n"
          " doc = VtWsCreateEx(256, 1, 72, IMC_GRAY, 3)\r\n"
          " whole(2) = 256: whole(3) = 1\r\n"
          " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
          " For i = 0 To 255\r\n"
          "  row(i) = i\r\n"
          " Next i\r\n"
          " r = VtDocPutLine(h, 0, row(0), 0)\r\n"
          " r = VtDocCloseVri(h)\r\n"
          "End Sub\r\n"
          "Sub Names()\r\n"
          " Dim f As Long, s As String, r As Long, at As Long\r\n"
          " For f = 0 To 2\r\n"
          "  s = Space$(256)\r\n"
          "  r = VtDocGetPropStr(DOCSEL_ACTIVE, DOCPROP_CHANNELNAME, f, s)\r\n"
          "  at = InStr(s, Chr$(0))\r\n"
          "  If at > 0 Then s = Left$(s, at - 1)\r\n"
          "  Print \"frame \" & CStr(f) & \" \" & RTrim$(s)\r\n"
          " Next f\r\n"
          "End Sub\r\n";
}

TEST(PcMacro, TintsAnswerAndMarkTheFrames)
{
    if (!haveNumpy())
        GTEST_SKIP() << "numpy is missing";
    // Not const, unlike the homes of the other tests, because its helpers are set below, once the
    // path of the dye folder is known.
    Home home;
    ASSERT_FALSE(home.path().empty());
    const std::string dyes = home.path() + "/dyes/";
    fs::create_directories(dyes);
    std::ofstream(dyes + "Amber.vtd", std::ios::binary)
        << "[Definition]\r\nWavelength=590\r\nRed=200\r\nGreen=120\r\nBlue=37\r\n";
    // Has to come before the first run, since each run copies the helpers into its macro.
    home.helpers = tintHelpers(dyes);
    // VtPcTint(0) takes the colour away but leaves the channel names, so "Amber" is printed again
    // after it. A dye's ramp scales each level by its colour and rounds down: level 255 gives
    // (200, 120, 37) and level 100 gives (78, 47, 14). A dye that is not found answers -2 and
    // names no frame.
    const std::vector<Case> cases = {
        {"red", " Frames\r\n Say \"t\", VtPcTint(1)\r\n Table\r\n", "t 0\n",
            "rgb(0, 255, np.arange(256), np.stack([np.arange(256), np.zeros(256), np.zeros(256)], axis=1))", ""},
        {"a wavelength", " Frames\r\n Say \"t\", VtPcTint(550)\r\n", "t 0\n", "", ""},
        {"a dye, then none",
            " Frames\r\n Say \"d\", VtPcApplyDyeTint(\"Amber\")\r\n Names\r\n Say \"t\", VtPcTint(0)\r\n"
            " Names\r\n Table\r\n",
            "d 0\nframe 0 Amber\nframe 1 Amber\nframe 2 Amber\nt 0\nframe 0 Amber\nframe 1 Amber\nframe 2 Amber\n",
            "grey", ""},
        {"a dye's ramp", " Frames\r\n Say \"d\", VtPcApplyDyeTint(\"Amber\")\r\n Table\r\n", "d 0\n",
            "rgb(0, 255, np.arange(256), np.arange(256)[:, None] * np.array([200, 120, 37])[None, :] // 255)", ""},
        {"no such dye", " Frames\r\n Say \"d\", VtPcApplyDyeTint(\"Nothing\")\r\n Names\r\n",
            "d -2\nframe 0 \nframe 1 \nframe 2 \n", "", "the dye Nothing has no colour"},
    };
    // The cases share one home for its dye folder. Each starts with Frames and so has a new image,
    // which is why the names set by one case do not show up in the next.
    for (const Case& c : cases)
        expectCase(home, c);
}

} // namespace
} // namespace pctest
