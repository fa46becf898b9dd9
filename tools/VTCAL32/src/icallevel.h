// The level pickers (a square cursor on the image whose mean level is
// taken, levelaverage.h) and the optical density dialog (black and
// incident levels of a standard optical density calibration).
#ifndef VTCAL32_ICALLEVEL_H
#define VTCAL32_ICALLEVEL_H

#include "kspfx/kspfx.h"

#include <functional>

namespace vtcal {

class IntensityCalTask;

// A mouse event of an image window (button down, button up, move): whether
// an open level picker took it.
bool ICalLevelPickerMouse(IntensityCalTask& task, HWND window, UINT event, WPARAM wParam, LPARAM lParam);

// The command a closing sub-window posts to its owner.
inline constexpr int kSubWindowClosed = 2000;

// The pickers' templates: the input level of the curve editor, the black
// and the saturation level of the optical density dialog.
inline constexpr int kInputPicker = 19;
inline constexpr int kBlackPicker = 20;
inline constexpr int kSaturationPicker = 21;

// The pickers' controls.
inline constexpr int kPickerValue = 1400;
inline constexpr int kPickerSize = 1401;

// The optical density dialog's controls.
inline constexpr int kDensityBlack = 1501;
inline constexpr int kDensityBlackPick = 1502;
inline constexpr int kDensityIncident = 1503;
inline constexpr int kDensityIncidentPick = 1504;
inline constexpr int kDensityDefault = 1500;

// The setting of the pickers' cursor size (the side of the square).
inline constexpr const char* kCursorSizeKey = "CursorSize";

// A modeless window of the intensity tool over the window that opened it
// (its owner): it opens where its owner stands and posts kSubWindowClosed
// to it when it goes.
class SubWindow : public CkTaskDlg {
protected:
    SubWindow(const VtDlgTemplate* tmpl, IntensityCalTask& task, HWND owner);
    // Moved to the owner's corner (the owner hides or stays behind it).
    void placeOverOwner();
    // At WM_DESTROY: the owner is told.
    void tellOwnerClosed();

    IntensityCalTask& m_task;
    HWND m_owner;
};

// A level picker: modeless, owned by the window that opened it, to which it
// posts kSubWindowClosed when it goes.  OK hands its value to `taken`.
class LevelPicker : public SubWindow {
public:
    LevelPicker(IntensityCalTask& task, HWND owner, int kind, double value, std::function<void(double)> taken);

    bool onInitDialog() override;
    bool onCommand(WPARAM wParam, LPARAM lParam) override;
    void onOK() override;
    void onCancel() override;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // A mouse event of an image window (WM_LBUTTONDOWN, WM_MOUSEMOVE,
    // WM_LBUTTONUP with the client point in lParam): whether the picker
    // took it (it takes all three).
    bool mouse(HWND window, UINT event, LPARAM lParam);
    double value() const { return m_value; }
    int cursorSize() const { return m_size; }

private:
    void sample(HWND window, LPARAM lParam);
    void showValue();

    std::function<void(double)> m_taken;
    double m_value;
    int m_size = 3;
    bool m_down = false;
};

// A sub-window of the intensity dialog that opens a level picker for one of
// its fields and hides while the picker shows.
class PickerHost : public SubWindow {
public:
    ~PickerHost() override;
    // Mouse events for the open picker.
    bool mouse(HWND window, UINT event, LPARAM lParam);
    LevelPicker* picker() const { return m_picker; }

protected:
    using SubWindow::SubWindow;
    // `picker` (null without memory) made and shown in this window's place;
    // nothing when it cannot be made.
    void openPicker(LevelPicker* picker);
    // The picker went (kSubWindowClosed): this window shows again.
    void pickerClosed();
    // At WM_DESTROY: the picker goes too, and the owner is told.
    void closing();

    LevelPicker* m_picker = nullptr;
};

// The optical density dialog: modeless, owned by the intensity dialog, to
// which it posts kSubWindowClosed when it goes.
class DensityDialog : public PickerHost {
public:
    DensityDialog(IntensityCalTask& task, HWND owner);

    bool onInitDialog() override;
    bool onCommand(WPARAM wParam, LPARAM lParam) override;
    void onOK() override;
    void onCancel() override;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void pick(int which);
    // Black and incident set on the current calibration and shown; false
    // (with a message, nothing changed) when black is not below incident.
    bool setLevels(double black, double incident);
};

} // namespace vtcal

#endif // VTCAL32_ICALLEVEL_H
