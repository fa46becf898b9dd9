// Colour models and channels: RGB, HSI, HSV and YIQ at 8, 12 and 16 bits a
// channel, row conversion, conversion of areas in place, extraction of a
// channel into a grey image and merging of a grey image into a channel.
//
// Every model keeps its three values in the sample range 0..M of the depth
// (M = 255, 4095, 65535): hue as a fraction of the full turn, saturation,
// intensity and value as fractions of 1, Y as a fraction of 1, I and Q
// moved from their signed ranges onto 0..1.
#include "corimg_guards.h"
#include "driver.h"
#include "vtimg/exportguard.h"

#include <cmath>

namespace opxop {
namespace {

constexpr double kTwoPi = 6.283185307179586;
// YIQ of the NTSC definition (I and Q from the colour difference signals
// rotated by 33 degrees), and its inverse.  The largest |I| is that of
// pure red (or cyan), the largest |Q| that of green (or magenta): I and Q
// reach exactly the ends of 0..1 and never clip.
constexpr double kYiq[3][3]
    = {{0.299, 0.587, 0.114}, {0.59590059, -0.27455667, -0.32134392}, {0.21153661, -0.52273617, 0.31119955}};
constexpr double kRgbOfYiq[3][3] = {{1.000000006208, 0.955986341573, 0.620824797979},
    {0.999999993528, -0.272012831481, -0.647204241846}, {1.000000017042, -1.106740210974, 1.704230485684}};
constexpr double kImax = 0.59590059; // the largest |I| of YIQ
constexpr double kQmax = 0.52273617; // the largest |Q|

struct Rgb {
    double r, g, b;
};

// Model values (0..1 each) of a colour (0..1 each), and back.
void fromRgb(int model, const Rgb& c, double out[3])
{
    const double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    switch (model) {
    case OPX_MODEL_HSI: {
        const double i = (c.r + c.g + c.b) / 3;
        const double s = i > 0 ? 1 - mn / i : 0;
        double h = 0;
        const double den = std::sqrt((c.r - c.g) * (c.r - c.g) + (c.r - c.b) * (c.g - c.b));
        if (den > 1e-12) {
            const double t = std::acos(std::clamp(0.5 * ((c.r - c.g) + (c.r - c.b)) / den, -1.0, 1.0));
            h = (c.b > c.g ? kTwoPi - t : t) / kTwoPi;
        }
        out[0] = h, out[1] = s, out[2] = i;
        return;
    }
    case OPX_MODEL_HSV: {
        const double d = mx - mn;
        double h = 0;
        if (d > 0) {
            if (mx == c.r)
                h = std::fmod((c.g - c.b) / d + 6, 6);
            else if (mx == c.g)
                h = (c.b - c.r) / d + 2;
            else
                h = (c.r - c.g) / d + 4;
            h /= 6;
        }
        out[0] = h, out[1] = mx > 0 ? d / mx : 0, out[2] = mx;
        return;
    }
    case OPX_MODEL_YIQ: {
        const double y = kYiq[0][0] * c.r + kYiq[0][1] * c.g + kYiq[0][2] * c.b;
        const double i = kYiq[1][0] * c.r + kYiq[1][1] * c.g + kYiq[1][2] * c.b;
        const double q = kYiq[2][0] * c.r + kYiq[2][1] * c.g + kYiq[2][2] * c.b;
        out[0] = y, out[1] = (i / kImax + 1) / 2, out[2] = (q / kQmax + 1) / 2;
        return;
    }
    default:
        out[0] = c.r, out[1] = c.g, out[2] = c.b;
    }
}

Rgb toRgb(int model, const double v[3])
{
    switch (model) {
    case OPX_MODEL_HSI: {
        const double h = v[0] * kTwoPi, s = v[1], i = v[2];
        double r, g, b;
        auto part = [&](double hh, double& x, double& y, double& z) {
            x = i * (1 - s);
            y = i * (1 + s * std::cos(hh) / std::cos(kTwoPi / 6 - hh));
            z = 3 * i - (x + y);
        };
        if (h < kTwoPi / 3)
            part(h, b, r, g);
        else if (h < 2 * kTwoPi / 3)
            part(h - kTwoPi / 3, r, g, b);
        else
            part(h - 2 * kTwoPi / 3, g, b, r);
        return {r, g, b};
    }
    case OPX_MODEL_HSV: {
        const double h = std::fmod(v[0], 1.0) * 6, s = v[1], val = v[2];
        const int k = int(h) % 6;
        const double f = h - std::floor(h);
        const double p = val * (1 - s), q = val * (1 - s * f), t = val * (1 - s * (1 - f));
        switch (k) {
        case 0:
            return {val, t, p};
        case 1:
            return {q, val, p};
        case 2:
            return {p, val, t};
        case 3:
            return {p, q, val};
        case 4:
            return {t, p, val};
        default:
            return {val, p, q};
        }
    }
    case OPX_MODEL_YIQ: {
        const double y = v[0], i = (v[1] * 2 - 1) * kImax, q = (v[2] * 2 - 1) * kQmax;
        const auto& m = kRgbOfYiq;
        return {m[0][0] * y + m[0][1] * i + m[0][2] * q, m[1][0] * y + m[1][1] * i + m[1][2] * q,
            m[2][0] * y + m[2][1] * i + m[2][2] * q};
    }
    default:
        return {v[0], v[1], v[2]};
    }
}

int depthTop(int code)
{
    const int depth = code / 100;
    return depth == 1 ? 4095 : depth == 2 ? 65535 : 255;
}

bool validCode(int code)
{
    return code >= 0 && code % 100 <= OPX_MODEL_YIQ && code / 100 <= 2;
}

// One pixel from model `from` to model `to`, samples 0..top.
template<typename T> inline void convertPixel(T* d, const T* s, int from, int to, double top)
{
    double v[3] = {s[0] / top, s[1] / top, s[2] / top};
    const Rgb c = toRgb(from, v);
    double out[3];
    fromRgb(to, {std::clamp(c.r, 0.0, 1.0), std::clamp(c.g, 0.0, 1.0), std::clamp(c.b, 0.0, 1.0)}, out);
    for (int k = 0; k < 3; ++k)
        d[k] = saturate<T>(out[k] * top, top);
}

template<typename T> void convertRow(T* d, const T* s, int from, int to, double top, int count)
{
    for (int i = 0; i < count; ++i)
        convertPixel(d + 3 * i, s + 3 * i, from, to, top);
}

int colourDepthCode(int type)
{
    return type == IMC_RGB ? 0 : type == IMC_RGB36 ? 100 : type == IMC_RGB48 ? 200 : -1;
}

int greyTypeOfDepth(int depthCode)
{
    return depthCode == 0 ? IMC_GRAY : depthCode == 100 ? IMC_GRAY12 : IMC_GRAY16;
}

// A new grey image (of `greyType`) holding channel `channel` of the colour
// area's pixels in model `to` (read in model `from`).  Pixels outside the
// area's mask are 0.
CORIMG extract(CORAREA area, int from, int to, int channel, int greyType, void* progress)
{
    Operands src;
    if (vtimg::Status s = vtimg::describeArea(area, src.dst); !s)
        return s.code();
    const int depth = colourDepthCode(src.dst.type);
    if (depth < 0)
        return COR_ERR_BAD_TYPE;
    if (channel < 0 || channel > 2 || !validCode(from) || !validCode(to))
        return COR_ERR_BAD_PARAMETER;
    const int w = src.dst.width, h = src.dst.height;
    corimg::ImageOwner image(CorImgCreate(w, h, greyType, 0));
    if (!image)
        return image.get() < 0 ? image.get() : COR_ERR_NO_MEMORY;
    corimg::AreaOwner out(CorImgOpenArea(image.get(), COR_ACCESS_READWRITE, nullptr));
    if (!out)
        return COR_ERR_NO_MEMORY;
    Operands o;
    if (vtimg::Status s = openOperands(out.get(), area, o); !s)
        return s.code();
    const double top = depthTop(depth);
    const double outTop = greyType == IMC_GRAY ? 255 : greyType == IMC_GRAY12 ? 4095 : 65535;
    const int fm = from % 100, tm = to % 100;
    auto run = [&](auto outSample, auto sample) {
        using D = decltype(outSample);
        using S = decltype(sample);
        return runSpans<D, S, 1, 3>(o, progress, [&](D* d, const S* s, int, int n) {
            for (int i = 0; i < n; ++i) {
                S px[3];
                convertPixel(px, s + 3 * i, fm, tm, top);
                d[i] = saturate<D>(double(px[channel]) * outTop / top, outTop);
            }
        });
    };
    int rc;
    if (depth == 0)
        rc = greyType == IMC_GRAY ? run(uint8_t(), uint8_t()) : run(uint16_t(), uint8_t());
    else
        rc = greyType == IMC_GRAY ? run(uint8_t(), uint16_t()) : run(uint16_t(), uint16_t());
    if (rc != 0)
        return rc;
    out.reset();
    return image.release();
}

} // namespace
} // namespace opxop

