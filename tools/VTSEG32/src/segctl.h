// The controls both pages of the property sheet share: the owner-drawn
// tool buttons and their bitmaps, the class list, the class colour
// chooser, the preview lists, the pick-square list and its magnified
// picture, the numeric edit set-up and the tool's texts; and the drawing
// tools (pens, cursors, bitmaps, the label font) made while a sheet is open.
#ifndef VTSEG32_SEGCTL_H
#define VTSEG32_SEGCTL_H

#include "corimg.h"
#include "vtproto/segprop.h"

#include <vtsys/winbase.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <cstdint>
#include <map>
#include <vector>

namespace seg {

// Control ids the pages share.
inline constexpr int kIdResetClass = 1022;
inline constexpr int kIdCursorSize = 1023;
inline constexpr int kIdResetAll = 1024;
inline constexpr int kIdPreviewRange = 1025;
inline constexpr int kIdPreviewMode = 1026;
inline constexpr int kIdClassList = 1032;
inline constexpr int kIdClassColour = 1056;
inline constexpr int kIdPick = 1062;
inline constexpr int kIdSubtract = 1063;
inline constexpr int kIdPickBox = 1074;
inline constexpr int kIdUndo = 1075;
inline constexpr int kIdInvert = 1085;
inline constexpr int kIdNewClass = 1016;
inline constexpr int kIdDeleteClass = 1017;
inline constexpr int kIdRefresh = 1045;
inline constexpr int kIdColourImage = 1084;
inline constexpr int kIdPreviewText = 1079;

// Messages the client procedure sends the current page for the image
// window's mouse: button released with the add tool (1224) or the
// subtract tool (1225), pointer moved over the client area (1226) and
// outside it (1227), button pressed with the add tool (1228).  wParam and
// lParam are the image window's.
inline constexpr UINT kMsgPickAdd = 1224;
inline constexpr UINT kMsgPickSubtract = 1225;
inline constexpr UINT kMsgPickMove = 1226;
inline constexpr UINT kMsgPickLeave = 1227;
inline constexpr UINT kMsgPickPress = 1228;

// The drawing tools of an open sheet (one set; made by
// CreateSegDrawingTools, freed by DeleteSegDrawingTools).
struct SegDrawingTools {
    HPEN channelPens[3] {}; // red, green, blue
    HPEN backgroundPen {};  // the dialog background colour
    HPEN markerPens[3] {};  // cyan, magenta, yellow
    HCURSOR arrow {}, sizeWE {}, sizeAll {}, zoomIn {}, zoomOut {};
    HBITMAP bitmaps[256] {}; // by resource id (218 .. 249), null when not loaded
    HFONT labelFont {};
    bool ownFont = false; // the label font was made (else the stock font)
    bool made = false;
    // The bitmap files of the module's button bitmaps (VtBitmapResource),
    // drawn at their first request.
    std::map<int, std::vector<uint8_t>> bitmapFiles;
    char text[256] {}; // LoadSegText's buffer
    // The square last shown in a page's pick view, which it repaints from;
    // no control after a clear.
    struct PickView {
        HWND control {};
        CORIMG image = -1;
        POINT point {};
        int size = 0;
    } pickView;
    WNDPROC staticProc {}; // the pick view's own procedure, which it passes on to
};

// Ids of the module's bitmaps and cursors.
inline constexpr int kBitmapIds[]
    = {218, 219, 220, 221, 223, 224, 225, 226, 227, 228, 229, 230, 231, 239, 240, 241, 242, 245, 246, 249};
inline constexpr int kCursorZoomIn = 215;
inline constexpr int kCursorZoomOut = 245;
// The bitmap file (.bmp bytes) of a button bitmap id, empty for other ids.
const std::vector<uint8_t>& ButtonBitmapFile(int id);

void CreateSegDrawingTools(HWND mainWindow);
void DeleteSegDrawingTools();
const SegDrawingTools& DrawingTools();

// WM_DRAWITEM of a page: one owner-drawn button.
void DrawSegButton(HWND page, const DRAWITEMSTRUCT* item, const CSegProp* prop);
// Refills the class list (1032) and redraws the invert and colour buttons.
void FillClassCombo(HWND page, const CSegProp& prop);
// Lets the user choose the current class's colour; 1 when it changed
// (recorded), 0 when cancelled.
int ChooseClassColor(HWND page, CSegProp& prop, int id);
void SetPreviewCombos(HWND page, int mode, int range);
void FillCursorSizeCombo(HWND page, int size);
// The pick square of `image` at `point`, `size` pixels a side, magnified
// 9 times into control 1074; or the control cleared.
void DrawPickBox(HWND page, CORIMG image, POINT point, int size, bool clear);
void SetEditRange(HWND edit, double minimum, double maximum, double value);
// The value of a page's numeric edit.
double EditValue(HWND page, int id);
// The selection of a page's list (CB_ERR: none).
int ListSelection(HWND page, int id);
// A control of a page painted again.
void RedrawItem(HWND page, int id);
// The active image window painted again.  Not through the program's
// redraw request: the program tells the tools of that as a refresh of the
// image window (event 1027), on which the sheet is rebuilt with new pages,
// whose page made current would redraw again.
void RedrawActiveWindow();
// Records "VtSegSetAttr(attribute, value)".
void RecordAttribute(const char* attribute, int value);
// A notice `code` of the class list (1032), whose text the user may type
// to rename the current class: `editingName` follows the typing (set by
// an edit, cleared when the list gets the focus); true for the notices on
// which a page takes the typed name or the chosen class (the focus lost,
// another class chosen).
bool ClassListNoticeEnds(bool& editingName, int code);
// Another pick-square size chosen in list 1023: the pick view cleared,
// the size (1, 3, 5 or 7 pixels) into the record and recorded.
void CursorSizeChosen(HWND page, CSegProp& prop);
// Another choice in a preview list (1025 the range, 1026 the mode) into
// the record, the preview made again by `update`, the mode's colours
// described (1079), the preview recorded.
void PreviewChosen(HWND page, CSegProp& prop, int id, void (*update)(CSegProp&));
// Half the side of the pick square on an image window shown at `zoom`
// (n: n times, -n: one n-th), for a square of `size` image pixels.
int PickSquareReach(int zoom, int size);
// The pick square's white outline drawn on an image window (Rectangle:
// the right and bottom edges of `square` outside it).
void DrawPickSquare(HWND window, const RECT& square);
// Whether client point `at` of the image window `window` counts for a pick:
// inside its client area and, on the screen, not over the window `sheet`
// (null: none).  False without a window.
bool PickPointCounts(HWND window, POINT at, HWND sheet);
// The dialog background brush of a page (GetBkgndBrush), the system's
// face brush when the window gives none.
HBRUSH PageBackgroundBrush(HWND page);
// A text of the tool's string table (one shared buffer, overwritten by the
// next call).
const char* LoadSegText(UINT id);

} // namespace seg

#endif // VTSEG32_SEGCTL_H
