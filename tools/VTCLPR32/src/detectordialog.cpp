// The edge detector dialog: kind, sensitivity, label, offset, the pattern
// captured from the image, and the preview of the edges.
//
// The dialog edits its detector in place; the detector list keeps a copy
// to restore on Cancel.  Its page (the derivative page or the pattern
// page) is made when a kind is chosen and destroyed when another is.  A
// pattern is captured from a line the user draws on the image: the page
// waits for it as the task's capture target, and the line stays on the
// image in red while the page lives.
#include "pixelview.h"
#include "window.h"

#include "kspfx/buttonedge.h"
#include "kspfx/dialogitems.h"
#include "kspfx/dialogowner.h"
#include "kspfx/host.h"
#include "vtutil/resources.h"

#include <ksovr50.h>
#include <vtsys/commdlg.h>
#include <vtsys/winctrl.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace clpr {

namespace {

constexpr int kDetectorDialog = 139;
constexpr int kDerivativePage = 136;
constexpr int kPatternPage = 137;
constexpr int kPromptDialog = 149;

// CheckRadioButton is given the first and last id of a run, so these values matter in two places.
// The kind buttons are 1035 and 1036. The four style buttons run from 1007 to 1019, and ids such
// as 1010 and 1011 inside that run belong to the pattern page, not to the derivative page that
// holds the style buttons. A new control on the derivative page should stay out of that run.
enum : int {
    kIdKindDerivative = 1035,
    kIdKindPattern = 1036,
    kIdChoose = 1062,
    kIdName = 1021,
    kIdLabel = 1005,
    kIdLabelSpin = 1037,
    kIdColour = 1038,
    kIdPageArea = 1065,
    kIdPreview = 1072,
    kIdOffset = 1064,
    kIdOffsetValue = 1063,
    kIdPeak = 1007,
    kIdValley = 1008,
    kIdRising = 1009,
    kIdFalling = 1019,
    kIdSensitivity = 1094,
    kIdSensitivitySpin = 1095,
    kIdSensitivityLabel = 1096,
    kIdCapture = 1075,
    kIdLevel = 1020,
    kIdLevelValue = 1074,
    kIdShapeSlider = 1073,
    kIdSizeSlider = 1010,
    kIdSimilarIntensity = 1011,
    kIdSimilarSize = 1014,
    kIdPromptText = 1090,
};

constexpr UINT kTextNameTaken = 12;
constexpr UINT kTextDrawLine = 18;
constexpr UINT kTextPeak = 22;
constexpr UINT kTextValley = 23;
constexpr UINT kTextRising = 24;
constexpr UINT kTextFalling = 25;
constexpr UINT kTextPattern = 26;
constexpr UINT kTextNoSampler = 60;
constexpr UINT kTextNoName = 61;

const VtStringEntry kStrings[] = {
    {kTextNameTaken, "指定した名前は既に使用されてます。他の名前を指定して下さい。"},
    {kTextDrawLine, "画像内に線を引いて下さい。ﾊﾟﾀｰﾝ ﾃﾝﾌﾟﾚｰﾄが設定されます。"},
    {kTextPeak, "最高点"},
    {kTextValley, "低点"},
    {kTextRising, "立ち上がり点"},
    {kTextFalling, "立ち下がり点"},
    {kTextPattern, "パターン"},
    {kTextNoSampler, "パターンを設定するには、先に画像にサンプラーを描いて下さい。"},
    {kTextNoName, "名前を指定して下さい。"},
};

const vtutil::StringTable g_strings(kStrings);

using namespace vtutil::styles;

constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kOwnerDrawn = WS_VISIBLE | BS_OWNERDRAW;
constexpr DWORD kSlider = WS_VISIBLE | WS_TABSTOP | SBS_HORZ;
// UDS_AUTOBUDDY makes the control just before the spin in Z order its buddy, so in the item tables
// each edit box has to stand directly ahead of its spin. The label's spin goes without
// UDS_SETBUDDYINT because its buddy shows a letter, not a number.
constexpr DWORD kSpin = WS_VISIBLE | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
// DS_CONTROL lets the keyboard move through the page's controls as if they belonged to the dialog
// that holds it.
constexpr DWORD kPage = WS_CHILD | DS_CONTROL;

// The kIdPageArea item is an empty placeholder whose rectangle tells chooseKind where to put the
// page. Its 246 by 104 units match the size of both page templates, so the three have to change
// together.
const VtDlgItem kDetectorItems[] = {
    {-1, "BUTTON", "タイプ", kFrame, 0, 7, 4, 118, 44},
    {kIdKindDerivative, "BUTTON", "波形", kRadio | WS_GROUP, 0, 12, 16, 60, 10},
    {kIdKindPattern, "BUTTON", "パターンマッチ", kRadio, 0, 12, 30, 76, 10},
    {kIdChoose, "BUTTON", "選択", kButton, 0, 90, 22, 32, 14},
    {1066, "STATIC", "名前：", kLabel, 0, 134, 10, 28, 9},
    {kIdName, "EDIT", "", kEdit, 0, 164, 8, 88, 12},
    {1067, "STATIC", "ﾗﾍﾞﾙ", kLabel, 0, 134, 27, 28, 9},
    {kIdLabel, "EDIT", "", kEdit, 0, 164, 25, 24, 12},
    {kIdLabelSpin, UPDOWN_CLASS, "", kSpin, 0, 188, 25, 10, 12},
    {1068, "STATIC", "色", kLabel, 0, 204, 27, 12, 9},
    {kIdColour, "BUTTON", "", kOwnerDrawn | WS_TABSTOP, 0, 218, 25, 34, 12},
    {kIdPageArea, "STATIC", "", SS_LEFT, 0, 7, 52, 246, 104},
    {IDOK, "BUTTON", "OK", kDefault, 0, 148, 162, 50, 14},
    {IDCANCEL, "BUTTON", "取り消し", kButton, 0, 203, 162, 50, 14},
};
const VtDlgTemplate kDetectorTemplate = {nullptr, kDetectorDialog, "エッジディテクタ", kModal, 0, 0, 260, 182,
    kDetectorItems, vtutil::ItemCount(kDetectorItems), "MS UI Gothic", 9};

const VtDlgItem kDerivativeItems[] = {
    {kIdPreview, "BUTTON", "", kOwnerDrawn, 0, 4, 4, 104, 60},
    {1069, "STATIC", "ｵﾌｾｯﾄ", kLabel, 0, 4, 72, 24, 9},
    {kIdOffset, "SCROLLBAR", "", kSlider, 0, 29, 71, 50, 10},
    {kIdOffsetValue, "STATIC", "0", kLabel, 0, 81, 72, 12, 9},
    {1076, "STATIC", "ﾋﾟｸｾﾙ", kLabel, 0, 94, 72, 22, 9},
    {1087, "BUTTON", "位置検出の対象", kFrame, 0, 118, 2, 124, 60},
    {kIdPeak, "BUTTON", "最高点", kRadio | WS_GROUP, 0, 124, 14, 44, 10},
    {kIdValley, "BUTTON", "低点", kRadio, 0, 124, 28, 44, 10},
    {kIdRising, "BUTTON", "立ち上がり点", kRadio, 0, 170, 14, 70, 10},
    {kIdFalling, "BUTTON", "立ち下がり点", kRadio, 0, 170, 28, 70, 10},
    {kIdSensitivity, "EDIT", "", kEdit | ES_NUMBER, 0, 124, 70, 26, 12},
    {kIdSensitivitySpin, UPDOWN_CLASS, "", kSpin | UDS_SETBUDDYINT, 0, 150, 70, 10, 12},
    {kIdSensitivityLabel, "STATIC", "感度の閾値", kLabel, 0, 164, 72, 60, 9},
};
const VtDlgTemplate kDerivativeTemplate = {nullptr, kDerivativePage, "", kPage, 0, 0, 246, 104, kDerivativeItems,
    vtutil::ItemCount(kDerivativeItems), "MS UI Gothic", 9};

const VtDlgItem kPatternItems[] = {
    {-1, "STATIC", "ﾊﾟﾀｰﾝ ﾃﾝﾌﾟﾚｰﾄ：", kLabel, 0, 4, 2, 100, 9},
    {kIdPreview, "BUTTON", "", kOwnerDrawn, 0, 4, 12, 104, 52},
    {1069, "STATIC", "ｵﾌｾｯﾄ", kLabel, 0, 4, 72, 24, 9},
    {kIdOffset, "SCROLLBAR", "", kSlider, 0, 29, 71, 50, 10},
    {kIdOffsetValue, "STATIC", "0", kLabel, 0, 81, 72, 12, 9},
    {1076, "STATIC", "ﾋﾟｸｾﾙ", kLabel, 0, 94, 72, 22, 9},
    {kIdCapture, "BUTTON", "画像で設定", kButton, 0, 4, 86, 60, 14},
    {-1, "BUTTON", "Criterias:", kFrame, 0, 118, 2, 124, 54},
    {1087, "STATIC", "Shape", kLabel, 0, 124, 13, 24, 9},
    {kIdShapeSlider, "SCROLLBAR", "", kSlider, 0, 150, 12, 88, 10},
    {1012, "STATIC", "Size", kLabel, 0, 124, 25, 24, 9},
    {kIdSizeSlider, "SCROLLBAR", "", kSlider, 0, 150, 24, 88, 10},
    {kIdSimilarIntensity, "BUTTON", "Similar Average Intensity", kCheck, 0, 122, 36, 118, 9},
    {kIdSimilarSize, "BUTTON", "Similar Size", kCheck, 0, 122, 46, 118, 9},
    {-1, "BUTTON", "マッチングレベル", kFrame, 0, 118, 60, 124, 40},
    {1088, "STATIC", "弱く", kLabel, 0, 124, 73, 20, 9},
    {kIdLevel, "SCROLLBAR", "", kSlider, 0, 146, 72, 68, 10},
    {1089, "STATIC", "強い", kLabel, 0, 218, 73, 20, 9},
    {kIdLevelValue, "STATIC", "50", kLabel, 0, 172, 86, 20, 9},
};
const VtDlgTemplate kPatternTemplate = {nullptr, kPatternPage, "", kPage, 0, 0, 246, 104, kPatternItems,
    vtutil::ItemCount(kPatternItems), "MS UI Gothic", 9};

const VtDlgItem kPromptItems[] = {
    {kIdPromptText, "STATIC", "", kLabel, 0, 7, 7, 200, 20},
    {IDOK, "BUTTON", "OK", kDefault, 0, 82, 32, 50, 14},
};
const VtDlgTemplate kPromptTemplate = {nullptr, kPromptDialog, "キャリパー", kModeless, 0, 0, 214, 52, kPromptItems,
    vtutil::ItemCount(kPromptItems), "MS UI Gothic", 9};

const vtutil::DialogTemplates g_templates {
    &kDetectorTemplate, &kDerivativeTemplate, &kPatternTemplate, &kPromptTemplate};

constexpr double kPi = 3.141592654;
// Both the number of points in the starting wave and the most samples a capture keeps.
constexpr size_t kPatternLength = 50;
constexpr UINT_PTR kPromptTimer = 10;

// The buffer starts zeroed, so a control that is missing or empty gives an empty string. Text
// longer than 255 bytes is cut by GetDlgItemText.
std::string itemText(HWND dialog, int id)
{
    char buffer[256] = {};
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return buffer;
}

// The first `count` characters of a UTF-8 text (a character is never cut).
std::string firstCharacters(const std::string& text, size_t count)
{
    // `end` counts bytes and `seen` counts characters. Bytes of the form 10xxxxxx continue a
    // character, so they are taken along with the lead byte. With a count of 1, a letter of three
    // bytes gives end = 3, and a text shorter than the count comes back whole.
    size_t end = 0;
    for (size_t seen = 0; end < text.size() && seen < count; ++seen) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return text.substr(0, end);
}

// A message of the tool over `owner`, titled "キャリパー".
void tell(CaliperTask& task, HWND owner, UINT id, UINT flags)
{
    pfx::Message(task.MainWindow(), owner, ToolText(kTextCaliper), ToolText(id), flags);
}

// ---- The prompt window ----

// A modeless note that closes itself after `period` ms (0: at OK only)
// and frees itself with its window.
class Prompt {
public:
    static HWND Show(HWND owner, const std::string& words, UINT period)
    {
        auto* self = new Prompt;
        // The period has to be set before the window is made, because WM_INITDIALOG arrives inside
        // the create call and starts the timer from it.
        self->m_period = period;
        HWND window = CreateDialogIndirectParam(
            ToolModule(), &kPromptTemplate, owner, &Prompt::Proc, reinterpret_cast<LPARAM>(self));
        // Without a window no WM_DESTROY will come to free the object, so it is freed here.
        // Otherwise the window owns it, and callers may drop the returned handle.
        if (!window) {
            delete self;
            return nullptr;
        }
        SetDlgItemText(window, kIdPromptText, words.c_str());
        ShowWindow(window, SW_SHOW);
        return window;
    }

private:
    static INT_PTR CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // The owner can still be null for messages that come before WM_INITDIALOG, hence the test
        // before the period is read.
        auto* self = pfx::dialogOwner<Prompt>(window, message, lParam);
        if (message == WM_INITDIALOG) {
            if (self && self->m_period > 0)
                SetTimer(window, kPromptTimer, self->m_period, nullptr);
            return TRUE;
        }
        switch (message) {
        case WM_TIMER:
            if (wParam == kPromptTimer) {
                KillTimer(window, kPromptTimer);
                DestroyWindow(window);
            }
            return TRUE;
        case WM_COMMAND:
            // The window is modeless, so it is ended with DestroyWindow and not EndDialog.
            // IDCANCEL is taken as well because the default dialog handling turns Esc and the
            // close command into it, although the template has no such button.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
                DestroyWindow(window);
            return TRUE;
        case WM_DESTROY:
            // All ways of closing meet here. The user data is cleared before the delete so that
            // later messages, such as WM_NCDESTROY, do not find the freed object.
            KillTimer(window, kPromptTimer);
            SetWindowLongPtr(window, GWLP_USERDATA, 0);
            delete self;
            return FALSE;
        default:
            return FALSE;
        }
    }
    UINT m_period = 0;
};

