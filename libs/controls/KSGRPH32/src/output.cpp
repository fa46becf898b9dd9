// Output of a graph: a metafile picture of a chosen size, the clipboard,
// picture files and the printer.  All of them paint through paintGraph;
// they differ in the device, the fonts and the metrics.
//
// A picture that leaves the program goes with its SVG document and a
// bitmap: on the clipboard the metafile picture, a packed bitmap and the
// SVG (format "image/svg+xml") lie side by side; GrPictureToFile writes
// a picture as SVG, PNG or BMP.  Both are made from the picture's
// metafile, never by painting the graph again.
#include "graph_internal.h"
#include "output_internal.h"

#include "vtbase/safefile.h"
#include "vtutil/errors.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr UINT kDocumentNameId = 1008;
const VtStringEntry kTexts[] = {
    {kDocumentNameId, "\xE7\xB7\x9A\xEF\xBD\xB8\xEF\xBE\x9E\xEF\xBE\x97\xEF\xBE\x8C"}, // 線ｸﾞﾗﾌ
};

struct TextRegistrar {
    TextRegistrar() { vtsysRegisterStringTable(kTexts, kTexts, sizeof kTexts / sizeof kTexts[0]); }
} g_textRegistrar;

HINSTANCE ownModule()
{
    return vtsysModuleFromAddress(static_cast<const void*>(kTexts));
}

// a x b / c rounded half away from zero, as the Windows MulDiv does; -1
// for a zero divisor or a result beyond 32 bits.
LONG mulDiv(LONG a, LONG b, LONG c)
{
    if (c == 0)
        return -1;
    int64_t p = static_cast<int64_t>(a) * b;
    int64_t d = c;
    if (d < 0)
        d = -d, p = -p;
    const int64_t q = p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d);
    return q > INT32_MAX || q < INT32_MIN ? -1 : static_cast<LONG>(q);
}

// Pixels per inch of the screen along x or y.
int screenDpi(int index)
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, index) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// Deletes a picture block and the metafile it names.
void destroyPicture(HGLOBAL picture)
{
    if (!picture)
        return;
    if (GlobalSize(picture) >= sizeof(METAFILEPICT)) {
        if (const auto* p = static_cast<const METAFILEPICT*>(GlobalLock(picture))) {
            if (p->hMF)
                DeleteMetaFile(p->hMF);
            GlobalUnlock(picture);
        }
    }
    GlobalFree(picture);
}

// The metafile and pixel size of a picture block (null for a bad block).
struct PictureView {
    HMETAFILE metafile = nullptr;
    int width = 0;
    int height = 0;
};

PictureView viewOf(HGLOBAL picture)
{
    PictureView v;
    if (!picture || GlobalSize(picture) < sizeof(METAFILEPICT))
        return v;
    const auto* p = static_cast<const METAFILEPICT*>(GlobalLock(picture));
    if (!p)
        return v;
    const METAFILEPICT copy = *p;
    GlobalUnlock(picture);
    // Back from hundredths of a millimetre to the screen's pixels.
    v.width = mulDiv(copy.xExt, screenDpi(LOGPIXELSX), 2540);
    v.height = mulDiv(copy.yExt, screenDpi(LOGPIXELSY), 2540);
    if (copy.mm != MM_ANISOTROPIC || !copy.hMF || v.width <= 0 || v.height <= 0)
        return PictureView {};
    v.metafile = copy.hMF;
    return v;
}

HGLOBAL globalOf(const void* data, size_t size)
{
    if (!size)
        return nullptr;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
    if (!h)
        return nullptr;
    void* p = GlobalLock(h);
    if (!p) {
        GlobalFree(h);
        return nullptr;
    }
    std::memcpy(p, data, size);
    GlobalUnlock(h);
    return h;
}

