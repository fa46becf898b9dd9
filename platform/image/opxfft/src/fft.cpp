// The exported entries: transforms between areas and Fourier data, spectrum
// images, filters and the one-dimensional transform.
#include "opxfft.h"
#include "opxaoi.h"
#include "plans.h"
#include "vtimg/areaview.h"
#include "vtimg/exportguard.h"
#include "vtimg/pixeltraits.h"
#include "vtimg/status.h"
#include "vtimg/threadpool.h"
#include "corimg_guards.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <vector>

namespace opxfft {
namespace {

// The private tag of Fourier data images: the spectrum's size and plane.
constexpr LONG kDataTag = 0x46465444; // "FFTD"
struct DataInfo {
    LONG width;
    LONG height;
    LONG half;
};

struct Progress {
    using Proc = int(WINAPI*)(int, LPARAM, LPARAM, LPARAM);
    Proc cb = nullptr;
    bool begun = false;
    explicit Progress(void* record, int stages)
    {
        if (!record)
            return;
        struct Rec {
            Proc cb;
            LPCSTR text;
        };
        const auto* r = static_cast<const Rec*>(record);
        cb = r->cb;
        if (cb) {
            begun = true;
            cb(0, 0, 0, LPARAM(r->text ? r->text : ""));
            cb(2, 0, stages, 0);
        }
    }
    ~Progress()
    {
        if (begun)
            cb(1, 0, 0, 0);
    }
    bool step(int done) { return !begun || cb(4, done, 0, 0) == 0; }
};

using corimgOwner = corimg::ImageOwner;

bool isPow2(int v)
{
    return v >= 2 && (v & (v - 1)) == 0;
}

// Width and height of an image.  Read from its rectangle: the size control
// holds 16-bit sides and refuses wider images (Fourier data of a 40000
// pixel row is 80000 floats wide).
bool imageSize(CORIMG image, int& w, int& h)
{
    RECT r {};
    if (image < 0 || CorImgControl(image, COR_CTL_RECT, 0, 0, &r) != 0)
        return false;
    w = int(r.right + 1);
    h = int(r.bottom + 1);
    return w > 0 && h > 0;
}

using vtimg::AreaView;

double topOf(int type)
{
    switch (type) {
    case IMC_BILEVEL:
        return 1;
    case IMC_GRAY12:
    case IMC_RGB36:
        return 4095;
    case IMC_GRAY16:
    case IMC_RGB48:
        return 65535;
    case IMC_FLOAT:
        return 0;
    default:
        return 255;
    }
}

// Sample i of a native row as a double.
double sampleAt(const uint8_t* row, int type, int i)
{
    switch (type) {
    case IMC_BILEVEL:
        return (row[i >> 3] & (0x80 >> (i & 7))) ? 1.0 : 0.0;
    case IMC_FLOAT:
        return reinterpret_cast<const float*>(row)[i];
    case IMC_GRAY12:
    case IMC_GRAY16:
    case IMC_RGB36:
    case IMC_RGB48:
        return reinterpret_cast<const uint16_t*>(row)[i];
    default:
        return row[i];
    }
}

void setSample(uint8_t* row, int type, int i, double v)
{
    const double top = topOf(type);
    if (type != IMC_FLOAT)
        v = std::clamp(std::floor(v + 0.5), 0.0, top);
    switch (type) {
    case IMC_BILEVEL:
        if (v >= 1)
            row[i >> 3] = uint8_t(row[i >> 3] | (0x80 >> (i & 7)));
        else
            row[i >> 3] = uint8_t(row[i >> 3] & ~(0x80 >> (i & 7)));
        break;
    case IMC_FLOAT:
        reinterpret_cast<float*>(row)[i] = float(v);
        break;
    case IMC_GRAY12:
    case IMC_GRAY16:
    case IMC_RGB36:
    case IMC_RGB48:
        reinterpret_cast<uint16_t*>(row)[i] = uint16_t(v);
        break;
    default:
        row[i] = uint8_t(v);
        break;
    }
}

// The grey values of an area into w x h floats (rows packed).
vtimg::Status readGrey(CORAREA area, const AreaView& a, float* out)
{
    const int channels = vtimg::channelsOf(a.type);
    std::vector<uint8_t> row(size_t(CorImgLineBytes(a.width, a.type)) + 8);
    for (int y = 0; y < a.height; ++y) {
        if (CorImgReadRow(area, y, row.data(), 0) != 0)
            return COR_ERR_BAD_LINE;
        float* o = out + size_t(y) * size_t(a.width);
        if (a.type == IMC_FLOAT) {
            std::memcpy(o, row.data(), sizeof(float) * size_t(a.width));
            continue;
        }
        // One channel: the sample itself (the mean of one), in a loop of
        // its own type.
        if (a.type == IMC_GRAY12 || a.type == IMC_GRAY16) {
            const auto* r = reinterpret_cast<const uint16_t*>(row.data());
            for (int x = 0; x < a.width; ++x)
                o[x] = float(r[x]);
            continue;
        }
        if (a.type == IMC_GRAY || a.type == IMC_PALETTE) {
            const uint8_t* r = row.data();
            for (int x = 0; x < a.width; ++x)
                o[x] = float(r[x]);
            continue;
        }
        for (int x = 0; x < a.width; ++x) {
            double s = 0;
            for (int c = 0; c < channels; ++c)
                s += sampleAt(row.data(), a.type, x * channels + c);
            o[x] = float(s / channels);
        }
    }
    return vtimg::Status::ok();
}

// Fourier data as read from its image.
struct Data {
    int width = 0, height = 0, stored = 0;
    bool half = true;
    CORIMG image = -1;
};

vtimg::Status dataOf(CORIMG image, Data& d)
{
    LONG type = 0;
    int dw = 0;
    if (image < 0 || CorImgControl(image, COR_CTL_TYPE, 0, 0, &type) != 0 || !imageSize(image, dw, d.height))
        return COR_ERR_BAD_IMAGE;
    if (type != IMC_FLOAT)
        return COR_ERR_BAD_TYPE;
    d.image = image;
    DataInfo info {};
    LONG bytes = 0;
    if (CorImgGetDataSize(image, kDataTag, &bytes) == 0 && bytes == LONG(sizeof info)
        && CorImgGetData(image, kDataTag, &info) == 0) {
        d.width = info.width;
        d.half = info.half != 0;
    } else if (dw >= 4 && isPow2(dw - 2)) {
        d.width = dw - 2;
        d.half = true;
    } else {
        d.width = dw / 2;
        d.half = false;
    }
    d.stored = d.half ? d.width / 2 + 1 : d.width;
    if (d.width < 1 || d.height < 1 || int64_t(d.stored) * 2 > dw)
        return COR_ERR_BAD_SIZE;
    return vtimg::Status::ok();
}

// Row y of the data image as complex values.
fftwf_complex* dataRow(CORAREA a, int y)
{
    return static_cast<fftwf_complex*>(CorImgGetRowPtr(a, y));
}

// A new image of w x h samples of `type` with `area` open for writing over
// it; on failure nothing is left behind and the error is returned.
CORIMG createWithArea(int w, int h, int type, CORAREA& area)
{
    area = nullptr;
    const CORIMG img = CorImgCreate(w, h, type, 0);
    if (img < 0)
        return img;
    area = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    if (!area) {
        CorImgFree(img);
        return COR_ERR_NO_MEMORY;
    }
    return img;
}

// Signed frequency index of a stored index along a side of n.
inline int signedIndex(int k, int n)
{
    return (k + n / 2) % n - n / 2;
}
// Stored index of the centred position p.
inline int storedIndex(int p, int n)
{
    return (p + (n - n / 2)) % n;
}

CORIMG newDataImage(
    int w, int h, bool half, const std::vector<std::complex<float>>* full, const fftwf_complex* halfData)
{
    const int stored = half ? w / 2 + 1 : w;
    if (stored > INT_MAX / 2)
        return COR_ERR_BAD_SIZE; // two floats a value: no image is that wide
    CORAREA a;
    const CORIMG img = createWithArea(2 * stored, h, IMC_FLOAT, a);
    if (img < 0)
        return img;
    for (int y = 0; y < h; ++y) {
        fftwf_complex* r = dataRow(a, y);
        if (full)
            std::memcpy(r, full->data() + size_t(y) * size_t(w), sizeof(fftwf_complex) * size_t(stored));
        else if (half)
            std::memcpy(r, halfData + size_t(y) * size_t(w / 2 + 1), sizeof(fftwf_complex) * size_t(stored));
        else
            for (int x = 0; x < w; ++x) {
                const int sx = x <= w / 2 ? x : w - x;
                const int sy = x <= w / 2 ? y : (h - y) % h;
                const fftwf_complex& s = halfData[size_t(sy) * size_t(w / 2 + 1) + size_t(sx)];
                r[x][0] = s[0];
                r[x][1] = x <= w / 2 ? s[1] : -s[1];
            }
    }
    CorImgCloseArea(a);
    const DataInfo info {w, h, half ? 1 : 0};
    CorImgSetData(img, &info, sizeof info, kDataTag);
    return img;
}

// Fourier data read in place: the rows of the data image, and the value of
// any position of the full plane (a half plane gives the other half as the
// complex conjugate of its mirror).
struct StoredSpectrum {
    std::vector<const std::complex<float>*> rows;
    int w = 0, h = 0, stored = 0;
    bool half = true;

