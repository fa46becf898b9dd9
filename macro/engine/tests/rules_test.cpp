// Programs with the output the language's rules give: each case is a small
// macro and the text Visual Basic prints for it, worked out from the
// documented rules of the language (operator precedence and result types,
// banker's rounding of the conversions, the run-time error numbers and
// texts, ...), never copied from this engine's output.  One table per
// feature; a case without an expectation fails.
//
// Numbers are joined with & (CStr, no sign space) rather than printed with
// ";", so that each expectation depends only on the rule a case is about.
// A program without "Sub Main" is the body of one.
#include "bapi.h"
#include "testhost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// One row of a table: a program and the text it must print. The three pointers own nothing, and
// googletest copies rows freely, so what they point at has to outlive the test run. Literals do,
// and so do the constant string arrays at namespace scope (dateText, typeText, binaryText) whose
// c_str() some rows use. A pointer into a temporary string would dangle before the first test
// starts.
struct RuleCase {
    // Used as the last part of the test's name: letters, digits and underscores, and different
    // from the other names in its table.
    const char* name;
    // A body without "Sub Main" has to end with a newline, because runProgram adds "End Sub"
    // directly after it. The raw strings do so by closing on a line of their own.
    const char* program;
    // The complete output, including the last newline. A row that leaves this field out gets a
    // null pointer here, which the test body turns into a failure.
    const char* expected;
};

// googletest finds this by the type's namespace when it has to print a parameter. Without it a row
// would be shown as the raw bytes of its three pointers, which say nothing to a reader and can
// change from run to run.
std::ostream& operator<<(std::ostream& os, const RuleCase& c)
{
    return os << c.name;
}

// Runs Main of a program the way the golden scripts run: output, dialogs
// answered by the host (MsgBox answers 6, InputBox its default and "!"),
// an uncaught error as "ERROR module(line): message".
std::string runProgram(const std::string& program)
{
    // A copy, because the wrapping below changes it; the caller prints the program unchanged when
    // a case fails.
    std::string text = program;
    if (text.find("Sub Main") == std::string::npos)
        text = "Sub Main()\n" + text + "End Sub\n";
    // The options have to be complete before the host is built from them in the line that
    // constructs it.
    vtbeng::Options opt;
    // 64 * 2^20 = 67108864. The cast makes the shift work on size_t, the type of a size, instead
    // of int.
    opt.memoryLimit = size_t(64) << 20;
    // The tables hold many loops and recursive calls. A limit is set so that a loop whose end is
    // missed because of a bug is not left to run without bound.
    opt.timeLimitSeconds = 20;
    // One host and engine for each program, so module variables, open file numbers and Err from
    // one case don't reach the next. In this dialog form the title is part of the output, as
    // "[MsgBox 4 Question] Continue?"; the Host table depends on it.
    TestHost host(opt, TestHost::WrittenDialogsWithTitle);
    vtbeng::Engine& engine = host.engine;
    std::string& out = host.out;
    // The module's name shows up in expected texts, as in "ERROR rules.bas(3): Subscript out of
    // range", so renaming it here breaks those rows. Main is run just when the load succeeds. The
    // Stores table relies on the difference between the two prefixes: a constant that doesn't fit
    // its type must give "LOAD", not "ERROR".
    if (engine.loadModule("rules.bas", text) != vtbeng::Status::Ok)
        out += "LOAD " + engine.lastError().text() + "\n";
    else if (engine.run("Main") != vtbeng::Status::Ok)
        out += "ERROR " + engine.lastError().text() + "\n";
    // A copy of the host's text, made before host and its engine go out of scope.
    return out;
}

class BasicRules : public ::testing::TestWithParam<RuleCase> { };

// The one test body for all rows. The order is fixed: the row is checked first, and the program is
// run after that, because a row without an expectation has nothing to be compared with.
TEST_P(BasicRules, printsWhatTheLanguageGives)
{
    // A reference is enough, as the parameter lives as long as the test does.
    const RuleCase& c = GetParam();
    // The pointer is tested before the character it points at, so a row with its third field left
    // out is reported by name instead of crashing. ASSERT leaves the test at this point. An empty
    // text is refused as well, so a case for a program that prints nothing has to print some
    // marker.
    ASSERT_TRUE(c.expected && *c.expected) << "case " << c.name << " has no expected output";
    // The left side is a std::string, so the characters are compared and not two addresses. The
    // program goes into the message, since the test's name doesn't show its statements.
    EXPECT_EQ(runProgram(c.program), c.expected) << c.program;
}

// Names the rows after their first field, so that adding a row doesn't renumber and rename the
// tests behind it.
std::string ruleCaseName(const ::testing::TestParamInfo<RuleCase>& i)
{
    return i.param.name;
}

// ---- arith: operators, result types, rounding, literals, numbers as text

const RuleCase arith[] = {
    {"integerDivisionAndModTruncateTowardZero", R"B(
    Print (7 \ 2) & " " & (-7 \ 2) & " " & (7 \ -2) & " " & (-7 \ -2)
    Print (7 Mod 3) & " " & (-7 Mod 3) & " " & (7 Mod -3) & " " & (-7 Mod -3)
    Print (5.5 \ 2) & " " & (6.5 \ 2) & " " & (9.5 Mod 4) & " " & (-9.5 Mod 4)
)B",
        "3 -3 -3 3\n1 -1 1 -1\n3 3 2 -2\n"},
    {"powerBindsTighterThanNegation", R"B(
    Print (-2 ^ 2) & " " & ((-2) ^ 2) & " " & (2 ^ 3 ^ 2) & " " & (2 ^ -1) & " " & (-3 ^ 2 + 1)
    Print (2 + 3 * 4) & " " & (10 - 4 - 3) & " " & (10 \ 3 * 3) & " " & (2 * 3 Mod 4) & " " & (7 Mod 4 \ 2) & " " & (8 / 2 / 2)
    Print 1 + 2 & 3
    Print 1 + 1 = 2
)B",
        "-4 4 64 0.5 -8\n14 3 1 2 1 2\n33\nTrue\n"},
    {"divisionGivesADoubleIntegerDivisionAnInteger", R"B(
    Print (7 / 2) & " " & TypeName(6 / 3) & " " & (6 / 3) & " " & (1 / 3) & " " & (2 / 3)
    Print TypeName(7 \ 2) & " " & TypeName(7& \ 2) & " " & TypeName(7.9 \ 2) & " " & (7.9 \ 2)
)B",
        "3.5 Double 2 0.333333333333333 0.666666666666667\nInteger Long Long 4\n"},
    {"resultTypeFollowsTheWiderOperand", R"B(
    Dim i As Integer, l As Long, s As Single, b As Byte
    i = 2: l = 2: s = 2: b = 2
    Print TypeName(i + i) & " " & TypeName(i * l) & " " & TypeName(b + b) & " " & TypeName(b + i)
    Print TypeName(s + i) & " " & TypeName(s + l) & " " & TypeName(i * 1.5) & " " & TypeName(s - 1#)
)B",
        "Integer Long Byte Integer\nSingle Double Double Double\n"},
    {"integerArithmeticOverflowsBeforeTheAssignment", R"B(
    Dim i As Integer, l As Long, b As Byte
    On Error Resume Next
    i = 200
    l = i * 200
    Print CStr(Err.Number)
    Err.Clear
    l = i * 200&
    Print Err.Number & " " & l
    i = 32767: i = i + 1
    Print CStr(Err.Number)
    Err.Clear
    b = 255: b = b + 1
    Print CStr(Err.Number)
    Err.Clear
    l = 2147483647: l = l + 1
    Print CStr(Err.Number)
    Err.Clear
    i = -32768: i = -i
    Print CStr(Err.Number)
)B",
        "6\n0 40000\n6\n6\n6\n6\n"},
    {"literalsTakeTheSmallestTypeThatHoldsThem", R"B(
    Print TypeName(32767) & " " & TypeName(32768) & " " & TypeName(2147483647) & " " & TypeName(2147483648)
    Print TypeName(1.5) & " " & TypeName(5&) & " " & TypeName(5!) & " " & TypeName(5#) & " " & TypeName(5%)
)B",
        "Integer Long Long Double\nDouble Long Single Double Integer\n"},
    {"conversionsRoundHalfToEven", R"B(
    Print CInt(2.5) & " " & CInt(3.5) & " " & CInt(-2.5) & " " & CInt(-3.5) & " " & CInt(0.5) & " " & CInt(1.5) & " " & CInt(2.51)
    Print CLng(2.5) & " " & CLng(-1.5) & " " & CByte(2.5) & " " & CByte(3.5) & " " & CInt("2.5")
    Print Round(2.5) & " " & Round(3.5) & " " & Round(-2.5) & " " & Round(0.125, 2) & " " & Round(0.375, 2) & " " & Round(2.567, 1)
    Dim i As Integer, l As Long
    i = 4.5: l = 5.5
    Print i & " " & l
)B",
        "2 4 -2 -4 0 2 3\n2 -2 2 4 2\n2 4 -2 0.12 0.38 2.6\n4 6\n"},
    {"conversionOutOfRangeIsOverflow", R"B(
    Dim r As Double
    On Error Resume Next
    r = CInt(32767.5): Print CStr(Err.Number): Err.Clear
    r = CInt(-32768.5): Print CStr(Err.Number): Err.Clear
    r = CByte(-1): Print CStr(Err.Number): Err.Clear
    r = CByte(255.5): Print CStr(Err.Number): Err.Clear
    r = CLng(2147483647.5): Print CStr(Err.Number): Err.Clear
    r = CInt("abc"): Print CStr(Err.Number): Err.Clear
)B",
        "6\n0\n6\n6\n6\n13\n"},
    {"textTrueAndFalseAreNumbersInEveryConversion", R"B(
    Print CLng("True") & " " & CLng("fALSE") & " " & CDbl("TRUE") & " " & CDbl("false") & " " & CInt("true")
    Print CLng("3.5") & " " & CLng("-2.5") & " " & CDbl("2.25") & " " & CCur("tRuE")
    Dim x
    On Error Resume Next
    x = CLng("truer"): Print CStr(Err.Number): Err.Clear
    x = CDbl("abc"): Print CStr(Err.Number): Err.Clear
)B",
        "-1 0 -1 0 -1\n4 -2 2.25 -1\n13\n13\n"},
    {"intFloorsFixTruncates", R"B(
    Print Int(-2.5) & " " & Fix(-2.5) & " " & Int(2.7) & " " & Fix(2.7) & " " & Int(-0.5) & " " & Fix(-1.5) & " " & Int(-1.5)
    Print TypeName(Int(2.5)) & " " & TypeName(Int(7)) & " " & TypeName(Fix(CSng(1.5))) & " " & TypeName(Int(7&))
)B",
        "-3 -2 2 2 -1 -1 -2\nDouble Integer Single Long\n"},
    {"stringsAndNumbersMix", R"B(
    Print ("3" + 4) & " " & TypeName("3" + 4) & " " & ("3" + "4") & " " & ("3" & 4) & " " & (3 & 4) & " " & ("3" * "4") & " " & ("1.5" + 1)
    Dim x
    On Error Resume Next
    x = "a" + 1
    Print CStr(Err.Number)
)B",
        "7 Double 34 34 34 12 2.5\n13\n"},
    {"comparingStringsWithNumbers", R"B(
    Dim s As String, n As Integer
    s = "5": n = 10
    Print s > n
    Print "10" < "9"; 10 < 9; "abc" = "ABC"
)B",
        "False\nTrueFalseFalse\n"},
    {"booleansAreMinusOneAndLogicIsBitwise", R"B(
    Print CStr(True) & " " & CInt(True) & " " & CInt(False) & " " & (Not 0) & " " & (Not -1) & " " & (Not 5) & " " & (True + True)
    Print (6 And 3) & " " & (6 Or 3) & " " & (6 Xor 3) & " " & (-1 And 255) & " " & (12 And Not 4)
    Print True And False; True Or False; Not True; True Xor True
    Print CBool(5) & " " & CBool(0) & " " & CBool("True") & " " & CBool("false") & " " & CBool("1")
    Print (3 > 2) + 1 & " " & ((3 > 2) And 12)
)B",
        "True -1 0 -1 0 -6 -2\n2 7 5 255 8\nFalseTrueFalseFalse\nTrue False True False True\n0 12\n"},
    {"hexAndOctalLiteralsAndText", R"B(
    Print &HFF & " " & &H7FFF & " " & &HFFFF & " " & &H8000 & " " & &HFFFF& & " " & &HFFFFFFFF & " " & &H10000 & " " & &O17
    Print Hex(255) & " " & Hex(-1) & " " & Hex(-1&) & " " & Hex(65535) & " " & Oct(8) & " " & Hex(CInt(-32768)) & " " & Hex(1.5)
)B",
        "255 32767 -1 -32768 65535 -1 65536 15\nFF FFFF FFFFFFFF FFFF 10 8000 2\n"},
    {"doublesShowFifteenDigitsSinglesSeven", R"B(
    Print CStr(0.1 + 0.2) & " " & CStr(1 / 3) & " " & CStr(1E+15) & " " & CStr(123456789012345#) & " " & CStr(-0.5) & " " & CStr(100000 * 100000#) & " " & CStr(2 ^ 0.5)
    Dim s As Single
    s = 1 / 3
    Print CStr(s) & " " & CStr(CSng(0.1)) & " " & CStr(CDbl(CSng(0.1))) & " " & CStr(CSng(12345678))
    Print "[" & Str(5) & "][" & Str(-5) & "]"
)B",
        "0.3 0.333333333333333 1E+15 123456789012345 -0.5 10000000000 1.4142135623731\n"
        "0.3333333 0.1 0.100000001490116 1.234568E+07\n[ 5][-5]\n"},
    {"mathFunctions", R"B(
    Print Abs(-3) & " " & Sgn(-2.5) & " " & Sgn(0) & " " & Sqr(16) & " " & Exp(0) & " " & Log(1) & " " & Atn(1) * 4
    On Error Resume Next
    Dim r As Double
    r = Sqr(-1): Print CStr(Err.Number): Err.Clear
    r = Log(0): Print CStr(Err.Number): Err.Clear
    Dim i As Integer
    i = -32768
    i = Abs(i): Print CStr(Err.Number)
)B",
        "3 -1 0 4 1 0 3.14159265358979\n5\n5\n6\n"},
};

