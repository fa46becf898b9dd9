// Source files of every image class for the batch conversion tests,
// written straight through libtiff (not through the library under test),
// and what a conversion into each destination class must give, computed
// from the definitions of the row converters: those of the conversion
// library as its header states them, and for the depth changes it has no
// row converter for, up by scaling with rounding and down by dropping low
// bits, colour to grey by (77 red + 150 green + 29 blue) / 256 rounded.
#pragma once

#include "corimg.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace batch_test {

constexpr int kW = 8, kH = 6;
constexpr int kBilevel = 0, kGrey = 1, kPalette = 2, kRgb = 3, kGrey12 = 4, kFloat = 5, kGrey16 = 6, kRgb36 = 8,
              kRgb48 = 9;
constexpr int kAllSources[] = {kBilevel, kGrey, kPalette, kRgb, kGrey12, kGrey16, kFloat, kRgb36, kRgb48};

inline const char* className(int cls)
{
    switch (cls) {
    case kBilevel:
        return "bilevel";
    case kGrey:
        return "grey";
    case kPalette:
        return "palette";
    case kRgb:
        return "rgb";
    case kGrey12:
        return "grey12";
    case kFloat:
        return "float";
    case kGrey16:
        return "grey16";
    case kRgb36:
        return "rgb36";
    case kRgb48:
        return "rgb48";
    default:
        return "other";
    }
}

// The pixels of the sources, by pixel number i = y * kW + x.
inline int bilevelAt(int i)
{
    return ((i % kW) + (i / kW)) % 2 ? 255 : 0;
}
inline int greyAt(int i)
{
    return (i * 37 + 11) % 256;
}
inline int paletteIndexAt(int i)
{
    return (i * 5 + 3) % 256;
}
inline void paletteEntry(int k, int rgb[3])
{
    rgb[0] = (k * 53) % 256;
    rgb[1] = (k * 97 + 20) % 256;
    rgb[2] = (k * 151 + 7) % 256;
}
inline void rgbAt(int i, int rgb[3])
{
    rgb[0] = (i * 37) % 256;
    rgb[1] = (i * 91 + 50) % 256;
    rgb[2] = (i * 13 + 200) % 256;
}
inline int grey12At(int i)
{
    return (i * 691 + 7) % 4096;
}
inline int grey16At(int i)
{
    return (i * 13331 + 5) % 65536;
}
// Some values lie outside 0..255, the range of a float file without one.
inline float floatAt(int i)
{
    return static_cast<float>(i * 5.5 - 3.0);
}
inline void rgb36At(int i, int rgb[3])
{
    rgb[0] = (i * 691) % 4096;
    rgb[1] = (i * 1237 + 100) % 4096;
    rgb[2] = (i * 2011 + 3000) % 4096;
}
inline void rgb48At(int i, int rgb[3])
{
    rgb[0] = (i * 13331) % 65536;
    rgb[1] = (i * 23757 + 999) % 65536;
    rgb[2] = (i * 40503 + 60000) % 65536;
}

