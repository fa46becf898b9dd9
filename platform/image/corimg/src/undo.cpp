// Image core: the undo store.  A state keeps the pixels of a rectangle of one
// frame (kind 0) or of every frame (kind 1).  Restoring swaps the kept pixels
// with the image's, so the same state undoes and then redoes.
//
// A state copies a row of its rectangle only when the row is about to be
// written (by the image core's row writes, a writable area's pointers, a
// writer announcing its rows, another state's restore) and not when it is
// saved: a row never written since holds what the state would have kept,
// and a restore leaves it as it is.  Before the frames of an image move
// (inserted, deleted, given to another image) or the image goes, its states
// copy every row they still wait for.  The block of each frame is reserved
// when the state is saved, so a save that is refused is refused then.
//
// A writer that makes a whole frame anew into other memory may have the
// frame renewed (CorImgAreaRenew): the state that waits for every row of the
// frame takes the frame's block as it is, and the frame gets another one
// (a block of a freed state where there is one); no row is copied.  The
// state then swaps blocks rather than rows when it is restored, where no
// one holds an address in the frame.
#include "corimg_internal.h"
#include "rowkernels.h"
#include "vtimg/exportguard.h"
#include "vtbase/memory.h"
#include "vtimg/threadpool.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <memory>
#include <new>
#include <thread>
#include <utility>

using namespace corimg;

namespace {

// Bytes whose vector leaves them unwritten when it grows: a kept block is
// written once, by the copy, not first filled with zeros.
using Block = vtbase::UninitializedBytes;

} // namespace

// The rows of a state, shared with the writers that copy rows into it.
struct corimg::KeptRows {
    CORIMG image = -1;
    RECT rect {}; // inclusive
    int type = 0;
    int64_t rowBytes = 0;  // of a packed row
    int64_t lineBytes = 0; // of a row of the image
    std::vector<int> frames;
    std::vector<Block> pixels; // one block of packed rows per frame
    // Per frame: its block has pages (it served a state before), else no
    // row was ever written into it.
    std::vector<uint8_t> paged;
    // Per frame: the frame's own former block when the state took it (its
    // rows are then the frame's rows, and `pixels` of the frame is unused).
    std::vector<PixelBuffer> taken;
    int renewals = 0; // areas writing a frame whose block the state took
    // Per frame and row: 0 waiting, 1 being copied, 2 kept.
    std::vector<std::unique_ptr<std::atomic<uint8_t>[]>> rows;
    std::unique_ptr<std::atomic<int64_t>[]> frameWaiting; // rows of each frame not yet kept
    std::atomic<int64_t> waiting {0};                     // of all frames

    int height() const { return rect.bottom - rect.top + 1; }
    BYTE* keptData(size_t f) { return taken[f] ? taken[f].get() : pixels[f].data(); }
    // The row's packed copy from the frame's pixels, once.
    void keep(size_t f, int y, const BYTE* framePixels);
    void keepRange(size_t f, int64_t first, int64_t last, const BYTE* framePixels);
};

