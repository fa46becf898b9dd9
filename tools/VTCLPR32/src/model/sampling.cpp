// Sampling a path on the image into an intensity profile.
#include "caliper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace clpr {

namespace {

constexpr double kHalfPi = 1.570796327;

struct Transform {
    float sx = 1, sy = 1, ox = 0, oy = 0;
    PointF toPixels(double x, double y) const
    {
        return {static_cast<float>(x * sx + ox), static_cast<float>(y * sy + oy)};
    }
    PointF toUnits(PointF p) const { return {(p.x - ox) / sx, (p.y - oy) / sy}; }
};

Transform TransformOf(const Sampler& sampler)
{
    Transform t;
    if (sampler.state) {
        t.sx = sampler.state->calScale[0];
        t.sy = sampler.state->calScale[1];
        t.ox = sampler.state->calOrigin[0];
        t.oy = sampler.state->calOrigin[1];
    }
    if (t.sx == 0)
        t.sx = 1;
    if (t.sy == 0)
        t.sy = 1;
    return t;
}

// The open chain's length; the squares in float as the outline's own
// length is measured.
double ChainLength(const std::vector<PointF>& points)
{
    double length = 0;
    for (size_t k = 1; k < points.size(); ++k) {
        const float dx = points[k].x - points[k - 1].x;
        const float dy = points[k].y - points[k - 1].y;
        length += std::sqrt(static_cast<double>(dx * dx + dy * dy));
    }
    return length;
}

// Two doubles, two floats to a vector (SSE2 on the x86-64 baseline): lane
// by lane the arithmetic and the rounding of the plain expressions.
typedef double DoublePair __attribute__((vector_size(16)));
typedef float FloatPair __attribute__((vector_size(8)));

// `n` points `s` apart along the chain into `out` (not `points`; its
// storage is reused); points that rounding leaves unemitted at the end are
// the chain's last point.
void Resample(const std::vector<PointF>& points, int n, double s, std::vector<PointF>& out)
{
    if (points.empty() || n <= 0) {
        out.clear();
        return;
    }
    out.resize(static_cast<size_t>(n)); // every point is written below
    PointF* o = out.data();
    o[0] = points[0];
    int emitted = 1;
    double carry = 0;
    for (size_t k = 0; k + 1 < points.size() && emitted < n && s > 0; ++k) {
        const double dx = static_cast<double>(points[k + 1].x) - points[k].x;
        const double dy = static_cast<double>(points[k + 1].y) - points[k].y;
        const double g = std::sqrt(dx * dx + dy * dy);
        if (g == 0)
            continue;
        const int room = n - emitted;
        const int q = static_cast<int>(std::min<double>((g + carry) / s, room));
        if (q <= 0) {
            carry += g;
            continue;
        }
        const double ux = dx / g, uy = dy / g;
        const double x0 = points[k].x, y0 = points[k].y;
        // Point i lies s - carry + i * s from the segment's start; x and y
        // are worked out side by side.
        const double first = s - carry;
        const DoublePair start = {x0, y0}, unit = {ux, uy};
        PointF* segment = o + emitted;
        for (int i = 0; i < q; ++i) {
            const double at = first + i * s;
            const FloatPair p = __builtin_convertvector(start + unit * at, FloatPair);
            segment[i] = {p[0], p[1]};
        }
        emitted += q;
        carry = carry + g - s * q;
    }
    std::fill(o + emitted, o + n, points.back());
}

std::vector<PointF> CirclePoints(double cx, double cy, double r, bool clockwise, double startAngle)
{
    if (!(r >= 0.5)) // no chord of one pixel fits: the centre alone
        return {PointF {static_cast<float>(cx), static_cast<float>(cy)}};
    const double delta = 2.0 * std::asin(0.5 / r);
    const int count = static_cast<int>(6.283185308 / delta);
    const double first = -startAngle * 0.017453292522222223;
    std::vector<PointF> points(static_cast<size_t>(std::max(count, 1)));
    for (size_t i = 0; i < points.size(); ++i) {
        const double a = clockwise ? first + static_cast<double>(i) * delta : first - static_cast<double>(i) * delta;
        points[i] = {static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a))};
    }
    return points;
}

// Pixel readers by image type: the pixel at integer (x, y) inside the
// image, or at an address that address(x, y) gave (found once, when the
// pixel is asked for ahead of its reading).
struct ValuesReader {
    const double* values;
    int width;
    double operator()(int x, int y) const { return at(address(x, y)); }
    const void* address(int x, int y) const { return values + static_cast<std::ptrdiff_t>(y) * width + x; }
    double at(const void* pixel) const { return *static_cast<const double*>(pixel); }
};

