// The histogram page of the segmentation sheet in the program, driven as a
// user drives it: commands and mouse messages sent to the page at points
// computed from its geometry, picks forwarded from the image window.  The
// expected ranges follow the page's rules (levels, zoom windows, drag
// steps, grips) worked out by hand beside each case, and for picks the
// levels numpy finds under the square.
#include "seg_test_support.h"

#include "corimg.h"
#include "model/toolevent.h"
#include "vtmcall32_commands.h"
#include "vtproto/apprequest.h"
#include "vtproto/segprop.h"
#include "vtproto/toolproto.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace histpagetest {
namespace {

using segsupport::statement;

constexpr int kLowEdit = 1011, kHighEdit = 1012, kStatus = 1090, kClassList = 1032;
constexpr UINT kEditGetValue = 1029, kEditSetValue = 1030;
constexpr UINT kImageButtonUp = 1224;
// The refusal of a range that would overlap another grey class.
const char* const kOverlapText = "他のﾚﾝｼﾞと重複するので\nﾚﾝｼﾞを設定できません。";

struct Geometry {
    int left = 0, top = 0, right = 0, bottom = 0, x0 = 0;
};

class HistPage : public segsupport::SegToolTest {
protected:
    void TearDown() override
    {
        closePage();
        SegToolTest::TearDown();
    }

public:
    using SegToolTest::openImage;

    // The record of the active image, or null.
    CSegProp* prop() const { return SegToolTest::prop(-1); }

    // The page on the active image, in a sheet placed away from the image window.
    HWND openPage()
    {
        EXPECT_EQ(VtSegSetAttr(0, 0), 0); // the record, as any command of the tool makes it
        auto open = tool<HWND(WINAPI*)()>("SegHistPageOpenForTest");
        EXPECT_NE(open, nullptr);
        page = open ? open() : nullptr;
        EXPECT_NE(page, nullptr);
        if (page)
            SetWindowPos(GetParent(page), nullptr, 4000, 3000, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return page;
    }
    void closePage()
    {
        if (auto close = tool<int(WINAPI*)()>("SegHistPageCloseForTest"))
            close();
        page = nullptr;
    }
    Geometry geometry() const
    {
        int g[5] = {};
        auto get = tool<int(WINAPI*)(int*)>("SegHistGeometryForTest");
        EXPECT_NE(get, nullptr);
        if (get)
            get(g);
        return {g[0], g[1], g[2], g[3], g[4]};
    }

    void command(int id, int code = 0, LPARAM lParam = 0) const
    {
        SendMessage(page, WM_COMMAND, MAKEWPARAM(id, code), lParam ? lParam : LPARAM(GetDlgItem(page, id)));
    }
    void mouse(UINT message, int x, int y, WPARAM keys = 0) const
    {
        SendMessage(page, message, keys, MAKELPARAM(x, y));
    }
    // A bound typed into one of the two edits and ended with Enter.
    void type(int edit, double value) const
    {
        SendDlgItemMessage(page, edit, kEditSetValue, 0, reinterpret_cast<LPARAM>(&value));
        command(edit, 6);
    }
    double editValue(int edit) const
    {
        double value = 0.0;
        SendDlgItemMessage(page, edit, kEditGetValue, 0, reinterpret_cast<LPARAM>(&value));
        return value;
    }
    std::string status() const
    {
        char text[256] = {};
        GetDlgItemText(page, kStatus, text, sizeof text);
        return text;
    }
    // A click of the image window at image point (x, y), forwarded to the
    // page as the client procedure forwards it.
    void pickAt(int x, int y) const
    {
        const POINT windowPoint = clientPointOf(nullptr, x, y);
        SendMessage(page, kImageButtonUp, 0, MAKELPARAM(windowPoint.x, windowPoint.y));
    }

    HWND page = nullptr;
};

bool sameClass(const CSegClass& a, const CSegClass& b)
{
    for (int ch = 0; ch < 3; ++ch)
        if (a.low[ch] != b.low[ch] || a.high[ch] != b.high[ch])
            return false;
    return std::strcmp(a.name, b.name) == 0 && a.invert == b.invert && a.defined == b.defined && a.red == b.red
        && a.green == b.green && a.blue == b.blue;
}

TEST_F(HistPage, ThePageHasItsControlsAndAPlotOf256Columns)
{
    openImage(IMC_GRAY, 8, 8, [](int x, int, int) { return x * 30; });
    ASSERT_NE(openPage(), nullptr);
    for (int id :
        {1032, 1016, 1017, 1056, 1062, 1075, 1022, 1023, 1011, 1012, 1024, 1025, 1026, 1008, 1067, 1079, 1084, kStatus})
        EXPECT_NE(GetDlgItem(page, id), nullptr) << id;
    // Grey images hide the colour controls.
    for (int id : {1001, 1002, 1003, 1004, 1076, 1085})
        EXPECT_EQ(GetWindowLong(GetDlgItem(page, id), GWL_STYLE) & WS_VISIBLE, 0) << id;
    const Geometry g = geometry();
    EXPECT_GE(g.right - g.left, 256 + 20) << "the plot and its grips fit the frame";
    EXPECT_EQ(g.x0, g.left + (g.right - g.left - 256) / 2);
    const CSegProp* p = prop();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->viewFirst, 0);
    EXPECT_EQ(p->viewLast, 255);
    EXPECT_EQ(p->histogramZoom, 1);
}

// A typed bound snaps to the nearest level and the edit shows the level's
// value; the bound is recorded with the snapped value.
TEST_F(HistPage, ATypedBoundSnapsToTheNearestLevel)
{
    struct Case {
        const char* name;
        int type;
        double high, typed; // the high bound first, then the low one typed
    };
    const Case cases[] = {
        {"12-bit below a half", IMC_GRAY12, 3000, 1000.4},
        {"12-bit above a half", IMC_GRAY12, 3000, 1000.6},
        {"float between levels", IMC_FLOAT, 0.75, 0.3000042},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openImage(c.type, 16, 4, [&](int x, int, int) {
            return c.type == IMC_FLOAT ? x / 15.0 : x * 273.0; // float 0..1, 12 bits 0..4095
        });
        ASSERT_NE(openPage(), nullptr);
        CSegProp* p = prop();
        ASSERT_NE(p, nullptr);
        const double width = p->levelWidth, origin = p->levelOrigin;
        ASSERT_GT(width, 0.0);
        const auto snapped = [&](double v) { return origin + std::floor((v - origin) / width + 0.5) * width; };

        type(kHighEdit, c.high);
        type(kLowEdit, c.typed);
        const double low = snapped(c.typed);
        EXPECT_NEAR(p->classes[0].low[0], low, width * 1e-3);
        EXPECT_NEAR(p->classes[0].high[0], snapped(c.high), width * 1e-3);
        EXPECT_NEAR(editValue(kLowEdit), low, width / 4) << "the edit shows the level's value";
        EXPECT_EQ(p->classes[0].defined, 1);
        EXPECT_EQ(p->rangeEdited, 1);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 1075))) << "undo";
        if (c.type == IMC_GRAY12) {
            const std::string expected = "VtSegSetRange(0, " + std::to_string(int(low)) + ", 3000)";
            EXPECT_NE(RecordedText().find(statement(expected)), std::string::npos) << RecordedText();
        } else {
            // The recorded bounds read back as the very singles the class
            // holds (nine significant digits), so a replay stores the same.
            const std::string text = RecordedText();
            const size_t at = text.rfind("VtSegSetRange(0, ");
            ASSERT_NE(at, std::string::npos) << text;
            float low = 0, high = 0;
            ASSERT_EQ(std::sscanf(text.c_str() + at, "VtSegSetRange(0, %f, %f)", &low, &high), 2) << text;
            EXPECT_EQ(low, p->classes[0].low[0]) << text;
            EXPECT_EQ(high, p->classes[0].high[0]) << text;
        }
        // Undo gives the bounds before the last edit back.
        command(1075);
        EXPECT_NEAR(p->classes[0].high[0], snapped(c.high), width * 1e-3);
        EXPECT_EQ(p->rangeEdited, 0);
        closePage();
        closeImagesUnsaved();
        ResetStatementBuffer();
    }
}

