// Global and local memory blocks.
//
// Every allocation gets a handle id, whatever its flags: on a 64-bit
// platform a handle cannot double as an address the way a fixed block's
// handle does on a 32-bit one, so callers always reach the bytes through
// GlobalLock.  A handle argument may also be the block's address (what a
// fixed block's handle is elsewhere), found through a second map.
#include "vtsys/winbase.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

// Ids live in their own range so that a handle of another kind passed here
// by mistake is rejected rather than taken for a block.
constexpr uint32_t kFirstId = 0x00A00000u;
constexpr uint32_t kLastId = 0x00FFFFFFu;

struct Block {
    void* data = nullptr;
    size_t size = 0;
    UINT flags = 0;
    UINT locks = 0;
};

struct Heap {
    std::mutex mutex;
    std::unordered_map<uint32_t, Block> blocks;
    std::unordered_map<const void*, uint32_t> byAddress;
    uint32_t nextId = kFirstId;

    uint32_t newId()
    {
        for (uint32_t tries = 0; tries <= kLastId - kFirstId; ++tries) {
            const uint32_t id = nextId;
            nextId = nextId == kLastId ? kFirstId : nextId + 1;
            if (!blocks.count(id))
                return id;
        }
        return 0;
    }

    // Finds a block by id or by its address; sets the last error otherwise.
    Block* find(HGLOBAL h, uint32_t* idOut = nullptr)
    {
        const uintptr_t raw = reinterpret_cast<uintptr_t>(h);
        uint32_t id = 0;
        if (raw >= kFirstId && raw <= kLastId)
            id = static_cast<uint32_t>(raw);
        else if (auto a = byAddress.find(h); a != byAddress.end())
            id = a->second;
        auto it = id ? blocks.find(id) : blocks.end();
        if (it == blocks.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        if (idOut)
            *idOut = id;
        return &it->second;
    }
};

Heap& heap()
{
    static Heap* h = new Heap; // never destroyed: blocks may be freed during exit
    return *h;
}

// Runs `use` on the block hMem names, under the heap's lock; `missing`
// (with the last error set) when it names none.
template<typename R, typename Use> R withBlock(HGLOBAL hMem, R missing, Use use)
{
    Heap& hp = heap();
    std::lock_guard lock(hp.mutex);
    Block* b = hp.find(hMem);
    return b ? use(*b) : missing;
}

} // namespace

VT_EXPORT HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    Heap& hp = heap();
    void* data = (uFlags & GMEM_ZEROINIT) ? std::calloc(dwBytes ? dwBytes : 1, 1) : std::malloc(dwBytes ? dwBytes : 1);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard lock(hp.mutex);
    const uint32_t id = hp.newId();
    if (!id) {
        std::free(data);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    hp.blocks[id] = Block {data, dwBytes, uFlags & ~static_cast<UINT>(GMEM_ZEROINIT | GMEM_MODIFY), 0};
    hp.byAddress[data] = id;
    return vtHandleFromId<HGLOBAL>(id);
}

VT_EXPORT HGLOBAL vtsysGlobalAllocLocked(UINT uFlags, SIZE_T dwBytes, LPVOID* ppData)
{
    if (!ppData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    *ppData = nullptr;
    HGLOBAL block = GlobalAlloc(uFlags, dwBytes);
    if (!block)
        return nullptr;
    *ppData = GlobalLock(block);
    if (!*ppData) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

VT_EXPORT HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags)
{
    Heap& hp = heap();
    std::lock_guard lock(hp.mutex);
    uint32_t id = 0;
    Block* b = hp.find(hMem, &id);
    if (!b)
        return nullptr;
    if (uFlags & GMEM_MODIFY) {
        b->flags = (b->flags & ~static_cast<UINT>(GMEM_MOVEABLE | GMEM_DISCARDABLE))
            | (uFlags & (GMEM_MOVEABLE | GMEM_DISCARDABLE));
        return vtHandleFromId<HGLOBAL>(id);
    }
    // A locked block's address is in use: it may only move when the caller
    // said so.  Shrinking never moves it.
    if (b->locks > 0 && dwBytes > b->size && !(uFlags & GMEM_MOVEABLE)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* data = dwBytes <= b->size ? b->data : std::realloc(b->data, dwBytes);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if ((uFlags & GMEM_ZEROINIT) && dwBytes > b->size)
        std::memset(static_cast<char*>(data) + b->size, 0, dwBytes - b->size);
    if (data != b->data) {
        hp.byAddress.erase(b->data);
        hp.byAddress[data] = id;
        b->data = data;
    }
    b->size = dwBytes;
    return vtHandleFromId<HGLOBAL>(id);
}

VT_EXPORT LPVOID GlobalLock(HGLOBAL hMem)
{
    return withBlock(hMem, LPVOID {nullptr}, [](Block& b) {
        if (b.locks < GMEM_LOCKCOUNT)
            ++b.locks;
        return b.data;
    });
}

VT_EXPORT BOOL GlobalUnlock(HGLOBAL hMem)
{
    return withBlock(hMem, BOOL {FALSE}, [](Block& b) -> BOOL {
        if (b.locks == 0) {
            SetLastError(ERROR_NOT_LOCKED);
            return FALSE;
        }
        if (--b.locks > 0)
            return TRUE;
        SetLastError(NO_ERROR);
        return FALSE;
    });
}

VT_EXPORT SIZE_T GlobalSize(HGLOBAL hMem)
{
    return withBlock(hMem, SIZE_T {0}, [](const Block& b) { return SIZE_T {b.size}; });
}

VT_EXPORT HGLOBAL GlobalFree(HGLOBAL hMem)
{
    if (!hMem)
        return nullptr;
    Heap& hp = heap();
    std::lock_guard lock(hp.mutex);
    uint32_t id = 0;
    Block* b = hp.find(hMem, &id);
    if (!b)
        return hMem;
    hp.byAddress.erase(b->data);
    std::free(b->data);
    hp.blocks.erase(id);
    return nullptr;
}

VT_EXPORT UINT GlobalFlags(HGLOBAL hMem)
{
    return withBlock(hMem, UINT {GMEM_INVALID_HANDLE},
        [](const Block& b) -> UINT { return (b.flags & GMEM_DISCARDABLE) | b.locks; });
}

VT_EXPORT HGLOBAL GlobalHandle(LPCVOID pMem)
{
    Heap& hp = heap();
    std::lock_guard lock(hp.mutex);
    auto it = hp.byAddress.find(pMem);
    if (it == hp.byAddress.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return vtHandleFromId<HGLOBAL>(it->second);
}

VT_EXPORT HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes)
{
    return GlobalAlloc(uFlags & ~LMEM_DISCARDABLE, uBytes);
}
VT_EXPORT HLOCAL LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags)
{
    return GlobalReAlloc(hMem, uBytes, uFlags & ~LMEM_DISCARDABLE);
}
VT_EXPORT LPVOID LocalLock(HLOCAL hMem)
{
    return GlobalLock(hMem);
}
VT_EXPORT BOOL LocalUnlock(HLOCAL hMem)
{
    return GlobalUnlock(hMem);
}
VT_EXPORT SIZE_T LocalSize(HLOCAL hMem)
{
    return GlobalSize(hMem);
}
VT_EXPORT HLOCAL LocalFree(HLOCAL hMem)
{
    return GlobalFree(hMem);
}
