// Image core: the image table, memory blocks, image creation and the byte
// arithmetic every size goes through.
//
// Sizes are computed in 64 bits and checked against the memory limit of one
// image and against the memory the machine can still give (room.cpp) before
// anything is allocated, so an image too large for the machine is refused
// with COR_ERR_NO_MEMORY rather than allocated short or killed while filled.
#include "corimg_internal.h"
#include "corimg_unfilled.h"
#include "vtimg/exportguard.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <new>
#include <unordered_map>

#include <sys/mman.h>
#include <unistd.h>

namespace corimg {

namespace {

struct Blocks {
    std::mutex lock;
    std::unordered_map<void*, size_t> live; // block: its size
};

Blocks& blocks()
{
    static Blocks* instance = new Blocks; // outlives static destructors that free images
    return *instance;
}

constexpr uint64_t kDefaultLimit = 16ull << 30;

// The byte that frames made without the zero-fill start with, for tests;
// -1: left as the memory was.
std::atomic<int> unfilledPattern {-1};

} // namespace

Core& core()
{
    static Core* instance = new Core;
    return *instance;
}

Image* findImage(Core& c, CORIMG image)
{
    if (image < 0)
        return nullptr;
    auto it = c.images.find(image);
    return it == c.images.end() ? nullptr : it->second.get();
}

Area* findArea(Core& c, CORAREA area)
{
    const uint32_t id = vtHandleId(area);
    if (id == 0)
        return nullptr;
    auto it = c.areas.find(id);
    return it == c.areas.end() ? nullptr : &it->second;
}

bool validType(int type)
{
    return type >= IMC_BILEVEL && type <= IMC_RGB48 && type != 7;
}

int channelsOf(int type)
{
    return (type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48) ? 3 : 1;
}

int sampleBytesOf(int type)
{
    switch (type) {
    case IMC_BILEVEL:
        return 0;
    case IMC_GRAY:
    case IMC_PALETTE:
    case IMC_RGB:
        return 1;
    case IMC_FLOAT:
        return 4;
    default:
        return 2;
    }
}

int bitsOf(int type)
{
    static const int bits[] = {1, 8, 8, 24, 12, 32, 16, 0, 36, 48};
    return validType(type) ? bits[type] : 0;
}

LONG levelsOf(int type)
{
    switch (type) {
    case IMC_GRAY12:
    case IMC_RGB36:
        return 4096;
    case IMC_GRAY16:
    case IMC_RGB48:
    case IMC_FLOAT:
        return 65536;
    default:
        return 256;
    }
}

int64_t mulSize(int64_t a, int64_t b)
{
    int64_t product = 0;
    if (a < 0 || b < 0 || __builtin_mul_overflow(a, b, &product))
        return -1;
    return product;
}

int64_t lineBytes64(int64_t width, int type)
{
    if (width <= 0 || !validType(type))
        return -1;
    if (type == IMC_BILEVEL)
        return width / 8 + (width % 8 != 0);
    return mulSize(width, channelsOf(type) * sampleBytesOf(type));
}

int64_t imageBytes(int width, int height, int frames, int type)
{
    if (height <= 0 || frames < 0)
        return -1;
    // A wide deep image times a tall height passes 2^63 (2^31 * 6 * 2^31):
    // every product is checked, never wrapped.
    return mulSize(mulSize(lineBytes64(width, type), height), frames);
}

uint64_t memoryLimit(Core& c)
{
    if (c.memoryLimit == 0) {
        c.memoryLimit = kDefaultLimit;
        if (const char* env = std::getenv("VISTREL_IMAGE_LIMIT_MB")) {
            char* end = nullptr;
            const unsigned long long mb = std::strtoull(env, &end, 10);
            if (end != env && mb > 0 && mb < (1ull << 44))
                c.memoryLimit = mb << 20;
        }
    }
    return c.memoryLimit;
}

// Frames of many megabytes would take a page fault every 4 KB on first
// touch.  From 32 MB on (the size above which the C library maps every
// block afresh and never reuses a freed one) they are mapped on their own,
// starting on a large-page boundary and advised to use large pages, so that
// the system can back every whole 2 MB of them with one page (a block from
// calloc starts just past a page boundary, and the partial large pages at
// both of its ends would still fault page by page): filling a new image (a
// turn, a conversion, a load, a transform) costs little more than the copy.
// Fresh mappings read as zeros, as calloc's blocks do.  Smaller frames come
// from calloc (from malloc for an image its maker fills in full), which
// reuses the blocks of freed images; from 8 MB on their pages are advised to
// be large too.
constexpr size_t kAdviseLarge = size_t(8) << 20, kMapLarge = size_t(32) << 20;

void adviseLargePages(BYTE* pixels, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    if (bytes < kAdviseLarge)
        return;
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = (reinterpret_cast<uintptr_t>(pixels) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(pixels) + bytes) & ~(page - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE); // advice only: failure is harmless
#else
    (void)pixels;
    (void)bytes;
#endif
}

static BYTE* mapLargeFrame(size_t bytes, size_t& mapped)
{
#if defined(MAP_ANONYMOUS) && defined(MADV_HUGEPAGE)
    constexpr size_t kLargePage = size_t(2) << 20;
    if (bytes < kMapLarge)
        return nullptr;
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t length = (bytes + page - 1) / page * page;
    if (length < bytes || length > SIZE_MAX - kLargePage)
        return nullptr;
    void* raw = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    // The slack before the boundary and after the frame goes back.
    const auto base = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = (base + kLargePage - 1) & ~(kLargePage - 1);
    if (start > base)
        munmap(raw, start - base);
    if (base + kLargePage > start)
        munmap(reinterpret_cast<void*>(start + length), base + kLargePage - start);
    madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE); // advice only: failure is harmless
    mapped = length;
    return reinterpret_cast<BYTE*>(start);
#else
    (void)bytes;
    (void)mapped;
    return nullptr;
#endif
}