// Picks from the image: the levels under the square as numpy finds them,
// with a defined class's old range kept, another class's levels left out,
// and a range that would straddle another class refused with its reason
// on the page.
class HistPagePick : public HistPage {
protected:
    static constexpr int kW = 17, kH = 13;

    std::vector<uint8_t> samples;
    int channels = 1;

    void makeSamples(int n, unsigned seed)
    {
        channels = n;
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> value(20, 235);
        samples.resize(size_t(kW) * kH * size_t(n));
        for (uint8_t& s : samples)
            s = uint8_t(value(random));
    }
    int sample(int x, int y, int c) const
    {
        return samples[(size_t(y) * kW + size_t(x)) * size_t(channels) + size_t(c)];
    }

    // numpy's levels under the square: per channel lo, hi (-1, -1: none).
    std::vector<std::pair<int, int>> oracle(
        int x, int y, int size, const std::vector<int>& old, const std::vector<int>& others) const
    {
        char name[] = "/tmp/histpick_XXXXXX";
        const int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        close(fd);
        {
            std::ofstream out(name, std::ios::binary);
            const uint8_t head[5] = {uint8_t(kW), 0, uint8_t(kH), 0, uint8_t(channels)};
            out.write(reinterpret_cast<const char*>(head), 5);
            out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size()));
        }
        std::string command = std::string("/usr/bin/python3 ") + VTSEG32_ORACLE_DIR + "/pick_levels.py " + name + " "
            + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(size);
        for (int v : old)
            command += " " + std::to_string(v);
        command += " --";
        for (int v : others)
            command += " " + std::to_string(v);
        int status = -1;
        const std::string answer = segsupport::capture(command, status);
        EXPECT_EQ(status, 0) << command;
        std::vector<std::pair<int, int>> out;
        std::istringstream lines(answer);
        for (std::string line; std::getline(lines, line);) {
            int lo = -1, hi = -1;
            if (std::sscanf(line.c_str(), "%d %d", &lo, &hi) != 2)
                lo = hi = -1;
            out.emplace_back(lo, hi);
        }
        std::remove(name);
        return out;
    }
};

TEST_F(HistPagePick, APickTakesTheLevelsUnderTheSquare)
{
    struct Case {
        const char* name;
        int type;
        int x, y, size;
        bool defined;           // the current class's range [60, 70] in every channel is kept
        int otherFrom, otherTo; // a second grey class, class 0 ([-1, -1]: none)
        bool straddles;         // the range would overlap the other class: refused
    };
    // The others' levels around a square's samples are found by the test
    // (below) so that a case lies where its name says.
    const Case cases[] = {
        {"an undefined class is replaced", IMC_GRAY, 8, 6, 5, false, -1, -1, false},
        {"a defined class widens", IMC_GRAY, 8, 6, 3, true, -1, -1, false},
        {"a square cut at the corner", IMC_GRAY, 0, 0, 7, false, -1, -1, false},
        {"a 1x1 square", IMC_GRAY, 5, 9, 1, false, -1, -1, false},
        {"another class's levels are left out", IMC_GRAY, 8, 6, 5, false, 1, 0, false},
        {"a range straddling another class", IMC_GRAY, 8, 6, 5, false, 0, 0, true},
        {"RGB: three channels", IMC_RGB, 9, 5, 5, false, -1, -1, false},
        {"RGB: a defined class widens", IMC_RGB, 9, 5, 3, true, -1, -1, false},
    };
    unsigned seed = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeSamples(c.type == IMC_RGB ? 3 : 1, seed++);
        openImage(c.type, kW, kH, [&](int x, int y, int ch) { return sample(x, y, ch); });
        ASSERT_NE(openPage(), nullptr);
        CSegProp* p = prop();
        ASSERT_NE(p, nullptr);
        p->cursorSize = c.size;

        // The square's samples in order, to place the other class.
        std::vector<int> under;
        const int h = c.size / 2;
        for (int y = std::max(c.y - h, 0); y <= std::min(c.y + h, kH - 1); ++y)
            for (int x = std::max(c.x - h, 0); x <= std::min(c.x + h, kW - 1); ++x)
                under.push_back(sample(x, y, 0));
        std::sort(under.begin(), under.end());
        std::vector<int> others;
        if (c.otherFrom >= 0) {
            // Leaving out: the other class holds the square's top levels
            // (from its third highest sample up); straddling: it holds one
            // level strictly inside the square's range.
            const int from = c.straddles ? (under.front() + under.back()) / 2 : under[under.size() - 3];
            const int to = c.straddles ? from : 250;
            ASSERT_LT(under.front(), from);
            ASSERT_EQ(VtSegSetRange(0, float(from), float(to)), 0);
            ASSERT_EQ(VtSegNew(""), 0); // class 1 current, the first free levels
            others = {from, to};
        }
        std::vector<int> old;
        CSegClass& k = p->classes[p->currentClass];
        if (c.defined) {
            for (int ch = 0; ch < 3; ++ch) {
                k.low[ch] = 60.0f;
                k.high[ch] = 70.0f;
            }
            k.defined = 1;
            for (int ch = 0; ch < channels; ++ch)
                old.insert(old.end(), {60, 70});
        } else {
            k.defined = 0;
        }
        const CSegClass before = k;
        const auto expected = oracle(c.x, c.y, c.size, old, others);
        ASSERT_EQ(int(expected.size()), channels);

        command(1062); // the pick tool
        EXPECT_EQ(p->activeTool, 1062);
        ResetStatementBuffer();
        pickAt(c.x, c.y);
        if (c.straddles) {
            EXPECT_TRUE(sameClass(before, k)) << "the class is unchanged";
            EXPECT_EQ(status(), kOverlapText);
            EXPECT_EQ(RecordedText(), "");
        } else {
            for (int ch = 0; ch < channels; ++ch) {
                SCOPED_TRACE(ch);
                EXPECT_EQ(k.low[ch], float(expected[size_t(ch)].first));
                EXPECT_EQ(k.high[ch], float(expected[size_t(ch)].second));
            }
            EXPECT_EQ(k.defined, 1);
            EXPECT_EQ(p->rangeEdited, 1);
            std::string recorded;
            for (int ch = 0; ch < channels; ++ch)
                recorded += statement("VtSegSetRange(" + std::to_string(ch) + ", "
                    + std::to_string(expected[size_t(ch)].first) + ", " + std::to_string(expected[size_t(ch)].second)
                    + ")");
            EXPECT_EQ(RecordedText(), recorded + statement("VtSegPreview(CURRENT_C_T)"));
            // Undo: the class as it was.
            command(1075);
            EXPECT_TRUE(sameClass(before, k));
        }
        command(1062);
        EXPECT_EQ(p->activeTool, 0);
        closePage();
        closeImagesUnsaved();
    }
}

