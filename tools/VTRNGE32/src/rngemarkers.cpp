// The display range dialog's arithmetic (rngemarkers.h).
#include "rngemarkers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace rnge {

namespace {

int Truncate(double value)
{
    return static_cast<int>(std::trunc(value));
}

} // namespace

bool MarkerScreenX(int bin, int zl, int zh, const PlotRect& plot, bool lowMarker, int& x)
{
    if (zh <= zl)
        return false;
    const int offset
        = Truncate(static_cast<double>(bin - zl) * (plot.right - plot.left) / static_cast<double>(zh - zl) + 0.5);
    // Clearing the lowest bit makes x even before the low marker's 1 is added, so two markers on
    // one bin still differ: 110 for high, 111 for low.
    x = ((offset + plot.left) & ~1) + (lowMarker ? 1 : 0);
    return true;
}

HitResult HitTest(int x, bool aboveTop, int low, int high, int zl, int zh, int plotWidth)
{
    HitResult r;
    if (zh <= zl || plotWidth <= 0)
        return r;
    r.scale = static_cast<double>(plotWidth) / (zh - zl);
    r.p0 = Truncate((low - zl) * r.scale + 0.5);
    r.p1 = Truncate((high - zl) * r.scale + 0.5);
    // Scale and both marker positions are already filled in here; only the hit stays None.
    if (aboveTop)
        return r;
    // Low is tested first and wins where the two reaches overlap: markers at 20 and 26 with x = 23
    // give Low.
    if (std::abs(x - r.p0) <= 5)
        r.hit = Hit::Low;
    else if (std::abs(x - r.p1) <= 5)
        r.hit = Hit::High;
    else if ((r.p0 < x && x < r.p1) || (r.p1 < x && x < r.p0))
        r.hit = Hit::Between;
    return r;
}

DragStart BeginDrag(const HitResult& hit, int x, const PlotRect& clip)
{
    DragStart d;
    d.clip = clip;
    if (hit.hit != Hit::Between)
        return d;
    d.offset = hit.p0 - x;
    // Each side gives up the pointer's distance to the marker on that side, whichever marker it
    // is. With p0 = 40, p1 = 100 and x = 60, left grows by 20, right shrinks by 40 and the offset
    // is -20.
    for (int p : {hit.p0, hit.p1}) {
        if (p < x)
            d.clip.left += x - p;
        else
            d.clip.right += x - p;
    }
    return d;
}

void DragMarkers(const HitResult& hit, int x, int offset, int zl, int zh, int& low, int& high)
{
    // HitTest leaves the scale at 0 for an empty zoom window, and the division below needs it
    // positive.
    if (hit.hit == Hit::None || hit.scale <= 0.0)
        return;
    const int position = std::clamp(Truncate((x + offset) / hit.scale + 0.5) + zl, zl, zh);
    switch (hit.hit) {
    case Hit::Low:
        low = position;
        break;
    case Hit::High:
        high = position;
        break;
    case Hit::Between: {
        // Taken before low is overwritten, and negative when the markers are crossed.
        const int distance = high - low;
        low = position;
        high = std::clamp(position + distance, zl, zh);
        break;
    }
    case Hit::None:
        break;
    }
}

bool OrderPair(double& first, double& second)
{
    if (first <= second)
        return false;
    std::swap(first, second);
    return true;
}

int IntensityToLevel(double value, double rangeLow, double rangeHigh, double topLevel)
{
    if (!(rangeHigh > rangeLow))
        return 0;
    // Not clamped: a value outside the range gives a level below 0 or above topLevel. For -2 to 8
    // with topLevel 65535, 3 gives 32767.
    return Truncate((value - rangeLow) * topLevel / (rangeHigh - rangeLow));
}

int LevelToMarker(int level, int bins, double topLevel)
{
    if (!(topLevel > 0.0))
        return 0;
    // Truncation here and in MarkerToLevel loses precision: with 4096 bins and 65536 levels, level
    // 1000 becomes marker 62, which converts back to 992.
    return Truncate(level * static_cast<double>(bins - 1) / topLevel);
}

int MarkerToLevel(int marker, int levels, int bins)
{
    if (bins <= 1)
        return 0;
    // The product is formed in 64 bits because levels times marker can exceed an int.
    return static_cast<int>(static_cast<long long>(levels - 1) * marker / (bins - 1));
}

bool ZoomToMarkers(int low, int high, int& zl, int& zh)
{
    // One shared bin would make zh equal zl, an empty window that MarkerScreenX and HitTest
    // refuse.
    if (low == high)
        return false;
    zl = std::min(low, high);
    zh = std::max(low, high);
    return true;
}

bool WidenZoom(int low, int high, int& zl, int& zh)
{
    const int lo = std::min({low, high, zl});
    const int hi = std::max({low, high, zh});
    // Compared before zl and zh are overwritten, else it would always be false.
    const bool widened = lo != zl || hi != zh;
    zl = lo;
    zh = hi;
    return widened;
}

} // namespace rnge
