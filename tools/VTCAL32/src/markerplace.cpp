// The scale marker's arithmetic: where the bars and the text go, and the
// layout of the burned-in bitmap; plain functions of sizes, with no window.
#include "marker.h"

#include "vtutil/files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace vtcal {
namespace {

// a * b / c rounded, as the system's MulDiv.
int mulDiv(int a, int b, int c)
{
    // The product is formed in double, so a * b cannot overflow int; halves round away from zero:
    // 5 * 125 / 50 = 12.5 gives 13.
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

} // namespace

// ---- Placement ----

int MarkerMadeStyle(int style)
{
    if (style == 7)
        return 4;
    return style >= 0 && style <= 6 ? style : -1;
}

int MarkerBarPixels(double length, double unitsPerPixel)
{
    // Written as a negated comparison so that a NaN scale is refused along with zero and negative
    // ones.
    if (!(unitsPerPixel > 0) || !std::isfinite(length))
        return 0;
    const double pixels = length / unitsPerPixel;
    // Converting a double outside int's range is undefined, so the limits are tested before the
    // cast. The cast itself drops the fraction: 10 units at 0.3 per pixel are 33 pixels.
    if (!(pixels < 2147483647.0) || !(pixels > -2147483647.0))
        return pixels > 0 ? 2147483647 : 0;
    return static_cast<int>(pixels);
}

std::string MarkerLabelText(double length, const std::string& unit)
{
    char number[64] = {};
    ftoa(length, number, FTOA_FORMAT(31, 6));
    std::string text = number;
    text.erase(0, text.find_first_not_of(' '));
    return text + " " + unit;
}

MarkerPlacement MarkerPlace(int style, int width, int height, int L, int Lv)
{
    MarkerPlacement p;
    p.barX = L;
    p.barY = Lv;
    p.horizontal = style == 4 || style == 5;
    p.vertical = style == 5 || style == 6;
    // A bar that leaves 50 pixels or fewer gets the narrow margin. With width 640 and L 100, mx is
    // 50 and x0 is 490, so the bar runs from 490 to 590.
    p.mx = width - L <= 50 ? 10 : 50;
    p.x0 = width - L - p.mx;
    const int o = p.vertical ? height - Lv : height - L;
    p.my = o <= 50 ? 10 : 50;
    p.y0 = o - p.my;
    if (p.horizontal) {
        p.hFrom = POINT {p.x0, height - p.my};
        p.hTo = POINT {p.x0 + L, height - p.my};
    }
    if (p.vertical) {
        p.vFrom = POINT {width - p.mx, p.y0};
        p.vTo = POINT {width - p.mx, p.y0 + Lv};
    }
    return p;
}

POINT MarkerPlaceLabel(int style, const MarkerPlacement& p, int width, int height, int tw, int th)
{
    const int L = p.barX;
    switch (style) {
    case 4:
        return POINT {p.x0 + L / 2 - tw / 2, height - th - p.my - 10};
    case 5:
        return POINT {tw > L ? width - tw - p.mx - 10 : p.x0 + L / 2 - tw / 2, p.y0 + L / 2 - th / 2};
    case 6:
        return POINT {width - tw - p.mx - 10, p.y0 + L / 2 - th / 2};
    default:
        return POINT {p.x0, p.y0};
    }
}

MarkerBurnLayout MarkerBurnMetrics(int L)
{
    MarkerBurnLayout m;
    // The sizes are given for a 50 pixel bar and grow with L; the floor of 3 keeps short bars
    // readable. For L = 20 the gap would be 2 and becomes 3.
    m.top = mulDiv(2, L, 50);
    m.below = 3;
    m.gap = std::max(3, mulDiv(5, L, 50));
    m.side = std::max(3, mulDiv(5, L, 50));
    m.tick = std::max(3, mulDiv(7, L, 50));
    m.fontHeight = std::max(3, mulDiv(6, L, 50));
    return m;
}

MarkerBurnPlan MarkerBurnPlanFor(int L, int tw, int th)
{
    MarkerBurnPlan plan;
    plan.m = MarkerBurnMetrics(L);
    // For L = 100, tw = 60, th = 12 the plan is 120 by 43: the text starts at (30, 4) and ends at
    // 16, the bar lies at y 26 and its ticks reach up to 19.
    plan.width = std::max(L, tw) + 2 * plan.m.side;
    plan.height = th + plan.m.gap + plan.m.below + plan.m.top + plan.m.tick;
    plan.textX = (plan.width - tw) / 2;
    plan.textY = plan.m.top;
    plan.barX = (plan.width - L - 2) / 2;
    plan.halfTick = plan.m.tick / 2;
    plan.barY = plan.height - plan.halfTick - plan.m.gap;
    return plan;
}

} // namespace vtcal