// The pick square over the image window while the pick tool is armed: a
// white square of half width h = zoom x (size / 2) + zoom / 2 from (x - h,
// y - h) to (x + h - 1, y + h - 1), none below h = 2; gone when the pointer
// leaves the window's client area.
TEST_F(HistPagePick, ThePickSquareFollowsThePointer)
{
    makeSamples(1, 3);
    openImage(IMC_GRAY, kW, kH, [&](int x, int y, int ch) { return sample(x, y, ch); });
    ASSERT_NE(openPage(), nullptr);
    CSegProp* p = prop();
    ASSERT_NE(p, nullptr);
    auto square = tool<int(WINAPI*)(int*)>("SegHistPickSquareForTest");
    ASSERT_NE(square, nullptr);
    const POINT w = clientPointOf(nullptr, 8, 6);
    const LPARAM at = MAKELPARAM(w.x, w.y);
    int out[4] = {};
    SendMessage(page, 1226, 0, at);
    EXPECT_EQ(square(out), 0) << "the pick tool is not armed";
    command(1062);
    struct Case {
        int size, h; // h 0: no square
    };
    const Case cases[] = {{1, 0}, {3, 1}, {5, 2}, {7, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        p->cursorSize = c.size;
        SendMessage(page, 1226, 0, at);
        if (c.h < 2) {
            EXPECT_EQ(square(out), 0);
            continue;
        }
        ASSERT_EQ(square(out), 1);
        EXPECT_EQ(out[0], w.x - c.h);
        EXPECT_EQ(out[1], w.y - c.h);
        EXPECT_EQ(out[2], w.x + c.h - 1);
        EXPECT_EQ(out[3], w.y + c.h - 1);
    }
    SendMessage(page, 1227, 0, at);
    EXPECT_EQ(square(out), 0);
    SendMessage(page, 1226, 0, at);
    EXPECT_EQ(square(out), 1);
    command(1062); // the tool put away takes the square with it
    EXPECT_EQ(square(out), 0);
}

// Zooming halves the level window at the clicked column, kept inside the
// levels; zooming out doubles it; 16 is the last step.
TEST_F(HistPage, ZoomKeepsTheWindowInsideTheLevels)
{
    openImage(IMC_GRAY, 8, 8, [](int x, int y, int) { return x * 30 + y; });
    ASSERT_NE(openPage(), nullptr);
    CSegProp* p = prop();
    ASSERT_NE(p, nullptr);
    const Geometry g = geometry();
    auto zoom = tool<int(WINAPI*)(int, int)>("SegHistZoomForTest");
    ASSERT_NE(zoom, nullptr);
    struct Case {
        const char* name;
        int first, last, factor; // before
        bool in;
        int column;                          // x - x0
        int wantFirst, wantLast, wantFactor; // after
    };
    const Case cases[] = {
        // w = 128, start 0 + 10 * 255 / 256 - 64 < 0: [0, w - 1].
        {"in at the left end", 0, 255, 1, true, 10, 0, 127, 2},
        // start 127 - 64 = 63.
        {"in at the middle", 0, 255, 1, true, 128, 63, 190, 2},
        // start 249 - 64 = 185, end 312 beyond 255: [256 - w, 255].
        {"in at the right end", 0, 255, 1, true, 250, 128, 255, 2},
        // w = 32, start 128 + 200 * 63 / 256 - 16 = 161.
        {"in inside a window", 128, 191, 4, true, 200, 161, 192, 8},
        // w = 128: 192 + 128 reaches the last level: [256 - w, 255].
        {"out near the top end", 192, 255, 4, false, 0, 128, 255, 2},
        // 0 + 128 < 255: [0, 127].
        {"out at the bottom", 0, 63, 4, false, 100, 0, 127, 2},
        {"no further in than 16", 32, 47, 16, true, 100, 32, 47, 16},
        {"no further out than 1", 0, 255, 1, false, 100, 0, 255, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p->viewFirst = c.first;
        p->viewLast = c.last;
        p->histogramZoom = c.factor;
        EXPECT_EQ(zoom(c.in ? 1 : 0, g.x0 + c.column), c.wantFactor);
        EXPECT_EQ(p->viewFirst, c.wantFirst);
        EXPECT_EQ(p->viewLast, c.wantLast);
    }

    // As the user zooms: a click on the plot away from the grips zooms in,
    // with Shift out; at 16 a click changes nothing.
    p->viewFirst = 0;
    p->viewLast = 255;
    p->histogramZoom = 1;
    p->cursorLow = 0;
    p->cursorHigh = 20;
    const int y = (g.top + 10 + g.bottom - 18) / 2;
    mouse(WM_LBUTTONUP, g.x0 + 10, y);
    EXPECT_EQ(p->histogramZoom, 2);
    EXPECT_EQ(p->viewFirst, 0);
    EXPECT_EQ(p->viewLast, 127);
    mouse(WM_LBUTTONUP, g.x0 + 200, y, MK_SHIFT);
    EXPECT_EQ(p->histogramZoom, 1);
    EXPECT_EQ(p->viewLast, 255);
    for (int i = 0; i < 4; ++i)
        mouse(WM_LBUTTONUP, g.x0 + 200, y);
    ASSERT_EQ(p->histogramZoom, 16);
    const int first = p->viewFirst, last = p->viewLast;
    EXPECT_EQ(last - first + 1, 16);
    mouse(WM_LBUTTONUP, g.x0 + 200, y);
    EXPECT_EQ(p->histogramZoom, 16);
    EXPECT_EQ(p->viewFirst, first);
    EXPECT_EQ(p->viewLast, last);
    // The refresh command starts over at zoom 1.
    command(1045);
    EXPECT_EQ(p->histogramZoom, 1);
}

// The grip under the pointer: low cursor, high cursor, the whole range in
// the class strip, by the cursors' columns xl = x0 - 10 + 256 (low - first)
// / n and xh = x0 - 10 + 256 (high - first + 1) / n.
TEST_F(HistPage, TheGripUnderThePointer)
{
    openImage(IMC_GRAY, 8, 8, [](int x, int, int) { return x * 30; });
    ASSERT_NE(openPage(), nullptr);
    CSegProp* p = prop();
    ASSERT_NE(p, nullptr);
    const Geometry g = geometry();
    auto hit = tool<int(WINAPI*)(int, int)>("SegHistMarkerHitForTest");
    ASSERT_NE(hit, nullptr);
    const int mid = g.top + 40, strip = g.top + 5, lower = g.bottom - 25;
    struct Case {
        const char* name;
        int first, last, low, high;
        int x, y; // x relative to x0
        int grip;
    };
    const Case cases[] = {
        // xl = x0 + 54, xh = x0 + 118.
        {"the low cursor", 0, 255, 64, 127, 64, mid, 1},
        {"the high cursor", 0, 255, 64, 127, 128, mid, 2},
        {"between the cursors", 0, 255, 64, 127, 90, mid, 0},
        {"the strip between them", 0, 255, 64, 127, 90, strip, 3},
        {"the strip over a cursor", 0, 255, 64, 127, 64, strip, 3},
        {"below the baseline", 0, 255, 64, 127, 64, -1, 0},
        {"above the frame", 0, 255, 64, 127, 64, -2, 0},
        {"cursors swapped", 0, 255, 127, 64, 64, mid, 1},
        // The whole window: no range grip, the strip finds the low cursor.
        {"the whole window's strip", 0, 255, 0, 255, 5, strip, 1},
        // xl = x0 + 90, xh = x0 + 92: both; the upper half takes the high one.
        {"close cursors, upper half", 0, 255, 100, 101, 100, mid, 2},
        {"close cursors, lower half", 0, 255, 100, 101, 100, lower, 1},
        // Window [128, 255], n = 128: the low cursor lies outside it; xh =
        // x0 - 10 + 256 * 73 / 128 = x0 + 136.
        {"a low cursor outside the window", 128, 255, 64, 200, 146, mid, 2},
        {"nothing at the hidden low cursor", 128, 255, 64, 200, -5, mid, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p->viewFirst = c.first;
        p->viewLast = c.last;
        p->cursorLow = c.low;
        p->cursorHigh = c.high;
        const int y = c.y == -1 ? g.bottom - 19 : c.y == -2 ? g.top - 1 : c.y;
        EXPECT_EQ(hit(g.x0 + c.x, y), c.grip);
    }
}

// Drags move the cursors in whole levels: n / 256 levels a pixel above 256
// levels in the window, else a pixel is n / 256 of a level and a move
// waits until it reaches one.
TEST_F(HistPage, DraggingMovesInWholeLevels)
{
    struct Case {
        const char* name;
        int type;
        int first, last, low, high, grip, dx;
        bool moves;
        int wantLow, wantHigh;
    };
    const Case cases[] = {
        // n = 4096: 16 levels a pixel.
        {"12 bits, high cursor", IMC_GRAY12, 0, 4095, 100, 2000, 2, 3, true, 100, 2048},
        {"12 bits, low cursor down", IMC_GRAY12, 0, 4095, 100, 2000, 1, -2, true, 68, 2000},
        {"12 bits, no move", IMC_GRAY12, 0, 4095, 100, 2000, 1, 0, false, 100, 2000},
        // n = 256: one level a pixel.
        {"8 bits, high cursor", IMC_GRAY, 0, 255, 50, 100, 2, 5, true, 50, 105},
        // n = 128: half a level a pixel; 1 pixel is 128 / 256 -> 0.
        {"zoomed, one pixel", IMC_GRAY, 0, 127, 50, 100, 2, 1, false, 50, 100},
        {"zoomed, two pixels", IMC_GRAY, 0, 127, 50, 100, 2, 2, true, 50, 101},
        {"zoomed, three pixels down", IMC_GRAY, 0, 127, 50, 100, 1, -3, true, 49, 100},
        {"low stops at the high cursor", IMC_GRAY, 0, 255, 50, 60, 1, 30, true, 60, 60},
        {"high stops at the window's end", IMC_GRAY, 0, 255, 50, 250, 2, 30, true, 50, 255},
        {"the range moves whole", IMC_GRAY, 0, 255, 50, 60, 3, 7, true, 57, 67},
        {"the range stays inside the window", IMC_GRAY, 0, 255, 50, 250, 3, 10, false, 50, 250},
    };
    auto drag = tool<int(WINAPI*)(int, int, int)>("SegHistDragForTest");
    ASSERT_NE(drag, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openImage(c.type, 8, 8, [](int x, int, int) { return x * 30; });
        ASSERT_EQ(VtSegSetAttr(132, 3), 0); // the record
        CSegProp* p = prop();
        ASSERT_NE(p, nullptr);
        p->viewFirst = c.first;
        p->viewLast = c.last;
        p->cursorLow = c.low;
        p->cursorHigh = c.high;
        EXPECT_EQ(drag(c.grip, 500, 500 + c.dx), c.moves ? 1 : 0);
        EXPECT_EQ(p->cursorLow, c.wantLow);
        EXPECT_EQ(p->cursorHigh, c.wantHigh);
        closeImagesUnsaved();
    }
}

// A drag as the user makes it: press on the high grip, move, release; the
// range is stored and recorded, and undo gives the old one back.
TEST_F(HistPage, ADragOnThePageSetsAndRecordsTheRange)
{
    openImage(IMC_GRAY, 8, 8, [](int x, int, int) { return x * 30; });
    ASSERT_NE(openPage(), nullptr);
    CSegProp* p = prop();
    ASSERT_NE(p, nullptr);
    type(kHighEdit, 100);
    type(kLowEdit, 50);
    ASSERT_EQ(p->cursorLow, 50);
    ASSERT_EQ(p->cursorHigh, 100);
    ResetStatementBuffer();
    const Geometry g = geometry();
    const int xh = g.x0 - 10 + 101, y = g.top + 40; // the high grip: xh .. xh + 20
    mouse(WM_MOUSEMOVE, xh + 10, y);
    mouse(WM_LBUTTONDOWN, xh + 10, y, MK_LBUTTON);
    mouse(WM_MOUSEMOVE, xh + 14, y, MK_LBUTTON);
    mouse(WM_MOUSEMOVE, xh + 30, y, MK_LBUTTON);
    mouse(WM_LBUTTONUP, xh + 30, y);
    EXPECT_EQ(p->cursorHigh, 120);
    EXPECT_EQ(p->classes[0].low[0], 50.0f);
    EXPECT_EQ(p->classes[0].high[0], 120.0f);
    EXPECT_EQ(RecordedText(), statement("VtSegSetRange(0, 50, 120)") + statement("VtSegPreview(CURRENT_C_T)"));
    EXPECT_EQ(editValue(kHighEdit), 120.0);
    command(1075);
    EXPECT_EQ(p->classes[0].high[0], 100.0f);
}

// The levels a grip may travel between the classes next to the current
// one, and the mouse confinement they give (x from start - 256 a / n to
// start + 256 b / n + 1).
TEST_F(HistPage, DragLimitsStopAtTheNeighbouringClasses)
{
    openImage(IMC_GRAY, 8, 8, [](int x, int, int) { return x * 30; });
    ASSERT_EQ(VtSegSetRange(0, 50.0f, 100.0f), 0);
    ASSERT_EQ(VtSegNew(""), 0);
    ASSERT_EQ(VtSegSetRange(0, 220.0f, 230.0f), 0);
    ASSERT_EQ(VtSegNew(""), 0);
    ASSERT_EQ(VtSegSetRange(0, 150.0f, 200.0f), 0); // class 2, current
    CSegProp* p = prop();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->currentClass, 2);
    p->cursorLow = 150;
    p->cursorHigh = 200;
    auto limits = tool<int(WINAPI*)(int, int, int*)>("SegHistDragLimitsForTest");
    ASSERT_NE(limits, nullptr);
    struct Case {
        int grip;
        int left, right;
    };
    // Lower limit 101, upper 219.  Low grip: a = 150 - 101, b = min(219,
    // 200) - 150; high grip: a = 200 - max(150, 101) - 1, b = 219 - 200;
    // the range: a = 150 - 0, b = 255 - 200.
    const Case cases[] = {{1, 1000 - 49, 1000 + 50 + 1}, {2, 1000 - 49, 1000 + 19 + 1}, {3, 1000 - 150, 1000 + 55 + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grip);
        int out[4] = {};
        ASSERT_EQ(limits(c.grip, 1000, out), 1);
        EXPECT_EQ(out[0], 101);
        EXPECT_EQ(out[1], 219);
        EXPECT_EQ(out[2], c.left);
        EXPECT_EQ(out[3], c.right);
    }
    // One class: the window.
    ASSERT_EQ(VtSegDelete("", 0), 0);
    ASSERT_EQ(VtSegDelete("", 0), 0);
    int out[4] = {};
    ASSERT_EQ(limits(1, 1000, out), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 255);
}

// A grey range kept clear of the other classes; one inside another class
// is refused with the cursors back on the class's bounds.  Ranges that
// touch or are equal do not overlap.
TEST_F(HistPage, GreyRangesAvoidTheOtherClasses)
{
    openImage(IMC_GRAY, 8, 8, [](int x, int, int) { return x * 30; });
    ASSERT_EQ(VtSegSetRange(0, 100.0f, 120.0f), 0); // class 0
    ASSERT_EQ(VtSegNew(""), 0);
    ASSERT_EQ(VtSegSetRange(0, 10.0f, 20.0f), 0); // class 1, current
    CSegProp* p = prop();
    ASSERT_NE(p, nullptr);
    auto avoid = tool<int(WINAPI*)()>("SegHistAvoidForTest");
    ASSERT_NE(avoid, nullptr);
    struct Case {
        const char* name;
        int low, high;
        int ok, wantLow, wantHigh;
    };
    const Case cases[] = {
        {"clear of the other class", 30, 90, 1, 30, 90},
        {"reaching into it from below", 30, 110, 1, 30, 99},
        {"reaching into it from above", 110, 200, 1, 121, 200},
        {"inside it", 105, 115, 0, 10, 20},
        {"on its bounds", 100, 120, 0, 10, 20},
        {"swapped", 90, 30, 1, 30, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p->cursorLow = c.low;
        p->cursorHigh = c.high;
        EXPECT_EQ(avoid(), c.ok);
        EXPECT_EQ(p->cursorLow, c.wantLow);
        EXPECT_EQ(p->cursorHigh, c.wantHigh);
    }
    auto overlap = tool<int(WINAPI*)(float, float, int)>("SegHistOverlapForTest");
    ASSERT_NE(overlap, nullptr);
    EXPECT_EQ(overlap(100.0f, 120.0f, 0), 0) << "identical";
    EXPECT_EQ(overlap(120.0f, 150.0f, 0), 0) << "touching";
    EXPECT_EQ(overlap(50.0f, 100.0f, 0), 0) << "touching below";
    EXPECT_EQ(overlap(110.0f, 150.0f, 0), 1);
    EXPECT_EQ(overlap(50.0f, 200.0f, 0), 1) << "around it";
    EXPECT_EQ(overlap(105.0f, 106.0f, 0), 1) << "inside it";
}

// A range dragged into another class changes nothing and the page says
// why under the histogram; the next accepted edit clears the line.
TEST_F(HistPage, ARangeDraggedIntoAnotherClassShowsWhyItIsRefused)
{
    openImage(IMC_GRAY, 8, 8, [](int x, int, int) { return x * 30; });
    ASSERT_EQ(VtSegSetRange(0, 100.0f, 120.0f), 0);
    ASSERT_EQ(VtSegNew(""), 0);
    ASSERT_EQ(VtSegSetRange(0, 130.0f, 140.0f), 0); // class 1, current
    CSegProp* p = prop();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(openPage(), nullptr);
    EXPECT_EQ(status(), "");
    ResetStatementBuffer();
    // The whole range's grip in the class strip: xl = x0 + 120, xh = x0 + 131.
    const Geometry g = geometry();
    const int x = g.x0 + 135, y = g.top + 5;
    mouse(WM_MOUSEMOVE, x, y);
    mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    mouse(WM_MOUSEMOVE, x - 25, y, MK_LBUTTON); // [105, 115]: inside class 0
    mouse(WM_LBUTTONUP, x - 25, y);
    EXPECT_EQ(p->classes[1].low[0], 130.0f);
    EXPECT_EQ(p->classes[1].high[0], 140.0f);
    EXPECT_EQ(p->cursorLow, 130);
    EXPECT_EQ(p->cursorHigh, 140);
    EXPECT_EQ(status(), kOverlapText);
    EXPECT_EQ(RecordedText(), "");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1075))) << "nothing to undo";

    type(kHighEdit, 150);
    EXPECT_EQ(p->classes[1].high[0], 150.0f);
    EXPECT_EQ(status(), "");
    EXPECT_EQ(RecordedText(), statement("VtSegSetRange(0, 130, 150)") + statement("VtSegPreview(CURRENT_C_T)"));
}

