/*
 * The image core CORIMG32: images with frames, areas, attributes and tagged
 * data, and the memory blocks that the core hands out to every library.
 *
 * An image is a 32-bit handle, valid when 0 or above; a negative value is an
 * error code.  Error codes run from -501 to -1000 (the utility library turns
 * them into texts: text id = 26001 + code).
 *
 * Pixel layout.  Every frame is one buffer whose rows follow one another
 * without gaps: a row holds exactly CorImgLineBytes(width, type) bytes.
 * Samples are 1 byte (IMC_GRAY, IMC_PALETTE, IMC_RGB), 2 bytes (IMC_GRAY12
 * with values 0..4095, IMC_GRAY16, IMC_RGB36 with values 0..4095, IMC_RGB48)
 * or a 4-byte float (IMC_FLOAT); colour types hold 3 samples a pixel in
 * R, G, B order.  IMC_BILEVEL holds 1 bit a pixel, most significant bit
 * first, ceil(width / 8) bytes a row.
 *
 * Areas.  An area is a view on an inclusive rectangle of one frame, clipped
 * to the image; a rectangle wholly outside gives no area.  The area handle
 * is a 32-bit id (it travels in 4-byte fields of records in shared memory).
 * CorImgGetRowPtr gives the address of the area's first pixel in that row of
 * the frame buffer, so successive rows of an area are CorImgLineBytes(image
 * width) apart.  For IMC_BILEVEL the address is that of the byte holding the
 * area's first pixel; when the area's left edge is not a multiple of 8 the
 * pixel starts at bit (left % 8) of that byte (area code COR_AREA_BIT_OFFSET
 * reports it).  CorImgReadRow and CorImgWriteRow always move rows that start
 * at bit 7 of their first byte, shifting as needed.
 *
 * Texts.  Text attributes are read into the caller's buffer, whose size in
 * bytes is parameter 2 when it is above 0; with parameter 2 = 0 the buffer
 * must hold COR_MAX_PATH (260) bytes for file names, titles and format texts
 * and COR_MAX_TEXT (1024) bytes for the other texts.  The text is always
 * terminated and cut to fit.  Code | 0x8000 returns a text's length (without
 * the terminator) and also stores it as a LONG into data when data is given.
 *
 * Tagged data that holds addresses.  Blocks of the tags COR_TAG_LUT_PTR
 * (-926), COR_TAG_MEMORY_PTR (-896), COR_TAG_ACCESS_RECORD (-893),
 * COR_TAG_DISPLAY_PALETTE (-908) and COR_TAG_DISPLAY_IMAGE (-923), and any
 * block stored with CorImgSetLocalData, are process-local: they are never
 * listed by CorImgEnumData, which is what file writers use, so no address is
 * ever written to a file.  A pointer-sized block of -926 or -896 hands the
 * memory it points to (a CorImgAlloc block) to the image, which frees it when
 * the tag is replaced or deleted or the image is freed.
 */
#ifndef CORIMG_H
#define CORIMG_H

#include "vtsys/wintypes.h"

typedef LONG CORIMG;
typedef struct CORAREA__* CORAREA;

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

/* Error codes of the core (text id = 26001 + code). */
#define COR_ERR_CANCELLED (-1000)
#define COR_ERR_NO_MEMORY (-999)
#define COR_ERR_LINE_LOCK (-998)
#define COR_ERR_CACHE_REALLOC (-997)
#define COR_ERR_CLOSE (-996)
#define COR_ERR_BAD_SIZE (-995)
#define COR_ERR_BAD_LINE (-994)
#define COR_ERR_BAD_RECT (-993)
#define COR_ERR_CACHE_OPEN (-992)
#define COR_ERR_CACHE_READ (-991)
#define COR_ERR_CACHE_WRITE (-990)
#define COR_ERR_BAD_IMAGE (-989)
#define COR_ERR_TOO_MANY_IMAGES (-988)
#define COR_ERR_BAD_TYPE (-987)
#define COR_ERR_INTERNAL (-986)
#define COR_ERR_BAD_PARAMETER (-985)
#define COR_ERR_UNSUPPORTED (-984)
#define COR_ERR_AOI_CLIPPED (-983)
#define COR_ERR_AOI_EMPTY (-982)
#define COR_ERR_BAD_OPERATION (-981)
/* An absent tagged block or attribute (a date never set) is reported with
   the invalid-parameter code: callers test for -985 to learn "not present",
   so the two conditions share one value. */
