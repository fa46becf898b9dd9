// The options page and the advanced options page of the tool window, and
// what an option change makes the tool show again: the angle rule and the
// digits of the documents, the colours, the best-fit points, the tables.
#include "optionspage.h"
#include "meastools.h"
#include "measwindow.h"

#include "ksedit.h"
#include "kspfx/dialogpage.h"
#include "vtutil/errors.h"
#include "vtutil/resources.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace vtmsur {

namespace {

// ---- Templates and texts ------------------------------------------------------------------

constexpr int kOptionsTemplateId = 150;
constexpr int kAdvancedTemplateId = 152;

// The options page.
constexpr int kIdAngles = 1080;
constexpr int kIdDragUpdate = 2007;
constexpr int kIdStatistics = 2011;
constexpr int kIdPrompts = 2016;
constexpr int kIdThicknessMin = 2030; // 2031 maximum, 2032 both
constexpr int kIdFeatureColour = 1047;
constexpr int kIdLabelColour = 1048;
constexpr int kIdMeasureColour = 1049;
constexpr int kIdDigits = 2066;
constexpr int kIdLabelName = 2070;
constexpr int kIdLabelValue = 2045;
constexpr int kIdLabelUnit = 2068;
constexpr int kIdProperties = 2074;

// The advanced options page.
constexpr int kIdPassNone = 2001; // 2002 tolerances, 2003 minimum and maximum
constexpr int kIdTolerance = 2004;
constexpr int kIdPercent = 2005;
constexpr int kIdAbsolute = 2006;
constexpr int kIdLinePoints = 2008;
constexpr int kIdCirclePoints = 2009;
constexpr int kIdArcPoints = 2010;
constexpr int kIdFitPoints = 2023;
constexpr int kIdCountOptions = 2056;

// The colours' names, strings 10012 (red) to 10019 (black).
constexpr UINT kTextFirstColour = 10012;

const VtStringEntry kStrings[] = {
    {kTextFirstColour + 0, "赤"},
    {kTextFirstColour + 1, "緑"},
    {kTextFirstColour + 2, "青"},
    {kTextFirstColour + 3, "黄"},
    {kTextFirstColour + 4, "ｼｱﾝ"},
    {kTextFirstColour + 5, "ﾏｾﾞﾝﾀ"},
    {kTextFirstColour + 6, "白"},
    {kTextFirstColour + 7, "黒"},
};
const vtutil::StringTable g_strings(kStrings);

using namespace vtutil::styles;

constexpr DWORD kPageStyle = WS_CHILD | DS_CONTROL;
constexpr DWORD kColourCombo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED;
constexpr DWORD kNumber = WS_VISIBLE | WS_TABSTOP | KSES_NOOKCANCEL | KSES_CAPTION(5);

const VtDlgItem kOptionsItems[] = {
    {kIdPrompts, "BUTTON", "図形作成時にﾀﾞｲｱﾛｸﾞを表示する", kCheck, 0, 7, 7, 150, 10},
    {kIdAngles, "BUTTON", "角度をすべて0～180度で扱う", kCheck, 0, 7, 19, 150, 10},
    {kIdDragUpdate, "BUTTON", "図形の移動中に測定値を更新する", kCheck, 0, 7, 31, 150, 10},
    {kIdStatistics, "BUTTON", "図形の統計を表示する", kCheck, 0, 7, 43, 150, 10},
    {-1, "BUTTON", "厚さの表示", kFrame, 0, 162, 4, 86, 50},
    {kIdThicknessMin, "BUTTON", "最小", kRadio | WS_GROUP, 0, 168, 15, 70, 10},
    {kIdThicknessMin + 1, "BUTTON", "最大", kRadio, 0, 168, 27, 70, 10},
    {kIdThicknessMin + 2, "BUTTON", "両方", kRadio, 0, 168, 39, 70, 10},
    {-1, "BUTTON", "ﾗﾍﾞﾙの内容", kFrame, 0, 7, 58, 150, 50},
    {kIdLabelName, "BUTTON", "図形の名称を含める", kCheck | WS_GROUP, 0, 13, 69, 136, 10},
    {kIdLabelValue, "BUTTON", "測定値を含める", kCheck, 0, 13, 81, 136, 10},
    {kIdLabelUnit, "BUTTON", "測定単位を含める", kCheck, 0, 25, 93, 124, 10},
    {kIdDigits, KSEDIT_CLASS, "有効桁数:", kNumber, 0, 162, 60, 86, 12},
    {-1, "STATIC", "図形の色:", kLabel, 0, 7, 115, 60, 10},
    {kIdFeatureColour, "COMBOBOX", "", kColourCombo, 0, 70, 113, 70, 80},
    {-1, "STATIC", "測定線の色:", kLabel, 0, 7, 131, 60, 10},
    {kIdMeasureColour, "COMBOBOX", "", kColourCombo, 0, 70, 129, 70, 80},
    {-1, "STATIC", "ﾗﾍﾞﾙの色:", kLabel, 0, 7, 147, 60, 10},
    {kIdLabelColour, "COMBOBOX", "", kColourCombo, 0, 70, 145, 70, 80},
    {kIdProperties, "BUTTON", "プロパティの編集...", kButton, 0, 162, 145, 86, 14},
};
const VtDlgTemplate kOptionsTemplate = {nullptr, kOptionsTemplateId, "", kPageStyle, 0, 0, 256, 166, kOptionsItems,
    vtutil::ItemCount(kOptionsItems), "MS UI Gothic", 9};

const VtDlgItem kAdvancedItems[] = {
    {kIdFitPoints, "BUTTON", "最適合わせ込み図形の点を表示", kCheck, 0, 7, 7, 160, 10},
    {-1, "BUTTON", "合否判定", kFrame, 0, 7, 21, 116, 50},
    {kIdPassNone, "BUTTON", "なし", kRadio | WS_GROUP, 0, 13, 32, 100, 10},
    {kIdPassNone + 1, "BUTTON", "公差", kRadio, 0, 13, 44, 100, 10},
    {kIdPassNone + 2, "BUTTON", "最小値/最大値", kRadio, 0, 13, 56, 100, 10},
    {-1, "BUTTON", "既定の公差", kFrame, 0, 130, 21, 118, 50},
    {kIdTolerance, KSEDIT_CLASS, "公差:", kNumber | KSES_REAL, 0, 136, 32, 106, 12},
    {kIdPercent, "BUTTON", "ﾊﾟｰｾﾝﾄ", kRadio | WS_GROUP, 0, 136, 48, 50, 10},
    {kIdAbsolute, "BUTTON", "絶対値", kRadio, 0, 190, 48, 50, 10},
    {-1, "BUTTON", "最大点数", kFrame, 0, 7, 76, 160, 60},
    {kIdLinePoints, KSEDIT_CLASS, "最適直線:", kNumber, 0, 13, 88, 148, 12},
    {kIdCirclePoints, KSEDIT_CLASS, "最適円:", kNumber, 0, 13, 104, 148, 12},
    {kIdArcPoints, KSEDIT_CLASS, "最適円弧:", kNumber, 0, 13, 120, 148, 12},
    {kIdCountOptions, "BUTTON", "スポットの最小サイズを指定するダイアログを表示する", kCheck, 0, 7, 142, 241, 10},
};
const VtDlgTemplate kAdvancedTemplate = {nullptr, kAdvancedTemplateId, "", kPageStyle, 0, 0, 256, 166, kAdvancedItems,
    vtutil::ItemCount(kAdvancedItems), "MS UI Gothic", 9};

const vtutil::DialogTemplates g_templates {&kOptionsTemplate, &kAdvancedTemplate};

HINSTANCE ownModule()
{
    return vtsysModuleFromAddress(&kOptionsTemplate);
}

// The names of the attributes as the pages record them.
const char* attributeName(int code)
{
    switch (code) {
    case MEAS_STATS:
        return "MEAS_STATS";
    case MEAS_DISPCOLOR:
        return "MEAS_DISPCOLOR";
    case MEAS_LABELCOLOR:
        return "MEAS_LABELCOLOR";
    case MEAS_THICKMODE:
        return "MEAS_THICKMODE";
    case MEAS_ANGLE180:
        return "MEAS_ANGLE180";
    case MEAS_MEASCOLOR:
        return "MEAS_MEASCOLOR";
    case MEAS_UPDATE:
        return "MEAS_UPDATE";
    case MEAS_PROMPTS:
        return "MEAS_PROMPTS";
    case MEAS_SHOWLAYOUT:
        return "MEAS_SHOWLAYOUT";
    case MEAS_DISPBFPTS:
        return "MEAS_DISPBFPTS";
    case MEAS_MAXLINEPTS:
        return "MEAS_MAXLINEPTS";
    case MEAS_MAXCIRCLEPTS:
        return "MEAS_MAXCIRCLEPTS";
    case MEAS_MAXARCPTS:
        return "MEAS_MAXARCPTS";
    case MEAS_PASSFAILTYPE:
        return "MEAS_PASSFAILTYPE";
    case MEAS_DISPCOUNTOPTS:
        return "MEAS_DISPCOUNTOPTS";
    case MEAS_DISPLAYTYPE:
        return "MEAS_DISPLAYTYPE";
    case MEASSET_DISPLAYLINEWIDTH:
        return "MEASSET_DISPLAYLINEWIDTH";
    default:
        return nullptr;
    }
}

void repaint(CkGraphOverlay* overlay)
{
    if (overlay && overlay->GetOwnerHwnd())
        InvalidateRect(overlay->GetOwnerHwnd(), nullptr, FALSE);
}

// The best-fit points (point objects of shape 3) and their labels shown or
// hidden on every image, and the default fit point's label hidden with
// them.
void showFitPoints(MeasurementTask& task, bool show)
{
    for (const auto& [image, overlay] : task.overlays) {
        if (!overlay)
            continue;
        for (CkGraphObj* o : overlay->GetObjList()) {
            if (!o->IsKindOf(RUNTIME_CLASS(CkGraphObjPoint)) || o->GetShape() != 3)
                continue;
            o->ModifyStyle(show ? 0 : GOS_VISIBLE, show ? GOS_VISIBLE : 0);
            if (CkGraphObjText* label = o->GetLabelObj())
                label->ModifyStyle(show ? 0 : GOS_VISIBLE, show ? GOS_VISIBLE : 0);
        }
        if (CkGraphObj* point = overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjPoint), 3))
            point->ModifyStyle(show ? GOS_LABELHIDDEN : 0, show ? 0 : GOS_LABELHIDDEN);
        repaint(overlay);
    }
}

