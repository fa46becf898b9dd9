// Statements users write every day, one table per feature: each case a
// small program and what the language's rules make it print (With, GoSub,
// line numbers, ParamArray, named arguments, date literals, LSet/RSet,
// Option Compare Text, Consts built from Consts), then the mistakes with the
// line the compiler or the run names.
//
// Numbers are printed joined with & so that the text is CStr's, free of the
// spaces Print puts around a number.
#include "bapi.h"
#include "testhost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>

using vtbeng::Engine;
using vtbeng::Status;
using vtbeng::Variant;

namespace {

// LanguageHost gives these options to its engine, so one budget covers every program in the tests
// below. The budget has to leave room for the longest legitimate work: a sum of 100000 terms must
// finish, and the endless GoSub must run out of stack space before it runs out of instructions,
// because its test looks for that message.
vtbeng::Options limited()
{
    vtbeng::Options opt;
    opt.instructionLimit = 10000000;
    return opt;
}

// Each test, and each turn of the loop over long chains, builds its own host, so modules,
// collected output and the last error do not carry over from one program to the next. The dialog
// mode matters to the named argument cases: they expect the box's title in the output, as in
// "[MsgBox 4 T] Save?", and the answer 6 from a box with buttons 4.
struct LanguageHost : TestHost {
    LanguageHost()
        : TestHost(limited(), WrittenDialogsWithTitle)
    {
    }
};

// One program that must load and run without an uncaught error. The members are plain pointers to
// string literals, which outlive the tests, so copying a case into the suite's list copies no
// text.
struct RunCase {
    // Becomes the last part of the test's name, so GoogleTest accepts only letters, digits and
    // underscores here, and a name may occur once within a suite.
    const char* name;
    // A whole module with a Sub Main. Each \n ends a Basic line; a literal split over several C++
    // lines is joined again by the compiler, so only the \n count decides what a Basic line is.
    const char* text;
    // The complete output, compared character for character. It includes the newline that ends
    // each Print, while a Print ending in a semicolon leaves its line open: Count "none" prints
    // "none:0:-1" that way, and the bare Print after it supplies the \n.
    const char* expected;
};

// One fixture serves all the feature tables: each INSTANTIATE_TEST_SUITE_P below runs the same
// test body over its own list. The suite's prefix, such as With or GoSub, keeps the tables apart,
// so a new feature needs a new prefix and no new code.
class BasicLanguage : public ::testing::TestWithParam<RunCase> { };

// Loads the case as a single module, runs Main and compares all that was printed. A case that
// handles its own errors, such as err_as_the_object with On Error Resume Next, still has to end
// with Status::Ok; programs that end in an error belong to FailCase.
TEST_P(BasicLanguage, whatTheLanguageRulesGive)
{
    const RunCase& c = GetParam();
    LanguageHost h;
    // Stops the case here when the text does not compile: running Main would then only add a
    // second, misleading failure to the compiler's own message.
    ASSERT_EQ(h.engine.loadModule("m.bas", c.text), Status::Ok) << h.engine.lastError().text();
    // The output so far shows how far Main came before the error, which the message and its line
    // alone may not tell when the line sits in a loop or a GoSub.
    ASSERT_EQ(h.engine.run("Main"), Status::Ok) << h.engine.lastError().text() << "\noutput so far:\n" << h.out;
    // out is a std::string, so this compares contents with the literal and not addresses.
    EXPECT_EQ(h.out, c.expected);
}

// Gives a case a readable name in place of its index, for example
// With/BasicLanguage.whatTheLanguageRulesGive/err_as_the_object, which can also be used in a test
// filter to run that case alone.
std::string caseName(const ::testing::TestParamInfo<RunCase>& i)
{
    return i.param.name;
}

// ---- With ... End With

INSTANTIATE_TEST_SUITE_P(With, BasicLanguage,
    ::testing::Values(RunCase {"fields_of_a_record_written_in_place",
                          "Type Pt\n x As Long\n y As Long\nEnd Type\n"
                          "Sub Bump(n As Long)\n n = n + 1\nEnd Sub\n"
                          "Sub Main()\n Dim p As Pt\n With p\n  .x = 3\n  .y = .x * 2\n  Bump .y\n End With\n"
                          " Print p.x & \",\" & p.y\nEnd Sub\n",
                          "3,7\n"},
        RunCase {"nested_inner_object_wins_and_outer_comes_back",
            "Type Inner\n v As Long\nEnd Type\nType Outer\n v As Long\n i As Inner\nEnd Type\n"
            "Sub Main()\n Dim o As Outer\n With o\n  .v = 1\n  With .i\n   .v = 2\n  End With\n  .v = .v + 10\n End "
            "With\n"
            " Print o.v & \",\" & o.i.v\nEnd Sub\n",
            "11,2\n"},
        RunCase {"array_element_is_evaluated_once",
            "Type Pt\n x As Long\n name As String\nEnd Type\nDim calls As Long\n"
            "Function Idx() As Long\n calls = calls + 1\n Idx = 2\nEnd Function\n"
            "Sub Main()\n Dim pts(3) As Pt\n With pts(Idx())\n  .x = 5\n  .x = .x + 1\n  .name = \"p\" & .x\n End "
            "With\n"
            " Print pts(2).x & \",\" & pts(2).name & \",\" & calls & \",\" & pts(1).x\nEnd Sub\n",
            "6,p6,1,0\n"},
        RunCase {"global_record_and_fixed_array_field",
            "Type Row\n v(2) As Long\n tag As String * 3\nEnd Type\nDim r As Row\n"
            "Sub Main()\n With r\n  .v(1) = 7\n  .tag = \"abcdef\"\n  Print .v(1) + .v(0) & \"[\" & .tag & \"]\"\n End "
            "With\n"
            " Print r.v(1) & r.tag\nEnd Sub\n",
            "7[abc]\n7abc\n"},
        RunCase {"err_as_the_object",
            "Sub Main()\n On Error Resume Next\n With Err\n  .Raise 5\n  Print \"n=\" & .Number & \" erl=\" & Erl\n  "
            ".Clear\n  Print \"n=\" & .Number\n"
            "  .Raise 1001, , \"mine\"\n  Print .Number & \" \" & .Description\n End With\n"
            " With Err: .Clear: .Raise 7: End With\n Print \"one line \" & Err.Number\nEnd Sub\n",
            "n=5 erl=0\nn=0\n1001 mine\none line 7\n"}),
    caseName);

// ---- GoSub, Return, line numbers and On n GoTo

INSTANTIATE_TEST_SUITE_P(GoSub, BasicLanguage,
    ::testing::Values(
        RunCase {"gosub_returns_to_the_next_statement",
            "Sub Main()\n Dim n As Long\n n = 1\n GoSub Twice\n GoSub Twice: Print \"n=\" & n\n Exit Sub\n"
            "Twice:\n n = n * 2\n Return\nEnd Sub\n",
            "n=4\n"},
        RunCase {"nested_gosub_and_return_in_a_single_line_if",
            "Sub Main()\n Dim s As String\n GoSub Outer\n Print s\n Exit Sub\n"
            "Outer:\n s = s & \"(\"\n GoSub Inner\n s = s & \")\"\n Return\n"
            "Inner:\n If Len(s) > 5 Then Return Else s = s & \"i\": GoSub Inner\n Return\nEnd Sub\n",
            "(iiiii)\n"},
        RunCase {"line_numbers_as_goto_targets",
            "Sub Main()\n10 Dim i As Long\n20 i = i + 1\n30 If i < 3 Then GoTo 20\n40 Print \"i=\" & i\nEnd Sub\n",
            "i=3\n"},
        RunCase {"on_error_goto_and_resume_to_line_numbers",
            "Sub Main()\n10 On Error GoTo 100\n20 Dim x As Double\n30 x = 1 / x\n40 Print \"not here\"\n"
            "100 Print \"handled \" & Err.Number & \" at \" & Erl\n Resume 200\n Print \"skipped\"\n200 Print "
            "\"after\"\nEnd Sub\n",
            "handled 11 at 30\nafter\n"},
        RunCase {"on_n_gosub_picks_the_nth_label_or_none",
            "Sub Main()\n Dim k As Long, s As String\n For k = 0 To 4\n  On k GoSub A, B, C\n  s = s & \"|\"\n Next\n "
            "Print s\n Exit Sub\n"
            "A: s = s & \"a\": Return\nB: s = s & \"b\": Return\nC: s = s & \"c\": Return\nEnd Sub\n",
            "|a|b|c||\n"},
        RunCase {"gosub_inside_a_loop_a_with_and_a_select_keeps_their_state",
            "Type Pt\n x As Long\nEnd Type\n"
            "Sub Main()\n Dim pts(2) As Pt, i As Long, add As Long, s As String, t As String\n"
            " For i = 0 To 2\n  With pts(i)\n   GoSub Work\n   .x = add\n  End With\n Next\n"
            " Select Case pts(2).x\n Case 25: GoSub Work: s = \"twenty-five\"\n Case Else: s = \"other\"\n End Select\n"
            " Print pts(0).x & \",\" & pts(1).x & \",\" & pts(2).x & \",\" & s & \",\" & add & \",\" & t\n Exit Sub\n"
            "Work:\n t = \"tmp\" & i & \"-\" & (i + 1) & Space(i) & \"|\"\n add = i * 10 + 5\n Return\nEnd Sub\n",
            "5,15,25,twenty-five,35,tmp3-4   |\n"},
        RunCase {"on_n_goto",
            "Sub Main()\n On 2 GoTo x1, x2\n Print \"none\"\nx1: Print \"one\": Exit Sub\nx2: Print \"two\"\nEnd Sub\n",
            "two\n"}),
    caseName);

// ---- ParamArray

// Jumps the language allows: within a loop, out of it, and into the blocks
// that keep nothing of their own (If, Do, While, Select Case).
INSTANTIATE_TEST_SUITE_P(Jumps, BasicLanguage,
    ::testing::Values(RunCase {"goto_inside_and_out_of_a_for_loop",
                          "Sub Main()\n Dim i As Long, s As String\n For i = 1 To 5\n  If i = 2 Then GoTo Skip\n  If i "
                          "= 4 Then GoTo Done\n"
                          "  s = s & i\nSkip:\n Next\nDone:\n Print s & \"/\" & i\nEnd Sub\n",
                          "13/4\n"},
        RunCase {"goto_from_an_inner_loop_to_the_outer_body",
            "Sub Main()\n Dim i As Long, j As Long, s As String\n For i = 1 To 2\n  For j = 1 To 3\n   If j = 2 Then "
            "GoTo NextI\n"
            "   s = s & i & j & \",\"\n  Next\nNextI:\n Next\n Print s\nEnd Sub\n",
            "11,21,\n"},
        RunCase {"goto_into_if_do_and_select_blocks",
            "Sub Main()\n Dim n As Long, s As String\n GoTo InIf\n If n = 99 Then\nInIf:\n  s = s & \"if,\"\n End If\n"
            " GoTo InDo\n Do While n < 0\nInDo:\n  n = n + 1\n  s = s & \"do\" & n & \",\"\n Loop\n"
            " GoTo InCase\n Select Case n\n Case 99\nInCase:\n  s = s & \"case\"\n End Select\n Print s\nEnd Sub\n",
            "if,do1,case\n"}),
    [](const ::testing::TestParamInfo<RunCase>& i) { return std::string(i.param.name); });

// The extra arguments arrive as an array from 0 to their count minus one, so with none UBound is
// -1 and a For Each runs zero times: Sum() prints 0. Count "two", "a", 7 gives "two" to the fixed
// parameter and leaves "a" and 7, hence bounds 0:1 and the types String and Integer. An omitted
// argument keeps its place: F 1, , 3 has UBound 2, and a(1) is the one that IsMissing reports.
INSTANTIATE_TEST_SUITE_P(ParamArray, BasicLanguage,
    ::testing::Values(
        RunCase {"for_each_over_the_extra_arguments",
            "Function Sum(ParamArray xs()) As Double\n Dim v\n For Each v In xs\n  Sum = Sum + v\n Next\nEnd Function\n"
            "Sub Main()\n Print \"sum=\" & Sum(1, 2.5, 3)\n Print \"sum=\" & Sum()\nEnd Sub\n",
            "sum=6.5\nsum=0\n"},
        RunCase {"bounds_zero_to_count_minus_one_after_fixed_parameters",
            "Sub Count(label As String, ParamArray rest() As Variant)\n"
            " Print label & \":\" & LBound(rest) & \":\" & UBound(rest);\n"
            " If UBound(rest) >= 0 Then Print \" \" & TypeName(rest(0)) & \" \" & TypeName(rest(UBound(rest)));\n "
            "Print\nEnd Sub\n"
            "Sub Main()\n Count \"none\"\n Count \"two\", \"a\", 7\n Call Count(\"one\", 2.5)\nEnd Sub\n",
            "none:0:-1\ntwo:0:1 String Integer\none:0:0 Double Double\n"},
        RunCase {"omitted_extra_argument_is_missing",
            "Sub F(ParamArray a())\n Print UBound(a) & \" \" & IsMissing(a(1))\nEnd Sub\nSub Main()\n F 1, , 3\nEnd "
            "Sub\n",
            "2 True\n"}),
    caseName);

// ---- named arguments

INSTANTIATE_TEST_SUITE_P(NamedArguments, BasicLanguage,
    ::testing::Values(RunCase {"user_procedures_any_order_and_after_positional",
                          "Function Vol(l As Double, Optional w As Double = 1, Optional h As Double = 1) As Double\n "
                          "Vol = l * w * h\nEnd Function\n"
                          "Sub Show(Optional a As Variant, Optional b As Variant)\n Print IsMissing(a) & \",\" & "
                          "IsMissing(b)\nEnd Sub\n"
                          "Sub Main()\n Print \"v=\" & Vol(h:=3, l:=2)\n Print \"v=\" & Vol(2, h:=5)\n Show b:=1\n "
                          "Call Show(a:=1)\n Show (1), b:=2\nEnd Sub\n",
                          "v=6\nv=10\nTrue,False\nFalse,True\nFalse,False\n"},
        RunCase {"library_functions_by_their_documented_names",
            "Sub Main()\n Print InStr(string1:=\"banana\", string2:=\"n\") & \",\" & InStr(start:=4, "
            "string1:=\"banana\", string2:=\"n\")\n"
            " Print Mid$(string:=\"abcdef\", start:=2, length:=3) & \",\" & Left(length:=2, string:=\"xyz\")\n"
            " Print StrComp(string1:=\"a\", string2:=\"A\", compare:=1) & \",\" & InStrRev(stringcheck:=\"abcabc\", "
            "stringmatch:=\"b\")\n"
            " Print Replace(expression:=\"a-b-c\", find:=\"-\", replace:=\"+\")\n"
            " Print \"r=\" & MsgBox(prompt:=\"Save?\", buttons:=4, title:=\"T\")\n"
            " MsgBox title:=\"U\", prompt:=\"Done\"\nEnd Sub\n",
            "3,5\nbcd,xy\n0,5\na+b+c\n[MsgBox 4 T] Save?\nr=6\n[MsgBox 0 U] Done\n"},
        RunCase {"err_raise_by_name",
            "Sub Main()\n On Error Resume Next\n Err.Raise description:=\"named\", number:=1234\n"
            " Print Err.Number & \" \" & Err.Description\nEnd Sub\n",
            "1234 named\n"}),
    caseName);

// ---- date literals: day numbers from 1899-12-30

INSTANTIATE_TEST_SUITE_P(DateLiterals, BasicLanguage,
    ::testing::Values(RunCase {"forms_of_a_date",
                          "Const Epoch As Date = #1/1/2000#\nSub Main()\n Dim d As Date\n Print CDbl(Epoch) & \",\" & "
                          "VarType(Epoch)\n d = #1/2/2003#\n Print VarType(d) & \",\" & VarType(#2003-01-02#) & \",\" "
                          "& TypeName(#1/2/2003#)\n"
                          " Print CDbl(d) & \",\" & CDbl(#2003-01-02#) & \",\" & CDbl(#12/31/1899#) & \",\" & "
                          "Year(#1/2/03#) & \",\" & Year(#1/2/45#)\n"
                          " Print Hour(#12:30:00 PM#) & \":\" & Minute(#12:30:00 PM#) & \",\" & Hour(#12:30:00 AM#) & "
                          "\",\" & (CDbl(#6:00 PM#) * 4)\n"
                          " Print Year(#1/2/2003 10:00:00#) & \",\" & Hour(#1/2/2003 10:00:00 PM#) & \",\" & "
                          "Second(#2003-01-02 01:02:03#)\nEnd Sub\n",
                          "36526,7\n7,7,Date\n37623,37623,1,2003,1945\n12:30,0,3\n2003,22,3\n"},
        RunCase {"comparisons_and_arithmetic",
            "Sub Main()\n Dim d As Date, v As Variant\n d = #1/2/2003#\n v = #1/2/2003#\n"
            " Print (d = #2003-01-02#) & \",\" & (d < #1/3/2003#) & \",\" & (v > #12/31/2002#) & \",\" & (#1/2/2003 "
            "10:00:00# > d)\n"
            " Print Day(d + 30) & \",\" & Month(d + 30) & \",\" & VarType(d + 1) & \",\" & VarType(1 + d) & \",\" & "
            "VarType(v - 1)\n"
            " Print (#1/3/2003# - #1/1/2003#) & \",\" & VarType(#1/3/2003# - #1/1/2003#) & \",\" & VarType(v - d)\n"
            " Print (#3/1/2003# - 1 = #2/28/2003#) & \",\" & (#3/1/2004# - 1 = #2/29/2004#)\nEnd Sub\n",
            "True,True,True,True\n1,2,7,7,7\n2,5,5\nTrue,True\n"},
        RunCase {"a_hash_still_names_a_file",
            "Sub Main()\n Dim f As String\n f = Environ(\"BASIC_SCRATCH\") & \"/datelit.txt\"\n"
            " Open f For Output As #1\n Print #1, #1/2/2003# = #2003-01-02#\n Close #1\n"
            " Dim s As String\n Open f For Input As #1\n Line Input #1, s\n Close #1\n Kill f\n Print s\nEnd Sub\n",
            "True\n"}),
    caseName);

// ---- LSet and RSet

INSTANTIATE_TEST_SUITE_P(LSetRSet, BasicLanguage,
    ::testing::Values(
        RunCase {"strings_keep_their_length",
            "Sub Main()\n Dim s As String, f As String * 6, e As String\n s = \"abcdef\"\n"
            " LSet s = \"xy\": Print \"[\" & s & \"]\"\n RSet s = \"xy\": Print \"[\" & s & \"]\"\n"
            " LSet s = \"123456789\": Print \"[\" & s & \"]\"\n RSet s = \"123456789\": Print \"[\" & s & \"]\"\n"
            " LSet f = \"ab\": Print \"[\" & f & \"]\"\n RSet f = \"ab\": Print \"[\" & f & \"]\"\n"
            " LSet e = \"abc\": Print \"[\" & e & \"]\" & Len(e)\nEnd Sub\n",
            "[xy    ]\n[    xy]\n[123456]\n[123456]\n[ab    ]\n[    ab]\n[]0\n"},
        RunCase {"elements_fields_and_records",
            "Type Pt\n x As Long\n n As String\nEnd Type\n"
            "Sub Main()\n Dim arr(2) As String, a As Pt, b As Pt\n arr(1) = \"hello\"\n RSet arr(1) = \"ab\"\n Print "
            "\"[\" & arr(1) & \"]\"\n"
            " b.x = 4: b.n = \"qrs\"\n LSet a = b\n b.x = 9\n Print a.x & a.n\n"
            " With a\n  LSet .n = \"z\"\n End With\n Print \"[\" & a.n & \"]\"\nEnd Sub\n",
            "[   ab]\n4qrs\n[z  ]\n"}),
    caseName);

// ---- Option Compare Text

INSTANTIATE_TEST_SUITE_P(OptionCompareText, BasicLanguage,
    ::testing::Values(
        RunCase {"operators_like_and_select_case_ignore_case",
            "Option Compare Text\nSub Main()\n Dim s As String, v As Variant\n s = \"HeLLo\": v = \"hello\"\n"
            " Print (\"abc\" = \"ABC\") & \",\" & (\"a\" < \"B\") & \",\" & (\"B\" > \"a\") & \",\" & (\"Abc\" <> "
            "\"aBC\") & \",\" & (s = v) & \",\" & (s >= \"HELLO\")\n"
            " Print (s Like \"h*O\") & \",\" & (\"X\" Like \"[a-z]\") & \",\" & (v Like \"HEL?O\")\n"
            " Select Case \"Apple\"\n Case \"APPLE\": Print \"case matched\"\n Case Else: Print \"no match\"\n End "
            "Select\n"
            " Select Case \"m\"\n Case \"A\" To \"Z\": Print \"in range\"\n Case Else: Print \"out of range\"\n End "
            "Select\nEnd Sub\n",
            "True,True,True,False,True,True\nTrue,True,True\ncase matched\nin range\n"},
        RunCase {"instr_and_strcomp_default_to_text_instrrev_and_replace_to_binary",
            "Option Compare Text\nSub Main()\n"
            " Print InStr(\"Banana\", \"N\") & \",\" & InStr(4, \"Banana\", \"N\") & \",\" & InStrRev(\"Banana\", "
            "\"A\") & \",\" & StrComp(\"abc\", \"ABC\")\n"
            " Print InStr(1, \"Banana\", \"N\", 0) & \",\" & StrComp(\"abc\", \"ABC\", 0) & \",\" & "
            "InStrRev(\"Banana\", \"A\", -1, 0)\n"
            " Print Replace(\"aXbx\", \"x\", \"-\") & \",\" & Replace(\"aXbx\", \"x\", \"-\", "
            "compare:=vbBinaryCompare) & \",\" & InStr(1, \"aXbx\", \"x\", vbTextCompare)\nEnd Sub\n",
            "3,5,0,0\n0,1,0\naXb-,aXb-,2\n"},
        RunCase {"binary_is_the_default_and_can_be_named",
            "Option Compare Binary\nSub Main()\n Print (\"abc\" = \"ABC\") & \",\" & (\"a\" < \"B\") & \",\" & (\"X\" "
            "Like \"[a-z]\") & \",\" & InStr(\"Banana\", \"N\") & \",\" & StrComp(\"abc\", \"ABC\") & \",\" & "
            "Replace(\"aXbx\", \"x\", \"-\")\nEnd Sub\n",
            "False,False,False,0,1,aXb-\n"}),
    caseName);

// ---- Const built from Consts

INSTANTIATE_TEST_SUITE_P(Const, BasicLanguage,
    ::testing::Values(RunCase {"local_and_module_consts_build_on_earlier_ones",
                          "Const Unit = 10\nConst Twice As Long = Unit * 2\n"
                          "Sub Main()\n Const A = 2: Const B = A * 3\n Const C As String = \"n\" & B\n Const D As "
                          "Double = Twice / 4\n"
                          " Print A & \",\" & B & \",\" & C & \",\" & D & \",\" & TypeName(D) & \",\" & "
                          "TypeName(Twice) & \",\" & TypeName(B)\n"
                          " Dim arr(B) As Long\n Print \"u=\" & UBound(arr)\nEnd Sub\n",
                          "2,6,n6,5,Double,Long,Integer\nu=6\n"},
        RunCase {"a_local_const_hides_the_module_one",
            "Const K = 1\nSub Other()\n Print \"other \" & K\nEnd Sub\n"
            "Sub Main()\n Const K = 5, L = K + 1\n Print K & \",\" & L\n Other\nEnd Sub\n",
            "5,6\nother 1\n"}),
    caseName);

// ---- what the compiler or the run refuses, with its line

struct FailCase {
    // Used as the test's name through the lambda at the end of the table, so the rules for RunCase
    // names hold here too.
    const char* name;
    // The position of each statement is part of the test. Some programs hold an empty line on
    // purpose, as in "Sub Main()\n\n GoSub Nowhere", so that the line reported cannot be right by
    // merely counting statements.
    const char* text;
    // Tells when the refusal must come: CompileError from loadModule, before anything runs, or
    // RuntimeError from running Main. A jump into a For loop is expected at load, a Return without
    // its GoSub at run time.
    Status status;
    int line;
    // A fragment that must occur in the error's message, with the same case. It should be specific
    // to the mistake, since an empty or very common fragment would match other errors as well.
    // Label names appear in lower case in the message: GoSub Nowhere is reported as "nowhere".
    const char* message;
};

// Kept apart from BasicLanguage because the parameter type differs and a refusal is judged by
// status, line and message, not by output.
class BasicLanguageRefuses : public ::testing::TestWithParam<FailCase> { };

// One body serves both kinds of refusal: whichever of load and run fails first supplies the
// status, and lastError() supplies the line and the text.
TEST_P(BasicLanguageRefuses, withALineAndAClearMessage)
{
    const FailCase& c = GetParam();
    LanguageHost h;
    Status st = h.engine.loadModule("m.bas", c.text);
    // Main runs only after a successful load, so st and lastError() describe the same, first
    // refusal. A program that should have been refused at load but compiles goes on to run, and
    // then shows up as a wrong status below.
    if (st == Status::Ok)
        st = h.engine.run("Main");
    // These three checks are EXPECT and not ASSERT, so a single run shows whether the status, the
    // line and the wording are wrong together or just one of them.
    EXPECT_EQ(st, c.status) << h.engine.lastError().text();
    EXPECT_EQ(h.engine.lastError().line, c.line) << h.engine.lastError().text();
    // find returns npos when the fragment is absent. Searching for a part and not the whole lets
    // the wording around it change without touching the table.
    EXPECT_NE(h.engine.lastError().message.find(c.message), std::string::npos) << h.engine.lastError().text();
}

INSTANTIATE_TEST_SUITE_P(Cases, BasicLanguageRefuses,
    ::testing::Values(FailCase {"dot_outside_with", "Sub Main()\n Dim x\n x = .y\nEnd Sub\n", Status::CompileError, 3,
                          "outside a With"},
        FailCase {"with_on_a_number", "Sub Main()\n Dim n As Long\n With n\n  .x = 1\n End With\nEnd Sub\n",
            Status::CompileError, 3, "With needs a variable of a user Type"},
        FailCase {"with_unknown_field",
            "Type Pt\n x As Long\nEnd Type\nSub Main()\n Dim p As Pt\n With p\n  .z = 1\n End With\nEnd Sub\n",
            Status::CompileError, 7, "has no field 'z'"},
        FailCase {"with_without_end",
            "Type Pt\n x As Long\nEnd Type\nSub Main()\n Dim p As Pt\n With p\n  .x = 1\nEnd Sub\n",
            Status::CompileError, 8, "End With"},
        FailCase {"return_without_gosub", "Sub Main()\n Print 1\n Return\nEnd Sub\n", Status::RuntimeError, 3,
            "Return without GoSub"},
        FailCase {"return_after_a_called_procedure_left_its_gosub",
            "Sub Helper()\n GoSub L\nL:\nEnd Sub\nSub Main()\n Helper\n Return\nEnd Sub\n", Status::RuntimeError, 7,
            "Return without GoSub"},
        FailCase {"gosub_to_an_unknown_label", "Sub Main()\n\n GoSub Nowhere\nEnd Sub\n", Status::CompileError, 3,
            "Label not defined: nowhere"},
        FailCase {"on_negative_goto", "Sub Main()\n Dim n As Long\n n = -1\n On n GoTo a\na:\nEnd Sub\n",
            Status::RuntimeError, 4, "Invalid procedure call"},
        FailCase {"paramarray_not_last", "Sub F(ParamArray a(), b)\nEnd Sub\n", Status::CompileError, 1,
            "A ParamArray is the last parameter"},
        FailCase {"paramarray_after_optional", "Sub F(Optional x, ParamArray a())\nEnd Sub\n", Status::CompileError, 1,
            "cannot follow an Optional"},
        FailCase {"unknown_named_argument", "Sub F(a As Long)\nEnd Sub\nSub Main()\n\n F b:=1\nEnd Sub\n",
            Status::CompileError, 5, "Named argument not found: 'b' of 'F'"},
        FailCase {"unknown_named_argument_of_a_library_function",
            "Sub Main()\n Print InStr(text:=\"a\", string2:=\"b\")\nEnd Sub\n", Status::CompileError, 2,
            "Named argument not found: 'text' of 'InStr'"},
        FailCase {"named_argument_given_twice", "Sub F(a As Long)\nEnd Sub\nSub Main()\n F 1, a:=2\nEnd Sub\n",
            Status::CompileError, 4, "given twice"},
        FailCase {"positional_after_named", "Sub F(a As Long, b As Long)\nEnd Sub\nSub Main()\n F a:=1, 2\nEnd Sub\n",
            Status::CompileError, 4, "positional argument follows a named one"},
        FailCase {"required_argument_left_out_by_name",
            "Sub F(a As Long, Optional b As Long)\nEnd Sub\nSub Main()\n F b:=2\nEnd Sub\n", Status::CompileError, 4,
            "Argument not optional: 'a'"},
        FailCase {"named_argument_outside_a_call", "Sub Main()\n Dim x\n x = (a:=1)\nEnd Sub\n", Status::CompileError,
            3, "Expected"},
        FailCase {"month_thirteen_is_no_date", "Sub Main()\n Dim d\n\n d = #13/2/2003#\nEnd Sub\n",
            Status::CompileError, 4, "Expected an expression"},
        FailCase {"rset_of_a_number", "Sub Main()\n Dim n As Long\n RSet n = \"1\"\nEnd Sub\n", Status::CompileError, 3,
            "RSet needs a String variable"},
        FailCase {"lset_records_of_different_types",
            "Type TA\n x As Long\nEnd Type\nType TB\n x As Long\nEnd Type\nSub Main()\n Dim a As TA, b As TB\n LSet a "
            "= b\nEnd Sub\n",
            Status::CompileError, 9, "same Type"},
        FailCase {"local_const_is_not_seen_by_another_sub",
            "Sub Main()\n Const A = 2\nEnd Sub\nSub Other()\n Const B = A + 1\nEnd Sub\n", Status::CompileError, 5,
            "Undefined name 'A'"},
        FailCase {"const_from_a_variable", "Sub Main()\n Dim v\n Const B = v + 1\nEnd Sub\n", Status::CompileError, 3,
            "'v' is a variable, not a constant"},
        FailCase {"typed_const_overflow", "Sub Main()\n Const B As Integer = 40000\nEnd Sub\n", Status::CompileError, 2,
            "Overflow"},
        // a jump into a For, For Each or With block from outside would skip
        // the setting up of its counter, limit or object (the run's "For loop
        // not initialized"): refused at load with the jump's line
        FailCase {"goto_into_a_for_loop",
            "Sub Main()\n Dim i As Long\n GoTo Inside\n For i = 1 To 3\nInside:\n  Print i\n Next\nEnd Sub\n",
            Status::CompileError, 3, "Cannot jump into a For loop from outside it (label inside)"},
        FailCase {"goto_backwards_into_a_for_loop",
            "Sub Main()\n Dim i\n For i = 1 To 3\nInside:\n  Print i\n Next\n If i < 9 Then GoTo Inside\nEnd Sub\n",
            Status::CompileError, 7, "into a For loop from outside"},
        FailCase {"goto_into_an_inner_loop_from_the_outer",
            "Sub Main()\n Dim i As Long, j As Long\n For i = 1 To 2\n  GoTo Deep\n  For j = 1 To 2\nDeep:\n  Next\n "
            "Next\nEnd Sub\n",
            Status::CompileError, 4, "into a For loop from outside"},
        FailCase {"gosub_into_a_for_each_loop",
            "Sub Main()\n Dim a(2), v\n GoSub Body\n For Each v In a\nBody:\n  Print v\n Next\nEnd Sub\n",
            Status::CompileError, 3, "into a For Each loop from outside"},
        FailCase {"on_goto_into_a_with_block",
            "Type Pt\n x As Long\nEnd Type\nSub Main()\n Dim p As Pt, n As Long\n n = 1\n On n GoTo Here\n With "
            "p\nHere:\n  .x = 1\n End With\nEnd Sub\n",
            Status::CompileError, 7, "into a With block from outside"},
        FailCase {"error_handler_inside_a_for_loop",
            "Sub Main()\n Dim i As Long\n On Error GoTo Handler\n For i = 1 To 3\nHandler:\n  Print i\n Next\nEnd "
            "Sub\n",
            Status::CompileError, 3, "into a For loop from outside"},
        FailCase {"unknown_option_compare", "Option Compare Strict\nSub Main()\nEnd Sub\n", Status::CompileError, 1,
            "Option Compare"}),
    [](const ::testing::TestParamInfo<FailCase>& i) { return std::string(i.param.name); });

// ---- across modules and from the host

TEST(BasicOptionCompareText, holdsForTheModuleThatSaysSoOnly)
{
    // Two modules in one engine: the first compares text without regard to case, the second says
    // nothing and so compares binary. Main calls from the second into the first, which shows that
    // a comparison follows the module it is written in and not the module of its caller.
    LanguageHost h;
    ASSERT_EQ(h.engine.loadModule("text.bas",
                  "Option Compare Text\nFunction SameT(a As String, b As String) As Boolean\n SameT = (a = b)\nEnd "
                  "Function\n"),
        Status::Ok)
        << h.engine.lastError().text();
    // The three values separate the two rules. SameT compares "a" and "A" in text.bas and gives
    // True; the same comparison written here gives False. InStr finds "A" at position 2 in "aA",
    // where a text comparison would already have matched the "a" at position 1.
    ASSERT_EQ(h.engine.loadModule("main.bas",
                  "Sub Main()\n Print SameT(\"a\", \"A\") & \",\" & (\"a\" = \"A\") & \",\" & InStr(\"aA\", "
                  "\"A\")\nEnd Sub\n"),
        Status::Ok)
        << h.engine.lastError().text();
    ASSERT_EQ(h.engine.run("Main"), Status::Ok) << h.engine.lastError().text();
    EXPECT_EQ(h.out, "True,False,2\n");
}

TEST(BasicParamArray, theHostPassesTheExtraArgumentsToo)
{
    // The arguments come from C++ and not from a compiled call, so run() itself has to divide them
    // between the fixed parameter and the ParamArray. Count packs both results into one number:
    // first in the hundreds and the number of extra arguments below it.
    LanguageHost h;
    ASSERT_EQ(h.engine.loadModule("m.bas",
                  "Function Count(first As Long, ParamArray rest()) As Long\n Count = first * 100 + UBound(rest) + "
                  "1\nEnd Function\n"),
        Status::Ok)
        << h.engine.lastError().text();
    // Receives the function's result through the last argument of run(). Count is declared As
    // Long, which is why the integer member i is read afterwards. The second call uses the same r,
    // and the differing results, 302 and 400, show that it was written again.
    Variant r;
    ASSERT_EQ(h.engine.run("Count", {Variant::fromLong(3), Variant::fromLong(1), Variant::fromLong(2)}, &r), Status::Ok)
        << h.engine.lastError().text();
    // 3 goes to first, and 1 and 2 become rest(0) and rest(1), so UBound is 1 and the result is 3
    // * 100 + 1 + 1 = 302.
    EXPECT_EQ(r.i, 302);
    // With no extra argument the array must still exist and be empty: UBound(rest) is -1, giving 4
    // * 100 - 1 + 1 = 400. An error from UBound would fail this run.
    ASSERT_EQ(h.engine.run("Count", {Variant::fromLong(4)}, &r), Status::Ok) << h.engine.lastError().text();
    EXPECT_EQ(r.i, 400);
}

TEST(BasicGoSub, endlessGoSubIsOutOfStackSpaceNotOutOfMemory)
{
    // The same host is used for both halves of the test. The second half depends on it, since it
    // checks what the failed run left in this very engine.
    LanguageHost h;
    // GoSub jumps back to its own label without ever reaching a Return, so each round adds one
    // more return address and nothing takes one away.
    ASSERT_EQ(h.engine.loadModule("m.bas", "Sub Main()\nAgain:\n GoSub Again\nEnd Sub\n"), Status::Ok);
    // The run must end as an ordinary Basic error that the host can read, with the engine still
    // usable for the load and run that follow.
    EXPECT_EQ(h.engine.run("Main"), Status::RuntimeError);
    EXPECT_NE(h.engine.lastError().message.find("Out of stack space"), std::string::npos)
        << h.engine.lastError().text();
    // the next run starts with no return address left over
    ASSERT_EQ(h.engine.loadModule("r.bas", "Sub Back()\n Return\nEnd Sub\n"), Status::Ok);
    // If addresses of the failed run were still there, this Return would find one and jump to it.
    // The error shows that the new run began with none.
    EXPECT_EQ(h.engine.run("Back"), Status::RuntimeError);
    EXPECT_NE(h.engine.lastError().message.find("Return without GoSub"), std::string::npos)
        << h.engine.lastError().text();
}

// A run the host starts while a macro waits in a C call ends with an
// error inside a GoSub: the waiting macro's Return goes back to its own
// GoSub, not to the one the ended run left behind.
Engine* g_nestedEngine = nullptr;
// Has C linkage because its address is handed to a C library as a callback. The callback carries
// no pointer of the caller's, so the engine comes from g_nestedEngine, which must be set before
// the macro runs.
extern "C" int32_t languageNestedRun(int32_t v)
{
    // The nested run is meant to fail. Only then is v * 10 returned, 40 for the 4 that Main
    // passes; a nested run that ends in another way gives -1, and the output would read "back -1".
    return g_nestedEngine->run("Nested") == Status::RuntimeError ? v * 10 : -1;
}

// The path is Main, GoSub Call1, BengCallHost(4), languageNestedRun, then run("Nested") on the
// same engine. Nested brings z to 5 * 2 - 10 = 0 and divides by it inside its own GoSub, so its
// Return is never reached. Back in Main, Return must lead to the Print after GoSub Call1; with the
// leftover address it would lead into Nested, to the line that prints "never".
TEST(BasicGoSub, regression_return_after_a_nested_run_failed_inside_its_gosub)
{
    LanguageHost h;
    // Opens the library that the macro's Declare names as bengmod_tests. A shared library that is
    // already loaded is not loaded a second time from the same file, so the callback stored
    // through this handle is the one BengCallHost finds.
    void* mod = dlopen((std::string(VTBENG_MODULE_DIR) + "/bengmod_tests.so").c_str(), RTLD_NOW);
    ASSERT_NE(mod, nullptr);
    // dlsym returns an untyped pointer, so the signature written here has to agree with the
    // library's function by hand; the compiler cannot check it.
    auto setCb = reinterpret_cast<void (*)(int32_t(*)(int32_t))>(dlsym(mod, "BengSetCallback"));
    ASSERT_NE(setCb, nullptr);
    // The callback and the engine pointer are both in place before Main runs, because BengCallHost
    // reaches them in the middle of that run.
    setCb(languageNestedRun);
    g_nestedEngine = &h.engine;
    ASSERT_EQ(
        h.engine.loadModule("m.bas",
            "Declare Function BengCallHost Lib \"bengmod_tests\" (ByVal v As Long) As Long\n"
            "Sub Nested()\n Dim z As Long\n z = 5: z = z * 2: z = z - 10\n GoSub Fail\n Print \"never\"\n Exit Sub\n"
            "Fail:\n z = 1 \\ z\n Return\nEnd Sub\n"
            "Sub Main()\n Dim r As Long\n GoSub Call1\n Print \"back \" & r\n Exit Sub\n"
            "Call1:\n r = BengCallHost(4)\n Return\nEnd Sub\n"),
        Status::Ok)
        << h.engine.lastError().text();
    // EXPECT and not ASSERT: a failure here must not leave the function before the callback is
    // taken back and the library is closed below.
    EXPECT_EQ(h.engine.run("Main"), Status::Ok) << h.engine.lastError().text();
    EXPECT_EQ(h.out, "back 40\n");
    // Comes before dlclose because setCb is code inside the library and may be gone afterwards.
    // The library can also stay loaded if another handle to it is open, and it should then no
    // longer hold a callback that uses this test's engine.
    setCb(nullptr);
    dlclose(mod);
}

} // namespace

