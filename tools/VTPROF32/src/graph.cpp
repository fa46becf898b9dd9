// The profile's graph: one live and one frozen curve per channel, read by
// the graph library through ProfileDataProc from the record's values, the
// names of the colour models, the channel order (the channel button and
// the order dialog), the range cursors' marks and their dragging, and the
// graph's ways out (clipboard, report picture, printer).
//
// The graph library keeps the curves in a plot list; the statistics
// channel is the channel of the third curve there (StatsChannel reads it
// from ProfileRecord::plotOrder), so every change of the list is copied
// into plotOrder at once.
#include "prof.h"

#include "kspfx/export.h"
#include "ksgrid_grid.h"
#include "graphwin/graph.h"
#include "graphwin/orderdlg.h"
#include "ksgrph32.h"
#include "kspfx/fieldtext.h"
#include "opxcal.h"
#include "vtutil/errors.h"
#include "vtutil/placement.h"

#include <vtsys/winbase.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Draws a measured line profile as curves or as a grid in the same dialog control, with
// w.tableShown choosing between them. CreateProfileGraph must run first: it stores the graph and
// curve ids in w.graph, where a zero id means "not there" to the other functions. The curves hold
// no samples; ProfileDataProc finds the window's record for each request and fillRequest points
// the library at the record's arrays. Table output goes another way, from unitsOf through
// tableTitles and fillCells. Cursor dragging changes the record's sample indices, then the range
// statistics, then the panel.
VT_EXPORT LONG WINAPI ProfileDataProc(LONG code, HGRPLOT curve, GrPlotRequest* out);

namespace vtprof {

namespace {

// A COLORREF is laid out as 0x00BBGGRR, so red is the low byte: 0x0000FF is red and 0xFFFF00 is
// cyan.
constexpr COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
constexpr COLORREF kMagenta = 0xFF00FF, kDarkGreen = 0x008000, kCyan = 0xFFFF00;
// A curve's user value is its channel number plus this bit for a frozen curve: 0x8001 is frozen
// channel 1. fillRequest takes it apart again with the mask 0x7FFF.
constexpr int32_t kFrozenBit = 0x8000;
// Bit 0 of a frozen curve's line style: its line is dashed.
constexpr uint16_t kFrozenStyle = 0x0001;
// The plot list is read no further than this (the graph has six curves).
constexpr size_t kMostCurves = 64;

// Curve names of colour models 1 to 4: live 0, 1, 2, frozen 0, 1, 2.
constexpr int kCurveNames[4][6] = {
    {10110, 10111, 10112, 10001, 10002, 10003},
    {10113, 10114, 10115, 10064, 10065, 10066},
    {10113, 10114, 10118, 10064, 10065, 10067},
    {10061, 10062, 10063, 10068, 10069, 10070},
};

using graphwin::CurveName;
using graphwin::CurveUserValue;
using graphwin::IdOf;
using graphwin::PlotOf;

HGRGRAPH graphOf(const ProfileWindow& w)
{
    return graphwin::GraphOf(w.graph.graph);
}

void say(const char* what)
{
    std::fprintf(stderr, "Vistrel Prime: line profile: %s\n", what);
}

// The curves of the plot list, head first.
std::vector<HGRPLOT> plotList(const ProfileWindow& w)
{
    return graphwin::PlotList(graphOf(w), kMostCurves);
}

// Without a graph there is no list to read, so plotOrder keeps what it last held.
void syncPlotOrder(ProfileWindow& w)
{
    if (w.graph.graph)
        w.profile.plotOrder = CurvePlotOrder(w);
}

// The image's spatial calibration when it is switched on and the image
// has one; its unit and pixel sizes.
struct Units {
    bool spatial = false;
    std::string distanceUnit;
    double sx = 1, sy = 1;
    std::string valueUnit;
};

// Starts from the default names and pixel sizes of 1 and replaces each one only when a calibration
// supplies it, so callers can multiply by sx and sy without testing u.spatial. A negative image
// number leaves all the defaults in place.
Units unitsOf(const ProfileRecord& r)
{
    Units u;
    u.distanceUnit = ProfileString(10008);
    u.valueUnit = ProfileString(10044);
    if (r.image < 0)
        return u;
    if (r.spatialCalibration)
        if (OPXCAL cal = OpxCalGetSpatial(r.image)) {
            char unit[OPXCAL_TEXT_SIZE] = {};
            u.spatial = true;
            if (OpxCalSpatialAttr(cal, OPXCAL_SP_UNIT, 0, 0, unit) == 0)
                u.distanceUnit = unit;
            double size = 0;
            // Only a positive size is taken: a zero would collapse all positions of that axis to
            // 0. Attribute index 0 is the x size, index 1 the y size.
            if (OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, 0, 0, &size) == 0 && size > 0)
                u.sx = size;
            if (OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, 1, 0, &size) == 0 && size > 0)
                u.sy = size;
        }
    if (r.intensityCalibration)
        if (OPXCAL cal = OpxCalGetIntensity(r.image)) {
            char unit[OPXCAL_TEXT_SIZE] = {};
            if (OpxCalIntensityAttr(cal, OPXCAL_IN_UNIT, 0, 0, unit) == 0 && unit[0])
                u.valueUnit = unit;
        }
    return u;
}

