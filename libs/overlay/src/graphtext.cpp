// The text box: its text and rows, colour, font and flags with their
// notifications, auto-size, drawing and its archive record.
#include "ovr_internal.h"

#include <vtutil/errors.h>

#include <cstring>
#include <optional>
#include <utility>

// Implements a text object: one string with its font, colour and flags, which it measures, draws
// and stores. Setters invalidate the object and then notify the owner. The measured extent goes
// into m_size, whose signs tell on which side of the anchor the box lies. While the owner is
// updating, a label's sizing is only queued; methods that need the box, and changes that would
// alter the extent, settle it first through sizeIfDue or sizeIfDueBefore. ksovr::TextMeasure holds
// the screen DC and font for measuring, so that one pass over many labels can share them.
APPFW_IMPLEMENT_SERIAL(CkGraphObjText, CkGraphObjRectBase, 1)

static_assert(sizeof(LOGFONT) == 60, "the stored font record is 60 bytes");

namespace {

// The alignment and word-break bits of DrawText. Auto-size takes them off for drawing and for
// measuring, so that both lay out the rows from the top left corner.
constexpr UINT kLowFormatBits = DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_WORDBREAK;

std::string trimRight(const std::string& s)
{
    size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\r' || s[n - 1] == '\n'))
        --n;
    return s.substr(0, n);
}

// Height in the range the view fonts use: above 72, a multiple of 12.
LONG roundFontHeight(LONG h)
{
    // Integer division comes first, so 100 gives 8 * 12 = 96. Heights up to 72, and negative ones,
    // pass unchanged.
    return h > 72 ? h / 12 * 12 : h;
}

// The font height drawn at the display reduction s: trunc(height * s),
// kept in the view fonts' range.
LONG scaledFontHeight(LONG height, float s)
{
    // Returned before any rounding: 100 stays 100 at reduction 1, while 200 at 0.5 gives 100 and
    // then 96.
    if (s == 1.0f)
        return height;
    return roundFontHeight(ksovr::truncToLong(static_cast<double>(height) * s));
}

} // namespace

CkGraphObjText::CkGraphObjText()
{
    m_logFont.lfHeight = 20;
    m_logFont.lfWeight = FW_NORMAL;
    m_logFont.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
    m_logFont.lfCharSet = static_cast<BYTE>(GetSystemCharset());
    std::strcpy(m_logFont.lfFaceName, "Arial");
}

CkGraphObjText::~CkGraphObjText() = default;

void CkGraphObjText::Serialize(CArchive& ar)
{
    // A pending size is settled first: storing then writes the right box, and a read leaves no old
    // request behind to run on the new text.
    sizeIfDue();
    CkGraphObjRectBase::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteString(m_strText);
        ar << uint32_t(m_rgbText);
        ar.Write(&m_logFont, sizeof m_logFont);
        ar << int32_t(m_bWordWrap) << int32_t(m_bCentered) << int32_t(m_bAutoSize);
        return;
    }
    // Read into locals in the order written, with the members set after the last read. If a read
    // throws, the text, font and flags stay as they were, though the base part has been read by
    // then.
    std::string text = ar.ReadString();
    uint32_t colour;
    ar >> colour;
    LOGFONT font;
    ar.Read(&font, sizeof font);
    // The face name is used as a C string.
    font.lfFaceName[LF_FACESIZE - 1] = '\0';
    int32_t wrap, centred, autoSize;
    ar >> wrap >> centred >> autoSize;
    m_strText = std::move(text);
    m_rgbText = colour;
    m_logFont = font;
    m_bWordWrap = wrap != 0;
    m_bCentered = centred != 0;
    m_bAutoSize = autoSize != 0;
}

