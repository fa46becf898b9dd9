// The owner-drawn controls: the font list, the image combo and the swatch.
#include "ovr_fixture.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace ovrtest;
namespace harness = vtsys::harness;

namespace {

// These ids tie a window to its control object: the window is created with the id in its menu
// argument, and SubclassDlgItem then finds it under the parent by that id. drawItem also reports
// kComboId as the control's id.
constexpr int kComboId = 10;
constexpr int kSwatchId = 11;

// Win32 sends owner-draw messages to the parent and not to the control, so this procedure has to
// pass them back for the controls under test to measure and draw themselves. A nonzero answer from
// KsOvrReflectOwnerDraw ends the message with TRUE; a zero answer lets DefWindowProc take it like
// the rest.
LRESULT CALLBACK parentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if ((msg == WM_DRAWITEM || msg == WM_MEASUREITEM) && KsOvrReflectOwnerDraw(hwnd, msg, wParam, lParam))
        return TRUE;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

std::string lower(std::string s)
{
    // The cast to unsigned char is needed because std::tolower has no defined result for a
    // negative value, which a plain char above 127 can be.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The faces a font list must hold, found by a plain enumeration: outline
// faces, each once (names compared without case, as the list finds them),
// never "Map Symbols".
int CALLBACK collectFaces(const LOGFONTA* font, const TEXTMETRICA*, DWORD type, LPARAM data)
{
    auto* faces = reinterpret_cast<std::set<std::string>*>(data);
    // One byte more than LF_FACESIZE and zeroed, so the name ends in a null even if all
    // LF_FACESIZE bytes are used.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, font->lfFaceName, LF_FACESIZE);
    // The name is compared before it is lowered, so a face spelled "map symbols" would still be
    // expected in the list.
    if (type == TRUETYPE_FONTTYPE && std::strcmp(face, "Map Symbols") != 0)
        faces->insert(lower(face));
    // Nonzero keeps the enumeration going; zero would end it at this face.
    return 1;
}

// Gives each test a visible parent window of its own on top of what OverlayTest sets up. Tests
// create a child window first and then bind a control object to it.
class OwnerDrawTest : public OverlayTest {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        WNDCLASS wc {};
        wc.lpfnWndProc = parentProc;
        wc.lpszClassName = "OwnerDrawTestParent";
        RegisterClass(&wc);
        m_parent = CreateWindowEx(0, "OwnerDrawTestParent", "Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
            nullptr, nullptr, nullptr, nullptr);
        // This also catches a failed class registration, whose result is not looked at. A fatal
        // failure in SetUp keeps the test body from running.
        ASSERT_NE(m_parent, nullptr);
    }
    void TearDown() override
    {
        // Destroying the parent takes its child windows along, so combo() needs no counterpart. It
        // comes before the base class's TearDown, in the reverse order of SetUp.
        DestroyWindow(m_parent);
        OverlayTest::TearDown();
    }

    HWND combo(DWORD style, int width = 120)
    {
        // For a drop-down combo the height of 150 includes the list, not just the field.
        return CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | style, 5, 5, width, 150, m_parent,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kComboId)), nullptr, nullptr);
    }
    // CBS_HASSTRINGS makes the list box keep the face names, so they can be read back as text;
    // CBS_SORT fixes the order the tests rely on.
    HWND fontCombo() { return combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | CBS_SORT); }

    // Reads the list through window messages and not through the control object, so the object's
    // own methods do not vouch for the result.
    static std::vector<std::string> entries(HWND h)
    {
        std::vector<std::string> out;
        const auto n = static_cast<int>(SendMessage(h, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char buffer[256] = {};
            SendMessage(h, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
            out.push_back(buffer);
        }
        return out;
    }

    // An image list of count images w x h, image i filled with colours[i].
    static void fillList(CImageList& list, int w, int h, const std::vector<COLORREF>& colours)
    {
        // The helper returns void because a fatal assertion leaves by a plain return; that ends
        // the helper and not the test calling it.
        ASSERT_TRUE(list.Create(w, h, ILC_COLOR24 | ILC_MASK, 4, 4));
        for (COLORREF c : colours) {
            Canvas canvas(w, h);
            HBRUSH brush = CreateSolidBrush(c);
            const RECT all {0, 0, w, h};
            FillRect(canvas.dc(), &all, brush);
            DeleteObject(brush);
            HBITMAP bitmap = CreateCompatibleBitmap(canvas.dc(), w, h);
            HDC mem = CreateCompatibleDC(canvas.dc());
            HGDIOBJ old = SelectObject(mem, bitmap);
            BitBlt(mem, 0, 0, w, h, canvas.dc(), 0, 0, SRCCOPY);
            // The bitmap has to leave the memory DC before the list reads it, since a bitmap can
            // be selected into one DC at a time.
            SelectObject(mem, old);
            DeleteDC(mem);
            // Magenta is the transparent colour. No test here fills an image with it, so each
            // image is opaque over its full size.
            ASSERT_GE(list.Add(bitmap, RGB(255, 0, 255)), 0);
            DeleteObject(bitmap);
        }
    }

    // What DrawItem puts on a white canvas for item id.
    static void drawItem(CComboBox& c, Canvas& canvas, int id, UINT state, const RECT& r)
    {
        // Builds by hand the structure that a WM_DRAWITEM message would carry and calls DrawItem
        // directly, so the drawing lands on the canvas without a window being painted.
        DRAWITEMSTRUCT dis {};
        dis.CtlType = ODT_COMBOBOX;
        dis.CtlID = kComboId;
        // An id of -1 becomes the largest UINT, which is how Win32 names the field of a combo box
        // with nothing selected.
        dis.itemID = static_cast<UINT>(id);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        dis.hwndItem = c.hwnd();
        dis.hDC = canvas.dc();
        dis.rcItem = r;
        dis.itemData = id >= 0 ? c.GetItemData(id) : 0;
        c.DrawItem(&dis);
    }

    HWND m_parent = nullptr;
};

// Records the window heights the control asks for (the layer keeps the
// window at its field's height and takes the rest as the list's).
class HeightProbe : public CkComboBoxImageList {
public:
    // Notes the height before the base class sees the message, so the value is what was asked for
    // and not what became of it.
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_WINDOWPOSCHANGING && lParam != 0) {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
            // With SWP_NOSIZE set, cy has no meaning and must not be counted as a request.
            if (!(pos->flags & SWP_NOSIZE))
                asked.push_back(pos->cy);
        }
        return CkComboBoxImageList::windowProc(msg, wParam, lParam);
    }
    // Heights in the order they were asked for. Tests clear it right before the step they measure,
    // so earlier requests do not count.
    std::vector<int> asked;
};

} // namespace

