// The mouse tools on an image window of the program: a tool chosen with
// VtMeasTool, the user's clicks and drags (or the outline of the
// area-of-interest tool) made features with their names and points, the
// statements recorded for them, the overlay tool each code arms, and the
// session replayed headless by a BASIC macro to the same features.
#include "meas_mouse_fixture.h"

#include "batch_run.h"
#include "ksovr50.h"
#include "measoracle.h"
#include "model/aoistate.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace meastest {
namespace {

constexpr int kPointCode = 20, kLineCode = 4, kRectCode = 21, kCircleCode = 22, kTraceCode = 7, kAreaCode = 5;

// Relayed event 2012 as the area-of-interest tool sends it when an outline
// is finished: code 517, the request (66, the area of interest set).
#pragma pack(push, 1)
struct OutlineRelay {
    int16_t code = 517;
    int16_t pad = 0;
    int32_t request = 66;
    int32_t zero = 0;
};
#pragma pack(pop)

// The area-of-interest tool finished its outline: the area set from it,
// then the program relays the tool's word to the other tools.
void finishOutline(OutlineRelay& relay)
{
    LONG zeros[4] = {};
    SendMessage(GetMainWindow(), MSG_APP_REQUEST, REQ_SET_AOI, reinterpret_cast<LPARAM>(zeros));
    SendMessage(GetMainWindow(), MSG_APP_REQUEST, REQ_NOTIFY_2012, reinterpret_cast<LPARAM>(&relay));
}

std::string pairs(const std::vector<int32_t>& xy)
{
    std::string s;
    for (size_t i = 0; i < xy.size(); ++i)
        s += (i ? " " : "") + std::to_string(xy[i]);
    return s;
}

TEST_F(MeasurementTools, ClicksAndDragsOfThePlainToolsMakeFeatures)
{
    struct Case {
        const char* tool;
        int code;
        POINT from, to; // a click when equal
        const char* prefix;
        std::vector<int32_t> points;
        const char* constant;
    };
    // A circle is drawn from its centre to its rim: the feature keeps its
    // bounding box.  A rectangle keeps its two corners.
    const Case cases[] = {
        {"point", kPointCode, {30, 40}, {30, 40}, "P", {30, 40}, "MEAS_POINT"},
        {"line", kLineCode, {10, 20}, {110, 20}, "L", {10, 20, 110, 20}, "MEAS_LENGTH"},
        {"rectangle", kRectCode, {20, 30}, {80, 70}, "R", {20, 30, 80, 70}, "MEAS_RECT"},
        {"circle", kCircleCode, {100, 80}, {130, 80}, "C", {70, 50, 130, 110}, "MEAS_CIRCLE"},
    };
    const HWND view = openImage();
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        ASSERT_EQ(chooseTool(c.code), 0);
        EXPECT_TRUE(takeStatements().empty()) << "a macro's VtMeasTool records nothing";
        if (c.from.x == c.to.x && c.from.y == c.to.y)
            clickAt(view, c.from);
        else
            drag(view, c.from, c.to);
        ASSERT_EQ(count(), ++made);
        const Read r = feature(made - 1);
        EXPECT_EQ(r.kind, c.code);
        EXPECT_EQ(r.name.rfind(c.prefix, 0), 0u) << r.name;
        EXPECT_EQ(r.points, c.points);
        const std::vector<std::string> expected = {"VtListPts(Pts(0), \"" + pairs(c.points) + "\")",
            std::string("VtMeasAdd(") + c.constant + ", " + std::to_string(c.points.size() / 2) + ", Pts(0))"};
        EXPECT_EQ(takeStatements(), expected);
    }
    // The tool stays armed: a second line.
    ASSERT_EQ(chooseTool(kLineCode), 0);
    drag(view, {5, 5}, {5, 105});
    drag(view, {50, 5}, {150, 5});
    ASSERT_EQ(count(), made + 2);
    EXPECT_EQ(feature(made).points, (std::vector<int32_t> {5, 5, 5, 105}));
    EXPECT_EQ(feature(made + 1).points, (std::vector<int32_t> {50, 5, 150, 5}));
}

