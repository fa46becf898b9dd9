// The paste options dialog (0x10A) and the image overlay dialog (0x10B).
#include "ui/paste_dialogs.h"
#include "ui/dialog_items.h"

#include "model/clipboard_image.h"
#include "model/imagewin.h"
#include "model/programinfo.h"
#include "model/record.h"
#include "model/settings.h"
#include "model/strings_app.h"
#include "ui/imagewin.h"
#include "ui/paste_place.h"
#include "vtutil/errors.h"
#include "vtutil/files.h"
#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <vtsys/winctrl.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Runs two modal dialogs over a PasteOptions that lives in the program settings. The templates are
// put together at compile time from shared control tables; runDialog builds one PasteOptionsDialog
// on the stack, and proc hands the dialog's messages to it. Edits go straight into the settings,
// so a placement in progress draws with them as soon as the view or the preview is asked to
// redraw. The copy taken at the start serves Cancel, and flags remember whether the view has yet
// to be redrawn for the last percent change. The overlay dialog also starts the placement itself,
// through the clipboard.
constexpr int kPercentDigits = 3;
// The spin controls keep no position of their own: the dialog steps the
// percent and answers every step with "keep", so a control never reaches
// an end of its range and goes on reporting steps.
constexpr int kSpinRange = 1000;

// Part of optionItems' return type: it has to equal the number of entries there. Too small does
// not compile; too large leaves zeroed items at the end, which would go into the template.
constexpr size_t kOptionItemCount = 12;

