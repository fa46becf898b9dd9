// The select-calibration dialog: the calibration list of the task in a
// drop-down list; choosing an item attaches its calibration to the active
// image and records the choice.
#include "selectdlg.h"

#include "calcombo.h"
#include "marker.h"
#include "task.h"

#include "kspfx/dialogitems.h"
#include "kspfx/host.h"
#include "kspfx/kspfx.h"
#include "vtproto/appmsg.h"
#include "vtutil/errors.h"
#include "vtutil/placement.h"

#include <cctype>
#include <cstdlib>
#include <new>

namespace vtcal {
namespace {

// The dialog is titled kCaption, and its window position is kept under kPlacementValue.
// onInitDialog restores it and OnDestroy saves it with the same section and name, so the two calls
// must stay in step.
constexpr int kDialogId = 11;
constexpr const char* kCaption = "Select Calibration";
constexpr const char* kPlacementValue = "SCalSelectWinPos";
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// What VtSCalSelect takes for no calibration.
constexpr const char* kSelectNoneText = "<none>";

// The order of the entries is the tab order. The label has id -1 because no code addresses it; the
// other controls are found by their ids in onCommand and refill.
const VtDlgItem kItems[] = {
    {-1, "STATIC", "Calibration:", kChild | SS_LEFT, 0, 7, 8, 60, 8},
    {kSelectList, "COMBOBOX", "", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 7, 19, 170, 120},
    {kSelectReferenceOnly, "BUTTON", "Show reference calibrations only", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7,
        37, 170, 10},
    {kSelectMarker, "BUTTON", "Marker...", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 7, 54, 54, 14},
    {IDOK, "BUTTON", "Close", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 67, 54, 54, 14},
    {IDCANCEL, "BUTTON", "Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 123, 54, 54, 14},
};

// The item count is computed from the array, so an added control needs no change here. The size
// does: Cancel ends at 123 + 54 = 177 and 54 + 14 = 68, which leaves a margin of 7 in 184 x 75.
const VtDlgTemplate kTemplate = {nullptr, kDialogId, kCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 184, 75,
    kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

} // namespace

void FillCalibrationList(const SpatialCalTask& task, HWND combo, bool referenceOnly)
{
    if (!combo)
        return;
    // Emptying the list also drops its selection, so a caller has to select an item afterwards, as
    // refill does through reselect.
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    for (const CalListItem& item : task.listItems(referenceOnly)) {
        // The handle is stored at the index the combo box returns for the new string, which ties
        // each text to its own calibration wherever the box puts it.
        const auto index = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text.c_str()));
        SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(item.cal));
    }
    AdjustComboBoxSize(combo);
}

// The dialog object.
class SelectCalibrationDialog : public CkTaskDlg {
public:
    SelectCalibrationDialog(vtcal::SpatialCalTask& task, HWND parent)
        : CkTaskDlg(&vtcal::kTemplate, parent, nullptr)
        , m_task(task)
    {
        // The object ends with its window, so nobody deletes it once Create has succeeded;
        // SelectDialogShow deletes it by hand when Create fails.
        m_autoDelete = true;
    }

    bool onInitDialog() override
    {
        appfw::Dialog::onInitDialog();
        ::RestoreWindowPlacement(m_hwnd, m_task.MainWindow(), vtcal::kSettingsSection, vtcal::kPlacementValue);
        refill();
        return true;
    }

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == vtcal::kSelectReferenceOnly && code == BN_CLICKED) {
            // This handler just stores the setting. The list and the box are brought in line by
            // refill, which reads the setting back from the task.
            m_task.setReferenceOnly(isChecked(vtcal::kSelectReferenceOnly) ? 1 : 0);
            return true;
        }
        // Windows sends this notification for the user's choices and not for CB_SETCURSEL, so
        // reselect does not attach anything.
        if (id == vtcal::kSelectList && code == CBN_SELCHANGE) {
            chosen();
            return true;
        }
        if (id == vtcal::kSelectMarker && code == BN_CLICKED) {
            vtcal::MarkerCreate(m_task);
            return true;
        }
        return CkTaskDlg::onCommand(wParam, lParam);
    }

    void onOK() override
    {
        // Recorded before the window goes. Cancel records nothing, and it takes nothing back
        // either: a choice is already on the image when the dialog closes.
        pfx::Record(m_task.MainWindow(), "VtSCalShowEx(SCAL_DLG_SELECT, SCAL_HIDE)");
        DestroyWindow(m_hwnd);
    }

    void onCancel() override { DestroyWindow(m_hwnd); }

    // The lists changed: the reference-only setting and the list again.
    void refill()
    {
        check(vtcal::kSelectReferenceOnly, m_task.referenceOnly() != 0);
        vtcal::FillCalibrationList(m_task, item(vtcal::kSelectList), m_task.referenceOnly() != 0);
        reselect();
    }

    // The current calibration's item selected (item 0 when not listed).
    void reselect()
    {
        // The item is found by the handle in its item data and not by its text, so two
        // calibrations of the same name are still told apart.
        const HWND combo = item(vtcal::kSelectList);
        SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(vtcal::CalComboIndex(combo, m_task.current())), 0);
        commandStates();
    }

    // The marker button is on only with a current calibration.
    void commandStates() { EnableWindow(item(vtcal::kSelectMarker), m_task.current() ? TRUE : FALSE); }

