// Window surfaces and window device contexts.
//
// Each window draws into a surface of its own, the size of its client area,
// made when a context is first taken and remade (keeping what fits) when the
// client area changed size.  The surface stores what the screen would: 32-bit
// pixels, or system palette indices on a palette screen.  A display backend
// shows the surfaces; tests read them through the harness.
#include "gdi_internal.h"

#include "vtsys/harness.h"
#include "vtsys/winuser.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace vtsys::gdi {

namespace {

struct Surfaces {
    std::mutex mutex;
    std::map<uint32_t, std::shared_ptr<Surface>> byWindow;
};

Surfaces& surfaces()
{
    static Surfaces* s = new Surfaces;
    return *s;
}

// A white surface of the screen's format.
std::shared_ptr<Surface> blankWindowSurface(int w, int h)
{
    auto s = makeScreenSurface(std::max(w, 1), std::max(h, 1));
    if (!s)
        return nullptr;
    const uint32_t white = s->rawOf(RGB(255, 255, 255));
    for (int y = 0; y < s->height; ++y)
        s->fillSpan(y, 0, s->width, white);
    return s;
}

// The window's surface, made or resized to its client area.
std::shared_ptr<Surface> surfaceFor(HWND hwnd)
{
    RECT rc {};
    if (!GetClientRect(hwnd, &rc))
        return nullptr;
    const int w = std::max<int>(1, rc.right - rc.left), h = std::max<int>(1, rc.bottom - rc.top);
    Surfaces& all = surfaces();
    std::lock_guard lock(all.mutex);
    // Surfaces of windows that are gone are dropped here.
    for (auto it = all.byWindow.begin(); it != all.byWindow.end();)
        it = IsWindow(vtHandleFromId<HWND>(it->first)) ? std::next(it) : all.byWindow.erase(it);
    std::shared_ptr<Surface>& slot = all.byWindow[vtHandleId(hwnd)];
    if (slot && slot->width == w && slot->height == h)
        return slot;
    auto fresh = blankWindowSurface(w, h);
    if (!fresh)
        return nullptr;
    if (slot && slot->bpp == fresh->bpp) {
        const int cw = std::min(w, slot->width), ch = std::min(h, slot->height);
        for (int y = 0; y < ch; ++y) {
            if (fresh->bpp >= 8) {
                std::memcpy(fresh->row(y), slot->row(y), static_cast<size_t>(cw) * (fresh->bpp / 8));
                continue;
            }
            for (int x = 0; x < cw; ++x)
                fresh->set(x, y, slot->get(x, y));
        }
    }
    slot = fresh;
    return slot;
}

std::shared_ptr<Surface> existingSurface(HWND hwnd)
{
    Surfaces& all = surfaces();
    std::lock_guard lock(all.mutex);
    auto it = all.byWindow.find(vtHandleId(hwnd));
    return it == all.byWindow.end() ? nullptr : it->second;
}

class WindowDc final : public DeviceContext {
public:
    WindowDc(HWND w, std::shared_ptr<Surface> s)
        : DeviceContext(DcKind::Window)
        , hwnd(w)
        , m_surface(std::move(s))
    {
    }
    Surface* surface() override
    {
        // A screen context made only to measure text never needs the
        // screen's pixels: they are made at the first drawing.
        if (!m_surface)
            m_surface = surfaceFor(hwnd);
        return m_surface.get();
    }
    int deviceCaps(int index) const override { return screenCaps(index); }
    int dpiY() const override { return 96; }
    std::optional<QRegion> systemClip() const override { return m_paintClip; }

    HWND hwnd;
    std::optional<QRegion> m_paintClip;

private:
    std::shared_ptr<Surface> m_surface;
};

} // namespace

int screenCaps(int index)
{
    const int bits = screenBitDepth();
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    switch (index) {
    case DRIVERVERSION:
        return 0x0400;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        return w * 254 / 960;
    case VERTSIZE:
        return h * 254 / 960;
    case HORZRES:
        return w;
    case VERTRES:
        return h;
    case BITSPIXEL:
        return bits;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return bits == 8 ? 20 : bits == 4 ? 16 : -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB | RC_FLOODFILL
            | RC_GDI20_OUTPUT | (bits == 8 ? RC_PALETTE : 0);
    case ASPECTX:
    case ASPECTY:
        return 36;
    case ASPECTXY:
        return 51;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case SIZEPALETTE:
        return bits == 8 ? 256 : 0;
    case NUMRESERVED:
        return bits == 8 ? 20 : 0;
    case COLORRES:
        return bits == 8 ? 18 : 24;
    default:
        return 0;
    }
}

std::shared_ptr<Surface> makeScreenSurface(int width, int height)
{
    auto s = std::make_shared<Surface>();
    const int bits = screenBitDepth();
    s->systemPalette = bits == 8;
    s->sixteenColours = bits == 4;
    if (!s->allocate(width, height, bits == 8 ? 8 : 32, true))
        return nullptr;
    return s;
}

