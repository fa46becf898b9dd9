// The mouse tools on an image window on a real X server (the display named
// by VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window
// manager: each tool creates its object (the select tool draws its rubber
// band) from mouse messages sent to the view, whose procedure forwards
// them to the overlay as a tool library's does.  Each result is read back
// with xwd, kept as overlay-screens/tool-*.png under the build's bin folder
// (or VT_SCREENSHOT_DIR) for a person to look at, and checked where the
// gesture says the object's pen must show.  Skipped when Xvfb, xwd,
// xwininfo or openbox is not installed.
#include "ksovr50.h"

#include "overlay_screen_fixture.h"

#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace toolscreen {

using ovrscreen::Shot;

constexpr int kZoom = 200;
constexpr int kMargin = ovrscreen::ImageWindow::kMargin;
constexpr COLORREF kPen = RGB(230, 0, 0);
constexpr uint32_t kPenPixel = 0xE60000;

// The view as a tool library makes it: paints the image and the overlay,
// and hands the mouse to the overlay.
LRESULT CALLBACK viewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const CPoint pt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    const UINT keys = static_cast<UINT>(wParam);
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        ovrscreen::paintView(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
        if (ovrscreen::shownView().overlay != nullptr && ovrscreen::shownView().overlay->OnLButtonDown(keys, pt))
            return 0;
        break;
    case WM_LBUTTONUP:
        if (ovrscreen::shownView().overlay != nullptr && ovrscreen::shownView().overlay->OnLButtonUp(keys, pt))
            return 0;
        break;
    case WM_MOUSEMOVE:
        if (ovrscreen::shownView().overlay != nullptr && ovrscreen::shownView().overlay->OnMouseMove(keys, pt))
            return 0;
        break;
    case WM_LBUTTONDBLCLK:
        if (ovrscreen::shownView().overlay != nullptr && ovrscreen::shownView().overlay->OnLButtonDblClk(keys, pt))
            return 0;
        break;
    case WM_SETCURSOR:
        if (ovrscreen::shownView().overlay != nullptr
            && ovrscreen::shownView().overlay->OnSetCursor(
                reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam)))
            return TRUE;
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The frame that holds the image at kZoom inside the margin.
RECT frameAtZoom()
{
    const int w = ovrscreen::kImageWidth * kZoom / 100, h = ovrscreen::kImageHeight * kZoom / 100;
    RECT outer {0, 0, w + 2 * kMargin, h + 2 * kMargin};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    return {60, 60, 60 + outer.right - outer.left, 60 + outer.bottom - outer.top};
}

class Scene : public ovrscreen::ImageWindow {
public:
    Scene()
        : ImageWindow("OvrToolScreen", "Image - tools", kZoom, frameAtZoom(),
            {kMargin, kMargin, kMargin + ovrscreen::kImageWidth * kZoom / 100,
                kMargin + ovrscreen::kImageHeight * kZoom / 100},
            viewProc, CS_DBLCLKS)
    {
        show();
        overlay->OnActivateView(TRUE);
        overlay->SetToolSelection();
    }