// 12-bit samples packed two into three bytes, most significant first.
inline void pack12(const std::vector<int>& samples, std::vector<uint8_t>& out)
{
    out.assign((samples.size() * 12 + 7) / 8, 0);
    size_t bit = 0;
    for (int v : samples)
        for (int b = 11; b >= 0; --b, ++bit)
            if ((v >> b) & 1)
                out[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
}

// A TIFF file of the class's pixels; `extra` adds an alpha sample to a
// colour file, `planar` stores colour in planes.
inline bool writeSource(const std::string& path, int cls, bool extra = false, bool planar = false)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    const bool colour = cls == kRgb || cls == kRgb36 || cls == kRgb48;
    const int bits = cls == kBilevel      ? 1
        : cls == kGrey12 || cls == kRgb36 ? 12
        : cls == kGrey16 || cls == kRgb48 ? 16
        : cls == kFloat                   ? 32
                                          : 8;
    const int spp = colour ? (extra ? 4 : 3) : 1;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kW);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kH);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kH);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
        colour                ? PHOTOMETRIC_RGB
            : cls == kPalette ? PHOTOMETRIC_PALETTE
                              : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 150.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 150.0f);
    if (extra) {
        uint16_t kind = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    if (cls == kFloat)
        TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    std::vector<uint16_t> red(256), green(256), blue(256);
    if (cls == kPalette) {
        for (int k = 0; k < 256; ++k) {
            int c[3];
            paletteEntry(k, c);
            red[k] = static_cast<uint16_t>(c[0] * 257);
            green[k] = static_cast<uint16_t>(c[1] * 257);
            blue[k] = static_cast<uint16_t>(c[2] * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    bool ok = true;
    for (int plane = 0; plane < (planar ? spp : 1) && ok; ++plane)
        for (int y = 0; y < kH && ok; ++y) {
            std::vector<int> samples;
            for (int x = 0; x < kW; ++x) {
                const int i = y * kW + x;
                int c[3] = {};
                switch (cls) {
                case kBilevel:
                    samples.push_back(bilevelAt(i) ? 1 : 0);
                    break;
                case kGrey:
                    samples.push_back(greyAt(i));
                    break;
                case kPalette:
                    samples.push_back(paletteIndexAt(i));
                    break;
                case kGrey12:
                    samples.push_back(grey12At(i));
                    break;
                case kGrey16:
                    samples.push_back(grey16At(i));
                    break;
                default:
                    if (cls == kRgb)
                        rgbAt(i, c);
                    else if (cls == kRgb36)
                        rgb36At(i, c);
                    else if (cls == kRgb48)
                        rgb48At(i, c);
                    for (int s = 0; s < spp; ++s)
                        if (!planar || s == plane)
                            samples.push_back(s < 3 ? c[s] : (1 << bits) - 1);
                    break;
                }
            }
            std::vector<uint8_t> row;
            if (cls == kFloat) {
                std::vector<float> f;
                for (int x = 0; x < kW; ++x)
                    f.push_back(floatAt(y * kW + x));
                row.resize(f.size() * 4);
                std::memcpy(row.data(), f.data(), row.size());
            } else if (bits == 1) {
                row.assign((kW + 7) / 8, 0);
                for (int x = 0; x < kW; ++x)
                    if (samples[static_cast<size_t>(x)])
                        row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
            } else if (bits == 12) {
                pack12(samples, row);
            } else if (bits == 16) {
                row.resize(samples.size() * 2);
                for (size_t k = 0; k < samples.size(); ++k) {
                    const uint16_t v = static_cast<uint16_t>(samples[k]);
                    std::memcpy(row.data() + 2 * k, &v, 2);
                }
            } else {
                for (int v : samples)
                    row.push_back(static_cast<uint8_t>(v));
            }
            ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), static_cast<uint16_t>(plane)) >= 0;
        }
    TIFFClose(tif);
    return ok;
}

// ---- What a conversion gives

// The conversion library's weighting, rounded to the nearest level.
inline int luma(int r, int g, int b)
{
    return (77 * r + 150 * g + 29 * b + 128) >> 8;
}
inline int up8to12(int v)
{
    return (v * 4095 + 127) / 255;
}
inline int up12to16(int v)
{
    return (v * 65535 + 2047) / 4095;
}
inline double onRange(float f, double low, double high, double top)
{
    const double t = (f - low) / (high - low) * top;
    return std::clamp(t, 0.0, top);
}

// Whether a destination class compares as 8-bit colours (grey as three
// equal values) or as raw samples.
inline bool comparesAsColour(int cls)
{
    return cls == kGrey || cls == kPalette || cls == kRgb;
}

// The expected values of pixel i: three 8-bit colour values for grey,
// palette and colour destinations (for palette: the colour the index shows);
// the samples otherwise (one for grey, three for colour).  Float sources
// without a range tag take 0..255.
inline std::vector<double> expectedPixel(int src, int dst, int i)
{
    int c[3] = {};
    double grey = 0; // the source as one grey value at its own depth
    int depth = 8;   // 8, 12, 16 or 32 (float)
    bool colour = false;
    switch (src) {
    case kBilevel:
        grey = bilevelAt(i);
        break;
    case kGrey:
        grey = greyAt(i);
        break;
    case kPalette:
        paletteEntry(paletteIndexAt(i), c);
        colour = true;
        break;
    case kRgb:
        rgbAt(i, c);
        colour = true;
        break;
    case kGrey12:
        grey = grey12At(i);
        depth = 12;
        break;
    case kGrey16:
        grey = grey16At(i);
        depth = 16;
        break;
    case kFloat:
        grey = floatAt(i);
        depth = 32;
        break;
    case kRgb36:
        rgb36At(i, c);
        colour = true;
        depth = 12;
        break;
    case kRgb48:
        rgb48At(i, c);
        colour = true;
        depth = 16;
        break;
    }
    const auto to8 = [&](double v) -> int {
        if (depth == 12)
            return static_cast<int>(v) >> 4;
        if (depth == 16)
            return static_cast<int>(v) >> 8;
        if (depth == 32)
            return static_cast<int>(std::lround(onRange(static_cast<float>(v), 0, 255, 255)));
        return static_cast<int>(v);
    };
    const auto to12 = [&](double v) -> int {
        if (depth == 8)
            return up8to12(static_cast<int>(v));
        if (depth == 16)
            return static_cast<int>(v) >> 4;
        if (depth == 32)
            return static_cast<int>(std::lround(onRange(static_cast<float>(v), 0, 255, 4095)));
        return static_cast<int>(v);
    };
    const auto to16 = [&](double v) -> int {
        if (depth == 8)
            return static_cast<int>(v) * 257;
        if (depth == 12)
            return up12to16(static_cast<int>(v));
        if (depth == 32)
            return static_cast<int>(std::lround(onRange(static_cast<float>(v), 0, 255, 65535)));
        return static_cast<int>(v);
    };
    switch (dst) {
    case kGrey: {
        const int g = colour ? luma(to8(c[0]), to8(c[1]), to8(c[2])) : to8(grey);
        return {double(g), double(g), double(g)};
    }
    case kRgb:
        if (colour)
            return {double(to8(c[0])), double(to8(c[1])), double(to8(c[2]))};
        return {double(to8(grey)), double(to8(grey)), double(to8(grey))};
    case kPalette:
        // Grey through the grey ramp; colour to the nearest levels of the
        // 3-3-2 cube (checked by distance, see nearestLevels).
        if (src == kPalette)
            return {double(c[0]), double(c[1]), double(c[2])};
        if (colour)
            return {double(to8(c[0])), double(to8(c[1])), double(to8(c[2]))};
        return {double(to8(grey)), double(to8(grey)), double(to8(grey))};
    case kGrey12:
        if (colour)
            return {double(depth == 8 ? up8to12(luma(c[0], c[1], c[2]))
                    : depth == 12     ? luma(c[0], c[1], c[2])
                                      : luma(c[0], c[1], c[2]) >> 4)};
        return {double(to12(grey))};
    case kGrey16:
        if (colour)
            return {double(depth == 8 ? luma(c[0], c[1], c[2]) * 257
                    : depth == 12     ? up12to16(luma(c[0], c[1], c[2]))
                                      : luma(c[0], c[1], c[2]))};
        return {double(to16(grey))};
    case kFloat:
        if (colour)
            return {double(luma(c[0], c[1], c[2]))};
        return {grey};
    case kRgb36:
        if (colour)
            return {double(to12(c[0])), double(to12(c[1])), double(to12(c[2]))};
        return {double(to12(grey)), double(to12(grey)), double(to12(grey))};
    case kRgb48:
        if (colour)
            return {double(to16(c[0])), double(to16(c[1])), double(to16(c[2]))};
        return {double(to16(grey)), double(to16(grey)), double(to16(grey))};
    }
    return {};
}

// The levels of the 3-3-2 palette nearest to `v` (one, or two at a tie).
inline bool isNearestLevel(double got, double v, bool blue)
{
    const int steps = blue ? 4 : 8;
    double best = 1e9;
    for (int l = 0; l < steps; ++l) {
        const int level = blue ? l * 85 : (l * 3643 + 50) / 100;
        best = std::min(best, std::fabs(level - v));
    }
    return std::fabs(std::fabs(got - v) - best) < 0.5;
}

// An image's type, size and, for a palette image, palette.
struct ImageLayout {
    LONG type = -1;
    WORD size[2] = {};
    BYTE palette[768] = {};
};

inline ImageLayout layoutOf(CORIMG image)
{
    ImageLayout l;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &l.type);
    CorImgControl(image, COR_CTL_SIZE, 0, 0, l.size);
    if (l.type == IMC_PALETTE)
        CorImgControl(image, COR_CTL_PALETTE, 0, 0, l.palette);
    return l;
}

