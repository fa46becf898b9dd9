// The file preview and crop dialog of the open dialogs' Preview button:
// the file examined (size, resolution, frames, several resolutions), drawn
// scaled into the preview box from only the rows the box needs, with a
// crop box the user drags by its handles or types in pixels, inches or
// centimetres.  OK leaves the crop for the next load.  One preview at a
// time, on the user-interface thread.
#include "docio_internal.h"
#include "filedialogs.h"
#include "previewgeom.h"
#include "formats.h"

#include "corimg_guards.h"
#include "vtimg/exportguard.h"
#include "vtsys/winctrl.h"
#include "vtutil/display.h"
#include "vtutil/errors.h"
#include "vtutil/files.h"
#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <strings.h>
#include <vector>

namespace {

using previewgeom::Box;
using previewgeom::Crop;
using previewgeom::Edge;

// ---- Dialog 153 ----------------------------------------------------------
constexpr int kDlgPreview = 153;
constexpr int kUnitsCombo = 309;
constexpr int kLeftField = 311;
constexpr int kRightField = 312;
constexpr int kTopField = 313;
constexpr int kBottomField = 314;
constexpr int kResetButton = 315;
constexpr int kWidthMarker = 322;
constexpr int kImageFrame = 350;
constexpr int kFrameBar = 380;
constexpr int kFrameLabel = 381;
// Asks for a complete redraw through GetDC. After a frame change no part of the window is invalid,
// so waiting for WM_PAINT would leave the old frame on screen.
constexpr UINT kPaintMessage = WM_USER + 1;

constexpr const char* kTextPreview = "Preview";
constexpr const char* kTextPixels = "pixels";
constexpr const char* kTextInches = "inches";
constexpr const char* kTextCentimetres = "cm";
constexpr const char* kTextCannotPreview = "Cannot preview this file.";
constexpr const char* kTextPlanar = "Planar RGB images cannot be previewed.";
constexpr const char* kTextWidthInvalid = "Invalid image width (range 1 to %ld pixels).";
// Compared in onOk with the inclusive width of the crop: columns 0 to 65534 make 65535 and pass,
// columns 0 to 65535 make 65536 and are refused.
constexpr LONG kWidestCrop = 65535;

using namespace vtutil::styles;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;

// The image box (frame 350, 145 x 165 units: an inner area of 216 x 266
// pixels) on the left; the controls to its right move along when a wide
// image widens the box.  Marker 322 ends the narrowest dialog.
const VtDlgItem kPreviewItems[] = {
    {kImageFrame, "STATIC", "", SS_BLACKFRAME, 0, 7, 7, 145, 165},
    {IDC_STATIC, "STATIC", "&Units:", kLabel, 0, 159, 7, 70, 8},
    {kUnitsCombo, "COMBOBOX", "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 159, 17, 70, 60},
    {IDC_STATIC, "STATIC", "Left:", kLabel, 0, 159, 38, 30, 8},
    {kLeftField, "EDIT", "", kEdit, 0, 191, 36, 38, 12},
    {IDC_STATIC, "STATIC", "Right:", kLabel, 0, 159, 54, 30, 8},
    {kRightField, "EDIT", "", kEdit, 0, 191, 52, 38, 12},
    {IDC_STATIC, "STATIC", "Top:", kLabel, 0, 159, 70, 30, 8},
    {kTopField, "EDIT", "", kEdit, 0, 191, 68, 38, 12},
    {IDC_STATIC, "STATIC", "Bottom:", kLabel, 0, 159, 86, 30, 8},
    {kBottomField, "EDIT", "", kEdit, 0, 191, 84, 38, 12},
    {kResetButton, "BUTTON", "&Reset", kButton, 0, 159, 104, 70, 14},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 159, 140, 70, 14},
    {IDCANCEL, "BUTTON", "Cancel", kButton, 0, 159, 158, 70, 14},
    {kWidthMarker, "STATIC", "", 0, 0, 235, 7, 1, 1},
    {kFrameLabel, "STATIC", "Frame %lu of %lu", kLabel, 0, 7, 178, 145, 8},
    {kFrameBar, "SCROLLBAR", "", WS_VISIBLE | WS_TABSTOP | SBS_HORZ, 0, 7, 188, 145, 10},
};

// The template is laid out for the narrowest image box with the frame controls present.
// initPreviewDialog widens the dialog for a wide image and cuts off the strip with the label and
// scroll bar when the file has a single frame.
const VtDlgTemplate kPreviewTemplate
    = {nullptr, kDlgPreview, kTextPreview, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 243, 204,
        kPreviewItems, static_cast<int>(std::size(kPreviewItems)), "MS Sans Serif", 8};

// ---- The preview's state ---------------------------------------------------
struct PreviewState {
    // The last path and size outlive the dialog. initPreviewDialog compares them with the new file
    // to decide whether the crop still applies.
    std::string path, lastPath;
    int index = 0;
    bool workspace = false;                         // the library's own reader
    const vtfmt::FormatReaderSet* reader = nullptr; // an own format's reader
    LONG width = 0, height = 0;
    LONG lastWidth = 0, lastHeight = 0;
    // perUnit is derived from dpi and the system's measure each time a file is examined; the crop
    // fields convert between pixels and lengths with it.
    LONG dpi = 75, perUnit = 75;
    LONG pages = 1;           // main images of the file
    LONG frames = 1;          // frames shown by the scroll bar
    LONG resolutionImage = 0; // of a file of several resolutions: the one shown
    bool severalFrames = false;
    LONG frame = 0;
    bool sameFile = false;
    // Boxes are in the dialog's client pixels with right and bottom exclusive, while crop holds
    // image pixels with right and bottom inclusive. Whoever changes one must update the other, or
    // the fields and the handles disagree.
    Box initialBox, imageBox, savedInitial;
    LONG factorX = 0, factorY = 0;
    Box cropBox, savedCropBox;
    Crop crop, savedCrop;
    int units = previewgeom::kPixels; // kept between dialogs
    // Set when the image box is at most 9 pixels wide. Handles are then neither drawn nor dragged,
    // and the crop can still be typed.
    bool small = false;
    previewgeom::HandleRects rects {};
    int handle = previewgeom::kNoHandle;
    // The position from the latest WM_MOUSEMOVE, kept because the WM_SETCURSOR handler needs one
    // to decide whether the pointer is over the image.
    POINT lastMouse {-1, -1};
    // Save-under strips: left, right (7 wide), top, bottom (4 high).
    HDC memory = nullptr;
    HBITMAP strips[4] {};
    // The bitmap the memory DC was created with, selected back before the DC is deleted.
    HGDIOBJ oldBitmap = nullptr;
    bool stripsSaved = false;
    bool firstPaint = true;
    bool editFocus = false;
    bool writing = false; // the dialog writes a field: no EN_CHANGE
    std::string frameFormat;
};

// A single instance serves the drawing, the mouse code and the dialog procedure. It is not cleared
// between dialogs, which is how the units and the crop of the last file are kept; examineFile
// resets what belongs to one file.
PreviewState g_state;

bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

RECT toRect(const Box& b)
{
    return RECT {b.left, b.top, b.right, b.bottom};
}

// Gives the control's rectangle in the dialog's client coordinates, the system the boxes and mouse
// points use. A missing control gives an empty rectangle at 0,0.
RECT childRect(HWND dialog, int id)
{
    RECT r {};
    HWND child = GetDlgItem(dialog, id);
    if (!child)
        return r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Empty or reversed rectangles are skipped. drawCropHandles relies on this: in a crop box narrower
// than two corner handles, the stretch from left + c to right - c has a negative width and must
// not be drawn.
void fill(HDC dc, LONG left, LONG top, LONG right, LONG bottom, int stockBrush)
{
    if (right <= left || bottom <= top)
        return;
    const RECT r {left, top, right, bottom};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(stockBrush)));
}