TEST_F(OwnerDrawTest, FontListHoldsEachInstalledOutlineFaceOnce)
{
    std::set<std::string> expected;
    HDC dc = GetDC(m_parent);
    LOGFONTA all {};
    // DEFAULT_CHARSET with an empty face name enumerates the faces in all character sets, so one
    // face can arrive several times; the set folds these together.
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExA(dc, &all, collectFaces, reinterpret_cast<LPARAM>(&expected), 0);
    ReleaseDC(m_parent, dc);
    // Without this check two empty sets would compare equal and the test would prove nothing.
    ASSERT_FALSE(expected.empty()) << "the machine has outline fonts";

    CkComboBoxFont faces;
    ASSERT_NE(fontCombo(), nullptr);
    // Binding by SubclassDlgItem fills the list at once, unlike subclassWindow in the next test.
    ASSERT_TRUE(faces.SubclassDlgItem(kComboId, m_parent));
    const std::vector<std::string> listed = entries(faces.hwnd());
    std::set<std::string> seen;
    for (const std::string& name : listed) {
        // insert reports false in second when the lowered name is already there, so two spellings
        // of one face count as a repeat.
        EXPECT_TRUE(seen.insert(lower(name)).second) << name << " is listed twice";
        EXPECT_NE(name, "Map Symbols");
    }
    // Comparing whole sets catches a missing face as well as one too many.
    EXPECT_EQ(seen, expected);
    // Each entry carries its face's font.
    for (int i = 0; i < faces.GetCount(); ++i) {
        // The item data is a pointer to the LOGFONTA of the entry. Its name must match the text at
        // the same index, so the data has to stay with its entry when the list sorts.
        const auto* lf = reinterpret_cast<const LOGFONTA*>(faces.GetItemData(i));
        ASSERT_NE(lf, nullptr);
        EXPECT_EQ(std::string(lf->lfFaceName), listed[static_cast<size_t>(i)]);
    }
    // Index -1 asks for the height of the selection field, not of a list entry.
    EXPECT_EQ(faces.GetItemHeight(-1), GetSystemMetrics(SM_CYHSCROLL));
}

