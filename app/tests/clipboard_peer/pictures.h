// The pictures the clipboard peer puts on the clipboard, and the formulas
// the tests check the program's images against.
#pragma once

#include <cstdint>

namespace clipboard_peer {

// A 24-bit picture: every channel differs between neighbours.
inline void colourAt(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b)
{
    r = static_cast<uint8_t>(x * 40 + y * 3);
    g = static_cast<uint8_t>(y * 50 + 7);
    b = static_cast<uint8_t>(x * y * 5 + 11);
}

// A 256-colour picture: the index of (x, y) and the colour of an index.
inline uint8_t indexAt(int x, int y)
{
    return static_cast<uint8_t>(x + y * 3);
}
inline void paletteEntry(int i, uint8_t& r, uint8_t& g, uint8_t& b)
{
    r = static_cast<uint8_t>(i);
    g = static_cast<uint8_t>(255 - i);
    b = static_cast<uint8_t>(i * 7);
}

} // namespace clipboard_peer

namespace clipboard_peer {

// A picture of a few flat colours, as a drawing program copies one:
// blocks of 4 by 4 pixels in six colours whose channels all differ, so
// that a swap of red and blue or a lost channel shows.
constexpr int kSwatchColours = 6;
constexpr uint8_t kSwatch[kSwatchColours][3]
    = {{200, 60, 10}, {10, 180, 90}, {30, 40, 220}, {250, 220, 30}, {128, 0, 160}, {5, 6, 7}};
inline int swatchIndexAt(int x, int y)
{
    return (x / 4 + 3 * (y / 4)) % kSwatchColours;
}
inline void swatchAt(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b)
{
    const uint8_t* c = kSwatch[swatchIndexAt(x, y)];
    r = c[0];
    g = c[1];
    b = c[2];
}

} // namespace clipboard_peer
