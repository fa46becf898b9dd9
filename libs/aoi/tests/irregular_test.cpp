#include "vtaoi32.h"

#include "irregular_fake_app.h"

#include "corimg.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtproto/toolproto.h"
#include "vtsys/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The main window as the tool sees it: the view shows the image at scale
// 1, so window and image coordinates are the same.
struct IrregHost {
    CORIMG image = -1;
    int setAoi = 0;
    int quietAoi = 0;
    std::string profile;  // "" : the main program gives no profile path
    std::string recorded; // statements recorded, one a line
};
IrregHost* g_irregHost = nullptr;

// The image window's AOI as the main program reads it for the set: the
// outline on the image, a polygon from 3 points on.
void irregAnswerShape(AoiShapeRequest& r)
{
    LONG n = 0;
    CorImgGetData(g_irregHost->image, AOI_TAG_OUTLINE_COUNT, &n);
    POINT* points = nullptr;
    CorImgGetData(g_irregHost->image, AOI_TAG_OUTLINE_POINTS, &points);
    r.shape = n >= 3 && points ? 3 : 0;
    if (r.shape && r.points && r.count == n)
        std::copy(points, points + n, r.points);
    r.count = static_cast<short>(r.shape ? n : 0);
}

// The main program's commands of the AOI set, as it serves them: showing
// the set starts the multiple-AOI tool, appending adds the window's AOI.
LRESULT irregMacroCommand(HWND hwnd, WPARAM command, LPARAM lParam)
{
    const auto* args = reinterpret_cast<const SHORT*>(lParam);
    const auto* values = reinterpret_cast<const LONG_PTR*>(reinterpret_cast<const char*>(lParam) + sizeof(LONG_PTR));
    if (!args || *args != 1 || values[0] != 1)
        return -7;
    if (command == 2076)
        AoiMultiple(hwnd, hwnd, AOI_CMD_START, nullptr);
    else if (command == 2075)
        AoiMultiple(hwnd, hwnd, AOI_CMD_APPEND, nullptr);
    else
        return -4;
    return 0;
}

LRESULT CALLBACK irregMainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == MSG_MACRO_COMMAND)
        return irregMacroCommand(hwnd, wParam, lParam);
    if (msg == MSG_MACRO_RECORD) {
        g_irregHost->recorded += reinterpret_cast<const char*>(lParam) + std::string("\n");
        return 0;
    }
    if (msg != MSG_APP_REQUEST)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (wParam) {
    case REQ_GET_AOI_SHAPE:
        irregAnswerShape(*reinterpret_cast<AoiShapeRequest*>(lParam));
        return 0;
    case REQ_SET_AOI:
        ++g_irregHost->setAoi;
        return 0;
    case REQ_SET_AOI_QUIET:
        ++g_irregHost->quietAoi;
        return 0;
    default:
        return irregfake::answerRequest(wParam, lParam, g_irregHost->image, &g_irregHost->profile);
    }
}

// An image window that hands its mouse, key and paint messages to the tool
// after its own handling, as the main program's views do.
LRESULT CALLBACK irregViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        AoiIrregProc(hwnd, 5, 1, msg, wParam, lParam);
        return 0;
    }
    if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || msg == WM_KEYDOWN || msg == WM_CAPTURECHANGED)
        if (AoiIrregProc(hwnd, 5, 1, msg, wParam, lParam))
            return 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

enum class Irreg { Click, Down, Up, Move, ShiftMove, Drag, RightPress, Backspace, CaptureLost };

struct IrregStep {
    Irreg what;
    int x = 0;
    int y = 0;
    DWORD ms = 0; // RightPress: how long the button is held
};

struct IrregCase {
    const char* name;
    LONG traceTool;
    std::vector<IrregStep> steps;
    std::vector<POINT> outline;
    LONG phase;
};

class IrregularTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_irregHost = &host;
        main = irregfake::makeMainWindow("IrregMain", irregMainProc, "IrregView", irregViewProc);
        view = CreateWindowEx(
            0, "IrregView", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
        other = CreateWindowEx(
            0, "IrregView", "", WS_POPUP | WS_VISIBLE, 500, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
        host.image = CorImgCreate(400, 400, IMC_GRAY, 0);
        points.assign(AOI_OUTLINE_CAPACITY, POINT {-1, -1});
        irregfake::attachOutline(host.image, points);
        vtsys::harness::useManualClock(true);
        AoiInit(main, nullptr);
    }
    void TearDown() override
    {
        AoiIrregular(main, main, AOI_CMD_STOP, nullptr);
        AoiIrregularSettings(0, 10000, 0);
        vtsys::harness::useManualClock(false);
        CorImgFree(host.image);
        DestroyWindow(other);
        DestroyWindow(view);
        DestroyWindow(main);
    }

    void startAfresh(LONG traceTool, LONG smoothing = 0)
    {
        LONG zero = 0;
        CorImgSetData(host.image, &zero, sizeof zero, AOI_TAG_OUTLINE_COUNT);
        AoiIrregularSettings(smoothing, 10000, traceTool);
        AoiIrregular(main, main, AOI_CMD_START, nullptr);
    }

    LONG count() const
    {
        LONG n = 0;
        CorImgGetData(host.image, AOI_TAG_OUTLINE_COUNT, &n);
        return n;
    }

    std::vector<POINT> outline() const { return {points.begin(), points.begin() + count()}; }

    void play(const IrregStep& s)
    {
        namespace h = vtsys::harness;
        switch (s.what) {
        case Irreg::Click:
            h::mouseDown(view, s.x, s.y);
            h::pumpPending();
            h::advanceClock(50);
            h::mouseUp(view, s.x, s.y);
            break;
        case Irreg::Down:
            h::mouseDown(view, s.x, s.y);
            break;
        case Irreg::Up:
            h::mouseUp(view, s.x, s.y);
            break;
        case Irreg::Move:
            h::mouseMove(view, s.x, s.y);
            break;
        case Irreg::ShiftMove:
            h::mouseMove(view, s.x, s.y, MK_SHIFT);
            break;
        case Irreg::Drag:
            h::mouseMove(view, s.x, s.y, MK_LBUTTON);
            break;
        case Irreg::RightPress:
            h::mouseDown(view, s.x, s.y, 1);
            h::pumpPending();
            h::advanceClock(s.ms);
            h::mouseUp(view, s.x, s.y, 1);
            break;
        case Irreg::Backspace:
            SetFocus(view);
            h::keyDown(VK_BACK);
            h::pumpPending();
            h::keyUp(VK_BACK);
            break;
        case Irreg::CaptureLost:
            SetCapture(other);
            break;
        }
        h::pumpPending();
        h::advanceClock(20);
    }

    IrregHost host;
    HWND main = nullptr;
    HWND view = nullptr;
    HWND other = nullptr;
    std::vector<POINT> points;
};

std::string irregText(const std::vector<POINT>& p)
{
    std::string s;
    for (const POINT& q : p)
        s += "(" + std::to_string(q.x) + "," + std::to_string(q.y) + ")";
    return s;
}