// The option controls, shared by both dialogs; `top` is where they begin.
constexpr std::array<VtDlgItem, kOptionItemCount> optionItems(int top, const char* previewText, const char* applyText)
{
    // The order is the tab order, and a label with a mnemonic stands directly before its control
    // because the mnemonic passes the focus to the next one. The spins have no buddy style, so the
    // dialog itself moves numbers between spin and edit.
    return {{
        {IDC_PASTE_BLEND_PREVIEW, "BUTTON", previewText, WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 15, top + 12,
            170, 10},
        {IDC_PASTE_BLEND_APPLY, "BUTTON", applyText, WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 15, top + 26, 170,
            10},
        {IDC_STATIC, "STATIC", "&Source:", WS_VISIBLE | SS_LEFT, 0, 15, top + 63, 60, 8},
        {IDC_PASTE_SOURCE, "EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 80, top + 61, 28, 12},
        {IDC_PASTE_SOURCE_SPIN, UPDOWN_CLASS, "", WS_VISIBLE, 0, 108, top + 61, 10, 12},
        {IDC_STATIC, "STATIC", "%", WS_VISIBLE | SS_LEFT, 0, 121, top + 63, 10, 8},
        {IDC_STATIC, "STATIC", "&Ground:", WS_VISIBLE | SS_LEFT, 0, 15, top + 81, 60, 8},
        {IDC_PASTE_GROUND, "EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 80, top + 79, 28, 12},
        {IDC_PASTE_GROUND_SPIN, UPDOWN_CLASS, "", WS_VISIBLE, 0, 108, top + 79, 10, 12},
        {IDC_STATIC, "STATIC", "%", WS_VISIBLE | SS_LEFT, 0, 121, top + 81, 10, 8},
        {IDC_STATIC, "STATIC", "&Pixels to blend into:", WS_VISIBLE | SS_LEFT, 0, 15, top + 100, 80, 8},
        {IDC_PASTE_APPLY_TYPE, "COMBOBOX", "", WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 96, top + 98,
            90, 60},
    }};
}

// The frames around the option controls.  They come last in a template:
// below the controls they surround, which they would otherwise paint over.
constexpr std::array<VtDlgItem, 2> optionGroups(int top)
{
    // With top 7 the frames cover 7 to 49 and 55 to 127, inside the paste dialog's height of 134.
    // A control moved in optionItems has to stay within these bounds.
    return {{
        {IDC_PASTE_OPTIONS_GROUP, "BUTTON", "Options", WS_VISIBLE | BS_GROUPBOX, 0, 7, top, 186, 42},
        {IDC_PASTE_BLEND_GROUP, "BUTTON", "Blend control", WS_VISIBLE | BS_GROUPBOX, 0, 7, top + 48, 186, 72},
    }};
}

// The joined array has static storage, so the template below can keep a bare pointer to its items.
constexpr auto kPasteItems
    = vtutil::JoinItems(vtutil::JoinItems(optionItems(7, "&Blend and preview", "Blend and p&aste"),
                            std::array<VtDlgItem, 2> {{
                                {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 200, 11, 50, 14},
                                {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP, 0, 200, 29, 50, 14},
                            }}),
        optionGroups(7));
const VtDlgTemplate kPasteTemplate
    = {nullptr, IDD_PASTE_OPTIONS, "Paste Options", DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
        0, 257, 134, kPasteItems.data(), static_cast<int>(kPasteItems.size()), "MS Sans Serif", 8};

// The source row on top pushes the shared controls down by 20 units: they begin at 27 instead of
// 7, and the template is 154 high instead of 134.
constexpr auto kOverlayItems = vtutil::JoinItems(
    vtutil::JoinItems(
        vtutil::JoinItems(std::array<VtDlgItem, 2> {{
                              {IDC_STATIC, "STATIC", "Source &image:", WS_VISIBLE | SS_LEFT, 0, 7, 9, 62, 8},
                              {IDC_OVERLAY_SOURCE, "COMBOBOX", "",
                                  WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 72, 7, 121, 80},
                          }},
            optionItems(27, "Blend and &display", "Blend and &merge")),
        std::array<VtDlgItem, 3> {{
            {IDOK, "BUTTON", "&Merge", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 200, 7, 50, 14},
            {IDC_OVERLAY_PLACE, "BUTTON", "&Overlay", WS_VISIBLE | WS_TABSTOP, 0, 200, 25, 50, 14},
            {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP, 0, 200, 43, 50, 14},
        }}),
    optionGroups(27));
const VtDlgTemplate kOverlayTemplate
    = {nullptr, IDD_IMAGE_OVERLAY, "Image Overlay", DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
        0, 257, 154, kOverlayItems.data(), static_cast<int>(kOverlayItems.size()), "MS Sans Serif", 8};

// Recorded macros carry the symbolic name instead of the number. A value that is neither lighter
// nor darker is recorded as PST_APPLY_ALL.
const char* applyTypeName(int type)
{
    switch (type) {
    case PST_APPLY_LIGHTER:
        return "PST_APPLY_LIGHTER";
    case PST_APPLY_DARKER:
        return "PST_APPLY_DARKER";
    default:
        return "PST_APPLY_ALL";
    }
}

// Takes a long so that a typed number, or 100 minus it, is limited before it is narrowed: -1 gives
// 0 and 101 gives 100.
int clampPercent(long value)
{
    return value < 0 ? 0 : value > 100 ? 100 : static_cast<int>(value);
}

// Sent, not posted, so the view has handled the request on return. PasteClientProc answers the
// same message by drawing the preview again while a placement is on.
void askViewToRedraw()
{
    if (HWND view = GetActiveImageWindow())
        SendMessage(view, VIEW_REDRAW, 0, 0);
}

// One run of either dialog: the options it edits, a copy for Cancel and
// the two flags that decide whether the view is asked to redraw at the end.
class PasteOptionsDialog {
public:
    // m_saved is copied here, before a control can change anything, while m_options refers to the
    // live settings.
    PasteOptionsDialog(PasteOptions& options, bool overlay)
        : m_options(options)
        , m_saved(options)
        , m_overlay(overlay)
    {
    }
    static INT_PTR CALLBACK proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

private:
    // Used for both restoring and saving, so the two dialogs each remember a place of their own.
    const char* placementKey() const { return m_overlay ? "OverlayWinPos" : "PasteOptWinPos"; }
    void init(HWND dialog);
    void fillSources();
    void showPercent(int except);
    void stepPercent(int spin, bool up);
    void percentEdited(int id, int code);
    bool command(int id, int code);
    void finish(INT_PTR result);
    void ok();
    void cancel();
    void overlay(bool mergeNow);

    HWND m_dialog = nullptr;
    PasteOptions& m_options;
    const PasteOptions m_saved;
    const bool m_overlay;
    // Set once a released spin button has made the view draw changed values; Cancel then has the
    // view draw the old ones again.
    bool m_changedBySpin = false;
    // False while a percent change has not reached the view yet. It starts true because nothing
    // has changed at that point.
    bool m_redrawRequested = true;
    // Set while showPercent writes the edits: SetDlgItemText sends their change notifications back
    // into percentEdited before it returns.
    bool m_rewriting = false;
};

void PasteOptionsDialog::init(HWND dialog)
{
    // Stored first, since showPercent and fillSources below reach their controls through it.
    m_dialog = dialog;
    CheckDlgButton(dialog, IDC_PASTE_BLEND_PREVIEW, m_options.blendPreview ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_PASTE_BLEND_APPLY, m_options.blendApply ? BST_CHECKED : BST_UNCHECKED);
    // Three digits hold the longest valid value, 100. The limit holds for typing, not for text set
    // by the program.
    SendDlgItemMessage(dialog, IDC_PASTE_SOURCE, EM_LIMITTEXT, kPercentDigits, 0);
    SendDlgItemMessage(dialog, IDC_PASTE_GROUND, EM_LIMITTEXT, kPercentDigits, 0);
    // With the lower bound below the upper one the up arrow reports a positive iDelta, which proc
    // relies on. The control's default range runs the other way.
    for (int spin : {IDC_PASTE_SOURCE_SPIN, IDC_PASTE_GROUND_SPIN})
        SendDlgItemMessage(dialog, spin, UDM_SETRANGE32, static_cast<WPARAM>(-kSpinRange), kSpinRange);
    // 0 is the id of neither edit, so both are written.
    showPercent(0);
    HWND type = GetDlgItem(dialog, IDC_PASTE_APPLY_TYPE);
    // The list has no sort style, and the index of an entry is stored as applyType directly, so
    // the order here has to stay that of the PST_APPLY values.
    for (UINT text : {IDS_PASTE_APPLY_ALL, IDS_PASTE_APPLY_BRIGHT, IDS_PASTE_APPLY_DARK})
        SendMessage(type, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(text)));
    SendMessage(type, CB_SETCURSEL, static_cast<WPARAM>(m_options.applyType), 0);
    if (m_overlay)
        fillSources();
    m_changedBySpin = false;
    m_redrawRequested = true;
    // Centring comes first; done after the restore it would override the remembered place.
    CenterDlgBox(dialog, GetMainWindow());
    RestoreWindowPlacement(dialog, GetMainWindow(), PREFERENCES_SECTION, placementKey());
}

// The image windows by name, the first selected, or the second when the
// first is the active one: an overlay of the active image onto itself is
// seldom meant.
void PasteOptionsDialog::fillSources()
{
    HWND combo = GetDlgItem(m_dialog, IDC_OVERLAY_SOURCE);
    const std::vector<HWND> views = ImageViewsInOrder();
    for (HWND view : views) {
        char name[300] = {};
        GetWindowName(view, name, sizeof name);
        const LRESULT index = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        // The window handle travels with the entry, so overlay() finds the right window even when
        // two views have the same name. A negative index means that the entry was not added.
        if (index >= 0)
            SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(view));
    }
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    AdjustComboBoxSize(combo);
    // With views A and B and A active, B is selected; when A is the only view it stays selected.
    if (views.size() > 1 && views.front() == GetActiveImageWindow())
        SendMessage(combo, CB_SETCURSEL, 1, 0);
}

