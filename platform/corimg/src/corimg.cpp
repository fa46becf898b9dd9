// Image core: the image table, memory blocks and tagged data.
//
// Images are kept in a process-wide table keyed by handle; every entry point
// looks its image up under one lock, so tools on helper threads may call the
// core too.  Pixels come with the full core; this table already carries what
// frame access and tagged data need.
#include "corimg.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Frames are counted from 0, so currentFrame stays within 0..frames - 1. The tag blocks are copies
// owned by the image and disappear with it.
struct Image {
    int width = 0;
    int height = 0;
    int type = 0;
    int frames = 1;
    int currentFrame = 0;
    std::map<LONG, std::vector<BYTE>> tags;
};

// The one mutex guards all the other members. `blocks` holds the addresses handed out by
// CorImgAlloc and not yet released, which is how CorImgFreeMem recognises its own.
struct Core {
    std::mutex lock;
    std::unordered_map<CORIMG, Image> images;
    CORIMG nextHandle = 1;
    std::unordered_set<void*> blocks;
};

// Built on the first call, so it does not depend on the order in which static objects are
// constructed; the language makes that first call safe between threads.
Core& core()
{
    static Core* instance = new Core; // outlives every static destructor that might free images
    return *instance;
}

// 7 lies inside the range but names no image type, so it is refused while 6 and 8 pass.
bool validType(int type)
{
    return type >= IMC_BILEVEL && type <= IMC_RGB48 && type != 7;
}

// The caller must hold c.lock and use the pointer only while holding it, since CorImgFree on
// another thread could destroy the entry. An error code passed on as a handle gives null.
Image* findImage(Core& c, CORIMG image)
{
    if (image < 0)
        return nullptr;
    auto it = c.images.find(image);
    return it == c.images.end() ? nullptr : &it->second;
}

} // namespace

// Size 0 still takes one byte, so a null result always means failure.
VT_EXPORT void* CorImgAlloc(UINT flags, DWORD size)
{
    // A movable block is locked for as long as it lives, so the distinction
    // only matters to callers that ask for zeroed memory.
    void* block = (flags & COR_MEM_ZEROINIT) ? std::calloc(size ? size : 1, 1) : std::malloc(size ? size : 1);
    if (!block)
        return nullptr;
    Core& c = core();
    std::lock_guard guard(c.lock);
    try {
        // Recording the address may itself run out of memory. The block is then given back,
        // because CorImgFreeMem would refuse an address that is not in the set.
        c.blocks.insert(block);
    } catch (const std::bad_alloc&) {
        std::free(block);
        return nullptr;
    }
    return block;
}

// Null, a foreign address or a block already released and not handed out again is refused without
// touching the memory.
VT_EXPORT int CorImgFreeMem(void* block)
{
    if (!block)
        return COR_ERR_BAD_PARAMETER;
    Core& c = core();
    {
        std::lock_guard guard(c.lock);
        // The entry must go before the memory does. If the block were freed first, another thread
        // could be given the same address, and this erase would then remove the record of that new
        // block.
        if (c.blocks.erase(block) == 0)
            return COR_ERR_BAD_PARAMETER;
    }
    std::free(block);
    return 0;
}

// The checks run before the lock is taken, and a wrong size is reported ahead of a wrong type. The
// image starts at frame 0 without tags.
VT_EXPORT CORIMG CorImgCreateEx(int width, int height, int frames, int type, int /*reserved*/)
{
    if (width <= 0 || height <= 0 || frames <= 0)
        return COR_ERR_BAD_SIZE;
    if (!validType(type))
        return COR_ERR_BAD_PARAMETER;
    Core& c = core();
    std::lock_guard guard(c.lock);
    try {
        Image img;
        img.width = width;
        img.height = height;
        img.type = type;
        img.frames = frames;
        const CORIMG handle = c.nextHandle;
        c.images.emplace(handle, std::move(img));
        // The counter moves on only after the image is stored, so a failed insertion uses up no
        // handle. Restarting at 1 avoids signed overflow into negative numbers, which callers read
        // as error codes.
        c.nextHandle = c.nextHandle == 0x7fffffff ? 1 : c.nextHandle + 1;
        return handle;
    } catch (const std::bad_alloc&) {
        return COR_ERR_NO_MEMORY;
    }
}

VT_EXPORT CORIMG CorImgCreate(int width, int height, int type, int reserved)
{
    return CorImgCreateEx(width, height, 1, type, reserved);
}

