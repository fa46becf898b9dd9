// Calibration files from BASIC macros run headless through the program:
// VtCalSave, VtCalSaveAll, VtCalSaveEx, VtSCalSave, VtCalLoad and
// VtSCalLoad with good, too-small and wrong arguments; what the files hold
// (read by Python's configparser, an INI reader of its own); a save with
// nothing to write, to a full disk or to a read-only disk leaves the old
// file byte for byte; damaged files; the reference set and the system
// calibration through a restart of the program; and the calibration kept
// with TIFF and workspace files, measured after reopening them.
#include "batch_run.h"
#include "markerentries.h"
#include "tool_in_program.h"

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

std::string freshFolder(const std::string& name)
{
    const std::string folder = batch_run::dataFolder() + name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The program run on `body` (which defines Sub Main) with its settings in
// `config`.
// Sub Clean gives a text a command wrote into a buffer of Space(128)
// without its terminator and the blanks after it.
batch_run::Outcome run(const std::string& config, const std::string& body, const std::string& name = "Main")
{
    const std::string clean = "Function Clean(ByVal t As String) As String\r\n Dim i As Long\r\n"
                              " i = InStr(t, Chr(0))\r\n If i > 0 Then t = Left(t, i - 1)\r\n Clean = Trim(t)\r\n"
                              "End Function\r\n";
    batch_run::Outcome o = batch_run::runMacro(name, clean + body, {"XDG_CONFIG_HOME=" + config});
    return o;
}

// The output without the lines said about files (which the tests count
// on their own).
std::string results(const std::string& out)
{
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
    batch_run::writeText(file, script);
    std::string out;
    if (FILE* p = popen(("/usr/bin/python3 " + file + " 2>&1").c_str(), "r")) {
        char buffer[4096];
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

const std::string kOldFile = "[SPATIAL]\r\nCalibName=kept\r\nPixPerUnit=7, 7\r\n; the user's own lines\r\n";

// Each case runs in a program of its own with a fresh settings folder; the
// file of the case holds kOldFile before it.
TEST(CalibrationFileMacros, EveryFileCommandWithGoodTooSmallAndWrongArguments)
{
    const std::string folder = freshFolder("files");
    const std::string file = folder + "/case.cal";
    struct Case {
        const char* name;
        std::string lines; // after Dim doc, h, r
        const char* out;
        bool fileKept;     // the old file byte for byte
        const char* holds; // else: a part of the new file
    };
    const std::string f = "\"" + file + "\"";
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
        const std::string config = freshFolder(std::string("config-") + c.name);
        batch_run::writeText(file, kOldFile);
        const std::string body = "Sub Main()\r\n Dim doc As Long, h As Long, r As Long, v As Long, t As String\r\n"
            + c.lines + "End Sub\r\n";
        const batch_run::Outcome o = run(config, body);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, c.out) << o.err;
        if (c.fileKept) {
            EXPECT_EQ(readBytes(file), kOldFile) << "the old file is kept byte for byte";
        } else {
            EXPECT_NE(readBytes(file).find(c.holds), std::string::npos) << readBytes(file);
        }
        EXPECT_EQ(namesIn(folder), std::vector<std::string> {"case.cal"}) << "no temporary file is left";
    }
}

// A file that cannot be read (missing, a folder) answers -7 and is said
// once, with the reason, not also as a file without spatial sections.
TEST(CalibrationFileMacros, AFileThatCannotBeReadIsSaidOnceWithTheReason)
{
    const std::string folder = freshFolder("unreadable");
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
        EXPECT_EQ(batch_run::occurrences(o.err, c.path + "\""), 1u) << o.err;
        EXPECT_NE(o.err.find(c.why), std::string::npos) << o.err;
        EXPECT_EQ(o.err.find("holds no spatial"), std::string::npos) << o.err;
    }
}