#define COR_ERR_NO_DATA COR_ERR_BAD_PARAMETER

/* Flags of CorImgAlloc. */
#define COR_MEM_FIXED 0x00
#define COR_MEM_MOVEABLE 0x02
#define COR_MEM_ZEROINIT 0x40

/* Area access modes. */
#define COR_ACCESS_READ 1
#define COR_ACCESS_READWRITE 2

/* Buffer sizes for text attributes read with parameter 2 = 0. */
#define COR_MAX_PATH 260
#define COR_MAX_TEXT 1024

/* Attribute codes of CorImgControl and CorImgAreaInfo.  Code n reads, n + 1
   writes, except the intensity range (41 writes, 42 reads).  Values are LONG
   unless said otherwise; "p1"/"p2" are parameters 1 and 2. */
#define COR_CTL_TYPE 1   /* get LONG image type */
#define COR_CTL_BITS 2   /* get LONG bits per pixel (1,8,8,24,12,32,16,36,48) */
#define COR_CTL_AUTHOR 3 /* 3 get, 4 set: text */
#define COR_CTL_SET_AUTHOR 4
#define COR_CTL_DATE 5 /* 5 get, 6 set: p1 0 text; p1 2 or 3 FILETIME (get: -985 when absent) */
#define COR_CTL_SET_DATE 6
#define COR_CTL_COMMENT 7 /* 7 get, 8 set: text */
#define COR_CTL_SET_COMMENT 8
#define COR_CTL_RESOLUTION 9      /* get LONG dots per metre, p1 1 horizontal, 2 vertical */
#define COR_CTL_SET_RESOLUTION 10 /* set p1 axis (1, 2; 0 both), p2 dots per metre */
#define COR_CTL_FORMAT 11         /* 11 get, 12 set: "extension,option" text */
#define COR_CTL_SET_FORMAT 12
#define COR_CTL_FILE_NAME 13 /* 13 get, 14 set: text */
#define COR_CTL_SET_FILE_NAME 14
#define COR_CTL_TITLE 15 /* 15 get, 16 set: text */
#define COR_CTL_SET_TITLE 16
#define COR_CTL_SIZE 17            /* get two WORDs (width, height) */
#define COR_CTL_RECT 18            /* get inclusive RECT of the image (area: of the area) */
#define COR_CTL_AREA_SIZE 20       /* area: two WORDs (width, height) */
#define COR_CTL_AREA_RECT 21       /* area: inclusive RECT in image pixels */
#define COR_CTL_AREA_ROW_LENGTH 22 /* area: LONG bytes of one area row */
#define COR_CTL_MODIFIED 23        /* 23 get, 24 set (p1) */
#define COR_CTL_SET_MODIFIED 24
#define COR_CTL_AREA_CHANGED 24 /* area: 24 get, 25 set (p1) the change mark */
#define COR_CTL_AREA_SET_CHANGED 25
#define COR_CTL_PALETTE 27 /* 27 get, 28 set: 768 bytes, R,G,B per entry (27 with p1 1: through the display records) */
#define COR_CTL_SET_PALETTE 28
#define COR_CTL_DISPLAY_RECORD_COUNT 29 /* get LONG number of display records: 4 colour and palette, else 1 */
#define COR_CTL_DISPLAY_RECORD 30       /* get: pointer to the display record of channel p1 (COR_DISPLAY_RECORD*) */
#define COR_CTL_DISPLAY_CHANGING 31     /* before changing the display record (32 after it) */
#define COR_CTL_REDRAW 32               /* ask for a redraw; a changed display record rebuilds the display table */
#define COR_CTL_DISPLAY_MAP 33          /* get 768 bytes: red, green, blue planes of 256 bytes */
#define COR_CTL_DISPLAY_MAP_43 43       /* get: the same 768 bytes as 33 */
#define COR_CTL_SET_DISPLAY_MAP 44      /* set the 768 bytes of 33 (deep images: shown through their range) */
#define COR_CTL_SET_INTENSITY_RANGE 41  /* set two doubles (low, high) */
#define COR_CTL_INTENSITY_RANGE 42      /* get two doubles (low, high) */
#define COR_CTL_ROW_BYTES_46 46         /* get LONG bytes of one row (image or area) */
#define COR_CTL_ROW_BYTES 47            /* get LONG bytes of one row (image or area) */
#define COR_CTL_RESOLUTION32 50         /* get LONG dots per metre, p1 axis */
#define COR_CTL_SET_RESOLUTION32 51     /* set p1 axis, p2 dots per metre */
#define COR_CTL_PALETTE_MODE 52         /* get LONG: non-zero writes grey values into palette images */
#define COR_CTL_DISPLAY_TABLE 53        /* 53 get, 54 set: display table (COR_CTL_TABLE_BYTES gives its size) */
#define COR_CTL_SET_DISPLAY_TABLE 54    /* a table set is shown as it is until a display record changes */
#define COR_CTL_ROW_BYTES_55 55         /* get LONG bytes of one row */
#define COR_CTL_MAX_LEVEL 56     /* get LONG the top level of a sample: 255, 4095 or 65535 (float: its 65536 bins) */
#define COR_CTL_DISPLAY_RANGE 57 /* 57 get, 58 set: COR_DISPLAY_RANGE (12 bytes); 58 with no data clears it */
#define COR_CTL_SET_DISPLAY_RANGE 58
#define COR_CTL_FIT_DISPLAY_RANGE 59 /* p1 1: set the display range to the current frame's value span */
#define COR_CTL_FRAME_COUNT 62       /* get LONG frame count */
#define COR_CTL_DELETE_FRAMES 63     /* delete p2 frames (0 counts as 1) from frame p1 */
#define COR_CTL_CURRENT_FRAME 64     /* get LONG current frame */
#define COR_CTL_SET_CURRENT_FRAME 65 /* set p1 */
#define COR_CTL_FRAME_DATE 66        /* 66 get, 67 set: FILETIME of frame p2 (p1 3); get -985 when absent */
#define COR_CTL_SET_FRAME_DATE 67
#define COR_CTL_AREA_FRAME 68  /* area: LONG frame index of the area */
#define COR_CTL_FRAME_RANGE 70 /* 70 get, 71 set: COR_FRAME_RANGE */
#define COR_CTL_SET_FRAME_RANGE 71
#define COR_CTL_DISPLAY_TABLE_72 72 /* 72 get, 73 set: the same table as 53/54 */
#define COR_CTL_SET_DISPLAY_TABLE_73 73
/* get the deep table of a deep image: one WORD output level per level and
   plane (4096 12-bit grey, 65536 16-bit grey and the 65536 bins of floating
   point, 3 x 4096 36-bit colour, 3 x 65536 48-bit colour), the levels
   mapped as the image is shown (display range, then the display records'
   curves) onto the whole level range; COR_ERR_BAD_TYPE for other types. */
