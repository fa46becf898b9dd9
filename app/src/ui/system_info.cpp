// The system information dialog (221), its Copy and Mail, and the About
// box's Save Settings.
#include "ui/system_info.h"
#include "ui/dialog_items.h"

#include "model/programinfo.h"
#include "model/settings_export.h"
#include "model/strings_app.h"
#include "ui/signon.h"

#include <vtsys/commdlg.h>
#include <vtsys/shellopen.h>
#include <vtsys/winctrl.h>
#include <vtutil/settings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr char kReportViewClass[] = "VtSystemReportView";
// The report's columns, in dialog units from the view's left edge.
constexpr int kTabStopUnits[] = {20, 80, 120};
constexpr int kViewMargin = 3; // pixels between the frame and the text

const VtDlgItem kItems[] = {
    {IDC_SYSINFO_REPORT, kReportViewClass, "", WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, 0, 7, 7, 386, 178},
    {IDC_SYSINFO_COPY, "BUTTON", "&Copy", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 7, 192, 60, 14},
    {IDC_SYSINFO_MAIL, "BUTTON", "&Mail to Support...", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 73, 192, 80, 14},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 343, 192, 50, 14},
};

const VtDlgTemplate kTemplate
    = {nullptr, IDD_SYSTEM_INFO, "Version Information", DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
        0, 0, 400, 213, kItems, static_cast<int>(std::size(kItems)), "MS Sans Serif", 8};

// ---- The report view: read-only lines with tab stops, scrolled by lines.

struct ReportView {
    std::vector<std::string> lines;
    int top = 0; // first line shown
    // Stands until measure() has read the real font. It must stay above zero, because
    // visibleLines() divides by it.
    int lineHeight = 13;
    // Refilled by measure() from kTabStopUnits: TabbedTextOut wants pixels, and the pixel size of
    // a dialog unit depends on the dialog's font.
    std::vector<INT> tabStops; // pixels
};

// Null before WM_CREATE has stored the state and again once WM_NCDESTROY has freed it, which is
// why the handlers test the pointer before using it.
ReportView* viewOf(HWND view)
{
    return reinterpret_cast<ReportView*>(GetWindowLongPtr(view, GWLP_USERDATA));
}

// Cuts at each line feed and drops one carriage return before it, so "a\r\n\r\nb\n" gives "a", ""
// and "b". Blank lines survive, but a final line end adds no empty line, and empty text gives no
// lines.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

int visibleLines(HWND view, const ReportView& state)
{
    RECT client {};
    GetClientRect(view, &client);
    // Counts whole lines only: a client height of 178 pixels with 13-pixel lines gives (178 - 6) /
    // 13 = 13. The lower bound of 1 keeps Page Up and Page Down moving even in a view too small
    // for a line.
    return std::max(1, static_cast<int>((client.bottom - client.top - 2 * kViewMargin) / state.lineHeight));
}

void updateScrollBar(HWND view, ReportView& state)
{
    const int page = visibleLines(view, state);
    const int count = static_cast<int>(state.lines.size());
    // Every change of position ends up here, so callers may pass a top that is out of range. With
    // 50 lines and a page of 13 the top stops at 37; when all lines fit it is 0.
    state.top = std::clamp(state.top, 0, std::max(0, count - page));
    SCROLLINFO si {};
    si.cbSize = sizeof si;
    // SIF_DISABLENOSCROLL greys the bar instead of hiding it when the text fits, so the client
    // width does not change with the length of the report.
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    // The range is inclusive, so 50 lines run from 0 to 49. With a page of 13 the thumb then ends
    // at 49 - 13 + 1 = 37, the same limit as the clamp above.
    si.nMax = std::max(0, count - 1);
    si.nPage = static_cast<UINT>(page);
    si.nPos = state.top;
    SetScrollInfo(view, SB_VERT, &si, TRUE);
}

void scrollTo(HWND view, ReportView& state, int top)
{
    const int before = state.top;
    state.top = top;
    updateScrollBar(view, state);
    // Compared after the clamp, so scrolling further at either end causes no repaint.
    if (state.top != before)
        InvalidateRect(view, nullptr, TRUE);
}

