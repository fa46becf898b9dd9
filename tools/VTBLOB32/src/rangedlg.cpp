// The filter range dialog: the histogram of one measurement over the
// counted objects with two markers, and the in-range objects highlighted.
//
// The histogram always holds 500 bins between the axis bounds L and U
// (bin width w = (U - L) / 500), so a marker is a bin number and its value
// is L + bin x w.  The markers are drawn in XOR mode over the painted graph,
// which lets a drag move one without painting the graph again.
#include "blob.h"
#include "kspfx/export.h"
#include "kspfx/graphtext.h"

#include "ksedit.h"
#include "ksgrph32.h"
#include "vtutil/files.h"
#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// The histogram's data callback, exported for the graph library.
VT_EXPORT LONG CALLBACK RangeDataProc(LONG code, HGRPLOT plot, GrPlotRequest* request);

namespace blob {

namespace {

// Marker code uses kLastBin as the highest position, so bins run from 0 to 499. The RangeDialog
// arrays are sized by kBins, and the factor 0.002 in computeAxis is 1 / 500, so the two must
// change together.
constexpr int kBins = 500;
constexpr int kLastBin = kBins - 1;
// The largest finite float, held as a double. It opens a filter range completely and is the
// starting value of the search for the minimum and maximum.
constexpr double kFloatMax = 3.4028234663852886e38;
constexpr double kFieldLimit = 1e9;

constexpr int kDialogId = 150;
constexpr int kHistogram = 1910;
constexpr int kAuto = 1911;
constexpr int kTotal = 1912;
constexpr int kInRange = 1913;
constexpr int kExcluded = 1914;
constexpr int kPercent = 1915;
constexpr int kFilled = 1917;
constexpr int kReset = 1918;
constexpr int kMinimum = 1919;
constexpr int kMaximum = 1920;
constexpr int kCumulative = 1921;

// Text 20304 is the format string of an snprintf call that passes one long, so a changed wording
// must keep exactly one %ld.
const VtStringEntry kStrings[] = {
    {20304,
        "%ld 個のｵﾌﾞｼﾞｪｸﾄが検出されました。画像上に表示すると長時間かかります。\n｢取り消し｣をｸﾘｯｸしてから、"
        "ｽﾞｰﾑﾂｰﾙで拡大し、ﾊﾟﾝﾂｰﾙで表示する領域をｽｸﾛｰﾙして下さい。｢OK｣をｸﾘｯｸすると処理を継続します。"},
    {20305, "測定ﾚﾝｼﾞを編集します"},
};

const StringTable g_strings(kStrings);

using namespace vtutil::styles;
constexpr DWORD kValue = WS_VISIBLE | SS_RIGHT | SS_SUNKEN;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | KSES_REAL | KSES_CAPTION(3);

// The histogram area is a placeholder: the dialog paints the graph itself
// at its place, so the area must not be a visible window over it.
const VtDlgItem kItems[] = {
    {kHistogram, "STATIC", "", SS_LEFT, 0, 6, 6, 268, 120},
    {kMinimum, KSEDIT_CLASS, "最小", kEdit, 0, 6, 132, 128, 14},
    {kMaximum, KSEDIT_CLASS, "最大", kEdit, 0, 146, 132, 128, 14},
    {kAuto, "BUTTON", "自動", kButton, 0, 6, 152, 50, 14},
    {kReset, "BUTTON", "リセット", kButton, 0, 62, 152, 50, 14},
    {kCumulative, "BUTTON", "累積", kCheck, 0, 124, 152, 60, 12},
    {kFilled, "BUTTON", "塗りつぶし表示", kCheck, 0, 188, 152, 86, 12},
    {-1, "STATIC", "全ｵﾌﾞｼﾞｪｸﾄ数:", kLabel, 0, 6, 174, 70, 10},
    {kTotal, "STATIC", "", kValue, 0, 78, 173, 52, 11},
    {-1, "STATIC", "範囲内:", kLabel, 0, 146, 174, 70, 10},
    {kInRange, "STATIC", "", kValue, 0, 218, 173, 56, 11},
    {-1, "STATIC", "除外:", kLabel, 0, 6, 189, 70, 10},
    {kExcluded, "STATIC", "", kValue, 0, 78, 188, 52, 11},
    {-1, "STATIC", "範囲内の割合:", kLabel, 0, 146, 189, 70, 10},
    {kPercent, "STATIC", "", kValue, 0, 218, 188, 56, 11},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 162, 206, 54, 14},
    {IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", kButton, 0, 220, 206, 54, 14},
};

const VtDlgTemplate kTemplate
    = {nullptr, kDialogId, "測定範囲の選択", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 20, 20, 280, 226,
        kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

// The template is a resource of this library from its load on.
const DialogTemplates g_template {&kTemplate};

// One entry of a range's value list (12 bytes as the tool has always kept
// it: value, object index in the temporary set, visible flag).
struct ValueEntry {
    // The measured value as a float. Drawing compares it with the double limits lo and hi.
    float value;
    // Valid only in the set of the same RangeValues, not in the record's own set, so entries must
    // be dropped whenever that set is freed.
    int32_t index;
    // Worked out once, when the values are collected. Drawing reads this flag and does not test
    // the box again.
    int32_t visible;
};
static_assert(sizeof(ValueEntry) == 12, "value list entry");

// One range's values together with the set their indices point into. A set of 0 means there is
// none, and the code tests for > 0 before using it.
struct RangeValues {
    OpxBlbSet set = 0; // temporary copy of the range's set, measured anew
    std::vector<ValueEntry> entries;
};

// The whole state of one dialog run. It lives on the stack of RunFilterRangeDialog, which also
// owns the temporary sets and the graph. lo and hi are the exact limits, while lowBin and highBin
// are the places derived from them for drawing and counting; code that changes one pair must bring
// the other into line.
struct RangeDialog {
    HWND dialog = nullptr;
    HWND owner = nullptr;
    HWND window = nullptr; // the image window
    CORIMG image = -1;
    CountState* record = nullptr;
    int id = 0;
    int cumulative = 0;
    int displayFilled = 0;
    RangeValues ranges[kRanges];
    COLORREF colours[kRanges] {};
    long total = 0; // T
    // Start values the wrong way round, so that the first value collected replaces both.
    double minimum = kFloatMax, maximum = -kFloatMax;
    double lower = 0, upper = 0, width = 0; // L, U, w
    float centres[kBins] {};
    int32_t counts[kBins] {};
    double top = 5; // Y
    // Users of lowBin read -1 as bin 0 through std::max(lowBin, 0). highBin is the last bin that
    // still counts as in range.
    int lowBin = -1, highBin = kLastBin;
    // initialLo and initialHi keep the caller's limits for the reset button.
    double lo = 0, hi = 0, initialLo = 0, initialHi = 0;
    HGRGRAPH graph = nullptr;
    HGRPLOT plots[2] = {nullptr, nullptr};
    // In client coordinates of the dialog, and known only after the graph has been painted. Until
    // painted is set, the mouse functions and redrawMarker do nothing.
    RECT plotRect {};
    bool painted = false;
    int held = 0;     // 0 none, 1 the low marker, 2 the high marker (dragged)
    int hovering = 0; // the marker a press would take
    // Set once a drag has really changed a bin, so that a plain click on a marker does not repaint
    // the graph on release.
    bool moved = false;
};

// The dialog running now (null when none).
RangeDialog*& running()
{
    struct Running {
        RangeDialog* dialog = nullptr;
    };
    return tool().rangePart.as<Running>().dialog;
}

// Frees the temporary sets and their lists together. It may be called again at once, since the
// handles are set to 0 and the total starts over.
void freeValues(RangeDialog& d)
{
    for (RangeValues& r : d.ranges) {
        if (r.set > 0)
            OpxBlbFreeSet(r.set);
        r.set = 0;
        r.entries.clear();
    }
    d.total = 0;
}

bool anyTemporarySet(const RangeDialog& d)
{
    for (const RangeValues& r : d.ranges)
        if (r.set > 0)
            return true;
    return false;
}

// Whether the box (image coordinates, inclusive) shows in the window.
bool boxVisible(HWND window, const LONG box[4])
{
    if (!window)
        return false;
    // The box is inclusive, so its far corner is one pixel further on. Box 10..12 covers the span
    // from 10 to 13.
    POINT corners[2] = {{box[0], box[1]}, {box[2] + 1, box[3] + 1}};
    toWindow(window, corners, 2);
    RECT client {};
    GetClientRect(window, &client);
    // The corners are sorted in case the mapping swaps them. The extra pixel keeps the rectangle
    // from being empty when a small object shrinks to a single window pixel, because IntersectRect
    // reports no overlap for an empty rectangle.
    const RECT object {std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
        std::max(corners[0].x, corners[1].x) + 1, std::max(corners[0].y, corners[1].y) + 1};
    RECT both {};
    return IntersectRect(&both, &object, &client) != 0;
}

enum class Collected { Ok, Failed, NoMemory };

// One range's temporary set, measured, filtered and read into its list.
Collected collectRange(RangeDialog& d, int r, LONG source)
{
    RangeValues& out = d.ranges[r];
    out.set = OpxBlbCreateSet();
    if (out.set <= 0) {
        out.set = 0;
        return Collected::Failed;
    }
    OpxBlbMergeSets(out.set, source);
    OpxBlbSetRangeNumber(out.set, r + 1);
    // The copy measures what the record has enabled, plus the dialog's own measurement even if
    // that one is switched off there.
    WORD flags[kMeas] = {};
    for (int id = 0; id < kMeas; ++id)
        flags[id] = d.record->measEnabled[id] ? 1 : 0;
    flags[d.id] = 1;
    OpxBlbParam(out.set, 1, -1, 0, flags);
    OpxBlbAttachImage(out.set, d.image, nullptr);
    // Without Cumulative every object shows whatever the other filters say,
    // so those are opened as wide as the measured one.
    for (int id = 0; id < kMeas; ++id) {
        if (!flags[id])
            continue;
        // The dialog's own measurement is left fully open in both modes. Otherwise values outside
        // the present limits would be missing from the histogram and the markers could not be
        // moved out to them.
        float pair[2] = {static_cast<float>(-kFloatMax), static_cast<float>(kFloatMax)};
        if (d.cumulative && id != d.id) {
            pair[0] = d.record->filterRange[id][0];
            pair[1] = d.record->filterRange[id][1];
        }
        OpxBlbParam(out.set, 15, id, id == d.id ? 1 : 0, pair);
    }
    // The flags, the image and the filter ranges are all passed to the set before this call; the
    // filtered queries below come after it.
    OpxBlbCompute(out.set);

    // First only the number of filtered objects, to size the buffers. A range without any is no
    // failure and simply adds nothing to the histogram.
    const LONG n = OpxBlbObjectAttr(out.set, 30, 0, OPXBLB_FLAG_FILTERED, nullptr);
    if (n <= 0)
        return Collected::Ok;
    const LONG all = OpxBlbObjectCount(out.set);
    std::vector<WORD> indices;
    std::vector<LONG> boxes;
    std::vector<float> values;
    try {
        indices.resize(static_cast<size_t>(n));
        // Boxes are fetched for all objects of the set, because they are looked up by object index
        // and not by place in the filtered list. With 3 of 10 objects left, index 9 still needs
        // box 9.
        boxes.resize(static_cast<size_t>(std::max<LONG>(all, 1)) * 4);
        values.resize(static_cast<size_t>(n));
        out.entries.reserve(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        return Collected::NoMemory;
    }
    const LONG listed = OpxBlbObjectAttr(out.set, 31, 0, OPXBLB_FLAG_FILTERED, indices.data());
    const LONG boxCount = OpxBlbObjectAttr(out.set, 3, 0, 0, boxes.data());
    // Guards against a second answer that differs from the count the buffers were sized for.
    const LONG used = std::min(listed, n);
    if (used <= 0)
        return Collected::Ok;
    if (OpxBlbGetValues(out.set, d.id, indices.data(), used, values.data()) < 0)
        return Collected::NoMemory;
    for (LONG i = 0; i < used; ++i) {
        const WORD object = indices[static_cast<size_t>(i)];
        // An object without a box entry is still counted, but is marked as not visible and so is
        // not drawn.
        const bool hasBox = object < boxCount;
        const int visible = hasBox && boxVisible(d.window, &boxes[static_cast<size_t>(object) * 4]) ? 1 : 0;
        out.entries.push_back({values[static_cast<size_t>(i)], object, visible});
    }
    // Ascending order also fixes the order of drawing: objects below the interval first, then
    // those inside, then those above.
    std::sort(out.entries.begin(), out.entries.end(),
        [](const ValueEntry& a, const ValueEntry& b) { return a.value < b.value; });
    // Total, minimum and maximum run on over all ranges, since these share one histogram and one
    // axis.
    d.total += static_cast<long>(out.entries.size());
    for (const ValueEntry& e : out.entries) {
        d.minimum = std::min(d.minimum, static_cast<double>(e.value));
        d.maximum = std::max(d.maximum, static_cast<double>(e.value));
    }
    return Collected::Ok;
}

// lower(a, b) and upper(a, b): round bounds below the smallest and above the
// largest value, so that the axis starts and ends on a readable number.
double lowerBound(double a, double b)
{
    // Has to come first, as log10(0) would give minus infinity.
    if (a == 0)
        return 0;
    const double e = std::pow(10.0, std::floor(std::log10(std::fabs(a))));
    const double f = a / e;
    double g;
    if (a < 0)
        g = std::trunc(f - 1);
    else if (a < (b - a) * 0.05)
        g = 0;
    else
        g = std::trunc(f);
    return g * e;
}

// Steps up from the lower bound in units of the span's power of ten. For 37 and 90 the lower bound
// is 30 and the span 60, so the result is 30 + 10 x 7 = 100. The + 1 puts the bound above a
// maximum that falls on a step: 1 and 100 give 200.
double upperBound(double a, double b)
{
    if (b == 0)
        return 0;
    const double l = lowerBound(a, b);
    const double span = b - l;
    if (span <= 0)
        return l + 1;
    const double e = std::pow(10.0, std::floor(std::log10(span)));
    return l + e * (std::trunc(span / e) + 1);
}

// Sets L, U and w from the collected minimum and maximum. It must run before computeHistogram and
// binsFromValues, which both divide the axis by w.
void computeAxis(RangeDialog& d)
{
    double mn = d.minimum, mx = d.maximum;
    // With no values, minimum and maximum still hold their start values and must not reach the
    // rounding.
    if (d.total == 0)
        mn = mx = 0;
    // A single value gets an artificial span of a tenth. 50 alone becomes 50 to 55, which rounds
    // to an axis from 50 to 56.
    if (mn == mx)
        mx = mx == 0 ? 0.1 : mx * 1.1;
    if (mn > mx)
        std::swap(mn, mx); // a negative value times 1.1 lies below it
    if (mn == 0 && mx == 0.1) {
        // All values 0: the axis is 0 .. 0.1 (the rounding rule would give
        // 0.2 for a maximum of exactly 0.1).
        d.lower = 0;
        d.upper = 0.1;
    } else {
        d.lower = lowerBound(mn, mx);
        d.upper = upperBound(mn, mx);
    }
    d.width = (d.upper - d.lower) * 0.002;
    // Written as a negation so that NaN is caught too. The replacement keeps the rule w = (U - L)
    // / 500, as 5 / 500 is 0.01.
    if (!(d.width > 0)) {
        d.width = 0.01;
        d.upper = d.lower + 5;
    }
    // Bin centres for the x axis of the graph. With L = 0 and w = 0.2, bin 0 is centred on 0.1 and
    // bin 1 on 0.3.
    for (int k = 0; k < kBins; ++k)
        d.centres[k] = static_cast<float>(d.lower + (2 * k + 1) * d.width / 2);
}

void computeHistogram(RangeDialog& d)
{
    std::fill(std::begin(d.counts), std::end(d.counts), 0);
    for (const RangeValues& r : d.ranges)
        for (const ValueEntry& e : r.entries) {
            // With L = 30 and w = 0.14, the value 40 gives 71.4 and so bin 71. The clamp is done
            // on the double, before the conversion to int, and puts rounding strays into the first
            // or last bin, so the bins add up to the total.
            const double k = std::trunc((e.value - d.lower) / d.width);
            const int bin = k < 0 ? 0 : (k > kLastBin ? kLastBin : static_cast<int>(k));
            ++d.counts[bin];
        }
    const int32_t largest = *std::max_element(std::begin(d.counts), std::end(d.counts));
    // The top of the y axis is the largest count rounded up to a multiple of a step that grows
    // with it. 37 with step 5 gives 40, and 123 with step 50 gives 150. An empty histogram gets 5,
    // so that the axis has a height.
    const int32_t f = largest < 100 ? 5 : (largest < 1000 ? 50 : (largest < 10000 ? 500 : 5000));
    d.top = f * ((largest + f - 1) / f);
    if (d.top <= 0)
        d.top = f;
}

// The values of every range, the axis and the counts.
bool collect(RangeDialog& d)
{
    WaitCursor wait;
    freeValues(d);
    d.minimum = kFloatMax;
    d.maximum = -kFloatMax;
    for (int r = 0; r < kRanges; ++r) {
        const LONG source = d.record->sets[r];
        if (!validSet(source))
            continue;
        const Collected c = collectRange(d, r, source);
        if (c == Collected::Failed) {
            freeValues(d);
            return false;
        }
        if (c == Collected::NoMemory) {
            freeValues(d);
            // The first collection runs before the dialog exists, so the message then belongs to
            // the owner.
            messageBox(d.dialog ? d.dialog : d.owner, 20184, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    }
    computeAxis(d);
    computeHistogram(d);
    return true;
}

// The marker bins of lo and hi.
void binsFromValues(RangeDialog& d)
{
    d.lowBin = -1;
    for (int k = 1; k <= kLastBin; ++k)
        if (d.lo < d.lower + k * d.width) {
            d.lowBin = k - 1;
            break;
        }
    d.highBin = kLastBin;
    for (int k = 1; k <= kLastBin; ++k)
        if (d.hi <= d.lower + k * d.width) {
            d.highBin = k;
            break;
        }
}

long visibleCount(const RangeDialog& d)
{
    long n = 0;
    for (const RangeValues& r : d.ranges)
        for (const ValueEntry& e : r.entries)
            n += e.visible ? 1 : 0;
    return n;
}

// ---- Drawing ------------------------------------------------------------------------

int markerX(const RangeDialog& d, int bin)
{
    const int w = d.plotRect.right - d.plotRect.left;
    const int x = d.plotRect.left + static_cast<int>(std::lround(static_cast<double>(w) * bin / kLastBin));
    return x & ~1;
}

// Draws one marker as a magenta and a yellow line three pixels apart. Because of XOR, a second
// call with the same bin and plot rectangle restores the picture, so each marker on screen must
// have been drawn an odd number of times.
void drawMarker(RangeDialog& d, HDC dc, bool low)
{
    const int bin = low ? std::max(d.lowBin, 0) : d.highBin;
    const int x = markerX(d, bin);
    const int old = SetROP2(dc, R2_XORPEN);
    HPEN magenta = CreatePen(PS_SOLID, 1, RGB(255, 0, 255));
    HPEN yellow = CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
    HGDIOBJ previous = SelectObject(dc, magenta);
    const int xm = low ? x : x - 1;
    const int xy = low ? x + 3 : x + 2;
    MoveToEx(dc, xm, d.plotRect.top, nullptr);
    // LineTo leaves out its end point, so the line ends four pixels below the bottom coordinate of
    // the plot.
    LineTo(dc, xm, d.plotRect.bottom + 5);
    SelectObject(dc, yellow);
    MoveToEx(dc, xy, d.plotRect.top, nullptr);
    LineTo(dc, xy, d.plotRect.bottom + 5);
    SelectObject(dc, previous);
    DeleteObject(magenta);
    DeleteObject(yellow);
    SetROP2(dc, old);
}

// The order matters: the graph covers the old markers, then reports its plot rectangle, and only
// then can both markers be placed and drawn once. Drawn before the graph they would be lost.
void paintDialog(RangeDialog& d)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(d.dialog, &ps);
    if (dc) {
        const RECT area = itemRect(d.dialog, kHistogram);
        if (d.graph) {
            GrGraphPaint(d.graph, dc, &area, nullptr, 1);
            int32_t rect[4] = {};
            GrGraphControl(d.graph, GRC_PLOTRECT, 0, 0, rect);
            d.plotRect = {rect[0], rect[1], rect[2], rect[3]};
            d.painted = d.plotRect.right > d.plotRect.left;
            if (d.painted) {
                drawMarker(d, dc, true);
                drawMarker(d, dc, false);
            }
        }
    }
    EndPaint(d.dialog, &ps);
}

// Expects the new bin to be in the dialog state already and gets the old one as an argument. The
// old bin is put back for a moment, because drawMarker reads its place from the state.
void redrawMarker(RangeDialog& d, bool low, int oldBin)
{
    if (!d.painted)
        return;
    HDC dc = GetDC(d.dialog);
    if (!dc)
        return;
    int& bin = low ? d.lowBin : d.highBin;
    const int now = bin;
    bin = oldBin; // XOR: drawing the old place again takes it away
    drawMarker(d, dc, low);
    bin = now;
    drawMarker(d, dc, low);
    ReleaseDC(d.dialog, dc);
}

// What RangeDrawProc draws into; with a set, only the runs of `object`.
struct RunDraw {
    HWND window;
    HDC dc;
    OpxBlbSet set;
    LONG object;
};

void drawObject(RangeDialog& d, HDC dc, const RangeValues& r, const ValueEntry& e, std::vector<POINT>& outline)
{
    if (d.displayFilled) {
        // The object library's run enumeration selects by flags, not one
        // object: the runs are clipped to the object's box and those of
        // other objects in it are left out by the callback.
        LONG box[4] = {};
        if (OpxBlbObjectAttr(r.set, 4, e.index, 0, box) < 0)
            return;
        const RECT clip {box[0], box[1], box[2], box[3]};
        RunDraw draw {d.window, dc, r.set, e.index};
        OpxBlbScanRuns(r.set, &RangeDrawProc, &clip, 0, 0, &draw);
        return;
    }
    const LONG n = OpxBlbGetOutlineEx(r.set, e.index, outline.data(), static_cast<LONG>(outline.size()));
    if (n <= 0)
        return;
    toWindow(d.window, outline.data(), static_cast<int>(n));
    // A one-point outline would be invisible as a polyline, so it becomes a cross. It reaches five
    // pixels to each side, the + 6 making up for the end point that LineTo leaves out.
    if (n == 1) {
        const POINT p = outline[0];
        MoveToEx(dc, p.x - 5, p.y, nullptr);
        LineTo(dc, p.x + 6, p.y);
        MoveToEx(dc, p.x, p.y - 5, nullptr);
        LineTo(dc, p.x, p.y + 6);
        return;
    }
    // Repeats the first point to close the polygon.
    outline[static_cast<size_t>(n)] = outline[0];
    Polyline(dc, outline.data(), static_cast<int>(n) + 1);
}

// The objects below, inside and above the interval on the image.
void drawHighlighting(RangeDialog& d, HDC dc)
{
    if (!anyTemporarySet(d) || !dc)
        return;
    std::vector<POINT> outline;
    try {
        // One buffer serves all objects, which saves an allocation per outline.
        outline.resize(32001);
    } catch (const std::bad_alloc&) {
        return;
    }
    HGDIOBJ black = GetStockObject(BLACK_PEN);
    HGDIOBJ previous = SelectObject(dc, black);
    for (int r = 0; r < kRanges; ++r) {
        const RangeValues& values = d.ranges[r];
        if (values.set <= 0)
            continue;
        HPEN colour = CreatePen(PS_SOLID, 1, d.colours[r]);
        for (const ValueEntry& e : values.entries) {
            if (!e.visible)
                continue;
            const bool inside = e.value >= d.lo && e.value <= d.hi;
            SelectObject(dc, inside ? static_cast<HGDIOBJ>(colour) : black);
            drawObject(d, dc, values, e, outline);
        }
        // A pen must not be deleted while it is selected into a device context, so the stock pen
        // goes back in first.
        SelectObject(dc, black);
        DeleteObject(colour);
    }
    SelectObject(dc, previous);
}

void redrawHighlighting(RangeDialog& d)
{
    if (!d.window || !IsWindow(d.window))
        return;
    HDC dc = GetDC(d.window);
    drawHighlighting(d, dc);
    if (dc)
        ReleaseDC(d.window, dc);
}

// ---- Fields and statistics -------------------------------------------------------------

void setLimits(RangeDialog& d)
{
    const double step = 0.1 * d.width;
    double low = -kFieldLimit, high = d.hi - step;
    SendDlgItemMessage(d.dialog, kMinimum, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&low));
    SendDlgItemMessage(d.dialog, kMinimum, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&high));
    low = d.lo + step;
    high = kFieldLimit;
    SendDlgItemMessage(d.dialog, kMaximum, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&high));
    SendDlgItemMessage(d.dialog, kMaximum, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&low));
}

// The fields, the four counts, then the highlighting.
void updateStatistics(RangeDialog& d, bool invalidateHistogram)
{
    setLimits(d);
    setNumber(d.dialog, kMinimum, d.lo);
    setNumber(d.dialog, kMaximum, d.hi);
    // Counts whole bins, both marker bins included, whereas the highlighting compares each value
    // with lo and hi.
    long in = 0;
    for (int k = std::max(d.lowBin, 0); k <= d.highBin && k < kBins; ++k)
        in += d.counts[k];
    SetDlgItemInt(d.dialog, kTotal, static_cast<UINT>(d.total), FALSE);
    SetDlgItemInt(d.dialog, kInRange, static_cast<UINT>(in), FALSE);
    SetDlgItemInt(d.dialog, kExcluded, static_cast<UINT>(d.total - in), FALSE);
    char percent[32] = {};
    ftoa(d.total > 0 ? in * 100.0 / d.total : 0.0, percent, FTOA_FORMAT(8, 0));
    SetDlgItemText(d.dialog, kPercent, (std::string(percent) + "%").c_str());
    redrawHighlighting(d);
    if (invalidateHistogram)
        InvalidateRect(d.dialog, nullptr, TRUE);
}

// ---- The graph ---------------------------------------------------------------------------

void createGraph(RangeDialog& d)
{
    GrGraph record {};
    GrGraphTemplate(&record);
    record.title.text[0] = '\0';
    record.type = GRT_HISTOGRAM;
    record.style = static_cast<uint16_t>(0x7A & ~GRS_BARCALLBACK);
    record.axis[GR_AXIS_X].mode = GRA_UNION;
    record.axis[GR_AXIS_Y].mode = GRA_UNION;
    d.graph = GrGraphCreate(&record);
    if (!d.graph)
        return;
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const bool light = GetRValue(window) >= 224 && GetGValue(window) >= 224 && GetBValue(window) >= 224;
    for (int i = 0; i < 2; ++i)
        d.plots[i] = pfx::MakePlot(d.graph, &RangeDataProc, [&d, i, light](GrPlot& p) {
            p.marker = 0;
            p.markerMode = GRM_NONE;
            p.autoX = 1;
            p.autoY = 1;
            // Tells the two plots apart in RangeDataProc, which reads this number back.
            p.userData[0] = i;
            // The whole histogram in a grey that stays visible on a light
            // window (the button face of today's desktops nearly is white).
            if (i == 0)
                p.name.colour = light ? GetSysColor(COLOR_BTNSHADOW) : 0xFFFFFFFF;
            else
                p.name.colour = d.colours[0];
        });
}

// The plots go before the graph they belong to. The handles are cleared, so a second call does
// nothing.
void destroyGraph(RangeDialog& d)
{
    for (HGRPLOT& p : d.plots) {
        if (p)
            GrPlotDestroy(p);
        p = nullptr;
    }
    if (d.graph)
        GrGraphDestroy(d.graph);
    d.graph = nullptr;
}

// ---- Dragging ----------------------------------------------------------------------------

// The marker a press at x would take, 0 for none.
int markerAt(const RangeDialog& d, int x)
{
    const int xl = markerX(d, std::max(d.lowBin, 0));
    const int xh = markerX(d, d.highBin);
    // Far enough apart, each marker has its own zone of five pixels to either side.
    if (xh - xl > 9) {
        if (std::abs(x - xl) <= 5)
            return 1;
        if (std::abs(x - xh) <= 5)
            return 2;
        return 0;
    }
    if (x < xl - 5 || x > xh + 5)
        return 0;
    // Markers that lie close together share one zone. Near the left edge the high one is taken, as
    // only it has room to move; near the right edge it is the low one. Elsewhere the midpoint
    // decides: with markers at 100 and 104, a press at 101 takes the low one and at 102 the high
    // one.
    if (xh - d.plotRect.left < 15)
        return 2;
    if (d.plotRect.right - xl < 15)
        return 1;
    return x < (xl + xh) / 2 ? 1 : 2;
}

// The inverse of markerX. In a plot 250 wide, 100 pixels from the left gives 199.6 and so bin 200.
// Positions outside the plot are clamped to the first or last bin.
int binAt(const RangeDialog& d, int x)
{
    const int w = d.plotRect.right - d.plotRect.left;
    if (w <= 0)
        return 0;
    const long bin = std::lround(static_cast<double>(x - d.plotRect.left) * kLastBin / w);
    return static_cast<int>(std::clamp<long>(bin, 0, kLastBin));
}

// Confines the pointer between the plot edge and the other marker. Setting this once per drag is
// enough, since the other marker stays still.
void clipCursor(const RangeDialog& d)
{
    RECT clip = d.plotRect;
    if (d.held == 1) {
        clip.right = markerX(d, d.highBin);
    } else {
        clip.left = markerX(d, std::max(d.lowBin, 0));
        // The right side of a clip rectangle is exclusive, so one more pixel is needed to reach
        // bin 499.
        clip.right = d.plotRect.right + 1;
    }
    clip.bottom += 5;
    ClientToScreenRect(d.dialog, &clip);
    ClipCursor(&clip);
}

// Without a held marker this only finds the one under the pointer and sets the cursor. During a
// drag it moves the marker, takes the new limit from the bin edge and updates the figures. With L
// = 30 and w = 0.14, bin 100 gives the limit 44.
void mouseMove(RangeDialog& d, int x, int y)
{
    if (!d.painted)
        return;
    if (!d.held) {
        d.hovering = y >= d.plotRect.top && y <= d.plotRect.bottom ? markerAt(d, x) : 0;
        if (d.hovering)
            SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        return;
    }
    SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
    int bin = binAt(d, x);
    if (d.held == 1) {
        // The markers stay at least one bin apart. As the high bin is at least 1, the low one does
        // not drop below 0 here.
        bin = std::min(bin, d.highBin - 1);
        if (bin == d.lowBin)
            return;
        const int old = d.lowBin;
        d.lowBin = bin;
        d.lo = d.lower + bin * d.width;
        redrawMarker(d, true, old);
    } else {
        bin = std::max(bin, std::max(d.lowBin, 0) + 1);
        if (bin == d.highBin)
            return;
        const int old = d.highBin;
        d.highBin = bin;
        d.hi = d.lower + bin * d.width;
        redrawMarker(d, false, old);
    }
    d.moved = true;
    updateStatistics(d, false);
}

void buttonDown(RangeDialog& d, int x, int y)
{
    if (!d.painted)
        return;
    // Brings hovering up to date for the place of the press, which may differ from that of the
    // last move message.
    mouseMove(d, x, y);
    if (!d.hovering)
        return;
    d.held = d.hovering;
    d.moved = false;
    // With the capture the dialog also gets the button release when the pointer is outside it.
    SetCapture(d.dialog);
    clipCursor(d);
}

// Ends the drag and undoes the capture and the cursor clipping. Only now is the graph painted
// again, so that plot 1 shows the new selection.
void buttonUp(RangeDialog& d)
{
    if (!d.held)
        return;
    d.held = 0;
    ClipCursor(nullptr);
    ReleaseCapture();
    if (d.moved)
        InvalidateRect(d.dialog, nullptr, TRUE);
    setLimits(d);
}

// ---- Commands ----------------------------------------------------------------------------

void autoRange(RangeDialog& d)
{
    const int32_t c = static_cast<int32_t>(0.2 * d.top);
    const int32_t h = static_cast<int32_t>(0.45 * d.top);
    int lo = 0;
    // The bound is tested first because the condition reads the next bin. The second loop stops at
    // lo + 1 and so does not read before bin 0.
    while (lo < kLastBin && (d.counts[lo] < c || (d.counts[lo] < h && d.counts[lo + 1] < c)))
        ++lo;
    int hi = kLastBin;
    while (hi > lo + 1 && (d.counts[hi] < c || (d.counts[hi] < h && d.counts[hi - 1] < c)))
        --hi;
    // If no bin qualifies, lo runs up to 499. hi is then held at 499 and lo steps back to 498,
    // which leaves a valid pair.
    if (hi <= lo)
        hi = std::min(lo + 1, kLastBin);
    if (lo >= hi)
        lo = hi - 1;
    d.lowBin = lo;
    d.highBin = hi;
    d.lo = d.lower + lo * d.width;
    d.hi = d.lower + hi * d.width;
}

// Keeps the number as entered instead of snapping it to a bin edge; only the marker goes to a bin.
// If both limits fall so close that the bins meet, the low marker is drawn one bin lower while lo
// keeps its value.
void fieldChanged(RangeDialog& d, int id)
{
    const double v = numberOf(d.dialog, id);
    (id == kMinimum ? d.lo : d.hi) = v;
    binsFromValues(d);
    if (d.lowBin >= d.highBin)
        d.lowBin = d.highBin - 1;
    updateStatistics(d, true);
}

void initDialog(RangeDialog& d)
{
    char title[256] = {};
    GetWindowText(d.dialog, title, sizeof title);
    SetWindowText(d.dialog, (std::string(title) + " - " + measName(d.id)).c_str());
    RestoreWindowPlacement(d.dialog, tool().app, kSettingsSection, "SelectRngWinPos");
    CheckDlgButton(d.dialog, kCumulative, d.cumulative ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(d.dialog, kFilled, d.displayFilled ? BST_CHECKED : BST_UNCHECKED);
    const double step = 0.1 * d.width;
    for (int id : {kMinimum, kMaximum})
        SendDlgItemMessage(d.dialog, id, KSM_SETSTEP, 0, reinterpret_cast<LPARAM>(&step));
    createGraph(d);
    updateStatistics(d, false);
}

void command(RangeDialog& d, int id, int code)
{
    switch (id) {
    case IDOK:
    case IDCANCEL:
        EndDialog(d.dialog, id == IDOK ? 1 : 0);
        return;
    case kMinimum:
    case kMaximum:
        // Reacts when a spin or an edit is finished and ignores the field's other notifications.
        if (code == KSN_SPINRELEASED || code == KSN_EDITEND)
            fieldChanged(d, id);
        return;
    case kAuto:
        autoRange(d);
        updateStatistics(d, true);
        return;
    case kReset:
        d.lo = d.initialLo;
        d.hi = d.initialHi;
        binsFromValues(d);
        updateStatistics(d, true);
        return;
    case kFilled:
        d.displayFilled = IsDlgButtonChecked(d.dialog, kFilled) == BST_CHECKED ? 1 : 0;
        // Outlines and filled runs cover different pixels, so the image must be painted afresh to
        // get rid of the old kind.
        if (d.window)
            InvalidateRect(d.window, nullptr, TRUE);
        return;
    case kCumulative:
        d.cumulative = IsDlgButtonChecked(d.dialog, kCumulative) == BST_CHECKED ? 1 : 0;
        // The other filters now count or no longer count, so the values and the axis change. lo
        // and hi stay, but the marker bins and the fields' step depend on the axis and are set
        // again. If collecting fails, the dialog ends as if cancelled.
        if (!collect(d)) {
            EndDialog(d.dialog, 0);
            return;
        }
        binsFromValues(d);
        const double step = 0.1 * d.width;
        for (int field : {kMinimum, kMaximum})
            SendDlgItemMessage(d.dialog, field, KSM_SETSTEP, 0, reinterpret_cast<LPARAM>(&step));
        if (d.window)
            InvalidateRect(d.window, nullptr, TRUE);
        updateStatistics(d, true);
        return;
    }
}

} // namespace

// Returns 1 and writes lo, hi and the two display options back only after OK. In all other cases
// it returns 0 and leaves them as they were. Only one dialog can run at a time. The values are
// collected before the dialog opens, so a failure or a refusal at the question shows no dialog.
int RunFilterRangeDialog(HWND owner, CountState& record, int id, float& lo, float& hi)
{
    if (id < 0 || id >= kMeas || running())
        return 0;
    HWND window = activeWindow();
    const CORIMG image = activeImage();
    if (!window || image < 0 || !hasValidSet(&record))
        return 0;
    RangeDialog d;
    d.owner = owner;
    d.window = window;
    d.image = image;
    d.record = &record;
    d.id = id;
    d.cumulative = record.cumulative ? 1 : 0;
    d.displayFilled = record.displayFilled ? 1 : 0;
    if (!collect(d))
        return 0;
    const long visible = visibleCount(d);
    // 500 visible objects pass without a question, 501 ask. A running macro gets no question and
    // the call is given up.
    if (visible > 500) {
        char question[1024] = {};
        std::snprintf(question, sizeof question, text(20304).c_str(), visible);
        if (macroRunning() || MessageBox(owner, question, text(20305).c_str(), MB_OKCANCEL) != IDOK) {
            freeValues(d);
            return 0;
        }
    }
    d.lo = d.initialLo = lo;
    d.hi = d.initialHi = hi;
    binsFromValues(d);
    for (int r = 0; r < kRanges; ++r)
        d.colours[r] = rangeColour(record.ranges[r]);

    Tool& t = tool();
    HWND app = t.app;
    HWND main = t.mainWindow;
    // The former states are noted so that a window that was already disabled or hidden stays so
    // afterwards.
    const bool appEnabled = app && IsWindowEnabled(app);
    const bool mainEnabled = main && IsWindowEnabled(main);
    const bool ownerShown = owner && IsWindowVisible(owner);
    if (ownerShown)
        ShowWindow(owner, SW_HIDE);
    if (app)
        EnableWindow(app, FALSE);
    if (main)
        EnableWindow(main, FALSE);
    // Must be set before the dialog is created, since its initialisation compares against this
    // pointer and the graph callback reads it.
    running() = &d;
    t.previewPainting = true;
    const INT_PTR result = DialogBoxParam(vtsysModuleFromAddress(&kTemplate), MAKEINTRESOURCE(kDialogId), owner,
        dlgSelectRange, reinterpret_cast<LPARAM>(&d));
    t.previewPainting = false;
    // Cleared before the graph and the sets are freed, so that a late callback or preview paint
    // finds no dialog.
    running() = nullptr;
    // The window may have been destroyed while the dialog ran, hence the IsWindow test.
    if (main && mainEnabled && IsWindow(main))
        EnableWindow(main, TRUE);
    if (app && appEnabled)
        EnableWindow(app, TRUE);
    if (ownerShown)
        ShowWindow(owner, SW_SHOW);
    // Removes the highlighting from the image.
    if (IsWindow(window))
        InvalidateRect(window, nullptr, TRUE);
    destroyGraph(d);
    freeValues(d);
    if (result != 1)
        return 0;
    lo = static_cast<float>(d.lo);
    hi = static_cast<float>(d.hi);
    record.cumulative = d.cumulative;
    record.displayFilled = d.displayFilled;
    return 1;
}

// Draws the highlighting again over the image window of the running dialog. For another window, or
// with no dialog running, it does nothing.
void PaintRangePreview(HWND window)
{
    RangeDialog* d = running();
    if (!d || window != d->window)
        return;
    HDC dc = GetDC(window);
    drawHighlighting(*d, dc);
    if (dc)
        ReleaseDC(window, dc);
}

} // namespace blob

