// What the image operations show only to the in-process tests: their inner
// operations in one table, and a hook that makes one frame of a range fail.
#ifndef VTFLT32_OPSHOOK_H
#define VTFLT32_OPSHOOK_H

#include "ops.h"

extern "C" {

// With failFrame at 0 or more, the frame of that number (of the image the
// operation writes) fails: with failCode above 0 its area cannot be opened,
// with failCode below 0 the library's call answers that code (after it
// ran).  frameOpenings counts the frames opened, libraryCalls the calls.
struct FltOpsTestHook {
    int failFrame;
    int failCode;
    int frameOpenings;
    int libraryCalls;
};

VT_EXPORT FltOpsTestHook* FltOpsTestHookForTest(void);
}

namespace flt {

struct OpsTestEntries {
    const OperationRow* (*table)();
    int (*rowOfButton)(int button);
    int (*rowOfName)(const std::string&);
    int (*rowOfCode)(int code, bool logic);
    OpsToolState* (*findState)(HWND app);
    OpsToolState* (*getOrCreateState)(HWND app);
    void (*releaseState)(HWND app);
    void (*readSettings)(HWND app, OpsSettings&);
    void (*writeSettings)(HWND app, const OpsSettings&);
    int (*apply)(const OpsSettings&, HWND dialog, OpsToolState&);
    CORIMG (*copyAreaToNewImage)(CORAREA area, int type);
};

} // namespace flt

VT_EXPORT const flt::OpsTestEntries* FltOpsTestEntries(void);

#endif // VTFLT32_OPSHOOK_H
