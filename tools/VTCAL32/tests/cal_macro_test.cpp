// The spatial calibration commands and VtCalGet from BASIC macros run
// headless through the program: good, too-small and wrong arguments, with
// and without a calibration or an image, what each answers, the state it
// leaves and what it says.
#include "macro_cases.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace caltest {
namespace {

const char* kHead = "Function Cut(ByVal s As String) As String\r\n"
                    " Dim at As Long\r\n"
                    " at = InStr(s, Chr$(0))\r\n"
                    " If at > 0 Then s = Left$(s, at - 1)\r\n"
                    " Cut = RTrim$(s)\r\n"
                    "End Function\r\n"
                    "Sub Image()\r\n"
                    " Dim doc As Long\r\n"
                    " doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n"
                    "End Sub\r\n"
                    "Sub Sng(ByVal label As String, ByVal sel As Long, ByVal code As Integer)\r\n"
                    " Dim r As Long, v As Single\r\n"
                    " v = -999\r\n"
                    " r = VtSCalGetSng(sel, code, v)\r\n"
                    " Print label & \" \" & CStr(r) & \" \" & CStr(v)\r\n"
                    "End Sub\r\n"
                    "Sub Lng(ByVal label As String, ByVal sel As Long, ByVal code As Integer)\r\n"
                    " Dim r As Long, v As Long\r\n"
                    " v = -999\r\n"
                    " r = VtSCalGetLong(sel, code, v)\r\n"
                    " Print label & \" \" & CStr(r) & \" \" & CStr(v)\r\n"
                    "End Sub\r\n"
                    "Sub Str(ByVal label As String, ByVal sel As Long, ByVal code As Integer)\r\n"
                    " Dim r As Long, s As String\r\n"
                    " s = Space$(200)\r\n"
                    " r = VtSCalGetStr(sel, code, s)\r\n"
                    " Print label & \" \" & CStr(r) & \" [\" & Cut(s) & \"]\"\r\n"
                    "End Sub\r\n"
                    "Sub Key(ByVal k As String)\r\n"
                    " Dim r As Long, s As String\r\n"
                    " s = Space$(128)\r\n"
                    " r = VtCalGet(k, s)\r\n"
                    " Print k & \" \" & CStr(r) & \" [\" & Cut(s) & \"]\"\r\n"
                    "End Sub\r\n";
const char* kPrelude = " Dim r As Long, h As Long, g As Long, n As Long, v As Single, s As String\r\n"
                       " Dim p(3) As Long, d(3) As Double\r\n";

// Each case with settings of its own (the program it starts inherits
// them): the reference set a case makes is kept in VtRef.cal beside the
// settings for the next start.
class FreshSettings {
public:
    explicit FreshSettings(const std::string& name)
    {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
            m_had = true;
            m_old = old;
        }
        const std::string folder = batch_run::dataFolder() + "settings-" + name;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    ~FreshSettings()
    {
        if (m_had)
            setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    FreshSettings(const FreshSettings&) = delete;
    FreshSettings& operator=(const FreshSettings&) = delete;

private:
    bool m_had = false;
    std::string m_old;
};

template<size_t N> void expectCasesAlone(const macro_cases::Case (&cases)[N])
{
    for (const macro_cases::Case& c : cases) {
        const FreshSettings fresh(c.name);
        const macro_cases::Case one[1] = {c};
        macro_cases::expectCases(one, kHead, kPrelude);
    }
}

// Without any calibration: the commands on the current one answer -6, the
// selectors -1 and -2 answer -10, and nothing is made on the way.
TEST(CalMacro, withoutACalibration)
{
    // clang-format off
    const char* lines =
        " Show \"reset\", VtSCalReset()\r\n"
        " Show \"angle\", VtSCalSetAngle(30)\r\n"
        " Show \"aspect\", VtSCalSetAspect(2)\r\n"
        " Show \"name\", VtSCalSetName(\"a\")\r\n"
        " Show \"origin\", VtSCalSetOrigin(1, 2)\r\n"
        " Show \"unit\", VtSCalSetUnit(2, 1)\r\n"
        " Show \"unitname\", VtSCalSetUnitName(\"um\")\r\n"
        " Show \"destroy\", VtSCalDestroy()\r\n"
        " Show \"destroyex-1\", VtSCalDestroyEx(-1)\r\n"
        " Show \"destroyex-2\", VtSCalDestroyEx(-2)\r\n"
        " Sng \"sng-1\", -1, 60\r\n"
        " Sng \"sng-2\", -2, 60\r\n"
        " Show \"setsng\", VtSCalSetSng(-1, 62, 5)\r\n"
        " Str \"str\", -1, 100\r\n"
        " Show \"values\", VtSCalCalibValues(-1, 1, p(0), d(0))\r\n"
        " Show \"move\", VtSCalMove(10, 20)\r\n"
        " Show \"select\", VtSCalSelect(\"a\")\r\n"
        " Show \"current\", VtSCalSetLong(-1, 11, 0)\r\n"
        " Show \"addref\", VtSCalSetLong(-1, 30, 0)\r\n"
        " Show \"apply\", VtSCalSetLong(-1, 32, 0)\r\n"
        " Show \"resolution\", VtSCalSetLong(0, 33, 0)\r\n"
        " Key \"sname\"\r\n"
        " Lng \"count\", 0, 0\r\n"
        " Lng \"refs\", 0, 1\r\n";
    const macro_cases::Case cases[] = {
        {"NoCalibration", lines, 0,
         "reset -6\nangle -6\naspect -6\nname -6\norigin -6\nunit -6\nunitname -6\ndestroy -6\n"
         "destroyex-1 -10\ndestroyex-2 -10\nsng-1 -10 -999\nsng-2 -10 -999\nsetsng -10\nstr -10 []\nvalues -10\n"
         "move -10\nselect -6\ncurrent 0\naddref -10\napply -6\nresolution -6\nsname -6 []\ncount 0 0\nrefs 0 0\n",
         "there is no current calibration"},
    };
    // clang-format on
    expectCasesAlone(cases);
}

// Creating, the selectors and the values of one calibration.
TEST(CalMacro, createSelectorsAndValues)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        {"CreateNamesAndLists",
         " h = VtSCalCreate()\r\n g = VtSCalCreate()\r\n Show \"first\", h\r\n Show \"second\", g - h\r\n"
         " Lng \"count\", 0, 0\r\n Lng \"entry0\", 0, 2\r\n Lng \"entry2\", 2, 2\r\n Lng \"entry-1\", -1, 2\r\n"
         " Lng \"current\", 0, 11\r\n Str \"name\", h, 100\r\n Str \"name-1\", -1, 100\r\n Str \"unit\", -1, 101\r\n",
         0, "first 1\nsecond 1\ncount 0 2\nentry0 0 1\nentry2 -7 -999\nentry-1 -7 -999\ncurrent 0 2\n"
         "name 0 [空間較正 0]\nname-1 0 [空間較正 1]\nunit 0 [pixels]\n",
         "entry 2 is outside 0 to 2 - 1"},
        // 0, values below -4, -3 and -4 where one calibration is meant, and
        // a handle that is not listed: -6.
        {"BadSelectors",
         " h = VtSCalCreate()\r\n Sng \"zero\", 0, 60\r\n Sng \"minus5\", -5, 60\r\n Sng \"all\", -3, 60\r\n"
         " Sng \"allref\", -4, 60\r\n Sng \"unlisted\", h + 100, 60\r\n Sng \"good\", h, 60\r\n"
         " Show \"setsng\", VtSCalSetSng(0, 60, 2)\r\n Show \"destroyex\", VtSCalDestroyEx(-7)\r\n"
         " Lng \"count\", 0, 0\r\n",
         0, "zero -6 -999\nminus5 -6 -999\nall -6 -999\nallref -6 -999\nunlisted -6 -999\ngood 0 1\n"
         "setsng -6\ndestroyex -6\ncount 0 1\n",
         "no calibration 101 is listed"},
        // x 2 and y 1 pixels per unit: aspect 2; the aspect sets y from x.
        {"ScaleAndAspect",
         " h = VtSCalCreate()\r\n Show \"unit\", VtSCalSetUnit(2, 1)\r\n Sng \"x\", -1, 60\r\n Sng \"y\", -1, 61\r\n"
         " Sng \"aspect\", -1, 50\r\n Show \"set4\", VtSCalSetAspect(4)\r\n Sng \"y4\", -1, 61\r\n"
         " Sng \"aspect4\", -1, 50\r\n",
         0, "unit 0\nx 0 2\ny 0 1\naspect 0 2\nset4 0\ny4 0 0.5\naspect4 0 4\n", ""},
        // An aspect of zero or less is refused and changes nothing.
        {"AspectZeroOrLess",
         " h = VtSCalCreate()\r\n r = VtSCalSetUnit(2, 1)\r\n Show \"zero\", VtSCalSetAspect(0)\r\n"
         " Show \"negative\", VtSCalSetAspect(-2)\r\n"
         " Sng \"y\", -1, 61\r\n Sng \"aspect\", -1, 50\r\n",
         0, "zero -7\nnegative -7\ny 0 1\naspect 0 2\n", "the aspect must be a number above 0"},
        // Pixels per unit of zero or less are refused; y keeps its value
        // and the aspect is read from it.  An aspect a single cannot hold
        // reads as 1E+30.
        {"PixelsPerUnitZeroOrLess",
         " h = VtSCalCreate()\r\n Show \"sng0\", VtSCalSetSng(-1, 61, 0)\r\n Show \"sngneg\", VtSCalSetSng(-1, 61, -2)\r\n"
         " Show \"unit0\", VtSCalSetUnit(2, 0)\r\n Show \"unitneg\", VtSCalSetUnit(-1, 1)\r\n Sng \"x\", -1, 60\r\n"
         " Sng \"y\", -1, 61\r\n r = VtSCalSetSng(-1, 60, 1E+30)\r\n r = VtSCalSetSng(-1, 61, 1E-30)\r\n"
         " Sng \"huge\", -1, 50\r\n",
         0, "sng0 -7\nsngneg -7\nunit0 -7\nunitneg -7\nx 0 1\ny 0 1\nhuge 0 1E+30\n", "the value 0 is refused"},
        {"OriginAngleAndReset",
         " h = VtSCalCreate()\r\n r = VtSCalSetName(\"Obj10\")\r\n r = VtSCalSetUnitName(\"mm\")\r\n"
         " Show \"origin\", VtSCalSetOrigin(100, 50)\r\n Show \"angle\", VtSCalSetAngle(30)\r\n"
         " r = VtSCalSetUnit(4, 8)\r\n Sng \"ox\", -1, 62\r\n Sng \"oy\", -1, 63\r\n Sng \"a\", -1, 64\r\n"
         " Show \"setox\", VtSCalSetSng(h, 62, -7.5)\r\n Sng \"ox2\", h, 62\r\n Show \"reset\", VtSCalReset()\r\n"
         " Sng \"x\", -1, 60\r\n Sng \"y\", -1, 61\r\n Sng \"ox3\", -1, 62\r\n Sng \"a3\", -1, 64\r\n"
         " Str \"name\", -1, 100\r\n Str \"unit\", -1, 101\r\n",
         0, "origin 0\nangle 0\nox 0 100\noy 0 50\na 0 30\nsetox 0\nox2 0 -7.5\nreset 0\nx 0 1\ny 0 1\nox3 0 0\n"
         "a3 0 0\nname 0 [Obj10]\nunit 0 [mm]\n", ""},
        {"UnknownCodes",
         " h = VtSCalCreate()\r\n Sng \"sng49\", -1, 49\r\n Sng \"sng67\", -1, 67\r\n"
         " Show \"setsng59\", VtSCalSetSng(-1, 59, 1)\r\n Show \"setsng50\", VtSCalSetSng(-1, 50, 2)\r\n"
         " Lng \"long6\", 0, 6\r\n Lng \"long20\", 0, 20\r\n Lng \"long-1\", 0, -1\r\n"
         " Show \"setlong40\", VtSCalSetLong(0, 40, 0)\r\n Str \"str99\", -1, 99\r\n"
         " Show \"setstr102\", VtSCalSetStr(-1, 102, \"a\")\r\n",
         0, "sng49 -7 -999\nsng67 -7 -999\nsetsng59 -7\nsetsng50 -7\nlong6 -7 -999\nlong20 -7 -999\n"
         "long-1 -7 -999\nsetlong40 -7\nstr99 -7 []\nsetstr102 -7\n",
         "no value has the code 49"},
        // The point and value arrays hold 4 pairs of Longs and 4 Doubles:
        // 2 points fit, 3 and more do not, and nothing is written then.
        {"ValueBuffers",
         " h = VtSCalCreate()\r\n r = VtSCalSetUnit(2, 1)\r\n p(0) = 3: p(1) = 5: p(2) = 7: p(3) = 9\r\n"
         " Show \"two\", VtSCalCalibValues(-1, 2, p(0), d(0))\r\n Print CStr(d(0)) & \" \" & CStr(d(1)) & \" \" & CStr(d(2)) & \" \" & CStr(d(3))\r\n"
         " d(0) = -1\r\n Show \"three\", VtSCalCalibValues(-1, 3, p(0), d(0))\r\n Show \"big\", VtSCalCalibValues(-1, 30000, p(0), d(0))\r\n"
         " Show \"zero\", VtSCalCalibValues(-1, 0, p(0), d(0))\r\n Print CStr(d(0))\r\n"
         " Show \"unlisted\", VtSCalCalibValues(h + 1, 2, p(0), d(0))\r\n",
         0, "two 0\n1.5 5 3.5 9\nthree -7\nbig -7\nzero 0\n-1\nunlisted -6\n", "too small"},
        // Magnification and marker length belong to the task: no selector.
        {"TaskValues",
         " Show \"mag\", VtSCalSetSng(0, 65, 2.5)\r\n Sng \"mag\", 0, 65\r\n Show \"len\", VtSCalSetSng(0, 66, 10)\r\n"
         " Sng \"len\", 0, 66\r\n Show \"magneg\", VtSCalSetSng(0, 65, -1)\r\n Sng \"mag2\", 0, 65\r\n",
         0, "mag 0\nmag 0 2.5\nlen 0\nlen 0 10\nmagneg -7\nmag2 0 2.5\n", ""},
    };
    // clang-format on
    expectCasesAlone(cases);
}

