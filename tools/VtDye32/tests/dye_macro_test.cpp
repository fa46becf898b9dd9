// The dye commands from BASIC macros run headless through the program, with
// good, too-small and wrong arguments, over a dye folder of known files:
// the codes they answer, what they print, what the error output says, and
// the files they write read back by Python's configparser.
#include "batch_run.h"
#include "dye_fixture.h"
#include "macro_cases.h"

#include "vtutil/dyes.h"

#include <gtest/gtest.h>

namespace dyetest {
namespace {

// The declarations of every case: the dye folder it works in, a text
// buffer cut at its terminator, and a three-frame 8-bit image.
std::string head(const std::string& folder)
{
    // The folder is pasted into a BASIC string literal, so its path must hold no double quote.
    // UseFolder prints only on failure, which keeps a case's expected text free of setup lines.
    // Cut takes its text ByVal, so the caller's buffer keeps its length. For "T520", Chr$(0) and
    // padding, InStr answers 5 and Left$ keeps 4 characters; with no terminator InStr answers 0
    // and only RTrim$ shortens the text. Stamps sets e and x to 0 before each frame, so one
    // frame's wavelengths cannot show up in the next frame's line.
    return "Sub UseFolder()\r\n"
           " Dim r As Long\r\n"
           " r = VtDyeSetStr(\"\", DYE_FOLDER, \""
        + folder
        + "\")\r\n"
          " If r <> 0 Then Print \"folder not set \" & CStr(r)\r\n"
          "End Sub\r\n"
          "Function Cut(ByVal s As String) As String\r\n"
          " Dim at As Long\r\n"
          " at = InStr(s, Chr$(0))\r\n"
          " If at > 0 Then s = Left$(s, at - 1)\r\n"
          " Cut = RTrim$(s)\r\n"
          "End Function\r\n"
          "Sub Frames()\r\n"
          " Dim doc As Long\r\n"
          " doc = VtWsCreateEx(8, 6, 72, IMC_GRAY, 3)\r\n"
          "End Sub\r\n"
          "Sub Stamps()\r\n"
          " Dim f As Long, e As Double, x As Double, s As String, r As Long\r\n"
          " For f = 0 To 2\r\n"
          "  e = 0: x = 0\r\n"
          "  r = VtDocGetPropDbl(DOCSEL_ACTIVE, DOCPROP_EMWAVELENGTH, f, e)\r\n"
          "  r = VtDocGetPropDbl(DOCSEL_ACTIVE, DOCPROP_EXWAVELENGTH, f, x)\r\n"
          "  s = Space$(256)\r\n"
          "  r = VtDocGetPropStr(DOCSEL_ACTIVE, DOCPROP_CHANNELNAME, f, s)\r\n"
          "  Print \"frame \" & CStr(f) & \" \" & CStr(e) & \" \" & CStr(x) & \" \" & Cut(s)\r\n"
          " Next f\r\n"
          "End Sub\r\n";
}

// The case bodies use r, v and s without declaring them and rely on this text standing before
// them. The call to UseFolder must also come first, because the names in the cases are looked up
// in that folder.
const char* kPrelude = " Dim r As Long, v As Long, s As String\r\n UseFolder\r\n";

// The folder the cases start from: three dyes (one with colour keys, one
// with only an emission) and files that are no dyes.
void fillFolder(const std::string& f)
{
    // The wavelengths of T520 (520 and 488) differ from those of Red (610 and 580), so a stamped
    // frame shows which of the two was applied.
    writeFile(f + "T520.vtd", "[Definition]\r\nWavelength=520\r\nExcitationWavelength=488\r\n");
    // With no excitation key the answer is expected to be -1, not an error. This name also sorts
    // first of the three dyes, which the index and selection cases depend on.
    writeFile(f + "Only520.vtd", "[Definition]\r\nWavelength=520\r\n");
    writeFile(f + "Red.vtd",
        "[Definition]\r\nWavelength=610\r\nExcitationWavelength=580\r\nRed=200\r\nGreen=120\r\n"
        "Blue=37\r\n");
    // 900 is above the 300-800 nm range, so the file exists but its name must be answered as no
    // dye. The next four files reach the same refusal through zero, a negative number, letters and
    // a missing Wavelength key.
    writeFile(f + "Far.vtd", "[Definition]\r\nWavelength=900\r\n");
    writeFile(f + "Zero.vtd", "[Definition]\r\nWavelength=0\r\n");
    writeFile(f + "Negative.vtd", "[Definition]\r\nWavelength=-5\r\n");
    writeFile(f + "Letters.vtd", "[Definition]\r\nWavelength=five hundred\r\n");
    writeFile(f + "NoKeys.vtd", "[Definition]\r\nExcitationWavelength=488\r\n");
    // The content would make a good dye and only the extension is different. If the listing went
    // by content, the count would be 4 instead of 3.
    writeFile(f + "notes.txt", "[Definition]\r\nWavelength=520\r\n");
}

// Each test gets its own fixture object and so its own folder, but the cases in one test share
// that folder. A file that one case adds or deletes stays so for the checks at the end of the
// test.
class DyeMacro : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = freshFolder("macro");
        // This must come before fillFolder: with an empty string the names would become relative
        // paths and the files would land in the working directory. A fatal failure here also keeps
        // the test body from running.
        ASSERT_FALSE(folder.empty());
        fillFolder(folder);
    }
    // This runs after failed and skipped tests too, and an empty folder name is ignored by
    // removeFolder. The read-only file of the add and delete test goes as well, since removing a
    // file depends on the folder's permissions.
    void TearDown() override { removeFolder(folder); }
    std::string folder;
};

