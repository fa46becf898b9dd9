// The annotations' part of the image window's context menu (menu 401) and
// the edit commands it and the tool bar give.
#ifndef VTANOT32_MENU_H
#define VTANOT32_MENU_H

#include <vtsys/windows.h>

class CkGraphOverlay;

namespace annot {

// The choices of menu 401.
enum : UINT {
    kEditCut = 33201,
    kEditCopy = 33202,
    kEditPaste = 33203,
    kEditClear = 33204,
    kMoveForward = 33205,
    kMoveBackward = 33206,
    kMoveToFront = 33207,
    kMoveToBack = 33208,
    kEditProperties = 33209,
};
inline constexpr int IDR_ANNOTATION_MENU = 401;

inline bool IsEditCommand(UINT command)
{
    return command >= kEditCut && command <= kEditProperties;
}

// Menu 401 (one popup) as the resource holds it; the caller destroys it.
HMENU LoadAnnotationMenu();
// Its popup's items greyed by what `overlay` (none: all but paste greyed)
// can do.
void GreyAnnotationMenu(HMENU popup, CkGraphOverlay* overlay);
} // namespace annot

#endif // VTANOT32_MENU_H
