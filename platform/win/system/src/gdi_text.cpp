// Text output and text measurement on any device context.
#include "gdi_internal.h"
#include "text_lines.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QString>

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

using namespace vtsys::gdi;

namespace {

// The count is in bytes of UTF-8, not characters; a negative one means the text ends at its NUL. A
// null pointer gives an empty string whatever the count.
QString textOf(LPCSTR text, int count)
{
    if (!text)
        return {};
    if (count < 0)
        count = static_cast<int>(std::strlen(text));
    return QString::fromUtf8(text, count);
}

// A context's font as Qt draws it, its metrics and the widths of the texts
// measured in it.  Making the font and shaping a text are the costly parts
// of text output, and labels are drawn and measured again on every paint:
// each thread keeps the fonts it used, found by what makes them.
struct TextFont {
    QFont font;
    QFont aliased; // for surfaces: drawn through a mask, without smoothing
    QFontMetricsF metrics;
    std::unordered_map<QString, qreal> widths;

    explicit TextFont(const QFont& f)
        : font(f)
        , aliased(f)
        , metrics(f)
    {
        // Only the smoothing differs between the two fonts. The metrics come from the smoothed one
        // and place both.
        aliased.setStyleStrategy(QFont::NoAntialias);
    }

    qreal width(const QString& s)
    {
        // Long texts are measured anew each time, so the cache holds no key above this length.
        if (s.size() > kLongest)
            return metrics.horizontalAdvance(s);
        if (const auto it = widths.find(s); it != widths.end())
            return it->second;
        // A full cache is emptied as a whole instead of tracking which entries are old.
        if (widths.size() >= kWidths)
            widths.clear();
        const qreal w = metrics.horizontalAdvance(s);
        widths.emplace(s, w);
        return w;
    }

    // The text drawn through a mask with its cell's top left at (2, 2) of
    // the mask, as drawAt draws it at a whole device point.
    const QImage& drawnText(const QString& s, const QRectF& cell)
    {
        // The text alone is the key: the font is fixed for this object, and the cell's position is
        // taken out below. The returned reference lasts until the map is cleared, which a later
        // call may do, so callers use it at once.
        if (const auto it = drawn.find(s); it != drawn.end())
            return it->second;
        if (drawn.size() >= kDrawn)
            drawn.clear();
        // A cell 30.4 by 12 at (100, 50) becomes a box of 31 by 12 at the origin, then 35 by 16
        // with the margin of two. drawAt computes the same size for a cell at a whole point, which
        // is why it may pair this image with its own box.
        const QRect box = cell.translated(-cell.topLeft()).toAlignedRect().adjusted(-2, -2, 2, 2);
        Mask m(box.translated(2, 2));
        {
            // The inner block lets the painter go before the mask's image is copied into the
            // cache.
            auto p = m.painter();
            p->setFont(aliased);
            p->setPen(QColor::fromRgba(Mask::kPen));
            p->drawText(QPointF(2, 2 + metrics.ascent()), s);
        }
        return drawn.emplace(s, m.image).first->second;
    }
    std::unordered_map<QString, QImage> drawn;

