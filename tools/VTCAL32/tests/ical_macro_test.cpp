// The intensity calibration commands from BASIC macros run headless
// through the program: good, too-small and wrong arguments, with and
// without a calibration or an image, what each answers, the state it
// leaves and what it says.  Calibrated values are checked against values
// worked out with Python's numpy.interp and math.log10 (written beside
// each case).
#include "macro_cases.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace icaltest {
namespace {

// Helpers for the cases. Sng, Lng and Rel preset v to -999, so a refused call that leaves v alone
// prints as "black -10 -999". Rel prints the value less a base, so a handle shows as 0 whatever
// its number is; refused calls go through Lng, where -999 stays readable. Cut ends a text at its
// first zero character and drops trailing blanks: "mV", a zero and spaces give "mV", and an
// untouched buffer of 200 spaces gives "[]". A case that must prove a buffer was left alone prints
// it directly instead, as SmallTexts does.
const char* kHead = "Function Cut(ByVal s As String) As String\r\n"
                    " Dim at As Long\r\n"
                    " at = InStr(s, Chr$(0))\r\n"
                    " If at > 0 Then s = Left$(s, at - 1)\r\n"
                    " Cut = RTrim$(s)\r\n"
                    "End Function\r\n"
                    "Sub Image(ByVal t As Integer)\r\n"
                    " Dim doc As Long\r\n"
                    " doc = VtWsCreate(64, 48, 72, t)\r\n"
                    "End Sub\r\n"
                    "Sub Sng(ByVal label As String, ByVal sel As Long, ByVal code As Integer)\r\n"
                    " Dim r As Long, v As Single\r\n"
                    " v = -999\r\n"
                    " r = VtICalGetSng(sel, code, v)\r\n"
                    " Print label & \" \" & CStr(r) & \" \" & CStr(v)\r\n"
                    "End Sub\r\n"
                    "Sub Lng(ByVal label As String, ByVal sel As Long, ByVal code As Integer)\r\n"
                    " Dim r As Long, v As Long\r\n"
                    " v = -999\r\n"
                    " r = VtICalGetLong(sel, code, v)\r\n"
                    " Print label & \" \" & CStr(r) & \" \" & CStr(v)\r\n"
                    "End Sub\r\n"
                    "Sub Rel(ByVal label As String, ByVal sel As Long, ByVal code As Integer, ByVal base As Long)\r\n"
                    " Dim r As Long, v As Long\r\n"
                    " v = -999\r\n"
                    " r = VtICalGetLong(sel, code, v)\r\n"
                    " Print label & \" \" & CStr(r) & \" \" & CStr(v - base)\r\n"
                    "End Sub\r\n"
                    "Sub Str(ByVal label As String, ByVal sel As Long, ByVal code As Integer)\r\n"
                    " Dim r As Long, s As String\r\n"
                    " s = Space$(200)\r\n"
                    " r = VtICalGetStr(sel, code, s)\r\n"
                    " Print label & \" \" & CStr(r) & \" [\" & Cut(s) & \"]\"\r\n"
                    "End Sub\r\n"
                    "Sub Key(ByVal k As String)\r\n"
                    " Dim r As Long, s As String\r\n"
                    " s = Space$(128)\r\n"
                    " r = VtCalGet(k, s)\r\n"
                    " Print k & \" \" & CStr(r) & \" [\" & Cut(s) & \"]\"\r\n"
                    "End Sub\r\n";
// Locals that the cases share, so a case must not declare these names again. Dim d(3) gives the
// four elements 0 to 3, which is why FreeCurve may ask VtICalCalibValues for 4 values and gets -7
// for 5. The VALUES macro prints all four elements of e, including those a shorter call did not
// write. A comparison handed to Show prints BASIC's True, so "made -1" and "first -1" in the
// expected texts are successes and not error codes.
const char* kPrelude = " Dim r As Long, h As Long, g As Long, n As Long, s As String\r\n"
                       " Dim d(3) As Double, e(3) As Double\r\n";

// Each case with settings of its own (the program it starts inherits
// them): a reference set a case makes is kept beside the settings.
class FreshSettings {
public:
    // Points XDG_CONFIG_HOME at an empty folder for as long as the object lives. The old value is
    // read first, then the folder is made, and the variable changes last. If the folder cannot be
    // made, the filesystem calls throw while the environment is still as it was; that matters
    // because the destructor does not run for an object whose constructor threw.
    explicit FreshSettings(const std::string& name)
    {
        // The text is copied into m_old at once, since the pointer getenv returns need not stay
        // valid after the setenv below. A null pointer means the variable is not set at all, and
        // m_had then stays false.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
            m_had = true;
            m_old = old;
        }
        // The case's name becomes part of the folder name, so it has to be usable in a path and
        // should differ from the names of the other cases. Two cases of one name running at the
        // same time would wipe each other's settings.
        const std::string folder = batch_run::dataFolder() + "isettings-" + name;
        // An earlier run leaves its folder behind, because the destructor does not delete it.
        // Clearing it here keeps old state out: a reference set left over from last time would
        // turn an expected "refs 0 0" into another count. A folder that does not exist is no error
        // for remove_all.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // The 1 lets setenv replace a value that is already there; with 0 the old folder would
        // stay in force without any sign of it. The environment belongs to the whole process and
        // is inherited when a child starts, so this has to be done before the case starts the
        // program.
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    // Puts the variable back when the object goes out of scope, which in expectCasesAlone is the
    // end of each round of the loop, also when an exception leaves it early. The settings folder
    // stays on disk, where it can be looked at after a failing case, until the next run of the
    // same case clears it.
    ~FreshSettings()
    {
        // m_had keeps a variable that was set to an empty text apart from one that was not set.
        // The first gets its empty text back, the second is removed, so later tests see the
        // environment they would have seen without this one.
        if (m_had)
            setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    // A copy would restore the variable a second time, at the end of its own life, perhaps in the
    // middle of a later case. Declaring the copy operations deleted also keeps the compiler from
    // supplying moves, so exactly one object answers for each change.
    FreshSettings(const FreshSettings&) = delete;
    FreshSettings& operator=(const FreshSettings&) = delete;

private:
    // Whether XDG_CONFIG_HOME was set when the object was made. m_old has a meaning only when this
    // is true.
    bool m_had = false;
    std::string m_old;
};

// Runs each case of a table by itself under settings of its own. Passing the array by reference
// lets the compiler find N, so a table can grow without a count to keep in step. Given to
// macro_cases::expectCases in one call, the cases would share a single settings folder, and a
// reference set or a system calibration saved by one could show up in the counts of the next.
template<size_t N> void expectCasesAlone(const macro_cases::Case (&cases)[N])
{
    for (const macro_cases::Case& c : cases) {
        // The object needs a name although nothing reads it. An unnamed FreshSettings would be
        // destroyed at the end of this statement, and the case would then run with the old
        // settings again. As it stands, it lives until expectCases below has returned.
        const FreshSettings fresh(c.name);
        // expectCases is handed an array, so the single case is wrapped in an array of one
        // element.
        const macro_cases::Case one[1] = {c};
        // The helpers and the shared locals go along with every case, so the lines of a case can
        // call Lng or use d and e without declaring them. A change to kHead or kPrelude therefore
        // reaches every test in this file.
        macro_cases::expectCases(one, kHead, kPrelude);
    }
}

// The four results of e() on one line.
#define VALUES " Print CStr(e(0)) & \" \" & CStr(e(1)) & \" \" & CStr(e(2)) & \" \" & CStr(e(3))\r\n"

// Without any calibration: the commands on the current one answer -6, the
// selector -1 answers -10, and nothing is made on the way.
TEST(ICalMacro, withoutACalibration)
{
    // clang-format off
    const char* lines =
        " Show \"destroy\", VtICalDestroy()\r\n"
        " Show \"reset\", VtICalReset()\r\n"
        " Show \"name\", VtICalSetName(\"a\")\r\n"
        " Show \"unit\", VtICalSetUnitName(\"a\")\r\n"
        " Show \"optdens\", VtICalSetOptDens(0, 200)\r\n"
        " vtICal(0) = 0: vtICal(1) = 0: vtICal(2) = 255: vtICal(3) = 1\r\n"
        " Show \"points\", VtICalSetPoints(vtICal(0), 2, 0)\r\n"
        " Show \"samples\", VtICalSetSamples(256)\r\n"
        " Show \"format\", VtICalShowFormat(1)\r\n"
        " Show \"select\", VtICalSelect(\"a\")\r\n"
        " Show \"destroyex-1\", VtICalDestroyEx(-1)\r\n"
        " Show \"destroyex-2\", VtICalDestroyEx(-2)\r\n"
        " Sng \"black\", -1, 10\r\n"
        " Str \"name\", -1, 30\r\n"
        " Lng \"points\", -1, 5\r\n"
        " Lng \"count\", 0, 0\r\n"
        " Lng \"refs\", 0, 1\r\n"
        " Lng \"current\", 0, 10\r\n"
        " Show \"current\", VtICalSetLong(-1, 10, 0)\r\n"
        " Show \"values\", VtICalCalibValues(-1, 1, d(0), e(0))\r\n"
        " Show \"move\", VtICalMove(10, 20)\r\n"
        " Show \"linearize\", VtICalLinearize(0, 0, 0)\r\n"
        " Show \"system\", VtICalGetSystem(IMC_GRAY)\r\n"
        " Show \"setsystem\", VtICalSetSystem(-1, IMC_GRAY)\r\n"
        " Show \"save\", VtICalSave(-1, \"x.cal\")\r\n"
        " Key \"iname\"\r\n"
        " Key \"ITYPE\"\r\n"
        " Show \"pointsex\", VtICalSetPointsEx(-1, vtICal(0), 2, 0)\r\n";
    // The expected lines stand in the order of the calls above. The counts come after the refused
    // setters, so "count 0 0" and "current 0 0" also prove that none of them made a calibration.
    // Some answers differ from the rule in the comment over the test: selecting an unknown name
    // gives -7, destroying all with -2 succeeds on an empty list, VtICalMove gives -10 although it
    // takes no selector, and with the selector -1 VtICalSave gives -6 and VtICalSetPointsEx -5.
    // VtICalGetSystem answers 0 for none.
    const macro_cases::Case cases[] = {
        {"NoCalibration", lines, 0,
         "destroy -6\nreset -6\nname -6\nunit -6\noptdens -6\npoints -6\nsamples -6\nformat -6\nselect -7\n"
         "destroyex-1 -10\ndestroyex-2 0\nblack -10 -999\nname -10 []\npoints -10 -999\ncount 0 0\nrefs 0 0\n"
         "current 0 0\ncurrent -10\nvalues -10\nmove -10\nlinearize -6\nsystem 0\nsetsystem -10\nsave -6\n"
         "iname -6 []\nITYPE -6 []\npointsex -5\n",
         "there is no current intensity calibration"},
    };
    // clang-format on
    expectCasesAlone(cases);
}

// Creating, the lists, the texts and the keys of VtCalGet.
TEST(ICalMacro, createListsAndTexts)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        {"CreateAndKeys",
         " h = VtICalCreate()\r\n g = VtICalCreate()\r\n Show \"made\", (h > 0) And (g > h)\r\n"
         " Lng \"count\", 0, 0\r\n Rel \"entry0\", 0, 2, h\r\n Rel \"entry1\", 1, 2, h\r\n Lng \"entry2\", 2, 2\r\n"
         " Lng \"entry-1\", -1, 2\r\n Rel \"current\", 0, 10, g\r\n Str \"name\", h, 30\r\n Str \"name-1\", -1, 30\r\n"
         " Str \"unit\", -1, 31\r\n Str \"code32\", -1, 32\r\n Key \"iname\"\r\n Key \"itype\"\r\n Key \"INUMPOINTS\"\r\n"
         " Key \"iUnitName\"\r\n Key \"ifitmode\"\r\n Key \"iblack\"\r\n Key \"iincident\"\r\n Key \"ifoo\"\r\n"
         " Lng \"unlisted\", h + g, 5\r\n Lng \"zero\", 0, 5\r\n Lng \"minus2\", -2, 5\r\n",
         0, "made -1\ncount 0 2\nentry0 0 0\nentry1 0 1\nentry2 -7 -999\nentry-1 -7 -999\ncurrent 0 0\n"
         "name 0 [輝度較正 0]\nname-1 0 [輝度較正 1]\nunit 0 [階調]\ncode32 -7 []\niname 0 [輝度較正 1]\nitype 0 [0]\n"
         "INUMPOINTS 0 [0]\niUnitName 0 [階調]\nifitmode 0 [0]\niblack 0 [0]\niincident 0 [255]\nifoo -7 []\n"
         "unlisted -6 -999\nzero -6 -999\nminus2 -6 -999\n",
         "no intensity calibration value is called \"ifoo\""},
        // Names and unit names: kept whole up to 127 bytes, a longer one
        // refused whole; select finds the first of a name, case included.
        {"NamesAndSelect",
         " h = VtICalCreate()\r\n r = VtICalSetName(\"A\")\r\n g = VtICalCreate()\r\n r = VtICalSetName(\"A\")\r\n"
         " Show \"select\", VtICalSelect(\"A\")\r\n Rel \"current\", 0, 10, h\r\n Show \"case\", VtICalSelect(\"a\")\r\n"
         " Show \"n300\", VtICalSetName(String$(300, \"n\"))\r\n Str \"kept\", -1, 30\r\n"
         " Show \"n127\", VtICalSetStr(g, 30, String$(127, \"n\"))\r\n s = Space$(200)\r\n r = VtICalGetStr(g, 30, s)\r\n"
         " Show \"len\", Len(Cut(s))\r\n Show \"unit\", VtICalSetStr(-1, 31, \"mV\")\r\n Str \"unit\", -1, 31\r\n"
         " Show \"u200\", VtICalSetUnitName(String$(200, \"u\"))\r\n Str \"unit2\", h, 31\r\n"
         " Show \"code29\", VtICalSetStr(-1, 29, \"x\")\r\n",
         0, "select 0\ncurrent 0 0\ncase -7\nn300 -7\nkept 0 [A]\nn127 0\nlen 127\nunit 0\nunit 0 [mV]\nu200 -7\n"
         "unit2 0 [mV]\ncode29 -7\n",
         "no intensity calibration is named \"a\""},
        {"DestroyAndSelectors",
         " h = VtICalCreate()\r\n g = VtICalCreate()\r\n r = VtICalSetLong(h, 10, 0)\r\n"
         " Show \"destroyex\", VtICalDestroyEx(h)\r\n Show \"again\", VtICalDestroyEx(h)\r\n Lng \"count\", 0, 0\r\n"
         " Lng \"current\", 0, 10\r\n Show \"destroy\", VtICalDestroy()\r\n Show \"zero\", VtICalDestroyEx(0)\r\n"
         " Show \"minus4\", VtICalDestroyEx(-4)\r\n Show \"select\", VtICalSetLong(g, 10, 0)\r\n"
         " Show \"destroy2\", VtICalDestroy()\r\n Lng \"count2\", 0, 0\r\n",
         0, "destroyex 0\nagain -6\ncount 0 1\ncurrent 0 0\ndestroy -6\nzero -7\nminus4 -7\nselect 0\ndestroy2 0\n"
         "count2 0 0\n",
         "the calibration must be -1, -2, -3 or a handle, not 0"},
        // A text too small for the answer is refused and left as it was.
        {"SmallTexts",
         " h = VtICalCreate()\r\n s = Space$(3)\r\n Show \"str\", VtICalGetStr(-1, 30, s)\r\n Print \"[\" & s & \"]\"\r\n"
         " Show \"key\", VtCalGet(\"iname\", s)\r\n Print \"[\" & s & \"]\"\r\n",
         0, "str -7\n[   ]\nkey -7\n[   ]\n", "too small for the answer"},
        {"ShowModes",
         " Show \"show9\", VtICalShow(9)\r\n Show \"show-1\", VtICalShow(-1)\r\n Show \"hide\", VtICalShow(0)\r\n"
         " Show \"minimise\", VtICalShow(4)\r\n",
         0, "show9 -7\nshow-1 -7\nhide 0\nminimise 0\n", "the mode must be 0, 1 or 4, not 9"},
    };
    // clang-format on
    expectCasesAlone(cases);
}

