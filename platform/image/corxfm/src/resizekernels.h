// Resampling kernels of CorXfmResize: one axis at a time through a list of
// (source index, weight) taps built once per axis.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace corxfm {

struct Taps {
    std::vector<int> first;    // per output pixel: index of its first tap
    std::vector<int> count;    // number of taps
    std::vector<int> index;    // source pixel of each tap
    std::vector<float> weight; // weight of each tap (they add up to 1)
};

// Enlarging: linear between the two nearest source centres.  Reducing: the
// mean of the source pixels the output pixel covers, partial ones weighted
// by their covered part.
inline Taps makeTaps(int n, int m)
{
    Taps t;
    t.first.resize(size_t(m));
    t.count.resize(size_t(m));
    const double scale = double(n) / double(m);
    for (int i = 0; i < m; ++i) {
        t.first[size_t(i)] = int(t.index.size());
        if (m >= n) {
            double x = (i + 0.5) * scale - 0.5;
            int x0 = int(std::floor(x));
            double f = x - x0;
            int a = std::clamp(x0, 0, n - 1), b = std::clamp(x0 + 1, 0, n - 1);
            t.index.push_back(a);
            t.weight.push_back(float(1.0 - f));
            t.index.push_back(b);
            t.weight.push_back(float(f));
        } else {
            double lo = i * scale, hi = (i + 1) * scale;
            for (int k = int(std::floor(lo)); k < int(std::ceil(hi)) && k < n; ++k) {
                double w = std::min(hi, double(k + 1)) - std::max(lo, double(k));
                if (w <= 0)
                    continue;
                t.index.push_back(k);
                t.weight.push_back(float(w / scale));
            }
        }
        t.count[size_t(i)] = int(t.index.size()) - t.first[size_t(i)];
    }
    return t;
}

// Horizontal pass: `in` holds n pixels of c channels, `out` m pixels.
inline void resampleRow(float* __restrict out, const float* __restrict in, const Taps& t, int m, int c)
{
    for (int i = 0; i < m; ++i) {
        const int f = t.first[size_t(i)], k = t.count[size_t(i)];
        for (int ch = 0; ch < c; ++ch) {
            float s = 0.f;
            for (int j = 0; j < k; ++j)
                s += t.weight[size_t(f + j)] * in[size_t(t.index[size_t(f + j)]) * size_t(c) + size_t(ch)];
            out[size_t(i) * size_t(c) + size_t(ch)] = s;
        }
    }
}

// ---- samples in and out ---------------------------------------------------

template<typename T> inline void loadSamples(float* out, const void* src, int n)
{
    auto* s = static_cast<const T*>(src);
    for (int i = 0; i < n; ++i)
        out[i] = float(s[i]);
}

inline void loadBits(float* out, const void* src, int n)
{
    auto* s = static_cast<const uint8_t*>(src);
    for (int i = 0; i < n; ++i)
        out[i] = float((s[i >> 3] >> (7 - (i & 7))) & 1);
}

template<typename T> inline void storeSamples(void* dst, const float* in, int n, float top)
{
    auto* d = static_cast<T*>(dst);
    for (int i = 0; i < n; ++i) {
        float v = in[i] + 0.5f;
        v = v > 0.f ? v : 0.f;
        d[i] = T(v >= top ? top : v);
    }
}

inline void storeFloat(void* dst, const float* in, int n, float)
{
    std::copy(in, in + n, static_cast<float*>(dst));
}

inline void storeBits(void* dst, const float* in, int n, float)
{
    auto* d = static_cast<uint8_t*>(dst);
    std::fill(d, d + (n + 7) / 8, uint8_t(0));
    for (int i = 0; i < n; ++i)
        if (in[i] >= 0.5f)
            d[i >> 3] |= uint8_t(0x80u >> (i & 7));
}

} // namespace corxfm
