// The calibration scale marker: its placement, the burned-in bitmap, the
// image's marker overlay and the image windows' events that reach it.
#include "marker.h"

#include "markerdlg.h"
#include "onimagedlg.h"
#include "task.h"

#include "kspfx/host.h"
#include "kspfx/kspfx.h"
#include "ksovr50/graphovr.h"
#include "ksovr50/graphpoint.h"
#include "ksovr50/graphrect.h"
#include "ksovr50/graphtext.h"
#include "corimg.h"
#include "opxcal.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtutil/files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace vtcal {
namespace {

// The texts of the burned-in paste: what the user does, and the undo name.
constexpr const char* kPasteHint
    = "Click Continue, drag the marker to its place on the image, then right-click to paste it.";
constexpr const char* kPasteCaption = "Calibration marker";

// The record of tool event 2019, directly or relayed in event 2012: the
// 16-bit event, its wParam, the device context.
struct DrawRecord {
    // A DrawRecord is read straight from an event's lParam by cast, so the order and size of these
    // fields must match what the sender of the event lays out in memory.
    LONG code;
    LONG wParam;
    HDC dc;
};

// Ties the overlay to an image window: gives it the window and the point conversion, then the
// window's current zoom. MarkerOfWindow comes here only while the overlay has no owner window,
// MarkerConnect whenever it is called for an image with a marker.
void connect(SpatialCalTask& task, CkGraphOverlay& overlay, HWND window)
{
    overlay.OnInitialUpdate(window, &ImageWindowPointConvert);
    overlay.SetZoom(pfx::WindowZoomPercent(task.MainWindow(), window), FALSE);
}

bool isLine(const CkGraphObj* obj)
{
    // Shape number, runtime class and category must all agree. The category test leaves out the
    // default object, which has the same class and shape but only serves as the pattern for new
    // bars.
    return obj && obj->GetShape() == kShapeMarkerLine && obj->IsKindOf(RUNTIME_CLASS(CkGraphObjLine))
        && obj->IsCategory(CAT_ORDINARY);
}

bool isLabel(const CkGraphObj* obj)
{
    return obj && obj->GetShape() == kShapeMarkerLabel && obj->IsKindOf(RUNTIME_CLASS(CkGraphObjText))
        && obj->IsCategory(CAT_ORDINARY);
}

CkGraphObjText* firstLabel(CkGraphOverlay& overlay)
{
    for (CkGraphObj* obj : overlay.GetObjList())
        if (isLabel(obj))
            return static_cast<CkGraphObjText*>(obj);
    return nullptr;
}

// The pointers stay owned by the overlay. The result is a separate vector, so a caller may remove
// objects from the overlay while walking it.
std::vector<CkGraphObj*> lines(CkGraphOverlay& overlay)
{
    std::vector<CkGraphObj*> found;
    for (CkGraphObj* obj : overlay.GetObjList())
        if (isLine(obj))
            found.push_back(obj);
    return found;
}

// The last step for a new bar or label, run after its position and look are set.
void finish(CkGraphOverlay& overlay, CkGraphObj* obj)
{
    overlay.AddObj(obj);
    // The first argument names the bits to clear, the second the bits to set; here bits are only
    // cleared.
    obj->ModifyStyle(kMarkerFixedStyle, 0);
    obj->CreationDone(TRUE);
}

// The colour on every default and ordinary object (texts: also their text colour).
void applyColour(CkGraphOverlay& overlay, COLORREF colour)
{
    for (CkGraphObj* obj : overlay.GetObjList()) {
        obj->SetPenColor(colour);
        if (obj->IsKindOf(RUNTIME_CLASS(CkGraphObjText)))
            static_cast<CkGraphObjText*>(obj)->SetTextColor(colour);
    }
}

void applyWidth(CkGraphOverlay& overlay, int width)
{
    // The default object gets the width too, so that it agrees with the bars already drawn;
    // lines() does not return it.
    if (CkGraphObj* def = overlay.GetDefaultObj(RUNTIME_CLASS(CkGraphObjLine), kShapeMarkerLine))
        def->SetPenWidth(width);
    for (CkGraphObj* obj : lines(overlay))
        obj->SetPenWidth(width);
}

void applyEnds(CkGraphOverlay& overlay, int ends)
{
    std::vector<CkGraphObj*> targets = lines(overlay);
    if (CkGraphObj* def = overlay.GetDefaultObj(RUNTIME_CLASS(CkGraphObjLine), kShapeMarkerLine))
        targets.push_back(def);
    for (CkGraphObj* obj : targets) {
        // Endings 0 and 1 are the two ends of a line, and the marker gives both the same look.
        obj->SetLineEnding(0, ends);
        obj->SetLineEnding(1, ends);
    }
}

void applyFont(CkGraphOverlay& overlay, const LOGFONT& font)
{
    if (auto* def
        = static_cast<CkGraphObjText*>(overlay.GetDefaultObj(RUNTIME_CLASS(CkGraphObjText), kShapeMarkerLabel)))
        def->SetLogfont(font);
    for (CkGraphObj* obj : overlay.GetObjList())
        if (isLabel(obj))
            static_cast<CkGraphObjText*>(obj)->SetLogfont(font);
}

void repaint(HWND window)
{
    // A null window must not reach InvalidateRect, which would then invalidate all windows on the
    // desktop rather than none.
    if (window)
        InvalidateRect(window, nullptr, TRUE);
}

// The burned-in marker: the bitmap on the clipboard, pasted by the user.
int burnIn(SpatialCalTask& task, int style, int L, const std::string& text)
{
    // This function owns the bitmap until SetClipboardData succeeds. Each failure after this point
    // therefore deletes it, and after success it belongs to the system and must not be deleted
    // here.
    HBITMAP bitmap = MarkerBurnBitmap(style, L, text);
    if (!bitmap)
        return -8;
    const HWND main = task.MainWindow();
    if (!OpenClipboard(main)) {
        DeleteObject(bitmap);
        return -8;
    }
    // Emptying the clipboard also makes the main window its owner, which has to happen before data
    // is placed on it.
    EmptyClipboard();
    if (!SetClipboardData(CF_BITMAP, bitmap)) {
        CloseClipboard();
        DeleteObject(bitmap);
        return -8;
    }
    // The clipboard is closed before the paste starts, because no other window can open it while
    // this one holds it.
    CloseClipboard();
    VtWsPasteEx(kPasteHint, kPasteCaption);
    return 0;
}

} // namespace