// Writes the source percent into edit 204 and the ground's share into
// edit 1723, leaving out the edit `except` that the user is typing in.
void PasteOptionsDialog::showPercent(int except)
{
    char text[16];
    // The edit being typed in is left out by percentEdited because setting its text would disturb
    // the caret and the digits: a typed 07 would turn into 7.
    m_rewriting = true;
    if (except != IDC_PASTE_SOURCE) {
        std::snprintf(text, sizeof text, "%d", m_options.sourcePercent);
        SetDlgItemText(m_dialog, IDC_PASTE_SOURCE, text);
    }
    if (except != IDC_PASTE_GROUND) {
        std::snprintf(text, sizeof text, "%d", 100 - m_options.sourcePercent);
        SetDlgItemText(m_dialog, IDC_PASTE_GROUND, text);
    }
    m_rewriting = false;
}

// The ground's spin runs the other way: up gives the ground more.
void PasteOptionsDialog::stepPercent(int spin, bool up)
{
    // Takes the focus off the edits, so percentEdited, which listens to the focused edit, no
    // longer reacts to them.
    SetFocus(GetDlgItem(m_dialog, spin));
    // From a source of 30, up on the source spin gives 31 and 69, up on the ground spin 29 and 71.
    // At 0 or 100 the clamp holds the value.
    const bool more = spin == IDC_PASTE_SOURCE_SPIN ? up : !up;
    m_options.sourcePercent = clampPercent(m_options.sourcePercent + (more ? 1 : -1));
    showPercent(0);
    // The view is not redrawn at each step. This stays false until the button is released or OK
    // makes up for it.
    m_redrawRequested = false;
}

