// Sign-on window and About box.
#include "ui/signon.h"
#include "vtbase/bytes.h"
#include "ui/state.h"

#include "ui/signon_internal.h"

#include "model/programinfo.h"

#include "vtutil/errors.h"
#include "vtutil/placement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

namespace {

constexpr int kNoBitmapWidth = 400;
constexpr int kNoBitmapHeight = 200;
// A sign-on picture is a screen-sized bitmap; anything far larger is not one.
constexpr size_t kMaxBitmapFile = 64u << 20;

SignOnContext& signOn()
{
    return Ui().signOn;
}

// A folder set by SetSignOnFolder wins over the module's own. An empty result makes joinPath
// return the bare file name.
std::string signOnFolder()
{
    if (!signOn().folder.empty())
        return signOn().folder;
    char folder[MAX_PATH] = {};
    if (vtsysGetModuleFolder(folder, sizeof folder) <= 0)
        return {};
    return folder;
}

std::string joinPath(const std::string& folder, const char* name)
{
    if (folder.empty())
        return name;
    const char last = folder.back();
    return folder + (last == '/' || last == '\\' ? "" : "/") + name;
}

// Clears each handle after deleting it, so a repeated call does nothing and bitmapSize falls back
// to the placeholder size.
void freeBitmap()
{
    if (signOn().bitmap) {
        DeleteObject(signOn().bitmap);
        signOn().bitmap = nullptr;
    }
    if (signOn().palette) {
        DeleteObject(signOn().palette);
        signOn().palette = nullptr;
    }
}

// The palette of a bitmap with a colour table: each entry's red, green and
// blue, flags 0.
HPALETTE paletteFromDib(const unsigned char* data, const vtbase::PackedDib& dib)
{
    const int colours = DibPaletteColours(dib);
    if (colours == 0)
        return nullptr;
    // LOGPALETTE already contains one entry, so the buffer has room for one more than is filled.
    std::vector<unsigned char> buffer(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<size_t>(colours));
    auto* palette = reinterpret_cast<LOGPALETTE*>(buffer.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(colours);
    // The colour table ends where the pixels begin, so counting back finds it whatever the
    // header's size: with pixels at 1064 and 256 colours it starts at 40. Its entries are stored
    // blue, green, red.
    const unsigned char* table = data + dib.pixelOffset - 4 * static_cast<size_t>(dib.colours);
    for (int i = 0; i < colours; ++i) {
        palette->palPalEntry[i].peRed = table[4 * i + 2];
        palette->palPalEntry[i].peGreen = table[4 * i + 1];
        palette->palPalEntry[i].peBlue = table[4 * i];
        palette->palPalEntry[i].peFlags = 0;
    }
    return CreatePalette(palette);
}

// A screen-compatible bitmap from a packed DIB that vtbase::checkPackedDib
// accepted.  Larger headers are passed on in the 40-byte form, with the
// masks and the colour table behind it.
HBITMAP bitmapFromDib(const unsigned char* data, const vtbase::PackedDib& dib, HPALETTE* palette)
{
    const size_t masks = dib.compression == BI_BITFIELDS ? 12 : 0;
    // The last 4 bytes keep the buffer as large as a whole BITMAPINFO even when there is no colour
    // table.
    std::vector<unsigned char> info(sizeof(BITMAPINFOHEADER) + masks + 4 * static_cast<size_t>(dib.colours) + 4);
    BITMAPINFOHEADER header {};
    // Copied rather than read in place, because a DIB that follows a 14-byte file header need not
    // be aligned for a structure.
    std::memcpy(&header, data, sizeof header);
    // The size must match the shortened header, since GDI looks for the colour data right behind
    // it.
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biClrUsed = static_cast<DWORD>(dib.colours);
    std::memcpy(info.data(), &header, sizeof header);
    const size_t tableBytes = 4 * static_cast<size_t>(dib.colours);
    std::memcpy(info.data() + sizeof header, data + dib.pixelOffset - tableBytes - masks, masks + tableBytes);

    HPALETTE pal = paletteFromDib(data, dib);
    HDC screen = GetDC(nullptr);
    HPALETTE old = nullptr;
    // The palette has to be realised in the screen DC before the bitmap is made there, so that the
    // colours are matched against it. The old one goes back before the DC is released.
    if (pal) {
        old = SelectPalette(screen, pal, FALSE);
        RealizePalette(screen);
    }
    HBITMAP bitmap = CreateDIBitmap(screen, reinterpret_cast<const BITMAPINFOHEADER*>(info.data()), CBM_INIT,
        data + dib.pixelOffset, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
    if (pal)
        SelectPalette(screen, old, FALSE);
    ReleaseDC(nullptr, screen);
    // Without a bitmap the palette is of no use to the caller, so a failure hands back null for
    // both.
    if (!bitmap && pal) {
        DeleteObject(pal);
        pal = nullptr;
    }
    *palette = pal;
    return bitmap;
}

// Opening at the end makes tellg give the file's size, which is checked before any memory is taken
// for it.
HBITMAP readSignOnFile(HPALETTE* palette)
{
    const std::string path = joinPath(signOnFolder(), "signon.bmp");
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return nullptr;
    const std::streamoff size = file.tellg();
    if (size <= 0 || static_cast<size_t>(size) > kMaxBitmapFile)
        return nullptr;
    std::vector<unsigned char> data(static_cast<size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(data.data()), size))
        return nullptr;
    vtbase::PackedDib dib;
    size_t offset = 0;
    if (!ValidateBmpFile(data.data(), data.size(), &dib, &offset))
        return nullptr;
    // CreateDIBitmap copies the pixels, so the file buffer may go when this returns.
    return bitmapFromDib(data.data() + offset, dib, palette);
}

// The bitmap module's contract: it exports `ResourceFunction`, which for a
// resource name answers the packed DIB of that bitmap and its size (null
// when it has none).
using BitmapResourceFunction = const void* (*)(const char* name, size_t* size);

HBITMAP readSignOnResource(HPALETTE* palette)
{
    HMODULE module = LoadLibrary("vtbmp32");
    if (!module)
        return nullptr;
    HBITMAP bitmap = nullptr;
    if (auto resource = reinterpret_cast<BitmapResourceFunction>(GetProcAddress(module, "ResourceFunction"))) {
        size_t size = 0;
        const void* data = resource("SIGNONBMP", &size);
        vtbase::PackedDib dib;
        // The size the module reports goes through the same check as a file's DIB before the data
        // is used.
        if (data && vtbase::checkPackedDib(data, size, kSignOnMaxSide, &dib))
            bitmap = bitmapFromDib(static_cast<const unsigned char*>(data), dib, palette);
    }
    // The module is released only after the bitmap is made, because the DIB may lie in its memory.
    FreeLibrary(module);
    return bitmap;
}

SIZE bitmapSize()
{
    BITMAP info {};
    // With no bitmap, or when GetObject fails, the layout and the painting both use 400 by 200.
    if (signOn().bitmap && GetObject(signOn().bitmap, sizeof info, &info))
        return SIZE {info.bmWidth, info.bmHeight};
    return SIZE {kNoBitmapWidth, kNoBitmapHeight};
}

// The width the text of a control takes in the dialog's font (its
// mnemonic marks not counted).
int textWidthOf(HDC dc, const std::string& text)
{
    // "Sa&ve Settings..." is measured as "Save Settings...", and an "&" at the very end counts as
    // a character.
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        // "&&" shows one "&"; a single "&" marks the next letter.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    SIZE size {};
    GetTextExtentPoint32(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
    return size.cx;
}

std::string windowText(HWND window)
{
    char text[256] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

constexpr int kButtonIds[3] = {IDC_SIGNON_SYSINFO, IDC_SIGNON_SAVESETTINGS, IDOK};

// The picture (or its place) at the top, the version line below it and the
// three buttons in a row at the bottom, each centred on its quarter line.
// The box is as large as the picture asks and larger where a text needs the
// room: the version line its whole text, each button its label, the client
// area the buttons' row.
void initDialog(HWND dialog, LPARAM about)
{
    const SIZE bmp = bitmapSize();
    HDC dc = GetDC(dialog);
    TEXTMETRIC tm {};
    GetTextMetrics(dc, &tm);
    // Taken before the dialog's font is selected, so this unit comes from the font the DC starts
    // with, while the text widths below use the dialog's.
    const int m = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
    signOn().lineHeight = m;
    char version[128];
    std::snprintf(version, sizeof version, "Version %s for Windows 2000/XP Professional", VTWIN_VERSION_STRING);
    HGDIOBJ oldFont = nullptr;
    if (auto font = reinterpret_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0)))
        oldFont = SelectObject(dc, font);
    const int versionWidth = textWidthOf(dc, version) + m;
    // Each button as wide as its label with a margin, at least its own width.
    int buttonWidth[3] = {}, buttonHeight = 0, widest = 0;
    for (int i = 0; i < 3; ++i) {
        HWND button = GetDlgItem(dialog, kButtonIds[i]);
        // A missing button keeps width 0 and has no part in the widest.
        if (!button)
            continue;
        RECT r {};
        GetWindowRect(button, &r);
        buttonWidth[i] = std::max<int>(r.right - r.left, textWidthOf(dc, windowText(button)) + 2 * m);
        buttonHeight = std::max<int>(buttonHeight, r.bottom - r.top);
        widest = std::max(widest, buttonWidth[i]);
    }
    if (oldFont)
        SelectObject(dc, oldFont);
    ReleaseDC(dialog, dc);

    // The frame's share of the window: what the window is beyond its client.
    SetWindowPos(dialog, nullptr, 0, 0, bmp.cx + 2 * m, bmp.cy + 9 * m, SWP_NOMOVE | SWP_NOZORDER);
    RECT window {}, client {};
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    // A client rectangle starts at 0, so its right and bottom are its size. The dialog was given a
    // provisional size first, and the difference measured here goes into the final one.
    const int frameWidth = (window.right - window.left) - client.right;
    const int frameHeight = (window.bottom - window.top) - client.bottom;
    const int content = std::max<int>(bmp.cx, versionWidth);
    // Four columns u wide: the buttons centred on the lines 1.5u, 2.5u and
    // 3.5u of the window keep m between them and from the right edge.
    const int width = std::max<int>({static_cast<int>(bmp.cx) + 2 * m, content + 2 * m + frameWidth, 4 * (widest + m)});
    // With a picture 400 by 200, m 16, a shorter version line, a frame of 6 and a widest button of
    // 120, the candidates are 432, 438 and 544, so the width is 544. The buttons' top is 200 + 96
    // = 296.
    const int y = bmp.cy + 6 * m;
    const int height = std::max<int>(bmp.cy + 9 * m, y + buttonHeight + m + frameHeight);
    SetWindowPos(dialog, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    // Read again because the centring needs the client area of the final size.
    GetClientRect(dialog, &client);
    signOn().bitmapLeft = (client.right - bmp.cx + 1) / 2;

    if (HWND line = GetDlgItem(dialog, IDC_SIGNON_VERSION)) {
        RECT r {};
        GetWindowRect(line, &r);
        // The picture ends at bmp.cy + m, so the line starts half of m below it: with m 16 and a
        // height of 200, at 224 against 216.
        SetWindowPos(
            line, nullptr, (client.right - content) / 2, bmp.cy + 3 * m / 2, content, r.bottom - r.top, SWP_NOZORDER);
        SetWindowText(line, version);
    }
    // For a width of 544, u is 136 and the buttons are centred at 204, 340 and 476. At 120 wide
    // they start at 144, 280 and 416, which leaves 16 between them.
    const int u = width / 4;
    signOn().columnWidth = u;
    // The sign-on window hides the buttons but keeps the room laid out for them.
    const bool visible = about != 0;
    for (int i = 0; i < 3; ++i)
        if (HWND button = GetDlgItem(dialog, kButtonIds[i])) {
            RECT r {};
            GetWindowRect(button, &r);
            SetWindowPos(button, nullptr, u / 2 + (i + 1) * u - buttonWidth[i] / 2, y, buttonWidth[i], r.bottom - r.top,
                SWP_NOZORDER);
            ShowWindow(button, visible ? SW_SHOW : SW_HIDE);
        }
    // Comes last because centring depends on the final size.
    CenterDlgBox(dialog, nullptr);
}

// Without a sign-on picture its place shows the program's name.
void paintNameInPlaceOfBitmap(HDC dc)
{
    const SIZE bmp = bitmapSize();
    const int m = signOn().lineHeight;
    RECT place {signOn().bitmapLeft, m, signOn().bitmapLeft + bmp.cx, m + bmp.cy};
    // A negative height asks for the character height without internal leading. With m 16 and a
    // height of 200 it is the larger of 32 and 40.
    HFONT font = CreateFont(-std::max(2 * m, static_cast<int>(bmp.cy / 5)), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET,
        0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const std::string& name = GetAppName();
    DrawText(dc, name.c_str(), static_cast<int>(name.size()), &place, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The font must be out of the DC before it can be deleted; if CreateFont failed, the name was
    // drawn in the DC's own font.
    if (old)
        SelectObject(dc, old);
    if (font)
        DeleteObject(font);
}

void paintDialog(HWND dialog)
{
    PAINTSTRUCT ps {};
    HDC dc = BeginPaint(dialog, &ps);
    if (signOn().bitmap) {
        const SIZE bmp = bitmapSize();
        HDC memory = CreateCompatibleDC(dc);
        HPALETTE oldWindow = nullptr, oldMemory = nullptr;
        const bool usePalette = signOn().palette && GetWindowsVersion(nullptr, nullptr, nullptr) != VT_WINVER_8001;
        if (usePalette) {
            // Window and memory DC get the same palette, so that BitBlt copies between matching
            // colours.
            oldWindow = SelectPalette(dc, signOn().palette, FALSE);
            RealizePalette(dc);
            oldMemory = SelectPalette(memory, signOn().palette, FALSE);
            RealizePalette(memory);
        }
        HGDIOBJ old = SelectObject(memory, signOn().bitmap);
        const int m = signOn().lineHeight;
        BitBlt(dc, signOn().bitmapLeft, m, bmp.cx, bmp.cy, memory, 0, 0, SRCCOPY);
        // The bitmap is taken out of the memory DC before that is deleted, which also leaves it
        // free for freeBitmap to delete later.
        SelectObject(memory, old);
        if (usePalette) {
            SelectPalette(memory, oldMemory, FALSE);
            SelectPalette(dc, oldWindow, FALSE);
        }
        DeleteDC(memory);
        // The edge lies 2 pixels outside the picture on each side, so it covers none of it.
        RECT edge {signOn().bitmapLeft - 2, m - 2, signOn().bitmapLeft + bmp.cx + 2, m + bmp.cy + 2};
        KsDrawEdge(dc, &edge, 10, 15);
    } else {
        paintNameInPlaceOfBitmap(dc);
    }
    EndPaint(dialog, &ps);
}

INT_PTR CALLBACK signOnDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        initDialog(dialog, lParam);
        return 1;
    case WM_PAINT:
        paintDialog(dialog);
        return 1;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            // A modeless dialog has to be destroyed, while a modal one must end through EndDialog
            // for DialogBoxIndirectParam to return. Comparing the window tells the two apart, as
            // both share this procedure.
            if (signOn().modeless && dialog == signOn().window)
                DestroyWindow(dialog);
            else
                EndDialog(dialog, IDOK);
            return 1;
        case IDC_SIGNON_SYSINFO:
            if (signOn().services.showSystemInfo)
                signOn().services.showSystemInfo(dialog);
            return 1;
        case IDC_SIGNON_SAVESETTINGS:
            if (signOn().services.saveSettings)
                signOn().services.saveSettings(dialog);
            return 0;
        default:
            return 0;
        }
    case WM_DESTROY:
        // Clears the state when the sign-on window goes by its own button, so that CloseSignOn
        // does not destroy it again. While CreateDialogIndirectParam is still running the window
        // is not yet stored, and this does nothing.
        if (signOn().modeless && dialog == signOn().window) {
            KillTimer(dialog, SIGNON_TIMER_ID);
            signOn().modeless = 0;
            signOn().window = nullptr;
        }
        return 0;
    default:
        return 0;
    }
}

// The positions are only starting values, since initDialog moves each item. Heights are kept, and
// a button's width here is its smallest.
const VtDlgItem kSignOnItems[] = {
    {IDC_SIGNON_VERSION, "STATIC", "", WS_VISIBLE | SS_CENTER, 0, 7, 7, 200, 10},
    {IDC_SIGNON_SYSINFO, "BUTTON", "&System Info...", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 20, 30, 60, 14},
    {IDC_SIGNON_SAVESETTINGS, "BUTTON", "Sa&ve Settings...", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 90, 30, 60,
        14},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 160, 30, 50, 14},
};

const VtDlgTemplate kSignOnTemplate = {
    nullptr,
    IDD_SIGNON,
    "About",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    0,
    220,
    60,
    kSignOnItems,
    static_cast<int>(sizeof kSignOnItems / sizeof kSignOnItems[0]),
    "MS Sans Serif",
    8,
};

} // namespace

