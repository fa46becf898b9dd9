// Image core: the undo store.  A state keeps the pixels of a rectangle of one
// frame (kind 0) or of every frame (kind 1).  Restoring swaps the kept pixels
// with the image's, so the same state undoes and then redoes.
#include "corimg_internal.h"
#include "rowkernels.h"
#include "vtimg/exportguard.h"
#include "vtimg/threadpool.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

using namespace corimg;

namespace {

// Bytes whose vector leaves them unwritten when it grows: a kept block is
// written once, by the copy, not first filled with zeros.
template<typename T> struct UninitializedAllocator : std::allocator<T> {
    template<typename U> struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template<typename U> UninitializedAllocator(const UninitializedAllocator<U>&) noexcept { }
    template<typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template<typename U, typename... A> void construct(U* p, A&&... a)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
using Block = std::vector<BYTE, UninitializedAllocator<BYTE>>;

struct UndoState {
    CORIMG image = -1;
    RECT rect {};       // inclusive
    bool whole = false; // saved without a rectangle
    std::vector<int> frames;
    std::vector<Block> pixels; // one block of packed rows per frame
    double intensity[2] = {0, 0};
    bool undone = false;
};

// Blocks of freed states kept for the next save: a block of fresh pages
// costs a page fault on every page at its first write (the allocator maps a
// large block anew each time), so a save that reuses a block copies several
// times faster.  A few blocks at most, within a bound of memory.
constexpr size_t kSpareBlocks = 4;
constexpr size_t kSpareBytes = size_t(256) << 20;
constexpr size_t kSpareSmallest = size_t(1) << 20; // smaller ones cost little

struct UndoStore {
    std::unordered_map<LONG, UndoState> states;
    LONG next = 1;
    LONG current = 0;
    std::vector<Block> spare;
};

UndoStore& store();

// A spare block that holds `bytes` without being much larger, or an empty one.
Block takeSpare(size_t bytes)
{
    auto& spare = store().spare;
    size_t best = spare.size();
    for (size_t i = 0; i < spare.size(); ++i) {
        const size_t capacity = spare[i].capacity();
        if (capacity >= bytes && capacity / 2 <= bytes && (best == spare.size() || capacity < spare[best].capacity()))
            best = i;
    }
    if (best == spare.size())
        return {};
    Block block = std::move(spare[best]);
    spare.erase(spare.begin() + static_cast<std::ptrdiff_t>(best));
    return block;
}

// Keeps the blocks of a state that goes, the newest first, within the bounds.
void keepSpare(std::vector<Block>& blocks)
{
    auto& spare = store().spare;
    for (Block& block : blocks)
        if (block.capacity() >= kSpareSmallest)
            spare.insert(spare.begin(), std::move(block));
    size_t total = 0;
    size_t kept = 0;
    while (kept < spare.size() && kept < kSpareBlocks && total + spare[kept].capacity() <= kSpareBytes)
        total += spare[kept++].capacity();
    spare.erase(spare.begin() + static_cast<std::ptrdiff_t>(kept), spare.end());
}

UndoStore& store()
{
    static UndoStore* instance = new UndoStore; // guarded by Core::lock
    return *instance;
}

UndoState* findState(LONG state)
{
    auto& s = store().states;
    auto it = s.find(state);
    return it == s.end() ? nullptr : &it->second;
}

// Swaps the packed rows of `saved` with the rectangle of `frame`.
void swapRect(const Image& img, Frame& frame, const RECT& r, Block& saved)
{
    const int w = r.right - r.left + 1;
    const int64_t rowBytes = lineBytes64(w, img.type);
    std::vector<BYTE> row(static_cast<size_t>(rowBytes));
    for (int y = r.top; y <= r.bottom; ++y) {
        BYTE* packed = saved.data() + (y - r.top) * rowBytes;
        BYTE* line = frame.pixels.get() + y * img.lineBytes;
        if (img.type == IMC_BILEVEL) {
            std::memset(row.data(), 0, row.size());
            copyBits(row.data(), 0, line + r.left / 8, r.left % 8, w);
            copyBits(line + r.left / 8, r.left % 8, packed, 0, w);
            std::memcpy(packed, row.data(), row.size());
        } else {
            BYTE* p = line + r.left * (rowBytes / w);
            std::memcpy(row.data(), p, row.size());
            std::memcpy(p, packed, row.size());
            std::memcpy(packed, row.data(), row.size());
        }
    }
}

// The rectangle's rows packed into `out`, written once (a kept sequence or
// a large image is not first filled with zeros), in bands of rows over the
// image libraries' threads.
void readRect(const Image& img, const Frame& frame, const RECT& r, size_t bytes, Block& out)
{
    const int w = r.right - r.left + 1;
    const int rows = r.bottom - r.top + 1;
    const int64_t rowBytes = lineBytes64(w, img.type);
    out.resize(bytes);
    BYTE* packed = out.data();
    vtimg::forEachBand(rows, vtimg::bandRows(rows, rowBytes), [&](int, int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            BYTE* to = packed + y * rowBytes;
            const BYTE* line = frame.pixels.get() + (r.top + y) * img.lineBytes;
            if (img.type == IMC_BILEVEL) {
                std::memset(to, 0, static_cast<size_t>(rowBytes));
                copyBits(to, 0, line + r.left / 8, r.left % 8, w);
            } else {
                std::memcpy(to, line + r.left * (rowBytes / w), static_cast<size_t>(rowBytes));
            }
        }
    });
}

} // namespace

