// The measurement definition dialog: the task's list of measurements, each
// a kind and one or two detectors, edited in place.  The caller keeps a
// copy to restore on Cancel.
#include "window.h"

#include "kspfx/dialogowner.h"
#include "vtutil/resources.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <string>

namespace clpr {

namespace {

using namespace vtutil::styles;

// Runs a modal dialog that edits task.measurements in place, so each click changes the task at
// once and OK and Cancel differ only in the value returned. A list line has the index of its
// measurement and a combo entry the index of its detector in task.detectors, so additions,
// deletions and text changes are made on both sides together. Messages enter at proc and go
// through command to add, remove, readDetectors or selectionChanged. These finish in update, which
// enables the controls that fit the selected kind.
enum : int {
    kIdList = 1051,
    kIdPosX = 1092,
    kIdPosY = 1093,
    kIdDist = 1009,
    kIdDist1 = 1007,
    kIdDist2 = 1008,
    kIdDetector = 1077,
    kIdStart = 1033,
    kIdEnd = 1034,
    kIdStartLabel = 1078,
    kIdEndLabel = 1079,
    kIdAdd = 1003,
    kIdDelete = 1029,
};

// The kind buttons in the order of the kinds.
constexpr int kKindButtons[5] = {kIdPosX, kIdPosY, kIdDist, kIdDist1, kIdDist2};

// The list has no LBS_SORT, since sorted lines would no longer match the vector's indices.
// WS_GROUP on kIdDetector and kIdDist2 puts the fifth radio button in a group apart from the first
// four, so showKind sets all five itself.
const VtDlgItem kItems[] = {
    {kIdList, "LISTBOX", "", WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_USETABSTOPS, 0, 7, 7,
        150, 120},
    {kIdPosX, "BUTTON", "X座標", kRadio | WS_GROUP, 0, 165, 7, 150, 10},
    {kIdPosY, "BUTTON", "Y座標", kRadio, 0, 165, 19, 150, 10},
    {kIdDist, "BUTTON", "サンプリングツールの始点からの距離", kRadio, 0, 165, 31, 150, 10},
    {kIdDist1, "BUTTON", "同種マーカーの間隔", kRadio, 0, 165, 43, 150, 10},
    {kIdDetector, "COMBOBOX", "", kDropList | WS_GROUP, 0, 177, 55, 120, 80},
    {kIdDist2, "BUTTON", "2種のエッジディテクタ・マーカーの間隔", kRadio | WS_GROUP, 0, 165, 71, 150, 10},
    {kIdStartLabel, "STATIC", "始点", kLabel, 0, 177, 85, 30, 8},
    {kIdStart, "COMBOBOX", "", kDropList, 0, 207, 83, 100, 80},
    {kIdEndLabel, "STATIC", "終点", kLabel, 0, 177, 101, 30, 8},
    {kIdEnd, "COMBOBOX", "", kDropList, 0, 207, 99, 100, 80},
    {kIdAdd, "BUTTON", "追加", kButton, 0, 7, 132, 50, 14},
    {kIdDelete, "BUTTON", "削除", kButton, 0, 61, 132, 50, 14},
    {IDOK, "BUTTON", "OK", kDefault, 0, 205, 132, 50, 14},
    {IDCANCEL, "BUTTON", "キャンセル", kButton, 0, 259, 132, 50, 14},
};
const VtDlgTemplate kTemplate
    = {nullptr, 143, "測定値", kModal, 0, 0, 318, 153, kItems, vtutil::ItemCount(kItems), "MS PGothic", 9};

// The detectors a measurement points to are borrowed from task.detectors; the dialog neither owns
// nor changes them.
class MeasurementDialog {
public:
    explicit MeasurementDialog(CaliperTask& task)
        : m_task(task)
    {
    }

