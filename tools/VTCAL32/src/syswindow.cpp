// The system reference calibration window: the reference set in a list
// whose choice is the system reference calibration, Apply (the system
// reference calibration onto the active image, recorded) and "..." (the
// spatial calibration dialog).
#include "syswindow.h"

#include "calcombo.h"
#include "caldialogs.h"
#include "dialogtips.h"
#include "selectdlg.h"
#include "task.h"

#include "kspfx/host.h"
#include "kspfx/kspfx.h"
#include "vtutil/placement.h"
#include "vtutil/settings.h"

#include <vtsys/winctrl.h>

#include <new>

namespace vtcal {
namespace {

constexpr int kDialogId = 35;
constexpr const char* kCaption = "システム基準較正(空間較正)";
constexpr const char* kPlacementValue = "SysCalToolbarPos";
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Positions and sizes are dialog units inside the 202 by 21 template. The combo box height of 120
// covers its dropped list; the closed box fits the strip like the buttons.
const VtDlgItem kItems[] = {
    {kSysDialog, "BUTTON", "...", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 146, 4, 16, 13},
    {kSysApply, "BUTTON", "適用", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 164, 4, 34, 13},
    // Last, so that its dropped list lies over the buttons.
    {kSysList, "COMBOBOX", "", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 4, 4, 138, 120},
};

const VtDlgTemplate kTemplate = {nullptr, kDialogId, kCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 202, 21,
    kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

const DialogTip kTips[] = {
    {kSysList, "システム基準較正にできる基準較正"},
    {kSysDialog, "空間較正ダイアログボックスを表示します"},
    {kSysApply, "システム基準較正をアクティブ画像に適用します"},
};

} // namespace

// One window per task: the task's systemWindow() slot points to the object from
// ShowSystemCalibrationWindow until postNcDestroy empties it. The window keeps no calibration of
// its own. It shows m_task.system(), and a choice goes to the task, which refreshes the window in
// return.
class SystemCalibrationWindow : public CkTaskDlg {
public:
    explicit SystemCalibrationWindow(SpatialCalTask& task)
        : CkTaskDlg(&kTemplate, task.MainWindow(), nullptr)
        , m_task(task)
    {
        m_autoDelete = true;
    }

    // The list is filled before the window is placed and shown. Apply starts according to whether
    // an image window is active now; later changes come through SystemWindowEnableApply.
    bool onInitDialog() override
    {
        appfw::Dialog::onInitDialog();
        fill();
        place();
        makeTips();
        enableApply(pfx::ActiveWindow(m_task.MainWindow()) != nullptr);
        return true;
    }

    // True means the command was handled here. Other notifications of the same controls, such as
    // the list dropping down, go on to the base class.
    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kSysList && code == CBN_SELCHANGE) {
            chosen();
            return true;
        }
        if (id == kSysApply && code == BN_CLICKED) {
            apply();
            return true;
        }
        if (id == kSysDialog && code == BN_CLICKED) {
            ShowSpatialCalibrationDialog(m_task, true);
            return true;
        }
        return CkTaskDlg::onCommand(wParam, lParam);
    }

    // Enter must not close this modeless window, so OK does nothing. Cancel destroys the window
    // itself, as there is no modal loop to end.
    void onOK() override { }
    void onCancel() override { DestroyWindow(m_hwnd); }

    // The reference set again (when `refill`) and the system reference
    // calibration's item selected.
    void refresh(bool refill)
    {
        if (refill) {
            fill();
            return;
        }
        select();
    }

    void enableApply(bool on) { EnableWindow(item(kSysApply), on ? TRUE : FALSE); }

protected:
    // Runs while m_hwnd is still a window, so its position can be read. It is stored under the
    // section and value name that place() reads.
    void OnDestroy() override { ::SaveWindowPlacement(m_hwnd, m_task.MainWindow(), kSettingsSection, kPlacementValue); }

    void postNcDestroy() override
    {
        // The slot is emptied before the base handler runs, because m_autoDelete is set and the
        // object should not be used after that call. The comparison leaves a slot alone that no
        // longer points here.
        if (m_task.systemWindow() == this)
            m_task.systemWindow() = nullptr;
        CkTaskDlg::postNcDestroy();
    }

private:
    // The list filled with "<なし>" and the reference set, the system
    // reference calibration selected; the list is on only when there is
    // something to choose.
    void fill()
    {
        const HWND combo = item(kSysList);
        FillCalibrationList(m_task, combo, true);
        select();
        // The count includes the "<なし>" item: an empty reference set gives 1 and turns the list
        // off, one reference gives 2 and turns it on.
        EnableWindow(combo, SendMessage(combo, CB_GETCOUNT, 0, 0) > 1 ? TRUE : FALSE);
    }

