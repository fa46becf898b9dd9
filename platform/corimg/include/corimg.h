/*
 * The image core CORIMG32: images with frames, attributes and tagged data,
 * and the memory blocks that the core hands out to every library.
 *
 * An image is a 32-bit handle, valid when 0 or above; a negative value is an
 * error code.  Error codes run from -501 to -1000 (the utility library turns
 * them into texts: text id = 26001 + code).
 */
#ifndef CORIMG_H
#define CORIMG_H

#include "vtsys/wintypes.h"

typedef LONG CORIMG;

/* Image types (attribute 1). */
#define IMC_BILEVEL 0
#define IMC_GRAY 1
#define IMC_PALETTE 2
#define IMC_RGB 3
#define IMC_GRAY12 4
#define IMC_FLOAT 5
#define IMC_GRAY16 6
#define IMC_RGB36 8
#define IMC_RGB48 9

/* Error codes of the core. */
#define COR_ERR_CANCELLED (-1000)
#define COR_ERR_NO_MEMORY (-999)
#define COR_ERR_BAD_SIZE (-995)
#define COR_ERR_BAD_IMAGE (-989)
#define COR_ERR_BAD_PARAMETER (-985)
#define COR_ERR_UNSUPPORTED (-984)
#define COR_ERR_NO_DATA (-985)

/* Flags of CorImgAlloc. */
#define COR_MEM_FIXED 0x00
#define COR_MEM_MOVEABLE 0x02
#define COR_MEM_ZEROINIT 0x40

/* Attribute codes of CorImgControl used so far. */
#define COR_CTL_TYPE 1          /* get: LONG image type into data */
#define COR_CTL_SIZE 17         /* get: two WORDs (width, height) into data */
#define COR_CTL_FRAME_COUNT 62  /* get: LONG frame count into data */
#define COR_CTL_CURRENT_FRAME 64     /* get: LONG current frame into data */
#define COR_CTL_SET_CURRENT_FRAME 65 /* set: frame index in parameter 1 */

/* Memory blocks: flags 0, 2 (movable), 64 (zeroed) or 66; the result is the
   block's locked address, or null.  CorImgFreeMem returns 0 when the block
   was released, a negative code for an address the core did not hand out. */
VT_EXPORT void* CorImgAlloc(UINT flags, DWORD size);
VT_EXPORT int CorImgFreeMem(void* block);

/* Images. */
VT_EXPORT CORIMG CorImgCreate(int width, int height, int type, int reserved);
VT_EXPORT CORIMG CorImgCreateEx(int width, int height, int frames, int type, int reserved);
VT_EXPORT int CorImgFree(CORIMG image);

/* Attributes: 0 when the attribute was read or written, else a negative
   code.  Get codes write into `data`; set codes take their value from
   parameter 1. */
VT_EXPORT int CorImgControl(CORIMG image, int code, LONG param1, LONG param2, void* data);

/* Tagged data: blocks of any size addressed by a signed 32-bit tag.
   CorImgSetData attaches or replaces, CorImgGetData copies the whole block
   into `out` (which must hold CorImgGetDataSize bytes), CorImgDeleteData
   removes it.  All return 0 on success, a negative code when the image is
   invalid or the tag is absent. */
VT_EXPORT int CorImgSetData(CORIMG image, const void* data, LONG size, LONG tag);
VT_EXPORT int CorImgGetData(CORIMG image, LONG tag, void* out);
VT_EXPORT int CorImgDeleteData(CORIMG image, LONG tag);
VT_EXPORT int CorImgGetDataSize(CORIMG image, LONG tag, LONG* size);

#endif /* CORIMG_H */
