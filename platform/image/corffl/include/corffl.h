/*
 * CORFFL32, the file-format library: reads and writes the standard image
 * formats row by row through format modules loaded by module name (the
 * first text of the format registry row that CorFflFile.module points at,
 * e.g. "pxftif32.dll", found as PXFTIF32.so in the program folder).
 *
 * Results: 0 on success, else one of the CORFFL_ERR_ codes (1..18).  A
 * control that a format does not have answers CORFFL_ERR_UNSUPPORTED (3) or
 * CORFFL_ERR_CORE_UNSUPPORTED (4); callers treat both as "not present".
 *
 * Writing is atomic: the rows go to a temporary file beside the target,
 * which replaces the target only when CorFflClose finds every write
 * successful.  After a failed write, or after CORFFL_CTL_DISCARD, closing
 * removes the temporary file and leaves whatever was at the path untouched.
 */
#ifndef CORFFL_H
#define CORFFL_H

#include "vtsys/wintypes.h"

/* The caller-owned file record (44 bytes of 32-bit fields in the original
   layout; the module pointer and the library's state take natural width).
   A read open fills width .. rowOrder; a writer fills them before opening.
   Zero the record before the first open. */
typedef struct CorFflFile {
    const char* module; /* text starting with the module file name */
    LONG width;
    LONG height;
    LONG colorModel; /* CORFFL_MODEL_ */
    LONG bitsPerSample;
    LONG compression; /* CORFFL_COMP_ */
    LONG rowOrder;    /* 0 top-down, 1 bottom-up, 2 interlaced in four passes */
    LONG option;      /* the file's option value (the compression for TIFF) */
    LONG samplesPerPixel;
    LONG reserved;
    void* internal; /* the library's state while open; null when closed */
} CorFflFile;

/* Colour models. */
#define CORFFL_MODEL_BILEVEL 0
#define CORFFL_MODEL_GREY 1
#define CORFFL_MODEL_PALETTE 2
#define CORFFL_MODEL_RGB 3
#define CORFFL_MODEL_RGB_PLANES 4
#define CORFFL_MODEL_RGBX 5
#define CORFFL_MODEL_OTHER 6

/* Compression codes. */
#define CORFFL_COMP_NONE 0
#define CORFFL_COMP_RLE 2
#define CORFFL_COMP_CCITTG3 4
#define CORFFL_COMP_CCITTG4 5
#define CORFFL_COMP_LZW 6
#define CORFFL_COMP_LZW_DIFF 7
#define CORFFL_COMP_JPEG 8

/* Open modes. */
#define CORFFL_READ 0
#define CORFFL_WRITE 1
#define CORFFL_STREAM_READ 128  /* path: a CorFflStreamSource* */
#define CORFFL_STREAM_WRITE 129 /* path: a CorFflStreamSource* */

/* An image file held in a stream (open modes CORFFL_STREAM_READ and
   CORFFL_STREAM_WRITE, and CorFflModuleFor kind 0): the owner's five
   callbacks and its stream, in this order.  The caller passes the source
   itself where a path goes.
   open answers a slot (0 or above) or -1; read answers the bytes read or
   -1; write answers the bytes written or -1; seek moves by a signed offset
   from origin 0 start, 1 current, 2 end and answers the new position or
   -1; close ends the slot.  Reading takes the whole stream during the
   open; writing puts the whole file into the stream, from its start, when
   CorFflClose finds every write successful (after a failure or a discard
   the stream is not touched).  Each opens its slot and closes it again. */
typedef struct CorFflStreamSource {
    LONG (*open)(struct CorFflStreamSource* source, LONG reserved1, LONG reserved2);
    LONG (*close)(LONG slot);
    LONG (*read)(LONG slot, void* buffer, LONG count);
    LONG (*write)(LONG slot, const void* buffer, LONG count);
    LONG (*seek)(LONG slot, LONG offset, LONG origin);
    void* stream;
} CorFflStreamSource;

