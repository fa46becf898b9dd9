// Text output and text measurement on any device context.
#include "gdi_internal.h"

#include <QFontMetricsF>
#include <QString>

#include <cmath>
#include <cstring>

using namespace vtsys::gdi;

namespace {

// A negative count means the text runs to its terminator; otherwise count is in bytes, not
// characters, so a two-byte UTF-8 letter needs 2. Null text gives an empty string.
QString textOf(LPCSTR text, int count)
{
    if (!text)
        return {};
    if (count < 0)
        count = static_cast<int>(std::strlen(text));
    return QString::fromUtf8(text, count);
}

// Metrics are taken from a pixel-sized font, so they are in device units
// whatever the device's resolution.
QFontMetricsF metricsFor(const DeviceContext& dc)
{
    return QFontMetricsF(qtFontFor(dc));
}

QColor colorOf(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

void drawAt(DeviceContext& dc, qreal x, qreal y, const QString& s)
{
    QPainter* p = dc.painter();
    if (!p || s.isEmpty())
        return;
    // Built again on each call, since SelectObject may have changed the context's font since the
    // last one.
    const QFont font = qtFontFor(dc);
    p->setFont(font);
    p->setPen(colorOf(dc.textColor));
    // The system places text by the top of its cell; Qt by the baseline.
    p->drawText(QPointF(x, y + QFontMetricsF(font).ascent()), s);
}

} // namespace

VT_EXPORT BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count)
{
    DeviceContext* dc = findDc(hdc);
    // Qt needs the application object before fonts can be used, so this check comes ahead of
    // drawing and measuring.
    if (!dc || !ensureGuiApplication())
        return FALSE;
    if (!dc->painter())
        return FALSE;
    drawAt(*dc, x, y, textOf(text, count));
    return TRUE;
}

VT_EXPORT LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR text, int count, int tabCount,
                             const INT* tabStops, int tabOrigin)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc || !ensureGuiApplication())
        return 0;
    const QFontMetricsF fm = metricsFor(*dc);
    // Without tab stops a tab advances to the next multiple of eight
    // average character widths; one stop repeats at its distance.
    const qreal defaultTab = 8 * std::max<qreal>(1.0, fm.averageCharWidth());
    const qreal repeat = (tabCount == 1 && tabStops && tabStops[0] > 0) ? tabStops[0] : defaultTab;
    const QString all = textOf(text, count);
    qreal pen = x;
    int nextStop = 0;
    // Two tabs give three pieces, so a tab stands before each piece but the first. Adjacent tabs
    // leave an empty piece, which draws nothing but still advances the pen.
    const QStringList pieces = all.split(QLatin1Char('\t'));
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            const qreal rel = pen - tabOrigin;
            qreal target = -1;
            if (tabCount > 1 && tabStops) {
                // Stops are relative to tabOrigin and must ascend, since nextStop never moves
                // back. With stops 50 and 100 and rel at 60, 50 is skipped and the tab goes to
                // 100.
                while (nextStop < tabCount && tabStops[nextStop] <= rel)
                    ++nextStop;
                if (nextStop < tabCount)
                    target = tabOrigin + tabStops[nextStop];
            }
            // Also reached once the listed stops run out. With repeat 56, a rel of 14 goes to 56
            // and a rel of 56 to 112: the + 1 makes a tab already on a stop move on.
            if (target < 0)
                target = tabOrigin + (std::floor(rel / repeat) + 1) * repeat;
            pen = target;
        }
        if (!pieces[i].isEmpty()) {
            // Without a painter nothing is drawn, but the pen still moves, so the text is measured
            // all the same.
            if (dc->painter())
                drawAt(*dc, pen, y, pieces[i]);
            pen += fm.horizontalAdvance(pieces[i]);
        }
    }
    // The pen stays fractional until here, so rounding errors do not add up from piece to piece.
    const LONG width = static_cast<LONG>(std::lround(pen - x));
    const LONG height = static_cast<LONG>(std::lround(fm.height()));
    // Width goes in the low 16 bits and height in the high 16: 300 by 20 gives 20 * 65536 + 300 =
    // 1311020.
    return MAKELONG(width, height);
}

VT_EXPORT BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int count, LPSIZE size)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc || !size || !ensureGuiApplication())
        return FALSE;
    const QFontMetricsF fm = metricsFor(*dc);
    size->cx = static_cast<LONG>(std::lround(fm.horizontalAdvance(textOf(text, count))));
    size->cy = static_cast<LONG>(std::lround(fm.height()));
    return TRUE;
}

VT_EXPORT BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc || !tm || !ensureGuiApplication())
        return FALSE;
    const QFont font = qtFontFor(*dc);
    const QFontMetricsF fm(font);
    *tm = TEXTMETRIC{};
    tm->tmAscent = static_cast<LONG>(std::lround(fm.ascent()));
    tm->tmDescent = static_cast<LONG>(std::lround(fm.descent()));
    // Summed from the rounded parts so that the three fields agree: 12.4 and 3.4 give 12 + 3 = 15,
    // where rounding their sum of 15.8 would give 16.
    tm->tmHeight = tm->tmAscent + tm->tmDescent;
    tm->tmInternalLeading = std::max<LONG>(0, tm->tmHeight - font.pixelSize());
    tm->tmExternalLeading = static_cast<LONG>(std::lround(std::max<qreal>(0, fm.leading())));
    tm->tmAveCharWidth = static_cast<LONG>(std::lround(fm.averageCharWidth()));
    tm->tmMaxCharWidth = static_cast<LONG>(std::lround(fm.maxWidth()));
    tm->tmWeight = font.weight();
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = dc->dpiY();
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    tm->tmItalic = font.italic() ? 1 : 0;
    tm->tmUnderlined = font.underline() ? 1 : 0;
    tm->tmStruckOut = font.strikeOut() ? 1 : 0;
    // As on the system, the low bit set means a variable-pitch font.
    tm->tmPitchAndFamily = static_cast<BYTE>(fm.horizontalAdvance(QLatin1Char('i')) ==
                                                     fm.horizontalAdvance(QLatin1Char('W'))
                                                 ? FF_MODERN
                                                 : (FF_SWISS | 0x01));
    return TRUE;
}

VT_EXPORT COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc)
        return GDI_ERROR;
    const COLORREF previous = dc->textColor;
    dc->textColor = color;
    return previous;
}

VT_EXPORT int SetBkMode(HDC hdc, int mode)
{
    DeviceContext* dc = findDc(hdc);
    // 0 reports failure, and an unknown mode leaves the stored one unchanged.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    const int previous = dc->bkMode;
    dc->bkMode = mode;
    return previous;
}

VT_EXPORT int GetDeviceCaps(HDC hdc, int index)
{
    DeviceContext* dc = findDc(hdc);
    return dc ? dc->deviceCaps(index) : 0;
}

VT_EXPORT BOOL DeleteDC(HDC hdc)
{
    // The kind is tested first, so a font handle is refused here just as DeleteObject refuses a
    // context.
    if (!findDc(hdc))
        return FALSE;
    return removeObject(vtHandleId(hdc)) ? TRUE : FALSE;
}