void CkGraphObjText::SetText(const char* text, BOOL final)
{
    // Copied before anything changes, as the pointer may lead into m_strText itself. Null counts
    // as empty text.
    const std::string value = text != nullptr ? text : "";
    if (value != m_strText) {
        InvalidateObj();
        m_strText = value;
        InvalidateObj();
        if (m_bAutoSize)
            RectAutoSize(nullptr, TRUE);
    }
    // Sent even when the text is the same, so that the end of an edit is reported although its
    // last step changed nothing.
    Notify(final ? OVN_TEXTFINAL : OVN_TEXTTYPING);
}

void CkGraphObjText::SetText(const CString& text, BOOL final)
{
    SetText(text.c_str(), final);
}

void CkGraphObjText::SetTextColor(COLORREF colour)
{
    if (colour == m_rgbText)
        return;
    m_rgbText = colour;
    InvalidateObj();
    Notify(OVN_TEXTCOLOR);
}

void CkGraphObjText::SetLogfont(const LOGFONT& font)
{
    if (std::memcmp(&font, &m_logFont, sizeof font) == 0)
        return;
    sizeIfDueBefore(font, m_bWordWrap);
    // Kept to tell which details differ: a change of height alone sends OVN_FONT and then
    // OVN_FONTHEIGHT.
    const LOGFONT old = m_logFont;
    InvalidateObj();
    m_logFont = font;
    // The face name is used as a C string.
    m_logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    InvalidateObj();
    if (m_pOwner == nullptr)
        return;
    Notify(OVN_FONT);
    if (old.lfHeight != m_logFont.lfHeight)
        Notify(OVN_FONTHEIGHT);
    if (old.lfWeight != m_logFont.lfWeight)
        Notify(OVN_FONTWEIGHT);
    if (old.lfItalic != m_logFont.lfItalic)
        Notify(OVN_FONTITALIC);
    if (old.lfUnderline != m_logFont.lfUnderline)
        Notify(OVN_FONTUNDERLINE);
    if (std::strncmp(old.lfFaceName, m_logFont.lfFaceName, LF_FACESIZE) != 0)
        Notify(OVN_FONTFACE);
}

void CkGraphObjText::SetBoolParam(int flag, int value)
{
    if (flag == BP_WORDWRAP)
        sizeIfDueBefore(m_logFont, value != 0);
    BOOL* field = nullptr;
    UINT code = 0;
    switch (flag) {
    case BP_WORDWRAP:
        field = &m_bWordWrap, code = OVN_WORDWRAP;
        break;
    case BP_CENTERED:
        field = &m_bCentered, code = OVN_CENTERED;
        break;
    case BP_AUTOSIZE:
        field = &m_bAutoSize, code = OVN_AUTOSIZE;
        break;
    default:
        break;
    }
    const BOOL v = value != 0;
    if (field == nullptr) {
        if (v)
            InvalidateObj();
        return;
    }
    // Auto-size goes on also when it is on already: the box is sized again.
    if (*field == v && flag != BP_AUTOSIZE)
        return;
    InvalidateObj();
    *field = v;
    if (flag == BP_AUTOSIZE && v)
        RectAutoSize(nullptr, TRUE);
    InvalidateObj();
    Notify(code);
}

int CkGraphObjText::GetBoolParam(int flag) const
{
    switch (flag) {
    case BP_WORDWRAP:
        return m_bWordWrap;
    case BP_CENTERED:
        return m_bCentered;
    case BP_AUTOSIZE:
        return m_bAutoSize;
    default:
        return 0;
    }
}

// Trailing blanks and line ends do not count: "a\nb\n\n" has 2 rows, and a text of blanks alone
// has none. Only LF separates rows here.
int CkGraphObjText::GetRowCount() const
{
    const std::string t = trimRight(m_strText);
    if (t.empty())
        return 0;
    int n = 1;
    for (char c : t)
        n += c == '\n' ? 1 : 0;
    return n;
}

