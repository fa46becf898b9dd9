// The colour dialog as the tools open it for one colour of theirs.
#ifndef KSPFX_COLOURCHOICE_H
#define KSPFX_COLOURCHOICE_H

#include <vtsys/commdlg.h>

namespace pfx {

// The colour dialog over `owner`, starting at `colour`, its custom colours
// the sixteen of `custom` (the caller's: they come back as the user left
// them), opened with the colour mixer shown (`mixerShown`) or not.  True,
// the colour chosen in `colour`, when the user chose one; false, `colour`
// as it was, when the user cancelled.
inline bool ChooseColourFor(HWND owner, COLORREF& colour, COLORREF* custom, bool mixerShown = true)
{
    CHOOSECOLOR choice {};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = owner;
    choice.rgbResult = colour;
    choice.lpCustColors = custom;
    choice.Flags = mixerShown ? CC_RGBINIT | CC_FULLOPEN : CC_RGBINIT;
    if (!ChooseColor(&choice))
        return false;
    colour = choice.rgbResult;
    return true;
}

} // namespace pfx

#endif // KSPFX_COLOURCHOICE_H
