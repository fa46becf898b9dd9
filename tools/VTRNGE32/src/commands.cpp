// The display range tool's macro commands: VtDrShow (20000), VtDrGet
// (20100) and VtDrSet (20200) on the active image.
#include "rngedlg.h"
#include "tool.h"

#include "vtmcall32_commands.h"
#include "vtrnge32_macro.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace rnge {

namespace {

// Slot 0 of VtDrGet and VtDrSet. kBest and kRangeReset only act, so VtDrGet answers both with
// MACRO_UNKNOWN_COMMAND.
enum Selector : int {
    kRange = 1,
    kGamma = 2,
    kInverted = 3,
    kBest = 4,
    kRangeFloat = 5,
    kRangeReset = 6,
};

// Must pass before word, index16 or data is used: those read call.request without testing it for
// null.
bool hasSlots(const MacroCall& call, int count)
{
    return call.request && call.request->argCount >= count;
}

// Slots 0 and 1 as unsigned 16-bit values, read as the signed index the
// macro passed where a sign matters.
int word(const MacroCall& call, int i)
{
    return static_cast<uint16_t>(call.request->values[i]);
}

int index16(const MacroCall& call, int i)
{
    return static_cast<int16_t>(call.request->values[i]);
}

// Slot 2 is optional because VtDrSet asks for two slots only; a missing one reads as null, which
// lets a reset be called without a buffer.
void* data(const MacroCall& call)
{
    return call.request->argCount >= 3 ? reinterpret_cast<void*>(call.request->values[2]) : nullptr;
}

// The data of slot 2 when it holds at least `size` bytes, else null.
void* data(const MacroCall& call, LONG size)
{
    void* p = data(call);
    // A non-null p proves that slot 2 exists, so sizes[2] is read only after that test.
    return p && call.request->sizes[2] >= size ? p : nullptr;
}

// Returns kRefused so that a caller can report and leave in one statement.
LONG refuse(const char* command, const char* why)
{
    std::fprintf(stderr, "Vistrel Prime: %s: %s (%d)\n", command, why, kRefused);
    return kRefused;
}

CORIMG activeImage()
{
    return pfx::ActiveImage(tool().MainWindow());
}

HWND activeWindow()
{
    return pfx::ActiveWindow(tool().MainWindow());
}

// The dialog shows the state's markers, statistics and texts again.
void showChanged(RangeState& state)
{
    // The statistics are renewed even with the dialog closed; texts and drawing follow only when
    // the dialog shows this very state.
    DrUpdateStatistics(state, 0);
    if (DialogIsOpen() && DialogState() == &state) {
        DialogRefreshTexts();
        DialogRepaint();
    }
}

// Changes the state only. The levels span the whole type while the markers span the bins: with
// 1024 bins and a top level of 65535 the high marker is 1023 and displayHigh is 65535. The caller
// writes to the image.
void markersToAll(RangeState& state)
{
    if (DialogIsOpen())
        DialogZoomOut();
    state.zoomLow = 0;
    state.zoomHigh = state.bins - 1;
    state.lowMarker = 0;
    state.highMarker = state.bins - 1;
    state.displayLow = 0;
    state.displayHigh = static_cast<WORD>(state.topLevel);
}

// The image's own range removed: it shows its full range again.
void removeRange(CORIMG image)
{
    COR_DISPLAY_RANGE record {};
    // Read first, so that the fields not set below go back to the image as they were found.
    DrGetRange(image, record);
    record.low = 0;
    record.high = static_cast<WORD>(CorImgTypeLevels(ImageType(image)) - 1);
    record.noRange = 1;
    CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &record);
}

LONG setLevels(CORIMG image, HWND window, RangeState* state, int low, int high)
{
    const LONG levels = CorImgTypeLevels(ImageType(image));
    // Equal levels are refused here, although DrSetRange itself takes them. With 256 levels, 0 to
    // 255 passes and 0 to 256 does not.
    if (!(low < high) || high >= levels || low < 0)
        return refuse("VtDrSet", "the range is not low < high within the image's levels");
    // Without a state there are no markers to keep in step, so the range goes straight to the
    // image.
    if (!state)
        return DrSetRange(window, image, low, high);
    // The levels are kept exactly; only the markers snap to the bins.
    const int failed = DrApplyLevels(*state, low, high);
    // On failure the markers and the displayed levels of the state are still the old ones.
    if (failed != 0)
        return failed;
    // Reads the range back from the image, so it has to follow the write.
    DrMarkersFromRange(*state);
    showChanged(*state);
    return 0;
}