// ---- Bitmap checks -------------------------------------------------------

bool ValidateBmpFile(const void* data, size_t size, vtbase::PackedDib* out, size_t* dibOffset)
{
    constexpr size_t kFileHeader = 14;
    // Refusing 14 bytes or fewer also keeps the subtraction below from wrapping around.
    if (!data || size <= kFileHeader)
        return false;
    const auto* p = static_cast<const unsigned char*>(data);
    if (p[0] != 'B' || p[1] != 'M')
        return false;
    if (!vtbase::checkPackedDib(p + kFileHeader, size - kFileHeader, kSignOnMaxSide, out))
        return false;
    if (dibOffset)
        *dibOffset = kFileHeader;
    return true;
}

int DibPaletteColours(const vtbase::PackedDib& dib)
{
    return dib.colours;
}

// ---- Sign-on window ------------------------------------------------------

HBITMAP LoadSignOnBitmap(HPALETTE* palette)
{
    // Stays null when the file gives no bitmap, so the second attempt overwrites no live palette.
    HPALETTE pal = nullptr;
    HBITMAP bitmap = readSignOnFile(&pal);
    if (!bitmap)
        bitmap = readSignOnResource(&pal);
    // The caller owns the bitmap and the palette; one who passes null does not want the palette,
    // so it is deleted here.
    if (palette)
        *palette = pal;
    else if (pal)
        DeleteObject(pal);
    return bitmap;
}