TEST_F(MeasurementTools, TraceAndAreaTakeTheOutlineOfTheAreaOfInterestTool)
{
    const HWND view = openImage();
    const std::vector<POINT> outline = {{20, 20}, {120, 20}, {120, 90}, {20, 90}};
    OutlineRelay relay;

    // Trace: the image's irregular outline, open.
    ASSERT_EQ(chooseTool(kTraceCode), 0);
    ASSERT_EQ(SetIrregularPoints(view, outline.data(), static_cast<int>(outline.size())), 0);
    finishOutline(relay);
    ASSERT_EQ(count(), 1);
    Read r = feature(0);
    EXPECT_EQ(r.kind, kTraceCode);
    EXPECT_EQ(r.points, (std::vector<int32_t> {20, 20, 120, 20, 120, 90, 20, 90}));
    std::vector<std::string> recorded = takeStatements();
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.back(), "VtMeasAdd(MEAS_TRACE, 4, Pts(0))");

    // Area: the outline of the image's area of interest, closed; 100 x 70.
    ASSERT_EQ(chooseTool(kAreaCode), 0);
    ASSERT_EQ(SetIrregularPoints(view, outline.data(), static_cast<int>(outline.size())), 0);
    finishOutline(relay);
    ASSERT_EQ(count(), 2);
    r = feature(1);
    EXPECT_EQ(r.kind, kAreaCode);
    EXPECT_GE(r.points.size(), 8u);
    recorded = takeStatements();
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.back().rfind("VtMeasAdd(MEAS_AREA, ", 0), 0u) << recorded.back();
    float values[32] = {};
    ASSERT_EQ(stubCommand(14140, {201, 1}, nullptr, values, sizeof values), 0);
    EXPECT_NEAR(values[2], 100.0 * 70.0, 100.0 * 70.0 * 0.05) << "the area of the outline";

    // An outline without points: a beep, no feature, the tool stays.
    ASSERT_EQ(chooseTool(kTraceCode), 0);
    vtsys::harness::clearBeeps();
    finishOutline(relay);
    EXPECT_EQ(vtsys::harness::beepCount(), 1u);
    EXPECT_EQ(count(), 2);
    ASSERT_EQ(SetIrregularPoints(view, outline.data(), 3), 0);
    finishOutline(relay);
    EXPECT_EQ(count(), 3) << "the trace tool is still armed";

    // Another relayed code is not an outline.
    OutlineRelay other;
    other.code = 518;
    ASSERT_EQ(SetIrregularPoints(view, outline.data(), 3), 0);
    finishOutline(other);
    EXPECT_EQ(count(), 3);
}

TEST_F(MeasurementTools, ASpotCountCountsTheSpotsInsideTheDrawnOutline)
{
    // Five bright squares of 6 x 6 on a dark image; the outline is drawn
    // inside the first one, which is the one spot in it.
    const HWND view = openImage(120, 90);
    const CORIMG image = images.back();
    const POINT corners[] = {{10, 10}, {40, 10}, {70, 20}, {20, 50}, {90, 70}};
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    ASSERT_TRUE(area);
    std::vector<uint8_t> row(120);
    for (int y = 0; y < 90; ++y) {
        std::fill(row.begin(), row.end(), uint8_t {10});
        for (const POINT& c : corners)
            if (y >= c.y && y < c.y + 6)
                std::fill(row.begin() + c.x, row.begin() + c.x + 6, uint8_t {200});
        CorImgWriteRow(area, y, row.data(), 0);
    }
    CorImgCloseArea(area);

    ASSERT_EQ(chooseTool(32), 0);
    const std::vector<POINT> inside = {{11, 11}, {14, 11}, {14, 14}, {11, 14}};
    ASSERT_EQ(SetIrregularPoints(view, inside.data(), static_cast<int>(inside.size())), 0);
    OutlineRelay relay;
    finishOutline(relay);
    ASSERT_EQ(count(), 1);
    const Read r = feature(0);
    EXPECT_EQ(r.kind, 32);
    float values[32] = {};
    ASSERT_EQ(stubCommand(14140, {201, 0}, nullptr, values, sizeof values), 0);
    EXPECT_FLOAT_EQ(values[15], 1.0f) << "the number of spots";
    // VtMeasAdd has no code for a count: nothing is recorded for it.
    EXPECT_TRUE(takeStatements().empty());
}

