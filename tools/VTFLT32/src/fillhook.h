// What fill.cpp shows only to the in-process tests: its inner operations
// in one table, and a hook that makes one frame of a range fail.
#ifndef VTFLT32_FILLHOOK_H
#define VTFLT32_FILLHOOK_H

#include "fill.h"

extern "C" {

// With failFrame at 0 or more, the area of that frame cannot be opened
// (frame 0 also stands for the current frame of a single pass).
// frameOpenings counts the areas asked for.
struct FltFillTestHook {
    int failFrame;
    int frameOpenings;
};

VT_EXPORT FltFillTestHook* FltFillTestHookForTest(void);
}

namespace flt {

int SolidFill(FillToolState& state, CORAREA area, const RECT& bounds, ProgressCallback progress);
// Enables the dialog's controls for the state's image type and corrects
// the fill type for it (a null dialog: the correction alone).
void UpdateFillTypeButtons(HWND dialog, FillToolState& state);

struct FillTestEntries {
    FillToolState* (*findState)(HWND app);
    FillToolState* (*getOrCreateState)(HWND app);
    void (*releaseState)(HWND app);
    bool (*validate)(FillToolState&, int imageType);
    int (*fillImage)(HWND app, CORIMG image, ProgressCallback, FillToolState&);
    int (*solidFill)(FillToolState&, CORAREA, const RECT&, ProgressCallback);
    void (*updateButtons)(HWND dialog, FillToolState&);
    int (*openTool)(HWND app, UINT commandId, ProgressCallback);
};

} // namespace flt

VT_EXPORT const flt::FillTestEntries* FltFillTestEntries(void);

#endif // VTFLT32_FILLHOOK_H
