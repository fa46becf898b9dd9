// The edge detector dialog as the tests drive it: its controls, a click on
// one, and the page (derivative or pattern) the dialog shows.
#pragma once

#include <vtsys/winuser.h>

namespace clprtest {

inline constexpr int kKindDerivative = 1035, kKindPattern = 1036, kChoose = 1062, kName = 1021, kLabel = 1005,
                     kLabelSpin = 1037, kPreview = 1072, kOffset = 1064, kOffsetValue = 1063, kPeak = 1007,
                     kValley = 1008, kRising = 1009, kFalling = 1019, kSensitivity = 1094, kCapture = 1075,
                     kLevelValue = 1074;

inline void click(HWND window, int id)
{
    SendMessage(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

// The page shown in the dialog: its child that holds the preview.
inline HWND pageOf(HWND dialog)
{
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgItem(child, kPreview))
            return child;
    return nullptr;
}

} // namespace clprtest
