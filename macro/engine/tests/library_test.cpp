// The language's library as macros use it: Empty, Null and Nothing, the vb
// constants, Print with its zones, Tab and Spc, Write # and Input # round
// trips, Replace, Str and Val.  Each case is a small program and the output
// the language's rules give for it; an uncaught error adds
// "ERROR line: message".
#include "bapi.h"
#include "testhost.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Builds the runs of spaces the Print cases expect, so a column can be worked out as a sum instead
// of counted inside a literal. A print zone is 14 columns wide. After "a" the next zone starts 14
// - 1 = 13 spaces on, hence sp(13); after a text of 17 characters the next start is 28 columns in,
// hence sp(11). A count of zero gives an empty string.
std::string sp(size_t n)
{
    // The parentheses matter: in braces the two values would be taken as a list of characters, not
    // as a count and a filler.
    return std::string(n, ' ');
}

// One row of a table below. The rows are filled by position, so the order of the fields is part of
// every table: a field added anywhere but at the end shifts the meaning of the existing rows. The
// two pointers refer to string literals, which live as long as the process, so the copies that
// googletest makes of a row stay valid.
struct Case {
    // Becomes the last part of the test's name, so googletest accepts just letters, digits and
    // underscores here, and two rows of one table must not share a name.
    const char* name;
    const char* program; // a whole module, or the body of Sub Main
    // A std::string, unlike the other two fields, because some rows join literals with sp(). It is
    // the whole output, compared character by character: a number printed with ";" has a place for
    // its sign and a space after it, so Print 1; 2; -3 is expected as " 1  2 -3 " and a newline.
    // Two spaces between numbers are therefore no slip of the keyboard.
    std::string expected;
};

// Gives the path that programs open under the constant ScratchFile. The path is the same for the
// whole life of a process, so cases run one after another share the file, and run() removes it
// between them. The process id keeps two test processes that run at the same time from writing to
// one file. The folder is not created here and has to exist.
std::string scratchFile()
{
    // The variable lets whoever starts the tests choose the folder; getenv gives a null pointer
    // when it is not set.
    const char* root = std::getenv("VT_TEST_ROOT");
    // The null test has to come before the path is made, since a path can't be built from a null
    // pointer. Without the variable the system's folder for temporary files is used; that call
    // throws if there is no such folder, which fails the test at hand.
    fs::path dir = root ? fs::path(root) : fs::temp_directory_path();
    // Process 4711 with the folder /tmp gets /tmp/library_test_4711.txt, for example.
    return (dir / ("library_test_" + std::to_string(getpid()) + ".txt")).string();
}

// Runs Main of the program; its output, a MsgBox as "[MsgBox buttons] text"
// answered with Yes, and an uncaught error.
std::string run(const std::string& program)
{
    // A new host for each call gives each program its own engine and its own output text, so a
    // case can be run alone or in any order. The options are left at their defaults.
    // WrittenDialogs is the form in which a MsgBox shows up in the output without its title, as
    // "[MsgBox 36] Go on?" in msgbox_buttons_and_answers, where 36 is vbYesNo + vbQuestion, 4 +
    // 32.
    TestHost host({}, TestHost::WrittenDialogs);
    vtbeng::Engine& engine = host.engine;
    // A reference, not a copy: the text that the program prints and the LOAD or ERROR line added
    // below land in the same string, in the order in which they happen.
    std::string& out = host.out;
    // Kept in a variable because the same path is needed twice, for the program's constant and for
    // the removal at the end.
    const std::string path = scratchFile();
    // Registered before the module is loaded, so that a program can write Open ScratchFile without
    // knowing the folder or the process id.
    engine.registerConstant("ScratchFile", vtbeng::Variant::fromString(path));
    // A copy, because the wrapping below changes the text, while the caller still shows the
    // program as written when a case fails.
    std::string text = program;
    // A plain search for the words, with upper and lower case as they stand: a program that
    // declares its own procedures has to spell "Sub Main" this way to be taken as a whole module.
    // A body with these words in a string or a remark would not be wrapped. The newline before
    // "End Sub" is needed because the bodies in the tables end without one; otherwise the last
    // statement and "End Sub" would share a line.
    if (text.find("Sub Main") == std::string::npos)
        text = "Sub Main()\n" + text + "\nEnd Sub\n";
    // Main is run after a successful load and not otherwise, so a program gives at most one of the
    // two lines. A program that doesn't load fails its case through the "LOAD" text instead of
    // stopping the test run. What was printed before a run-time error stays in front of the error:
    // val_of_a_number_too_large_is_an_overflow expects " 0 " from its first Print and then "ERROR
    // 3: Overflow".
    if (engine.loadModule("m", text) != vtbeng::Status::Ok)
        out += "LOAD " + engine.lastError().text() + "\n";
    else if (engine.run("Main") != vtbeng::Status::Ok)
        out += "ERROR " + std::to_string(engine.lastError().line) + ": " + engine.lastError().message + "\n";
    // The overload with an error code doesn't throw. Many cases create no file, and there is then
    // nothing to remove, which must not count against them.
    std::error_code ec;
    // Removed after failed runs too, so the next case can't read what this one left. Some programs
    // stop before they close the file, such as input_past_the_end_is_an_error; a POSIX system lets
    // a file be removed while it is open.
    fs::remove(path, ec);
    // Since out is a reference into host, this copies the text before host is destroyed at the end
    // of the function.
    return out;
}

