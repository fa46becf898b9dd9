// The task dialog of the large filters: kind, sizes, passes and strength
// with spins and logarithmic track bars, the frequency-response panel over
// a ring test pattern, Apply and its own Undo, and the on-image preview,
// which filters the current frame's area of interest after keeping a copy
// of it and puts the copy back before anything else touches the image.
#include "task.h"

#include "kspfx/windowclass.h"
#include "vtmcall32_commands.h"
#include "vtmotn.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include "opxfft.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace lrg {

namespace {

// The five kind buttons take kFirstKind + 0 to kFirstKind + 4, that is 1000 to 1004, with the kind
// as the offset. onInitDialog, readParams, layout and onCommand all compute ids this way, so that
// run must stay free of other controls.
enum : int {
    kDialogId = 10,
    kFirstKind = 1000,
    kWidthEdit = 1005,
    kHeightEdit = 1006,
    kPassesEdit = 1007,
    kStrengthEdit = 1008,
    kWidthSpin = 1009,
    kHeightSpin = 1010,
    kStrengthSpin = 1011,
    kPassesSpin = 1012,
    kApply = 1013,
    kUndo = 1014,
    kPreview = 1015,
    kWidthBar = 1016,
    kHeightBar = 1017,
    kStrengthBar = 1018,
    kSquare = 1019,
    kHeightLabel = 1021,
    kWidthLabel = 1022,
    kPlot = 1023,
    kGainLabel = 1024,
    kPanelButton = 1027,
    kPanelGroup = 1028,
    kStrengthLabel = 1029,
    // The panel's axis labels.
    kGainLetters = 1040,
    kZeroLabel = 1041,
    kFrequencyLabel = 1042,
};

constexpr int kBarTop = 10001; // trunc(ln 4001 / (ln 4000 x 0.0001)) + 1
constexpr const char* kCaption = "Large Spectral Filters";

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The plot's control: drawn by its dialog, as an owner-drawn button is.
constexpr const char* kPlotClass = "VtLrgFilterPlot";

// The control paints nothing itself. It turns WM_PAINT into the WM_DRAWITEM an owner-drawn button
// would send, and FilterDialog::windowProc passes that on to drawPlot.
LRESULT CALLBACK plotProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Claiming the background as erased avoids a flash between the erase and the drawing, since
    // drawPlot covers the inside itself.
    if (msg == WM_ERASEBKGND)
        return 1;
    if (msg != WM_PAINT)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    DRAWITEMSTRUCT draw {};
    draw.CtlType = ODT_BUTTON;
    draw.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    // windowProc draws only when ODA_DRAWENTIRE is set, so without this action the plot would stay
    // blank.
    draw.itemAction = ODA_DRAWENTIRE;
    draw.hwndItem = hwnd;
    draw.hDC = dc;
    GetClientRect(hwnd, &draw.rcItem);
    // The message must be sent, not posted: draw lives on this stack frame and dc is valid only
    // until EndPaint.
    SendMessage(GetParent(hwnd), WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
    EndPaint(hwnd, &ps);
    return 0;
}

// The plot's class, while this module is loaded.
pfx::WindowClass g_plotClass(kPlotClass, plotProc);
// UDS_AUTOBUDDY attaches a spin to the control created just before it, and UDS_SETBUDDYINT writes
// the position into that edit. UDS_NOTHOUSANDS matters to readInt, which would reject a text such
// as "4,001" at the comma.
constexpr DWORD kSpin = kChild | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
constexpr DWORD kEdit = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kBar = kChild | WS_TABSTOP | SBS_HORZ;

// The order carries meaning. Each spin directly follows the edit it serves, and its zero rectangle
// is replaced when it aligns itself to that edit. WS_GROUP on the first radio button and on the
// width label bounds the group within which the buttons clear one another.
const VtDlgItem kItems[] = {
    {kFirstKind + 0, "BUTTON", "LoPass", kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 12, 15, 54, 10},
    {kFirstKind + 1, "BUTTON", "HiPass", kChild | BS_AUTORADIOBUTTON, 0, 12, 27, 54, 10},
    {kFirstKind + 2, "BUTTON", "Edge +", kChild | BS_AUTORADIOBUTTON, 0, 12, 39, 54, 10},
    {kFirstKind + 3, "BUTTON", "Edge -", kChild | BS_AUTORADIOBUTTON, 0, 12, 51, 54, 10},
    {kFirstKind + 4, "BUTTON", "BandPass", kChild | BS_AUTORADIOBUTTON, 0, 12, 63, 54, 10},
    {kWidthLabel, "STATIC", "Width", kChild | WS_GROUP | SS_LEFT, 0, 76, 8, 36, 8},
    {kWidthEdit, "EDIT", "17", kEdit, 0, 114, 6, 38, 12},
    {kWidthSpin, UPDOWN_CLASS, "", kSpin, 0, 0, 0, 0, 0},
    {kWidthBar, "SCROLLBAR", "", kBar, 0, 156, 7, 100, 10},
    {kHeightLabel, "STATIC", "Height", kChild | SS_LEFT, 0, 76, 24, 36, 8},
    {kHeightEdit, "EDIT", "17", kEdit, 0, 114, 22, 38, 12},
    {kHeightSpin, UPDOWN_CLASS, "", kSpin, 0, 0, 0, 0, 0},
    {kHeightBar, "SCROLLBAR", "", kBar, 0, 156, 23, 100, 10},
    {kStrengthLabel, "STATIC", "Strength", kChild | SS_LEFT, 0, 76, 40, 36, 8},
    {kStrengthEdit, "EDIT", "1", kEdit, 0, 114, 38, 38, 12},
    {kStrengthSpin, UPDOWN_CLASS, "", kSpin, 0, 0, 0, 0, 0},
    {kStrengthBar, "SCROLLBAR", "", kBar, 0, 156, 39, 100, 10},
    {-1, "STATIC", "Passes", kChild | SS_LEFT, 0, 76, 56, 36, 8},
    {kPassesEdit, "EDIT", "1", kEdit, 0, 114, 54, 38, 12},
    {kPassesSpin, UPDOWN_CLASS, "", kSpin, 0, 0, 0, 0, 0},
    {kSquare, "BUTTON", "Square", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 76, 70, 60, 10},
    {kPreview, "BUTTON", "On-image preview", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 6, 86, 100, 10},
    {-1, "STATIC", "(use AOI to select area)", kChild | SS_LEFT, 0, 17, 97, 120, 8},
    {kApply, "BUTTON", "Apply", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 6, 110, 50, 14},
    {kUndo, "BUTTON", "Undo", kChild | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, 0, 60, 110, 50, 14},
    {IDCANCEL, "BUTTON", "Close", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 114, 110, 50, 14},
    {kPanelButton, "BUTTON", "Spectrum >>", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 196, 110, 60, 14},
    {kGainLabel, "STATIC", "100.00", kChild | SS_RIGHT, 0, 8, 141, 28, 8},
    {kGainLetters, "STATIC", "G\na\ni\nn", kChild | SS_CENTER, 0, 26, 168, 8, 36},
    {kPlot, kPlotClass, "", kChild, 0, 38, 141, 212, 92},
    {kZeroLabel, "STATIC", "0", kChild | SS_RIGHT, 0, 26, 229, 10, 8},
    {kFrequencyLabel, "STATIC", "Frequency", kChild | SS_CENTER, 0, 118, 238, 52, 8},
    // Group boxes last: below the controls they hold.
    {-1, "BUTTON", "Filter", kChild | BS_GROUPBOX, 0, 6, 4, 64, 76},
    {kPanelGroup, "BUTTON", "Filter spectrum", kChild | BS_GROUPBOX, 0, 6, 130, 250, 122},
};

const VtDlgTemplate kTemplate = {nullptr, kDialogId, kCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 262, 258,
    kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

// Bytes of one sample of an image type and depth as the engine counts them.
int bytesPerPixel(int type, int bits)
{
    // Two types have a fixed size whatever their bit depth, because bits / 8 truncates: 12 bits
    // would give 1 byte. ReadAreaInfo in the engine makes the same kind of exception, and saveArea
    // and restoreArea size their rows by this result.
    if (type == 4)
        return 2;
    if (type == 8)
        return 6;
    return bits / 8;
}

// What VtDocGet writes for attribute 7.
struct DocSummary {
    // Field order and widths must match what the call writes. Four 16-bit fields fill 8 bytes, so
    // the 32-bit ones follow without padding and the whole takes 24 bytes.
    int16_t width, height, type, bits;
    int32_t left, top, right, bottom;
};

bool activeDoc(int16_t& doc)
{
    return VtDocGet(1, 0, &doc) >= 0;
}

CORIMG docImage(int16_t doc)
{
    // The handle starts at -1 and every failure returns -1, so callers need only test for a
    // negative value.
    int16_t handle = -1;
    return VtDocGet(3, doc, &handle) >= 0 ? handle : -1;
}

int docPixelBytes(int16_t doc)
{
    DocSummary s {};
    // Zero stands for an unknown pixel size; saveArea and restoreArea then leave the image alone.
    if (VtDocGet(7, doc, &s) < 0)
        return 0;
    return bytesPerPixel(s.type, s.bits);
}

// The 129 x 256 test pattern: rings about the middle of the left edge whose
// spatial frequency grows from 0 at the left to half the sampling rate at
// the right edge, as the plot's frequency axis does.
const std::vector<DWORD>& ringPattern()
{
    // The pattern is computed on the first call and kept, so the pointer drawPlot hands to GDI
    // stays valid and later paints cost nothing here.
    static const std::vector<DWORD> pixels = [] {
        std::vector<DWORD> p(129 * 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 129; ++x) {
                // The phase is pi r² / 256, which advances by about 2 pi x / 256 per column along
                // the middle row. At x = 128 that is pi per sample, or half the sampling rate.
                const double r2 = static_cast<double>(x) * x + static_cast<double>(y - 128) * (y - 128);
                // The cosine's range of -1 to 1 maps to 0 to 255, so the value fits one byte; the
                // middle of the left edge, with r² = 0, gets 255.
                const int v = static_cast<int>(127.5 + 127.5 * std::cos(3.14159265358979 * r2 / 256.0));
                p[static_cast<size_t>(y) * 129 + static_cast<size_t>(x)]
                    = static_cast<DWORD>(v) << 16 | static_cast<DWORD>(v) << 8 | static_cast<DWORD>(v);
            }
        return p;
    }();
    return pixels;
}

// The gain of a box kernel at the first 128 frequencies (256 points).
void kernelGain(int count, float first, float centre, double* gain)
{
    // The arrays hold 256 complex values as real and imaginary pairs, and the imaginary parts stay
    // zero. count must not exceed 256; FilterResponse passes at most 255.
    float in[512] = {};
    float out[512] = {};
    for (int i = 0; i < count; ++i)
        in[2 * i] = first;
    // The middle tap is overwritten, not added to, so centre must already include the box's own
    // share. The kernel starts at index 0 instead of being centred there, which alters only the
    // phase, and the magnitude taken below ignores phase.
    in[2 * (count / 2)] = centre;
    OpxFft1D(out, in, 256);
    for (int j = 0; j < 128; ++j)
        gain[j] = std::sqrt(static_cast<double>(out[2 * j]) * out[2 * j]
                      + static_cast<double>(out[2 * j + 1]) * out[2 * j + 1])
            * 256.0;
}

} // namespace

// The frequency response of the parameters at 128 frequencies.
void FilterResponse(const Params& p, double* gain)
{
    // The kernel has to fit the 256-point transform and have a middle tap, so the size is capped
    // and made odd: 16 becomes 17, 254 becomes 255, and 1001 is plotted as 255.
    const int n = std::min(p.width, 255) | 1;
    const int m = std::min(p.height, 255) | 1;
    const auto k = static_cast<float>(p.strength);
    const float nf = static_cast<float>(n);
    double low[128];
    switch (p.kind) {
    case kLowPass:
        kernelGain(n, 1.0f / nf, 1.0f / nf, gain);
        break;
    case kHighPass:
        // This is o + (o - s) * k written as one kernel: the sample counts 1 + k, and each box tap
        // takes away k / n. With n = 5 and k = 2 the taps are -0.4 around a centre of 2.6; they
        // sum to 1, so flat areas keep their level.
        kernelGain(n, -k / nf, (k + 1) - k / nf, gain);
        break;
    case kBandPass:
        // For a band pass the height is the size of the low-pass box and the width that of the
        // high-pass box, matching the "Lo Size" and "Hi Size" labels set by layout.
        kernelGain(m, 1.0f / static_cast<float>(m), 1.0f / static_cast<float>(m), low);
        if (p.passes > 1)
            for (double& g : low)
                g = std::pow(g, p.passes);
        kernelGain(n, -k / nf, (k + 1) - k / nf, gain);
        // Filters applied one after the other multiply their gains. Only the low-pass part was
        // raised to the number of passes, and the early return keeps the power at the end from
        // being applied to the product.
        for (int j = 0; j < 128; ++j)
            gain[j] *= low[j];
        return;
    default:
        // Both edge kinds share this case, as they differ only in sign and the gain is a
        // magnitude. With n = 5 and k = 2 the centre is 1.6 against four taps of -0.4; the sum is
        // 0, so flat areas vanish.
        kernelGain(n, -k / nf, k - k / nf, gain);
        break;
    }
    // Each pass filters the result of the one before, so the gain is raised to the power of the
    // passes: 0.5 after 3 passes is 0.125.
    if (p.passes > 1)
        for (int j = 0; j < 128; ++j)
            gain[j] = std::pow(gain[j], p.passes);
}

FilterDialog::FilterDialog(FilterTask& task, HWND parent)
    : CkTaskDlg(&kTemplate, parent, nullptr)
    , m_task(task)
    , m_params(task.params)
{
    setAutoDelete(true);
    // The template names the plot's window class, so the class has to be ensured before the
    // dialog's controls are created.
    g_plotClass.ensure();
}

bool FilterDialog::onInitDialog()
{
    CkTaskDlg::onInitDialog();
    PfxSendPluginMessage(REQ_SET_BUSY_CODE, kHelpTopic);
    for (int i = 0; i <= 4; ++i)
        check(kFirstKind + i, i == m_params.kind);
    // Filling the edits raises EN_CHANGE. The flag makes onCommand ignore it, or a refresh would
    // read fields that are only partly set.
    m_updating = true;
    setItemInt(kWidthEdit, m_params.width);
    setItemInt(kHeightEdit, m_params.height);
    setItemInt(kPassesEdit, m_params.passes);
    setItemInt(kStrengthEdit, m_params.strength);
    // Ranges come before positions because a spin clamps a new position to the range it has at
    // that moment.
    SendMessage(item(kWidthSpin), UDM_SETRANGE32, 1, kMaxSize);
    SendMessage(item(kHeightSpin), UDM_SETRANGE32, 1, kMaxSize);
    SendMessage(item(kPassesSpin), UDM_SETRANGE32, 1, kMaxPasses);
    SendMessage(item(kStrengthSpin), UDM_SETRANGE32, 1, kMaxStrength);
    SendMessage(item(kWidthSpin), UDM_SETPOS32, 0, m_params.width);
    SendMessage(item(kHeightSpin), UDM_SETPOS32, 0, m_params.height);
    SendMessage(item(kPassesSpin), UDM_SETPOS32, 0, m_params.passes);
    SendMessage(item(kStrengthSpin), UDM_SETPOS32, 0, m_params.strength);
    // The size bars run over logarithmic positions, not sizes, and SizeOfPosition and
    // PositionOfSize convert between the two. The strength bar holds the strength itself.
    SetScrollRange(item(kWidthBar), SB_CTL, 1, kBarTop, FALSE);
    SetScrollRange(item(kHeightBar), SB_CTL, 1, kBarTop, FALSE);
    SetScrollRange(item(kStrengthBar), SB_CTL, 1, kMaxStrength, FALSE);
    m_updating = false;
    trackBarsFromEdits();
    check(kSquare, m_params.square);
    check(kPreview, m_params.preview);
    // layout reads the radio buttons and the Square box, so it must run after they have been set.
    layout();
    setPanel(m_params.spectrum);
    enableUndo(false);
    return true;
}

bool FilterDialog::visible() const
{
    // The handle is tested first, so this may be asked while there is no window.
    return m_hwnd && IsWindowVisible(m_hwnd);
}

void FilterDialog::show()
{
    ShowWindow(m_hwnd, SW_SHOW);
    UpdateWindow(m_hwnd);
    // This must follow ShowWindow, since refresh does nothing while the dialog is hidden.
    refresh(true);
}

void FilterDialog::hide()
{
    // Hiding leaves a saved preview area in place; onCancel therefore restores it first.
    ShowWindow(m_hwnd, SW_HIDE);
}

// On failure value is left unchanged, the user is told the range, and the offending field is
// focused with its text selected for retyping.
bool FilterDialog::readInt(int id, int low, int high, int& value)
{
    const std::string text = itemText(id);
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The whole text must be consumed, so "12x" and an empty field fail. A number too large for a
    // long is saturated by strtol and then fails the range test.
    bool good = !text.empty() && end && *end == '\0' && v >= low && v <= high;
    if (good) {
        value = static_cast<int>(v);
        return true;
    }
    char message[96];
    std::snprintf(message, sizeof message, "Please enter an integer between %d and %d.", low, high);
    Message(m_hwnd, kCaption, message, MB_OK | MB_ICONEXCLAMATION);
    SetFocus(item(id));
    SendMessage(item(id), EM_SETSEL, 0, -1);
    return false;
}

bool FilterDialog::readParams()
{
    // Fields are read into a copy, so one bad field leaves m_params entirely as it was. The chain
    // of tests stops at the first failure, so the user sees one message at a time.
    Params p = m_params;
    if (!readInt(kWidthEdit, 1, kMaxSize, p.width) || !readInt(kHeightEdit, 1, kMaxSize, p.height)
        || !readInt(kPassesEdit, 1, kMaxPasses, p.passes) || !readInt(kStrengthEdit, 1, kMaxStrength, p.strength))
        return false;
    for (int i = 0; i <= 4; ++i)
        if (isChecked(kFirstKind + i))
            p.kind = i;
    p.square = isChecked(kSquare);
    p.preview = isChecked(kPreview);
    // Square does not apply to a band pass, whose width and height are the sizes of two different
    // filters.
    if (p.square && p.kind != kBandPass)
        p.height = p.width;
    m_params = p;
    return true;
}

void FilterDialog::layout()
{
    // The kind is taken from the buttons, with m_params only as the fallback, because a click
    // calls layout before refresh has read the parameters.
    int kind = m_params.kind;
    for (int i = 0; i <= 4; ++i)
        if (isChecked(kFirstKind + i))
            kind = i;
    const bool square = isChecked(kSquare);
    const bool band = kind == kBandPass;
    const int strength = kind == kLowPass ? SW_HIDE : SW_SHOW;
    for (int id : {kStrengthEdit, kStrengthSpin, kStrengthBar, kStrengthLabel})
        ShowWindow(item(id), strength);
    // A band pass needs both sizes, so the height controls show even when a Square tick remains
    // from another kind.
    const int height = band || !square ? SW_SHOW : SW_HIDE;
    for (int id : {kHeightEdit, kHeightSpin, kHeightBar, kHeightLabel})
        ShowWindow(item(id), height);
    ShowWindow(item(kSquare), band ? SW_HIDE : SW_SHOW);
    setItemText(kWidthLabel, band ? "Hi Size" : square ? "Size" : "Width");
    setItemText(kHeightLabel, band ? "Lo Size" : "Height");
}

void FilterDialog::setPanel(bool open)
{
    m_params.spectrum = open;
    setItemText(kPanelButton, open ? "Spectrum <<" : "Spectrum >>");
    RECT window {}, client {}, bottom {};
    GetWindowRect(m_hwnd, &window);
    GetClientRect(m_hwnd, &client);
    // The window ends below the group box when open and below the Close button when closed.
    GetWindowRect(item(open ? kPanelGroup : IDCANCEL), &bottom);
    POINT corner {0, bottom.bottom};
    ScreenToClient(m_hwnd, &corner);
    // Caption and borders must be added back because SetWindowPos takes the outer height. With a
    // control bottom at client row 190 and a frame of 26, the window becomes 190 + 8 + 26 = 224
    // pixels high.
    const int frame = (window.bottom - window.top) - (client.bottom - client.top);
    SetWindowPos(m_hwnd, nullptr, 0, 0, window.right - window.left, corner.y + 8 + frame,
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A closed panel's controls are hidden: the plot is drawn only while
    // it can be seen.
    for (int id : {kPanelGroup, kGainLabel, kPlot, kGainLetters, kZeroLabel, kFrequencyLabel})
        ShowWindow(item(id), open ? SW_SHOW : SW_HIDE);
}

void FilterDialog::editsFromTrackBars()
{
    // Without the flag each written edit would come back through EN_CHANGE and trackBarsFromEdits.
    // Many positions share one small size, so the thumb would be pulled back from where the user
    // put it.
    m_updating = true;
    setItemInt(kWidthEdit, SizeOfPosition(GetScrollPos(item(kWidthBar), SB_CTL)));
    setItemInt(kHeightEdit, SizeOfPosition(GetScrollPos(item(kHeightBar), SB_CTL)));
    setItemInt(kStrengthEdit, GetScrollPos(item(kStrengthBar), SB_CTL));
    m_updating = false;
}

// A field that is not a number in range leaves its bar where it is. Setting a scroll position
// sends no WM_HSCROLL, so this cannot loop back into trackBarMoved.
void FilterDialog::trackBarsFromEdits()
{
    bool ok = false;
    const int width = itemInt(kWidthEdit, &ok);
    if (ok && width >= 1 && width <= kMaxSize)
        SetScrollPos(item(kWidthBar), SB_CTL, std::max(1, PositionOfSize(width)), TRUE);
    const int height = itemInt(kHeightEdit, &ok);
    if (ok && height >= 1 && height <= kMaxSize)
        SetScrollPos(item(kHeightBar), SB_CTL, std::max(1, PositionOfSize(height)), TRUE);
    const int strength = itemInt(kStrengthEdit, &ok);
    if (ok && strength >= 1 && strength <= kMaxStrength)
        SetScrollPos(item(kStrengthBar), SB_CTL, strength, TRUE);
}

void FilterDialog::trackBarMoved(HWND bar, WPARAM wParam)
{
    const int code = LOWORD(wParam);
    const int id = GetDlgCtrlID(bar);
    if (id != kWidthBar && id != kHeightBar && id != kStrengthBar)
        return;
    SCROLLINFO info {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(bar, SB_CTL, &info);
    // Size positions are logarithmic, so a page of 500 is a ratio and not a step: 4000 to the
    // power 0.05, about 1.5 times the size wherever the thumb stands.
    const int page = id == kStrengthBar ? 2 : 500;
    int pos = info.nPos;
    // The positions fit in 16 bits.
    if (!vtsysScrollTarget(code, info.nPos, page, HIWORD(wParam), info.nMin, info.nMax, TRUE, &pos))
        return;
    // A release of the thumb is let through even with the position unchanged, since tracking may
    // already have moved the bar there.
    if (pos == info.nPos && code != SB_THUMBPOSITION)
        return;
    // The position has to be stored first, because editsFromTrackBars reads it back from the bar.
    SetScrollPos(bar, SB_CTL, pos, TRUE);
    editsFromTrackBars();
    refresh(true);
}

void FilterDialog::refresh(bool read)
{
    // The flag stops a second refresh from starting while the document update or the filter below
    // is still running.
    if (!visible() || m_inRefresh)
        return;
    // Reading comes before the flag is set, so a failed read can return without leaving refresh
    // blocked. Callers pass false when m_params is already current.
    if (read && !readParams())
        return;
    m_inRefresh = true;
    if (m_params.spectrum)
        InvalidateRect(item(kPlot), nullptr, FALSE);
    if (m_params.preview) {
        VtAppUpdateDoc(-5);
        // saveArea first puts back the previous preview, so each preview starts from the original
        // samples and does not pile up on the last one.
        saveArea();
        // A preview runs at most 100 passes, so 250 asked for are shown as 100, while Apply runs
        // them all. It has no progress callback, so it cannot be cancelled from there.
        Apply(m_task.MainWindow(), m_params.kind, m_params.width, m_params.height, std::min(m_params.passes, 100),
            m_params.strength, nullptr, true);
        VtAppUpdateDoc(-3);
    }
    m_inRefresh = false;
}

void FilterDialog::saveArea()
{
    // Besides undoing the last preview, this leaves m_backupDoc at -1. Every early return below
    // therefore means that no backup is held.
    restoreArea(0);
    int16_t doc = 0;
    if (!activeDoc(doc))
        return;
    const int bytes = docPixelBytes(doc);
    const CORIMG image = docImage(doc);
    if (bytes <= 0 || image < 0)
        return;
    // The motion library is given the main window before it is asked for the current frame, here
    // and in restoreArea.
    VtMotnSetMainWindow(m_task.MainWindow());
    LONG frame = VtMotnGet(MOTN_CURRENT_FRAME);
    if (frame < 0)
        frame = 0;
    RECT rect {};
    PfxSendPluginMessage(REQ_ACTIVE_IMAGE_RECT, reinterpret_cast<LPARAM>(&rect));
    // Right and bottom are inclusive, so equal edges are a valid area one pixel wide or high.
    if (rect.right < rect.left || rect.bottom < rect.top)
        return;
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, &rect, static_cast<int>(frame));
    if (!area)
        return;
    // The area is clipped to the image: its own rectangle is what is kept.
    RECT kept = rect;
    CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &kept);
    // Inclusive edges need the + 1: left 10 and right 19 are 10 pixels, or 30 bytes a row at 3
    // bytes a pixel.
    const size_t rows = static_cast<size_t>(kept.bottom - kept.top + 1);
    const size_t rowBytes = static_cast<size_t>(kept.right - kept.left + 1) * static_cast<size_t>(bytes);
    try {
        m_backup.assign(rows * rowBytes, 0);
    } catch (const std::bad_alloc&) {
        // Without memory the area is closed and m_backupDoc stays -1, so restoreArea will not try
        // to write from an empty buffer.
        m_backup.clear();
        CorImgCloseArea(area);
        return;
    }
    for (size_t y = 0; y < rows; ++y)
        if (const auto* src = static_cast<const uint8_t*>(CorImgGetRowPtr(area, static_cast<int>(y))))
            std::copy(src, src + rowBytes, m_backup.begin() + static_cast<std::ptrdiff_t>(y * rowBytes));
    CorImgCloseArea(area);
    // The document id marks the backup as held, so it is set only after the rows have been copied.
    m_backupDoc = doc;
    m_backupFrame = frame;
    m_backupRect = kept;
}

// Mode 3 drops the backup without touching the image. The other modes write it back; mode 1 then
// always redraws the document, and mode 0 only if another document or frame has become current.
void FilterDialog::restoreArea(int mode)
{
    if (m_backupDoc < 0)
        return;
    const auto doc = static_cast<int16_t>(m_backupDoc);
    // Cleared before any other call, so a nested call finds nothing to restore and the same backup
    // is never written twice.
    m_backupDoc = -1;
    if (mode == 3) {
        m_backup.clear();
        return;
    }
    const int bytes = docPixelBytes(doc);
    const CORIMG image = bytes > 0 ? docImage(doc) : -1;
    const size_t rows = static_cast<size_t>(m_backupRect.bottom - m_backupRect.top + 1);
    const size_t rowBytes
        = static_cast<size_t>(m_backupRect.right - m_backupRect.left + 1) * static_cast<size_t>(bytes);
    // The backup is written only if the document still gives the same byte count. A 10 x 20 area
    // saved at 3 bytes a pixel holds 600 bytes; at 1 byte a pixel it would now need 200, and the
    // copy is dropped.
    if (image >= 0 && rows * rowBytes == m_backup.size()) {
        // The saved frame is opened, not the current one, so the samples return to where they came
        // from even after the user has moved to another frame.
        if (CORAREA area
            = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, &m_backupRect, static_cast<int>(m_backupFrame))) {
            for (size_t y = 0; y < rows; ++y)
                if (auto* dst = static_cast<uint8_t*>(CorImgGetRowPtr(area, static_cast<int>(y))))
                    std::copy(m_backup.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                        m_backup.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes), dst);
            CorImgCloseArea(area);
        }
    }
    m_backup.clear();
    int16_t active = -1;
    const bool stillActive = activeDoc(active) && active == doc;
    VtMotnSetMainWindow(m_task.MainWindow());
    if (!stillActive || VtMotnGet(MOTN_CURRENT_FRAME) != m_backupFrame || mode == 1)
        VtAppUpdateDoc(doc);
}

