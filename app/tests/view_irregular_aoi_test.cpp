// The irregular AOI tool and its magic wand as the user reaches them: the
// tool chosen on the tools toolbar, then clicks, a free-hand drag or a wand
// click on an image window, finished by a quick right click.  What the tool
// records replays headless to the same point list and the same pixels.
#include "aoi_macro_helpers.h"
#include "batch_run.h"
#include "frame_fixture.h"
#include "model/aoistate.h"
#include "model/imagewin.h"
#include "model/record.h"
#include "ui/imagewin.h"
#include "ui/toolbar.h"
#include "ui/zoom.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include "corimg.h"
#include "opxaoi.h"
#include "vtaoi32.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kIrrViewWidth = 160;
constexpr int kIrrViewHeight = 120;
// The bright disc the wand picks: centre and radius.
constexpr int kIrrDiscX = 110;
constexpr int kIrrDiscY = 60;
constexpr int kIrrDiscRadius = 30;

enum IrrToolAction { kIrrClick, kIrrDown, kIrrDrag, kIrrUp, kIrrFinish, kIrrHover, kIrrBackspace, kIrrLongRight };

// One gesture at an image point.
struct IrrToolStep {
    IrrToolAction action;
    int x = 0, y = 0;
};

std::string irrPointsText(const std::vector<POINT>& points)
{
    std::string text;
    for (const POINT& p : points)
        text += std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    return text;
}

class IrregularToolReplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openImageFrame(frame));
        ShowWindow(frame, SW_SHOW);
        image = CorImgCreate(kIrrViewWidth, kIrrViewHeight, IMC_GRAY, 0);
        ASSERT_GE(image, 0);
        paintDisc();
        view = OpenImageWindow(nullptr, image, "irregular", 0);
        ASSERT_NE(view, nullptr);
        record = GetImageWindowRecord(view);
        ASSERT_NE(record, nullptr);
        vtsys::harness::useManualClock(true);
        SetRecordingFlag(1);
        ResetStatementBuffer();
    }
    void TearDown() override
    {
        SetRecordingFlag(0);
        AoiIrregular(frame, nullptr, AOI_CMD_STOP, nullptr);
        AoiIrregularSettings(0, 10000, 1); // as without settings: the wand
        vtsys::harness::useManualClock(false);
        ClearToolEventTable();
        closeMainFrame(frame);
    }
    // Chooses the irregular tool, then hand tracing (wand false) or the
    // wand, without smoothing.  The profile, which the program's other
    // tests share, is left alone: the settings are set after the tool read
    // them.
    void chooseTool(bool wand)
    {
        tracing = !wand;
        SendMessage(frame, WM_COMMAND, TOOL_CMD_IRREGULAR, 0);
        ASSERT_EQ(GetWindowAoiType(view), 3);
        ASSERT_GE(AoiIrregular(frame, nullptr, AOI_CMD_SLOT, nullptr), 0);
        AoiIrregularSettings(0, 10000, wand ? 1 : 0);
    }
    // A new outline, through the tools toolbar's AOI command.
    void newOutline()
    {
        SendMessage(frame, WM_COMMAND, TOOL_CMD_AOI, 0);
        AoiIrregularSettings(0, 10000, tracing ? 0 : 1);
    }
    void paintDisc()
    {
        CORAREA area = CorImgOpenArea(image, 2, nullptr);
        ASSERT_NE(area, nullptr);
        for (int y = 0; y < kIrrViewHeight; ++y) {
            auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
            for (int x = 0; x < kIrrViewWidth; ++x) {
                const int dx = x - kIrrDiscX, dy = y - kIrrDiscY;
                row[x] = dx * dx + dy * dy <= kIrrDiscRadius * kIrrDiscRadius ? 200 : 10;
            }
        }
        CorImgCloseArea(area);
    }
    POINT window(int x, int y) const
    {
        POINT in {x, y}, out {};
        ImageToWindowPoint(record, &in, &out);
        return out;
    }
    void run(const std::vector<IrrToolStep>& steps)
    {
        namespace h = vtsys::harness;
        for (const IrrToolStep& s : steps) {
            const POINT w = window(s.x, s.y);
            switch (s.action) {
            case kIrrClick:
                h::mouseMove(view, w.x, w.y);
                h::pumpPending();
                h::mouseDown(view, w.x, w.y);
                h::pumpPending();
                h::advanceClock(40);
                h::mouseUp(view, w.x, w.y);
                break;
            case kIrrDown:
                h::mouseDown(view, w.x, w.y);
                break;
            case kIrrDrag:
                h::mouseMove(view, w.x, w.y, MK_LBUTTON);
                break;
            case kIrrUp:
                h::mouseUp(view, w.x, w.y);
                break;
            case kIrrHover:
                h::mouseMove(view, w.x, w.y);
                break;
            case kIrrBackspace:
                SetFocus(view);
                h::keyDown(VK_BACK);
                h::pumpPending();
                h::keyUp(VK_BACK);
                break;
            case kIrrLongRight: // a right press of 400 ms: no finish
                h::mouseDown(view, w.x, w.y, 1);
                h::pumpPending();
                h::advanceClock(400);
                h::mouseUp(view, w.x, w.y, 1);
                break;
            case kIrrFinish: // a quick right click
                h::mouseDown(view, w.x, w.y, 1);
                h::pumpPending();
                h::advanceClock(120);
                h::mouseUp(view, w.x, w.y, 1);
                break;
            }
            h::pumpPending();
            h::advanceClock(20);
        }
    }
    std::vector<POINT> outline() const
    {
        int count = 0;
        const POINT* points = GetIrregularPoints(view, &count);
        return points ? std::vector<POINT>(points, points + count) : std::vector<POINT> {};
    }
    // The pixels the window's area of interest covers, from its row runs.
    long coveredPixels() const
    {
        const LONG id = static_cast<LONG>(SendMessage(frame, MSG_APP_REQUEST, REQ_GET_AOI, 0));
        AOISHAPE shape = OpxAoiGetImageAoi(image);
        if (!id || !shape)
            return -1;
        long total = 0;
        std::vector<OPXAOI_RUN> runs(AOI_MAX_ROW_RUNS);
        for (int y = 0; y < kIrrViewHeight; ++y) {
            const LONG n = OpxAoiGetRowRuns(shape, runs.data(), y);
            for (int i = 0; i < (n & 0xFFFF); ++i)
                total += runs[static_cast<size_t>(i)].last - runs[static_cast<size_t>(i)].first + 1;
        }
        return total;
    }

    HWND frame = nullptr;
    HWND view = nullptr;
    CORIMG image = -1;
    ImageWindowRecord* record = nullptr;
    bool tracing = true;
};