// Known answers through VtICalCalibValues.  numpy.interp(127.5, [0, 255],
// [0, 1]) = 0.5; numpy.interp(51, [0, 255], [0, 1]) = 0.2; numpy.interp(51,
// [0, 255], [1, 0]) = 0.8; numpy.interp(10.5, [10, 11], [100, 121]) = 110.5;
// with black 0 and incident 200, math.log10(200 / v) is 0, 1, 2 at 200, 20
// and 2, and a value at or below black is held at 6.
TEST(ICalMacro, calibratedValues)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        {"FreeCurve",
         " h = VtICalCreate()\r\n vtICal(0) = 0: vtICal(1) = 0: vtICal(2) = 255: vtICal(3) = 1\r\n"
         " Show \"points\", VtICalSetPoints(vtICal(0), 2, 0)\r\n Lng \"n\", -1, 5\r\n Key \"inumpoints\"\r\n"
         " d(0) = 127.5: d(1) = 51: d(2) = 0: d(3) = 255\r\n Show \"values\", VtICalCalibValues(-1, 4, d(0), e(0))\r\n"
         VALUES
         " vtICal(1) = 1: vtICal(3) = 0\r\n Show \"decreasing\", VtICalSetPoints(vtICal(0), 2, 0)\r\n"
         " r = VtICalCalibValues(h, 4, d(0), e(0))\r\n" VALUES
         " e(0) = -1\r\n Show \"none\", VtICalCalibValues(-1, 0, d(0), e(0))\r\n Print CStr(e(0))\r\n"
         " Show \"five\", VtICalCalibValues(-1, 5, d(0), e(0))\r\n",
         0, "points 0\nn 0 2\ninumpoints 2 [2]\nvalues 0\n0.5 0.2 0 1\ndecreasing 0\n0.5 0.8 1 0\nnone 0\n-1\n"
         "five -7\n",
         "too small"},
        // 0 points, a fit mode outside 0-6, two points
        // with the same input and more points than the array holds are
        // refused and leave the curve as it was; 1 and 1000 points are taken.
        {"PointCounts",
         " Dim big(1999) As Single\r\n h = VtICalCreate()\r\n"
         " vtICal(0) = 0: vtICal(1) = 0: vtICal(2) = 255: vtICal(3) = 1\r\n r = VtICalSetPoints(vtICal(0), 2, 0)\r\n"
         " Show \"zero\", VtICalSetPoints(vtICal(0), 0, 0)\r\n"
         " Show \"fit7\", VtICalSetPoints(vtICal(0), 2, 7)\r\n Show \"fit-1\", VtICalSetPoints(vtICal(0), 2, -1)\r\n"
         " vtICal(2) = 0\r\n Show \"equal\", VtICalSetPoints(vtICal(0), 2, 0)\r\n"
         " Show \"toomany\", VtICalSetPoints(vtICal(0), 200, 0)\r\n Lng \"n\", -1, 5\r\n"
         " d(0) = 127.5\r\n r = VtICalCalibValues(-1, 1, d(0), e(0))\r\n Print CStr(e(0))\r\n"
         " vtICal(0) = 10: vtICal(1) = 20\r\n Show \"one\", VtICalSetPoints(vtICal(0), 1, 0)\r\n Lng \"n1\", -1, 5\r\n"
         " For n = 0 To 999\r\n  big(2 * n) = n: big(2 * n + 1) = n * n\r\n Next n\r\n"
         " Show \"thousand\", VtICalSetPoints(big(0), 1000, 0)\r\n Lng \"n1000\", -1, 5\r\n"
         " d(0) = 10.5: d(1) = 999: d(2) = 0: d(3) = 500\r\n r = VtICalCalibValues(-1, 4, d(0), e(0))\r\n" VALUES,
         0, "zero -7\nfit7 -7\nfit-1 -7\nequal -7\ntoomany -7\nn 0 2\n0.5\none 0\nn1 0 1\nthousand 0\n"
         "n1000 0 1000\n110.5 998001 0 250000\n",
         "two points have the same input 0"},
        {"OpticalDensity",
         " h = VtICalCreate()\r\n Show \"levels\", VtICalSetOptDens(0, 200)\r\n Show \"format\", VtICalShowFormat(5)\r\n"
         " Key \"itype\"\r\n Str \"unit\", -1, 31\r\n Key \"iincident\"\r\n"
         " d(0) = 200: d(1) = 20: d(2) = 2: d(3) = 0\r\n Show \"values\", VtICalCalibValues(-1, 4, d(0), e(0))\r\n" VALUES
         " Show \"equal\", VtICalSetOptDens(100, 100)\r\n Show \"above\", VtICalSetOptDens(300, 200)\r\n"
         " Sng \"black\", -1, 10\r\n Sng \"incident\", -1, 11\r\n Show \"sngabove\", VtICalSetSng(-1, 10, 250)\r\n"
         " Show \"sng\", VtICalSetSng(-1, 11, 150)\r\n Sng \"incident2\", -1, 11\r\n Show \"sng12\", VtICalSetSng(-1, 12, 1)\r\n"
         " Sng \"sng9\", -1, 9\r\n Show \"free\", VtICalShowFormat(0)\r\n Str \"unit2\", -1, 31\r\n",
         0, "levels 0\nformat 0\nitype 1 [1]\nunit 0 [OD]\niincident 0 [200]\nvalues 0\n0 1 2 6\nequal -7\nabove -7\n"
         "black 0 0\nincident 0 200\nsngabove -7\nsng 0\nincident2 0 150\nsng12 -7\nsng9 -7 -999\nfree 0\n"
         "unit2 0 [階調]\n",
         "the black level 100 must be below the incident level 100"},
        // A unit the user chose stays through both switches of the type.
        {"UserUnitStays",
         " h = VtICalCreate()\r\n r = VtICalSetUnitName(\"mV\")\r\n r = VtICalShowFormat(1)\r\n Str \"od\", -1, 31\r\n"
         " r = VtICalShowFormat(0)\r\n Str \"free\", -1, 31\r\n r = VtICalSetUnitName(\"OD\")\r\n"
         " r = VtICalShowFormat(1)\r\n r = VtICalShowFormat(0)\r\n Str \"back\", -1, 31\r\n",
         0, "od 0 [mV]\nfree 0 [mV]\nback 0 [階調]\n", ""},
    };
    // clang-format on
    expectCasesAlone(cases);
}

