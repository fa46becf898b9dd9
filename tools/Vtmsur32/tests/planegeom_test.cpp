// The measurement tool's plane geometry against exact answers, numpy,
// scipy and scikit-image (oracle/planegeom.py): line and circle fits, feet
// of perpendiculars, intersections, arcs, combinations, pixel paths and the
// distances between two curves.
#include "planegeom.h"

#include "batch_run.h"

#include "opxaoi.h"
#include "opxcal.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

using vtmsur::Arc;
using vtmsur::Point;

namespace {

std::string Show(std::span<const Point> pts)
{
    std::ostringstream s;
    for (const Point& p : pts)
        s << '(' << p.x << ',' << p.y << ')';
    return s.str();
}

std::string Words(std::span<const Point> pts)
{
    std::ostringstream s;
    for (const Point& p : pts)
        s << ' ' << p.x << ' ' << p.y;
    return s.str();
}

std::vector<double> Numbers(const std::string& line)
{
    std::istringstream in(line);
    std::vector<double> v;
    for (std::string w; in >> w;)
        v.push_back(std::strtod(w.c_str(), nullptr));
    return v;
}

// Questions to oracle/planegeom.py, asked in one run; answer(i) is the
// i-th answer line ("none" or numbers).
class Oracle {
public:
    size_t Ask(const std::string& question)
    {
        m_questions.push_back(question);
        return m_questions.size() - 1;
    }

    // False (with the reason in `why`) when python3 or its libraries are
    // missing or the script failed.
    bool Run(std::string& why)
    {
        char folder[] = "/tmp/planegeom-oracle-XXXXXX";
        if (!mkdtemp(folder)) {
            why = "no scratch folder";
            return false;
        }
        const std::string file = std::string(folder) + "/questions.txt";
        {
            std::ofstream out(file);
            for (const std::string& q : m_questions)
                out << q << '\n';
        }
        int status = 0;
        const std::string text = batch_run::capture(
            "/usr/bin/python3 '" + std::string(VTMSUR32_ORACLE_DIR) + "/planegeom.py' '" + file + "' 2>&1", status);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            m_answers.push_back(line);
        if (status != 0 || m_answers.size() != m_questions.size()) {
            why = "the oracle failed: " + text;
            return false;
        }
        return true;
    }

    const std::string& Text(size_t i) const { return m_answers[i]; }
    std::vector<double> Answer(size_t i) const { return Numbers(m_answers[i]); }

private:
    std::vector<std::string> m_questions;
    std::vector<std::string> m_answers;
};

#define RUN_ORACLE(oracle)                                                                                             \
    do {                                                                                                               \
        std::string why;                                                                                               \
        ASSERT_TRUE((oracle).Run(why)) << why;                                                                         \
    } while (0)

// n points of the circle (cx, cy, r) from angle `from` over `sweep`
// radians, each moved by normal noise of deviation `sigma` and rounded to
// whole pixels.
std::vector<Point> NoisyCircle(int n, double cx, double cy, double r, double sigma, unsigned seed, double from = 0,
    double sweep = 2 * std::numbers::pi)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    std::vector<Point> pts;
    for (int i = 0; i < n; ++i) {
        const double t = from + sweep * i / n;
        pts.push_back({vtmsur::RoundNearest(cx + r * std::cos(t) + (sigma > 0 ? noise(random) : 0)),
            vtmsur::RoundNearest(cy + r * std::sin(t) + (sigma > 0 ? noise(random) : 0))});
    }
    return pts;
}

// ---- Best-fit line ----------------------------------------------------

TEST(FitLine, ExactAnswers)
{
    const double kBig = 1e15;
    struct Case {
        const char* what;
        std::vector<Point> pts;
        double m, b; // kBig: a vertical line, b not checked
    } cases[] = {
        {"diagonal through the origin", {{0, 0}, {10, 10}, {20, 20}}, 1, 0},
        {"horizontal", {{3, 7}, {9, 7}, {40, 7}}, 0, 7},
        {"falling", {{0, 10}, {5, 5}, {10, 0}}, -1, 10},
        {"vertical", {{4, 0}, {4, 9}, {4, 30}}, kBig, 0},
        {"one point: the horizontal line through it", {{6, -3}}, 0, -3},
        {"coincident points", {{2, 5}, {2, 5}, {2, 5}}, 0, 5},
        // Moments below one pixel still give the direction of the points.
        {"two diagonal neighbours", {{0, 0}, {1, 1}}, 1, 0},
        {"two vertical neighbours", {{7, 0}, {7, 1}}, kBig, 0},
        {"slope one half, shifted origin", {{-100, 50}, {-98, 51}, {-96, 52}, {-94, 53}}, 0.5, 100},
    };
    for (const Case& c : cases) {
        double m = -99, b = -99;
        ASSERT_TRUE(vtmsur::FitLine(c.pts, m, b)) << c.what;
        if (c.m == kBig) {
            EXPECT_GT(std::fabs(m), kBig) << c.what;
        } else {
            EXPECT_NEAR(m, c.m, 1e-12) << c.what;
            EXPECT_NEAR(b, c.b, 1e-9) << c.what;
        }
    }
    double m = 0, b = 0;
    EXPECT_FALSE(vtmsur::FitLine({}, m, b)) << "no points";
}

TEST(FitLine, AgreesWithNumpy)
{
    // Points on exact lines (numpy polyfit), and noisy points, whose
    // orthogonal regression is the total least squares line (numpy SVD).
    std::vector<std::vector<Point>> exact, noisy;
    for (int slope10 : {-25, -5, 3, 10, 17}) {
        std::vector<Point> pts;
        for (int x = -30; x <= 60; x += 10)
            pts.push_back({x, 12 + slope10 * x / 10});
        exact.push_back(pts);
    }
    std::mt19937 random(80);
    std::normal_distribution<double> noise(0.0, 2.0);
    for (double slope : {-3.0, -0.4, 0.0, 0.7, 2.5}) {
        for (int n : {5, 50, 1000}) {
            std::vector<Point> pts;
            for (int i = 0; i < n; ++i) {
                const double x = 200.0 * i / n - 50;
                pts.push_back(
                    {vtmsur::RoundNearest(x + noise(random)), vtmsur::RoundNearest(40 + slope * x + noise(random))});
            }
            noisy.push_back(pts);
        }
    }
    Oracle oracle;
    std::vector<size_t> qe, qn;
    for (const auto& pts : exact)
        qe.push_back(oracle.Ask("polyfit" + Words(pts)));
    for (const auto& pts : noisy)
        qn.push_back(oracle.Ask("tls" + Words(pts)));
    RUN_ORACLE(oracle);
    for (size_t i = 0; i < exact.size(); ++i) {
        double m = 0, b = 0;
        ASSERT_TRUE(vtmsur::FitLine(exact[i], m, b));
        const std::vector<double> np = oracle.Answer(qe[i]);
        EXPECT_NEAR(m, np[0], 1e-9) << Show(exact[i]);
        EXPECT_NEAR(b, np[1], 1e-7) << Show(exact[i]);
    }
    for (size_t i = 0; i < noisy.size(); ++i) {
        double m = 0, b = 0;
        ASSERT_TRUE(vtmsur::FitLine(noisy[i], m, b));
        const std::vector<double> np = oracle.Answer(qn[i]);
        EXPECT_NEAR(m, np[0], 1e-9 * std::max(1.0, std::fabs(np[0]))) << noisy[i].size() << " points";
        EXPECT_NEAR(b, np[1], 1e-7 * std::max(1.0, std::fabs(np[1]))) << noisy[i].size() << " points";
    }
}