// The codes tell the refusals apart: -5 for an unknown attribute, -6 for a name that is no dye, -7
// for an unusable argument or buffer. Attribute 5 of a missing dye answers -6, so the dye is
// looked up before the attribute is judged, whereas DYE_COUNT answers under a name that does not
// exist. Cases that start with a known value in the variable prove that a refusal leaves it alone.
TEST_F(DyeMacro, ReadingCommandsWithGoodTooSmallAndWrongArguments)
{
    // The spectrum colour of 520 nm, as the dye colour of a file without
    // colour keys.
    BYTE c[3] = {};
    DyeWavelengthToRGB(520, c);
    // Red is the lowest byte and blue the third. Shifts bind tighter than the bitwise or, so no
    // brackets are needed: the bytes 1, 2, 3 give 1 + 512 + 196608 = 197121.
    const std::string spectrum520 = "v " + std::to_string(c[0] | c[1] << 8 | c[2] << 16) + "\n";
    // Of the nine files in the folder only T520, Only520 and Red count as dyes.
    const std::string count = "r 0\nv 3\n";
    const std::string folderLine = "s " + folder + "\n";
    // Some rows take c_str() of the strings above, so those strings are named locals that live as
    // long as the table. The last two texts of a row are the expected print and a piece of the
    // error output.
    const macro_cases::Case cases[] = {
        {"Emission", " Show \"r\", VtDyeGet(\"T520\", DYE_EMISSION, v)\r\n Show \"v\", v\r\n", 0, "r 0\nv 520\n", ""},
        {"Excitation", " Show \"r\", VtDyeGet(\"T520\", DYE_EXCITATION, v)\r\n Show \"v\", v\r\n", 0, "r 0\nv 488\n",
            ""},
        {"ExcitationMissing", " Show \"r\", VtDyeGet(\"Only520\", 4, v)\r\n Show \"v\", v\r\n", 0, "r 0\nv -1\n", ""},
        // 200 + 120 x 256 + 37 x 65536
        {"ColourKeys", " Show \"r\", VtDyeGet(\"Red\", DYE_COLOR, v)\r\n Show \"v\", v\r\n", 0, "r 0\nv 2455752\n", ""},
        {"SpectrumColour", " r = VtDyeGet(\"Only520\", DYE_COLOR, v)\r\n Show \"v\", v\r\n", 0, spectrum520.c_str(),
            ""},
        {"NameWithBlanksAndQuotes", " Show \"r\", VtDyeGet(\"  \"\"T520\"\" \", 1, v)\r\n Show \"v\", v\r\n", 0,
            "r 0\nv 520\n", ""},
        {"CountForAnyName", " Show \"r\", VtDyeGet(\"no such dye\", DYE_COUNT, v)\r\n Show \"v\", v\r\n", 0,
            count.c_str(), ""},
        // An Integer is too small for the 32-bit answer: -7, the variable as it was.
        {"EmissionIntoAnInteger",
            " Dim i As Integer\r\n i = 7\r\n Show \"r\", VtDyeGet(\"T520\", DYE_EMISSION, i)\r\n Show \"i\", i\r\n", 0,
            "r -7\ni 7\n", "too small"},
        {"AttributeFiveOfADye", " Show \"r\", VtDyeGet(\"T520\", 5, v)\r\n", 0, "r -5\n", "attribute 5"},
        {"AttributeFiveOfNoDye", " Show \"r\", VtDyeGet(\"Nothing\", 5, v)\r\n", 0, "r -6\n", "no dye Nothing"},
        {"MissingDye", " v = 77\r\n Show \"r\", VtDyeGet(\"Nothing\", 1, v)\r\n Show \"v\", v\r\n", 0, "r -6\nv 77\n",
            "no dye Nothing"},
        {"Emission900", " Show \"r\", VtDyeGet(\"Far\", 1, v)\r\n", 0, "r -6\n", "no dye Far"},
        {"Emission0", " Show \"r\", VtDyeGet(\"Zero\", 1, v)\r\n", 0, "r -6\n", ""},
        {"EmissionMinus5", " Show \"r\", VtDyeGet(\"Negative\", 1, v)\r\n", 0, "r -6\n", ""},
        {"LettersInTheNumber", " Show \"r\", VtDyeGet(\"Letters\", 1, v)\r\n", 0, "r -6\n", ""},
        {"NoWavelengthKey", " Show \"r\", VtDyeGet(\"NoKeys\", 1, v)\r\n", 0, "r -6\n", ""},
        {"Folder", " s = Space$(4096)\r\n r = VtDyeGetStr(\"\", DYE_FOLDER, 0, s)\r\n Print \"s \" & Cut(s)\r\n", 0,
            folderLine.c_str(), ""},
        {"FolderIntoTooSmallABuffer",
            " s = \"abc\"\r\n Show \"r\", VtDyeGetStr(\"\", DYE_FOLDER, 0, s)\r\n Print \"s \" & s\r\n", 0,
            "r -7\ns abc\n", "too small"},
        {"EveryName",
            " For v = 0 To 2\r\n  s = Space$(4096)\r\n  r = VtDyeGetStr(\"\", DYE_NAME, v, s)\r\n"
            "  Print CStr(r) & \" \" & Cut(s)\r\n Next v\r\n",
            0, "0 Only520\n0 Red\n0 T520\n", ""},
        {"IndexMinus1", " s = Space$(100)\r\n Show \"r\", VtDyeGetStr(\"\", DYE_NAME, -1, s)\r\n", 0, "r -7\n",
            "dye -1 is not one of the 3"},
        {"IndexCount", " s = Space$(100)\r\n Show \"r\", VtDyeGetStr(\"\", DYE_NAME, 3, s)\r\n", 0, "r -7\n",
            "dye 3 is not one of the 3"},
        // A refused command leaves a buffer too small for any name as it was.
        {"IndexPastTheEndKeepsTheText",
            " s = \"kept\"\r\n Show \"r\", VtDyeGetStr(\"\", DYE_NAME, 3, s)\r\n Print \"s \" & s\r\n", 0,
            "r -7\ns kept\n", "dye 3 is not one of the 3"},
        {"TextAttribute12", " s = Space$(100)\r\n Show \"r\", VtDyeGetStr(\"\", 12, 0, s)\r\n", 0, "r -5\n",
            "attribute 12"},
        {"SetAttribute11", " Show \"r\", VtDyeSetStr(\"\", 11, \"/tmp/\")\r\n", 0, "r -5\n", "attribute 11"},
        {"SetEmptyFolder", " Show \"r\", VtDyeSetStr(\"\", DYE_FOLDER, \"\")\r\n", 0, "r -7\n", "dye folder"},
        {"Edit", " s = \"Red\" & Space$(256)\r\n Show \"r\", VtDyeEdit(\"Red\", s)\r\n Print \"s \" & Cut(s)\r\n", 0,
            "r 0\ns Red\n", ""},
        // A buffer shorter than the command's 260 bytes comes back as it went too.
        {"EditWithAShortBuffer",
            " s = \"Red\"\r\n Show \"r\", VtDyeEdit(\"Red\", s)\r\n Print \"s [\" & s & \"] \" & CStr(Asc(s))\r\n", 0,
            "r 0\ns [Red] 82\n", ""},
        {"EditWithAnEmptyBuffer", " s = \"\"\r\n Show \"r\", VtDyeEdit(\"Red\", s)\r\n Print \"s [\" & s & \"]\"\r\n",
            0, "r 0\ns []\n", ""},
    };
    macro_cases::expectCases(cases, head(folder), kPrelude);
}

