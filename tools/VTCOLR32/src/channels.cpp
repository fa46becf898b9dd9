// The three operations of the colour channel tool: extraction, merging and
// model transforms, over the image core and OPXOP32, with their result
// windows, undo, progress and failures.
#include "colr.h"

#include "kspfx/host.h"
#include "opxaoi.h"
#include "opxop.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtutil/imageprops.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vtcolr {
namespace {

// These tables are indexed by the Model values, so their rows must stay in the order kRgb, kHsi,
// kHsv, kYiq and grow together with kModels.
constexpr const char* kModelNames[kModels] = {"RGB", "HSI", "HSV", "YIQ"};
constexpr const char* kModelConstants[kModels] = {"CM_RGB", "CM_HSI", "CM_HSV", "CM_YIQ"};
// The second index is the channel, 0 to 2. ExtractChannels uses these names as window titles when
// the caller gives none, in the target model: RGB taken apart as HSV gives Hue, Sat and Val.
constexpr const char* kChannelNames[kModels][3]
    = {{"Red", "Green", "Blue"}, {"Hue", "Sat", "Int"}, {"Hue", "Sat", "Val"}, {"Lum", "Phase", "Quad"}};
constexpr const char* kChannelLabels[kModels][3] = {{"R", "G", "B"}, {"H", "S", "I"}, {"H", "S", "V"}, {"Y", "I", "Q"}};

constexpr const char* kMemoryText = "Not enough memory to carry out the operation.";
constexpr const char* kMemoryCaption = "Memory Error";
constexpr const char* kConvertText = "Colour conversion";
constexpr const char* kMergeText = "Colour merge";
constexpr const char* kChannelMergeText = "Channel merge";
constexpr const char* kExtractText = "Channel extraction";

int clampModel(int model)
{
    // An unknown model becomes RGB, which keeps the table lookups in range: 4 and -1 both give 0.
    return model < 0 || model >= kModels ? 0 : model;
}

// The depth part of a model code for an image type: 0, 100 or 200.
int depthCode(int type)
{
    // The result is added to a Model value to make the code OPXOP32 takes: HSV (2) in a 36-bit
    // image is 100 + 2 = 102. Grey and colour types of the same depth share an offset, and every
    // other type counts as 8 bits per channel.
    switch (type) {
    case IMC_RGB36:
    case IMC_GRAY12:
        return 100;
    case IMC_RGB48:
    case IMC_GRAY16:
        return 200;
    default:
        return 0;
    }
}

// The record that long image operations take: the callback and the text.
struct ProgressRecord {
    // OPXOP32 receives this struct through a void pointer, so the order and types of the two
    // fields must not change.
    ProgressCallback callback;
    const char* text;
};

// The progress callback of the main program, and the record OPXOP32 takes.
class Report {
public:
    // The record lives inside the object and record() hands out its address, so the Report must
    // outlive any operation given that address.
    Report(ProgressCallback callback, const char* text)
        : m_callback(callback)
        , m_record {callback, text}
    {
    }
    // Each early return of an operation thus closes the progress display. Copying is disabled
    // because two copies would both close it.
    ~Report() { end(); }
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;
    void begin(int total)
    {
        // Without a callback, or when already begun, nothing is sent. Otherwise code 0 brings the
        // text and code 2 the total, and only then does end() have something to close.
        if (!m_callback || m_begun)
            return;
        m_callback(0, 0, 0, reinterpret_cast<LPARAM>(m_record.text));
        m_callback(2, 0, total, 0);
        m_begun = true;
    }
    // Code 4 passes the number of steps done, and a nonzero answer asks for a stop. Without a
    // callback the work can't be cancelled here.
    bool cancelled(int done) const { return m_callback && m_callback(4, done, 0, 0) != 0; }
    void end()
    {
        // Clearing m_begun lets end() be called twice: operations call it before reporting a
        // failure, and the destructor then sends nothing more.
        if (m_begun && m_callback)
            m_callback(1, 0, 0, 0);
        m_begun = false;
    }
    // The record for OPXOP32, or none without a callback.
    void* record() { return m_callback ? &m_record : nullptr; }

private:
    ProgressCallback m_callback;
    ProgressRecord m_record;
    bool m_begun = false;
};

COR_FRAME_RANGE frameRange(CORIMG image)
{
    // The fields are the first frame, the count and the in-use flag. An image that can't answer
    // counts as one frame with no range; the second assignment discards whatever a failed query
    // may have written.
    COR_FRAME_RANGE r {0, 1, 0};
    if (CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &r) != 0)
        r = COR_FRAME_RANGE {0, 1, 0};
    return r;
}