    std::complex<float> at(int ky, int kx) const
    {
        if (kx < stored)
            return rows[size_t(ky)][kx];
        return std::conj(rows[size_t((h - ky) % h)][w - kx]);
    }

    // The values of centred row y (zero frequency at w / 2) into out[w].
    void centredRow(int y, std::complex<float>* out) const
    {
        const int ky = storedIndex(y, h);
        const int left = w / 2; // centred x 0 .. left - 1 hold kx w - left .. w - 1
        for (int x = 0; x < left; ++x)
            out[x] = at(ky, w - left + x);
        const int direct = std::min(w - left, stored);
        std::copy(rows[size_t(ky)], rows[size_t(ky)] + direct, out + left);
        for (int kx = direct; kx < w - left; ++kx)
            out[left + kx] = at(ky, kx);
    }
};

// The data of an image, its rows fetched once for the bands.
vtimg::Status openStored(const Data& d, CORAREA& area, StoredSpectrum& s)
{
    area = CorImgOpenArea(d.image, COR_ACCESS_READ, nullptr);
    if (!area)
        return COR_ERR_BAD_IMAGE;
    s.w = d.width;
    s.h = d.height;
    s.stored = d.stored;
    s.half = d.half;
    s.rows.resize(size_t(d.height));
    for (int y = 0; y < d.height; ++y)
        s.rows[size_t(y)] = reinterpret_cast<const std::complex<float>*>(dataRow(area, y));
    return vtimg::Status::ok();
}

inline float magnitudeOf(float re, float im)
{
    return std::sqrt(re * re + im * im);
}
inline float magnitudeOf(std::complex<float> c)
{
    return std::sqrt(c.real() * c.real() + c.imag() * c.imag());
}

// ln(1 + m) for m >= 0 in plain arithmetic that the compiler vectorises
// (the library's log1pf is a call a pixel): the exponent and mantissa of
// 1 + m, the mantissa reduced to [sqrt(1/2), sqrt(2)) and a polynomial
// good to about 1e-7 relative; far finer than the 256 levels of a display.
inline float lnOnePlus(float m)
{
    const float y = 1.0f + m;
    uint32_t bits;
    std::memcpy(&bits, &y, sizeof bits);
    int e = int(bits >> 23) - 126;
    bits = (bits & 0x007FFFFFu) | 0x3F000000u; // mantissa in [0.5, 1)
    float x;
    std::memcpy(&x, &bits, sizeof x);
    // 2x - 1 below sqrt(1/2), else x - 1, both exact; written as one sum
    // with a chosen term (a choice between two sums would be a branch that
    // keeps the loop off vector registers).
    const bool low = x < 0.70710678f;
    e -= low ? 1 : 0;
    x = (x - 1.0f) + (low ? x : 0.0f);
    const float z = x * x;
    float p = 7.0376836292e-2f;
    p = p * x - 1.1514610310e-1f;
    p = p * x + 1.1676998740e-1f;
    p = p * x - 1.2420140846e-1f;
    p = p * x + 1.4249322787e-1f;
    p = p * x - 1.6668057665e-1f;
    p = p * x + 2.0000714765e-1f;
    p = p * x - 2.4999993993e-1f;
    p = p * x + 3.3333331174e-1f;
    float r = p * x * z;
    const float fe = float(e);
    r += -2.12194440e-4f * fe;
    r += -0.5f * z;
    return x + r + 0.693359375f * fe;
}

// The largest magnitude off the zero frequency.  The stored values hold
// every magnitude of the plane (the rest are conjugates of them).
double largestOffZero(const StoredSpectrum& s)
{
    const int band = vtimg::bandRows(s.h, int64_t(s.stored) * 8);
    const int bands = (s.h + band - 1) / band;
    std::vector<float> partial(static_cast<size_t>(bands), 0.0f);
    vtimg::forEachBand(s.h, band, [&](int b, int y0, int y1) {
        float m = 0;
        for (int y = y0; y < y1; ++y) {
            const std::complex<float>* r = s.rows[size_t(y)];
            for (int x = y == 0 ? 1 : 0; x < s.stored; ++x)
                m = std::max(m, magnitudeOf(r[x]));
        }
        partial[size_t(b)] = m;
    });
    float m = 0;
    for (float v : partial)
        m = std::max(m, v);
    return m;
}

// The display values (0..255) of centred rows, row by row.
class DisplayRows {
public:
    DisplayRows(const StoredSpectrum& s, int flags, double gain)
        : m_s(s)
        , m_phase((flags & 3) == OPXFFT_PHASE)
        , m_log((flags & OPXFFT_LOG) != 0)
    {
        if (m_phase)
            return;
        const double maxOff = largestOffZero(s);
        const double norm = m_log ? std::log1p(maxOff) : maxOff;
        m_factor = norm > 0 ? 255.0 * (gain > 0 ? gain : 70.0) / 70.0 / norm : 0.0;
    }

