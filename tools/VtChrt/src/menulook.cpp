// What the icon menus share: the look, the icon cell size, the colour
// blends, the shared icon list keyed by command, and the icon pictures
// with their faded, shadow and disabled variants.
#include "iconmenu.h"

#include <kspfx/kspfx.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <set>
#include <unordered_map>

namespace chrt {

namespace {

constexpr const char* kLookSection = "ChartWindows";

struct LookState {
    bool lookRead = false;
    MenuLook look = MenuLook::kFlat;
    int iconWidth = 16;
    int iconHeight = 15;
    bool plainFallback = false;
    HIMAGELIST shared = nullptr;
    std::vector<UINT_PTR> sharedCommands;
    // Beside each command's first image: what it was made from (0 when not
    // known), so that the same icon added again is not made again.
    std::vector<uint64_t> sharedSources;
    // Beside it: the toolbar pictures and image it was made from (see
    // ToolbarPicturesKey), 0 when not made from a toolbar.
    std::vector<uint64_t> sharedPictures;
    // Each command's first index in the list.
    std::unordered_map<UINT_PTR, int> sharedFirst;
    // A SharedIconRoom lives: the list may hold more images than the table.
    bool roomOpen = false;
    std::set<UINT> reportedMissing;
    MenuMessageSink sink = nullptr;
};

LookState& state()
{
    static auto* s = new LookState; // lives as long as the library
    return *s;
}

const int kModuleAnchor = 0;

// Pixels of a bitmap as 0x00RRGGBB values, rows top down.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> data;
    BITMAPINFO info {};
    bool read(HBITMAP bitmap)
    {
        BITMAP bm {};
        if (!bitmap || !GetObject(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
            return false;
        width = bm.bmWidth;
        height = bm.bmHeight;
        info = vtsysTopDown32(width, height);
        data.assign(size_t(width) * size_t(height), 0);
        HDC dc = GetDC(nullptr);
        const int rows = GetDIBits(dc, bitmap, 0, UINT(height), data.data(), &info, DIB_RGB_COLORS);
        ReleaseDC(nullptr, dc);
        return rows == height;
    }
    void write(HBITMAP bitmap)
    {
        HDC dc = GetDC(nullptr);
        SetDIBits(dc, bitmap, 0, UINT(height), data.data(), &info, DIB_RGB_COLORS);
        ReleaseDC(nullptr, dc);
    }
    static COLORREF colour(uint32_t v) { return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }
    static uint32_t value(COLORREF c)
    {
        return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    }
};

// The colour the device stores for `colour`: a compatible bitmap of the
// image's size filled with it, read back at (1, 1).
uint32_t storedColour(COLORREF colour, int width, int height)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP probe = CreateCompatibleBitmap(screen, width < 2 ? 2 : width, height < 2 ? 2 : height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, probe);
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT r {0, 0, width < 2 ? 2 : width, height < 2 ? 2 : height};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    const COLORREF back = GetPixel(dc, 1, 1);
    SelectObject(dc, old);
    DeleteObject(probe);
    DeleteDC(dc);
    return Pixels::value(back);
}

// Every pixel visited column by column; `change` answers the new value.
template<typename Change> void eachPixel(HBITMAP bitmap, Change&& change)
{
    Pixels p;
    if (!p.read(bitmap))
        return;
    for (int x = 0; x < p.width; ++x)
        for (int y = 0; y < p.height; ++y) {
            uint32_t& v = p.data[size_t(y) * size_t(p.width) + size_t(x)];
            v = change(v) & 0xFFFFFF;
        }
    p.write(bitmap);
}

uint32_t referenceFor(HBITMAP bitmap, COLORREF colour)
{
    BITMAP bm {};
    GetObject(bitmap, sizeof bm, &bm);
    return storedColour(colour, bm.bmWidth, bm.bmHeight);
}

HDC mainWindowDC(HWND& window)
{
    window = PfxMainWindow();
    if (!window || !IsWindow(window))
        window = nullptr;
    return GetDC(window);
}

// Image `index` of a list as a picture and a mask (white where transparent)
// of the list's size.
struct IconPicture {
    HBITMAP image = nullptr;
    HBITMAP mask = nullptr;
    int width = 0, height = 0;
    IconPicture() = default;
    IconPicture(const IconPicture&) = delete;
    IconPicture& operator=(const IconPicture&) = delete;
    ~IconPicture()
    {
        if (image)
            DeleteObject(image);
        if (mask)
            DeleteObject(mask);
    }
    bool take(HIMAGELIST list, int index)
    {
        if (!list || index < 0 || index >= ImageList_GetImageCount(list)
            || !ImageList_GetIconSize(list, &width, &height))
            return false;
        HDC screen = GetDC(nullptr);
        image = CreateCompatibleBitmap(screen, width, height);
        mask = CreateCompatibleBitmap(screen, width, height);
        HDC dc = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        if (!image || !mask || !dc) {
            if (dc)
                DeleteDC(dc);
            return false;
        }
        HGDIOBJ old = SelectObject(dc, image);
        ImageList_Draw(list, index, dc, 0, 0, ILD_IMAGE);
        SelectObject(dc, mask);
        ImageList_Draw(list, index, dc, 0, 0, ILD_MASK);
        SelectObject(dc, old);
        DeleteDC(dc);
        return true;
    }
};

// What a shared icon is made from: the picture and mask taken from the
// source list, the cell size, the colours the variants use and whether they
// are made.  Never 0.
uint64_t sourceKey(const IconPicture& icon, bool variants)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    for (HBITMAP b : {icon.image, icon.mask}) {
        Pixels p;
        if (!p.read(b))
            return 0;
        mix(uint64_t(p.width) << 32 | uint32_t(p.height));
        for (uint32_t v : p.data)
            mix(v);
    }
    mix(uint64_t(uint32_t(MenuIconWidth())) << 32 | uint32_t(MenuIconHeight()));
    mix(uint64_t(GetSysColor(COLOR_BTNFACE)) << 32 | GetSysColor(COLOR_BTNSHADOW));
    mix(variants ? 1 : 2);
    return h ? h : 1;
}

// The three variants of image `index` of a list, made on `dc`.
struct Variants {
    HBITMAP bitmaps[3] = {nullptr, nullptr, nullptr};
    Variants() = default;
    Variants(const Variants&) = delete;
    Variants& operator=(const Variants&) = delete;
    ~Variants()
    {
        for (HBITMAP b : bitmaps)
            if (b)
                DeleteObject(b);
    }
    bool make(HDC dc, HIMAGELIST list, int index)
    {
        // The icon drawn once, copied for the other two.
        if (!RenderIconToBitmap(dc, list, index, &bitmaps[0]))
            return false;
        BITMAP bm {};
        GetObject(bitmaps[0], sizeof bm, &bm);
        HDC from = CreateCompatibleDC(dc);
        HDC to = CreateCompatibleDC(dc);
        HGDIOBJ oldFrom = SelectObject(from, bitmaps[0]);
        bool copied = from && to;
        for (int k = 1; k < 3 && copied; ++k) {
            bitmaps[k] = CreateCompatibleBitmap(dc, bm.bmWidth, bm.bmHeight);
            HGDIOBJ oldTo = bitmaps[k] ? SelectObject(to, bitmaps[k]) : nullptr;
            copied = bitmaps[k] && BitBlt(to, 0, 0, bm.bmWidth, bm.bmHeight, from, 0, 0, SRCCOPY);
            if (oldTo)
                SelectObject(to, oldTo);
        }
        SelectObject(from, oldFrom);
        DeleteDC(from);
        DeleteDC(to);
        if (!copied)
            return false;
        MakeFadedImage(bitmaps[0]);
        MakeShadowImage(bitmaps[1]);
        MakeDisabledImage(bitmaps[2], 0);
        return true;
    }
    bool appendTo(HIMAGELIST list) const
    {
        for (HBITMAP b : bitmaps)
            if (ImageList_AddMasked(list, b, GetSysColor(COLOR_BTNFACE)) < 0)
                return false;
        return true;
    }
};

// An image of a list as its pixels (COLORREF values, rows top first) and
// its mask (1 = transparent), read without drawing it.
struct IconPixels {
    int width = 0, height = 0;
    std::vector<COLORREF> colours;
    std::vector<BYTE> mask;
    bool read(HIMAGELIST list, int index)
    {
        if (!list || index < 0 || index >= ImageList_GetImageCount(list)
            || !ImageList_GetIconSize(list, &width, &height))
            return false;
        colours.resize(size_t(width) * size_t(height));
        mask.resize(colours.size());
        return vtsysImageListGetPixels(list, index, 1, colours.data(), mask.data());
    }
};

// Whether a list's images have the icon cell size, so that pictures made
// from them need no stretching.
bool cellSized(HIMAGELIST list)
{
    int w = 0, h = 0;
    return list && ImageList_GetIconSize(list, &w, &h) && w == MenuIconWidth() && h == MenuIconHeight();
}

// The faded, shadow and disabled variants of an icon, three images after
// one another, as the pixel procedures make them from the icon drawn over
// the button face and as a list then adds them masked by that face.
void makeVariantPixels(
    const IconInk& ink, const IconPixels& icon, std::vector<COLORREF>& colours, std::vector<BYTE>& mask)
{
    const size_t n = icon.colours.size();
    colours.assign(3 * n, RGB(0, 0, 0));
    mask.assign(3 * n, 1);
    const auto put = [&](size_t at, COLORREF c) {
        if (c != ink.face) {
            colours[at] = c;
            mask[at] = 0;
        }
    };
    for (size_t i = 0; i < n; ++i) {
        const COLORREF p = icon.mask[i] ? ink.face : (icon.colours[i] & 0xFFFFFF);
        if (p == ink.face)
            continue; // the background of all three: left alone, then transparent
        const int r = GetRValue(p), g = GetGValue(p), b = GetBValue(p);
        put(i, RGB(ink.faded[r], ink.faded[g], ink.faded[b]));
        put(n + i, ink.shadow);
        put(2 * n + i, ink.disabled[(r + g + b) / 3]);
    }
}

// The variants of image 0 of a list appended to it (the last step of
// loading an icon); false when they could not all be added.
bool appendVariantsOfFirst(const IconInk& ink, HIMAGELIST list)
{
    if (ink.direct && cellSized(list)) {
        IconPixels icon;
        if (!icon.read(list, 0))
            return false;
        std::vector<COLORREF> colours;
        std::vector<BYTE> mask;
        makeVariantPixels(ink, icon, colours, mask);
        return vtsysImageListSetPixels(list, ImageList_GetImageCount(list), 3, colours.data(), mask.data()) >= 0;
    }
    HWND window = nullptr;
    HDC dc = mainWindowDC(window);
    Variants v;
    const bool done = v.make(dc, list, 0) && v.appendTo(list);
    ReleaseDC(window, dc);
    return done;
}

// The key sourceKey gives for the picture and mask of an icon read in
// memory.
uint64_t sourceKey(const IconInk& ink, const IconPixels& icon, bool variants)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    mix(uint64_t(icon.width) << 32 | uint32_t(icon.height));
    for (COLORREF c : icon.colours)
        mix(Pixels::value(c));
    mix(uint64_t(icon.width) << 32 | uint32_t(icon.height));
    for (BYTE m : icon.mask)
        mix(m ? 0xFFFFFFu : 0u);
    mix(uint64_t(uint32_t(MenuIconWidth())) << 32 | uint32_t(MenuIconHeight()));
    mix(uint64_t(ink.face) << 32 | ink.shadow);
    mix(variants ? 1 : 2);
    return h ? h : 1;
}

