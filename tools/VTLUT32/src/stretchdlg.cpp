// The binarize and stretch dialogs.  Both preview on the active image as
// the user moves: binarize through the image's pseudo-colour table (the
// image shows black and white at once), stretch through its display table;
// OK writes the pixels with an undo step and records the statement, Cancel
// gives the image back the table it had.
#include "stretchdlg.h"

#include "apply.h"
#include "leveltables.h"
#include "pctable.h"
#include "stretch.h"
#include "tool.h"

#include "kspfx/export.h"
#include "kspfx/host.h"
#include "kspfx/kspfx.h"
#include "ksedit.h"
#include "opxaoi.h"
#include "vtproto/appmsg.h"
#include "vtutil/placement.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vtlut {

namespace {

// Shared style bits, so a change here reaches the sliders, fields and buttons of both templates at
// once.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kField = kChild | WS_TABSTOP | KSES_CAPTION(3);
// KSSS_RANGE gives the slider a start and an end handle. setSlider and takeSlider depend on that,
// since they set and read the two ends separately.
constexpr DWORD kSlider = kChild | WS_TABSTOP | KSSS_RANGE;

// The item order is the tab order. WS_GROUP on the first radio button opens a group and the one on
// OK closes it, so the arrow keys stay within the pair. The radio buttons are BS_RADIOBUTTON, not
// the automatic kind: a click marks nothing by itself, and the mark moves only when binaryFill
// calls CheckRadioButton.
const VtDlgItem kBinaryItems[] = {
    {kBinRangeSlider, KSSLIDER_CLASS, "", kSlider, 0, 14, 16, 172, 14},
    {kBinStartField, KSEDIT_CLASS, "Start", kField, 0, 14, 34, 80, 12},
    {kBinEndField, KSEDIT_CLASS, "End", kField, 0, 106, 34, 80, 12},
    // After the controls it frames, as group boxes go.
    {kBinRangeFrame, "BUTTON", "Range", kChild | BS_GROUPBOX, 0, 7, 4, 186, 50},
    {kBinWhiteOnBlack, "BUTTON", "White on black", kChild | WS_TABSTOP | WS_GROUP | BS_RADIOBUTTON, 0, 10, 60, 90, 10},
    {kBinBlackOnWhite, "BUTTON", "Black on white", kChild | BS_RADIOBUTTON, 0, 104, 60, 90, 10},
    {IDOK, "BUTTON", "OK", kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 84, 80, 52, 14},
    {IDCANCEL, "BUTTON", "Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 141, 80, 52, 14},
};

const VtDlgTemplate kBinaryTemplate = {"BINARY_DIALOG", 0, "Binarize", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 200,
    101, kBinaryItems, static_cast<int>(std::size(kBinaryItems)), "MS Sans Serif", 8};

// Clip/Wrap and the three "Map" choices are two separate radio groups, each opened by its own
// WS_GROUP; without the second one the arrow keys would run from Wrap into the map choices. The
// two static labels share the id -1 because no code addresses them.
const VtDlgItem kStretchItems[] = {
    {kStrInputSlider, KSSLIDER_CLASS, "", kSlider, 0, 14, 16, 172, 14},
    {kStrInStartField, KSEDIT_CLASS, "Start", kField, 0, 14, 34, 80, 12},
    {kStrInEndField, KSEDIT_CLASS, "End", kField, 0, 106, 34, 80, 12},
    {kStrInputFrame, "BUTTON", "Input range", kChild | BS_GROUPBOX, 0, 7, 4, 186, 50},
    {kStrOutputSlider, KSSLIDER_CLASS, "", kSlider, 0, 14, 70, 172, 14},
    {kStrOutStartField, KSEDIT_CLASS, "Start", kField, 0, 14, 88, 80, 12},
    {kStrOutEndField, KSEDIT_CLASS, "End", kField, 0, 106, 88, 80, 12},
    {kStrOutputFrame, "BUTTON", "Output range", kChild | BS_GROUPBOX, 0, 7, 58, 186, 50},
    {-1, "STATIC", "Beyond 0-255:", kChild | SS_LEFT, 0, 10, 115, 62, 9},
    {kStrClip, "BUTTON", "Clip", kChild | WS_TABSTOP | WS_GROUP | BS_RADIOBUTTON, 0, 76, 114, 40, 10},
    {kStrWrap, "BUTTON", "Wrap", kChild | BS_RADIOBUTTON, 0, 120, 114, 40, 10},
    {-1, "STATIC", "Map:", kChild | SS_LEFT, 0, 10, 129, 62, 9},
    {kStrApplyInput, "BUTTON", "The input range", kChild | WS_TABSTOP | WS_GROUP | BS_RADIOBUTTON, 0, 76, 128, 110, 10},
    {kStrApplyOutput, "BUTTON", "The output range", kChild | BS_RADIOBUTTON, 0, 76, 139, 110, 10},
    {kStrApplyWhole, "BUTTON", "All levels", kChild | BS_RADIOBUTTON, 0, 76, 150, 110, 10},
    {IDOK, "BUTTON", "OK", kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 84, 166, 52, 14},
    {IDCANCEL, "BUTTON", "Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 141, 166, 52, 14},
};

const VtDlgTemplate kStretchTemplate = {"STRETCH_DIALOG", 0, "Stretch", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 200,
    187, kStretchItems, static_cast<int>(std::size(kStretchItems)), "MS Sans Serif", 8};

// Both places are stored in the same section, so the names have to differ for each dialog to come
// back where it was left.
constexpr const char* kBinaryPlacement = "ContWinPos";
constexpr const char* kStretchPlacement = "StretchWinPos";
// The division count a binarize preview table is attached with.
constexpr int kPreviewDivisions = 10;

// What the open dialog works with (one modal dialog at a time).
struct DialogState {
    HWND app = nullptr;
    HWND dialog = nullptr;
    ProgressCallback progress = nullptr;
    // Negative means no image. It is fixed when the dialog opens, so that the preview and the
    // restoring of the old table act on the same image.
    CORIMG image = -1;
    // Binarize: a copy of the pseudo-colour table the image had (null:
    // none).  Stretch: the display map it had (768 bytes).
    uint8_t* keptPseudo = nullptr;
    // Empty means that the display map could not be read. stretchPreview and stretchRestoreTable
    // both test for this, so an image whose map cannot be put back is not previewed either.
    std::vector<BYTE> keptDisplay;
    // While the controls are being set from the settings.
    bool filling = false;
};
} // namespace

// The binarize and stretch dialogs' part of the tool state: the settings
// (tool-wide) and the open dialog.
struct StretchDialogState {
    // Outlives the dialog: runDialog clears only the `dialog` member, and the settings stay in
    // memory between openings.
    StretchSettings settings;
    DialogState dialog;
};

namespace {

StretchSettings& settings()
{
    return tool().stretchDialog.get().settings;
}

DialogState& dialogState()
{
    return tool().stretchDialog.get().dialog;
}

bool onScale(int v)
{
    return v >= 0 && v <= 255;
}

// Limits first and converts after, so a large value cannot overflow the int. Fractions are cut
// off, not rounded: 127.9 gives 127, 300 gives 255 and -4 gives 0.
int clampLevel(double v)
{
    return v <= 0 ? 0 : v >= 255 ? 255 : int(v);
}

// The control writes a double through the pointer in lParam, so `message` has to be one of the
// KSSM_GET messages that return a double this way. If nothing is written, the result is 0.
double sliderValue(HWND dialog, int id, UINT message)
{
    double v = 0;
    SendDlgItemMessage(dialog, id, message, 0, reinterpret_cast<LPARAM>(&v));
    return v;
}

// The messages carry addresses of locals, which works because SendDlgItemMessage returns only
// after the control has handled the message; a posted message would find them gone.
void setSlider(HWND dialog, int id, int start, int end)
{
    double low = 0, high = 255, s = start, e = end;
    SendDlgItemMessage(dialog, id, KSSM_SETMIN, 0, reinterpret_cast<LPARAM>(&low));
    SendDlgItemMessage(dialog, id, KSSM_SETMAX, 0, reinterpret_cast<LPARAM>(&high));
    SendDlgItemMessage(dialog, id, KSSM_SETRANGESTART, 0, reinterpret_cast<LPARAM>(&s));
    SendDlgItemMessage(dialog, id, KSSM_SETRANGEEND, 0, reinterpret_cast<LPARAM>(&e));
}

void setField(HWND dialog, int id, int value)
{
    KseSetRange(dialog, id, 0, 255);
    KseSetValue(dialog, id, value);
}

// A slider's handle moved: which end, or none.
enum class SliderEnd { None, Start, End };
// Press, move and release all count, so the settings follow the handle through the whole drag and
// the preview with them.
SliderEnd movedEnd(int code)
{
    if (code == KSSN_STARTPRESSED || code == KSSN_STARTMOVED || code == KSSN_STARTRELEASED)
        return SliderEnd::Start;
    if (code == KSSN_ENDPRESSED || code == KSSN_ENDMOVED || code == KSSN_ENDRELEASED)
        return SliderEnd::End;
    return SliderEnd::None;
}

// Typing in progress does not count. Each accepted value makes the dialog fill its fields again,
// which would overwrite a number while the user is still entering it.
bool fieldDone(int code)
{
    return code == KSN_EDITEND || code == KSN_STEPPED || code == KSN_SPINRELEASED;
}

// Passes FALSE so that the background is not erased first; the image is repainted over itself,
// which keeps repeated previews during a drag from flickering.
void invalidateActive(HWND app)
{
    if (HWND window = pfx::ActiveWindow(app))
        InvalidateRect(window, nullptr, FALSE);
}

// The area of the active image on its area of interest (null when it
// cannot be opened).
CORAREA openActiveArea(HWND app)
{
    const CORIMG image = pfx::ActiveImage(app);
    if (image < 0)
        return nullptr;
    pfx::Request(app, REQ_GET_AOI);
    // Opened for writing because both OK handlers change pixels through it. The caller owns a
    // non-null area and has to give it to OpxAoiCloseArea.
    return OpxAoiOpenArea(image, COR_ACCESS_READWRITE, nullptr);
}

void say(HWND app, HWND owner, const char* caption, const std::string& text)
{
    pfx::Message(app, owner, caption, text, MB_OK | MB_ICONEXCLAMATION);
}

// ---- Binarize ----

void binaryPreview()
{
    const StretchSettings& s = settings();
    // The settings can also be reached through Settings(), so they are checked here and not only
    // when read or taken from a control.
    if (!onScale(s.startRange) || !onScale(s.endRange))
        return;
    // An existing table is overwritten in place, which is why binaryKeep has to copy it
    // beforehand. Only an image without a table gets a new one attached, and later previews then
    // find and reuse that one.
    uint8_t* table = ImagePseudoTable(dialogState().image);
    if (!table) {
        table = NewPseudoTable();
        if (!table || !SetImagePseudoTable(dialogState().app, table, dialogState().image, kPreviewDivisions))
            return;
    }
    // Triple repeats the 256 levels for the three colour channels, 768 bytes in all. With the
    // range 128 to 255 and whiteOnBlack 1, level 200 shows white and level 50 black; with
    // whiteOnBlack 0 it is the other way round.
    const auto levels = Triple(BinarizeTable(s.startRange, s.endRange, s.whiteOnBlack != 0));
    std::copy(levels.begin(), levels.end(), table);
    invalidateActive(dialogState().app);
}

void binaryFill(HWND dialog)
{
    const StretchSettings& s = settings();
    // Setting the controls can make them send WM_COMMAND. dialogMessage drops these while the flag
    // is set; otherwise half-filled controls would be read back into the settings and start
    // another fill.
    dialogState().filling = true;
    setSlider(dialog, kBinRangeSlider, s.startRange, s.endRange);
    setField(dialog, kBinStartField, s.startRange);
    setField(dialog, kBinEndField, s.endRange);
    CheckRadioButton(dialog, kBinWhiteOnBlack, kBinBlackOnWhite, s.whiteOnBlack ? kBinWhiteOnBlack : kBinBlackOnWhite);
    dialogState().filling = false;
}

// The end of either dialog: the active image shown again, the dialog's
// place kept under `placement`.
void endDialog(HWND dialog, const char* placement, INT_PTR result)
{
    invalidateActive(dialogState().app);
    // Needs the dialog window and dialogState().app, so it comes before EndDialog and before
    // runDialog clears the state.
    SaveWindowPlacement(dialog, dialogState().app, kBinarizeSection, placement);
    EndDialog(dialog, result);
}

// Cancel, and the end of OK: the image gets the pseudo-colour it had back.
void binaryClose(HWND dialog, INT_PTR result)
{
    // The kept copy is handed to the image and the pointer cleared, so the dialog no longer holds
    // it. A null copy means the image had no table, and that null is passed on to take the
    // preview's table off. This precedes endDialog, whose repaint should show the old colours.
    SetImagePseudoTable(dialogState().app, dialogState().keptPseudo, dialogState().image, kPreviewDivisions);
    dialogState().keptPseudo = nullptr;
    endDialog(dialog, kBinaryPlacement, result);
}

void binaryOk(HWND dialog)
{
    const HWND app = dialogState().app;
    const StretchSettings& s = settings();
    if (CORAREA area = openActiveArea(app)) {
        const auto progress = reinterpret_cast<ProgressCallback>(pfx::Request(app, REQ_GET_PROGRESS_CALLBACK));
        int result = 0;
        if (const uint8_t* table = ImagePseudoTable(dialogState().image)) {
            LevelTable levels {};
            // The pixels are changed with the very table the preview shows, read back from the
            // image. Its first 256 bytes are enough because the three channels are equal. This has
            // to happen before binaryClose, which replaces that table.
            std::copy(table, table + 256, levels.begin());
            result = ApplyTableToArea(progress, app, area, levels, kNameBinarize);
        }
        pfx::Request(app, REQ_REDRAW_WINDOW);
        OpxAoiCloseArea(area);
        if (result == 0) {
            char statement[64];
            std::snprintf(
                statement, sizeof statement, "VtLutBinarize(%d, %d, %d)", s.startRange, s.endRange, s.whiteOnBlack);
            pfx::Record(app, statement);
        } else {
            say(app, dialog, "Binarize", ApplyFailure(result));
        }
    } else {
        say(app, dialog, "Binarize", "The image's area of interest cannot be opened: the image is unchanged.");
    }
    // Reached after success and failure alike: the preview table has to go in both cases, since
    // written pixels are already black and white and unwritten ones need their old colours back.
    binaryClose(dialog, IDOK);
}

// ---- Stretch ----

void stretchPreview()
{
    const StretchSettings& s = settings();
    if (!onScale(s.inStart) || !onScale(s.inEnd) || !onScale(s.outStart) || !onScale(s.outEnd))
        return;
    if (dialogState().keptDisplay.empty())
        return;
    // What the image would show stretched: the table in place of its
    // display map.
    auto table = Triple(StretchTable(s.applyTo, s.inStart, s.inEnd, s.outStart, s.outEnd, s.wrap != 0));
    // Only the display map changes here, not the pixels. The map is replaced whole on each call,
    // so successive previews do not add up.
    CorImgControl(dialogState().image, COR_CTL_SET_DISPLAY_MAP, 0, 0, table.data());
    invalidateActive(dialogState().app);
}

void stretchFill(HWND dialog)
{
    const StretchSettings& s = settings();
    dialogState().filling = true;
    setSlider(dialog, kStrInputSlider, s.inStart, s.inEnd);
    setSlider(dialog, kStrOutputSlider, s.outStart, s.outEnd);
    setField(dialog, kStrInStartField, s.inStart);
    setField(dialog, kStrInEndField, s.inEnd);
    setField(dialog, kStrOutStartField, s.outStart);
    setField(dialog, kStrOutEndField, s.outEnd);
    CheckRadioButton(dialog, kStrClip, kStrWrap, s.wrap ? kStrWrap : kStrClip);
    // CheckRadioButton clears every button whose id lies between the first and last given, here
    // 121 to 126. A new radio button of another group must not get an id inside that span, nor
    // inside 117 to 119 for Clip and Wrap.
    CheckRadioButton(dialog, kStrApplyInput, kStrApplyWhole,
        s.applyTo == kStretchOutputRange      ? kStrApplyOutput
            : s.applyTo == kStretchInputRange ? kStrApplyInput
                                              : kStrApplyWhole);
    dialogState().filling = false;
}

// Does not repaint. Callers run it before stretchClose, whose invalidation then shows the restored
// map.
void stretchRestoreTable()
{
    if (!dialogState().keptDisplay.empty()) {
        CorImgControl(dialogState().image, COR_CTL_SET_DISPLAY_MAP, 0, 0, dialogState().keptDisplay.data());
    }
}

void stretchClose(HWND dialog, INT_PTR result)
{
    endDialog(dialog, kStretchPlacement, result);
}

void stretchOk(HWND dialog)
{
    const HWND app = dialogState().app;
    const StretchSettings& s = settings();
    CORAREA area = openActiveArea(app);
    if (!area) {
        // The old map goes back before the message box, so the image already has it while the user
        // reads that nothing changed.
        stretchRestoreTable();
        say(app, dialog, "Stretch", "The image's area of interest cannot be opened: the image is unchanged.");
        stretchClose(dialog, IDCANCEL);
        return;
    }
    const int result
        = BurnThroughDisplay(app, area, StretchTable(s.applyTo, s.inStart, s.inEnd, s.outStart, s.outEnd, s.wrap != 0));
    OpxAoiCloseArea(area);
    if (result == 0) {
        char statement[96];
        // The last argument packs two settings: applyTo is 0, 2 or 4 and wrap is 0 or 1, so the
        // sum stays unambiguous. Wrapping on the output range gives 2 + 1 = 3; clipping on all
        // levels gives 4. The range ends are whole numbers written with ".0" because the command's
        // arguments are recorded as reals.
        std::snprintf(statement, sizeof statement, "VtLutStretch(%d.0, %d.0, %d.0, %d.0, %d)", s.inStart, s.inEnd,
            s.outStart, s.outEnd, s.wrap + s.applyTo);
        pfx::Record(app, statement);
    } else {
        stretchRestoreTable();
        say(app, dialog, "Stretch", std::string("The image could not be stretched: ") + ApplyFailure(result) + ".");
    }
    stretchClose(dialog, IDOK);
}

// Starts from a fresh state so that nothing kept for an earlier image is used for this one. False
// means there is no active image; the procedure then ends the dialog before anything is kept or
// previewed.
bool beginDialog(HWND app, HWND dialog)
{
    const ProgressCallback progress = dialogState().progress;
    dialogState() = DialogState {};
    dialogState().app = app;
    dialogState().dialog = dialog;
    dialogState().progress = progress;
    dialogState().image = pfx::ActiveImage(app);
    return dialogState().image >= 0;
}

// What a command did to the settings: nothing of the dialog's own
// controls (Other), taken without a change (Taken), or changed them.
enum class Command { Other, Taken, Changed };

// A move of the range slider `id`: the end that moved set in `start` or `end`.
Command takeSlider(HWND dialog, int id, int code, int& start, int& end)
{
    const SliderEnd moved = movedEnd(code);
    // Other slider notifications are reported as Taken, so they cause no refill or preview and do
    // not reach the OK and Cancel tests.
    if (moved == SliderEnd::None)
        return Command::Taken;
    if (moved == SliderEnd::Start)
        start = clampLevel(sliderValue(dialog, id, KSSM_GETRANGESTART));
    else
        end = clampLevel(sliderValue(dialog, id, KSSM_GETRANGEEND));
    return Command::Changed;
}

// Must run before the first preview, which writes into the image's own table. With no table,
// keptPseudo stays null and binaryClose passes that on.
void binaryKeep()
{
    if (const uint8_t* had = ImagePseudoTable(dialogState().image))
        dialogState().keptPseudo = NewPseudoTable(had);
}

Command binaryCommand(HWND dialog, int id, int code)
{
    StretchSettings& s = settings();
    if (id == kBinRangeSlider)
        return takeSlider(dialog, id, code, s.startRange, s.endRange);
    if ((id == kBinStartField || id == kBinEndField) && fieldDone(code)) {
        (id == kBinStartField ? s.startRange : s.endRange) = clampLevel(KseValue(dialog, id));
        return Command::Changed;
    }
    if ((id == kBinWhiteOnBlack || id == kBinBlackOnWhite) && code == BN_CLICKED) {
        s.whiteOnBlack = id == kBinWhiteOnBlack ? 1 : 0;
        return Command::Changed;
    }
    return Command::Other;
}

void stretchKeep()
{
    // 768 bytes are three channels of 256 levels, the same size as the table stretchPreview sends.
    dialogState().keptDisplay.resize(768);
    if (CorImgControl(dialogState().image, COR_CTL_DISPLAY_MAP, 0, 0, dialogState().keptDisplay.data()) != 0)
        dialogState().keptDisplay.clear();
}

// Like binaryCommand, it writes each change straight into the settings. Nothing is held back until
// OK, and the caller then refreshes the controls and the preview from them.
Command stretchCommand(HWND dialog, int id, int code)
{
    StretchSettings& s = settings();
    if (id == kStrInputSlider || id == kStrOutputSlider) {
        const bool input = id == kStrInputSlider;
        return takeSlider(dialog, id, code, input ? s.inStart : s.outStart, input ? s.inEnd : s.outEnd);
    }
    if (id >= kStrInStartField && id <= kStrOutEndField && fieldDone(code)) {
        // The id serves as an index, so the array must keep the order of the ids 130 to 133, and
        // these must stay consecutive. For example, kStrOutStartField is 132, and 132 - 130 = 2
        // selects outStart.
        int* const fields[] = {&s.inStart, &s.inEnd, &s.outStart, &s.outEnd};
        *fields[id - kStrInStartField] = clampLevel(KseValue(dialog, id));
        return Command::Changed;
    }
    if (code == BN_CLICKED && (id == kStrClip || id == kStrWrap)) {
        s.wrap = id == kStrWrap ? 1 : 0;
        return Command::Changed;
    }
    if (code == BN_CLICKED && (id == kStrApplyInput || id == kStrApplyOutput || id == kStrApplyWhole)) {
        s.applyTo = id == kStrApplyInput ? kStretchInputRange
            : id == kStrApplyOutput      ? kStretchOutputRange
                                         : kStretchWholeScale;
        return Command::Changed;
    }
    return Command::Other;
}

// The parts in which the two dialogs differ.
struct DialogParts {
    const char* placement; // the name the dialog's place is kept under
    void (*keep)();        // what is kept of the image before the preview changes it
    void (*preview)();
    void (*fill)(HWND dialog);
    Command (*command)(HWND dialog, int id, int code);
    void (*ok)(HWND dialog);
    void (*cancel)(HWND dialog);
};

// Either dialog's procedure: after a change of the settings the dialog is
// filled again and the preview shown.
INT_PTR dialogMessage(const DialogParts& parts, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        // lParam is the value given to DialogBoxIndirectParam, the main window. beginDialog stores
        // it, and the later messages take it from the state.
        if (!beginDialog(reinterpret_cast<HWND>(lParam), dialog)) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        // The order matters: keep saves what the preview is about to overwrite. The preview then
        // shows the settings as they were read, before the user touches anything.
        parts.keep();
        parts.preview();
        parts.fill(dialog);
        RestoreWindowPlacement(dialog, dialogState().app, kBinarizeSection, parts.placement);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (dialogState().filling)
            return TRUE;
        switch (parts.command(dialog, id, code)) {
        case Command::Changed:
            // Refilling brings the slider, the fields and the radio buttons into line whichever of
            // them was used, and shows values after clamping.
            parts.fill(dialog);
            parts.preview();
            return TRUE;
        case Command::Taken:
            return TRUE;
        case Command::Other:
            break;
        }
        if (id == IDOK) {
            parts.ok(dialog);
            return TRUE;
        }
        // Escape arrives here too, as Windows sends IDCANCEL for it. WM_CLOSE takes the same route
        // below, so leaving without OK always restores the image.
        if (id == IDCANCEL) {
            parts.cancel(dialog);
            return TRUE;
        }
        return FALSE;
    }
    case WM_CLOSE:
        parts.cancel(dialog);
        return TRUE;
    }
    return FALSE;
}

INT_PTR runDialog(HWND app, const VtDlgTemplate* tmpl, DLGPROC procedure, ProgressCallback progress)
{
    // The templates name the slider and edit classes of this library. It is loaded first because
    // Windows does not create a dialog that contains a control of an unknown class.
    LoadKSEdit();
    ReadStretchSettings(app);
    dialogState().progress = progress;
    // The instance is found from the procedure's address, so it is that of the module holding this
    // code, not that of the program that loaded it.
    const HINSTANCE module = vtsysModuleFromAddress(reinterpret_cast<const void*>(procedure));
    const INT_PTR result = DialogBoxIndirectParam(module, tmpl, app, procedure, reinterpret_cast<LPARAM>(app));
    // Runs whatever the result was. As the controls write directly into the settings, choices made
    // before Cancel are saved as well; Cancel undoes only what was done to the image.
    WriteStretchSettings(app);
    // Releases the kept display map and makes OpenStretchDialog return null again.
    dialogState() = DialogState {};
    return result;
}

} // namespace

