// Tooltips over the controls of the calibration tool's dialogs.
#ifndef VTCAL32_DIALOGTIPS_H
#define VTCAL32_DIALOGTIPS_H

#include <vtsys/windows.h>

#include <span>

namespace vtcal {

// A control of a dialog and the text of its tip.
struct DialogTip {
    int id;
    const char* text;
};

// A tooltip window (always shown, no prefix) for the controls of `dialog`;
// null when it could not be made.
HWND MakeDialogTips(HWND dialog);

// `tool`, a control of `dialog`, shows `text` in `tips`; nothing when
// `tool` is null.
void AddDialogTip(HWND tips, HWND dialog, HWND tool, const char* text);

// The tooltip window of `dialog` with `tips` over their controls, shown;
// a control for which `isNumericEdit(id)` answers true carries its tip
// over its own edit field too.  Null when it could not be made.
HWND ShowDialogTips(HWND dialog, std::span<const DialogTip> tips, bool (*isNumericEdit)(int id) = nullptr);

} // namespace vtcal

#endif // VTCAL32_DIALOGTIPS_H
