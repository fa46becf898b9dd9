// The step tablet dialog: a tablet located along a drawn line, its steps
// detected (stepdetect.h), marked on the image and measured, and a
// calibration made from their known densities (tabletpoints.h).
#ifndef VTCAL32_STEPTABLET_H
#define VTCAL32_STEPTABLET_H

#include "stepdetect.h"

#include "vtsys/wintypes.h"

#include <cstdint>
#include <string>

namespace vtcal {

class IntensityCalTask;

// The dialog's controls.
inline constexpr int kTabletLocate = 1601;
inline constexpr int kTabletUnit = 1600;
inline constexpr int kTabletHelp = 1602;
inline constexpr int kTabletFirstValue = 1631; // steps 1-28: 1631-1658
inline constexpr int kTabletFit = 1659;
// What the dialog's owner is told by WM_COMMAND when the dialog ends.
inline constexpr int kTabletEnded = 2000;
// The tag of the located tablet kept with an image.
inline constexpr LONG kTabletTag = -905;

// A located tablet as the image keeps it (tagged data, process-local: it
// holds window handles).
struct StepTabletRecord {
    int32_t count;
    int32_t stepWidth;
    int32_t bandThickness;
    int16_t positions[kTabletMaxSteps];
    int32_t bandStart;
    int32_t horizontal;
    int32_t transmissive;
    HWND imageWindow;
    char unitName[32];
    int32_t fitMode;
    int16_t markerIds[kTabletMaxSteps];
    int16_t labelIds[kTabletMaxSteps];
    HWND notifyWindow;
};

// The words the dialog says when a tablet cannot be located: what went
// wrong for each result of LocateTablet (and -989, no image window); empty
// for kTabletFound and kTabletCancelled, which say nothing.
std::string TabletFailureText(int result);

// Opens the step tablet dialog (owned by `owner`, told kTabletEnded when
// it ends) on the active image; false for a colour image (said in a
// message) or when the dialog cannot be made.  An open dialog is shown.
bool StepTabletRun(IntensityCalTask& task, HWND owner);
// The dialog's window, null when it is not open.
HWND StepTabletWindow();
// The dialog destroyed (the task ends).
void StepTabletDestroy();

} // namespace vtcal

#endif // VTCAL32_STEPTABLET_H
