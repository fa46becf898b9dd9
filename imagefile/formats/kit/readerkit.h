// What the library's own format readers share: messages, progress in
// 16-bit steps, the frame choice, target checks, images freed on failure,
// bounded file reads, calibration, frame tags, colour ramps, the preview's
// drawing and the announcement of a loaded file.
#pragma once

#include "corimg.h"
#include "opxcal.h"
#include "vtfile32_docio.h"
#include "vtfile32_load.h"
#include "vtproto/toolproto.h"
#include "vtsys/windows.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace vtfmt {

// ---- statuses and messages
// Reader statuses shown through showReadError: 0 and above name a text
// (kText...), below 0 a file-format library code (-3 not supported, -7
// damaged header, -8 cannot open, -10 read error), -5 not enough memory.
constexpr LONG kStatusCancelled = -1; // cancelled, refused or already told
constexpr LONG kStatusUnsupported = -3;
constexpr LONG kStatusNoMemory = -5;
constexpr LONG kStatusDamaged = -7;
constexpr LONG kStatusCannotOpen = -8;
constexpr LONG kStatusReadError = -10;
constexpr LONG kStatusEndsEarly = -12; // as the seek-error code: the file ends before its data

constexpr LONG kTextNoMemory = 1015;
constexpr LONG kTextIncompatibleType = 1047; // target of another type
constexpr LONG kTextSizeMismatch = 1086;     // target of another size or frame count
constexpr LONG kTextNoHeaderFile = 1118;     // a header file beside the data is missing

// The words of a status, with the file's name.
std::string readErrorText(LONG status, const char* name);
// Shown in an error box, or on the error output while a macro runs or when
// there is no window.
void showReadError(HWND window, LONG status, const char* name);
// A file-format library code (1 to 18; 0x4000 marks a write) with the
// file's name; code 0 shows nothing.
void showFileLibError(HWND window, int code, const char* name);
void showText(HWND window, const std::string& text);

// The file name after the last '/', '\\' or ':' of a path.
std::string fileNameOf(const char* path);
// The name without folder and extension, at most `limit` characters.
std::string baseNameOf(const char* path, size_t limit = 127);

// ---- progress
// The main program's progress in 16-bit positions: a run of 32,000 steps or
// more is reported in groups.  The destructor ends a run that began.
class Progress {
public:
    // saving: the begin text says "Saving" rather than "Loading".
    Progress(ProgressCallback callback, const char* path, bool saving = false);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    void range(LONG steps);
    // Reports that `done` steps are complete (1 after the first); true when
    // the user cancelled.
    bool report(LONG done);
    void end();
    bool active() const { return m_callback != nullptr && m_begun; }

private:
    ProgressCallback m_callback;
    bool m_begun = false;
    LONG m_divisor = 1;
};

// ---- the frame choice
struct FrameChoice {
    LONG first = 0;  // file frame of output frame 0
    LONG range = 1;  // frames of the range
    LONG step = 1;   // file frames between output frames
    LONG toLoad = 1; // range / step
    LONG fileFrame(LONG i) const { return first + i * step; }
};
// The range the request, the target or the user chooses of a file of
// `fileFrames` frames; false when refused (nothing shown).
bool chooseFrames(LoadRequest& request, LONG target, LONG fileFrames, FrameChoice& choice);
// What a load of part of a file leaves on the image, so that the recorder
// writes the range (VtSeqOpen, VtSeqOpenEx) rather than the whole file:
// the range (first, frames of the range, step) and the source path as tags,
// and no file name (a save must not overwrite the file with a part of it).
// A load of every frame names the file and drops the range.
void recordLoadedRange(CORIMG image, const char* path, const FrameChoice& choice, LONG fileFrames);
// The multi-frame test's count kept for the load that follows.
void storeFileFrames(LONG frames);
// The frame the open dialog's preview shows (from 0).
LONG previewFrameIndex();
// The preview dialog closed with an area marked (its rectangle is the
// request's CropRect).
bool previewAreaMarked();
// The library's stretch option: readers give deep images the best-fit
// display range.
bool stretchOn();
void applyStretch(CORIMG image);

// ---- images
// Whether the target matches: width and height, then frames by `rule`,
// then type; a mismatch shows kTextSizeMismatch or kTextIncompatibleType
// and leaves the target untouched.
enum class Frames { Any, AtLeast, Exactly };
bool targetMatches(
    HWND window, CORIMG target, LONG width, LONG height, int type, Frames rule, LONG frames, const char* path);

// An image the reader made: freed unless released.  Never holds a target.
class MadeImage {
public:
    MadeImage() = default;
    explicit MadeImage(CORIMG image)
        : m_image(image)
    {
    }
    ~MadeImage() { reset(); }
    MadeImage(const MadeImage&) = delete;
    MadeImage& operator=(const MadeImage&) = delete;
    void reset(CORIMG image = -1);
    CORIMG get() const { return m_image; }
    explicit operator bool() const { return m_image >= 0; }
    CORIMG release();

private:
    CORIMG m_image = -1;
};