uint64_t pictureKey(uint64_t pictures, int image)
{
    const uint64_t k = (pictures ^ uint64_t(uint32_t(image))) * 1099511628211ull;
    return k ? k : 1;
}

// What is known of entry `index`: made from a source with key `source`
// (0: unknown), from image `image` of the toolbar pictures `pictures` (0:
// none).
void noteShared(int index, uint64_t source, uint64_t pictures, int image)
{
    LookState& s = state();
    s.sharedSources.resize(s.sharedCommands.size(), 0);
    s.sharedPictures.resize(s.sharedCommands.size(), 0);
    if (index < 0 || size_t(index) >= s.sharedSources.size())
        return;
    s.sharedSources[size_t(index)] = source;
    s.sharedPictures[size_t(index)] = source && pictures ? pictureKey(pictures, image) : 0;
}

void rememberShared(UINT_PTR command, int index)
{
    state().sharedFirst.emplace(command, index);
}

// The shared list as many images as its table (the room given back).
void closeRoom()
{
    LookState& s = state();
    if (s.roomOpen && s.shared)
        ImageList_SetImageCount(s.shared, UINT(s.sharedCommands.size()));
    s.roomOpen = false;
}

void readLook()
{
    LookState& s = state();
    if (s.lookRead)
        return;
    s.lookRead = true;
    HWND app = PfxMainWindow();
    const std::string value = CkSetting(app, kLookSection).GetString(kMenuLookKey, "flat");
    s.look = (value == "classic" || value == "Classic") ? MenuLook::kClassic : MenuLook::kFlat;
}

} // namespace

