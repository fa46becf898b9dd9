// The macro pause dialog and the pause of a running macro.
#include "ui/macro_pause.h"
#include "ui/dialog_items.h"

#include "model/programinfo.h"
#include "model/script.h"
#include "model/settings.h"
#include "vtutil/placement.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <thread>

// Shows the message of a running macro as a modal dialog and returns the button that ended it.
// RunMacroPause fills the dialog object; DoModal decodes the flags into a layout before the window
// exists, and the initialisation shows, moves and focuses the controls by that layout. Button,
// close box and time-out all leave through one routine that stops the timer and ends the dialog.
// Without a screen the time-out is waited out beforehand and the answer is written to stderr.
extern "C" int vtsysIsHeadless(void);

namespace {

constexpr const char* kPlacementName = "MacroMsgWinPos";
constexpr UINT_PTR kTimeoutTimer = 1;
// Used with MoveWindow, so it counts pixels, not the dialog units of the template.
constexpr int kTextInset = 8; // the text's margin when no icon stands beside it

// The continue button is the template's default; the others are placed
// where the two- and three-button kinds want them, the pairs moved onto the
// continue button's row at initialisation.
const VtDlgItem kPauseItems[] = {
    {IDC_PAUSE_ICON, "STATIC", "", WS_VISIBLE | SS_ICON, 0, 8, 8, 20, 20},
    {IDC_PAUSE_TEXT, "STATIC", "", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 36, 8, 176, 40},
    {IDYES, "BUTTON", "&Yes", WS_VISIBLE | WS_TABSTOP, 0, 27, 56, 50, 14},
    {IDNO, "BUTTON", "&No", WS_VISIBLE | WS_TABSTOP, 0, 85, 56, 50, 14},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP, 0, 27, 56, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP, 0, 143, 56, 50, 14},
    {IDC_PAUSE_CONTINUE, "BUTTON", "&Continue", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 85, 56, 50, 14},
};
// Holds the controls for every kind of message at once; initialisation hides those not wanted. The
// caption also heads the line written in headless runs.
const VtDlgTemplate kPauseTemplate
    = {nullptr, IDD_MACRO_PAUSE, "Macro Message", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 220, 78,
        kPauseItems, static_cast<int>(std::size(kPauseItems)), "MS Sans Serif", 8};

