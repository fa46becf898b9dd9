// List and combo box helpers, print dither choices, dialog background,
// font character set, the fixed 236-colour palette, memory and cursors.
#include "vtutil/errors.h"

#include "vtutil/placement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

bool isSep(char c)
{
    return c == '\\' || c == '/';
}

// Closes a search handle however the loop ends.
class FileSearch {
public:
    explicit FileSearch(const std::string& pattern) { m_handle = FindFirstFile(pattern.c_str(), &m_data); }
    FileSearch(const FileSearch&) = delete;
    FileSearch& operator=(const FileSearch&) = delete;
    ~FileSearch()
    {
        if (valid())
            FindClose(m_handle);
    }
    bool valid() const { return m_handle && m_handle != INVALID_HANDLE_VALUE; }
    const WIN32_FIND_DATA& entry() const { return m_data; }
    bool next() { return FindNextFile(m_handle, &m_data) != FALSE; }

private:
    HANDLE m_handle = nullptr;
    WIN32_FIND_DATA m_data {};
};

std::string withoutExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Text height plus external leading of the default font of the box's
// device context; VT_DEFAULT_FONT_HEIGHT when the context gives no metrics.
int defaultItemHeight(HWND combo)
{
    int height = VT_DEFAULT_FONT_HEIGHT;
    if (HDC dc = GetDC(combo)) {
        TEXTMETRIC tm {};
        if (GetTextMetrics(dc, &tm) && tm.tmHeight > 0)
            height = static_cast<int>(tm.tmHeight + tm.tmExternalLeading);
        ReleaseDC(combo, dc);
    }
    // A line of the device context's font, or the height the list gives
    // its entries in its own font when that is more: the dropped list then
    // has a row for every entry.
    const auto listed = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
    return std::max(height, listed);
}

} // namespace

VT_EXPORT int KsDlgDirList(HWND dialog, LPCSTR pattern, int listId, int /*unused*/, UINT flags)
{
    constexpr DWORD kAsked = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM
        | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE;
    constexpr UINT kExclusive = 0x8000;
    SendDlgItemMessage(dialog, listId, LB_RESETCONTENT, 0, 0);
    if (!pattern)
        return 0;
    FileSearch search(pattern);
    if (!search.valid())
        return 0;
    // Entries are always sent: a posted LB_ADDSTRING would carry the address
    // of a name that no longer exists when the message is handled.
    do {
        const WIN32_FIND_DATA& e = search.entry();
        if (e.dwFileAttributes & FILE_ATTRIBUTE_OFFLINE)
            continue;
        const bool normal = e.dwFileAttributes == FILE_ATTRIBUTE_NORMAL;
        if ((normal && !(flags & kExclusive)) || (e.dwFileAttributes & flags & kAsked))
            SendDlgItemMessage(dialog, listId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.cFileName));
    } while (search.next());
    return 1;
}

VT_EXPORT int FillComboWithFiles(
    HWND dialog, int comboId, LPCSTR folder, LPCSTR pattern, LPCSTR select, BOOL stripExtension)
{
    HWND combo = GetDlgItem(dialog, comboId);
    if (!combo)
        return 0;
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    std::string search = folder ? folder : "";
    if (!search.empty() && !isSep(search.back()))
        search += search.find('\\') != std::string::npos && search.find('/') == std::string::npos ? '\\' : '/';
    search += pattern ? pattern : "*.*";

    int count = 0;
    FileSearch files(search);
    if (files.valid()) {
        do {
            const WIN32_FIND_DATA& e = files.entry();
            if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue; // "." and ".." and folders are not files
            const std::string name = stripExtension ? withoutExtension(e.cFileName) : std::string(e.cFileName);
            if (SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str())) >= 0)
                ++count;
        } while (files.next());
    }
    if (count == 0)
        return 0;
    if (select) {
        const std::string wanted = stripExtension ? withoutExtension(select) : std::string(select);
        const LRESULT index
            = SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(wanted.c_str()));
        if (index >= 0)
            SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    } else {
        SendMessage(combo, CB_SETCURSEL, 0, 0);
    }
    AdjustComboBoxSize(combo);
    return count;
}