// The fixture holds no state; it ties the tables below to the one test body. Each
// INSTANTIATE_TEST_SUITE_P adds its rows under its own prefix, so a new group of cases needs a
// table and no new test code.
class Library : public ::testing::TestWithParam<Case> { };

// Runs once for each row of each table. The full name joins prefix, fixture, test and row, as in
// Print/Library.printsWhatTheLanguageGives/tab_and_spc, and can be given to --gtest_filter to run
// one case.
TEST_P(Library, printsWhatTheLanguageGives)
{
    EXPECT_EQ(run(GetParam().program), GetParam().expected) << GetParam().program;
}

// Handed to each INSTANTIATE_TEST_SUITE_P as the maker of names. Without it googletest numbers the
// rows, and a row inserted in the middle would rename those after it.
std::string libraryCaseName(const ::testing::TestParamInfo<Case>& i)
{
    return i.param.name;
}

// ---- Empty, Null, Nothing

INSTANTIATE_TEST_SUITE_P(EmptyNullNothing, Library,
    ::testing::Values(Case {"uninitialised_variant_is_empty",
                          "Dim v\n"
                          "Print VarType(v); TypeName(v); IsEmpty(v); IsNull(v)\n"
                          "Print v\n"
                          "Print v + 1; v & \"x\"; Len(v)\n"
                          "Print v = 0; v = \"\"; IsEmpty(Empty); VarType(Empty)",
                          " 0 EmptyTrueFalse\n\n 1 x 0 \nTrueTrueTrue 0 \n"},
        Case {"null_propagates_through_operators",
            "Dim v\n"
            "v = Null\n"
            "Print VarType(v); TypeName(v); IsNull(v); IsEmpty(v)\n"
            "Print v + 1; \"|\"; v * 2; \"|\"; -v; \"|\"; \"a\" & v & \"b\"\n"
            "Print IsNull(v = 1); IsNull(v <> v); IsNull(Not v); IsNull(v & v); IsNull(v Like \"a\"); IsNull(Null / "
            "0)\n"
            "Print IsNull(Int(v)); IsNull(Fix(v)); IsNull(Abs(v)); IsNull(Round(v, 2)); IsNull(CVar(v))",
            " 1 NullTrueFalse\nNull|Null|Null|ab\nTrueTrueTrueTrueTrueTrue\nTrueTrueTrueTrueTrue\n"},
        Case {"null_condition_is_not_met",
            "Dim v\n"
            "v = Null\n"
            "If v Then Print \"then\" Else Print \"else\"\n"
            "If Not v Then Print \"then\" Else Print \"else\"\n"
            "If v = 1 Then Print \"equal\" Else Print \"not equal\"\n"
            "Select Case v\n"
            "Case 1: Print \"one\"\n"
            "Case Else: Print \"other\"\n"
            "End Select\n"
            "Print IIf(v, \"yes\", \"no\")",
            "else\nelse\nnot equal\nother\nno\n"},
        Case {"null_logic_has_three_values",
            "Dim n\n"
            "n = Null\n"
            "Print False And n; True Or n; n Imp True; False Imp n\n"
            "Print IsNull(True And n); IsNull(False Or n); IsNull(n Xor True); IsNull(n Eqv n); IsNull(True Imp n)\n"
            "Print 0 And n; -1 Or n",
            "FalseTrueTrueTrue\nTrueTrueTrueTrueTrue\n 0 -1 \n"},
        Case {"null_in_arrays_and_arguments",
            "Function Show(x) As String\n"
            " Show = TypeName(x)\n"
            "End Function\n"
            "Sub Main()\n"
            " Dim a(2)\n"
            " a(0) = Null\n"
            " Print IsNull(a(0)); IsEmpty(a(1)); Show(a(0)); Show(a(1)); Show(Null)\n"
            "End Sub\n",
            "TrueTrueNullEmptyNull\n"},
        Case {"null_given_to_a_typed_variable_is_an_error",
            "On Error Resume Next\n"
            "Dim i As Long, s As String, b As Boolean, v\n"
            "v = Null\n"
            "i = v\n"
            "Print Err.Number; Err.Description\n"
            "Err.Clear\n"
            "s = v\n"
            "Print Err.Number\n"
            "Err.Clear\n"
            "b = v\n"
            "Print Err.Number\n"
            "Err.Clear\n"
            "s = CStr(v)\n"
            "Print Err.Number\n"
            "Err.Clear\n"
            "Dim c As Currency\n"
            "c = v\n"
            "Print Err.Number",
            " 94 Invalid use of Null\n 94 \n 94 \n 94 \n 94 \n"},
        Case {"null_to_a_long_stops_at_its_line",
            "Dim i As Long\n"
            "i = Null",
            "ERROR 3: Invalid use of Null\n"},
        Case {"nothing_is_an_empty_object_reference",
            "Dim o\n"
            "Set o = Nothing\n"
            "Print TypeName(o); VarType(o); IsObject(o); o Is Nothing; IsEmpty(o); IsObject(Empty); IsNull(o)",
            "Nothing 9 TrueTrueFalseFalseFalse\n"}),
    libraryCaseName);