#define COR_CTL_DEEP_TABLE 74
/* get the table the image is shown through: the display table (53, as
   large) with each plane through the curves of the display records. */
#define COR_CTL_SHOWN_TABLE 75
#define COR_CTL_UNDO_MARK 78 /* 78 get, 79 set (p1): the image holds an undo copy */
#define COR_CTL_SET_UNDO_MARK 79
#define COR_CTL_TEXT2 87 /* 87 get, 88 set: further text */
#define COR_CTL_SET_TEXT2 88
#define COR_CTL_TABLE_BYTES 200    /* get LONG size in bytes of the display table */
#define COR_CTL_REDRAW_COUNT 201   /* get LONG number of redraw requests so far */
#define COR_AREA_BIT_OFFSET 202    /* area: LONG bit of the first pixel in its byte (bilevel) */
#define COR_AREA_ACCESS 203        /* area: LONG access mode (1 read, 2 read-write) */
#define COR_CTL_TEXT_LENGTH 0x8000 /* or-ed with a text code: its length */

/* Display range record (attribute 57/58): six 16-bit values. */
typedef struct {
    WORD low;
    WORD high;
    WORD inverted;
    WORD noRange; /* non-zero: no range in force */
    WORD outLow;  /* 0 */
    WORD outHigh; /* 255 */
} COR_DISPLAY_RANGE;

