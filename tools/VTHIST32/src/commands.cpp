// The VtHst macro commands: each acts on the current histogram record and
// answers as the command tables of the macro language say; every refusal
// is said on the error output in words.  Commands arriving from a macro
// record nothing: what the user does in the histogram window records them.
#include "hist.h"

#include "graphwin/windowcommands.h"
#include "kspfx/macroargs.h"
#include "vthist32_macro.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vthist {

namespace {

// beginCommand lets these two through when no histogram is current: the first makes one, and
// serveVtHstGet handles the missing record itself.
constexpr int kCreateCommand = 12010;
constexpr int kGetCommand = 12160;

constexpr LONG kNoCurrent = -2;
constexpr LONG kNoImage = -6;
// Here it answers a print request when there is no table or graph to print.
constexpr LONG kNoWindow = -1000;

// Attributes of VtHstSetAttr.
enum : int {
    kColourModel = 100,
    kAutoUpdate = 102,
    kSpatialCal = 103,
    kIntensityCal = 104,
    kAccumulate = 105,
    kLineType = 106,
    kBins = 107,
    kStatistics = 111,
    kGrid = 113,
    // serveVtHstSetAttr takes 120 to 122 as one range and subtracts kChannel1 to get the curve
    // index, so 121 is curve 1. The numbers must stay consecutive, and no other attribute may be
    // given 121.
    kChannel1 = 120,
    kChannel3 = 122,
};

// Items of VtHstGet.
enum : int {
    kGetBins = 100,
    // Without a current histogram this item and kGetValues go to QuickHistogram as plain numbers,
    // so their values must agree with what that function expects.
    kGetStats = 103,
    kGetValues = 104,
    kGetRange = 105,
    kGetWindow = 109,
    kGetBins32 = 113,
    kGetChannels = 114,
};

// Handlers return this result directly, so a refusal ends the command. Some refused attribute
// values pass the code 0: the reason is still said, though the code is not an error number.
LONG refuse(const char* command, LONG code, const std::string& why)
{
    return pfx::SayRefusal(command, code, why);
}

HistoTask& taskOf()
{
    // beginCommand made the task before any handler runs.
    return *tool().task(true);
}

// Valid only after beginCommand has found a current record. VtHstCreate and VtHstGet run without
// that check, so they must not call this before they know that a record exists.
HistoWindow& currentRecord()
{
    return *taskOf().current();
}

// Turns the outcome of writing an output argument into the command's answer.
LONG written(bool ok)
{
    return ok ? 0 : MCR_BAD_ARGUMENT;
}

// A recount from a macro: -6 with the reason when the histogram could not
// be counted (its counts are then 0, never a result).
LONG recounted(HistoWindow& w, const char* command)
{
    const HistoFault f = taskOf().recompute(w);
    if (f != HistoFault::None)
        return refuse(command, kNoImage, std::string("the histogram is not counted: ") + HistoFaultText(f));
    return 0;
}

// The current record's window, as the window commands act on it.
graphwin::WindowCommands windowCommands()
{
    return {currentRecord().view, "the histogram has no window to act on"};
}

// Template mode: the window's own dialog for the command decides, as the
// menu item `menuCommand` opens it.  False outside template mode or
// without a window.
bool askInWindow(HistoWindow& w, int menuCommand)
{
    // A true result means that the dialog has taken over and the caller must return without
    // applying its own arguments.
    if (!tool().templateMode() || !w.view.dialog)
        return false;
    // A named local, so that it lasts until SendMessage returns; SendMessage comes back only when
    // the dialog has handled the command.
    const graphwin::Quiet quiet(w.view);
    SendMessage(w.view.dialog, WM_COMMAND, MAKEWPARAM(menuCommand, BN_CLICKED), 0);
    return true;
}

const char* commandName(int command)
{
    return pfx::CommandName(vthist32::kMacroExecFunctionHandlers, command, "VtHst");
}

} // namespace

