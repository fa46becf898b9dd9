// The area of interest of each image window: the rectangle, ellipse or
// irregular shape the user or a macro set, the irregular points kept on the
// image, and the one combined shape other libraries limit their work to.
#ifndef VTWIN32_AOISTATE_H
#define VTWIN32_AOISTATE_H

#include "vtsys/windows.h"

#include "opxaoi.h"

struct ImageWindowRecord;

// Image tags of the AOI state.
#define TAG_AOI_POINT_BUFFER (-930)
#define TAG_AOI_POINT_COUNT (-929)
#define AOI_MAX_POINTS 32000

int GetWindowAoiType(HWND view);
void SetWindowAoiType(HWND view, int type);
int GetWindowRectFlag(HWND view);
int GetWindowEllipseFlag(HWND view);
int GetWindowIrregularFlag(HWND view);
ImageWindowRecord* SetWindowRect(HWND view, const RECT& rect);
ImageWindowRecord* SetWindowEllipse(HWND view, const RECT& rect);
RECT GetWindowAoiRect(HWND view);
RECT GetWindowEllipse(HWND view);
void ClearWindowAoi(ImageWindowRecord* record);
int SetIrregularPoints(HWND view, const POINT* points, int count);
POINT* GetIrregularPoints(HWND view, int* count);
int UpdateIrregularBounds(HWND view);
void* SetWindowAoiIndex(ImageWindowRecord* record, int index);
int GetWindowAoiIndex(const ImageWindowRecord* record);
int ApplyRectAoi(HWND view, const RECT& rect);
int ApplyEllipseAoi(HWND view, const RECT& rect);
int ApplyIrregularAoi(HWND view, const POINT* points, int count);
int SelectAoiShape(HWND view, int shape);
void MoveWindowAoi(HWND view, int dx, int dy);
void OffsetPoints(const POINT* in, POINT* out, int count, int dx, int dy);
LONG BuildWindowAoi(HWND view);
// The ellipse record of the AOI library for an ellipse's bounding
// rectangle: centre, the larger and the smaller axis, and 1.57 for an
// ellipse taller than wide.
OPXAOI_ELLIPSE EllipseShapeRecord(const RECT& rect);
// Frees the window's point buffer tag and cached shape (window close).
void FreeWindowAoi(ImageWindowRecord* record);

#endif