    // drawAt tests this limit too before it calls drawnText, so it bounds the keys of both maps.
    static constexpr qsizetype kLongest = 256;
    static constexpr size_t kWidths = 4096;
    static constexpr size_t kDrawn = 1024;
};

// What makes a context's font: its logical font and, for the default
// height, the device's resolution.
std::string fontKey(const DeviceContext& dc)
{
    // Starts zeroed because its raw bytes become the key. A context whose font is not found gets
    // the key of an all-zero logical font.
    LOGFONT lf {};
    if (const FontObject* f = findFont(dc.font))
        lf = f->logFont;
    const size_t face = strnlen(lf.lfFaceName, LF_FACESIZE);
    // Bytes after the name's NUL may hold leftovers. Clearing them gives equal names equal keys.
    std::memset(lf.lfFaceName + face, 0, LF_FACESIZE - face);
    // With an explicit height the resolution is left out of the key, so contexts of different
    // resolution share one entry.
    const int dpi = lf.lfHeight == 0 ? dc.dpiY() : 0;
    // The length is passed explicitly, as the bytes contain zeros that would cut a C string short.
    std::string key(reinterpret_cast<const char*>(&lf), sizeof lf);
    key.append(reinterpret_cast<const char*>(&dpi), sizeof dpi);
    return key;
}

// The fonts of one thread.  Qt's fonts, laid-out texts and images must go
// before the application object that made them: every thread's fonts are
// forgotten when it is destroyed.
using TextFonts = std::unordered_map<std::string, std::shared_ptr<TextFont>>;

// The mutex guards the list, the application pointer and the contents of each registered map,
// since forgetAllFonts clears the maps of other threads. The list does not own the maps.
struct FontCaches {
    std::mutex mutex;
    std::vector<TextFonts*> threads;
    // The application for which forgetAllFonts is already registered, or null when there is none.
    const QCoreApplication* forgetsWith = nullptr;
};

FontCaches& fontCaches()
{
    static FontCaches* caches = new FontCaches; // used by threads ending after exit began
    return *caches;
}

// Runs as a Qt post routine while the application object is being destroyed. Resetting the pointer
// makes the next application register again, even if it is created at the same address.
void forgetAllFonts()
{
    FontCaches& c = fontCaches();
    std::lock_guard lock(c.mutex);
    for (TextFonts* fonts : c.threads)
        fonts->clear();
    c.forgetsWith = nullptr;
}

// Enters its map in the shared list for as long as the thread lives. The list keeps the map's
// address, so the object must stay where it was built.
struct ThreadFonts {
    TextFonts fonts;
    ThreadFonts()
    {
        FontCaches& c = fontCaches();
        std::lock_guard lock(c.mutex);
        c.threads.push_back(&fonts);
    }
    ~ThreadFonts()
    {
        FontCaches& c = fontCaches();
        std::lock_guard lock(c.mutex);
        // Leaving the list and clearing happen under one lock, so forgetAllFonts cannot reach a
        // map that is going away.
        std::erase(c.threads, &fonts);
        fonts.clear();
    }
};

// Shared, so that a font forgotten while in use stays until its user is done.
std::shared_ptr<TextFont> textFontFor(const DeviceContext& dc)
{
    thread_local ThreadFonts mine;
    TextFonts& fonts = mine.fonts;
    std::string key = fontKey(dc);
    {
        FontCaches& c = fontCaches();
        std::lock_guard lock(c.mutex);
        // Even the thread's own map is read under the lock, because another thread may be clearing
        // it in forgetAllFonts.
        if (const auto it = fonts.find(key); it != fonts.end())
            return it->second;
        // Registers the clean-up once per application object, before the first font made under it
        // is stored.
        if (c.forgetsWith != QCoreApplication::instance()) {
            qAddPostRoutine(&forgetAllFonts);
            c.forgetsWith = QCoreApplication::instance();
        }
    }
    // Made outside the lock, so other threads need not wait for a costly font. Only this thread
    // adds to its map, so no one else can insert the same key in the meantime.
    auto made = std::make_shared<TextFont>(qtFontFor(dc));
    FontCaches& c = fontCaches();
    std::lock_guard lock(c.mutex);
    // Clearing drops the map's share only; a caller still holding a font keeps it alive.
    if (fonts.size() >= 64)
        fonts.clear();
    return fonts.emplace(std::move(key), std::move(made)).first->second;
}

QColor colorOf(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Draws text with its cell's top left at device point (x, y); on a surface
// through a mask (aliased glyphs, opaque background when the mode says so),
// on a painter directly.
void drawAt(DeviceContext& dc, qreal x, qreal y, const QString& s, const QRect* opaqueRect = nullptr)
{
    // An empty text still goes on when there is a rectangle to fill.
    if (s.isEmpty() && !opaqueRect)
        return;
    // Holding the shared pointer to the end keeps `text` and `fm` valid even if the cache is
    // cleared during the call.
    const std::shared_ptr<TextFont> font = textFontFor(dc);
    TextFont& text = *font;
    const QFontMetricsF& fm = text.metrics;
    if (dc.surface()) {
        const QRectF cell(x, y, text.width(s), fm.height());
        // The margin of two pixels leaves room for glyphs that reach outside their cell, such as
        // slanted ones.
        QRect box = cell.toAlignedRect().adjusted(-2, -2, 2, 2);
        if (opaqueRect)
            box |= *opaqueRect;
        if (drawBox(dc, box, 0).isEmpty())
            return;
        // Plain text at a whole point: drawn once, combined each time.
        if (!opaqueRect && dc.bkMode != OPAQUE && !s.isEmpty() && s.size() <= TextFont::kLongest && x == std::floor(x)
            && y == std::floor(y)) {
            // The whole-point test above matters for the size: a cell starting at a fraction can
            // round out to a wider box than the cached image has.
            composeMask(dc, Mask(box, text.drawnText(s, cell)), true);
            return;
        }
        Mask m(drawBox(dc, box, 0));
        {
            auto p = m.painter();
            // Backgrounds go into the mask first, so that the text's pen value overwrites them.
            if (opaqueRect)
                p->fillRect(*opaqueRect, QColor::fromRgba(Mask::kGap));
            if (dc.bkMode == OPAQUE && !s.isEmpty())
                p->fillRect(cell, QColor::fromRgba(Mask::kGap));
            p->setFont(text.aliased);
            // The mask holds marker values, not colours; the context's text colour is not used
            // while it is painted.
            p->setPen(QColor::fromRgba(Mask::kPen));
            p->drawText(QPointF(x, y + fm.ascent()), s);
        }
        composeMask(dc, m, true);
        return;
    }
    QPainter* p = dc.painter();
    if (!p)
        return;
    p->setFont(text.font);
    if (opaqueRect)
        p->fillRect(*opaqueRect, colorOf(dc.resolveColor(dc.bkColor)));
    p->setPen(colorOf(dc.resolveColor(dc.textColor)));
    // The system places text by the top of its cell; Qt by the baseline.
    p->drawText(QPointF(x, y + fm.ascent()), s);
}

// The device point of a text's cell top left for the context's alignment.
QPointF alignedOrigin(DeviceContext& dc, int x, int y, const QString& s)
{
    // Besides finding the point, this function moves the current position under TA_UPDATECP, so it
    // must run just once for each text put out.
    const std::shared_ptr<TextFont> font = textFontFor(dc);
    TextFont& text = *font;
    const QFontMetricsF& fm = text.metrics;
    QPointF at = dc.toDeviceF(x, y);
    // The current position replaces the caller's x and y altogether.
    if (dc.textAlign & TA_UPDATECP)
        at = dc.toDeviceF(dc.position.x, dc.position.y);
    const qreal width = text.width(s);
    // TA_CENTER includes the bit of TA_RIGHT, so both bits are masked and compared together. With
    // a width of 40 at x = 100 the cell starts at 60 for right and 80 for centre alignment.
    switch (dc.textAlign & TA_CENTER) {
    case TA_RIGHT:
        at.rx() -= width;
        break;
    case TA_CENTER:
        at.rx() -= width / 2;
        break;
    default:
        break;
    }
    // The same holds here, as TA_BASELINE includes the bit of TA_BOTTOM. The default is the top of
    // the cell, which needs no shift.
    switch (dc.textAlign & TA_BASELINE) {
    case TA_BOTTOM:
        at.ry() -= fm.height();
        break;
    case TA_BASELINE:
        at.ry() -= fm.ascent();
        break;
    default:
        break;
    }
    if (dc.textAlign & TA_UPDATECP) {
        // The next text continues at the right end of this one. Only x is taken from the result,
        // so the 0 for y has no effect.
        const POINT end = dc.toLogical(static_cast<int>(std::lround(at.x() + width)), 0);
        dc.position.x = end.x;
    }
    return at;
}

} // namespace

VT_EXPORT BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc)
        return FALSE;
    const QString s = textOf(text, count);
    if (dc->recording()) {
        const QByteArray utf8 = s.toUtf8();
        // A recording context stores the point and the text again as UTF-8. It returns before any
        // font is needed, so this path works without a GUI application.
        return record(*dc, MetaOp::TextOut, {x, y}, std::vector<uint8_t>(utf8.begin(), utf8.end())) ? TRUE : FALSE;
    }
    // The application is ensured first because fonts need it. Asking for the surface can itself
    // create a window's pixels.
    if (!ensureGuiApplication() || (!dc->painter() && !dc->surface()))
        return FALSE;
    const QPointF at = alignedOrigin(*dc, x, y, s);
    drawAt(*dc, at.x(), at.y(), s);
    return TRUE;
}