    // Row y's display values into out[w], with `values` a scratch row of w.
    void row(int y, float* out, std::complex<float>* values) const
    {
        m_s.centredRow(y, values);
        const int w = m_s.w;
        if (m_phase) {
            for (int x = 0; x < w; ++x)
                out[x] = float((std::atan2(values[x].imag(), values[x].real()) + M_PI) / (2 * M_PI) * 255.0);
            return;
        }
        const float factor = float(m_factor);
        // The values as their float pairs, so that the loops run on vector
        // registers (each value's arithmetic is the same as one at a time).
        const float* pairs = reinterpret_cast<const float*>(values);
        if (m_log)
            for (int x = 0; x < w; ++x)
                out[x] = std::min(lnOnePlus(magnitudeOf(pairs[2 * x], pairs[2 * x + 1])) * factor, 255.0f);
        else
            for (int x = 0; x < w; ++x)
                out[x] = std::min(magnitudeOf(pairs[2 * x], pairs[2 * x + 1]) * factor, 255.0f);
    }

private:
    const StoredSpectrum& m_s;
    bool m_phase;
    bool m_log;
    double m_factor = 0;
};

// Gain of the cut-off shape at normalised radius rho (1 on the edge).
double inside(double rho, double transition)
{
    if (transition <= 0)
        return rho <= 1.0 ? 1.0 : 0.0;
    if (rho <= 1 - transition)
        return 1.0;
    if (rho >= 1 + transition)
        return 0.0;
    return 0.5 * (1 + std::cos(M_PI * (rho - (1 - transition)) / (2 * transition)));
}

struct Region {
    double cu, cv, au, av;
    bool ellipse;
    double transition;
    double at(double u, double v) const
    {
        const double du = (u - cu) / au, dv = (v - cv) / av;
        const double rho = ellipse ? std::sqrt(du * du + dv * dv) : std::max(std::fabs(du), std::fabs(dv));
        return inside(rho, transition);
    }
};

double transitionOf(int flags)
{
    return (flags & OPXFFT_HANNING) ? std::clamp((flags & 0xFF) / 100.0, 0.0, 0.5) : 0.0;
}

// Applies g(u, v) to the target: Fourier data or a centred magnitude image.
// For half-plane data g is made symmetric by `symmetric`.
template<typename G> int applyGain(CORIMG target, int flags, G&& g)
{
    if (flags & OPXFFT_MAGTARGET) {
        LONG type = 0;
        int w = 0, h = 0;
        if (target < 0 || CorImgControl(target, COR_CTL_TYPE, 0, 0, &type) != 0 || !imageSize(target, w, h))
            return COR_ERR_BAD_IMAGE;
        if (type != IMC_FLOAT)
            return COR_ERR_BAD_TYPE;
        CORAREA a = CorImgOpenArea(target, COR_ACCESS_READWRITE, nullptr);
        if (!a)
            return COR_ERR_BAD_IMAGE;
        for (int y = 0; y < h; ++y) {
            auto* r = static_cast<float*>(CorImgGetRowPtr(a, y));
            for (int x = 0; x < w; ++x)
                r[x] = float(r[x] * g(double(x - w / 2) / w, double(y - h / 2) / h, false));
        }
        CorImgCloseArea(a);
        return 0;
    }
    Data d;
    if (vtimg::Status s = dataOf(target, d); !s)
        return s.code();
    CORAREA a = CorImgOpenArea(target, COR_ACCESS_READWRITE, nullptr);
    if (!a)
        return COR_ERR_BAD_IMAGE;
    for (int y = 0; y < d.height; ++y) {
        fftwf_complex* r = dataRow(a, y);
        const double v = double(signedIndex(y, d.height)) / d.height;
        for (int x = 0; x < d.stored; ++x) {
            const double u = double(d.half ? x : signedIndex(x, d.width)) / d.width;
            const double k = g(u, v, d.half);
            r[x][0] = float(r[x][0] * k);
            r[x][1] = float(r[x][1] * k);
        }
    }
    CorImgCloseArea(a);
    return 0;
}

// The inverse written back: value v of each pixel, scaled, into every
// channel of its sample as setSample stores it (integers rounded to the
// nearest, halves up, and clamped to the type's range; floating point as it
// is), on the covered pixels of the first `rows` x `cols` of the area.
template<typename T, int kChannels, int kTop> struct IntegerSamples {
    static void put(uint8_t* row, int first, int end, const float* v, float scale)
    {
        T* out = reinterpret_cast<T*>(row);
        for (int x = first; x < end; ++x) {
            const T t = T(std::clamp(std::floor(double(v[x] * scale) + 0.5), 0.0, double(kTop)));
            for (int c = 0; c < kChannels; ++c)
                out[size_t(x) * kChannels + size_t(c)] = t;
        }
    }
};
struct FloatSamples {
    static void put(uint8_t* row, int first, int end, const float* v, float scale)
    {
        float* out = reinterpret_cast<float*>(row);
        for (int x = first; x < end; ++x)
            out[x] = v[x] * scale;
    }
};

// Rows in bands on the image libraries' pool, written in place.
template<typename Samples> void writeRows(const AreaView& a, const float* real, int w, int rows, int cols, float scale)
{
    const int band = vtimg::bandRows(rows, int64_t(cols) * int64_t(sizeof(float) + vtimg::channelsOf(a.type) * 2));
    vtimg::forEachBand(rows, band, [&](int, int y0, int y1) {
        vtimg::RowCover cover;
        for (int y = y0; y < y1; ++y) {
            const float* v = real + size_t(y) * size_t(w);
            for (const vtimg::RowCover::Span& sp : cover.get(a, y, cols))
                Samples::put(a.row<uint8_t>(y), sp.first, sp.end, v, scale);
        }
    });
}

// Bilevel rows go through the core's row copies (their first pixel may sit
// inside a byte), one after the other.
vtimg::Status writeBilevelRows(const AreaView& a, const float* real, int w, int rows, int cols, float scale)
{
    std::vector<uint8_t> row(size_t(CorImgLineBytes(a.width, a.type)) + 8);
    for (int y = 0; y < rows; ++y) {
        if (CorImgReadRow(a.area, y, row.data(), 0) != 0)
            return COR_ERR_BAD_LINE;
        const float* r = real + size_t(y) * size_t(w);
        for (int x = 0; x < cols; ++x)
            setSample(row.data(), a.type, x, double(r[x] * scale));
        if (OpxAoiWriteRow(a.area, a.shape, y, row.data(), 0) != 0)
            return COR_ERR_BAD_LINE;
    }
    return vtimg::Status::ok();
}

// The row loop of the area's pixel type (described, so known), chosen once.
vtimg::Status writeBack(const AreaView& a, const float* real, int w, int rows, int cols, float scale)
{
    return vtimg::visitPixelType(a.type, [&](auto px) -> vtimg::Status {
        using P = decltype(px);
        if constexpr (P::packedBits)
            return writeBilevelRows(a, real, w, rows, cols, scale);
        else if constexpr (P::isFloat)
            writeRows<FloatSamples>(a, real, w, rows, cols, scale);
        else
            writeRows<IntegerSamples<typename P::Sample, P::channels, int(P::maxValue)>>(a, real, w, rows, cols, scale);
        return vtimg::Status::ok();
    });
}

} // namespace
} // namespace opxfft

