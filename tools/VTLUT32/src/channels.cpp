// The display channels as the tool uses them: binding the tool state to the
// active image, fetching a channel's display record, resetting kinds of
// the records and refreshing what the image window shows.
#include "curveedit.h"
#include "lutdlg.h"
#include "tool.h"

#include "vtproto/appmsg.h"

#include <cstdio>

namespace vtlut {

namespace {

// Colour and palette images have the shared channel and red, green and
// blue; every other type the shared channel alone.
WORD channelCountOf(int type)
{
    return type == IMC_PALETTE || type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 4 : 1;
}

// Without an image both tables keep their previous contents.
void readTables(ContrastToolState& state)
{
    if (state.activeImage < 0)
        return;
    CorImgControl(state.activeImage, COR_CTL_PALETTE, 0, 0, state.palette.data());
    CorImgControl(state.activeImage, COR_CTL_DISPLAY_MAP, 0, 0, state.displayTable.data());
}

} // namespace

// Null without a bound image or when the control call reports an error, so callers must test it.
// ResetLut changes settings by writing through this pointer, with no call to store them back.
COR_DISPLAY_RECORD* FetchRecord(const ContrastToolState& state, int channel)
{
    if (state.activeImage < 0)
        return nullptr;
    COR_DISPLAY_RECORD* record = nullptr;
    if (CorImgControl(state.activeImage, COR_CTL_DISPLAY_RECORD, channel, 0, &record) != 0)
        return nullptr;
    return record;
}

COR_DISPLAY_RECORD* CurrentRecord(ContrastToolState& state)
{
    // The cached pointer is not checked against state.channel: code that changes the channel or
    // the image has to clear or refetch it. A failed fetch leaves it null, and the next call tries
    // again.
    if (!state.record)
        state.record = FetchRecord(state, state.channel);
    return state.record;
}

void BindToActiveImage(ContrastToolState& state)
{
    HWND main = state.mainWindow;
    pfx::ActiveWindow(main);
    state.activeImage = pfx::ActiveImage(main);
    // Cleared before the early returns, so that no path leaves the record of the previously bound
    // image behind.
    state.channelCount = 0;
    state.record = nullptr;
    if (state.activeImage < 0) {
        state.imageType = 0;
        LutDialogEnable(state, false);
        return;
    }
    state.imageType = CorImgTypeOf(state.activeImage);
    // A bilevel image is treated as no image: with activeImage at -1, FetchRecord and readTables
    // refuse to work on it. The type stays IMC_BILEVEL, while having no image at all gives 0.
    if (state.imageType <= IMC_BILEVEL) {
        state.imageType = IMC_BILEVEL;
        state.activeImage = -1;
        LutDialogEnable(state, false);
        return;
    }
    state.channelCount = channelCountOf(state.imageType);
    // A colour channel still selected from an earlier image does not exist here; with four
    // channels the selection is kept.
    if (state.channelCount == 1)
        state.channel = 0;
    state.cursor = POINT {0, 0};
    readTables(state);
    if (state.dialog) {
        // Called to fill state.record before the dialog functions receive the state.
        CurrentRecord(state);
        LutDialogValuesFromRecord(state);
        LutDialogGridBox(state);
        CurveEditorRedraw(state);
        LutDialogCurveList(state);
        LutDialogPointFields(state);
        LutDialogPixelReadout(state);
        LutDialogEnable(state, true);
    }
}

// Puts one kind of setting back to its neutral value and leaves the others alone; an unknown kind
// changes nothing. The tone curves return to points with equal coordinates, the straight line from
// 0 to 255.
void ResetLutKind(COR_DISPLAY_RECORD& record, int kind, int gammaSteps)
{
    switch (kind) {
    case kBrightness:
        record.brightness = 50;
        break;
    case kContrast:
        record.contrast = 45;
        break;
    case kGamma:
        // Middle of the gamma steps; an odd count rounds down.
        record.gamma = static_cast<WORD>(gammaSteps / 2);
        break;
    case kHighShadow:
        record.hiShad[0] = COR_CURVE_POINT {0, 0};
        record.hiShad[1] = COR_CURVE_POINT {255, 255};
        break;
    case kFourTones:
        for (int i = 0; i < 5; ++i) {
            // Gives 0, 63, 127, 191 and 255. The 1 is not taken off at i = 0, where it would give
            // -1.
            const LONG level = i == 4 ? 255 : 64 * i - (i > 0 ? 1 : 0);
            record.fourTones[i] = COR_CURVE_POINT {level, level};
        }
        break;
    case kEightTones:
        for (int i = 0; i < 9; ++i) {
            // Gives 0, 31, 63, 95, 127, 159, 191, 223 and 255.
            const LONG level = i == 8 ? 255 : 32 * i - (i > 0 ? 1 : 0);
            record.eightTones[i] = COR_CURVE_POINT {level, level};
        }
        break;
    case kFreeForm:
        for (SHORT& offset : record.freeForm)
            offset = 0;
        break;
    default:
        break;
    }
}

void ResetLut(HWND mainWindow, int channel, int kind, bool record)
{
    ContrastToolState* state = tool().state(mainWindow);
    HWND window = pfx::ActiveWindow(mainWindow);
    if (!state || !window)
        return;
    const CORIMG image = state->activeImage;
    const int steps = tool().gammaSteps();
    // A channel whose record cannot be fetched is skipped and the remaining ones are still reset.
    const auto resetIn = [&](int c, int k) {
        if (COR_DISPLAY_RECORD* r = FetchRecord(*state, c))
            ResetLutKind(*r, k, steps);
    };
    // Kinds of one channel in the order the controls depend on each other.
    static const int kOrder[] = {kHighShadow, kBrightness, kContrast, kGamma, kFourTones, kEightTones, kFreeForm};
    // Without a bound image the count is 0; the single pass then finds no record and changes
    // nothing.
    const int channels = state->channelCount > 0 ? state->channelCount : 1;
    if (channel == kEveryChannel) {
        for (int c = 0; c < channels; ++c) {
            if (kind == kAllKinds)
                for (int k : kOrder)
                    resetIn(c, k);
            else
                resetIn(c, kind);
        }
    } else if (kind == kAllKinds) {
        for (int k : kOrder)
            resetIn(channel, k);
    } else {
        resetIn(channel, kind);
        if (image >= 0)
            CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr);
    }
    // The wider resets redraw here, once, after all records are changed; a single kind of a single
    // channel has already redrawn above and sends no requests to the program.
    if (channel == kEveryChannel || kind == kAllKinds) {
        if (image >= 0)
            CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr);
        pfx::Request(mainWindow, REQ_REFRESH_WINDOW, 0);
        pfx::Request(mainWindow, REQ_NOP, 0);
    }
    // The record and tables are fetched again after the reset and before the dialog is updated
    // from the state.
    state->record = FetchRecord(*state, state->channel);
    readTables(*state);
    if (state->dialog) {
        LutDialogValuesFromRecord(*state);
        LutDialogPointFields(*state);
        LutDialogPixelReadout(*state);
        CurveEditorRedraw(*state);
    }
    if (record) {
        char statement[64];
        // The channel is written as its number, the kind by its name.
        std::snprintf(statement, sizeof statement, "VtLutReset(%d, %s)", channel, KindName(kind));
        pfx::Record(mainWindow, statement, MACRO_KIND_RESULT);
    }
    // Only marks the window for painting; FALSE leaves the background unerased.
    InvalidateRect(window, nullptr, FALSE);
}

// Redraws the program's active image without binding the state to it: the tables are still read
// from state->activeImage, which BindToActiveImage sets. Without a tool state the image and window
// are refreshed all the same.
void RefreshLutDisplay(HWND mainWindow)
{
    HWND window = pfx::ActiveWindow(mainWindow);
    const CORIMG image = pfx::ActiveImage(mainWindow);
    if (!window || image < 0)
        return;
    CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr);
    if (ContrastToolState* state = tool().state(mainWindow, false)) {
        state->externalRefresh = false;
        readTables(*state);
        pfx::Request(mainWindow, REQ_REFRESH_WINDOW, 0);
        LutDialogPixelReadout(*state);
    }
    InvalidateRect(window, nullptr, FALSE);
}

} // namespace vtlut
