// ApplyFilter: one filter on the active image, its area of interest, or
// frame by frame on its working frame range, with undo, the new images of
// the filters that make one, the recorded statement and the redraw.
//
// A range is all or nothing: before its first frame is filtered the frames
// of the range are copied (the rectangle of the area of interest, or the
// whole frames), and when a frame fails or its area cannot be opened the
// copy is written back, so the image is as it was before the Apply.  When
// the range succeeds the same copy becomes the undo state of the range, so
// the undo costs no second copy.
#include "tool.h"
#include "kspfx/export.h"
#include "kspfx/host.h"
#include "engine.h"
#include "rangecopy.h"

#include "corcnv.h"
#include "opxaoi.h"
#include "vtproto/apprequest.h"
#include "vtutil/imageprops.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <vector>

PFX_EXPORT(FltEngineTestHook*, FltEngineTestHookForTest, (), (), nullptr)
{
    return &flt::Tool().engineHook;
}

namespace flt {

namespace {

constexpr size_t kProgressTextMax = 80;
constexpr size_t kUndoCaptionMax = 31;
constexpr int kProgressFrameLimit = 32000;
constexpr int kNoArea = -8; // the frame's area could not be opened

bool makesNewImage(int id)
{
    return id == kExtractBkgnd || id == kReduce || id == kDistance;
}

// At most `max` bytes of a text, never half a UTF-8 character.
std::string cutText(std::string text, size_t max)
{
    if (text.size() <= max)
        return text;
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    text.resize(n);
    return text;
}

// The undo entry's text: the filter's radio button on the page, else the
// tool's own word.
std::string undoCaption(HWND page, int id)
{
    if (HWND button = page ? GetDlgItem(page, id) : nullptr) {
        char text[kUndoCaptionMax + 1] = {};
        GetWindowText(button, text, sizeof text);
        if (text[0])
            return cutText(text, kUndoCaptionMax);
    }
    return Text(10403);
}

bool intensityRange(CORIMG image, double range[2])
{
    return ImageType(image) == IMC_FLOAT && CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range) == 0;
}

void freeImage(CORIMG& image)
{
    if (image >= 0)
        CorImgFree(image);
    image = -1;
}

// One application of a filter, steps in the order the engine takes them.
class FilterRun {
public:
    FilterRun(HWND page, const FilterParams& params, ProgressCallback callback, FilterToolState& state)
        : m_page(page)
        , m_params(params)
        , m_callback(callback)
        , m_state(state)
        , m_app(state.app)
    {
    }
    ~FilterRun() { freeImage(m_accumulated); }
    FilterRun(const FilterRun&) = delete;
    FilterRun& operator=(const FilterRun&) = delete;

    void run();

private:
    bool prepare();
    void readFrameRange();
    bool copyRange();
    void beginProgress();
    void endProgress();
    bool filterFrame(int index);
    void saveAreaUndo(const RECT& rect);
    void markUndo();
    void takeNewImage(CORIMG result, int frame, int index);
    bool showImage(CORIMG& image);
    void finishRange();
    void invalidate();

    HWND m_page;
    FilterParams m_params;
    ProgressCallback m_callback;
    FilterToolState& m_state;
    HWND m_app;

    HWND m_window = nullptr;
    CORIMG m_image = -1;
    bool m_floating = false;
    double m_rangeBefore[2] = {0, 0};
    const FilterInfo* m_info = nullptr;
    bool m_newImage = false;
    std::string m_progressText;
    std::string m_extra;

    bool m_sequence = false;
    int m_first = 0;
    int m_count = 1;
    int m_divisor = 1;
    bool m_progressBegun = false;

    RangeCopy m_rangeCopy;
    CORIMG m_accumulated = -1;

