// Logical palettes, the system palette of a palette screen and the screen's
// bit depth.
//
// On a palette screen the system palette has 256 entries: the 20 static
// colours at 0-9 and 246-255 and 236 free entries.  Realising a logical
// palette in the foreground hands the free entries out anew, in the order of
// the logical entries; in the background it only takes entries nobody uses.
// Entries matching a colour already in place share it; when the free entries
// run out the rest map to the nearest colour.  Window surfaces store system
// indices, so what a window shows follows the system palette, as on such a
// screen.
#include "gdi_internal.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace vtsys::gdi {

namespace {

// Depth reported for the screen in bits per pixel. 8 turns on the palette paths; at other depths
// realize returns before touching the system palette.
std::atomic<int> g_screenBits {32};

// The default palette: the static colours of a palette screen.
const PALETTEENTRY kStatic[20] = {
    {0, 0, 0, 0},
    {128, 0, 0, 0},
    {0, 128, 0, 0},
    {128, 128, 0, 0},
    {0, 0, 128, 0},
    {128, 0, 128, 0},
    {0, 128, 128, 0},
    {192, 192, 192, 0},
    {192, 220, 192, 0},
    {166, 202, 240, 0},
    {255, 251, 240, 0},
    {160, 160, 164, 0},
    {128, 128, 128, 0},
    {255, 0, 0, 0},
    {0, 255, 0, 0},
    {255, 255, 0, 0},
    {0, 0, 255, 0},
    {255, 0, 255, 0},
    {0, 255, 255, 0},
    {255, 255, 255, 0},
};

const COLORREF kStandard16[16] = {
    RGB(0, 0, 0),
    RGB(128, 0, 0),
    RGB(0, 128, 0),
    RGB(128, 128, 0),
    RGB(0, 0, 128),
    RGB(128, 0, 128),
    RGB(0, 128, 128),
    RGB(192, 192, 192),
    RGB(128, 128, 128),
    RGB(255, 0, 0),
    RGB(0, 255, 0),
    RGB(255, 255, 0),
    RGB(0, 0, 255),
    RGB(255, 0, 255),
    RGB(0, 255, 255),
    RGB(255, 255, 255),
};

// The entries between the two static blocks, 10 to 245 inclusive, which makes 236.
constexpr int kFirstFree = 10;
constexpr int kLastFree = 245;

struct SystemPalette {
    std::mutex mutex;
    COLORREF colors[256];
    // Marks entries a mapping may share. A foreground realise clears the flag on free entries but
    // leaves their colour in place, so colors[i] alone does not tell whether entry i is taken.
    bool used[256];
    uint64_t version = 1;
    std::vector<uint8_t> inverse; // 5-5-5 colour -> nearest index
    // The version that inverse was built from. It starts at 0 while version starts at 1 and only
    // grows, so the first request always builds the table.
    uint64_t inverseVersion = 0;

    SystemPalette() { reset(); }
    void reset()
    {
        for (int i = 0; i < 256; ++i) {
            colors[i] = 0;
            used[i] = false;
        }
        for (int i = 0; i < 20; ++i) {
            // The first ten static colours keep their index and the last ten move to the top: i =
            // 10 lands at 246, i = 19 at 255.
            const int at = i < 10 ? i : 236 + i;
            colors[at] = RGB(kStatic[i].peRed, kStatic[i].peGreen, kStatic[i].peBlue);
            used[at] = true;
        }
        ++version;
    }
};

SystemPalette& sysPal()
{
    // Created on first use and never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static SystemPalette* p = new SystemPalette;
    return *p;
}

} // namespace

int screenBitDepth()
{
    return g_screenBits.load();
}
bool paletteScreen()
{
    return g_screenBits.load() == 8;
}

void setScreenBits(int bits)
{
    // A depth outside the list becomes 32, so 15 gives 32 bits. The system palette goes back to
    // its static colours on each call, even if the depth stays the same.
    g_screenBits = (bits == 4 || bits == 8 || bits == 16 || bits == 24) ? bits : 32;
    SystemPalette& s = sysPal();
    std::lock_guard lock(s.mutex);
    s.reset();
}

const PALETTEENTRY* staticColors()
{
    return kStatic;
}
const COLORREF* systemPaletteColors()
{
    return sysPal().colors;
}
uint64_t systemPaletteVersion()
{
    return sysPal().version;
}

uint8_t nearestSystemIndex(COLORREF color)
{
    // The mask drops the top byte of the COLORREF, which carries a flag and not colour, before
    // distances are measured.
    return static_cast<uint8_t>(nearestIndex(sysPal().colors, 256, color & 0xFFFFFF));
}

