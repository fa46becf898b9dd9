// The intensity calibration dialog and its curve graph (icaldlg.h): the
// calibration list, the current calibration's name, unit, type and number
// of samples, the reference set and the system calibrations, the curve,
// and the sub-dialogs of the free-form curve (icalcurve.h), the optical
// density levels (icallevel.h) and the step tablet (steptablet.h).  Every
// change the user makes is recorded as the statement that repeats it.
#include "icaldlg.h"

#include "calcombo.h"
#include "dialogtips.h"
#include "icalcurve.h"
#include "icallevel.h"
#include "itask.h"
#include "steptablet.h"

#include "kspfx/dialogitems.h"
#include "kspfx/graphtext.h"
#include "kspfx/host.h"
#include "ksedit.h"
#include "ksgrph32.h"
#include "opxcal.h"
#include "vtproto/appmsg.h"
#include "vtutil/errors.h"
#include "vtutil/placement.h"

#include <vtsys/winctrl.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace vtcal {

namespace {

// Shows the task's current intensity calibration and turns the user's commands into changes of it.
// The dialog object sits in the slot task.dialog(); closing hides the window and a later show
// reuses it, and the ICalDialog functions reach it through live(). Commands change the calibration
// through the task or OpxCalIntensityAttr and then refill the controls from there, with m_filling
// set so that notifications caused by the refill are ignored. The graph fetches its data through
// plotCallback, g_dialog and plotData(). While a sub-dialog is open this window is hidden, and
// kSubWindowClosed brings it back.
constexpr int kDialogId = 17;
constexpr const char* kCaption = "輝度較正";
constexpr const char* kNone = "<なし>";
constexpr const char* kNoSystem = "(システム基準較正が設定されていません)";
constexpr const char* kOutOfMemory = "メモリ不足。.\n他のアプリケーションを閉じてからやり直して下さい。";
constexpr const char* kTabletCaption = "ステップタブレット";
constexpr const char* kFormatRefused = "この画像ﾃﾞｰﾀ形式はｻﾎﾟｰﾄしていません";
// Longest name commitRename() sends, counted in chars of the string.
constexpr int kNameLength = 128;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;

// The two type buttons are BS_RADIOBUTTON, not the automatic kind: a click does not move the mark.
// refillFields() sets it from the calibration's type, so a refused change leaves the old type
// marked. The name combo box has no sort style, which keeps the "none" entry in row 0.
const VtDlgItem kItems[] = {
    {-1, "STATIC", "較正名:", kChild | SS_LEFT, 0, 7, 9, 40, 8},
    {kICalReferenceOnly, "BUTTON", "基準較正のみ表示", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 25, 104, 10},
    {kICalReference, "BUTTON", "基準較正", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 117, 25, 100, 10},
    {kICalFreeCurve, "BUTTON", "自由曲線", kChild | WS_TABSTOP | WS_GROUP | BS_RADIOBUTTON, 0, 13, 50, 94, 10},
    {kICalDensity, "BUTTON", "標準光学濃度", kChild | BS_RADIOBUTTON, 0, 13, 62, 94, 10},
    // After the buttons it frames, as group boxes go.
    {-1, "BUTTON", "較正のタイプ", kChild | BS_GROUPBOX, 0, 7, 39, 104, 38},
    {kICalUnit, KSEDIT_CLASS, "単位", kChild | WS_TABSTOP | WS_GROUP | KSES_TEXT | KSES_CAPTION(3), 0, 117, 43, 101,
        13},
    {kICalSamples, KSEDIT_CLASS, "サンプル数", kChild | WS_TABSTOP | KSES_CAPTION(4), 0, 117, 62, 101, 13},
    {kICalSystem, "BUTTON", "システム", kButton, 0, 7, 83, 50, 14},
    {kICalSystemName, "STATIC", "", kChild | SS_LEFT | SS_ENDELLIPSIS, 0, 62, 86, 156, 8},
    {kICalNew, "BUTTON", "新規", kButton, 0, 225, 7, 88, 14},
    {kICalDelete, "BUTTON", "削除", kButton, 0, 225, 23, 88, 14},
    {kICalDeleteAll, "BUTTON", "すべて削除", kButton, 0, 225, 39, 88, 14},
    {kICalDefault, "BUTTON", "デフォルト", kButton, 0, 225, 55, 88, 14},
    {kICalOptions, "BUTTON", "オプション...", kButton, 0, 225, 71, 88, 14},
    {kICalStepTablet, "BUTTON", "ステップタブレット...", kButton, 0, 225, 87, 88, 14},
    // The graph's place: painted by the dialog, so the control itself is
    // never shown.
    {kICalGraph, "STATIC", "", WS_CHILD | SS_LEFT, 0, 7, 108, 306, 142},
    {IDOK, "BUTTON", "閉じる", kButton, 0, 258, 255, 55, 14},
    // Last, so that its dropped list lies over the controls below it.
    {kICalNames, "COMBOBOX", "", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, 48, 7, 170, 120},
};

const VtDlgTemplate kTemplate = {nullptr, kDialogId, kCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0,
    0, 320, 276, kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

const DialogTip kTips[] = {
    {kICalNames, "使用できる輝度較正"},
    {kICalStepTablet, "ステップタブレットから較正を作成します"},
    {kICalNew, "新しい輝度較正を作成します"},
    {kICalDefault, "較正をデフォルト値に戻します"},
    {kICalOptions, "較正曲線または光学濃度のレベルを設定します"},
    {kICalFreeCurve, "自由曲線の較正"},
    {kICalDensity, "標準光学濃度の較正"},
    {kICalDelete, "現在の較正を削除します"},
    {kICalDeleteAll, "すべての較正を削除します"},
    {kICalUnit, "較正値の単位"},
    {kICalSamples, "較正テーブルのサンプル数"},
    {kICalSystem, "現在の較正をこの画像クラスのシステム基準較正にします"},
    {kICalReference, "基準較正に加えます"},
};

// plotCallback receives no pointer to the dialog and finds it here. Set in onInitDialog() before
// the graph is made; the destructor clears it only if it still names the dialog being deleted.
IntensityCalDialog* g_dialog = nullptr;

LONG CALLBACK plotCallback(LONG code, HGRPLOT plot, GrPlotRequest* request);

} // namespace

// Owns the graph, the buffers its plots read from, and at most one sub-dialog, either the curve
// editor or the density dialog. The calibrations themselves belong to the task; the controls are a
// view that refresh() can rebuild at any time.
class IntensityCalDialog : public CkTaskDlg {
public:
    explicit IntensityCalDialog(IntensityCalTask& task)
        : CkTaskDlg(&kTemplate, task.MainWindow(), nullptr)
        , m_task(task)
    {
    }