TEST_F(OwnerDrawTest, EnumeratedFacesAreKeptOnceInTheirFirstCharacterSet)
{
    // Feeds the enumeration callback by hand, so the result does not depend on the fonts of the
    // machine. Of the eight records three entries remain: the raster font, the vector font and the
    // exact "Map Symbols" drop out, and the three spellings of Alpha Sans become one.
    CkComboBoxFont faces;
    ASSERT_TRUE(faces.subclassWindow(fontCombo())); // bound without filling
    struct Record {
        const char* face;
        BYTE charset;
        int type;
    };
    const Record records[] = {
        {"Alpha Sans", ANSI_CHARSET, TRUETYPE_FONTTYPE},
        {"Alpha Sans", EASTEUROPE_CHARSET, TRUETYPE_FONTTYPE}, // again in another set
        {"ALPHA SANS", GREEK_CHARSET, TRUETYPE_FONTTYPE},      // the list finds names without case
        {"Fixedsys", ANSI_CHARSET, RASTER_FONTTYPE},
        {"Modern", OEM_CHARSET, 0}, // a vector font
        {"Map Symbols", SYMBOL_CHARSET, TRUETYPE_FONTTYPE},
        {"map symbols", SYMBOL_CHARSET, TRUETYPE_FONTTYPE}, // only the exact name is left out
        {"Beta Symbols", SYMBOL_CHARSET, TRUETYPE_FONTTYPE},
    };
    for (const Record& r : records) {
        ENUMLOGFONTEXA font {};
        // The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the
        // name stays terminated.
        std::strncpy(font.elfLogFont.lfFaceName, r.face, LF_FACESIZE - 1);
        font.elfLogFont.lfCharSet = r.charset;
        NEWTEXTMETRICEXA metrics {};
        // The control travels in the LPARAM, as it would through a real enumeration. A left-out
        // record must return 1 too, or the faces after it would be lost.
        EXPECT_EQ(CkComboBoxFont::EnumFontProcEx(&font, &metrics, r.type, reinterpret_cast<LPARAM>(&faces)), 1)
            << "the enumeration goes on";
    }
    const std::vector<std::string> listed = entries(faces.hwnd());
    // "map symbols" was fed before "Beta Symbols", so this order comes from the sorting. The
    // spelling "Alpha Sans" is that of the first record.
    EXPECT_EQ(listed, (std::vector<std::string> {"Alpha Sans", "Beta Symbols", "map symbols"}));
    const auto* alpha = reinterpret_cast<const LOGFONTA*>(faces.GetItemData(0));
    ASSERT_NE(alpha, nullptr);
    // The later records of the same face carry EASTEUROPE_CHARSET and GREEK_CHARSET; either value
    // here would mean that a repeat had overwritten the first.
    EXPECT_EQ(alpha->lfCharSet, ANSI_CHARSET);
}

