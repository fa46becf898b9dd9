// The image's set of several areas of interest (tag AOI_TAG_MULTI_LIST):
// the multiple-AOI tool appends the window's current AOI to it and frees
// it again.  The set holds addresses, so it never leaves the process.
#include "aoi_internal.h"

#include "vtproto/appmsg.h"
#include "corimg.h"

#include <cstdint>
#include <cstring>

namespace {

AOI_LIST* readList(CORIMG image)
{
    LONG size = 0;
    void* address = nullptr;
    if (CorImgGetDataSize(image, AOI_TAG_MULTI_LIST, &size) != 0 || size != static_cast<LONG>(sizeof address)
        || CorImgGetData(image, AOI_TAG_MULTI_LIST, &address) != 0)
        return nullptr;
    return static_cast<AOI_LIST*>(address);
}

template<class T> T* allocate(size_t bytes)
{
    return static_cast<T*>(CorImgAlloc(COR_MEM_MOVEABLE | COR_MEM_ZEROINIT, static_cast<DWORD>(bytes)));
}

} // namespace

namespace aoi {

bool freeImageList(CORIMG image)
{
    if (image < 0)
        return false;
    AOI_LIST* list = readList(image);
    if (list) {
        for (AOI_LIST_ENTRY* e = list->first; e;) {
            AOI_LIST_ENTRY* next = e->next;
            if (e->data)
                CorImgFreeMem(e->data);
            CorImgFreeMem(e);
            e = next;
        }
        CorImgFreeMem(list);
    }
    CorImgDeleteData(image, AOI_TAG_MULTI_LIST);
    return list != nullptr;
}

void appendCurrentAoi(CORIMG image)
{
    if (image < 0)
        return;
    AoiShapeRequest shape {};
    request(REQ_GET_AOI_SHAPE, reinterpret_cast<LPARAM>(&shape));
    if (shape.shape < 1 || shape.shape > 3)
        return;
    auto* entry = allocate<AOI_LIST_ENTRY>(sizeof(AOI_LIST_ENTRY));
    if (!entry)
        return;
    entry->kind = shape.shape;
    if (shape.shape == AOI_ENTRY_POLYGON) {
        const int count = shape.count;
        auto* points = count > 0 ? allocate<POINT>(static_cast<size_t>(count) * sizeof(POINT)) : nullptr;
        shape.points = points;
        request(REQ_GET_AOI_SHAPE, reinterpret_cast<LPARAM>(&shape));
        // The list may have changed between the two questions.
        if (!points || shape.shape != AOI_ENTRY_POLYGON || shape.count != count) {
            if (points)
                CorImgFreeMem(points);
            CorImgFreeMem(entry);
            return;
        }
        entry->count = static_cast<SHORT>(count);
        entry->data = points;
    } else {
        auto* rect = allocate<RECT>(sizeof(RECT));
        if (!rect) {
            CorImgFreeMem(entry);
            return;
        }
        *rect = RECT {shape.left, shape.top, shape.right, shape.bottom};
        entry->data = rect;
    }
    AOI_LIST* list = readList(image);
    if (!list) {
        list = allocate<AOI_LIST>(sizeof(AOI_LIST));
        if (!list) {
            CorImgFreeMem(entry->data);
            CorImgFreeMem(entry);
            return;
        }
        void* address = list;
        CorImgSetLocalData(image, &address, sizeof address, AOI_TAG_MULTI_LIST, -1);
    }
    SHORT n = 1;
    AOI_LIST_ENTRY** tail = &list->first;
    while (*tail) {
        tail = &(*tail)->next;
        ++n;
    }
    *tail = entry;
    list->current = n;
}

} // namespace aoi

VT_EXPORT LONG AoiFreeMultiple(LONG image)
{
    return aoi::freeImageList(image) ? 1 : 0;
}
