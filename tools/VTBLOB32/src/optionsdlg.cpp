// The counting options dialog (103) with its sample area, and the opening
// of it from the main window, which decides what is drawn and recorded
// afterwards.
#include "blob.h"
#include "kspfx/export.h"

#include "ksedit.h"
#include "vtutil/errors.h"
#include "vtutil/placement.h"
#include "vtutil/settings.h"

#include <vtsys/commdlg.h>
#include <vtsys/winbase.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace blob {

namespace {

enum : int {
    kDialogId = 103,
    kConvex = 501,
    kLabelModeList = 1013,
    kOutlineList = 1015,
    kBorderList = 1019,
    kFillHoles = 1020,
    kPreFilter = 1021,
    kLabelColourList = 1022,
    kChooseColour = 1023,
    kConnect4 = 3040,
    kConnect8 = 3041,
    kSmoothing = 3108,
    kRangeList = 3109,
    kSample = 3110,
    kDarkSample = 3112,
};

constexpr const char* kPlacementKey = "CntOptWinPos";
constexpr const char* kSampleClass = "VtBlbOptionSample";
constexpr const char* kColourSection = "Segmentation";
constexpr const char* kColourValue = "CustColors";

const VtStringEntry kStrings[] = {
    {20176, "除外しない"},
    {20177, "全ての境界"},
    {20178, "左右の境界"},
    {20179, "上下の境界"},
    {20180, "上または左の境界"},
    {20181, "上または右の境界"},
    {20182, "下または左の境界"},
    {20183, "下または右の境界"},
    {20255, "なし"},
    {20256, "輪郭"},
    {20257, "輪郭と穴の輪郭"},
    {20258, "塗りつぶし"},
    {20259, "等価楕円"},
    {20260, "クラス色 (輪郭)"},
    {20261, "クラス色 (塗りつぶし)"},
    {20262, "点"},
    {20263, "赤"},
    {20264, "緑"},
    {20265, "青"},
    {20266, "黄"},
    {20267, "シアン"},
    {20268, "マゼンタ"},
    {20269, "白"},
    {20270, "黒"},
    {20271, "えび茶"},
    {20272, "茶"},
    {20273, "なし"},
    {20274, "オブジェクト番号"},
    {20275, "クラス"},
    {20276, "測定値"},
};

// Border entries in the order the list offers them: the text and the code.
struct BorderEntry {
    UINT text;
    LONG code;
};
const BorderEntry kBorders[]
    = {{20176, 0}, {20177, 1}, {20178, 2}, {20179, 4}, {20181, 16}, {20180, 8}, {20183, 64}, {20182, 32}};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kCombo = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kLabel = kChild | SS_LEFT;

const VtDlgItem kItems[] = {
    {kConnect4, "BUTTON", "4 連結", kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 14, 18, 56, 10},
    {kConnect8, "BUTTON", "8 連結", kChild | BS_AUTORADIOBUTTON, 0, 76, 18, 56, 10},
    {kSmoothing, KSEDIT_CLASS, "スムージング", kChild | WS_TABSTOP | WS_GROUP | KSES_CAPTION(4), 0, 14, 34, 122, 13},
    {kPreFilter, "BUTTON", "最小面積より小さいものを除外", kCheck, 0, 14, 54, 126, 10},
    {kFillHoles, "BUTTON", "穴を埋める", kCheck, 0, 14, 68, 126, 10},
    {kConvex, "BUTTON", "凸包にする", kCheck, 0, 14, 82, 126, 10},
    {-1, "STATIC", "境界上を除外:", kLabel, 0, 14, 100, 122, 8},
    {kBorderList, "COMBOBOX", "", kCombo, 0, 14, 112, 122, 120},
    {-1, "STATIC", "輪郭:", kLabel, 0, 158, 20, 44, 8},
    {kOutlineList, "COMBOBOX", "", kCombo, 0, 204, 18, 86, 120},
    {-1, "STATIC", "ラベル:", kLabel, 0, 158, 38, 44, 8},
    {kLabelModeList, "COMBOBOX", "", kCombo, 0, 204, 36, 86, 80},
    {-1, "STATIC", "ラベルの色:", kLabel, 0, 158, 56, 44, 8},
    {kLabelColourList, "COMBOBOX", "", kCombo, 0, 204, 54, 86, 120},
    {-1, "STATIC", "範囲:", kLabel, 0, 158, 80, 44, 8},
    {kRangeList, "COMBOBOX", "", kCombo, 0, 204, 78, 86, 120},
    {kChooseColour, "BUTTON", "範囲の色...", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 204, 96, 86, 14},
    {kSample, kSampleClass, "", kChild, 0, 306, 8, 96, 84},
    {kDarkSample, "BUTTON", "暗い背景", kCheck, 0, 306, 96, 96, 10},
    {IDOK, "BUTTON", "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 306, 110, 96, 14},
    {IDCANCEL, "BUTTON", "キャンセル", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 306, 126, 96, 14},
    // Last, so that the frames lie under the controls they hold.
    {-1, "BUTTON", "オブジェクトの検出", kChild | BS_GROUPBOX, 0, 6, 4, 138, 136},
    {-1, "BUTTON", "表示", kChild | BS_GROUPBOX, 0, 150, 4, 148, 136},
};

const VtDlgTemplate kTemplate
    = {nullptr, kDialogId, "カウント/サイズ オプション", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 410,
        146, kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

// The values the dialog edits, as they were when it opened: Cancel puts
// them back and OK records those that differ.
struct Kept {
    LONG labelMode = 0;
    LONG labelMeasurement = 0;
    LONG labelColor = 0;
    LONG outlineMode = 0;
    LONG cleanBorder = 0;
    LONG smoothing = 0;
    LONG fillHoles = 0;
    LONG minArea = 0;
    LONG convexHull = 0;
    LONG connect8 = 0;
    uint8_t colours[kRanges][3] {};
};

Kept keep(const CountState& d)
{
    Kept k;
    k.labelMode = d.labelMode;
    k.labelMeasurement = d.labelMeasurement;
    k.labelColor = d.labelColor;
    k.outlineMode = d.outlineMode;
    k.cleanBorder = d.cleanBorder;
    k.smoothing = d.smoothing;
    k.fillHoles = d.fillHoles;
    k.minArea = d.minArea;
    k.convexHull = d.convexHull;
    k.connect8 = d.connect8;
    for (int i = 0; i < kRanges; ++i)
        std::memcpy(k.colours[i], d.ranges[i].colour, 3);
    return k;
}

void restore(CountState& d, const Kept& k)
{
    d.labelMode = k.labelMode;
    d.labelMeasurement = k.labelMeasurement;
    d.labelColor = k.labelColor;
    d.outlineMode = k.outlineMode;
    d.cleanBorder = k.cleanBorder;
    d.smoothing = k.smoothing;
    d.fillHoles = k.fillHoles;
    d.minArea = k.minArea;
    d.convexHull = k.convexHull;
    d.connect8 = k.connect8;
    for (int i = 0; i < kRanges; ++i)
        std::memcpy(d.ranges[i].colour, k.colours[i], 3);
}

struct OptionsState {
    Kept kept; // the settings as the dialog found them, for Cancel
    // The sample shows objects on a dark background (bright objects) or on
    // a light one; kept for the tool while it is loaded.
    bool darkSample = false;
};

OptionsState& options()
{
    return tool().optionsPart.as<OptionsState>();
}

HINSTANCE ownModule()
{
    return vtsysModuleFromAddress(static_cast<const void*>(kStrings));
}

// ---- The sample area -----------------------------------------------------------------

LONG checkedAsFlag(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
}

int selectedRange(HWND dialog)
{
    const LRESULT sel = SendDlgItemMessage(dialog, kRangeList, CB_GETCURSEL, 0, 0);
    const LONG count = defaults().rangeCount;
    if (sel < 0 || sel >= count || sel >= kRanges)
        return 0;
    return static_cast<int>(sel);
}

// Whether border code `code` removes objects touching the border: 0 top,
// 1 right, 2 bottom, 3 left.
bool removesBorder(LONG code, int side)
{
    static const LONG kSideBits[4] = {1 | 4 | 8 | 16, 1 | 2 | 16 | 64, 1 | 4 | 32 | 64, 1 | 2 | 8 | 32};
    return (code & kSideBits[side]) != 0;
}

// Places the samples on a 16 x 16 grid over the area inside the frame.
class SampleGrid {
public:
    explicit SampleGrid(const RECT& inner)
        : m_inner(inner)
    {
    }
    int x(double cell) const { return m_inner.left + static_cast<int>(std::lround(cell * width() / 16.0)); }
    int y(double cell) const { return m_inner.top + static_cast<int>(std::lround(cell * height() / 16.0)); }
    RECT box(double left, double top, double right, double bottom) const
    {
        return RECT {x(left), y(top), x(right), y(bottom)};
    }

private:
    int width() const { return m_inner.right - m_inner.left; }
    int height() const { return m_inner.bottom - m_inner.top; }
    RECT m_inner;
};

struct Circle {
    double cx, cy, r;
};

class SamplePainter {
public:
    SamplePainter(HDC dc, const RECT& inner, const CountState& d, int range, COLORREF background)
        : m_dc(dc)
        , m_grid(inner)
        , m_d(d)
        , m_colour(rangeColour(d.ranges[range]))
        , m_range(range)
    {
        m_pen = CreatePen(PS_SOLID, 1, m_colour);
        m_brush = CreateSolidBrush(m_colour);
        m_backBrush = CreateSolidBrush(background);
        m_backPen = CreatePen(PS_SOLID, 1, background);
    }
    ~SamplePainter()
    {
        DeleteObject(m_pen);
        DeleteObject(m_brush);
        DeleteObject(m_backBrush);
        DeleteObject(m_backPen);
    }
    SamplePainter(const SamplePainter&) = delete;
    SamplePainter& operator=(const SamplePainter&) = delete;

    void paint(HFONT font)
    {
        pair();
        roundedObject();
        borderObjects();
        labels(font);
    }

private:
    bool filled() const { return m_d.outlineMode == 3 || m_d.outlineMode == 6; }
    bool holeOutlines() const { return m_d.outlineMode == 2 || m_d.outlineMode == 5; }
    bool outlined() const { return m_d.outlineMode == 1 || holeOutlines(); }

    void useShape(bool fill)
    {
        SelectObject(m_dc, m_pen);
        SelectObject(m_dc, fill ? static_cast<HGDIOBJ>(m_brush) : GetStockObject(NULL_BRUSH));
    }

    RECT circleBox(const Circle& c) const { return m_grid.box(c.cx - c.r, c.cy - c.r, c.cx + c.r, c.cy + c.r); }

    void ellipse(const RECT& r) { Ellipse(m_dc, r.left, r.top, r.right, r.bottom); }

    void cross(double cx, double cy)
    {
        const int x = m_grid.x(cx), y = m_grid.y(cy);
        SelectObject(m_dc, m_pen);
        MoveToEx(m_dc, x - 2, y, nullptr);
        LineTo(m_dc, x + 3, y);
        MoveToEx(m_dc, x, y - 2, nullptr);
        LineTo(m_dc, x, y + 3);
    }

    // A hole: punched out of a filled object, outlined in the modes that
    // outline holes; nothing once holes are filled.
    void hole(const RECT& r)
    {
        if (m_d.fillHoles)
            return;
        if (filled()) {
            SelectObject(m_dc, m_backPen);
            SelectObject(m_dc, m_backBrush);
            ellipse(r);
        } else if (holeOutlines()) {
            useShape(false);
            ellipse(r);
        }
    }

    // Two round objects that touch, each with a hole; the convex hull joins
    // them into one.
    void pair()
    {
        const Circle left {4.6, 5.0, 2.2}, right {8.2, 5.0, 2.2};
        const RECT hull = m_grid.box(left.cx - left.r, left.cy - left.r, right.cx + right.r, right.cy + right.r);
        const int diameter = m_grid.y(2 * left.r) - m_grid.y(0);
        switch (m_d.outlineMode) {
        case 0:
            return;
        case 4:
            useShape(false);
            ellipse(m_grid.box(2.6, 2.9, 10.2, 7.1));
            return;
        case 7:
            if (m_d.convexHull) {
                cross((left.cx + right.cx) / 2, left.cy);
            } else {
                cross(left.cx, left.cy);
                cross(right.cx, right.cy);
            }
            return;
        default:
            break;
        }
        if (m_d.convexHull) {
            useShape(filled());
            RoundRect(m_dc, hull.left, hull.top, hull.right, hull.bottom, diameter, diameter);
            return;
        }
        if (filled()) {
            useShape(true);
            ellipse(circleBox(left));
            ellipse(circleBox(right));
        } else if (outlined()) {
            // The outer outline of the pair: each circle's arc outside the other.
            const double xm = (left.cx + right.cx) / 2;
            const double half = (right.cx - left.cx) / 2;
            const double dy = std::sqrt(left.r * left.r - half * half);
            const int ux = m_grid.x(xm), uy = m_grid.y(left.cy - dy), ly = m_grid.y(left.cy + dy);
            useShape(false);
            const RECT a = circleBox(left), b = circleBox(right);
            Arc(m_dc, a.left, a.top, a.right, a.bottom, ux, uy, ux, ly);
            Arc(m_dc, b.left, b.top, b.right, b.bottom, ux, ly, ux, uy);
        }
        const Circle holes[2] = {{left.cx - 0.6, left.cy - 0.6, 0.7}, {right.cx + 0.6, right.cy - 0.6, 0.7}};
        for (const Circle& h : holes)
            hole(circleBox(h));
    }

    // A rounded rectangle with a hole, drawn as the pair is.
    void roundedObject()
    {
        const RECT r = m_grid.box(3.0, 10.0, 10.5, 13.5);
        const int corner = m_grid.x(2.5) - m_grid.x(0);
        switch (m_d.outlineMode) {
        case 0:
            return;
        case 4:
            useShape(false);
            ellipse(m_grid.box(2.6, 10.2, 10.9, 13.3));
            return;
        case 7:
            cross(6.75, 11.75);
            return;
        default:
            break;
        }
        useShape(filled());
        RoundRect(m_dc, r.left, r.top, r.right, r.bottom, corner, corner);
        if (!m_d.convexHull)
            hole(m_grid.box(7.6, 11.0, 9.4, 12.5));
    }

    // One object on each border of the area; those the border code removes
    // are drawn without fill.
    void borderObjects()
    {
        const RECT boxes[4] = {
            m_grid.box(11.0, -1.0, 14.5, 1.8),  // top
            m_grid.box(14.2, 7.0, 17.0, 10.0),  // right
            m_grid.box(11.5, 14.2, 15.0, 17.0), // bottom
            m_grid.box(-1.0, 7.5, 1.8, 10.5),   // left
        };
        const int corner = m_grid.x(1.5) - m_grid.x(0);
        for (int side = 0; side < 4; ++side) {
            useShape(!removesBorder(m_d.cleanBorder, side));
            const RECT& r = boxes[side];
            RoundRect(m_dc, r.left, r.top, r.right, r.bottom, corner, corner);
        }
    }

    void label(double cx, double cy, int number)
    {
        char text[24];
        if (m_d.labelMode == 3)
            std::snprintf(text, sizeof text, "%d.0", number);
        else
            std::snprintf(text, sizeof text, "%d", number);
        RECT r = m_grid.box(cx - 3, cy - 1, cx + 3, cy + 1);
        DrawText(m_dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    }

    void labels(HFONT font)
    {
        if (m_d.labelMode < 1 || m_d.labelMode > 3)
            return;
        HGDIOBJ oldFont = font ? SelectObject(m_dc, font) : nullptr;
        SetBkMode(m_dc, TRANSPARENT);
        SetTextColor(m_dc, labelColour(m_d.labelColor));
        const bool numbered = m_d.labelMode == 1;
        const int rangeNumber = m_range + 1;
        label(4.6, 5.9, numbered ? 1 : rangeNumber);
        label(5.5, 11.75, numbered ? 2 : rangeNumber);
        if (m_d.cleanBorder == 0)
            label(12.75, 0.9, numbered ? 3 : rangeNumber);
        if (!m_d.fillHoles && !m_d.convexHull)
            label(8.2, 5.9, numbered ? 4 : rangeNumber);
        if (oldFont)
            SelectObject(m_dc, oldFont);
    }

    HDC m_dc;
    SampleGrid m_grid;
    const CountState& m_d;
    COLORREF m_colour;
    int m_range;
    HPEN m_pen = nullptr;
    HBRUSH m_brush = nullptr;
    HBRUSH m_backBrush = nullptr;
    HPEN m_backPen = nullptr;
};

void paintSample(HWND sample, HDC dc)
{
    RECT client;
    GetClientRect(sample, &client);
    HWND dialog = GetParent(sample);
    HBRUSH frame = CreateSolidBrush(RGB(128, 128, 128));
    FillRect(dc, &client, frame);
    DeleteObject(frame);
    RECT inner {client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    if (inner.right <= inner.left || inner.bottom <= inner.top)
        return;
    const COLORREF background = options().darkSample ? RGB(64, 64, 64) : RGB(224, 224, 224);
    HBRUSH back = CreateSolidBrush(background);
    FillRect(dc, &inner, back);
    DeleteObject(back);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
    HFONT font = dialog ? reinterpret_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0)) : nullptr;
    SamplePainter painter(dc, inner, defaults(), dialog ? selectedRange(dialog) : 0, background);
    painter.paint(font);
    RestoreDC(dc, saved);
}

LRESULT CALLBACK sampleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (dc)
            paintSample(hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void repaintSample(HWND dialog)
{
    if (HWND sample = GetDlgItem(dialog, kSample))
        InvalidateRect(sample, nullptr, FALSE);
}

// The template, the texts and the sample's class live as long as the module.
class Registration {
public:
    Registration()
    {
        vtsysRegisterStringTable(kStrings, kStrings, sizeof kStrings / sizeof kStrings[0]);
        vtsysRegisterDialogTemplate(ownModule(), &kTemplate);
        WNDCLASS existing {};
        // A class left by an earlier load of this module has its procedure in
        // code that is gone: it is replaced.
        if (GetClassInfo(nullptr, kSampleClass, &existing) && existing.lpfnWndProc != sampleProc)
            UnregisterClass(kSampleClass, nullptr);
        WNDCLASS wc {};
        wc.lpfnWndProc = sampleProc;
        wc.hInstance = ownModule();
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kSampleClass;
        m_class = RegisterClass(&wc) != 0;
    }
    ~Registration()
    {
        if (m_class)
            UnregisterClass(kSampleClass, nullptr);
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    bool m_class = false;
};

const Registration g_registration;

// ---- The dialog ------------------------------------------------------------------------

void fillList(HWND dialog, int id, UINT firstText, int count, LONG selected)
{
    HWND list = GetDlgItem(dialog, id);
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; ++i)
        SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text(firstText + static_cast<UINT>(i)).c_str()));
    SendMessage(list, CB_SETCURSEL, selected >= 0 && selected < count ? static_cast<WPARAM>(selected) : 0, 0);
    AdjustComboBoxSize(list);
}

void initDialog(HWND dialog)
{
    CountState& d = defaults();
    options().kept = keep(d);
    if (HWND main = tool().mainWindow)
        EnableWindow(main, FALSE);
    LoadKSEdit();
    const double low = 0.0, high = 100.0, value = static_cast<double>(d.smoothing);
    SendDlgItemMessage(dialog, kSmoothing, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&low));
    SendDlgItemMessage(dialog, kSmoothing, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&high));
    SendDlgItemMessage(dialog, kSmoothing, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
    CheckDlgButton(dialog, kPreFilter, d.minArea ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kFillHoles, d.fillHoles ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kConvex, d.convexHull ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(dialog, kConnect4, kConnect8, d.connect8 ? kConnect8 : kConnect4);
    CheckDlgButton(dialog, kDarkSample, options().darkSample ? BST_CHECKED : BST_UNCHECKED);

    // A border code that is none of the entries (a settings file may hold
    // one) shows the first entry and stays until an entry is picked.
    HWND borders = GetDlgItem(dialog, kBorderList);
    SendMessage(borders, CB_RESETCONTENT, 0, 0);
    int borderEntry = 0;
    for (int i = 0; i < static_cast<int>(sizeof kBorders / sizeof kBorders[0]); ++i) {
        SendMessage(borders, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text(kBorders[i].text).c_str()));
        if (kBorders[i].code == d.cleanBorder)
            borderEntry = i;
    }
    SendMessage(borders, CB_SETCURSEL, static_cast<WPARAM>(borderEntry), 0);
    AdjustComboBoxSize(borders);
    fillList(dialog, kOutlineList, 20255, 8, d.outlineMode);
    fillList(dialog, kLabelModeList, 20273, 4, d.labelMode);
    fillList(dialog, kLabelColourList, 20263, kLabelColours, d.labelColor);

    if (d.rangeCount <= 0)
        d.rangeCount = 1;
    if (d.rangeCount > kRanges)
        d.rangeCount = kRanges;
    HWND ranges = GetDlgItem(dialog, kRangeList);
    SendMessage(ranges, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < d.rangeCount; ++i) {
        // The name is a fixed field of the record: it may fill it with no
        // terminator.
        const RangeRecord& r = d.ranges[i];
        std::string name(r.name, strnlen(r.name, sizeof r.name));
        if (name.empty())
            name = text(20094) + " " + std::to_string(i + 1);
        SendMessage(ranges, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    SendMessage(ranges, CB_SETCURSEL, 0, 0);
    AdjustComboBoxSize(ranges);

    RestoreWindowPlacement(dialog, tool().app, kSettingsSection, kPlacementKey);
}

// The custom colours of the colour dialog, shared with the segmentation
// tool: 16 colours of four bytes (red, green, blue, 0).
void readCustomColours(COLORREF (&custom)[16])
{
    uint8_t white[64];
    for (int i = 0; i < 16; ++i) {
        white[4 * i] = white[4 * i + 1] = white[4 * i + 2] = 0xFF;
        white[4 * i + 3] = 0;
    }
    uint8_t bytes[64];
    std::memcpy(bytes, white, sizeof bytes);
    if (HKEY key = OpenRootKey(tool().app, 1, KEY_READ)) {
        // A shorter value leaves the rest white; a longer one is cut.
        GetRegistryBinary(kColourSection, kColourValue, bytes, sizeof bytes, white, sizeof white, key);
        CloseRootKey(key);
    }
    for (int i = 0; i < 16; ++i)
        custom[i] = RGB(bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2]);
}

void writeCustomColours(const COLORREF (&custom)[16])
{
    uint8_t bytes[64];
    for (int i = 0; i < 16; ++i) {
        bytes[4 * i] = GetRValue(custom[i]);
        bytes[4 * i + 1] = GetGValue(custom[i]);
        bytes[4 * i + 2] = GetBValue(custom[i]);
        bytes[4 * i + 3] = 0;
    }
    if (HKEY key = OpenRootKey(tool().app, 1, KEY_WRITE)) {
        SetRegistryBinary(kColourSection, kColourValue, bytes, sizeof bytes, key);
        CloseRootKey(key);
    }
}

void chooseRangeColour(HWND dialog)
{
    const int range = selectedRange(dialog);
    COLORREF custom[16];
    readCustomColours(custom);
    CHOOSECOLOR cc {};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = dialog;
    cc.rgbResult = rangeColour(defaults().ranges[range]);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!ChooseColor(&cc) || !IsWindow(dialog))
        return;
    setRangeColour(defaults().ranges[range], cc.rgbResult);
    writeCustomColours(custom);
    repaintSample(dialog);
}

void recordChanges()
{
    const CountState& d = defaults();
    const Kept& k = options().kept;
    struct Change {
        const char* name;
        LONG was, now;
    };
    const Change changes[] = {
        {"LABELCOLOR", k.labelColor, d.labelColor},
        {"LABELMODE", k.labelMode, d.labelMode},
        {"OUTLINEMODE", k.outlineMode, d.outlineMode},
        {"SMOOTHING", k.smoothing, d.smoothing},
        {"CLEANBORDER", k.cleanBorder, d.cleanBorder},
        {"FILLHOLES", k.fillHoles, d.fillHoles},
        {"CONVEX", k.convexHull, d.convexHull},
        {"MINAREA", k.minArea, d.minArea},
        {"8CONNECT", k.connect8, d.connect8},
    };
    char line[96];
    for (const Change& c : changes) {
        if (c.was == c.now)
            continue;
        std::snprintf(line, sizeof line, "VtBlbSetAttr(BLOB_%s,%ld)", c.name, static_cast<long>(c.now));
        record(line);
    }
    if (d.labelMode == 3 && d.labelMeasurement != k.labelMeasurement) {
        std::snprintf(line, sizeof line, "VtBlbSetAttr(BLOB_LABELMEAS,%ld)", static_cast<long>(d.labelMeasurement));
        record(line);
    }
}

void listChanged(HWND dialog, int id)
{
    const LRESULT sel = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
    if (sel < 0)
        return;
    CountState& d = defaults();
    switch (id) {
    case kOutlineList:
        d.outlineMode = static_cast<LONG>(sel);
        break;
    case kLabelModeList:
        d.labelMode = static_cast<LONG>(sel);
        if (sel == 3) {
            const int chosen = ChooseLabelMeasurement(dialog);
            if (chosen >= 0 && chosen < kMeas)
                d.labelMeasurement = chosen;
        }
        break;
    case kBorderList:
        if (sel < static_cast<LRESULT>(sizeof kBorders / sizeof kBorders[0]))
            d.cleanBorder = kBorders[sel].code;
        break;
    case kLabelColourList:
        d.labelColor = static_cast<LONG>(sel);
        break;
    default:
        break;
    }
    if (IsWindow(dialog))
        repaintSample(dialog);
}

void onCommand(HWND dialog, int id, int code)
{
    CountState& d = defaults();
    switch (id) {
    case kConnect4:
    case kConnect8:
        if (code == BN_CLICKED)
            d.connect8 = checkedAsFlag(dialog, kConnect8);
        return;
    case kPreFilter:
        if (code == BN_CLICKED)
            d.minArea = checkedAsFlag(dialog, kPreFilter);
        return;
    case kFillHoles:
    case kConvex:
        if (code == BN_CLICKED) {
            (id == kFillHoles ? d.fillHoles : d.convexHull) = checkedAsFlag(dialog, id);
            repaintSample(dialog);
        }
        return;
    case kDarkSample:
        if (code == BN_CLICKED) {
            options().darkSample = checkedAsFlag(dialog, kDarkSample) != 0;
            repaintSample(dialog);
        }
        return;
    case kSmoothing:
        if (code == KSN_SPINRELEASED || code == KSN_EDITEND) {
            double value = 0.0;
            SendDlgItemMessage(dialog, kSmoothing, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&value));
            if (std::isfinite(value))
                d.smoothing = static_cast<LONG>(std::trunc(value < 0.0 ? 0.0 : value > 100.0 ? 100.0 : value));
        }
        return;
    case kOutlineList:
    case kLabelModeList:
    case kBorderList:
    case kLabelColourList:
        if (code == CBN_SELCHANGE)
            listChanged(dialog, id);
        return;
    case kRangeList:
        if (code == CBN_SELCHANGE)
            repaintSample(dialog);
        return;
    case kChooseColour:
        if (code == BN_CLICKED)
            chooseRangeColour(dialog);
        return;
    case IDOK:
        recordChanges();
        EndDialog(dialog, 1);
        return;
    case IDCANCEL:
        restore(d, options().kept);
        EndDialog(dialog, 0);
        return;
    default:
        return;
    }
}

