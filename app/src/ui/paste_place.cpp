// Paste and overlay placement: the source follows the frame library's paste
// rectangle as a preview drawn over the saved screen pixels under it, and
// the placement's client procedure ends it by merging or abandoning.
#include "ui/paste_place.h"
#include "ui/state.h"
#include "requests/menuids.h"

#include "model/clipboard_image.h"
#include "model/imagewin.h"
#include "model/paste_merge.h"
#include "model/programinfo.h"
#include "model/record.h"
#include "model/render.h"
#include "model/settings.h"
#include "model/strings_app.h"
#include "model/toolevent.h"
#include "ui/imagewin.h"
#include "ui/progress.h"
#include "ui/statusbar.h"
#include "ui/zoom.h"
#include "vtproto/toolproto.h"

#include "corimg.h"
#include "vtfrmwk.h"
#include "vtutil/display.h"
#include "vtutil/errors.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Carries one image at a time from the clipboard, or from a caller's bitmap, to its place in a
// view. startPlacement turns the frame into the paste rectangle and registers PasteClientProc,
// which then sees the window's events before (flag 0) and after (flag 1) the view handles them,
// and erases, draws or ends the placement. The state is shared through Ui(); a clientSlot of 0 or
// more means that a placement is on. An end runs EndPasteTracking first, which still draws through
// the kept window context, and ReleasePasteResources afterwards, which gives up that context, the
// source and the modes.
constexpr UINT kPasteOptionsCommand = 3006;
constexpr UINT kRulerCommand = 820;

PlacementState& placementState()
{
    return Ui().paste.placement;
}
PasteRendering& previewRendering()
{
    return Ui().paste.rendering;
}

bool isMinimised(HWND view)
{
    // The frame around the view is what gets minimised, so the parent is tested. A null view
    // counts as not minimised.
    HWND frame = view ? GetParent(view) : nullptr;
    return frame && IsIconic(frame);
}

// The zoom and ruler commands of a view change what the window shows
// without ending the placement: the view announces them with flag 0 before
// and flag 1 after (the system commands 811-818 and 820 of the image view).
bool isViewLayoutCommand(UINT id)
{
    // For PasteClientProc the other commands, except the paste options, end the placement; an id
    // added here keeps it alive.
    return (id >= 811 && id <= 818) || id == 835 || id == 836 || id == kRulerCommand;
}

// In bitmap placement mode the forced options are in force while the
// preview is drawn and the user's options come back afterwards.
class ForcedOptions {
public:
    // Writes into the shared settings, so code that reads them through ActivePasteOptions() sees
    // the forced values. The object therefore has to exist before that call is evaluated.
    ForcedOptions()
    {
        PlacementState& p = placementState();
        if (!p.bitmapMode)
            return;
        PasteOptions& o = programSettings().pasteOptions;
        m_saved = o;
        m_active = true;
        o.blendPreview = 1;
        o.blendApply = 1;
        o.sourcePercent = 100;
        o.applyType = PST_APPLY_LIGHTER;
    }
    // Runs however the scope is left, so the forced values do not stay in the user's settings.
    ~ForcedOptions()
    {
        if (m_active)
            programSettings().pasteOptions = m_saved;
    }
    // A copy would write the saved options back a second time, possibly over newer ones.
    ForcedOptions(const ForcedOptions&) = delete;
    ForcedOptions& operator=(const ForcedOptions&) = delete;

private:
    PasteOptions m_saved {};
    bool m_active = false;
};

// The screen backend shows what a window context drew when a context of
// the window is released; the placement keeps its context (the display
// line object draws through it), so a short-lived one hands the drawing on.
void showDrawing(HWND window)
{
    if (HDC dc = window ? GetDC(window) : nullptr)
        ReleaseDC(window, dc);
}

void releaseWindowDc()
{
    PlacementState& p = placementState();
    // Needs the window that the context came from, so the window is cleared after this call, not
    // before.
    if (p.windowDc)
        ReleaseDC(p.window, p.windowDc);
    p.windowDc = nullptr;
}

// ---- The saved background ----------------------------------------------------

void deleteBackground()
{
    if (placementState().background)
        DeleteObject(placementState().background);
    placementState().background = nullptr;
}

// The screen pixels of the inclusive window rectangle become the saved
// background.  A bitmap of the same size is used again: while the preview
// is dragged only its place changes, and a new bitmap each step would be
// allocated and first touched each step.
void capturePreviewBackground(HDC dc, const RECT& rect)
{
    PlacementState& p = placementState();
    // A reference, not a copy: the sizes have to be compared before backgroundRect is overwritten
    // below.
    const RECT& kept = p.backgroundRect;
    // Both edges belong to the rectangle: 10 to 19 is 10 pixels wide.
    const int w = rect.right - rect.left + 1, h = rect.bottom - rect.top + 1;
    if (!dc || w != kept.right - kept.left + 1 || h != kept.bottom - kept.top + 1)
        deleteBackground();
    // Kept even when no bitmap can be made, so that a later move still knows the place and size.
    p.backgroundRect = rect;
    if (!dc || w <= 0 || h <= 0)
        return;
    if (!p.background)
        p.background = CreateCompatibleBitmap(dc, w, h);
    if (!p.background)
        return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, p.background);
    BitBlt(memory, 0, 0, w, h, dc, rect.left, rect.top, SRCCOPY);
    // The bitmap has to leave the memory context before it can be deleted or selected elsewhere.
    SelectObject(memory, old);
    DeleteDC(memory);
}

