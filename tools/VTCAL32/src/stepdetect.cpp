// Step tablets on an image: the band of lines that crosses the tablet is
// found by walking away from the drawn line while the lines look alike; the
// band's averaged profile holds one plateau per step, found as the peaks of
// its histogram and fitted to evenly spaced positions.
#include "stepdetect.h"

#include "corimg.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vtcal {
namespace {

constexpr int kLevels = 256;
// Smoothed histogram bins below this hold no step.
constexpr int kMinPeakHeight = 12;
// Lines are compared and averaged in blocks of this many.
constexpr int kBlock = 3;
// Two profiles differ when their values differ by this much on average.
constexpr int kDifferencePerValue = 8;
// The band is averaged over at most this many lines.
constexpr int kMaxBandLines = 127;
// Lines shorter than this (both extents) are too short to locate along.
constexpr int kMinLineExtent = 50;

// The peaks of the smoothed histogram of `profile`: their levels
// ascending, with the smoothed histogram (non-peaks 0) in `smoothed`.
std::vector<int> histogramPeaks(const uint8_t* profile, int length, std::array<int, kLevels>& smoothed)
{
    std::array<int, kLevels> histogram {};
    for (int i = 0; i < length; ++i)
        ++histogram[profile[i]];
    smoothed.fill(0);
    for (int k = 2; k < kLevels - 2; ++k) {
        int sum = 0;
        for (int j = k - 2; j <= k + 2; ++j)
            sum += histogram[static_cast<size_t>(j)];
        smoothed[static_cast<size_t>(k)] = sum < kMinPeakHeight ? 0 : sum;
    }
    const auto s = [&](int k) { return smoothed[static_cast<size_t>(k)]; };
    std::array<bool, kLevels> peak {};
    for (int k = 0; k < kLevels; ++k)
        peak[static_cast<size_t>(k)]
            = s(k) != 0 && (k == 0 || s(k) >= s(k - 1)) && (k == kLevels - 1 || s(k) >= s(k + 1));
    // A peak beside an equal bin that is no peak is the shoulder of a rise.
    for (bool changed = true; changed;) {
        changed = false;
        for (int k = 0; k < kLevels; ++k) {
            if (!peak[static_cast<size_t>(k)])
                continue;
            const bool lowerNeighbour = k > 0 && !peak[static_cast<size_t>(k - 1)] && s(k - 1) >= s(k);
            const bool upperNeighbour = k < kLevels - 1 && !peak[static_cast<size_t>(k + 1)] && s(k + 1) >= s(k);
            if (lowerNeighbour || upperNeighbour) {
                peak[static_cast<size_t>(k)] = false;
                changed = true;
            }
        }
    }
    // Of a run of peaks the first stays.
    for (int k = kLevels - 1; k > 0; --k)
        if (peak[static_cast<size_t>(k)] && peak[static_cast<size_t>(k - 1)])
            peak[static_cast<size_t>(k)] = false;
    std::vector<int> levels;
    for (int k = 0; k < kLevels; ++k) {
        if (peak[static_cast<size_t>(k)])
            levels.push_back(k);
        else
            smoothed[static_cast<size_t>(k)] = 0;
    }
    return levels;
}

// The step width from the peak heights: the middle of the first window of
// five heights that holds the most peaks; 0 when there is none.
int stepWidth(const std::vector<int>& levels, const std::array<int, kLevels>& smoothed)
{
    int highest = 0;
    for (int level : levels)
        highest = std::max(highest, smoothed[static_cast<size_t>(level)]);
    std::vector<int> counts(static_cast<size_t>(highest) + 1, 0);
    for (int level : levels)
        ++counts[static_cast<size_t>(smoothed[static_cast<size_t>(level)])];
    const int n = static_cast<int>(counts.size());
    int best = 0, bestSum = 0;
    for (int c = 0; c + 4 < n; ++c) {
        int sum = 0;
        for (int j = c; j <= c + 4; ++j)
            sum += counts[static_cast<size_t>(j)];
        if (sum > bestSum) {
            bestSum = sum;
            best = c;
        }
    }
    return best == 0 ? 0 : best + 2;
}

// The first window of `width` values whose values differ least from
// `level` in sum; -1 when the profile is shorter than a window.
int windowAtLevel(const uint8_t* profile, int length, int width, int level)
{
    if (width <= 0 || width > length)
        return -1;
    long sum = 0;
    for (int i = 0; i < width; ++i)
        sum += profile[i] - level;
    long bestDistance = std::labs(sum);
    int best = 0;
    for (int start = 1; start + width <= length; ++start) {
        sum += profile[start + width - 1] - profile[start - 1];
        if (std::labs(sum) < bestDistance) {
            bestDistance = std::labs(sum);
            best = start;
        }
    }
    return best;
}

} // namespace

