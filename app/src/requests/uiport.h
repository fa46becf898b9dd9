// What the requests and macro commands ask of the user interface: status
// texts, menus, the tool bars, opening, finding and arranging image
// windows, the views' geometry and their redrawing, the output window.  The
// requests sit below the user interface and include none of its headers;
// the main frame installs the interface's own functions when its class is
// registered, before the first request can arrive.
//
//     UiPort port = DefaultUiPort();
//     port.setStatusText = &SetStatusText;
//     InstallUiPort(port);
//     ...
//     uiPort().setStatusText(0, "Ready"); // from a request handler
//
// Until then each function does nothing (a request served without a main
// frame has no window to show anything in).
#ifndef VTWIN32_REQUESTS_UIPORT_H
#define VTWIN32_REQUESTS_UIPORT_H

#include "requests/menucommand.h"
#include "vtproto/apprequest.h"
#include "vtsys/windows.h"

#include <cstdint>

struct ImageWindowRecord;

struct UiPort {
    // ---- Status bar ----
    void (*setStatusText)(int pane, const char* text);
    void (*updateStatusControls)();
    void (*updateColourControls)();
    int (*showPixelStatus)(HWND view, POINT* point);
    void (*showAoiStatus)(const ImageWindowRecord* record);
    // The calibrations of the image window (and the system calibration)
    // named in the status bar.
    void (*showCalibrationStatus)(HWND view);
    // ---- Menus and tool bars ----
    void (*updateMenuPopup)(HMENU popup, int index);
    int (*currentAoiToolState)();
    void (*selectAoiFrameTool)(HWND imageWindow, int toolId);
    int (*multipleAoiByMacro)(HWND mainWindow, HWND view, bool append, bool on);
    // ---- View geometry (image pixels and window pixels) ----
    int (*zoomUnscale)(int value, int zoom);
    void (*windowToImagePoint)(const ImageWindowRecord* record, const POINT* in, POINT* out);
    POINT* (*imageToWindowPoints)(HWND view, const POINT* in, POINT* out, int count);
    POINT* (*windowToImagePoints)(HWND view, const POINT* in, POINT* out, int count);
    void (*windowToImageRect)(const ImageWindowRecord* record, int left, int top, int right, int bottom, RECT* out);
    void (*imageAreaScreenRect)(const ImageWindowRecord* record, HWND view, RECT* out);
    void (*activeVisibleRect)(RECT* out);
    // ---- Views: zoom, rulers, scrolling ----
    void (*zoomByPercent)(HWND view, int value);
    void (*setRulersVisible)(HWND view, int show);
    void (*invalidateRulers)(HWND view, int updateNow);
    void (*syncScrollAllWindows)(HWND window, int x, int y, int absolute);
    // ---- Image windows: opening, naming, finding, arranging ----
    HWND (*openImageWindow)(void* ignored, int image, const char* title, int mode);
    HWND (*openImageFile)(void* ignored, const char* path, const char* title, int ignored2, const char* format);
    void (*addRecentFile)(const char* path, int image);
    const char* (*nextUntitledName)(char* prefixOut, uint16_t* numberOut);
    void (*setSequenceTitle)(HWND view, int notify);
    void (*getWindowName)(HWND view, char* buffer, int size);
    void (*setWindowName)(HWND view, const char* name);
    void (*refreshSequenceWindow)(HWND view);
    int (*listImageWindows)(int* images, HWND* views, int capacity);
    int (*findDocIdByName)(int16_t* id, const char* name);
    int (*findWindowByDocId)(HWND* out, int16_t id);
    HWND (*findFrameOfView)(HWND view);
    void (*repaintAllImageWindows)();
    void (*updateAllImageWindows)();
    void (*arrangeImageWindows)();
    // ---- The tools toolbar's AOI tools, the views' mapping ----
    int (*selectAoiTool)(int shape, int state);
    void (*imageToWindowRect)(const ImageWindowRecord* record, int left, int top, int right, int bottom, RECT* out);
    // ---- Paste placement (ui/paste_place.h) ----
    int (*preparePaste)(HWND view, int keepFrame, const char* undoText); // the client slot or -1
    int (*pasteAt)(HWND view, int x, int y, const char* undoText);       // 0 merged, -1 not
    int (*beginPaste)(HWND view, PastePlacementCallback callback, HBITMAP bitmap);
    void (*cancelPaste)();
    void (*setOverlayMode)(int on, uint16_t sourceDocId);
    // ---- Output window (the VtOutput commands 26200-26299) ----
    LRESULT (*outputCommand)(HWND mainWindow, UINT command, const LONG_PTR* values, int count);
    // ---- The floating workflow toolbar and the macro pause dialog ----
    void (*showFloatingToolbar)(HWND mainWindow, int show);
    int (*macroPause)(HWND owner, const char* text, uint32_t flags, int timeout); // 6, 7, 1 or 2
    // ---- The menu commands served by the user interface, searched after
    // the requests' own (menucommand.h) ----
    MenuCommandFamilies (*menuCommandFamilies)();
};

// A port whose functions do nothing and answer 0, null or an empty text.
UiPort DefaultUiPort();
void InstallUiPort(const UiPort& port);
const UiPort& uiPort();

#endif