namespace opxop {
namespace {

// Writes the grey area into channel `channel` of the colour area: directly
// (model RGB) or by reading each pixel in `model`, replacing that channel
// and going back to RGB.  Grey values of another depth are scaled.
int merge(CORAREA target, CORAREA grey, int model, int channel, void* progress)
{
    Operands o;
    if (!grey)
        return COR_ERR_BAD_PARAMETER;
    if (vtimg::Status s = openOperands(target, grey, o); !s)
        return s.code();
    const int depth = colourDepthCode(o.dst.type);
    if (depth < 0)
        return COR_ERR_BAD_TYPE;
    const int gt = baseType(o.src.type);
    if (gt != IMC_GRAY && gt != IMC_GRAY12 && gt != IMC_GRAY16)
        return COR_ERR_BAD_TYPE;
    if (channel < 0 || channel > 2 || model < 0 || model > OPX_MODEL_YIQ)
        return COR_ERR_BAD_PARAMETER;
    const double top = depthTop(depth);
    const double greyTop = gt == IMC_GRAY ? 255 : gt == IMC_GRAY12 ? 4095 : 65535;
    const bool scaled = top != greyTop;
    auto run = [&](auto sample, auto greySample) {
        using T = decltype(sample);
        using G = decltype(greySample);
        if (model == OPX_MODEL_RGB)
            return runSpans<T, G, 3, 1>(o, progress, [&](T* d, const G* s, int, int n) {
                if (!scaled) {
                    for (int i = 0; i < n; ++i)
                        d[3 * i + channel] = T(s[i]);
                    return;
                }
                for (int i = 0; i < n; ++i)
                    d[3 * i + channel] = saturate<T>(double(s[i]) * top / greyTop, top);
            });
        return runSpans<T, G, 3, 1>(o, progress, [&](T* d, const G* s, int, int n) {
            for (int i = 0; i < n; ++i) {
                T* px = d + 3 * i;
                const T v = scaled ? saturate<T>(double(s[i]) * top / greyTop, top) : T(s[i]);
                T m[3];
                convertPixel(m, px, OPX_MODEL_RGB, model, top);
                m[channel] = v;
                convertPixel(px, m, model, OPX_MODEL_RGB, top);
            }
        });
    };
    if (depth == 0)
        return gt == IMC_GRAY ? run(uint8_t(), uint8_t()) : run(uint8_t(), uint16_t());
    return gt == IMC_GRAY ? run(uint16_t(), uint8_t()) : run(uint16_t(), uint16_t());
}

} // namespace
} // namespace opxop