void PasteOptionsDialog::percentEdited(int id, int code)
{
    HWND edit = GetDlgItem(m_dialog, id);
    // Keeps to what the user types: text written by showPercent and notifications from an edit
    // without the focus are ignored.
    if (m_rewriting || GetFocus() != edit)
        return;
    char text[kPercentDigits + 1] = {};
    GetWindowText(edit, text, sizeof text);
    // EN_UPDATE comes before the new text is shown and serves to reject it; EN_CHANGE comes
    // afterwards and takes the value over.
    if (code == EN_UPDATE) {
        const long value = std::strtol(text, nullptr, 10);
        // strtol alone would read 12 out of 12a, hence the separate test of the whole text. 101 is
        // a number but out of range, so it is undone as well.
        if (!isstrint(text) || value < 0 || value > 100) {
            SendMessage(edit, EM_UNDO, 0, 0);
            MessageBeep(MB_OK);
        }
        return;
    }
    if (code != EN_CHANGE)
        return;
    const long value = std::strtol(text, nullptr, 10);
    // 30 typed as the ground's share gives a source percent of 70, and showPercent then writes 70
    // into the other edit.
    m_options.sourcePercent = clampPercent(id == IDC_PASTE_GROUND ? 100 - value : value);
    showPercent(id);
    m_redrawRequested = false;
}

void PasteOptionsDialog::finish(INT_PTR result)
{
    // Taken before EndDialog, while the dialog still stands where the user left it.
    SaveWindowPlacement(m_dialog, GetMainWindow(), PREFERENCES_SECTION, placementKey());
    EndDialog(m_dialog, result);
}

void PasteOptionsDialog::ok()
{
    // The settings already hold the edits; what may be missing is a redraw for a percent that was
    // typed, or stepped without the spin's release being seen.
    if (GetActiveImageWindow() && !m_redrawRequested)
        askViewToRedraw();
    RecordStatement("VtAppSet(PST_BLEND_PREVIEW, %d)", m_options.blendPreview);
    RecordStatement("VtAppSet(PST_BLEND_APPLY, %d)", m_options.blendApply);
    RecordStatement("VtAppSet(PST_APPLY_TYPE, %s)", applyTypeName(m_options.applyType));
    finish(0);
}

// The values come back first, so that the preview drawn again shows them.
void PasteOptionsDialog::cancel()
{
    // Compared before the old values are copied back, because afterwards the two are equal.
    const bool previewChanged = m_options.blendPreview != m_saved.blendPreview;
    m_options = m_saved;
    // The blend switch decides how the preview is drawn, so the rendering is prepared again; a
    // percent change alone gets by with a plain redraw request.
    if (previewChanged)
        RedrawPastePreview();
    else if (GetActiveImageWindow() && m_changedBySpin)
        askViewToRedraw();
    finish(-1);
}

// Merge (mergeNow) lays the chosen image over the active one where the
// frame is and records nothing; Overlay leaves the placement to the user,
// whose end of it records the overlay.
void PasteOptionsDialog::overlay(bool mergeNow)
{
    HWND combo = GetDlgItem(m_dialog, IDC_OVERLAY_SOURCE);
    const LRESULT index = SendMessage(combo, CB_GETCURSEL, 0, 0);
    HWND source = index >= 0 ? reinterpret_cast<HWND>(SendMessage(combo, CB_GETITEMDATA, index, 0)) : nullptr;
    ImageWindowRecord* sourceRecord = source ? GetImageWindowRecord(source) : nullptr;
    HWND target = GetActiveImageWindow();
    ImageWindowRecord* targetRecord = target ? GetImageWindowRecord(target) : nullptr;
    // Returning without finish() leaves the dialog open, so the user can choose another image or
    // cancel.
    if (!sourceRecord || !targetRecord) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    // The placement takes its source from the clipboard, so the chosen image goes there first and
    // replaces what the clipboard held.
    if (!CopyImageToClipboard(sourceRecord, false, false)) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    // Set before the preparation, which picks its options by this mode through
    // ActivePasteOptions(). Ending an older placement on the way keeps the mode.
    SetOverlayMode(true, static_cast<uint16_t>(sourceRecord->docId));
    const int slot = PreparePasteImage(targetRecord, false, LoadText(IDS_OVERLAY_UNDO));
    // After a failed start or a merge the mode has to be off again, or the next ordinary paste
    // would use the overlay options. For Overlay it stays on until the placement ends.
    if (slot < 0 || mergeNow) {
        if (slot >= 0)
            FinishPaste(targetRecord, target, slot, true, false);
        SetOverlayMode(false, 0);
    }
    finish(0);
}

