/*
 * The load request of the image file library and the frame choice that the
 * loader and every own-format reader of the library share.
 *
 * Frame ranges are {first, count, step} with first counted from 0.  A
 * request's FirstFrame or FrameCount of -1 asks the user (or, with the
 * setting "PrfSequencePrompt" 0, takes every frame); FirstFrame 0 with
 * FrameCount -2 takes every frame.
 */
#ifndef VTFILE32_LOAD_H
#define VTFILE32_LOAD_H

#include "vtfile32_codes.h"
#include "vtproto/toolproto.h"
#include "vtsys/windows.h"

typedef struct LoadRequest {
    HWND Window;      /* owner of messages and recorded statements */
    char Path[260];   /* the file */
    LONG FormatIndex; /* registry row */
    LONG CropRect[4]; /* left, top, right, bottom (inclusive); left -1: none */
    LONG FirstFrame;  /* -1: not given */
    LONG FrameCount;  /* -1: not given; -2: up to the last image */
    LONG FromMemory;  /* non-zero: read from MemorySource */
    void* MemorySource;
    LONG FrameStep;        /* sample interval inside the range */
    LONG ReportOpenErrors; /* non-zero: an open error of the format module is shown */
} LoadRequest;

/* The library's selection for the multi-image file being opened: shared by
   the loader, the readers and the frame and resolution dialogs; one load at
   a time. */
typedef struct LoadSelection {
    LONG TotalImages; /* pages plus sub-images of the open file */
    LONG Pages;       /* images of the main sequence */
    LONG SubImages;   /* reduced-resolution images */
    LONG FirstFrame;  /* the chosen range */
    LONG RangeLength;
    LONG Step;
    LONG FramesToRead;     /* RangeLength / Step */
    LONG ResolutionChoice; /* index + 1 of the chosen image; 0 none */
    LONG Ask;              /* 1: decide afresh at the next load */
    LONG Smallest;         /* choose the smallest resolution without asking */
    LONG PreviewCrop;      /* a crop accepted in the preview dialog */
    LONG Stretch;          /* deep images get an automatic display range */
} LoadSelection;

/* Clears the request and sets: no crop, frames not given, step 1, open
   errors reported. */
VT_EXPORT void InitLoadRequest(HWND window, LoadRequest* request);
/* The library's selection (never null). */
VT_EXPORT LoadSelection* StdFileLoadSelection(void);
/* Decides the range of a file of `frames` images into the selection: 1 when
   a range is set, 0 when the request's range does not fit the file or the
   user cancelled.  A valid target image (a reload) takes every frame. */
VT_EXPORT LONG SelectSequenceFrames(LoadRequest* request, LONG targetImage, LONG frames);
/* The load dispatcher: an image handle (targetImage when given),
   STDFILE_FAILED after a cancel or a failure whose message was shown,
   STDFILE_NO_MEMORY out of memory, STDFILE_CANNOT_OPEN an open or format
   error. */
VT_EXPORT LONG LoadImageFile(HWND owner, LoadRequest* request, LONG targetImage, ProgressCallback progress);

#endif /* VTFILE32_LOAD_H */
