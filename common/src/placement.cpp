// Window placement saved in the settings store or an INI file, windows kept
// reachable on the screen, centring, rectangle conversion and the system
// version.
#include "vtutil/placement.h"

#include "vtutil/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Stores window positions as text, reads them back and corrects them against the screen before
// use. Saving to the settings store and restoring from it must agree on one text format, and the
// INI pair uses a simpler comma-separated one. Restoring starts from the window's current
// placement, overlays the stored fields, or centres the window if there is no text, and then pulls
// the result back within reach. The remaining functions centre and convert rectangles, climb to a
// top window, and map the system version to a GUI style.
struct ScreenMetrics {
    int width; // full-screen client area
    int height;
    int caption; // caption height
};

// The full-screen metrics describe the client area of a maximized window on the primary monitor,
// so they are smaller than the SM_CXSCREEN size used for centring dialogs.
ScreenMetrics screenMetrics()
{
    return {GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN), GetSystemMetrics(SM_CYCAPTION)};
}

void shiftRect(RECT& r, int dx, int dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

// Keeps at least two caption heights of the window on the screen
// horizontally and one vertically, moving it as a whole.
void keepReachable(RECT& r, const ScreenMetrics& m)
{
    // Negative positions are corrected first, then a too small size, then the far limits. With
    // width 1000 and caption 20, a window at 990..1190 exceeds the limit of 960 and shifts to
    // 960..1160, its size intact.
    if (r.left < 0)
        shiftRect(r, -r.left, 0);
    if (r.top < 0)
        shiftRect(r, 0, -r.top);
    if (r.right - r.left < 2 * m.caption)
        r.right = r.left + 2 * m.caption;
    if (r.bottom - r.top < m.caption)
        r.bottom = r.top + m.caption;
    if (r.left > m.width - 2 * m.caption)
        shiftRect(r, (m.width - 2 * m.caption) - r.left, 0);
    if (r.top > m.height - m.caption)
        shiftRect(r, 0, (m.height - m.caption) - r.top);
}

// A null showCmd leaves the stored or current show state in force; otherwise the pointed-to value
// wins. Returns FALSE if the placement cannot be read or set.
BOOL restorePlacement(HWND window, HWND mainWindow, LPCSTR subKey, LPCSTR valueName, const UINT* showCmd)
{
    const ScreenMetrics m = screenMetrics();
    WINDOWPLACEMENT wp {};
    // Win32 requires the length to be filled in before the structure is passed.
    wp.length = sizeof wp;
    if (!GetWindowPlacement(window, &wp))
        return FALSE;
    // A reference into wp, so every change to r reaches SetWindowPlacement below.
    RECT& r = wp.rcNormalPosition;

    // If the root does not open, the window keeps its current placement, subject only to the
    // reachability check.
    if (HKEY root = OpenRootKey(mainWindow, 1, KEY_READ)) {
        char text[200] = {};
        GetRegistryString(subKey, valueName, "", text, sizeof text, root);
        CloseRootKey(root);
        if (text[0]) {
            // Seeded with the current values because sscanf leaves unmatched targets alone. Text
            // such as "0 1 (10,20" yields 4 fields: flags, show state, left and top are taken,
            // right and bottom stay.
            unsigned flags = wp.flags;
            unsigned show = wp.showCmd;
            int stored[4] = {r.left, r.top, r.right, r.bottom};
            // Fields that do not parse keep their previous values.
            const int fields = std::sscanf(
                text, "%u %u (%d,%d,%d,%d)", &flags, &show, &stored[0], &stored[1], &stored[2], &stored[3]);
            if (fields >= 1)
                wp.flags = flags;
            if (fields >= 2)
                wp.showCmd = show;
            if (GetWindowLong(window, GWL_STYLE) & WS_THICKFRAME) {
                if (fields >= 3)
                    r.left = stored[0];
                if (fields >= 4)
                    r.top = stored[1];
                if (fields >= 5)
                    r.right = stored[2];
                if (fields >= 6)
                    r.bottom = stored[3];
            } else {
                // A window without a sizing border keeps its own size.
                shiftRect(r, fields >= 3 ? stored[0] - r.left : 0, fields >= 4 ? stored[1] - r.top : 0);
            }
        } else {
            const int width = r.right - r.left;
            const int height = r.bottom - r.top;
            // Centres within the full-screen area: for width 1000 and a window 400 wide, (1000 -
            // 400 - 1) >> 1 gives 299. A window larger than the area would get a negative position
            // and starts at 0 instead.
            int left = (m.width - width - 1) >> 1;
            int top = (m.height - height - 1) >> 1;
            shiftRect(r, (left < 0 ? 0 : left) - r.left, (top < 0 ? 0 : top) - r.top);
        }
    }
    keepReachable(r, m);
    // Applied last so that the caller's show state overrides the one read from the text.
    if (showCmd)
        wp.showCmd = *showCmd;
    return SetWindowPlacement(window, &wp);
}

} // namespace