bool rangeInUse(const COR_FRAME_RANGE& r)
{
    // A range of a single frame counts as not in use, so the operations then work on the current
    // frame.
    return r.on != 0 && r.count > 1;
}

LONG currentFrame(CORIMG image)
{
    LONG frame = 0;
    if (CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &frame) != 0)
        frame = 0;
    return frame;
}

void sayFailure(const Host& host, const char* what, LONG code)
{
    // Only a memory shortage during sheet use opens a message box. Cancellation and other failures
    // go to the error output, even from the sheet.
    if (code == COR_ERR_NO_MEMORY && host.fromSheet) {
        pfx::Message(host.main, host.main, kMemoryCaption, kMemoryText, MB_OK | MB_ICONERROR);
        return;
    }
    if (code == kCancelled)
        std::fprintf(stderr, "Vistrel Prime: %s: cancelled\n", what);
    else if (code == COR_ERR_NO_MEMORY)
        std::fprintf(stderr, "Vistrel Prime: %s: not enough memory (%ld)\n", what, static_cast<long>(code));
    else
        std::fprintf(stderr, "Vistrel Prime: %s: the image operation failed (%ld)\n", what, static_cast<long>(code));
}

// A window for a new image (titled, or the untitled default for an empty
// title), the image marked changed.  Without a window the image is freed.
HWND openWindow(const Host& host, CORIMG image, const std::string& title)
{
    // This takes over the image: afterwards it belongs to a window or is already freed, so callers
    // must not free it. The request borrows the title's characters, which last as long as the
    // call.
    OpenWindowRequest request {image, title.empty() ? nullptr : title.c_str(), 0};
    HWND window = reinterpret_cast<HWND>(pfx::Request(host.main, REQ_OPEN_WINDOW_NAMED, &request));
    if (!window) {
        CorImgFree(image);
        return nullptr;
    }
    CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    return window;
}

// One channel of the image (its current frame, or every frame of its
// frame range in use) into a new grey image.
CORIMG extractOne(const Host& host, CORIMG image, int from, int to, int channel)
{
    // The depth is added to both models, so a 48-bit image taken from RGB to HSI uses the codes
    // 200 and 201.
    const int depth = depthCode(typeOf(image));
    const COR_FRAME_RANGE range = frameRange(image);
    Report report(host.progress, kExtractText);
    if (!rangeInUse(range)) {
        const LONG frame = currentFrame(image);
        const CORAREA area = OpxAoiOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, frame);
        if (!area)
            return COR_ERR_NO_MEMORY;
        // With one frame OPXOP32 gets the progress record and reports within the frame. In the
        // loop below it gets none, because progress is counted in whole frames there.
        const CORIMG result = OpxOpExtractChannel(area, from + depth, to + depth, channel, report.record());
        CorImgCloseArea(area);
        if (result >= 0) {
            KsCopyImageProperties(result, image, FALSE);
            KsCopyFrameProperties(result, 0, image, frame);
        }
        return result;
    }
    report.begin(range.count);
    CORIMG result = -1;
    // Every frame is extracted into a one-frame image. The first becomes the result, and each
    // later one is copied into it and freed, so any way out must free what `result` holds so far.
    for (LONG k = 0; k < range.count; ++k) {
        const CORAREA area = OpxAoiOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, range.first + k);
        const CORIMG one
            = area ? OpxOpExtractChannel(area, from + depth, to + depth, channel, nullptr) : COR_ERR_NO_MEMORY;
        if (area)
            CorImgCloseArea(area);
        if (one < 0) {
            if (result >= 0)
                CorImgFree(result);
            return one;
        }
        // The frame's properties are set while it is still frame 0 of its own image, before it is
        // copied into the result.
        KsCopyFrameProperties(one, 0, image, range.first + k);
        if (result < 0) {
            result = one;
            KsCopyImageProperties(result, image, FALSE);
        } else {
            const int copied = CorImgCopyFrames(result, one, 0, -1, -1);
            CorImgFree(one);
            if (copied < 0) {
                CorImgFree(result);
                return copied;
            }
        }
        // Cancelling drops everything, even after the last frame: with 3 frames the callback hears
        // 1, 2 and 3, and a stop at any of them frees the result.
        if (report.cancelled(int(k + 1))) {
            CorImgFree(result);
            return kCancelled;
        }
    }
    // The result numbers its frames from 0 whatever the source's range: source frames 4 to 6
    // become 0 to 2, with the range switched on.
    COR_FRAME_RANGE whole {0, range.count, 1};
    CorImgControl(result, COR_CTL_SET_FRAME_RANGE, 0, 0, &whole);
    return result;
}