using namespace opxfft;

VT_EXPORT int OpxFftInit(void)
try {
    initFftw();
    return 1;
}
VT_EXPORT_GUARD(1)

VT_EXPORT int OpxFftGetSize(CORIMG data, int* width, int* height, int* stored)
try {
    Data d;
    if (vtimg::Status s = dataOf(data, d); !s)
        return s.code();
    if (width)
        *width = d.width;
    if (height)
        *height = d.height;
    if (stored)
        *stored = d.stored;
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int OpxFftPosToFreq(int width, int height, int x, int y, double* fx, double* fy)
{
    if (width < 1 || height < 1)
        return COR_ERR_BAD_PARAMETER;
    if (fx)
        *fx = double(x - width / 2) / width;
    if (fy)
        *fy = double(y - height / 2) / height;
    return 0;
}

VT_EXPORT CORIMG OpxFftPad(CORAREA area, int)
try {
    AreaView a;
    if (vtimg::Status s = vtimg::describeArea(area, a); !s)
        return s.code();
    const int channels = vtimg::channelsOf(a.type);
    auto pow2 = [](int v) {
        int p = 2;
        while (p < v)
            p <<= 1;
        return p;
    };
    if (a.width > (1 << 30) || a.height > (1 << 30))
        return COR_ERR_BAD_SIZE; // no power of two above it fits an int
    const int pw = pow2(a.width), ph = pow2(a.height);
    const LONG inBytes = CorImgLineBytes(a.width, a.type), outBytes = CorImgLineBytes(pw, a.type);
    std::vector<uint8_t> in(size_t(inBytes) + 8), out(size_t(outBytes) + 8);
    std::vector<double> mean(size_t(channels), 0.0);
    for (int y = 0; y < a.height; ++y) {
        if (CorImgReadRow(area, y, in.data(), 0) != 0)
            return COR_ERR_BAD_LINE;
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < channels; ++c)
                mean[size_t(c)] += sampleAt(in.data(), a.type, x * channels + c);
    }
    for (double& m : mean)
        m /= double(a.width) * a.height;
    CORAREA o;
    const CORIMG img = createWithArea(pw, ph, a.type, o);
    if (img < 0)
        return img;
    for (int y = 0; y < ph; ++y) {
        std::fill(out.begin(), out.end(), 0);
        if (y < a.height && CorImgReadRow(area, y, in.data(), 0) != 0) {
            CorImgCloseArea(o);
            CorImgFree(img);
            return COR_ERR_BAD_LINE;
        }
        for (int x = 0; x < pw; ++x)
            for (int c = 0; c < channels; ++c) {
                const int i = x * channels + c;
                setSample(out.data(), a.type, i,
                    (x < a.width && y < a.height) ? sampleAt(in.data(), a.type, i) : mean[size_t(c)]);
            }
        CorImgWriteRow(o, y, out.data(), 0);
    }
    CorImgCloseArea(o);
    return img;
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT CORIMG OpxFftForward(CORAREA area, int halfPlane, void* progressRecord)
try {
    AreaView a;
    if (vtimg::Status s = vtimg::describeArea(area, a); !s)
        return s.code();
    Progress progress(progressRecord, 2);
    const int w = a.width, h = a.height;
    if (!halfPlane && w > INT_MAX / 2)
        return COR_ERR_BAD_SIZE; // two floats a value: no image is that wide
    const size_t cw = size_t(w / 2 + 1);
    // The transform reads a float area in place when its rows follow one
    // another and FFTW can run on its alignment (a real-to-complex transform
    // out of place leaves its input alone); other areas are converted first.
    FftwBuffer<float> converted;
    const float* input = nullptr;
    if (a.type == IMC_FLOAT) {
        const float* first = a.row<const float>(0);
        const bool packed = h == 1 || a.stride == ptrdiff_t(sizeof(float)) * w;
        if (packed && fftwAligned(first))
            input = first;
    }
    if (!input) {
        converted = fftwBuffer<float>(size_t(w) * size_t(h));
        if (vtimg::Status s = readGrey(area, a, converted.get()); !s)
            return s.code();
        input = converted.get();
    }
    const bool scratch = converted != nullptr; // ours to use up
    if (!progress.step(1))
        return COR_ERR_CANCELLED;
    // Half-plane data has FFTW's own layout: the transform writes straight
    // into the new image when its memory suits (the image core puts large
    // images on large pages).
    if (halfPlane) {
        corimgOwner img(CorImgCreate(int(2 * cw), h, IMC_FLOAT, 0));
        if (img.get() < 0)
            return img.get();
        CORAREA o = CorImgOpenArea(img.get(), COR_ACCESS_READWRITE, nullptr);
        if (!o)
            return COR_ERR_NO_MEMORY;
        auto* out = static_cast<fftwf_complex*>(CorImgGetDataPtr(o));
        if (out && fftwAligned(out)) {
            const bool padded = h == 1 || dataRow(o, 1) == out + cw;
            forwardR2C(w, h, input, scratch, out, padded);
        } else {
            auto tmp = fftwBuffer<fftwf_complex>(cw * size_t(h));
            forwardR2C(w, h, input, scratch, tmp.get());
            for (int y = 0; y < h; ++y)
                std::memcpy(dataRow(o, y), tmp.get() + size_t(y) * cw, sizeof(fftwf_complex) * cw);
        }
        CorImgCloseArea(o);
        const DataInfo info {w, h, 1};
        CorImgSetData(img.get(), &info, sizeof info, kDataTag);
        if (!progress.step(2))
            return COR_ERR_CANCELLED;
        return img.release();
    }
    auto out = fftwBuffer<fftwf_complex>(cw * size_t(h));
    forwardR2C(w, h, input, scratch, out.get());
    if (!progress.step(2))
        return COR_ERR_CANCELLED;
    return newDataImage(w, h, false, nullptr, out.get());
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT CORIMG OpxFftInverse(CORIMG data, int mode, int flags, double gain, void* progressRecord)
try {
    if (mode != OPXFFT_DISPLAY && mode != OPXFFT_FLOAT)
        return COR_ERR_BAD_PARAMETER;
    const int kind = flags & 3;
    if (kind != OPXFFT_PHASE && kind != OPXFFT_MAGNITUDE)
        return COR_ERR_BAD_PARAMETER;
    Data d;
    if (vtimg::Status s = dataOf(data, d); !s)
        return s.code();
    Progress progress(progressRecord, 1);
    CORAREA source = nullptr;
    StoredSpectrum spectrum;
    if (vtimg::Status s = openStored(d, source, spectrum); !s)
        return s.code();
    const corimg::AreaOwner closeSource(source);
    const int w = d.width, h = d.height;
    CORAREA a;
    const CORIMG img = createWithArea(w, h, mode == OPXFFT_FLOAT ? IMC_FLOAT : IMC_GRAY, a);
    if (img < 0)
        return img;
    std::vector<uint8_t*> out(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        out[size_t(y)] = static_cast<uint8_t*>(CorImgGetRowPtr(a, y));
    const int band = vtimg::bandRows(h, int64_t(w) * 12);
    if (mode == OPXFFT_FLOAT) {
        const int bands = (h + band - 1) / band;
        std::vector<float> lows(static_cast<size_t>(bands)), highs(static_cast<size_t>(bands));
        vtimg::forEachBand(h, band, [&](int b, int y0, int y1) {
            std::vector<std::complex<float>> values(static_cast<size_t>(w));
            float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
            for (int y = y0; y < y1; ++y) {
                auto* r = reinterpret_cast<float*>(out[size_t(y)]);
                spectrum.centredRow(y, values.data());
                for (int x = 0; x < w; ++x) {
                    const std::complex<float> c = values[size_t(x)];
                    r[x] = kind == OPXFFT_PHASE ? std::atan2(c.imag(), c.real()) : magnitudeOf(c);
                    lo = std::min(lo, r[x]);
                    hi = std::max(hi, r[x]);
                }
            }
            lows[size_t(b)] = lo;
            highs[size_t(b)] = hi;
        });
        const float lo = *std::min_element(lows.begin(), lows.end());
        const float hi = *std::max_element(highs.begin(), highs.end());
        double range[2] = {kind == OPXFFT_PHASE ? -M_PI : double(lo), kind == OPXFFT_PHASE ? M_PI : double(hi)};
        if (range[1] <= range[0])
            range[1] = range[0] + 1;
        CorImgControl(img, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range);
    } else {
        const DisplayRows display(spectrum, flags, gain);
        vtimg::forEachBand(h, band, [&](int, int y0, int y1) {
            std::vector<std::complex<float>> values(static_cast<size_t>(w));
            std::vector<float> v(static_cast<size_t>(w));
            for (int y = y0; y < y1; ++y) {
                display.row(y, v.data(), values.data());
                uint8_t* r = out[size_t(y)];
                for (int x = 0; x < w; ++x)
                    r[x] = uint8_t(v[size_t(x)] + 0.5f);
            }
        });
    }
    CorImgCloseArea(a);
    progress.step(1);
    return img;
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFftShowToArea(CORIMG data, CORAREA area, int flags, double gain, void*)
try {
    AreaView a;
    if (vtimg::Status s = vtimg::describeArea(area, a); !s)
        return s.code();
    const int channels = vtimg::channelsOf(a.type);
    Data d;
    if (vtimg::Status s = dataOf(data, d); !s)
        return s.code();
    if ((flags & 3) != OPXFFT_PHASE)
        flags = (flags & ~3) | OPXFFT_MAGNITUDE;
    CORAREA source = nullptr;
    StoredSpectrum spectrum;
    if (vtimg::Status s = openStored(d, source, spectrum); !s)
        return s.code();
    const corimg::AreaOwner closeSource(source);
    const DisplayRows display(spectrum, flags, gain);
    std::vector<std::complex<float>> values(static_cast<size_t>(d.width));
    std::vector<float> v(static_cast<size_t>(d.width));
    const double top = a.type == IMC_FLOAT ? 255.0 : topOf(a.type);
    std::vector<uint8_t> row(size_t(CorImgLineBytes(a.width, a.type)) + 8);
    const AOISHAPE shape = a.shape;
    for (int y = 0; y < std::min(a.height, d.height); ++y) {
        if (CorImgReadRow(area, y, row.data(), 0) != 0)
            return COR_ERR_BAD_LINE;
        display.row(y, v.data(), values.data());
        for (int x = 0; x < std::min(a.width, d.width); ++x)
            for (int c = 0; c < channels; ++c)
                setSample(row.data(), a.type, x * channels + c, v[size_t(x)] * top / 255.0);
        if (OpxAoiWriteRow(area, shape, y, row.data(), 0) != 0)
            return COR_ERR_BAD_LINE;
    }
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

namespace {

// The way back into an area; `useData`: the half-plane data may be used up
// in place where its rows follow one another on FFTW's alignment.
int toArea(CORAREA area, CORIMG data, void* progressRecord, bool useData)
{
    AreaView a;
    if (vtimg::Status s = vtimg::describeWritableArea(area, a); !s)
        return s.code();
    Data d;
    if (vtimg::Status s = dataOf(data, d); !s)
        return s.code();
    Progress progress(progressRecord, 2);
    const int w = d.width, h = d.height;
    const size_t n = size_t(w) * size_t(h);
    auto real = fftwBuffer<float>(n);
    {
        CORAREA da = CorImgOpenArea(data, useData ? COR_ACCESS_READWRITE : COR_ACCESS_READ, nullptr);
        if (!da)
            return COR_ERR_BAD_IMAGE;
        // Only where nothing fails once the data is used up: the rows of
        // any type but bilevel are written in place whatever they hold.
        auto* first = d.half && a.type != IMC_BILEVEL ? dataRow(da, 0) : nullptr;
        useData = useData && first && fftwAligned(first) && (h == 1 || dataRow(da, 1) == first + d.stored);
        if (useData) {
            // Read and written through the area, open meanwhile.
            const corimg::AreaOwner closeData(da);
            inverseC2R(w, h, first, real.get());
        } else if (d.half) {
            auto in = fftwBuffer<fftwf_complex>(size_t(d.stored) * size_t(h));
            // In bands: the copy also faults in the fresh buffer's pages.
            const size_t rowBytes = sizeof(fftwf_complex) * size_t(d.stored);
            std::vector<const fftwf_complex*> rows(static_cast<size_t>(h));
            for (int y = 0; y < h; ++y)
                rows[size_t(y)] = dataRow(da, y);
            vtimg::forEachBand(h, vtimg::bandRows(h, int64_t(rowBytes)), [&](int, int y0, int y1) {
                for (int y = y0; y < y1; ++y)
                    std::memcpy(in.get() + size_t(y) * size_t(d.stored), rows[size_t(y)], rowBytes);
            });
            CorImgCloseArea(da);
            inverseC2R(w, h, in.get(), real.get());
        } else {
            auto in = fftwBuffer<fftwf_complex>(n);
            auto out = fftwBuffer<fftwf_complex>(n);
            for (int y = 0; y < h; ++y)
                std::memcpy(in.get() + size_t(y) * size_t(w), dataRow(da, y), sizeof(fftwf_complex) * size_t(w));
            CorImgCloseArea(da);
            inverseC2C(w, h, in.get(), out.get());
            for (size_t i = 0; i < n; ++i)
                real[i] = out[i][0];
        }
    }
    // A cancel comes too late once the data is used up: the result is
    // written.
    if (!progress.step(1) && !useData)
        return COR_ERR_CANCELLED;
    const float scale = 1.0f / float(n);
    if (vtimg::Status s = writeBack(a, real.get(), w, std::min(a.height, h), std::min(a.width, w), scale); !s)
        return s.code();
    progress.step(2);
    return 0;
}

} // namespace

VT_EXPORT int OpxFftToArea(CORAREA area, CORIMG data, void* progressRecord)
try {
    return toArea(area, data, progressRecord, false);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFftToAreaUsingData(CORAREA area, CORIMG data, void* progressRecord)
try {
    return toArea(area, data, progressRecord, true);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT CORIMG OpxFftMultiply(CORIMG magnitude, CORIMG phase)
try {
    LONG tm = 0, tp = 0;
    int w = 0, h = 0, pw = 0, ph = 0;
    if (magnitude < 0 || phase < 0 || CorImgControl(magnitude, COR_CTL_TYPE, 0, 0, &tm) != 0
        || CorImgControl(phase, COR_CTL_TYPE, 0, 0, &tp) != 0 || !imageSize(magnitude, w, h)
        || !imageSize(phase, pw, ph))
        return COR_ERR_BAD_IMAGE;
    if (tm != IMC_FLOAT || tp != IMC_FLOAT)
        return COR_ERR_BAD_TYPE;
    if (w != pw || h != ph)
        return COR_ERR_BAD_SIZE;
    std::vector<std::complex<float>> full(size_t(w) * size_t(h));
    CORAREA am = CorImgOpenArea(magnitude, COR_ACCESS_READ, nullptr);
    CORAREA ap = CorImgOpenArea(phase, COR_ACCESS_READ, nullptr);
    if (!am || !ap) {
        if (am)
            CorImgCloseArea(am);
        if (ap)
            CorImgCloseArea(ap);
        return COR_ERR_BAD_IMAGE;
    }
    for (int y = 0; y < h; ++y) {
        const auto* m = static_cast<const float*>(CorImgGetRowPtr(am, y));
        const auto* p = static_cast<const float*>(CorImgGetRowPtr(ap, y));
        for (int x = 0; x < w; ++x)
            full[size_t(storedIndex(y, h)) * size_t(w) + size_t(storedIndex(x, w))] = std::polar(m[x], p[x]);
    }
    CorImgCloseArea(am);
    CorImgCloseArea(ap);
    return newDataImage(w, h, false, &full, nullptr);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFftLoPass(CORIMG target, int flags, double fx, double fy, void*)
try {
    const Region r {0, 0, std::max(std::fabs(fx), 1e-9), std::max(std::fabs(fy), 1e-9), (flags & OPXFFT_ELLIPSE) != 0,
        transitionOf(flags)};
    return applyGain(target, flags, [&](double u, double v, bool) { return r.at(u, v); });
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFftHiPass(CORIMG target, int flags, double fx, double fy, void*)
try {
    const Region r {0, 0, std::max(std::fabs(fx), 1e-9), std::max(std::fabs(fy), 1e-9), (flags & OPXFFT_ELLIPSE) != 0,
        transitionOf(flags)};
    const bool keepZero = (flags & OPXFFT_KEEPZERO) != 0;
    return applyGain(target, flags,
        [&](double u, double v, bool) { return (keepZero && u == 0 && v == 0) ? 1.0 : 1.0 - r.at(u, v); });
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFftSpike(CORIMG target, int flags, double fx1, double fy1, double fx2, double fy2, void*)
try {
    // The region is at least one frequency step wide, so a spike of one
    // pixel is caught; the step is taken from the target's size below.
    int w = 0, h = 0;
    if (flags & OPXFFT_MAGTARGET) {
        if (!imageSize(target, w, h))
            return COR_ERR_BAD_IMAGE;
    } else {
        Data d;
        if (vtimg::Status s = dataOf(target, d); !s)
            return s.code();
        w = d.width;
        h = d.height;
    }
    const Region r {(fx1 + fx2) / 2, (fy1 + fy2) / 2, std::max(std::fabs(fx2 - fx1) / 2, 0.5 / w),
        std::max(std::fabs(fy2 - fy1) / 2, 0.5 / h), (flags & OPXFFT_ELLIPSE) != 0, transitionOf(flags)};
    const bool boost = (flags & OPXFFT_BOOST) != 0, symmetric = (flags & OPXFFT_SYMMETRIC) != 0;
    return applyGain(target, flags, [&](double u, double v, bool half) {
        double s = r.at(u, v);
        if (symmetric || half)
            s = std::max(s, r.at(-u, -v));
        return boost ? 1.0 + s : 1.0 - s;
    });
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFft1D(float* out, const float* in, int count)
try {
    if (!out || !in || count < 1)
        return COR_ERR_BAD_PARAMETER;
    auto a = fftwBuffer<fftwf_complex>(size_t(count));
    auto b = fftwBuffer<fftwf_complex>(size_t(count));
    std::memcpy(a.get(), in, sizeof(fftwf_complex) * size_t(count));
    forward1D(count, a.get(), b.get());
    for (int i = 0; i < count; ++i) {
        out[2 * i] = b[size_t(i)][0] / float(count);
        out[2 * i + 1] = b[size_t(i)][1] / float(count);
    }
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
