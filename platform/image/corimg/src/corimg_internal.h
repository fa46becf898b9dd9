// Private state of the image core: the image and area tables and the records
// behind the handles.  Every entry point takes Core::lock before it touches a
// table; memory blocks have their own lock so that a tag that owns a block can
// release it while the table lock is held.
#pragma once

#include "corimg.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace corimg {

// Frees a frame's pixels: a block from calloc, or a mapping of its own
// (`mapped` bytes) for a large frame.
struct PixelDeleter {
    size_t mapped = 0;
    size_t bytes = 0; // counted as held by the core until freed
    void operator()(BYTE* p) const;
};

// A tagged block.  A block that owns the CorImgAlloc block whose address it
// holds releases it when it goes away.
struct Tag {
    std::vector<BYTE> bytes;
    bool local = false;
    bool ownsPointer = false;

    Tag() = default;
    Tag(const Tag&) = delete;
    Tag& operator=(const Tag&) = delete;
    Tag(Tag&& other) noexcept;
    Tag& operator=(Tag&& other) noexcept;
    ~Tag();
    void release();
};

using TagMap = std::map<LONG, Tag>;

using PixelBuffer = std::unique_ptr<BYTE, PixelDeleter>;

// A number no frame has held before: a frame takes a new one when it is
// made and whenever its samples may have changed.
inline uint64_t nextChangeStamp()
{
    static std::atomic<uint64_t> last {0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// One frame: its pixel buffer and its own tags.  Areas hold a reference so a
// frame deleted or moved while an area is open stays readable.
struct Frame {
    PixelBuffer pixels;
    TagMap tags;
    FILETIME date {};
    bool hasDate = false;
    // The lowest and highest sample as its maker stated them
    // (CorImgSetFrameSpan); forgotten when the pixels may change.
    bool spanKnown = false;
    // Renewed when an area that may write the frame opens or closes and
    // when an undo state is restored into it (CorImgChangeStamp).
    uint64_t changes = nextChangeStamp();
    uint32_t spanLow = 0, spanHigh = 0;
};
using FramePtr = std::shared_ptr<Frame>;

struct Image {
    int width = 0;
    int height = 0;
    int type = 0;
    int64_t lineBytes = 0;
    std::vector<FramePtr> frames;
    int currentFrame = 0;
    TagMap tags;

    std::string author, comment, format, fileName, title, text2, dateText;
    FILETIME date {};
    bool hasDate = false;
    LONG resolution[2] = {0, 0};
    LONG modified = 0;
    LONG undoMark = 0;
    LONG redrawCount = 0;
    LONG paletteMode = 0;
    std::array<BYTE, 768> palette {};
    std::unique_ptr<COR_DISPLAY_RECORD[]> displayRecords; // 4 records, stable addresses
    // The records as the display table was last built from them: a record
    // that differs rebuilds the table on the next redraw request.
    std::array<COR_DISPLAY_RECORD, 4> builtRecords {};
    // The curves of the records, red, green and blue planes of 256 levels
    // (the display table of deep images is the display range through them).
    std::array<BYTE, 768> curveTable {};
    double intensity[2] = {0, 0};
    std::vector<BYTE> displayTable;
    COR_DISPLAY_RANGE displayRange {};
    COR_FRAME_RANGE frameRange {};
};

struct KeptRows;

struct Area {
    CORIMG image = -1;
    FramePtr frame;
    int frameIndex = 0;
    int access = COR_ACCESS_READ;
    RECT rect {}; // inclusive, inside the image
    int type = 0;
    int imageWidth = 0;
    int64_t stride = 0; // bytes between rows of the frame
    LONG changed = 0;
    double intensity[2] = {0, 0};
    bool pointerGiven = false; // a pointer of a writable area, given out unannounced
    bool announced = false;    // its writer announces the rows it writes
    uint64_t keptAt = 0;       // its rows were kept for the states up to this save count
    bool pointersOut = false;  // a row's address was given out (either access)
    // Its frame's pixels renewed (CorImgAreaRenew): the state that took the
    // former block, and the frame's place in it; held until the writer ends.
    std::shared_ptr<KeptRows> renewed;
    size_t renewedIndex = 0;

    int width() const { return rect.right - rect.left + 1; }
    int height() const { return rect.bottom - rect.top + 1; }
};

struct Core {
    std::mutex lock;
    std::unordered_map<CORIMG, std::unique_ptr<Image>> images;
    CORIMG nextHandle = 1;
    std::unordered_map<uint32_t, Area> areas;
    uint32_t nextArea = 1;
    uint64_t memoryLimit = 0; // 0: not yet read from the environment
    CorImgRedrawHook redrawHook = nullptr;
};

Core& core();

// Stores `value` in `table` under the first free handle from `next` on and
// returns that handle.  Handles run 1 to 0x7fffffff and wrap, so a handle
// just freed is not given out again at once.
template<typename Table, typename Value> LONG addWithHandle(Table& table, LONG& next, Value&& value)
{
    LONG handle = next;
    while (table.count(handle))
        handle = handle == 0x7fffffff ? 1 : handle + 1;
    table.emplace(handle, std::forward<Value>(value));
    next = handle == 0x7fffffff ? 1 : handle + 1;
    return handle;
}
Image* findImage(Core& c, CORIMG image);
Area* findArea(Core& c, CORAREA area);
// `use(core, area)` under the core's lock for the area a handle names;
// `missing` when it names none.  withImage likewise for an image.
template<class R, class F> R withArea(CORAREA area, R missing, F&& use)
{
    Core& c = core();
    std::lock_guard guard(c.lock);
    Area* a = findArea(c, area);
    return a ? use(c, *a) : missing;
}
template<class R, class F> R withImage(CORIMG image, R missing, F&& use)
{
    Core& c = core();
    std::lock_guard guard(c.lock);
    Image* img = findImage(c, image);
    return img ? use(c, *img) : missing;
}

bool validType(int type);
int channelsOf(int type);
int sampleBytesOf(int type); // 0 for bilevel
int bitsOf(int type);
LONG levelsOf(int type);
// a * b for sizes: -1 when either is negative or the product passes 2^63.
int64_t mulSize(int64_t a, int64_t b);
// Bytes of one row in 64 bits, -1 for a bad width or type.
int64_t lineBytes64(int64_t width, int type);
// Byte size of `frames` frames, or -1 for a bad argument or when it overflows.
int64_t imageBytes(int width, int height, int frames, int type);
uint64_t memoryLimit(Core& c);
// A pixel buffer of `bytes`, zeroed unless its maker writes it all, or null.
// The caller has asked machineCanGive for it (with the rest of its frames).
FramePtr newFrame(int64_t bytes, bool zeroed = true);
// The pixel block of such a frame (the test pattern of unfilled images in a
// block not zeroed), or null.
PixelBuffer newPixels(size_t bytes, bool zeroed);
// Advises the system to back the whole large pages of a block of many
// megabytes with one page each (nothing for a smaller block): its first
// writes then fault once every 2 MB instead of every 4 KB.
void adviseLargePages(BYTE* pixels, size_t bytes);

// Gives the mapping of the large frame freed last, kept for the next frame
// of its length, back to the system; whether there was one.
bool releaseSpareMapping();

// The memory the machine can give (room.cpp): whether `bytes` more fit, the
// margin for the rest of the program left out.
bool machineCanGive(uint64_t bytes);
// The bytes a request may take now.
uint64_t machineRoom();
// The room that /proc/meminfo and the cgroups' files give, each file's text
// as `read` answers for its path ("" for a missing one).
using FileReader = std::function<std::string(const std::string& path)>;
uint64_t machineRoomFrom(const FileReader& read);
// The text of a file, "" when it cannot be read.
std::string readFile(const std::string& path);
// Pixel bytes the core holds (frames and blocks): + when made, - when freed.
void noteHeld(int64_t bytes);
void initAttributes(Image& img);
// A display record at its identity values (the identity table).
void resetDisplayRecord(COR_DISPLAY_RECORD& record);
// Deep types are shown through their display range.
bool hasDeepDisplay(int type);
// The display table made from the display range record, through the
// curves of the display records.
void buildDisplayTable(Image& img);
// The records' curves rebuilt (and the display table) when a record
// changed since the last build.
void rebuildFromRecords(Image& img);

// Releases a CorImgAlloc block without taking the table lock.
bool freeBlock(void* block);

// Frames
void clampFrameState(Image& img);
int deleteFrames(Image& img, int first, int count);

// Undo states (undo.cpp) keep a row of their rectangle when it is first
// about to change.  With the table lock held, rowsBeforeWrite finds the
// states that wait for rows first..last (image rows) of a frame of the
// image; its keep() copies them (with the lock held or not: the states and
// the frame are held).  keepAllRows copies every row the image's states
// wait for, before its frames move or it goes.
struct KeptRows;
struct RowsBeforeWrite {
    std::vector<std::pair<std::shared_ptr<KeptRows>, size_t>> states; // and the frame's place in each
    FramePtr frame;
    int64_t first = 0, last = -1;
    void keep() const;
};
RowsBeforeWrite rowsBeforeWrite(
    Core& c, CORIMG image, int frame, int64_t first, int64_t last, const KeptRows* except = nullptr);
void keepAllRows(Core& c, CORIMG image);
// Whether the undo state that waits for every row of the area's frame took
// the frame's block and the frame got a new one (CorImgAreaRenew), with the
// table lock held.  `id` is the area's own handle.
bool renewFrame(Core& c, uint32_t id, Area& a);
// Ends the renewal of an area's frame (CorImgAreaRenewEnd), with the table
// lock held: the former block given back to the frame, or left to the state.
void endRenewal(Core& c, Area& a, bool giveBack);
// States saved so far in the process: rows kept for every state there is
// stay kept until another one is saved.
uint64_t undoSaveCount();

// Tags
bool isLocalTagNumber(LONG tag);
int setTag(TagMap& tags, const void* data, LONG size, LONG tag, bool local);

} // namespace corimg
