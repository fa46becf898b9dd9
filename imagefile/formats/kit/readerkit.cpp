// The shared parts of the own format readers.
#include "readerkit.h"

#include "docio_internal.h"
#include "stdfile_internal.h"

#include "corffl.h"
#include "corxfm.h"
#include "vtproto/appmsg.h"
#include "vtutil/datafile.h"
#include "vtutil/display.h"
#include "vtutil/dyes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vtfmt {

namespace {

// Carries a format reader through a load, from the frame range to the finished image. chooseFrames
// settles the range, imageToFill or appendedImage supplies the image, BinaryFile gives bounded
// reads, and finishLoad records and announces the result. Until finishLoad, a MadeImage owns a
// newly made image, so an early return frees it. The load selection in stdfile is shared state:
// chooseFrames reads it, and nestedTiffLoad saves and restores it around an inner load. TIFF loads
// from memory also share one global stream, so they must not overlap.
struct TextEntry {
    LONG id;
    const char* text;
};

// The row for lack of memory has to stay first, because readErrorText reaches it by position and
// not by id.
constexpr TextEntry kTexts[] = {
    {kTextNoMemory, "not enough memory to load the image."},
    {kTextIncompatibleType, "the image data format does not match the image it is loaded into."},
    {kTextSizeMismatch, "the file's image size does not match the sequence's."},
    {kTextNoHeaderFile, "the header file cannot be opened."},
};

} // namespace

// Statuses of 0 and above are looked up by id; negative ones lose their sign to become library
// codes, so -8 asks for the text of code 8. The two negative statuses with words of their own are
// picked out before that step.
std::string readErrorText(LONG status, const char* name)
{
    const std::string file = name ? name : "";
    if (status == kStatusNoMemory)
        return file + ": " + kTexts[0].text;
    if (status == kStatusEndsEarly)
        return file + ": the file ends early. (12)";
    if (status >= 0) {
        for (const TextEntry& t : kTexts)
            if (t.id == status)
                return file + ": " + t.text;
        // An id without a table row still gives a message that carries its number.
        return file + ": the file cannot be read (" + std::to_string(status) + ").";
    }
    return stdfile::fileLibErrorText(static_cast<int>(-status), name);
}

void showText(HWND window, const std::string& text)
{
    HWND owner = stdfile::libraryWindow(window);
    // Without a live window to own the error box, the text goes to the error output, so the
    // message is not lost.
    if (!owner || !IsWindow(owner)) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    stdfile::showError(owner, text);
}

void showReadError(HWND window, LONG status, const char* name)
{
    showText(window, readErrorText(status, name));
}

void showFileLibError(HWND window, int code, const char* name)
{
    // The write mark is masked off for this test only: 0x4000 alone counts as code 0 and stays
    // silent, while 0x4008 goes on to the text lookup with its mark intact.
    if ((code & ~0x4000) == 0)
        return;
    showText(window, stdfile::fileLibErrorText(code, name));
}

std::string fileNameOf(const char* path)
{
    return stdfile::fileNameOnly(path ? path : "");
}

std::string baseNameOf(const char* path, size_t limit)
{
    std::string name = fileNameOf(path);
    // Only the last extension goes, and a leading dot is not taken for one: "a.b.tif" gives "a.b",
    // while ".tif" stays whole.
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    if (name.size() > limit)
        name.resize(limit);
    return name;
}

// ---- progress

Progress::Progress(ProgressCallback callback, const char* path, bool saving)
    : m_callback(callback)
{
    // Without a callback m_begun stays false, which turns range, report and end into no-ops, so
    // readers need not test for one.
    if (!m_callback)
        return;
    const std::string text = std::string(saving ? "Saving" : "Loading") + "\n" + fileNameOf(path);
    // The text is a local string, so its pointer is good only during this call.
    m_callback(PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(text.c_str()));
    m_begun = true;
}

Progress::~Progress()
{
    end();
}

