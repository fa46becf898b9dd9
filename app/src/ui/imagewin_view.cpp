// The image view: creation of the record, painting and the view's messages
// and commands.
#include "ui/imagewin_classes.h"
#include "ui/state.h"

#include "model/programinfo.h"
#include "vtproto/appmsg.h"
#include "corimg.h"
#include "ui/macromsg.h"
#include "model/record.h"
#include "vtproto/apprequest.h"
#include "model/toolevent.h"
#include "model/toolmod.h"
#include "vtproto/toolproto.h"
#include "vtfrmwk.h"
#include "vtmcall32.h"
#include "vtutil/basicstr.h"
#include "vtutil32.h"
#include "ui/zoom.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

ImageWindowUiContext& views()
{
    return Ui().imageWindows;
}

// onInitialUpdate stores the record pointer at offset 0 of these extra bytes, and preCreateWindow
// compares the count with the registered class to tell whether that class has the expected room.
constexpr int kViewExtraBytes = 20;

// Hands one line to the macro recorder as it stands. SendMessage returns after the line has been
// handled, so the pointer into text stays valid throughout. Without a main window the handler is
// called directly with the same arguments.
void recordPlainLine(const std::string& text)
{
    if (HWND main = GetMainWindow())
        SendMessage(main, MSG_MACRO_RECORD, 1, reinterpret_cast<LPARAM>(text.c_str()));
    else
        HandleMacroRecord(nullptr, 1, reinterpret_cast<LPARAM>(text.c_str()));
}

bool intersect(RECT& out, const RECT& a, const RECT& b)
{
    return IntersectRect(&out, &a, &b) != 0;
}

// A null rect is a legal argument: VIEW_AOI_CLEARED uses it to send the request with no rectangle.
// The call is synchronous, so callers may pass the address of a local RECT. With no main window
// the request is dropped.
void sendAoiRequest(UINT code, const RECT* rect)
{
    if (HWND main = GetMainWindow())
        SendMessage(main, MSG_APP_REQUEST, code, reinterpret_cast<LPARAM>(rect));
}

// The outline tracker's rectangle of the view, handed on as an AOI request.
void sendOutlineRect(HWND view, UINT code)
{
    RECT r {};
    VtFrmGetRect(view, &r);
    sendAoiRequest(code, &r);
}

HWND frameOf(HWND view)
{
    return view ? GetParent(view) : nullptr;
}

// A lookup table may belong to the image as a whole or to its current frame, so both places are
// asked. A table of size zero counts as no tint.
bool imageHasTint(int image)
{
    LONG size = 0;
    if (CorImgGetDataSize(image, COR_TAG_LUT_PTR, &size) >= 0 && size > 0)
        return true;
    return CorImgGetFrameDataSize(image, COR_TAG_LUT_PTR, GetCurrentFrame(image), &size) >= 0 && size > 0;
}