VT_EXPORT BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT*)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc)
        return FALSE;
    if (dc->recording()) {
        // The rectangle is recorded as a fill of its own, ahead of the text, so that the text ends
        // up on top.
        if ((options & ETO_OPAQUE) && rect) {
            HBRUSH b = CreateSolidBrush(dc->bkColor);
            FillRect(hdc, rect, b);
            DeleteObject(b);
        }
        return TextOut(hdc, x, y, text, static_cast<int>(count));
    }
    if (!ensureGuiApplication() || (!dc->painter() && !dc->surface()))
        return FALSE;
    std::optional<QRect> opaque;
    if ((options & ETO_OPAQUE) && rect) {
        const QPoint a = dc->toDevice(rect->left, rect->top), b = dc->toDevice(rect->right, rect->bottom);
        // A QRect built from two points includes the second one, while a RECT excludes its right
        // and bottom edges. At one to one, (10, 10) to (50, 30) covers 10..49 and 10..29. The
        // result is normalized for mappings that flip an axis.
        opaque = QRect(a, b - QPoint(1, 1)).normalized();
    }
    const QString s = textOf(text, static_cast<int>(count));
    // The clip and the background mode are changed for this call only. No path returns between
    // here and the lines that put them back.
    const std::optional<QRegion> savedClip = dc->clip;
    if ((options & ETO_CLIPPED) && rect)
        IntersectClipRect(hdc, rect->left, rect->top, rect->right, rect->bottom);
    const QPointF at = alignedOrigin(*dc, x, y, s);
    const int savedMode = dc->bkMode;
    // In drawAt an opaque mode would also fill the text's cell, which can reach beyond the
    // rectangle.
    if (opaque)
        dc->bkMode = TRANSPARENT; // the rectangle is the background
    drawAt(*dc, at.x(), at.y(), s, opaque ? &*opaque : nullptr);
    dc->bkMode = savedMode;
    dc->clip = savedClip;
    return TRUE;
}

