// measmovebench: the measurement tool following a move, and making many
// features.
//
// In the same run and on one thread each:
//   - a parent line with 200 distances derived from it (to 200 points)
//     moved by a pixel: the tool's move rule (the line's values and every
//     distance's geometry and values) alone, and the same followed by the
//     redraw of the whole overlay into an offscreen bitmap.  Target: under
//     30 ms, and the redraw with the recomputation at most 2x the
//     recomputation alone;
//   - 10,000 lines made on a fresh overlay: each drawn object handed to the
//     creation rule (the feature made, added and labelled) beside creating
//     and adding the same overlay objects alone.  Target: at most 3x.
//   - on the user's path, a BASIC macro run headless in a fresh program
//     (VTWIN32 --headless -S FILE -M Main) making 10,000 lines with
//     VtMeasAdd, beside the same macro making 10,000 line objects of the
//     annotation tool (VtAnCreateObj and two VtAnMove each); the macros
//     time their loops with Timer (steps of 3.9 ms).
// The figures are in milliseconds: the first round (cold) beside the
// median, minimum and maximum of the rounds.
//
//   measmovebench [rounds]   (default 15)
#include "bench_setup.h"
#include "bench_stats.h"
#include "msrfilebench_macro.h"

#include "meastools.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kDependants = 200;
constexpr int kMany = 10000;

CkGraphObj* drawnLine(CkGraphOverlay* overlay, int x0, int y0, int x1, int y1)
{
    CkGraphObj* o = overlay->CreateObj(RUNTIME_CLASS(CkGraphObjLine), 0, TRUE);
    overlay->AddObj(o);
    o->MoveObjTo(CPoint(x0, y0), FALSE, FALSE);
    o->MoveHandleTo(2, CPoint(x1, y1), FALSE, FALSE);
    o->ModifyStyle(GOS_NOTIFY, 0);
    o->CreationDone(TRUE);
    o->ModifyStyle(0, GOS_NOTIFY);
    return o;
}

CkGraphObj* drawnPoint(CkGraphOverlay* overlay, int x, int y)
{
    CkGraphObj* o = overlay->CreateObj(RUNTIME_CLASS(CkGraphObjPoint), 0, TRUE);
    overlay->AddObj(o);
    o->MoveObjTo(CPoint(x, y), FALSE, FALSE);
    o->ModifyStyle(GOS_NOTIFY, 0);
    o->CreationDone(TRUE);
    o->ModifyStyle(0, GOS_NOTIFY);
    return o;
}

// A macro making kMany lines, one per pass of `body` (x, y its start), that
// prints the seconds its loop took.
std::string linesMacro(const std::string& body)
{
    return "Sub Main()\r\n"
           " Dim r As Long, i As Long, doc As Long, x As Long, y As Long, t As Double\r\n"
           " Dim pts(0 To 3) As Long\r\n"
           " doc = VtWsCreate(1024, 1024, 72, IMC_GRAY)\r\n"
           " t = Timer\r\n"
           " For i = 0 To "
        + std::to_string(kMany - 1) + "\r\n  x = i Mod 1000: y = i \\ 10\r\n" + body
        + " Next i\r\n"
          " Print \"seconds \" & CStr(Timer - t)\r\n"
          "End Sub\r\n";
}

