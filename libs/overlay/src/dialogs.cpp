// The page templates of the property sheet and the font page's tool bar.
//
// Pages are 160 dialog units wide (the sheet takes its width from the
// colour page) and 60 high, the font page 74: its captions need the room
// in the fonts the screen draws with.  Check boxes and labels are 9 units
// high, buttons 11 to 12.  Group boxes come after the controls inside
// them, so that they lie below them.
#include "prop_internal.h"

#include "kspfx/buttonedge.h"

#include <mutex>

namespace {

using namespace ksovr;

// Lays out the property pages as static tables and implements a small bar of three check buttons
// that paints itself. The tables are handed over once by registerPageTemplates. The bar's Create
// turns the glyph strings into an image list before it makes the window; from then on windowProc
// changes the checked and pressed state, and Paint shows it. ButtonRect is the one source of
// button geometry for painting, hit testing and TB_GETITEMRECT. Glyphs, commands and checked flags
// are matched by the same index, 0 to 2.
constexpr DWORD kPageStyle = WS_CHILD | WS_CAPTION | DS_CONTROL;
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kGroup = WS_VISIBLE | BS_GROUPBOX;
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kSwatch = WS_VISIBLE | SS_LEFT;
// Owner-drawn without CBS_HASSTRINGS: such a combo box keeps an item value per entry and no text,
// so the owner has to draw the entries from that value.
constexpr DWORD kImageCombo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED;
constexpr const char* kFont = "MS Shell Dlg";
constexpr int kPoints = 9;

const VtDlgItem kColorItems[] = {
    {IDC_COLOR_LINE_SWATCH, "STATIC", "", kSwatch, 0, 10, 13, 36, 10},
    {IDC_COLOR_LINE_BUTTON, "BUTTON", "Colour...", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 9, 26, 38, 12},
    {IDC_COLOR_FILL_SWATCH, "STATIC", "", kSwatch, 0, 62, 13, 36, 10},
    {IDC_COLOR_FILL_BUTTON, "BUTTON", "Colour...", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 61, 26, 38, 12},
    {IDC_COLOR_TEXT_SWATCH, "STATIC", "", kSwatch, 0, 114, 13, 36, 10},
    {IDC_COLOR_TEXT_BUTTON, "BUTTON", "Colour...", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 113, 26, 38, 12},
    {IDC_COLOR_DEFAULT, "BUTTON", "Set as default", kCheck, 0, 4, 47, 100, 9},
    // The frames come last: below the controls they surround, which they
    // would otherwise paint over.
    {-1, "BUTTON", "Line", kGroup, 0, 4, 2, 48, 40},
    {-1, "BUTTON", "Fill", kGroup, 0, 56, 2, 48, 40},
    {-1, "BUTTON", "Text", kGroup, 0, 108, 2, 48, 40},
};

// The order matters for the spin control: UDS_AUTOBUDDY takes the control just before it as its
// buddy, so it must directly follow the width edit. The end-point controls and the outline/fill
// controls share one area (x 98 to 156) and are both created visible, so one set has to be hidden
// for the other to be usable. WS_GROUP on the first radio button starts the group in which the
// three exclude each other.
const VtDlgItem kLineItems[] = {
    {-1, "STATIC", "Style:", kLabel, 0, 4, 4, 27, 9},
    {IDC_LINE_STYLE, "COMBOBOX", "", kImageCombo, 0, 32, 2, 62, 70},
    {-1, "STATIC", "Width:", kLabel, 0, 4, 18, 27, 9},
    {IDC_LINE_WIDTH, "EDIT", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 32, 16, 30, 12},
    {IDC_LINE_SPIN, UPDOWN_CLASS, "",
        WS_VISIBLE | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0, 62, 16, 9,
        12},
    {IDC_LINE_CLOSED, "BUTTON", "Connect the ends", kCheck, 0, 4, 30, 92, 9},
    {IDC_LINE_ZOOM, "BUTTON", "Scale with image", kCheck, 0, 4, 40, 92, 9},
    {IDC_LINE_DEFAULT, "BUTTON", "Set as default", kCheck, 0, 4, 50, 92, 9},
    {IDC_LINE_START_LABEL, "STATIC", "Start:", kLabel, 0, 102, 10, 50, 9},
    {IDC_LINE_START, "COMBOBOX", "", kImageCombo, 0, 102, 19, 50, 90},
    {IDC_LINE_END_LABEL, "STATIC", "End:", kLabel, 0, 102, 33, 50, 9},
    {IDC_LINE_END, "COMBOBOX", "", kImageCombo, 0, 102, 42, 50, 90},
    {IDC_LINE_RADIO_OUTLINE, "BUTTON", "", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 105, 12, 10, 10},
    {IDC_LINE_RADIO_BOTH, "BUTTON", "", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 122, 12, 10, 10},
    {IDC_LINE_RADIO_FILL, "BUTTON", "", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 139, 12, 10, 10},
    {IDC_LINE_SWATCH_OUTLINE, "STATIC", "", kSwatch, 0, 103, 26, 14, 24},
    {IDC_LINE_SWATCH_BOTH, "STATIC", "", kSwatch, 0, 120, 26, 14, 24},
    {IDC_LINE_SWATCH_FILL, "STATIC", "", kSwatch, 0, 137, 26, 14, 24},
    {IDC_LINE_ENDS_GROUP, "BUTTON", "End points", kGroup, 0, 98, 0, 58, 58},
    {IDC_LINE_FILL_GROUP, "BUTTON", "Outline / fill", kGroup, 0, 98, 0, 58, 58},
};

// CBS_HASSTRINGS keeps the face names in the owner-drawn list, which lets CBS_SORT order them by
// text without asking the owner to compare items. The "Toolbar Pos" label has no WS_VISIBLE, so
// its text does not show on the page.
const VtDlgItem kFontItems[] = {
    {IDC_FONT_FACE, "COMBOBOX", "",
        WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT | CBS_HASSTRINGS, 0, 4,
        2, 104, 90},
    {IDC_FONT_SIZE, "COMBOBOX", "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 0, 112, 2, 44, 90},
    {IDC_FONT_BARPOS, "STATIC", "Toolbar Pos", SS_LEFT, 0, 4, 17, 48, 14},
    {IDC_FONT_WORDWRAP, "BUTTON", "Word wrap", kCheck, 0, 58, 20, 60, 9},
    {IDC_FONT_CORNER, "BUTTON", "Corner", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 108, 43, 46, 9},
    {IDC_FONT_CENTRE, "BUTTON", "Centre", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 108, 54, 46, 9},
    {IDC_FONT_TRANSPARENT, "BUTTON", "Transparent", kCheck, 0, 4, 33, 98, 9},
    {IDC_FONT_AUTOSIZE, "BUTTON", "Auto size", kCheck, 0, 4, 43, 98, 9},
    {IDC_FONT_ZOOM, "BUTTON", "Scale with image", kCheck, 0, 4, 53, 98, 9},
    {IDC_FONT_DEFAULT, "BUTTON", "Set as default", kCheck, 0, 4, 63, 98, 9},
    {-1, "BUTTON", "Alignment", kGroup, 0, 104, 32, 52, 34},
};

// ES_WANTRETURN makes Enter start a new line in the edit instead of pressing the sheet's default
// button.
const VtDlgItem kTextItems[] = {
    {IDC_TEXT_EDIT, "EDIT", "",
        WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0, 4, 4, 152,
        52},
};

// Takes the array by reference, so the count follows the table when rows are added, and a plain
// pointer does not compile.
template<size_t N> constexpr int countOf(const VtDlgItem (&)[N])
{
    return static_cast<int>(N);
}

// The entries point at the item tables above. Both have static storage, so the addresses given out
// at registration stay valid while the module is loaded.
const VtDlgTemplate kPageTemplates[] = {
    {nullptr, IDD_OVR_PAGE_COLOR, "Colour", kPageStyle, 0, 0, 160, 60, kColorItems, countOf(kColorItems), kFont,
        kPoints},
    {nullptr, IDD_OVR_PAGE_LINE, "Line", kPageStyle, 0, 0, 160, 60, kLineItems, countOf(kLineItems), kFont, kPoints},
    {nullptr, IDD_OVR_PAGE_FONT, "Settings", kPageStyle, 0, 0, 160, 74, kFontItems, countOf(kFontItems), kFont,
        kPoints},
    {nullptr, IDD_OVR_PAGE_TEXT, "Text", kPageStyle, 0, 0, 160, 60, kTextItems, countOf(kTextItems), kFont, kPoints},
};

// ---- The tool bar's images (resource 101) ------------------------------------
//
// Three 16 x 15 glyphs, B, I and U, drawn as strokes so that they look the
// same whatever fonts are installed.  Each row is a string of 16 cells,
// '#' ink.

constexpr int kGlyphWidth = 16;
constexpr int kGlyphHeight = 15;
// Create reads 16 cells from each row, so a shorter string would be read past its end. The order
// of the glyphs must match kBarCommands.
const char* const kGlyphs[3][kGlyphHeight] = {
    {
        "                ",
        "                ",
        "    #######     ",
        "     ##   ##    ",
        "     ##   ##    ",
        "     ##   ##    ",
        "     ######     ",
        "     ##   ##    ",
        "     ##   ##    ",
        "     ##   ##    ",
        "     ##   ##    ",
        "    #######     ",
        "                ",
        "                ",
        "                ",
    },
    {
        "                ",
        "                ",
        "       ####     ",
        "        ##      ",
        "        ##      ",
        "       ##       ",
        "       ##       ",
        "       ##       ",
        "      ##        ",
        "      ##        ",
        "      ##        ",
        "     ####       ",
        "                ",
        "                ",
        "                ",
    },
    {
        "                ",
        "                ",
        "    ###  ###    ",
        "     #    #     ",
        "     #    #     ",
        "     #    #     ",
        "     #    #     ",
        "     #    #     ",
        "     #    #     ",
        "     #    #     ",
        "      ####      ",
        "                ",
        "    ########    ",
        "                ",
        "                ",
    },
};
// The position here is the button index: it selects the glyph, the checked flag and the rectangle
// of the same button.
const UINT kBarCommands[3] = {IDC_FONT_BOLD, IDC_FONT_ITALIC, IDC_FONT_UNDERLINE};

} // namespace

namespace ksovr {

// May be called repeatedly and from several threads: the first call registers the templates, and
// callers that arrive meanwhile wait until that is done.
void registerPageTemplates()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const VtDlgTemplate& t : kPageTemplates)
            vtsysRegisterDialogTemplate(ownModule(), &t);
    });
}

} // namespace ksovr

