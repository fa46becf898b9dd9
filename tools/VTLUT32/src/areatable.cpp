// The area statistics of pseudo-colour divisions and the area table text.
#include "areatable.h"

#include "vtutil/basicstr.h"
#include "vtutil/files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vtlut {

namespace {

// The column titles: division, lower value, upper value, absolute area,
// and the percentage title, written as it stands (both percent signs).
constexpr const char* kDivisionTitle = "区分";
constexpr const char* kLowerTitle = "下限値";
constexpr const char* kUpperTitle = "上限値";
constexpr const char* kAreaTitle = "絶対面積";
// Passed as the argument of a %s and never as the format itself, so snprintf does not fold the two
// percent signs into one.
constexpr const char* kPercentTitle = "%% of total";

constexpr const char* kLineEnd = "\r\n";

std::string number(double value, bool decimalComma)
{
    char text[40] = {};
    ftoa(value, text, static_cast<WORD>(FTOA_FORMAT(10, 0) | (decimalComma ? FTOA_COMMA : 0)));
    return text;
}

// Each call adds at most 511 characters. snprintf returns the length the whole text would have
// needed, so the count is capped before it is used to read from the buffer; a negative result, an
// encoding error, adds nothing.
template<typename... Args> void append(std::string& out, const char* format, Args... args)
{
    char line[512];
    const int n = std::snprintf(line, sizeof line, format, args...);
    if (n > 0)
        out.append(line, static_cast<size_t>(std::min<int>(n, static_cast<int>(sizeof line) - 1)));
}

// An area as the table writes it: truncated toward zero (areas beyond the
// range of the field's integer keep their sign and saturate).
long long wholeArea(double area)
{
    // Casting a double outside the range of long long is undefined, hence the limit just below
    // 2^63. The negated comparison is also true for a NaN, which then fails both sign tests and
    // becomes 0.
    if (!(std::fabs(area) < 9.0e18))
        return area < 0 ? -9000000000000000000LL : (area > 0 ? 9000000000000000000LL : 0);
    return static_cast<long long>(area);
}

} // namespace

AreaOutputOptions OptionsFromFlags(int flags)
{
    AreaOutputOptions o;
    o.statistics = (flags & kSaveStats) != 0;
    o.header = (flags & kSaveHeader) != 0;
    o.divisionNumbers = (flags & kSaveXAxis) != 0;
    return o;
}

DivisionAreas SumDivisionAreas(
    const double* bins, int binCount, const DivisionLimits& divisions, const HistogramScale& scale)
{
    DivisionAreas out;
    // The clamp keeps every index inside the fixed arrays, and leaving early on 0 protects
    // counts[0] and the divisions by n further down.
    const int n = std::clamp(divisions.count, 0, kAreaDivisions);
    if (n == 0 || !bins || binCount < 1 || !divisions.boundaries)
        return out;
    std::array<double, kAreaDivisions> counts {};
    double totalCount = 0;
    if (!scale.rangeInUse) {
        for (int j = 1; j <= n; ++j) {
            // Levels are cut to the bins that exist. An empty division has its first level above
            // its last, so the loop does not run and its sum stays 0.
            const int first = std::max(divisions.firstLevel(j), 0);
            const int last = std::min(divisions.lastLevel(j), binCount - 1);
            double sum = 0;
            for (int b = first; b <= last; ++b)
                sum += bins[b];
            counts[static_cast<size_t>(j - 1)] = sum;
            totalCount += sum;
        }
    } else {
        // The product is formed in 64 bits and the division truncates: with a range of 1000..3000,
        // boundary 127 gives 1000 + 254000 / 255 = 1996.
        const auto limitOf = [&](int k) {
            const long long boundary = divisions.boundaries[k];
            return static_cast<long long>(scale.rangeLow)
                + boundary * (static_cast<long long>(scale.rangeHigh) - scale.rangeLow) / 255;
        };
        const long long step = std::max(scale.step, 1);
        // One step past the value of the last bin, so once this is the limit no later bin can pass
        // it and j stays put.
        const long long end = static_cast<long long>(binCount) * step;
        int j = 1;
        long long limit = limitOf(0);
        for (int b = 0; b < binCount; ++b) {
            // A value equal to the limit still belongs to the current division. With step 16 and
            // limit 100, bin 6 (96) stays and bin 7 (112) moves on.
            if (static_cast<long long>(b) * step > limit) {
                ++j;
                limit = j >= n ? end : limitOf(j - 1);
            }
            // With a single division the first bin past its limit makes j 2, which must not be
            // used as an index.
            if (j <= n)
                counts[static_cast<size_t>(j - 1)] += bins[b];
            totalCount += bins[b];
        }
    }
    out.total = totalCount * scale.pixelArea;
    double sumOfSquares = 0;
    // Seeded from the first division, since a minimum starting at 0 could never rise to the
    // smallest area.
    out.minimum = out.maximum = counts[0] * scale.pixelArea;
    for (int j = 0; j < n; ++j) {
        const double a = counts[static_cast<size_t>(j)] * scale.pixelArea;
        out.area[static_cast<size_t>(j)] = a;
        out.percent[static_cast<size_t>(j)] = out.total != 0 ? (1.0 / out.total) * a * 100.0 : 0.0;
        out.minimum = std::min(out.minimum, a);
        out.maximum = std::max(out.maximum, a);
        sumOfSquares += a * a;
    }
    out.mean = out.total * (1.0 / n);
    // Mean of the squares less the square of the mean, over all n divisions, empty ones included.
    // Areas 10 and 30 give mean 20, variance 500 - 400 = 100 and deviation 10. Rounding can leave
    // a tiny negative value when the areas are equal, so the root is taken only above 0.
    const double variance = sumOfSquares * (1.0 / n) - out.mean * out.mean;
    out.stdDev = variance > 0 ? std::sqrt(variance) : 0.0;
    return out;
}