StepDetection DetectSteps(const uint8_t* profile, int length)
{
    StepDetection result;
    if (!profile || length <= 0)
        return result;
    std::array<int, kLevels> smoothed {};
    const std::vector<int> peaks = histogramPeaks(profile, length, smoothed);
    if (peaks.empty())
        return result;
    const int width = stepWidth(peaks, smoothed);
    if (width == 0)
        return result;
    std::vector<int> levels;
    for (int level : peaks) {
        const int height = smoothed[static_cast<size_t>(level)];
        if (height >= width - width / 5 && height <= width + width / 5)
            levels.push_back(level);
    }
    if (static_cast<int>(levels.size()) > kTabletMaxLevels) {
        result.tooMany = true;
        return result;
    }
    std::vector<int> positions;
    for (int level : levels) {
        const int start = windowAtLevel(profile, length, width, level);
        if (start >= 0)
            positions.push_back(start);
    }
    result.width = width;
    const int found = static_cast<int>(positions.size());
    if (found < 2) {
        result.count = found;
        std::copy(positions.begin(), positions.end(), result.positions.begin());
        return result;
    }
    std::sort(positions.begin(), positions.end());
    const auto keepSorted = [&] {
        result.count = found;
        std::copy(positions.begin(), positions.end(), result.positions.begin());
        return result;
    };
    // The spacing: the mean of the gaps below the smallest multiple of the
    // width that has any.
    int multiple = 0, spacing = 0;
    for (int m = 2; m <= 10 && multiple == 0; ++m) {
        long sum = 0;
        int n = 0;
        for (int i = 1; i < found; ++i) {
            const int gap = positions[static_cast<size_t>(i)] - positions[static_cast<size_t>(i - 1)];
            if (gap < m * width) {
                sum += gap;
                ++n;
            }
        }
        if (n > 0) {
            multiple = m;
            spacing = static_cast<int>(sum / n);
        }
    }
    if (multiple == 0 || spacing == 0)
        return keepSorted();
    // Step indices, counting the steps missed in wide gaps.
    std::vector<int> index(static_cast<size_t>(found));
    index[0] = (positions[0] + width - 1) / spacing;
    for (int i = 1; i < found; ++i) {
        const int gap = positions[static_cast<size_t>(i)] - positions[static_cast<size_t>(i - 1)];
        index[static_cast<size_t>(i)]
            = index[static_cast<size_t>(i - 1)] + (gap <= multiple * width ? 1 : (gap + spacing / 2) / spacing);
    }
    // Least squares of position over index.
    double meanIndex = 0, meanPosition = 0;
    for (int i = 0; i < found; ++i) {
        meanIndex += index[static_cast<size_t>(i)];
        meanPosition += positions[static_cast<size_t>(i)];
    }
    meanIndex /= found;
    meanPosition /= found;
    double covariance = 0, variance = 0;
    for (int i = 0; i < found; ++i) {
        const double di = index[static_cast<size_t>(i)] - meanIndex;
        covariance += di * (positions[static_cast<size_t>(i)] - meanPosition);
        variance += di * di;
    }
    const double slope = variance > 0 ? covariance / variance : 0.0;
    const double intercept = meanPosition - slope * meanIndex;
    const auto fitted = [&](int i) { return static_cast<int>(slope * i + intercept); };
    int count = index[0] + found;
    if (count >= kTabletMaxSteps) {
        result.tooMany = true;
        return result;
    }
    // The steps that follow the last one up to the profile's end.
    const int tail = (length - fitted(count - 1) - 1) / spacing;
    count += std::max(tail, 0);
    if (count >= kTabletMaxSteps) {
        result.tooMany = true;
        return result;
    }
    result.count = count;
    for (int i = 0; i < count; ++i)
        result.positions[static_cast<size_t>(i)] = fitted(i);
    return result;
}

TabletImage TabletImageOf(const uint8_t* pixels, int width, int height, ptrdiff_t stride)
{
    TabletImage image;
    image.width = width;
    image.height = height;
    image.read = [pixels, width, height, stride](bool alongX, int line, int start, int count, uint8_t* out) {
        if (!pixels || count < 0 || start < 0 || line < 0)
            return false;
        if (alongX) {
            if (line >= height || start + count > width)
                return false;
            std::copy_n(pixels + line * stride + start, count, out);
        } else {
            if (line >= width || start + count > height)
                return false;
            for (int i = 0; i < count; ++i)
                out[i] = pixels[(start + i) * stride + line];
        }
        return true;
    };
    return image;
}

bool TabletImageOfCore(long image, std::vector<uint8_t>& store, TabletImage& out)
{
    const auto handle = static_cast<CORIMG>(image);
    const LONG type = CorImgTypeOf(handle);
    if (type < 0 || type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48)
        return false;
    RECT all {};
    if (CorImgControl(handle, COR_CTL_RECT, 0, 0, &all) != 0)
        return false;
    const LONG width = all.right - all.left + 1, height = all.bottom - all.top + 1;
    if (width <= 0 || height <= 0)
        return false;
    CORAREA area = CorImgOpenArea(handle, COR_ACCESS_READ, &all);
    if (!area)
        return false;
    store.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    bool good = true;
    for (LONG y = 0; y < height && good; ++y)
        good = CorImgReadRow(
                   area, static_cast<int>(y), store.data() + static_cast<size_t>(y) * static_cast<size_t>(width), 1)
            == 0;
    CorImgCloseArea(area);
    if (!good)
        return false;
    out = TabletImageOf(store.data(), static_cast<int>(width), static_cast<int>(height), width);
    return true;
}

