// The spatial calibration dialog: the calibration list of the spatial task,
// the current calibration's unit, scale per axis (in pixels per unit or in
// units per pixel), aspect ratio, origin and angle, the reference set and
// the system calibration, a calibration from the image's resolution, and
// the windows that take values from the image (on-image dialogs, the
// marker dialog, the wizard).  Every change goes to the calibration at once
// and is recorded as the statements that repeat it.
#include "spatialdlg.h"

#include "calcombo.h"
#include "caldialogs.h"
#include "dialogtips.h"
#include "marker.h"
#include "task.h"
#include "units.h"

#include "corimg.h"
#include "kspfx/colourchoice.h"
#include "kspfx/dialogitems.h"
#include "kspfx/host.h"
#include "kspfx/kspfx.h"
#include "ksedit.h"
#include "opxcal.h"
#include "vtproto/appmsg.h"
#include "vtutil/errors.h"
#include "vtutil/placement.h"

#include <vtsys/commdlg.h>
#include <vtsys/winctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace vtcal {

class SpatialCalibrationDialog;

namespace {

constexpr int kDialogId = 10;
constexpr const char* kCaption = "空間較正";
// What the user reads when there is no system calibration. Recorded statements use kSelectNoneText
// instead, since a translated text would not be understood on replay.
constexpr const char* kNone = "<なし>";
// What VtSCalSelect takes for no calibration.
constexpr const char* kSelectNoneText = "<none>";
constexpr const char* kOutOfMemory = "メモリ不足。.\n他のアプリケーションを閉じてからやり直して下さい。";
constexpr const char* kNoActiveImage = "アクティブな画像がありません。";
constexpr const char* kNoResolution = "アクティブな画像には解像度が設定されていません。";
constexpr const char* kBadScale = "倍率には 0 より大きい数値を入力して下さい。";
// The arguments are the field's name, then its lower and upper limit, in the order acceptable()
// passes them; an aspect of 12 is answered with the limits 0.1 and 10.
constexpr const char* kBadValue = "%s には %g から %g までの数値を入力して下さい。";
constexpr const char* kAdjusting = "画像の空間較正を調整中です。閉じてもよろしいですか？";
constexpr const char* kBinning
    = "画像がビニング付きで取り込まれました。較正はこの画像にのみ適合しています。操作を続けますか?";
constexpr const char* kBinningCaption = "Scaling";
constexpr const char* kPlacementValue = "SCalWinPos";
// Holds 1 for pixels per unit and 0 for units per pixel; read when the dialog opens and written
// when its window is destroyed.
constexpr const char* kModeValue = "SCalPPU";
// The unit a new calibration starts with. changeUnit writes it when the unit of a calibration just
// created here is changed.
constexpr const char* kLastUnitValue = "SCalLastUnit";
constexpr const char* kDefaultUnit = "microns";
constexpr const char* kPixelsPerUnitText = "ピクセル/単位";
constexpr const char* kUnitsPerPixelText = "単位/ピクセル";

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kNumber = kChild | WS_TABSTOP | KSES_REAL | KSES_CAPTION(2);

// The array order is both the tab order and the stacking order. WS_GROUP on the first radio button
// and again on the X field encloses the two radio buttons in one group, which is what makes them
// exclude each other; a control inserted between them must not carry WS_GROUP.
const VtDlgItem kItems[] = {
    {-1, "STATIC", "較正名:", kChild | SS_LEFT, 0, 7, 9, 36, 8},
    {kSCalReferenceOnly, "BUTTON", "基準較正のみ表示", kCheck, 0, 7, 25, 100, 10},
    {kSCalReference, "BUTTON", "基準較正", kCheck, 0, 112, 25, 80, 10},
    {kSCalSystem, "BUTTON", "システム", kButton, 0, 7, 39, 50, 14},
    {kSCalSystemName, "STATIC", "", kChild | SS_LEFT | SS_ENDELLIPSIS, 0, 62, 42, 152, 8},
    {-1, "STATIC", "単位:", kChild | SS_LEFT, 0, 7, 61, 36, 8},
    {kSCalPixelsPerUnit, "BUTTON", kPixelsPerUnitText, kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 13, 88,
        80, 10},
    {kSCalUnitsPerPixel, "BUTTON", kUnitsPerPixelText, kChild | BS_AUTORADIOBUTTON, 0, 100, 88, 80, 10},
    {kSCalScaleX, KSEDIT_CLASS, "X", kNumber | WS_GROUP, 0, 13, 102, 140, 13},
    {kSCalScaleOnImage, "BUTTON", "画像上...", kButton, 0, 158, 101, 50, 14},
    {kSCalScaleY, KSEDIT_CLASS, "Y", kNumber, 0, 13, 118, 140, 13},
    {kSCalAspect, KSEDIT_CLASS, "縦横比", kNumber, 0, 13, 134, 140, 13},
    {kSCalAspectOnImage, "BUTTON", "画像上...", kButton, 0, 158, 133, 50, 14},
    {kSCalConvert, "BUTTON", "単位の変更時に値を変換", kCheck, 0, 13, 151, 150, 10},
    // After the controls it frames, as group boxes go.
    {kSCalScaleFrame, "BUTTON", kUnitsPerPixelText, kChild | BS_GROUPBOX, 0, 7, 77, 207, 88},
    {kSCalOriginX, KSEDIT_CLASS, "原点 X", kNumber, 0, 13, 181, 140, 13},
    {kSCalOriginY, KSEDIT_CLASS, "原点 Y", kNumber, 0, 13, 197, 140, 13},
    {kSCalOriginOnImage, "BUTTON", "画像上...", kButton, 0, 158, 189, 50, 14},
    {kSCalAngle, KSEDIT_CLASS, "角度", kNumber, 0, 13, 213, 140, 13},
    {kSCalAngleOnImage, "BUTTON", "画像上...", kButton, 0, 158, 212, 50, 14},
    {-1, "BUTTON", "原点と角度 (ピクセル, 度)", kChild | BS_GROUPBOX, 0, 7, 169, 207, 62},
    {kSCalFromResolution, "BUTTON", "解像度から", kButton, 0, 7, 237, 60, 14},
    {kSCalResolution, "STATIC", "", kChild | SS_LEFT, 0, 72, 240, 142, 8},
    {kSCalNew, "BUTTON", "新規", kButton, 0, 221, 7, 70, 14},
    {kSCalDelete, "BUTTON", "削除", kButton, 0, 221, 23, 70, 14},
    {kSCalDeleteAll, "BUTTON", "すべて削除", kButton, 0, 221, 39, 70, 14},
    {kSCalDefault, "BUTTON", "デフォルト", kButton, 0, 221, 55, 70, 14},
    {kSCalApply, "BUTTON", "適用", kButton, 0, 221, 77, 70, 14},
    {kSCalWizard, "BUTTON", "ウィザード...", kButton, 0, 221, 99, 70, 14},
    {kSCalMark, "BUTTON", "マーカー...", kButton, 0, 221, 115, 70, 14},
    {kSCalColour, "BUTTON", "色", kChild | WS_TABSTOP | BS_OWNERDRAW, 0, 221, 131, 70, 14},
    {kSCalClose, "BUTTON", "閉じる", kButton, 0, 221, 237, 70, 14},
    // Last, so that their dropped lists lie over the controls below them.
    {kSCalUnit, "COMBOBOX", "", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, 44, 59, 170, 120},
    {kSCalNames, "COMBOBOX", "", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, 44, 7, 170, 120},
};

// The number of items follows from the array. The size is fixed, so a control added to the right
// or below needs it enlarged: the right column ends at 221 + 70 = 291 and the last row at 237 + 14
// = 251, each 7 short of 298 x 258.
const VtDlgTemplate kTemplate = {nullptr, kDialogId, kCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0,
    0, 298, 258, kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

const DialogTip kTips[] = {
    {kSCalNames, "使用できる空間較正"},
    {kSCalReferenceOnly, "基準較正のみを一覧に表示します"},
    {kSCalUnit, "較正の単位"},
    {kSCalConvert, "単位を変更したときに値を新しい単位に換算します"},
    {kSCalMark, "較正マーカーを画像に表示します"},
    {kSCalDeleteAll, "すべての較正を削除します"},
    {kSCalDelete, "現在の較正を削除します"},
    {kSCalScaleOnImage, "画像上の線から倍率を設定します"},
    {kSCalOriginOnImage, "画像上の点から原点を設定します"},
    {kSCalAspectOnImage, "画像上の線から縦横比を設定します"},
    {kSCalAngleOnImage, "画像上の線から角度を設定します"},
    {kSCalDefault, "較正をデフォルト値に戻します"},
    {kSCalApply, "現在の較正をアクティブな画像に適用します"},
    {kSCalNew, "新しい空間較正を作成します"},
    {kSCalColour, "画像上に描く色を選びます"},
    {kSCalSystem, "選んだ較正をシステム基準較正にします"},
    {kSCalPixelsPerUnit, "倍率を 1 単位あたりのピクセル数で表示します"},
    {kSCalUnitsPerPixel, "倍率を 1 ピクセルあたりの単位数で表示します"},
    {kSCalScaleX, "X 方向の倍率"},
    {kSCalScaleY, "Y 方向の倍率"},
    {kSCalAspect, "縦横比 (Y / X)"},
    {kSCalOriginX, "原点の X 座標 (ピクセル)"},
    {kSCalOriginY, "原点の Y 座標 (ピクセル)"},
    {kSCalAngle, "角度のオフセット (度)"},
    {kSCalReference, "現在の較正を基準較正に加えます"},
    {kSCalFromResolution, "画像の解像度から較正を作成します"},
};

// The buttons whose enabling the open sub-window takes away.
constexpr int kSubWindowButtons[] = {
    kSCalApply, kSCalScaleOnImage, kSCalAspectOnImage, kSCalOriginOnImage, kSCalAngleOnImage, kSCalMark, kSCalWizard};

// Reads one numeric attribute through a pointer to a double, so it must not be used with the text
// attributes (name and unit). The value starts at 0, which is what a call that writes nothing
// returns.
double attribute(CalHandle cal, int code, int axis)
{
    double v = 0;
    OpxCalSpatialAttr(toOpx(cal), code, axis, 0, &v);
    return v;
}

// True when the library accepts the value, which it signals with 0. Callers that set a scale test
// this and show the old value again after a refusal.
bool setAttribute(CalHandle cal, int code, int axis, double v)
{
    return OpxCalSpatialAttr(toOpx(cal), code, axis, 0, &v) == 0;
}

// Six decimals for the recorded statements: 0.5 becomes 0.500000.
std::string fixed(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", v);
    return text;
}

} // namespace

// The dialog keeps no copy of the calibration: each field is read from the task's current
// calibration and written back when its editing ends, followed by a recorded statement. Filling a
// control can raise the same notifications as typing, so m_filling marks the dialog's own changes.
// One sub-window at a time may take the dialog's place; m_sub and m_subKind describe it until it
// reports its end with kSCalSubWindowEnded.
class SpatialCalibrationDialog : public CkTaskDlg {
public:
    explicit SpatialCalibrationDialog(SpatialCalTask& task)
        : CkTaskDlg(&kTemplate, task.MainWindow(), nullptr)
        , m_task(task)
    {
        // The object goes with its window. It is deleted by hand just where no window exists:
        // after a failed Create, or in SpatialDialogDestroy.
        m_autoDelete = true;
    }

