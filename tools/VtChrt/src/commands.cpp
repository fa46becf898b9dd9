// The VtChrt macro commands.  Before a command reads anything its request
// must carry each argument it reads with the kind it reads: a plain value,
// an input text, or an input or output block of the bytes read or written.
#include "chart.h"
#include "datatable.h"

#include "kspfx/host.h"
#include "vtchrt_macro.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace chrt {
namespace {

// The most series (value or X) and per-series styles a chart takes: a
// count beyond it is refused rather than tried.
constexpr int kMaxSeries = 100000;

// What a command expects of one argument. Value makes no demand on the flags, Text and In are read
// from the caller's memory, and Out is written to it.
enum class Slot { Value, Text, In, Out };

// Checks the request against the expected kinds before a command touches its arrays. The bound on
// argCount keeps later indexing within them. Arguments beyond the listed kinds are tolerated and
// not looked at. A false result has already been reported, so callers just return kBadArgument.
bool slotsAre(const MacroCall& call, std::initializer_list<Slot> kinds, const char* command)
{
    const MacroRequest* r = call.request;
    if (!r || r->argCount < static_cast<int>(kinds.size()) || r->argCount > MACRO_MAX_ARGS) {
        pfx::SayRefusal(command, kBadArgument, "the request carries too few arguments");
        return false;
    }
    int i = 0;
    for (Slot k : kinds) {
        const DWORD f = r->flags[i];
        bool ok = true;
        switch (k) {
        case Slot::Value:
            break;
        case Slot::Text:
            ok = (f & MACRO_ARG_TEXT) && (f & MACRO_ARG_IN) && r->values[i] != 0;
            break;
        case Slot::In:
            // A null pointer passes here, unlike for Text and Out. argBlock does that check,
            // together with the size.
            ok = (f & MACRO_ARG_IN) && !(f & MACRO_ARG_TEXT);
            break;
        case Slot::Out:
            ok = (f & MACRO_ARG_OUT) && !(f & MACRO_ARG_TEXT) && r->values[i] != 0;
            break;
        }
        if (!ok) {
            pfx::SayRefusal(command, kBadArgument, "argument " + std::to_string(i + 1) + " is not of its kind");
            return false;
        }
        ++i;
    }
    return true;
}

// The first `count` (1 to 3) arguments plain values.
bool valuesAre(const MacroCall& call, int count, const char* command)
{
    return count == 1 ? slotsAre(call, {Slot::Value}, command)
        : count == 2  ? slotsAre(call, {Slot::Value, Slot::Value}, command)
                      : slotsAre(call, {Slot::Value, Slot::Value, Slot::Value}, command);
}

// An input text, read no further than its size (or 64 KiB when measured,
// size -1); a size of 0 holds no byte to read.
std::string argText(const MacroCall& c, int i)
{
    const char* text = MacroArgText(c.request, i);
    const LONG size = c.request->sizes[i];
    if (!text || size == 0)
        return {};
    // The text ends at the first NUL or at the limit, whichever comes first, so a buffer without a
    // terminator is not overrun. A size of 10 holding "abc" and a NUL gives three characters; a
    // size of -1 searches at most 65536 bytes.
    const size_t limit = size > 0 ? static_cast<size_t>(size) : 65536;
    return std::string(text, strnlen(text, limit));
}

// An input block of at least `bytes` bytes; null when the slot gives fewer.
const void* argBlock(const MacroCall& c, int i, size_t bytes)
{
    // With no bytes wanted the size is not looked at and the pointer may be null. VtChrt2DSetArr
    // gets here with a count of 0 and accepts the null.
    if (bytes == 0)
        return c.request->values[i] ? reinterpret_cast<const void*>(c.request->values[i]) : nullptr;
    // The sign has to be tested before the cast: -1 as size_t would be the largest value there is
    // and would pass as big enough.
    if (c.request->sizes[i] < 0 || static_cast<size_t>(c.request->sizes[i]) < bytes || !c.request->values[i])
        return nullptr;
    return reinterpret_cast<const void*>(c.request->values[i]);
}

// The value truncated toward zero; NaN is 0 and the ends of int hold what
// lies beyond them.
int integer(double v)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it and for
    // values outside int. Examples: 3.9 gives 3, -3.9 gives -3 and 1e12 gives 2147483647.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// A null result has already been reported with the id, so callers return kBadArgument without a
// message of their own.
DChart2D* chart2D(ChartTask& task, int id, const char* command)
{
    DChart2D* chart = task.Find2D(id);
    if (!chart)
        pfx::SayRefusal(command, kBadArgument, "no 2D chart has the id " + std::to_string(id));
    return chart;
}

// ---- VtChrt2DSet ----

// The style's number that attribute 18-20, 22-24 or 39 sets.
int ChartStyleRecord::*styleNumber(int attribute)
{
    // Attribute 39 is served by the default branch, as would be any other number. Call this only
    // for the attributes setAttribute groups together.
    switch (attribute) {
    case 18:
        return &ChartStyleRecord::chartType;
    case 19:
        return &ChartStyleRecord::object5Property1;
    case 20:
        return &ChartStyleRecord::object5Property2;
    case 22:
        return &ChartStyleRecord::view3dProperty1;
    case 23:
        return &ChartStyleRecord::view3dProperty2;
    case 24:
        return &ChartStyleRecord::view3dProperty3;
    default:
        return &ChartStyleRecord::yAxisProperty17;
    }
}

// Applies one numeric attribute. The meaning of index depends on the attribute: a series, an axis
// (0 for X, otherwise Y), or nothing. Several cases only store the value and do not call OnUpdate
// here, so a new case must decide whether the chart has to be rebuilt at once.
LONG setAttribute(ChartTask& task, DChart2D& chart, int attribute, int index, double value)
{
    static const char* const kCommand = "VtChrt2DSet";
    // Most attributes are whole numbers and use n. Attributes 1, 35, 14 and 15 take the
    // unconverted double, as they carry data values or axis limits.
    const int n = integer(value);
    ChartRangeSettings& range = chart.rangeSettings;
    ChartStyleRecord& style = chart.styleRecord;
    switch (attribute) {
    case 0:
    case 1:
    case 2:
    case 34:
    case 35:
    case 36: {
        // Creates the set if the chart has no source yet. A chart bound to another source without
        // own data yields null, and the six attributes of this group then do nothing and still
        // answer kOk.
        ChartOwnData* set = chart.EnsureOwnData();
        if (!set)
            return kOk;
        switch (attribute) {
        case 0:
        case 34:
            // The limit is tested before the set is resized, so an oversized count is refused
            // instead of attempted. n is already clamped: 1e12 arrives as 2147483647 and is
            // refused.
            if (n < 0 || n > kMaxSeries)
                return pfx::SayRefusal(kCommand, kBadArgument,
                    "a chart holds 0 to " + std::to_string(kMaxSeries) + " series, not " + std::to_string(n));
            if (attribute == 0)
                set->SetValueSeriesCount(n);
            else
                set->SetXSeriesCount(n);
            // Changing the number of series rebuilds the chart at once, whereas the appending
            // cases below make no such call here.
            chart.OnUpdate(CHART_UPDATE_CONTENTS);
            break;
        case 1:
            set->Append(index, value);
            break;
        case 35:
            set->AppendX(index, value);
            break;
        case 2:
            set->SetKeepLast(n);
            break;
        case 36:
            // Reset puts the style record back to its defaults but keeps seriesStyles, so what
            // attributes 26 to 29 set survives the clearing of the data.
            style.Reset();
            set->Clear();
            break;
        }
        return kOk;
    }
    case 4:
        return task.Share(chart, n) == kOk
            ? kOk
            : pfx::SayRefusal(kCommand, kBadArgument, "no 2D chart with own data has the id " + std::to_string(n));
    case 6:
    case 7:
        chart.SelectComboItem(1, n);
        return kOk;
    case 8:
    case 9:
        chart.SelectComboItem(2, n);
        return kOk;
    case 10:
        chart.selectedMeasurements.clear();
        return kOk;
    case 11:
        // This list grows by one with each call, so the limit has to be checked here; attribute 10
        // empties it again.
        if (chart.selectedMeasurements.size() >= static_cast<size_t>(kMaxSeries))
            return pfx::SayRefusal(kCommand, kBadArgument, "the list of selected measurements is full");
        chart.selectedMeasurements.push_back(n);
        return kOk;
    case 12:
        if (n < DChart2D::kMinBins || n > DChart2D::kMaxBins)
            return pfx::SayRefusal(
                kCommand, kBadArgument, "the number of bins must lie in 1-1000, not " + std::to_string(n));
        chart.SetBinCount(n);
        return kOk;
    // Index 0 means the X axis and any other index the Y axis, here and for attributes 14 and 15.
    // getAttribute reads them by the same rule.
    case 13:
        (index == 0 ? range.xAuto : range.yAuto) = n != 0 ? 1 : 0;
        return kOk;
    case 14:
        (index == 0 ? range.xMin : range.yMin) = value;
        return kOk;
    case 15:
        (index == 0 ? range.xMax : range.yMax) = value;
        return kOk;
    case 16:
        // Besides changing this chart, the value reaches the stored setting of its type, because
        // the destructor of DChartBase writes showLegend back.
        range.showLegend = n != 0 ? 1 : 0;
        return kOk;
    case 18:
    case 19:
    case 20:
    case 22:
    case 23:
    case 24:
    case 39:
        // styleNumber returns a pointer to member, so one assignment serves all seven attributes.
        // The number goes in unchecked.
        style.*styleNumber(attribute) = n;
        return kOk;
    case 25:
        if (index < 0)
            return pfx::SayRefusal(kCommand, kBadArgument, "the series index is negative");
        // Uses the set only if there is one already and does not create it. Without own data the
        // colour is dropped and the answer is still kOk.
        if (chart.ownData)
            chart.ownData->SetColour(index, n);
        return kOk;
    case 26:
    case 27:
    case 28:
    case 29: {
        // The upper bound limits the resize below: index 99999 grows the vector to 100000 entries
        // at most, while an unchecked index could ask for billions.
        if (index < 0 || index >= kMaxSeries)
            return pfx::SayRefusal(kCommand, kBadArgument,
                "the series index must lie in 0-" + std::to_string(kMaxSeries - 1) + ", not " + std::to_string(index));
        // Grows the list up to the index and never shrinks it. Setting index 4 in an empty list
        // makes five entries, the first four with default styles.
        if (style.seriesStyles.size() <= static_cast<size_t>(index))
            style.seriesStyles.resize(static_cast<size_t>(index) + 1);
        ChartSeriesStyle& s = style.seriesStyles[static_cast<size_t>(index)];
        (attribute == 26          ? s.style1Property1
                : attribute == 27 ? s.style1Property3
                : attribute == 28 ? s.style3Property1
                                  : s.style3Property3)
            = n;
        return kOk;
    }
    case 31:
        ApplyPredefinedType(chart, n);
        return kOk;
    case 32:
        // The modes are negative and count downwards, so CHRT_BLOCKS_LAST (-1) is the upper end
        // and CHRT_BLOCKS_ALL_SEP_BY_VAL (-4) the lower; 0 and -5 are both refused.
        if (n > CHRT_BLOCKS_LAST || n < CHRT_BLOCKS_ALL_SEP_BY_VAL)
            return pfx::SayRefusal(kCommand, kBadArgument,
                "the block mode must be CHRT_BLOCKS_LAST, _ALL_IN_ONE, _ALL_SEPARATE or _ALL_SEP_BY_VAL (-1 to -4)");
        // The mode comes first, as RefreshBlockButtons sets the check marks from it and a later
        // click reads the mode back from them. Unlike OnBlockCommand, this path records nothing.
        chart.blockMode = n;
        chart.RefreshBlockButtons();
        chart.OnUpdate(CHART_UPDATE_CONTENTS);
        return kOk;
    case 33:
        // The digits go into the low bits of the number format: more than
        // 29 would spill into its flags.
        if (n < 0 || n > 29)
            return pfx::SayRefusal(kCommand, kBadArgument, "the significant digits must lie in 0-29");
        // The digits belong to the task and not to the chart, so the chart named in the command
        // only has to exist.
        task.SetSignificantDigits(n);
        return kOk;
    default:
        return pfx::SayRefusal(kCommand, kBadArgument, "unknown attribute " + std::to_string(attribute));
    }
}

// ---- VtChrt2DGet ----

// Whether series `index` of the chart control exists, and its look.
const ChartSeriesLook* seriesLook(ChartControl& control, int index)
{
    // A series can exist without an entry in looks. It then answers with the default look, while
    // null is kept for a series that does not exist. The pointer into looks is good only until
    // that vector changes, so use it at once.
    static const ChartSeriesLook kNone {};
    if (index < 0)
        return nullptr;
    const size_t i = static_cast<size_t>(index);
    if (i < control.looks.size())
        return &control.looks[i];
    return index < control.SeriesCount() ? &kNone : nullptr;
}

// The caller must fill out beforehand: attributes 2 and 34 leave it untouched when the chart has
// no own data and still answer kOk. Several attributes are answered from the chart control and not
// from the records setAttribute writes, so a value just set need not be what comes back.
LONG getAttribute(ChartTask& task, DChart2D& chart, int attribute, int index, double& out)
{
    static const char* const kCommand = "VtChrt2DGet";
    ChartControl& control = chart.control();
    const ChartRangeSettings& range = chart.rangeSettings;
    // Shows the 32 bits of an int as an unsigned number, so -1 is answered as 4294967295 instead
    // of a negative value.
    auto unsignedOf = [](int v) { return static_cast<double>(static_cast<uint32_t>(v)); };
    switch (attribute) {
    case 0:
        // Counts the series the control holds, whereas attribute 34 counts the X series of the own
        // data set.
        out = control.SeriesCount();
        return kOk;
    case 2:
        if (chart.ownData)
            out = chart.ownData->keepLast;
        return kOk;
    case 6:
    case 7:
        out = chart.measChoice1;
        return kOk;
    case 8:
    case 9:
        out = chart.measChoice2;
        return kOk;
    case 11:
        if (index < 0 || static_cast<size_t>(index) >= chart.selectedMeasurements.size())
            return pfx::SayRefusal(
                kCommand, kBadArgument, "the list of selected measurements has no entry " + std::to_string(index));
        out = chart.selectedMeasurements[static_cast<size_t>(index)];
        return kOk;
    case 12:
        out = chart.bins;
        return kOk;
    case 13:
        out = index == 0 ? range.xAuto : range.yAuto;
        return kOk;
    case 14:
    case 15: {
        // An automatic end of an axis answers where the data put it.
        const ChartAxisModel& a = index == 0 ? control.x : control.y;
        double lo = 0, hi = 0;
        // Without data there is no range to report, so even an automatic end answers the stored
        // limit. With data from 3 to 8, an automatic minimum answers 3 and an automatic maximum 8;
        // a fixed end answers its own value.
        const bool data = control.DataRange(index == 0, lo, hi);
        if (attribute == 14)
            out = a.minAuto && data ? lo : a.min;
        else
            out = a.maxAuto && data ? hi : a.max;
        return kOk;
    }
    case 16:
        out = range.showLegend;
        return kOk;
    case 18:
        out = control.plotType;
        return kOk;
    case 19:
        out = unsignedOf(control.object5[0]);
        return kOk;
    case 20:
        out = unsignedOf(control.object5[1]);
        return kOk;
    case 22:
    case 23:
    case 24:
        // Attributes 22 to 24 map to the elements 0 to 2 of view3d; a further case label here
        // would need a larger array.
        out = control.view3d[attribute - 22];
        return kOk;
    case 25:
    case 26:
    case 27:
    case 28:
    case 29: {
        // The five attributes share this lookup, so a series that does not exist is refused in one
        // place. The inner default stands for attribute 29.
        const ChartSeriesLook* look = seriesLook(control, index);
        if (!look)
            return pfx::SayRefusal(kCommand, kBadArgument, "the chart has no series " + std::to_string(index));
        switch (attribute) {
        case 25:
            out = unsignedOf(look->style1[1]);
            break;
        case 26:
            out = look->style1[0];
            break;
        case 27:
            out = look->style1[2];
            break;
        case 28:
            out = look->style3[0];
            break;
        default:
            out = look->style3[2];
            break;
        }
        return kOk;
    }
    case 32:
        out = chart.blockMode;
        return kOk;
    case 33:
        out = task.SignificantDigits();
        return kOk;
    case 34:
        if (chart.ownData)
            out = static_cast<double>(chart.ownData->xSeries.size());
        return kOk;
    case 39:
        out = chart.styleRecord.yAxisProperty17;
        return kOk;
    default:
        return pfx::SayRefusal(kCommand, kBadArgument, "unknown attribute " + std::to_string(attribute));
    }
}

// ---- The data export of VtChrt2DSetStr ----

// Type 0: the data table on the clipboard and passed on to the transfer
// target; 1-3: saved as tab text, comma text or HTML (an empty name asks,
// which no one can headless).  A write that fails keeps the old file.
LONG exportData(DChart2D& chart, int type, const std::string& path)
{
    static const char* const kCommand = "VtChrt2DSetStr(CHRT_EXPORT_DATA)";
    if (type < 0 || type > 3)
        return pfx::SayRefusal(kCommand, kBadArgument,
            "the file type must be CHRT_EXPORT, CHRT_FILE_TAB, CHRT_FILE_CSV or CHRT_FILE_HTML (0-3)");
    if (type == 0) {
        // The export fills in the reason when it fails, and that text goes straight into the
        // refusal.
        std::string why;
        if (!ExportChartDataText(chart, &why))
            return pfx::SayRefusal(kCommand, kBadArgument, why);
        return kOk;
    }
    // The type is known to be 1, 2 or 3 at this point. A cancelled file choice gets its own
    // message; for a failure, SaveResult brings the reason.
    const SaveResult saved = SaveChartDataFile(chart, path, type);
    switch (saved.outcome) {
    case SaveResult::Written:
        return kOk;
    case SaveResult::Cancelled:
        return pfx::SayRefusal(kCommand, kBadArgument, "no file was chosen");
    default:
        return pfx::SayRefusal(kCommand, kBadArgument, saved.why);
    }
}

// The text counterpart of setAttribute. For attribute 21 index chooses between loading (0) and
// saving, and for 30 it is the file type; 5 and 37 pass it to the data set as the series number.
LONG setText(ChartTask&, DChart2D& chart, int attribute, int index, const std::string& text)
{
    static const char* const kCommand = "VtChrt2DSetStr";
    switch (attribute) {
    case 5:
        // As with the data attributes of VtChrt2DSet, a chart without own data ignores the name
        // and answers kOk.
        if (ChartOwnData* set = chart.EnsureOwnData())
            set->Rename(index, text.c_str());
        return kOk;
    case 37:
        if (ChartOwnData* set = chart.EnsureOwnData())
            set->RenameX(index, text.c_str());
        return kOk;
    case 21:
        if (!chart.LoadOrSaveTemplateFile(index == 0, text))
            return pfx::SayRefusal(kCommand, kBadArgument,
                index == 0 ? "cannot read a chart appearance from " + text
                           : "cannot write the chart appearance to " + text);
        InvalidateRect(chart.hwnd(), nullptr, TRUE);
        return kOk;
    case 30:
        return exportData(chart, index, text);
    // Index 1 names the Y axis and any other index the X axis. This differs from attributes 13 to
    // 15, where only 0 means X: an index of 2 sets the X title but the Y limits.
    case 38:
        (index == 1 ? chart.styleRecord.yAxisTitle : chart.styleRecord.xAxisTitle) = text;
        return kOk;
    default:
        return pfx::SayRefusal(kCommand, kBadArgument, "unknown attribute " + std::to_string(attribute));
    }
}

// The element type's size in bytes; 0 for an unknown type.
size_t elementSize(int type)
{
    // The sizes must match the copies in serveVtChrt2DSetArr, which reads 8, 4, 4 and 2 bytes for
    // types 0 to 3. A new type has to be added in both places; its default branch there reads a
    // 2-byte integer.
    switch (type) {
    case 0:
        return 8;
    case 1:
    case 2:
        return 4;
    case 3:
        return 2;
    default:
        return 0;
    }
}

ChartTask* taskOf()
{
    return Task(true);
}

// A chart window that cannot be made is said on the output window.
LONG created(ChartTask& task, int result, const char* what, const std::string& title)
{
    // Reports this one failure only and hands every result back unchanged, so the macro still sees
    // the id or the error code.
    if (result == kNoWindow)
        SayOnOutput(task.MainWindow(),
            std::string("Charts: the ") + what + " window \"" + title + "\" could not be made (-1).");
    return result;
}

} // namespace

} // namespace chrt

