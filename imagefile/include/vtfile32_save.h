/*
 * The save request of the image file library and its save dispatcher.
 *
 * ImageClass is the class to store: the image's own, or another that the
 * format holds; the image is converted row by row on the way (colour to a
 * palette of 3-3-2 levels, palette or colour to grey, grey to bilevel).
 */
#ifndef VTFILE32_SAVE_H
#define VTFILE32_SAVE_H

#include "vtfile32_codes.h"
#include "vtproto/toolproto.h"
#include "vtsys/windows.h"

typedef struct SaveRequest {
    HWND Window;      /* owner of the dialogs */
    char Path[520];   /* the file to write */
    LONG FormatIndex; /* registry row */
    DWORD ImageClass; /* class to store (IMC_) */
    DWORD FileBits;   /* bits per pixel in the file */
    LONG DpiX, DpiY;  /* -1: the image's own */
    DWORD BilevelMethod, BilevelParam;
    LONG Option;         /* compression code or writer option; -1 = 0 */
    DWORD OptionsChosen; /* 1 when the user changed compression or bits */
    DWORD DocId;
    LONG Rect[4];
    LONG Image;
    LONG ColourKind;
    DWORD HasName;
} SaveRequest;

/* Clears the request: no format (-1), no image (-1), resolutions -1. */
VT_EXPORT void InitSaveRequest(HWND window, SaveRequest* request);
/* Writes the image's area rect (left, top, right, bottom, inclusive; null:
   the whole image) in the request's format and class: 0 saved;
   STDFILE_FAILED writing failed after the file was opened (message shown;
   the file that was there before is kept); STDFILE_NO_MEMORY out of memory
   or too large; STDFILE_NO_AREA the area cannot be opened;
   STDFILE_CANNOT_OPEN the file cannot be opened or prepared. */
VT_EXPORT LONG SaveImageFile(
    HWND window, SaveRequest* request, LONG image, const LONG* rect, ProgressCallback progress);

#endif /* VTFILE32_SAVE_H */
