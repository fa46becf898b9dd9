// Samplers drawn on an image window in the program: the caliper's tools
// chosen as its toolbar chooses them, the user's mouse on the window, the
// samplers the overlay's notices make and the statements recorded, which a
// macro run headless turns into the same samplers.
#include "batch_run.h"
#include "statements.h"
#include "caliper_in_program.h"

#include "clpr.h"
#include "corimg.h"
#include "model/record.h"
#include "window.h"

#include <ksovr50.h>
#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace clpr;

// Fixture shared by the window tests. SetUp leaves a 200 by 150 grey image open in a window, with
// the caliper's dialog shown, and the drawing helpers below work in image pixels of that image.
// The tests read results from two places: the sampler list in `state`, and the recorded
// statements.
class CaliperDrawing : public clprtest::CaliperInProgram {
protected:
    void SetUp() override
    {
        // A fatal assertion in a called function returns from that function alone, so the base
        // SetUp is wrapped; otherwise this one would go on after the base had failed.
        ASSERT_NO_FATAL_FAILURE(clprtest::CaliperInProgram::SetUp());
        image = CorImgCreateEx(200, 150, 1, IMC_GRAY, 0);
        ASSERT_GE(image, 0);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        ASSERT_NE(view, nullptr);
        vtsys::harness::pumpPending();
        task = Tool().task(true);
        ASSERT_NE(task, nullptr);
        task->OnShowTaskDlg(TRUE);
        state = task->activeState(true);
        ASSERT_NE(state, nullptr);
        overlay = task->overlayOf(*state, view, true);
        ASSERT_NE(overlay, nullptr);
        // Reading the statements also empties the list, so a test starts with nothing left over
        // from opening the window and the dialog.
        statements();
    }
    void TearDown() override
    {
        // A test may have pointed patternCapture at one of its own local variables, which is gone
        // by now, so it is cleared before the base class tears anything down.
        task->patternCapture = nullptr;
        CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        clprtest::CaliperInProgram::TearDown();
    }

    // The statements recorded since the last look, without "ret = ".
    static std::vector<std::string> statements() { return clprtest::TakeStatements(); }

    // Turns an image pixel into window coordinates by asking the frame, which writes the answer
    // through the pointer in the request. SendMessage returns after the message is handled, so the
    // addresses of these locals stay valid for the whole exchange.
    POINT client(POINT at) const
    {
        POINT to {};
        PointListRequest request {view, &at, &to, 1};
        SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&request));
        return to;
    }
    // The user drags from `from` to `to` (image pixels) in a few steps.
    void drag(POINT from, POINT to) const
    {
        const POINT p = client(from);
        const POINT q = client(to);
        vtsys::harness::mouseDown(view, p.x, p.y);
        // Multiplying before dividing keeps the integer steps even and makes the last move land
        // exactly on the end point: a window distance of 100 gives offsets 25, 50, 75 and 100.
        // MK_LBUTTON marks the moves as a drag with the button held.
        for (int i = 1; i <= 4; ++i)
            vtsys::harness::mouseMove(view, p.x + (q.x - p.x) * i / 4, p.y + (q.y - p.y) * i / 4, MK_LBUTTON);
        vtsys::harness::mouseUp(view, q.x, q.y);
        vtsys::harness::pumpPending();
    }
    // An object of `cls` and `shape` completed on the overlay as a tool
    // completes what it draws (the overlay tells the caliper).
    CkGraphObj* complete(const CRuntimeClass* cls, int shape, const std::vector<POINT>& points) const
    {
        // The object joins the overlay first, then gets its geometry, and CreationDone comes last,
        // because the caliper makes its sampler from the finished points. Shapes other than the
        // polyline read points[0] and points[1], so they need at least two points.
        CkGraphObj* o = overlay->CreateObj(cls, shape, TRUE);
        overlay->AddObj(o);
        if (shape == kToolPolyline) {
            static_cast<CkGraphObjPoly*>(o)->AddPointArray(points.data(), static_cast<int>(points.size()), FALSE);
        } else {
            o->MoveHandleTo(1, CPoint(points[0].x, points[0].y), FALSE, FALSE);
            // A line's second end is handle 2. A shape drawn in a box has its opposite corner at
            // handle 5, so a circle is given by two corners of its square.
            o->MoveHandleTo(shape == kToolLine ? 2 : 5, CPoint(points[1].x, points[1].y), FALSE, FALSE);
        }
        o->CreationDone(TRUE);
        vtsys::harness::pumpPending();
        return o;
    }
    // A line completed and selected, as the line tool leaves it.
    CkGraphObj* line(int x0, int y0, int x1, int y1) const
    {
        CkGraphObj* o = complete(RUNTIME_CLASS(CkGraphObjLine), kToolLine, {{x0, y0}, {x1, y1}});
        overlay->Select(o, FALSE);
        vtsys::harness::pumpPending();
        return o;
    }
    // Names in list order, so that comparing with an expected vector checks the order and the
    // number of samplers as well as the names.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& s : state->samplers)
            out.push_back(s->name);
        return out;
    }

    // Negative means no image; SetUp accepts zero and above as a handle.
    CORIMG image = -1;
    HWND view = nullptr;
    CaliperTask* task = nullptr;
    // Holds this image's samplers and the counters behind their names and serials. Like the
    // overlay, it is obtained from the task and is not freed by the fixture.
    CaliperImageState* state = nullptr;
    CkGraphOverlay* overlay = nullptr;
};

