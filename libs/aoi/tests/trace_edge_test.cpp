// The automatic edge trace on images whose edges are known: a bright disk
// on a dark ground, whose outline is measured here against the circle it
// was drawn from; noise that gives every pixel four edge directions; and
// the calls that must start no trace and change nothing.
#include "vtaoi32.h"

#include "corimg.h"
#include "vtsys/harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace {

constexpr double kDiskCx = 100, kDiskCy = 100, kDiskR = 50.5;

CORIMG traceImage(int w, int h, uint8_t (*value)(int x, int y))
{
    const CORIMG image = CorImgCreate(w, h, IMC_GRAY, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    std::vector<uint8_t> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            row[static_cast<size_t>(x)] = value(x, y);
        CorImgWriteRow(area, y, row.data(), 0);
    }
    CorImgCloseArea(area);
    return image;
}

uint8_t traceDisk(int x, int y)
{
    return std::hypot(x - kDiskCx, y - kDiskCy) < kDiskR ? 200 : 20;
}

AOI_TRACE traceRecord(CORIMG image, std::vector<POINT>& points, LONG count, POINT click)
{
    AOI_TRACE t {};
    t.image = image;
    t.visible = RECT {0, 0, 199, 199};
    t.click = click;
    t.threshold = 3;
    t.speed = 5;
    t.noise = 0;
    t.points = points.data();
    t.count = count;
    t.capacity = static_cast<LONG>(points.size());
    t.period = 1;
    return t;
}

// Around the disk from a point placed on its right edge, heading down: the
// outline stays within 1.5 pixels of the circle and goes all the way round.
TEST(TraceEdge, theOutlineOfABrightDiskFollowsItsCircle)
{
    const CORIMG image = traceImage(200, 200, traceDisk);
    const struct {
        LONG noise, speed, threshold;
    } cases[] = {{0, 5, 3}, {1, 5, 3}, {3, 6, 3}, {0, 8, 3}, {5, 5, 3}, {2, 9, 1}, {0, 7, 8}};
    for (const auto& c : cases) {
        std::vector<POINT> points(32000);
        points[0] = POINT {150, 97};
        AOI_TRACE t = traceRecord(image, points, 1, POINT {150, 100});
        t.noise = c.noise;
        t.speed = c.speed;
        t.threshold = c.threshold;
        ASSERT_EQ(AoiTraceEdge(&t), 0) << "noise " << c.noise << " speed " << c.speed;
        std::set<int> sectors;
        double worst = 0;
        for (LONG i = 1; i < t.count; ++i) {
            const double dx = points[static_cast<size_t>(i)].x - kDiskCx,
                         dy = points[static_cast<size_t>(i)].y - kDiskCy;
            worst = std::max(worst, std::fabs(std::hypot(dx, dy) - kDiskR));
            sectors.insert(static_cast<int>(std::floor((std::atan2(dy, dx) + M_PI) / (2 * M_PI) * 36)) % 36);
        }
        EXPECT_LE(worst, 1.5) << "noise " << c.noise << " speed " << c.speed;
        EXPECT_EQ(sectors.size(), 36u) << "noise " << c.noise << " speed " << c.speed << ": " << t.count << " points";
        EXPECT_LT(t.count, 400) << "the trace stops where it meets its outline";
    }
    CorImgFree(image);
}

