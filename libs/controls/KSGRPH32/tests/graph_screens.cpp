// Shows four graphs, one per window, for a person to look at on a real
// X server: a line graph with its legend, a scattergram with markers, a
// histogram and a bar graph.  Test-only; run as
//     DISPLAY=:NN ksgrph32_screens [seconds]
// and capture each window ("Graph 1" ... "Graph 4") with xwd.
#include "ksgrph32.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// One plot's values. With x empty, y holds equal bins over [s, e], as the histogram does;
// otherwise x and y are paired by index and need the same length.
struct ScreenData {
    std::vector<double> x, y;
    double s = 0, e = 1;
};

// Plots refer to entries by index, not address, since push_back may move the elements. screenProc
// hands out raw pointers into the arrays, so they must stay unchanged while a graph can still
// paint.
std::vector<ScreenData> g_data;

// Finds its ScreenData through the index that addScreenPlot stored as user data; codes other than
// the two below leave q as it is. y must hold at least one value, since the results of min_element
// and max_element are dereferenced.
LONG CALLBACK screenProc(LONG code, HGRPLOT plot, GrPlotRequest* q)
{
    int32_t which = 0;
    GrPlotControl(plot, GRP_USERDATA, 0, 0, &which);
    const ScreenData& d = g_data[static_cast<size_t>(which)];
    if (code == GRQ_RANGE) {
        q->xMin = d.x.empty() ? d.s : *std::min_element(d.x.begin(), d.x.end());
        q->xMax = d.x.empty() ? d.e : *std::max_element(d.x.begin(), d.x.end());
        // The range reaches down to zero even when the values do not: the sine plot runs from
        // about 1 to 7 and reports 0 to 7.
        q->yMin = std::min(0.0, *std::min_element(d.y.begin(), d.y.end()));
        q->yMax = *std::max_element(d.y.begin(), d.y.end());
        q->y2Min = 0;
        q->y2Max = 1;
    } else if (code == GRQ_DATA) {
        // countHigh stays 0, so the size has to fit in an int16_t; the largest set here has 60
        // points.
        q->count = static_cast<int16_t>(d.y.size());
        q->countHigh = 0;
        q->xMin = d.s;
        q->xMax = d.e;
        q->x = GrDataSource {GR_DOUBLE, d.x.empty() ? nullptr : d.x.data(), 0, 8, 0, 0};
        q->y = GrDataSource {GR_DOUBLE, d.y.data(), 0, 8, 0, 0};
    }
    return 0;
}

// Appends the data before storing its index, and stores the index before installing the callback,
// so that screenProc finds a valid entry whenever it is called. The handle is returned so that a
// caller can change further settings.
HGRPLOT addScreenPlot(HGRGRAPH g, ScreenData d, const char* name, COLORREF colour, int marker, int mode, int style)
{
    g_data.push_back(std::move(d));
    HGRPLOT p = GrPlotCreate(g, nullptr);
    GrPlotControl(p, GRP_USERDATA | GRC_SET, 0, static_cast<LONG_PTR>(g_data.size() - 1), nullptr);
    GrPlotControl(p, GRP_CALLBACK | GRC_SET, 0, 0, reinterpret_cast<void*>(&screenProc));
    GrText t {};
    std::snprintf(t.text, sizeof t.text, "%s", name);
    t.colour = colour;
    GrPlotControl(p, GRP_NAME | GRC_SET, 0, 0, &t);
    GrPlotControl(p, GRP_MARKER | GRC_SET, 0, marker, nullptr);
    // The mode travels in the high word of the argument, hence the shift.
    GrPlotControl(p, GRP_MARKERMODE | GRC_SET, mode << 16, 0, nullptr);
    GrPlotControl(p, GRP_LINESTYLE | GRC_SET, style, 0, nullptr);
    return p;
}

void setTitle(HGRGRAPH g, const char* title)
{
    GrText t {};
    // Reads the current title block first and writes it back, so that only the text changes and
    // the colour and font are kept.
    GrGraphControl(g, GRC_TITLE, 0, 0, &t);
    std::snprintf(t.text, sizeof t.text, "%s", title);
    GrGraphControl(g, GRC_TITLE | GRC_SET, 0, 0, &t);
}

