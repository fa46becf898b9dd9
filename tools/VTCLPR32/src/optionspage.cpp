// The options page: smoothing and width of the samplers, the two
// calibration switches, the chart's scaling, the markers' label and number
// and the decimals shown.  The marker switches take effect at once; the
// others are handed to the task, recorded and applied when the user leaves
// the page.
#include "window.h"

#include "kspfx/dialogpage.h"
#include "kspfx/host.h"
#include "vtutil/resources.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace clpr {

namespace {

constexpr int kTemplateId = 135;

constexpr int kIdSmoothing = 1030;
constexpr int kIdSmoothingSpin = 1006;
constexpr int kIdWidth = 1021;
constexpr int kIdWidthSpin = 1022;
constexpr int kIdApplyICal = 1045;
constexpr int kIdApplySCal = 1071;
constexpr int kIdAutoScale = 1046;
constexpr int kIdShowLabel = 1011;
constexpr int kIdShowNumber = 1014;
constexpr int kIdPrecision = 1005;
constexpr int kIdPrecisionSpin = 1081;

constexpr UINT kTextRange = 40;
constexpr UINT kTextInteger = 41;

const VtStringEntry kStrings[] = {
    {kTextRange, "%d から %d までの整数を入力してください。"},
    {kTextInteger, "整数を入力してください。"},
};
const vtutil::StringTable g_strings(kStrings);

using namespace vtutil::styles;

constexpr DWORD kPageStyle = WS_CHILD | DS_CONTROL;
constexpr DWORD kNumber = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kSpin = WS_VISIBLE | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_NOTHOUSANDS;

// Each spin follows its edit: it takes the edit before it as its buddy.
const VtDlgItem kItems[] = {
    {-1, "BUTTON", "サンプリングツール", kFrame, 0, 7, 4, 92, 50},
    {-1, "STATIC", "平滑化：", kLabel, 0, 14, 18, 36, 10},
    {kIdSmoothing, "EDIT", "", kNumber, 0, 50, 16, 36, 12},
    {kIdSmoothingSpin, UPDOWN_CLASS, "", kSpin, 0, 86, 16, 10, 12},
    {-1, "STATIC", "幅：", kLabel, 0, 14, 36, 36, 10},
    {kIdWidth, "EDIT", "", kNumber, 0, 50, 34, 36, 12},
    {kIdWidthSpin, UPDOWN_CLASS, "", kSpin, 0, 86, 34, 10, 12},
    {-1, "BUTTON", "較正", kFrame, 0, 103, 4, 128, 40},
    {kIdApplyICal, "BUTTON", "輝度較正値を適用", kCheck, 0, 109, 16, 120, 10},
    {kIdApplySCal, "BUTTON", "空間較正値を適用", kCheck, 0, 109, 29, 120, 10},
    {-1, "BUTTON", "輝度プロファイル", kFrame, 0, 103, 48, 128, 26},
    {kIdAutoScale, "BUTTON", "プロットを自動スケーリング", kCheck, 0, 109, 60, 121, 10},
    {-1, "BUTTON", "マーカー", kFrame, 0, 7, 58, 92, 40},
    {kIdShowLabel, "BUTTON", "ラベルを表示", kCheck, 0, 14, 70, 80, 10},
    {kIdShowNumber, "BUTTON", "番号を表示", kCheck, 0, 14, 83, 80, 10},
    {-1, "BUTTON", "その他", kFrame, 0, 7, 102, 224, 30},
    {-1, "STATIC", "精度：", kLabel, 0, 14, 116, 30, 10},
    {kIdPrecision, "EDIT", "", kNumber, 0, 46, 114, 30, 12},
    {kIdPrecisionSpin, UPDOWN_CLASS, "", kSpin, 0, 76, 114, 10, 12},
    {-1, "STATIC", "桁(小数点以下の桁数)", kLabel, 0, 82, 116, 140, 10},
};
const VtDlgTemplate kTemplate = {
    nullptr, kTemplateId, "オプション", kPageStyle, 0, 0, 238, 137, kItems, vtutil::ItemCount(kItems), "MS PGothic", 9};
const vtutil::DialogTemplates g_templates {&kTemplate};

// The eight settings the page edits.
struct PageValues {
    int smoothing = 0;
    int thickness = 0;
    int applyICal = 0;
    int applySCal = 0;
    int autoScale = 0;
    int precision = 0;
    int showLabel = 0;
    int showNumber = 0;

