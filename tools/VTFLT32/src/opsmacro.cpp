// OpsMacroExecFunction: the image operation and background correction
// commands (15000-15070).  Each performing command works on a local record
// (the dialog's settings stay as they are), and answers the active image's
// document id on success or the failure's code.
#include "macroargs.h"
#include "kspfx/host.h"
#include "ops.h"

#include "vtflt32_macro.h"
#include "vtproto/apprequest.h"

#include <vtsys/winuser.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace flt {

namespace {

constexpr LONG kNoDocument = -6;
constexpr LONG kBadArgument = -7;
constexpr int kNewImageFlag = 1;
constexpr int kSwapFlag = 2;
constexpr int kFloatImageFlag = 4;
constexpr int kLogicRgbBase = 100;

bool enoughArguments(const MacroCall& c, int count)
{
    return c.request && c.request->argCount >= count;
}

HWND windowOfDoc(HWND app, int doc)
{
    return reinterpret_cast<HWND>(pfx::Request(app, REQ_WINDOW_BY_DOC_ID, doc));
}

bool dialogOpen(const OpsSettings* r)
{
    return r && r->dialog && IsWindow(r->dialog);
}

// The local record of a command: no dialog, the active image window as
// the first operand.
OpsSettings localRecord(HWND app)
{
    OpsSettings r = DefaultOpsSettings();
    r.backMethod = 0;
    r.first = ActiveWindow(app);
    return r;
}

void selectRow(OpsSettings& r, int code, bool logic)
{
    r.operation = OperationTable()[RowOfCode(code, logic)].button;
}

// The number logic commands select the Set row with code 6, but Set is an
// arithmetic row, which writes the real values: they get the integer ones.
void setRowTakesIntegerValues(OpsSettings& r)
{
    if (RowOfButton(r.operation) != kSetRow)
        return;
    for (int i = 0; i < 3; ++i)
        r.realValues[i] = r.intValues[i];
}

int destinationOf(int flags, bool floatAllowed)
{
    if (floatAllowed && (flags & kFloatImageFlag))
        return kToFloatImage;
    return (flags & kNewImageFlag) ? kToNewImage : kToFirstOperand;
}

// Flag 2: the named document is the first operand, the active image the
// second.
void swapOperands(OpsSettings& r, int flags)
{
    if (flags & kSwapFlag)
        std::swap(r.first, r.second);
}

// The rest of an operation of two images once its operands are set: the
// operation (its low byte, and whether the result is converted directly),
// the destination (flag 4, as the recorder writes it for a floating-point
// result, so that the statement plays back to the same destination) and
// the operands' order.
void setImageOperation(OpsSettings& r, int operation, bool logic, int flags)
{
    selectRow(r, operation & 0xFF, logic);
    r.direct = (operation & kDirectConversionBit) != 0 ? 1 : 0;
    r.destination = destinationOf(flags, true);
    swapOperands(r, flags);
}

// Template mode: the dialog shows the command's settings while the user
// decides; true when the command is to be performed.
bool waitInDialog(HWND app, OpsToolState*& s, const OpsSettings& command, bool background)
{
    const bool wasOpen = dialogOpen(background ? s->back : s->ops);
    FindMenuCommandRequest find {"VTFLT32.DLL", static_cast<uint16_t>(background ? 101 : 102)};
    const LRESULT menuCommand = pfx::Request(app, REQ_FIND_MENU_COMMAND, reinterpret_cast<LPARAM>(&find));
    if (menuCommand > 0)
        SendMessage(app, WM_COMMAND, static_cast<WPARAM>(menuCommand), 0);
    s = FindOpsState(app);
    if (!s)
        return false;
    OpsSettings* record = background ? s->back : s->ops;
    if (!wasOpen && dialogOpen(record)) {
        const HWND dialog = record->dialog;
        *record = command;
        record->dialog = dialog;
        if (background)
            RefreshBackDialog(dialog, *record);
        else
            UpdateOpsDialog(dialog, *record, true);
    }
    const bool answer = WaitForUser(app, kStrSelectOperation);
    s = FindOpsState(app);
    if (s && !wasOpen) {
        OpsSettings* open = background ? s->back : s->ops;
        if (dialogOpen(open))
            DestroyWindow(open->dialog);
    }
    return answer;
}

// The names of the performing commands, for what a run without a screen
// says of a failure.
const char* commandName(int command)
{
    for (const MacroHandlerEntry& entry : vtflt32::kOpsMacroExecFunctionHandlers)
        if (entry.command == command)
            return entry.name;
    return "image operation";
}

// A failure in words on standard error: a macro command shows no message
// box, and its result code alone says little to whoever reads the run.
void sayFailure(int command, LONG result)
{
    const char* why = "the operation failed";
    switch (result) {
    case kNoDocument:
        why = "no image window is active";
        break;
    case kBadArgument:
        why = "the arguments are wrong or missing, or the document id names no image";
        break;
    case kNoOperand:
        why = "an operand is missing or cannot be read";
        break;
    case kAreaNotOpened:
        why = "an image area could not be opened";
        break;
    case kNoResultImage:
        why = "out of memory";
        break;
    case COR_ERR_BAD_TYPE:
        why = "the operation does not take this image type";
        break;
    default:
        break;
    }
    std::fprintf(stderr, "Image operations: %s: %s (%ld)\n", commandName(command), why, static_cast<long>(result));
}

// The common course of the performing commands: `fill` decodes the
// arguments into the local record (false: wrong arguments).
template<typename Fill>
LONG perform(const MacroCall& c, int arguments, bool background, Fill fill, bool documentOperand = false)
{
    const HWND app = c.mainWindow;
    const bool existed = FindOpsState(app) != nullptr;
    OpsToolState* s = GetOrCreateOpsState(app);
    if (!s)
        return kBadArgument;
    if (c.progress)
        s->progress = *c.progress;
    const bool templateMode = pfx::TemplateRunning(app);
    OpsSettings r = localRecord(app);
    LONG result = 0;
    if (!enoughArguments(c, arguments) || !fill(r)) {
        result = kBadArgument;
    } else if (!ActiveWindow(app)) {
        result = kNoDocument;
    } else if (!r.first || (documentOperand && !r.second)) {
        // The document id of the second operand names no image window.
        result = kBadArgument;
    } else {
        bool performIt = true;
        if (templateMode)
            performIt = waitInDialog(app, s, r, background);
        if (performIt && s)
            result = background ? ApplyBackgroundCorrection(nullptr, r, *s) : ApplyOperation(r, nullptr, *s);
        pfx::Request(app, REQ_REDRAW_WINDOW, 0);
    }
    // A state this command made for itself goes with it.
    s = FindOpsState(app);
    if (!existed && s && !dialogOpen(s->ops) && !dialogOpen(s->back))
        ReleaseOpsState(app);
    if (result != 0) {
        sayFailure(c.command & 0xFFFF, result);
        // A missing operand is a wrong document id to the macro.
        return result == kNoOperand ? kBadArgument : result;
    }
    return static_cast<LONG>(pfx::Request(app, REQ_WINDOW_DOC_ID, 0));
}

void closeByButton(OpsSettings* r)
{
    if (!dialogOpen(r))
        return;
    const HWND dialog = r->dialog;
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    if (IsWindow(dialog))
        DestroyWindow(dialog);
}

} // namespace

} // namespace flt

