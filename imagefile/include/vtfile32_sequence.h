/*
 * Sequences of the image file library: ranges of frames of multi-image
 * files loaded into one image, and the frames of an image saved into one
 * file.  Frames are counted from 0; a count of -1 means "to the last".
 */
#ifndef VTFILE32_SEQUENCE_H
#define VTFILE32_SEQUENCE_H

#include "stdformat.h"
#include "vtfile32.h"

/* The image loaded, or `target` when the frames were appended to it (a
   valid target image), or a negative code. */
VT_EXPORT LONG SequenceFileLoad(
    HWND mainWindow, LONG target, LPCSTR path, LPCSTR format, LONG first, LONG count, ProgressCallback progress);
VT_EXPORT LONG SequenceFileLoadEx(HWND mainWindow, LONG target, LPCSTR path, LPCSTR format, LONG first, LONG count,
    LONG step, LONG reportErrors, ProgressCallback progress);
/* As SequenceFileLoadEx with step 1, reading an image file held in memory:
   source is a stream source of the file-format library (CorFflStreamSource
   of corffl.h).  A null or empty format is found from the file's first
   bytes; an unknown format is reported and answers -1. */
VT_EXPORT LONG SequenceMemoryLoad(
    HWND mainWindow, LONG target, void* source, LPCSTR format, LONG first, LONG count, ProgressCallback progress);
/* A first frame and count other than -1 become the image's frame range;
   then the image is saved as StdFilePut does. */
VT_EXPORT LONG SequenceFileSave(
    HWND mainWindow, LONG image, LONG first, LONG count, const LONG* rect, ProgressCallback progress);

#endif /* VTFILE32_SEQUENCE_H */