// Both ends of the emission range belong to it: 300 and 800 are accepted, 299 and 900 refused. An
// excitation of -1 is accepted, while an emission of -5 is not. Here -1 stands for a file that
// cannot be written or removed, -6 for a dye file that is not there and -7 for a bad wavelength or
// an empty name.
TEST_F(DyeMacro, AddAndDeleteWriteAndRemoveTheFilesTheySay)
{
    // The checks after the cases read the files through Python, and without it they would fail for
    // a reason that has nothing to do with the dye commands.
    if (!pythonHas("configparser"))
        GTEST_SKIP() << "python3 is missing";
    const macro_cases::Case cases[] = {
        {"Add", " Show \"r\", VtDyeAdd(\"T600\", 600, 550)\r\n r = VtDyeGet(\"T600\", 1, v)\r\n Show \"v\", v\r\n", 0,
            "r 0\nv 600\n", ""},
        {"AddTint", " Show \"r\", VtDyeAddTint(\"Tinted\", 600, 550, 123)\r\n", 0, "r 0\n", ""},
        {"AddCapitalExtension", " Show \"r\", VtDyeAdd(\"Caps.VTD\", 480, -1)\r\n", 0, "r 0\n", ""},
        {"AddLowestAndHighest",
            " Show \"r\", VtDyeAdd(\"Low\", 300, 280)\r\n Show \"r\", VtDyeAdd(\"High\", 800, 760)\r\n", 0,
            "r 0\nr 0\n", ""},
        {"Add900", " Show \"r\", VtDyeAdd(\"T900\", 900, 488)\r\n", 0, "r -7\n", "must lie in 300-800 nm, not 900"},
        {"Add299", " Show \"r\", VtDyeAdd(\"T299\", 299, 488)\r\n", 0, "r -7\n", "not 299"},
        {"Add0", " Show \"r\", VtDyeAdd(\"T0\", 0, 488)\r\n", 0, "r -7\n", "not 0"},
        {"AddMinus5", " Show \"r\", VtDyeAdd(\"Tm5\", -5, 488)\r\n", 0, "r -7\n", "not -5"},
        {"AddIntoAMissingFolder", " Show \"r\", VtDyeAdd(\"/nonexistent-vtdye/folder/X\", 520, 488)\r\n", 0, "r -1\n",
            "could not be written"},
        {"AddOverAReadOnlyFile", " Show \"r\", VtDyeAdd(\"Locked\", 520, 488)\r\n", 0, "r -1\n", "read-only"},
        {"Delete", " Show \"r\", VtDyeDelete(\"Only520\")\r\n Show \"g\", VtDyeGet(\"Only520\", 1, v)\r\n", 0,
            "r 0\ng -6\n", ""},
        {"DeleteMissing", " Show \"r\", VtDyeDelete(\"Nothing\")\r\n", 0, "r -6\n", "no dye file of Nothing"},
        {"DeleteReadOnly", " Show \"r\", VtDyeDelete(\"Locked\")\r\n", 0, "r -1\n", "read-only"},
        {"DeleteNoName", " Show \"r\", VtDyeDelete(\"\")\r\n", 0, "r -7\n", "no dye is named"},
    };
    const std::string locked = folder + "Locked.vtd";
    // 500 differs from the 520 that the macro tries to write, so an overwrite would show in the
    // final check. The file must exist before the cases run; the table above only names it.
    writeFile(locked, "[Definition]\r\nWavelength=500\r\n");
    // The mode is set after writing, because an ordinary user could not open the file for output
    // afterwards. Deleting a file needs write permission on its folder only, which is granted
    // here, so the -1 expected from VtDyeDelete has to come from the program looking at the file
    // itself.
    chmod(locked.c_str(), 0444);
    macro_cases::expectCases(cases, head(folder), kPrelude);

    // The files as another reader sees them: the two wavelengths and no
    // colour keys; the fourth value of the tint form is not written.
    EXPECT_EQ(
        configparserView(folder + "T600.vtd"), "Definition/ExcitationWavelength=550\nDefinition/Wavelength=600\n");
    EXPECT_EQ(
        configparserView(folder + "Tinted.vtd"), "Definition/ExcitationWavelength=550\nDefinition/Wavelength=600\n");
    EXPECT_EQ(configparserView(folder + "Caps.VTD"), "Definition/ExcitationWavelength=-1\nDefinition/Wavelength=480\n");
    // A name that already ends in the extension, in capitals too, must not get a second one.
    EXPECT_FALSE(exists(folder + "Caps.VTD.vtd"));
    EXPECT_EQ(
        configparserView(folder + "High.vtd"), "Definition/ExcitationWavelength=760\nDefinition/Wavelength=800\n");
    // A refused wavelength must leave nothing behind, not even an empty file under the dye's name.
    for (const char* refused : {"T900", "T299", "T0", "Tm5"})
        EXPECT_FALSE(exists(folder + refused + ".vtd")) << refused;
    // The missing ExcitationWavelength line matters as much as the 500: it shows that the refused
    // add wrote no key into the file.
    EXPECT_EQ(configparserView(locked), "Definition/Wavelength=500\n");
    EXPECT_TRUE(exists(locked));
    // The macro has already seen -6 for this name, but that could come from a list in memory; this
    // looks at the disk.
    EXPECT_FALSE(exists(folder + "Only520.vtd"));
}

