// OpxOpImageEx and OpxOpApply: arithmetic between two areas and with
// numbers.  Integer sums and differences with a whole offset stay in
// integers (the loops vectorise); factors, quotients and fractional offsets
// go through doubles, rounded half up and saturated once.  Numbers on
// integer types become a table of every value, so one-operand functions
// cost one look-up a sample; a scaling whose table is a fixed-point product
// runs as that integer product instead, which vectorises.  The commonest
// cases (sums and differences without an offset, minimum, maximum, mean,
// scaling) run the row kernels of pointkernels.h, chosen once per call.
#include "driver.h"
#include "pointkernels.h"
#include "vtimg/exportguard.h"

namespace opxop {
namespace {

// Works in place with the target sample as first argument, so a difference is target minus source.
template<typename T, typename F> inline void mapPair(T* d, const T* s, int n, F f)
{
    for (int i = 0; i < n; ++i)
        d[i] = f(d[i], s[i]);
}

// Runs f(a, b, channel) over the covered samples; with equal values on every
// channel the channel is not needed and the loop runs over samples.
template<typename P, typename F> int runBinary(const Operands& o, void* progress, bool sameValues, F f)
{
    using T = typename P::Sample;
    constexpr int C = P::channels;
    if (C == 1 || sameValues) {
        // The pixels are flattened to n * C samples and f is told channel 0, whose value then
        // stands for every channel.
        auto kernel = [f](T* d, const T* s, int, int n) { mapPair(d, s, n * C, [f](T a, T b) { return f(a, b, 0); }); };
        return runPixels<P, T, C>(o, progress, kernel);
    }
    auto kernel = [f](T* d, const T* s, int, int n) {
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < C; ++c)
                d[i * C + c] = f(d[i * C + c], s[i * C + c], c);
    };
    // A bilevel area has one channel and so took the branch above; what is left can go to runSpans
    // directly.
    return runSpans<T, T, C>(o, progress, kernel);
}

// The kernel of the table for samples of type T.
template<typename T, typename K8, typename K16> auto rowFor(K8 k8, K16 k16)
{
    // The branch not taken is discarded at compile time, so the return type is that of the one
    // kernel kept, although k8 and k16 differ in type.
    if constexpr (sizeof(T) == 1)
        return k8;
    else
        return k16;
}

// Runs a table kernel over the covered samples, every channel alike.
template<typename P> int runRow(const Operands& o, void* progress, BinaryRow<typename P::Sample> row)
{
    using T = typename P::Sample;
    constexpr int C = P::channels;
    // The top value goes to the kernel as its limit, so bilevel samples, passed as bytes, are
    // limited to 1 and not to 255.
    return runPixels<P, T, C>(o, progress, [row](T* d, const T* s, int, int n) { row(d, s, n * C, T(P::maxValue)); });
}

// Tries the cheapest form first and returns from it: row kernels, then integer loops, then
// doubles. The last switch serves whatever the earlier ones let through, such as factors,
// quotients, fractional offsets and copies. Each pass overwrites the target.
template<typename P> int imageArith(const Operands& o, const double* values, int operation, void* progress)
{
    using T = typename P::Sample;
    constexpr int C = P::channels;
    constexpr double top = P::maxValue;
    const bool factorOp = operation == OPA_MULT || operation == OPA_DIV;
    double v[3];
    // Null values must leave the operation plain, hence 1 as the default of a factor and 0 as that
    // of an offset.
    readValues(values, C, factorOp ? 1.0 : 0.0, v);
    // For a grey area readValues repeats its single value three times, so this holds there as
    // well.
    const bool same = v[0] == v[1] && v[1] == v[2];

    if constexpr (!isFloatSample<T>) {
        // Whole offsets in the integer range: integer kernels.
        const bool wholeOffsets
            = std::all_of(v, v + 3, [](double x) { return x == std::floor(x) && std::fabs(x) <= 65536; });
        int iv[3] = {int(v[0]), int(v[1]), int(v[2])};
        using I = int32_t;
        // 32 bits are enough here: two 16-bit samples and the largest offset accepted make 65535 +
        // 65535 + 65536 = 196606.
        auto clampI = [](I x) { return T(x < 0 ? 0 : x > I(P::maxValue) ? I(P::maxValue) : x); };
        const PointKernels& pk = PointLevels::chosen();
        // The test of wholeOffsets matters although iv[0] is compared: an offset of 0.5 also
        // becomes 0 in iv and would be lost.
        if (wholeOffsets && same && iv[0] == 0) {
            switch (operation) {
            case OPA_ADD:
            case OPA_ACC:
                return runRow<P>(o, progress, rowFor<T>(pk.addU8, pk.addU16));
            case OPA_SUB:
                return runRow<P>(o, progress, rowFor<T>(pk.subU8, pk.subU16));
            case OPA_DIFF:
                return runRow<P>(o, progress, rowFor<T>(pk.diffU8, pk.diffU16));
            default:
                break;
            }
        }
        // Mean, maximum and minimum take no number, so they use their kernels whatever the caller
        // passed in values.
        switch (operation) {
        case OPA_AVG:
            return runRow<P>(o, progress, rowFor<T>(pk.avgU8, pk.avgU16));
        case OPA_MAX:
            return runRow<P>(o, progress, rowFor<T>(pk.maxU8, pk.maxU16));
        case OPA_MIN:
            return runRow<P>(o, progress, rowFor<T>(pk.minU8, pk.minU16));
        default:
            break;
        }
        if (wholeOffsets && same) {
            const I k = iv[0];
            switch (operation) {
            case OPA_ADD:
            case OPA_ACC:
                if (k == 0)
                    return runBinary<P>(o, progress, true, [clampI](T a, T b, int) { return clampI(I(a) + I(b)); });
                // The offset joins the sum before the single clamp. With 8-bit samples 200 + 100 -
                // 100 gives 200; clamping the sum first would give 255 - 100 = 155.
                return runBinary<P>(o, progress, true, [clampI, k](T a, T b, int) { return clampI(I(a) + I(b) + k); });
            case OPA_SUB:
                if (k == 0)
                    return runBinary<P>(o, progress, true, [clampI](T a, T b, int) { return clampI(I(a) - I(b)); });
                // An offset can lift a negative difference back into range: 50 - 80 + 128 = 98,
                // where clamping before the offset would give 128.
                return runBinary<P>(o, progress, true, [clampI, k](T a, T b, int) { return clampI(I(a) - I(b) + k); });
            case OPA_DIFF:
                // The offset is added to the magnitude, not to the signed difference: 50 and 80
                // with offset 10 give 40.
                return runBinary<P>(o, progress, true, [clampI, k](T a, T b, int) {
                    const I d = I(a) - I(b);
                    return clampI((d < 0 ? -d : d) + k);
                });
            default:
                break;
            }
        }
        // Sums and differences arrive here only when the channels have unequal offsets, so the
        // loop has to pass the channel to pick iv[c].
        if (wholeOffsets) {
            switch (operation) {
            case OPA_ADD:
            case OPA_ACC:
                return runBinary<P>(
                    o, progress, same, [clampI, iv](T a, T b, int c) { return clampI(I(a) + I(b) + iv[c]); });
            case OPA_SUB:
                return runBinary<P>(
                    o, progress, same, [clampI, iv](T a, T b, int c) { return clampI(I(a) - I(b) + iv[c]); });
            case OPA_DIFF:
                return runBinary<P>(o, progress, same, [clampI, iv](T a, T b, int c) {
                    const I d = I(a) - I(b);
                    return clampI((d < 0 ? -d : d) + iv[c]);
                });
            default:
                break;
            }
        }
    } else {
        // Plain sums and differences of floats.
        if (same && v[0] == 0 && (operation == OPA_ADD || operation == OPA_ACC || operation == OPA_SUB)) {
            const FloatRow row = operation == OPA_SUB ? PointLevels::chosen().subF32 : PointLevels::chosen().addF32;
            return runSpans<T, T, C>(o, progress, [row](T* d, const T* s, int, int n) { row(d, s, n * C); });
        }
    }

    const double v0 = v[0], v1 = v[1], v2 = v[2];
    // Gives the number of channel c, which is a factor for OPA_MULT and OPA_DIV and an offset for
    // the sums and differences.
    auto val = [v0, v1, v2](int c) { return c == 0 ? v0 : c == 1 ? v1 : v2; };
    switch (operation) {
    case OPA_ADD:
    case OPA_ACC:
        // Rounding happens once, after the offset: 10 + 20 + 0.5 = 30.5 is stored as 31 in an
        // integer sample.
        return runBinary<P>(
            o, progress, same, [val](T a, T b, int c) { return saturate<T>(double(a) + double(b) + val(c), top); });
    case OPA_SUB:
        return runBinary<P>(
            o, progress, same, [val](T a, T b, int c) { return saturate<T>(double(a) - double(b) + val(c), top); });
    case OPA_DIFF:
        return runBinary<P>(o, progress, same,
            [val](T a, T b, int c) { return saturate<T>(std::fabs(double(a) - double(b)) + val(c), top); });
    case OPA_MULT:
        // The raw product is not scaled to the range by itself: 8-bit 200 x 100 = 20000 saturates
        // to 255, while a factor of 1/255 gives 78.43, stored as 78.
        return runBinary<P>(
            o, progress, same, [val](T a, T b, int c) { return saturate<T>(double(a) * double(b) * val(c), top); });
    case OPA_DIV:
        return runBinary<P>(o, progress, same, [val](T a, T b, int c) {
            // The factor is applied to the dividend before the division, so no precision is lost
            // to an early rounding: 100 x 255 / 200 = 127.5 is stored as 128 in 8 bits.
            const double n = double(a) * val(c);
            // A zero divisor never reaches the division. Integer samples get the top value for a
            // positive dividend and 0 otherwise, so 0 / 0 is 0; float samples get 0.
            if (b == T(0)) {
                if constexpr (isFloatSample<T>)
                    return T(0);
                else
                    return n > 0 ? T(top) : T(0);
            }
            return saturate<T>(n / double(b), top);
        });
    // Only float samples come to this case and the next two, as the integer types have returned
    // from their row kernels; that is why a plain cast without rounding is enough.
    case OPA_AVG:
        return runBinary<P>(o, progress, true, [](T a, T b, int) { return T((double(a) + double(b)) / 2); });
    case OPA_MAX:
        return runBinary<P>(o, progress, true, [](T a, T b, int) { return std::max(a, b); });
    case OPA_MIN:
        return runBinary<P>(o, progress, true, [](T a, T b, int) { return std::min(a, b); });
    case OPA_SET:
        return runBinary<P>(o, progress, true, [](T, T b, int) { return b; });
    default:
        return COR_ERR_UNSUPPORTED;
    }
}

// Adds 8-bit samples into deep samples as they stand (accumulation).
template<typename DT>
int accumulateDeep(const Operands& o, const double* values, int channels, double top, void* progress)
{
    double v[3];
    readValues(values, channels, 0.0, v);
    // Halves round away from zero here, so an offset of 2.5 adds 3 and one of -2.5 takes off 3.
    const int64_t k = int64_t(std::llround(v[0]));
    auto kernel = [k, top, channels](DT* d, const uint8_t* s, int, int n) {
        // The limit is that of the image type, not of DT: in a 12-bit target held in 16 bits, 4000
        // + 200 stops at 4095.
        const int64_t t = int64_t(top);
        for (int i = 0; i < n * channels; ++i)
            d[i] = DT(std::min(std::max(int64_t(d[i]) + s[i] + k, int64_t(0)), t));
    };
    // runSpans needs the channel count at compile time; it has to agree with channels, by which
    // the kernel multiplies its pixel count.
    if (channels == 3)
        return runSpans<DT, uint8_t, 3>(o, progress, kernel);
    return runSpans<DT, uint8_t, 1>(o, progress, kernel);
}

// The value of an operation with number b at sample a, in doubles.
double numberOp(int operation, double a, double b, double top, bool isFloat)
{
    // Results are neither rounded nor limited here; applyNumbers does that for integer samples
    // when it fills the table. The float forms do not use top.
    switch (operation) {
    case OPA_ADD:
    case OPA_ACC:
        return a + b;
    case OPA_SUB:
        return a - b;
    case OPA_DIFF:
        return std::fabs(a - b);
    case OPA_MULT:
        return a * b;
    // applyNumbers has refused b == 0 before this can be evaluated.
    case OPA_DIV:
        return a / b;
    case OPA_AVG:
        return (a + b) / 2;
    case OPA_MAX:
        return std::max(a, b);
    case OPA_MIN:
        return std::min(a, b);
    case OPA_SET:
        return b;
    case OPA_INV:
        // A sample of 0 has no reciprocal, so integer types take the top value and floats take 0.
        return a == 0 ? (isFloat ? 0.0 : top) : b / a;
    case OPA_X2:
        // Dividing by top keeps the integer square in range: 128 x 128 / 255 = 64.25, stored as
        // 64.
        return isFloat ? a * a : a * a / top;
    case OPA_SQR:
        // The counterpart of the square on the range 0..top: the root of 64 x 255 is 127.75,
        // stored as 128.
        return isFloat ? (a > 0 ? std::sqrt(a) : 0.0) : std::sqrt(a * top);
    case OPA_LOG:
        // Scaled so that 0 stays 0 and top stays top. With top 255 a sample of 3 gives 255 x ln 4
        // / ln 256 = 63.75, stored as 64.
        return isFloat ? (a > 0 ? std::log(a) : 0.0) : top * std::log1p(a) / std::log1p(top);
    case OPA_EXP:
        // Undoes the integer logarithm above: with top 255 a sample of 64 gives about 3.02, stored
        // as 3.
        return isFloat ? std::exp(a) : std::expm1(a * std::log1p(top) / top);
    case OPA_X2Y:
        // For integers a power curve on a / top, so both ends of the range stay put for b > 0; an
        // exponent of 0 turns every sample into top.
        return isFloat ? (a > 0 || b > 0 ? std::pow(a, b) : 0.0) : top * std::pow(a / top, b);
    default:
        return a;
    }
}

// A table of every sample value that is a scaled product, t[a] =
// min(top, (a x mul + add) >> shift), computed in lanes of W bits
// (products below 2^W); found by trying the fixed-point forms of the factor
// and checking each against the table, so the arithmetic gives exactly what
// the table holds.
struct FixedPoint {
    // add is the rounding term, about half of 2^shift, that makes the truncating shift round.
    uint32_t mul = 0, add = 0;
    int shift = 0;
};

template<typename T> bool fitFixedPoint(const std::vector<T>& table, double factor, FixedPoint& fp)
{
    constexpr int bits = int(sizeof(T)) * 8;
    constexpr uint64_t top = (uint64_t(1) << bits) - 1;
    constexpr uint64_t lane = sizeof(T) == 1 ? 0xFFFF : 0xFFFFFFFF; // lanes twice the sample's width
    // Written as a negation so that NaN fails too. The upper bound is 257 for 8-bit and 65537 for
    // 16-bit samples, beyond which the product at the top sample no longer fits the lane.
    if (table.size() != top + 1 || !(factor >= 0) || factor > double(lane / top))
        return false;
    auto matches = [&](uint64_t mul, uint64_t add, int shift) {
        // The top sample has the largest product, so if it fits the lane, all the smaller ones do.
        if (mul * top + add > lane)
            return false;
        // Every sample value is compared, so a match is proof and not an estimate; the minimum
        // repeats the saturation already in the table.
        for (uint64_t a = 0; a <= top; ++a)
            if (std::min(top, (a * mul + add) >> shift) != table[size_t(a)])
                return false;
        return true;
    };
    for (int shift = 0; shift <= bits; ++shift) {
        const double scaled = factor * double(uint64_t(1) << shift);
        // Half a unit of the last place kept; shift 0 discards nothing and needs no rounding, and
        // a shift by -1 would be undefined.
        const uint64_t half = shift ? uint64_t(1) << (shift - 1) : 0;
        // A factor of few binary digits (0.5, 0.75, 3) in one multiply; for
        // 8-bit samples the neighbouring forms too.
        const bool exact = scaled == std::floor(scaled);
        // 16-bit samples thus try only factors that become whole within 16 binary places: 0.5 can
        // run as a product, 0.1 stays a table.
        if (!exact && sizeof(T) != 1)
            continue;
        for (uint64_t mul : {uint64_t(std::floor(scaled)), uint64_t(std::ceil(scaled))}) {
            // When mul was rounded, the products drift slightly, and moving the rounding term by
            // one can put the borderline samples right again.
            for (uint64_t add : {half, half ? half - 1 : 0, half + 1}) {
                if (matches(mul, add, shift)) {
                    fp = {uint32_t(mul), uint32_t(add), shift};
                    return true;
                }
            }
            // For a whole scaled factor floor and ceil are equal, and the second round would
            // repeat the same trials.
            if (exact)
                break;
        }
    }
    return false;
}

// Relies on the numeric order of the OPA_ values, which form two runs; a value inserted within a
// run is accepted here without further change.
bool knownArith(int operation)
{
    return (operation >= OPA_ADD && operation <= OPA_MIN) || (operation >= OPA_ACC && operation <= OPA_SET);
}

template<typename P> int applyNumbers(const Operands& o, const double* values, int operation, void* progress)
{
    using T = typename P::Sample;
    constexpr int C = P::channels;
    constexpr double top = P::maxValue;
    double v[3];
    readValues(values, C, 0.0, v);
    // The numbers are checked before a row is touched, so a refused call leaves the pixels as they
    // were. Null values read as 0, so OPA_DIV without numbers is refused too.
    for (int c = 0; c < C; ++c) {
        if (operation == OPA_DIV && v[c] == 0)
            return COR_ERR_BAD_PARAMETER;
        if (operation == OPA_X2Y && v[c] < 0)
            return COR_ERR_BAD_PARAMETER;
    }
    // Floats have too many values for a table and are computed directly, without saturation. The
    // frequent operations have loops of their own, which avoid the switch of numberOp at each
    // sample.
    if constexpr (isFloatSample<T>) {
        const double b = v[0];
        switch (operation) {
        case OPA_ADD:
        case OPA_ACC:
            return runSpans<T, T, 1>(o, progress, [b](T* d, const T*, int, int n) {
                for (int i = 0; i < n; ++i)
                    d[i] = T(d[i] + b);
            });
        case OPA_SUB:
            return runSpans<T, T, 1>(o, progress, [b](T* d, const T*, int, int n) {
                for (int i = 0; i < n; ++i)
                    d[i] = T(d[i] - b);
            });
        case OPA_MULT:
            return runSpans<T, T, 1>(o, progress, [b](T* d, const T*, int, int n) {
                for (int i = 0; i < n; ++i)
                    d[i] = T(d[i] * b);
            });
        case OPA_SET:
            return runSpans<T, T, 1>(o, progress, [b](T* d, const T*, int, int n) { std::fill(d, d + n, T(b)); });
        default:
            return runSpans<T, T, 1>(o, progress, [b, operation](T* d, const T*, int, int n) {
                for (int i = 0; i < n; ++i)
                    d[i] = T(numberOp(operation, d[i], b, 0, true));
            });
        }
    } else {
        // One entry for each value T can hold, not just up to top, because runTable indexes with
        // the sample unchecked.
        constexpr size_t entries = sizeof(T) == 1 ? 256 : 65536;
        std::vector<T> table(entries * C);
        // Entries above top repeat the entry of top, which matters where T holds more than the
        // image type, as with bilevel bytes. The tables follow one another by channel, as runTable
        // expects.
        for (int c = 0; c < C; ++c)
            for (size_t i = 0; i < entries; ++i)
                table[size_t(c) * entries + i]
                    = saturate<T>(numberOp(operation, std::min(double(i), top), v[c], top, false), top);
        // Scaling by a factor: the table as fixed-point arithmetic where it
        // is exactly that, so the row loop vectorises.
        if constexpr (!std::is_same_v<P, BitTraits> && (std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t>)) {
            FixedPoint fp;
            // The one-channel test must come first: with a single table the comparisons would read
            // past its end. Three tables are compared by content, the second and the last against
            // the first.
            const bool oneTable = C == 1
                || (std::equal(table.begin(), table.begin() + entries, table.begin() + entries)
                    && std::equal(table.begin(), table.begin() + entries, table.end() - entries));
            // The fit limits results to the full range of T, so types with a lower top keep the
            // table. A division is tried as its reciprocal, for example by 4 as 0.25, and the
            // check against the table guards against any rounding of 1 / v[0].
            if ((operation == OPA_MULT || operation == OPA_DIV) && top == double(entries - 1) && oneTable
                && fitFixedPoint(std::vector<T>(table.begin(), table.begin() + entries),
                    operation == OPA_MULT ? v[0] : 1.0 / v[0], fp)) {
                const ScaleRow<T> row = rowFor<T>(PointLevels::chosen().scaleU8, PointLevels::chosen().scaleU16);
                return runSpans<T, T, C>(
                    o, progress, [row, fp](T* d, const T*, int, int n) { row(d, n * C, fp.mul, fp.add, fp.shift); });
            }
        }
        return runTable<P, T, C>(o, progress, table);
    }
}

} // namespace
} // namespace opxop

