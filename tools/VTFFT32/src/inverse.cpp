// The inverse transform of a spectrum into a new image or an image window,
// and the frequency-domain filters applied to a spectrum's data.
#include "fftimages.h"

#include "corimg_guards.h"
#include "opxaoi.h"
#include "opxfft.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace fft {

namespace {

// The Fourier data of frame `frame` of a spectrum: *owned when it was made
// here.  Negative on failure.
CORIMG frameData(const SpectrumRecord& record, CORIMG spectrum, const Frames& frames, int i, bool keepData, bool* owned)
{
    *owned = true;
    if (record.floatData) {
        const CORIMG magnitude = record.kind == kMagnitude ? spectrum : record.partner;
        const CORIMG phase = record.kind == kMagnitude ? record.partner : spectrum;
        if (frames.count == 1 && FrameCountOf(magnitude) == 1 && FrameCountOf(phase) == 1)
            return OpxFftMultiply(magnitude, phase);
        corimg::ImageOwner m(CopyFrame(magnitude, frames.first + i));
        corimg::ImageOwner p(CopyFrame(phase, frames.first + i));
        if (m.get() < 0 || p.get() < 0)
            return OpxFftMultiply(magnitude, phase);
        return OpxFftMultiply(m.get(), p.get());
    }
    if (!keepData && frames.count == 1 && FrameCountOf(record.partner) == 1) {
        *owned = false;
        return record.partner;
    }
    return CopyFrame(record.partner, frames.count == 1 && FrameCountOf(record.partner) == 1 ? 0 : frames.first + i);
}

// Points of a rectangle to window coordinates, invalidated.
void invalidateImageRect(HWND app, HWND window, const RECT& rect)
{
    POINT image[2] = {{rect.left, rect.top}, {rect.right + 1, rect.bottom + 1}};
    POINT shown[2] = {};
    PointListRequest request {window, image, shown, 2};
    pfx::Request(app, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&request));
    const RECT dirty {shown[0].x, shown[0].y, shown[1].x, shown[1].y};
    InvalidateRect(window, &dirty, FALSE);
}

// The spectrum's Fourier data freed, with the record that holds it.
void forgetData(SpectrumRecord* record, CORIMG spectrum)
{
    CorImgFree(record->partner);
    record->partner = -1;
    ResetPattern(record);
    DetachRecord(spectrum);
    FreeRecord(record);
}

const char* windowName(int window)
{
    return window == kNotch ? "FFT_NOTCH" : "FFT_HANNING";
}

} // namespace

int Inverse(HWND app, SpectrumRecord* record, CORIMG spectrum)
{
    if (!record)
        return 0;
    if (record->partner < 0)
        return -6;
    ToolState& t = Tool();
    const bool floatOutput = t.options.floatOutput != 0;
    const bool keepData = t.options.keepData != 0;
    const Frames frames = FramesOf(spectrum);
    const HWND output = record->outputWindow;
    const CORIMG target = output && !floatOutput ? WindowImage(app, output) : -1;
    const bool existing = target >= 0;
    const std::string caption = Text(kStrInverseCaption);
    bool consumed = false;
    corimg::ImageOwner made;
    RECT changed {0, 0, -1, -1};
    for (int i = 0; i < frames.count; ++i) {
        bool owned = true;
        const CORIMG data = frameData(*record, spectrum, frames, i, keepData, &owned);
        if (data < 0)
            return -8;
        corimg::ImageOwner dataOwner(owned ? data : -1);
        CORAREA area = nullptr;
        if (existing) {
            const RECT rect = AoiRect(app, output);
            area = CorImgOpenFrameArea(target, COR_ACCESS_READWRITE, &rect, frames.first + i);
            if (!area)
                return -8;
        } else {
            if (i == 0) {
                int w = 0, h = 0;
                if (!SpectrumSize(*record, &w, &h))
                    return -7;
                w = std::min<int>(w, record->area.right - record->area.left + 1);
                h = std::min<int>(h, record->area.bottom - record->area.top + 1);
                made.reset(CorImgCreateEx(
                    std::max(w, 1), std::max(h, 1), frames.count, floatOutput ? IMC_FLOAT : record->sourceType, 0));
                if (!made)
                    return -8;
            }
            area = CorImgOpenFrameArea(made.get(), COR_ACCESS_READWRITE, nullptr, i);
            if (!area)
                return -8;
        }
        if (existing && i == 0) {
            CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &changed);
            if (frames.count == 1) {
                SaveUndoRequest undo {caption.c_str(), changed, output};
                pfx::Request(app, REQ_SAVE_UNDO, reinterpret_cast<LPARAM>(&undo));
            } else {
                FrameUndoRequest undo {
                    output, FRAME_UNDO_CHANGED, caption.c_str(), -1, frames.first, frames.count, nullptr};
                pfx::Request(app, REQ_SAVE_UNDO_KIND, reinterpret_cast<LPARAM>(&undo));
            }
        }
        ProgressRecord progress {t.progress, "Inverse FFT"};
        // The data is a copy of this frame's, freed next, or the spectrum's
        // own that goes with the result: the transform may use it up.
        const int rc = OpxFftToAreaUsingData(area, data, &progress);
        if (i == 0) {
            if (existing && frames.count == 1)
                pfx::Request(app, REQ_DISCARD_UNDO, reinterpret_cast<LPARAM>(output));
            CorImgAreaInfo(area, COR_CTL_AREA_SET_CHANGED, 1, 0, nullptr);
        }
        CorImgCloseArea(area);
        if (rc < 0)
            return -8;
        consumed = !owned;
    }
    std::string destination;
    int result = -1;
    if (existing) {
        CorImgControl(target, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
        invalidateImageRect(app, output, changed);
        destination = output == record->sourceWindow ? "FFT_SOURCE" : std::to_string(DocIdOf(app, output));
        result = DocIdOf(app, output);
    } else {
        OpenWindowRequest open {made.get(), nullptr, 0};
        const HWND window
            = reinterpret_cast<HWND>(pfx::Request(app, REQ_OPEN_WINDOW_NAMED, reinterpret_cast<LPARAM>(&open)));
        if (!window) {
            // The spectrum's own data went into the result, which is gone.
            if (consumed)
                forgetData(record, spectrum);
            return -1;
        }
        static_cast<void>(made.release()); // the window shows it now
        CorImgControl(WindowImage(app, window), COR_CTL_SET_MODIFIED, 1, 0, nullptr);
        destination = floatOutput ? "FFT_NEWFLOAT" : "FFT_NEWIMAGE";
        result = DocIdOf(app, window);
    }
    // The Fourier data went into the result: the window no longer shows a
    // spectrum, and its record goes with the data.
    if (consumed)
        forgetData(record, spectrum);
    char statement[96];
    std::snprintf(statement, sizeof statement, "VtFftInverse(%s, %d)", destination.c_str(), keepData ? 1 : 0);
    pfx::Record(app, statement);
    return result;
}

