// Kodak PhotoCD, read only: the base resolution (768 x 512).
//
//   sector 1 (offset 2048): "PCD_IPI", the image pack information
//   offset 0x30000: the base image as PhotoYCC, for each pair of rows: the
//     luma of the two rows (768 bytes each), then the chroma C1 and C2 of the
//     pair (384 bytes each, one sample for every 2 x 2 pixels).
//
// PhotoYCC to RGB: L = 1.3584 Y, C1' = 2.2179 (C1 - 156),
// C2' = 1.8215 (C2 - 137); R = L + C2', G = L - 0.194 C1' - 0.509 C2',
// B = L + C1', each clipped to 0..255.  The image is delivered as stored,
// landscape; the rotation the disc records for portraits is not applied.
#include "pcd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pxf::pcd {
namespace {

constexpr size_t kSignatureAt = 0x800;
constexpr size_t kBaseAt = 0x30000;
constexpr LONG kWidth = 768, kHeight = 512;

int probe(const unsigned char* head, size_t size)
{
    return size >= kSignatureAt + 7 && std::memcmp(head + kSignatureAt, "PCD_IPI", 7) == 0;
}

uint8_t clip(double v)
{
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

LONG decode(const uint8_t* data, size_t size, const char*, Raster& r)
{
    if (!probe(data, size))
        return CORFFL_ERR_UNKNOWN_FORMAT;
    const size_t pairBytes = size_t(kWidth) * 2 + size_t(kWidth);
    if (size < kBaseAt + pairBytes * (kHeight / 2))
        return CORFFL_ERR_CORRUPT;
    r.model = CORFFL_MODEL_RGB;
    if (LONG rc = allocate(r, kWidth, kHeight, size - kBaseAt, 2); rc != 0)
        return rc;
    r.bits = 8;
    r.compression = CORFFL_COMP_NONE;
    for (LONG pair = 0; pair < kHeight / 2; ++pair) {
        const uint8_t* y0 = data + kBaseAt + size_t(pair) * pairBytes;
        const uint8_t* y1 = y0 + kWidth;
        const uint8_t* c1 = y1 + kWidth;
        const uint8_t* c2 = c1 + kWidth / 2;
        for (int k = 0; k < 2; ++k) {
            const uint8_t* luma = k ? y1 : y0;
            uint8_t* d = r.row(pair * 2 + k);
            for (LONG x = 0; x < kWidth; ++x) {
                const double l = 1.3584 * luma[x];
                const double u = 2.2179 * (int(c1[x / 2]) - 156);
                const double v = 1.8215 * (int(c2[x / 2]) - 137);
                d[x * 3] = clip(l + v);
                d[x * 3 + 1] = clip(l - 0.194 * u - 0.509 * v);
                d[x * 3 + 2] = clip(l + u);
            }
        }
    }
    return 0;
}

} // namespace

const Format kFormat = {probe, decode, nullptr, nullptr, false};

} // namespace pxf::pcd

PXF_MODULE_ENTRY(pxf::pcd::kFormat)