TEST_F(IrregularTool, GestureTable)
{
    using I = Irreg;
    const IrregCase cases[] = {
        {"two clicks on one spot give one point", 0, {{I::Click, 10, 10}, {I::Click, 10, 10}, {I::Click, 30, 10}},
            {{10, 10}, {30, 10}}, 1},
        {"a quick right click finishes and simplifies", 0,
            {{I::Click, 10, 10}, {I::Click, 20, 10}, {I::Click, 30, 10}, {I::Click, 30, 40},
                {I::RightPress, 30, 40, 120}},
            {{10, 10}, {30, 10}, {30, 40}}, 2},
        {"a right press of 300 ms still finishes", 0,
            {{I::Click, 10, 10}, {I::Click, 50, 10}, {I::Click, 50, 40}, {I::RightPress, 50, 40, 300}},
            {{10, 10}, {50, 10}, {50, 40}}, 2},
        {"a right press of 301 ms does not finish", 0,
            {{I::Click, 10, 10}, {I::Click, 50, 10}, {I::Click, 50, 40}, {I::RightPress, 50, 40, 301}},
            {{10, 10}, {50, 10}, {50, 40}}, 1},
        {"free hand: every pointer position is a point", 0,
            {{I::Down, 10, 10}, {I::Drag, 11, 10}, {I::Drag, 12, 11}, {I::Drag, 12, 11}, {I::Drag, 14, 13},
                {I::Up, 14, 13}},
            {{10, 10}, {11, 10}, {12, 11}, {14, 13}}, 1},
        {"capture lost during a free-hand drag: the outline as before", 0,
            {{I::Click, 10, 10}, {I::Click, 60, 10}, {I::Down, 60, 50}, {I::Drag, 61, 51}, {I::Drag, 62, 52},
                {I::CaptureLost}, {I::Drag, 70, 70}, {I::Up, 70, 70}},
            {{10, 10}, {60, 10}}, 1},
        {"capture lost on the first stroke: no outline", 0,
            {{I::Down, 60, 50}, {I::Drag, 61, 51}, {I::CaptureLost}, {I::Up, 61, 51}}, {}, 0},
        {"Backspace removes the last point, never the first", 0,
            {{I::Click, 10, 10}, {I::Click, 20, 10}, {I::Click, 30, 10}, {I::Backspace}, {I::Backspace},
                {I::Backspace}},
            {{10, 10}}, 1},
        {"Shift and moving away backs up, moving back restores", 0,
            {{I::Click, 10, 10}, {I::Click, 20, 10}, {I::Click, 30, 10}, {I::Click, 40, 10},
                {I::ShiftMove, 42, 10},  // 2 pixels away from the anchor (40,10): 2 points go
                {I::ShiftMove, 21, 10}}, // from anchor (20,10): 22 -> 1, back by 21: only up to the 4 there were
            {{10, 10}, {20, 10}, {30, 10}, {40, 10}}, 1},
        {"Shift back-up stops at one point", 0,
            {{I::Click, 10, 10}, {I::Click, 20, 10}, {I::Click, 30, 10}, {I::ShiftMove, 130, 10}}, {{10, 10}}, 1},
        {"a plain move only stretches the rubber line", 0, {{I::Click, 10, 10}, {I::Click, 20, 10}, {I::Move, 120, 80}},
            {{10, 10}, {20, 10}}, 1},
    };
    for (const IrregCase& c : cases) {
        startAfresh(c.traceTool);
        for (const IrregStep& s : c.steps)
            play(s);
        const std::vector<POINT> got = outline();
        bool same = got.size() == c.outline.size();
        for (size_t i = 0; same && i < got.size(); ++i)
            same = got[i].x == c.outline[i].x && got[i].y == c.outline[i].y;
        EXPECT_TRUE(same) << c.name << ": " << irregText(got);
        EXPECT_EQ(AoiIrregular(main, main, AOI_CMD_DRAGSTATE, nullptr), c.phase) << c.name;
        EXPECT_EQ(GetCapture(), c.steps.back().what == Irreg::CaptureLost ? other : nullptr) << c.name;
        ReleaseCapture();
    }
}

TEST_F(IrregularTool, The32001stPointHalvesTheOutline)
{
    startAfresh(0);
    std::vector<POINT> path;
    for (int y = 0; path.size() < 32003; ++y)
        for (int x = 0; x < 400 && path.size() < 32003; ++x)
            path.push_back({y % 2 ? 399 - x : x, y});
    namespace h = vtsys::harness;
    h::mouseDown(view, path[0].x, path[0].y);
    h::pumpPending();
    for (size_t i = 1; i < 32001; ++i) {
        h::mouseMove(view, path[i].x, path[i].y, MK_LBUTTON);
        h::pumpPending();
        if (i == 31999) {
            ASSERT_EQ(count(), 32000);
        }
    }
    // Halved to points 0, 2, ..., 31998, then the 32,001st.
    ASSERT_EQ(count(), 16001);
    EXPECT_EQ(points[1].x, path[2].x);
    EXPECT_EQ(points[15999].x, path[31998].x);
    EXPECT_TRUE(points[16000].x == path[32000].x && points[16000].y == path[32000].y);
    // From now on every second position is kept.
    h::mouseMove(view, path[32001].x, path[32001].y, MK_LBUTTON);
    h::pumpPending();
    EXPECT_EQ(count(), 16001);
    h::mouseMove(view, path[32002].x, path[32002].y, MK_LBUTTON);
    h::pumpPending();
    EXPECT_EQ(count(), 16002);
    h::mouseUp(view, path[32002].x, path[32002].y);
    h::pumpPending();
}

