// The frame choice for multi-image files: the loader and every own-format
// reader decide the range to load here.
#include "filedialogs.h"
#include "vtfile32_docio.h"
#include "vtfile32_load.h"

#include "ksedit.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtsys/winctrl.h"
#include "vtutil/placement.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// The one selection of the process: the dialog and SelectSequenceFrames write it, and
// loadSelection and StdFileLoadSelection hand out this same object, so a later choice overwrites
// the previous one.
LoadSelection g_selection {1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0};

constexpr const char* kPromptSetting = "PrfSequencePrompt";

// ---- Dialog 151: the whole sequence or a range of it, and whether to ask
// again.
constexpr int kDlgSequence = 151;
// kWholeSequence and kSelectedRange must stay neighbours with nothing between them, because
// CheckRadioButton clears the whole id range from the first to the second.
constexpr int kFirstFrame = 720, kFrameCount = 721, kInterval = 726, kWholeSequence = 722, kSelectedRange = 723,
              kPathText = 724, kTotalText = 725, kDoNotAsk = 1066;
constexpr const char* kTotalTemplate = "The file holds %lu frames in all. Choose the frames to load:";

constexpr DWORD kIntEdit = WS_VISIBLE | WS_TABSTOP | KSES_CAPTION(5);
// WS_GROUP on the first radio button opens the pair's group and WS_GROUP on the first number field
// ends it; without the second one the automatic radio buttons' group would run on into the fields.
const VtDlgItem kSequenceItems[] = {
    {kPathText, "STATIC", "", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 7, 7, 206, 9},
    {kTotalText, "STATIC", "", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 7, 20, 206, 18},
    {kWholeSequence, "BUTTON", "Load the whole sequence", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 7,
        42, 150, 10},
    {kSelectedRange, "BUTTON", "Load the selected range", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 7, 55, 150, 10},
    {kFirstFrame, KSEDIT_CLASS, "First frame", kIntEdit | WS_GROUP, 0, 19, 70, 150, 13},
    {kFrameCount, KSEDIT_CLASS, "Number of frames", kIntEdit, 0, 19, 86, 150, 13},
    {kInterval, KSEDIT_CLASS, "Sample interval", kIntEdit, 0, 19, 102, 150, 13},
    {kDoNotAsk, "BUTTON", "Always load all frames without asking", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 124,
        206, 10},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 107, 142, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 163, 142, 50, 14},
};
const VtDlgTemplate kSequenceTemplate
    = {nullptr, kDlgSequence, "Sequence Image Selection", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 220,
        163, kSequenceItems, static_cast<int>(std::size(kSequenceItems)), "MS Sans Serif", 8};

// Registers the template during static initialisation. It has to stand below the template, since
// objects of one source file are initialised in the order they are written.
struct TemplateRegistrar {
    TemplateRegistrar() { vtsysRegisterDialogTemplate(vtsysModuleFromAddress(&kSequenceTemplate), &kSequenceTemplate); }
} g_registrar;

// The control receives the address of the local copy, which is enough because SendDlgItemMessage
// returns after the message has been handled.
void setNumber(HWND dialog, int id, UINT message, double value)
{
    SendDlgItemMessage(dialog, id, message, 0, reinterpret_cast<LPARAM>(&value));
}

// The field's value cut to a whole number within 0 to 0x7FFFFFFF, so 2.9 gives 2 and -3 gives 0. A
// control that does not answer also gives 0.
LONG numberOf(HWND dialog, int id)
{
    double v = 0;
    SendDlgItemMessage(dialog, id, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&v));
    return v >= 0x7FFFFFFF ? 0x7FFFFFFF : v <= 0 ? 0 : static_cast<LONG>(v);
}

// At least 1, which keeps total() - 1 usable as the last frame index and keeps the clamps in
// takeRange valid.
LONG total()
{
    return std::max<LONG>(1, g_selection.TotalImages);
}

void enableRange(HWND dialog)
{
    const BOOL on = IsDlgButtonChecked(dialog, kSelectedRange) == BST_CHECKED;
    for (int id : {kFirstFrame, kFrameCount, kInterval})
        EnableWindow(GetDlgItem(dialog, id), on);
}

// The number of frames cannot reach past the last frame.
void limitCount(HWND dialog)
{
    // With 10 frames and first frame 4 the largest count is 6.
    setNumber(dialog, kFrameCount, KSM_SETMAX, static_cast<double>(total() - numberOf(dialog, kFirstFrame)));
}