INT_PTR optionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        initDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        onCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        restore(defaults(), options().kept);
        EndDialog(dialog, 0);
        return TRUE;
    case WM_DESTROY:
        if (HWND main = tool().mainWindow)
            EnableWindow(main, TRUE);
        SaveWindowPlacement(dialog, tool().app, kSettingsSection, kPlacementKey);
        return FALSE;
    default:
        return FALSE;
    }
}

// Whether the sample starts on the dark background: by the current range's
// midpoint once there are objects or fixed ranges, else by the bright-objects
// choice.
bool darkSampleFor(const CountState* image)
{
    if (!image)
        return defaults().brightObjects != 0;
    if (hasValidSet(image) || !image->autoRange) {
        const LONG current = image->currentRange;
        const RangeRecord& r = image->ranges[current >= 0 && current < kRanges ? current : 0];
        const double mid = (static_cast<double>(r.low[0]) + static_cast<double>(r.high[0])) / 2.0;
        return mid >= 128.0;
    }
    return image->brightObjects != 0;
}

} // namespace

void OpenOptions(HWND owner)
{
    CountState& d = defaults();
    CountState* image = activeRecord();
    if (image)
        copySettings(d, *image);
    options().darkSample = darkSampleFor(image);
    for (LONG& s : d.sets)
        s = 0;
    d.sitesSet = 0;
    const LONG outlineBefore = d.outlineMode, labelModeBefore = d.labelMode;
    const LONG labelColourBefore = d.labelColor, labelMeasBefore = d.labelMeasurement;

    LoadKSEdit();
    const INT_PTR answer = DialogBoxParam(ownModule(), MAKEINTRESOURCE(kDialogId), owner, dlgCountOptions, 0);
    if (answer != 1)
        return;

    // The record may have gone while the dialog was up (its window closed).
    if (image && image != activeRecord())
        image = nullptr;
    bool colourChanged = false;
    HWND window = activeWindow();
    if (image) {
        // Compared as colours: two colours outside the palette differ too.
        for (int i = 0; i < kRanges; ++i)
            colourChanged = colourChanged || rangeColour(image->ranges[i]) != rangeColour(d.ranges[i]);
        copySettings(*image, d);
        if (window) {
            InvalidateRect(window, nullptr, TRUE);
            UpdateWindow(window);
        }
    }
    if (d.outlineMode != outlineBefore || d.labelMode != labelModeBefore) {
        record("VtBlbUpdate(1)");
    } else if (colourChanged) {
        if (window)
            DrawObjects(window, image, nullptr);
        record("VtBlbUpdate(0)");
    } else if (d.labelColor != labelColourBefore) {
        if (window && image)
            DrawLabels(window, image);
        record("VtBlbUpdate(0)");
    } else if (d.labelMeasurement != labelMeasBefore) {
        record("VtBlbUpdate(1)");
    }
}

} // namespace blob

PFX_EXPORT(INT_PTR, dlgCountOptions, (HWND dialog, UINT message, WPARAM wParam, LPARAM lParam),
    (dialog, message, wParam, lParam), TRUE)
{
    // A failure ends the dialog as a Cancel does.
    try {
        return blob::optionsProc(dialog, message, wParam, lParam);
    } catch (...) {
        blob::restore(blob::defaults(), blob::options().kept);
        EndDialog(dialog, 0);
        throw;
    }
}