HINSTANCE MenuModule()
{
    return vtsysModuleFromAddress(&kModuleAnchor);
}

void SetMenuMessageSink(MenuMessageSink sink)
{
    state().sink = sink;
}

void SayMenuMessage(const std::string& line)
{
    if (state().sink)
        state().sink(line);
    else
        std::fprintf(stderr, "Vistrel Prime: %s\n", line.c_str());
}

void SetMenuLook(MenuLook look)
{
    LookState& s = state();
    // The shared icons were made for the old look (with or without their
    // variants): they are made again as the menus ask for them.
    if (s.lookRead && s.look != look && s.shared) {
        ImageList_Destroy(s.shared);
        s.shared = nullptr;
        s.sharedCommands.clear();
        s.sharedSources.clear();
        s.sharedPictures.clear();
        s.sharedFirst.clear();
        s.roomOpen = false;
    }
    s.lookRead = true;
    s.look = look;
}

MenuLook ActiveMenuLook()
{
    readLook();
    return state().look;
}

bool IsClassicThemeActive()
{
    return ActiveMenuLook() == MenuLook::kClassic;
}

bool IsFlatMenuLook()
{
    return SystemVersionClass() == 7 && !IsClassicThemeActive();
}

int SystemVersionClass()
{
    return 7;
}

