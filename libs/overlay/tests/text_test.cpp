// The text box: rows, the DrawText format, setters and their
// notifications, the view font height, drawing and long texts.
#include "ovr_fixture.h"

#include <cstring>
#include <string>

using namespace ovrtest;

namespace {

// Reaches the protected format of a text box with a chosen size.
class TextProbe : public CkGraphObjText {
public:
    using CkGraphObjText::GetDrawTextFormat;
    // Writes the size member directly, so a case can hold negative or zero extents without a drag,
    // a setter or a notification coming into play.
    void setBox(CSize size) { m_size = size; }
};

// One row of the format table. The sign of each extent in size stands for the drag direction: a
// negative cx is a drag to the left, a negative cy a drag upwards.
struct FormatCase {
    const char* name;
    int wrap, centred, autoSize;
    const char* text;
    CSize size;
    UINT format;
};

TEST(TextFormat, FormatFollowsWrapCentringAndDragDirection)
{
    // The flags shared by the rows that stay on a single line. Wrapping, a line feed in the text,
    // or auto-size together with wrapping makes DT_SINGLELINE disappear, and with it DT_BOTTOM and
    // DT_VCENTER, which DrawText honours for single lines only.
    const UINT one = DT_NOPREFIX | DT_SINGLELINE;
    const FormatCase cases[] = {
        {"down right", 0, 0, 0, "ab", CSize(40, 20), one},
        {"down left", 0, 0, 0, "ab", CSize(-40, 20), one | DT_RIGHT},
        {"up right", 0, 0, 0, "ab", CSize(40, -20), one | DT_BOTTOM},
        {"up left", 0, 0, 0, "ab", CSize(-40, -20), one | DT_RIGHT | DT_BOTTOM},
        {"flat counts as up left", 0, 0, 0, "ab", CSize(0, 0), one | DT_RIGHT | DT_BOTTOM},
        {"wrapped up left", 1, 0, 0, "ab", CSize(-40, -20), DT_NOPREFIX | DT_WORDBREAK},
        {"rows up left", 0, 0, 0, "ab\r\ncd", CSize(-40, -20), DT_NOPREFIX},
        {"centred", 0, 1, 0, "ab", CSize(-40, 20), one | DT_CENTER | DT_VCENTER},
        {"centred rows", 0, 1, 0, "ab\ncd", CSize(40, 20), DT_NOPREFIX | DT_CENTER},
        {"centred wrapped", 1, 1, 0, "ab", CSize(40, 20), DT_NOPREFIX | DT_WORDBREAK | DT_CENTER},
        {"auto-size wrapped centred", 1, 1, 1, "ab", CSize(40, 20), DT_NOPREFIX},
        {"auto-size up left", 0, 0, 1, "ab", CSize(-40, -20), one},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new probe for each case keeps flags from leaking between rows. The box is set last, so
        // the size under test is in force whatever the setters before it did to the size.
        TextProbe t;
        t.SetBoolParam(BP_WORDWRAP, c.wrap);
        t.SetBoolParam(BP_CENTERED, c.centred);
        t.SetBoolParam(BP_AUTOSIZE, c.autoSize);
        t.SetText(c.text, TRUE);
        t.setBox(c.size);
        EXPECT_EQ(t.GetDrawTextFormat(), c.format);
    }
}

// The expected count is written out apart from the list of rows, so that GetRowCount and GetRow
// are checked against separate values.
struct RowCase {
    const char* text;
    int count;
    std::vector<std::string> rows;
};

TEST(TextRows, RowsEndAtLfAndLoseOnlyTheCrOfCrLf)
{
    // Only the CR directly before an LF belongs to the line end: "a\r\r\nb" gives "a\r" and "b".
    // White space at the end of the text goes before the rows are counted, so "one row  \r\n\t "
    // is one row, not two, while a leading LF still yields an empty first row.
    const RowCase cases[] = {
        {"ab\r\ncd\nef", 3, {"ab", "cd", "ef"}},
        {"ab\r\ncd", 2, {"ab", "cd"}},
        {"abc\nx", 2, {"abc", "x"}},
        {"\nab", 2, {"", "ab"}},
        {"a\r\r\nb", 2, {"a\r", "b"}},
        {"one row  \r\n\t ", 1, {"one row"}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.text);
        CkGraphObjText t;
        t.SetText(c.text, TRUE);
        EXPECT_EQ(t.GetRowCount(), c.count);
        // Rows are numbered from 1. The string starts as "x" so that a GetRow that answers 0 but
        // leaves its output untouched would be noticed.
        CString row = "x";
        EXPECT_EQ(t.GetRow(row, 0), 0);
        EXPECT_EQ(row, "");
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(t.GetRow(row, static_cast<int>(i) + 1), 1);
            EXPECT_EQ(row, c.rows[i]);
        }
        row = "x";
        // One past the last row must fail in the same way as row 0: answer 0 and an emptied
        // string.
        EXPECT_EQ(t.GetRow(row, static_cast<int>(c.rows.size()) + 1), 0);
        EXPECT_EQ(row, "");
    }
    // Only white space: no rows, but an empty row is there to read.
    CkGraphObjText blank;
    blank.SetText("  \r\n \t", TRUE);
    EXPECT_EQ(blank.GetRowCount(), 0);
    CString row = "x";
    EXPECT_EQ(blank.GetRow(row, 1), 1);
    EXPECT_EQ(row, "");
}