VT_EXPORT BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, LPSIZE size)
{
    return GetTextExtentPoint32(hdc, text, count, size);
}

namespace {

// Removes '&' prefix marks ("&&" stands for one '&').
QString stripPrefixes(const QString& s)
{
    // "&File" gives "File" and "A&&B" gives "A&B".
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        // The character after a mark is copied unseen and skipped, so the second '&' of a pair
        // does not start a new mark.
        if (s[i] == QLatin1Char('&') && i + 1 < s.size()) {
            out += s[++i];
            continue;
        }
        // A '&' that gets here is the last character, marks nothing and is dropped.
        if (s[i] != QLatin1Char('&'))
            out += s[i];
    }
    return out;
}

} // namespace

// Returns the lines without their break characters. Empty lines are kept, so "a\n" gives two lines
// and an empty text gives one.
QStringList vtsys::breakTextLines(const QString& text, const QFontMetricsF& fm, qreal width, bool wordBreak)
{
    QString norm = text;
    // The pair has to be replaced first; otherwise its '\r' would become a second line break.
    norm.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString& para : norm.split(QLatin1Char('\n'))) {
        if (!wordBreak) {
            lines << para;
            continue;
        }
        QString current;
        for (const QString& word : para.split(QLatin1Char(' '))) {
            const QString trial = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            // Words are added while they fit: two words of 30 with a space of 5 need 65 and split
            // at a width of 50. A word too wide by itself still gets a line, because an empty line
            // is never broken off before it.
            if (!current.isEmpty() && fm.horizontalAdvance(trial) > width) {
                lines << current;
                current = word;
            } else {
                current = trial;
            }
        }
        lines << current;
    }
    return lines;
}

