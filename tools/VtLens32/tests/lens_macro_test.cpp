// The lens commands from BASIC macros run headless through the program:
// good, too-small and wrong arguments against a folder of lens files the
// test wrote as text, the files the commands write read back by Python's
// INI reader, and a lens stamped on frames read back through the frame
// properties.
#include "lens_fixture.h"
#include "macro_cases.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>

namespace lenstest {
namespace {

// The kit's ShowMilli and ShowText, and ShowFrame.
const std::string kHead = macro_cases::kShowHelpers +
    // The three lens values of frame f of the active image (r: the answer of each read).
    "Sub ShowFrame(ByVal f As Long)\r\n"
    " Dim d As Double, r As Long, s As String\r\n"
    " r = VtDocGetPropDbl(-3, DOCPROP_MAGNIFICATION, f, d): s = CStr(r) & \" \" & CStr(CLng(d * 1000))\r\n"
    " d = 0: r = VtDocGetPropDbl(-3, DOCPROP_NUMAPERTURE, f, d): s = s & \" \" & CStr(r) & \" \" & CStr(CLng(d * "
    "1000))\r\n"
    " d = 0: r = VtDocGetPropDbl(-3, DOCPROP_REFINDEX, f, d): s = s & \" \" & CStr(r) & \" \" & CStr(CLng(d * "
    "1000))\r\n"
    " Print \"frame \" & CStr(f) & \" \" & s\r\n"
    "End Sub\r\n";

// Gives the statements that go ahead of a case's body: the variables the cases use, then the lens
// folder. A body can therefore use r, n, s, t and doc without a Dim. The answer of VtLensSetStr
// lands in r and is overwritten by the command under test.
std::string prelude(const Folder& folder)
{
    // The path stands between BASIC quotes as it is, so a quote in it would end the string early.
    // t gets 300 blanks because VtLensGetStr writes into the room its argument already has;
    // NameTooSmall shows the refusal with 4.
    return " Dim r As Long, n As Long, s As Single, t As String, doc As Long\r\n"
           " r = VtLensSetStr(LENS_FOLDER, \""
        + folder.path() + "\")\r\n t = Space(300)\r\n";
}

// A stock of lens files: two lenses and four files that are none.
void stock(const Folder& f)
{
    // The files are written in the reverse of their name order, yet the cases expect index 0 to be
    // Oil 100x and index 1 to be Plan 10x, so the commands number the lenses by name.
    f.lens("Plan 10x", "10.000000", "0.250000", "1.000000");
    f.lens("Oil 100x", "100.000000", "1.400000", "1.515000");
    // From here on each lens file spoils one value: an index that is absent, a magnification of
    // letters, an aperture of 0 and an index of 3.5, above the 3 that VtLensAdd allows. None of
    // them may be counted.
    f.lens("no index", "20.000000", "0.500000", nullptr);
    f.lens("letters", "abc", "0.500000", "1.000000");
    f.lens("zero aperture", "20.000000", "0", "1.000000");
    f.lens("too dense", "20.000000", "0.500000", "3.5");
    // Neither the file name nor the single key makes this a lens, although the section is the one
    // lens files have; the count stays 2.
    batch_run::writeText(f.path() + "readme.txt", "[LensDefinition]\r\nMagnification=5\r\n");
}

TEST(LensMacro, ReadingCommandsWithGoodTooSmallAndWrongArguments)
{
    // The macros store the lens folder in the settings, so this is a named object that lives to
    // the end of the test; an unnamed one would be gone after its own statement.
    const OwnSettings settings;
    const Folder folder("lens-read");
    stock(folder);
    const Folder empty("lens-empty");
    // These cases run without kHead, so they need no s, t or doc and cannot call ShowMilli,
    // ShowText or ShowFrame.
    const std::string emptyPrelude
        = " Dim r As Long, n As Long\r\n r = VtLensSetStr(LENS_FOLDER, \"" + empty.path() + "\")\r\n";
    // n starts at -1 in the first case, so the 0 shown must have come from the command and not
    // from a fresh variable. An attribute other than LENS_COUNT is refused with -7 whatever the
    // folder holds.
    const macro_cases::Case inEmpty[] = {
        {"EmptyCount", " n = -1: r = VtLensGetLong(LENS_COUNT, n): Show \"r\", r: Show \"n\", n\r\n", 0, "r 0\nn 0\n",
            ""},
        {"EmptyAttribute11", " r = VtLensGetLong(11, n): Show \"r\", r\r\n", 0, "r -7\n",
            "attribute must be LENS_COUNT (10), not 11"},
    };
    macro_cases::expectCases(inEmpty, "", emptyPrelude);

    // A full path is accepted where a lens name is expected and must give the same 1515 as the
    // name Oil 100x does.
    const std::string byPath = " r = VtLensGetSng(\"" + folder.file("Oil 100x")
        + "\", LENS_REFINDEX, s): Show \"r\", r: ShowMilli \"v\", s\r\n";
    // path() ends in a slash, as the name appended to it in stock() shows, and the folder must
    // read back with that slash.
    const std::string folderShown = "r 0\nt [" + folder.path() + "]\n";
    // The answer after a refused VtLensSetStr: -7, and the folder set by the prelude is still in
    // force.
    const std::string folderKept = "r -7\nt [" + folder.path() + "]\n";
    // The limit is 258 characters: a slash and 257 letters are exactly that many. The folder reads
    // back with a slash added, 259 characters, which still fits the 300 of t. One letter more
    // makes 259 on input and is refused.
    const std::string longest = "r 0\nt [/" + std::string(257, 'a') + "/]\n";
    // Each row holds a name, the BASIC body, the exit status, the text printed and a piece of the
    // error text. A refused command still leaves the status at 0; the refusal shows in r and in
    // the error text. Attribute 1 is asked of three files that spoil different values and answers
    // -6 for each, so one bad value makes the whole lens unreadable, not just that value. Singles
    // are shown in thousandths, which hides the rounding of 1.515 in four bytes.
    const macro_cases::Case cases[] = {
        {"Count", " r = VtLensGetLong(LENS_COUNT, n): Show \"r\", r: Show \"n\", n\r\n", 0, "r 0\nn 2\n", ""},
        {"Magnification",
            " r = VtLensGetSng(\"Oil 100x\", LENS_MAGNIFICATION, s): Show \"r\", r: ShowMilli \"v\", s\r\n", 0,
            "r 0\nv 100000\n", ""},
        {"Aperture", " r = VtLensGetSng(\"Plan 10x\", LENS_APERTURE, s): Show \"r\", r: ShowMilli \"v\", s\r\n", 0,
            "r 0\nv 250\n", ""},
        {"Index", " r = VtLensGetSng(\"Oil 100x\", LENS_REFINDEX, s): Show \"r\", r: ShowMilli \"v\", s\r\n", 0,
            "r 0\nv 1515\n", ""},
        {"IndexByPath", byPath.c_str(), 0, "r 0\nv 1515\n", ""},
        // An Integer is too small for the 4-byte answers: -7, the variable as it was.
        {"SingleIntoAnInteger",
            " Dim i As Integer: i = 5: r = VtLensGetSng(\"Oil 100x\", LENS_MAGNIFICATION, i): Show \"r\", r: Show "
            "\"i\", i\r\n",
            0, "r -7\ni 5\n", "too small"},
        {"CountIntoAnInteger",
            " Dim i As Integer: i = 5: r = VtLensGetLong(LENS_COUNT, i): Show \"r\", r: Show \"i\", i\r\n", 0,
            "r -7\ni 5\n", "too small"},
        {"Attribute0", " r = VtLensGetSng(\"Oil 100x\", 0, s): Show \"r\", r\r\n", 0, "r -7\n", "not 0"},
        {"Attribute4", " r = VtLensGetSng(\"Oil 100x\", 4, s): Show \"r\", r\r\n", 0, "r -7\n", "not 4"},
        {"MissingLens", " r = VtLensGetSng(\"Plan 63x\", 1, s): Show \"r\", r\r\n", 0, "r -6\n", "cannot be read"},
        {"MissingKey", " r = VtLensGetSng(\"no index\", 1, s): Show \"r\", r\r\n", 0, "r -6\n", "cannot be read"},
        {"LettersInANumber", " r = VtLensGetSng(\"letters\", 2, s): Show \"r\", r\r\n", 0, "r -6\n", "cannot be read"},
        {"ZeroAperture", " r = VtLensGetSng(\"zero aperture\", 1, s): Show \"r\", r\r\n", 0, "r -6\n", ""},
        {"IndexOutOfRange", " r = VtLensGetSng(\"too dense\", 1, s): Show \"r\", r\r\n", 0, "r -6\n", ""},
        {"FirstName", " r = VtLensGetStr(LENS_NAME, 0, t): Show \"r\", r: ShowText \"t\", t\r\n", 0,
            "r 0\nt [Oil 100x]\n", ""},
        {"LastName", " r = VtLensGetStr(LENS_NAME, 1, t): Show \"r\", r: ShowText \"t\", t\r\n", 0,
            "r 0\nt [Plan 10x]\n", ""},
        {"IndexIsCount", " r = VtLensGetStr(LENS_NAME, 2, t): Show \"r\", r\r\n", 0, "r -7\n",
            "index 2 is not one of the 2 lenses"},
        {"IndexBelow0", " r = VtLensGetStr(LENS_NAME, -1, t): Show \"r\", r\r\n", 0, "r -7\n", "index -1"},
        // A refused command leaves the text as it was.
        {"IndexBelow0KeepsTheText",
            " t = \"kept\": r = VtLensGetStr(LENS_NAME, -1, t): Show \"r\", r: ShowText \"t\", t\r\n", 0,
            "r -7\nt [kept]\n", "index -1"},
        {"NameTooSmall", " t = Space(4): r = VtLensGetStr(LENS_NAME, 0, t): Show \"r\", r\r\n", 0, "r -7\n",
            "too small"},
        {"Folder", " r = VtLensGetStr(LENS_FOLDER, 0, t): Show \"r\", r: ShowText \"t\", t\r\n", 0, folderShown.c_str(),
            ""},
        {"GetStrAttribute22", " r = VtLensGetStr(22, 0, t): Show \"r\", r\r\n", 0, "r -5\n", "not 22"},
        // A folder longer than the settings keep is refused, and the folder
        // stays as it was.
        {"SetStrFolderTooLong",
            " r = VtLensSetStr(LENS_FOLDER, \"/\" & String$(258, \"a\")): Show \"r\", r\r\n"
            " r = VtLensGetStr(LENS_FOLDER, 0, t): ShowText \"t\", t\r\n",
            0, folderKept.c_str(), "at most 258 characters"},
        {"SetStrLongestFolder",
            " r = VtLensSetStr(LENS_FOLDER, \"/\" & String$(257, \"a\")): Show \"r\", r\r\n"
            " r = VtLensGetStr(LENS_FOLDER, 0, t): ShowText \"t\", t\r\n",
            0, longest.c_str(), ""},
        {"SetStrAttribute21", " r = VtLensSetStr(LENS_NAME, \"x\"): Show \"r\", r\r\n", 0, "r -5\n", "not 21"},
        // Nobody answers the manager headless: it ends as Enter ends it.
        {"SelectNamed",
            " vtStrFixed = \"Plan 10x\": r = VtLensSelect(vtStrFixed): Show \"r\", r: ShowText \"t\", vtStrFixed\r\n",
            0, "r 0\nt [Plan 10x]\n", ""},
        {"SelectTrailingBlanks",
            " vtStrFixed = \"Plan 10x   \": r = VtLensSelect(vtStrFixed): Show \"r\", r: ShowText \"t\", "
            "vtStrFixed\r\n",
            0, "r 0\nt [Plan 10x]\n", ""},
        // A buffer shorter than the command's room holds the first choice
        // as a long one does.
        {"SelectShortBuffer", " t = \"Plan 10x\": r = VtLensSelect(t): Show \"r\", r: ShowText \"t\", t\r\n", 0,
            "r 0\nt [Plan 10x]\n", ""},
        {"SelectTooShortForTheAnswer", " t = \"P\": r = VtLensSelect(t): Show \"r\", r: ShowText \"t\", t\r\n", 0,
            "r -7\nt [P]\n", "too small"},
        {"SelectOneCharacter",
            " vtStrFixed = \"P \": r = VtLensSelect(vtStrFixed): Show \"r\", r: ShowText \"t\", vtStrFixed\r\n", 0,
            "r 0\nt [Oil 100x]\n", ""},
    };
    // In the select cases the text passed in picks the lens the manager opens on. Trailing blanks
    // are dropped first, and the rest must be a whole name: "P " becomes "P", which is no lens, so
    // the manager opens on the first one and Enter answers Oil 100x. With t = "P" the same answer
    // needs 8 characters in a buffer of one, hence -7 and the text kept.
    macro_cases::expectCases(cases, kHead, prelude(folder));
}

// Each case but NoImage creates an image, applies a lens and lists the three values of the frames.
// The values are thus read back through the document properties and not taken from the answer of
// VtLensApply alone.
TEST(LensMacro, ApplyStampsTheChosenFrames)
{
    const OwnSettings settings;
    const Folder folder("lens-apply");
    stock(folder);
    // Three frames let a stamp on the active frame be told from a stamp on the whole image.
    const std::string three = " doc = VtWsCreateEx(8, 6, 72, IMC_GRAY, 3)\r\n";
    const std::string frames = " ShowFrame 0: ShowFrame 1: ShowFrame 2\r\n";
    // A frame without lens values answers -10 to each read, and the 0 after it is what ShowFrame
    // put in d beforehand. The pairs are magnification, aperture and index, in that order.
    const std::string unstamped = "frame 1 -10 0 -10 0 -10 0\nframe 2 -10 0 -10 0 -10 0\n";
    const std::string none = "frame 0 -10 0 -10 0 -10 0\n" + unstamped;
    const std::string all = three + " r = VtLensApply(\"Oil 100x\", APPLYTO_IMAGE): Show \"r\", r\r\n" + frames;
    const std::string one = three + " r = VtLensApply(\"Plan 10x\", APPLYTO_FRAME): Show \"r\", r\r\n" + frames;
    // The active frame of a new image is frame 0. Plan 10x gives it 10, 0.25 and 1, shown in
    // thousandths as 10000, 250 and 1000, while frames 1 and 2 stay without values.
    const std::string oneShown = "r 0\nframe 0 0 10000 0 250 0 1000\n" + unstamped;
    const std::string mode4 = three + " r = VtLensApply(\"Oil 100x\", 4): Show \"r\", r\r\n" + frames;
    const std::string mode0 = three + " r = VtLensApply(\"Oil 100x\", 0): Show \"r\", r\r\n";
    const std::string unreadable = three + " r = VtLensApply(\"no index\", APPLYTO_IMAGE): Show \"r\", r\r\n" + frames;
    // A refusal has to leave every frame as it was, not merely answer -7.
    const std::string refused = "r -7\n" + none;
    // A lens that cannot be read answers -7 here, whereas VtLensGetSng answers -6 for the same
    // file. NoImage answers -6, so a macro can tell a missing image from a wrong argument.
    const macro_cases::Case cases[] = {
        {"NoImage", " r = VtLensApply(\"Oil 100x\", APPLYTO_IMAGE): Show \"r\", r\r\n", 0, "r -6\n",
            "there is no active image"},
        {"AllFrames", all.c_str(), 0,
            "r 0\nframe 0 0 100000 0 1400 0 1515\nframe 1 0 100000 0 1400 0 1515\nframe 2 0 100000 0 1400 0 1515\n",
            ""},
        {"ActiveFrame", one.c_str(), 0, oneShown.c_str(), ""},
        {"Mode4", mode4.c_str(), 0, refused.c_str(), "applyTo must be"},
        {"Mode0", mode0.c_str(), 0, "r -7\n", "applyTo must be"},
        {"UnreadableLens", unreadable.c_str(), 0, refused.c_str(), "cannot be read"},
    };
    macro_cases::expectCases(cases, kHead, prelude(folder));
}

TEST(LensMacro, AddWritesWhatAnIniReaderReadsAndRefusesValuesOutOfRange)
{
    // iniLens needs Python to read the files back; without it the test is skipped before a folder
    // is made.
    if (!pythonPresent())
        GTEST_SKIP() << "no python3";
    const OwnSettings settings;
    const Folder folder("lens-add");
    // VtLensSetStr takes a folder that does not exist, and the trouble shows when VtLensAdd
    // writes: -1, not the -7 of a bad argument. The prelude sets the real folder again for the
    // case that follows.
    const std::string nowhere = " r = VtLensSetStr(LENS_FOLDER, \"" + folder.path()
        + "gone/\"): r = VtLensAdd(\"Nowhere\", 10, 0.5, 1): Show \"r\", r\r\n";
    // The limits belong to the allowed ranges: 3000, 2 and 3 at the top and 0.001, 0.01 and 1 at
    // the bottom are written. Each refused case with a lens name breaks one value and keeps the
    // other two good, so the message must name the right one. ReadBack comes last because it
    // counts what the others left: Water 40x, Largest and Smallest make 3.
    const macro_cases::Case cases[] = {
        {"Good", " r = VtLensAdd(\"Water 40x\", 40, 0.75, 1.333): Show \"r\", r\r\n", 0, "r 0\n", ""},
        {"Largest", " r = VtLensAdd(\"Largest\", 3000, 2, 3): Show \"r\", r\r\n", 0, "r 0\n", ""},
        {"Smallest", " r = VtLensAdd(\"Smallest\", 0.001, 0.01, 1): Show \"r\", r\r\n", 0, "r 0\n", ""},
        {"Index35", " r = VtLensAdd(\"Index 3.5\", 40, 0.75, 3.5): Show \"r\", r\r\n", 0, "r -7\n",
            "refIndex must lie in 1 to 3"},
        {"Index09", " r = VtLensAdd(\"Index 0.9\", 40, 0.75, 0.9): Show \"r\", r\r\n", 0, "r -7\n",
            "refIndex must lie in 1 to 3"},
        {"Aperture25", " r = VtLensAdd(\"Aperture 2.5\", 40, 2.5, 1): Show \"r\", r\r\n", 0, "r -7\n",
            "aperture must lie in 0.01 to 2"},
        {"Aperture0009", " r = VtLensAdd(\"Aperture 0.009\", 40, 0.009, 1): Show \"r\", r\r\n", 0, "r -7\n",
            "aperture must lie in 0.01 to 2"},
        {"Magnification0", " r = VtLensAdd(\"Magnification 0\", 0, 0.5, 1): Show \"r\", r\r\n", 0, "r -7\n",
            "magnification must"},
        {"Magnification3001", " r = VtLensAdd(\"Magnification 3001\", 3001, 0.5, 1): Show \"r\", r\r\n", 0, "r -7\n",
            "magnification must"},
        // A magnification the file would hold as 0.000000 is no lens when read.
        {"MagnificationTiny", " r = VtLensAdd(\"Magnification tiny\", 1E-20, 0.5, 1): Show \"r\", r\r\n", 0, "r -7\n",
            "magnification must"},
        {"NoName", " r = VtLensAdd(\"\", 10, 0.5, 1): Show \"r\", r\r\n", 0, "r -7\n", "no lens is named"},
        {"NoFolder", nowhere.c_str(), 0, "r -1\n", "could not be written"},
        {"ReadBack", " r = VtLensGetLong(LENS_COUNT, n): Show \"n\", n\r\n", 0, "n 3\n", ""},
    };
    macro_cases::expectCases(cases, kHead, prelude(folder));

    // What the files hold, read by Python's INI reader.
    struct Written {
        // The name without its extension; it may hold a subfolder, as gone/Nowhere does.
        const char* name;
        // Magnification, aperture and index as the file spells them, with six decimals, or "no
        // file" when the command must have written nothing.
        const char* values;
    };
    const Written written[] = {
        {"Water 40x", "40.000000 0.750000 1.333000"},
        {"Largest", "3000.000000 2.000000 3.000000"},
        {"Smallest", "0.001000 0.010000 1.000000"},
        {"Index 3.5", "no file"},
        {"Index 0.9", "no file"},
        {"Aperture 2.5", "no file"},
        {"Aperture 0.009", "no file"},
        {"Magnification 0", "no file"},
        {"Magnification 3001", "no file"},
        {"Magnification tiny", "no file"},
        {".vtl", "no file"},
        {"gone/Nowhere", "no file"},
    };
    for (const Written& w : written) {
        SCOPED_TRACE(w.name);
        std::string keys;
        EXPECT_EQ(iniLens(folder.file(w.name), &keys), w.values);
        // The key names are compared only where a file exists. They come in file order, so this
        // also fixes the order in which a new lens is written.
        if (std::string(w.values) != "no file") {
            EXPECT_EQ(keys, "Magnification NumericAperture RefractiveIndex");
        }
    }
}

// Adding a lens under a name that exists rewrites its three values in place, and a key the command
// knows nothing of must survive.
TEST(LensMacro, AddKeepsTheOtherKeysOfALensFile)
{
    if (!pythonPresent())
        GTEST_SKIP() << "no python3";
    const OwnSettings settings;
    const Folder folder("lens-keep");
    // The foreign key stands between the lens keys and not at the end, so a rewrite that dropped
    // it or moved it behind the others would change the key list compared below.
    batch_run::writeText(folder.file("Calibrated 20x"),
        "[LensDefinition]\r\nMagnification=20.000000\r\nReferenceCalibration=20x reference\r\n"
        "NumericAperture=0.400000\r\nRefractiveIndex=1.000000\r\n");
    const macro_cases::Case cases[] = {
        {"Rewrite", " r = VtLensAdd(\"Calibrated 20x\", 20, 0.5, 1.515): Show \"r\", r\r\n", 0, "r 0\n", ""},
    };
    macro_cases::expectCases(cases, kHead, prelude(folder));
    std::string keys;
    EXPECT_EQ(iniLens(folder.file("Calibrated 20x"), &keys), "20.000000 0.500000 1.515000");
    EXPECT_EQ(keys, "Magnification ReferenceCalibration NumericAperture RefractiveIndex");
}

// The answers keep two failures apart: -6 when there is no such lens, an empty name included, and
// -1 when the lens is there but is not deleted.
TEST(LensMacro, DeleteSaysWhatItCouldNotDelete)
{
    const OwnSettings settings;
    const Folder folder("lens-delete");
    stock(folder);
    folder.lens("Locked 5x", "5.000000", "0.150000", "1.000000");
    // On a POSIX system the right to remove a file comes from its folder, not from the file's own
    // mode. The refusal therefore has to come from a check in the command; a plain removal would
    // succeed.
    ASSERT_EQ(chmod(folder.file("Locked 5x").c_str(), 0444), 0);
    // The cases share one folder and run in this order. Three lenses can be read at the start,
    // Existing removes one and the two refusals none, so Remaining finds 2.
    const macro_cases::Case cases[] = {
        {"Existing", " r = VtLensDelete(\"Plan 10x\"): Show \"r\", r\r\n", 0, "r 0\n", ""},
        {"Missing", " r = VtLensDelete(\"Plan 63x\"): Show \"r\", r\r\n", 0, "r -6\n", "there is no lens \"Plan 63x\""},
        {"ReadOnly", " r = VtLensDelete(\"Locked 5x\"): Show \"r\", r\r\n", 0, "r -1\n", "is read-only"},
        {"Empty", " r = VtLensDelete(\"\"): Show \"r\", r\r\n", 0, "r -6\n", "there is no lens \"\""},
        {"Remaining", " r = VtLensGetLong(LENS_COUNT, n): Show \"n\", n\r\n", 0, "n 2\n", ""},
    };
    macro_cases::expectCases(cases, kHead, prelude(folder));
    EXPECT_FALSE(folder.has("Plan 10x"));
    EXPECT_TRUE(folder.has("Locked 5x"));
    EXPECT_TRUE(folder.has("Oil 100x"));
}

TEST(LensMacro, LongAndNonAsciiNamesAndAFolderOfTenThousandLenses)
{
    const OwnSettings settings;
    const Folder folder("lens-many");
    // The numbers are padded to five digits so that the order by name is also the order by number;
    // that makes index 9999 the lens numbered 09999.
    for (int i = 0; i < 10000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Lens %05d 10x", i);
        folder.lens(name, "10.000000", "0.250000", "1.000000");
    }
    // Common file systems allow 255 bytes in a file name, so 300 letters fail when the file is
    // written, with -1 and not as a wrong argument.
    const std::string longName(300, 'L');
    const std::string addLong = " r = VtLensAdd(\"" + longName + "\", 10, 0.5, 1): Show \"r\", r\r\n";
    // The count is taken before NonAscii adds a lens to the folder; after it the count would be
    // 10001. The escapes are UTF-8 byte pairs, and each one ends where it should because neither a
    // blank nor the letter l is a hex digit.
    const macro_cases::Case cases[] = {
        {"TenThousand", " r = VtLensGetLong(LENS_COUNT, n): Show \"r\", r: Show \"n\", n\r\n", 0, "r 0\nn 10000\n", ""},
        {"LastOfThem", " r = VtLensGetStr(LENS_NAME, 9999, t): Show \"r\", r: ShowText \"t\", t\r\n", 0,
            "r 0\nt [Lens 09999 10x]\n", ""},
        {"LongName", addLong.c_str(), 0, "r -1\n", "could not be written"},
        {"NonAscii",
            " r = VtLensAdd(\"Objektiv 40\xc3\x97 \xc3\x96l\", 40, 1.3, 1.515): Show \"r\", r\r\n"
            " r = VtLensGetSng(\"Objektiv 40\xc3\x97 \xc3\x96l\", LENS_REFINDEX, s): Show \"r\", r: ShowMilli \"v\", "
            "s\r\n",
            0, "r 0\nr 0\nv 1515\n", ""},
    };
    // The clock starts after the folder is filled, so it times the macros alone. The time is
    // printed and not checked, since it depends on the machine.
    const auto begun = std::chrono::steady_clock::now();
    macro_cases::expectCases(cases, kHead, prelude(folder));
    std::fprintf(stderr, "four macros over a folder of 10000 lenses: %lld ms\n",
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun).count()));
    // Reading the lens back in the macro would also work if both commands changed the name alike;
    // this checks the name on disk.
    EXPECT_TRUE(folder.has("Objektiv 40\xc3\x97 \xc3\x96l"));
}

} // namespace
} // namespace lenstest