/* One point of a tone curve of a display record: input and output level
   on the 0-255 scale. */
typedef struct {
    LONG in;
    LONG out;
} COR_CURVE_POINT;

/* Display response record of one channel (attribute 30): 904 bytes.  A
   tool writes into the core's own record, then asks for the rebuild (32),
   after which `table` and the display table reflect every record. */
typedef struct {
    WORD brightness; /* 0-100, neutral 50 */
    WORD contrast;   /* 0-90, neutral 45 */
    WORD gamma;      /* index into the gamma table, neutral CorImgGammaToIndex(10000) */
    WORD reserved;
    COR_CURVE_POINT hiShad[2];     /* highlight and shadow: (0, 0) (255, 255) */
    COR_CURVE_POINT fourTones[5];  /* (0, 0) (63, 63) (127, 127) (191, 191) (255, 255) */
    COR_CURVE_POINT eightTones[9]; /* (0, 0) (31, 31) ... (223, 223) (255, 255) */
    SHORT freeForm[256];           /* offsets added to the curve of the other controls */
    BYTE table[256];               /* the channel's current table */
} COR_DISPLAY_RECORD;

/* Working frame range (attribute 70/71). */
typedef struct {
    LONG first;
    LONG count;
    LONG on;
} COR_FRAME_RANGE;

/* Tags the core knows. */
#define COR_TAG_LUT_PTR (-926)         /* pointer to a pseudo-colour table, owned by the image */
#define COR_TAG_MEMORY_PTR (-896)      /* pointer to memory handed to the image */
#define COR_TAG_ACCESS_RECORD (-893)   /* pixel access record (holds handles and addresses) */
#define COR_TAG_DISPLAY_PALETTE (-908) /* pointer to a display colour table, owned by the tool that set it */
#define COR_TAG_DISPLAY_IMAGE (-923)   /* handle of an image shown in place of the image's pixels */

/* Memory blocks: flags 0, 2 (movable), 64 (zeroed) or 66; the result is the
   block's locked address, or null.  CorImgFreeMem returns 0 when the block
   was released, a negative code for an address the core did not hand out. */
VT_EXPORT void* CorImgAlloc(UINT flags, DWORD size);
VT_EXPORT int CorImgFreeMem(void* block);

/* Largest byte size of one image (all frames); 0 restores the default, which
   is VISTREL_IMAGE_LIMIT_MB megabytes when that is set, else 16 GiB.  Beside
   it, every pixel buffer must fit in what the machine can give now
   (corimg_room.h). */
VT_EXPORT void CorImgSetMemoryLimit(ULONGLONG bytes);
VT_EXPORT ULONGLONG CorImgGetMemoryLimit(void);

/* Images.  CorImgCreateEx accepts 0 frames (frames are added later). */
VT_EXPORT CORIMG CorImgCreate(int width, int height, int type, int reserved);
VT_EXPORT CORIMG CorImgCreateEx(int width, int height, int frames, int type, int reserved);
VT_EXPORT int CorImgFree(CORIMG image);
/* Bytes of one row, 0 for a bad type or width, -1 when it overflows. */
VT_EXPORT LONG CorImgLineBytes(int width, int type);
/* The image's type (COR_CTL_TYPE), -1 for a bad image. */
VT_EXPORT LONG CorImgTypeOf(CORIMG image);
/* Bytes of one pixel, for buffers of whole pixels: those of a row one pixel
   wide, so 1 for IMC_BILEVEL, and 1 for a type the core does not know. */