// Rows count from 1. The result tells whether the row exists, except that an empty text answers 1
// with an empty row whatever the index.
int CkGraphObjText::GetRow(CString& row, int index) const
{
    row.clear();
    const std::string t = trimRight(m_strText);
    if (t.empty())
        return 1;
    if (index < 1)
        return 0;
    size_t begin = 0;
    for (int k = 1;; ++k) {
        const size_t lf = t.find('\n', begin);
        if (k == index) {
            if (lf == std::string::npos) {
                row = t.substr(begin);
            } else {
                // Without the CR of a CR LF pair; a lone LF ends the row as it is.
                const size_t end = lf > begin && t[lf - 1] == '\r' ? lf - 1 : lf;
                row = t.substr(begin, end - begin);
            }
            return 1;
        }
        if (lf == std::string::npos)
            return 0;
        begin = lf + 1;
    }
}

UINT CkGraphObjText::GetDrawTextFormat() const
{
    // DrawText honours DT_VCENTER and DT_BOTTOM only together with DT_SINGLELINE, so they are set
    // only for a text without breaks and without wrapping.
    const bool multi = m_bWordWrap || m_strText.find('\n') != std::string::npos;
    UINT format = DT_NOPREFIX;
    if (!multi)
        format |= DT_SINGLELINE;
    if (m_bWordWrap)
        format |= DT_WORDBREAK;
    if (m_bCentered) {
        format |= DT_CENTER;
        if (!multi)
            format |= DT_VCENTER;
    } else if (!multi) {
        // A box with a negative extent lies above or to the left of its anchor, and the text keeps
        // to the anchor's side. One line in a box of size (-80, 20) gets DT_RIGHT but not
        // DT_BOTTOM.
        if (m_size.cy <= 0)
            format |= DT_BOTTOM;
        if (m_size.cx <= 0)
            format |= DT_RIGHT;
    }
    if (m_bAutoSize)
        format &= ~kLowFormatBits;
    return format;
}

UINT CkGraphObjText::GetTextAlign() const
{
    if (m_bCentered)
        return TA_CENTER;
    UINT align = 0;
    if (m_size.cy <= 0)
        align |= TA_BOTTOM;
    if (m_size.cx <= 0)
        align |= TA_RIGHT;
    return align;
}

// Does nothing when a rectangle is passed, without an owner or with empty text. Outside an update,
// or for an object that is no label, the size is worked out at once.
void CkGraphObjText::RectAutoSize(RECT* rect, BOOL invalidate)
{
    if (rect != nullptr || m_pOwner == nullptr || m_strText.empty())
        return;
    if (m_pOwner->IsUpdating() && IsCategory(CAT_LABEL)) {
        // Sized to this text when it is placed, read or the update ends.
        if (!m_sizeDue)
            m_pOwner->m_labelsToSize.push_back(m_lID);
        m_sizeDue = true;
        m_dueText = m_strText;
        return;
    }
    m_sizeDue = false;
    sizeToText(invalidate);
}

void CkGraphObjText::sizeIfDue(ksovr::TextMeasure* shared)
{
    if (!m_sizeDue)
        return;
    m_sizeDue = false;
    // The text it was to be sized to, in the font and flags it has still.
    std::swap(m_strText, m_dueText);
    // Called directly and not through RectAutoSize, which would queue the label again while the
    // update lasts.
    sizeToText(TRUE, shared);
    // Only the size comes from the queued text. If "A" was queued and "Long" has replaced it
    // without a new request, the box fits "A".
    std::swap(m_strText, m_dueText);
    m_dueText.clear();
}

void CkGraphObjText::sizeIfDueBefore(const LOGFONT& font, BOOL wordWrap)
{
    // The extent is the text's in its font; word wrap (without word breaks
    // when measured) only splits the rows of a text with line breaks.
    if (m_sizeDue
        && (std::memcmp(&font, &m_logFont, sizeof font) != 0
            || ((wordWrap != 0) != (m_bWordWrap != 0) && m_dueText.find_first_of("\r\n") != std::string::npos)))
        sizeIfDue();
}