// Index 0 sets the displayed levels, index 1 with kRangeFloat the intensity range of a
// floating-point image, and index -1 puts range, gamma and inversion back.
LONG setRange(const MacroCall& call, CORIMG image, HWND window, RangeState* state, int selector, int index)
{
    const int type = ImageType(image);
    if (selector == kRangeFloat && index == 1) {
        const auto* values = static_cast<const float*>(data(call, 8));
        if (type != IMC_FLOAT || !values)
            return refuse("VtDrSet", "an intensity range is set on floating-point images only");
        double range[2] = {values[0], values[1]};
        // Written as a negation so that a NaN at either end is refused too.
        if (!(range[0] < range[1]))
            return refuse("VtDrSet", "the intensity range is not low < high");
        return CorImgControl(image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range);
    }
    if (index == 0) {
        const void* in = data(call, 8);
        if (!in)
            return refuse("VtDrSet", "no range is given");
        int low = 0, high = 0;
        if (selector == kRange) {
            int32_t v[2];
            std::memcpy(v, in, sizeof v);
            // Only the low 16 bits count: -1 becomes 65535, which setLevels then accepts or
            // refuses by the image's level count.
            low = static_cast<uint16_t>(v[0]);
            high = static_cast<uint16_t>(v[1]);
        } else {
            float v[2];
            std::memcpy(v, in, sizeof v);
            if (type == IMC_FLOAT) {
                double rl = 0.0, rh = 0.0;
                ImageIntensityRange(image, rl, rh);
                const double top = static_cast<double>(CorImgTypeLevels(type) - 1);
                // Keeps the divisions below from dividing by zero, and refuses a NaN range as
                // well.
                if (!(rh > rl))
                    return refuse("VtDrSet", "the image's intensity range is a single value");
                // Intensities become levels by linear scaling, with the fraction cut off. For an
                // intensity range of 0.0 to 2.0 and a top level of 65535, the value 0.5 gives
                // 16383.75 and so level 16383.
                low = static_cast<int>((v[0] - rl) * top / (rh - rl));
                high = static_cast<int>((v[1] - rl) * top / (rh - rl));
            } else {
                low = static_cast<int>(v[0]);
                high = static_cast<int>(v[1]);
            }
        }
        return setLevels(image, window, state, low, high);
    }
    if (index == -1) {
        // Has to come before removeRange: when DrSetInverted changes the flag it also clears
        // noRange, which would give the image its own range again.
        DrSetInverted(window, image, 0);
        DrSetGamma(window, image, 1.0);
        removeRange(image);
        if (state) {
            state->gamma = 1.0;
            markersToAll(*state);
            showChanged(*state);
            DrApplyMarkers(*state);
        }
        if (window)
            InvalidateRect(window, nullptr, FALSE);
        VtLutReset(4, 7);
        return 0;
    }
    // Other indexes change nothing and still answer 0, for instance index 1 with kRange.
    return 0;
}

} // namespace

} // namespace rnge

using namespace rnge;

// A non-zero slot 0 opens the dialog and passes on showDialog's result; zero closes it.
LONG vtrnge32::serveVtDrShow(const MacroCall& call)
{
    if (!hasSlots(call, 1))
        return kRefused;
    if (word(call, 0) != 0)
        return tool().showDialog();
    DialogClose();
    return 0;
}