VT_EXPORT LONG CorImgPixelBytes(int type);
/* Levels of a type: 256 for 8-bit and bilevel, 4096 for 12-bit, 65536 for
   16-bit and floating point. */
VT_EXPORT LONG CorImgTypeLevels(int type);

/* Frames.  Inserted frames are zero-filled; position -1 appends.
   CorImgCopyFrames moves `count` (-1: all) frames of the source from `first`
   to the target at `position` (-1: append) with their frame tags; types and
   sizes must match. */
VT_EXPORT int CorImgInsertFrames(CORIMG image, int position, int count, int flags);
VT_EXPORT int CorImgCopyFrames(CORIMG target, CORIMG source, int first, int count, int position);

/* Areas. */
VT_EXPORT CORAREA CorImgOpenArea(CORIMG image, int access, const RECT* rect);
VT_EXPORT CORAREA CorImgOpenFrameArea(CORIMG image, int access, const RECT* rect, int frame);
VT_EXPORT int CorImgCloseArea(CORAREA area);
VT_EXPORT CORIMG CorImgAreaImage(CORAREA area);
VT_EXPORT void* CorImgGetRowPtr(CORAREA area, int row);
VT_EXPORT void* CorImgGetDataPtr(CORAREA area);
/* Undo states keep the rows of their rectangle when the rows are about to
   change: the pointers of a writable area keep the rows they reach (its
   data pointer every row of the area) when they are given out.  A writer
   that calls CorImgAreaAnnounceWrites(area, 1) before taking the area's
   pointers calls CorImgAreaWillWrite for every row before it writes the
   row (area rows first..last, inclusive; from any thread), and
   CorImgAreaAnnounceWrites(area, 0) when it is done. */
VT_EXPORT int CorImgAreaAnnounceWrites(CORAREA area, int on);
VT_EXPORT int CorImgAreaWillWrite(CORAREA area, int firstRow, int lastRow);
/* A writer of an announced area that covers its whole frame, that makes
   every pixel anew from the pixels as they were into other memory (never in
   place), may ask for the frame to be renewed first: where one undo state
   waits for every row of the frame and no other area holds an address in
   it, the state takes the frame's pixels as they are (no copy) and the
   frame gets a block of unspecified content.  Returns 1 then: the pixels as
   they were stay readable at the addresses given out before, until the
   renewal ends; the area's rows, asked for again, are the new block, which
   the writer must write whole.  0: nothing changed, the writer goes on as
   before.  CorImgAreaRenewEnd(area, 0) ends it when every pixel is written;
   CorImgAreaRenewEnd(area, 1) when the writer failed or was cancelled: the
   frame is given its pixels as they were and the state waits for its rows
   again.  Closing the area ends it as with 0. */
VT_EXPORT int CorImgAreaRenew(CORAREA area);
VT_EXPORT int CorImgAreaRenewEnd(CORAREA area, int giveBack);
/* flag 0: the native layout (CorImgLineBytes(area width) bytes); flag 1:
   8 bits a channel (bilevel 0/255, palette indices, deep types scaled down,
   float through the intensity range).  Return 0 or a negative code. */
VT_EXPORT int CorImgReadRow(CORAREA area, int row, void* buffer, int flag);
VT_EXPORT int CorImgWriteRow(CORAREA area, int row, const void* buffer, int flag);
/* One column of the area, top to bottom, native samples (bilevel: a byte of
   0 or 1 a pixel). */
VT_EXPORT int CorImgReadBlock(CORAREA area, int column, void* buffer, int flag);
VT_EXPORT int CorImgWriteBlock(CORAREA area, int column, const void* buffer, int flag);

/* Attributes: 0 when the attribute was read or written, else a negative
   code (text lengths: the length).  See the COR_CTL_ codes. */
VT_EXPORT int CorImgControl(CORIMG image, int code, LONG param1, LONG param2, void* data);
VT_EXPORT int CorImgAreaInfo(CORAREA area, int code, LONG param1, LONG param2, void* data);

/* Redraw requests (code 32) are passed to this hook when one is set. */
typedef void (*CorImgRedrawHook)(CORIMG image);
VT_EXPORT void CorImgSetRedrawCallback(CorImgRedrawHook hook);