template<typename T, int Channels> struct PixelReader {
    const unsigned char* base;
    std::ptrdiff_t pitch;
    double operator()(int x, int y) const { return at(address(x, y)); }
    const void* address(int x, int y) const
    {
        return base + static_cast<std::ptrdiff_t>(y) * pitch + static_cast<std::ptrdiff_t>(x) * Channels * sizeof(T);
    }
    double at(const void* pixel) const
    {
        if constexpr (Channels == 1) {
            T v;
            std::memcpy(&v, pixel, sizeof(T));
            return static_cast<double>(v);
        } else {
            T c[3];
            std::memcpy(c, pixel, sizeof(c));
            return static_cast<double>((static_cast<unsigned>(c[0]) + c[1] + c[2]) / 3u);
        }
    }
};

// Types without a reading: every pixel inside the image reads 0.
struct ZeroReader {
    double operator()(int, int) const { return 0; }
    const void* address(int, int) const { return this; }
    double at(const void*) const { return 0; }
};

// Samples are read in runs of this many, each run handed to the smoothing
// before the next is read; the pixels of the samples this far ahead are
// asked for while the runs between are read and smoothed.  A path at a
// slant meets a new image row, and so a new cache line, at nearly every
// sample: without asking ahead each reading waits for memory in turn, and
// the smoothing waits behind them.
constexpr int kRun = 24;
constexpr int kAhead = 48;
constexpr int kPending = 64; // addresses kept: more than kAhead

template<typename Reader>
void Sample(const Sampler& sampler, const Transform& t, const ImageView& image, int thickness, const Reader& read,
    ProfileSmoothing& smoothing)
{
    const double outside = image.range[0];
    const double w = image.width, h = image.height;
    const bool calibrated = t.sx != 1 || t.sy != 1 || t.ox != 0 || t.oy != 0;
    auto inside = [&](double x, double y) { return x >= 0 && y >= 0 && x < w && y < h; }; // NaN is outside
    auto reading = [&](double x, double y) {
        if (!inside(x, y))
            return outside;
        return read(static_cast<int>(x), static_cast<int>(y));
    };
    const int n = sampler.count;
    const std::vector<PointF>& path = sampler.path;
    double* profile = smoothing.in();
    if (thickness <= 1) {
        auto pixelAt = [&](int v) { return calibrated ? t.toPixels(path[v].x, path[v].y) : path[v]; };
        // Each pixel's address is found once, when it is asked for, and
        // kept until its reading (null: outside the image).  The prefetch
        // stays in the loops: in a function of its own the optimiser counts
        // that function free of effects and drops its calls.
        const void* pending[kPending];
        auto pixelAddress = [&](int v) -> const void* {
            const PointF p = pixelAt(v);
            return inside(p.x, p.y) ? read.address(static_cast<int>(p.x), static_cast<int>(p.y)) : nullptr;
        };
        for (int v = 0; v < std::min(n, kAhead); ++v)
            if ((pending[v % kPending] = pixelAddress(v)))
                __builtin_prefetch(pending[v % kPending]);
        for (int v0 = 0; v0 < n; v0 += kRun) {
            const int v1 = std::min(n, v0 + kRun);
            for (int v = v0; v < v1; ++v) {
                if (v + kAhead < n)
                    if ((pending[(v + kAhead) % kPending] = pixelAddress(v + kAhead)))
                        __builtin_prefetch(pending[(v + kAhead) % kPending]);
                const void* pixel = pending[v % kPending];
                profile[v] = pixel ? read.at(pixel) : outside;
            }
            smoothing.ready(static_cast<size_t>(v1));
        }
        return;
    }
    // Across the path, one pixel apart, on the pixel image of the path.
    const int half = thickness / 2;
    auto pixelAt = [&](int v) { return t.toPixels(path[v].x, path[v].y); };
    for (int v = 0; v < n; ++v) {
        double direction = 0;
        if (n > 1) {
            const PointF a = pixelAt(v + 1 < n ? v : v - 1);
            const PointF b = pixelAt(v + 1 < n ? v + 1 : v);
            direction = std::atan2(static_cast<double>(b.y) - a.y, static_cast<double>(b.x) - a.x);
        }
        const double across = direction + kHalfPi;
        const double cx = std::cos(across), cy = std::sin(across);
        const PointF p = pixelAt(v);
        double sum = 0;
        for (int j = -half; j <= half; ++j)
            sum += reading(static_cast<float>(p.x + j * cx), static_cast<float>(p.y + j * cy));
        profile[v] = sum / (2 * half + 1);
        if ((v + 1) % kRun == 0)
            smoothing.ready(static_cast<size_t>(v + 1));
    }
}

} // namespace