using namespace blob;

PFX_EXPORT(INT_PTR, dlgSelectRange, (HWND dialog, UINT message, WPARAM wParam, LPARAM lParam),
    (dialog, message, wParam, lParam), FALSE)
{
    if (message == WM_INITDIALOG) {
        auto* d = reinterpret_cast<RangeDialog*>(lParam);
        // Accepts only the state that RunFilterRangeDialog has just registered.
        if (!d || d != running()) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        d->dialog = dialog;
        initDialog(*d);
        return TRUE;
    }
    auto* d = reinterpret_cast<RangeDialog*>(GetWindowLongPtr(dialog, DWLP_USER));
    // Some messages arrive before WM_INITDIALOG, when no pointer has been stored yet.
    if (!d)
        return FALSE;
    switch (message) {
    case WM_PAINT:
        paintDialog(*d);
        return TRUE;
    case WM_MOUSEMOVE:
        // The signed macros matter: during a capture, coordinates can be negative.
        mouseMove(*d, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return TRUE;
    case WM_LBUTTONDOWN:
        buttonDown(*d, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return TRUE;
    case WM_LBUTTONUP:
        buttonUp(*d);
        return TRUE;
    case WM_COMMAND:
        command(*d, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    case WM_DESTROY:
        // The dialog can close in the middle of a drag, for instance by the Esc key. The pointer
        // would otherwise stay confined to the plot.
        if (d->held) {
            ClipCursor(nullptr);
            ReleaseCapture();
        }
        SaveWindowPlacement(dialog, tool().app, kSettingsSection, "SelectRngWinPos");
        return FALSE;
    default:
        return FALSE;
    }
}

// The histogram's plots: plot 0 all 500 bins, plot 1 the bins between the
// markers.
PFX_EXPORT(LONG, RangeDataProc, (LONG code, HGRPLOT plot, GrPlotRequest* r), (code, plot, r), 0)
{
    RangeDialog* d = running();
    if (!d || !r || (code != GRQ_RANGE && code != GRQ_DATA))
        return 0;
    int32_t which = 0;
    GrPlotControl(plot, GRP_USERDATA, 0, 0, &which);
    // Plot 1 uses the same arrays from the low marker on. Bins 100 to 150 give 51 values starting
    // at byte 400, as both arrays have 4-byte elements.
    const int first = which == 1 ? std::max(d->lowBin, 0) : 0;
    const int count = which == 1 ? d->highBin - first + 1 : kBins;
    r->count = static_cast<int16_t>(count);
    r->countHigh = 0;
    // Both plots report the full axis, so the selected part lies exactly over the whole histogram.
    r->xMin = d->lower;
    r->xMax = d->upper;
    r->yMin = 0;
    r->yMax = d->top;
    r->y2Min = 0;
    r->y2Max = 0;
    // Passes pointers into the dialog state, so the graph has to be destroyed before that state
    // goes out of scope.
    r->x = {GR_FLOAT, d->centres, static_cast<uint16_t>(4 * first), 4, 0, 0};
    r->y = {GR_SHORT, d->counts, static_cast<uint16_t>(4 * first), 4, 0, 0};
    return 0;
}

PFX_EXPORT(int, RangeDrawProc, (LONG xStart, LONG xEnd, LONG row, void* user), (xStart, xEnd, row, user), 1)
{
    auto* draw = static_cast<RunDraw*>(user);
    if (!draw || !draw->dc)
        return 1;
    // The first pixel of the run decides for the whole run whether it belongs to the wanted
    // object.
    if (draw->set > 0 && OpxBlbObjectAtPoint(draw->set, xStart, row) != draw->object)
        return 1;
    POINT p[2] = {{xStart, row}, {xEnd, row}};
    toWindow(draw->window, p, 2);
    MoveToEx(draw->dc, p[0].x, p[0].y, nullptr);
    // One pixel further, because LineTo does not draw its end point. A run of a single pixel would
    // otherwise stay invisible.
    LineTo(draw->dc, p[1].x + 1, p[1].y);
    return 1;
}