/* Gamma table of the display records. */
VT_EXPORT int CorImgGammaSteps(void);
VT_EXPORT int CorImgGammaToIndex(LONG gammaTimes10000);
VT_EXPORT LONG CorImgIndexToGamma(int index);

/* Tagged data: blocks of any size addressed by a signed 32-bit tag.
   CorImgSetData attaches or replaces, CorImgGetData copies the whole block
   into `out` (which must hold CorImgGetDataSize bytes), CorImgDeleteData
   removes it.  All return 0 on success, a negative code when the image is
   invalid or the tag is absent (-985). */
VT_EXPORT int CorImgSetData(CORIMG image, const void* data, LONG size, LONG tag);
VT_EXPORT int CorImgGetData(CORIMG image, LONG tag, void* out);
VT_EXPORT int CorImgDeleteData(CORIMG image, LONG tag);
VT_EXPORT int CorImgGetDataSize(CORIMG image, LONG tag, LONG* size);
VT_EXPORT int CorImgSetFrameData(CORIMG image, const void* data, LONG size, LONG tag, int frame);
VT_EXPORT int CorImgGetFrameData(CORIMG image, LONG tag, int frame, void* out);
VT_EXPORT int CorImgDeleteFrameData(CORIMG image, LONG tag, int frame);
VT_EXPORT int CorImgGetFrameDataSize(CORIMG image, LONG tag, int frame, LONG* size);
VT_EXPORT int CorImgGetAreaData(CORAREA area, LONG tag, void* out);
/* A block that must never leave the process (it holds addresses or handles);
   frame -1 for the image's own tags. */
VT_EXPORT int CorImgSetLocalData(CORIMG image, const void* data, LONG size, LONG tag, int frame);
/* 1 when the block is process-local, 0 when storable, negative when absent. */
VT_EXPORT int CorImgIsProcessLocalTag(CORIMG image, LONG tag, int frame);
/* The index-th storable block (frame -1: the image's own), in tag order:
   0 with tag and size, -985 past the last one. */
VT_EXPORT int CorImgEnumData(CORIMG image, int frame, int index, LONG* tag, LONG* size);

/* Undo store: saved pixel states of a rectangle.  A state is a handle above
   0.  Kind 0 saves the current frame, kind 1 every frame.  Restoring swaps
   the saved pixels with the image's, so restoring twice redoes. */
#define COR_UNDO_SAVE 96
#define COR_UNDO_RESTORE 98
#define COR_UNDO_FREE 99
#define COR_UNDO_SET_CURRENT 100
#define COR_UNDO_CLEAR_CURRENT 101
#define COR_UNDO_STATE 102
#define COR_UNDO_RECT 103
#define COR_UNDO_RELEASE 111
/* Save: rect null for the whole image; the state or -1. */
VT_EXPORT LONG CorImgUndoSave(CORIMG image, const RECT* rect, int kind);
/* Restore: 0, the changed rectangle into `changed` (empty when the whole
   image changed) ; negative on failure. */
VT_EXPORT int CorImgUndoRestore(LONG state, RECT* changed);
VT_EXPORT int CorImgUndoFree(CORIMG image, LONG state);
VT_EXPORT int CorImgUndoSetCurrent(LONG state);
VT_EXPORT int CorImgUndoClearCurrent(LONG reserved);
/* 0 saved, 1 restored (undone), negative for an unknown state. */
VT_EXPORT int CorImgUndoState(LONG state);
VT_EXPORT int CorImgUndoRect(LONG state, RECT* rect);
/* Lets go of the state's working copies; the state stays usable. */
VT_EXPORT int CorImgUndoRelease(LONG state);
/* One entry for all of them by operation number (96 .. 111):
   96 (image, rect, kind), 98 (state, changed out), 99 (image, state),
   100 (state), 101, 102 (state), 103 (state, rect out), 111 (state). */
VT_EXPORT LONG CorImgUndo(int op, CORIMG image, LONG state, const RECT* rect, int kind, RECT* out);

#endif /* CORIMG_H */