// ---- Feet of perpendiculars ---------------------------------------------

TEST(PerpendicularFoot, ExactAnswers)
{
    struct Case {
        Point p0, p1, p, foot;
    } cases[] = {
        {{0, 0}, {10, 0}, {3, 7}, {3, 0}}, {{0, 0}, {10, 10}, {0, 10}, {5, 5}}, {{0, 0}, {4, 2}, {1, 3}, {2, 1}},
        {{5, -4}, {5, 9}, {1, 2}, {5, 2}},    // vertical line
        {{0, 0}, {3, 1}, {0, 5}, {2, 1}},     // (1.5, 0.5) rounded away from zero
        {{0, 0}, {-3, 1}, {0, 5}, {-2, 1}},   // (-1.5, 0.5)
        {{0, 0}, {10, 0}, {25, -3}, {25, 0}}, // beyond the segment: the infinite line
        {{2, 2}, {2, 2}, {9, 4}, {2, 4}},     // one point: the vertical through it
        {{0, 0}, {10, 5}, {4, 2}, {4, 2}},    // a point on the line is its own foot
    };
    for (const Case& c : cases) {
        const Point f = vtmsur::PerpendicularFoot(c.p0, c.p1, c.p);
        EXPECT_EQ(f, c.foot) << Show(std::array {c.p0, c.p1, c.p}) << " gave " << Show(std::array {f});
    }
}

TEST(PerpendicularFoot, AgreesWithExactFractions)
{
    std::mt19937 random(81);
    std::uniform_int_distribution<int> coord(-500, 500);
    struct Case {
        Point p0, p1, p;
    };
    std::vector<Case> cases;
    while (cases.size() < 300) {
        const Case c = {{coord(random), coord(random)}, {coord(random), coord(random)}, {coord(random), coord(random)}};
        if (c.p0.x != c.p1.x)
            cases.push_back(c);
    }
    Oracle oracle;
    for (const Case& c : cases)
        oracle.Ask("foot" + Words(std::array {c.p0, c.p1, c.p}));
    RUN_ORACLE(oracle);
    int compared = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::vector<double> ex = oracle.Answer(i);
        if (ex[2] != 0)
            continue; // an exact half: double arithmetic may round either way
        const Point f = vtmsur::PerpendicularFoot(cases[i].p0, cases[i].p1, cases[i].p);
        // The rounding of the foot's x moves y by up to half the slope.
        const double r = double(cases[i].p1.y - cases[i].p0.y) / (cases[i].p1.x - cases[i].p0.x);
        EXPECT_EQ(f.x, int(ex[0])) << Show(std::array {cases[i].p0, cases[i].p1, cases[i].p});
        if (std::fabs(r) <= 1) {
            EXPECT_EQ(f.y, int(ex[1])) << Show(std::array {cases[i].p0, cases[i].p1, cases[i].p});
        }
        ++compared;
    }
    EXPECT_GT(compared, 250);
}

TEST(PerpendicularFootOnFit, ExactAnswers)
{
    struct Case {
        double m, b;
        Point p, foot;
    } cases[] = {
        {1, 0, {0, 10}, {5, 5}}, {-1, 10, {0, 0}, {5, 5}},
        {0.5, 2, {4, 14}, {8, 6}},                            // foot (8, 6): (4 + 0.5 * 12) / 1.25 = 8
        {0, 7, {3, -20}, {3, 7}},                             // horizontal fit: straight down on y = b
        {0, -2.5, {1, 9}, {1, -3}}, {2, 0, {5, 10}, {5, 10}}, // on the line
    };
    for (const Case& c : cases) {
        const Point f = vtmsur::PerpendicularFootOnFit(c.m, c.b, c.p);
        EXPECT_EQ(f, c.foot) << "m " << c.m << " b " << c.b << " p " << Show(std::array {c.p});
    }
}

TEST(PerpendicularFootOnFit, FeetOnFittedLines)
{
    // The fitted line of a vertical set has a slope of the order of 1e16;
    // its feet still lie on x = 4.  A fit of slope 1: the foot of (0, 10).
    struct Case {
        std::vector<Point> pts;
        Point p, foot;
    } cases[] = {
        {{{4, 0}, {4, 9}, {4, 30}}, {10, 7}, {4, 7}},
        {{{4, 0}, {4, 9}, {4, 30}}, {-3, -12}, {4, -12}},
        {{{0, 0}, {10, 10}, {20, 20}}, {0, 10}, {5, 5}},
        {{{0, 3}, {10, 3}}, {6, 40}, {6, 3}},
    };
    for (const Case& c : cases) {
        double m = 0, b = 0;
        ASSERT_TRUE(vtmsur::FitLine(c.pts, m, b));
        EXPECT_EQ(vtmsur::PerpendicularFootOnFit(m, b, c.p), c.foot)
            << Show(c.pts) << " from " << Show(std::array {c.p});
    }
}

// ---- Line intersection --------------------------------------------------

