// The feature data of VtMeasGet from BASIC macros run headless: the box of
// a feature's object, its three values by kind, the statistics in their
// order, and answers that always follow the document (renamed, deleted);
// the features page's recorded rename replayed.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <string>

namespace featuremacro {

const std::string kPrelude
    = " Dim r As Long, n As Integer, doc As Long, t As String\r\n"
      " Dim pts(0 To 15) As Long, v(0 To 15) As Single, w(0 To 15) As Single, b(0 To 3) As Long\r\n"
      " doc = VtWsCreate(200, 200, 72, IMC_GRAY)\r\n";

std::string add(int kind, std::initializer_list<int> xy)
{
    std::string s;
    int i = 0;
    for (int c : xy)
        s += " pts(" + std::to_string(i++) + ") = " + std::to_string(c) + "\r\n";
    return s + " r = VtMeasAdd(" + std::to_string(kind) + ", " + std::to_string(i / 2) + ", pts(0))\r\n";
}

std::string printFloats(const std::string& label, int count)
{
    std::string s = " Print \"" + label + "\"";
    for (int i = 0; i < count; ++i)
        s += " & \" \" & CStr(v(" + std::to_string(i) + "))";
    return s + "\r\n";
}

// Whether the three values VtMeasGet(104) left in v() are the feature's
// values of the three codes, as VtMeasGet(201) gives them.
std::string same(int feature, std::initializer_list<int> codes)
{
    std::string s = " r = VtMeasGet(201, " + std::to_string(feature) + ", w(0))\r\n n = 1\r\n";
    int i = 0;
    for (int c : codes)
        s += " If v(" + std::to_string(i++) + ") <> w(" + std::to_string(c) + ") Then n = 0\r\n";
    return s + " Show \"same\", n\r\n";
}

batch_run::Outcome run(const std::string& name, const std::string& body)
{
    return batch_run::runMacro(name, "Sub " + name + "()\r\n" + kPrelude + body + "End Sub\r\n");
}

TEST(FeatureDataMacro, BoxThreeValuesAndStatistics)
{
    // Two lines of 50 (a 30-40-50 triangle) and 100 (60-80-100).
    const std::string body = add(4, {10, 20, 40, 60}) + add(4, {60, 80, 0, 0})
        + " Show \"r\", VtMeasGet(103, 4, v(0))\r\n" + printFloats("stats", 9)
        + " Show \"r\", VtMeasGet(101, 1, b(0))\r\n"
          " Print \"box \" & CStr(b(0)) & \" \" & CStr(b(1)) & \" \" & CStr(b(2)) & \" \" & CStr(b(3))\r\n"
          " Show \"r\", VtMeasGet(104, 0, v(0))\r\n"
        + printFloats("line", 3)
        + same(0, {3, 2, 9})
        // Two points 10 apart and the distance between them (features 2 and 3).
        + add(20, {100, 100}) + add(20, {106, 108}) + add(26, {2, 0, 3, 0}) + " Show \"r\", VtMeasGet(104, 4, v(0))\r\n"
        + printFloats("distance", 1) + same(4, {13, 11, 12})
        + " Show \"r\", VtMeasGet(101, 9, b(0))\r\n Show \"r\", VtMeasGet(105, 0, v(0))\r\n";
    const batch_run::Outcome o = run("FeatureData", body);
    ASSERT_EQ(o.status, 0) << o.err;
    // Minimum and its feature, maximum and its feature, range, mean, the
    // deviation of the two, sum, samples.
    EXPECT_NE(o.out.find("r 0\nstats 50 0 100 1 50 75 25 150 2\n"), std::string::npos) << o.out << o.err;
    EXPECT_NE(o.out.find("r 0\nbox 0 0 60 80\n"), std::string::npos) << o.out << o.err;
    // A line: its length, area and angle.
    EXPECT_NE(o.out.find("r 0\nline 50 "), std::string::npos) << o.out << o.err;
    EXPECT_NE(o.out.find("same 1\nr 0\ndistance 10\nsame 1\n"), std::string::npos) << o.out << o.err;
    // No feature 9; 105 is not served.
    EXPECT_NE(o.out.find("distance 10\nsame 1\nr -7\nr -5\n"), std::string::npos) << o.out << o.err;
}

TEST(FeatureDataMacro, AnswersFollowTheDocumentAndARecordedRenameReplays)
{
    // The statement the features page records for a rename, played back.
    const std::string body = add(4, {10, 20, 40, 60}) + add(4, {60, 80, 0, 0})
        + " Show \"rename\", VtMeasAttrStr(MEAS_SETNAME, 1, \"外径\")\r\n"
          " t = Space$(64): r = VtMeasGet(200, 1, t): Print \"name \" & Left$(t, InStr(t, Chr$(0)) - 1)\r\n"
          " r = VtMeasDelete(0): n = -1: r = VtMeasGet(1, 0, n): Show \"count\", n\r\n"
          " t = Space$(64): r = VtMeasGet(200, 0, t): Print \"first \" & Left$(t, InStr(t, Chr$(0)) - 1)\r\n"
          " r = VtMeasGet(201, 0, v(0)): Print \"length \" & CStr(v(3))\r\n";
    const batch_run::Outcome o = run("FollowTheDocument", body);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("rename 0\nname 外径\ncount 1\nfirst 外径\n"), std::string::npos) << o.out << o.err;
    // The length (code 3) of the line that is left.
    EXPECT_NE(o.out.find("first 外径\nlength 100\n"), std::string::npos) << o.out;
}

} // namespace featuremacro