// ---- CkGraphFontBar ---------------------------------------------------------------

CkGraphFontBar::CkGraphFontBar() = default;
CkGraphFontBar::~CkGraphFontBar() = default;

// Returns FALSE if the bar already has a window or no parent is given. Each later failure empties
// the image list again, so a failed call leaves nothing behind and can be repeated.
BOOL CkGraphFontBar::Create(HWND parent, UINT barId)
{
    if (m_hwnd != nullptr || parent == nullptr)
        return FALSE;
    // The images first: a bar without them is refused.
    if (!m_images.Create(kGlyphWidth, kGlyphHeight, ILC_COLOR24 | ILC_MASK, 3, 0))
        return FALSE;
    // The strip is made compatible with the screen, not with the new memory DC: that DC still
    // holds its one-pixel monochrome bitmap, and a bitmap made from it would have no colours.
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP strip = CreateCompatibleBitmap(screen, 3 * kGlyphWidth, kGlyphHeight);
    ReleaseDC(nullptr, screen);
    // Either of the two may have failed alone, so each is tested before it is released.
    if (mem == nullptr || strip == nullptr) {
        if (strip != nullptr)
            DeleteObject(strip);
        if (mem != nullptr)
            DeleteDC(mem);
        m_images.DeleteImageList();
        return FALSE;
    }
    // The glyphs are drawn side by side, glyph g starting at x = 16 * g: column 3 of the third
    // glyph lands at x = 35. Magenta marks the cells without ink.
    HGDIOBJ old = SelectObject(mem, strip);
    for (int g = 0; g < 3; ++g)
        for (int y = 0; y < kGlyphHeight; ++y)
            for (int x = 0; x < kGlyphWidth; ++x)
                SetPixel(mem, g * kGlyphWidth + x, y, kGlyphs[g][y][x] == '#' ? RGB(0, 0, 0) : RGB(255, 0, 255));
    // The strip has to leave the DC before the image list reads it and before it is deleted, as
    // GDI does not delete a bitmap that is still selected.
    SelectObject(mem, old);
    // Add cuts the 48 pixel strip into images of 16 and turns the magenta pixels into the
    // transparent mask. The count check below makes sure that each button has its image.
    const int added = m_images.Add(strip, RGB(255, 0, 255));
    DeleteObject(strip);
    DeleteDC(mem);
    if (added < 0 || m_images.GetImageCount() != 3) {
        m_images.DeleteImageList();
        return FALSE;
    }
    // Room for three buttons side by side with a border all round; this must agree with
    // ButtonRect. For a child window the menu argument carries the control id.
    const int w = 3 * kButtonWidth + 2 * kBorder, h = kButtonHeight + 2 * kBorder;
    if (!createEx(0, appfw::kWndClass, "", WS_CHILD | WS_VISIBLE, 0, 0, w, h, parent,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(barId)))) {
        m_images.DeleteImageList();
        return FALSE;
    }
    return TRUE;
}

