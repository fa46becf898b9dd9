// The helpers every part of the FFT tool shares.
#include "fft.h"

#include "vtutil/resources.h"

#include <cstdio>
#include <cstring>

namespace fft {

HINSTANCE Module()
{
    static const HINSTANCE instance = vtsysModuleFromAddress(reinterpret_cast<const void*>(&Module));
    return instance;
}

std::string Text(UINT id)
{
    return vtutil::LoadText(Module(), id);
}

std::string Args::text(int i) const
{
    const char* p = i < count() ? MacroArgText(request, i) : nullptr;
    if (!p)
        return {};
    // A text longer than any path is cut there (and then names no file).
    size_t limit = 4096;
    if (request->sizes[i] > 0)
        limit = std::min(limit, static_cast<size_t>(request->sizes[i]));
    return std::string(p, strnlen(p, limit));
}

Frames FramesOf(CORIMG image)
{
    Frames frames;
    COR_FRAME_RANGE range {};
    if (CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) >= 0 && range.on && range.count > 0) {
        frames.first = range.first;
        frames.count = range.count;
        frames.range = true;
        return frames;
    }
    // The core answers the frame into its data argument, not as the result.
    LONG current = 0;
    if (CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &current) == 0 && current > 0)
        frames.first = static_cast<int>(current);
    return frames;
}

} // namespace fft
