// The user interface's side of the requests' port: the status bar, menus,
// tool bars, views and output window that requests and macro commands use.
#include "requests/uiport.h"
#include "ui/command.h"
#include "ui/mainframe.h"
#include "ui/output.h"
#include "ui/macro_pause.h"
#include "ui/paste_place.h"
#include "ui/statusbar.h"
#include "ui/toolbar.h"
#include "ui/workflow_bar.h"
#include "ui/zoom.h"

#include "model/imagewin.h"
#include "ui/imagewin.h"

// Stores function addresses and three small adapters in a port and installs it. The functions
// named here are not called now; they run later, when something calls them through the port.
void InstallRequestPort()
{
    // Starting from the defaults means that an entry not assigned below keeps what DefaultUiPort
    // put there. A new port member therefore needs its own line here to reach the user interface.
    UiPort port = DefaultUiPort();
    port.setStatusText = &SetStatusText;
    port.updateStatusControls = &UpdateStatusControls;
    port.updateColourControls = &UpdateColourControls;
    port.showPixelStatus = &ShowPixelStatus;
    port.showAoiStatus = &ShowAoiStatus;
    port.showCalibrationStatus = &ShowCalibrationStatus;
    port.updateMenuPopup = &UpdateMenuPopup;
    port.currentAoiToolState = &CurrentAoiToolState;
    port.selectAoiFrameTool = &SelectAoiFrameTool;
    port.multipleAoiByMacro = &MultipleAoiByMacro;
    port.zoomUnscale = &ZoomUnscale;
    port.windowToImagePoint = &WindowToImagePoint;
    port.imageToWindowPoints = &ImageToWindowPoints;
    port.windowToImagePoints = &WindowToImagePoints;
    port.windowToImageRect = &WindowToImageRect;
    port.imageAreaScreenRect = &GetImageAreaScreenRect;
    port.activeVisibleRect = &GetActiveVisibleRect;
    port.zoomByPercent = &ZoomByPercent;
    port.setRulersVisible = &SetRulersVisible;
    port.invalidateRulers = &InvalidateRulers;
    port.syncScrollAllWindows = &SyncScrollAllWindows;
    port.outputCommand = &OutputMacroCommand;
    port.openImageWindow = &OpenImageWindow;
    port.openImageFile = &OpenImageFile;
    port.addRecentFile = &AddRecentFile;
    port.nextUntitledName = &NextUntitledName;
    port.setSequenceTitle = &SetSequenceTitle;
    port.getWindowName = &GetWindowName;
    port.setWindowName = &SetWindowName;
    port.refreshSequenceWindow = &RefreshSequenceWindow;
    port.listImageWindows = &ListImageWindows;
    port.findDocIdByName = &FindDocIdByName;
    port.findWindowByDocId = &FindWindowByDocId;
    port.findFrameOfView = &FindFrameOfView;
    port.repaintAllImageWindows = &RepaintAllImageWindows;
    port.updateAllImageWindows = &UpdateAllImageWindows;
    port.arrangeImageWindows = &ArrangeImageWindows;
    port.selectAoiTool = &SelectAoiTool;
    port.imageToWindowRect = &ImageToWindowRect;
    // The port passes a window handle and an int, while PreparePasteImage takes the view's record
    // and a bool. The record is looked up at each call rather than kept; a null view, or one
    // without a record, gives -1 and nothing is prepared.
    port.preparePaste = [](HWND view, int keepFrame, const char* undoText) {
        ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
        return record ? PreparePasteImage(record, keepFrame != 0, undoText) : -1;
    };
    port.pasteAt = &PasteFramesAt;
    // The same lookup and the same -1 as for preparePaste, so a caller can treat both results
    // alike when the view has no record.
    port.beginPaste = [](HWND view, PastePlacementCallback callback, HBITMAP bitmap) {
        ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
        return record ? BeginPaste(record, callback, 0, bitmap) : -1;
    };
    port.cancelPaste = &CancelPaste;
    // Nonzero `on` values all count as true.
    port.setOverlayMode = [](int on, uint16_t sourceDocId) { SetOverlayMode(on != 0, sourceDocId); };
    port.showFloatingToolbar = &ShowFloatingToolbar;
    port.macroPause = &RunMacroPause;
    port.menuCommandFamilies = &UiMenuCommandFamilies;
    // Comes last, when the assignments above are complete; until this call they exist only in the
    // local `port`.
    InstallUiPort(port);
}