CRect CkGraphObjText::GetBoundRect()
{
    sizeIfDue();
    return CkGraphObjRectBase::GetBoundRect();
}

int CkGraphObjText::MoveHandleTo(int handle, CPoint pt, BOOL moving, BOOL interactive)
{
    sizeIfDue();
    return CkGraphObjRectBase::MoveHandleTo(handle, pt, moving, interactive);
}

void CkGraphObjText::sizeToText(BOOL invalidate, ksovr::TextMeasure* shared)
{
    if (m_pOwner == nullptr || m_strText.empty())
        return;
    // m_size can be negative, so the rectangle is put in order around the anchor at (0, 0): size
    // (-50, 20) gives left -50, top 0, right 0 and bottom 20.
    CRect r(std::min<LONG>(0, m_size.cx), std::min<LONG>(0, m_size.cy), std::max<LONG>(0, m_size.cx),
        std::max<LONG>(0, m_size.cy));
    const UINT format = (GetDrawTextFormat() & ~kLowFormatBits) | DT_CALCRECT;
    // Without word breaks the extent does not depend on the box it starts
    // from: the same text, font and format give the same size.
    const bool same = m_measured.valid && m_measured.format == format && m_measured.text == m_strText
        && std::memcmp(&m_measured.font, &m_logFont, sizeof m_logFont) == 0;
    if (same) {
        r.right = r.left + m_measured.width;
        r.bottom = r.top + m_measured.height;
    } else if (!measureText(r, format, shared)) {
        return;
    }
    const LONG w = r.Width();
    const LONG h = r.Height();
    if (invalidate)
        InvalidateObj();
    // The signs are kept so that the box stays on its side of the anchor: (-50, 20) with an extent
    // of 80 by 16 becomes (-80, 16).
    m_size = CSize(m_size.cx < 0 ? -w : w, m_size.cy < 0 ? -h : h);
    if (invalidate)
        InvalidateObj();
}

bool CkGraphObjText::measureText(CRect& r, UINT format, ksovr::TextMeasure* shared)
{
    // Holds a TextMeasure for this call alone when the caller shares none. It is declared at
    // function level so that its DC and font last until the text is measured.
    std::optional<ksovr::TextMeasure> own;
    if (shared == nullptr)
        shared = &own.emplace();
    HDC screen = shared->with(m_logFont);
    if (screen == nullptr)
        return false;
    // The extent of the widest row and the height of all rows.
    DrawText(screen, m_strText.c_str(), static_cast<int>(m_strText.size()), &r, format);
    m_measured.text = m_strText;
    m_measured.font = m_logFont;
    m_measured.format = format;
    m_measured.width = r.Width();
    m_measured.height = r.Height();
    m_measured.valid = true;
    return true;
}

void CkGraphObjText::DoDrawText(CDC* dc, const CString& text, CRect& rect, UINT format)
{
    if ((format & DT_SINGLELINE) != 0) {
        dc->TextOut(rect.left, rect.top, text.c_str(), static_cast<int>(text.size()));
        return;
    }
    LONG rowHeight = 0;
    if (HDC screen = GetDC(nullptr)) {
        // The object's font at the height the scaled output draws with.
        LOGFONT lf = m_logFont;
        lf.lfHeight = scaledFontHeight(m_logFont.lfHeight, PrepareScale(GOD_SCALED));
        CFont font;
        if (font.CreateFontIndirect(&lf)) {
            HGDIOBJ old = SelectObject(screen, font.GetSafeHandle());
            CRect m(0, 0, 0, 0);
            DrawText(screen, "Testy Og", 8, &m, (format & ~kLowFormatBits) | DT_CALCRECT);
            rowHeight = m.Height();
            SelectObject(screen, old);
        }
        ReleaseDC(nullptr, screen);
    }
    std::string rest = text;
    for (;;) {
        const size_t lf = rest.find('\n');
        const size_t cr = rest.find('\r');
        if (lf == std::string::npos && cr == std::string::npos)
            break;
        const size_t end = std::min(lf, cr);
        dc->TextOut(rect.left, rect.top, rest.c_str(), static_cast<int>(end));
        // CR LF and LF CR count as one break. In "a\r\nb" end is 1, skip goes from 2 to 3 and "b"
        // is left; two LFs in a row give an empty row.
        size_t skip = end + 1;
        if (skip < rest.size()
            && ((rest[end] == '\r' && rest[skip] == '\n') || (rest[end] == '\n' && rest[skip] == '\r')))
            ++skip;
        rest.erase(0, skip);
        rect.top += rowHeight;
    }
    dc->TextOut(rect.left, rect.top, rest.c_str(), static_cast<int>(rest.size()));
}