std::vector<double> GaussianKernel(int taps)
{
    if (taps < 2)
        return {};
    const int h = taps / 2;
    const double n = h + 1;
    std::vector<double> kernel(static_cast<size_t>(taps));
    auto g = [n](int k) {
        const double z = 2.0 * k / n;
        return std::exp(-z * z);
    };
    for (int k = 0; k <= taps - h - 1; ++k)
        kernel[static_cast<size_t>(h + k)] = g(k);
    for (int k = 0; k <= h; ++k)
        kernel[static_cast<size_t>(h - k)] = g(k);
    double sum = 0;
    for (double v : kernel)
        sum += v;
    for (double& v : kernel)
        v /= sum;
    return kernel;
}

std::vector<PointF> PathPoints(int shape, const std::vector<PointF>& vertices, double startAngle)
{
    if (vertices.empty())
        return {};
    if (shape == kToolCwCircle || shape == kToolCcwCircle) {
        if (vertices.size() < 2)
            return {};
        const double left = vertices[0].x, top = vertices[0].y;
        const double right = vertices[1].x, bottom = vertices[1].y;
        const double r = std::fabs((right - left + 1) / 2);
        return CirclePoints((right + left) / 2, (bottom + top) / 2, r, shape == kToolCwCircle, startAngle);
    }
    if (shape == kToolLine || shape == kToolPolyline) {
        const int count = static_cast<int>(ChainLength(vertices)) + 1;
        std::vector<PointF> path;
        Resample(vertices, count, 1.0, path);
        return path;
    }
    return {};
}

bool BuildPath(Sampler& sampler, const std::vector<PointF>& vertices, bool calibrated)
{
    // The path is rewritten in place: its storage serves every evaluation.
    sampler.count = 0;
    sampler.step = 1.0;
    const bool circle = sampler.isCircle();
    if (!circle && sampler.shape != kToolLine && sampler.shape != kToolPolyline) {
        sampler.path.clear();
        return false;
    }
    const Transform t = TransformOf(sampler);
    if (circle) {
        std::vector<PointF> points = PathPoints(sampler.shape, vertices, sampler.startAngle);
        if (points.empty()) {
            sampler.path.clear();
            return true;
        }
        const int count = static_cast<int>(points.size());
        if (calibrated) {
            for (PointF& p : points)
                p = t.toUnits(p);
            sampler.step = count > 1 ? ChainLength(points) / (count - 1) : 1.0 / t.sx;
            Resample(points, count, sampler.step, sampler.path);
        } else {
            sampler.path = std::move(points);
        }
    } else {
        if (vertices.empty()) {
            sampler.path.clear();
            return true;
        }
        const int count = static_cast<int>(ChainLength(vertices)) + 1;
        if (calibrated) {
            std::vector<PointF> units(vertices.size());
            for (size_t k = 0; k < vertices.size(); ++k)
                units[k] = t.toUnits(vertices[k]);
            sampler.step = count > 1 ? ChainLength(units) / (count - 1) : 1.0 / t.sx;
            Resample(units, count, sampler.step, sampler.path);
        } else {
            Resample(vertices, count, 1.0, sampler.path);
        }
    }
    sampler.count = static_cast<int>(sampler.path.size());
    return true;
}