void recordAttribute(MeasurementTask& task, int code, int value)
{
    RecordStatement(task, AttributeStatement(code, value));
}

// ---- The pages ----------------------------------------------------------------------------

// What both pages share: the window made from a template, placed inside the
// tab, refilled from the options when shown.
class PageBase : public pfx::DialogPage<OptionsPage> {
public:
    PageBase(MeasurementTask& task, const VtDlgTemplate& tmpl)
        : m_task(task)
        , m_template(tmpl)
    {
    }
    ~PageBase() override { destroyWindow(); }

    HWND Create(HWND toolWindow, const RECT& area) override
    {
        if (Window())
            return m_window;
        LoadKSEdit();
        if (!makeWindow(ownModule(), m_template, toolWindow))
            return nullptr;
        made();
        Place(area);
        ShowOptions();
        return m_window;
    }
    void Place(const RECT& area) override { PlaceFixedPage(Window(), area); }
    void Refresh(bool) override
    {
        if (Window())
            ShowOptions();
        else
            m_stale = true;
    }
    // The options are the task's, read with the tool's settings; the
    // options page writes its keys again when asked (the prompts always,
    // the others once its window was made).
    void LoadSettings(const PageStore&) override { }
    void SaveSettings(PageStore& store) override
    {
        if (&m_template == &kOptionsTemplate)
            SaveDisplayOptions(options(), store, m_state().optionsPageMade);
    }
    void ShowOptions() override
    {
        if (!Window())
            return;
        m_filling = true;
        fill(options());
        m_filling = false;
        m_stale = false;
    }

protected:
    MeasurementOptions& options() { return m_state().options; }
    ToolState& m_state() { return *m_task.state(true); }
    void check(int id, bool on) { CheckDlgButton(m_window, id, on ? BST_CHECKED : BST_UNCHECKED); }
    bool checked(int id) const { return IsDlgButtonChecked(m_window, id) == BST_CHECKED; }
    // The setter, then what it asks to show again.
    void set(int code, int value, bool record)
    {
        const AttributeResult r = SetMeasurementAttribute(options(), code, value);
        if (r.result != 0)
            return;
        if (record)
            recordAttribute(m_task, code, GetAttribute(code));
        ApplyOptionChange(m_task, r.refresh & ~kRefreshPage);
    }
    int GetAttribute(int code)
    {
        int value = 0;
        GetMeasurementAttribute(options(), code, value);
        return value;
    }
    void setNumber(int id, double value) { SendDlgItemMessage(m_window, id, KSM_SETVALUE, 0, (LPARAM)&value); }
    void setLimits(int id, double low, double high)
    {
        SendDlgItemMessage(m_window, id, KSM_SETMIN, 0, (LPARAM)&low);
        SendDlgItemMessage(m_window, id, KSM_SETMAX, 0, (LPARAM)&high);
    }
    // The number the edit shows, false when it shows none.
    bool number(int id, double& value) const
    {
        const HWND inner = reinterpret_cast<HWND>(SendDlgItemMessage(m_window, id, KSM_GETEDIT, 0, 0));
        char text[64] = "";
        if (inner)
            GetWindowText(inner, text, sizeof text);
        bool any = false;
        for (const char* c = text; *c; ++c)
            any = any || (*c >= '0' && *c <= '9');
        if (!any)
            return false;
        SendDlgItemMessage(m_window, id, KSM_GETVALUE, 0, (LPARAM)&value);
        return true;
    }
    static bool editChanged(int code) { return code == KSN_SPINRELEASED || code == KSN_EDITEND; }