// A 32K-entry table from 5-5-5 colours to the nearest system index, rebuilt
// when the system palette changed; bulk conversions of colour rows use it.
const uint8_t* systemInverseTable()
{
    SystemPalette& s = sysPal();
    std::lock_guard lock(s.mutex);
    if (s.inverseVersion != s.version || s.inverse.empty()) {
        s.inverse.resize(32768);
        for (int c = 0; c < 32768; ++c) {
            // Red sits in the top five bits here, unlike in a COLORREF. Each channel is stretched
            // from 0-31 to 0-255, with the division cutting down: 31 gives 255, 16 gives 131 and 1
            // gives 8.
            const int r = ((c >> 10) & 31) * 255 / 31, g = ((c >> 5) & 31) * 255 / 31, b = (c & 31) * 255 / 31;
            s.inverse[static_cast<size_t>(c)] = static_cast<uint8_t>(nearestIndex(s.colors, 256, RGB(r, g, b)));
        }
        s.inverseVersion = s.version;
    }
    return s.inverse.data();
}

COLORREF nearestStandardColor(COLORREF color)
{
    return kStandard16[nearestIndex(kStandard16, 16, color & 0xFFFFFF)];
}

// Turns a logical index into a system index. A map left by realize wins; without one the index is
// derived from the entry itself, so drawing also works before a palette is realised. An index out
// of range gives 0.
uint8_t systemIndexOf(PaletteObject& p, int index)
{
    if (index < 0 || index >= static_cast<int>(p.entries.size()))
        return 0;
    if (index < static_cast<int>(p.toSystem.size()))
        return p.toSystem[static_cast<size_t>(index)];
    // The stock palette never holds a map, since realize clears it. Its 20 entries have fixed
    // places instead: index 7 stays 7, index 12 becomes 248.
    if (p.stock && p.entries.size() == 20)
        return static_cast<uint8_t>(index < 10 ? index : 236 + index);
    const PALETTEENTRY& e = p.entries[static_cast<size_t>(index)];
    // An explicit entry holds a system index in place of a colour, and the cast keeps its low
    // byte.
    if (e.peFlags & PC_EXPLICIT)
        return static_cast<uint8_t>(e.peRed | (e.peGreen << 8));
    return nearestSystemIndex(RGB(e.peRed, e.peGreen, e.peBlue));
}

// Maps a logical palette into the system palette; returns the number of
// system entries whose colour changed.
UINT realize(PaletteObject& p, bool background)
{
    if (!paletteScreen())
        return 0;
    if (p.stock) {
        p.toSystem.clear();
        return 0;
    }
    SystemPalette& s = sysPal();
    std::unique_lock lock(s.mutex);
    // Snapshot for counting at the end. An entry that is released and then receives the same
    // colour again does not count as changed.
    COLORREF before[256];
    std::memcpy(before, s.colors, sizeof before);
    // Releases the entries taken by earlier palettes. The static ones lie outside this range and
    // stay in use.
    if (!background)
        for (int i = kFirstFree; i <= kLastFree; ++i)
            s.used[i] = false;
    p.toSystem.assign(p.entries.size(), 0);
    // Moves forward only. Nothing is released inside the loop, so entries already passed need no
    // second look.
    int nextFree = kFirstFree;
    for (size_t k = 0; k < p.entries.size(); ++k) {
        const PALETTEENTRY& e = p.entries[k];
        if (e.peFlags & PC_EXPLICIT) {
            p.toSystem[k] = static_cast<uint8_t>(e.peRed);
            continue;
        }
        const COLORREF c = RGB(e.peRed, e.peGreen, e.peBlue);
        int at = -1;
        // Entries flagged PC_NOCOLLAPSE or PC_RESERVED skip the search for a match and ask for an
        // entry of their own. In the foreground, the plain colours (255,0,0), (10,20,30),
        // (10,20,30) map to 249, 10, 10; with PC_RESERVED on the third it takes 11.
        if (!(e.peFlags & (PC_NOCOLLAPSE | PC_RESERVED)))
            for (int i = 0; i < 256 && at < 0; ++i)
                if (s.used[i] && s.colors[i] == c)
                    at = i;
        if (at < 0) {
            while (nextFree <= kLastFree && s.used[nextFree])
                ++nextFree;
            if (nextFree <= kLastFree) {
                at = nextFree;
                s.colors[at] = c;
                s.used[at] = true;
            }
        }
        if (at < 0) {
            // No room: the nearest colour in use.
            COLORREF table[256];
            // Leads from a position in the packed table back to the system index, because unused
            // entries are left out. The table is never empty, as the 20 static entries are always
            // in use.
            int index[256];
            int n = 0;
            for (int i = 0; i < 256; ++i)
                if (s.used[i]) {
                    table[n] = s.colors[i];
                    index[n++] = i;
                }
            at = index[nearestIndex(table, n, c)];
        }
        p.toSystem[k] = static_cast<uint8_t>(at);
    }
    UINT changed = 0;
    for (int i = 0; i < 256; ++i)
        if (before[i] != s.colors[i])
            ++changed;
    // The version moves only on a real colour change, which spares systemInverseTable a rebuild of
    // its 32768 entries.
    if (changed)
        ++s.version;
    return changed;
}

} // namespace vtsys::gdi