// The pixels of a rectangle of some frames, kept to put back when a merge
// into them stops half way.
class Snapshot {
public:
    // On false the snapshot is incomplete and must not be relied on. MergeChannels gives up at
    // that point, before it has changed a pixel.
    bool take(CORIMG image, const RECT& rect, LONG first, LONG count)
    {
        m_image = image;
        m_rect = rect;
        m_first = first;
        for (LONG f = first; f < first + count; ++f) {
            const CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, &rect, f);
            if (!area)
                return false;
            LONG row = 0;
            RECT covered {};
            CorImgAreaInfo(area, COR_CTL_AREA_ROW_LENGTH, 0, 0, &row);
            CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &covered);
            // The rectangle's bounds are inclusive, so top 10 and bottom 19 make 10 rows. The
            // covered rectangle is asked of the area rather than taken from the argument.
            const int rows = int(covered.bottom - covered.top + 1);
            std::vector<uint8_t> bytes(size_t(row) * size_t(rows));
            // Rows are copied one at a time through their own pointers, so they need not lie next
            // to each other in the image; in the buffer they do.
            for (int y = 0; y < rows; ++y)
                std::memcpy(bytes.data() + size_t(y) * size_t(row), CorImgGetRowPtr(area, y), size_t(row));
            CorImgCloseArea(area);
            // Both vectors grow together: entry i of each belongs to frame m_first + i, which
            // restore() depends on.
            m_rows.push_back(row);
            m_frames.push_back(std::move(bytes));
        }
        return true;
    }
    void restore() const
    {
        // A frame that can't be opened is passed over, so that the others still get their pixels
        // back.
        for (size_t i = 0; i < m_frames.size(); ++i) {
            const CORAREA area = CorImgOpenFrameArea(m_image, COR_ACCESS_READWRITE, &m_rect, m_first + LONG(i));
            if (!area)
                continue;
            const size_t row = size_t(m_rows[i]);
            // The row count follows from the buffer size: 9216 bytes in rows of 192 run y from 0
            // to 47, as 48 * 192 is no longer below 9216. An empty buffer copies nothing.
            for (size_t y = 0; y * row < m_frames[i].size(); ++y)
                std::memcpy(CorImgGetRowPtr(area, int(y)), m_frames[i].data() + y * row, row);
            CorImgAreaInfo(area, COR_CTL_AREA_SET_CHANGED, 1, 0, nullptr);
            CorImgCloseArea(area);
        }
    }

private:
    // The image is only referred to, not owned, and must still exist when restore() runs.
    CORIMG m_image = -1;
    RECT m_rect {};
    LONG m_first = 0;
    std::vector<LONG> m_rows;
    std::vector<std::vector<uint8_t>> m_frames;
};

// The target of one round of channel merges. `window` is null for a new image, which has none yet,
// and this turns off both undo and redraw in mergeOne.
struct MergeFrame {
    CORIMG dest;
    HWND window;
    LONG destFrame;
    bool undoEach; // one undo step per channel
};