void restorePreviewBackground(HDC dc)
{
    PlacementState& p = placementState();
    if (!p.previewDrawn)
        return;
    // Cleared before the bitmap is looked at: without a background the preview still counts as
    // erased, and a second call does nothing.
    p.previewDrawn = false;
    if (!dc || !p.background)
        return;
    const RECT& r = p.backgroundRect;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, p.background);
    BitBlt(dc, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

// The background follows the preview to `rect`.  Putting the old pixels
// back whole and reading the new place whole gives the same saved pixels as
// patching the overlap from the old bitmap; the screen sees no flicker
// because the window's drawing reaches it only when the context is
// released, after the preview is drawn again.
void movePreviewBackground(HDC dc, const RECT& rect)
{
    PlacementState& p = placementState();
    // At an unchanged place the saved pixels stay valid. Reading the screen again would take the
    // preview itself for the background.
    if (rect.left == p.backgroundRect.left && rect.top == p.backgroundRect.top)
        return;
    const bool drawn = p.previewDrawn;
    // The old pixels go back before the new place is read; where the two places overlap, the
    // preview would otherwise be saved as background.
    restorePreviewBackground(dc);
    // Only the corner comes from `rect`, the size from the saved rectangle: 10 to 19 moved to 15
    // becomes 15 to 24.
    const RECT moved {rect.left, rect.top, rect.left + (p.backgroundRect.right - p.backgroundRect.left),
        rect.top + (p.backgroundRect.bottom - p.backgroundRect.top)};
    capturePreviewBackground(dc, moved);
    // The restore cleared the flag; the caller draws the preview again and expects it as it was.
    p.previewDrawn = drawn;
}

// ---- Sources and the plain preview bitmap ----------------------------------------

HBITMAP bitmapFromVri(int source, int targetType)
{
    CORAREA area = CorImgOpenArea(source, COR_ACCESS_READ, nullptr);
    if (!area) {
        ShowAppError(GetMainWindow(), "%s", LoadText(IDS_PASTE_NO_PREVIEW));
        return nullptr;
    }
    const int type = CorImgTypeOf(source);
    const bool deep
        = type == IMC_GRAY12 || type == IMC_GRAY16 || type == IMC_FLOAT || type == IMC_RGB36 || type == IMC_RGB48;
    // These types skip the direct conversion and are rendered for the screen below. A direct
    // conversion that fails takes the same path.
    HBITMAP bitmap = deep ? nullptr : CreateBitmapFromImage(area, type);
    if (!bitmap) {
        HDC screen = GetDC(nullptr);
        // At least 8 bits are asked for: a screen with one plane of 4 bits still gets an 8-bit
        // rendering.
        const int depth = std::max(8, GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL));
        if (HGLOBAL dib = RenderDibForScreen(area, depth)) {
            const bool grey = targetType == IMC_GRAY || targetType == IMC_GRAY12 || targetType == IMC_FLOAT
                || targetType == IMC_GRAY16;
            HPALETTE palette = SelectPalette(screen, grey ? InqGrayPalette() : Inq332Palette(), FALSE);
            RealizePalette(screen);
            auto* info = static_cast<BITMAPINFO*>(GlobalLock(dib));
            // In a DIB header 0 colours used means a full table at 8 bits or fewer, and none above
            // that. With 8 bits that is 256 entries of 4 bytes, so the pixels of a 40-byte header
            // begin at byte 1064.
            const int colours = info->bmiHeader.biClrUsed ? static_cast<int>(info->bmiHeader.biClrUsed)
                : info->bmiHeader.biBitCount <= 8         ? 1 << info->bmiHeader.biBitCount
                                                          : 0;
            const BYTE* bits = reinterpret_cast<const BYTE*>(info) + info->bmiHeader.biSize + colours * 4;
            bitmap = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
            GlobalUnlock(dib);
            GlobalFree(dib);
            // The screen context gets its old palette back before it is released.
            SelectPalette(screen, palette, FALSE);
        }
        ReleaseDC(nullptr, screen);
    }
    CorImgCloseArea(area);
    // One message for both conversions. A bitmap that is returned belongs to the caller.
    if (!bitmap)
        ShowAppError(GetMainWindow(), "%s", LoadText(IDS_PASTE_NO_PREVIEW));
    return bitmap;
}

void readSourceShape()
{
    PlacementState& p = placementState();
    p.sourceType = CorImgTypeOf(p.source);
    // Starts as zero, so a request that fills in nothing leaves an empty source instead of stray
    // sizes.
    WORD size[2] = {0, 0};
    CorImgControl(p.source, COR_CTL_SIZE, 0, 0, size);
    p.sourceWidth = size[0];
    p.sourceHeight = size[1];
}

void showCannotPaste()
{
    ShowAppError(GetMainWindow(), "%s", LoadText(IDS_CANNOT_PASTE));
}