// A missing dye answers -7 here, not the -6 of VtDyeGet, because -6 means that no image is open.
// The last argument decides about a channel name already present: with 1, NameKept takes Red's
// wavelengths, 610 and 580, but keeps the name T520. A frame without a name gets the dye's name
// even with 1, as AllFrames shows.
TEST_F(DyeMacro, ApplyStampsEveryChosenFrame)
{
    // Lines such as "frame 1 0 0 " end in a blank because Stamps prints an empty channel name
    // after the last separator. Mode4 calls Stamps after the refusal to prove that no frame was
    // touched.
    const macro_cases::Case cases[] = {
        {"NoImage", " Show \"r\", VtDyeApply(\"T520\", APPLYTO_IMAGE, 1)\r\n", 0, "r -6\n", "no image"},
        {"Mode4", " Frames\r\n Show \"r\", VtDyeApply(\"T520\", 4, 1)\r\n Stamps\r\n", 0,
            "r -7\nframe 0 0 0 \nframe 1 0 0 \nframe 2 0 0 \n", "APPLYTO_FRAME, APPLYTO_IMAGE or APPLYTO_PORTION"},
        {"Mode0", " Frames\r\n Show \"r\", VtDyeApply(\"T520\", 0, 0)\r\n", 0, "r -7\n", "not 0"},
        {"MissingDye", " Frames\r\n Show \"r\", VtDyeApply(\"Nothing\", APPLYTO_IMAGE, 1)\r\n", 0, "r -7\n",
            "no dye Nothing"},
        {"NotADye", " Frames\r\n Show \"r\", VtDyeApply(\"Far\", APPLYTO_IMAGE, 0)\r\n", 0, "r -7\n", "no dye Far"},
        {"NoName", " Frames\r\n Show \"r\", VtDyeApply(\"\", APPLYTO_IMAGE, 0)\r\n", 0, "r -7\n", "no dye is named"},
        {"AllFrames", " Frames\r\n Show \"r\", VtDyeApply(\"T520\", APPLYTO_IMAGE, 1)\r\n Stamps\r\n", 0,
            "r 0\nframe 0 520 488 T520\nframe 1 520 488 T520\nframe 2 520 488 T520\n", ""},
        {"ActiveFrame", " Frames\r\n Show \"r\", VtDyeApply(\"Red\", APPLYTO_FRAME, 0)\r\n Stamps\r\n", 0,
            "r 0\nframe 0 610 580 Red\nframe 1 0 0 \nframe 2 0 0 \n", ""},
        {"NameKept",
            " Frames\r\n r = VtDyeApply(\"T520\", APPLYTO_IMAGE, 0)\r\n"
            " Show \"r\", VtDyeApply(\"Red\", APPLYTO_IMAGE, 1)\r\n Stamps\r\n",
            0, "r 0\nframe 0 610 580 T520\nframe 1 610 580 T520\nframe 2 610 580 T520\n", ""},
    };
    macro_cases::expectCases(cases, head(folder), kPrelude);
}

