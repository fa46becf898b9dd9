// Image core: areas (views on a rectangle of one frame) and row access.
//
// Row copies work on a snapshot of the area taken under the table lock; the
// snapshot holds the frame, so a frame deleted meanwhile stays valid until
// the copy ends.
#include "corimg_internal.h"
#include "rowkernels.h"
#include "vtimg/exportguard.h"

#include <cstring>
#include <new>
#include <optional>

using namespace corimg;

namespace {

// Hands out numbered handles to rectangles of a frame and moves samples through them by pointer,
// row or column. An opened area sits in the core's table under its id and shares ownership of its
// frame; closing it takes it out again. Copying calls take a snapshot, check handle, access and
// position, and then touch the pixels without the table lock. Pointer calls give the address
// itself, and the caller reads or writes later. Either way, the rows about to change are first
// kept for the undo states, so a new writing path must do that before its first store.
std::optional<Area> snapshot(CORAREA handle)
{
    Core& c = core();
    std::lock_guard guard(c.lock);
    Area* a = findArea(c, handle);
    if (!a)
        return std::nullopt;
    Area copy = *a;
    // The intensity range is taken from the image again because CorImgControl can change it after
    // the area was opened; the area's own copy serves only when the image is gone.
    if (const Image* img = findImage(c, a->image)) {
        copy.intensity[0] = img->intensity[0];
        copy.intensity[1] = img->intensity[1];
    }
    return copy;
}

// Address of the byte holding pixel (x, y) of the area's frame.
BYTE* pixelAddress(const Area& a, int row, int column = 0)
{
    const int64_t x = static_cast<int64_t>(a.rect.left) + column;
    const int64_t y = static_cast<int64_t>(a.rect.top) + row;
    // Bilevel pixels are packed eight to a byte, so this finds only the byte: x = 13 gives offset
    // 1, and the bit within it comes from bitOffset or a mask. For an 8-bit RGB frame, x = 13
    // gives 39.
    const int64_t offset = a.type == IMC_BILEVEL ? x / 8 : x * channelsOf(a.type) * sampleBytesOf(a.type);
    return a.frame->pixels.get() + y * a.stride + offset;
}

// Position of the area's first pixel within its byte, counted from the highest bit: a left edge of
// 13 gives 5. It leaves out any column, so column access works out its own mask.
int bitOffset(const Area& a)
{
    return a.type == IMC_BILEVEL ? static_cast<int>(a.rect.left % 8) : 0;
}

// Rows count from the top of the area, not of the frame.
bool validRow(const Area& a, int row)
{
    return row >= 0 && row < a.height();
}

} // namespace

