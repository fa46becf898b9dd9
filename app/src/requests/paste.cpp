// Pasting and overlaying: the requests of tools that place a bitmap of
// their own or end a pending paste (147, 148), and the macro commands that
// paste the clipboard or overlay another window's image (VtWsPaste,
// VtWsPasteEx, VtWsOverlay, VtWsOverlayEx).  The placement itself belongs
// to the user interface and is reached through the port.
#include "requests/handlers.h"
#include "requests/macrocommand.h"
#include "requests/uiport.h"

#include "model/clipboard_image.h"
#include "model/imagewin.h"
#include "model/settings.h"
#include "model/strings_app.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <cstdint>

using namespace macrocmd;

namespace {

// ---- Requests ----------------------------------------------------------------------

// REQ_BEGIN_PASTE: the caller's bitmap (or the clipboard's image) follows
// the mouse on the active image window; the callback hears where it went.
LRESULT handleBeginPaste(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    if (!ctx.active || lParam <= 0)
        return 0;
    const auto& request = *reinterpret_cast<const BeginPasteRequest*>(lParam);
    uiPort().beginPaste(ctx.active, request.callback, request.bitmap);
    return 0;
}

LRESULT handleCancelPaste(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM /*lParam*/)
{
    uiPort().cancelPaste();
    return 0;
}

const RequestEntry kPasteRequests[] = {
    {REQ_BEGIN_PASTE, &handleBeginPaste},
    {REQ_CANCEL_PASTE, &handleCancelPaste},
};

// ---- Macro commands ----------------------------------------------------------------

// The user is told through the macro message line to place the paste.
void tellUser(HWND mainWindow, const char* text)
{
    SendMessage(mainWindow, MSG_MACRO_MESSAGE, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

HWND windowOfDocument(int docId)
{
    HWND view = nullptr;
    return uiPort().findWindowByDocId(&view, static_cast<int16_t>(docId)) ? view : nullptr;
}

HWND windowOfTitle(const char* title)
{
    int16_t id = 0;
    if (!title || !*title || !uiPort().findDocIdByName(&id, title))
        return nullptr;
    return windowOfDocument(id);
}

// VtWsPaste (x, y): the clipboard's image merged with its top-left at
// (x, y); in template mode the user places it.
LRESULT paste(const RequestContext& ctx, WPARAM, LPARAM lParam)
{
    if (!ctx.active)
        return kNoImage;
    const CommandArgs a(lParam);
    if (InTemplateMode()) {
        if (uiPort().preparePaste(ctx.active, 0, LoadText(IDS_PASTE_UNDO)) >= 0)
            tellUser(ctx.mainWindow, LoadText(IDS_PLACE_PASTE_HINT));
        return 0;
    }
    uiPort().pasteAt(ctx.active, a.i16(0), a.i16(1), LoadText(IDS_PASTE_UNDO));
    return 0;
}

// VtWsPasteEx (message, undo text): the user places the clipboard's image.
LRESULT pasteInteractively(const RequestContext& ctx, WPARAM, LPARAM lParam)
{
    if (!ctx.active)
        return kNoImage;
    const CommandArgs a(lParam);
    if (uiPort().preparePaste(ctx.active, 0, a.text(1) ? a.text(1) : LoadText(IDS_PASTE_UNDO)) >= 0)
        tellUser(ctx.mainWindow, a.text(0));
    return 0;
}

bool validOverlayValues(int percent, int applyType)
{
    return percent >= 0 && percent <= 100 && applyType >= PST_APPLY_ALL && applyType <= PST_APPLY_DARKER;
}

// The overlay of `source`'s image on the active window, with `percent` and
// `applyType` kept in the overlay options: with `interactive` the user
// places it on the source's window, else it is merged at (x, y).  A percent
// outside 0..100 would stay in the overlay options and refuse every later
// merge, so it is refused here.
LRESULT overlay(const RequestContext& ctx, HWND source, int percent, int applyType, int x, int y, bool interactive)
{
    if (!source || !validOverlayValues(percent, applyType))
        return kBadArgument;
    PasteOptions& options = programSettings().overlayOptions;
    options.sourcePercent = percent;
    options.applyType = applyType;
    ImageWindowRecord* record = GetImageWindowRecord(source);
    if (!record || !CopyImageToClipboard(record, false, false))
        return kBadArgument;
    const uint16_t id = record->docId;
    uiPort().setOverlayMode(1, id);
    if (interactive) {
        if (uiPort().preparePaste(source, 0, LoadText(IDS_OVERLAY_UNDO)) >= 0)
            tellUser(ctx.mainWindow, LoadText(IDS_PLACE_PASTE_HINT));
        else
            uiPort().setOverlayMode(0, 0);
        return 0;
    }
    uiPort().pasteAt(ctx.active, x, y, LoadText(IDS_OVERLAY_UNDO));
    uiPort().setOverlayMode(0, 0);
    return 0;
}

// VtWsOverlay (title, percent, interactive): the apply type stays the one
// kept.
LRESULT overlayByTitle(const RequestContext& ctx, WPARAM, LPARAM lParam)
{
    if (!ctx.active)
        return kNoImage;
    const CommandArgs a(lParam);
    const int applyType = programSettings().overlayOptions.applyType;
    return overlay(ctx, windowOfTitle(a.text(0)), a.i16(1), applyType, 0, 0, a.i16(2) != 0);
}

// VtWsOverlayEx (document, x, y, percent, apply type).
LRESULT overlayByDocument(const RequestContext& ctx, WPARAM, LPARAM lParam)
{
    if (!ctx.active)
        return kNoImage;
    const CommandArgs a(lParam);
    return overlay(ctx, windowOfDocument(a.i16(0)), a.i16(3), a.i16(4), a.i16(1), a.i16(2), InTemplateMode());
}

const RequestEntry kPasteCommands[] = {
    {23215, &overlayByTitle},     // VtWsOverlay
    {23216, &overlayByDocument},  // VtWsOverlayEx
    {23230, &paste},              // VtWsPaste
    {23232, &pasteInteractively}, // VtWsPasteEx
};

} // namespace

constinit const std::span<const RequestEntry> PasteRequests = kPasteRequests;

constinit const std::span<const RequestEntry> PasteCommands = kPasteCommands;