// ---- constants

INSTANTIATE_TEST_SUITE_P(Constants, Library,
    ::testing::Values(
        Case {"strings",
            "Print Asc(vbCr); Asc(vbLf); Len(vbCrLf); Len(vbNewLine); Asc(vbTab); Asc(vbBack); Asc(vbFormFeed); "
            "Asc(vbVerticalTab); Asc(vbNullChar); Len(vbNullString)\n"
            "Print vbCrLf = Chr(13) & Chr(10); vbNewLine = vbCrLf; VarType(vbTab)",
            " 13  10  2  2  9  8  12  11  0  0 \nTrueTrue 8 \n"},
        Case {"msgbox_buttons_and_answers",
            "Print vbOKOnly; vbOKCancel; vbAbortRetryIgnore; vbYesNoCancel; vbYesNo; vbRetryCancel\n"
            "Print vbCritical; vbQuestion; vbExclamation; vbInformation\n"
            "Print vbDefaultButton1; vbDefaultButton2; vbDefaultButton3; vbDefaultButton4; vbApplicationModal; "
            "vbSystemModal\n"
            "Print vbOK; vbCancel; vbAbort; vbRetry; vbIgnore; vbYes; vbNo\n"
            "If MsgBox(\"Go on?\", vbYesNo + vbQuestion) = vbYes Then Print \"yes\"",
            " 0  1  2  3  4  5 \n 16  32  48  64 \n 0  256  512  768  0  4096 \n 1  2  3  4  5  6  7 \n"
            "[MsgBox 36] Go on?\nyes\n"},
        Case {"colours_are_bbggrr",
            "Print Hex(vbBlack); \" \"; Hex(vbRed); \" \"; Hex(vbGreen); \" \"; Hex(vbYellow); \" \"; Hex(vbBlue); \" "
            "\"; "
            "Hex(vbMagenta); \" \"; Hex(vbCyan); \" \"; Hex(vbWhite)",
            "0 FF FF00 FFFF FF0000 FF00FF FFFF00 FFFFFF\n"},
        Case {"key_codes",
            "Print vbKeyA; vbKeyZ; vbKey0; vbKey9; vbKeyF1; vbKeyF12; vbKeyF16\n"
            "Print vbKeyReturn; vbKeyEscape; vbKeySpace; vbKeyTab; vbKeyBack; vbKeyShift; vbKeyControl\n"
            "Print vbKeyLeft; vbKeyUp; vbKeyRight; vbKeyDown; vbKeyDelete; vbKeyInsert; vbKeyHome; vbKeyEnd; "
            "vbKeyPageUp; vbKeyPageDown",
            " 65  90  48  57  112  123  127 \n 13  27  32  9  8  16  17 \n 37  38  39  40  46  45  36  35  33  34 \n"},
        Case {"vartype_results_match_vartype",
            "Dim v\n"
            "Print vbEmpty; vbNull; vbInteger; vbLong; vbSingle; vbDouble; vbCurrency; vbDate; vbString; vbObject; "
            "vbError; vbBoolean; vbVariant; vbByte; vbArray\n"
            "Print VarType(v) = vbEmpty; VarType(Null) = vbNull; VarType(1) = vbInteger; VarType(1&) = vbLong; "
            "VarType(1.5) = vbDouble; VarType(\"s\") = vbString; VarType(True) = vbBoolean; VarType(Nothing) = "
            "vbObject",
            " 0  1  2  3  4  5  6  7  8  9  10  11  12  17  8192 \nTrueTrueTrueTrueTrueTrueTrueTrue\n"},
        Case {"compare_days_and_tristate",
            "Print vbBinaryCompare; vbTextCompare; vbUseSystemDayOfWeek; vbSunday; vbMonday; vbTuesday; vbWednesday; "
            "vbThursday; vbFriday; vbSaturday\n"
            "Print vbTrue; vbFalse; vbUseDefault; VarType(vbYes)\n"
            "Print InStr(1, \"aXb\", \"x\", vbTextCompare); StrComp(\"a\", \"A\", vbBinaryCompare)",
            " 0  1  0  1  2  3  4  5  6  7 \n-1  0 -2  3 \n 2  1 \n"},
        Case {"weekday_counts_from_the_first_day_given",
            "Dim d As Date\n"
            "d = DateSerial(2024, 3, 15)\n" // a Friday
            "Print Weekday(d); Weekday(d, vbSunday); Weekday(d, vbMonday); Weekday(d, vbFriday); "
            "Weekday(d, vbSaturday); Weekday(d, vbUseSystemDayOfWeek)",
            " 6  6  5  1  7  6 \n"},
        Case {"a_date_plus_days_is_a_date_and_two_dates_differ_by_days",
            "Dim a, b\n"
            "a = DateSerial(2024, 3, 15)\n"
            "b = 1\n"
            "Print VarType(DateSerial(2024, 3, 15) + 1) = vbDate; Day(DateSerial(2024, 3, 15) + 1); "
            "VarType(DateSerial(2024, 3, 15) - DateSerial(2024, 3, 1)); DateSerial(2024, 3, 15) - DateSerial(2024, 3, "
            "1)\n"
            "Print VarType(b + a) = vbDate; VarType(a - b) = vbDate; VarType(a - a); a - a; Day(a - 14)",
            "True 16  5  14 \nTrueTrue 5  0  1 \n"},
        Case {"constants_in_constant_expressions",
            "Const Ask = vbYesNo Or vbQuestion\n"
            "Const Pair = \"a\" & vbTab & \"b\"\n"
            "Print Ask; Len(Pair)",
            " 36  3 \n"},
        Case {"a_macro_name_hides_a_constant",
            "Const vbTab = \"T\"\n"
            "Sub Main()\n"
            " Dim vbCr\n"
            " vbCr = 5\n"
            " Print vbTab; vbCr; Len(vbLf)\n"
            "End Sub\n",
            "T 5  1 \n"}),
    libraryCaseName);