VT_EXPORT CORAREA CorImgOpenFrameArea(CORIMG image, int access, const RECT* rect, int frame)
try {
    access &= 0xff;
    if (access != COR_ACCESS_READ && access != COR_ACCESS_READWRITE)
        return nullptr;
    Core& c = core();
    std::lock_guard guard(c.lock);
    Image* img = findImage(c, image);
    if (!img || frame < 0 || frame >= static_cast<int>(img->frames.size()))
        return nullptr;
    // Edges are inclusive, hence the width and height less one; a null `rect` means the whole
    // frame.
    RECT r {0, 0, img->width - 1, img->height - 1};
    if (rect) {
        // A reversed rectangle is refused before clipping. One that lies wholly outside becomes
        // reversed by it: on a 100-pixel-wide image, 120..130 clips to 120..99 and is refused
        // below, while -5..20 becomes 0..20.
        if (rect->right < rect->left || rect->bottom < rect->top)
            return nullptr;
        r.left = std::max<LONG>(rect->left, 0);
        r.top = std::max<LONG>(rect->top, 0);
        r.right = std::min<LONG>(rect->right, img->width - 1);
        r.bottom = std::min<LONG>(rect->bottom, img->height - 1);
        if (r.right < r.left || r.bottom < r.top)
            return nullptr;
    }
    try {
        Area a;
        a.image = image;
        a.frame = img->frames[static_cast<size_t>(frame)];
        if (access == COR_ACCESS_READWRITE) {
            a.frame->spanKnown = false; // its writer may change any sample
            a.frame->changes = nextChangeStamp();
        }
        a.frameIndex = frame;
        a.access = access;
        a.rect = r;
        a.type = img->type;
        a.imageWidth = img->width;
        a.stride = img->lineBytes;
        a.intensity[0] = img->intensity[0];
        a.intensity[1] = img->intensity[1];
        // Ids run from 1 to 0x7fffffff, so stopping short of that many open areas guarantees that
        // the search below finds a free one.
        if (c.areas.size() >= 0x7ffffff0)
            return nullptr;
        uint32_t id = c.nextArea;
        // Skips 0, which CorImgCloseArea takes as no area, and ids still open after the counter
        // has wrapped. As the counter moves on after each opening, the id of a closed area is not
        // given out again at once.
        while (id == 0 || c.areas.count(id))
            id = id == 0x7fffffff ? 1 : id + 1;
        c.areas.emplace(id, std::move(a));
        c.nextArea = id == 0x7fffffff ? 1 : id + 1;
        return vtHandleFromId<CORAREA>(id);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
VT_EXPORT_GUARD(nullptr)

VT_EXPORT CORAREA CorImgOpenArea(CORIMG image, int access, const RECT* rect)
try {
    // -1 stands for a bad image. The index is checked again when the area is opened, so one that
    // no longer fits the frame list gives null.
    const int frame = withImage(image, -1, [](Core&, const Image& img) { return img.currentFrame; });
    return frame < 0 ? nullptr : CorImgOpenFrameArea(image, access, rect, frame);
}
VT_EXPORT_GUARD(nullptr)

VT_EXPORT int CorImgCloseArea(CORAREA area)
try {
    // Declared before the guard, so it is destroyed after the guard has released the lock.
    Area doomed; // the frame reference is dropped outside the lock
    Core& c = core();
    std::lock_guard guard(c.lock);
    auto it = c.areas.find(vtHandleId(area));
    if (vtHandleId(area) == 0 || it == c.areas.end())
        return COR_ERR_BAD_PARAMETER;
    // An open renewal ends as CorImgAreaRenewEnd with `giveBack` 0 ends it, while the area is
    // still intact in the table.
    if (it->second.renewed)
        endRenewal(c, it->second, false);
    if (it->second.access == COR_ACCESS_READWRITE && it->second.frame)
        it->second.frame->changes = nextChangeStamp(); // what it wrote while open
    doomed = std::move(it->second);
    c.areas.erase(it);
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT CORIMG CorImgAreaImage(CORAREA area)
try {
    return withArea(area, CORIMG(COR_ERR_BAD_IMAGE), [](Core&, const Area& a) { return a.image; });
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

namespace {

// The address of a row of the area.  Rows follow one another at the
// frame's stride, so a pointer of a writable area reaches all of its rows:
// they are kept for the undo states first, unless its writer announces the
// rows it writes.
void* rowPointer(CORAREA area, int row)
{
    return withArea(area, static_cast<void*>(nullptr), [row](Core& c, Area& a) -> void* {
        if (!validRow(a, row))
            return nullptr;
        a.pointersOut = true;
        if (a.access == COR_ACCESS_READWRITE && !a.announced) {
            a.pointerGiven = true;
            const uint64_t saves = undoSaveCount();
            // The whole area is kept once per undo save count: asking for the pointers of 1000
            // rows in turn keeps it on the first call only, until the count changes.
            if (a.keptAt != saves) {
                rowsBeforeWrite(c, a.image, a.frameIndex, a.rect.top, a.rect.bottom).keep();
                a.keptAt = saves;
            }
        }
        return pixelAddress(a, row);
    });
}

// The rows of an area about to be written: kept for the undo states that
// wait for them, outside the table lock.
int keepAreaRows(CORAREA area, int first, int last)
{
    // Tells "rows were picked, keep them" apart from 0, which means there is nothing to keep.
    constexpr int kKeep = 1;
    RowsBeforeWrite rows;
    const int status = withArea(area, int(COR_ERR_BAD_PARAMETER), [&](Core& c, const Area& a) {
        if (a.access != COR_ACCESS_READWRITE)
            return COR_ERR_BAD_OPERATION;
        // Clipped to the area: rows -3..500 of a 100-row area become 0..99. A range wholly outside
        // it is no error and returns 0.
        first = std::max(first, 0);
        last = std::min(last, a.height() - 1);
        if (first > last)
            return 0;
        // From rows of the area to rows of the frame: row 2 of an area whose top is 40 is row 42.
        rows = rowsBeforeWrite(c, a.image, a.frameIndex, static_cast<int64_t>(a.rect.top) + first,
            static_cast<int64_t>(a.rect.top) + last);
        return kKeep;
    });
    if (status != kKeep)
        return status;
    rows.keep();
    return 0;
}

} // namespace

VT_EXPORT void* CorImgGetRowPtr(CORAREA area, int row)
try {
    return rowPointer(area, row);
}
VT_EXPORT_GUARD(nullptr)

VT_EXPORT void* CorImgGetDataPtr(CORAREA area)
try {
    return rowPointer(area, 0);
}
VT_EXPORT_GUARD(nullptr)

VT_EXPORT int CorImgAreaAnnounceWrites(CORAREA area, int on)
try {
    return withArea(area, int(COR_ERR_BAD_PARAMETER), [on](Core&, Area& a) {
        // While this is on, rowPointer keeps nothing, so the writer must call CorImgAreaWillWrite
        // before it changes rows. Switched on after a pointer was fetched, it comes too late to
        // spare keeping the whole area.
        a.announced = on != 0;
        return 0;
    });
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgAreaWillWrite(CORAREA area, int firstRow, int lastRow)
try {
    return keepAreaRows(area, firstRow, lastRow);
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgAreaRenew(CORAREA area)
try {
    return withArea(area, int(COR_ERR_BAD_PARAMETER), [area](Core& c, Area& a) {
        if (a.access != COR_ACCESS_READWRITE)
            return COR_ERR_BAD_OPERATION;
        return renewFrame(c, vtHandleId(area), a) ? 1 : 0;
    });
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgAreaRenewEnd(CORAREA area, int giveBack)
try {
    return withArea(area, int(COR_ERR_BAD_PARAMETER), [giveBack](Core& c, Area& a) {
        // Without an open renewal this does nothing and still succeeds, so a caller may end one
        // without knowing whether it began.
        if (a.renewed)
            endRenewal(c, a, giveBack != 0);
        return 0;
    });
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgReadRow(CORAREA area, int row, void* buffer, int flag)
try {
    const std::optional<Area> a = snapshot(area);
    if (!a)
        return COR_ERR_BAD_PARAMETER;
    if (!validRow(*a, row))
        return COR_ERR_BAD_LINE;
    if (!buffer)
        return COR_ERR_BAD_PARAMETER;
    const BYTE* src = pixelAddress(*a, row);
    auto* dst = static_cast<BYTE*>(buffer);
    const int n = a->width();
    // With flag 1 the row is converted to bytes through the intensity range; any other flag copies
    // the samples as stored, and the buffer must then hold lineBytes64 of the area's width, not
    // the frame's stride.
    if (flag == 1) {
        toBytesKernel(a->type)(dst, src, bitOffset(*a), n, a->intensity[0], a->intensity[1]);
    } else if (a->type == IMC_BILEVEL) {
        const int64_t bytes = lineBytes64(n, IMC_BILEVEL);
        // The row is shifted to start at the buffer's first bit. Clearing first keeps old buffer
        // contents out of the unused bits at the end: ten pixels set ten bits, the rest stay 0.
        std::memset(dst, 0, static_cast<size_t>(bytes));
        copyBits(dst, 0, src, bitOffset(*a), n);
    } else {
        std::memcpy(dst, src, static_cast<size_t>(lineBytes64(n, a->type)));
    }
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgWriteRow(CORAREA area, int row, const void* buffer, int flag)
try {
    const std::optional<Area> a = snapshot(area);
    if (!a)
        return COR_ERR_BAD_PARAMETER;
    if (a->access != COR_ACCESS_READWRITE)
        return COR_ERR_BAD_OPERATION;
    if (!validRow(*a, row))
        return COR_ERR_BAD_LINE;
    if (!buffer)
        return COR_ERR_BAD_PARAMETER;
    // Has to come before the first store, since it is the old samples that the undo states need.
    keepAreaRows(area, row, row);
    BYTE* dst = pixelAddress(*a, row);
    const auto* src = static_cast<const BYTE*>(buffer);
    const int n = a->width();
    // The mirror of CorImgReadRow: a bilevel source starts at its first bit and lands at the
    // area's bit offset.
    if (flag == 1)
        fromBytesKernel(a->type)(dst, bitOffset(*a), src, n, a->intensity[0], a->intensity[1]);
    else if (a->type == IMC_BILEVEL)
        copyBits(dst, bitOffset(*a), src, 0, n);
    else
        std::memcpy(dst, src, static_cast<size_t>(lineBytes64(n, a->type)));
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

namespace {

// Reads the column into `out` or writes it from `in`; the caller passes null for the other.
int columnAccess(CORAREA area, int column, BYTE* out, const BYTE* in)
{
    const std::optional<Area> a = snapshot(area);
    if (!a)
        return COR_ERR_BAD_PARAMETER;
    if (in && a->access != COR_ACCESS_READWRITE)
        return COR_ERR_BAD_OPERATION;
    if (column < 0 || column >= a->width())
        return COR_ERR_BAD_PARAMETER;
    if (!out && !in)
        return COR_ERR_BAD_PARAMETER;
    const int h = a->height();
    // A column crosses every row of the area, so all of them are kept.
    if (in)
        keepAreaRows(area, 0, h - 1);
    if (a->type == IMC_BILEVEL) {
        const int64_t x = static_cast<int64_t>(a->rect.left) + column;
        // The leftmost pixel of a byte is its highest bit: x = 13 gives 0x80 >> 5 = 0x04. The
        // buffer holds one byte per pixel, 0 or 1 when read and any nonzero value for a set pixel
        // when written; the other seven bits of the frame's byte are preserved.
        const uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
        for (int y = 0; y < h; ++y) {
            BYTE* p = a->frame->pixels.get() + (a->rect.top + y) * a->stride + x / 8;
            if (out)
                out[y] = (*p & mask) ? 1 : 0;
            else
                *p = in[y] ? static_cast<BYTE>(*p | mask) : static_cast<BYTE>(*p & ~mask);
        }
        return 0;
    }
    // Whole pixels lie packed in the buffer, one per row: at 6 bytes a pixel, row 10 is at offset
    // 60.
    const size_t pixel = static_cast<size_t>(channelsOf(a->type) * sampleBytesOf(a->type));
    for (int y = 0; y < h; ++y) {
        BYTE* p = pixelAddress(*a, y, column);
        if (out)
            std::memcpy(out + y * pixel, p, pixel);
        else
            std::memcpy(p, in + y * pixel, pixel);
    }
    return 0;
}

} // namespace

VT_EXPORT int CorImgReadBlock(CORAREA area, int column, void* buffer, int /*flag*/)
try {
    return columnAccess(area, column, static_cast<BYTE*>(buffer), nullptr);
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgWriteBlock(CORAREA area, int column, const void* buffer, int /*flag*/)
try {
    // A null buffer leaves both pointers null, so columnAccess skips its write-access check and,
    // for a valid column, answers COR_ERR_BAD_PARAMETER even on a read-only area.
    return columnAccess(area, column, nullptr, static_cast<const BYTE*>(buffer));
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)