TEST_F(OwnerDrawTest, SelectingAFontSelectsTheFaceDrawnWith)
{
    CkComboBoxFont faces;
    ASSERT_NE(fontCombo(), nullptr);
    ASSERT_TRUE(faces.SubclassDlgItem(kComboId, m_parent));
    ASSERT_GT(faces.GetCount(), 0);

    LOGFONTA got {};
    // A marker that shows whether GetSelFont writes to its argument when it returns -1.
    std::strcpy(got.lfFaceName, "untouched");
    EXPECT_EQ(faces.GetSelFont(got), -1);
    EXPECT_STREQ(got.lfFaceName, "untouched") << "nothing copied without a selection";

    // An installed face selects its own entry.
    LOGFONTA installed = *reinterpret_cast<const LOGFONTA*>(faces.GetItemData(faces.GetCount() - 1));
    // The last entry is used, so an answer stuck at index 0 fails whenever the list has more than
    // one face.
    EXPECT_EQ(faces.SetSelFont(installed), faces.GetCount() - 1);
    ASSERT_EQ(faces.GetSelFont(got), faces.GetCount() - 1);
    EXPECT_STREQ(got.lfFaceName, installed.lfFaceName);

    // A face that is not installed selects the face the layer substitutes.
    LOGFONTA missing {};
    std::strcpy(missing.lfFaceName, "No Such Face Qwxz");
    missing.lfHeight = 12;
    char substitute[256] = {};
    // Asks GDI which face it really uses for the unknown name. The old font goes back into the DC
    // before DeleteObject, because a font still selected must not be deleted.
    HDC dc = GetDC(m_parent);
    HFONT font = CreateFontIndirect(&missing);
    HGDIOBJ old = SelectObject(dc, font);
    GetTextFaceA(dc, sizeof substitute, substitute);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(m_parent, dc);
    ASSERT_STRNE(substitute, "No Such Face Qwxz");
    const int index = faces.SetSelFont(missing);
    ASSERT_GE(index, 0) << substitute;
    CString entry;
    faces.GetLBText(index, entry);
    // rfind with start 0 can match at the very beginning alone, which makes it a prefix test:
    // searching "alpha sans" for "alpha" gives 0, searching "beta" gives npos. An entry may
    // therefore be longer than the substitute's name.
    EXPECT_EQ(lower(entry).rfind(lower(substitute), 0), 0u) << entry << " begins with " << substitute;
    for (int i = 0; i < index; ++i) {
        faces.GetLBText(i, entry);
        EXPECT_NE(lower(entry).rfind(lower(substitute), 0), 0u) << "the first such entry is chosen";
    }
}

TEST_F(OwnerDrawTest, FontEntriesAreDrawnInTheHighlightOrWindowColours)
{
    CkComboBoxFont faces;
    ASSERT_NE(fontCombo(), nullptr);
    ASSERT_TRUE(faces.SubclassDlgItem(kComboId, m_parent));
    ASSERT_GT(faces.GetCount(), 0);
    // The item is smaller than the 130 x 24 canvas: (119, 17) is its last pixel, and (125, 20)
    // lies outside and must keep the canvas's white.
    const RECT r {0, 0, 120, 18};
    struct Case {
        int id;
        UINT state;
        COLORREF background, ink;
        bool text;
    };
    const Case cases[] = {
        {0, ODS_SELECTED, GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT), true},
        {0, 0, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT), true},
        {-1, ODS_SELECTED, GetSysColor(COLOR_HIGHLIGHT), 0, false},
        {-1, 0, GetSysColor(COLOR_WINDOW), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SCOPED_TRACE(c.state);
        Canvas canvas(130, 24);
        drawItem(faces, canvas, c.id, c.state, r);
        EXPECT_EQ(canvas.at(0, 0), c.background);
        EXPECT_EQ(canvas.at(119, 17), c.background);
        EXPECT_EQ(canvas.at(125, 20), RGB(255, 255, 255)) << "nothing outside the item";
        // Counts the pixels of the item that differ from the background: some when a name is
        // written, and none for id -1, where any stray mark would show.
        int other = 0;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 120; ++x)
                other += canvas.at(x, y) != c.background;
        if (c.text)
            EXPECT_GT(other, 0) << "the face name is written";
        else
            EXPECT_EQ(other, 0) << "the empty field is only filled";
    }
}

