// The VtProf commands from BASIC macros run headless through the program:
// a table of every command with good, too-small and wrong arguments (the
// answer, the state after it and the words on the error output), and
// profiles of lines, bands, circles and free-form paths read back value by
// value against numpy indexing of the same image.
#include "macro_cases.h"
#include "prof_test_kit.h"

#include <filesystem>

namespace proftest::macro {
namespace {

// Dims every case needs.
const std::string kPrelude = " Dim r As Long, n As Integer, i As Long, k As Integer\r\n"
                             " Dim v(0 To 9) As Single, lineEnds(0 To 3) As Long, pts(0 To 63999) As Long\r\n";

// Shows the answer of the create, so the expected output of a case that starts with this text
// begins with "create 0". It assigns r, which kPrelude declares, so kPrelude has to come before it
// in the macro.
const std::string kMakeAndCreate = " Make 64, 48\r\n r = VtProfCreate(): Show \"create\", r\r\n";

// The cases build their own image where they need one, so that a missing image and a missing
// profile are told apart by the words on the error output. The window query sets n to 5 first: a
// command that answered 0 but wrote nothing would show 5, not -1.
TEST(ProfileMacro, CommandsWithoutAProfile)
{
    // Without a current profile every command but VtProfCreate and the
    // window query answers -1000; the window query writes -1.
    const macro_cases::Case cases[] = {
        {"WindowQueryWithNone", " n = 5: r = VtProfGet(PROFGET_WINDOW, 0, n): Show \"r\", r: Show \"n\", n\r\n", 0,
            "r 0\nn -1\n", ""},
        {"CreateWithoutImage", " Show \"r\", VtProfCreate()\r\n", 0, "r -1000\n", "there is no active image"},
        {"LineMoveWithoutProfile", " Make 64, 48\r\n Show \"r\", VtProfLineMove(1, 2, 30, 2)\r\n", 0, "r -1000\n",
            "no profile is current"},
        {"SelectWithoutProfile", " Show \"r\", VtProfSelect(0)\r\n", 0, "r -1000\n", "no profile is current"},
        {"SamplesWithoutProfile", " Show \"r\", VtProfGet(PROFGET_SAMPLES, 0, n)\r\n", 0, "r -1000\n",
            "no profile is current"},
        {"SaveWithoutProfile", " Show \"r\", VtProfSave(\"x.hst\", S_DATA)\r\n", 0, "r -1000\n", "no profile"},
        {"UpdateWithoutProfile", " Show \"r\", VtProfUpdate()\r\n", 0, "r -1000\n", "no profile"},
        {"DestroyWithoutProfile", " Show \"r\", VtProfDestroy()\r\n", 0, "r -1000\n", "no profile"},
        {"SetAttrWithoutProfile", " Show \"r\", VtProfSetAttr(SCAL, 0)\r\n", 0, "r -1000\n", "no profile"},
        // The line for the next profile is kept even so: the new profile
        // starts on it.
        {"LineMoveIsRememberedForTheNextProfile",
            " Make 64, 48\r\n r = VtProfLineMove(3, 4, 33, 4): Show \"move\", r\r\n"
            " r = VtProfCreate(): Show \"create\", r\r\n"
            " r = VtProfGet(PROFGET_LINE, 0, lineEnds(0)): Show \"x1\", lineEnds(0): Show \"y1\", lineEnds(1): Show "
            "\"x2\", lineEnds(2): Show \"y2\", lineEnds(3)\r\n",
            0, "move -1000\ncreate 0\nx1 3\ny1 4\nx2 33\ny2 4\n", ""},
    };
    // Only the declarations are put before each case. With kMakeAndCreate added, a profile would
    // be current and the refusals in the table could not occur.
    macro_cases::expectCases(cases, kMacroKit, kPrelude);
}

// Each case starts on a 64 x 48 image with profile 0 current. Many rows show the answer of the
// command and then read the profile back, so a refused command is also checked for having left the
// old line and samples in place.
TEST(ProfileMacro, CommandsOnAProfileWithGoodTooSmallAndWrongArguments)
{
    // Reads the line back after a command. The query writes four Longs, x1, y1, x2, y2, starting
    // at the element it is given, and lineEnds has exactly four, so it must be handed element 0.
    const std::string line = " r = VtProfGet(PROFGET_LINE, 0, lineEnds(0)): Show \"x1\", lineEnds(0): Show \"y1\", "
                             "lineEnds(1): Show \"x2\", lineEnds(2): Show \"y2\", lineEnds(3)\r\n";
    // n is cleared first so that a query that writes nothing shows 0 instead of a count from
    // earlier in the macro. A straight horizontal line counts both ends: from x 10 to x 20 gives
    // 11 samples.
    const std::string samples = " n = 0: r = VtProfGet(PROFGET_SAMPLES, 0, n): Show \"n\", n\r\n";
    struct Row {
        const char* name;
        // A std::string, unlike the other fields, because rows are put together at run time from
        // their own statements and the line and samples fragments above.
        std::string lines;
        const char* out;
        const char* err;
    };
    // Some numbers follow from the arrays in kPrelude. v holds 10 Singles, so asking for 20 of the
    // 21 samples from x 10 to x 30 is refused; asking for 3 fills v(0) to v(2) and leaves v(3) at
    // 0. The band of the line at x 2 reaches two columns to each side, 0 to 4, which gives 5
    // samples. The free-form path of 31999 vertices fills pts(0) to pts(63997), and i is a Long
    // because 2 * i reaches 63996, more than a 16-bit Integer holds.
    const Row rows[] = {
        {"Create", "", "create 0\n", ""},
        {"CreateAgainGivesTheSameProfile", " Show \"again\", VtProfCreate()\r\n", "create 0\nagain 0\n", ""},
        {"CreateOnASecondImage",
            " Make 32, 32\r\n Show \"second\", VtProfCreate()\r\n"
                + std::string(" r = VtProfGet(PROFGET_WINDOW, 0, n): Show \"current\", n\r\n"),
            "create 0\nsecond 1\ncurrent 1\n", ""},
        // Activating an image window makes its profile current; closing
        // the active one leaves the other's.
        {"ActivatingAnImageMakesItsProfileCurrent",
            " Dim first As Long, second As Long\r\n r = VtDocGet(1, -3, first)\r\n Make 32, 32\r\n"
            " r = VtProfCreate(): r = VtDocGet(1, -3, second)\r\n"
            " r = VtAppSelectDoc(first): r = VtProfGet(PROFGET_WINDOW, 0, n): Show \"first\", n\r\n"
            " r = VtAppSelectDoc(second): r = VtProfGet(PROFGET_WINDOW, 0, n): Show \"second\", n\r\n"
            " r = VtDocClose(): r = VtProfGet(PROFGET_WINDOW, 0, n): Show \"closed\", n\r\n",
            "create 0\nfirst 0\nsecond 1\nclosed 0\n", ""},
        {"LineMove", " Show \"r\", VtProfLineMove(10, 5, 20, 5)\r\n" + line + samples,
            "create 0\nr 0\nx1 10\ny1 5\nx2 20\ny2 5\nn 11\n", ""},
        // A path of one pixel gives one sample: refused, the line kept.
        {"LineMoveOfOnePixel",
            " r = VtProfLineMove(10, 5, 20, 5)\r\n Show \"r\", VtProfLineMove(7, 7, 7, 7)\r\n" + line + samples,
            "create 0\nr -1000\nx1 10\ny1 5\nx2 20\ny2 5\nn 11\n", "fewer than 2 samples"},
        {"LineMoveWhollyOutsideTheImage",
            " r = VtProfLineMove(10, 5, 20, 5)\r\n Show \"r\", VtProfLineMove(100, 70, 120, 70)\r\n" + line,
            "create 0\nr -1000\nx1 10\ny1 5\nx2 20\ny2 5\n", "the path is refused"},
        {"SelectGood", " Show \"r\", VtProfSelect(0)\r\n", "create 0\nr 0\n", ""},
        {"Select20", " Show \"r\", VtProfSelect(20)\r\n r = VtProfGet(PROFGET_WINDOW, 0, n): Show \"n\", n\r\n",
            "create 0\nr -7\nn 0\n", "not one of 0 to 19"},
        {"SelectNegative", " Show \"r\", VtProfSelect(-1)\r\n", "create 0\nr -7\n", "not one of 0 to 19"},
        {"SelectEmptySlot", " Show \"r\", VtProfSelect(3)\r\n", "create 0\nr -2\n", "there is no profile 3"},
        {"GetUnknownItem", " Show \"r\", VtProfGet(101, 0, n)\r\n", "create 0\nr -5\n", ""},
        {"GetChannels", " n = 0: Show \"r\", VtProfGet(PROFGET_CHANNELS, 0, n): Show \"n\", n\r\n",
            "create 0\nr 0\nn 1\n", ""},
        // Four Longs do not fit an Integer.
        {"GetLineIntoAnInteger", " n = 9: Show \"r\", VtProfGet(PROFGET_LINE, 0, n): Show \"n\", n\r\n",
            "create 0\nr -7\nn 9\n", "too small"},
        {"GetValuesMoreThanTheArrayHolds",
            " r = VtProfLineMove(10, 5, 30, 5)\r\n Show \"r\", VtProfGet(PROFGET_VALUES, 20, v(0))\r\n",
            "create 0\nr -7\n", "too small"},
        // The first min(count, N) values.
        {"GetValuesFewerThanTheSamples",
            " r = VtProfLineMove(10, 5, 30, 5)\r\n Show \"r\", VtProfGet(PROFGET_VALUES, 3, v(0))\r\n"
            " Show \"v0\", v(0): Show \"v2\", v(2): Show \"v3\", v(3)\r\n",
            "create 0\nr 0\nv0 151\nv2 158\nv3 0\n", ""},
        {"SetAttrLineType5DoesNothing",
            " r = VtProfLineMove(10, 5, 20, 5)\r\n Show \"r\", VtProfSetAttr(LINETYPE, 5)\r\n" + line + samples,
            "create 0\nr 0\nx1 10\ny1 5\nx2 20\ny2 5\nn 11\n", ""},
        {"SetAttrUnknownAttribute", " Show \"r\", VtProfSetAttr(999, 1)\r\n", "create 0\nr 0\n", ""},
        // A horizontal band of a line of one column becomes 5 columns wide
        // at the image's left edge.
        {"SetAttrBandOfAVerticalLine",
            " r = VtProfLineMove(2, 10, 2, 20)\r\n Show \"r\", VtProfSetAttr(LINETYPE, THICKHORZ)\r\n" + line + samples,
            "create 0\nr 0\nx1 0\ny1 10\nx2 4\ny2 20\nn 5\n", ""},
        {"Maximize", " Show \"r\", VtProfMaximize()\r\n", "create 0\nr -1000\n", "no window to act on"},
        {"Minimize", " Show \"r\", VtProfMinimize()\r\n", "create 0\nr -1000\n", "no window to act on"},
        {"Restore", " Show \"r\", VtProfRestore()\r\n", "create 0\nr -1000\n", "no window to act on"},
        {"Move", " Show \"r\", VtProfMove(10, 10)\r\n", "create 0\nr -1000\n", "no window to act on"},
        {"Size", " Show \"r\", VtProfSize(300, 200)\r\n", "create 0\nr -1000\n", "no window to act on"},
        {"SaveWithoutAName", " Show \"r\", VtProfSave(\"\", S_DATA)\r\n", "create 0\nr -992\n", "no file is named"},
        {"Update", " Show \"r\", VtProfUpdate()\r\n", "create 0\nr 0\n", ""},
        {"Destroy",
            " Show \"r\", VtProfDestroy()\r\n r = VtProfGet(PROFGET_WINDOW, 0, n): Show \"n\", n\r\n"
            " Show \"after\", VtProfUpdate()\r\n",
            "create 0\nr 0\nn -1\nafter -1000\n", "no profile is current"},
        // Free-form paths: one vertex is refused, 31999 are taken (back and
        // forth over two pixels: one sample per segment and the last
        // point), more than the record holds are refused.
        {"FreeFormOfOneVertex", " pts(0) = 3: pts(1) = 3: Show \"r\", VtProfSetFreeForm(1, pts(0))\r\n",
            "create 0\nr -1000\n", "the path is refused"},
        {"FreeFormOf31999Vertices",
            " For i = 0 To 31998\r\n  pts(2 * i) = 5 + (i Mod 2): pts(2 * i + 1) = 5\r\n Next i\r\n"
            " Show \"r\", VtProfSetFreeForm(31999, pts(0))\r\n"
            " r = VtProfGet(PROFGET_SAMPLES, 0, n): Show \"n\", n\r\n",
            "create 0\nr 0\nn 31999\n", ""},
        {"FreeFormOf32001Vertices", " Show \"r\", VtProfSetFreeForm(32001, pts(0))\r\n", "create 0\nr -7\n", ""},
    };
    // Row leaves out the third field of a Case because it is 0 for every row here; the loop below
    // puts it in.
    std::vector<macro_cases::Case> cases;
    for (const Row& row : rows)
        cases.push_back({row.name, row.lines, 0, row.out, row.err});
    // Every row expects slot 0 from the create in this setup, so no profile may live on from one
    // case to the next.
    macro_cases::expectCases(cases, kMacroKit, kPrelude + kMakeAndCreate);
}

// The answer alone does not show that a job was printed, so the PDF files are counted as well. The
// three rows separate a job that needs no window, a table that is refused with -1000 because there
// is none, and a printer flag without a kind of output, refused as a wrong argument with -7.
TEST(ProfileMacro, PrintingTheGraphHeadlessWritesAPageAndATableNeedsItsWindow)
{
    // The printer of the headless program writes each job as a PDF file
    // into the print folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vtprof-print";
    struct Row {
        macro_cases::Case c;
        // Compared with the number of PDF files in the folder, one for each job, not with the
        // pages inside a file. For the refused rows 0 proves that no file was started before the
        // refusal.
        size_t pages;
    };
    const Row rows[] = {
        {{"PrintTheGraph", " Show \"r\", VtProfSave(\"\", S_PRINTER + S_GRAPH)\r\n", 0, "create 0\nr 0\n", ""}, 1},
        {{"PrintTheTable", " Show \"r\", VtProfSave(\"\", S_PRINTER + S_TABLE)\r\n", 0, "create 0\nr -1000\n",
             "no data table to print"},
            0},
        {{"PrintNothingNamed", " Show \"r\", VtProfSave(\"\", S_PRINTER)\r\n", 0, "create 0\nr -7\n",
             "S_PRINTER needs S_TABLE or S_GRAPH"},
            0},
    };
    // The cases go one at a time through expectCase, not as a batch, because the folder has to be
    // emptied before each and counted after it.
    for (const Row& row : rows) {
        // Files of the row before, or of a run that was broken off, would be counted for this row.
        // The folder is made again at once, since the directory_iterator below throws when it does
        // not exist.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // The two settings choose the PDF printer and send its files to the folder that is counted
        // below; both must be given for each run.
        macro_cases::expectCase(row.c, kMacroKit, kPrelude + kMakeAndCreate,
            {"VISTREL_PRINTER=Vistrel PDF", "VISTREL_PRINT_DIR=" + folder.string()});
        size_t pdfs = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            pdfs += e.path().extension() == ".pdf" ? 1 : 0;
        // An EXPECT, so that a wrong count does not leave the test before the other rows have run
        // and the folder is removed.
        EXPECT_EQ(pdfs, row.pages) << row.c.name;
    }
    std::filesystem::remove_all(folder);
}

// The rows keep two kinds of bad value apart. A value outside the known ones, such as geometry
// 999, statistics 7 or line type -1, answers 0 and changes nothing. A known value whose path
// cannot be sampled answers -1000 with words on the error output.
TEST(ProfileMacro, AttributesWithGoodTooSmallAndWrongValues)
{
    // Headless: no window, the record does the work.  A switch or band
    // whose path is refused leaves the profile as it was.
    const std::string line = " r = VtProfGet(PROFGET_LINE, 0, lineEnds(0)): Show \"x1\", lineEnds(0): Show \"y1\", "
                             "lineEnds(1): Show \"x2\", lineEnds(2): Show \"y2\", lineEnds(3)\r\n";
    // BandFunctionOutOfRange uses this without moving the line first, so its 14 samples are those
    // of the line a new profile starts with.
    const std::string samples = " n = 0: r = VtProfGet(PROFGET_SAMPLES, 0, n): Show \"n\", n\r\n";
    // Shows the first and third of three values. Used before and after a refused change, it proves
    // that the samples were kept, not only the line: the 16 x 16 case expects 35 and 53 both
    // times.
    const std::string first = " r = VtProfGet(PROFGET_VALUES, 3, v(0)): Show \"v0\", v(0): Show \"v2\", v(2)\r\n";
    struct Row {
        const char* name;
        std::string lines;
        const char* out;
        const char* err;
    };
    // The circle's numbers are rounded to the nearest pixel. Across 64 columns, 6.4 and 19.2
    // become 6 and 19, and 20 more gives 26 and 39; down 48 rows, 4.8 and 14.4 become 5 and 14,
    // giving 25 and 34. On the 16 x 16 image the start is already 2 + 20 = 22, past the last pixel
    // at 15, hence the refusal. In the free-form case the later move giving 21 samples shows that
    // the profile is still a line.
    const Row rows[] = {
        // The default circle of a 64 x 48 image: a tenth to three tenths,
        // 20 pixels in; the line comes back as it was.
        {"GeometryCircleAndBack",
            " r = VtProfLineMove(10, 5, 20, 5)\r\n Show \"r\", VtProfSetAttr(LINEGEOMETRY, PROFTYPE_CIRCLE)\r\n" + line
                + " Show \"back\", VtProfSetAttr(LINEGEOMETRY, PROFTYPE_LINE)\r\n" + line + samples,
            "r 0\nx1 26\ny1 25\nx2 39\ny2 34\nback 0\nx1 10\ny1 5\nx2 20\ny2 5\nn 11\n", ""},
        {"GeometryUnknownDoesNothing",
            " r = VtProfLineMove(10, 5, 20, 5)\r\n Show \"r\", VtProfSetAttr(LINEGEOMETRY, 999)\r\n" + line + samples,
            "r 0\nx1 10\ny1 5\nx2 20\ny2 5\nn 11\n", ""},
        // On a 16 x 16 image the default circle lies outside: refused, the
        // line and its samples stay.
        {"GeometryCircleRefusedOnASmallImage",
            " Make 16, 16\r\n r = VtProfCreate()\r\n r = VtProfLineMove(1, 2, 14, 2)\r\n" + first
                + " Show \"r\", VtProfSetAttr(LINEGEOMETRY, PROFTYPE_CIRCLE)\r\n" + line + samples + first,
            "v0 35\nv2 53\nr -1000\nx1 1\ny1 2\nx2 14\ny2 2\nn 14\nv0 35\nv2 53\n", "the path is refused"},
        // No points listed: a free-form path of none is refused whole.
        {"GeometryFreeFormWithoutPoints",
            " r = VtProfLineMove(10, 5, 20, 5)\r\n Show \"r\", VtProfSetAttr(LINEGEOMETRY, PROFTYPE_FREEFORM)\r\n"
                + line + " Show \"move\", VtProfLineMove(10, 5, 30, 5)\r\n" + samples,
            "r -1000\nx1 10\ny1 5\nx2 20\ny2 5\nmove 0\nn 21\n", "the path is refused"},
        {"ColourModelOfAGreyImage", " Show \"r\", VtProfSetAttr(COLORMODEL, CM_HSV)\r\n", "r 0\n", ""},
        {"StatisticsOutsideTheModesDoesNothing", " Show \"r\", VtProfSetAttr(STATISTICS, 7)\r\n", "r 0\n", ""},
        {"StatisticsNegative", " Show \"r\", VtProfSetAttr(STATISTICS, -1)\r\n", "r 0\n", ""},
        // The reference sampled again: every difference 0; off again: the
        // values.
        {"ReferenceThenUpdate",
            " r = VtProfLineMove(10, 5, 30, 5)\r\n Show \"r\", VtProfSetAttr(REFERENCE, 1)\r\n r = VtProfUpdate()\r\n"
                + first + " r = VtProfSetAttr(REFERENCE, 0)\r\n" + first,
            "r 0\nv0 0\nv2 0\nv0 151\nv2 158\n", ""},
        {"FreezeKeepsTheValues",
            " r = VtProfLineMove(10, 5, 30, 5)\r\n Show \"r\", VtProfSetAttr(FREEZE, 1)\r\n r = VtProfUpdate()\r\n"
                + first,
            "r 0\nv0 151\nv2 158\n", ""},
        // A band of rows of a line drawn right to left: its rectangle,
        // one sample per column.
        {"BandOfALineDrawnRightToLeft",
            " Blank 32, 32\r\n r = VtProfCreate()\r\n r = VtProfLineMove(30, 3, 2, 9)\r\n"
            " Show \"r\", VtProfSetAttr(LINETYPE, THICKHORZ)\r\n"
                + line + samples,
            "r 0\nx1 2\ny1 3\nx2 30\ny2 9\nn 29\n", ""},
        {"BandFunctionOutOfRange", " Show \"r\", VtProfSetAttr(LINETYPE, -1)\r\n" + samples, "r 0\nn 14\n", ""},
        {"ChannelHidden", " Show \"r\", VtProfSetAttr(CHANNEL1, 0)\r\n", "r 0\n", ""},
        {"GridWithoutAWindow", " Show \"r\", VtProfSetAttr(GRID, 1)\r\n", "r 0\n", ""},
        // The window commands have no window to act on headless, with any
        // argument.
        {"SizeTooSmall", " Show \"r\", VtProfSize(0, 0)\r\n", "r -1000\n", "no window to act on"},
        {"MoveNegative", " Show \"r\", VtProfMove(-50, -50)\r\n", "r -1000\n", "no window to act on"},
    };
    std::vector<macro_cases::Case> cases;
    for (const Row& row : rows)
        cases.push_back({row.name, row.lines, 0, row.out, row.err});
    // The create is written out here without a Show, so these expected outputs start with the
    // row's own first word and not with "create 0".
    macro_cases::expectCases(cases, kMacroKit, kPrelude + " Make 64, 48\r\n r = VtProfCreate()\r\n");
}

// Twenty slots, 0 to 19, are filled and one more is asked for. Each turn makes a new image first,
// because a second create on the same image would answer with the profile it already has and use
// up no slot.
TEST(ProfileMacro, TheTwentyFirstProfileIsRefused)
{
    // The answers are gathered in one string and printed once, so a single comparison checks both
    // the numbers and their order.
    const batch_run::Outcome o = batch_run::runMacro("TwentyOne",
        kMacroKit
            + "Sub TwentyOne()\r\n Dim i As Integer, r As Long, s As String\r\n"
              " For i = 1 To 21\r\n  Blank 16, 16\r\n  r = VtProfCreate(): s = s & \" \" & CStr(r)\r\n Next i\r\n"
              " Print \"created\" & s\r\nEnd Sub\r\n");
    // A refused create must not end the macro or make the run fail: the status stays 0 and the
    // refusal is seen only in the -1 and on the error output.
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "created 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 -1\n") << o.err;
    EXPECT_NE(o.err.find("all 20 profiles are open"), std::string::npos) << o.err;
}

// One case of the geometry table: the statements that set the profile,
// and the oracle's description of the values they must give.
struct Geometry {
    // Printed by the macro with the values and used again to find them in the output, so each row
    // needs a label of its own.
    const char* label;
    // Must end with a line break, since the Values statement is appended straight after it.
    const char* statements;
    // JSON text: the kind of path with its end points or vertices, and for a band also its
    // direction and, if wanted, "sd" for the standard deviation in place of the mean.
    std::string oracle;
};

// All rows run in one macro on one profile, so the test also covers the changes from one geometry
// to the next, such as from a column band back to a line.
TEST(ProfileMacro, ProfilesOfEveryGeometryEqualNumpyIndexing)
{
    // The expected values come from Python, so without the packages there is nothing to compare
    // with and the test is skipped before the macro is run.
    if (!numpyPresent())
        GTEST_SKIP() << "numpy and scikit-image are needed for the oracle";
    // The order matters, because a row keeps whatever the rows before it set. band5Sd changes only
    // the statistic and stays on the rectangle of band5Mean, rows 10 to 14; band11Sd moves only
    // the rectangle, to the 11 rows from 20 to 30, and is still a standard deviation; band11Mean
    // then changes only the statistic back. Taking out or moving a row therefore changes what
    // later rows measure, while their oracle text stays the same.
    const Geometry table[] = {
        {"horizontal", " r = VtProfLineMove(5, 7, 40, 7)\r\n", R"({"kind": "line", "p": [5, 7, 40, 7]})"},
        {"vertical", " r = VtProfLineMove(9, 3, 9, 40)\r\n", R"({"kind": "line", "p": [9, 3, 9, 40]})"},
        {"upward", " r = VtProfLineMove(9, 40, 9, 3)\r\n", R"({"kind": "line", "p": [9, 40, 9, 3]})"},
        {"diagonal45", " r = VtProfLineMove(2, 2, 30, 30)\r\n", R"({"kind": "line", "p": [2, 2, 30, 30]})"},
        {"rightToLeft", " r = VtProfLineMove(40, 20, 10, 20)\r\n", R"({"kind": "line", "p": [40, 20, 10, 20]})"},
        {"rightToLeftRising", " r = VtProfLineMove(40, 5, 12, 33)\r\n", R"({"kind": "line", "p": [40, 5, 12, 33]})"},
        {"band5Mean", " r = VtProfSetAttr(LINETYPE, THICKHORZ)\r\n r = VtProfLineMove(5, 10, 40, 14)\r\n",
            R"({"kind": "band", "dir": "h", "p": [5, 10, 40, 14]})"},
        {"band5Sd", " r = VtProfSetAttr(LINETYPE, THICKSTDDEV)\r\n",
            R"({"kind": "band", "dir": "h", "p": [5, 10, 40, 14], "sd": true})"},
        {"band11Sd", " r = VtProfLineMove(3, 20, 50, 30)\r\n",
            R"({"kind": "band", "dir": "h", "p": [3, 20, 50, 30], "sd": true})"},
        {"band11Mean", " r = VtProfSetAttr(LINETYPE, THICKAVG)\r\n",
            R"({"kind": "band", "dir": "h", "p": [3, 20, 50, 30]})"},
        {"columnBand5Mean", " r = VtProfSetAttr(LINETYPE, THICKVERT)\r\n r = VtProfLineMove(10, 5, 14, 40)\r\n",
            R"({"kind": "band", "dir": "v", "p": [10, 5, 14, 40]})"},
        {"backToALine", " r = VtProfSetAttr(LINETYPE, THICKNORMAL)\r\n r = VtProfLineMove(1, 30, 60, 30)\r\n",
            R"({"kind": "line", "p": [1, 30, 60, 30]})"},
        {"freeForm",
            " pts(0) = 0: pts(1) = 0: pts(2) = 10: pts(3) = 0: pts(4) = 10: pts(5) = 10\r\n"
            " r = VtProfSetFreeForm(3, pts(0))\r\n",
            R"({"kind": "free", "pts": [[0, 0], [10, 0], [10, 10]]})"},
        {"freeFormOfFour",
            " pts(0) = 50: pts(1) = 40: pts(2) = 20: pts(3) = 40: pts(4) = 20: pts(5) = 10: pts(6) = 35: pts(7) = "
            "25\r\n"
            " r = VtProfSetFreeForm(4, pts(0))\r\n",
            R"({"kind": "free", "pts": [[50, 40], [20, 40], [20, 10], [35, 25]]})"},
    };
    // The macro text and the oracle list are filled in the same loop, so entry i of the table, of
    // the oracle and of the expected values is the same geometry.
    std::string body = kMakeAndCreate;
    std::vector<std::string> oracle;
    for (const Geometry& g : table) {
        body += g.statements + std::string(" Values \"") + g.label + "\"\r\n";
        oracle.push_back(g.oracle);
    }
    const batch_run::Outcome o
        = batch_run::runMacro("Geometries", kMacroKit + "Sub Geometries()\r\n" + kPrelude + body + "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    const auto expected = expectedValues(oracle);
    // The loop below indexes expected by table row, so a short answer from the oracle has to stop
    // the test here.
    ASSERT_EQ(expected.size(), std::size(table));
    for (size_t i = 0; i < std::size(table); ++i) {
        SCOPED_TRACE(table[i].label);
        // The first two numbers under a label are the answer of VtProfGet and the count of
        // samples; the profile's values follow.
        std::vector<double> shown = shownValues(o.out, table[i].label);
        // The next lines read two numbers and erase them, which is only valid if both are there.
        // The output and the error text are shown because a macro that stopped early is seen here
        // first.
        ASSERT_GE(shown.size(), 2u) << o.out << o.err;
        EXPECT_EQ(shown[0], 0) << "VtProfGet answered";
        EXPECT_EQ(shown[1], static_cast<double>(expected[i].size())) << "samples";
        // With the two leading numbers gone, value k of the program stands at the same index as
        // value k of the oracle.
        shown.erase(shown.begin(), shown.begin() + 2);
        expectNear(shown, expected[i], table[i].label);
    }
}

// The line from (2, 3) to (30, 13) gives a band of 11 rows and 29 columns, so each sample is the
// deviation of 11 equal pixels.
TEST(ProfileMacro, AUniformBandHasStandardDeviationZeroAndAreaPercent100)
{
    // A band over a blank image: every row the same, the standard
    // deviation 0 (not the NaN of a negative rounding residue), and all
    // values 0, so the percent of area is 100.
    const batch_run::Outcome o = batch_run::runMacro("Uniform",
        kMacroKit + "Sub Uniform()\r\n" + kPrelude
            + " Dim rg(0 To 7) As Single, st(0 To 4) As Single\r\n Blank 40, 30\r\n r = VtProfCreate()\r\n"
              " r = VtProfSetAttr(LINETYPE, THICKHORZ)\r\n r = VtProfSetAttr(LINETYPE, THICKSTDDEV)\r\n"
              " r = VtProfLineMove(2, 3, 30, 13)\r\n Values \"sd\"\r\n"
              " r = VtProfGet(PROFGET_RANGE, 0, rg(0)): Show \"range\", r: Print \"percent \" & CStr(rg(3))\r\n"
              " r = VtProfGet(PROFGET_STATS, 0, st(0)): Print \"stats \" & CStr(st(0)) & \" \" & CStr(st(1))\r\n"
              "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<double> shown = shownValues(o.out, "sd");
    // Two leading numbers, then one sample for each column from 2 to 30, both included: 30 - 2 + 1
    // = 29. Without this check an empty profile would pass the loop below.
    ASSERT_EQ(shown.size(), 2u + 29u) << o.out;
    // Starts after the answer and the count. The comparison is exact on purpose: a NaN equals
    // nothing, not even itself, so it fails here, and so does a tiny rounding residue.
    for (size_t i = 2; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], 0.0) << i;
    // The line break is part of the text looked for, so that a longer number starting with 100
    // does not match.
    EXPECT_NE(o.out.find("percent 100\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("stats 0 0\n"), std::string::npos) << o.out;
}

} // namespace
} // namespace proftest::macro