// The statements of one case in a macro: a fresh image, the recorded lines,
// then the AOI's kind, its points and the pixels a masked fill reaches.
std::string irrReplayStatements(const std::string& recorded, const std::string& label)
{
    std::string body = " doc = VtWsCreate(" + std::to_string(kIrrViewWidth) + ", " + std::to_string(kIrrViewHeight)
        + ", 72, IMC_GRAY)\r\n";
    std::istringstream lines(recorded);
    for (std::string line; std::getline(lines, line);)
        body += " " + line.substr(line.find_first_not_of('\t')) + "\r\n";
    body += " Print \"" + label + "\"\r\n"
        + " r = VtAoiGet(106, 0, k): Print \"kind \" & r & \" \" & k\r\n"
          " n = VtAoiGet(102, 0, Pts(0)): Print \"points \" & n\r\n"
          " For i = 0 To n - 1: Print Pts(i).x & \" \" & Pts(i).y: Next i\r\n"
          " Fill\r\n";
    return body;
}

std::string irrReplayMacro(const std::string& statements)
{
    return std::string(aoimacro::kFillSub)
        + "Sub Main()\r\n Dim doc As Long, k As Integer, n As Long, i As Long, r As Long\r\n" + statements
        + "End Sub\r\n";
}

// A free-hand path of `count` points round an ellipse; no three
// consecutive points lie evenly on a line, so none is simplified away.
std::vector<POINT> irrFreehandPath(int count)
{
    std::vector<POINT> path;
    for (int i = 0; path.size() < static_cast<size_t>(count); ++i) {
        const double a = 2 * 3.14159265358979 * i / (count + 12);
        const POINT p {static_cast<LONG>(std::lround(60 + 45 * std::cos(a) + (i % 3 == 0 ? 1 : 0))),
            static_cast<LONG>(std::lround(60 + 40 * std::sin(a)))};
        const size_t n = path.size();
        if (n >= 1 && p.x == path[n - 1].x && p.y == path[n - 1].y)
            continue;
        if (n >= 2 && p.x - path[n - 1].x == path[n - 1].x - path[n - 2].x
            && p.y - path[n - 1].y == path[n - 1].y - path[n - 2].y)
            continue;
        path.push_back(p);
    }
    return path;
}

