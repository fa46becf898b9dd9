// The display properties dialogs for the tests on the screen, in one table
// (MeasDialogEntries): each runs over `owner` with an owner that takes
// every value applied; the answer is the dialog's.
#ifndef VTMSUR32_DIALOGENTRIES_H
#define VTMSUR32_DIALOGENTRIES_H

#include "measwindow.h"

namespace vtmsur {

struct DialogEntries {
    INT_PTR (*displayProperties)(HWND owner, DisplayProperties* properties);
    INT_PTR (*distanceProperties)(HWND owner, DistanceProperties* properties);
};

} // namespace vtmsur

#endif // VTMSUR32_DIALOGENTRIES_H