// Has to run before the first paint of a new text, since it supplies both the line height and the
// tab stops. The font selected here must be the one paintView() draws with, or the lines would
// overlap or drift apart.
void measure(HWND view, ReportView& state)
{
    HDC dc = GetDC(view);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRIC tm {};
    if (GetTextMetrics(dc, &tm) && tm.tmHeight > 0)
        state.lineHeight = tm.tmHeight + tm.tmExternalLeading;
    SelectObject(dc, old);
    ReleaseDC(view, dc);
    state.tabStops.clear();
    HWND dialog = GetParent(view);
    for (int units : kTabStopUnits) {
        // MapDialogRect converts horizontal units through the right member, using the font of the
        // parent dialog. The view therefore has to be a direct child of a dialog.
        RECT r {0, 0, units, 0};
        MapDialogRect(dialog, &r);
        state.tabStops.push_back(r.right);
    }
}

void paintView(HWND view, const ReportView& state)
{
    PAINTSTRUCT ps {};
    HDC dc = BeginPaint(view, &ps);
    RECT client {};
    GetClientRect(view, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    // A sunken frame, as a read-only edit field has.
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldPen = SelectObject(dc, shadow);
    MoveToEx(dc, client.left, client.bottom - 1, nullptr);
    LineTo(dc, client.left, client.top);
    LineTo(dc, client.right, client.top);
    SelectObject(dc, oldPen);
    DeleteObject(shadow);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    const int left = client.left + kViewMargin;
    int y = client.top + kViewMargin;
    // Goes on while a line's top edge is inside the client area, so a last line that fits only in
    // part is still drawn, although visibleLines() does not count it.
    for (size_t i = static_cast<size_t>(std::max(state.top, 0)); i < state.lines.size() && y < client.bottom; ++i) {
        const std::string& line = state.lines[i];
        // The last argument makes the tab stops count from the text margin rather than from the
        // window edge, so the columns keep their distance from the start of the line.
        TabbedTextOut(dc, left, y, line.c_str(), static_cast<int>(line.size()), static_cast<int>(state.tabStops.size()),
            state.tabStops.data(), left);
        y += state.lineHeight;
    }
    SelectObject(dc, oldFont);
    EndPaint(view, &ps);
}

void scrollByBar(HWND view, ReportView& state, WPARAM wParam)
{
    int top = state.top;
    // The thumb position comes from the high word of the message, hence 16 bits wide. The
    // resulting line still passes through scrollTo() and its clamp.
    if (vtsysScrollTarget(LOWORD(wParam), state.top, visibleLines(view, state), static_cast<short>(HIWORD(wParam)), 0,
            static_cast<int>(state.lines.size()), TRUE, &top))
        scrollTo(view, state, top);
}

LRESULT CALLBACK reportViewProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam)
{
    ReportView* state = viewOf(view);
    switch (message) {
    case WM_CREATE:
        SetWindowLongPtr(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new ReportView));
        break;
    case WM_NCDESTROY:
        delete state;
        SetWindowLongPtr(view, GWLP_USERDATA, 0);
        break;
    // The whole text is replaced and the view returns to its first line. measure() comes before
    // updateScrollBar() because the page size depends on the line height. The break lets
    // DefWindowProc keep the window text as well.
    case WM_SETTEXT:
        if (state) {
            state->lines = splitLines(lParam ? reinterpret_cast<const char*>(lParam) : "");
            state->top = 0;
            measure(view, *state);
            updateScrollBar(view, *state);
            InvalidateRect(view, nullptr, TRUE);
        }
        break;
    case WM_SIZE:
        if (state)
            updateScrollBar(view, *state);
        break;
    case WM_ERASEBKGND:
        // Reports the background as erased, because paintView() fills the whole client area
        // itself; erasing it first would only flicker.
        return 1;
    case WM_PAINT:
        if (state) {
            paintView(view, *state);
            return 0;
        }
        break;
    case WM_VSCROLL:
        if (state)
            scrollByBar(view, *state, wParam);
        return 0;
    case WM_MOUSEWHEEL:
        // One wheel notch is 120 and moves three lines: a delta of 120 gives top - 3, and -240
        // gives top + 6. The cast to short keeps the sign of a downward turn.
        if (state)
            scrollTo(view, *state, state->top - 3 * static_cast<short>(HIWORD(wParam)) / 120);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(view);
        return 0;
    case WM_GETDLGCODE:
        // Without this the dialog would use the arrow keys to move the focus between controls, and
        // WM_KEYDOWN would not see them.
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        if (state) {
            const int page = visibleLines(view, *state);
            switch (wParam) {
            case VK_UP:
                scrollTo(view, *state, state->top - 1);
                return 0;
            case VK_DOWN:
                scrollTo(view, *state, state->top + 1);
                return 0;
            case VK_PRIOR:
                scrollTo(view, *state, state->top - page);
                return 0;
            case VK_NEXT:
                scrollTo(view, *state, state->top + page);
                return 0;
            case VK_HOME:
                scrollTo(view, *state, 0);
                return 0;
            case VK_END:
                // Deliberately past the end; the clamp turns the line count into the start of the
                // last page.
                scrollTo(view, *state, static_cast<int>(state->lines.size()));
                return 0;
            default:
                break;
            }
        }
        break;
    default:
        break;
    }
    return DefWindowProc(view, message, wParam, lParam);
}