void Progress::range(LONG steps)
{
    if (!active())
        return;
    steps = std::max<LONG>(steps, 1);
    // Keeps positions within 16 bits. For 100,000 steps the divisor is 100000 / 32000 + 1 = 4 and
    // the range 25,000; step 50,000 is then reported as 12,500. range has to run before report, or
    // the divisor is still 1.
    m_divisor = steps >= 32000 ? steps / 32000 + 1 : 1;
    m_callback(PROGRESS_RANGE, 0, steps / m_divisor, 0);
}

bool Progress::report(LONG done)
{
    if (!active())
        return false;
    // Only an answer of exactly 1 counts as a cancel.
    return m_callback(PROGRESS_STEP, done / m_divisor, 0, 0) == 1;
}

void Progress::end()
{
    if (!active())
        return;
    // Cleared before the callback runs, so a second end, or the destructor after an explicit end,
    // sends nothing more.
    m_begun = false;
    m_callback(PROGRESS_END, 0, 0, 0);
}

// ---- the frame choice

bool chooseFrames(LoadRequest& request, LONG target, LONG fileFrames, FrameChoice& choice)
{
    // With fewer than two frames there is no range to pick: the choice takes its defaults and the
    // stored selection is not read. The selection call still runs because it can refuse the load.
    if (fileFrames < 2) {
        choice = FrameChoice {};
        return SelectSequenceFrames(&request, target, fileFrames) != 0;
    }
    if (!SelectSequenceFrames(&request, target, fileFrames))
        return false;
    const LoadSelection& s = stdfile::loadSelection();
    // Each clamp relies on the one before it, so the order matters. For 100 file frames, a
    // selection of first 95, range 20 and step 10 becomes first 95, range 5 and step 5.
    choice.first = std::clamp<LONG>(s.FirstFrame, 0, fileFrames - 1);
    choice.range = std::clamp<LONG>(s.RangeLength, 1, fileFrames - choice.first);
    choice.step = std::clamp<LONG>(s.Step, 1, choice.range);
    // The division rounds down, so every output frame lies inside the range: first 2, range 10 and
    // step 3 load 3 frames, namely file frames 2, 5 and 8.
    choice.toLoad = std::max<LONG>(1, choice.range / choice.step);
    return true;
}

void storeFileFrames(LONG frames)
{
    stdfile::loadSelection().TotalImages = frames;
}

LONG previewFrameIndex()
{
    return std::max<LONG>(0, stdfile::workspacePreviewFrame());
}

bool previewAreaMarked()
{
    return stdfile::loadSelection().PreviewCrop != 0;
}

bool stretchOn()
{
    return stdfile::loadSelection().Stretch != 0;
}

void applyStretch(CORIMG image)
{
    if (stretchOn())
        CorImgControl(image, COR_CTL_FIT_DISPLAY_RANGE, 1, 0, nullptr);
}

// ---- images

bool targetMatches(
    HWND window, CORIMG target, LONG width, LONG height, int type, Frames rule, LONG frames, const char* path)
{
    // Size 0 and type -1 are preset, so a query that leaves them unwritten ends in a mismatch for
    // any real width and type.
    WORD size[2] = {};
    LONG targetType = -1, targetFrames = 0;
    CorImgControl(target, COR_CTL_SIZE, 0, 0, size);
    CorImgControl(target, COR_CTL_TYPE, 0, 0, &targetType);
    CorImgControl(target, COR_CTL_FRAME_COUNT, 0, 0, &targetFrames);
    bool sizeOk = size[0] == width && size[1] == height;
    if (rule == Frames::AtLeast)
        sizeOk = sizeOk && targetFrames >= frames;
    else if (rule == Frames::Exactly)
        sizeOk = sizeOk && targetFrames == frames;
    if (!sizeOk) {
        showReadError(window, kTextSizeMismatch, path);
        return false;
    }
    if (targetType != type) {
        showReadError(window, kTextIncompatibleType, path);
        return false;
    }
    return true;
}

