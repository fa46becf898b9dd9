// Image core: inserting, deleting and moving frames.  A frame carries its own
// tags and date, so they follow it wherever it goes.
#include "corimg_internal.h"
#include "vtimg/exportguard.h"

#include <algorithm>
#include <new>

namespace corimg {

// Keeps the current frame and the working range inside the frames left.
void clampFrameState(Image& img)
{
    const int n = static_cast<int>(img.frames.size());
    // With no frames left the upper bound n - 1 would be -1, below the lower bound, which
    // std::clamp does not allow; max(0, n - 1) makes the index 0 instead.
    img.currentFrame = std::clamp(img.currentFrame, 0, std::max(0, n - 1));
    COR_FRAME_RANGE& r = img.frameRange;
    r.first = std::clamp<LONG>(r.first, 0, std::max(0, n - 1));
    // The start must be clamped first, since it sets the bound for the count. A range of 4 frames
    // from 8 in an image cut to 6 becomes first 5, count 1.
    r.count = std::clamp<LONG>(r.count, 0, n - r.first);
    if (r.count == 0)
        r.on = 0;
}

// Removes count frames from first on; a count of 0 removes one. Returns 0, or
// COR_ERR_BAD_PARAMETER with the image unchanged. An open area keeps its own reference, so an
// erased frame lives until that area lets go.
int deleteFrames(Image& img, int first, int count)
{
    const int n = static_cast<int>(img.frames.size());
    if (count == 0)
        count = 1;
    // Compared as n - first because first + count could overflow an int.
    if (first < 0 || count < 0 || first >= n || count > n - first)
        return COR_ERR_BAD_PARAMETER;
    // Must be taken before the erase, while count can still be compared with the old number of
    // frames.
    const bool wholeRange = img.frameRange.first == 0 && img.frameRange.count == n;
    img.frames.erase(img.frames.begin() + first, img.frames.begin() + first + count);
    // The current frame follows its picture: with frames 3 to 5 deleted, 7 becomes 4. If it was
    // itself deleted, as 4 would be, the frame now at 3 takes over, or the last one after the
    // clamp.
    if (img.currentFrame >= first + count)
        img.currentFrame -= count;
    else if (img.currentFrame >= first)
        img.currentFrame = first;
    if (wholeRange)
        img.frameRange.count = static_cast<LONG>(img.frames.size());
    clampFrameState(img);
    return 0;
}

} // namespace corimg

using namespace corimg;

namespace {

// Frames may be added when the whole image stays within the memory limit.
bool roomFor(Core& c, const Image& img, int64_t addedFrames)
{
    // Added in 64 bits, so the sum cannot wrap before it is checked against the int range that
    // imageBytes takes.
    const int64_t total = static_cast<int64_t>(img.frames.size()) + addedFrames;
    if (total > 0x7fffffff)
        return false;
    const int64_t bytes = imageBytes(img.width, img.height, static_cast<int>(total), img.type);
    return bytes >= 0 && static_cast<uint64_t>(bytes) <= memoryLimit(c);
}

// A working range that covered all frames before an insertion is widened to the new ones; a
// narrower range keeps its numbers. An empty image with range 0, 0 counts as covered.
void growWholeRange(Image& img, int before)
{
    if (img.frameRange.first == 0 && img.frameRange.count == before)
        img.frameRange.count = static_cast<LONG>(img.frames.size());
}

} // namespace

VT_EXPORT int CorImgInsertFrames(CORIMG image, int position, int count, int /*flags*/)
try {
    if (count < 0)
        return COR_ERR_BAD_PARAMETER;
    Core& c = core();
    std::lock_guard guard(c.lock);
    Image* img = findImage(c, image);
    if (!img)
        return COR_ERR_BAD_IMAGE;
    const int n = static_cast<int>(img->frames.size());
    if (position == -1)
        position = n;
    if (position < 0 || position > n)
        return COR_ERR_BAD_PARAMETER;
    // The memory limit applies to the whole image, the machine's room only to the added frames, as
    // the others are already held.
    if (!roomFor(c, *img, count)
        || !machineCanGive(static_cast<uint64_t>(imageBytes(img->width, img->height, count, img->type))))
        return COR_ERR_NO_MEMORY;
    keepAllRows(c, image);
    try {
        // The frames are gathered here first, so a failure halfway frees them and leaves the
        // image's list as it was.
        std::vector<FramePtr> added;
        added.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            FramePtr f = newFrame(img->lineBytes * img->height);
            if (!f)
                return COR_ERR_NO_MEMORY;
            added.push_back(std::move(f));
        }
        img->frames.insert(img->frames.begin() + position, added.begin(), added.end());
    } catch (const std::bad_alloc&) {
        return COR_ERR_NO_MEMORY;
    }
    // In an empty image the index stays 0, so the first new frame becomes current.
    if (n > 0 && img->currentFrame >= position)
        img->currentFrame += count;
    growWholeRange(*img, n);
    clampFrameState(*img);
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgCopyFrames(CORIMG target, CORIMG source, int first, int count, int position)
try {
    Core& c = core();
    std::lock_guard guard(c.lock);
    Image* dst = findImage(c, target);
    Image* src = findImage(c, source);
    if (!dst || !src)
        return COR_ERR_BAD_IMAGE;
    // Inserting into the vector that is also being read would invalidate the source iterators.
    if (dst == src)
        return COR_ERR_BAD_PARAMETER;
    if (dst->type != src->type)
        return COR_ERR_BAD_TYPE;
    if (dst->width != src->width || dst->height != src->height)
        return COR_ERR_BAD_SIZE;
    const int sn = static_cast<int>(src->frames.size());
    const int dn = static_cast<int>(dst->frames.size());
    if (count == -1)
        count = sn - first;
    // This also catches a count derived from -1: with 5 source frames and first 7 it is -2.
    if (first < 0 || count < 0 || first > sn || count > sn - first)
        return COR_ERR_BAD_PARAMETER;
    if (position == -1)
        position = dn;
    if (position < 0 || position > dn)
        return COR_ERR_BAD_PARAMETER;
    // Only the target's limit is asked for, not machineCanGive: the pixel buffers change hands and
    // none is allocated.
    if (!roomFor(c, *dst, count))
        return COR_ERR_NO_MEMORY;
    try {
        // Reserving before anything is changed means that running out of memory here leaves both
        // images intact.
        dst->frames.reserve(dst->frames.size() + static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        return COR_ERR_NO_MEMORY;
    }
    keepAllRows(c, target);
    keepAllRows(c, source);
    // From here nothing allocates: the frames (with their tags) change owner.
    auto from = src->frames.begin() + first;
    dst->frames.insert(dst->frames.begin() + position, from, from + count);
    src->frames.erase(from, from + count);
    if (dn > 0 && dst->currentFrame >= position)
        dst->currentFrame += count;
    growWholeRange(*dst, dn);
    clampFrameState(*dst);
    if (src->currentFrame >= first + count)
        src->currentFrame -= count;
    else if (src->currentFrame >= first)
        src->currentFrame = first;
    clampFrameState(*src);
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)
