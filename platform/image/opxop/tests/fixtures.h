// Small images with values known by construction, read back as doubles.
#pragma once

#include "corimg.h"
#include "opxaoi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace fixture {

// Builds images from flat lists of doubles and reads them back into the same layout, so that a
// test can compare pixels with literal numbers. make and read are each other's inverse: both take
// the channel count from channelsOf and both map a type to the same sample width, so a change to
// one needs the same change in the other. Area and Image tie handles to a scope; an Area declared
// after its Image is closed before the image is freed.
inline int channelsOf(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 3 : 1;
}

// An image of w x h of `type` whose samples (channels interleaved, row by
// row) are `values`.
inline CORIMG make(int type, int w, int h, const std::vector<double>& values)
{
    const CORIMG img = CorImgCreate(w, h, type, 0);
    EXPECT_GE(img, 0);
    const CORAREA a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    const int c = channelsOf(type);
    for (int y = 0; y < h; ++y) {
        void* row = CorImgGetRowPtr(a, y);
        if (type == IMC_BILEVEL) {
            // The row is packed in a zeroed buffer as long as the whole line, so the unused bits
            // after the last pixel are written as zero. The leftmost pixel is the highest bit: x =
            // 10 sets 0x20 in byte 1.
            std::vector<uint8_t> bits(size_t(CorImgLineBytes(w, type)), 0);
            for (int x = 0; x < w; ++x)
                if (values[size_t(y * w + x)] != 0)
                    bits[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            std::memcpy(row, bits.data(), bits.size());
            continue;
        }
        // Conversion drops any fraction, and the values must fit the sample type. With w = 2 and
        // three channels, row 1 starts at values[6].
        for (int i = 0; i < w * c; ++i) {
            const double v = values[size_t(y * w * c + i)];
            switch (type) {
            case IMC_GRAY:
            case IMC_PALETTE:
            case IMC_RGB:
                static_cast<uint8_t*>(row)[i] = uint8_t(v);
                break;
            case IMC_FLOAT:
                static_cast<float*>(row)[i] = float(v);
                break;
            default:
                static_cast<uint16_t*>(row)[i] = uint16_t(v);
            }
        }
    }
    CorImgCloseArea(a);
    return img;
}

inline std::vector<double> read(CORIMG img)
{
    WORD size[2] = {};
    CorImgControl(img, COR_CTL_SIZE, 0, 0, size);
    LONG type = 0;
    CorImgControl(img, COR_CTL_TYPE, 0, 0, &type);
    const int w = size[0], h = size[1], c = channelsOf(int(type));
    const CORAREA a = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    std::vector<double> out;
    for (int y = 0; y < h; ++y) {
        const void* row = CorImgGetRowPtr(a, y);
        if (type == IMC_BILEVEL) {
            for (int x = 0; x < w; ++x)
                out.push_back((static_cast<const uint8_t*>(row)[x / 8] >> (7 - x % 8)) & 1);
            continue;
        }
        for (int i = 0; i < w * c; ++i) {
            switch (type) {
            case IMC_GRAY:
            case IMC_PALETTE:
            case IMC_RGB:
                out.push_back(static_cast<const uint8_t*>(row)[i]);
                break;
            case IMC_FLOAT:
                out.push_back(static_cast<const float*>(row)[i]);
                break;
            default:
                out.push_back(static_cast<const uint16_t*>(row)[i]);
            }
        }
    }
    CorImgCloseArea(a);
    return out;
}

// Whole-image areas that close themselves.
struct Area {
    CORAREA a;
    Area(CORIMG img, int access, const RECT* r = nullptr)
        : a(CorImgOpenArea(img, access, r))
    {
    }
    ~Area() { CorImgCloseArea(a); }
    operator CORAREA() const { return a; }
};

struct Image {
    CORIMG h;
    Image(int type, int w, int hgt, const std::vector<double>& v)
        : h(make(type, w, hgt, v))
    {
    }
    // Takes over the handle unchecked: an error code from a failed call stays in h, where a test
    // can look for a negative value.
    explicit Image(CORIMG img)
        : h(img)
    {
    }
    ~Image() { CorImgFree(h); }
    operator CORIMG() const { return h; }
};

} // namespace fixture