INSTANTIATE_TEST_SUITE_P(Arith, BasicRules, ::testing::ValuesIn(arith), ruleCaseName);

// ---- strings

const RuleCase strings[] = {
    {"midLeftRightAtTheEdges", R"B(
    Print "[" & Mid$("abc", 5) & "][" & Mid$("abc", 2, 0) & "][" & Mid$("abc", 3, 10) & "][" & Mid$("abc", 4) & "][" & Left$("abc", 0) & "][" & Left$("abc", 10) & "][" & Right$("abc", 5) & "][" & Right$("abc", 0) & "][" & Mid("abcdef", 2, 3) & "]"
    Dim s As String
    On Error Resume Next
    s = Mid$("abc", 0): Print CStr(Err.Number): Err.Clear
    s = Left$("abc", -1): Print CStr(Err.Number): Err.Clear
    s = Mid$("abc", 1, -1): Print CStr(Err.Number): Err.Clear
    s = Right$("abc", -1): Print CStr(Err.Number): Err.Clear
)B",
        "[][][c][][][abc][abc][][bcd]\n5\n5\n5\n5\n"},
    {"inStrAtTheEdges", R"B(
    Print InStr("abcabc", "c") & " " & InStr(4, "abcabc", "c") & " " & InStr(7, "abcabc", "c") & " " & InStr("abc", "") & " " & InStr(2, "abc", "") & " " & InStr("", "a") & " " & InStr("ABC", "b") & " " & InStr(1, "ABC", "b", 1)
    Print InStrRev("abcabc", "c") & " " & InStrRev("abcabc", "c", 5) & " " & InStrRev("abc", "x")
    Dim n As Long
    On Error Resume Next
    n = InStr(0, "abc", "a"): Print CStr(Err.Number)
)B",
        "3 6 0 1 2 0 0 2\n6 3 0\n5\n"},
    {"lenOfEachKindOfVariable", R"B(
    Dim i As Integer, l As Long, d As Double, v, f As String * 6, b As Byte, c As Currency
    v = 12345: c = 12345.5
    Print Len("") & " " & Len("abc") & " " & Len(i) & " " & Len(l) & " " & Len(d) & " " & Len(v) & " " & Len(f) & " " & Len(b) & " " & Len(c)
)B",
        "0 3 2 4 8 5 6 1 8\n"},
    {"trimCutsSpacesOnly", R"B(
    Print "[" & Trim("  a b  ") & "][" & LTrim("  x ") & "][" & RTrim(" y  ") & "]" & Len(Trim(Chr(9) & "a "))
    Print UCase("Hello, World 1") & " " & LCase$("ABC def")
)B",
        "[a b][x ][ y]2\nHELLO, WORLD 1 abc def\n"},
    {"spaceStringChrAsc", R"B(
    Print "[" & Space(0) & "][" & Space(2) & "]" & String(3, "ab") & String$(2, 65) & Chr(65) & Chr$(97) & Asc("abc")
    Dim s As String, n As Integer
    On Error Resume Next
    s = String(-1, "a"): Print CStr(Err.Number): Err.Clear
    n = Asc(""): Print CStr(Err.Number): Err.Clear
    s = Space(-1): Print CStr(Err.Number): Err.Clear
)B",
        "[][  ]aaaAAAa97\n5\n5\n5\n"},
    {"binaryComparisonOfStrings", R"B(
    Print StrComp("a", "b") & " " & StrComp("b", "a") & " " & StrComp("a", "a") & " " & StrComp("a", "A") & " " & StrComp("a", "A", 1) & " " & StrComp("abc", "ab")
    Print "a" < "B"; "abc" < "abd"; "ab" < "abc"; "Z" < "a"; "abc" = "ABC"; "" < "a"
)B",
        "-1 1 0 1 0 1\nFalseTrueTrueTrueFalseTrue\n"},
    {"likePatterns", R"B(
    Print "abc" Like "a*"; "abc" Like "a?c"; "abc" Like "A*"; "a1" Like "a#"; "b" Like "[a-c]"
    Print "d" Like "[!a-c]"; "*" Like "[*]"; "" Like "*"; "ab" Like "a"; "a.b" Like "a?b"
)B",
        "TrueTrueFalseTrueTrue\nTrueTrueTrueFalseTrue\n"},
    {"splitAndJoin", R"B(
    Dim p
    p = Split("a,,b", ",")
    Print UBound(p) & " [" & p(1) & "] " & Join(p, "+")
    p = Split("")
    Print CStr(UBound(p))
    p = Split("one two")
    Print p(1) & " " & LBound(p)
    Print Join(Split("a-b-c", "-"), "")
    p = Split("a,b,c,d", ",", 2)
    Print UBound(p) & " " & p(1)
    p = Split("aXbxc", "x", -1, 1)
    Print UBound(p) & " " & p(1) & " " & UBound(Split("aXbxc", "x"))
)B",
        "2 [] a++b\n-1\ntwo 0\nabc\n1 b,c,d\n2 b 1\n"},
    {"replaceEveryOccurrence", R"B(
    Print Replace("aaa", "a", "bb") & " " & Replace("abc", "", "x") & " " & Replace("a.b.c", ".", "") & " " & StrReverse("abc")
)B",
        "bbbbbb abc abc cba\n"},
    {"formatNumbers", R"B(
    Print Format(1234.5, "#,##0.00") & "|" & Format(0.5, "0%") & "|" & Format(7, "000") & "|" & Format(0.5, "#.##") & "|" & Format(12, "#.00") & "|" & Format(-1234, "#,##0") & "|" & Format(0, "0.00")
    Print Format(2.5, "0") & "|" & Format(-2.5, "0") & "|" & Format(0.125, "0.00") & "|" & Format(1.5, "0") & "|" & Format(3.14159, "0.00")
    Print Format(1234567.891, "Standard") & "|" & Format(5, "Fixed") & "|" & Format(0.256, "Percent") & "|" & Format(123) & "|" & Format(1.5) & "|" & Format("abc")
    Print Format(5, "0;(0)") & "|" & Format(-5, "0;(0)") & "|" & Format(5, "$0.00") & "|" & Format(0.5, "0.0%")
    Print Format(0, "0.0;(0.0);zero") & "|" & Format(3, "\#0") & "|" & Format(3, """n=""0") & "|" & Format(0, "#") & "|" & Format(5, "#.##")
    Print Format(1234, "0.00E+00") & "|" & Format(0.000123, "0.00E+00") & "|" & Format(0.5, "Scientific") & "|" & Format(1, "Yes/No") & "|" & Format(0, "True/False") & "|" & Format(1E+20, "#,##0")
)B",
        "1,234.50|50%|007|.5|12.00|-1,234|0.00\n3|-3|0.13|2|3.14\n1,234,567.89|5.00|25.60%|123|1.5|abc\n5|(5)|$5.00|50."
        "0%\n"
        "zero|#3|n=3||5.\n1.23E+03|1.23E-04|5.00E-01|Yes|False|100,000,000,000,000,000,000\n"},
    {"fixedLengthStringsPadAndCut", R"B(
    Dim t As String * 5
    t = "abcdefgh"
    Print "[" & t & "]" & Len(t)
    t = "xy"
    Print "[" & t & "]" & Len(t)
    Print "quote "" inside"
)B",
        "[abcde]5\n[xy   ]5\nquote \" inside\n"},
};

// Format rounds a half away from zero where Round and CInt go to the even neighbour: Format(2.5,
// "0") is 3 and Format(0.125, "0.00") is 0.13, against 2 and 0.12 in the Arith table. A start past
// the end gives InStr a 0, but a start of 0 is error 5. String(3, "ab") repeats just the first
// character. Len of a Variant holding 12345 counts the 5 digits, while Len of a declared Currency
// is its 8 bytes. Split with a limit of 2 leaves the rest unsplit: "a" and "b,c,d".
INSTANTIATE_TEST_SUITE_P(Strings, BasicRules, ::testing::ValuesIn(strings), ruleCaseName);

// ---- midstmt: the Mid statement

const RuleCase midstmt[] = {
    {"replacesInPlaceAndKeepsTheLength", R"B(
    Dim s As String
    s = "The dog jumps"
    Mid(s, 5, 3) = "fox": Print s
    Mid(s, 5) = "cow jumped over": Print s
    Mid$(s, 1, 2) = "XYZ": Print s
    Mid(s, 13, 10) = "!?": Print s
    Mid(s, 2, 0) = "zzz": Print s
    Dim f As String * 4
    f = "ab"
    Mid(f, 3) = "cdef"
    Print "[" & f & "]"
)B",
        "The fox jumps\nThe cow jumpe\nXYe cow jumpe\nXYe cow jump!\nXYe cow jump!\n[abcd]\n"},
    {"startOutsideTheStringIsError5", R"B(
    Dim s As String
    s = "abc"
    On Error Resume Next
    Mid(s, 4) = "x": Print Err.Number & " " & s: Err.Clear
    Mid(s, 0) = "x": Print Err.Number & " " & s: Err.Clear
    s = ""
    Mid(s, 1) = "x": Print Err.Number & " [" & s & "]"
)B",
        "5 abc\n5 abc\n5 []\n"},
    {"worksOnVariantsFieldsElementsAndArguments", R"B(
Type Holder
    s As String
    fixed As String * 4
End Type

Sub Capital(t As String)
    Mid(t, 1, 1) = UCase(Left(t, 1))
End Sub

Sub Main()
    Dim v, h As Holder, words(2) As String, name As String
    v = "abcdef"
    Mid(v, 3) = "__"
    h.s = "hello": h.fixed = "ab"
    Mid(h.s, 2) = "EL"
    Mid(h.fixed, 3) = "cdef"
    words(1) = "wood"
    Mid(words(1), 1) = "g"
    name = "jack"
    Capital name
    Print v & " " & h.s & " [" & h.fixed & "] " & words(1) & " " & name
End Sub
)B",
        "ab__ef hELlo [abcd] good Jack\n"},
};

// The Mid statement overwrites characters and leaves the length alone, so the count is cut to the
// given length, to the new text and to the room left. "The dog jumps" has 13 characters; from
// position 5 there is room for 9, and "cow jumped over" puts in "cow jumpe". At position 13 one
// character fits, so "!?" leaves "!". A start of Len + 1 is already error 5, which also rules out
// start 1 in an empty string. A fixed string is padded first: "ab" in a String * 4 can take "cd"
// at position 3.
INSTANTIATE_TEST_SUITE_P(Midstmt, BasicRules, ::testing::ValuesIn(midstmt), ruleCaseName);

// ---- dates: day numbers since 1899-12-30, the fraction the time of day

const char* const ymd = R"B(
Function Ymd(d) As String
    Ymd = Year(d) & "-" & Month(d) & "-" & Day(d)
End Function
)B";

// Makes a whole module: the helper Ymd, then Main with the given body. Ymd joins year, month and
// day without leading zeros, so the expected dates don't depend on how the engine turns a Date
// into text. The result contains "Sub Main", so runProgram leaves it alone; the body must end with
// a newline because "End Sub" follows directly.
std::string withYmd(const char* body)
{
    return std::string(ymd) + "Sub Main()\n" + body + "End Sub\n";
}

// These programs are put together when the test binary starts, so they need a home that lasts: the
// table below keeps pointers into them. The array has to stay above that table, because objects of
// one source file are initialised from top to bottom. Rows refer to entries by index, so a new
// program goes at the end or the indexes below must be changed with it.
const std::string dateText[] = {
    withYmd(R"B(
    Print Ymd(DateSerial(2023, 13, 1)) & " " & Ymd(DateSerial(2024, 3, 0)) & " " & Ymd(DateSerial(2024, 1, -1))
    Print Ymd(DateSerial(2023, 0, 1)) & " " & Ymd(DateSerial(2024, 2, 30)) & " " & Ymd(DateSerial(2023, 2, 29)) & " " & Ymd(DateSerial(2024, -1, 31))
)B"),
    withYmd(R"B(
    Print CDbl(DateSerial(1899, 12, 30)) & " " & CDbl(DateSerial(1900, 1, 1)) & " " & CDbl(DateSerial(2000, 1, 1)) & " " & CDbl(DateSerial(2024, 2, 29)) & " " & CDbl(TimeSerial(12, 0, 0)) & " " & CDbl(TimeSerial(6, 0, 0))
    Print Hour(TimeSerial(25, 0, 0)) & " " & Int(CDbl(TimeSerial(25, 0, 0))) & " " & Hour(TimeSerial(0, 90, 0)) & ":" & Minute(TimeSerial(0, 90, 0)) & " " & Minute(TimeSerial(1, -1, 0))
)B"),
    withYmd(R"B(
    Dim d As Date
    d = DateSerial(2024, 2, 29)
    Print Weekday(d) & " " & Weekday(d, 2) & " " & Weekday(DateSerial(2024, 3, 3)) & " " & Weekday(DateSerial(2024, 3, 3), 2) & " " & Weekday(DateSerial(1899, 12, 30))
)B"),
    withYmd(R"B(
    Dim d As Date
    d = DateSerial(2024, 2, 28) + 1
    Print TypeName(d) & " " & Day(d) & " " & TypeName(DateSerial(2024, 2, 28) + 1) & " " & TypeName(DateSerial(2024, 3, 1) - DateSerial(2024, 2, 1)) & " " & (DateSerial(2024, 3, 1) - DateSerial(2024, 2, 1))
    d = d + TimeSerial(13, 45, 30)
    Print Hour(d) & " " & Minute(d) & " " & Second(d) & " " & Ymd(d)
    Print Year(Now) >= 2024; Date <= Now
)B"),
    withYmd(R"B(
    Dim d As Date
    Print Ymd(DateAdd("m", 1, DateSerial(2024, 1, 31))) & " " & Ymd(DateAdd("yyyy", 1, DateSerial(2024, 2, 29))) & " " & Ymd(DateAdd("d", -1, DateSerial(2024, 3, 1)))
    Print Ymd(DateAdd("q", 1, DateSerial(2024, 11, 30))) & " " & Ymd(DateAdd("ww", 2, DateSerial(2024, 12, 25))) & " " & Ymd(DateAdd("m", -1, DateSerial(2024, 3, 31))) & " " & Ymd(DateAdd("y", 1, DateSerial(2024, 12, 31)))
    d = DateAdd("h", 25, DateSerial(2024, 1, 1))
    Print Ymd(d) & " " & Hour(d)
    d = DateAdd("n", -1, DateSerial(2024, 1, 1))
    Print Ymd(d) & " " & Hour(d) & ":" & Minute(d)
    d = DateAdd("s", 90, DateSerial(2024, 1, 1))
    Print Minute(d) & ":" & Second(d)
)B"),
    withYmd(R"B(
    Dim d As Date
    d = DateSerial(2024, 5, 17) + TimeSerial(8, 9, 10)
    Print DatePart("yyyy", d) & " " & DatePart("q", d) & " " & DatePart("m", d) & " " & DatePart("y", d) & " " & DatePart("d", d) & " " & DatePart("w", d) & " " & DatePart("h", d) & " " & DatePart("n", d) & " " & DatePart("s", d)
    Print DatePart("ww", DateSerial(2024, 1, 1)) & " " & DatePart("ww", DateSerial(2024, 1, 7)) & " " & DatePart("w", d, 2)
)B"),
    withYmd(R"B(
    Dim d As Date
    d = DateSerial(2024, 3, 5) + TimeSerial(13, 5, 9)
    Print Format(d, "yyyy-mm-dd") & "|" & Format(d, "d mmm yy") & "|" & Format(d, "dddd, mmmm d") & "|" & Format(d, "ddd")
    Print Format(d, "hh:nn:ss") & "|" & Format(d, "h:nn AM/PM") & "|" & Format(d, "hh:mm") & "|" & Format(d, "y") & "|" & Format(d, "q")
    Print (Format(d, "") = CStr(d)) & " " & (Format(d) = CStr(d)) & " " & Format(TimeSerial(0, 5, 0), "h:nn am/pm")
)B"),
};

// Row and program are matched by index alone; a wrong index shows up as a failed comparison of
// unrelated texts, not as a compile error.
const RuleCase dates[] = {
    {"dateSerialRollsOver", dateText[0].c_str(),
        "2024-1-1 2024-2-29 2023-12-30\n2022-12-1 2024-3-1 2023-3-1 2023-12-1\n"},
    {"datesAreDayNumbers", dateText[1].c_str(), "0 2 36526 45351 0.5 0.25\n1 1 1:30 59\n"},
    {"weekdayCountsFromTheFirstDay", dateText[2].c_str(), "5 4 1 7 7\n"},
    {"dateArithmetic", dateText[3].c_str(), "Date 29 Date Double 29\n13 45 30 2024-2-29\nTrueTrue\n"},
    {"dateAddClampsToTheMonthEnd", dateText[4].c_str(),
        "2024-2-29 2025-2-28 2024-2-29\n2025-2-28 2025-1-8 2024-2-29 2025-1-1\n2024-1-2 1\n2023-12-31 23:59\n1:30\n"},
    {"datePartOfEachInterval", dateText[5].c_str(), "2024 2 5 138 17 6 8 9 10\n1 2 5\n"},
    {"formatOfDates", dateText[6].c_str(),
        "2024-03-05|5 Mar 24|Tuesday, March 5|Tue\n13:05:09|1:05 PM|13:05|65|1\nTrue True 12:05 am\n"},
};

// DateSerial carries parts that are out of range: day 0 is the last day of the month before, so
// (2024, 1, -1) is 30 December 2023, and month -1 of 2024 is November 2023, whose day 31 is 1
// December. DateAdd with months cuts to the month's end instead: 31 January plus one month is 29
// February 2024. In Format "mm" means minutes after "hh" and the month otherwise. Day 138 is 31 +
// 29 + 31 + 30 + 17 for 17 May. One row needs a system clock set to 2024 or later.
INSTANTIATE_TEST_SUITE_P(Dates, BasicRules, ::testing::ValuesIn(dates), ruleCaseName);

// ---- arrays

const RuleCase arrays[] = {
    {"boundsAndSubscriptOutOfRange", R"B(
    Dim a(5) As Integer, b(1 To 3, -2 To 2) As Long, n As Long
    Print LBound(a) & " " & UBound(a) & " " & LBound(b) & " " & UBound(b) & " " & LBound(b, 2) & " " & UBound(b, 2)
    On Error Resume Next
    n = UBound(b, 3): Print CStr(Err.Number): Err.Clear
    a(6) = 1: Print CStr(Err.Number): Err.Clear
    b(0, 0) = 1: Print CStr(Err.Number): Err.Clear
    a(-1) = 1: Print CStr(Err.Number): Err.Clear
)B",
        "0 5 1 3 -2 2\n9\n9\n9\n9\n"},
    {"optionBaseOneSetsTheLowerBound", R"B(
Option Base 1
Sub Main()
    Dim a(3) As Long, v, s
    v = Array(10, 20)
    s = Split("x,y", ",")
    Print LBound(a) & " " & UBound(a) & " " & LBound(v) & " " & v(1) & " " & LBound(s) & " " & s(0)
End Sub
)B",
        "1 3 1 10 0 x\n"},
    {"redimPreserveKeepsValuesAndOnlyGrowsTheLastDimension", R"B(
    Dim d() As Long, m() As Long
    ReDim d(2)
    d(0) = 1: d(2) = 3
    ReDim Preserve d(4)
    Print d(0) & " " & d(2) & " " & d(4) & " " & UBound(d)
    ReDim Preserve d(1)
    Print d(0) & " " & d(1) & " " & UBound(d)
    ReDim d(3)
    Print d(0) & " " & UBound(d)
    ReDim m(1, 2)
    m(1, 2) = 7
    ReDim Preserve m(1, 5)
    Print m(1, 2) & " " & UBound(m, 1) & " " & UBound(m, 2)
    On Error Resume Next
    ReDim Preserve m(2, 5)
    Print CStr(Err.Number)
)B",
        "1 3 0 4\n1 0 1\n0 3\n7 1 5\n9\n"},
    {"eraseClearsFixedAndFreesDynamic", R"B(
    Dim a(2) As Integer, s(1) As String, d() As Long, n As Long
    a(1) = 5: s(0) = "x"
    ReDim d(3)
    Erase a, s, d
    Print a(1) & "[" & s(0) & "]" & UBound(a)
    On Error Resume Next
    n = UBound(d): Print CStr(Err.Number): Err.Clear
    d(0) = 1: Print CStr(Err.Number)
)B",
        "0[]2\n9\n9\n"},
    {"elementsConvertWhenStored", R"B(
    Dim a(2) As Integer, v(1)
    a(0) = 1.5: a(1) = 2.5: a(2) = "7"
    Print a(0) & " " & a(1) & " " & a(2) & " " & TypeName(v(0)) & " " & TypeName(a) & " " & IsArray(a) & " " & IsArray(a(0))
)B",
        "2 2 7 Empty Integer() True False\n"},
    {"arrayFunction", R"B(
    Dim v
    v = Array()
    Print UBound(v) & " " & LBound(v)
    v = Array(1, "two", 3.5)
    Print UBound(v) & " " & TypeName(v(1)) & " " & TypeName(v(2)) & " " & TypeName(v) & " " & IsArray(v)
)B",
        "-1 0\n2 String Double Variant() True\n"},
    {"forEachVisitsTheFirstSubscriptFastest", R"B(
    Dim a(3) As Integer, m(1, 1) As String, x, t As String, i As Integer
    For i = 0 To 3: a(i) = i * i: Next
    For Each x In a: t = t & x & ",": Next
    Print t
    m(0, 0) = "a": m(1, 0) = "b": m(0, 1) = "c": m(1, 1) = "d"
    t = ""
    For Each x In m: t = t & x: Next
    Print t
)B",
        "0,1,4,9,\nabcd\n"},
    {"arraysPassToProcedures", R"B(
Function Total(arr() As Long) As Long
    Dim i As Long
    For i = LBound(arr) To UBound(arr)
        Total = Total + arr(i)
    Next
End Function

Sub Fill(arr() As Long)
    ReDim arr(1 To 3)
    arr(1) = 5: arr(2) = 6: arr(3) = 7
End Sub

Sub Main()
    Dim fixed(2) As Long, dyn() As Long
    fixed(0) = 1: fixed(1) = 2: fixed(2) = 3
    Fill dyn
    Print Total(fixed) & " " & Total(dyn) & " " & LBound(dyn) & " " & UBound(dyn)
End Sub
)B",
        "6 18 1 3\n"},
};

INSTANTIATE_TEST_SUITE_P(Arrays, BasicRules, ::testing::ValuesIn(arrays), ruleCaseName);

// ---- control: loops, Select Case, Exit, evaluation of And, Or and IIf

const RuleCase control[] = {
    {"forLoopCounterAfterTheLoop", R"B(
    Dim i As Integer, t As String, n As Integer
    For i = 10 To 1 Step -3: t = t & i & " ": Next
    Print t & "after " & i
    For i = 1 To 3: Next
    Print "after " & i
    t = ""
    For i = 5 To 1: t = t & "never": Next
    Print "[" & t & "] " & i
    For i = 1 To 10
        If i = 4 Then Exit For
    Next
    Print "exit " & i
    n = 3
    For i = 1 To n: n = 10: Next
    Print "bound once " & i & " " & n
    For i = 1 To 10 Step 2
        i = i + 1
        t = t & i & " "
    Next
    Print t & "|"
    Dim d As Double
    t = ""
    For d = 0 To 1 Step 0.25: t = t & d & " ": Next
    Print t & "|" & d
)B",
        "10 7 4 1 after -2\nafter 4\n[] 5\nexit 4\nbound once 4 10\n2 5 8 11 |\n0 0.25 0.5 0.75 1 |1.25\n"},
    {"doLoopForms", R"B(
    Dim n As Integer
    Do While n < 3: n = n + 1: Loop
    Print "while " & n
    Do: n = n - 1: Loop Until n <= 0
    Print "until " & n
    n = 10
    Do: n = n + 1: Loop While n < 5
    Print "once " & n
    Do Until n = 5
        n = n - 1
        If n = 8 Then Exit Do
    Loop
    Print "exit " & n
    Do While False: n = 0: Loop
    Print "never " & n
    While n > 0: n = n - 3: Wend
    Print "wend " & n
)B",
        "while 3\nuntil 0\nonce 11\nexit 8\nnever 8\nwend -1\n"},
    {"selectCaseTakesTheFirstMatch", R"B(
Function Kind(x) As String
    Select Case x
        Case Is < 0: Kind = "negative"
        Case 0: Kind = "zero"
        Case 1 To 5, 7: Kind = "small"
        Case 6, 8: Kind = "six or eight"
        Case Is >= 6: Kind = "big"
    End Select
End Function

Function Word(w) As String
    Select Case w
        Case "a" To "m": Word = "first half"
        Case "pear", "plum": Word = "pear or plum"
        Case Else: Word = "other"
    End Select
End Function

Sub Main()
    Dim v, t As String
    For Each v In Array(-5, 0, 3, 6, 7, 8, 42, 2.5, 5.5)
        t = t & v & ":" & Kind(v) & " "
    Next
    Print t
    For Each v In Array("apple", "hello", "pear", "zoo", "Pear")
        Print v & ":" & Word(v)
    Next
End Sub
)B",
        "-5:negative 0:zero 3:small 6:six or eight 7:small 8:six or eight 42:big 2.5:small 5.5: \n"
        "apple:first half\nhello:first half\npear:pear or plum\nzoo:other\nPear:other\n"},
    {"andOrAndIIfEvaluateEveryOperand", R"B(
Dim hits As Integer

Function Touch() As Boolean
    hits = hits + 1
    Touch = True
End Function

Sub Main()
    Dim x As Integer, r As Integer
    If False And Touch() Then Print "no"
    If True Or Touch() Then Print "yes"
    Print IIf(True, "a", Touch())
    Print "hits " & hits
    Dim b As Boolean
    On Error Resume Next
    b = x <> 0 And 10 \ x > 1
    Print CStr(Err.Number)
    Err.Clear
    r = IIf(x = 0, 0, 10 \ x)
    Print CStr(Err.Number)
End Sub
)B",
        "yes\na\nhits 3\n11\n11\n"},
    {"exitSubAndExitFunction", R"B(
Function Early(n As Integer) As String
    Early = "set"
    If n > 0 Then Exit Function
    Early = "late"
End Function

Function NoValue() As Long
    Exit Function
End Function

Sub Stops(t As String)
    t = t & "a"
    Exit Sub
    t = t & "b"
End Sub

Sub Main()
    Dim t As String, i As Integer, j As Integer
    Print Early(1) & " " & Early(0) & " " & NoValue()
    Stops t
    Print t
    For i = 1 To 3
        For j = 1 To 3
            If j = 2 Then Exit For
        Next
    Next
    Print i & " " & j
End Sub
)B",
        "set late 0\na\n4 2\n"},
    {"singleLineIfWithSeveralStatements", R"B(
    Dim i As Integer
    i = 5
    If i > 3 Then Print "big";: Print "!" Else Print "small"
    If i < 3 Then Print "never" Else Print "else part": i = i + 1
    Print CStr(i)
    If i = 6 Then
        Print "six"
    ElseIf i = 6 Then
        Print "not twice"
    Else
        Print "no"
    End If
)B",
        "big!\nelse part\n6\nsix\n"},
};

INSTANTIATE_TEST_SUITE_P(Control, BasicRules, ::testing::ValuesIn(control), ruleCaseName);

// GoTo, GoSub and On ... GoTo take a line number or a name alike.
const RuleCase labels[] = {
    {"labelsAreLineNumbersOrNames", R"B(Sub Main()
    Dim k As Integer, s As String
    GoTo 10
    s = s & "skipped"
10  s = s & "a"
    GoSub there
    GoSub 30
    For k = 1 To 3
        On k GoTo 20, last, 20
20      s = s & k
    Next
last:
    Print s
    Exit Sub
there:
    s = s & "g"
    Return
30  s = s & "n"
    Return
End Sub
)B",
        "agn1\n"},
};

// The path through the program: GoTo 10 passes over "skipped" and adds "a", GoSub there adds "g",
// GoSub 30 adds "n". For k = 1 the list sends it to 20, which adds "1"; for k = 2 it goes to last
// and so leaves the loop, giving "agn1". The Exit Sub in front of there is needed, or the code
// would run on into a subroutine that no GoSub has called.
INSTANTIATE_TEST_SUITE_P(Labels, BasicRules, ::testing::ValuesIn(labels), ruleCaseName);

// ---- procs: arguments, results, Static, recursion

const RuleCase procs[] = {
    {"byRefIsTheDefault", R"B(
Type Pt
    x As Long
End Type

Sub Bump(x As Long)
    x = x + 1
End Sub

Sub NoBump(ByVal x As Long)
    x = x + 1
End Sub

Sub Main()
    Dim v As Long, a(1) As Long, p As Pt
    v = 1
    Bump v
    Call Bump(v)
    NoBump v
    Print "v " & v
    Bump (v)
    Bump v + 0
    Call Bump((v))
    Print "expressions " & v
    Bump a(1)
    Bump p.x
    Bump 5
    Print "element " & a(1) & " field " & p.x
End Sub
)B",
        "v 3\nexpressions 3\nelement 1 field 1\n"},
    {"byRefSharesTheCallersVariable", R"B(
Dim g As Long

Sub SetAndRead(x As Long)
    x = 5
    Print "inside " & g
End Sub

Sub Swap(a, b)
    Dim t
    t = a: a = b: b = t
End Sub

Sub Main()
    g = 1
    SetAndRead g
    Print "after " & g
    Dim x, y
    x = 1: y = "two"
    Swap x, y
    Print x & " " & y
End Sub
)B",
        "inside 5\nafter 5\ntwo 1\n"},
    {"recursion", R"B(
Function Fact(ByVal n As Long) As Double
    If n <= 1 Then
        Fact = 1
        Exit Function
    End If
    Fact = n * Fact(n - 1)
End Function

Function Fib(n As Integer) As Long
    If n < 2 Then Fib = n Else Fib = Fib(n - 1) + Fib(n - 2)
End Function

Sub Main()
    Print Fact(10) & " " & Fact(20) & " " & Fib(20)
End Sub
)B",
        "3628800 2.43290200817664E+18 6765\n"},
    {"staticLocalsKeepTheirValue", R"B(
Function Tally() As Long
    Static calls As Long
    Dim fresh As Long
    calls = calls + 1
    fresh = fresh + 1
    Tally = calls * 10 + fresh
End Function

Static Function Counter() As Long
    Dim k As Long
    k = k + 1
    Counter = k
End Function

Sub Main()
    Print Tally() & " " & Tally() & " " & Tally() & " " & Counter() & " " & Counter()
End Sub
)B",
        "11 21 31 1 2\n"},
    {"optionalArgumentsAndDefaults", R"B(
Function Greet(Optional who As String = "world", Optional punct) As String
    If IsMissing(punct) Then punct = "."
    Greet = "Hello " & who & punct
End Function

Function Typed(Optional n As Long) As String
    Typed = n & " " & IsMissing(n)
End Function

Function NoLong() As Long
End Function

Function NoText() As String
End Function

Function NoVariant()
End Function

Function NoBool() As Boolean
End Function

Sub Main()
    Print Greet() & "|" & Greet("BASIC") & "|" & Greet(, "!") & "|" & Greet("x", "?")
    Print Typed() & "|" & Typed(4)
    Print NoLong() & "[" & NoText() & "]" & TypeName(NoVariant()) & " " & NoBool()
End Sub
)B",
        "Hello world.|Hello BASIC.|Hello world!|Hello x?\n0 False|4 False\n0[]Empty False\n"},
    {"localsShadowGlobalsAndConstants", R"B(
Option Explicit
Dim level As Long
Const LIMIT = 3, NAME_TEXT = "proc"
Private Const TWICE = LIMIT * 2

Sub Inner()
    Dim level As Long
    level = 99
End Sub

Sub Main()
    level = 1
    Inner
    Print level & " " & TWICE & " " & NAME_TEXT & " " & TypeName(LIMIT)
End Sub
)B",
        "1 6 proc Integer\n"},
};

// Parentheses or an operator turn an argument into an expression, so Bump (v), Bump v + 0 and Call
// Bump((v)) change a temporary and v stays 3. An array element or a record field is passed as
// itself. In SetAndRead the parameter and the global g are one variable, so g already reads 5
// inside the call. Tally gives calls * 10 + fresh: 11, 21, 31 shows that the Static count goes on
// while the Dim local starts at 0 again. An omitted Optional Long is 0 and not "missing";
// IsMissing works for the Variant parameter.
INSTANTIATE_TEST_SUITE_P(Procs, BasicRules, ::testing::ValuesIn(procs), ruleCaseName);

// ---- byref: what a ByRef argument refers to

const RuleCase byref[] = {
    {"aByRefVariantParameterWritesATypedVariable", R"B(
Sub SetTen(v)
    v = 10
End Sub

Sub Main()
    Dim n As Long, a(1) As Integer, s As String
    SetTen n
    SetTen a(1)
    Print n & " " & a(1)
End Sub
)B",
        "10 10\n"},
    {"aRecordParameterIsTheCallersRecord", R"B(
Type Pair
    a As Long
    b As String
End Type

Sub Change(p As Pair)
    p.a = p.a + 1
    p.b = p.b & "!"
End Sub

Sub Main()
    Dim q As Pair, arr(1) As Pair
    q.b = "q"
    Change q
    Change arr(1)
    Change arr(1)
    Print q.a & q.b & " " & arr(1).a & arr(1).b & " " & arr(0).a
End Sub
)B",
        "1q! 2!! 0\n"},
};

// The parameter of SetTen is a Variant and the arguments are a Long and an Integer element, so the
// value has to be written back through the reference into storage of the declared type. Change is
// called once with q and twice with arr(1): q ends as 1 and "q!", arr(1) as 2 and "!!". The 0 from
// arr(0) shows that the element next to it wasn't touched.
INSTANTIATE_TEST_SUITE_P(Byref, BasicRules, ::testing::ValuesIn(byref), ruleCaseName);

// ---- types: records

const char* const typeDecls = R"B(
Type Point
    x As Long
    y As Long
End Type

Type Shape
    name As String
    code As String * 4
    origin As Point
    sides(1 To 3) As Integer
    flag As Boolean
    weight As Double
End Type

Type Packed
    flag As Integer
    code As String * 3
    size As Long
    ratio As Double
    cost As Currency
End Type

Function MakePoint(x As Long, y As Long) As Point
    MakePoint.x = x
    MakePoint.y = y
End Function
)B";

// Each program is the shared declarations followed by its own Main, so a field added to one of the
// record types affects both. The strings are built at start-up and the table below points into
// them, which is why they are constant, live at namespace scope and stand above it.
const std::string typeText[] = {
    std::string(typeDecls) + R"B(
Sub Main()
    Dim p As Point, q As Point, s As Shape, t As Shape, pts(2) As Point
    p.x = 3: p.y = 4
    q = p
    q.x = 30
    Print p.x & " " & q.x & " " & q.y
    s.name = "box": s.origin.x = 7: s.sides(1) = 2
    t = s
    t.name = "copy": t.origin.x = 99: t.sides(1) = 8
    Print s.name & " " & s.origin.x & " " & s.sides(1) & " " & t.name & " " & t.origin.x & " " & t.sides(1)
    pts(1) = p
    p.x = 0
    Print pts(1).x & " " & pts(0).y
    q = MakePoint(5, 6)
    Print q.x & " " & q.y
End Sub
)B",
    std::string(typeDecls) + R"B(
Sub Main()
    Dim s As Shape, p As Point, r As Packed
    Print "[" & s.name & "][" & s.code & "]" & s.origin.x & " " & s.sides(3) & " " & s.flag & " " & s.weight
    s.code = "ab"
    Print "[" & s.code & "]" & Len(s.code)
    s.code = "ABCDEFG"
    Print "[" & s.code & "]" & " " & Len(p) & " " & Len(s.origin) & " " & Len(r)
End Sub
)B",
};

// The indexes tie each row to its program in typeText, in the same order.
const RuleCase types[] = {
    {"recordsCopyByValue", typeText[0].c_str(), "3 30 4\nbox 7 2 copy 99 8\n3 0\n5 6\n"},
    {"fieldsStartEmptyAndFixedFieldsPad", typeText[1].c_str(), "[][    ]0 0 False 0\n[ab  ]4\n[ABCD] 8 8 25\n"},
};

// Assigning a record copies the nested record and the array inside it too: after t = s, changes to
// t.origin.x and t.sides(1) leave s at 7 and 2. A fixed string field starts out as spaces and is
// padded or cut on assignment. Len of a record is the sum of its fields with no gaps for
// alignment: Packed has 2 for the Integer, 3 for String * 3, 4 for the Long, 8 for the Double and
// 8 for the Currency, which makes 25. Point and the nested origin both give 8.
INSTANTIATE_TEST_SUITE_P(Types, BasicRules, ::testing::ValuesIn(types), ruleCaseName);

// ---- stores: what a Byte, a Boolean or a typed constant takes, by every
// road a value is stored (a variable, an array element, a record field, a
// ByRef parameter that points at an element)

const RuleCase stores[] = {
    {"byteTakesZeroTo255AndBooleanRefusesNull", R"B(Type Rec
    b As Byte
    f As Boolean
End Type

Sub Put(x As Byte, v As Variant)
    x = v
End Sub

Sub PutFlag(x As Boolean, v As Variant)
    x = v
End Sub

Sub Main()
    Dim b As Byte, f As Boolean, a(2) As Byte, g(2) As Boolean, r As Rec
    On Error Resume Next
    b = 255: a(1) = 200: r.b = 7: Put a(2), 0: Put b, 255
    Print b & " " & a(1) & " " & r.b & " " & a(2) & " " & Err.Number
    b = 256: Print b & " " & Err.Number: Err.Clear
    a(1) = -1: Print a(1) & " " & Err.Number: Err.Clear
    r.b = 300: Print r.b & " " & Err.Number: Err.Clear
    Put a(1), 256: Print a(1) & " " & Err.Number: Err.Clear
    f = 5: g(1) = 0: r.f = -1: PutFlag g(2), 2
    Print f & " " & g(1) & " " & r.f & " " & g(2) & " " & Err.Number
    f = Null: Print f & " " & Err.Number: Err.Clear
    g(2) = Null: Print g(2) & " " & Err.Number: Err.Clear
    r.f = Null: Print r.f & " " & Err.Number: Err.Clear
    PutFlag g(2), Null: Print g(2) & " " & Err.Number: Err.Clear
End Sub
)B",
        "255 200 7 0 0\n255 6\n200 6\n7 6\n200 6\nTrue False True True 0\nTrue 94\nTrue 94\nTrue 94\nTrue 94\n"},
    {"typedConstantsTakeTheirType", R"B(Const Small As Byte = 200
Const Real As Double = 1
Const Text As String = 12

Sub Main()
    Const Local As Integer = 2.5
    Print TypeName(Small) & " " & TypeName(Real) & " " & TypeName(Text) & " " & (Text & "3") & " " & TypeName(Local) & " " & Local
End Sub
)B",
        "Byte Double String 123 Integer 2\n"},
    {"aTypedConstantThatCannotTakeItsValueDoesNotLoad", "Const Big As Byte = 300\nSub Main()\nEnd Sub\n",
        "LOAD rules.bas(1): Overflow\n"},
    {"aLocalTypedConstantThatCannotTakeItsValueDoesNotLoad", "Sub Main()\n    Const Big As Integer = 40000\nEnd Sub\n",
        "LOAD rules.bas(2): Overflow\n"},
};

// A store that fails leaves the old value in place, whichever road it took: b = 256 is error 6 and
// b is still 255, and the Boolean set to Null is error 94 and still True. Err.Clear follows each
// failing store, since an old number would otherwise be printed again for the next one. Constants
// are converted to their declared type, so 12 as a String joined with "3" is "123" and 2.5 as an
// Integer is 2. A value that can't be converted is reported at load, with the line of the Const.
INSTANTIATE_TEST_SUITE_P(Stores, BasicRules, ::testing::ValuesIn(stores), ruleCaseName);

// ---- variants: run-time types

const RuleCase variants[] = {
    {"varTypeAndTypeNameOfEachType", R"B(
    Dim e, i As Integer, l As Long, s As Single, d As Double, t As String, b As Boolean, y As Byte, dt As Date
    Dim ai(1) As Integer, av(1), ast(2) As String
    Print VarType(e) & " " & VarType(i) & " " & VarType(l) & " " & VarType(s) & " " & VarType(d) & " " & VarType(dt) & " " & VarType(t) & " " & VarType(b) & " " & VarType(y) & " " & VarType(ai) & " " & VarType(av) & " " & VarType(ast)
    Print TypeName(e) & " " & TypeName(i) & " " & TypeName(l) & " " & TypeName(s) & " " & TypeName(d) & " " & TypeName(dt) & " " & TypeName(t) & " " & TypeName(b) & " " & TypeName(y) & " " & TypeName(ai) & " " & TypeName(av) & " " & TypeName(ast)
)B",
        "0 2 3 4 5 7 8 11 17 8194 8204 8200\nEmpty Integer Long Single Double Date String Boolean Byte Integer() "
        "Variant() String()\n"},
    {"variantArithmeticWidensInsteadOfOverflowing", R"B(
    Dim v
    v = 32767: v = v + 1: Print TypeName(v) & " " & v
    v = 2147483647: v = v + 1: Print TypeName(v) & " " & v
    v = CByte(255): v = v + 1: Print TypeName(v) & " " & v
    v = 200: v = v * 200: Print TypeName(v) & " " & v
    v = "12": Print TypeName(v + 1) & " " & (v + 1) & " " & (v & 1)
    v = True: Print TypeName(v + 1) & " " & (v + 1)
)B",
        "Long 32768\nDouble 2147483648\nInteger 256\nLong 40000\nDouble 13 121\nInteger 0\n"},
    {"aVariantKeepsTheTypeItWasGiven", R"B(
    Dim v
    Print TypeName(v) & " " & IsEmpty(v)
    v = 5: Print TypeName(v)
    v = 5.5: Print TypeName(v)
    v = CSng(1.5): Print TypeName(v)
    v = CLng(3): Print TypeName(v)
    v = "x": Print TypeName(v)
    v = 1 = 1: Print TypeName(v) & " " & v & " " & CInt(v)
    v = DateSerial(2024, 1, 1): Print TypeName(v) & " " & VarType(v)
)B",
        "Empty True\nInteger\nDouble\nSingle\nLong\nString\nBoolean True -1\nDate 7\n"},
    {"isNumeric", R"B(
    Print IsNumeric("12") & IsNumeric(" 12 ") & IsNumeric("1e3") & IsNumeric("-1.5") & IsNumeric(7)
    Print IsNumeric("") & IsNumeric("x1") & IsNumeric("1,5x") & IsNumeric("1 2")
)B",
        "TrueTrueTrueTrueTrue\nFalseFalseFalseFalse\n"},
};

// VarType of an array is 8192 plus the type of its elements: 8194 for Integer, 8200 for String,
// 8204 for Variant. Arithmetic on Variants moves to a wider type where declared variables give
// error 6: 32767 + 1 becomes a Long, 2147483647 + 1 a Double, 255 + 1 from a Byte an Integer.
// Compare integerArithmeticOverflowsBeforeTheAssignment in the Arith table before changing either
// path. In v = 1 = 1 the first sign assigns and the second compares, so v becomes a Boolean. A
// text that holds "12" adds as the Double 13 but joins as "121".
INSTANTIATE_TEST_SUITE_P(Variants, BasicRules, ::testing::ValuesIn(variants), ruleCaseName);

// ---- errors: numbers, texts, handlers and Resume

const RuleCase errors[] = {
    {"standardErrorsHaveTheirNumberAndText", R"B(
Sub Main()
    Dim i As Integer, a(2) As Long, x As Double, s As String, n As Long
    On Error GoTo report
    i = 32767: i = i + 1
    a(3) = 1
    x = 1 / 0
    x = 1 \ 0
    x = 5 Mod 0
    n = CLng("abc")
    s = Mid$("abc", 0)
    Open Environ("BASIC_SCRATCH") & "/no such file here.txt" For Input As #1
    x = 0 / 0
    x = Sqr(-1)
    Print "end"
    Exit Sub
report:
    Print Err.Number & " " & Err.Description
    Resume Next
End Sub
)B",
        "6 Overflow\n9 Subscript out of range\n11 Division by zero\n11 Division by zero\n11 Division by zero\n"
        "13 Type mismatch\n5 Invalid procedure call or argument\n53 File not found\n6 Overflow\n"
        "5 Invalid procedure call or argument\nend\n"},
    {"errorFunctionGivesTheText", R"B(
    Print Error(6) & "|" & Error$(9) & "|" & Error(11) & "|" & Error(13) & "|" & Error(53) & "|" & Error(5)
)B",
        "Overflow|Subscript out of range|Division by zero|Type mismatch|File not found|Invalid procedure call or "
        "argument\n"},
    {"resumeRetriesResumeLabelJumpsAndBothClearErr", R"B(
Sub Main()
    Dim d As Integer, r As Integer
    On Error GoTo retry
    r = 10 \ d
    Print "retried " & r
    On Error GoTo elsewhere
    r = 10 \ 0
    Print "not reached"
landing:
    Print "at the label, err " & Err.Number
    On Error Resume Next
    r = 1 / 0
    Print "next, err " & Err.Number
    r = 7
    Print "still " & Err.Number
    On Error GoTo 0
    Print "handler off, err " & Err.Number
    Exit Sub
retry:
    d = 2
    Resume
elsewhere:
    Resume landing
End Sub
)B",
        "retried 5\nat the label, err 0\nnext, err 11\nstill 11\nhandler off, err 0\n"},
    {"anErrorInACalledProcedureReachesTheCallersHandler", R"B(
Function Inner(x As Integer) As Integer
    Inner = 10 \ x
    Print "inner not reached"
End Function

Sub Main()
    Dim r As Integer
    r = 3
    On Error GoTo handler
    r = Inner(0)
    Print "after the call " & r
    Exit Sub
handler:
    Print "caught " & Err.Number
    Resume Next
End Sub
)B",
        "caught 11\nafter the call 3\n"},
    {"anErrorInAHandlerGoesToTheCaller", R"B(
Sub Worker()
    Dim x As Integer
    On Error GoTo h
    x = 1 \ 0
    Exit Sub
h:
    x = CInt("bad")
End Sub

Sub Main()
    On Error GoTo outer
    Worker
    Print "not reached"
    Exit Sub
outer:
    Print "outer " & Err.Number
End Sub
)B",
        "outer 13\n"},
    {"leavingAProcedureFromItsHandlerClearsErr", R"B(
Sub Handled()
    Dim x As Integer
    On Error GoTo h
    x = 1 \ 0
    Exit Sub
h:
    Print "handled " & Err.Number
    Exit Sub
End Sub

Function HandledToo() As Integer
    On Error GoTo h
    HandledToo = 1 \ 0
h:
End Function

Sub Main()
    Handled
    Print "after Exit Sub " & Err.Number
    HandledToo
    Print "after End Function " & Err.Number & " [" & Err.Source & "] [" & Err.Description & "]"
End Sub
)B",
        "handled 11\nafter Exit Sub 0\nafter End Function 0 [] []\n"},
    {"resumeWithoutAnErrorIsError20", R"B(
Sub Main()
    On Error GoTo h
    Resume Next
    Exit Sub
h:
    Print Err.Number & " " & Err.Description
End Sub
)B",
        "20 Resume without error\n"},
};

// Division by zero is error 11, but 0 / 0 is error 6. A statement that succeeds doesn't reset Err,
// so "still 11" is right; Resume, On Error GoTo 0 and leaving the procedure that handled the error
// do. While a handler is running it can't catch its own errors: the bad CInt in Worker goes to the
// handler in Main as 13. When Inner fails, r = Inner(0) stores nothing, so r keeps its 3, and
// Resume Next goes on after the call in Main, not inside Inner. The missing file is looked for in
// the folder that BASIC_SCRATCH names.
INSTANTIATE_TEST_SUITE_P(Errors, BasicRules, ::testing::ValuesIn(errors), ruleCaseName);

// After an error in the last statement of a block, the next statement is
// the block's end: Next, Loop and Wend go round again, End If and End
// Select leave the construct (the Else or the next Case does not run).
const RuleCase resumeNext[] = {
    {"forOnOneLineGoesOnWithNext", R"B(
    Dim s As Long, l As Long
    On Error Resume Next
    s = 2147483600
    For l = 1 To 100: s = s + 1: Next
    Print s & " " & l & " " & Err.Number
)B",
        "2147483647 101 6\n"},
    {"ifLeavesAtEndIfNotIntoElse", R"B(
    Dim x As Integer, y As Long, z As Long
    On Error Resume Next
    If x = 0 Then
        x = 40000
    ElseIf x = 0 Then
        y = 1
    Else
        y = 2
    End If
    If x = 1 Then y = 3 Else x = 40000: z = 4
    If x = 0 Then x = 40000 Else y = 5
    Print x & " " & y & " " & z & " " & Err.Number
)B",
        "0 0 4 6\n"},
    {"selectLeavesAtEndSelectNotIntoTheNextCase", R"B(
    Dim x As Integer, y As Long
    On Error Resume Next
    Select Case 1
    Case 1
        y = 1
        x = 40000
    Case 2
        y = 2
    Case Else
        y = 3
    End Select
    Print x & " " & y & " " & Err.Number
)B",
        "0 1 6\n"},
    {"loopsGoRoundAgain", R"B(
    Dim n As Long, m As Long, w As Long, e As Long, x As Integer, v, a(2) As Long
    On Error Resume Next
    Do While n < 3
        n = n + 1
        x = 40000
    Loop
    Do
        m = m + 1
        x = 40000
    Loop Until m = 4
    While w < 5
        w = w + 1
        x = 40000
    Wend
    For Each v In a
        e = e + 1
        x = 40000
    Next
    Print n & " " & m & " " & w & " " & e & " " & Err.Number
)B",
        "3 4 5 3 6\n"},
    {"nestedBlocksEndOneAtATime", R"B(
    Dim i As Long, j As Long, n As Long, x As Integer
    On Error Resume Next
    For i = 1 To 3
        For j = 1 To 2
            If j > 0 Then
                x = 40000
            End If
            n = n + 1
        Next
        n = n + 10
    Next
    Print i & " " & j & " " & n
)B",
        "4 3 36\n"},
    {"aHandlersResumeNextGoesOnWithNext", R"B(
Sub Main()
    Dim i As Long, n As Long, x As Integer
    On Error GoTo h
    For i = 1 To 3
        n = n + 1
        x = 40000
    Next
    Print n & " " & i & " " & Err.Number
    Exit Sub
h:
    Resume Next
End Sub
)B",
        "3 4 0\n"},
    {"resumeRetriesTheFailedStatementOfABlock", R"B(
Sub Main()
    Dim i As Long, d As Integer, r As Long
    On Error GoTo h
    For i = 1 To 2
        r = r + 10 \ d
    Next
    Print r & " " & i
    Exit Sub
h:
    d = 5
    Resume
End Sub
)B",
        "4 3\n"},
};

INSTANTIATE_TEST_SUITE_P(ResumeNext, BasicRules, ::testing::ValuesIn(resumeNext), ruleCaseName);

// ---- runtime_error: an uncaught error ends the macro at its line

const RuleCase runtimeError[] = {
    {"uncaughtErrorNamesTheLineInTheCallee", R"B(Sub Inner(n As Integer)
    Dim a(3) As Long
    a(n) = 1
End Sub

Sub Main()
    Print "before"
    Inner 2
    Inner 7
    Print "not reached"
End Sub
)B",
        "before\nERROR rules.bas(3): Subscript out of range\n"},
    {"errorAfterTheHandlerIsTurnedOff", R"B(Sub Main()
    Dim i As Integer
    On Error Resume Next
    i = 1 \ 0
    On Error GoTo 0
    Print "on"
    i = 1 \ 0
End Sub
)B",
        "on\nERROR rules.bas(7): Division by zero\n"},
};

INSTANTIATE_TEST_SUITE_P(RuntimeError, BasicRules, ::testing::ValuesIn(runtimeError), ruleCaseName);

// ---- files: sequential files, file numbers, directory functions

const RuleCase files[] = {
    {"outputAppendAndLineInput", R"B(
    Dim p As String, f As Integer, t As String, n As Integer
    p = Environ("BASIC_SCRATCH") & "/rules_files_1.txt"
    f = FreeFile
    Open p For Output As #f
    Print #f, "first"
    Print #f, "second"
    Close #f
    Open p For Append As #f
    Print #f, "third"
    Close #f
    Open p For Input As #f
    Do While Not EOF(f)
        Line Input #f, t
        n = n + 1
        Print n & ":" & t
    Loop
    Close #f
    Open p For Output As #f
    Print #f, "new";
    Close #f
    Print FileLen(p) & " " & Dir(p)
    Kill p
)B",
        "1:first\n2:second\n3:third\n3 rules_files_1.txt\n"},
    {"fileNumbersModesAndTheirErrors", R"B(
    Dim p As String, t As String
    p = Environ("BASIC_SCRATCH") & "/rules_files_2.txt"
    Print CStr(FreeFile)
    Open p For Output As #1
    Print CStr(FreeFile)
    Print #1, "abcdef";
    Print CStr(LOF(1))
    On Error Resume Next
    Open p For Output As #1: Print CStr(Err.Number): Err.Clear
    Line Input #1, t: Print CStr(Err.Number): Err.Clear
    Close #1
    Open p For Input As #1
    Line Input #1, t
    Print t & " " & EOF(1)
    Line Input #1, t: Print CStr(Err.Number): Err.Clear
    Print #1, "x": Print CStr(Err.Number): Err.Clear
    Close
    Kill p
    Kill p: Print CStr(Err.Number): Err.Clear
    Open p For Input As #1: Print CStr(Err.Number): Err.Clear
    Print "[" & Dir(p) & "]"
)B",
        "1\n2\n6\n55\n54\nabcdef True\n62\n54\n53\n53\n[]\n"},
    {"aFolderIsNoFileToOpen", R"B(
    On Error Resume Next
    Open Environ("BASIC_SCRATCH") For Input As #1
    Print Err.Number & " " & Err.Description
    Err.Clear
    Open Environ("BASIC_SCRATCH") For Binary As #2
    Print CStr(Err.Number)
    Print CStr(FreeFile)
)B",
        "75 Path/File access error\n75\n1\n"},
    {"dirAndKillTakeWildcards", R"B(
    Dim root As String, s As String, n As Integer
    root = Environ("BASIC_SCRATCH") & "/"
    Open root & "rules_dir_a.tmp" For Output As #1
    Open root & "rules_dir_b.tmp" For Output As #2
    Close
    s = Dir(root & "rules_dir_*.tmp")
    Do While s <> ""
        n = n + 1
        s = Dir()
    Loop
    Print n & " " & Dir(root & "rules_dir_b.tmp")
    Kill root & "rules_dir_*.tmp"
    Print "[" & Dir(root & "rules_dir_*.tmp") & "]"
)B",
        "2 rules_dir_b.tmp\n[]\n"},
};

// BASIC_SCRATCH has to name an existing folder that can be written to. The file names in it are
// fixed, so two test runs at the same time must not share the folder. Print # with a semicolon at
// the end writes no line end, which is why "new" makes a file of 3 bytes. The errors tell states
// apart: 55 for a number already open, 54 for reading from or writing to a file opened for the
// other, 62 past the end, 53 for no such file, 75 for a folder. An Open that fails leaves its
// number free, so FreeFile still says 1.
INSTANTIATE_TEST_SUITE_P(Files, BasicRules, ::testing::ValuesIn(files), ruleCaseName);

// ---- misc: statements, separators and Debug.Print

const RuleCase misc[] = {
    {"separatorsContinuationAndComments", R"B(
    Dim n As Long
    n = 1 + _
        2 + _
        3
    Print "continued " & n: Print "second statement"
    Rem a remark
    Print "done" ' a comment
    Debug.Print "debug " & 1 + 1
    Print "a";
    Print "b"
    Print
    Print "end"
)B",
        "continued 6\nsecond statement\ndone\ndebug 2\nab\n\nend\n"},
    {"printPutsASpaceAfterEveryNumberAndBeforeOneNotNegative", R"B(
    Print 1; 2; -3
    Print "["; 5; "]"; 2.5; "|"
    Print CSng(10) / 3
    Print True; 7
    Open Environ("BASIC_SCRATCH") & "/rules_print_space.txt" For Output As #1
    Print #1, 42; "x"
    Close #1
    Dim t As String
    Open Environ("BASIC_SCRATCH") & "/rules_print_space.txt" For Input As #1
    Line Input #1, t
    Close #1
    Kill Environ("BASIC_SCRATCH") & "/rules_print_space.txt"
    Print "[" & t & "]"
)B",
        " 1  2 -3 \n[ 5 ] 2.5 |\n 3.333333 \nTrue 7 \n[ 42 x]\n"},
};

// In Debug.Print "debug " & 1 + 1 the sum is formed before the text is joined, giving 2 and not
// 11; the line lands in the same output as Print. A semicolon at the end keeps the line open, so
// "a" and "b" come out as "ab", and a bare Print gives an empty line. Unlike the tables that join
// with &, the second case is about the spaces themselves: 42 is written to the file as " 42 " and
// then "x". True is not a number here and gets no spaces.
INSTANTIATE_TEST_SUITE_P(Misc, BasicRules, ::testing::ValuesIn(misc), ruleCaseName);

// ---- host: dialogs go through the host

const RuleCase host[] = {
    {"msgBoxAndInputBoxAskTheHost", R"B(
    Dim r As Integer, s As String
    r = MsgBox("Continue?", 4, "Question")
    Print "answer " & r
    MsgBox "plain"
    s = InputBox("Name?", "Ask", "Ann")
    Print "got " & s
)B",
        "[MsgBox 4 Question] Continue?\nanswer 6\n[MsgBox 0 ] plain\n[InputBox] Name?\ngot Ann!\n"},
};

// The answers come from the test host: 6 for a MsgBox, and the default with "!" added for an
// InputBox, so "Ann" comes back as "Ann!" and can't be mistaken for a default handed through
// without asking. A MsgBox without a title leaves the space in front of the bracket, as in
// "[MsgBox 0 ] plain"; the expected text needs it.
INSTANTIATE_TEST_SUITE_P(Host, BasicRules, ::testing::ValuesIn(host), ruleCaseName);

// ---- declare: C functions of the tests' module (tests/testmodule.c)

const RuleCase declare[] = {
    {"argumentsByValueAndByReference", R"B(
Declare Function BengAdd Lib "bengmod_tests" (ByVal a As Long, ByVal b As Long) As Long
Declare Function BengScale Lib "bengmod_tests" (ByVal x As Double, ByVal k As Integer) As Double
Declare Function BengSum Lib "bengmod_tests" Alias "BengSumLongs" (p As Long, ByVal n As Long) As Long
Declare Sub BengIncr Lib "bengmod_tests" (v As Long)
Declare Function BengNegInt Lib "bengmod_tests" (ByVal v As Integer) As Integer

Sub Main()
    Dim p(5) As Long, i As Integer, n As Long
    For i = 0 To 5: p(i) = i + 1: Next
    n = 41
    BengIncr n
    Print BengAdd(2, 40) & " " & BengScale(1.5, 3) & " " & BengNegInt(-5) & " " & BengSum(p(0), 6) & " " & BengSum(p(3), 3) & " " & n
End Sub
)B",
        "42 4.5 5 21 15 42\n"},
    {"bufferArrayAndRecordArguments", R"B(
Declare Sub BengFillLongs Lib "bengmod_tests" (p As Long, ByVal n As Long)
Declare Function BengGetText Lib "bengmod_tests" (ByVal buf As String, ByVal n As Long) As Long
Declare Function BengMovePt Lib "bengmod_tests" (p As Pt, ByVal dx As Long) As Long

Type Pt
    x As Long
    y As Long
    v As Double
    tag As String * 4
End Type

Sub Main()
    Dim p(3) As Long, buf As String * 10, q As Pt, n As Long
    p(0) = 1: p(3) = 4
    BengFillLongs p(1), 2
    Print p(0) & " " & p(1) & " " & p(2) & " " & p(3)
    n = BengGetText(buf, 10)
    Print n & " [" & Left$(buf, n) & "]"
    q.x = 1: q.y = 2: q.v = 1.5: q.tag = "none"
    n = BengMovePt(q, 9)
    Print n & " " & q.x & " " & q.y & " " & q.v & " " & q.tag
End Sub
)B",
        "1 10 20 4\n6 [from C]\n24 10 4 2 done\n"},
};

// The Lib name has to lead to the built test module, or these cases can't run. An array element
// passed by reference hands C the address from which it goes on: p holds 1 to 6, so BengSum(p(3),
// 3) adds 4 + 5 + 6 = 15. BengFillLongs p(1), 2 writes two values, and the 1 and 4 on either side
// must survive. The text buffer is a String * 10 with room made beforehand, and the returned
// length 6 cuts off the rest. The record is changed in place: x goes from 1 to 10 with a dx of 9.
INSTANTIATE_TEST_SUITE_P(Declare, BasicRules, ::testing::ValuesIn(declare), ruleCaseName);

// ---- binary: Get and Put, bytes as the language lays them out

const char* const dump = R"B(
Function Dump(path As String) As String
    Dim f As Integer, b As Byte, k As Long, s As String
    f = FreeFile
    Open path For Binary As #f
    For k = 1 To LOF(f)
        Get #f, , b
        s = s & Right("0" & Hex(b), 2) & " "
    Next
    Close #f
    Dump = RTrim(s)
End Function
)B";

// Makes a module of the helper Dump and a Main with the given body, which must end with a newline.
// Dump reads the file back byte by byte and writes each as two hex digits; the "0" put in front
// and cut by Right turns 8 into "08". Because it opens the file itself, a program has to close its
// own number before calling it. Like withYmd, the result contains "Sub Main" and isn't wrapped
// again.
std::string withDump(const char* body)
{
    return std::string(dump) + "Sub Main()\n" + body + "End Sub\n";
}

// Each program first opens its file For Output and closes it again. That empties a file left by an
// earlier run, which opening For Binary or For Random doesn't do: old bytes behind the new ones
// would show up in Dump and in LOF. The strings must stay above the table that points into them,
// as with dateText.
const std::string binaryText[] = {
    withDump(R"B(
    Dim p As String, i As Integer, l As Long, sg As Single, d As Double, bo As Boolean, by As Byte
    p = Environ("BASIC_SCRATCH") & "/rules_binary_1.bin"
    Open p For Output As #1: Close #1
    i = -2: l = &H12345678: sg = -0.25: d = 1.5: bo = True: by = 200
    Open p For Binary As #1
    Put #1, , i: Put #1, , l: Put #1, , sg: Put #1, , d: Put #1, , bo: Put #1, , by
    Print Loc(1) & " " & Seek(1) & " " & LOF(1)
    Close #1
    Print Dump(p)
    Kill p
)B"),
    withDump(R"B(
    Dim p As String, v As Variant, w As Variant, s As String, f As String * 3
    p = Environ("BASIC_SCRATCH") & "/rules_binary_2.bin"
    Open p For Output As #1: Close #1
    v = 513: w = "ab": s = "xyz": f = "q"
    Open p For Binary As #1
    Put #1, , v: Put #1, , w: Put #1, , s: Put #1, , f
    Close #1
    Print Dump(p)
    Dim v2 As Variant, w2 As Variant
    Open p For Binary As #1
    Get #1, 1, v2
    Get #1, , w2
    Print TypeName(v2) & " " & v2 & " " & TypeName(w2) & " " & w2
    Close #1
    Kill p
)B"),
    withDump(R"B(
    Dim p As String, s As String
    p = Environ("BASIC_SCRATCH") & "/rules_binary_3.bin"
    Open p For Output As #1: Close #1
    Dim n As Integer, l As Long
    Open p For Random As #1 Len = 6
    s = "ab": Put #1, 1, s
    Put #1, 2, 7&
    Print LOF(1) & " " & Loc(1)
    s = ""
    Get #1, 1, s
    Get #1, 1, n
    Get #1, 2, l
    Print s & " " & n & " " & l & " " & Loc(1)
    Close #1
    Kill p
)B"),
};

// Rows and programs are matched by index, in the order of binaryText.
const RuleCase binary[] = {
    {"numbersInTheirLittleEndianLayout", binaryText[0].c_str(),
        "21 22 21\nFE FF 78 56 34 12 00 00 80 BE 00 00 00 00 00 00 F8 3F FF FF C8\n"},
    {"aVariantCarriesItsTypeAStringVariableOnlyItsText", binaryText[1].c_str(),
        "02 00 01 02 08 00 02 00 61 62 78 79 7A 71 20 20\nInteger 513 String ab\n"},
    {"randomRecordsAndTheirStringLength", binaryText[2].c_str(), "10 2\nab 2 7 2\n"},
};

// The first file has 2 + 4 + 4 + 8 + 2 + 1 = 21 bytes, so Loc is 21 and Seek, the next position,
// is 22. The low byte comes first: -2 is FE FF, and a True is stored as the two bytes FF FF. A
// Variant is written with its type in front, 02 00 for Integer and 08 00 for String, and a text in
// it also has its length; a String variable in Binary mode is just its characters. In Random mode
// it does get a length, so reading record 1 as an Integer gives 2. Record 2 starts at byte 6 and
// holds 4, so LOF is 10.
INSTANTIATE_TEST_SUITE_P(Binary, BasicRules, ::testing::ValuesIn(binary), ruleCaseName);

// ---- typed: typed code as it runs fastest, by the same rules as the rest:
// comparisons of declared numbers in every statement that branches,
// constants of a declared type, Integer and Long overflow in loops, and
// calls (recursion, ByRef and ByVal, a Variant result, an error handler in
// a called function)

const RuleCase typed[] = {
    {"comparisonsOfDeclaredNumbersChooseTheirWay", R"B(
    Dim a As Long, b As Long, k As Integer, x As Double, y As Double, s As String
    a = 3: b = 5: k = -1: x = 0.5: y = 0.25
    If a = b Then s = s & "1" Else s = s & "0"
    If a <> b Then s = s & "1" Else s = s & "0"
    If a < b Then s = s & "1" Else s = s & "0"
    If a <= b Then s = s & "1" Else s = s & "0"
    If a > b Then s = s & "1" Else s = s & "0"
    If a >= b Then s = s & "1" Else s = s & "0"
    s = s & " "
    If a = 3 Then s = s & "1" Else s = s & "0"
    If a <> 3 Then s = s & "1" Else s = s & "0"
    If a < 3 Then s = s & "1" Else s = s & "0"
    If a <= 3 Then s = s & "1" Else s = s & "0"
    If a > 3 Then s = s & "1" Else s = s & "0"
    If a >= 3 Then s = s & "1" Else s = s & "0"
    If k < 0 Then s = s & "1" Else s = s & "0"
    If k = -1 Then s = s & "1" Else s = s & "0"
    If 5 > a Then s = s & "1" Else s = s & "0"
    If a > 40000 Then s = s & "1" Else s = s & "0"
    If b Mod 3 = 2 Then s = s & "1" Else s = s & "0"
    s = s & " "
    If x = y Then s = s & "1" Else s = s & "0"
    If x <> y Then s = s & "1" Else s = s & "0"
    If x < y Then s = s & "1" Else s = s & "0"
    If x <= y Then s = s & "1" Else s = s & "0"
    If x > y Then s = s & "1" Else s = s & "0"
    If x >= y Then s = s & "1" Else s = s & "0"
    If x > 0 Then s = s & "1" Else s = s & "0"
    If y * 4 = 1 Then s = s & "1" Else s = s & "0"
    If a < x Then s = s & "1" Else s = s & "0"
    Print s
    If a > 5 Then
        s = "big"
    ElseIf a > 2 Then
        s = "middle"
    ElseIf a > 0 Then
        s = "small"
    Else
        s = "none"
    End If
    Print s
    Dim i As Long, n As Long
    Do While i < 10: i = i + 1: n = n + i: Loop
    Do Until i = 0: i = i - 2: Loop
    Print i & " " & n
    Do: i = i + 3: Loop While i < 10
    Print "while " & i
    Do: i = i - 5: Loop Until i <= 0
    Print "until " & i
    x = 0
    Do While x < 1: x = x + 0.25: Loop
    Do: x = x - 0.5: Loop Until x < 0
    Print "double " & x
    While i < 0: i = i + 1: Wend
    Print "wend " & i
)B",
        "011100 10010111101 010011110\nmiddle\n0 55\nwhile 12\nuntil -3\ndouble -0.5\nwend 0\n"},
    {"constantsTakeTheTypeTheyAreGiven", R"B(
    Dim l As Long, i As Integer, d As Double, v As Variant, g As Single
    l = 5: i = True: d = 3: v = 7: g = 2
    Print TypeName(l) & " " & l & " " & TypeName(i) & " " & i & " " & TypeName(d) & " " & d & " " & TypeName(v) & " " & TypeName(g) & " " & g
    Print TypeName(3) & " " & TypeName(40000) & " " & TypeName(3 + l) & " " & TypeName(l + 3) & " " & TypeName(3 * 1.5) & " " & TypeName(2 * d)
    v = v + 1
    Print TypeName(v) & " " & v & " " & TypeName(l Mod 3) & " " & (17 Mod 5) & " " & TypeName(17 Mod 5) & " " & (7 / 2) & " " & TypeName(7 \ 2)
    d = 1 / 4: d = d + 1: l = True: l = l - 1
    Print d & " " & l & " " & CLng(True) + 1 & " " & (True + 1)
    v = "abc": v = 1: v = v + 1: v = v & "x"
    Print v & " " & TypeName(v)
)B",
        "Long 5 Integer -1 Double 3 Integer Single 2\nInteger Long Long Long Double Double\n"
        "Integer 8 Long 2 Integer 3.5 Integer\n1.25 -2 0 0\n2x String\n"},
    // Mod takes the sign of the dividend; a Long times a constant is
    // checked against the Long range
    {"aLongTimesOrModAConstant", R"B(
    Dim l As Long, m As Long, z As Integer, s As String
    l = -7: z = 0
    s = (l Mod 3) & " " & (l Mod -3) & " " & (l Mod -1) & " " & (l * 3) & " " & (l * -2&) & " " & TypeName(l Mod 3) & " " & TypeName(l * 3)
    Print s
    On Error Resume Next
    m = l Mod 0
    Print "mod 0: " & m & " " & Err.Number
    Err.Clear
    l = 1073741824
    m = l * 2
    Print "times 2: " & m & " " & Err.Number
    Err.Clear
    m = l * -2
    Print "times -2: " & m & " " & Err.Number
    l = -2147483647 - 1
    Print (l Mod 2) & " " & (l Mod 7) & " " & (l * 1) & " " & (l Mod -1)
)B",
        "-1 -1 0 -21 14 Long Long\nmod 0: 0 11\ntimes 2: 0 6\ntimes -2: -2147483648 0\n0 -2 -2147483648 0\n"},
    {"integerAndLongOverflowInLoops", R"B(
    Dim b As Byte, i As Integer, l As Long, n As Long, s As Long, k As Integer
    On Error Resume Next
    b = 255: b = 256
    Print "byte " & b & " " & Err.Number
    Err.Clear
    i = 32767: i = 32768
    Print "integer " & i & " " & Err.Number
    Err.Clear
    i = i + 1
    Print "plus one " & i & " " & Err.Number
    Err.Clear
    For l = 2147483645 To 2147483647: n = n + 1: Next
    Print n & " " & Err.Number & " " & l
    Err.Clear
    For k = 32766 To 32767: n = n + 1: Next
    Print n & " " & Err.Number & " " & k
    Err.Clear
    s = 2147483600
    For l = 1 To 100
        s = s + 1
        If Err.Number <> 0 Then Exit For
    Next
    Print s & " " & l & " " & Err.Number
)B",
        "byte 255 6\ninteger 32767 6\nplus one 32767 6\n3 6 2147483647\n5 6 32767\n2147483647 48 6\n"},
    // IEEE 754: a NaN is unordered, every comparison with it false but <>
    {"aNaNIsUnorderedInEveryComparison", R"B(
Declare Function BengNaN Lib "bengmod_tests" () As Double

Sub Main()
    Dim x As Double, y As Double, s As String, n As Long
    x = BengNaN(): y = 1
    If x = y Then s = s & "1" Else s = s & "0"
    If x <> y Then s = s & "1" Else s = s & "0"
    If x < y Then s = s & "1" Else s = s & "0"
    If x <= y Then s = s & "1" Else s = s & "0"
    If x > y Then s = s & "1" Else s = s & "0"
    If x >= y Then s = s & "1" Else s = s & "0"
    If x = x Then s = s & "1" Else s = s & "0"
    Do Until x < y Or n = 3: n = n + 1: Loop
    Do While x >= y: n = n + 1: Loop
    Do: n = n + 1: Loop Until x <= y Or n >= 5
    Print s & " " & n
End Sub
)B",
        "0100000 5\n"},
    {"callsKeepTheirFramesArgumentsAndErrors", R"B(
Function Fact(ByVal n As Long) As Long
    If n <= 1 Then
        Fact = 1
    Else
        Fact = n * Fact(n - 1)
    End If
End Function

Function Fib(ByVal n As Long) As Long
    If n < 2 Then Fib = n Else Fib = Fib(n - 1) + Fib(n - 2)
End Function

Function Label(ByVal k As Long) As String
    Label = "item" & k & " "
End Function

Sub Twice(x As Long)
    x = x * 2
End Sub

Sub Keep(ByVal x As Long)
    x = x * 2
End Sub

Sub SetText(v As Variant)
    v = "text"
End Sub

Function Safe(ByVal d As Long) As Long
    On Error GoTo Failed
    Safe = 100 \ d
    Exit Function
Failed:
    Safe = -Err.Number
End Function

Function Outer(ByVal d As Long) As Long
    Outer = Safe(d) + 1
End Function

Function Deep(ByVal n As Long) As Variant
    If n = 0 Then
        Deep = "bottom"
    Else
        Deep = Deep(n - 1)
    End If
End Function

Sub Main()
    Dim v As Long, w As Variant, a(2) As Long
    Print Fact(10) & " " & Fib(20)
    Print Label(Fib(5)) & Label(Fact(4)) & Label(Fib(Fact(3)))
    v = 5: Twice v: Keep v: a(1) = 21: Twice a(1)
    w = 5: SetText w
    Print v & " " & a(1) & " " & TypeName(w) & " " & w
    Print Safe(7) & " " & Safe(0) & " " & Outer(0) & " " & Err.Number
    Print Deep(100)
    On Error Resume Next
    Print Fact(13)
    Print "error " & Err.Number
End Sub
)B",
        "3628800 6765\nitem5 item24 item8 \n10 42 String text\n14 -11 -10 0\nbottom\nerror 6\n"},
};

// The digits in the first case are the six comparisons in the order =, <>, <, <=, >, >=; for 3 and
// 5 that is 011100. Long overflow is checked on the result: 1073741824 * 2 is one too large, while
// times -2 is exactly the lowest Long. A For up to 2147483647 runs its body three times and then
// fails on stepping the counter, which keeps its value. With a NaN the Do Until stops at n = 3,
// the Do While isn't entered and the last loop ends at 5. Safe handles its own error, so Outer(0)
// is -11 + 1 = -10 and Err is 0 afterwards.
INSTANTIATE_TEST_SUITE_P(Typed, BasicRules, ::testing::ValuesIn(typed), ruleCaseName);

// ---- what the engine does not do yet: the language's rules, not run
//
// Two Variants, one holding a number and one a string, compare with the
// number as the smaller; the engine compares them as numbers.  A Variant
// string against a number that is not a Variant (the literal 5) is still a
// numeric comparison.
// Next is a statement of its own: Resume Next after an error in the
// statement before it goes on with the loop.  The engine goes on after the
// loop when the Next shares a line with the failed statement.
TEST(BasicRulesNotYet, DISABLED_aNumericVariantIsLessThanAStringVariant)
{
    // googletest compiles a test whose name starts with DISABLED_ but leaves it out unless
    // --gtest_also_run_disabled_tests is given. The expected text tells the two rules apart: as
    // numbers 5 > 10 would be False, and with a text ranked above a number a > b is True. The
    // third comparison is with a literal, so "5" equals 5.
    EXPECT_EQ(runProgram(R"B(
    Dim a, b
    a = "5": b = 10
    Print a > b; b < a; a = 5
)B"),
        "TrueTrueTrue\n");
}

// A String and a Variant (not Null) compare as texts, whatever the Variant
// holds; a number and a Variant holding a text, as numbers.
TEST(BasicRulesNotYet, DISABLED_aStringAndAVariantCompareAsTexts)
{
    // As texts "5" comes after "10", because the first characters decide, so s < v is False and s
    // > v is True; as numbers both would be the other way round. The last comparison, a Variant
    // holding "5" against the Long 10, is numeric and therefore True.
    EXPECT_EQ(runProgram(R"B(
    Dim s As String, v, w, n As Long
    s = "5": v = 10: w = "5": n = 10
    Print s < v; s = v; s > v; w < n
)B"),
        "FalseFalseTrueTrue\n");
}

// An array whose element is passed ByRef is locked until the call returns:
// ReDim or assigning the array there is error 10.  The engine lets the
// callee replace the storage and keeps the reference on the old one.
TEST(BasicRulesNotYet, DISABLED_redimOfAnArrayWhileAnElementIsPassedByRefIsError10)
{
    // The expected text puts both halves of the rule in numbers: ReDim inside Grow reports 10, and
    // since the array is then unchanged, x = 5 arrives in g(1) and UBound is still 3. Grow has its
    // own On Error Resume Next, so it goes on to print the number and make the assignment.
    EXPECT_EQ(runProgram(R"B(
Dim g() As Long

Sub Grow(x As Long)
    On Error Resume Next
    ReDim g(10)
    Print CStr(Err.Number)
    x = 5
End Sub

Sub Main()
    ReDim g(3)
    Grow g(1)
    Print g(1) & " " & UBound(g)
End Sub
)B"),
        "10\n5 3\n");
}

// Erl gives the last line number passed before the error, 0 in a
// procedure without line numbers.
TEST(BasicRulesErl, erlIsZeroWithoutLineNumbers)
{
    EXPECT_EQ(runProgram(R"B(
    Dim x As Integer
    On Error Resume Next
    x = 1 \ 0
    Print Err.Number & " " & Erl
)B"),
        "11 0\n");
}

} // namespace
