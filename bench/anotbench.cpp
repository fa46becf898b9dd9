// anotbench: the annotation tool in the program, headless.
//
// Burn: 1,000 mixed annotation objects (rectangles, ellipses, rounded
// rectangles, lines, polylines and text boxes; half of the boxes filled,
// pens 1-3 wide) made through the macro commands (VtAnCreateObj, VtAnMove,
// VtAnSet, VtAnPolyAddPtString, VtAnText: untimed) and burnt into a 4096 x
// 4096 RGB image with VtAnBurn (timed: the command from its stub through
// the program to the pixels and the undo step), beside Pillow's ImageDraw
// drawing the same shapes into a 4096 x 4096 RGB picture (python3, in the
// same run, the same rounds).  Both draw on one thread.
//
// Redraw: 10,000 annotation objects over the image window at zoom 4 (400
// %), the overlay drawn into an offscreen bitmap of the window's display
// area as its paint does (every point through the program's conversion):
// the first draw (cold) beside the median of the next ones.
//
//   anotbench [rounds]   (default 5)
#include "bench_setup.h"
#include "bench_stats.h"

#include "ksovr50/graphovr.h"
#include "vtimg/threadpool.h"
#include "vtmcall32_commands.h"

#include <vtsys/harness.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using benchkit::kH;
using benchkit::kW;

struct Shape {
    int kind; // GO_OBJ_ value
    int x0, y0, x1, y1;
    int pen;
    bool fill;
    COLORREF colour;
    std::vector<POINT> points; // polylines
};

std::vector<Shape> shapesOf(int count, int span, unsigned seed)
{
    std::mt19937 rng(seed);
    auto at = [&](int limit) { return static_cast<int>(rng() % static_cast<unsigned>(limit)); };
    const int kinds[] = {2, 4, 3, 1, 6, 5};
    std::vector<Shape> shapes;
    for (int i = 0; i < count; ++i) {
        Shape s {};
        s.kind = kinds[i % 6];
        s.x0 = at(span - 300);
        s.y0 = at(span - 300);
        s.x1 = s.x0 + 10 + at(280);
        s.y1 = s.y0 + 10 + at(280);
        s.pen = 1 + at(3);
        s.fill = (i / 6) % 2 == 0;
        s.colour = RGB(at(256), at(256), at(256));
        if (s.kind == 6)
            for (int v = 0; v < 5; ++v)
                s.points.push_back(POINT {s.x0 + at(280), s.y0 + at(280)});
        shapes.push_back(s);
    }
    return shapes;
}

// The shapes as annotation objects of the active image, made through the
// macro commands.
bool make(const std::vector<Shape>& shapes)
{
    for (const Shape& s : shapes) {
        if (VtAnCreateObj(s.kind) <= 0)
            return false;
        VtAnSet(1, static_cast<LONG>(s.colour));
        VtAnSet(2, static_cast<LONG>(s.colour ^ 0x808080));
        VtAnSet(4, s.pen);
        if (s.kind == 6) {
            std::string text;
            for (const POINT& p : s.points)
                text += std::to_string(p.x) + " " + std::to_string(p.y) + " ";
            VtAnPolyAddPtString(text.c_str());
            continue;
        }
        if (s.kind == 1) {
            VtAnMove(1, s.x0, s.y0);
            VtAnMove(2, s.x1, s.y1);
            continue;
        }
        VtAnMove(0, s.x0, s.y0);
        VtAnMove(5, s.x1, s.y1);
        if (s.kind == 5) {
            VtAnText("Annotation");
            VtAnSet(3, static_cast<LONG>(s.colour));
        }
        VtAnSet(6, s.fill ? 1 : 0);
    }
    return true;
}

