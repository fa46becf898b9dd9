// Editing the profile's path on the image window through the window's own
// mouse and key messages: drags of ends, edges and corners kept inside the
// image, free-form paths drawn by clicks and closed with a double click,
// the vertex cap, the arrow keys, the suspension while an area of interest
// is drawn, and the recorded statements replayed headless to the same
// profile.
#include "prof_path_kit.h"
#include "prof.h"

#include "ui/zoom.h"
#include "vtutil/errors.h"

#include <sstream>

namespace proftest::edit {
namespace {

using Editing = PathInProgram;

std::string lineMove(const std::vector<int32_t>& l)
{
    return "VtProfLineMove(" + std::to_string(l[0]) + ", " + std::to_string(l[1]) + ", " + std::to_string(l[2]) + ", "
        + std::to_string(l[3]) + ")";
}

// The numbers of each recorded VtListPts / VtMorePts statement.
std::vector<size_t> pointGroups(const std::string& recorded)
{
    std::vector<size_t> groups;
    std::istringstream in(recorded);
    for (std::string line; std::getline(in, line);) {
        if (line.find("VtListPts(Pts(0), \"") == std::string::npos && line.find("VtMorePts(\"") == std::string::npos)
            continue;
        const size_t open = line.find('"'), close = line.rfind('"');
        groups.push_back(numbersOf(line.substr(open + 1, close - open - 1)).size());
    }
    return groups;
}

// The recorded session replayed by a BASIC macro run headless on a new
// image of the formula: the values it ends with.
std::vector<double> replayed(const std::string& recorded)
{
    const batch_run::Outcome o = batch_run::runMacro("Replay",
        kMacroKit + "Sub Replay()\r\n Dim ret As Long, Pts(0 To 63999) As Long\r\n Make 64, 48\r\n"
            + batch_run::macroLines(recorded)
            + " Values \"replayed\"\r\n"
            // The profile closing at the end keeps its geometry for the
            // next headless run: a line, as the other tests expect.
            + " ret = VtProfSetAttr(LINEGEOMETRY, PROFTYPE_LINE)\r\nEnd Sub\r\n");
    EXPECT_EQ(o.status, 0) << recorded << o.err;
    std::vector<double> v = shownValues(o.out, "replayed");
    EXPECT_GE(v.size(), 2u) << o.out << o.err;
    if (v.size() >= 2)
        v.erase(v.begin(), v.begin() + 2);
    return v;
}

TEST_F(Editing, DragsKeepThePathInsideTheImageAndRecordWhereItWent)
{
    ASSERT_NO_FATAL_FAILURE(openProfile());
    // The window shows the image at its own size: the tolerances below are
    // in image pixels.
    ASSERT_EQ(toWindow({10, 0}).x - toWindow({0, 0}).x, 10);
    struct Row {
        const char* name;
        int geometry, thick;
        std::vector<int32_t> start;
        POINT from, to;
        WPARAM keys;
        std::vector<int32_t> expected;
    };
    const Row rows[] = {
        // The start point stops at x = 0 and pushes the end as far.
        {"LineStartPastTheLeftEdge", 1016, 0, {10, 10, 30, 20}, {10, 10}, {-20, 12}, 0, {0, 12, 50, 20}},
        {"LineEndMoved", 1016, 0, {10, 10, 30, 20}, {30, 20}, {35, 25}, 0, {10, 10, 35, 25}},
        // Past every edge the line keeps its size in the corner.
        {"LineMovedPastEveryEdge", 1016, 0, {10, 10, 30, 20}, {20, 15}, {200, 200}, 0, {43, 37, 63, 47}},
        // The left edge of a band of rows dragged past its right edge:
        // two columns remain.
        {"BandEdgesCrossed", 1016, 1, {10, 10, 40, 20}, {10, 15}, {60, 15}, 0, {39, 10, 40, 20}},
        {"BandMovedWithShiftOnlyAcross", 1016, 1, {10, 10, 40, 20}, {25, 15}, {30, 18}, MK_SHIFT, {10, 13, 40, 23}},
        {"CircleCornerWithShiftStaysSquare", 1017, 0, {10, 10, 30, 30}, {30, 30}, {40, 33}, MK_SHIFT, {10, 10, 40, 40}},
        {"CircleSideMoved", 1017, 0, {10, 10, 30, 30}, {10, 20}, {4, 25}, 0, {4, 10, 30, 30}},
    };
    for (const Row& r : rows) {
        ASSERT_EQ(command(kSetAttr, {kGeometry, r.geometry}), 0) << r.name;
        ASSERT_EQ(command(kSetAttr, {kLineType, r.thick}), 0) << r.name;
        ASSERT_EQ(command(kLineMove, {r.start[0], r.start[1], r.start[2], r.start[3]}), 0) << r.name;
        ResetStatementBuffer();
        drag(r.from, r.to, r.keys);
        EXPECT_EQ(line(), r.expected) << r.name;
        EXPECT_EQ(batch_run::occurrences(RecordedText(), lineMove(r.expected)), 1u) << r.name << "\n" << RecordedText();
    }
}

TEST_F(Editing, DragSessionsOfEachKindReplayHeadlessToTheSameProfile)
{
    struct Session {
        const char* name;
        int geometry, thick;
        const char* setup; // the statement of what the test sets by command, not recorded
        std::vector<int32_t> start;
        std::vector<std::pair<POINT, POINT>> drags;
        WPARAM keys;
    };
    const Session sessions[] = {
        {"Line", 1016, 0, "", {10, 10, 30, 20}, {{{10, 10}, {-20, 12}}, {{25, 16}, {28, 30}}, {{50, 34}, {60, 40}}}, 0},
        {"BandOfRows", 1016, 1, "ret = VtProfSetAttr(LINETYPE, THICKHORZ)", {10, 10, 40, 20},
            {{{10, 15}, {4, 15}}, {{25, 20}, {25, 30}}}, 0},
        {"Circle", 1017, 0, "ret = VtProfSetAttr(LINEGEOMETRY, PROFTYPE_CIRCLE)", {10, 10, 30, 30},
            {{{30, 30}, {40, 33}}, {{20, 20}, {25, 22}}}, MK_SHIFT},
    };
    for (const Session& s : sessions) {
        SCOPED_TRACE(s.name);
        ASSERT_NO_FATAL_FAILURE(openProfile(s.geometry));
        ASSERT_EQ(command(kSetAttr, {kLineType, s.thick}), 0);
        ASSERT_EQ(command(kLineMove, {s.start[0], s.start[1], s.start[2], s.start[3]}), 0);
        ResetStatementBuffer();
        for (const auto& [from, to] : s.drags)
            drag(from, to, s.keys);
        const std::string recorded = RecordedText();
        ASSERT_EQ(batch_run::occurrences(recorded, "VtProfLineMove("), s.drags.size()) << recorded;
        const std::vector<double> made = values();
        ASSERT_GE(made.size(), 2u);
        // A band's means printed by the macro: equal within a Single's digits.
        expectNear(replayed("ret = VtProfCreate()\n" + std::string(s.setup) + "\n" + recorded), made, recorded);
    }
}

TEST_F(Editing, TheCursorShowsWhatADragWouldMove)
{
    const LPCSTR move = MAKEINTRESOURCE(GetSizeIconId());
    // The cursors told apart by their handles.
    ASSERT_NE(LoadCursor(nullptr, IDC_SIZEWE), LoadCursor(nullptr, IDC_SIZENS));
    ASSERT_NE(LoadCursor(nullptr, IDC_SIZENWSE), LoadCursor(nullptr, IDC_SIZENESW));
    ASSERT_NE(LoadCursor(nullptr, move), LoadCursor(nullptr, IDC_ARROW));
    struct Row {
        WORD hit;
        int thick, geometry;
        LPCSTR cursor; // null: the image window's own (answer 0)
    };
    const Row rows[] = {
        {0, 0, 1016, nullptr},
        {15, 0, 1016, move},
        {3, 0, 1016, move}, // the tool's end-point cursor is the move cursor
        {12, 0, 1016, move},
        {1, 1, 1016, IDC_SIZEWE},
        {4, 2, 1016, IDC_SIZEWE},
        {2, 1, 1016, IDC_SIZENS},
        {8, 2, 1016, IDC_SIZENS},
        {1, 0, 1017, IDC_SIZENWSE},
        {4, 0, 1017, IDC_SIZENWSE},
        {2, 0, 1017, IDC_SIZENESW},
        {3, 0, 1017, IDC_SIZENESW},
        {5, 0, 1017, IDC_SIZEWE},
        {6, 0, 1017, IDC_SIZEWE},
        {7, 0, 1017, IDC_SIZENS},
        {8, 0, 1017, IDC_SIZENS},
        {15, 0, 1017, move},
        {15, 0, 1018, move},
    };
    for (const Row& r : rows) {
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        EXPECT_EQ(vtprof::PathCursor(r.hit, r.thick, false, r.geometry), r.cursor ? 1 : 0)
            << r.hit << " " << r.geometry;
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, r.cursor ? r.cursor : IDC_ARROW)) << r.hit << " " << r.geometry;
    }
    // While dragging the cursor stays as it is.
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(vtprof::PathCursor(1, 0, true, 1017), 1);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(Editing, OnAZoomedWindowTheToleranceIsTheWindowsAndTheMoveTheImages)
{
    ASSERT_NO_FATAL_FAILURE(openProfile());
    SetZoomFactor(view, 2);
    ASSERT_EQ(toWindow({10, 0}).x - toWindow({0, 0}).x, 20);
    ASSERT_EQ(command(kLineMove, {10, 10, 30, 20}), 0);
    // The line spans 40 x 20 window pixels: tolerance 8 window pixels, 4
    // image pixels.  A press 3 image pixels (6 window pixels) off the
    // start still takes it; the move is in image pixels.
    ResetStatementBuffer();
    drag({13, 10}, {18, 14});
    EXPECT_EQ(line(), (std::vector<int32_t> {15, 14, 30, 20}));
    EXPECT_EQ(batch_run::occurrences(RecordedText(), "VtProfLineMove(15, 14, 30, 20)"), 1u) << RecordedText();
    // 5 image pixels (10 window pixels) below the middle: a miss.
    drag({22, 22}, {40, 40});
    EXPECT_EQ(line(), (std::vector<int32_t> {15, 14, 30, 20}));
}

TEST_F(Editing, ACircleDraggedToNothingKeepsAPathAndRecordsTheOneItHas)
{
    ASSERT_NO_FATAL_FAILURE(openProfile(1017));
    ASSERT_EQ(command(kLineMove, {10, 10, 30, 30}), 0);
    ResetStatementBuffer();
    drag({30, 30}, {10, 10});
    const std::vector<int32_t> kept = line();
    EXPECT_GE(samples(), 2);
    EXPECT_LT(kept[0], kept[2]) << "at least two columns";
    EXPECT_EQ(batch_run::occurrences(RecordedText(), lineMove(kept)), 1u) << RecordedText();
}

TEST_F(Editing, AClickOffThePathIsLeftToTheImageWindow)
{
    ASSERT_NO_FATAL_FAILURE(openProfile());
    ASSERT_EQ(command(kLineMove, {10, 10, 30, 20}), 0);
    ResetStatementBuffer();
    const POINT far = toWindow({50, 40}), on = toWindow({10, 10});
    EXPECT_EQ(client(view, 0, 1, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(far.x, far.y)), 0);
    EXPECT_EQ(client(view, 0, 1, WM_LBUTTONUP, 0, MAKELPARAM(far.x, far.y)), 0);
    EXPECT_EQ(client(view, 0, 1, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(on.x, on.y)), 1);
    EXPECT_EQ(client(view, 0, 1, WM_LBUTTONUP, 0, MAKELPARAM(on.x, on.y)), 1);
    // A double click is a free-form path's only.
    EXPECT_EQ(client(view, 0, 1, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(on.x, on.y)), 0);
    EXPECT_EQ(line(), (std::vector<int32_t> {10, 10, 30, 20}));
}

TEST_F(Editing, WhileAnAreaIsDrawnTheMouseLeavesThePathAlone)
{
    ASSERT_NO_FATAL_FAILURE(openProfile());
    ASSERT_EQ(command(kLineMove, {10, 10, 30, 20}), 0);
    ResetStatementBuffer();
    client(view, 0, 0, TE_AOI_CHANGED, REQ_SET_AOI, 0);
    drag({10, 10}, {20, 30});
    EXPECT_EQ(line(), (std::vector<int32_t> {10, 10, 30, 20}));
    EXPECT_EQ(RecordedText().find("VtProfLineMove"), std::string::npos) << RecordedText();
    client(view, 0, 0, TE_AOI_CHANGED, 0, 0);
    drag({10, 10}, {20, 30});
    EXPECT_EQ(line(), (std::vector<int32_t> {20, 30, 30, 20}));
}

TEST_F(Editing, ShiftArrowsMoveTenPixelsAndRecordOnlyWhenLetGo)
{
    ASSERT_NO_FATAL_FAILURE(openProfile());
    ASSERT_EQ(command(kLineMove, {10, 10, 30, 20}), 0);
    ResetStatementBuffer();
    // Shift held as the user holds it: its key message handled first.
    vtsys::harness::keyDown(VK_SHIFT);
    vtsys::harness::pumpPending();
    SendMessage(view, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessage(view, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(line(), (std::vector<int32_t> {20, 0, 40, 10}));
    EXPECT_EQ(RecordedText().find("VtProfLineMove"), std::string::npos);
    // At the edges the line stops whole.
    for (int i = 0; i < 5; ++i)
        SendMessage(view, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessage(view, WM_KEYDOWN, VK_UP, 0);
    vtsys::harness::keyUp(VK_SHIFT);
    vtsys::harness::pumpPending();
    EXPECT_EQ(line(), (std::vector<int32_t> {43, 0, 63, 10}));
    SendMessage(view, WM_KEYUP, VK_UP, 0);
    EXPECT_EQ(batch_run::occurrences(RecordedText(), "VtProfLineMove(43, 0, 63, 10)"), 1u) << RecordedText();
}

TEST_F(Editing, AFreeFormPathOfClicksAndADoubleClickReplaysToTheSameProfile)
{
    ASSERT_NO_FATAL_FAILURE(openProfile(1018));
    EXPECT_EQ(samples(), 0) << "a free-form profile starts without a path";
    for (const POINT p : {POINT {10, 10}, POINT {40, 10}, POINT {40, 30}, POINT {20, 35}})
        click(p);
    doubleClick({12, 25});
    const std::string recorded = RecordedText();
    EXPECT_EQ(batch_run::occurrences(recorded, "VtListPts(Pts(0), \"10 10 40 10 40 30 20 35 12 25\")"), 1u) << recorded;
    EXPECT_EQ(batch_run::occurrences(recorded, "VtMorePts("), 0u) << recorded;
    EXPECT_EQ(batch_run::occurrences(recorded, "VtProfSetAttr(LINEGEOMETRY, PROFTYPE_FREEFORM)"), 1u) << recorded;
    EXPECT_EQ(line(), (std::vector<int32_t> {10, 10, 40, 35}));
    const std::vector<double> drawn = values();
    ASSERT_GE(drawn.size(), 2u);
    // The same path given by the macro command: the same samples.
    int32_t points[] = {10, 10, 40, 10, 40, 30, 20, 35, 12, 25};
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    r.command = kSetFreeForm;
    r.argCount = 2;
    r.values[0] = 5;
    r.values[1] = reinterpret_cast<LONG_PTR>(points);
    r.flags[1] = MACRO_ARG_IN;
    r.sizes[1] = sizeof points;
    ProgressCallback progress = nullptr;
    ASSERT_EQ(tool<MacroExecFunctionProc>("MacroExecFunction")(frame, kSetFreeForm, &r, &progress), 0);
    EXPECT_EQ(values(), drawn);
    EXPECT_EQ(replayed(recorded), drawn) << recorded;
}

TEST_F(Editing, TwentyFiveVerticesAreRecordedTenToALine)
{
    ASSERT_NO_FATAL_FAILURE(openProfile(1018));
    ResetStatementBuffer();
    // Pressed at the first vertex, moved over 23 more with the button
    // held, and a double click on the last.
    mouse(WM_LBUTTONDOWN, 2, 5);
    for (int k = 1; k < 24; ++k)
        mouse(WM_MOUSEMOVE, 2 + 2 * k, 5 + k % 7, MK_LBUTTON);
    mouse(WM_LBUTTONUP, 48, 8);
    doubleClick({50, 20});
    const std::string recorded = RecordedText();
    EXPECT_EQ(pointGroups(recorded), (std::vector<size_t> {20, 20, 10})) << recorded;
    EXPECT_EQ(batch_run::occurrences(recorded, "VtProfSetAttr(LINEGEOMETRY, PROFTYPE_FREEFORM)"), 1u) << recorded;
    EXPECT_EQ(recorded.find("VtListPts(Pts(0), \"2 5 4 6 "), recorded.find("VtListPts")) << recorded;
    const std::vector<double> drawn = values();
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(replayed("ret = VtProfCreate()\n" + recorded), drawn) << recorded;
}

TEST_F(Editing, TheMouseAddsAtMost31999VerticesAndThePathStillCloses)
{
    ASSERT_NO_FATAL_FAILURE(openProfile(1018));
    ResetStatementBuffer();
    mouse(WM_LBUTTONDOWN, 10, 10);
    // Back and forth between two pixels: one sample per vertex, as many
    // as the profile can count.
    for (int k = 1; k < 32010; ++k)
        mouse(WM_MOUSEMOVE, 10 + k % 2, 10, MK_LBUTTON);
    mouse(WM_LBUTTONUP, 10, 10);
    doubleClick({40, 40});
    const std::vector<size_t> groups = pointGroups(RecordedText());
    size_t numbers = 0;
    for (size_t g : groups)
        numbers += g;
    EXPECT_EQ(numbers, 2u * 31999u);
    EXPECT_EQ(groups.size(), 3200u);
    EXPECT_EQ(line(), (std::vector<int32_t> {10, 10, 11, 10})) << "the last click added no vertex";
    EXPECT_FALSE(values().empty());
}

TEST_F(Editing, ADoubleClickWithoutAPathRecordsNothingAndDrawingStartsAgain)
{
    ASSERT_NO_FATAL_FAILURE(openProfile(1018));
    ResetStatementBuffer();
    // No vertex yet.
    EXPECT_EQ(client(view, 0, 1, WM_LBUTTONDBLCLK, MK_LBUTTON, 0), 1);
    // One vertex only: the double click came with the first click.
    testing::internal::CaptureStderr();
    doubleClick({20, 20});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("at least 2 vertices"), std::string::npos) << err;
    EXPECT_EQ(RecordedText().find("VtListPts"), std::string::npos) << RecordedText();
    EXPECT_EQ(RecordedText().find("LINEGEOMETRY"), std::string::npos) << RecordedText();
    EXPECT_EQ(samples(), 0);
    // The next clicks start a new path.
    click({5, 5});
    doubleClick({30, 20});
    EXPECT_EQ(batch_run::occurrences(RecordedText(), "VtListPts(Pts(0), \"5 5 30 20\")"), 1u) << RecordedText();
    EXPECT_EQ(line(), (std::vector<int32_t> {5, 5, 30, 20}));
}

TEST_F(Editing, ACompleteFreeFormPathIsMovedWholeByMouseAndKeys)
{
    ASSERT_NO_FATAL_FAILURE(openProfile(1018));
    click({10, 10});
    click({30, 10});
    doubleClick({30, 20});
    ASSERT_EQ(line(), (std::vector<int32_t> {10, 10, 30, 20}));
    // Dragged inside its rectangle, past the right edge: it stops there.
    ResetStatementBuffer();
    drag({20, 15}, {100, 16});
    EXPECT_EQ(line(), (std::vector<int32_t> {43, 11, 63, 21}));
    EXPECT_EQ(RecordedText().find("Vt"), std::string::npos) << "a mouse move records nothing";
    // The keys move its vertices with the rectangle, and the release
    // records the path where it is now.
    SendMessage(view, WM_KEYDOWN, VK_LEFT, 0);
    SendMessage(view, WM_KEYUP, VK_LEFT, 0);
    EXPECT_EQ(line(), (std::vector<int32_t> {42, 11, 62, 21}));
    const std::string recorded = RecordedText();
    EXPECT_EQ(batch_run::occurrences(recorded, "VtListPts(Pts(0), \"42 11 62 11 62 21\")"), 1u) << recorded;
    EXPECT_EQ(replayed("ret = VtProfCreate()\n" + recorded), values()) << recorded;
}

} // namespace
} // namespace proftest::edit
