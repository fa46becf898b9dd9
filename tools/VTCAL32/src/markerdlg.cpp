// The calibration marker dialog (markerdlg.h).
#include "markerdlg.h"

#include "marker.h"
#include "task.h"
#include "tool.h"

#include "kspfx/colourchoice.h"
#include "kspfx/export.h"
#include "kspfx/host.h"
#include "kspfx/kspfx.h"
#include "ksedit.h"
#include "ksovr50/graphovr.h"
#include "ksovr50/graphrect.h"
#include "ksovr50/graphtext.h"
#include "ksovr50/ownerdraw.h"
#include "corimg.h"
#include "opxcal.h"
#include "vtmcall32_commands.h"
#include "vtbase/text.h"
#include "vtproto/appmsg.h"
#include "vtutil/files.h"
#include "vtutil/errors.h"
#include "vtutil/placement.h"

#include <vtsys/commdlg.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

extern "C" int vtsysIsHeadless(void);

namespace vtcal {

MarkerLengthRange MarkerLengthLimits(int imageWidth, double unitsPerPixel, double stored)
{
    MarkerLengthRange r;
    r.max = imageWidth * unitsPerPixel;
    r.length = stored;
    if (!(r.max > 0.0) || !std::isfinite(r.max))
        return r;
    const int whole = static_cast<int>(std::trunc(std::log10(r.max)));
    if (stored > r.max)
        r.length = std::pow(10.0, whole < 0 ? whole - 1 : whole);
    if (r.max > 4.0)
        r.step = 1.0;
    else if (r.max >= 1.0)
        r.step = 0.25;
    else
        r.step = std::pow(10.0, whole < 0 ? whole - 2 : whole - 1);
    return r;
}

int MarkerOtherKind(int style)
{
    return style > 3 ? style - 4 : style + 4;
}

namespace {

constexpr const char* kBurnIn = "画像に上書き";
constexpr const char* kKeep = "画像を壊さない";
constexpr const char* kBurnHint = "マーカーをクリックしてドラッグし、右クリックで画像に貼り付けます。";
constexpr const char* kKeepHint = "マーカーは画像を壊さずに表示され、後から位置や文字を変更できます。";
constexpr const char* kAdjust = "マーカーの位置を調整できます。マーカをダブルクリックすると文字のフォントや線幅、色"
                                "などを変更できます。終了したら「続ける」ボタンをクリックします。";
constexpr const char* kTooLong = "マーカーの長さが画像に収まりません。もっと短い長さを入力して下さい。";
constexpr const char* kNoCalibration = "この画像には空間較正がないため、マーカーを作成できません。";
constexpr const char* kPlacementValue = "SCalMarkerDlgPos";

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kPicture = kChild | BS_OWNERDRAW;

const VtDlgItem kItems[] = {
    {kMarkerKind, "COMBOBOX", "", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 7, 7, 120, 60},
    {kMarkerPicture0, "BUTTON", "", kPicture, 0, 7, 25, 56, 28},
    {kMarkerPicture1, "BUTTON", "", kPicture, 0, 69, 25, 56, 28},
    {kMarkerPicture2, "BUTTON", "", kPicture, 0, 131, 25, 56, 28},
    {kMarkerPicture3, "BUTTON", "", kPicture, 0, 193, 25, 56, 28},
    {kMarkerLength, KSEDIT_CLASS, "長さ", kChild | WS_TABSTOP | KSES_REAL | KSES_CAPTION(3), 0, 7, 60, 120, 13},
    {kMarkerHint, "STATIC", "", kChild | SS_LEFT, 0, 7, 79, 242, 18},
    {kMarkerColour, "BUTTON", "色...", kChild | WS_TABSTOP | BS_OWNERDRAW, 0, 135, 59, 55, 14},
    {kMarkerDelete, "BUTTON", "削除", kButton, 0, 194, 59, 55, 14},
    {IDOK, "BUTTON", "OK", kButton | BS_DEFPUSHBUTTON, 0, 135, 102, 55, 14},
    {IDCANCEL, "BUTTON", "キャンセル", kButton, 0, 194, 102, 55, 14},
};

const VtDlgTemplate kTemplate = {nullptr, 16, "空間較正のマーカー", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 256, 123,
    kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

// The picture control of `style` (0-6), 0 for none.
int pictureOf(int style)
{
    switch (style) {
    case 0:
    case 4:
        return kMarkerPicture0;
    case 1:
    case 5:
        return kMarkerPicture1;
    case 2:
    case 6:
        return kMarkerPicture2;
    case 3:
        return kMarkerPicture3;
    default:
        return 0;
    }
}

bool whiteText(COLORREF c)
{
    return (77 * GetRValue(c) + 151 * GetGValue(c) + 31 * GetBValue(c)) / 256 < 128;
}

} // namespace

class CalibrationMarkerDialog : public CkTaskDlg {
public:
    CalibrationMarkerDialog(SpatialCalTask& task, HWND owner, bool standalone)
        : CkTaskDlg(&kTemplate, owner ? owner : task.MainWindow(), nullptr)
        , m_task(task)
        , m_owner(owner)
        , m_standalone(standalone || !owner)
        , m_style(MarkerMadeStyle(task.marker().style) < 0 ? 0 : task.marker().style)
    {
        m_autoDelete = true;
    }