// ---- The preview ----

// What a detector looks for, drawn into the preview button's item rect.
void drawPreview(const DRAWITEMSTRUCT& item, int mode, int offset, const std::vector<double>* pattern)
{
    // Two pixels are left free on each side for the sunken edge, and the picture is later copied
    // to the offset (2, 2) inside it.
    const RECT& r = item.rcItem;
    const int w = (r.right - r.left) - 4;
    const int h = (r.bottom - r.top) - 4;
    HDC dc = item.hDC;
    // The sunken edge.
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HGDIOBJ before = SelectObject(dc, shadow);
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, light);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
    // GDI does not delete a pen that is selected into a device context, so the old object goes
    // back first. The same order is kept for the pens and the bitmap further down.
    SelectObject(dc, before);
    DeleteObject(shadow);
    DeleteObject(light);
    // The curves divide by w - 1, so a width of 1 would divide by zero.
    if (w < 2 || h < 2)
        return;

    // The picture is built in a memory bitmap and copied in one step, which keeps the repaints
    // during an offset drag from flickering.
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    RECT all {0, 0, w, h};
    HBRUSH background = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FillRect(memory, &all, background);
    DeleteObject(background);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ oldPen = SelectObject(memory, pen);
    const double span = w - 1;
    const double top = h - 1;
    // The four styles are drawn as sine arcs, with y growing downwards. For w = 101 and h = 51,
    // span is 100 and top is 50. The peak starts at y = 50, reaches y = 0 at i = 50 and comes back
    // down, and the valley mirrors it. Rising and falling use a quarter wave, so they reach their
    // extreme at the right end.
    switch (mode) {
    case kPeak:
        MoveToEx(memory, 0, h, nullptr);
        for (int i = 0; i < w; ++i)
            LineTo(memory, i, static_cast<int>(top - std::sin(i * kPi / span) * top));
        break;
    case kValley:
        MoveToEx(memory, 0, 0, nullptr);
        for (int i = 0; i < w; ++i)
            LineTo(memory, i, static_cast<int>(std::sin(i * kPi / span) * top));
        break;
    case kRising:
        MoveToEx(memory, 0, h, nullptr);
        for (int i = 0; i < w; ++i)
            LineTo(memory, i, static_cast<int>(h - std::sin(i * kPi / (2 * span)) * top));
        break;
    case kFalling:
        MoveToEx(memory, 0, 0, nullptr);
        for (int i = 0; i < w; ++i)
            LineTo(memory, i, static_cast<int>(std::sin(i * kPi / (2 * span)) * top));
        break;
    default:
        // Any mode but the four styles ends up here. The pattern is drawn one pixel per sample and
        // centred: 50 values in a width of 101 start at x = (100 - 50) / 2 = 25. Values are
        // percentages, so with h = 51 a 100 lies at y = 0 and a 0 at y = 50. A missing or empty
        // pattern leaves just the red line.
        if (pattern && !pattern->empty()) {
            const int n = static_cast<int>(pattern->size());
            int x = ((w - 1) - n) / 2;
            for (int i = 0; i < n; ++i, ++x) {
                const int y = (h - 1) - static_cast<int>(top * (*pattern)[static_cast<size_t>(i)] / 100);
                if (i == 0)
                    MoveToEx(memory, x, y, nullptr);
                else
                    LineTo(memory, x, y);
            }
        }
        break;
    }
    // The offset line sits in the middle when the offset is 0 and moves one pixel per unit, so in
    // a width of 101 an offset of 10 puts it at x = 60. For a pattern, this is the same scale as
    // its samples.
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    SelectObject(memory, red);
    MoveToEx(memory, w / 2 + offset, 0, nullptr);
    LineTo(memory, w / 2 + offset, h);
    SelectObject(memory, oldPen);
    DeleteObject(pen);
    DeleteObject(red);
    BitBlt(dc, r.left + 2, r.top + 2, w, h, memory, 0, 0, SRCCOPY);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