// Checks what the commands have in common, so that the handlers need not. The order decides which
// reason is given: with neither a histogram nor an image, a command other than create or get
// answers -2, not -6.
LONG HistoTool::beginCommand(const MacroCall& call)
{
    Enter(call.mainWindow, pfx::ProgressOf(call.progress));
    HistoTask* t = task(true);
    if (!t)
        return pfx::kMacroRefused;
    if (call.command != kCreateCommand && call.command != kGetCommand && !t->current())
        return refuse(commandName(call.command), kNoCurrent,
            "no histogram is current (VtHstCreate or VtHstSelect makes one current)");
    // The commands on the histogram window itself need no image.
    static constexpr int kWindowCommands[] = {12020, 12040, 12050, 12060, 12070, 12140};
    // VtHstCreate and VtHstGet are not in the list, so both need an active image window even
    // though they may run without a current histogram.
    if (std::find(std::begin(kWindowCommands), std::end(kWindowCommands), call.command) == std::end(kWindowCommands)
        && !pfx::ActiveWindow(call.mainWindow))
        return refuse(commandName(call.command), kNoImage, "there is no active image");
    return 0;
}

// For example, an unassigned 12015 answers 0 in silence, while 12170 lies outside the range and is
// refused.
LONG HistoTool::unknownCommand(const MacroCall& call)
{
    // The numbers of the tool's range that name no command do nothing.
    if (call.command >= 12010 && call.command <= 12160)
        return 0;
    return refuse("VTHIST32", MACRO_UNKNOWN_COMMAND, "command " + std::to_string(call.command) + " is not served");
}

} // namespace vthist

using namespace vthist;

LONG vthist32::serveVtHstCreate(const MacroCall&)
{
    // As the menu item does: the report object and the data-collector
    // source first.
    tool().registerReport();
    // Returns at once when the source is already registered. As long as the collector's entry is
    // not found nothing is marked as done, so the next VtHstCreate tries again.
    tool().registerCollector();
    HistoTask& t = taskOf();
    std::string why;
    // Opening and counting can fail separately: a failed open answers -1, an opened histogram
    // whose count failed answers -6, and the slot number is returned only when both went well.
    if (!t.open(false, &why))
        return refuse("VtHstCreate", -1, "no histogram was opened: " + why);
    if (t.lastFault != HistoFault::None)
        return refuse(
            "VtHstCreate", kNoImage, std::string("the histogram is not counted: ") + HistoFaultText(t.lastFault));
    return t.currentSlot();
}

LONG vthist32::serveVtHstDestroy(const MacroCall&)
{
    return graphwin::DestroyFromMacro(taskOf());
}

LONG vthist32::serveVtHstMaximize(const MacroCall&)
{
    return windowCommands().show(SW_MAXIMIZE, "VtHstMaximize");
}

LONG vthist32::serveVtHstMinimize(const MacroCall&)
{
    return windowCommands().show(SW_MINIMIZE, "VtHstMinimize");
}

LONG vthist32::serveVtHstMove(const MacroCall& call)
{
    return windowCommands().move(call, "VtHstMove");
}

LONG vthist32::serveVtHstRestore(const MacroCall&)
{
    return windowCommands().show(SW_RESTORE, "VtHstRestore");
}

LONG vthist32::serveVtHstSize(const MacroCall& call)
{
    return windowCommands().size(call, "VtHstSize");
}

LONG vthist32::serveVtHstSave(const MacroCall& call)
{
    HistoTask& t = taskOf();
    const HistoWindow& w = currentRecord();
    const char* name = MacroArgText(call.request, 0);
    // A missing name becomes an empty string, since building a std::string from a null pointer is
    // not allowed.
    const std::string file = name ? name : "";
    // Keeps the low 16 bits, so that a negative Integer does not set the flag bits above them:
    // -32768 becomes 0x8000.
    unsigned flags = static_cast<unsigned>(pfx::ArgValue(call, 1)) & 0xFFFF;
    // The destinations are tested in a fixed order: printer, then clipboard or transfer, then
    // file. When flags name several, the first one found is served and the others are ignored; for
    // the printer the table likewise goes before the graph.
    if (flags & kPrinter) {
        if (flags & kTable)
            return PrintHistoTable(currentRecord(), false)
                ? 0
                : refuse("VtHstSave", kNoWindow, "the histogram has no data table to print");
        if (!PrintHistoGraph(currentRecord(), false))
            return refuse("VtHstSave", kNoWindow, "the histogram has no graph to print");
        return 0;
    }
    if (flags & (kClipboard | kDde)) {
        // The graph is copied as a graph only for a plain clipboard request without the table
        // flag. Every other combination, the transfer included, goes out as text.
        if (!(flags & kDde) && (flags & kGraph) && !(flags & kTable))
            return CopyHistoGraph(currentRecord())
                ? 0
                : refuse("VtHstSave", kNoImage, "the histogram graph cannot be put on the clipboard");
        if (!CopyHistogramText(t, w, flags))
            return refuse("VtHstSave", kNoImage, "the histogram text cannot be put on the clipboard");
        // The transfer works from the clipboard, so the text has to be there first.
        if ((flags & kDde) && !TransferClipboard())
            return refuse("VtHstSave", kNoImage, "no program takes the data over the transfer");
        return 0;
    }
    // Without a statistics flag the file gets the data, so flags of 0 still write something. From
    // here on kData decides between the two writers, and it wins when a statistics flag is set as
    // well.
    if (!(flags & (kStats | kStatsFile)))
        flags |= kData;
    // Picks the menu command by content and append flag: data is 1002, or 1005 to append;
    // statistics are 1006, or 1007 to append. The file name from the macro is not used on this
    // path.
    if (askInWindow(
            currentRecord(), (flags & kData) ? ((flags & kAppend) ? 1005 : 1002) : ((flags & kAppend) ? 1007 : 1006)))
        return 0;
    return graphwin::SaveFileFromMacro("VtHstSave", file, [&] {
        return (flags & kData) ? WriteHistogramData(t, file, w, flags) : WriteHistogramStats(t, file, w, flags);
    });
}

