// The display state: screen depth and display mode, the shared buffers and
// bitmap headers, the library's palettes and the binding to the
// colour-management tool.
#include "display_internal.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vtdisplay {

namespace {

// Start-up sizes of the shared buffers; they grow with the widest row drawn.
constexpr size_t kLineBytes = 807306;
constexpr size_t kScratchBytes = 38406;
constexpr size_t kSpareBytes = 45587;
// No single buffer grows beyond this: a row that needs more is refused.
constexpr uint64_t kMaxBufferBytes = uint64_t {1} << 30;

// Built-in pseudo colours, red, green, blue.
constexpr DWORD kPseudoColours[64] = {
    0xFF0000,
    0xFFFF00,
    0x00FF00,
    0x00FFFF,
    0x0000FF,
    0xFF00FF,
    0xFFFFFF,
    0x000000,
    0x800000,
    0x808000,
    0x008000,
    0x008080,
    0x000080,
    0x800080,
    0x808080,
    0xC0C0C0,
    0xFF8080,
    0xFFFFE8,
    0x80FF80,
    0x00FF80,
    0x80FFFF,
    0x0080FF,
    0xFF80C0,
    0xFF80FF,
    0xFFFF80,
    0x80FF00,
    0x0080C0,
    0x8080C0,
    0x804040,
    0x008080,
    0x004080,
    0x8080FF,
    0x800040,
    0xFF0080,
    0x800000,
    0xFF8000,
    0x008000,
    0x008040,
    0x0000A0,
    0x800080,
    0x8000FF,
    0x400000,
    0x804000,
    0x004000,
    0x004040,
    0x000080,
    0x000040,
    0x400040,
    0x400080,
    0x808000,
    0x808040,
    0x408080,
    0x828282,
    0x828282,
    0x828282,
    0x828282,
    0x828282,
    0x828282,
    0x828282,
    0x828282,
    0x828282,
    0x828282,
    0x828282,
    0x828282,
};

HPALETTE makePalette(const std::vector<PALETTEENTRY>& entries)
{
    std::vector<BYTE> block(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
    log->palVersion = 0x300;
    log->palNumEntries = static_cast<WORD>(entries.size());
    std::memcpy(log->palPalEntry, entries.data(), entries.size() * sizeof(PALETTEENTRY));
    return CreatePalette(log);
}

// k x 36.43 rounded to the nearest integer, in integers.
BYTE level332(int k)
{
    return static_cast<BYTE>((k * 3643 + 50) / 100);
}

std::vector<PALETTEENTRY> pseudoEntries(const BYTE* table, bool builtIn)
{
    std::vector<PALETTEENTRY> entries(128);
    for (int i = 0; i < 64; ++i) {
        if (builtIn || !table) {
            const DWORD c = kPseudoColours[i];
            entries[i] = {static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c), 0};
        } else {
            entries[i] = {table[4 * i], table[256 + 4 * i], table[512 + 4 * i], 0};
        }
        const BYTE g = static_cast<BYTE>(4 * i);
        entries[64 + i] = {g, g, g, 0};
    }
    return entries;
}

void setHeader(DibHeader& h, int bits, int colours)
{
    std::memset(&h, 0, sizeof h);
    h.header.biSize = sizeof(BITMAPINFOHEADER);
    h.header.biWidth = 0;
    h.header.biHeight = 1;
    h.header.biPlanes = 1;
    h.header.biBitCount = static_cast<WORD>(bits);
    h.header.biCompression = BI_RGB;
    h.header.biClrUsed = static_cast<DWORD>(colours);
}

void fillHeaders(DisplayState& s)
{
    DibHeader& bilevel = s.headers[kClassBilevel];
    DibHeader& grey = s.headers[kClassGrey];
    DibHeader& colour = s.headers[kClassColour];
    setHeader(bilevel, 1, 2);
    setHeader(grey, 8, 256);
    switch (s.mode) {
    case DISPLAY_MODE_16: {
        bilevel.indices()[0] = 0;
        bilevel.indices()[1] = 19;
        const WORD greys[4] = {0, 12, 11, 19};
        for (int i = 0; i < 256; ++i)
            grey.indices()[i] = greys[i & 3];
        setHeader(colour, 8, 256);
        const WORD colours[8] = {0, 13, 14, 15, 16, 17, 18, 19};
        for (int i = 0; i < 256; ++i)
            colour.indices()[i] = colours[i & 7];
        break;
    }
    case DISPLAY_MODE_PALETTE:
        bilevel.indices()[0] = 0;
        bilevel.indices()[1] = 255;
        for (int i = 0; i < 256; ++i)
            grey.indices()[i] = static_cast<WORD>(i / 4);
        setHeader(colour, 8, 256);
        for (int i = 0; i < 256; ++i)
            colour.indices()[i] = static_cast<WORD>(i);
        break;
    default:
        bilevel.colours[0] = RGBQUAD {0, 0, 0, 0};
        bilevel.colours[1] = RGBQUAD {255, 255, 255, 0};
        for (int i = 0; i < 256; ++i) {
            const BYTE v = static_cast<BYTE>(i);
            grey.colours[i] = RGBQUAD {v, v, v, 0};
        }
        setHeader(colour, 24, 0);
        break;
    }
}

void deletePalette(HPALETTE& palette)
{
    if (palette)
        DeleteObject(palette);
    palette = nullptr;
}

bool buildState(DisplayState& s)
{
    s.initialised = false;
    HDC screen = GetDC(nullptr);
    s.bpp = screen ? GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    switch (s.bpp) {
    case 4:
        s.mode = DISPLAY_MODE_16;
        break;
    case 8:
        s.mode = DISPLAY_MODE_PALETTE;
        break;
    case 15:
    case 16:
    case 24:
    case 32:
        s.mode = DISPLAY_MODE_TRUE;
        break;
    default:
        s.mode = DISPLAY_MODE_NONE;
        return false;
    }
    try {
        s.line.assign(kLineBytes, 0);
        s.scratch.assign(kScratchBytes, 0);
        s.spare.assign(kSpareBytes, 0);
    } catch (const std::bad_alloc&) {
        s.line = {};
        s.scratch = {};
        s.spare = {};
        return false;
    }
    fillHeaders(s);
    deletePalette(s.grey);
    deletePalette(s.p332);
    deletePalette(s.pseudo);
    s.grey = CreateGrayPalette();
    s.p332 = Create332Palette();
    s.pseudo = CreatePseudoPalette(nullptr, 1);
    s.colourUse = s.mode == DISPLAY_MODE_TRUE ? DIB_RGB_COLORS : DIB_PAL_COLORS;
    s.initialised = true;
    return true;
}

void closeState(DisplayState& s)
{
    s.line = {};
    s.scratch = {};
    s.spare = {};
    if (s.mode == DISPLAY_MODE_PALETTE) {
        deletePalette(s.grey);
        deletePalette(s.p332);
        deletePalette(s.pseudo);
    }
    s.initialised = false;
}

} // namespace

