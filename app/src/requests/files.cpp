// File requests: loading, importing and saving images and sequences through
// the image file library with the program's progress callback.
#include "vtproto/appmsg.h"
#include "model/port.h"
#include "vtproto/apprequest.h"
#include "requests/handlers.h"

#include "corimg.h"
#include "opxaoi.h"
#include "stdformat.h"
#include "vtfile32.h"

namespace {

ProgressCallback progress()
{
    return ToolProgressCallback();
}

// Saves the whole sequence whatever working frame range is set, and puts
// the range back afterwards even when the save fails or is cancelled.
LRESULT saveImage(HWND mainWindow, CORIMG image)
{
    COR_FRAME_RANGE range {};
    const bool haveRange = CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) == 0;
    const bool rangeOn = haveRange && range.on;
    if (rangeOn) {
        COR_FRAME_RANGE whole = range;
        whole.on = 0;
        CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &whole);
    }
    RECT rect {};
    CorImgControl(image, COR_CTL_RECT, 0, 0, &rect);
    const LONG bounds[4] = {rect.left, rect.top, rect.right, rect.bottom};
    StdFilePut(mainWindow, 0, image, bounds, progress());
    if (rangeOn)
        CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
    return 0;
}

LRESULT saveSequence(HWND mainWindow, const SequenceSaveRequest& request)
{
    if (request.image < 0)
        return 0;
    RECT rect {};
    if (OpxAoiGetImageAoi(request.image)) {
        // The active window's shape may be stale: let it be rebuilt first.
        if (mainWindow)
            SendMessage(mainWindow, MSG_APP_REQUEST, REQ_GET_AOI, 0);
        AOISHAPE shape = OpxAoiGetImageAoi(request.image);
        if (!shape || OpxAoiGetInfo(shape, AOI_INFO_BOUNDS, 0, 0, &rect) != AOI_OK)
            CorImgControl(request.image, COR_CTL_RECT, 0, 0, &rect);
    } else {
        CorImgControl(request.image, COR_CTL_RECT, 0, 0, &rect);
    }
    const LONG bounds[4] = {rect.left, rect.top, rect.right, rect.bottom};
    return SequenceFileSave(mainWindow, request.image, request.firstFrame, request.frameCount, bounds, progress());
}

} // namespace

namespace {

LRESULT handleImportFile(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    return StdFileImport(ctx.mainWindow, lParam ? nullptr : progress());
}

LRESULT handleLoadFile(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    if (!lParam)
        return -1;
    return StdFileLoad(
        ctx.mainWindow, reinterpret_cast<LPCSTR>(lParam), 0, code == REQ_LOAD_FILE ? progress() : nullptr);
}

LRESULT handleSelectFiles(const RequestContext& ctx, WPARAM /*code*/, LPARAM /*lParam*/)
{
    return reinterpret_cast<LRESULT>(StdFileMultiSelectEx(ctx.mainWindow));
}

LRESULT handleSaveImage(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    return saveImage(ctx.mainWindow, static_cast<CORIMG>(lParam));
}

LRESULT handleLoadSequence(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    if (!lParam)
        return -1;
    const auto& request = *reinterpret_cast<const SequenceLoadRequest*>(lParam);
    const char* format = request.formatName && *request.formatName ? request.formatName : nullptr;
    // Kept signed: a negative error must never read as an image handle.
    return static_cast<int32_t>(SequenceFileLoad(
        ctx.mainWindow, request.image, request.fileName, format, request.firstFrame, request.frameCount, progress()));
}

LRESULT handleSaveSequence(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    LRESULT result = 0;
    if (lParam)
        result = saveSequence(ctx.mainWindow, *reinterpret_cast<const SequenceSaveRequest*>(lParam));
    return result;
}

LRESULT handleAssociateFile(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    return lParam ? reinterpret_cast<LRESULT>(StdFileAssociate(reinterpret_cast<LPCSTR>(lParam))) : 0;
}

const RequestEntry kFileRequests[] = {
    {REQ_IMPORT_FILE, &handleImportFile},
    {REQ_LOAD_FILE, &handleLoadFile},
    {REQ_LOAD_FILE_QUIET, &handleLoadFile},
    {REQ_SELECT_FILES, &handleSelectFiles},
    {REQ_SAVE_IMAGE, &handleSaveImage},
    {REQ_LOAD_SEQUENCE, &handleLoadSequence},
    {REQ_SAVE_SEQUENCE, &handleSaveSequence},
    {REQ_ASSOCIATE_FILE, &handleAssociateFile},
};

} // namespace

constinit const std::span<const RequestEntry> FileRequests = kFileRequests;
