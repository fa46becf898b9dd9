// Calibration files from BASIC macros run headless through the program:
// VtCalSave, VtCalSaveAll, VtCalSaveEx, VtSCalSave, VtCalLoad and
// VtSCalLoad with good, too-small and wrong arguments; what the files hold
// (read by Python's configparser, an INI reader of its own); a save with
// nothing to write, to a full disk or to a read-only disk leaves the old
// file byte for byte; damaged files; the reference set and the system
// calibration through a restart of the program; and the calibration kept
// with TIFF and workspace files, measured after reopening them.
#include "batch_run.h"
#include "small_disk.h"
#include "markerentries.h"
#include "calibration_in_program.h"

#include "vtmcall32_commands.h"
#include "vtstorage/storage.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <vector>

namespace calfilemacrotest {
namespace {

using batch_run::freshFolder;
using batch_run::namesIn;
using batch_run::readBytes;

// The program run on `body` (which defines Sub Main) with its settings in
// `config`.
// Sub Clean gives a text a command wrote into a buffer of Space(128)
// without its terminator and the blanks after it.
batch_run::Outcome run(const std::string& config, const std::string& body, const std::string& name = "Main")
{
    // Clean goes in front of every macro body. For a buffer holding "um", a Chr(0) and 125 blanks,
    // InStr gives 3 and Left keeps the first 2 characters; without a terminator only Trim shortens
    // the text.
    const std::string clean = "Function Clean(ByVal t As String) As String\r\n Dim i As Long\r\n"
                              " i = InStr(t, Chr(0))\r\n If i > 0 Then t = Left(t, i - 1)\r\n Clean = Trim(t)\r\n"
                              "End Function\r\n";
    // The settings folder is handed over in the environment, so two runs share settings exactly
    // when they are given the same config folder.
    batch_run::Outcome o = batch_run::runMacro(name, clean + body, {"XDG_CONFIG_HOME=" + config});
    return o;
}

// The output without the lines said about files (which the tests count
// on their own).
std::string results(const std::string& out)
{
    // Only lines that begin with one of the two prefixes are dropped; the same words further into
    // a line stay. Each kept line gets a newline back, so a last line that had none gains one, and
    // expected texts end in a newline.
    std::string kept;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Calibration file ", 0) != 0 && line.rfind("The calibration file ", 0) != 0)
            kept += line + "\n";
    return kept;
}

// What Python prints for a script.
std::string python(const std::string& script, const std::string& file)
{
    // The script is written to a file and run from there; its error output is joined to the
    // standard output, so a Python traceback appears in the failed comparison instead of being
    // lost.
    batch_run::writeText(file, script);
    std::string out;
    // If the process cannot be started the text stays empty, which no caller accepts as an answer.
    if (FILE* p = popen(("/usr/bin/python3 " + file + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        // fread gives 0 at the end of the output and so ends the loop; a short block is appended
        // with its own length.
        while (size_t n = fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// A calibration made and attached to a new 64 x 64 image: x 0.5 and y 1.0
// um per pixel (2 and 1 pixels per um), named Obj10.
const char* kCalibrated
    = " doc = VtWsCreate(64, 64, 72, IMC_GRAY)\r\n h = VtSCalCreate()\r\n r = VtSCalSetUnit(2, 1)\r\n"
      " r = VtSCalSetName(\"Obj10\")\r\n r = VtSCalSetUnitName(\"um\")\r\n"
      " r = VtSCalSelect(\"Obj10\")\r\n";

// The comment line and the short form "7, 7" are there for the byte comparison: the program writes
// numbers with six decimals, as in "2.000000, 1.000000", so a file read and written again would
// differ from this text.
const std::string kOldFile = "[SPATIAL]\r\nCalibName=kept\r\nPixPerUnit=7, 7\r\n; the user's own lines\r\n";

// Each case runs in a program of its own with a fresh settings folder; the
// file of the case holds kOldFile before it.
TEST(CalibrationFileMacros, EveryFileCommandWithGoodTooSmallAndWrongArguments)
{
    const std::string folder = freshFolder("files");
    const std::string file = folder + "/case.cal";
    // One command with its expected output and the state of the file afterwards. The output is
    // compared whole, while the file is either compared with kOldFile or searched for one part.
    struct Case {
        const char* name;
        std::string lines; // after Dim doc, h, r
        const char* out;
        bool fileKept;     // the old file byte for byte
        const char* holds; // else: a part of the new file
    };
    // The path as a BASIC string literal, with its quotes, ready to be put into a call.
    const std::string f = "\"" + file + "\"";
    // The answers follow from what there is to write: -6 where the image, document, list or
    // reference set asked for has nothing, -10 where the image or the system has no calibration, 0
    // for a save. In SaveAllTwo the second calibration keeps its defaults, pixels and 1 by 1, and
    // is the one searched for. SaveExActive passes 1 as last argument and gets an empty CalibName.
    // "positive -1" is BASIC's True printed as a number.
    const std::vector<Case> cases = {
        {"SaveActive", kCalibrated + (" Show \"r\", VtCalSave(" + f + ")\r\n"), "r 0\n", false,
            "[SPATIAL]\r\nCalibName=Obj10\r\nUnitName=um\r\nPixPerUnit=2.000000, 1.000000\r\nOrigin=0.000000, "
            "0.000000\r\nAngleOffset=0.000000\r\nSystemCal=0\r\nReferenceCal=0\r\n"},
        {"SaveWithoutCalibration", " doc = VtWsCreate(8, 8, 72, IMC_GRAY)\r\n Show \"r\", VtCalSave(" + f + ")\r\n",
            "r -6\n", true, ""},
        {"SaveWithoutImage", " Show \"r\", VtCalSave(" + f + ")\r\n", "r -6\n", true, ""},
        {"SaveAllEmptyList", " Show \"r\", VtCalSaveAll(" + f + ")\r\n", "r -6\n", true, ""},
        {"SaveAllTwo", std::string(kCalibrated) + " h = VtSCalCreate()\r\n Show \"r\", VtCalSaveAll(" + f + ")\r\n",
            "r 0\n", false, "\r\nUnitName=pixels\r\nPixPerUnit=1.000000, 1.000000\r\n"},
        {"SaveExActive", kCalibrated + (" Show \"r\", VtCalSaveEx(" + f + ", -3, 1)\r\n"), "r 0\n", false,
            "[SPATIAL1]\r\nCalibName=\r\nUnitName=um\r\n"},
        {"SaveExUncalibrated",
            " doc = VtWsCreate(8, 8, 72, IMC_GRAY)\r\n Show \"r\", VtCalSaveEx(" + f + ", -3, 0)\r\n", "r -10\n", true,
            ""},
        {"SaveExNoSuchDocument", kCalibrated + (" Show \"r\", VtCalSaveEx(" + f + ", 999, 0)\r\n"), "r -6\n", true, ""},
        {"SpatialSaveNoReferences", kCalibrated + (" Show \"r\", VtSCalSave(-4, " + f + ")\r\n"), "r -6\n", true, ""},
        {"SpatialSaveZeroSelector", kCalibrated + (" Show \"r\", VtSCalSave(0, " + f + ")\r\n"), "r -6\n", true, ""},
        {"SpatialSaveNoSystem", kCalibrated + (" Show \"r\", VtSCalSave(-2, " + f + ")\r\n"), "r -10\n", true, ""},
        {"SpatialSaveList", kCalibrated + (" Show \"r\", VtSCalSave(-3, " + f + ")\r\n"), "r 0\n", false,
            "[SPATIAL1]\r\nCalibName=Obj10\r\n"},
        {"SpatialSaveReferences",
            kCalibrated + (" r = VtSCalSetLong(h, SCAL_ADD_TO_REF, 0)\r\n Show \"r\", VtSCalSave(-4, " + f + ")\r\n"),
            "r 0\n", false, "ReferenceCal=1\r\n"},
        {"LoadOldFile",
            " doc = VtWsCreate(8, 8, 72, IMC_GRAY)\r\n h = VtCalLoad(" + f
                + ")\r\n Show \"positive\", h > 0\r\n t = Space(128)\r\n r = VtCalGet(\"sname\", t)\r\n"
                  " Print \"name \" & Clean(t)\r\n",
            "positive -1\nname kept\n", true, ""},
        {"LoadMissingFile", " Show \"r\", VtCalLoad(\"" + folder + "/none.cal\")\r\n", "r -7\n", true, ""},
        {"SpatialLoadAsReference",
            " h = VtSCalLoad(" + f + ", 1)\r\n r = VtSCalGetLong(0, 1, v)\r\n Show \"references\", v\r\n",
            "references 1\n", true, ""},
        {"SpatialLoadEmptyName", " Show \"r\", VtSCalLoad(\"\", 0)\r\n", "r -7\n", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings folder also holds the reference set. With a shared one, the reference added
        // by SpatialSaveReferences would still be there for SpatialLoadAsReference, which would
        // then count 2 instead of 1.
        const std::string config = freshFolder(std::string("config-") + c.name);
        // Written again for each case, since the successful saves before it replaced the content.
        batch_run::writeText(file, kOldFile);
        // All variables a case may use are declared here, so the lines of a case hold statements
        // only.
        const std::string body = "Sub Main()\r\n Dim doc As Long, h As Long, r As Long, v As Long, t As String\r\n"
            + c.lines + "End Sub\r\n";
        const batch_run::Outcome o = run(config, body);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, c.out) << o.err;
        // A refused save and a load are held to the same rule: the file must equal the old text to
        // the byte. Only a save that answered 0 may change it.
        if (c.fileKept) {
            EXPECT_EQ(readBytes(file), kOldFile) << "the old file is kept byte for byte";
        } else {
            EXPECT_NE(readBytes(file).find(c.holds), std::string::npos) << readBytes(file);
        }
        // The folder's whole listing is compared, so a file left beside case.cal under whatever
        // name fails the case.
        EXPECT_EQ(namesIn(folder), std::vector<std::string> {"case.cal"}) << "no temporary file is left";
    }
}

// A file that cannot be read (missing, a folder) answers -7 and is said
// once, with the reason, not also as a file without spatial sections.
TEST(CalibrationFileMacros, AFileThatCannotBeReadIsSaidOnceWithTheReason)
{
    const std::string folder = freshFolder("unreadable");
    // The path is kept apart from the call because it is also what the message must name; in the
    // folder case the path is the folder itself, which exists but is no file to read.
    const struct {
        const char* name;
        std::string call;
        std::string path;
        const char* why;
    } cases[] = {
        {"missing", "VtCalLoad(\"" + folder + "/none.cal\")", folder + "/none.cal", "no such file"},
        {"folder", "VtCalLoad(\"" + folder + "\")", folder, "cannot be read"},
        {"spatial, missing", "VtSCalLoad(\"" + folder + "/none.cal\", 0)", folder + "/none.cal", "no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const batch_run::Outcome o
            = run(freshFolder("config-unreadable"), "Sub Main()\r\n Show \"r\", " + c.call + "\r\nEnd Sub\r\n");
        EXPECT_EQ(o.out, "r -7\n") << o.err;
        // The closing quote belongs to the text searched for, so the count is of messages naming
        // exactly this path and not a longer one that starts with it.
        EXPECT_EQ(batch_run::occurrences(o.err, c.path + "\""), 1u) << o.err;
        EXPECT_NE(o.err.find(c.why), std::string::npos) << o.err;
        // The second message would be a wrong reason here: nothing was read, so nothing can be
        // said about the sections.
        EXPECT_EQ(o.err.find("holds no spatial"), std::string::npos) << o.err;
    }
}

// Loading a file without spatial sections (or a damaged one) leaves the
// active image's calibration as it was; what could not be used is said
// once.
TEST(CalibrationFileMacros, LoadingWithoutSpatialSectionsKeepsTheImagesCalibration)
{
    const std::string folder = freshFolder("keep");
    // The expected output has four lines: the load's answer, the name of the active image's
    // calibration, the number of listed calibrations, and the answer of a VtCalSave that shows the
    // image still has one.
    struct Case {
        const char* name;
        std::string text;
        std::string out;
        const char* said; // a part of the error output, "" for none
    };
    // Well over the 127 bytes that are kept of a name, so the cut shows in the expected text.
    const std::string longName(300, 'L');
    std::string many;
    // Numbered sections from SPATIAL1 to SPATIAL10000, each complete, to make a file whose reading
    // time can be measured.
    for (int i = 1; i <= 10000; ++i)
        many += "[SPATIAL" + std::to_string(i) + "]\r\nCalibName=c" + std::to_string(i)
            + "\r\nUnitName=um\r\nPixPerUnit=2, 1\r\n";
    // Without a usable section the load answers -7 and name and count stay. One [SPATIAL] section
    // is taken even with missing or bad values, so the count goes from 1 to 2 and the image shows
    // the new name. Numbered sections are only listed: TenThousand keeps Obj10 and counts 1 +
    // 10000. NotText gives its length, 3 + 8 + 1 = 12 bytes, because the text begins with a zero
    // byte that would end it otherwise.
    const std::vector<Case> cases = {
        {"IntensityOnly", "[INTENSITY1]\r\nCalibName=i\r\n", "load -7\nname Obj10\ncount 1\nimage keeps one 0\n",
            "holds no spatial"},
        {"EmptyFile", "", "load -7\nname Obj10\ncount 1\nimage keeps one 0\n", "holds no spatial"},
        {"NotText", std::string("\0\1\2[SPATIAL\xff", 12), "load -7\nname Obj10\ncount 1\nimage keeps one 0\n",
            "holds no spatial"},
        {"MissingKeys", "[SPATIAL]\r\nPixPerUnit=4 4\r\n", "load 1\nname \ncount 2\nimage keeps one 0\n", ""},
        {"LettersInNumbers", "[SPATIAL]\r\nCalibName=bad\r\nPixPerUnit=2.5q, 3\r\nOrigin=1, x\r\n",
            "load 1\nname bad\ncount 2\nimage keeps one 0\n", "PixPerUnit \"2.5q, 3\" is not two numbers"},
        {"ZeroPixelsPerUnit", "[SPATIAL]\r\nCalibName=zero\r\nPixPerUnit=0, 0\r\n",
            "load 1\nname zero\ncount 2\nimage keeps one 0\n", "pixels per unit on the x axis is not above 0"},
        {"LongName", "[SPATIAL]\r\nCalibName=" + longName + "\r\nPixPerUnit=1 1\r\n",
            "load 1\nname " + std::string(127, 'L') + "\ncount 2\nimage keeps one 0\n", ""},
        {"NonAsciiUnit", "[SPATIAL]\r\nCalibName=u\r\nUnitName=\xC2\xB5m \xC3\x85\r\nPixPerUnit=1 1\r\n",
            "load 1\nname u\ncount 2\nimage keeps one 0\n", ""},
        {"TenThousand", many, "load 1\nname Obj10\ncount 10001\nimage keeps one 0\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder + "/" + c.name + ".cal";
        batch_run::writeText(file, c.text);
        // A successful load answers a handle whose value is not fixed, so IIf prints 1 for every
        // positive answer and leaves the error codes as they are. The save to after.cal comes last
        // and goes to another file, so the loaded one can still be compared.
        const std::string body = "Sub Main()\r\n Dim doc As Long, h As Long, r As Long, v As Long, t As String\r\n"
            + std::string(kCalibrated) + " r = VtCalLoad(\"" + file
            + "\")\r\n Show \"load\", IIf(r > 0, 1, r)\r\n t = Space(128)\r\n r = VtCalGet(\"sname\", t)\r\n"
              " Print \"name \" & Clean(t)\r\n r = VtSCalGetLong(0, 0, v)\r\n Show \"count\", v\r\n"
              " Show \"image keeps one\", VtCalSave(\""
            + folder + "/after.cal\")\r\nEnd Sub\r\n";
        const auto start = std::chrono::steady_clock::now();
        // The settings folder is made fresh in each round, so no case sees what an earlier one
        // stored.
        const batch_run::Outcome o = run(freshFolder("config-keep"), body);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(o.status, 0) << o.err;
        // The messages about files are taken out first, so the expected text is the same whether
        // or not something was said.
        EXPECT_EQ(results(o.out), c.out) << o.err;
        if (*c.said) {
            EXPECT_EQ(batch_run::occurrences(o.err, c.said), 1u) << o.err;
        }
        // Messages about single values must also appear once on the output window; the one about a
        // file without spatial sections is counted on the error output only.
        if (*c.said && std::string(c.said).find("holds no") == std::string::npos) {
            EXPECT_EQ(batch_run::occurrences(o.out, c.said), 1u) << "said once on the output window\n" << o.out;
        }
        if (std::string(c.name) == "TenThousand") {
            // The time includes starting the program and running the macro, so the limit is wide;
            // it is there to catch a reader that goes through the file again for each section.
            EXPECT_LT(ms, 20000) << "10,000 calibrations are read in one pass";
        }
        EXPECT_EQ(readBytes(file), c.text) << "a load never writes the file";
    }
}

// Fifty calibrations with angles, origins, units and names saved by
// VtCalSaveAll: Python's configparser finds every value written; a second
// run loads the file and reads back every field.
TEST(CalibrationFileMacros, FiftyCalibrationsKeepEveryFieldThroughSaveAndReload)
{
    const std::string folder = freshFolder("fifty");
    const std::string file = folder + "/fifty.cal";
    // Values a single-precision argument carries exactly.
    auto ppuX = [](int i) { return 0.5 + i * 0.25; };
    // All values are multiples of 1/8 and need at most six digits, so neither single precision nor
    // %g changes them. For i = 49 they are 12.75 and 7.125 per unit, origin 131.5 and -61.25,
    // angle 187.5.
    auto ppuY = [](int i) { return 1.0 + i * 0.125; };
    auto originX = [](int i) { return i * 3.5 - 40; };
    auto originY = [](int i) { return -i * 1.25; };
    auto angle = [](int i) { return i * 7.5 - 180; };
    // The third unit is a micro sign in UTF-8, two bytes, to see that bytes above 127 survive the
    // file and the macro; i % 5 gives each unit to ten calibrations.
    const char* units[] = {"um", "mm", "\xC2\xB5m", "in", "nm"};
    std::string make = "Sub Main()\r\n Dim h As Long, r As Long\r\n";
    char line[512];
    for (int i = 0; i < 50; ++i) {
        // The calls after VtSCalCreate name no handle, so each block has to set its fields before
        // the next calibration is made.
        std::snprintf(line, sizeof line,
            " h = VtSCalCreate()\r\n r = VtSCalSetUnit(%g, %g)\r\n r = VtSCalSetOrigin(%g, %g)\r\n"
            " r = VtSCalSetAngle(%g)\r\n r = VtSCalSetUnitName(\"%s\")\r\n r = VtSCalSetName(\"Cal %02d\")\r\n",
            ppuX(i), ppuY(i), originX(i), originY(i), angle(i), units[i % 5], i);
        make += line;
    }
    make += " Show \"save\", VtCalSaveAll(\"" + file + "\")\r\nEnd Sub\r\n";
    const std::string config = freshFolder("config-fifty");
    const batch_run::Outcome saved = run(config, make);
    // Fatal, since both the Python reading and the second run need this file.
    ASSERT_EQ(saved.out, "save 0\n") << saved.err;

    // configparser turns keys into lower case, hence 'pixperunit' for PixPerUnit, and
    // interpolation is off so that a percent sign would be plain text. Sections come in file
    // order, so the printed lines also check the order of the calibrations.
    const std::string oracle = python("import configparser\n"
                                      "c = configparser.ConfigParser(interpolation=None)\n"
                                      "c.read('"
            + file
            + "', encoding='utf-8')\n"
              "for s in c.sections():\n"
              "    v = c[s]\n"
              "    x, y = [float(t) for t in v['pixperunit'].split(',')]\n"
              "    ox, oy = [float(t) for t in v['origin'].split(',')]\n"
              "    print(s, v['calibname'], v['unitname'], x, y, ox, oy, float(v['angleoffset']))\n",
        folder + "/oracle.py");
    // Python prints floats by repr; the expected lines are made the same way.
    std::string expectScript = "units = ['um', 'mm', '\\u00b5m', 'in', 'nm']\nfor i in range(50):\n"
                               "    print('SPATIAL%d' % (i + 1), 'Cal %02d' % i, units[i % 5], 0.5 + i * 0.25, "
                               "1.0 + i * 0.125, i * 3.5 - 40, -i * 1.25 + 0.0, i * 7.5 - 180)\n";
    // Section numbers start at 1 and names at 00: SPATIAL1 holds Cal 00 and SPATIAL50 holds Cal
    // 49. The formulas in the script are those of the lambdas above and must be changed together
    // with them.
    EXPECT_EQ(oracle, python(expectScript, folder + "/expect.py"));

    // The index i is first turned into a handle, and every field is read through that handle. The
    // semicolons keep one calibration on one line. The buffer t is filled with blanks again before
    // each text, so that the unit cannot show the rest of a longer name.
    std::string reload = "Sub Main()\r\n Dim h As Long, r As Long, n As Long, i As Long, s As Single, t As String\r\n"
                         " r = VtCalLoad(\""
        + file
        + "\")\r\n r = VtSCalGetLong(0, 0, n)\r\n Show \"count\", n\r\n"
          " For i = 0 To n - 1\r\n  r = VtSCalGetLong(i, 2, h)\r\n  t = Space(128)\r\n  r = VtSCalGetStr(h, 100, t)\r\n"
          "  Print Clean(t);\r\n  t = Space(128)\r\n  r = VtSCalGetStr(h, 101, t)\r\n  Print \" \" & Clean(t);\r\n"
          "  r = VtSCalGetSng(h, 60, s)\r\n  Print \" \" & CStr(s);\r\n  r = VtSCalGetSng(h, 61, s)\r\n"
          "  Print \" \" & CStr(s);\r\n  r = VtSCalGetSng(h, 62, s)\r\n  Print \" \" & CStr(s);\r\n"
          "  r = VtSCalGetSng(h, 63, s)\r\n  Print \" \" & CStr(s);\r\n  r = VtSCalGetSng(h, 64, s)\r\n"
          "  Print \" \" & CStr(s)\r\n Next i\r\nEnd Sub\r\n";
    // A settings folder of its own makes the count of 50 come from the file alone, not from
    // anything the saving run kept.
    const batch_run::Outcome loaded = run(freshFolder("config-fifty-2"), reload);
    std::string expected = "count 50\n";
    for (int i = 0; i < 50; ++i) {
        // The order of the fields is that of the reading macro: name, unit, pixels per unit in x
        // and y, origin in x and y, angle.
        std::snprintf(line, sizeof line, "Cal %02d %s %g %g %g %g %g\n", i, units[i % 5], ppuX(i), ppuY(i), originX(i),
            originY(i), angle(i));
        expected += line;
    }
    EXPECT_EQ(loaded.out, expected) << loaded.err;
}

// The reference set and the system calibration are kept in VtRef.cal
// beside the settings: a second run with the same settings folder has
// them; taking the last reference out takes the file's out too.
TEST(CalibrationFileMacros, ReferenceSetAndSystemCalibrationSurviveARestart)
{
    // One folder for all three runs, made only once; emptied in between there would be nothing to
    // survive.
    const std::string config = freshFolder("config-restart");
    // Three calibrations are made: one added to the references, one made the system calibration
    // and one left plain. The second is never added by a call of its own, yet the next run counts
    // 2 references, so making it the system calibration puts it into the set; the plain one is
    // gone.
    const std::string first
        = "Sub Main()\r\n Dim h As Long, g As Long, r As Long\r\n"
          " h = VtSCalCreate()\r\n r = VtSCalSetName(\"Ref A\")\r\n r = VtSCalSetUnit(4, 4)\r\n"
          " r = VtSCalSetUnitName(\"um\")\r\n Show \"add\", VtSCalSetLong(h, SCAL_ADD_TO_REF, 0)\r\n"
          " g = VtSCalCreate()\r\n r = VtSCalSetName(\"Sys B\")\r\n r = VtSCalSetUnit(2.5, 2.5)\r\n"
          " Show \"system\", VtSCalSetLong(g, SCAL_SYSTEM, 0)\r\n"
          " h = VtSCalCreate()\r\n r = VtSCalSetName(\"plain\")\r\nEnd Sub\r\n";
    const batch_run::Outcome o1 = run(config, first);
    ASSERT_EQ(o1.out, "add 0\nsystem 0\n") << o1.err;
    const std::string ref = config + "/VistrelPrime/VtRef.cal";
    EXPECT_NE(readBytes(ref).find("CalibName=Sys B"), std::string::npos) << readBytes(ref);

    // References are asked for by position: 1 gives the handle of Sys B, 0 the handle of Ref A.
    // Both are then taken out, Ref A through its handle and the system calibration through the
    // selector -2, which leaves the set empty.
    const std::string second
        = "Sub Main()\r\n Dim v As Long, r As Long, t As String, s As Single\r\n"
          " r = VtSCalGetLong(0, 1, v)\r\n Show \"references\", v\r\n r = VtSCalGetLong(0, 0, v)\r\n"
          " Show \"listed\", v\r\n t = Space(128)\r\n r = VtSCalGetStr(-2, 100, t)\r\n Print \"system \" & Clean(t)\r\n"
          " r = VtSCalGetSng(-2, 60, s)\r\n Print \"ppu \" & CStr(s)\r\n r = VtSCalGetLong(1, 3, v)\r\n"
          " t = Space(128)\r\n r = VtSCalGetStr(v, 100, t)\r\n Print \"second \" & Clean(t)\r\n"
          " r = VtSCalGetLong(0, 3, v)\r\n Show \"out\", VtSCalSetLong(v, 31, 0)\r\n"
          " Show \"out\", VtSCalSetLong(-2, 31, 0)\r\nEnd Sub\r\n";
    const batch_run::Outcome o2 = run(config, second);
    EXPECT_EQ(o2.out, "references 2\nlisted 2\nsystem Sys B\nppu 2.5\nsecond Sys B\nout 0\nout 0\n") << o2.err;
    // With the set empty the file itself must be gone, not left without sections.
    EXPECT_FALSE(std::filesystem::exists(ref)) << "the last reference taken out of the file too";

    // The third run shows that the removal lasts: had the file stayed, its references would be
    // counted again.
    const batch_run::Outcome o3 = run(config,
        "Sub Main()\r\n Dim v As Long, r As Long\r\n"
        " r = VtSCalGetLong(0, 1, v)\r\n Show \"references\", v\r\nEnd Sub\r\n");
    EXPECT_EQ(o3.out, "references 0\n") << o3.err;
}

// The helper gets the old text and a callback that does the saves on the path it is handed. The
// callback checks the answers and the messages.
TEST(CalibrationFileMacros, AFailedWriteKeepsTheOldFileAndIsSaidOnce)
{
    // The macro has 401 calibrations for VtCalSaveAll, Obj10 and the 400 of the loop, and a single
    // one for VtCalSave, so a large and a small write are both tried on the same path.
    batch_run::expectFailedSavesKeepTheOldFile(freshFolder("disk"), "old.cal", kOldFile, [](const std::string& path) {
        std::string body = "Sub Main()\r\n Dim doc As Long, h As Long, r As Long, i As Long\r\n"
            + std::string(kCalibrated)
            + " For i = 1 To 400\r\n  h = VtSCalCreate()\r\n  r = VtSCalSetName(\"a rather long calibration name \" & "
              "CStr(i))\r\n Next i\r\n Show \"all\", VtCalSaveAll(\""
            + path + "\")\r\n Show \"one\", VtCalSave(\"" + path + "\")\r\nEnd Sub\r\n";
        const batch_run::Outcome o = run(freshFolder("config-disk"), body);
        // What was printed before the first answer is cut off, then the lines about files; the two
        // answers must be all that remains.
        EXPECT_EQ(results(o.out.substr(o.out.find("all "))), "all -6\none -6\n") << o.err;
        // Two saves were refused, so the message is due twice in the whole run, once for each.
        EXPECT_EQ(batch_run::occurrences(o.out, "cannot be written"), 2u) << "once a save on the output window\n"
                                                                          << o.out;
        EXPECT_EQ(batch_run::occurrences(o.err, "cannot be written"), 2u) << o.err;
    });
}

// Measures the 45 degree line of 100 pixels through VtSCalCalibValues (the
// end points scaled by 10^4 so that they are whole pixels) and prints its
// length to two decimals.
const char* kMeasure = "Sub Measure(ByVal label As String)\r\n"
                       " Dim p(3) As Long, v(3) As Double, r As Long\r\n"
                       " p(0) = 0: p(1) = 0: p(2) = 707107: p(3) = 707107\r\n"
                       " r = VtSCalCalibValues(-1, 2, p(0), v(0))\r\n"
                       " Print label & \" \" & CStr(r) & \" \" & Format(Sqr((v(2) - v(0)) ^ 2 + (v(3) - v(1)) ^ 2)"
                       " / 10000, \"0.00\")\r\nEnd Sub\r\n";

// A calibrated image saved as TIFF and as a workspace and reopened in a
// new run: the same calibration, and the line measures what Python's
// exact geometry says; a calibration file saved and loaded as well.
TEST(CalibrationStoredWithImages, TiffAndWorkspaceReopenWithTheSameCalibration)
{
    // All files of the test lie in this folder: the saved image in three forms, the uncalibrated
    // one, the damaged copy and the scripts.
    const std::string folder = freshFolder("images");
    // The line covers 100 / sqrt(2) = 70.71 pixels on each axis. At 0.5 um in x and 1.0 um in y
    // that is 35.36 and 70.71 um, and the length is sqrt(1250 + 5000) = 79.06.
    const std::string oracle = python("import math\nd = 100 / math.sqrt(2)\n"
                                      "print('%.2f' % math.hypot(d * 0.5, d * 1.0))\n",
        folder + "/oracle.py");
    // The macro outputs below are compared with 79.06 written out, so the calculation has to agree
    // with that number first.
    ASSERT_EQ(oracle, "79.06\n");
    // The order matters: the calibrated image is measured and saved three times before the second
    // VtWsCreate, because the commands work on the active image, and the plain document has to be
    // the active one when plain.vtw is written.
    const std::string save = std::string(kMeasure) + "Sub Main()\r\n Dim doc As Long, h As Long, r As Long\r\n"
        + kCalibrated + " Measure \"made\"\r\n Show \"tif\", VtWsSaveAs(\"" + folder
        + "/c.tif\", \"tif\")\r\n Show \"vtw\", VtWsSaveAs(\"" + folder
        + "/c.vtw\", \"vtw\")\r\n Show \"cal\", VtCalSave(\"" + folder
        + "/c.cal\")\r\n doc = VtWsCreate(8, 8, 72, IMC_GRAY)\r\n Show \"plain\", VtWsSaveAs(\"" + folder
        + "/plain.vtw\", \"vtw\")\r\nEnd Sub\r\n";
    const batch_run::Outcome o1 = run(freshFolder("config-images"), save);
    EXPECT_EQ(o1.out, "made 0 79.06\ntif 0\nvtw 0\ncal 0\nplain 0\n") << o1.err;
    // The stream as olefile (a reader of compound files of its own) finds
    // it, laid out as the record says.
    const std::string stream = python("import olefile, struct\n"
                                      "for f in ['c.vtw', 'plain.vtw']:\n"
                                      "    o = olefile.OleFileIO('"
            + folder
            + "/' + f)\n"
              "    if not o.exists('CalSpatial'):\n"
              "        print(f, 'none')\n"
              "        continue\n"
              "    d = o.openstream('CalSpatial').read()\n"
              "    v = struct.unpack('<128s128s5d', d)\n"
              "    print(f, len(d), v[0].rstrip(b'\\0').decode(), v[1].rstrip(b'\\0').decode(), *v[2:])\n",
        folder + "/stream.py");
    // The format string has no padding: 128 + 128 + 5 * 8 = 296 bytes. The five numbers are pixels
    // per unit in x and y, the origin in x and y and the angle, as set by the macro or left at 0.
    EXPECT_EQ(stream, "c.vtw 296 Obj10 um 2.0 1.0 0.0 0.0 0.0\nplain.vtw none\n")
        << "an image without calibration writes no stream";
    // A copy whose stream is a byte short opens uncalibrated, said once.
    {
        // Copies every stream and shortens one. Both storages end with this block, before the
        // program is started on the copy.
        auto from = vtstg::Storage::open(folder + "/c.vtw");
        auto to = vtstg::Storage::create(folder + "/damaged.vtw");
        ASSERT_TRUE(from && to);
        for (const std::string& name : from->streamNames()) {
            auto in = from->openStream(name);
            // The size is taken from the stream, so the copy holds all its bytes whatever its
            // kind.
            std::vector<char> bytes(static_cast<size_t>(in->size()));
            in->read(bytes.data(), bytes.size());
            // Takes the record from 296 to 295 bytes and leaves all others as they are, so the
            // length is the one thing wrong with the copy.
            if (name == "CalSpatial")
                bytes.pop_back();
            to->createStream(name)->write(bytes.data(), bytes.size());
        }
        // What was written counts only once it is committed; a refused commit ends the test here,
        // not later with a file that cannot be read.
        ASSERT_TRUE(to->commit());
    }
    struct Reopen {
        const char* name;
        std::string open;
    };
    // The first two open the stored image. The third loads the calibration file onto a new image
    // without calibration, so that what is read back can only come from the file.
    const std::vector<Reopen> reopen = {
        {"tif", " doc = VtWsLoad(\"" + folder + "/c.tif\", \"tif\")\r\n"},
        {"vtw", " doc = VtWsLoad(\"" + folder + "/c.vtw\", \"vtw\")\r\n"},
        {"cal", " doc = VtWsCreate(8, 8, 72, IMC_GRAY)\r\n r = VtCalLoad(\"" + folder + "/c.cal\")\r\n"},
    };
    // The document must open, which gives a number from 0 up, while the query for its current
    // calibration gives 0: only the record is lost, not the image.
    const batch_run::Outcome damaged = run(freshFolder("config-damaged"),
        "Sub Main()\r\n Dim doc As Long, r As Long, v As Long\r\n doc = VtWsLoad(\"" + folder
            + "/damaged.vtw\", \"vtw\")\r\n Show \"opened\", IIf(doc >= 0, 1, 0)\r\n r = VtSCalGetLong(-1, 11, v)\r\n"
              " Show \"current\", v\r\nEnd Sub\r\n");
    const std::string said = "damaged.vtw\": the spatial calibration stored with it is dropped: its calibration "
                             "record holds 295 bytes, not 296.";
    // The message is searched for as one piece with file name, reason and both sizes, and must be
    // there once on each output.
    EXPECT_EQ(batch_run::occurrences(damaged.out, said), 1u) << damaged.out;
    EXPECT_EQ(batch_run::occurrences(damaged.err, said), 1u) << damaged.err;
    EXPECT_NE(damaged.out.find("opened 1\ncurrent 0\n"), std::string::npos) << damaged.out;
    for (const Reopen& c : reopen) {
        SCOPED_TRACE(c.name);
        // Name and unit are read as texts and the aspect as a number: 2 pixels per um in x over 1
        // in y gives 2. The measuring comes last and uses both scales, so a swap of x and y or a
        // lost unit would show in one of the four lines.
        const std::string body = std::string(kMeasure)
            + "Sub Main()\r\n Dim doc As Long, r As Long, t As String, s As Single\r\n" + c.open
            + " t = Space(128)\r\n r = VtCalGet(\"sname\", t)\r\n Print \"name \" & Clean(t)\r\n t = Space(128)\r\n"
              " r = VtCalGet(\"sunitname\", t)\r\n Print \"unit \" & Clean(t)\r\n"
              " r = VtSCalGetSng(-1, 50, s)\r\n Print \"aspect \" & CStr(s)\r\n Measure \"line\"\r\nEnd Sub\r\n";
        const batch_run::Outcome o = run(freshFolder("config-reopen"), body);
        // Lines printed while the image was opened come before "name " and are cut off.
        EXPECT_EQ(o.out.substr(o.out.find("name ")), "name Obj10\nunit um\naspect 2\nline 0 79.06\n") << o.err;
    }
    // The counterpart to the reopened files: an image saved without calibration has none after
    // loading either, so the values above are not simply defaults.
    const batch_run::Outcome plain = run(freshFolder("config-plain"),
        "Sub Main()\r\n Dim doc As Long, r As Long, v As Long\r\n doc = VtWsLoad(\"" + folder
            + "/plain.vtw\", \"vtw\")\r\n r = VtSCalGetLong(-1, 11, v)\r\n Show \"current\", v\r\nEnd Sub\r\n");
    EXPECT_EQ(plain.out.substr(plain.out.find("current")), "current 0\n") << plain.err;
}

} // namespace
} // namespace calfilemacrotest

namespace calfilemacrotest {
namespace {

// The scale marker of a calibrated image saved as TIFF: tifffile (a TIFF
// reader of its own) finds tag 40106 laid out as the record says, with
// bars as long as the calibration makes 20 um on each axis; reopened and
// saved again, the marker comes back at the same place.  Tags of another
// size, mark or version open the image without a marker, said once.
// The marker is made in the program (in-process) as the marker dialog
// makes it.
class MarkerTagOfTiffFiles : public CalibrationToolInProgram {
protected:
    void SetUp() override
    {
        // The tool has to be running before its entries can be asked for; if it does not start,
        // the setup ends here.
        ASSERT_NO_FATAL_FAILURE(startTool("Calibration"));
        // The marker is made through a table of functions taken from the tool by name. A null
        // table ends the setup, because the test calls through it without asking again.
        marker = entries<vtcal::MarkerEntries>("CalMarkerEntries");
        ASSERT_NE(marker, nullptr);
        ASSERT_EQ(VtSCalDestroyEx(-3), 0);
    }
    void TearDown() override
    {
        // The calibrations are destroyed while the tool still runs; after closeTool there would be
        // no tool to do it.
        VtSCalDestroyEx(-3);
        closeTool();
    }
    const vtcal::MarkerEntries* marker = nullptr;
};

TEST_F(MarkerTagOfTiffFiles, TifffileReadsItAndItComesBackDamagedOnesAreSaid)
{
    // Holds the image with a marker, the copy saved by the second run, the image without one and
    // the damaged files.
    const std::string folder = freshFolder("marker");
    ASSERT_GE(VtWsCreate(200, 100, 72, IMC_GRAY), 0);
    vtsys::harness::pumpPending();
    ASSERT_GT(VtSCalCreate(), 0);
    ASSERT_EQ(VtSCalSetUnit(2, 1), 0);
    ASSERT_EQ(VtSCalSetName("Obj10"), 0);
    ASSERT_EQ(VtSCalSetUnitName("um"), 0);
    ASSERT_EQ(VtSCalSelect("Obj10"), 0);
    ASSERT_EQ(VtSCalSetLong(0, 13, 5), 0);
    // The bars are to be 20 units long. With 2 pixels per um across and 1 down, this is what gives
    // the lengths of 40 and 20 in the tag.
    ASSERT_EQ(VtSCalSetSng(-1, 66, 20), 0);
    // Needs the calibrated image to be the active one, so it comes after the calibration is
    // selected and before the plain image is made.
    ASSERT_EQ(marker->create(), 0);
    ASSERT_EQ(VtWsSaveAs((folder + "/m.tif").c_str(), "tif"), 0);
    // A new image becomes the active one and has no marker; it is saved to show that the tag is
    // written only where there is a marker.
    ASSERT_GE(VtWsCreate(8, 8, 72, IMC_GRAY), 0);
    vtsys::harness::pumpPending();
    ASSERT_EQ(VtWsSaveAs((folder + "/plain.tif").c_str(), "tif"), 0);
    // The second run only loads and saves. It knows nothing of the first one but the file, so a
    // marker in m2.tif must have been read from the tag of m.tif.
    const batch_run::Outcome o2 = run(freshFolder("config-marker-2"),
        "Sub Main()\r\n Dim doc As Long\r\n doc = VtWsLoad(\"" + folder
            + "/m.tif\", \"tif\")\r\n Show \"again\", VtWsSaveAs(\"" + folder + "/m2.tif\", \"tif\")\r\nEnd Sub\r\n");
    ASSERT_NE(o2.out.find("again 0\n"), std::string::npos) << o2.err;
    // The record has 376 bytes: 12 for three numbers, 32 for the end points of the two bars, 8 + 8
    // for what follows, then 252 of text, 4 + 20 + 8, and 32 for the font name. h and v are the
    // two bars as x, y, x, y. The comparisons print True when h is level, v is upright, both end
    // in the same point and all of it lies inside the 200 by 100 image.
    const std::string tags = python("import tifffile, struct\n"
                                    "for f in ['m.tif', 'm2.tif', 'plain.tif']:\n"
                                    "    t = tifffile.TiffFile('"
            + folder
            + "/' + f).pages[0].tags.get(40106)\n"
              "    if t is None:\n"
              "        print(f, 'none')\n"
              "        continue\n"
              "    u = struct.unpack('<III4i4iii8s252sI5i8B32s', bytes(t.value))\n"
              "    h, v = u[3:7], u[7:11]\n"
              "    print(f, t.count, hex(u[0]), u[1], u[2], abs(h[2] - h[0]), h[1] == h[3], abs(v[3] - v[1]),\n"
              "          v[0] == v[2], (h[2], h[3]) == (v[2], v[3]), 0 <= min(h + v), max(h[0], h[2]) < 200,\n"
              "          max(v[1], v[3]) < 100, u[14].rstrip(b'\\0').decode(), hex(u[15]), "
              "u[29].rstrip(b'\\0').decode())\n"
              "    print(f, 'bytes', bytes(t.value).hex()[:120])\n",
        folder + "/tags.py");
    // 20 um: 40 pixels across at 2 pixels per um, 20 down at 1.
    const std::string want = "m.tif 376 0x10204080 2 2 40 True 20 True True True True True 20 um 0xff00 Arial\n";
    // Only the beginning is compared, since the lines of the other files follow it.
    EXPECT_EQ(tags.substr(0, want.size()), want) << tags;
    const size_t b1 = tags.find("m.tif bytes "), b2 = tags.find("m2.tif bytes ");
    ASSERT_NE(b2, std::string::npos) << tags;
    // The 120 hex digits are the first 60 bytes of the record, which include the end points of
    // both bars. The offsets 12 and 13 are the lengths of the two labels, "m2.tif bytes " being
    // one character longer.
    EXPECT_EQ(tags.substr(b1 + 12, 120), tags.substr(b2 + 13, 120)) << "the marker comes back at the same place";
    EXPECT_NE(tags.find("plain.tif none"), std::string::npos) << "an image without marker carries no tag";

    // Damaged tags, written by tifffile into TIFFs of their own.
    const std::string made = python("import tifffile, struct, numpy as np\n"
                                    "good = bytearray(open('/dev/zero', 'rb').read(376))\n"
                                    "struct.pack_into('<III', good, 0, 0x10204080, 2, 1)\n"
                                    "cases = {'short': bytes(good[:375]), 'magic': b'\\1' + bytes(good[1:]),\n"
                                    "         'version': bytes(good[:4]) + struct.pack('<I', 3) + bytes(good[8:])}\n"
                                    "for name, tag in cases.items():\n"
                                    "    tifffile.imwrite('"
            + folder
            + "/' + name + '.tif', np.zeros((8, 8), np.uint8),\n"
              "                     extratags=[(40106, 1, len(tag), tag, False)])\n"
              "print('made')\n",
        folder + "/make.py");
    // Fatal, as the cases below open the files this script writes.
    ASSERT_EQ(made, "made\n");
    // Each tag has one thing wrong and the rest as it should be: short lacks the last byte, magic
    // begins with 1 instead of 0x80, the lowest byte of the mark, and version holds 3 in the
    // second number.
    const struct {
        const char* name;
        const char* why;
    } damaged[] = {
        {"short", "holds 375 bytes, not 376"},
        {"magic", "does not begin with the marker's mark"},
        {"version", "is of version 3, not 1 or 2"},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        const batch_run::Outcome o = run(freshFolder("config-damaged-tag"),
            "Sub Main()\r\n Dim doc As Long\r\n doc = VtWsLoad(\"" + folder + "/" + c.name
                + ".tif\", \"tif\")\r\n Show \"opened\", IIf(doc >= 0, 1, 0)\r\nEnd Sub\r\n");
        // Searched for, not compared whole, because the message about the marker is printed on the
        // same output.
        EXPECT_NE(o.out.find("opened 1\n"), std::string::npos) << o.out << o.err;
        const std::string said = std::string(c.name)
            + ".tif\": the scale marker stored with it is dropped: its scale "
              "marker record "
            + c.why;
        EXPECT_EQ(batch_run::occurrences(o.out, said), 1u) << o.out;
        EXPECT_EQ(batch_run::occurrences(o.err, said), 1u) << o.err;
    }
}

} // namespace
} // namespace calfilemacrotest

namespace calfilemacrotest {
namespace {

// A 64 x 64 8-bit image whose intensity calibration, named OD200, is a
// standard optical density with black 0 and incident 200.
const char* kDensity = " doc = VtWsCreate(64, 64, 72, IMC_GRAY)\r\n h = VtICalCreate()\r\n"
                       " r = VtICalSetName(\"OD200\")\r\n r = VtICalShowFormat(1)\r\n"
                       " r = VtICalSetOptDens(0, 200)\r\n r = VtICalSetLong(-1, 22, 0)\r\n";

// Prints what the current intensity calibration makes of the levels 200,
// 20 and 2.
const char* kDensities = "Sub Densities(ByVal label As String)\r\n"
                         " Dim p(2) As Double, v(2) As Double, r As Long\r\n"
                         " p(0) = 200: p(1) = 20: p(2) = 2\r\n"
                         " r = VtICalCalibValues(-1, 3, p(0), v(0))\r\n"
                         " Print label & \" \" & CStr(r) & \" \" & Format(v(0), \"0.000000\") & \" \" & "
                         "Format(v(1), \"0.000000\") & \" \" & Format(v(2), \"0.000000\")\r\nEnd Sub\r\n";

// Optical density is the log10 of the incident light over the measured one, both less black. With
// black 0 and incident 200 the levels 200, 20 and 2 give log10 of 1, 10 and 100, that is 0, 1 and
// 2. The result ends in the newline of Python's print, so the tests add none after it.
std::string densityOracle(const std::string& folder)
{
    return python("import math\n"
                  "black, incident = 0.0, 200.0\n"
                  "print(' '.join('%.6f' % math.log10((incident - black) / (v - black)) for v in (200, 20, 2)))\n",
        folder + "/density.py");
}

// The optical densities of black 0 and incident 200 at 200, 20 and 2 are
// what Python's math computes, when made, after VtICalSave and VtICalLoad
// (the single section, attached to the active image) and after
// VtCalSaveAll and VtCalLoad (a numbered section, chosen by name), each
// load in a run of its own.
TEST(IntensityCalibrationFiles, OpticalDensitiesComeBackThroughASaveAndAReload)
{
    const std::string folder = freshFolder("idensity");
    const std::string want = densityOracle(folder);
    // Checks the calculation itself before it serves as the measure for the program.
    ASSERT_EQ(want, "0.000000 1.000000 2.000000\n");
    const std::string one = folder + "/one.cal", all = folder + "/all.cal";
    // The spatial calibration is made after VtICalSave and before VtCalSaveAll, so one.cal is
    // written from the intensity side alone and all.cal has a section of each kind to hold.
    const batch_run::Outcome made = run(freshFolder("config-idensity"),
        std::string(kDensities) + "Sub Main()\r\n Dim doc As Long, h As Long, r As Long\r\n" + kDensity
            + " Densities \"made\"\r\n Show \"save\", VtICalSave(0, \"" + one + "\")\r\n h = VtSCalCreate()\r\n"
            + " Show \"all\", VtCalSaveAll(\"" + all + "\")\r\nEnd Sub\r\n");
    EXPECT_EQ(results(made.out), "made 0 " + want + "save 0\nall 0\n") << made.err;
    // A single save writes [INTENSITY] without a number, while VtCalSaveAll numbers its sections
    // from 1; the two loads below depend on that difference.
    EXPECT_NE(readBytes(one).find("[INTENSITY]\r\nImageClass=1\r\nSystemCal=0\r\nName=OD200\r\n"), std::string::npos)
        << readBytes(one);
    EXPECT_NE(readBytes(one).find("\r\nType=1\r\nInputRange=0,255\r\nBlackIncident=0,200\r\n"), std::string::npos)
        << readBytes(one);
    EXPECT_NE(readBytes(all).find("[SPATIAL1]"), std::string::npos) << readBytes(all);
    EXPECT_NE(readBytes(all).find("[INTENSITY1]"), std::string::npos) << readBytes(all);

    // A new image without calibration: the densities after the load can only come from the section
    // that was attached to it.
    const batch_run::Outcome single = run(freshFolder("config-idensity-2"),
        std::string(kDensities)
            + "Sub Main()\r\n Dim doc As Long, h As Long\r\n doc = VtWsCreate(8, 8, 72, IMC_GRAY)\r\n"
            + " h = VtICalLoad(\"" + one + "\", 0)\r\n Show \"load\", IIf(h > 0, 1, h)\r\n"
            + " Densities \"reloaded\"\r\nEnd Sub\r\n");
    EXPECT_EQ(results(single.out), "load 1\nreloaded 0 " + want) << single.err;
    // There is no image here, and the numbered section is only listed by the load. VtICalSelect
    // has to make it current before Densities, which converts through the selector -1, can use it.
    const batch_run::Outcome numbered = run(freshFolder("config-idensity-3"),
        std::string(kDensities) + "Sub Main()\r\n Dim h As Long\r\n h = VtCalLoad(\"" + all
            + "\")\r\n Show \"load\", IIf(h > 0, 1, h)\r\n Show \"select\", VtICalSelect(\"OD200\")\r\n"
            + " Densities \"reloaded\"\r\nEnd Sub\r\n");
    EXPECT_EQ(results(numbered.out), "load 1\nselect 0\nreloaded 0 " + want) << numbered.err;
}

// A file without intensity sections, damaged or missing, loaded by
// VtICalLoad (-985) or VtCalLoad: the active image keeps the intensity
// calibration it had (it can still be saved, and converts as before).
TEST(IntensityCalibrationFiles, AFileWithoutIntensitySectionsLeavesTheImagesCalibration)
{
    const std::string folder = freshFolder("ikeep");
    const std::string want = densityOracle(folder);
    // The answer is the text printed for the load: an error code as it is, or 1 for any positive
    // handle.
    struct Case {
        const char* name;
        std::string text; // "<none>": no file
        const char* load; // VtICalLoad or VtCalLoad
        const char* answer;
    };
    // NoImageClass has intensity sections that lack their class, and they count as none.
    // SpatialOnly is -985 through VtICalLoad but a success through VtCalLoad, which takes the
    // spatial section. NotText gives its length, 3 + 10 + 1 = 14 bytes, because it begins with a
    // zero byte.
    const std::vector<Case> cases = {
        {"Empty", "", "VtICalLoad", "-985"},
        {"SpatialOnly", "[SPATIAL]\r\nCalibName=s\r\nPixPerUnit=2 2\r\n", "VtICalLoad", "-985"},
        {"NoImageClass", "[INTENSITY]\r\nName=x\r\nType=1\r\n[INTENSITY1]\r\nType=1\r\n", "VtICalLoad", "-985"},
        {"NotText", std::string("\0\1\2[INTENSITY\xff", 14), "VtICalLoad", "-985"},
        {"Missing", "<none>", "VtICalLoad", "-985"},
        {"SharedLoadOfSpatialOnly", "[SPATIAL]\r\nCalibName=s\r\nPixPerUnit=2 2\r\n", "VtCalLoad", "1"},
        {"SharedLoadOfNothing", "[OTHER]\r\nx=1\r\n", "VtCalLoad", "-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder + "/" + c.name + ".cal";
        // Makes sure that the case without a file really has none.
        std::filesystem::remove(file);
        if (c.text != "<none>")
            batch_run::writeText(file, c.text);
        // VtICalLoad takes a second argument and VtCalLoad does not; the closing quote of the path
        // is part of both endings.
        const std::string args = std::string(c.load) == "VtICalLoad" ? "\", 0)" : "\")";
        const batch_run::Outcome o = run(freshFolder("config-ikeep"),
            std::string(kDensities) + "Sub Main()\r\n Dim doc As Long, h As Long, r As Long\r\n" + kDensity
                + " r = " + c.load + "(\"" + file + args + "\r\n Show \"load\", IIf(r > 0, 1, r)\r\n"
                + " Show \"image keeps one\", VtICalSave(0, \"" + folder + "/after.cal\")\r\n"
                + " Densities \"still\"\r\nEnd Sub\r\n");
        EXPECT_EQ(o.status, 0) << o.err;
        // The save shows that the image still has an intensity calibration, and the densities that
        // it is the one with incident 200, not another that the load put in its place.
        EXPECT_EQ(results(o.out), "load " + std::string(c.answer) + "\nimage keeps one 0\nstill 0 " + want) << o.err;
        if (c.text != "<none>") {
            EXPECT_EQ(readBytes(file), c.text) << "a load never writes the file";
        }
    }
}

// Damaged and odd files through VtICalLoad: the answer, what the
// calibration keeps, and one line for the file on the output window (and
// on stderr) naming what was cut or not used.
TEST(IntensityCalibrationFiles, DamagedFilesAreReadWithWhatWasNotUsedSaidOnce)
{
    const std::string folder = freshFolder("idamaged");
    // The table is built longer than what is kept: 50 lines of 100 values make 5000, numbered
    // through from 0 to 4999, against a limit of 4096.
    std::string table = "[INTENSITY]\r\nImageClass=4\r\nName=long table\r\nType=2\r\nInputRange=0,4095\r\n";
    for (int line = 0; line < 50; ++line) {
        table += "Response" + std::to_string(line + 1) + "=";
        for (int k = 0; k < 100; ++k)
            table += " " + std::to_string(line * 100 + k);
        table += "\r\n";
    }
    std::string many;
    // Every section is complete and gives no cause for a message, so this case tests the time and
    // that nothing is said.
    for (int i = 1; i <= 10000; ++i)
        many += "[INTENSITY" + std::to_string(i) + "]\r\nImageClass=1\r\nName=c" + std::to_string(i)
            + "\r\nType=1\r\nBlackIncident=0,200\r\n";
    // The load itself must succeed in every case; only what follows its line is listed here.
    struct Case {
        const char* name;
        std::string text;
        std::string out;  // after "load", "count", the name, the type, the points
        const char* said; // a part of the line said, "" for none
    };
    // A value that cannot be used falls back without the section being refused: "1x" gives type 0,
    // and NumPoints=3 with two points present gives no points at all, not two. 2OO is written with
    // letters, not zeros. A name of 300 bytes keeps 127. TenThousand looks at the last
    // calibration, so its name is c10000.
    const std::vector<Case> cases = {
        {"OneResponseValue", "[INTENSITY]\r\nImageClass=1\r\nName=one\r\nType=1\r\nResponse1= 0.5\r\n",
            "count 1\nname one\ntype 1\npoints 0\n", "a response table of one value is not used"},
        {"PointMissing",
            "[INTENSITY]\r\nImageClass=1\r\nName=curve\r\nType=0\r\nNumPoints=3\r\nPoint0=0,0\r\nPoint1=9,1\r\n",
            "count 1\nname curve\ntype 0\npoints 0\n", "NumPoints \"3\" names more points than the section holds"},
        {"LettersInNumbers",
            "[INTENSITY]\r\nImageClass=1\r\nName=letters\r\nType=1x\r\nBlackIncident=0,2OO\r\nNumPoints=2\r\n",
            "count 1\nname letters\ntype 0\npoints 0\n", "Type \"1x\" is not a whole number; 0 is used"},
        {"LongName", "[INTENSITY]\r\nImageClass=1\r\nName=" + std::string(300, 'N') + "\r\nType=1\r\n",
            "count 1\nname " + std::string(127, 'N') + "\ntype 1\npoints 0\n",
            "Name of 300 bytes is cut to its first 127"},
        {"NonAsciiUnit", "[INTENSITY]\r\nImageClass=1\r\nName=\xC2\xB5\r\nUnitName=\xC2\xB5g/cm\xC2\xB2\r\n",
            "count 1\nname \xC2\xB5\ntype 0\npoints 0\n", ""},
        {"TableCut", table, "count 1\nname long table\ntype 2\npoints 0\n",
            "the response table of 5000 values is cut to its first 4096"},
        {"TenThousand", many, "count 10000\nname c10000\ntype 1\npoints 0\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder + "/" + c.name + ".cal";
        batch_run::writeText(file, c.text);
        // The last listed calibration is looked up by position v - 1 and made the image's own, so
        // that the queries through -1 and VtCalGet read it. For the type and the points the answer
        // of VtCalGet is the value printed; only the name is taken from the buffer.
        const std::string body = "Sub Main()\r\n Dim doc As Long, h As Long, r As Long, v As Long, t As String\r\n"
                                 " doc = VtWsCreate(8, 8, 72, IMC_GRAY12)\r\n r = VtICalLoad(\""
            + file
            + "\", 0)\r\n Show \"load\", IIf(r > 0, 1, r)\r\n r = VtICalGetLong(0, 0, v)\r\n Show \"count\", v\r\n"
              " r = VtICalGetLong(v - 1, 2, h)\r\n r = VtICalSetLong(h, 10, 0)\r\n t = Space(128)\r\n"
              " r = VtICalGetStr(-1, 30, t)\r\n Print \"name \" & Clean(t)\r\n t = Space(128)\r\n"
              " Show \"type\", VtCalGet(\"itype\", t)\r\n t = Space(128)\r\n"
              " Show \"points\", VtCalGet(\"inumpoints\", t)\r\nEnd Sub\r\n";
        const auto start = std::chrono::steady_clock::now();
        const batch_run::Outcome o = run(freshFolder("config-idamaged"), body);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(results(o.out), "load 1\n" + c.out) << o.err;
        // Counts the lines for the file whatever they say: one when something was cut or not used,
        // none for a file that was taken whole.
        EXPECT_EQ(batch_run::occurrences(o.out, "Calibration file \""), *c.said ? 1u : 0u) << o.out;
        if (*c.said) {
            EXPECT_EQ(batch_run::occurrences(o.out, c.said), 1u) << "said once on the output window\n" << o.out;
            EXPECT_EQ(batch_run::occurrences(o.err, c.said), 1u) << o.err;
        }
        if (std::string(c.name) == "TenThousand") {
            // Start and macro are within the measured time as well, hence the wide limit for
            // reading 10,000 sections.
            EXPECT_LT(ms, 20000) << "10,000 calibrations are read in one pass";
        }
    }
}

// Fifty calibrations of the three types (curves, optical densities,
// response tables of 256 values that need all 17 digits), written by
// Python: loaded and saved again by VtCalSaveAll, the file holds every
// section with every key and value that Python wrote (configparser
// compares); a run that loads the saved file finds the fifty, and the
// response table converts every level to what numpy.interp gives.
TEST(IntensityCalibrationFiles, FiftyCalibrationsOfTheThreeTypesKeepEveryField)
{
    // Two files are compared in the end, the one Python makes and the one the program saves, so
    // they need different names in the same folder.
    const std::string folder = freshFolder("ififty");
    const std::string from = folder + "/made.cal", saved = folder + "/saved.cal";
    // The type goes round by i % 3, and each type brings its own keys: points for 0, black and
    // incident for 1, a response table for 2. Thirds, roots and logarithms give numbers with no
    // short decimal form, and repr writes as many digits as are needed to get the same double
    // back. The response values are broken into lines below 100 characters, and newline='' stops
    // Python from changing the CR LF it was given.
    const std::string made
        = python("import math\n"
                 "out = []\n"
                 "for i in range(50):\n"
                 "    t = i % 3\n"
                 "    s = ['[INTENSITY%d]' % (i + 1), 'ImageClass=%d' % [1, 4, 6, 5][i % 4],\n"
                 "         'SystemCal=0', 'Name=Intensity %02d \\u00b5' % i,\n"
                 "         'UnitName=%s' % ['OD', 'g/cm\\u00b2', 'counts'][i % 3], 'Type=%d' % t,\n"
                 "         'InputRange=%r,%r' % (-i / 3, 255 + i / 7)]\n"
                 "    if t == 1:\n"
                 "        s.append('BlackIncident=%r,%r' % (i / 9, 200 + math.sqrt(i)))\n"
                 "    if t == 0:\n"
                 "        n = 2 + i % 5\n"
                 "        s += ['FitMode=%d' % (1 + i % 6), 'Flags=%d' % (i % 4), 'NumPoints=%d' % n]\n"
                 "        s += ['Point%d=%r,%r' % (p, p * 85 + i / 3, math.log10(1 + p + i / 11))\n"
                 "              for p in range(n)]\n"
                 "    s.append('NumSamples=256')\n"
                 "    if t == 2:\n"
                 "        line, k = '', 1\n"
                 "        for v in [math.log(1 + j / 3) * (i + 1) for j in range(256)]:\n"
                 "            if len(line) + len(repr(v)) >= 100:\n"
                 "                s.append('Response%d=%s' % (k, line))\n"
                 "                line, k = '', k + 1\n"
                 "            line += ' ' + repr(v)\n"
                 "        s.append('Response%d=%s' % (k, line))\n"
                 "    s.append('ReferenceCal=0')\n"
                 "    out.append('\\r\\n'.join(s) + '\\r\\n')\n"
                 "open('"
                + from
                + "', 'w', encoding='utf-8', newline='').write('\\r\\n'.join(out))\n"
                  "print('made')\n",
            folder + "/make.py");
    ASSERT_EQ(made, "made\n");
    // The spatial calibration is made so that the saved file has both kinds; the comparison reads
    // only the sections whose names start with INTENSITY.
    const batch_run::Outcome o = run(freshFolder("config-ififty"),
        "Sub Main()\r\n Dim h As Long, r As Long, v As Long\r\n r = VtICalLoad(\"" + from
            + "\", 0)\r\n Show \"load\", IIf(r > 0, 1, r)\r\n r = VtICalGetLong(0, 0, v)\r\n Show \"count\", v\r\n"
              " h = VtSCalCreate()\r\n Show \"save\", VtCalSaveAll(\""
            + saved + "\")\r\nEnd Sub\r\n");
    // The answers are checked before the files, so that a load that lost sections shows as a wrong
    // count and not first as a long list of differences.
    EXPECT_EQ(results(o.out), "load 1\ncount 50\nsave 0\n") << o.err;
    // Ranges and points are compared as numbers, so another spelling of the same double is no
    // difference. The response lines are joined into one table first, because the saved file may
    // break them elsewhere; they are left out of x and y for the same reason. All other keys must
    // agree as text, and a key that is missing or added makes the dictionaries unequal.
    const std::string compare
        = python("import configparser\n"
                 "def read(f):\n"
                 "    c = configparser.ConfigParser(interpolation=None)\n"
                 "    c.read(f, encoding='utf-8')\n"
                 "    return {s: dict(c[s]) for s in c.sections() if s.startswith('INTENSITY')}\n"
                 "def value(k, v):\n"
                 "    if k in ('inputrange', 'blackincident') or k.startswith('point') "
                 "or k.startswith('response'):\n"
                 "        return [float(t) for t in v.replace(',', ' ').split()]\n"
                 "    return v\n"
                 "def table(d):\n"
                 "    return sum((value(k, v) for k, v in d.items() if k.startswith('response')), [])\n"
                 "a, b = read('"
                + from + "'), read('" + saved
                + "')\n"
                  "print(len(a), len(b), sorted(a) == sorted(b))\n"
                  "bad = 0\n"
                  "for s in a:\n"
                  "    x = {k: value(k, v) for k, v in a[s].items() if not k.startswith('response')}\n"
                  "    y = {k: value(k, v) for k, v in b[s].items() if not k.startswith('response')}\n"
                  "    if x != y or table(a[s]) != table(b[s]):\n"
                  "        bad += 1\n"
                  "        print(s, x, y)\n"
                  "print('differ', bad)\n",
            folder + "/compare.py");
    // Fifty sections on both sides, the same names, and none that differs.
    EXPECT_EQ(compare, "50 50 True\ndiffer 0\n");

    // The first response table (INTENSITY3) at every level, against numpy.
    const std::string levels = python("import numpy as np, math\n"
                                      "lo, hi = -2 / 3, 255 + 2 / 7\n"
                                      "t = [math.log(1 + j / 3) * 3 for j in range(256)]\n"
                                      "x = np.linspace(lo, hi, 256)\n"
                                      "q = np.arange(256, dtype=float)\n"
                                      "print(' '.join('%.6f' % v for v in np.interp(q, x, t)))\n",
        folder + "/levels.py");
    // Position 2 is the third calibration, made with i = 2: its range goes from -2/3 to 255 + 2/7
    // and its table is log(1 + j / 3) * 3. Levels therefore fall between the table's entries, and
    // the values show the interpolation and not only the stored numbers.
    const batch_run::Outcome back = run(freshFolder("config-ififty-2"),
        "Sub Main()\r\n Dim h As Long, r As Long, v As Long, i As Long, s As String\r\n"
        " Dim p(255) As Double, c(255) As Double\r\n r = VtCalLoad(\""
            + saved
            + "\")\r\n r = VtICalGetLong(0, 0, v)\r\n Show \"count\", v\r\n r = VtICalGetLong(2, 2, h)\r\n"
              " For i = 0 To 255\r\n  p(i) = i\r\n Next i\r\n r = VtICalCalibValues(h, 256, p(0), c(0))\r\n"
              " s = \"\"\r\n For i = 0 To 255\r\n  s = s & IIf(i > 0, \" \", \"\") & Format(c(i), \"0.000000\")\r\n"
              " Next i\r\n Print s\r\nEnd Sub\r\n");
    // All 256 values are on one line with six decimals, printed the same way by Python, so a
    // single wrong level fails the comparison.
    EXPECT_EQ(results(back.out), "count 50\n" + levels) << back.err;
}

// The intensity references are kept in VtRef.cal after the spatial ones: a
// second run with the same settings folder has both reference sets, the
// system calibration of the grey class and the calibrations' values.  A
// reference file whose sections lack SystemCal makes each reference the
// system calibration of its class, the later one remaining; what it held
// that could not be used is said in one line.
TEST(IntensityCalibrationFiles, ReferenceSetsSurviveARestart)
{
    const std::string folder = freshFolder("irestart");
    const std::string want = densityOracle(folder);
    // Used by the first two runs; the third has a folder of its own with a file written by the
    // test.
    const std::string config = freshFolder("config-irestart");
    // Being the system calibration and being a reference are set by two calls for Sys I, while OD
    // ref is only added and "plain" is neither. The file must then hold two intensity sections,
    // only the second with SystemCal=1.
    const batch_run::Outcome o1 = run(config,
        "Sub Main()\r\n Dim h As Long, r As Long\r\n"
        " h = VtSCalCreate()\r\n r = VtSCalSetName(\"Ref A\")\r\n r = VtSCalSetLong(h, SCAL_ADD_TO_REF, 0)\r\n"
        " h = VtICalCreate()\r\n r = VtICalSetName(\"OD ref\")\r\n r = VtICalShowFormat(1)\r\n"
        " r = VtICalSetOptDens(0, 200)\r\n Show \"add\", VtICalSetLong(-1, ICAL_ADD_TO_REF, 0)\r\n"
        " h = VtICalCreate()\r\n r = VtICalSetName(\"Sys I\")\r\n Show \"system\", VtICalSetSystem(-1, IMC_GRAY)\r\n"
        " Show \"add\", VtICalSetLong(-1, ICAL_ADD_TO_REF, 0)\r\n h = VtICalCreate()\r\n"
        " r = VtICalSetName(\"plain\")\r\nEnd Sub\r\n");
    ASSERT_EQ(results(o1.out), "add 0\nsystem 0\nadd 0\n") << o1.err;
    const std::string ref = config + "/VistrelPrime/VtRef.cal";
    const std::string text = readBytes(ref);
    // rfind with position 0 finds the text only at the very beginning, so this also shows that the
    // spatial sections come first.
    EXPECT_EQ(text.rfind("[SPATIAL1]\r\nCalibName=Ref A\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("[INTENSITY1]\r\nImageClass=1\r\nSystemCal=0\r\nName=OD ref\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[INTENSITY2]\r\nImageClass=1\r\nSystemCal=1\r\nName=Sys I\r\n"), std::string::npos) << text;
    // A calibration that was not added to the references must not reach the file.
    EXPECT_EQ(text.find("plain"), std::string::npos) << text;

    // Both sets are counted, the system calibration is asked for by image class, and OD ref is
    // selected by name. Its densities show that black and incident came back, not just the name.
    const std::string second = std::string(kDensities)
        + "Sub Main()\r\n Dim v As Long, r As Long, t As String\r\n"
          " r = VtICalGetLong(0, 1, v)\r\n Show \"references\", v\r\n r = VtSCalGetLong(0, 1, v)\r\n"
          " Show \"spatial references\", v\r\n v = VtICalGetSystem(IMC_GRAY)\r\n t = Space(128)\r\n"
          " r = VtICalGetStr(v, 30, t)\r\n Print \"system \" & Clean(t)\r\n Show \"select\", VtICalSelect(\"OD "
          "ref\")\r\n"
          " Densities \"reference\"\r\nEnd Sub\r\n";
    const batch_run::Outcome o2 = run(config, second);
    EXPECT_EQ(results(o2.out), "references 2\nspatial references 1\nsystem Sys I\nselect 0\nreference 0 " + want)
        << o2.err;

    const std::string bare = freshFolder("config-irestart-bare");
    // The program has not run with this folder yet, so the place for its reference file has to be
    // made first.
    std::filesystem::create_directories(bare + "/VistrelPrime");
    // Neither intensity section has a SystemCal key. A is read first and becomes the system
    // calibration of class 1, then B takes its place. Origin holds a letter and BlackIncident
    // letters for zeros, so there is one complaint from each side.
    batch_run::writeText(bare + "/VistrelPrime/VtRef.cal",
        "[SPATIAL1]\r\nCalibName=S\r\nPixPerUnit=2 2\r\nOrigin=1, x\r\n[INTENSITY1]\r\nImageClass=1\r\nName=A\r\n"
        "ReferenceCal=1\r\n[INTENSITY2]\r\nImageClass=1\r\nName=B\r\nType=1\r\nBlackIncident=0,2OO\r\n");
    const batch_run::Outcome o3 = run(bare,
        "Sub Main()\r\n Dim v As Long, r As Long, t As String\r\n r = VtICalGetLong(0, 1, v)\r\n"
        " Show \"references\", v\r\n v = VtICalGetSystem(IMC_GRAY)\r\n t = Space(128)\r\n r = VtICalGetStr(v, 30, "
        "t)\r\n"
        " Print \"system \" & Clean(t)\r\nEnd Sub\r\n");
    EXPECT_EQ(results(o3.out), "references 2\nsystem B\n") << o3.err;
    // Two complaints, one spatial and one about intensity, but one line that carries both; the
    // next two checks look for each of them.
    EXPECT_EQ(batch_run::occurrences(o3.out, "Calibration file \""), 1u) << "one line for the file\n" << o3.out;
    EXPECT_NE(o3.out.find("Origin \"1, x\" is not two numbers"), std::string::npos) << o3.out;
    EXPECT_NE(o3.out.find("BlackIncident \"0,2OO\" is not two numbers"), std::string::npos) << o3.out;
}

// The shared commands with both kinds of calibration: VtCalSaveEx writes
// the document's intensity calibration after its spatial one (names left
// out with flag 1), or alone with -10 when the image has no spatial
// calibration; VtCalLoad of a file damaged on both sides says one line.
TEST(IntensityCalibrationFiles, TheSharedCommandsCarryBothSides)
{
    const std::string folder = freshFolder("ishared");
    const std::string file = folder + "/shared.cal";
    const std::string f = "\"" + file + "\"";
    // Makes and selects a spatial calibration with default values; only its name matters to the
    // cases.
    const std::string spatial
        = " h = VtSCalCreate()\r\n r = VtSCalSetName(\"Obj10\")\r\n r = VtSCalSelect(\"Obj10\")\r\n";
    // holds and lacks are parts that must and must not be in the file, so a case can also show
    // what was left out.
    struct Case {
        const char* name;
        std::string lines;
        const char* out;
        std::vector<std::string> holds, lacks;
    };
    // VtCalSaveEx numbers both sections, while VtCalSave writes [SPATIAL] without a number beside
    // [INTENSITY1]. With 1 as last argument both names are empty, so neither OD200 nor Obj10 may
    // occur. In SaveExIntensityOnly the answer is -10 and the file is written all the same: the
    // code speaks of the spatial side only.
    const std::vector<Case> cases = {
        {"SaveExBoth", kDensity + spatial + " Show \"r\", VtCalSaveEx(" + f + ", -3, 1)\r\n", "r 0\n",
            {"[SPATIAL1]\r\nCalibName=\r\n", "\r\n[INTENSITY1]\r\nImageClass=1\r\nSystemCal=0\r\nName=\r\n",
                "BlackIncident=0,200\r\n"},
            {"OD200", "Obj10"}},
        {"SaveExIntensityOnly", kDensity + (" Show \"r\", VtCalSaveEx(" + f + ", -3, 0)\r\n"), "r -10\n",
            {"[INTENSITY1]\r\nImageClass=1\r\nSystemCal=0\r\nName=OD200\r\n"}, {"SPATIAL"}},
        {"SaveBoth", kDensity + spatial + " Show \"r\", VtCalSave(" + f + ")\r\n", "r 0\n",
            {"[SPATIAL]\r\nCalibName=Obj10\r\n", "[INTENSITY1]\r\nImageClass=1\r\nSystemCal=0\r\nName=OD200\r\n"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a save that wrote nothing could pass on the file of the case before.
        std::filesystem::remove(file);
        const batch_run::Outcome o = run(freshFolder("config-ishared"),
            "Sub Main()\r\n Dim doc As Long, h As Long, r As Long\r\n" + c.lines + "End Sub\r\n");
        EXPECT_EQ(results(o.out), c.out) << o.err;
        const std::string text = readBytes(file);
        for (const std::string& part : c.holds)
            EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
        for (const std::string& part : c.lacks)
            EXPECT_EQ(text.find(part), std::string::npos) << part << "\n" << text;
    }
    // A file that can be read on both sides, with one bad value in each, so that each reader has
    // something to say.
    batch_run::writeText(file,
        "[SPATIAL]\r\nCalibName=s\r\nPixPerUnit=2 2\r\nOrigin=1, x\r\n[INTENSITY]\r\nImageClass=1\r\nType=1\r\n"
        "BlackIncident=0,2OO\r\n");
    const batch_run::Outcome o = run(freshFolder("config-ishared-load"),
        "Sub Main()\r\n Dim doc As Long, r As Long\r\n doc = VtWsCreate(8, 8, 72, IMC_GRAY)\r\n r = VtCalLoad(" + f
            + ")\r\n Show \"load\", IIf(r > 0, 1, r)\r\nEnd Sub\r\n");
    EXPECT_EQ(results(o.out), "load 1\n") << o.err;
    // One line for the whole file, although two kinds of sections were read; both reasons have to
    // be in the output.
    EXPECT_EQ(batch_run::occurrences(o.out, "Calibration file \""), 1u) << o.out;
    EXPECT_NE(o.out.find("Origin \"1, x\" is not two numbers"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("BlackIncident \"0,2OO\" is not two numbers"), std::string::npos) << o.out;
}

// Saves of intensity calibrations that cannot be written (a full disk, a
// read-only one) leave the old file byte for byte, said once each; a save
// with nothing to write leaves the file as it was.
TEST(IntensityCalibrationFiles, AFailedOrEmptySaveKeepsTheOldFile)
{
    // Holds sections of both kinds and the user's comment line, so that a write of either side
    // would change it.
    const std::string old = kOldFile + "[INTENSITY1]\r\nImageClass=1\r\nName=old\r\n";
    // VtCalSaveAll has 401 intensity calibrations to write and VtICalSave the one of the image;
    // both go to the path the helper hands over.
    batch_run::expectFailedSavesKeepTheOldFile(freshFolder("idisk"), "old.cal", old, [](const std::string& path) {
        const std::string body = "Sub Main()\r\n Dim doc As Long, h As Long, r As Long, i As Long\r\n"
            + std::string(kDensity)
            + " For i = 1 To 400\r\n  h = VtICalCreate()\r\n  r = VtICalSetName(\"a rather long intensity name \" & "
              "CStr(i))\r\n Next i\r\n Show \"all\", VtCalSaveAll(\""
            + path + "\")\r\n Show \"one\", VtICalSave(0, \"" + path + "\")\r\nEnd Sub\r\n";
        const batch_run::Outcome o = run(freshFolder("config-idisk"), body);
        EXPECT_EQ(results(o.out), "all -6\none -6\n") << o.err;
        // One message for each of the two refused saves, on the output window as on the error
        // output.
        EXPECT_EQ(batch_run::occurrences(o.out, "cannot be written"), 2u) << o.out;
        EXPECT_EQ(batch_run::occurrences(o.err, "cannot be written"), 2u) << o.err;
    });
    const std::string folder = freshFolder("iempty");
    const std::string file = folder + "/kept.cal";
    batch_run::writeText(file, old);
    // This run makes no image and no calibration, so both commands find nothing to write and
    // answer -6 before the file may be touched.
    const batch_run::Outcome o = run(freshFolder("config-iempty"),
        "Sub Main()\r\n Show \"all\", VtCalSaveAll(\"" + file + "\")\r\n Show \"one\", VtICalSave(0, \"" + file
            + "\")\r\nEnd Sub\r\n");
    EXPECT_EQ(results(o.out), "all -6\none -6\n") << o.err;
    EXPECT_EQ(readBytes(file), old) << "no calibration to write: the file byte for byte";

    // An image with an intensity calibration only: VtCalSave answers -6 and
    // the file holds that calibration alone.
    const batch_run::Outcome only = run(freshFolder("config-ionly"),
        "Sub Main()\r\n Dim doc As Long, h As Long, r As Long\r\n" + std::string(kDensity)
            + " Show \"save\", VtCalSave(\"" + file + "\")\r\nEnd Sub\r\n");
    // -6 is the same answer as for a save that wrote nothing, so the answer alone does not tell
    // whether the file changed; the content has to be looked at.
    EXPECT_EQ(results(only.out), "save -6\n") << only.err;
    const std::string text = readBytes(file);
    // The section must be at the very beginning: the old text started with [SPATIAL] and would be
    // found there if it had been kept.
    EXPECT_EQ(text.rfind("[INTENSITY1]\r\nImageClass=1\r\nSystemCal=0\r\nName=OD200\r\n", 0), 0u) << text;
    EXPECT_EQ(text.find("SPATIAL"), std::string::npos) << text;
}

} // namespace
} // namespace calfilemacrotest
