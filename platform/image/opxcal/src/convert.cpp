// Calibrated values: the mapping of one intensity calibration, and the
// conversion of value arrays and pixel rows through it.
#include "calstore.h"
#include "vtimg/exportguard.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace opxcal {
namespace {

// Least-squares polynomial of `order` through the points (normal equations,
// Gaussian elimination with partial pivoting); empty when singular.
std::vector<double> fitPolynomial(const std::vector<CurvePoint>& points, int order)
{
    // A fit of order k has k + 1 unknowns. Row r of the matrix holds the sums of in^(r + c), and
    // its last column holds the sum of in^r times out, so the right-hand side goes through the
    // elimination together with the rows.
    const int n = order + 1;
    std::vector<double> a(static_cast<size_t>(n * (n + 1)), 0.0);
    auto at = [&](int r, int c) -> double& { return a[static_cast<size_t>(r * (n + 1) + c)]; };
    for (const CurvePoint& p : points) {
        std::vector<double> powers(static_cast<size_t>(2 * n), 1.0);
        for (int k = 1; k < 2 * n; ++k)
            powers[k] = powers[k - 1] * p.in;
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c)
                at(r, c) += powers[r + c];
            at(r, n) += powers[r] * p.out;
        }
    }
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int r = col + 1; r < n; ++r)
            if (std::fabs(at(r, col)) > std::fabs(at(pivot, col)))
                pivot = r;
        // A pivot this small means the points do not fix the polynomial. Two points both at input
        // 5 with order 1 give rows 2, 10 and 10, 50, which cancel to 0. The empty result makes
        // curve() fall back to joining the points.
        if (std::fabs(at(pivot, col)) < 1e-12)
            return {};
        for (int c = 0; c <= n; ++c)
            std::swap(at(col, c), at(pivot, c));
        // Clearing the column above the pivot as well as below it leaves a diagonal matrix, so the
        // coefficients need one division each and no back substitution.
        for (int r = 0; r < n; ++r) {
            if (r == col)
                continue;
            // The factor is taken before the inner loop, whose first step overwrites at(r, col).
            const double f = at(r, col) / at(col, col);
            for (int c = col; c <= n; ++c)
                at(r, c) -= f * at(col, c);
        }
    }
    std::vector<double> coefficients(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        coefficients[r] = at(r, n) / at(r, r);
    return coefficients;
}

} // namespace

// Copies everything the conversion needs and keeps no reference to the calibration, so a mapper
// stays usable after the store's lock is released or the calibration is freed.
IntensityMapper::IntensityMapper(const IntensityCal& cal)
    : m_type(cal.type)
    , m_low(cal.low)
    , m_high(cal.high)
    , m_black(cal.black)
    , m_incident(cal.incident)
    , m_positive((cal.flags & 2) != 0)
    , m_points(cal.points)
    , m_table(cal.table)
{
    // curve() searches the points by input and needs them in ascending order. The stable sort
    // keeps points with equal inputs in the order they were set.
    std::stable_sort(
        m_points.begin(), m_points.end(), [](const CurvePoint& a, const CurvePoint& b) { return a.in < b.in; });
    // Modes 1 to 3 are the polynomial order, and a fit needs more points than its order: mode 2
    // needs at least three. In any other case m_poly stays empty and curve() works from the
    // points.
    if (m_type == 0 && cal.fitMode >= 1 && cal.fitMode <= 3 && static_cast<int>(m_points.size()) > cal.fitMode)
        m_poly = fitPolynomial(m_points, cal.fitMode);
}