TEST_F(CaliperDrawing, EachToolDrawsItsSamplerNamedAndRecordedThenTheSelectToolIsChosen)
{
    // Names count per letter while serials count over all shapes: the fourth object is the second
    // line, so it is L2 with serial 3.
    const struct {
        int tool;
        POINT from, to;
        const char* name;
        const char* constant;
        int serial;
    } cases[] = {
        {kToolLine, {10, 20}, {110, 20}, "L1", "CLPR_LINE", 0},
        {kToolCwCircle, {40, 40}, {80, 80}, "C1", "CLPR_CWCIRCLE", 1},
        // Both circles count on "C".
        {kToolCcwCircle, {100, 60}, {140, 100}, "C2", "CLPR_CCWCIRCLE", 2},
        {kToolLine, {20, 130}, {180, 120}, "L2", "CLPR_LINE", 3},
    };
    for (const auto& c : cases) {
        // The tool falls back to selection after each drawing, so it has to be chosen again on
        // every pass.
        RunToolbarCommand(*task, c.tool);
        EXPECT_EQ(task->currentTool, c.tool) << c.name;
        drag(c.from, c.to);
        const Sampler* s = state->current();
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->name, c.name);
        EXPECT_EQ(s->serial, c.serial) << c.name;
        EXPECT_EQ(s->shape, c.tool) << c.name;
        // Circles carry an arrow for their start point; a line must have none.
        EXPECT_EQ(s->isCircle(), s->arrow != nullptr) << c.name;
        EXPECT_EQ(task->currentTool, kToolSelect) << c.name;
        EXPECT_TRUE(CkGraphOverlay::IsToolSelected_Selection(overlay->GetToolbarID())) << c.name;
        // The defining points as the drag left them: a line's ends, a
        // circle's square's corners.
        const std::string points = " " + std::to_string(c.from.x) + " " + std::to_string(c.from.y) + " "
            + std::to_string(c.to.x) + " " + std::to_string(c.to.y);
        // The point list begins with a space, as in " 10 20 110 20" for the first case. The 2 that
        // ends the create statement is the number of points, not of coordinates.
        const std::vector<std::string> expected {"VtListPts(Pts(0), \"" + points + "\")",
            std::string("VtClprCreateSampler(") + c.constant + ", \"" + c.name + "\", Pts(0), 2)"};
        EXPECT_EQ(statements(), expected) << c.name;
    }
    EXPECT_EQ(state->samplers.size(), 4u);
}

// The 25 points are recorded as 10, 10 and 5: the first statement starts the array, the two others
// append to it, and the create statement gives the total of 25.
TEST_F(CaliperDrawing, APolylineOf25PointsRecordsTenPointsAStatement)
{
    std::vector<POINT> points;
    for (int i = 0; i < 25; ++i)
        points.push_back({5 + 7 * i, 10 + (i % 2) * 30});
    complete(RUNTIME_CLASS(CkGraphObjPoly), kToolPolyline, points);
    ASSERT_EQ(names(), std::vector<std::string> {"P1"});
    // Text of n points from index first on, each number led by a space; pairs(20, 5) covers points
    // 20 to 24.
    const auto pairs = [&](int first, int n) {
        std::string s;
        for (int i = first; i < first + n; ++i)
            s += " " + std::to_string(points[i].x) + " " + std::to_string(points[i].y);
        return s;
    };
    const std::vector<std::string> expected {"VtListPts(Pts(0), \"" + pairs(0, 10) + "\")",
        "VtMorePts(\"" + pairs(10, 10) + "\")", "VtMorePts(\"" + pairs(20, 5) + "\")",
        "VtClprCreateSampler(CLPR_POLYLINE, \"P1\", Pts(0), 25)"};
    EXPECT_EQ(statements(), expected);
}

