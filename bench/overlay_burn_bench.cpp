// Burning 10,000 mixed overlay objects (rectangles, ellipses, lines; filled
// and outlined, pens 1-3 wide) into a 4096 x 4096 16-bit grey image,
// beside, in the same run and the same rounds:
//   floor   writing every byte of the image once (memset)
//   peer    Qt's raster painter drawing the same shapes with the same pens
//           and brushes, aliased, into a 4096 x 4096 QImage (RGB32)
//   layer   the window layer drawing the same objects once into a 4096 x
//           4096 32-bit bitmap: what one of the burn-in's two pictures
//           (colour and mask) costs at least
// The overlay is rebuilt untimed before each burn (a burn removes the
// objects it burnt).  Everything runs on the calling thread: the burn-in
// draws on its caller's thread and so does QPainter on a QImage.
#include "bench_stats.h"

#include "ksovr50/graphrect.h"
#include "ksovr50/ovrstorage.h"

#include "corimg.h"

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 4096;
constexpr int kObjects = 10000;

struct Shape {
    int kind; // 0 rectangle, 1 ellipse, 2 line
    int x0, y0, x1, y1;
    int pen;
    bool fill;
    COLORREF colour;
};

std::vector<Shape> shapes()
{
    std::mt19937 rng(12345);
    auto uni = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    std::vector<Shape> out;
    for (int i = 0; i < kObjects; ++i) {
        Shape s;
        s.kind = i % 3;
        s.x0 = uni(0, kSide - 140);
        s.y0 = uni(0, kSide - 140);
        s.x1 = s.x0 + uni(8, 128);
        s.y1 = s.y0 + uni(8, 128);
        s.pen = uni(1, 3);
        s.fill = s.kind != 2 && uni(0, 1) == 1;
        s.colour = RGB(uni(0, 255), uni(0, 255), uni(0, 255));
        out.push_back(s);
    }
    return out;
}

std::unique_ptr<CkGraphOverlay> overlayOf(const std::vector<Shape>& list)
{
    auto overlay = std::make_unique<CkGraphOverlay>("OVR=9001", nullptr);
    overlay->OnInitialUpdate(nullptr, &PfxPointConvert);
    const CRuntimeClass* classes[]
        = {RUNTIME_CLASS(CkGraphObjRect), RUNTIME_CLASS(CkGraphObjEllipse), RUNTIME_CLASS(CkGraphObjLine)};
    for (const Shape& s : list) {
        CkGraphObj* obj = overlay->CreateObj(classes[s.kind], 0, FALSE);
        overlay->AddObj(obj);
        obj->MoveObjTo(CPoint(s.x0, s.y0), FALSE, FALSE);
        obj->MoveHandleTo(obj->GetDefaultDragHandle(), CPoint(s.x1, s.y1), FALSE, FALSE);
        obj->SetLineEnding(0, GLE_NONE);
        obj->SetLineEnding(1, GLE_NONE);
        obj->SetPenWidth(s.pen);
        obj->SetPenColor(s.colour);
        obj->SetBrushColor(s.colour);
        obj->SetRectStyle(s.fill ? 1 : 0);
        obj->CreationDone(TRUE);
    }
    return overlay;
}

void qtDraw(QImage& image, const std::vector<Shape>& list)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const Shape& s : list) {
        const QColor c(GetRValue(s.colour), GetGValue(s.colour), GetBValue(s.colour));
        p.setPen(QPen(c, s.pen));
        p.setBrush(s.fill ? QBrush(c) : QBrush(Qt::NoBrush));
        const QRect r(QPoint(s.x0, s.y0), QPoint(s.x1 - 1, s.y1 - 1));
        if (s.kind == 0)
            p.drawRect(r);
        else if (s.kind == 1)
            p.drawEllipse(r);
        else
            p.drawLine(s.x0, s.y0, s.x1, s.y1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const std::vector<Shape> list = shapes();
    const CORIMG image = CorImgCreate(kSide, kSide, IMC_GRAY16, 0);
    if (image < 0) {
        std::fprintf(stderr, "no image\n");
        return 1;
    }
    std::unique_ptr<CkGraphOverlay> overlay;
    bool burnt = true;
    std::vector<uint8_t> floorBytes(static_cast<size_t>(kSide) * kSide * 2);
    QImage qt(kSide, kSide, QImage::Format_RGB32);
    const std::unique_ptr<CkGraphOverlay> drawn = overlayOf(list);
    BITMAPINFO info {};
    info.bmiHeader = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), kSide, -kSide, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC layerDc = CreateCompatibleDC(nullptr);
    void* layerBits = nullptr;
    HBITMAP layerBitmap = CreateDIBSection(layerDc, &info, DIB_RGB_COLORS, &layerBits, nullptr, 0);
    HGDIOBJ layerOld = SelectObject(layerDc, layerBitmap);
    auto layerDraw = [&] {
        CDC dc(layerDc);
        for (CkGraphObj* obj : drawn->GetObjList())
            if (!obj->IsCategory(CAT_SYSTEM))
                obj->Draw(&dc, GOD_BURN);
    };

    const std::vector<benchstats::Figure> f = benchstats::timeInTurn(rounds,
        {[&] { burnt = PfxDoBurnOverlay(image, overlay.get()) && burnt; },
            [&] { std::memset(floorBytes.data(), static_cast<int>(benchstats::g_sink & 1), floorBytes.size()); },
            [&] { qtDraw(qt, list); }, layerDraw},
        {[&] { overlay = overlayOf(list); }, nullptr, [&] { qt.fill(Qt::black); },
            [&] { PatBlt(layerDc, 0, 0, kSide, kSide, BLACKNESS); }});

    std::printf("overlay burn-in of %d mixed objects into a %d x %d 16-bit image; threads: 1 (ours), 1 (Qt raster); "
                "times in ms, median (min-max) of %d rounds, cold = first run\n",
        kObjects, kSide, kSide, rounds);
    std::printf("%-28s %-26s %9s %7s\n", "case", "time", "cold", "ratio");
    std::printf("%-28s %-26s %9.2f %7s\n", "ours: PfxDoBurnOverlay", benchstats::show(f[0]).c_str(), f[0].cold,
        benchstats::ratio(f[0], f[2]).c_str());
    std::printf("%-28s %-26s %9.2f %7s\n", "floor: memset the image", benchstats::show(f[1]).c_str(), f[1].cold, "-");
    std::printf(
        "%-28s %-26s %9.2f %7s\n", "peer: QPainter into QImage", benchstats::show(f[2]).c_str(), f[2].cold, "1.00x");
    std::printf("%-28s %-26s %9.2f %7s\n", "layer: window layer, 1 pass", benchstats::show(f[3]).c_str(), f[3].cold,
        benchstats::ratio(f[3], f[2]).c_str());
    std::printf("ratio: to the peer (medians)%s\n", burnt ? "" : "  (a burn failed!)");
    SelectObject(layerDc, layerOld);
    DeleteObject(layerBitmap);
    DeleteDC(layerDc);
    CorImgFree(image);
    return burnt ? 0 : 1;
}