// Inverting the same rectangle a second time brings the old pixels back; invertHandles and
// xorCropFrame use that to erase what they drew.
void invert(HDC dc, LONG left, LONG top, LONG right, LONG bottom)
{
    if (right > left && bottom > top)
        PatBlt(dc, left, top, right - left, bottom - top, DSTINVERT);
}

// ---- Handles ----------------------------------------------------------------

bool handlesShown()
{
    const Box& b = g_state.cropBox;
    return !g_state.small && b.right > b.left && b.bottom > b.top;
}

// The original bitmap goes back into the DC first, because GDI does not delete a bitmap that is
// still selected. Everything is null afterwards, so the repeated calls from endPreview, WM_DESTROY
// and inspectSelectedFile do no harm.
void freeHandleBitmaps()
{
    PreviewState& s = g_state;
    if (s.memory) {
        if (s.oldBitmap)
            SelectObject(s.memory, s.oldBitmap);
        DeleteDC(s.memory);
    }
    for (HBITMAP& b : s.strips) {
        if (b)
            DeleteObject(b);
        b = nullptr;
    }
    s.memory = nullptr;
    s.oldBitmap = nullptr;
    s.stripsSaved = false;
}

// The strips are sized by the image box, not the crop box, so they fit wherever the crop is moved.
// An image box of 200 x 150 needs two strips of 7 x 150 and two of 200 x 4.
void createHandleBitmaps(HWND dialog)
{
    PreviewState& s = g_state;
    freeHandleBitmaps();
    const LONG pw = s.imageBox.width(), ph = s.imageBox.height();
    if (pw <= 0 || ph <= 0)
        return;
    HDC dc = GetDC(dialog);
    s.memory = CreateCompatibleDC(dc);
    const SIZE sizes[4] = {{7, ph}, {7, ph}, {pw, 4}, {pw, 4}};
    bool ok = s.memory != nullptr;
    for (int i = 0; i < 4 && ok; ++i) {
        // Made compatible with the dialog's DC, not the memory DC: a new memory DC holds a
        // monochrome bitmap, and bitmaps compatible with it would lose the image's colours.
        s.strips[i] = CreateCompatibleBitmap(dc, sizes[i].cx, sizes[i].cy);
        ok = s.strips[i] != nullptr;
    }
    ReleaseDC(dialog, dc);
    // Without them the handles are drawn by inversion.
    if (!ok)
        freeHandleBitmaps();
}

// Where each strip lies: under the crop box's edges, across the image box.
RECT stripRect(int i)
{
    // Depends on the current crop box, so a strip must be put back before the box changes. For a
    // crop box from 40 to 120 across, the left strip covers 40 to 47 and the right one 113 to 120.
    const PreviewState& s = g_state;
    const Box& b = s.cropBox;
    const Box& box = s.imageBox;
    switch (i) {
    case 0:
        return {b.left, box.top, b.left + 7, box.bottom};
    case 1:
        return {b.right - 7, box.top, b.right, box.bottom};
    case 2:
        return {box.left, b.top, box.right, b.top + 4};
    default:
        return {box.left, b.bottom - 4, box.right, b.bottom};
    }
}

// Needs the memory DC. The strips overlap where they cross, but all four are saved before any
// handle is drawn, so the shared pixels are the same in both and the order of restoring does not
// matter.
void copyStrips(HDC dc, bool save)
{
    PreviewState& s = g_state;
    for (int i = 0; i < 4; ++i) {
        const RECT r = stripRect(i);
        HGDIOBJ old = SelectObject(s.memory, s.strips[i]);
        // The first selection hands back the DC's own bitmap; later ones hand back the previous
        // strip, which must not replace it.
        if (!s.oldBitmap)
            s.oldBitmap = old;
        if (save)
            BitBlt(s.memory, 0, 0, r.right - r.left, r.bottom - r.top, dc, r.left, r.top, SRCCOPY);
        else
            BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, s.memory, 0, 0, SRCCOPY);
    }
}

// The fallback without strips: one call draws, the next erases. The rectangles must not overlap,
// since a pixel inverted twice would look untouched. So the side bars start below the top bar, and
// the corner squares start where the 3-pixel frame ends.
void invertHandles(HDC dc)
{
    const Box& b = g_state.cropBox;
    constexpr LONG w = 3, c = previewgeom::kHandleWidth;
    invert(dc, b.left, b.top, b.right, b.top + w);
    invert(dc, b.left, b.bottom - w, b.right, b.bottom);
    invert(dc, b.left, b.top + w, b.left + w, b.bottom - w);
    invert(dc, b.right - w, b.top + w, b.right, b.bottom - w);
    // The corners' squares beyond the frame.
    for (const POINT& p : {POINT {b.left, b.top}, POINT {b.right - c, b.top}, POINT {b.left, b.bottom - c},
             POINT {b.right - c, b.bottom - c}}) {
        // Left corners run from left + w to left + c, right corners from right - c to right - w;
        // top and bottom work alike. The frame's own pixels are thus left out.
        const LONG x = p.x == b.left ? p.x + w : p.x;
        const LONG y = p.y == b.top ? p.y + w : p.y;
        invert(dc, x, y, x + c - w, y + c - w);
    }
}

// Refreshes the hit-test rectangles even when no handle is shown, so the mouse code follows the
// crop box. The pixels under the handles are saved first; call it after the image is on screen and
// after any outline has been removed.
void drawCropHandles(HDC dc)
{
    PreviewState& s = g_state;
    s.rects = previewgeom::handleRects(s.cropBox);
    if (!handlesShown())
        return;
    if (!s.memory) {
        invertHandles(dc);
        return;
    }
    copyStrips(dc, true);
    s.stripsSaved = true;
    const Box& b = s.cropBox;
    constexpr LONG c = previewgeom::kHandleWidth;
    // Edges: two black pixels with a white line inside.
    fill(dc, b.left, b.top + c, b.left + 2, b.bottom - c, BLACK_BRUSH);
    fill(dc, b.left + 2, b.top + c, b.left + 3, b.bottom - c, WHITE_BRUSH);
    fill(dc, b.right - 2, b.top + c, b.right, b.bottom - c, BLACK_BRUSH);
    fill(dc, b.right - 3, b.top + c, b.right - 2, b.bottom - c, WHITE_BRUSH);
    fill(dc, b.left + c, b.top, b.right - c, b.top + 2, BLACK_BRUSH);
    fill(dc, b.left + c, b.top + 2, b.right - c, b.top + 3, WHITE_BRUSH);
    fill(dc, b.left + c, b.bottom - 2, b.right - c, b.bottom, BLACK_BRUSH);
    fill(dc, b.left + c, b.bottom - 3, b.right - c, b.bottom - 2, WHITE_BRUSH);
    // Corners: black squares with white centres.
    for (int i = 0; i < 4; ++i) {
        const Box& r = s.rects[static_cast<size_t>(i)];
        fill(dc, r.left, r.top, r.right, r.bottom, BLACK_BRUSH);
        fill(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, WHITE_BRUSH);
    }
}