// One grey image's frame as channel `channel` of the destination's frame,
// within the destination's area of interest.
int mergeOne(const Host& host, const MergeFrame& m, CORIMG grey, LONG greyFrame, int model, int channel, void* progress)
{
    // The answer is not used. MergeChannels makes the same request before it opens the area for
    // the snapshot and for the final conversion; keep the request and the opening together in this
    // order.
    pfx::Request(host.main, REQ_GET_AOI, 0);
    const CORAREA dest = OpxAoiOpenFrameArea(m.dest, COR_ACCESS_READWRITE, nullptr, m.destFrame);
    if (!dest)
        return COR_ERR_NO_MEMORY;
    // Both areas are opened before undo is saved or a pixel written, so a failure up to here
    // leaves the destination as it was.
    const CORAREA source = CorImgOpenFrameArea(grey, COR_ACCESS_READ, nullptr, greyFrame);
    if (!source) {
        CorImgCloseArea(dest);
        return COR_ERR_NO_MEMORY;
    }
    RECT rect {};
    CorImgAreaInfo(dest, COR_CTL_AREA_RECT, 0, 0, &rect);
    if (m.undoEach && m.window) {
        // Undo must be saved before the merge, while the area still holds the old pixels. With
        // three channels this makes three steps.
        SaveUndoRequest undo {kChannelMergeText, rect, m.window};
        pfx::Request(host.main, REQ_SAVE_UNDO, &undo);
    }
    // The two depths are passed separately, so they may differ: a 12-bit grey image as an HSV
    // channel of a 48-bit destination gives 200 and 102.
    const int rc = OpxOpMergeChannel(
        dest, depthCode(typeOf(m.dest)), source, model + depthCode(typeOf(grey)), channel, progress);
    // Marked whatever rc says, since a merge that failed may already have written some rows. The
    // redraw below follows the same rule.
    CorImgAreaInfo(dest, COR_CTL_AREA_SET_CHANGED, 1, 0, nullptr);
    CorImgCloseArea(source);
    CorImgCloseArea(dest);
    if (m.window)
        pfx::Request(host.main, REQ_REDRAW_WINDOW, reinterpret_cast<LPARAM>(m.window));
    return rc;
}

// The size of an image (from its rectangle: two WORDs of COR_CTL_SIZE
// would not hold a width of 65536).
SIZE imageSize(CORIMG image)
{
    RECT r {};
    if (CorImgControl(image, COR_CTL_RECT, 0, 0, &r) != 0)
        return SIZE {0, 0};
    // The rectangle is inclusive, hence the + 1: 0 to 63 is a width of 64. A failed query gives an
    // empty size.
    return SIZE {r.right - r.left + 1, r.bottom - r.top + 1};
}

// The rank of a channel image's depth: 0 8 bits, 1 12 bits, 2 16 bits.
int depthRank(int type)
{
    // Ranks grow with depth, so the largest one picks a destination type deep enough for all
    // channel images. Types other than 12 and 16 bits grey rank lowest.
    return type == IMC_GRAY16 ? 2 : type == IMC_GRAY12 ? 1 : 0;
}

} // namespace

const char* modelName(int model)
{
    return kModelNames[clampModel(model)];
}
const char* modelConstant(int model)
{
    return kModelConstants[clampModel(model)];
}
const char* channelName(int model, int channel)
{
    // A channel outside 0 to 2 goes to the nearest end, unlike a model, which falls back to RGB:
    // channel 5 of HSV is "Val". The strings are constants and are not freed by callers.
    return kChannelNames[clampModel(model)][std::clamp(channel, 0, 2)];
}
const char* channelLabel(int model, int channel)
{
    return kChannelLabels[clampModel(model)][std::clamp(channel, 0, 2)];
}

int typeOf(CORIMG image)
{
    return int(CorImgTypeOf(image));
}

bool isColourType(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;
}

bool isChannelType(int type)
{
    // A negative type is refused first. Any remaining type that is neither colour nor floating
    // point is accepted, not just the grey types by name.
    return type >= 0 && !isColourType(type) && type != IMC_FLOAT;
}

LONG DocIdOf(HWND main, HWND window)
{
    // A null window gives -1 without a request, and WindowOfDoc turns -1 back into null in the
    // same way.
    return window ? LONG(pfx::Request(main, REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(window))) : -1;
}

HWND WindowOfDoc(HWND main, LONG doc)
{
    if (doc == -1)
        return nullptr;
    return reinterpret_cast<HWND>(pfx::Request(main, REQ_WINDOW_BY_DOC_ID, doc));
}

LONG ExtractChannels(
    const Host& host, CORIMG image, int from, int to, int mask, const std::array<std::string, 3>& titles)
{
    LONG last = -1;
    // Mask 5 extracts channels 0 and 2, and bits above bit 2 are ignored. The first failure ends
    // the loop, while windows opened for earlier channels stay.
    for (int ch = 0; ch < 3; ++ch) {
        if ((mask & (1 << ch)) == 0)
            continue;
        const CORIMG result = extractOne(host, image, from, to, ch);
        if (result < 0) {
            sayFailure(host, "VtCmChannelExtract", result);
            // The image core's memory error becomes the tool's own kNoMemory; other failures are
            // passed on unchanged.
            return result == COR_ERR_NO_MEMORY ? kNoMemory : result;
        }
        const std::string title = titles[size_t(ch)].empty() ? channelName(to, ch) : titles[size_t(ch)];
        // If no window opens, the image has been freed by openWindow and `last` keeps the previous
        // id; this does not count as a failure.
        if (HWND window = openWindow(host, result, title))
            last = DocIdOf(host.main, window);
    }
    return last;
}

