// Owners of the handles the model holds for the length of a call: a
// shared-memory mapping, a locale, a block of the image library's memory.
// Each is given back exactly once, whatever path the call leaves by (the
// image library's own owners, corimg_guards.h, hold areas and images).
//
//     const MappingOwner mapping(OpenFileMapping(FILE_MAP_READ, FALSE, name));
//     if (!mapping)
//         return EXCHANGE_ERR_MEMORY;
//     ... vtsysReadMapping(mapping.get(), 0, rows, size) ...
#ifndef VTWIN32_MODEL_OWNERS_H
#define VTWIN32_MODEL_OWNERS_H

#include "corimg.h"
#include "vtimg/owner.h"
#include "vtsys/winshare.h"

#include <locale.h>

// A handle that is null when there is none, given back by `Close`.
template<typename Handle, auto Close> struct CloseUnlessNull {
    static constexpr Handle none = nullptr;
    static bool valid(Handle handle) { return handle != nullptr; }
    static void close(Handle handle) { Close(handle); }
};

using MappingOwner = vtimg::Owner<HANDLE, CloseUnlessNull<HANDLE, CloseHandle>>;
using LocaleOwner = vtimg::Owner<locale_t, CloseUnlessNull<locale_t, freelocale>>;
// A CorImgAlloc block.
using CoreMemoryOwner = vtimg::Owner<void*, CloseUnlessNull<void*, CorImgFreeMem>>;

#endif