    // CB_SETCURSEL sends no CBN_SELCHANGE, so selecting here does not come back through chosen()
    // and set the system calibration again.
    void select()
    {
        const HWND combo = item(kSysList);
        SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(CalComboIndex(combo, m_task.system())), 0);
    }

    // The saved placement, else against the main window's top right corner.
    void place()
    {
        char saved[200] = {};
        bool known = false;
        if (HKEY root = OpenRootKey(m_task.MainWindow(), 1, 0x20019)) {
            // This read only finds out whether a placement was ever saved; the text itself is not
            // used. RestoreWindowPlacement gets the section and value name and reads for itself.
            known = GetRegistryString(kSettingsSection, kPlacementValue, "", saved, sizeof saved, root) != 0
                && saved[0] != '\0';
            CloseRootKey(root);
        }
        if (known && ::RestoreWindowPlacement(m_hwnd, m_task.MainWindow(), kSettingsSection, kPlacementValue))
            return;
        RECT main {};
        RECT own {};
        GetWindowRect(m_task.MainWindow(), &main);
        GetWindowRect(m_hwnd, &own);
        // Right edges are aligned: with the main window's right edge at 1000 and an own width of
        // 300, x becomes 700. SWP_NOSIZE makes the two zero sizes ignored.
        SetWindowPos(m_hwnd, nullptr, main.right - (own.right - own.left), main.top, 0, 0,
            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void makeTips() { m_tips = ShowDialogTips(m_hwnd, kTips); }

    // The chosen item's calibration (none for item 0) is the system
    // reference calibration; nothing is recorded.
    void chosen()
    {
        const HWND combo = item(kSysList);
        const auto index = static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
        // CB_GETCURSEL gives a negative value when nothing is selected.
        if (index < 0)
            return;
        const CalHandle cal = CalComboItem(combo, index);
        // setSystem ends in listsChanged, which refills this very list before it returns. The
        // handle is therefore taken from the combo box first, and the index must not be used
        // afterwards.
        m_task.setSystem(cal, true);
    }

    // The system reference calibration onto the active image, recorded.
    void apply()
    {
        // A system calibration of 0 takes the same path and removes the active image's
        // calibration. Without an active image nothing has happened, so nothing is recorded.
        if (m_task.attachToActive(m_task.system()) == SpatialCalTask::Attached::NoActiveImage)
            return;
        pfx::Record(m_task.MainWindow(), "VtSCalSetLong(SCAL_SYSTEM_CAL, SCAL_APPLY, 0)");
    }

    SpatialCalTask& m_task;
    HWND m_tips = nullptr;
};

HWND ShowSystemCalibrationWindow(SpatialCalTask& task, HWND owner)
{
    (void)owner;
    // A reference to the task's own slot: assigning to it is what registers or forgets the window.
    // An existing window is just shown again.
    SystemCalibrationWindow*& window = task.systemWindow();
    if (!window) {
        window = new (std::nothrow) SystemCalibrationWindow(task);
        if (!window)
            return nullptr;
        window->SetTask(&task);
        if (!window->Create()) {
            // The pointer is copied first because emptying the slot also clears `window`. The task
            // thus holds no pointer to the object while it is deleted.
            SystemCalibrationWindow* failed = window;
            window = nullptr;
            delete failed;
            return nullptr;
        }
    }
    ShowWindow(window->hwnd(), SW_SHOW);
    return window->hwnd();
}

void SystemWindowRefresh(SpatialCalTask& task, bool refill)
{
    if (SystemCalibrationWindow* window = task.systemWindow())
        window->refresh(refill);
}

// Nothing is remembered when the window is closed; onInitDialog works out the state of Apply when
// it opens again.
void SystemWindowEnableApply(SpatialCalTask& task, bool on)
{
    if (SystemCalibrationWindow* window = task.systemWindow())
        window->enableApply(on);
}

HWND SystemWindowHandle(const SpatialCalTask& task)
{
    // The cast is needed because systemWindow() gives a writable reference; nothing is changed
    // through it here.
    SystemCalibrationWindow* window = const_cast<SpatialCalTask&>(task).systemWindow();
    return window ? window->hwnd() : nullptr;
}

// The close message is posted, so the window still exists when this returns. SystemWindowDestroy
// is the one that acts at once.
void SystemWindowClose(SpatialCalTask& task)
{
    if (HWND window = SystemWindowHandle(task))
        PostMessage(window, WM_CLOSE, 0, 0);
}

void SystemWindowDestroy(SpatialCalTask& task)
{
    if (HWND window = SystemWindowHandle(task))
        DestroyWindow(window);
    task.systemWindow() = nullptr;
}

} // namespace vtcal