using namespace vtsys::gdi;

VT_EXPORT HPALETTE CreatePalette(const LOGPALETTE* lp)
{
    if (!lp || lp->palNumEntries == 0 || lp->palNumEntries > 1024)
        return nullptr;
    auto p = std::make_unique<PaletteObject>();
    // palPalEntry is declared with one element, but the caller's memory must hold palNumEntries of
    // them. They are copied, so the caller may free its structure afterwards.
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return addHandle<HPALETTE>(std::move(p));
}

// Builds 236 entries: ten static colours, a 6x6x6 colour cube and the other ten static colours.
// Cube steps are 51 apart, so 5 reaches 255. A cube colour sits at 10 + 36r + 6g + b: r = 1, g =
// 2, b = 3 is entry 61 with the colour (51,102,153).
VT_EXPORT HPALETTE CreateHalftonePalette(HDC)
{
    auto p = std::make_unique<PaletteObject>();
    p->entries.assign(kStatic, kStatic + 10);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p->entries.push_back(
                    PALETTEENTRY {static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(b * 51), 0});
    p->entries.insert(p->entries.end(), kStatic + 10, kStatic + 20);
    return addHandle<HPALETTE>(std::move(p));
}

// Only notes the palette and the background flag in the device context; system entries are handed
// out when RealizePalette is called.
VT_EXPORT HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc || !findPalette(palette))
        return nullptr;
    if (dc->recording()) {
        // The palette travels with the record: the flag and its entries.
        const PaletteObject& p = *findPalette(palette);
        std::vector<uint8_t> bytes(p.entries.size() * sizeof(PALETTEENTRY));
        if (!bytes.empty())
            std::memcpy(bytes.data(), p.entries.data(), bytes.size());
        record(*dc, MetaOp::SelectPalette, {forceBackground ? 1 : 0}, std::move(bytes));
    }
    // A context with no palette chosen yet reports the default one, so the caller gets a handle it
    // can select back later.
    HPALETTE previous = dc->palette ? dc->palette : defaultPalette();
    dc->palette = palette;
    dc->paletteBackground = forceBackground != FALSE;
    return previous;
}

VT_EXPORT UINT RealizePalette(HDC hdc)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc)
        return GDI_ERROR;
    // A recorded call ends here and leaves the system palette alone.
    if (record(*dc, MetaOp::RealizePalette, {}))
        return 0;
    if (dc->dcKind == DcKind::Printer)
        return 0;
    return realize(paletteOf(*dc), dc->paletteBackground);
}

VT_EXPORT BOOL UnrealizeObject(HGDIOBJ object)
{
    GdiObject* o = findObject(vtHandleId(object));
    if (!o)
        return FALSE;
    // Without its map the palette falls back to the derived indices in systemIndexOf until it is
    // realised again. Objects of other kinds are left as they are and still give TRUE.
    if (o->kind == ObjectKind::Palette)
        static_cast<PaletteObject*>(o)->toSystem.clear();
    return TRUE;
}

VT_EXPORT UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries)
{
    PaletteObject* p = findPalette(palette);
    if (!p)
        return 0;
    const UINT size = static_cast<UINT>(p->entries.size());
    // A null buffer asks for the size of the palette; start and count are then ignored.
    if (!entries)
        return size;
    if (start >= size)
        return 0;
    const UINT n = std::min(count, size - start);
    std::memcpy(entries, p->entries.data() + start, n * sizeof(PALETTEENTRY));
    return n;
}