// Handle 0 is a valid image; only negative values mean none. Passing the handle already held would
// free it and then keep it, so give only a different one.
void MadeImage::reset(CORIMG image)
{
    if (m_image >= 0)
        CorImgFree(m_image);
    m_image = image;
}

// Ownership passes to the caller, and the destructor then has nothing to free. On an empty holder
// this returns -1 and changes nothing.
CORIMG MadeImage::release()
{
    const CORIMG image = m_image;
    m_image = -1;
    return image;
}

void Area::reset(CORAREA area)
{
    if (m_area)
        CorImgCloseArea(m_area);
    m_area = area;
}

LONG rowBytes(LONG width, int type)
{
    return CorImgLineBytes(width, type);
}

bool roomFor(HWND window, LONG width, LONG height, LONG frames, int type, const char* path)
{
    // The signs are tested before the casts, since a negative LONG would turn into a huge unsigned
    // number.
    if (width > 0 && height > 0 && frames >= 0
        && dimensionsAllowed(
            static_cast<uint64_t>(width), static_cast<uint64_t>(height), static_cast<uint64_t>(frames), type))
        return true;
    showReadError(window, kStatusNoMemory, path);
    return false;
}

bool makeImage(HWND window, MadeImage& made, LONG width, LONG height, LONG frames, int type, const char* path)
{
    if (!roomFor(window, width, height, frames, type, path))
        return false;
    // The new image is created before reset frees any earlier one, so for a moment both can exist.
    made.reset(CorImgCreateEx(static_cast<int>(width), static_cast<int>(height), static_cast<int>(frames), type, 0));
    if (made)
        return true;
    showReadError(window, kStatusNoMemory, path);
    return false;
}

// A target is never put into made, so a reader that returns early cannot free the caller's image.
// A new image stays owned by made, and the returned handle is only borrowed until finishLoad
// releases it.
CORIMG imageToFill(HWND window, CORIMG target, MadeImage& made, LONG width, LONG height, LONG frames, int type,
    Frames rule, const char* path)
{
    if (target >= 0)
        return targetMatches(window, target, width, height, type, rule, frames, path) ? target : -1;
    return makeImage(window, made, width, height, frames, type, path) ? made.get() : -1;
}

// The progress run is closed and the tags are set before the announcement, so whoever receives it
// finds the image complete. Releasing comes last and is harmless when the image is a target,
// because made is then empty.
CORIMG finishLoad(HWND window, CORIMG image, MadeImage& made, Progress& report, const char* path,
    const FrameChoice& choice, LONG fileFrames)
{
    report.end();
    recordLoadedRange(image, path, choice, fileFrames);
    announceLoaded(window, path, image);
    made.release();
    return image;
}

void describeFile(ImageInfoRecord& info, const char* path, LONG width, LONG height, int type, LONG bits,
    double rangeMin, double rangeMax, LONG frames)
{
    // Width and height are stored in 16 bits, so callers must pass values of at most 65535.
    info.width = static_cast<WORD>(width);
    info.height = static_cast<WORD>(height);
    info.imageClass = type;
    info.bits = bits;
    info.fileName = path;
    info.resX = info.resY = info.resYOrig = DpmFromDpi(96);
    info.resXOrig = 0;
    info.resYKnown = 0;
    info.dpiX = info.dpiY = 96;
    info.rangeMin = rangeMin;
    info.rangeMax = rangeMax;
    info.currentFrame = 0;
    info.frameCount = frames;
}

// ---- bounded file reading

bool BinaryFile::open(const char* path)
{
    // Closing first means that a failed open leaves the object empty and not still on the previous
    // file.
    close();
    if (!path || !*path)
        return false;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st { };
    // The type and size come from the open descriptor, not from the path, so they describe the
    // very file being read. Folders, pipes and devices are refused because the bounds checks need
    // a fixed size.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_file = fd;
    m_size = static_cast<uint64_t>(st.st_size);
    m_position = 0;
    return true;
}