void FilterDialog::forgetBackupOf(HWND window)
{
    if (m_backupDoc < 0)
        return;
    // Only the low 16 bits of the reply are the document id, and the casts restore its sign.
    const auto doc = static_cast<int16_t>(
        static_cast<uint16_t>(PfxSendPluginMessage(REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(window))));
    // A null window drops the backup whichever document it belongs to.
    if (!window || doc == m_backupDoc)
        restoreArea(3);
}

void FilterDialog::enableUndo(bool on)
{
    if (m_hwnd)
        EnableWindow(item(kUndo), on ? TRUE : FALSE);
}

void FilterDialog::followMarker(CORIMG image)
{
    // The mark is kept per image: apply sets it and undo deletes it, so the button follows the
    // image given here.
    enableUndo(UndoMark(image) > 0);
}

void FilterDialog::apply()
{
    if (!readParams())
        return;
    // The preview has changed the image itself, so the original samples must be back before the
    // real run, or the filter would be applied twice.
    restoreArea(1);
    // The copy keeps the recorded call identical to the one that ran, even if m_params is reread
    // meanwhile.
    const Params p = m_params;
    const int result
        = Apply(m_task.MainWindow(), p.kind, p.width, p.height, p.passes, p.strength, m_task.progress, false);
    if (result < 0)
        return;
    PfxRecordFunction("VtLSFltApply(%s,%d,%d,%d,%d)", KindConstant(p.kind), p.width, p.height, p.passes, p.strength);
    PfxSendPluginMessage(REQ_REDRAW_WINDOW, 0);
    // The parameters were read above, so they are not read again; a ticked preview is now built on
    // the filtered image.
    refresh(false);
    SetUndoMark(static_cast<CORIMG>(PfxSendPluginMessage(REQ_ACTIVE_IMAGE, 0)), 1);
    enableUndo(true);
}