    virtual void made() { }
    virtual void fill(const MeasurementOptions& o) = 0;
    void command(int id, int code) override = 0;
    virtual bool drawItem(const DRAWITEMSTRUCT&) { return false; }
    virtual bool measureItem(MEASUREITEMSTRUCT&) { return false; }

    MeasurementTask& m_task;
    bool m_stale = false;

private:
    INT_PTR message(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        case WM_DRAWITEM:
            return lParam && drawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) ? TRUE : FALSE;
        case WM_MEASUREITEM:
            return lParam && measureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)) ? TRUE : FALSE;
        case WM_SHOWWINDOW:
            if (wParam && m_stale)
                ShowOptions();
            return FALSE;
        default:
            return FALSE;
        }
    }

    const VtDlgTemplate& m_template;
};

class OptionsPageImpl : public PageBase {
public:
    explicit OptionsPageImpl(MeasurementTask& task)
        : PageBase(task, kOptionsTemplate)
    {
    }

private:
    void made() override
    {
        m_state().optionsPageMade = true;
        for (int id : {kIdFeatureColour, kIdMeasureColour, kIdLabelColour}) {
            const HWND combo = GetDlgItem(m_window, id);
            for (int i = 0; i < 8; ++i)
                SendMessage(combo, CB_ADDSTRING, 0, static_cast<LPARAM>(OptionColour(i)));
            AdjustComboBoxSize(combo);
        }
        setLimits(kIdDigits, 3, 20);
    }

