// The standard controls as the screen shows them.  Their procedures keep
// state and handle input; what they show is read back through their
// messages and drawn with Qt's style, so they look native and need no
// drawing code of their own.  Owner-drawn controls show their surface.
#include "screen.h"
#include "text_lines.h"

#include "vtsys/wingdi.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStyleOptionFrame>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vtdisplay {

namespace {

// Decodes the bytes as UTF-8, so a character may take several bytes of the string and one or two
// units of the QString. Byte offsets from the controls therefore can't index the result; the
// editors below convert them first.
QString qtext(const std::string& s)
{
    return QString::fromStdString(s);
}

// The part of a style state that the painters here share: enabled and focus, asked from the window
// at the moment of painting. Without State_Enabled the style draws the disabled look. Callers add
// what depends on the kind of control, such as raised, sunken, on or off.
QStyle::State baseState(HWND h)
{
    QStyle::State s = QStyle::State_None;
    if (IsWindowEnabled(h))
        s |= QStyle::State_Enabled;
    if (GetFocus() == h)
        s |= QStyle::State_HasFocus;
    return s;
}

// Fills a Qt style option from the control's style bits, text and state messages and lets the
// style draw it; only the group box is drawn by hand. A false result means that nothing was
// painted, which is the case for BS_OWNERDRAW, and it must be returned before the background is
// filled.
bool paintButton(QPainter& p, HWND h, const QRect& r)
{
    const DWORD style = styleOf(h);
    // The low four bits hold one kind as a number, not a set of flags. BS_AUTORADIOBUTTON is 9,
    // for instance, and shares its lowest bit with BS_DEFPUSHBUTTON, which is 1, so kinds are
    // compared whole and never tested bit by bit.
    const DWORD type = style & 0x0F;
    if (type == BS_OWNERDRAW)
        return false;
    QStyle* st = QApplication::style();
    const QPalette pal = QApplication::palette();
    // A group box frames the controls inside it: it paints its frame and
    // title only, whatever the order of the controls it surrounds.
    if (type != BS_GROUPBOX)
        p.fillRect(r, pal.window());
    QStyleOptionButton opt;
    opt.rect = r;
    opt.text = qtext(textOf(h));
    opt.palette = pal;
    // The styles draw a label in the palette's current group: a disabled
    // button's label in the disabled colours.
    if (!IsWindowEnabled(h))
        opt.palette.setCurrentColorGroup(QPalette::Disabled);
    opt.state = baseState(h);
    const LRESULT state = SendMessage(h, BM_GETSTATE, 0, 0);
    const LRESULT check = SendMessage(h, BM_GETCHECK, 0, 0);
    switch (type) {
    case BS_GROUPBOX: {
        // The top edge of the frame runs through the middle of the title's row: with a font 16
        // pixels high it lies 8 pixels below the control's top. The right and bottom edges move in
        // by one because drawRect with a one-pixel pen reaches one pixel past its rectangle.
        const int th = p.fontMetrics().height();
        p.setPen(pal.color(QPalette::Mid));
        p.drawRect(r.adjusted(0, th / 2, -1, -1));
        const QString t = opt.text.remove('&');
        const int tw = p.fontMetrics().horizontalAdvance(t);
        // The title interrupts the frame: the background is painted over the line first, two
        // pixels wider than the text on each side. A title 40 pixels wide clears x 6 to 49 and is
        // drawn at 8 to 47. An empty title leaves the line whole.
        if (!t.isEmpty()) {
            p.fillRect(QRect(r.left() + 6, r.top(), tw + 4, th), pal.window());
            p.setPen(pal.color(QPalette::WindowText));
            p.drawText(QRect(r.left() + 8, r.top(), tw, th), Qt::AlignLeft | Qt::AlignVCenter, t);
        }
        return true;
    }
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        // BST_INDETERMINATE maps to State_NoChange, which the style shows as the third, partly
        // checked look. Any answer other than checked or indeterminate counts as off.
        opt.state |= check == BST_CHECKED ? QStyle::State_On
            : check == BST_INDETERMINATE  ? QStyle::State_NoChange
                                          : QStyle::State_Off;
        st->drawControl(QStyle::CE_CheckBox, &opt, &p);
        return true;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        opt.state |= check == BST_CHECKED ? QStyle::State_On : QStyle::State_Off;
        st->drawControl(QStyle::CE_RadioButton, &opt, &p);
        return true;
    // Every kind not named above ends here and is drawn as a push button. The pressed look comes
    // from BM_GETSTATE, the emphasis of the default button from the style bits.
    default:
        opt.state |= QStyle::State_Raised;
        if (state & BST_PUSHED)
            opt.state |= QStyle::State_Sunken;
        if (type == BS_DEFPUSHBUTTON)
            opt.features |= QStyleOptionButton::DefaultButton;
        st->drawControl(QStyle::CE_PushButton, &opt, &p);
        return true;
    }
}

// Draws a line edit's panel, which covers the whole rectangle, so callers must call this before
// they draw any content inside it. The line width has to be above zero, since Qt's styles draw the
// panel's border only then.
void sunkenFrame(QPainter& p, HWND h, const QRect& r)
{
    QStyleOptionFrame f;
    f.rect = r;
    f.lineWidth = 1;
    f.state = baseState(h) | QStyle::State_Sunken;
    f.palette = QApplication::palette();
    QApplication::style()->drawPrimitive(QStyle::PE_PanelLineEdit, &f, &p);
}

// Rebuilds the picture from the control's text and selection on each call and keeps nothing
// between calls. Selection and caret positions are byte offsets into the text, so each displayed
// line carries the offset at which it starts.
bool paintEdit(QPainter& p, HWND h, const QRect& r)
{
    const DWORD style = styleOf(h);
    const QPalette pal = QApplication::palette();
    p.fillRect(r, IsWindowEnabled(h) && !(style & ES_READONLY) ? pal.base() : pal.window());
    // The frame before the text: the style's panel fills what it frames.
    if (style & WS_BORDER || GetWindowLong(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)
        sunkenFrame(p, h, r);
    std::string text = textOf(h);
    // One star replaces each byte, so the text keeps its length and the offsets that EM_GETSEL
    // returns still fit it.
    if (style & ES_PASSWORD)
        text.assign(text.size(), '*');
    DWORD selStart = 0, selEnd = 0;
    SendMessage(h, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    const QFontMetrics fm = p.fontMetrics();
    const bool focus = GetFocus() == h;
    const QRect area = r.adjusted(2, 1, -2, -1);
    // Lines with their byte offsets, so that selection and caret fall right.
    std::vector<std::pair<size_t, std::string>> lines;
    // The text "ab\r\ncd" gives the lines (0, "ab") and (4, "cd"): the CR is taken off the line
    // but still counted in the next offset. Empty text, or text that ends with a line feed, gives
    // a last empty line, which the caret needs in order to be drawn there.
    if (style & ES_MULTILINE) {
        size_t at = 0;
        for (;;) {
            const size_t nl = text.find('\n', at);
            std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.emplace_back(at, line);
            if (nl == std::string::npos)
                break;
            at = nl + 1;
        }
    } else {
        lines.emplace_back(0, text);
    }
    int y = (style & ES_MULTILINE) ? area.top() : area.top() + (area.height() - fm.height()) / 2;
    for (const auto& [offset, line] : lines) {
        const QString q = QString::fromStdString(line);
        // The x position of a byte offset in this line, measured as the width of the text before
        // it. Offsets before the line give its left edge and offsets after it its right end, so a
        // selection over several lines needs no special cases. For the line (4, "cd"), byte 5
        // gives the width of "c". The names from the structured binding are captured with
        // initialisers because C++17 does not allow capturing them directly.
        auto xOf = [&, offset = offset, &line = line](size_t byte) {
            const size_t b = std::min(line.size(), byte > offset ? byte - offset : 0);
            return area.left() + fm.horizontalAdvance(QString::fromStdString(line.substr(0, b)));
        };
        // A selection that ends exactly where this line starts does not touch it. With "ab\r\ncd"
        // and a selection from 1 to 5, the first line is marked from "b" to its end and the second
        // over "c" only. The highlight goes in before the text, which would otherwise be covered.
        if (focus && selEnd > selStart && selEnd > offset && selStart <= offset + line.size()) {
            const int x0 = xOf(selStart), x1 = xOf(selEnd);
            p.fillRect(QRect(x0, y, x1 - x0, fm.height()), pal.highlight());
        }
        p.setPen(pal.color(IsWindowEnabled(h) ? QPalette::Text : QPalette::PlaceholderText));
        p.drawText(QPoint(area.left(), y + fm.ascent()), q);
        // The caret stands at the end of the selection. Both ends of the line count as inside it,
        // yet two lines can't both claim the caret, because the line break between them takes up
        // at least one byte.
        if (focus && selEnd >= offset && selEnd <= offset + line.size()) {
            const int x = xOf(selEnd);
            p.fillRect(QRect(x, y, 1, fm.height()), pal.text());
        }
        y += fm.height();
        if (y > r.bottom())
            break;
    }
    return true;
}

// The program-text editor: a gutter with line numbers, the lines from the
// first visible one, the caret's line marked, tabs at four characters.
bool paintCodeEdit(QPainter& p, HWND h, const QRect& r)
{
    const QPalette pal = QApplication::palette();
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The font given with WM_SETFONT, when there is one.
    LOGFONT lf {};
    // The control's font is used only when GetObject fills a complete LOGFONT that has a face
    // name; otherwise the system's fixed-width font stays. The name is measured with strnlen
    // because it may fill all LF_FACESIZE bytes without a terminator.
    if (HANDLE chosen = reinterpret_cast<HANDLE>(SendMessage(h, WM_GETFONT, 0, 0));
        chosen && GetObject(chosen, sizeof lf, &lf) == static_cast<int>(sizeof lf) && lf.lfFaceName[0]) {
        font = QFont(QString::fromLocal8Bit(lf.lfFaceName, static_cast<int>(strnlen(lf.lfFaceName, LF_FACESIZE))));
        // If the named family is not installed, the hint steers Qt to another fixed-width font,
        // which keeps columns aligned. A height of 16 and one of -16 both give 16 pixels here, and
        // 0 leaves Qt's default size.
        font.setStyleHint(QFont::Monospace);
        if (lf.lfHeight != 0)
            font.setPixelSize(std::abs(static_cast<int>(lf.lfHeight)));
        font.setBold(lf.lfWeight >= FW_SEMIBOLD);
        font.setItalic(lf.lfItalic != 0);
    }
    p.setFont(font);
    const QFontMetrics fm(font);
    const std::string text = textOf(h);
    DWORD selStart = 0, selEnd = 0;
    SendMessage(h, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    // At least one line, so that an empty text still gets a numbered row with a caret in it.
    const int lineCount = std::max(1, static_cast<int>(SendMessage(h, EM_GETLINECOUNT, 0, 0)));
    const int first = static_cast<int>(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0));
    const int caretLine = static_cast<int>(SendMessage(h, EM_LINEFROMCHAR, selEnd, 0));
    // Room for the numbers and, right of them, the marks of breakpoints
    // and of the line a stopped macro runs next.
    const int markWidth = std::max(10, fm.height() - 2);
    // The width follows the total number of lines, not the numbers in view, so the text does not
    // shift sideways while scrolling. With 120 lines, digits 8 pixels wide and a font 16 pixels
    // high, the numbers take 24 + 6 = 30, the marks 14, and the gutter 30 + 6 + 14 = 50 pixels.
    const int numbers = fm.horizontalAdvance(QString::number(lineCount)) + 6;
    const int gutter = numbers + 6 + markWidth;
    const bool focus = GetFocus() == h;
    p.fillRect(r, pal.base());
    // The frame first: the style's panel fills what it frames.
    sunkenFrame(p, h, r);
    p.fillRect(QRect(r.left() + 1, r.top() + 1, gutter - 1, r.height() - 2), pal.alternateBase());
    // The control gives its tab width in characters, and the layout wants pixels, hence the
    // multiplication by the width of a space. Wrapping must be off because the loop below creates
    // a single layout line for each line of text.
    QTextOption option;
    option.setTabStopDistance(static_cast<qreal>(SendMessage(h, CEM_GETTABWIDTH, 0, 0)) * fm.horizontalAdvance(' '));
    option.setWrapMode(QTextOption::NoWrap);
    const int pitch = std::max(1, fm.height());
    // Where the text begins, in the painter's coordinates. The control is told the same place
    // relative to its own left edge, so r.left() is subtracted in the message that follows.
    const int x0 = r.left() + gutter + 4;
    // Clicks and scrolling of the control fall on what is shown here.
    SendMessage(h, CEM_SETCELLSIZE, MAKEWPARAM(std::max(1, fm.horizontalAdvance(' ')), pitch), x0 - r.left());
    int y = r.top() + 1;
    // Each row is painted from back to front: row colour, marks, selection, text, caret, line
    // number. Changing that order would hide the text or the caret under a fill. Lines above the
    // first visible one are never asked for.
    for (int line = first; line < lineCount && y <= r.bottom(); ++line, y += pitch) {
        const size_t start = static_cast<size_t>(SendMessage(h, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
        const size_t length = static_cast<size_t>(SendMessage(h, EM_LINELENGTH, start, 0));
        // substr throws when its start lies past the end of the string, so a line index beyond the
        // text read above gives an empty line instead.
        const std::string bytes = start < text.size() ? text.substr(start, length) : std::string();
        const QString q = QString::fromStdString(bytes);
        // The marks are flags and may occur together, but a row has one colour: the running line
        // wins over a breakpoint, and both win over the caret's line. The symbols in the gutter
        // are drawn independently, so a line with both marks shows the arrow over the dot.
        const auto marks = static_cast<unsigned>(SendMessage(h, CEM_GETLINEMARK, static_cast<WPARAM>(line), 0));
        const QRect textRow(r.left() + gutter, y, r.width() - gutter, pitch);
        if (marks & CEMARK_RUNNING)
            p.fillRect(textRow, QColor(255, 238, 98));
        else if (marks & CEMARK_BREAKPOINT)
            p.fillRect(textRow, QColor(240, 190, 190));
        else if (line == caretLine)
            p.fillRect(textRow, pal.alternateBase());
        // A square centred in the row. With a pitch of 16 and a mark width of 14 it is 12 pixels
        // high and starts (16 - 14 + 2) / 2 = 2 pixels down, which leaves 2 pixels above and
        // below.
        const QRect markBox(r.left() + numbers + 3, y + (pitch - markWidth + 2) / 2, markWidth - 2, markWidth - 2);
        if (marks & CEMARK_BREAKPOINT) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QColor(120, 0, 0));
            p.setBrush(QColor(200, 30, 30));
            p.drawEllipse(markBox);
            p.restore();
        }
        if (marks & CEMARK_RUNNING) {
            // an arrow pointing at the line
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QColor(90, 80, 0));
            p.setBrush(QColor(255, 220, 0));
            // Seven corners, clockwise from the upper left of the shaft. The shaft fills the
            // middle part of the height, from 0.3 to 0.7, and ends at the centre of the box, where
            // the head starts at full height and narrows to its tip on the right edge.
            const QPointF arrow[] = {QPointF(markBox.left(), markBox.top() + markBox.height() * 0.3),
                QPointF(markBox.center().x(), markBox.top() + markBox.height() * 0.3),
                QPointF(markBox.center().x(), markBox.top()), QPointF(markBox.right(), markBox.center().y()),
                QPointF(markBox.center().x(), markBox.bottom()),
                QPointF(markBox.center().x(), markBox.top() + markBox.height() * 0.7),
                QPointF(markBox.left(), markBox.top() + markBox.height() * 0.7)};
            p.drawPolygon(arrow, 7);
            p.restore();
        }
        // The layout both draws the line and answers cursorToX, so caret and selection agree with
        // the drawn text even after tabs. Adding up character widths by hand would miss the tab
        // stops.
        QTextLayout layout(q, font);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine tl = layout.createLine();
        layout.endLayout();
        // Converts a byte offset in the whole text to an x position. cursorToX counts UTF-16
        // units, so the bytes before the offset are decoded and counted: in a line that starts
        // with "é", byte 2 is unit 1. Offsets outside the line are clamped to its ends.
        auto xOf = [&](size_t byte) {
            const size_t b = std::min(bytes.size(), byte > start ? byte - start : 0);
            const int chars = static_cast<int>(QString::fromStdString(bytes.substr(0, b)).size());
            return x0 + static_cast<int>(tl.isValid() ? tl.cursorToX(chars) : 0);
        };
        // When the selection goes on past the line's end, the highlight runs 6 pixels beyond the
        // text to show that the line break is included. This also makes a selected empty line
        // visible, as a bar 6 pixels wide. Without the focus the selection stays, in a duller
        // colour.
        if (selEnd > selStart && selEnd > start && selStart <= start + bytes.size()) {
            const int a = xOf(selStart),
                      b = selEnd > start + bytes.size() ? xOf(start + bytes.size()) + 6 : xOf(selEnd);
            p.fillRect(QRect(a, y, b - a, pitch), focus ? pal.highlight() : pal.mid());
        }
        p.setPen(pal.color(QPalette::Text));
        layout.draw(&p, QPointF(x0, y));
        if (focus && line == caretLine)
            p.fillRect(QRect(xOf(selEnd), y, 1, pitch), pal.text());
        p.setPen(pal.color(QPalette::PlaceholderText));
        p.drawText(QRect(r.left(), y, numbers, pitch), Qt::AlignRight | Qt::AlignVCenter, QString::number(line + 1));
    }
    return true;
}

// Draws rectangles, frames and text by the control's type. Owner-drawn, icon and bitmap statics
// return false with nothing painted, because their content can't be had from the window text.
bool paintStatic(QPainter& p, HWND h, const QRect& r)
{
    const DWORD style = styleOf(h);
    const DWORD type = style & SS_TYPEMASK;
    const QPalette pal = QApplication::palette();
    switch (type) {
    case SS_OWNERDRAW:
    case SS_ICON:
    case SS_BITMAP:
        return false;
    case SS_BLACKRECT:
        p.fillRect(r, Qt::black);
        return true;
    case SS_GRAYRECT:
        p.fillRect(r, Qt::gray);
        return true;
    case SS_WHITERECT:
        p.fillRect(r, Qt::white);
        return true;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
    case SS_ETCHEDFRAME:
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
        p.setPen(pal.color(QPalette::Mid));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        return true;
    default:
        break;
    }
    p.fillRect(r, pal.window());
    QString t = qtext(textOf(h));
    int flags = Qt::AlignTop;
    // A single '&' marks a shortcut and is removed, while a double one stands for a real '&'. The
    // pairs are parked as \x01 during the removal: "&Save && e&xit" becomes "Save & exit". With
    // SS_NOPREFIX the text is shown as it is.
    if (!(style & SS_NOPREFIX))
        t.replace("&&", "\x01").remove('&').replace('\x01', '&');
    flags |= type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    // Only these three types wrap at words. Others that reach this point, such as
    // SS_LEFTNOWORDWRAP, are left-aligned and break only at line breaks in the text.
    if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT)
        flags |= Qt::TextWordWrap;
    if (style & SS_CENTERIMAGE)
        flags = (flags & ~Qt::AlignTop) | Qt::AlignVCenter;
    p.setPen(pal.color(IsWindowEnabled(h) ? QPalette::WindowText : QPalette::PlaceholderText));
    p.drawText(r, flags, t);
    return true;
}

// Reads one item's text from a list box or a combo box; the caller passes the matching pair of
// messages. An error answer is negative and gives an empty string, just as an empty item does. The
// buffer has one byte more than the length for the terminator the control writes, and is then cut
// at the first null, since the reported length may be larger than the text.
std::string listText(HWND h, UINT lenMsg, UINT textMsg, int i)
{
    const LRESULT n = SendMessage(h, lenMsg, static_cast<WPARAM>(i), 0);
    if (n <= 0)
        return {};
    std::string s(static_cast<size_t>(n) + 1, '\0');
    SendMessage(h, textMsg, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(std::strlen(s.c_str()));
    return s;
}

bool paintListBox(QPainter& p, HWND h, const QRect& r)
{
    const DWORD style = styleOf(h);
    if (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))
        return false;
    const QPalette pal = QApplication::palette();
    p.fillRect(r, pal.base());
    const int count = static_cast<int>(SendMessage(h, LB_GETCOUNT, 0, 0));
    const int top = static_cast<int>(SendMessage(h, LB_GETTOPINDEX, 0, 0));
    const int itemH = std::max<int>(1, static_cast<int>(SendMessage(h, LB_GETITEMHEIGHT, 0, 0)));
    // Lists with multiple selection keep a state for each item, asked with LB_GETSEL, while the
    // others have one current index. LB_GETSEL reports an error as a negative number, hence the
    // comparison with zero below.
    const bool multi = style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
    const int cur = static_cast<int>(SendMessage(h, LB_GETCURSEL, 0, 0));
    // Each item where the list places it: one column, or the columns of a
    // multi-column list side by side.
    for (int i = std::max(top, 0); i < count; ++i) {
        RECT place {};
        if (SendMessage(h, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&place)) == LB_ERR)
            break;
        const QRect item(r.left() + place.left, r.top() + place.top, place.right - place.left, itemH);
        // Items follow each other down, or down and then to the right, so the first one that
        // starts outside the control ends the loop.
        if (item.top() > r.bottom() || item.left() > r.right())
            break;
        const bool sel = multi ? SendMessage(h, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0 : i == cur;
        if (sel)
            p.fillRect(item, pal.highlight());
        p.setPen(pal.color(sel ? QPalette::HighlightedText : QPalette::Text));
        p.drawText(item.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
            qtext(listText(h, LB_GETTEXTLEN, LB_GETTEXT, i)));
    }
    return true;
}

} // namespace