using chrt::kBadArgument;
using chrt::kOk;
using chrt::kUnknown;
using Slot = chrt::Slot;

LONG vtchrt::serveVtChrt2DSet(const MacroCall& call)
{
    if (!chrt::slotsAre(call, {Slot::Value, Slot::Value, Slot::Value, Slot::In}, "VtChrt2DSet"))
        return kBadArgument;
    const void* block = chrt::argBlock(call, 3, sizeof(double));
    if (!block)
        return pfx::SayRefusal("VtChrt2DSet", kBadArgument, "the value is not an 8-byte double");
    chrt::ChartTask* task = chrt::taskOf();
    chrt::DChart2D* chart = task ? chrt::chart2D(*task, MacroArg32(call, 0), "VtChrt2DSet") : nullptr;
    if (!chart)
        return kBadArgument;
    double value = 0;
    // Copied bytewise, since the caller's block need not be aligned for a double.
    std::memcpy(&value, block, sizeof value);
    return chrt::setAttribute(*task, *chart, MacroArg32(call, 1), MacroArg32(call, 2), value);
}

LONG vtchrt::serveVtChrt2DCreate(const MacroCall& call)
{
    if (!chrt::slotsAre(call, {Slot::Text, Slot::Value}, "VtChrt2DCreate"))
        return kBadArgument;
    chrt::ChartTask* task = chrt::taskOf();
    if (!task)
        return chrt::kNoTask;
    // Only the low 16 bits count, read as a signed number: 65537 is taken as 1, and 65535 becomes
    // -1 and is refused by the range check.
    const int type = static_cast<int16_t>(call.request->values[1] & 0xFFFF);
    if (type < chrt::CHRT_TYPE_GRAPH || type > chrt::CHRT_TYPE_SCAT)
        return pfx::SayRefusal(
            "VtChrt2DCreate", kBadArgument, "the chart type must be CHRT_TYPE_GRAPH, _HIST or _SCAT (0-2)");
    const std::string title = chrt::argText(call, 0);
    return chrt::created(*task, task->Create2D(title.c_str(), type), "2D chart", title);
}