    void fill(const MeasurementOptions& o) override
    {
        check(kIdPrompts, o.showPrompts);
        check(kIdAngles, o.constrainAngles);
        check(kIdDragUpdate, o.dragUpdate);
        check(kIdStatistics, o.showStatistics);
        for (int i = 0; i < 3; ++i)
            check(kIdThicknessMin + i, o.thicknessMode == i);
        SendDlgItemMessage(m_window, kIdFeatureColour, CB_SETCURSEL, o.featureColour, 0);
        SendDlgItemMessage(m_window, kIdMeasureColour, CB_SETCURSEL, o.measureColour, 0);
        SendDlgItemMessage(m_window, kIdLabelColour, CB_SETCURSEL, o.labelColour, 0);
        setNumber(kIdDigits, o.digits);
        showLabelBits(o.labelBits);
    }

    // 2068 checked when bits 2 and 4 are set, enabled only while bit 2 is.
    void showLabelBits(int bits)
    {
        check(kIdLabelName, (bits & kLabelName) != 0);
        check(kIdLabelValue, (bits & kLabelValue) != 0);
        check(kIdLabelUnit, (bits & kLabelValue) && (bits & kLabelUnit));
        EnableWindow(GetDlgItem(m_window, kIdLabelUnit), (bits & kLabelValue) ? TRUE : FALSE);
    }