// Resetting a grey class takes the first levels no other class holds;
// when every level belongs to other classes it says so and keeps the
// class's range.
TEST_F(HistPage, ResetWithoutFreeGreyLevelsKeepsTheRange)
{
    openImage(IMC_GRAY, 8, 8, [](int x, int, int) { return x * 30; });
    ASSERT_EQ(VtSegSetRange(0, 0.0f, 100.0f), 0);
    ASSERT_EQ(VtSegNew(""), 0);
    ASSERT_EQ(VtSegSetRange(0, 101.0f, 200.0f), 0);
    ASSERT_EQ(VtSegNew(""), 0); // class 2: [201, 255]
    ASSERT_EQ(VtSegSetRange(0, 210.0f, 220.0f), 0);
    CSegProp* p = prop();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->currentClass, 2);
    ASSERT_NE(openPage(), nullptr);
    vtsys::harness::clearShownMessageBoxes();
    command(1022);
    EXPECT_EQ(p->classes[2].low[0], 201.0f) << "the free levels";
    EXPECT_EQ(p->classes[2].high[0], 255.0f);
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());

    p->classes[1].high[0] = 255.0f; // every level taken by the others
    p->classes[2].low[0] = 210.0f;
    p->classes[2].high[0] = 220.0f;
    ResetStatementBuffer();
    command(1022);
    EXPECT_EQ(p->classes[2].low[0], 210.0f);
    EXPECT_EQ(p->classes[2].high[0], 220.0f);
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text,
        "ｸﾞﾚｲｽｹｰﾙ全体に既にﾚﾝｼﾞ設定が\n割り当てられてますので\n新たなｸﾗｽを追加できません。");
    EXPECT_EQ(RecordedText(), "");
}

