// Writes small DeltaVision files for the tests, in either byte order, with
// pixels that tell which section and place they come from.  The layout is
// written from the format's description: a 1024-byte header, the extended
// header, then width x height 16-bit values per section.
#pragma once

#include "corimg.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace dv_test {

struct DvFile {
    int32_t width = 4, height = 3, sections = 1, mode = 6, extended = 0;
    int16_t timePoints = 1, wavelengths = 1;
    int16_t wavelength[5] = {520, 0, 0, 0, 0};
    float pixelWidth = 0.25f, pixelHeight = 0.5f, zStep = 0.2f, zOrigin = 1.5f;
    float minimum[5] = {0, 0, 0, 0, 0};
    float maximum[5] = {4095, 0, 0, 0, 0};
    uint16_t identifier = 0xC0A0;
    bool big = false;
    int sectionsWritten = -1; // -1: as many as `sections`
    // The stored value of pixel (x, y) of section s.
    std::function<int(int s, int x, int y)> pixel = [](int s, int x, int y) { return 100 * s + 10 * y + x; };

    void put(std::string& b, size_t at, uint64_t v, int bytes) const
    {
        for (int i = 0; i < bytes; ++i) {
            const int shift = big ? 8 * (bytes - 1 - i) : 8 * i;
            b[at + static_cast<size_t>(i)] = static_cast<char>(v >> shift & 0xFF);
        }
    }
    void putFloat(std::string& b, size_t at, float f) const
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        put(b, at, bits, 4);
    }

    std::string bytes() const
    {
        std::string b(1024, '\0');
        put(b, 0, static_cast<uint32_t>(width), 4);
        put(b, 4, static_cast<uint32_t>(height), 4);
        put(b, 8, static_cast<uint32_t>(sections), 4);
        put(b, 12, static_cast<uint32_t>(mode), 4);
        putFloat(b, 40, pixelWidth);
        putFloat(b, 44, pixelHeight);
        putFloat(b, 48, zStep);
        put(b, 92, static_cast<uint32_t>(extended), 4);
        put(b, 96, identifier, 2);
        static const size_t rangeAt[5][2] = {{76, 80}, {136, 140}, {144, 148}, {152, 156}, {172, 176}};
        for (int w = 0; w < 5; ++w) {
            putFloat(b, rangeAt[w][0], minimum[w]);
            putFloat(b, rangeAt[w][1], maximum[w]);
            put(b, 198 + 2 * static_cast<size_t>(w), static_cast<uint16_t>(wavelength[w]), 2);
        }
        put(b, 180, static_cast<uint16_t>(timePoints), 2);
        put(b, 196, static_cast<uint16_t>(wavelengths), 2);
        putFloat(b, 208, zOrigin);
        if (extended > 0 && extended < (1 << 20))
            b.append(static_cast<size_t>(extended), '\xEE');
        const int count = sectionsWritten >= 0 ? sectionsWritten : sections;
        if (width > 0 && height > 0 && static_cast<int64_t>(width) * height <= (1 << 20))
            for (int s = 0; s < count; ++s)
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) {
                        const size_t at = b.size();
                        b.append(2, '\0');
                        put(b, at, static_cast<uint16_t>(pixel(s, x, y)), 2);
                    }
        return b;
    }
};

// The file of the frame-order example: wavelengths 520 and 600, 3 planes,
// 2 time points (12 sections).
inline DvFile twelveSections(bool big)
{
    DvFile f;
    f.big = big;
    f.sections = 12;
    f.wavelengths = 2;
    f.timePoints = 2;
    f.wavelength[1] = 600;
    f.maximum[1] = 2000;
    f.minimum[0] = 10;
    f.minimum[1] = 20;
    return f;
}

// Sample (x, y) of a frame of a 16-bit image.
inline int sampleAt(CORIMG image, int frame, int x, int y)
{
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, frame);
    if (!area)
        return -1;
    const auto* row = static_cast<const uint16_t*>(CorImgGetRowPtr(area, y));
    const int v = row ? row[x] : -1;
    CorImgCloseArea(area);
    return v;
}

} // namespace dv_test