// Must run while cropBox is still the box the handles were drawn for, since both ways of erasing
// work out their position from it. Clearing stripsSaved makes a second call with strips do
// nothing, so stale pixels are not copied over a newer picture.
void eraseCropHandles(HDC dc)
{
    PreviewState& s = g_state;
    if (!handlesShown())
        return;
    if (!s.memory) {
        invertHandles(dc);
        return;
    }
    if (s.stripsSaved)
        copyStrips(dc, false);
    s.stripsSaved = false;
}

template<typename F> void withDc(HWND dialog, F f)
{
    HDC dc = GetDC(dialog);
    f(dc);
    ReleaseDC(dialog, dc);
}

// ---- Crop values -------------------------------------------------------------

void showCropValue(HWND dialog, LONG value, int field)
{
    // SetDlgItemText sends EN_CHANGE before it returns, so the flag needs to cover just this call.
    // Without it, onCropEdit could take the rounded text for typing and change the crop.
    const PreviewState& s = g_state;
    const std::string text = previewgeom::cropValueText(value, s.units, s.perUnit);
    g_state.writing = true;
    SetDlgItemText(dialog, field, text.c_str());
    g_state.writing = false;
}

void showCropValues(HWND dialog)
{
    const Crop& c = g_state.crop;
    showCropValue(dialog, c.left, kLeftField);
    showCropValue(dialog, c.right, kRightField);
    showCropValue(dialog, c.top, kTopField);
    showCropValue(dialog, c.bottom, kBottomField);
}

// Sets the box and the pixel crop together to the whole image. Handles on screen must be erased
// beforehand, as the reset button's handler does, because their position is lost here.
void resetCrop()
{
    PreviewState& s = g_state;
    s.cropBox = s.initialBox;
    s.crop = previewgeom::fullCrop(s.width, s.height);
}

// Typing takes effect at once: the text becomes pixels, is clamped against the other edges and
// moves one side of the crop box. While typing goes on the field itself is left alone; the clamped
// value is written back when the field loses the focus.
void onCropEdit(HWND dialog, int field, int code)
{
    PreviewState& s = g_state;
    if (code == EN_SETFOCUS) {
        s.editFocus = true;
        return;
    }
    // EN_CHANGE counts only while the user is in a field and the dialog is not writing to it.
    // EN_KILLFOCUS is accepted in any case.
    if (!(code == EN_KILLFOCUS || (code == EN_CHANGE && s.editFocus && !s.writing)))
        return;
    char text[64] = {};
    GetDlgItemText(dialog, field, text, sizeof text);
    const LONG fixed = AtoFixed(text, 10000);
    const int typed = previewgeom::cropValueFromFixed(fixed, s.units, s.perUnit);
    const Edge edge = field == kLeftField ? Edge::Left
        : field == kRightField            ? Edge::Right
        : field == kTopField              ? Edge::Top
                                          : Edge::Bottom;
    const int value = previewgeom::clampCropEdge(edge, typed, s.crop, s.width, s.height);
    // The handles come off before the box moves, because the saved strips belong to the old
    // position.
    withDc(dialog, [&](HDC dc) { eraseCropHandles(dc); });
    switch (edge) {
    case Edge::Left:
        s.crop.left = value;
        break;
    case Edge::Right:
        s.crop.right = value;
        break;
    case Edge::Top:
        s.crop.top = value;
        break;
    case Edge::Bottom:
        s.crop.bottom = value;
        break;
    }
    // Moves the edited edge alone, using the image box and the scale factors. The other three
    // sides are not computed again from the crop.
    s.cropBox = previewgeom::moveCropBoxEdge(s.cropBox, edge, value, s.imageBox, s.factorX, s.factorY);
    if (code == EN_KILLFOCUS) {
        s.editFocus = false;
        showCropValue(dialog, value, field);
    }
    withDc(dialog, [&](HDC dc) { drawCropHandles(dc); });
}

// ---- Frames --------------------------------------------------------------------

void updatePreviewFrameText(HWND dialog)
{
    // The frame number is kept from 0 and shown from 1: frame 0 of 5 reads "Frame 1 of 5". The
    // format comes from the label's own template text, read before the first replacement.
    const PreviewState& s = g_state;
    char text[128] = {};
    std::snprintf(text, sizeof text, s.frameFormat.c_str(), static_cast<unsigned long>(s.frame + 1),
        static_cast<unsigned long>(s.frames));
    SetDlgItemText(dialog, kFrameLabel, text);
}

void onPreviewFrameScroll(HWND dialog, WPARAM wParam)
{
    PreviewState& s = g_state;
    // A page is a tenth of the frames: 45 frames give steps of 4. Below 10 frames the division
    // gives 0, and 2 is used so that a page click still moves.
    LONG page = s.frames / 10;
    if (page == 0)
        page = 2;
    int frame = 0;
    if (!vtsysScrollTarget(
            LOWORD(wParam), s.frame, page, static_cast<short>(HIWORD(wParam)), 0, s.frames - 1, FALSE, &frame))
        return;
    // A scroll that ends on the frame already shown is dropped here, which saves opening and
    // reading the file again.
    if (frame == s.frame)
        return;
    s.frame = frame;
    stdfile::workspacePreviewFrame() = frame;
    SetScrollPos(GetDlgItem(dialog, kFrameBar), SB_CTL, frame, TRUE);
    updatePreviewFrameText(dialog);
    // Posted rather than drawn here, so the scroll handler returns before the file is read for the
    // new frame.
    PostMessage(dialog, kPaintMessage, 0, 0);
}

// ---- Drawing ---------------------------------------------------------------------

struct FileCloser {
    // Closes the file at the end of the scope, so the many early returns after a successful open
    // need no close of their own. A file whose internal pointer is null is left alone.
    CorFflFile& file;
    ~FileCloser()
    {
        if (file.internal)
            CorFflClose(&file);
    }
};

// Answers the library's code, 0 for success. Formats flagged with FF_DESCRIPTOR are opened through
// their descriptor, the others through their module. With report false the caller shows the error
// itself, as examineModuleFile does after its beep.
LONG openFile(HWND window, CorFflFile& file, bool report)
{
    const FileFormatEntry* entry = stdfile::formatEntry(g_state.index);
    file = CorFflFile {};
    file.module = entry ? entry->Module : nullptr;
    const LONG rc = entry && (entry->HandlerFlags & FF_DESCRIPTOR)
        ? CorFflOpenEx(&file, g_state.path.c_str(), CORFFL_READ, entry->Descriptor)
        : CorFflOpen(&file, g_state.path.c_str(), CORFFL_READ);
    if (rc != 0 && report)
        stdfile::showFileLibError(window, rc, g_state.path.c_str());
    return rc;
}

// Images are numbered through: first the main images, then the sub-images, which are selected with
// 256 and their own number. With 3 main images, index 4 is sub-image 1. Index 0 needs no call on a
// freshly opened file.
bool selectFileImage(CorFflFile& file, LONG index, LONG pages)
{
    if (index <= 0)
        return true;
    return index < pages ? CorFflControl(&file, CORFFL_CTL_SELECT_IMAGE, 0, index, nullptr) == 0
                         : CorFflControl(&file, CORFFL_CTL_SELECT_IMAGE, 256, index - pages, nullptr) == 0;
}

bool deepClass(int cls)
{
    return cls == IMC_GRAY12 || cls == IMC_GRAY16 || cls == IMC_FLOAT || cls == IMC_RGB36 || cls == IMC_RGB48;
}