void CkGraphObjText::Draw(CDC* dc, UINT flags)
{
    sizeIfDue();
    if (IsEmpty())
        return;
    const LONG height = scaledFontHeight(m_logFont.lfHeight, PrepareScale(flags));
    // The returns from here on pair this with RestoreDC, so the caller gets its DC settings back.
    const int saved = dc->SaveDC();
    CPen pen;
    CBrush brush;
    if (m_bFill && !PreparePenAndBrush(dc, pen, brush, flags)) {
        dc->RestoreDC(saved);
        return;
    }
    // Done before the box is computed, so that it has the current extent. FALSE, because
    // invalidating while drawing would ask for yet another paint.
    if (m_bAutoSize)
        RectAutoSize(nullptr, FALSE);
    const CRect box = GetClientBox(flags);
    if (m_size.cx == 0 || m_size.cy == 0) {
        dc->MoveTo(box.TopLeft());
        dc->LineTo(box.BottomRight());
        dc->RestoreDC(saved);
        return;
    }
    CRect n = box;
    n.NormalizeRect();
    if (m_bFill)
        dc->FillRect(&n, &brush);
    dc->SelectStockObject(NULL_BRUSH);
    // The font height in view pixels, converted as the box is.
    CRect square(0, 0, height, height);
    // The square goes through the same conversion as the box: DocToClient can scale it with the
    // zoom, while StatToClient moves it and keeps its size.
    if (m_pOwner != nullptr) {
        if (m_bZoom)
            m_pOwner->DocToClient(square, flags);
        else
            m_pOwner->StatToClient(square, flags);
    }
    LONG viewHeight = square.Height();
    // An enlarged font loses one pixel for each whole multiple of the enlargement: height 20 shown
    // at 100 gives 100 - 5 = 95, which is rounded to 84.
    if (viewHeight > height && height > 0)
        viewHeight = roundFontHeight(viewHeight - viewHeight / height);
    LOGFONT lf = m_logFont;
    lf.lfHeight = viewHeight;
    CFont font;
    if (!font.CreateFontIndirect(&lf)) {
        dc->RestoreDC(saved);
        return;
    }
    dc->SelectObject(&font);
    dc->SetTextColor((flags & GOD_MASK) != 0 ? c_rgbMask : m_rgbText);
    dc->SetBkMode(TRANSPARENT);
    CString text = trimRight(m_strText);
    if (text.empty())
        text = ksovr::loadText(IDS_OVR_EMPTY_TEXT);
    // Scaled output uses a font built from height, weight, character set and face, so italic and
    // underline are left out. DoDrawText places its rows one by one.
    if ((flags & ~GOD_MASK) == GOD_SCALED) {
        LOGFONT plain {};
        plain.lfHeight = viewHeight;
        plain.lfWeight = m_logFont.lfWeight;
        plain.lfCharSet = m_logFont.lfCharSet;
        plain.lfPitchAndFamily = FF_SWISS;
        std::memcpy(plain.lfFaceName, m_logFont.lfFaceName, sizeof plain.lfFaceName);
        CFont scaled;
        if (scaled.CreateFontIndirect(&plain))
            dc->SelectObject(&scaled);
        DoDrawText(dc, text, n, GetDrawTextFormat());
    } else {
        dc->DrawText(text.c_str(), static_cast<int>(text.size()), &n, GetDrawTextFormat());
    }
    dc->RestoreDC(saved);
}