// The pixels of a loaded image in the form expectedPixel gives for `dst`.
inline std::vector<std::vector<double>> loadedPixels(CORIMG image, int dst)
{
    const ImageLayout layout = layoutOf(image);
    const LONG type = layout.type;
    const WORD* size = layout.size;
    const BYTE* palette = layout.palette;
    std::vector<std::vector<double>> out;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    if (!area)
        return out;
    const LONG line = CorImgLineBytes(size[0], type);
    std::vector<uint8_t> row(static_cast<size_t>(line));
    for (int y = 0; y < size[1]; ++y) {
        if (CorImgReadRow(area, y, row.data(), 0) != 0)
            break;
        for (int x = 0; x < size[0]; ++x) {
            const uint8_t* b = row.data();
            const auto* w = reinterpret_cast<const uint16_t*>(row.data());
            const auto* f = reinterpret_cast<const float*>(row.data());
            std::vector<double> p;
            switch (type) {
            case IMC_GRAY:
                if (comparesAsColour(dst))
                    p = {double(b[x]), double(b[x]), double(b[x])};
                else
                    p = {double(b[x])};
                break;
            case IMC_PALETTE:
                p = {double(palette[3 * b[x]]), double(palette[3 * b[x] + 1]), double(palette[3 * b[x] + 2])};
                break;
            case IMC_RGB:
                p = {double(b[3 * x]), double(b[3 * x + 1]), double(b[3 * x + 2])};
                break;
            case IMC_GRAY12:
            case IMC_GRAY16:
                p = {double(w[x])};
                break;
            case IMC_FLOAT:
                p = {double(f[x])};
                break;
            case IMC_RGB36:
            case IMC_RGB48:
                p = {double(w[3 * x]), double(w[3 * x + 1]), double(w[3 * x + 2])};
                break;
            default:
                break;
            }
            out.push_back(p);
        }
    }
    CorImgCloseArea(area);
    return out;
}

} // namespace batch_test
