// The tool window DLG_FFT: its buttons, the filter choice, the frequency
// readout with its stripe pattern over the source image, and how the tool
// follows the image windows (frame kinds, mouse moves, activation).
//
// Options the window sets (filter kind, readout mode, pattern switch,
// expanded state) live in the option record; the readout works on the
// record of the spectrum under the cursor or the active one.
#include "windowint.h"
#include "windowtest.h"

#include "kspfx/tool.h"
#include "opxfft.h"
#include "vtfile32.h"
#include "vtfrmwk.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtutil/basicstr.h"
#include "vtutil/files.h"
#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <cmath>
#include <cstdio>
#include <iterator>

// Declared this early because CreateToolWindow hands its address to CreateDialogParam, while the
// definition stands at the end of the file, outside the namespace.
VT_EXPORT INT_PTR CALLBACK dlgFFT(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace fft {

namespace {

// ---- Texts ----------------------------------------------------------------------------------

const VtStringEntry kStrings[] = {
    {win::kStrLoadTitle, "FFTﾃﾞｰﾀの読込"},
    {win::kStrSaveTitle, "FFTﾃﾞｰﾀの保存"},
    {win::kStrFilterPeriod, "ﾌｨﾙﾀの周期 (ﾋﾟｸｾﾙ)"},
    {win::kStrCursorPeriod, "ｶｰｿﾙ位置の周期 (ﾋﾟｸｾﾙ)"},
    {win::kStrNewImage, "(新規画像)"},
    {win::kStrHide, "<< 隠す"},
    {win::kStrShow, "周期 >>"},
    {win::kStrXLabel, "X軸:"},
    {win::kStrYLabel, "Y軸:"},
    {win::kStrMagnitudeLabel, "絶対値:"},
    {win::kStrAngleLabel, "角度:"},
};

// Runs while the module's static objects are constructed, so the texts are registered before a
// dialog or caption asks for them.
struct StringRegistrar {
    StringRegistrar() { vtsysRegisterStringTable(kStrings, kStrings, std::size(kStrings)); }
} g_strings;

// ---- Template -------------------------------------------------------------------------------

constexpr int kForward = 107;
constexpr int kInverse = 108;
constexpr int kApply = 109;
constexpr int kSave = 114;
constexpr int kLoad = 201;
constexpr int kOptions = 301;
constexpr int kFilterGroup = 401;
constexpr int kShowHide = 405;
constexpr int kReadoutGroup = 406;
constexpr int kLabelX = 407;
constexpr int kLabelY = 408;
constexpr int kLabelMagnitude = 409;
constexpr int kLabelAngle = 410;
constexpr int kFilterReadout = 411;
constexpr int kCursorReadout = 412;
constexpr int kPatternBox = 1000;
constexpr int kAoi = 1014;

constexpr int kFrameAoiTool = 3; // the main program's area-of-interest tool
// The plain frame serves the spike filters and windows the tool has let go of. The centred one
// goes with low and high pass, and the third marks an active window without a spectrum while the
// tool is open.
constexpr int kFrameKindRect = 2;
constexpr int kFrameKindCentred = 9;
constexpr int kFrameKindOther = 10;

using namespace vtutil::styles;
// Made hidden: the tool shows the window itself.
constexpr DWORD kHiddenModeless = WS_POPUP | WS_CAPTION | WS_SYSMENU;

// The readout group (406) lies right of everything else: collapsing the
// window cuts it off at the group's left edge.
const VtDlgItem kItems[] = {
    {kForward, "BUTTON", "順方向FFT", kButton | WS_GROUP, 0, 6, 6, 60, 14},
    {kInverse, "BUTTON", "逆方向FFT", kButton, 0, 70, 6, 60, 14},
    {kSave, "BUTTON", "保存...", kButton, 0, 6, 24, 60, 14},
    {kLoad, "BUTTON", "読込...", kButton, 0, 70, 24, 60, 14},
    {kOptions, "BUTTON", "ｵﾌﾟｼｮﾝ...", kButton, 0, 6, 42, 60, 14},
    {kShowHide, "BUTTON", "周期 >>", kButton, 0, 70, 42, 60, 14},
    {kLowPass, "BUTTON", "ﾛｰﾊﾟｽ", kRadio | WS_GROUP, 0, 12, 72, 56, 11},
    {kHighPass, "BUTTON", "ﾊｲﾊﾟｽ", kRadio, 0, 70, 72, 56, 11},
    {kSpikeCut, "BUTTON", "ｽﾊﾟｲｸ除去", kRadio, 0, 12, 86, 56, 11},
    {kSpikeBoost, "BUTTON", "ｽﾊﾟｲｸ強調", kRadio, 0, 70, 86, 56, 11},
    {kApply, "BUTTON", "適用", kButton | WS_GROUP, 0, 12, 102, 54, 14},
    {kAoi, "BUTTON", "AOI...", kButton, 0, 70, 102, 54, 14},
    {IDOK, "BUTTON", "閉じる", kButton | WS_GROUP, 0, 6, 130, 124, 14},
    {kLabelX, "STATIC", "", kLabel, 0, 144, 18, 110, 10},
    {kLabelY, "STATIC", "", kLabel, 0, 144, 32, 110, 10},
    {kLabelMagnitude, "STATIC", "", kLabel, 0, 144, 46, 110, 10},
    {kLabelAngle, "STATIC", "", kLabel, 0, 144, 60, 110, 10},
    {kFilterReadout, "BUTTON", "ﾌｨﾙﾀの周期", kRadio | WS_GROUP, 0, 144, 80, 110, 11},
    {kCursorReadout, "BUTTON", "ｶｰｿﾙ位置の周期", kRadio, 0, 144, 94, 110, 11},
    {kPatternBox, "BUTTON", "ﾊﾟﾀｰﾝ表示", kCheck | WS_GROUP, 0, 144, 112, 110, 11},
    // Last, so that the frames lie under the controls they hold.
    {kFilterGroup, "BUTTON", "ﾌｨﾙﾀ", kFrame, 0, 6, 60, 124, 62},
    {kReadoutGroup, "BUTTON", "ﾌｨﾙﾀの周期 (ﾋﾟｸｾﾙ)", kFrame, 0, 136, 4, 124, 140},
};

// The template has the expanded width: the readout group ends at 136 + 124 = 260 of the 266 units.
// applySize cuts the window down when the options say collapsed.
const VtDlgTemplate kTemplate = {"DLG_FFT", 0, "高速ﾌｰﾘｴ変換", kHiddenModeless, 40, 40, 266, 150, kItems,
    static_cast<int>(std::size(kItems)), "MS Sans Serif", 8};

struct TemplateRegistrar {
    TemplateRegistrar() { vtsysRegisterDialogTemplate(vtsysModuleFromAddress(&kTemplate), &kTemplate); }
} g_template;

// The record of REQ_WINDOW_RECT (the main program's layout).
struct WindowRectRequest {
    HWND window;
    RECT rect;
};

// Filled by initDialog and emptied by destroyDialog. An empty x caption therefore means that no
// tool window has loaded them, which FrequencyReadout checks.
ReadoutCaptions& captions()
{
    return Tool().captions;
}

ReadoutCaptions currentCaptions()
{
    return {Text(win::kStrXLabel), Text(win::kStrYLabel), Text(win::kStrMagnitudeLabel), Text(win::kStrAngleLabel)};
}

// The sign of the frequency is dropped, so 0.25 and -0.25 both give a period of 4. Zero is caught
// first because it has no finite reciprocal.
std::string period(double frequency)
{
    if (frequency == 0.0)
        return "inf.";
    char text[32] = {};
    ftoa(1.0 / std::fabs(frequency), text, 6);
    return text;
}

std::string joined(const std::string& caption, const std::string& value)
{
    return caption + " " + value;
}

// Types the forward transform takes: not bilevel, palette or colour.
bool transformable(CORIMG image)
{
    const LONG type = CorImgTypeOf(image);
    return type >= 0 && type != IMC_BILEVEL && type != IMC_PALETTE && type != IMC_RGB && type != IMC_RGB36
        && type != IMC_RGB48;
}

// Takes null, so callers can pass the result of RecordOf straight in. The kind is tested too,
// since the option record can stand in for a missing spectrum.
bool isSpectrum(const SpectrumRecord* record)
{
    return record && (record->kind == kPhase || record->kind == kMagnitude);
}

HWND activeWindow(HWND app)
{
    return reinterpret_cast<HWND>(pfx::Request(app, REQ_ACTIVE_WINDOW, 0));
}

// An id without a control in the dialog is skipped.
void enable(HWND dialog, int id, bool on)
{
    if (HWND item = GetDlgItem(dialog, id))
        EnableWindow(item, on ? TRUE : FALSE);
}

// ---- Window size ----------------------------------------------------------------------------

void applySize(HWND dialog)
{
    // Both rectangles are in screen pixels, so they compare directly. With the window's left edge
    // at 100 and the group from 372 to 620, expanded gives a width of 620 + 10 - 100 = 530 and
    // collapsed 372 - 3 - 100 = 269. The tests against the group's right edge make a second call
    // in the same state leave the size alone.
    RECT window {}, group {};
    GetWindowRect(dialog, &window);
    GetWindowRect(GetDlgItem(dialog, kReadoutGroup), &group);
    const int height = window.bottom - window.top;
    // Only the size changes: SWP_NOMOVE makes the zero position in the calls below meaningless,
    // and neither stacking order nor activation is touched.
    const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    if (Tool().options.expanded) {
        if (window.right < group.right)
            SetWindowPos(dialog, nullptr, 0, 0, group.right + 10 - window.left, height, flags);
        SetDlgItemText(dialog, kShowHide, Text(win::kStrHide).c_str());
    } else {
        if (group.right < window.right)
            SetWindowPos(dialog, nullptr, 0, 0, group.left - 3 - window.left, height, flags);
        SetDlgItemText(dialog, kShowHide, Text(win::kStrShow).c_str());
    }
}

// ---- Stripe pattern -------------------------------------------------------------------------

bool beginPattern(SpectrumRecord& record)
{
    // Opens the drawing context that the record keeps in patternDC until ShowFrequency or
    // ResetPattern releases it. Spectra that were loaded or paired by Tag have no source window,
    // so they get no pattern.
    const HWND source = record.sourceWindow;
    if (!source || !IsWindow(source))
        return false;
    const HDC dc = GetDC(source);
    if (!dc)
        return false;
    // A white pen with exclusive or inverts the pixels it crosses, so drawing the same lines twice
    // restores the picture. MM_TEXT makes one unit one pixel, the unit windowSpacing returns.
    SetROP2(dc, R2_XORPEN);
    SetMapMode(dc, MM_TEXT);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    record.patternDC = dc;
    return true;
}

// The period in window pixels of the source window: ten periods converted,
// so that a zoomed window keeps the fraction.
double windowSpacing(const SpectrumRecord& record, double periodPixels)
{
    // A period of 12.34 becomes c = 123. In a window zoomed to double size the two points lie 246
    // apart, which gives 24.6 pixels, where converting a whole 12 would give 24.
    const LONG c = static_cast<LONG>(periodPixels * 10.0);
    POINT image[2] = {{0, 0}, {c, c}};
    POINT window[2] = {};
    PointListRequest request {record.sourceWindow, image, window, 2};
    const HWND app = record.mainWindow ? record.mainWindow : Tool().app;
    pfx::Request(app, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&request));
    // Taking the difference of the two points cancels any offset of the image within the window,
    // so only the scale remains.
    return (window[1].x - window[0].x) * 0.1;
}

// Serves for drawing and for erasing. To erase, the call must produce exactly the lines of the
// earlier one, so period, angle, zoom and client area have to be the same. Without an open context
// it does nothing.
void drawPattern(SpectrumRecord& record, double periodPixels, double degrees)
{
    if (!record.patternDC)
        return;
    const double spacing = windowSpacing(record, periodPixels);
    RECT client {};
    GetClientRect(record.sourceWindow, &client);
    for (const PatternLine& line : PatternLines(degrees, spacing, client)) {
        MoveToEx(record.patternDC, line.from.x, line.from.y, nullptr);
        LineTo(record.patternDC, line.to.x, line.to.y);
    }
}

// ---- Tool window ----------------------------------------------------------------------------

void showLabels(HWND dialog, const Readout& r)
{
    SetDlgItemText(dialog, kLabelX, r.x.c_str());
    SetDlgItemText(dialog, kLabelY, r.y.c_str());
    SetDlgItemText(dialog, kLabelMagnitude, r.magnitude.c_str());
    SetDlgItemText(dialog, kLabelAngle, r.angle.c_str());
}

// The id of the radio button is itself the stored filter kind, which is why CheckRadioButton can
// take filterKind directly. The choice goes into the options, which new records are made from, and
// into the active spectrum, which already has a record of its own.
void setFilterKind(HWND app, int id)
{
    SpectrumRecord& options = Tool().options;
    options.filterKind = id;
    // Only the two spike filters set boost. Low and high pass leave the last value standing.
    if (id == kSpikeCut)
        options.boost = 0;
    else if (id == kSpikeBoost)
        options.boost = 1;
    if (SpectrumRecord* record = win::ActiveRecord(app)) {
        record->filterKind = options.filterKind;
        record->boost = options.boost;
    }
    // The frame depends on the filter kind: a change to low or high pass also moves the area to
    // the centre of the spectrum.
    UpdateFrame();
}

// The folder and name the file dialog chose, joined by the platform's
// separator (the dialog gives them apart).
std::string chosenPath()
{
    // Folder "data" and name "a.fft" give "data/a.fft", and a folder that already ends in a slash
    // or backslash gets no second one. With an empty folder, or on the one system version tested
    // for, the name is used alone.
    const ToolState& t = Tool();
    if (GetWindowsVersion(nullptr, nullptr, nullptr) == VT_WINVER_8001 || !t.folder[0])
        return t.name;
    std::string path = t.folder;
    if (path.back() != '/' && path.back() != '\\')
        path += '/';
    return path + t.name;
}

bool fileDialog(HWND dialog, UINT title, LONG flags)
{
    ToolState& t = Tool();
    // The filter is a list of pairs that ends with an empty string. The written \0 at the end and
    // the literal's own terminator together make that end.
    static const char kFilter[] = "(*.FFT)\0*.fft\0";
    // FileDlg is given the main window, not this one, so the tool window is disabled here to keep
    // its buttons from being pressed meanwhile.
    EnableWindow(dialog, FALSE);
    const LONG chosen = FileDlg(t.app, t.folder, t.name, Text(title).c_str(), kFilter, flags);
    EnableWindow(dialog, TRUE);
    // Both buffers are read as C strings from here on, so a terminator is forced into their last
    // byte whatever the dialog left there.
    t.folder[sizeof t.folder - 1] = '\0';
    t.name[sizeof t.name - 1] = '\0';
    return chosen > 0 && t.name[0];
}

void saveButton(HWND dialog)
{
    const HWND app = Tool().app;
    CORIMG image = -1;
    // The tests run in this order so that the file dialog opens only when there is a spectrum with
    // a partner to save.
    SpectrumRecord* record = win::ActiveRecord(app, &image);
    if (!record || record->partner < 0 || !fileDialog(dialog, win::kStrSaveTitle, 0))
        return;
    const std::string path = chosenPath();
    // The macro statement is recorded only after a successful save.
    if (SaveData(image, *record, path) >= 0)
        pfx::Record(app, "VtFftSave(" + KsBasicQuote(path) + ")");
}

void loadButton(HWND dialog)
{
    if (!fileDialog(dialog, win::kStrLoadTitle, FILEDLG_OPEN))
        return;
    // Load records its own macro statement and refreshes the controls, so nothing is recorded
    // here.
    Load(Tool().app, chosenPath());
}

// A modal dialog of the window with the main window disabled meanwhile.
void runModal(HWND dialog, INT_PTR (*run)(HWND))
{
    // The dialog that is run gets the tool window as its parent, so the main window has to be
    // disabled separately. Its result is not used.
    const HWND app = Tool().app;
    EnableWindow(app, FALSE);
    run(dialog);
    EnableWindow(app, TRUE);
}

// Cases that end in break reach the UpdateControls call at the bottom, because they may change
// which spectrum is active. Cases that return have already brought the controls up to date
// themselves or need no refresh.
void command(HWND dialog, int id, int code)
{
    ToolState& t = Tool();
    const HWND app = t.app;
    switch (id) {
    case kForward:
        Forward(app);
        break;
    case kInverse:
    // Both buttons need the active spectrum and do nothing without one. They share the lookup and
    // part ways on the id.
    case kApply: {
        CORIMG image = -1;
        if (SpectrumRecord* record = win::ActiveRecord(app, &image)) {
            if (id == kInverse) {
                Inverse(app, record, image);
            } else {
                const HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
                ApplyFilter(app, record, image);
                SetCursor(old);
            }
        }
        break;
    }
    case kSave:
        saveButton(dialog);
        break;
    case kLoad:
        loadButton(dialog);
        break;
    case kOptions: {
        const SpectrumRecord* record = win::ActiveRecord(app);
        // A spectrum that still has its partner can be transformed back, so it gets the inverse
        // options. In all other cases the forward options are shown.
        runModal(dialog, record && record->partner >= 0 ? &win::InverseOptionsDialog : &win::ForwardOptionsDialog);
        break;
    }
    case kAoi: {
        const SpectrumRecord* record = win::ActiveRecord(app);
        if (record && record->partner >= 0)
            runModal(dialog, &win::AoiDialog);
        break;
    }
    case IDOK:
    case IDCANCEL:
        // DestroyWindow sends WM_DESTROY before it returns, and destroyDialog then clears
        // t.dialog. Hence the return: there is no window left to refresh.
        DestroyWindow(dialog);
        return;
    case kLowPass:
    case kHighPass:
    case kSpikeCut:
    case kSpikeBoost:
        if (code == BN_CLICKED)
            setFilterKind(app, id);
        return;
    case kShowHide:
        t.options.expanded = !t.options.expanded;
        applySize(dialog);
        return;
    case kFilterReadout:
    case kCursorReadout:
        if (code != BN_CLICKED)
            return;
        // 1 shows the periods of the filter area, 0 those under the cursor. UpdateControls reads
        // this value for the group title and the pattern box, so it is stored first.
        t.options.filterReadout = id == kFilterReadout ? 1 : 0;
        UpdateControls();
        UpdateFrame();
        if (id == kCursorReadout)
            ResetActivePattern(app);
        return;
    case kPatternBox:
        if (code != BN_CLICKED)
            return;
        // The reset follows either way: switched off, the stripes on the screen are repainted
        // away, and switched on, drawing starts from a state without an old pattern.
        t.options.patternOn = IsDlgButtonChecked(dialog, kPatternBox) == BST_CHECKED ? 1 : 0;
        ResetActivePattern(app);
        return;
    default:
        return;
    }
    // The buttons may have made, consumed or loaded a spectrum.
    if (t.dialog)
        UpdateControls();
}

void initDialog(HWND dialog)
{
    ToolState& t = Tool();
    // Stored before anything else, because this runs inside CreateDialogParam, before
    // CreateToolWindow has the handle, and UpdateControls returns at once while t.dialog is null.
    t.dialog = dialog;
    captions() = currentCaptions();
    SetDlgItemText(dialog, kLabelX, captions().x.c_str());
    SetDlgItemText(dialog, kLabelY, captions().y.c_str());
    SetDlgItemText(dialog, kLabelMagnitude, captions().magnitude.c_str());
    SetDlgItemText(dialog, kLabelAngle, captions().angle.c_str());
    applySize(dialog);
    UpdateControls();
    CheckRadioButton(dialog, kLowPass, kSpikeBoost, t.options.filterKind);
    RestoreWindowPlacement(dialog, t.app, win::kPlacementSection, "FftWinPos");
    // A stored placement brings its own width: the expanded state decides.
    applySize(dialog);
}

// Runs on WM_DESTROY, while the handle is still valid, so the placement can still be read and
// saved at the end.
void destroyDialog(HWND dialog)
{
    ToolState& t = Tool();
    pfx::Request(t.app, REQ_SET_FRONT_WINDOW, 0);
    pfx::Request(t.app, REQ_SET_ACTIVE_SLOT, -1);
    captions() = {};
    // Cleared before UpdateFrame, which then takes its branch for a closed tool and gives the
    // active window the plain frame back.
    if (t.dialog == dialog)
        t.dialog = nullptr;
    UpdateFrame();
    pfx::Record(t.app, "VtFftShow(0)");
    SaveWindowPlacement(dialog, t.app, win::kPlacementSection, "FftWinPos");
}

} // namespace

// ---- Shared with the dialogs ----------------------------------------------------------------

namespace win {

// Sets *image to -1 unless the active image is a spectrum, so record and image are either both
// usable or both absent. ActiveSpectrum differs: it reports the shown image even when it has no
// record.
SpectrumRecord* ActiveRecord(HWND app, CORIMG* image)
{
    const CORIMG active = static_cast<CORIMG>(pfx::Request(app, REQ_ACTIVE_IMAGE, 0));
    SpectrumRecord* record = active >= 0 ? RecordOf(active) : nullptr;
    if (!isSpectrum(record))
        record = nullptr;
    if (image)
        *image = record ? active : -1;
    return record;
}

// Asks the partner first and falls back to the shown image when that gives no size. On false the
// two outputs are left untouched.
bool SizeOf(const SpectrumRecord& record, CORIMG shown, int* width, int* height)
{
    int w = 0, h = 0;
    if (record.partner >= 0) {
        if (record.floatData) {
            SHORT size[2] = {};
            if (CorImgControl(record.partner, COR_CTL_SIZE, 0, 0, size) >= 0) {
                // The size arrives in signed 16-bit fields. Read as unsigned, a width of 40000
                // stays 40000, where the signed value would be -25536 and count as no size.
                w = static_cast<USHORT>(size[0]);
                h = static_cast<USHORT>(size[1]);
            }
        } else {
            int stored = 0;
            if (OpxFftGetSize(record.partner, &w, &h, &stored) < 0)
                w = h = 0;
        }
    }
    if ((w <= 0 || h <= 0) && shown >= 0) {
        SHORT size[2] = {};
        if (CorImgControl(shown, COR_CTL_SIZE, 0, 0, size) >= 0) {
            w = static_cast<USHORT>(size[0]);
            h = static_cast<USHORT>(size[1]);
        }
    }
    if (w <= 0 || h <= 0)
        return false;
    *width = w;
    *height = h;
    return true;
}

std::string AxisPeriod(int width, int height, double offset, bool yAxis)
{
    const int x = yAxis ? 0 : static_cast<SHORT>(width / 2) + static_cast<int>(offset);
    const int y = yAxis ? static_cast<SHORT>(height / 2) + static_cast<int>(offset) : 0;
    double fx = 0.0, fy = 0.0;
    OpxFftPosToFreq(width, height, x, y, &fx, &fy);
    return period(yAxis ? fy : fx);
}

} // namespace win

// ---- The window's entries -------------------------------------------------------------------

HWND CreateToolWindow(HWND app)
{
    // The main window is stored first because WM_INITDIALOG arrives during the creation call and
    // already sends requests to it. The window is shown only afterwards, when its size and
    // placement are set.
    ToolState& t = Tool();
    t.app = app;
    const HWND dialog = CreateDialogParam(Module(), "DLG_FFT", app, &dlgFFT, 0);
    if (!dialog)
        return nullptr;
    t.dialog = dialog;
    ShowWindow(dialog, SW_SHOW);
    return dialog;
}

void UpdateControls()
{
    ToolState& t = Tool();
    const HWND dialog = t.dialog;
    if (!dialog)
        return;
    CORIMG image = static_cast<CORIMG>(pfx::Request(t.app, REQ_ACTIVE_IMAGE, 0));
    SpectrumRecord* record = image >= 0 ? RecordOf(image) : nullptr;
    // Without a spectrum the option record stands in. Its fields that belong to one spectrum are
    // cleared, so records later made from the options do not inherit an old partner, window or
    // context. The -1 values mean that no pattern is drawn.
    if (!record) {
        record = &t.options;
        record->partner = -1;
        record->sourceWindow = record->outputWindow = nullptr;
        record->patternDC = nullptr;
        record->cursorInside = 0;
        record->lastFrequency = record->lastAngle = -1.0;
        record->kind = 0;
    }
    const bool canTransform = image >= 0 && transformable(image);
    const bool cursorReadout = t.options.filterReadout == 0;
    const bool spectrum = isSpectrum(record);
    // Forward and the spectrum controls exclude each other: an image with a spectrum record can be
    // filtered or transformed back, but not transformed forward again.
    enable(dialog, kForward, !spectrum && canTransform);
    for (int id : {kInverse, kApply, kAoi, kSave, kFilterGroup, kLowPass, kHighPass, kSpikeCut, kSpikeBoost})
        enable(dialog, id, spectrum && canTransform);
    // Cursor mode keeps the readout enabled at all times. Filter mode needs a spectrum of a usable
    // type, since its periods come from the area on it.
    const bool readout = spectrum ? canTransform || cursorReadout : cursorReadout;
    for (int id : {kLabelX, kLabelY, kLabelMagnitude, kLabelAngle, kReadoutGroup})
        enable(dialog, id, readout);
    CheckDlgButton(dialog, kFilterReadout, cursorReadout ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(dialog, kCursorReadout, cursorReadout ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(dialog, kReadoutGroup, Text(cursorReadout ? win::kStrCursorPeriod : win::kStrFilterPeriod).c_str());
    enable(dialog, kPatternBox, cursorReadout);
    CheckDlgButton(dialog, kPatternBox, t.options.patternOn ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(dialog, kLowPass, kSpikeBoost, t.options.filterKind);
}

// Gives the active window the frame that suits the tool's state and refreshes the readout from its
// area. It is called when the tool opens, closes or is activated, when the filter or readout mode
// changes, and when another image window becomes active.
void UpdateFrame()
{
    ToolState& t = Tool();
    const HWND active = activeWindow(t.app);
    if (!active)
        return;
    if (!t.dialog) {
        VtFrmSetKind(active, kFrameKindRect);
        return;
    }
    const CORIMG image = static_cast<CORIMG>(pfx::Request(t.app, REQ_WINDOW_IMAGE, reinterpret_cast<LPARAM>(active)));
    SpectrumRecord* record = image >= 0 ? RecordOf(image) : nullptr;
    if (!isSpectrum(record)) {
        VtFrmSetKind(active, kFrameKindOther);
        return;
    }
    pfx::Request(t.app, REQ_AOI_TOOL, kFrameAoiTool);
    WindowRectRequest request {active, {}};
    pfx::Request(t.app, REQ_WINDOW_RECT, reinterpret_cast<LPARAM>(&request));
    RECT rect = request.rect;
    const int kind = t.options.filterKind;
    // A spike filter works on an area anywhere in the spectrum, so the area stays where it is and
    // the readout takes its middle.
    if (kind == kSpikeCut || kind == kSpikeBoost) {
        VtFrmSetKind(active, kFrameKindRect);
        ShowFrequency(record, rect, true);
        return;
    }
    // Low and high pass cut around the zero frequency: the area must be
    // centred on the spectrum.
    RECT whole {};
    CorImgControl(image, COR_CTL_RECT, 0, 0, &whole);
    // For a spectrum from 0 to 511 the middle is 256. An area from 100 to 199 has its middle at
    // 150, so dx is 106 and the area moves to 206 to 305 with its size unchanged.
    const LONG dx = (whole.left + whole.right + 1) / 2 - (rect.left + rect.right + 1) / 2;
    const LONG dy = (whole.top + whole.bottom + 1) / 2 - (rect.top + rect.bottom + 1) / 2;
    if (dx != 0 || dy != 0) {
        OffsetRect(&rect, dx, dy);
        pfx::Request(t.app, REQ_SET_AOI, reinterpret_cast<LPARAM>(&rect));
    }
    VtFrmSetKind(active, kFrameKindCentred);
    // Uses the moved rectangle. Without point mode its left and top edges are read, which are the
    // limits of the pass filter on each axis.
    ShowFrequency(record, rect, false);
}

Readout FrequencyReadout(int width, int height, int x, int y, bool pointMode)
{
    // Loads the captions afresh when no tool window is open, so the function also works on its
    // own.
    const ReadoutCaptions c = captions().x.empty() ? currentCaptions() : captions();
    double fx = 0.0, fy = 0.0;
    OpxFftPosToFreq(width, height, x, y, &fx, &fy);
    Readout r;
    r.x = joined(c.x, period(fx));
    r.y = joined(c.y, period(fy));
    // An area around the centre has a period on each axis but no single direction, so the last two
    // labels show only their captions.
    if (!pointMode) {
        r.magnitude = c.magnitude;
        r.angle = c.angle;
        return r;
    }
    // At the zero frequency the period is infinite and no angle exists. Returning here also keeps
    // the division by the magnitude below away from zero.
    if (fx == 0.0 && fy == 0.0) {
        r.magnitude = joined(c.magnitude, "inf.");
        r.angle = joined(c.angle, "undet");
        return r;
    }
    double magnitude = 0.0, degrees = 0.0;
    // On an axis the angle is set exactly: 90 or -90 degrees for a vertical frequency, 0 or 180
    // for a horizontal one.
    if (fx == 0.0) {
        magnitude = std::fabs(fy);
        degrees = fy < 0.0 ? -90.0 : 90.0;
    } else if (fy == 0.0) {
        magnitude = std::fabs(fx);
        degrees = fx < 0.0 ? 180.0 : 0.0;
    } else {
        // With fx = 0.03 and fy = 0.04 the magnitude is 0.05, so the period is 20 pixels and the
        // angle about 53.13 degrees.
        magnitude = std::sqrt(fx * fx + fy * fy);
        degrees = std::atan2(fy, fx) * 57.29577;
    }
    char text[32] = {};
    r.magnitude = joined(c.magnitude, ftoa(1.0 / magnitude, text, 6));
    r.angle = joined(c.angle, ftoa(degrees, text, 6));
    r.drawPattern = true;
    r.period = 1.0 / magnitude;
    r.degrees = degrees;
    return r;
}

RECT AoiDialogRect(int width, int height, double centreX, double centreY, double radiusX, double radiusY)
{
    // Halves in 16-bit arithmetic, as the dialog's labels take them.
    const double halfW = static_cast<SHORT>(width / 2);
    const double halfH = static_cast<SHORT>(height / 2);
    RECT r;
    // For a spectrum of 512 by 256 with centre 10, -20 and radii 5 and 8, left and right are 261
    // and 271, top and bottom 100 and 116. The casts drop fractions.
    r.left = static_cast<LONG>(halfW + centreX - radiusX);
    r.right = static_cast<LONG>(halfW + radiusX + centreX);
    r.top = static_cast<LONG>(halfH + centreY - radiusY);
    r.bottom = static_cast<LONG>(halfH + radiusY + centreY);
    return r;
}

// UpdateFrame calls this with the area, and a mouse move with a rectangle of one point. The labels
// are set in both cases. The stripes follow only in point mode, with the pattern switched on and
// the cursor inside the spectrum's window.
void ShowFrequency(SpectrumRecord* record, const RECT& rect, bool pointMode)
{
    ToolState& t = Tool();
    if (!record)
        return;
    // The shown image sizes a spectrum whose partner is gone.
    CORIMG shown = static_cast<CORIMG>(pfx::Request(t.app, REQ_ACTIVE_IMAGE, 0));
    // The active image may belong to another record, and its size would then give wrong
    // frequencies, so it is dropped.
    if (shown >= 0 && RecordOf(shown) != record)
        shown = -1;
    int w = 0, h = 0;
    if (!win::SizeOf(*record, shown, &w, &h))
        return;
    // A rectangle of one point keeps its position: for left and right both 7, (7 + 7 + 1) / 2 is
    // 7.
    const LONG x = pointMode ? (rect.left + rect.right + 1) / 2 : rect.left;
    const LONG y = pointMode ? (rect.top + rect.bottom + 1) / 2 : rect.top;
    const Readout r = FrequencyReadout(w, h, x, y, pointMode);
    if (t.dialog)
        showLabels(t.dialog, r);
    if (!pointMode || !r.drawPattern || !t.options.patternOn || !record->cursorInside)
        return;
    if (!record->patternDC) {
        if (!beginPattern(*record))
            return;
        // Nothing has been drawn through a new context, so the erasing step below must not run.
        record->lastFrequency = -1.0;
    }
    // Drawing the last pattern again erases it (exclusive or).
    if (record->lastFrequency >= 0.0)
        drawPattern(*record, record->lastFrequency > 0.0 ? 1.0 / record->lastFrequency : 1.0, record->lastAngle);
    double magnitude = r.period > 0.0 ? 1.0 / r.period : 0.0;
    if (magnitude == 0.0)
        magnitude = 1.0;
    // The period is worked out again from the value that is stored next. The erasing call does the
    // same division and so gets the identical number; r.period could differ by a rounding step and
    // leave traces of lines.
    drawPattern(*record, 1.0 / magnitude, r.degrees);
    record->lastFrequency = magnitude;
    record->lastAngle = r.degrees;
    // The screen shows a window's drawing once its context is released: a
    // fresh context carries the drawing on.
    ReleaseDC(record->sourceWindow, record->patternDC);
    // Cleared before the new attempt, so that a failed beginPattern does not leave the released
    // handle in the record. lastFrequency stays, because the stripes are still on the screen.
    record->patternDC = nullptr;
    beginPattern(*record);
}

std::vector<PatternLine> PatternLines(double degrees, double spacing, const RECT& client)
{
    std::vector<PatternLine> lines;
    // Written as a negated comparison so that a spacing that is not a number is refused as well.
    // Zero or less would keep the loop from advancing.
    if (!(spacing > 0.0) || !std::isfinite(spacing) || !std::isfinite(degrees))
        return lines;
    // The stripes run at right angles to the direction of the frequency, hence the 90 degrees. At
    // 0 degrees, with a client 100 wide and a spacing of 20, this gives six nearly upright lines.
    const double t = (degrees + 90.0) * 0.017453292522222223;
    const double cx = client.right * 0.5;
    const double cy = client.bottom * 0.5;
    // Lines nearer the vertical are stepped along the width, the others along the height. The
    // divisor in q is then never the smaller of sine and cosine, so q stays finite.
    const bool steep = !(std::fabs(std::sin(t)) < std::fabs(std::cos(t)));
    // q is how far a line shifts between the middle of the client and its edge: line p meets the
    // two opposite edges at p + q and p - q.
    const double q = steep ? std::cos(t) / std::sin(t) * cy : std::tan(t) * cx;
    const double extent = steep ? client.right : client.bottom;
    double p = 0.0, end = 0.0;
    // Slanted lines reach the corners only if p starts before the client and ends beyond it. For
    // an extent of 200, q = 30 runs from -60 to below 230, and q = -30 from -30 to below 231.
    if (q > 0.0) {
        p = -2.0 * q;
        end = extent + std::trunc(q);
    } else {
        p = q;
        end = extent - std::trunc(q) + 1.0;
    }
    // A pattern finer than a tenth of a pixel is a grey wash: stop there.
    constexpr size_t kMaxLines = 100000;
    for (; std::trunc(p) < end && lines.size() < kMaxLines; p += spacing) {
        PatternLine line;
        if (steep) {
            line.from = {static_cast<LONG>(p + q), client.bottom};
            line.to = {static_cast<LONG>(p - q), client.top};
        } else {
            line.from = {client.left, static_cast<LONG>(p - q)};
            line.to = {client.right, static_cast<LONG>(p + q)};
        }
        lines.push_back(line);
    }
    return lines;
}

// Removes the stripes by having the source window repainted rather than by drawing them again, so
// it also works when the context is gone. Takes null. ReleaseSpectrum calls it before it frees the
// record.
void ResetPattern(SpectrumRecord* record)
{
    if (!record)
        return;
    const HWND source = record->sourceWindow;
    const bool alive = source && IsWindow(source);
    // Only a drawn pattern asks for a repaint. As lastFrequency is set to -1 below, the WM_PAINT
    // that follows does not ask for another one.
    if (record->lastFrequency >= 0.0 && alive)
        InvalidateRect(source, nullptr, TRUE);
    if (record->patternDC && alive)
        ReleaseDC(source, record->patternDC);
    record->patternDC = nullptr;
    record->lastFrequency = -1.0;
    Tool().options.lastFrequency = -1.0;
    // Keeps ShowFrequency from drawing until the next mouse move finds the cursor in the window
    // again.
    record->cursorInside = 0;
}

void ResetActivePattern(HWND app)
{
    ResetPattern(win::ActiveRecord(app));
}

LRESULT WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ToolState& t = Tool();
    switch (message) {
    case WM_ENABLE:
        if (t.dialog)
            EnableWindow(t.dialog, wParam ? TRUE : FALSE);
        break;
    case WM_PAINT:
        // A repaint can wipe the stripes. Drawing the remembered ones once more would then bring
        // them back instead of erasing them, so the memory is cleared.
        ResetActivePattern(t.app);
        break;
    case WM_MOUSEMOVE: {
        const CORIMG image
            = static_cast<CORIMG>(pfx::Request(t.app, REQ_WINDOW_IMAGE, reinterpret_cast<LPARAM>(window)));
        SpectrumRecord* record = image >= 0 ? RecordOf(image) : nullptr;
        if (!record)
            break;
        // Set back to 0 first and to 1 only after the checks below, so each early exit leaves the
        // cursor marked as outside.
        record->cursorInside = 0;
        if (!t.dialog || !isSpectrum(record))
            break;
        const bool cursorReadout = t.options.filterReadout == 0;
        // With the mouse captured, moves beyond the window still arrive here. That is how the test
        // below notices that the cursor has left, removes the stripes and gives the capture back.
        if (cursorReadout && t.options.patternOn)
            SetCapture(window);
        POINT screen {};
        GetCursorPos(&screen);
        if (WindowFromPoint(screen) != window) {
            ResetPattern(record);
            ReleaseCapture();
            break;
        }
        record->cursorInside = 1;
        if (!cursorReadout)
            break;
        // Captured moves can lie left of or above the window. The cast to SHORT keeps the sign, so
        // 0xFFFB is read as -5 and not as 65531.
        POINT client = {static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        POINT at {};
        PointListRequest request {nullptr, &at, &client, 1};
        pfx::Request(t.app, REQ_POINTS_TO_IMAGE, reinterpret_cast<LPARAM>(&request));
        ShowFrequency(record, RECT {at.x, at.y, at.x, at.y}, true);
        break;
    }
    case WM_MDIACTIVATE:
        // lParam names the window being activated. A window that loses activation, or gains it
        // while the tool is closed, gets the plain frame.
        if (reinterpret_cast<HWND>(lParam) == window && t.dialog) {
            UpdateControls();
            UpdateFrame();
        } else {
            VtFrmSetKind(window, kFrameKindRect);
        }
        ResetActivePattern(t.app);
        break;
    default:
        break;
    }
    return 0;
}

} // namespace fft

PFX_EXPORT(INT_PTR, dlgFFT, (HWND dialog, UINT message, WPARAM wParam, LPARAM lParam),
    (dialog, message, wParam, lParam), FALSE)
{
    (void)lParam;
    fft::ToolState& t = fft::Tool();
    switch (message) {
    case WM_INITDIALOG:
        pfx::Request(t.app, REQ_SET_BUSY_CODE, fft::kHelpContext);
        fft::initDialog(dialog);
        return TRUE;
    case WM_ACTIVATE:
        // The tool registers itself as front window and active slot whenever it is activated;
        // destroyDialog takes both back. The frame is refreshed because the active image or its
        // area may have changed meanwhile.
        if (LOWORD(wParam) != WA_INACTIVE) {
            pfx::Request(t.app, REQ_SET_FRONT_WINDOW, reinterpret_cast<LPARAM>(dialog));
            pfx::Request(t.app, REQ_SET_ACTIVE_SLOT, t.clientSlot);
            fft::UpdateFrame();
        }
        return FALSE;
    case WM_COMMAND:
        fft::command(dialog, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        // The close box, the close button and Cancel all end in DestroyWindow, so the cleanup
        // stands in one place, under WM_DESTROY.
        DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY:
        fft::destroyDialog(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}

namespace {

// The entries are matched to the fields of WindowTestEntries by position, so a new one has to go
// in at the same place in both.
const fft::WindowTestEntries kTestEntries = {
    &fft::FrequencyReadout,
    &fft::AoiDialogRect,
    &fft::PatternLines,
    &fft::Tool,
    &fft::ResetTool,
    &fft::NewRecord,
    &fft::AttachRecord,
    &fft::DetachRecord,
    &fft::FreeRecord,
    &fft::RecordOf,
    &fft::CreateToolWindow,
    &fft::UpdateControls,
    &fft::UpdateFrame,
    &fft::ShowFrequency,
    &fft::ResetPattern,
    &fft::WindowMessage,
};

} // namespace

PFX_TABLE_EXPORT(fft::WindowTestEntries, FftWindowTestEntries, kTestEntries)