TEST_F(OwnerDrawTest, ImageComboTakesItsHeightsFromTheImages)
{
    HeightProbe c;
    ASSERT_NE(combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED), nullptr);
    ASSERT_TRUE(c.SubclassDlgItem(kComboId, m_parent));
    EXPECT_STREQ(c.GetRuntimeClass()->name, "CkComboBoxImageList");

    // Without images nothing changes.
    CImageList empty;
    // The list is created with room for an image but holds none, so its 30 x 12 size must not
    // reach the combo.
    ASSERT_TRUE(empty.Create(30, 12, ILC_COLOR24 | ILC_MASK, 1, 1));
    ASSERT_TRUE(c.AttachImageList(&empty));
    const int field = c.GetItemHeight(-1), entry = c.GetItemHeight(0);
    c.asked.clear();
    c.SetDropSpacing(9);
    c.SetDropLines(4);
    EXPECT_EQ(c.GetItemHeight(-1), field);
    EXPECT_EQ(c.GetItemHeight(0), entry);
    EXPECT_TRUE(c.asked.empty()) << "no resize";
    EXPECT_EQ(c.GetCount(), 0);

    // Puts the spacing of 9 set above back to 0; otherwise the entries would not be expected at
    // the bare image height of 12.
    c.SetDropSpacing(0);
    CImageList list;
    fillList(list, 30, 12, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)});
    ASSERT_TRUE(c.AttachImageList(&list));
    EXPECT_EQ(c.GetCount(), 3);
    EXPECT_EQ(c.GetItemHeight(-1), 12);
    EXPECT_EQ(c.GetItemHeight(0), 12);
    // The spacing goes to the list entries and not to the field: 12 + 5 = 17 against an unchanged
    // 12.
    c.SetDropSpacing(5);
    EXPECT_EQ(c.GetItemHeight(-1), 12);
    EXPECT_EQ(c.GetItemHeight(0), 17);
    c.asked.clear();
    c.SetDropLines(2);
    // Exactly one resize is allowed for one call. Its height is the field of 12 plus two entries
    // of 17, which is 46, plus four edge heights.
    ASSERT_EQ(c.asked.size(), 1u);
    EXPECT_EQ(c.asked[0], 12 + 2 * 17 + 4 * GetSystemMetrics(SM_CYEDGE)) << "room for two entries";
    c.SetStaticHeight(20);
    EXPECT_EQ(c.GetItemHeight(-1), 20);
}

TEST_F(OwnerDrawTest, ImageComboDrawsItsImagesOrThePlainBackgrounds)
{
    CkComboBoxImageList c;
    ASSERT_NE(combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 60), nullptr);
    ASSERT_TRUE(c.SubclassDlgItem(kComboId, m_parent));
    const RECT r {4, 3, 64, 3 + GetSystemMetrics(SM_CYHSCROLL)};
    // No list: white for every entry and for the field, grey when read-only.
    for (int id : {0, -1, 3}) {
        Canvas canvas(80, 30);
        // The canvas starts white, so the item is blackened first; white found afterwards must
        // come from DrawItem. The combo is still empty, so neither 0 nor 3 names an existing
        // entry.
        FillRect(canvas.dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        drawItem(c, canvas, id, 0, r);
        EXPECT_EQ(canvas.at(5, 4), RGB(255, 255, 255)) << id;
    }
    // Read-only also disables the window, and switching it off must enable it again.
    c.SetReadOnly(TRUE);
    EXPECT_FALSE(IsWindowEnabled(c.hwnd()));
    {
        Canvas canvas(80, 30);
        drawItem(c, canvas, -1, 0, r);
        EXPECT_EQ(canvas.at(5, 4), RGB(192, 192, 192));
    }
    c.SetReadOnly(FALSE);
    EXPECT_TRUE(IsWindowEnabled(c.hwnd()));

    CImageList list;
    fillList(list, 20, 10, {RGB(255, 0, 0), RGB(0, 0, 255)});
    ASSERT_TRUE(c.AttachImageList(&list));
    Canvas canvas(80, 30);
    // A 20 x 10 image placed at (4, 3) covers x 4 to 23 and y 3 to 12. So (23, 12) is its last
    // pixel and (24, 13) the first one past it in both directions.
    drawItem(c, canvas, 1, 0, r);
    EXPECT_EQ(canvas.at(4, 3), RGB(0, 0, 255)) << "image 1 at the item's top-left corner";
    EXPECT_EQ(canvas.at(23, 12), RGB(0, 0, 255));
    EXPECT_EQ(canvas.at(24, 13), RGB(255, 255, 255)) << "the image's size only";
    Canvas beyond(80, 30);
    // The list has two images, so id 7 has none to draw.
    drawItem(c, beyond, 7, 0, r);
    EXPECT_EQ(beyond.at(5, 4), RGB(255, 255, 255)) << "an entry without image shows the background";
}