VT_EXPORT UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries)
{
    PaletteObject* p = findPalette(palette);
    if (!p || p->stock || !entries)
        return 0;
    const UINT size = static_cast<UINT>(p->entries.size());
    if (start >= size)
        return 0;
    // start is below size here, so the subtraction cannot wrap. With 20 entries, start 15 and
    // count 10, five are copied.
    const UINT n = std::min(count, size - start);
    std::memcpy(p->entries.data() + start, entries, n * sizeof(PALETTEENTRY));
    // The map to system entries is kept, so system entries take the new colours at the next
    // realise.
    ++p->version;
    return n;
}

VT_EXPORT BOOL ResizePalette(HPALETTE palette, UINT count)
{
    PaletteObject* p = findPalette(palette);
    if (!p || p->stock || count == 0 || count > 1024)
        return FALSE;
    // Growing appends black entries and shrinking cuts off the tail. The map is dropped because it
    // was made for the old number of entries.
    p->entries.resize(count, PALETTEENTRY {0, 0, 0, 0});
    p->toSystem.clear();
    ++p->version;
    return TRUE;
}

// Changes colours without mapping anew: pixels keep their system index and the colour behind it
// changes. The result is TRUE even if no entry was marked for it.
VT_EXPORT BOOL AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries)
{
    PaletteObject* p = findPalette(palette);
    if (!p || !entries)
        return FALSE;
    // Only entries marked PC_RESERVED change, in the logical palette and,
    // where realised, in the system palette.
    for (UINT i = 0; i < count && start + i < p->entries.size(); ++i) {
        PALETTEENTRY& e = p->entries[start + i];
        if (!(e.peFlags & PC_RESERVED))
            continue;
        // The entry keeps its own flags, so it stays reserved for the next animation whatever
        // flags the caller passes.
        e = PALETTEENTRY {entries[i].peRed, entries[i].peGreen, entries[i].peBlue, e.peFlags};
        if (paletteScreen() && start + i < p->toSystem.size()) {
            SystemPalette& s = sysPal();
            std::lock_guard lock(s.mutex);
            s.colors[p->toSystem[start + i]] = RGB(e.peRed, e.peGreen, e.peBlue);
            // Makes systemInverseTable rebuild before its next use.
            ++s.version;
        }
    }
    return TRUE;
}

VT_EXPORT UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color)
{
    PaletteObject* p = findPalette(palette);
    if (!p || p->entries.empty())
        return CLR_INVALID;
    std::vector<COLORREF> table;
    table.reserve(p->entries.size());
    for (const PALETTEENTRY& e : p->entries)
        table.push_back(RGB(e.peRed, e.peGreen, e.peBlue));
    // A top byte of 1 marks a palette index, not a colour: 0x01000005 gives 5 if the palette has
    // more than five entries, otherwise 0.
    if ((color >> 24) == 0x01) {
        const UINT i = color & 0xFFFF;
        return i < table.size() ? i : 0;
    }
    return static_cast<UINT>(nearestIndex(table.data(), static_cast<int>(table.size()), color & 0xFFFFFF));
}

VT_EXPORT COLORREF GetNearestColor(HDC hdc, COLORREF color)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc)
        return CLR_INVALID;
    const COLORREF rgb = dc->resolveColor(color);
    if (Surface* s = dc->surface())
        return s->colorOf(s->rawOf(rgb));
    return rgb;
}

VT_EXPORT UINT GetSystemPaletteEntries(HDC, UINT start, UINT count, LPPALETTEENTRY entries)
{
    if (!paletteScreen())
        return 0;
    if (!entries)
        return 256;
    if (start >= 256)
        return 0;
    // Start 250 with count 300 yields the six entries up to 255.
    const UINT n = std::min<UINT>(count, 256 - start);
    const COLORREF* sys = systemPaletteColors();
    for (UINT i = 0; i < n; ++i) {
        const COLORREF c = sys[start + i];
        entries[i] = PALETTEENTRY {GetRValue(c), GetGValue(c), GetBValue(c), 0};
    }
    return n;
}

VT_EXPORT UINT GetSystemPaletteUse(HDC)
{
    return paletteScreen() ? SYSPAL_STATIC : SYSPAL_ERROR;
}

VT_EXPORT UINT SetSystemPaletteUse(HDC, UINT use)
{
    // The static colours stay: the suite never takes them over.
    if (!paletteScreen() || (use != SYSPAL_STATIC && use != SYSPAL_NOSTATIC))
        return SYSPAL_ERROR;
    // Also the answer to a request for SYSPAL_NOSTATIC, which changes nothing.
    return SYSPAL_STATIC;
}