// A colour button: a 3-D frame and its colour inside.
void drawColourButton(const DRAWITEMSTRUCT& item, COLORREF colour)
{
    const RECT& r = item.rcItem;
    HDC dc = item.hDC;
    pfx::DrawButtonEdge(dc, r, (item.itemState & ODS_SELECTED) != 0);
    RECT inside {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    HBRUSH fill = CreateSolidBrush(colour);
    FillRect(dc, &inside, fill);
    DeleteObject(fill);
}

class DetectorDialog;
class DetectorPage;

// The pages that live: the capture target the task holds is handed a line
// only while it is one of them.
std::vector<const DetectorPage*>& livePages()
{
    // The list stores addresses to compare, and it owns nothing: the constructor adds a page and
    // the destructor takes it out.
    static std::vector<const DetectorPage*> pages;
    return pages;
}

// ---- A page of the dialog ----

class DetectorPage {
public:
    DetectorPage(DetectorDialog& dialog, bool pattern)
        : m_dialog(dialog)
        , m_pattern(pattern)
    {
        livePages().push_back(this);
    }
    ~DetectorPage();
    DetectorPage(const DetectorPage&) = delete;
    DetectorPage& operator=(const DetectorPage&) = delete;

    // Makes the page's window inside `parent` and fits it to `area`. On false the object has no
    // window, and the caller drops it.
    bool Create(HWND parent, const RECT& area);
    HWND Window() const { return m_hwnd; }
    bool IsPattern() const { return m_pattern; }
    void Enable(bool on);
    // The offset slider's position.
    int Offset() const;
    // A line drawn while the page waited for one.
    void LineDrawn(CaliperTask& task, Sampler& sampler);

private:
    static INT_PTR CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void init();
    void command(int id, int code);
    void scrolled(HWND bar, int code, int thumb);
    void setSlider(int id, int low, int high, int position);
    void showOffset();
    void showSensitivityControls();
    void styleChosen(int style);
    void startCapture();
    void removeLine();
    void redrawPreview() const;
    HWND item(int id) const { return GetDlgItem(m_hwnd, id); }

    DetectorDialog& m_dialog;
    bool m_pattern;
    HWND m_hwnd = nullptr;
    // True while the code itself fills the controls. command() ignores everything during that
    // time, so the EN_CHANGE sent by SetDlgItemInt is not mistaken for the user's typing.
    bool m_initialising = false;
    // The line left on the image by the last capture: its image and
    // object (found again by id before it is touched).
    CORIMG m_lineImage = -1;
    // The overlay can lose this object without the page being told, so the pointer is compared but
    // not followed until the id lookup returns the same one.
    CkGraphObj* m_line = nullptr;
    long m_lineId = 0;
};

// ---- The dialog ----

class DetectorDialog {
public:
    // An existing detector opens with its type already fixed. A new one has to go through the
    // choose button first.
    DetectorDialog(CaliperTask& task, EdgeDetector& detector, bool isNew)
        : task(task)
        , detector(detector)
        , m_typeChosen(!isNew)
    {
    }

    INT_PTR Run(HWND owner)
    {
        return DialogBoxIndirectParam(
            ToolModule(), &kDetectorTemplate, owner, &DetectorDialog::Proc, reinterpret_cast<LPARAM>(this));
    }

    CaliperTask& task;
    EdgeDetector& detector;
    HWND hwnd = nullptr;

    bool TypeChosen() const { return m_typeChosen; }
    // The name and label proposed for a kind and style, made unique.
    void Propose(const std::string& base)
    {
        // UniqueNameAndLabel works on the detector itself, so the controls are filled from the
        // detector afterwards. The proposal replaces whatever the user had typed in the name and
        // label boxes.
        UniqueNameAndLabel(task, detector, base);
        m_settingText = true;
        SetDlgItemText(hwnd, kIdName, detector.name.c_str());
        SetDlgItemText(hwnd, kIdLabel, detector.label.c_str());
        m_label = detector.label;
        m_settingText = false;
    }
    // OK and Cancel enabled or not (while a capture waits).
    void EnableClosing(bool on)
    {
        EnableWindow(GetDlgItem(hwnd, IDOK), on ? TRUE : FALSE);
        EnableWindow(GetDlgItem(hwnd, IDCANCEL), on ? TRUE : FALSE);
    }

private:
    static INT_PTR CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = pfx::dialogOwner<DetectorDialog>(window, message, lParam);
        if (!self)
            return FALSE;
        switch (message) {
        case WM_INITDIALOG:
            // The window handle is stored first because init() and all it calls reach the controls
            // through it, while DialogBoxIndirectParam has not yet returned.
            self->hwnd = window;
            self->init();
            return TRUE;
        case WM_COMMAND:
            self->command(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header && header->idFrom == kIdLabelSpin && header->code == UDN_DELTAPOS) {
                self->spinLabel(reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
                // A nonzero result for UDN_DELTAPOS stops the spin from changing its own position.
                // The spin therefore never runs into an end of its range, and spinLabel alone
                // decides the letter from the sign of the delta.
                SetWindowLongPtr(window, DWLP_MSGRESULT, 1);
                return TRUE;
            }
            return FALSE;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item && item->CtlID == kIdColour) {
                drawColourButton(*item, self->m_colour);
                return TRUE;
            }
            return FALSE;
        }
        case WM_DESTROY:
            // The children still exist when the parent gets WM_DESTROY, so the page can take down
            // its window and its red line in an orderly way. This is the path Cancel takes; after
            // OK the pointer is already empty and the reset does nothing.
            self->m_page.reset();
            return FALSE;
        default:
            return FALSE;
        }
    }

    void init()
    {
        if (detector.kind == kNotChosen) {
            const CkSetting setting(task.MainWindow(), kSection);
            // Any stored value other than the pattern kind counts as the derivative kind, so an
            // unknown number in the settings cannot leave the detector without a kind.
            detector.kind = setting.GetInt("DetectorType", kDerivative) == kPatternMatch ? kPatternMatch : kDerivative;
        }
        SendDlgItemMessage(hwnd, kIdName, EM_LIMITTEXT, 20, 0);
        SendDlgItemMessage(hwnd, kIdLabel, EM_LIMITTEXT, 1, 0);
        m_settingText = true;
        SetDlgItemText(hwnd, kIdName, detector.name.c_str());
        SetDlgItemText(hwnd, kIdLabel, detector.label.c_str());
        m_settingText = false;
        m_label = detector.label;
        // The colour is edited in m_colour and reaches the detector in ok(), unlike the offset,
        // style and sensitivity, which the page writes at once.
        m_colour = detector.color;
        const int kind = detector.kind == kPatternMatch ? kIdKindPattern : kIdKindDerivative;
        CheckRadioButton(hwnd, kIdKindDerivative, kIdKindPattern, kind);
        // A click is imitated so that the first page is made by the same path as a later change of
        // kind. CheckRadioButton sets the mark but sends no BN_CLICKED.
        command(kind, BN_CLICKED);
    }

    void command(int id, int code)
    {
        // Nothing more once the answer is given.
        if (m_ended)
            return;
        switch (id) {
        case kIdKindDerivative:
        case kIdKindPattern:
            if (code == BN_CLICKED)
                chooseKind(id == kIdKindPattern);
            break;
        case kIdChoose:
            if (code == BN_CLICKED)
                fixType();
            break;
        case kIdLabel:
            if (code == EN_CHANGE)
                labelEdited();
            break;
        case kIdColour:
            if (code == BN_CLICKED)
                chooseColour();
            break;
        case IDOK:
            ok();
            break;
        case IDCANCEL:
            m_ended = true;
            EndDialog(hwnd, IDCANCEL);
            break;
        default:
            break;
        }
    }

    // Replaces the page with one for the chosen kind. The kind and the style or level must be in
    // the detector before Create, because the page's init() reads them while its window is being
    // made.
    void chooseKind(bool pattern)
    {
        CheckRadioButton(hwnd, kIdKindDerivative, kIdKindPattern, pattern ? kIdKindPattern : kIdKindDerivative);
        // The old page goes first, which also gives up a waiting capture and removes its line from
        // the image.
        m_page.reset();
        detector.kind = pattern ? kPatternMatch : kDerivative;
        // styleOrLevel has two meanings: a style from 0 to 3 for the derivative kind, and a match
        // level from 0 to 100 for a pattern. For a new detector it is therefore loaded afresh at
        // each change of kind and clamped, so a stored style of 7 becomes 3. An existing detector
        // keeps its own value.
        if (!m_typeChosen) {
            const CkSetting setting(task.MainWindow(), kSection);
            detector.styleOrLevel = pattern ? std::clamp(setting.GetInt("Threshold", kDefaultMatchLevel), 0, 100)
                                            : std::clamp(setting.GetInt("DerivativeStyle", kPeak), 0, 3);
        }
        const RECT area = pfx::ItemClientRect(hwnd, kIdPageArea);
        m_page = std::make_unique<DetectorPage>(*this, pattern);
        // If the window cannot be made the dialog goes on without a page, so the other methods
        // test m_page before using it.
        if (!m_page->Create(hwnd, area))
            m_page.reset();
        updateEnabling();
    }

    // Ends the choice of kind: a name and label are proposed from the kind or style, and
    // updateEnabling then locks the kind buttons and opens the rest. No code sets m_typeChosen
    // back, so the kind stays fixed until the dialog closes.
    void fixType()
    {
        static const UINT kStyleTexts[] = {kTextPeak, kTextValley, kTextRising, kTextFalling};
        const int style = detector.styleOrLevel;
        std::string base = detector.isPattern() ? ToolText(kTextPattern)
            : style >= 0 && style < 4           ? ToolText(kStyleTexts[style])
                                                : std::string(kUntitled);
        Propose(base);
        m_typeChosen = true;
        updateEnabling();
    }

    // The dialog has two phases. Until the type is fixed, the kind buttons and the choose button
    // work and the page is visible but disabled; afterwards it is the other way round. Cancel is
    // left out of both lists because it must work in either phase.
    void updateEnabling()
    {
        const BOOL chosen = m_typeChosen ? TRUE : FALSE;
        const BOOL choosing = m_typeChosen ? FALSE : TRUE;
        for (int id : {kIdKindDerivative, kIdKindPattern, kIdChoose})
            EnableWindow(GetDlgItem(hwnd, id), choosing);
        // The casts give the list one element type: IDOK is a plain int and the other ids are of
        // the unnamed enum, and a braced list in a range for cannot mix the two.
        for (int id : {int(kIdName), int(kIdLabel), int(kIdLabelSpin), int(kIdColour), int(IDOK)})
            EnableWindow(GetDlgItem(hwnd, id), chosen);
        if (m_page)
            m_page->Enable(m_typeChosen);
    }

    // A lower-case letter becomes upper case; anything but a letter beeps
    // and the text is put back.
    void labelEdited()
    {
        // Setting the text from code raises EN_CHANGE too, and without this test the correction
        // below would call itself again.
        if (m_settingText)
            return;
        std::string typed = itemText(hwnd, kIdLabel);
        // An empty box is allowed while typing, and ok() is where it is refused.
        if (typed.empty()) {
            m_label.clear();
            return;
        }
        char first = typed[0];
        if (first >= 'a' && first <= 'z')
            first = static_cast<char>(first - 'a' + 'A');
        // The first byte of a multi-byte character lies outside 'A' to 'Z' whether char is signed
        // or not, so such input is refused like a digit. With "A" accepted before, typing "5"
        // beeps and shows "A" again, while "b" becomes "B".
        if (first < 'A' || first > 'Z') {
            MessageBeep(0);
            setLabel(m_label);
            return;
        }
        const std::string letter(1, first);
        if (letter != typed)
            setLabel(letter);
        m_label = letter;
    }

    void setLabel(const std::string& label)
    {
        m_settingText = true;
        SetDlgItemText(hwnd, kIdLabel, label.c_str());
        m_settingText = false;
        m_label = label;
    }

    // Forwards (delta up to 0) or backwards, held within 'A' to 'Z'.
    void spinLabel(int delta)
    {
        // An empty label counts as 'A' before the step is taken, so the first step forwards gives
        // 'B' and the first step backwards gives 'A'.
        char letter = m_label.empty() ? 'A' : m_label[0];
        if (delta <= 0)
            letter = letter < 'Z' ? static_cast<char>(letter + 1) : 'Z';
        else
            letter = letter > 'A' ? static_cast<char>(letter - 1) : 'A';
        setLabel(std::string(1, letter));
    }

    void chooseColour()
    {
        // Static, so the user's custom colours last from one opening of the chooser to the next
        // while the program runs.
        static COLORREF custom[16] = {};
        CHOOSECOLOR choice {};
        choice.lStructSize = sizeof choice;
        choice.hwndOwner = hwnd;
        choice.rgbResult = m_colour;
        choice.lpCustColors = custom;
        choice.Flags = CC_RGBINIT | CC_FULLOPEN;
        if (!ChooseColor(&choice))
            return;
        m_colour = choice.rgbResult;
        // The button is owner-drawn, so the new colour appears when the repaint sends WM_DRAWITEM.
        InvalidateRect(GetDlgItem(hwnd, kIdColour), nullptr, TRUE);
    }

    // Both the name and the label are checked before anything is stored. A refused answer
    // therefore leaves the detector's name, label and colour and the saved settings as they were,
    // and the focus moves to the box that needs an entry.
    void ok()
    {
        const std::string name = firstCharacters(itemText(hwnd, kIdName), 20);
        const std::string label = firstCharacters(itemText(hwnd, kIdLabel), 1);
        // A name that has not changed skips the search. Otherwise it must be free among the task's
        // detectors, with this one passed along to the check.
        if (name.empty() || (name != detector.name && !IsDetectorNameFree(task, name, &detector))) {
            tell(task, hwnd, name.empty() ? kTextNoName : kTextNameTaken, MB_OK | MB_ICONEXCLAMATION);
            SetFocus(GetDlgItem(hwnd, kIdName));
            return;
        }
        if (label.empty()) {
            MessageBeep(0);
            SetFocus(GetDlgItem(hwnd, kIdLabel));
            return;
        }
        CkSetting setting(task.MainWindow(), kSection);
        setting.SetInt("DetectorType", detector.isPattern() ? kPatternMatch : kDerivative);
        setting.SetString("Label", label.c_str());
        detector.name = name;
        detector.label = label;
        detector.color = m_colour;
        // The offset is read from the slider, so this must come before the page is reset below.
        if (m_page)
            detector.offset = m_page->Offset();
        // The level and the style share one field but are saved under separate keys, so each kind
        // finds its own last value when the next detector is made.
        if (detector.isPattern())
            setting.SetInt("Threshold", detector.styleOrLevel);
        else
            setting.SetInt("DerivativeStyle", detector.styleOrLevel);
        m_page.reset();
        m_ended = true;
        EndDialog(hwnd, IDOK);
    }

    // False for a new detector until fixType() runs. It decides which controls are enabled and
    // whether chooseKind may load the stored defaults.
    bool m_typeChosen;
    bool m_ended = false;
    bool m_settingText = false;
    // The last label that was accepted, put back when the user types something that is not a
    // letter.
    std::string m_label;
    COLORREF m_colour = 0;
    std::unique_ptr<DetectorPage> m_page;
};