// ---- Print: separators, zones, Tab and Spc

INSTANTIATE_TEST_SUITE_P(Print, Library,
    ::testing::Values(Case {"numbers_have_a_sign_space_and_a_space_after",
                          "Print 1; 2; -3\n"
                          "Print -2.5; True; \"s\"\n"
                          "Print 4 / 3; CSng(4) / 3; 1E+20; 123456789012345#",
                          " 1  2 -3 \n-2.5 Trues\n 1.33333333333333  1.333333  1E+20  123456789012345 \n"},
        Case {"comma_moves_to_the_next_zone_of_14",
            "Print \"a\", \"b\", \"c\"\n"
            "Print 1, 2\n"
            "Print , \"x\"\n"
            "Print \"12345678901234567\", \"y\"",
            "a" + sp(13) + "b" + sp(13) + "c\n" + " 1" + sp(13) + "2 \n" + sp(14) + "x\n" + "12345678901234567" + sp(11)
                + "y\n"},
        Case {"semicolon_at_the_end_keeps_the_line",
            "Print \"abc\";\n"
            "Print \"d\",\n"
            "Print \"e\"",
            "abcd" + sp(10) + "e\n"},
        Case {"zones_count_from_the_last_line_end", "Print \"a\" & vbLf & \"bc\", \"d\"", "a\nbc" + sp(12) + "d\n"},
        Case {"tab_and_spc",
            "Print Tab(5); \"x\"; Tab(8); \"y\"\n"
            "Print \"abcdef\"; Tab(3); \"x\"\n"
            "Print \"a\"; Spc(3); \"b\"; Tab; \"c\"",
            sp(4) + "x  y\nabcdef\n  x\na   b" + sp(9) + "c\n"},
        Case {"print_to_a_file_has_the_same_zones_and_spaces",
            "Dim f As Integer, line As String\n"
            "f = FreeFile\n"
            "Open ScratchFile For Output As #f\n"
            "Print #f, \"a\", \"b\"\n"
            "Print #f, 1; 2; Tab(10); \"t\"; Spc(2); \"s\"\n"
            "Close #f\n"
            "Open ScratchFile For Input As #f\n"
            "Do While Not EOF(f)\n"
            " Line Input #f, line\n"
            " Print \"[\"; line; \"]\"\n"
            "Loop\n"
            "Close #f",
            "[a" + sp(13) + "b]\n[ 1  2    t  s]\n"}),
    libraryCaseName);