// The display table of a deep image: the core's table of a sample image
// made of the rows shown, its display range fitted to them when the open
// dialog's automatic contrast is on.  Empty when the core gives none.
std::vector<BYTE> deepDisplayTable(int cls, LONG width, const std::vector<BYTE>& rows, size_t rowBytes, LONG count)
{
    // An empty table is a valid answer here: drawModuleFile then passes null to the display line.
    // The sample image exists just for this call and is freed by its owner object.
    std::vector<BYTE> table;
    corimg::ImageOwner image(CorImgCreateEx(width, count, 1, cls, 0));
    if (image.get() < 0)
        return table;
    {
        // The inner block closes the area before the image is asked for its range and table.
        corimg::AreaOwner area(CorImgOpenArea(image.get(), COR_ACCESS_READWRITE, nullptr));
        if (!area)
            return table;
        for (LONG r = 0; r < count; ++r)
            if (void* row = CorImgGetRowPtr(area.get(), static_cast<int>(r)))
                std::memcpy(row, rows.data() + size_t(r) * rowBytes, rowBytes);
    }
    // The range is fitted to the rows copied above, which are the ones on display, and not to the
    // whole file.
    if (stdfile::loadSelection().Stretch) {
        CorImgControl(image.get(), COR_CTL_FIT_DISPLAY_RANGE, 1, 0, nullptr);
        CorImgControl(image.get(), COR_CTL_REDRAW, 0, 0, nullptr);
    }
    LONG bytes = 0;
    // The size is asked first, then the table is fetched into a buffer of that size. If the second
    // call fails, the buffer is emptied so that no half-filled table is used.
    if (CorImgControl(image.get(), COR_CTL_TABLE_BYTES, 0, 0, &bytes) == 0 && bytes > 0) {
        table.resize(static_cast<size_t>(bytes));
        if (CorImgControl(image.get(), COR_CTL_DISPLAY_TABLE, 0, 0, table.data()) != 0)
            table.clear();
    }
    return table;
}

// Packs 4-byte pixels into 3-byte pixels in place.
void dropAlphaRow(BYTE* row, LONG width)
{
    // Working upwards is safe in place because the target never passes the source: pixel 2 goes
    // from bytes 8-10 to bytes 6-8. Those ranges overlap, hence memmove.
    for (LONG x = 0; x < width; ++x)
        std::memmove(row + size_t(x) * 3, row + size_t(x) * 4, 3);
}

// A pending click on Cancel (its button released) stops the drawing; the
// click is handed on so that it also cancels the dialog.
bool cancelClicked(HWND dialog, MSG& click)
{
    // The drawing loop handles no messages, so it looks here for the click itself. PM_REMOVE takes
    // the message out of the queue; drawModuleFile must dispatch it later or the click would be
    // lost.
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    return cancel && PeekMessage(&click, cancel, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE);
}

// Opens the file anew for each paint, collects the rows to show, then draws them in one go. -1
// makes paintPreview show its text instead. A read error is reported, but the rows read before it
// are still drawn and the answer is 0.
int drawModuleFile(HWND dialog, HDC dc, LONG x, LONG y)
{
    PreviewState& s = g_state;
    const HWND window = dialog;
    CorFflFile file {};
    if (openFile(window, file, true) != 0)
        return -1;
    FileCloser closer {file};
    // Frame 0 stands for the resolution chosen in examineModuleFile, which is 0 for ordinary
    // files. A file of several resolutions has one frame, so the two numbers do not compete.
    if (!selectFileImage(file, s.frame == 0 ? s.resolutionImage : s.frame, s.pages))
        return -1;
    const int cls = stdfile::imageClassFromFileInfo(file);
    if (cls < 0 || file.colorModel == CORFFL_MODEL_RGB_PLANES || file.colorModel == CORFFL_MODEL_OTHER)
        return -1;
    BYTE palette[768] = {};
    bool havePalette = false;
    if (file.colorModel == CORFFL_MODEL_PALETTE)
        havePalette = CorFflControl(&file, CORFFL_CTL_PALETTE, 0, 0, palette) == 0;
    // The sample layout is set before the row size is asked and before any row is read, so that
    // the rows arrive in the form the image class expects.
    if (file.colorModel == CORFFL_MODEL_BILEVEL)
        CorFflControl(&file, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_BILEVEL_BYTES, 0, nullptr);
    else if (cls == IMC_FLOAT)
        CorFflControl(&file, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_FLOAT, 0, nullptr);
    else if (deepClass(cls))
        CorFflControl(&file, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_WORDS, 0, nullptr);

    const LONG width = file.width, height = file.height;
    const LONG pw = s.imageBox.width(), ph = s.imageBox.height();
    if (width <= 0 || height <= 0 || pw <= 0 || ph <= 0)
        return -1;
    LONG fileRowBytes = 0;
    // When the module gives no row size, 6 bytes a pixel are assumed, enough for three 16-bit
    // samples. The buffer is at least that large in any case, as a whole row of the image class is
    // copied out of it.
    if (CorFflControl(&file, CORFFL_CTL_ROW_BYTES, 0, 0, &fileRowBytes) != 0 || fileRowBytes <= 0)
        fileRowBytes = static_cast<LONG>(size_t(width) * 6);
    const size_t rowBytes = size_t(width) * size_t(CorImgPixelBytes(cls));
    std::vector<BYTE> buffer(std::max<size_t>(size_t(fileRowBytes), size_t(width) * 6));

    // The file row that holds each image row: bottom-up files start at the
    // bottom, interlaced ones in four passes.
    std::vector<LONG> sequenceOf;
    if (file.rowOrder == 2) {
        // Turns the mapping round: imageRowOf tells which image row the file's row q holds, while
        // the drawing needs the file row for a given image row.
        sequenceOf.assign(size_t(height), 0);
        for (LONG q = 0; q < height; ++q) {
            const LONG r = stdfile::imageRowOf(2, q, height);
            if (r >= 0 && r < height)
                sequenceOf[size_t(r)] = q;
        }
    }
    auto fileRow = [&](LONG r) {
        // In a bottom-up file of 100 rows, image row 0 is file row 99.
        if (file.rowOrder == 1)
            return height - 1 - r;
        return file.rowOrder == 2 ? sequenceOf[size_t(r)] : r;
    };

    // Output row o shows the image row at its centre; each image row is
    // read once, only those the box shows.
    std::vector<BYTE> rows(rowBytes * size_t(ph));
    // position is the file row the next read delivers, read the image row now in the buffer (-1
    // for none), and drawn the number of output rows filled. Keep position in step with every
    // read, or later seeks are wrongly left out.
    LONG position = 0, read = -1, drawn = 0, error = 0;
    bool stopped = false;
    MSG click {};
    for (LONG o = 0; o < ph && !stopped && !error; ++o) {
        // With 100 image rows in a box of 25, output row 0 takes row 100 / 50 = 2, row 1 takes 300
        // / 50 = 6 and row 24 takes 98. The product is formed in 64 bits because a tall image
        // could overflow 32.
        const LONG r = std::min<LONG>(height - 1, static_cast<LONG>((int64_t(2 * o + 1) * height) / (int64_t(2) * ph)));
        // In an enlarged image several output rows share one image row: 10 rows in a box of 20
        // give 0, 0, 1, 1 and so on. The buffer is then used again without reading.
        if (r != read) {
            const LONG want = fileRow(r);
            // No seek is made when the wanted row comes next anyway.
            if (want != position && CorFflSeekRow(&file, want) != 0) {
                // A module that cannot seek is read up to the row.
                if (want < position) {
                    // Without seeking, reading can go forward but not back, so a wanted row before
                    // the current position ends the drawing with a seek error.
                    error = CORFFL_ERR_SEEK;
                    break;
                }
                for (; position < want && !error; ++position)
                    error = CorFflReadRows(&file, buffer.data(), 1);
                if (error)
                    break;
            }
            if ((error = CorFflReadRows(&file, buffer.data(), 1)) != 0)
                break;
            position = want + 1;
            read = r;
            if (file.colorModel == CORFFL_MODEL_RGBX)
                dropAlphaRow(buffer.data(), width);
            stopped = cancelClicked(dialog, click);
        }
        // Runs for the row read just before a Cancel click too, so that row still counts as drawn;
        // the loop ends afterwards.
        std::memcpy(rows.data() + size_t(o) * rowBytes, buffer.data(), rowBytes);
        ++drawn;
    }
    if (error)
        stdfile::showFileLibError(window, error, s.path.c_str());
    if (drawn > 0) {
        std::vector<BYTE> table;
        if (deepClass(cls))
            table = deepDisplayTable(cls, width, rows, rowBytes, drawn);
        // The rows were already picked to match the box's height, so the display line gets the
        // file's width with the box's edges and has only the width left to fit. Null for the table
        // or palette means there is none.
        DisplayLineHandle line = DisplayLineOpen(dc, cls, static_cast<int>(width), x, y, x + pw, y + ph,
            table.empty() ? nullptr : table.data(), havePalette ? palette : nullptr);
        if (!line)
            return -1;
        for (LONG o = 0; o < drawn; ++o)
            DisplayLine(line, rows.data() + size_t(o) * rowBytes, static_cast<int>(o));
        DisplayLineClose(line);
    }
    // Handed on last, with the display line closed, because the click leads to onCancel and ends
    // the dialog. For the same reason paintPreview tests the window before it draws the handles.
    if (stopped && IsWindow(click.hwnd))
        DispatchMessage(&click);
    return 0;
}