// The pixels a window's program has drawn, or a null image when there is no surface or its depth
// is neither 32 nor 8 bits. QImage does not copy the memory it is given here, so a 32-bit result
// is a view of the surface itself: use it at once or take a copy if it must outlast the surface's
// present content.
QImage surfaceImage(HWND h)
{
    int w = 0, hgt = 0, stride = 0, bpp = 0;
    const void* bits = vtsysWindowSurface(h, &w, &hgt, &stride, &bpp);
    if (!bits || (bpp != 32 && bpp != 8))
        return {};
    QImage img(
        static_cast<const uchar*>(bits), w, hgt, stride, bpp == 32 ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    if (bpp == 8) {
        // A palette screen: the surface holds indices of the system palette.
        PALETTEENTRY entries[256] {};
        // The palette belongs to the screen, so a screen context is enough, and it is given back
        // right after the query. The entries start out as zeros, so any that the call does not
        // fill come out black.
        HDC dc = GetDC(nullptr);
        GetSystemPaletteEntries(dc, 0, 256, entries);
        ReleaseDC(nullptr, dc);
        QList<QRgb> table;
        for (const auto& e : entries)
            table.push_back(qRgb(e.peRed, e.peGreen, e.peBlue));
        img.setColorTable(table);
    }
    return img;
}

namespace {

// Part of a window's surface (client coordinates) at the same place of
// the client area `client`; nothing while the window has not painted.
void drawSurfacePart(QPainter& p, HWND h, const QRect& client, const QRect& part)
{
    const QImage img = surfaceImage(h);
    if (img.isNull())
        return;
    // The surface can be smaller than the part asked for, so only the overlap is copied. Source
    // and target use the same offset within the client area, which keeps the drawing in place
    // without scaling.
    const QRect from = part & img.rect();
    p.drawImage(client.topLeft() + from.topLeft(), img, from);
}

// An owner-drawn drop-down list: frame and button from the style, the
// field as the parent drew it on the control's surface.
bool paintOwnerDrawComboBox(QPainter& p, HWND h, const QRect& r)
{
    const QPalette pal = QApplication::palette();
    p.fillRect(r, pal.window());
    sunkenFrame(p, h, r);
    const int ex = GetSystemMetrics(SM_CXEDGE), ey = GetSystemMetrics(SM_CYEDGE);
    const int button = GetSystemMetrics(SM_CXVSCROLL);
    // In a control of 100 by 24 with edges of 2 and a button width of 17, the inner area covers x
    // 2 to 97, the field 2 to 80 and the button 81 to 97. The field's width stops at zero when the
    // control is narrower than its button.
    const QRect inner = QRect(0, 0, r.width(), r.height()).adjusted(ex, ey, -ex, -ey);
    const QRect field(inner.left(), inner.top(), std::max(0, inner.width() - button), inner.height());
    drawSurfacePart(p, h, r, field);
    QStyleOptionButton bevel;
    bevel.rect = QRect(r.left() + field.right() + 1, r.top() + inner.top(), button, inner.height());
    bevel.palette = pal;
    bevel.state = baseState(h) | QStyle::State_Raised;
    QApplication::style()->drawControl(QStyle::CE_PushButtonBevel, &bevel, &p);
    QStyleOption arrow;
    arrow.rect = bevel.rect.adjusted(3, 3, -3, -3);
    arrow.palette = pal;
    arrow.state = baseState(h);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p);
    return true;
}

// Only an owner-drawn drop-down list, which has no edit field, takes its picture from the surface.
// Every other combo box is drawn here as a field with text. The low two bits of the style are a
// number (simple 1, drop-down 2, drop-down list 3), so they are masked and compared whole.
bool paintComboBox(QPainter& p, HWND h, const QRect& r)
{
    const DWORD style = styleOf(h);
    if ((style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) && (style & 3) == CBS_DROPDOWNLIST)
        return paintOwnerDrawComboBox(p, h, r);
    const QPalette pal = QApplication::palette();
    p.fillRect(r, pal.window());
    // In a drop-down list the shown text is the selected item's. With no selection the index is
    // negative, and then, as for the kinds with an edit field, the window text is used.
    const int sel = static_cast<int>(SendMessage(h, CB_GETCURSEL, 0, 0));
    const std::string text
        = (style & 3) == CBS_DROPDOWNLIST && sel >= 0 ? listText(h, CB_GETLBTEXTLEN, CB_GETLBTEXT, sel) : textOf(h);
    // Only the field is drawn, as high as one line of text plus 6 pixels, since the control's
    // rectangle may be taller than that. The field's height also serves as the width kept free on
    // the right for the arrow.
    const int fieldH = std::min(r.height(), p.fontMetrics().height() + 6);
    QRect field(r.left(), r.top(), r.width(), fieldH);
    sunkenFrame(p, h, field);
    p.setPen(pal.color(QPalette::Text));
    p.drawText(field.adjusted(3, 0, -fieldH, 0), Qt::AlignLeft | Qt::AlignVCenter, qtext(text));
    if ((style & 3) != CBS_SIMPLE) {
        QStyleOption arrow;
        arrow.rect = QRect(field.right() - fieldH + 3, field.top() + 2, fieldH - 4, fieldH - 4);
        arrow.palette = pal;
        arrow.state = baseState(h);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p);
    }
    return true;
}