std::string AreaTableText(
    const DivisionLimits& divisions, const DivisionAreas& areas, const AreaOutputOptions& options, bool decimalComma)
{
    std::string out;
    // The same clamp as in SumDivisionAreas, so that row i pairs with entry i - 1 of the areas.
    // With a positive count the boundaries must not be null, as each row reads them.
    const int n = std::clamp(divisions.count, 0, kAreaDivisions);
    if (options.header) {
        if (options.divisionNumbers)
            append(out, "       %s\t     %s\t       %s\t      %s\t%s%s", kDivisionTitle, kLowerTitle, kUpperTitle,
                kAreaTitle, kPercentTitle, kLineEnd);
        else
            append(out, "     %s\t       %s\t      %s\t%s%s", kLowerTitle, kUpperTitle, kAreaTitle, kPercentTitle,
                kLineEnd);
    }
    for (int i = 1; i <= n; ++i) {
        const size_t k = static_cast<size_t>(i - 1);
        // Kept in a named string because its c_str() is handed to append in either branch below.
        const std::string percent = number(areas.percent[k], decimalComma);
        const int first = divisions.firstLevel(i);
        const int last = divisions.lastLevel(i);
        if (options.divisionNumbers)
            append(out, "%10d\t%10d\t%10d\t%10lld\t%10s%s", i, first, last, wholeArea(areas.area[k]), percent.c_str(),
                kLineEnd);
        else
            append(out, "%10d\t%10d\t%10lld\t%10s%s", first, last, wholeArea(areas.area[k]), percent.c_str(), kLineEnd);
    }
    if (options.statistics) {
        append(out, "   Minimum\t   Maximum\t      Mean\t Std. Dev.\tTotal Area%s", kLineEnd);
        // The temporary strings live until the end of the full statement, so their c_str()
        // pointers hold throughout the call.
        append(out, "%10s\t%10s\t%10s\t%10s\t%10s%s", number(areas.minimum, decimalComma).c_str(),
            number(areas.maximum, decimalComma).c_str(), number(areas.mean, decimalComma).c_str(),
            number(areas.stdDev, decimalComma).c_str(), number(areas.total, decimalComma).c_str(), kLineEnd);
    }
    return out;
}

std::string SaveFlagText(bool append, const AreaOutputOptions& options)
{
    std::string text;
    const auto add = [&text](const char* name) {
        if (!text.empty())
            text += " + ";
        text += name;
    };
    if (append)
        add("S_APPEND");
    if (options.header)
        add("S_HEADER");
    if (options.divisionNumbers)
        add("S_X_AXIS");
    if (options.statistics)
        add("S_STATS");
    // A statement needs a second argument even when no flag is set, hence the "0".
    return text.empty() ? "0" : text;
}

std::string TransferFlagText(const char* first, const AreaOutputOptions& options)
{
    // The first flag must not be empty: each option brings its own " + " in front.
    std::string text = first;
    if (options.header)
        text += " + S_HEADER";
    if (options.divisionNumbers)
        text += " + S_X_AXIS";
    if (options.statistics)
        text += " + S_STATS";
    return text;
}

std::string SaveDataStatement(const std::string& path, const std::string& flagText)
{
    return "VtPcSaveData(" + KsBasicQuote(path) + ", " + flagText + ")";
}

} // namespace vtlut
