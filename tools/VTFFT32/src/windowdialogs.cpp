// The tool window's modal dialogs: forward options (200), inverse and
// filter options with the destination list (300), and the new area of
// interest centred on the spectrum (101).  The option dialogs change the
// option record as the user clicks (there is no undo of a change); the
// destination belongs to the active spectrum.
#include "windowint.h"

#include "ksedit.h"
#include "kspfx/tool.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtutil/errors.h"
#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

// Runs three modal dialogs whose layouts are constant tables, registered under their ids by a
// static object before any dialog can open. The functions in win start a dialog through runDialog,
// WM_INITDIALOG fills the controls, and WM_COMMAND writes changes straight into the shared option
// record in Tool(). OK and Cancel therefore differ in the two option dialogs only by the value
// returned; in the area dialog OK also creates the area. The inverse and area dialogs keep extra
// working state in Tool(), which is reset each time they open and must be filled before the
// controls that depend on it.
VT_EXPORT INT_PTR CALLBACK dlgForwardOptions(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK dlgInverseOptions(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace fft {

namespace {

using namespace vtutil::styles;
constexpr DWORD kReal = WS_VISIBLE | WS_TABSTOP | KSES_REAL | KSES_CAPTION(3);
// Without KSES_REAL, unlike kReal; its one user is the transition width, which is stored as an
// int.
constexpr DWORD kWhole = WS_VISIBLE | WS_TABSTOP | KSES_CAPTION(5);

// ---- Forward options (200) ------------------------------------------------------------------

constexpr int kForwardDialogId = 200;
constexpr int kSpectrumInt = 102;
constexpr int kPhaseInt = 105;
constexpr int kMagnitudeFloat = 1008;
constexpr int kPhaseFloat = 1009;
constexpr int kBothFloat = 1010;
constexpr int kLogScale = 1012;
constexpr int kGain = 204;
// kFullSet and kHalfSet must stay neighbours, because CheckRadioButton clears every id from the
// first to the last. The same holds for kRectangular with kHanningSection and for kEllipse with
// kBox.
constexpr int kFullSet = 111;
constexpr int kHalfSet = 112;

// Row order matters: it sets the tab order, and each WS_GROUP opens a group that runs to the next
// one. The log scale row carries WS_GROUP so that the five kind buttons above it form one
// exclusive set, separate from the full and half set pair below.
const VtDlgItem kForwardItems[] = {
    {kSpectrumInt, "BUTTON", "ｽﾍﾟｸﾄﾙ (整数)", kRadio | WS_GROUP, 0, 12, 16, 136, 11},
    {kPhaseInt, "BUTTON", "位相 (整数)", kRadio, 0, 12, 29, 136, 11},
    {kMagnitudeFloat, "BUTTON", "振幅 (浮動小数点)", kRadio, 0, 12, 42, 136, 11},
    {kPhaseFloat, "BUTTON", "位相 (浮動小数点)", kRadio, 0, 12, 55, 136, 11},
    {kBothFloat, "BUTTON", "振幅と位相 (浮動小数点)", kRadio, 0, 12, 68, 136, 11},
    {kLogScale, "BUTTON", "対数ｽｹｰﾙ", kCheck | WS_GROUP, 0, 12, 94, 136, 11},
    {kGain, KSEDIT_CLASS, "ｹﾞｲﾝ", kReal | WS_GROUP, 0, 6, 110, 150, 14},
    {kFullSet, "BUTTON", "ﾌﾙｾｯﾄFFT", kRadio | WS_GROUP, 0, 12, 142, 66, 11},
    {kHalfSet, "BUTTON", "ﾊｰﾌｾｯﾄFFT", kRadio, 0, 82, 142, 70, 11},
    // The computation precision: the library always computes in floating
    // point, so nothing is offered.
    {1001, "BUTTON", "", BS_AUTORADIOBUTTON | WS_GROUP, 0, 0, 0, 1, 1},
    {1002, "BUTTON", "", BS_AUTORADIOBUTTON, 0, 0, 0, 1, 1},
    {1007, "BUTTON", "", BS_AUTOCHECKBOX, 0, 0, 0, 1, 1},
    {IDOK, "BUTTON", "OK", kDefault | WS_GROUP, 0, 164, 6, 50, 14},
    {IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", kButton, 0, 164, 24, 50, 14},
    {-1, "BUTTON", "表示", kFrame, 0, 6, 4, 150, 84},
    {-1, "BUTTON", "FFT", kFrame, 0, 6, 130, 150, 28},
};

// The item count comes from std::size, so a row can be added to the table without touching this
// line.
const VtDlgTemplate kForwardTemplate = {nullptr, kForwardDialogId, "順方向FFTのｵﾌﾟｼｮﾝ", kModal, 40, 40, 222, 166,
    kForwardItems, static_cast<int>(std::size(kForwardItems)), "MS Sans Serif", 8};

// ---- Inverse and filter options (300) -------------------------------------------------------

constexpr int kInverseDialogId = 300;
constexpr int kDestination = 202;
constexpr int kFloatOutput = 1011;
constexpr int kKeepData = 303;
constexpr int kRectangular = 402;
constexpr int kHanningSection = 403;
constexpr int kTransition = 309;
constexpr int kSymmetric = 310;
constexpr int kKeepZero = 313;

// WS_GROUP on the transition row ends the group of the two window shape buttons. Keep it there if
// rows are moved, or the pair's group would run on into whatever follows.
const VtDlgItem kInverseItems[] = {
    {-1, "STATIC", "出力先:", kLabel, 0, 6, 8, 40, 10},
    {kDestination, "COMBOBOX", "", kDropList | WS_GROUP, 0, 48, 6, 160, 80},
    {kFloatOutput, "BUTTON", "浮動小数点画像を作成", kCheck | WS_GROUP, 0, 6, 24, 160, 11},
    {kKeepData, "BUTTON", "FFTﾃﾞｰﾀを保持", kCheck | WS_GROUP, 0, 6, 38, 160, 11},
    {kRectangular, "BUTTON", "矩形", kRadio | WS_GROUP, 0, 12, 66, 60, 11},
    {kHanningSection, "BUTTON", "ﾊﾆﾝｸﾞ", kRadio, 0, 80, 66, 60, 11},
    {kTransition, KSEDIT_CLASS, "遷移幅 (%)", kWhole | WS_GROUP, 0, 12, 82, 190, 14},
    {kSymmetric, "BUTTON", "対称", kCheck | WS_GROUP, 0, 12, 100, 60, 11},
    {kKeepZero, "BUTTON", "ｾﾞﾛ周波数を保持", kCheck | WS_GROUP, 0, 80, 100, 120, 11},
    {IDOK, "BUTTON", "OK", kDefault | WS_GROUP, 0, 216, 6, 50, 14},
    {IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", kButton, 0, 216, 24, 50, 14},
    {-1, "BUTTON", "ﾌｨﾙﾀ", kFrame, 0, 6, 54, 202, 62},
};

const VtDlgTemplate kInverseTemplate = {nullptr, kInverseDialogId, "逆方向FFTとﾌｨﾙﾀのｵﾌﾟｼｮﾝ", kModal, 40, 40, 274, 124,
    kInverseItems, static_cast<int>(std::size(kInverseItems)), "MS Sans Serif", 8};

// ---- New area of interest (101) -------------------------------------------------------------

constexpr int kAoiDialogId = 101;
constexpr int kCentreX = 1023;
constexpr int kCentreY = 1024;
constexpr int kRadiusX = 1025;
constexpr int kRadiusY = 1026;
constexpr int kEllipse = 1019;
constexpr int kBox = 1020;
constexpr int kPeriodCentreX = 1027;
constexpr int kPeriodCentreY = 1028;
constexpr int kPeriodSizeX = 1029;
constexpr int kPeriodSizeY = 1030;

const VtDlgItem kAoiItems[] = {
    {kCentreX, KSEDIT_CLASS, "X", kReal | WS_GROUP, 0, 12, 16, 94, 14},
    {kCentreY, KSEDIT_CLASS, "Y", kReal | WS_GROUP, 0, 110, 16, 94, 14},
    {-1, "STATIC", "周期:", kLabel, 0, 12, 34, 26, 10},
    {kPeriodCentreX, "STATIC", "", kLabel, 0, 40, 34, 66, 10},
    {-1, "STATIC", "周期:", kLabel, 0, 110, 34, 26, 10},
    {kPeriodCentreY, "STATIC", "", kLabel, 0, 138, 34, 66, 10},
    {kRadiusX, KSEDIT_CLASS, "X", kReal | WS_GROUP, 0, 12, 66, 94, 14},
    {kRadiusY, KSEDIT_CLASS, "Y", kReal | WS_GROUP, 0, 110, 66, 94, 14},
    {-1, "STATIC", "周期:", kLabel, 0, 12, 84, 26, 10},
    {kPeriodSizeX, "STATIC", "", kLabel, 0, 40, 84, 66, 10},
    {-1, "STATIC", "周期:", kLabel, 0, 110, 84, 26, 10},
    {kPeriodSizeY, "STATIC", "", kLabel, 0, 138, 84, 66, 10},
    {kEllipse, "BUTTON", "楕円", kRadio | WS_GROUP, 0, 12, 116, 60, 11},
    {kBox, "BUTTON", "矩形", kRadio, 0, 80, 116, 60, 11},
    {IDOK, "BUTTON", "OK", kDefault | WS_GROUP, 0, 218, 6, 50, 14},
    {IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", kButton, 0, 218, 24, 50, 14},
    {-1, "BUTTON", "中心 (ｽﾍﾟｸﾄﾙの中心から, ﾋﾟｸｾﾙ)", kFrame, 0, 6, 4, 204, 46},
    {-1, "BUTTON", "半径 (ﾋﾟｸｾﾙ)", kFrame, 0, 6, 54, 204, 46},
    {-1, "BUTTON", "形状", kFrame, 0, 6, 104, 204, 26},
};

const VtDlgTemplate kAoiTemplate = {nullptr, kAoiDialogId, "新しいAOI", kModal, 40, 40, 276, 138, kAoiItems,
    static_cast<int>(std::size(kAoiItems)), "MS Sans Serif", 8};

// Its constructor runs during static initialisation, so g_templates has to stay below the three
// templates and their item tables in this same source. A new dialog must be added to the list in
// the loop, or runDialog will not find its id.
struct TemplateRegistrar {
    TemplateRegistrar()
    {
        // The module is looked up from the address of a template inside it, which needs nothing
        // from Tool() at this early stage.
        for (const VtDlgTemplate* t : {&kForwardTemplate, &kInverseTemplate, &kAoiTemplate})
            vtsysRegisterDialogTemplate(vtsysModuleFromAddress(&kForwardTemplate), t);
    }
} g_templates;

// ---- Helpers --------------------------------------------------------------------------------

void setNumber(HWND dialog, int id, double value)
{
    KseSetValue(dialog, id, value);
}

double number(HWND dialog, int id)
{
    return KseValue(dialog, id);
}

void setRange(HWND dialog, int id, double low, double high)
{
    KseSetRange(dialog, id, low, high);
}

bool checked(HWND dialog, int id)
{
    // Only BST_CHECKED counts; an indeterminate box or a missing control reads as off.
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

void check(HWND dialog, int id, bool on)
{
    CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

void enable(HWND dialog, int id, bool on)
{
    // An id that the dialog does not contain is passed over without effect.
    if (HWND item = GetDlgItem(dialog, id))
        EnableWindow(item, on ? TRUE : FALSE);
}

// Number fields are taken over when the spin button is released or editing ends. Other
// notifications are ignored, so a half typed value does not reach the option record.
bool numberChanged(int code)
{
    return code == KSN_SPINRELEASED || code == KSN_EDITEND;
}

void closeDialog(HWND dialog, const char* key, INT_PTR result)
{
    // The placement is saved first, while the window still stands, and on Cancel as well as OK.
    // The key must be the one given to RestoreWindowPlacement in the same dialog's WM_INITDIALOG,
    // or the position will not be found again.
    SaveWindowPlacement(dialog, Tool().app, win::kPlacementSection, key);
    EndDialog(dialog, result);
}

INT_PTR runDialog(HWND owner, int id, DLGPROC procedure)
{
    // Blocks until closeDialog ends the dialog and then returns the result passed there, IDOK or
    // IDCANCEL; DialogBoxParam itself returns -1 when the dialog cannot be created.
    return DialogBoxParam(Module(), MAKEINTRESOURCE(id), owner, procedure, 0);
}

// ---- Forward options ------------------------------------------------------------------------

int forwardRadio(const SpectrumRecord& o)
{
    // Integer data has only two buttons, so any kind other than kPhase lands on kSpectrumInt. For
    // example kBoth with floatData 0 shows kSpectrumInt, while kBoth with floatData 1 shows
    // kBothFloat.
    if (!o.floatData)
        return o.displayKind == kPhase ? kPhaseInt : kSpectrumInt;
    if (o.displayKind == kPhase)
        return kPhaseFloat;
    return o.displayKind == kBoth ? kBothFloat : kMagnitudeFloat;
}

// Redraws every control except the gain from the option record. It runs at start and again after
// each change of kind, since the kind decides which other controls are enabled.
void showForward(HWND dialog)
{
    const SpectrumRecord& o = Tool().options;
    // Not CheckRadioButton: the five ids are not contiguous.
    for (int id : {kSpectrumInt, kPhaseInt, kMagnitudeFloat, kPhaseFloat, kBothFloat})
        check(dialog, id, id == forwardRadio(o));
    // The box is shown clear for phase and combined output, but logScale itself is left alone, so
    // going back to magnitude brings the tick back. Only the value 1 counts as on, which is what
    // the click handler stores.
    check(dialog, kLogScale, o.displayKind == kMagnitude && o.logScale == 1);
    enable(dialog, kLogScale, o.displayKind == kMagnitude);
    CheckRadioButton(dialog, kFullSet, kHalfSet, o.halfPlane ? kHalfSet : kFullSet);
    // Full or half set can be chosen for integer data only. The stored halfPlane is kept while the
    // buttons are disabled and is still shown by them.
    enable(dialog, kFullSet, !o.floatData);
    enable(dialog, kHalfSet, !o.floatData);
}

// Splits one radio button into the two fields displayKind and floatData, the reverse of
// forwardRadio. The two switches must be changed together when a kind is added.
void forwardKind(HWND dialog, int id)
{
    SpectrumRecord& o = Tool().options;
    switch (id) {
    case kSpectrumInt:
        o.displayKind = kMagnitude, o.floatData = 0;
        break;
    case kPhaseInt:
        o.displayKind = kPhase, o.floatData = 0;
        break;
    case kMagnitudeFloat:
        o.displayKind = kMagnitude, o.floatData = 1;
        break;
    case kPhaseFloat:
        o.displayKind = kPhase, o.floatData = 1;
        break;
    // Reached for kBothFloat, as the dialog procedure passes in only the five kind ids.
    default:
        o.displayKind = kBoth, o.floatData = 1;
        break;
    }
    showForward(dialog);
}

// ---- Inverse options ------------------------------------------------------------------------

// The image windows that can receive the inverse of `spectrum`: not RGB,
// not spectra, with as many frames.
std::vector<HWND> destinations(HWND app, CORIMG spectrum)
{
    LONG frames = 1;
    CorImgControl(spectrum, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    std::vector<HWND> fit;
    for (const pfx::ImageWindow& shown : pfx::ImageWindows(app)) {
        LONG type = -1, count = 0;
        // Windows without an image and images whose type cannot be read are left out along with
        // RGB ones.
        if (shown.image < 0 || CorImgControl(shown.image, COR_CTL_TYPE, 0, 0, &type) < 0 || type == IMC_RGB)
            continue;
        // An image that has a spectrum record is itself a spectrum and cannot be a destination.
        if (RecordOf(shown.image))
            continue;
        // The count starts at 0, so an image for which no count is stored does not match a
        // spectrum of one or more frames.
        CorImgControl(shown.image, COR_CTL_FRAME_COUNT, 0, 0, &count);
        if (count == frames)
            fit.push_back(shown.window);
    }
    return fit;
}

InverseDialogState& inverseState()
{
    return Tool().inverse;
}

// Rebuilds the list from the windows open at this moment. Each entry carries its window handle as
// item data, which destinationChosen reads back, so titles may repeat without confusion. It needs
// s.spectrum and s.record to be set already.
void fillDestinations(HWND dialog)
{
    const ToolState& t = Tool();
    const InverseDialogState& s = inverseState();
    const HWND combo = GetDlgItem(dialog, kDestination);
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    // The temporary string returned by Text lives until the end of this full statement, long
    // enough for SendMessage to use its characters.
    const LRESULT first
        = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(win::kStrNewImage).c_str()));
    // Item data 0 marks the new image entry and turns into a null window in destinationChosen.
    SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(first), 0);
    LRESULT selected = first;
    for (HWND window : destinations(t.app, s.spectrum)) {
        const std::string title = pfx::WindowTitle(t.app, window);
        const LRESULT at = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title.c_str()));
        SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(window));
        // The earlier destination is selected again only if it is still in the list and float
        // output is off. If its window was closed or no longer fits, the new image entry stays
        // selected.
        if (s.record && window == s.record->outputWindow && !t.options.floatOutput)
            selected = at;
    }
    // CB_SETCURSEL sends no CBN_SELCHANGE, so filling the list does not run destinationChosen and
    // leaves both outputWindow and floatOutput as they were.
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    AdjustComboBoxSize(combo);
}

void showInverse(HWND dialog)
{
    const SpectrumRecord& o = Tool().options;
    check(dialog, kFloatOutput, o.floatOutput != 0);
    check(dialog, kKeepData, o.keepData != 0);
    // Every window kind other than kHanning is shown as rectangular.
    CheckRadioButton(dialog, kRectangular, kHanningSection, o.window == kHanning ? kHanningSection : kRectangular);
    // The transition width applies to the Hanning section only; its number is kept while the field
    // is disabled.
    enable(dialog, kTransition, o.window == kHanning);
    check(dialog, kSymmetric, o.symmetric != 0);
    check(dialog, kKeepZero, o.keepZero != 0);
}

void destinationChosen(HWND dialog)
{
    InverseDialogState& s = inverseState();
    const HWND combo = GetDlgItem(dialog, kDestination);
    const LRESULT at = SendMessage(combo, CB_GETCURSEL, 0, 0);
    // With nothing selected CB_GETCURSEL gives -1, and 0 is used in its place, the same as the new
    // image entry.
    const LRESULT data = at < 0 ? 0 : SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
    // The record is null when no spectrum was active as the dialog opened; the choice is then not
    // stored anywhere.
    if (s.record)
        s.record->outputWindow = data < 0 ? nullptr : reinterpret_cast<HWND>(data);
    // Picking any entry, even the new image one, switches float output off. The box is updated by
    // hand because changing the option does not touch the control.
    Tool().options.floatOutput = 0;
    check(dialog, kFloatOutput, false);
}

// ---- New area of interest -------------------------------------------------------------------

AoiDialogState& aoiState()
{
    return Tool().aoi;
}

void showPeriods(HWND dialog)
{
    const SpectrumRecord& o = Tool().options;
    const AoiDialogState& s = aoiState();
    const auto along = [&](double offset, bool y) { return win::AxisPeriod(s.width, s.height, offset, y); };
    // Gives the period at both edges of the area, or a single one when the centre is 0 and the
    // edges lie equally far out on either side. With centre 40 and radius 10 it shows the periods
    // at offsets 30 and 50; with centre 0 and radius 10 only the one at offset 10.
    const auto span = [&](double centre, double radius, bool y) {
        return centre != 0.0 ? along(centre - radius, y) + "..." + along(centre + radius, y) : along(radius, y);
    };
    SetDlgItemText(dialog, kPeriodCentreX, along(o.aoiCentreX, false).c_str());
    SetDlgItemText(dialog, kPeriodCentreY, along(o.aoiCentreY, true).c_str());
    SetDlgItemText(dialog, kPeriodSizeX, span(o.aoiCentreX, o.aoiRadiusX, false).c_str());
    SetDlgItemText(dialog, kPeriodSizeY, span(o.aoiCentreY, o.aoiRadiusY, true).c_str());
}

void initAoi(HWND dialog)
{
    ToolState& t = Tool();
    SpectrumRecord& o = t.options;
    AoiDialogState& s = aoiState();
    // Clears what an earlier run left behind, so that the size of another spectrum is not reused.
    s = {};
    CORIMG image = -1;
    // The size is read only when a spectrum is active; createAoi does nothing while width or
    // height is 0 or less.
    if (const SpectrumRecord* record = win::ActiveRecord(t.app, &image))
        win::SizeOf(*record, image, &s.width, &s.height);
    // Low pass and high pass areas have to sit on the centre of the spectrum, so their centre is
    // not open to editing.
    s.centred = o.filterKind == kLowPass || o.filterKind == kHighPass;
    // Centres are signed offsets from the middle of the spectrum, hence the negative lower limit;
    // the radii below start at 1.
    setRange(dialog, kCentreX, -10000.0, 10000.0);
    setRange(dialog, kCentreY, -10000.0, 10000.0);
    // This overwrites the centre in the option record itself. An offset entered earlier for
    // another filter kind is lost, even if the dialog is then cancelled.
    if (s.centred)
        o.aoiCentreX = o.aoiCentreY = 0.0;
    enable(dialog, kCentreX, !s.centred);
    enable(dialog, kCentreY, !s.centred);
    setRange(dialog, kRadiusX, 1.0, 10000.0);
    setRange(dialog, kRadiusY, 1.0, 10000.0);
    setNumber(dialog, kCentreX, o.aoiCentreX);
    setNumber(dialog, kCentreY, o.aoiCentreY);
    setNumber(dialog, kRadiusX, o.aoiRadiusX);
    setNumber(dialog, kRadiusY, o.aoiRadiusY);
    CheckRadioButton(dialog, kEllipse, kBox, o.aoiBox ? kBox : kEllipse);
    // Reads the option record and the size in the dialog state, so it must follow the code that
    // sets them.
    showPeriods(dialog);
    RestoreWindowPlacement(dialog, t.app, win::kPlacementSection, "NewAOIDlgWinPos");
}

// Builds the area from the option record, not from the controls, and records the equivalent script
// lines as it goes.
void createAoi()
{
    ToolState& t = Tool();
    const SpectrumRecord& o = t.options;
    const AoiDialogState& s = aoiState();
    if (s.width <= 0 || s.height <= 0)
        return;
    const RECT r = AoiDialogRect(s.width, s.height, o.aoiCentreX, o.aoiCentreY, o.aoiRadiusX, o.aoiRadiusY);
    // The order left, top, right, bottom must match names below, since the recorded lines pair the
    // two arrays by index.
    const LONG box[4] = {r.left, r.top, r.right, r.bottom};
    char line[64];
    const char* names[4] = {"left", "top", "right", "bottom"};
    for (int i = 0; i < 4; ++i) {
        // Yields lines such as "vtRect.left = 12". The longest possible, "vtRect.bottom =
        // -2147483648", has 27 characters and fits the buffer easily. The cast makes the LONG
        // match %d.
        std::snprintf(line, sizeof line, "vtRect.%s = %d", names[i], static_cast<int>(box[i]));
        pfx::Record(t.app, line, 1);
    }
    // Box and ellipse share the same bounding rectangle. The recorded call names vtRect, so it has
    // to come after the four assignments.
    if (o.aoiBox) {
        pfx::Record(t.app, "VtAoiCreateBox(vtRect)");
        VtAoiCreateBox(box);
    } else {
        pfx::Record(t.app, "VtAoiCreateEllipse(vtRect)");
        VtAoiCreateEllipse(box);
    }
}

INT_PTR CALLBACK dlgNewAoi(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    SpectrumRecord& o = Tool().options;
    switch (message) {
    case WM_INITDIALOG:
        pfx::Request(Tool().app, REQ_SET_BUSY_CODE, kHelpContext);
        initAoi(dialog);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case kCentreX:
        case kCentreY:
        case kRadiusX:
        case kRadiusY:
            // The value goes into the field that belongs to the control, and then the period texts
            // are worked out again from the record. A change of centre alters the size texts too,
            // as they show the edges.
            if (numberChanged(code)) {
                const double value = number(dialog, id);
                (id == kCentreX          ? o.aoiCentreX
                        : id == kCentreY ? o.aoiCentreY
                        : id == kRadiusX ? o.aoiRadiusX
                                         : o.aoiRadiusY)
                    = value;
                showPeriods(dialog);
            }
            return TRUE;
        case kEllipse:
        case kBox:
            o.aoiBox = id == kBox ? 1 : 0;
            return TRUE;
        // Only this branch creates an area; it does so before the dialog closes, from the values
        // already stored.
        case IDOK:
            createAoi();
            closeDialog(dialog, "NewAOIDlgWinPos", IDOK);
            return TRUE;
        // Escape and the close box arrive here as well. The changed centre, radii and shape stay
        // in the option record and appear the next time the dialog opens.
        case IDCANCEL:
            closeDialog(dialog, "NewAOIDlgWinPos", IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

} // namespace

namespace win {

INT_PTR ForwardOptionsDialog(HWND owner)
{
    return runDialog(owner, kForwardDialogId, &dlgForwardOptions);
}

INT_PTR InverseOptionsDialog(HWND owner)
{
    return runDialog(owner, kInverseDialogId, &dlgInverseOptions);
}

// IDOK tells that the user confirmed, not that an area exists: it is also returned when createAoi
// had no size to work with.
INT_PTR AoiDialog(HWND owner)
{
    return runDialog(owner, kAoiDialogId, &dlgNewAoi);
}

} // namespace win

} // namespace fft

// Defined outside namespace fft to match the declaration at the top, which is why the namespace is
// opened inside the body. The same goes for dlgInverseOptions.
PFX_EXPORT(INT_PTR, dlgForwardOptions, (HWND dialog, UINT message, WPARAM wParam, LPARAM lParam),
    (dialog, message, wParam, lParam), FALSE)
{
    (void)lParam;
    using namespace fft;
    SpectrumRecord& o = Tool().options;
    switch (message) {
    case WM_INITDIALOG:
        pfx::Request(Tool().app, REQ_SET_BUSY_CODE, kHelpContext);
        setRange(dialog, kGain, 1.0, 200.0);
        setNumber(dialog, kGain, o.gain);
        showForward(dialog);
        RestoreWindowPlacement(dialog, Tool().app, win::kPlacementSection, "FwdOptWinPos");
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case kSpectrumInt:
        case kPhaseInt:
        case kMagnitudeFloat:
        case kPhaseFloat:
        case kBothFloat:
            if (code == BN_CLICKED)
                forwardKind(dialog, id);
            return TRUE;
        case kLogScale:
            if (code == BN_CLICKED)
                o.logScale = checked(dialog, kLogScale) ? 1 : 0;
            return TRUE;
        case kGain:
            // The limits repeat those given to the control, so the stored gain stays within 1 to
            // 200 whatever the control reports; 250 would be stored as 200.
            if (numberChanged(code))
                o.gain = std::clamp(number(dialog, kGain), 1.0, 200.0);
            return TRUE;
        case kFullSet:
        case kHalfSet:
            if (code == BN_CLICKED)
                o.halfPlane = id == kHalfSet ? 1 : 0;
            return TRUE;
        // Both buttons only close the dialog, and the id becomes its result. The options were
        // stored as they were clicked.
        case IDOK:
        case IDCANCEL:
            closeDialog(dialog, "FwdOptWinPos", id);
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

PFX_EXPORT(INT_PTR, dlgInverseOptions, (HWND dialog, UINT message, WPARAM wParam, LPARAM lParam),
    (dialog, message, wParam, lParam), FALSE)
{
    (void)lParam;
    using namespace fft;
    ToolState& t = Tool();
    SpectrumRecord& o = t.options;
    switch (message) {
    case WM_INITDIALOG: {
        pfx::Request(t.app, REQ_SET_BUSY_CODE, kHelpContext);
        // The state is reset first, then ActiveRecord supplies the record and the spectrum, and
        // only then can fillDestinations look for windows that fit.
        InverseDialogState& s = inverseState();
        s = {};
        s.record = win::ActiveRecord(t.app, &s.spectrum);
        fillDestinations(dialog);
        setRange(dialog, kTransition, 0.0, 50.0);
        setNumber(dialog, kTransition, o.transition);
        showInverse(dialog);
        RestoreWindowPlacement(dialog, t.app, win::kPlacementSection, "InvOptWinPos");
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case kDestination:
            if (code == CBN_SELCHANGE)
                destinationChosen(dialog);
            return TRUE;
        case kFloatOutput:
            if (code == BN_CLICKED) {
                o.floatOutput = checked(dialog, kFloatOutput) ? 1 : 0;
                // Ticking float output rebuilds the list, which moves the selection to the new
                // image entry, the counterpart of destinationChosen clearing the box. The record's
                // outputWindow is not changed, and clearing the tick leaves the list as it stands.
                if (o.floatOutput)
                    fillDestinations(dialog);
            }
            return TRUE;
        case kKeepData:
            if (code == BN_CLICKED)
                o.keepData = checked(dialog, kKeepData) ? 1 : 0;
            return TRUE;
        case kRectangular:
        case kHanningSection:
            if (code == BN_CLICKED) {
                // The rectangular button is stored as kNotch; showInverse maps it back by treating
                // anything but kHanning as rectangular.
                o.window = id == kHanningSection ? kHanning : kNotch;
                enable(dialog, kTransition, o.window == kHanning);
            }
            return TRUE;
        case kTransition:
            // The cast drops the fraction before the limits apply, so 12.9 is stored as 12 and 60
            // as 50.
            if (numberChanged(code))
                o.transition = std::clamp(static_cast<int>(number(dialog, kTransition)), 0, 50);
            return TRUE;
        case kSymmetric:
            if (code == BN_CLICKED)
                o.symmetric = checked(dialog, kSymmetric) ? 1 : 0;
            return TRUE;
        case kKeepZero:
            if (code == BN_CLICKED)
                o.keepZero = checked(dialog, kKeepZero) ? 1 : 0;
            return TRUE;
        case IDOK:
        case IDCANCEL:
            closeDialog(dialog, "InvOptWinPos", id);
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}
