// The active shape of each image.  The core knows nothing of shapes, so the
// library keeps its own table keyed by image handle and marks the image with
// a process-local tag holding a token: when the image is freed the tag goes
// with it, and an entry whose image no longer carries its token is stale.
#include "holders.h"
#include "shape.h"
#include "vtimg/exportguard.h"

#include <mutex>
#include <unordered_map>

namespace opxaoi {

namespace {

constexpr LONG kImageMarkTag = -1510;

struct ImageEntry {
    AOISHAPE shape = nullptr;
    uint64_t token = 0;
};

struct ImageTable {
    std::mutex lock;
    std::unordered_map<CORIMG, ImageEntry> entries;
    uint64_t nextToken = 1;
};

ImageTable& table()
{
    static ImageTable* t = new ImageTable;
    return *t;
}

bool stillMarked(CORIMG image, uint64_t token)
{
    LONG size = 0;
    uint64_t stored = 0;
    return CorImgGetDataSize(image, kImageMarkTag, &size) == 0 && size == sizeof stored
        && CorImgGetData(image, kImageMarkTag, &stored) == 0 && stored == token;
}

bool validImage(CORIMG image)
{
    LONG type = 0;
    return image >= 0 && CorImgControl(image, COR_CTL_TYPE, 0, 0, &type) == 0;
}

} // namespace

AOISHAPE activeShape(CORIMG image)
{
    ImageTable& t = table();
    std::lock_guard g(t.lock);
    auto it = t.entries.find(image);
    if (it == t.entries.end())
        return nullptr;
    if (!stillMarked(image, it->second.token)) {
        dropHold(it->second.shape);
        t.entries.erase(it);
        return nullptr;
    }
    return it->second.shape;
}

void sweepImages()
{
    ImageTable& t = table();
    std::lock_guard g(t.lock);
    for (auto it = t.entries.begin(); it != t.entries.end();) {
        if (stillMarked(it->first, it->second.token)) {
            ++it;
        } else {
            dropHold(it->second.shape);
            it = t.entries.erase(it);
        }
    }
}

int setActiveShape(CORIMG image, AOISHAPE shape)
{
    if (!validImage(image))
        return AOI_ERR_BAD_PARAMETER;
    ImageTable& t = table();
    std::lock_guard g(t.lock);
    auto it = t.entries.find(image);
    if (shape) {
        if (it != t.entries.end() && it->second.shape == shape && stillMarked(image, it->second.token))
            return AOI_OK;
        if (!holdShape(shape))
            return AOI_ERR_BAD_SHAPE;
        const uint64_t token = t.nextToken++;
        if (CorImgSetLocalData(image, &token, sizeof token, kImageMarkTag, -1) != 0) {
            dropHold(shape);
            return AOI_ERR_NO_MEMORY;
        }
        if (it != t.entries.end())
            dropHold(it->second.shape);
        t.entries[image] = ImageEntry {shape, token};
        return AOI_OK;
    }
    if (it != t.entries.end()) {
        dropHold(it->second.shape);
        t.entries.erase(it);
    }
    CorImgDeleteData(image, kImageMarkTag);
    return AOI_OK;
}

} // namespace opxaoi

using namespace opxaoi;

VT_EXPORT AOISHAPE OpxAoiGetImageAoi(CORIMG image)
try {
    return activeShape(image);
}
VT_EXPORT_GUARD(nullptr)

VT_EXPORT int OpxAoiSetImageAoi(CORIMG image, AOISHAPE shape)
try {
    return setActiveShape(image, shape);
}
VT_EXPORT_GUARD(AOI_ERR_NO_MEMORY)