// The generic long codes: list entries, the reference set and the system
// calibration, the marker settings.
TEST(CalMacro, longCodesAndTheReferenceSet)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        {"FiveCalibrations",
         " For n = 1 To 5\r\n  h = VtSCalCreate()\r\n Next n\r\n Lng \"entry5\", 5, 2\r\n Lng \"entry4\", 4, 2\r\n"
         " Lng \"ref0\", 0, 3\r\n",
         0, "entry5 -7 -999\nentry4 0 5\nref0 -7 -999\n", ""},
        {"ReferenceAndSystem",
         " h = VtSCalCreate()\r\n g = VtSCalCreate()\r\n Lng \"isref\", -1, 4\r\n"
         " Show \"add\", VtSCalSetLong(-1, 30, 0)\r\n Lng \"isref2\", -1, 4\r\n Lng \"refs\", 0, 1\r\n"
         " Show \"again\", VtSCalSetLong(g, 30, 0)\r\n Lng \"refs2\", 0, 1\r\n"
         " Show \"system\", VtSCalSetLong(h, 12, 0)\r\n Lng \"sys\", 0, 12\r\n Lng \"issys\", h, 5\r\n"
         " Lng \"refs3\", 0, 1\r\n Lng \"ref2\", 2, 3\r\n Sng \"sysx\", -2, 60\r\n"
         " Show \"remove\", VtSCalSetLong(h, 31, 0)\r\n Lng \"sys2\", 0, 12\r\n"
         " Show \"removeagain\", VtSCalSetLong(h, 31, 0)\r\n Show \"empty\", VtSCalSetLong(-4, 31, 0)\r\n"
         " Lng \"refs4\", 0, 1\r\n Lng \"count\", 0, 0\r\n Show \"nosys\", VtSCalSetLong(0, 12, 0)\r\n",
         0, "isref 0 0\nadd 0\nisref2 1 1\nrefs 0 1\nagain 0\nrefs2 0 2\nsystem 0\nsys 0 1\nissys 1 1\n"
         "refs3 0 3\nref2 0 1\nsysx 0 1\nremove 0\nsys2 0 0\nremoveagain -6\nempty 0\nrefs4 0 0\ncount 0 2\n"
         "nosys -6\n",
         "the calibration is not a reference"},
        // Codes 13-18 take no selector; 19 needs one that resolves.
        {"MarkerSettings",
         " Lng \"colour\", 0, 10\r\n Lng \"width\", 0, 18\r\n Lng \"ends\", 0, 19\r\n Lng \"font\", 0, 16\r\n"
         " Lng \"weight\", 0, 17\r\n Show \"setwidth\", VtSCalSetLong(0, 18, 3)\r\n Lng \"width2\", 0, 18\r\n"
         " Show \"setends\", VtSCalSetLong(0, 19, 3)\r\n h = VtSCalCreate()\r\n"
         " Show \"setends2\", VtSCalSetLong(-1, 19, 3)\r\n Lng \"ends2\", 0, 19\r\n"
         " Show \"width0\", VtSCalSetLong(0, 18, 0)\r\n Show \"ends8\", VtSCalSetLong(-1, 19, 8)\r\n"
         " Show \"setcolour\", VtSCalSetLong(0, 10, 255)\r\n Lng \"colour2\", 0, 10\r\n"
         " Show \"bold\", VtSCalSetLong(0, 17, 700)\r\n Lng \"weight2\", 0, 17\r\n"
         " Show \"refonly\", VtSCalSetLong(0, 14, 0)\r\n Lng \"refonly2\", 0, 14\r\n Str \"face\", 0, 103\r\n"
         " Show \"setface\", VtSCalSetStr(0, 103, String$(40, \"F\"))\r\n Str \"face2\", 0, 103\r\n",
         0, "colour 0 65280\nwidth 0 1\nends 0 6\nfont 0 20\nweight 0 400\nsetwidth 0\nwidth2 0 3\nsetends -6\n"
         "setends2 0\nends2 0 3\nwidth0 -7\nends8 -7\nsetcolour 0\ncolour2 0 255\nbold 0\nweight2 0 700\n"
         "refonly 0\nrefonly2 0 0\nface 0 [Arial]\nsetface 0\nface2 0 [FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF]\n",
         "the line width must be 1 to 99"},
        // A face name keeps at most 31 bytes, cut before a character it
        // would split: 12 three-byte characters keep 10 (30 bytes).
        {"FontFaceOutsideAscii",
         " Show \"setface\", VtSCalSetStr(0, 103, \"ああああああああああああ\")\r\n Str \"face\", 0, 103\r\n"
         " Show \"mixed\", VtSCalSetStr(0, 103, String$(29, \"F\") & \"äö\")\r\n Str \"face2\", 0, 103\r\n",
         0, "setface 0\nface 0 [ああああああああああ]\nmixed 0\nface2 0 [FFFFFFFFFFFFFFFFFFFFFFFFFFFFFä]\n", ""},
    };
    // clang-format on
    expectCasesAlone(cases);
}

