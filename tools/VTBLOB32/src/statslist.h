// The entry table through which the tool's tests reach the parts of the
// statistics list and the cluster window that no window message shows; the
// table windows' shared menu and frame are in tablewin.h.
#ifndef VTBLOB32_STATSLIST_H
#define VTBLOB32_STATSLIST_H

#include "tablewin.h"

namespace blob {

// The function a selected cell calls to show its object (ShowObject).
using ObjectLocator = int (*)(LONG object, LONG range, int go, int locate, int scroll, int sites);

// The parts of the two windows as the tool's tests reach them
// (BlobTableWindowEntries, defined in statslist.cpp).
struct TableWindowEntries {
    // Replaces the locator of the statistics list; null restores ShowObject.
    void (*setLocator)(ObjectLocator locator);
    WORD (*sumClusterEstimates)(const CountState* record, WORD* clusters, WORD* inClusters, double* size);
};

ObjectLocator currentLocator();

} // namespace blob

VT_EXPORT const blob::TableWindowEntries* BlobTableWindowEntries(void);

#endif // VTBLOB32_STATSLIST_H
