// The data collector's source protocol: the records a source tool hands to
// the collector VTDATA32 and the requests the collector sends back to the
// source's handler.
//
// A source registers a data set (a named group of measurements) with
// DataCollectRegister (title, data set, descriptors, count, handler); the
// collector copies what it keeps, so the descriptors may go when the call
// returns.  DataCollectUpdate (data set, descriptors, count) tells it that
// new values are there.  The collector then asks the handler, on the main
// program's user-interface thread:
//
//   Sizes          write columns, rows and valueType (bit 0x4000: labels)
//   Labels         write the label of column i at byte i x 130 of data
//   Values         write columns x rows values of valueType into data and
//                  one status per value; value (r, c) at r x columns + c
//   Selected       the measurement became a column: start computing it
//   SelectObjects  data holds `rows` object references selected in the table
//
// Layout (little-endian, offsets as in the 32-bit records; both modules live
// in the program's process, so the pointer fields are pointer-sized here and
// the fields after them move on a 64-bit build):
//
//   measurement descriptor, 140 bytes on 32 bits
//     0 code   4 param   8 label[64]   72 subLabels (pointer)   76 name[64]
//   request, 40 bytes on 32 bits
//     0 code   4 subIndex (16)   6 -   8 param   12 columns (16)
//     14 rows (16)   16 valueType (16)   18 -   20 data   24 status
//     28 image   32 textSize (16)   34 -   36 entry
//
// Texts are 8-bit, NUL-terminated; a text slot holds 130 bytes, so at most
// 129 characters.  The collector cuts longer labels and texts itself, at a
// character boundary, so that none overruns a slot.
#ifndef VT_DATACOLLECTOR_H
#define VT_DATACOLLECTOR_H

#include "vtsys/wintypes.h"

#include <cstddef>
#include <cstdint>

// The missing value: what a lookup that finds no cell answers.
inline constexpr double NO_DATA = 1.23e-12;
// One text slot of a Labels or text Values request (terminator included).
inline constexpr int DATA_COLLECTOR_TEXT_SLOT = 130;
// The reserved measurement name by which a source asks the collector to
// select one of its objects in the table (compared case-sensitively).
inline constexpr const char* DATA_COLLECTOR_SELECT_OBJ = "SELECT_OBJ";

// First argument of the handler.
enum DataCollectorRequestType : LONG {
    DataCollectorSizes = 0,
    DataCollectorLabels = 1,
    DataCollectorValues = 2,
    DataCollectorSelected = 3,
    DataCollectorSelectObjects = 4,
};

// Low byte of DataCollectorRequest::valueType; any other type stores
// nothing.
enum DataCollectorValueType : uint16_t {
    DataCollectorInt16 = 1,  // signed 16-bit integers, 2 bytes each
    DataCollectorInt32 = 2,  // signed 32-bit integers, 4 bytes each
    DataCollectorSingle = 3, // single-precision floats, 4 bytes each
    DataCollectorDouble = 4, // doubles, 8 bytes each
    DataCollectorText = 5,   // 130-byte text slots
};
// In a Sizes reply: the source gives one label per column (a Labels
// request follows when columns is above 0).
inline constexpr uint16_t DATA_COLLECTOR_HAS_LABELS = 0x4000;

// One status per value of a Values request.
enum ValueStatus : int16_t {
    ValueValid = 0,
    ValueMissing = 1, // the cell stays empty
    ValueMarked = 2,  // a number is stored with mark 2; a text cell stays empty
};

struct DataCollectorMeasDesc {
    int32_t code;  // the source's own number, returned in every request
    int32_t param; // a second number of the source's, returned at offset 8
    char label[64];
    // Variant labels one after another, each ended by NUL, the list by an
    // empty text; null or an empty first text: no variants.
    const char* subLabels;
    char name[64]; // unique in the data set, compared without regard to case
};

struct DataCollectorRequest {
    int32_t code;
    int16_t subIndex;
    int16_t reserved1;
    int32_t param;
    uint16_t columns;
    uint16_t rows;
    uint16_t valueType;
    uint16_t reserved2;
    void* data;
    int16_t* status;
    int32_t image; // -1 from the collector; a source may write its image
    uint16_t textSize;
    uint16_t reserved3;
    void* entry; // the collector's own record, opaque to the source
};

// What a SelectObjects request's data holds.
struct ObjectRef {
    int32_t image; // core image of the block the object belongs to
    int32_t row;   // the object's row within that block (0 = first)
};

// The source's handler: non-zero for success (the collector looks at the
// answer of Values only).
typedef LONG (*DataCollectorHandlerProc)(LONG type, DataCollectorRequest* request);
// The collector's two exports, as sources reach them by name.
typedef void (*DataCollectRegisterProc)(const char* title, const char* dataSet,
    const DataCollectorMeasDesc* descriptors, LONG count, DataCollectorHandlerProc handler);
typedef void (*DataCollectUpdateProc)(const char* dataSet, const DataCollectorMeasDesc* descriptors, LONG count);

static_assert(offsetof(DataCollectorMeasDesc, code) == 0, "descriptor code");
static_assert(offsetof(DataCollectorMeasDesc, param) == 4, "descriptor param");
static_assert(offsetof(DataCollectorMeasDesc, label) == 8, "descriptor label");
static_assert(offsetof(DataCollectorMeasDesc, subLabels) == 72, "descriptor sub-labels");
static_assert(offsetof(DataCollectorMeasDesc, name) == 72 + sizeof(void*), "descriptor name");

static_assert(offsetof(DataCollectorRequest, code) == 0, "request code");
static_assert(offsetof(DataCollectorRequest, subIndex) == 4, "request sub-index");
static_assert(offsetof(DataCollectorRequest, param) == 8, "request param");
static_assert(offsetof(DataCollectorRequest, columns) == 12, "request columns");
static_assert(offsetof(DataCollectorRequest, rows) == 14, "request rows");
static_assert(offsetof(DataCollectorRequest, valueType) == 16, "request value type");
static_assert(offsetof(DataCollectorRequest, data) % sizeof(void*) == 0, "request data alignment");
static_assert(
    offsetof(DataCollectorRequest, image) == offsetof(DataCollectorRequest, status) + sizeof(void*), "request image");
static_assert(
    offsetof(DataCollectorRequest, textSize) == offsetof(DataCollectorRequest, image) + 4, "request text size");

static_assert(sizeof(ObjectRef) == 8, "object reference");

// The 32-bit sizes and the offsets after the first pointer hold only where
// pointers are 4 bytes (a template, so that the checks of the other build
// are discarded, not failed).
template<size_t PointerSize> constexpr bool dataCollectorLayoutOf32Bits()
{
    if constexpr (PointerSize == 4) {
        static_assert(PointerSize != 4 || sizeof(DataCollectorMeasDesc) == 140, "descriptor size");
        static_assert(PointerSize != 4 || sizeof(DataCollectorRequest) == 40, "request size");
        static_assert(PointerSize != 4 || offsetof(DataCollectorRequest, data) == 20, "request data");
        static_assert(PointerSize != 4 || offsetof(DataCollectorRequest, status) == 24, "request status");
        static_assert(PointerSize != 4 || offsetof(DataCollectorRequest, image) == 28, "request image");
        static_assert(PointerSize != 4 || offsetof(DataCollectorRequest, textSize) == 32, "request text size");
        static_assert(PointerSize != 4 || offsetof(DataCollectorRequest, entry) == 36, "request entry");
    }
    return true;
}
static_assert(dataCollectorLayoutOf32Bits<sizeof(void*)>(), "data collector records");

#endif // VT_DATACOLLECTOR_H