void ShowSignOn(UINT elapse, int about)
{
    static bool registered = false;
    if (!registered) {
        vtsysRegisterDialogTemplate(nullptr, &kSignOnTemplate);
        registered = true;
    }
    // The old objects are released before their handles are overwritten. Loading comes before
    // either dialog is created, because initDialog lays out around the picture's size.
    freeBitmap();
    signOn().bitmap = LoadSignOnBitmap(&signOn().palette);
    if (about) {
        // Returns only when the box is closed, so the picture can be freed right after. The 1
        // reaches initDialog as lParam and shows the buttons.
        DialogBoxIndirectParam(nullptr, &kSignOnTemplate, signOn().owner, signOnDialogProc, 1);
        signOn().modeless = 0;
        freeBitmap();
        return;
    }
    // A window that is already up stays, with its timer running at the earlier interval.
    if (signOn().window)
        return;
    HWND window = CreateDialogIndirectParam(nullptr, &kSignOnTemplate, signOn().owner, signOnDialogProc, 0);
    if (!window) {
        freeBitmap();
        return;
    }
    signOn().window = window;
    signOn().modeless = SetTimer(window, SIGNON_TIMER_ID, elapse, nullptr);
    // This field doubles as the mark that the window is up. If SetTimer fails and gives 0, the id
    // stands in, or CloseSignOn would leave the window standing.
    if (!signOn().modeless)
        signOn().modeless = SIGNON_TIMER_ID;
    // The template has no WS_VISIBLE, so the window appears only here; UpdateWindow then paints it
    // without waiting for the message loop.
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
}

void CloseSignOn()
{
    freeBitmap();
    if (signOn().modeless) {
        // The state is cleared before DestroyWindow, so the WM_DESTROY branch finds nothing to do
        // and the timer has to be stopped here.
        HWND window = signOn().window;
        signOn().modeless = 0;
        signOn().window = nullptr;
        if (window) {
            KillTimer(window, SIGNON_TIMER_ID);
            DestroyWindow(window);
        }
    }
}

HWND GetSignOnWindow()
{
    return signOn().window;
}

void SetSignOnFolder(const std::string& folder)
{
    // Takes effect at the next load; a picture already shown stays.
    signOn().folder = folder;
}

void SetSignOnOwner(HWND owner)
{
    // Read when a dialog is created, so a window already up keeps its owner.
    signOn().owner = owner;
}

SignOnServices& signOnServices()
{
    // Given by reference so that the program can fill in the functions; they are looked up at each
    // click.
    return signOn().services;
}

namespace vtsignon {

HBITMAP currentBitmap()
{
    // The handle still belongs to the sign-on state and is deleted by freeBitmap, so a caller must
    // not delete it.
    return signOn().bitmap;
}

} // namespace vtsignon