// Two arrow buttons, one above the other (side by side with UDS_HORZ),
// the one the mouse holds pressed in.
bool paintUpDown(QPainter& p, HWND h, const QRect& r)
{
    const QPalette pal = QApplication::palette();
    p.fillRect(r, pal.window());
    const bool horizontal = styleOf(h) & UDS_HORZ;
    // The answer is compared below with 1 for the up button and 2 for the down button; any other
    // value leaves both raised.
    const auto pressed = static_cast<int>(SendMessage(h, UDM_VTGETPRESSED, 0, 0));
    QRect up, down;
    // Side by side, down is on the left and up on the right. The second button takes what the
    // first leaves, so an odd size has no gap: a width of 17 gives 8 and 9.
    if (horizontal) {
        down = QRect(r.left(), r.top(), r.width() / 2, r.height());
        up = QRect(down.right() + 1, r.top(), r.width() - down.width(), r.height());
    } else {
        up = QRect(r.left(), r.top(), r.width(), r.height() / 2);
        down = QRect(r.left(), up.bottom() + 1, r.width(), r.height() - up.height());
    }
    QStyle* st = QApplication::style();
    auto drawButton = [&](const QRect& box, bool sunken, QStyle::PrimitiveElement symbol) {
        QStyleOptionButton bevel;
        bevel.rect = box;
        bevel.palette = pal;
        bevel.state = baseState(h) | (sunken ? QStyle::State_Sunken : QStyle::State_Raised);
        st->drawControl(QStyle::CE_PushButtonBevel, &bevel, &p);
        QStyleOption arrow;
        arrow.rect = box.adjusted(2, 1, -2, -1);
        if (sunken)
            arrow.rect.translate(1, 1);
        arrow.palette = pal;
        arrow.state = baseState(h);
        st->drawPrimitive(symbol, &arrow, &p);
    };
    drawButton(up, pressed == 1, horizontal ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorSpinUp);
    drawButton(down, pressed == 2, horizontal ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorSpinDown);
    return true;
}