// The order matters: settle the frames, make or choose the destination, keep the old pixels and
// undo, and only then merge. Everything that can be refused early is refused before the
// destination changes.
LONG MergeChannels(const Host& host, const MergeJob& job)
{
    // The frames: one unless every channel image has a frame range in use.
    LONG count = INT32_MAX;
    // The frame at which each channel image is read first; frame k of the merge reads first[i] +
    // k.
    std::array<LONG, 3> first {0, 0, 0};
    int present = 0, firstPresent = -1, rank = 0;
    for (int i = 0; i < 3; ++i) {
        const CORIMG img = job.channels[size_t(i)];
        if (img < 0)
            continue;
        ++present;
        if (firstPresent < 0)
            firstPresent = i;
        rank = std::max(rank, depthRank(typeOf(img)));
        const COR_FRAME_RANGE r = frameRange(img);
        // The shortest range decides: ranges of 5 and 3 frames merge 3 frames. One image without a
        // range brings the count to 1, and the later minimum can't raise it again.
        if (!rangeInUse(r))
            count = 1;
        else {
            first[size_t(i)] = r.first;
            count = std::min(count, LONG(r.count));
        }
    }
    if (present == 0)
        return -1;
    // With a single frame each image gives its current frame, so starts noted from ranges in the
    // loop above are overwritten.
    if (count == 1)
        for (int i = 0; i < 3; ++i)
            if (job.channels[size_t(i)] >= 0)
                first[size_t(i)] = currentFrame(job.channels[size_t(i)]);

    const bool newImage = job.dest < 0;
    CORIMG dest = job.dest;
    LONG destFirst = 0;
    if (newImage) {
        // The first channel image present sets the new image's size and properties, and its frames
        // give the frame properties. The depth comes from the deepest image instead: 8-bit and
        // 16-bit channels together make a 48-bit image.
        const CORIMG model = job.channels[size_t(firstPresent)];
        const SIZE size = imageSize(model);
        const int type = rank == 0 ? IMC_RGB : rank == 1 ? IMC_RGB36 : IMC_RGB48;
        dest = CorImgCreateEx(int(size.cx), int(size.cy), int(count), type, 0);
        if (dest < 0) {
            sayFailure(host, "VtCmChannelMerge3", COR_ERR_NO_MEMORY);
            return kNoMemory;
        }
        KsCopyImageProperties(dest, model, FALSE);
        for (LONG k = 0; k < count; ++k)
            KsCopyFrameProperties(dest, int(k), model, int(first[size_t(firstPresent)] + k));
    } else {
        // A destination without a range, or a single frame to merge, means its current frame.
        // Otherwise the shorter side wins: 5 source frames into a range of 3 fill those 3, and the
        // other 2 are not used.
        const COR_FRAME_RANGE r = frameRange(dest);
        if (!rangeInUse(r) || count == 1) {
            count = 1;
            destFirst = currentFrame(dest);
        } else {
            count = std::min(count, LONG(r.count));
            destFirst = r.first;
        }
    }

    // In place: the pixels kept first, so that a stop half way puts them
    // back; each channel of one frame is an undo step of its own, several
    // frames are one step taken before the first.
    Snapshot kept;
    if (!newImage) {
        pfx::Request(host.main, REQ_GET_AOI, 0);
        // The area of interest is read once, from the first destination frame, and that rectangle
        // serves the snapshot and undo of all frames.
        const CORAREA aoi = OpxAoiOpenFrameArea(dest, COR_ACCESS_READ, nullptr, destFirst);
        RECT rect {};
        if (aoi) {
            CorImgAreaInfo(aoi, COR_CTL_AREA_RECT, 0, 0, &rect);
            CorImgCloseArea(aoi);
        }
        // take() is not tried when the area could not be opened. Nothing has been merged yet, so
        // returning needs no restore.
        if (!aoi || !kept.take(dest, rect, destFirst, count)) {
            sayFailure(host, "VtCmChannelMerge3", COR_ERR_NO_MEMORY);
            return kNoMemory;
        }
        if (count > 1 && job.destWindow) {
            FrameUndoRequest undo {
                job.destWindow, FRAME_UNDO_CHANGED, kMergeText, -1, int32_t(destFirst), int32_t(count), &rect};
            pfx::Request(host.main, REQ_SAVE_UNDO_KIND, &undo);
        }
    }

    Report report(host.progress, kMergeText);
    if (count > 1)
        report.begin(int(count));
    const bool allThree = present == 3;
    // With all three HSI or HSV planes present, they are first stored as plain RGB channels and
    // then converted together, once per frame. Partial merges and YIQ pass the model to each
    // channel merge instead.
    const bool convert = allThree && (job.model == kHsi || job.model == kHsv);
    LONG answer = 0;
    for (LONG k = 0; k < count && answer == 0; ++k) {
        const MergeFrame m {dest, newImage ? nullptr : job.destWindow, destFirst + k, !newImage && count == 1};
        void* progress = count == 1 ? report.record() : nullptr;
        for (int ch = 0; ch < 3 && answer == 0; ++ch) {
            const CORIMG img = job.channels[size_t(ch)];
            if (img < 0)
                continue;
            const int rc = mergeOne(host, m, img, first[size_t(ch)] + k, convert ? kRgb : job.model, ch, progress);
            if (rc < 0)
                answer = rc;
        }
        if (answer == 0 && convert) {
            pfx::Request(host.main, REQ_GET_AOI, 0);
            const CORAREA area = OpxAoiOpenFrameArea(dest, COR_ACCESS_READWRITE, nullptr, destFirst + k);
            const int d = depthCode(typeOf(dest));
            // The destination's depth alone means RGB at that depth, so HSV planes in a 36-bit
            // image are converted from 102 to 100.
            answer = area ? OpxOpConvertModel(area, job.model + d, d, progress) : COR_ERR_NO_MEMORY;
            if (area)
                CorImgCloseArea(area);
        }
        if (answer == 0 && count > 1 && report.cancelled(int(k + 1)))
            answer = kCancelled;
    }
    report.end();
    if (answer < 0) {
        sayFailure(host, "VtCmChannelMerge3", answer);
        // A new image has no window yet and is simply freed. An existing one gets back the pixels
        // of every frame in the snapshot and is redrawn.
        if (newImage)
            CorImgFree(dest);
        else {
            kept.restore();
            if (job.destWindow)
                pfx::Request(host.main, REQ_REDRAW_WINDOW, reinterpret_cast<LPARAM>(job.destWindow));
        }
        return answer == COR_ERR_NO_MEMORY ? kNoMemory : answer;
    }
    if (newImage) {
        HWND window = openWindow(host, dest, "");
        return window ? DocIdOf(host.main, window) : -1;
    }
    CorImgControl(dest, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    return DocIdOf(host.main, job.destWindow);
}

LONG TransformModel(const Host& host, HWND window, int to, int from, bool newImage)
{
    const CORIMG source = pfx::WindowImage(host.main, window);
    // Anything but a 24, 36 or 48-bit colour image is refused before progress, undo or recording
    // begins.
    if (!isColourType(typeOf(source)))
        return kNoImage;
    const COR_FRAME_RANGE r = frameRange(source);
    const LONG count = rangeInUse(r) ? r.count : 1;
    const LONG start = rangeInUse(r) ? r.first : currentFrame(source);
    Report report(host.progress, kConvertText);
    if (count > 1)
        report.begin(int(count));
    // Both modes end in the same loop, which converts `target` in place: the image itself, or a
    // copy of the source pixels made first.
    CORIMG target = source;
    LONG targetFirst = start;
    if (newImage) {
        const SIZE size = imageSize(source);
        target = CorImgCreateEx(int(size.cx), int(size.cy), int(count), typeOf(source), 0);
        if (target < 0) {
            sayFailure(host, "VtCmTransform", COR_ERR_NO_MEMORY);
            return kNoMemory;
        }
        KsCopyImageProperties(target, source, TRUE);
        for (LONG k = 0; k < count; ++k) {
            const CORAREA in = CorImgOpenFrameArea(source, COR_ACCESS_READ, nullptr, start + k);
            // The copy counts frames from 0, so source frames 4 to 6 go to 0 to 2; targetFirst is
            // set to 0 to match.
            const CORAREA out = CorImgOpenFrameArea(target, COR_ACCESS_READWRITE, nullptr, k);
            if (in && out) {
                LONG row = 0;
                // The source's row length fits both images, because the target was made with the
                // same width and type.
                CorImgAreaInfo(in, COR_CTL_AREA_ROW_LENGTH, 0, 0, &row);
                for (int y = 0; y < int(size.cy); ++y)
                    std::memcpy(CorImgGetRowPtr(out, y), CorImgGetRowPtr(in, y), size_t(row));
            }
            // Whichever area did open is closed before the failure check, so that the target can
            // be freed with no area left open on it.
            if (in)
                CorImgCloseArea(in);
            if (out)
                CorImgCloseArea(out);
            if (!in || !out) {
                CorImgFree(target);
                sayFailure(host, "VtCmTransform", COR_ERR_NO_MEMORY);
                return kNoMemory;
            }
            KsCopyFrameProperties(target, int(k), source, int(start + k));
        }
        targetFirst = 0;
    } else {
        RECT rect {};
        // Undo covers the image's whole rectangle, because the conversion below opens whole frames
        // and not the area of interest.
        CorImgControl(source, COR_CTL_RECT, 0, 0, &rect);
        if (count > 1) {
            FrameUndoRequest undo {window, FRAME_UNDO_CHANGED, kConvertText, -1, int32_t(start), int32_t(count), &rect};
            pfx::Request(host.main, REQ_SAVE_UNDO_KIND, &undo);
        } else {
            SaveUndoRequest undo {kConvertText, rect, window};
            pfx::Request(host.main, REQ_SAVE_UNDO, &undo);
        }
    }
    char statement[96];
    // The target model comes first: RGB to HSV in place is written VtCmTransform(CM_HSV, CM_RGB,
    // 0). It is recorded before the conversion runs, so a conversion that then fails or is
    // cancelled is recorded too.
    std::snprintf(statement, sizeof statement, "VtCmTransform(%s, %s, %d)", modelConstant(to), modelConstant(from),
        newImage ? 1 : 0);
    pfx::Record(host.main, statement);

    const int d = depthCode(typeOf(target));
    LONG answer = 0;
    for (LONG k = 0; k < count && answer == 0; ++k) {
        const CORAREA area = CorImgOpenFrameArea(target, COR_ACCESS_READWRITE, nullptr, targetFirst + k);
        if (!area) {
            answer = COR_ERR_NO_MEMORY;
            break;
        }
        void* progress = count == 1 ? report.record() : nullptr;
        int rc = 0;
        // Two models other than RGB go by way of RGB: HSI to HSV at 36 bits runs 101 to 100, then
        // 100 to 102. The second step runs only when the first returned 0.
        if (from != kRgb && to != kRgb) {
            rc = OpxOpConvertModel(area, from + d, d, progress);
            if (rc == 0)
                rc = OpxOpConvertModel(area, d, to + d, progress);
        } else
            rc = OpxOpConvertModel(area, from + d, to + d, progress);
        CorImgAreaInfo(area, COR_CTL_AREA_SET_CHANGED, 1, 0, nullptr);
        CorImgCloseArea(area);
        if (rc < 0)
            answer = rc;
        else if (count > 1 && report.cancelled(int(k + 1)))
            answer = kCancelled;
    }
    report.end();
    if (answer < 0)
        sayFailure(host, "VtCmTransform", answer);
    // Set even after a failure: an in-place transform leaves the frames it has already converted,
    // and the undo step taken earlier holds their old pixels.
    CorImgControl(target, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    if (newImage) {
        if (answer < 0) {
            CorImgFree(target);
            return answer == COR_ERR_NO_MEMORY ? kNoMemory : answer;
        }
        HWND result = openWindow(host, target, "");
        return result ? DocIdOf(host.main, result) : -1;
    }
    // The window is redrawn before the failure is answered, so that it shows whatever was
    // converted.
    pfx::Request(host.main, REQ_REDRAW_WINDOW, reinterpret_cast<LPARAM>(window));
    if (answer < 0)
        return answer == COR_ERR_NO_MEMORY ? kNoMemory : answer;
    return DocIdOf(host.main, window);
}

} // namespace vtcolr