TEST_F(IrregularToolReplay, AnOutlineDrawnByHandReplaysToTheSamePointsAndPixels)
{
    ASSERT_NO_FATAL_FAILURE(chooseTool(false));
    // Twelve clicked corners of a star-like polygon (more than one line
    // of points is recorded).
    const std::vector<POINT> corners = {{20, 20}, {40, 12}, {60, 22}, {80, 10}, {100, 30}, {90, 50}, {110, 70},
        {80, 90}, {60, 80}, {40, 100}, {30, 70}, {10, 50}};
    const std::vector<POINT> freehand = irrFreehandPath(140);
    ASSERT_EQ(freehand.size(), 140u);
    struct Case {
        const char* name;
        std::vector<IrrToolStep> steps;
        std::vector<POINT> expected;
        long pixels;  // -1: not known beforehand
        long outline; // pixels on the outline itself, which may count as inside
    };
    std::vector<IrrToolStep> clicks;
    for (const POINT& p : corners)
        clicks.push_back({kIrrClick, p.x, p.y});
    clicks.push_back({kIrrFinish, 10, 50});
    std::vector<IrrToolStep> drag {{kIrrDown, freehand[0].x, freehand[0].y}};
    for (size_t i = 1; i < freehand.size(); ++i)
        drag.push_back({kIrrDrag, freehand[i].x, freehand[i].y});
    drag.push_back({kIrrUp, freehand.back().x, freehand.back().y});
    drag.push_back({kIrrFinish, freehand.back().x, freehand.back().y});
    // The clicked polygon on a 160 x 120 image: skimage.draw.polygon of
    // its corners covers 5495 pixels, skimage.draw.polygon_perimeter
    // draws its outline in 270.
    // Four corners, the last taken back with Backspace; a long right press
    // does not finish the outline, so one more corner is placed before the
    // quick right click finishes it.
    const std::vector<IrrToolStep> backedUp = {{kIrrClick, 20, 20}, {kIrrClick, 60, 15}, {kIrrClick, 70, 50},
        {kIrrClick, 90, 90}, {kIrrBackspace}, {kIrrLongRight, 70, 50}, {kIrrClick, 40, 70}, {kIrrFinish, 40, 70}};
    const Case cases[] = {
        {"twelve clicked corners", clicks, corners, 5495, 270},
        {"a corner taken back", backedUp, {{20, 20}, {60, 15}, {70, 50}, {40, 70}}, -1, 0},
        {"a free-hand drag of 140 points", drag, freehand, -1, 0},
    };
    std::string statements;
    std::string expected;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newOutline();
        EXPECT_EQ(outline().size(), 0u) << "a new outline starts without points";
        ResetStatementBuffer();
        run(c.steps);
        EXPECT_EQ(AoiIrregular(frame, nullptr, AOI_CMD_DRAGSTATE, nullptr), 2) << "the right click closed it";
        ASSERT_EQ(irrPointsText(outline()), irrPointsText(c.expected));
        const std::string recorded = RecordedText();
        const size_t lines = (c.expected.size() + 9) / 10;
        EXPECT_EQ(batch_run::occurrences(recorded, "ret = VtListPts(Pts(0), \""), 1u) << recorded;
        EXPECT_EQ(batch_run::occurrences(recorded, "ret = VtMorePts(\""), lines - 1) << recorded;
        EXPECT_NE(recorded.find("ret = VtAoiCreateIrregular(Pts(0), " + std::to_string(c.expected.size()) + ")"),
            std::string::npos)
            << recorded;
        const long covered = coveredPixels();
        ASSERT_GT(covered, 0);
        if (c.pixels >= 0) {
            EXPECT_GE(covered, c.pixels);
            EXPECT_LE(covered, c.pixels + c.outline);
        }
        const std::string label = "case" + std::to_string(n++);
        statements += irrReplayStatements(recorded, label);
        expected += label + "\nkind 0 5\npoints " + std::to_string(c.expected.size()) + "\n" + irrPointsText(c.expected)
            + "filled " + std::to_string(covered) + "\n";
    }
    const batch_run::Outcome o = batch_run::runMacro("Main", irrReplayMacro(statements));
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, expected) << o.err;
}