    ~IntensityCalDialog() override
    {
        // Sub-windows go first, as they are owned by this window and work on the same task. The
        // graph goes while g_dialog and m_data are still valid, so a callback made during its
        // destruction still finds both.
        closeSubWindows();
        destroyGraph();
        if (g_dialog == this)
            g_dialog = nullptr;
    }

    bool onInitDialog() override
    {
        CkTaskDlg::onInitDialog();
        g_dialog = this;
        if (m_task.defaultUnit().empty())
            m_task.setDefaultUnit("階調");
        KseSetRange(m_hwnd, kICalSamples, 4, 256);
        // The graph must exist before refresh(), which sets its axis labels and asks for a redraw.
        makeTips();
        createGraph();
        refresh();
        if (m_task.openStepTablet()) {
            // Cleared before posting, because activated() tests the same flag and would otherwise
            // open the tablet a second time. The command is posted, not called, so that it runs
            // after the initialisation has returned.
            m_task.setOpenStepTablet(false);
            PostMessage(m_hwnd, WM_COMMAND, MAKEWPARAM(kICalStepTablet, BN_CLICKED), 0);
        }
        return true;
    }

    // ---- Filling ----

    void refresh()
    {
        if (m_graph)
            GrGraphControl(
                m_graph, GRC_LABELFRACTION | GRC_SET, GR_AXIS_X, m_task.imageType() == IMC_FLOAT ? 1 : 0, nullptr);
        // The list comes before updateStates(), which decides by the number of rows in it.
        // Refilling also drops a name that was typed but not committed, so callers that want to
        // keep it run commitRename() first.
        refillList();
        refillFields();
        updateStates(false);
        std::string caption = kCaption;
        if (HWND window = pfx::ActiveWindow(m_task.MainWindow())) {
            std::string title = pfx::WindowTitle(m_task.MainWindow(), window);
            if (title.size() > 260)
                title.resize(260);
            caption += " - " + title;
        }
        SetWindowText(m_hwnd, caption.c_str());
    }