    void command(int id, int code) override
    {
        switch (id) {
        case kIdAngles:
            set(MEAS_ANGLE180, checked(id), true);
            return;
        case kIdDragUpdate:
            set(MEAS_UPDATE, checked(id), true);
            return;
        case kIdStatistics:
            set(MEAS_STATS, checked(id), true);
            return;
        case kIdPrompts:
            set(MEAS_PROMPTS, checked(id), true);
            return;
        case kIdThicknessMin:
        case kIdThicknessMin + 1:
        case kIdThicknessMin + 2:
            if (checked(id))
                set(MEAS_THICKMODE, id - kIdThicknessMin, true);
            return;
        case kIdLabelName:
        case kIdLabelValue:
        case kIdLabelUnit: {
            const int bit = id == kIdLabelName ? kLabelName : id == kIdLabelValue ? kLabelValue : kLabelUnit;
            const int bits = checked(id) ? options().labelBits | bit : options().labelBits & ~bit;
            set(MEAS_DISPLAYTYPE, bits, true);
            m_filling = true;
            showLabelBits(options().labelBits);
            m_filling = false;
            return;
        }
        case kIdFeatureColour:
        case kIdMeasureColour:
        case kIdLabelColour: {
            if (code != CBN_SELCHANGE)
                return;
            const int index = static_cast<int>(SendDlgItemMessage(m_window, id, CB_GETCURSEL, 0, 0));
            const int attribute = id == kIdFeatureColour ? MEAS_DISPCOLOR
                : id == kIdMeasureColour                 ? MEAS_MEASCOLOR
                                                         : MEAS_LABELCOLOR;
            set(attribute, index, true);
            return;
        }
        case kIdDigits: {
            if (!editChanged(code))
                return;
            double value = 0;
            const int digits = number(id, value) ? static_cast<int>(std::lround(value)) : 7;
            set(MEAS_DIGITS, std::clamp(digits, 3, 20), false);
            return;
        }
        case kIdProperties:
            if (code == BN_CLICKED)
                editProperties();
            return;
        default:
            return;
        }
    }

    void editProperties()
    {
        const ToolState& s = m_state();
        DisplayProperties properties;
        properties.font.lfHeight = s.fontHeight;
        properties.font.lfWeight = s.fontWeight;
        properties.font.lfCharSet = DEFAULT_CHARSET;
        std::snprintf(properties.font.lfFaceName, sizeof properties.font.lfFaceName, "%s", s.fontFace.c_str());
        properties.lineWidth = s.options.lineWidth;
        MeasurementTask& task = m_task;
        ShowDisplayPropertiesDialog(m_window, properties, [&task](const DisplayProperties& chosen) {
            ApplyDisplayProperties(task, chosen);
            return true;
        });
    }

