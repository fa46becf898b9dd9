// A chart's appearance as a small text file of its own: everything the
// chart shows but its data (header, legend, plot type, object 5, 3D view,
// both axes, the series looks), one "key=value" a line under the first
// line "[VtChrt appearance 1]".
//
//     ChartAppearance a = current;           // keys the file lacks stay
//     std::string why;
//     if (!ParseAppearance(bytes, a, why))   // a is left as it was
//         report(why);
//
// Plain data and text: the reader takes any bytes (it runs under the
// fuzzer) and either accepts the whole file or changes nothing.
#ifndef VTCHRT_APPEARANCE_H
#define VTCHRT_APPEARANCE_H

#include <string>
#include <string_view>
#include <vector>

namespace chrt {

struct AppearanceAxis {
    double min = 0.0, max = 100.0;
    bool minAuto = true, maxAuto = true;
    std::string title;
    bool titleShown = false;
    int attr[4] = {0, 0, 0, 0}; // members 17, 18, 19, 20
    int parts = 0;
    bool operator==(const AppearanceAxis&) const = default;
};

struct AppearanceLook {
    int style1[3] = {0, 0, 0};
    int style3[3] = {0, 0, 0};
    bool operator==(const AppearanceLook&) const = default;
};

struct ChartAppearance {
    std::string header;
    bool headerShown = false;
    bool legendShown = true;
    int plotType = 1; // 1 plot, 2 bar, 5 area
    int object5[2] = {0, 0};
    int view3d[3] = {0, 0, 0};
    AppearanceAxis x, y;
    std::vector<AppearanceLook> looks;
    bool operator==(const ChartAppearance&) const = default;
};

// The most series looks and the longest text a file may hold.
constexpr size_t kAppearanceMaxLooks = 10000;
constexpr size_t kAppearanceMaxText = 1024;
constexpr size_t kAppearanceMaxFile = 4u << 20;

// The file's text for `a`.
std::string FormatAppearance(const ChartAppearance& a);
// Reads `text` over `a`: true with every key applied, false with `a`
// unchanged and `why` saying what is wrong (line number and reason).
bool ParseAppearance(std::string_view text, ChartAppearance& a, std::string& why);

} // namespace chrt

#endif // VTCHRT_APPEARANCE_H
