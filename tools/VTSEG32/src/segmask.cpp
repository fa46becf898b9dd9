// Masks made from the classes: the grey passes (8-bit, 16-bit, floating
// point), the colour histogram pass and the painted colour copy of a grey
// image.  Every pass walks the frames, the rows and the covered runs of
// the area of interest on each row, with the row kernel of its pixel type
// chosen once.  A pass that writes into the image keeps an undo state of
// its own beside the program's: when an area or memory fails part way the
// pixels written go back and the pass answers kNoMemory.
#include "segmask.h"

#include "kspfx/export.h"
#include "corcnv.h"
#include "opxaoi.h"
#include "cubecells.h"
#include "segcube.h"
#include "segmodel.h"
#include "segpreview.h"
#include "segrows.h"
#include "segtags.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace {

// Test hook: the area openings of a pass's frame loop after which an
// opening fails (-1: none fails).
struct SegMaskTestHook {
    // The limit is tested before each opening: 0 fails the first one, 2 lets two through and fails
    // the third.
    int failAreaAfter;
    // Counts only while the limit is 0 or more. CreateSegMask sets it back to 0, so the limit
    // applies to each of its calls afresh.
    int opened;
};
SegMaskTestHook g_hook {-1, 0};

} // namespace

// The test's handle on the hook: the opening count after which one fails.
PFX_EXPORT(int*, SegMaskFailAreaAfterForTest, (), (), nullptr)
{
    // The test gets the field's address and writes the limit itself; it has to put -1 back, or
    // later passes go on failing.
    return &g_hook.failAreaAfter;
}

namespace seg {
namespace {

// The texts under which the passes save their undo step with the program.
const char* const kTextColourMask = "ｶﾗｰﾏｽｸ";
const char* const kTextGreyMask = "ｸﾞﾚｲﾏｽｸ";

struct Frames {
    int first = 0;
    int count = 1;
    bool range = false; // the frame range is on
};

// Gives the frame range when it is on and not empty, else the current frame as a range of one. The
// passes loop over count either way.
Frames FramesOf(CORIMG image)
{
    Frames f;
    COR_FRAME_RANGE r {};
    if (CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &r) == 0 && r.on && r.count > 0) {
        f.first = int(r.first);
        f.count = int(r.count);
        f.range = true;
        return f;
    }
    // Set beforehand so that frame 0 is used if the call fails without writing a value.
    LONG current = 0;
    CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &current);
    f.first = int(current);
    return f;
}

// The frame loops open their areas through here so that the test hook can fail any of them.
// `shaped` opens the area with the image's area of interest; masks and copies are opened plain.
CORAREA OpenPassArea(CORIMG image, int access, const RECT* rect, int frame, bool shaped)
{
    if (g_hook.failAreaAfter >= 0 && g_hook.opened++ >= g_hook.failAreaAfter)
        return nullptr;
    return shaped ? OpxAoiOpenFrameArea(image, access, rect, frame) : CorImgOpenFrameArea(image, access, rect, frame);
}

// The covered runs of one area row as [first, end) in area columns.
class Runs {
public:
    // Reads the rectangle and the shape once for the area. The object keeps no hold on the area,
    // which must stay open as long as its runs are used.
    explicit Runs(CORAREA area)
        : m_shape(OpxAoiGetAreaShape(area))
    {
        RECT r {};
        CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &r);
        m_left = int(r.left);
        m_top = int(r.top);
        // Right and bottom belong to the rectangle, hence the + 1: columns 10 to 19 make a width
        // of 10.
        width = int(r.right - r.left + 1);
        height = int(r.bottom - r.top + 1);
        rect = r;
        // Room for the longest possible list of runs, allocated once and used again for each row.
        if (m_shape)
            m_runs.resize(AOI_MAX_ROW_RUNS);
    }
    // Calls f(first, end) for each covered stretch of row y. An area without a shape is one run
    // over the full width; a row the shape does not cover gives no call.
    template<typename F> void each(int y, F&& f)
    {
        if (!m_shape) {
            f(0, width);
            return;
        }
        // The shape counts rows and columns in the image, so the area's top is added here and its
        // left edge taken off below.
        const LONG n = OpxAoiGetRowRuns(m_shape, m_runs.data(), m_top + y);
        if (n < 0)
            return;
        // The low 16 bits of the answer are the number of runs.
        for (int i = 0; i < int(n & 0xFFFF); ++i) {
            // The last column is part of the run, while `end` is one past it: with the left edge
            // at 10, a run from 12 to 15 becomes [2, 6). Clamping to the area keeps the row
            // kernels inside the row.
            const int first = std::max(int(m_runs[size_t(i)].first) - m_left, 0);
            const int end = std::min(int(m_runs[size_t(i)].last) - m_left + 1, width);
            if (first < end)
                f(first, end);
        }
    }
    int width = 0, height = 0;
    RECT rect {};

