// Image core: tagged data of images and frames.
//
// Blocks that hold addresses or handles are process-local: they answer reads
// like any block but CorImgEnumData, which file writers walk, never lists
// them.  A pointer-sized block of an owning tag hands the CorImgAlloc block it
// points to over to the image.
#include "corimg_internal.h"
#include "vtimg/exportguard.h"

#include <cstring>
#include <new>

namespace corimg {

Tag::Tag(Tag&& other) noexcept
    : bytes(std::move(other.bytes))
    , local(other.local)
    , ownsPointer(other.ownsPointer)
{
    other.ownsPointer = false;
}

Tag& Tag::operator=(Tag&& other) noexcept
{
    if (this != &other) {
        release();
        bytes = std::move(other.bytes);
        local = other.local;
        ownsPointer = other.ownsPointer;
        other.ownsPointer = false;
    }
    return *this;
}

Tag::~Tag()
{
    release();
}

void Tag::release()
{
    if (ownsPointer && bytes.size() == sizeof(void*)) {
        void* block = nullptr;
        std::memcpy(&block, bytes.data(), sizeof block);
        freeBlock(block); // an address the core did not hand out is left alone
    }
    ownsPointer = false;
}

bool isLocalTagNumber(LONG tag)
{
    return tag == COR_TAG_LUT_PTR || tag == COR_TAG_MEMORY_PTR || tag == COR_TAG_ACCESS_RECORD
        || tag == COR_TAG_DISPLAY_PALETTE || tag == COR_TAG_DISPLAY_IMAGE;
}

int setTag(TagMap& tags, const void* data, LONG size, LONG tag, bool local)
{
    if (size < 0 || (size > 0 && !data))
        return COR_ERR_BAD_PARAMETER;
    try {
        Tag block;
        const auto* bytes = static_cast<const BYTE*>(data);
        block.bytes.assign(bytes, bytes + size);
        block.local = local || isLocalTagNumber(tag);
        block.ownsPointer = (tag == COR_TAG_LUT_PTR || tag == COR_TAG_MEMORY_PTR) && size == sizeof(void*);
        if (block.ownsPointer) {
            // Storing the same address again must not free what it points to.
            auto it = tags.find(tag);
            if (it != tags.end() && it->second.bytes == block.bytes)
                it->second.ownsPointer = false;
        }
        tags[tag] = std::move(block);
    } catch (const std::bad_alloc&) {
        return COR_ERR_NO_MEMORY;
    }
    return 0;
}

} // namespace corimg

using namespace corimg;

namespace {

// The tag map of the image (frame -1) or of one frame, or null.
TagMap* tagsOf(Image* img, int frame)
{
    if (!img)
        return nullptr;
    if (frame == -1)
        return &img->tags;
    if (frame < 0 || frame >= static_cast<int>(img->frames.size()))
        return nullptr;
    return &img->frames[static_cast<size_t>(frame)]->tags;
}

int badTarget(Image* img)
{
    return img ? COR_ERR_BAD_PARAMETER : COR_ERR_BAD_IMAGE;
}

// Runs fn on the tag map of the image (frame -1) or of one frame under the
// core lock; a missing image or frame answers the matching error instead.
template<class Fn> int withTags(CORIMG image, int frame, Fn&& fn)
{
    Core& c = core();
    std::lock_guard guard(c.lock);
    Image* img = findImage(c, image);
    TagMap* tags = tagsOf(img, frame);
    if (!tags)
        return badTarget(img);
    return fn(*tags);
}

// Runs fn on one tag's block; a missing tag answers COR_ERR_NO_DATA.
template<class Fn> int withTag(CORIMG image, LONG tag, int frame, Fn&& fn)
{
    return withTags(image, frame, [&](TagMap& tags) {
        auto it = tags.find(tag);
        if (it == tags.end())
            return COR_ERR_NO_DATA;
        return fn(it->second);
    });
}

int setData(CORIMG image, const void* data, LONG size, LONG tag, int frame, bool local)
{
    return withTags(image, frame, [&](TagMap& tags) { return setTag(tags, data, size, tag, local); });
}

int getData(CORIMG image, LONG tag, int frame, void* out)
{
    return withTag(image, tag, frame, [&](const Tag& block) {
        if (!block.bytes.empty()) {
            if (!out)
                return COR_ERR_BAD_PARAMETER;
            std::memcpy(out, block.bytes.data(), block.bytes.size());
        }
        return 0;
    });
}

int deleteData(CORIMG image, LONG tag, int frame)
{
    return withTags(image, frame, [&](TagMap& tags) { return tags.erase(tag) ? 0 : COR_ERR_NO_DATA; });
}

int dataSize(CORIMG image, LONG tag, int frame, LONG* size)
{
    return withTag(image, tag, frame, [&](const Tag& block) {
        if (size)
            *size = static_cast<LONG>(block.bytes.size());
        return 0;
    });
}

} // namespace

VT_EXPORT int CorImgSetData(CORIMG image, const void* data, LONG size, LONG tag)
try {
    return setData(image, data, size, tag, -1, false);
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgGetData(CORIMG image, LONG tag, void* out)
try {
    return getData(image, tag, -1, out);
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgDeleteData(CORIMG image, LONG tag)
try {
    return deleteData(image, tag, -1);
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgGetDataSize(CORIMG image, LONG tag, LONG* size)
try {
    return dataSize(image, tag, -1, size);
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgSetFrameData(CORIMG image, const void* data, LONG size, LONG tag, int frame)
try {
    return frame < 0 ? COR_ERR_BAD_PARAMETER : setData(image, data, size, tag, frame, false);
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgGetFrameData(CORIMG image, LONG tag, int frame, void* out)
try {
    return frame < 0 ? COR_ERR_BAD_PARAMETER : getData(image, tag, frame, out);
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgDeleteFrameData(CORIMG image, LONG tag, int frame)
try {
    return frame < 0 ? COR_ERR_BAD_PARAMETER : deleteData(image, tag, frame);
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgGetFrameDataSize(CORIMG image, LONG tag, int frame, LONG* size)
try {
    return frame < 0 ? COR_ERR_BAD_PARAMETER : dataSize(image, tag, frame, size);
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgSetLocalData(CORIMG image, const void* data, LONG size, LONG tag, int frame)
try {
    return setData(image, data, size, tag, frame, true);
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgIsProcessLocalTag(CORIMG image, LONG tag, int frame)
{
    return withTag(image, tag, frame, [](const Tag& block) { return block.local ? 1 : 0; });
}

VT_EXPORT int CorImgEnumData(CORIMG image, int frame, int index, LONG* tag, LONG* size)
try {
    if (index < 0)
        return COR_ERR_BAD_PARAMETER;
    return withTags(image, frame, [&](const TagMap& tags) {
        int n = 0;
        for (const auto& [number, block] : tags) {
            if (block.local)
                continue;
            if (n++ == index) {
                if (tag)
                    *tag = number;
                if (size)
                    *size = static_cast<LONG>(block.bytes.size());
                return 0;
            }
        }
        return COR_ERR_NO_DATA;
    });
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgGetAreaData(CORAREA area, LONG tag, void* out)
try {
    const CORIMG image = CorImgAreaImage(area);
    return image == COR_ERR_BAD_IMAGE ? COR_ERR_BAD_IMAGE : getData(image, tag, -1, out);
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)
