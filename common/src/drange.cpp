// Display-range tables of deep images and the colour-range table of the
// segmentation tools.
#include "vtutil/display.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kCtlType = 1;
constexpr int kCtlDisplayTable = 53;
constexpr int kCtlDisplayRange = 57;
constexpr int kCtlBestFitRange = 59;

bool isDeep(int type)
{
    return type == IMC_GRAY12 || type == IMC_FLOAT || type == IMC_GRAY16 || type == IMC_RGB36 || type == IMC_RGB48;
}

// Every type but the two named gets the 16-bit maximum, so float images and any unlisted type also
// count as 0..65535.
int fullRange(int type)
{
    switch (type) {
    case IMC_GRAY:
        return 255;
    case IMC_GRAY12:
        return 4095;
    default:
        return 65535;
    }
}

// The image's display range record (12 bytes): low, high (unsigned 16-bit),
// inverted flag, "no range in force" flag (16-bit), then unused bytes.
struct DisplayRange {
    int low = 0;
    int high = 0;
    bool inverted = false;
    // Starts true so that a failed query reads as no range and the caller falls back to the full
    // one.
    bool none = true;
};

DisplayRange readDisplayRange(CORIMG image)
{
    BYTE record[12] {};
    DisplayRange range;
    if (CorImgControl(image, kCtlDisplayRange, 0, 0, record) != 0)
        return range;
    WORD fields[4];
    // Only the first 8 of the 12 bytes are used; copying them avoids reading the byte buffer
    // through a WORD pointer.
    std::memcpy(fields, record, sizeof fields);
    range.low = fields[0];
    range.high = fields[1];
    range.inverted = fields[2] != 0;
    range.none = fields[3] != 0;
    return range;
}

int clampLevel(double level)
{
    // Clamping must come before the cast, since converting a double beyond int's range is
    // undefined. The cast truncates, so 127.5 becomes 127.
    return static_cast<int>(std::clamp(level, 0.0, 255.0));
}

} // namespace

VT_EXPORT int GetDispRangeLut(CORIMG image, BYTE* table)
{
    if (image < 0 || !table)
        return 0;
    LONG type = -1;
    if (CorImgControl(image, kCtlType, 0, 0, &type) != 0 || !isDeep(type))
        return 0;
    return CorImgControl(image, kCtlDisplayTable, 0, 0, table) == 0 ? 1 : 0;
}

VT_EXPORT void ApplyDispRangeLut(BYTE* output, const WORD* input, WORD count, const BYTE* table)
{
    if (!output || !input || !table)
        return;
    // The input value is the index unchecked, so the table needs an entry for the largest value in
    // the row.
    for (int i = 0; i < count; ++i)
        output[i] = table[input[i]];
}

VT_EXPORT int ApplyBestFitDispRange(CORIMG image)
{
    // The control's own status is passed on, so 0 means success here, unlike the 1 of
    // GetDispRangeLut.
    return CorImgControl(image, kCtlBestFitRange, 1, 0, nullptr);
}

VT_EXPORT void InitRangesLut(BYTE* ranges)
{
    if (!ranges)
        return;
    for (int plane = 0; plane < 3; ++plane)
        for (int i = 0; i < 256; ++i)
            ranges[256 * plane + i] = static_cast<BYTE>(i);
}

VT_EXPORT void AddRangeToRangesLut(
    BYTE* ranges, CORIMG image, int lowValue, int highValue, int red, int green, int blue)
{
    if (!ranges)
        return;
    // Stays in force if the type query fails, giving a full range of 255.
    LONG type = IMC_GRAY;
    CorImgControl(image, kCtlType, 0, 0, &type);
    const int full = fullRange(type);
    const DisplayRange range = readDisplayRange(image);

    int low = 0;
    int span = full;
    bool inverted = false;
    if (!range.none && range.high - range.low != full - 1) {
        low = range.low;
        span = range.high - range.low;
        inverted = range.inverted;
    }
    // A range with equal ends would divide by zero below; with 1, values under it go to level 0
    // and values above it to 255.
    if (span == 0)
        span = 1;

    // Levels outside 0..255 are pinned to the nearest end, so a value range
    // beyond the display range still marks the end level it saturates to.
    const int levelLow = clampLevel(static_cast<double>(lowValue - low) * 255.0 / span);
    const int levelHigh = clampLevel(static_cast<double>(highValue - low) * 255.0 / span);
    // Inversion mirrors the levels and swaps the ends, keeping first <= last. With range
    // 1000..3000, values 1500..2000 give levels 63..127, or 128..192 when inverted.
    const int first = inverted ? 255 - levelHigh : levelLow;
    const int last = inverted ? 255 - levelLow : levelHigh;
    // Both ends are included, so even a single value marks one level. Later ranges overwrite
    // earlier ones where they overlap.
    for (int i = first; i <= last; ++i) {
        ranges[i] = static_cast<BYTE>(red);
        ranges[256 + i] = static_cast<BYTE>(green);
        ranges[512 + i] = static_cast<BYTE>(blue);
    }
}
