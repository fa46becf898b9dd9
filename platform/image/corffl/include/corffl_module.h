/*
 * What a format module of CORFFL32 exports: one function, CorFflModuleEntry,
 * answering a table of the module's operations.  The library loads modules
 * by name, keeps them loaded while it is loaded, and never calls a module
 * from more than one thread at a time for one file.
 *
 * A module works on its own state object; every call returns 0 or a
 * CORFFL_ERR_ code.  Paths given to open for writing are the library's
 * temporary file: modules write exactly there and never rename.
 */
#ifndef CORFFL_MODULE_H
#define CORFFL_MODULE_H

#include "corffl.h"

#include <stddef.h>

#define CORFFL_MODULE_VERSION 1

typedef struct CorFflModuleApi {
    int version;
    /* Non-zero when the first bytes of a file belong to this format. */
    int (*probe)(const unsigned char* head, size_t size);
    /* Opens path; reading fills the record's fields, writing takes them.
       *state receives the module's state on success. */
    LONG (*open)(CorFflFile* file, const char* path, LONG mode, void** state);
    /* Closes and frees the state; discard: a write is abandoned. */
    LONG (*close)(void* state, int discard);
    LONG (*readRows)(void* state, CorFflFile* file, void* buffer, LONG rows);
    LONG (*writeRows)(void* state, CorFflFile* file, const void* buffer, LONG rows);
    LONG (*seekRow)(void* state, CorFflFile* file, LONG row);
    LONG (*control)(void* state, CorFflFile* file, LONG code, LONG index, LONG parameter, void* data);
} CorFflModuleApi;

typedef const CorFflModuleApi* (*CorFflModuleEntryProc)(void);
#define CORFFL_MODULE_ENTRY "CorFflModuleEntry"

/* Defines a module's CorFflModuleEntry, answering the table of its
   functions in the order of CorFflModuleApi. */
#define CORFFL_DEFINE_MODULE_ENTRY(probe, open, close, readRows, writeRows, seekRow, control)                          \
    VT_EXPORT const CorFflModuleApi* CorFflModuleEntry(void)                                                           \
    {                                                                                                                  \
        static const CorFflModuleApi api                                                                               \
            = {CORFFL_MODULE_VERSION, probe, open, close, readRows, writeRows, seekRow, control};                      \
        return &api;                                                                                                   \
    }

/* Optional second export of modules whose files are described by a
   descriptor file (flat formats, CorFflOpenEx): opens like `open`, with the
   descriptor's full path as the library found it.  Without this export a
   module is opened with `open` and the descriptor is not passed on. */
typedef LONG (*CorFflModuleOpenDescribedProc)(
    CorFflFile* file, const char* path, LONG mode, const char* descriptor, void** state);
#define CORFFL_MODULE_OPEN_DESCRIBED "CorFflModuleOpenDescribed"

/* For a module's control: stores a LONG answer in the caller's buffer, or
   answers CORFFL_ERR_PARAMETER when there is none. */
static inline LONG CorFflAnswerLong(void* data, LONG value)
{
    if (!data)
        return CORFFL_ERR_PARAMETER;
    *(LONG*)data = value;
    return 0;
}

/* For a module whose files hold one image each: its answer to
   CORFFL_CTL_IMAGE_COUNT (one image and no sub-images, while reading) or to
   CORFFL_CTL_SELECT_IMAGE (image 0 only, while reading). */
static inline LONG CorFflOneImageControl(LONG code, int writing, LONG index, LONG parameter, void* data)
{
    if (code == CORFFL_CTL_IMAGE_COUNT && !data)
        return CORFFL_ERR_PARAMETER;
    if (writing)
        return CORFFL_ERR_UNSUPPORTED;
    if (code == CORFFL_CTL_IMAGE_COUNT)
        return CorFflAnswerLong(data, index == 0 ? 1 : 0);
    return index == 0 && parameter == 0 ? 0 : CORFFL_ERR_PARAMETER;
}

#endif /* CORFFL_MODULE_H */