TEST_F(MeasurementTools, EachToolCodeArmsItsOverlayToolAndPressingItAgainResets)
{
    struct Case {
        int code;
        const CRuntimeClass* cls; // null: no creation tool (the area-of-interest tool has the mouse)
        int shape;
    };
    const Case cases[] = {
        {kPointCode, RUNTIME_CLASS(CkGraphObjPoint), 0},
        {kLineCode, RUNTIME_CLASS(CkGraphObjLine), 0},
        {kRectCode, RUNTIME_CLASS(CkGraphObjRect), 0},
        {kCircleCode, RUNTIME_CLASS(CkGraphObjCircle2Point), 0},
        {23, RUNTIME_CLASS(CkGraphObjPoint), 3}, // best-fit line: fit points
        {24, RUNTIME_CLASS(CkGraphObjPoint), 3},
        {25, RUNTIME_CLASS(CkGraphObjPoint), 3},
        {6, RUNTIME_CLASS(CkGraphObjLine), 0},  // the angle of two new lines
        {31, RUNTIME_CLASS(CkGraphObjLine), 0}, // the perpendicular's base
        {kTraceCode, nullptr, 0},
        {kAreaCode, nullptr, 0},
    };
    openImage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(chooseTool(c.code), 0);
        if (c.cls) {
            EXPECT_EQ(CkGraphTool::c_nTool, 2);
            EXPECT_EQ(CkGraphTool::c_pRuntimeClass, c.cls);
            EXPECT_EQ(CkGraphTool::c_nShape, c.shape);
        } else {
            EXPECT_NE(CkGraphTool::c_nTool, 2);
        }
        // The same code again drops the tool (the perpendicular's ends its
        // series, which drops it too).
        ASSERT_EQ(chooseTool(c.code), 0);
        EXPECT_NE(CkGraphTool::c_nTool, 2);
    }
    // The selection arrow, then no tool.
    ASSERT_EQ(chooseTool(100), 0);
    EXPECT_EQ(CkGraphTool::c_nTool, 1);
    ASSERT_EQ(chooseTool(kLineCode), 0);
    ASSERT_EQ(chooseTool(-1), 0);
    EXPECT_NE(CkGraphTool::c_nTool, 2);
    EXPECT_LT(chooseTool(999), 0) << "no tool has the code";
}

TEST_F(MeasurementTools, ASelectionToolWithoutTwoFeaturesSaysSoAndDropsTheTool)
{
    const HWND view = openImage();
    ASSERT_EQ(chooseTool(kPointCode), 0);
    clickAt(view, {10, 10});
    // Distance, the angle of existing lines, the thicknesses: one feature is
    // too few; while a macro runs the message is a beep.
    for (int code : {26, 27, 28, 29, 30}) {
        SCOPED_TRACE(code);
        ASSERT_EQ(chooseTool(kPointCode), 0);
        vtsys::harness::clearBeeps();
        vtsys::harness::clearShownMessageBoxes();
        ASSERT_EQ(chooseTool(code), 0);
        EXPECT_EQ(vtsys::harness::beepCount(), 1u);
        EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
        EXPECT_NE(CkGraphTool::c_nTool, 2);
        clickAt(view, {50, 50});
        EXPECT_EQ(count(), 1) << "no tool is armed";
    }
}