// The view's context menu (zoom, tints, dye, capture area, information).
void showContextMenu(HWND view, POINT pt)
{
    ImageWindowRecord* record = GetImageWindowRecord(view);
    if (!record)
        return;
    HMENU popup = CreatePopupMenu();
    static const char* const kZoomTexts[] = {"10%", "25%", "50%", "100%", "200%", "400%", "800%", "1600%"};
    // Entry i carries command 811 + i, so "50%" at index 2 is 813. onCommand hands 811 to 818 on
    // to ViewZoomCommand, so the order of the texts must match those ids.
    for (int i = 0; i < 8; ++i)
        AppendMenu(popup, MF_STRING, static_cast<UINT_PTR>(811 + i), kZoomTexts[i]);
    AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenu(popup, MF_STRING, 1085, "Tint &Red");
    AppendMenu(popup, MF_STRING, 1086, "Tint &Green");
    AppendMenu(popup, MF_STRING, 1087, "Tint &Blue");
    AppendMenu(popup, MF_STRING, 1089, "Remove &Tint");
    AppendMenu(popup, MF_STRING, 1088, "Apply &Dye...");
    AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenu(popup, MF_STRING, 1090, "Set &Capture AOI");
    AppendMenu(popup, MF_STRING, 3005, "Image &Information...");
    // The tick is set by command id. A zoom whose command is not in this menu leaves all entries
    // unticked, because CheckMenuItem ignores an unknown id.
    CheckMenuItem(popup, static_cast<UINT>(ZoomCommandForFactor(record->zoom)), MF_BYCOMMAND | MF_CHECKED);
    LONG type = 0;
    CorImgControl(record->image, COR_CTL_TYPE, 0, 0, &type);
    // The RGB types lose all four tint entries and the dye entry. Other types keep them, except
    // that "Remove Tint" is greyed when neither the image nor its current frame has a lookup
    // table.
    if (type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48) {
        for (UINT id : {1085u, 1086u, 1087u, 1089u, 1088u})
            EnableMenuItem(popup, id, MF_BYCOMMAND | MF_GRAYED);
    } else if (!imageHasTint(record->image)) {
        EnableMenuItem(popup, 1089, MF_BYCOMMAND | MF_GRAYED);
    }
    RECT aoi {};
    HWND main = GetMainWindow();
    const bool hasAoi = main && SendMessage(main, MSG_APP_REQUEST, 71, reinterpret_cast<LPARAM>(&aoi)) > 0;
    char buffer[64] = {};
    // The tests run left to right and stop at the first failure, so the acquisition calls are made
    // only once a capture area is known to exist.
    if (!hasAoi || !VtAcqShow(11, 0) || VtAcqControl(-32720, 1, buffer) != 0)
        EnableMenuItem(popup, 1090, MF_BYCOMMAND | MF_GRAYED);
    // The point arrives in client coordinates, while TrackPopupMenu wants screen coordinates. The
    // view is the menu's owner, so the chosen id comes back to it as WM_COMMAND, and the menu
    // itself can be destroyed as soon as the call returns.
    ClientToScreen(view, &pt);
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, pt.x, pt.y, 0, view, nullptr);
    DestroyMenu(popup);
}

} // namespace

CVtwinView::CVtwinView() = default;

// The result is null when the view has no document or one of another type, so callers test it
// before use.
CVtwinDoc* CVtwinView::vtDocument() const
{
    return dynamic_cast<CVtwinDoc*>(document());
}

bool CVtwinView::preCreateWindow(CREATESTRUCT& cs)
{
    if (!appfw::View::preCreateWindow(cs))
        return false;
    HINSTANCE instance = cs.hInstance ? cs.hInstance : AppInstance();
    cs.hInstance = instance;
    cs.lpszClass = IMAGE_VIEW_CLASS;
    // The image runs to the view's edges: the frame sizes computed for a
    // new window count no view border.
    cs.style &= ~WS_BORDER;
    WNDCLASS wc {};
    // A class already registered with the right number of extra bytes is reused. One with another
    // count is replaced, since storing the record pointer in a window without that room would
    // fail.
    if (GetClassInfo(instance, IMAGE_VIEW_CLASS, &wc) && wc.cbWndExtra == kViewExtraBytes)
        return true;
    UnregisterClass(IMAGE_VIEW_CLASS, instance);
    // CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK, which windowProc offers to the
    // tools. The redraw styles are left out, so a resize alone does not invalidate the whole view.
    return appfw::registerFrameworkClass(instance, IMAGE_VIEW_CLASS, CS_DBLCLKS, kViewExtraBytes);
}

namespace {

// A 16-bit image that comes without a display range (12-bit data in a
// 16-bit file is the common case) would open almost black through the
// full 0..65535 spread: its window shows the image's own minimum..maximum
// instead, as a best fit that no statement records.  A flat image keeps
// the full spread.
void showOwnSpanOfDeepImage(int image)
{
    LONG type = -1;
    COR_DISPLAY_RANGE range {};
    if (CorImgControl(image, COR_CTL_TYPE, 0, 0, &type) != 0 || type != IMC_GRAY16
        || CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &range) != 0 || !range.noRange)
        return;
    // The copy is taken before the fit overwrites the range. If each pixel of an image is 1200,
    // the fit yields low = high = 1200, the test below finds high <= low, and this copy is put
    // back.
    const COR_DISPLAY_RANGE none = range;
    if (CorImgControl(image, COR_CTL_FIT_DISPLAY_RANGE, 1, 0, nullptr) != 0)
        return;
    if (CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &range) == 0 && range.high <= range.low)
        CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, const_cast<COR_DISPLAY_RANGE*>(&none));
}

} // namespace