// The image on the open clipboard: this program's own first, then a DIB,
// then a bitmap (the preview besides).  -1 when there is none, or when the
// DIB or the bitmap found cannot be read (no other format is tried then).
struct ClipboardSource {
    int image = -1;
    bool temporary = false; // made for this paste: freed after it
    HBITMAP bitmap = nullptr;
};

ClipboardSource clipboardSource()
{
    // The clipboard has to be open already. An own image that cannot be taken falls through to the
    // other formats.
    if (IsVriOnClipboard()) {
        bool owned = false;
        const int image = TakeVriFromClipboard(&owned);
        if (image >= 0)
            return {image, owned, nullptr};
    }
    if (IsClipboardFormatAvailable(CF_DIB)) {
        // The handle stays the clipboard's and is not freed here; the image made from it is
        // temporary and is freed by ReleasePasteResources.
        HGLOBAL dib = GetClipboardData(CF_DIB);
        return {dib ? CreateImageFromDib(dib) : -1, true, nullptr};
    }
    if (IsClipboardFormatAvailable(CF_BITMAP)) {
        HBITMAP bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
        // The clipboard's bitmap doubles as the plain preview, which saves converting the new
        // image back.
        return {bitmap ? CreateImageFromBitmap(bitmap) : -1, true, bitmap};
    }
    return {};
}

// Takes the source from the clipboard.  0, or -1 after a message.
int loadPasteImage(ImageWindowRecord* record)
{
    PlacementState& p = placementState();
    vtutil::WaitCursor wait;
    record->multiAoiIndex = 0;
    // Cleared first, so that a failure further down leaves no handles of an earlier placement
    // behind.
    p.source = -1;
    p.sourceTemporary = false;
    p.previewBitmap = nullptr;
    p.previewBitmapOwned = false;
    const int targetType = CorImgTypeOf(record->image);
    DisplaySetWindowPalette(record->view, targetType, FALSE, record->image);
    if (!OpenClipboard(GetMainWindow())) {
        showCannotPaste();
        return -1;
    }
    const ClipboardSource source = clipboardSource();
    if (source.image < 0) {
        // Closed before the message, so that other programs are not kept from the clipboard while
        // it is shown.
        CloseClipboard();
        showCannotPaste();
        return -1;
    }
    p.source = source.image;
    p.sourceTemporary = source.temporary;
    p.previewBitmap = source.bitmap;
    if (!p.previewBitmap) {
        p.previewBitmap = bitmapFromVri(p.source, targetType);
        // A bitmap made here is deleted at the end of tracking, the clipboard's is not. If none
        // could be made the placement goes on, without a plain preview.
        p.previewBitmapOwned = p.previewBitmap != nullptr;
    }
    CloseClipboard();
    readSourceShape();
    return 0;
}

// ---- Geometry -------------------------------------------------------------------

RECT frameRect(HWND window)
{
    RECT r {};
    VtFrmGetRect(window, &r);
    return r;
}

RECT sourceRectAt(LONG left, LONG top)
{
    const PlacementState& p = placementState();
    // Inclusive image coordinates: a source 100 wide placed at 20 ends at 119. It needs the size
    // that readSourceShape stored.
    return RECT {left, top, left + p.sourceWidth - 1, top + p.sourceHeight - 1};
}

// The window pixels that show image pixels, inclusive.
RECT visibleImageWindowRect(const ImageWindowRecord* record)
{
    int w = 0, h = 0;
    ImageSize(record, &w, &h);
    const RECT end = PasteWindowRect(record, RECT {0, 0, w - 1, h - 1});
    const RECT& d = record->displayRect;
    // displayRect excludes its right and bottom edges, hence the -1. If nothing is visible the
    // result is inverted, which intersectInclusive reports as no overlap.
    return RECT {std::max(d.left, end.left), std::max(d.top, end.top), std::min(d.right - 1, end.right),
        std::min(d.bottom - 1, end.bottom)};
}

