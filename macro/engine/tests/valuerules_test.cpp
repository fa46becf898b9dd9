// Rules of values as BASIC defines them: a failed assignment leaves its
// target as it was, arrays are copied on assignment and by value, errors
// keep number, source and description on their way to a caller's handler,
// Currency is exact, and storage that ReDim replaces is freed.  Each case
// is a module whose Sub Main prints lines; the expected lines follow from
// the language's rules.
#include "bapi.h"
#include "testhost.h"

#include <gtest/gtest.h>

#include <malloc.h>

using vtbeng::Status;
using vtbeng::Variant;

namespace {

struct Program {
    const char* name;
    const char* text;
    const char* expected;
};

void PrintTo(const Program& p, std::ostream* os)
{
    *os << p.name;
}

std::string runMain(const char* text, TestHost& host)
{
    if (host.engine.loadModule("prog", text) != Status::Ok)
        return "LOAD " + host.engine.lastError().text() + "\n";
    if (host.engine.run("Main") != Status::Ok)
        host.out += "ERROR " + host.engine.lastError().text() + "\n";
    return host.out;
}

class Rules : public ::testing::TestWithParam<Program> { };

TEST_P(Rules, printWhatTheLanguageDefines)
{
    TestHost host;
    EXPECT_EQ(runMain(GetParam().text, host), GetParam().expected);
}

// Under On Error Resume Next every failed assignment leaves a value that
// was not zero unchanged, whatever the kind of target.
const Program kFailedAssignments[] = {
    {"locals",
        "Sub Main()\n"
        " Dim i As Integer, j As Integer, l As Long, b As Byte, s As Single, fx As String * 3\n"
        " On Error Resume Next\n"
        " i = 7: i = 40000: Print \"int \" & i & \" \" & Err.Number: Err.Clear\n"
        " j = -32768: i = -j: Print \"neg \" & i & \" \" & Err.Number: Err.Clear\n"
        " i = -(-32768): Print \"negconst \" & i & \" \" & Err.Number: Err.Clear\n"
        " i = 32767: i = i + 1: Print \"incr \" & i & \" \" & Err.Number: Err.Clear\n"
        " b = 9: b = 300: Print \"byte \" & b & \" \" & Err.Number: Err.Clear\n"
        " b = -1: Print \"byteneg \" & b & \" \" & Err.Number: Err.Clear\n"
        " l = 5: l = 3000000000#: Print \"long \" & l & \" \" & Err.Number: Err.Clear\n"
        " l = 1073741824: l = l * 4: Print \"longmul \" & l & \" \" & Err.Number: Err.Clear\n"
        " s = 1.5: s = 1E+300: Print \"single \" & s & \" \" & Err.Number: Err.Clear\n"
        " i = 7: i = CInt(\"x\"): Print \"cint \" & i & \" \" & Err.Number: Err.Clear\n"
        " b = 9: b = CByte(300): Print \"cbyte \" & b & \" \" & Err.Number: Err.Clear\n"
        " l = 5: l = CLng(\"abc\"): Print \"clng \" & l & \" \" & Err.Number: Err.Clear\n"
        " fx = \"abc\": fx = 1 / 0: Print \"fixed \" & fx & \" \" & Err.Number: Err.Clear\n"
        "End Sub\n",
        "int 7 6\nneg 7 6\nnegconst 7 6\nincr 32767 6\nbyte 9 6\nbyteneg 9 6\nlong 5 6\nlongmul 1073741824 6\n"
        "single 1.5 6\ncint 7 13\ncbyte 9 6\nclng 5 13\nfixed abc 11\n"},
    {"fields_elements_globals_parameters_results",
        "Type Rec\n n As Integer\nEnd Type\n"
        "Dim g As Integer\n"
        "Sub SetIt(x As Integer)\n x = 40000\nEnd Sub\n"
        "Function F() As Integer\n F = 5\n On Error Resume Next\n F = 40000\nEnd Function\n"
        "Sub Main()\n"
        " Dim t As Rec, a(2) As Integer, v(1), i As Integer, c As Currency\n"
        " On Error Resume Next\n"
        " t.n = 3: t.n = 70000: Print \"field \" & t.n & \" \" & Err.Number: Err.Clear\n"
        " a(1) = 4: a(1) = 70000: Print \"elem \" & a(1) & \" \" & Err.Number: Err.Clear\n"
        " v(0) = 5: v(0) = CInt(\"q\"): Print \"velem \" & v(0) & \" \" & Err.Number: Err.Clear\n"
        " g = 11: g = 99999: Print \"global \" & g & \" \" & Err.Number: Err.Clear\n"
        " i = 7: SetIt i: Print \"byref \" & i & \" \" & Err.Number: Err.Clear\n"
        " Print \"result \" & F\n"
        " c = 2.5: c = 1E+20: Print \"currency \" & c & \" \" & Err.Number: Err.Clear\n"
        "End Sub\n",
        "field 3 6\nelem 4 6\nvelem 5 13\nglobal 11 6\nbyref 7 6\nresult 5\ncurrency 2.5 6\n"},
};
INSTANTIATE_TEST_SUITE_P(FailedAssignment, Rules, ::testing::ValuesIn(kFailedAssignments),
    [](const auto& i) { return std::string(i.param.name); });

// An array is a value: assigning it (to a Variant, an array variable, an
// element, a field) or passing it ByVal makes a copy; ByRef shares.
const Program kArrayCopies[] = {
    {"assignments",
        "Sub Main()\n"
        " Dim a(2) As Long, w, x, v(1), b() As Long, t\n"
        " a(0) = 1\n"
        " w = a: w(0) = 5: Print \"variant \" & a(0) & \" \" & w(0)\n"
        " x = w: x(0) = 6: Print \"variant2 \" & w(0) & \" \" & x(0)\n"
        " v(1) = a: a(0) = 9: t = v(1): Print \"element \" & t(0)\n"
        " a(0) = 1\n"
        " b = a: b(0) = 3: Print \"typed \" & a(0) & \" \" & b(0)\n"
        " w = Split(\"p,q\", \",\"): x = w: x(1) = \"z\": Print \"split \" & w(1) & x(1)\n"
        "End Sub\n",
        "variant 1 5\nvariant2 5 6\nelement 1\ntyped 1 3\nsplit qz\n"},
    {"calls_and_nesting",
        "Dim gw\n"
        "Sub Change(ByVal p)\n p(0) = 42\nEnd Sub\n"
        "Sub ChangeRef(p)\n p(0) = 43\nEnd Sub\n"
        "Function MakeArr()\n Dim r(1) As Long\n r(0) = 3\n MakeArr = r\nEnd Function\n"
        "Sub Main()\n"
        " Dim a(2) As Long, w, outer(1), c2, t, u, m, e\n"
        " a(0) = 1: w = a\n"
        " Change w: Print \"byval \" & w(0)\n"
        " ChangeRef w: Print \"byref \" & w(0)\n"
        " gw = w: gw(0) = 7: Print \"global \" & w(0) & \" \" & gw(0)\n"
        " outer(0) = a: c2 = outer: t = c2(0): t(0) = 5: c2(0) = t: u = outer(0): Print \"nested \" & u(0)\n"
        " m = MakeArr: Print \"function \" & m(0) & \" \" & UBound(m)\n"
        " For Each e In outer\n  If IsArray(e) Then e(0) = 99\n Next\n"
        " u = outer(0): Print \"foreach \" & u(0)\n"
        "End Sub\n",
        "byval 1\nbyref 43\nglobal 43 7\nnested 1\nfunction 3 1\nforeach 1\n"},
};
INSTANTIATE_TEST_SUITE_P(
    ArrayCopy, Rules, ::testing::ValuesIn(kArrayCopies), [](const auto& i) { return std::string(i.param.name); });

// Err.Raise number, source, description reaches the handler of a caller,
// through procedures without a handler of their own.
const Program kRaisedErrors[] = {
    {"through_two_levels",
        "Sub Inner()\n Err.Raise 1234, \"MySource\", \"my text\"\nEnd Sub\n"
        "Sub Middle()\n Inner\n Print \"not here\"\nEnd Sub\n"
        "Sub Plain()\n Err.Raise 1001\nEnd Sub\n"
        "Sub Divide()\n Dim x As Double\n x = 1 / x\n Print \"not here\"\nEnd Sub\n"
        "Sub Main()\n"
        " On Error GoTo H\n"
        " Middle\n"
        " Print \"after \" & Err.Number\n"
        " Plain\n"
        " On Error Resume Next\n"
        " Divide\n"
        " Print \"next \" & Err.Number & \"|\" & Err.Source & \"|\" & Err.Description\n"
        " Err.Clear\n"
        " Print \"cleared \" & Err.Number & \"|\" & Err.Source & \"|\"\n"
        " Exit Sub\n"
        "H:\n"
        " Print Err.Number & \"|\" & Err.Source & \"|\" & Err.Description\n"
        " Resume Next\n"
        "End Sub\n",
        "1234|MySource|my text\nafter 0\n1001|prog|Application-defined or object-defined error\n"
        "next 11|prog|Division by zero\ncleared 0||\n"},
    {"object_error_numbers_in_a_function",
        "Function Fail(n As Long) As Long\n Err.Raise n, \"Fail\", \"failed \" & n\n Fail = 1\nEnd Function\n"
        "Function Twice(n As Long) As Long\n Twice = Fail(n) * 2\nEnd Function\n"
        "Sub Main()\n"
        " Dim r As Long\n r = 5\n"
        " On Error Resume Next\n"
        " r = Twice(-2147221504 + 513)\n"
        " Print Err.Number & \"|\" & Err.Source & \"|\" & Err.Description & \"|\" & r\n"
        " Err.Clear\n"
        " Err.Raise 0\n"
        " Print \"zero \" & Err.Number\n"
        "End Sub\n",
        "-2147220991|Fail|failed -2147220991|5\nzero 5\n"},
};
INSTANTIATE_TEST_SUITE_P(
    RaisedErrors, Rules, ::testing::ValuesIn(kRaisedErrors), [](const auto& i) { return std::string(i.param.name); });

// Currency is a 64-bit integer of ten-thousandths: sums of 0.1 are exact,
// values round to four decimals half to even, past +-922337203685477.5807
// is Overflow; with a whole number it stays Currency, added to or taken
// from a Single or Double it stays Currency, multiplied by one or divided
// it is a Double.
const Program kCurrency[] = {
    {"exact_and_typed",
        "Sub Main()\n"
        " Dim c As Currency, k As Integer, d As Double\n"
        " For k = 1 To 10: c = c + 0.1: Next\n"
        " d = 0\n For k = 1 To 10: d = d + 0.1: Next\n"
        " Print \"sum \" & (c = 1) & \" \" & (d = 1)\n"
        " Print \"types \" & TypeName(c) & \" \" & VarType(c) & \" \" & TypeName(CCur(1)) & \" \" & VarType(CCur(2))\n"
        " Print \"text \" & CCur(1.5) & \" \" & CStr(CCur(-0.25)) & \" \" & CCur(3) & \" \" & Str(CCur(1.5))\n"
        " Print \"mixed \" & TypeName(c + 1&) & \" \" & TypeName(c * 2) & \" \" & TypeName(c * c) & \" \" & TypeName(c "
        "* 2.5) & \" \" & TypeName(c / 2) & \" \" & TypeName(c + 2.5) & \" \" & TypeName(1.5! - c)\n"
        " Print \"times \" & (CCur(0.1) * 3 = CCur(0.3)) & \" \" & CCur(\"1.0001\") * CCur(\"1.0001\") & \" \" & "
        "CCur(10) / 4\n"
        " Dim a(2) As Currency, x@\n a(1) = 1.03125: x = 1.09375\n"
        " Print \"round \" & a(1) & \" \" & x & \" \" & TypeName(x) & \" \" & CCur(\"12.34565\") & \" \" & "
        "CCur(\"-0.00025\") & \" \" & CCur(1 / 3)\n"
        " Print \"whole \" & CLng(CCur(2.5)) & \" \" & CLng(CCur(3.5)) & \" \" & CInt(CCur(\"-2.5\")) & \" \" & "
        "Int(CCur(-1.25)) & \" \" & Fix(CCur(-1.25)) & \" \" & (CCur(10) \\ 3) & \" \" & (CCur(10) Mod 3)\n"
        " Print \"compare \" & (CCur(2) > 1) & \" \" & (CCur(\"0.0001\") > 0) & \" \" & "
        "(CCur(\"922337203685477.5807\") > CCur(\"922337203685477.5806\"))\n"
        "End Sub\n",
        "sum True False\ntypes Currency 6 Currency 6\ntext 1.5 -0.25 3  1.5\n"
        "mixed Currency Currency Currency Double Double Currency Currency\ntimes True 1.0002 2.5\n"
        "round 1.0312 1.0938 Currency 12.3456 -0.0002 0.3333\nwhole 2 4 -2 -2 -1 3 1\ncompare True True True\n"},
    {"overflow",
        "Sub Main()\n"
        " Dim c As Currency\n"
        " On Error Resume Next\n"
        " c = CCur(\"922337203685477.5807\"): Print \"max \" & c\n"
        " c = c + CCur(\"0.0001\"): Print \"past \" & c & \" \" & Err.Number: Err.Clear\n"
        " c = -c - CCur(\"0.0001\"): Print \"min \" & c\n"
        " c = 5: c = 1E+15: Print \"big \" & c & \" \" & Err.Number: Err.Clear\n"
        " c = 5: c = c * CCur(\"922337203685477\"): Print \"times \" & c & \" \" & Err.Number: Err.Clear\n"
        " c = -CCur(\"922337203685477.5807\") - CCur(\"0.0001\"): c = -c: Print \"negate \" & c & \" \" & Err.Number: "
        "Err.Clear\n"
        "End Sub\n",
        "max 922337203685477.5807\npast 922337203685477.5807 6\nmin -922337203685477.5808\n"
        "big 5 6\ntimes 5 6\nnegate -922337203685477.5808 6\n"},
};
INSTANTIATE_TEST_SUITE_P(
    Currency, Rules, ::testing::ValuesIn(kCurrency), [](const auto& i) { return std::string(i.param.name); });

// Output carries whole strings: a NUL character is text like any other.
TEST(Output, printPassesNulCharactersToTheHost)
{
    TestHost host;
    EXPECT_EQ(runMain("Sub Main()\n Dim s As String\n s = \"ab\" & Chr$(0) & \"cd\"\n Print s & \"|end\"\n"
                      " Print Chr$(0)\nEnd Sub\n",
                  host),
        std::string("ab\0cd|end\n\0\n", 12));
}

// ---- storage that ReDim replaces

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// Growing arrays one element at a time keeps memory in proportion to the
// arrays, not to every size they had.
TEST(ReDimStorage, growingOneElementAtATimeKeepsNoOldCopies)
{
    TestHost host;
    host.engine.registerFunction("HeapInUse",
        [](const std::vector<Variant>&, std::string&) { return Variant::fromDouble(double(heapInUse())); });
    const char* text = "Sub Main()\n"
                       " Dim d() As Double, v(), m() As Long, k As Long, before As Double\n"
                       " before = HeapInUse()\n"
                       " For k = 0 To 4999\n"
                       "  ReDim Preserve d(k)\n  d(k) = k\n"
                       "  ReDim Preserve v(k)\n  v(k) = k\n"
                       "  ReDim Preserve m(1, k)\n  m(1, k) = k\n"
                       "  ReDim Preserve m(1, k)\n"
                       " Next\n"
                       " Print \"sum \" & (d(4999) + v(4999) + m(1, 4999))\n"
                       " For k = 0 To 999\n  ReDim d(k)\n Next\n"
                       " Print \"bounded \" & UBound(d) & \" \" & ((HeapInUse() - before) < 4000000)\n"
                       "End Sub\n";
    EXPECT_EQ(runMain(text, host), "sum 14997\nbounded 999 True\n");
}

// An element passed ByRef stays valid when its array is re-dimensioned or
// erased meanwhile (the writes land in the storage that was replaced); the
// sanitizer build checks that nothing is read after it was freed.
TEST(ReDimStorage, elementHeldByReferenceOutlivesReDimAndErase)
{
    TestHost host;
    const char* text = "Dim g() As Long\n"
                       "Dim s() As String\n"
                       "Sub Grow(x As Long)\n"
                       " Dim k As Long\n"
                       " For k = 4 To 2000\n  ReDim Preserve g(k)\n Next\n"
                       " x = x + 1\n"
                       " ReDim g(5)\n"
                       " x = x + 1\n"
                       " Print \"held \" & x & \" \" & UBound(g)\n"
                       "End Sub\n"
                       "Sub Clear(t As String)\n Erase s\n t = t & \"!\"\n Print \"held \" & t\nEnd Sub\n"
                       "Sub Main()\n"
                       " ReDim g(3)\n g(1) = 5\n"
                       " Grow g(1)\n"
                       " Print \"after \" & g(1) & \" \" & UBound(g)\n"
                       " ReDim s(2)\n s(1) = \"text\"\n"
                       " Clear s(1)\n"
                       " Dim n As Long\n n = -1\n"
                       " On Error Resume Next\n"
                       " n = UBound(s)\n"
                       " Print \"erased \" & n & \" \" & Err.Number\n"
                       "End Sub\n";
    EXPECT_EQ(runMain(text, host), "held 7 5\nafter 0 5\nheld text!\nerased -1 9\n");
}

} // namespace