// Clicks outside the plot: on a grey class's levels it becomes current; on
// a colour image's channel band that channel does.
TEST_F(HistPage, AClickSelectsAClassOrAChannel)
{
    openImage(IMC_GRAY, 8, 8, [](int x, int, int) { return x * 30; });
    ASSERT_EQ(VtSegSetRange(0, 100.0f, 150.0f), 0);
    ASSERT_EQ(VtSegNew(""), 0); // class 1: [0, 99], current
    CSegProp* p = prop();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(openPage(), nullptr);
    const Geometry g = geometry();
    auto at = tool<int(WINAPI*)(int, int, int)>("SegHistPointForTest");
    ASSERT_NE(at, nullptr);
    const int y = g.top + 40;
    EXPECT_EQ(at(1, g.x0 + 120, y), 0) << "level 120 inside class 0";
    EXPECT_EQ(at(1, g.x0 + 100, y), -1) << "the class's end";
    EXPECT_EQ(at(1, g.x0 + 50, y), -1) << "the current class";
    EXPECT_EQ(at(1, g.x0 + 200, y), -1) << "no class";
    EXPECT_EQ(at(1, g.x0 + 120, g.bottom - 10), -1) << "below the baseline";
    EXPECT_EQ(at(0, g.x0 + 10, y), 1);
    EXPECT_EQ(at(0, g.x0 + 128, y), 2);
    EXPECT_EQ(at(0, g.x0 + 250, y), 3);
    EXPECT_EQ(at(0, g.x0 - 2, y), 0);
    mouse(WM_LBUTTONDBLCLK, g.x0 + 120, g.top + 3);
    EXPECT_EQ(p->currentClass, 0);
    EXPECT_EQ(p->cursorLow, 100);
    EXPECT_EQ(p->cursorHigh, 150);
    closePage();
    closeImagesUnsaved();

    openImage(IMC_RGB, 8, 8, [](int x, int, int c) { return x * 30 + c; });
    ASSERT_NE(openPage(), nullptr);
    p = prop();
    ASSERT_NE(p, nullptr);
    struct Band {
        int y; // from the frame's bottom
        int channel;
    };
    const Band bands[] = {{-17, -1}, {-12, 1}, {-5, 2}, {-2, -1}};
    for (const Band& b : bands)
        EXPECT_EQ(at(2, g.x0 + 100, g.bottom + b.y), b.channel) << b.y;
    mouse(WM_LBUTTONUP, g.x0 + 100, g.bottom - 5);
    EXPECT_EQ(p->currentChannel, 2);
}