// The name in the caller's buffer is only read: a name of one character
// and a blank opens the manager at the list's first dye, and only the
// chosen name is written back, when it fits.
TEST_F(DyeMacro, SelectWritesOnlyTheChosenName)
{
    // The blanks added to the names are room for the answer: "Re" is completed to Red only because
    // the buffer is longer than the two letters. In TooSmall the text "T5 " leads to T520, whose
    // four characters do not fit into three, so the buffer must come back unchanged.
    const macro_cases::Case cases[] = {
        {"Named", " s = \"T520\" & Space$(40)\r\n Show \"r\", VtDyeSelect(s)\r\n Print \"[\" & Cut(s) & \"]\"\r\n", 0,
            "r 0\n[T520]\n", ""},
        {"Prefix", " s = \"Re\" & Space$(40)\r\n Show \"r\", VtDyeSelect(s)\r\n Print \"[\" & Cut(s) & \"]\"\r\n", 0,
            "r 0\n[Red]\n", ""},
        {"OneCharacter", " s = \"T \" & Space$(40)\r\n Show \"r\", VtDyeSelect(s)\r\n Print \"[\" & Cut(s) & \"]\"\r\n",
            0, "r 0\n[Only520]\n", ""},
        {"TooSmall", " s = \"T5 \"\r\n Show \"r\", VtDyeSelect(s)\r\n Print \"[\" & s & \"]\"\r\n", 0, "r -7\n[T5 ]\n",
            "too small for the dye name T520"},
    };
    macro_cases::expectCases(cases, head(folder), kPrelude);
}

} // namespace
} // namespace dyetest