// The selection holds what the fields show, so that a dialog ended by
// default (nobody at the screen) loads what it offered.
void takeRange(HWND dialog)
{
    // The first frame is limited before the count because the count's upper bound depends on it.
    // With 10 frames, a typed first frame of 12 becomes 9, a count of 5 then becomes 1, and the
    // interval becomes 1 as well.
    const LONG first = std::min(numberOf(dialog, kFirstFrame), total() - 1);
    const LONG count = std::clamp<LONG>(numberOf(dialog, kFrameCount), 1, total() - first);
    g_selection.FirstFrame = first;
    g_selection.RangeLength = count;
    g_selection.Step = std::clamp<LONG>(numberOf(dialog, kInterval), 1, count);
}

void initSequenceDialog(HWND dialog, const char* path)
{
    CenterDlgBox(dialog, nullptr);
    const LONG frames = total();
    const bool cropped = g_selection.PreviewCrop != 0;
    // With a preview crop the range starts at the frame the preview shows, limited to the frames
    // of this file; otherwise it starts at 0.
    const LONG first = cropped ? std::clamp<LONG>(stdfile::previewFrame(), 0, frames - 1) : 0;
    // In each field the limits are set before the value, so the value arrives when its final range
    // is already in place.
    setNumber(dialog, kFirstFrame, KSM_SETMIN, 0);
    setNumber(dialog, kFirstFrame, KSM_SETMAX, static_cast<double>(frames - 1));
    setNumber(dialog, kFirstFrame, KSM_SETSTEP, 1);
    setNumber(dialog, kFirstFrame, KSM_SETVALUE, static_cast<double>(first));
    setNumber(dialog, kFrameCount, KSM_SETMIN, 1);
    setNumber(dialog, kFrameCount, KSM_SETSTEP, 1);
    setNumber(dialog, kFrameCount, KSM_SETMAX, static_cast<double>(frames - first));
    setNumber(dialog, kFrameCount, KSM_SETVALUE, static_cast<double>(frames - first));
    setNumber(dialog, kInterval, KSM_SETMIN, 1);
    setNumber(dialog, kInterval, KSM_SETSTEP, 1);
    // The interval goes up to half the frames, but not below 1: 10 frames allow 5, 3 frames allow
    // 1.
    setNumber(dialog, kInterval, KSM_SETMAX, static_cast<double>(std::max<LONG>(1, frames / 2)));
    setNumber(dialog, kInterval, KSM_SETVALUE, 1);
    // The radio button is checked before enableRange runs, because enableRange reads its state.
    CheckRadioButton(dialog, kWholeSequence, kSelectedRange, cropped ? kSelectedRange : kWholeSequence);
    enableRange(dialog);
    char shortPath[COMPACT_PATH_SIZE] = {};
    CompactFilePath(path ? path : "", shortPath);
    // Lower case only where it cannot break a UTF-8 character.
    for (char* p = shortPath; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x80)
            *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    SetDlgItemText(dialog, kPathText, shortPath);
    char text[128];
    std::snprintf(text, sizeof text, kTotalTemplate, static_cast<unsigned long>(frames));
    SetDlgItemText(dialog, kTotalText, text);
    takeRange(dialog);
}

// Stores 1 to go on asking and 0 to load everything silently, under the name that sequencePromptOn
// reads.
void writePrompt(HWND window, bool ask)
{
    // The main window keeps the setting; the dialog's owner may be another
    // dialog.
    if (const HWND main = StdFileMainWindow(); main && IsWindow(main))
        window = main;
    if (!window || !IsWindow(window))
        return;
    SettingRequest setting {};
    setting.valueName = kPromptSetting;
    setting.value = ask ? 1 : 0;
    SendMessage(window, MSG_APP_REQUEST, REQ_WRITE_SETTING, reinterpret_cast<LPARAM>(&setting));
}

} // namespace

namespace stdfile {

LoadSelection& loadSelection()
{
    return g_selection;
}

// Answers true whenever the setting cannot be read: no valid window, or a window that returns 0
// for the request. Only a stored 0 turns the question off.
bool sequencePromptOn(HWND window)
{
    if (!window || !IsWindow(window))
        return true;
    SettingRequest setting {};
    setting.valueName = kPromptSetting;
    setting.defaultValue = 1;
    setting.value = 1;
    if (SendMessage(window, MSG_APP_REQUEST, REQ_READ_SETTING, reinterpret_cast<LPARAM>(&setting)) == 0)
        return true;
    return setting.value != 0;
}

bool sequenceDialog(HWND window, const char* path, LONG frames)
{
    // Must come before the dialog opens, because its initialisation and its limits take the frame
    // count from the selection through total().
    g_selection.TotalImages = frames;
    LoadKSEdit(); // the numeric edits' class, also where no program registered it
    const HINSTANCE self = vtsysModuleFromAddress(&kSequenceTemplate);
    // Cancel ends the dialog with 0 and a dialog that could not be created returns -1, so both
    // count as not chosen.
    return DialogBoxIndirectParam(
               self, &kSequenceTemplate, window, SequenceSelectDlg, reinterpret_cast<LPARAM>(path ? path : ""))
        == IDOK;
}

} // namespace stdfile

