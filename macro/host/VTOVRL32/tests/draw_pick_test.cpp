// Point picking driven by scripted clicks in place of the main program's
// click wait: counts, the line shown while picking, right clicks, repeated
// pixels, clicks on another image and the refusals.
#include "draw_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace drawtest;

namespace {

constexpr LONG kDoc = 4;
constexpr LONG kOtherDoc = 9;

// One step of the script: a click on a document at an image point, or a
// right click (the client procedure ends the wait, which fails).
struct Step {
    Step(LONG d, POINT p, bool r = false, std::function<void()> f = {})
        : doc(d)
        , at(p)
        , right(r)
        , during(std::move(f))
    {
    }
    LONG doc;
    POINT at;
    bool right;
    std::function<void()> during; // run while waiting, before the click
};

struct Script {
    std::vector<Step> steps;
    size_t next = 0;
    std::vector<std::string> prompts;
    LONG activeDoc = kDoc;
    HWND window = nullptr;
};

Script* g_script = nullptr;

LONG scriptedClick(const char* prompt, POINT* point)
{
    Script& s = *g_script;
    s.prompts.emplace_back(prompt ? prompt : "");
    if (s.next >= s.steps.size())
        return -1;
    const Step& step = s.steps[s.next++];
    if (step.during)
        step.during();
    if (step.right) {
        OverlayClientProc(s.window, 7, 1, WM_RBUTTONDOWN, 0, 0);
        return -1;
    }
    *point = step.at;
    return step.doc;
}

LONG scriptedActiveDoc(void)
{
    return g_script->activeDoc;
}

HWND scriptedDocWindow(LONG doc)
{
    return doc == kDoc ? g_script->window : nullptr;
}

int g_waitEnds = 0;

void scriptedEndWait(void)
{
    ++g_waitEnds;
}

class Picking : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        script.window = image;
        g_script = &script;
        g_waitEnds = 0;
        const OverlayPickSource source {&scriptedClick, &scriptedActiveDoc, &scriptedDocWindow, &scriptedEndWait};
        OverlaySetPickSource(&source);
    }
    void TearDown() override
    {
        DrawingTest::TearDown();
        g_script = nullptr;
    }

    SHORT pick(const char* prompt, SHORT maximum)
    {
        points.assign(static_cast<size_t>(maximum > 0 ? maximum : 1), POINT {-1, -1});
        count = -5;
        return _VtGetLine(prompt, points.data(), &count, maximum, 0);
    }

    static bool noDrawings()
    {
        SHORT n = 0;
        for (SHORT id = 0; id < 4; ++id)
            if (_VtDrawGet(DRAW_GET_COUNT, id, &n) == 0)
                return false;
        return true;
    }

    Script script;
    std::vector<POINT> points;
    SHORT count = 0;
};

TEST_F(Picking, MaximumOneReturnsAfterOneClickWithoutALine)
{
    script.steps = {{kDoc, {12, 34}}};
    EXPECT_EQ(pick("Click", 1), kDoc);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(points[0], (POINT {12, 34}));
    EXPECT_EQ(script.next, 1u);
    EXPECT_TRUE(noDrawings());
}

TEST_F(Picking, ARightClickAfterThreePointsEndsWithCountThree)
{
    SHORT shownCount = -1;
    script.steps = {
        {kDoc, {10, 10}},
        {kDoc, {50, 10}},
        {kDoc, {50, 50}},
        {0, {0, 0}, true, [&] { _VtDrawGet(DRAW_GET_COUNT, 0, &shownCount); }},
    };
    EXPECT_EQ(pick("First\nNext", 10), kDoc);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(
        std::vector<POINT>(points.begin(), points.begin() + 3), (std::vector<POINT> {{10, 10}, {50, 10}, {50, 50}}));
    EXPECT_EQ(shownCount, 3) << "a polyline of the points so far is shown while picking";
    EXPECT_TRUE(noDrawings()) << "the shown line goes at the end";
    EXPECT_EQ(script.prompts, (std::vector<std::string> {"First", "Next", "Next", "Next"}));
}

