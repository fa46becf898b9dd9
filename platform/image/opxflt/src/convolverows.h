// The general convolution over rows widened by the kernel's margins (see
// convolve.cpp): a kernel body that fltkernelset.h includes, in an unnamed
// namespace, in each kernel file of the filter library.

// acc / d rounded to the nearest, halves up, plus b and kept in 0..t, all
// in integers: the quotient from a float estimate (inv is 1 / d; off by at
// most one), made exact by the remainder.
template<typename Acc> __attribute__((always_inline)) inline Acc exactQuotient(Acc acc, float inv, Acc d, Acc b, Acc t)
{
    Acc q = Acc(mulAdd(float(acc), inv, 0.5f));
    const Acc rem = acc - q * d;
    q += Acc(2 * rem >= d) - Acc(2 * rem < -d);
    q += b;
    return q < 0 ? 0 : (q > t ? t : q);
}

// The normalised result of one row: acc / divisor + boost, blended with the
// original and kept in range.
template<typename T, typename Acc, typename Real>
__attribute__((always_inline)) inline void finishRow(
    const Acc* acc, const T* orig, T* out, int n, Real inv, Real boost, Real strength, Real top, bool blend, long div)
{
    if constexpr (std::is_floating_point_v<T>) {
        (void)top;
        (void)div;
        for (int x = 0; x < n; ++x) {
            Real v = mulAdd(Real(acc[x]), inv, boost);
            if (blend)
                v = mulAdd(v - Real(orig[x]), strength, Real(orig[x]));
            out[x] = T(v);
        }
    } else if (!blend) {
        const Acc d = Acc(div);
        const Acc b = Acc(boost), t = Acc(top);
        for (int x = 0; x < n; ++x)
            out[x] = T(exactQuotient(acc[x], float(inv), d, b, t));
    } else {
        for (int x = 0; x < n; ++x) {
            Real v = mulAdd(Real(acc[x]), inv, boost);
            v = mulAdd(v - Real(orig[x]), strength, Real(orig[x])) + Real(0.5);
            v = v < Real(0) ? Real(0) : (v > top ? top : v);
            out[x] = T(v);
        }
    }
}

// One tap, or two mirrored taps of the same weight (p2 non-null): the sum
// of the two samples is weighted once.
template<typename T> struct Tap {
    const T* p1;
    const T* p2;
    int w;
};

// Output rows y0..y1 of the kernel over `src` (widened by the kernel's
// margins).  The row is done in blocks whose sums stay in registers over all
// taps.
template<typename T, typename Acc, typename Real>
__attribute__((always_inline)) inline void convolveBand(const Plane<T>& src, const Plane<T>& p, Plane<T>& out,
    const KernelPlan& k, const std::vector<std::pair<int, int>>& pairs, int y0, int y1, Real inv, Real boost,
    Real strength, Real top, bool blend)
{
    constexpr int kBlock = 64;
    Buffer<Tap<T>> taps;
    taps.reserve(k.weights.size());
    // A row kernel widens each row into this buffer as it goes (no widened
    // copy of the whole plane).
    const bool rowKernel = k.height == 1 && k.width > 1;
    Buffer<T> line(rowKernel ? size_t(p.width + k.width - 1) : 0);
    for (int y = y0; y < y1; ++y) {
        if (rowKernel) {
            const T* s = p.row(y);
            std::fill(line.data(), line.data() + k.ax, s[0]);
            std::copy(s, s + p.width, line.data() + k.ax);
            std::fill(line.data() + k.ax + p.width, line.data() + line.size(), s[p.width - 1]);
        }
        taps.clear();
        for (const auto *pp = pairs.data(), *pe = pp + pairs.size(); pp != pe; ++pp) {
            const auto [a, b] = *pp;
            const int ja = a / k.width, ia = a % k.width;
            const T* pa = (rowKernel ? line.data() : src.clampedRow(y + ja - k.ay)) + ia;
            if (b < 0)
                taps.push_back({pa, nullptr, k.weights[size_t(a)]});
            else {
                const int jb = b / k.width, ib = b % k.width;
                taps.push_back(
                    {pa, (rowKernel ? line.data() : src.clampedRow(y + jb - k.ay)) + ib, k.weights[size_t(a)]});
            }
        }
        const T* orig = p.row(y);
        T* o = out.row(y);
        for (int x0 = 0; x0 < p.width; x0 += kBlock) {
            alignas(64) Acc acc[kBlock] = {};
            if (x0 + kBlock <= p.width) {
                for (const Tap<T>*tp = taps.data(), *te = tp + taps.size(); tp != te; ++tp) {
                    const Tap<T>& t = *tp;
                    const Acc w = Acc(t.w);
                    const T* a = t.p1 + x0;
                    if (t.p2) {
                        const T* b = t.p2 + x0;
                        for (int i = 0; i < kBlock; ++i)
                            acc[i] = mulAdd(w, Acc(a[i]) + Acc(b[i]), acc[i]);
                    } else {
                        for (int i = 0; i < kBlock; ++i)
                            acc[i] = mulAdd(w, Acc(a[i]), acc[i]);
                    }
                }
                finishRow<T, Acc, Real>(
                    acc, orig + x0, o + x0, kBlock, inv, boost, strength, top, blend, long(k.divisor));
            } else {
                const int n = p.width - x0;
                for (const Tap<T>*tp = taps.data(), *te = tp + taps.size(); tp != te; ++tp) {
                    const Tap<T>& t = *tp;
                    const Acc w = Acc(t.w);
                    for (int i = 0; i < n; ++i)
                        acc[i] = mulAdd(w, Acc(t.p1[x0 + i]) + (t.p2 ? Acc(t.p2[x0 + i]) : Acc(0)), acc[i]);
                }
                finishRow<T, Acc, Real>(acc, orig + x0, o + x0, n, inv, boost, strength, top, blend, long(k.divisor));
            }
        }
    }
}
