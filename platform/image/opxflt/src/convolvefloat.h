// Convolution with single-precision sums, for the cases where every sum is
// a whole number below 2^24 (8-bit samples, small deep kernels) or the
// samples are floating point: then float arithmetic is exact and runs as
// fused multiply-adds, eight pixels a register.
//
// Each band keeps a ring of its source rows converted to float and widened
// by the kernel's margins (the edge rule), so every source row is converted
// once per band however many kernel rows read it.  The sums of a block of
// 32 pixels stay in four vector registers over all taps.
//
// A kernel body (see fltkernelset.h).

// The 32 floats from p in four registers, and four registers into the 32
// floats from p.
__attribute__((always_inline)) inline void loadFloatBlock(const float* p, v8f& a, v8f& b, v8f& c, v8f& d)
{
    std::memcpy(&a, p, 32);
    std::memcpy(&b, p + 8, 32);
    std::memcpy(&c, p + 16, 32);
    std::memcpy(&d, p + 24, 32);
}
__attribute__((always_inline)) inline void storeFloatBlock(
    float* p, const v8f& a, const v8f& b, const v8f& c, const v8f& d)
{
    std::memcpy(p, &a, 32);
    std::memcpy(p + 8, &b, 32);
    std::memcpy(p + 16, &c, 32);
    std::memcpy(p + 24, &d, 32);
}

// Output rows y0..y1.  `div` is the divisor (a whole number), `boost`,
// `strength` (1: no blend) and `top` as for the integer path.  With `band`
// the output may be the source plane itself.
template<typename T>
__attribute__((always_inline)) inline void convolveFloatBand(const Plane<T>& p, Plane<T>& out, int kw, int kh, int ax,
    int ay, const std::vector<FloatTap>& taps, int y0, int y1, double div, double boost, double strength, double top,
    const BandRows<T>* band)
{
    constexpr int kBlock = 32;
    const int w = p.width;
    const int W = w + kw - 1;
    // Rows are padded to whole blocks so the last block reads in bounds.
    const int stride = ((W + kBlock - 1) / kBlock + 1) * kBlock;
    Buffer<float> ringBuf(size_t(stride) * size_t(kh), 0.0f);
    Buffer<long> held(size_t(kh), long(-1) << 40); // virtual row index held by each slot
    Buffer<const float*> rowOf(static_cast<size_t>(kh));
    Buffer<float> sums(size_t(((w + kBlock - 1) / kBlock) * kBlock));
    auto slotOf = [&](long v) { return int(((v % kh) + kh) % kh); };
    const float inv = float(1.0 / div);
    for (int y = y0; y < y1; ++y) {
        // Make the ring hold virtual rows y - ay .. y - ay + kh - 1.
        for (int j = 0; j < kh; ++j) {
            const long v = long(y) + j - ay;
            const int s = slotOf(v);
            if (held[size_t(s)] == v)
                continue;
            held[size_t(s)] = v;
            float* d = ringBuf.data() + size_t(s) * size_t(stride);
            const int r = clampIndex(int(v), 0, p.height - 1);
            const T* src = band ? band->row(p, r) : p.row(r);
            for (int i = 0; i < ax; ++i)
                d[i] = float(src[0]);
            for (int x = 0; x < w; ++x)
                d[ax + x] = float(src[x]);
            for (int i = ax + w; i < W; ++i)
                d[i] = float(src[w - 1]);
        }
        // The ring row of each kernel row, found once per output row.
        for (int j = 0; j < kh; ++j)
            rowOf[size_t(j)] = ringBuf.data() + size_t(slotOf(long(y) + j - ay)) * size_t(stride);
        for (int x0 = 0; x0 < w; x0 += kBlock) {
            v8f a0 = {}, a1 = {}, a2 = {}, a3 = {};
            for (const FloatTap *tp = taps.data(), *te = tp + taps.size(); tp != te; ++tp) {
                const FloatTap& t = *tp;
                const float* r1 = rowOf[size_t(t.slot1)] + t.off1 + x0;
                v8f s0, s1, s2, s3;
                loadFloatBlock(r1, s0, s1, s2, s3);
                if (t.slot2 >= 0) {
                    const float* r2 = rowOf[size_t(t.slot2)] + t.off2 + x0;
                    v8f u0, u1, u2, u3;
                    loadFloatBlock(r2, u0, u1, u2, u3);
                    s0 += u0;
                    s1 += u1;
                    s2 += u2;
                    s3 += u3;
                }
                const v8f tw = v8f {} + t.w;
                a0 = mulAdd(tw, s0, a0);
                a1 = mulAdd(tw, s1, a1);
                a2 = mulAdd(tw, s2, a2);
                a3 = mulAdd(tw, s3, a3);
            }
            storeFloatBlock(sums.data() + x0, a0, a1, a2, a3);
        }
        const T* orig = p.row(y);
        T* o = out.row(y);
        if constexpr (std::is_floating_point_v<T>) {
            for (int x = 0; x < w; ++x) {
                float v = mulAdd(sums[size_t(x)], inv, float(boost));
                if (strength != 1.0)
                    v = mulAdd(v - float(orig[x]), float(strength), float(orig[x]));
                o[x] = T(v);
            }
        } else if (strength == 1.0) {
            // The sums are whole numbers: round the quotient exactly.
            const int32_t d = int32_t(div), b = int32_t(boost), t = int32_t(top);
            for (int x = 0; x < w; ++x)
                o[x] = T(exactQuotient(int32_t(sums[size_t(x)]), inv, d, b, t));
        } else {
            for (int x = 0; x < w; ++x) {
                double v = double(sums[size_t(x)]) / div + boost;
                v = mulAdd(v - double(orig[x]), strength, double(orig[x])) + 0.5;
                v = v < 0 ? 0 : (v > top ? top : v);
                o[x] = T(v);
            }
        }
    }
}