// The colour model list asks first: No leaves the model and the list,
// Yes switches (the ranges reset), labels the channel buttons and records.
TEST_F(HistPage, TheColourModelChangesOnlyWhenTheUserAgrees)
{
    openImage(IMC_RGB, 8, 8, [](int x, int y, int c) { return x * 30 + y * 3 + c * 10; });
    ASSERT_NE(openPage(), nullptr);
    CSegProp* p = prop();
    ASSERT_NE(p, nullptr);
    const HWND list = GetDlgItem(page, 1001);
    ASSERT_EQ(SendMessage(list, CB_GETCOUNT, 0, 0), 2);
    ASSERT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), 0);
    struct Case {
        int answer;
        int model;
        const char* labels[3];
        std::string recorded;
    };
    const Case cases[] = {
        {IDNO, SEG_MODEL_RGB, {"R", "G", "B"}, ""},
        {IDYES, SEG_MODEL_HSI, {"H", "S", "I"}, statement("VtSegSetAttr(COLORMODEL, CM_HSI)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        vtsys::harness::clearShownMessageBoxes();
        vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox&) { return c.answer; });
        ResetStatementBuffer();
        SendMessage(list, CB_SETCURSEL, 1, 0);
        command(1001, CBN_SELCHANGE);
        ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u) << "asked";
        EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text,
            "この操作を行なうと､今までのレンジ設定がリセットされます｡\nカラーモデルを変更しますか?");
        EXPECT_EQ(p->colorModel, c.model);
        EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), c.model);
        for (int ch = 0; ch < 3; ++ch) {
            char text[8] = {};
            GetDlgItemText(page, 1002 + ch, text, sizeof text);
            EXPECT_STREQ(text, c.labels[ch]);
        }
        EXPECT_EQ(RecordedText(), c.recorded);
    }
    vtsys::harness::setMessageBoxResponder(nullptr);
    EXPECT_GT(p->hsiImage, 0) << "the HSI copy the picks read";
}

