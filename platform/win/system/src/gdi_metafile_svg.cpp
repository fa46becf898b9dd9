// A metafile as an SVG document: its records are played on a QPainter over
// QSvgGenerator.  Lines drawn one after the other with the same pen make
// one path, so a plotted line is one <path> element whatever number of
// segments it was drawn with.
#include "gdi_internal.h"

#include "vtbase/dib.h"
#include "vtsys/winuser.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vtsys::gdi {

namespace {

// The largest font height a picture's text is drawn with, in pixels.
constexpr long long kMaxFontPixels = 4096;

// A COLORREF holds red in its lowest byte: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
// Working on the unsigned value keeps the shifts free of sign extension, and the top byte is
// dropped.
QColor colorOf(int32_t ref)
{
    const auto c = static_cast<uint32_t>(ref);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// The members stand in the order of a SelectPen record's integers, since step() fills the struct
// by position. The defaulted comparison lets step() see that a newly selected pen equals the
// current one and keep the open path going.
struct PenState {
    int style = PS_SOLID;
    int width = 0;
    int32_t color = 0;
    bool operator==(const PenState&) const = default;
};

struct BrushState {
    int style = BS_SOLID;
    int32_t color = 0xFFFFFF;
    int hatch = 0;
};

// What a SaveDc record copies on the player's side. The clip is not in here: it lives in the
// painter, which keeps it on its own stack. The defaults stand until a record replaces them.
struct State {
    PenState pen;
    BrushState brush;
    LOGFONT font {};
    bool fontGiven = false;
    int32_t textColor = 0;
    int32_t bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    UINT textAlign = 0;
    int polyFill = ALTERNATE;
    int rop2 = R2_COPYPEN;
    int mapMode = MM_ANISOTROPIC;
    QPointF windowOrg {0, 0};
    QPointF viewportOrg {0, 0};
    QSizeF windowExt {1, 1};
    QSizeF viewportExt {1, 1};
    QPointF position {0, 0};
};

// Walks the records once, with the GDI state in m_state and the lines not yet drawn in m_path.
// Whatever changes how those lines look or map, or paints something else, has to call flush()
// first: the path is drawn with the state of the moment, so a late flush would give old lines the
// new pen or scale and put them above later shapes.
class Player {
public:
    Player(QPainter& painter, int width, int height)
        : m_painter(painter)
    {
        // The picture is played as a metafile picture is: anisotropic, its
        // window extent (once set) fitted to the target.
        m_state.windowExt = m_state.viewportExt = QSizeF(width, height);
        // With both extents equal to the target, the scale starts at 1. When a record then sets a
        // window extent of 1000 on a target 400 wide, the viewport extent still holds 400 and the
        // scale becomes 0.4.
        applyTransform();
    }

    void play(const std::vector<MetaRecord>& records)
    {
        for (const MetaRecord& r : records)
            step(r);
        // The last run of lines is still waiting in m_path when the records end; without this call
        // it would be missing from the picture.
        flush();
    }

private:
    // The integers come from the record, so each use of v[i] stands behind a need() or size test,
    // here or in the helper called. A record too short for its operation draws nothing.
    void step(const MetaRecord& r)
    {
        const auto& v = r.ints;
        auto need = [&](size_t n) { return v.size() >= n; };
        State& s = m_state;
        switch (static_cast<MetaOp>(r.op)) {
        case MetaOp::SelectPen:
            if (need(3)) {
                const PenState pen {v[0], v[1], v[2]};
                // Picking the same pen again must not end the path: a program that selects its pen
                // before each LineTo still gets one path. The flush comes before the assignment
                // because pen() reads s.pen when the path is drawn.
                if (!(pen == s.pen)) {
                    flush();
                    s.pen = pen;
                }
            }
            break;
        // No flush here, nor for the text colour, background, fill rule or alignment: flush()
        // draws the open path without a brush, so none of these can alter lines that are waiting.
        case MetaOp::SelectBrush:
            if (need(3))
                s.brush = BrushState {v[0], v[1], v[2]};
            break;
        case MetaOp::SelectFont:
            // The bytes are taken as a LOGFONT only when their number matches exactly, and are
            // copied because they need not be aligned for one. The name's last byte is then zeroed
            // so that the name ends within its array.
            if (r.bytes.size() == sizeof(LOGFONT)) {
                std::memcpy(&s.font, r.bytes.data(), sizeof(LOGFONT));
                s.font.lfFaceName[LF_FACESIZE - 1] = '\0';
                s.fontGiven = true;
            }
            break;
        case MetaOp::SetRop2:
            // The mode matters to waiting lines because pen() gives no pen under R2_NOP. Lines
            // made before a switch to R2_NOP would vanish if they were not flushed while the old
            // mode stands.
            if (need(1) && v[0] != s.rop2) {
                flush();
                s.rop2 = v[0];
            }
            break;
        case MetaOp::SetBkColor:
            if (need(1))
                s.bkColor = v[0];
            break;
        case MetaOp::SetTextColor:
            if (need(1))
                s.textColor = v[0];
            break;
        case MetaOp::SetBkMode:
            if (need(1))
                s.bkMode = v[0];
            break;
        case MetaOp::SetPolyFill:
            if (need(1))
                s.polyFill = v[0];
            break;
        case MetaOp::SetTextAlign:
            if (need(1))
                s.textAlign = static_cast<UINT>(v[0]);
            break;
        case MetaOp::SetMapMode:
            if (need(1))
                mapping([&] { s.mapMode = v[0]; });
            break;
        case MetaOp::SetWindowOrg:
            if (need(2))
                mapping([&] { s.windowOrg = QPointF(v[0], v[1]); });
            break;
        case MetaOp::SetWindowExt:
            // A zero extent is ignored, which keeps the divisions in applyTransform() defined.
            // Negative extents pass and mirror the axis.
            if (need(2) && v[0] && v[1])
                mapping([&] { s.windowExt = QSizeF(v[0], v[1]); });
            break;
        case MetaOp::SetViewportOrg:
            if (need(2))
                mapping([&] { s.viewportOrg = QPointF(v[0], v[1]); });
            break;
        case MetaOp::OffsetViewportOrg:
            if (need(2))
                mapping([&] { s.viewportOrg += QPointF(v[0], v[1]); });
            break;
        case MetaOp::SetViewportExt:
            if (need(2) && v[0] && v[1])
                mapping([&] { s.viewportExt = QSizeF(v[0], v[1]); });
            break;
        // Moving the position leaves the path open. If the next line starts elsewhere,
        // lineSegment() begins a new subpath inside the same path.
        case MetaOp::MoveTo:
            if (need(2))
                s.position = QPointF(v[0], v[1]);
            break;
        case MetaOp::LineTo:
            if (need(2)) {
                const QPointF to(v[0], v[1]);
                lineSegment({s.position, to});
                s.position = to;
            }
            break;
        case MetaOp::Polyline: {
            // A polyline neither starts from the current position nor moves it, as in GDI, so
            // s.position stays as it is.
            std::vector<QPointF> pts = points(v, 0);
            if (pts.size() >= 2)
                lineSegment(pts);
            break;
        }
        case MetaOp::Polygon:
            // Six integers are three points, the fewest that enclose an area. The fill rule is set
            // on the path because drawPath() takes it from there.
            if (v.size() >= 6) {
                flush();
                const std::vector<QPointF> pts = points(v, 0);
                QPainterPath path;
                path.setFillRule(s.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
                path.addPolygon(QPolygonF(QList<QPointF>(pts.begin(), pts.end())));
                path.closeSubpath();
                shape(path);
            }
            break;
        case MetaOp::PolyPolygon:
            polyPolygon(v);
            break;
        case MetaOp::Rectangle:
        case MetaOp::Ellipse:
        case MetaOp::RoundRect:
            if (need(4)) {
                flush();
                // The corners may come in any order: (90, 10) to (20, 60) becomes a box at (20,
                // 10), 70 wide and 50 high. For RoundRect, v[4] and v[5] are the full width and
                // height of the corner ellipse while Qt takes radii, so 16 becomes 8.
                const QRectF box = QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3])).normalized();
                QPainterPath path;
                if (static_cast<MetaOp>(r.op) == MetaOp::Rectangle)
                    path.addRect(box);
                else if (static_cast<MetaOp>(r.op) == MetaOp::Ellipse)
                    path.addEllipse(box);
                else if (need(6))
                    path.addRoundedRect(box, v[4] / 2.0, v[5] / 2.0);
                shape(path);
            }
            break;
        case MetaOp::Arc:
        case MetaOp::Pie:
        case MetaOp::Chord:
            if (need(8))
                arc(static_cast<MetaOp>(r.op), v);
            break;
        case MetaOp::SetPixel:
            if (need(3)) {
                flush();
                m_painter.fillRect(QRectF(v[0], v[1], 1, 1), colorOf(v[2]));
            }
            break;
        case MetaOp::TextOut:
            if (need(2))
                text(v[0], v[1],
                    QString::fromUtf8(
                        reinterpret_cast<const char*>(r.bytes.data()), static_cast<qsizetype>(r.bytes.size())));
            break;
        case MetaOp::StretchDib:
            if (need(10))
                image(v, r.bytes);
            break;
        case MetaOp::PatBlt:
            if (need(5)) {
                flush();
                // PatBlt carries a position and a size, unlike FillRect below, which carries two
                // corners. A negative size is normalised: x 100 with width -30 covers 70 to 100.
                // Raster operations other than the three tested here leave the picture unchanged.
                const QRectF box = QRectF(v[0], v[1], v[2], v[3]).normalized();
                const auto rop = static_cast<uint32_t>(v[4]);
                if (rop == PATCOPY)
                    fill(box, s.brush);
                else if (rop == BLACKNESS)
                    m_painter.fillRect(box, Qt::black);
                else if (rop == WHITENESS)
                    m_painter.fillRect(box, Qt::white);
            }
            break;
        case MetaOp::FillRect:
            if (need(7)) {
                flush();
                fill(QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3])), BrushState {v[4], v[5], v[6]});
            }
            break;
        case MetaOp::IntersectClip:
            if (need(4)) {
                flush();
                m_painter.setClipRect(QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3])).normalized(), Qt::IntersectClip);
            }
            break;
        case MetaOp::SaveDc:
            // The painter's stack and m_saved must grow and shrink together, since the clip is
            // held by the one and the GDI state by the other. RestoreDc relies on m_saved.size()
            // being the depth of both.
            flush();
            m_painter.save();
            m_saved.push_back(m_state);
            break;
        case MetaOp::RestoreDc:
            if (need(1)) {
                flush();
                const long depth = static_cast<long>(m_saved.size());
                // A negative number counts back from the top, a positive one names a save level
                // starting at 1. With three saves, -1 pops one, 3 pops 3 - 3 + 1 = 1, and 1 pops
                // all three. Zero would pop four, more than the depth, and is ignored like other
                // levels that do not exist.
                const long pops = v[0] < 0 ? -static_cast<long>(v[0]) : depth - v[0] + 1;
                if (pops <= 0 || pops > depth)
                    break;
                for (long i = 0; i < pops; ++i) {
                    m_painter.restore();
                    m_state = m_saved.back();
                    m_saved.pop_back();
                }
                applyTransform();
            }
            break;
        default:
            break; // palettes, stretch modes and unknown records draw nothing here
        }
    }

    // Runs a change of the mapping between a flush and a new transform. The points in m_path are
    // logical coordinates, so lines waiting under the old mapping have to be drawn before it
    // changes.
    template<class F> void mapping(F&& change)
    {
        flush();
        change();
        applyTransform();
    }

    // Folds x' = (x - windowOrg) * scale + viewportOrg into one matrix. With window origin 100,
    // viewport origin 10 and scale 0.5, the translation is 10 - 50 = -40, so x = 300 lands on 110.
    // Mapping modes other than the two tested here play unscaled.
    void applyTransform()
    {
        const State& s = m_state;
        double sx = 1, sy = 1;
        if (s.mapMode == MM_ANISOTROPIC || s.mapMode == MM_ISOTROPIC) {
            sx = s.viewportExt.width() / s.windowExt.width();
            sy = s.viewportExt.height() / s.windowExt.height();
        }
        // The clip set so far stays in the coordinates it was set in.
        m_painter.setTransform(QTransform(
            sx, 0, 0, sy, s.viewportOrg.x() - s.windowOrg.x() * sx, s.viewportOrg.y() - s.windowOrg.y() * sy));
    }

    static std::vector<QPointF> points(const std::vector<int32_t>& v, size_t from)
    {
        std::vector<QPointF> pts;
        // Testing i + 1 drops a lone trailing integer instead of reading past the end.
        for (size_t i = from; i + 1 < v.size(); i += 2)
            pts.emplace_back(v[i], v[i + 1]);
        return pts;
    }

    bool drawsNothing() const { return m_state.rop2 == R2_NOP; }

    QPen pen() const
    {
        const PenState& p = m_state.pen;
        if (p.style == PS_NULL || drawsNothing())
            return QPen(Qt::NoPen);
        QPen pen(colorOf(p.color));
        // Widths of 0 and 1 become a cosmetic pen, one pixel wide at any mapping scale. Wider pens
        // are in logical units and scale with the picture: width 4 under a scale of 0.5 draws 2
        // pixels.
        pen.setWidthF(p.width <= 1 ? 1.0 : p.width);
        pen.setCosmetic(p.width <= 1);
        static const Qt::PenStyle styles[]
            = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
        // The table follows PS_SOLID to PS_DASHDOTDOT, 0 to 4. Styles past it, such as
        // PS_INSIDEFRAME, keep QPen's solid line.
        if (p.style >= 0 && p.style < 5)
            pen.setStyle(styles[p.style]);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        return pen;
    }

    QBrush brush(const BrushState& b) const
    {
        if (b.style == BS_NULL || drawsNothing())
            return Qt::NoBrush;
        if (b.style == BS_HATCHED) {
            static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern, Qt::BDiagPattern,
                Qt::CrossPattern, Qt::DiagCrossPattern};
            // The table follows the HS_ values 0 to 5; an index outside it gives a solid fill in
            // the same colour.
            return QBrush(colorOf(b.color), b.hatch >= 0 && b.hatch < 6 ? hatches[b.hatch] : Qt::SolidPattern);
        }
        return QBrush(colorOf(b.color));
    }

    // Lines of the current pen join the open path; thin lines run through
    // the pixel centres.
    void lineSegment(const std::vector<QPointF>& pts)
    {
        if (m_state.pen.style == PS_NULL || drawsNothing())
            return;
        const QPointF half(0.5, 0.5);
        // m_pathEnd is kept without the half-pixel shift so that it compares directly with
        // incoming points. (0, 0) to (10, 0) followed by (10, 0) to (10, 5) gives one move and two
        // lines; a segment from (20, 0) after that adds a second move.
        if (m_path.elementCount() == 0 || m_pathEnd != pts.front())
            m_path.moveTo(pts.front() + half);
        for (size_t i = 1; i < pts.size(); ++i)
            m_path.lineTo(pts[i] + half);
        m_pathEnd = pts.back();
    }

    // Draws the waiting lines and empties the path, or does nothing when there are none, so
    // callers need no test of their own. The old m_pathEnd may stay: lineSegment() looks at it
    // only when the path has elements.
    void flush()
    {
        if (m_path.elementCount() == 0)
            return;
        m_painter.setPen(pen());
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawPath(m_path);
        m_path = QPainterPath();
    }

    // A closed shape: filled by the brush, outlined by the pen.
    void shape(const QPainterPath& path)
    {
        if (drawsNothing())
            return;
        m_painter.setPen(pen());
        m_painter.setBrush(brush(m_state.brush));
        m_painter.drawPath(path.translated(0.5, 0.5));
    }

    // There is no half-pixel shift here, unlike in shape(): a filled box covers whole pixels from
    // edge to edge, while an outline has to run through their centres.
    void fill(const QRectF& box, const BrushState& b)
    {
        const QBrush qb = brush(b);
        if (qb.style() != Qt::NoBrush)
            m_painter.fillRect(box, qb);
    }

    // v[0] is the number of polygons n, then come n point counts, then the points. For {2, 3, 4,
    // ...} the points start at index 3; the first polygon takes points 0 to 2 and the second 3 to
    // 6.
    void polyPolygon(const std::vector<int32_t>& v)
    {
        if (v.empty() || v[0] <= 0 || v.size() < 1 + static_cast<size_t>(v[0]))
            return;
        const size_t n = static_cast<size_t>(v[0]);
        const std::vector<QPointF> pts = points(v, 1 + n);
        QPainterPath path;
        path.setFillRule(m_state.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        size_t at = 0;
        for (size_t k = 0; k < n; ++k) {
            const int32_t c = v[1 + k];
            // at never exceeds pts.size(), so the subtraction cannot wrap. A negative count, or
            // one beyond the points left, drops the whole record, and the open line path is still
            // unflushed at that stage.
            if (c < 0 || static_cast<size_t>(c) > pts.size() - at)
                return;
            if (c > 0) {
                path.moveTo(pts[at]);
                for (int32_t i = 1; i < c; ++i)
                    path.lineTo(pts[at + static_cast<size_t>(i)]);
                path.closeSubpath();
            }
            at += static_cast<size_t>(c);
        }
        flush();
        shape(path);
    }

    void arc(MetaOp op, const std::vector<int32_t>& v)
    {
        flush();
        const QRectF box = QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3])).normalized();
        const QPointF c = box.center();
        // Degrees counterclockwise from three o'clock, as QPainterPath counts them; y is negated
        // because it grows downwards. With the centre at (50, 50), a start point of (50, 0) gives
        // atan2(50, 0), which is 90.
        auto angle = [&](double x, double y) { return std::atan2(-(y - c.y()), x - c.x()) * 180.0 / std::numbers::pi; };
        const double start = angle(v[4], v[5]);
        double span = angle(v[6], v[7]) - start;
        // The arc runs counterclockwise, so the sweep must be positive: a start of 90 and an end
        // of -180 give -270, then 90. Two radials in the same direction give 0, then 360, the
        // whole ellipse.
        while (span <= 0)
            span += 360;
        QPainterPath path;
        // A pie begins at the centre, so arcTo() adds the first radius and closeSubpath() the
        // second. The other two must move to the start of the arc first, or arcTo() would join it
        // to the path's origin with a line.
        if (op == MetaOp::Pie) {
            path.moveTo(c);
            path.arcTo(box, start, span);
            path.closeSubpath();
            shape(path);
        } else {
            path.arcMoveTo(box, start);
            path.arcTo(box, start, span);
            if (op == MetaOp::Chord) {
                path.closeSubpath();
                shape(path);
            } else if (!drawsNothing()) {
                m_painter.setPen(pen());
                m_painter.setBrush(Qt::NoBrush);
                m_painter.drawPath(path.translated(0.5, 0.5));
            }
        }
    }

    QFont font() const
    {
        const LOGFONT& lf = m_state.font;
        QFont font;
        const QString face
            = QString::fromUtf8(lf.lfFaceName, static_cast<qsizetype>(strnlen(lf.lfFaceName, LF_FACESIZE)));
        if (!face.isEmpty())
            font.setFamily(face);
        const int family = lf.lfPitchAndFamily & 0xF0;
        if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || family == FF_MODERN)
            font.setStyleHint(QFont::TypeWriter);
        else if (family == FF_ROMAN)
            font.setStyleHint(QFont::Serif);
        else
            font.setStyleHint(QFont::SansSerif);
        // Heights come from the metafile's bytes: worked in 64 bits and
        // kept to what a font can be, so no height overflows.
        long long pixels = 13; // the stock font: ten points at 96 dots per inch
        // A height of -20 gives 20 pixels; a positive 24 counts as a cell height and gives 24 * 5
        // / 6 = 20. Height 0, or no font record so far, keeps the 13. A height of 1 works out to 0
        // and is raised to 1 by the clamp.
        if (m_state.fontGiven && lf.lfHeight < 0)
            pixels = -static_cast<long long>(lf.lfHeight);
        else if (m_state.fontGiven && lf.lfHeight > 0)
            pixels = static_cast<long long>(lf.lfHeight) * 5 / 6;
        font.setPixelSize(static_cast<int>(std::clamp<long long>(pixels, 1, kMaxFontPixels)));
        applyFontStyle(font, lf);
        return font;
    }

    void text(int x, int y, const QString& s)
    {
        flush();
        if (s.isEmpty() || drawsNothing())
            return;
        const QFont f = font();
        const QFontMetricsF fm(f);
        const double width = fm.horizontalAdvance(s);
        QPointF at(x, y);
        const UINT align = m_state.textAlign;
        if (align & TA_UPDATECP)
            at.setX(m_state.position.x());
        // TA_CENTER contains the TA_RIGHT bit and TA_BASELINE the TA_BOTTOM bit, so the wider
        // pattern is compared in full and tested first. Text 40 wide at x = 100 starts at 80 when
        // centred and at 60 when right-aligned.
        if ((align & TA_CENTER) == TA_CENTER)
            at.rx() -= width / 2;
        else if (align & TA_RIGHT)
            at.rx() -= width;
        if ((align & TA_BASELINE) == TA_BASELINE)
            at.ry() -= fm.ascent();
        else if (align & TA_BOTTOM)
            at.ry() -= fm.height();
        if (align & TA_UPDATECP)
            m_state.position.setX(at.x() + width);
        if (m_state.bkMode == OPAQUE)
            m_painter.fillRect(QRectF(at, QSizeF(width, fm.height())), colorOf(m_state.bkColor));
        m_painter.setFont(f);
        m_painter.setPen(colorOf(m_state.textColor));
        // at is the top left corner of the text box, while drawText() wants the baseline, one
        // ascent lower.
        m_painter.drawText(at + QPointF(0, fm.ascent()), s);
    }

    // A bitmap record: the system layer stretches it onto a bitmap of the
    // destination's size, which is then placed.
    void image(const std::vector<int32_t>& v, const std::vector<uint8_t>& bytes)
    {
        flush();
        // A negative size means a mirrored picture; w and h are the plain sizes. The limit of 8192
        // a side keeps the 32-bit bitmap made in stretchedBits() to 8192 * 8192 * 4 bytes, 256
        // MiB.
        const int w = std::abs(v[2]), h = std::abs(v[3]);
        if (!w || !h || w > 8192 || h > 8192 || bytes.size() < sizeof(BITMAPINFOHEADER))
            return;
        const auto* info = reinterpret_cast<const BITMAPINFO*>(bytes.data());
        const BITMAPINFOHEADER& head = info->bmiHeader;
        if (head.biSize != sizeof(BITMAPINFOHEADER) || head.biBitCount == 0 || head.biBitCount > 32)
            return;
        const size_t header = dibHeaderSize(info, static_cast<UINT>(v[8]));
        if (header > bytes.size())
            return;
        // Only colour-table bitmaps whose rows are all there are placed.
        if (static_cast<UINT>(v[8]) != DIB_RGB_COLORS
            || !vtbase::checkPackedDib(bytes.data(), bytes.size(), 65535, nullptr))
            return;
        const QImage pixels = stretchedBits(v, bytes.data(), bytes.data() + header, w, h);
        // A mirrored picture is still placed by its top left corner: x 100 with width -50 covers
        // 50 to 100. The mirroring itself has been done in stretchedBits().
        if (!pixels.isNull())
            m_painter.drawImage(QRectF(std::min(v[0], v[0] + v[2]), std::min(v[1], v[1] + v[3]), w, h), pixels);
    }

    static QImage stretchedBits(const std::vector<int32_t>& v, const void* info, const void* bits, int w, int h)
    {
        const BITMAPINFO target = vtsysTopDown32(w, h);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        void* out = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &target, DIB_RGB_COLORS, &out, nullptr, 0);
        QImage img;
        if (dc && bitmap && out) {
            HGDIOBJ old = SelectObject(dc, bitmap);
            // v[4] to v[7] pick the source rectangle. A mirrored target starts at its last column
            // and runs back: w = 4 gives x 3 and width -4, columns 3 down to 0. Rows work the same
            // way.
            StretchDIBits(dc, v[2] < 0 ? w - 1 : 0, v[3] < 0 ? h - 1 : 0, v[2] < 0 ? -w : w, v[3] < 0 ? -h : h, v[4],
                v[5], v[6], v[7], bits, static_cast<const BITMAPINFO*>(info), static_cast<UINT>(v[8]), SRCCOPY);
            GdiFlush();
            // This QImage only wraps the memory behind out, which goes with the bitmap; copy()
            // gives the result pixels of its own before that.
            img = QImage(static_cast<const uchar*>(out), w, h, w * 4, QImage::Format_RGB32).copy();
            // DeleteObject() refuses a bitmap that is still selected, so the previous one is put
            // back first.
            SelectObject(dc, old);
        }
        if (bitmap)
            DeleteObject(bitmap);
        if (dc)
            DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        return img;
    }

    QPainter& m_painter;
    State m_state;
    std::vector<State> m_saved;
    QPainterPath m_path;
    QPointF m_pathEnd;
};

} // namespace

} // namespace vtsys::gdi

using namespace vtsys::gdi;

// Returns the number of bytes the SVG takes, or 0 on failure. The text is copied only if out is
// given and size is large enough, so a caller can ask with a null out, allocate and call again. No
// terminating zero is added or counted.
VT_EXPORT UINT vtsysMetaFileToSvg(HMETAFILE metafile, int width, int height, char* out, UINT size)
{
    const MetaFileObject* m = findMetaFile(metafile);
    // Text needs Qt's application object.
    if (!m || m->enhanced || width <= 0 || height <= 0 || !ensureGuiApplication())
        return 0;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(width, height));
    svg.setViewBox(QRect(0, 0, width, height));
    svg.setResolution(96);
    svg.setTitle(QStringLiteral("Graph"));
    {
        QPainter painter;
        if (!painter.begin(&svg))
            return 0;
        Player(painter, width, height).play(m->records);
        painter.end();
    }
    // Read only after painter.end(), since the generator completes the document when painting
    // ends.
    const QByteArray bytes = buffer.data();
    const auto needed = static_cast<UINT>(bytes.size());
    if (out && size >= needed)
        std::memcpy(out, bytes.constData(), needed);
    return needed;
}