    // The object travels as the init parameter to proc. If the dialog cannot be opened, the result
    // is neither IDOK nor IDCANCEL, so a caller should test for IDOK.
    INT_PTR run(HWND owner)
    {
        return DialogBoxIndirectParam(
            ToolModule(), &kTemplate, owner, &MeasurementDialog::proc, reinterpret_cast<LPARAM>(this));
    }

private:
    int selected() const { return static_cast<int>(SendDlgItemMessage(m_window, kIdList, LB_GETCURSEL, 0, 0)); }
    // Without a selection LB_GETCURSEL gives -1, which the range check turns into null. The
    // pointer goes into the vector and is valid only until the next add or remove.
    CaliperMeasurement* selectedMeasurement()
    {
        const int at = selected();
        return at >= 0 && at < static_cast<int>(m_task.measurements.size())
            ? &m_task.measurements[static_cast<size_t>(at)]
            : nullptr;
    }
    // The detector a combo shows (its first one without a selection).
    const EdgeDetector* comboDetector(int id) const
    {
        // Null comes back only when there are no detectors at all; a combo without a selection
        // reports a negative index and falls back to entry 0.
        if (m_task.detectors.empty())
            return nullptr;
        LRESULT at = SendDlgItemMessage(m_window, id, CB_GETCURSEL, 0, 0);
        if (at < 0 || at >= static_cast<LRESULT>(m_task.detectors.size()))
            at = 0;
        return m_task.detectors[static_cast<size_t>(at)].get();
    }
    void selectDetector(int id, const EdgeDetector* d)
    {
        const int at = m_task.detectorIndex(d);
        // A detector that is not in the task's list leaves the combo as it was.
        if (at >= 0)
            SendDlgItemMessage(m_window, id, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    // The position in kKindButtons is the kind's value. With an empty list update has checked
    // kDist and disabled the buttons, so the first measurement added is of that kind.
    int checkedKind() const
    {
        for (int k = 0; k < 5; ++k)
            if (IsDlgButtonChecked(m_window, kKindButtons[k]) == BST_CHECKED)
                return k;
        return kDist;
    }
    void showKind(int kind)
    {
        for (int k = 0; k < 5; ++k)
            CheckDlgButton(m_window, kKindButtons[k], k == kind ? BST_CHECKED : BST_UNCHECKED);
    }
    void enable(int id, bool on) { EnableWindow(GetDlgItem(m_window, id), on ? TRUE : FALSE); }

    void fill()
    {
        SendDlgItemMessage(m_window, kIdList, LB_RESETCONTENT, 0, 0);
        // One tab stop, at 80 dialog units; it takes effect because the list has LBS_USETABSTOPS.
        const int stops = 80;
        SendDlgItemMessage(m_window, kIdList, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stops));
        for (const CaliperMeasurement& m : m_task.measurements)
            SendDlgItemMessage(
                m_window, kIdList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(MeasurementListText(m).c_str()));
        // Filled in the order of task.detectors, which is what lets comboDetector and
        // selectDetector use a combo index as a detector index.
        for (int id : {kIdDetector, kIdStart, kIdEnd}) {
            SendDlgItemMessage(m_window, id, CB_RESETCONTENT, 0, 0);
            for (const auto& d : m_task.detectors)
                SendDlgItemMessage(m_window, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d->displayText().c_str()));
            SendDlgItemMessage(m_window, id, CB_SETCURSEL, 0, 0);
        }
        SendDlgItemMessage(m_window, kIdList, LB_SETCURSEL, 0, 0);
        // LB_SETCURSEL sends no LBN_SELCHANGE, so the combos and buttons have to be brought in
        // line by hand.
        selectionChanged();
    }

    void update()
    {
        const CaliperMeasurement* m = selectedMeasurement();
        for (int id : kKindButtons)
            enable(id, m != nullptr);
        enable(kIdDelete, m != nullptr);
        // Start and end serve kDist2 and the single combo the other kinds; with nothing selected
        // all three are disabled.
        const bool two = m && m->kind == kDist2;
        enable(kIdDetector, m && !two);
        for (int id : {kIdStart, kIdEnd, kIdStartLabel, kIdEndLabel})
            enable(id, two);
        // Adding needs a detector but no selection, otherwise an empty list could not get its
        // first entry.
        enable(kIdAdd, !m_task.detectors.empty());
        showKind(m ? m->kind : kDist);
    }

    void selectionChanged()
    {
        if (const CaliperMeasurement* m = selectedMeasurement()) {
            // Only the combos that the kind uses are set; the others keep what they showed before.
            if (m->kind == kDist2) {
                selectDetector(kIdStart, m->detector1);
                selectDetector(kIdEnd, m->detector2);
            } else {
                selectDetector(kIdDetector, m->detector1);
            }
        }
        update();
    }

