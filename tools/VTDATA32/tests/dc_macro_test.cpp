// The VtDc commands from BASIC macros run headless through the program:
// good, too-small and wrong arguments, each case a macro of its own, with
// the answer, what the macro reads back and the words on the error output.
// A table is made by user columns filled from the macro, so that no source
// is needed.
#include "macro_cases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <fstream>

namespace dcmacrotest {
namespace {

// Table3: a user column "c1" holding 1.5, 2.5 and 4 in one block; id in `id`.
const std::string kHead = macro_cases::kShowHelpers
    + "Function Table3() As Long\r\n"
      " Dim id As Long, r As Long, v(0 To 2) As Single\r\n"
      " id = VtDcAddCol(\"c1\")\r\n"
      " v(0) = 1.5: v(1) = 2.5: v(2) = 4\r\n"
      " r = VtDcAddSng(id, 1, 3, v(0))\r\n"
      " Table3 = id\r\n"
      "End Function\r\n";

// The case bodies use these names without declaring them. The types matter: v has seven elements
// because code 105 writes seven values, while i and s are the destinations that are too small for
// some calls. t is filled with 200 blanks because VtDcGetStr writes into the space the string
// already has; GetStrTooSmall cuts it to 4 and gets -7 with the blanks unchanged.
const std::string kPrelude = " Dim r As Long, n As Long, id As Long, i As Integer, s As Single, t As String\r\n"
                             " Dim v(0 To 6) As Single\r\n"
                             " t = Space(200)\r\n";

// The expected answers follow a pattern: -7 for a wrong code, mode, name, identifier or
// destination, -2 for reading from a table without rows, and -9 for changing the columns while
// rows exist. Identifiers and counts are absolute, such as 1 and 2 in AddColIds, so a case relies
// on starting with an empty table and no user columns.
TEST(DcMacro, EveryCommandWithGoodTooSmallAndWrongArguments)
{
    // ShowMilli prints thousandths. For 1.5, 2.5 and 4, GetStatistics expects the mean 8 / 3 as
    // 2667 and the deviation as 1027: the squares sum to 3.1667, and dividing by 3, not 2, gives
    // the root 1.027. In GetValues row 1 is the second row, so a request for 5 values delivers 2.
    // In GetStrCellCut the limit 2 leaves room for one character of "2.5". AddSngExtendsTheBlock
    // writes 2 values, then 4 with the new-block argument 0, and expects 4 rows, not 6, because
    // the second call starts at the block's first row again.
    const macro_cases::Case cases[] = {
        // VtDcShow: no window yet, every page answers 0.
        {"ShowPages", " Show \"r\", VtDcShow(3): Show \"r\", VtDcShow(0): Show \"r\", VtDcShow(9)\r\n", 0,
            "r 0\nr 0\nr 0\n", ""},
        // VtDcSet
        {"SetWidth", " Show \"r\", VtDcSet(DC_COLWIDTH, 20)\r\n", 0, "r 0\n", ""},
        {"SetWidthOutOfRange", " Show \"r\", VtDcSet(DC_COLWIDTH, 60)\r\n", 0, "r 0\n", ""},
        {"SetCode18", " Show \"r\", VtDcSet(18, 1)\r\n", 0, "r -7\n", "code 18 is none of"},
        {"SetCode9", " Show \"r\", VtDcSet(9, 1)\r\n", 0, "r -7\n", "code 9"},
        // VtDcGet
        {"GetBlocksEmpty", " n = 5: r = VtDcGet(102, 0, n): Show \"r\", r: Show \"n\", n\r\n", 0, "r 0\nn 0\n", ""},
        {"GetRowsAndColumns",
            " id = Table3(): r = VtDcGet(100, -1, n): Show \"rows\", n: r = VtDcGet(101, 0, n): Show \"columns\", n\r\n"
            " r = VtDcGet(102, 0, n): Show \"blocks\", n: r = VtDcGet(106, -1, n): Show \"first\", n\r\n",
            0, "rows 3\ncolumns 1\nblocks 1\nfirst 0\n", ""},
        {"GetKind", " id = Table3(): r = VtDcGet(104, 0, n): Show \"r\", r: Show \"n\", n\r\n", 0, "r 8195\nn 8195\n",
            ""},
        {"GetStatistics",
            " id = Table3(): r = VtDcSet(50, 0): r = VtDcGet(105, 0, v(0)): Show \"r\", r\r\n"
            " For i = 0 To 6: ShowMilli \"s\", v(i): Next i\r\n",
            0, "r 7\ns 1500\ns 4000\ns 2667\ns 1027\ns 8000\ns 3000\ns 1000\n", ""},
        {"GetStatisticsEmpty",
            " v(0) = 9: v(6) = 9: r = VtDcGet(105, 0, v(0)): Show \"r\", r: ShowMilli \"a\", v(0): ShowMilli \"g\", "
            "v(6)\r\n",
            0, "r -2\na 0\ng 0\n", ""},
        {"GetValues",
            " id = Table3(): r = VtDcSet(50, 0): r = VtDcSet(51, 1): r = VtDcGet(107, 5, v(0)): Show \"r\", r\r\n"
            " ShowMilli \"v\", v(0): ShowMilli \"v\", v(1)\r\n",
            0, "r 2\nv 2500\nv 4000\n", ""},
        {"GetValuesCount3", " id = Table3(): r = VtDcSet(50, 0): r = VtDcGet(103, -1, n): Show \"n\", n\r\n", 0,
            "n 3\n", ""},
        {"GetUserColumns",
            " id = Table3(): r = VtDcGet(108, 0, n): Show \"count\", n: r = VtDcGet(109, 0, n): Show \"id\", n - id\r\n"
            " r = VtDcGet(109, 5, n): Show \"none\", n\r\n",
            0, "count 1\nid 0\nnone -1\n", ""},
        {"Get107Of0", " Show \"r\", VtDcGet(107, 0, n)\r\n", 0, "r -7\n", "code 107 reads at least one value"},
        {"GetCode99", " Show \"r\", VtDcGet(99, 0, n)\r\n", 0, "r -7\n", ""},
        {"GetCode110", " Show \"r\", VtDcGet(110, 0, n)\r\n", 0, "r -7\n", ""},
        {"GetIntoAnInteger", " i = 5: r = VtDcGet(102, 0, i): Show \"r\", r: Show \"i\", i\r\n", 0, "r -7\ni 5\n",
            "too small"},
        {"GetStatisticsIntoASingle", " id = Table3(): r = VtDcGet(105, 0, s): Show \"r\", r\r\n", 0, "r -7\n",
            "too small"},
        {"GetValuesEmpty", " Show \"r\", VtDcGet(107, 2, v(0))\r\n", 0, "r -2\n", ""},
        // VtDcGetStr
        {"GetStrHeader",
            " id = Table3(): r = VtDcSet(50, 0): r = VtDcGetStr(50, 200, t): Show \"r\", r: ShowText "
            "\"t\", t\r\n",
            0, "r 3\nt [\nc1]\n", ""},
        {"GetStrCell",
            " id = Table3(): r = VtDcSet(50, 0): r = VtDcSet(51, 1): r = VtDcGetStr(200, 200, t): Show \"r\", r: "
            "ShowText \"t\", t\r\n",
            0, "r 3\nt [2.5]\n", ""},
        {"GetStrCellCut",
            " id = Table3(): r = VtDcSet(50, 0): r = VtDcSet(51, 1): r = VtDcGetStr(200, 2, t): Show \"r\", r: "
            "ShowText \"t\", t\r\n",
            0, "r 1\nt [2]\n", ""},
        {"GetStrEmpty", " Show \"r\", VtDcGetStr(50, 200, t)\r\n", 0, "r -2\n", ""},
        {"GetStrCode51", " Show \"r\", VtDcGetStr(51, 200, t)\r\n", 0, "r -7\n", ""},
        {"GetStrTooSmall",
            " id = VtDcAddCol(\"c\"): r = VtDcAddStr(id, 1, 0, \"abcdefghijklmnopqrst\"): r = VtDcSet(50, 0)\r\n"
            " t = Space(4): Show \"r\", VtDcGetStr(200, 200, t): ShowText \"t\", t\r\n",
            0, "r -7\nt [    ]\n", "too small"},
        // VtDcSelect and VtDcUnSelect
        {"SelectPlaceholder",
            " Show \"r\", VtDcSelect(\"Bar\", \"Foo\", 0): Show \"u\", VtDcUnSelect(\"Bar\", \"Foo\", 0)\r\n", 0,
            "r 0\nu 0\n", ""},
        {"SelectImageName",
            " n = VtWsCreate(8, 8, 72, IMC_GRAY): Show \"r\", VtDcSelect(\"Image\", \"FrameVal\", 0): Show \"f\", "
            "VtDcUpdate(DC_FETCH)\r\n"
            " r = VtDcGet(101, 0, n): Show \"columns\", n\r\n",
            0, "r 0\nf 0\ncolumns 1\n", ""},
        {"SelectUserWithoutColon", " Show \"r\", VtDcSelect(\"UserDefModuleID\", \"x\", 0)\r\n", 0, "r -7\n",
            "name:expression"},
        {"SelectUserWithColon", " Show \"r\", VtDcSelect(\"UserDefModuleID\", \"x:1+1\", 0)\r\n", 0, "r 0\n", ""},
        {"SelectWithRows", " id = Table3(): Show \"r\", VtDcSelect(\"Image\", \"Name\", 0)\r\n", 0, "r -9\n",
            "the table holds rows"},
        {"UnSelectWithRows", " id = Table3(): Show \"r\", VtDcUnSelect(\"<all>\", \"\", 0)\r\n", 0, "r -9\n",
            "the table holds rows"},
        {"UnSelectAllKeepsUserColumns",
            " id = VtDcAddCol(\"c1\"): r = VtDcSelect(\"Image\", \"Name\", 0): r = VtDcUnSelect(\"<all>\", \"\", 0)\r\n"
            " r = VtDcGet(108, 0, n): Show \"user\", n\r\n",
            0, "user 1\n", ""},
        // VtDcUpdate
        {"UpdateModes",
            " id = Table3(): Show \"fetch\", VtDcUpdate(DC_FETCH): Show \"last\", VtDcUpdate(DC_RESETLAST)\r\n"
            " r = VtDcGet(102, 0, n): Show \"blocks\", n: Show \"reset\", VtDcUpdate(DC_RESET)\r\n"
            " r = VtDcGet(100, -1, n): Show \"rows\", n\r\n",
            0, "fetch 0\nlast 0\nblocks 1\nreset 0\nrows 0\n", ""},
        {"UpdateMode3", " Show \"r\", VtDcUpdate(3)\r\n", 0, "r -7\n", "mode 3"},
        // VtDcAddCol, VtDcAddSng, VtDcAddStr, VtDcDeleteCol
        {"AddColIds", " Show \"a\", VtDcAddCol(\"a\"): Show \"b\", VtDcAddCol(\"b\")\r\n", 0, "a 1\nb 2\n", ""},
        {"AddColNoName", " Show \"r\", VtDcAddCol(\"\")\r\n", 0, "r -7\n", "no name"},
        {"AddColWithRows",
            " id = Table3(): Show \"r\", VtDcAddCol(\"d\"): r = VtDcGet(100, -1, n): Show \"rows\", n\r\n", 0,
            "r -9\nrows 3\n", "the table holds rows"},
        {"AddSngExtendsTheBlock",
            " id = VtDcAddCol(\"c\"): v(0) = 1: v(1) = 2: r = VtDcAddSng(id, 1, 2, v(0))\r\n"
            " Show \"r\", VtDcAddSng(id, 0, 4, v(0)): r = VtDcGet(100, 0, n): Show \"rows\", n\r\n"
            " r = VtDcGet(102, 0, n): Show \"blocks\", n\r\n",
            0, "r 0\nrows 4\nblocks 1\n", ""},
        {"AddSngNewBlock",
            " id = Table3(): Show \"r\", VtDcAddSng(id, 1, 2, v(0)): r = VtDcGet(102, 0, n): Show \"blocks\", n\r\n", 0,
            "r 0\nblocks 2\n", ""},
        {"AddSngCount0", " id = VtDcAddCol(\"c\"): Show \"r\", VtDcAddSng(id, 1, 0, v(0))\r\n", 0, "r -7\n",
            "not above 0"},
        {"AddSngUnknownColumn", " Show \"r\", VtDcAddSng(77, 1, 1, v(0))\r\n", 0, "r -7\n", "identifier 77"},
        {"AddSngTooFewValues", " id = VtDcAddCol(\"c\"): Show \"r\", VtDcAddSng(id, 1, 4, s)\r\n", 0, "r -7\n", ""},
        {"AddStr",
            " id = VtDcAddCol(\"c\"): Show \"r\", VtDcAddStr(id, 1, 0, \"hello\"): r = VtDcSet(50, 0)\r\n"
            " r = VtDcGetStr(200, 200, t): ShowText \"t\", t: r = VtDcGet(104, 0, n): Show \"kind\", n\r\n",
            0, "r 0\nt [hello]\nkind 8197\n", ""},
        {"AddStrLong",
            " id = VtDcAddCol(\"c\"): r = VtDcAddStr(id, 1, 0, String$(300, \"x\")): r = VtDcSet(50, 0)\r\n"
            " t = Space(400): Show \"length\", VtDcGetStr(200, 400, t)\r\n",
            0, "length 128\n", ""},
        {"AddStrUnknownColumn", " Show \"r\", VtDcAddStr(77, 1, 0, \"x\")\r\n", 0, "r -7\n", "identifier 77"},
        {"DeleteCol",
            " id = VtDcAddCol(\"c\"): Show \"r\", VtDcDeleteCol(id): r = VtDcGet(108, 0, n): Show \"user\", n\r\n", 0,
            "r 0\nuser 0\n", ""},
        {"DeleteColUnknown", " Show \"r\", VtDcDeleteCol(5)\r\n", 0, "r -7\n", "identifier 5"},
        // VtDcSetVarName, VtDcSetStr, VtDcMeasList, VtDcCreateChart
        {"SetVarName", " Show \"r\", VtDcSetVarName(\"Bar\", \"Foo\", 0, \"v\")\r\n", 0, "r 0\n", ""},
        {"SetStrLogName", " Show \"r\", VtDcSetStr(DC_LOG_NAME, \"/tmp/log.txt\")\r\n", 0, "r 0\n", ""},
        {"SetStrCode17", " Show \"r\", VtDcSetStr(17, \"x\")\r\n", 0, "r -7\n", "code 17"},
        {"MeasListMode2", " Show \"r\", VtDcMeasList(2, \"x.dcl\")\r\n", 0, "r -7\n", "mode 2"},
        {"MeasListMissingFile", " Show \"r\", VtDcMeasList(DC_LOAD, \"/nonexistent/none.dcl\")\r\n", 0, "r -7\n",
            "cannot be opened"},
        {"MeasListNoName", " Show \"r\", VtDcMeasList(DC_SAVE, \"\")\r\n", 0, "r -7\n", "no file"},
        {"CreateChartType3", " Show \"r\", VtDcCreateChart(3)\r\n", 0, "r -7\n", "type 3"},
    };
    // kHead holds whole functions and kPrelude bare statements, so they are handed over
    // separately: a BASIC function cannot stand inside the procedure in which the Dim lines and a
    // case body run.
    macro_cases::expectCases(cases, kHead, kPrelude);
}

} // namespace
} // namespace dcmacrotest