// ---- Write # and Input #

INSTANTIATE_TEST_SUITE_P(WriteInput, Library,
    ::testing::Values(Case {"write_quotes_strings_and_marks_booleans_dates_and_null",
                          "Dim f As Integer, line As String, e\n"
                          "f = FreeFile\n"
                          "Open ScratchFile For Output As #f\n"
                          "Write #f, \"a, b\", 42, -1.5, True, False, Null, e, \"x\"\n"
                          "Write #f, DateSerial(2024, 3, 15), TimeSerial(10, 20, 30), DateSerial(2024, 3, 15) + "
                          "TimeSerial(10, 20, 30)\n"
                          "Write #f\n"
                          "Write #f, 1E+20, 2.5E-07, CSng(2.25)\n"
                          "Close #f\n"
                          "Open ScratchFile For Input As #f\n"
                          "Do While Not EOF(f)\n"
                          " Line Input #f, line\n"
                          " Print \"[\"; line; \"]\"\n"
                          "Loop\n"
                          "Close #f",
                          "[\"a, b\",42,-1.5,#TRUE#,#FALSE#,#NULL#,,\"x\"]\n"
                          "[#2024-03-15#,#10:20:30#,#2024-03-15 10:20:30#]\n"
                          "[]\n"
                          "[1E+20,2.5E-07,2.25]\n"},
        Case {"input_reads_what_write_wrote_into_typed_variables",
            "Dim f As Integer, e, s As String, n As Long, d As Double, b As Boolean, c As Boolean, v, w, t As String\n"
            "Dim dt As Date, tm As Date, both As Date, big As Double, small As Double, sg As Single, blank\n"
            "f = FreeFile\n"
            "Open ScratchFile For Output As #f\n"
            "Write #f, \"a, b\", 42, -1.5, True, False, Null, e, \"x\"\n"
            "Write #f, DateSerial(2024, 3, 15), TimeSerial(10, 20, 30), DateSerial(2024, 3, 15) + TimeSerial(10, 20, "
            "30)\n"
            "Write #f\n"
            "Write #f, 1E+20, 2.5E-07, CSng(2.25)\n"
            "Close #f\n"
            "Open ScratchFile For Input As #f\n"
            "Input #f, s, n, d, b, c, v, w, t\n"
            "Input #f, dt, tm, both\n"
            "Input #f, blank\n"
            "Input #f, big, small, sg\n"
            "Print EOF(f)\n"
            "Close #f\n"
            "Print s; \"|\"; n; \"|\"; d; \"|\"; b; \"|\"; c; \"|\"; IsNull(v); \"|\"; IsEmpty(w); \"|\"; t\n"
            "Print Year(dt); Month(dt); Day(dt); Hour(tm); Minute(tm); Second(tm); Day(both); Hour(both); "
            "Minute(both); "
            "VarType(dt) = vbDate\n"
            "Print IsEmpty(blank); big = 1E+20; small = 2.5E-07; sg",
            "True\na, b| 42 |-1.5 |True|False|True|True|x\n 2024  3  15  10  20  30  15  10  20 True\nTrueTrueTrue "
            "2.25 \n"},
        Case {"input_fields_across_lines_and_quoted_commas",
            "Dim f As Integer, a, b, c, d, s As String, n As Long, p, q, w\n"
            "f = FreeFile\n"
            "Open ScratchFile For Output As #f\n"
            "Print #f, \"1, 2.5 ,3\"\n"
            "Print #f, \"  4\"\n"
            "Print #f, \"\"\"x, y\"\",  -7\"\n"
            "Print #f, \"plain text, \"\"q\"\", True\"\n"
            "Close #f\n"
            "Open ScratchFile For Input As #f\n"
            "Input #f, a, b, c, d, s, n, p, q, w\n"
            "Close #f\n"
            "Print a; b; c; d; \"|\"; s; \"|\"; n; \"|\"; p; \"|\"; q; \"|\"; TypeName(w); w",
            " 1  2.5  3  4 |x, y|-7 |plain text|q|StringTrue\n"},
        Case {"round_trip_of_mixed_values",
            "Function Same(a, b) As Boolean\n"
            " If IsNull(a) Or IsNull(b) Then Same = IsNull(a) And IsNull(b) Else Same = (a = b)\n"
            "End Function\n"
            "Sub Main()\n"
            " Dim vals(7), back, k As Integer, f As Integer\n"
            " Dim s As String, i As Integer, l As Long, g As Single, d As Double, b As Boolean, t As Date\n"
            " Dim s2 As String, i2 As Integer, l2 As Long, g2 As Single, d2 As Double, b2 As Boolean, t2 As Date\n"
            " vals(0) = \"text, with a comma\": vals(1) = 12345: vals(2) = -0.125: vals(3) = True\n"
            " vals(4) = DateSerial(1999, 12, 31): vals(5) = Null: vals(6) = 1E+100: vals(7) = \"\"\n"
            " s = \"say, \": i = -32768: l = 2147483647: g = 0.1: d = 1 / 3: b = False: t = DateSerial(2000, 2, 29)\n"
            " f = FreeFile\n"
            " Open ScratchFile For Output As #f\n"
            " Write #f, vals(0), vals(1), vals(2), vals(3), vals(4), vals(5), vals(6), vals(7)\n"
            " Write #f, s, i, l, g, d, b, t\n"
            " Close #f\n"
            " Open ScratchFile For Input As #f\n"
            " For k = 0 To 7\n"
            "  Input #f, back\n"
            "  Print Same(back, vals(k));\n"
            " Next\n"
            " Print\n"
            " Input #f, s2, i2, l2, g2, d2, b2, t2\n"
            " Close #f\n"
            " Print s2 = s; i2 = i; l2 = l; g2 = g; Abs(d2 - d) < 1E-14; b2 = b; t2 = t\n"
            "End Sub\n",
            "TrueTrueTrueTrueTrueTrueTrueTrue\nTrueTrueTrueTrueTrueTrueTrue\n"},
        Case {"input_past_the_end_is_an_error",
            "Dim f As Integer, a, b\n"
            "f = FreeFile\n"
            "Open ScratchFile For Output As #f\n"
            "Write #f, 1\n"
            "Close #f\n"
            "Open ScratchFile For Input As #f\n"
            "Input #f, a, b",
            "ERROR 8: Input past end of file\n"},
        Case {"input_of_a_word_into_a_number_is_a_type_mismatch",
            "Dim f As Integer, n As Long\n"
            "f = FreeFile\n"
            "Open ScratchFile For Output As #f\n"
            "Print #f, \"seven\"\n"
            "Close #f\n"
            "Open ScratchFile For Input As #f\n"
            "Input #f, n",
            "ERROR 8: Type mismatch\n"}),
    libraryCaseName);