TEST_F(OwnerDrawTest, SwatchPaintsItsRectangleAsSet)
{
    constexpr int w = 40, h = 24;
    const COLORREF pen = RGB(200, 0, 0), fill = RGB(0, 0, 180);
    struct Case {
        const char* what;
        // style is kept as an int so that the table can hold plain numbers; it is cast to the
        // control's enum when it is set.
        int style, width;
        BOOL filled;
        COLORREF edge, corner, centre; // CLR_INVALID: neither pen nor fill
    };
    // The rectangle reaches one pixel beyond the client area to the right
    // and below: a 1-pixel outline shows only at the left and top there.
    const Case cases[] = {
        {"fill without outline", 2, 0, TRUE, fill, fill, fill},
        {"outline of 3 without fill", 2, 3, FALSE, pen, pen, CLR_INVALID},
        {"outline and fill", 2, 1, TRUE, pen, fill, fill},
        {"style 1 paints nothing", 1, 3, TRUE, CLR_INVALID, CLR_INVALID, CLR_INVALID},
        {"style 3 without an overlay is the rectangle", 3, 0, TRUE, fill, fill, fill},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case makes a new window and destroys it at the end of the loop, so SubclassDlgItem
        // finds the right one under the shared id.
        HWND s = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, w, h, m_parent,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kSwatchId)), nullptr, nullptr);
        CkStaticRect swatch;
        ASSERT_TRUE(swatch.SubclassDlgItem(kSwatchId, m_parent));
        swatch.SetStyle(static_cast<CkStaticRect::tagSTYLE>(c.style));
        swatch.m_rgbPen = pen;
        swatch.m_rgbFill = fill;
        // The right outline runs along x = 40, just outside the 40-pixel client. A pen of 3
        // spreads over 39 to 41, so the corner pixel (39, 23) has the pen colour; a pen of 1 stays
        // at 40 and leaves that corner to the fill.
        swatch.m_nPenWidth = c.width;
        swatch.m_bFill = c.filled;
        InvalidateRect(s, nullptr, TRUE);
        // Paints at once instead of waiting for the message loop, so the pixels read below already
        // show the new settings.
        UpdateWindow(s);
        const COLORREF edge = harness::readPixel(s, 0, h / 2);
        const COLORREF corner = harness::readPixel(s, w - 1, h - 1);
        const COLORREF centre = harness::readPixel(s, w / 2, h / 2);
        // An invalid edge colour stands for the corner too: neither pixel may show pen or fill.
        if (c.edge == CLR_INVALID) {
            EXPECT_NE(edge, pen);
            EXPECT_NE(edge, fill);
            EXPECT_NE(corner, pen);
            EXPECT_NE(corner, fill);
        } else {
            EXPECT_EQ(edge, c.edge);
            EXPECT_EQ(corner, c.corner) << "the whole client area is covered";
        }
        if (c.centre == CLR_INVALID) {
            EXPECT_NE(centre, pen);
            EXPECT_NE(centre, fill);
        } else {
            EXPECT_EQ(centre, c.centre);
        }
        swatch.destroyWindow();
    }
}