    RECT m_lastRect {};
    bool m_haveRect = false;
    bool m_cancelled = false;
    bool m_changed = false;
};

bool FilterRun::prepare()
{
    m_state.lastResult = 0;
    m_window = ActiveWindow(m_app);
    m_image = WindowImage(m_app, m_window);
    if (!m_window || m_image < 0)
        return false;
    m_floating = intensityRange(m_image, m_rangeBefore);
    pfx::Request(m_app, REQ_GET_AOI, 0);
    m_params.operationCopy = m_params.shape;
    m_progressText = cutText(FilterProgressText(m_params, m_state), kProgressTextMax);
    m_info = FindFilter(m_params.filterId);
    m_newImage = makesNewImage(m_params.filterId);
    readFrameRange();
    return true;
}

// The working range, held within the image's frames; with the range off
// the current frame alone.
void FilterRun::readFrameRange()
{
    const LONG frames = FrameCount(m_image);
    COR_FRAME_RANGE range {};
    m_sequence = CorImgControl(m_image, COR_CTL_FRAME_RANGE, 0, 0, &range) == 0 && range.on && frames > 0;
    if (m_sequence) {
        m_first = static_cast<int>(std::clamp<LONG>(range.first, 0, frames - 1));
        m_count = static_cast<int>(std::clamp<LONG>(range.count, 1, frames - m_first));
        m_divisor = m_count >= kProgressFrameLimit ? m_count / kProgressFrameLimit + 1 : 1;
    } else {
        LONG current = 0;
        CorImgControl(m_image, COR_CTL_CURRENT_FRAME, 0, 0, &current);
        m_first = static_cast<int>(current);
        m_count = 1;
    }
}

// The frames of the range as they are now, over the bounds of the area of
// interest when the image has one.
bool FilterRun::copyRange()
{
    if (const int error = m_rangeCopy.take(m_image, m_first, m_count); error != 0) {
        m_state.lastResult = error;
        return false;
    }
    return true;
}

void FilterRun::beginProgress()
{
    if (!m_sequence || !m_callback)
        return;
    m_callback(PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(m_progressText.c_str()));
    m_callback(PROGRESS_RANGE, 0, m_count / m_divisor, 0);
    m_progressBegun = true;
}

void FilterRun::endProgress()
{
    if (m_progressBegun)
        m_callback(PROGRESS_END, 0, 0, 0);
    m_progressBegun = false;
}

// The tool's undo mark on the image, and the sheet's Undo button; only when
// the main program keeps undo states at all.
void FilterRun::markUndo()
{
    const LONG one = 1;
    CorImgSetLocalData(m_image, &one, sizeof one, kUndoTag, -1);
    UpdateUndoButton(m_state);
}

void FilterRun::saveAreaUndo(const RECT& rect)
{
    const std::string caption = undoCaption(m_page, m_params.filterId);
    SaveUndoRequest record {caption.c_str(), rect, nullptr};
    pfx::Request(m_app, REQ_SAVE_UNDO, reinterpret_cast<LPARAM>(&record));
    // The request answers 0 whether or not it kept anything.
    if (pfx::Request(m_app, REQ_UNDO_ENABLED, 0))
        markUndo();
}

// Returns false when the frame's area could not be opened.
bool FilterRun::filterFrame(int index)
{
    const int frame = m_first + index;
    const bool fail = Tool().engineHook.failFrame == frame;
    ++Tool().engineHook.areaOpenings;
    ScopedArea area(fail && Tool().engineHook.failCode > 0 ? nullptr
            : m_sequence ? OpxAoiOpenFrameArea(m_image, COR_ACCESS_READWRITE, nullptr, frame)
                         : OpxAoiOpenArea(m_image, COR_ACCESS_READWRITE, nullptr));
    if (!area.get())
        return false;
    CorImgAreaInfo(area.get(), COR_CTL_AREA_RECT, 0, 0, &m_lastRect);
    m_haveRect = true;
    const bool areaUndo = !m_sequence && !m_newImage;
    if (areaUndo)
        saveAreaUndo(m_lastRect);

    const OPXPROGRESS record {m_callback, m_progressText.c_str()};
    RunOptions options;
    options.page = m_page;
    options.callback = m_callback;
    std::string extra;
    options.extra = &extra;
    CORIMG result = -1;
    int rc = Tool().engineHook.operation ? Tool().engineHook.operation(m_params.filterId, area.get(), &result)
                                         : RunFilterOperation(area.get(), m_params, m_state,
                                             !m_sequence && m_callback ? &record : nullptr, &result, options);
    ++Tool().engineHook.operations;
    if (fail && Tool().engineHook.failCode < 0)
        rc = Tool().engineHook.failCode;
    m_state.lastResult = rc;
    if (!extra.empty())
        m_extra = extra;
    area.close();
    if (areaUndo)
        pfx::Request(m_app, REQ_DISCARD_UNDO, 0);

    if (!m_newImage) {
        m_changed = true;
    } else if (rc != 0) {
        freeImage(result);
    } else if (result < 0) {
        m_state.lastResult = -5;
    } else {
        takeNewImage(result, frame, index);
    }
    return true;
}

// The new image of one frame: shown at once with the range off, else
// gathered frame by frame into one image shown after the range.
void FilterRun::takeNewImage(CORIMG result, int frame, int index)
{
    if (!m_sequence || m_accumulated < 0) {
        KsCopyImageProperties(result, m_image, TRUE);
        KsCopyFrameProperties(result, 0, m_image, frame);
        if (m_sequence)
            m_accumulated = result;
        else if (!showImage(result))
            m_state.lastResult = -5;
        return;
    }
    const int rc = CorImgCopyFrames(m_accumulated, result, 0, 1, -1);
    CorImgFree(result);
    if (rc != 0) {
        m_state.lastResult = rc;
        return;
    }
    KsCopyFrameProperties(m_accumulated, index, m_image, frame);
}

// A window for a new image; the image is freed when none opens.
bool FilterRun::showImage(CORIMG& image)
{
    OpenWindowRequest request {image, nullptr, 0};
    if (pfx::Request(m_app, REQ_OPEN_WINDOW_NAMED, reinterpret_cast<LPARAM>(&request)) != 0) {
        image = -1; // the window owns it now
        return true;
    }
    freeImage(image);
    return false;
}

// The end of a range: its undo state or, when a frame failed, the frames
// as they were; the gathered new image shown or dropped.
void FilterRun::finishRange()
{
    if (m_newImage) {
        if (m_state.lastResult == 0 && !m_cancelled && m_accumulated >= 0 && !showImage(m_accumulated))
            m_state.lastResult = -5;
        freeImage(m_accumulated);
        return;
    }
    if (m_state.lastResult != 0) {
        m_rangeCopy.restore();
        m_rangeCopy.release();
        m_changed = false;
        return;
    }
    const std::string text = Text(10403);
    if (m_rangeCopy.handOver(m_app, nullptr, text.c_str()))
        markUndo();
}

// The filtered rectangle in window coordinates; the whole window when a
// floating-point image's intensity range moved.
void FilterRun::invalidate()
{
    if (!m_info || !m_haveRect)
        return;
    POINT imagePoints[2] = {{m_lastRect.left, m_lastRect.top}, {m_lastRect.right + 1, m_lastRect.bottom + 1}};
    POINT windowPoints[2] = {};
    PointListRequest request {m_window, imagePoints, windowPoints, 2};
    pfx::Request(m_app, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&request));
    double after[2] = {0, 0};
    if (m_floating && intensityRange(m_image, after)
        && (after[0] != m_rangeBefore[0] || after[1] != m_rangeBefore[1])) {
        InvalidateRect(m_window, nullptr, FALSE);
        return;
    }
    const RECT rect {windowPoints[0].x, windowPoints[0].y, windowPoints[1].x, windowPoints[1].y};
    InvalidateRect(m_window, &rect, FALSE);
}

