// The level pickers and the optical density dialog (icallevel.h).
#include "icallevel.h"
#include "numbertext.h"

#include "itask.h"
#include "levelaverage.h"

#include "kspfx/host.h"
#include "ksedit.h"
#include "opxcal.h"
#include "vtutil/errors.h"

#include <vtsys/winctrl.h>

#include <cstdio>
#include <new>
#include <string>

namespace vtcal {
namespace {

// Lets the user take a level from an image with the mouse and edit the black and incident levels
// of the current calibration. A PickerHost opens a LevelPicker and hides; mouse events passed to
// the host go on to the picker, which averages the image under its square cursor. OK gives the
// value to a callback, which in DensityDialog writes both levels to the calibration. A window that
// goes posts kSubWindowClosed to its owner, and the host then deletes the picker object and shows
// itself again. The object therefore outlives its window for a while, which is why the code tests
// both m_picker and IsWindow.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr const char* kCaption = "輝度較正";
constexpr const char* kLevelsRefused = "黒レベルは入射光レベルより小さい値にして下さい。";

// The pickers: the same controls under three captions.
const VtDlgItem kPickerItems[] = {
    {-1, "STATIC", "レベル:", kChild | SS_LEFT, 0, 7, 9, 40, 8},
    {kPickerValue, "STATIC", "", kChild | SS_LEFT | SS_SUNKEN, 0, 50, 7, 80, 12},
    {-1, "STATIC", "カーソル:", kChild | SS_LEFT, 0, 7, 27, 40, 8},
    {IDOK, "BUTTON", "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 80, 44, 50, 14},
    // Last, so that its dropped list lies over the button.
    {kPickerSize, "COMBOBOX", "", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 50, 25, 80, 80},
};
constexpr int kPickerItemCount = static_cast<int>(sizeof kPickerItems / sizeof kPickerItems[0]);

const VtDlgTemplate kInputTemplate
    = {nullptr, kInputPicker, "入力レベル", kPopup, 0, 0, 137, 65, kPickerItems, kPickerItemCount, "MS Sans Serif", 8};
const VtDlgTemplate kBlackTemplate
    = {nullptr, kBlackPicker, "黒レベル", kPopup, 0, 0, 137, 65, kPickerItems, kPickerItemCount, "MS Sans Serif", 8};
const VtDlgTemplate kSaturationTemplate = {nullptr, kSaturationPicker, "飽和レベル", kPopup, 0, 0, 137, 65,
    kPickerItems, kPickerItemCount, "MS Sans Serif", 8};

// A kind other than kBlackPicker and kSaturationPicker gets the input level template, so an
// unknown kind still yields a dialog.
const VtDlgTemplate* pickerTemplate(int kind)
{
    return kind == kBlackPicker ? &kBlackTemplate : kind == kSaturationPicker ? &kSaturationTemplate : &kInputTemplate;
}

const VtDlgItem kDensityItems[] = {
    {kDensityBlack, KSEDIT_CLASS, "黒レベル", kChild | WS_TABSTOP | KSES_REAL | KSES_CAPTION(3), 0, 7, 8, 120, 13},
    {kDensityBlackPick, "BUTTON", "画像から設定...", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 133, 7, 66, 14},
    {kDensityIncident, KSEDIT_CLASS, "飽和レベル", kChild | WS_TABSTOP | KSES_REAL | KSES_CAPTION(3), 0, 7, 28, 120,
        13},
    {kDensityIncidentPick, "BUTTON", "画像から設定...", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 133, 27, 66, 14},
    {kDensityDefault, "BUTTON", "デフォルト", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 7, 50, 60, 14},
    {IDOK, "BUTTON", "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 85, 50, 55, 14},
    {IDCANCEL, "BUTTON", "キャンセル", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 144, 50, 55, 14},
};

const VtDlgTemplate kDensityTemplate = {nullptr, 23, "標準光学濃度", kPopup, 0, 0, 206, 71, kDensityItems,
    static_cast<int>(sizeof kDensityItems / sizeof kDensityItems[0]), "MS Sans Serif", 8};

// The library's return code is not looked at: if it writes nothing, the answer is the 0.0 that v
// starts with.
double level(CalHandle cal, int code)
{
    double v = 0.0;
    OpxCalIntensityAttr(toOpx(cal), code, 0, 0, &v);
    return v;
}

} // namespace

// ---- The sub-windows ----

SubWindow::SubWindow(const VtDlgTemplate* tmpl, IntensityCalTask& task, HWND owner)
    : CkTaskDlg(tmpl, owner, nullptr)
    , m_task(task)
    , m_owner(owner)
{
}

// Changes the position alone: the flags make the zero size and the null insert-after window
// ignored, and activation is left to whoever shows the window. If the owner has gone, the window
// stays where it was created.
void SubWindow::placeOverOwner()
{
    RECT owner {};
    if (m_owner && GetWindowRect(m_owner, &owner))
        SetWindowPos(m_hwnd, nullptr, owner.left, owner.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Posted rather than sent, because it runs inside the window's own WM_DESTROY. Sent, the message
// would reach pickerClosed at once and delete the picker while its windowProc is still on the
// stack.
void SubWindow::tellOwnerClosed()
{
    if (m_owner && IsWindow(m_owner))
        PostMessage(m_owner, WM_COMMAND, kSubWindowClosed, 0);
}

// The window goes before the object, since its WM_DESTROY still runs through the object's
// windowProc. The window may already be gone here while kSubWindowClosed has not been handled yet;
// then only the object is left to delete.
PickerHost::~PickerHost()
{
    if (m_picker) {
        if (IsWindow(m_picker->hwnd()))
            DestroyWindow(m_picker->hwnd());
        delete m_picker;
    }
}

// False without a picker, and also between the end of the picker's window and the kSubWindowClosed
// that clears m_picker, so the caller can use the event otherwise.
bool PickerHost::mouse(HWND window, UINT event, LPARAM lParam)
{
    return m_picker && IsWindow(m_picker->hwnd()) && m_picker->mouse(window, event, lParam);
}

// Takes ownership of the picker. When Create fails the object is deleted and this window stays
// visible, since it is hidden only after the picker's window exists.
void PickerHost::openPicker(LevelPicker* picker)
{
    if (!picker)
        return;
    if (!picker->Create()) {
        delete picker;
        return;
    }
    m_picker = picker;
    ShowWindow(m_hwnd, SW_HIDE);
    ShowWindow(picker->hwnd(), SW_SHOW);
    SetActiveWindow(picker->hwnd());
}

// Clearing m_picker is what lets a new picker be opened: DensityDialog::pick does nothing while it
// is set.
void PickerHost::pickerClosed()
{
    delete m_picker;
    m_picker = nullptr;
    ShowWindow(m_hwnd, SW_SHOW);
    SetActiveWindow(m_hwnd);
}

// Destroys the picker's window only. The object stays in m_picker until pickerClosed or the
// destructor deletes it.
void PickerHost::closing()
{
    if (m_picker && IsWindow(m_picker->hwnd()))
        DestroyWindow(m_picker->hwnd());
    tellOwnerClosed();
}

// ---- The level picker ----

LevelPicker::LevelPicker(IntensityCalTask& task, HWND owner, int kind, double value, std::function<void(double)> taken)
    : SubWindow(pickerTemplate(kind), task, owner)
    , m_taken(std::move(taken))
    , m_value(value)
{
}

bool LevelPicker::onInitDialog()
{
    appfw::Dialog::onInitDialog();
    const HWND list = item(kPickerSize);
    // List positions are the entry numbers of CursorSizeOfEntry, so the strings must be added in
    // entry order. An entry with side 3 reads "3 x 3".
    for (int entry = 0; entry < kCursorSizes; ++entry) {
        const std::string text
            = std::to_string(CursorSizeOfEntry(entry)) + " x " + std::to_string(CursorSizeOfEntry(entry));
        SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    AdjustComboBoxSize(list);
    const int stored = m_task.settings().GetInt(kCursorSizeKey, kDefaultCursorSize);
    const int entry = EntryOfCursorSize(stored);
    SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    // Read back from the entry and not taken from the stored setting, so the square that is
    // averaged agrees with the list even if the setting holds a size the list does not have.
    m_size = CursorSizeOfEntry(entry);
    // Beside the window that opened it, which hides.
    placeOverOwner();
    showValue();
    return true;
}

// A new size is stored at once and stays stored if the picker is cancelled. The value shown is not
// averaged again until the next click or drag.
bool LevelPicker::onCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kPickerSize && HIWORD(wParam) == CBN_SELCHANGE) {
        const auto entry = static_cast<int>(SendMessage(item(kPickerSize), CB_GETCURSEL, 0, 0));
        // CB_GETCURSEL answers a negative value when nothing is selected; the old size is then
        // kept.
        if (entry >= 0) {
            m_size = CursorSizeOfEntry(entry);
            m_task.settings().SetInt(kCursorSizeKey, m_size);
        }
        return true;
    }
    return CkTaskDlg::onCommand(wParam, lParam);
}

// Without any click on an image this hands back the value the picker was opened with. The picker
// closes even if the callback's owner refuses the value.
void LevelPicker::onOK()
{
    // Taken before the window goes: `m_taken` may reach the owner's fields.
    if (m_taken)
        m_taken(m_value);
    DestroyWindow(m_hwnd);
}

void LevelPicker::onCancel()
{
    DestroyWindow(m_hwnd);
}

// OK, cancel and destruction by the host all pass through WM_DESTROY, so the owner is told in one
// place for each way of closing.
LRESULT LevelPicker::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DESTROY)
        tellOwnerClosed();
    return CkTaskDlg::windowProc(msg, wParam, lParam);
}

// Samples on the press and on each move while the button is held, so the value follows a drag. The
// release does not sample: the last press or move counts.
bool LevelPicker::mouse(HWND window, UINT event, LPARAM lParam)
{
    switch (event) {
    case WM_LBUTTONDOWN:
        m_down = true;
        sample(window, lParam);
        return true;
    case WM_MOUSEMOVE:
        if (m_down)
            sample(window, lParam);
        return true;
    case WM_LBUTTONUP:
        m_down = false;
        return true;
    default:
        return false;
    }
}

void LevelPicker::sample(HWND window, LPARAM lParam)
{
    const HWND main = m_task.MainWindow();
    // The window the mouse is over, else the active image window.
    HWND view = window && pfx::WindowImage(main, window) >= 0 ? window : pfx::ActiveWindow(main);
    if (!view)
        return;
    // The two halves of lParam are signed 16-bit coordinates, negative when a drag leaves the
    // window to the left or top. Without the cast to short, 0xFFFB would be 65531 instead of -5.
    const POINT client {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    POINT at {};
    // One point is passed, so any result but 1 means it was not converted; the previous value then
    // stays.
    if (PfxClientToVirtual(view, &client, &at, 1) != 1)
        return;
    const int32_t image = pfx::WindowImage(main, view);
    if (image < 0)
        return;
    m_value = LevelAverage(image, at.x, at.y, m_size);
    showValue();
}

void LevelPicker::showValue()
{
    // The text is for display only; OK hands over m_value itself, not a number read back from the
    // control.
    setItemText(kPickerValue, NumberText(m_value, 12));
}

// ---- The optical density dialog ----

DensityDialog::DensityDialog(IntensityCalTask& task, HWND owner)
    : PickerHost(&kDensityTemplate, task, owner)
{
}

// Both fields accept the range of the image. Without a current calibration the ranges are still
// set, but no values are put in.
bool DensityDialog::onInitDialog()
{
    appfw::Dialog::onInitDialog();
    for (int id : {kDensityBlack, kDensityIncident})
        KseSetRange(m_hwnd, id, m_task.imageLow(), m_task.imageHigh());
    if (const CalHandle cal = m_task.current()) {
        KseSetValue(m_hwnd, kDensityBlack, level(cal, OPXCAL_IN_BLACK));
        KseSetValue(m_hwnd, kDensityIncident, level(cal, OPXCAL_IN_INCIDENT));
    }
    placeOverOwner();
    return true;
}

bool DensityDialog::onCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
    case kDensityBlackPick:
    case kDensityIncidentPick:
        if (code == BN_CLICKED)
            pick(id == kDensityBlackPick ? 1 : 2);
        return true;
    // Writes the image's range to the calibration immediately, as a pick does; the dialog's cancel
    // closes the window without restoring earlier levels.
    case kDensityDefault:
        if (code == BN_CLICKED && m_task.current())
            setLevels(m_task.imageLow(), m_task.imageHigh());
        return true;
    case kSubWindowClosed:
        pickerClosed();
        return true;
    default:
        return CkTaskDlg::onCommand(wParam, lParam);
    }
}

// A refusal by setLevels keeps the dialog open so the fields can be corrected. Without a current
// calibration there is nothing to set and the dialog just closes.
void DensityDialog::onOK()
{
    if (m_task.current() && !setLevels(KseValue(m_hwnd, kDensityBlack), KseValue(m_hwnd, kDensityIncident)))
        return;
    DestroyWindow(m_hwnd);
}

void DensityDialog::onCancel()
{
    DestroyWindow(m_hwnd);
}

LRESULT DensityDialog::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DESTROY)
        closing();
    return CkTaskDlg::windowProc(msg, wParam, lParam);
}