// Widths as the interface's narrow character set counts them: ASCII and
// half-width katakana one column, every other character two.
int columnsOf(const std::string& s, size_t from, size_t& length)
{
    const auto c = static_cast<unsigned char>(s[from]);
    // The lead byte of a UTF-8 character gives its length in bytes. The clamp on the next line
    // keeps a character cut off at the end of the string from carrying the callers' position past
    // that end.
    length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    length = std::min(length, s.size() - from);
    if (length == 1)
        return 1;
    if (length == 3 && c == 0xEF) {
        // U+FF61 ... U+FF9F, the half-width katakana: EF BD A1 ... EF BE 9F.
        const auto c1 = static_cast<unsigned char>(s[from + 1]), c2 = static_cast<unsigned char>(s[from + 2]);
        // For example ﾌ is EF BE 8C and counts one column, while 距 is E8 B7 9D, fails the EF test
        // and counts two. Both are three bytes long, so the byte count alone cannot tell them
        // apart.
        if ((c1 == 0xBD && c2 >= 0xA1) || c1 == 0xBE)
            return 1;
    }
    return 2;
}

// `s` cut to at most `columns` columns, on a character's boundary.
std::string cutTo(const std::string& s, int columns)
{
    int used = 0;
    size_t at = 0;
    while (at < s.size()) {
        size_t length = 0;
        const int w = columnsOf(s, at, length);
        // A two-column character that would straddle the limit is left out whole, so the result
        // can be one column short. Cutting five full-width characters to 9 columns keeps four of
        // them, 8 columns.
        if (used + w > columns)
            break;
        used += w;
        at += length;
    }
    return s.substr(0, at);
}

// `s` right-aligned in `columns` columns, as "%10s" aligns it.
std::string padTo(const std::string& s, int columns)
{
    // printf's own "%10s" counts bytes and would pad a three-byte katakana too little, hence the
    // count in columns. Text already wider than the field comes back whole and without blanks.
    int used = 0;
    for (size_t at = 0; at < s.size();) {
        size_t length = 0;
        used += columnsOf(s, at, length);
        at += length;
    }
    return std::string(static_cast<size_t>(std::max(0, columns - used)), ' ') + s;
}

// Three position columns plus one value column, or three with a colour profile. fillCells, the
// cell allocation and the grid's description must agree on this number, so each takes it from
// here.
int tableColumns(const ProfileRecord& r)
{
    return r.channels >= 3 ? 6 : 4;
}

// The cells row after row: x, y (times the pixel sizes), the distance and
// the values of each channel.
void fillCells(const ProfileRecord& r, const Units& u, float* out)
{
    // The caller must provide room for sampleCount x tableColumns floats at `out`; nothing here
    // checks it. With no samples nothing is written.
    const auto n = static_cast<size_t>(std::max(0, r.sampleCount));
    const int columns = tableColumns(r);
    const int channels = columns - 3;
    // An array shorter than the sample count yields 0 in its whole column, not a mixture of real
    // values and zeros. The index test also covers the later channels of `values`, whose length is
    // compared with one channel only.
    const auto at = [n](const CoreArray& a, size_t i) { return i < a.size() && a.size() >= n ? a[i] : 0.0; };
    for (size_t i = 0; i < n; ++i) {
        float* row = out + i * static_cast<size_t>(columns);
        row[0] = static_cast<float>(at(r.xPositions, i) * u.sx);
        row[1] = static_cast<float>(at(r.yPositions, i) * u.sy);
        row[2] = static_cast<float>(at(r.distances, i));
        // The values lie channel after channel, not interleaved: with 100 samples, sample 5 of
        // channel 2 is element 2 x 100 + 5 = 205.
        for (int c = 0; c < channels; ++c)
            row[3 + c] = static_cast<float>(at(r.values, static_cast<size_t>(c) * n + i));
    }
}