// Turns a document that holds an image into a working window: record first, then outline, frame
// size, title and layout, and last the announcement to the tools. A document without an image (a
// negative handle) leaves the view without a record, and the other methods test for that.
void CVtwinView::onInitialUpdate()
{
    CVtwinDoc* doc = vtDocument();
    if (!doc || doc->image < 0)
        return;
    const int image = doc->image;
    showOwnSpanOfDeepImage(image);
    CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr);

    ImageWindowRecord* record = AllocImageWindowRecord();
    if (!record) {
        // Without a record the image cannot be shown, so it is freed here. Setting the handle to
        // -1 keeps the document from referring to a freed image.
        CorImgFree(image);
        doc->image = -1;
        return;
    }
    record->image = image;
    const uint16_t id = AssignDocumentId(record);
    record->view = m_hwnd;
    char line[64];
    std::snprintf(line, sizeof line, "' New workspace document ID is %d", id);
    recordPlainLine(line);

    LONG size = 0;
    int32_t zoom = 0;
    // A zoom stored with the image is used only if it is exactly four bytes, the size of the
    // variable it is read into. A missing, unreadable or zero value leaves the record's initial
    // zoom.
    if (CorImgGetDataSize(image, -907, &size) >= 0 && size == 4 && CorImgGetData(image, -907, &zoom) >= 0 && zoom != 0)
        record->zoom = zoom;

    RECT imageRect {};
    CorImgControl(image, COR_CTL_RECT, 0, 0, &imageRect);
    VtFrmAttach(m_hwnd, &imageRect);
    VtFrmSetKind(m_hwnd, 2);
    VtFrmOption(m_hwnd, WM_CREATE, 0, 0);

    WORD dims[2] = {0, 0};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, dims);
    RECT frameRect {};
    // The zoom goes in by pointer and is written back to the record afterwards, so that the record
    // agrees with the zoom the window rectangle was worked out for.
    int newZoom = record->zoom;
    ComputeNewWindowRect(&frameRect, dims[0], dims[1], &newZoom);
    record->zoom = newZoom;

    // The pointer is stored before the frame is resized below, because SetWindowPos can send
    // WM_SIZE and so enter onSize while this method is still running.
    SetWindowLongPtr(m_hwnd, 0, reinterpret_cast<LONG_PTR>(record));
    StoreImageWindowTitle(record, doc->title());
    SetSequenceTitle(m_hwnd, 1);

    // The right and bottom edges count as part of the rectangle, hence the + 1: left 10 and right
    // 409 give a width of 400.
    if (HWND frame = frameOf(m_hwnd))
        SetWindowPos(frame, nullptr, frameRect.left, frameRect.top, frameRect.right - frameRect.left + 1,
            frameRect.bottom - frameRect.top + 1, SWP_NOZORDER | SWP_NOACTIVATE);

    const int notFilled = UpdateViewLayout(m_hwnd, record, 0);
    InvalidateRect(m_hwnd, nullptr, notFilled ? TRUE : FALSE);

    // While this is nonzero, onSize does not pass the window's size on to the other image windows.
    // It is cleared only after the frame has received its first size.
    initialising = 0;
    // Sent last, so tools that react to the new window find its record, title and layout complete.
    BroadcastToolEvent(m_hwnd, 1, TE_WINDOW_CREATED, 0, 0);
}

void CVtwinView::onDraw(HDC dc)
{
    RECT update {};
    GetClipBox(dc, &update);
    draw(dc, update);
}