TEST_F(CaliperDrawing, NamesGoOnAfterDeletionsAndSerialsStartAgainOnAnEmptyImage)
{
    for (int i = 0; i < 3; ++i)
        line(10, 10 + 20 * i, 100, 10 + 20 * i);
    ASSERT_EQ(names(), (std::vector<std::string> {"L1", "L2", "L3"}));
    // L3 is current: the Delete key takes it.
    statements();
    // The key goes straight to the task's window handler, so the test does not depend on which
    // window has the keyboard focus.
    task->ClientProc(view, 0, 0, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(statements(), std::vector<std::string> {"VtClprDeleteSampler()"});
    // The deleted L3 does not give its number back: the fourth line is L4 although two are left,
    // and its serial is 3 because the image was not empty.
    line(10, 100, 100, 100);
    EXPECT_EQ(names(), (std::vector<std::string> {"L1", "L2", "L4"}));
    EXPECT_EQ(state->current()->serial, 3);
    // Every sampler gone: the next one is 0 again, its name goes on.
    while (!state->samplers.empty()) {
        // The delete command works on the current sampler, so the front one is selected before
        // each deletion.
        overlay->Select(state->samplers.front()->outline, FALSE);
        RunToolbarCommand(*task, kCmdDelete);
    }
    EXPECT_EQ(overlay->GetObjCount(GO_NOLABELS), 0) << "outlines, arrows and markers all went";
    line(10, 120, 100, 120);
    // Four lines were made before, so the name is L5 even though the list had been emptied; the
    // serial alone starts again.
    ASSERT_EQ(names(), std::vector<std::string> {"L5"});
    EXPECT_EQ(state->current()->serial, 0);
}

TEST_F(CaliperDrawing, CutCopyAndPasteKeepDetectorsAndMeasurementsAndRecordTheirStatements)
{
    auto d = std::make_unique<EdgeDetector>();
    d->name = "e";
    d->label = "A";
    d->kind = kDerivative;
    d->styleOrLevel = kRising;
    // The measurement keeps a plain pointer to the detector, and it must be taken before the move
    // below, which leaves `d` null. The detector itself stays at the same address once the vector
    // owns it.
    task->measurements.push_back({kPosX, d.get(), nullptr});
    task->detectors.push_back(std::move(d));
    line(10, 20, 110, 20);
    statements();
    RunToolbarCommand(*task, kCmdCopy);
    EXPECT_EQ(statements(), std::vector<std::string> {"VtClprClipboard(CLPR_COPY)"});
    RunToolbarCommand(*task, kCmdPaste);
    // The pasted line is a new sampler with a new name, made current; its
    // creation is what replays it.
    EXPECT_EQ(names(), (std::vector<std::string> {"L1", "L2"}));
    // Pasting records no clipboard statement but a create with the same points as the copied line
    // and a select of index 1, where L2 now stands.
    EXPECT_EQ(statements(),
        (std::vector<std::string> {"VtListPts(Pts(0), \" 10 20 110 20\")",
            "VtClprCreateSampler(CLPR_LINE, \"L2\", Pts(0), 2)", "VtClprSelectSampler(1)"}));
    RunToolbarCommand(*task, kCmdCut);
    EXPECT_EQ(statements(), std::vector<std::string> {"VtClprClipboard(CLPR_CUT)"});
    EXPECT_EQ(names(), std::vector<std::string> {"L1"});
    EXPECT_EQ(task->detectors.size(), 1u);
    ASSERT_EQ(task->measurements.size(), 1u);
    // Comparing addresses shows more than the sizes do: the measurement still refers to the very
    // detector in the list, not to one that was replaced.
    EXPECT_EQ(task->measurements[0].detector1, task->detectors[0].get());
}

TEST_F(CaliperDrawing, DraggingASamplerRecordsOneEditAtTheEnd)
{
    CkGraphObj* outline = line(20, 40, 120, 40);
    // The command is sent a second time if the first left another tool current, because the drag
    // below must move the line and not draw a new one.
    RunToolbarCommand(*task, kToolSelect);
    if (task->currentTool != kToolSelect)
        RunToolbarCommand(*task, kToolSelect);
    const CPoint before = outline->GetPosition();
    statements();
    // The drag starts at the middle of the line, away from its end handles, so the whole line
    // moves by (10, 10) instead of being stretched.
    drag({70, 40}, {80, 50});
    std::vector<std::string> edits;
    // Other statements recorded meanwhile are passed over. The drag sends several moves, yet one
    // edit is expected, carrying the position after the last of them.
    for (const std::string& s : statements())
        if (s.rfind("VtClprEditSampler", 0) == 0)
            edits.push_back(s);
    const CPoint after = outline->GetPosition();
    EXPECT_EQ(after.x - before.x, 10);
    EXPECT_EQ(after.y - before.y, 10);
    EXPECT_EQ(edits,
        std::vector<std::string> {
            "VtClprEditSampler(0, " + std::to_string(after.x) + ", " + std::to_string(after.y) + ")"});
}

TEST_F(CaliperDrawing, ALineDrawnForAPatternIsNoSampler)
{
    int page = 0;
    // While patternCapture is set, a finished line makes no sampler, moves no counter and records
    // nothing.
    task->patternCapture = &page;
    RunToolbarCommand(*task, kToolLine);
    drag({10, 20}, {110, 20});
    EXPECT_TRUE(state->samplers.empty());
    EXPECT_EQ(state->lineCount, 0);
    // -1 is the value before any sampler, so the next one still gets serial 0.
    EXPECT_EQ(state->samplerSerial, -1);
    EXPECT_TRUE(statements().empty());
    task->patternCapture = nullptr;
    // The line tool is still there for the next line.
    EXPECT_EQ(task->currentTool, kToolLine);
    // No tool is chosen in between, and the name L1 shows that the captured line used up no
    // number.
    drag({10, 60}, {110, 60});
    EXPECT_EQ(names(), std::vector<std::string> {"L1"});
}

TEST_F(CaliperDrawing, FiveHundredSamplersOnOneImage)
{
    for (int i = 0; i < 500; ++i)
        line(5 + i % 50 * 3, 5 + i / 50 * 14, 60 + i % 50 * 3, 10 + i / 50 * 14);
    ASSERT_EQ(state->samplers.size(), 500u);
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(state->samplers[static_cast<size_t>(i)]->name, "L" + std::to_string(i + 1));
        EXPECT_EQ(state->samplers[static_cast<size_t>(i)]->serial, i);
    }
    // The first one chosen again and deleted: the others keep their names.
    overlay->Select(state->samplers.front()->outline, FALSE);
    vtsys::harness::pumpPending();
    EXPECT_EQ(state->currentIndex(), 0);
    RunToolbarCommand(*task, kCmdDelete);
    EXPECT_EQ(state->samplers.size(), 499u);
    EXPECT_EQ(state->samplers.front()->name, "L2");
}

