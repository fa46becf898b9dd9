// Small images for the filter tests: made from a list of values, read back
// as doubles (channel by channel for colour).
#pragma once

#include "corimg.h"
#include "opxaoi.h"
#include "opxflt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace flttest {

inline int channelsOf(int type) { return (type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48) ? 3 : 1; }

// An image w x h of `type` whose samples are `v` (w * h * channels values,
// row after row, channels of a pixel together).
inline CORIMG makeImage(int w, int h, int type, const std::vector<double>& v)
{
    const CORIMG img = CorImgCreate(w, h, type, 0);
    EXPECT_GE(img, 0);
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    const int n = channelsOf(type);
    for (int y = 0; y < h; ++y) {
        void* row = CorImgGetRowPtr(a, y);
        for (int i = 0; i < w * n; ++i) {
            const double s = v[size_t(y * w * n + i)];
            switch (type) {
            case IMC_GRAY:
            case IMC_PALETTE:
            case IMC_RGB:
                static_cast<uint8_t*>(row)[i] = uint8_t(s);
                break;
            case IMC_FLOAT:
                static_cast<float*>(row)[i] = float(s);
                break;
            case IMC_BILEVEL:
                if (s != 0)
                    static_cast<uint8_t*>(row)[i / 8] |= uint8_t(0x80 >> (i % 8));
                break;
            default:
                static_cast<uint16_t*>(row)[i] = uint16_t(s);
                break;
            }
        }
    }
    CorImgCloseArea(a);
    return img;
}

inline std::vector<double> readImage(CORIMG img)
{
    WORD size[2] = {};
    CorImgControl(img, COR_CTL_SIZE, 0, 0, size);
    LONG type = 0;
    CorImgControl(img, COR_CTL_TYPE, 0, 0, &type);
    const int w = size[0], h = size[1], n = channelsOf(type);
    std::vector<double> out;
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    for (int y = 0; y < h; ++y) {
        const void* row = CorImgGetRowPtr(a, y);
        for (int i = 0; i < w * n; ++i) {
            switch (type) {
            case IMC_GRAY:
            case IMC_PALETTE:
            case IMC_RGB:
                out.push_back(static_cast<const uint8_t*>(row)[i]);
                break;
            case IMC_FLOAT:
                out.push_back(static_cast<const float*>(row)[i]);
                break;
            case IMC_BILEVEL:
                out.push_back((static_cast<const uint8_t*>(row)[i / 8] & (0x80 >> (i % 8))) ? 1 : 0);
                break;
            default:
                out.push_back(static_cast<const uint16_t*>(row)[i]);
                break;
            }
        }
    }
    CorImgCloseArea(a);
    return out;
}

// Opens the whole image read-write; closes it when the test's scope ends.
struct Area {
    CORAREA a = nullptr;
    Area(CORIMG img, int access = COR_ACCESS_READWRITE, const RECT* r = nullptr)
        : a(OpxAoiOpenArea(img, access, r))
    {
    }
    ~Area()
    {
        if (a)
            OpxAoiCloseArea(a);
    }
    operator CORAREA() const { return a; }
};

// Runs f on the whole area of a new image made from v; returns the result.
template<typename F> std::vector<double> filtered(int w, int h, int type, const std::vector<double>& v, F&& f)
{
    const CORIMG img = makeImage(w, h, type, v);
    {
        Area a(img);
        EXPECT_EQ(f(a.a), 0);
    }
    std::vector<double> out = readImage(img);
    CorImgFree(img);
    return out;
}

inline std::vector<double> constant(size_t n, double v) { return std::vector<double>(n, v); }

} // namespace flttest