TEST_F(MeasurementTools, ARecordedSessionReplaysHeadlessToTheSameFeatures)
{
    const HWND view = openImage(200, 150);
    ASSERT_EQ(chooseTool(kPointCode), 0);
    clickAt(view, {30, 40});
    ASSERT_EQ(chooseTool(kLineCode), 0);
    drag(view, {10, 20}, {110, 60});
    ASSERT_EQ(chooseTool(kRectCode), 0);
    drag(view, {20, 30}, {80, 70});
    ASSERT_EQ(chooseTool(kCircleCode), 0);
    drag(view, {100, 80}, {130, 80});
    ASSERT_EQ(chooseTool(kTraceCode), 0);
    std::vector<POINT> outline;
    for (int i = 0; i < 25; ++i)
        outline.push_back({10 + 7 * i, 100 + (i % 5) * 3});
    ASSERT_EQ(SetIrregularPoints(view, outline.data(), static_cast<int>(outline.size())), 0);
    OutlineRelay relay;
    finishOutline(relay);
    ASSERT_EQ(count(), 5);

    std::string left;
    for (int i = 0; i < count(); ++i) {
        const Read r = feature(i);
        float values[32] = {};
        stubCommand(14140, {201, i}, nullptr, values, sizeof values);
        char line[256];
        std::snprintf(line, sizeof line, "%d %s [%s] %.3f %.3f\n", r.kind, r.name.c_str(), pairs(r.points).c_str(),
            values[2], values[3]);
        left += line;
    }
    const std::vector<std::string> session = takeStatements();
    std::string body = "Sub Replay()\r\n Dim ret As Long, doc As Long, n As Integer, i As Integer, k As Integer\r\n"
                       " Dim p(0 To 999) As Long, v(0 To 31) As Single, t As String, s As String, j As Integer\r\n"
                       " doc = VtWsCreate(200, 150, 72, IMC_GRAY)\r\n";
    int line = 0;
    for (const std::string& s : session)
        body += " ret = " + s + "\r\n If ret < 0 Then Print \"statement " + std::to_string(++line)
            + " failed \" & CStr(ret)\r\n";
    body += " ret = VtMeasGet(1, 0, n)\r\n"
            " For i = 0 To n - 1\r\n"
            "  t = Space$(4096): ret = VtMeasGet(106, i, k): ret = VtMeasGet(200, i, t): t = Left$(t, InStr(t, "
            "Chr$(0)) - 1): ret = VtMeasGet(102, i, p(0))\r\n"
            "  ret = VtMeasGet(100, i, j): s = \"\"\r\n"
            "  For ret = 0 To 2 * j - 1\r\n"
            "   If ret > 0 Then s = s & \" \"\r\n"
            "   s = s & CStr(p(ret))\r\n"
            "  Next\r\n"
            "  ret = VtMeasGet(201, i, v(0))\r\n"
            "  Print CStr(k) & \" \" & t & \" [\" & s & \"] \" & Format$(v(2), \"0.000\") & \" \" & Format$(v(3), "
            "\"0.000\")\r\n"
            " Next\r\n"
            "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Replay", body);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, left) << o.err << "\n" << body;
}