namespace {

// ---- long expressions

std::string chain(const char* first, const char* op, const char* term, int n)
{
    // n counts operands, not operators: first is operand one and the loop adds n - 1 more.
    // chain("1", "+", "1", 3) gives "1 + 1 + 1", and an n of 1 or less gives first alone.
    std::string s = first;
    for (int i = 1; i < n; ++i)
        s += std::string(" ") + op + " " + term;
    return s;
}

// A flat chain of operators is as long as the user writes it: 998 ones, and
// far more, add up; only real nesting (parentheses) has a limit.
TEST(BasicLongExpressions, aFlatChainOfOperatorsIsNotNesting)
{
    // expr is a std::string because the chains are built when the test runs, while expected can
    // stay a literal.
    struct Chain {
        std::string expr;
        const char* expected;
    };
    // 32768 ones pass the Integer limit of 32767 at the last addition, whereas 1& makes the sum a
    // Long and lets 100000 fit. The product stays 2, and subtracting 5000 ones from the left gives
    // 2 - 5000 = -4998; grouping the second chain first would give 5000. The Len case counts 3000
    // one-letter strings, and the chain of variables adds 2 two thousand times, so variables are
    // covered as well as literals.
    const Chain cases[] = {
        {chain("1", "+", "1", 998), "998"},
        {chain("1", "+", "1", 32768), "Overflow"}, // Integer + Integer is an Integer
        {chain("1&", "+", "1", 100000), "100000"},
        {chain("2", "*", "1", 5000) + " - " + chain("1", "-", "1", 5000), "-4998"}, // left to right: 2 - 1 - 1 ...
        {"Len(" + chain("\"a\"", "&", "\"b\"", 3000) + ")", "3000"},
        {chain("n", "+", "n", 2000), "4000"},
    };
    // A new host for each chain, since the modules all use the name m.bas and the output is
    // compared as a whole.
    for (const Chain& c : cases) {
        LanguageHost h;
        std::string text = "Const K = " + chain("1", "+", "1", 1500)
            + "\nSub Main()\n Dim n As Long, x\n n = 2\n x = " + c.expr + "\n Print CStr(x) & \"/\" & K\nEnd Sub\n";
        // This holds for the overflowing chain too: although it consists of literals only, its
        // error is expected from the run and not from the load, unlike the overflow of a typed
        // Const.
        ASSERT_EQ(h.engine.loadModule("m.bas", text), Status::Ok) << h.engine.lastError().text();
        // The word doubles as a marker for the case that must fail and as the exact message. The
        // case ends with continue because the error stops Main before its Print, leaving no output
        // to compare.
        if (std::string(c.expected) == "Overflow") {
            EXPECT_EQ(h.engine.run("Main"), Status::RuntimeError);
            EXPECT_EQ(h.engine.lastError().message, "Overflow") << h.engine.lastError().text();
            EXPECT_EQ(h.engine.lastError().line, 5);
            continue;
        }
        ASSERT_EQ(h.engine.run("Main"), Status::Ok) << h.engine.lastError().text();
        // Only the first 40 characters of the expression go into a failure report: the chain of
        // 100000 terms is about 400000 characters long.
        EXPECT_EQ(h.out, std::string(c.expected) + "/1500\n") << c.expr.substr(0, 40);
    }
}

// The counterpart of the flat chains: depth, not length, is what the compiler limits, and passing
// the limit has to come back as a normal compile error with a line.
TEST(BasicLongExpressions, deepParenthesesAreStillRefusedWithTheirLine)
{
    LanguageHost h;
    // The parentheses are balanced around a single 1, so the expression is otherwise correct and
    // its depth of 5000 is the only ground for refusing it. It is all on the third line of the
    // program, hence the line expected below.
    std::string text
        = "Sub Main()\n Dim x\n x = " + std::string(5000, '(') + "1" + std::string(5000, ')') + "\nEnd Sub\n";
    EXPECT_EQ(h.engine.loadModule("m.bas", text), Status::CompileError);
    EXPECT_EQ(h.engine.lastError().line, 3);
    EXPECT_NE(h.engine.lastError().message.find("nested too deeply"), std::string::npos) << h.engine.lastError().text();
}

} // namespace
