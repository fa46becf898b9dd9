// The overlay's objects on an image window on a real X server (the display
// named by VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window
// manager: a rectangle, an ellipse, a rounded rectangle, a line with its
// endings and a two-point circle over a grey image, at zoom 50, 100, 200
// and 300, selected with their handles and not, hidden and labelled,
// driven by code.  Each state of the window is read back with xwd, kept as
// overlay-screens/overlay-*.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at, and checked pixel by pixel
// where the geometry says each outline, fill, ending and handle must be.
// Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "ksovr50.h"

#include "overlay_screen_fixture.h"

#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using ovrscreen::Shot;

// A colour as the overlay takes it (COLORREF) and as xwd reads it back.
struct Colour {
    int r, g, b;
    COLORREF ref() const { return RGB(r, g, b); }
    uint32_t px() const { return static_cast<uint32_t>(r << 16 | g << 8 | b); }
};

const Colour kBoxPen {220, 0, 0};
const Colour kBoxFill {255, 200, 0};
const Colour kEllipsePen {0, 0, 230};
const Colour kRoundPen {0, 150, 0};
const Colour kRoundFill {170, 255, 170};
const Colour kLinePen {200, 0, 200};
const Colour kCirclePen {0, 190, 200};
const uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kYellow = 0xFFFF00;

// The geometry of the objects in image coordinates, as the test places them.
const POINT kBoxAt {10, 10}, kBoxSize {40, 25};
const POINT kEllipseAt {60, 10}, kEllipseSize {40, 30};
const POINT kRoundAt {110, 10}, kRoundSize {40, 30}, kRoundness {16, 16};
const POINT kLineFrom {10, 60}, kLineTo {70, 85};
const POINT kCircleCentre {115, 70}, kCircleRim {127, 86}; // radius 20

// The program's side: an image window (a frame with the view inside a
// small margin), its overlay and the five objects.
class Scene : public ovrscreen::ImageWindow {
public:
    Scene()
        : ImageWindow(
            "OvrScreen", "Image - overlay", 0, {60, 60, 260, 260}, {kMargin, kMargin, kMargin + 10, kMargin + 10})
    {
        makeObjects();
        setZoom(100);
        show();
    }

    // The overlay is the active view's and receives the tool input: the
    // only state in which it draws the handles of its selection.
    void activate(bool active)
    {
        overlay->OnActivateView(active ? TRUE : FALSE);
        if (active)
            overlay->SetToolSelection();
        redraw();
    }

    CkGraphObj* box = nullptr;
    CkGraphObj* ellipse = nullptr;
    CkGraphObjRRect* round = nullptr;
    CkGraphObj* line = nullptr;
    CkGraphObjCircle2Point* circle = nullptr;

private:
    template<typename T> T* add(POINT at, POINT second, int secondHandle, Colour pen, int rectStyle)
    {
        auto* obj = static_cast<T*>(overlay->CreateObj(RUNTIME_CLASS(T), 0, TRUE));
        overlay->AddObj(obj);
        obj->MoveObjTo(CPoint(at), FALSE, FALSE);
        obj->MoveHandleTo(secondHandle, CPoint(second), FALSE, FALSE);
        obj->SetPenColor(pen.ref());
        obj->SetRectStyle(rectStyle);
        return obj;
    }
    void makeObjects()
    {
        auto corner = [](POINT at, POINT size) { return POINT {at.x + size.x, at.y + size.y}; };
        box = add<CkGraphObjRect>(kBoxAt, corner(kBoxAt, kBoxSize), 5, kBoxPen, 1);
        box->SetBrushColor(kBoxFill.ref());
        ellipse = add<CkGraphObjEllipse>(kEllipseAt, corner(kEllipseAt, kEllipseSize), 5, kEllipsePen, 0);
        round = add<CkGraphObjRRect>(kRoundAt, corner(kRoundAt, kRoundSize), 5, kRoundPen, 1);
        round->SetBrushColor(kRoundFill.ref());
        round->SetRoundness(CPoint(kRoundness));
        line = add<CkGraphObjLine>(kLineFrom, kLineTo, 2, kLinePen, 0);
        line->SetPenWidth(2);
        line->SetLineEnding(0, GLE_DIAMOND);
        line->SetLineEnding(1, GLE_LONGARROW);
        circle = add<CkGraphObjCircle2Point>(kCircleCentre, kCircleRim, 2, kCirclePen, 0);
        circle->SetCircleType(C2P_CENTER_RIM);
        circle->ShowLine(TRUE);
        circle->SetLineEnding(0, GLE_NONE);
        circle->SetLineEnding(1, GLE_NONE);
    }
};