void FilterDialog::undo()
{
    // The backup goes back before the undo; restored afterwards, it would overwrite the undone
    // samples with older ones.
    restoreArea(0);
    VtWsUndo(0);
    refresh(true);
    DeleteUndoMark(static_cast<CORIMG>(PfxSendPluginMessage(REQ_ACTIVE_IMAGE, 0)));
    enableUndo(false);
}

bool FilterDialog::onCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id >= kFirstKind && id <= kFirstKind + 4) {
        if (code == BN_CLICKED) {
            layout();
            refresh(true);
        }
        return true;
    }
    switch (id) {
    case kSquare:
        if (code == BN_CLICKED) {
            layout();
            refresh(true);
        }
        return true;
    case kWidthEdit:
    case kHeightEdit:
    case kStrengthEdit:
    case kPassesEdit: {
        // Only whole values in range act while typing; the range message
        // waits for Apply.
        if (code != EN_CHANGE || m_updating)
            return true;
        // This silent test keeps readInt's message box from appearing for the field being typed
        // in, for example when it is briefly empty.
        bool ok = false;
        const int value = itemInt(id, &ok);
        const int top = id == kPassesEdit ? kMaxPasses : id == kStrengthEdit ? kMaxStrength : kMaxSize;
        if (!ok || value < 1 || value > top)
            return true;
        if (id == kHeightEdit || id == kStrengthEdit)
            trackBarsFromEdits();
        refresh(true);
        return true;
    }
    case kPreview:
        // readParams also takes over the new state of the box, so m_params.preview below is what
        // the user just chose.
        if (code == BN_CLICKED && readParams()) {
            if (m_params.preview)
                refresh(false);
            else
                restoreArea(1);
        }
        return true;
    case kApply:
        if (code == BN_CLICKED)
            apply();
        return true;
    case kUndo:
        if (code == BN_CLICKED)
            undo();
        return true;
    case kPanelButton:
        if (code == BN_CLICKED)
            setPanel(!m_params.spectrum);
        return true;
    default:
        return CkTaskDlg::onCommand(wParam, lParam);
    }
}