TEST(IntersectLines, ExactAnswers)
{
    struct Case {
        const char* what;
        std::array<Point, 4> lines;
        int result;
        Point at;
    } cases[] = {
        {"slopes 1 and -1", {{{0, 0}, {10, 10}, {0, 10}, {10, 0}}}, 1, {5, 5}},
        {"opposite slopes 2 and -2", {{{0, 0}, {1, 2}, {4, 0}, {3, 2}}}, 1, {2, 4}},
        {"crossing at the first point of the first line", {{{0, 0}, {10, 10}, {5, -10}, {-5, 10}}}, 1, {0, 0}},
        {"first line horizontal", {{{0, 3}, {10, 3}, {4, 0}, {6, 10}}}, 1, {5, 3}},
        {"second line horizontal", {{{4, 0}, {6, 10}, {0, 3}, {10, 3}}}, 1, {5, 3}},
        {"vertical and horizontal", {{{7, -5}, {7, 5}, {0, 2}, {10, 2}}}, 1, {7, 2}},
        {"vertical and sloped", {{{7, -5}, {7, 5}, {0, 0}, {1, 2}}}, 1, {7, 14}},
        {"sloped and vertical", {{{0, 0}, {1, 2}, {7, -5}, {7, 5}}}, 1, {7, 14}},
        {"parallel", {{{0, 0}, {10, 5}, {0, 3}, {10, 8}}}, 0, {0, 0}},
        {"the same line", {{{0, 0}, {10, 5}, {20, 10}, {30, 15}}}, 0, {0, 0}},
        {"two horizontals", {{{0, 0}, {10, 0}, {0, 3}, {10, 3}}}, 0, {0, 0}},
        {"two verticals", {{{1, 0}, {1, 10}, {4, 0}, {4, 10}}}, 0, {0, 0}},
        {"vertical and a line of one point", {{{1, 0}, {1, 10}, {4, 4}, {4, 4}}}, 0, {0, 0}},
        {"two lines of one point", {{{1, 1}, {1, 1}, {4, 4}, {4, 4}}}, 0, {0, 0}},
        {"a line of one point and a horizontal", {{{6, 6}, {6, 6}, {0, 2}, {10, 2}}}, 1, {6, 2}},
        {"rounded away from zero", {{{0, 0}, {2, 1}, {0, 1}, {2, 0}}}, 1, {1, 1}}, // (1, 0.5)
        {"negative, rounded away from zero", {{{0, 0}, {-2, -1}, {0, -1}, {-2, 0}}}, 1, {-1, -1}},
        {"nearly parallel, far away", {{{0, 0}, {1000000, 1}, {0, 1}, {999999, 2}}}, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        Point at = {-1, -1};
        const int r = vtmsur::IntersectLines(c.lines[0], c.lines[1], c.lines[2], c.lines[3], at);
        EXPECT_EQ(r, c.result) << c.what;
        EXPECT_EQ(at, c.at) << c.what << " gave " << Show(std::array {at});
    }
}

TEST(IntersectLines, AgreesWithExactFractions)
{
    std::mt19937 random(82);
    std::uniform_int_distribution<int> coord(-300, 300);
    std::vector<std::array<Point, 4>> cases;
    while (cases.size() < 300) {
        std::array<Point, 4> l;
        for (Point& p : l)
            p = {coord(random), coord(random)};
        if (l[0] != l[1] && l[2] != l[3])
            cases.push_back(l);
    }
    Oracle oracle;
    for (const auto& l : cases)
        oracle.Ask("cross" + Words(l));
    RUN_ORACLE(oracle);
    int compared = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& l = cases[i];
        Point at;
        const int r = vtmsur::IntersectLines(l[0], l[1], l[2], l[3], at);
        if (oracle.Text(i) == "none") {
            EXPECT_EQ(r, 0) << Show(l);
            continue;
        }
        const std::vector<double> ex = oracle.Answer(i);
        if (ex[2] != 0 || std::fabs(ex[0]) > 1e8 || std::fabs(ex[1]) > 1e8)
            continue; // an exact half, or far outside any image
        ASSERT_EQ(r, 1) << Show(l);
        EXPECT_NEAR(at.x, ex[0], 1) << Show(l);
        EXPECT_NEAR(at.y, ex[1], 1) << Show(l);
        compared += at.x == int(ex[0]) && at.y == int(ex[1]);
    }
    // Double arithmetic may miss a rounding boundary by a hair, rarely.
    EXPECT_GT(compared, 280);
}

// ---- Circles and arcs ---------------------------------------------------