// Samples: 4 to the image range's high value + 1, and 4 to 1000 on a
// float image; reset needs an image that has been active.
TEST(ICalMacro, samplesAndReset)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        {"SamplesByImage",
         " h = VtICalCreate()\r\n Show \"reset\", VtICalReset()\r\n Show \"s3\", VtICalSetSamples(3)\r\n"
         " Show \"s4\", VtICalSetSamples(4)\r\n Show \"s256\", VtICalSetSamples(256)\r\n Show \"s257\", VtICalSetSamples(257)\r\n"
         " Image IMC_GRAY12\r\n Show \"current\", VtICalSetSamples(256)\r\n r = VtICalSetLong(h, 10, 0)\r\n"
         " Show \"s4096\", VtICalSetSamples(4096)\r\n Show \"s4097\", VtICalSetSamples(4097)\r\n"
         " Image IMC_FLOAT\r\n r = VtICalSetLong(h, 10, 0)\r\n Show \"f1000\", VtICalSetSamples(1000)\r\n"
         " Show \"f1001\", VtICalSetSamples(1001)\r\n Show \"freset\", VtICalReset()\r\n"
         " Image IMC_GRAY\r\n r = VtICalSetLong(h, 10, 0)\r\n r = VtICalShowFormat(1)\r\n"
         " Show \"reset8\", VtICalReset()\r\n Key \"iblack\"\r\n Key \"iincident\"\r\n r = VtICalShowFormat(0)\r\n"
         " Key \"inumpoints\"\r\n d(0) = 100\r\n r = VtICalCalibValues(-1, 1, d(0), e(0))\r\n Print CStr(e(0))\r\n",
         0, "reset -6\ns3 -7\ns4 0\ns256 0\ns257 -7\ncurrent -6\ns4096 0\ns4097 -7\nf1000 0\nf1001 -7\nfreset 0\n"
         "reset8 0\niblack 0 [0]\niincident 0 [255]\ninumpoints 2 [2]\n100\n",
         "the number of samples must be 4 to 256, not 3"},
    };
    // clang-format on
    expectCasesAlone(cases);
}

