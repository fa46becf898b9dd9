// What a declared C function learns about the memory behind its pointer
// arguments while the engine calls it: the bytes of the variable's type, of
// a string and its terminator, of a record, or of the array from the
// element passed to its end.
#include "bapi.h"
#include "testhost.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ArgRoomHost = TestHost;

struct RoomCase {
    const char* name;
    const char* setup;    // statements before the call
    const char* argument; // what is passed to "p As Any" (or the ByVal String)
    int room;
};

class ArgRoom : public ::testing::TestWithParam<RoomCase> { };

TEST_P(ArgRoom, isWhatTheLanguageGivesTheArgument)
{
    const RoomCase& c = GetParam();
    ArgRoomHost h;
    const std::string text = std::string("Type Pair\n a As Long\n b As Double\nEnd Type\n")
        + "Declare Function BengArgRoom Lib \"bengmod_tests\" (p As Any) As Long\n"
          "Declare Function BengTextRoom Lib \"bengmod_tests\" Alias \"BengArgRoom\" (ByVal p As String) As Long\n"
          "Sub Main()\n"
          " Dim b As Byte, i As Integer, l As Long, g As Single, d As Double, r As Pair\n"
          " Dim s As String, f As String * 10\n"
          " Dim a(0 To 9) As Integer, w(1 To 4) As Double\n"
        + c.setup + "\n Print " + c.argument + "\nEnd Sub\n";
    ASSERT_EQ(h.engine.loadModule("m", text), vtbeng::Status::Ok) << h.engine.lastError().text();
    ASSERT_EQ(h.engine.run("Main"), vtbeng::Status::Ok) << h.engine.lastError().text();
    // Print writes a number with a blank (or its sign) before and a blank after.
    EXPECT_EQ(h.out, (c.room < 0 ? "" : " ") + std::to_string(c.room) + " \n");
}

INSTANTIATE_TEST_SUITE_P(Cases, ArgRoom,
    ::testing::Values(RoomCase {"byte", "", "BengArgRoom(b)", 1}, RoomCase {"integer", "", "BengArgRoom(i)", 2},
        RoomCase {"long", "", "BengArgRoom(l)", 4}, RoomCase {"single", "", "BengArgRoom(g)", 4},
        RoomCase {"double", "", "BengArgRoom(d)", 8}, RoomCase {"record", "", "BengArgRoom(r)", 16},
        RoomCase {"first_element", "", "BengArgRoom(a(0))", 20},
        RoomCase {"middle_element", "", "BengArgRoom(a(7))", 6}, RoomCase {"last_element", "", "BengArgRoom(a(9))", 2},
        RoomCase {"double_element", "", "BengArgRoom(w(2))", 24}, RoomCase {"empty_string", "", "BengTextRoom(s)", 1},
        RoomCase {"string", "s = \"abcde\"", "BengTextRoom(s)", 6},
        RoomCase {"fixed_string", "", "BengTextRoom(f)", 11},
        RoomCase {"string_expression", "", "BengTextRoom(\"xy\" & \"z\")", 4},
        RoomCase {"grown_array", "Dim v() As Integer\n ReDim v(0 To 99)", "BengArgRoom(v(90))", 20},
        RoomCase {"record_element", "Dim pr(0 To 3) As Pair", "BengArgRoom(pr(1))", 48},
        RoomCase {"last_record_element", "Dim pr(0 To 3) As Pair", "BengArgRoom(pr(3))", 16}),
    [](const ::testing::TestParamInfo<RoomCase>& info) { return std::string(info.param.name); });

// An address that is no argument of the running call, and any address when
// no declared call runs, has no room the engine knows.
TEST(ArgRoomOutside, anAddressThatIsNoArgumentIsNotKnown)
{
    ArgRoomHost h;
    ASSERT_EQ(h.engine.loadModule("m",
                  "Declare Function BengOwnRoom Lib \"bengmod_tests\" (p As Any) As Long\n"
                  "Sub Main()\n Dim l As Long\n Print BengOwnRoom(l)\nEnd Sub\n"),
        vtbeng::Status::Ok)
        << h.engine.lastError().text();
    ASSERT_EQ(h.engine.run("Main"), vtbeng::Status::Ok) << h.engine.lastError().text();
    EXPECT_EQ(h.out, "-1 \n");
    int here = 0;
    EXPECT_EQ(vtbengArgCapacity(&here), -1);
}

// A function that keeps a list across calls (a point list that later calls
// extend) keeps the macro's array, not the address: an element of an array
// of records reaches C as a copy of the records from it to the end, and
// the later writes land in the macro's records.  Writes past the array's
// end as it is then are refused; a scalar is no array to keep.
TEST(ArgKeep, laterCallsWriteIntoTheMacrosArrayAndNoFurther)
{
    ArgRoomHost h;
    ASSERT_EQ(h.engine.loadModule("m",
                  "Type XY\n x As Long\n y As Long\nEnd Type\n"
                  "Declare Function BengKeepList Lib \"bengmod_tests\" (p As Any, ByVal first As Long) As Long\n"
                  "Declare Function BengKeptPut Lib \"bengmod_tests\" (ByVal i As Long, ByVal v As Long) As Long\n"
                  "Declare Function BengSumLongs Lib \"bengmod_tests\" (p As Any, ByVal n As Long) As Long\n"
                  "Sub Main()\n"
                  " Dim pts(0 To 3) As XY, q(0 To 3) As Long, v() As Long, l As Long\n"
                  " Print BengKeptPut(0, 1) \n"
                  " Print BengKeepList(pts(1), 5) > 0\n"
                  " Print BengKeptPut(1, 7); BengKeptPut(5, 9); BengKeptPut(6, 1)\n"
                  " Print pts(1).x; pts(1).y; pts(3).y; pts(0).x\n"
                  " Print BengSumLongs(pts(0), 8)\n"
                  " Print BengKeepList(q(2), 3) > 0\n"
                  " Print BengKeptPut(1, 4); BengKeptPut(2, 4); q(2); q(3)\n"
                  " ReDim v(0 To 3)\n"
                  " Print BengKeepList(v(0), 1) > 0\n"
                  " ReDim v(0 To 1)\n"
                  " Print BengKeptPut(1, 2); BengKeptPut(3, 2); v(0); v(1)\n"
                  " Print BengKeepList(l, 6); BengKeptPut(0, 1); l\n"
                  "End Sub\n"),
        vtbeng::Status::Ok)
        << h.engine.lastError().text();
    ASSERT_EQ(h.engine.run("Main"), vtbeng::Status::Ok) << h.engine.lastError().text();
    EXPECT_EQ(h.out,
        "-1 \n"
        "True\n"
        " 0  0 -1 \n"
        " 5  7  9  0 \n"
        " 21 \n"
        "True\n"
        " 0 -1  3  4 \n"
        "True\n"
        " 0 -1  0  2 \n"
        " 0 -1  6 \n");
}

} // namespace
