/*
 * Supplies a table of function pointers that do nothing and lets a filled table take its place.
 * RequestState initialises its port with the default one, so handlers can call through it before
 * anything is installed. Installing copies the whole table into the request state current at that
 * moment, and the accessor hands out a reference to the copy in the current state. Binding another
 * state therefore also switches to that state's port.
 */
#include "requests/uiport.h"
#include "requests/state.h"

UiPort DefaultUiPort()
{
    // The braces set each pointer to null first. A member added to UiPort needs a line below too,
    // since calling through a null function pointer is undefined.
    UiPort port {};
    port.setStatusText = [](int, const char*) {};
    port.updateStatusControls = [] {};
    port.updateColourControls = [] {};
    port.showPixelStatus = [](HWND, POINT*) { return 0; };
    port.showAoiStatus = [](const ImageWindowRecord*) {};
    port.showCalibrationStatus = [](HWND) {};
    port.updateMenuPopup = [](HMENU, int) {};
    port.currentAoiToolState = [] { return 0; };
    port.selectAoiFrameTool = [](HWND, int) {};
    port.multipleAoiByMacro = [](HWND, HWND, bool, bool) { return 0; };
    port.zoomUnscale = [](int, int) { return 0; };
    // Leaves the output point unwritten, as the rectangle functions below do with theirs, so a
    // caller that reads the result must have initialised it.
    port.windowToImagePoint = [](const ImageWindowRecord*, const POINT*, POINT*) {};
    // The return type is spelled out because a plain nullptr would give the lambda the type
    // std::nullptr_t, which does not convert to this pointer type.
    port.imageToWindowPoints = [](HWND, const POINT*, POINT*, int) -> POINT* { return nullptr; };
    port.windowToImagePoints = [](HWND, const POINT*, POINT*, int) -> POINT* { return nullptr; };
    port.windowToImageRect = [](const ImageWindowRecord*, int, int, int, int, RECT*) {};
    port.imageAreaScreenRect = [](const ImageWindowRecord*, HWND, RECT*) {};
    port.activeVisibleRect = [](RECT*) {};
    port.zoomByPercent = [](HWND, int) {};
    port.setRulersVisible = [](HWND, int) {};
    port.invalidateRulers = [](HWND, int) {};
    port.syncScrollAllWindows = [](HWND, int, int, int) {};
    port.outputCommand = [](HWND, UINT, const LONG_PTR*, int) -> LRESULT { return 0; };
    // The paste functions answer -1 for failure, since 0 can be a valid slot or a completed merge.
    port.preparePaste = [](HWND, int, const char*) { return -1; };
    port.pasteAt = [](HWND, int, int, const char*) { return -1; };
    port.beginPaste = [](HWND, PastePlacementCallback, HBITMAP) { return -1; };
    port.cancelPaste = [] {};
    port.setOverlayMode = [](int, uint16_t) {};
    port.openImageWindow = [](void*, int, const char*, int) -> HWND { return nullptr; };
    port.openImageFile = [](void*, const char*, const char*, int, const char*) -> HWND { return nullptr; };
    port.addRecentFile = [](const char*, int) {};
    port.nextUntitledName = [](char*, uint16_t*) -> const char* { return ""; };
    port.setSequenceTitle = [](HWND, int) {};
    // Ends the buffer at once, so a caller that reads the name finds an empty text and not stale
    // bytes.
    port.getWindowName = [](HWND, char* buffer, int size) {
        if (buffer && size > 0)
            *buffer = 0;
    };
    port.setWindowName = [](HWND, const char*) {};
    port.refreshSequenceWindow = [](HWND) {};
    port.listImageWindows = [](int*, HWND*, int) { return 0; };
    port.findDocIdByName = [](int16_t*, const char*) { return 0; };
    port.findWindowByDocId = [](HWND*, int16_t) { return 0; };
    port.findFrameOfView = [](HWND) -> HWND { return nullptr; };
    port.repaintAllImageWindows = [] {};
    port.updateAllImageWindows = [] {};
    port.arrangeImageWindows = [] {};
    port.selectAoiTool = [](int, int) { return 0; };
    port.imageToWindowRect = [](const ImageWindowRecord*, int, int, int, int, RECT*) {};
    port.showFloatingToolbar = [](HWND, int) {};
    port.macroPause = [](HWND, const char*, uint32_t, int) { return 0; };
    port.menuCommandFamilies = [] { return MenuCommandFamilies {}; };
    return port;
}

void InstallUiPort(const UiPort& port)
{
    Requests().ui = port;
}

const UiPort& uiPort()
{
    return Requests().ui;
}