// The font a control measures its text with (the one given with
// WM_SETFONT, else the stock font `stock`), made as the system layer makes
// a font for a device context, so that text fits where it was measured.
QFont controlFont(HWND h, int stock)
{
    QFont font;
    HANDLE chosen = reinterpret_cast<HANDLE>(SendMessage(h, WM_GETFONT, 0, 0));
    if (!chosen)
        chosen = GetStockObject(stock);
    LOGFONT lf {};
    // If the object is not a font that fills a whole LOGFONT, Qt's default font is returned.
    if (!chosen || GetObject(chosen, sizeof lf, &lf) != static_cast<int>(sizeof lf))
        return font;
    if (lf.lfFaceName[0])
        font.setFamily(QString::fromLocal8Bit(lf.lfFaceName, static_cast<int>(strnlen(lf.lfFaceName, LF_FACESIZE))));
    // A negative height is the character height, a positive one the cell
    // height, 0 the device's default of 10 points.
    int pixels = 0;
    // Three ways to the same size: a height of -13 gives 13 pixels, a height of 16 gives 16 * 5 /
    // 6 = 13, and 0 on a screen of 96 dots per inch gives 10 * 96 / 72 = 13. The divisions drop
    // the fraction, and the lower bound of 1 keeps setPixelSize valid.
    if (lf.lfHeight < 0)
        pixels = -lf.lfHeight;
    else if (lf.lfHeight > 0)
        pixels = std::max(1, static_cast<int>(lf.lfHeight) * 5 / 6);
    else {
        // The screen's resolution: a context of the control itself would,
        // once released, ask for the control to be painted again, and this
        // runs while it is painted.
        HDC dc = GetDC(nullptr);
        const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
        if (dc)
            ReleaseDC(nullptr, dc);
        pixels = std::max(1, 10 * (dpi > 0 ? dpi : 96) / 72);
    }
    font.setPixelSize(pixels);
    // A weight of 0 means no preference and leaves Qt's normal weight. Other values are limited to
    // the range of QFont's named weights before the cast.
    if (lf.lfWeight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight, 100, 900)));
    font.setItalic(lf.lfItalic != 0);
    return font;
}