// Picks the reader examineFile settled on; 0 means the image was drawn. The library's own reader
// and the format readers are told the frame through workspacePreviewFrame, which is set before the
// call; drawModuleFile takes it from the state.
int loadPreviewImage(HWND dialog, HDC dc, LONG x, LONG y)
{
    PreviewState& s = g_state;
    if (s.workspace) {
        stdfile::workspacePreviewFrame() = s.frame;
        return LoadWorkspacePreview(dialog, s.path.c_str(), dc, x, y, s.imageBox.width(), s.imageBox.height());
    }
    if (s.reader) {
        stdfile::workspacePreviewFrame() = s.frame;
        return s.reader->preview(dialog, s.path.c_str(), dc, x, y, s.imageBox.width(), s.imageBox.height());
    }
    return drawModuleFile(dialog, dc, x, y);
}

// Draws in a fixed order: old handles off, border, white ground, image, then handles on top. The
// handles come last because they save the image pixels beneath them.
void paintPreview(HWND dialog, HDC dc)
{
    PreviewState& s = g_state;
    // On the first paint no handles are on screen, and erasing by inversion would draw some.
    if (!s.firstPaint)
        eraseCropHandles(dc);
    // The picture below is about to be replaced, so strips saved earlier must not be copied back
    // over it.
    s.stripsSaved = false;
    RECT frame = childRect(dialog, kImageFrame);
    // The frame's border (its control is hidden: the dialog draws in it).
    fill(dc, frame.left, frame.top, frame.right, frame.bottom, BLACK_BRUSH);
    // One pixel in from the frame control lies the image box, because initPreviewDialog sized the
    // control to the box plus a one-pixel border.
    InflateRect(&frame, -1, -1);
    fill(dc, frame.left, frame.top, frame.right, frame.bottom, WHITE_BRUSH);
    if (loadPreviewImage(dialog, dc, frame.left, frame.top) != 0) {
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        DrawText(dc, kTextCannotPreview, -1, &frame, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else if (IsWindow(dialog)) {
        drawCropHandles(dc);
    }
    s.firstPaint = false;
}

// ---- Mouse -------------------------------------------------------------------------

bool insideFrame(HWND dialog, POINT p)
{
    const RECT r = childRect(dialog, kImageFrame);
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void setHandleCursor(POINT p)
{
    PreviewState& s = g_state;
    // Uses the rectangles of the last drawCropHandles. The cursor is set when the handle under the
    // pointer changes, not on each mouse move.
    const int handle = previewgeom::hitHandle(s.rects, p.x, p.y);
    if (handle == s.handle)
        return;
    s.handle = handle;
    // Indexed by handle number, so the entries must stay in previewgeom's order. The move handle
    // does not use the table: its cursor comes from GetSizeIconId.
    static const LPCSTR kCursors[previewgeom::kHandleCount] = {IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENESW, IDC_SIZENWSE,
        nullptr, IDC_SIZEWE, IDC_SIZEWE, IDC_SIZENS, IDC_SIZENS};
    LPCSTR cursor = IDC_ARROW;
    if (handle == previewgeom::kMoveHandle)
        cursor = MAKEINTRESOURCE(GetSizeIconId());
    else if (handle >= 0)
        cursor = kCursors[handle];
    SetCursor(LoadCursor(nullptr, cursor));
}

// The one-pixel outline shown during a drag. Called again with the same crop box it disappears, so
// calls must come in pairs around each change of the box. The sides leave out the corner pixels,
// which would otherwise be inverted twice.
void xorCropFrame(HDC dc)
{
    const Box& b = g_state.cropBox;
    invert(dc, b.left, b.top, b.right, b.top + 1);
    invert(dc, b.left, b.bottom - 1, b.right, b.bottom);
    invert(dc, b.left, b.top + 1, b.left + 1, b.bottom - 1);
    invert(dc, b.right - 1, b.top + 1, b.right, b.bottom - 1);
}

// During a drag the box leads and the pixel crop follows from it, the reverse of typing in a
// field. The crop is computed whole, but only the fields of the edges being dragged are rewritten.
void showMovedEdges(HWND dialog, int edges)
{
    PreviewState& s = g_state;
    s.crop = previewgeom::cropOfBox(s.cropBox, s.imageBox, s.factorX, s.factorY, s.width, s.height);
    if (edges & previewgeom::kEdgeLeft)
        showCropValue(dialog, s.crop.left, kLeftField);
    if (edges & previewgeom::kEdgeRight)
        showCropValue(dialog, s.crop.right, kRightField);
    if (edges & previewgeom::kEdgeTop)
        showCropValue(dialog, s.crop.top, kTopField);
    if (edges & previewgeom::kEdgeBottom)
        showCropValue(dialog, s.crop.bottom, kBottomField);
}

// Runs its own message loop until the button is released or the capture is lost. The handles give
// way to an outline, which follows the mouse, and they return at the new place at the end. The
// crop and its fields are kept up to date during the drag.
void dragCropHandle(HWND dialog, int handle, POINT start)
{
    PreviewState& s = g_state;
    const int edges = previewgeom::handleEdges(handle);
    const Box limits = previewgeom::dragLimits(s.cropBox, handle, s.imageBox, start.x, start.y);
    // The cursor sits on the moved corner or edge.
    POINT at = start;
    // The pointer is moved onto the dragged edge, so that its position can be taken as the edge's
    // position. When the whole box is moved it stays where the user pressed, since there the
    // distance moved counts.
    if (handle != previewgeom::kMoveHandle) {
        if (edges & previewgeom::kEdgeLeft)
            at.x = s.cropBox.left;
        if (edges & previewgeom::kEdgeRight)
            at.x = s.cropBox.right;
        if (edges & previewgeom::kEdgeTop)
            at.y = s.cropBox.top;
        if (edges & previewgeom::kEdgeBottom)
            at.y = s.cropBox.bottom;
    }
    RECT clip = toRect(limits);
    MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&clip), 2);
    KsClipCursor(&clip);
    POINT screen = at;
    ClientToScreen(dialog, &screen);
    SetCursorPos(screen.x, screen.y);

    SetCapture(dialog);
    HDC dc = GetDC(dialog);
    eraseCropHandles(dc);
    xorCropFrame(dc);
    POINT last = at;
    for (;;) {
        MSG msg;
        // Takes mouse messages alone from the queue; posted messages such as a repaint wait until
        // the drag is over. With none pending, a lost capture ends the loop, otherwise no button
        // release might arrive.
        if (!PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
            if (GetCapture() != dialog)
                break;
            WaitMessage();
            continue;
        }
        if (msg.message != WM_MOUSEMOVE && msg.message != WM_LBUTTONUP)
            continue;
        POINT p {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        // A message addressed to another window carries that window's coordinates, so they are
        // converted to the dialog's first.
        if (msg.hwnd && msg.hwnd != dialog)
            MapWindowPoints(msg.hwnd, dialog, &p, 1);
        // Keeps the point within the limits even if the pointer gets out of the clipped area. The
        // right and bottom limits are exclusive, hence the - 1.
        p.x = std::clamp<LONG>(p.x, limits.left, limits.right - 1);
        p.y = std::clamp<LONG>(p.y, limits.top, limits.bottom - 1);
        // The outline is removed with the old box and drawn with the new one; changing the box
        // outside this pair would leave a stray frame on the image.
        xorCropFrame(dc);
        s.cropBox = previewgeom::dragCropBox(s.cropBox, handle, p.x, p.y, p.x - last.x, p.y - last.y, s.imageBox);
        last = p;
        showMovedEdges(dialog, edges);
        xorCropFrame(dc);
        if (msg.message == WM_LBUTTONUP)
            break;
    }
    // The outline has to go before the handles are drawn, or it would be saved in the strips and
    // come back at the next erase.
    xorCropFrame(dc);
    drawCropHandles(dc);
    ReleaseCapture();
    ReleaseDC(dialog, dc);
    KsClipCursor(nullptr);
}

// ---- Set-up ----------------------------------------------------------------------------

void initPreviewDialog(HWND dialog)
{
    // The order matters: the file is compared with the last one, the image box is fitted, the crop
    // and scale factors give the crop box, and only then are the handles prepared. The rest
    // arranges the controls around the box.
    PreviewState& s = g_state;
    CenterDlgBox(dialog, GetParent(dialog));
    s.firstPaint = true;
    s.editFocus = false;
    s.handle = previewgeom::kNoHandle;
    // The crop of the file previewed last is kept (when it still fits).
    s.sameFile = equalIgnoringCase(s.path, s.lastPath) && s.width == s.lastWidth && s.height == s.lastHeight;
    s.lastPath = s.path;
    s.lastWidth = s.width;
    s.lastHeight = s.height;
    const std::string title = std::string(kTextPreview) + " - " + s.path;
    SetWindowText(dialog, title.c_str());

    const RECT marker = childRect(dialog, kWidthMarker);
    const RECT frame = childRect(dialog, kImageFrame);
    // Measured before any control moves, because the marker shifts with the others when the dialog
    // widens.
    const LONG reference = marker.right + 1;
    const LONG areaWidth = frame.right - frame.left - 2, areaHeight = frame.bottom - frame.top - 2;
    // The image may grow until the dialog fills about three quarters of the screen. With a
    // 1920-pixel screen, a narrowest width of 360 and an area of 216, the controls take 144, which
    // leaves 1440 - 144 = 1296 for the image.
    const LONG widest = GetSystemMetrics(SM_CXSCREEN) * 3 / 4 - (reference - areaWidth);
    Box box = previewgeom::fitImage(s.width, s.height, areaWidth, areaHeight, widest);
    box.left += frame.left + 1;
    box.right += frame.left + 1;
    box.top += frame.top + 1;
    box.bottom += frame.top + 1;
    s.imageBox = s.initialBox = box;
    // For the same file the crop in image pixels is kept, and its box is computed again below from
    // the new image box.
    if (!s.sameFile)
        resetCrop();
    s.factorX = previewgeom::scaleFactor(box.width(), s.width);
    s.factorY = previewgeom::scaleFactor(box.height(), s.height);
    s.cropBox = previewgeom::cropBoxOf(s.crop, s.imageBox, s.factorX, s.factorY);
    s.small = box.width() <= 9;
    s.rects = previewgeom::handleRects(s.cropBox);
    createHandleBitmaps(dialog);

    // A box wider than the area widens the dialog; the controls right of
    // the area move along.
    const LONG grow = std::max<LONG>(0, box.width() - areaWidth);
    // A box of 300 in an area of 216 gives 84: the controls right of the area move by 84 and the
    // dialog widens by as much. The label and scroll bar below the image start left of frame.right
    // and stay put.
    if (grow > 0) {
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT r {};
            GetWindowRect(child, &r);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
            if (r.left >= frame.right)
                SetWindowPos(child, nullptr, r.left + grow, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
        RECT outer {}, client {};
        GetWindowRect(dialog, &outer);
        GetClientRect(dialog, &client);
        const LONG width = std::max(reference, reference - areaWidth + box.width());
        SetWindowPos(dialog, nullptr, 0, 0, width + (outer.right - outer.left) - client.right, outer.bottom - outer.top,
            SWP_NOMOVE | SWP_NOZORDER);
        CenterDlgBox(dialog, GetParent(dialog));
    }
    // From here on the frame control encloses the fitted box with its border. paintPreview and
    // insideFrame read the control's rectangle, so it must match imageBox.
    SetWindowPos(GetDlgItem(dialog, kImageFrame), nullptr, box.left - 1, box.top - 1, box.width() + 2, box.height() + 2,
        SWP_NOZORDER);

    showCropValues(dialog);
    HWND units = GetDlgItem(dialog, kUnitsCombo);
    SendMessage(units, CB_RESETCONTENT, 0, 0);
    SendMessage(units, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kTextPixels));
    // The position in the list serves as the units value when the selection is set below, so the
    // entries must stay in this order: pixels first, then the length.
    SendMessage(
        units, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(stdfile::measureInInches() ? kTextInches : kTextCentimetres));
    SendMessage(units, CB_SETCURSEL, static_cast<WPARAM>(s.units), 0);

    if (s.severalFrames) {
        char format[128] = {};
        GetDlgItemText(dialog, kFrameLabel, format, sizeof format);
        s.frameFormat = format;
        updatePreviewFrameText(dialog);
        HWND bar = GetDlgItem(dialog, kFrameBar);
        SCROLLINFO info {};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        info.nMin = 0;
        // With a page of 1 the thumb can reach nMax itself, so 5 frames give the positions 0 to 4.
        info.nMax = s.frames - 1;
        info.nPage = 1;
        info.nPos = 0;
        SetScrollInfo(bar, SB_CTL, &info, TRUE);
        PostMessage(dialog, kPaintMessage, 0, 0);
    } else {
        ShowWindow(GetDlgItem(dialog, kFrameBar), SW_HIDE);
        ShowWindow(GetDlgItem(dialog, kFrameLabel), SW_HIDE);
        // Without frames the dialog ends below the box and the buttons.
        const RECT label = childRect(dialog, kFrameLabel);
        const RECT bottomButton = childRect(dialog, IDCANCEL);
        RECT client {}, outer {};
        GetClientRect(dialog, &client);
        GetWindowRect(dialog, &outer);
        // The gap between the frame and the label is reused as the bottom margin. In template
        // units frame and Cancel both end at 172 and the label starts at 178, so the dialog would
        // end at 178.
        const LONG end = std::max<LONG>(frame.bottom, bottomButton.bottom) + (label.top - frame.bottom);
        if (end < client.bottom)
            SetWindowPos(dialog, nullptr, 0, 0, outer.right - outer.left,
                outer.bottom - outer.top - (client.bottom - end), SWP_NOMOVE | SWP_NOZORDER);
    }
    // What onCancel brings back. Taken last, so it holds the crop as the dialog first shows it.
    s.savedCropBox = s.cropBox;
    s.savedInitial = s.initialBox;
    s.savedCrop = s.crop;
}

// Result 0 marks the crop as accepted for the next load; anything else clears the mark. The same
// result is what inspectSelectedFile gets from the dialog.
void endPreview(HWND dialog, int result)
{
    freeHandleBitmaps();
    stdfile::loadSelection().PreviewCrop = result == 0 ? 1 : 0;
    EndDialog(dialog, result);
}

void onOk(HWND dialog)
{
    const Crop& c = g_state.crop;
    // Both columns belong to the crop, hence the + 1. When it is too wide the dialog stays open
    // with the user's values so that they can be corrected.
    if (c.right - c.left + 1 > kWidestCrop) {
        MessageBeep(MB_ICONEXCLAMATION);
        char text[128];
        std::snprintf(text, sizeof text, kTextWidthInvalid, static_cast<long>(kWidestCrop));
        stdfile::showError(dialog, text);
        return;
    }
    endPreview(dialog, 0);
}

void onCancel(HWND dialog)
{
    // The state outlives the dialog, so the edits are undone here; otherwise the next preview of
    // the same file would start from a crop the user had rejected.
    PreviewState& s = g_state;
    s.cropBox = s.savedCropBox;
    s.initialBox = s.savedInitial;
    s.crop = s.savedCrop;
    endPreview(dialog, -1);
}

// ---- Examining the file -------------------------------------------------------------

void refuse(HWND window, const std::string& text)
{
    MessageBeep(MB_ICONEXCLAMATION);
    if (!text.empty())
        stdfile::showError(window, text);
}

// The file's size, resolution and frames through its format module; a
// file of several resolutions asks for one (once, until a preview is
// cancelled).
bool examineModuleFile(HWND window)
{
    // Leaves the size of the image to be shown in the state, together with the frame count or the
    // chosen resolution. False means that the user has already been told why. The file is closed
    // on return and drawModuleFile opens it again.
    PreviewState& s = g_state;
    LoadSelection& selection = stdfile::loadSelection();
    CorFflFile file {};
    const LONG rc = openFile(window, file, false);
    if (rc != 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        stdfile::showFileLibError(window, rc, s.path.c_str());
        return false;
    }
    FileCloser closer {file};
    if (file.colorModel == CORFFL_MODEL_RGB_PLANES) {
        CorFflClose(&file);
        refuse(window, std::string(kTextPlanar) + "\n" + s.path);
        return false;
    }
    s.frame = 0;
    LONG pages = 1, subImages = 0;
    // A module that cannot tell the number of images is treated as having one main image and no
    // sub-images.
    if (CorFflControl(&file, CORFFL_CTL_IMAGE_COUNT, 0, 0, &pages) != 0 || pages < 1)
        pages = 1;
    if (CorFflControl(&file, CORFFL_CTL_IMAGE_COUNT, 1, 0, &subImages) != 0 || subImages < 0)
        subImages = 0;
    s.pages = pages;
    const LONG total = pages + subImages;
    if (total >= 2) {
        // Frames of one size scroll; images of several sizes are
        // resolutions of one picture.
        const LONG w0 = file.width, h0 = file.height, b0 = file.bitsPerSample, m0 = file.colorModel;
        std::vector<stdfile::ImageSize> sizes {{w0, h0, ""}};
        bool sequence = pages >= 2;
        LONG usable = 1;
        for (LONG p = 1; p < total; ++p) {
            // Counting stops at the first image that cannot be selected. If image 3 of 5 frames
            // fails, usable is 3 and the scroll bar offers frames 0 to 2.
            if (!selectFileImage(file, p, pages))
                break;
            ++usable;
            sizes.push_back({file.width, file.height, ""});
            // Sub-images are not compared, so smaller copies stored beside equal main images do
            // not stop the file from being a sequence.
            if (p < pages
                && (file.width != w0 || file.height != h0 || file.bitsPerSample != b0 || file.colorModel != m0))
                sequence = false;
        }
        // The loop leaves the last image selected. Going back to the first matters because the
        // size is read from the file object at the end.
        CorFflControl(&file, CORFFL_CTL_SELECT_IMAGE, 0, 0, nullptr);
        if (sequence) {
            s.severalFrames = true;
            s.frames = std::min(pages, usable);
        } else if (usable >= 2) {
            const LONG choice = selection.ResolutionChoice;
            // The choice counts from 1 and may stem from an earlier file, so one beyond this
            // file's images is asked for again.
            if (selection.Ask || choice < 1 || choice > usable) {
                const int chosen = stdfile::chooseResolution(window, sizes);
                if (chosen >= 0) {
                    // The statement and the dialog count from 0, the stored choice from 1: picking
                    // the third image records 2, stores 3 and gives resolutionImage 2.
                    stdfile::recordStatement(window, "VtWsLoadSetRes(" + std::to_string(chosen) + ")");
                    selection.ResolutionChoice = chosen + 1;
                    selection.Ask = 0;
                } else {
                    // Without an answer the first image is shown, and Ask stays set so that the
                    // question comes again next time.
                    selection.ResolutionChoice = 1;
                    selection.Ask = 1;
                }
            }
            // The chosen image is the one shown and cropped.
            s.resolutionImage = selection.ResolutionChoice - 1;
            if (!selectFileImage(file, s.resolutionImage, pages)) {
                refuse(window, std::string(kTextCannotPreview) + "\n" + s.path);
                return false;
            }
        }
    } else if (selection.Ask) {
        selection.ResolutionChoice = 1;
    }
    s.width = file.width;
    s.height = file.height;
    LONG dpi = 0;
    // Without a usable resolution 75 is assumed, so lengths in the crop fields can still be
    // computed.
    if (CorFflControl(&file, CORFFL_CTL_RESOLUTION, 1, 0, &dpi) != 0 || dpi < 1)
        dpi = 75;
    s.dpi = dpi;
    return true;
}

// The size, resolution (`dpi` when the record has none) and frames of a
// file the library describes itself, its first frame shown.
bool takeSizes(PreviewState& s, const ImageInfoRecord& info, LONG dpi)
{
    // The last argument steps in when the record's resolution is below 1. A frame count of 0
    // becomes 1, so the file counts as a single image. The constant answer lets examineFile return
    // the call directly.
    s.width = info.width;
    s.height = info.height;
    s.dpi = info.dpiX >= 1 ? info.dpiX : dpi;
    s.frames = std::max<LONG>(1, info.frameCount);
    s.severalFrames = s.frames > 1;
    stdfile::workspacePreviewFrame() = 0;
    return true;
}

bool examineFile(HWND window)
{
    // Clears what the previous file left in the shared state, then picks one of three ways by the
    // format's flags: its module, a format reader, or the library's own reader. loadPreviewImage
    // later follows the workspace and reader members set here.
    PreviewState& s = g_state;
    const FileFormatEntry* entry = stdfile::formatEntry(s.index);
    if (!entry) {
        refuse(window, "Cannot preview " + s.path + ": its format is not known.");
        return false;
    }
    s.frames = 1;
    s.severalFrames = false;
    s.frame = 0;
    s.pages = 1;
    s.resolutionImage = 0;
    s.workspace = false;
    s.reader = nullptr;
    // No reader bit set means that the format is read through its module.
    const DWORD own = entry->HandlerFlags & FF_READER_MASK;
    if (own == 0)
        return examineModuleFile(window);
    if (const vtfmt::FormatReaderSet* reader = vtfmt::readerFor(entry->HandlerFlags)) {
        ImageInfoRecord info {};
        info.fileName = s.path.c_str();
        if (!reader->info(window, s.path.c_str(), &info)) {
            refuse(window, "Cannot preview " + s.path + ": the file cannot be read.");
            return false;
        }
        s.reader = reader;
        return takeSizes(s, info, 96);
    }
    if (!(own & FF_WORKSPACE)) {
        refuse(window, "Cannot preview " + s.path + ": files of this format have no preview.");
        return false;
    }
    s.workspace = true;
    ImageInfoRecord info {};
    if (!GetWorkspaceFileInfo(window, s.path.c_str(), &info)) {
        MessageBeep(MB_ICONEXCLAMATION);
        return false;
    }
    return takeSizes(s, info, 75);
}

} // namespace

VT_EXPORT INT_PTR CALLBACK StdPrevDlgFn(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace stdfile {

// Answers -1 after a cancel and 0 otherwise, also for a file that was refused, so 0 alone does not
// prove that a crop exists. Acceptance is shown by PreviewCrop in the load selection, which
// endPreview sets.
int inspectSelectedFile(HWND dialog, const char* path, int formatIndex)
{
    PreviewState& s = g_state;
    if (!path || !*path || formatIndex < 0)
        return 0;
    s.path = path;
    s.index = formatIndex;
    // An index at or past the registry count names no single format, so the format is found from
    // the file itself.
    if (formatIndex >= formatCount()) {
        int error = 0;
        s.index = formatIndexFromFile(path, &error);
        if (s.index < 0) {
            refuse(dialog, "Cannot preview " + s.path + ": no such file or not an image file.");
            return 0;
        }
    }
    if (!examineFile(dialog))
        return 0;
    if (s.width <= 0 || s.height <= 0) {
        refuse(dialog, std::string(kTextCannotPreview) + "\n" + s.path);
        return 0;
    }
    s.perUnit = previewgeom::resolutionPerUnit(s.dpi, measureInInches());
    s.sameFile = false;
    loadSelection().PreviewCrop = 0;
    // The module is found from the address of this function, which gives the library's own module
    // and not the program's.
    const HINSTANCE self = vtsysModuleFromAddress(reinterpret_cast<const void*>(&inspectSelectedFile));
    const INT_PTR result = DialogBoxIndirectParam(self, &kPreviewTemplate, dialog, StdPrevDlgFn, 0);
    freeHandleBitmaps();
    // DialogBoxIndirectParam also answers -1 when the dialog cannot be created, so that case is
    // handled like a cancel: no crop, the first resolution, and the question asked anew.
    if (result < 0) {
        loadSelection().PreviewCrop = 0;
        loadSelection().ResolutionChoice = 1;
        loadSelection().Ask = 1;
        return -1;
    }
    return 0;
}

// Gives left, top, right, bottom in image pixels, right and bottom inclusive. The array is static:
// the next call overwrites it, so callers that need the values longer must copy them.
const LONG* previewCropRect()
{
    static LONG rect[4];
    const Crop& c = g_state.crop;
    rect[0] = c.left;
    rect[1] = c.top;
    rect[2] = c.right;
    rect[3] = c.bottom;
    return rect;
}

LONG previewFrame()
{
    return g_state.frame;
}

} // namespace stdfile

VT_EXPORT LONG InspectSelectedFile(HWND dialog, LPCSTR path, WORD formatIndex)
try {
    return stdfile::inspectSelectedFile(dialog, path, formatIndex);
}
VT_EXPORT_GUARD(0)

VT_EXPORT INT_PTR CALLBACK StdPrevDlgFn(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    PreviewState& s = g_state;
    switch (message) {
    case WM_INITDIALOG:
        initPreviewDialog(dialog);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // This DC is clipped to the invalid part of the window, while the posted paint message
        // draws through an unclipped one.
        HDC dc = BeginPaint(dialog, &ps);
        paintPreview(dialog, dc);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case kPaintMessage:
        withDc(dialog, [&](HDC dc) { paintPreview(dialog, dc); });
        return TRUE;
    case WM_MOUSEMOVE: {
        const POINT p {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        s.lastMouse = p;
        if (s.small)
            return FALSE;
        if (insideFrame(dialog, p)) {
            setHandleCursor(p);
        } else if (s.handle != previewgeom::kNoHandle) {
            s.handle = previewgeom::kNoHandle;
            SetCursor(LoadCursor(nullptr, IDC_ARROW));
        }
        return TRUE;
    }
    case WM_SETCURSOR:
        if (!s.small && insideFrame(dialog, s.lastMouse)) {
            // Returning TRUE with this result tells the system that the cursor is settled;
            // otherwise the default handling would put the arrow back over the handle's cursor at
            // each move.
            SetWindowLongPtr(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    case WM_LBUTTONDOWN: {
        const POINT p {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (s.small || !insideFrame(dialog, p))
            return FALSE;
        const int handle = previewgeom::hitHandle(s.rects, p.x, p.y);
        if (handle == previewgeom::kNoHandle)
            return FALSE;
        // Away from a crop field, whose losing the focus would apply it
        // after the drag.
        SetFocus(GetDlgItem(dialog, kImageFrame));
        // SetFocus has already sent EN_KILLFOCUS, so a typed value is applied before the drag
        // starts. From here on, field changes made during the drag are not taken for typing.
        s.editFocus = false;
        dragCropHandle(dialog, handle, p);
        return TRUE;
    }
    case WM_HSCROLL:
        if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, kFrameBar) && s.severalFrames)
            onPreviewFrameScroll(dialog, wParam);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case IDOK:
            onOk(dialog);
            return TRUE;
        case IDCANCEL:
            onCancel(dialog);
            return TRUE;
        case kResetButton:
            // Erased before resetCrop, which replaces the box that tells where the handles are.
            withDc(dialog, [&](HDC dc) { eraseCropHandles(dc); });
            resetCrop();
            showCropValues(dialog);
            withDc(dialog, [&](HDC dc) { drawCropHandles(dc); });
            return TRUE;
        case kUnitsCombo:
            if (code == CBN_SELCHANGE) {
                const LRESULT chosen = SendDlgItemMessage(dialog, kUnitsCombo, CB_GETCURSEL, 0, 0);
                // The crop itself stays in pixels, so switching units changes the text of the
                // fields and not the crop. A failed query counts as pixels.
                s.units = chosen == 1 ? previewgeom::kLength : previewgeom::kPixels;
                showCropValues(dialog);
            }
            return TRUE;
        case kLeftField:
        case kRightField:
        case kTopField:
        case kBottomField:
            onCropEdit(dialog, id, code);
            return TRUE;
        default:
            return FALSE;
        }
    }
    case WM_DESTROY:
        // Covers a dialog destroyed without passing through endPreview; after endPreview there is
        // nothing left to free.
        freeHandleBitmaps();
        return FALSE;
    default:
        return FALSE;
    }
}
