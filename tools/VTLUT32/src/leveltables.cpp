#include "leveltables.h"

#include <algorithm>

namespace vtlut {

LevelTable BinarizeTable(int a, int b, bool whiteOnBlack)
{
    const int low = std::min(a, b), high = std::max(a, b);
    const uint8_t inside = whiteOnBlack ? 255 : 0;
    const uint8_t outside = whiteOnBlack ? 0 : 255;
    LevelTable t {};
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = i >= low && i <= high ? inside : outside;
    return t;
}

LevelTable StretchTable(int appliedRange, int inStart, int inEnd, int outStart, int outEnd, bool wrap)
{
    int lo = 0, hi = 255;
    if (appliedRange == kStretchInputRange) {
        lo = std::min(inStart, inEnd);
        hi = std::max(inStart, inEnd);
    } else if (appliedRange == kStretchOutputRange) {
        lo = std::min(outStart, outEnd);
        hi = std::max(outStart, outEnd);
    }
    if (inStart == inEnd) {
        if (inStart < 255)
            ++inEnd;
        else
            --inStart;
    }
    // The line through (inStart, outStart) and (inEnd, outEnd), worked out
    // exactly in integers: a level whose value is a whole number gets that
    // number, not the one below through a rounded slope.
    const __int128 run = __int128(inEnd) - inStart;
    const __int128 rise = __int128(outEnd) - outStart;

    LevelTable t {};
    for (int i = 0; i < 256; ++i) {
        if (i < lo || i > hi) {
            t[size_t(i)] = uint8_t(i);
            continue;
        }
        // C++ division truncates toward zero.
        const __int128 v = (__int128(outStart) * run + (__int128(i) - inStart) * rise) / run;
        if (v >= 0 && v <= 255)
            t[size_t(i)] = uint8_t(v);
        else if (wrap)
            t[size_t(i)] = uint8_t(static_cast<unsigned __int128>(v) & 0xFF);
        else
            t[size_t(i)] = v < 0 ? 0 : 255;
    }
    return t;
}

std::array<uint8_t, 768> Triple(const LevelTable& t)
{
    std::array<uint8_t, 768> out {};
    for (size_t c = 0; c < 3; ++c)
        std::copy(t.begin(), t.end(), out.begin() + std::ptrdiff_t(c * 256));
    return out;
}

} // namespace vtlut