// The tab control: the pane's frame, the tabs where the control lays them
// out (so that a click falls on the tab drawn there), the selected one
// last and larger, joined to the pane; the scroll arrows of a single line
// that does not fit.
bool paintTabControl(QPainter& p, HWND h, const QRect& r)
{
    const QPalette pal = QApplication::palette();
    QStyle* st = QApplication::style();
    p.fillRect(r, pal.window());
    const QFont font = controlFont(h, DEFAULT_GUI_FONT);
    p.setFont(font);
    const QFontMetrics fm(font);
    const int count = static_cast<int>(SendMessage(h, TCM_GETITEMCOUNT, 0, 0));
    const int sel = static_cast<int>(SendMessage(h, TCM_GETCURSEL, 0, 0));
    const bool focus = GetFocus() == h;
    // The control answers in its own client coordinates; this moves them to the painter's. It
    // returns false when the control has no rectangle for the tab, and callers then skip that tab.
    auto itemRect = [&](int i, QRect& out) {
        RECT ir {};
        if (!SendMessage(h, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&ir)))
            return false;
        out = QRect(r.left() + ir.left, r.top() + ir.top, ir.right - ir.left, ir.bottom - ir.top);
        return true;
    };

    // With FALSE the message turns the control's whole rectangle into the display area inside it.
    // The pane's frame is then put kInset pixels outside that area on all sides.
    RECT display {0, 0, r.width(), r.height()};
    SendMessage(h, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    constexpr int kInset = 4; // the pane around the display area
    QStyleOptionTabWidgetFrame frame;
    frame.rect = QRect(r.left() + display.left - kInset, r.top() + display.top - kInset,
        display.right - display.left + 2 * kInset, display.bottom - display.top + 2 * kInset);
    frame.palette = pal;
    frame.state = baseState(h);
    frame.shape = QTabBar::RoundedNorth;
    frame.lineWidth = st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, nullptr);
    QRect selected;
    if (sel >= 0 && itemRect(sel, selected))
        frame.selectedTabRect = selected.translated(-frame.rect.topLeft());
    st->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p);

    // The answer packs two numbers: the high word is nonzero while the scroll arrows are shown,
    // and the low word is the index of the first tab in view. With a control 200 wide and arrows
    // of 17, the arrows start at 166. The clip keeps tabs from being drawn under them.
    const LRESULT scroll = SendMessage(h, TCM_VTGETSCROLL, 0, 0);
    const bool arrows = HIWORD(scroll) != 0;
    const int arrowWidth = std::max(8, GetSystemMetrics(SM_CXVSCROLL));
    const int arrowsLeft = r.left() + r.width() - 2 * arrowWidth;
    p.save();
    if (arrows)
        p.setClipRect(QRect(r.left(), r.top(), arrowsLeft - r.left(), r.height()));
    auto drawTab = [&](int i) {
        QRect tab;
        if (!itemRect(i, tab))
            return;
        const bool isSel = i == sel;
        // The selected tab grows by 2 pixels to the left, top and right, and by 1 downwards to
        // overlap the pane's edge. The label rectangle below takes that growth back, so the
        // caption keeps its measured width; it ends up 2 pixels higher than the captions of other
        // tabs.
        if (isSel)
            tab.adjust(-2, -2, 2, 1);
        // The buffer starts out zeroed, so a failed query reads as an empty caption.
        std::vector<char> buffer(512, '\0');
        TCITEM item {};
        item.mask = TCIF_TEXT;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(buffer.size());
        SendMessage(h, TCM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        QStyleOptionTab opt;
        opt.rect = tab;
        opt.palette = pal;
        opt.fontMetrics = fm;
        opt.shape = QTabBar::RoundedNorth;
        opt.position = count == 1 ? QStyleOptionTab::OnlyOneTab
            : i == 0              ? QStyleOptionTab::Beginning
            : i == count - 1      ? QStyleOptionTab::End
                                  : QStyleOptionTab::Middle;
        opt.selectedPosition = sel == i - 1 ? QStyleOptionTab::PreviousIsSelected
            : sel == i + 1                  ? QStyleOptionTab::NextIsSelected
                                            : QStyleOptionTab::NotAdjacent;
        // The focus flag is taken out because the focus rectangle is drawn separately, around the
        // caption.
        opt.state = (baseState(h) & ~QStyle::State_HasFocus) | QStyle::State_Active;
        if (isSel)
            opt.state |= QStyle::State_Selected;
        st->drawControl(QStyle::CE_TabBarTabShape, &opt, &p);
        // The caption centred where the control measured it: the style's
        // own label would take margins of its own and clip it.
        QRect label = isSel ? tab.adjusted(2, 1, -2, -2) : tab.adjusted(0, 2, 0, 0);
        QString text = QString::fromUtf8(buffer.data());
        // The width is measured on the text as it appears, with shortcut marks removed and "&&"
        // shown as one '&'. A caption that is too long is shortened in this plain form, and its
        // '&' characters are doubled again, since drawItemText would otherwise read them as
        // shortcuts. So "Save & close" may be passed on as "Save && c…". A shortened caption has
        // no underlined letter.
        QString plain = text;
        plain.replace("&&", "\x01").remove('&').replace('\x01', '&');
        if (fm.horizontalAdvance(plain) > label.width())
            text = fm.elidedText(plain, Qt::ElideRight, label.width()).replace('&', "&&");
        st->drawItemText(&p, label, Qt::AlignCenter | Qt::TextShowMnemonic, pal, IsWindowEnabled(h) != FALSE, text,
            QPalette::WindowText);
        if (isSel && focus) {
            QStyleOptionFocusRect fr;
            fr.rect = label.adjusted(1, 1, -1, -1);
            fr.palette = pal;
            fr.state = QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
            st->drawPrimitive(QStyle::PE_FrameFocusRect, &fr, &p);
        }
    };
    for (int i = 0; i < count; ++i)
        if (i != sel)
            drawTab(i);
    if (sel >= 0 && sel < count)
        drawTab(sel);
    p.restore();

    // The arrows lie outside the clip set for the tabs, so they can only be drawn after the
    // restore. Their height is taken from the selected tab, or from the first when none is
    // selected, and is at least 8 if there is no rectangle.
    if (arrows) {
        const int first = LOWORD(scroll);
        RECT row {};
        SendMessage(h, TCM_GETITEMRECT, static_cast<WPARAM>(std::max(0, sel)), reinterpret_cast<LPARAM>(&row));
        const int top = r.top() + 2, height = std::max(8, static_cast<int>(row.bottom - row.top));
        for (int k = 0; k < 2; ++k) {
            QStyleOptionButton bevel;
            bevel.rect = QRect(arrowsLeft + k * arrowWidth, top, arrowWidth, height);
            bevel.palette = pal;
            // The left arrow works while tabs are hidden before the first shown one, the right
            // arrow until the last tab is the first shown. With five tabs and the first in view,
            // the left one is drawn disabled and the right one enabled.
            const bool usable = k == 0 ? first > 0 : first < count - 1;
            bevel.state = (usable ? baseState(h) : QStyle::State_None) | QStyle::State_Raised;
            st->drawControl(QStyle::CE_PushButtonBevel, &bevel, &p);
            QStyleOption arrow;
            arrow.rect = bevel.rect.adjusted(3, 3, -3, -3);
            arrow.palette = pal;
            arrow.state = bevel.state;
            st->drawPrimitive(k == 0 ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorArrowRight, &arrow, &p);
        }
    }
    return true;
}