TEST_F(CaliperDrawing, TheRecordedStatementsMakeTheSameSamplersInAMacro)
{
    RunToolbarCommand(*task, kToolLine);
    drag({10, 20}, {150, 30});
    RunToolbarCommand(*task, kToolCcwCircle);
    drag({40, 40}, {100, 100});
    std::vector<POINT> points;
    for (int i = 0; i < 12; ++i)
        points.push_back({10 + 15 * i, 140 - (i % 3) * 20});
    complete(RUNTIME_CLASS(CkGraphObjPoly), kToolPolyline, points);
    CkGraphObj* first = state->samplers.front()->outline;
    overlay->Select(first, FALSE);
    vtsys::harness::pumpPending();
    // The line runs from (10, 20) to (150, 30), so (80, 25) is its middle. Moving it puts an edit
    // statement among the recorded ones, so the macro has to replay a change as well as creations.
    drag({80, 25}, {80, 35});
    // Brings the samplers up to date before their counts are read for the expected text.
    task->refreshAll(false);
    std::string expected;
    for (const auto& s : state->samplers)
        expected += s->name + " " + std::to_string(s->count) + "\n";
    std::string body
        = "Sub Replay()\r\n Dim ret As Long, doc As Long, n As Integer, i As Integer, k As Integer, t As String\r\n"
          " Dim Pts(0 To 1023) As Long\r\n doc = VtWsCreate(200, 150, 72, IMC_GRAY)\r\n"
          " ret = VtClprSet(CLPRO_SMOOTHING, "
        + std::to_string(task->smoothing) + ")\r\n";
    // Each statement gets back the "ret = " that TakeStatements leaves out. A failing one prints
    // its name, cut at the parenthesis, and that extra line makes the comparison of the output
    // fail.
    for (const std::string& s : statements())
        body += " ret = " + s + "\r\n If ret < 0 Then Print \"failed: " + s.substr(0, s.find('(')) + "\"\r\n";
    // Prints the same "name count" lines as `expected`. The string is filled with 64 blanks first
    // so that the call has room to write, then cut before the terminating null; CStr writes the
    // number without a leading blank.
    body += " ret = VtClprGetIntEx(400, 0, n)\r\n"
            " For i = 0 To n - 1\r\n"
            "  t = String(64, \" \"): ret = VtClprGetStrEx(500, i, t): t = Left$(t, InStr(t, Chr$(0)) - 1)\r\n"
            "  ret = VtClprGetIntEx(402, i, k)\r\n"
            "  Print t & \" \" & CStr(k)\r\n"
            " Next\r\n"
            "End Sub\r\n";
    const batch_run::Outcome run = batch_run::runMacro("Replay", body);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected) << run.err << "\n" << body;
}