// The answer is copied into the buffer of slot 2, which must hold 8 bytes for either range, 4 for
// the gamma and 2 for the inversion.
LONG vtrnge32::serveVtDrGet(const MacroCall& call)
{
    if (!hasSlots(call, 3))
        return kRefused;
    const CORIMG image = activeImage();
    const int selector = word(call, 0);
    const int index = index16(call, 1);
    void* out = data(call);
    // kBest is left out because it has no answer to write; it goes on to the unknown command
    // below.
    if (!out && selector >= kRange && selector <= kRangeFloat && selector != kBest)
        return refuse("VtDrGet", "no buffer is given for the answer");
    COR_DISPLAY_RANGE record {};
    switch (selector) {
    case kRange: {
        // An image without its own range answers with its full one, such as 0 and 255 for 256
        // levels, because DrGetRange fills the record in that case too.
        DrGetRange(image, record);
        const int32_t v[2] = {record.low, record.high};
        std::memcpy(out, v, sizeof v);
        return 0;
    }
    case kGamma: {
        const auto g = static_cast<float>(DrGetGamma(image));
        std::memcpy(out, &g, sizeof g);
        return 0;
    }
    case kInverted: {
        DrGetRange(image, record);
        const auto inv = static_cast<int16_t>(record.inverted);
        std::memcpy(out, &inv, sizeof inv);
        return 0;
    }
    case kRangeFloat: {
        // These zeros are the answer for an index other than 0 or 1.
        float v[2] = {0.0f, 0.0f};
        const int type = ImageType(image);
        double rl = 0.0, rh = 0.0;
        ImageIntensityRange(image, rl, rh);
        if (index == 0) {
            DrGetRange(image, record);
            if (type == IMC_FLOAT) {
                const double top = static_cast<double>(CorImgTypeLevels(type) - 1);
                // The inverse of the scaling in setRange. As that one cuts fractions, a value set
                // as 0.5 in a range of 0.0 to 2.0 is level 16383 of 65535 and comes back as about
                // 0.49998.
                v[0] = static_cast<float>(record.low * (rh - rl) / top + rl);
                v[1] = static_cast<float>(record.high * (rh - rl) / top + rl);
            } else {
                v[0] = static_cast<float>(record.low);
                v[1] = static_cast<float>(record.high);
            }
        } else if (index == 1) {
            v[0] = static_cast<float>(rl);
            v[1] = static_cast<float>(rh);
        }
        std::memcpy(out, v, sizeof v);
        return 0;
    }
    default:
        return MACRO_UNKNOWN_COMMAND;
    }
}

LONG vtrnge32::serveVtDrSet(const MacroCall& call)
{
    if (!hasSlots(call, 2))
        return kRefused;
    RangeTool& t = tool();
    const CORIMG image = activeImage();
    HWND window = activeWindow();
    // May be null: most settings work on the image alone, and only kBest creates a state, because
    // it needs a histogram.
    RangeState* state = t.stateOf(image);
    const int selector = word(call, 0);
    const int index = index16(call, 1);
    switch (selector) {
    case kRange:
    case kRangeFloat:
        return setRange(call, image, window, state, selector, index);
    case kGamma: {
        const auto* g = static_cast<const float*>(data(call, 4));
        if (!g)
            return refuse("VtDrSet", "no gamma is given");
        DrSetGamma(window, image, static_cast<double>(*g));
        // Read back rather than copied from the argument: the image stores the gamma as a table
        // index, so the value in force can differ from the one asked for.
        if (state)
            state->gamma = DrGetGamma(image);
        return 0;
    }
    case kInverted:
        // The index serves as the mode here: 0 turns inversion off, 1 turns it on and 2 toggles
        // it.
        DrSetInverted(window, image, index);
        return 0;
    case kBest: {
        // A new state has just counted its histogram.
        int failed = 0;
        if (!state) {
            state = t.createState(&failed);
            if (!state)
                return failed != 0 ? failed : kNoMemory;
        } else {
            failed = DrComputeHistogram(*state, false);
        }
        // Also catches a state that was created although its first count failed; its best-fit bins
        // must not be applied.
        if (failed != 0)
            return failed;
        state->lowMarker = state->bestLow;
        state->highMarker = state->bestHigh;
        // Comes after the marker change, as the marker statistics are computed from the new
        // positions.
        DrUpdateStatistics(*state, DialogStatisticsChannel());
        const int written = DrApplyMarkers(*state);
        if (DialogIsOpen() && DialogState() == state) {
            DialogRefreshTexts();
            DialogRepaint();
        }
        return written;
    }
    // Unlike index -1 of the range, this leaves the gamma setting alone and does not call
    // VtLutReset.
    case kRangeReset:
        removeRange(image);
        if (state) {
            markersToAll(*state);
            showChanged(*state);
            DrApplyMarkers(*state);
        }
        if (window)
            InvalidateRect(window, nullptr, FALSE);
        return 0;
    default:
        return MACRO_UNKNOWN_COMMAND;
    }
}