protected:
    void OnDestroy() override
    {
        ::SaveWindowPlacement(m_hwnd, m_task.MainWindow(), vtcal::kSettingsSection, vtcal::kPlacementValue);
    }

    void postNcDestroy() override
    {
        // The task's pointer is cleared just when it still means this object. The base call comes
        // last because the object may delete itself there, and no member may be used after it.
        if (m_task.selectDialog() == this)
            m_task.selectDialog() = nullptr;
        CkTaskDlg::postNcDestroy();
    }

private:
    // An item was chosen: its calibration onto the active image, recorded.
    void chosen()
    {
        const HWND combo = item(vtcal::kSelectList);
        const auto index = static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
        // CB_GETCURSEL answers -1 when no item is selected.
        if (index < 0)
            return;
        const vtcal::CalHandle cal = vtcal::CalComboItem(combo, index);
        const HWND main = m_task.MainWindow();
        const int32_t image = pfx::ActiveImage(main);
        // Without an active image the choice is neither attached nor recorded; the marker button
        // below still follows the chosen item.
        if (image >= 0) {
            m_task.attach(pfx::ActiveWindow(main), image, cal);
            std::string text = index == 0 ? std::string(vtcal::kSelectNoneText) : pfx::ComboItemText(combo, index);
            pfx::Record(main, "VtSCalSelect(" + PfxMakeQuoteString(text.c_str()) + ")");
        }
        EnableWindow(item(vtcal::kSelectMarker), cal ? TRUE : FALSE);
    }

    // Held by reference, so the task must outlive the dialog; SelectDialogDestroy ends the dialog
    // when the task goes.
    vtcal::SpatialCalTask& m_task;
};

void SelectDialogShow(SpatialCalTask& task)
{
    // A reference to the task's own pointer: the assignments below change what the other functions
    // of this file find.
    SelectCalibrationDialog*& dialog = task.selectDialog();
    if (!dialog) {
        dialog = new (std::nothrow) SelectCalibrationDialog(task, task.MainWindow());
        if (!dialog)
            return;
        dialog->SetTask(&task);
        if (!dialog->Create()) {
            // A window that was never made is not deleted by its end.
            SelectCalibrationDialog* failed = dialog;
            // The task's pointer is cleared before the object is deleted, so nothing can reach it
            // through the task in between.
            dialog = nullptr;
            delete failed;
            return;
        }
    }
    ShowWindow(dialog->hwnd(), SW_SHOW);
    SetActiveWindow(dialog->hwnd());
}

HWND SelectDialogWindow(const SpatialCalTask& task)
{
    // The cast is needed because selectDialog() hands out a changeable reference; the pointer is
    // just read here.
    SelectCalibrationDialog* dialog = const_cast<SpatialCalTask&>(task).selectDialog();
    return dialog ? dialog->hwnd() : nullptr;
}

void SelectDialogRefill(SpatialCalTask& task)
{
    if (SelectCalibrationDialog* dialog = task.selectDialog())
        dialog->refill();
}

void SelectDialogReselect(SpatialCalTask& task)
{
    if (SelectCalibrationDialog* dialog = task.selectDialog())
        dialog->reselect();
}

void SelectDialogCommandStates(SpatialCalTask& task)
{
    if (SelectCalibrationDialog* dialog = task.selectDialog())
        dialog->commandStates();
}

void SelectDialogClose(SpatialCalTask& task)
{
    // Posted, not sent: the caller goes on at once, and the window closes when the message is
    // processed later.
    if (HWND window = SelectDialogWindow(task))
        PostMessage(window, WM_CLOSE, 0, 0);
}

void SelectDialogDestroy(SpatialCalTask& task)
{
    // Unlike SelectDialogClose, this destroys the window before it returns, because the task
    // cannot wait for a posted message. The assignment after it covers the case where there was no
    // window.
    if (HWND window = SelectDialogWindow(task))
        DestroyWindow(window);
    task.selectDialog() = nullptr;
}

} // namespace vtcal