TEST_F(IrregularTool, FinishedOutlineMovesWithADragInsideItsBox)
{
    startAfresh(0);
    for (const IrregStep& s : std::vector<IrregStep> {{Irreg::Click, 100, 100}, {Irreg::Click, 150, 100},
             {Irreg::Click, 150, 140}, {Irreg::RightPress, 150, 140, 100}})
        play(s);
    ASSERT_EQ(AoiIrregular(main, main, AOI_CMD_DRAGSTATE, nullptr), 2);
    InvalidateRect(view, nullptr, TRUE);
    UpdateWindow(view); // the finished outline is drawn, which gives its box
    const int before = host.setAoi;
    // Outside the box: nothing moves.
    play({Irreg::Move, 300, 300});
    play({Irreg::Down, 300, 300});
    play({Irreg::Drag, 320, 320});
    play({Irreg::Up, 320, 320});
    EXPECT_TRUE(points[0].x == 100 && points[0].y == 100);
    // Inside: the whole outline follows the pointer and the AOI is set.
    play({Irreg::Move, 120, 110});
    play({Irreg::Down, 120, 110});
    play({Irreg::Drag, 125, 117});
    play({Irreg::Up, 125, 117});
    const std::vector<POINT> got = outline();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(got[0].x == 105 && got[0].y == 107) << irregText(got);
    EXPECT_TRUE(got[2].x == 155 && got[2].y == 147) << irregText(got);
    EXPECT_GT(host.setAoi, before);
}

TEST_F(IrregularTool, WandClickPicksAndRightClickConfirms)
{
    // A 40 x 30 block of 200 on 20.
    CORAREA area = CorImgOpenArea(host.image, 2, nullptr);
    for (int y = 0; y < 400; ++y) {
        auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < 400; ++x)
            row[x] = x >= 50 && x < 90 && y >= 60 && y < 90 ? 200 : 20;
    }
    CorImgCloseArea(area);
    double span[2] = {0, 255};
    CorImgControl(host.image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, span);
    startAfresh(1);
    EXPECT_EQ(AoiIrregular(main, main, AOI_CMD_DRAGSTATE, nullptr), 1);
    play({Irreg::Click, 70, 75});
    EXPECT_EQ(count(), 2 * (39 + 29) + 1); // the border pixels, closed
    play({Irreg::RightPress, 70, 75, 100});
    EXPECT_EQ(AoiIrregular(main, main, AOI_CMD_DRAGSTATE, nullptr), 2);
    const std::vector<POINT> got = outline();
    ASSERT_EQ(got.size(), 4u) << irregText(got);
    EXPECT_DOUBLE_EQ(AoiPolygonArea(got.data(), 4), 39.0 * 29.0);
}

TEST_F(IrregularTool, WandOutsideTheImageChangesNothing)
{
    startAfresh(1);
    for (int i = 0; i < 5; ++i)
        points[static_cast<size_t>(i)] = {i, i};
    LONG five = 5;
    CorImgSetData(host.image, &five, sizeof five, AOI_TAG_OUTLINE_COUNT);
    // The view is 400 x 400 like the image; the host's conversion of a point
    // off the image's right edge gives x = 400.
    SetWindowPos(view, nullptr, 0, 0, 450, 400, SWP_NOMOVE | SWP_NOZORDER);
    play({Irreg::Click, 420, 10});
    EXPECT_EQ(count(), 5);
    EXPECT_TRUE(points[4].x == 4 && points[4].y == 4);
}

} // namespace