void SetMenuIconSize(int width, int height)
{
    if (width > 0 && height > 0 && width <= 256 && height <= 256) {
        state().iconWidth = width;
        state().iconHeight = height;
    }
}

int MenuIconWidth()
{
    return state().iconWidth;
}

int MenuIconHeight()
{
    return state().iconHeight;
}

bool PlainBitmapFallbackUsed()
{
    return state().plainFallback;
}

COLORREF BlendTowardWhite(COLORREF colour, double f)
{
    if (!(f > 0.0 && f <= 1.0))
        return colour;
    auto ch = [f](int c) { return static_cast<int>(c + f * (255 - c)); };
    return RGB(ch(GetRValue(colour)), ch(GetGValue(colour)), ch(GetBValue(colour)));
}

COLORREF BlendTowardBlack(COLORREF colour, double f)
{
    if (!(f > 0.0 && f <= 1.0))
        return colour;
    auto ch = [f](int c) { return static_cast<int>(c - f * c); };
    return RGB(ch(GetRValue(colour)), ch(GetGValue(colour)), ch(GetBValue(colour)));
}

HBITMAP LoadMenuBitmap(UINT id)
{
    size_t size = 0;
    const auto* file = static_cast<const uint8_t*>(vtsysFindBitmapResource(MenuModule(), MAKEINTRESOURCE(id), &size));
    constexpr size_t kFileHeader = 14;
    if (!file || size < kFileHeader + 40 || file[0] != 'B' || file[1] != 'M')
        return nullptr;
    BITMAPINFOHEADER header {};
    std::memcpy(&header, file + kFileHeader, sizeof header);
    DWORD colours = header.biClrUsed;
    if (colours == 0)
        colours = header.biBitCount == 1 ? 2 : header.biBitCount == 4 ? 16 : header.biBitCount == 8 ? 256 : 0;
    uint32_t offBits = 0;
    std::memcpy(&offBits, file + 10, 4);
    if (colours != 16 || header.biBitCount != 4 || header.biSize < 40 || header.biWidth <= 0 || header.biWidth > 32768
        || header.biHeight == 0 || header.biHeight > 32768 || header.biHeight < -32768
        || size_t(header.biSize) + 16 * 4 > size - kFileHeader || offBits > size)
        return nullptr;
    const uint64_t rows = header.biHeight < 0 ? uint64_t(-header.biHeight) : uint64_t(header.biHeight);
    const uint64_t stride = ((uint64_t(header.biWidth) * 4 + 31) / 32) * 4;
    if (offBits < kFileHeader + header.biSize + 64 || offBits + stride * rows > size)
        return nullptr;
    // The colour table with the four standard greys in the button colours.
    std::vector<uint32_t> info((sizeof(BITMAPINFOHEADER) + 16 * 4) / 4, 0);
    std::memcpy(info.data(), &header, sizeof header);
    reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biSize = sizeof(BITMAPINFOHEADER);
    auto* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(info.data()) + sizeof(BITMAPINFOHEADER));
    std::memcpy(table, file + kFileHeader + header.biSize, 16 * 4);
    const struct {
        COLORREF from;
        int to;
    } map[] = {{RGB(0, 0, 0), COLOR_BTNTEXT}, {RGB(128, 128, 128), COLOR_BTNSHADOW},
        {RGB(192, 192, 192), COLOR_BTNFACE}, {RGB(255, 255, 255), COLOR_BTNHIGHLIGHT}};
    for (int i = 0; i < 16; ++i) {
        const COLORREF c = RGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
        for (const auto& m : map)
            if (c == m.from) {
                const COLORREF to = GetSysColor(m.to);
                table[i] = {GetBValue(to), GetGValue(to), GetRValue(to), 0};
            }
    }
    const int width = header.biWidth, height = int(rows);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (!bitmap || !dc) {
        if (bitmap)
            DeleteObject(bitmap);
        if (dc)
            DeleteDC(dc);
        return nullptr;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    const int drawn = StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, file + offBits,
        reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, SRCCOPY);
    SelectObject(dc, old);
    DeleteDC(dc);
    if (drawn <= 0) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