// ---- Replace, Str, Val, CStr

INSTANTIATE_TEST_SUITE_P(Strings, Library,
    ::testing::Values(Case {"replace_with_start_count_and_compare",
                          "Print Replace(\"aXbXc\", \"X\", \"-\")\n"
                          "Print Replace(\"aXbXcX\", \"X\", \"-\", 3)\n"
                          "Print Replace(\"aXbXcX\", \"X\", \"-\", 1, 2)\n"
                          "Print Replace(\"aXbxc\", \"x\", \"-\", 1, -1, vbTextCompare)\n"
                          "Print Replace(\"aXbxc\", \"x\", \"-\", 1, -1, vbBinaryCompare)\n"
                          "Print Replace(\"abab\", \"AB\", \"x\", 2, -1, 1)\n"
                          "Print \"[\"; Replace(\"abc\", \"\", \"-\"); \"][\"; Replace(\"abc\", \"b\", \"\"); \"][\"; "
                          "Replace(\"abc\", \"b\", \"-\", 5); \"][\"; Replace(\"\", \"a\", \"b\"); \"][\"; "
                          "Replace(\"abc\", \"b\", \"-\", 1, 0); "
                          "\"][\"; Replace(\"aaa\", \"aa\", \"b\"); \"]\"",
                          "a-b-c\nb-c-\na-b-cX\na-b-c\naXb-c\nbx\n[abc][ac][][][abc][ba]\n"},
        Case {"rgb_puts_red_in_the_lowest_byte_and_caps_each_part",
            "Print RGB(255, 0, 0); RGB(0, 255, 0); RGB(0, 0, 255); RGB(1, 2, 3); RGB(300, 0, 0); RGB(2.6, 0, 0)\n"
            "Print RGB(-1, 0, 0)",
            " 255  65280  16711680  197121  255  3 \nERROR 3: Invalid procedure call or argument\n"},
        Case {"val_of_a_number_too_large_is_an_overflow",
            "Print Val(\"1e-400\")\n"
            "Print Val(\"1e400\")",
            " 0 \nERROR 3: Overflow\n"},
        Case {"replace_with_a_bad_start_is_an_invalid_call", "Print Replace(\"abc\", \"b\", \"-\", 0)",
            "ERROR 2: Invalid procedure call or argument\n"},
        Case {"replace_of_null_is_an_invalid_use_of_null", "Print Replace(Null, \"a\", \"b\")",
            "ERROR 2: Invalid use of Null\n"},
        Case {"str_has_a_sign_place_and_no_zero_before_the_point",
            "Print \"[\" & Str(0.5) & \"][\" & Str(-0.5) & \"][\" & Str(123) & \"][\" & Str(-123) & \"][\" & Str(0) & "
            "\"]\"\n"
            "Print \"[\" & Str(1E+20) & \"][\" & Str(1.5E-07) & \"][\" & Str(2.25) & \"][\" & Str(CSng(0.25)) & \"][\" "
            "& "
            "Str(True) & \"]\"",
            "[ .5][-.5][ 123][-123][ 0]\n[ 1E+20][ 1.5E-07][ 2.25][ .25][True]\n"},
        Case {"val_reads_the_leading_number",
            "Print Val(\"  1 2 3\"); Val(\"&H1F\"); Val(\"&O17\"); Val(\"1e3\"); Val(\"12abc\"); Val(\"\"); "
            "Val(\".5\") * 4\n"
            "Print Val(\"-  3\"); Val(\"&HFFFF\"); Val(\"&H10000\"); Val(\"1.5.6\"); Val(\"1d2\"); Val(\"  "
            "-1.5e1xyz\")\n"
            "Print Val(\"abc\"); Val(\"1,000\"); Val(\"+5\"); Val(\"1e\"); Val(\"&hff\"); Val(vbTab & \"7\" & vbLf & "
            "\"8\")",
            " 123  31  15  1000  12  0  2 \n-3 -1  65536  1.5  100 -15 \n 0  1  5  1  255  78 \n"},
        Case {"cstr_keeps_15_digits_of_a_double_and_7_of_a_single",
            "Print CStr(1 / 3); \" \"; CStr(CSng(1) / 3); \" \"; CStr(0.1 + 0.2); \" \"; CStr(1 / 7)\n"
            "Print CStr(1E+15); \" \"; CStr(123456789012345#); \" \"; CStr(CSng(16777216)); \" \"; CStr(-1.5E-300)",
            "0.333333333333333 0.3333333 0.3 0.142857142857143\n1E+15 123456789012345 1.677722E+07 -1.5E-300\n"}),
    libraryCaseName);