// An area closed when it goes.
class Area {
public:
    Area() = default;
    explicit Area(CORAREA area)
        : m_area(area)
    {
    }
    ~Area() { reset(); }
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;
    void reset(CORAREA area = nullptr);
    CORAREA get() const { return m_area; }
    explicit operator bool() const { return m_area != nullptr; }

private:
    CORAREA m_area = nullptr;
};

// The frames of `source` written into the first frames of `target` (same
// size and type, rows of `row` bytes): a reader that fills a target from an
// image of its own changes the target only once every frame was read.
bool copyPixels(CORIMG source, CORIMG target, LONG frames, LONG height, LONG row);

// Frames appended to `made` from the images frameOf(0) .. frameOf(count -
// 1) gives (each freed once copied), the progress reported after each:
// false when a frame cannot be had (frameOf's loader showed why), cannot be
// copied (said here) or the user cancelled.
bool appendFrames(HWND mainWindow, MadeImage& made, LONG count, Progress& report, const char* path,
    const std::function<CORIMG(LONG)>& frameOf);

// A new image (in `made`) of the `count` frames frameOf gives
// (appendFrames), then put into the target when there is one (intoTarget):
// the image, or -1 after the message.
CORIMG appendedImage(HWND mainWindow, MadeImage& made, CORIMG target, LONG width, LONG height, int type, LONG count,
    Progress& report, const char* path, const std::function<CORIMG(LONG)>& frameOf);

// The image a reader made; when `target` is 0 or more, the target, the
// made image's `frames` frames (rows of `row` bytes) copied into its first
// frames and the made image freed.  -1 after a message when they cannot be
// copied.
CORIMG intoTarget(
    HWND mainWindow, MadeImage& made, CORIMG target, LONG frames, LONG height, LONG row, const char* path);

// Bytes of one row of the image core for a type (attribute 46).
LONG rowBytes(LONG width, int type);

// Whether an image of `frames` frames of width x height pixels of `type`
// may be made (dimensionsAllowed); if not, kStatusNoMemory is shown naming
// `path`.
bool roomFor(HWND window, LONG width, LONG height, LONG frames, int type, const char* path);
// A new image of `frames` frames (0: frames are appended later) held by
// `made`; false after kStatusNoMemory naming `path` when it may not or
// cannot be made.
bool makeImage(HWND window, MadeImage& made, LONG width, LONG height, LONG frames, int type, const char* path);
// The image a reader fills in place: a target (0 or more) when it matches
// (targetMatches), else a new image of `frames` frames held by `made`
// (makeImage); -1 after the message.
CORIMG imageToFill(HWND window, CORIMG target, MadeImage& made, LONG width, LONG height, LONG frames, int type,
    Frames rule, const char* path);
// The end of a load into `image` of `choice` out of a file of `fileFrames`
// frames: the progress run ended, the range recorded on the image, the
// load announced and the reader's own image kept.  The image.
CORIMG finishLoad(HWND window, CORIMG image, MadeImage& made, Progress& report, const char* path,
    const FrameChoice& choice, LONG fileFrames);

// The open dialog's record of a file of `frames` frames of width x height
// pixels of `type` (`bits` per pixel, values from rangeMin to rangeMax) at
// the screen's 96 dots per inch, first frame current; the texts are left
// as they are.
void describeFile(ImageInfoRecord& info, const char* path, LONG width, LONG height, int type, LONG bits,
    double rangeMin, double rangeMax, LONG frames);

// ---- bounded file reading
// A file read through the utility library's wrappers with its size known:
// every read is checked against the size in 64-bit arithmetic before it
// is made.
class BinaryFile {
public:
    BinaryFile() = default;
    ~BinaryFile() { close(); }
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;
    bool open(const char* path);
    void close();
    bool isOpen() const { return m_file >= 0; }
    uint64_t size() const { return m_size; }
    uint64_t position() const { return m_position; }
    // Whether `count` bytes lie in the file from `offset`.
    bool holds(uint64_t offset, uint64_t count) const { return offset <= m_size && count <= m_size - offset; }
    bool seek(uint64_t offset);
    bool skip(uint64_t count)
    {
        return m_position <= m_size && count <= m_size - m_position && seek(m_position + count);
    }
    // Reads exactly `count` bytes at the position; false (nothing moved
    // past the end) when the file holds fewer.
    bool read(void* buffer, size_t count);
    bool readAt(uint64_t offset, void* buffer, size_t count) { return seek(offset) && read(buffer, count); }
    // The whole file when it is at most `limit` bytes.
    bool readAll(std::string& out, uint64_t limit);

private:
    int m_file = -1;
    uint64_t m_size = 0;
    uint64_t m_position = 0;
};