// The tree-view control: one row per item shown, from the first one shown
// down; each label where the control measured it (so that a click falls on
// the label drawn there), indented by its depth; the +/- buttons of items
// with children, the dotted lines joining siblings and parents with
// TVS_HASLINES; the selected label in the highlight colours while the
// control has the focus, or always with TVS_SHOWSELALWAYS.
bool paintTreeView(QPainter& p, HWND h, const QRect& r)
{
    const QPalette pal = QApplication::palette();
    p.fillRect(r, pal.base());
    const QFont font = controlFont(h, DEFAULT_GUI_FONT);
    p.setFont(font);
    const DWORD style = styleOf(h);
    const bool focus = GetFocus() == h;
    const bool showSel = focus || (style & TVS_SHOWSELALWAYS);
    const int indent = std::max(1, static_cast<int>(SendMessage(h, TVM_GETINDENT, 0, 0)));
    // With TVS_LINESATROOT the top level has a column of its own, and everything below it moves
    // one step right. At an indent of 16, an item of depth 0 then has its column centre at 8 and
    // one of depth 1 at 24. Without the style, depth 1 is at 8 and depth 0 has no column, which is
    // what hasColumn tests.
    const int rootShift = (style & TVS_LINESATROOT) ? 1 : 0;
    QPen dotted(pal.color(QPalette::Mid));
    dotted.setStyle(Qt::DotLine);
    // The column (x of its centre) of the button and lines of an item at `depth`.
    auto columnX = [&](int depth) { return r.left() + (depth + rootShift - 1) * indent + indent / 2; };
    for (HTREEITEM item = TreeView_GetFirstVisible(h); item; item = TreeView_GetNextVisible(h, item)) {
        RECT lr {};
        // TRUE asks for the rectangle of the label alone, not of the whole row. The buttons and
        // lines are placed to the left of it.
        if (!TreeView_GetItemRect(h, item, &lr, TRUE))
            break;
        if (lr.top >= r.height())
            break;
        const QRect label(r.left() + lr.left, r.top() + lr.top, lr.right - lr.left, lr.bottom - lr.top);
        std::vector<char> buffer(512, '\0');
        TVITEM tv {};
        tv.mask = TVIF_TEXT | TVIF_STATE | TVIF_CHILDREN;
        tv.hItem = item;
        tv.stateMask = TVIS_SELECTED | TVIS_EXPANDED;
        tv.pszText = buffer.data();
        tv.cchTextMax = static_cast<int>(buffer.size());
        TreeView_GetItem(h, &tv);
        HTREEITEM parent = TreeView_GetParent(h, item);
        int depth = 0;
        // The depth is the number of ancestors, counted by walking up to the root for each row.
        for (HTREEITEM a = parent; a; a = TreeView_GetParent(h, a))
            ++depth;
        const int midY = label.top() + (label.height() - 1) / 2; // where the control centres the box
        const bool hasColumn = depth + rootShift > 0;
        if ((style & TVS_HASLINES) && hasColumn) {
            p.setPen(dotted);
            const int x = columnX(depth);
            // The vertical line starts at the row's top only if a parent or an earlier sibling is
            // there to join, and it goes on to the bottom only if another sibling follows. So the
            // last child gets the upper half and the stroke to its label.
            const bool above = parent || TreeView_GetPrevSibling(h, item);
            p.drawLine(x, above ? label.top() : midY, x, TreeView_GetNextSibling(h, item) ? label.bottom() : midY);
            p.drawLine(x, midY, label.left() - 1, midY);
            // The lines of parents that have siblings below pass through the row.
            int d = depth - 1;
            // Walks up the ancestors, with d as the depth of the current one. For an item of depth
            // 2 it looks at depth 1 and then at depth 0, the latter only when the top level has a
            // column. Each ancestor with a later sibling gets a line through the full height,
            // which joins that sibling further down.
            for (HTREEITEM a = parent; a && d + rootShift > 0; a = TreeView_GetParent(h, a), --d)
                if (TreeView_GetNextSibling(h, a))
                    p.drawLine(columnX(d), label.top(), columnX(d), label.bottom());
        }
        // Drawn after the lines because the filled box has to cover the dotted line behind it. The
        // horizontal stroke is always there; the vertical one is added while the item is
        // collapsed, which turns the minus into a plus.
        if ((style & TVS_HASBUTTONS) && hasColumn && tv.cChildren) {
            const int x = columnX(depth);
            const QRect box(x - 4, midY - 4, 9, 9);
            p.fillRect(box, pal.base());
            p.setPen(pal.color(QPalette::Dark));
            p.drawRect(box.adjusted(0, 0, -1, -1));
            p.setPen(pal.color(QPalette::Text));
            p.drawLine(x - 2, midY, x + 2, midY);
            if (!(tv.state & TVIS_EXPANDED))
                p.drawLine(x, midY - 2, x, midY + 2);
        }
        const bool selected = (tv.state & TVIS_SELECTED) && showSel;
        if (selected)
            p.fillRect(label, pal.highlight());
        p.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
        p.drawText(label.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QString::fromUtf8(buffer.data()));
        if (selected && focus) {
            QStyleOptionFocusRect fr;
            fr.rect = label;
            fr.palette = pal;
            fr.state = QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
            QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fr, &p);
        }
    }
    return true;
}