// Common painting for onDraw and WM_PAINT. Tools are told of the paint twice, with 0 before the
// drawing and 1 after it, so that they can draw over the finished image. The same 0 and 1 pairing
// appears in onSize and in the ruler command.
void CVtwinView::draw(HDC dc, const RECT& update)
{
    const bool outlineVisible = VtFrmIsVisible(m_hwnd) != 0;
    ImageWindowRecord* record = GetImageWindowRecord(m_hwnd);
    if (!record)
        return;
    HWND frame = frameOf(m_hwnd);
    if (frame && IsIconic(frame)) {
        // A minimised window gets the image drawn straight into the update rectangle, with no
        // rulers, outline or messages to tools. If the area cannot be opened nothing is drawn.
        CORAREA area = CorImgOpenArea(record->image, COR_ACCESS_READ, nullptr);
        if (area) {
            DisplayInst(dc, update.left, update.top, update.right, update.bottom, area);
            CorImgCloseArea(area);
        }
        return;
    }
    if (GetRepaintSuspended())
        return;
    // Both early returns for a missing record and suspended repainting lie above this line, as
    // does the minimised case, so a hidden outline is always shown again at the end.
    if (outlineVisible)
        VtFrmHide(m_hwnd);
    const bool hasUpdate = !IsRectEmpty(&update);
    // Tools receive a pointer to this copy. Whatever they write to it, the drawing below still
    // uses the original update rectangle.
    RECT u = update;
    if (hasUpdate)
        BroadcastToolEvent(m_hwnd, 0, WM_PAINT, 0, reinterpret_cast<LPARAM>(&u));
    RECT part {};
    if (intersect(part, update, record->vertRulerRect))
        DrawVerticalRuler(record, dc, &part);
    if (intersect(part, update, record->horzRulerRect))
        DrawHorizontalRuler(record, dc, &part);
    if (intersect(part, update, record->rulerCornerRect))
        DrawRulerCorner(record, dc, &part);
    if (intersect(part, update, record->displayRect))
        DrawImageArea(record, dc, part.left, part.top, part.right, part.bottom);

    // Dead space right of and below the image.
    WORD dims[2] = {0, 0};
    CorImgControl(record->image, COR_CTL_SIZE, 0, 0, dims);
    // The image size is the point just past the last pixel: for 640 by 480 it is (640, 480).
    // Mapped to the window, it marks where the dead space begins.
    POINT end {dims[0], dims[1]};
    POINT win {};
    ImageToWindowPoint(record, &end, &win);
    RECT client {};
    GetClientRect(m_hwnd, &client);
    HBRUSH brush = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    // The minus applies before the mask, so the origin stays between 0 and 7: a scroll position of
    // 13 gives -13 & 7 = 3.
    SetBrushOrgEx(dc, -GetScrollPos(m_hwnd, SB_HORZ) & 7, -GetScrollPos(m_hwnd, SB_VERT) & 7, nullptr);
    if (win.x < client.right) {
        // The right strip runs the full height and the lower one stops at win.x, so they do not
        // overlap. With a client area of 800 by 600, the display starting at (20, 20) and the
        // image ending at (500, 300), they are (500, 20)-(800, 600) and (20, 300)-(500, 600). The
        // max calls keep the fill off the rulers when the image is scrolled.
        RECT r {std::max<LONG>(win.x, record->displayRect.left), record->displayRect.top, client.right, client.bottom};
        if (!IsRectEmpty(&r))
            FillRect(dc, &r, brush);
    }
    if (win.y < client.bottom) {
        RECT r {record->displayRect.left, std::max<LONG>(win.y, record->displayRect.top),
            std::min<LONG>(win.x, client.right), client.bottom};
        if (!IsRectEmpty(&r))
            FillRect(dc, &r, brush);
    }
    if (hasUpdate)
        BroadcastToolEvent(m_hwnd, 1, WM_PAINT, 0, reinterpret_cast<LPARAM>(&u));
    if (outlineVisible) {
        VtFrmShow(m_hwnd);
    } else {
        VtFrmPaintDone(m_hwnd, nullptr);
        VtFrmPaintDone(m_hwnd, nullptr);
    }
}

