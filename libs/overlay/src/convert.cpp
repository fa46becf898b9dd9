// The point converter of overlays over the program's image windows.
#include "ksovr50/graphovr.h"

#include "kspfx/host.h"
#include "kspfx/kspfx.h"
#include "vtproto/apprequest.h"

#include <algorithm>
#include <vector>

// Converts image points to window points or back by sending two arrays of equal length to the main
// window. The output starts as a copy of the input, so a point the handler leaves alone comes back
// unchanged.
void ImageWindowPointConvert(HWND view, POINT* points, int count, BOOL toWindow, UINT flags)
{
    if ((flags & ~0x3000u) != GOD_WINDOW || !points || count <= 0)
        return;
    const HWND main = PfxMainWindow();
    const bool size = (flags & 0x2000u) != 0;
    std::vector<POINT> from;
    // A size is converted as the distance between two points: results (10,20) and (110,70) give
    // (100,50).
    if (size)
        from = {POINT {0, 0}, points[0]};
    else
        from.assign(points, points + count);
    std::vector<POINT> to(from);
    PointListRequest request {view, nullptr, nullptr, static_cast<int32_t>(from.size())};
    if (toWindow) {
        request.imagePoints = from.data();
        request.windowPoints = to.data();
        pfx::Request(main, REQ_POINTS_TO_WINDOW, &request);
    } else {
        request.windowPoints = from.data();
        request.imagePoints = to.data();
        pfx::Request(main, REQ_POINTS_TO_IMAGE, &request);
    }
    if (size)
        points[0] = POINT {to[1].x - to[0].x, to[1].y - to[0].y};
    else
        std::copy(to.begin(), to.end(), points);
}
