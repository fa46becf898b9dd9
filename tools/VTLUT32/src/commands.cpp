// The contrast tool's macro commands 13000-13110: apply, load, reset,
// save, the attributes and controls of the display records, the display
// table and the dialog.  13020, 13120 and 13130 are the stretch,
// binarize and equalise commands (stretch.cpp); the pseudo-colour
// commands 20500-20699 are pccommands.cpp.
#include "apply.h"
#include "curveedit.h"
#include "lutdlg.h"
#include "lutfile.h"
#include "statements.h"
#include "stretch.h"
#include "tool.h"

#include "vtlut32_macro.h"
#include "vtmcall32_codes.h"
#include "vtproto/appmsg.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace vtlut {

namespace {

// Keeps the low 16 bits of the argument as a signed number, so 0xFFFE arrives as -2; VtLutSetAttr
// needs this for its negative contrast values. Neither the request nor the index is checked here,
// so hasArguments must have succeeded first.
int16_t shortArgument(const MacroCall& call, int i)
{
    return static_cast<int16_t>(call.request->values[i]);
}

// The same 16 bits unsigned: a macro's -1 becomes 65535, so a test against the upper bound alone
// also refuses negative numbers.
WORD wordArgument(const MacroCall& call, int i)
{
    return static_cast<WORD>(call.request->values[i]);
}

// The value is the address of the macro's own text. It can be null, and both callers turn that
// into an empty string before using it.
const char* textArgument(const MacroCall& call, int i)
{
    return reinterpret_cast<const char*>(call.request->values[i]);
}

// Every command that reads arguments calls this first, since the readers above dereference the
// request unchecked. On failure `refusal` holds the code that the command must return at once; on
// success it is left alone.
bool hasArguments(const MacroCall& call, int count, const char* command, LONG& refusal)
{
    if (call.request && call.request->argCount >= count)
        return true;
    refusal = pfx::SayRefusal(
        command, MCR_BAD_ARGUMENT, "it needs " + std::to_string(count) + (count == 1 ? " argument" : " arguments"));
    return false;
}

// The size of the display table a macro reads: three planes for colour
// images, one otherwise.
LONG tableSize(int type)
{
    // 256 entries to a plane, so 3 x 256 = 768 for the three colour types. Item 0 of VtLutData
    // returns this number, from which a macro can size the buffer it passes for item 1.
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 768 : 256;
}

// After brightness, contrast or gamma changed: the program told when the
// shared channel changed, the dialog follows the record, the display is
// rebuilt.
void afterValueChange(ContrastToolState& state, int attribute)
{
    if (state.channel == 0)
        pfx::Request(state.mainWindow, REQ_NOP, 0);
    LutDialogValuesFromRecord(state);
    if (attribute == kContrast)
        CurveEditorRedraw(state);
    RefreshLutDisplay(state.mainWindow);
}

// The load and save commands in template mode: the file dialog opens with
// the name as its initial text; false when the user cancelled.
bool chooseInTemplate(const pfx::Tool& t, bool save, std::string& name)
{
    if (!t.templateMode())
        return true;
    // The zeroed buffer and the copy limited to one less than its size keep the text terminated: a
    // name of 300 characters is cut to 259.
    char chosen[MAX_PATH] = {};
    std::strncpy(chosen, name.c_str(), sizeof chosen - 1);
    if (!LutFileDialog(t.mainWindow(), save, chosen))
        return false;
    name = chosen;
    return true;
}

} // namespace

// The first argument picks the item and decides what the result means: a table size, the image
// core's answer, or a value of the display record. The second argument is an address and may be
// left out, which counts as null; only items 1 and 2 insist on it.
LONG ServeLutData(const MacroCall& call)
{
    LONG refusal = 0;
    if (!hasArguments(call, 1, "VtLutData", refusal))
        return refusal;
    const int item = shortArgument(call, 0);
    HWND main = call.mainWindow;
    const CORIMG image = pfx::ActiveImage(main);
    const int type = CorImgTypeOf(image);
    void* data = call.request->argCount >= 2 ? reinterpret_cast<void*>(call.request->values[1]) : nullptr;
    switch (item) {
    case 0:
        return tableSize(type);
    case 1:
        if (!data)
            return pfx::SayRefusal("VtLutData", MCR_BAD_ARGUMENT, "item 1 needs a buffer for the display table");
        return CorImgControl(image, COR_CTL_DISPLAY_MAP, 0, 0, data);
    case 2: {
        if (!data)
            return pfx::SayRefusal("VtLutData", MCR_BAD_ARGUMENT, "item 2 needs the display table to set");
        const LONG result = CorImgControl(image, COR_CTL_SET_DISPLAY_MAP, 0, 0, data);
        // The display is refreshed whatever the core answered, and that answer is still what the
        // macro gets.
        RefreshLutDisplay(main);
        return result;
    }
    case 3:
    case 4:
    case 5: {
        // The record pointer is taken as it stands, without going through CurrentRecord, so a
        // missing state and a state without a record are refused alike.
        ContrastToolState* state = tool().state(main);
        const COR_DISPLAY_RECORD* record = state ? state->record : nullptr;
        if (!record)
            return pfx::SayRefusal(
                "VtLutData", MCR_NO_IMAGE, "the tool holds no display record yet (set an attribute or reset first)");
        // These are the stored forms. VtLutSetAttr converts a contrast percentage and a gamma
        // before storing them, so items 4 and 5 need not return the number that a macro set.
        return item == 3 ? record->brightness : item == 4 ? record->contrast : record->gamma;
    }
    default:
        return pfx::SayRefusal("VtLutData", MCR_UNKNOWN_KIND, "the item is not 0 to 5");
    }
}

} // namespace vtlut