void BinaryFile::close()
{
    if (m_file >= 0)
        ::close(m_file);
    m_file = -1;
    m_size = 0;
    m_position = 0;
}

bool BinaryFile::seek(uint64_t offset)
{
    // An offset equal to the size is allowed: it is the end of the file, where only a read of 0
    // bytes succeeds.
    if (m_file < 0 || offset > m_size)
        return false;
    m_position = offset;
    return true;
}

bool BinaryFile::read(void* buffer, size_t count)
{
    // The bounds are checked before any byte is read, and m_position moves only after the whole
    // count has arrived. A failed read therefore leaves the position alone, though the buffer may
    // be partly filled.
    if (m_file < 0 || !holds(m_position, count))
        return false;
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        // pread may return fewer bytes than asked, so the loop continues from what has arrived. A
        // result of 0 means the file became shorter after it was opened.
        const ssize_t n = ::pread(m_file, out + done, count - done, static_cast<off_t>(m_position + done));
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    m_position += count;
    return true;
}

bool BinaryFile::readAll(std::string& out, uint64_t limit)
{
    // The limit is tested before the string grows, so an oversized file costs no memory. An empty
    // file succeeds with an empty string.
    if (m_file < 0 || m_size > limit)
        return false;
    try {
        out.resize(static_cast<size_t>(m_size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return readAt(0, out.data(), out.size());
}

// ---- what a load leaves on the image

void offerPixelSize(HWND window, CORIMG image, const char* name, double width, double height, const char* unit)
{
    // The comparisons alone would let infinity through, hence the separate finite tests.
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
        return;
    OPXCAL cal = OpxCalCreateSpatial();
    if (!cal)
        return;
    if (name) {
        char text[OPXCAL_TEXT_SIZE] = {};
        // Bounded by the size of the text buffer: a longer name is cut and still ends in a zero.
        std::snprintf(text, sizeof text, "%s", name);
        OpxCalSpatialAttr(cal, OPXCAL_SP_SET_NAME, 0, 0, text);
    }
    char unitText[OPXCAL_TEXT_SIZE] = {};
    std::snprintf(unitText, sizeof unitText, "%s", unit ? unit : "");
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_UNIT, 0, 0, unitText);
    // Index 0 carries the pixel width and index 1 the height.
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 0, 0, &width);
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 1, 0, &height);
    offerCalibration(window, image, cal);
}

void offerCalibration(HWND window, CORIMG image, OPXCAL calibration)
{
    if (calibration)
        stdfile::offerCalibration(stdfile::libraryWindow(window), image, calibration);
}

// Both areas are reopened for each frame and close at the end of each pass. Both images need rows
// of at least `row` bytes, as nothing here compares them. A failure partway leaves the frames
// already copied in the target.
bool copyPixels(CORIMG source, CORIMG target, LONG frames, LONG height, LONG row)
{
    for (LONG f = 0; f < frames; ++f) {
        Area from(CorImgOpenFrameArea(source, COR_ACCESS_READ, nullptr, static_cast<int>(f)));
        Area to(CorImgOpenFrameArea(target, COR_ACCESS_READWRITE, nullptr, static_cast<int>(f)));
        if (!from || !to)
            return false;
        for (LONG y = 0; y < height; ++y) {
            const void* s = CorImgGetRowPtr(from.get(), static_cast<int>(y));
            void* d = CorImgGetRowPtr(to.get(), static_cast<int>(y));
            if (!s || !d)
                return false;
            std::memcpy(d, s, static_cast<size_t>(row));
        }
    }
    return true;
}