    // The brush is freed here and not in OnDestroy, so an object that goes without a window is
    // covered too.
    ~SpatialCalibrationDialog() override
    {
        if (m_brush)
            DeleteObject(m_brush);
    }

    // The order matters: the mode and the last unit are read before the controls that show them
    // are filled, and the ranges are set before refreshAll puts the first values into the number
    // fields.
    bool onInitDialog() override
    {
        appfw::Dialog::onInitDialog();
        const HWND main = m_task.MainWindow();
        ::RestoreWindowPlacement(m_hwnd, main, kSettingsSection, kPlacementValue);
        m_pixelsPerUnit = m_task.settings().GetInt(kModeValue, 0) != 0;
        m_lastUnit = m_task.settings().GetString(kLastUnitValue, kDefaultUnit);
        if (m_lastUnit.size() > 255)
            m_lastUnit.resize(255);
        check(kSCalReferenceOnly, m_task.referenceOnly() != 0);
        m_brush = CreateSolidBrush(m_task.marker().colour);
        fillUnits();
        setRanges();
        makeTips();
        refreshAll();
        return true;
    }

    // ---- Refresh operations ----

    void refreshAll()
    {
        // The box is set from the task first, because refillNames asks the box, not the task,
        // which list to show.
        check(kSCalReferenceOnly, m_task.referenceOnly() != 0);
        refreshValues();
    }

    // The names come first: showValues may select an item in that list, and updateStates counts
    // its items. Clearing m_newCalibration here means that whatever refreshes the dialog also ends
    // the special treatment of a new calibration, so createNew sets the flag after its own call.
    void refreshValues()
    {
        refillNames();
        showValues();
        updateStates();
        showSystemName();
        showCaption();
        m_newCalibration = false;
    }

    // A brush cannot change its colour, so it is replaced. The colour is read from the marker
    // settings, which must hold the new value before this is called. The button is a window of its
    // own and is invalidated separately.
    void colourChanged()
    {
        if (m_brush)
            DeleteObject(m_brush);
        m_brush = CreateSolidBrush(m_task.marker().colour);
        InvalidateRect(m_hwnd, nullptr, TRUE);
        InvalidateRect(item(kSCalColour), nullptr, TRUE);
    }