TEST_F(Picking, ASecondClickOnTheSamePixelEndsThePick)
{
    script.steps = {{kDoc, {10, 10}}, {kDoc, {30, 30}}, {kDoc, {30, 30}}, {kDoc, {70, 70}}};
    EXPECT_EQ(pick("Click", 10), kDoc);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(script.next, 3u);
    EXPECT_EQ(script.prompts, (std::vector<std::string> {"Click", "Click", "Click"}));
}

TEST_F(Picking, TheMaximumStopsThePick)
{
    script.steps = {{kDoc, {1, 1}}, {kDoc, {2, 2}}, {kDoc, {3, 3}}, {kDoc, {4, 4}}};
    EXPECT_EQ(pick("", 3), kDoc);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(points[2], (POINT {3, 3}));
}

TEST_F(Picking, AClickOnAnotherImageAbortsAndKeepsThePointsSoFar)
{
    script.steps = {{kDoc, {10, 10}}, {kDoc, {20, 20}}, {kOtherDoc, {30, 30}}};
    EXPECT_EQ(pick("", 10), OVRL_ABORTED);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(points[1], (POINT {20, 20}));
    EXPECT_TRUE(noDrawings());
}

TEST_F(Picking, AChangedActiveImageAborts)
{
    script.steps = {{kDoc, {10, 10}}, {kDoc, {20, 20}, false, [&] { script.activeDoc = kOtherDoc; }}};
    EXPECT_EQ(pick("", 10), OVRL_ABORTED);
    EXPECT_EQ(count, 1);
}

TEST_F(Picking, AFailedFirstWaitAborts)
{
    script.steps = {};
    EXPECT_EQ(pick("", 10), OVRL_ABORTED);
    EXPECT_EQ(count, 0);
}

TEST_F(Picking, RefusalsEndAPendingWait)
{
    SHORT n = 0;
    EXPECT_EQ(_VtGetLine("", nullptr, &n, 5, 0), OVRL_NOT_FOUND);
    POINT p[2];
    EXPECT_EQ(_VtGetLine("", p, nullptr, 5, 0), OVRL_NOT_FOUND);
    EXPECT_EQ(g_waitEnds, 0);
    EXPECT_EQ(_VtGetLine("", nullptr, nullptr, 0, 0), OVRL_NOT_READY);
    EXPECT_EQ(g_waitEnds, 1);
}

// A macro that asks for a pick while one runs (from a dialog's sub, say)
// ends the running one: with maximum -1 as a right click would, keeping its
// points; otherwise as aborted.
TEST_F(Picking, ACallDuringAPickEndsIt)
{
    SHORT inner = 0;
    script.steps = {{kDoc, {10, 10}}, {kDoc, {20, 20}},
        {0, {0, 0}, false, [&] { inner = _VtGetLine("", nullptr, nullptr, -1, 0); }}};
    // The third wait answers no click of this image after the call: the
    // cancel flag keeps the points.
    EXPECT_EQ(pick("", 10), kDoc);
    EXPECT_EQ(inner, OVRL_NOT_READY);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(g_waitEnds, 1);
}

TEST_F(Picking, TheRubberBandFollowsTheMouseWhileWaiting)
{
    MoveWindow(other, 400, 0, 200, 150, TRUE); // nothing covers the image
    SHORT handled = 0;
    script.steps = {{kDoc, {10, 10}},
        {kDoc, {40, 40}, false, [&] { handled = static_cast<SHORT>(mouse(image, WM_MOUSEMOVE, 30, 30)); }},
        {0, {0, 0}, true}};
    EXPECT_EQ(pick("", 5), kDoc);
    EXPECT_EQ(handled, 1) << "the move went to the rubber band";
    EXPECT_EQ(count, 2);
    EXPECT_EQ(mouse(image, WM_RBUTTONUP, 0, 0), 0) << "no pick is running any more";
}

} // namespace
