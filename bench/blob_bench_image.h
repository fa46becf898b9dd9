// The image both object benchmarks count: 4096 x 4096 8-bit grey, an
// ellipse of radius 3..12 and aspect up to 1.6 in each 30 x 30 cell (about
// 18,500 objects in [150, 249]) on a noisy background below 100, always the
// same (seed 5).
#pragma once

#include "corimg.h"
#include "opxblb.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace blobbench {

constexpr int kSize = 4096;
constexpr int kCell = 30;

inline std::vector<uint8_t> ellipsePixels()
{
    std::vector<uint8_t> px(size_t(kSize) * kSize);
    std::mt19937 rng(5);
    for (auto& v : px)
        v = uint8_t(rng() % 100);
    const int cells = kSize / kCell;
    for (int cy = 0; cy < cells; ++cy)
        for (int cx = 0; cx < cells; ++cx) {
            const double r = 3 + rng() % 10;
            const double ox = cx * kCell + 14 + int(rng() % 3) - 1, oy = cy * kCell + 14 + int(rng() % 3) - 1;
            const double ax = 0.7 + (rng() % 60) / 100.0;
            for (int y = int(oy - r - 1); y <= int(oy + r + 1); ++y)
                for (int x = int(ox - r - 1); x <= int(ox + r + 1); ++x) {
                    const double dx = (x - ox) * ax, dy = y - oy;
                    if (dx * dx + dy * dy <= r * r)
                        px[size_t(y) * kSize + size_t(x)] = uint8_t(150 + rng() % 100);
                }
        }
    return px;
}

// A grey image holding the pixels (-1 when it cannot be made).
inline CORIMG imageOf(const std::vector<uint8_t>& px)
{
    const CORIMG img = CorImgCreate(kSize, kSize, IMC_GRAY, 0);
    if (img < 0)
        return img;
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < kSize; ++y)
        std::memcpy(CorImgGetRowPtr(a, y), px.data() + size_t(y) * kSize, kSize);
    CorImgCloseArea(a);
    return img;
}

// The objects of the area in [128, 255], 8-connected, every measurement
// enabled, measured on the image.
inline OpxBlbSet countedSet(CORAREA area, CORIMG img)
{
    const OpxBlbSet set = OpxBlbCreateSet();
    double range[2] = {128, 255};
    OpxBlbParam(set, 14, 1, 0, nullptr);
    OpxBlbParam(set, 12, 0, 0, nullptr);
    OpxBlbParam(set, 13, 0, 0, range);
    OpxBlbParam(set, 21, 1, 0, nullptr);
    OpxBlbCount(area, set, 0);
    OpxBlbSetRangeNumber(set, 1);
    WORD all[OPXBLB_MEAS_COUNT];
    for (auto& f : all)
        f = 1;
    OpxBlbParam(set, 1, -1, 0, all);
    OpxBlbAttachImage(set, img, nullptr);
    return set;
}

} // namespace blobbench