    // An on-image dialog depends on the image that is losing its place, so it is cancelled; the
    // wizard and the marker dialog stay open.
    void imageDeactivated()
    {
        if (m_subKind == SubKind::OnImage && m_sub && IsWindow(m_sub)) {
            const HWND sub = m_sub;
            // Both members are cleared before the cancel is sent. SendMessage returns after the
            // sub-window has handled it, and if that reports back through subWindowEnded
            // meanwhile, this dialog already counts as having no sub-window.
            m_sub = nullptr;
            m_subKind = SubKind::None;
            SendMessage(sub, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            ShowWindow(m_hwnd, SW_SHOW);
        }
        updateStates();
    }

    // Asks the user just while an on-image dialog is open. With no sub-window, the wizard or the
    // marker dialog, the answer is yes at once.
    bool mayClose()
    {
        if (m_subKind != SubKind::OnImage || !m_sub || !IsWindow(m_sub))
            return true;
        return pfx::Message(m_task.MainWindow(), m_hwnd, kCaption, kAdjusting, MB_YESNO | MB_ICONQUESTION) == IDYES;
    }

    // ---- Commands ----

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        // BN_CLICKED is 0, so the test separates a button's click from its other notifications,
        // such as a change of focus.
        const bool clicked = code == BN_CLICKED;
        switch (id) {
        case kSCalNames:
            names(code);
            return true;
        case kSCalUnit:
            unit(code);
            return true;
        case kSCalScaleX:
        case kSCalScaleY:
        case kSCalAspect:
        case kSCalOriginX:
        case kSCalOriginY:
        case kSCalAngle:
            // A value is taken when the spin button is released or the editing ends, not at each
            // keystroke, so a finished change gives one recorded statement and half-typed numbers
            // are not checked.
            if (code == KSN_SPINRELEASED || code == KSN_EDITEND)
                valueCommitted(id);
            return true;
        case kSCalPixelsPerUnit:
        case kSCalUnitsPerPixel:
            if (clicked)
                chooseMode(id == kSCalPixelsPerUnit);
            return true;
        case kSCalConvert:
            if (clicked) {
                // A name still being typed is recorded first, so the statements appear in the
                // order of the user's actions.
                commitRename();
                m_task.setUnitConversion(isChecked(kSCalConvert) ? 1 : 0);
                // The value recorded is read back from the task, so the statement carries what the
                // task really holds.
                record("VtSCalSetLong(0, SCAL_UNIT_CONVERT, " + std::to_string(m_task.unitConversion()) + ")");
            }
            return true;
        case kSCalReferenceOnly:
            if (clicked) {
                // The setting is stored before the refresh; the box itself has already changed,
                // and refillNames goes by it.
                m_task.setReferenceOnly(isChecked(kSCalReferenceOnly) ? 1 : 0);
                refreshValues();
            }
            return true;
        case kSCalReference:
            if (clicked)
                toggleReference();
            return true;
        case kSCalNew:
            if (clicked)
                createNew();
            return true;
        case kSCalDelete:
            if (clicked)
                deleteCurrent();
            return true;
        case kSCalDeleteAll:
            if (clicked)
                deleteAll();
            return true;
        case kSCalDefault:
            if (clicked)
                resetCurrent();
            return true;
        case kSCalApply:
            if (clicked)
                apply();
            return true;
        case kSCalSystem:
            if (clicked)
                makeSystem();
            return true;
        case kSCalFromResolution:
            if (clicked)
                fromResolution();
            return true;
        case kSCalColour:
            if (clicked)
                chooseColour();
            return true;
        case kSCalScaleOnImage:
            if (clicked)
                openOnImage(OnImageKind::Scale, true);
            return true;
        case kSCalOriginOnImage:
            if (clicked)
                openOnImage(OnImageKind::Origin, true);
            return true;
        case kSCalAspectOnImage:
            if (clicked)
                openOnImage(OnImageKind::Aspect, false);
            return true;
        case kSCalAngleOnImage:
            if (clicked)
                openOnImage(OnImageKind::Angle, false);
            return true;
        case kSCalWizard:
            // The wizard is owned by this dialog, which hides while it is open. If no window is
            // returned, openSubWindow leaves everything as it was.
            if (clicked)
                openSubWindow(ShowCalibrationWizard(m_task, m_hwnd), SubKind::Wizard);
            return true;
        case kSCalMark:
            if (clicked)
                openSubWindow(OpenCalibrationMarkerDialog(m_task, m_hwnd, false), SubKind::Marker);
            return true;
        case kSCalClose:
            if (clicked)
                close();
            return true;
        // The two commands below come from the program and not from a control: the first when a
        // sub-window ends, the second posted by SpatialDialogImageClosed. Neither looks at the
        // notification code.
        case kSCalSubWindowEnded:
            subWindowEnded();
            return true;
        case kSCalRefreshLater:
            refreshValues();
            return true;
        default:
            return CkTaskDlg::onCommand(wParam, lParam);
        }
    }

    // Enter in the name field ends the typing of a name, not the dialog.
    void onOK() override
    {
        if (ComboHasFocus(item(kSCalNames)))
            commitRename();
    }
    // Escape arrives as a cancel although the template has no such button. It undoes nothing,
    // since changes are already in the calibration.
    void onCancel() override { close(); }

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        // Handled completely here, so that the title bar's close button commits a typed name and
        // records the statement just as the button in the dialog does.
        case WM_CLOSE:
            close();
            return 0;
        case WM_DRAWITEM: {
            auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            // The colour button is the one owner-drawn control here; TRUE tells Windows that the
            // drawing is done.
            if (draw && static_cast<int>(draw->CtlID) == kSCalColour) {
                drawColourButton(*draw);
                return TRUE;
            }
            break;
        }
        // Leaves the switch and goes on to the base class, which still needs the message.
        case WM_ACTIVATE:
            TakeFrontWhenActivated(wParam, m_task.GetClientId());
            break;
        default:
            break;
        }
        return CkTaskDlg::windowProc(msg, wParam, lParam);
    }

    // For the task: the sub-window is null when none is open.
    HWND subWindow() const { return m_sub; }

protected:
    // Runs while the window still exists, which reading its placement requires. The display mode
    // is saved here too, so it is kept however the window ends.
    void OnDestroy() override
    {
        m_task.settings().SetInt(kModeValue, m_pixelsPerUnit ? 1 : 0);
        pfx::Request(m_task.MainWindow(), REQ_SET_FRONT_WINDOW, 0);
        ::SaveWindowPlacement(m_hwnd, m_task.MainWindow(), kSettingsSection, kPlacementValue);
    }

    void postNcDestroy() override
    {
        // SpatialDialogDestroy clears the task's pointer before it destroys the window, and a
        // different dialog must not be cleared by mistake, hence the comparison. The base call may
        // delete the object, so it stays last.
        if (m_task.spatialDialog() == this)
            m_task.spatialDialog() = nullptr;
        CkTaskDlg::postNcDestroy();
    }