VT_EXPORT LONG CorImgUndoSave(CORIMG image, const RECT* rect, int kind)
try {
    if (kind != 0 && kind != 1)
        return -1;
    Core& c = core();
    std::lock_guard guard(c.lock);
    Image* img = findImage(c, image);
    if (!img || img->frames.empty())
        return -1;
    RECT r {0, 0, img->width - 1, img->height - 1};
    if (rect) {
        r.left = std::max<LONG>(rect->left, 0);
        r.top = std::max<LONG>(rect->top, 0);
        r.right = std::min<LONG>(rect->right, img->width - 1);
        r.bottom = std::min<LONG>(rect->bottom, img->height - 1);
        if (r.right < r.left || r.bottom < r.top)
            return -1;
    }
    const int64_t bytes = mulSize(lineBytes64(r.right - r.left + 1, img->type), r.bottom - r.top + 1);
    const size_t frames = kind == 1 ? img->frames.size() : 1;
    const int64_t total = mulSize(bytes, static_cast<int64_t>(frames));
    if (bytes <= 0 || total < 0 || static_cast<uint64_t>(total) > memoryLimit(c)
        || !machineCanGive(static_cast<uint64_t>(total)))
        return -1;
    try {
        UndoState state;
        state.image = image;
        state.rect = r;
        state.whole = rect == nullptr;
        state.intensity[0] = img->intensity[0];
        state.intensity[1] = img->intensity[1];
        for (size_t i = 0; i < frames; ++i) {
            const int f = kind == 1 ? static_cast<int>(i) : img->currentFrame;
            state.frames.push_back(f);
            state.pixels.push_back(takeSpare(static_cast<size_t>(bytes)));
            readRect(*img, *img->frames[static_cast<size_t>(f)], r, static_cast<size_t>(bytes), state.pixels.back());
        }
        UndoStore& s = store();
        return addWithHandle(s.states, s.next, std::move(state));
    } catch (const std::bad_alloc&) {
        return -1;
    }
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgUndoRestore(LONG state, RECT* changed)
try {
    Core& c = core();
    std::lock_guard guard(c.lock);
    UndoState* st = findState(state);
    if (!st)
        return COR_ERR_BAD_PARAMETER;
    Image* img = findImage(c, st->image);
    if (!img)
        return COR_ERR_BAD_IMAGE;
    const RECT& r = st->rect;
    if (r.right >= img->width || r.bottom >= img->height)
        return COR_ERR_BAD_RECT; // the image shrank since the save
    for (size_t i = 0; i < st->frames.size(); ++i)
        if (st->frames[i] >= static_cast<int>(img->frames.size()))
            return COR_ERR_BAD_PARAMETER;
    for (size_t i = 0; i < st->frames.size(); ++i)
        swapRect(*img, *img->frames[static_cast<size_t>(st->frames[i])], r, st->pixels[i]);
    std::swap(st->intensity[0], img->intensity[0]);
    std::swap(st->intensity[1], img->intensity[1]);
    st->undone = !st->undone;
    if (changed)
        *changed = st->whole ? RECT {0, 0, 0, 0} : r;
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgUndoFree(CORIMG /*image*/, LONG state)
try {
    Core& c = core();
    std::lock_guard guard(c.lock);
    UndoStore& s = store();
    if (s.current == state)
        s.current = 0;
    auto it = s.states.find(state);
    if (it == s.states.end())
        return COR_ERR_BAD_PARAMETER;
    keepSpare(it->second.pixels);
    s.states.erase(it);
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgUndoSetCurrent(LONG state)
try {
    Core& c = core();
    std::lock_guard guard(c.lock);
    if (!findState(state))
        return COR_ERR_BAD_PARAMETER;
    store().current = state;
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgUndoClearCurrent(LONG /*reserved*/)
try {
    Core& c = core();
    std::lock_guard guard(c.lock);
    store().current = 0;
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgUndoState(LONG state)
try {
    Core& c = core();
    std::lock_guard guard(c.lock);
    const UndoState* st = findState(state);
    return st ? (st->undone ? 1 : 0) : COR_ERR_BAD_PARAMETER;
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgUndoRect(LONG state, RECT* rect)
try {
    Core& c = core();
    std::lock_guard guard(c.lock);
    const UndoState* st = findState(state);
    if (!st || !rect)
        return COR_ERR_BAD_PARAMETER;
    *rect = st->whole ? RECT {0, 0, 0, 0} : st->rect;
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgUndoRelease(LONG state)
try {
    Core& c = core();
    std::lock_guard guard(c.lock);
    return findState(state) ? 0 : COR_ERR_BAD_PARAMETER;
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT LONG CorImgUndo(int op, CORIMG image, LONG state, const RECT* rect, int kind, RECT* out)
try {
    switch (op) {
    case COR_UNDO_SAVE:
        return CorImgUndoSave(image, rect, kind);
    case COR_UNDO_RESTORE:
        return CorImgUndoRestore(state, out);
    case COR_UNDO_FREE:
        return CorImgUndoFree(image, state);
    case COR_UNDO_SET_CURRENT:
        return CorImgUndoSetCurrent(state);
    case COR_UNDO_CLEAR_CURRENT:
        return CorImgUndoClearCurrent(state);
    case COR_UNDO_STATE:
        return CorImgUndoState(state);
    case COR_UNDO_RECT:
        return CorImgUndoRect(state, out);
    case COR_UNDO_RELEASE:
        return CorImgUndoRelease(state);
    default:
        return COR_ERR_UNSUPPORTED;
    }
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)