private:
    AOISHAPE m_shape;
    int m_left = 0, m_top = 0;
    std::vector<OPXAOI_RUN> m_runs;
};

// Closes its area at the end of the scope, so the frame loops can return from the middle of a
// frame. It must not be copied: both copies would close the same area.
struct AreaGuard {
    CORAREA area = nullptr;
    ~AreaGuard() { close(); }
    void close()
    {
        if (area)
            OpxAoiCloseArea(area);
        // Cleared so that the destructor after an explicit close does nothing.
        area = nullptr;
    }
};

// The bounding rectangle of the image's area of interest (the whole image without one).
RECT AoiRect(CORIMG image)
{
    RECT r {};
    CorImgControl(image, COR_CTL_RECT, 0, 0, &r);
    if (AOISHAPE shape = OpxAoiGetImageAoi(image)) {
        RECT b {};
        if (OpxAoiGetInfo(shape, AOI_INFO_BOUNDS, 0, 0, &b) == AOI_OK) {
            // The shape's bounds are cut to the image's rectangle, since a shape may reach beyond
            // the image.
            r.left = std::max(r.left, b.left);
            r.top = std::max(r.top, b.top);
            r.right = std::min(r.right, b.right);
            r.bottom = std::min(r.bottom, b.bottom);
        }
    }
    return r;
}

// The undo of a pass that writes into the image: the program's (requests
// 3 or 1010, closed by 4) and the pass's own state, restored on failure.
class PassUndo {
public:
    // Must be built before the first pixel is written, as both undo states are taken here, over
    // the bounding rectangle of the area of interest.
    PassUndo(CORIMG image, const Frames& frames, const char* text)
        : m_image(image)
        , m_frames(frames)
    {
        m_rect = AoiRect(image);
        // Several frames go to the program as one request with the first frame and the count; a
        // single frame uses the plain request, which close() has to end.
        if (frames.count > 1) {
            FrameUndoRequest request {nullptr, FRAME_UNDO_CHANGED, text, -1, frames.first, frames.count, &m_rect};
            pfx::Request(MainWindow(), REQ_SAVE_UNDO_KIND, reinterpret_cast<LPARAM>(&request));
        } else {
            SaveUndoRequest request {text, m_rect, nullptr};
            pfx::Request(MainWindow(), REQ_SAVE_UNDO, reinterpret_cast<LPARAM>(&request));
        }
        // The pass's own copy of the same pixels. A negative handle means that none was kept, and
        // restore() then does nothing.
        m_state = CorImgUndoSave(image, &m_rect, frames.count > 1 ? 1 : 0);
    }
    // Frees only the pass's own state; the program's undo step is left for the user.
    ~PassUndo()
    {
        if (m_state >= 0)
            CorImgUndoFree(m_image, m_state);
    }
    bool kept() const { return m_state >= 0; }
    // The pixels as they were before the pass.
    void restore()
    {
        if (m_state >= 0) {
            RECT changed {};
            CorImgUndoRestore(m_state, &changed);
        }
    }
    // Closes the program's operation (one frame).
    void close() const
    {
        // Only the request for one frame is closed, so with several frames this does nothing.
        if (m_frames.count <= 1)
            pfx::Request(MainWindow(), REQ_DISCARD_UNDO, 0);
    }

private:
    CORIMG m_image;
    Frames m_frames;
    RECT m_rect {};
    LONG m_state = -1;
};

