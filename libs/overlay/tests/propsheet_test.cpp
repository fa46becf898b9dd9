// The object property sheet driven through its controls as a user drives
// it: tabs, buttons, combos, edits, the colour dialog, OK, Apply, Cancel.
#include "ovr_fixture.h"

#include <appfw/dialog.h>
#include <vtsys/harness.h>

#include <cstring>
#include <functional>
#include <string>

using namespace ovrtest;
namespace harness = vtsys::harness;

namespace {

// Control ids of the pages (the dialog templates' ids).
enum {
    kLineSwatch = 1001,
    kLineButton = 1002,
    kFillSwatch = 1003,
    kFillButton = 1004,
    kTextSwatch = 1005,
    kTextButton = 1006,
    kColorDefault = 1007,
    kStyle = 1021,
    kWidth = 1022,
    kSpin = 1023,
    kRadioOutline = 1028,
    kRadioBoth = 1029,
    kRadioFill = 1030,
    kEndsGroup = 1032,
    kStart = 1034,
    kEnd = 1036,
    kClosed = 1037,
    kLineZoom = 1038,
    kLineDefault = 1039,
    kFillGroup = 1040,
    kTextEdit = 1050,
    kFace = 1051,
    kSize = 1052,
    // Bold, italic and underline are the tool bar's commands and must keep consecutive values,
    // because pressToolButton turns a command into a button index by subtracting kBold.
    kBold = 1054,
    kItalic = 1055,
    kUnderline = 1056,
    kTransparent = 1057,
    kAutoSize = 1058,
    kFontZoom = 1059,
    kWordWrap = 1061,
    kCorner = 1063,
    kCentre = 1064,
};

// The sheet is asked anew on each call, so a handle fetched before a tab change still names the
// earlier page. Fetch the page again after switching.
HWND currentPage(HWND sheet)
{
    return reinterpret_cast<HWND>(SendMessage(sheet, appfw::PSM_GETCURRENTPAGEHWND, 0, 0));
}

// Selects the zero-based tab and then asks the sheet which page is current, so the returned handle
// is the page the sheet really shows. A refused switch is recorded as a failure, but the test goes
// on with whatever page is current.
HWND showTab(HWND sheet, int index)
{
    EXPECT_TRUE(SendMessage(sheet, appfw::PSM_SETCURSEL, static_cast<WPARAM>(index), 0));
    return currentPage(sheet);
}

// Finds the index by comparing the current page's window with the window the sheet reports for
// each index from 0 to 7. The first match wins, and -1 means that none of the eight matched.
int currentTab(HWND sheet)
{
    HWND page = currentPage(sheet);
    for (int i = 0; i < 8; ++i)
        if (reinterpret_cast<HWND>(SendMessage(sheet, appfw::PSM_INDEXTOPAGE, static_cast<WPARAM>(i), 0)) == page)
            return i;
    return -1;
}

// BM_CLICK makes the button behave as if clicked, so its parent gets the usual notification before
// this returns. It serves the page controls as well as the sheet's own OK, Cancel and Apply; after
// OK or Cancel the caller should not count on the sheet any more.
void press(HWND dialog, int id)
{
    SendDlgItemMessage(dialog, id, BM_CLICK, 0, 0);
}

bool enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

// IsWindowVisible also needs every parent window to be visible. A control on a page behind another
// tab therefore reads as hidden whatever its own state, so show its page before asking.
bool visible(HWND dialog, int id)
{
    return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE;
}

// A choice in a drop-down list as the user makes it.
void choose(HWND page, int id, int index)
{
    // CB_SETCURSEL changes the selection without notifying the parent. The CBN_SELCHANGE that a
    // user's choice would cause has to be sent by hand, and after the selection is set, since the
    // page can only read the new index then.
    SendDlgItemMessage(page, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessage(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

// Replaces the whole content in one step, so the page sees one finished text and not a series of
// keystrokes. Unlike choose, it sends no notification of its own and relies on the control to tell
// the page.
void type(HWND page, int id, const std::string& text)
{
    SetDlgItemText(page, id, text.c_str());
}

// Holds at most 255 characters and cuts off the rest, which is enough for numbers and short texts.
// LongTextPassesTheSheetWhole asks for the text length instead.
std::string textOf(HWND dialog, int id)
{
    char buffer[256] = {};
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return buffer;
}

// Clicks the middle of the button with the mouse rather than sending its command, so the bar's own
// toggling takes part in the test. A failed assertion leaves only this helper, not the calling
// test.
void pressToolButton(HWND page, int command)
{
    HWND bar = GetDlgItem(page, 0xE800);
    ASSERT_NE(bar, nullptr);
    RECT r {};
    // TB_GETITEMRECT takes a button index, not a command id: kUnderline gives 1056 - 1054 = 2, the
    // third button.
    ASSERT_TRUE(SendMessage(bar, TB_GETITEMRECT, static_cast<WPARAM>(command - kBold), reinterpret_cast<LPARAM>(&r)));
    harness::click(bar, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    harness::pumpPending();
}

// Gives null when the window's wrapper is of another class, so a caller that is not sure of the
// control must check before reading the members.
CkStaticRect* swatch(HWND page, int id)
{
    return dynamic_cast<CkStaticRect*>(appfw::Window::fromHandle(GetDlgItem(page, id)));
}

// Reads the titles from the tab control itself, in display order, so a comparison with the result
// checks the order and number of the tabs as well as their words.
std::vector<std::string> tabTitles(HWND sheet)
{
    std::vector<std::string> out;
    const auto n = static_cast<int>(SendDlgItemMessage(sheet, appfw::IDC_SHEET_TABS, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char buffer[128] = {};
        TCITEM item {};
        item.mask = TCIF_TEXT;
        // The control copies the title into memory that the caller supplies, so both the pointer
        // and its size must be set before the message goes out.
        item.pszText = buffer;
        item.cchTextMax = sizeof buffer;
        SendDlgItemMessage(
            sheet, appfw::IDC_SHEET_TABS, TCM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        out.push_back(buffer);
    }
    return out;
}

// Loads the string from the module that contains _InitKsOvrDLL, because the sheet's strings are
// that module's resources and not the test program's. An id without a string gives an empty text.
std::string text(UINT id)
{
    char buffer[256] = {};
    LoadString(vtsysModuleFromAddress(reinterpret_cast<const void*>(&_InitKsOvrDLL)), id, buffer, sizeof buffer);
    return buffer;
}

// Everything a page can change on an object.
struct Fields {
    // A snapshot by value, so it stays as it was while the sheet changes the object. Fields that a
    // class does not have keep these defaults in each snapshot and so compare equal.
    COLORREF pen = 0, brush = 0, textColour = 0;
    int penStyle = 0, penWidth = 0, rectStyle = 0, start = 0, end = 0;
    BOOL zoom = FALSE, closed = FALSE;
    // Zeroed because the tests compare fonts with memcmp. For objects without text both sides then
    // hold the same bytes.
    LOGFONT font {};
    int wrap = 0, centred = 0, autosize = 0;
    std::string text;

    static Fields of(CkGraphObj* obj)
    {
        Fields f;
        f.pen = obj->GetPenColor();
        f.brush = obj->GetBrushColor();
        f.penStyle = obj->GetPenStyle();
        f.penWidth = obj->GetPenWidth();
        f.rectStyle = obj->GetRectStyle();
        // Ending 0 is the start of the line and ending 1 its end.
        f.start = obj->GetLineEnding(0);
        f.end = obj->GetLineEnding(1);
        f.zoom = obj->GetZoomFlag();
        if (auto* poly = dynamic_cast<CkGraphObjPoly*>(obj))
            f.closed = poly->GetConnect();
        if (auto* t = dynamic_cast<CkGraphObjText*>(obj)) {
            f.textColour = t->GetTextColor();
            t->GetLogfont(f.font);
            f.wrap = t->GetBoolParam(BP_WORDWRAP);
            f.centred = t->GetBoolParam(BP_CENTERED);
            f.autosize = t->GetBoolParam(BP_AUTOSIZE);
            f.text = t->GetText();
        }
        return f;
    }
};

// Each test hands run a function that plays the user while the sheet is open. That function has to
// finish by pressing OK or Cancel, and what the sheet did to the object is checked inside it or
// after run returns.
class SheetTest : public OverlayTest {
protected:
    // The colour answer stays installed after the test that set it, and a test may also leave a
    // dialog responder behind. Both are removed here, before the base class takes the overlay
    // down, so that no later test meets them.
    void TearDown() override
    {
        harness::setDialogResponder(nullptr);
        harness::setColorDialogResponder(nullptr);
        OverlayTest::TearDown();
    }

    // Opens obj's sheet (as a double click does) and drives it.
    void run(CkGraphObj* obj, const std::function<void(HWND)>& drive, int page = -1)
    {
        // Most checks sit inside drive, so a sheet that never opened would let a test pass without
        // checking anything. This flag turns that case into a failure.
        bool shown = false;
        harness::setDialogResponder([&](HWND sheet) {
            shown = true;
            drive(sheet);
        });
        // The responder refers to local variables, so it must be installed before this call and
        // removed right after it. The default page of -1 names no page and leaves the choice of
        // tab to the sheet.
        obj->EditProperties(page);
        harness::setDialogResponder(nullptr);
        EXPECT_TRUE(shown) << "the sheet opened";
    }

    // The colour dialog answers with `colour`.
    static void answerColour(COLORREF colour)
    {
        // The colour is captured by value because the responder outlives this call. A later call
        // replaces the earlier answer, so a test can give one colour for the line button and then
        // another for the fill button.
        harness::setColorDialogResponder(
            [colour](const harness::ShownColorDialog&, COLORREF& c, std::array<COLORREF, 16>&) {
                c = colour;
                return true;
            });
    }

    // Pen and brush get clearly different colours, so a page that mixed up the two would be
    // noticed.
    CkGraphObjRect* rect()
    {
        auto* r = add<CkGraphObjRect>(CPoint(10, 10), CSize(40, 30));
        r->SetPenColor(RGB(10, 20, 30));
        r->SetBrushColor(RGB(200, 210, 220));
        return r;
    }
    CkGraphObjText* textBox()
    {
        auto* t = add<CkGraphObjText>(CPoint(10, 10), CSize(80, 40));
        t->SetText("cells", TRUE);
        t->SetTextColor(RGB(0, 0, 200));
        // The page shows weights as bold (700) or normal (400).
        LOGFONT lf {};
        t->GetLogfont(lf);
        // Without this an untouched font page could change the object: a weight of 600 would come
        // back as 700, and one of 300 as 400. Starting from one of the two weights keeps the
        // before and after comparisons exact.
        lf.lfWeight = lf.lfWeight > 400 ? 700 : 400;
        t->SetLogfont(lf);
        // Drops the notifications caused by the set-up, so a test sees only those of its own
        // actions.
        notes().clear();
        return t;
    }
    // Three points are enough for a polygon that can be open or closed. The rectStyle values are
    // those the radio buttons stand for: 0 outline, 1 outline and fill, 2 fill only.
    CkGraphObjPoly* polygon(BOOL closed, int rectStyle)
    {
        auto* p = static_cast<CkGraphObjPoly*>(m_overlay->CreateObj(RUNTIME_CLASS(CkGraphObjPoly), 0, FALSE));
        m_overlay->AddObj(p);
        const POINT pts[] = {{10, 10}, {60, 10}, {60, 40}};
        p->AddPointArray(pts, 3, FALSE);
        p->SetConnect(closed);
        p->SetRectStyle(rectStyle);
        notes().clear();
        return p;
    }
};

} // namespace

TEST_F(SheetTest, EachClassShowsItsTabsWithTheColourPageLast)
{
    struct Case {
        // The titles are string ids in tab order. The expected words come from the same resources
        // as the sheet's, so the test does not depend on the wording.
        const CRuntimeClass* cls;
        std::vector<UINT> titles;
    };
    const Case cases[] = {
        {RUNTIME_CLASS(CkGraphObjRect), {1304, 1302}},
        {RUNTIME_CLASS(CkGraphObjRRect), {1305, 1302}},
        {RUNTIME_CLASS(CkGraphObjEllipse), {1306, 1302}},
        {RUNTIME_CLASS(CkGraphObjLine), {1303, 1302}},
        {RUNTIME_CLASS(CkGraphObjCircle2Point), {1308, 1302}},
        {RUNTIME_CLASS(CkGraphObjPoly), {1307, 1302}},
        {RUNTIME_CLASS(CkGraphObjText), {1309, 1310, 1302}},
        {RUNTIME_CLASS(CkGraphObjPoint), {1302}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls->name);
        CkGraphObj* obj = m_overlay->CreateObj(c.cls, 0, FALSE);
        m_overlay->AddObj(obj);
        std::vector<std::string> expected;
        for (UINT id : c.titles)
            expected.push_back(text(id));
        std::string caption;
        run(obj, [&](HWND sheet) {
            EXPECT_EQ(tabTitles(sheet), expected);
            char buffer[256] = {};
            GetWindowText(sheet, buffer, sizeof buffer);
            // The caption is copied out while the sheet exists, because its window can no longer
            // be asked once run has returned.
            caption = buffer;
            press(sheet, IDCANCEL);
        });
        EXPECT_EQ(caption, text(1301));
    }
}

TEST_F(SheetTest, NoSheetWithoutTheEditFlagOrAnOwner)
{
    CkGraphObjRect* r = rect();
    r->ModifyStyle(GOS_EDITPROPS, 0);
    // Empties the record of shown dialogs, so the final check covers just the two attempts below.
    harness::clearShownDialogs();
    harness::setDialogResponder([](HWND) { ADD_FAILURE() << "no sheet may open"; });
    r->EditProperties(-1);
    // This object has the edit flag but was never added to an overlay, so only the missing owner
    // can keep the sheet shut. The rectangle above is the opposite case: it has an owner but no
    // flag.
    CkGraphObjRect loose;
    loose.ModifyStyle(0, GOS_EDITPROPS);
    loose.EditProperties(0);
    EXPECT_TRUE(harness::shownDialogs().empty());
}

// One change on one page, then Apply: exactly that field of the object
// changed, whatever the other pages (all of them created first) apply.
TEST_F(SheetTest, ApplyChangesExactlyTheFieldThatWasEdited)
{
    struct Case {
        const char* what;
        int kind; // 0 rectangle, 1 line, 2 text box
        int tab;
        // edit acts on the page as the user would, and expect makes the same change on a snapshot
        // taken beforehand. Together they say which fields may differ; the others compared must
        // stay equal.
        std::function<void(HWND page)> edit;
        std::function<void(Fields&)> expect;
    };
    const Case cases[] = {
        {"pen style", 0, 0, [](HWND p) { choose(p, kStyle, 2); },
            [](Fields& f) {
                // The index in the style list equals the GDI pen style, so entry 2 is PS_DOT.
                // Styles other than solid also force the width to 1, hence the second field.
                f.penStyle = PS_DOT;
                f.penWidth = 1;
            }},
        {"pen width", 0, 0, [](HWND p) { type(p, kWidth, "7"); }, [](Fields& f) { f.penWidth = 7; }},
        {"fill only", 0, 0, [](HWND p) { press(p, kRadioFill); }, [](Fields& f) { f.rectStyle = 2; }},
        {"outline only", 0, 0,
            [](HWND p) {
                // Goes through another choice first, so that pressing Outline is a real change
                // even if the rectangle already starts as an outline.
                press(p, kRadioBoth);
                press(p, kRadioOutline);
            },
            [](Fields& f) { f.rectStyle = 0; }},
        {"scale with image", 0, 0, [](HWND p) { press(p, kLineZoom); }, [](Fields& f) { f.zoom = !f.zoom; }},
        {"line colour", 0, 1,
            [](HWND p) {
                // The answer must be in place before the button is pressed, because the press
                // opens the colour dialog and gets its result at once.
                answerColour(RGB(255, 0, 0));
                press(p, kLineButton);
            },
            [](Fields& f) { f.pen = RGB(255, 0, 0); }},
        {"fill colour", 0, 1,
            [](HWND p) {
                answerColour(RGB(0, 128, 0));
                press(p, kFillButton);
            },
            [](Fields& f) { f.brush = RGB(0, 128, 0); }},
        {"start ending", 1, 0, [](HWND p) { choose(p, kStart, GLE_CIRCLE); }, [](Fields& f) { f.start = GLE_CIRCLE; }},
        {"end ending", 1, 0, [](HWND p) { choose(p, kEnd, GLE_BAR); }, [](Fields& f) { f.end = GLE_BAR; }},
        {"text colour", 2, 2,
            [](HWND p) {
                answerColour(RGB(1, 2, 3));
                press(p, kTextButton);
            },
            [](Fields& f) { f.textColour = RGB(1, 2, 3); }},
        {"bold", 2, 1, [](HWND p) { pressToolButton(p, kBold); }, [](Fields& f) { f.font.lfWeight = 700; }},
        {"italic", 2, 1, [](HWND p) { pressToolButton(p, kItalic); }, [](Fields& f) { f.font.lfItalic = 1; }},
        {"underline", 2, 1, [](HWND p) { pressToolButton(p, kUnderline); }, [](Fields& f) { f.font.lfUnderline = 1; }},
        {"size from the list", 2, 1, [](HWND p) { choose(p, kSize, 15); }, [](Fields& f) { f.font.lfHeight = 72; }},
        {"size typed", 2, 1,
            [](HWND p) {
                SetDlgItemText(p, kSize, "30");
                // The page takes a typed size when the box loses the focus. Setting the text moves
                // no focus, so the notification is sent by hand.
                SendMessage(p, WM_COMMAND, MAKEWPARAM(kSize, CBN_KILLFOCUS), 0);
            },
            [](Fields& f) { f.font.lfHeight = 30; }},
        {"centred", 2, 1, [](HWND p) { press(p, kCentre); }, [](Fields& f) { f.centred = 1; }},
        {"word wrap off", 2, 1, [](HWND p) { press(p, kWordWrap); }, [](Fields& f) { f.wrap = 0; }},
        {"transparent off", 2, 1, [](HWND p) { press(p, kTransparent); }, [](Fields& f) { f.rectStyle = 2; }},
        {"text", 2, 0, [](HWND p) { type(p, kTextEdit, "nuclei"); }, [](Fields& f) { f.text = "nuclei"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CkGraphObj* obj = nullptr;
        if (c.kind == 0) {
            obj = rect();
        } else if (c.kind == 1) {
            obj = add<CkGraphObjLine>(CPoint(5, 5));
            obj->MoveHandleTo(2, CPoint(50, 30), FALSE, FALSE);
        } else {
            auto* t = textBox();
            // The text box starts from the opposite of what the cases set: transparent, 12 high,
            // weight 400, wrapping. Each edit then makes a real difference, for example 400 to 700
            // for bold or wrap 1 to 0.
            t->SetRectStyle(3); // transparent
            LOGFONT lf {};
            t->GetLogfont(lf);
            lf.lfHeight = 12;
            lf.lfWeight = 400;
            t->SetLogfont(lf);
            t->SetBoolParam(BP_WORDWRAP, 1);
            obj = t;
        }
        // Taken after the set-up and before the sheet opens, so it holds the untouched values, and
        // only the case's own change is laid over them.
        Fields expected = Fields::of(obj);
        c.expect(expected);
        Fields after;
        run(obj, [&](HWND sheet) {
            const int pages
                = static_cast<int>(SendDlgItemMessage(sheet, appfw::IDC_SHEET_TABS, TCM_GETITEMCOUNT, 0, 0));
            // Visiting all tabs makes each page load its own values before the edit. A page that
            // wrote back an outdated value on Apply would then show up as a second changed field.
            for (int i = pages - 1; i >= 0; --i)
                showTab(sheet, i);
            c.edit(showTab(sheet, c.tab));
            if (c.kind == 2 && c.tab == 0) {
                // Typing marks the text page only for set-as-default: OK applies it.
                press(sheet, IDOK);
                return;
            }
            EXPECT_TRUE(enabled(sheet, appfw::IDC_SHEET_APPLY)) << "a change enables Apply";
            press(sheet, appfw::IDC_SHEET_APPLY);
            // Read while the sheet is still open, so the values are the work of Apply and not of
            // closing the sheet.
            after = Fields::of(obj);
            press(sheet, IDCANCEL);
        });
        // The text case closes with OK inside the function, so its result can only be read here,
        // after the sheet has finished.
        if (c.kind == 2 && c.tab == 0)
            after = Fields::of(obj);
        EXPECT_EQ(after.pen, expected.pen);
        EXPECT_EQ(after.brush, expected.brush);
        EXPECT_EQ(after.textColour, expected.textColour);
        EXPECT_EQ(after.penStyle, expected.penStyle);
        EXPECT_EQ(after.penWidth, expected.penWidth);
        EXPECT_EQ(after.rectStyle, expected.rectStyle);
        EXPECT_EQ(after.start, expected.start);
        EXPECT_EQ(after.end, expected.end);
        EXPECT_EQ(after.zoom, expected.zoom);
        // Compares the whole structure, including the face name's bytes behind its terminator.
        // That works because both fonts were read from the object into zeroed structures.
        EXPECT_EQ(std::memcmp(&after.font, &expected.font, sizeof after.font), 0)
            << "height " << after.font.lfHeight << " weight " << after.font.lfWeight;
        EXPECT_EQ(after.wrap, expected.wrap);
        EXPECT_EQ(after.centred, expected.centred);
        EXPECT_EQ(after.autosize, expected.autosize);
        EXPECT_EQ(after.text, expected.text);
        m_overlay->RemoveObj(obj);
    }
}

TEST_F(SheetTest, OkOnAnUnchangedSheetKeepsEveryField)
{
    // The two polygons cover both shapes of the line page: a closed one with fill only, and an
    // open one with just an outline.
    CkGraphObj* objects[] = {rect(), textBox(), polygon(TRUE, 2), polygon(FALSE, 0)};
    for (CkGraphObj* obj : objects) {
        SCOPED_TRACE(obj->GetRuntimeClass()->name);
        // A width of 4 differs from the class default of 1, so a page that wrote back defaults
        // instead of the object's values would fail the test.
        obj->SetPenWidth(4);
        const Fields before = Fields::of(obj);
        run(obj, [&](HWND sheet) {
            // Shows page 0 in any case, and pages 1 and 2 only where the sheet reports a page for
            // the index, as the classes here have two or three tabs.
            for (int i = 0; i < 3; ++i)
                if (SendMessage(sheet, appfw::PSM_INDEXTOPAGE, static_cast<WPARAM>(i), 0) || i == 0)
                    SendMessage(sheet, appfw::PSM_SETCURSEL, static_cast<WPARAM>(i), 0);
            press(sheet, IDOK);
        });
        const Fields after = Fields::of(obj);
        EXPECT_EQ(after.pen, before.pen);
        EXPECT_EQ(after.brush, before.brush);
        EXPECT_EQ(after.penWidth, before.penWidth);
        EXPECT_EQ(after.rectStyle, before.rectStyle);
        EXPECT_EQ(after.closed, before.closed);
        EXPECT_EQ(after.start, before.start);
        EXPECT_EQ(after.end, before.end);
        EXPECT_EQ(after.text, before.text);
        EXPECT_EQ(after.wrap, before.wrap);
        EXPECT_EQ(std::memcmp(&after.font, &before.font, sizeof after.font), 0);
    }
}

TEST_F(SheetTest, ColourPageOffersOnlyTheColoursOfTheClass)
{
    // A rectangle: line and fill; its text button and swatch are off and empty.
    run(rect(), [&](HWND sheet) {
        // The colour page comes last, so its index depends on the class: 1 for a rectangle with
        // two tabs, 2 for a text box with three.
        HWND page = showTab(sheet, 1);
        EXPECT_TRUE(enabled(page, kLineButton));
        EXPECT_TRUE(enabled(page, kFillButton));
        EXPECT_FALSE(enabled(page, kTextButton));
        ASSERT_NE(swatch(page, kTextSwatch), nullptr);
        EXPECT_EQ(swatch(page, kTextSwatch)->m_nStyle, CkStaticRect::STYLE_NOTHING);
        EXPECT_EQ(swatch(page, kLineSwatch)->m_nStyle, CkStaticRect::STYLE_RECT);
        EXPECT_EQ(swatch(page, kLineSwatch)->m_rgbFill, RGB(10, 20, 30));
        EXPECT_EQ(swatch(page, kLineSwatch)->m_nPenWidth, 0) << "a plain colour field";
        EXPECT_EQ(swatch(page, kFillSwatch)->m_rgbFill, RGB(200, 210, 220));
        press(sheet, IDCANCEL);
    });
    // A text box: colour flags 6, fill and text.
    run(textBox(), [&](HWND sheet) {
        HWND page = showTab(sheet, 2);
        EXPECT_FALSE(enabled(page, kLineButton));
        EXPECT_TRUE(enabled(page, kFillButton));
        EXPECT_TRUE(enabled(page, kTextButton));
        EXPECT_EQ(swatch(page, kLineSwatch)->m_nStyle, CkStaticRect::STYLE_NOTHING);
        EXPECT_EQ(swatch(page, kTextSwatch)->m_rgbFill, RGB(0, 0, 200));
        press(sheet, IDCANCEL);
    });
}

// Colours chosen on one page must reach another page of the same sheet before anything is applied.
// The line page is therefore looked at after both choices, and the sheet is then cancelled.
TEST_F(SheetTest, ChosenLineColourShowsOnTheLinePageSwatches)
{
    run(rect(), [&](HWND sheet) {
        HWND colour = showTab(sheet, 1);
        answerColour(RGB(0, 0, 255));
        press(colour, kLineButton);
        answerColour(RGB(255, 255, 0));
        press(colour, kFillButton);
        HWND line = showTab(sheet, 0);
        // The three swatches preview the fill choices: 1024 shows the line colour without a fill,
        // 1025 shows both colours, and 1026 shows the fill colour with a pen width of 0.
        EXPECT_EQ(swatch(line, 1024)->m_rgbPen, RGB(0, 0, 255));
        EXPECT_FALSE(swatch(line, 1024)->m_bFill);
        EXPECT_EQ(swatch(line, 1025)->m_rgbPen, RGB(0, 0, 255));
        EXPECT_EQ(swatch(line, 1025)->m_rgbFill, RGB(255, 255, 0));
        EXPECT_EQ(swatch(line, 1026)->m_rgbFill, RGB(255, 255, 0));
        EXPECT_EQ(swatch(line, 1026)->m_nPenWidth, 0);
        press(sheet, IDCANCEL);
    });
}

TEST_F(SheetTest, OpeningAClosedPolygonShowsEndPointsAndTurnsFillOnlyIntoOutlineAndFill)
{
    CkGraphObjPoly* poly = polygon(TRUE, 2);
    run(poly, [&](HWND sheet) {
        HWND line = currentPage(sheet);
        EXPECT_TRUE(visible(line, kClosed));
        EXPECT_TRUE(visible(line, kFillGroup));
        EXPECT_FALSE(visible(line, kEndsGroup));
        EXPECT_EQ(IsDlgButtonChecked(line, kRadioFill), BST_CHECKED);
        // Looking at the colour page while the polygon is still closed gives the starting state.
        // It also means the later check covers a page that already exists and has to follow the
        // change.
        HWND colour = showTab(sheet, 1);
        EXPECT_TRUE(enabled(colour, kFillButton));
        // Back to the line page before the click, since the visibility checks that follow only
        // mean something on the page in front.
        line = showTab(sheet, 0);
        press(line, kClosed);
        EXPECT_FALSE(visible(line, kFillGroup));
        EXPECT_TRUE(visible(line, kEndsGroup));
        EXPECT_TRUE(visible(line, kStart));
        EXPECT_EQ(IsDlgButtonChecked(line, kRadioOutline), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(line, kRadioFill), BST_UNCHECKED);
        colour = showTab(sheet, 1);
        EXPECT_FALSE(enabled(colour, kFillButton)) << "an open polygon has no fill colour";
        press(sheet, IDOK);
    });
    EXPECT_FALSE(poly->GetConnect());
    // The page shows Outline for an open polygon, but the object stores 1, outline and fill, in
    // place of its former 2.
    EXPECT_EQ(poly->GetRectStyle(), 1);
}

TEST_F(SheetTest, LineAndBoxPagesShowTheirOwnGroups)
{
    CkGraphObjLine* line = add<CkGraphObjLine>(CPoint(5, 5));
    run(line, [&](HWND sheet) {
        HWND page = currentPage(sheet);
        EXPECT_FALSE(visible(page, kClosed));
        EXPECT_TRUE(visible(page, kEndsGroup));
        EXPECT_FALSE(visible(page, kFillGroup));
        // One picture per ending kind the objects know (GLE_NONE ... GLE_LONGBAR).
        EXPECT_EQ(SendDlgItemMessage(page, kStart, CB_GETCOUNT, 0, 0), 8);
        EXPECT_EQ(SendDlgItemMessage(page, kEnd, CB_GETCOUNT, 0, 0), 8);
        // The list index equals the object's ending value, which is why the tests can choose an
        // ending by its GLE constant.
        EXPECT_EQ(SendDlgItemMessage(page, kStart, CB_GETCURSEL, 0, 0), line->GetLineEnding(0));
        EXPECT_EQ(SendDlgItemMessage(page, kStyle, CB_GETCOUNT, 0, 0), 5);
        press(sheet, IDCANCEL);
    });
    run(rect(), [&](HWND sheet) {
        HWND page = currentPage(sheet);
        EXPECT_FALSE(visible(page, kClosed));
        EXPECT_FALSE(visible(page, kEndsGroup));
        EXPECT_TRUE(visible(page, kFillGroup));
        press(sheet, IDCANCEL);
    });
}

TEST_F(SheetTest, DashedStyleForcesWidthOneAndLocksTheWidth)
{
    CkGraphObjRect* r = rect();
    // A width other than 1 is needed here, or the forced change to 1 could not be seen.
    r->SetPenWidth(3);
    run(r, [&](HWND sheet) {
        HWND page = currentPage(sheet);
        EXPECT_EQ(textOf(page, kWidth), "3");
        EXPECT_TRUE(enabled(page, kWidth));
        choose(page, kStyle, 1);
        EXPECT_EQ(textOf(page, kWidth), "1");
        EXPECT_FALSE(enabled(page, kWidth));
        EXPECT_FALSE(enabled(page, kSpin));
        choose(page, kStyle, 0);
        EXPECT_TRUE(enabled(page, kWidth));
        EXPECT_TRUE(enabled(page, kSpin));
        // Entry 3 is PS_DASHDOT. Ending on a style that is not solid lets OK show that style and
        // forced width both reach the object.
        choose(page, kStyle, 3);
        press(sheet, IDOK);
    });
    EXPECT_EQ(r->GetPenStyle(), PS_DASHDOT);
    EXPECT_EQ(r->GetPenWidth(), 1);
}

// What is not a width 1-99 (letters, 0, too large, nothing) puts the
// object's own width back: not the class default's (1), nor what was typed before.
TEST_F(SheetTest, WidthThatIsNoWidthPutsTheObjectsWidthBack)
{
    // 0 and 100 lie just outside the range. "5x" must be refused as a whole and not read as 5.
    const char* bad[] = {"abc", "0", "100", "4000000", "", "-2", "5x"};
    for (const char* typed : bad) {
        SCOPED_TRACE(typed);
        CkGraphObjRect* r = rect();
        r->SetPenWidth(4);
        std::string shown;
        run(r, [&](HWND sheet) {
            HWND page = currentPage(sheet);
            type(page, kWidth, "9");
            type(page, kWidth, typed);
            // Read before OK and without any change of focus, so the width box has to correct
            // itself as soon as the bad text arrives.
            shown = textOf(page, kWidth);
            press(sheet, IDOK);
        });
        EXPECT_EQ(shown, "4");
        EXPECT_EQ(r->GetPenWidth(), 4);
        m_overlay->RemoveObj(r);
    }
}

TEST_F(SheetTest, FontSizeThatIsNoSizePutsTheCurrentHeightBack)
{
    const char* bad[] = {"abc", "0", "-3", "5000", "", "12pt"};
    for (const char* typed : bad) {
        SCOPED_TRACE(typed);
        CkGraphObjText* t = textBox();
        LOGFONT lf {};
        t->GetLogfont(lf);
        lf.lfHeight = 14;
        t->SetLogfont(lf);
        std::string shown;
        run(t, [&](HWND sheet) {
            HWND page = showTab(sheet, 1);
            SetDlgItemText(page, kSize, typed);
            // The size box is judged when it loses the focus, while the width box reacts to the
            // text itself. Without this message the bad text would simply stay.
            SendMessage(page, WM_COMMAND, MAKEWPARAM(kSize, CBN_KILLFOCUS), 0);
            shown = textOf(page, kSize);
            press(sheet, IDOK);
        });
        EXPECT_EQ(shown, "14");
        t->GetLogfont(lf);
        EXPECT_EQ(lf.lfHeight, 14);
        m_overlay->RemoveObj(t);
    }
}

TEST_F(SheetTest, FontPageShowsTheObjectsSettingsAndAutoSizeLocksLayout)
{
    CkGraphObjText* t = textBox();
    LOGFONT lf {};
    t->GetLogfont(lf);
    lf.lfHeight = 18;
    // 600 is neither of the two weights the page knows. It has to show as bold and, once OK is
    // pressed, be stored as 700.
    lf.lfWeight = 600;
    lf.lfItalic = 1;
    t->SetLogfont(lf);
    t->SetBoolParam(BP_CENTERED, 1);
    t->SetRectStyle(2);
    run(t, [&](HWND sheet) {
        HWND page = showTab(sheet, 1);
        HWND bar = GetDlgItem(page, 0xE800);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(SendMessage(bar, TB_ISBUTTONCHECKED, kBold, 0)) << "weight above 400 is bold";
        EXPECT_TRUE(SendMessage(bar, TB_ISBUTTONCHECKED, kItalic, 0));
        EXPECT_FALSE(SendMessage(bar, TB_ISBUTTONCHECKED, kUnderline, 0));
        EXPECT_EQ(textOf(page, kSize), "18");
        EXPECT_EQ(IsDlgButtonChecked(page, kCentre), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(page, kTransparent), BST_UNCHECKED);
        // The bar sits where the hidden marker is.
        RECT marker {}, barRect {};
        // Both rectangles are in screen coordinates and can be compared directly. The bar's window
        // starts one border further out, so that its inside lines up with the marker.
        GetWindowRect(GetDlgItem(page, 1053), &marker);
        GetWindowRect(bar, &barRect);
        EXPECT_EQ(barRect.left + CkGraphFontBar::kBorder, marker.left);
        EXPECT_EQ(barRect.top + CkGraphFontBar::kBorder, marker.top);
        // Switching on auto size must both clear and lock the layout choices. Centring was set on
        // the object beforehand, so its clearing is visible here and again in the stored value
        // after OK.
        press(page, kAutoSize);
        EXPECT_FALSE(enabled(page, kWordWrap));
        EXPECT_FALSE(enabled(page, kCorner));
        EXPECT_EQ(IsDlgButtonChecked(page, kCentre), BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(page, kCorner), BST_UNCHECKED);
        press(sheet, IDOK);
    });
    t->GetLogfont(lf);
    EXPECT_EQ(lf.lfWeight, 700) << "bold is 700";
    EXPECT_EQ(t->GetBoolParam(BP_AUTOSIZE), 1);
    EXPECT_EQ(t->GetBoolParam(BP_WORDWRAP), 0);
    EXPECT_EQ(t->GetBoolParam(BP_CENTERED), 0);
    EXPECT_EQ(t->GetRectStyle(), 2) << "a filled text box stays filled";
}

TEST_F(SheetTest, TextPageChangesTheTextAtOnceAndCancelPutsItBack)
{
    CkGraphObjText* t = textBox();
    run(t, [&](HWND sheet) {
        HWND page = currentPage(sheet);
        EXPECT_EQ(textOf(page, kTextEdit), "cells");
        type(page, kTextEdit, "nuclei");
        EXPECT_EQ(t->GetText(), "nuclei") << "typing changes the object at once";
        // Only the latest notification is looked at, as the one caused by the typing just done.
        EXPECT_EQ(codes().back(), static_cast<UINT>(OVN_TEXTTYPING));
        EXPECT_FALSE(enabled(sheet, appfw::IDC_SHEET_APPLY)) << "typing alone does not mark the page";
        press(sheet, IDCANCEL);
    });
    EXPECT_EQ(t->GetText(), "cells");

    notes().clear();
    run(t, [&](HWND sheet) {
        type(currentPage(sheet), kTextEdit, "nuclei");
        // Cleared between typing and OK, so a final text notification found later can only come
        // from closing the sheet.
        notes().clear();
        press(sheet, IDOK);
    });
    EXPECT_EQ(t->GetText(), "nuclei");
    bool final = false;
    // Searches all notifications, because OK may send others before or after the final one. The
    // object is compared too, so another object's final text would not count.
    for (const Note& n : notes())
        final = final || (n.code == OVN_TEXTFINAL && n.obj == t);
    EXPECT_TRUE(final) << "OK sends the final text";
}

TEST_F(SheetTest, LongTextPassesTheSheetWhole)
{
    CkGraphObjText* t = textBox();
    std::string longText(100000, 'x');
    // Puts a line break at positions 99, 199 and so on up to 99999, which makes 1000 lines of 99
    // letters each.
    for (size_t i = 99; i < longText.size(); i += 100)
        longText[i] = '\n';
    t->SetText(longText.c_str(), TRUE);
    size_t shown = 0;
    run(t, [&](HWND sheet) {
        HWND page = currentPage(sheet);
        shown = static_cast<size_t>(GetWindowTextLength(GetDlgItem(page, kTextEdit)));
        // Position 100000 is the end of the text, so the empty selection there makes the
        // replacement below an append. This checks that the box still takes input beyond the
        // length it opened with.
        SendDlgItemMessage(page, kTextEdit, EM_SETSEL, 100000, 100000);
        SendDlgItemMessage(page, kTextEdit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("!"));
        press(sheet, IDOK);
    });
    EXPECT_EQ(shown, longText.size());
    EXPECT_EQ(t->GetText(), longText + "!");
}

TEST_F(SheetTest, SetAsDefaultMarksAtOnceButOnlyApplyMakesTheUserDefault)
{
    CkGraphObjRect* r = rect();
    CkGraphObj* model = m_overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjRect), 0);
    // Kept as a number and not read from the model later, so the comparison after Cancel uses the
    // value from before the sheet opened.
    const int modelWidth = model->GetPenWidth();
    ASSERT_FALSE(model->IsStyle(GOS_DEFAULTMARK));
    run(r, [&](HWND sheet) {
        HWND page = currentPage(sheet);
        type(page, kWidth, "7");
        press(page, kLineDefault);
        EXPECT_TRUE(m_overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjRect), 0)->IsStyle(GOS_DEFAULTMARK));
        HWND colour = showTab(sheet, 1);
        EXPECT_EQ(IsDlgButtonChecked(colour, kColorDefault), BST_CHECKED) << "one flag for all pages";
        press(sheet, IDCANCEL);
    });
    EXPECT_EQ(r->GetPenWidth(), 1);
    // The default is fetched again after each sheet, so the checks do not rest on the earlier
    // pointer still being the one in use.
    CkGraphObj* now = m_overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjRect), 0);
    EXPECT_TRUE(now->IsStyle(GOS_DEFAULTMARK)) << "the mark stays after Cancel";
    EXPECT_EQ(now->GetPenWidth(), modelWidth) << "the user default is not made by Cancel";

    notes().clear();
    run(r, [&](HWND sheet) {
        HWND page = showTab(sheet, 0);
        EXPECT_EQ(IsDlgButtonChecked(page, kLineDefault), BST_UNCHECKED) << "each sheet starts without the flag";
        type(page, kWidth, "7");
        press(page, kLineDefault);
        press(sheet, IDOK);
    });
    EXPECT_EQ(m_overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjRect), 0)->GetPenWidth(), 7);
    bool told = false;
    for (const Note& n : notes())
        told = told || n.code == OVN_USEASDEFAULT;
    EXPECT_TRUE(told);
    // Unchecking takes the mark away again.
    run(r, [&](HWND sheet) {
        HWND page = showTab(sheet, 0);
        // The flag starts unchecked in each sheet, so the first press sets it and the second
        // clears it. The mark left by the previous sheet must go at once, even though this sheet
        // is then cancelled.
        press(page, kLineDefault);
        press(page, kLineDefault);
        press(sheet, IDCANCEL);
    });
    EXPECT_FALSE(m_overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjRect), 0)->IsStyle(GOS_DEFAULTMARK));
}