// A command that is not on the bar counts as unchecked.
BOOL CkGraphFontBar::IsChecked(UINT command) const
{
    for (int i = 0; i < 3; ++i)
        if (kBarCommands[i] == command)
            return m_bChecked[i];
    return FALSE;
}

// The index is not checked here; the callers pass 0 to 2. Neighbouring buttons touch: the right
// edge of one is the left edge of the next.
RECT CkGraphFontBar::ButtonRect(int index) const
{
    const int left = kBorder + index * kButtonWidth;
    return RECT {left, kBorder, left + kButtonWidth, kBorder + kButtonHeight};
}

// Returns -1 on the border. PtInRect leaves out the right and bottom edges, so a point on the edge
// shared by two buttons belongs to the right one only.
int CkGraphFontBar::ButtonAt(POINT pt) const
{
    for (int i = 0; i < 3; ++i) {
        const CRect r(ButtonRect(i));
        if (r.PtInRect(pt))
            return i;
    }
    return -1;
}

// Fills the whole client area first, which is why WM_ERASEBKGND has nothing to do. The edge is
// drawn after the lighter face, which would otherwise cover it.
void CkGraphFontBar::Paint(HDC hdc)
{
    RECT client {};
    GetClientRect(m_hwnd, &client);
    FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNFACE));
    CDC dc(hdc);
    for (int i = 0; i < 3; ++i) {
        const RECT r = ButtonRect(i);
        // A button looks pressed while the mouse holds it as well as when it is checked, but only
        // the checked state gets the lighter face.
        const bool down = m_bChecked[i] || m_nPressed == i;
        if (m_bChecked[i]) {
            // A checked button shows a lighter face, pressed in.
            HBRUSH light = CreateSolidBrush(RGB(232, 232, 232));
            FillRect(hdc, &r, light);
            DeleteObject(light);
        }
        pfx::DrawButtonEdge(hdc, r, down);
        // The picture moves one pixel right and down with a pressed button. Transparent drawing
        // lets the face show around the ink.
        const int offset = down ? 1 : 0;
        const CPoint at(
            r.left + (kButtonWidth - kGlyphWidth) / 2 + offset, r.top + (kButtonHeight - kGlyphHeight) / 2 + offset);
        m_images.Draw(&dc, i, at, ILD_TRANSPARENT);
    }
}