TEST_F(MeasurementTools, EveryKindTheToolsMakeReplaysHeadlessToTheSameFeature)
{
    const int width = 400, height = 300;
    const HWND view = openImage(width, height);
    // Three fit points for each best-fit tool.
    for (int attribute : {45, 46, 47})
        ASSERT_EQ(stubCommand(14000, {attribute, 3}), 0) << attribute;
    ResetStatementBuffer();
    ASSERT_EQ(chooseTool(kPointCode), 0);
    clickAt(view, {30, 30});
    ASSERT_EQ(chooseTool(kLineCode), 0);
    drag(view, {20, 60}, {180, 60});
    drag(view, {20, 120}, {180, 140});
    drag(view, {220, 20}, {220, 120});
    drag(view, {280, 30}, {300, 130});
    ASSERT_EQ(chooseTool(kRectCode), 0);
    drag(view, {200, 200}, {260, 250});
    ASSERT_EQ(chooseTool(kCircleCode), 0);
    drag(view, {340, 230}, {370, 230});
    OutlineRelay relay;
    measoracle::Oracle oracle("recreate.py");
    size_t lengths[2] = {};
    for (int code : {kTraceCode, kAreaCode}) {
        ASSERT_EQ(chooseTool(code), 0);
        std::vector<POINT> outline;
        std::string question = code == kTraceCode ? "path" : "ring";
        for (int i = 0; i < 12; ++i) {
            outline.push_back({300 + 6 * i, (code == kTraceCode ? 150 : 175) + (i % 4) * 4});
            question += " " + std::to_string(outline.back().x) + " " + std::to_string(outline.back().y);
        }
        lengths[code == kTraceCode ? 0 : 1] = oracle.Ask(question);
        ASSERT_EQ(SetIrregularPoints(view, outline.data(), static_cast<int>(outline.size())), 0);
        finishOutline(relay);
    }
    ASSERT_EQ(count(), 9);
    RUN_MEAS_ORACLE(oracle);
    // The trace's length is its path's, the area's perimeter its closed
    // outline's.
    for (int i = 0; i < 2; ++i) {
        float v[32] = {};
        ASSERT_EQ(stubCommand(14140, {201, 7 + i}, nullptr, v, sizeof v), 0);
        EXPECT_NEAR(v[3], oracle.Answer(lengths[i])[0], 1e-3) << (i ? "area" : "trace");
    }
    // The best-fit line, circle and arc of three clicked points each.
    const POINT fits[3][3] = {
        {{20, 200}, {60, 212}, {100, 218}}, {{120, 180}, {150, 168}, {172, 200}}, {{20, 262}, {60, 284}, {100, 264}}};
    const int fitCodes[3] = {23, 24, 25};
    for (int f = 0; f < 3; ++f) {
        ASSERT_EQ(chooseTool(fitCodes[f]), 0);
        for (const POINT& p : fits[f])
            clickAt(view, p);
    }
    ASSERT_EQ(count(), 9 + 12);
    // The angle of two new lines: VtMeasTool(6) arms it, while the replay
    // makes it with VtMeasAdd's code of two new lines, 27.
    ASSERT_EQ(chooseTool(6), 0);
    drag(view, {240, 140}, {330, 100});
    drag(view, {240, 140}, {320, 60});
    ASSERT_EQ(count(), 24);
    // Derived from two existing lines: the distance (26), the angle of
    // existing lines (VtMeasTool's 27; VtMeasAdd takes 6 for it) and the
    // three thicknesses, each from a click on either line.
    struct Pick {
        int code;
        POINT first, second;
    };
    const Pick picks[] = {{26, {40, 60}, {40, 122}}, {27, {60, 60}, {60, 125}}, {29, {140, 60}, {140, 135}},
        {30, {160, 60}, {160, 137}}, {28, {220, 40}, {284, 50}}};
    for (const Pick& p : picks) {
        SCOPED_TRACE(p.code);
        ASSERT_EQ(chooseTool(p.code), 0);
        clickAt(view, p.first);
        // The second is added to the selection with Ctrl held.
        vtsys::harness::keyDown(VK_CONTROL);
        clickAt(view, p.second);
        vtsys::harness::keyUp(VK_CONTROL);
    }
    ASSERT_EQ(count(), 29);
    const std::string left = listing();
    const std::vector<int> kinds = {20, 4, 4, 4, 4, 21, 22, 7, 5};
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(feature(static_cast<int>(i)).kind, kinds[i]) << i;
    for (int i : {12, 16, 20})
        EXPECT_EQ(feature(i).kind, fitCodes[(i - 12) / 4]) << i;
    const int derived[] = {6, 26, 27, 29, 30, 28};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(feature(23 + i).kind, derived[i]) << 23 + i;

    const std::vector<std::string> session = takeStatements();
    const batch_run::Outcome o = replay(session, width, height);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, left) << o.err;
}

TEST(MeasurementToolMacro, VtMeasToolHeadless)
{
    // Every tool code arms (0); a code of no tool is refused; a selection
    // tool without two features says so on the error output and goes on
    // without a tool.
    const std::string body = "Sub Tools()\r\n Dim doc As Long\r\n doc = VtWsCreate(100, 80, 72, IMC_GRAY)\r\n"
                             " Print \"length \" & CStr(VtMeasTool(MEAS_LENGTH))\r\n"
                             " Print \"again \" & CStr(VtMeasTool(MEAS_LENGTH))\r\n"
                             " Print \"angle \" & CStr(VtMeasTool(MEAS_ANGLE))\r\n"
                             " Print \"newangle \" & CStr(VtMeasTool(MEAS_NEWANGLE))\r\n"
                             " Print \"dist \" & CStr(VtMeasTool(MEAS_DIST))\r\n"
                             " Print \"count \" & CStr(VtMeasTool(MEAS_COUNT))\r\n"
                             " Print \"select \" & CStr(VtMeasTool(MEAS_SELECT))\r\n"
                             " Print \"none \" & CStr(VtMeasTool(MEAS_NONE))\r\n"
                             " Print \"bad \" & CStr(VtMeasTool(999))\r\n"
                             "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Tools", body);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "length 0\nagain 0\nangle 0\nnewangle 0\ndist 0\ncount 0\nselect 0\nnone 0\nbad -7\n") << o.err;
    EXPECT_NE(o.err.find("角度を測定するには画像内に2本以上の直線が必要です"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("間隔を測定するには画像内に2つ以上の図形が必要です"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("no tool has the code 999"), std::string::npos) << o.err;
}

} // namespace
} // namespace meastest