int ApplyFilter(HWND app, SpectrumRecord* record, CORIMG spectrum)
{
    if (!record || record->partner < 0)
        return -7;
    const SpectrumRecord& o = Tool().options;
    const HWND window = ActiveWindow(app);
    const RECT rect = AoiRect(app, window);
    const bool floating = record->floatData != 0;
    const CORIMG target = floating ? (record->kind == kMagnitude ? spectrum : record->partner) : record->partner;
    int w = 0, h = 0;
    if (!SpectrumSize(*record, &w, &h))
        return -7;
    double fx = 0, fy = 0, fx2 = 0, fy2 = 0;
    OpxFftPosToFreq(w, h, rect.left, rect.top, &fx, &fy);
    OpxFftPosToFreq(w, h, rect.right, rect.bottom, &fx2, &fy2);
    const int transition = std::clamp(o.transition, 0, 50);
    int flags = transition | (o.window == kHanning ? OPXFFT_HANNING : 0) | (o.reserved & 0xFFFF);
    if (floating)
        flags |= OPXFFT_MAGTARGET;
    if (o.symmetric)
        flags |= OPXFFT_SYMMETRIC;
    if (o.boost)
        flags |= OPXFFT_BOOST;
    // The image's area brought up to the window's, whose kind decides.
    pfx::Request(app, REQ_GET_AOI, 0);
    if (AOISHAPE shape = OpxAoiGetImageAoi(spectrum)) {
        const LONG kind = OpxAoiGetInfo(shape, AOI_INFO_KIND, 0, 0, nullptr);
        if (kind == AOI_KIND_ELLIPSE_RADII || kind == AOI_KIND_ELLIPSE)
            flags |= OPXFFT_ELLIPSE;
    }
    if (o.keepZero)
        flags |= OPXFFT_KEEPZERO;
    const Frames frames = FramesOf(spectrum);
    const bool several = frames.count > 1 || FrameCountOf(target) > 1;
    for (int i = 0; i < frames.count; ++i) {
        const int frame = several ? frames.first + i : 0;
        corimg::ImageOwner copy(several ? CopyFrame(target, frame) : -1);
        if (several && copy.get() < 0)
            continue;
        const CORIMG filtered = several ? copy.get() : target;
        switch (o.filterKind) {
        case kHighPass:
            OpxFftHiPass(filtered, flags, fx, fy, nullptr);
            break;
        case kSpikeCut:
        case kSpikeBoost:
            OpxFftSpike(filtered, flags, fx, fy, fx2, fy2, nullptr);
            break;
        default:
            OpxFftLoPass(filtered, flags, fx, fy, nullptr);
            break;
        }
        if (several)
            WriteFrame(target, frame, filtered);
    }
    // The shown image: rewritten from the data unless it is the filtered
    // image itself or a phase image, whose values did not change.
    if (target != spectrum && !floating) {
        const int displayFlags = record->displayKind | (record->logScale ? OPXFFT_LOG : 0);
        for (int i = 0; i < frames.count; ++i) {
            const int frame = several ? frames.first + i : 0;
            const CORAREA area = CorImgOpenFrameArea(
                spectrum, COR_ACCESS_READWRITE, nullptr, several ? frames.first + i : FramesOf(spectrum).first);
            if (!area)
                return -8;
            corimg::ImageOwner copy(several ? CopyFrame(target, frame) : -1);
            OpxFftShowToArea(several ? copy.get() : target, area, displayFlags, record->gain, nullptr);
            CorImgCloseArea(area);
        }
    }
    if (window)
        InvalidateRect(window, nullptr, FALSE);
    char statement[96];
    const char* name = windowName(o.window == kHanning ? kHanning : kNotch);
    switch (o.filterKind) {
    case kHighPass:
        std::snprintf(statement, sizeof statement, "VtFftHiPass(%s, %d, %d)", name, transition, o.keepZero ? 1 : 0);
        break;
    case kSpikeCut:
    case kSpikeBoost:
        std::snprintf(statement, sizeof statement, "%s(%s, %d, %d)", o.boost ? "VtFftSpikeBoost" : "VtFftSpikeCut",
            name, transition, o.symmetric ? 1 : 0);
        break;
    default:
        std::snprintf(statement, sizeof statement, "VtFftLoPass(%s, %d)", name, transition);
        break;
    }
    pfx::Record(app, statement);
    pfx::Request(app, REQ_REDRAW_WINDOW, reinterpret_cast<LPARAM>(window));
    return 0;
}

} // namespace fft
