// The frame choice for multi-image files: the loader and every own-format
// reader decide the range to load here.
#include "stdfile_internal.h"
#include "vtfile32_load.h"

#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <algorithm>

namespace {

LoadSelection g_selection {1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0};

} // namespace

namespace stdfile {

LoadSelection& loadSelection()
{
    return g_selection;
}

bool sequencePromptOn(HWND window)
{
    if (!window || !IsWindow(window))
        return true;
    SettingRequest setting {};
    setting.valueName = "PrfSequencePrompt";
    setting.defaultValue = 1;
    setting.value = 1;
    if (SendMessage(window, MSG_APP_REQUEST, REQ_READ_SETTING, reinterpret_cast<LPARAM>(&setting)) == 0)
        return true;
    return setting.value != 0;
}

bool sequenceDialog(HWND, const char*, LONG frames)
{
    // The sequence selection dialog comes with the file dialogs; until then
    // its answer is the whole file.
    g_selection.FirstFrame = 0;
    g_selection.RangeLength = frames;
    g_selection.Step = 1;
    return true;
}

} // namespace stdfile

VT_EXPORT LoadSelection* StdFileLoadSelection(void)
{
    return &g_selection;
}

VT_EXPORT LONG SelectSequenceFrames(LoadRequest* request, LONG targetImage, LONG frames)
{
    LoadSelection& s = g_selection;
    s.Step = 1;
    if (frames < 2) {
        s.TotalImages = 1;
        s.FirstFrame = 0;
        s.RangeLength = 1;
        s.FramesToRead = 1;
        return 1;
    }
    s.TotalImages = frames;
    LONG count = 0;
    LONG mode = 0;
    if (targetImage >= 0 && CorImgControl(targetImage, COR_CTL_FRAME_COUNT, 0, 0, &count) == 0)
        mode = 1; // a reload takes the whole file
    else if (!request || (request->FirstFrame == 0 && request->FrameCount == -2))
        mode = 1;
    else if (request->FirstFrame == -1 || request->FrameCount == -1)
        mode = stdfile::sequencePromptOn(request->Window) ? 2 : 1;
    if (mode == 2) {
        if (!stdfile::sequenceDialog(request->Window, request->Path, frames))
            return 0;
    } else if (mode == 1) {
        s.FirstFrame = 0;
        s.RangeLength = frames;
    } else {
        const LONG first = request->FirstFrame, length = request->FrameCount;
        if (first < 0 || length < 1 || static_cast<long long>(first) + length > frames)
            return 0;
        s.FirstFrame = first;
        s.RangeLength = length;
    }
    if (s.Step < 1 || s.Step > s.RangeLength)
        s.Step = 1;
    s.FramesToRead = std::max<LONG>(1, s.RangeLength / s.Step);
    return 1;
}