namespace {

struct UndoState {
    std::shared_ptr<KeptRows> kept;
    bool whole = false; // saved without a rectangle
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
// Frame blocks that states took, kept when the state goes for the next
// renewal of a frame of that size.
constexpr size_t kSpareFrames = 2;
// Blocks no row was ever written into (the frames of a sequence that a
// command leaves alone): address space without pages, kept for the next
// saves so that each save of a sequence does not map and unmap a block a
// frame (an unmapping stops every thread of the process for the flush of
// its address translations).
constexpr size_t kReservedBlocks = 16;
constexpr size_t kReservedBytes = size_t(1) << 30;

struct UndoStore {
    std::unordered_map<LONG, UndoState> states;
    LONG next = 1;
    LONG current = 0;
    std::vector<Block> spare;
    std::vector<PixelBuffer> spareFrames; // the newest first
    std::vector<Block> reserved;          // blocks without pages, the newest first
    uint64_t saves = 0;                   // states saved so far
};

UndoStore& store();

// A block of `spare` that holds `bytes` without being much larger, or an
// empty one.
Block takeFitting(std::vector<Block>& spare, size_t bytes)
{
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

Block takeSpare(size_t bytes)
{
    return takeFitting(store().spare, bytes);
}

// A block without pages for the next save (blocks of at most kSpareSmallest
// cost little and are not kept).
void keepReserved(Block block)
{
    if (block.capacity() < kSpareSmallest)
        return;
    auto& reserved = store().reserved;
    reserved.insert(reserved.begin(), std::move(block));
    size_t total = 0;
    size_t kept = 0;
    while (kept < reserved.size() && kept < kReservedBlocks && total + reserved[kept].capacity() <= kReservedBytes)
        total += reserved[kept++].capacity();
    reserved.erase(reserved.begin() + static_cast<std::ptrdiff_t>(kept), reserved.end());
}

// Keeps the spare blocks within the bounds, the newest first.
void trimSpare()
{
    auto& spare = store().spare;
    size_t total = 0;
    size_t kept = 0;
    while (kept < spare.size() && kept < kSpareBlocks && total + spare[kept].capacity() <= kSpareBytes)
        total += spare[kept++].capacity();
    spare.erase(spare.begin() + static_cast<std::ptrdiff_t>(kept), spare.end());
}

void spareFrame(PixelBuffer block)
{
    if (!block)
        return;
    auto& frames = store().spareFrames;
    frames.insert(frames.begin(), std::move(block));
    size_t total = 0;
    size_t kept = 0;
    while (kept < frames.size() && kept < kSpareFrames && total + frames[kept].get_deleter().bytes <= kSpareBytes)
        total += frames[kept++].get_deleter().bytes;
    frames.erase(frames.begin() + static_cast<std::ptrdiff_t>(kept), frames.end());
}

// A spare frame block of exactly `bytes`, or a new one (null when the
// machine cannot give it).
PixelBuffer takeSpareFrame(size_t bytes)
{
    auto& frames = store().spareFrames;
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].get_deleter().bytes == bytes) {
            PixelBuffer block = std::move(frames[i]);
            frames.erase(frames.begin() + static_cast<std::ptrdiff_t>(i));
            return block;
        }
    if (!machineCanGive(bytes))
        return {};
    return newPixels(bytes, false);
}

// Keeps the blocks of a state that goes, the newest first, within the bounds.
// A writer still copying into them keeps them instead.
void keepSpare(std::shared_ptr<KeptRows>& rows)
{
    if (!rows || rows.use_count() > 1)
        return;
    std::vector<Block>& blocks = rows->pixels;
    auto& spare = store().spare;
    // A block no row was ever kept in has no pages: it is kept apart, as
    // address space only.
    for (size_t f = 0; f < blocks.size(); ++f) {
        if (blocks[f].capacity() < kSpareSmallest)
            continue;
        if (rows->paged[f] || rows->frameWaiting[f].load() < rows->height())
            spare.insert(spare.begin(), std::move(blocks[f]));
        else
            keepReserved(std::move(blocks[f]));
    }
    trimSpare();
    for (PixelBuffer& block : rows->taken)
        spareFrame(std::move(block));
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

// A copy whose target is not read again soon: on x86-64 its stores go
// around the caches (no read of the target's lines first), the rest as
// memcpy.
void streamCopy(BYTE* to, const BYTE* from, size_t n)
{
    if (n >= 1024) {
        vtbase::streamStore(to, from, n);
        vtbase::streamFence();
        return;
    }
    std::memcpy(to, from, n);
}

// The packed copy of rows of the rectangle from a frame's rows.
void packRows(const RECT& r, int type, int64_t lineBytes, const BYTE* pixels, int64_t first, int64_t last, BYTE* packed)
{
    const int w = r.right - r.left + 1;
    const int64_t rowBytes = lineBytes64(w, type);
    for (int64_t y = first; y <= last; ++y) {
        BYTE* to = packed + (y - r.top) * rowBytes;
        const BYTE* line = pixels + y * lineBytes;
        if (type == IMC_BILEVEL) {
            std::memset(to, 0, static_cast<size_t>(rowBytes));
            copyBits(to, 0, line + r.left / 8, r.left % 8, w);
        } else {
            streamCopy(to, line + r.left * (rowBytes / w), static_cast<size_t>(rowBytes));
        }
    }
}

// Rows in bands over the image libraries' threads once there are enough of
// them to be worth it (inside a band of the pool they run in turn).
template<typename F> void inBands(int64_t first, int64_t last, int64_t rowBytes, F&& f)
{
    const int rows = static_cast<int>(last - first + 1);
    if (rows <= 0)
        return;
    if (static_cast<int64_t>(rows) * rowBytes < (int64_t(1) << 18)) {
        f(first, last);
        return;
    }
    vtimg::forEachBand(
        rows, vtimg::bandRows(rows, rowBytes), [&](int, int y0, int y1) { f(first + y0, first + y1 - 1); });
}

// Swaps the kept rows of the state with the rectangle of `frame`; the rows
// it still waits for are the frame's own.
void swapRect(const Image& img, Frame& frame, KeptRows& kept, size_t f)
{
    const RECT& r = kept.rect;
    const int w = r.right - r.left + 1;
    const int64_t rowBytes = kept.rowBytes;
    std::vector<BYTE> row(static_cast<size_t>(rowBytes));
    for (int y = r.top; y <= r.bottom; ++y) {
        if (kept.rows[f][y - r.top].load(std::memory_order_acquire) != 2)
            continue;
        BYTE* packed = kept.keptData(f) + (y - r.top) * rowBytes;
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

} // namespace

// Whether an area holds an address in the frame's pixels (other than `except`).
static bool addressesOut(const Core& c, const Frame* frame, uint32_t except = 0)
{
    for (const auto& [id, a] : c.areas)
        if (id != except && a.frame.get() == frame && a.pointersOut)
            return true;
    return false;
}

void KeptRows::keep(size_t f, int y, const BYTE* framePixels)
{
    std::atomic<uint8_t>& state = rows[f][y - rect.top];
    uint8_t expected = 0;
    if (state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
        packRows(rect, type, lineBytes, framePixels, y, y, pixels[f].data());
        state.store(2, std::memory_order_release);
        frameWaiting[f].fetch_sub(1, std::memory_order_acq_rel);
        waiting.fetch_sub(1, std::memory_order_acq_rel);
        return;
    }
    // Another writer copies the row: it is kept when that one is done.
    while (state.load(std::memory_order_acquire) != 2)
        std::this_thread::yield();
}

void KeptRows::keepRange(size_t f, int64_t first, int64_t last, const BYTE* framePixels)
{
    first = std::max<int64_t>(first, rect.top);
    last = std::min<int64_t>(last, rect.bottom);
    if (first > last || frameWaiting[f].load(std::memory_order_acquire) == 0)
        return;
    inBands(first, last, rowBytes, [&](int64_t y0, int64_t y1) {
        for (int64_t y = y0; y <= y1; ++y)
            if (rows[f][y - rect.top].load(std::memory_order_acquire) != 2)
                keep(f, static_cast<int>(y), framePixels);
    });
}

RowsBeforeWrite corimg::rowsBeforeWrite(
    Core& c, CORIMG image, int frame, int64_t first, int64_t last, const KeptRows* except)
{
    RowsBeforeWrite out;
    UndoStore& s = store();
    if (s.states.empty())
        return out;
    Image* img = findImage(c, image);
    if (!img || frame < 0 || frame >= static_cast<int>(img->frames.size()))
        return out;
    for (auto& [handle, state] : s.states) {
        KeptRows* k = state.kept.get();
        if (!k || k == except || k->image != image || k->waiting.load(std::memory_order_acquire) == 0)
            continue;
        if (last < k->rect.top || first > k->rect.bottom)
            continue;
        for (size_t f = 0; f < k->frames.size(); ++f)
            if (k->frames[f] == frame)
                out.states.push_back({state.kept, f});
    }
    if (!out.states.empty()) {
        out.frame = img->frames[static_cast<size_t>(frame)];
        out.first = first;
        out.last = last;
    }
    return out;
}

void RowsBeforeWrite::keep() const
{
    if (!frame)
        return;
    for (const auto& [kept, f] : states)
        kept->keepRange(f, first, last, frame->pixels.get());
}

uint64_t corimg::undoSaveCount()
{
    return store().saves;
}

void corimg::keepAllRows(Core& c, CORIMG image)
{
    UndoStore& s = store();
    if (s.states.empty())
        return;
    Image* img = findImage(c, image);
    if (!img)
        return;
    for (auto& [handle, state] : s.states) {
        KeptRows* k = state.kept.get();
        if (!k || k->image != image || k->waiting.load(std::memory_order_acquire) == 0)
            continue;
        for (size_t f = 0; f < k->frames.size(); ++f)
            if (k->frames[f] < static_cast<int>(img->frames.size()))
                k->keepRange(
                    f, k->rect.top, k->rect.bottom, img->frames[static_cast<size_t>(k->frames[f])]->pixels.get());
    }
}

bool corimg::renewFrame(Core& c, uint32_t id, Area& a)
{
    UndoStore& s = store();
    Image* img = findImage(c, a.image);
    if (a.renewed || s.states.empty() || !img || a.frameIndex < 0
        || a.frameIndex >= static_cast<int>(img->frames.size())
        || img->frames[static_cast<size_t>(a.frameIndex)] != a.frame)
        return false;
    const RECT whole {0, 0, img->width - 1, img->height - 1};
    auto same = [](const RECT& x, const RECT& y) {
        return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
    };
    if (!same(a.rect, whole))
        return false;
    // Exactly one state waits for rows of the frame, and for every row.
    std::shared_ptr<KeptRows> taker;
    size_t index = 0;
    for (auto& [handle, state] : s.states) {
        KeptRows* k = state.kept.get();
        if (!k || k->image != a.image || k->waiting.load(std::memory_order_acquire) == 0)
            continue;
        for (size_t f = 0; f < k->frames.size(); ++f) {
            if (k->frames[f] != a.frameIndex || k->frameWaiting[f].load(std::memory_order_acquire) == 0)
                continue;
            if (taker || !same(k->rect, whole) || k->frameWaiting[f].load(std::memory_order_acquire) != k->height())
                return false;
            taker = state.kept;
            index = f;
        }
    }
    if (!taker || addressesOut(c, a.frame.get(), id))
        return false;
    Frame& frame = *a.frame;
    PixelBuffer fresh = takeSpareFrame(frame.pixels.get_deleter().bytes);
    if (!fresh)
        return false;
    KeptRows& k = *taker;
    k.taken[index] = std::move(frame.pixels);
    frame.pixels = std::move(fresh);
    const int height = k.height();
    for (int y = 0; y < height; ++y)
        k.rows[index][static_cast<size_t>(y)].store(2, std::memory_order_release);
    k.frameWaiting[index].store(0, std::memory_order_release);
    k.waiting.fetch_sub(height, std::memory_order_acq_rel);
    ++k.renewals;
    a.renewed = std::move(taker);
    a.renewedIndex = index;
    return true;
}

void corimg::endRenewal(Core& /*c*/, Area& a, bool giveBack)
{
    const std::shared_ptr<KeptRows> kept = std::move(a.renewed);
    a.renewed.reset();
    if (!kept)
        return;
    KeptRows& k = *kept;
    const size_t f = a.renewedIndex;
    --k.renewals;
    if (giveBack && k.taken[f]) {
        // The frame as it was; the state waits for its rows again.
        PixelBuffer written = std::move(a.frame->pixels);
        a.frame->pixels = std::move(k.taken[f]);
        spareFrame(std::move(written));
        const int height = k.height();
        for (int y = 0; y < height; ++y)
            k.rows[f][static_cast<size_t>(y)].store(0, std::memory_order_release);
        k.frameWaiting[f].store(height, std::memory_order_release);
        k.waiting.fetch_add(height, std::memory_order_acq_rel);
        return;
    }
    // The block reserved for copies of the frame's rows is not needed (no
    // row was kept in it: the frame's whole block was taken instead).
    if (k.paged[f] && k.pixels[f].capacity() >= kSpareSmallest) {
        store().spare.insert(store().spare.begin(), std::move(k.pixels[f]));
        trimSpare();
    } else
        keepReserved(std::move(k.pixels[f]));
    Block().swap(k.pixels[f]);
    k.paged[f] = 0;
}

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
        state.kept = std::make_shared<KeptRows>();
        KeptRows& k = *state.kept;
        k.image = image;
        k.rect = r;
        k.type = img->type;
        k.rowBytes = lineBytes64(r.right - r.left + 1, img->type);
        k.lineBytes = img->lineBytes;
        state.whole = rect == nullptr;
        state.intensity[0] = img->intensity[0];
        state.intensity[1] = img->intensity[1];
        const int height = k.height();
        for (size_t i = 0; i < frames; ++i) {
            k.frames.push_back(kind == 1 ? static_cast<int>(i) : img->currentFrame);
            k.pixels.emplace_back();
            k.taken.emplace_back();
            k.rows.push_back(std::make_unique<std::atomic<uint8_t>[]>(static_cast<size_t>(height)));
        }
        // The spare blocks (whose pages are in use) go to the frame shown
        // first, the one a command most likely writes.
        std::vector<size_t> order(frames);
        for (size_t i = 0; i < frames; ++i)
            order[i] = i;
        std::stable_partition(order.begin(), order.end(), [&](size_t i) { return k.frames[i] == img->currentFrame; });
        k.paged.assign(frames, 0);
        for (size_t i : order) {
            k.pixels[i] = takeSpare(static_cast<size_t>(bytes));
            k.paged[i] = k.pixels[i].capacity() > 0;
            if (!k.paged[i])
                k.pixels[i] = takeFitting(store().reserved, static_cast<size_t>(bytes));
            k.pixels[i].resize(static_cast<size_t>(bytes));
            // A block without pages (the first saves of a session, until
            // as many states as the program keeps are held) faults at its
            // first write: in large pages where the system has them.
            if (!k.paged[i])
                adviseLargePages(k.pixels[i].data(), k.pixels[i].size());
        }
        k.frameWaiting = std::make_unique<std::atomic<int64_t>[]>(frames);
        for (size_t i = 0; i < frames; ++i)
            k.frameWaiting[i] = height;
        k.waiting = static_cast<int64_t>(height) * static_cast<int64_t>(frames);
        UndoStore& s = store();
        const LONG handle = addWithHandle(s.states, s.next, std::move(state));
        ++s.saves;
        // Pointers already given out on writable areas of these frames may
        // write at any time: their rows are kept now.
        for (const auto& [id, a] : c.areas) {
            if (a.image != image || a.access != COR_ACCESS_READWRITE || !a.pointerGiven)
                continue;
            if (a.rect.bottom < r.top || a.rect.top > r.bottom)
                continue;
            for (size_t f = 0; f < k.frames.size(); ++f)
                if (k.frames[f] == a.frameIndex && a.frame)
                    k.keepRange(f, a.rect.top, a.rect.bottom, a.frame->pixels.get());
        }
        return handle;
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
    Image* img = findImage(c, st->kept->image);
    if (!img)
        return COR_ERR_BAD_IMAGE;
    KeptRows& k = *st->kept;
    const RECT& r = k.rect;
    if (r.right >= img->width || r.bottom >= img->height)
        return COR_ERR_BAD_RECT; // the image shrank since the save
    for (size_t i = 0; i < k.frames.size(); ++i)
        if (k.frames[i] >= static_cast<int>(img->frames.size()))
            return COR_ERR_BAD_PARAMETER;
    if (k.renewals > 0)
        return COR_ERR_BAD_OPERATION; // a writer is making a frame of it anew
    for (size_t i = 0; i < k.frames.size(); ++i) {
        // The other states keep these rows before they change.
        rowsBeforeWrite(c, st->kept->image, k.frames[i], r.top, r.bottom, &k).keep();
        Frame& frame = *img->frames[static_cast<size_t>(k.frames[i])];
        frame.spanKnown = false;
        frame.changes = nextChangeStamp();
        // A block the state took is the frame's layout: the blocks swap
        // where no one holds an address in the frame.
        if (k.taken[i] && k.taken[i].get_deleter().bytes == frame.pixels.get_deleter().bytes
            && !addressesOut(c, &frame))
            std::swap(frame.pixels, k.taken[i]);
        else
            swapRect(*img, frame, k, i);
    }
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
    keepSpare(it->second.kept);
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
    *rect = st->whole ? RECT {0, 0, 0, 0} : st->kept->rect;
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
