/*
 * The filter tool VTFLT32: the filter sheet (smoothing, sharpening, edges,
 * morphology, separation, background flattening, kernels) and restricted
 * dilation, on the active image, its area of interest or each frame of its
 * working frame range.
 *
 * Exports: the tool entries the main program calls (InterfaceFunction,
 * MacroExecFunction, RDilMacroExecFunction), the client procedure
 * filterClientProc and the window and dialog procedures other modules may
 * look up by name.
 *
 * The sheet keeps a one-word undo mark on an image it changed (tagged data
 * FLT_UNDO_TAG, value non-zero while its Undo applies).
 */
#ifndef VTFLT32_H
#define VTFLT32_H

#include "vtproto/toolproto.h"
#include "vtsys/wintypes.h"

#define FLT_UNDO_TAG (-889)

/* Shapes of VtFltErode, VtFltDilate, VtFltOpen and VtFltClose. */
#define MORPHO_2x2SQUARE 0
#define MORPHO_3x1ROW 1
#define MORPHO_1x3COLUMN 2
#define MORPHO_3x3CROSS 3
#define MORPHO_5x5OCTAGON 4
#define MORPHO_7x7OCTAGON 6
#define MORPHO_11x11OCTAGON 7

#ifdef __cplusplus
extern "C" {
#endif

VT_EXPORT int WINAPI InterfaceFunction(HINSTANCE instance, HWND mainWindow, UINT command, LPARAM area, LPARAM reserved,
    int code, ProgressCallback progress);
VT_EXPORT int WINAPI MacroExecFunction(HWND mainWindow, int command, void* request, ProgressCallback* progress);
VT_EXPORT int WINAPI RDilMacroExecFunction(HWND mainWindow, int command, void* request, ProgressCallback* progress);
VT_EXPORT int WINAPI filterClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam);

VT_EXPORT LRESULT CALLBACK PropSheetWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK TabEnhanceProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK TabEdgeProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK TabMorphProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK TabKernelsProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK TabSpecialProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK dlgKernel(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK dlgKernelFill(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK dlgRDil(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#ifdef __cplusplus
}
#endif

#endif /* VTFLT32_H */