bool intersectInclusive(RECT& out, const RECT& a, const RECT& b)
{
    out = RECT {
        std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Equal edges still share a pixel: 0 to 9 and 9 to 20 meet in 9. The result is written even
    // when the answer is false.
    return out.left <= out.right && out.top <= out.bottom;
}

void giveFrameTheViewMapping(HWND window, const ImageWindowRecord* record)
{
    const RECT& d = record->displayRect;
    const int z = record->zoom;
    // The zoom goes over as a fraction: 3 becomes 3/1, and -2, a reduction to half, becomes 1/2.
    VtFrmDraw(
        window, d.left, d.top, d.right, d.bottom, record->originX, record->originY, z > 0 ? z : 1, z > 0 ? 1 : -z);
}

// ---- Drawing ------------------------------------------------------------------------

// A new context of the window (its surface may have changed with the
// size), the background under the frame rectangle, the merge library's
// rendering state.
void preparePasteRendering(ImageWindowRecord* record)
{
    PlacementState& p = placementState();
    releaseWindowDc();
    p.windowDc = GetDC(p.window);
    deleteBackground(); // the bitmap is made compatible with the new context
    // Reads the screen as it is, so callers erase an earlier preview first; otherwise it would be
    // saved as background.
    capturePreviewBackground(p.windowDc, PasteWindowRect(record, frameRect(p.window)));
    // In force before ActivePasteOptions() is evaluated below, so the rendering is prepared with
    // the same options that drawPastePreview uses.
    ForcedOptions forced;
    PreparePasteRendering(previewRendering(), record, p.windowDc, p.source, ActivePasteOptions());
    // The saved pixels are now plain screen, and nothing has been drawn over them yet.
    p.previewDrawn = false;
}

void drawPlainPreview(HDC dc, const ImageWindowRecord* record, const RECT& windowPart, const RECT& sourcePart)
{
    const PlacementState& p = placementState();
    if (!p.previewBitmap)
        return;
    const int targetType = CorImgTypeOf(record->image);
    const bool grey = targetType == IMC_BILEVEL || targetType == IMC_GRAY || targetType == IMC_GRAY12
        || targetType == IMC_FLOAT || targetType == IMC_GRAY16;
    // Chosen by the target, not the source, so the preview appears in the colours of the image it
    // is going into.
    HPALETTE palette = grey ? InqGrayPalette() : Inq332Palette();
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ oldBitmap = SelectObject(memory, p.previewBitmap);
    // Drops surplus lines instead of combining their bits, which would produce false colours.
    SetStretchBltMode(dc, COLORONCOLOR);
    SetStretchBltMode(memory, COLORONCOLOR);
    HPALETTE oldScreen = palette ? SelectPalette(dc, palette, TRUE) : nullptr;
    HPALETTE oldMemory = palette ? SelectPalette(memory, palette, TRUE) : nullptr;
    const int sw = sourcePart.right - sourcePart.left + 1, sh = sourcePart.bottom - sourcePart.top + 1;
    const int z = record->zoom;
    // Ten source pixels cover 10 window pixels at zoom 1, 30 at zoom 3 and 5 at zoom -2.
    if (z == 1)
        BitBlt(dc, windowPart.left, windowPart.top, sw, sh, memory, sourcePart.left, sourcePart.top, SRCCOPY);
    else if (z > 1)
        StretchBlt(dc, windowPart.left, windowPart.top, sw * z, sh * z, memory, sourcePart.left, sourcePart.top, sw, sh,
            SRCCOPY);
    else
        StretchBlt(dc, windowPart.left, windowPart.top, sw / -z, sh / -z, memory, sourcePart.left, sourcePart.top, sw,
            sh, SRCCOPY);
    if (palette) {
        SelectPalette(dc, oldScreen, TRUE);
        SelectPalette(memory, oldMemory, TRUE);
    }
    // The bitmap outlives this context and is selected again at the next drawing, so it has to be
    // released here.
    SelectObject(memory, oldBitmap);
    DeleteDC(memory);
}

// The preview at the frame rectangle: the saved background follows it, then
// the visible part is drawn blended or plain.
void drawPastePreview(HDC dc, ImageWindowRecord* record, bool interruptible)
{
    PlacementState& p = placementState();
    // Leaves previewDrawn alone, so what is on the screen is still known at the next call.
    if (!dc || record->activationPending)
        return;
    // The outline is drawn inverted: it comes off before the pixels under
    // it change and goes on again over the new preview.
    const bool outline = VtFrmIsVisible(p.window) != 0;
    if (outline)
        VtFrmHide(p.window);
    const RECT image = frameRect(p.window);
    const RECT window = PasteWindowRect(record, image);
    // A preview on the screen has to come off its old place before the background moves; without
    // one the pixels at the new place can simply be read.
    if (p.previewDrawn)
        movePreviewBackground(dc, window);
    else
        capturePreviewBackground(dc, window);
    RECT visible {};
    if (intersectInclusive(visible, window, visibleImageWindowRect(record))) {
        RECT targetPart {};
        // The visible part is found in window pixels and mapped back to image pixels, so the cost
        // of drawing depends on what can be seen.
        WindowToImageRect(record, visible.left, visible.top, visible.right, visible.bottom, &targetPart);
        RECT clipped {};
        // At a zoom the mapping back can reach beyond the frame by part of a pixel. Clipping again
        // keeps sourcePart inside the source.
        if (intersectInclusive(clipped, targetPart, image)) {
            targetPart = clipped;
            RECT windowPart = PasteWindowRect(record, targetPart);
            // Relative to the frame's corner: with the frame at 50 and the visible part from 60,
            // drawing starts at source column 10.
            const RECT sourcePart {targetPart.left - image.left, targetPart.top - image.top,
                targetPart.right - image.left, targetPart.bottom - image.top};
            ForcedOptions forced;
            if (ActivePasteOptions().blendPreview) {
                // The blended drawing takes a window rectangle whose right and bottom edges are
                // excluded.
                const RECT exclusive {windowPart.left, windowPart.top, windowPart.right + 1, windowPart.bottom + 1};
                DrawBlendedPreview(previewRendering(), record, p.source, ActivePasteOptions(), targetPart, exclusive,
                    sourcePart, interruptible);
            } else
                drawPlainPreview(dc, record, windowPart, sourcePart);
        }
    }
    p.lastPreviewRect = window;
    // Set even when no part was visible: the background was saved, and the next move has to follow
    // it.
    p.previewDrawn = true;
    if (outline)
        VtFrmShow(p.window);
}

void drawPreviewNow(ImageWindowRecord* record, bool interruptible)
{
    // Draws through the kept context, then makes the result appear. A mouse drag passes
    // interruptible as true, the other callers false.
    drawPastePreview(placementState().windowDc, record, interruptible);
    showDrawing(placementState().window);
}

void erasePreview()
{
    PlacementState& p = placementState();
    // May be called freely before an event is handled: without a preview on the screen it does
    // nothing.
    if (!p.previewDrawn || !p.window)
        return;
    const bool outline = VtFrmIsVisible(p.window) != 0;
    if (outline)
        VtFrmHide(p.window);
    restorePreviewBackground(p.windowDc);
    showDrawing(p.window);
    if (outline)
        VtFrmShow(p.window);
}

void prepareAgain(ImageWindowRecord* record)
{
    preparePasteRendering(record);
}

void recordPasteStatement(const RECT& rect)
{
    // overlayMode and the source id are read here, so this has to run before ReleasePasteResources
    // clears the mode.
    const PlacementState& p = placementState();
    if (!p.overlayMode) {
        RecordStatement("VtWsPaste(%d, %d)", static_cast<int>(rect.left), static_cast<int>(rect.top));
        return;
    }
    const PasteOptions& o = programSettings().overlayOptions;
    // Without blending the source is recorded at 100 percent, whatever the percent setting holds.
    if (o.blendPreview)
        RecordStatement("VtWsOverlayEx(%d, %d, %d, %d, %d)", p.overlaySourceId, static_cast<int>(rect.left),
            static_cast<int>(rect.top), o.sourcePercent, o.applyType);
    else
        RecordStatement("VtWsOverlayEx(%d, %d, %d, 100, %d)", p.overlaySourceId, static_cast<int>(rect.left),
            static_cast<int>(rect.top), o.applyType);
}

void resetFrame(HWND window)
{
    VtFrmSetMode(window, FRM_MODE_NORMAL);
    VtFrmSetKind(window, FRM_KIND_RECT);
}

// Enter and right click in bitmap placement mode: the caller learns where
// its bitmap went, in image coordinates of the frame for both.
void acceptBitmapPlacement(HWND window, int slot)
{
    PlacementState& p = placementState();
    const RECT rect = frameRect(window);
    // Kept for the repaint at the end: the place in the window that the preview covered.
    const RECT saved = p.backgroundRect;
    if (p.callback)
        p.callback(rect, 1);
    EndPasteTracking(slot, window);
    ReleasePasteResources();
    // The saved rectangle includes its last pixels, InvalidateRect's does not, hence the +1.
    const RECT invalid {saved.left, saved.top, saved.right + 1, saved.bottom + 1};
    InvalidateRect(window, &invalid, FALSE);
    resetFrame(window);
}

void acceptPlacement(HWND window, int slot)
{
    if (placementState().bitmapMode) {
        acceptBitmapPlacement(window, slot);
        return;
    }
    // The statement is recorded for a user's own paste, not while a script is running.
    FinishPaste(GetImageWindowRecord(window), window, slot, true, !GetScriptRunFlag());
}

// Hides the frame, makes it the paste rectangle and starts the preview:
// the common end of PreparePasteImage and BeginPaste.
int startPlacement(ImageWindowRecord* record, bool keepFrame, bool fromOrigin)
{
    PlacementState& p = placementState();
    HWND window = record->view;
    // Set before the rendering is prepared, which gets its context from this window.
    p.window = window;
    VtFrmHide(window);
    // The frame needs the view's origin and zoom before its rectangle can be read and set in image
    // pixels.
    giveFrameTheViewMapping(window, record);
    RECT start = frameRect(window);
    RECT rect = fromOrigin ? sourceRectAt(record->originX, record->originY) : sourceRectAt(start.left, start.top);
    RECT visible {};
    // A start outside the visible part of the image would hide the source from the user, so it
    // moves to the view's upper left corner.
    if (!intersectInclusive(visible, PasteWindowRect(record, rect), visibleImageWindowRect(record)))
        rect = sourceRectAt(record->originX, record->originY);
    // With keepFrame the rectangle the caller has set stays; a start from the origin sets it in
    // any case.
    if (!keepFrame || fromOrigin)
        VtFrmSetRect(window, &rect);
    VtFrmSetMode(window, FRM_MODE_FOLLOW);
    VtFrmSetKind(window, FRM_KIND_PASTE);
    preparePasteRendering(record);
    BroadcastToolEvent(GetMainWindow(), 1, TE_IMAGE_CHANGED, 2, 0);
    // clientSlot is still negative during this call, so a TE_CLIENT_REGISTERING event that arrives
    // meanwhile finds no placement to abort.
    const int slot = RegisterToolClient(window, 0, &PasteClientProc);
    p.clientSlot = slot;
    if (slot < 0) {
        // No slot was given, so -1 skips the unregistering, while the background and an owned
        // preview bitmap are still freed.
        EndPasteTracking(-1, window);
        resetFrame(window);
        ReleasePasteResources();
        return -1;
    }
    if (!isMinimised(window))
        drawPreviewNow(record, false);
    VtFrmShow(window);
    return slot;
}

// Only one placement exists: a new one ends the pending one first.  The
// overlay mode set for the new one survives the end of the old.
void endPendingPlacement()
{
    PlacementState& p = placementState();
    if (p.clientSlot < 0)
        return;
    // CancelPaste goes through ReleasePasteResources, which clears the mode, so it is held here
    // and put back.
    const bool overlay = p.overlayMode;
    const uint16_t id = p.overlaySourceId;
    CancelPaste();
    p.overlayMode = overlay;
    p.overlaySourceId = id;
}

} // namespace

