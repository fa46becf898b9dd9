// Generated step tablet images (for the tests and the benchmark, not the
// tool itself): a strip of equal steps of known levels on a plain
// background, turned by an angle about its centre, with Gaussian noise from
// a fixed-seed generator.
#ifndef VTCAL32_TABLETGEN_H
#define VTCAL32_TABLETGEN_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace tabletgen {

struct Tablet {
    int imageWidth = 1024;
    int imageHeight = 512;
    int steps = 11;
    // Size of one step along the tablet and of the tablet across.
    int stepLength = 50;
    int thickness = 120;
    // Levels of the first and the last step (evenly spaced between).
    double firstLevel = 20;
    double lastLevel = 220;
    double background = 245;
    // Angle of the tablet's length against the x axis, degrees (90: along y).
    double degrees = 0;
    double noiseSigma = 2;
    unsigned seed = 69;
};

inline double StepLevel(const Tablet& t, int step)
{
    return t.steps < 2 ? t.firstLevel : t.firstLevel + (t.lastLevel - t.firstLevel) * step / (t.steps - 1);
}

// Position of a point given in tablet coordinates (u along from the first
// step's start, v across from the tablet's middle line) on the image.
inline void TabletToImage(const Tablet& t, double u, double v, double& x, double& y)
{
    const double a = t.degrees * 3.14159265358979323846 / 180.0;
    const double length = double(t.steps) * t.stepLength;
    const double cu = u - length / 2, cv = v;
    x = t.imageWidth / 2.0 + cu * std::cos(a) - cv * std::sin(a);
    y = t.imageHeight / 2.0 + cu * std::sin(a) + cv * std::cos(a);
}

// The step (0-based) at an image pixel's centre, -1 on the background.
inline int StepAt(const Tablet& t, int px, int py)
{
    const double a = t.degrees * 3.14159265358979323846 / 180.0;
    const double length = double(t.steps) * t.stepLength;
    const double dx = px + 0.5 - t.imageWidth / 2.0, dy = py + 0.5 - t.imageHeight / 2.0;
    const double u = dx * std::cos(a) + dy * std::sin(a) + length / 2;
    const double v = -dx * std::sin(a) + dy * std::cos(a);
    if (u < 0 || u >= length || std::fabs(v) >= t.thickness / 2.0)
        return -1;
    return std::min(static_cast<int>(u / t.stepLength), t.steps - 1);
}

// The 8-bit image, rows of imageWidth bytes.
inline std::vector<uint8_t> Render(const Tablet& t)
{
    std::mt19937 random(t.seed);
    std::normal_distribution<double> noise(0.0, t.noiseSigma);
    std::vector<uint8_t> pixels(static_cast<size_t>(t.imageWidth) * static_cast<size_t>(t.imageHeight));
    for (int y = 0; y < t.imageHeight; ++y)
        for (int x = 0; x < t.imageWidth; ++x) {
            const int step = StepAt(t, x, y);
            const double level = step < 0 ? t.background : StepLevel(t, step);
            const double value = std::round(level + (t.noiseSigma > 0 ? noise(random) : 0.0));
            pixels[static_cast<size_t>(y) * static_cast<size_t>(t.imageWidth) + static_cast<size_t>(x)]
                = static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
        }
    return pixels;
}

// A line a user draws along the tablet's middle, from `inset` pixels inside
// the first step to `inset` pixels inside the last one.
inline void LineAlong(const Tablet& t, double inset, int& x0, int& y0, int& x1, int& y1)
{
    double x, y;
    TabletToImage(t, inset, 0, x, y);
    x0 = static_cast<int>(std::lround(x));
    y0 = static_cast<int>(std::lround(y));
    TabletToImage(t, double(t.steps) * t.stepLength - inset, 0, x, y);
    x1 = static_cast<int>(std::lround(x));
    y1 = static_cast<int>(std::lround(y));
}

} // namespace tabletgen

#endif // VTCAL32_TABLETGEN_H