// New and Delete on a grey image: the reset button is off while there is
// more than one class; the new class is current and its range recorded
// by the class table.
TEST_F(HistPage, NewAndDeleteKeepTheResetButtonForOneGreyClass)
{
    openImage(IMC_GRAY, 8, 8, [](int x, int, int) { return x * 30; });
    ASSERT_EQ(VtSegSetRange(0, 0.0f, 100.0f), 0);
    ASSERT_NE(openPage(), nullptr);
    CSegProp* p = prop();
    ASSERT_NE(p, nullptr);
    const HWND reset = GetDlgItem(page, 1022);
    ASSERT_TRUE(IsWindowEnabled(reset));
    ResetStatementBuffer();
    const HWND colour = GetDlgItem(page, 1056);
    ValidateRect(colour, nullptr);
    command(1016);
    ASSERT_EQ(p->classCount, 2);
    EXPECT_EQ(p->currentClass, 1);
    EXPECT_TRUE(GetUpdateRect(colour, nullptr, FALSE)) << "the colour button still shows the first class's colour";
    EXPECT_EQ(p->classes[1].low[0], 101.0f);
    EXPECT_EQ(p->classes[1].high[0], 255.0f);
    EXPECT_EQ(p->cursorLow, 101);
    EXPECT_EQ(p->cursorHigh, 255);
    EXPECT_FALSE(IsWindowEnabled(reset));
    EXPECT_EQ(RecordedText(),
        statement("VtSegNew(\"Class 2\")") + statement("VtSegSetAttr(SETCURSEL, 1)")
            + statement("VtSegPreview(CURRENT_C_T)"));
    // Every level belongs to a class: no third one, with a beep.
    command(1016);
    EXPECT_EQ(p->classCount, 2);
    ValidateRect(colour, nullptr);
    command(1017);
    EXPECT_EQ(p->classCount, 1);
    EXPECT_EQ(p->currentClass, 0);
    EXPECT_TRUE(GetUpdateRect(colour, nullptr, FALSE)) << "the colour button still shows the deleted class's colour";
    EXPECT_EQ(p->cursorLow, 0);
    EXPECT_EQ(p->cursorHigh, 100);
    EXPECT_TRUE(IsWindowEnabled(reset));
    command(1017); // the only class stays
    EXPECT_EQ(p->classCount, 1);
}

// The preview lists: the choice goes into the record, is recorded as the
// preview constant, and the hidden description names the colours.
TEST_F(HistPage, ThePreviewListsSetAndRecordThePreview)
{
    openImage(IMC_GRAY, 8, 8, [](int x, int, int) { return x * 30; });
    ASSERT_NE(openPage(), nullptr);
    CSegProp* p = prop();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(SendDlgItemMessage(page, 1025, CB_GETCOUNT, 0, 0), 3);
    ASSERT_EQ(SendDlgItemMessage(page, 1026, CB_GETCOUNT, 0, 0), 8);
    const char* const blackOnWhite
        = "The selected area is painted to Black and the unselected area is painted to White.";
    const char* const whiteOnBlack
        = "The selected area is painted to White and the unselected area is painted to Black.";
    struct Case {
        int list, index;
        int range, mode;
        const char* constant;
        const char* text; // of 1079 after a mode, null: unchanged
    };
    const Case cases[] = {
        {1026, 1, 0, 1, "CURRENT_B_W", blackOnWhite},
        {1026, 6, 0, 6, "CURRENT_T_B", whiteOnBlack},
        {1025, 1, 1, 6, "ALL_T_B", nullptr},
        {1026, 7, 1, 7, "ALL_T_W", blackOnWhite},
        {1025, 2, 2, 7, "PREVIEW_NONE", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.constant);
        ResetStatementBuffer();
        SendDlgItemMessage(page, c.list, CB_SETCURSEL, WPARAM(c.index), 0);
        command(c.list, CBN_SELCHANGE);
        EXPECT_EQ(p->previewRange, c.range);
        EXPECT_EQ(p->previewMode, c.mode);
        EXPECT_EQ(RecordedText(), statement(std::string("VtSegPreview(") + c.constant + ")"));
        if (c.text) {
            char text[200] = {};
            GetDlgItemText(page, 1079, text, sizeof text);
            EXPECT_STREQ(text, c.text);
        }
    }
}