PlacementState& Placement()
{
    return placementState();
}

PasteOptions& ActivePasteOptions()
{
    // Returns the live settings, so a change made in an options dialog counts at the next drawing
    // and in the merge.
    return placementState().overlayMode ? programSettings().overlayOptions : programSettings().pasteOptions;
}

bool IsPlacementActive()
{
    // Tests the slot, not `active`, which is set separately when the slot is bound.
    return placementState().clientSlot >= 0;
}

void SetOverlayMode(bool on, uint16_t sourceDocId)
{
    // Called before PreparePasteImage, so that the preview already uses the overlay options. The
    // id serves the recorded statement.
    placementState().overlayMode = on;
    placementState().overlaySourceId = sourceDocId;
}

RECT PasteWindowRect(const ImageWindowRecord* record, const RECT& image)
{
    RECT out {};
    ImageToWindowRect(record, image.left, image.top, image.right, image.bottom, &out);
    // An enlarged image pixel covers several window pixels, so the inclusive edge moves to the
    // last of them: at zoom 4 a last column starting at 36 ends at 39.
    if (record && record->zoom > 1) {
        out.right += record->zoom - 1;
        out.bottom += record->zoom - 1;
    }
    return out;
}

int PreparePasteImage(ImageWindowRecord* record, bool keepFrame, const char* undoText)
{
    if (!record || !record->view || record->image < 0)
        return -1;
    // Before anything is loaded: loading overwrites the source and bitmap fields, and the pending
    // placement still has to release its own.
    endPendingPlacement();
    PlacementState& p = placementState();
    // Copied because the merge happens long after the caller's text may be gone. A longer text is
    // cut and null becomes empty.
    std::snprintf(p.undoText, sizeof p.undoText, "%s", undoText ? undoText : "");
    if (loadPasteImage(record) != 0)
        return -1;
    return startPlacement(record, keepFrame, false);
}

