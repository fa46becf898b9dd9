/*
 * The format registry of the image file library: one 440-byte row per
 * image file format, shared with the other deliverables through the
 * pointers that the lookup functions hand out (valid while the library is
 * loaded; never freed by callers).
 */
#ifndef STDFORMAT_H
#define STDFORMAT_H

#include "vtsys/wintypes.h"

typedef struct FileFormatEntry {
    char Module[16]; /* format module of CORFFL32 ("pxftif32.dll"); empty: the library's own reader */
    char DisplayName[64];
    char Pattern[32]; /* "*.tif" */
    LONG Options[8];  /* option words; word 6 bit 0x1: cannot be written, 0x2: cannot be read */
    char Descriptor[260];
    DWORD HandlerFlags;     /* FF_ */
    char ExtraPatterns[32]; /* ";*.tiff" */
} FileFormatEntry;

#define FF_MULTI_FRAME 0x1
#define FF_DESCRIPTOR 0x2
#define FF_WORKSPACE 0x4
#define FF_JPEG 0x8
#define FF_NO_INFO 0x10
#define FF_AVI 0x20
#define FF_TIFF_FAMILY 0x40
#define FF_NO_BATCH 0x80
#define FF_AUTOQUANT_DEB 0x100
#define FF_BIORAD_PIC 0x200
#define FF_DM3 0x400
#define FF_LEICA_LEI 0x800
#define FF_FUJI_INF 0x1000
#define FF_ICS 0x2000
#define FF_TIM 0x4000
#define FF_AUTOQUANT_HDR 0x8000
#define FF_QED 0x10000
#define FF_OLYMPUS_OIB 0x20000
#define FF_JPEG2000 0x40000
#define FF_IMAGE_SET 0x80000
#define FF_FITS 0x100000
#define FF_DELTAVISION 0x400000
#define FF_READER_MASK 0x57ff24

/* The row of the format of a file (by extension, else by content), or null. */
VT_EXPORT const FileFormatEntry* StdFileAssociate(LPCSTR path);
VT_EXPORT const FileFormatEntry* StdFileGetLibFromExt(LPCSTR ext);
VT_EXPORT LONG StdFileIsSupportedExt(LPCSTR ext, LONG reserved);
/* The registry row index for an extension, -1 when none. */
VT_EXPORT LONG StdFileFormatIndexFromExt(LPCSTR ext);
/* The number of registry rows, and row `index` (null past the last). */
VT_EXPORT LONG StdFileFormatCount(void);
VT_EXPORT const FileFormatEntry* StdFileFormatEntry(LONG index);
/* The row of the format stored with an image (its format attribute
   "ext,option"), or null. */
VT_EXPORT const FileFormatEntry* StdImageAssociate(LONG image);
/* The canonical extension ("tif" for "tiff") of the row found for a file,
   an image, an extension, a module name (ignoring case) or an image held
   in memory; null when none.  The texts point into the registry. */
VT_EXPORT LPCSTR StdFileFormatFromFile(LPCSTR path);
VT_EXPORT LPCSTR StdFileFormatFromImage(LONG image);
VT_EXPORT LPCSTR StdFileFormatFromExt(LPCSTR ext);
VT_EXPORT LPCSTR StdFileFormatFromLibrary(LPCSTR module);
VT_EXPORT LPCSTR StdFileFormatFromMemory(void* source);
/* Always 0. */
VT_EXPORT LONG StdFileGetMacFileTypeFromExt(LPCSTR ext);

#endif /* STDFORMAT_H */
