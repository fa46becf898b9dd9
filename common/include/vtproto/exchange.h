// The record of application request 1005 (REQ_IMAGE_EXCHANGE): image
// data moved through named shared memory.
//
// A caller moves pixels of a core image into or out of shared memory that
// another process can map: whole areas at once through memory the caller
// created and named (operations 0 and 1), or row by row through per-area
// memory that the main program creates under the name "DocInstance<area>"
// (operations 4 or 6 open it, 2 and 3 move one row, 5 releases it).
//
// The record travels between processes as the header of the per-area
// memory, so it keeps one fixed little-endian layout of 128 bytes with
// 32-bit fields only: the area and the memory are 32-bit ids, never
// addresses.
#ifndef VT_EXCHANGE_H
#define VT_EXCHANGE_H

#include <cstddef>
#include <cstdint>

// Operation codes.
#define EXCHANGE_READ_AREA 0     // all rows of the area into the caller's memory
#define EXCHANGE_WRITE_AREA 1    // all rows of the caller's memory into the area
#define EXCHANGE_READ_ROW 2      // one area row into the per-area memory
#define EXCHANGE_WRITE_ROW 3     // one area row from the per-area memory
#define EXCHANGE_OPEN_AREA 4     // open a per-area exchange on a rectangle
#define EXCHANGE_RELEASE 5       // end a per-area exchange
#define EXCHANGE_OPEN_AOI_AREA 6 // open a per-area exchange clipped to the area of interest

// Results besides 0.
#define EXCHANGE_ERR_OPERATION (-5) // operation above 6
#define EXCHANGE_ERR_INVALID (-7)   // invalid image, area, row or pixel depth
#define EXCHANGE_ERR_MEMORY (-8)    // area or shared memory cannot be opened, created or mapped

#define EXCHANGE_HEADER_BYTES 128
#define EXCHANGE_NAME_BYTES 80
#define EXCHANGE_NAME_FORMAT "DocInstance%ld"

struct ImageExchangeRecord {
    uint16_t operation;
    uint16_t reserved1;
    int32_t image;         // core image handle; negative is invalid
    int32_t area;          // set by 4 and 6, used by 2, 3 and 5
    int32_t type;          // image type of the area (set by 4 and 6)
    uint16_t bitsPerPixel; // set by 4 and 6, at least 8
    uint16_t reserved2;
    int32_t left; // requested area, replaced by the actual one (inclusive)
    int32_t top;
    int32_t right;
    int32_t bottom;
    char name[EXCHANGE_NAME_BYTES]; // caller's memory for 0 and 1
    uint16_t row;                   // area row for 2 and 3
    uint16_t reserved3;
    int32_t memory;    // per-area memory handle (set by 4 and 6)
    int32_t shapeOnly; // 3: non-zero writes only inside the area's shape
};

static_assert(sizeof(ImageExchangeRecord) == EXCHANGE_HEADER_BYTES);
static_assert(offsetof(ImageExchangeRecord, image) == 4);
static_assert(offsetof(ImageExchangeRecord, area) == 8);
static_assert(offsetof(ImageExchangeRecord, type) == 12);
static_assert(offsetof(ImageExchangeRecord, bitsPerPixel) == 16);
static_assert(offsetof(ImageExchangeRecord, left) == 20);
static_assert(offsetof(ImageExchangeRecord, bottom) == 32);
static_assert(offsetof(ImageExchangeRecord, name) == 36);
static_assert(offsetof(ImageExchangeRecord, row) == 116);
static_assert(offsetof(ImageExchangeRecord, memory) == 120);
static_assert(offsetof(ImageExchangeRecord, shapeOnly) == 124);

#endif