// The reference set, the system calibrations per image class and the
// long codes.
TEST(ICalMacro, referencesAndSystem)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        {"ReferenceSet",
         " h = VtICalCreate()\r\n g = VtICalCreate()\r\n Lng \"isref\", -1, 6\r\n"
         " Show \"add\", VtICalSetLong(-1, 20, 0)\r\n Lng \"isref2\", -1, 6\r\n Lng \"refs\", 0, 1\r\n"
         " Rel \"ref0\", 0, 3, g\r\n Lng \"ref1\", 1, 3\r\n Show \"remove\", VtICalSetLong(h, 21, 0)\r\n"
         " Show \"remove2\", VtICalSetLong(g, 21, 0)\r\n Lng \"refs2\", 0, 1\r\n r = VtICalSetLong(h, 20, 0)\r\n"
         " r = VtICalSetLong(g, 20, 0)\r\n Show \"empty\", VtICalSetLong(-3, 21, 0)\r\n Lng \"refs3\", 0, 1\r\n"
         " Lng \"count\", 0, 0\r\n r = VtICalSetLong(h, 20, 0)\r\n Show \"destroyrefs\", VtICalDestroyEx(-3)\r\n"
         " Lng \"count2\", 0, 0\r\n Rel \"left\", 0, 2, g\r\n Show \"refonly\", VtICalSetLong(0, 11, 0)\r\n"
         " Lng \"refonly\", 0, 11\r\n Show \"code7\", VtICalSetLong(-1, 7, 0)\r\n Lng \"code4\", 0, 4\r\n"
         " Show \"apply\", VtICalSetLong(g, 22, 0)\r\n Show \"all\", VtICalDestroyEx(-2)\r\n Lng \"count3\", 0, 0\r\n",
         0, "isref 0 0\nadd 0\nisref2 1 1\nrefs 0 1\nref0 0 0\nref1 -7 -999\nremove -6\nremove2 0\nrefs2 0 0\n"
         "empty 0\nrefs3 0 0\ncount 0 2\ndestroyrefs 0\ncount2 0 1\nleft 0 0\nrefonly 0\nrefonly 0 0\ncode7 -7\n"
         "code4 -7 -999\napply -6\nall 0\ncount3 0 0\n",
         "the calibration is not a reference"},
        {"SystemByClass",
         " h = VtICalCreate()\r\n g = VtICalCreate()\r\n r = VtICalSetName(\"B\")\r\n"
         " Show \"sys\", VtICalSetSystem(h, IMC_GRAY12)\r\n Show \"get12\", VtICalGetSystem(IMC_GRAY12) - h\r\n"
         " Show \"get36\", VtICalGetSystem(IMC_RGB36) - h\r\n Show \"get16\", VtICalGetSystem(IMC_GRAY16)\r\n"
         " Show \"byname\", VtICalSetSystemByName(\"B\", IMC_FLOAT)\r\n Show \"getf\", VtICalGetSystem(IMC_FLOAT) - g\r\n"
         " Show \"nobody\", VtICalSetSystemByName(\"b\", IMC_FLOAT)\r\n Show \"unlisted\", VtICalSetSystem(h + g, IMC_GRAY)\r\n"
         " Show \"get8\", VtICalGetSystem(IMC_GRAY)\r\n Show \"destroy\", VtICalDestroyEx(h)\r\n"
         " Show \"gone\", VtICalGetSystem(IMC_GRAY12)\r\n"
         // An image of the class made afterwards takes the system one.
         " Image IMC_FLOAT\r\n Key \"iname\"\r\n",
         0, "sys 0\nget12 0\nget36 0\nget16 0\nbyname 0\ngetf 0\nnobody -7\nunlisted -6\nget8 0\ndestroy 0\ngone 0\n"
         "iname 0 [B]\n",
         "no intensity calibration is named \"b\""},
        // The named constants of the commands, as recorded statements use
        // them.
        {"NamedConstants",
         " h = VtICalCreate()\r\n Show \"add\", VtICalSetLong(ICAL_CURRENT_CAL, ICAL_ADD_TO_REF, 0)\r\n"
         " Lng \"refs\", 0, 1\r\n Show \"remove\", VtICalSetLong(ICAL_CURRENT_CAL, ICAL_REMOVE_FROM_REF, 0)\r\n"
         " Lng \"refs2\", 0, 1\r\n Show \"hide\", VtICalShow(ICAL_HIDE)\r\n Show \"all\", VtICalDestroyEx(ICAL_ALL)\r\n"
         " Lng \"count\", 0, 0\r\n",
         0, "add 0\nrefs 0 1\nremove 0\nrefs2 0 0\nhide 0\nall 0\ncount 0 0\n", ""},
        // Applying a calibration to the active image makes it current and
        // the image's own.
        {"ApplyToImage",
         " Image IMC_GRAY\r\n h = VtICalCreate()\r\n g = VtICalCreate()\r\n Show \"apply\", VtICalSetLong(h, 22, 0)\r\n"
         " Rel \"current\", 0, 10, h\r\n Image IMC_GRAY\r\n Lng \"none\", 0, 10\r\n",
         0, "apply 0\ncurrent 0 0\nnone 0 0\n", ""},
    };
    // clang-format on
    expectCasesAlone(cases);
}