namespace dyetest {
namespace {

// A folder of 10,000 dyes is listed whole; a name longer than a file name
// may be is refused as a file that cannot be written; a name in another
// script is kept byte for byte.
TEST_F(DyeMacro, ManyDyesLongNamesAndNamesInOtherScripts)
{
    // This is a second folder beside the fixture's own. Only the first case switches to it, after
    // the prelude has set the usual one.
    const std::string many = freshFolder("many");
    // i % 501 runs from 0 to 500, so the wavelengths stay within 300 to 800 and every file counts
    // as a dye: i = 500 gives 800 and i = 501 starts again at 300.
    for (int i = 0; i < 10000; ++i) {
        char name[32];
        // The padding to five digits makes the order by name the same as the order by number, so
        // index 9999 must be D09999.
        std::snprintf(name, sizeof name, "D%05d.vtd", i);
        writeFile(many + name, "[Definition]\r\nWavelength=" + std::to_string(300 + i % 501) + "\r\n");
    }
    // Index 9999 is the last of 10,000 names and index 10000 the first one past the end, so the
    // pair pins down the upper limit. Reading the emission of D09999 then shows that the last dye
    // can be found by name as well.
    const std::string tenThousand = " r = VtDyeSetStr(\"\", DYE_FOLDER, \"" + many
        + "\")\r\n Show \"r\", VtDyeGet(\"\", DYE_COUNT, v)\r\n Show \"v\", v\r\n"
          " s = Space$(100)\r\n Show \"last\", VtDyeGetStr(\"\", DYE_NAME, 9999, s)\r\n"
          " Print Cut(s)\r\n Show \"past\", VtDyeGetStr(\"\", DYE_NAME, 10000, s)\r\n"
          " Show \"e\", VtDyeGet(\"D09999\", DYE_EMISSION, v)\r\n Show \"v\", v\r\n";
    // The usual Linux file systems allow 255 bytes in one file name, so 300 letters fail before
    // the extension is even added.
    const std::string name300 = " Show \"r\", VtDyeAdd(\"" + std::string(300, 'L') + "\", 520, 488)\r\n";
    const macro_cases::Case cases[] = {
        {"TenThousand", tenThousand.c_str(), // 300 + 9999 mod 501
            0, "r 0\nv 10000\nlast 0\nD09999\npast -7\ne 0\nv 780\n", "dye 10000 is not one of the 10000"},
        {"Name300", name300.c_str(), 0, "r -1\n", "cannot be reached (File name too long)"},
        {"NonAscii",
            " Show \"r\", VtDyeAdd(\"Grün 蛍光\", 520, 488)\r\n Show \"g\", VtDyeGet(\"Grün 蛍光\", 1, v)\r\n"
            " Show \"v\", v\r\n",
            0, "r 0\ng 0\nv 520\n", ""},
    };
    macro_cases::expectCases(cases, head(folder), kPrelude);
    // stat compares the name byte by byte, so a name changed to another encoding on its way
    // through the macro would not be found.
    EXPECT_TRUE(exists(folder + "Grün 蛍光.vtd"));
    EXPECT_EQ(
        configparserView(folder + "Grün 蛍光.vtd"), "Definition/ExcitationWavelength=488\nDefinition/Wavelength=520\n");
    // TearDown knows only the fixture's folder. The checks above are EXPECT and not ASSERT, so a
    // failed one still reaches this line.
    removeFolder(many);
}

} // namespace
} // namespace dyetest