    int style() const { return m_style; }

    bool onInitDialog() override
    {
        appfw::Dialog::onInitDialog();
        ::RestoreWindowPlacement(m_hwnd, m_task.MainWindow(), kSettingsSection, kPlacementValue);
        const HWND combo = item(kMarkerKind);
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kBurnIn));
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kKeep));
        SendMessage(combo, CB_SETCURSEL, burnIn() ? 0 : 1, 0);
        AdjustComboBoxSize(combo);
        layout();
        MarkerSetEditMode(m_task, true);
        const HWND edit = item(kMarkerLength);
        double low = 1e-30;
        SendMessage(edit, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&low));
        int width = 0;
        const int32_t image = pfx::ActiveImage(m_task.MainWindow());
        WORD size[2] = {0, 0};
        if (image >= 0 && CorImgControl(image, COR_CTL_SIZE, 0, 0, size) == 0)
            width = size[0];
        SpatialValues v;
        double unitsPerPixel = 1.0;
        if (m_task.current() && SpatialCalTask::read(m_task.current(), v) && v.pixelsPerUnit[0] > 0.0)
            unitsPerPixel = 1.0 / v.pixelsPerUnit[0];
        const auto stored = static_cast<double>(static_cast<float>(m_task.marker().length));
        const MarkerLengthRange range = MarkerLengthLimits(width, unitsPerPixel, stored);
        if (range.max > 0.0)
            SendMessage(edit, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&range.max));
        SendMessage(edit, KSM_SETSTEP, 0, reinterpret_cast<LPARAM>(&range.step));
        SendMessage(edit, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&range.length));
        return true;
    }

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (code == BN_CLICKED) {
            switch (id) {
            case kMarkerPicture0:
                choose(burnIn() ? 0 : 4);
                return true;
            case kMarkerPicture1:
                choose(burnIn() ? 1 : 5);
                return true;
            case kMarkerPicture2:
                choose(burnIn() ? 2 : 6);
                return true;
            case kMarkerPicture3:
                choose(3);
                return true;
            case kMarkerColour:
                colour();
                return true;
            case kMarkerDelete:
                MarkerRemoveObjects(m_task);
                EnableWindow(item(kMarkerDelete), MarkerHasLines(m_task) ? TRUE : FALSE);
                return true;
            default:
                break;
            }
        }
        if (id == kMarkerKind && code == CBN_SELCHANGE) {
            const bool toBurn = SendMessage(item(kMarkerKind), CB_GETCURSEL, 0, 0) == 0;
            if (toBurn != burnIn())
                m_style = MarkerOtherKind(m_style);
            layout();
            return true;
        }
        return CkTaskDlg::onCommand(wParam, lParam);
    }

    // The pictures and the colour button are drawn by the dialog.
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_DRAWITEM && lParam) {
            const auto& d = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (d.CtlID == static_cast<UINT>(kMarkerColour))
                drawColourButton(d);
            else
                drawPicture(d);
            return TRUE;
        }
        return CkTaskDlg::windowProc(msg, wParam, lParam);
    }

    void onOK() override
    {
        double length = 0.0;
        SendMessage(item(kMarkerLength), KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&length));
        MarkerSettings& s = m_task.marker();
        s.style = m_style;
        s.length = static_cast<float>(length);
        m_task.saveMarkerSettings();
        if (m_style < 4)
            MarkerRemoveObjects(m_task);
        ShowWindow(m_hwnd, SW_HIDE);
        const int made = MarkerCreate(m_task);
        if (made == -7 || made == -6)
            pfx::Message(m_task.MainWindow(), m_hwnd, "空間較正のマーカー", made == -7 ? kTooLong : kNoCalibration,
                MB_OK | MB_ICONWARNING);
        else if (made == 0 && m_style >= 4)
            VtMacroStop(kAdjust, 0);
        MarkerSetEditMode(m_task, false);
        DestroyWindow(m_hwnd);
    }

    void onCancel() override
    {
        MarkerSetEditMode(m_task, false);
        DestroyWindow(m_hwnd);
    }