DisplayState& state()
{
    static DisplayState* s = new DisplayState; // lives to the end of the process
    return *s;
}

bool ensureDisplay()
{
    DisplayState& s = state();
    if (!s.attempted) {
        s.attempted = true;
        buildState(s);
    }
    return s.initialised;
}

BYTE* growBuffer(std::vector<BYTE>& buffer, uint64_t bytes)
{
    if (bytes > kMaxBufferBytes)
        return nullptr;
    if (buffer.size() < bytes) {
        try {
            buffer.resize(static_cast<size_t>(bytes));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return buffer.data();
}

uint64_t dibStride(int cls, int mode, int width)
{
    const uint64_t w = width > 0 ? static_cast<uint64_t>(width) : 0;
    uint64_t bytes;
    if (cls == kClassBilevel)
        bytes = (w + 7) / 8;
    else if (cls == kClassColour && mode == DISPLAY_MODE_TRUE)
        bytes = 3 * w;
    else
        bytes = w;
    return (bytes + 3) & ~uint64_t {3};
}

bool isGreyType(int type)
{
    return type == IMC_GRAY || type == IMC_GRAY12 || type == IMC_FLOAT || type == IMC_GRAY16;
}

bool isColourType(int type)
{
    return type == IMC_PALETTE || type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;
}

int classOfType(int type)
{
    if (type == IMC_BILEVEL)
        return kClassBilevel;
    return isColourType(type) ? kClassColour : kClassGrey;
}

size_t displayTableSize(int type)
{
    switch (type) {
    case IMC_BILEVEL:
    case IMC_GRAY:
        return 256;
    case IMC_PALETTE:
    case IMC_RGB:
        return 768;
    case IMC_GRAY12:
        return 4096;
    case IMC_FLOAT:
    case IMC_GRAY16:
        return 65536;
    case IMC_RGB36:
        return 12288;
    case IMC_RGB48:
        return 196608;
    default:
        return 0;
    }
}

namespace {

// `planes` ramps of `entries` bytes one after the other, entry i of each
// being i >> shift.
void fillRamps(BYTE* block, int planes, int entries, int shift)
{
    for (int plane = 0; plane < planes; ++plane)
        for (int i = 0; i < entries; ++i)
            block[entries * plane + i] = static_cast<BYTE>(i >> shift);
}

} // namespace

void buildDefaultTable(int type, BYTE* block)
{
    switch (type) {
    case IMC_GRAY12:
        fillRamps(block, 1, 4096, 4);
        break;
    case IMC_RGB36:
        fillRamps(block, 3, 4096, 4);
        break;
    case IMC_FLOAT:
    case IMC_GRAY16:
        fillRamps(block, 1, 65536, 8);
        break;
    case IMC_RGB48:
        fillRamps(block, 3, 65536, 8);
        break;
    default:
        fillRamps(block, 3, 256, 0);
        break;
    }
}

void selectAndRealise(HDC dc, HPALETTE palette)
{
    if (!dc || !palette)
        return;
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
}

void rebuildPseudoPalette(const BYTE* table)
{
    DisplayState& s = state();
    deletePalette(s.pseudo);
    s.pseudo = CreatePseudoPalette(table, table ? 0 : 1);
}

void loadColourManagement()
{
    CmmBinding& b = state().cmm;
    if (b.tried)
        return;
    b.tried = true;
    HMODULE module = LoadLibrary("vtcmm32.dll");
    if (!module)
        return;
    auto configure = reinterpret_cast<int(CALLBACK*)(CORIMG, HDC, int)>(GetProcAddress(module, "VtCMMConfigureDC"));
    auto active = reinterpret_cast<int(CALLBACK*)()>(GetProcAddress(module, "IsCMMActive"));
    auto set = reinterpret_cast<int(CALLBACK*)(short, short, LPCSTR)>(GetProcAddress(module, "VtCMMSet"));
    if (!configure || !active || !set) {
        FreeLibrary(module);
        return;
    }
    b.module = module;
    b.configureDC = configure;
    b.isActive = active;
    b.set = set;
}

const BYTE* imageTable(CORIMG image, int frame, LONG tag, std::vector<BYTE>& hold)
{
    LONG size = 0;
    const bool onFrame = frame >= 0;
    if ((onFrame ? CorImgGetFrameDataSize(image, tag, frame, &size) : CorImgGetDataSize(image, tag, &size)) != 0
        || size <= 0)
        return nullptr;
    try {
        hold.assign(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if ((onFrame ? CorImgGetFrameData(image, tag, frame, hold.data()) : CorImgGetData(image, tag, hold.data())) != 0)
        return nullptr;
    // One form only: the address of a 768-byte table, which the image owns
    // and the file writers save (a table stored in the block itself would
    // show here and be lost on saving).
    if (size != static_cast<LONG>(sizeof(void*)))
        return nullptr;
    const BYTE* table = nullptr;
    std::memcpy(&table, hold.data(), sizeof table);
    return table;
}

void configureColourManagement(CORIMG image, HDC dc)
{
    loadColourManagement();
    const CmmBinding& b = state().cmm;
    if (b.configureDC && b.isActive && b.isActive())
        b.configureDC(image, dc, 0);
}

} // namespace vtdisplay

using namespace vtdisplay;

VT_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    constexpr DWORD kProcessDetach = 0, kProcessAttach = 1;
    if (reason == kProcessAttach) {
        state().attempted = true;
        buildState(state());
    } else if (reason == kProcessDetach) {
        closeState(state());
    }
    return TRUE;
}

VT_EXPORT int GetDisplayInformation(void)
{
    DisplayState& s = state();
    s.attempted = true;
    return buildState(s) ? 1 : 0;
}

VT_EXPORT int InitDisplayUtils(void)
{
    return GetDisplayInformation();
}

VT_EXPORT void CloseDisplayUtils(void)
{
    DisplayState& s = state();
    s.attempted = true; // stays closed until initialised again
    closeState(s);
}

VT_EXPORT int GetDisplayBpp(void)
{
    ensureDisplay();
    return state().bpp;
}

VT_EXPORT HPALETTE CreateGrayPalette(void)
{
    std::vector<PALETTEENTRY> entries(64);
    for (int i = 0; i < 64; ++i) {
        const BYTE g = static_cast<BYTE>(4 * i);
        entries[i] = {g, g, g, 0};
    }
    return makePalette(entries);
}

VT_EXPORT HPALETTE Create332Palette(void)
{
    std::vector<PALETTEENTRY> entries(256);
    for (int i = 0; i < 256; ++i)
        entries[i] = {level332(i >> 5), level332((i >> 2) & 7), static_cast<BYTE>(85 * (i & 3)), 0};
    return makePalette(entries);
}

VT_EXPORT HPALETTE CreatePseudoPalette(const BYTE* colourTable, int builtIn)
{
    return makePalette(pseudoEntries(colourTable, builtIn != 0));
}

VT_EXPORT HPALETTE InqGrayPalette(void)
{
    ensureDisplay();
    return state().grey;
}

VT_EXPORT HPALETTE Inq332Palette(void)
{
    ensureDisplay();
    return state().p332;
}

VT_EXPORT void DisplayDestroyPalettes(void)
{
    DisplayState& s = state();
    deletePalette(s.grey);
    deletePalette(s.p332);
    deletePalette(s.pseudo);
}

VT_EXPORT int DisplaySetWindowPalette(HWND window, int type, BOOL background, CORIMG image)
{
    if (!ensureDisplay())
        return 0;
    DisplayState& s = state();
    if (s.mode != DISPLAY_MODE_PALETTE || type == IMC_BILEVEL)
        return 0;
    HDC dc = GetDC(window);
    if (!dc)
        return 0;
    int cls = type;
    if (isGreyType(type)) {
        std::vector<BYTE> hold;
        const bool pseudo = image >= 0
            && (imageTable(image, -1, DISPLAY_TAG_PSEUDO_TABLE, hold)
                || imageTable(image, -1, DISPLAY_TAG_SEGMENT_TABLE, hold));
        if (pseudo) {
            SelectPalette(dc, s.pseudo, background);
            cls = 3;
        } else {
            SelectPalette(dc, s.grey, background);
        }
    } else if (isColourType(type)) {
        SelectPalette(dc, s.p332, background);
        cls = 3;
    }
    const UINT realised = RealizePalette(dc);
    ReleaseDC(window, dc);

    // Grey types form one class, colour (and pseudo colour) another.
    auto group = [](int c) { return c == 3 ? 1 : c == 7 ? 2 : 0; };
    const int previous = s.lastPaletteClass;
    s.lastPaletteClass = cls;
    if (background)
        return realised != 0;
    return (realised != 0 || group(previous) != group(cls)) ? 1 : 0;
}

VT_EXPORT int SetUtilsPtr(int bind)
{
    CmmBinding& b = state().cmm;
    if (bind) {
        loadColourManagement();
    } else {
        if (b.module)
            FreeLibrary(b.module);
        b = CmmBinding {};
        b.tried = true; // unbound for good
    }
    return (b.configureDC && b.isActive) ? 1 : 0;
}