// The mapping of the large frame freed last, kept for a frame of the same
// length that its maker fills in full (a file read into a new image, an
// undo copy): opening image after image of one size then writes pages the
// system has already given, instead of faulting in and zeroing fresh ones.
// It is given back to the system when a frame of another length is mapped,
// when a request does not fit the machine's room, and, through
// MADV_FREE, whenever the system runs short of memory (its pages then read
// as zeros again, which such a maker never sees).  Until then its pages
// count as the process's own: frames above a gigabyte are not kept.
constexpr size_t kSpareLargest = size_t(1) << 30;
namespace {
struct SpareMapping {
    std::mutex lock;
    BYTE* pixels = nullptr;
    size_t mapped = 0;
};
} // namespace

static SpareMapping& spareMapping()
{
    static SpareMapping* instance = new SpareMapping; // used while static destructors free images
    return *instance;
}

static void keepSpareMapping(BYTE* p, size_t mapped)
{
#ifdef MADV_FREE
    madvise(p, mapped, MADV_FREE); // advice only: failure is harmless
#endif
    SpareMapping& s = spareMapping();
    BYTE* former = nullptr;
    size_t formerMapped = 0;
    {
        std::lock_guard guard(s.lock);
        former = s.pixels;
        formerMapped = s.mapped;
        s.pixels = p;
        s.mapped = mapped;
    }
    if (former)
        munmap(former, formerMapped);
}

bool releaseSpareMapping()
{
    SpareMapping& s = spareMapping();
    BYTE* p = nullptr;
    size_t mapped = 0;
    {
        std::lock_guard guard(s.lock);
        std::swap(p, s.pixels);
        std::swap(mapped, s.mapped);
    }
    if (p)
        munmap(p, mapped);
    return p != nullptr;
}

