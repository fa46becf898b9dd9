// A packed device-independent bitmap taken apart, for tests that check what
// the rendering gave.
#pragma once

#include "vtsys/windows.h"

#include <cstring>
#include <vector>

struct Dib {
    BITMAPINFOHEADER header {};
    std::vector<RGBQUAD> table;
    std::vector<BYTE> bits;
};

// Reads the header, colour table and bits of a packed bitmap in global
// memory and frees the memory.
inline Dib readDib(HGLOBAL memory)
{
    Dib d;
    auto* base = static_cast<BYTE*>(GlobalLock(memory));
    std::memcpy(&d.header, base, sizeof d.header);
    const int entries = d.header.biBitCount == 24 ? 0 : 1 << d.header.biBitCount;
    d.table.resize(entries);
    if (entries > 0)
        std::memcpy(d.table.data(), base + 40, entries * 4);
    d.bits.assign(base + 40 + entries * 4, base + 40 + entries * 4 + d.header.biSizeImage);
    GlobalUnlock(memory);
    GlobalFree(memory);
    return d;
}