// Only one source frame is held at a time. On failure made keeps the frames appended so far, and
// its owner frees them.
bool appendFrames(HWND mainWindow, MadeImage& made, LONG count, Progress& report, const char* path,
    const std::function<CORIMG(LONG)>& frameOf)
{
    for (LONG i = 0; i < count; ++i) {
        MadeImage frame(frameOf(i));
        if (!frame)
            return false;
        if (CorImgCopyFrames(made.get(), frame.get(), 0, 1, -1) != 0) {
            showReadError(mainWindow, kStatusNoMemory, path);
            return false;
        }
        // Also asked after the last frame, so a cancel there still discards the load.
        if (report.report(i + 1))
            return false;
    }
    return true;
}

// The image starts with 0 frames and grows by one per call of frameOf, so the target stays
// untouched until every frame has been read. The target must already match in size, type and frame
// count, because its rows are copied by the values given here.
CORIMG appendedImage(HWND mainWindow, MadeImage& made, CORIMG target, LONG width, LONG height, int type, LONG count,
    Progress& report, const char* path, const std::function<CORIMG(LONG)>& frameOf)
{
    if (!makeImage(mainWindow, made, width, height, 0, type, path)
        || !appendFrames(mainWindow, made, count, report, path, frameOf))
        return -1;
    return intoTarget(mainWindow, made, target, count, height, rowBytes(width, type), path);
}

// Without a target made keeps ownership and the caller gets a borrowed handle. With one, the
// temporary image is freed after copying, so made is empty when finishLoad releases it.
CORIMG intoTarget(HWND mainWindow, MadeImage& made, CORIMG target, LONG frames, LONG height, LONG row, const char* path)
{
    if (target < 0)
        return made.get();
    if (!copyPixels(made.get(), target, frames, height, row)) {
        showReadError(mainWindow, kStatusNoMemory, path);
        return -1;
    }
    made.reset();
    return target;
}

void recordLoadedRange(CORIMG image, const char* path, const FrameChoice& choice, LONG fileFrames)
{
    // Skipping frames counts as a partial load too: 10 frames taken with step 2 load 5, fewer than
    // the file holds.
    if (choice.first > 0 || choice.toLoad < fileFrames) {
        CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(""));
        const LONG range[3] = {choice.first, choice.range, choice.step};
        CorImgSetData(image, range, sizeof range, kTagLoadedRange);
        // The length includes the terminating zero, so the tag can be read back as a C string.
        CorImgSetData(image, path, static_cast<LONG>(std::strlen(path) + 1), kTagSourcePath);
    } else {
        CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(path));
        CorImgDeleteData(image, kTagLoadedRange);
    }
}

void announceLoaded(HWND window, const char* path, CORIMG image)
{
    HWND main = stdfile::libraryWindow(window);
    // Zeroed first, so members that are not set below hold zero.
    DOCFILEIO record {};
    record.window = main;
    record.handle = const_cast<char*>(path);
    record.writing = 0;
    record.option = 0;
    record.image = image;
    record.docId = 0;
    record.perFrame = 0;
    record.frame = -1;
    stdfile::announceDocFileIo(main, 3, record);
}

void numberImage(HWND window, CORIMG image)
{
    HWND main = stdfile::libraryWindow(window);
    const LONG one = 1;
    CorImgSetData(image, &one, sizeof one, -838);
    // The counter stays 0 when there is no live main window to ask.
    LONG counter = 0;
    if (main && IsWindow(main))
        counter = static_cast<LONG>(SendMessage(main, MSG_APP_REQUEST, REQ_NEXT_COUNTER, 0));
    CorImgSetData(image, &counter, sizeof counter, -837);
}

bool setFrameDouble(CORIMG image, int frame, LONG tag, double value)
{
    return CorImgSetFrameData(image, &value, sizeof value, tag, frame) == 0;
}

bool setFrameText(CORIMG image, int frame, LONG tag, const std::string& text)
{
    return CorImgSetFrameData(image, text.c_str(), static_cast<LONG>(text.size() + 1), tag, frame) == 0;
}

bool attachFrameTable(CORIMG image, int frame, const uint8_t* table)
{
    return stdfile::attachLut(image, frame, table);
}