    // Image point p as the view's client point.
    static POINT client(POINT p) { return POINT {p.x * kZoom / 100, p.y * kZoom / 100}; }
    void send(UINT msg, POINT image, UINT keys)
    {
        const POINT c = client(image);
        SendMessage(view, msg, keys, MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
    }
    void press(POINT p) { send(WM_LBUTTONDOWN, p, MK_LBUTTON); }
    void drag(POINT p) { send(WM_MOUSEMOVE, p, MK_LBUTTON); }
    void hover(POINT p) { send(WM_MOUSEMOVE, p, 0); }
    void release(POINT p) { send(WM_LBUTTONUP, p, 0); }
    void click(POINT p)
    {
        press(p);
        release(p);
    }
    void doubleClick(POINT p)
    {
        click(p);
        send(WM_LBUTTONDBLCLK, p, MK_LBUTTON);
        release(p);
    }
    // A box gesture: press at a, drag through the middle to b, release.
    void dragBox(POINT a, POINT b)
    {
        hover(a);
        press(a);
        drag(POINT {(a.x + b.x) / 2, (a.y + b.y) / 2});
        drag(b);
        release(b);
    }
    // The class's default takes the test's pen, so the new object shows it.
    CkGraphObj* defaults(const CRuntimeClass* cls, int shape)
    {
        CkGraphObj* def = overlay->GetDefaultObj(cls, shape);
        def->SetPenColor(kPen);
        def->SetPenWidth(2);
        def->SetRectStyle(0);
        return def;
    }
    void paint()
    {
        InvalidateRect(view, nullptr, FALSE);
        UpdateWindow(view);
    }
};

std::string at(POINT p)
{
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

// The pen shows within two view pixels of each image point.
void expectPen(ovrscreen::Checks& check, const Shot& s, const std::string& what, std::initializer_list<POINT> points)
{
    for (POINT p : points) {
        const POINT c = Scene::client(p);
        check(s.anyNear(c.x, c.y, 2, kPenPixel), what + ": pen near image " + at(p));
    }
}

// The image shows at each image point (nothing drawn there).
void expectImage(ovrscreen::Checks& check, const Shot& s, const std::string& what, std::initializer_list<POINT> points)
{
    for (POINT p : points) {
        const POINT c = Scene::client(p);
        check(s.at(c.x, c.y) == ovrscreen::imageColourAt(c.x, c.y, kZoom), what + ": image at " + at(p));
    }
}

class ToolsOnX11 : public ovrscreen::XServerTest { };

// Runs in the child process: one picture per tool.
int runTools(const std::string& display)
{
    if (!ovrscreen::installOn(display))
        return 2;
    ovrscreen::Checks check;
    auto shoot = [&](Scene& scene, const std::string& name) {
        scene.paint();
        const Shot s = ovrscreen::takeShot(display, scene.frame, scene.view, name);
        check(s.read, name + " read back");
        return s;
    };
    // The box tool's classes: a press at (20, 20), a drag to (70, 50).
    struct Box {
        const char* name;
        const CRuntimeClass* cls;
    };
    const Box boxes[]
        = {{"tool-rectangle", RUNTIME_CLASS(CkGraphObjRect)}, {"tool-ellipse", RUNTIME_CLASS(CkGraphObjEllipse)},
            {"tool-line", RUNTIME_CLASS(CkGraphObjLine)}, {"tool-circle", RUNTIME_CLASS(CkGraphObjCircle2Point)}};
    for (const Box& box : boxes) {
        Scene scene;
        scene.defaults(box.cls, 0);
        scene.overlay->SetTool(box.cls, 0);
        scene.dragBox(POINT {20, 20}, POINT {70, 50});
        check(scene.overlay->GetObjCount(GO_ALL) == 1, std::string(box.name) + ": one object made");
        check(CkGraphTool::c_nTool == 2, std::string(box.name) + ": the tool stays");
        const Shot s = shoot(scene, box.name);
        if (!s.read)
            continue;
        const std::string n = box.name;
        // Points on the outlines clear of the selected object's handles.
        if (box.cls == RUNTIME_CLASS(CkGraphObjRect)) {
            expectPen(check, s, n, {{20, 27}, {70, 27}, {32, 20}, {32, 50}});
            expectImage(check, s, n, {{45, 35}, {10, 35}});
        } else if (box.cls == RUNTIME_CLASS(CkGraphObjEllipse)) {
            // Centre (45, 35), half axes 25 and 15: at 45 degrees about 17.7 and 10.6 from it.
            expectPen(check, s, n, {{63, 24}, {27, 24}, {63, 46}, {27, 46}});
            expectImage(check, s, n, {{45, 35}, {22, 22}});
        } else if (box.cls == RUNTIME_CLASS(CkGraphObjLine)) {
            expectPen(check, s, n, {{30, 26}, {45, 35}, {60, 44}});
            expectImage(check, s, n, {{45, 20}, {20, 50}});
        } else {
            // Centre (20, 20), rim (70, 50): radius sqrt(50^2 + 30^2), about 58.3.
            expectPen(check, s, n, {{20 + 58, 20}, {20, 20 + 58}});
            expectImage(check, s, n, {{40, 30}});
        }
    }
    {
        // The text tool: a box dragged, then the text typed in.
        Scene scene;
        CkGraphObj* def = scene.defaults(RUNTIME_CLASS(CkGraphObjText), 0);
        def->ModifyStyle(GOS_EDITPROPS, 0); // no property sheet to answer on the screen
        scene.overlay->SetTool(RUNTIME_CLASS(CkGraphObjText), 0);
        scene.dragBox(POINT {15, 15}, POINT {110, 45});
        auto* text = dynamic_cast<CkGraphObjText*>(scene.overlay->GetObjectA(GO_ALL, 0));
        check(text != nullptr, "tool-text: a text box made");
        if (text != nullptr) {
            text->SetText("Vistrel", TRUE);
            const Shot s = shoot(scene, "tool-text");
            if (s.read) {
                const CRect box(Scene::client(POINT {15, 15}), Scene::client(POINT {110, 45}));
                check(s.darkIn(box, 60) >= 20, "tool-text: dark text in the box");
            }
        }
    }
    {
        // The marker tool: a click places the marker, a drag moves it.
        Scene scene;
        auto* def = static_cast<CkGraphObjPoint*>(scene.defaults(RUNTIME_CLASS(CkGraphObjPoint), 0));
        def->AddElement(EK_CLEAR);
        def->AddElement(EK_SQUARE);
        def->AddElement(EK_DIAGCROSS);
        scene.overlay->SetTool(RUNTIME_CLASS(CkGraphObjPoint), 0);
        scene.dragBox(POINT {30, 30}, POINT {60, 40});
        CkGraphObj* mark = scene.overlay->GetObjectA(GO_ALL, 0);
        check(mark != nullptr && mark->GetPosition() == CPoint(60, 40), "tool-marker: the marker where the drag ended");
        const Shot s = shoot(scene, "tool-marker");
        if (s.read) {
            const POINT c = Scene::client(POINT {60, 40});
            check(s.anyNear(c.x + 5, c.y, 1, kPenPixel) && s.anyNear(c.x - 5, c.y, 1, kPenPixel),
                "tool-marker: the square's sides beside the position");
            check(s.anyNear(c.x + 3, c.y + 3, 1, kPenPixel), "tool-marker: the diagonal cross");
            const POINT start = Scene::client(POINT {30, 30});
            check(!s.anyNear(start.x, start.y, 4, kPenPixel), "tool-marker: nothing left at the press");
        }
    }
    // The polygon tool, open and closed: clicks at three points, a double click at the fourth.
    for (int closed = 0; closed < 2; ++closed) {
        Scene scene;
        auto* def = static_cast<CkGraphObjPoly*>(scene.defaults(RUNTIME_CLASS(CkGraphObjPoly), closed));
        def->SetConnect(closed ? TRUE : FALSE);
        scene.overlay->SetTool(RUNTIME_CLASS(CkGraphObjPoly), closed);
        const POINT pts[] = {{20, 20}, {90, 25}, {120, 80}, {30, 70}};
        for (int i = 0; i < 3; ++i) {
            scene.hover(pts[i]);
            scene.click(pts[i]);
        }
        scene.hover(pts[3]);
        scene.doubleClick(pts[3]);
        const std::string n = closed ? "tool-polygon" : "tool-polyline";
        auto* poly = dynamic_cast<CkGraphObjPoly*>(scene.overlay->GetObjectA(GO_ALL, 0));
        check(poly != nullptr && poly->GetVertexCount() == 4 && poly->IsCreationDone(), n + ": four vertices");
        const Shot s = shoot(scene, n);
        if (!s.read)
            continue;
        expectPen(check, s, n, {{55, 22}, {105, 52}, {75, 75}});
        if (closed)
            expectPen(check, s, n, {{25, 45}});
        else
            expectImage(check, s, n, {{25, 45}});
    }
    {
        // The select tool: a rubber band drawn over two rectangles, shown
        // while the button is down, then the two selected with their handles.
        Scene scene;
        scene.defaults(RUNTIME_CLASS(CkGraphObjRect), 0);
        scene.overlay->SetTool(RUNTIME_CLASS(CkGraphObjRect), 0);
        scene.dragBox(POINT {20, 20}, POINT {50, 40});
        scene.dragBox(POINT {70, 50}, POINT {100, 80});
        scene.overlay->SetToolSelection();
        scene.overlay->Deselect(nullptr);
        scene.paint();
        scene.hover(POINT {10, 10});
        scene.press(POINT {10, 10});
        scene.drag(POINT {60, 50});
        scene.drag(POINT {130, 90});
        const Shot band = ovrscreen::takeShot(display, scene.frame, scene.view, "tool-select-band");
        check(band.read, "tool-select-band read back");
        if (band.read) {
            // The focus rectangle inverts dotted pixels along the band's edges.
            const POINT c0 = Scene::client(POINT {10, 10}), c1 = Scene::client(POINT {130, 90});
            int changed = 0;
            for (int x = c0.x; x < c1.x; ++x)
                changed += band.at(x, c0.y) != ovrscreen::imageColourAt(x, c0.y, kZoom);
            check(changed > (c1.x - c0.x) / 4, "tool-select-band: the band's top edge shows");
        }
        scene.release(POINT {130, 90});
        check(scene.overlay->GetSelList().size() == 2, "tool-select: both rectangles selected");
        const Shot s = shoot(scene, "tool-select");
        if (s.read) {
            const POINT corner = Scene::client(POINT {100, 80});
            check(s.at(corner.x, corner.y) == 0xFFFFFF && s.at(corner.x + 3, corner.y) == 0x000000,
                "tool-select: the second rectangle's corner handle");
            // No trace of the band left.
            const POINT c0 = Scene::client(POINT {10, 10});
            check(s.at(c0.x + 30, c0.y) == ovrscreen::imageColourAt(c0.x + 30, c0.y, kZoom),
                "tool-select: the band erased");
        }
    }
    std::fflush(stderr);
    return check.failures == 0 ? 0 : 1;
}

TEST_F(ToolsOnX11, EachToolCreatesItsObjectFromMouseMessages)
{
    runInOwnProcess(runTools);
}

} // namespace toolscreen