double IntensityMapper::curve(double value) const
{
    // Horner's scheme from the highest coefficient down: {1, 2, 3} at value 2 runs 3, 8, 17, which
    // is 1 + 2 * 2 + 3 * 4.
    if (!m_poly.empty()) {
        double r = 0.0;
        for (auto c = m_poly.rbegin(); c != m_poly.rend(); ++c)
            r = r * value + *c;
        return r;
    }
    if (m_points.empty())
        return value;
    // One point fixes only an offset: a point (10, 15) turns 20 into 25.
    if (m_points.size() == 1)
        return value + (m_points[0].out - m_points[0].in);
    // Piecewise linear; outside the points the end segments continue.
    auto upper = std::upper_bound(
        m_points.begin(), m_points.end(), value, [](double v, const CurvePoint& p) { return v < p.in; });
    // Below the first point the search ends at begin, and at or beyond the last input it ends at
    // end. Moving one step inward picks the first or last segment, and both neighbours exist
    // because at least two points are left here.
    if (upper == m_points.begin())
        ++upper;
    if (upper == m_points.end())
        --upper;
    const CurvePoint& p0 = *(upper - 1);
    const CurvePoint& p1 = *upper;
    // Inside the points the search guarantees p0.in <= value < p1.in. Only an end segment can have
    // two equal inputs, and this test keeps it from dividing by zero.
    if (p1.in == p0.in)
        return p0.out;
    return p0.out + (value - p0.in) * (p1.out - p0.out) / (p1.in - p0.in);
}

double IntensityMapper::operator()(double value) const
{
    double r = value;
    switch (m_type) {
    case 1: {
        // Optical density against the incident light; values at or below
        // black are held at a density of 6 instead of running to infinity.
        const double range = m_incident - m_black;
        // Without a positive range the logarithm has no meaning, so the density is given as 0.
        if (range <= 0.0) {
            r = 0.0;
            break;
        }
        const double x = std::max(value - m_black, range * 1e-6);
        r = std::log10(range / x);
        break;
    }
    case 2: {
        // An empty table leaves r at the input value, so type 2 without a table is the identity.
        const size_t n = m_table.size();
        if (n == 0)
            break;
        // One entry has no neighbour to interpolate with, and n - 2 below would wrap; equal limits
        // would divide by zero.
        if (n == 1 || m_high == m_low) {
            r = m_table[0];
            break;
        }
        // Position in the table as a fractional index: with three entries over 0 to 255, the value
        // 63.75 gives 0.5, halfway between entries 0 and 1.
        double t = (value - m_low) / (m_high - m_low) * static_cast<double>(n - 1);
        t = std::clamp(t, 0.0, static_cast<double>(n - 1));
        // Stopping at n - 2 keeps entry i + 1 inside the table. At the top end t is n - 1, the
        // fraction becomes 1 and the last entry comes out exactly.
        const size_t i = std::min(static_cast<size_t>(t), n - 2);
        r = m_table[i] + (t - static_cast<double>(i)) * (m_table[i + 1] - m_table[i]);
        break;
    }
    default:
        r = curve(value);
        break;
    }
    // Flag bit 2 holds negative results at 0, whichever type produced them.
    return m_positive ? std::max(r, 0.0) : r;
}