    // Rebuilds the name list, with each row's calibration handle as its item data. The
    // calibrations are added first and "none" is then inserted at row 0 with handle 0, which moves
    // the others down by one: two calibrations give three rows, with the handles in rows 1 and 2.
    void refillList()
    {
        const HWND combo = item(kICalNames);
        m_filling = true;
        SendMessage(combo, CB_RESETCONTENT, 0, 0);
        const std::vector<CalHandle>& shown = m_task.referenceOnly() ? m_task.references() : m_task.calibrations();
        for (CalHandle cal : shown) {
            const auto at
                = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(IntensityCalTask::name(cal).c_str()));
            SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(cal));
        }
        SendMessage(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(kNone));
        SendMessage(combo, CB_SETITEMDATA, 0, 0);
        SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(CalComboIndex(combo, m_task.current())), 0);
        m_nameEdited = false;
        m_filling = false;
        check(kICalReferenceOnly, m_task.referenceOnly() != 0);
    }

    // Shows the current calibration's type, sample count and unit, and the system calibration for
    // the class of the active image, which need not be the current one. m_filling keeps
    // unitTyped() and samplesChanged() from taking these values for user input.
    void refillFields()
    {
        m_filling = true;
        // An integer image allows one sample for each grey level: a high end of 255 gives a top of
        // 256. The max() keeps the range from turning round when the image's high end is below 3.
        const double top = m_task.imageType() == IMC_FLOAT ? 1000.0 : m_task.imageHigh() + 1.0;
        KseSetRange(m_hwnd, kICalSamples, 4, std::max(4.0, top));
        const CalHandle cal = m_task.current();
        if (cal) {
            const int type = IntensityCalTask::type(cal);
            check(kICalFreeCurve, type == kFreeCurve);
            check(kICalDensity, type == kOpticalDensity);
            KseSetValue(m_hwnd, kICalSamples, IntensityCalTask::shortValue(cal, OPXCAL_IN_SAMPLE_COUNT));
            setUnitText(IntensityCalTask::unit(cal));
        } else {
            check(kICalFreeCurve, false);
            check(kICalDensity, false);
            KseSetValue(m_hwnd, kICalSamples, 2);
        }
        const CalHandle system = m_task.system(ClassSlot(m_task.imageType()));
        setItemText(kICalSystemName, system ? IntensityCalTask::name(system) : std::string(kNoSystem));
        m_filling = false;
        redrawGraph();
        InvalidateRect(m_hwnd, nullptr, TRUE);
    }

    // Enables the controls by active image, current calibration and list length. `deactivating`
    // treats the image as gone even if ActiveImage() still names one. The list holds the "none"
    // row too, so n > 1 means that at least one calibration is listed.
    void updateStates(bool deactivating)
    {
        const bool active = pfx::ActiveImage(m_task.MainWindow()) >= 0 && !deactivating;
        const CalHandle cal = m_task.current();
        const auto n = static_cast<int>(SendMessage(item(kICalNames), CB_GETCOUNT, 0, 0));
        // A response table can be selected, renamed and deleted, but its type, samples and options
        // are closed to editing.
        const bool editable = active && cal && IntensityCalTask::type(cal) != kResponseTable;
        const int imageType = m_task.imageType();
        const bool colour = imageType == IMC_RGB || imageType == IMC_RGB36 || imageType == IMC_RGB48;
        enable(kICalNew, active);
        enable(kICalNames, n > 1);
        enable(kICalUnit, n > 1 && active);
        enable(kICalDelete, cal != 0);
        enable(kICalDeleteAll, n > 1);
        for (int id : {kICalOptions, kICalDefault, kICalFreeCurve, kICalDensity, kICalSamples})
            enable(id, editable);
        enable(kICalStepTablet, active);
        enable(kICalGraph, cal && active);
        enable(kICalReference, cal != 0);
        check(kICalReference, cal && m_task.isReference(cal));
        // Colour images are left out: the system calibration button stays off for the three RGB
        // types.
        enable(kICalSystem, active && !colour);
    }

    // ---- Commands ----

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Handlers change the calibration first, record the statement next and refill the controls
        // last, so the dialog shows what the calibration really took.
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        const bool clicked = code == BN_CLICKED;
        switch (id) {
        case kICalNew:
            if (clicked)
                createNew();
            return true;
        case kICalDefault:
            if (clicked && m_task.current()) {
                m_task.reset();
                record("VtICalReset()");
                refillFields();
            }
            return true;
        case kICalDelete:
            if (clicked && m_task.current()) {
                m_task.destroy(m_task.current());
                record("VtICalDestroy()");
                refresh();
            }
            return true;
        case kICalDeleteAll:
            if (clicked) {
                // A copy, since destroy() may change the task's own list during the loop. The loop
                // covers every calibration, also when the list shows the reference set alone, and
                // a single statement stands for the whole loop.
                const std::vector<CalHandle> all = m_task.calibrations();
                for (CalHandle cal : all)
                    m_task.destroy(cal, false);
                record("VtICalDestroyEx(ICAL_ALL)");
                refresh();
            }
            return true;
        case kICalFreeCurve:
        case kICalDensity:
            if (clicked)
                chooseType(id == kICalFreeCurve ? kFreeCurve : kOpticalDensity);
            return true;
        case kICalOptions:
            if (clicked)
                openOptions();
            return true;
        case kICalStepTablet:
            if (clicked)
                openStepTablet();
            return true;
        case kICalSystem:
            if (clicked && m_task.current()) {
                m_task.setSystem(m_task.current());
                refillFields();
            }
            return true;
        case kICalReferenceOnly:
            if (clicked) {
                // The automatic check box has already switched when BN_CLICKED arrives, so
                // isChecked() gives the new state. The current calibration stays the same, hence
                // no refill of the fields.
                m_task.setReferenceOnly(isChecked(kICalReferenceOnly) ? 1 : 0);
                refillList();
                updateStates(false);
            }
            return true;
        case kICalReference:
            if (clicked)
                toggleReference();
            return true;
        case kICalNames:
            names(code);
            return true;
        case kICalUnit:
            if (code == KSN_EDITEND)
                unitTyped();
            return true;
        case kICalSamples:
            // Waits for the spin button's release or the end of typing, so that a long spin makes
            // one change and one statement, not one for each step.
            if (code == KSN_SPINRELEASED || code == KSN_EDITEND)
                samplesChanged();
            return true;
        case kSubWindowClosed:
            subWindowClosed();
            return true;
        default:
            return CkTaskDlg::onCommand(wParam, lParam);
        }
    }

    // Close (and the close box, Escape, the close request): hidden.
    void onOK() override
    {
        // Enter in the name field ends the typing of a name, not the dialog.
        if (ComboHasFocus(item(kICalNames))) {
            commitRename();
            return;
        }
        hide();
    }
    void onCancel() override { hide(); }

    // Commits a typed name first, so that its statement is recorded ahead of the hide statement.
    // The window and its object live on, and ICalDialogShow() can show them again without creating
    // anything.
    void hide()
    {
        commitRename();
        record("VtICalShow(ICAL_HIDE)");
        ShowWindow(m_hwnd, SW_HIDE);
    }

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // EndPaint must follow BeginPaint even without a device context. Returning here keeps
            // the base class from painting the window a second time.
            HDC dc = BeginPaint(m_hwnd, &ps);
            if (dc)
                paintGraph(dc);
            EndPaint(m_hwnd, &ps);
            return 0;
        }
        case WM_CLOSE:
            // Returns without the default handling, which would destroy the window.
            hide();
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE)
                activated();
            break;
        case WM_DESTROY:
            // Sub-windows are closed while their owner still exists. The front window, set to this
            // one in activated(), is then reset to 0 so that the main window does not keep a
            // handle that is about to become invalid.
            closeSubWindows();
            pfx::Request(m_task.MainWindow(), REQ_SET_FRONT_WINDOW, 0);
            break;
        default:
            break;
        }
        return CkTaskDlg::windowProc(msg, wParam, lParam);
    }

    // ---- The graph ----

    void plotData(LONG code, HGRPLOT plot, GrPlotRequest* r)
    {
        // Plot 0 is the sample table drawn as a line, plot 1 the points of a free curve. A
        // callback that arrives while MakePlot() is still running matches neither, as m_plots gets
        // the handle only on return.
        const int which = plot == m_plots[0] ? 0 : plot == m_plots[1] ? 1 : -1;
        if (!r || which < 0)
            return;
        if (code == GRQ_RELEASE) {
            // Frees the buffer that the last GRQ_DATA of this plot pointed to; the graph must not
            // read those pointers after its release request.
            m_data[which].clear();
            m_data[which].shrink_to_fit();
            return;
        }
        if (code != GRQ_RANGE && code != GRQ_DATA)
            return;
        // Zero first, so that the early returns below leave a request without points, including
        // the one after a refused table query.
        r->count = 0;
        r->countHigh = 0;
        const CalHandle cal = m_task.current();
        if (!cal)
            return;
        int count = which == 0 ? IntensityCalTask::shortValue(cal, OPXCAL_IN_SAMPLE_COUNT)
                               : IntensityCalTask::pointCount(cal);
        // Only a free curve has points to mark. For other types the whole request is emptied,
        // ranges included.
        if (which == 1 && (IntensityCalTask::type(cal) != kFreeCurve || count <= 0)) {
            *r = GrPlotRequest {};
            return;
        }
        // The step below divides by count - 1, so one sample would divide by zero.
        if (which == 0 && count < 2)
            return;
        const double low = IntensityCalTask::value(cal, OPXCAL_IN_LOW);
        const double high = IntensityCalTask::value(cal, OPXCAL_IN_HIGH);
        r->xMin = low;
        r->xMax = high;
        r->yMin = IntensityCalTask::value(cal, OPXCAL_IN_OUT_LOW);
        r->yMax = IntensityCalTask::value(cal, OPXCAL_IN_OUT_HIGH);
        r->y2Min = 0;
        r->y2Max = 0;
        if (code != GRQ_DATA) {
            // The count travels in two 16-bit halves: 70000 is sent as 4464 in `count` and 1 in
            // `countHigh`. A range request ends here, with limits and count but no data.
            r->count = static_cast<int16_t>(count & 0xFFFF);
            r->countHigh = static_cast<uint16_t>(count >> 16);
            return;
        }
        std::vector<double>& data = m_data[which];
        if (which == 0) {
            // The calibration's sample table: its values at evenly spaced
            // inputs from the low to the high end of its input range.
            const double step = (high - low) / (count - 1);
            data.assign(static_cast<size_t>(count), 0.0);
            if (OpxCalIntensityAttr(toOpx(cal), OPXCAL_IN_TABLE, 0, 0, data.data()) != 0)
                return;
            // The inputs are not stored: the graph computes them from start and step. An input
            // range of 0 to 255 with 256 samples gives a step of 1. The outputs are read straight
            // from m_data, which must stay unchanged until the graph is done with it.
            r->x = {GR_DOUBLE | GR_COMPUTED, nullptr, 0, 0, low, step};
            r->y = {GR_DOUBLE, data.data(), 0, 8, 0, 0};
        } else {
            // One buffer holds all inputs and then all outputs: with three points, data[0] to
            // data[2] are x and data[3] to data[5] are y. The fourth argument of the query, 0 or
            // 1, picks input or output.
            data.assign(2 * static_cast<size_t>(count), 0.0);
            for (int i = 0; i < count; ++i) {
                OpxCalIntensityAttr(toOpx(cal), OPXCAL_IN_POINT, 0, i, &data[static_cast<size_t>(i)]);
                OpxCalIntensityAttr(toOpx(cal), OPXCAL_IN_POINT, 1, i, &data[static_cast<size_t>(count + i)]);
            }
            r->x = {GR_DOUBLE, data.data(), 0, 8, 0, 0};
            r->y = {GR_DOUBLE, data.data() + count, 0, 8, 0, 0};
        }
        r->y2 = GrDataSource {};
        r->count = static_cast<int16_t>(count & 0xFFFF);
        r->countHigh = static_cast<uint16_t>(count >> 16);
    }

    // ---- Sub-windows and the mouse ----

    bool mouse(HWND window, UINT event, LPARAM lParam)
    {
        // The object outlives its window until kSubWindowClosed is handled, hence the IsWindow()
        // tests. The first sub-dialog that takes the event ends the search.
        if (m_curve && IsWindow(m_curve->hwnd()) && m_curve->mouse(window, event, lParam))
            return true;
        return m_density && IsWindow(m_density->hwnd()) && m_density->mouse(window, event, lParam);
    }

    // Disabling a window does not disable the windows it owns, so the sub-dialogs and their level
    // pickers are switched one by one.
    void enableAll(bool on)
    {
        EnableWindow(m_hwnd, on ? TRUE : FALSE);
        for (CkTaskDlg* sub : {static_cast<CkTaskDlg*>(m_curve), static_cast<CkTaskDlg*>(m_density)})
            if (sub && IsWindow(sub->hwnd()))
                EnableWindow(sub->hwnd(), on ? TRUE : FALSE);
        if (m_curve && m_curve->picker() && IsWindow(m_curve->picker()->hwnd()))
            EnableWindow(m_curve->picker()->hwnd(), on ? TRUE : FALSE);
        if (m_density && m_density->picker() && IsWindow(m_density->picker()->hwnd()))
            EnableWindow(m_density->picker()->hwnd(), on ? TRUE : FALSE);
    }

    CurveEditor* curveEditor() const { return m_curve; }
    DensityDialog* densityDialog() const { return m_density; }