// Returns whether the id was one of the dialog's own; proc passes that on as its handled result.
bool PasteOptionsDialog::command(int id, int code)
{
    switch (id) {
    case IDC_PASTE_BLEND_PREVIEW: {
        const int on = IsDlgButtonChecked(m_dialog, id) == BST_CHECKED ? 1 : 0;
        // The box has already toggled itself. Comparing keeps notifications that change nothing
        // from rebuilding the preview.
        if (on != m_options.blendPreview) {
            m_options.blendPreview = on;
            RedrawPastePreview();
        }
        return true;
    }
    case IDC_PASTE_BLEND_APPLY:
        m_options.blendApply = IsDlgButtonChecked(m_dialog, id) == BST_CHECKED ? 1 : 0;
        return true;
    case IDC_PASTE_SOURCE:
    case IDC_PASTE_GROUND:
        percentEdited(id, code);
        return true;
    case IDC_PASTE_APPLY_TYPE:
        if (code == CBN_SELCHANGE) {
            const LRESULT choice = SendDlgItemMessage(m_dialog, id, CB_GETCURSEL, 0, 0);
            if (choice >= 0)
                m_options.applyType = static_cast<int32_t>(choice);
            // A new choice is shown at once, and the flag then tells OK that no redraw is
            // outstanding.
            askViewToRedraw();
            m_redrawRequested = true;
        }
        return true;
    case IDOK:
        if (m_overlay)
            overlay(true);
        else
            ok();
        return true;
    case IDC_OVERLAY_PLACE:
        if (m_overlay)
            overlay(false);
        return true;
    // Escape and the close box arrive here too, as the dialog manager turns both into IDCANCEL.
    case IDCANCEL:
        cancel();
        return true;
    default:
        return false;
    }
}

INT_PTR CALLBACK PasteOptionsDialog::proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Windows sends some messages before WM_INITDIALOG has supplied the object, so the other cases
    // test self before using it.
    auto* self = DialogData<PasteOptionsDialog>(dialog, message, lParam);
    switch (message) {
    case WM_INITDIALOG:
        self->init(dialog);
        return TRUE;
    case WM_COMMAND:
        return self && self->command(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!self || !header || header->code != UDN_DELTAPOS)
            return FALSE;
        const int spin = static_cast<int>(header->idFrom);
        if (spin != IDC_PASTE_SOURCE_SPIN && spin != IDC_PASTE_GROUND_SPIN)
            return FALSE;
        self->stepPercent(spin, reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta > 0);
        // A nonzero result refuses the control's own position change. A dialog procedure hands it
        // over through DWLP_MSGRESULT and returns TRUE.
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, 1);
        return TRUE;
    }
    case WM_VSCROLL:
        // The button is let go: the view shows the new blend once, not at
        // every step.
        if (self && LOWORD(wParam) == SB_ENDSCROLL) {
            const int spin = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
            if (spin == IDC_PASTE_SOURCE_SPIN || spin == IDC_PASTE_GROUND_SPIN) {
                askViewToRedraw();
                self->m_changedBySpin = true;
                self->m_redrawRequested = true;
                return TRUE;
            }
        }
        return FALSE;
    default:
        return FALSE;
    }
}

int runDialog(const VtDlgTemplate& tmpl, PasteOptions& options, bool overlay, HWND owner)
{
    PasteOptionsDialog dialog(options, overlay);
    // Modal: the call returns after the dialog has ended, so the object on the stack outlives its
    // use as the dialog's data.
    const INT_PTR result = DialogBoxIndirectParam(
        AppInstance(), &tmpl, owner, &PasteOptionsDialog::proc, reinterpret_cast<LPARAM>(&dialog));
    // A dialog that could not be created returns -1 and therefore reads as Cancel.
    return result == 0 ? 0 : -1;
}

} // namespace

int ShowPasteOptionsDialog(HWND window)
{
    // The settings object itself is passed, not a copy, so edits are in force while the dialog is
    // still open.
    return runDialog(kPasteTemplate, programSettings().pasteOptions, false, window);
}

int ShowOverlayOptionsDialog(HWND window)
{
    return runDialog(kOverlayTemplate, programSettings().overlayOptions, true, window);
}