// The titles must stay in the column order of fillCells and number exactly tableColumns, since the
// grid is given only a pointer to them.
std::vector<std::string> tableTitles(const ProfileRecord& r, const Units& u)
{
    std::vector<std::string> t;
    const auto unitTitle
        = [](const char* name, const std::string& unit) { return std::string(name) + "(" + unit + ")"; };
    t.push_back(unitTitle(ProfileString(103), u.distanceUnit));
    t.push_back(unitTitle(ProfileString(104), u.distanceUnit));
    t.push_back(u.spatial ? unitTitle(ProfileString(10043), u.distanceUnit) : std::string(ProfileString(10047)));
    if (r.channels >= 3) {
        // With a channel name of at most 10 columns the title is at most 10 + 8 and two brackets,
        // 20 columns. The name is only padded, not cut, so a longer one widens the title.
        const std::string unit = cutTo(u.valueUnit, 8);
        for (int c = 0; c < 3; ++c)
            t.push_back(padTo(ChannelName(r.colourModel, c), 10) + "(" + unit + ")");
    } else {
        t.push_back(cutTo(u.valueUnit, 18));
    }
    return t;
}

HWND graphControl(const ProfileWindow& w)
{
    return w.view.dialog ? GetDlgItem(w.view.dialog, kGraphControl) : nullptr;
}

RECT pictureRect(const ProfileWindow& w)
{
    return graphwin::PictureRect(graphControl(w));
}

// The mark position of the cursor formula without the odd/even step:
// left + round(width x index / (N - 1)).
int markPosition(const RECT& plot, int index, int count)
{
    // A single sample has no interval to spread over the width, and count - 1 would be a division
    // by zero below.
    if (count <= 1)
        return plot.left;
    // With left 50, width 300 and 101 samples, index 25 lies at 50 + 300 x 25 / 100 = 125. The
    // first sample falls on plot.left and the last on plot.right.
    return plot.left
        + static_cast<int>(
            std::trunc(static_cast<double>(plot.right - plot.left) * index / static_cast<double>(count - 1) + 0.5));
}

// Gives a reference into the record, so that RangeCursors::moveTo can write through it. Any cursor
// number other than 0 means the second cursor.
int& cursorIndex(ProfileWindow& w, int cursor)
{
    return cursor == 0 ? w.profile.cursorX1 : w.profile.cursorX2;
}

// Answers one request for one curve. The data sources point straight into the record's arrays and
// nothing is copied here, so the pointers are good only until those arrays are resized or
// replaced.
void fillRequest(const ProfileWindow& w, LONG code, int32_t user, GrPlotRequest& out)
{
    const ProfileRecord& r = w.profile;
    const bool frozen = (user & kFrozenBit) != 0;
    const int channel = user & 0x7FFF;
    const CoreArray& values = frozen ? r.frozenValues : r.values;
    size_t n = static_cast<size_t>(std::max(0, r.sampleCount));
    // If an array is too short the curve is reported as empty instead of being read past its end.
    // With 200 samples, channel 2 needs 600 values; a frozen set that was never filled fails here
    // too.
    if (channel >= r.channels || values.size() < (static_cast<size_t>(channel) + 1) * n || r.distances.size() < n)
        n = 0;
    const double* ys = n ? values.data() + static_cast<size_t>(channel) * n : nullptr;
    // NaN and infinite samples are skipped so that one bad sample cannot spoil the axis. When no
    // finite sample is found, lo is still above hi and the range becomes 0 to 0.
    const auto range = [](const double* v, size_t count, double& lo, double& hi) {
        lo = HUGE_VAL;
        hi = -HUGE_VAL;
        for (size_t i = 0; i < count; ++i)
            if (std::isfinite(v[i])) {
                lo = std::min(lo, v[i]);
                hi = std::max(hi, v[i]);
            }
        if (lo > hi)
            lo = hi = 0;
    };
    // The count travels in two 16-bit halves: 70000 samples give 4464 here and 1 in countHigh. The
    // low half sits in a signed field, so 40000 appears as -25536 with its bits intact.
    out.count = static_cast<int16_t>(n & 0xFFFF);
    out.countHigh = static_cast<uint16_t>(n >> 16);
    range(r.distances.data(), n, out.xMin, out.xMax);
    if (w.fullScale) {
        out.yMin = r.valueLow;
        out.yMax = r.valueHigh;
    } else {
        range(ys, n, out.yMin, out.yMax);
    }
    out.y2Min = out.y2Max = 0;
    out.x = out.y = out.y2 = GrDataSource {};
    // Counts and ranges are filled in for any request code, the sample pointers for GRQ_DATA
    // alone. An empty curve keeps the cleared sources set just above.
    if (code == GRQ_DATA && n) {
        out.x = GrDataSource {GR_DOUBLE, r.distances.data(), 0, 8, 0, 0};
        out.y = GrDataSource {GR_DOUBLE, ys, 0, 8, 0, 0};
    }
}