// Names and unit names: the lookups, the length a calibration keeps, unit
// names outside ASCII and the unit conversion.
TEST(CalMacro, namesAndUnits)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        {"LookupByName",
         " h = VtSCalCreate()\r\n r = VtSCalSetName(\"Obj10\")\r\n s = \"Obj10\" & Space$(100)\r\n"
         " Show \"wrongsel\", VtSCalGetStr(-1, 102, s)\r\n s = \"Obj10\"\r\n Show \"found\", VtSCalGetStr(-3, 102, s) - h\r\n"
         " s = \"nobody\"\r\n Show \"none\", VtSCalGetStr(-3, 102, s)\r\n s = \"Obj10\"\r\n"
         " Show \"refs\", VtSCalGetStr(-4, 102, s)\r\n",
         0, "wrongsel -7\nfound 0\nnone 0\nrefs 0\n", "a name is looked up with the selector -3 or -4"},
        // A calibration keeps 127 bytes of a name: a longer one is refused
        // whole and the old name stays.
        {"LongNames",
         " h = VtSCalCreate()\r\n Show \"n300\", VtSCalSetName(String$(300, \"n\"))\r\n Str \"kept\", -1, 100\r\n"
         " Show \"n128\", VtSCalSetStr(-1, 100, String$(128, \"n\"))\r\n Show \"n127\", VtSCalSetName(String$(127, \"n\"))\r\n"
         " s = Space$(200)\r\n r = VtSCalGetStr(-1, 100, s)\r\n Show \"len\", Len(Cut(s))\r\n"
         " Show \"u300\", VtSCalSetUnitName(String$(300, \"u\"))\r\n Str \"unit\", -1, 101\r\n"
         " Show \"select\", VtSCalSelect(String$(300, \"n\"))\r\n",
         0, "n300 -7\nkept 0 [空間較正 0]\nn128 -7\nn127 0\nlen 127\nu300 -7\nunit 0 [pixels]\n"
         "select -6\n",
         "the name is 300 bytes long; a calibration keeps at most 127"},
        // The micro sign (UTF-8 or the older single byte) is a known unit;
        // a name outside the table has no size; both are kept as given.
        {"UnitsOutsideAscii",
         " h = VtSCalCreate()\r\n r = VtSCalSetUnitName(\"\xC2\xB5m\")\r\n Sng \"micro\", -1, 51\r\n"
         " Str \"unit\", -1, 101\r\n r = VtSCalSetUnitName(\"\xC3\x85ngstr\xC3\xB6m\")\r\n Sng \"angstrom\", -1, 51\r\n"
         " Str \"unit2\", -1, 101\r\n r = VtSCalSetUnitName(\"INCH\")\r\n Sng \"inch\", -1, 51\r\n",
         0, "micro 0 0.001\nunit 0 [\xC2\xB5m]\nangstrom -10 -999\nunit2 0 [\xC3\x85ngstr\xC3\xB6m]\ninch 0 25.4\n",
         "has no known size"},
        // With conversion on, mm to um keeps the physical pixel: its
        // calibrated size is multiplied by 1000.
        {"UnitConversion",
         " h = VtSCalCreate()\r\n r = VtSCalSetUnitName(\"mm\")\r\n r = VtSCalSetUnit(2, 4)\r\n"
         " Show \"plain\", VtSCalSetStr(-1, 101, \"cm\")\r\n Sng \"x\", -1, 60\r\n r = VtSCalSetStr(-1, 101, \"mm\")\r\n"
         " Show \"on\", VtSCalSetLong(0, 15, 1)\r\n Lng \"flag\", 0, 15\r\n Show \"um\", VtSCalSetStr(-1, 101, \"um\")\r\n"
         " Key \"sxunitperpix\"\r\n Key \"syunitperpix\"\r\n Key \"sunitname\"\r\n"
         " Show \"unknown\", VtSCalSetStr(-1, 101, \"furlong\")\r\n Key \"sxunitperpix\"\r\n",
         0, "plain 0\nx 0 2\non 0\nflag 0 1\num 0\nsxunitperpix 0 [500]\nsyunitperpix 0 [250]\nsunitname 0 [um]\n"
         "unknown 0\nsxunitperpix 0 [500]\n", ""},
        // Keys ignore case; other letters than s and i answer -7 whether
        // or not there is a calibration.
        {"CalGetKeys",
         " Key \"xname\"\r\n h = VtSCalCreate()\r\n r = VtSCalSetOrigin(3, 4.5)\r\n r = VtSCalSetAngle(-12.25)\r\n"
         " r = VtSCalSetUnit(3, 1)\r\n Key \"SNAME\"\r\n Key \"sUnitName\"\r\n Key \"sxorigin\"\r\n Key \"syorigin\"\r\n"
         " Key \"sangleoffset\"\r\n Key \"sxunitperpix\"\r\n Key \"sfoo\"\r\n Key \"xname\"\r\n",
         0, "xname -7 []\nSNAME 0 [空間較正 0]\nsUnitName 0 [pixels]\nsxorigin 0 [3]\nsyorigin 0 [4.5]\n"
         "sangleoffset 0 [-12.25]\nsxunitperpix 0 [0.333333333333]\nsfoo -7 []\nxname -7 []\n",
         "no spatial calibration value is called \"sfoo\""},
    };
    // clang-format on
    expectCasesAlone(cases);
}