LRESULT CkGraphFontBar::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps {};
        HDC dc = BeginPaint(m_hwnd, &ps);
        if (dc != nullptr)
            Paint(dc);
        EndPaint(m_hwnd, &ps);
        return 0;
    }
    // Reports the background as erased, which avoids flicker, since Paint covers the client area
    // itself.
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN: {
        // The casts to short keep the sign: with the mouse captured, a position left of or above
        // the bar is negative, and -5 would otherwise read as 65531.
        const POINT pt {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        m_nPressed = ButtonAt(pt);
        if (m_nPressed >= 0) {
            // Capture brings the button-up message here even if the mouse is released outside the
            // bar; without it the button would stay pressed.
            SetCapture(m_hwnd);
            InvalidateRect(m_hwnd, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        const POINT pt {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        // The index is kept in a local and the member cleared first, so whatever runs during
        // ReleaseCapture or the owner's notification finds no button pressed.
        const int pressed = m_nPressed;
        m_nPressed = -1;
        if (GetCapture() == m_hwnd)
            ReleaseCapture();
        InvalidateRect(m_hwnd, nullptr, FALSE);
        // A check button toggles, then tells its owner (which may set the
        // state it wants with TB_CHECKBUTTON).
        if (pressed >= 0 && ButtonAt(pt) == pressed) {
            // The flag changes before the message goes out, so an owner that asks with
            // TB_ISBUTTONCHECKED in its handler gets the new state.
            m_bChecked[pressed] = !m_bChecked[pressed];
            SendMessage(GetParent(m_hwnd), WM_COMMAND, MAKEWPARAM(kBarCommands[pressed], BN_CLICKED),
                reinterpret_cast<LPARAM>(m_hwnd));
        }
        return 0;
    }
    // Sends no WM_COMMAND, so the owner can set a state from within its click handler without
    // being called again. It repaints only on a change, and returns TRUE for a known command even
    // if nothing changed.
    case TB_CHECKBUTTON:
        for (int i = 0; i < 3; ++i)
            if (kBarCommands[i] == wParam) {
                const BOOL on = LOWORD(lParam) != 0;
                if (m_bChecked[i] != on) {
                    m_bChecked[i] = on;
                    InvalidateRect(m_hwnd, nullptr, FALSE);
                }
                return TRUE;
            }
        return FALSE;
    case TB_ISBUTTONCHECKED:
        return IsChecked(static_cast<UINT>(wParam)) ? TRUE : FALSE;
    case TB_BUTTONCOUNT:
        return 3;
    case TB_GETITEMRECT:
        // Here wParam is a button index, not a command as in the two check messages. It is
        // unsigned, so the one comparison covers the range.
        if (wParam < 3 && lParam != 0) {
            *reinterpret_cast<RECT*>(lParam) = ButtonRect(static_cast<int>(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        return appfw::Window::windowProc(msg, wParam, lParam);
    }
}