int PreparePasteDefault(ImageWindowRecord* record, bool keepFrame)
{
    return PreparePasteImage(record, keepFrame, LoadText(IDS_PASTE_UNDO));
}

void PlacePasteRect(HWND window, int command)
{
    ImageWindowRecord* record = window ? GetImageWindowRecord(window) : nullptr;
    if (!record)
        return;
    // With no placement bound, the selected area is copied to the clipboard and becomes the
    // source, so it starts out lying exactly over itself.
    if (!placementState().active) {
        RECT aoi {};
        GetWindowRectOrImage(&aoi, record, 1);
        VtFrmSetRect(window, &aoi);
        if (CopyImageToClipboard(record, false, true))
            PreparePasteImage(record, true, LoadText(IDS_PASTE_UNDO));
    }
    // The frame kind of each placement command; the others place kind 1.
    constexpr struct {
        int command;
        int kind;
    } kKinds[] = {
        {MENU_PASTE_PLACE_FIRST, 2},
        {MENU_PASTE_PLACE_FIRST + 1, 3},
        {MENU_PASTE_PLACE_FIRST + 6, 4},
        {MENU_PASTE_PLACE_FIRST + 7, 5},
        {MENU_PASTE_PLACE_FIRST + 8, 7},
        {MENU_PASTE_PLACE_FIRST + 9, 8},
        {MENU_PASTE_PLACE_LAST, 6},
    };
    int kind = 1;
    for (const auto& k : kKinds)
        if (k.command == command)
            kind = k.kind;
    // The outline is drawn inverted, so it is taken off in its old kind and shown again in the new
    // one.
    VtFrmHide(window);
    VtFrmSetKind(window, kind);
    VtFrmShow(window);
}

int PasteFramesAt(HWND window, int x, int y, const char* undoText)
{
    ImageWindowRecord* record = window ? GetImageWindowRecord(window) : nullptr;
    // A null record is refused in there, so a window that is not an image view ends with -1 here.
    const int slot = PreparePasteImage(record, true, undoText);
    if (slot < 0)
        return -1;
    // The size is known only after the preparation, so the frame is moved now. FinishPaste reads
    // the place back from it.
    const RECT rect = sourceRectAt(x, y);
    VtFrmSetRect(window, &rect);
    drawPreviewNow(record, false);
    const int result = FinishPaste(record, window, slot, true, false);
    InvalidateRect(window, nullptr, FALSE);
    return result;
}