// Paints the graph whose handle main stored in the window's user data. The timer is what ends the
// message loop; closing a window does not post a quit message.
LRESULT CALLBACK screenWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        auto g = reinterpret_cast<HGRGRAPH>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
        GrGraphPaint(g, dc, &rc, nullptr, 1);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_TIMER:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wp, lp);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    // The fixed seed gives the same scattergram and histogram on each run with the same standard
    // library.
    std::mt19937 rng(3);
    std::normal_distribution<double> n01(0.0, 1.0);

    HGRGRAPH line = GrGraphCreate(nullptr);
    setTitle(line, "Line graph");
    {
        ScreenData a, b;
        for (int i = 0; i <= 40; ++i) {
            a.x.push_back(i * 0.25);
            a.y.push_back(std::sin(i * 0.25) * 3 + 4);
            b.x.push_back(i * 0.25);
            b.y.push_back(std::cos(i * 0.25) * 2 + 3);
        }
        addScreenPlot(line, a, "sine", RGB(200, 0, 0), GR_MARKER_CIRCLE, GRM_UPTO, PS_SOLID);
        GrPlotControl(addScreenPlot(line, b, "cosine", RGB(0, 0, 200), GR_MARKER_SQUARE, GRM_NONE, PS_DASH),
            GRP_MARKERMODE | GRC_SET, 0, 0, nullptr);
    }
    HGRGRAPH scatter = GrGraphCreate(nullptr);
    setTitle(scatter, "Scattergram");
    GrGraphControl(scatter, GRC_TYPE | GRC_SET, GRT_SCATTERGRAM, 0, nullptr);
    {
        ScreenData a, b;
        for (int i = 0; i < 60; ++i) {
            a.x.push_back(5 + n01(rng));
            a.y.push_back(5 + n01(rng));
            b.x.push_back(8 + n01(rng) * 0.7);
            b.y.push_back(2 + n01(rng) * 0.7);
        }
        addScreenPlot(scatter, a, "group A", RGB(0, 128, 0), GR_MARKER_TRIANGLE, GRM_ALL, PS_SOLID);
        addScreenPlot(scatter, b, "group B", RGB(160, 0, 160), GR_MARKER_X, GRM_ALL, PS_SOLID);
    }
    HGRGRAPH hist = GrGraphCreate(nullptr);
    setTitle(hist, "Histogram");
    GrGraphControl(hist, GRC_TYPE | GRC_SET, GRT_HISTOGRAM, 0, nullptr);
    {
        ScreenData h;
        h.y.assign(40, 0.0);
        for (int i = 0; i < 4000; ++i) {
            // 40 bins of 2.5 cover 50 to 150: a sample of 0.5 becomes 106, and 56 / 2.5 = 22.4
            // falls in bin 22. floor matters below 50: 49.6 gives -0.16 and so bin -1, which is
            // dropped, where a plain cast would count it in bin 0.
            const int bin = static_cast<int>(std::floor((n01(rng) * 12 + 100 - 50) / 2.5));
            if (bin >= 0 && bin < 40)
                h.y[static_cast<size_t>(bin)] += 1;
        }
        // Must match the limits used for the binning, because without x values this extent alone
        // places the bins.
        h.s = 50;
        h.e = 150;
        addScreenPlot(hist, h, "intensity", RGB(40, 90, 200), GR_MARKER_SQUARE, GRM_NONE, PS_SOLID);
    }
    HGRGRAPH bars = GrGraphCreate(nullptr);
    setTitle(bars, "Bar graph");
    GrGraphControl(bars, GRC_TYPE | GRC_SET, GRT_BARS, 0, nullptr);
    GrGraphControl(bars, GRC_STYLE | GRC_SET, 0x00FF | GRS_FRAME, 0, nullptr);
    {
        ScreenData b;
        const double counts[] = {12, 30, 22, 41, 8, 27, 35, 17};
        for (int i = 0; i < 8; ++i) {
            b.x.push_back(i + 1);
            b.y.push_back(counts[i]);
        }
        addScreenPlot(bars, b, "objects per class", RGB(230, 140, 0), GR_MARKER_SQUARE, GRM_NONE, PS_SOLID);
        // Half a unit beyond the first and last bar centres, 1 and 8; the range taken from the
        // data would end at the centres themselves.
        const double xr[2] = {0.5, 8.5};
        GrGraphControl(bars, GRC_AXISMODE | GRC_SET, 0, GRA_FIXED, nullptr);
        GrGraphControl(bars, GRC_AXISRANGE | GRC_SET, 0, 0, const_cast<double*>(xr));
    }

    WNDCLASS wc {};
    wc.lpfnWndProc = screenWndProc;
    wc.lpszClassName = "KsGraphScreen";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClass(&wc);
    const HGRGRAPH graphs[] = {line, scatter, hist, bars};
    for (int i = 0; i < 4; ++i) {
        char title[32];
        std::snprintf(title, sizeof title, "Graph %d", i + 1);
        // Lays the windows out two by two: i = 3 goes to x = 580, y = 460.
        HWND w = CreateWindow("KsGraphScreen", title, WS_OVERLAPPEDWINDOW, 20 + (i % 2) * 560, 20 + (i / 2) * 440, 540,
            400, nullptr, nullptr, nullptr, nullptr);
        // Has to come before UpdateWindow, which sends WM_PAINT at once and so needs the graph
        // handle in place.
        SetWindowLongPtr(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(graphs[i]));
        ShowWindow(w, SW_SHOW);
        UpdateWindow(w);
        // One timer is enough, as its quit message ends the loop that serves all four windows.
        if (i == 0)
            SetTimer(w, 1, static_cast<UINT>(seconds * 1000), nullptr);
    }
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    for (HGRGRAPH g : graphs)
        GrGraphDestroy(g);
    return 0;
}