// Pillow's ImageDraw drawing the same shapes: "cold median min max" in ms.
std::string pillow(const std::vector<Shape>& shapes, int rounds, const std::string& folder)
{
    std::ostringstream list;
    for (const Shape& s : shapes) {
        list << s.kind << ' ' << s.x0 << ' ' << s.y0 << ' ' << s.x1 << ' ' << s.y1 << ' ' << s.pen << ' '
             << (s.fill ? 1 : 0) << ' ' << s.colour;
        for (const POINT& p : s.points)
            list << ' ' << p.x << ' ' << p.y;
        list << '\n';
    }
    std::ofstream(folder + "shapes.txt") << list.str();
    std::ofstream(folder + "pillow.py") << R"PY(
import sys, time
from PIL import Image, ImageDraw
rounds, path = int(sys.argv[1]), sys.argv[2]
shapes = [list(map(int, line.split())) for line in open(path)]
def rgb(c):
    return (c & 255, (c >> 8) & 255, (c >> 16) & 255)
def draw():
    picture = Image.new('RGB', (4096, 4096), (255, 255, 255))
    d = ImageDraw.Draw(picture)
    for s in shapes:
        kind, x0, y0, x1, y1, pen, fill, colour = s[:8]
        outline = rgb(colour)
        inside = rgb(colour ^ 0x808080) if fill else None
        if kind == 1:
            d.line([x0, y0, x1, y1], fill=outline, width=pen)
        elif kind == 2:
            d.rectangle([x0, y0, x1, y1], fill=inside, outline=outline, width=pen)
        elif kind == 3:
            d.rounded_rectangle([x0, y0, x1, y1], radius=8, fill=inside, outline=outline, width=pen)
        elif kind == 4:
            d.ellipse([x0, y0, x1, y1], fill=inside, outline=outline, width=pen)
        elif kind == 5:
            if inside:
                d.rectangle([x0, y0, x1, y1], fill=inside)
            d.text((x0, y0), 'Annotation', fill=outline)
        else:
            d.line(s[8:], fill=outline, width=pen)
times = []
for r in range(rounds + 1):
    a = time.perf_counter()
    draw()
    times.append((time.perf_counter() - a) * 1000)
cold, warm = times[0], sorted(times[1:])
print('%.1f %.1f %.1f %.1f' % (cold, warm[len(warm) // 2], warm[0], warm[-1]))
)PY";
    const benchstats::Run run = benchstats::runChild(
        {"/usr/bin/python3", folder + "pillow.py", std::to_string(rounds), folder + "shapes.txt"}, {});
    if (run.status != 0)
        return "";
    return run.out.substr(0, run.out.find('\n'));
}

CkGraphOverlay* overlayOf(CORIMG image)
{
    void* pointer = nullptr;
    LONG size = 0;
    if (CorImgGetDataSize(image, -888, &size) != 0 || size != static_cast<LONG>(sizeof pointer)
        || CorImgGetData(image, -888, &pointer) != 0)
        return nullptr;
    return static_cast<CkGraphOverlay*>(pointer);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 5;
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("anotbench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);
    const CORIMG image = CorImgCreate(kW, kH, IMC_RGB, 0);
    HWND view = image >= 0 ? OpenImageWindow(nullptr, image, nullptr, 0) : nullptr;
    HMODULE tool = LoadLibrary("VTANOT32");
    auto entry = tool ? reinterpret_cast<InterfaceFunctionProc>(GetProcAddress(tool, "InterfaceFunction")) : nullptr;
    if (!view || !entry || entry(nullptr, frame, 0, 0, 0, -1, nullptr) != 0) {
        std::fprintf(stderr, "anotbench: no image window or no annotation tool\n");
        return 1;
    }
    // The burn's question answered as the user who burns answers it.
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDYES; });

    const double load = benchstats::loadAverage();
    std::printf("anotbench: %d x %d RGB, %d rounds, one thread each (pool threads %d), load %.2f\n", kW, kH, rounds,
        vtimg::poolThreads(), load);
    std::printf("  %-52s %s\n", "", "ms cold / median (min-max)");

    const std::vector<Shape> burnShapes = shapesOf(1000, kW, 11);
    bool burnt = true;
    const std::vector<benchstats::Figure> burn = benchstats::timeInTurn(
        rounds, {[&] { burnt = burnt && VtAnBurn() == 0; }}, {[&] { burnt = burnt && make(burnShapes); }});
    const std::string peer = pillow(burnShapes, rounds, root.root + "/");
    std::printf(
        "  %-52s %.1f / %s\n", "burn 1,000 objects (VtAnBurn)", burn[0].cold, benchstats::show(burn[0], 1).c_str());
    double pillowMedian = 0, pillowCold = 0, pillowMin = 0, pillowMax = 0;
    if (std::sscanf(peer.c_str(), "%lf %lf %lf %lf", &pillowCold, &pillowMedian, &pillowMin, &pillowMax) == 4) {
        std::printf("  %-52s %.1f / %.1f (%.1f-%.1f)\n", "Pillow ImageDraw, the same shapes", pillowCold, pillowMedian,
            pillowMin, pillowMax);
        std::printf("  %-52s %.2f\n", "burn / Pillow (medians)", burn[0].median / std::max(1e-9, pillowMedian));
    } else {
        std::printf("  %-52s %s\n", "Pillow ImageDraw", "not run (python3 with Pillow is missing)");
    }
    if (!burnt) {
        std::fprintf(stderr, "anotbench: a burn failed\n");
        return 1;
    }

    // Redraw at zoom 4: the window's display area, offscreen.
    VtAnDeleteAll();
    const std::vector<Shape> drawShapes = shapesOf(10000, kW, 12);
    if (!make(drawShapes)) {
        std::fprintf(stderr, "anotbench: the objects cannot be made\n");
        return 1;
    }
    const ImageWindowRecord* record = GetImageWindowRecord(view);
    if (record)
        benchkit::sizeView(view, *record, 4);
    CkGraphOverlay* overlay = overlayOf(image);
    if (!overlay || !record) {
        std::fprintf(stderr, "anotbench: no annotation overlay\n");
        return 1;
    }
    overlay->SetZoom(400.0, TRUE);
    const RECT& d = record->displayRect;
    const int w = std::max<LONG>(1, d.right - d.left), h = std::max<LONG>(1, d.bottom - d.top);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const std::vector<benchstats::Figure> redraw
        = benchstats::timeInTurn(std::max(rounds, 20), {[&] { overlay->Draw(dc, GOD_WINDOW); }});
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    std::printf("  %-52s %.1f / %s\n", "redraw 10,000 objects at 400 % (area)", redraw[0].cold,
        benchstats::show(redraw[0], 1).c_str());
    std::printf("  %-52s %d x %d\n", "  display area", w, h);

    vtsys::harness::setMessageBoxResponder(nullptr);
    VtAnDeleteAll();
    VtDocClose(view);
    if (IsWindow(frame))
        delete appfw::Window::fromHandle(frame);
    SetMainWindow(nullptr);
    return 0;
}