void MarkModified(CORIMG image)
{
    CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
}

// Null when no window was opened. The image then still belongs to the caller, who has to free it.
HWND OpenWindowFor(CORIMG image)
{
    OpenWindowRequest open {image, nullptr, 0};
    return reinterpret_cast<HWND>(pfx::Request(MainWindow(), REQ_OPEN_WINDOW_NAMED, reinterpret_cast<LPARAM>(&open)));
}

// A new image of `type` from the image's area of interest: the frames of
// the range when it holds more than one, else the current frame.
CORIMG CopyOfAoi(CORIMG image, int type, const Frames& frames, bool byRange)
{
    CORAREA area = OpxAoiOpenArea(image, COR_ACCESS_READ, nullptr);
    if (!area)
        return -1;
    // The range is converted only when the caller wants it and it holds more than one frame. The
    // copy's frames count from 0, so the passes write to frame i and not to the image's own frame
    // number.
    const CORIMG copy = byRange && frames.range && frames.count > 1
        ? CorCnvToTypeEx(area, type, frames.first, frames.count, nullptr)
        : CorCnvToType(area, type, nullptr);
    OpxAoiCloseArea(area);
    return copy;
}

// The class table after an in-place mask: one class over the upper half
// of the levels, not defined.
void ResetAfterInPlace(CSegProp& prop, int channels)
{
    CSegClass& c = prop.classes[0];
    // With 256 levels the class covers levels 128 to 255, the half in which the white pixels of
    // the new mask lie. The old bounds would no longer fit the changed image.
    const float low = float(LevelToValue(prop, unsigned(prop.levels / 2)));
    const float high = float(LevelToValue(prop, unsigned(std::max(prop.levels - 1, 0))));
    for (int ch = 0; ch < channels; ++ch) {
        c.low[ch] = low;
        c.high[ch] = high;
        // The saved bounds get the same values, so that they do not bring back those from before
        // the mask.
        prop.savedLow[ch] = low;
        prop.savedHigh[ch] = high;
    }
    c.defined = 0;
    prop.savedDefined = 0;
    prop.classCount = 1;
    prop.currentClass = 0;
}

// ---- The grey passes ----

template<typename In, typename Out>
bool GreyFrames(
    CSegProp& prop, const GreyClasses& classes, const Frames& frames, CORIMG output, bool newMask, Out white, Out black)
{
    const CORIMG image = prop.image;
    for (int i = 0; i < frames.count; ++i) {
        const int frame = frames.first + i;
        AreaGuard in, out;
        // For a mask in place this one area is both read and written, and src and dst below are
        // the same row.
        in.area = OpenPassArea(image, newMask ? COR_ACCESS_READ : COR_ACCESS_READWRITE, nullptr, frame, true);
        if (!in.area)
            return false;
        if (newMask) {
            // The mask has the size of the area of interest, so its row y and column x match those
            // of the input area without an offset.
            out.area = OpenPassArea(output, COR_ACCESS_READWRITE, nullptr, frames.range ? i : 0, false);
            if (!out.area)
                return false;
        }
        Runs runs(in.area);
        for (int y = 0; y < runs.height; ++y) {
            const auto* src = static_cast<const In*>(CorImgGetRowPtr(in.area, y));
            auto* dst = static_cast<Out*>(CorImgGetRowPtr(newMask ? out.area : in.area, y));
            if (!src || !dst)
                return false;
            runs.each(
                y, [&](int first, int end) { GreyMaskRow<In, Out>(classes, src, dst, first, end, white, black); });
        }
    }
    return true;
}