// The table holds 256 entries per colour, one colour after another. Each ramp grows by colour /
// 255 per entry and drops the fraction when stored: for a colour value of 128 the increment is
// about 0.502, so entry 100 holds 50. The cap keeps the sum within a byte.
void wavelengthRamp(int nanometres, uint8_t table[768])
{
    BYTE colour[3] = {};
    DyeWavelengthToRGB(nanometres, colour);
    for (int c = 0; c < 3; ++c) {
        const double increment = colour[c] / 255.0;
        double value = 0.0;
        for (int i = 0; i < 256; ++i) {
            table[c * 256 + i] = static_cast<uint8_t>(std::min(255.0, value));
            value += increment;
        }
    }
}

std::string channelName(int number)
{
    return "Channel " + std::to_string(number);
}

// ---- previews

LONG drawPreview(HDC dc, LONG left, LONG top, LONG width, LONG height, CORIMG image, bool stretch)
{
    if (image < 0 || width <= 0 || height <= 0)
        return -1;
    WORD size[2] = {};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    MadeImage resized;
    CORIMG shown = image;
    if (size[0] != width || size[1] != height) {
        Area whole(CorImgOpenArea(image, COR_ACCESS_READ, nullptr));
        if (!whole)
            return -1;
        resized.reset(CorXfmResize(whole.get(), static_cast<int>(width), static_cast<int>(height), 0, nullptr));
        if (!resized)
            return -1;
        shown = resized.get();
    }
    // When no resize was needed, shown is the caller's own image, so its display range is changed
    // as well.
    if (stretch)
        CorImgControl(shown, COR_CTL_FIT_DISPLAY_RANGE, 1, 0, nullptr);
    // Declared after resized, so the area closes before the image it belongs to is freed.
    Area area(CorImgOpenArea(shown, COR_ACCESS_READ, nullptr));
    if (!area)
        return -1;
    DisplayInst(dc, left, top, left + width, top + height, area.get());
    return 0;
}

// ---- nested loads

namespace {

// A TIFF held in memory, read through the load dispatcher's TIFF row as a
// stream source: the loader takes the whole stream while it opens it.
struct MemoryTiff {
    const std::string* bytes = nullptr;
    int64_t position = 0;
};
// The read and seek callbacks receive no pointer to the stream, so its state has to be global.
MemoryTiff g_memoryTiff; // one nested load at a time

LONG memoryOpen(CorFflStreamSource* source, LONG, LONG)
{
    // Only the address of the string is kept, so the bytes must outlive the load.
    g_memoryTiff = MemoryTiff {static_cast<const std::string*>(source->stream), 0};
    return 0;
}
LONG memoryClose(LONG)
{
    return 0;
}
LONG memoryRead(LONG, void* buffer, LONG count)
{
    MemoryTiff& m = g_memoryTiff;
    if (!m.bytes || count < 0)
        return -1;
    // Seeks stay within the string, so `left` is never negative. A read across the end is
    // shortened: with 100 bytes at position 90, a request for 20 gives 10, and the next one gives
    // 0.
    const int64_t left = static_cast<int64_t>(m.bytes->size()) - m.position;
    const int64_t n = left < count ? left : count;
    if (n > 0)
        std::memcpy(buffer, m.bytes->data() + m.position, static_cast<size_t>(n));
    m.position += n > 0 ? n : 0;
    return static_cast<LONG>(n > 0 ? n : 0);
}
LONG memoryWrite(LONG, const void*, LONG)
{
    // The source is read-only, so a write always fails.
    return -1;
}
LONG memorySeek(LONG, LONG offset, LONG origin)
{
    MemoryTiff& m = g_memoryTiff;
    if (!m.bytes)
        return -1;
    // Origin 0 counts from the start, 1 from the current position and any other value from the
    // end. In 100 bytes, offset -10 from the end lands on 90; a target outside 0 to 100 fails and
    // leaves the position alone.
    const int64_t base = origin == 0 ? 0 : origin == 1 ? m.position : static_cast<int64_t>(m.bytes->size());
    const int64_t to = base + offset;
    if (to < 0 || to > static_cast<int64_t>(m.bytes->size()))
        return -1;
    m.position = to;
    return static_cast<LONG>(to);
}

// The first frame of the TIFF `path`, from `source` when it is given.
CORIMG nestedTiffLoad(HWND window, const char* path, CorFflStreamSource* source)
{
    // The inner load uses the same selection and preview frame as the file being opened, so both
    // are copied here and put back afterwards, whether or not the load succeeds.
    const LoadSelection kept = stdfile::loadSelection();
    const LONG keptPreview = stdfile::workspacePreviewFrame();
    LoadRequest request {};
    stdfile::initLoadRequest(stdfile::libraryWindow(window), request);
    std::snprintf(request.Path, sizeof request.Path, "%s", path ? path : "");
    request.FormatIndex = stdfile::tiffIndex();
    request.FirstFrame = 0;
    request.FrameCount = 1;
    request.FrameStep = 1;
    request.FromMemory = source ? 1 : 0;
    request.MemorySource = source;
    const CORIMG image = stdfile::loadImageFile(request.Window, request, -1, nullptr);
    stdfile::loadSelection() = kept;
    stdfile::workspacePreviewFrame() = keptPreview;
    return image;
}

} // namespace