// Measures the text first, sizes the bitmap from it, then paints box, text and bar in that order.
// The caller owns the returned bitmap. Each early exit frees what was made up to that point.
HBITMAP MarkerBurnBitmap(int style, int L, const std::string& text)
{
    if (style < 0 || style > 3 || L <= 0)
        return nullptr;
    const MarkerBurnLayout metrics = MarkerBurnMetrics(L);
    LOGFONT lf {};
    // The system font's description fills the fields not set below, such as the character set.
    // Width 0 lets GDI pick the width that suits the height.
    GetObject(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
    lf.lfHeight = metrics.fontHeight;
    lf.lfWidth = 0;
    lf.lfWeight = 0;
    lf.lfItalic = lf.lfUnderline = lf.lfStrikeOut = 0;
    lf.lfPitchAndFamily = FF_SWISS;
    HFONT font = CreateFontIndirect(&lf);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The screen context only serves as the model for the memory context and can be released at
    // once.
    ReleaseDC(nullptr, screen);
    if (!dc || !font) {
        if (dc)
            DeleteDC(dc);
        if (font)
            DeleteObject(font);
        return nullptr;
    }
    HGDIOBJ oldFont = SelectObject(dc, font);
    SIZE extent {};
    // The font must already be selected here, since the extent is measured with the context's
    // current font. The plan for the bitmap's size depends on it.
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    const MarkerBurnPlan plan = MarkerBurnPlanFor(L, extent.cx, extent.cy);
    // One plane with one bit per pixel makes the bitmap monochrome, so the drawing below uses
    // nothing but black and white.
    HBITMAP bitmap = CreateBitmap(plan.width, plan.height, 1, 1, nullptr);
    if (!bitmap) {
        SelectObject(dc, oldFont);
        DeleteObject(font);
        DeleteDC(dc);
        return nullptr;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    // Styles 0 and 1 are white boxes, 2 and 3 black; 0 and 3 have white frames.
    const bool whiteBox = style <= 1;
    const bool whiteFrame = style == 0 || style == 3;
    // Text and bar take the opposite of the box colour. Style 3, for example, has a black box with
    // a white frame, and so white text and a white bar.
    const COLORREF ink = whiteBox ? RGB(0, 0, 0) : RGB(255, 255, 255);
    HBRUSH box = static_cast<HBRUSH>(GetStockObject(whiteBox ? WHITE_BRUSH : BLACK_BRUSH));
    HPEN frame = static_cast<HPEN>(GetStockObject(whiteFrame ? WHITE_PEN : BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, box);
    HGDIOBJ oldPen = SelectObject(dc, frame);
    // The rectangle is filled as well as framed, so it has to come before the text and the bar or
    // it would cover them.
    Rectangle(dc, 0, 0, plan.width, plan.height);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    TextOut(dc, plan.textX, plan.textY, text.c_str(), static_cast<int>(text.size()));
    HPEN bar = static_cast<HPEN>(GetStockObject(whiteBox ? BLACK_PEN : WHITE_PEN));
    // The pen returned here is the stock frame pen and can be dropped; oldPen still holds the
    // context's original one.
    SelectObject(dc, bar);
    const int x0 = plan.barX, y = plan.barY, k = plan.halfTick;
    MoveToEx(dc, x0, y - k, nullptr);
    LineTo(dc, x0, y + k);
    MoveToEx(dc, x0, y, nullptr);
    // LineTo leaves out its end point, so the bar itself covers x0 to x0 + L - 1. Column x0 + L
    // belongs to the right tick. With x0 = 10 and L = 100 the bar ends at 109 and the tick stands
    // at 110.
    LineTo(dc, x0 + L, y);
    MoveToEx(dc, x0 + L, y - k, nullptr);
    LineTo(dc, x0 + L, y + k);
    // The original objects go back in before the font and the context are deleted: a font still
    // selected cannot be deleted properly, and the bitmap must be free of this context before it
    // can go to the clipboard.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldBitmap);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    DeleteDC(dc);
    return bitmap;
}

// ---- The marker of an image ----

CkGraphOverlay* MarkerOfImage(int32_t image)
{
    if (image < 0)
        return nullptr;
    LONG size = 0;
    // The tag holds the overlay's address, not the overlay. Any other size means the data is not
    // such an address, and reading it into the pointer below could overrun it.
    if (CorImgGetDataSize(image, kTagMarker, &size) != 0 || size != static_cast<LONG>(sizeof(void*)))
        return nullptr;
    void* pointer = nullptr;
    if (CorImgGetData(image, kTagMarker, &pointer) != 0 || !pointer)
        return nullptr;
    // The address is first taken as a CObject so that its runtime class can be checked before it
    // is used as an overlay. The overlay kind is checked last.
    auto* object = static_cast<CObject*>(pointer);
    if (!object->IsKindOf(RUNTIME_CLASS(CkGraphOverlay)))
        return nullptr;
    auto* overlay = static_cast<CkGraphOverlay*>(object);
    return overlay->IsOvrKindOf(kMarkerOverlayKind) ? overlay : nullptr;
}

CkGraphOverlay* MarkerOfWindow(SpatialCalTask& task, HWND window)
{
    const HWND main = task.MainWindow();
    if (!window)
        window = pfx::ActiveWindow(main);
    if (!window)
        return nullptr;
    CkGraphOverlay* overlay = MarkerOfImage(pfx::WindowImage(main, window));
    if (!overlay)
        return nullptr;
    // An overlay made while its image was not in the active window has no owner yet. It is
    // connected on the first lookup through a window and takes the settings of that moment.
    if (!overlay->GetOwnerHwnd()) {
        connect(task, *overlay, window);
        MarkerSetDefaults(task, *overlay);
    }
    overlay->SetZoom(pfx::WindowZoomPercent(main, window), TRUE);
    return overlay;
}

void MarkerActivate(SpatialCalTask& task, HWND window, bool on)
{
    if (!window)
        return;
    // Deactivation may come from a window on its way out: its marker is
    // only looked up, not connected or zoomed.
    CkGraphOverlay* overlay
        = on ? MarkerOfWindow(task, window) : MarkerOfImage(pfx::WindowImage(task.MainWindow(), window));
    if (overlay)
        overlay->OnActivateView(on ? TRUE : FALSE);
}

LOGFONT MarkerFont(const SpatialCalTask& task)
{
    const MarkerSettings& s = task.marker();
    LOGFONT font {};
    font.lfHeight = s.fontHeight;
    font.lfWeight = s.fontWeight;
    font.lfItalic = s.italic ? 1 : 0;
    font.lfUnderline = s.underline ? 1 : 0;
    // The structure was zeroed above, so copying at most LF_FACESIZE - 1 characters leaves a
    // terminator. A face name of 40 characters is cut to 31.
    std::strncpy(font.lfFaceName, s.fontFace.c_str(), LF_FACESIZE - 1);
    return font;
}

// Changes only the overlay's default objects; bars and labels already drawn get new settings
// through MarkerApplySettings. It may run several times on one overlay.
void MarkerSetDefaults(SpatialCalTask& task, CkGraphOverlay& overlay)
{
    const MarkerSettings& s = task.marker();
    if (CkGraphObj* any = overlay.GetDefaultObj(RUNTIME_CLASS(CkGraphObj), -1)) {
        any->SetPenColor(s.colour);
        any->SetRectStyle(0);
        any->ModifyStyle(GOS_DELETABLE, 0);
    }
    if (CkGraphObj* arrow = overlay.GetDefaultObj(RUNTIME_CLASS(CkGraphObjLine), 1)) {
        arrow->SetPenColor(s.colour);
        arrow->SetLineEnding(0, 7);
        arrow->SetLineEnding(1, 7);
    }
    if (CkGraphObj* plain = overlay.GetDefaultObj(RUNTIME_CLASS(CkGraphObjLine), 2)) {
        plain->SetPenColor(s.colour);
        plain->SetLineEnding(0, 0);
        plain->SetLineEnding(1, 0);
    }
    if (auto* point = static_cast<CkGraphObjPoint*>(overlay.GetDefaultObj(RUNTIME_CLASS(CkGraphObjPoint), 3))) {
        point->SetPenColor(s.colour);
        // The count keeps repeated calls from adding the two elements again: once both are in, it
        // is above 1 and this step is skipped.
        if (point->GetElementCount() <= 1) {
            point->AddElement(6, CPoint(0, 0), CPoint(0, 0));
            point->AddElement(9, CPoint(0, 0), CPoint(0, 0));
        }
    }
    if (CkGraphObj* bar = overlay.GetDefaultObj(RUNTIME_CLASS(CkGraphObjLine), kShapeMarkerLine)) {
        bar->SetPenColor(s.colour);
        bar->SetLineEnding(0, s.lineEnds);
        bar->SetLineEnding(1, s.lineEnds);
        bar->SetPenWidth(s.lineWidth);
    }
    if (auto* text
        = static_cast<CkGraphObjText*>(overlay.GetDefaultObj(RUNTIME_CLASS(CkGraphObjText), kShapeMarkerLabel))) {
        text->SetPenColor(s.colour);
        text->SetTextColor(s.colour);
        text->SetLogfont(MarkerFont(task));
    }
}

CkGraphOverlay* MarkerMakeOverlay(SpatialCalTask& task, int32_t image)
{
    const HWND main = task.MainWindow();
    const HWND active = pfx::ActiveWindow(main);
    const int32_t activeImage = active ? pfx::WindowImage(main, active) : -1;
    if (image < 0) {
        // Going through MarkerOfWindow rather than returning the overlay directly also connects it
        // if needed and brings its zoom up to date.
        if (MarkerOfImage(activeImage))
            return MarkerOfWindow(task, active);
        image = activeImage;
    }
    if (image < 0)
        return nullptr;
    if (CkGraphOverlay* existing = MarkerOfImage(image))
        return existing;
    auto* overlay = new (std::nothrow) CkGraphOverlay(kMarkerOverlayKind, nullptr);
    if (!overlay)
        return nullptr;
    overlay->SetAllowEmpty(TRUE);
    void* pointer = overlay;
    // What is stored is the pointer's own bytes, which is the size MarkerOfImage checks for. Once
    // stored, the overlay lives until MarkerImageClosed deletes it; if storing fails, nothing else
    // refers to it and it is deleted here.
    if (CorImgSetLocalData(image, &pointer, static_cast<LONG>(sizeof pointer), kTagMarker, -1) != 0) {
        delete overlay;
        return nullptr;
    }
    // For an image that is not in the active window the overlay stays unconnected, and
    // MarkerConnect or MarkerOfWindow does it later.
    if (active && image == activeImage) {
        connect(task, *overlay, active);
        overlay->OnActivateView(TRUE);
    }
    MarkerSetDefaults(task, *overlay);
    return overlay;
}

CkGraphObj* MarkerAddLine(SpatialCalTask& task, CkGraphOverlay& overlay, POINT from, POINT to)
{
    CkGraphObj* line = overlay.CreateObj(RUNTIME_CLASS(CkGraphObjLine), kShapeMarkerLine, TRUE);
    if (!line)
        return nullptr;
    // The bar is placed by its handles, 1 at the start and 2 at the end. Only the colour is set
    // here; width and line ends are kept on the default object by MarkerSetDefaults.
    line->MoveObjTo(CPoint(from.x, from.y), FALSE, FALSE);
    line->MoveHandleTo(1, CPoint(from.x, from.y), FALSE, FALSE);
    line->MoveHandleTo(2, CPoint(to.x, to.y), FALSE, FALSE);
    line->SetPenColor(task.marker().colour);
    finish(overlay, line);
    return line;
}

CkGraphObj* MarkerAddLabel(
    SpatialCalTask& task, CkGraphOverlay& overlay, POINT at, const std::string& text, const LOGFONT* font)
{
    auto* label
        = static_cast<CkGraphObjText*>(overlay.CreateObj(RUNTIME_CLASS(CkGraphObjText), kShapeMarkerLabel, TRUE));
    if (!label)
        return nullptr;
    label->MoveObjTo(CPoint(at.x, at.y), FALSE, FALSE);
    label->SetLogfont(font ? *font : MarkerFont(task));
    // Autosizing is switched on before the text goes in, since MarkerCreate places the label by
    // its bounding box.
    label->SetBoolParam(BP_AUTOSIZE, 1);
    label->SetText(text.c_str(), TRUE);
    label->SetTextColor(task.marker().colour);
    label->SetPenColor(task.marker().colour);
    finish(overlay, label);
    return label;
}

void MarkerRemoveObjects(SpatialCalTask& task)
{
    CkGraphOverlay* overlay = MarkerOfWindow(task, nullptr);
    if (!overlay)
        return;
    // The objects are collected first and removed afterwards, because removal changes the list
    // that the search walks.
    std::vector<CkGraphObj*> doomed = lines(*overlay);
    if (CkGraphObjText* label = firstLabel(*overlay))
        doomed.push_back(label);
    for (CkGraphObj* obj : doomed)
        overlay->RemoveObj(obj);
    repaint(overlay->GetOwnerHwnd());
}

bool MarkerHasLines(SpatialCalTask& task)
{
    CkGraphOverlay* overlay = MarkerOfWindow(task, nullptr);
    return overlay && !lines(*overlay).empty();
}

// Checks the calibration, the image, the style and the bar lengths before anything is drawn, so
// that a refusal with -6 or -7 leaves an existing marker as it was.
int MarkerCreate(SpatialCalTask& task)
{
    SpatialValues values;
    if (!task.current() || !SpatialCalTask::read(task.current(), values))
        return -6;
    const HWND main = task.MainWindow();
    const int32_t image = pfx::ActiveImage(main);
    if (image < 0)
        return -6;
    WORD size[2] = {0, 0};
    if (CorImgControl(image, COR_CTL_SIZE, 0, 0, size) != 0)
        return -6;
    const int W = size[0], H = size[1];
    const MarkerSettings& s = task.marker();
    const int style = MarkerMadeStyle(s.style);
    if (style < 0)
        return -7;
    // Turns pixels per unit into units per pixel, with 0 for an axis without a positive scale,
    // which avoids dividing by zero. At 4 pixels per unit a pixel is 0.25 units, so a length of 10
    // gives a bar of 40 pixels. A length of 200 gives 800, which is refused on an image 512 wide.
    const auto unitsPerPixel
        = [&](int axis) { return values.pixelsPerUnit[axis] > 0 ? 1.0 / values.pixelsPerUnit[axis] : 0.0; };
    const int L = MarkerBarPixels(s.length, unitsPerPixel(0));
    if (L <= 0 || L > W)
        return -7;
    int Lv = 0;
    // The vertical bar uses the y scale and is checked against the height, as pixels need not be
    // square. For the same length, 4 pixels per unit in x and 2 in y give bars of 40 and 20
    // pixels.
    if (style == 5 || style == 6) {
        Lv = MarkerBarPixels(s.length, unitsPerPixel(1));
        if (Lv <= 0 || Lv > H)
            return -7;
    }
    const std::string text = MarkerLabelText(s.length, values.unit);
    // The burned-in styles leave here, before an overlay is made or an existing marker is touched.
    if (style >= 0 && style <= 3)
        return burnIn(task, style, L, text);
    const MarkerPlacement place = MarkerPlace(style, W, H, L, Lv);
    CkGraphOverlay* overlay = MarkerMakeOverlay(task, -1);
    if (!overlay)
        return -8;
    // A marker that already has bars is replaced, not added to.
    if (MarkerHasLines(task))
        MarkerRemoveObjects(task);
    if (place.horizontal)
        MarkerAddLine(task, *overlay, place.hFrom, place.hTo);
    if (place.vertical)
        MarkerAddLine(task, *overlay, place.vFrom, place.vTo);
    // The label's size is known only once it exists with its font and text. It is therefore made
    // at the origin, measured, and then moved to the place worked out from its width and height.
    if (CkGraphObj* label = MarkerAddLabel(task, *overlay, POINT {0, 0}, text, nullptr)) {
        const CRect box = label->GetBoundRect();
        const POINT at = MarkerPlaceLabel(style, place, W, H, box.Width(), box.Height());
        label->MoveObjTo(CPoint(at.x, at.y), FALSE, FALSE);
    }
    PfxSendPluginMessage(REQ_VIEW_OP_BROADCAST, task.GetClientId());
    overlay->OnActivateView(TRUE);
    overlay->SetToolSelection();
    repaint(overlay->GetOwnerHwnd());
    return 0;
}

void MarkerSetEditMode(SpatialCalTask& task, bool on)
{
    // The mode is stored even when the active image has no marker, since MarkerMouse and
    // MarkerDoubleClick test it for whichever window the event comes from.
    task.setMarkerEditMode(on);
    CkGraphOverlay* overlay = MarkerOfWindow(task, nullptr);
    if (!overlay)
        return;
    if (on) {
        PfxSendPluginMessage(REQ_VIEW_OP_BROADCAST, task.GetClientId());
        overlay->OnActivateView(TRUE);
        overlay->SetToolSelection();
    } else {
        // The loop runs over a copy of the selection, because deselecting an object changes the
        // list itself.
        for (CkGraphObj* obj : std::vector<CkGraphObj*>(overlay->GetSelList()))
            overlay->Deselect(obj);
        overlay->OnActivateView(FALSE);
    }
}

void MarkerApplySettings(SpatialCalTask& task, int part)
{
    CkGraphOverlay* overlay = MarkerOfWindow(task, nullptr);
    if (!overlay)
        return;
    const MarkerSettings& s = task.marker();
    if (part == 1 || part == -1)
        applyColour(*overlay, s.colour);
    if (part == 2 || part == -1)
        applyWidth(*overlay, s.lineWidth);
    if (part == 3 || part == -1)
        applyEnds(*overlay, s.lineEnds);
    if (part == 4 || part == -1)
        applyFont(*overlay, MarkerFont(task));
    repaint(overlay->GetOwnerHwnd());
}

// ---- Events ----

int MarkerMouse(SpatialCalTask& task, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Outside edit mode the answer is 0 before the marker is even looked up.
    if (!task.markerEditMode())
        return 0;
    CkGraphOverlay* overlay = MarkerOfWindow(task, window);
    if (!overlay)
        return 0;
    // The signed macros matter here: with the mouse captured, a point left of or above the window
    // has negative coordinates.
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const auto flags = static_cast<UINT>(wParam);
    switch (message) {
    case WM_LBUTTONDOWN:
        return overlay->OnLButtonDown(flags, point) ? 1 : 0;
    case WM_LBUTTONUP:
        return overlay->OnLButtonUp(flags, point) ? 1 : 0;
    case WM_MOUSEMOVE:
        return overlay->OnMouseMove(flags, point) ? 1 : 0;
    case WM_SETCURSOR:
        // This message packs its parameters differently: wParam is the window under the cursor,
        // and lParam holds the hit-test code and the mouse message. The point and flags computed
        // above have no meaning for it.
        return overlay->OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam)) ? 1 : 0;
    default:
        return 0;
    }
}

int MarkerDoubleClick(SpatialCalTask& task, HWND window, WPARAM, LPARAM)
{
    if (!task.markerEditMode())
        return 0;
    CkGraphOverlay* overlay = MarkerOfWindow(task, window);
    if (!overlay || overlay->GetSelList().empty())
        return 0;
    // With several objects selected, the first one in the list decides whether the double click is
    // the marker's.
    const int shape = overlay->GetSelList().front()->GetShape();
    if (shape != kShapeMarkerLine && shape != kShapeMarkerLabel)
        return 0;
    MarkerEditProperties(task, window);
    return 1;
}

int MarkerPaint(SpatialCalTask& task, HWND window, int flag)
{
    // Only the call made after the image is drawn counts; a marker drawn earlier would be painted
    // over by the image.
    if (flag != 1 || !window)
        return 0;
    CkGraphOverlay* overlay = MarkerOfWindow(task, window);
    if (!overlay)
        return 0;
    HDC dc = GetDC(window);
    if (!dc)
        return 0;
    overlay->Draw(dc, GOD_WINDOW);
    ReleaseDC(window, dc);
    return 0;
}

int MarkerDrawOverlay(SpatialCalTask& task, HWND, LPARAM record)
{
    const auto* draw = reinterpret_cast<const DrawRecord*>(record);
    if (!draw || !draw->dc)
        return 0;
    // The marker comes from the active image window, and it is drawn scaled into the given context
    // rather than with the window mode that MarkerPaint uses.
    if (CkGraphOverlay* overlay = MarkerOfWindow(task, nullptr))
        overlay->Draw(draw->dc, GOD_SCALED);
    return 0;
}

int MarkerRelayedDraw(SpatialCalTask& task, HWND window, LPARAM record)
{
    const auto* relay = reinterpret_cast<const DrawRecord*>(record);
    // Only the low 16 bits carry the event number, so a code of 0x107E3 still counts as 2019
    // (0x7E3). The record then goes on unchanged, as both events share its layout.
    if (relay && static_cast<WORD>(relay->code & 0xFFFF) == 2019)
        return MarkerDrawOverlay(task, window, record);
    return 0;
}

void MarkerConnect(SpatialCalTask& task, HWND window, int32_t image)
{
    CkGraphOverlay* overlay = MarkerOfImage(image);
    if (!overlay || !window)
        return;
    connect(task, *overlay, window);
    // The defaults are taken anew from the current settings. The marker is then activated and
    // deactivated in turn, so it ends up connected but inactive.
    MarkerSetDefaults(task, *overlay);
    overlay->OnActivateView(TRUE);
    overlay->OnActivateView(FALSE);
}

void MarkerImageClosed(SpatialCalTask&, HWND, int32_t image)
{
    CkGraphOverlay* overlay = MarkerOfImage(image);
    if (!overlay)
        return;
    // The tag is overwritten with a null pointer before the overlay is deleted, so that a later
    // MarkerOfImage finds null instead of the address of a deleted object.
    void* none = nullptr;
    CorImgSetLocalData(image, &none, static_cast<LONG>(sizeof none), kTagMarker, -1);
    delete overlay;
}

void MarkerSettingChanged(SpatialCalTask& task, int code)
{
    // Translates the setting codes into the part numbers of MarkerApplySettings; other codes
    // change nothing. The colour also goes to the on-image dialog's pen.
    switch (code) {
    case 10:
        MarkerApplySettings(task, 1);
        OnImageSetPenColour(task, task.marker().colour);
        break;
    case 16:
    case 17:
        // Both codes apply the whole font, because MarkerFont builds it anew from all the font
        // settings.
        MarkerApplySettings(task, 4);
        break;
    case 18:
        MarkerApplySettings(task, 2);
        break;
    case 19:
        MarkerApplySettings(task, 3);
        break;
    default:
        break;
    }
}

} // namespace vtcal