bool RenderIconToBitmap(HDC dc, HIMAGELIST list, int index, HBITMAP* out)
{
    if (!out)
        return false;
    *out = nullptr;
    int lw = 0, lh = 0;
    if (!list || index < 0 || index >= ImageList_GetImageCount(list) || !ImageList_GetIconSize(list, &lw, &lh))
        return false;
    const int w = MenuIconWidth(), h = MenuIconHeight();
    HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
    HDC work = CreateCompatibleDC(dc);
    if (!bitmap || !work) {
        if (bitmap)
            DeleteObject(bitmap);
        if (work)
            DeleteDC(work);
        return false;
    }
    HGDIOBJ old = SelectObject(work, bitmap);
    const RECT all {0, 0, w, h};
    FillRect(work, &all, GetSysColorBrush(COLOR_BTNFACE));
    if (lw == w && lh == h) {
        ImageList_Draw(list, index, work, 0, 0, ILD_TRANSPARENT);
    } else { // stretched to the cell
        HBITMAP own = CreateCompatibleBitmap(dc, lw, lh);
        HDC ownDc = CreateCompatibleDC(dc);
        HGDIOBJ ownOld = SelectObject(ownDc, own);
        const RECT r {0, 0, lw, lh};
        FillRect(ownDc, &r, GetSysColorBrush(COLOR_BTNFACE));
        ImageList_Draw(list, index, ownDc, 0, 0, ILD_TRANSPARENT);
        StretchBlt(work, 0, 0, w, h, ownDc, 0, 0, lw, lh, SRCCOPY);
        SelectObject(ownDc, ownOld);
        DeleteDC(ownDc);
        DeleteObject(own);
    }
    SelectObject(work, old);
    DeleteDC(work);
    *out = bitmap;
    return true;
}

void MakeFadedImage(HBITMAP bitmap)
{
    const uint32_t ref = referenceFor(bitmap, GetSysColor(COLOR_BTNFACE));
    eachPixel(
        bitmap, [ref](uint32_t v) { return v == ref ? v : Pixels::value(BlendTowardWhite(Pixels::colour(v), 0.3)); });
}

void MakeShadowImage(HBITMAP bitmap)
{
    const uint32_t ref = referenceFor(bitmap, GetSysColor(COLOR_BTNFACE));
    const uint32_t shadow = Pixels::value(GetSysColor(COLOR_BTNSHADOW));
    eachPixel(bitmap, [ref, shadow](uint32_t v) { return v == ref ? v : shadow; });
}

void MakeDisabledImage(HBITMAP bitmap, COLORREF replacement)
{
    const uint32_t ref = referenceFor(bitmap, GetSysColor(COLOR_BTNFACE));
    const COLORREF shade = GetSysColor(COLOR_BTNSHADOW);
    eachPixel(bitmap, [&](uint32_t v) {
        if (v == ref)
            return replacement ? Pixels::value(replacement) : v;
        const int brightness = (int((v >> 16) & 0xFF) + int((v >> 8) & 0xFF) + int(v & 0xFF)) / 3;
        return Pixels::value(BlendTowardWhite(shade, brightness / 255.0));
    });
}

void RecolorGreyToButtonFace(HBITMAP bitmap)
{
    const uint32_t ref = referenceFor(bitmap, RGB(192, 192, 192));
    const uint32_t face = Pixels::value(GetSysColor(COLOR_BTNFACE));
    eachPixel(bitmap, [ref, face](uint32_t v) { return v == ref ? face : v; });
}