// Answers 1 when done, 0 when a copy or its window could not be had and kNoMemory when a frame
// loop fails.
int GreyPass(CSegProp& prop, int colour)
{
    const CORIMG image = prop.image;
    const int type = prop.imageType;
    const Frames frames = FramesOf(image);
    if (colour) {
        const CORIMG copy = CopyOfAoi(image, IMC_RGB, frames, type != IMC_FLOAT);
        if (copy < 0)
            return kNoMemory;
        // Anything but 1 can leave the copy half painted, so it is thrown away.
        if (PaintGreyColour(prop, copy) != 1) {
            CorImgFree(copy);
            return 0;
        }
        if (!OpenWindowFor(copy)) {
            CorImgFree(copy);
            return 0;
        }
        MarkModified(copy);
        return 1;
    }
    const bool newMask = prop.maskType == SEG_MASK_NEW;
    const bool inPlace = prop.maskType == SEG_MASK_IN_PLACE;
    CORIMG output = -1;
    std::unique_ptr<PassUndo> undo;
    if (newMask) {
        // The converted image is only the ground: the pass overwrites the covered runs, and pixels
        // outside an irregular area keep their converted grey.
        output = CopyOfAoi(image, IMC_GRAY, frames, true);
        if (output < 0)
            return 0;
    } else {
        undo = std::make_unique<PassUndo>(image, frames, kTextGreyMask);
        output = image;
    }
    MarkModified(output);
    const int savedRange = prop.previewRange;
    // The mask takes in all classes, whatever the preview shows. The setting matters only while
    // the class table is built, so it is put back right after.
    prop.previewRange = SEG_RANGE_ALL;
    GreyClasses classes;
    BuildGreyClasses(prop, classes);
    prop.previewRange = savedRange;
    bool ok = true;
    // A new mask is 8-bit for every input type, so only the type read changes here and white stays
    // 255.
    if (newMask) {
        switch (type) {
        case IMC_GRAY12:
        case IMC_GRAY16:
            ok = GreyFrames<uint16_t, uint8_t>(prop, classes, frames, output, true, 255, 0);
            break;
        case IMC_FLOAT:
            ok = GreyFrames<float, uint8_t>(prop, classes, frames, output, true, 255, 0);
            break;
        default:
            ok = GreyFrames<uint8_t, uint8_t>(prop, classes, frames, output, true, 255, 0);
            break;
        }
    } else if (inPlace) {
        // In place the pixel type stays, and white is the top value of the image's depth.
        switch (type) {
        case IMC_GRAY12:
            ok = GreyFrames<uint16_t, uint16_t>(prop, classes, frames, -1, false, 4095, 0);
            break;
        case IMC_GRAY16:
            ok = GreyFrames<uint16_t, uint16_t>(prop, classes, frames, -1, false, 65535, 0);
            break;
        case IMC_FLOAT: {
            // Floating-point pixels have no fixed top value: white and black are the ends of the
            // image's intensity range, with 0 to 1 set in case the call writes nothing.
            double range[2] = {0.0, 1.0};
            CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range);
            ok = GreyFrames<float, float>(prop, classes, frames, -1, false, float(range[1]), float(range[0]));
            break;
        }
        default:
            ok = GreyFrames<uint8_t, uint8_t>(prop, classes, frames, -1, false, 255, 0);
            break;
        }
    }
    if (!ok) {
        if (newMask) {
            CorImgFree(output);
        } else {
            // The pixels go back first, then the program's operation is closed and the window
            // redrawn, so that the screen shows the restored image.
            undo->restore();
            undo->close();
            pfx::Request(MainWindow(), REQ_REDRAW_WINDOW, 0);
        }
        return kNoMemory;
    }
    if (newMask) {
        if (!OpenWindowFor(output)) {
            CorImgFree(output);
            return 0;
        }
        return 1;
    }
    // Reached only after a full pass over the image: the undo step is closed before the class
    // table is reset to match the new pixels.
    undo->close();
    ResetAfterInPlace(prop, 1);
    SetDisplayPalette(nullptr, image);
    pfx::Request(MainWindow(), REQ_REDRAW_WINDOW, 0);
    return 1;
}

// ---- The colour histogram pass ----

struct ColourTarget {
    // Brings a channel down to 8 bits: 4095 >> 4 and 65535 >> 8 are both 255.
    int shift; // to 8 bits
    uint16_t white;
    // The way back up, 1 << shift: 16 for 12 bits and 256 for 16.
    unsigned colourScale;
};