// What the page records, statement by statement, and the same statements
// run as macro commands on a fresh image give the same classes.
TEST_F(HistPage, RecordedStatementsReplayToTheSameClasses)
{
    struct Step {
        const char* name;
        int type;
        std::function<void(HistPage&)> act;
        std::string recorded;
        std::function<void()> replay;
    };
    const auto grey = [](int x, int, int) { return x * 30 + 5; };
    const Step steps[] = {
        {"typed bounds", IMC_GRAY,
            [](HistPage& t) {
                t.type(kHighEdit, 200.0);
                t.type(kLowEdit, 100.0);
            },
            statement("VtSegSetRange(0, 0, 200)") + statement("VtSegPreview(CURRENT_C_T)")
                + statement("VtSegSetRange(0, 100, 200)") + statement("VtSegPreview(CURRENT_C_T)"),
            [] {
                VtSegSetRange(0, 0.0f, 200.0f);
                VtSegSetRange(0, 100.0f, 200.0f);
            }},
        {"a channel button", IMC_RGB, [](HistPage& t) { t.command(1003); }, statement("VtSegSetAttr(CHANNEL, 1)"),
            [] { VtSegSetAttr(118, 1); }},
        {"show all channels off", IMC_RGB,
            [](HistPage& t) {
                CheckDlgButton(t.page, 1076, BST_UNCHECKED);
                t.command(1076);
            },
            statement("VtSegSetAttr(CHANNEL, 5)"), [] { VtSegSetAttr(118, 5); }},
        {"a class chosen in the list", IMC_GRAY,
            [](HistPage& t) {
                HWND list = GetDlgItem(t.page, kClassList);
                if (SendMessage(list, CB_GETCOUNT, 0, 0) < 2) { // the list as the class list fills it
                    SendMessage(list, CB_RESETCONTENT, 0, 0);
                    SendMessage(list, CB_ADDSTRING, 0, LPARAM("Class 1"));
                    SendMessage(list, CB_ADDSTRING, 0, LPARAM("Class 2"));
                }
                SendMessage(list, CB_SETCURSEL, 0, 0);
                t.command(kClassList, CBN_SELCHANGE);
            },
            statement("VtSegSetAttr(SETCURSEL, 0)"), [] { VtSegSetAttr(124, 0); }},
        {"a class renamed", IMC_GRAY,
            [](HistPage& t) {
                t.command(kClassList, CBN_SETFOCUS);
                SetDlgItemText(t.page, kClassList, "Nuclei");
                t.command(kClassList, CBN_EDITCHANGE);
                t.command(kClassList, CBN_KILLFOCUS);
            },
            statement("VtSegRename(1, \"Nuclei\")"), [] { VtSegRename(1, "Nuclei"); }},
        {"the class reset", IMC_GRAY, [](HistPage& t) { t.command(1022); },
            statement("VtSegReset()") + statement("VtSegPreview(CURRENT_C_T)"), [] { VtSegReset(); }},
        {"every class reset", IMC_GRAY, [](HistPage& t) { t.command(1024); },
            statement("VtSegDelete(\"Class 2\", 1)") + statement("VtSegSetAttr(SETCURSEL, 0)")
                + statement("VtSegSetRange(-1, 0, 0)") + statement("VtSegPreview(CURRENT_C_T)"),
            [] {
                VtSegDelete("Class 2", 1);
                VtSegSetAttr(124, 0);
                VtSegSetRange(-1, 0.0f, 0.0f);
            }},
        {"the pick square", IMC_GRAY,
            [](HistPage& t) {
                HWND list = GetDlgItem(t.page, 1023);
                if (SendMessage(list, CB_GETCOUNT, 0, 0) < 4) { // the list as the pick-square list fills it
                    SendMessage(list, CB_RESETCONTENT, 0, 0);
                    for (const char* s : {"1x1", "3x3", "5x5", "7x7"})
                        SendMessage(list, CB_ADDSTRING, 0, LPARAM(s));
                }
                SendMessage(list, CB_SETCURSEL, 3, 0);
                t.command(1023, CBN_SELCHANGE);
            },
            statement("VtSegSetAttr(CURSORSIZE, 7)"), [] { VtSegSetAttr(132, 7); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const bool twoClasses = s.type == IMC_GRAY && std::string(s.name) != "typed bounds";
        const auto prepare = [&] {
            openImage(s.type, 8, 8, grey);
            ASSERT_EQ(VtSegSetRange(0, 0.0f, 60.0f), 0);
            if (twoClasses) {
                ASSERT_EQ(VtSegNew(""), 0); // class 1: [61, 255], current
            }
        };
        ASSERT_NO_FATAL_FAILURE(prepare());
        ASSERT_NE(openPage(), nullptr);
        ResetStatementBuffer();
        s.act(*this);
        EXPECT_EQ(RecordedText(), s.recorded);
        CSegProp* p = prop();
        ASSERT_NE(p, nullptr);
        const CSegProp byPage = *p;
        closePage();
        closeImagesUnsaved();

        // The same start: the page shown and closed, then the statements.
        ASSERT_NO_FATAL_FAILURE(prepare());
        ASSERT_NE(openPage(), nullptr);
        closePage();
        s.replay();
        p = prop();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->classCount, byPage.classCount);
        EXPECT_EQ(p->currentClass, byPage.currentClass);
        EXPECT_EQ(p->currentChannel, byPage.currentChannel);
        EXPECT_EQ(p->showAllChannels, byPage.showAllChannels);
        EXPECT_EQ(p->cursorSize, byPage.cursorSize);
        for (int k = 0; k < byPage.classCount; ++k) {
            SCOPED_TRACE(k);
            EXPECT_STREQ(p->classes[k].name, byPage.classes[k].name);
            EXPECT_EQ(p->classes[k].defined, byPage.classes[k].defined);
            for (int ch = 0; ch < 3; ++ch) {
                EXPECT_EQ(p->classes[k].low[ch], byPage.classes[k].low[ch]) << ch;
                EXPECT_EQ(p->classes[k].high[ch], byPage.classes[k].high[ch]) << ch;
            }
        }
        closeImagesUnsaved();
    }
}

} // namespace
} // namespace histpagetest