// An image point in view pixels at zoom z.
POINT inView(POINT p, int z)
{
    return POINT {p.x * z / 100, p.y * z / 100};
}

std::string where(const char* what, POINT p)
{
    return std::string(what) + " at view (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

// What the objects look like at zoom z, with or without the handles of
// the rounded rectangle and the line, which are selected.
void checkObjects(ovrscreen::Checks& check, const Shot& s, int z, bool handles)
{
    const std::string at = " (zoom " + std::to_string(z) + (handles ? ", handles)" : ", no handles)");
    auto expect = [&](POINT p, uint32_t colour, const char* what) {
        check(s.at(p.x, p.y) == colour,
            where(what, p) + " is " + ovrscreen::hex(s.at(p.x, p.y)) + ", wanted " + ovrscreen::hex(colour) + at);
    };
    auto expectNear = [&](POINT p, int radius, uint32_t colour, const char* what) {
        check(s.anyNear(p.x, p.y, radius, colour), where(what, p) + ": no " + ovrscreen::hex(colour) + " near" + at);
    };
    auto image = [&](POINT p, const char* what) { expect(p, ovrscreen::imageColourAt(p.x, p.y, z), what); };

    // The rectangle: a one-pixel outline on both corner pixels' rows and
    // columns (the right and bottom edges included), the fill inside, the
    // image just outside.
    const POINT b0 = inView(kBoxAt, z), b1 = inView(POINT {kBoxAt.x + kBoxSize.x, kBoxAt.y + kBoxSize.y}, z);
    const LONG bMidY = (b0.y + b1.y) / 2;
    expect(POINT {b0.x, bMidY}, kBoxPen.px(), "rectangle's left edge");
    expect(POINT {b1.x, bMidY}, kBoxPen.px(), "rectangle's right edge");
    expect(POINT {(b0.x + b1.x) / 2, b0.y}, kBoxPen.px(), "rectangle's top edge");
    expect(POINT {(b0.x + b1.x) / 2, b1.y}, kBoxPen.px(), "rectangle's bottom edge");
    expect(POINT {b0.x + 3, bMidY}, kBoxFill.px(), "rectangle's fill");
    expect(POINT {b1.x - 3, b1.y - 3}, kBoxFill.px(), "rectangle's fill");
    image(POINT {b0.x - 2, bMidY}, "image left of the rectangle");
    image(POINT {b1.x + 2, bMidY}, "image right of the rectangle");

    // The ellipse, outline only: the outline at its leftmost, rightmost
    // and top points, the image in its middle.
    const POINT e0 = inView(kEllipseAt, z),
                e1 = inView(POINT {kEllipseAt.x + kEllipseSize.x, kEllipseAt.y + kEllipseSize.y}, z);
    const POINT eMid {(e0.x + e1.x) / 2, (e0.y + e1.y) / 2};
    expectNear(POINT {e0.x, eMid.y}, 1, kEllipsePen.px(), "ellipse's leftmost point");
    expectNear(POINT {e1.x, eMid.y}, 1, kEllipsePen.px(), "ellipse's rightmost point");
    expectNear(POINT {eMid.x, e0.y}, 1, kEllipsePen.px(), "ellipse's top");
    image(eMid, "image in the ellipse");
    image(POINT {e0.x + 2, e0.y + 2}, "image in the ellipse's box outside the ellipse");

    // The rounded rectangle: straight edges and fill (its corners below).
    const POINT r0 = inView(kRoundAt, z), r1 = inView(POINT {kRoundAt.x + kRoundSize.x, kRoundAt.y + kRoundSize.y}, z);
    // Two thirds down and a third across: on the straight parts of the
    // edges, clear of the edge-middle handles.
    const LONG rEdgeY = r0.y + (r1.y - r0.y) * 2 / 3, rEdgeX = r0.x + (r1.x - r0.x) / 3;
    expect(POINT {r0.x, rEdgeY}, kRoundPen.px(), "rounded rectangle's left edge");
    expect(POINT {r1.x, rEdgeY}, kRoundPen.px(), "rounded rectangle's right edge");
    expect(POINT {rEdgeX, r0.y}, kRoundPen.px(), "rounded rectangle's top edge");
    expect(POINT {rEdgeX, r1.y}, kRoundPen.px(), "rounded rectangle's bottom edge");
    expect(POINT {r0.x + 5, rEdgeY}, kRoundFill.px(), "rounded rectangle's fill");

    // The line: the pen half way along it; the diamond (3 pixels, upright)
    // at its start; the long arrow head at its end, turned to point along
    // the line: a point 7 pixels back from the tip and 2 to the side lies
    // in the head, off the line.
    const POINT l0 = inView(kLineFrom, z), l1 = inView(kLineTo, z);
    expectNear(POINT {(l0.x + l1.x) / 2, (l0.y + l1.y) / 2}, 1, kLinePen.px(), "line's middle");
    image(POINT {l0.x - 4, l0.y - 4}, "image beside the start diamond");
    {
        const double dx = l0.x - l1.x, dy = l0.y - l1.y, len = std::hypot(dx, dy);
        const double ux = dx / len, uy = dy / len;
        const POINT head {static_cast<LONG>(std::lround(l1.x + 7 * ux - 2 * uy)),
            static_cast<LONG>(std::lround(l1.y + 7 * uy + 2 * ux))};
        expect(head, kLinePen.px(), "line's end arrow head");
        const POINT beside {static_cast<LONG>(std::lround(l1.x + 7 * ux - 9 * uy)),
            static_cast<LONG>(std::lround(l1.y + 7 * uy + 9 * ux))};
        image(beside, "image beside the end arrow head");
    }

    // The circle of radius 20 round its centre, outline only, with the
    // radius it was drawn from.
    const POINT c = inView(kCircleCentre, z);
    const LONG radius = 20 * z / 100;
    expectNear(POINT {c.x + radius, c.y}, 2, kCirclePen.px(), "circle's rightmost point");
    expectNear(POINT {c.x - radius, c.y}, 2, kCirclePen.px(), "circle's leftmost point");
    expectNear(POINT {c.x, c.y - radius}, 2, kCirclePen.px(), "circle's top");
    expectNear(POINT {c.x, c.y + radius}, 2, kCirclePen.px(), "circle's bottom");
    const POINT rim = inView(kCircleRim, z);
    expectNear(POINT {(c.x + rim.x) / 2, (c.y + rim.y) / 2}, 1, kCirclePen.px(), "circle's radius line");
    const POINT inside {c.x - radius / 2, c.y - radius / 4};
    image(inside, "image inside the circle");

    // Handles: 7 x 7 boxes, a black frame round a white inside, on the
    // rounded rectangle's corner and edge middles and on the line's ends;
    // the rounding handle a yellow diamond.  Without handles the objects'
    // own pixels show there.
    const POINT corner = r0;
    const POINT edge {(r0.x + r1.x) / 2, r1.y};
    const POINT roundHandle
        = inView(POINT {kRoundAt.x + kRoundSize.x - kRoundness.x / 2, kRoundAt.y + kRoundness.y / 2}, z);
    if (handles) {
        expect(POINT {corner.x - 3, corner.y}, kBlack, "corner handle's frame");
        expect(POINT {corner.x + 3, corner.y + 3}, kBlack, "corner handle's frame");
        expect(corner, kWhite, "corner handle's inside");
        expect(POINT {corner.x - 2, corner.y + 2}, kWhite, "corner handle's inside");
        image(POINT {corner.x - 4, corner.y}, "image outside the corner handle");
        expect(POINT {edge.x, edge.y + 3}, kBlack, "bottom middle handle's frame");
        expect(POINT {edge.x + 1, edge.y}, kWhite, "bottom middle handle's inside");
        expect(roundHandle, kYellow, "rounding handle's diamond");
        expect(POINT {roundHandle.x - 3, roundHandle.y}, kBlack, "rounding handle's diamond edge");
        expect(POINT {roundHandle.x - 3, roundHandle.y - 3}, kRoundFill.px(), "fill beside the rounding diamond");
        for (POINT end : {l0, l1}) {
            expect(POINT {end.x + 3, end.y}, kBlack, "line end handle's frame");
            expect(end, kWhite, "line end handle's inside");
        }
        // Objects not selected carry no handles.
        expect(b0, kBoxPen.px(), "unselected rectangle's corner");
        expect(POINT {b0.x - 3, b0.y}, ovrscreen::imageColourAt(b0.x - 3, b0.y, z), "beside the rectangle's corner");
    } else {
        image(corner, "image in the rounded rectangle's corner");
        expect(POINT {edge.x, edge.y + 3}, ovrscreen::imageColourAt(edge.x, edge.y + 3, z), "image below the edge");
        expect(roundHandle, kRoundFill.px(), "rounded rectangle's fill under the rounding handle");
        expect(l1, kLinePen.px(), "line's end arrow tip");
        // The box's corners are cut off by the rounding (handles sit there
        // when selected); a pixel in from the corner is outside the arc
        // once the rounding is 8 pixels or more.
        if (kRoundness.x * z / 100 >= 8)
            image(POINT {r1.x - 1, r1.y - 1}, "image in the rounded rectangle's cut-off corner");
        // The start diamond lies under the handle when there is one.
        expect(POINT {l0.x - 2, l0.y}, kLinePen.px(), "line's start diamond");
        expect(POINT {l0.x, l0.y - 2}, kLinePen.px(), "line's start diamond");
    }
}

class OverlayOnX11 : public ovrscreen::XServerTest { };

// Runs in the child process: the pictures at zoom 50, 100 and 300 with
// and without the selection, and the selection of an inactive view.  At
// zoom 50 the 7-pixel handles cover most of the small objects, so that
// picture is only kept, not checked.
int runZoomsAndSelection(const std::string& display)
{
    if (!ovrscreen::installOn(display))
        return 2;
    ovrscreen::Checks check;
    {
        Scene scene;
        scene.overlay->Select(scene.round, FALSE);
        scene.overlay->Select(scene.line, TRUE);
        check(scene.overlay->GetSelList().size() == 2, "two objects selected");
        for (int z : {50, 100, 300}) {
            scene.setZoom(z);
            const std::string name = "overlay-zoom" + std::to_string(z);
            scene.activate(true);
            const Shot selected = ovrscreen::takeShot(display, scene.frame, scene.view, name);
            check(selected.read, name + " read back");
            if (selected.read && z >= 100)
                checkObjects(check, selected, z, true);
            // The same selection on a view that is not the active one.
            scene.activate(false);
            const Shot inactive = ovrscreen::takeShot(display, scene.frame, scene.view, name + "-inactive");
            check(inactive.read, name + "-inactive read back");
            if (inactive.read)
                checkObjects(check, inactive, z, false);
            scene.activate(true);
            scene.overlay->Deselect(nullptr);
            scene.redraw();
            const Shot plain = ovrscreen::takeShot(display, scene.frame, scene.view, name + "-unselected");
            check(plain.read, name + "-unselected read back");
            if (plain.read)
                checkObjects(check, plain, z, false);
            scene.overlay->Select(scene.round, FALSE);
            scene.overlay->Select(scene.line, TRUE);
        }
    }
    std::fflush(stderr);
    return check.failures == 0 ? 0 : 1;
}

TEST_F(OverlayOnX11, ObjectsAtZoom50To300WithAndWithoutSelection)
{
    runInOwnProcess(runZoomsAndSelection);
}

// Runs in the child process: at zoom 200 the ellipse hidden and the
// rectangle labelled with its id below and right of its second corner.
int runHiddenAndLabelled(const std::string& display)
{
    if (!ovrscreen::installOn(display))
        return 2;
    ovrscreen::Checks check;
    {
        Scene scene;
        const int z = 200;
        scene.setZoom(z);
        scene.ellipse->ModifyStyle(GOS_VISIBLE, 0);
        scene.box->ModifyStyle(0, GOS_LABEL_BOTTOMRIGHT);
        CkGraphObjText* label = scene.box->GetLabelObj();
        check(label != nullptr, "the rectangle has a label");
        if (label != nullptr) {
            label->ModifyStyle(0, GOS_VISIBLE);
            scene.box->RepositionLabel();
        }
        scene.overlay->Select(scene.box, FALSE);
        scene.activate(true);
        const Shot s = ovrscreen::takeShot(display, scene.frame, scene.view, "overlay-zoom200-hidden-labelled");
        check(s.read, "read back");
        if (s.read) {
            // Nothing of the ellipse: the image all round its outline.
            const POINT e0 = inView(kEllipseAt, z),
                        e1 = inView(POINT {kEllipseAt.x + kEllipseSize.x, kEllipseAt.y + kEllipseSize.y}, z);
            const LONG midX = (e0.x + e1.x) / 2, midY = (e0.y + e1.y) / 2;
            for (POINT p : {POINT {e0.x, midY}, POINT {e1.x, midY}, POINT {midX, e0.y}, POINT {midX, e1.y}})
                check(!s.anyNear(p.x, p.y, 3, kEllipsePen.px()), where("hidden ellipse's outline", p));
            // The rectangle at zoom 200 with its corner handles.
            const POINT b0 = inView(kBoxAt, z), b1 = inView(POINT {kBoxAt.x + kBoxSize.x, kBoxAt.y + kBoxSize.y}, z);
            // A quarter down: clear of the edge-middle handles.
            const LONG quarter = b0.y + (b1.y - b0.y) / 4;
            check(s.at(b0.x, quarter) == kBoxPen.px(), "rectangle's left edge at zoom 200");
            check(s.at(b1.x, quarter) == kBoxPen.px(), "rectangle's right edge at zoom 200");
            check(s.at(b1.x + 1, quarter) == ovrscreen::imageColourAt(b1.x + 1, quarter, z), "image right of it");
            check(s.at(b1.x, b1.y) == kWhite && s.at(b1.x + 3, b1.y) == kBlack, "rectangle's handle 5");
            // The label: the id in dark text below and right of the
            // corner, in its own box.
            if (label != nullptr) {
                CRect r = label->GetBoundRect();
                r.NormalizeRect();
                scene.overlay->DocToClient(r, GOD_WINDOW);
                std::fprintf(stderr, "label '%s' at view (%ld, %ld, %ld, %ld)\n", label->GetText().c_str(),
                    static_cast<long>(r.left), static_cast<long>(r.top), static_cast<long>(r.right),
                    static_cast<long>(r.bottom));
                check(label->GetText() == std::to_string(scene.box->GetID()), "the label shows the id");
                check(r.left > b1.x && r.top > b1.y, "the label lies below and right of the corner");
                check(s.darkIn(r, 40) >= 4, "dark text in the label's box");
            }
            // The other objects as before.
            const POINT l0 = inView(kLineFrom, z), l1 = inView(kLineTo, z);
            check(s.anyNear((l0.x + l1.x) / 2, (l0.y + l1.y) / 2, 1, kLinePen.px()), "line's middle at zoom 200");
            const POINT c = inView(kCircleCentre, z);
            check(s.anyNear(c.x + 40, c.y, 2, kCirclePen.px()), "circle's rightmost point at zoom 200");
        }
    }
    std::fflush(stderr);
    return check.failures == 0 ? 0 : 1;
}

TEST_F(OverlayOnX11, HiddenAndLabelledObjectsAtZoom200)
{
    runInOwnProcess(runHiddenAndLabelled);
}

} // namespace
