// Zoom, view layout, scrolling, panning, rulers and coordinate conversion of
// image windows, the image part of the painting and the status texts.
//
// A zoom z > 0 shows each image pixel as z x z window pixels; z < 0 shows
// every |z|-th pixel.  scale(v) = v * z (z > 0) or v / |z|; unscale is the
// inverse.
#ifndef VTWIN32_ZOOM_H
#define VTWIN32_ZOOM_H

#include "vtsys/windows.h"

#include <string>

struct ImageWindowRecord;

// ---- Zoom factors and commands ---------------------------------------------

inline constexpr int kZoomTable[8] = {-10, -4, -2, 1, 2, 4, 8, 16};

int ZoomScale(int value, int zoom);
int ZoomUnscale(int value, int zoom);
int ZoomIn(int zoom);
int ZoomOut(int zoom);
int ZoomCommandForFactor(int zoom);
int ZoomPercentForCommand(int command);
void SetZoomByCommand(HWND view, int command);
void SetZoomFactor(HWND view, int factor);
void ZoomAtPoint(HWND view, int command, POINT imagePoint);
void ZoomAroundPoint(HWND view, int factor, POINT imagePoint);
int ZoomStepIn(HWND view, ImageWindowRecord* record, LPARAM clientPoint);
int ZoomStepOut(HWND view, ImageWindowRecord* record, LPARAM clientPoint);
void ZoomByPercent(HWND view, int value);
// View commands 811-818 (with synchronised viewing) and 835/836.
void ViewZoomCommand(HWND view, int command);
int StartZoomTool();

// ---- Layout and scrolling --------------------------------------------------

int UpdateViewLayout(HWND view, ImageWindowRecord* record, int redraw);

// Which scroll bars content of contentW x contentH needs in an area of
// areaW x areaH without bars, when the vertical bar takes barW and the
// horizontal one barH: one bar's room can make the other needed.
struct ScrollBarNeed {
    bool horizontal;
    bool vertical;
};
ScrollBarNeed ScrollBarsNeeded(int contentW, int contentH, int areaW, int areaH, int barW, int barH);
void FitFrameToImage(HWND view, ImageWindowRecord* record);
void ApplyFrameFit(HWND view);
int ScrollStep(int position, int code, int zoom, int thumb);
void OnHorzScroll(HWND view, int code, int thumb, HWND scrollBar);
void OnVertScroll(HWND view, int code, int thumb, HWND scrollBar);
void SetRulersVisible(HWND view, int show);
void InvalidateRulers(HWND view, int updateNow);
void ToggleSyncView();
int IsSyncViewOn();
// Tells the outline tracker the view mapping of the window.
void PassGeometryToOutline(HWND view, const ImageWindowRecord* record);
// Paints the image part of a view for the window rectangle l, t, r, b.
void DrawImageArea(ImageWindowRecord* record, HDC dc, int left, int top, int right, int bottom);
// Width and height of the window's image (0, 0 and result 0 without one).
int ImageSize(const ImageWindowRecord* record, int* width, int* height);
// Non-zero while UpdateViewLayout runs (size changes it causes are not the
// user's and are not recorded).
int IsViewLayoutRunning();

// ---- Scrolling to an origin and hand pan -----------------------------------

void ScrollImageWindow(HWND window, int x, int y, int absolute);
void SyncScrollAllWindows(HWND window, int x, int y, int absolute);
int StartHandTool();
void UnregisterActiveWindowClient(int slot);
// A tool client procedure (ToolClientProc).
int WINAPI HandPanClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam);
int WINAPI ZoomToolClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam);
// What the tools bound to the active image window share: following the
// active window, giving up the slot and clearing the AOI type when bound.
int BoundToolEvent(HWND window, int slot, UINT event, WPARAM wParam, LPARAM lParam);
// 1 when the mouse is over the picture of a shown image window, 0 when it is
// elsewhere, -1 for a minimized window or one without a record.
int CursorOverImage(HWND window);

// ---- Rulers ------------------------------------------------------------------

void LayoutRulerRects(HWND window, ImageWindowRecord* record);
void DrawRulerCorner(ImageWindowRecord* record, HDC dc, const RECT* rect);
void DrawHorizontalRuler(ImageWindowRecord* record, HDC dc, const RECT* band);
void DrawVerticalRuler(ImageWindowRecord* record, HDC dc, const RECT* band);

// Tick parameters of a ruler band.  Positions are screen pixels x 10000.
struct RulerTicks {
    int units = 2;        // the units drawn (pixels when the image has no resolution)
    int scale = 10000;    // S: units x 10000 per screen pixel
    int labelStep = 40;   // L: units between labels
    int labelSpacing = 0; // M: screen pixels x 10000 between labels
    int divisions = 10;   // D: divisions per label step
    int fractionMode = 0; // 2: quarter labels on inch rulers
};
// Parameters for a zoom, the record's units (0 cm, 1 inch, 2 pixels) and a
// resolution in dots per inch; cm and inch need dpi > 0, else pixels.
RulerTicks ComputeRulerTicks(int zoom, int units, int dpi);
// Value of the first label at or before `origin` (image pixels) and its
// position (x 10000) in a band that starts after `otherBand` pixels.
int RulerFirstLabel(const RulerTicks& ticks, int origin, int dpi, int otherBand, int* position);
// Resolution of the window's image in dots per inch, 0 when unknown.
int ImageDpi(const ImageWindowRecord* record);

// ---- Coordinate conversion -------------------------------------------------

void WindowToImagePoint(const ImageWindowRecord* record, const POINT* in, POINT* out);
void ImageToWindowPoint(const ImageWindowRecord* record, const POINT* in, POINT* out);
POINT* ImageToWindowPoints(HWND view, const POINT* in, POINT* out, int count);
POINT* WindowToImagePoints(HWND view, const POINT* in, POINT* out, int count);
void WindowToImageRect(const ImageWindowRecord* record, int left, int top, int right, int bottom, RECT* out);
void GetImageAreaScreenRect(const ImageWindowRecord* record, HWND view, RECT* out);
void GetActiveVisibleRect(RECT* out);
int ClipToActiveWindow(int left, int top, int right, int bottom, RECT* out);
int GetImageAoiBounds(int image, RECT* out);
int GetImageRect(const ImageWindowRecord* record, RECT* out);
void GetWindowRectOrImage(RECT* out, const ImageWindowRecord* record, int useAoi);
void VisibleImageSizes(int zoom, const RECT* client, int* halfWidth, int* halfHeight, int* width, int* height);

// ---- Status texts ------------------------------------------------------------

int ShowPixelStatus(HWND view, POINT* point);
// The position and value texts of the image pixel at `imagePoint`; 0 when
// it lies outside the image.
int FormatPixelStatus(const ImageWindowRecord* record, POINT imagePoint, std::string& position, std::string& value);
void ShowAoiStatus(const ImageWindowRecord* record);
void ShowCalibrationStatus(HWND view);
void ShowZoomToolStatus(int zoom);

// The window rectangle of an image rectangle under the window's zoom and
// scroll position.
void ImageToWindowRect(const ImageWindowRecord* record, int left, int top, int right, int bottom, RECT* out);

#endif