// While the outline is being traced the window's area follows the points
// placed so far; nothing is recorded before the outline is finished.
TEST_F(IrregularToolReplay, WhileTracingTheWindowFollowsThePoints)
{
    ASSERT_NO_FATAL_FAILURE(chooseTool(false));
    run({{kIrrClick, 30, 40}, {kIrrClick, 90, 20}, {kIrrClick, 70, 80}});
    vtsys::harness::mouseMove(view, window(10, 60).x, window(10, 60).y);
    vtsys::harness::pumpPending();
    EXPECT_EQ(AoiIrregular(frame, nullptr, AOI_CMD_DRAGSTATE, nullptr), 1);
    const RECT b = record->irregularBounds;
    EXPECT_EQ(std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + ","
            + std::to_string(b.bottom),
        "30,20,90,80");
    EXPECT_EQ(RecordedText(), "");
}

// A finished outline dragged by its inside moves whole; the move is
// recorded after the outline and replays to the moved points.
TEST_F(IrregularToolReplay, AMovedOutlineReplaysMoved)
{
    ASSERT_NO_FATAL_FAILURE(chooseTool(false));
    const std::vector<POINT> corners = {{20, 20}, {60, 15}, {70, 50}, {40, 70}};
    std::vector<IrrToolStep> steps;
    for (const POINT& p : corners)
        steps.push_back({kIrrClick, p.x, p.y});
    steps.push_back({kIrrFinish, 40, 70});
    // Over the outline's box, then dragged by (7, -4) in two moves.
    steps.insert(steps.end(),
        {{kIrrHover, 45, 40}, {kIrrDown, 45, 40}, {kIrrDrag, 48, 38}, {kIrrDrag, 52, 36}, {kIrrUp, 52, 36}});
    run(steps);
    std::vector<POINT> moved = corners;
    for (POINT& p : moved)
        p.x += 7, p.y -= 4;
    ASSERT_EQ(irrPointsText(outline()), irrPointsText(moved));
    const std::string recorded = RecordedText();
    EXPECT_NE(recorded.find("ret = VtAoiCreateIrregular(Pts(0), 4)\n\tret = VtAoiMove(7, -4)\n"), std::string::npos)
        << recorded;
    const long covered = coveredPixels();
    const batch_run::Outcome o = batch_run::runMacro("Main", irrReplayMacro(irrReplayStatements(recorded, "moved")));
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "moved\nkind 0 5\npoints 4\n" + irrPointsText(moved) + "filled " + std::to_string(covered) + "\n")
        << o.err;
}

// An outline a macro sets while the tool is on the window becomes the
// tool's: a drag inside it moves it, and only the move is recorded.
TEST_F(IrregularToolReplay, AnOutlineSetByAMacroIsTheOneTheToolMoves)
{
    ASSERT_NO_FATAL_FAILURE(chooseTool(false));
    run({{kIrrClick, 10, 10}, {kIrrClick, 30, 10}, {kIrrClick, 20, 30}, {kIrrFinish, 20, 30}});
    // As VtAoiCreateIrregular sets it.
    const std::vector<POINT> set = {{80, 40}, {120, 40}, {120, 90}, {80, 90}, {70, 60}};
    ASSERT_EQ(ApplyIrregularAoi(view, set.data(), static_cast<int>(set.size())), 0);
    ResetStatementBuffer();
    // Inside the old outline: nothing happens.
    run({{kIrrHover, 20, 15}, {kIrrDown, 20, 15}, {kIrrDrag, 25, 20}, {kIrrUp, 25, 20}});
    EXPECT_EQ(irrPointsText(outline()), irrPointsText(set));
    EXPECT_EQ(RecordedText(), "");
    run({{kIrrHover, 100, 60}, {kIrrDown, 100, 60}, {kIrrDrag, 97, 62}, {kIrrDrag, 95, 65}, {kIrrUp, 95, 65}});
    std::vector<POINT> moved = set;
    for (POINT& p : moved)
        p.x -= 5, p.y += 5;
    EXPECT_EQ(irrPointsText(outline()), irrPointsText(moved));
    EXPECT_EQ(RecordedText(), "\tret = VtAoiMove(-5, 5)\n");
}