namespace {

std::vector<float> buildLut(const IntensityMapper& map, size_t size)
{
    std::vector<float> lut(size);
    for (size_t v = 0; v < size; ++v)
        lut[v] = static_cast<float>(map(static_cast<double>(v)));
    return lut;
}

// Integer pixels go through a table of every possible value, so a row costs
// one look-up per sample.
template<typename T> void mapSamples(const T* in, float* out, size_t samples, const std::vector<float>& lut)
{
    // Samples above the table take its last entry: a 12-bit sample stored as 5000 reads entry
    // 4095. The table must not be empty, or this subtraction wraps.
    const size_t last = lut.size() - 1;
    for (size_t i = 0; i < samples; ++i)
        out[i] = lut[std::min(static_cast<size_t>(in[i]), last)];
}

// Deep integer pixels: a row shorter than the table of every value (65536
// or 4096 entries) is converted sample by sample, so converting an image
// row by row does not build the whole table for every row.  Both ways give
// the same floats.
template<typename T>
void mapDeepSamples(const IntensityMapper& map, const T* in, float* out, size_t samples, size_t levels)
{
    // The table is built from a quarter of the levels upward: 1024 samples for 4096 levels, 16384
    // for 65536. Samples are counted here, so an RGB row reaches the limit at a third as many
    // pixels.
    if (samples >= levels / 4) {
        mapSamples(in, out, samples, buildLut(map, levels));
        return;
    }
    const size_t last = levels - 1;
    for (size_t i = 0; i < samples; ++i)
        out[i] = static_cast<float>(map(static_cast<double>(std::min(static_cast<size_t>(in[i]), last))));
}

int convertRow(const IntensityMapper& map, int type, const void* in, size_t count, float* out)
{
    switch (type) {
    // Bits are read from the highest down: pixel 10 is mask 0x20 of byte 1. Two mapped values
    // serve the whole row.
    case IMC_BILEVEL: {
        const float zero = static_cast<float>(map(0.0));
        const float one = static_cast<float>(map(1.0));
        const auto* bits = static_cast<const BYTE*>(in);
        for (size_t i = 0; i < count; ++i)
            out[i] = (bits[i >> 3] & (0x80 >> (i & 7))) ? one : zero;
        return 0;
    }
    case IMC_GRAY:
    // Palette pixels are mapped by their index; no colour is looked up.
    case IMC_PALETTE:
        mapSamples(static_cast<const BYTE*>(in), out, count, buildLut(map, 256));
        return 0;
    case IMC_RGB:
        mapSamples(static_cast<const BYTE*>(in), out, 3 * count, buildLut(map, 256));
        return 0;
    case IMC_GRAY12:
        mapDeepSamples(map, static_cast<const WORD*>(in), out, count, 4096);
        return 0;
    case IMC_RGB36:
        mapDeepSamples(map, static_cast<const WORD*>(in), out, 3 * count, 4096);
        return 0;
    case IMC_GRAY16:
        mapDeepSamples(map, static_cast<const WORD*>(in), out, count, 65536);
        return 0;
    case IMC_RGB48:
        mapDeepSamples(map, static_cast<const WORD*>(in), out, 3 * count, 65536);
        return 0;
    case IMC_FLOAT: {
        // Element by element, so the row may be converted in place.
        const auto* values = static_cast<const float*>(in);
        for (size_t i = 0; i < count; ++i)
            out[i] = static_cast<float>(map(values[i]));
        return 0;
    }
    default:
        return OPXCAL_ERR_BAD_ARGUMENT;
    }
}

} // namespace
} // namespace opxcal

using namespace opxcal;

VT_EXPORT int OpxCalConvert(OPXCAL calibration, int kind, const void* in, LONG count, void* out)
try {
    if (count < 0 || (count > 0 && (!in || !out)))
        return OPXCAL_ERR_BAD_ARGUMENT;
    try {
        Store& store = Store::instance();
        std::unique_lock lock(store.mutex());
        const IntensityCal* cal = store.intensity(idOf(calibration));
        if (!cal)
            return OPXCAL_ERR_BAD_HANDLE;
        const IntensityMapper map(*cal);
        // The mapper owns its data, so a long conversion does not hold up other calls on the
        // store.
        lock.unlock();
        if (kind == OPXCAL_CONVERT_DOUBLES) {
            const auto* values = static_cast<const double*>(in);
            auto* result = static_cast<double*>(out);
            // Each element is read before its slot is written, so in and out may be the same
            // array.
            for (LONG i = 0; i < count; ++i)
                result[i] = map(values[i]);
            return 0;
        }
        // Row kinds carry the pixel type as an offset from OPXCAL_CONVERT_ROW. A type within the
        // range that convertRow has no case for is refused there.
        if (kind >= OPXCAL_CONVERT_ROW && kind <= OPXCAL_CONVERT_ROW + IMC_RGB48)
            return convertRow(map, kind - OPXCAL_CONVERT_ROW, in, static_cast<size_t>(count), static_cast<float*>(out));
        return OPXCAL_ERR_BAD_ARGUMENT;
    } catch (const std::bad_alloc&) {
        return OPXCAL_ERR_NO_MEMORY;
    }
}
VT_EXPORT_GUARD(OPXCAL_ERR_NO_MEMORY)