// Returns the height of the lines in logical units, or 0 on failure. Text is cleaned of marks and
// tabs before it is measured, so breaking, alignment and drawing all work on what is shown.
VT_EXPORT int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc || !rect || !ensureGuiApplication())
        return 0;
    QString all = textOf(text, count);
    if (!(format & DT_NOPREFIX))
        all = stripPrefixes(all);
    // A tab becomes eight spaces wherever it stands; it does not advance to a stop.
    if (format & DT_EXPANDTABS)
        all.replace(QLatin1Char('\t'), QStringLiteral("        "));
    const std::shared_ptr<TextFont> font = textFontFor(*dc);
    const QFontMetricsF& fm = font->metrics;
    const qreal width = rect->right - rect->left;
    // Lines: one with DT_SINGLELINE, else split at line breaks and, with
    // DT_WORDBREAK, between words that would pass the right edge.
    QStringList lines;
    if (format & DT_SINGLELINE) {
        QString one = all;
        // "a\r\nb" becomes "a b", with one space for the pair.
        one.replace(QLatin1Char('\r'), QString()).replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << one;
    } else {
        lines = vtsys::breakTextLines(all, fm, width, (format & DT_WORDBREAK) != 0);
    }
    const qreal lineHeight = fm.height() + ((format & DT_EXTERNALLEADING) ? std::max<qreal>(0, fm.leading()) : 0);
    // Rounded once for the whole block: three lines of 14.4 give 43, not three times 14.
    const int total = static_cast<int>(std::lround(lineHeight * lines.size()));
    // Measuring only: the right and bottom edges move to fit the text, the top left stays, and
    // nothing is drawn.
    if (format & DT_CALCRECT) {
        qreal widest = 0;
        for (const QString& l : lines)
            widest = std::max(widest, font->width(l));
        rect->right = rect->left + static_cast<LONG>(std::lround(widest));
        rect->bottom = rect->top + total;
        return total;
    }
    qreal y = rect->top;
    // Vertical placement applies to a single line only. A line of 16 centred in a height of 40
    // starts 12 below the top; one taller than the rectangle overhangs it equally at both ends.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    const std::optional<QRegion> savedClip = dc->clip;
    if (!(format & DT_NOCLIP))
        IntersectClipRect(hdc, rect->left, rect->top, rect->right, rect->bottom);
    const UINT savedAlign = dc->textAlign;
    dc->textAlign = 0;
    for (const QString& l : lines) {
        const qreal w = font->width(l);
        qreal x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (width - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        const QByteArray utf8 = l.toUtf8();
        if (dc->recording()) {
            // TextOut takes whole coordinates, so the position is rounded here. Its count is that
            // of the UTF-8 bytes, not of the string's characters.
            TextOut(hdc, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), utf8.constData(),
                static_cast<int>(utf8.size()));
        } else {
            // The fraction is kept on this path; a line centred on a half point therefore goes
            // through drawAt's uncached branch.
            const QPointF at = dc->toDeviceF(x, y);
            drawAt(*dc, at.x(), at.y(), l);
        }
        // Adding the unrounded height keeps rounding errors from growing down the block.
        y += lineHeight;
    }
    dc->textAlign = savedAlign;
    dc->clip = savedClip;
    return total;
}

