// Fuzz target of the readers of clipboard images that come from outside
// the process: the serialised image another running copy of the program
// puts there, and the packed device-independent bitmaps of other programs.
// The first byte chooses the reader (even: the serialised image, odd: a
// packed bitmap), the rest is the block as it would come.  A block taken
// gives an image with a size, and the image written in the serialised form
// reads back to the same bytes.
#include "model/clipboard_image.h"

#include "corimg.h"
#include "vtsys/windows.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool serialised = (data[0] & 1) == 0;
    const uint8_t* block = data + 1;
    const size_t bytes = size - 1;
    int image = -1;
    if (serialised) {
        image = DeserialiseClipboardImage(block, bytes);
    } else {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes ? bytes : 1);
        if (!h)
            return 0;
        if (bytes)
            std::memcpy(GlobalLock(h), block, bytes);
        GlobalUnlock(h);
        image = CreateImageFromDib(h);
        GlobalFree(h);
    }
    if (image < 0)
        return 0;
    WORD extent[2] = {0, 0};
    if (CorImgControl(image, COR_CTL_SIZE, 0, 0, extent) != 0 || extent[0] == 0 || extent[1] == 0)
        std::abort();
    // What was taken is written, and that reads back to the same bytes.
    HGLOBAL first = SerialiseClipboardImage(image);
    if (first) {
        const size_t n = GlobalSize(first);
        const int copy = DeserialiseClipboardImage(GlobalLock(first), n);
        HGLOBAL second = copy >= 0 ? SerialiseClipboardImage(copy) : nullptr;
        if (!second || GlobalSize(second) != n || std::memcmp(GlobalLock(second), GlobalLock(first), n) != 0)
            std::abort();
        GlobalUnlock(second);
        GlobalFree(second);
        GlobalUnlock(first);
        GlobalFree(first);
        CorImgFree(copy);
    }
    CorImgFree(image);
    return 0;
}