using namespace vtlut;

// The bilevel result is picked out first because it alone gets an explanation here; other negative
// results go back as they are, and anything else becomes 0.
LONG vtlut32::serveVtLutApply(const MacroCall& call)
{
    const int result = ConfirmAndApplyLut(call.mainWindow);
    if (result == kApplyBilevel)
        return pfx::SayRefusal("VtLutApply", result, "a bilevel image has no display table to apply");
    if (result < 0)
        return result;
    return 0;
}

// This and the next two commands hand over the whole call, so ContrastMacroExec has to tell from
// the call itself which of them was meant.
LONG vtlut32::serveVtLutBinarize(const MacroCall& call)
{
    return ContrastMacroExec(call);
}

LONG vtlut32::serveVtLutStretch(const MacroCall& call)
{
    return ContrastMacroExec(call);
}

LONG vtlut32::serveVtHstEqualize(const MacroCall& call)
{
    return ContrastMacroExec(call);
}

LONG vtlut32::serveVtLutLoad(const MacroCall& call)
{
    LONG refusal = 0;
    if (!hasArguments(call, 1, "VtLutLoad", refusal))
        return refusal;
    const char* given = textArgument(call, 0);
    std::string name = given ? given : "";
    // Cancelling the dialog returns -12 before the image or its settings are touched. Outside
    // template mode there is no dialog and the macro's name is used unchanged.
    if (!chooseInTemplate(tool(), false, name))
        return -12;
    const CORIMG image = pfx::ActiveImage(call.mainWindow);
    // The settings are reset once the file was read and found good.
    const int result = LoadLutFile(call.mainWindow, image, name.c_str(), nullptr);
    // Refreshing and binding again happen after a failed load too; the result is looked at only at
    // the end, where a negative code is passed on and all else becomes 0.
    RefreshLutDisplay(call.mainWindow);
    if (ContrastToolState* state = tool().state(call.mainWindow))
        BindToActiveImage(*state);
    return result < 0 ? result : 0;
}

LONG vtlut32::serveVtLutReset(const MacroCall& call)
{
    LONG refusal = 0;
    if (!hasArguments(call, 2, "VtLutReset", refusal))
        return refusal;
    const int channel = wordArgument(call, 0), kind = wordArgument(call, 1);
    ContrastToolState* state = tool().state(call.mainWindow);
    if (!state)
        return MCR_NO_MEMORY;
    // With four channels 0 to 3 pass, with one only 0, and kEveryChannel passes in both cases. The
    // maximum with 1 keeps channel 0 valid while the count is still 0.
    if (channel != kEveryChannel && channel >= std::max<int>(state->channelCount, 1))
        return pfx::SayRefusal("VtLutReset", MCR_BAD_ARGUMENT,
            "the channel must be 0" + std::string(state->channelCount == 4 ? " to 3" : "") + " or 4 (every channel)");
    // One bound is enough, because wordArgument cannot return a negative number.
    if (kind > kAllKinds)
        return pfx::SayRefusal("VtLutReset", MCR_BAD_ARGUMENT, "the kind must be 0 to 7");
    ResetLut(call.mainWindow, channel, kind, false);
    return 0;
}

LONG vtlut32::serveVtLutSave(const MacroCall& call)
{
    LONG refusal = 0;
    if (!hasArguments(call, 2, "VtLutSave", refusal))
        return refusal;
    const char* given = textArgument(call, 0);
    const char* description = textArgument(call, 1);
    std::string name = given ? given : "";
    if (!chooseInTemplate(tool(), true, name))
        return -12;
    // A null description is written as an empty one. Saving changes nothing on display, so no
    // refresh follows as it does after loading.
    const int result = WriteLutFile(pfx::ActiveImage(call.mainWindow), name.c_str(), description ? description : "");
    return result < 0 ? result : 0;
}