// A German locale writes "1,5" from printf and reads "1.5" as 1 with
// strtod: number literals, Write #, Input #, Str, Val and Format keep the
// '.' whatever the locale.
TEST(LibraryLocale, numbersKeepThePointInACommaLocale)
{
    // With a null name setlocale reports the current setting and changes nothing. The text it
    // points to may be overwritten by the next setlocale call, so it has to be copied into a
    // string before the locale is switched.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // The same locale is spelled differently from system to system, so the second spelling is
    // tried when the first gives null. A call that fails leaves the locale as it was, so the skip,
    // which returns from the test at once, has nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale installed";
    // The engine is created, and the program loaded and run, while the comma locale is in force,
    // so number literals are tested as well as the functions. A comma as decimal sign would spoil
    // the file at once: 1.5 and -0.25 would be written as "1,5,-0,25", four fields instead of two.
    // Read back correctly, a + b is 1.25. Line Input # shows the raw text first, so a writer and a
    // reader that are wrong in the same way can't cancel out.
    const std::string out
        = run("Dim f As Integer, a As Double, b, line As String\n"
              "f = FreeFile\n"
              "Open ScratchFile For Output As #f\n"
              "Write #f, 1.5, -0.25\n"
              "Close #f\n"
              "Open ScratchFile For Input As #f\n"
              "Line Input #f, line\n"
              "Close #f\n"
              "Open ScratchFile For Input As #f\n"
              "Input #f, a, b\n"
              "Close #f\n"
              "Print line; \"|\"; a + b; \"|\"; Str(3.5); \"|\"; Val(\"2.75\"); \"|\"; Format(1234.5, \"#,##0.00\")");
    // The locale belongs to the whole process, so it is put back before the result is checked; the
    // tests that follow must not run with a decimal comma.
    std::setlocale(LC_NUMERIC, before.c_str());
    // Str gives text with a place for the sign and no space after it, hence " 3.5|", while the
    // numbers printed by ";" have a space on both sides. In the last field the comma is the
    // thousands separator that the format asks for and the point is the decimal sign.
    EXPECT_EQ(out, "1.5,-0.25| 1.25 | 3.5| 2.75 |1,234.50\n");
}

} // namespace