ColourTarget ColourTargetOf(int type)
{
    if (type == IMC_RGB36)
        return {4, 4095, 16};
    if (type == IMC_RGB48)
        return {8, 65535, 256};
    return {0, 255, 1};
}

// Classifies from one area and writes to another: the classes are read from the HSI copy or the
// image, the result goes to the copy or back into the image. False when an area or a row cannot be
// had.
template<typename T>
bool ColourFrames(CSegProp& prop, const ColourClasses& classes, const Frames& frames, CORIMG source, CORIMG copy,
    bool toCopy, int colour, int mode)
{
    const CORIMG image = prop.image;
    const ColourTarget target = ColourTargetOf(prop.imageType);
    const Paint<T> paint = PaintOfMode<T>(prop, mode, T(target.white), T(0), target.colourScale);
    // A source other than the image itself can only be the HSI copy.
    const bool hsi = source != image;
    for (int i = 0; i < frames.count; ++i) {
        const int frame = frames.first + i;
        AreaGuard in, cls, out;
        in.area = OpenPassArea(image, toCopy ? COR_ACCESS_READ : COR_ACCESS_READWRITE, nullptr, frame, true);
        if (!in.area)
            return false;
        Runs runs(in.area);
        if (hsi) {
            // The HSI copy holds one frame; it is read over the same rectangle.
            cls.area = OpenPassArea(source, COR_ACCESS_READ, &runs.rect, 0, false);
            if (!cls.area)
                return false;
        }
        if (toCopy) {
            out.area = OpenPassArea(copy, COR_ACCESS_READWRITE, nullptr, frames.range ? i : 0, false);
            if (!out.area)
                return false;
        }
        // The HSI area was opened over the input's rectangle, so row y and the runs found on the
        // image fit both.
        CORAREA read = hsi ? cls.area : in.area;
        CORAREA write = toCopy ? out.area : in.area;
        for (int y = 0; y < runs.height; ++y) {
            const auto* src = static_cast<const T*>(CorImgGetRowPtr(read, y));
            auto* dst = static_cast<T*>(CorImgGetRowPtr(write, y));
            if (!src || !dst)
                return false;
            runs.each(y, [&](int first, int end) {
                if (colour)
                    ColourPaintRow<T, T>(classes, src, target.shift, dst, first, end, paint);
                else
                    ColourMaskRow<T, T>(classes, src, target.shift, dst, first, end, T(target.white), T(0));
            });
        }
    }
    return true;
}

int ColourHistogramPass(CSegProp& prop, int colour, CORIMG copy)
{
    const CORIMG image = prop.image;
    const bool hsi = prop.colorModel == SEG_MODEL_HSI;
    const CORIMG source = hsi ? HsiImageOf(prop) : image;
    if (source < 0)
        return kNoMemory;
    const int savedClass = prop.currentClass, savedMode = prop.previewMode, savedRange = prop.previewRange;
    if (!colour)
        prop.previewRange = SEG_RANGE_ALL;
    ColourClasses classes;
    const bool prepared = BuildColourClasses(prop, classes);
    // Read after the class table is built and before the record's settings go back, so the
    // painting uses the mode that BuildColourClasses leaves without the record keeping it.
    const int mode = prop.previewMode;
    prop.previewRange = savedRange;
    prop.currentClass = savedClass;
    prop.previewMode = savedMode;
    const bool toCopy = copy >= 0;
    if (!prepared) {
        // No class counts: every pixel is unselected.
        classes.inUse = 0;
    }
    const Frames frames = FramesOf(image);
    std::unique_ptr<PassUndo> undo;
    // Painting gets a copy from CreateSegMask, so only a black and white mask in place needs the
    // undo.
    if (!toCopy && !colour)
        undo = std::make_unique<PassUndo>(image, frames, kTextColourMask);
    bool ok;
    if (prop.imageType == IMC_RGB)
        ok = ColourFrames<uint8_t>(prop, classes, frames, source, copy, toCopy, colour, mode);
    else
        ok = ColourFrames<uint16_t>(prop, classes, frames, source, copy, toCopy, colour, mode);
    if (!ok) {
        if (undo) {
            undo->restore();
            undo->close();
        }
        if (toCopy)
            CorImgFree(copy);
        pfx::Request(MainWindow(), REQ_REDRAW_WINDOW, 0);
        return kNoMemory;
    }
    if (toCopy) {
        if (!OpenWindowFor(copy)) {
            CorImgFree(copy);
            return 0;
        }
        MarkModified(copy);
    } else {
        if (undo)
            undo->close();
        DropActiveMask(image);
        // Runs from the last class down, so deleting one does not move those still to come. Class
        // 0 stays for ResetAfterInPlace.
        for (int k = prop.classCount - 1; k >= 1; --k)
            DeleteClass(prop, k);
        ResetAfterInPlace(prop, 3);
        MarkModified(image);
    }
    pfx::Request(MainWindow(), REQ_REDRAW_WINDOW, 0);
    if (hsi)
        DropActiveMask(image);
    return 1;
}

} // namespace