// A move of an ellipse by its inside that is cancelled never ends; the
// wand's outline made afterwards is recorded as an outline, not as a move.
TEST_F(IrregularToolReplay, regression_cancelledEllipseMoveIsNoMoveOfALaterOutline)
{
    SendMessage(frame, WM_COMMAND, TOOL_CMD_ELLIPSE, 0);
    ASSERT_EQ(GetWindowAoiType(view), 2);
    run({{kIrrDown, 10, 10}, {kIrrDrag, 20, 15}, {kIrrDrag, 40, 30}, {kIrrUp, 40, 30}});
    run({{kIrrDown, 25, 20}, {kIrrDrag, 25, 20}, {kIrrDrag, 30, 24}});
    SendMessage(view, WM_CANCELMODE, 0, 0);
    run({{kIrrUp, 30, 24}});
    AoiEllipse(frame, nullptr, AOI_CMD_STOP, nullptr);
    ResetStatementBuffer();
    ASSERT_NO_FATAL_FAILURE(chooseTool(true));
    run({{kIrrClick, kIrrDiscX, kIrrDiscY}, {kIrrFinish, kIrrDiscX, kIrrDiscY}});
    const std::vector<POINT> confirmed = outline();
    ASSERT_GT(confirmed.size(), 8u) << "the wand found the disc";
    const std::string recorded = RecordedText();
    EXPECT_EQ(recorded.find("VtAoiMove"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("ret = VtAoiCreateIrregular(Pts(0), " + std::to_string(confirmed.size()) + ")"),
        std::string::npos)
        << recorded;
}

TEST_F(IrregularToolReplay, AWandOutlineReplaysToTheSamePointsAndPixels)
{
    ASSERT_NO_FATAL_FAILURE(chooseTool(true));
    run({{kIrrClick, kIrrDiscX, kIrrDiscY}});
    const std::vector<POINT> picked = outline();
    ASSERT_GT(picked.size(), 8u) << "the wand found the disc";
    run({{kIrrFinish, kIrrDiscX, kIrrDiscY}});
    ASSERT_EQ(AoiIrregular(frame, nullptr, AOI_CMD_DRAGSTATE, nullptr), 2);
    const std::vector<POINT> confirmed = outline();
    // The outline follows the disc's edge: every point within a pixel of it.
    for (const POINT& p : confirmed) {
        const double d = std::hypot(p.x - kIrrDiscX, p.y - kIrrDiscY);
        EXPECT_LE(std::fabs(d - kIrrDiscRadius), 1.5) << p.x << "," << p.y;
    }
    const std::string recorded = RecordedText();
    ASSERT_NE(recorded.find("ret = VtAoiCreateIrregular(Pts(0), " + std::to_string(confirmed.size()) + ")"),
        std::string::npos)
        << recorded;
    const long covered = coveredPixels();
    // The disc of radius 30 covers about pi r^2 = 2827 pixels.
    EXPECT_NEAR(covered, 2827, 150);
    const batch_run::Outcome o = batch_run::runMacro("Main", irrReplayMacro(irrReplayStatements(recorded, "wand")));
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "wand\nkind 0 5\npoints " + std::to_string(confirmed.size()) + "\n" + irrPointsText(confirmed) + "filled "
            + std::to_string(covered) + "\n")
        << o.err;
}

} // namespace