StretchSettings& Settings()
{
    return settings();
}

void ReadStretchSettings(HWND app)
{
    // Values another program version or a hand left outside what the
    // dialogs offer are taken back to their defaults.
    const CkSetting r(app, kBinarizeSection);
    // A value off the scale is replaced by its default, not moved to the nearest end: a stored
    // Start-Range of 300 becomes 128, not 255.
    const auto level = [&](const char* name, int fallback) {
        const int v = r.GetInt(name, fallback);
        return onScale(v) ? v : fallback;
    };
    StretchSettings& s = settings();
    s.startRange = level("Start-Range", 128);
    s.endRange = level("End-Range", 255);
    // Any non-zero number becomes 1. The flag is printed in the recorded statement, and wrap, read
    // the same way, is added to applyTo there, so both have to be exactly 0 or 1.
    s.whiteOnBlack = r.GetInt("WhiteOnBlack", 1) != 0 ? 1 : 0;
    s.inStart = level("In-Start", 0);
    s.inEnd = level("In-End", 255);
    s.outStart = level("Out-Start", 0);
    s.outEnd = level("Out-End", 255);
    s.wrap = r.GetInt("Wrap", 0) != 0 ? 1 : 0;
    // Only the three known choices pass. A stored 3, for instance, falls back to the input range.
    const int applyTo = r.GetInt("ApplyTo", 0);
    s.applyTo = applyTo == kStretchInputRange || applyTo == kStretchOutputRange || applyTo == kStretchWholeScale
        ? applyTo
        : kStretchInputRange;
}

