// The property editors of the set and property page: capture (dialog 277),
// channel (273), lens (276), one property (271), image times (275), time
// point (274) and Z spacing (272).
#include "ui/prop_editors.h"

#include "ui/prop_controls.h"
#include "ui/dialog_items.h"

#include "corimg.h"
#include "ksedit.h"
#include "model/frame_scope.h"
#include "model/imagewin.h"
#include "model/programinfo.h"
#include "model/record.h"
#include "model/strings_app.h"
#include "model/toolevent.h"
#include "vtproto/toolproto.h"
#include "vtutil/basicstr.h"
#include "vtutil/dyes.h"
#include "vtutil/errors.h"

#include <vtsys/winctrl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <strings.h>

namespace {

// ---- Frame tags ----------------------------------------------------------

// Tags of the acquisition properties.
constexpr LONG kTagZ = kTagStageZ;
constexpr LONG kTagEmission = -879;
constexpr LONG kTagAperture = -877;
constexpr LONG kTagRefIndex = -876;
constexpr LONG kTagExcitation = -864;
constexpr LONG kTagCaptRect = -848;
constexpr LONG kTagDriver = -844;
constexpr LONG kTag843 = -843;
constexpr LONG kTagModel = -842;
constexpr LONG kTagSerial = -841;
constexpr LONG kTagFunction = -840;
constexpr LONG kTagColourTable = COR_TAG_LUT_PTR;

// Longest channel or driver name in characters, without the terminating zero. It caps the edit
// controls (EM_LIMITTEXT) and also the read: frameText refuses a longer stored text, and the name
// field then opens empty.
constexpr size_t kNameLimit = 256;
// Three runs of 256 bytes, one run per colour component. ChannelEditor::ok() fills the runs at
// offsets 0, 256 and 512.
constexpr size_t kColourTableBytes = 768;

// Asks for the size first, so an entry that is not exactly one double is refused before anything
// is copied into `value`. False means the caller needs its own default; the capture and lens
// editors set theirs again after a failure instead of relying on what `value` held before the
// call.
bool frameDouble(int32_t image, LONG tag, int frame, double& value)
{
    LONG size = 0;
    if (CorImgGetFrameDataSize(image, tag, frame, &size) != 0 || size != static_cast<LONG>(sizeof(double)))
        return false;
    return CorImgGetFrameData(image, tag, frame, &value) == 0;
}

void setFrameDouble(int32_t image, LONG tag, int frame, double value)
{
    CorImgSetFrameData(image, &value, sizeof value, tag, frame);
}

// Reads a text entry of up to `limit` characters; the stored size may be one more, for the
// terminating zero. With a limit of 256 a size of 257 is read and 258 is refused. `text` is left
// alone on failure, so callers test the result before they use the string.
bool frameText(int32_t image, LONG tag, int frame, std::string& text, size_t limit = 1u << 20)
{
    LONG size = 0;
    if (CorImgGetFrameDataSize(image, tag, frame, &size) != 0 || size <= 0 || static_cast<size_t>(size) > limit + 1)
        return false;
    // One zero byte more than the stored size, so a text stored without its terminator still ends
    // inside the buffer. The assign below stops at the first zero byte.
    std::vector<char> bytes(static_cast<size_t>(size) + 1, 0);
    if (CorImgGetFrameData(image, tag, frame, bytes.data()) != 0)
        return false;
    text.assign(bytes.data());
    return true;
}

void setFrameText(int32_t image, LONG tag, int frame, const std::string& text)
{
    // The stored size counts the terminating zero, as frameText expects when it compares a size
    // with limit + 1. An empty text is therefore stored as one byte, not as nothing.
    CorImgSetFrameData(image, text.c_str(), static_cast<LONG>(text.size() + 1), tag, frame);
}

bool frameTimePoint(int32_t image, int frame, uint64_t& time)
{
    LONG size = 0;
    if (CorImgGetFrameDataSize(image, kTagTimePoint, frame, &size) != 0 || size != 8)
        return false;
    return CorImgGetFrameData(image, kTagTimePoint, frame, &time) == 0;
}

// Control codes used here must answer with one LONG through the pointer. The result of the call is
// not looked at; the preset 0 comes back when the call writes nothing.
LONG imageLong(int32_t image, int code)
{
    LONG value = 0;
    CorImgControl(image, code, 0, 0, &value);
    return value;
}

// The editors fill their fields from this one frame, whatever scope is chosen later. The scope
// decides which frames are written, not which frame is shown.
int currentFrame(int32_t image)
{
    return static_cast<int>(imageLong(image, COR_CTL_CURRENT_FRAME));
}

// ---- Texts ---------------------------------------------------------------

// The string table's text, or `fallback` when the table has none.
std::string text(UINT id, const char* fallback)
{
    // An empty string in the table counts as missing, so a blank resource never shows as a blank
    // message; the fallback takes its place.
    const char* loaded = LoadText(id);
    return loaded && *loaded ? std::string(loaded) : std::string(fallback);
}

std::string unknownText()
{
    return text(61448, "Unknown");
}

// `format` must take exactly one unsigned long. It is not always a literal: remainderNote passes a
// string table text and the Z editor the text of a dialog item, so a translation has to keep its
// %lu. Output beyond 159 characters is cut.
std::string formatted(const char* format, unsigned long value)
{
    char out[160];
    std::snprintf(out, sizeof out, format, value);
    return out;
}

void show(HWND dialog, int id, bool on)
{
    ShowWindow(GetDlgItem(dialog, id), on ? SW_SHOW : SW_HIDE);
}

// The box borrows the caption of the dialog that asks. Any answer but Yes, a failed MessageBox
// included, counts as no.
bool askYesNo(HWND dialog, UINT id, const char* fallback)
{
    char caption[128] = {};
    GetWindowText(dialog, caption, sizeof caption);
    return MessageBox(dialog, text(id, fallback).c_str(), caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// ---- Numeric edit fields -------------------------------------------------

struct FieldRange {
    // Both ends are part of the range: checkedField accepts a value equal to the minimum or the
    // maximum. The step is used when the field is set up and plays no part in the check.
    double minimum;
    double maximum;
    double step;
};

// The wrapper of a numeric edit of the dialog (every editor wraps its
// fields when it opens), or null.
CNumericEdit* numericField(HWND dialog, int id)
{
    // The cast also gives null when the handle belongs to another kind of window object, such as
    // the CTimeSpanEdit of the time editor. Callers test for null, so an id without a wrapper is
    // passed over without a message.
    return dynamic_cast<CNumericEdit*>(appfw::Window::fromHandle(GetDlgItem(dialog, id)));
}

// Depends on EditorBase::wrapNumericFields having run: without a wrapper nothing is set. The range
// goes into the wrapper and the control, but checkedField tests against the range passed to it, so
// both calls should name the same FieldRange constant.
void setupField(HWND dialog, int id, FieldRange range, double value)
{
    if (CNumericEdit* field = numericField(dialog, id)) {
        field->SetMinimum(range.minimum);
        field->SetMaximum(range.maximum);
        field->SetIncrement(range.step);
        field->SetValue(value);
    }
}

void setField(HWND dialog, int id, double value)
{
    if (CNumericEdit* field = numericField(dialog, id))
        field->SetValue(value);
}

// Goes through GetValue, which reads the control again, so text typed since the last change is
// included. A field without a wrapper reads as 0.
double fieldValue(HWND dialog, int id)
{
    double value = 0;
    if (CNumericEdit* field = numericField(dialog, id))
        field->GetValue(value);
    return value;
}

// The field's value when it lies in its range; else the user is told
// which range holds, the field gets the focus and false comes back.
bool checkedField(HWND dialog, int id, const char* what, FieldRange range, double& value)
{
    // `value` is filled in even when the check fails, so a caller may use it only after true. The
    // isfinite test turns away infinities and NaN on its own account, whatever the bounds are.
    value = fieldValue(dialog, id);
    if (std::isfinite(value) && value >= range.minimum && value <= range.maximum)
        return true;
    char message[200];
    // The label is the start of the sentence, hence texts such as "The gain" in the tables. With
    // the gamma range the message reads "The gamma must lie between 0.01 and 10."
    std::snprintf(message, sizeof message, "%s must lie between %g and %g.", what, range.minimum, range.maximum);
    char caption[128] = {};
    GetWindowText(dialog, caption, sizeof caption);
    MessageBox(dialog, message, caption, MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dialog, id));
    return false;
}

// ---- Scopes --------------------------------------------------------------

std::string scopeText(int scope)
{
    const UINT id = ScopeTextId(scope);
    switch (scope) {
    case kScopeCurrentFrame:
        return text(id, "Apply to the selected frame");
    case kScopeAllFrames:
        return text(id, "Apply to all images");
    case kScopeFrameRange:
        return text(id, "Apply to the selected frames");
    case kScopeImageSet:
        return text(id, "Apply to the whole image set");
    case kScopeZStack:
        return text(id, "Apply to the selected Z stack");
    case kScopeChannel:
        return text(id, "Apply to the selected channel");
    default:
        return text(IDS_SCOPE_TIME_GROUP, "Apply to the frames of this time point");
    }
}

// The message ids come from OfferedScopes. An id that is not listed here gets the text for an
// image outside a set, so a new message needs its own case.
std::string scopeMessage(UINT id)
{
    switch (id) {
    case IDS_SCOPE_MSG_IN_SET:
        return text(id, "The frame is part of an image set. Choose the frames to apply to.");
    case IDS_SCOPE_MSG_Z_STACK:
        return text(id, "The frame is part of a Z stack.");
    default:
        return text(IDS_SCOPE_MSG_NOT_IN_SET, "The image is not part of an image set. Choose the part to apply to.");
    }
}

// The stack sizes of a list: the ways `count` splits, `count` itself and,
// for channels, 1; sorted.
std::vector<unsigned long> stackSizes(unsigned long count, bool withOne)
{
    // Duplicates are expected: for a single frame with `withOne`, both pushes add 1, and the sort
    // followed by unique leaves one entry. The sort has to come first, because unique drops only
    // neighbours that are equal. `count` itself is in the result in any case, which lets
    // fillSizeList select it.
    std::vector<unsigned long> sizes = FrameDivisors(count);
    if (withOne)
        sizes.push_back(1);
    sizes.push_back(count);
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

// Fills the list in the order given and selects the first entry, so the order of `scopes` decides
// the default. A text at the same position replaces the standard one; positions beyond `texts`, or
// with an empty string, fall back to scopeText.
void fillScopeList(HWND dialog, const std::vector<int>& scopes, const std::vector<std::string>& texts = {})
{
    HWND list = GetDlgItem(dialog, IDC_PROP_SCOPE);
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < scopes.size(); ++i) {
        // The scope travels as item data, and selectedScope reads it back from there. Two entries
        // may share a wording or mean the same scope number and still be told apart, which the
        // time editor uses with kEveryTimeGroup.
        const std::string item = i < texts.size() && !texts[i].empty() ? texts[i] : scopeText(scopes[i]);
        const LRESULT index = SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        if (index >= 0)
            SendMessage(list, CB_SETITEMDATA, static_cast<WPARAM>(index), scopes[i]);
    }
    SendMessage(list, CB_SETCURSEL, 0, 0);
    AdjustComboBoxSize(list);
    // With one entry there is nothing to choose, so the list is greyed but keeps its selection,
    // and selectedScope still returns that entry.
    EnableWindow(list, scopes.size() > 1 ? TRUE : FALSE);
}

// The standard list and message.
ScopeOffer standardScopes(HWND dialog, int32_t image, int setId)
{
    const ScopeOffer offer = OfferedScopes(image, setId);
    SetDlgItemText(dialog, IDC_PROP_SCOPE_MESSAGE, scopeMessage(offer.message).c_str());
    fillScopeList(dialog, offer.scopes);
    return offer;
}

int selectedScope(HWND dialog)
{
    const LRESULT index = SendDlgItemMessage(dialog, IDC_PROP_SCOPE, CB_GETCURSEL, 0, 0);
    // An empty list has no selection. The current frame is then taken, the narrowest of the
    // scopes, so a write touches as little as possible.
    if (index < 0)
        return kScopeCurrentFrame;
    return static_cast<int>(SendDlgItemMessage(dialog, IDC_PROP_SCOPE, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// The frames of the scope on the active image window.
TargetFrameList targetsOf(int scope, int setId)
{
    // The result of the call is not looked at. If the list stays empty, the loops that write over
    // it do nothing and the dialog still closes with OK.
    TargetFrameList targets;
    BuildTargetFrames(scope, setId, &targets);
    return targets;
}

// ---- Dialog plumbing -----------------------------------------------------

constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// Style of fields that take fractions. kIntField is the same without KSES_REAL, for whole numbers
// such as binning and rectangle, and it also serves the interval field, whose style
// CTimeSpanEdit::Attach changes by itself.
constexpr DWORD kField = WS_VISIBLE | WS_TABSTOP | WS_BORDER | KSES_REAL | KSES_NOCAPTION;
constexpr DWORD kIntField = WS_VISIBLE | WS_TABSTOP | WS_BORDER | KSES_NOCAPTION;
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kRadio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kEdit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kDropList = WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

// The scope list and its message on top of every editor.
#define SCOPE_ITEMS(width)                                                                                             \
    {IDC_PROP_SCOPE_MESSAGE, "STATIC", "", kLabel, 0, 7, 5, (width)-72, 18},                                           \
    {                                                                                                                  \
        IDC_PROP_SCOPE, "COMBOBOX", "", kDropList, 0, 7, 25, (width)-72, 80                                            \
    }
// The buttons are 50 units wide and end 7 units before the right edge. SCOPE_ITEMS runs from 7 to
// width - 65 and the buttons start at width - 57, which leaves a gap of 8. Give both macros the
// width that is passed to runEditor, or the columns no longer line up with the dialog.
#define OK_CANCEL(width)                                                                                               \
    {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, (width)-57, 7, 50, 14},                      \
    {                                                                                                                  \
        IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP, 0, (width)-57, 25, 50, 14                               \
    }

// What every editor holds: its dialog, the image it edits and the image
// window that showed it when the editor opened.
struct EditorBase {
    // Set by editorProc during WM_INITDIALOG, before init() runs. Until then it is null, so an
    // entry function may fill in image and ids but must not touch controls.
    HWND dialog = nullptr;
    int32_t image = -1;
    // Stays null when the active image window does not show `image` at opening. Nothing is watched
    // in that case and imageGone() keeps answering false.
    HWND watched = nullptr;
    // Owns the wrappers. Each sits in its own allocation, so the pointers that numericField looks
    // up stay good while the vector grows. The editor is a local of the entry function and
    // outlives the modal dialog, so the wrappers last as long as the fields do.
    std::vector<std::unique_ptr<CNumericEdit>> numericFields;

    // Every numeric edit of the dialog but the duration field gets its
    // wrapper, which keeps the field's settings.
    void wrapNumericFields()
    {
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char name[64] = {};
            GetClassName(child, name, sizeof name);
            // Class names are compared without regard to case, as Windows does. The interval field
            // is left out because TimeEditor::init() binds its own CTimeSpanEdit to that window.
            if (strcasecmp(name, KSEDIT_CLASS) != 0 || GetDlgCtrlID(child) == IDC_TIME_INTERVAL)
                continue;
            auto field = std::make_unique<CNumericEdit>(WS_CHILD);
            if (field->Attach(child))
                numericFields.push_back(std::move(field));
        }
    }

    // The image was closed under the editor (its window is gone or shows
    // another image): nothing may be written to it any more.
    bool imageGone() const
    {
        if (!watched)
            return false;
        // IsWindow comes first because the window may have been destroyed since the dialog opened.
        // A window that lives on but shows another image counts as gone too, through the
        // comparison of the record's image.
        const ImageWindowRecord* record = IsWindow(watched) ? GetImageWindowRecord(watched) : nullptr;
        return !record || record->image != image;
    }
};

// The timer notices a closed image within about a quarter of a second. OK does not wait for it and
// asks imageGone() itself.
constexpr UINT_PTR kWatchTimer = 0x5E;
constexpr UINT kWatchPeriodMs = 250;

// Each editor is one object of a class with init(), command() and ok();
// the dialog procedure finds it through DWLP_USER.  An editor whose image
// is closed while it is open closes without writing.
template<typename Editor> INT_PTR CALLBACK editorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A dialog can get messages before WM_INITDIALOG, when no editor is known yet, so the timer
    // and command cases test the pointer. WM_INITDIALOG does not need to: its lParam is the editor
    // that runEditor passed.
    auto* self = DialogData<Editor>(dialog, message, lParam);
    switch (message) {
    case WM_INITDIALOG: {
        // The order matters here. wrapNumericFields walks the children of `dialog`, and init()
        // sets ranges and values through those wrappers. If init() ran first, setupField would
        // find no wrapper and the fields would silently keep the control's defaults.
        self->dialog = dialog;
        self->wrapNumericFields();
        HWND view = GetActiveImageWindow();
        const ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
        // Watching starts only when the active window really shows the edited image; otherwise the
        // first tick would take the difference for a closed image and end the dialog.
        if (record && record->image == self->image) {
            self->watched = view;
            SetTimer(dialog, kWatchTimer, kWatchPeriodMs, nullptr);
        }
        // False from init() cancels the editor before it appears. The channel and Z spacing
        // editors do so when the user answers No to the question of confirmRangeOff.
        if (!self->init())
            EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    case WM_TIMER:
        if (self && wParam == kWatchTimer && self->imageGone()) {
            KillTimer(dialog, kWatchTimer);
            EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    case WM_COMMAND: {
        if (!self)
            return FALSE;
        const int id = LOWORD(wParam);
        if (id == IDOK) {
            // The image may have closed since the last tick, up to 250 ms ago, so this is asked
            // again right before ok() writes. When ok() returns false the dialog stays open with
            // the user's input in place.
            if (self->imageGone())
                EndDialog(dialog, IDCANCEL);
            else if (self->ok())
                EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return self->command(id, HIWORD(wParam)) ? TRUE : FALSE;
    }
    case WM_DESTROY:
        // Covers each way of closing. The timer may never have been set, or the tick that ended
        // the dialog may have stopped it already; KillTimer then just reports failure.
        KillTimer(dialog, kWatchTimer);
        return FALSE;
    default:
        return FALSE;
    }
}

// Runs one editor modally. `editor` and the template may be locals because the call returns only
// after the dialog has ended. Width and height are dialog units, and the procedure is instantiated
// per editor class, so a class needs init(), command() and ok() with these signatures but no
// virtual functions.
template<typename Editor, size_t N>
int runEditor(HWND owner, Editor& editor, int id, const char* caption, int width, int height,
    const std::array<VtDlgItem, N>& items)
{
    const VtDlgTemplate tmpl = {nullptr, id, caption, kDialogStyle, 0, 0, static_cast<short>(width),
        static_cast<short>(height), items.data(), static_cast<int>(items.size()), "MS Sans Serif", 8};
    const INT_PTR result
        = DialogBoxIndirectParam(AppInstance(), &tmpl, owner, &editorProc<Editor>, reinterpret_cast<LPARAM>(&editor));
    // Anything other than IDOK, such as the -1 of a dialog that could not be created, reaches the
    // caller as IDCANCEL, so callers have two results to handle.
    return result == IDOK ? IDOK : IDCANCEL;
}

// The frame range is off but covers only some frames: the user is asked
// whether to go on (the edit then ignores the range).
bool confirmRangeOff(HWND dialog, const ScopeOffer& offer)
{
    // No question is needed when the range is on or when it spans all frames. With 40 frames, 10
    // of them selected and the button off, the user is asked; No makes init() fail and the editor
    // does not open.
    if (offer.rangeOn || offer.rangeCount == offer.frames)
        return true;
    return askYesNo(dialog, 20051,
        "To apply to the frames selected in the sequence toolbar, press the multi-frame button first. Continue?");
}

// "%lu frames remaining" when `count` does not split into stacks of
// `divisor` frames, else nothing.
std::string remainderNote(unsigned long count, unsigned long divisor)
{
    // The zero test has to come first, since it guards the modulo. For 50 frames in stacks of 12
    // the remainder is 2 and the note reads "2 frames remaining"; for 48 frames it is empty.
    if (divisor == 0 || count % divisor == 0)
        return {};
    return formatted(text(20052, "%lu frames remaining").c_str(), count % divisor);
}

// The number itself is the item data, so selectedSize never has to parse the padded text. `select`
// should be one of `sizes`; if it is not, no entry is selected and selectedSize answers with its
// fallback.
void fillSizeList(HWND dialog, int id, const std::vector<unsigned long>& sizes, unsigned long select)
{
    HWND list = GetDlgItem(dialog, id);
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    for (unsigned long size : sizes) {
        const std::string item = formatted("%3lu", size);
        const LRESULT index = SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        if (index >= 0)
            SendMessage(list, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(size));
        if (size == select)
            SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}

unsigned long selectedSize(HWND dialog, int id, unsigned long fallback)
{
    const LRESULT index = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
    if (index < 0)
        return fallback;
    return static_cast<unsigned long>(SendDlgItemMessage(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// ---- Capture editor ------------------------------------------------------

constexpr FieldRange kCaptureValueRange {1e-9, 1e9, 1};
constexpr FieldRange kGammaRange {0.01, 10, 1};
// ok() narrows both factors to int16_t, so the maximum has to stay at or below 32767.
constexpr FieldRange kBinningRange {1, 1000, 1};
constexpr FieldRange kRectRange {0, 1000000, 0};

// One row ties a check box to its field, frame tag, message label and range. init(),
// enableFields(), command() and ok() all loop over the table, which is why the rows carry
// everything those loops need.
struct CaptureValue {
    int box;
    int field;
    LONG tag;
    const char* constant;
    const char* label;
    FieldRange range;
};
// ok() keeps the values it reads in an array of the same length, indexed like this table. A new
// row therefore also needs the size changed here and there.
constexpr std::array<CaptureValue, 4> kCaptureValues {{
    {IDC_CAPT_EXPOSURE_ON, IDC_CAPT_EXPOSURE, kTagExposure, "DOCPROP_EXPOSURE", "The exposure", kCaptureValueRange},
    {IDC_CAPT_GAIN_ON, IDC_CAPT_GAIN, kTagGain, "DOCPROP_GAIN", "The gain", kCaptureValueRange},
    {IDC_CAPT_OFFSET_ON, IDC_CAPT_OFFSET, kTagOffset, "DOCPROP_OFFSET", "The offset", kCaptureValueRange},
    {IDC_CAPT_GAMMA_ON, IDC_CAPT_GAMMA, kTagGamma, "DOCPROP_GAMMA", "The gamma", kGammaRange},
}};
// Same order as the four numbers of the stored rectangle: left, top, right, bottom. init() and
// ok() pair field i with rect[i], so reordering this list would swap the sides.
constexpr std::array<int, 4> kRectFields {IDC_CAPT_LEFT, IDC_CAPT_TOP, IDC_CAPT_RIGHT, IDC_CAPT_BOTTOM};

constexpr int kCW = 325;
// Dialogs tab through controls in the order of their items, and the letter after & in a label
// leads to the next control that can take the focus. Keep a label directly before its field when
// adding rows.
constexpr auto kCaptureItems = std::to_array<VtDlgItem>({
    SCOPE_ITEMS(kCW),
    {IDC_STATIC, "STATIC", "&Driver:", kLabel, 0, 7, 46, 85, 8},
    {IDC_CAPT_DRIVER, "EDIT", "", kEdit, 0, 95, 44, 150, 12},
    {IDC_CAPT_TAG843, "STATIC", "", kLabel, 0, 7, 60, 213, 8},
    {IDC_STATIC, "STATIC", "Camera:", kLabel, 0, 7, 72, 85, 8},
    {IDC_CAPT_MODEL, "STATIC", "", kLabel, 0, 95, 72, 150, 8},
    {IDC_STATIC, "STATIC", "Serial number:", kLabel, 0, 7, 84, 85, 8},
    {IDC_CAPT_SERIAL, "STATIC", "", kLabel, 0, 95, 84, 150, 8},
    {IDC_STATIC, "STATIC", "Function:", kLabel, 0, 7, 96, 85, 8},
    {IDC_CAPT_FUNCTION, "STATIC", "", kLabel, 0, 95, 96, 150, 8},
    {IDC_CAPT_EXPOSURE_ON, "BUTTON", "&Exposure:", kCheck, 0, 7, 112, 85, 10},
    {IDC_CAPT_EXPOSURE, KSEDIT_CLASS, "", kField, 0, 95, 111, 80, 12},
    {IDC_CAPT_GAIN_ON, "BUTTON", "&Gain:", kCheck, 0, 7, 128, 85, 10},
    {IDC_CAPT_GAIN, KSEDIT_CLASS, "", kField, 0, 95, 127, 80, 12},
    {IDC_CAPT_OFFSET_ON, "BUTTON", "&Offset:", kCheck, 0, 7, 144, 85, 10},
    {IDC_CAPT_OFFSET, KSEDIT_CLASS, "", kField, 0, 95, 143, 80, 12},
    {IDC_CAPT_GAMMA_ON, "BUTTON", "G&amma:", kCheck, 0, 7, 160, 85, 10},
    {IDC_CAPT_GAMMA, KSEDIT_CLASS, "", kField, 0, 95, 159, 80, 12},
    {IDC_CAPT_BINNING_ON, "BUTTON", "&Binning X, Y:", kCheck, 0, 7, 176, 85, 10},
    {IDC_CAPT_BIN_X, KSEDIT_CLASS, "", kIntField, 0, 95, 175, 50, 12},
    {IDC_CAPT_BIN_Y, KSEDIT_CLASS, "", kIntField, 0, 150, 175, 50, 12},
    {IDC_CAPT_RECT_ON, "BUTTON", "&Rectangle:", kCheck, 0, 7, 192, 85, 10},
    {IDC_CAPT_LEFT, KSEDIT_CLASS, "", kIntField, 0, 95, 191, 50, 12},
    {IDC_CAPT_TOP, KSEDIT_CLASS, "", kIntField, 0, 150, 191, 50, 12},
    {IDC_CAPT_RIGHT, KSEDIT_CLASS, "", kIntField, 0, 205, 191, 50, 12},
    {IDC_CAPT_BOTTOM, KSEDIT_CLASS, "", kIntField, 0, 260, 191, 50, 12},
    OK_CANCEL(kCW),
});

struct CaptureEditor : EditorBase {
    int setId = -1;

    bool init();
    bool command(int id, int code);
    bool ok();
    void enableFields();
};

// Shows the current frame's values with all check boxes clear, so numbers are written only after
// the user ticks them. The driver has no box: whatever text is in its field at OK goes to the
// scope, including text loaded here. A stored driver longer than kNameLimit is shown as empty, and
// an empty field is not written.
bool CaptureEditor::init()
{
    standardScopes(dialog, image, setId);
    const int frame = currentFrame(image);
    SendDlgItemMessage(dialog, IDC_CAPT_DRIVER, EM_LIMITTEXT, kNameLimit, 0);
    std::string value;
    SetDlgItemText(
        dialog, IDC_CAPT_DRIVER, frameText(image, kTagDriver, frame, value, kNameLimit) ? value.c_str() : "");
    SetDlgItemText(dialog, IDC_CAPT_TAG843, frameText(image, kTag843, frame, value) ? value.c_str() : "");
    for (auto [id, tag] : {std::pair {IDC_CAPT_MODEL, kTagModel}, std::pair {IDC_CAPT_SERIAL, kTagSerial},
             std::pair {IDC_CAPT_FUNCTION, kTagFunction}})
        SetDlgItemText(dialog, id, frameText(image, tag, frame, value) ? value.c_str() : unknownText().c_str());
    for (const CaptureValue& v : kCaptureValues) {
        double current = 1;
        // A failed read must not leave a half-written number in the field, so the default is set
        // again.
        if (!frameDouble(image, v.tag, frame, current))
            current = 1;
        setupField(dialog, v.field, v.range, current);
    }
    // Binning belongs to the image, not to a frame, so it is read with CorImgGetData. Two 16-bit
    // factors make 4 bytes; any other size, or a failed read, shows 1 by 1.
    int16_t binning[2] = {1, 1};
    LONG size = 0;
    if (CorImgGetDataSize(image, kTagBinning, &size) != 0 || size != 4
        || CorImgGetData(image, kTagBinning, binning) != 0)
        binning[0] = binning[1] = 1;
    setupField(dialog, IDC_CAPT_BIN_X, kBinningRange, binning[0]);
    setupField(dialog, IDC_CAPT_BIN_Y, kBinningRange, binning[1]);
    WORD extent[2] = {1, 1};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, extent);
    // Right and bottom are the last column and row inside the rectangle, hence the - 1. An image
    // of 640 by 480 without a stored rectangle shows 0, 0, 639, 479.
    int32_t rect[4] = {0, 0, extent[0] - 1, extent[1] - 1};
    if (CorImgGetFrameDataSize(image, kTagCaptRect, frame, &size) != 0 || size != 16
        || CorImgGetFrameData(image, kTagCaptRect, frame, rect) != 0) {
        // The read may have changed part of `rect` before it failed, so the full image is put back
        // instead of relying on the initial values.
        rect[0] = rect[1] = 0;
        rect[2] = extent[0] - 1;
        rect[3] = extent[1] - 1;
    }
    for (size_t i = 0; i < kRectFields.size(); ++i)
        setupField(dialog, kRectFields[i], kRectRange, rect[i]);
    // Runs after the fields have their values. The boxes are still clear at this point, so it
    // greys all of these fields.
    enableFields();
    return true;
}

void CaptureEditor::enableFields()
{
    for (const CaptureValue& v : kCaptureValues)
        EnableItem(dialog, v.field, ItemChecked(dialog, v.box));
    EnableItem(dialog, IDC_CAPT_BIN_X, ItemChecked(dialog, IDC_CAPT_BINNING_ON));
    EnableItem(dialog, IDC_CAPT_BIN_Y, ItemChecked(dialog, IDC_CAPT_BINNING_ON));
    for (int id : kRectFields)
        EnableItem(dialog, id, ItemChecked(dialog, IDC_CAPT_RECT_ON));
}

// Answers only for the check boxes it knows. Notifications from edits and lists carry other codes
// and go back as not handled.
bool CaptureEditor::command(int id, int code)
{
    if (code != BN_CLICKED)
        return false;
    for (const CaptureValue& v : kCaptureValues)
        if (id == v.box) {
            enableFields();
            return true;
        }
    if (id == IDC_CAPT_BINNING_ON || id == IDC_CAPT_RECT_ON) {
        enableFields();
        return true;
    }
    return false;
}

bool CaptureEditor::ok()
{
    // Every checked value is read, and refused, before anything is written.
    std::array<double, 4> values {};
    // The box is tested first, so a cleared row is neither read nor able to block OK. Its entry in
    // `values` stays 0 and the write loop skips it by the same test.
    for (size_t i = 0; i < kCaptureValues.size(); ++i) {
        const CaptureValue& v = kCaptureValues[i];
        if (ItemChecked(dialog, v.box) && !checkedField(dialog, v.field, v.label, v.range, values[i]))
            return false;
    }
    const bool binningOn = ItemChecked(dialog, IDC_CAPT_BINNING_ON);
    double binX = 1, binY = 1;
    if (binningOn
        && (!checkedField(dialog, IDC_CAPT_BIN_X, "The binning", kBinningRange, binX)
            || !checkedField(dialog, IDC_CAPT_BIN_Y, "The binning", kBinningRange, binY)))
        return false;
    const bool rectOn = ItemChecked(dialog, IDC_CAPT_RECT_ON);
    int32_t rect[4] = {};
    // The flag sits in the loop condition, so with the box clear no side is read. checkedField has
    // limited the sides to 0 to 1000000, which fits the 32-bit cast; fractions are dropped.
    for (size_t i = 0; rectOn && i < kRectFields.size(); ++i) {
        double value = 0;
        if (!checkedField(dialog, kRectFields[i], "The capture rectangle", kRectRange, value))
            return false;
        rect[i] = static_cast<int32_t>(value);
    }
    const std::string driver = DialogItemText(dialog, IDC_CAPT_DRIVER, kNameLimit + 1);
    const int scope = selectedScope(dialog);
    // One list serves both the writes and the recording, so the recorded statements cover the same
    // frames that were changed.
    const TargetFrameList targets = targetsOf(scope, setId);
    const int16_t binning[2] = {static_cast<int16_t>(binX), static_cast<int16_t>(binY)};
    for (const TargetFrame& target : targets) {
        const int frame = target.frame;
        // An empty driver field means "leave it", not "clear it". The channel editor treats its
        // name the other way round and writes an empty one.
        if (!driver.empty())
            setFrameText(image, kTagDriver, frame, driver);
        for (size_t i = 0; i < kCaptureValues.size(); ++i)
            if (ItemChecked(dialog, kCaptureValues[i].box))
                setFrameDouble(image, kCaptureValues[i].tag, frame, values[i]);
        // This sets one value for the whole image. The loop repeats the same write for further
        // frames without a change in the result, and an empty target list writes no binning.
        if (binningOn)
            CorImgSetData(image, binning, sizeof binning, kTagBinning);
        if (rectOn)
            CorImgSetFrameData(image, rect, sizeof rect, kTagCaptRect, frame);
    }
    // Recording comes after the writes and is called once per property with the scope and the
    // target list, not once per frame.
    if (!driver.empty())
        RecordFrameProperty(kTagDriver, scope, driver.c_str(), targets, true);
    for (size_t i = 0; i < kCaptureValues.size(); ++i)
        if (ItemChecked(dialog, kCaptureValues[i].box))
            RecordFrameProperty(kCaptureValues[i].tag, scope, &values[i], targets, true);
    if (binningOn)
        RecordFrameProperty(kTagBinning, scope, binning, targets, true);
    if (rectOn)
        RecordFrameProperty(kTagCaptRect, scope, rect, targets, true);
    return true;
}

// ---- Channel editor ------------------------------------------------------

constexpr FieldRange kWavelengthRange {300, 800, 10};
// Shown when the frame has no wavelength. It lies inside kWavelengthRange, so accepting the dialog
// as it opens is not refused for it.
constexpr double kDefaultWavelength = 450;

constexpr int kHW = 325;
constexpr auto kChannelItems = std::to_array<VtDlgItem>({
    SCOPE_ITEMS(kHW),
    {IDC_STATIC, "STATIC", "Channel &name:", kLabel, 0, 7, 46, 95, 8},
    {IDC_CHAN_NAME, "EDIT", "", kEdit, 0, 105, 44, 150, 12},
    {IDC_CHAN_EMISSION_ON, "BUTTON", "&Emission (nm):", kCheck, 0, 7, 62, 95, 10},
    {IDC_CHAN_EMISSION, KSEDIT_CLASS, "", kField, 0, 105, 61, 70, 12},
    {IDC_CHAN_EMISSION_AGREE, "STATIC", "", kLabel, 0, 180, 62, 20, 8},
    {IDC_CHAN_EXCITATION_ON, "BUTTON", "E&xcitation (nm):", kCheck, 0, 7, 78, 95, 10},
    {IDC_CHAN_EXCITATION, KSEDIT_CLASS, "", kField, 0, 105, 77, 70, 12},
    {IDC_CHAN_EXCITATION_AGREE, "STATIC", "", kLabel, 0, 180, 78, 20, 8},
    {IDC_STATIC, "STATIC", "&Channels:", kLabel, 0, 7, 96, 95, 8},
    {IDC_CHAN_COUNT_LIST, "COMBOBOX", "", kDropList, 0, 105, 94, 40, 80},
    {IDC_CHAN_RANGE_COUNT, "STATIC", "", kLabel, 0, 105, 96, 40, 8},
    {IDC_STATIC, "STATIC", "Frames per channel:", kLabel, 0, 155, 96, 90, 8},
    {IDC_CHAN_PER_CHANNEL, "STATIC", "", kLabel, 0, 250, 96, 30, 8},
    {IDC_CHAN_REMAINDER, "STATIC", "", kLabel, 0, 155, 108, 150, 8},
    {IDC_CHAN_FROM_LIST, "BUTTON", "Set from &dye:", kCheck, 0, 7, 124, 95, 10},
    {IDC_CHAN_DYE_LIST, "COMBOBOX", "", kDropList, 0, 105, 122, 120, 80},
    {IDC_CHAN_DYE_COLOUR, "BUTTON", "Use the dye's &colour", kCheck, 0, 7, 140, 120, 10},
    OK_CANCEL(kHW),
});

// Path through this editor: init() fills the lists and picks a dye, applyDye() copies the dye into
// the fields and into `colour`, refresh() updates the counts and agreement marks, and ok() writes
// the fields. The dye itself is never stored, only the values it put into the fields.
struct ChannelEditor : EditorBase {
    // The window to redraw after a colour table change. Null skips the redraw and the tool event,
    // but the tables are still written.
    HWND view = nullptr;
    int setId = -1;
    // Taken once in init(); refresh() counts with the same numbers later, so the texts do not
    // change if the range moves while the dialog is open.
    ScopeOffer offer;
    BYTE colour[3] = {0, 0, 0};
    // Set by applyDye() once a dye has been read. Without it ok() writes no table even when the
    // colour box is ticked, since `colour` would still be black.
    bool haveColour = false;

    bool init();
    bool command(int id, int code);
    bool ok();
    void applyDye();
    void refresh();
    std::string selectedDye() const;
};

std::string ChannelEditor::selectedDye() const
{
    HWND list = GetDlgItem(dialog, IDC_CHAN_DYE_LIST);
    const LRESULT index = SendMessage(list, CB_GETCURSEL, 0, 0);
    if (index < 0)
        return {};
    char name[MAX_PATH] = {};
    SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(name));
    return name;
}

bool ChannelEditor::init()
{
    // Comes before any control is filled: if the user declines, init() stops here and the dialog
    // never shows.
    offer = OfferedScopes(image, setId);
    if (!confirmRangeOff(dialog, offer))
        return false;
    const int frame = currentFrame(image);
    // Decides both the wording and whether the frame range is listed. Outside a set, with 12
    // frames and a range of 4, the list holds range, all frames and current frame, and the range
    // is preselected as the first entry.
    const bool partial = offer.rangeCount != offer.frames;
    std::vector<int> scopes;
    if (offer.inSet) {
        scopes.push_back(kScopeChannel);
        SetDlgItemText(dialog, IDC_PROP_SCOPE_MESSAGE,
            text(20059, "The frame is part of an image set. Choose the frames for the channel properties.").c_str());
    } else {
        SetDlgItemText(dialog, IDC_PROP_SCOPE_MESSAGE,
            partial ? text(20058,
                "The image is not part of an image set. The channel information can go to all frames or to "
                "the frames selected in the sequence toolbar.")
                          .c_str()
                    : text(20057,
                        "The image is not part of an image set. The channel information can go to all frames or "
                        "to the selected frames.")
                          .c_str());
    }
    if (partial)
        scopes.push_back(kScopeFrameRange);
    scopes.push_back(kScopeAllFrames);
    if (offer.frames > 1)
        scopes.push_back(kScopeCurrentFrame);
    fillScopeList(dialog, scopes);

    SendDlgItemMessage(dialog, IDC_CHAN_NAME, EM_LIMITTEXT, kNameLimit, 0);
    std::string name;
    SetDlgItemText(
        dialog, IDC_CHAN_NAME, frameText(image, kTagChannelName, frame, name, kNameLimit) ? name.c_str() : "");
    double emission = 0, excitation = 0;
    const bool hasEmission = frameDouble(image, kTagEmission, frame, emission);
    const bool hasExcitation = frameDouble(image, kTagExcitation, frame, excitation);
    setupField(dialog, IDC_CHAN_EMISSION, kWavelengthRange, hasEmission ? emission : kDefaultWavelength);
    setupField(dialog, IDC_CHAN_EXCITATION, kWavelengthRange, hasExcitation ? excitation : kDefaultWavelength);
    // The boxes start the opposite way from the data: a wavelength the frame lacks is ticked and
    // ready to be written, one it has is unticked and greyed so that OK leaves it alone.
    CheckItem(dialog, IDC_CHAN_EMISSION_ON, !hasEmission);
    CheckItem(dialog, IDC_CHAN_EXCITATION_ON, !hasExcitation);
    EnableItem(dialog, IDC_CHAN_EMISSION, !hasEmission);
    EnableItem(dialog, IDC_CHAN_EXCITATION, !hasExcitation);

    const unsigned long n = static_cast<unsigned long>(offer.frames);
    fillSizeList(dialog, IDC_CHAN_COUNT_LIST, stackSizes(n, true), n);
    EnableItem(dialog, IDC_CHAN_COUNT_LIST, n > 1);

    const int dyes = FillComboWithDyes(GetMainWindow(), dialog, IDC_CHAN_DYE_LIST, nullptr);
    const bool useList = dyes > 0;
    CheckItem(dialog, IDC_CHAN_FROM_LIST, useList);
    CheckItem(dialog, IDC_CHAN_DYE_COLOUR, useList);
    EnableItem(dialog, IDC_CHAN_FROM_LIST, useList);
    EnableItem(dialog, IDC_CHAN_DYE_COLOUR, useList);
    EnableItem(dialog, IDC_CHAN_DYE_LIST, useList);
    if (useList) {
        // The dye named like the channel when it agrees with the frame's
        // wavelengths; else the first that agrees; else the first.
        HWND list = GetDlgItem(dialog, IDC_CHAN_DYE_LIST);
        const auto agrees = [&](const std::string& dye) {
            int em = 0, ex = 0, display = 0;
            BYTE c[3];
            if (!ReadDye(GetMainWindow(), dye.c_str(), &em, c, &ex, &display))
                return false;
            // A wavelength the frame lacks rules out no dye. One it has is cut to whole nanometres
            // before comparing, so 509.7 agrees with a dye of 509. With neither stored, any dye
            // that can be read agrees.
            return (!hasEmission || em == static_cast<int>(emission))
                && (!hasExcitation || ex == static_cast<int>(excitation));
        };
        LRESULT chosen = -1;
        const LRESULT named = name.empty()
            ? -1
            : SendMessage(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
        // CB_FINDSTRINGEXACT started at -1 searches the whole list. A hit on the name is not
        // enough, because a channel may carry a dye's name with other wavelengths; the loop below
        // then looks for the first dye that fits.
        if (named >= 0 && agrees(name))
            chosen = named;
        for (LRESULT i = 0; chosen < 0 && i < dyes; ++i) {
            char item[MAX_PATH] = {};
            SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
            if (agrees(item))
                chosen = i;
        }
        // Setting the selection by message sends no CBN_SELCHANGE, so command() is not called and
        // applyDye() has to follow by hand. It replaces the name and wavelengths loaded from the
        // frame with those of the dye.
        SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(chosen < 0 ? 0 : chosen), 0);
        applyDye();
    }
    refresh();
    return true;
}

// Reads the dye into locals and touches the dialog only after ReadDye has succeeded, so fields and
// colour always change together. Unticked wavelength fields are updated as well, but ok() does not
// write them.
void ChannelEditor::applyDye()
{
    const std::string dye = selectedDye();
    int emission = 0, excitation = 0, display = 0;
    BYTE c[3] = {};
    // A dye outside 300 to 800 nm is not valid and changes nothing.
    if (dye.empty() || !ReadDye(GetMainWindow(), dye.c_str(), &emission, c, &excitation, &display))
        return;
    SetDlgItemText(dialog, IDC_CHAN_NAME, dye.c_str());
    setField(dialog, IDC_CHAN_EMISSION, emission);
    setField(dialog, IDC_CHAN_EXCITATION, excitation);
    std::memcpy(colour, c, sizeof colour);
    haveColour = true;
}

// Recomputes the texts that depend on the scope and the chosen channel count. That count only
// feeds these texts; ok() never reads it and goes by the scope alone.
void ChannelEditor::refresh()
{
    const int scope = selectedScope(dialog);
    const unsigned long n = static_cast<unsigned long>(offer.frames);
    unsigned long divisor;
    if (scope == kScopeFrameRange || scope == kScopeChannel) {
        divisor = static_cast<unsigned long>(offer.rangeCount);
        show(dialog, IDC_CHAN_COUNT_LIST, false);
        show(dialog, IDC_CHAN_RANGE_COUNT, true);
        SetDlgItemText(dialog, IDC_CHAN_RANGE_COUNT, formatted("%3lu", divisor).c_str());
    } else {
        divisor = selectedSize(dialog, IDC_CHAN_COUNT_LIST, n);
        show(dialog, IDC_CHAN_COUNT_LIST, true);
        show(dialog, IDC_CHAN_RANGE_COUNT, false);
    }
    // The divisor can be 0, for example with no frames, and then the field is blank instead of
    // dividing. For 50 frames and 4 channels it shows 12, and the remainder note below says 2
    // frames remain.
    SetDlgItemText(dialog, IDC_CHAN_PER_CHANNEL, divisor ? formatted("%lu", n / divisor).c_str() : "");
    SetDlgItemText(dialog, IDC_CHAN_REMAINDER, remainderNote(n, divisor).c_str());
    TargetFrameList targets = targetsOf(scope, setId);
    // Nothing to compare: the marks keep what they showed before. The return also protects
    // targets.front() below, which needs a frame.
    if (targets.empty())
        return;
    for (auto [tag, mark] :
        {std::pair {kTagEmission, IDC_CHAN_EMISSION_AGREE}, std::pair {kTagExcitation, IDC_CHAN_EXCITATION_AGREE}}) {
        double first = 0;
        const bool firstHas = frameDouble(image, tag, targets.front().frame, first);
        bool same = true;
        for (const TargetFrame& target : targets) {
            double value = 0;
            const bool has = frameDouble(image, tag, target.frame, value);
            // Frames agree when none has the value or when all have exactly the same one. A mix of
            // frames with and without it counts as different, which is why presence is compared
            // before the numbers.
            same = same && has == firstHas && (!has || value == first);
        }
        SetDlgItemText(dialog, mark, same ? "=" : "\xe2\x89\xa0");
    }
}

bool ChannelEditor::command(int id, int code)
{
    switch (id) {
    case IDC_CHAN_EMISSION_ON:
    case IDC_CHAN_EXCITATION_ON:
        // One branch serves both boxes: the id of the box picks its field and the new state of the
        // box sets whether it is enabled.
        EnableItem(
            dialog, id == IDC_CHAN_EMISSION_ON ? IDC_CHAN_EMISSION : IDC_CHAN_EXCITATION, ItemChecked(dialog, id));
        return true;
    case IDC_CHAN_DYE_LIST:
        if (code == CBN_SELCHANGE && ItemChecked(dialog, IDC_CHAN_FROM_LIST))
            applyDye();
        return true;
    // Ticking the box applies the dye that is already selected, since no CBN_SELCHANGE will come
    // for it. Clearing it leaves the fields as they are.
    case IDC_CHAN_FROM_LIST:
        if (ItemChecked(dialog, id))
            applyDye();
        return true;
    case IDC_PROP_SCOPE:
    case IDC_CHAN_COUNT_LIST:
        if (code == CBN_SELCHANGE)
            refresh();
        return true;
    default:
        return false;
    }
}

bool ChannelEditor::ok()
{
    const bool emissionOn = ItemChecked(dialog, IDC_CHAN_EMISSION_ON);
    const bool excitationOn = ItemChecked(dialog, IDC_CHAN_EXCITATION_ON);
    double emission = 0, excitation = 0;
    if (emissionOn && !checkedField(dialog, IDC_CHAN_EMISSION, "The emission wavelength", kWavelengthRange, emission))
        return false;
    if (excitationOn
        && !checkedField(dialog, IDC_CHAN_EXCITATION, "The excitation wavelength", kWavelengthRange, excitation))
        return false;
    // Needs both the user's tick and a dye that was read; the table stays all zero and unused
    // otherwise.
    const bool applyColour = ItemChecked(dialog, IDC_CHAN_DYE_COLOUR) && haveColour;
    std::array<BYTE, kColourTableBytes> table {};
    // A straight ramp per component from 0 up to the dye's colour at 255. For a component of 128,
    // entry 100 is 100 * 128 / 255 = 50 and entry 255 is 128. The product is formed as int, so it
    // does not overflow a byte before the division.
    for (int i = 0; applyColour && i < 256; ++i) {
        table[static_cast<size_t>(i)] = static_cast<BYTE>(i * colour[0] / 255);
        table[static_cast<size_t>(256 + i)] = static_cast<BYTE>(i * colour[1] / 255);
        table[static_cast<size_t>(512 + i)] = static_cast<BYTE>(i * colour[2] / 255);
    }
    const std::string name = DialogItemText(dialog, IDC_CHAN_NAME, kNameLimit + 1);
    const int scope = selectedScope(dialog);
    const TargetFrameList targets = targetsOf(scope, setId);
    for (const TargetFrame& target : targets) {
        const int frame = target.frame;
        // Written without a box and also when empty, so clearing the field clears the name on the
        // frames of the scope.
        setFrameText(image, kTagChannelName, frame, name);
        if (emissionOn)
            setFrameDouble(image, kTagEmission, frame, emission);
        if (excitationOn)
            setFrameDouble(image, kTagExcitation, frame, excitation);
        if (applyColour) {
            // The image owns the table a -926 tag points to and frees it
            // when the tag is replaced or deleted: the tag is deleted, never
            // the table freed here as well, so no table is freed twice or
            // left behind.
            CorImgDeleteFrameData(image, kTagColourTable, frame);
            // Every frame gets a block of its own, because the image frees the block of each frame
            // separately. Sharing one block between frames would free it more than once. Without
            // memory the loop goes on to the next frame.
            void* copy = CorImgAlloc(0, kColourTableBytes);
            if (!copy)
                continue;
            std::memcpy(copy, table.data(), kColourTableBytes);
            // The entry holds the pointer, not the 768 bytes, hence &copy and sizeof copy. From
            // here on the block belongs to the image and must not be freed in this function.
            CorImgSetFrameData(image, &copy, sizeof copy, kTagColourTable, frame);
        }
    }
    RecordFrameProperty(kTagChannelName, scope, name.c_str(), targets, true);
    if (emissionOn)
        RecordFrameProperty(kTagEmission, scope, &emission, targets, true);
    if (excitationOn)
        RecordFrameProperty(kTagExcitation, scope, &excitation, targets, true);
    // Names and wavelengths do not change the picture, so the view is redrawn and the tools told
    // only when tables were written.
    if (applyColour && view) {
        InvalidateRect(view, nullptr, FALSE);
        BroadcastToolEvent(view, 1, TE_CAPTURE_PROPS, 1, reinterpret_cast<LPARAM>(dialog));
    }
    return true;
}

// ---- Lens editor ---------------------------------------------------------

constexpr FieldRange kMagnificationRange {0.001, 3000, 0.1};
constexpr FieldRange kIndexRange {1, 3, 0.1};
constexpr FieldRange kApertureRange {0.01, 2, 0.1};
// Indexed by the medium's position in the combo box: init() adds air, water, glycerine and oil in
// this order, then the user entry at MEDIUM_USER. MediumOfIndex and IndexOfMedium use the same
// positions, so the list, the array and MEDIUM_USER have to change together.
constexpr std::array<double, 4> kMediumIndex {1.0, 1.333, 1.47, 1.515};

constexpr int kLW = 305;
constexpr auto kLensItems = std::to_array<VtDlgItem>({
    SCOPE_ITEMS(kLW),
    {IDC_LENS_FROM_LIST, "BUTTON", "From &lens:", kCheck, 0, 7, 46, 95, 10},
    {IDC_LENS_LIST, "COMBOBOX", "", kDropList, 0, 105, 44, 120, 80},
    {IDC_LENS_MAGNIFICATION_ON, "BUTTON", "&Magnification:", kCheck, 0, 7, 64, 95, 10},
    {IDC_LENS_MAGNIFICATION, KSEDIT_CLASS, "", kField, 0, 105, 63, 70, 12},
    {IDC_LENS_INDEX_ON, "BUTTON", "&Refractive index:", kCheck, 0, 7, 80, 95, 10},
    {IDC_LENS_INDEX, KSEDIT_CLASS, "", kField, 0, 105, 79, 70, 12},
    {IDC_LENS_MEDIUM, "COMBOBOX", "", kDropList, 0, 180, 79, 70, 80},
    {IDC_LENS_APERTURE_ON, "BUTTON", "Numerical &aperture:", kCheck, 0, 7, 96, 95, 10},
    {IDC_LENS_APERTURE, KSEDIT_CLASS, "", kField, 0, 105, 95, 70, 12},
    OK_CANCEL(kLW),
});

struct LensEditor : EditorBase {
    int setId = -1;
    // Which property the user set out to edit. It matters only when there is no lens list: init()
    // then ticks the box of this property alone.
    int field = LENS_FIELD_APERTURE;

    bool init();
    bool command(int id, int code);
    bool ok();
    void applyLens();
    void showMedium(double index);
    void enableFields();
};

// The comparison behind this is exact: 1.333 selects water, while 1.33 selects the user entry.
void LensEditor::showMedium(double index)
{
    SendDlgItemMessage(dialog, IDC_LENS_MEDIUM, CB_SETCURSEL, static_cast<WPARAM>(MediumOfIndex(index)), 0);
}

void LensEditor::enableFields()
{
    EnableItem(dialog, IDC_LENS_MAGNIFICATION, ItemChecked(dialog, IDC_LENS_MAGNIFICATION_ON));
    EnableItem(dialog, IDC_LENS_INDEX, ItemChecked(dialog, IDC_LENS_INDEX_ON));
    EnableItem(dialog, IDC_LENS_MEDIUM, ItemChecked(dialog, IDC_LENS_INDEX_ON));
    EnableItem(dialog, IDC_LENS_APERTURE, ItemChecked(dialog, IDC_LENS_APERTURE_ON));
}

// With a lens list the fields end up showing a lens, not necessarily the frame: init() looks for a
// lens equal to the frame's values, takes the first if none fits, copies it into the fields and
// ticks all three boxes. OK then writes the three values of the lens shown. Without a list the
// frame's values stay.
bool LensEditor::init()
{
    standardScopes(dialog, image, setId);
    const int frame = currentFrame(image);
    double magnification = 10, index = 1, aperture = 1;
    const bool hasMagnification = frameDouble(image, kTagMagnification, frame, magnification);
    const bool hasIndex = frameDouble(image, kTagRefIndex, frame, index);
    const bool hasAperture = frameDouble(image, kTagAperture, frame, aperture);
    if (!hasMagnification)
        magnification = 10;
    if (!hasIndex)
        index = 1;
    if (!hasAperture)
        aperture = 1;
    setupField(dialog, IDC_LENS_MAGNIFICATION, kMagnificationRange, magnification);
    setupField(dialog, IDC_LENS_INDEX, kIndexRange, index);
    setupField(dialog, IDC_LENS_APERTURE, kApertureRange, aperture);
    HWND media = GetDlgItem(dialog, IDC_LENS_MEDIUM);
    for (auto [id, fallback] : {std::pair {20066u, "Air"}, std::pair {20065u, "Water"}, std::pair {20068u, "Glycerine"},
             std::pair {20067u, "Oil"}, std::pair {20069u, "User setting"}})
        SendMessage(media, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text(id, fallback).c_str()));
    showMedium(index);

    const int lenses = FillComboWithLenses(GetMainWindow(), dialog, IDC_LENS_LIST, nullptr);
    if (lenses > 0) {
        CheckItem(dialog, IDC_LENS_FROM_LIST, true);
        HWND list = GetDlgItem(dialog, IDC_LENS_LIST);
        LRESULT chosen = 0;
        // A frame without any of the three values skips the search and gets the first lens.
        // Otherwise all three must match exactly, with the defaults standing in for missing ones:
        // a frame with only a magnification of 40 matches a lens of 40, aperture 1 and index 1.
        for (LRESULT i = 0; (hasMagnification || hasIndex || hasAperture) && i < lenses; ++i) {
            char name[MAX_PATH] = {};
            SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
            double m = 0, a = 0, r = 0;
            if (ReadLens(GetMainWindow(), name, &m, &a, &r) && m == magnification && a == aperture && r == index) {
                chosen = i;
                break;
            }
        }
        SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
        applyLens();
        CheckItem(dialog, IDC_LENS_MAGNIFICATION_ON, true);
        CheckItem(dialog, IDC_LENS_INDEX_ON, true);
        CheckItem(dialog, IDC_LENS_APERTURE_ON, true);
    } else {
        EnableItem(dialog, IDC_LENS_LIST, false);
        EnableItem(dialog, IDC_LENS_FROM_LIST, false);
        CheckItem(dialog, IDC_LENS_MAGNIFICATION_ON, field == LENS_FIELD_MAGNIFICATION);
        CheckItem(dialog, IDC_LENS_INDEX_ON, field == LENS_FIELD_INDEX);
        CheckItem(dialog, IDC_LENS_APERTURE_ON, field == LENS_FIELD_APERTURE);
    }
    enableFields();
    return true;
}

// Copies the selected lens into the fields, ticked or not, and moves the medium list along with
// the index. A lens that cannot be read changes nothing. Called by init() as well, because
// selecting by message raises no notification.
void LensEditor::applyLens()
{
    HWND list = GetDlgItem(dialog, IDC_LENS_LIST);
    const LRESULT index = SendMessage(list, CB_GETCURSEL, 0, 0);
    if (index < 0)
        return;
    char name[MAX_PATH] = {};
    SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(name));
    double magnification = 0, aperture = 0, refractive = 0;
    if (!ReadLens(GetMainWindow(), name, &magnification, &aperture, &refractive))
        return;
    setField(dialog, IDC_LENS_MAGNIFICATION, magnification);
    setField(dialog, IDC_LENS_APERTURE, aperture);
    setField(dialog, IDC_LENS_INDEX, refractive);
    showMedium(refractive);
}

bool LensEditor::command(int id, int code)
{
    switch (id) {
    case IDC_LENS_MAGNIFICATION_ON:
    case IDC_LENS_INDEX_ON:
    case IDC_LENS_APERTURE_ON:
        enableFields();
        return true;
    case IDC_LENS_FROM_LIST:
        if (ItemChecked(dialog, id))
            applyLens();
        return true;
    case IDC_LENS_LIST:
        if (code == CBN_SELCHANGE && ItemChecked(dialog, IDC_LENS_FROM_LIST))
            applyLens();
        return true;
    case IDC_LENS_MEDIUM:
        if (code == CBN_SELCHANGE) {
            const LRESULT medium = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
            // The user entry has no index of its own, so choosing it keeps the number in the
            // field. The bound also keeps `medium` inside kMediumIndex.
            if (medium >= 0 && medium < MEDIUM_USER)
                setField(dialog, IDC_LENS_INDEX, kMediumIndex[static_cast<size_t>(medium)]);
        }
        return true;
    // The list goes to the user entry even when the new index happens to equal that of a listed
    // medium.
    case IDC_LENS_INDEX:
        // Only the user's own changes reach here: values the dialog sets
        // notify nobody.
        if (code == KSN_SPINRELEASED || code == KSN_EDITEND)
            SendDlgItemMessage(dialog, IDC_LENS_MEDIUM, CB_SETCURSEL, MEDIUM_USER, 0);
        return true;
    default:
        return false;
    }
}

bool LensEditor::ok()
{
    const bool magnificationOn = ItemChecked(dialog, IDC_LENS_MAGNIFICATION_ON);
    const bool apertureOn = ItemChecked(dialog, IDC_LENS_APERTURE_ON);
    const bool indexOn = ItemChecked(dialog, IDC_LENS_INDEX_ON);
    double magnification = 0, aperture = 0, index = 0;
    // The tests run in order and stop at the first refusal, so the user sees one message at a
    // time, and nothing has been written when it appears.
    if ((magnificationOn
            && !checkedField(dialog, IDC_LENS_MAGNIFICATION, "The magnification", kMagnificationRange, magnification))
        || (apertureOn && !checkedField(dialog, IDC_LENS_APERTURE, "The numerical aperture", kApertureRange, aperture))
        || (indexOn && !checkedField(dialog, IDC_LENS_INDEX, "The refractive index", kIndexRange, index)))
        return false;
    const int scope = selectedScope(dialog);
    const TargetFrameList targets = targetsOf(scope, setId);
    for (const TargetFrame& target : targets) {
        const int frame = target.frame;
        if (magnificationOn)
            setFrameDouble(image, kTagMagnification, frame, magnification);
        if (apertureOn)
            setFrameDouble(image, kTagAperture, frame, aperture);
        if (indexOn)
            setFrameDouble(image, kTagRefIndex, frame, index);
    }
    if (magnificationOn)
        RecordFrameProperty(kTagMagnification, scope, &magnification, targets, true);
    if (apertureOn)
        RecordFrameProperty(kTagAperture, scope, &aperture, targets, true);
    if (indexOn)
        RecordFrameProperty(kTagRefIndex, scope, &index, targets, true);
    return true;
}

// ---- Single-property editor ----------------------------------------------

constexpr int kPW = 240;
constexpr auto kPropertyItems = std::to_array<VtDlgItem>({
    SCOPE_ITEMS(kPW),
    {IDC_PROP_LABEL, "STATIC", "", kLabel, 0, 7, 46, 60, 8},
    {IDC_PROP_VALUE, KSEDIT_CLASS, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | KSES_NOCAPTION, 0, 70, 44, 80, 12},
    {IDC_PROP_UNIT, "STATIC", "", kLabel, 0, 155, 46, 40, 8},
    OK_CANCEL(kPW),
});

// Applied twice: as the control's text limit and again when ok() cuts the text, so the caller's
// string never exceeds it even if the control held more.
constexpr size_t kPropertyTextLimit = 128;

// Edits one value for the caller. ok() writes nothing to the image and records nothing; it puts
// the new value and the chosen scope into *edit, which must outlive the dialog. On Cancel *edit
// keeps its old content.
struct PropertyEditor : EditorBase {
    SinglePropertyEdit* edit = nullptr;

    bool init();
    bool command(int, int) { return false; }
    bool ok();
};

bool PropertyEditor::init()
{
    HWND field = GetDlgItem(dialog, IDC_PROP_VALUE);
    // The template gives one style for all three kinds, so the type bits are cleared and set here.
    // An integer keeps both clear. This comes before setupField so that the control already has
    // its kind when it gets the value.
    LONG_PTR style = GetWindowLongPtr(field, GWL_STYLE) & ~static_cast<LONG_PTR>(KSES_REAL | KSES_TEXT);
    if (edit->kind == SinglePropertyEdit::Real)
        style |= KSES_REAL;
    else if (edit->kind == SinglePropertyEdit::Text)
        style |= KSES_TEXT | KSES_NOCAPTION;
    SetWindowLongPtr(field, GWL_STYLE, style);
    SetDlgItemText(dialog, IDC_PROP_LABEL, edit->label.c_str());
    if (edit->kind == SinglePropertyEdit::Real)
        setupField(dialog, IDC_PROP_VALUE, {edit->realMin, edit->realMax, edit->realStep}, edit->real);
    else if (edit->kind == SinglePropertyEdit::Integer)
        setupField(dialog, IDC_PROP_VALUE,
            {static_cast<double>(edit->intMin), static_cast<double>(edit->intMax), static_cast<double>(edit->intStep)},
            static_cast<double>(edit->integer));
    if (edit->kind == SinglePropertyEdit::Text) {
        // The text takes the unit's place.
        RECT fieldRect {}, unitRect {};
        GetWindowRect(field, &fieldRect);
        GetWindowRect(GetDlgItem(dialog, IDC_PROP_UNIT), &unitRect);
        // Turns the screen rectangles into the dialog's coordinates, which MoveWindow expects for
        // a child; a RECT is passed as its two corner points. In template units the field runs
        // from 70 to 150 and the unit from 155 to 195, so the text field then spans 70 to 195.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&fieldRect), 2);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&unitRect), 2);
        MoveWindow(field, fieldRect.left, fieldRect.top, unitRect.right - fieldRect.left,
            fieldRect.bottom - fieldRect.top, TRUE);
        show(dialog, IDC_PROP_UNIT, false);
        if (CNumericEdit* wrapped = numericField(dialog, IDC_PROP_VALUE)) {
            wrapped->SetTextLimit(static_cast<int>(kPropertyTextLimit));
            wrapped->SetText(edit->text);
        }
    } else {
        SetDlgItemText(dialog, IDC_PROP_UNIT, edit->unit.c_str());
    }
    standardScopes(dialog, edit->image, edit->setId);
    return true;
}

bool PropertyEditor::ok()
{
    if (edit->kind == SinglePropertyEdit::Real) {
        double value = 0;
        if (!checkedField(
                dialog, IDC_PROP_VALUE, edit->label.c_str(), {edit->realMin, edit->realMax, edit->realStep}, value))
            return false;
        edit->real = value;
    } else if (edit->kind == SinglePropertyEdit::Integer) {
        double value = 0;
        if (!checkedField(dialog, IDC_PROP_VALUE, edit->label.c_str(),
                {static_cast<double>(edit->intMin), static_cast<double>(edit->intMax), 1}, value))
            return false;
        // The field can deliver a fraction, which is dropped toward zero. The range was checked
        // before that, and both bounds are whole numbers, so the result stays in range.
        edit->integer = static_cast<long>(value);
    } else {
        std::string value;
        if (CNumericEdit* wrapped = numericField(dialog, IDC_PROP_VALUE))
            wrapped->GetText(value);
        edit->text = value.substr(0, kPropertyTextLimit);
    }
    edit->scope = selectedScope(dialog);
    return true;
}

// ---- Time editors --------------------------------------------------------

constexpr uint64_t kTicksPerMs = 10000;
// 86400 seconds of 10,000,000 ticks each, a tick being 100 ns.
constexpr uint64_t kTicksPerDay = 864000000000ull;
// 1601-01-01 counted from 1970-01-01, in days.
constexpr int64_t kEpochDays1601 = -134774;
// The item data of the time editor's second time-point item (its scope is
// 7 as well): every time-point group, each from the base time.
constexpr int kEveryTimeGroup = -kScopeTimePoint;
// 24:59:59.999 in milliseconds, 89,999,999. It has to agree with the upper bound set in
// TimeEditor::init() and with the wording of the message in ok().
constexpr uint64_t kIntervalMax = ((24ull * 60 + 59) * 60 + 59) * 1000 + 999;

// Days since 1970-01-01 of a civil date and back (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day at the end of a year. January and
    // February thus belong to the year before.
    y -= m <= 2;
    // An era is 400 years or 146097 days, after which the calendar repeats. The - 399 makes the
    // division round down for negative years too, so `yoe` stays within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // (153 * month + 2) / 5 gives the days before a month counted from March = 0. For 1 January
    // 1970 the year is 1969, the month 10 and doy 306; doe is 135080, and 4 * 146097 + 135080 -
    // 719468 = 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil. ParseFileTime relies on the two matching exactly: a date that does
// not survive the round trip is refused.
void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out of the day count before dividing by 365, so the last day of a leap
    // year does not spill into the next one. The result is 0 to 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Months 0 to 9 are March to December; 10 and 11 are January and February, which belong to the
    // next calendar year, hence the + 1 on the year below. Day 11017 gives era 5 with all
    // remainders 0, which is 2000-03-01.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

std::string textOf(HWND dialog, int id)
{
    char out[64] = {};
    GetDlgItemText(dialog, id, out, sizeof out);
    return out;
}

void refuse(HWND dialog, int id, const char* message)
{
    char caption[128] = {};
    GetWindowText(dialog, caption, sizeof caption);
    MessageBox(dialog, message, caption, MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dialog, id));
}

// Either field may be the wrong one, but the focus goes to the date in both cases. `time` is not
// changed on failure.
bool pickedTime(HWND dialog, uint64_t& time)
{
    if (ParseFileTime(textOf(dialog, IDC_TIME_DATE), textOf(dialog, IDC_TIME_OF_DAY), time))
        return true;
    refuse(dialog, IDC_TIME_DATE, "The date or the time is not valid (YYYY-MM-DD and HH:MM:SS.mmm).");
    return false;
}

constexpr int kTW = 280;
constexpr auto kTimeItems = std::to_array<VtDlgItem>({
    SCOPE_ITEMS(kTW),
    {IDC_TIME_FROM_TIMEPOINT, "BUTTON", "Start at the frame's &time point", kRadio | WS_GROUP, 0, 7, 46, 200, 10},
    {IDC_TIME_KEEP, "BUTTON", "&Keep the times, set the interval only", kRadio, 0, 7, 58, 200, 10},
    {IDC_TIME_FROM_PICKERS, "BUTTON", "Start at this &date and time (UTC):", kRadio, 0, 7, 70, 200, 10},
    {IDC_TIME_DATE, "EDIT", "", kEdit | WS_GROUP, 0, 20, 84, 70, 12},
    {IDC_TIME_OF_DAY, "EDIT", "", kEdit, 0, 95, 84, 70, 12},
    {IDC_STATIC, "STATIC", "&Interval:", kLabel, 0, 7, 104, 60, 8},
    {IDC_TIME_INTERVAL, KSEDIT_CLASS, "", kIntField, 0, 70, 102, 80, 12},
    OK_CANCEL(kTW),
});

// Sets the times of frames as a start plus a fixed step. The radio buttons choose the start, the
// interval field gives the step and the scope list names the frames, which get their times in the
// order of the target list.
struct TimeEditor : EditorBase {
    int setId = -1;
    uint64_t base = 0;
    uint32_t interval = 10000;
    int groups = 1;
    bool hasTimePoints = false;
    CTimeSpanEdit intervalField;

    bool init();
    bool command(int id, int code);
    bool ok();
    void choose(int id);
};

void TimeEditor::choose(int id)
{
    // Checks one button and clears the others between the two ids, so the ids of the three radio
    // buttons have to be consecutive, with IDC_TIME_KEEP in between.
    CheckRadioButton(dialog, IDC_TIME_FROM_TIMEPOINT, IDC_TIME_FROM_PICKERS, id);
    EnableItem(dialog, IDC_TIME_DATE, id == IDC_TIME_FROM_PICKERS);
    EnableItem(dialog, IDC_TIME_OF_DAY, id == IDC_TIME_FROM_PICKERS);
}

bool TimeEditor::init()
{
    SetDlgItemText(dialog, IDC_TIME_DATE, FileTimeDateText(base).c_str());
    SetDlgItemText(dialog, IDC_TIME_OF_DAY, FileTimeClockText(base).c_str());
    intervalField.Attach(GetDlgItem(dialog, IDC_TIME_INTERVAL));
    intervalField.SetFormat(2);
    intervalField.SetLowerBound(TimeSpan::fromParts(0, 0, 0, 0, 1, 0));
    // More than a day is possible: the longest interval shows as "1d 00:59:59.999", since hours in
    // the field run to 23.
    intervalField.SetUpperBound(TimeSpan::fromParts(0, 24, 59, 59, 999, 0));
    // SetValue applies no bound, so an interval of 0 from the caller is shown as it is and refused
    // later by ok(). The product is 64 bits wide and cannot overflow for any 32-bit interval.
    intervalField.SetValue(TimeSpan(interval * TimeSpan::kTicksPerMillisecond));
    const ScopeOffer offer = OfferedScopes(image, setId);
    const int n = offer.frames;
    int withTime = 0;
    for (int frame = 0; frame < n; ++frame) {
        uint64_t time = 0;
        withTime += frameTimePoint(image, frame, time) ? 1 : 0;
    }
    // One frame without a time point is enough to turn the time point choices off, and inside an
    // image set they are never offered.
    hasTimePoints = !offer.inSet && n > 0 && withTime == n;
    groups = hasTimePoints ? std::max(1, TimePointGroupCount(image)) : 1;
    SetDlgItemText(dialog, IDC_PROP_SCOPE_MESSAGE,
        hasTimePoints ? text(20030, "The frames have time points. Choose the frames to set the times of.").c_str()
                      : scopeMessage(offer.message).c_str());
    std::vector<int> scopes;
    std::vector<std::string> texts;
    const auto add = [&](int scope, std::string item = {}) {
        scopes.push_back(scope);
        texts.push_back(std::move(item));
    };
    if (n > 1 && offer.channels > 1)
        add(kScopeChannel);
    // Inside a set the Z positions count, outside it the stacks; one alone is no choice worth
    // listing.
    if ((offer.inSet ? offer.zPositions : offer.stacks) > 1)
        add(kScopeZStack);
    if (offer.rangePartial)
        add(kScopeFrameRange);
    if (hasTimePoints) {
        add(kScopeTimePoint, text(IDS_SCOPE_TIME_GROUP, "Apply to the frames of this time point"));
        // Every group in turn; the item's data tells it from the one above.
        if (groups > 1)
            add(kEveryTimeGroup, text(IDS_SCOPE_TIME_GROUPS, "Apply to every time point, each from the base time"));
    }
    if (offer.inSet)
        add(kScopeImageSet);
    add(kScopeAllFrames);
    fillScopeList(dialog, scopes, texts);
    EnableItem(dialog, IDC_TIME_FROM_TIMEPOINT, hasTimePoints);
    // A set of one frame has no second time, so an interval means nothing. The start is the only
    // thing left to set, and the date fields are selected for it.
    const bool singleFrameSet = offer.inSet && n == 1;
    EnableItem(dialog, IDC_TIME_INTERVAL, !singleFrameSet);
    EnableItem(dialog, IDC_TIME_KEEP, !singleFrameSet);
    // Picks a start that is enabled under the rules above: the date fields for a one-frame set,
    // the time point where all frames have one, else the frame's present date.
    choose(singleFrameSet ? IDC_TIME_FROM_PICKERS : hasTimePoints ? IDC_TIME_FROM_TIMEPOINT : IDC_TIME_KEEP);
    return true;
}

bool TimeEditor::command(int id, int code)
{
    if ((id == IDC_TIME_FROM_TIMEPOINT || id == IDC_TIME_KEEP || id == IDC_TIME_FROM_PICKERS) && code == BN_CLICKED) {
        choose(id);
        return true;
    }
    return false;
}

bool TimeEditor::ok()
{
    const TimeSpan span = intervalField.GetValue();
    const uint64_t milliseconds = span.ticks() / TimeSpan::kTicksPerMillisecond;
    // The bounds of the field apply to stepping, not to a value set by init(), so the range is
    // tested here as well. Ticks are cut to whole milliseconds first, and less than one counts as
    // 0.
    if (!span.valid() || milliseconds < 1 || milliseconds > kIntervalMax) {
        refuse(dialog, IDC_TIME_INTERVAL, "The interval must lie between 00:00:00.001 and 24:59:59.999.");
        return false;
    }
    const int frame = currentFrame(image);
    // The base time is also the fallback: it is used when the frame has no readable time point or
    // the image gives no date for it. Only a badly typed date stops OK.
    uint64_t start = base;
    if (ItemChecked(dialog, IDC_TIME_FROM_TIMEPOINT)) {
        if (!frameTimePoint(image, frame, start))
            start = base;
    } else if (ItemChecked(dialog, IDC_TIME_FROM_PICKERS)) {
        if (!pickedTime(dialog, start))
            return false;
    } else if (CorImgControl(image, COR_CTL_DATE, 2, frame, &start) != 0) {
        start = base;
    }
    const uint64_t step = milliseconds * kTicksPerMs;
    // Starts again from `start` on each call and numbers the targets of one scope. With an
    // interval of 10 s the frames get the start, then 10 s and 20 s later. No write happens before
    // this, so a refusal above leaves the image as it was.
    const auto stamp = [&](int scope) {
        uint64_t time = start;
        for (const TargetFrame& target : targetsOf(scope, setId)) {
            CorImgControl(image, COR_CTL_SET_FRAME_DATE, 2, target.frame, &time);
            time += step;
        }
    };
    const int scope = selectedScope(dialog);
    if (scope == kEveryTimeGroup) {
        // One call per group, so the first frame of each group gets the same start instead of
        // running on from the group before.
        for (int g = 0; g < groups; ++g)
            stamp(kScopeTimeGroup + g);
    } else {
        stamp(scope);
    }
    return true;
}

constexpr auto kTimePropertyItems = std::to_array<VtDlgItem>({
    SCOPE_ITEMS(kTW),
    {IDC_TIME_DATE, "EDIT", "", kEdit, 0, 7, 46, 70, 12},
    {IDC_TIME_OF_DAY, "EDIT", "", kEdit, 0, 82, 46, 70, 12},
    OK_CANCEL(kTW),
});

struct TimePropertyEditor : EditorBase {
    TimePropertyEdit* edit = nullptr;

    bool init()
    {
        // Uses the image and set of *edit. As with PropertyEditor, the time and scope go back to
        // the caller through that structure and the image is not written here.
        standardScopes(dialog, edit->image, edit->setId);
        SetDlgItemText(dialog, IDC_TIME_DATE, FileTimeDateText(edit->time).c_str());
        SetDlgItemText(dialog, IDC_TIME_OF_DAY, FileTimeClockText(edit->time).c_str());
        return true;
    }
    bool command(int, int) { return false; }
    // The picked time keeps its milliseconds: a time point taken from a
    // frame comes back unchanged when the user changes nothing.
    bool ok()
    {
        uint64_t time = 0;
        if (!pickedTime(dialog, time))
            return false;
        edit->time = time;
        edit->scope = selectedScope(dialog);
        return true;
    }
};

// ---- Z spacing editor ----------------------------------------------------

constexpr FieldRange kZStartRange {-1e9, 1e9, 1};
// The minimum is above 0, so neighbouring frames never get the same Z by a spacing of 0.
constexpr FieldRange kZSpacingRange {1e-6, 1e9, 0.05};

constexpr int kZW = 325;
constexpr auto kZItems = std::to_array<VtDlgItem>({
    SCOPE_ITEMS(kZW),
    {IDC_STATIC, "STATIC", "&Start Z (\xc2\xb5m):", kLabel, 0, 7, 46, 95, 8},
    {IDC_Z_START, KSEDIT_CLASS, "", kField, 0, 105, 44, 70, 12},
    {IDC_STATIC, "STATIC", "Z s&pacing (\xc2\xb5m):", kLabel, 0, 7, 62, 95, 8},
    {IDC_Z_SPACING, KSEDIT_CLASS, "", kField, 0, 105, 60, 70, 12},
    {IDC_STATIC, "STATIC", "Images per stac&k:", kLabel, 0, 7, 80, 95, 8},
    {IDC_Z_STACK_LIST, "COMBOBOX", "", kDropList, 0, 105, 78, 40, 80},
    {IDC_Z_RANGE_COUNT, "STATIC", "", kLabel, 0, 105, 80, 40, 8},
    {IDC_Z_STACKS_LABEL, "STATIC", "Stacks:", kLabel, 0, 155, 80, 40, 8},
    {IDC_Z_STACKS, "STATIC", "", kLabel, 0, 200, 80, 30, 8},
    {IDC_Z_REMAINDER_LABEL, "STATIC", "Remainder:", kLabel, 0, 155, 92, 50, 8},
    {IDC_Z_REMAINDER, "STATIC", "", kLabel, 0, 210, 92, 110, 8},
    {IDC_Z_SET_STACKS, "BUTTON", "Apply to %lu stacks in the set", kCheck, 0, 7, 108, 200, 10},
    OK_CANCEL(kZW),
});

struct ZSpacingEditor : EditorBase {
    int setId = -1;
    ScopeOffer offer;
    // The item's original text with its %lu. refresh() replaces the text on screen by the
    // filled-in one, so the format has to be kept here to be used again.
    std::string setStacksFormat;

    bool init();
    bool command(int id, int code);
    bool ok();
    void refresh();
};

bool ZSpacingEditor::init()
{
    offer = OfferedScopes(image, setId);
    if (!confirmRangeOff(dialog, offer))
        return false;
    // Outside a set the standard analysis decides nothing here: only the
    // range and all frames are offered.
    SetDlgItemText(dialog, IDC_PROP_SCOPE_MESSAGE,
        text(offer.inSet ? 20053 : 20054,
            offer.inSet ? "The Z spacing matters for exact deconvolution and 3D rendering."
                        : "The Z spacing matters for exact deconvolution and 3D rendering. The number of images per "
                          "stack defines multi-dimensional images.")
            .c_str());
    std::vector<int> scopes;
    if (offer.inSet)
        scopes.push_back(kScopeZStack);
    if (offer.rangePartial)
        scopes.push_back(kScopeFrameRange);
    if (offer.inSet)
        scopes.push_back(kScopeImageSet);
    scopes.push_back(kScopeAllFrames);
    fillScopeList(dialog, scopes);
    const unsigned long n = static_cast<unsigned long>(offer.frames);
    fillSizeList(dialog, IDC_Z_STACK_LIST, stackSizes(n, false), n);
    // Start and spacing open with fixed values, not with those of the frame.
    setupField(dialog, IDC_Z_START, kZStartRange, 0);
    setupField(dialog, IDC_Z_SPACING, kZSpacingRange, 0.25);
    // Must come before the first refresh(), which overwrites the item's text; read afterwards, the
    // %lu would be gone and the count could not change any more.
    setStacksFormat = textOf(dialog, IDC_Z_SET_STACKS);
    refresh();
    return true;
}

void ZSpacingEditor::refresh()
{
    const int scope = selectedScope(dialog);
    const unsigned long n = static_cast<unsigned long>(offer.frames);
    const bool range = scope == kScopeFrameRange;
    // In a set the stack is the set's Z positions.
    const unsigned long divisor = range       ? static_cast<unsigned long>(offer.rangeCount)
        : offer.inSet && offer.zPositions > 0 ? static_cast<unsigned long>(offer.zPositions)
                                              : selectedSize(dialog, IDC_Z_STACK_LIST, n);
    // In a set the stack size is not the user's to choose, so the list, the counts and their
    // labels are hidden and only the check box text is updated. 40 frames with 10 Z positions read
    // "Apply to 4 stacks in the set".
    if (offer.inSet) {
        SetDlgItemText(dialog, IDC_Z_SET_STACKS, formatted(setStacksFormat.c_str(), divisor ? n / divisor : 0).c_str());
        show(dialog, IDC_Z_SET_STACKS, true);
        for (int id : {IDC_Z_STACKS, IDC_Z_STACK_LIST, IDC_Z_RANGE_COUNT, IDC_Z_REMAINDER, IDC_Z_STACKS_LABEL,
                 IDC_Z_REMAINDER_LABEL})
            show(dialog, id, false);
        return;
    }
    show(dialog, IDC_Z_STACK_LIST, !range);
    show(dialog, IDC_Z_RANGE_COUNT, range);
    SetDlgItemText(dialog, IDC_Z_RANGE_COUNT, range ? formatted("%3lu", divisor).c_str() : "");
    SetDlgItemText(dialog, IDC_Z_STACKS, divisor ? formatted("%lu", n / divisor).c_str() : "");
    SetDlgItemText(dialog, IDC_Z_REMAINDER, remainderNote(n, divisor).c_str());
    // Outside a set the list and the range count share one place, so exactly one of them is shown
    // above; these texts are valid for both.
    for (int id : {IDC_Z_STACKS, IDC_Z_REMAINDER, IDC_Z_STACKS_LABEL, IDC_Z_REMAINDER_LABEL})
        show(dialog, id, true);
    show(dialog, IDC_Z_SET_STACKS, false);
}

bool ZSpacingEditor::command(int id, int code)
{
    if ((id == IDC_PROP_SCOPE || id == IDC_Z_STACK_LIST) && code == CBN_SELCHANGE) {
        refresh();
        return true;
    }
    return false;
}

bool ZSpacingEditor::ok()
{
    const int scope = selectedScope(dialog);
    // The set-wide write names no frames: the dialog stays for another
    // choice.
    if (scope == kScopeImageSet)
        return false;
    double z = 0, spacing = 0;
    if (!checkedField(dialog, IDC_Z_START, "The start Z position", kZStartRange, z)
        || !checkedField(dialog, IDC_Z_SPACING, "The Z spacing", kZSpacingRange, spacing))
        return false;
    const TargetFrameList targets = targetsOf(scope, setId);
    // A scope with a frame selector is recorded against the active document. For other scopes the
    // frames may lie in several documents, so the statement names the target's own.
    const bool ownImage = ScopeFrameSelector(scope) != nullptr;
    // Each frame has its own Z, so each statement names its frame (a frame
    // selector would give every frame of the scope the last Z on replay);
    // the Z runs down through all targets without restarting per stack.
    for (const TargetFrame& target : targets) {
        // Writes to the image named by the target, not to the editor's own, since the scope can
        // reach beyond it.
        setFrameDouble(target.image, kTagZ, target.frame, z);
        if (ownImage)
            RecordStatement("VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_ZPOSITION, %d, %f)", target.frame, z);
        else
            RecordStatement("VtDocSetPropDbl(%d, DOCPROP_ZPOSITION, %d, %f)", target.docId, target.frame, z);
        // With a start of 5 and a spacing of 0.25 the targets get 5, 4.75, 4.5 and so on.
        z -= spacing;
    }
    RecordFrameProperty(kTagStageZ, scope, &z, targets, false);
    return true;
}

} // namespace

// ---- Entry points --------------------------------------------------------

int MediumOfIndex(double index)
{
    // Compared exactly, without a tolerance. Indices set from kMediumIndex are found again; one
    // that differs in the last digit counts as the user's own.
    for (size_t i = 0; i < kMediumIndex.size(); ++i)
        if (kMediumIndex[i] == index)
            return static_cast<int>(i);
    return MEDIUM_USER;
}

double IndexOfMedium(int medium)
{
    // 0.0 stands for "no index of its own". It cannot be mistaken for a medium, since the smallest
    // index in the table is 1.
    return medium >= 0 && medium < MEDIUM_USER ? kMediumIndex[static_cast<size_t>(medium)] : 0.0;
}

int EditCaptureProperties(HWND owner, int32_t image, int setId)
{
    CaptureEditor editor;
    editor.image = image;
    editor.setId = setId;
    return runEditor(owner, editor, IDD_EDIT_CAPTURE, "Capture Settings", kCW, 215, kCaptureItems);
}

// `view` is needed only for the redraw after a colour change; the frames written come from the
// scope and setId.
int EditChannelProperties(HWND owner, HWND view, int32_t image, int setId)
{
    ChannelEditor editor;
    editor.view = view;
    editor.image = image;
    editor.setId = setId;
    return runEditor(owner, editor, IDD_EDIT_CHANNEL, "Channel Properties", kHW, 160, kChannelItems);
}

int EditLensProperties(HWND owner, int32_t image, int setId, int field)
{
    LensEditor editor;
    editor.image = image;
    editor.setId = setId;
    editor.field = field;
    return runEditor(owner, editor, IDD_EDIT_LENS, "Lens Properties", kLW, 118, kLensItems);
}

// `edit` is both input and output. Its image is copied into the editor so that the watch timer can
// tell when it is closed. The caller applies the new value, and should do so only after IDOK.
int EditSingleProperty(HWND owner, SinglePropertyEdit& edit)
{
    PropertyEditor editor;
    editor.edit = &edit;
    editor.image = edit.image;
    return runEditor(owner, editor, IDD_EDIT_PROPERTY, "Edit Property", kPW, 66, kPropertyItems);
}

int EditImageTimes(HWND owner, int32_t image, int setId, uint64_t baseTime, uint32_t intervalMs)
{
    TimeEditor editor;
    editor.image = image;
    editor.setId = setId;
    editor.base = baseTime;
    editor.interval = intervalMs;
    return runEditor(owner, editor, IDD_EDIT_TIME, "Edit Image Time", kTW, 124, kTimeItems);
}

int EditTimeProperty(HWND owner, TimePropertyEdit& edit)
{
    TimePropertyEditor editor;
    editor.edit = &edit;
    editor.image = edit.image;
    return runEditor(owner, editor, IDD_EDIT_TIME_PROPERTY, "Edit Time Point", kTW, 66, kTimePropertyItems);
}

int EditZSpacing(HWND owner, int32_t image, int setId)
{
    ZSpacingEditor editor;
    editor.image = image;
    editor.setId = setId;
    return runEditor(owner, editor, IDD_EDIT_ZSPACING, "Edit Z Spacing", kZW, 126, kZItems);
}

uint64_t CurrentFileTime()
{
    using namespace std::chrono;
    const auto since1970 = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // Microseconds times 10 are ticks; the 134774 days between 1601 and 1970 are then added,
    // 116444736000000000 ticks. The constant is negative, so it is negated before the cast to
    // unsigned.
    return static_cast<uint64_t>(since1970) * 10 + static_cast<uint64_t>(-kEpochDays1601) * kTicksPerDay;
}

std::string FileTimeDateText(uint64_t time)
{
    int64_t y = 0;
    unsigned m = 0, d = 0;
    // Whole days since 1601 are shifted to days since 1970 for civilFromDays. The cast to signed
    // comes first because the sum is negative for dates before 1970; a time of 0 gives
    // "1601-01-01".
    civilFromDays(static_cast<int64_t>(time / kTicksPerDay) + kEpochDays1601, y, m, d);
    char out[32];
    std::snprintf(out, sizeof out, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
    return out;
}

std::string FileTimeClockText(uint64_t time)
{
    // Drops the date and everything below a millisecond. 37,815,250 ms shows as "10:30:15.250".
    // ParseFileTime reads this form back, to the millisecond.
    const uint64_t ms = time % kTicksPerDay / kTicksPerMs;
    char out[32];
    std::snprintf(out, sizeof out, "%02u:%02u:%02u.%03u", static_cast<unsigned>(ms / 3600000),
        static_cast<unsigned>(ms / 60000 % 60), static_cast<unsigned>(ms / 1000 % 60),
        static_cast<unsigned>(ms % 1000));
    return out;
}

namespace {

// "HH:MM:SS" with an optional ".mmm" (one to three digits); hours up to
// `maxHours`.
bool parseClock(const std::string& text, unsigned maxHours, uint64_t& milliseconds)
{
    unsigned h = 0, m = 0, s = 0;
    char ms[8] = {};
    int used = 0;
    // %n stores how many characters were used and is not counted in the result, so 3 means all
    // fields were read. `used` is then the place where the fraction may start.
    const int fields = std::sscanf(text.c_str(), "%2u:%2u:%2u%n", &h, &m, &s, &used);
    if (fields != 3 || h > maxHours || m > 59 || s > 59)
        return false;
    unsigned fraction = 0;
    const char* rest = text.c_str() + used;
    if (*rest == '.') {
        size_t digits = 0;
        for (++rest; std::isdigit(static_cast<unsigned char>(*rest)) && digits < 3; ++rest)
            ms[digits++] = *rest;
        if (digits == 0)
            return false;
        // The digits are scaled by how many there are: ".5" is 5 times 100, or 500 ms, and ".05"
        // is 5 times 10, or 50 ms. Without the loop both would mean 5 ms.
        fraction = static_cast<unsigned>(std::atoi(ms));
        for (size_t i = digits; i < 3; ++i)
            fraction *= 10;
    }
    // Catches anything left over, such as a fourth digit or a trailing blank, instead of ignoring
    // it.
    if (*rest)
        return false;
    milliseconds = ((static_cast<uint64_t>(h) * 60 + m) * 60 + s) * 1000 + fraction;
    return true;
}

} // namespace

bool ParseFileTime(const std::string& date, const std::string& clock, uint64_t& time)
{
    int y = 0;
    unsigned m = 0, d = 0;
    int used = 0;
    // The character after the last one used must be the end of the string. Years before 1601 are
    // refused because the day count below would be negative and wrap when cast to unsigned.
    if (std::sscanf(date.c_str(), "%4d-%2u-%2u%n", &y, &m, &d, &used) != 3 || date[static_cast<size_t>(used)]
        || y < 1601 || m < 1 || m > 12 || d < 1 || d > 31)
        return false;
    int64_t cy = 0;
    unsigned cm = 0, cd = 0;
    // daysFromCivil does not check the day, it counts on into the next month. 2023-02-29 comes
    // back as 1 March, so the month differs and the date is refused.
    const int64_t days = daysFromCivil(y, m, d);
    civilFromDays(days, cy, cm, cd);
    if (cm != m || cd != d) // 31 April and the like
        return false;
    uint64_t ms = 0;
    if (!parseClock(clock, 23, ms))
        return false;
    // `time` is written only here, after both texts have passed, so callers keep their old value
    // on failure. 1970-01-01 at 00:00:00 gives 134774 days, the same offset that CurrentFileTime
    // adds.
    time = static_cast<uint64_t>(days - kEpochDays1601) * kTicksPerDay + ms * kTicksPerMs;
    return true;
}