using namespace flt;

LONG vtflt32::serveVtOpBkgndSubtract(const MacroCall& c)
{
    return perform(
        c, 2, true,
        [&](OpsSettings& r) {
            r.second = windowOfDoc(c.mainWindow, argU16(c, 0));
            r.backMethod = 1;
            r.destination = argU16(c, 1) != 0 ? kToNewImage : kToFirstOperand;
            return true;
        },
        true);
}

LONG vtflt32::serveVtOpBkgndCorrect(const MacroCall& c)
{
    return perform(
        c, 3, true,
        [&](OpsSettings& r) {
            r.second = windowOfDoc(c.mainWindow, argU16(c, 0));
            r.backMethod = 0;
            r.blackLevel = argU16(c, 1);
            r.destination = argU16(c, 2) != 0 ? kToNewImage : kToFirstOperand;
            return true;
        },
        true);
}

LONG vtflt32::serveVtOpImageArithmetics(const MacroCall& c)
{
    return perform(
        c, 4, false,
        [&](OpsSettings& r) {
            r.second = windowOfDoc(c.mainWindow, argU16(c, 0));
            const double value = argFloat(c, 1);
            if (!std::isfinite(value))
                return false;
            r.offset = value;
            r.scale = value;
            setImageOperation(r, argU16(c, 2), false, argU16(c, 3));
            return true;
        },
        true);
}