namespace {

// Reads and averages `lines` lines from `first` across the tablet into
// `profile` (integer means); false when a line cannot be read.
bool averageLines(const TabletImage& image, bool horizontal, int first, int lines, int start, int length,
    std::vector<int>& sum, std::vector<uint8_t>& line, std::vector<uint8_t>& profile)
{
    std::fill(sum.begin(), sum.end(), 0);
    for (int l = first; l < first + lines; ++l) {
        if (!image.read(horizontal, l, start, length, line.data()))
            return false;
        for (int i = 0; i < length; ++i)
            sum[static_cast<size_t>(i)] += line[static_cast<size_t>(i)];
    }
    for (int i = 0; i < length; ++i)
        profile[static_cast<size_t>(i)] = static_cast<uint8_t>(sum[static_cast<size_t>(i)] / lines);
    return true;
}

bool profilesDiffer(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    long difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference += std::abs(a[i] - b[i]);
    return difference >= static_cast<long>(kDifferencePerValue) * static_cast<long>(a.size());
}

} // namespace

void FitStepsToExtent(std::vector<int>& positions, int width, int extent)
{
    if (positions.empty())
        return;
    if (positions.front() < 0) {
        if (-positions.front() <= width / 2)
            positions.front() = 0;
        else
            positions.erase(positions.begin());
    }
    if (!positions.empty() && positions.back() >= extent - width) {
        if (positions.back() - (extent - width) < width / 2)
            positions.back() = extent - width - 1;
        else
            positions.pop_back();
    }
}

int LocateTablet(const TabletImage& image, int x0, int y0, int x1, int y1, TabletLocation& out)
{
    out = TabletLocation {};
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    if (dx < kMinLineExtent && dy < kMinLineExtent)
        return kTabletLineTooShort;
    bool horizontal = false;
    if (dy * 10 < dx)
        horizontal = true;
    else if (dx * 10 >= dy)
        return kTabletTooOblique;
    if (!image.read || image.width <= 0 || image.height <= 0)
        return kTabletNotFound;
    out.horizontal = horizontal;
    const int alongExtent = horizontal ? image.width : image.height;
    const int acrossExtent = horizontal ? image.height : image.width;
    // The profile runs over the line's extent, inside the image.
    const int start = std::clamp(horizontal ? std::min(x0, x1) : std::min(y0, y1), 0, alongExtent - 1);
    const int end = std::clamp(horizontal ? std::max(x0, x1) : std::max(y0, y1), 0, alongExtent - 1);
    const int length = end - start + 1;
    if (acrossExtent < kBlock || length < 2)
        return kTabletNotFound;
    const int middle = std::clamp(horizontal ? (y0 + y1) / 2 : (x0 + x1) / 2, 0, acrossExtent - kBlock);

    std::vector<int> sum(static_cast<size_t>(length));
    std::vector<uint8_t> line(static_cast<size_t>(length)), reference(static_cast<size_t>(length)),
        block(static_cast<size_t>(length));
    if (!averageLines(image, horizontal, middle, kBlock, start, length, sum, line, reference))
        return kTabletNotFound;
    // Away from the middle while the blocks of lines look like it.
    int far = middle;
    for (int g = far + kBlock; horizontal ? g + kBlock < acrossExtent : g + kBlock <= acrossExtent; g += kBlock) {
        if (!averageLines(image, horizontal, g, kBlock, start, length, sum, line, block)
            || profilesDiffer(block, reference))
            break;
        far = g;
    }
    int near = middle;
    for (int g = near - kBlock; g >= kBlock; g -= kBlock) {
        if (!averageLines(image, horizontal, g, kBlock, start, length, sum, line, block)
            || profilesDiffer(block, reference))
            break;
        near = g;
    }
    const int band = far - near + 1;
    const int thickness = band - band / 5;
    if (thickness < 3)
        return kTabletNotFound;
    const int bandStart = near + thickness / 10;
    std::vector<uint8_t> profile(static_cast<size_t>(length));
    if (!averageLines(
            image, horizontal, bandStart, std::min(thickness, kMaxBandLines), start, length, sum, line, profile))
        return kTabletNotFound;
    const StepDetection steps = DetectSteps(profile.data(), length);
    out.tooMany = steps.tooMany;
    if (steps.count == 0)
        return kTabletNotFound;
    // Wide steps are sampled in their middle half.
    int width = steps.width;
    int shift = 0;
    if (width > 10) {
        width -= width / 2;
        shift = width / 2;
    }
    std::vector<int> positions;
    for (int i = 0; i < steps.count; ++i)
        positions.push_back(steps.positions[static_cast<size_t>(i)] + shift + start);
    FitStepsToExtent(positions, width, alongExtent);
    if (positions.empty())
        return kTabletNotFound;
    out.count = static_cast<int>(positions.size());
    out.stepWidth = width;
    out.bandThickness = thickness;
    out.bandStart = bandStart;
    std::copy(positions.begin(), positions.end(), out.positions.begin());
    return kTabletFound;
}

} // namespace vtcal