void setDistanceTitle(ProfileWindow& w)
{
    const HGRGRAPH g = graphOf(w);
    // The label is read first and only its text replaced, so whatever else the block holds is
    // written back unchanged. If the read fails, the old title stays.
    GrText block {};
    if (GrGraphControl(g, GRC_XLABEL, 0, 0, &block) != GRE_OK)
        return;
    const Units u = unitsOf(w.profile);
    const std::string unit = u.spatial ? u.distanceUnit : std::string(ProfileString(10011));
    char title[sizeof block.text];
    // String 10130 is itself the format, so a translation of it must keep exactly one %s and no
    // other conversion.
    std::snprintf(title, sizeof title, ProfileString(10130), unit.c_str());
    pfx::copyField(block.text, sizeof block.text, title);
    GrGraphControl(g, GRC_XLABEL | GRC_SET, 0, 0, &block);
}

} // namespace

const char* const kTableNoMemory = "メモリが足りないため、データ表を表示できません";

const char* ChannelName(int model, int channel)
{
    // The names are stored three to a model: model 2, channel 1 is string 10110 + 3 + 1 = 10114.
    // Numbers out of range are clamped to the nearest model and channel. Curve names come from
    // kCurveNames instead and can differ: for model 3, channel 0 it is 10116 here and 10113 there.
    const int m = std::clamp(model, 1, 4);
    return ProfileString(10110 + 3 * (m - 1) + std::clamp(channel, 0, 2));
}

// Makes all the curves or leaves no graph at all, and returns true at once if a graph exists. The
// graph is given the address of w, by which the data callback gets back to the record, so w must
// not move while the graph lives.
bool CreateProfileGraph(ProfileWindow& w)
{
    if (w.graph.graph)
        return true;
    const HGRGRAPH g = graphwin::CreateGraph(
        &w, ProfileString(10010), ProfileString(10011), ProfileString(10115), ProfileString(10005));
    if (!g) {
        say("the graph cannot be made (no memory)");
        return false;
    }
    // Stored before the curves are added, because DestroyProfileGraph on failure and
    // setDistanceTitle and syncPlotOrder on success find the graph through this field.
    w.graph.graph = IdOf(g);
    const bool colour = w.profile.channels >= 3;
    const int curves = colour ? 3 : 1;
    constexpr COLORREF kLive[3] = {kRed, kGreen, kBlue};
    // With three channels blue already belongs to live channel 2, so the first frozen curve is
    // magenta; a single-channel profile can set blue against its red live curve.
    const COLORREF frozenColours[3] = {colour ? kMagenta : kBlue, kDarkGreen, kCyan};
    GrPlot templates[3] {};
    bool made = true;
    for (int c = 0; c < curves && made; ++c) {
        // AddCurve also fills templates[c], from which the second loop makes the frozen curve, so
        // the live curves have to come first. The names are those of model 1 until NameCurves
        // replaces them below.
        const HGRPLOT p = graphwin::AddCurve(g, ProfileString(kCurveNames[0][c]), kLive[c], c,
            w.channelShown[static_cast<size_t>(c)], &ProfileDataProc, &templates[c]);
        if (!p) {
            made = false;
            break;
        }
        w.graph.live[static_cast<size_t>(c)] = IdOf(p);
    }
    for (int c = 0; c < curves && made; ++c) {
        GrPlot rec = templates[c];
        pfx::copyField(rec.name.text, sizeof rec.name.text, ProfileString(kCurveNames[0][3 + c]));
        rec.name.colour = frozenColours[c];
        rec.lineStyle = static_cast<uint16_t>(rec.lineStyle | kFrozenStyle);
        rec.userData[0] = kFrozenBit + c;
        // Hidden, and out of the axes' ranges too: a hidden curve of
        // zeros would otherwise stretch the value axis down to 0.
        rec.visible = 0;
        rec.enabled = 0;
        const HGRPLOT p = graphwin::AddCurveFrom(g, rec, &ProfileDataProc);
        if (!p) {
            made = false;
            break;
        }
        w.graph.frozen[static_cast<size_t>(c)] = IdOf(p);
    }
    // Some curves may exist already. Destroying the graph also clears their ids, so a later call
    // starts afresh instead of taking a half-made graph for a finished one.
    if (!made) {
        say("the graph's curves cannot be made (no memory)");
        DestroyProfileGraph(w);
        return false;
    }
    setDistanceTitle(w);
    GrGraphControl(g, GRC_LABELFRACTION | GRC_SET, GR_AXIS_X, w.profile.spatialCalibration ? 1 : 0, nullptr);
    GrGraphControl(g, GRC_LABELFRACTION | GRC_SET, GR_AXIS_Y, w.profile.intensityCalibration ? 1 : 0, nullptr);
    // Comes after both loops since it renames through the stored ids. With a model outside 1 to 4
    // it does nothing, and the names of model 1 given above remain.
    NameCurves(w);
    // The frozen curves were made hidden, so a graph built while the freeze is on has to show them
    // now.
    if (w.profile.freezeOn)
        SetFrozenCurvesShown(w, true);
    syncPlotOrder(w);
    return true;
}