TEST_F(SheetTest, SheetReopensWhereAndOnTheTabItWasClosed)
{
    CkGraphObjRect* r = rect();
    POINT first {};
    run(r, [&](HWND sheet) {
        RECT w {};
        GetWindowRect(sheet, &w);
        first = {w.left, w.top};
        // SWP_NOSIZE makes the two zero sizes irrelevant, so the sheet only moves.
        SetWindowPos(sheet, nullptr, 333, 222, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        showTab(sheet, 1);
        press(sheet, IDOK);
    });
    // An overlay whose sheet has not been moved yet opens it at 200, 200.
    EXPECT_EQ(first.x, 200);
    EXPECT_EQ(first.y, 200);
    EXPECT_EQ(m_overlay->GetPropSheetPosition(), CPoint(333, 222));
    run(r, [&](HWND sheet) {
        RECT w {};
        GetWindowRect(sheet, &w);
        EXPECT_EQ(w.left, 333);
        EXPECT_EQ(w.top, 222);
        EXPECT_EQ(currentTab(sheet), 1);
        press(sheet, IDCANCEL);
    });
    // The tab is remembered per class, the place per overlay.
    CkGraphObjEllipse* e = add<CkGraphObjEllipse>(CPoint(0, 0), CSize(10, 10));
    run(e, [&](HWND sheet) {
        RECT w {};
        GetWindowRect(sheet, &w);
        EXPECT_EQ(w.left, 333);
        // The ellipse's sheet has not been open before, so it starts on its first tab although the
        // rectangle's was left on the second.
        EXPECT_EQ(currentTab(sheet), 0);
        press(sheet, IDCANCEL);
    });
    // A caller may name the opening page.
    run(
        e,
        [&](HWND sheet) {
            // The requested page wins over the remembered one, which for the ellipse is still tab
            // 0.
            EXPECT_EQ(currentTab(sheet), 1);
            press(sheet, IDCANCEL);
        },
        1);
}

TEST_F(SheetTest, ButtonsAreSpreadOverTheSheet)
{
    run(rect(), [&](HWND sheet) {
        RECT w {};
        GetWindowRect(sheet, &w);
        const int s = w.right - w.left;
        // The 90 pixels are a 30 pixel margin on each side and two gaps of 15. A 390 pixel wide
        // sheet gives buttons 100 wide at 30, 145 and 260, the last ending 30 before the right
        // edge. The division drops a remainder of up to two pixels.
        const int width = (s - 90) / 3;
        int x = 30;
        for (int id : {IDOK, IDCANCEL, appfw::IDC_SHEET_APPLY}) {
            RECT b {};
            GetWindowRect(GetDlgItem(sheet, id), &b);
            POINT at {b.left, b.top};
            // Window rectangles are in screen coordinates, while the expected positions count from
            // the left of the sheet's client area.
            ScreenToClient(sheet, &at);
            EXPECT_EQ(at.x, x) << id;
            EXPECT_EQ(b.right - b.left, width) << id;
            x += width + 15;
        }
        // The tab strip is as wide as the colour page's dialog window.
        HWND probe = CreateDialogParam(
            vtsysModuleFromAddress(reinterpret_cast<const void*>(&_InitKsOvrDLL)), MAKEINTRESOURCE(151), sheet,
            [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
        ASSERT_NE(probe, nullptr);
        RECT tabs {}, page {};
        GetWindowRect(GetDlgItem(sheet, appfw::IDC_SHEET_TABS), &tabs);
        GetWindowRect(probe, &page);
        // The probe exists just to be measured, so it is destroyed as soon as its rectangle is
        // known.
        DestroyWindow(probe);
        EXPECT_EQ(tabs.right - tabs.left, page.right - page.left);
        POINT tabLeft {tabs.left, tabs.top};
        ScreenToClient(sheet, &tabLeft);
        // The sheet is as wide as the page plus, on both sides, the tab strip's offset and one
        // edge. A page of 300 with an offset of 10 and an edge of 2 gives 324.
        EXPECT_EQ(s, (page.right - page.left) + 2 * (tabLeft.x + GetSystemMetrics(SM_CXEDGE))) << "sheet width";
        press(sheet, IDCANCEL);
    });
}

// Where users open the sheet: a double click with the select tool on the one
// selected object, the overlay's Properties command, and the end of a text
// box's creation (which opens on its text page).  With no or two objects
// selected the command opens nothing.
TEST_F(SheetTest, DoubleClickPropertiesCommandAndANewTextBoxOpenTheSheet)
{
    m_overlay->OnActivateView(TRUE);
    m_overlay->SetToolSelection();
    CkGraphObjRect* r = rect();
    m_overlay->Select(r, FALSE);
    int opened = 0;
    bool onTextPage = false;
    // One responder serves all the ways of opening and counts the sheets, so a step that must open
    // nothing shows as an unchanged count. run would not fit here, as it insists on a sheet each
    // time.
    harness::setDialogResponder([&](HWND sheet) {
        ++opened;
        onTextPage = GetDlgItem(currentPage(sheet), kTextEdit) != nullptr;
        press(sheet, IDCANCEL);
    });
    // The rectangle reaches from (10, 10) to (50, 40), so this point is its middle.
    EXPECT_TRUE(m_overlay->OnLButtonDblClk(MK_LBUTTON, CPoint(30, 25)));
    EXPECT_EQ(opened, 1) << "double click";
    m_overlay->EditProperties();
    EXPECT_EQ(opened, 2) << "Properties command";

    CkGraphObjRect* other = rect();
    m_overlay->Select(other, TRUE);
    ASSERT_EQ(m_overlay->GetSelList().size(), 2u);
    EXPECT_FALSE(m_overlay->EditProperties_OnUpdate());
    m_overlay->EditProperties();
    m_overlay->Select(nullptr, FALSE);
    m_overlay->EditProperties();
    EXPECT_EQ(opened, 2) << "no sheet for two or no selected objects";

    // The text tool: a drag makes the box, the release opens its text page.
    m_overlay->SetTool(RUNTIME_CLASS(CkGraphObjText), 0);
    // The drag starts well away from the two rectangles at the top left, so it begins on empty
    // ground.
    EXPECT_TRUE(m_overlay->OnLButtonDown(MK_LBUTTON, CPoint(100, 100)));
    EXPECT_TRUE(m_overlay->OnMouseMove(MK_LBUTTON, CPoint(160, 130)));
    EXPECT_TRUE(m_overlay->OnLButtonUp(0, CPoint(160, 130)));
    EXPECT_EQ(opened, 3) << "a new text box asks for its text";
    EXPECT_TRUE(onTextPage) << "the sheet opened on the text page";
    // The responder refers to this test's local variables and so has to go before they do.
    harness::setDialogResponder(nullptr);
}