TEST_F(CaliperDrawing, TheMarkerToolTakesAwayTheMarkerClickedAndRecordsTheClick)
{
    // Dark left of column 60, bright from it: one rising edge on a line
    // across it.
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < 150; ++y) {
        auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < 200; ++x)
            row[x] = x < 60 ? 20 : 220;
    }
    CorImgCloseArea(area);
    auto d = std::make_unique<EdgeDetector>();
    d->name = "rise";
    d->label = "R";
    d->kind = kDerivative;
    d->styleOrLevel = kRising;
    // Taken before the move, as `d` is null afterwards; the pointer stays valid because the list
    // owns the detector from then on.
    task->selectedDetector = d.get();
    task->detectors.push_back(std::move(d));
    // A level line from column 10, so sample i lies at column 10 + i and the step at column 60
    // falls near sample 50.
    line(10, 40, 130, 40);
    task->refreshAll(false);
    Sampler& s = *state->samplers.front();
    ASSERT_EQ(s.edges.size(), 1u);
    ASSERT_EQ(s.edges[0].size(), 1u);
    // Its marker, a tick across the line near column 60.
    std::vector<CkGraphObj*> markers;
    for (int i = 0, n = overlay->GetObjCount(GO_NOLABELS); i < n; ++i)
        if (CkGraphObj* o = overlay->GetObjectA(GO_NOLABELS, i); o->GetShape() == kToolMarker)
            markers.push_back(o);
    ASSERT_EQ(markers.size(), 1u);
    CRect box = markers[0]->GetBoundRect();
    // A bounding rectangle may have its sides swapped; it is put in order before left, top and
    // bottom are used for the click.
    box.NormalizeRect();
    EXPECT_NEAR(box.left, 60, 2);
    RunToolbarCommand(*task, kToolMarker);
    EXPECT_EQ(task->currentTool, kToolMarker);
    statements();
    // The click goes to the middle of the tick's height. The point is kept in image pixels because
    // the recorded statement holds those, while the mouse needs the window coordinates made from
    // it.
    const POINT at {box.left, (box.top + box.bottom) / 2};
    const POINT c = client(at);
    vtsys::harness::click(view, c.x, c.y);
    vtsys::harness::pumpPending();
    EXPECT_TRUE(s.edges[0].empty());
    EXPECT_TRUE(s.edgesEdited);
    EXPECT_EQ(statements(),
        std::vector<std::string> {"VtClprToggleMarker(" + std::to_string(at.x) + ", " + std::to_string(at.y) + ")"});
    // A click on the line there adds the edge at the nearest sample.
    const POINT onLine = client({at.x, 40});
    vtsys::harness::click(view, onLine.x, onLine.y);
    vtsys::harness::pumpPending();
    ASSERT_EQ(s.edges[0].size(), 1u);
    // Edges are stored as sample positions along the line, not as columns, so the line's start at
    // 10 is taken off: column 60 would be sample 50.
    EXPECT_EQ(s.edges[0][0], at.x - 10);
}