// Enter applies nothing: the modeless dialog stays.
void FilterDialog::onOK()
{
}

// Close and WM_CLOSE both end here. The window is hidden, not destroyed, so the settings are still
// there at the next show.
void FilterDialog::onCancel()
{
    PfxRecordFunction("VtLSFltShow(0)");
    restoreArea(1);
    hide();
}

LRESULT FilterDialog::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_ACTIVATE:
        TakeFrontWhenActivated(wParam, m_task.GetClientId());
        break;
    case WM_CLOSE:
        onCancel();
        // Returning here keeps WM_CLOSE from the default handling, which would destroy the window.
        return 0;
    case WM_HSCROLL:
        // lParam is the scroll bar control's handle; it is null for a window's own scroll bars,
        // which have no control to query.
        if (lParam)
            trackBarMoved(reinterpret_cast<HWND>(lParam), wParam);
        return 0;
    case WM_DRAWITEM: {
        const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (draw && draw->CtlID == kPlot) {
            if (draw->itemAction & ODA_DRAWENTIRE)
                drawPlot(*draw);
            return TRUE;
        }
        break;
    }
    default:
        break;
    }
    return CkTaskDlg::windowProc(msg, wParam, lParam);
}

// The parameter hides the member function item() in this body, so controls have to be reached
// through helpers such as setItemText.
void FilterDialog::drawPlot(const DRAWITEMSTRUCT& item)
{
    double gain[128];
    FilterResponse(m_params, gain);
    double top = 0;
    for (double g : gain)
        top = std::max(top, g);
    // All gains can be zero: an edge filter of width 1 has the single tap k - k = 0. The scale
    // must then be non-zero for the divisions below.
    if (top == 0)
        top = 1;
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    InflateRect(&r, -1, -1);
    // With the null brush Rectangle draws just the frame. The replaced brush and pen are kept so
    // that the caller's context can be given back as it came.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    InflateRect(&r, -1, -1);
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width > 0 && height > 0) {
        const int rows = std::min(height, 256);
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = 129;
        // A negative height declares the rows top-down, the order in which ringPattern fills them.
        info.bmiHeader.biHeight = -256;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        StretchDIBits(
            dc, r.left, r.top, width, rows, 0, 0, 129, rows, ringPattern().data(), &info, DIB_RGB_COLORS, SRCCOPY);
        HPEN dashed = CreatePen(PS_DASH, 1, RGB(0, 255, 0));
        SelectObject(dc, dashed);
        // The dashed line marks a gain of 1, where a frequency passes unchanged. With 90 rows and
        // a top gain of 2 it lies 45 rows above the bottom.
        const int unit = r.bottom - static_cast<int>(height / top);
        MoveToEx(dc, r.left, unit, nullptr);
        LineTo(dc, r.right, unit);
        HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
        SelectObject(dc, red);
        POINT points[128];
        for (int j = 0; j < 128; ++j)
            points[j] = POINT {r.left + j * width / 128, r.bottom - static_cast<int>(gain[j] * height / top)};
        Polyline(dc, points, 128);
        // The original pen must be selected again before the two created ones are deleted, as GDI
        // does not delete a pen still in use by a context.
        SelectObject(dc, oldPen);
        DeleteObject(red);
        DeleteObject(dashed);
    } else {
        SelectObject(dc, oldPen);
    }
    SelectObject(dc, oldBrush);
    char text[32];
    // The label shows the gain at the top of the plot, with decimals up to 100 and without them
    // above: 12.50, but 150.
    std::snprintf(text, sizeof text, top > 100 ? "%3.0f" : "%3.2f", top);
    setItemText(kGainLabel, text);
}

void FilterDialog::OnDestroy()
{
    CkTaskDlg::OnDestroy();
    PfxSendPluginMessage(REQ_SET_FRONT_WINDOW, 0);
    // The backup is discarded, not written back, when the window goes away; onCancel is the path
    // that restores it.
    restoreArea(3);
    m_task.dialogGone();
}

} // namespace lrg