namespace {

// The point count lives beside an address: it must stay in the process,
// never be listed for the file writers (regression: it was stored as a
// storable tag and went into saved files).
TEST_F(IrregularTool, regression_countNeverListedForFileWriters)
{
    startAfresh(0);
    LONG zero = 0; // as the main program keeps it
    CorImgSetLocalData(host.image, &zero, sizeof zero, AOI_TAG_OUTLINE_COUNT, -1);
    play({Irreg::Click, 10, 10});
    play({Irreg::Click, 30, 10});
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(CorImgIsProcessLocalTag(host.image, AOI_TAG_OUTLINE_COUNT, -1), 1);
    LONG tag = 0;
    LONG size = 0;
    for (int i = 0; CorImgEnumData(host.image, -1, i, &tag, &size) == 0; ++i)
        EXPECT_NE(tag, AOI_TAG_OUTLINE_COUNT);
}

} // namespace

namespace {

// The profile's "AutoTrace" section chooses the tool at start: the wand
// (phase 1 at once) or tracing (phase 0); a missing, malformed or
// out-of-range value reads as the default, the wand.  Smoothing shows in a
// finished square: more than its 4 corners.
TEST_F(IrregularTool, ProfileSettingsChooseTheToolAtStart)
{
    struct Case {
        const char* name;
        const char* section;
        LONG phase;
        bool smoothed;
    } cases[] = {
        {"trace tool", "TraceTool=0\n", 0, false},
        {"wand", "TraceTool=1\n", 1, false},
        {"missing key: the wand", "Speed=4\n", 1, false},
        {"out of range: the wand", "TraceTool=7\n", 1, false},
        {"negative: the wand", "TraceTool=-1\n", 1, false},
        {"not a number: the wand", "TraceTool=abc\n", 1, false},
        {"smoothing 2", "TraceTool=0\nSmoothing=2\n", 0, true},
        {"smoothing out of range: none", "TraceTool=0\nSmoothing=12\n", 0, false},
    };
    const std::string path = ::testing::TempDir() + "irregular_profile.ini";
    for (const Case& c : cases) {
        std::ofstream(path) << "[AutoTrace]\n" << c.section;
        host.profile = path;
        LONG zero = 0;
        CorImgSetData(host.image, &zero, sizeof zero, AOI_TAG_OUTLINE_COUNT);
        AoiIrregular(main, main, AOI_CMD_START, nullptr);
        EXPECT_EQ(AoiIrregular(main, main, AOI_CMD_DRAGSTATE, nullptr), c.phase) << c.name;
        if (c.phase != 0)
            continue;
        for (const IrregStep& s : std::vector<IrregStep> {{Irreg::Click, 100, 100}, {Irreg::Click, 160, 100},
                 {Irreg::Click, 160, 160}, {Irreg::Click, 100, 160}, {Irreg::RightPress, 100, 160, 100}})
            play(s);
        EXPECT_EQ(count() > 4, c.smoothed) << c.name << ": " << count();
    }
    std::remove(path.c_str());
    host.profile.clear();
}

} // namespace