// Paints into a 24-bit image the caller owns: 1 when done, 0 for another image type or when an
// area or row cannot be had. The record's own preview range and mode apply, unlike in the mask
// passes.
int PaintGreyColour(CSegProp& prop, CORIMG copy)
{
    if (!IsColourType(TypeOf(copy)) || TypeOf(copy) != IMC_RGB)
        return 0;
    const CORIMG image = prop.image;
    const Frames frames = prop.imageType == IMC_FLOAT ? Frames {FramesOf(image).first, 1, false} : FramesOf(image);
    GreyClasses classes;
    BuildGreyClasses(prop, classes);
    const Paint<uint8_t> paint = PaintOfMode<uint8_t>(prop, prop.previewMode, 255, 0, 1);
    for (int i = 0; i < frames.count; ++i) {
        const int frame = frames.first + i;
        AreaGuard in, out;
        in.area = OpenPassArea(image, COR_ACCESS_READ, nullptr, frame, true);
        // The copy is opened only once the input is, and the guards close whichever of the two was
        // opened.
        out.area = in.area ? OpenPassArea(copy, COR_ACCESS_READWRITE, nullptr, frames.range ? i : 0, false) : nullptr;
        if (!in.area || !out.area)
            return 0;
        Runs runs(in.area);
        for (int y = 0; y < runs.height; ++y) {
            const void* src = CorImgGetRowPtr(in.area, y);
            auto* dst = static_cast<uint8_t*>(CorImgGetRowPtr(out.area, y));
            if (!src || !dst)
                return 0;
            runs.each(y, [&](int first, int end) {
                // Only the type of the source pixels differs here; the output is 24-bit in each
                // case.
                switch (prop.imageType) {
                case IMC_GRAY12:
                case IMC_GRAY16:
                    GreyPaintRow(classes, static_cast<const uint16_t*>(src), dst, first, end, paint);
                    break;
                case IMC_FLOAT:
                    GreyPaintRow(classes, static_cast<const float*>(src), dst, first, end, paint);
                    break;
                default:
                    GreyPaintRow(classes, static_cast<const uint8_t*>(src), dst, first, end, paint);
                    break;
                }
            });
        }
    }
    return 1;
}

// The entry to all passes: grey images go to GreyPass, colour images by the open page to the cube
// or the histogram pass. Success is 1 from GreyPass and ColourHistogramPass but 0 from
// CubeMaskPass, so the answer has to be read by page.
int CreateSegMask(CSegProp& prop, int mode, int /*classArgument*/, int colour)
{
    pfx::Request(MainWindow(), REQ_GET_AOI, 0);
    g_hook.opened = 0;
    if (prop.image < 0)
        return 0;
    switch (prop.imageType) {
    case IMC_GRAY:
    case IMC_PALETTE:
    case IMC_GRAY12:
    case IMC_GRAY16:
    case IMC_FLOAT:
        return GreyPass(prop, colour);
    case IMC_RGB:
    case IMC_RGB36:
    case IMC_RGB48: {
        CORIMG copy = -1;
        // A negative copy tells the colour passes to write into the image itself. Painting gets a
        // copy even when the mask type is in place.
        if (prop.maskType == SEG_MASK_NEW || colour) {
            copy = CopyOfAoi(prop.image, prop.imageType, FramesOf(prop.image), true);
            if (copy < 0)
                return kNoMemory;
        }
        if (prop.tabPage == SEG_PAGE_CUBE)
            return CubeMaskPass(prop, mode, colour, copy);
        return ColourHistogramPass(prop, colour, copy);
    }
    default:
        return 0;
    }
}