// A short outline keeps to its capacity by halving, and a trace told to
// stop ends after its first look-ahead.
TEST(TraceEdge, theOutlineKeepsToItsCapacityAndAStopEndsTheTrace)
{
    const CORIMG image = traceImage(200, 200, traceDisk);
    std::vector<POINT> points(40);
    points[0] = POINT {150, 97};
    AOI_TRACE t = traceRecord(image, points, 1, POINT {150, 100});
    ASSERT_EQ(AoiTraceEdge(&t), 0);
    EXPECT_LE(t.count, 40);
    EXPECT_GT(t.period, 1) << "halving doubles the period";

    std::vector<POINT> again(32000);
    again[0] = POINT {150, 97};
    AOI_TRACE s = traceRecord(image, again, 1, POINT {150, 100});
    int asked = 0;
    s.context = &asked;
    s.stop = [](void* context) -> LONG {
        ++*static_cast<int*>(context);
        return 1;
    };
    ASSERT_EQ(AoiTraceEdge(&s), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_LE(s.count, 1 + 3 + 1) << "the line to the click and one step";
    CorImgFree(image);
}

// Meeting the outline: a point among the last 29 of an outline of more
// than 50 cuts that loop off; an older point keeps every point; the first
// point of the outline does not count.  The trace is deterministic from its
// start, so a first run shows the path a second run will take.
TEST(TraceEdge, meetingARecentPointCutsTheLoopOffAndAnOlderOneKeepsIt)
{
    const CORIMG image = traceImage(200, 200, traceDisk);
    std::vector<POINT> path(32000);
    path[0] = POINT {150, 97};
    AOI_TRACE first = traceRecord(image, path, 1, POINT {150, 100});
    ASSERT_EQ(AoiTraceEdge(&first), 0);
    ASSERT_GT(first.count, 100);
    const POINT met = path[12];

    const struct {
        const char* what;
        int before, after; // filler points before and after the met point
        LONG expected;     // points at the end
    } cases[] = {
        {"recent point: loop cut off", 50, 0, 50},
        {"older point: all kept", 20, 30, 20 + 1 + 30 + 1 + 11},
    };
    for (const auto& c : cases) {
        std::vector<POINT> points;
        for (int i = 0; i < c.before + c.after; ++i)
            points.push_back(POINT {2 + i % 60, 2 + i / 60});
        points.insert(points.begin() + c.before, met);
        points.push_back(POINT {150, 97});
        const std::vector<POINT> placed = points;
        points.resize(32000);
        AOI_TRACE t = traceRecord(image, points, static_cast<LONG>(placed.size()), POINT {150, 100});
        ASSERT_EQ(AoiTraceEdge(&t), 0) << c.what;
        EXPECT_EQ(t.count, c.expected) << c.what;
        for (size_t i = 0; i < placed.size() && i < static_cast<size_t>(t.count); ++i)
            EXPECT_TRUE(points[i].x == placed[i].x && points[i].y == placed[i].y) << c.what << " point " << i;
    }
    CorImgFree(image);
}

uint8_t traceNoise(int x, int y)
{
    static std::vector<uint8_t> values = [] {
        std::mt19937 random(29);
        std::vector<uint8_t> v(200 * 200);
        for (uint8_t& b : v)
            b = static_cast<uint8_t>(random() & 1 ? 255 : 0);
        return v;
    }();
    return values[static_cast<size_t>(y) * 200 + static_cast<size_t>(x)];
}

// Black and white noise gives nearly every pixel four directions, so the
// look-ahead of depth 7 grows past its 20,000 nodes: the trace still runs
// and keeps inside the part of the image it was given.
TEST(TraceEdge, aSearchThatRunsOutOfNodesStillTracesWithinTheVisiblePart)
{
    const CORIMG image = traceImage(200, 200, traceNoise);
    for (LONG noise : {0L, 2L}) {
        std::vector<POINT> points(32000);
        points[0] = POINT {100, 97};
        AOI_TRACE t = traceRecord(image, points, 1, POINT {100, 100});
        t.visible = RECT {60, 60, 140, 140};
        t.threshold = 1;
        t.noise = noise;
        const LONG result = AoiTraceEdge(&t);
        if (noise == 0) {
            ASSERT_EQ(result, 0);
        }
        ASSERT_GE(t.count, 1);
        for (LONG i = 1; i < t.count; ++i) {
            EXPECT_GE(points[static_cast<size_t>(i)].x, 60);
            EXPECT_LE(points[static_cast<size_t>(i)].x, 140);
            EXPECT_GE(points[static_cast<size_t>(i)].y, 60);
            EXPECT_LE(points[static_cast<size_t>(i)].y, 140);
        }
    }
    CorImgFree(image);
}

// Every speed, from many starts in noise, ends: a look-ahead whose chosen
// path leads back to the current point makes no step, and must end the
// trace rather than repeat itself.
TEST(TraceEdge, aTraceInNoiseEndsAtEverySpeedFromEveryStart)
{
    const CORIMG image = traceImage(200, 200, traceNoise);
    const POINT directions[] = {{0, 3}, {3, 0}, {0, -3}, {-3, 0}, {2, 2}, {-2, 2}, {2, -2}, {-2, -2}};
    int traced = 0;
    for (LONG speed = 5; speed <= 9; ++speed)
        for (LONG threshold : {1L, 3L, 6L})
            for (int start = 0; start < 12; ++start)
                for (const POINT d : directions) {
                    std::vector<POINT> points(32000);
                    const POINT click {30 + 13 * start, 40 + 11 * start};
                    points[0] = POINT {click.x - d.x, click.y - d.y};
                    AOI_TRACE t = traceRecord(image, points, 1, click);
                    t.speed = speed;
                    t.threshold = threshold;
                    int looks = 0;
                    t.context = &looks;
                    t.stop = [](void* context) -> LONG { return ++*static_cast<int*>(context) > 10000 ? 1 : 0; };
                    if (AoiTraceEdge(&t) == 0)
                        ++traced;
                    EXPECT_LT(looks, 10000) << "speed " << speed << " threshold " << threshold << " start " << start;
                }
    EXPECT_GT(traced, 100);
    CorImgFree(image);
}

uint8_t traceFlat(int, int)
{
    return 90;
}

TEST(TraceEdge, callsThatStartNoTraceAnswerMinusOneAndChangeNothing)
{
    const CORIMG disk = traceImage(200, 200, traceDisk);
    const CORIMG flat = traceImage(200, 200, traceFlat);
    const CORIMG onePixel = traceImage(1, 1, traceFlat);
    const struct {
        const char* what;
        CORIMG image;
        LONG count;
        POINT click;
    } cases[] = {
        {"click left of the image", disk, 1, POINT {-1, 100}},
        {"click below the image", disk, 1, POINT {150, 200}},
        {"one-pixel image", onePixel, 1, POINT {0, 0}},
        {"click on the only point", disk, 1, POINT {150, 97}},
        {"no edge near the click", flat, 1, POINT {150, 100}},
        {"no point placed", disk, 0, POINT {150, 100}},
        {"no image", -1, 1, POINT {150, 100}},
    };
    for (const auto& c : cases) {
        std::vector<POINT> points(100, POINT {7, 7});
        points[0] = POINT {150, 97};
        AOI_TRACE t = traceRecord(c.image, points, c.count, c.click);
        EXPECT_EQ(AoiTraceEdge(&t), -1) << c.what;
        EXPECT_EQ(t.count, c.count) << c.what;
        EXPECT_EQ(points[0].x, 150) << c.what;
        EXPECT_EQ(points[1].x, 7) << c.what;
        EXPECT_EQ(t.period, 1) << c.what;
    }
    EXPECT_EQ(AoiTraceEdge(nullptr), -1);
    CorImgFree(disk);
    CorImgFree(flat);
    CorImgFree(onePixel);
}

// On a window the trace ends on what the user does meanwhile: Space or a
// click waiting in the window's queue, or the mouse capture taken away; any
// other key is taken from the queue and the trace goes on.
TEST(TraceEdge, onAWindowSpaceAClickOrALostCaptureEndTheTrace)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "TraceEdgeView";
    RegisterClass(&wc);
    HWND view = CreateWindowEx(0, "TraceEdgeView", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    const CORIMG image = traceImage(200, 200, traceDisk);
    enum Input { kNothing, kSpace, kOtherKey, kClick, kCaptureLost };
    const struct {
        const char* what;
        Input input;
        bool whole;
    } cases[] = {
        {"nothing", kNothing, true},
        {"Space", kSpace, false},
        {"another key", kOtherKey, true},
        {"a click", kClick, false},
        {"capture lost", kCaptureLost, false},
    };
    for (const auto& c : cases) {
        std::vector<POINT> points(32000);
        points[0] = POINT {150, 97};
        AOI_TRACE t = traceRecord(image, points, 1, POINT {150, 100});
        int drawn = 0;
        t.context = &drawn;
        t.draw = [](void* context, const POINT*) {
            // The capture goes elsewhere once the trace is under way.
            if (++*static_cast<int*>(context) == 10 && GetCapture())
                ReleaseCapture();
        };
        if (c.input == kSpace || c.input == kOtherKey)
            PostMessage(view, WM_KEYDOWN, c.input == kSpace ? VK_SPACE : 'A', 0);
        if (c.input == kClick)
            PostMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        if (c.input == kCaptureLost)
            SetCapture(view);
        vtsys::harness::clearBeeps();
        ASSERT_EQ(AoiTraceOnWindow(view, &t), 0) << c.what;
        EXPECT_EQ(drawn, t.count - 1) << c.what << ": every point appended is drawn";
        if (c.whole)
            EXPECT_GT(t.count, 250) << c.what;
        else
            EXPECT_LT(t.count, c.input == kCaptureLost ? 16 : 6) << c.what;
        EXPECT_EQ(vtsys::harness::beepCount(), 1u) << c.what;
        MSG msg {};
        EXPECT_FALSE(PeekMessage(&msg, view, WM_KEYDOWN, WM_LBUTTONDOWN, PM_REMOVE)) << c.what << ": input left queued";
        ReleaseCapture();
    }
    DestroyWindow(view);
    CorImgFree(image);
}

} // namespace