// Linearize refuses before it touches a pixel: no image, a palette or
// bilevel image, a calibration that is a straight line already (a second
// run on the same image).
TEST(ICalMacro, linearizeRefusals)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        {"LinearizeTwice",
         " n = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n h = VtICalCreate()\r\n r = VtICalSetOptDens(0, 255)\r\n"
         " r = VtICalShowFormat(1)\r\n Show \"first\", VtICalLinearize(0, 0, 0) = n\r\n Key \"itype\"\r\n Key \"inumpoints\"\r\n"
         " Show \"second\", VtICalLinearize(0, 0, 0)\r\n",
         0, "first -1\nitype 0 [0]\ninumpoints 2 [2]\nsecond -7\n", "the current calibration is a straight line already"},
        {"LinearizePalette",
         " Image IMC_PALETTE\r\n h = VtICalCreate()\r\n r = VtICalShowFormat(1)\r\n"
         " Show \"palette\", VtICalLinearize(0, 0, 0)\r\n Show \"new\", VtICalLinearize(1, 0, 0)\r\n"
         " Image IMC_BILEVEL\r\n r = VtICalSetLong(h, 10, 0)\r\n Show \"bilevel\", VtICalLinearize(0, 0, 0)\r\n",
         0, "palette -7\nnew -7\nbilevel -7\n", "an image of type 2 cannot be linearised"},
        {"LinearizeWithoutCalibration",
         " Image IMC_GRAY\r\n Show \"none\", VtICalLinearize(0, 0, 0)\r\n",
         0, "none -7\n", "there is no current intensity calibration to apply"},
    };
    // clang-format on
    expectCasesAlone(cases);
}

} // namespace
} // namespace icaltest