inline uint16_t le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
        | static_cast<uint32_t>(p[3]) << 24;
}
inline uint16_t be16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
inline uint32_t be32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[3]) | static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[1]) << 16
        | static_cast<uint32_t>(p[0]) << 24;
}
inline float leFloat(const uint8_t* p)
{
    const uint32_t bits = le32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
inline uint32_t swap32(uint32_t v)
{
    return v >> 24 | (v >> 8 & 0xFF00) | (v << 8 & 0xFF0000) | v << 24;
}
inline uint16_t swap16(uint16_t v)
{
    return static_cast<uint16_t>(v >> 8 | v << 8);
}

// ---- what a load leaves on the image and tells the program
// A spatial calibration of the pixel size in `unit` (named `name` when not
// null) offered to the main program (request 95) and the answer attached.
// Sizes that are not finite and above 0 attach nothing.
void offerPixelSize(HWND window, CORIMG image, const char* name, double width, double height, const char* unit);
// The same for a calibration the reader built; it is freed when another
// comes back.
void offerCalibration(HWND window, CORIMG image, OPXCAL calibration);
// Tool event 2018 of kind 3: the file at `path` was read into `image`.
void announceLoaded(HWND window, const char* path, CORIMG image);
// Tags -838 (1) and -837 (the main program's next counter) of the image:
// the images of one load form one group.
void numberImage(HWND window, CORIMG image);
// Frame tags.
bool setFrameDouble(CORIMG image, int frame, LONG tag, double value);
bool setFrameText(CORIMG image, int frame, LONG tag, const std::string& text);
// A copy of a 768-byte table (256 red, 256 green, 256 blue) as the frame's
// pseudo-colour table (tag -926); frame -1 gives it to the image.
bool attachFrameTable(CORIMG image, int frame, const uint8_t* table);
// The table of a wavelength in nanometres: each colour a ramp from 0 to the
// wavelength's visible colour.
void wavelengthRamp(int nanometres, uint8_t table[768]);
// The channel name text of channel `number` (from 1).
std::string channelName(int number);

constexpr LONG kTagFrameInterval = -883;
constexpr LONG kTagLoadedRange = -890;
constexpr LONG kTagSourcePath = -927;
constexpr LONG kTagLut = -926;
constexpr LONG kTagChannelName = -878;
constexpr LONG kTagWavelength = -879;
constexpr LONG kTagAperture = -877;
constexpr LONG kTagRefractiveIndex = -876;
constexpr LONG kTagZ = -880;
constexpr LONG kTagTime = -863;

// ---- previews
// Draws the image (frame 0) into the rectangle: resampled to width x height
// when its size differs, with the best-fit display range when `stretch`.
// 0, or -1 when it cannot be drawn.
LONG drawPreview(HDC dc, LONG left, LONG top, LONG width, LONG height, CORIMG image, bool stretch);

// ---- nested loads
// One TIFF file read through the load dispatcher (the library's TIFF row,
// first frame, no target, no progress); the selection of the file being
// opened is kept.  An image, or a negative status after its message.
CORIMG loadTiffFrame(HWND window, const char* path);

// The same from a whole TIFF file held in memory (`name` names it in
// messages); nothing is written to disk.
CORIMG loadTiffBytes(HWND window, const std::string& bytes, const char* name);

// A plane of a set: the first frame of the TIFF file `path` (or of `bytes`
// when given), which must have the set's size and type; otherwise
// kTextSizeMismatch or kTextIncompatibleType naming the file, and -1.
CORIMG loadTiffPlane(
    HWND window, const char* path, LONG width, LONG height, LONG type, const std::string* bytes = nullptr);

// ---- sizes
// Whether an image of these dimensions may be made: each above 0, the
// width and height within the core's 16-bit sizes, and the pixels within
// the core's memory limit.
bool dimensionsAllowed(uint64_t width, uint64_t height, uint64_t frames, int type);

} // namespace vtfmt

// The four exported operations of a reader (formats.h) over the functions
// loadFile, fileInfo, previewFile and isMultiFrame of namespace `ns`, which
// see only a request, path and record that are there: a missing request is
// refused (-1), a missing path or record describes nothing (0) and draws
// nothing (-1).
#define VT_FORMAT_ENTRIES(Name, ns)                                                                                    \
    VT_EXPORT LONG Load##Name##File(HWND mainWindow, LoadRequest* request, LONG target, ProgressCallback progress)     \
    {                                                                                                                  \
        return request ? ns::loadFile(mainWindow, request, target, progress) : vtfmt::kStatusCancelled;                \
    }                                                                                                                  \
    VT_EXPORT LONG Get##Name##FileInfo(HWND window, LPCSTR path, ImageInfoRecord* info)                                \
    {                                                                                                                  \
        return path && info ? ns::fileInfo(window, path, info) : 0;                                                    \
    }                                                                                                                  \
    VT_EXPORT LONG Load##Name##Preview(HWND window, LPCSTR path, HDC dc, LONG left, LONG top, LONG width, LONG height) \
    {                                                                                                                  \
        return path ? ns::previewFile(window, path, dc, left, top, width, height) : -1;                                \
    }                                                                                                                  \
    VT_EXPORT LONG Is##Name##MultiFrame(LPCSTR path)                                                                   \
    {                                                                                                                  \
        return path ? ns::isMultiFrame(path) : 0;                                                                      \
    }