void CkGraphObjText::DrawHandle(CDC* dc, int handle)
{
    const bool cross = handle == 1 && (!m_bZoom || (!m_bWordWrap && !m_bCentered && !m_bAutoSize));
    DrawHandleSelected(dc, handle, cross);
}

void CkGraphObjText::GetRgn(CRgn& rgn)
{
    sizeIfDue();
    const CRect box = GetRgnBox();
    rgn.CreateRectRgnIndirect(&box);
}

void CkGraphObjText::CreationDone(BOOL flag)
{
    CkGraphObj::CreationDone(flag);
    ReleaseCapture();
    if (IsStyle(GOS_KEEPEMPTY))
        RectAutoSize(nullptr, TRUE);
    if (!flag)
        EditProperties(0);
}

void CkGraphObjText::CopyParam(CkGraphObj* model)
{
    CkGraphObjRectBase::CopyParam(model);
    // Only an object of exactly this class lends its text parameters; for others the copy ends
    // after the base part.
    if (model == nullptr || !ksovr::sameClassName(model, GetRuntimeClass()))
        return;
    auto* text = static_cast<CkGraphObjText*>(model);
    sizeIfDueBefore(text->m_logFont, text->m_bWordWrap);
    m_rgbText = text->m_rgbText;
    m_logFont = text->m_logFont;
    m_bWordWrap = text->m_bWordWrap;
    m_bCentered = text->m_bCentered;
    m_bAutoSize = text->m_bAutoSize;
    if (IsStyle(GOS_KEEPEMPTY) || IsStyle(GOS_DEFAULTMARK))
        m_strText = text->m_strText;
}

BOOL CkGraphObjText::IsParamEqual(CkGraphObj* other)
{
    if (other == nullptr || !other->IsKindOf(RUNTIME_CLASS(CkGraphObjText)))
        return FALSE;
    auto* text = static_cast<CkGraphObjText*>(other);
    return m_rgbText == text->m_rgbText && m_bWordWrap == text->m_bWordWrap && m_bCentered == text->m_bCentered
        && m_bAutoSize == text->m_bAutoSize && std::memcmp(&m_logFont, &text->m_logFont, sizeof m_logFont) == 0
        && m_strText == text->m_strText && CkGraphObjRectBase::IsParamEqual(other);
}

namespace ksovr {

TextMeasure::TextMeasure() = default;

TextMeasure::~TextMeasure()
{
    // GDI does not delete a font that is selected into a DC, so the original goes back in first.
    // The DC is released last.
    if (m_dc != nullptr && m_original != nullptr)
        SelectObject(m_dc, m_original);
    if (m_font != nullptr)
        DeleteObject(m_font);
    if (m_dc != nullptr)
        ReleaseDC(nullptr, m_dc);
}

// Returns the screen DC with the font selected, or null when either cannot be had. The DC stays
// the property of this object, so callers must not release it.
HDC TextMeasure::with(const LOGFONT& font)
{
    if (m_dc == nullptr)
        m_dc = GetDC(nullptr);
    if (m_dc == nullptr)
        return nullptr;
    if (m_font != nullptr && std::memcmp(&font, &m_logFont, sizeof font) == 0)
        return m_dc;
    HFONT made = CreateFontIndirect(&font);
    if (made == nullptr)
        return nullptr;
    // The new font is selected before the old one is deleted, since a selected font cannot be
    // deleted. Only the first selection yields the DC's own font, which the destructor puts back.
    HGDIOBJ previous = SelectObject(m_dc, made);
    if (m_font == nullptr)
        m_original = previous;
    else
        DeleteObject(m_font);
    m_font = made;
    m_logFont = font;
    return m_dc;
}

} // namespace ksovr