    // The selected measurement takes the combos' detectors; its line shows
    // it again at the same place.
    void readDetectors()
    {
        CaliperMeasurement* m = selectedMeasurement();
        if (!m)
            return;
        if (m->kind == kDist2) {
            m->detector1 = comboDetector(kIdStart);
            m->detector2 = comboDetector(kIdEnd);
        } else {
            m->detector1 = comboDetector(kIdDetector);
            // A measurement changed from kDist2 to another kind must not keep its old second
            // detector.
            m->detector2 = nullptr;
        }
        // A list box has no message to change a line's text, so the line is deleted and inserted
        // again. The index is read first because the deletion drops the selection, which is set
        // again afterwards.
        const int at = selected();
        SendDlgItemMessage(m_window, kIdList, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
        SendDlgItemMessage(m_window, kIdList, LB_INSERTSTRING, static_cast<WPARAM>(at),
            reinterpret_cast<LPARAM>(MeasurementListText(*m).c_str()));
        SendDlgItemMessage(m_window, kIdList, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        update();
    }

    void add()
    {
        if (m_task.detectors.empty())
            return;
        CaliperMeasurement m;
        // The controls show the selected measurement, so a plain click on the add button appends
        // another one like it; duplicates are allowed.
        m.kind = checkedKind();
        if (m.kind == kDist2) {
            m.detector1 = comboDetector(kIdStart);
            m.detector2 = comboDetector(kIdEnd);
        } else {
            m.detector1 = comboDetector(kIdDetector);
        }
        m_task.measurements.push_back(m);
        // LB_ADDSTRING appends to an unsorted list just as push_back does, so the new line gets
        // the new measurement's index.
        const LRESULT at = SendDlgItemMessage(
            m_window, kIdList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(MeasurementListText(m).c_str()));
        SendDlgItemMessage(m_window, kIdList, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        update();
    }

    void remove()
    {
        const int at = selected();
        if (!selectedMeasurement()) {
            MessageBeep(MB_ICONQUESTION);
            return;
        }
        m_task.measurements.erase(m_task.measurements.begin() + at);
        SendDlgItemMessage(m_window, kIdList, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
        const int count = static_cast<int>(m_task.measurements.size());
        // The selection stays at its place or moves to the new last line. Of three lines, deleting
        // index 0 selects 0 and deleting index 2 selects min(2, 1) = 1. Deleting the only line
        // gives -1, which clears the selection, and selectionChanged then disables the controls.
        SendDlgItemMessage(m_window, kIdList, LB_SETCURSEL, static_cast<WPARAM>(std::min(at, count - 1)), 0);
        selectionChanged();
    }

    void command(int id, int code)
    {
        switch (id) {
        case kIdList:
            if (code == LBN_SELCHANGE)
                selectionChanged();
            return;
        case kIdDetector:
        case kIdStart:
        case kIdEnd:
            if (code == CBN_SELCHANGE)
                readDetectors();
            return;
        case kIdAdd:
            add();
            return;
        case kIdDelete:
            remove();
            return;
        case IDOK:
        case IDCANCEL:
            EndDialog(m_window, id);
            return;
        default:
            break;
        }
        for (int k = 0; k < 5; ++k)
            if (id == kKindButtons[k] && code == BN_CLICKED) {
                // The new kind is stored before readDetectors runs, since that decides which
                // combos are read and rewrites the line. Without a selection update sets the check
                // back to kDist.
                if (CaliperMeasurement* m = selectedMeasurement()) {
                    m->kind = k;
                    readDetectors();
                } else {
                    update();
                }
            }
    }

    static INT_PTR CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* d = pfx::dialogOwner<MeasurementDialog>(window, message, lParam);
        // Messages that come before the dialog knows its object are left to the default handling.
        if (!d)
            return FALSE;
        if (message == WM_INITDIALOG) {
            // Set before fill, because the helpers reach the controls through m_window.
            d->m_window = window;
            d->fill();
            return TRUE;
        }
        if (message == WM_COMMAND) {
            d->command(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        }
        return FALSE;
    }

    CaliperTask& m_task;
    HWND m_window = nullptr;
};

} // namespace

INT_PTR ShowMeasurementDialog(CaliperTask& task, HWND owner)
{
    // A local object is enough: run returns only once the dialog has closed, so the pointer given
    // to the window stays valid throughout.
    MeasurementDialog dialog(task);
    return dialog.run(owner);
}

} // namespace clpr
