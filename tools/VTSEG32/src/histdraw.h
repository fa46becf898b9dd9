// What the histogram page draws inside its histogram frame (control 1008):
// the curves with their axis and end labels, the colour bar with the range
// markers of the current class, the strip of class colours, the two range
// cursor lines and the frames of the channel buttons.
#ifndef VTSEG32_HISTDRAW_H
#define VTSEG32_HISTDRAW_H

#include "vtproto/segprop.h"

#include <vtsys/winbase.h>
#include <vtsys/wingdi.h>

#include <cstdint>

namespace seg {

inline constexpr int kIdHistogramFrame = 1008;
inline constexpr int kIdHistogramScale = 1067;

// The page geometry, taken at the page's initialisation: the frame R (the
// client rectangle of 1008 in page coordinates) and the plot's x origin.
struct HistGeometry {
    RECT frame {};
    int x0 = 0;
    int baseline() const { return int(frame.bottom) - 20; }
    int plotTop() const { return int(frame.top) + 10; }
    int barTop() const { return int(frame.bottom) - 18; }
};
// The geometry of a frame rectangle.
HistGeometry GeometryOf(const RECT& frame);

// The drawing's own state: the colour bar bitmap of the level window.
struct HistDrawState {
    HBITMAP colorBar {};
    int barFirst = -1, barLast = -1, barModel = -1; // what the bitmap shows
    int barImage = -1, barType = -1;
};

// The largest column sum at the current grouping (0 without channels).
uint32_t HistogramPeak(const CSegProp& prop);
// The parts of the histogram area, drawn on `dc` (the page's).
void DrawHistogram(HDC dc, HWND page, CSegProp& prop, const HistGeometry& g);
void BuildColorBar(HDC dc, const CSegProp& prop);
// The colour bar and the current class's markers; with `imagePoint` the
// ticks of that pixel's levels.
void DrawColorBarAndMarkers(HDC dc, const CSegProp& prop, const HistGeometry& g, const POINT* imagePoint);
void DrawClassStrip(HDC dc, const CSegProp& prop, const HistGeometry& g);
void DrawRangeCursors(HDC dc, const CSegProp& prop, const HistGeometry& g);
void DrawChannelFrames(HDC dc, HWND page, const CSegProp& prop);
// WM_PAINT of the histogram page.
void PaintHistogramPage(HWND page, CSegProp& prop, const HistGeometry& g);
// The page goes: the active image window redrawn, the bitmap deleted.
void DropColorBar();
// The colour bar is made again at the next paint (model or window changed).
void InvalidateColorBar();

// A memory context over a 32-bit top-down DIB section of its own (drawing
// that is read back: the tool's test entries and the bench).
class OffscreenPicture {
public:
    OffscreenPicture(int width, int height);
    ~OffscreenPicture();
    OffscreenPicture(const OffscreenPicture&) = delete;
    OffscreenPicture& operator=(const OffscreenPicture&) = delete;
    HDC dc() const { return m_bitmap ? m_dc : nullptr; }
    // The pixels as 0x00RRGGBB, rows top down; false without a picture.
    bool copyTo(uint32_t* out) const;

private:
    int m_width, m_height;
    HDC m_dc {};
    HBITMAP m_bitmap {};
    HGDIOBJ m_old {};
    uint8_t* m_bits = nullptr;
};

} // namespace seg

#endif // VTSEG32_HISTDRAW_H
