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
//   measurement descriptor: int32 code (the kind), int32 param (the id),
//     char label[64], sub-label list (texts one after another, each ended by
//     NUL, the list by an empty text), char name[64]
//   collector request: int32 code, int16 sub-item, int16 -, int32 param,
//     uint16 columns (first dimension), uint16 rows (second), uint16 value
//     type (low byte: 2 int32, 3 float), uint16 -, data, status, int32 image,
//     uint16 text size, uint16 -, entry
#ifndef VTBLOB32_COLLECTOR_H
#define VTBLOB32_COLLECTOR_H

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

struct CollectorDesc {
    int32_t code;  // the kind of the data set
    int32_t param; // the id within the kind
    char label[64];
    const char* subLabels;
    char name[64];
};
static_assert(offsetof(CollectorDesc, label) == 8 && offsetof(CollectorDesc, subLabels) % sizeof(void*) == 0,
    "measurement descriptor layout");

struct CollectorRequest {
    int32_t code;     // kind
    int16_t subIndex; // sub-item
    int16_t reserved1;
    int32_t param; // id
    uint16_t columns;
    uint16_t rows;
    uint16_t valueType;
    uint16_t reserved2;
    void* data;
    int16_t* status;
    int32_t image;
    uint16_t textSize;
    uint16_t reserved3;
    void* entry;
};
static_assert(offsetof(CollectorRequest, columns) == 12 && offsetof(CollectorRequest, valueType) == 16,
    "collector request layout");

// What the show request's buffer holds.
struct CollectorObjectRef {
    int32_t image;
    int32_t row;
};

constexpr LONG kCollectDescribe = 0;
constexpr LONG kCollectFetch = 2;
constexpr LONG kCollectEnable = 3;
constexpr LONG kCollectShow = 4;

constexpr uint16_t kCollectInteger = 2;
constexpr uint16_t kCollectSingle = 3;

// The kind of the outline request: the point list of one object.
constexpr int32_t kOutlineKind = static_cast<int32_t>(0xEE645F74u);
// The per-object values handed to the collector in one fetch.
constexpr LONG kMaxCollectedObjects = 60000;

using CollectorHandler = LONG (*)(LONG call, CollectorRequest* request);
using DataCollectRegisterFn = void (*)(
    const char* title, const char* dataSet, const CollectorDesc* descriptors, LONG count, CollectorHandler handler);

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
VT_EXPORT LONG DataCollectorHandler(LONG call, blob::CollectorRequest* request);

#endif // VTBLOB32_COLLECTOR_H