// ---- The page ----

DetectorPage::~DetectorPage()
{
    // The page leaves the list and gives up the capture before anything else is torn down, so a
    // line that arrives later cannot be handed to it.
    std::erase(livePages(), this);
    // The task never keeps a page that is gone as its capture target.
    if (m_dialog.task.patternCapture == this)
        m_dialog.task.patternCapture = nullptr;
    removeLine();
    if (m_hwnd && IsWindow(m_hwnd)) {
        // The user data is cleared first, so messages sent while the window is being destroyed
        // find no owner and Proc returns FALSE. IsWindow covers a window that has already gone
        // with its parent.
        SetWindowLongPtr(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
}

bool DetectorPage::Create(HWND parent, const RECT& area)
{
    const VtDlgTemplate* t = m_pattern ? &kPatternTemplate : &kDerivativeTemplate;
    m_hwnd = CreateDialogIndirectParam(ToolModule(), t, parent, &DetectorPage::Proc, reinterpret_cast<LPARAM>(this));
    if (!m_hwnd)
        return false;
    SetWindowPos(m_hwnd, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
        SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(m_hwnd, SW_SHOW);
    return true;
}

INT_PTR CALLBACK DetectorPage::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = pfx::dialogOwner<DetectorPage>(window, message, lParam);
    if (!self)
        return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        // init() needs the handle during creation, before CreateDialogIndirectParam has returned
        // it to Create.
        self->m_hwnd = window;
        self->init();
        return TRUE;
    case WM_COMMAND:
        self->command(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_HSCROLL:
        // The thumb position travels as 16 unsigned bits. The cast to short brings back the sign
        // that the offset sliders need: -10 arrives as 65526 and becomes -10 again.
        self->scrolled(reinterpret_cast<HWND>(lParam), LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
        return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item || item->CtlID != kIdPreview)
            return FALSE;
        const EdgeDetector& d = self->m_dialog.detector;
        const std::vector<double> none;
        // A pattern detector's styleOrLevel is a level and could equal a style number, so a fixed
        // 4 is passed to reach the pattern branch of drawPreview.
        drawPreview(*item, self->m_pattern ? 4 : d.styleOrLevel, d.offset,
            self->m_pattern ? (d.pattern ? &*d.pattern : &none) : nullptr);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void DetectorPage::init()
{
    m_initialising = true;
    EdgeDetector& d = m_dialog.detector;
    if (m_pattern) {
        setSlider(kIdLevel, 0, 100, std::clamp(d.styleOrLevel, 0, 100));
        SetDlgItemInt(m_hwnd, kIdLevelValue, static_cast<UINT>(std::clamp(d.styleOrLevel, 0, 100)), TRUE);
        // A detector without samples gets a starting shape so that the slider and the preview have
        // something to work on. It rises from 0 to nearly 100 at points 24 and 25 and falls back
        // to about 0 at point 49. It is stored in the detector and not merely shown.
        if (!d.pattern || d.pattern->empty()) {
            // Half a sine wave over 50 points.
            std::vector<double> wave(kPatternLength);
            for (size_t i = 0; i < wave.size(); ++i)
                wave[i] = 100 * std::sin(static_cast<double>(i) * 0.06411413579591838);
            d.pattern = std::move(wave);
        }
        // The offset of a pattern is limited to half its length either way: 50 samples allow -25
        // to 25, and 30 samples allow -15 to 15.
        const int half = static_cast<int>(d.pattern->size()) / 2;
        setSlider(kIdOffset, -half, half, std::clamp(d.offset, -half, half));
    } else {
        setSlider(kIdOffset, -50, 50, std::clamp(d.offset, -50, 50));
        // UDM_SETRANGE takes the upper limit in the low word and the lower limit in the high word,
        // so this is 0 to 100 with the up arrow counting upwards.
        SendDlgItemMessage(m_hwnd, kIdSensitivitySpin, UDM_SETRANGE, 0, MAKELONG(100, 0));
        SendDlgItemMessage(m_hwnd, kIdSensitivity, EM_LIMITTEXT, 3, 0);
        SetDlgItemInt(m_hwnd, kIdSensitivity, static_cast<UINT>(std::clamp(d.sensitivity, 0, 100)), FALSE);
        static const int kStyles[] = {kIdPeak, kIdValley, kIdRising, kIdFalling};
        // The array is indexed by the style, so a value outside 0 to 3 leaves all four buttons
        // unmarked.
        if (d.styleOrLevel >= 0 && d.styleOrLevel < 4)
            CheckRadioButton(m_hwnd, kIdPeak, kIdFalling, kStyles[d.styleOrLevel]);
        showSensitivityControls();
    }
    showOffset();
    m_initialising = false;
}

void DetectorPage::setSlider(int id, int low, int high, int position)
{
    HWND bar = item(id);
    if (!bar)
        return;
    // The range is set before the position because the scroll bar holds a position within the
    // range it has at that moment.
    SendMessage(bar, SBM_SETRANGE, static_cast<WPARAM>(low), high);
    SendMessage(bar, SBM_SETPOS, static_cast<WPARAM>(position), TRUE);
}

int DetectorPage::Offset() const
{
    HWND bar = GetDlgItem(m_hwnd, kIdOffset);
    return bar ? static_cast<int>(SendMessage(bar, SBM_GETPOS, 0, 0)) : m_dialog.detector.offset;
}

// The number comes from the slider but the preview is painted from the detector's offset, so
// callers that move the slider store the offset before calling this. The TRUE makes the value
// signed, and -5 is shown as "-5".
void DetectorPage::showOffset()
{
    SetDlgItemInt(m_hwnd, kIdOffsetValue, static_cast<UINT>(Offset()), TRUE);
    redrawPreview();
}

void DetectorPage::redrawPreview() const
{
    if (HWND preview = GetDlgItem(m_hwnd, kIdPreview))
        InvalidateRect(preview, nullptr, TRUE);
}

// The sensitivity applies to peaks and valleys, so its three controls are hidden for the other two
// styles.
void DetectorPage::showSensitivityControls()
{
    const int style = m_dialog.detector.styleOrLevel;
    const int show = style == kPeak || style == kValley ? SW_SHOW : SW_HIDE;
    for (int id : {kIdSensitivity, kIdSensitivitySpin, kIdSensitivityLabel})
        if (HWND control = item(id))
            ShowWindow(control, show);
}

void DetectorPage::Enable(bool on)
{
    HWND child = GetWindow(m_hwnd, GW_CHILD);
    for (; child; child = GetWindow(child, GW_HWNDNEXT))
        EnableWindow(child, on ? TRUE : FALSE);
}

void DetectorPage::command(int id, int code)
{
    if (m_initialising)
        return;
    EdgeDetector& d = m_dialog.detector;
    switch (id) {
    case kIdPeak:
    case kIdValley:
    case kIdRising:
    case kIdFalling:
        if (code == BN_CLICKED)
            styleChosen(id == kIdPeak ? kPeak : id == kIdValley ? kValley : id == kIdRising ? kRising : kFalling);
        break;
    case kIdSensitivity:
        if (code == EN_CHANGE) {
            BOOL ok = FALSE;
            const int value = static_cast<int>(GetDlgItemInt(m_hwnd, kIdSensitivity, &ok, TRUE));
            // An empty box is not a number. The detector then keeps its last sensitivity, and the
            // user can clear the box to type a new value.
            if (!ok)
                break;
            d.sensitivity = std::clamp(value, 0, 100);
            // A value past the range shows the limit it was held at.
            if (d.sensitivity != value) {
                // Writing the limit back raises EN_CHANGE again, so the flag is set around it.
                // Typing 250 stores 100 and shows 100.
                m_initialising = true;
                SetDlgItemInt(m_hwnd, kIdSensitivity, static_cast<UINT>(d.sensitivity), FALSE);
                m_initialising = false;
            }
        }
        break;
    case kIdCapture:
        if (code == BN_CLICKED)
            startCapture();
        break;
    default:
        break;
    }
}

void DetectorPage::styleChosen(int style)
{
    static const int kStyles[] = {kIdPeak, kIdValley, kIdRising, kIdFalling};
    static const UINT kTexts[] = {kTextPeak, kTextValley, kTextRising, kTextFalling};
    CheckRadioButton(m_hwnd, kIdPeak, kIdFalling, kStyles[style]);
    m_dialog.detector.styleOrLevel = style;
    // A change of style proposes a fresh name and label for the new style, replacing the ones in
    // the dialog.
    m_dialog.Propose(ToolText(kTexts[style]));
    showSensitivityControls();
    redrawPreview();
}

void DetectorPage::scrolled(HWND bar, int code, int thumb)
{
    // SB_ENDSCROLL reports that the user let go and brings no movement. A null bar means the
    // message is not from a scroll bar control.
    if (!bar || code == SB_ENDSCROLL)
        return;
    int low = 0, high = 0;
    SendMessage(bar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    int position = static_cast<int>(SendMessage(bar, SBM_GETPOS, 0, 0));
    // A page is 10; the ends are the range's.  Other codes leave it.
    vtsysScrollTarget(code, position, 10, thumb, low, high, TRUE, &position);
    position = std::clamp(position, low, high);
    SendMessage(bar, SBM_SETPOS, static_cast<WPARAM>(position), TRUE);
    EdgeDetector& d = m_dialog.detector;
    if (bar == item(kIdOffset)) {
        // The offset is stored before showOffset so that the repaint draws the red line in its new
        // place.
        d.offset = position;
        showOffset();
    } else if (bar == item(kIdLevel)) {
        d.styleOrLevel = position;
        SetDlgItemInt(m_hwnd, kIdLevelValue, static_cast<UINT>(position), TRUE);
    }
}

void DetectorPage::removeLine()
{
    CkGraphObj* line = m_line;
    // The pointer is forgotten first, so whichever way the method ends, the line is not removed
    // twice.
    m_line = nullptr;
    if (!line)
        return;
    // Only while the image and its overlay still hold the line.
    CaliperImageState* state = m_dialog.task.stateOf(m_lineImage, false);
    CkGraphOverlay* overlay = state ? state->overlay : nullptr;
    if (!overlay || overlay->GetObjectA(m_lineId) != line)
        return;
    line->ModifyStyle(GOS_NOTIFY, 0);
    overlay->RemoveObj(line);
}

void DetectorPage::startCapture()
{
    CaliperTask& task = m_dialog.task;
    // The task has room for one capture target, so a second request is ignored while one is
    // waiting.
    if (task.patternCapture)
        return;
    CaliperImageState* state = task.activeState(false);
    CkGraphOverlay* overlay = state ? state->overlay : nullptr;
    if (!overlay) {
        tell(task, m_dialog.hwnd, kTextNoSampler, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The line of the last capture goes before a new one is drawn, so a page leaves at most one on
    // the image.
    removeLine();
    task.patternCapture = this;
    overlay->SetTool(RUNTIME_CLASS(CkGraphObjLine), kToolLine);
    Prompt::Show(m_dialog.hwnd, ToolText(kTextDrawLine), 3000);
    // The page and the closing buttons stay disabled until LineDrawn enables them again. The
    // prompt closes itself after three seconds or at OK, and the capture goes on waiting without
    // it.
    Enable(false);
    m_dialog.EnableClosing(false);
}

// Turns the drawn line into the detector's pattern: it keeps the line to remove it later, reads
// the pixel profile along it, takes the middle part as percentages of the profile's range, and
// centres the offset. Each way out calls resume(), since startCapture left the page and the
// closing buttons disabled.
void DetectorPage::LineDrawn(CaliperTask& task, Sampler& sampler)
{
    CaliperImageState* state = sampler.state;
    CkGraphOverlay* overlay = state ? state->overlay : nullptr;
    const auto resume = [&] {
        Enable(true);
        m_dialog.EnableClosing(true);
    };
    if (!overlay || !sampler.outline) {
        resume();
        return;
    }
    // The pointer, id and image are kept together because removeLine needs all three to find the
    // line again.
    m_line = sampler.outline;
    m_lineId = m_line->GetID();
    m_lineImage = state->image;
    overlay->SetToolSelection();
    m_line->ModifyStyle(GOS_HITTEST, GOS_LABELHIDDEN);
    m_line->SetPenColor(RGB(255, 0, 0));

    std::vector<PointF> vertices;
    for (const PointI& p : VerticesOf(sampler))
        vertices.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    CaliperTaskData settings;
    // The task's settings are copied and applyICal is changed in the copy, so the task itself
    // stays as it was.
    static_cast<CaliperSettings&>(settings) = task;
    settings.applyICal = 1;
    std::vector<double> values;
    // If no path can be built, `values` stays empty. The pattern is then empty too, the slider's
    // range shrinks to 0, and the preview shows just the red line.
    if (BuildPath(sampler, vertices, false)) {
        const PixelView pixels(state->image);
        ReadProfile(sampler, pixels.view, settings);
        const size_t count = std::min(static_cast<size_t>(std::max(sampler.count, 0)), sampler.profile.size());
        // The samples come from the middle of the line. A profile of 200 gives start = 75 and uses
        // samples 75 to 124, with a beep because the rest is dropped. A profile of 30 gives -10,
        // which becomes 0, and all 30 are used.
        int start = (static_cast<int>(count) - static_cast<int>(kPatternLength)) / 2;
        if (start < 1)
            start = 0;
        if (count > kPatternLength)
            MessageBeep(0);
        const double low = sampler.profileRange[0];
        const double span = sampler.profileRange[1] - low;
        for (size_t i = static_cast<size_t>(start); i < count && values.size() < kPatternLength; ++i)
            values.push_back(span != 0 ? (sampler.profile[i] - low) * 100 / span : 0.0);
    }
    EdgeDetector& d = m_dialog.detector;
    d.pattern = std::move(values);
    // The old offset belonged to the old pattern and might lie outside the new range, so it starts
    // again from the centre.
    d.offset = 0;
    const int half = static_cast<int>(d.pattern->size()) / 2;
    setSlider(kIdOffset, -half, half, 0);
    showOffset();
    resume();
}

} // namespace

INT_PTR ShowDetectorDialog(CaliperTask& task, HWND owner, EdgeDetector& edited, bool isNew)
{
    DetectorDialog dialog(task, edited, isNew);
    // DialogBoxIndirectParam returns -1 when the dialog cannot be made. That becomes IDCANCEL as
    // well, so the caller has two answers to handle. The detector may have been changed by either
    // answer, since the page writes to it directly.
    const INT_PTR answer = dialog.Run(owner);
    return answer == IDOK ? IDOK : IDCANCEL;
}

void PatternLineDrawn(CaliperTask& task, Sampler& sampler)
{
    // Only a page sets the capture target, and it clears it when it goes.
    auto* page = static_cast<DetectorPage*>(task.patternCapture);
    // The target is cleared before the page is called, so each capture takes one line and the page
    // can start another afterwards.
    task.patternCapture = nullptr;
    if (page && std::find(livePages().begin(), livePages().end(), page) != livePages().end())
        page->LineDrawn(task, sampler);
}

} // namespace clpr
