// What the image operations dialog shows only to the in-process tests: its
// operations in one table (FltOpsDialogTestEntries).
#ifndef VTFLT32_OPSDIALOGHOOK_H
#define VTFLT32_OPSDIALOGHOOK_H

#include "ops.h"

#include <string>

namespace flt {

struct OpsDialogTestEntries {
    HWND (*createDialog)(OpsToolState&);
    void (*update)(HWND dialog, OpsSettings&, bool rebuild);
    void (*buildLabel)(HWND dialog, const OpsSettings&);
    void (*fillLists)(HWND dialog, OpsSettings&, int event);
    std::string (*labelText)(HWND app, const OpsSettings&);
};

} // namespace flt

VT_EXPORT const flt::OpsDialogTestEntries* FltOpsDialogTestEntries(void);

#endif // VTFLT32_OPSDIALOGHOOK_H