// Works on a missing or half-built graph as well. Hover and drag state go with it, but
// channelShown is kept: the next CreateProfileGraph reads it, so a channel the user has hidden
// stays hidden.
void DestroyProfileGraph(ProfileWindow& w)
{
    if (w.graph.graph)
        GrGraphDestroy(graphOf(w));
    w.graph.graph = 0;
    w.graph.live = {};
    w.graph.frozen = {};
    w.graph.hovered = 0;
    w.graph.dragging = false;
}

bool HasProfileGraph(const ProfileWindow& w)
{
    return w.graph.graph != 0;
}

// The names also serve as keys: the order dialog finds curves by them, and a frozen curve by its
// live name followed by string 10060. A new row in kCurveNames must keep that pairing or the
// frozen curve is not moved.
void NameCurves(ProfileWindow& w)
{
    const int m = w.profile.colourModel;
    if (!w.graph.graph || m < 1 || m > 4)
        return;
    for (size_t c = 0; c < 3; ++c) {
        if (w.graph.live[c])
            graphwin::SetCurveName(w.graph.live[c], ProfileString(kCurveNames[m - 1][c]));
        if (w.graph.frozen[c])
            graphwin::SetCurveName(w.graph.frozen[c], ProfileString(kCurveNames[m - 1][3 + c]));
    }
}

std::string LiveCurveName(const ProfileWindow& w, int channel)
{
    return graphwin::ChannelCurveName(w.graph.live, channel);
}

bool LiveCurveShown(const ProfileWindow& w, int channel)
{
    return graphwin::ChannelCurveShown(w.channelShown, channel);
}

void SetLiveCurveShown(ProfileWindow& w, int channel, bool shown)
{
    graphwin::ShowChannelCurve(w.channelShown, w.graph.live, channel, shown);
}

void SetFrozenCurvesShown(ProfileWindow& w, bool shown)
{
    for (const uint32_t curve : w.graph.frozen)
        if (curve) {
            graphwin::ShowCurve(curve, shown);
            // Enabled follows visible, so a frozen curve counts in the axis ranges only while it
            // is shown.
            GrPlotControl(PlotOf(curve), GRP_ENABLED | GRC_SET, shown ? 1 : 0, 0, nullptr);
        }
}

// Set the record's spatialCalibration before calling this for the x axis: setDistanceTitle takes
// the unit from the record, not from `on`. The y axis changes only its label setting here; its
// title is left alone.
void SetCalibratedAxis(ProfileWindow& w, int axis, bool on)
{
    if (!w.graph.graph || axis < 0 || axis > 1)
        return;
    GrGraphControl(graphOf(w), GRC_LABELFRACTION | GRC_SET, axis, on ? 1 : 0, nullptr);
    if (axis == GR_AXIS_X)
        setDistanceTitle(w);
}

void RotateCurves(ProfileWindow& w)
{
    if (graphwin::RotateCurves(graphOf(w), kMostCurves))
        syncPlotOrder(w);
}

std::vector<int> CurvePlotOrder(const ProfileWindow& w)
{
    return graphwin::PlotOrder(graphOf(w), kMostCurves);
}

// ---- Cursors ----------------------------------------------------------------------------------

RECT ProfilePlotRect(const ProfileWindow& w)
{
    return graphwin::PlotRect(w.graph.graph);
}

int CursorMarkX(const RECT& plot, int index, int count, int cursor)
{
    // Cursor 0 gets an odd column and cursor 1 the even one below it: position 125 gives 125 and
    // 124. With both on the same sample the vertical lines fall at 124 and 127 and at 123 and 126,
    // so they never coincide and cancel out under XOR.
    const int x = markPosition(plot, index, count) & ~1;
    return cursor == 0 ? x | 1 : x;
}

void DrawCursorMark(ProfileWindow& w, HDC dc, int cursor)
{
    const RECT plot = ProfilePlotRect(w);
    if (!dc || w.profile.sampleCount < 1 || plot.right <= plot.left)
        return;
    const int x = CursorMarkX(plot, cursorIndex(w, cursor), w.profile.sampleCount, cursor);
    HPEN pen = CreatePen(PS_SOLID, 1, kMagenta);
    if (!pen)
        return;
    // In XOR mode drawing the same mark a second time removes it. A mark must therefore be erased
    // with the same plot rectangle and index it was drawn with, before either changes.
    const int oldMode = SetROP2(dc, R2_XORPEN);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The uprights stand at x - 1 and x + 2 and reach below the plot. The bar on top tells the
    // cursors apart: it runs from x - 6 to x + 6 for cursor 0 and only to x + 1 for cursor 1, as
    // LineTo leaves out its end point.
    MoveToEx(dc, x - 1, plot.top, nullptr);
    LineTo(dc, x - 1, plot.bottom + 5);
    MoveToEx(dc, x + 2, plot.top, nullptr);
    LineTo(dc, x + 2, plot.bottom + 5);
    MoveToEx(dc, x - 6, plot.top, nullptr);
    LineTo(dc, cursor == 0 ? x + 7 : x + 2, plot.top);
    // The old pen goes back first because GDI does not properly delete a pen that is still
    // selected into a device context.
    SelectObject(dc, oldPen);
    SetROP2(dc, oldMode);
    DeleteObject(pen);
}