// The attribute is read unsigned but the value signed, so that -1 and -2 can be told from large
// numbers. Brightness, contrast and gamma write to the display record; grid, curve and channel
// change only the tool's state and so work without a record.
LONG vtlut32::serveVtLutSetAttr(const MacroCall& call)
{
    LONG refusal = 0;
    if (!hasArguments(call, 2, "VtLutSetAttr", refusal))
        return refusal;
    const int attribute = wordArgument(call, 0);
    const int value = shortArgument(call, 1);
    ContrastToolState* state = tool().state(call.mainWindow);
    if (!state)
        return MCR_NO_MEMORY;
    // May be null. The cases that write to the record test it themselves, after the range check,
    // so a bad value is reported ahead of a missing image.
    COR_DISPLAY_RECORD* record = CurrentRecord(*state);
    switch (attribute) {
    case kBrightness:
        if (value < 0 || value > 100)
            return pfx::SayRefusal("VtLutSetAttr", MCR_BAD_ARGUMENT, "the brightness must be 0 to 100");
        if (!record)
            return pfx::SayRefusal("VtLutSetAttr", MCR_NO_IMAGE, "the image has no display settings");
        record->brightness = static_cast<WORD>(value);
        afterValueChange(*state, attribute);
        return 0;
    case kContrast:
        // Must come before the range check, which would refuse both values. Inverting is an action
        // rather than a stored contrast, so it needs no record and skips afterValueChange.
        if (value == -2 || value == -1) {
            InvertLut(call.mainWindow, value == -2 ? kInvertData : kInvertDisplay, pfx::ProgressOf(call.progress));
            return 0;
        }
        if (value < 0 || value > 100)
            return pfx::SayRefusal("VtLutSetAttr", MCR_BAD_ARGUMENT,
                "the contrast must be 0 to 100 percent (-1 inverts the display, -2 the image)");
        if (!record)
            return pfx::SayRefusal("VtLutSetAttr", MCR_NO_IMAGE, "the image has no display settings");
        record->contrast = static_cast<WORD>(ContrastOfPercent(value));
        afterValueChange(*state, attribute);
        return 0;
    case kGamma: {
        const int steps = tool().gammaSteps();
        // The lower limit is rounded up and the upper one down, so every accepted value times 100
        // stays inside the gamma table. If the table began at 1050, the lowest value would be
        // (1050 + 99) / 100 = 11, since 10 would give 1000 and fall below it.
        const LONG lowest = (CorImgIndexToGamma(0) + 99) / 100, highest = CorImgIndexToGamma(steps - 1) / 100;
        if (value < lowest || value > highest)
            return pfx::SayRefusal("VtLutSetAttr", MCR_BAD_ARGUMENT,
                "the gamma must be " + std::to_string(lowest) + " to " + std::to_string(highest)
                    + " (gamma times 100)");
        if (!record)
            return pfx::SayRefusal("VtLutSetAttr", MCR_NO_IMAGE, "the image has no display settings");
        // The record holds a table index, not the gamma. A macro's 100 means gamma 1.00 and goes
        // to the conversion as 10000.
        record->gamma = static_cast<WORD>(CorImgGammaToIndex(value * 100));
        afterValueChange(*state, attribute);
        return 0;
    }
    case kAttrGrid:
        // No range check is needed: the editor only asks whether this is zero, so any other value
        // shows the grid.
        state->grid = static_cast<WORD>(value);
        LutDialogGridBox(*state);
        CurveEditorRedraw(*state);
        return 0;
    case kAttrCurve:
        if (value < kHighShadow || value > kFreeForm)
            return pfx::SayRefusal("VtLutSetAttr", MCR_BAD_ARGUMENT,
                "the curve must be LUT_HISHAD, LUT_4TONES, LUT_8TONES or LUT_FREEFORM (3 to 6)");
        state->curveKind = static_cast<SHORT>(value);
        LutDialogCurveList(*state);
        CurveEditorRedraw(*state);
        LutDialogPointFields(*state);
        return 0;
    case kAttrChannel:
        if (value < 0 || value >= std::max<int>(state->channelCount, 1))
            return pfx::SayRefusal("VtLutSetAttr", MCR_BAD_ARGUMENT,
                state->channelCount == 4 ? "the channel must be 0 to 3" : "the image has channel 0 alone");
        state->channel = static_cast<WORD>(value);
        // The cached record belongs to the channel just left. Dropping it keeps later changes from
        // landing in that channel's settings.
        state->record = nullptr;
        LutDialogValuesFromRecord(*state);
        return 0;
    // These two numbers are refused as bad arguments, which lets a macro tell them from attributes
    // the tool does not know at all.
    case 100:
    case 117:
        return pfx::SayRefusal("VtLutSetAttr", MCR_BAD_ARGUMENT, "the attribute cannot be set by a macro");
    default:
        return pfx::SayRefusal("VtLutSetAttr", MCR_UNKNOWN_ATTRIBUTE, "the attribute is not one the tool knows");
    }
}

