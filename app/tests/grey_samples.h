// The samples of an 8-bit grey image, row by row: what the paste tests
// compare with the values their formulas give.
#pragma once

#include "corimg.h"

#include <cstdint>
#include <vector>

namespace grey_samples {

inline std::vector<int> samplesOf(int image)
{
    WORD size[2] = {0, 0};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    std::vector<int> v;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    for (int y = 0; y < size[1]; ++y) {
        const auto* row = static_cast<const uint8_t*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < size[0]; ++x)
            v.push_back(row[x]);
    }
    CorImgCloseArea(area);
    return v;
}

} // namespace grey_samples