namespace {

// The range cursors X1 and X2 on the samples, for the mouse.
struct RangeCursors {
    // Built anew for each mouse message and holding only a reference to the window; what must last
    // from one message to the next, such as a drag in progress, is kept in w.graph.
    ProfileWindow& w;
    RECT plot;
    int n;

    bool hoverable() const { return true; }
    // Relative to the left edge of the plot and without the odd/even step, the same scale on which
    // moveTo takes its x.
    int markX(int j) const { return markPosition(plot, cursorIndex(w, j), n) - plot.left; }
    void draw(HDC dc, int j) { DrawCursorMark(w, dc, j); }
    void moveTo(int j, int x)
    {
        // The inverse of markPosition: with width 300 and 101 samples, x = 76 gives 25.33 and so
        // sample 25. The clamp holds the cursor on the first or last sample when the mouse is
        // dragged beyond the plot.
        const double at = static_cast<double>(x) * (n - 1) / static_cast<double>(plot.right - plot.left);
        cursorIndex(w, j) = static_cast<int>(std::clamp(std::trunc(at + 0.5), 0.0, static_cast<double>(n - 1)));
    }
    void moved()
    {
        // The statistics are computed before the panel is updated, so that it has the numbers of
        // the new cursor position.
        ComputeRangeStats(w.profile, StatsChannel(w.profile), w.profile.rangeStats);
        UpdateStatsPanel(w);
    }
    void grabbed(int j) { InvalidateRangeCursors(w, j == 0 ? 1 : 2); }
    void released() { DrawRangeCursors(w); }
};

} // namespace

int GraphCursorMouse(ProfileWindow& w, UINT message, POINT client)
{
    if (!w.graph.graph || w.tableShown || w.displayMode != 2 || !w.view.dialog)
        return 0;
    HWND control = graphControl(w);
    const RECT plot = ProfilePlotRect(w);
    const int n = w.profile.sampleCount;
    // These tests protect RangeCursors: moveTo divides by the plot's width, and its clamp needs n
    // - 1 to be at least 0.
    if (!control || n < 1 || plot.right <= plot.left)
        return 0;
    RangeCursors cursors {w, plot, n};
    return graphwin::CursorMouse(w.view.dialog, control, plot, w.graph, message, client, cursors);
}

bool GraphCursorHovered(const ProfileWindow& w)
{
    // A drag counts as hovering even when the pointer has run ahead of the mark or left the plot.
    return w.graph.hovered != 0 || w.graph.dragging;
}

// ---- Painting and the ways out ----------------------------------------------------------------