TEST(CircleFrom3Points, ExactAnswersAndDegenerateTriples)
{
    struct Case {
        const char* what;
        std::array<Point, 3> p;
        int result;
        double cx, cy, r;
    } cases[] = {
        {"right angle at the origin", {{{0, 0}, {0, 10}, {10, 0}}}, 1, 5, 5, 5 * std::numbers::sqrt2},
        {"on the unit grid", {{{-5, 0}, {5, 0}, {0, 5}}}, 1, 0, 0, 5},
        {"3-4-5", {{{0, 0}, {6, 8}, {6, 0}}}, 1, 3, 4, 5},
        {"collinear", {{{0, 0}, {5, 5}, {10, 10}}}, 0, 0, 0, 0},
        {"collinear vertical", {{{2, 0}, {2, 5}, {2, 9}}}, 0, 0, 0, 0},
        {"first two coincide", {{{1, 1}, {1, 1}, {8, 3}}}, 0, 0, 0, 0},
        {"last two coincide", {{{1, 1}, {8, 3}, {8, 3}}}, 0, 0, 0, 0},
        {"all coincide", {{{4, 4}, {4, 4}, {4, 4}}}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::array<Point, 3> p = c.p;
        double cx = 0, cy = 0, r = 0;
        EXPECT_EQ(vtmsur::CircleFrom3Points(p, cx, cy, r), c.result) << c.what;
        if (c.result) {
            EXPECT_NEAR(cx, c.cx, 1e-12) << c.what;
            EXPECT_NEAR(cy, c.cy, 1e-12) << c.what;
            EXPECT_NEAR(r, c.r, 1e-12) << c.what;
        }
    }
    // A vertical first pair exchanges the second and the third point.
    std::array<Point, 3> p = {{{0, 0}, {0, 10}, {10, 0}}};
    double cx, cy, r;
    ASSERT_EQ(vtmsur::CircleFrom3Points(p, cx, cy, r), 1);
    EXPECT_EQ(p[1], (Point {10, 0}));
    EXPECT_EQ(p[2], (Point {0, 10}));
    EXPECT_NEAR(r, 7.071, 5e-4);
}

TEST(ArcAngles, DirectionFollowsTheMiddlePoint)
{
    const double pi = std::numbers::pi;
    struct Case {
        const char* what;
        Point s, m, e;
        double start, end, extent;
    } cases[] = {
        // Angles run clockwise on the screen from straight up (y down).
        {"top, right, bottom", {0, -10}, {10, 0}, {0, 10}, pi, 0, pi},
        {"top, left, bottom", {0, -10}, {-10, 0}, {0, 10}, 0, pi, pi},
        {"right to top through the upper right", {10, 0}, {7, -7}, {0, -10}, pi / 2, 0, pi / 2},
        {"right to top the long way", {10, 0}, {-10, 0}, {0, -10}, 0, pi / 2, 3 * pi / 2},
    };
    for (const Case& c : cases) {
        double start = -1, end = -1;
        const double extent = vtmsur::ArcAngles(c.s, c.m, c.e, 0, 0, start, end);
        EXPECT_NEAR(std::fmod(start, 2 * pi), c.start, 1e-12) << c.what;
        EXPECT_NEAR(std::fmod(end, 2 * pi), c.end, 1e-12) << c.what;
        EXPECT_NEAR(extent, c.extent, 1e-12) << c.what;
    }
}

TEST(ArcFrom3Points, LengthAndDegenerateTriples)
{
    Arc arc;
    double length = 0;
    ASSERT_TRUE(vtmsur::ArcFrom3Points({100, 90}, {110, 100}, {100, 110}, arc, length));
    EXPECT_NEAR(arc.cx, 100, 1e-12);
    EXPECT_NEAR(arc.cy, 100, 1e-12);
    EXPECT_NEAR(arc.r, 10, 1e-12);
    EXPECT_NEAR(length, 10 * std::numbers::pi, 1e-9);
    // A quarter from the right to the bottom, through (12, 16) on the way.
    ASSERT_TRUE(vtmsur::ArcFrom3Points({20, 0}, {12, 16}, {0, 20}, arc, length));
    EXPECT_NEAR(arc.r, 20, 1e-12);
    EXPECT_NEAR(arc.start, std::numbers::pi, 1e-12);
    EXPECT_NEAR(arc.end, std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(length, 10 * std::numbers::pi, 1e-9);
    EXPECT_FALSE(vtmsur::ArcFrom3Points({0, 0}, {1, 1}, {2, 2}, arc, length)) << "collinear";
    EXPECT_FALSE(vtmsur::ArcFrom3Points({3, 3}, {3, 3}, {3, 3}, arc, length)) << "coincident";
}

TEST(ArcToPolygon, PointsAlongTheArc)
{
    const double pi = std::numbers::pi;
    struct Case {
        const char* what;
        Arc arc;
        int n;
        double xs, ys;
        std::vector<Point> pts;
    } cases[] = {
        {"full circle, five points", {10, 50, 50, 2 * pi, 0}, 5, 1, 1,
            {{50, 40}, {40, 50}, {50, 60}, {60, 50}, {50, 40}}},
        {"half from the bottom up the right", {10, 0, 0, pi, 0}, 3, 1, 1, {{0, 10}, {10, 0}, {0, -10}}},
        {"end above start: the way through the top", {10, 0, 0, pi / 2, 3 * pi / 2}, 3, 1, 1,
            {{10, 0}, {0, -10}, {-10, 0}}},
        {"scaled per axis", {10, 50, 50, 2 * pi, 0}, 5, 2, 0.5, {{100, 20}, {80, 25}, {100, 30}, {120, 25}, {100, 20}}},
        {"radius 0: one point", {0, 7, 8, 2 * pi, 0}, 10, 1, 1, {{7, 8}}},
        {"two points", {10, 0, 0, pi, 0}, 2, 1, 1, {{0, 10}, {0, -10}}},
        {"one point asked", {10, 0, 0, pi, 0}, 1, 1, 1, {}},
        {"none asked", {10, 0, 0, pi, 0}, 0, 1, 1, {}},
    };
    for (const Case& c : cases) {
        std::vector<Point> out = {{99, 99}};
        EXPECT_EQ(vtmsur::ArcToPolygon(c.arc, c.n, c.xs, c.ys, out), int(c.pts.size())) << c.what;
        EXPECT_EQ(out, c.pts) << c.what << ": " << Show(out);
    }
}

TEST(IntersectCircleLine, PointsAndTangents)
{
    struct Case {
        const char* what;
        double cx, cy, r;
        Point p0, p1;
        std::vector<Point> pts;
    } cases[] = {
        {"through the centre", 0, 0, 5, {-10, 0}, {10, 0}, {{5, 0}, {-5, 0}}},
        {"beyond the segment", 0, 0, 5, {-10, 0}, {-8, 0}, {{5, 0}, {-5, 0}}},
        {"3-4-5 chord", 0, 0, 5, {-10, 3}, {10, 3}, {{4, 3}, {-4, 3}}},
        {"vertical", 2, 2, 3, {2, -10}, {2, -9}, {{2, 5}, {2, -1}}},
        {"tangent", 0, 0, 5, {-10, 5}, {10, 5}, {{0, 5}}},
        {"miss", 0, 0, 5, {-10, 6}, {10, 6}, {}},
        {"one point is no line", 0, 0, 5, {1, 1}, {1, 1}, {}},
        // Parameters are truncated toward zero: t = 0.7 of dx = 10 from -3 is 4.
        {"truncated toward zero", 0.5, 0, 4.5, {-3, 0}, {7, 0}, {{5, 0}, {-4, 0}}},
    };
    for (const Case& c : cases) {
        std::array<Point, 2> out = {{{-99, -99}, {-99, -99}}};
        const int n = vtmsur::IntersectCircleLine(c.cx, c.cy, c.r, c.p0, c.p1, out);
        ASSERT_EQ(n, int(c.pts.size())) << c.what;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(out[size_t(i)], c.pts[size_t(i)]) << c.what << ": " << Show(out);
    }
}

// ---- Combinations -------------------------------------------------------

TEST(Combinations, ColexicographicOrderAndCounts)
{
    const std::vector<std::array<int, 3>> expected = {
        {0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}, {0, 1, 4}, {0, 2, 4}, {1, 2, 4}, {0, 3, 4}, {1, 3, 4}, {2, 3, 4}};
    std::array<int, 3> index = {-1, 0, 0};
    std::vector<std::array<int, 3>> got;
    while (vtmsur::NextCombination(index, 5))
        got.push_back(index);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(vtmsur::BinomialCoefficient(3, 5), 10);

    struct Case {
        int k, n;
        int64_t count; // math.comb(n, k); 1 for k >= n
    } cases[] = {{3, 3, 1}, {1, 6, 6}, {2, 7, 21}, {3, 20, 1140}, {4, 21, 5985}, {5, 30, 142506}, {16, 34, 2203961430}};
    for (const Case& c : cases) {
        EXPECT_EQ(vtmsur::BinomialCoefficient(c.k, c.n), c.count) << c.k << " of " << c.n;
        if (c.count > 200000)
            continue;
        std::vector<int> idx(size_t(c.k), 0);
        idx[0] = -1;
        int64_t count = 0;
        std::vector<int> before;
        while (vtmsur::NextCombination(idx, c.n)) {
            for (size_t i = 0; i < idx.size(); ++i) {
                ASSERT_GE(idx[i], 0);
                ASSERT_LT(idx[i], c.n);
                if (i) {
                    ASSERT_LT(idx[i - 1], idx[i]);
                }
            }
            // Colexicographic: the reversed index lists rise.
            if (!before.empty()) {
                EXPECT_TRUE(std::lexicographical_compare(before.rbegin(), before.rend(), idx.rbegin(), idx.rend()));
            }
            before = idx;
            ++count;
        }
        EXPECT_EQ(count, c.count) << c.k << " of " << c.n;
    }
    std::array<int, 4> tooMany = {-1, 0, 0, 0};
    EXPECT_FALSE(vtmsur::NextCombination(tooMany, 3)) << "k above n";
    EXPECT_FALSE(vtmsur::NextCombination(std::span<int>(), 3)) << "k = 0";
}

// ---- Best-fit circle ----------------------------------------------------

TEST(FitCircle, DegenerateInput)
{
    struct Case {
        const char* what;
        std::vector<Point> pts;
    } cases[] = {
        {"no points", {}},
        {"one point", {{3, 3}}},
        {"two points", {{3, 3}, {8, 1}}},
        {"three collinear", {{0, 0}, {1, 1}, {2, 2}}},
        {"three coincident", {{5, 5}, {5, 5}, {5, 5}}},
        {"four collinear", {{0, 0}, {2, 1}, {4, 2}, {6, 3}}},
        {"ten coincident", std::vector<Point>(10, Point {7, 7})},
        {"twenty-five collinear", {}},
        {"thirty coincident", std::vector<Point>(30, Point {1, 2})},
    };
    for (int i = 0; i < 25; ++i)
        cases[7].pts.push_back({i, 3 * i - 4});
    for (const Case& c : cases) {
        double cx = -1, cy = -1, r = -1;
        EXPECT_FALSE(vtmsur::FitCircle(c.pts, cx, cy, r)) << c.what;
    }
}

TEST(FitCircle, TriplesFollowTheirRule)
{
    // Up to 20 points the fit is the weighted mean of the better half of
    // the triples' circles; the oracle computes the same rule with exact
    // fractions.  Four points use the best 2 of their 4 triples.
    std::vector<std::vector<Point>> sets = {
        {{0, 0}, {10, 0}, {0, 10}, {11, 11}},
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
        {{0, 0}, {1, 0}, {30, 2}, {5, 20}, {17, 9}},
        {{3, 3}, {3, 3}, {20, 4}, {9, 15}}, // a repeated point
        {{0, 0}, {5, 0}, {10, 0}, {4, 8}},  // one collinear triple
        NoisyCircle(12, 40, -20, 25, 1.5, 3, 0.3, 2.0),
        NoisyCircle(20, 0, 0, 60, 3, 4),
    };
    Oracle oracle;
    for (const auto& s : sets)
        oracle.Ask("triples" + Words(s));
    RUN_ORACLE(oracle);
    for (size_t i = 0; i < sets.size(); ++i) {
        double cx, cy, r;
        ASSERT_TRUE(vtmsur::FitCircle(sets[i], cx, cy, r)) << Show(sets[i]);
        const std::vector<double> ex = oracle.Answer(i);
        // The kept circles are 32-bit reals: a few of their units.
        const double tol = 1e-5 * std::max(1.0, std::fabs(ex[2]) + std::fabs(ex[0]) + std::fabs(ex[1]));
        EXPECT_NEAR(cx, ex[0], tol) << Show(sets[i]);
        EXPECT_NEAR(cy, ex[1], tol) << Show(sets[i]);
        EXPECT_NEAR(r, ex[2], tol) << Show(sets[i]);
    }
}

TEST(FitCircle, NoisyCirclesAgreeWithScikitImage)
{
    // scikit-image's CircleModel (0.19) is the algebraic least-squares fit
    // of all points.  Up to 20 points ours is the weighted mean of the
    // circles through the better-spread point triples: another estimate of
    // the same circle.  With noise of deviation s (here at most 1 pixel,
    // plus the rounding to pixels) each estimate's centre and radius stray
    // from the true circle by about s sqrt(2 / n), so their difference is
    // allowed 3.5 / sqrt(n) pixels: 1.57 for 5 points, 1.11 for 10, 0.78
    // for 20 (at most 1.06, 0.63 and 0.09 were seen over these sets).  Above
    // 20 points ours is the geometric least-squares fit, which scipy's
    // least_squares on the same residuals reproduces to 1e-6, and whose
    // difference from the algebraic fit on these full circles is a small
    // fraction of the noise (0.1 pixel allowed, at most 0.03 seen).
    struct Case {
        int n;
        double cx, cy, r, sigma, from, sweep;
    } cases[] = {
        {5, 100, 80, 40, 1, 0, 2 * std::numbers::pi},
        {10, 100, 80, 40, 1, 0, 2 * std::numbers::pi},
        {20, 100, 80, 40, 1, 0, 2 * std::numbers::pi},
        {10, -50, 30, 120, 1, 0.5, 3},
        {20, 300, 200, 15, 0.7, 0, 2 * std::numbers::pi},
        {21, 100, 80, 40, 1, 0, 2 * std::numbers::pi},
        {50, 100, 80, 40, 1, 0, 2 * std::numbers::pi},
        {50, 512, 384, 200, 2, 0, 2 * std::numbers::pi},
        {1000, 0, 0, 300, 1, 0, 2 * std::numbers::pi},
    };
    for (unsigned seed = 1; seed <= 5; ++seed) {
        Oracle oracle;
        std::vector<std::vector<Point>> sets;
        for (const Case& c : cases) {
            sets.push_back(NoisyCircle(c.n, c.cx, c.cy, c.r, c.sigma, seed * 100 + unsigned(c.n), c.from, c.sweep));
            oracle.Ask("circle" + Words(sets.back()));
            oracle.Ask("geomcircle" + Words(sets.back()));
        }
        RUN_ORACLE(oracle);
        for (size_t i = 0; i < sets.size(); ++i) {
            double cx, cy, r;
            ASSERT_TRUE(vtmsur::FitCircle(sets[i], cx, cy, r)) << cases[i].n << " points";
            const std::vector<double> sk = oracle.Answer(2 * i), geo = oracle.Answer(2 * i + 1);
            const double tol = cases[i].n <= vtmsur::kCircleTripleFitMaxPoints ? 3.5 / std::sqrt(cases[i].n) : 0.1;
            EXPECT_NEAR(cx, sk[0], tol) << cases[i].n << " points, seed " << seed;
            EXPECT_NEAR(cy, sk[1], tol) << cases[i].n << " points, seed " << seed;
            EXPECT_NEAR(r, sk[2], tol) << cases[i].n << " points, seed " << seed;
            if (cases[i].n > vtmsur::kCircleTripleFitMaxPoints) {
                EXPECT_NEAR(cx, geo[0], 1e-6) << cases[i].n << " points, seed " << seed;
                EXPECT_NEAR(cy, geo[1], 1e-6) << cases[i].n << " points, seed " << seed;
                EXPECT_NEAR(r, geo[2], 1e-6) << cases[i].n << " points, seed " << seed;
            }
        }
    }
}

TEST(FitCircle, MoreThanTwentyPointsGiveTheirCircle)
{
    // Regression: above 20 points the fit used to give no circle at all.
    for (int n : {21, 22, 40, 1000}) {
        const std::vector<Point> pts = NoisyCircle(n, 250, 150, 100, 0, 0);
        double cx = 0, cy = 0, r = 0;
        ASSERT_TRUE(vtmsur::FitCircle(pts, cx, cy, r)) << n << " points";
        // Rounding the points to pixels moves them by at most 0.71.
        EXPECT_NEAR(cx, 250, 0.2) << n;
        EXPECT_NEAR(cy, 150, 0.2) << n;
        EXPECT_NEAR(r, 100, 0.2) << n;
    }
}

TEST(FitArc, ArcFromFirstThroughMiddleToLast)
{
    const double pi = std::numbers::pi;
    // A quarter arc on the screen from the right (angle pi/2) down to the
    // bottom (angle pi), through the lower right.
    // The circle is the fit's (the triples' rule up to 20 points, the
    // geometric least squares above, both by the oracle).
    const std::vector<int> sizes = {3, 9, 30};
    std::vector<std::vector<Point>> sets;
    Oracle oracle;
    for (int n : sizes) {
        sets.push_back(NoisyCircle(n + 1, 0, 0, 200, 0, 0, 0, pi / 2 * (n + 1) / n));
        oracle.Ask((n + 1 <= vtmsur::kCircleTripleFitMaxPoints ? "triples" : "geomcircle") + Words(sets.back()));
    }
    RUN_ORACLE(oracle);
    for (size_t i = 0; i < sets.size(); ++i) {
        Arc arc;
        double length = 0;
        ASSERT_TRUE(vtmsur::FitArc(sets[i], arc, length)) << sizes[i];
        const std::vector<double> ex = oracle.Answer(i);
        EXPECT_NEAR(arc.cx, ex[0], 1e-4) << sizes[i];
        EXPECT_NEAR(arc.cy, ex[1], 1e-4) << sizes[i];
        EXPECT_NEAR(arc.r, ex[2], 1e-4) << sizes[i];
        // From the bottom (pi) back to the right (pi / 2), to within the
        // pixel rounding of the end points.
        EXPECT_NEAR(arc.start, pi, 0.01) << sizes[i];
        EXPECT_NEAR(arc.end, pi / 2, 0.01) << sizes[i];
        EXPECT_NEAR(length, (arc.start - arc.end) * arc.r, 1e-9) << sizes[i];
    }
    Arc arc;
    double length = 0;
    EXPECT_FALSE(vtmsur::FitArc(std::vector<Point> {{0, 0}, {1, 1}}, arc, length));
    EXPECT_FALSE(vtmsur::FitArc(std::vector<Point> {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, arc, length));
}

// ---- Pixel paths and sorting --------------------------------------------

TEST(PixelPath, SegmentsAgreeWithScikitImage)
{
    // Every octant, steep and shallow, ties at the half pixel, long ones.
    std::vector<std::array<Point, 2>> segments
        = {{{{0, 0}, {2, 1}}}, {{{2, 1}, {0, 0}}}, {{{0, 0}, {1, 2}}}, {{{0, 0}, {-7, 3}}}, {{{0, 0}, {-3, -7}}},
            {{{5, 5}, {9, -4}}}, {{{0, 0}, {1, 1}}}, {{{0, 0}, {1, 0}}}, {{{-20, 4}, {31, 17}}}, {{{3, 3}, {3, 3}}}};
    std::mt19937 random(83);
    std::uniform_int_distribution<int> coord(-60, 60);
    for (int i = 0; i < 60; ++i)
        segments.push_back({{{coord(random), coord(random)}, {coord(random), coord(random)}}});
    Oracle oracle;
    for (const auto& s : segments)
        oracle.Ask("line" + Words(s));
    RUN_ORACLE(oracle);
    for (size_t i = 0; i < segments.size(); ++i) {
        std::vector<Point> path;
        ASSERT_TRUE(vtmsur::PixelPath(segments[i], path));
        const std::vector<double> v = oracle.Answer(i);
        std::vector<Point> expected;
        for (size_t j = 0; j + 1 < v.size(); j += 2)
            expected.push_back({int(v[j]), int(v[j + 1])});
        EXPECT_EQ(path, expected) << Show(segments[i]);
    }
}

TEST(PixelPath, PolylinesInTheirDirection)
{
    struct Case {
        const char* what;
        std::vector<Point> polyline, path;
    } cases[] = {
        {"one point", {{4, 5}}, {{4, 5}}},
        {"right then down", {{0, 0}, {3, 0}, {3, 2}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}}},
        // Regression: an axis-parallel segment used to be listed from its
        // lower to its higher end and to repeat its start.
        {"leftwards", {{3, 0}, {0, 0}}, {{3, 0}, {2, 0}, {1, 0}, {0, 0}}},
        {"upwards after a step", {{0, 3}, {1, 2}, {1, 0}}, {{0, 3}, {1, 2}, {1, 1}, {1, 0}}},
        {"a repeated vertex", {{0, 0}, {0, 0}, {1, 1}}, {{0, 0}, {1, 1}}},
        {"closed square", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}},
            {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<Point> path;
        ASSERT_TRUE(vtmsur::PixelPath(c.polyline, path)) << c.what;
        EXPECT_EQ(path, c.path) << c.what << ": " << Show(path);
    }
    std::vector<Point> path = {{1, 1}};
    EXPECT_FALSE(vtmsur::PixelPath({}, path));
    EXPECT_TRUE(path.empty());
}

TEST(SortPoints, StableByEitherAxis)
{
    std::vector<Point> pts = {{3, 1}, {1, 9}, {3, 0}, {2, 2}, {1, 4}, {3, 5}};
    vtmsur::SortPointsByX(pts);
    EXPECT_EQ(pts, (std::vector<Point> {{1, 9}, {1, 4}, {2, 2}, {3, 1}, {3, 0}, {3, 5}}));
    pts = {{5, 2}, {1, 1}, {9, 2}, {0, 0}, {4, 1}, {7, 2}};
    vtmsur::SortPointsByY(pts);
    EXPECT_EQ(pts, (std::vector<Point> {{0, 0}, {1, 1}, {4, 1}, {5, 2}, {9, 2}, {7, 2}}));
    std::vector<Point> none;
    vtmsur::SortPointsByX(none);
    EXPECT_TRUE(none.empty());
}

// ---- Distances between curves ---------------------------------------------

TEST(CurveDistance, ParallelLinesAndEnds)
{
    const std::vector<Point> a = {{0, 0}, {20, 0}}, b = {{0, 10}, {20, 10}};
    std::optional<vtmsur::CurveDistanceResult> d = vtmsur::CurveDistance(a, b, {});
    ASSERT_TRUE(d);
    EXPECT_FLOAT_EQ(float(d->minimum), 10);
    EXPECT_FLOAT_EQ(float(d->maximum), 10);
    EXPECT_FLOAT_EQ(float(d->mean), 10);
    EXPECT_EQ(d->minFrom, (Point {0, 0}));
    EXPECT_EQ(d->minTo, (Point {0, 10}));

    // a runs past both ends of b: of the points of a whose nearest point is
    // an end of b only the nearest keeps it, so the overhang measures
    // nothing (the maximum would otherwise be |(0,0) - (5,10)| = 11.18).
    const std::vector<Point> shortB = {{5, 10}, {15, 10}};
    d = vtmsur::CurveDistance(a, shortB, {});
    ASSERT_TRUE(d);
    EXPECT_FLOAT_EQ(float(d->minimum), 10);
    EXPECT_FLOAT_EQ(float(d->maximum), 10);
    EXPECT_FLOAT_EQ(float(d->mean), 10);
    EXPECT_EQ(d->minFrom, (Point {5, 0}));

    // Calibrated: pixels 0.5 wide and 2 high.
    d = vtmsur::CurveDistance(a, b, {0.5, 2});
    ASSERT_TRUE(d);
    EXPECT_FLOAT_EQ(float(d->minimum), 20);
    EXPECT_FLOAT_EQ(float(d->maximum), 20);

    EXPECT_FALSE(vtmsur::CurveDistance({}, b, {}));
    EXPECT_FALSE(vtmsur::CurveDistance(a, {}, {}));
}

TEST(CurveDistance, LongCurvesAreThinned)
{
    // 301 x 301 pixel pairs are thinned to every second pixel; the
    // distance of parallel lines stays.
    const std::vector<Point> a = {{0, 0}, {300, 0}}, b = {{0, 7}, {300, 7}};
    std::optional<vtmsur::CurveDistanceResult> d = vtmsur::CurveDistance(a, b, {});
    ASSERT_TRUE(d);
    EXPECT_FLOAT_EQ(float(d->minimum), 7);
    EXPECT_FLOAT_EQ(float(d->maximum), 7);
    // One pixel against 40,001: thinning by 4 still keeps the one pixel.
    const std::vector<Point> dot = {{0, 0}}, wide = {{-20000, 10}, {20000, 10}};
    d = vtmsur::CurveDistance(dot, wide, {});
    ASSERT_TRUE(d);
    EXPECT_FLOAT_EQ(float(d->minimum), 10);
    EXPECT_EQ(d->minTo, (Point {0, 10}));
}

TEST(AxisDistance, DistancesAtEqualKeys)
{
    // b rises from (0, 5) to (20, 15): at equal x the vertical distances
    // from a (y = 0) are b's rows, which scikit-image's line gives.
    const std::vector<Point> a = {{0, 0}, {20, 0}}, b = {{0, 5}, {20, 15}};
    Oracle oracle;
    oracle.Ask("line" + Words(b));
    RUN_ORACLE(oracle);
    const std::vector<double> v = oracle.Answer(0);
    double sum = 0, lo = 1e9, hi = -1e9;
    for (size_t j = 0; j + 1 < v.size(); j += 2) {
        sum += v[j + 1];
        lo = std::min(lo, v[j + 1]);
        hi = std::max(hi, v[j + 1]);
    }
    const double mean = sum / double(v.size() / 2);
    std::optional<vtmsur::CurveDistanceResult> d = vtmsur::AxisDistance(a, b, 0, {0.5, 3});
    ASSERT_TRUE(d);
    EXPECT_DOUBLE_EQ(d->minimum, lo * 3);
    EXPECT_DOUBLE_EQ(d->maximum, hi * 3);
    EXPECT_NEAR(d->mean, mean * 3, 1e-12);
    EXPECT_EQ(d->minFrom, (Point {0, 0}));
    EXPECT_EQ(d->minTo, (Point {0, 5}));
    // The first x where b reaches its lowest row.
    size_t top = 0;
    while (v[top + 1] != hi)
        top += 2;
    EXPECT_EQ(d->maxFrom, (Point {int(v[top]), 0}));
    EXPECT_EQ(d->maxTo, (Point {int(v[top]), int(hi)}));

    // Along y: two vertical lines 4 apart, calibrated by the x size.
    d = vtmsur::AxisDistance(std::vector<Point> {{2, 0}, {2, 9}}, std::vector<Point> {{6, 3}, {6, 20}}, 1, {0.5, 3});
    ASSERT_TRUE(d);
    EXPECT_DOUBLE_EQ(d->minimum, 2);
    EXPECT_DOUBLE_EQ(d->maximum, 2);
    EXPECT_DOUBLE_EQ(d->mean, 2);
    EXPECT_EQ(d->minFrom, (Point {2, 3}));

    // No common key: no result.
    EXPECT_FALSE(vtmsur::AxisDistance(std::vector<Point> {{0, 0}, {5, 0}}, std::vector<Point> {{6, 3}, {9, 3}}, 0, {}));
}

TEST(Thickness, ModesAndBothWays)
{
    const std::vector<Point> a = {{0, 0}, {40, 0}}, b = {{10, 6}, {30, 6}};
    std::optional<vtmsur::CurveDistanceResult> t = vtmsur::Thickness(a, b, 0, {});
    ASSERT_TRUE(t);
    EXPECT_DOUBLE_EQ(t->minimum, 6);
    EXPECT_DOUBLE_EQ(t->maximum, 6);
    EXPECT_FALSE(vtmsur::Thickness(a, b, 1, {})) << "horizontal lines share no y";
    // Both ways: from a to b every kept point is 6 away; from b to a too.
    t = vtmsur::Thickness(a, b, 2, {});
    ASSERT_TRUE(t);
    EXPECT_FLOAT_EQ(float(t->minimum), 6);
    EXPECT_FLOAT_EQ(float(t->maximum), 6);
    EXPECT_FLOAT_EQ(float(t->mean), 6);
    // An L beside a line: the largest distance is found from the L's foot
    // (5, 8) to a, the smallest first from a to b; the mean is the mean of
    // both ways' means.
    const std::vector<Point> line = {{0, 0}, {10, 0}}, ell = {{0, 3}, {5, 3}, {5, 8}};
    t = vtmsur::Thickness(line, ell, 2, {});
    ASSERT_TRUE(t);
    EXPECT_FLOAT_EQ(float(t->minimum), 3);
    EXPECT_EQ(t->minFrom, (Point {0, 0}));
    EXPECT_EQ(t->minTo, (Point {0, 3}));
    EXPECT_FLOAT_EQ(float(t->maximum), 8);
    EXPECT_EQ(t->maxFrom, (Point {5, 8}));
    EXPECT_EQ(t->maxTo, (Point {5, 0}));
    const double lineToEll = (6 * 3 + std::sqrt(10.0) + std::sqrt(13.0) + std::sqrt(18.0) + 5 + std::sqrt(34.0)) / 11;
    const double ellToLine = (6 * 3 + 4 + 5 + 6 + 7 + 8) / 11.0;
    EXPECT_NEAR(t->mean, (lineToEll + ellToLine) / 2, 1e-6);
    EXPECT_FALSE(vtmsur::Thickness({}, line, 2, {}));
}

TEST(ScaleOf, PixelSizeOfTheCalibration)
{
    const vtmsur::PixelScale none = vtmsur::ScaleOf(nullptr);
    EXPECT_EQ(none.x, 1);
    EXPECT_EQ(none.y, 1);
    OPXCAL cal = OpxCalCreateSpatial();
    ASSERT_TRUE(cal);
    double x = 0.5, y = 2;
    ASSERT_EQ(OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 0, 0, &x), 0);
    ASSERT_EQ(OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 1, 0, &y), 0);
    const vtmsur::PixelScale s = vtmsur::ScaleOf(cal);
    EXPECT_EQ(s.x, 0.5);
    EXPECT_EQ(s.y, 2);
    OpxCalFreeSpatial(cal);
}

} // namespace

