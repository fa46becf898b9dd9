// What the sheet window and its pages share (sheet.cpp, pages.cpp).
#ifndef VTFLT32_SHEET_H
#define VTFLT32_SHEET_H

#include "flt.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

namespace flt {

// The page templates (pages.cpp), in the order of the sheet's pages.
const VtDlgTemplate* PageTemplate(int index);
// The page procedures, in the same order.
DLGPROC PageProcedure(int index);

// The state a page of the sheet serves (null for another window).
FilterToolState* PageState(HWND page);
// The page's index (kNoPage for another window).
int PageIndex(HWND page);

} // namespace flt

#endif // VTFLT32_SHEET_H