// Needed before the dialog is created, since its template names this class and creation fails for
// an unknown one. Later calls find the class registered and return.
void registerReportView()
{
    WNDCLASS wc {};
    if (GetClassInfo(AppInstance(), kReportViewClass, &wc))
        return;
    wc.lpfnWndProc = &reportViewProc;
    wc.hInstance = AppInstance();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kReportViewClass;
    RegisterClass(&wc);
}

// ---- The dialog.

SystemReportInput reportInput()
{
    if (systemInfoServices().input)
        return systemInfoServices().input();
    return CurrentSystemReportInput();
}

std::string dialogReport(HWND dialog)
{
    if (!dialog)
        return {};
    const auto* text = reinterpret_cast<const std::string*>(GetWindowLongPtr(dialog, DWLP_USER));
    return text ? *text : std::string();
}

INT_PTR CALLBACK systemInfoProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        // The pointer leads to the string owned by ShowSystemInfoDialog(). Copy and Mail read the
        // report back through it, so they use the exact text that was built when the dialog
        // opened.
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        auto* report = reinterpret_cast<std::string*>(lParam);
        *report = BuildSystemInfoReport(reportInput());
        SetDlgItemText(dialog, IDC_SYSINFO_REPORT, report->c_str());
        return TRUE;
    }
    case WM_COMMAND:
        if (EndDialogOnOkOrCancel(dialog, message, wParam))
            return TRUE;
        switch (LOWORD(wParam)) {
        case IDC_SYSINFO_COPY:
            CopySystemInfoToClipboard(dialogReport(dialog));
            return TRUE;
        case IDC_SYSINFO_MAIL:
            MailSystemInfo(dialogReport(dialog));
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

bool unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

// Works on bytes, not characters: a line feed becomes "%0A" and a literal '%' becomes "%25". Thus
// a '%' in the result always starts an escape, which MailLink() relies on when it looks for line
// ends.
std::string percentEncoded(const std::string& text, bool keepAt)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        // Plain char may be signed; without the cast a byte such as 0xE9 would give a negative
        // index into kDigits instead of 14 and 9.
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c) || (keepAt && c == '@')) {
            out += ch;
        } else {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        }
    }
    return out;
}

// The file dialog's filter from a string-table text whose parts are
// separated by '|' (the last pair ends in "||").
std::string filterFromText(const std::string& text)
{
    std::string filter = text;
    std::replace(filter.begin(), filter.end(), '|', '\0');
    // The embedded nulls mean that the string's length, not its first null, marks its end:
    // "Text|*.txt||" becomes "Text\0*.txt\0\0" and one more null.
    filter.push_back('\0');
    return filter;
}

} // namespace

SystemInfoServices& systemInfoServices()
{
    static SystemInfoServices services;
    return services;
}

