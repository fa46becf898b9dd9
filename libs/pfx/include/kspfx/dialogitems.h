// What tool dialogs read of their controls: where a control lies in the
// dialog, and the text of a combo box entry.
//
//     const RECT graph = pfx::ItemClientRect(dialog, kGraphFrame);
//     InvalidateRect(dialog, &graph, TRUE);
//     const std::string name = pfx::ComboItemText(combo, index);
#ifndef KSPFX_DIALOGITEMS_H
#define KSPFX_DIALOGITEMS_H

#include <vtsys/wintypes.h>

#include <string>

namespace pfx {

// The rectangle of the dialog's control `id` in the dialog's client
// coordinates; an empty rectangle when the dialog has no such control.
VTSYS_API RECT ItemClientRect(HWND dialog, int id);

// The text of entry `index` of a combo box; empty for an entry that is not
// there.
VTSYS_API std::string ComboItemText(HWND combo, int index);

} // namespace pfx

#endif