// Attaching to images, selecting by name, destroying, and what a destroyed
// handle answers afterwards.
TEST(CalMacro, selectAttachAndDestroy)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        {"SelectOnImages",
         " Image\r\n h = VtSCalCreate()\r\n r = VtSCalSetName(\"A\")\r\n g = VtSCalCreate()\r\n r = VtSCalSetName(\"B\")\r\n"
         " Show \"select\", VtSCalSelect(\"A\")\r\n Lng \"current\", 0, 11\r\n Show \"missing\", VtSCalSelect(\"C\")\r\n"
         " Show \"case\", VtSCalSelect(\"a\")\r\n Lng \"current2\", 0, 11\r\n Show \"none\", VtSCalSelect(\"<none>\")\r\n"
         " Lng \"current3\", 0, 11\r\n Show \"apply\", VtSCalSetLong(g, 32, 0)\r\n Lng \"current4\", 0, 11\r\n",
         0, "select 0\ncurrent 0 1\nmissing -7\ncase -7\ncurrent2 0 1\nnone 0\ncurrent3 0 0\napply 0\ncurrent4 0 2\n",
         "no calibration is named \"C\""},
        // A handle destroyed is no calibration any more: selecting it by
        // name, by handle or destroying it again answers as for any unknown.
        {"DestroyedHandle",
         " Image\r\n h = VtSCalCreate()\r\n r = VtSCalSetName(\"A\")\r\n r = VtSCalSelect(\"A\")\r\n"
         " Show \"destroy\", VtSCalDestroyEx(h)\r\n Show \"select\", VtSCalSelect(\"A\")\r\n"
         " Show \"current\", VtSCalSetLong(h, 11, 0)\r\n Show \"apply\", VtSCalSetLong(h, 32, 0)\r\n"
         " Show \"again\", VtSCalDestroyEx(h)\r\n Sng \"sng\", h, 60\r\n Lng \"count\", 0, 0\r\n Lng \"cur\", 0, 11\r\n"
         " Show \"reset\", VtSCalReset()\r\n",
         0, "destroy 0\nselect -7\ncurrent -6\napply -6\nagain -6\nsng -6 -999\ncount 0 0\ncur 0 0\nreset -6\n",
         "no calibration 1 is listed"},
        {"SelectAllThenDestroy",
         " For n = 1 To 3\r\n  h = VtSCalCreate()\r\n Next n\r\n Show \"all\", VtSCalSelect(\"<all>\")\r\n"
         " Show \"destroy\", VtSCalDestroy()\r\n Lng \"count\", 0, 0\r\n Show \"destroy2\", VtSCalDestroy()\r\n",
         0, "all 0\ndestroy 0\ncount 0 0\ndestroy2 -6\n", ""},
        {"DestroyExAllReferences",
         " h = VtSCalCreate()\r\n r = VtSCalSetLong(h, 30, 0)\r\n g = VtSCalCreate()\r\n"
         " Show \"refs\", VtSCalDestroyEx(-4)\r\n Lng \"count\", 0, 0\r\n Lng \"entry0\", 0, 2\r\n"
         " Show \"all\", VtSCalDestroyEx(-3)\r\n Lng \"count2\", 0, 0\r\n",
         0, "refs 0\ncount 0 1\nentry0 0 2\nall 0\ncount2 0 0\n", ""},
        // An image read with a calibration the tool does not know (its list
        // emptied after the save) brings it into the list when its window
        // is first activated; found by name, and current.
        {"ReadImageJoinsTheList",
         " Image\r\n h = VtSCalCreate()\r\n r = VtSCalSetName(\"Own\")\r\n r = VtSCalSetUnit(2, 2)\r\n"
         " r = VtSCalSetLong(-1, 32, 0)\r\n s = Environ(\"XDG_CONFIG_HOME\") & \"/own.tif\"\r\n"
         " Show \"saved\", VtWsSaveAs(s, \"tif\")\r\n Show \"emptied\", VtSCalDestroyEx(-3)\r\n"
         " Lng \"count\", 0, 0\r\n Show \"opened\", IIf(VtWsLoad(s, \"tif\") >= 0, 1, 0)\r\n Lng \"count2\", 0, 0\r\n"
         " g = VtSCalGetStr(-3, 102, \"Own\")\r\n r = VtSCalGetLong(0, 11, n)\r\n"
         " Show \"found\", IIf(g > 0 And g = n, 1, 0)\r\n Sng \"x\", -1, 60\r\n",
         0, "saved 0\nemptied 0\ncount 0 0\nopened 1\ncount2 0 1\nfound 1\nx 0 2\n", ""},
        // The image's resolution (72 dpi) as a calibration in inches, named
        // after the window; the same again is found, not made twice.
        {"FromResolution",
         " Image\r\n h = VtSCalSetLong(0, 33, 0)\r\n Show \"handle\", h\r\n Sng \"x\", h, 60\r\n Str \"unit\", h, 101\r\n"
         " g = VtSCalSetLong(0, 33, 0)\r\n Show \"same\", g - h\r\n Lng \"count\", 0, 0\r\n",
         0, "handle 1\nx 0 72\nunit 0 [in]\nsame 0\ncount 0 1\n", ""},
    };
    // clang-format on
    expectCasesAlone(cases);
}

// The window commands: codes and modes that name no window, and the
// windows that are not open.
TEST(CalMacro, windowCodes)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        {"ShowCodes",
         " Show \"code9\", VtSCalShow(9)\r\n Show \"code-1\", VtSCalShow(-1)\r\n Show \"close\", VtSCalShow(0)\r\n"
         " Show \"minimise\", VtSCalShow(4)\r\n Show \"ex30\", VtSCalShowEx(3, 0)\r\n Show \"ex20\", VtSCalShowEx(2, 0)\r\n"
         " Show \"ex24\", VtSCalShowEx(2, 4)\r\n Show \"ex64\", VtSCalShowEx(6, 4)\r\n Show \"ex19\", VtSCalShowEx(1, 9)\r\n"
         " Show \"ex98\", VtSCalShowEx(9, 8)\r\n Show \"ex97\", VtSCalShowEx(9, 7)\r\n",
         0, "code9 -7\ncode-1 -7\nclose 0\nminimise 0\nex30 -10\nex20 -10\nex24 -10\nex64 -10\nex19 -7\nex98 0\n"
         "ex97 -10\n",
         "no calibration window has the code 9"},
    };
    // clang-format on
    expectCasesAlone(cases);
}

} // namespace
} // namespace caltest