// Renders the graph into a metafile picture; null when that fails.  The
// graph record and the library's default font are as before whatever the
// outcome.
HGLOBAL renderPicture(HGRGRAPH graph, HWND window, const RECT* rect, GrDrawProc draw, LONG_PTR user)
{
    GrGraph* g = ksgrph::graphRecord(graph);
    if (!g || !rect)
        return nullptr;
    const int64_t width = static_cast<int64_t>(rect->right) - rect->left;
    const int64_t height = static_cast<int64_t>(rect->bottom) - rect->top;
    if (width < 0 || height < 0 || width >= INT32_MAX || height >= INT32_MAX)
        return nullptr;
    const auto w = static_cast<LONG>(width), h = static_cast<LONG>(height);
    const GrGraph saved = *g;
    g->fixedMetrics = 1;
    const RECT moved {0, 0, w, h};
    HDC dc = CreateMetaFile(nullptr);
    if (!dc) {
        *g = saved;
        return nullptr;
    }
    HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, static_cast<DWORD>(GetSystemCharset()),
        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "MS Sans Serif");
    const HFONT previousDefault = ksgrph::replaceDefaultFont(font);

    // The rendering font measured on the window's device.
    HDC measure = GetDC(window);
    if (measure) {
        HGDIOBJ old = SelectObject(measure, font ? font : ksgrph::defaultFont());
        TEXTMETRIC tm {};
        SIZE eight {};
        GetTextMetrics(measure, &tm);
        GetTextExtentPoint32(measure, "8", 1, &eight);
        g->fixedCharHeight = tm.tmHeight;
        g->fixedLineHeight = tm.tmHeight + tm.tmExternalLeading;
        g->fixedCharWidth = eight.cx;
        SelectObject(measure, old);
        ReleaseDC(window, measure);
    }
    for (GrText* block : {&g->title, &g->xLabel, &g->yLabel, &g->y2Label, &g->legend})
        block->font = 0;

    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, w + 1, h + 1, nullptr);
    g->background = GetSysColor(COLOR_WINDOW);
    ksgrph::paintGraph(graph, dc, &moved, nullptr, 1);
    if (draw)
        draw(dc, user);
    HMETAFILE metafile = CloseMetaFile(dc);

    ksgrph::replaceDefaultFont(previousDefault);
    if (font)
        DeleteObject(font);
    if (GrGraph* again = ksgrph::graphRecord(graph))
        *again = saved;
    if (!metafile)
        return nullptr;
    return vtsysMetaFilePicture(
        metafile, mulDiv(w + 1, 2540, screenDpi(LOGPIXELSX)), mulDiv(h + 1, 2540, screenDpi(LOGPIXELSY)));
}

// The SVG document and the bitmap of a picture, set on the open clipboard
// beside it.  What cannot be made is left out.
void setCompanions(HGLOBAL picture)
{
    const PictureView v = viewOf(picture);
    if (!v.metafile)
        return;
    const std::vector<unsigned char> dib = ksgrph::metafileToDib(v.metafile, v.width, v.height);
    if (HGLOBAL h = globalOf(dib.data(), dib.size()); h && !SetClipboardData(CF_DIB, h))
        GlobalFree(h);
    const std::string svg = ksgrph::metafileToSvg(v.metafile, v.width, v.height);
    const UINT svgFormat = RegisterClipboardFormat("image/svg+xml");
    if (HGLOBAL h = svgFormat ? globalOf(svg.data(), svg.size()) : nullptr; h && !SetClipboardData(svgFormat, h))
        GlobalFree(h);
}

// One page: half an inch at the sides, an inch at the top and the bottom;
// the title and the axis labels in the printer font.
void printPage(HDC dc, HGRGRAPH graph)
{
    GrGraph* g = ksgrph::graphRecord(graph);
    if (!g)
        return;
    const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    const RECT margins {dpiX / 2, dpiY, GetDeviceCaps(dc, HORZRES) - dpiX / 2, GetDeviceCaps(dc, VERTRES) - dpiY};
    HFONT font = CreateFont(dpiY / 6, 0, 0, 0, FW_DONTCARE, 0, 0, 0, static_cast<DWORD>(GetSystemCharset()),
        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_ROMAN, "MS Sans Serif");
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    const GrText title = g->title, xLabel = g->xLabel, yLabel = g->yLabel;
    for (GrText* block : {&g->title, &g->xLabel, &g->yLabel}) {
        block->font = font ? ksgrph::idOf(font) : 0;
        block->colour = GetSysColor(COLOR_WINDOWTEXT);
    }
    g->background = GetSysColor(COLOR_WINDOW);
    ksgrph::paintGraph(graph, dc, &margins, nullptr, 1);
    if (GrGraph* again = ksgrph::graphRecord(graph)) {
        again->title = title;
        again->xLabel = xLabel;
        again->yLabel = yLabel;
    }
    if (oldFont)
        SelectObject(dc, oldFont);
    if (font)
        DeleteObject(font);
}

bool endsWith(const std::string& s, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i])
            return false;
    return true;
}

} // namespace

namespace ksgrph {

int printCopies(HDC dc, HGRGRAPH graph, int copies, const char* documentName)
{
    DOCINFO info {};
    info.cbSize = sizeof info;
    info.lpszDocName = documentName;
    info.lpszOutput = nullptr;
    info.lpszDatatype = "";
    if (StartDoc(dc, &info) <= 0)
        return 0;
    int printed = 0;
    bool failed = false;
    for (int copy = 0; copy < copies; ++copy) {
        if (StartPage(dc) <= 0) {
            failed = true;
            break;
        }
        printPage(dc, graph);
        if (EndPage(dc) <= 0) {
            failed = true;
            break;
        }
        ++printed;
    }
    // A job whose page could not be ended is abandoned whole: a document
    // missing its last copy is no document.
    if (failed || EndDoc(dc) <= 0) {
        AbortDoc(dc);
        return 0;
    }
    return printed;
}

} // namespace ksgrph