namespace {

// ---- Irregular points kept on an image ------------------------------------

class IrregularAoiPoints : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_image = CorImgCreate(64, 48, IMC_GRAY, 0);
        ASSERT_GE(m_image, 0);
    }
    void TearDown() override
    {
        // The main program owns the buffer and frees it with the image's
        // area of interest; here the test does.
        Point* stored = nullptr;
        if (CorImgGetData(m_image, vtmsur::kTagAoiPointBuffer, &stored) == 0 && stored)
            CorImgFreeMem(stored);
        CorImgFree(m_image);
    }
    CORIMG m_image = -1;
};

TEST_F(IrregularAoiPoints, StoredAndReadBack)
{
    std::vector<Point> got = {{9, 9}};
    EXPECT_FALSE(vtmsur::GetIrregularAoiPoints(m_image, got)) << "an image with none";
    EXPECT_TRUE(got.empty());

    const std::vector<Point> square = {{1, 1}, {20, 1}, {20, 30}, {1, 30}};
    ASSERT_EQ(vtmsur::SetIrregularAoiPoints(m_image, square), 4);
    // Process-local: the address is never written to a file.
    EXPECT_EQ(CorImgIsProcessLocalTag(m_image, vtmsur::kTagAoiPointBuffer, -1), 1);
    ASSERT_TRUE(vtmsur::GetIrregularAoiPoints(m_image, got));
    EXPECT_EQ(got, square);

    // A second set reuses the image's buffer.
    Point* first = nullptr;
    ASSERT_EQ(CorImgGetData(m_image, vtmsur::kTagAoiPointBuffer, &first), 0);
    const std::vector<Point> tri = {{5, 5}, {40, 5}, {20, 40}};
    ASSERT_EQ(vtmsur::SetIrregularAoiPoints(m_image, tri), 3);
    Point* second = nullptr;
    ASSERT_EQ(CorImgGetData(m_image, vtmsur::kTagAoiPointBuffer, &second), 0);
    EXPECT_EQ(first, second);
    ASSERT_TRUE(vtmsur::GetIrregularAoiPoints(m_image, got));
    EXPECT_EQ(got, tri);

    // One point is no outline; none clears the count.
    ASSERT_EQ(vtmsur::SetIrregularAoiPoints(m_image, std::vector<Point> {{3, 3}}), 1);
    EXPECT_FALSE(vtmsur::GetIrregularAoiPoints(m_image, got));
    ASSERT_EQ(vtmsur::SetIrregularAoiPoints(m_image, {}), 0);
    EXPECT_FALSE(vtmsur::GetIrregularAoiPoints(m_image, got));
}

