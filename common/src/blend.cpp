// Row blending with percentage weights.
#include "vtutil/display.h"

#include <cstdint>

namespace {

inline BYTE blendByte(int a, int b, int weightA, int weightB)
{
    return static_cast<BYTE>((weightA * a + weightB * b) / 100);
}

void blendSame(const BYTE* a, const BYTE* b, BYTE* out, int bytes, int weightA, int weightB)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = blendByte(a[i], b[i], weightA, weightB);
}

// One grey value blended into each channel of a colour pixel.
void blendColourGrey(const BYTE* colour, const BYTE* grey, BYTE* out, int count, int weightColour, int weightGrey)
{
    for (int i = 0; i < count; ++i) {
        const int g = grey[i];
        for (int c = 0; c < 3; ++c)
            out[3 * i + c] = blendByte(colour[3 * i + c], g, weightColour, weightGrey);
    }
}

void blendWords(const WORD* a, const WORD* b, WORD* out, int count, int weightA, int weightB)
{
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<WORD>((static_cast<int64_t>(weightA) * a[i] + static_cast<int64_t>(weightB) * b[i]) / 100);
}

} // namespace

VT_EXPORT void BlendBuffers(
    const BYTE* rowA, const BYTE* rowB, BYTE* output, int count, int weightA, int weightB, int kindA, int kindB)
{
    if (!rowA || !rowB || !output || count <= 0)
        return;
    if (kindA == IMC_GRAY && kindB == IMC_GRAY)
        blendSame(rowA, rowB, output, count, weightA, weightB);
    else if (kindA == IMC_RGB && kindB == IMC_GRAY)
        blendColourGrey(rowA, rowB, output, count, weightA, weightB);
    else if (kindA == IMC_GRAY && kindB == IMC_RGB)
        blendColourGrey(rowB, rowA, output, count, weightB, weightA);
    else if (kindA == IMC_RGB && kindB == IMC_RGB)
        blendSame(rowA, rowB, output, 3 * count, weightA, weightB);
}

VT_EXPORT void BlendBuffersGray12(const WORD* rowA, const WORD* rowB, WORD* output, int count, int weightA, int weightB)
{
    if (!rowA || !rowB || !output || count <= 0)
        return;
    blendWords(rowA, rowB, output, count, weightA, weightB);
}

VT_EXPORT void BlendBuffersGray16(const WORD* rowA, const WORD* rowB, WORD* output, int count, int weightA, int weightB)
{
    BlendBuffersGray12(rowA, rowB, output, count, weightA, weightB);
}