protected:
    void OnDestroy() override { ::SaveWindowPlacement(m_hwnd, m_task.MainWindow(), kSettingsSection, kPlacementValue); }

    void postNcDestroy() override
    {
        SpatialCalTask& task = m_task;
        auto& state = task.drawingDialogs();
        if (state.marker == this)
            state.marker = nullptr;
        const HWND owner = m_owner;
        const bool standalone = m_standalone;
        CkTaskDlg::postNcDestroy();
        if (!standalone && owner && IsWindow(owner)) {
            PostMessage(owner, WM_COMMAND, 2000, 0);
        } else if (state.macroWait != 0) {
            const LONG id = state.macroWait;
            state.macroWait = 0;
            SendMessage(task.MainWindow(), MSG_MACRO_MESSAGE, static_cast<WPARAM>(static_cast<LONG_PTR>(id)), 0);
        }
    }

private:
    bool burnIn() const { return m_style < 4; }

    void choose(int style)
    {
        if (style == m_style)
            return;
        m_style = style;
        repaintPictures();
    }

    void repaintPictures()
    {
        for (int id : {kMarkerPicture0, kMarkerPicture1, kMarkerPicture2, kMarkerPicture3})
            InvalidateRect(item(id), nullptr, TRUE);
    }

    void layout()
    {
        setItemText(kMarkerHint, burnIn() ? kBurnHint : kKeepHint);
        ShowWindow(item(kMarkerPicture3), burnIn() ? SW_SHOW : SW_HIDE);
        EnableWindow(item(kMarkerColour), burnIn() ? FALSE : TRUE);
        EnableWindow(item(kMarkerDelete), MarkerHasLines(m_task) ? TRUE : FALSE);
        repaintPictures();
    }

    void colour()
    {
        static_assert(sizeof(COLORREF) == 4);
        if (!pfx::ChooseColourFor(m_hwnd, m_task.marker().colour, m_custom))
            return;
        m_task.saveMarkerSettings();
        MarkerSettingChanged(m_task, 10);
        InvalidateRect(item(kMarkerColour), nullptr, TRUE);
    }

    void drawColourButton(const DRAWITEMSTRUCT& d)
    {
        RECT r = d.rcItem;
        // A raised frame: highlight above and left, shadow below and right.
        HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HGDIOBJ old = SelectObject(d.hDC, light);
        MoveToEx(d.hDC, r.left, r.bottom - 1, nullptr);
        LineTo(d.hDC, r.left, r.top);
        LineTo(d.hDC, r.right - 1, r.top);
        SelectObject(d.hDC, dark);
        LineTo(d.hDC, r.right - 1, r.bottom - 1);
        LineTo(d.hDC, r.left, r.bottom - 1);
        SelectObject(d.hDC, old);
        DeleteObject(light);
        DeleteObject(dark);
        RECT inside {r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
        const COLORREF c = m_task.marker().colour;
        HBRUSH brush = CreateSolidBrush(c);
        FillRect(d.hDC, &inside, brush);
        DeleteObject(brush);
        SetBkMode(d.hDC, TRANSPARENT);
        SetTextColor(d.hDC, whiteText(c) ? RGB(255, 255, 255) : RGB(0, 0, 0));
        char text[32] = {};
        GetWindowText(d.hwndItem, text, sizeof text);
        DrawText(d.hDC, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }

    // A sketch of the style of the picture's place in the current kind,
    // framed black when chosen.
    void drawPicture(const DRAWITEMSTRUCT& d)
    {
        int style = -1;
        for (int s = burnIn() ? 0 : 4; s <= (burnIn() ? 3 : 6); ++s)
            if (pictureOf(s) == static_cast<int>(d.CtlID))
                style = s;
        RECT r = d.rcItem;
        FillRect(d.hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
        if (style < 0)
            return;
        HBRUSH frame = CreateSolidBrush(style == MarkerMadeStyle(m_style) ? RGB(0, 0, 0) : GetSysColor(COLOR_BTNFACE));
        FrameRect(d.hDC, &r, frame);
        DeleteObject(frame);
        RECT box {r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
        const bool dark = style == 2 || style == 3;
        const COLORREF ink = style >= 4 ? m_task.marker().colour : dark ? RGB(255, 255, 255) : RGB(0, 0, 0);
        HBRUSH back = CreateSolidBrush(style >= 4 ? RGB(128, 128, 128) : dark ? RGB(0, 0, 0) : RGB(255, 255, 255));
        FillRect(d.hDC, &box, back);
        DeleteObject(back);
        if (style < 4) {
            HBRUSH edge = CreateSolidBrush(style == 0 || style == 3 ? RGB(255, 255, 255) : RGB(0, 0, 0));
            FrameRect(d.hDC, &box, edge);
            DeleteObject(edge);
        }
        HPEN pen = CreatePen(PS_SOLID, 2, ink);
        HGDIOBJ old = SelectObject(d.hDC, pen);
        const int w = box.right - box.left, h = box.bottom - box.top;
        const int left = box.left + w / 5, right = box.right - w / 5, bottom = box.bottom - h / 4;
        if (style != 6) {
            MoveToEx(d.hDC, left, bottom, nullptr);
            LineTo(d.hDC, right, bottom);
        }
        if (style == 5 || style == 6) {
            MoveToEx(d.hDC, right, box.top + h / 5, nullptr);
            LineTo(d.hDC, right, bottom);
        }
        SelectObject(d.hDC, old);
        DeleteObject(pen);
        SetBkMode(d.hDC, TRANSPARENT);
        SetTextColor(d.hDC, ink);
        RECT label {box.left, box.top, style == 6 ? right - 4 : box.right, bottom - 2};
        DrawText(d.hDC, "1 mm", -1, &label,
            (style == 6          ? DT_RIGHT | DT_VCENTER
                    : style == 5 ? DT_LEFT | DT_VCENTER
                                 : DT_CENTER | DT_TOP)
                | DT_SINGLELINE);
    }

    SpatialCalTask& m_task;
    HWND m_owner;
    bool m_standalone;
    int m_style;
    COLORREF m_custom[16] = {};
};

namespace {

constexpr const char* kPropCaption = "マーカーのプロパティ";
constexpr const char* kNotDigits = "%d ～ %d の数値を (0-9) の数字で入力して下さい";
constexpr const char* kOutOfRange = "%d ～ %d の数値を入力して下さい";
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

const VtDlgItem kPropItems[] = {
    {-1, "STATIC", "フォント:", kChild | SS_LEFT, 0, 7, 9, 40, 8},
    {kPropFace, "COMBOBOX", "",
        kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | CBS_SORT, 0, 50, 7,
        120, 120},
    {-1, "STATIC", "サイズ:", kChild | SS_LEFT, 0, 7, 27, 40, 8},
    {kPropSize, "COMBOBOX", "", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 0, 50, 25, 50, 120},
    {kPropBold, "BUTTON", "太字", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 106, 26, 30, 10},
    {kPropItalic, "BUTTON", "斜体", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 138, 26, 30, 10},
    {kPropUnderline, "BUTTON", "下線", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 170, 26, 30, 10},
    {-1, "STATIC", "色:", kChild | SS_LEFT, 0, 7, 46, 40, 8},
    {kPropSwatch, "STATIC", "", kChild | SS_LEFT, 0, 50, 44, 50, 12},
    {kPropChangeColour, "BUTTON", "変更...", kButton, 0, 106, 43, 50, 14},
    // The line width is carried, not edited: hidden with its label and group.
    {-1, "BUTTON", "線の種類", WS_CHILD | BS_GROUPBOX, 0, 7, 62, 196, 24},
    {-1, "STATIC", "線幅:", WS_CHILD | SS_LEFT, 0, 13, 72, 40, 8},
    {kPropLineWidth, "EDIT", "", WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL, 0, 56, 70, 40, 12},
    {IDOK, "BUTTON", "OK", kButton | BS_DEFPUSHBUTTON, 0, 37, 92, 52, 14},
    {IDCANCEL, "BUTTON", "キャンセル", kButton, 0, 94, 92, 52, 14},
    {kPropApply, "BUTTON", "適用", kButton, 0, 151, 92, 52, 14},
};

const VtDlgTemplate kPropTemplate = {nullptr, 34, kPropCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 210, 113,
    kPropItems, static_cast<int>(sizeof kPropItems / sizeof kPropItems[0]), "MS Sans Serif", 8};

bool isText(const CkGraphObj* obj)
{
    return obj && obj->GetShape() == kShapeMarkerLabel && obj->IsKindOf(RUNTIME_CLASS(CkGraphObjText));
}

} // namespace

class MarkerPropertiesDialog : public appfw::Dialog {
public:
    MarkerPropertiesDialog(
        HWND owner, const std::vector<CkGraphObj*>& objects, const LOGFONT& font, COLORREF colour, int width)
        : appfw::Dialog(&kPropTemplate, owner)
        , m_objects(objects)
        , m_font(font)
        , m_colour(colour)
        , m_width(width)
    {
    }

    const LOGFONT& font() const { return m_font; }
    COLORREF colour() const { return m_colour; }
    int width() const { return m_width; }

    bool onInitDialog() override
    {
        appfw::Dialog::onInitDialog();
        if (!m_objects.empty()) {
            CkGraphObj* first = m_objects.front();
            CkGraphObj* pick = first->GetShape() == kShapeMarkerLine || m_objects.size() < 2 ? first : m_objects[1];
            m_colour = pick->GetPenColor();
        }
        for (CkGraphObj* obj : m_objects)
            if (isText(obj))
                m_text = static_cast<CkGraphObjText*>(obj);
        if (m_text)
            m_text->GetLogfont(m_font);
        m_faces.SubclassDlgItem(kPropFace, m_hwnd);
        if (m_faces.SetSelFont(m_font) < 0 && m_faces.GetCount() > 0)
            m_faces.SetCurSel(0);
        const HWND sizes = item(kPropSize);
        SendMessage(sizes, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), GetSystemMetrics(SM_CYHSCROLL));
        int chosen = -1;
        for (int size : kSizes) {
            const auto index = static_cast<int>(
                SendMessage(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(size).c_str())));
            SendMessage(sizes, CB_SETITEMDATA, static_cast<WPARAM>(index), size);
            if (size == m_font.lfHeight)
                chosen = index;
        }
        if (chosen >= 0)
            SendMessage(sizes, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
        else
            SetWindowText(sizes, std::to_string(m_font.lfHeight).c_str());
        m_font.lfWeight = m_font.lfWeight > 400 ? 700 : 400;
        check(kPropBold, m_font.lfWeight == 700);
        check(kPropItalic, m_font.lfItalic != 0);
        check(kPropUnderline, m_font.lfUnderline != 0);
        m_swatch.SubclassDlgItem(kPropSwatch, m_hwnd);
        m_swatch.m_nPenWidth = 0;
        showColour();
        setItemText(kPropLineWidth, std::to_string(m_width));
        return true;
    }

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kPropFace && code == CBN_SELCHANGE) {
            LOGFONT chosen {};
            if (m_faces.GetSelFont(chosen) >= 0) {
                std::memcpy(m_font.lfFaceName, chosen.lfFaceName, sizeof m_font.lfFaceName);
                m_font.lfCharSet = chosen.lfCharSet;
                m_font.lfOutPrecision = chosen.lfOutPrecision;
                m_font.lfClipPrecision = chosen.lfClipPrecision;
                m_font.lfQuality = chosen.lfQuality;
                m_font.lfPitchAndFamily = chosen.lfPitchAndFamily;
            }
            return true;
        }
        if (id == kPropSize && code == CBN_SELCHANGE) {
            const HWND sizes = item(kPropSize);
            const auto index = SendMessage(sizes, CB_GETCURSEL, 0, 0);
            if (index >= 0)
                m_font.lfHeight = static_cast<LONG>(SendMessage(sizes, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
            return true;
        }
        if (id == kPropSize && code == CBN_KILLFOCUS) {
            typedSize();
            return true;
        }
        if (code == BN_CLICKED) {
            switch (id) {
            case kPropBold:
                m_font.lfWeight = isChecked(kPropBold) ? 700 : 400;
                return true;
            case kPropItalic:
                m_font.lfItalic = isChecked(kPropItalic) ? 1 : 0;
                return true;
            case kPropUnderline:
                m_font.lfUnderline = isChecked(kPropUnderline) ? 1 : 0;
                return true;
            case kPropChangeColour:
                changeColour();
                return true;
            case kPropApply:
                apply();
                return true;
            default:
                break;
            }
        }
        return appfw::Dialog::onCommand(wParam, lParam);
    }

    // A width out of range keeps the dialog open, as after Apply: the user
    // sees the width put back before the dialog closes.
    void onOK() override
    {
        typedSize();
        if (apply())
            endDialog(IDOK);
    }

private:
    // A size typed into the field: a positive whole number, else the field
    // shows the current height again.
    void typedSize()
    {
        const HWND sizes = item(kPropSize);
        char text[32] = {};
        GetWindowText(sizes, text, sizeof text);
        char* end = nullptr;
        const long v = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && v > 0 && v < 10000)
            m_font.lfHeight = v;
        else
            SetWindowText(sizes, std::to_string(m_font.lfHeight).c_str());
    }

    void showColour()
    {
        m_swatch.m_rgbFill = m_colour;
        m_swatch.m_rgbPen = m_colour;
        InvalidateRect(m_swatch.hwnd(), nullptr, TRUE);
    }

    void changeColour()
    {
        if (!pfx::ChooseColourFor(m_hwnd, m_colour, m_custom))
            return;
        showColour();
    }

    // The width checked; the marker objects take the font and the colour.
    // False (the width put back, the user told) for a width that is not a
    // number from 1 to 99.
    bool apply()
    {
        const std::string text = itemText(kPropLineWidth);
        LONG width = 0;
        const char* problem = nullptr;
        if (!ValidateAtol(text.c_str(), &width))
            problem = kNotDigits;
        else if (width < 1 || width > 99)
            problem = kOutOfRange;
        if (problem) {
            setItemText(kPropLineWidth, std::to_string(m_width));
            char words[160];
            std::snprintf(words, sizeof words, problem, 1, 99);
            MessageBox(m_hwnd, words, kPropCaption, MB_OK | MB_ICONWARNING);
            return false;
        }
        m_width = static_cast<int>(width);
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
            CkGraphObj* obj = *it;
            if (isText(obj)) {
                static_cast<CkGraphObjText*>(obj)->SetTextColor(m_colour);
                static_cast<CkGraphObjText*>(obj)->SetLogfont(m_font);
            }
            obj->SetPenColor(m_colour);
        }
        return true;
    }

    std::vector<CkGraphObj*> m_objects;
    CkGraphObjText* m_text = nullptr;
    LOGFONT m_font;
    COLORREF m_colour;
    int m_width;
    CkComboBoxFont m_faces;
    CkStaticRect m_swatch;
    COLORREF m_custom[16] = {};
};

