// The display properties dialogs for the tests on the screen (dialogentries.h).
#include "dialogentries.h"

#include "kspfx/export.h"

namespace vtmsur {
namespace {

// Puts two property dialogs behind plain function pointers and exports them as one table. Both
// pass an apply callback that returns true for whatever it is given, and a null properties pointer
// opens no dialog and answers IDCANCEL.
INT_PTR displayProperties(HWND owner, DisplayProperties* properties)
{
    return properties ? ShowDisplayPropertiesDialog(owner, *properties, [](const DisplayProperties&) { return true; })
                      : IDCANCEL;
}

INT_PTR distanceProperties(HWND owner, DistanceProperties* properties)
{
    return properties ? ShowDistancePropertiesDialog(owner, *properties, [](const DistanceProperties&) { return true; })
                      : IDCANCEL;
}

const DialogEntries kEntries = {&displayProperties, &distanceProperties};

} // namespace
} // namespace vtmsur

PFX_TABLE_EXPORT(vtmsur::DialogEntries, MeasDialogEntries, vtmsur::kEntries)