/* Error codes. */
#define CORFFL_OK 0
#define CORFFL_ERR_TOO_MANY_FILES 1
#define CORFFL_ERR_PARAMETER 2
#define CORFFL_ERR_UNSUPPORTED 3      /* not supported by this file format */
#define CORFFL_ERR_CORE_UNSUPPORTED 4 /* not supported by the image core */
#define CORFFL_ERR_NO_MEMORY 5
#define CORFFL_ERR_CORRUPT 6    /* image data corrupt */
#define CORFFL_ERR_BAD_HEADER 7 /* damaged header field */
#define CORFFL_ERR_OPEN 8
#define CORFFL_ERR_CLOSE 9
#define CORFFL_ERR_READ 10
#define CORFFL_ERR_WRITE 11
#define CORFFL_ERR_SEEK 12
#define CORFFL_ERR_NOT_FOUND 13
#define CORFFL_ERR_UNKNOWN_FORMAT 14
#define CORFFL_ERR_BAD_SIZE 15 /* invalid or unsupported width or height */
#define CORFFL_ERR_NO_LZW 16
#define CORFFL_ERR_NO_MODULE 17 /* the format module library is missing */
#define CORFFL_ERR_NO_DESCRIPTOR 18

/* Control codes (CorFflControl(file, code, index, parameter, data)).
   Values travel through data: a LONG for numbers, a text buffer for texts.
   Reading a text: parameter is the buffer size in bytes (0: the caller
   asked the length first and the buffer holds it and the terminator);
   code | CORFFL_CTL_LENGTH stores the length without terminator as a LONG.
   Writing a text: data is the NUL-terminated text. */
#define CORFFL_CTL_ROW_BYTES 1 /* LONG bytes of one delivered row */
#define CORFFL_CTL_PALETTE 2   /* 768 bytes, R,G,B triples */
#define CORFFL_CTL_LAYOUT 3    /* index: CORFFL_LAYOUT_ */
#define CORFFL_CTL_DESCRIPTION 4
#define CORFFL_CTL_SOFTWARE 5
#define CORFFL_CTL_ARTIST 6
#define CORFFL_CTL_RESOLUTION 7 /* LONG dots per inch; index 1 x, 2 y */
#define CORFFL_CTL_TITLE 8
#define CORFFL_CTL_DATE 9           /* "YYYY:MM:DD HH:MM:SS" */
#define CORFFL_CTL_IMAGE_COUNT 10   /* LONG; index 0 pages, 1 sub-images */
#define CORFFL_CTL_SELECT_IMAGE 11  /* read: index 0 page = parameter, 256 sub-image; write: next page */
#define CORFFL_CTL_SYSTEM_HANDLE 20 /* int file descriptor */
#define CORFFL_CTL_FURTHER_TEXT 21
#define CORFFL_CTL_LENGTH 0x8000
#define CORFFL_CTL_TAG_DESCRIPTOR 0x4001
#define CORFFL_CTL_TAG_DATA 0x4002
#define CORFFL_CTL_TAG_SIZE 0xC002
#define CORFFL_CTL_FLOAT_SAMPLES 0x4004 /* read: index 0 -> LONG non-zero for IEEE samples; write: index 1 sets */
#define CORFFL_CTL_FILE_BYTES 0x4010 /* read: `parameter` bytes at the offset in data's first 32-bit word, into data */
#define CORFFL_CTL_PRIVATE_SIZE 0x4011
#define CORFFL_CTL_BIG_ENDIAN 0x4012
#define CORFFL_CTL_JPEG_QUALITY 0x5701
/* This library's own: a write in progress is abandoned; closing removes the
   temporary file and leaves the target as it was. */
#define CORFFL_CTL_DISCARD 0x7F01
/* This library's own: what the delivered rows leave out of the current
   image (read: LONG, CORFFL_FORM_ bits), so that a writer can tell what a
   save cannot keep. */