bool ReadProfile(Sampler& sampler, const ImageView& image, const CaliperTaskData& task)
{
    if (image.width <= 0 || image.height <= 0 || (!image.values && !image.pixels))
        return false;
    sampler.intensityRange = image.range;
    sampler.profileRange = image.range;
    sampler.count = static_cast<int>(sampler.path.size());
    // Every sample is read below: the array only takes the path's length.
    sampler.profile.resize(static_cast<size_t>(sampler.count));
    const Transform t = TransformOf(sampler);
    const int b = task.thickness;

    // Smoothing with the state's kernel, rebuilt for another number of
    // taps; it follows the reading run by run.
    const int taps = task.smoothing;
    std::vector<double> ownKernel;
    const std::vector<double>* kernel = &ownKernel;
    if (sampler.state) {
        std::vector<double>& stateKernel = sampler.state->kernel;
        if (static_cast<int>(stateKernel.size()) != (taps < 2 ? 0 : taps))
            stateKernel = GaussianKernel(taps);
        kernel = &stateKernel;
    } else {
        ownKernel = GaussianKernel(taps);
    }
    const size_t n = sampler.profile.size();
    ProfileSmoothing smoothing(*kernel, n, sampler.profile.data());
    sampler.derivative1.resize(n);
    sampler.derivative2.resize(n);
    smoothing.alsoDerive(sampler.derivative1.data(), sampler.derivative2.data());
    if (!image.pixels) {
        Sample(sampler, t, image, b, ValuesReader {image.values, image.width}, smoothing);
    } else {
        const auto* base = static_cast<const unsigned char*>(image.pixels);
        const std::ptrdiff_t pitch = image.rowBytes;
        switch (image.type) {
        case 1:
        case 2:
            Sample(sampler, t, image, b, PixelReader<uint8_t, 1> {base, pitch}, smoothing);
            break;
        case 3:
            Sample(sampler, t, image, b, PixelReader<uint8_t, 3> {base, pitch}, smoothing);
            break;
        case 4:
        case 6:
            Sample(sampler, t, image, b, PixelReader<uint16_t, 1> {base, pitch}, smoothing);
            break;
        case 5:
            Sample(sampler, t, image, b, PixelReader<float, 1> {base, pitch}, smoothing);
            break;
        case 8:
        case 9:
            Sample(sampler, t, image, b, PixelReader<uint16_t, 3> {base, pitch}, smoothing);
            break;
        default:
            Sample(sampler, t, image, b, ZeroReader {}, smoothing);
            break;
        }
    }
    smoothing.finish();
    sampler.derivativesHoldScores = false;
    sampler.work.assign(n, 0.0);

    if (task.applyICal && image.intensityCal) {
        for (int i = 0; i < 2; ++i)
            sampler.profileRange[static_cast<size_t>(i)]
                = image.intensityCal(static_cast<float>(sampler.intensityRange[static_cast<size_t>(i)]));
        for (double& v : sampler.profile)
            v = image.intensityCal(static_cast<float>(v));
    }
    return true;
}

PointF PointAt(const Sampler& sampler, double position, double* angle)
{
    const int last = std::min(sampler.count, static_cast<int>(sampler.path.size())) - 1;
    if (last < 0) {
        if (angle)
            *angle = 0;
        return {};
    }
    const Transform t = TransformOf(sampler);
    const double x = std::clamp(std::isnan(position) ? 0.0 : position, 0.0, static_cast<double>(last));
    int lo = static_cast<int>(x);
    int hi = static_cast<int>(std::ceil(x));
    const double f = x - lo;
    if (lo == hi)
        hi = std::min(lo + 1, last);
    const std::vector<PointF>& path = sampler.path;
    const PointF point = t.toPixels(
        path[static_cast<size_t>(lo)].x + f * (path[static_cast<size_t>(hi)].x - path[static_cast<size_t>(lo)].x),
        path[static_cast<size_t>(lo)].y + f * (path[static_cast<size_t>(hi)].y - path[static_cast<size_t>(lo)].y));
    if (angle) {
        // Widened, one sample at a time, until the segment spans a pixel.
        double dx = 0, dy = 0;
        for (;;) {
            const PointF a = t.toPixels(path[static_cast<size_t>(lo)].x, path[static_cast<size_t>(lo)].y);
            const PointF b = t.toPixels(path[static_cast<size_t>(hi)].x, path[static_cast<size_t>(hi)].y);
            dx = static_cast<double>(b.x) - a.x;
            dy = static_cast<double>(b.y) - a.y;
            if (static_cast<int>(dx) != 0 || static_cast<int>(dy) != 0)
                break;
            if (hi < last)
                ++hi;
            else if (lo > 0)
                --lo;
            else
                break;
        }
        *angle = -std::atan2(dy, dx);
    }
    return point;
}

std::array<PointI, 2> MarkerLine(const Sampler& sampler, double position, int detectorIndex)
{
    double angle = 0;
    const PointF p = PointAt(sampler, position, &angle);
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    const int side = (detectorIndex % 2 != 0) ? -1 : 1;
    auto t = [](double z) { return static_cast<int>(z + 0.5); };
    return {PointI {x, y}, PointI {x - side * t(20 * std::sin(angle)), y - side * t(20 * std::cos(angle))}};
}

} // namespace clpr
