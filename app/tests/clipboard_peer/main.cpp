// Another program of the session for the clipboard tests of the main
// program: it puts bitmaps, a private "Vri" block or a text on the
// clipboard, as a program that is not this one would.
//
//   dib24 W H      a 24-bit packed bitmap of clipboard_peer::colourAt
//   dib8 W H       an 8-bit packed bitmap of indexAt with paletteEntry colours
//   vri N          the registered format "Vri" holding the 32-bit value N
//   text TEXT      CF_TEXT only (the clipboard's images are gone)
//
// Prints "put" after closing the clipboard.  Exit code 0 on success, 2 on a
// bad command line, 3 when a call failed.
#include "pictures.h"

#include "vtsys/winbase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void putU32(std::vector<unsigned char>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

// A bottom-up packed bitmap of 8 or 24 bits.
std::vector<unsigned char> packedBitmap(int bits, int width, int height)
{
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t colours = bits == 8 ? 256 : 0;
    const size_t at = 40 + 4 * colours;
    std::vector<unsigned char> out(at + stride * static_cast<size_t>(height), 0);
    putU32(out, 0, 40);
    putU32(out, 4, static_cast<uint32_t>(width));
    putU32(out, 8, static_cast<uint32_t>(height));
    out[12] = 1;
    out[14] = static_cast<unsigned char>(bits);
    putU32(out, 20, static_cast<uint32_t>(stride * static_cast<size_t>(height)));
    putU32(out, 32, static_cast<uint32_t>(colours));
    for (size_t i = 0; i < colours; ++i) {
        uint8_t r, g, b;
        clipboard_peer::paletteEntry(static_cast<int>(i), r, g, b);
        out[40 + 4 * i] = b;
        out[40 + 4 * i + 1] = g;
        out[40 + 4 * i + 2] = r;
    }
    for (int y = 0; y < height; ++y) {
        unsigned char* row = out.data() + at + stride * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            if (bits == 8) {
                row[x] = clipboard_peer::indexAt(x, y);
                continue;
            }
            uint8_t r, g, b;
            clipboard_peer::colourAt(x, y, r, g, b);
            row[3 * x] = b;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
        }
    }
    return out;
}

bool put(UINT format, const void* data, size_t n)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n ? n : 1);
    if (!h)
        return false;
    std::memcpy(GlobalLock(h), data, n);
    GlobalUnlock(h);
    if (SetClipboardData(format, h))
        return true;
    GlobalFree(h);
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string verb = argv[1];
    if (!OpenClipboard(nullptr))
        return 3;
    EmptyClipboard();
    bool ok = false;
    if ((verb == "dib24" || verb == "dib8") && argc == 4) {
        const std::vector<unsigned char> dib
            = packedBitmap(verb == "dib8" ? 8 : 24, std::atoi(argv[2]), std::atoi(argv[3]));
        ok = put(CF_DIB, dib.data(), dib.size());
    } else if (verb == "vri" && argc == 3) {
        const int32_t value = static_cast<int32_t>(std::strtol(argv[2], nullptr, 10));
        ok = put(RegisterClipboardFormat("Vri"), &value, sizeof value);
    } else if (verb == "text" && argc == 3) {
        ok = put(CF_TEXT, argv[2], std::strlen(argv[2]) + 1);
    } else {
        CloseClipboard();
        return 2;
    }
    CloseClipboard();
    if (!ok)
        return 3;
    std::printf("put\n");
    return 0;
}
