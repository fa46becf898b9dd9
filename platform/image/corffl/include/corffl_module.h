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

/* Optional second export of modules whose files are described by a
   descriptor file (flat formats, CorFflOpenEx): opens like `open`, with the
   descriptor's full path as the library found it.  Without this export a
   module is opened with `open` and the descriptor is not passed on. */
typedef LONG (*CorFflModuleOpenDescribedProc)(
    CorFflFile* file, const char* path, LONG mode, const char* descriptor, void** state);
#define CORFFL_MODULE_OPEN_DESCRIBED "CorFflModuleOpenDescribed"

#endif /* CORFFL_MODULE_H */
