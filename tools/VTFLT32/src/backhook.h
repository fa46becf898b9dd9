// What background.cpp shows only to the in-process tests: its inner
// operations in one table, and a hook that makes one frame of a range fail.
#ifndef VTFLT32_BACKHOOK_H
#define VTFLT32_BACKHOOK_H

#include "ops.h"

extern "C" {

// With failFrame at 0 or more, the frame of that number (of the image the
// correction writes) cannot be opened.  The counters count the frames
// opened and the library calls made.
struct FltBackTestHook {
    int failFrame;
    int frameOpenings;
    int libraryCalls;
};

VT_EXPORT FltBackTestHook* FltBackTestHookForTest(void);
}

namespace flt {

struct BackTestEntries {
    HWND (*createDialog)(OpsToolState&);
    void (*readSettings)(HWND app, OpsSettings&);
    void (*writeSettings)(HWND app, const OpsSettings&);
    int (*apply)(HWND dialog, OpsSettings&, OpsToolState&);
    void (*fillList)(HWND dialog, OpsSettings&, int event);
    void (*showFrameText)(HWND dialog, HWND app);
    void (*dialogEvent)(OpsToolState&, int event, WPARAM, LPARAM);
    void (*refresh)(HWND dialog, OpsSettings&);
};

} // namespace flt

VT_EXPORT const flt::BackTestEntries* FltBackTestEntries(void);

#endif // VTFLT32_BACKHOOK_H