int BeginPaste(ImageWindowRecord* record, BitmapPlacementCallback callback, int /*reserved*/, HBITMAP bitmap)
{
    if (!record || !record->view)
        return -1;
    const int targetType = CorImgTypeOf(record->image);
    if (targetType == 7 || targetType > IMC_RGB48 || targetType < 0)
        return -1;
    // Comes before the bitmap fields are set, because ending the old placement clears the mode and
    // the callback.
    endPendingPlacement();
    PlacementState& p = placementState();
    vtutil::WaitCursor wait;
    // Set before startPlacement, whose rendering is prepared under ForcedOptions, which act in
    // this mode alone.
    p.bitmapMode = true;
    p.callback = callback;
    p.undoText[0] = 0;
    DisplaySetWindowPalette(record->view, targetType, FALSE, record->image);
    p.source = -1;
    p.previewBitmap = nullptr;
    p.previewBitmapOwned = false;
    // Without a bitmap of its own the caller places the clipboard's image.
    if (bitmap) {
        // The caller keeps its bitmap: the preview borrows it, and only the image made from it is
        // freed at the end.
        p.previewBitmap = bitmap;
        p.source = CreateImageFromBitmap(bitmap);
        p.sourceTemporary = true;
        if (p.source >= 0)
            readSourceShape();
    } else if (loadPasteImage(record) != 0) {
        p.source = -1;
    }
    if (p.source < 0) {
        // The mode has to go with the failure; left on, it would force its options onto the next
        // paste.
        p.bitmapMode = false;
        p.callback = nullptr;
        p.previewBitmap = nullptr;
        return -1;
    }
    const int slot = startPlacement(record, false, true);
    if (slot < 0) {
        p.bitmapMode = false;
        p.callback = nullptr;
    }
    return slot;
}

int FinishPaste(ImageWindowRecord* record, HWND window, int slot, bool redraw, bool recordStatement)
{
    PlacementState& p = placementState();
    // Read before tracking ends, since this is the place where the merge goes.
    const RECT rect = frameRect(window);
    VtFrmHide(window);
    // The screen is restored and the slot given up before the merge, so window events during it no
    // longer reach this placement. The source survives, as ReleasePasteResources frees it later.
    EndPasteTracking(slot, window);
    int result = -1;
    // Stays -1 without a record or a source, and then neither a repaint nor a recorded statement
    // follows.
    if (record && p.source >= 0)
        result = ApplyPaste(record, p.source, rect, ActivePasteOptions(), p.undoText, GetProgressCallback())
                == PASTE_MERGE_OK
            ? 0
            : -1;
    if (result == 0 && redraw) {
        // The window rectangle is inclusive; InvalidateRect's is not.
        const RECT merged = PasteWindowRect(record, rect);
        const RECT invalid {merged.left, merged.top, merged.right + 1, merged.bottom + 1};
        InvalidateRect(window, &invalid, FALSE);
    }
    resetFrame(window);
    // A merge that did not happen leaves nothing to replay.
    if (result == 0 && recordStatement)
        recordPasteStatement(rect);
    // Last, because the merge needs the source, and the options and the statement need the overlay
    // mode.
    ReleasePasteResources();
    return result;
}

void AbortPaste(bool bitmapMode, HWND window, int slot)
{
    PlacementState& p = placementState();
    // An empty rectangle and a 0 tell the caller that its bitmap was not placed. The callback is
    // still set here; the release below clears it.
    if (bitmapMode && p.callback)
        p.callback(RECT {0, 0, 0, 0}, 0);
    EndPasteTracking(slot, window);
    resetFrame(window);
    ReleasePasteResources();
}

void CancelPaste()
{
    PlacementState& p = placementState();
    if (p.clientSlot < 0)
        return;
    HWND window = p.window;
    // Same end as AbortPaste, except that a bitmap callback is not called.
    EndPasteTracking(p.clientSlot, window);
    resetFrame(window);
    ReleasePasteResources();
}

void EndPasteTracking(int slot, HWND window)
{
    PlacementState& p = placementState();
    // Cleared before unregistering, so that events raised by that call find no placement to end a
    // second time.
    p.clientSlot = -1;
    if (slot >= 0)
        UnregisterToolClient(nullptr, slot);
    // The inverted outline comes off before the pixels under it are put back.
    VtFrmHide(window);
    p.active = false;
    if (p.previewDrawn) {
        restorePreviewBackground(p.windowDc);
        showDrawing(window);
    }
    deleteBackground();
    // A bitmap lent by the caller or the clipboard is forgotten, not deleted.
    if (p.previewBitmap && p.previewBitmapOwned)
        DeleteObject(p.previewBitmap);
    p.previewBitmap = nullptr;
    p.previewBitmapOwned = false;
}

void ReleasePasteResources()
{
    PlacementState& p = placementState();
    // The rendering state was prepared with the window context and therefore goes before it.
    ReleasePasteRendering(previewRendering());
    releaseWindowDc();
    // An image that the clipboard handed over without ownership stays. Setting the source to -1
    // below keeps a second call from freeing again.
    if (p.source >= 0 && p.sourceTemporary)
        CorImgFree(p.source);
    p.source = -1;
    p.sourceTemporary = false;
    p.overlayMode = false;
    p.bitmapMode = false;
    p.callback = nullptr;
    p.window = nullptr;
}

int RedrawPastePreview()
{
    PlacementState& p = placementState();
    HWND active = GetActiveImageWindow();
    if (p.clientSlot < 0 || !active || !p.window)
        return -1;
    ImageWindowRecord* record = GetImageWindowRecord(p.window);
    if (!record)
        return -1;
    // The order matters: preparing reads the background from the screen, which has to be free of
    // the old preview. VIEW_REDRAW skips this step and draws with the rendering as it stands.
    erasePreview();
    prepareAgain(record);
    drawPreviewNow(record, false);
    return 0;
}

