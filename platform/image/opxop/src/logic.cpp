// OpxOpImage and OpxOpFill: logic between two areas and with numbers.  The
// operation and type choose one row kernel; integer results are masked to
// the type's top value so NOT of a 12-bit value stays within 12 bits.
#include "driver.h"
#include "pointkernels.h"
#include "vtimg/exportguard.h"

namespace opxop {
namespace {

// Here n counts samples, not pixels, so callers multiply by the channel count. The target row is
// both left operand and result: d[i] is read before it is overwritten.
template<typename T, typename F> inline void mapPair(T* d, const T* s, int n, F f)
{
    for (int i = 0; i < n; ++i)
        d[i] = f(d[i], s[i]);
}

template<typename P> int imageLogic(const Operands& o, int operation, void* progress)
{
    using T = typename P::Sample;
    constexpr int C = P::channels;
    if constexpr (isFloatSample<T>) {
        // Float samples have no bit pattern worth combining, so a plain copy is the one operation
        // accepted; the others fail before a row is touched.
        if (operation != OPL_SET)
            return COR_ERR_BAD_TYPE;
        return runSpans<T, T, C>(
            o, progress, [](T* d, const T* s, int, int n) { std::memcpy(d, s, size_t(n) * C * sizeof(T)); });
    } else {
        constexpr unsigned top = unsigned(P::maxValue);
        // The kernel gets n in pixels and mapPair wants samples, hence the product with the
        // channel count.
        auto run = [&](auto f) {
            auto kernel = [f](T* d, const T* s, int, int n) { mapPair(d, s, n * P::channels, f); };
            return runPixels<P, T, C>(o, progress, kernel);
        };
        // AND, OR and XOR act on the bits alike whatever the sample's width.
        auto runBytes = [&](BinaryRow<uint8_t> row) {
            // The byte kernels take a length in bytes: 10 pixels of three 16-bit channels give 10
            // * 3 * 2 = 60.
            auto kernel = [row](T* d, const T* s, int, int n) {
                row(reinterpret_cast<uint8_t*>(d), reinterpret_cast<const uint8_t*>(s),
                    n * P::channels * int(sizeof(T)), 0);
            };
            return runPixels<P, T, C>(o, progress, kernel);
        };
        const PointKernels& pk = PointLevels::chosen();
        switch (operation) {
        case OPL_AND:
            return runBytes(pk.andBytes);
        case OPL_OR:
            return runBytes(pk.orBytes);
        case OPL_XOR:
            return runBytes(pk.xorBytes);
        case OPL_NAND:
            // The operands are promoted before ~, which sets the bits above the sample too. With
            // 12 bits, 0x0F0 NAND 0x0FF gives 0xFFFFFF0F, and the mask leaves 0xF0F.
            return run([](T a, T b) { return T(~(a & b) & top); });
        case OPL_NOR:
            return run([](T a, T b) { return T(~(a | b) & top); });
        case OPL_NOT:
            // NOT inverts the target and ignores the source values, yet OpxOpImage still demands a
            // source area.
            return run([](T a, T) { return T(~a & top); });
        case OPL_SET:
            return run([](T, T b) { return b; });
        default:
            return COR_ERR_UNSUPPORTED;
        }
    }
}

// Logic with numbers maps every value through a table of the type's values
// (one per channel), built once per call: any operation then costs one
// look-up a sample.
template<typename P> int fillLogic(const Operands& o, const WORD* values, int operation, void* progress)
{
    using T = typename P::Sample;
    constexpr int C = P::channels;
    double v[3];
    // Null values count as zeros. A three-channel area reads values[0] to values[2], so the caller
    // must supply three; otherwise values[0] is repeated.
    for (int c = 0; c < 3; ++c)
        v[c] = values ? double(values[C == 3 ? c : 0]) : 0.0;
    if constexpr (isFloatSample<T>) {
        // On float areas, AND with a nonzero number leaves the samples as they are and reports
        // success; AND with zero clears them through the fill below.
        if (operation == OPL_AND && v[0] != 0)
            return 0;
        if (operation != OPL_AND && operation != OPL_SET)
            return COR_ERR_BAD_TYPE;
        const T value = operation == OPL_SET ? T(v[0]) : T(0);
        return runSpans<T, T, C>(o, progress, [value](T* d, const T*, int, int n) { std::fill(d, d + n, value); });
    } else {
        constexpr unsigned top = unsigned(P::maxValue);
        unsigned k[3];
        // Numbers above the type's range are clamped, not truncated: 5000 on a 12-bit area becomes
        // 4095.
        for (int c = 0; c < 3; ++c)
            k[c] = std::min(unsigned(v[c]), top);
        auto apply = [&](unsigned a, unsigned b) -> unsigned {
            switch (operation) {
            case OPL_AND:
                return a & b;
            case OPL_OR:
                return a | b;
            case OPL_XOR:
                return a ^ b;
            case OPL_NAND:
                return ~(a & b) & top;
            case OPL_NOR:
                return ~(a | b) & top;
            case OPL_NOT:
                return ~a & top;
            default:
                return b;
            }
        };
        // This check must come before the table is built, because apply treats a code it does not
        // name as SET.
        if (operation < OPL_AND || operation > OPL_SET)
            return COR_ERR_UNSUPPORTED;
        // The result does not depend on the old sample here, so a plain fill replaces the table.
        // Channels with differing numbers still take the table path.
        if (operation == OPL_SET && (C == 1 || (k[0] == k[1] && k[1] == k[2]))) {
            const T value = T(k[0]);
            auto kernel = [value](T* d, const T*, int, int n) { std::fill(d, d + ptrdiff_t(n) * C, value); };
            return runPixels<P, T, C>(o, progress, kernel);
        }
        // Tables cover every stored value (deep samples above the top value
        // included), so no sample indexes outside them.
        constexpr size_t entries = sizeof(T) == 1 ? 256 : 65536;
        // The channels' tables lie one after another: with 16-bit samples, channel 2 starts at
        // entry 131072.
        std::vector<T> table(entries * C);
        // Indexes above top give the result of top itself: a stored 5000 in a 12-bit area, XORed
        // with 15, becomes 4095 ^ 15 = 4080.
        for (int c = 0; c < C; ++c)
            for (size_t i = 0; i < entries; ++i)
                table[size_t(c) * entries + i] = T(apply(unsigned(std::min<size_t>(i, top)), k[c]));
        return runTable<P, T, C>(o, progress, table);
    }
}

} // namespace
} // namespace opxop