// The pointer refers to static storage: it stays valid while the module is loaded and must not be
// freed.
VT_EXPORT LoadSelection* StdFileLoadSelection(void)
{
    return &g_selection;
}

// Returns 1 with the selection filled in, or 0 when the dialog was cancelled or the requested
// range does not fit the file. Mode 0 takes the range of the request, 1 the whole file, and 2 asks
// the user.
VT_EXPORT LONG SelectSequenceFrames(LoadRequest* request, LONG targetImage, LONG frames)
{
    LoadSelection& s = g_selection;
    s.Step = 1;
    // A single image needs no choice, so whatever range the request names is ignored here.
    if (frames < 2) {
        s.TotalImages = 1;
        s.FirstFrame = 0;
        s.RangeLength = 1;
        s.FramesToRead = 1;
        return 1;
    }
    s.TotalImages = frames;
    LONG count = 0;
    LONG mode = 0;
    if (targetImage >= 0 && CorImgControl(targetImage, COR_CTL_FRAME_COUNT, 0, 0, &count) == 0)
        mode = 1; // a reload takes the whole file
    else if (!request || (request->FirstFrame == 0 && request->FrameCount == -2))
        mode = 1;
    else if (request->FirstFrame == -1 || request->FrameCount == -1)
        mode = stdfile::sequencePromptOn(request->Window) ? 2 : 1;
    // Modes 2 and 0 are reached only with a request, since a null one was given mode 1 above; both
    // may therefore read its fields.
    if (mode == 2) {
        if (!stdfile::sequenceDialog(request->Window, request->Path, frames))
            return 0;
    } else if (mode == 1) {
        s.FirstFrame = 0;
        s.RangeLength = frames;
    } else {
        const LONG first = request->FirstFrame, length = request->FrameCount;
        // The sum is formed in 64 bits, so a first frame near the LONG maximum cannot overflow and
        // slip under the limit.
        if (first < 0 || length < 1 || static_cast<long long>(first) + length > frames)
            return 0;
        s.FirstFrame = first;
        s.RangeLength = length;
        // A range given with its sample interval (a stepped range replayed).
        s.Step = request->FrameStep >= 1 ? request->FrameStep : 1;
    }
    // A step longer than the range falls back to 1, so the division below cannot divide by zero.
    if (s.Step < 1 || s.Step > s.RangeLength)
        s.Step = 1;
    // The division drops the remainder: a range of 10 with step 3 gives 3 frames to read.
    s.FramesToRead = std::max<LONG>(1, s.RangeLength / s.Step);
    return 1;
}

VT_EXPORT INT_PTR CALLBACK SequenceSelectDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        initSequenceDialog(dialog, reinterpret_cast<const char*>(lParam));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kWholeSequence:
            // The fields are reset as well as disabled, because takeRange reads them on OK
            // whichever radio button is checked. The count's maximum is raised before its value,
            // since limitCount may have lowered it.
            setNumber(dialog, kFirstFrame, KSM_SETVALUE, 0);
            setNumber(dialog, kFrameCount, KSM_SETMAX, static_cast<double>(total()));
            setNumber(dialog, kFrameCount, KSM_SETVALUE, static_cast<double>(total()));
            setNumber(dialog, kInterval, KSM_SETVALUE, 1);
            enableRange(dialog);
            return TRUE;
        case kSelectedRange:
            enableRange(dialog);
            return TRUE;
        case kFirstFrame:
            // The count's limit follows once the spin button is released or the edit ends, not on
            // the other notifications of the field.
            if (HIWORD(wParam) == KSN_SPINRELEASED || HIWORD(wParam) == KSN_EDITEND)
                limitCount(dialog);
            return TRUE;
        case IDOK:
            // The fields and the check box are read before EndDialog, while the dialog is still
            // there to answer.
            takeRange(dialog);
            writePrompt(GetParent(dialog), IsDlgButtonChecked(dialog, kDoNotAsk) != BST_CHECKED);
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}
