// The text box, markers and polygons on an image window on a real X server
// (the display named by VT_SCREEN_DISPLAY, else an Xvfb of the test's own)
// with a window manager: a word-wrapped text over the image, markers of six
// kinds, an open polyline and a closed polygon, at zoom 100 and 200.  Each
// picture is kept as overlay-screens/objects-*.png under the build's bin
// folder (or VT_SCREENSHOT_DIR) and checked where the geometry says each
// outline, fill and row of text must be.  Skipped when Xvfb, xwd, xwininfo
// or openbox is not installed.
#include "ksovr50.h"

#include "overlay_screen_fixture.h"

#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace objx11 {

using ovrscreen::Shot;

// The same colour in two byte orders. ref() gives the drawing calls a COLORREF with red in the low
// byte, px() gives 0xRRGGBB as Shot::at returns it. For kMarkPen they are 0x0000DC and 0xDC0000,
// so mixing them up swaps red and blue.
struct Colour {
    int r, g, b;
    COLORREF ref() const { return RGB(r, g, b); }
    uint32_t px() const { return static_cast<uint32_t>(r << 16 | g << 8 | b); }
};

// The image is pure grey (equal channels) and each of these colours has unequal ones, so no image
// pixel can pass for an outline or a fill. Keep that true when changing a colour.
const Colour kMarkPen {220, 0, 0};
const Colour kMarkFill {255, 200, 0};
const Colour kTracePen {0, 0, 230};
const Colour kAreaPen {0, 150, 0};
const Colour kAreaFill {170, 255, 170};

// Image coordinates.
const POINT kTextAt {4, 4}, kTextSize {72, 44};
const char kText[] = "Markers and polygons drawn over the image";
const POINT kTrace[] = {{6, 56}, {26, 94}, {46, 56}, {66, 94}};
const POINT kArea[] = {{86, 6}, {154, 6}, {120, 38}};
constexpr int kMarkY = 82;
struct MarkPlace {
    int kind;
    int x;
};
const MarkPlace kMarks[]
    = {{EK_CIRCLE, 80}, {EK_DIAGCROSS, 94}, {EK_SQUARE, 108}, {EK_DIAMOND, 122}, {EK_TRIANGLEUP, 136}, {EK_STAR, 150}};

// Passes zoom 0 to the base, so the small view rectangle given here is only provisional:
// setZoom(100) resizes the view to 160 x 100 and the frame around it.
class ObjectsScene : public ovrscreen::ImageWindow {
public:
    ObjectsScene()
        : ImageWindow("OvrObjects", "Image - text, markers, polygons", 0, {60, 60, 260, 260},
            {kMargin, kMargin, kMargin + 10, kMargin + 10})
    {
        makeObjects();
        setZoom(100);
        show();
    }

    CkGraphObjText* text = nullptr;

private:
    // The static_cast holds because CreateObj gets the runtime class of the same T.
    template<typename T> T* create()
    {
        auto* obj = static_cast<T*>(overlay->CreateObj(RUNTIME_CLASS(T), 0, TRUE));
        overlay->AddObj(obj);
        return obj;
    }
    void makeObjects()
    {
        text = create<CkGraphObjText>();
        text->MoveObjTo(CPoint(kTextAt), FALSE, FALSE);
        // Puts handle 5 at (4 + 72, 4 + 44) = (76, 48), the corner opposite kTextAt. The text
        // checks derive the box from the same two constants.
        text->MoveHandleTo(5, CPoint(kTextAt.x + kTextSize.x, kTextAt.y + kTextSize.y), FALSE, FALSE);
        text->SetRectStyle(0); // transparent
        // The object fills lf first, so only the height changes and the other font fields keep
        // their values.
        LOGFONT lf;
        text->GetLogfont(lf);
        lf.lfHeight = 12;
        text->SetLogfont(lf);
        text->SetBoolParam(BP_WORDWRAP, 1);
        text->SetText(kText, TRUE);
        text->CreationDone(TRUE);

        auto* trace = create<CkGraphObjPoly>();
        trace->AddPointArray(kTrace, 4, FALSE);
        trace->SetPenColor(kTracePen.ref());
        trace->SetPenWidth(2);
        trace->SetLineEnding(0, GLE_NONE);
        trace->SetLineEnding(1, GLE_NONE);

        auto* area = create<CkGraphObjPoly>();
        area->AddPointArray(kArea, 3, FALSE);
        // Makes this one a closed shape; the trace above omits the call, and the checks expect no
        // closing edge there.
        area->SetConnect(TRUE);
        area->SetPenColor(kAreaPen.ref());
        area->SetBrushColor(kAreaFill.ref());

        for (const MarkPlace& m : kMarks) {
            auto* mark = create<CkGraphObjPoint>();
            mark->AddElement(m.kind);
            mark->MoveObjTo(CPoint(m.x, kMarkY), FALSE, FALSE);
            mark->SetPenColor(kMarkPen.ref());
            mark->SetBrushColor(kMarkFill.ref());
            mark->CreationDone(FALSE);
        }
    }
};