namespace dyetest {
namespace {

// A user's first run: no data folder exists yet.  The first dye and the
// first lens go into the user's data folder, which the write makes for the
// user alone; both read back at once.
TEST(DyeMacroFreshHome, TheFirstDyeAndLensGoIntoTheUsersNewDataFolder)
{
    if (!pythonHas("configparser"))
        GTEST_SKIP() << "python3 is missing";
    const std::string home = freshFolder("home");
    // An empty home would turn the two XDG paths below into relative ones.
    ASSERT_FALSE(home.empty());
    // Only the path is put together here. Neither data nor the folder inside it is created, so the
    // program has to make both levels.
    const std::string data = home + "data/VistrelPrime/";
    // The macro never sets DYE_FOLDER, so the default place is what gets tested. Both XDG
    // variables point into the temporary home, which keeps the run away from the data and settings
    // of whoever starts the tests. CLng turns the Single into a whole number, so the print does
    // not depend on how fractions are formatted.
    const batch_run::Outcome o = batch_run::runMacro("Main",
        "Sub Main()\r\n Dim v As Long, s As Single\r\n"
        " Show \"dye\", VtDyeAdd(\"T520\", 520, 488)\r\n"
        " Show \"get\", VtDyeGet(\"T520\", DYE_EMISSION, v)\r\n Show \"v\", v\r\n"
        " Show \"lens\", VtLensAdd(\"Plan 10x\", 10, 0.25, 1)\r\n"
        " Show \"sng\", VtLensGetSng(\"Plan 10x\", LENS_MAGNIFICATION, s)\r\n Show \"s\", CLng(s)\r\n"
        "End Sub\r\n",
        {"XDG_DATA_HOME=" + home + "data", "XDG_CONFIG_HOME=" + home + "config"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "dye 0\nget 0\nv 520\nlens 0\nsng 0\ns 10\n") << o.err;
    EXPECT_EQ(configparserView(data + "T520.vtd"), "Definition/ExcitationWavelength=488\nDefinition/Wavelength=520\n");
    // The lens numbers are written with six decimals, so the 0.25 and 1 of the macro read back as
    // 0.250000 and 1.000000. The lines stand in the sorted order of configparserView, not in the
    // order of the file.
    EXPECT_EQ(configparserView(data + "Plan 10x.vtl"),
        "LensDefinition/Magnification=10.000000\nLensDefinition/NumericAperture=0.250000\n"
        "LensDefinition/RefractiveIndex=1.000000\n");
    struct stat st { };
    // This has to be an ASSERT, since the mode checked next means nothing if stat failed.
    ASSERT_EQ(stat(data.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions. With the common umask 022 a
    // plain mkdir with 0777 would give 0755, so 0700 shows that the program asks for the narrower
    // mode.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // This test has no fixture and so no TearDown; it removes its own folder.
    removeFolder(home);
}

} // namespace
} // namespace dyetest