VT_EXPORT BOOL AdjustComboBoxExSize(HWND combo, int itemHeight)
{
    RECT r {};
    if (!combo || !GetWindowRect(combo, &r))
        return FALSE;
    const int count = std::clamp(static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0)), 1, 20);
    int height = defaultItemHeight(combo);
    int extra = 0;
    if (itemHeight >= height) {
        height = itemHeight;
        extra = count - 1;
    }
    const int newHeight = (r.bottom - r.top) + count * height + 1 + extra;
    // The dropped list as wide as its widest entry, in the combo box's font.
    int widest = 0;
    if (HDC dc = GetDC(combo)) {
        HGDIOBJ old = nullptr;
        if (auto font = reinterpret_cast<HFONT>(SendMessage(combo, WM_GETFONT, 0, 0)))
            old = SelectObject(dc, font);
        const int entries = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < entries; ++i) {
            const auto length = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
            if (length <= 0)
                continue;
            std::string text(static_cast<size_t>(length) + 1, '\0');
            SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
            SIZE size {};
            GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(std::strlen(text.c_str())), &size);
            widest = std::max<int>(widest, size.cx);
        }
        if (old)
            SelectObject(dc, old);
        ReleaseDC(combo, dc);
    }
    const int margin = 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL) + 6;
    if (widest > 0 && widest + margin > r.right - r.left)
        SendMessage(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest + margin), 0);
    return SetWindowPos(combo, nullptr, 0, 0, r.right - r.left, newHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

VT_EXPORT BOOL AdjustComboBoxSize(HWND combo)
{
    return AdjustComboBoxExSize(combo, 0);
}

// ---- Print dither choices ---------------------------------------------------

namespace {

const char* const kDitherStyles[] = {"Angle Dot Screen", "Flat Dot Screen", "Angle Line Screen", "Horz Line Screen",
    "Vert Line Screen", "Error Diffusion", "Threshold"};

// Screen sizes v of the four rulings of styles 0-4.
const int kScreenSizes[5][4] = {{6, 8, 12, 16}, {4, 6, 8, 11}, {6, 8, 12, 16}, {4, 6, 8, 11}, {4, 6, 8, 11}};

// Lines per inch of one ruling: resolution x 256 / e, where the angled
// styles (0, 2) step by (v / 2) x 362 (362 / 256 ~ the diagonal, sqrt 2)
// and the others by v x 256.
int screenRuling(int style, int v, int resolution)
{
    const long step = (style == 0 || style == 2) ? static_cast<long>(v / 2) * 362 : static_cast<long>(v) * 256;
    return static_cast<int>(static_cast<long>(resolution) * 256 / step);
}

} // namespace

VT_EXPORT void DtrGetStyles(HWND combo, int select)
{
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    for (const char* style : kDitherStyles)
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(style));
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(select), 0);
}

VT_EXPORT void DtrGetOptions(HWND combo, int style, int select, int resolution)
{
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    if (style >= 0 && style <= 4) {
        for (int v : kScreenSizes[style]) {
            char text[32];
            std::snprintf(text, sizeof text, "%3d lpi", screenRuling(style, v, resolution));
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        }
    } else if (style == 5) {
        for (const char* text : {" 4 weights", "12 weights", "Fuzzy", "Random"})
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    } else {
        SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        return;
    }
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(select), 0);
}

// ---- Dialog look and fonts -----------------------------------------------------