private:
    void enable(int id, bool on) { EnableWindow(item(id), on ? TRUE : FALSE); }
    void record(const std::string& statement, int kind = MACRO_KIND_RESULT)
    {
        pfx::Record(m_task.MainWindow(), statement, kind);
    }

    void setUnitText(const std::string& unit)
    {
        SendDlgItemMessage(m_hwnd, kICalUnit, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(unit.c_str()));
    }

    std::string unitText() const
    {
        // Zeroed, so the result is an empty string when the control writes nothing.
        char text[256] = {};
        SendDlgItemMessage(m_hwnd, kICalUnit, KSM_GETVALUE, sizeof text, reinterpret_cast<LPARAM>(text));
        return text;
    }

    // The active image gets `cal` (none: 0), made for its type.
    void applyToActiveImage(CalHandle cal)
    {
        // Does nothing without an active image; the choice of the current calibration then stands
        // on its own. The calibration's class is set before attaching, so the window receives one
        // that already fits the image. The image is marked modified also when its calibration is
        // taken away.
        const HWND main = m_task.MainWindow();
        const HWND window = pfx::ActiveWindow(main);
        const int32_t image = pfx::ActiveImage(main);
        if (!window || image < 0)
            return;
        if (cal)
            OpxCalIntensityAttr(toOpx(cal), OPXCAL_IN_SET_CLASS, CorImgTypeOf(image), 0, nullptr);
        m_task.attach(window, cal);
        CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    }

    void createNew()
    {
        // The typed name belongs to the calibration that is current now. After create() it would
        // be given to the new one.
        commitRename();
        const CalHandle cal = m_task.create();
        if (!cal) {
            pfx::Message(m_task.MainWindow(), m_hwnd, kCaption, kOutOfMemory, MB_OK | MB_ICONWARNING);
            return;
        }
        // The recorded line keeps the new handle in vtLVal, which the add-to-reference statement
        // below uses.
        record("vtLVal = VtICalCreate()", MACRO_KIND_PLAIN);
        // New calibrations start from the defaults of the active image; the
        // replay resets them too.
        m_task.reset();
        record("VtICalReset()");
        // With the list limited to the reference set, a new calibration outside it would not
        // appear in the list, so it joins the set at once.
        if (isChecked(kICalReferenceOnly)) {
            m_task.addReference(cal);
            record("VtICalSetLong(vtLVal, ICAL_ADD_TO_REF, 0)");
        }
        applyToActiveImage(cal);
        refresh();
    }

    // A click on the type the calibration already has changes and records nothing. When setType()
    // refuses, no statement is recorded and the refill marks the old type again.
    void chooseType(int type)
    {
        const CalHandle cal = m_task.current();
        if (!cal || IntensityCalTask::type(cal) == type)
            return;
        if (m_task.setType(cal, type))
            record(type == kFreeCurve ? "VtICalShowFormat(0)" : "VtICalShowFormat(1)");
        refillFields();
        updateStates(false);
    }

    void toggleReference()
    {
        const CalHandle cal = m_task.current();
        if (!cal)
            return;
        if (isChecked(kICalReference)) {
            m_task.addReference(cal);
            record("VtICalSetLong(ICAL_CURRENT_CAL, ICAL_ADD_TO_REF, 0)");
        } else {
            m_task.removeReference(cal);
            record("VtICalSetLong(ICAL_CURRENT_CAL, ICAL_REMOVE_FROM_REF, 0)");
        }
        // With the list limited to the reference set, a calibration taken out of it must leave the
        // list too, so the rows are rebuilt.
        refillList();
        updateStates(false);
    }

    void names(int code)
    {
        // refillList() changes the combo box itself; without this test its changes could be taken
        // for the user's.
        if (m_filling)
            return;
        const HWND combo = item(kICalNames);
        switch (code) {
        case CBN_EDITCHANGE:
            // Typing renames the current calibration, but only when the field is left or another
            // command commits it. Without a calibration there is nothing to rename, so row 0 is
            // selected again, which puts the "none" text back over what was typed.
            if (m_task.current()) {
                m_nameEdited = true;
            } else {
                m_filling = true;
                SendMessage(combo, CB_SETCURSEL, 0, 0);
                m_filling = false;
            }
            return;
        case CBN_KILLFOCUS:
            commitRename();
            return;
        case CBN_SELCHANGE: {
            commitRename();
            const auto index = static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
            if (index < 0)
                return;
            // Row 0 carries handle 0: choosing it leaves no current calibration and takes the
            // active image's calibration away.
            const auto cal = static_cast<CalHandle>(SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
            const std::string text = index == 0 ? std::string(kNone) : pfx::ComboItemText(combo, index);
            m_task.setCurrent(cal);
            applyToActiveImage(cal);
            record("VtICalSelect(" + PfxMakeQuoteString(text.c_str()) + ")");
            refresh();
            return;
        }
        default:
            return;
        }
    }

    // Gives the current calibration the typed name. It does nothing unless the user has edited the
    // field, so the commands that hide the dialog or change the current calibration can call it
    // freely. The flag is cleared first, so a second call made during the refill returns at once.
    void commitRename()
    {
        if (!m_nameEdited)
            return;
        m_nameEdited = false;
        const CalHandle cal = m_task.current();
        if (!cal)
            return;
        std::string text = itemText(kICalNames);
        // Cut before the comparison, so a name of 130 chars is compared, set and recorded as the
        // same 128.
        if (text.size() > kNameLength)
            text.resize(kNameLength);
        // An unchanged name is neither set nor recorded.
        if (text == IntensityCalTask::name(cal))
            return;
        OpxCalIntensityAttr(toOpx(cal), OPXCAL_IN_SET_NAME, 0, 0, const_cast<char*>(text.c_str()));
        record("VtICalSetName(" + PfxMakeQuoteString(text.c_str()) + ")");
        refillList();
        updateStates(false);
    }

    void unitTyped()
    {
        const CalHandle cal = m_task.current();
        if (m_filling || !cal)
            return;
        const std::string unit = unitText();
        // Leaving the field without a change makes no statement.
        if (unit == IntensityCalTask::unit(cal))
            return;
        OpxCalIntensityAttr(toOpx(cal), OPXCAL_IN_SET_UNIT, 0, 0, const_cast<char*>(unit.c_str()));
        record("VtICalSetUnitName(" + PfxMakeQuoteString(unit.c_str()) + ")");
    }

    void samplesChanged()
    {
        const CalHandle cal = m_task.current();
        if (m_filling || !cal)
            return;
        const double shown = KseValue(m_hwnd, kICalSamples);
        // Samples are whole: 12.7 counts as 12, and if the calibration already has 12 nothing is
        // set or recorded.
        const int samples = static_cast<int>(std::trunc(shown));
        if (samples == IntensityCalTask::shortValue(cal, OPXCAL_IN_SAMPLE_COUNT))
            return;
        if (OpxCalIntensityAttr(toOpx(cal), OPXCAL_IN_SET_SAMPLE_COUNT, samples, 0, nullptr) != 0) {
            // The count was refused; the refill puts the calibration's own count back into the
            // field.
            refillFields();
            return;
        }
        record("VtICalSetSamples(" + std::to_string(samples) + ")");
        refillFields();
        updateStates(false);
    }

    // Opens the editor that fits the type: the curve editor for a free curve, the density dialog
    // for optical density, nothing for other types. The first test allows one sub-dialog at a
    // time, as both work on the same current calibration.
    void openOptions()
    {
        const CalHandle cal = m_task.current();
        if (!cal || m_curve || m_density)
            return;
        commitRename();
        CkTaskDlg* sub = nullptr;
        if (IntensityCalTask::type(cal) == kFreeCurve) {
            m_curve = new (std::nothrow) CurveEditor(m_task, m_hwnd);
            sub = m_curve;
        } else if (IntensityCalTask::type(cal) == kOpticalDensity) {
            m_density = new (std::nothrow) DensityDialog(m_task, m_hwnd);
            sub = m_density;
        }
        if (!sub)
            return;
        if (!sub->Create()) {
            // One of the two is null here, by the test at the top, and deleting null does nothing.
            // The pointers must be reset, or the next call would take a sub-dialog for open.
            delete m_curve;
            delete m_density;
            m_curve = nullptr;
            m_density = nullptr;
            return;
        }
        // Hidden only once the sub-dialog exists, so a failed Create() leaves this window visible.
        // Hiding an owner does not hide the windows it owns.
        ShowWindow(m_hwnd, SW_HIDE);
        ShowWindow(sub->hwnd(), SW_SHOW);
        SetActiveWindow(sub->hwnd());
    }

    void openStepTablet()
    {
        const int type = m_task.imageType();
        if (type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48) {
            pfx::Message(m_task.MainWindow(), m_hwnd, kTabletCaption, kFormatRefused, MB_OK | MB_ICONWARNING);
            return;
        }
        commitRename();
        if (const CalHandle cal = m_task.current())
            m_task.setType(cal, kFreeCurve);
        // Hidden while the tablet's dialog is open: it posts
        // kSubWindowClosed when it ends.  When it cannot open, back at once.
        ShowWindow(m_hwnd, SW_HIDE);
        if (!StepTabletRun(m_task, m_hwnd) && IsWindow(m_hwnd)) {
            ShowWindow(m_hwnd, SW_SHOW);
            refresh();
        }
    }

    // The message is posted because a sub-dialog cannot be deleted from within its own window
    // procedure. The object whose window is gone is deleted here, and this dialog returns when no
    // sub-dialog is left. refresh() then picks up what the sub-dialog changed.
    void subWindowClosed()
    {
        // Posted by a window that is gone (or going): its object goes here.
        if (m_curve && !IsWindow(m_curve->hwnd())) {
            delete m_curve;
            m_curve = nullptr;
        }
        if (m_density && !IsWindow(m_density->hwnd())) {
            delete m_density;
            m_density = nullptr;
        }
        if (m_curve || m_density)
            return;
        ShowWindow(m_hwnd, SW_SHOW);
        SetActiveWindow(m_hwnd);
        refresh();
    }

    // Runs on WM_DESTROY and again from the destructor; the null pointers make the second run, or
    // a kSubWindowClosed still in the queue, harmless. Windows are destroyed before their objects,
    // because the handling of WM_DESTROY still uses the object.
    void closeSubWindows()
    {
        for (CkTaskDlg** sub : {reinterpret_cast<CkTaskDlg**>(&m_curve), reinterpret_cast<CkTaskDlg**>(&m_density)})
            if (*sub && IsWindow((*sub)->hwnd()))
                DestroyWindow((*sub)->hwnd());
        delete m_curve;
        delete m_density;
        m_curve = nullptr;
        m_density = nullptr;
    }

    void activated()
    {
        const HWND main = m_task.MainWindow();
        // The main window learns which window is in front and, when the task has a client number,
        // which slot is active; a negative number means none to report.
        pfx::Request(main, REQ_SET_FRONT_WINDOW, reinterpret_cast<LPARAM>(m_hwnd));
        if (m_task.GetClientId() >= 0)
            pfx::Request(main, REQ_SET_ACTIVE_SLOT, m_task.GetClientId());
        if (m_task.openStepTablet()) {
            // Same order as in onInitDialog(): the flag is cleared before the command is posted,
            // so one request opens the tablet once.
            m_task.setOpenStepTablet(false);
            PostMessage(m_hwnd, WM_COMMAND, MAKEWPARAM(kICalStepTablet, BN_CLICKED), 0);
        }
    }

    void makeTips()
    {
        m_tips = ShowDialogTips(m_hwnd, kTips, [](int id) { return id == kICalUnit || id == kICalSamples; });
    }

    // Makes the graph with two plots that hold no data of their own but ask plotCallback for it.
    // If the graph cannot be made, m_graph stays null and the dialog works on with an empty frame
    // in its place.
    void createGraph()
    {
        GrGraph g {};
        GrGraphTemplate(&g);
        pfx::MakeLineGraph(g, "OptDen Calibration", "Input", "Output");
        for (int axis = 0; axis < 3; ++axis) {
            g.axis[axis].mode = GRA_UNION;
            // Starting ranges until the plots report their own: 0 to 255 on the input axis, 0 to 1
            // on the other two.
            g.axis[axis].range[0] = 0.0;
            g.axis[axis].range[1] = axis == GR_AXIS_X ? 255.0 : 1.0;
            g.axis[axis].fraction = axis == GR_AXIS_X ? 0 : 1;
            g.axis[axis].labelFormat = 10;
        }
        m_graph = GrGraphCreate(&g);
        if (!m_graph)
            return;
        for (int i = 0; i < 2; ++i)
            m_plots[i] = pfx::MakePlot(m_graph, &plotCallback, [i](GrPlot& p) {
                // The names in the graph differ from the data: "Intensity" is the sample table, a
                // solid line without markers, and "Samples" is the points of the free curve, blue
                // squares without a line.
                std::snprintf(p.name.text, sizeof p.name.text, "%s", i == 0 ? "Intensity" : "Samples");
                p.name.colour = i == 0 ? 0xFFFFFFFF : RGB(0, 0, 255);
                p.lineStyle = i == 0 ? PS_SOLID : PS_NULL;
                p.marker = i == 0 ? GR_MARKER_CUSTOM : GR_MARKER_SQUARE;
                p.markerMode = i == 0 ? GRM_NONE : GRM_ALL;
                p.autoX = p.autoY = 1;
            });
    }

    void destroyGraph()
    {
        if (m_graph)
            GrGraphDestroy(m_graph);
        m_graph = nullptr;
        // Old handles must not match in plotData() once the graph is gone.
        m_plots[0] = m_plots[1] = nullptr;
    }

    // The control is hidden, but it still has a position, which serves as the graph's rectangle
    // for painting and invalidating.
    RECT graphArea() const { return pfx::ItemClientRect(m_hwnd, kICalGraph); }

    void redrawGraph()
    {
        const RECT area = graphArea();
        InvalidateRect(m_hwnd, &area, TRUE);
    }

    void paintGraph(HDC dc)
    {
        const RECT area = graphArea();
        if (m_graph && m_task.current()) {
            GrGraphPaint(m_graph, dc, &area, nullptr, 1);
            return;
        }
        // Without a graph or a calibration the area becomes a white rectangle with a black border.
        // Stock objects are not deleted, but the old brush and pen must go back into the device
        // context.
        HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        HPEN black = static_cast<HPEN>(GetStockObject(BLACK_PEN));
        HGDIOBJ oldBrush = SelectObject(dc, white);
        HGDIOBJ oldPen = SelectObject(dc, black);
        Rectangle(dc, area.left, area.top, area.right, area.bottom);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
    }

    // Held by reference, so the task must outlive the dialog.
    IntensityCalTask& m_task;
    HGRGRAPH m_graph = nullptr;
    HGRPLOT m_plots[2] = {nullptr, nullptr};
    // Same index as m_plots. The graph reads these buffers through raw pointers, so they change
    // only in answer to its own requests.
    std::vector<double> m_data[2];
    // The name field holds typing that commitRename() has not yet taken.
    bool m_nameEdited = false;
    // True while code fills the controls; names(), unitTyped() and samplesChanged() then ignore
    // their notifications.
    bool m_filling = false;
    HWND m_tips = nullptr;
    CurveEditor* m_curve = nullptr;
    DensityDialog* m_density = nullptr;
};