// The loop's milliseconds of one headless run in a fresh process with
// fresh user folders below root; negative when the run failed.
double macroRun(const std::string& root, const std::string& script)
{
    std::istringstream in(benchmacro::run(root, script));
    std::string word;
    double seconds = -1;
    while (in >> word)
        if (word == "seconds" && !(in >> seconds))
            return -1;
    return seconds < 0 ? -1 : seconds * 1000.0;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 15;
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("measmovebench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, root);
    if (!frame)
        return 1;
    const CORIMG image = CorImgCreateEx(1024, 1024, 1, IMC_GRAY, 0);
    HWND view = image >= 0 ? OpenImageWindow(nullptr, image, nullptr, 0) : nullptr;
    vtmsur::tool().Enter(frame, nullptr);
    vtmsur::MeasurementTask* task = vtmsur::tool().task(true);
    vtmsur::ToolState* state = task ? task->state(true) : nullptr;
    CkGraphOverlay* overlay = state ? vtmsur::ActiveOverlay(*task, true) : nullptr;
    if (!view || !overlay) {
        std::fprintf(stderr, "measmovebench: no image window or no measurement overlay\n");
        return 1;
    }

    std::mt19937 random(20270101);
    std::uniform_int_distribution<int> coordinate(50, 970);
    state->currentTool = vtmsur::kKindLine;
    CkGraphObj* parentObject = drawnLine(overlay, 200, 500, 800, 520);
    vtmsur::MeasurementFeature* parent = vtmsur::CreationRule(*task, parentObject);
    int made = 0;
    for (int i = 0; i < kDependants && parent; ++i) {
        state->currentTool = vtmsur::kKindPoint;
        vtmsur::MeasurementFeature* p
            = vtmsur::CreationRule(*task, drawnPoint(overlay, coordinate(random), coordinate(random)));
        if (!p)
            break;
        state->currentTool = vtmsur::kKindDistance;
        state->collected = {parent->id, p->id};
        made += vtmsur::CreateDerived(*task, vtmsur::kKindDistance) ? 1 : 0;
    }
    if (made != kDependants) {
        std::fprintf(stderr, "measmovebench: %d of %d distances made\n", made, kDependants);
        return 1;
    }

    const double load = benchstats::loadAverage();
    std::printf("measmovebench: a line with %d distances, %d lines made, %d rounds, one thread, load %.2f\n",
        kDependants, kMany, rounds, load);
    std::printf("  %-52s %s\n", "", "ms median (min-max), first run as cold");

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 1024, 1024);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    int step = 0;
    auto move = [&] {
        const int d = (step++ % 2) ? -1 : 1;
        std::vector<CPoint> ends;
        parentObject->GetPointArray(ends);
        parentObject->MoveObjTo(CPoint(ends[0].x + d, ends[0].y + d), FALSE, FALSE);
        vtmsur::MovedRule(*task, parentObject, OVN_MOVED);
    };
    const std::vector<benchstats::Figure> moves = benchstats::timeInTurn(rounds, {move, [&] {
                                                                                      move();
                                                                                      overlay->Draw(dc, GOD_WINDOW);
                                                                                  }});
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    benchstats::printRow(52, "move rule: line + 200 distances recomputed", "1", moves[0]);
    benchstats::printRow(52, "move rule and offscreen redraw", "1", moves[1],
        benchstats::ratio(moves[1], moves[0]) + " of the recomputation (target 2x), target < 30 ms");

    // Making many features: each round on a fresh image's overlay.
    std::vector<CORIMG> images;
    auto freshOverlay = [&]() -> CkGraphOverlay* {
        const CORIMG fresh = CorImgCreateEx(1024, 1024, 1, IMC_GRAY, 0);
        if (fresh < 0 || !OpenImageWindow(nullptr, fresh, nullptr, 0))
            return nullptr;
        images.push_back(fresh);
        return vtmsur::ActiveOverlay(*task, true);
    };
    CkGraphOverlay* target = nullptr;
    bool allMade = true;
    const int creationRounds = std::max(2, rounds / 5);
    const std::vector<benchstats::Figure> creation = benchstats::timeInTurn(creationRounds,
        {[&] {
             state->currentTool = vtmsur::kKindLine;
             allMade = allMade && target;
             for (int i = 0; i < kMany && target; ++i) {
                 CkGraphObj* o = drawnLine(target, i % 1000, i / 10, i % 1000 + 20, i / 10 + 7);
                 allMade = vtmsur::CreationRule(*task, o) != nullptr && allMade;
             }
         },
            [&] {
                for (int i = 0; i < kMany && target; ++i)
                    drawnLine(target, i % 1000, i / 10, i % 1000 + 20, i / 10 + 7);
            }},
        {[&] { target = freshOverlay(); }, [&] { target = freshOverlay(); }});
    if (!allMade) {
        std::fprintf(stderr, "measmovebench: a feature was not made\n");
        return 1;
    }
    benchstats::printRow(52, "10,000 lines through the creation rule", "1", creation[0],
        benchstats::ratio(creation[0], creation[1]) + " of the objects alone (target 3x)");
    benchstats::printRow(52, "10,000 line objects created and added alone", "1", creation[1]);

    // The user's path: the same lines by macro, each round a fresh program.
    const std::string runs = root.root + "/macro";
    std::filesystem::create_directories(runs + "/runtime");
    std::filesystem::permissions(runs + "/runtime", std::filesystem::perms::owner_all);
    const std::string measScript = runs + "/meas.vtm", anotScript = runs + "/anot.vtm";
    std::ofstream(measScript, std::ios::binary)
        << linesMacro("  pts(0) = x: pts(1) = y: pts(2) = x + 20: pts(3) = y + 7\r\n"
                      "  r = VtMeasAdd(MEAS_LENGTH, 2, pts(0))\r\n");
    std::ofstream(anotScript, std::ios::binary)
        << linesMacro("  r = VtAnCreateObj(1): r = VtAnMove(1, x, y): r = VtAnMove(2, x + 20, y + 7)\r\n");
    bool ran = true;
    // The figures are the macros' own loop times, not the process's.
    std::vector<double> measMs, anotMs;
    double measCold = 0, anotCold = 0;
    for (int r = 0; r <= creationRounds && ran; ++r) {
        const double m = macroRun(runs, measScript), a = macroRun(runs, anotScript);
        ran = m >= 0 && a >= 0;
        if (r == 0) {
            measCold = m;
            anotCold = a;
        } else {
            measMs.push_back(m);
            anotMs.push_back(a);
        }
    }
    if (!ran) {
        std::fprintf(stderr, "measmovebench: a headless macro run failed\n");
        return 1;
    }
    benchstats::Figure measFigure = benchstats::figureOf(measMs), anotFigure = benchstats::figureOf(anotMs);
    measFigure.cold = measCold;
    anotFigure.cold = anotCold;
    benchstats::printRow(52, "10,000 VtMeasAdd lines by macro (fresh program)", "1", measFigure,
        benchstats::ratio(measFigure, anotFigure) + " of the annotation objects (target 3x)");
    benchstats::printRow(52, "10,000 annotation lines by macro (fresh program)", "1", anotFigure);

    for (CORIMG i : images)
        CorImgControl(i, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
    CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
    vtmsur::tool().dropTask();
    if (IsWindow(frame))
        delete appfw::Window::fromHandle(frame);
    SetMainWindow(nullptr);
    return 0;
}