void CVtwinView::onSize(UINT type, int, int)
{
    ImageWindowRecord* record = GetImageWindowRecord(m_hwnd);
    if (!record)
        return;
    const bool outlineVisible = VtFrmIsVisible(m_hwnd) != 0;
    if (outlineVisible)
        VtFrmHide(m_hwnd);
    const int oldX = record->originX, oldY = record->originY;
    const int oldW = record->displayRect.right - record->displayRect.left;
    const int oldH = record->displayRect.bottom - record->displayRect.top;
    // Layout can change the client area, for example through scroll bars, and so bring a nested
    // WM_SIZE. The raised count keeps that inner call from recording a VtDocSize statement. It is
    // a counter so that nested calls balance.
    ++views().sizeLayout;
    UpdateViewLayout(m_hwnd, record, 0);
    --views().sizeLayout;
    const int newW = record->displayRect.right - record->displayRect.left;
    const int newH = record->displayRect.bottom - record->displayRect.top;
    // Growth in one direction is enough: from 400 by 300 to 500 by 200 still sends the early
    // message. The later one, with 1, is sent for each size change.
    if (newW > oldW || newH > oldH)
        BroadcastToolEvent(m_hwnd, 0, WM_SIZE, type, 0);
    // Windows invalidates only newly uncovered parts on a resize. If the layout moved the image
    // origin, the pixels already on screen are out of place too, so the whole view is repainted.
    if (oldX != record->originX || oldY != record->originY)
        InvalidateRect(m_hwnd, nullptr, FALSE);
    BroadcastToolEvent(m_hwnd, 1, WM_SIZE, type, 0);
    PassGeometryToOutline(m_hwnd, record);
    if (outlineVisible)
        VtFrmShow(m_hwnd);
    HWND frame = frameOf(m_hwnd);
    // A statement is recorded only for a normal, restored size of a window that has finished
    // opening, and not for sizes caused by a layout in progress.
    if (type == SIZE_RESTORED && !record->opening && views().sizeLayout == 0 && !IsViewLayoutRunning() && frame) {
        RECT r {};
        GetWindowRect(frame, &r);
        MapWindowPoints(nullptr, GetParent(frame), reinterpret_cast<POINT*>(&r), 2);
        RecordStatement(
            "VtDocSize(%d, %d)", static_cast<int>(r.right - r.left + 1), static_cast<int>(r.bottom - r.top + 1));
    }
    // The windows given the size must not pass it on again.  Switching the
    // synchronisation off and on around this would tell the toolbar twice
    // and give every window the active one's geometry once more.
    if (IsSyncViewOn() && !initialising && frame && !views().syncSizing) {
        RECT r {};
        GetWindowRect(frame, &r);
        // SetWindowPos delivers WM_SIZE to the other views before it returns, so their onSize runs
        // inside this loop and finds the count raised.
        ++views().syncSizing;
        for (HWND other : ImageViewsInOrder()) {
            if (other == m_hwnd)
                continue;
            if (HWND f = frameOf(other))
                SetWindowPos(
                    f, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        --views().syncSizing;
    }
}

// Routes the view's messages between the tools, the outline tracker and the framework. For most
// mouse input the tools come first, and a nonzero answer from them means the message is taken.
LRESULT CVtwinView::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND self = m_hwnd;
    switch (msg) {
    case WM_SETTEXT:
        // The document holds the title, and WM_GETTEXT answers from there. A null text is stored
        // as an empty title.
        if (CVtwinDoc* doc = vtDocument())
            doc->setTitle(lParam ? reinterpret_cast<const char*>(lParam) : "");
        return appfw::View::windowProc(msg, wParam, lParam);
    case WM_GETTEXT: {
        CVtwinDoc* doc = vtDocument();
        char* out = reinterpret_cast<char*>(lParam);
        if (!out || wParam == 0)
            return 0;
        const std::string title = doc ? doc->title() : std::string();
        // wParam counts the terminating zero. With a buffer of 8 and a title of 9 characters, 7
        // are copied, the zero goes to out[7] and 7 is returned.
        const size_t n = std::min<size_t>(title.size(), wParam - 1);
        std::memcpy(out, title.data(), n);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_CLOSE:
        // A refused close leaves the window as it is.
        if (QueryCloseImage(self, nullptr)) {
            if (CVtwinDoc* doc = vtDocument())
                doc->onCloseDocument();
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps {};
        // BeginPaint validates the update region even when draw() returns early. Without it
        // Windows would keep sending WM_PAINT.
        HDC dc = BeginPaint(self, &ps);
        draw(dc, ps.rcPaint);
        EndPaint(self, &ps);
        return 0;
    }
    // No background is erased, since draw() covers rulers, image and dead space itself; erasing
    // first would only flicker.
    case WM_ERASEBKGND:
        return 0;
    case WM_SIZE: {
        const LRESULT r = appfw::View::windowProc(msg, wParam, lParam);
        onSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return r;
    }
    case WM_HSCROLL:
        OnHorzScroll(self, LOWORD(wParam), static_cast<short>(HIWORD(wParam)), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_VSCROLL:
        OnVertScroll(self, LOWORD(wParam), static_cast<short>(HIWORD(wParam)), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_MDIACTIVATE:
        return appfw::View::windowProc(msg, wParam, lParam);
    case WM_RBUTTONUP:
        if (!BroadcastToolEvent(self, 1, msg, wParam, lParam)) {
            // The casts to short keep the sign: a low word of 0xFFF6 is -10, not 65526. Negative
            // positions occur when the mouse is captured and leaves the window to the left or top.
            POINT pt {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            showContextMenu(self, pt);
        }
        return appfw::View::windowProc(msg, wParam, lParam);
    case WM_CANCELMODE:
        if (!BroadcastToolEvent(self, 1, msg, wParam, lParam)) {
            VtFrmOption(self, msg, wParam, lParam);
            return appfw::View::windowProc(msg, wParam, lParam);
        }
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            // The outline is asked for a cursor only if no tool has set one. Outside the client
            // area the framework chooses the cursor for borders and scroll bars.
            if (BroadcastToolEvent(self, 1, msg, wParam, lParam) || VtFrmOption(self, msg, wParam, lParam))
                return 0;
        }
        return appfw::View::windowProc(msg, wParam, lParam);
    case WM_KEYDOWN:
        // A key no tool takes in the first round is posted to the main window, which handles it
        // after this call has returned. Delete is then offered to the tools a second time, with 1.
        if (!BroadcastToolEvent(self, 0, msg, wParam, lParam)) {
            if (HWND main = GetMainWindow())
                PostMessage(main, msg, wParam, lParam);
            if (wParam == VK_DELETE)
                BroadcastToolEvent(self, 1, msg, wParam, lParam);
        }
        return 0;
    case WM_CHAR:
        BroadcastToolEvent(self, 1, msg, wParam, lParam);
        return 0;
    case WM_MOUSEMOVE: {
        POINT pt {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ShowPixelStatus(self, &pt);
        // A nonzero answer means the outline changed, so its new rectangle goes out as a quiet AOI
        // request before the tools hear of the move.
        if (VtFrmOption(self, msg, wParam, lParam))
            SendMessage(self, VIEW_FRAME_MOVED, 0, 0);
        BroadcastToolEvent(self, 1, msg, wParam, lParam);
        return appfw::View::windowProc(msg, wParam, lParam);
    }
    case WM_LBUTTONDOWN:
        if (BroadcastToolEvent(self, 1, msg, wParam, lParam))
            return 0;
        if (VtFrmOption(self, msg, wParam, lParam))
            SendMessage(self, VIEW_AOI_CLEARED, 0, 0);
        return appfw::View::windowProc(msg, wParam, lParam);
    case WM_LBUTTONDBLCLK:
        // Tools that draw on the image finish a path with a double click.
        if (BroadcastToolEvent(self, 1, msg, wParam, lParam))
            return 0;
        return appfw::View::windowProc(msg, wParam, lParam);
    case WM_LBUTTONUP:
        // While something waits for the user to pick an image, this click answers with the view's
        // document id, or -6 if it has no record. The click then continues as a normal button
        // release.
        if (IsWaitingForImagePick()) {
            if (HWND main = GetMainWindow())
                SendMessage(main, MSG_MACRO_MESSAGE, static_cast<WPARAM>(-1), 0);
            const ImageWindowRecord* record = GetImageWindowRecord(self);
            AnswerImagePick(record ? record->docId : -6);
        }
        if (BroadcastToolEvent(self, 1, msg, wParam, lParam))
            return 0;
        VtFrmOption(self, msg, wParam, lParam);
        return appfw::View::windowProc(msg, wParam, lParam);
    case WM_MOUSEWHEEL: {
        const short delta = static_cast<short>(HIWORD(wParam));
        POINT pt {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        // Unlike the other mouse messages, WM_MOUSEWHEEL carries screen coordinates. The zoom
        // functions are given the client point under the cursor. The size of delta does not
        // matter: 120 and 240 both make one step.
        ScreenToClient(self, &pt);
        const LPARAM client = MAKELPARAM(pt.x, pt.y);
        if (ImageWindowRecord* record = GetImageWindowRecord(self)) {
            if (delta > 0)
                ZoomStepIn(self, record, client);
            else if (delta < 0)
                ZoomStepOut(self, record, client);
        }
        return 0;
    }
    case WM_DESTROY:
        ReleaseImageWindow(self);
        return appfw::View::windowProc(msg, wParam, lParam);
    case VIEW_SHOW_FRAME: {
        HWND frame = frameOf(self);
        // A minimised window shows no outline, so the request is ignored.
        if (frame && IsIconic(frame))
            return 0;
        if (wParam)
            VtFrmShow(self);
        else
            VtFrmHide(self);
        return 0;
    }
    case VIEW_REDRAW:
    case VIEW_REFRESH:
        PassMessageToTools(self, 1, msg, wParam, lParam);
        return 0;
    case VIEW_FRAME_TO_AOI:
        sendOutlineRect(self, REQ_SET_AOI);
        return 0;
    case VIEW_AOI_CLEARED:
        sendAoiRequest(REQ_SET_AOI, nullptr);
        return 0;
    case VIEW_FRAME_MOVED:
        sendOutlineRect(self, REQ_SET_AOI_QUIET);
        return 0;
    case VIEW_ACTIVATE_OTHER:
        ActivateOtherImageWindow(self);
        return 0;
    default:
        if (msg >= 864 && msg <= 895)
            return appfw::View::windowProc(msg, wParam, lParam);
        // These go to the framework without a word to the tools. For WM_COMMAND, onCommand does
        // its own telling, so passing it on here as well would notify them twice.
        if (msg == WM_CREATE || msg == WM_NCCREATE || msg == WM_NCDESTROY || msg == WM_COMMAND)
            return appfw::View::windowProc(msg, wParam, lParam);
        PassMessageToTools(self, 1, msg, wParam, lParam);
        return appfw::View::windowProc(msg, wParam, lParam);
    }
}

bool CVtwinView::onCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    HWND self = m_hwnd;
    ImageWindowRecord* record = GetImageWindowRecord(self);
    switch (id) {
    case 123:
        RepaintAllImageWindows();
        break;
    case 510:
    case 511:
    case 512:
        if (record) {
            // Commands 510 to 512 become units 0 to 2, so 511 records VtWsRulerType(1). The
            // statement is recorded even when the units were already set, but the rulers are
            // redrawn only on a change.
            const int units = static_cast<int>(id) - 510;
            if (record->rulerUnits != units) {
                record->rulerUnits = units;
                UpdateWindow(self);
                InvalidateRulers(self, 1);
            }
            RecordStatement("VtWsRulerType(%d)", units);
        }
        break;
    case 820:
        if (record) {
            const bool visible = VtFrmIsVisible(self) != 0;
            if (visible)
                VtFrmHide(self);
            // Outstanding painting is finished while the old layout still applies, before the
            // tools are told and the rulers change.
            UpdateWindow(self);
            BroadcastToolEvent(self, 0, WM_COMMAND, wParam, lParam);
            // Read before the switch, since a ruler width of zero means hidden. Both the call and
            // the statement carry the new state: visible rulers record VtWsRulerShow(0).
            const bool shown = record->rulerWidth != 0;
            SetRulersVisible(self, shown ? 0 : 1);
            RecordStatement("VtWsRulerShow(%d)", shown ? 0 : 1);
            if (visible)
                VtFrmShow(self);
            BroadcastToolEvent(self, 1, WM_COMMAND, wParam, lParam);
        }
        break;
    case 835:
    case 836:
    case 811:
    case 812:
    case 813:
    case 814:
    case 815:
    case 816:
    case 817:
    case 818:
        ViewZoomCommand(self, static_cast<int>(id));
        break;
    case 1085:
    case 1086:
    case 1087:
    case 1089: {
        static const char* const kNames[] = {"TINT_REMOVE", "TINT_RED", "TINT_GREEN", "TINT_BLUE"};
        // 1085 to 1087 become 1 to 3 and 1089 becomes 0, matching the order of kNames: 1086 gives
        // 2, TINT_GREEN.
        const int tint = id == 1089 ? 0 : static_cast<int>(id) - 1084;
        if (VtPcTint(tint) == 0)
            RecordStatement("VtPcTint(%s)", kNames[tint]);
        break;
    }
    case 1088: {
        // The help context is swapped for the duration of the dye selection and put back on each
        // path, including a failed selection or application. Only a dye that was applied is
        // recorded.
        const int previous = GetHelpContextId();
        SetHelpContextId(0x49);
        char name[MAX_PATH] = {};
        if (VtDyeSelect(name) == 0 && VtDyeApply(name, 2, 1) == 0)
            RecordStatement("VtDyeApply(%s, APPLYTO_IMAGE, 1)", KsBasicQuote(name).c_str());
        SetHelpContextId(previous);
        break;
    }
    case 1091:
        VtLocZoomShow(1);
        break;
    default:
        // A choice of a tool's popup that REQ_ZOOM_MENU put at the top of
        // the context menu: the tools are told, as the image window's
        // WM_COMMAND.
        BroadcastToolEvent(self, 1, WM_COMMAND, wParam, lParam);
        break;
    }
    // The cases break instead of returning, so the framework sees handled commands too, and its
    // answer is the result.
    return appfw::View::onCommand(wParam, lParam);
}