TEST_F(IrregularAoiPoints, MoreThanTheBufferHoldsKeepsTheFirst)
{
    std::vector<Point> many;
    for (int i = 0; i < vtmsur::kAoiPointCapacity + 5; ++i)
        many.push_back({i % 64, i / 64});
    ASSERT_EQ(vtmsur::SetIrregularAoiPoints(m_image, many), vtmsur::kAoiPointCapacity);
    std::vector<Point> got;
    ASSERT_TRUE(vtmsur::GetIrregularAoiPoints(m_image, got));
    ASSERT_EQ(got.size(), size_t(vtmsur::kAoiPointCapacity));
    EXPECT_TRUE(std::equal(got.begin(), got.end(), many.begin()));
}

TEST_F(IrregularAoiPoints, OutlineOfTheActiveArea)
{
    std::vector<Point> got = {{1, 1}};
    EXPECT_FALSE(vtmsur::GetAoiOutline(m_image, got)) << "no area of interest";
    EXPECT_TRUE(got.empty());
    const std::vector<Point> polygon = {{2, 2}, {30, 4}, {25, 40}, {5, 33}};
    AOISHAPE shape = OpxAoiCreate(polygon.data(), LONG(polygon.size()), AOI_KIND_POLYGON);
    ASSERT_TRUE(shape);
    ASSERT_EQ(OpxAoiSetImageAoi(m_image, shape), 0);
    OpxAoiFree(shape);
    ASSERT_TRUE(vtmsur::GetAoiOutline(m_image, got));
    EXPECT_EQ(got, polygon);
    OpxAoiSetImageAoi(m_image, nullptr);
    EXPECT_FALSE(vtmsur::GetAoiOutline(m_image, got));
}

TEST(IrregularAoiPointsOfNoImage, RefusedWithoutHarm)
{
    std::vector<Point> got;
    EXPECT_FALSE(vtmsur::GetIrregularAoiPoints(-5, got));
    EXPECT_EQ(vtmsur::SetIrregularAoiPoints(-5, std::vector<Point> {{1, 1}, {2, 2}}), -1);
}

} // namespace