    bool measureItem(MEASUREITEMSTRUCT& m) override
    {
        if (m.CtlType != ODT_COMBOBOX)
            return false;
        m.itemHeight = std::max<UINT>(m.itemHeight, 14);
        return true;
    }

    // The item's rectangle in the window colour, the colour's swatch 3
    // pixels inside it, a black frame 1 pixel inside for the selected item
    // (painted over in the window colour when it loses the selection).
    bool drawItem(const DRAWITEMSTRUCT& d) override
    {
        if (d.CtlType != ODT_COMBOBOX)
            return false;
        const COLORREF window = GetSysColor(COLOR_WINDOW);
        RECT r = d.rcItem;
        if (d.itemAction & ODA_DRAWENTIRE) {
            const HBRUSH back = CreateSolidBrush(window);
            FillRect(d.hDC, &r, back);
            DeleteObject(back);
            if (d.itemID != static_cast<UINT>(-1)) {
                RECT swatch = r;
                InflateRect(&swatch, -3, -3);
                const HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(d.itemData));
                FillRect(d.hDC, &swatch, brush);
                DeleteObject(brush);
            }
        }
        if (d.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
            RECT frame = r;
            InflateRect(&frame, -1, -1);
            const bool selected = (d.itemState & ODS_SELECTED) != 0;
            const HBRUSH pen = CreateSolidBrush(selected ? RGB(0, 0, 0) : window);
            if (selected || !(d.itemAction & ODA_DRAWENTIRE))
                FrameRect(d.hDC, &frame, pen);
            DeleteObject(pen);
        }
        return true;
    }
};

class AdvancedPageImpl : public PageBase {
public:
    explicit AdvancedPageImpl(MeasurementTask& task)
        : PageBase(task, kAdvancedTemplate)
    {
    }

private:
    // The limits before the values.
    void made() override
    {
        setLimits(kIdLinePoints, 2, 1000);
        setLimits(kIdCirclePoints, 3, 20);
        setLimits(kIdArcPoints, 3, 20);
        setLimits(kIdTolerance, 0, 1e37);
    }

    void fill(const MeasurementOptions& o) override
    {
        check(kIdFitPoints, o.showFitPoints);
        for (int i = 0; i < 3; ++i)
            check(kIdPassNone + i, o.passFailType == i);
        setNumber(kIdTolerance, o.defaultTolerance);
        check(kIdPercent, o.defaultTolerancePercent);
        check(kIdAbsolute, !o.defaultTolerancePercent);
        setNumber(kIdLinePoints, o.linePoints);
        setNumber(kIdCirclePoints, o.circlePoints);
        setNumber(kIdArcPoints, o.arcPoints);
        check(kIdCountOptions, o.showCountOptions);
    }

    void command(int id, int code) override
    {
        switch (id) {
        case kIdFitPoints:
            set(MEAS_DISPBFPTS, checked(id), true);
            return;
        case kIdPassNone:
        case kIdPassNone + 1:
        case kIdPassNone + 2: {
            if (!checked(id))
                return;
            const int type = id - kIdPassNone;
            set(MEAS_PASSFAILTYPE, type, false);
            static constexpr const char* kTypes[] = {"MPF_NONE", "MPF_TOLERANCES", "MPF_MINMAX"};
            RecordStatement(m_task, std::string("VtMeasAttr(MEAS_PASSFAILTYPE, ") + kTypes[type] + ")");
            return;
        }
        case kIdTolerance: {
            double value = 0;
            if (editChanged(code) && number(id, value) && value > 1e-37 && value < 1e37)
                options().defaultTolerance = value;
            return;
        }
        case kIdPercent:
        case kIdAbsolute:
            if (checked(id))
                options().defaultTolerancePercent = id == kIdPercent;
            return;
        case kIdLinePoints:
        case kIdCirclePoints:
        case kIdArcPoints: {
            double value = 0;
            if (!editChanged(code) || !number(id, value))
                return;
            const int code45 = id == kIdLinePoints ? MEAS_MAXLINEPTS
                : id == kIdCirclePoints            ? MEAS_MAXCIRCLEPTS
                                                   : MEAS_MAXARCPTS;
            const int low = id == kIdLinePoints ? 2 : 3;
            const int high = id == kIdLinePoints ? 1000 : 20;
            const int points = std::clamp(static_cast<int>(std::lround(value)), low, high);
            const int was = GetAttribute(code45);
            if (points == was)
                return;
            set(code45, points, true);
            // A best-fit feature in progress with as many points already
            // placed is made at once.
            if (points < was)
                FitCountLowered(m_task,
                    id == kIdLinePoints         ? kKindBestFitLine
                        : id == kIdCirclePoints ? kKindBestFitCircle
                                                : kKindBestFitArc);
            return;
        }
        case kIdCountOptions:
            set(MEAS_DISPCOUNTOPTS, checked(id), true);
            return;
        default:
            return;
        }
    }
};

} // namespace