namespace {

LONG CALLBACK plotCallback(LONG code, HGRPLOT plot, GrPlotRequest* request)
{
    // Without a dialog the request is left as it came.
    if (g_dialog)
        g_dialog->plotData(code, plot, request);
    return 0;
}

// The task's dialog if its window exists, otherwise null. The object can outlast its window, so
// the pointer alone does not show that the dialog can be used.
IntensityCalDialog* live(IntensityCalTask& task)
{
    IntensityCalDialog* dialog = task.dialog();
    return dialog && IsWindow(dialog->hwnd()) ? dialog : nullptr;
}

} // namespace

// Mode 0 closes, 1 shows and 4 minimizes. The result tells whether the mode is known, not whether
// a window appeared: a failed creation answers true as well.
bool ICalDialogShow(IntensityCalTask& task, int mode)
{
    switch (mode) {
    case 0:
        // Posted, so the dialog hides once its messages are processed, after this call has
        // returned. WM_CLOSE runs hide(), which commits a typed name and records the hiding.
        if (IntensityCalDialog* dialog = live(task))
            PostMessage(dialog->hwnd(), WM_CLOSE, 0, 0);
        return true;
    case 1: {
        if (!task.inMacro())
            pfx::Record(task.MainWindow(), "VtICalShow(1)");
        // A reference to the task's slot, so the assignments below change the slot itself. It is
        // filled before Create(), so calls that arrive during the initialisation already find the
        // object.
        IntensityCalDialog*& dialog = task.dialog();
        // The window was destroyed but its object is still in the slot; it must go before a new
        // dialog takes its place.
        if (dialog && !IsWindow(dialog->hwnd())) {
            delete dialog;
            dialog = nullptr;
        }
        if (!dialog) {
            dialog = new (std::nothrow) IntensityCalDialog(task);
            if (!dialog)
                return true;
            dialog->SetTask(&task);
            if (!dialog->Create()) {
                delete dialog;
                dialog = nullptr;
                return true;
            }
        }
        ShowWindow(dialog->hwnd(), SW_SHOW);
        SetActiveWindow(dialog->hwnd());
        // A reused dialog may show an older state from before it was hidden.
        dialog->refresh();
        return true;
    }
    case 4:
        if (IntensityCalDialog* dialog = live(task))
            ShowWindow(dialog->hwnd(), SW_MINIMIZE);
        return true;
    default:
        return false;
    }
}