TEST_F(OwnerDrawTest, SwatchInStyle3DrawsTheOverlayOnTop)
{
    // The box covers x 8 to 28 and y 6 to 18. The three pixels read below are one outside it, its
    // centre and its left outline, each in a different colour.
    auto* box = add<CkGraphObjRect>(CPoint(8, 6), CSize(20, 12));
    box->SetPenColor(RGB(255, 0, 0));
    box->SetBrushColor(RGB(0, 200, 0));
    box->SetRectStyle(1);
    HWND s = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, 40, 24, m_parent,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kSwatchId)), nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    CkStaticRect swatch;
    ASSERT_TRUE(swatch.SubclassDlgItem(kSwatchId, m_parent));
    swatch.SetStyle(CkStaticRect::STYLE_OVERLAY);
    // No fill colour is set here, so the grey expected at (2, 2) is what the control brings along
    // by itself.
    swatch.m_nPenWidth = 0;
    swatch.m_pOverlay = m_overlay;
    InvalidateRect(s, nullptr, TRUE);
    UpdateWindow(s);
    EXPECT_EQ(harness::readPixel(s, 2, 2), RGB(192, 192, 192)) << "the swatch under the overlay";
    EXPECT_EQ(harness::readPixel(s, 18, 12), RGB(0, 200, 0)) << "the box's fill";
    EXPECT_EQ(harness::readPixel(s, 8, 12), RGB(255, 0, 0)) << "the box's outline";
}

// The control paints through its parent: the parent hands WM_DRAWITEM on
// to the control object, which draws the selected image in the field.
TEST_F(OwnerDrawTest, ParentHandsTheDrawingToTheControl)
{
    CkComboBoxImageList c;
    ASSERT_NE(combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 80), nullptr);
    ASSERT_TRUE(c.SubclassDlgItem(kComboId, m_parent));
    CImageList list;
    fillList(list, 40, 10, {RGB(255, 0, 0), RGB(0, 0, 255)});
    ASSERT_TRUE(c.AttachImageList(&list));
    c.SetCurSel(1);
    // Unlike drawItem, this goes the whole way: the control paints, its parent gets WM_DRAWITEM,
    // and parentProc passes it on.
    InvalidateRect(c.hwnd(), nullptr, TRUE);
    UpdateWindow(c.hwnd());
    int blue = 0, red = 0;
    RECT client {};
    GetClientRect(c.hwnd(), &client);
    // Scans the whole client area, so the test does not assume where in the field the image sits.
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x) {
            const COLORREF p = harness::readPixel(c.hwnd(), x, y);
            blue += p == RGB(0, 0, 255);
            red += p == RGB(255, 0, 0);
        }
    // The full image has 40 x 10 = 400 pixels; asking for more than 100 leaves room for a field
    // that cuts part of it off. Any red would mean that image 0 was drawn.
    EXPECT_GT(blue, 100) << "image 1 in the field";
    EXPECT_EQ(red, 0);
}

TEST_F(OwnerDrawTest, ImageComboCreatedWithItsListShowsTheDropLines)
{
    CImageList list;
    fillList(list, 30, 14, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(0, 0, 0)});
    HeightProbe c;
    RECT place {5, 40, 65, 140};
    // Create takes a window object as parent and not a handle, so the fixture's window is wrapped
    // for this test.
    appfw::Window parent; // the parent as a framework window
    ASSERT_TRUE(parent.subclassWindow(m_parent));
    ASSERT_TRUE(
        c.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 0, place, &parent, 12, &list, 3));
    EXPECT_EQ(GetParent(c.hwnd()), m_parent);
    EXPECT_EQ(GetDlgCtrlID(c.hwnd()), 12);
    EXPECT_EQ(c.GetCount(), 4);
    EXPECT_EQ(c.GetItemHeight(-1), 14);
    ASSERT_FALSE(c.asked.empty());
    // The last request counts, as creation may ask for more than one height. Three drop lines were
    // passed for four images: 14 + 3 * 14 = 56, plus the edges.
    EXPECT_EQ(c.asked.back(), 14 + 3 * 14 + 4 * GetSystemMetrics(SM_CYEDGE));
    // The control goes first, then the parent is released while its wrapper still exists; TearDown
    // destroys the parent's window later.
    c.destroyWindow();
    parent.unsubclassWindow();
}