// TRUE means the window was actually moved; FALSE covers both a failed query and a window that
// already fits.
VT_EXPORT BOOL KeepWindowOnWorkArea(HWND window)
{
    RECT placed {}, work {};
    if (!GetWindowRect(window, &placed) || !SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0))
        return FALSE;
    // The far edge is limited first and the near edge last. With a work area of 0..1000, a window
    // at 900..1200 moves to 700, while one 1200 wide lands on 0, keeping its top left corner
    // visible.
    const LONG x = std::max(work.left, std::min(placed.left, work.right - (placed.right - placed.left)));
    const LONG y = std::max(work.top, std::min(placed.top, work.bottom - (placed.bottom - placed.top)));
    if (x == placed.left && y == placed.top)
        return FALSE;
    return SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

VT_EXPORT int SaveWindowPlacement(HWND window, HWND mainWindow, LPCSTR subKey, LPCSTR valueName)
{
    WINDOWPLACEMENT wp {};
    wp.length = sizeof wp;
    if (!GetWindowPlacement(window, &wp))
        return 0;
    HKEY root = OpenRootKey(mainWindow, 1, KEY_WRITE);
    if (!root)
        return 0;
    char text[100];
    // The field order and punctuation must match the sscanf format in restorePlacement. The
    // longest text, with ten-digit unsigned and eleven-character signed values, is 71 characters
    // and fits the buffer.
    std::snprintf(text, sizeof text, "%u %u (%d,%d,%d,%d)", static_cast<unsigned>(wp.flags),
        static_cast<unsigned>(wp.showCmd), static_cast<int>(wp.rcNormalPosition.left),
        static_cast<int>(wp.rcNormalPosition.top), static_cast<int>(wp.rcNormalPosition.right),
        static_cast<int>(wp.rcNormalPosition.bottom));
    SetRegistryString(subKey, valueName, text, root);
    CloseRootKey(root);
    return 0;
}

VT_EXPORT BOOL RestoreWindowPlacement(HWND window, HWND mainWindow, LPCSTR subKey, LPCSTR valueName)
{
    return restorePlacement(window, mainWindow, subKey, valueName, nullptr);
}

VT_EXPORT BOOL RestoreWindowPlacementShowCmd(
    HWND window, HWND mainWindow, LPCSTR subKey, LPCSTR valueName, UINT showCmd)
{
    return restorePlacement(window, mainWindow, subKey, valueName, &showCmd);
}

VT_EXPORT BOOL SaveWinPosToIniFile(LPCSTR iniPath, LPCSTR section, LPCSTR key, HWND window)
{
    RECT r {};
    if (!GetWindowRect(window, &r))
        return FALSE;
    char text[80];
    // Screen coordinates of the window as it stands, followed by a constant fifth field that
    // LoadWinPosFromIniFile hands back through its fifth parameter.
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d", static_cast<int>(r.left), static_cast<int>(r.top),
        static_cast<int>(r.right), static_cast<int>(r.bottom), 1);
    return WritePrivateProfileString(section, key, text, iniPath);
}

// Returns 0 and leaves rect alone when there is no text, and 1 otherwise. Fields absent from the
// text keep the caller's values, so rect should be preset; fifth may be null.
VT_EXPORT int LoadWinPosFromIniFile(LPCSTR iniPath, LPCSTR section, LPCSTR key, LPRECT rect, int* fifth)
{
    if (!rect)
        return 0;
    char text[80] = {};
    GetPrivateProfileString(section, key, "", text, sizeof text, iniPath);
    if (!text[0])
        return 0;
    LONG* fields[4] = {&rect->left, &rect->top, &rect->right, &rect->bottom};
    const char* p = text;
    for (int i = 0; i < 5 && p; ++i) {
        // atoi stops at the comma, and strchr then finds the next field or ends the loop. "10,20"
        // sets left and top only; an empty field between two commas reads as 0.
        const int value = std::atoi(p);
        if (i < 4)
            *fields[i] = value;
        else if (fifth)
            *fifth = value;
        p = std::strchr(p, ',');
        if (p)
            ++p;
    }
    const ScreenMetrics m = screenMetrics();
    // Unlike keepReachable, these limits move single edges: -50..150 becomes 0..150, not 0..200.
    if (rect->left < 0)
        rect->left = 0;
    if (rect->top < 0)
        rect->top = 0;
    if (rect->right - rect->left < 2 * m.caption)
        rect->right = rect->left + 2 * m.caption;
    if (rect->bottom - rect->top < m.caption)
        rect->bottom = rect->top + m.caption;
    if (rect->left > m.width - 2 * m.caption)
        rect->left = m.width - 2 * m.caption;
    if (rect->top > m.height - m.caption)
        rect->top = m.height - m.caption;
    return 1;
}