using namespace opxop;

VT_EXPORT int OpxOpConvertRow(void* dst, int toModel, const void* src, int fromModel, int count)
{
    if (!dst || !src || count < 1 || !validCode(toModel) || !validCode(fromModel) || toModel / 100 != fromModel / 100)
        return COR_ERR_BAD_PARAMETER;
    const double top = depthTop(toModel);
    if (toModel / 100 == 0)
        convertRow(
            static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), fromModel % 100, toModel % 100, top, count);
    else
        convertRow(
            static_cast<uint16_t*>(dst), static_cast<const uint16_t*>(src), fromModel % 100, toModel % 100, top, count);
    return 0;
}

VT_EXPORT int OpxOpConvertModel(CORAREA area, int fromModel, int toModel, void* progress)
try {
    Operands o;
    if (vtimg::Status s = openOperands(area, nullptr, o); !s)
        return s.code();
    const int depth = colourDepthCode(o.dst.type);
    if (depth < 0)
        return COR_ERR_BAD_TYPE;
    if (!validCode(fromModel) || !validCode(toModel))
        return COR_ERR_BAD_PARAMETER;
    const int fm = fromModel % 100, tm = toModel % 100;
    const double top = depthTop(depth);
    if (fm == tm)
        return 0;
    if (depth == 0)
        return runSpans<uint8_t, uint8_t, 3>(
            o, progress, [&](uint8_t* d, const uint8_t*, int, int n) { convertRow(d, d, fm, tm, top, n); });
    return runSpans<uint16_t, uint16_t, 3>(
        o, progress, [&](uint16_t* d, const uint16_t*, int, int n) { convertRow(d, d, fm, tm, top, n); });
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT CORIMG OpxOpExtractChannel(CORAREA area, int fromModel, int toModel, int channel, void* progress)
try {
    LONG type = -1;
    if (!area || CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type) != 0)
        return COR_ERR_BAD_PARAMETER;
    const int depth = colourDepthCode(int(type));
    if (depth < 0)
        return COR_ERR_BAD_TYPE;
    return extract(area, fromModel, toModel, channel, greyTypeOfDepth(depth), progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT CORIMG OpxOpExtractChannels(CORAREA area, int fromModel, int toModel, int channel, void* progress)
try {
    return OpxOpExtractChannel(area, fromModel, toModel, channel, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT CORIMG OpxOpChannelValue(CORAREA area, int fromModel, int toModel, int channel, void* progress)
try {
    return extract(area, fromModel, toModel, channel, IMC_GRAY, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

// The model of the merge is the one that either code names: callers give
// it with the target's depth code or with the grey image's (model plus
// the grey depth, the target's code then being its plain depth).
VT_EXPORT int OpxOpMergeChannel(
    CORAREA target, int targetModel, CORAREA grey, int greyModel, int channel, void* progress)
try {
    if (!validCode(targetModel) || !validCode(greyModel))
        return COR_ERR_BAD_PARAMETER;
    if (targetModel % 100 != OPX_MODEL_RGB && greyModel % 100 != OPX_MODEL_RGB && targetModel % 100 != greyModel % 100)
        return COR_ERR_BAD_PARAMETER;
    const int model = targetModel % 100 != OPX_MODEL_RGB ? targetModel % 100 : greyModel % 100;
    return merge(target, grey, model, channel, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxOpSetChannel(
    CORAREA target, int /*targetDepth*/, CORAREA grey, int /*greyDepth*/, int channel, void* progress)
try {
    return merge(target, grey, OPX_MODEL_RGB, channel, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxOpSetComponent(
    CORAREA target, int /*targetDepth*/, CORAREA grey, int /*greyDepth*/, int channel, void* progress)
try {
    return merge(target, grey, OPX_MODEL_RGB, channel, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