int WINAPI PasteClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    PlacementState& p = placementState();
    // After the placement has ended there is no window and so no record, and the cases below that
    // draw do nothing.
    ImageWindowRecord* record = p.window ? GetImageWindowRecord(p.window) : nullptr;
    switch (event) {
    case WM_SIZE:
        if (flag == 0 && record) {
            erasePreview();
            prepareAgain(record);
        }
        return 0;
    case WM_PAINT:
        // Before the paint the preview comes off, so that the view's own drawing is not mixed with
        // it; after it the fresh pixels become the new background.
        if (flag == 0) {
            erasePreview();
        } else if (!p.suspended && record) {
            prepareAgain(record);
            drawPreviewNow(record, false);
            VtFrmShow(p.window);
        }
        return 0;
    case WM_CHAR:
        // 13 is Enter and accepts, 27 is Escape and abandons. Waiting for flag 1 handles each key
        // once, after the view.
        if (flag == 1 && wParam == 13 && p.clientSlot >= 0)
            acceptPlacement(p.window, slot);
        else if (flag == 1 && wParam == 27 && p.clientSlot >= 0)
            AbortPaste(p.bitmapMode, p.window, slot);
        return 0;
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        if (isViewLayoutCommand(id)) {
            if (flag == 0) {
                erasePreview();
                // Paints that arrive while the ruler changes would draw with the old layout; they
                // are held back until flag 1.
                if (id == kRulerCommand)
                    p.suspended = true;
            } else if (record) {
                // The origin or the zoom may have changed, and the frame keeps its place in the
                // image only with the new mapping.
                giveFrameTheViewMapping(p.window, record);
                if (id == kRulerCommand) {
                    p.suspended = false;
                    prepareAgain(record);
                    drawPreviewNow(record, false);
                    VtFrmShow(p.window);
                } else {
                    // The background is read again here, and the drawing is left to a paint that
                    // follows.
                    prepareAgain(record);
                }
            }
            return 0;
        }
        // Whatever the flag, so the placement is gone at the first notice of the command. The
        // paste options stay allowed because they edit the preview.
        if (id != kPasteOptionsCommand && p.clientSlot >= 0)
            AbortPaste(p.bitmapMode, p.window, slot);
        return 0;
    }
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command internally, so they are masked off before
        // comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE && p.clientSlot >= 0)
            AbortPaste(p.bitmapMode, p.window, slot);
        else if (((wParam & 0xFFF0) == SC_MAXIMIZE) && flag == 0)
            erasePreview();
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The preview must not scroll along with the picture; it comes off first and is drawn
        // again by a later paint.
        if (flag == 0)
            erasePreview();
        return 0;
    case WM_MOUSEMOVE:
        if (!p.buttonDown) {
            SetStatusText(0, LoadText(IDS_PASTE_HINT));
        } else if (record && VtFrmTrackMove(p.window)) {
            drawPreviewNow(record, true);
        }
        return 0;
    case WM_LBUTTONDOWN:
        p.buttonDown = true;
        return 0;
    case WM_LBUTTONUP:
        p.buttonDown = false;
        return 0;
    case WM_RBUTTONUP:
        if (flag == 1 && p.clientSlot >= 0) {
            acceptPlacement(p.window, slot);
            // The 1 sets an accepting right click apart; the other cases return 0.
            return 1;
        }
        return 0;
    case WM_MDIACTIVATE:
        // lParam is the window being activated. Going to a different view abandons the placement.
        if (reinterpret_cast<HWND>(lParam) != p.window && p.clientSlot >= 0)
            AbortPaste(p.bitmapMode, p.window, slot);
        return 0;
    case VIEW_REDRAW:
        if (record && p.clientSlot >= 0) {
            VtFrmHide(p.window);
            drawPreviewNow(record, false);
            VtFrmShow(p.window);
        }
        return 0;
    case TE_CLIENT_REGISTERING:
        if (wParam == 0 && p.clientSlot >= 0)
            AbortPaste(p.bitmapMode, p.window, slot);
        return 0;
    case TE_IMAGE_CLOSED:
        // A tool's bitmap is never merged by the placement: its caller
        // hears that the place is gone.
        if (p.clientSlot >= 0 && p.bitmapMode)
            AbortPaste(true, p.window, slot);
        else if (p.clientSlot >= 0)
            FinishPaste(record, p.window, slot, false, !GetScriptRunFlag());
        return 0;
    case TE_SLOT_FREED:
        // Uses the event's window, since the placement's own may already have been cleared.
        VtFrmHide(window);
        VtFrmSetMode(window, FRM_MODE_NORMAL);
        // The slot is gone: the placement with it (a placement that kept
        // its bound flag would keep the next float command from copying).
        p.clientSlot = -1;
        p.active = false;
        SetStatusText(0, "  ");
        return 0;
    case TE_SLOT_BOUND:
        // A bound slot starts clean: no preview to erase, no suspended painting and no button held
        // from an earlier placement.
        p.previewDrawn = false;
        p.suspended = false;
        if (isMinimised(window))
            UnregisterToolClient(nullptr, slot);
        else
            p.active = true;
        p.buttonDown = false;
        return 0;
    default:
        return 0;
    }
}
