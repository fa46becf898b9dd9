// Helpers the library's sources share.
#ifndef KSOVR50_OVR_INTERNAL_H
#define KSOVR50_OVR_INTERNAL_H

#include "ksovr50.h"

#include <cmath>
#include <string>

namespace ksovr {

// The tolerance below which two zooms are taken as equal.
constexpr double kZoomEpsilon = 1.1920929e-7;

// The library's own module (its string table).
HINSTANCE ownModule();
// A text of the library's string table; empty when it is missing.
std::string loadText(UINT id);

// trunc(v) as a LONG, limited to the LONG range (values from a file or an
// extreme zoom must not overflow the conversion).
inline LONG truncToLong(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<LONG>(std::trunc(v));
}

// Coordinates, sizes and offsets read from an archive are limited to
// +-kCoordLimit, so that sums, halves and corner arithmetic stay within
// 32 bits whatever the bytes said.
constexpr LONG kCoordLimit = 1 << 28;
inline LONG clampCoord(int32_t v)
{
    return v > kCoordLimit ? kCoordLimit : v < -kCoordLimit ? -kCoordLimit : v;
}

// The label anchor of a shape whose label sits at a corner or the centre
// of its box (the label position bits of obj's style); unchanged when obj
// has none of those bits.
inline void boxLabelAnchor(const CkGraphObj& obj, CRect box, CPoint& anchor, CSize& direction)
{
    box.NormalizeRect();
    if (obj.IsStyle(GOS_LABEL_TOPLEFT))
        anchor = CPoint(box.left, box.top), direction = CSize(-1, -1);
    else if (obj.IsStyle(GOS_LABEL_TOPRIGHT))
        anchor = CPoint(box.right, box.top), direction = CSize(1, -1);
    else if (obj.IsStyle(GOS_LABEL_BOTTOMLEFT))
        anchor = CPoint(box.left, box.bottom), direction = CSize(-1, 1);
    else if (obj.IsStyle(GOS_LABEL_BOTTOMRIGHT))
        anchor = CPoint(box.right, box.bottom), direction = CSize(1, 1);
    else if (obj.IsStyle(GOS_LABEL_CENTER))
        anchor = box.CenterPoint(), direction = CSize(1, 1);
}

// The screen's context with a font selected, for measuring many texts:
// the font is made again only when the next text's differs.  Everything
// is given back when it goes.
class TextMeasure {
public:
    TextMeasure();
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;
    // The context with `font` selected; null without a screen or the font.
    HDC with(const LOGFONT& font);

private:
    HDC m_dc = nullptr;
    HFONT m_font = nullptr;
    HGDIOBJ m_original = nullptr;
    LOGFONT m_logFont {};
};

// Whether obj's class is exactly the class named like cls.
bool sameClassName(const CObject* obj, const CRuntimeClass* cls);

} // namespace ksovr

#endif