using namespace opxop;

VT_EXPORT int OpxOpImage(CORAREA target, CORAREA source, int operation, void* progress)
try {
    Operands o;
    if (vtimg::Status s = openOperands(target, source ? source : nullptr, o); !s)
        return s.code();
    if (!o.hasSource)
        return COR_ERR_BAD_PARAMETER;
    // The kernels read both rows through one sample type and channel count, so the base types must
    // agree.
    if (baseType(o.dst.type) != baseType(o.src.type))
        return COR_ERR_BAD_TYPE;
    if (o.dst.type == IMC_BILEVEL)
        return imageLogic<BitTraits>(o, operation, progress);
    return vtimg::visitPixelType(o.dst.type, [&](auto px) { return imageLogic<decltype(px)>(o, operation, progress); });
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxOpFill(CORAREA area, const WORD* values, int operation, void* progress)
try {
    Operands o;
    // No source is opened, as the fill kernels work from the target row and the numbers alone.
    if (vtimg::Status s = openOperands(area, nullptr, o); !s)
        return s.code();
    if (o.dst.type == IMC_BILEVEL)
        return fillLogic<BitTraits>(o, values, operation, progress);
    return vtimg::visitPixelType(
        o.dst.type, [&](auto px) { return fillLogic<decltype(px)>(o, values, operation, progress); });
}
// Closes the function-level try, which matters because allocating the table in fillLogic can throw
// std::bad_alloc.
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