void DensityDialog::pick(int which)
{
    const CalHandle cal = m_task.current();
    if (!cal || m_picker)
        return;
    const double start = level(cal, which == 1 ? OPXCAL_IN_BLACK : OPXCAL_IN_INCIDENT);
    // A failed allocation gives null, which openPicker ignores. The callback may hold `this`
    // because this dialog owns the picker. It takes the other level from its field, not from the
    // calibration, so a typed value counts: black picked as 20 with 200 in the incident field sets
    // 20 and 200.
    auto* picker = new (std::nothrow)
        LevelPicker(m_task, m_hwnd, which == 1 ? kBlackPicker : kSaturationPicker, start, [this, which](double value) {
            // The picker is modeless, so the calibration that was current when it opened may be
            // gone by the time OK is pressed.
            if (!m_task.current())
                return;
            if (which == 1)
                setLevels(value, KseValue(m_hwnd, kDensityIncident));
            else
                setLevels(KseValue(m_hwnd, kDensityBlack), value);
        });
    openPicker(picker);
}

bool DensityDialog::setLevels(double black, double incident)
{
    const CalHandle cal = m_task.current();
    if (!cal)
        return false;
    // Written as a negation so that a NaN is refused too: any comparison with NaN is false. Equal
    // levels, such as 5 and 5, are refused as well.
    if (!(black < incident)) {
        // Disabled while the message is up, so that the dialog cannot be operated behind it.
        EnableWindow(m_hwnd, FALSE);
        pfx::Message(m_task.MainWindow(), m_hwnd, kCaption, kLevelsRefused, MB_OK | MB_ICONWARNING);
        EnableWindow(m_hwnd, TRUE);
        return false;
    }
    const OPXCAL opx = toOpx(cal);
    if (OpxCalIntensityAttr(opx, OPXCAL_IN_SET_BLACK, 0, 0, &black) != 0
        || OpxCalIntensityAttr(opx, OPXCAL_IN_SET_INCIDENT, 0, 0, &incident) != 0)
        return false;
    // The fields follow the calibration: they are rewritten only after the library has taken both
    // levels, which also shows levels that came from a picker or the default button.
    KseSetValue(m_hwnd, kDensityBlack, black);
    KseSetValue(m_hwnd, kDensityIncident, incident);
    // So that a recorded session gives the replay the same levels.
    pfx::Record(m_task.MainWindow(), "VtICalSetOptDens(" + NumberText(black, 9) + ", " + NumberText(incident, 9) + ")");
    return true;
}

} // namespace vtcal