HDC createWindowDc(HWND hwnd)
{
    if (!hwnd || hwnd == GetDesktopWindow())
        return addHandle<HDC>(std::make_unique<WindowDc>(GetDesktopWindow(), nullptr));
    auto s = surfaceFor(hwnd);
    if (!s)
        return nullptr;
    return addHandle<HDC>(std::make_unique<WindowDc>(hwnd, std::move(s)));
}

int releaseWindowDc(HDC hdc)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc || dc->dcKind != DcKind::Window)
        return 0;
    removeObject(vtHandleId(hdc));
    return 1;
}

void setPaintClip(HDC hdc, const RECT& rect)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc || dc->dcKind != DcKind::Window)
        return;
    static_cast<WindowDc*>(dc)->m_paintClip = QRegion(
        rect.left, rect.top, std::max<LONG>(0, rect.right - rect.left), std::max<LONG>(0, rect.bottom - rect.top));
}

} // namespace vtsys::gdi

using namespace vtsys::gdi;

namespace vtsys::harness {

void setScreenBitDepth(int bits)
{
    setScreenBits(bits);
    Surfaces& all = surfaces();
    std::lock_guard lock(all.mutex);
    all.byWindow.clear();
}

COLORREF readPixel(HWND window, int x, int y)
{
    auto s = existingSurface(window);
    if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height)
        return CLR_INVALID;
    return s->colorOf(s->get(x, y));
}

bool windowImageBGRA(HWND window, std::vector<uint32_t>& pixels, int& width, int& height)
{
    auto s = existingSurface(window);
    if (!s)
        return false;
    width = s->width;
    height = s->height;
    pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = s->colorOf(s->get(x, y));
            pixels[static_cast<size_t>(y) * width + x]
                = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
        }
    return true;
}

} // namespace vtsys::harness

VT_EXPORT const void* vtsysWindowSurface(HWND hwnd, int* width, int* height, int* stride, int* bitsPerPixel)
{
    auto s = existingSurface(hwnd);
    if (!s)
        return nullptr;
    if (width)
        *width = s->width;
    if (height)
        *height = s->height;
    if (stride)
        *stride = s->stride;
    if (bitsPerPixel)
        *bitsPerPixel = s->bpp;
    return s->storage.data();
}

VT_EXPORT HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE* mode)
{
    return CreateDC(driver, device, output, mode);
}

namespace {

// Moves the pixels of `s` whose destination lies in `dst` by (dx, dy).
// Rows are visited so that no source row is overwritten before it is read
// (bottom-up when the pixels move down); within a row memmove copes with
// the overlap of a sideways move.  Sub-byte pixels share bytes with their
// neighbours, so their rows go through a small buffer one pixel at a time.
void moveSurfacePixels(Surface& s, const QRect& dst, int dx, int dy)
{
    const int n = dst.width();
    const int first = dy > 0 ? dst.bottom() : dst.top();
    const int last = dy > 0 ? dst.top() : dst.bottom();
    const int step = dy > 0 ? -1 : 1;
    if (s.bpp >= 8) {
        const size_t bytes = static_cast<size_t>(s.bpp / 8);
        const size_t span = bytes * n;
        const size_t dstOff = bytes * dst.left(), srcOff = bytes * (dst.left() - dx);
        for (int y = first;; y += step) {
            std::memmove(s.row(y) + dstOff, s.row(y - dy) + srcOff, span);
            if (y == last)
                break;
        }
        return;
    }
    std::vector<uint32_t> line(static_cast<size_t>(n));
    for (int y = first;; y += step) {
        for (int i = 0; i < n; ++i)
            line[i] = s.get(dst.left() + i - dx, y - dy);
        for (int i = 0; i < n; ++i)
            s.set(dst.left() + i, y, line[i]);
        if (y == last)
            break;
    }
}

} // namespace

VT_EXPORT BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip)
{
    if (!IsWindow(hwnd))
        return FALSE;
    RECT client {};
    GetClientRect(hwnd, &client);
    const QRect area = rect ? QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top)
                            : QRect(0, 0, client.right, client.bottom);
    QRect limit = area;
    if (clip)
        limit &= QRect(clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top);
    if (auto s = existingSurface(hwnd)) {
        // Pixels land inside the clip and come from inside the scrolled
        // rectangle; both ends stay on the surface.
        const QRect surface(0, 0, s->width, s->height);
        const QRect dst = (limit & surface) & (area & surface).translated(dx, dy);
        if (!dst.isEmpty() && (dx || dy))
            moveSurfacePixels(*s, dst, dx, dy);
    }
    // What was uncovered is painted again.
    QRegion uncovered = QRegion(limit) - QRegion(area.translated(dx, dy));
    for (const QRect& r : uncovered) {
        const RECT u {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        InvalidateRect(hwnd, &u, TRUE);
    }
    return TRUE;
}