bool MarkerRunProperties(
    HWND owner, const std::vector<CkGraphObj*>& objects, LOGFONT& font, COLORREF& colour, int& width)
{
    MarkerPropertiesDialog dialog(owner, objects, font, colour, width);
    if (dialog.doModal() != IDOK)
        return false;
    font = dialog.font();
    colour = dialog.colour();
    width = dialog.width();
    return true;
}

bool MarkerEditProperties(SpatialCalTask& task, HWND window)
{
    CkGraphOverlay* overlay = MarkerOfWindow(task, window);
    if (!overlay)
        return false;
    std::vector<CkGraphObj*> objects;
    CkGraphObj* label = nullptr;
    for (CkGraphObj* obj : overlay->GetObjList()) {
        if (!obj->IsCategory(CAT_ORDINARY))
            continue;
        if (obj->GetShape() == kShapeMarkerLine && obj->IsKindOf(RUNTIME_CLASS(CkGraphObjLine)))
            objects.push_back(obj);
        else if (!label && isText(obj))
            label = obj;
    }
    if (label)
        objects.push_back(label);
    if (const HWND view = overlay->GetOwnerHwnd())
        InvalidateRect(view, nullptr, TRUE);
    MarkerSettings& s = task.marker();
    LOGFONT font = MarkerFont(task);
    COLORREF colour = s.colour;
    int width = s.lineWidth;
    if (!MarkerRunProperties(task.MainWindow(), objects, font, colour, width))
        return false;
    const MarkerSettings before = s;
    s.fontFace = std::string(vtbase::wholeCharactersWithin(font.lfFaceName, kFaceBytes));
    s.fontHeight = static_cast<int>(font.lfHeight);
    s.fontWeight = static_cast<int>(font.lfWeight);
    s.italic = font.lfItalic != 0;
    s.underline = font.lfUnderline != 0;
    s.lineWidth = width;
    s.colour = colour;
    MarkerSetDefaults(task, *overlay);
    MarkerApplySettings(task, -1);
    task.saveMarkerSettings();
    task.settings().SetInt("MarkerFontItalic", s.italic ? 1 : 0);
    task.settings().SetInt("MarkerFontUnderline", s.underline ? 1 : 0);
    const HWND main = task.MainWindow();
    if (strcasecmp(before.fontFace.c_str(), s.fontFace.c_str()) != 0)
        pfx::Record(main, "VtSCalSetStr(0, 103, " + PfxMakeQuoteString(s.fontFace.c_str()) + ")");
    char line[96];
    const auto record = [&](bool changed, const char* pattern, long value) {
        if (!changed)
            return;
        std::snprintf(line, sizeof line, pattern, value);
        pfx::Record(main, line);
    };
    record(before.fontHeight != s.fontHeight, "VtSCalSetLong(0, SCALSET_MARKER_FONT_SIZE, %ld)", s.fontHeight);
    record(before.fontWeight != s.fontWeight, "VtSCalSetLong(0, SCALSET_MARKER_FONT_WEIGHT, %ld)", s.fontWeight);
    record(before.lineWidth != s.lineWidth, "VtSCalSetLong(0, SCALSET_MARKER_LINE_WIDTH, %ld)", s.lineWidth);
    record(before.colour != s.colour, "VtSCalSetLong(0, SCALSET_ONIMAGE_COLOR, %ld)", static_cast<long>(s.colour));
    return true;
}