LONG vthist32::serveVtHstScale(const MacroCall& call)
{
    if (askInWindow(currentRecord(), 1310))
        return 0;
    HistogramRecord& r = currentRecord().histo;
    const int axis = MacroArg16(call, 0);
    // The argument reads the other way round from the field: 0 means a manual range, any other
    // value an automatic one. The limits are stored in both cases.
    const bool manual = MacroArg16(call, 1) == 0;
    const double low = MacroArgSingle(call, 2), high = MacroArgSingle(call, 3);
    // Axis 0 is x; every other number is taken as y.
    if (axis == 0) {
        r.xLow = low;
        r.xHigh = high;
        r.manualX = manual;
    } else {
        r.yLow = low;
        r.yHigh = high;
        r.manualY = manual;
    }
    // A range that leaves the cursors outside puts them back in it: the
    // range statistics follow them.
    ValidateHistogramScale(r);
    // Has to follow the validation, which may have moved the cursors these statistics are taken
    // at. The refresh comes last so that the view shows the final values.
    ComputeHistogramStats(r);
    RefreshHistoView(currentRecord());
    return 0;
}

LONG vthist32::serveVtHstSelect(const MacroCall& call)
{
    return graphwin::SelectFromMacro(taskOf(), MacroArg16(call, 0), "VtHstSelect", "histogram");
}

// Attributes that are switches use `on`, so any nonzero value turns them on; those that choose
// among several settings check or convert `value` themselves.
LONG vthist32::serveVtHstSetAttr(const MacroCall& call)
{
    HistoWindow& w = currentRecord();
    HistogramRecord& r = w.histo;
    const int attribute = MacroArg16(call, 0), value = MacroArg16(call, 1);
    const bool on = value != 0;
    switch (attribute) {
    case kColourModel:
        // The macro counts colour models from 0 and the record from 1, so a value of 2 is stored
        // as 3. The upper bound is therefore one less than the last model of the record.
        if (value < 0 || value > kColourYiq - 1)
            return refuse("VtHstSetAttr", 0, "the colour model " + std::to_string(value) + " is not one of 0 to 3");
        // An unchanged model needs no recount.
        if (value + 1 == r.colourModel)
            return 0;
        r.colourModel = value + 1;
        NameHistogramCurves(w);
        return recounted(w, "VtHstSetAttr");
    case kAutoUpdate:
        r.autoUpdate = on;
        // Turning it on recounts at once, so that the histogram does not wait for the next change
        // to catch up; turning it off leaves the counts as they are.
        return on ? recounted(w, "VtHstSetAttr") : 0;
    case kSpatialCal:
        r.spatialCalibration = on;
        // A float image keeps this label setting on even when spatial calibration is turned off.
        SetHistoAxisLabels(w, 1, on || r.imageType == IMC_FLOAT);
        // The old limits were in the former unit, so they are cleared before the recount.
        r.yLow = r.yHigh = 0;
        return recounted(w, "VtHstSetAttr");
    case kIntensityCal:
        r.intensityCalibration = on;
        SetHistoAxisLabels(w, 0, on);
        // The same for the x limits, whose unit is that of the intensity.
        r.xLow = r.xHigh = 0;
        return recounted(w, "VtHstSetAttr");
    case kAccumulate:
        if (!SetAccumulate(r, on))
            return refuse("VtHstSetAttr", pfx::kMacroRefused, "there is no memory for the cumulative view");
        RefreshHistoView(w);
        return 0;
    case kLineType:
        SetHistoGraphBars(w, on);
        RefreshHistoView(w);
        return 0;
    case kBins: {
        if (askInWindow(w, 1303))
            return 0;
        HistoFault fault = HistoFault::None;
        // The Integer argument is signed, so larger counts arrive negative; the cast to 16 bits
        // unsigned restores them: -25536 becomes 40000.
        const int changed
            = SetBinCount(r, static_cast<uint32_t>(static_cast<uint16_t>(value)), r.labelPosition, &fault);
        // A fault with nothing changed means that the count itself was refused. A fault after a
        // change, tested next, means that the new count was taken but the image could not be
        // counted. No change and no fault goes on to the refresh.
        if (changed == 0 && fault != HistoFault::None)
            return refuse("VtHstSetAttr", 0,
                "the bin count " + std::to_string(static_cast<uint16_t>(value))
                    + " is refused: " + HistoFaultText(fault));
        if (fault != HistoFault::None)
            return refuse(
                "VtHstSetAttr", kNoImage, std::string("the histogram is not counted: ") + HistoFaultText(fault));
        ComputeHistogramStats(r);
        RefreshHistoView(w);
        return 0;
    }
    case kStatistics:
        if (value < 0 || value > 2)
            return refuse("VtHstSetAttr", 0, "the display mode " + std::to_string(value) + " is not one of 0 to 2");
        SetHistoDisplayMode(w, value);
        return 0;
    case kGrid:
        // Only the value 1 shows the table; every other value hides it.
        if (!ShowHistoTable(w, value == 1))
            return refuse("VtHstSetAttr", pfx::kMacroRefused, "the data table cannot be made");
        UpdateHistoPanel(w);
        return 0;
    default:
        // An attribute number that is not known falls through to 0 without a message.
        if (attribute >= kChannel1 && attribute <= kChannel3) {
            SetHistoCurveShown(w, attribute - kChannel1, on);
            RefreshHistoView(w);
        }
        return 0;
    }
}