VT_EXPORT HGLOBAL GrGraphToHandle(HGRGRAPH graph, HWND window, const RECT* rect)
{
    return renderPicture(graph, window, rect, nullptr, 0);
}

VT_EXPORT HGLOBAL GrGraphToHandleEx(HGRGRAPH graph, HWND window, const RECT* rect, GrDrawProc draw, LONG_PTR user)
{
    return renderPicture(graph, window, rect, draw, user);
}

VT_EXPORT LONG GrGraphToClipboard(HGRGRAPH graph, HWND window, const RECT* rect)
{
    HGLOBAL picture = renderPicture(graph, window, rect, nullptr, 0);
    if (!picture)
        return 1;
    if (!OpenClipboard(window)) {
        destroyPicture(picture);
        return 2;
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_METAFILEPICT, picture)) {
        CloseClipboard();
        destroyPicture(picture);
        return 2;
    }
    setCompanions(picture);
    CloseClipboard();
    return 0;
}

VT_EXPORT LONG GrPictureToFile(HGLOBAL picture, LPCSTR path)
{
    const PictureView v = viewOf(picture);
    if (!v.metafile)
        return GR_FILE_BADPICTURE;
    if (!path || !*path)
        return GR_FILE_BADNAME;
    const std::string target(path);
    std::string bytes;
    if (endsWith(target, ".svg")) {
        bytes = ksgrph::metafileToSvg(v.metafile, v.width, v.height);
    } else if (endsWith(target, ".bmp")) {
        const std::vector<unsigned char> dib = ksgrph::metafileToDib(v.metafile, v.width, v.height);
        if (!dib.empty()) {
            BITMAPFILEHEADER file {};
            file.bfType = 0x4D42; // "BM"
            file.bfSize = static_cast<DWORD>(sizeof file + dib.size());
            file.bfOffBits = static_cast<DWORD>(sizeof file + sizeof(BITMAPINFOHEADER));
            bytes.assign(reinterpret_cast<const char*>(&file), sizeof file);
            bytes.append(reinterpret_cast<const char*>(dib.data()), dib.size());
        }
    } else if (endsWith(target, ".png")) {
        bytes = ksgrph::metafileToPng(v.metafile, v.width, v.height);
    } else {
        return GR_FILE_BADNAME;
    }
    if (bytes.empty())
        return GR_FILE_BADPICTURE;
    vtbase::SafeFile out;
    if (out.open(target) != 0)
        return GR_FILE_NOTWRITTEN;
    out.write(bytes);
    return out.commit() == 0 ? GR_FILE_WRITTEN : GR_FILE_NOTWRITTEN;
}

VT_EXPORT void gpmPrintGraphEx(HWND owner, HGRGRAPH graph, LONG showDialog)
{
    if (!ksgrph::graphRecord(graph))
        return;
    char documentName[32] = "";
    LoadString(ownModule(), kDocumentNameId, documentName, sizeof documentName);

    PRINTDLG pd {};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = owner;
    // Without the dialog the default printer's context is asked for
    // directly, so the default printer is printed on whether or not the
    // system hands back its device names.
    pd.Flags = showDialog ? PD_HIDEPRINTTOFILE | PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION
                          : PD_RETURNDEFAULT | PD_RETURNDC;
    pd.nCopies = 1;
    if (!PrintDlg(&pd))
        return; // cancelled, or no printer: nothing printed
    HDC dc = pd.hDC;
    int copies = std::max<int>(1, pd.nCopies);
    if (!dc && pd.hDevNames) {
        if (const auto* names = static_cast<const DEVNAMES*>(GlobalLock(pd.hDevNames))) {
            const char* base = reinterpret_cast<const char*>(names);
            const auto* mode = pd.hDevMode ? static_cast<const DEVMODE*>(GlobalLock(pd.hDevMode)) : nullptr;
            dc = CreateDC(base + names->wDriverOffset, base + names->wDeviceOffset, nullptr, mode);
            if (mode)
                GlobalUnlock(pd.hDevMode);
            GlobalUnlock(pd.hDevNames);
        }
        copies = 1;
    }
    if (pd.hDevNames)
        GlobalFree(pd.hDevNames);
    if (pd.hDevMode)
        GlobalFree(pd.hDevMode);
    if (!dc)
        return;
    const HCURSOR cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    ksgrph::printCopies(dc, graph, copies, documentName);
    SetCursor(cursor);
    DeleteDC(dc);
}

VT_EXPORT LONG gpmPrintGraph(HWND owner, HGRGRAPH graph)
{
    gpmPrintGraphEx(owner, graph, 1);
    return 0;
}