namespace {

// The colour cube pass's frames: the mask frame read, the image's area of
// interest (read and written in place) and the output copy's frame.
template<typename T>
bool CubeFrames(CSegProp& prop, const Frames& frames, CORIMG mask, CORIMG copy, int colour, int range)
{
    const CORIMG image = prop.image;
    const bool toCopy = copy >= 0;
    const T white = prop.imageType == IMC_RGB ? T(255) : T(65535);
    const unsigned scale = prop.imageType == IMC_RGB36 ? 16 : prop.imageType == IMC_RGB48 ? 256 : 1;
    const int bits = prop.imageType == IMC_RGB ? 8 : prop.imageType == IMC_RGB36 ? 12 : 16;
    const int d = tool().cubeDivisionCount;
    const int mode = prop.previewMode;
    const Paint<T> paint = PaintOfMode<T>(prop, mode, white, T(0), scale);
    uint16_t invert = 0;
    // One bit for each inverted class: classes 0 and 2 give 5.
    for (int k = 0; k < SEG_MAX_CLASSES; ++k)
        if (prop.classes[k].invert)
            invert = uint16_t(invert | (1u << k));
    // Kept within the table because it is used as a shift count and an index below.
    const int current = std::clamp(prop.currentClass, 0, SEG_MAX_CLASSES - 1);
    for (int i = 0; i < frames.count; ++i) {
        AreaGuard in, labels, out;
        in.area = OpenPassArea(image, toCopy ? COR_ACCESS_READ : COR_ACCESS_READWRITE, nullptr, frames.first + i, true);
        if (!in.area)
            return false;
        // The mask was made for just these frames, so its frames count from 0 while the image's
        // start at frames.first.
        labels.area = OpenPassArea(mask, COR_ACCESS_READ, nullptr, i, false);
        if (!labels.area)
            return false;
        if (toCopy) {
            out.area = OpenPassArea(copy, COR_ACCESS_READWRITE, nullptr, frames.range ? i : 0, false);
            if (!out.area)
                return false;
        }
        Runs runs(in.area);
        const int left = int(runs.rect.left), top = int(runs.rect.top);
        for (int y = 0; y < runs.height; ++y) {
            const auto* src = static_cast<const T*>(CorImgGetRowPtr(in.area, y));
            // The mask covers the whole image but the other rows only the area, so the area's
            // corner is added: with the left edge at 40, column 3 reads mask column 43.
            const auto* selected = static_cast<const uint8_t*>(CorImgGetRowPtr(labels.area, top + y));
            auto* dst = static_cast<T*>(CorImgGetRowPtr(toCopy ? out.area : in.area, y));
            if (!src || !selected || !dst)
                return false;
            runs.each(y, [&](int first, int end) {
                for (int x = first; x < end; ++x) {
                    T* o = dst + size_t(x) * 3;
                    const bool on = selected[left + x] != 0;
                    if (!colour) {
                        o[0] = o[1] = o[2] = on ? white : T(0);
                        continue;
                    }
                    if (!on) {
                        // Without this flag an unselected pixel keeps the colour the copy took
                        // from the image.
                        if (paint.writeUnselected) {
                            o[0] = paint.unselected[0];
                            o[1] = paint.unselected[1];
                            o[2] = paint.unselected[2];
                        }
                        continue;
                    }
                    int k = -1;
                    if (range == SEG_RANGE_CURRENT) {
                        k = (invert >> current) & 1 ? -1 : current;
                    } else if (prop.cube && d > 0) {
                        const T* p = src + size_t(x) * 3;
                        const uint16_t word = prop.cube[CubeCell(p[0], p[1], p[2], bits, d)];
                        // A bit is set where the class selects the pixel: its cell is picked and
                        // it is not inverted, or the reverse. Word 6 with invert 2 gives 4, so
                        // only class 2 selects it.
                        const uint16_t differs = uint16_t(word ^ invert);
                        // The highest class wins: 4 has 29 leading zeros, and 31 - 29 is class 2.
                        // Zero is tested first because __builtin_clz is undefined for it.
                        k = differs ? 31 - __builtin_clz(unsigned(differs)) : -1;
                    }
                    if (k >= 0 && paint.writeSelected[size_t(k)]) {
                        o[0] = paint.selected[size_t(k)][0];
                        o[1] = paint.selected[size_t(k)][1];
                        o[2] = paint.selected[size_t(k)][2];
                    }
                }
            });
        }
    }
    return true;
}

} // namespace

