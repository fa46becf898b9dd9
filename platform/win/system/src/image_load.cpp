// LoadImage: bitmaps from .bmp files and from modules, icons and cursors.
//
// A bitmap file: BITMAPFILEHEADER (14 bytes: "BM", u32 file size, two
// reserved u16, u32 offset of the pixels), then BITMAPINFOHEADER (at least
// 40 bytes) with its colour table or bit masks, then the rows, each padded
// to 4 bytes, bottom-up unless the height is negative.
#include "vtsys/resources.h"
#include "vtsys/windows.h"
#include "vtbase/bytes.h"
#include "vtbase/file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns bitmap file bytes into an HBITMAP, whether they come from disk, a registered resource or a
// module's export, and passes icons and cursors on to LoadIcon and LoadCursor. LoadImage picks the
// path by type, loadBitmap finds the bytes, and bitmapFromFileBytes checks the headers before it
// touches pixels. Failures come back as null.
constexpr size_t kFileHeader = 14;
constexpr size_t kMaxFileSize = size_t(1) << 30;
constexpr int32_t kMaxSide = 32768;

bool readFile(const char* path, std::vector<uint8_t>& bytes)
{
    std::string text;
    // An empty file counts as a failure, just like one that cannot be read.
    if (!path || vtbase::readRegularFile(path, text, kMaxFileSize) != 0 || text.empty())
        return false;
    bytes.assign(text.begin(), text.end());
    return true;
}

HBITMAP bitmapFromFileBytes(const uint8_t* data, size_t size, int cx, int cy, UINT flags)
{
    // At least 54 bytes, so the header fields read below lie inside the data.
    if (!data || size < kFileHeader + 40 || data[0] != 'B' || data[1] != 'M')
        return nullptr;
    const uint8_t* header = data + kFileHeader;
    const uint32_t headerSize = vtbase::getLE32(header);
    const int32_t width = static_cast<int32_t>(vtbase::getLE32(header + 4));
    const int32_t rawHeight = static_cast<int32_t>(vtbase::getLE32(header + 8));
    const uint16_t bits = vtbase::getLE16(header + 14);
    const uint32_t compression = vtbase::getLE32(header + 16);
    const size_t offBits = vtbase::getLE32(data + 10);
    // The pixels must start after the header and within the data; the copy length offBits -
    // kFileHeader depends on this.
    if (headerSize < 40 || kFileHeader + headerSize > size || offBits < kFileHeader + headerSize || offBits > size)
        return nullptr;
    // Checked before the sign is dropped below: negating the lowest int32_t would overflow.
    if (width <= 0 || width > kMaxSide || rawHeight == 0 || rawHeight < -kMaxSide || rawHeight > kMaxSide)
        return nullptr;
    if (!(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32))
        return nullptr;
    if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bits == 16 || bits == 32)))
        return nullptr;
    const int32_t height = rawHeight < 0 ? -rawHeight : rawHeight;
    // Rows round up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8
    // words, so 32 bytes.
    const uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
    // Needs 64 bits: 32768 pixels of 32 bits make rows of 131072 bytes, and 32768 such rows come
    // to 2^32 bytes.
    const uint64_t pixelBytes = stride * uint64_t(height);
    if (offBits + pixelBytes > size)
        return nullptr;

    // The header with its colour table, copied so that it is aligned, as
    // the system's DIB functions read it.
    std::vector<uint32_t> info((offBits - kFileHeader + 3) / 4 + 1, 0);
    std::memcpy(info.data(), header, offBits - kFileHeader);
    // Points into info, which must therefore outlive each use of bmi.
    const auto* bmi = reinterpret_cast<const BITMAPINFO*>(info.data());
    const uint8_t* pixels = data + offBits;

    // Zero keeps the bitmap's own measure, each side by itself: a 16 by 16 image with cx 32 and cy
    // 0 becomes 32 by 16.
    const int outWidth = cx > 0 ? cx : width;
    const int outHeight = cy > 0 ? cy : height;
    const bool stretched = outWidth != width || outHeight != height;
    if ((flags & LR_CREATEDIBSECTION) && !stretched) {
        void* dibBits = nullptr;
        HBITMAP dib = CreateDIBSection(nullptr, bmi, DIB_RGB_COLORS, &dibBits, nullptr, 0);
        if (!dib || !dibBits) {
            if (dib)
                DeleteObject(dib);
            return nullptr;
        }
        // One copy is enough because the section was made from the same header, so its row length
        // and row order match the file's.
        std::memcpy(dibBits, pixels, static_cast<size_t>(pixelBytes));
        return dib;
    }
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, outWidth, outHeight);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    // Either object may exist without the other, so each is freed separately.
    if (!bitmap || !dc) {
        if (bitmap)
            DeleteObject(bitmap);
        if (dc)
            DeleteDC(dc);
        return nullptr;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    SetStretchBltMode(dc, COLORONCOLOR);
    const int drawn
        = StretchDIBits(dc, 0, 0, outWidth, outHeight, 0, 0, width, height, pixels, bmi, DIB_RGB_COLORS, SRCCOPY);
    // The bitmap has to leave the device context before it can be deleted or handed to the caller.
    SelectObject(dc, old);
    DeleteDC(dc);
    // No rows drawn means failure, and the blank bitmap is deleted rather than returned.
    if (drawn <= 0) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

HBITMAP loadBitmap(HINSTANCE instance, LPCSTR name, int cx, int cy, UINT flags)
{
    if (flags & LR_LOADFROMFILE) {
        std::vector<uint8_t> bytes;
        // An integer resource name is not a pointer to text, so it must be ruled out before it is
        // used as a path.
        if (IS_INTRESOURCE(name) || !readFile(name, bytes))
            return nullptr;
        return bitmapFromFileBytes(bytes.data(), bytes.size(), cx, cy, flags);
    }
    // A bitmap the module registered (any instance, null the executable).
    size_t registeredSize = 0;
    // Registered bytes take precedence over the module's export and need the file header too,
    // since they go through the same parser.
    if (const void* registered = vtsysFindBitmapResource(instance, name, &registeredSize))
        return bitmapFromFileBytes(static_cast<const uint8_t*>(registered), registeredSize, cx, cy, flags);
    if (!instance || IS_INTRESOURCE(name))
        return nullptr;
    using Export = const uint8_t* (*)(const char*, DWORD*);
    auto find = reinterpret_cast<Export>(GetProcAddress(reinterpret_cast<HMODULE>(instance), "VtBitmapResource"));
    if (!find)
        return nullptr;
    DWORD size = 0;
    const uint8_t* bytes = nullptr;
    try {
        bytes = find(name, &size);
    } catch (...) {
        return nullptr;
    }
    // If the export leaves null or a size of 0, the parser's first check turns that into a null
    // result.
    return bitmapFromFileBytes(bytes, size, cx, cy, flags);
}

} // namespace

VT_EXPORT HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags)
{
    // With negative sizes refused here, a size that is not positive can only mean zero further
    // down.
    if (!name || cx < 0 || cy < 0)
        return nullptr;
    switch (type) {
    case IMAGE_BITMAP:
        return loadBitmap(instance, name, cx, cy, flags);
    case IMAGE_ICON:
    case IMAGE_CURSOR: {
        if (flags & LR_LOADFROMFILE) {
            std::vector<uint8_t> bytes;
            if (IS_INTRESOURCE(name) || !readFile(name, bytes))
                return nullptr;
        }
        return type == IMAGE_ICON ? static_cast<HANDLE>(LoadIcon(instance, name))
                                  : static_cast<HANDLE>(LoadCursor(instance, name));
    }
    default:
        return nullptr;
    }
}