LONG vtflt32::serveVtOpImageLogic(const MacroCall& c)
{
    return perform(
        c, 3, false,
        [&](OpsSettings& r) {
            r.second = windowOfDoc(c.mainWindow, argU16(c, 0));
            setImageOperation(r, argU16(c, 1), true, argU16(c, 2));
            return true;
        },
        true);
}

LONG vtflt32::serveVtOpNumberArithmetics(const MacroCall& c)
{
    return perform(c, 3, false, [&](OpsSettings& r) {
        const double value = argFloat(c, 0);
        if (!std::isfinite(value))
            return false;
        r.numberMode = 1;
        selectRow(r, argU16(c, 1), false);
        r.realValues[0] = r.realValues[1] = r.realValues[2] = value;
        if (OperationTable()[RowOfButton(r.operation)].flags & kOpNumerator)
            r.scale = value;
        r.destination = destinationOf(argU16(c, 2), true);
        return true;
    });
}

LONG vtflt32::serveVtOpNumberLogic(const MacroCall& c)
{
    return perform(c, 3, false, [&](OpsSettings& r) {
        r.numberMode = 1;
        const auto value = static_cast<uint16_t>(argU16(c, 0));
        r.intValues[0] = r.intValues[1] = r.intValues[2] = value;
        selectRow(r, argU16(c, 1), true);
        setRowTakesIntegerValues(r);
        r.destination = destinationOf(argU16(c, 2), true);
        return true;
    });
}

LONG vtflt32::serveVtOpNumberRgb(const MacroCall& c)
{
    return perform(c, 3, false, [&](OpsSettings& r) {
        float values[3] = {};
        if (c.request->values[0] == 0 || (c.request->flags[0] & MACRO_ARG_IN) == 0
            || c.request->sizes[0] < static_cast<LONG>(sizeof values))
            return false;
        std::memcpy(values, reinterpret_cast<const void*>(c.request->values[0]), sizeof values);
        for (const float v : values)
            if (!std::isfinite(v))
                return false;
        r.numberMode = 1;
        const int operation = argU16(c, 1);
        if (operation < kLogicRgbBase) {
            selectRow(r, operation, false);
            for (int i = 0; i < 3; ++i)
                r.realValues[i] = values[i];
            // The reciprocal's numerator is the first value, as with one value.
            r.scale = values[0];
        } else {
            selectRow(r, operation - kLogicRgbBase, true);
            for (int i = 0; i < 3; ++i)
                r.intValues[i] = static_cast<uint16_t>(std::fmin(std::fmax(std::trunc(values[i]), 0.0f), 65535.0f));
            setRowTakesIntegerValues(r);
        }
        r.destination = destinationOf(argU16(c, 2), false);
        return true;
    });
}

LONG vtflt32::serveVtOpShow(const MacroCall& c)
{
    OpsToolState* s = FindOpsState(c.mainWindow);
    if (!s)
        return 0;
    if (c.progress)
        s->progress = *c.progress;
    const int which = static_cast<int16_t>(argU16(c, 0));
    if (which == 0)
        closeByButton(s->ops);
    else if (which == 2)
        closeByButton(s->back);
    return 0;
}