void PaintProfileGraph(ProfileWindow& w, HDC dc, const RECT& rect)
{
    if (!dc)
        return;
    // In table mode nothing is painted here except the message of a failed table; the graph may
    // still exist but must not be drawn over the grid.
    if (w.tableShown) {
        if (w.graph.tableFailed) {
            RECT r = rect;
            FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            SetBkMode(dc, TRANSPARENT);
            DrawText(dc, kTableNoMemory, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        return;
    }
    if (!w.graph.graph) {
        // A free-form path not drawn yet: an empty, framed area.
        graphwin::PaintEmptyArea(dc, rect);
        return;
    }
    GrGraphPaint(graphOf(w), dc, &rect, nullptr, 1);
    // The marks come after the graph, since XOR needs the finished picture beneath them.
    if (w.displayMode == 2) {
        DrawCursorMark(w, dc, 0);
        DrawCursorMark(w, dc, 1);
    }
}

bool CopyGraphToClipboard(ProfileWindow& w)
{
    if (!w.graph.graph)
        return false;
    const RECT r = pictureRect(w);
    if (GrGraphToClipboard(graphOf(w), w.view.dialog, &r) != 0) {
        say("the graph could not be put on the clipboard");
        return false;
    }
    return true;
}

HGLOBAL ProfileGraphPicture(ProfileWindow& w)
{
    if (!w.graph.graph)
        return nullptr;
    const RECT r = pictureRect(w);
    // The handle is not freed here; it passes to the caller, who may also get null.
    return GrGraphToHandle(graphOf(w), graphControl(w), &r);
}

// For the table, true means the grid reported a printed job. For the graph it means only that the
// graph was handed to PrintGraph, whose outcome is not returned.
bool PrintProfileAs(ProfileWindow& w, bool table, bool ask)
{
    if (table) {
        HWND control = graphControl(w);
        if (!w.tableShown || !control || w.graph.tableFailed)
            return false;
        // 0: no printer was had (or its dialog was cancelled); -1: the job
        // failed.
        const LONG printed = ask ? GridPrint(control) : GridPrintEx(control, 0);
        if (printed < 0)
            say("the data table could not be printed");
        return printed == 1;
    }
    if (!w.graph.graph)
        return false;
    graphwin::PrintGraph(w.graph.graph, w.view.dialog ? w.view.dialog : w.mainWindow, ask);
    return true;
}

bool PrintProfile(ProfileWindow& w, bool ask)
{
    return PrintProfileAs(w, w.tableShown, ask);
}

// ---- The data table ---------------------------------------------------------------------------

ProfileTableContent ProfileTableOf(const ProfileWindow& w)
{
    // Uses the same helpers as BuildProfileTable, so the content matches the displayed grid, but
    // needs neither a dialog nor a control.
    ProfileTableContent t;
    const ProfileRecord& r = w.profile;
    const Units u = unitsOf(r);
    t.columns = tableColumns(r);
    t.rows = std::max(0, r.sampleCount);
    t.titles = tableTitles(r, u);
    t.cells.resize(static_cast<size_t>(t.rows) * static_cast<size_t>(t.columns));
    fillCells(r, u, t.cells.data());
    return t;
}

bool BuildProfileTable(ProfileWindow& w)
{
    const ProfileRecord& r = w.profile;
    const Units u = unitsOf(r);
    const int columns = tableColumns(r);
    const int rows = std::max(0, r.sampleCount);
    // Multiplied in 64 bits because the allocator takes a 32-bit size and a product cut to that
    // width would give too small a block. 1000 colour samples need 1000 x 6 x 4 = 24000 bytes;
    // anything beyond 32 bits is treated as no memory.
    const uint64_t bytes = static_cast<uint64_t>(rows) * static_cast<uint64_t>(columns) * sizeof(float);
    void* block = bytes && bytes <= 0xFFFFFFFFu ? CorImgAlloc(COR_MEM_MOVEABLE, static_cast<DWORD>(bytes)) : nullptr;
    HWND control = graphControl(w);
    // A null block is a failure only when there are rows. An empty profile also has none, and goes
    // on to make an empty grid.
    if (!block && rows > 0) {
        // An older table left in place would show another path's values
        // as this one's: the area says why it is empty instead.
        w.graph.tableFailed = true;
        if (control) {
            GridDestroy(control);
            SetWindowText(control, kTableNoMemory);
            InvalidateRect(control, nullptr, TRUE);
        }
        char what[128];
        std::snprintf(
            what, sizeof what, "no memory for the data table of %d samples; the table area stays empty", rows);
        say(what);
        return false;
    }
    w.graph.tableFailed = false;
    if (block)
        fillCells(r, u, static_cast<float*>(block));
    if (control) {
        const std::vector<std::string> titles = tableTitles(r, u);
        // These pointers lead into `titles`, which must neither change nor go out of scope before
        // GridCreate returns. The cell block is likewise released right after that call.
        std::vector<const char*> titlePointers;
        for (const std::string& t : titles)
            titlePointers.push_back(t.c_str());
        GridDesc desc {};
        desc.columns = columns;
        desc.rows = rows;
        desc.cellWidth = 10;
        desc.rowTitleWidth = 8;
        desc.values = static_cast<const float*>(block);
        desc.columnTitles = titlePointers.data();
        desc.rowFlags = GRID_TITLE_INDEX;
        desc.caption = ProfileString(10046);
        // Clears the message that an earlier failed attempt may have left in the control.
        SetWindowText(control, "");
        GridCreate(w.view.dialog, kGraphControl, &desc);
    }
    if (block)
        CorImgFreeMem(block);
    return true;
}

void LayoutProfileTable(ProfileWindow& w)
{
    // The message goes only to a control that holds a grid; after a failed build the grid has been
    // destroyed.
    if (HWND control = graphControl(w); control && w.tableShown && !w.graph.tableFailed)
        SendMessage(control, GM_LAYOUT, 0, 0);
}

bool ShowProfileTable(ProfileWindow& w, bool on)
{
    HWND control = graphControl(w);
    if (on) {
        // Set before the build and left on even if that fails, so that PaintProfileGraph shows the
        // reason in place of the graph.
        w.tableShown = true;
        return BuildProfileTable(w);
    }
    // Cleared before the redraw is requested, or PaintProfileGraph would still take the table
    // branch and leave the graph out.
    w.tableShown = false;
    w.graph.tableFailed = false;
    if (control) {
        GridDestroy(control);
        SetWindowText(control, "");
        InvalidateRect(control, nullptr, TRUE);
        InvalidateRect(w.view.dialog, nullptr, TRUE);
    }
    return true;
}

// ---- The curve order dialog -------------------------------------------------------------------

namespace {

const VtDlgItem kOrderItems[] = {
    {-1, "STATIC", "グラフ前面から背面への\n並び順を指定します。", WS_VISIBLE | SS_LEFT, 0, 6, 6, 120, 20},
    {kOrderList, "LISTBOX", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0,
        6, 30, 120, 40},
    {kOrderForward, "BUTTON", "前へ", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 132, 30, 50, 14},
    {kOrderBack, "BUTTON", "後へ", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 132, 48, 50, 14},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 76, 78, 50, 14},
    {IDCANCEL, "BUTTON", "取り消し", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 132, 78, 50, 14},
};

// The number of items is computed from the array, so a control added to kOrderItems needs no
// change here.
const VtDlgTemplate kOrderTemplate
    = {nullptr, kOrderDialog, "ラインプロファイル表示の順序", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 30,
        30, 190, 98, kOrderItems, static_cast<int>(sizeof kOrderItems / sizeof kOrderItems[0]), "MS Sans Serif", 8};

// The curve named `name` among live 0, 1, 2 and frozen 0, 1, 2, first
// match; null when none is.
HGRPLOT curveNamed(const ProfileWindow& w, const std::string& name)
{
    for (const auto* set : {&w.graph.live, &w.graph.frozen})
        for (const uint32_t curve : *set)
            if (curve && CurveName(PlotOf(curve)) == name)
                return PlotOf(curve);
    return nullptr;
}

// The profile's curves in the order dialog.
struct ProfileCurveOrderKind {
    using Record = ProfileWindow;
    static constexpr int kList = kOrderList;
    static constexpr int kForward = kOrderForward;
    static constexpr int kBack = kOrderBack;
    static constexpr const char* kSection = vtprof::kSection;

    // The first three curves of the plot list.
    static std::vector<std::string> names(const ProfileWindow& w)
    {
        std::vector<std::string> names;
        const std::vector<HGRPLOT> list = plotList(w);
        for (size_t i = 0; i < list.size() && i < 3; ++i)
            names.push_back(CurveName(list[i]));
        return names;
    }

    // Each entry's frozen curve, then its live one, to the head of the list.
    static void apply(ProfileWindow& w, const std::vector<std::string>& entries)
    {
        // Each move goes to the head, so the last entry ends up foremost: entries A, B, C leave
        // live C, B, A followed by frozen C, B, A. The live curves must be moved in the second
        // loop, because names() reads only the first three of the list.
        for (const std::string& e : entries)
            if (HGRPLOT curve = curveNamed(w, e + ProfileString(10060)))
                graphwin::MoveToHead(graphOf(w), curve);
        for (const std::string& e : entries)
            if (HGRPLOT curve = curveNamed(w, e))
                graphwin::MoveToHead(graphOf(w), curve);
        syncPlotOrder(w);
    }
};

} // namespace

const VtDlgTemplate& CurveOrderTemplate()
{
    return kOrderTemplate;
}

bool ShowCurveOrderDialog(ProfileWindow& w)
{
    if (!w.graph.graph || w.profile.channels < 3)
        return false;
    // The dialog is modal, so the address of w passed to it stays good throughout. Only a result
    // of 1 counts as accepted; a cancelled dialog or one that could not be opened gives false.
    const INT_PTR result = DialogBoxIndirectParam(vtsysModuleFromAddress(&kOrderTemplate), &kOrderTemplate,
        w.view.dialog ? w.view.dialog : w.mainWindow, &ProfileOrderDlgProc, reinterpret_cast<LPARAM>(&w));
    return result == 1;
}

} // namespace vtprof

using namespace vtprof;

// The curves' data callback: the sample count, the distance range, the
// value range (the record's with full scale, else the curve's own) and,
// for the data request, the distances and the curve's channel of the live
// or frozen values.
PFX_EXPORT(LONG, ProfileDataProc, (LONG code, HGRPLOT curve, GrPlotRequest* out), (code, curve, out), 0)
{
    // Without a record `out` is left untouched; the return value is 0 in either case.
    if (const ProfileWindow* w = graphwin::RecordOfRequest<ProfileWindow>(code, curve, out))
        fillRequest(*w, code, CurveUserValue(curve), *out);
    return 0;
}

// The shared dialog procedure is fitted to the profile by ProfileCurveOrderKind. Its Record type
// must stay the type whose address ShowCurveOrderDialog passes, because an LPARAM carries no type
// to check.
PFX_DIALOG_EXPORT(ProfileOrderDlgProc, graphwin::CurveOrderProcedure<vtprof::ProfileCurveOrderKind>)