VT_EXPORT HBRUSH GetBkgndBrush(HWND window)
{
    HDC dc = GetDC(window);
    const LRESULT brush
        = SendMessage(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
    if (dc)
        ReleaseDC(window, dc);
    return reinterpret_cast<HBRUSH>(brush);
}

VT_EXPORT COLORREF GetBkgndColor(HWND window)
{
    // The colour of the brush the window answers to WM_CTLCOLORSTATIC; the
    // dialog face colour when it gives no solid brush.
    LOGBRUSH lb {};
    if (HBRUSH brush = GetBkgndBrush(window);
        brush && GetObject(brush, sizeof lb, &lb) == sizeof lb && lb.lbStyle == BS_SOLID)
        return lb.lbColor;
    return static_cast<COLORREF>(GetSysColor(COLOR_BTNFACE));
}

VT_EXPORT int GetSizeIconId(void)
{
    return GetWindowsVersion(nullptr, nullptr, nullptr) == VT_WINVER_WIN32S ? 32640 : 32646;
}

VT_EXPORT int GetSystemCharset(void)
{
    const UINT codePage = GetACP();
    switch (PRIMARYLANGID(GetUserDefaultLangID())) {
    case LANG_ARABIC:
        return 178;
    case LANG_CHINESE:
        return codePage == 936 ? 134 : 136;
    case LANG_GREEK:
        return 161;
    case LANG_HEBREW:
        return 177;
    case LANG_JAPANESE:
        return 128;
    case LANG_KOREAN:
        return codePage == 1361 ? 130 : 129;
    case LANG_RUSSIAN:
        return 204;
    case LANG_THAI:
        return 222;
    case LANG_TURKISH:
        return 162;
    case LANG_VIETNAMESE:
        return 163;
    default:
        return codePage == 1250 ? 238 : codePage == 1257 ? 186 : 0;
    }
}

// ---- The fixed palette ----------------------------------------------------------

namespace {

std::vector<COLORREF> optimizedColors()
{
    static const BYTE greys[] = {8, 15, 23, 31, 39, 46, 54, 62, 70, 77, 85, 93, 100, 108, 116, 124, 139, 147, 155, 170,
        178, 185, 209, 216, 224, 232, 240};
    static const BYTE reds[] = {0, 43, 85, 128, 170, 213, 255};
    static const BYTE greens[] = {0, 36, 73, 109, 146, 182, 219, 255};
    static const BYTE blues[] = {0, 85, 170, 255};
    // Grid colours that the system's static colours already show.
    static const COLORREF covered[] = {RGB(0, 0, 0), RGB(0, 0, 170), RGB(0, 0, 255), RGB(0, 146, 0), RGB(0, 146, 170),
        RGB(0, 255, 0), RGB(0, 255, 255), RGB(128, 0, 0), RGB(128, 0, 170), RGB(128, 146, 0), RGB(170, 219, 255),
        RGB(255, 0, 0), RGB(255, 0, 255), RGB(255, 255, 0), RGB(255, 255, 255)};
    std::vector<COLORREF> colors;
    colors.reserve(OPTIMIZED_PALETTE_SIZE);
    for (BYTE g : greys)
        colors.push_back(RGB(g, g, g));
    for (BYTE r : reds)
        for (BYTE g : greens)
            for (BYTE b : blues) {
                const COLORREF c = RGB(r, g, b);
                if (std::find(std::begin(covered), std::end(covered), c) == std::end(covered))
                    colors.push_back(c);
            }
    return colors;
}

} // namespace

VT_EXPORT int GetOptimizedPaletteColors(COLORREF* colors, int count)
{
    const std::vector<COLORREF> all = optimizedColors();
    const int n = std::min(count, static_cast<int>(all.size()));
    if (colors && n > 0)
        std::copy_n(all.begin(), n, colors);
    return static_cast<int>(all.size());
}

VT_EXPORT HPALETTE CreateOptimizedPalette(void)
{
    const std::vector<COLORREF> colors = optimizedColors();
    std::vector<BYTE> block(sizeof(LOGPALETTE) + colors.size() * sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
    log->palVersion = 0x300;
    log->palNumEntries = static_cast<WORD>(colors.size());
    for (size_t i = 0; i < colors.size(); ++i)
        log->palPalEntry[i] = PALETTEENTRY {GetRValue(colors[i]), GetGValue(colors[i]), GetBValue(colors[i]), 0};
    return CreatePalette(log);
}

VT_EXPORT int VtGetPaletteColors(HPALETTE palette, COLORREF* colors, int count)
{
    const UINT size = palette ? GetPaletteEntries(palette, 0, 0, nullptr) : 0;
    if (size == 0)
        return 0;
    std::vector<PALETTEENTRY> entries(size);
    GetPaletteEntries(palette, 0, size, entries.data());
    const int n = std::min(count, static_cast<int>(size));
    for (int i = 0; colors && i < n; ++i)
        colors[i] = RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue);
    return static_cast<int>(size);
}

VT_EXPORT BOOL VtDeletePalette(HPALETTE palette)
{
    return palette ? DeleteObject(palette) : FALSE;
}

VT_EXPORT HPALETTE KsSelectPalette(HDC dc, HPALETTE palette, BOOL background)
{
    if (!dc)
        return nullptr;
    return SelectPalette(dc, palette, background);
}

// ---- Memory and cursors -----------------------------------------------------------

VT_EXPORT void UnlockAndClearMemory(HGLOBAL* memory)
{
    if (!memory || !*memory)
        return;
    if (GlobalFlags(*memory) & GMEM_LOCKCOUNT)
        GlobalUnlock(*memory);
    GlobalFree(*memory);
    *memory = nullptr;
}

VT_EXPORT void UnlockAndClearResource(HGLOBAL* resource)
{
    // Resources are owned by their module and need no release of their
    // own; the caller's handle is cleared so that it is not used again.
    if (resource)
        *resource = nullptr;
}

VT_EXPORT HCURSOR SetCursorToWait(void)
{
    return SetCursor(LoadCursor(nullptr, IDC_WAIT));
}

VT_EXPORT HCURSOR SetCursorToNormal(HCURSOR cursor)
{
    return SetCursor(cursor);
}
