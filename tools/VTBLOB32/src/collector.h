// The records the tool exchanges with the report interface (VTRPT32) and
// the data collector (VTDATA32), both reached by module name when they are
// installed, and the two handlers those modules call back.
//
// Both modules live in the program's process: the records carry pointers
// as the modules pass them (the 32-bit layout's pointer fields are
// pointer-sized here; every other field keeps its offset).
//
//   report object descriptor (vtrpt32.h): LONG item count, char title[80],
//     then per item (264 bytes) name[100], menu text[80], description[80],
//     LONG kind; the report request: LONG what (0 availability), LONG
//     clipboard format (1 text), char item name[100]
//   the collector's measurement descriptor and request: see
//     vtproto/datacollector.h (code: the kind, param: the id)
#ifndef VTBLOB32_COLLECTOR_H
#define VTBLOB32_COLLECTOR_H

#include "vtproto/datacollector.h"
#include "vtrpt32.h"
#include "vtsys/wintypes.h"

#include <cstddef>
#include <cstdint>

namespace blob {

// ---- Report interface ------------------------------------------------------

// The report interface's own records (vtrpt32.h); the object carries seven
// items, so its descriptor is this record with room for them.
constexpr int kReportItems = 7;

struct ReportObjectDesc {
    LONG itemCount;
    char title[80];
    RptItem items[kReportItems];
};
static_assert(offsetof(ReportObjectDesc, items) == offsetof(RptObjectDesc, items), "report descriptor layout");
static_assert(sizeof(RptItem) == 264, "report item layout");

using RegisterRptObjectFn = decltype(&RegisterRptObject);
using RegisterRptObjectHandlerFn = decltype(&RegisterRptObjectHandler);
using UnregisterRptObjectFn = decltype(&UnregisterRptObject);

// ---- Data collector ----------------------------------------------------------

// The records of the collector's protocol are the shared ones
// (vtproto/datacollector.h).

// The kind of the outline request: the point list of one object.
constexpr int32_t kOutlineKind = static_cast<int32_t>(0xEE645F74u);
// The per-object values handed to the collector in one fetch.
constexpr LONG kMaxCollectedObjects = 60000;

// The entry `name` of the optional module `module`, or null.  With `load`
// the module is loaded when it is installed but not yet loaded; without, only
// a module already in the process is asked (as while the library unloads).
void* optionalEntry(const char* module, const char* name, bool load = true);

// The registrations and the row notice as the tool's tests reach them in the
// program's process (BlobCollectorEntries, defined in collector.cpp).
struct CountState;
struct CollectorEntries {
    bool (*registerReportObjects)();
    bool (*registerDataCollectorSets)();
    LONG (*tellDataCollectorRow)(const CountState* record, LONG object, LONG range);
};

} // namespace blob

VT_EXPORT const blob::CollectorEntries* BlobCollectorEntries(void);

// The handlers, exported under the names the report interface and the data
// collector know.
VT_EXPORT HGLOBAL BlobObjHandler(const RptObjRequest* request, HWND mainWindow);
VT_EXPORT LONG DataCollectorHandler(LONG call, DataCollectorRequest* request);

#endif // VTBLOB32_COLLECTOR_H