namespace dcmacrotest {
namespace {

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison in the caller.
std::string readFile(const std::string& path)
{
    // Binary mode keeps each "\r\n" as it is on disk, which the comparisons and the count of line
    // ends depend on.
    std::ifstream in(path, std::ios::binary);
    // The stream buffer iterator hands over blanks and line ends too; a formatted read would skip
    // the padding that the test checks.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes padding as a number, so that the expected cell widths can be added up in the test.
std::string blanks(size_t n)
{
    // The parentheses choose the constructor with a count and a character; braces would ask for a
    // list of characters.
    return std::string(n, ' ');
}

// A single macro makes all the saves, because the append and the last, refused save are judged by
// what they leave in the same data file.
TEST(DcMacro, SaveDataWritesTheTableAsTheGridWritesIt)
{
    // mkdtemp writes the chosen name over the six X, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/vtdata-save-XXXXXX";
    // Stops the test here, since both paths below are built from the folder's name.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string data = std::string(folder) + "/data.txt", stats = std::string(folder) + "/stats.txt";
    // This macro is written out in full and does without kPrelude, so it declares id itself. The
    // order counts: the table is reset after the other saves, and the last call then aims at the
    // data file with an empty table.
    const batch_run::Outcome o = batch_run::runMacro("Main",
        kHead
            + "Sub Main()\r\n Dim id As Long\r\n id = Table3()\r\n"
              " Show \"data\", VtDcSaveData(\""
            + data + "\", S_Y_AXIS + S_X_AXIS)\r\n Show \"append\", VtDcSaveData(\"" + data
            + "\", S_APPEND + S_X_AXIS)\r\n Show \"stats\", VtDcSaveData(\"" + stats
            + "\", S_STATS + S_Y_AXIS + S_X_AXIS)\r\n"
              " Show \"clipboard\", VtDcSaveData(\"\", S_CLIPBOARD)\r\n"
              " Show \"empty\", VtDcUpdate(DC_RESET): Show \"r\", VtDcSaveData(\""
            + data + "\", 0)\r\nEnd Sub\r\n");
    // The 0 after "empty" is the answer of the reset; the -2 after it belongs to the save that
    // finds no rows. The clipboard is refused with -5 although the table still has rows then.
    EXPECT_EQ(o.out, "data 0\nappend 0\nstats 0\nclipboard -5\nempty 0\nr -2\n") << o.err;
    // The reason for the -5 of the clipboard call.
    EXPECT_NE(o.err.find("the table can be saved to a file only"), std::string::npos) << o.err;
    // The reason for the -2 of the save after the reset.
    EXPECT_NE(o.err.find("the table holds no rows"), std::string::npos) << o.err;
    // Row titles of 10 characters (row and block numbers), cells of 15; the
    // caption is "行:" and "ﾌﾞﾛｯｸ:" without the last colon, the column's
    // title its header on one line.
    const std::string rows = " " + std::string("    1:  1") + "\t" + blanks(12) + "1.5\r\n" + " " + "    2:  1" + "\t"
        + blanks(12) + "2.5\r\n" + " " + "    3:  1" + "\t" + blanks(14) + "4\r\n";
    // The widths count characters, not bytes: 3 blanks and the 7 characters of the caption make
    // 10, and 12 blanks and " c1" make 15. The blank before c1 stands for the line break with
    // which the header begins, as GetStrHeader reads it.
    const std::string titles = blanks(3) + "行:ﾌﾞﾛｯｸ" + "\t" + blanks(12) + " c1\r\n";
    // The appended part follows an empty line and has row titles but no column titles, because
    // that call leaves out S_Y_AXIS. The comparison covers the whole file, so it also shows that
    // the refused save with flags 0 did not empty or change it.
    EXPECT_EQ(readFile(data), titles + rows + "\r\n" + rows);
    const std::string s = readFile(stats);
    // rfind with position 0 can match at the very start alone, so 0 means that the file begins
    // with this text. The row titles are 12 characters wide here, 9 blanks and 3 characters, and
    // the first statistic is the minimum 1.5.
    EXPECT_EQ(
        s.rfind(blanks(12) + "\t" + blanks(12) + " c1\r\n" + blanks(9) + "最小値\t" + blanks(12) + "1.5\r\n", 0), 0u)
        << s;
    // One title line and seven lines below it, as many as the values that code 105 delivers.
    EXPECT_EQ(batch_run::occurrences(s, "\r\n"), 8u);
    // The files go first, because rmdir removes a folder only when it is empty.
    std::remove(data.c_str());
    std::remove(stats.c_str());
    rmdir(folder);
}

} // namespace
} // namespace dcmacrotest

namespace dcmacrotest {
namespace {

// The load is tried with two columns already selected. A list refused after the old selection had
// been cleared would show fewer than 2 columns at the end.
TEST(DcMacro, ARefusedMeasurementListKeepsTheColumns)
{
    char folder[] = "/tmp/vtdata-refused-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // The first file's content has zero bytes, so it is built with its length of 12; without the
    // length the string would end at the first zero. As it has no entries, its version alone is
    // the ground for refusing it.
    const std::string newer = std::string(folder) + "/newer.dcl", foreign = std::string(folder) + "/foreign.dcl";
    // The magic 0x78991499, version 2, no entries; and a text file.
    std::ofstream(newer, std::ios::binary) << std::string("\x99\x14\x99\x78\x02\x00\x00\x00\x00\x00\x00\x00", 12);
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before a macro opens the file.
    std::ofstream(foreign, std::ios::binary) << "columns: Name, FrameVal\r\n";
    // Two columns of the image information before the load, and after it.
    const std::string before
        = " n = VtWsCreate(8, 8, 72, IMC_GRAY)\r\n"
          " r = VtDcSelect(\"Image\", \"Name\", 0): r = VtDcSelect(\"Image\", \"FrameVal\", 0)\r\n";
    // The fetch and the count come after the load's answer has been printed, because both write to
    // r. n, which took the answer of VtWsCreate, is used again for the number of columns.
    const std::string after = " r = VtDcUpdate(DC_FETCH): r = VtDcGet(101, 0, n): Show \"columns\", n\r\n";
    // The macro texts need names of their own: the cases below keep the pointers from c_str(),
    // which would dangle if the strings were temporaries.
    const std::string newerCase = before + " Show \"r\", VtDcMeasList(DC_LOAD, \"" + newer + "\")\r\n" + after;
    const std::string foreignCase = before + " Show \"r\", VtDcMeasList(DC_LOAD, \"" + foreign + "\")\r\n" + after;
    // Both loads answer -7, so the two refusals differ in their words on the error output alone.
    const macro_cases::Case cases[] = {
        {"Newer", newerCase.c_str(), 0, "r -7\ncolumns 2\n", "newer than the program version"},
        {"Foreign", foreignCase.c_str(), 0, "r -7\ncolumns 2\n", "not a Data Collector Measurements file"},
    };
    macro_cases::expectCases(cases, kHead, kPrelude);
    // The macros open these files while the cases run, so they are removed only after expectCases
    // has returned.
    std::remove(newer.c_str());
    std::remove(foreign.c_str());
    rmdir(folder);
}

} // namespace
} // namespace dcmacrotest