INT_PTR ShowSystemInfoDialog(HWND owner)
{
    registerReportView();
    std::string report;
    // The call is modal, so the local string outlives the dialog that fills and reads it.
    return DialogBoxIndirectParam(AppInstance(), &kTemplate, owner, &systemInfoProc, reinterpret_cast<LPARAM>(&report));
}

std::string SystemInfoReportText(HWND dialog)
{
    return dialogReport(dialog);
}

bool CopySystemInfoToClipboard(const std::string& report)
{
    // The clipboard takes movable global memory, and CF_TEXT ends at a null, hence the extra byte.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, report.size() + 1);
    if (!block)
        return false;
    if (void* p = GlobalLock(block)) {
        std::memcpy(p, report.c_str(), report.size() + 1);
        GlobalUnlock(block);
    }
    if (!OpenClipboard(GetMainWindow())) {
        GlobalFree(block);
        return false;
    }
    EmptyClipboard();
    const bool set = SetClipboardData(CF_TEXT, block) != nullptr;
    CloseClipboard();
    // After a successful SetClipboardData the system owns the block and it must not be freed here;
    // after a failure it is still ours.
    if (!set)
        GlobalFree(block);
    return set;
}

std::string MailLink(const std::string& address, const std::string& subject, const std::string& body)
{
    const std::string head
        = "mailto:" + percentEncoded(address, true) + "?subject=" + percentEncoded(subject, false) + "&body=";
    std::string encodedBody = percentEncoded(body, false);
    if (head.size() + encodedBody.size() > kMaxMailLink) {
        // Whole lines only: the encoded body is cut after its last line end
        // ("%0A") that still fits.
        const size_t room = kMaxMailLink > head.size() ? kMaxMailLink - head.size() : 0;
        // The search starts three bytes before the limit so that the whole "%0A" fits: with room
        // for 10 bytes, a match at 7 fills 7 to 9 and the body is cut to 10. If no line end fits,
        // the body is dropped.
        const size_t cut = encodedBody.rfind("%0A", room >= 3 ? room - 3 : 0);
        encodedBody.resize(cut == std::string::npos || cut + 3 > room ? 0 : cut + 3);
    }
    return head + encodedBody;
}

std::string SupportMailAddress()
{
    char address[256] = {};
    GetPrivateProfileString("Support", "MailAddress", "", address, sizeof address, GetSiteProfilePath().c_str());
    return address;
}

int MailSystemInfo(const std::string& report)
{
    const std::string link = MailLink(SupportMailAddress(), GetAppName() + " version information", report);
    if (systemInfoServices().openLink)
        return systemInfoServices().openLink(link);
    return vtsys::shell::openLink(link);
}

bool SaveSettingsFromAbout(HWND owner)
{
    const std::string filter = filterFromText(LoadText(IDS_SETTINGS_FILTER));
    std::string file;
    if (!AskFilePath({.owner = owner,
                         .filter = filter.c_str(),
                         .extension = "reg",
                         .flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         .filterIndex = 1,
                         .save = true},
            file))
        return false;
    HKEY root = OpenRootKey(GetMainWindow(), 1, KEY_ALL_ACCESS);
    // Both failures end as an errno value, so the message below can give a reason even when the
    // settings key did not open.
    const int err = root ? ExportRegistrySettings(root, GetRegistrySubKey(), file.c_str()) : ENOENT;
    CloseRootKey(root);
    if (err == 0)
        return true;
    const std::string pattern = LoadText(IDS_SETTINGS_SAVE_FAILED);
    char message[1024];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(message, sizeof message, pattern.c_str(), file.c_str(), std::strerror(err));
#pragma GCC diagnostic pop
    // The finished message goes in as an argument, not as the format, because a file name may
    // itself contain '%'.
    ShowAppError(owner, "%s", message);
    return false;
}

void InstallAboutBoxServices()
{
    signOnServices().showSystemInfo = [](HWND dialog) { ShowSystemInfoDialog(dialog); };
    signOnServices().saveSettings = [](HWND dialog) { SaveSettingsFromAbout(dialog); };
}