using TextTest = OverlayTest;

TEST_F(TextTest, SetLogfontNotifiesTheFontThenEachChangedField)
{
    CkGraphObjText* t = add<CkGraphObjText>(CPoint(10, 10), CSize(60, 30));
    LOGFONT base;
    // The default font of a new text box doubles as the starting point of every case below, so its
    // main fields are pinned down first.
    t->GetLogfont(base);
    EXPECT_EQ(base.lfHeight, 20);
    EXPECT_EQ(base.lfWeight, FW_NORMAL);
    EXPECT_STREQ(base.lfFaceName, "Arial");
    struct Case {
        const char* name;
        void (*change)(LOGFONT&);
        std::vector<UINT> codes;
    };
    // OVN_FONT leads whenever any field differs, followed by one code per changed field that has
    // its own. The character set has none, so it yields OVN_FONT alone, and face names are
    // compared with regard to case.
    const Case cases[] = {
        {"same font", [](LOGFONT&) {}, {}},
        {"height and face",
            [](LOGFONT& f) {
                f.lfHeight = 30;
                std::strcpy(f.lfFaceName, "Times");
            },
            {OVN_FONT, OVN_FONTHEIGHT, OVN_FONTFACE}},
        {"weight, italic, underline",
            [](LOGFONT& f) {
                f.lfWeight = FW_BOLD;
                f.lfItalic = 1;
                f.lfUnderline = 1;
            },
            {OVN_FONT, OVN_FONTWEIGHT, OVN_FONTITALIC, OVN_FONTUNDERLINE}},
        {"character set only", [](LOGFONT& f) { f.lfCharSet = 128; }, {OVN_FONT}},
        {"face differs in case", [](LOGFONT& f) { std::strcpy(f.lfFaceName, "arial"); }, {OVN_FONT, OVN_FONTFACE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Going back to the base font may itself notify, so the list is cleared after it and holds
        // just what the change of this case sends.
        t->SetLogfont(base);
        notes().clear();
        LOGFONT f = base;
        c.change(f);
        t->SetLogfont(f);
        EXPECT_EQ(codes(), c.codes);
        LOGFONT now;
        t->GetLogfont(now);
        // Compares the structures byte for byte, so a field without a notification of its own,
        // such as the character set, must be stored as well.
        EXPECT_EQ(std::memcmp(&now, &f, sizeof f), 0);
    }
}

TEST_F(TextTest, SetBoolParamSetTextAndColourNotificationSequences)
{
    CkGraphObjText* t = add<CkGraphObjText>(CPoint(10, 10), CSize(60, 30));
    struct Step {
        int flag, value;
        std::vector<UINT> codes;
    };
    // The order matters, since each step starts from the state the previous one left: word wrap is
    // on in a new text box, which makes the first step a change to the same value and therefore
    // silent.
    const Step steps[] = {
        {BP_WORDWRAP, 1, {}}, // already on
        {BP_WORDWRAP, 0, {OVN_WORDWRAP}},
        {BP_CENTERED, 1, {OVN_CENTERED}},
        {BP_CENTERED, 1, {}},
        {BP_AUTOSIZE, 1, {OVN_AUTOSIZE}},
        {BP_AUTOSIZE, 1, {OVN_AUTOSIZE}}, // auto-size on always goes on
        {BP_AUTOSIZE, 0, {OVN_AUTOSIZE}},
        {BP_AUTOSIZE, 0, {OVN_AUTOSIZE}}, // off again goes on too, without sizing
        {9, 1, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.flag) + "=" + std::to_string(s.value));
        notes().clear();
        t->SetBoolParam(s.flag, s.value);
        EXPECT_EQ(codes(), s.codes);
        // Flag 9 is no known flag: setting it sends nothing, and the check after the loop expects
        // it to read as 0.
        if (s.flag <= 3) {
            EXPECT_EQ(t->GetBoolParam(s.flag), s.value);
        }
    }
    EXPECT_EQ(t->GetBoolParam(9), 0);
    notes().clear();
    // SetText notifies even when the text stays the same; its second argument picks OVN_TEXTTYPING
    // or OVN_TEXTFINAL. The CString call covers the other way of passing the text.
    t->SetText("abc", FALSE);
    t->SetText("abc", FALSE);
    t->SetText("abc", TRUE);
    t->SetText(CString("abc"), TRUE);
    EXPECT_EQ(codes(), std::vector<UINT>({OVN_TEXTTYPING, OVN_TEXTTYPING, OVN_TEXTFINAL, OVN_TEXTFINAL}));
    notes().clear();
    // Unlike SetText, a colour equal to the current one is silent, so two calls leave one code.
    t->SetTextColor(RGB(1, 2, 3));
    t->SetTextColor(RGB(1, 2, 3));
    EXPECT_EQ(codes(), std::vector<UINT>({OVN_TEXTCOLOR}));
    EXPECT_EQ(t->GetTextColor(), RGB(1, 2, 3));
}

TEST_F(TextTest, AutoSizeOnTakesTheWidestRowAtOnce)
{
    CkGraphObjText* t = add<CkGraphObjText>(CPoint(10, 10), CSize(5, 5));
    // The text is set while auto-size is still off, so the new size can only come from switching
    // the flag on. The 5 by 5 box is too small for either row.
    t->SetText("a\nwide row", TRUE);
    t->SetBoolParam(BP_AUTOSIZE, 1);
    // The widest row measured alone in the object's font.
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    LOGFONT lf;
    t->GetLogfont(lf);
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    HGDIOBJ old = SelectObject(screen, font.GetSafeHandle());
    CRect m(0, 0, 0, 0);
    DrawText(screen, "wide row", 8, &m, DT_CALCRECT | DT_SINGLELINE);
    // The old font goes back into the DC before the release, because font is destroyed at the end
    // of the test and must not still be selected then.
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    EXPECT_GT(m.Width(), 0);
    EXPECT_EQ(t->GetSize().cx, m.Width());
    // The box holds two rows, so it has to be taller than the single measured one.
    EXPECT_GT(t->GetSize().cy, m.Height());
}

// Draws t at the current zoom into a fresh canvas.
std::vector<COLORREF> drawnPixels(CkGraphObjText* t, int w, int h)
{
    // Pixels are collected row by row from the top, so two results can be compared directly when
    // they were made with the same w and h.
    Canvas canvas(w, h);
    CDC dc(canvas.dc());
    t->Draw(&dc, GOD_WINDOW);
    std::vector<COLORREF> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.push_back(canvas.at(x, y));
    return out;
}

// Counts every pixel that is not pure white, taking white as the untouched background of a canvas.
int inkedCount(const std::vector<COLORREF>& pixels)
{
    int n = 0;
    for (COLORREF c : pixels)
        n += c != RGB(255, 255, 255);
    return n;
}

class TextDrawTest : public OverlayTest {
protected:
    // Builds a text box whose pixels come from its characters alone, which lets two boxes be
    // compared by image. The font is read, changed in height only and set again, so the other
    // fields keep their defaults.
    CkGraphObjText* text(CPoint pos, CSize size, const char* s, LONG height = 20)
    {
        CkGraphObjText* t = add<CkGraphObjText>(pos, size);
        t->SetRectStyle(0); // transparent: only the characters
        t->SetText(s, TRUE);
        LOGFONT lf;
        t->GetLogfont(lf);
        lf.lfHeight = height;
        t->SetLogfont(lf);
        return t;
    }
};

// The height the view font should get (expected) and the one that plain scaling of 20 would give
// (converted), both in view pixels.
struct ZoomFontCase {
    int zoom;
    CPoint pos;
    CSize size;
    LONG expected;
    LONG converted;
};

TEST_F(TextDrawTest, ViewFontHeightLosesOnePartInHeightAndRoundsAbove72)
{
    // 20 at zoom 200 is 40 pixels: 40 - 40 / 20 = 38.  At zoom 500 it is
    // 100: 95, above 72, rounded down to a multiple of 12: 84.
    const ZoomFontCase cases[] = {
        {200, CPoint(10, 10), CSize(80, 30), 38, 40},
        {500, CPoint(4, 4), CSize(36, 14), 84, 100},
    };
    for (const ZoomFontCase& c : cases) {
        SCOPED_TRACE(c.zoom);
        const CSize view(c.size.cx * c.zoom / 100, c.size.cy * c.zoom / 100);
        const CPoint at(c.pos.x * c.zoom / 100, c.pos.y * c.zoom / 100);
        // Three boxes cover the same pixels: one scaled by the zoom, one at zoom 100 with the
        // expected font height and one at zoom 100 with the merely scaled height. The first must
        // match the second and differ from the third.
        CkGraphObjText* zoomed = text(c.pos, c.size, "Hg");
        CkGraphObjText* same = text(at, view, "Hg", c.expected);
        CkGraphObjText* plain = text(at, view, "Hg", c.converted);
        const int w = at.x + view.cx + 4, h = at.y + view.cy + 4;
        viewZoom() = c.zoom;
        const std::vector<COLORREF> a = drawnPixels(zoomed, w, h);
        viewZoom() = 100;
        const std::vector<COLORREF> b = drawnPixels(same, w, h);
        const std::vector<COLORREF> d = drawnPixels(plain, w, h);
        // Two blank images would also be equal, so the comparison counts only once something has
        // been drawn.
        EXPECT_GT(inkedCount(a), 0);
        EXPECT_EQ(a, b);
        EXPECT_NE(a, d);
    }
}

TEST_F(TextDrawTest, BlankTextDrawsTheEmptyMark)
{
    CkGraphObjText* blank = text(CPoint(5, 5), CSize(120, 30), "  \r\n ");
    CkGraphObjText* mark = text(CPoint(5, 5), CSize(120, 30), "<empty>");
    EXPECT_EQ(blank->GetRowCount(), 0);
    const std::vector<COLORREF> a = drawnPixels(blank, 140, 40);
    // Guards the comparison below against two empty canvases.
    EXPECT_GT(inkedCount(a), 0);
    EXPECT_EQ(a, drawnPixels(mark, 140, 40));
}

TEST_F(TextDrawTest, FlatBoxDrawsALineWithoutText)
{
    CkGraphObjText* t = text(CPoint(10, 5), CSize(0, 25), "text");
    Canvas canvas(40, 40);
    CDC dc(canvas.dc());
    t->Draw(&dc, GOD_WINDOW);
    // Width 0 and height 25 give one pixel column, x = 10 and y from 5 to 29. The first count
    // shows there is no other ink, the second that all 25 pixels lie in that column.
    EXPECT_EQ(canvas.inked(0, 0, 40, 40), 25);
    EXPECT_EQ(canvas.inked(10, 5, 11, 30), 25);
    // Size (0, 0) draws nothing at all.
    CkGraphObjText* none = text(CPoint(20, 5), CSize(0, 0), "text");
    Canvas empty(40, 40);
    CDC dc2(empty.dc());
    none->Draw(&dc2, GOD_WINDOW);
    EXPECT_EQ(empty.inked(0, 0, 40, 40), 0);
}

TEST_F(TextDrawTest, HundredThousandCharactersStoreAndDrawWhole)
{
    std::string big;
    int rows = 1;
    // The counter is raised after each finished row, so it always names the row about to be
    // written. When the loop ends, "last" becomes row number rows, which is therefore also the
    // expected row count.
    while (big.size() < 100000) {
        big += "row " + std::to_string(rows) + " of a long text with words to wrap";
        big += "\r\n";
        ++rows;
    }
    big += "last";
    CkGraphObjText* t = text(CPoint(0, 0), CSize(300, 200), big.c_str());
    EXPECT_EQ(t->GetText().size(), big.size());
    EXPECT_EQ(t->GetRowCount(), rows);
    CString last;
    EXPECT_EQ(t->GetRow(last, rows), 1);
    EXPECT_EQ(last, "last");
    std::vector<uint8_t> bytes;
    {
        // The writing archive lives in its own block so that it is gone, with its output complete,
        // before bytes is read.
        appfw::Archive out(bytes);
        t->Serialize(out);
    }
    CkGraphObjText back;
    appfw::Archive in(bytes.data(), bytes.size());
    back.Serialize(in);
    // Nothing may be left over: reading has to consume exactly what writing produced.
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(back.GetText(), big);
    EXPECT_GT(inkedCount(drawnPixels(t, 310, 210)), 0);
}

} // namespace