bool ICalDialogExists(IntensityCalTask& task)
{
    return live(task) != nullptr;
}

HWND ICalDialogWindow(IntensityCalTask& task)
{
    IntensityCalDialog* dialog = live(task);
    return dialog ? dialog->hwnd() : nullptr;
}

bool ICalDialogMove(IntensityCalTask& task, int x, int y)
{
    IntensityCalDialog* dialog = live(task);
    if (!dialog)
        return false;
    // Moves without changing size or order and without activating; the two zeros for the size are
    // ignored because of SWP_NOSIZE.
    SetWindowPos(dialog->hwnd(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

void ICalDialogRefresh(IntensityCalTask& task)
{
    if (IntensityCalDialog* dialog = live(task))
        dialog->refresh();
}

void ICalDialogRefreshList(IntensityCalTask& task)
{
    if (IntensityCalDialog* dialog = live(task)) {
        // Rebuilds the names and the enabled state only; the fields and the graph keep what they
        // show.
        dialog->refillList();
        dialog->updateStates(false);
    }
}

void ICalDialogEnable(IntensityCalTask& task, bool enabled)
{
    if (IntensityCalDialog* dialog = live(task))
        dialog->enableAll(enabled);
}

void ICalDialogImageActivated(IntensityCalTask& task, bool active)
{
    IntensityCalDialog* dialog = live(task);
    if (!dialog)
        return;
    dialog->refresh();
    // Must follow refresh(), which ends in updateStates(false) and would enable the controls again
    // for an image that is being deactivated.
    if (!active)
        dialog->updateStates(true);
}

void ICalDialogDestroy(IntensityCalTask& task)
{
    IntensityCalDialog*& dialog = task.dialog();
    if (dialog) {
        // The window goes first, so that WM_DESTROY still reaches a complete object; the slot is
        // then emptied for a later show.
        if (IsWindow(dialog->hwnd()))
            DestroyWindow(dialog->hwnd());
        delete dialog;
    }
    dialog = nullptr;
}

void ICalDialogDataProc(IntensityCalTask& task, LONG code, void* plot, void* record)
{
    // `plot` and `record` must really be a plot handle and a GrPlotRequest, as the casts check
    // nothing.
    if (IntensityCalDialog* dialog = live(task))
        dialog->plotData(code, static_cast<HGRPLOT>(plot), static_cast<GrPlotRequest*>(record));
}

bool ICalLevelPickerMouse(IntensityCalTask& task, HWND window, UINT event, WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    // Only the left button and mouse moves matter to the level pickers. The result tells whether a
    // sub-dialog took the event.
    if (event != WM_LBUTTONDOWN && event != WM_LBUTTONUP && event != WM_MOUSEMOVE)
        return false;
    IntensityCalDialog* dialog = live(task);
    return dialog && dialog->mouse(window, event, lParam);
}

} // namespace vtcal