// No automation objects on this system: the chart's members are reached
// through the VtChrt commands.  Every id answers -5, known or not.
LONG vtchrt::serveVtChrt2DGetControl(const MacroCall&)
{
    return pfx::SayRefusal("VtChrt2DGetControl", kUnknown, "charts have no automation object here");
}

LONG vtchrt::serveVtChrt3DGetControl(const MacroCall&)
{
    return pfx::SayRefusal("VtChrt3DGetControl", kUnknown, "charts have no automation object here");
}

// Writes a whole command whose arguments are one to three plain values. The body is an expression
// that may use task, a0, a1 and a2; those beyond count are 0. a0 must be the chart id, because a
// result of kBadArgument is reported as a missing chart with that number.
#define CHRT_SERVE_VALUES(name, count, body)                                                                           \
    LONG vtchrt::serve##name(const MacroCall& call)                                                                    \
    {                                                                                                                  \
        if (!chrt::valuesAre(call, (count), #name))                                                                    \
            return kBadArgument;                                                                                       \
        chrt::ChartTask* task = chrt::taskOf();                                                                        \
        if (!task)                                                                                                     \
            return chrt::kNoTask;                                                                                      \
        const int a0 = MacroArg32(call, 0);                                                                            \
        const int a1 = (count) > 1 ? MacroArg32(call, 1) : 0;                                                          \
        const int a2 = (count) > 2 ? MacroArg32(call, 2) : 0;                                                          \
        (void)a1;                                                                                                      \
        (void)a2;                                                                                                      \
        const LONG result = (body);                                                                                    \
        if (result == kBadArgument)                                                                                    \
            pfx::SayRefusal(#name, result, "no such chart: " + std::to_string(a0));                                    \
        return result;                                                                                                 \
    }

// The count has to cover the arguments the body uses. With a count of 2, a2 would silently be 0
// instead of the caller's third value.
CHRT_SERVE_VALUES(VtChrt2DShow, 2, task->Show2D(a0, a1))
CHRT_SERVE_VALUES(VtChrt2DMove, 3, task->Move2D(a0, a1, a2))
CHRT_SERVE_VALUES(VtChrt2DSize, 3, task->Size2D(a0, a1, a2))
CHRT_SERVE_VALUES(VtChrt3DShow, 2, task->Show3D(a0, a1))
CHRT_SERVE_VALUES(VtChrt3DMove, 3, task->Move3D(a0, a1, a2))
CHRT_SERVE_VALUES(VtChrt3DSize, 3, task->Size3D(a0, a1, a2))
CHRT_SERVE_VALUES(VtChrt2DGraphToClipboard, 1, task->Clipboard2D(a0))
CHRT_SERVE_VALUES(VtChrt3DGraphToClipboard, 1, task->Clipboard3D(a0))
CHRT_SERVE_VALUES(VtChrt2DUpdate, 1, task->Update2D(a0))

LONG vtchrt::serveVtChrt3DCreate(const MacroCall& call)
{
    if (!chrt::slotsAre(call, {Slot::Text}, "VtChrt3DCreate"))
        return kBadArgument;
    chrt::ChartTask* task = chrt::taskOf();
    if (!task)
        return chrt::kNoTask;
    const std::string title = chrt::argText(call, 0);
    return chrt::created(*task, task->Create3D(title.c_str()), "3D chart", title);
}

LONG vtchrt::serveVtChrt2DSetStr(const MacroCall& call)
{
    if (!chrt::slotsAre(call, {Slot::Value, Slot::Value, Slot::Value, Slot::Text}, "VtChrt2DSetStr"))
        return kBadArgument;
    chrt::ChartTask* task = chrt::taskOf();
    chrt::DChart2D* chart = task ? chrt::chart2D(*task, MacroArg32(call, 0), "VtChrt2DSetStr") : nullptr;
    if (!chart)
        return kBadArgument;
    // argText is safe to call only after slotsAre has confirmed that the fourth argument is an
    // input text.
    return chrt::setText(*task, *chart, MacroArg32(call, 1), MacroArg32(call, 2), chrt::argText(call, 3));
}

LONG vtchrt::serveVtChrt2DSetArr(const MacroCall& call)
{
    static const char* const kCommand = "VtChrt2DSetArr";
    if (!chrt::slotsAre(call, {Slot::Value, Slot::Value, Slot::Value, Slot::Value, Slot::In}, kCommand))
        return kBadArgument;
    chrt::ChartTask* task = chrt::taskOf();
    chrt::DChart2D* chart = task ? chrt::chart2D(*task, MacroArg32(call, 0), kCommand) : nullptr;
    if (!chart)
        return kBadArgument;
    const int type = MacroArg32(call, 1);
    const int series = MacroArg32(call, 2);
    const int count = MacroArg32(call, 3);
    const size_t size = chrt::elementSize(type);
    chrt::ChartOwnData* set = chart->EnsureOwnData();
    // Type, data set and series are checked before the count and the array, and share the answer
    // kUnknown. An unknown type is named first, even if the series is missing as well.
    if (size == 0 || !set || series < 0 || static_cast<size_t>(series) >= set->valueSeries.size()) {
        // The series is emptied for an unknown type, as the values it had
        // are replaced by none.
        if (size == 0 && set)
            set->Replace(series, {});
        return pfx::SayRefusal(kCommand, kUnknown,
            size == 0  ? "the element type is not CHRT_DOUBLE, CHRT_FLOAT, CHRT_LONG or CHRT_INTEGER (0-3)"
                : !set ? "the chart has no own data set"
                       : "the chart's own data has no value series " + std::to_string(series));
    }
    if (count < 0)
        return pfx::SayRefusal(kCommand, kBadArgument, "the count is negative");
    // A negative count must be gone before this cast. Three elements of type 3 need 6 bytes, and
    // three of type 0 need 24; a larger block is accepted and its rest ignored.
    const auto* bytes = static_cast<const unsigned char*>(chrt::argBlock(call, 4, static_cast<size_t>(count) * size));
    if (count > 0 && !bytes)
        return pfx::SayRefusal(kCommand, kBadArgument,
            "the array holds fewer than " + std::to_string(count) + " elements of " + std::to_string(size) + " bytes");
    // Allocated only once the block has been checked against the count. A count of 0 gives an
    // empty vector, the loop never touches bytes, and the series ends up empty.
    std::vector<double> values(static_cast<size_t>(count));
    for (size_t i = 0; i < values.size(); ++i) {
        const unsigned char* p = bytes + i * size;
        switch (type) {
        case 0:
            std::memcpy(&values[i], p, 8);
            break;
        case 1: {
            // Elements are copied into a variable of their own type first, as the block may be
            // unaligned. The widening to double is exact for float and for both integer types.
            float f;
            std::memcpy(&f, p, 4);
            values[i] = f;
            break;
        }
        case 2: {
            int32_t v;
            std::memcpy(&v, p, 4);
            values[i] = v;
            break;
        }
        // Only type 3 can reach this branch, since elementSize has turned away the unknown types.
        default: {
            int16_t v;
            std::memcpy(&v, p, 2);
            values[i] = v;
            break;
        }
        }
    }
    // The new values replace the whole series. Nothing is appended, and no OnUpdate is called
    // here.
    set->Replace(series, std::move(values));
    return kOk;
}

LONG vtchrt::serveVtChrt2DGet(const MacroCall& call)
{
    if (!chrt::slotsAre(call, {Slot::Value, Slot::Value, Slot::Value, Slot::Out}, "VtChrt2DGet"))
        return kBadArgument;
    // slotsAre only makes sure that the output pointer is not null; its size is checked here,
    // before the 8 bytes are read and written. A negative size is refused too.
    if (call.request->sizes[3] < static_cast<LONG>(sizeof(double)))
        return pfx::SayRefusal("VtChrt2DGet", kBadArgument, "the output holds fewer than 8 bytes");
    chrt::ChartTask* task = chrt::taskOf();
    chrt::DChart2D* chart = task ? chrt::chart2D(*task, MacroArg32(call, 0), "VtChrt2DGet") : nullptr;
    if (!chart)
        return kBadArgument;
    void* out = reinterpret_cast<void*>(call.request->values[3]);
    double value = 0;
    // Starts from what the caller's variable holds, so an attribute that has nothing to answer
    // hands the same value back instead of 0.
    std::memcpy(&value, out, sizeof value);
    const LONG result = chrt::getAttribute(*task, *chart, MacroArg32(call, 1), MacroArg32(call, 2), value);
    // A refused request leaves the caller's variable as it was.
    if (result == kOk)
        std::memcpy(out, &value, sizeof value);
    return result;
}
