// The macro language's library as a batch run meets it: VTWIN32 --headless
// -S FILE -M Main with Empty, Null, vbCrLf, Print zones and Tab, and a
// Write # / Input # round trip through a file; standard output holds what
// the language's rules print.
#include "file_text.h"
#include "test_paths.h"

#include <vttest/serving_run.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Spells out runs of padding in the expected text, so the column arithmetic shows as a number. The
// parentheses matter: braces would select the constructor taking a list of characters.
std::string sp(size_t n)
{
    return std::string(n, ' ');
}

// One macro prints every result, and its whole output is compared at once. The file is written,
// read back as raw lines, then reopened so that Input # starts again at the first record.
TEST(MacroLanguageBatch, emptyNullConstantsPrintZonesAndAWriteInputRoundTrip)
{
    const char* root = std::getenv("VT_TEST_ROOT");
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path dir
        = fs::path(root ? root : fs::temp_directory_path().string()) / ("language-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "language.vtm";
    const fs::path data = dir / "values.txt";
    // The temporary stream closes at the end of this statement, so the macro is completely on disk
    // before the program starts.
    std::ofstream(script, std::ios::binary)
        << "Sub Main()\r\n"
           " Dim v, n, f As Integer, line As String, e\r\n"
           " Dim s As String, k As Long, d As Double, b As Boolean, t As Date\r\n"
           " Dim s2 As String, k2 As Long, d2 As Double, b2 As Boolean, t2 As Date, n2, e2\r\n"
           " Print IsEmpty(v); VarType(v); v + 1; \"[\" & v & \"]\"\r\n"
           " n = Null\r\n"
           " Print IsNull(n); VarType(n); TypeName(n); IsNull(n + 1); \"a\" & n & \"b\"\r\n"
           " If n Then Print \"then\" Else Print \"else\"\r\n"
           " Print \"one\" & vbCrLf & \"two\"\r\n"
           " Print \"a\", \"b\"; Tab(20); \"c\"\r\n"
           " Print 1; -2, 3\r\n"
           " Print Str(0.5); Val(\"&H1F\"); Replace(\"a-b-c\", \"-\", \"+\", 3)\r\n"
           " s = \"comma, inside\": k = -40000: d = 12.5: b = True\r\n"
           " t = DateSerial(2024, 2, 29) + TimeSerial(13, 5, 0)\r\n"
           " f = FreeFile\r\n"
           " Open \""
        << data.string()
        << "\" For Output As #f\r\n"
           " Write #f, s, k, d, b, t, n, e\r\n"
           " Print #f, \"x\", \"y\"\r\n"
           " Close #f\r\n"
           " Open \""
        << data.string()
        << "\" For Input As #f\r\n"
           " Line Input #f, line\r\n"
           " Print line\r\n"
           " Line Input #f, line\r\n"
           " Print \"[\" & line & \"]\"\r\n"
           " Close #f\r\n"
           " Open \""
        << data.string()
        << "\" For Input As #f\r\n"
           " Input #f, s2, k2, d2, b2, t2, n2, e2\r\n"
           " Close #f\r\n"
           " Print s2 = s; k2 = k; d2 = d; b2 = b; t2 = t; IsNull(n2); IsEmpty(e2)\r\n"
           "End Sub\r\n";
    const fs::path errors = dir / "stderr.txt";
    // Starts as a failure, so a status that is never set cannot pass for 0.
    int status = -1;
    const std::string out = vttest::runServing("'" + testBinaryFolder() + "VTWIN32' --headless -S '" + script.string()
            + "' -M Main 2>'" + errors.string() + "'",
        60, &status);
    EXPECT_EQ(status, 0) << readFile(errors.string());
    // Print zones are 14 columns wide: "a" and 13 blanks put "b" in column 15, and Tab(20) leaves
    // 4 blanks before "c". After "-2" come its trailing blank, 8 to reach column 15 and the sign
    // place of 3, making 10. Replace starting at 3 drops "a-", giving "b+c". The Empty value
    // writes nothing after the last comma.
    EXPECT_EQ(out,
        "True 0  1 []\n"
        "True 1 NullTrueab\n"
        "else\n"
        "one\ntwo\n" // standard output ends its lines with \n alone
        "a" + sp(13)
            + "b" + sp(4)
            + "c\n"
              " 1 -2"
            + sp(10)
            + "3 \n"
              " .5 31 b+c\n"
              "\"comma, inside\",-40000,12.5,#TRUE#,#2024-02-29 13:05:00#,#NULL#,\n"
              "[x"
            + sp(13)
            + "y]\n"
              "TrueTrueTrueTrueTrueTrueTrue\n")
        << readFile(errors.string());
    // Removal comes last because the failure messages above read stderr.txt from this folder; with
    // the error code, a failed removal does not throw.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