    static PageValues of(const CaliperSettings& s)
    {
        return {
            s.smoothing, s.thickness, s.applyICal, s.applySCal, s.autoScale, s.precision, s.showLabel, s.showNumber};
    }
    void into(CaliperSettings& s) const
    {
        s.smoothing = smoothing;
        s.thickness = thickness;
        s.applyICal = applyICal;
        s.applySCal = applySCal;
        s.autoScale = autoScale;
        s.precision = precision;
        s.showLabel = showLabel;
        s.showNumber = showNumber;
    }
};

// An edit's text as a number: `value` and true when the whole text (spaces
// around it aside) is one; unsigned numbers take no sign.
bool parseNumber(const std::string& s, bool isSigned, long& value)
{
    const char* begin = s.c_str();
    while (*begin == ' ')
        ++begin;
    if (!isSigned && (*begin == '-' || *begin == '+'))
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE)
        return false;
    while (*end == ' ')
        ++end;
    return *end == '\0';
}

class OptionsPageImpl : public pfx::DialogPage<OptionsPage> {
public:
    explicit OptionsPageImpl(CaliperTask& task)
        : m_task(task)
    {
    }
    ~OptionsPageImpl() override { destroyWindow(); }

    HWND Create(HWND toolWindow, const RECT& area) override
    {
        if (Window())
            return m_window;
        if (!makeWindow(ToolModule(), kTemplate, toolWindow))
            return nullptr;
        Place(area);
        ShowOptions();
        return m_window;
    }
    void Place(const RECT& area) override
    {
        if (Window())
            SetWindowPos(m_window, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void Refresh() override { ShowOptions(); }

    // The page shows the task's settings (as when it becomes the current
    // page).
    void ShowOptions() override
    {
        m_values = PageValues::of(m_task);
        if (!Window())
            return;
        m_filling = true;
        check(kIdApplyICal, m_values.applyICal != 0);
        check(kIdApplySCal, m_values.applySCal != 0);
        check(kIdAutoScale, m_values.autoScale != 0);
        SetDlgItemInt(m_window, kIdSmoothing, static_cast<UINT>(m_values.smoothing), TRUE);
        SetDlgItemInt(m_window, kIdWidth, static_cast<UINT>(m_values.thickness), TRUE);
        SetDlgItemInt(m_window, kIdPrecision, static_cast<UINT>(m_values.precision), FALSE);
        SendDlgItemMessage(m_window, kIdSmoothingSpin, UDM_SETPOS32, 0, m_values.smoothing);
        SendDlgItemMessage(m_window, kIdWidthSpin, UDM_SETPOS32, 0, m_values.thickness);
        SendDlgItemMessage(m_window, kIdPrecisionSpin, UDM_SETPOS32, 0, m_values.precision);
        check(kIdShowLabel, m_values.showLabel != 0);
        numberRule();
        m_filling = false;
    }

    // What was changed is recorded, handed to the task and applied; a value
    // out of its range keeps the page (said) and changes nothing.
    bool CanLeave() override
    {
        if (!Window())
            return true;
        if (!readControls())
            return false;
        const PageValues& v = m_values;
        const PageValues was = PageValues::of(m_task);
        struct Change {
            int value, before;
            const char* name;
        };
        const Change changes[] = {
            {v.smoothing, was.smoothing, "CLPRO_SMOOTHING"},
            {v.thickness, was.thickness, "CLPRO_THICKNESS"},
            {v.applyICal, was.applyICal, "CLPRO_APPLY_ICAL"},
            {v.applySCal, was.applySCal, "CLPRO_APPLY_SCAL"},
            {v.autoScale, was.autoScale, "CLPRO_AUTO_SCALE"},
            {v.precision, was.precision, "CLPRO_PRECISION"},
            {v.showLabel, was.showLabel, "CLPRO_SHOW_LABEL"},
            {v.showNumber, was.showNumber, "CLPRO_SHOW_NUMBER"},
        };
        const bool recording = !pfx::MacroRunning(m_task.MainWindow());
        if (recording)
            for (const Change& c : changes)
                if (c.value != c.before)
                    PfxRecordFunction("VtClprSet(%s, %d)", c.name, c.value);
        const bool profile
            = v.smoothing != was.smoothing || v.thickness != was.thickness || v.applyICal != was.applyICal;
        // The samplers are read again below; a replay does it too, which a
        // set alone does only while every set refreshes.
        if (recording && profile && !m_task.autoRefresh && m_task.activeState(false)) {
            PfxRecordFunction("VtClprSet(CLPR_AUTO_REFRESH, 1)");
            PfxRecordFunction("VtClprSet(CLPR_AUTO_REFRESH, 0)");
        }
        const bool spatial = v.applySCal != was.applySCal;
        const bool display = v.autoScale != was.autoScale || v.precision != was.precision
            || v.showLabel != was.showLabel || v.showNumber != was.showNumber;
        // The settings are the task's: a state made later for an image
        // takes its kernel and sampling from them.
        v.into(m_task);
        if (CaliperImageState* state = m_task.activeState(false)) {
            state->kernel = GaussianKernel(m_task.smoothing);
            if (profile) {
                WindowRefreshAll(m_task, false);
            } else {
                if (spatial)
                    WindowRefreshMeasurements(m_task, false);
                if (display) {
                    BuildMarkers(m_task, *state, false);
                    // The values are shown with the new decimals.
                    if (v.precision != was.precision)
                        WindowRefreshMeasurements(m_task, false);
                }
            }
        }
        return true;
    }

private:
    void check(int id, bool on) { CheckDlgButton(m_window, id, on ? BST_CHECKED : BST_UNCHECKED); }
    bool checked(int id) const { return IsDlgButtonChecked(m_window, id) == BST_CHECKED; }
    std::string editText(int id) const
    {
        char buffer[64] = "";
        GetDlgItemText(m_window, id, buffer, sizeof buffer);
        return buffer;
    }

    // The range message, or the message for no number, and the focus to the
    // edit.
    bool refuse(int id, int low, int high, bool number)
    {
        // The focus the message takes and gives back reads the edit again:
        // one message a refusal.
        if (m_refusing)
            return false;
        m_refusing = true;
        char message[256];
        if (number)
            std::snprintf(message, sizeof message, ToolText(kTextRange).c_str(), low, high);
        else
            std::snprintf(message, sizeof message, "%s", ToolText(kTextInteger).c_str());
        PfxMessageBox(message, ToolText(kTextCaliper).c_str(), MB_OK | MB_ICONEXCLAMATION, 0);
        if (const HWND edit = GetDlgItem(m_window, id)) {
            SetFocus(edit);
            SendMessage(edit, EM_SETSEL, 0, -1);
        }
        m_refusing = false;
        return false;
    }

    bool readNumber(int id, bool isSigned, int low, int high, int& into)
    {
        long value = 0;
        if (!parseNumber(editText(id), isSigned, value))
            return refuse(id, low, high, false);
        if (value < low || value > high)
            return refuse(id, low, high, true);
        into = static_cast<int>(value);
        return true;
    }

    // The controls read into the page in their order; the first value out
    // of its range stops the reading (said), those before it are kept.
    bool readControls()
    {
        m_values.applyICal = checked(kIdApplyICal) ? 1 : 0;
        m_values.applySCal = checked(kIdApplySCal) ? 1 : 0;
        m_values.autoScale = checked(kIdAutoScale) ? 1 : 0;
        if (!readNumber(kIdSmoothing, true, 1, 51, m_values.smoothing)
            || !readNumber(kIdWidth, true, 1, 21, m_values.thickness)
            || !readNumber(kIdPrecision, false, 0, 6, m_values.precision))
            return false;
        m_values.showLabel = checked(kIdShowLabel) ? 1 : 0;
        m_values.showNumber = checked(kIdShowNumber) ? 1 : 0;
        return true;
    }

    // The number box is enabled while labels are shown, and checked then
    // when the page's number setting is on.
    void numberRule()
    {
        const bool labels = checked(kIdShowLabel);
        EnableWindow(GetDlgItem(m_window, kIdShowNumber), labels ? TRUE : FALSE);
        check(kIdShowNumber, labels && m_values.showNumber == 1);
    }

    // The markers and the chart follow a marker switch at once; the switch
    // is recorded then, since leaving the page finds the task changed
    // already.
    void markersChanged(const char* name, int value)
    {
        if (!pfx::MacroRunning(m_task.MainWindow()))
            PfxRecordFunction("VtClprSet(%s, %d)", name, value);
        if (CaliperImageState* state = m_task.activeState(false))
            BuildMarkers(m_task, *state, false);
        WindowRefreshAll(m_task, true);
    }

    void command(int id, int code) override
    {
        switch (id) {
        case kIdSmoothing:
        case kIdWidth:
            if (code == EN_CHANGE) {
                // Zero or no number is taken back before anything is read:
                // the text before it was a number.
                long value = 0;
                if (!parseNumber(editText(id), false, value) || value == 0) {
                    m_filling = true;
                    SendDlgItemMessage(m_window, id, EM_UNDO, 0, 0);
                    m_filling = false;
                    return;
                }
                readControls();
            } else if (code == EN_KILLFOCUS) {
                if (!readControls())
                    return;
                int& value = id == kIdSmoothing ? m_values.smoothing : m_values.thickness;
                if (value % 2 == 0) {
                    value |= 1;
                    m_filling = true;
                    SetDlgItemInt(m_window, id, static_cast<UINT>(value), TRUE);
                    m_filling = false;
                    SetFocus(GetDlgItem(m_window, id));
                }
            }
            return;
        case kIdPrecision:
            if (code == EN_CHANGE)
                readControls();
            return;
        case kIdShowLabel:
            if (code != BN_CLICKED)
                return;
            numberRule();
            m_task.showLabel = checked(kIdShowLabel) ? 1 : 0;
            m_values.showLabel = m_task.showLabel;
            markersChanged("CLPRO_SHOW_LABEL", m_task.showLabel);
            return;
        case kIdShowNumber:
            if (code != BN_CLICKED)
                return;
            m_task.showNumber = checked(kIdShowNumber) ? 1 : 0;
            m_values.showNumber = m_task.showNumber;
            markersChanged("CLPRO_SHOW_NUMBER", m_task.showNumber);
            return;
        default:
            return;
        }
    }

    bool initialised() override
    {
        m_filling = true;
        const struct {
            int spin, low, high;
        } spins[] = {{kIdSmoothingSpin, 1, 51}, {kIdWidthSpin, 1, 21}, {kIdPrecisionSpin, 0, 6}};
        for (const auto& s : spins)
            SendDlgItemMessage(m_window, s.spin, UDM_SETRANGE32, static_cast<WPARAM>(s.low), s.high);
        m_filling = false;
        return true;
    }

    INT_PTR message(UINT msg, WPARAM wParam, LPARAM) override
    {
        if (msg == WM_SHOWWINDOW && wParam)
            ShowOptions();
        return FALSE;
    }

    CaliperTask& m_task;
    bool m_refusing = false;
    PageValues m_values;
};

} // namespace

std::unique_ptr<OptionsPage> MakeOptionsPage(CaliperTask& task)
{
    return std::make_unique<OptionsPageImpl>(task);
}

} // namespace clpr