// Paints the rows of a combo box's list in a Qt view by asking the control for each picture. The
// view's row number is used as the item's index in the combo box, so the model must hold the items
// in the same order.
class OwnerDrawListDelegate final : public QStyledItemDelegate {
public:
    OwnerDrawListDelegate(HWND combo, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_combo(combo)
    {
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        // The view may still paint after the combo box is gone, so the handle is checked before
        // each use. An empty row is skipped because there would be no pixels to ask for.
        if (r.width() <= 0 || r.height() <= 0 || !IsWindow(m_combo))
            return;
        QImage picture(r.size(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        // The control draws into a plain block of 32-bit pixels while SendMessage runs, so the
        // pointer is needed only during the call. The block has no padding: with a width of 80,
        // row 3 starts at element 240. Unless the answer is TRUE, nothing is drawn for the row.
        VTDRAWLISTITEM request {};
        request.width = r.width();
        request.height = r.height();
        request.selected = (option.state & QStyle::State_Selected) ? TRUE : FALSE;
        std::vector<DWORD> pixels(static_cast<size_t>(r.width()) * static_cast<size_t>(r.height()));
        request.pixels = pixels.data();
        if (SendMessage(
                m_combo, CB_VTDRAWLISTITEM, static_cast<WPARAM>(index.row()), reinterpret_cast<LPARAM>(&request))
            != TRUE)
            return;
        for (int y = 0; y < r.height(); ++y)
            std::memcpy(picture.scanLine(y), pixels.data() + static_cast<size_t>(y) * r.width(),
                static_cast<size_t>(r.width()) * sizeof(DWORD));
        p->drawImage(r.topLeft(), picture);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // CB_GETITEMHEIGHT answers with a negative number on error, which becomes a height of 1
        // here. The view thus never gets an empty row.
        const auto height = static_cast<int>(SendMessage(m_combo, CB_GETITEMHEIGHT, 0, 0));
        return QSize(option.rect.width(), std::max(1, height));
    }

private:
    // Not owned: the delegate neither creates nor destroys this window.
    HWND m_combo;
};

} // namespace

// Gives other sources access to the delegate while its class stays private to this one. The
// returned object belongs to `parent` by Qt's rules; with a null parent the caller has to delete
// it.
QAbstractItemDelegate* ownerDrawListDelegate(HWND combo, QObject* parent)
{
    return new OwnerDrawListDelegate(combo, parent);
}

// The tooltip control: the tip's text (its window text) on the tooltip
// colours inside a one-pixel border.  The lines are laid out as the
// control measured them for its size: one at each line break and, when
// the control has a maximum width, between words that would pass it; each
// line drawn in its own row, so a line a pixel wider here than measured
// is not wrapped again and pushes no other line out.
static bool paintTooltip(QPainter& p, HWND h, const QRect& r)
{
    const QPalette pal = QApplication::palette();
    p.fillRect(r, pal.color(QPalette::ToolTipBase));
    p.setPen(pal.color(QPalette::ToolTipText));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    char text[1024] = {};
    GetWindowText(h, text, sizeof text);
    const QFont font = controlFont(h, DEFAULT_GUI_FONT);
    p.setFont(font);
    const QFontMetricsF fm(font);
    const auto maxWidth = static_cast<int>(SendMessage(h, TTM_GETMAXTIPWIDTH, 0, 0));
    QString all = QString::fromLocal8Bit(text);
    all.replace(QLatin1Char('\t'), QStringLiteral("        "));
    QStringList lines;
    // Without a maximum width the tip is a single line: CR is dropped and LF becomes a space, so
    // "a\r\nb" is shown as "a b". Only with a maximum width is the text split into several lines.
    if (maxWidth <= 0) {
        lines << all.replace(QLatin1Char('\r'), QString()).replace(QLatin1Char('\n'), QLatin1Char(' '));
    } else {
        lines = vtsys::breakTextLines(all, fm, maxWidth, true);
    }
    constexpr int kPadX = 4, kPadY = 3; // the border and the room inside it
    const QRect inside = r.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    // The inner height is shared equally among the lines: 32 pixels and two lines give rows of 16.
    // The fraction is kept, so rounding does not add up over many lines, and the lower bounds
    // avoid a division by zero and rows without height.
    const qreal row = std::max<qreal>(1, static_cast<qreal>(inside.height()) / std::max<qsizetype>(1, lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRectF line(inside.left(), inside.top() + row * static_cast<qreal>(i), inside.width(), row);
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, lines[i]);
    }
    return true;
}

// Chooses the painter by the window's class name. False means that nothing was drawn, either
// because the class is not known here or because the painter left the control to its surface; the
// caller has to show the surface then. The application's font is set first, as several painters
// measure with the painter's current font; those with a font of their own replace it.
bool paintControl(QPainter& p, HWND h, const QRect& client)
{
    const std::string cls = classOf(h);
    p.setFont(QApplication::font());
    if (cls == "BUTTON")
        return paintButton(p, h, client);
    if (cls == "EDIT")
        return paintEdit(p, h, client);
    if (cls == WC_CODEEDIT)
        return paintCodeEdit(p, h, client);
    if (cls == "STATIC")
        return paintStatic(p, h, client);
    if (cls == "LISTBOX")
        return paintListBox(p, h, client);
    if (cls == "COMBOBOX")
        return paintComboBox(p, h, client);
    if (cls == "MSCTLS_UPDOWN32") // UPDOWN_CLASS, as classOf gives it
        return paintUpDown(p, h, client);
    if (cls == "SYSTABCONTROL32") // WC_TABCONTROL, as classOf gives it
        return paintTabControl(p, h, client);
    if (cls == "TOOLTIPS_CLASS32") // TOOLTIPS_CLASS, as classOf gives it
        return paintTooltip(p, h, client);
    if (cls == "SYSTREEVIEW32") // WC_TREEVIEW, as classOf gives it
        return paintTreeView(p, h, client);
    // The background is filled first, and the bar is then drawn over the whole client area.
    // SBS_HORZ has the value 0 and can't be tested, so the direction is decided by SBS_VERT.
    if (cls == "SCROLLBAR") {
        p.fillRect(client, QApplication::palette().window());
        paintScrollBar(p, h, SB_CTL, client, (styleOf(h) & SBS_VERT) != 0);
        return true;
    }
    return false;
}

} // namespace vtdisplay
