// Dragging a selection of 1,000 overlay objects (rectangles, ellipses,
// rounded rectangles, lines, two-point circles; pens 1-3 wide) spread over
// a 4096 x 4096 view at zoom 100, on the window layer's offscreen surface
// (headless), beside, in the same run and the same rounds:
//   step    one step of the drag as the user makes it: the select tool's
//           OnMouseMove (each object moved one pixel, its old and new
//           places invalidated, 206 sent for each), then the view painted
//           (WM_PAINT: the invalidated area cleared and the overlay drawn
//           into it)
//   full    the whole view painted once with all 1,000 objects
//   floor   the least a step must do to the pixels: the 1,000 rectangles
//           the moved objects cover filled once each, no object drawn
// and the step's two halves apart (the tool's move alone, the repaint of
// what one move invalidated alone), which tell where a slow step loses.
// A step must stay under 33 ms for the drag to follow the mouse at 30
// frames a second.  Everything runs on the calling thread, as the window
// procedures do.
#include "bench_stats.h"

#include "ksovr50.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 4096;
constexpr int kObjects = 1000;

CkGraphOverlay* g_overlay = nullptr;

LRESULT CALLBACK viewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_ERASEBKGND)
        return 1;
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        if (g_overlay != nullptr)
            g_overlay->Draw(dc, GOD_WINDOW);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

std::unique_ptr<CkGraphOverlay> overlayOf(HWND view)
{
    auto overlay = std::make_unique<CkGraphOverlay>("OVR=9003", nullptr);
    overlay->OnInitialUpdate(view, &PfxPointConvert); // zoom 100: image and view pixels agree
    const CRuntimeClass* classes[] = {RUNTIME_CLASS(CkGraphObjRect), RUNTIME_CLASS(CkGraphObjEllipse),
        RUNTIME_CLASS(CkGraphObjRRect), RUNTIME_CLASS(CkGraphObjLine), RUNTIME_CLASS(CkGraphObjCircle2Point)};
    std::mt19937 rng(4242);
    auto uni = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    for (int i = 0; i < kObjects; ++i) {
        CkGraphObj* obj = overlay->CreateObj(classes[i % 5], 0, FALSE);
        overlay->AddObj(obj);
        const int x = uni(200, kSide - 200), y = uni(200, kSide - 200);
        obj->MoveObjTo(CPoint(x, y), FALSE, FALSE);
        const int reach = i % 5 == 4 ? 40 : 128;
        obj->MoveHandleTo(obj->GetDefaultDragHandle(), CPoint(x + uni(8, reach), y + uni(8, reach)), FALSE, FALSE);
        obj->SetPenWidth(uni(1, 3));
        obj->CreationDone(TRUE);
    }
    return overlay;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    WNDCLASS wc {};
    wc.lpfnWndProc = viewProc;
    wc.lpszClassName = "OverlayDragBenchView";
    RegisterClass(&wc);
    HWND view = CreateWindowEx(
        0, "OverlayDragBenchView", "", WS_POPUP | WS_VISIBLE, 0, 0, kSide, kSide, nullptr, nullptr, nullptr, nullptr);
    RECT client {};
    GetClientRect(view, &client);
    const std::unique_ptr<CkGraphOverlay> overlay = overlayOf(view);
    g_overlay = overlay.get();
    overlay->OnActivateView(TRUE);
    overlay->SetToolSelection();
    std::vector<CkGraphObj*> objects;
    for (CkGraphObj* obj : overlay->GetObjList())
        if (!obj->IsCategory(CAT_SYSTEM)) {
            objects.push_back(obj);
            overlay->Select(obj, TRUE);
        }
    InvalidateRect(view, nullptr, FALSE);
    UpdateWindow(view);

    // The press on the first object's corner starts a move of the selection.
    const CPoint grip = objects.front()->GetHandlePoint(1);
    overlay->OnLButtonDown(MK_LBUTTON, grip);
    if (CkGraphTool::c_nSelectMode != 2 || overlay->GetSelList().size() != objects.size()) {
        std::fprintf(stderr, "the press did not start a move of the %zu objects\n", objects.size());
        return 1;
    }
    // Steps go one pixel right and back, so every round moves the same objects over the same ground.
    bool right = true;
    auto step = [&] {
        const CPoint to(grip.x + (right ? 1 : 0), grip.y);
        right = !right;
        overlay->OnMouseMove(MK_LBUTTON, to);
        UpdateWindow(view);
    };
    // The two halves of a step apart: the tool's move (its invalidations
    // thrown away) and the repaint of what a move invalidated.
    auto moveOnly = [&] {
        const CPoint to(grip.x + (right ? 1 : 0), grip.y);
        right = !right;
        overlay->OnMouseMove(MK_LBUTTON, to);
    };
    auto dropPaint = [&] { ValidateRect(view, nullptr); };
    auto paintOnly = [&] { UpdateWindow(view); };
    auto full = [&] {
        InvalidateRect(view, nullptr, FALSE);
        UpdateWindow(view);
    };
    std::vector<RECT> covered;
    for (CkGraphObj* obj : objects) {
        CRect r = obj->GetBoundRect();
        r.NormalizeRect();
        r.InflateRect(obj->GetPenWidth() / 2 + 5, obj->GetPenWidth() / 2 + 5);
        covered.push_back(r);
    }
    auto floor = [&] {
        HDC dc = GetDC(view);
        HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        for (const RECT& r : covered)
            FillRect(dc, &r, white);
        ReleaseDC(view, dc);
    };

    std::vector<benchstats::Figure> f = benchstats::timeInTurn(
        rounds, {step, full, floor, moveOnly, paintOnly}, {nullptr, nullptr, nullptr, dropPaint, moveOnly});
    overlay->OnLButtonUp(0, grip);

    std::printf("overlay drag: one move step of %zu selected objects (select tool OnMouseMove, then WM_PAINT of the "
                "invalidated area) on a %ld x %ld offscreen view at zoom 100; threads: 1; times in ms, median "
                "(min-max) of %d rounds, cold = first run\n",
        objects.size(), static_cast<long>(client.right), static_cast<long>(client.bottom), rounds);
    std::printf("%-52s %-26s %9s %7s\n", "case", "time", "cold", "ratio");
    std::printf("%-52s %-26s %9.3f %7s\n", "step: move 1,000 objects one pixel and repaint",
        benchstats::show(f[0], 3).c_str(), f[0].cold, benchstats::ratio(f[0], f[2]).c_str());
    std::printf("%-52s %-26s %9.3f %7s\n", "full: paint the whole view once", benchstats::show(f[1], 3).c_str(),
        f[1].cold, benchstats::ratio(f[1], f[2]).c_str());
    std::printf("%-52s %-26s %9.3f %7s\n", "floor: fill the 1,000 covered rectangles",
        benchstats::show(f[2], 3).c_str(), f[2].cold, "1.00x");
    std::printf("%-52s %-26s %9.3f %7s\n", "  its move: OnMouseMove alone", benchstats::show(f[3], 3).c_str(),
        f[3].cold, benchstats::ratio(f[3], f[2]).c_str());
    std::printf("%-52s %-26s %9.3f %7s\n", "  its repaint: WM_PAINT of what one move invalidated",
        benchstats::show(f[4], 3).c_str(), f[4].cold, benchstats::ratio(f[4], f[2]).c_str());
    std::printf("steps per second at the median: %.1f (a step under 33 ms gives 30)\n",
        f[0].median > 0 ? 1000.0 / f[0].median : 0.0);
    g_overlay = nullptr;
    DestroyWindow(view);
    return 0;
}