// The spare mapping for a frame of `bytes` that its maker fills in full
// when it has the frame's length, else null.  A large frame that does not
// take it gives it back first, so that the two are never held together.
static BYTE* takeSpareMapping(size_t bytes, bool zeroed, size_t& mapped)
{
    if (bytes < kMapLarge)
        return nullptr;
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t length = (bytes + page - 1) / page * page;
    SpareMapping& s = spareMapping();
    {
        std::lock_guard guard(s.lock);
        if (!zeroed && s.pixels && s.mapped == length) {
            BYTE* p = s.pixels;
            s.pixels = nullptr;
            s.mapped = 0;
            mapped = length;
            return p;
        }
    }
    releaseSpareMapping();
    return nullptr;
}

void PixelDeleter::operator()(BYTE* p) const
{
    noteHeld(-static_cast<int64_t>(bytes));
#if defined(MAP_ANONYMOUS) && defined(MADV_HUGEPAGE)
    if (mapped) {
        if (mapped <= kSpareLargest)
            keepSpareMapping(p, mapped);
        else
            munmap(p, mapped);
        return;
    }
#endif
    std::free(p);
}

PixelBuffer newPixels(size_t size, bool zeroed)
{
    PixelBuffer pixels;
    size_t mapped = 0;
    if (BYTE* spare = takeSpareMapping(size, zeroed, mapped)) {
        pixels.get_deleter().mapped = mapped;
        pixels.reset(spare);
    } else if (BYTE* large = mapLargeFrame(size, mapped)) {
        pixels.get_deleter().mapped = mapped;
        pixels.reset(large);
    } else {
        // Without the zero-fill a block the C library reuses (a freed image
        // of the same size) is taken as it is: no memset, no fresh pages.
        pixels.reset(static_cast<BYTE*>(zeroed ? std::calloc(size, 1) : std::malloc(size)));
        if (!pixels)
            return pixels;
        adviseLargePages(pixels.get(), size);
    }
    pixels.get_deleter().bytes = size;
    noteHeld(static_cast<int64_t>(size));
    if (const int pattern = unfilledPattern.load(std::memory_order_relaxed); !zeroed && pattern >= 0)
        std::memset(pixels.get(), pattern, size);
    return pixels;
}

FramePtr newFrame(int64_t bytes, bool zeroed)
{
    if (bytes <= 0 || static_cast<uint64_t>(bytes) > SIZE_MAX)
        return nullptr;
    auto frame = std::make_shared<Frame>();
    frame->pixels = newPixels(static_cast<size_t>(bytes), zeroed);
    if (!frame->pixels)
        return nullptr;
    return frame;
}

bool freeBlock(void* block)
{
    if (!block)
        return false;
    Blocks& b = blocks();
    size_t size = 0;
    {
        std::lock_guard guard(b.lock);
        const auto it = b.live.find(block);
        if (it == b.live.end())
            return false;
        size = it->second;
        b.live.erase(it);
    }
    std::free(block);
    noteHeld(-static_cast<int64_t>(size));
    return true;
}

} // namespace corimg

using namespace corimg;

VT_EXPORT void* CorImgAlloc(UINT flags, DWORD size)
try {
    // A movable block is locked for as long as it lives, so the distinction
    // only matters to callers that ask for zeroed memory.
    const size_t bytes = size ? size : 1;
    if (!machineCanGive(bytes))
        return nullptr;
    void* block = (flags & COR_MEM_ZEROINIT) ? std::calloc(bytes, 1) : std::malloc(bytes);
    if (!block)
        return nullptr;
    Blocks& b = blocks();
    std::lock_guard guard(b.lock);
    try {
        b.live.emplace(block, bytes);
    } catch (const std::bad_alloc&) {
        std::free(block);
        return nullptr;
    }
    noteHeld(static_cast<int64_t>(bytes));
    return block;
}
VT_EXPORT_GUARD(nullptr)