LONG vthist32::serveVtHstUpdate(const MacroCall&)
{
    const LONG r = recounted(currentRecord(), "VtHstUpdate");
    // The collector is told even when the recount failed; the answer to the macro is still that of
    // the recount.
    TellCollector();
    return r;
}

LONG vthist32::serveVtHstGet(const MacroCall& call)
{
    HistoTask& t = taskOf();
    const int item = MacroArg16(call, 0);
    const int argument = MacroArg16(call, 1);
    HistoWindow* w = t.current();
    // Answered before the test for a record, because having none is a proper answer here: the slot
    // is then -1.
    if (item == kGetWindow) {
        const int16_t slot = static_cast<int16_t>(w ? t.currentSlot() : -1);
        return written(pfx::WriteArgOutput(call, 2, &slot, sizeof slot, "VtHstGet"));
    }
    // With no histogram the answers are worked out from the active image, and no record is made.
    if (!w) {
        const CORIMG image = pfx::ActiveImage(call.mainWindow);
        const LONG type = image >= 0 ? CorImgTypeOf(image) : -1;
        switch (item) {
        case kGetBins:
        case kGetBins32:
        case kGetChannels: {
            if (type < 0)
                return refuse("VtHstGet", kNoCurrent, "there is no histogram and no active image");
            if (item == kGetChannels) {
                const int16_t channels = static_cast<int16_t>(ChannelsOf(type));
                return written(pfx::WriteArgOutput(call, 2, &channels, sizeof channels, "VtHstGet"));
            }
            const uint32_t bins = DefaultBinCount(type, image);
            if (item == kGetBins32) {
                const int32_t b = static_cast<int32_t>(bins);
                return written(pfx::WriteArgOutput(call, 2, &b, sizeof b, "VtHstGet"));
            }
            // The 16-bit answer, as with a histogram: a count that does not
            // fit gives 0.
            const int16_t b = static_cast<int16_t>(bins >= 32768 ? 0 : bins);
            // The 0 is written before the refusal, so the macro's variable is set in either case.
            // An image with 65536 bins gives 0 and MCR_BAD_ARGUMENT here, while kGetBins32
            // delivers the number.
            if (!pfx::WriteArgOutput(call, 2, &b, sizeof b, "VtHstGet"))
                return MCR_BAD_ARGUMENT;
            return bins >= 32768
                ? refuse("VtHstGet", MCR_BAD_ARGUMENT, std::to_string(bins) + " bins do not fit an Integer")
                : 0;
        }
        case kGetStats:
        case kGetValues: {
            std::vector<float> values;
            HistoFault fault = HistoFault::None;
            const int r = QuickHistogram(image, item, argument, values, &fault);
            // Only -8 is translated to the code for a missing image; other codes of QuickHistogram
            // reach the macro unchanged.
            if (r != 0)
                return refuse("VtHstGet", r == -8 ? kNoImage : r, HistoFaultText(fault));
            if (values.empty())
                return 0;
            return written(pfx::WriteArgOutput(call, 2, values.data(), values.size() * sizeof(float), "VtHstGet"));
        }
        default:
            return refuse("VtHstGet", kNoCurrent, "no histogram is current");
        }
    }
    const HistogramRecord& r = w->histo;
    // A histogram with fewer than three channels, or an argument outside 0 to 2, is served from
    // channel 0 instead of being refused.
    const int channel = r.channels >= 3 && argument >= 0 && argument <= 2 ? argument : 0;
    switch (item) {
    case kGetBins: {
        const bool fits = r.binCount < 32768;
        const int16_t b = static_cast<int16_t>(fits ? r.binCount : 0);
        if (!pfx::WriteArgOutput(call, 2, &b, sizeof b, "VtHstGet"))
            return MCR_BAD_ARGUMENT;
        return fits ? 0
                    : refuse("VtHstGet", MCR_BAD_ARGUMENT,
                        std::to_string(r.binCount) + " bins do not fit an Integer (HSTGET_BINS32 gives them)");
    }
    case kGetBins32: {
        const int32_t b = static_cast<int32_t>(r.binCount);
        return written(pfx::WriteArgOutput(call, 2, &b, sizeof b, "VtHstGet"));
    }
    case kGetChannels: {
        const int16_t c = static_cast<int16_t>(r.channels);
        return written(pfx::WriteArgOutput(call, 2, &c, sizeof c, "VtHstGet"));
    }
    case kGetStats: {
        HistogramStats s {};
        ChannelStats(r, channel, s);
        // Macros read these by position, so the order is fixed: mean, deviation, sum, minimum,
        // maximum. It differs from the collector's order, which starts with the minimum. The
        // macro's array needs room for five Singles.
        const float five[5] = {static_cast<float>(s.mean), static_cast<float>(s.stdDev), static_cast<float>(s.sum),
            static_cast<float>(s.minimum), static_cast<float>(s.maximum)};
        return written(pfx::WriteArgOutput(call, 2, five, sizeof five, "VtHstGet"));
    }
    case kGetRange: {
        HistogramRangeStats s {};
        ChannelRangeStats(r, channel, s);
        // Also read by position, into room for eight Singles: the cursor values, area and
        // percentage, the counts at the cursors, then the cursors' bins.
        const float eight[8] = {static_cast<float>(s.x1Value), static_cast<float>(s.x2Value),
            static_cast<float>(s.area), static_cast<float>(s.percent), static_cast<float>(s.countX1),
            static_cast<float>(s.countX2), static_cast<float>(s.x1Bin), static_cast<float>(s.x2Bin)};
        return written(pfx::WriteArgOutput(call, 2, eight, sizeof eight, "VtHstGet"));
    }
    case kGetValues: {
        if (argument < -1)
            return refuse("VtHstGet", MCR_BAD_ARGUMENT, "the count " + std::to_string(argument) + " is negative");
        const size_t total = r.counts.size();
        // -1 asks for every count, and a larger request is cut to what exists: 1000 of 256 gives
        // 256. A request for 0 writes nothing and succeeds.
        const size_t count = argument == -1 ? total : std::min(static_cast<size_t>(argument), total);
        if (count == 0)
            return 0;
        std::vector<float> values(count);
        // Macros take Singles, which hold whole numbers exactly up to 16777216; larger counts are
        // rounded.
        for (size_t i = 0; i < count; ++i)
            values[i] = static_cast<float>(r.counts[i]);
        return written(pfx::WriteArgOutput(call, 2, values.data(), count * sizeof(float), "VtHstGet"));
    }
    default:
        return refuse("VtHstGet", MACRO_UNKNOWN_COMMAND, "the item " + std::to_string(item) + " is not served");
    }
}

// The table given here is also the one commandName looks names up in, so refusals name a command
// as it is served.
PFX_MACRO_ENTRY(MacroExecFunction, vthist::HistoTool, vthist32::kMacroExecFunctionHandlers)
