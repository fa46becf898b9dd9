// The local zoom's view: geometry and drawing.
#include "view.h"

#include "vtutil/display.h"

#include <vtsys/wingdi.h>

#include <algorithm>

namespace loczoom {

// Turns a zoom percentage and a centre into a rectangle of image pixels, then paints that
// rectangle into a window area. Recompute produces the Geometry, Destination maps its visible part
// back to window coordinates, and DrawView combines that with DisplayFactor to paint grey, then
// image, then cross. Nothing is kept between calls, so DrawView needs the same percent and centre
// that Recompute was given.
int EntryOfPercent(int percent)
{
    const auto* it = std::find(kPercentages.begin(), kPercentages.end(), percent);
    return it == kPercentages.end() ? -1 : static_cast<int>(it - kPercentages.begin());
}

Geometry Recompute(int areaWidth, int areaHeight, int percent, POINT centre, int imageWidth, int imageHeight)
{
    Geometry g;
    if (percent <= 0)
        return g;
    // Image pixels that fit: the area less its last pixel, unzoomed.
    const int nx = std::max(0, areaWidth - 1) * 100 / percent;
    const int ny = std::max(0, areaHeight - 1) * 100 / percent;
    // An area 401 wide at 200 % gives nx = 200; with centre.x = 10 the wanted span is -90 to 110,
    // so visible starts at 0 and offset.x becomes 90.
    g.wanted.left = centre.x - nx / 2;
    g.wanted.top = centre.y - ny / 2;
    g.wanted.right = g.wanted.left + nx;
    g.wanted.bottom = g.wanted.top + ny;
    g.visible.left = std::max<LONG>(g.wanted.left, 0);
    g.visible.top = std::max<LONG>(g.wanted.top, 0);
    g.visible.right = std::min<LONG>(g.wanted.right, imageWidth);
    g.visible.bottom = std::min<LONG>(g.wanted.bottom, imageHeight);
    // A centre far outside the image can leave right below left; zeroing gives one form of empty.
    // The offset means nothing then, so test empty() before using it.
    if (g.empty())
        g.visible = RECT {};
    g.offset.x = g.visible.left - g.wanted.left;
    g.offset.y = g.visible.top - g.wanted.top;
    return g;
}

RECT Destination(const RECT& area, const Geometry& g, int percent)
{
    RECT d;
    // Multiplying before dividing keeps reductions from truncating to zero: 90 * 200 / 100 = 180,
    // 40 * 25 / 100 = 10.
    d.left = area.left + g.offset.x * percent / 100;
    d.top = area.top + g.offset.y * percent / 100;
    d.right = d.left + (g.visible.right - g.visible.left) * percent / 100;
    d.bottom = d.top + (g.visible.bottom - g.visible.top) * percent / 100;
    return d;
}

int DisplayFactor(int percent)
{
    if (percent >= 100)
        return percent / 100;
    return percent > 0 ? -(100 / percent) : 1;
}

namespace {

void fill(HDC dc, HBRUSH grey, LONG left, LONG top, LONG right, LONG bottom)
{
    if (right <= left || bottom <= top)
        return;
    const RECT r {left, top, right, bottom};
    FillRect(dc, &r, grey);
}

} // namespace

void DrawView(HDC dc, const RECT& area, CORIMG image, const Geometry& g, int percent, POINT centre, bool cross)
{
    HBRUSH grey = CreateSolidBrush(kGrey);
    if (image < 0 || g.empty()) {
        FillRect(dc, &area, grey);
        DeleteObject(grey);
        return;
    }
    RECT d = Destination(area, g, percent);
    // Matters only when the geometry was computed for a larger area than this one.
    d.right = std::min(d.right, area.right);
    d.bottom = std::min(d.bottom, area.bottom);
    // Grey around the image: above, below, then left and right of it.
    fill(dc, grey, area.left, area.top, area.right, d.top);
    fill(dc, grey, area.left, d.bottom, area.right, area.bottom);
    fill(dc, grey, area.left, d.top, d.left, d.bottom);
    fill(dc, grey, d.right, d.top, area.right, d.bottom);
    DeleteObject(grey);

    // Half-open bounds become inclusive ones here, hence the minus one.
    const RECT inclusive {g.visible.left, g.visible.top, g.visible.right - 1, g.visible.bottom - 1};
    if (CORAREA read = CorImgOpenArea(image, COR_ACCESS_READ, &inclusive)) {
        DisplayInstFactor(
            dc, d.left, d.top, d.right - 1, d.bottom - 1, read, DisplayFactor(percent), g.wanted.left, g.wanted.top);
        CorImgCloseArea(read);
    }

    if (!cross)
        return;
    const double vw = g.visible.right - g.visible.left, vh = g.visible.bottom - g.visible.top;
    // The early return on empty geometry keeps vw and vh above zero.
    const double sx = (d.right - d.left - 1) / vw, sy = (d.bottom - d.top - 1) / vh;
    // The half aims at the middle of the magnified pixel.
    const int x = d.left + static_cast<int>((centre.x - g.visible.left + 0.5) * sx);
    const int y = d.top + static_cast<int>((centre.y - g.visible.top + 0.5) * sy);
    HPEN pen = CreatePen(PS_DOT, 1, 0xFF0000);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    const int oldMode = SetROP2(dc, R2_XORPEN);
    MoveToEx(dc, x, area.top, nullptr);
    LineTo(dc, x, area.bottom - 1);
    MoveToEx(dc, area.left, y, nullptr);
    LineTo(dc, area.right - 1, y);
    SetROP2(dc, oldMode);
    // The pen must leave the dc before it is deleted.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

} // namespace loczoom