void FilterRun::run()
{
    // An id that names no filter changes nothing: no undo state of its own
    // pushes an older one out, nothing is recorded or redrawn.
    if (!prepare() || !m_info)
        return;
    if (m_sequence && !m_newImage && !copyRange())
        return;
    m_state.lastFrame = m_sequence ? -1 : m_first;
    beginProgress();
    for (int index = 0; index < m_count && m_state.lastResult == 0; ++index) {
        if (m_progressBegun && m_callback(PROGRESS_STEP, index / m_divisor, 0, 0) != 0) {
            m_cancelled = true;
            break;
        }
        if (!filterFrame(index)) {
            // Nothing of this application stays: no statement, no redraw.
            m_rangeCopy.restore();
            endProgress();
            m_state.lastResult = kNoArea;
            return;
        }
    }
    if (m_sequence)
        finishRange();
    if (m_changed)
        CorImgControl(m_image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    if (m_state.lastResult == 0)
        RecordFilterStatement(m_params, m_app, m_extra.empty() ? nullptr : m_extra.c_str(), m_state);
    invalidate();
    endProgress();
    pfx::Request(m_app, REQ_REDRAW_WINDOW, 0);
}

} // namespace

void ApplyFilter(HWND page, const FilterParams& params, ProgressCallback callback, FilterToolState& state)
{
    try {
        FilterRun(page, params, callback, state).run();
    } catch (...) {
        // Only the engine's own buffers allocate here.
        state.lastResult = COR_ERR_NO_MEMORY;
    }
}

} // namespace flt