VT_EXPORT int CorImgFreeMem(void* block)
try {
    return freeBlock(block) ? 0 : COR_ERR_BAD_PARAMETER;
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT void CorImgSetMemoryLimit(ULONGLONG bytes)
{
    Core& c = core();
    std::lock_guard guard(c.lock);
    c.memoryLimit = bytes;
    (void)memoryLimit(c);
}

VT_EXPORT ULONGLONG CorImgGetMemoryLimit(void)
{
    Core& c = core();
    std::lock_guard guard(c.lock);
    return memoryLimit(c);
}

VT_EXPORT LONG CorImgLineBytes(int width, int type)
{
    if (width <= 0 || !validType(type))
        return 0;
    const int64_t line = lineBytes64(width, type);
    return line > INT_MAX ? -1 : static_cast<LONG>(line);
}

VT_EXPORT LONG CorImgPixelBytes(int type)
{
    return validType(type) ? static_cast<LONG>(lineBytes64(1, type)) : 1;
}

VT_EXPORT LONG CorImgTypeLevels(int type)
{
    return validType(type) ? levelsOf(type) : COR_ERR_BAD_TYPE;
}

static CORIMG createImage(int width, int height, int frames, int type, bool zeroed)
{
    if (width <= 0 || height <= 0 || frames < 0)
        return COR_ERR_BAD_SIZE;
    if (!validType(type))
        return COR_ERR_BAD_TYPE;
    // A size that does not fit in 63 bits is refused like one that passes
    // the memory limit: no machine holds it.  One the machine cannot give
    // now is refused before a byte of it is taken.
    const int64_t bytes = imageBytes(width, height, frames, type);
    Core& c = core();
    {
        std::lock_guard guard(c.lock);
        if (bytes < 0 || static_cast<uint64_t>(bytes) > memoryLimit(c))
            return COR_ERR_NO_MEMORY;
    }
    if (!machineCanGive(static_cast<uint64_t>(bytes)))
        return COR_ERR_NO_MEMORY;
    try {
        auto img = std::make_unique<Image>();
        img->width = width;
        img->height = height;
        img->type = type;
        img->lineBytes = lineBytes64(width, type);
        img->frames.reserve(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i) {
            FramePtr f = newFrame(imageBytes(width, height, 1, type), zeroed);
            if (!f)
                return COR_ERR_NO_MEMORY;
            img->frames.push_back(std::move(f));
        }
        initAttributes(*img);
        std::lock_guard guard(c.lock);
        if (c.images.size() >= 0x7ffffffe)
            return COR_ERR_TOO_MANY_IMAGES;
        return addWithHandle(c.images, c.nextHandle, std::move(img));
    } catch (const std::bad_alloc&) {
        return COR_ERR_NO_MEMORY;
    }
}

VT_EXPORT CORIMG CorImgCreateEx(int width, int height, int frames, int type, int /*reserved*/)
try {
    return createImage(width, height, frames, type, true);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT CORIMG CorImgCreateUnfilled(int width, int height, int frames, int type)
try {
    return createImage(width, height, frames, type, false);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT void CorImgSetUnfilledPattern(int byte)
{
    unfilledPattern.store(byte >= 0 && byte <= 255 ? byte : -1, std::memory_order_relaxed);
}

VT_EXPORT CORIMG CorImgCreate(int width, int height, int type, int reserved)
try {
    return CorImgCreateEx(width, height, 1, type, reserved);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int CorImgFree(CORIMG image)
try {
    std::unique_ptr<Image> doomed;
    Core& c = core();
    std::lock_guard guard(c.lock);
    auto it = image < 0 ? c.images.end() : c.images.find(image);
    if (it == c.images.end())
        return COR_ERR_BAD_IMAGE;
    keepAllRows(c, image);
    doomed = std::move(it->second);
    c.images.erase(it);
    // Areas go with their image; a caller still holding one gets null rows.
    std::erase_if(c.areas, [image](const auto& entry) { return entry.second.image == image; });
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)