// Takes over `copy`: each path frees it or hands it to a window, so the caller must not touch it
// afterwards. 0 is the answer when done, but also when the mask image cannot be created.
int CubeMaskPass(CSegProp& prop, int mode, int colour, CORIMG copy)
{
    const auto freeCopy = [&] {
        if (copy >= 0)
            CorImgFree(copy);
    };
    if (prop.image < 0) {
        freeCopy();
        return -985;
    }
    const CORIMG image = prop.image;
    if (!IsColourType(TypeOf(image))) {
        freeCopy();
        return -987;
    }
    // In this mode the class mask is attached to the image as its active mask, and no pixel of the
    // image or the copy is written.
    const bool activeMask = mode == 101;
    RECT whole {};
    CorImgControl(image, COR_CTL_RECT, 0, 0, &whole);
    Frames frames = FramesOf(image);
    // An active mask is made for the current frame only, even with a frame range on.
    if (activeMask && frames.count > 1) {
        LONG current = 0;
        CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &current);
        frames = Frames {int(current), 1, false};
    }
    const CORIMG mask = CorImgCreateEx(
        int(whole.right - whole.left + 1), int(whole.bottom - whole.top + 1), frames.count, IMC_GRAY, 0);
    if (mask < 0) {
        freeCopy();
        return 0;
    }
    const int savedRange = prop.previewRange, savedClass = prop.currentClass;
    if (!colour)
        prop.previewRange = SEG_RANGE_ALL;
    // Comes after the line for all classes so that labels win when both apply.
    if (activeMask)
        prop.previewRange = SEG_RANGE_LABELS;
    // Kept before the record's setting is put back, since CubeFrames must know how the mask was
    // made.
    const int range = prop.previewRange;
    ApplyCube(prop, mask, activeMask || frames.count == 1);
    prop.previewRange = savedRange;
    prop.currentClass = savedClass;
    if (activeMask) {
        freeCopy();
        DropActiveMask(image);
        // The mask stays alive with the image here; on the other path it is freed once the frames
        // are written.
        AttachActiveMask(mask, image);
        return 0;
    }
    const bool toCopy = copy >= 0;
    std::unique_ptr<PassUndo> undo;
    if (prop.maskType != SEG_MASK_NEW && !colour)
        undo = std::make_unique<PassUndo>(image, frames, kTextColourMask);
    const bool ok = prop.imageType == IMC_RGB ? CubeFrames<uint8_t>(prop, frames, mask, copy, colour, range)
                                              : CubeFrames<uint16_t>(prop, frames, mask, copy, colour, range);
    // Freed before the result is looked at, so failure and success both release it.
    CorImgFree(mask);
    if (!ok) {
        if (undo) {
            // As in the other passes, the pixels go back before the operation is closed and the
            // window redrawn.
            undo->restore();
            undo->close();
        }
        freeCopy();
        pfx::Request(MainWindow(), REQ_REDRAW_WINDOW, 0);
        return kNoMemory;
    }
    if (toCopy) {
        if (!OpenWindowFor(copy)) {
            CorImgFree(copy);
            return kNoMemory;
        }
        MarkModified(copy);
    } else {
        MarkModified(image);
    }
    if (undo)
        undo->close();
    pfx::Request(MainWindow(), REQ_REDRAW_WINDOW, 0);
    return 0;
}

} // namespace seg