// Draws the pieces between tabs one by one while the pen moves right in logical units. The result
// packs the size covered, tabs included.
VT_EXPORT LONG TabbedTextOut(
    HDC hdc, int x, int y, LPCSTR text, int count, int tabCount, const INT* tabStops, int tabOrigin)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc || !ensureGuiApplication())
        return 0;
    const std::shared_ptr<TextFont> font = textFontFor(*dc);
    const QFontMetricsF& fm = font->metrics;
    // Without tab stops a tab advances to the next multiple of eight
    // average character widths; one stop repeats at its distance.
    const qreal defaultTab = 8 * std::max<qreal>(1.0, fm.averageCharWidth());
    const qreal repeat = (tabCount == 1 && tabStops && tabStops[0] > 0) ? tabStops[0] : defaultTab;
    const QString all = textOf(text, count);
    qreal pen = x;
    // Never goes back: the pen only moves right, so a stop once passed stays passed.
    int nextStop = 0;
    const QStringList pieces = all.split(QLatin1Char('\t'));
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            // Stops are measured from tabOrigin, which need not be the x where the text starts.
            const qreal rel = pen - tabOrigin;
            qreal target = -1;
            if (tabCount > 1 && tabStops) {
                // A stop exactly at the pen counts as passed, so the tab still moves: with stops
                // 50 and 100 and the pen at 50, it goes to 100.
                while (nextStop < tabCount && tabStops[nextStop] <= rel)
                    ++nextStop;
                if (nextStop < tabCount)
                    target = tabOrigin + tabStops[nextStop];
            }
            // Also used once the listed stops run out. With a distance of 64, a pen at 63 goes to
            // 64 and one at 64 goes to 128.
            if (target < 0)
                target = tabOrigin + (std::floor(rel / repeat) + 1) * repeat;
            pen = target;
        }
        if (!pieces[i].isEmpty()) {
            // Without anything to draw on, the pen still advances, so the returned size stays the
            // same.
            if (dc->painter() || dc->surface()) {
                const QPointF at = dc->toDeviceF(pen, y);
                drawAt(*dc, at.x(), at.y(), pieces[i]);
            }
            pen += fm.horizontalAdvance(pieces[i]);
        }
    }
    const LONG width = static_cast<LONG>(std::lround(pen - x));
    const LONG height = static_cast<LONG>(std::lround(fm.height()));
    // The width is the low word and the height the high one: 120 by 16 gives 0x00100078.
    return MAKELONG(width, height);
}

// The height is the font's and does not depend on the text, so an empty text measures 0 wide but a
// full line high.
VT_EXPORT BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int count, LPSIZE size)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc || !size || !ensureGuiApplication())
        return FALSE;
    const std::shared_ptr<TextFont> font = textFontFor(*dc);
    size->cx = static_cast<LONG>(std::lround(font->width(textOf(text, count))));
    const QFontMetricsF& fm = font->metrics;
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
    *tm = TEXTMETRIC {};
    tm->tmAscent = static_cast<LONG>(std::lround(fm.ascent()));
    tm->tmDescent = static_cast<LONG>(std::lround(fm.descent()));
    // Summed from the rounded parts so that the three fields agree: 11.5 and 3.5 give 12 + 4 = 16,
    // although the exact sum is 15.
    tm->tmHeight = tm->tmAscent + tm->tmDescent;
    // The part of the cell height beyond the font's pixel size, held at 0 for fonts whose cell is
    // smaller.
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
    tm->tmPitchAndFamily = static_cast<BYTE>(
        fm.horizontalAdvance(QLatin1Char('i')) == fm.horizontalAdvance(QLatin1Char('W')) ? FF_MODERN
                                                                                         : (FF_SWISS | 0x01));
    return TRUE;
}

VT_EXPORT COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc)
        return GDI_ERROR;
    // Recorded before the context changes. The colour is stored as given; drawAt resolves it only
    // when it draws on a painter.
    record(*dc, MetaOp::SetTextColor, {static_cast<int32_t>(color)});
    const COLORREF previous = dc->textColor;
    dc->textColor = color;
    return previous;
}

VT_EXPORT int SetBkMode(HDC hdc, int mode)
{
    DeviceContext* dc = findDc(hdc);
    // Other modes are refused before anything is recorded or changed. Since 0 is neither mode, it
    // can signal failure.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    record(*dc, MetaOp::SetBkMode, {mode});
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
    // The handle must be that of a device context before it is removed, because removeObject is
    // given only the bare id.
    if (!findDc(hdc))
        return FALSE;
    return removeObject(vtHandleId(hdc)) ? TRUE : FALSE;
}
