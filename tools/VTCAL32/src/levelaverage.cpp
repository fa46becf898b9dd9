// The level a picker takes from the image (levelaverage.h).
#include "levelaverage.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vtcal {
namespace {

// Colour to grey: (77 r + 151 g + 28 b + 128) / 256 in whole numbers.
uint32_t grey(uint32_t r, uint32_t g, uint32_t b)
{
    // The weights add up to 256, so equal channels keep their value: 200, 200, 200 gives (51200 +
    // 128) / 256 = 200. With 16-bit channels the sum stays below 2^24, well inside 32 bits.
    return (77u * r + 151u * g + 28u * b + 128u) / 256u;
}

// The level of pixel x of a row in the image's own layout.
double levelAt(const std::vector<unsigned char>& row, int type, int x)
{
    const auto i = static_cast<size_t>(x);
    switch (type) {
    case IMC_BILEVEL:
        // The leftmost pixel is the highest bit of its byte: x = 10 reads bit 5 of byte 1.
        return (row[i / 8] >> (7 - i % 8)) & 1 ? 1.0 : 0.0;
    case IMC_GRAY:
    case IMC_PALETTE:
        // A palette pixel counts by its index; no colour is looked up.
        return row[i];
    case IMC_RGB:
        return grey(row[3 * i], row[3 * i + 1], row[3 * i + 2]);
    case IMC_GRAY12:
    case IMC_GRAY16: {
        uint16_t v = 0;
        std::memcpy(&v, row.data() + 2 * i, sizeof v);
        return v;
    }
    case IMC_FLOAT: {
        float v = 0;
        std::memcpy(&v, row.data() + 4 * i, sizeof v);
        // One NaN or infinity would spoil the whole sum, so it adds 0 but still counts as a pixel.
        return std::isfinite(v) ? v : 0.0;
    }
    case IMC_RGB36:
    case IMC_RGB48: {
        uint16_t c[3] = {};
        std::memcpy(c, row.data() + 6 * i, sizeof c);
        return grey(c[0], c[1], c[2]);
    }
    default:
        return 0.0;
    }
}

} // namespace

double LevelAverage(CORIMG image, int x, int y, int size)
{
    if (image < 0 || size < 1)
        return 0.0;
    const LONG type = CorImgTypeOf(image);
    WORD extent[2] = {};
    if (type < 0 || CorImgControl(image, COR_CTL_SIZE, 0, 0, extent) != 0)
        return 0.0;
    const int width = extent[0], height = extent[1];
    const LONG bytes = CorImgLineBytes(width, static_cast<int>(type));
    if (width <= 0 || height <= 0 || bytes <= 0)
        return 0.0;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    if (!area)
        return 0.0;
    std::vector<unsigned char> row(static_cast<size_t>(bytes));
    // Size 3 at x = 10 covers 9 to 11; an even size reaches one further left and up, so 4 covers 8
    // to 11.
    const int first = x - size / 2, top = y - size / 2;
    double sum = 0.0;
    long count = 0;
    for (int r = top; r < top + size; ++r) {
        // A row that cannot be read is left out of both sum and count, like one outside the image.
        if (r < 0 || r >= height || CorImgReadRow(area, r, row.data(), 0) != 0)
            continue;
        for (int c = first; c < first + size; ++c) {
            if (c < 0 || c >= width)
                continue;
            sum += levelAt(row, static_cast<int>(type), c);
            ++count;
        }
    }
    CorImgCloseArea(area);
    return count > 0 ? std::trunc(sum / static_cast<double>(count)) : 0.0;
}

} // namespace vtcal