// Erasing the entry also destroys the image's tag blocks.
VT_EXPORT int CorImgFree(CORIMG image)
{
    Core& c = core();
    std::lock_guard guard(c.lock);
    return c.images.erase(image) ? 0 : COR_ERR_BAD_IMAGE;
}

// The handle is checked before the code, so an invalid image is reported even for an unknown code.
VT_EXPORT int CorImgControl(CORIMG image, int code, LONG param1, LONG /*param2*/, void* data)
{
    Core& c = core();
    std::lock_guard guard(c.lock);
    Image* img = findImage(c, image);
    if (!img)
        return COR_ERR_BAD_IMAGE;
    switch (code) {
    case COR_CTL_TYPE:
    case COR_CTL_FRAME_COUNT:
    case COR_CTL_CURRENT_FRAME: {
        if (!data)
            return COR_ERR_BAD_PARAMETER;
        const LONG value = code == COR_CTL_TYPE ? img->type
                         : code == COR_CTL_FRAME_COUNT ? img->frames
                                                       : img->currentFrame;
        // Copying bytes puts no alignment demand on the caller's buffer, which needs room for one
        // LONG.
        std::memcpy(data, &value, sizeof value);
        return 0;
    }
    case COR_CTL_SIZE: {
        if (!data)
            return COR_ERR_BAD_PARAMETER;
        const WORD size[2] = {static_cast<WORD>(img->width), static_cast<WORD>(img->height)};
        std::memcpy(data, size, sizeof size);
        return 0;
    }
    case COR_CTL_SET_CURRENT_FRAME:
        // An image of 3 frames accepts 0, 1 and 2; a refused index leaves the current frame as it
        // was.
        if (param1 < 0 || param1 >= img->frames)
            return COR_ERR_BAD_PARAMETER;
        img->currentFrame = param1;
        return 0;
    default:
        return COR_ERR_UNSUPPORTED;
    }
}

// Null data is accepted with size 0 only, which attaches an empty block; that tag then counts as
// present.
VT_EXPORT int CorImgSetData(CORIMG image, const void* data, LONG size, LONG tag)
{
    if (size < 0 || (size > 0 && !data))
        return COR_ERR_BAD_PARAMETER;
    Core& c = core();
    std::lock_guard guard(c.lock);
    Image* img = findImage(c, image);
    if (!img)
        return COR_ERR_BAD_IMAGE;
    try {
        const auto* bytes = static_cast<const BYTE*>(data);
        // The bytes are copied, so the caller may release its buffer after the call. An existing
        // block under the tag is replaced, not extended.
        img->tags[tag].assign(bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        return COR_ERR_NO_MEMORY;
    }
    return 0;
}

// The whole block is copied whatever room `out` has, so the caller must ask CorImgGetDataSize
// first and keep the tag from being replaced in between.
VT_EXPORT int CorImgGetData(CORIMG image, LONG tag, void* out)
{
    Core& c = core();
    std::lock_guard guard(c.lock);
    Image* img = findImage(c, image);
    if (!img)
        return COR_ERR_BAD_IMAGE;
    auto it = img->tags.find(tag);
    if (it == img->tags.end())
        return COR_ERR_NO_DATA;
    // An empty block has nothing to copy, so it succeeds even with a null `out`.
    if (!it->second.empty()) {
        if (!out)
            return COR_ERR_BAD_PARAMETER;
        std::memcpy(out, it->second.data(), it->second.size());
    }
    return 0;
}

VT_EXPORT int CorImgDeleteData(CORIMG image, LONG tag)
{
    Core& c = core();
    std::lock_guard guard(c.lock);
    Image* img = findImage(c, image);
    if (!img)
        return COR_ERR_BAD_IMAGE;
    return img->tags.erase(tag) ? 0 : COR_ERR_NO_DATA;
}

VT_EXPORT int CorImgGetDataSize(CORIMG image, LONG tag, LONG* size)
{
    Core& c = core();
    std::lock_guard guard(c.lock);
    Image* img = findImage(c, image);
    if (!img)
        return COR_ERR_BAD_IMAGE;
    auto it = img->tags.find(tag);
    if (it == img->tags.end())
        return COR_ERR_NO_DATA;
    // With a null `size` the call just tells whether the tag exists. The cast loses nothing, as
    // CorImgSetData takes the length as a LONG.
    if (size)
        *size = static_cast<LONG>(it->second.size());
    return 0;
}