VT_EXPORT BOOL CenterDlgBox(HWND window, HWND reference)
{
    RECT ref {};
    // A minimized reference has no useful rectangle, so the primary screen stands in for it, as it
    // does for a null reference.
    if (!reference || IsIconic(reference) || !GetWindowRect(reference, &ref))
        ref = RECT {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT r {};
    if (!GetWindowRect(window, &r))
        return FALSE;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // The sum of both edges less the width, halved, is the centred position: a reference at
    // 100..500 and a width of 200 give 200, with 100 free on either side.
    int left = (ref.left + ref.right - width) >> 1;
    int top = (ref.top + ref.bottom - height) >> 1;
    return MoveWindow(window, left < 0 ? 0 : left, top < 0 ? 0 : top, width, height, TRUE);
}

VT_EXPORT void MoveRect(LPRECT rect, int left, int top)
{
    // The distance is taken from the current corner, so 10..30 moved to left 50 becomes 50..70.
    if (rect)
        shiftRect(*rect, left - rect->left, top - rect->top);
}

VT_EXPORT void ScreenToClientRect(HWND window, LPRECT rect)
{
    if (!rect)
        return;
    // Relies on the RECT layout: left and top form one POINT, right and bottom the next.
    ScreenToClient(window, reinterpret_cast<LPPOINT>(&rect->left));
    ScreenToClient(window, reinterpret_cast<LPPOINT>(&rect->right));
}

VT_EXPORT void ClientToScreenRect(HWND window, LPRECT rect)
{
    if (!rect)
        return;
    ClientToScreen(window, reinterpret_cast<LPPOINT>(&rect->left));
    ClientToScreen(window, reinterpret_cast<LPPOINT>(&rect->right));
}

VT_EXPORT HWND GetHwndAppFromWs(HWND window)
{
    // Bounded walk: a parent chain is never longer than the window tree.
    for (int depth = 0; window && depth < 10000; ++depth) {
        // For a popup window GetParent returns the owner, so the walk passes through owners as
        // well as parents. A window with neither is returned itself, and null gives null.
        HWND parent = GetParent(window);
        if (!parent)
            break;
        window = parent;
    }
    return window;
}

// Each output pointer may be null. When the query fails, the outputs are left unwritten.
VT_EXPORT int GetWindowsVersion(DWORD* major, DWORD* minor, DWORD* build)
{
    OSVERSIONINFO vi {};
    vi.dwOSVersionInfoSize = sizeof vi;
    if (!GetVersionEx(&vi))
        return VT_WINVER_UNKNOWN;
    if (major)
        *major = vi.dwMajorVersion;
    if (minor)
        *minor = vi.dwMinorVersion;
    if (build)
        *build = vi.dwBuildNumber;
    switch (vi.dwPlatformId) {
    case 0:
        return VT_WINVER_WIN32S;
    case 1:
        return VT_WINVER_WIN95;
    case 2:
        return VT_WINVER_NT;
    case 0x8001:
        return VT_WINVER_8001;
    default:
        return VT_WINVER_UNKNOWN;
    }
}

VT_EXPORT int GetGuiStyleEx(void)
{
    // Starts at 0 so that it is defined even if the version query fails, which ends in the default
    // case.
    DWORD major = 0;
    switch (GetWindowsVersion(&major, nullptr, nullptr)) {
    case VT_WINVER_NT:
        // Major 5 and above share one style, exactly 4 gets the Windows 95 style, and 3 or lower
        // the old one.
        return major >= 5 ? VT_GUISTYLE_WIN2000 : major == 4 ? VT_GUISTYLE_WIN95 : VT_GUISTYLE_OLD;
    case VT_WINVER_WIN95:
        return VT_GUISTYLE_WIN95;
    case VT_WINVER_8001:
        return VT_GUISTYLE_8001;
    default:
        return VT_GUISTYLE_OLD;
    }
}

VT_EXPORT int GetGuiStyle(void)
{
    const int style = GetGuiStyleEx();
    // Folds the Windows 2000 style into the Windows 95 one for callers that do not tell them
    // apart; other styles pass through.
    return style == VT_GUISTYLE_WIN2000 ? VT_GUISTYLE_WIN95 : style;
}
