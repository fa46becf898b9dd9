// The capture library's stand-in (capturepeer.h).
#include "capturepeer.h"

#include "corimg.h"
#include "vtproto/appmsg.h"

#include <cstring>

namespace {

// One state serves the whole module, made on first use, so what a test sets through
// CapturePeerGetState is what the three capture entries read and change.
CapturePeerState& state()
{
    static CapturePeerState s;
    return s;
}

constexpr LONG kRead = 0x8000;
constexpr LONG kTagAcquired = -931;

} // namespace

extern "C" {

VT_EXPORT CapturePeerState* CapturePeerGetState(void)
{
    return &state();
}

VT_EXPORT LONG VtAcqShow(LONG what, LONG value)
{
    CapturePeerState& s = state();
    // Recorded ahead of the switch, so a code that does nothing here still shows up in the list.
    s.shows.emplace_back(what, value);
    switch (what) {
    case 5:
        s.live = value != 0;
        return 0;
    case 6:
        return s.live ? 1 : 0;
    case 11:
        return s.initialised ? 1 : 0;
    default:
        return 0;
    }
}

VT_EXPORT LONG VtAcqControl(LONG code, LONG, void* values)
{
    CapturePeerState& s = state();
    // The code is kept with its read bit, and even when values is null. A read of the binning is
    // listed as 0x8034 and reaches case 52 once the bit is masked off.
    s.controls.push_back(code);
    if (!values)
        return -1;
    const bool read = (code & kRead) != 0;
    switch (code & ~kRead) {
    case 48:
        if (read)
            std::memcpy(values, s.captureRect, sizeof s.captureRect);
        else
            std::memcpy(s.captureRect, values, sizeof s.captureRect);
        return 0;
    case 52:
        if (read)
            std::memcpy(values, s.binning, sizeof s.binning);
        else
            std::memcpy(s.binning, values, sizeof s.binning);
        return 0;
    case 55:
        if (!read)
            return -1;
        std::memcpy(values, s.frameSize, sizeof s.frameSize);
        return 0;
    default:
        return -1;
    }
}

VT_EXPORT LONG VtAcqSnap(LONG)
{
    CapturePeerState& s = state();
    ++s.snaps;
    if (s.snapFails || s.width <= 0 || s.height <= 0 || !s.mainWindow)
        return -1;
    const CORIMG image = CorImgCreate(s.width, s.height, IMC_GRAY, 0);
    if (image < 0)
        return -1;
    const RECT all {0, 0, s.width - 1, s.height - 1};
    if (CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, &all)) {
        // Rows lie in pixels without padding, so the test has to supply width * height bytes: at
        // width 640, row 2 starts at byte 1280.
        for (int y = 0; y < s.height; ++y)
            CorImgWriteRow(area, y, s.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(s.width), 0);
        CorImgCloseArea(area);
    }
    const LONG mark = 1;
    CorImgSetData(image, &mark, sizeof mark, kTagAcquired);
    // A zero answer means no window took the image, so it is freed here. Otherwise it stays alive
    // and its handle is the result.
    if (!SendMessage(s.mainWindow, MSG_APP_REQUEST, REQ_OPEN_IMAGE_WINDOW, image)) {
        CorImgFree(image);
        return -1;
    }
    return image;
}

} // extern "C"