// Must agree with convertPoints towards the window, including multiplying before dividing. At zoom
// 200, (80, 82) becomes (160, 164).
POINT inView(POINT p, int z)
{
    return POINT {p.x * z / 100, p.y * z / 100};
}

// A failed check is counted and the rest still run, so one run reports every mismatch.
void checkObjects(ovrscreen::Checks& check, const Shot& s, int z)
{
    const std::string at = " (zoom " + std::to_string(z) + ")";
    auto name = [&](const char* what, POINT p) {
        return std::string(what) + " at view (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")" + at;
    };
    auto expect = [&](POINT p, uint32_t colour, const char* what) {
        check(s.at(p.x, p.y) == colour,
            name(what, p) + " is " + ovrscreen::hex(s.at(p.x, p.y)) + ", wanted " + ovrscreen::hex(colour));
    };
    // For curves, vertices and slanted lines, whose exact pixel depends on rasterising: radius 1
    // accepts a hit anywhere in a 3 x 3 square.
    auto expectNear = [&](POINT p, int radius, uint32_t colour, const char* what) {
        check(s.anyNear(p.x, p.y, radius, colour), name(what, p) + ": no " + ovrscreen::hex(colour) + " near");
    };
    // Takes a view pixel, not an image one. The wanted grey comes from the function that painted
    // the image, so the match can be exact: view (52, 140) at zoom 200 is image (26, 70), grey 79.
    auto image = [&](POINT p, const char* what) { expect(p, ovrscreen::imageColourAt(p.x, p.y, z), what); };

    // Markers keep their pixel size at every zoom: only the position moves.
    for (const MarkPlace& m : kMarks) {
        const POINT p = inView(POINT {m.x, kMarkY}, z);
        auto off = [&](int dx, int dy) { return POINT {p.x + dx, p.y + dy}; };
        switch (m.kind) {
        case EK_CIRCLE:
            expect(p, kMarkFill.px(), "circle marker's fill");
            expectNear(off(-5, 0), 1, kMarkPen.px(), "circle marker's rim");
            // About 7 pixels from the centre, outside a rim about 5 away, yet inside a square
            // marker of that size.
            image(off(-5, -5), "image in the circle marker's corner");
            break;
        case EK_DIAGCROSS:
            expect(p, kMarkPen.px(), "diagonal cross's centre");
            expect(off(3, 3), kMarkPen.px(), "diagonal cross's arm");
            image(off(0, 3), "image between the diagonal cross's arms");
            break;
        case EK_SQUARE:
            expect(off(-5, 0), kMarkPen.px(), "square marker's left edge");
            expect(off(5, 0), kMarkPen.px(), "square marker's right edge");
            expect(off(-2, -2), kMarkFill.px(), "square marker's fill");
            // With the edge at 5, this pins the outline's outer side to the pixel.
            image(off(6, 0), "image right of the square marker");
            break;
        case EK_DIAMOND:
            expect(p, kMarkFill.px(), "diamond's fill");
            expectNear(off(0, -5), 1, kMarkPen.px(), "diamond's top vertex");
            image(off(-4, -4), "image beside the diamond");
            break;
        case EK_TRIANGLEUP:
            expect(off(0, 1), kMarkFill.px(), "triangle's fill");
            expectNear(off(0, -6), 1, kMarkPen.px(), "triangle's top vertex");
            image(off(-4, -4), "image beside the triangle's tip");
            break;
        // Only EK_STAR gets here. The upright ray tells it from the diagonal cross, which must
        // show the image there.
        default:
            expect(p, kMarkPen.px(), "star's centre");
            expect(off(2, 2), kMarkPen.px(), "star's diagonal ray");
            expect(off(0, -4), kMarkPen.px(), "star's upright ray");
            break;
        }
    }

    // The open polyline: each segment drawn, no closing edge.
    for (int i = 0; i + 1 < 4; ++i) {
        const POINT a = inView(kTrace[i], z), b = inView(kTrace[i + 1], z);
        expectNear(POINT {(a.x + b.x) / 2, (a.y + b.y) / 2}, 1, kTracePen.px(), "polyline segment's middle");
    }
    // Were the line filled as a closed shape, this pixel would be covered: the closing line passes
    // x = 26 at about y = 68.7, just above it.
    image(inView(POINT {26, 70}, z), "image inside the polyline's first V");
    {
        // A quarter of the way along where a closing edge would run.
        const POINT a = inView(kTrace[0], z), b = inView(kTrace[3], z);
        // The middle would not do: at zoom 100 it is (36, 75), which is also the middle of the
        // second segment and so is drawn. A quarter along is (21, 65), clear of every segment.
        const POINT quarter {a.x + (b.x - a.x) / 4, a.y + (b.y - a.y) / 4};
        check(!s.anyNear(quarter.x, quarter.y, 1, kTracePen.px()), name("no closing edge", quarter));
        image(quarter, "image where a closing edge would run");
    }

    // The closed polygon, outlined and filled.
    expect(inView(POINT {120, 18}, z), kAreaFill.px(), "polygon's fill");
    expectNear(inView(POINT {120, 6}, z), 1, kAreaPen.px(), "polygon's top edge");
    // Inside the polygon's bounding rectangle but right of its slanted edge, which is near x = 128
    // at y = 30.
    image(inView(POINT {150, 30}, z), "image outside the polygon");

    // The text: word-wrapped into rows inside its box, over the image.
    const POINT t0 = inView(kTextAt, z), t1 = inView(POINT {kTextAt.x + kTextSize.x, kTextAt.y + kTextSize.y}, z);
    // 44 / 3 = 14 at zoom 100, giving rows 4 to 17 and 18 to 31. The last third is not checked for
    // text.
    const LONG third = (t1.y - t0.y) / 3;
    const RECT top {t0.x, t0.y, t1.x, t0.y + third};
    const RECT middle {t0.x, t0.y + third, t1.x, t0.y + 2 * third};
    const RECT right {t1.x + 1, t0.y, t1.x + 12, t1.y};
    // The image under the box is never darker than grey 63, so pixels below 40 can only be text.
    // The polygon's corner reaches into the right-hand strip at zoom 100, but its green of 150 is
    // not dark.
    check(s.darkIn(top, 40) >= 6, "text in the box's first third" + at);
    check(s.darkIn(middle, 40) >= 6, "wrapped text in the box's second third" + at);
    check(s.darkIn(right, 40) == 0, "no text right of the box" + at);
    // Transparent: most of the box shows the image between the characters.
    int clear = 0;
    // Only exact matches count, so smoothed character edges do not. At zoom 100 more than 1584 of
    // the 3168 pixels must match.
    for (LONG y = t0.y; y < t1.y; ++y)
        for (LONG x = t0.x; x < t1.x; ++x)
            clear += s.at(x, y) == ovrscreen::imageColourAt(x, y, z);
    check(clear * 2 > (t1.x - t0.x) * (t1.y - t0.y), "the image shows through the text box" + at);
}

// Returns 0 when all checks pass, 1 when one fails, and 2 when the display or window manager did
// not start.
int runObjects(const std::string& display)
{
    if (!ovrscreen::installOn(display))
        return 2;
    ovrscreen::Checks check;
    {
        ObjectsScene scene;
        // One scene serves both zooms, so the second pass also shows that existing objects follow
        // a zoom change. Other values should be multiples of 100, or image pixels no longer map to
        // whole squares.
        for (int z : {100, 200}) {
            scene.setZoom(z);
            const std::string name = "objects-zoom" + std::to_string(z);
            const Shot shot = ovrscreen::takeShot(display, scene.frame, scene.view, name);
            // A picture that never settled is one failure; its pixels are not checked.
            check(shot.read, name + " read back");
            if (shot.read)
                checkObjects(check, shot, z);
        }
    }
    std::fflush(stderr);
    return check.failures == 0 ? 0 : 1;
}

class ObjectsOnX11 : public ovrscreen::XServerTest { };

TEST_F(ObjectsOnX11, TextMarkersAndPolygonsAtZoom100And200)
{
    // The shown view and the window classes are process-wide, so a separate process starts with
    // fresh ones.
    runInOwnProcess(runObjects);
}

} // namespace objx11