IconInk CurrentIconInk()
{
    IconInk ink;
    ink.face = GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
    ink.shadow = GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF;
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    // Bitmaps of the screen keep every colour as it is (no palette, no
    // snapping), the face included: a picture drawn into one and read back
    // is the list's pixels.
    ink.direct = bits > 8 && storedColour(ink.face, 2, 2) == Pixels::value(ink.face);
    for (int c = 0; c < 256; ++c) {
        ink.faded[c] = GetRValue(BlendTowardWhite(RGB(c, 0, 0), 0.3));
        ink.disabled[c] = BlendTowardWhite(ink.shadow, c / 255.0);
    }
    return ink;
}

HIMAGELIST NewIconList(int initial)
{
    return ImageList_Create(MenuIconWidth(), MenuIconHeight(), ILC_COLOR24 | ILC_MASK, initial, 1);
}

HIMAGELIST SharedMenuIcons()
{
    closeRoom();
    return state().shared;
}

SharedIconRoom::SharedIconRoom(size_t images)
{
    LookState& s = state();
    if (s.roomOpen || images == 0)
        return;
    if (!s.shared)
        s.shared = NewIconList();
    if (s.shared && images <= 65536)
        s.roomOpen = ImageList_SetImageCount(s.shared, UINT(s.sharedCommands.size() + images));
}

SharedIconRoom::~SharedIconRoom()
{
    closeRoom();
}

namespace {

// AddSharedMenuIcon through drawings, for a screen that changes colours
// or images that need stretching to the cell.
int addSharedMenuIconDrawn(HIMAGELIST list, int index, UINT_PTR command)
{
    LookState& s = state();
    closeRoom(); // images are added at the list's end
    IconPicture icon;
    if (!s.shared || !icon.take(list, index))
        return -1;
    const bool variants = IsFlatMenuLook();
    const int j = FindSharedMenuIcon(command);
    s.sharedSources.resize(s.sharedCommands.size(), 0);
    const uint64_t key = sourceKey(icon, variants);
    // The same picture for the same command: the list holds it already.
    if (j >= 0 && key && s.sharedSources[size_t(j)] == key)
        return j;
    Variants v;
    if (variants) {
        HWND window = nullptr;
        HDC dc = mainWindowDC(window);
        const bool made = v.make(dc, list, index);
        ReleaseDC(window, dc);
        if (!made) {
            noteShared(j, 0, 0, 0);
            return -1;
        }
    }
    // The icon is drawn into the list's cell size first when the sizes differ.
    HBITMAP cellImage = icon.image, cellMask = icon.mask;
    HBITMAP rendered = nullptr;
    if (icon.width != MenuIconWidth() || icon.height != MenuIconHeight()) {
        HDC screen = GetDC(nullptr);
        RenderIconToBitmap(screen, list, index, &rendered);
        ReleaseDC(nullptr, screen);
        cellImage = rendered;
        cellMask = nullptr;
    }
    int result = -1;
    bool whole = false; // everything asked for was written
    if (j < 0) {
        const int at = int(s.sharedCommands.size());
        const int added = cellMask ? ImageList_Add(s.shared, cellImage, cellMask)
                                   : ImageList_AddMasked(s.shared, cellImage, GetSysColor(COLOR_BTNFACE));
        if (added >= 0) {
            s.sharedCommands.push_back(command);
            rememberShared(command, at);
            const bool appended = variants && v.appendTo(s.shared);
            if (appended)
                s.sharedCommands.insert(s.sharedCommands.end(), 3, command);
            // A list and its table stay in step even when a variant failed.
            ImageList_SetImageCount(s.shared, UINT(s.sharedCommands.size()));
            result = at;
            whole = !variants || appended;
        }
    } else {
        if (cellMask)
            whole = ImageList_Replace(s.shared, j, cellImage, cellMask);
        else {
            HIMAGELIST one = NewIconList();
            ImageList_AddMasked(one, cellImage, GetSysColor(COLOR_BTNFACE));
            IconPicture p;
            if (p.take(one, 0))
                whole = ImageList_Replace(s.shared, j, p.image, p.mask);
            ImageList_Destroy(one);
        }
        if (variants && HasSharedIconVariants(j) && size_t(j) + 3 < s.sharedCommands.size()) {
            HIMAGELIST temp = NewIconList(3);
            const bool appended = temp && v.appendTo(temp);
            whole = whole && appended;
            if (appended)
                for (int k = 0; k < 3; ++k) {
                    IconPicture p;
                    whole = p.take(temp, k) && ImageList_Replace(s.shared, j + 1 + k, p.image, p.mask) && whole;
                }
            if (temp)
                ImageList_Destroy(temp);
        }
        result = j;
    }
    noteShared(result, whole ? key : 0, 0, 0);
    if (rendered)
        DeleteObject(rendered);
    return result;
}

} // namespace