namespace {

// A Ctrl+click with the wand keeps the outline it replaces in the image's
// AOI set (shown), through the program's own set commands so that the
// statements replay; a plain click replaces it, and a Ctrl+click that picks
// nothing leaves both the outline and the set as they were.
TEST_F(IrregularTool, CtrlClickWithTheWandKeepsThePresentOutlineInTheSet)
{
    // Two blocks of 200 and 120 on 20: 40 x 30 and 20 x 20 pixels.
    CORAREA area = CorImgOpenArea(host.image, 2, nullptr);
    for (int y = 0; y < 400; ++y) {
        auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < 400; ++x)
            row[x] = x >= 50 && x < 90 && y >= 60 && y < 90 ? 200 : x >= 150 && x < 170 && y >= 60 && y < 80 ? 120 : 20;
    }
    CorImgCloseArea(area);
    double span[2] = {0, 255};
    CorImgControl(host.image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, span);
    SetWindowPos(view, nullptr, 0, 0, 450, 400, SWP_NOMOVE | SWP_NOZORDER);
    constexpr LONG kBlockA = 2 * (39 + 29) + 1; // the border pixels, closed
    constexpr LONG kBlockB = 2 * (19 + 19) + 1;
    struct Step {
        const char* name;
        bool ctrl;
        int x, y;
        LONG outline;        // point count after the click
        size_t set;          // entries of the set after it
        LONG setLastEntry;   // points of its last entry
        const char* records; // statements recorded by the click
    } steps[] = {
        {"a Ctrl+click with no outline only picks", true, 70, 75, kBlockA, 0, 0, ""},
        {"a Ctrl+click keeps the outline in the set", true, 160, 70, kBlockB, 1, kBlockA,
            "VtAoiMultShow(1)\nVtAoiMultAppend(1)\n"},
        {"a Ctrl+click that picks nothing changes nothing", true, 420, 70, kBlockB, 1, kBlockA, ""},
        {"a plain click replaces the outline", false, 70, 75, kBlockA, 1, kBlockA, ""},
        {"the next Ctrl+click adds the outline picked last", true, 160, 70, kBlockB, 2, kBlockA,
            "VtAoiMultShow(1)\nVtAoiMultAppend(1)\n"},
    };
    startAfresh(1);
    namespace h = vtsys::harness;
    for (const Step& st : steps) {
        host.recorded.clear();
        if (st.ctrl) {
            h::keyDown(VK_CONTROL);
            h::pumpPending();
        }
        play({Irreg::Click, st.x, st.y});
        if (st.ctrl) {
            h::keyUp(VK_CONTROL);
            h::pumpPending();
        }
        EXPECT_EQ(count(), st.outline) << st.name;
        EXPECT_EQ(host.recorded, st.records) << st.name;
        std::vector<const AOI_LIST_ENTRY*> entries;
        AOI_LIST* list = nullptr;
        if (CorImgGetData(host.image, AOI_TAG_MULTI_LIST, &list) == 0 && list)
            for (const AOI_LIST_ENTRY* e = list->first; e; e = e->next)
                entries.push_back(e);
        ASSERT_EQ(entries.size(), st.set) << st.name;
        if (!entries.empty()) {
            EXPECT_EQ(entries.back()->kind, AOI_ENTRY_POLYGON) << st.name;
            EXPECT_EQ(entries.back()->count, st.setLastEntry) << st.name;
        }
    }
    // The set holds the block outlines themselves: the first one kept is A.
    AOI_LIST* list = nullptr;
    CorImgGetData(host.image, AOI_TAG_MULTI_LIST, &list);
    ASSERT_TRUE(list && list->first);
    const auto* kept = static_cast<const POINT*>(list->first->data);
    EXPECT_DOUBLE_EQ(AoiPolygonArea(kept, kBlockA), 39.0 * 29.0);
    AoiFreeMultiple(host.image);
}

// Nobody sees a dialog without a screen: none is made, and the tool
// takes its settings from the profile alone.  An open line asked for
// switches the saved tool to tracing, the other settings kept.
TEST_F(IrregularTool, WithoutAScreenNoDialogAndAnOpenLineSavesTracing)
{
    const std::string path = ::testing::TempDir() + "irregular_open_line.ini";
    std::ofstream(path) << "[AutoTrace]\nThreshold=7\nTraceTool=1\n";
    host.profile = path;
    AoiIrregular(main, main, AOI_CMD_START, nullptr);
    EXPECT_EQ(FindWindow(nullptr, "Magic wand"), nullptr);
    EXPECT_EQ(AoiIrregular(main, main, AOI_CMD_DRAGSTATE, nullptr), 1) << "the wand is ready";
    AoiIrregular(main, main, AOI_CMD_STOP, nullptr);

    LONG open = 0;
    AoiIrregular(main, main, 5, &open);
    EXPECT_EQ(GetPrivateProfileInt("AutoTrace", "TraceTool", -1, path.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileInt("AutoTrace", "Threshold", -1, path.c_str()), 7u);
    AoiIrregular(main, main, AOI_CMD_START, nullptr);
    EXPECT_EQ(FindWindow(nullptr, "Trace"), nullptr);
    EXPECT_EQ(AoiIrregular(main, main, AOI_CMD_DRAGSTATE, nullptr), 0) << "tracing waits for a click";
    LONG closed = 1;
    AoiIrregular(main, main, 5, &closed);
    std::remove(path.c_str());
    host.profile.clear();
}

} // namespace
