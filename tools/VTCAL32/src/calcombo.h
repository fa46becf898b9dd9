// The calibration lists of the calibration windows' combo boxes: item 0
// stands for no calibration, every other item's data is its calibration's
// handle; and where the keyboard focus is.
#ifndef VTCAL32_CALCOMBO_H
#define VTCAL32_CALCOMBO_H

#include "calhandle.h"

#include <vtsys/windows.h>

namespace vtcal {

// The item of `combo` that shows `cal`; 0 when `cal` is none or not listed.
inline int CalComboIndex(HWND combo, CalHandle cal)
{
    const auto count = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 1; i < count && cal; ++i)
        if (static_cast<CalHandle>(SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == cal)
            return i;
    return 0;
}

// The calibration item `index` of `combo` shows (none for item 0).
inline CalHandle CalComboItem(HWND combo, int index)
{
    return index == 0 ? CalHandle {0}
                      : static_cast<CalHandle>(SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// The keyboard focus is in `combo`: on the box or on its edit field.
inline bool ComboHasFocus(HWND combo)
{
    const HWND focus = GetFocus();
    return focus && (focus == combo || IsChild(combo, focus));
}

} // namespace vtcal

#endif // VTCAL32_CALCOMBO_H
