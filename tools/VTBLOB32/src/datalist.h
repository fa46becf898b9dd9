// The data list's rows, their order and the locating of objects, as the
// data list window (datalist.cpp) and the object window (objectwin.cpp)
// share them, and the table through which the tool's tests and benchmarks
// reach them in the program's process (BlobDataListEntries).
//
//     const blob::DataListEntries* d = BlobDataListEntries();
//     d->orderRows(values, index, range, n, true); // descending, ties kept
//
// The rows are ordered by a stable sort: equal values keep the order they
// had (range order, then the library's order), so the order is the one a
// neighbour-swapping sort that swaps only unequal values would give, in
// n log n steps instead of n^2 (18,000 rows would be 3e8 comparisons).
#ifndef VTBLOB32_DATALIST_H
#define VTBLOB32_DATALIST_H

#include "blob.h"

#include "ksgrid_grid.h"

namespace blob {

// The sort key word: the measurement id in the low byte, the direction in
// the bits above it.
inline constexpr LONG kSortDescending = 0x100;
inline constexpr LONG kSortAscending = 0x200;
inline constexpr LONG kSortDirection = kSortDescending | kSortAscending;
inline constexpr LONG kSortMeasurement = 0xFF;

// Where an object lies against the client area, the circle's centre, its
// largest radius and the step between circles of the locating animation.
inline constexpr int kLocateInside = 0;
inline constexpr int kLocateLeft = 1;
inline constexpr int kLocateRight = 2;
inline constexpr int kLocateAbove = 0x100;
inline constexpr int kLocateBelow = 0x200;
struct LocatePlan {
    int where;
    POINT centre;
    int radius;
    int step;
};
// `object` and `client` in window coordinates (right and bottom exclusive);
// `labelHeight` the height of a label (four times the width of '0').
LocatePlan PlanLocateAnimation(const RECT& object, const RECT& client, int labelHeight);
// Draws the animation for the object rectangle (window coordinates) over
// the window: a beep and growing circles at the client edge for an object
// outside, shrinking circles around an object inside.
void LocateAnimation(const RECT& object, HWND window);

// Orders `count` rows by their values (with the object indices and range
// bytes alongside), descending or ascending; equal values keep their order.
// Values that are not numbers come last in both directions.
void OrderRows(float* values, WORD* index, BYTE* range, LONG count, bool descending);

// The data list's grid answers (datalist.cpp).
void DataListRowTitle(GridRequest* request, const CountState* record);
void DataListCellValue(const CountState* record, GridRequest* request);
void DataListRowSelected(const CountState* record, const GridRequest* request, int find, int scroll);

// The object window's lines (objectwin.cpp).
void FillObjectWindow(HWND window);

struct DataListEntries {
    int (*sortObjectRows)(CountState* record);
    void (*fillDataListRows)(HWND window, int rebuildKeys);
    void (*orderRows)(float* values, WORD* index, BYTE* range, LONG count, bool descending);
    int (*showObject)(LONG object, LONG range, int go, int locate, int scroll, int sites);
    LocatePlan (*planLocateAnimation)(const RECT& object, const RECT& client, int labelHeight);
    void (*openObjectWindow)(LONG object, LONG range);
    void (*openDataList)();
    void (*dataListRowTitle)(GridRequest* request, const CountState* record);
    void (*dataListCellValue)(const CountState* record, GridRequest* request);
};

} // namespace blob

VT_EXPORT const blob::DataListEntries* BlobDataListEntries(void);

#endif // VTBLOB32_DATALIST_H
