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
