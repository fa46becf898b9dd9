/*
 * The Count/Size tool VTBLOB32: finds the objects of the active image by
 * intensity or colour ranges, counts, measures, filters and edits them and
 * shows them over the image.
 *
 * Exports: the tool entries the main program calls (InterfaceFunction,
 * MacroExecFunction, the client procedure BlobClientProc) and the dialog
 * procedures and callbacks other modules may look up by name.
 *
 * The counting state of an image is attached to its core image as the
 * process-local tagged data BLOB_STATE_TAG (the address of the record); it
 * is never written to a file.
 */
#ifndef VTBLOB32_H
#define VTBLOB32_H

#include "vtproto/toolproto.h"
#include "vtsys/wintypes.h"

#define BLOB_STATE_TAG (-921)

/* Attribute codes of VtBlbSetAttr and VtBlbGet(1000 + code). */
#define BLOB_OUTLINEMODE 0
#define BLOB_RANGECOLOR 1
#define BLOB_LABELMODE 2
#define BLOB_LABELCOLOR 3
#define BLOB_SMOOTHING 4
#define BLOB_MINAREA 5
#define BLOB_FILLHOLES 6
#define BLOB_BRIGHTOBJ 8
#define BLOB_AUTORANGE 9
#define BLOB_MEASUREOBJECTS 10
#define BLOB_FILTEROBJECTS 11
#define BLOB_ADDCOUNT 12
#define BLOB_CLEANBORDER 13
#define BLOB_CONVEX 14
#define BLOB_8CONNECT 15
#define BLOB_MEASGRAPHICS 16
#define BLOB_LABELMEAS 17
#define BLOB_CLASS_DISPLAY 18
#define BLOB_RANGE_DISPLAY 19

/* Output flags of the save commands. */
#define S_APPEND 0x1
#define S_STATS 0x2
#define S_DATA 0x4
#define S_RANGE 0x8
#define S_CLIPBOARD 0x10
#define S_HEADER 0x100
#define S_LEGEND 0x200
#define S_X_AXIS 0x400
#define S_Y_AXIS 0x800
#define S_DDE 0x1000
#define S_PRINTER 0x4000

#ifdef __cplusplus
extern "C" {
#endif

VT_EXPORT int WINAPI InterfaceFunction(HINSTANCE instance, HWND mainWindow, UINT command, LPARAM area, LPARAM reserved,
    int code, ProgressCallback progress);
VT_EXPORT int WINAPI MacroExecFunction(HWND mainWindow, int command, void* request, ProgressCallback* progress);
VT_EXPORT int WINAPI BlobClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam);

VT_EXPORT INT_PTR CALLBACK dlgBlob(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK dlgEnableMeasurements(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK dlgMeasDisplay(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK dlgSelectRange(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK dlgCountOptions(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* Run callbacks of the object library's run enumeration: (first column,
   last column, row, user); they always answer 1. */
VT_EXPORT int ShowBlobLine(LONG xStart, LONG xEnd, LONG row, void* user);
VT_EXPORT int RangeDrawProc(LONG xStart, LONG xEnd, LONG row, void* user);

#ifdef __cplusplus
}
#endif

#endif /* VTBLOB32_H */