int AddSharedMenuIcon(HIMAGELIST list, int index, UINT_PTR command)
{
    return AddSharedMenuIcon(CurrentIconInk(), list, index, command);
}

int AddSharedMenuIcon(const IconInk& ink, HIMAGELIST list, int index, UINT_PTR command, uint64_t pictures)
{
    LookState& s = state();
    if (!s.shared)
        s.shared = NewIconList();
    if (!s.shared)
        return -1;
    // The pictures made from the list's pixels in memory, as the drawings
    // would give them.
    if (!ink.direct || !cellSized(list) || !cellSized(s.shared))
        return addSharedMenuIconDrawn(list, index, command);
    IconPixels icon;
    if (!icon.read(list, index))
        return -1;
    const bool variants = IsFlatMenuLook();
    const int j = FindSharedMenuIcon(command);
    s.sharedSources.resize(s.sharedCommands.size(), 0);
    const uint64_t key = sourceKey(ink, icon, variants);
    // The same picture for the same command: the list holds it already.
    if (j >= 0 && s.sharedSources[size_t(j)] == key) {
        noteShared(j, key, pictures, index);
        return j;
    }
    std::vector<COLORREF> colours;
    std::vector<BYTE> mask;
    if (variants)
        makeVariantPixels(ink, icon, colours, mask);
    int result = -1;
    bool whole = false; // everything asked for was written
    if (j < 0) {
        const int at = int(s.sharedCommands.size());
        if (vtsysImageListSetPixels(s.shared, at, 1, icon.colours.data(), icon.mask.data()) >= 0) {
            s.sharedCommands.push_back(command);
            rememberShared(command, at);
            const bool appended
                = variants && vtsysImageListSetPixels(s.shared, at + 1, 3, colours.data(), mask.data()) >= 0;
            if (appended)
                s.sharedCommands.insert(s.sharedCommands.end(), 3, command);
            // A list and its table stay in step even when a variant failed.
            if (!s.roomOpen)
                ImageList_SetImageCount(s.shared, UINT(s.sharedCommands.size()));
            result = at;
            whole = !variants || appended;
        }
    } else {
        whole = vtsysImageListSetPixels(s.shared, j, 1, icon.colours.data(), icon.mask.data()) >= 0;
        if (variants && HasSharedIconVariants(j) && size_t(j) + 3 < s.sharedCommands.size())
            whole = vtsysImageListSetPixels(s.shared, j + 1, 3, colours.data(), mask.data()) >= 0 && whole;
        result = j;
    }
    noteShared(result, whole ? key : 0, pictures, index);
    return result;
}