namespace {

CalibrationMarkerDialog* make(SpatialCalTask& task, HWND owner, bool standalone)
{
    auto& state = task.drawingDialogs();
    if (state.marker)
        return nullptr;
    auto* dialog = new (std::nothrow) CalibrationMarkerDialog(task, owner, standalone);
    if (!dialog)
        return nullptr;
    dialog->SetTask(&task);
    state.marker = dialog;
    if (!dialog->Create()) {
        state.marker = nullptr;
        delete dialog;
        return nullptr;
    }
    ShowWindow(dialog->hwnd(), SW_SHOW);
    return dialog;
}

} // namespace

HWND OpenCalibrationMarkerDialog(SpatialCalTask& task, HWND owner, bool openedByMacro)
{
    CalibrationMarkerDialog* dialog = make(task, owner, openedByMacro);
    return dialog ? dialog->hwnd() : nullptr;
}

bool MarkerShowDialogForMacro(SpatialCalTask& task)
{
    const HWND main = task.MainWindow();
    // The one marker dialog there is, already open (from the spatial or the
    // select dialog), is brought forward; the macro goes on.
    if (CalibrationMarkerDialog* open = task.drawingDialogs().marker) {
        ShowWindow(open->hwnd(), SW_SHOW);
        SetActiveWindow(open->hwnd());
        return true;
    }
    // Without a screen nobody can close the dialog the macro would wait
    // for: it is not made, and the macro goes on.
    if (vtsysIsHeadless()) {
        std::fprintf(stderr, "Vistrel Prime: VtSCalShow: without a screen the marker dialog is not shown\n");
        return true;
    }
    if (!make(task, nullptr, true))
        return false;
    const auto id = static_cast<LONG>(SendMessage(main, MSG_NEXT_UNIQUE_ID, 0, 0));
    task.drawingDialogs().macroWait = id;
    SendMessage(main, MSG_MACRO_MESSAGE, 2, 0);
    return true;
}

namespace {

HWND entryOpen(HWND owner)
{
    SpatialCalTask* task = tool().spatial(true);
    return task ? OpenCalibrationMarkerDialog(*task, owner, false) : nullptr;
}

HWND entryWindow()
{
    SpatialCalTask* task = tool().spatial(false);
    return task && task->drawingDialogs().marker ? task->drawingDialogs().marker->hwnd() : nullptr;
}

int entryStyle()
{
    SpatialCalTask* task = tool().spatial(false);
    return task && task->drawingDialogs().marker ? task->drawingDialogs().marker->style() : -1;
}

bool entryProperties()
{
    SpatialCalTask* task = tool().spatial(false);
    return task && MarkerEditProperties(*task, nullptr);
}

const MarkerDialogEntries kEntries = {&entryOpen, &entryWindow, &entryStyle, &entryProperties};

} // namespace
} // namespace vtcal

PFX_TABLE_EXPORT(vtcal::MarkerDialogEntries, CalMarkerDialogEntries, vtcal::kEntries)
