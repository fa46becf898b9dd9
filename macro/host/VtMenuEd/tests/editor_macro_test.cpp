// The menu editor's macro commands called from a BASIC macro run headless,
// as a user's macro calls them: good, too small and wrong arguments.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MenuEditorMacro, CommandsFromAMacroRunHeadless)
{
    const std::string body = "Function Before(ByVal s As String) As String\r\n"
                             " Before = Left$(s, InStr(s & Chr$(0), Chr$(0)) - 1)\r\n"
                             "End Function\r\n"
                             "Sub Menus()\r\n"
                             " Dim v As Integer, w As Long, g As Single, b As Byte\r\n"
                             " Dim fileName As String * 260, small As String * 3\r\n"
                             " Show \"get1\", VtMenuEdGet(1, 0, v)\r\n"
                             " Show \"value1\", v\r\n"
                             " Show \"get2\", VtMenuEdGet(2, 0, w)\r\n"
                             " Show \"value2\", w\r\n"
                             " Show \"get3\", VtMenuEdGet(3, 0, g)\r\n"
                             " Show \"value3\", CLng(g * 10)\r\n"
                             " Show \"get4\", VtMenuEdGet(4, 0, fileName)\r\n"
                             " Print \"name \" & Before(fileName)\r\n"
                             " v = 1\r\n"
                             " Show \"set6\", VtMenuEdSet(6, 0, v)\r\n"
                             " v = 0\r\n"
                             " Show \"get6\", VtMenuEdGet(6, 0, v)\r\n"
                             " Show \"value6\", v\r\n"
                             " v = 0\r\n"
                             " Show \"reset6\", VtMenuEdSet(6, 0, v)\r\n"
                             " w = 123456\r\n"
                             " Show \"set2\", VtMenuEdSet(2, 0, w)\r\n"
                             " w = 0\r\n"
                             " Show \"again2\", VtMenuEdGet(2, 0, w)\r\n"
                             " Show \"value2\", w\r\n"
                             " Show \"show0\", VtMenuEdShow(0)\r\n"
                             // Too small: a byte for a 16-bit value, a long
                             // for a 32-bit one is fine but a 16-bit is not,
                             // three characters for the name.
                             " Show \"smallget7\", VtMenuEdGet(7, 0, b)\r\n"
                             " Show \"smallset2\", VtMenuEdSet(2, 0, v)\r\n"
                             " Show \"smallget4\", VtMenuEdGet(4, 0, small)\r\n"
                             // Wrong: attributes that are not there.
                             " Show \"get5\", VtMenuEdGet(5, 0, v)\r\n"
                             " Show \"get0\", VtMenuEdGet(0, 0, v)\r\n"
                             " Show \"set8\", VtMenuEdSet(8, 0, v)\r\n"
                             "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Menus", body);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "get1 0\nvalue1 1\nget2 0\nvalue2 1\nget3 0\nvalue3 10\nget4 0\nname Task1\nset6 0\nget6 0\nvalue6 1\n"
        "reset6 0\nset2 0\nagain2 0\nvalue2 123456\nshow0 0\n"
        "smallget7 -7\nsmallset2 -7\nsmallget4 -7\n"
        "get5 -7\nget0 -7\nset8 -7\n")
        << o.err;
    // Each refusal says why, once, under the command's name.
    EXPECT_EQ(batch_run::occurrences(o.err, "Vistrel Prime: VtMenuEdGet: "), 4u) << o.err;
    EXPECT_EQ(batch_run::occurrences(o.err, "Vistrel Prime: VtMenuEdSet: "), 2u) << o.err;
    EXPECT_NE(o.err.find("VtMenuEdGet: attribute 5 can only be set"), std::string::npos) << o.err;
}

} // namespace
