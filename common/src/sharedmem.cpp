// Named shared memory blocks and the frame and mode helpers of core images.
#include "vtutil/sharedmem.h"

#include <cstring>

namespace {

HANDLE openByName(LPCSTR name, DWORD access)
{
    return name ? OpenFileMapping(access, FALSE, name) : nullptr;
}

// Copies the bytes [offset, offset + count) of a block with plain reads or
// writes (`copy`), never through a view: another process that holds the
// block may shrink it at any time, and a view would then fault where it
// ends.  A block smaller than the span is refused, as a view reaching past
// its end is, and so is one shrunk during the copy.
template<typename Copy>
int withBlock(LPCSTR name, HANDLE mapping, DWORD openAccess, DWORD offset, DWORD count, Copy copy)
{
    const bool opened = mapping == nullptr;
    if (opened)
        mapping = openByName(name, openAccess);
    if (!mapping)
        return 0;
    const ULONGLONG span = static_cast<ULONGLONG>(offset) + count;
    const int ok = count == 0 || (span <= vtsysMappingSize(mapping) && copy(mapping)) ? 1 : 0;
    if (opened)
        CloseHandle(mapping);
    return ok;
}

} // namespace

VT_EXPORT HANDLE CorAllocSharedMemory(LPCSTR name, UINT flags, DWORD size)
{
    HANDLE mapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
    if (mapping && GetLastError() == ERROR_ALREADY_EXISTS) {
        // Another holder keeps the block alive: create again so that this
        // caller gets a fresh handle of the shared block.
        CorFreeSharedMemory(name, mapping);
        mapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
    }
    if (mapping && (flags & SHM_ZEROINIT) && size > 0) {
        // A block that already existed with a smaller size cannot be filled
        // to `size`; it is then left as its creator wrote it.
        if (void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size)) {
            std::memset(view, 0, size);
            UnmapViewOfFile(view);
        }
    }
    return mapping;
}

VT_EXPORT int CorFreeSharedMemory(LPCSTR name, HANDLE mapping)
{
    if (!mapping)
        mapping = openByName(name, FILE_MAP_READ);
    if (mapping)
        CloseHandle(mapping);
    return 0;
}

VT_EXPORT LPVOID CorLockSharedMemory(LPCSTR name, HANDLE mapping, DWORD access)
{
    const bool opened = mapping == nullptr;
    if (opened)
        mapping = openByName(name, access);
    if (!mapping)
        return nullptr;
    LPVOID view = MapViewOfFile(mapping, access, 0, 0, 0);
    // The view keeps the block alive on its own; a handle opened here is
    // not needed past the mapping.
    if (!view || opened)
        CloseHandle(mapping);
    return view;
}

VT_EXPORT int CorUnlockSharedMemory(LPVOID view)
{
    if (!view)
        return 0;
    return UnmapViewOfFile(view) ? 1 : 0;
}

VT_EXPORT int CorReadSharedMemory(LPCSTR name, HANDLE mapping, void* destination, DWORD offset, DWORD count)
{
    if (!destination && count)
        return 0;
    return withBlock(name, mapping, FILE_MAP_READ, offset, count,
        [&](HANDLE block) { return vtsysReadMapping(block, offset, destination, count) == count; });
}

VT_EXPORT int CorWriteSharedMemory(LPCSTR name, HANDLE mapping, const void* source, DWORD offset, DWORD count)
{
    if (!source && count)
        return 0;
    return withBlock(name, mapping, FILE_MAP_WRITE, offset, count,
        [&](HANDLE block) { return vtsysWriteMapping(block, offset, source, count) == count; });
}

VT_EXPORT int DisplayVri(CORIMG image, int frame)
{
    return CorImgControl(image, COR_CTL_SET_CURRENT_FRAME, frame, 0, nullptr);
}

VT_EXPORT int GetCurrentFrame(CORIMG image)
{
    LONG frame = 0;
    return CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &frame) == 0 ? frame : -1;
}

VT_EXPORT int GetNumberOfFrames(CORIMG image)
{
    LONG frames = 0;
    return CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames) == 0 ? frames : 0;
}

VT_EXPORT int GetGlobalMode(CORIMG image)
{
    LONG size = 0;
    if (CorImgGetDataSize(image, TAG_GLOBAL_MODE, &size) != 0 || size != sizeof(WORD))
        return 0;
    WORD mode = 0;
    return CorImgGetData(image, TAG_GLOBAL_MODE, &mode) == 0 ? mode : 0;
}

VT_EXPORT int SetGlobalMode(CORIMG image, int value)
{
    const WORD mode = static_cast<WORD>(value & 0xFFFF);
    CorImgSetData(image, &mode, sizeof mode, TAG_GLOBAL_MODE);
    return mode;
}