using namespace opxop;

VT_EXPORT int OpxOpImageEx(CORAREA target, CORAREA source, const double* values, int operation, void* progress)
try {
    Operands o;
    // openOperands accepts a null source as a one-operand call, so it has to be refused here.
    if (!source)
        return COR_ERR_BAD_PARAMETER;
    if (vtimg::Status s = openOperands(target, source, o); !s)
        return s.code();
    // From OPA_INV on, OPA_SET alone works with a second area; the others are functions of one
    // sample and belong to OpxOpApply.
    if (!knownArith(operation) || (operation >= OPA_INV && operation != OPA_SET))
        return COR_ERR_UNSUPPORTED;
    const int dt = baseType(o.dst.type), st = baseType(o.src.type);
    // Unequal types combine only when accumulating 8-bit samples into 12- or 16-bit ones with the
    // same number of channels.
    if (dt != st) {
        if (operation == OPA_ACC && st == IMC_GRAY && (dt == IMC_GRAY12 || dt == IMC_GRAY16))
            return accumulateDeep<uint16_t>(o, values, 1, dt == IMC_GRAY12 ? 4095 : 65535, progress);
        if (operation == OPA_ACC && st == IMC_RGB && (dt == IMC_RGB36 || dt == IMC_RGB48))
            return accumulateDeep<uint16_t>(o, values, 3, dt == IMC_RGB36 ? 4095 : 65535, progress);
        return COR_ERR_BAD_TYPE;
    }
    // Bilevel is dispatched by hand so that it gets BitTraits, by which runPixels recognises rows
    // to be unpacked.
    if (dt == IMC_BILEVEL)
        return imageArith<BitTraits>(o, values, operation, progress);
    return vtimg::visitPixelType(dt, [&](auto px) { return imageArith<decltype(px)>(o, values, operation, progress); });
}
// The function body is a try block, for which this macro has to supply the handler; the vectors
// allocated on the way can throw.
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxOpApply(CORAREA area, const double* values, int operation, void* progress)
try {
    // Every write goes through runSpans, which announces its rows, or the
    // core's row writes.
    struct Announced {
        CORAREA a;
        explicit Announced(CORAREA area)
            : a(area)
        {
            CorImgAreaAnnounceWrites(a, 1);
        }
        // Run by the destructor, so the announcement ends on every return and also when an
        // exception leaves the body, before the handler runs.
        ~Announced() { CorImgAreaAnnounceWrites(a, 0); }
    } announced(area);
    Operands o;
    if (vtimg::Status s = openOperands(area, nullptr, o); !s)
        return s.code();
    // Unlike OpxOpImageEx this takes every known operation, since numberOp has a form for each
    // with a number in place of the second area.
    if (!knownArith(operation))
        return COR_ERR_UNSUPPORTED;
    if (o.dst.type == IMC_BILEVEL)
        return applyNumbers<BitTraits>(o, values, operation, progress);
    return vtimg::visitPixelType(
        o.dst.type, [&](auto px) { return applyNumbers<decltype(px)>(o, values, operation, progress); });
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