// Loading a file without spatial sections (or a damaged one) leaves the
// active image's calibration as it was; what could not be used is said
// once.
TEST(CalibrationFileMacros, LoadingWithoutSpatialSectionsKeepsTheImagesCalibration)
{
    const std::string folder = freshFolder("keep");
    struct Case {
        const char* name;
        std::string text;
        std::string out;
        const char* said; // a part of the error output, "" for none
    };
    const std::string longName(300, 'L');
    std::string many;
    for (int i = 1; i <= 10000; ++i)
        many += "[SPATIAL" + std::to_string(i) + "]\r\nCalibName=c" + std::to_string(i)
            + "\r\nUnitName=um\r\nPixPerUnit=2, 1\r\n";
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
        const std::string body = "Sub Main()\r\n Dim doc As Long, h As Long, r As Long, v As Long, t As String\r\n"
            + std::string(kCalibrated) + " r = VtCalLoad(\"" + file
            + "\")\r\n Show \"load\", IIf(r > 0, 1, r)\r\n t = Space(128)\r\n r = VtCalGet(\"sname\", t)\r\n"
              " Print \"name \" & Clean(t)\r\n r = VtSCalGetLong(0, 0, v)\r\n Show \"count\", v\r\n"
              " Show \"image keeps one\", VtCalSave(\""
            + folder + "/after.cal\")\r\nEnd Sub\r\n";
        const auto start = std::chrono::steady_clock::now();
        const batch_run::Outcome o = run(freshFolder("config-keep"), body);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(results(o.out), c.out) << o.err;
        if (*c.said) {
            EXPECT_EQ(batch_run::occurrences(o.err, c.said), 1u) << o.err;
        }
        if (*c.said && std::string(c.said).find("holds no") == std::string::npos) {
            EXPECT_EQ(batch_run::occurrences(o.out, c.said), 1u) << "said once on the output window\n" << o.out;
        }
        if (std::string(c.name) == "TenThousand") {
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
    auto ppuY = [](int i) { return 1.0 + i * 0.125; };
    auto originX = [](int i) { return i * 3.5 - 40; };
    auto originY = [](int i) { return -i * 1.25; };
    auto angle = [](int i) { return i * 7.5 - 180; };
    const char* units[] = {"um", "mm", "\xC2\xB5m", "in", "nm"};
    std::string make = "Sub Main()\r\n Dim h As Long, r As Long\r\n";
    char line[512];
    for (int i = 0; i < 50; ++i) {
        std::snprintf(line, sizeof line,
            " h = VtSCalCreate()\r\n r = VtSCalSetUnit(%g, %g)\r\n r = VtSCalSetOrigin(%g, %g)\r\n"
            " r = VtSCalSetAngle(%g)\r\n r = VtSCalSetUnitName(\"%s\")\r\n r = VtSCalSetName(\"Cal %02d\")\r\n",
            ppuX(i), ppuY(i), originX(i), originY(i), angle(i), units[i % 5], i);
        make += line;
    }
    make += " Show \"save\", VtCalSaveAll(\"" + file + "\")\r\nEnd Sub\r\n";
    const std::string config = freshFolder("config-fifty");
    const batch_run::Outcome saved = run(config, make);
    ASSERT_EQ(saved.out, "save 0\n") << saved.err;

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
    EXPECT_EQ(oracle, python(expectScript, folder + "/expect.py"));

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
    const batch_run::Outcome loaded = run(freshFolder("config-fifty-2"), reload);
    std::string expected = "count 50\n";
    for (int i = 0; i < 50; ++i) {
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
    const std::string config = freshFolder("config-restart");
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
    EXPECT_FALSE(std::filesystem::exists(ref)) << "the last reference taken out of the file too";

    const batch_run::Outcome o3 = run(config,
        "Sub Main()\r\n Dim v As Long, r As Long\r\n"
        " r = VtSCalGetLong(0, 1, v)\r\n Show \"references\", v\r\nEnd Sub\r\n");
    EXPECT_EQ(o3.out, "references 0\n") << o3.err;
}

// A small file system of the test's own (as root): the disk full, or
// mounted read-only.
class SmallDisk {
public:
    SmallDisk(const std::string& folder, const std::string& fill)
        : m_folder(folder)
    {
        if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
            m_reason = std::string("a small file system cannot be mounted here: ") + std::strerror(errno);
            return;
        }
        m_mounted = true;
        batch_run::writeText(folder + "/old.cal", fill);
    }
    ~SmallDisk()
    {
        if (m_mounted)
            umount(m_folder.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    void fillUp()
    {
        std::ofstream out(m_folder + "/filler", std::ios::binary);
        const std::string block(4096, 'f');
        for (int i = 0; i < 64 && out; ++i)
            out << block;
    }
    bool readOnly() { return mount("tmpfs", m_folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0; }
    bool mounted() const { return m_mounted; }
    const std::string& reason() const { return m_reason; }

private:
    std::string m_folder;
    bool m_mounted = false;
    std::string m_reason;
};

TEST(CalibrationFileMacros, AFailedWriteKeepsTheOldFileAndIsSaidOnce)
{
    const std::string disk = freshFolder("disk");
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full" : "read-only");
        SmallDisk small(disk, kOldFile);
        if (!small.mounted())
            GTEST_SKIP() << small.reason();
        if (full)
            small.fillUp();
        else
            ASSERT_TRUE(small.readOnly());
        std::string body = "Sub Main()\r\n Dim doc As Long, h As Long, r As Long, i As Long\r\n"
            + std::string(kCalibrated)
            + " For i = 1 To 400\r\n  h = VtSCalCreate()\r\n  r = VtSCalSetName(\"a rather long calibration name \" & "
              "CStr(i))\r\n Next i\r\n Show \"all\", VtCalSaveAll(\""
            + disk + "/old.cal\")\r\n Show \"one\", VtCalSave(\"" + disk + "/old.cal\")\r\nEnd Sub\r\n";
        const batch_run::Outcome o = run(freshFolder("config-disk"), body);
        EXPECT_EQ(results(o.out.substr(o.out.find("all "))), "all -6\none -6\n") << o.err;
        EXPECT_EQ(batch_run::occurrences(o.out, "cannot be written"), 2u) << "once a save on the output window\n"
                                                                          << o.out;
        EXPECT_EQ(batch_run::occurrences(o.err, "cannot be written"), 2u) << o.err;
        EXPECT_EQ(readBytes(disk + "/old.cal"), kOldFile);
        std::vector<std::string> names = namesIn(disk);
        std::erase(names, "filler");
        EXPECT_EQ(names, std::vector<std::string> {"old.cal"}) << "no temporary file is left";
    }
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
    const std::string folder = freshFolder("images");
    const std::string oracle = python("import math\nd = 100 / math.sqrt(2)\n"
                                      "print('%.2f' % math.hypot(d * 0.5, d * 1.0))\n",
        folder + "/oracle.py");
    ASSERT_EQ(oracle, "79.06\n");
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
    EXPECT_EQ(stream, "c.vtw 296 Obj10 um 2.0 1.0 0.0 0.0 0.0\nplain.vtw none\n")
        << "an image without calibration writes no stream";
    // A copy whose stream is a byte short opens uncalibrated, said once.
    {
        auto from = vtstg::Storage::open(folder + "/c.vtw");
        auto to = vtstg::Storage::create(folder + "/damaged.vtw");
        ASSERT_TRUE(from && to);
        for (const std::string& name : from->streamNames()) {
            auto in = from->openStream(name);
            std::vector<char> bytes(static_cast<size_t>(in->size()));
            in->read(bytes.data(), bytes.size());
            if (name == "CalSpatial")
                bytes.pop_back();
            to->createStream(name)->write(bytes.data(), bytes.size());
        }
        ASSERT_TRUE(to->commit());
    }
    struct Reopen {
        const char* name;
        std::string open;
    };
    const std::vector<Reopen> reopen = {
        {"tif", " doc = VtWsLoad(\"" + folder + "/c.tif\", \"tif\")\r\n"},
        {"vtw", " doc = VtWsLoad(\"" + folder + "/c.vtw\", \"vtw\")\r\n"},
        {"cal", " doc = VtWsCreate(8, 8, 72, IMC_GRAY)\r\n r = VtCalLoad(\"" + folder + "/c.cal\")\r\n"},
    };
    const batch_run::Outcome damaged = run(freshFolder("config-damaged"),
        "Sub Main()\r\n Dim doc As Long, r As Long, v As Long\r\n doc = VtWsLoad(\"" + folder
            + "/damaged.vtw\", \"vtw\")\r\n Show \"opened\", IIf(doc >= 0, 1, 0)\r\n r = VtSCalGetLong(-1, 11, v)\r\n"
              " Show \"current\", v\r\nEnd Sub\r\n");
    const std::string said = "damaged.vtw\": the spatial calibration stored with it is dropped: its calibration "
                             "record holds 295 bytes, not 296.";
    EXPECT_EQ(batch_run::occurrences(damaged.out, said), 1u) << damaged.out;
    EXPECT_EQ(batch_run::occurrences(damaged.err, said), 1u) << damaged.err;
    EXPECT_NE(damaged.out.find("opened 1\ncurrent 0\n"), std::string::npos) << damaged.out;
    for (const Reopen& c : reopen) {
        SCOPED_TRACE(c.name);
        const std::string body = std::string(kMeasure)
            + "Sub Main()\r\n Dim doc As Long, r As Long, t As String, s As Single\r\n" + c.open
            + " t = Space(128)\r\n r = VtCalGet(\"sname\", t)\r\n Print \"name \" & Clean(t)\r\n t = Space(128)\r\n"
              " r = VtCalGet(\"sunitname\", t)\r\n Print \"unit \" & Clean(t)\r\n"
              " r = VtSCalGetSng(-1, 50, s)\r\n Print \"aspect \" & CStr(s)\r\n Measure \"line\"\r\nEnd Sub\r\n";
        const batch_run::Outcome o = run(freshFolder("config-reopen"), body);
        EXPECT_EQ(o.out.substr(o.out.find("name ")), "name Obj10\nunit um\naspect 2\nline 0 79.06\n") << o.err;
    }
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
class MarkerTagOfTiffFiles : public ToolInProgram {
protected:
    MarkerTagOfTiffFiles()
        : ToolInProgram("VTCAL32")
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool("Calibration"));
        auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry(nullptr, frame, 0, 0, 0, -1, nullptr), 0);
        marker = entries<vtcal::MarkerEntries>("CalMarkerEntries");
        ASSERT_NE(marker, nullptr);
        ASSERT_EQ(VtSCalDestroyEx(-3), 0);
    }
    void TearDown() override
    {
        VtSCalDestroyEx(-3);
        closeTool();
    }
    const vtcal::MarkerEntries* marker = nullptr;
};

TEST_F(MarkerTagOfTiffFiles, TifffileReadsItAndItComesBackDamagedOnesAreSaid)
{
    const std::string folder = freshFolder("marker");
    ASSERT_GE(VtWsCreate(200, 100, 72, IMC_GRAY), 0);
    vtsys::harness::pumpPending();
    ASSERT_GT(VtSCalCreate(), 0);
    ASSERT_EQ(VtSCalSetUnit(2, 1), 0);
    ASSERT_EQ(VtSCalSetName("Obj10"), 0);
    ASSERT_EQ(VtSCalSetUnitName("um"), 0);
    ASSERT_EQ(VtSCalSelect("Obj10"), 0);
    ASSERT_EQ(VtSCalSetLong(0, 13, 5), 0);
    ASSERT_EQ(VtSCalSetSng(-1, 66, 20), 0);
    ASSERT_EQ(marker->create(), 0);
    ASSERT_EQ(VtWsSaveAs((folder + "/m.tif").c_str(), "tif"), 0);
    ASSERT_GE(VtWsCreate(8, 8, 72, IMC_GRAY), 0);
    vtsys::harness::pumpPending();
    ASSERT_EQ(VtWsSaveAs((folder + "/plain.tif").c_str(), "tif"), 0);
    const batch_run::Outcome o2 = run(freshFolder("config-marker-2"),
        "Sub Main()\r\n Dim doc As Long\r\n doc = VtWsLoad(\"" + folder
            + "/m.tif\", \"tif\")\r\n Show \"again\", VtWsSaveAs(\"" + folder + "/m2.tif\", \"tif\")\r\nEnd Sub\r\n");
    ASSERT_NE(o2.out.find("again 0\n"), std::string::npos) << o2.err;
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
    EXPECT_EQ(tags.substr(0, want.size()), want) << tags;
    const size_t b1 = tags.find("m.tif bytes "), b2 = tags.find("m2.tif bytes ");
    ASSERT_NE(b2, std::string::npos) << tags;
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
    ASSERT_EQ(made, "made\n");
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