#define CORFFL_CTL_STORED_FORM 0x7F02
#define CORFFL_FORM_ALPHA 1 /* a fourth sample (alpha) the rows drop */
#define CORFFL_FORM_CMYK 2  /* stored as CMYK, delivered as RGB */
/* This library's own: the resolution fields as stored, with their unit
   (CorFflResolution).  Reading answers CORFFL_ERR_UNSUPPORTED when the file
   has none; writing stores them as given, a unit of CORFFL_UNIT_NONE
   included (an aspect ratio). */
#define CORFFL_CTL_RAW_RESOLUTION 0x7F03
/* This library's own: read, LONG non-zero when every row of the current
   image that a read answers without error comes in full from the file, no
   byte of it left as the caller's buffer held it, so that a reader may read
   into memory that is not cleared first.  Modules that cannot say so
   answer CORFFL_ERR_UNSUPPORTED. */
#define CORFFL_CTL_FILLS_ROWS 0x7F04
/* This library's own: read, two LONGs, the lowest and the highest sample of
   the current image's rows read so far, once every row of it has been read
   in order (8-bit and 16-bit unsigned samples, as delivered); modules and
   images that do not keep it answer CORFFL_ERR_UNSUPPORTED. */
#define CORFFL_CTL_SAMPLE_SPAN 0x7F05
#define CORFFL_UNIT_NONE 1
#define CORFFL_UNIT_INCH 2
#define CORFFL_UNIT_CM 3
typedef struct CorFflResolution {
    LONG unit;
    float x;
    float y;
} CorFflResolution;

/* Row layouts (control 3 index).  Rows are always delivered and taken in
   host byte order.  Defaults: bilevel as bytes 0/255 on reading (packed
   bits, most significant first, 1 = white, on writing); grey and palette
   below 8 bits one byte a sample; 12- and 16-bit samples as 16-bit words;
   32-bit samples as they are stored (IEEE floats or unsigned integers). */
#define CORFFL_LAYOUT_FLOAT 0
#define CORFFL_LAYOUT_WORDS 1
#define CORFFL_LAYOUT_PACKED_GREY 2
#define CORFFL_LAYOUT_BILEVEL_BYTES 3

/* Tag descriptor of control 0x4001. */
typedef struct CorFflTagDescriptor {
    WORD tag;
    WORD type; /* TIFF field type: 1 BYTE, 2 ASCII, 3 SHORT, 4 LONG, 7 UNDEFINED ... */
    DWORD count;
    DWORD value;
} CorFflTagDescriptor;

VT_EXPORT LONG CorFflOpen(CorFflFile* file, LPCSTR path, LONG mode);
VT_EXPORT LONG CorFflOpenEx(CorFflFile* file, LPCSTR path, LONG mode, LPCSTR descriptor);
VT_EXPORT LONG CorFflClose(CorFflFile* file);
/* Reads `rows` rows one after the other into buffer (each CORFFL_CTL_ROW_BYTES
   long); rows after the last are an error. */
VT_EXPORT LONG CorFflReadRows(CorFflFile* file, void* buffer, LONG rows);
VT_EXPORT LONG CorFflWriteRows(CorFflFile* file, const void* buffer, LONG rows);
VT_EXPORT LONG CorFflSeekRow(CorFflFile* file, LONG row);
VT_EXPORT LONG CorFflControl(CorFflFile* file, LONG code, LONG index, LONG parameter, void* data);
/* The module file name that reads the file (kind 1: path) or the memory
   source (kind 0), or null.  The text stays valid while the library is
   loaded. */
VT_EXPORT LPCSTR CorFflModuleFor(const void* source, LONG kind);
/* Loads the format module of that name on a thread of its own, so that the
   first file of its format opens without waiting for the module and the
   libraries it stands on to load; a module already loaded, or one missing,
   costs nothing more.  Returns at once. */
VT_EXPORT void CorFflLoadModuleAhead(LPCSTR moduleName);

#endif /* CORFFL_H */