// Takes the curve kind, the address of an array of 16-bit levels and their count. What a level
// sets depends on the kind: the input of the two high/shadow points, the output of the tone
// points, or a whole free-form column. Points beyond the count keep their values and surplus
// levels are ignored, so three levels for LUT_4TONES change points 0 to 2 and leave 3 and 4.
LONG vtlut32::serveVtLutSetControl(const MacroCall& call)
{
    LONG refusal = 0;
    if (!hasArguments(call, 3, "VtLutSetControl", refusal))
        return refusal;
    const int kind = wordArgument(call, 0);
    const auto* levels = reinterpret_cast<const int16_t*>(call.request->values[1]);
    const int count = wordArgument(call, 2);
    if (kind < kHighShadow || kind > kFreeForm)
        return pfx::SayRefusal("VtLutSetControl", MCR_BAD_ARGUMENT,
            "the curve must be LUT_HISHAD, LUT_4TONES, LUT_8TONES or LUT_FREEFORM (3 to 6)");
    if (count < 1 || !levels)
        return pfx::SayRefusal("VtLutSetControl", MCR_BAD_ARGUMENT, "the levels are missing");
    ContrastToolState* state = tool().state(call.mainWindow);
    if (!state)
        return MCR_NO_MEMORY;
    state->curveKind = static_cast<SHORT>(kind);
    COR_DISPLAY_RECORD* record = CurrentRecord(*state);
    if (!record)
        return pfx::SayRefusal("VtLutSetControl", MCR_NO_IMAGE, "the image has no display settings");
    // Levels outside the range are pulled to its ends rather than refused: 300 becomes 255 and -5
    // becomes 0.
    const auto clampLevel = [](int v) { return std::clamp(v, 0, 255); };
    switch (kind) {
    case kHighShadow:
        for (int i = 0; i < std::min(count, 2); ++i)
            record->hiShad[i].in = clampLevel(levels[i]);
        break;
    case kFourTones:
        for (int i = 0; i < std::min(count, 5); ++i)
            record->fourTones[i].out = clampLevel(levels[i]);
        break;
    case kEightTones:
        for (int i = 0; i < std::min(count, 9); ++i)
            record->eightTones[i].out = clampLevel(levels[i]);
        break;
    default:
        // The free form is stored as the distance from the straight line where output equals
        // input. Level 200 in column 50 is kept as 150, and level 0 in column 255 as -255.
        for (int i = 0; i < std::min(count, 256); ++i)
            record->freeForm[i] = static_cast<SHORT>(clampLevel(levels[i]) - i);
        break;
    }
    if (state->dialog) {
        RefreshLutDisplay(call.mainWindow);
        CurveEditorRedraw(*state);
    } else {
        // Without the dialog there is no editor to redraw, so the core is asked directly to
        // rebuild the display from the records and the image window, if there is one, is marked
        // for repainting.
        CorImgControl(state->activeImage, COR_CTL_REDRAW, 0, 0, nullptr);
        if (HWND window = pfx::ActiveWindow(call.mainWindow))
            InvalidateRect(window, nullptr, FALSE);
    }
    return 0;
}

// A nonzero argument opens the dialog. Zero closes it, or in template mode holds the macro here
// until the user is done; with no dialog open, zero does nothing.
LONG vtlut32::serveVtLutShow(const MacroCall& call)
{
    LONG refusal = 0;
    if (!hasArguments(call, 1, "VtLutShow", refusal))
        return refusal;
    ContrastToolState* state = tool().state(call.mainWindow);
    if (!state)
        return MCR_NO_MEMORY;
    if (wordArgument(call, 0) != 0) {
        ShowLutDialog(*state);
        return 0;
    }
    if (!state->dialog)
        return 0;
    if (!tool().templateMode()) {
        CloseLutDialog(*state);
        return 0;
    }
    // The user works in the dialog until closing it, which goes on with the
    // macro and leaves the dialog open.
    MSG message;
    // Runs the messages itself so that the dialog stays usable while the macro waits. It ends when
    // the dialog is gone, and also when GetMessage returns 0 for WM_QUIT or -1 for an error.
    while (state->dialog && GetMessage(&message, nullptr, 0, 0) > 0) {
        // Windows uses the low four bits of wParam internally, so they are masked off before the
        // comparison. Leaving the loop before the message is dispatched is what keeps the dialog
        // open.
        if (message.hwnd == state->dialog && message.message == WM_SYSCOMMAND && (message.wParam & 0xFFF0) == SC_CLOSE)
            break;
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return 0;
}