uint64_t ToolbarPicturesKey(UINT bitmapId, COLORREF maskColour, bool iconHandles, const IconInk& ink)
{
    size_t size = 0;
    const void* bytes = vtsysFindBitmapResource(MenuModule(), MAKEINTRESOURCE(bitmapId), &size);
    if (iconHandles || !ink.direct || !bytes || size == 0)
        return 0;
    uint64_t h = std::hash<std::string_view> {}(std::string_view(static_cast<const char*>(bytes), size));
    auto mix = [&h](uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    mix(size);
    mix(bitmapId);
    mix(maskColour);
    for (int colour : {COLOR_BTNTEXT, COLOR_BTNSHADOW, COLOR_BTNFACE, COLOR_BTNHIGHLIGHT})
        mix(GetSysColor(colour));
    mix(uint64_t(uint32_t(MenuIconWidth())) << 32 | uint32_t(MenuIconHeight()));
    mix(IsFlatMenuLook() ? 1 : 2);
    return h ? h : 1;
}

int SharedIconFromPictures(UINT_PTR command, uint64_t pictures, int image)
{
    const LookState& s = state();
    const int j = FindSharedMenuIcon(command);
    if (!pictures || j < 0 || size_t(j) >= s.sharedPictures.size())
        return -1;
    return s.sharedPictures[size_t(j)] == pictureKey(pictures, image) ? j : -1;
}

int FindSharedMenuIcon(UINT_PTR command)
{
    const auto& first = state().sharedFirst;
    const auto it = first.find(command);
    return it == first.end() ? -1 : it->second;
}

bool HasSharedIconVariants(int index)
{
    const auto& c = state().sharedCommands;
    return index >= 0 && size_t(index) + 2 < c.size() && c[size_t(index) + 1] == c[size_t(index)]
        && c[size_t(index) + 2] == c[size_t(index)];
}

bool GetToolbarButtonImage(UINT_PTR command, UINT toolbarId, int& imageNumber)
{
    const VtToolbarResource* tb = vtsysFindToolbarResource(MenuModule(), MAKEINTRESOURCE(toolbarId));
    if (!tb)
        return false;
    int image = 0;
    for (size_t i = 0; i < tb->count; ++i) {
        if (tb->commands[i] == 0)
            continue;
        if (tb->commands[i] == command) {
            if (image > 0)
                imageNumber = image;
            return true;
        }
        ++image;
    }
    return false;
}

bool CopyIconToOwnList(HIMAGELIST source, int index, HIMAGELIST* destination)
{
    IconPicture icon;
    if (!source || !destination || index < 0 || !icon.take(source, index))
        return false;
    if (*destination)
        ImageList_Destroy(*destination);
    *destination = ImageList_Create(icon.width, icon.height, ILC_COLOR24 | ILC_MASK, 1, 1);
    if (!*destination || ImageList_Add(*destination, icon.image, icon.mask) < 0)
        return false;
    if (IsFlatMenuLook())
        appendVariantsOfFirst(CurrentIconInk(), *destination);
    return true;
}

void MakeColorSwatchBitmap(
    HDC dc, HBITMAP* out, int sw, int sh, int cw, int ch, COLORREF fill, COLORREF border, int hatchStyle)
{
    if (!out)
        return;
    *out = CreateCompatibleBitmap(dc, cw, ch);
    if (!*out)
        return;
    HDC work = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(work, *out);
    RECT r {0, 0, cw, ch};
    if (sw != cw || sh != ch) {
        const RECT all {0, 0, cw, ch};
        HBRUSH back = CreateSolidBrush(GetSysColor(IsFlatMenuLook() ? COLOR_BTNFACE : COLOR_MENU));
        FillRect(work, &all, back);
        DeleteObject(back);
        r.left = (cw - sw) / 2;
        r.top = (ch - sh) / 2;
        r.right = r.left + sw;
        r.bottom = r.top + sh;
    }
    HPEN pen = CreatePen(PS_SOLID, 1, border);
    HBRUSH brush = hatchStyle == -1 ? CreateSolidBrush(fill) : CreateHatchBrush(hatchStyle, fill);
    HGDIOBJ oldPen = SelectObject(work, pen);
    HGDIOBJ oldBrush = SelectObject(work, brush);
    Rectangle(work, r.left, r.top, r.right, r.bottom);
    SelectObject(work, oldPen);
    SelectObject(work, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    SelectObject(work, old);
    DeleteDC(work);
}

int CIconMenu::AddIconBitmap(HIMAGELIST list, int iconId)
{
    return addIconBitmap(list, iconId, IsFlatMenuLook());
}

int CIconMenu::addIconBitmap(HIMAGELIST list, int iconId, bool variants)
{
    if (!list)
        return 0;
    const int before = ImageList_GetImageCount(list);
    if (m_iconHandles) {
        // An icon handle: this system's icons carry no picture to add.
        return 0;
    }
    if (iconId < 0)
        return 0;
    bool added = false;
    if (HBITMAP mapped = LoadMenuBitmap(UINT(iconId))) {
        added = ImageList_AddMasked(list, mapped, maskColour()) >= 0;
        DeleteObject(mapped);
    } else if (HBITMAP plain = LoadBitmap(MenuModule(), MAKEINTRESOURCE(iconId))) {
        state().plainFallback = true;
        RecolorGreyToButtonFace(plain);
        added = ImageList_AddMasked(list, plain, maskColour()) >= 0;
        DeleteObject(plain);
    }
    if (!added) {
        // Said once per run for each picture, so that a broken resource is
        // noticed without flooding the output window.
        if (state().reportedMissing.insert(UINT(iconId)).second)
            SayMenuMessage("The menu icon picture " + std::to_string(iconId) + " could not be loaded.");
        ImageList_SetImageCount(list, UINT(before));
        return 0;
    }
    if (variants)
        appendVariantsOfFirst(CurrentIconInk(), list);
    return 1;
}

COLORREF CIconMenu::maskColour() const
{
    return m_maskColourSet ? m_maskColour : GetSysColor(COLOR_BTNFACE);
}

} // namespace chrt