// Saves the settings of both dialogs whichever one was open; runDialog has read them all first, so
// those of the other dialog go back as they were loaded or defaulted. The names have to match
// those in ReadStretchSettings.
void WriteStretchSettings(HWND app)
{
    CkSetting w(app, kBinarizeSection);
    const StretchSettings& s = settings();
    w.SetInt("Start-Range", s.startRange);
    w.SetInt("End-Range", s.endRange);
    w.SetInt("WhiteOnBlack", s.whiteOnBlack);
    w.SetInt("In-Start", s.inStart);
    w.SetInt("In-End", s.inEnd);
    w.SetInt("Out-Start", s.outStart);
    w.SetInt("Out-End", s.outEnd);
    w.SetInt("Wrap", s.wrap);
    w.SetInt("ApplyTo", s.applyTo);
}

// Serves both dialogs, in spite of its name, as they share one state.
HWND OpenStretchDialog()
{
    return dialogState().dialog;
}

INT_PTR RunBinarizeDialog(HWND app, ProgressCallback progress)
{
    return runDialog(app, &kBinaryTemplate, &BinaryDialogProc, progress);
}

INT_PTR RunStretchDialog(HWND app, ProgressCallback progress)
{
    return runDialog(app, &kStretchTemplate, &StretchDialogProc, progress);
}

// A caller that opens the dialog through the export has to pass the main window as the dialog's
// creation parameter. It bypasses runDialog, so the settings in memory are used as they are and
// are not saved afterwards.
INT_PTR CALLBACK BinaryDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    static const DialogParts kBinary {kBinaryPlacement, binaryKeep, binaryPreview, binaryFill, binaryCommand, binaryOk,
        [](HWND d) { binaryClose(d, IDCANCEL); }};
    return dialogMessage(kBinary, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK StretchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    static const DialogParts kStretch {
        kStretchPlacement, stretchKeep, stretchPreview, stretchFill, stretchCommand, stretchOk, [](HWND d) {
            // Unlike binaryClose, stretchClose does not restore the image, so Cancel does it here
            // first. OK must not do so after a success.
            stretchRestoreTable();
            stretchClose(d, IDCANCEL);
        }};
    return dialogMessage(kStretch, dialog, message, wParam, lParam);
}

} // namespace vtlut

// The two dialog procedures, as other libraries find them.
PFX_DIALOG_EXPORT(dlgBinary, vtlut::BinaryDialogProc)
PFX_DIALOG_EXPORT(dlgStretch, vtlut::StretchDialogProc)