RECT childRect(HWND dialog, int id)
{
    RECT r {};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    // A RECT is laid out as two points, so a count of 2 converts both corners from screen to
    // dialog coordinates.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

const char* answerName(int result)
{
    switch (result) {
    case IDYES:
        return "Yes";
    case IDNO:
        return "No";
    case IDCANCEL:
        return "Cancel";
    // Every other result reads as OK, including that of the continue button, which DoModal turns
    // into IDOK.
    default:
        return "OK";
    }
}

// The system icons are drawn here: the platform keeps no pictures of them.
// The static's window procedure paints the glyph of the icon number kept in
// its user data (the IDI_ value); the rest goes to the procedure of the
// static's class.

void drawIconGlyph(HDC dc, const RECT& area, int icon)
{
    // The glyph is drawn in a square of the shorter side, at the top left of the area, so it is
    // not distorted by an oblong control.
    const int size = std::min<int>(area.right - area.left, area.bottom - area.top);
    const RECT box {area.left, area.top, area.left + size, area.top + size};
    COLORREF fill = RGB(0, 90, 200); // question
    if (icon == 32513)
        fill = RGB(210, 30, 30); // error
    else if (icon == 32515)
        fill = RGB(250, 200, 0); // warning
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN edge = CreatePen(PS_SOLID, 1, icon == 32515 ? RGB(0, 0, 0) : fill);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, edge);
    if (icon == 32515) {
        const POINT triangle[3]
            = {{box.left + size / 2, box.top + 1}, {box.right - 1, box.bottom - 2}, {box.left + 1, box.bottom - 2}};
        Polygon(dc, triangle, 3);
    } else {
        Ellipse(dc, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1);
    }
    // GDI objects must not be deleted while selected into a device context, so the previous ones
    // go back first.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(edge);
    DeleteObject(brush);
    const COLORREF ink = icon == 32515 ? RGB(0, 0, 0) : RGB(255, 255, 255);
    if (icon == 32513) {
        HPEN cross = CreatePen(PS_SOLID, std::max(2, size / 10), ink);
        oldPen = SelectObject(dc, cross);
        // The cross keeps three tenths of the size as margin: a glyph of 32 gets a margin of 9 and
        // a pen 3 wide.
        const int m = size * 3 / 10;
        MoveToEx(dc, box.left + m, box.top + m, nullptr);
        LineTo(dc, box.right - m, box.bottom - m);
        MoveToEx(dc, box.right - m, box.top + m, nullptr);
        LineTo(dc, box.left + m, box.bottom - m);
        SelectObject(dc, oldPen);
        DeleteObject(cross);
        return;
    }
    // A negative height asks for the character height without internal leading; a glyph of 32
    // gives -21.
    HFONT font = CreateFont(-size * 2 / 3, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Sans");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    // The text box of the warning starts lower, which moves the centred mark down into the wide
    // part of the triangle.
    RECT text = box;
    if (icon == 32515)
        text.top += size / 6;
    DrawText(dc, icon == 32515 ? "!" : "?", 1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

LRESULT CALLBACK iconProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        // BeginPaint and EndPaint validate the window; without them WM_PAINT would keep coming.
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT area {};
        GetClientRect(window, &area);
        FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
        drawIconGlyph(dc, area, static_cast<int>(GetWindowLongPtr(window, GWLP_USERDATA)));
        EndPaint(window, &ps);
        return 0;
    }
    // Painting fills the whole background itself, so erasing it first would only add flicker.
    if (message == WM_ERASEBKGND)
        return 1;
    // The previous procedure is looked up in the window class, so it need not be stored; the user
    // data slot is already taken by the icon number.
    return CallWindowProc(
        reinterpret_cast<WNDPROC>(GetClassLongPtr(window, GCLP_WNDPROC)), window, message, wParam, lParam);
}

// Without a screen nobody presses a button: the pause lasts its time-out
// (measured on the monotonic clock) while the program keeps serving its
// messages.
void waitOutTimeout(int timeout)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    while (std::chrono::steady_clock::now() < until) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // PeekMessage has removed the quit message, so it is posted again for the outer
            // message loop, and the wait ends early.
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        // The short sleep keeps the loop from using a full processor while no messages arrive.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

// Decodes the flags: mask 0x70 selects the buttons, 0x1800 the default button and 0x700 the icon.
// For example 0x1240 gives Yes, No and Cancel with Cancel as default and the warning icon.
MacroPauseLayout MacroPauseLayoutOf(uint32_t flags)
{
    MacroPauseLayout layout;
    // Both bits together match neither case, so the first button is the default. The same happens
    // when a two-button kind asks for its third button.
    const bool second = (flags & 0x1800) == 0x800;
    const bool third = (flags & 0x1800) == 0x1000;
    auto show = [&layout](int id) {
        for (size_t i = 0; i < MacroPauseLayout::kButtons.size(); ++i)
            if (MacroPauseLayout::kButtons[i] == id)
                layout.shown[i] = true;
    };
    switch (flags & 0x70) {
    case 0x10:
        show(IDYES);
        show(IDNO);
        layout.defaultButton = second ? IDNO : IDYES;
        break;
    case 0x20:
        show(IDOK);
        show(IDCANCEL);
        layout.defaultButton = second ? IDCANCEL : IDOK;
        break;
    case 0x40:
        show(IDYES);
        show(IDNO);
        show(IDCANCEL);
        layout.defaultButton = second ? IDNO : third ? IDCANCEL : IDYES;
        break;
    // Any other button value, such as 0 or 0x30, gets the single continue button.
    default:
        show(IDC_PAUSE_CONTINUE);
        layout.defaultButton = IDC_PAUSE_CONTINUE;
        break;
    }
    // A time-out answers like the default button, with continue reported as OK.
    layout.timeoutResult = layout.defaultButton == IDC_PAUSE_CONTINUE ? IDOK : layout.defaultButton;
    switch (flags & 0x700) {
    case 0x100:
        layout.icon = 32513; // IDI_ERROR
        break;
    case 0x200:
        layout.icon = 32515; // IDI_WARNING
        break;
    case 0x400:
        layout.icon = 32514; // IDI_QUESTION
        break;
    default:
        layout.icon = 0;
        break;
    }
    return layout;
}

// Reduces a dialog result to three values: 1 for OK or Yes, 2 for Cancel and 0 for the rest, such
// as No.
int MacroPromptAnswer(int dialogResult)
{
    switch (dialogResult) {
    case IDOK:
    case IDYES:
        return 1;
    case IDCANCEL:
        return 2;
    default:
        return 0;
    }
}

int CDlgMacroPause::DoModal(HWND owner)
{
    // Must come first: WM_INITDIALOG arrives while the dialog is being created and already reads
    // the layout.
    m_layout = MacroPauseLayoutOf(flags);
    const INT_PTR result = DialogBoxIndirectParam(AppInstance(), &kPauseTemplate, owner,
        &ObjectDialogProc<CDlgMacroPause, &CDlgMacroPause::dialogProc>, reinterpret_cast<LPARAM>(this));
    // A dialog ended from outside its buttons (the harness's default
    // answer, a close) answers as its buttons do: continue is OK.
    if (result == IDC_PAUSE_CONTINUE)
        return IDOK;
    // A negative result means that the dialog could not be created or run, and counts as Cancel.
    return result < 0 ? IDCANCEL : static_cast<int>(result);
}

void CDlgMacroPause::init(HWND dialog)
{
    SetDlgItemText(dialog, IDC_PAUSE_TEXT, text.c_str());
    if (m_layout.icon) {
        HWND icon = GetDlgItem(dialog, IDC_PAUSE_ICON);
        SendMessage(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIcon(nullptr, MAKEINTRESOURCE(m_layout.icon))), 0);
        // The icon number is stored before the procedure is replaced, so the first paint through
        // iconProc already finds it.
        SetWindowLongPtr(icon, GWLP_USERDATA, m_layout.icon);
        SetWindowLongPtr(icon, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&iconProc));
        InvalidateRect(icon, nullptr, TRUE);
    } else {
        ShowWindow(GetDlgItem(dialog, IDC_PAUSE_ICON), SW_HIDE);
        RECT client {};
        GetClientRect(dialog, &client);
        // Without an icon the text moves to the left margin and takes the full client width less
        // both margins, keeping its row and height.
        const RECT t = childRect(dialog, IDC_PAUSE_TEXT);
        MoveWindow(GetDlgItem(dialog, IDC_PAUSE_TEXT), client.left + kTextInset, t.top,
            client.right - client.left - 2 * kTextInset, t.bottom - t.top, TRUE);
    }
    for (size_t i = 0; i < MacroPauseLayout::kButtons.size(); ++i)
        ShowWindow(GetDlgItem(dialog, MacroPauseLayout::kButtons[i]), m_layout.shown[i] ? SW_SHOW : SW_HIDE);
    const uint32_t kind = flags & 0x70;
    // The continue kind needs none of this, since its button is the default in the template
    // already.
    if (kind == 0x10 || kind == 0x20 || kind == 0x40) {
        // DM_SETDEFID moves the default-button style from continue to it.
        SendMessage(dialog, DM_SETDEFID, static_cast<WPARAM>(m_layout.defaultButton), 0);
        SetFocus(GetDlgItem(dialog, m_layout.defaultButton));
    }
    if (kind == 0x10 || kind == 0x20) {
        // The hidden continue button supplies row, size and centre. In template units it runs from
        // 85 to 135, so the centre is 110: the first button starts at 110 - 75 = 35 and the other
        // at 110 + 25 = 135, one button width apart.
        const RECT c = childRect(dialog, IDC_PAUSE_CONTINUE);
        const int w = c.right - c.left;
        const int centre = (c.left + c.right) / 2;
        const int first = kind == 0x10 ? IDYES : IDOK;
        const int other = kind == 0x10 ? IDNO : IDCANCEL;
        MoveWindow(GetDlgItem(dialog, first), centre - w * 3 / 2, c.top, w, c.bottom - c.top, TRUE);
        MoveWindow(GetDlgItem(dialog, other), centre + w / 2, c.top, w, c.bottom - c.top, TRUE);
    }
    // A time-out of zero or less starts no timer, and the dialog then waits for an answer without
    // limit.
    if (timeout > 0)
        SetTimer(dialog, kTimeoutTimer, static_cast<UINT>(timeout), nullptr);
    RestoreWindowPlacement(dialog, GetMainWindow(), PREFERENCES_SECTION, kPlacementName);
}