// ---- What an option change shows again ----------------------------------------------------

void GiveDocumentOptions(const MeasurementOptions& options, MeasurementDocument& document)
{
    document.angle180 = options.constrainAngles;
    document.significantDigits = options.digits;
}

std::string AttributeStatement(int code, int value)
{
    const char* name = attributeName(code);
    return "VtMeasAttr(" + (name ? std::string(name) : std::to_string(code)) + ", " + std::to_string(value) + ")";
}

void ApplyOptionChange(MeasurementTask& task, unsigned refresh)
{
    ToolState* s = task.state(false);
    if (!s || refresh == kRefreshNone)
        return;
    const MeasurementOptions& o = s->options;
    if (refresh & (kRefreshAngleRule | kRefreshDigits))
        for (const auto& [image, document] : task.documents())
            GiveDocumentOptions(o, *document);
    if (refresh & kRefreshFeatures)
        for (const auto& [image, document] : task.documents())
            for (int i = 0; i < document->Count(); ++i)
                document->FeatureAt(i)->Recalculate(true);
    if (refresh & kRefreshFitPoints)
        showFitPoints(task, o.showFitPoints);
    if (refresh & kRefreshFeatureColour)
        ApplyColour(task, kColourFeatures, OptionColour(o.featureColour));
    if (refresh & kRefreshMeasureColour)
        ApplyColour(task, kColourMeasurements, OptionColour(o.measureColour));
    if (refresh & kRefreshLabelColour)
        ApplyColour(task, kColourLabels, OptionColour(o.labelColour));
    if (refresh & kRefreshThickness)
        for (const auto& [image, overlay] : task.overlays) {
            MeasurementDocument* document = overlay ? DocumentOf(task, overlay) : nullptr;
            for (int i = 0; document && i < document->Count(); ++i)
                ShowThicknessLines(task, overlay, *document->FeatureAt(i));
            repaint(overlay);
        }
    if (refresh & (kRefreshLabels | kRefreshLineWidth | kRefreshFeatures | kRefreshDigits))
        ApplyDisplaySettings(task);
    if (refresh & kRefreshFeatureTable)
        if (FeaturesPage* page = FeaturesPageOf(task))
            page->Refresh(true); // the rows, and the statistics table shown or hidden
    if (refresh & kRefreshMeasurementTable)
        if (MeasurementsPage* page = MeasurementsPageOf(task))
            page->RefreshMeasurementTable(true);
    if (refresh & kRefreshPage)
        WindowOptionsChanged(task);
}

std::unique_ptr<OptionsPage> MakeOptionsPage(MeasurementTask& task)
{
    return std::make_unique<OptionsPageImpl>(task);
}

std::unique_ptr<OptionsPage> MakeAdvancedOptionsPage(MeasurementTask& task)
{
    return std::make_unique<AdvancedPageImpl>(task);
}

} // namespace vtmsur