TEST_F(CaliperDrawing, DraggingACirclesArrowSetsItsStartAngleRecordedOnce)
{
    complete(RUNTIME_CLASS(CkGraphObjEllipse), kToolCwCircle, {{40, 40}, {100, 100}});
    Sampler& s = *state->samplers.front();
    ASSERT_NE(s.arrow, nullptr);
    CRect r = s.outline->GetBoundRect();
    r.NormalizeRect();
    // Centre and radius from the bounding box; one from 40 to 100 gives a centre of 70 and a
    // radius of 30.
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, a = (r.right - r.left) / 2;
    // Angles grow counter-clockwise while image rows grow downwards, so a target below the centre
    // is -90 and one up and to the left is 135. Only the direction from the centre counts, not the
    // distance. The recorded value is padded to ten characters with four decimals.
    const struct {
        POINT to;
        double angle;
        const char* recorded;
    } cases[] = {
        {{cx + 40, cy}, 0.0, "VtClprSet(CLPR_CIRCLE_ORIGIN,     0.0000)"},
        {{cx, cy + 40}, -90.0, "VtClprSet(CLPR_CIRCLE_ORIGIN,   -90.0000)"},
        {{cx - 40, cy - 40}, 135.0, "VtClprSet(CLPR_CIRCLE_ORIGIN,   135.0000)"},
    };
    for (const auto& c : cases) {
        // The arrow starts at the path's start point.
        const double t = s.startAngle * 3.141592654 / 180;
        // The sine is subtracted because rows grow downwards, and adding 0.5 before the cast
        // rounds to the nearest pixel. Each pass starts where the last one left the arrow: with
        // centre 70 and radius 30, an angle of -90 puts the tip at (70, 100).
        const POINT tip {static_cast<LONG>(cx + a * std::cos(t) + 0.5), static_cast<LONG>(cy - a * std::sin(t) + 0.5)};
        statements();
        drag(tip, c.to);
        EXPECT_FALSE(task->originDrag);
        // Degrees from radians by the 3.141592654 the caliper takes for pi.
        EXPECT_NEAR(s.startAngle, c.angle, 1e-6) << c.recorded;
        std::vector<std::string> origins;
        // The parenthesis in the prefix keeps out functions whose names merely begin the same way.
        // One statement is expected for the whole drag, not one for each move.
        for (const std::string& st : statements())
            if (st.rfind("VtClprSet(", 0) == 0)
                origins.push_back(st);
        EXPECT_EQ(origins, std::vector<std::string> {c.recorded});
    }
}

TEST_F(CaliperDrawing, AnObjectOfAnotherShapeMakesNoSampler)
{
    complete(RUNTIME_CLASS(CkGraphObjRect), 9, {{10, 10}, {50, 50}});
    EXPECT_TRUE(state->samplers.empty());
    EXPECT_TRUE(statements().empty());
    // The counters must stay at zero too, or the next real sampler would skip a number.
    EXPECT_EQ(state->lineCount + state->circleCount + state->polylineCount, 0);
}

// Runs wholly in a macro, so it needs no fixture. A second "S" on the same image is refused with
// -7 even for another shape, while a newly created image takes the name again.
TEST(CaliperSamplerNames, ANameIsTheImagesOwn)
{
    const std::string body = "Sub Names()\r\n Dim doc As Long, other As Long, Pts(0 To 3) As Long\r\n"
                             " Pts(0) = 4: Pts(1) = 10: Pts(2) = 40: Pts(3) = 10\r\n"
                             " doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n"
                             " Show \"first\", VtClprCreateSampler(CLPR_LINE, \"S\", Pts(0), 2)\r\n"
                             " Show \"again\", VtClprCreateSampler(CLPR_CWCIRCLE, \"S\", Pts(0), 2)\r\n"
                             " other = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n"
                             " Show \"other\", VtClprCreateSampler(CLPR_LINE, \"S\", Pts(0), 2)\r\n"
                             "End Sub\r\n";
    const batch_run::Outcome run = batch_run::runMacro("Names", body);
    // The refused name is reported as text on the error output and as a return value; the macro
    // itself runs on to its end with status 0.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "first 0\nagain -7\nother 0\n") << run.err;
    EXPECT_NE(run.err.find("a sampler of the image is already named \"S\""), std::string::npos) << run.err;
}

} // namespace