void CDlgMacroPause::end(HWND dialog, int result, bool savePlacement)
{
    KillTimer(dialog, kTimeoutTimer);
    // The place is stored while the dialog is still open. A time-out passes false, so only endings
    // by the user's command change the stored place.
    if (savePlacement)
        SaveWindowPlacement(dialog, GetMainWindow(), PREFERENCES_SECTION, kPlacementName);
    EndDialog(dialog, result);
}

INT_PTR CDlgMacroPause::dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        // FALSE tells the dialog manager to keep the focus that init has set; with TRUE it would
        // move it to the first control with a tab stop.
        init(dialog);
        // Focus was given to the default button of the multi-button kinds.
        return (flags & 0x70) == 0x10 || (flags & 0x70) == 0x20 || (flags & 0x70) == 0x40 ? FALSE : TRUE;
    case WM_TIMER:
        if (wParam == kTimeoutTimer) {
            end(dialog, m_layout.timeoutResult, false);
            return TRUE;
        }
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDYES:
        case IDNO:
        case IDOK:
        // Escape arrives here too, as the dialog manager sends IDCANCEL for it, even in kinds that
        // show no Cancel button.
        case IDCANCEL:
            end(dialog, LOWORD(wParam), true);
            return TRUE;
        case IDC_PAUSE_CONTINUE:
            end(dialog, IDOK, true);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_CLOSE:
        end(dialog, IDCANCEL, true);
        return TRUE;
    default:
        return FALSE;
    }
}

int RunMacroPause(HWND owner, const char* text, uint32_t flags, int timeout)
{
    const bool headless = vtsysIsHeadless() != 0;
    // The wait comes before the dialog, and a batch run skips it. A time-out of zero or less does
    // not wait either.
    if (headless && timeout > 0 && !IsBatchRun())
        waitOutTimeout(timeout);
    CDlgMacroPause pause;
    // A null text becomes an empty message, since a string cannot be built from a null pointer.
    pause.text = text ? text : "";
    pause.flags = flags;
    pause.timeout = timeout;
    const int result = pause.DoModal(owner);
    if (headless)
        std::fprintf(stderr, "%s: %s [%s]\n", kPauseTemplate.caption, pause.text.c_str(), answerName(result));
    return result;
}