CORIMG loadTiffFrame(HWND window, const char* path)
{
    return nestedTiffLoad(window, path, nullptr);
}

CORIMG loadTiffBytes(HWND window, const std::string& bytes, const char* name)
{
    CorFflStreamSource source {
        memoryOpen, memoryClose, memoryRead, memoryWrite, memorySeek, const_cast<std::string*>(&bytes)};
    const CORIMG image = nestedTiffLoad(window, name, &source);
    // Drops the pointer to the caller's string, so that no later callback can reach it once the
    // string is gone.
    g_memoryTiff = MemoryTiff {};
    return image;
}

CORIMG loadTiffPlane(HWND window, const char* path, LONG width, LONG height, LONG type, const std::string* bytes)
{
    // The holder frees the plane on each mismatch below; only a plane of the right size and type
    // is released to the caller.
    MadeImage image(bytes ? loadTiffBytes(window, *bytes, path) : loadTiffFrame(window, path));
    if (!image)
        return -1;
    WORD size[2] = {};
    LONG actual = -1;
    CorImgControl(image.get(), COR_CTL_SIZE, 0, 0, size);
    CorImgControl(image.get(), COR_CTL_TYPE, 0, 0, &actual);
    if (size[0] != width || size[1] != height) {
        showReadError(window, kTextSizeMismatch, path);
        return -1;
    }
    if (actual != type) {
        showReadError(window, kTextIncompatibleType, path);
        return -1;
    }
    return image.release();
}

// ---- sizes

bool dimensionsAllowed(uint64_t width, uint64_t height, uint64_t frames, int type)
{
    if (width == 0 || height == 0 || width > 65535 || height > 65535 || frames > 0x7FFFFFFF)
        return false;
    // The narrowing cast is sound because the width has already been limited to 65535.
    const LONG row = CorImgLineBytes(static_cast<int>(width), type);
    if (row <= 0)
        return false;
    const uint64_t frameBytes = static_cast<uint64_t>(row) * height;
    const uint64_t limit = CorImgGetMemoryLimit();
    // Dividing the limit avoids an overflow in the product of frames and bytes. With a limit of
    // 10,000,000 and frames of 1,000,000 bytes, 10 frames pass and 11 fail, as 10,000,000 / 11 is
    // 909,090. Zero frames, used for images that grow later, is accepted first, which also avoids
    // dividing by zero.
    return frames == 0 || frameBytes <= limit / frames;
}

} // namespace vtfmt
