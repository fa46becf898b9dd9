// The data, ranges and settings of a plot window, and its data text.
//
// Settings text grammar (items applied in order, the first one not
// understood ends the text):
//   text    -> item { "," item }          empty items skipped
//   item    -> keyword [ "=" value ]      both trimmed, keyword without case
// Style keywords alone make their flag the only one; "= on" / "= off" set
// or clear it; "title", "x label", "y label" and "legend" take a text.
#include "plot.h"

#include "vtovrl32.h"

#include "vtbase/file.h"
#include "vtbase/safefile.h"
#include "vtbase/text.h"
#include "vtutil/files.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string_view>

namespace vtovrl {

namespace {

// A value of type T at `bytes`, as a double.
template<typename T> double valueAt(const unsigned char* bytes)
{
    // The caller's address may have no alignment for T, so the bytes are copied into a local
    // instead of being read through a cast pointer.
    T v;
    std::memcpy(&v, bytes, sizeof v);
    return static_cast<double>(v);
}

// Reads value index of the caller's array as the type; 0 for an unknown one.
double readValue(unsigned type, const void* data, long index)
{
    // For an unknown type valueSize gives 0, so the address stays at the start of the data, and
    // the default case returns without reading it.
    const auto* bytes = static_cast<const unsigned char*>(data) + static_cast<size_t>(index) * valueSize(type);
    switch (type) {
    case PLOT_SHORT:
        return valueAt<int16_t>(bytes);
    case PLOT_USHORT:
        return valueAt<uint16_t>(bytes);
    case PLOT_LONG:
        return valueAt<int32_t>(bytes);
    case PLOT_ULONG:
        return valueAt<uint32_t>(bytes);
    case PLOT_FLOAT:
        return valueAt<float>(bytes);
    case PLOT_DOUBLE:
        return valueAt<double>(bytes);
    default:
        return 0;
    }
}

// Relies on the four integer types having the lowest codes, 0 to 3. The generated flag must be
// stripped first, as sourceValue does, or the test fails for every type.
bool isIntegerType(unsigned type)
{
    return type <= PLOT_ULONG;
}

// Every axis other than 0 means y here and in the two limit helpers below, so setPlotData and
// setPlotRange refuse axes above 1 before they get this far.
GrDataSource& source(GrPlotRequest& r, unsigned axis)
{
    return axis == 0 ? r.x : r.y;
}

double& minimumOf(GrPlotRequest& r, unsigned axis)
{
    return axis == 0 ? r.xMin : r.yMin;
}

double& maximumOf(GrPlotRequest& r, unsigned axis)
{
    return axis == 0 ? r.xMax : r.yMax;
}

// Swapping with an empty vector gives the memory back, which clear() would not promise. The base
// must become null in the same step, since it points into that vector; sourceValue then reads a
// stored source as 0.
void dropArray(PlotPlace& place, unsigned axis)
{
    std::vector<unsigned char>().swap(place.values[axis]);
    GrDataSource& s = source(place.data, axis);
    s.base = nullptr;
}

// Generated values 1, 2, 3, ... for an axis the macro has not given.
void generateOneUp(PlotPlace& place, unsigned axis, long count)
{
    GrDataSource& s = source(place.data, axis);
    // Resetting the whole record also clears base, offset and stride left by earlier data. The
    // axis is not marked as given, so the next array for the other axis generates these values
    // again with its own count.
    s = GrDataSource {};
    s.type = GR_COMPUTED | GR_SHORT;
    s.start = 1;
    s.step = 1;
    minimumOf(place.data, axis) = 1;
    // The limit lies one step past the last value, as in setGenerated: 100 points run from 1 to
    // 100 and the maximum is 101.
    maximumOf(place.data, axis) = static_cast<double>(count) + 1;
}

// New data overwrites both limits of its axis, so this must run after them to put back the one the
// macro fixed. With RANGE_FIXED_MIN at 0, values from 5 to 20 give the limits 0 and 20.
void restoreFixedLimits(PlotPlace& place)
{
    for (unsigned axis = 0; axis < 2; ++axis) {
        const AxisRange& range = place.range[axis];
        if (range.mode == RANGE_FIXED_MIN)
            minimumOf(place.data, axis) = range.fixed[0];
        else if (range.mode == RANGE_FIXED_MAX)
            maximumOf(place.data, axis) = range.fixed[1];
    }
}

// Makes an axis a formula instead of an array. Everything that can fail is checked before the
// first change, so a refused call leaves the place as it was.
LONG setGenerated(MacroPlot& plot, PlotPlace& place, unsigned axis, unsigned type, const void* data, long count)
{
    const unsigned base = type & ~static_cast<unsigned>(PLOT_GENERATED);
    GrDataSource& s = source(place.data, axis);
    double start = s.start;
    double step = s.step;
    // When the type without its flag is unknown, data is not read at all and the axis keeps the
    // start and step it already had.
    if (valueSize(base) != 0) {
        if (!data)
            return OVRL_NOT_FOUND;
        start = readValue(base, data, 0);
        step = readValue(base, data, 1);
        if (!std::isfinite(start) || !std::isfinite(step))
            return OVRL_NOT_FOUND;
    }
    plot.given[axis] = true;
    dropArray(place, axis);
    s.offset = 0;
    s.stride = 0;
    s.start = start;
    s.step = step;
    minimumOf(place.data, axis) = start;
    // With start 0, step 0.5 and 10 points the maximum is 5, one step beyond the last value 4.5.
    maximumOf(place.data, axis) = start + static_cast<double>(count) * step;
    restoreFixedLimits(place);
    s.type = type;
    return OVRL_OK;
}

// Copies the macro's array into the place. The values are checked and copied before the plot is
// touched, so neither a bad value nor a caught lack of memory disturbs the data already held.
LONG setStored(MacroPlot& plot, PlotPlace& place, unsigned axis, unsigned type, const void* data, long count)
{
    const unsigned size = valueSize(type);
    if (size == 0 || (count > 0 && !data))
        return OVRL_NOT_FOUND;
    double low = 0;
    double high = 0;
    for (long i = 0; i < count; ++i) {
        const double v = readValue(type, data, i);
        if (!std::isfinite(v))
            return OVRL_NOT_FOUND;
        // The first value sets both limits, so data from -5 to -2 does not get a maximum of 0.
        // With no values both limits stay 0.
        if (i == 0 || v < low)
            low = v;
        if (i == 0 || v > high)
            high = v;
    }
    std::vector<unsigned char> values;
    try {
        values.assign(static_cast<const unsigned char*>(data),
            static_cast<const unsigned char*>(data) + static_cast<size_t>(count) * size);
    } catch (const std::bad_alloc&) {
        return OVRL_NO_MEMORY;
    }

    plot.given[axis] = true;
    GrPlotRequest& r = place.data;
    GrDataSource& s = source(r, axis);
    const unsigned other = 1 - axis;
    // A longer array than the points held, or values of another type, free
    // both arrays, so the count never runs past the other axis's array.
    const bool hadArray = !place.values[axis].empty() || s.base != nullptr;
    // Example: x holds 100 doubles, which is 800 bytes, and y arrives with 150 values. As 150
    // exceeds 800 / 8, both arrays go and x reads as 0 until it is given again. The division
    // cannot be by zero: an array that is not empty was stored with a known type. This test needs
    // the former type and count, so both are updated further down.
    if ((hadArray && (s.type != type || count > pointCount(r)))
        || (!place.values[other].empty()
            && static_cast<size_t>(count) > place.values[other].size() / valueSize(source(r, other).type))) {
        dropArray(place, 0);
        dropArray(place, 1);
    }
    place.values[axis] = std::move(values);
    // The address is taken only after the move, from the vector the place now owns. An empty array
    // gets a null base, which sourceValue checks for.
    s.base = place.values[axis].empty() ? nullptr : place.values[axis].data();
    s.offset = 0;
    s.stride = static_cast<uint16_t>(size);
    s.start = 0;
    s.step = 0;
    minimumOf(r, axis) = low;
    maximumOf(r, axis) = high;
    setPointCount(r, count);
    // Only an axis the macro never gave is numbered 1, 2, 3 and so on. One that was given and lost
    // its array above is left without values.
    if (!plot.given[other] && place.values[other].empty())
        generateOneUp(place, other, count);
    restoreFixedLimits(place);
    s.type = type;
    return OVRL_OK;
}

// ---- Settings ----------------------------------------------------------

std::string_view trim(std::string_view s)
{
    // Only spaces and tabs are removed; a line end stays part of the word and keeps a keyword from
    // matching.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The longest prefix of at most limit bytes that ends on a character.
std::string_view cutAtCharacter(std::string_view s, size_t limit)
{
    if (s.size() <= limit)
        return s;
    size_t n = limit;
    // s[n] is the first byte cut off. While it is a UTF-8 continuation byte the cut would split a
    // character, so it moves back to the lead byte. With limit 127 and a two-byte character at 126
    // and 127, 126 bytes remain.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return s.substr(0, n);
}

// Text that does not start with a number gives 0, and so does one over 32 bytes; "5abc" gives 5.
// The copy is needed because strtol wants a terminated string and a view has no terminator.
long readNumber(std::string_view value)
{
    if (value.size() > 32)
        return 0;
    const std::string text(value);
    return std::strtol(text.c_str(), nullptr, 10);
}

struct StyleKeyword {
    const char* name;
    uint16_t flag;
    LONG block; // text block a value goes to, -1 none
};

// Both label keywords share one flag, so "x label=off" hides the y label too, while their texts go
// to separate blocks.
const StyleKeyword kStyleKeywords[] = {
    {"title", GRS_TITLE, GRC_TITLE},
    {"axis", GRS_AXIS, -1},
    {"x label", GRS_LABELS, GRC_XLABEL},
    {"y label", GRS_LABELS, GRC_YLABEL},
    {"majortics", GRS_MAJORTICS, -1},
    {"minortics", GRS_MINORTICS, -1},
    {"labeltics", GRS_LABELTICS, -1},
    {"grid", GRS_GRID, -1},
    {"legend", GRS_LEGEND, GRC_LEGEND},
    {"frame", GRS_FRAME, -1},
};

struct GraphType {
    const char* name;
    LONG type;
};

const GraphType kGraphTypes[] = {
    {"histogram", GRT_HISTOGRAM},
    {"line", GRT_LINE},
    {"scattergram", GRT_SCATTERGRAM},
    {"bars", GRT_BARS},
};

// The position in this list is the number handed to the graph control, so the order must not
// change.
const char* const kLineStyles[] = {"solid", "dash", "dot", "dashdot", "dashdotdot"};

// At most 127 bytes are copied, so the terminator lands at index 127 at the latest; the block's
// text must have room for 128.
void putText(GrText& block, std::string_view text)
{
    const std::string_view cut = cutAtCharacter(text, kBlockChars);
    std::memcpy(block.text, cut.data(), cut.size());
    block.text[cut.size()] = '\0';
}

uint16_t graphStyle(HGRGRAPH graph)
{
    int16_t style = 0;
    GrGraphControl(graph, GRC_STYLE, 0, 0, &style);
    return static_cast<uint16_t>(style);
}

void setGraphStyle(HGRGRAPH graph, uint16_t style)
{
    GrGraphControl(graph, GRC_STYLE | GRC_SET, style, 0, nullptr);
}

// The block is read before it is written back, so that only its text changes and whatever else the
// record holds is kept.
void setGraphBlock(HGRGRAPH graph, LONG code, std::string_view text)
{
    GrText block {};
    GrGraphControl(graph, code, 0, 0, &block);
    putText(block, text);
    GrGraphControl(graph, code | GRC_SET, 0, 0, &block);
}

HGRPLOT activePlotHandle(const MacroPlot& plot)
{
    return plot.plots[plot.activePlot];
}

// Returns false for a value the keyword cannot take, such as "grid=5", which makes
// applyPlotSettings stop there.
bool applyStyle(MacroPlot& plot, const StyleKeyword& k, bool hasValue, std::string_view value)
{
    const uint16_t style = graphStyle(plot.graph);
    if (!hasValue) {
        setGraphStyle(plot.graph, k.flag);
    } else if (vtbase::equalNoCase(value, "on")) {
        // "on" and "off" are tested before the text case, so "title=off" hides the title and
        // leaves its text alone; those two words cannot be set as texts.
        setGraphStyle(plot.graph, style | k.flag);
    } else if (vtbase::equalNoCase(value, "off")) {
        setGraphStyle(plot.graph, style & static_cast<uint16_t>(~k.flag));
    } else if (k.block >= 0) {
        setGraphBlock(plot.graph, k.block, value);
        // Giving a text also shows it, without disturbing the other flags.
        setGraphStyle(plot.graph, style | k.flag);
    } else {
        return false;
    }
    return true;
}

// A plot place the macro may address: below the count and created.
bool existingPlace(const MacroPlot& plot, long n)
{
    // The number comes straight from the macro, so the bounds must be tested before it indexes the
    // array.
    return n >= 0 && n < plot.plotCount && n < kPlotPlaces && plot.plots[n] != nullptr;
}

// The result says whether the item was understood, not whether it changed anything. Keywords are
// compared whole, so "plot" and "plot title" do not get in each other's way.
bool applyItem(MacroPlot& plot, std::string_view keyword, bool hasValue, std::string_view value)
{
    for (const StyleKeyword& k : kStyleKeywords)
        if (vtbase::equalNoCase(keyword, k.name))
            return applyStyle(plot, k, hasValue, value);
    for (const GraphType& t : kGraphTypes) {
        if (vtbase::equalNoCase(keyword, t.name)) {
            if (hasValue)
                return false;
            GrGraphControl(plot.graph, GRC_TYPE | GRC_SET, t.type, 0, nullptr);
            return true;
        }
    }
    if (vtbase::equalNoCase(keyword, "top plot") || vtbase::equalNoCase(keyword, "active plot")) {
        if (!hasValue)
            return false;
        const long n = readNumber(value);
        // A number with no plot behind it is ignored, yet the item still counts as applied and the
        // text goes on.
        if (existingPlace(plot, n)) {
            if (vtbase::equalNoCase(keyword, "top plot")) {
                const auto id = static_cast<LONG>(reinterpret_cast<uintptr_t>(plot.plots[n]));
                GrGraphControl(plot.graph, GRC_TOPPLOT | GRC_SET, id, 0, nullptr);
            }
            // From here on the later items of the same text, and later data, range and data text
            // calls, work on this plot. "top plot" therefore selects the plot as well as raising
            // it.
            plot.activePlot = static_cast<int>(n);
        }
        return true;
    }
    if (vtbase::equalNoCase(keyword, "plot")) {
        // Any value other than "on" hides the plot.
        const bool shown = !hasValue || vtbase::equalNoCase(value, "on");
        GrPlotControl(activePlotHandle(plot), GRP_VISIBLE | GRC_SET, shown ? 1 : 0, 0, nullptr);
        return true;
    }
    if (vtbase::equalNoCase(keyword, "plot title")) {
        if (!hasValue)
            return false;
        GrText block {};
        GrPlotControl(activePlotHandle(plot), GRP_NAME, 0, 0, &block);
        putText(block, value);
        GrPlotControl(activePlotHandle(plot), GRP_NAME | GRC_SET, 0, 0, &block);
        return true;
    }
    if (vtbase::equalNoCase(keyword, "line style")) {
        if (!hasValue)
            return false;
        // A name not in the list falls back to index 0, "solid", and is still counted as applied.
        LONG style = 0;
        for (LONG i = 0; i < static_cast<LONG>(std::size(kLineStyles)); ++i)
            if (vtbase::equalNoCase(value, kLineStyles[i]))
                style = i;
        GrPlotControl(activePlotHandle(plot), GRP_LINESTYLE | GRC_SET, style, 0, nullptr);
        return true;
    }
    if (vtbase::equalNoCase(keyword, "x tics") || vtbase::equalNoCase(keyword, "y tics")) {
        if (!hasValue)
            return false;
        const LONG axis = vtbase::equalNoCase(keyword, "x tics") ? GR_AXIS_X : GR_AXIS_Y;
        GrGraphControl(plot.graph, GRC_TICKS | GRC_SET, axis, readNumber(value), nullptr);
        return true;
    }
    return false;
}

// ---- Data text ---------------------------------------------------------

void appendNumber(std::string& out, double value, bool commaDecimal)
{
    char number[32] = {};
    ftoa(value, number, static_cast<WORD>(FTOA_FORMAT(11, 0) | (commaDecimal ? FTOA_COMMA : 0)));
    // The number is padded on the left to 11 characters; a longer one is kept whole, and its 31
    // characters at most fit the field.
    char field[48];
    std::snprintf(field, sizeof field, "%11s", number);
    out += field;
}

void appendLabel(std::string& out, const char* label)
{
    // Wide enough for a label of kBlockChars bytes. Labels get the same width of 11 as the
    // numbers, so that short ones line up with their columns.
    char field[160];
    std::snprintf(field, sizeof field, "%11s", label);
    out += field;
}

// The file a plot's data are appended to: true with exists false when
// there is none; false when it is there but is no file to append to (a
// folder, a device, a pipe, or past the bound), which is then kept.
bool readWhole(const std::string& path, std::string& content, bool& exists)
{
    // Each plot appended adds its points as text, about 30 bytes a point:
    // 256 MB hold over a hundred plots of the most points a plot takes.
    constexpr uint64_t kLargestDataFile = uint64_t(256) << 20;
    const int err = vtbase::readRegularFile(path, content, kLargestDataFile);
    // A file that does not exist is no failure: the append then starts a new one.
    exists = err != ENOENT;
    return err == 0 || err == ENOENT;
}

} // namespace

void firstDataBlock(GrPlotRequest& r)
{
    // Both axes run from 0 to 9 by formula, so the record can be read before the macro has given
    // any array.
    r = GrPlotRequest {};
    setPointCount(r, 10);
    r.xMin = r.yMin = 0;
    r.xMax = r.yMax = 100;
    for (GrDataSource* s : {&r.x, &r.y}) {
        s->type = GR_COMPUTED | GR_DOUBLE;
        s->start = 0;
        s->step = 1;
    }
}

long pointCount(const GrPlotRequest& r)
{
    // The low word is stored signed, so it goes through uint16_t before widening. 40000 points are
    // held as -25536 and would otherwise come back negative. 70000 is held as 1 in the high word
    // and 4464 in the low one.
    return static_cast<long>(static_cast<uint16_t>(r.count)) | (static_cast<long>(r.countHigh) << 16);
}

void setPointCount(GrPlotRequest& r, long n)
{
    r.count = static_cast<int16_t>(n & 0xFFFF);
    r.countHigh = static_cast<uint16_t>((n >> 16) & 0xFFFF);
}

unsigned valueSize(unsigned type)
{
    switch (type) {
    case PLOT_SHORT:
    case PLOT_USHORT:
        return 2;
    case PLOT_LONG:
    case PLOT_ULONG:
    case PLOT_FLOAT:
        return 4;
    case PLOT_DOUBLE:
        return 8;
    default:
        // Callers rely on this 0: setStored refuses the type, and setGenerated keeps the former
        // start and step. A type that still carries the generated flag ends up here too.
        return 0;
    }
}

double sourceValue(const GrDataSource& s, long i)
{
    if (s.type & GR_COMPUTED) {
        const unsigned base = s.type & ~static_cast<unsigned>(GR_COMPUTED);
        // For integer types start and step lose their fractions before the multiplication. Start
        // 0.9 and step 1.7 give 3 at i = 3, where the floating types give 6.
        if (isIntegerType(base))
            return std::trunc(s.step) * static_cast<double>(i) + std::trunc(s.start);
        return s.start + static_cast<double>(i) * s.step;
    }
    if (!s.base)
        return 0;
    // Offset and stride count bytes. The address already points at value i, so readValue is asked
    // for index 0.
    const auto* at = static_cast<const unsigned char*>(s.base) + s.offset + static_cast<size_t>(i) * s.stride;
    return readValue(s.type, at, 0);
}

LONG setPlotData(MacroPlot& plot, unsigned axis, unsigned type, const void* data, long count)
{
    if (axis > 1 || count < 0)
        return OVRL_NOT_FOUND;
    PlotPlace& place = plot.places[plot.activePlot];
    if (type & PLOT_GENERATED)
        return setGenerated(plot, place, axis, type, data, count);
    return setStored(plot, place, axis, type, data, count);
}

LONG setPlotRange(MacroPlot& plot, unsigned axis, unsigned type, unsigned mode, const void* values)
{
    if (axis > 1 || mode > RANGE_FIXED_MAX)
        return OVRL_NOT_FOUND;
    // A fixed range reads two values, a free one none, and a half-fixed one a single value, so
    // values need not hold more than the mode uses.
    const int reads = mode == RANGE_FIXED ? 2 : mode == RANGE_FREE ? 0 : 1;
    if (reads > 0 && !values)
        return OVRL_NOT_FOUND;
    // The limits are collected here first, so a value that is not finite is refused before the
    // mode or any limit changes.
    double v[2] = {0, 0};
    for (int i = 0; i < reads; ++i) {
        v[i] = readValue(type, values, i);
        if (!std::isfinite(v[i]))
            return OVRL_NOT_FOUND;
    }
    PlotPlace& place = plot.places[plot.activePlot];
    AxisRange& range = place.range[axis];
    range.mode = mode;
    if (mode == RANGE_FIXED) {
        range.fixed[0] = v[0];
        range.fixed[1] = v[1];
        minimumOf(place.data, axis) = v[0];
        maximumOf(place.data, axis) = v[1];
    } else if (mode == RANGE_FIXED_MIN) {
        range.fixed[0] = v[0];
        minimumOf(place.data, axis) = v[0];
    } else if (mode == RANGE_FIXED_MAX) {
        // The single value read is in v[0] but belongs in the maximum's slot, which is where
        // restoreFixedLimits looks for it. A free range changes no limit here; the next data given
        // sets them.
        range.fixed[1] = v[0];
        maximumOf(place.data, axis) = v[0];
    }
    // Without a plot handle the range is still kept in the place, and only the calls to the graph
    // control are skipped.
    if (HGRPLOT handle = activePlotHandle(plot)) {
        GrPlotControl(handle, GRP_AUTORANGE | GRC_SET, static_cast<LONG>(axis), mode, nullptr);
        GrPlotControl(handle, GRP_RANGE | GRC_SET, static_cast<LONG>(axis), 0, range.fixed);
    }
    return OVRL_OK;
}

LONG applyPlotSettings(MacroPlot& plot, const char* text)
{
    if (!text)
        return 0;
    // Looking one byte past the limit tells a text of exactly 65535 bytes, which is accepted, from
    // a longer one, without scanning that one to its end.
    const std::string_view all(text, ::strnlen(text, kSettingsChars + 1));
    if (all.size() > kSettingsChars)
        return OVRL_NOT_READY;
    LONG applied = 0;
    size_t from = 0;
    // After the last item from is one past the size, which ends the loop. A trailing comma leaves
    // it equal to the size and gives one more empty item, which is skipped.
    while (from <= all.size()) {
        size_t comma = all.find(',', from);
        if (comma == std::string_view::npos)
            comma = all.size();
        const std::string_view raw = all.substr(from, comma - from);
        from = comma + 1;
        if (raw.empty())
            continue;
        const std::string_view item = trim(raw);
        // Only the first equals sign splits, so "title=a=b" sets the title "a=b". A comma always
        // ends the item, so a value cannot contain one.
        const size_t equals = item.find('=');
        const bool hasValue = equals != std::string_view::npos;
        const std::string_view keyword = trim(item.substr(0, equals));
        const std::string_view value = hasValue ? trim(item.substr(equals + 1)) : std::string_view();
        // Items applied before the one that stops the loop stay in force, and the count returned
        // tells the macro how far the text got.
        if (!applyItem(plot, keyword, hasValue, value))
            break;
        ++applied;
    }
    return applied;
}

std::string plotDataText(MacroPlot& plot, bool commaDecimal)
{
    // Refreshes the settings record from the graph control, so that the header shows labels set
    // since the last reading. Without a graph the record is used as it stands.
    if (plot.graph)
        GrGraphControl(plot.graph, GRC_RECORD, 0, reinterpret_cast<LONG_PTR>(&plot.graphSettings), nullptr);
    std::string out = "#";
    appendLabel(out, plot.graphSettings.xLabel.text);
    out += '\t';
    appendLabel(out, plot.graphSettings.yLabel.text);
    out += "\r\n";
    const GrPlotRequest& r = plot.places[plot.activePlot].data;
    // With a shared x axis the x values come from place 0, whichever plot is active.
    const GrDataSource& x = plot.sharedX ? plot.places[0].data.x : r.x;
    const long n = pointCount(r);
    for (long i = 0; i < n; ++i) {
        appendNumber(out, sourceValue(x, i), commaDecimal);
        out += '\t';
        appendNumber(out, sourceValue(r.y, i), commaDecimal);
        out += "\r\n";
    }
    return out;
}

// Builds the complete new content in memory, old text included when appending, before the output
// is opened. A failed read therefore returns with nothing written.
LONG writePlotDataFile(MacroPlot& plot, const std::string& path, bool append, bool commaDecimal)
{
    std::string content;
    if (append) {
        bool exists = false;
        if (!readWhole(path, content, exists))
            return kFileNotWritten;
        // Data text ends with a line end, so these two more leave two blank lines between the
        // plots.
        if (exists)
            content += "\r\n\r\n";
    }
    content += plotDataText(plot, commaDecimal);
    vtbase::SafeFile out;
    if (out.open(path) != 0)
        return kFileNotWritten;
    out.write(content);
    return out.commit() == 0 ? OVRL_OK : kFileNotWritten;
}

} // namespace vtovrl