private:
    // The kind decides what the end of a sub-window means: OnImage is cancelled when the image is
    // deactivated and makes mayClose ask, Marker may have changed the colour, and Wizard needs
    // neither.
    enum class SubKind { None, OnImage, Wizard, Marker };

    void enable(int id, bool on) { EnableWindow(item(id), on ? TRUE : FALSE); }
    // Statements go out as MACRO_KIND_RESULT unless a kind is given. recordLine uses the plain
    // kind for lines that are not such calls: the remarks starting with an apostrophe and the
    // assignment to vtLVal.
    void record(const std::string& statement, int kind = MACRO_KIND_RESULT)
    {
        pfx::Record(m_task.MainWindow(), statement, kind);
    }
    void recordLine(const std::string& line) { record(line, MACRO_KIND_PLAIN); }
    void warn(const std::string& text)
    {
        pfx::Message(m_task.MainWindow(), m_hwnd, kCaption, text, MB_OK | MB_ICONWARNING);
    }

    // ---- Filling ----

    void fillUnits()
    {
        const HWND combo = item(kSCalUnit);
        for (int i = 0; i < UnitNameCount(); ++i)
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(UnitName(i)));
        // The comparison is exact, including case. A remembered unit that is not in the list is
        // put into the edit field as text instead, so a unit the user made up survives.
        int found = -1;
        for (int i = 0; i < UnitNameCount() && found < 0; ++i)
            if (m_lastUnit == UnitName(i))
                found = i;
        if (found >= 0)
            SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
        else
            SetWindowText(combo, m_lastUnit.c_str());
        AdjustComboBoxSize(combo);
    }

    // These limits are the single source for acceptable(), which reads them back from the fields.
    // A scale's range includes 0, since a range cannot leave out its own end; acceptable() refuses
    // 0 separately.
    void setRanges()
    {
        KseSetRange(m_hwnd, kSCalScaleX, 0, 1e98);
        KseSetRange(m_hwnd, kSCalScaleY, 0, 1e98);
        KseSetRange(m_hwnd, kSCalAspect, 0.1, 10);
        // The step is handed over by address. A local is enough because the message is sent, not
        // posted, and is finished when the call returns.
        double step = 0.1;
        SendDlgItemMessage(m_hwnd, kSCalAspect, KSM_SETSTEP, 0, reinterpret_cast<LPARAM>(&step));
        KseSetRange(m_hwnd, kSCalOriginX, -1e98, 1e98);
        KseSetRange(m_hwnd, kSCalOriginY, -1e98, 1e98);
        KseSetRange(m_hwnd, kSCalAngle, -180, 180);
    }

    // Rebuilds the list from the task and selects the current calibration. A name typed but not
    // committed is lost here, because the list text replaces it and m_nameEdited is cleared;
    // callers that want to keep it call commitRename first.
    void refillNames()
    {
        const HWND combo = item(kSCalNames);
        m_filling = true;
        SendMessage(combo, CB_RESETCONTENT, 0, 0);
        for (const CalListItem& entry : m_task.listItems(isChecked(kSCalReferenceOnly))) {
            // The handle goes to the index returned for the new string; CalComboItem and
            // CalComboIndex depend on that pairing.
            const auto at = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.text.c_str()));
            SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(entry.cal));
        }
        SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(currentIndex()), 0);
        AdjustComboBoxSize(combo);
        m_nameEdited = false;
        m_filling = false;
    }

    int currentIndex() const
    {
        const HWND combo = item(kSCalNames);
        return CalComboIndex(combo, m_task.current());
    }

    // The scale of `axis` as the display mode shows it.
    double shownScale(CalHandle cal, int axis) const
    {
        // The library is asked for the form wanted, so no division is needed here: a pixel of 0.5
        // units reads as 0.5 in one mode and as 2 in the other.
        return attribute(cal, m_pixelsPerUnit ? OPXCAL_SP_PIXELS_PER_UNIT : OPXCAL_SP_PIXEL_SIZE, axis);
    }

    // Units per pixel y / units per pixel x of the calibration; 1 when x
    // is not above 0.  The library keeps both positive, so the aspect is
    // always a number the field can show.
    static double aspectOf(CalHandle cal)
    {
        // Taken from the pixel sizes in either display mode, so switching the mode leaves the
        // aspect alone: sizes of 0.5 and 1.0 give 2, while the same scales in pixels per unit are
        // 2 and 1. A quotient too large for a double also falls back to 1.
        const double x = attribute(cal, OPXCAL_SP_PIXEL_SIZE, 0);
        const double y = attribute(cal, OPXCAL_SP_PIXEL_SIZE, 1);
        return x > 0 && std::isfinite(y / x) ? y / x : 1.0;
    }

    // Writes the current calibration into the fields under m_filling, so the fields' notifications
    // are not taken for input. It is also the way back after a refused value, as it restores what
    // the calibration holds.
    void showValues()
    {
        m_filling = true;
        check(kSCalPixelsPerUnit, m_pixelsPerUnit);
        check(kSCalUnitsPerPixel, !m_pixelsPerUnit);
        setItemText(kSCalScaleFrame, m_pixelsPerUnit ? kPixelsPerUnitText : kUnitsPerPixelText);
        const CalHandle cal = m_task.current();
        const HWND units = item(kSCalUnit);
        if (cal) {
            const std::string unitName = SpatialCalTask::unit(cal);
            // The -1 makes the search start at the top of the list. An empty unit name is excluded
            // by the test below, as it names no item.
            const auto found = SendMessage(
                units, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(unitName.c_str()));
            if (found >= 0 && !unitName.empty()) {
                SendMessage(units, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
            } else {
                // The selection is removed before the text is set, so that the box does not keep
                // an item that differs from the unit shown.
                SendMessage(units, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
                SetWindowText(units, unitName.c_str());
            }
            KseSetValue(m_hwnd, kSCalScaleX, shownScale(cal, 0));
            KseSetValue(m_hwnd, kSCalScaleY, shownScale(cal, 1));
            KseSetValue(m_hwnd, kSCalAspect, aspectOf(cal));
            KseSetValue(m_hwnd, kSCalOriginX, attribute(cal, OPXCAL_SP_ORIGIN, 0));
            KseSetValue(m_hwnd, kSCalOriginY, attribute(cal, OPXCAL_SP_ORIGIN, 1));
            KseSetValue(m_hwnd, kSCalAngle, attribute(cal, OPXCAL_SP_ANGLE, 0));
            check(kSCalConvert, m_task.unitConversion() != 0);
            enable(kSCalConvert, true);
        } else {
            // Without a calibration the fields show neutral values: scales and aspect 1, origin
            // and angle 0. They are display only; updateStates greys the fields, and
            // valueCommitted returns early.
            const HWND names = item(kSCalNames);
            SendMessage(names, CB_SETCURSEL, 0, 0);
            SendMessage(units, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            SetWindowText(units, "");
            KseSetValue(m_hwnd, kSCalScaleX, 1);
            KseSetValue(m_hwnd, kSCalScaleY, 1);
            KseSetValue(m_hwnd, kSCalAspect, 1);
            KseSetValue(m_hwnd, kSCalOriginX, 0);
            KseSetValue(m_hwnd, kSCalOriginY, 0);
            KseSetValue(m_hwnd, kSCalAngle, 0);
            check(kSCalConvert, false);
            enable(kSCalConvert, false);
        }
        // The text now shown is the calibration's own unit, so a later loss of focus must not be
        // treated as the end of typing.
        m_unitTyped = false;
        m_filling = false;
    }

    // Derives every button's state from four things: the current calibration, the active image,
    // the open sub-window and the number of names. Call it after any of them changes, and after
    // the name list has been filled.
    void updateStates()
    {
        const CalHandle cal = m_task.current();
        const HWND main = m_task.MainWindow();
        const int32_t image = pfx::ActiveImage(main);
        const auto n = static_cast<int>(SendMessage(item(kSCalNames), CB_GETCOUNT, 0, 0));
        // Item 0 stands for no calibration, so a count of 1 means there is nothing to delete.
        enable(kSCalDeleteAll, n > 1);
        for (int id : {kSCalDelete, kSCalDefault, kSCalUnit, kSCalAspect, kSCalScaleX, kSCalScaleY, kSCalOriginX,
                 kSCalOriginY, kSCalAngle, kSCalPixelsPerUnit, kSCalUnitsPerPixel, kSCalReference})
            enable(id, cal != 0);
        if (!cal)
            enable(kSCalConvert, false);
        // The box shows the membership of the current calibration and is cleared without one.
        check(kSCalReference, cal && m_task.isReference(cal));
        // While a sub-window is open, a refresh must not bring back the buttons that openSubWindow
        // disabled.
        const bool on = cal != 0 && !m_sub;
        enable(kSCalApply, on && image >= 0);
        for (int id : {kSCalScaleOnImage, kSCalAspectOnImage, kSCalOriginOnImage, kSCalAngleOnImage})
            enable(id, on);
        // The marker needs an active image that itself carries a calibration; a current
        // calibration that is not attached to that image is not enough.
        enable(kSCalMark, on && image >= 0 && OpxCalGetSpatial(image) != nullptr);
        // The wizard is offered without a current calibration too.
        enable(kSCalWizard, !m_sub);
        if (image < 0) {
            setItemText(kSCalResolution, "");
        } else {
            // The image core keeps dots per metre; shown in whole dots per
            // inch as a calibration from the resolution takes them.
            unsigned long dpi[2] = {0, 0};
            for (int axis = 0; axis < 2; ++axis) {
                LONG dpm = 0;
                // The control numbers the axes 1 and 2, hence axis + 1. If the call leaves dpm
                // alone, the resolution shows as 0.
                CorImgControl(image, COR_CTL_RESOLUTION32, axis + 1, 0, &dpm);
                // One inch is 0.0254 m, so 11811 dots per metre give 299.9994, and rounding makes
                // that 300; cutting off the decimals would show 299.
                dpi[axis] = static_cast<unsigned long>(std::lround(static_cast<DWORD>(dpm) * 0.0254));
            }
            char text[64];
            std::snprintf(text, sizeof text, "%lu x %lu DPI", dpi[0], dpi[1]);
            setItemText(kSCalResolution, text);
        }
        enable(kSCalFromResolution, image >= 0);
    }

    void showSystemName()
    {
        const CalHandle system = m_task.system();
        setItemText(kSCalSystemName, system ? SpatialCalTask::name(system) : std::string(kNone));
    }

    void showCaption()
    {
        std::string caption = kCaption;
        const HWND main = m_task.MainWindow();
        if (const HWND window = pfx::ActiveWindow(main)) {
            std::string title = pfx::WindowTitle(main, window);
            // Limits the image title to 259 bytes, so a long path cannot make the caption grow
            // without bound.
            if (title.size() > 259)
                title.resize(259);
            caption += " - " + title;
        }
        SetWindowText(m_hwnd, caption.c_str());
    }

    // ---- Values ----

    // The value of `id` when the calibration can take it; otherwise the
    // user is told and the field shows the calibration again.
    bool acceptable(int id, double v, const char* what)
    {
        // The limits come from the field itself, so a change in setRanges also changes this check
        // and its message.
        double low = 0, high = 0;
        SendDlgItemMessage(m_hwnd, id, KSM_GETMIN, 0, reinterpret_cast<LPARAM>(&low));
        SendDlgItemMessage(m_hwnd, id, KSM_GETMAX, 0, reinterpret_cast<LPARAM>(&high));
        const bool scale = id == kSCalScaleX || id == kSCalScaleY;
        // For a scale 0 lies within the field's limits but has no reciprocal, so it is refused as
        // well. The name in `what` may be null for the scales, because their message does not use
        // it.
        if (std::isfinite(v) && v >= low && v <= high && (!scale || v > 0))
            return true;
        if (scale) {
            warn(kBadScale);
        } else {
            char text[256];
            std::snprintf(text, sizeof text, kBadValue, what, low, high);
            warn(text);
        }
        // The refused number is still in the field; this puts the calibration's value back.
        showValues();
        return false;
    }

    void valueCommitted(int id)
    {
        const CalHandle cal = m_task.current();
        // Ends here while the dialog fills its own fields, which would otherwise record statements
        // the user never caused.
        if (m_filling || !cal)
            return;
        const double v = KseValue(m_hwnd, id);
        switch (id) {
        case kSCalScaleX:
        case kSCalScaleY: {
            if (!acceptable(id, v, nullptr))
                return;
            const int axis = id == kSCalScaleX ? 0 : 1;
            // The library may still refuse a number that passed the range check. The calibration
            // is then read back into the fields and nothing is recorded.
            if (!setAttribute(
                    cal, m_pixelsPerUnit ? OPXCAL_SP_SET_PIXELS_PER_UNIT : OPXCAL_SP_SET_PIXEL_SIZE, axis, v)) {
                warn(kBadScale);
                showValues();
                return;
            }
            // The aspect depends on both scales and is recomputed; the other scale has not changed
            // and keeps its field.
            KseSetValue(m_hwnd, kSCalAspect, aspectOf(cal));
            // The statements carry pixels per unit in either display mode. With units per pixel
            // shown, typing 0.5 for X records a scale of 2, so a replay does not depend on the
            // mode.
            const double x = attribute(cal, OPXCAL_SP_PIXELS_PER_UNIT, 0);
            const double y = attribute(cal, OPXCAL_SP_PIXELS_PER_UNIT, 1);
            char line[160];
            std::snprintf(line, sizeof line, "' Original function VtSCalSetUnit(%f, %f)", x, y);
            recordLine(line);
            std::snprintf(line, sizeof line, "VtSCalSetSng(SCAL_CURRENT_CAL, %s, %f)",
                axis == 0 ? "SCAL_SCALE_X" : "SCAL_SCALE_Y", axis == 0 ? x : y);
            record(line);
            return;
        }
        case kSCalAspect: {
            if (!acceptable(id, v, "縦横比"))
                return;
            const double x = shownScale(cal, 0);
            // X stays and Y follows. For an aspect of 2 on an X of 0.5 units per pixel, Y becomes
            // 0.5 * 2 = 1; in the other mode X is 2 pixels per unit and Y becomes 2 / 2 = 1, the
            // same calibration. The division is sound because acceptable() keeps v at 0.1 or more.
            const double y = m_pixelsPerUnit ? x / v : x * v;
            if (!setAttribute(cal, m_pixelsPerUnit ? OPXCAL_SP_SET_PIXELS_PER_UNIT : OPXCAL_SP_SET_PIXEL_SIZE, 1, y)) {
                warn(kBadScale);
                showValues();
                return;
            }
            KseSetValue(m_hwnd, kSCalScaleY, y);
            record("VtSCalSetAspect(" + fixed(v) + ")");
            return;
        }
        case kSCalOriginX:
        case kSCalOriginY:
            if (!acceptable(id, v, id == kSCalOriginX ? "原点 X" : "原点 Y"))
                return;
            setAttribute(cal, OPXCAL_SP_SET_ORIGIN, id == kSCalOriginX ? 0 : 1, v);
            // The statement takes both coordinates, so the one that was not edited is read from
            // its field.
            record("VtSCalSetOrigin(" + fixed(KseValue(m_hwnd, kSCalOriginX)) + ", "
                + fixed(KseValue(m_hwnd, kSCalOriginY)) + ")");
            return;
        // The angle is the one remaining id that onCommand passes here; a new number field needs a
        // case of its own above.
        default: // the angle
            if (!acceptable(id, v, "角度"))
                return;
            setAttribute(cal, OPXCAL_SP_SET_ANGLE, 0, v);
            record("VtSCalSetAngle(" + fixed(v) + ")");
            return;
        }
    }

    // Changes how the scales are displayed and leaves the calibration untouched, so nothing is
    // recorded. Clicking the mode that is already on ends at the first test.
    void chooseMode(bool pixelsPerUnit)
    {
        if (pixelsPerUnit == m_pixelsPerUnit)
            return;
        m_pixelsPerUnit = pixelsPerUnit;
        check(kSCalPixelsPerUnit, m_pixelsPerUnit);
        check(kSCalUnitsPerPixel, !m_pixelsPerUnit);
        setItemText(kSCalScaleFrame, m_pixelsPerUnit ? kPixelsPerUnitText : kUnitsPerPixelText);
        // Display only: the fields show the reciprocals, read from the
        // calibration rather than from the rounded fields.
        m_filling = true;
        const CalHandle cal = m_task.current();
        // Without a calibration the fields get 1, as in showValues; 1 is its own reciprocal and
        // fits both modes.
        for (int axis = 0; axis < 2; ++axis)
            KseSetValue(m_hwnd, axis == 0 ? kSCalScaleX : kSCalScaleY, cal ? shownScale(cal, axis) : 1.0);
        m_filling = false;
    }

    // ---- Unit ----

    void unit(int code)
    {
        const CalHandle cal = m_task.current();
        if (m_filling || !cal)
            return;
        const HWND combo = item(kSCalUnit);
        switch (code) {
        case CBN_SELCHANGE: {
            const auto index = static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
            if (index < 0)
                return;
            m_unitTyped = false;
            // The name is read from the chosen item because the edit field does not yet hold the
            // new text when this notification arrives.
            changeUnit(cal, pfx::ComboItemText(combo, index), true);
            return;
        }
        case CBN_EDITCHANGE:
            // While the user types, the unit is not known yet, so the conversion box is cleared
            // and greyed. The task's setting stays as it is, and changeUnit shows it again if the
            // finished name is a known unit.
            m_unitTyped = true;
            check(kSCalConvert, false);
            enable(kSCalConvert, false);
            return;
        case CBN_KILLFOCUS: {
            // Leaving the field without having typed must not set and record the same unit again.
            if (!m_unitTyped)
                return;
            m_unitTyped = false;
            char text[OPXCAL_TEXT_SIZE] = {};
            GetWindowText(combo, text, sizeof text);
            changeUnit(cal, text, false);
            return;
        }
        default:
            return;
        }
    }

    // The calibration measures in `name` from now on; with conversion on
    // and both units known, the size of a pixel stays what it was.
    void changeUnit(CalHandle cal, const std::string& name, bool chosen)
    {
        // The old unit is read before the next call overwrites it; the conversion factor below
        // needs both.
        const std::string old = SpatialCalTask::unit(cal);
        OpxCalSpatialAttr(toOpx(cal), OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>(name.c_str()));
        // For a calibration just created here, the unit becomes the start value for the next one,
        // in this session and later. Changing the unit of an older calibration leaves that start
        // value alone.
        if (m_newCalibration) {
            m_lastUnit = name;
            m_task.settings().SetString(kLastUnitValue, name.c_str());
        }
        const double from = UnitMillimetres(old.c_str());
        const double to = UnitMillimetres(name.c_str());
        // A unit picked from the list enables the box directly; a typed one has to have a known
        // size first.
        const bool known = chosen || to > 0;
        enable(kSCalConvert, known);
        check(kSCalConvert, known && m_task.unitConversion() != 0);
        record("VtSCalSetUnitName(" + PfxMakeQuoteString(name.c_str()) + ")");
        // Without conversion the unit's name changes and the numbers stay. The same happens when
        // either unit has no known size, as there is no factor then.
        if (m_task.unitConversion() == 0 || from <= 0 || to <= 0)
            return;
        // From a unit of 1 mm to one of 0.001 mm the factor is 1 / 0.001 = 1000, so a pixel of 0.5
        // becomes 500 and covers the same distance. Both axes take the same factor, which leaves
        // the aspect unchanged, and its field is not rewritten.
        const double factor = from / to;
        for (int axis = 0; axis < 2; ++axis)
            setAttribute(cal, OPXCAL_SP_SET_PIXEL_SIZE, axis, attribute(cal, OPXCAL_SP_PIXEL_SIZE, axis) * factor);
        m_filling = true;
        KseSetValue(m_hwnd, kSCalScaleX, shownScale(cal, 0));
        KseSetValue(m_hwnd, kSCalScaleY, shownScale(cal, 1));
        m_filling = false;
        // The unit name alone does not convert when it is replayed: the
        // converted scale goes with it.
        record("VtSCalSetUnit(" + PfxMakeNumberString(attribute(cal, OPXCAL_SP_PIXELS_PER_UNIT, 0)) + ", "
            + PfxMakeNumberString(attribute(cal, OPXCAL_SP_PIXELS_PER_UNIT, 1)) + ")");
    }

    // ---- Name list ----

    void names(int code)
    {
        const HWND combo = item(kSCalNames);
        switch (code) {
        case CBN_EDITCHANGE:
            if (m_filling || m_dropped)
                return;
            // The edit change that follows a selection comes from the selected text and not from
            // typing, so the flag absorbs one such notification.
            if (m_selectionMade) {
                m_selectionMade = false;
                return;
            }
            if (m_nameEdited)
                return;
            if (m_task.current()) {
                m_nameEdited = true;
            } else {
                // With no calibration there is nothing to rename, so the typed text is replaced by
                // item 0. The flag keeps this selection from being handled as the user's.
                m_filling = true;
                SendMessage(combo, CB_SETCURSEL, 0, 0);
                m_filling = false;
            }
            return;
        case CBN_KILLFOCUS:
            if (m_task.current())
                commitRename();
            return;
        case CBN_DROPDOWN:
            // Renaming may rebuild the list, so it is done before the list is marked as dropped;
            // the user then chooses among the new names.
            commitRename();
            m_dropped = true;
            return;
        case CBN_CLOSEUP:
            m_dropped = false;
            return;
        case CBN_SELENDOK:
            selected();
            return;
        case CBN_SELCHANGE:
            // From the keyboard with the list closed; a dropped list ends
            // with CBN_SELENDOK.
            if (!m_dropped)
                selected();
            return;
        default:
            return;
        }
    }

    // Common end of a choice by mouse or keyboard. It drops a half-typed name, attaches the
    // calibration, records the choice and rebuilds the dialog from the task.
    void selected()
    {
        if (m_filling)
            return;
        const HWND combo = item(kSCalNames);
        const auto index = static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
        if (index < 0)
            return;
        m_newCalibration = false;
        m_selectionMade = true;
        m_nameEdited = false;
        const CalHandle cal = CalComboItem(combo, index);
        const std::string text = index == 0 ? std::string(kSelectNoneText) : pfx::ComboItemText(combo, index);
        // As VtSCalSelect does: onto the active image, which makes it
        // current; without one it only becomes current.
        if (m_task.attachToActive(cal) != SpatialCalTask::Attached::Done)
            m_task.setCurrent(cal);
        record("VtSCalSelect(" + PfxMakeQuoteString(text.c_str()) + ")");
        refreshValues();
        m_dropped = false;
    }

    void commitRename()
    {
        if (!m_nameEdited)
            return;
        // Cleared first, so that a loss of focus or a refill during the rename does not start it a
        // second time.
        m_nameEdited = false;
        const CalHandle cal = m_task.current();
        if (!cal)
            return;
        char text[OPXCAL_TEXT_SIZE] = {};
        GetWindowText(item(kSCalNames), text, sizeof text);
        OpxCalSpatialAttr(toOpx(cal), OPXCAL_SP_SET_NAME, 0, 0, text);
        // The name is read back from the calibration, so the statements carry the name it really
        // has after the call.
        const std::string name = SpatialCalTask::name(cal);
        const std::string quoted = PfxMakeQuoteString(name.c_str());
        recordLine("' Original function : VtSCalSetName(" + quoted + ")");
        record("VtSCalSetStr(SCAL_CURRENT_CAL, SCAL_NAME, " + quoted + ")");
        // When a reference is renamed, or the list shows references, the task is told instead of
        // refilling here; otherwise this dialog's list is all that is refilled.
        if (isChecked(kSCalReferenceOnly) || m_task.isReference(cal)) {
            m_task.referencesRenamed();
        } else {
            refillNames();
        }
    }

    // ---- Buttons ----

    void createNew()
    {
        // A typed name belongs to the calibration that is current now, so it is committed before a
        // new one can take that place.
        commitRename();
        const CalHandle cal = m_task.create();
        if (cal <= 0) {
            warn(kOutOfMemory);
            return;
        }
        // The statements that follow address the new calibration through vtLVal, so this line must
        // be recorded before them.
        recordLine("vtLVal = VtSCalCreate()");
        // The same start values as in resetCurrent: scale 1, origin 0 and angle 0.
        for (int axis = 0; axis < 2; ++axis) {
            setAttribute(cal, OPXCAL_SP_SET_PIXELS_PER_UNIT, axis, 1.0);
            setAttribute(cal, OPXCAL_SP_SET_ORIGIN, axis, 0.0);
        }
        setAttribute(cal, OPXCAL_SP_SET_ANGLE, 0, 0.0);
        OpxCalSpatialAttr(toOpx(cal), OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>(m_lastUnit.c_str()));
        record("VtSCalSetStr(vtLVal, SCAL_UNITS, " + PfxMakeQuoteString(m_lastUnit.c_str()) + ")");
        // With just the references listed, a calibration that is not one would be missing from the
        // list right after it was made, so it is added to them.
        if (isChecked(kSCalReferenceOnly)) {
            m_task.addReference(cal);
            record("VtSCalSetLong(vtLVal, SCAL_ADD_TO_REF, 0)");
        }
        refreshValues();
        // Must follow refreshValues, which clears the flag.
        m_newCalibration = true;
    }

    void deleteCurrent()
    {
        commitRename();
        const CalHandle cal = m_task.current();
        if (!cal)
            return;
        // The images let go of the calibration before it is destroyed, so none is left holding a
        // handle to something that is gone.
        m_task.detachEverywhere(cal);
        m_task.destroy(cal);
        record("VtSCalDestroy()");
        refreshValues();
    }

    void deleteAll()
    {
        const bool references = isChecked(kSCalReferenceOnly);
        // A copy of the list, because destroying calibrations changes the task's own lists during
        // the loop.
        const std::vector<CalHandle> all = references ? m_task.references() : m_task.calibrations();
        // Each handle is checked again before use, since it may have left both lists while earlier
        // ones were destroyed.
        for (CalHandle cal : all)
            if (m_task.listed(cal) || m_task.isReference(cal)) {
                m_task.detachEverywhere(cal);
                m_task.destroy(cal);
            }
        record(references ? "VtSCalDestroyEx(SCAL_ALL_REF)" : "VtSCalDestroyEx(SCAL_ALL)");
        refreshValues();
    }

    // Puts scale, origin and angle back and keeps the name and the unit. The list and the buttons
    // do not depend on these values, so showValues is enough.
    void resetCurrent()
    {
        const CalHandle cal = m_task.current();
        if (!cal)
            return;
        for (int axis = 0; axis < 2; ++axis) {
            setAttribute(cal, OPXCAL_SP_SET_PIXELS_PER_UNIT, axis, 1.0);
            setAttribute(cal, OPXCAL_SP_SET_ORIGIN, axis, 0.0);
        }
        setAttribute(cal, OPXCAL_SP_SET_ANGLE, 0, 0.0);
        record("VtSCalReset()");
        showValues();
    }

    void apply()
    {
        // Without an active image nothing is recorded. After an attachment the states are renewed,
        // because the marker button depends on the image having a calibration.
        if (m_task.attachToActive(m_task.current()) == SpatialCalTask::Attached::NoActiveImage)
            return;
        record("VtSCalSetLong(SCAL_CURRENT_CAL, SCAL_APPLY, 0)");
        updateStates();
    }

    void makeSystem()
    {
        const HWND combo = item(kSCalNames);
        const auto index = static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
        if (index < 0)
            return;
        // Goes by the selected item and not by the task's current calibration. Item 0 gives a
        // handle of 0, which leaves the system without a calibration.
        const CalHandle cal = CalComboItem(combo, index);
        m_task.setSystem(cal, true);
        if (cal) {
            // The first statement fetches the current calibration into vtLVal, and the second uses
            // it, so they must stay together and in this order.
            record("VtSCalGetLong(0, SCAL_CURRENT, vtLVal)");
            record("VtSCalSetLong(vtLVal, SCAL_SYSTEM, 0)");
        } else {
            // vtLVal would be 0, which names no calibration: the current
            // one, which is none after "<none>" was chosen.
            record("VtSCalSetLong(SCAL_CURRENT_CAL, SCAL_SYSTEM, 0)");
        }
        refreshValues();
    }

    void toggleReference()
    {
        const CalHandle cal = m_task.current();
        if (!cal)
            return;
        // The box has already changed when the click arrives, so its state is what the user wants,
        // not what the calibration was.
        if (isChecked(kSCalReference)) {
            m_task.addReference(cal);
            record("VtSCalSetLong(SCAL_CURRENT_CAL, SCAL_ADD_TO_REF, 0)");
        } else {
            m_task.removeReference(cal);
            record("VtSCalSetLong(SCAL_CURRENT_CAL, SCAL_REMOVE_FROM_REF, 0)");
        }
        refreshValues();
    }

    void fromResolution()
    {
        const bool reference = isChecked(kSCalReferenceOnly);
        std::string reason;
        const CalHandle made = m_task.createFromResolution(reference, reason);
        // Handles are positive; 0 and below are failures. Two of these have a message of their
        // own, and the rest are reported as a lack of memory.
        if (made <= 0) {
            // The reason the task gives, not a shortage of memory whatever
            // happened.
            warn(made == kResolutionNoImage ? kNoActiveImage : made == kResolutionNone ? kNoResolution : kOutOfMemory);
            return;
        }
        record(std::string("VtSCalSetLong(0, SCAL_APPLY_RESOLUTION, ") + (reference ? "SCAL_ADD_TO_REF" : "0") + ")");
        refreshValues();
    }

    void chooseColour()
    {
        COLORREF custom[16] = {};
        // Goes in as the present colour and is used below as the user's choice. Cancelling leaves
        // the settings, the marker and the macro untouched.
        COLORREF chosen = m_task.marker().colour;
        if (!pfx::ChooseColourFor(m_hwnd, chosen, custom))
            return;
        const COLORREF c = chosen & 0xFFFFFF;
        m_task.marker().colour = c;
        m_task.settings().SetInt("SCalOnImageColor", static_cast<int>(c));
        MarkerSettingChanged(m_task, 10);
        // A COLORREF has red in the lowest byte, then green, then blue, so 0x0000FF is recorded as
        // RGB(255, 0, 0).
        char text[96];
        std::snprintf(text, sizeof text, "VtSCalSetLong(0, SCAL_ONIMAGE_COLOR, RGB(%d, %d, %d))",
            static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
        record(text);
        colourChanged();
    }

    // The scale and the origin ask for an active image here and check its binning; the aspect and
    // the angle go straight to opening the dialog.
    void openOnImage(OnImageKind kind, bool needImage)
    {
        commitRename();
        if (needImage) {
            const int32_t image = pfx::ActiveImage(m_task.MainWindow());
            if (image < 0) {
                MessageBeep(MB_ICONWARNING);
                return;
            }
            // A binning of 1 by 1 is assumed when the image has no such data. The size must match
            // the array exactly, which keeps the read below from writing past it.
            int16_t binning[2] = {1, 1};
            LONG size = 0;
            if (CorImgGetDataSize(image, kTagBinning, &size) == 0 && size == static_cast<LONG>(sizeof binning))
                CorImgGetData(image, kTagBinning, binning);
            if ((binning[0] > 1 || binning[1] > 1)
                && pfx::Message(m_task.MainWindow(), m_hwnd, kBinningCaption, kBinning, MB_YESNO | MB_ICONQUESTION)
                    != IDYES)
                return;
        }
        openSubWindow(OpenOnImageDialog(m_task, m_hwnd, kind), SubKind::OnImage);
    }

    // A window that `open` answered (null: none could be had, nothing
    // changes) takes this dialog's place until it ends.
    void openSubWindow(HWND open, SubKind kind)
    {
        if (!open)
            return;
        // Stored before the buttons are disabled, so that any updateStates during the sub-window's
        // life reaches the same result. The dialog is hidden, not destroyed, and subWindowEnded
        // brings it back.
        m_sub = open;
        m_subKind = kind;
        for (int id : kSubWindowButtons)
            enable(id, false);
        ShowWindow(m_hwnd, SW_HIDE);
    }

    void subWindowEnded()
    {
        // Kept aside because the members are cleared first: updateStates reads m_sub and would
        // otherwise leave the buttons disabled. The marker dialog can change the colour, so the
        // brush is renewed after it.
        const SubKind kind = m_subKind;
        // The window tells of its end while it goes: it is only forgotten.
        m_sub = nullptr;
        m_subKind = SubKind::None;
        if (kind == SubKind::Marker)
            colourChanged();
        updateStates();
        ShowWindow(m_hwnd, SW_SHOW);
    }

    void close()
    {
        commitRename();
        record("VtSCalShow(0)");
        // Must stay the last statement: destroying the window also ends this object.
        DestroyWindow(m_hwnd);
    }

    // ---- Drawing and tips ----

    void drawColourButton(const DRAWITEMSTRUCT& draw)
    {
        const HDC dc = draw.hDC;
        RECT r = draw.rcItem;
        const bool pressed = (draw.itemState & ODS_SELECTED) != 0;
        // Pressing swaps the light and the dark edge, which makes the button look sunken.
        const HBRUSH light = GetSysColorBrush(pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
        const HBRUSH dark = GetSysColorBrush(pressed ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
        RECT edge {r.left, r.top, r.right, r.top + 1};
        FillRect(dc, &edge, light);
        edge = RECT {r.left, r.top, r.left + 1, r.bottom};
        FillRect(dc, &edge, light);
        edge = RECT {r.left, r.bottom - 1, r.right, r.bottom};
        FillRect(dc, &edge, dark);
        edge = RECT {r.right - 1, r.top, r.right, r.bottom};
        FillRect(dc, &edge, dark);
        RECT inside {r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
        if (m_brush)
            FillRect(dc, &inside, m_brush);
        const COLORREF c = m_task.marker().colour;
        // A weighted brightness decides between black and white text. Full green gives 151 * 255 /
        // 256 = 150 and black text; full red gives 77 * 255 / 256 = 76 and white text.
        const int grey = (77 * GetRValue(c) + 151 * GetGValue(c) + 31 * GetBValue(c)) / 256;
        SetTextColor(dc, grey >= 128 ? RGB(0, 0, 0) : RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
        char caption[64] = {};
        GetWindowText(draw.hwndItem, caption, sizeof caption);
        DrawText(dc, caption, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }

    void makeTips()
    {
        // The test goes by a range of ids, so renumbering the number fields, or giving another
        // control an id between kSCalScaleX and kSCalAngle, changes which tips it picks.
        m_tips = ShowDialogTips(m_hwnd, kTips, [](int id) { return id >= kSCalScaleX && id <= kSCalAngle; });
    }

    // A reference, so the task has to outlive the dialog; the settings, the marker colour and the
    // lists are all read through it.
    SpatialCalTask& m_task;
    bool m_pixelsPerUnit = false;
    // Given to the next calibration made with the New button; the settings value replaces this
    // default when the dialog opens.
    std::string m_lastUnit = kDefaultUnit;
    // The name field holds typed text that the calibration does not have yet; commitRename applies
    // it and clears the flag.
    bool m_nameEdited = false;
    bool m_unitTyped = false;
    // Set while the dialog writes to its own controls. It is a plain flag and not a counter, so a
    // function that sets it must not call another that clears it and then go on filling.
    bool m_filling = false;
    // The name list is open: edit changes and selection changes are ignored until the choice is
    // confirmed.
    bool m_dropped = false;
    bool m_selectionMade = false;
    // The current calibration was just created here, so changeUnit also remembers its unit as the
    // start value.
    bool m_newCalibration = false;
    // Not owned: the sub-window ends by itself, and this handle is then forgotten. Non-null means
    // that the dialog is hidden behind it.
    HWND m_sub = nullptr;
    SubKind m_subKind = SubKind::None;
    // Owned; replaced in colourChanged and freed in the destructor.
    HBRUSH m_brush = nullptr;
    HWND m_tips = nullptr;
};

namespace {

// The task's pointer can be set while no window exists, for example during creation. The functions
// below go through this check, so they do nothing then.
SpatialCalibrationDialog* live(const SpatialCalTask& task)
{
    SpatialCalibrationDialog* dialog = const_cast<SpatialCalTask&>(task).spatialDialog();
    return dialog && dialog->hwnd() && IsWindow(dialog->hwnd()) ? dialog : nullptr;
}

} // namespace

// Hiding keeps the dialog and its state, and a later show brings the same object back. The result
// is the window, or null when there is none or it could not be made.
HWND ShowSpatialCalibrationDialog(SpatialCalTask& task, bool show)
{
    SpatialCalibrationDialog*& dialog = task.spatialDialog();
    if (!show) {
        if (SpatialCalibrationDialog* open = live(task))
            ShowWindow(open->hwnd(), SW_HIDE);
        return live(task) ? live(task)->hwnd() : nullptr;
    }
    if (!dialog) {
        auto* made = new (std::nothrow) SpatialCalibrationDialog(task);
        if (!made)
            return nullptr;
        made->SetTask(&task);
        // Entered in the task before Create, so that the dialog can already be found there while
        // its window is being built.
        dialog = made;
        // If the window was made and then destroyed, postNcDestroy has cleared the task's pointer.
        // The comparison below then fails, and the object is not deleted twice.
        if (!made->Create()) {
            // A window that was made and destroyed took its object along.
            if (dialog == made)
                delete made;
            dialog = nullptr;
            return nullptr;
        }
    }
    ShowWindow(dialog->hwnd(), SW_SHOW);
    SetActiveWindow(dialog->hwnd());
    return dialog->hwnd();
}

HWND SpatialCalibrationDialogWindow(const SpatialCalTask& task)
{
    SpatialCalibrationDialog* dialog = live(task);
    return dialog ? dialog->hwnd() : nullptr;
}

void SpatialDialogRefreshAll(SpatialCalTask& task)
{
    if (SpatialCalibrationDialog* dialog = live(task))
        dialog->refreshAll();
}

void SpatialDialogRefreshValues(SpatialCalTask& task)
{
    if (SpatialCalibrationDialog* dialog = live(task))
        dialog->refreshValues();
}

void SpatialDialogImageActivated(SpatialCalTask& task, HWND window)
{
    if (SpatialCalibrationDialog* dialog = live(task)) {
        // The marker is told about the new image before the fields are refreshed, so the refresh
        // shows the state after that change.
        MarkerActivate(task, window, true);
        dialog->refreshValues();
    }
}

void SpatialDialogImageDeactivated(SpatialCalTask& task, HWND window)
{
    if (SpatialCalibrationDialog* dialog = live(task)) {
        // The on-image dialog is cancelled first and the marker is switched off afterwards, the
        // reverse of the order on activation.
        dialog->imageDeactivated();
        MarkerActivate(task, window, false);
    }
}

void SpatialDialogImageClosed(SpatialCalTask& task)
{
    // Posted, so the refresh runs after the current processing of the closing image and not in the
    // middle of it.
    if (SpatialCalibrationDialog* dialog = live(task))
        PostMessage(dialog->hwnd(), WM_COMMAND, MAKEWPARAM(kSCalRefreshLater, 0), 0);
}

bool SpatialDialogMayClose(SpatialCalTask& task, HWND)
{
    SpatialCalibrationDialog* dialog = live(task);
    return !dialog || dialog->mayClose();
}

void SpatialDialogColourChanged(SpatialCalTask& task)
{
    if (SpatialCalibrationDialog* dialog = live(task))
        dialog->colourChanged();
}

// Ends the dialog with the task. It does not pass through close(), so no statement is recorded and
// a half-typed name is dropped.
void SpatialDialogDestroy(SpatialCalTask& task)
{
    SpatialCalibrationDialog*& dialog = task.spatialDialog();
    SpatialCalibrationDialog* ending = dialog;
    // Cleared before the window is destroyed, so that calls arriving meanwhile find no dialog.
    dialog = nullptr;
    if (!ending)
        return;
    // With a window, destroying it also ends the object; without one nothing else would free it,
    // so it is deleted directly.
    if (ending->hwnd() && IsWindow(ending->hwnd()))
        DestroyWindow(ending->hwnd());
    else
        delete ending;
}

} // namespace vtcal
