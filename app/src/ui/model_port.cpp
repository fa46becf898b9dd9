/*
 * Fills a ModelPort with callbacks that turn the model's requests into window work: titles,
 * repaints, message boxes, closes and macro messages. InstallUserInterfacePort builds the table
 * from lambdas without captures and from function addresses, hands it to InstallModelPort and then
 * calls InstallRequestsModelPort. The callbacks hold no state of their own, and those that need
 * the main window ask for it at the time of the call. Closes are posted rather than sent, so they
 * run from the message loop after the calling code has returned.
 */
#include "ui/model_port.h"

#include "model/port.h"
#include "model/imagewin.h"
#include "model/programinfo.h"
#include "model/record.h"
#include "requests/model_port.h"
#include "ui/undo_menu.h"
#include "ui/progress.h"
#include "ui/imagewin.h"
#include "ui/statusbar.h"
#include "ui/toolbar.h"
#include "ui/zoom.h"

#include "vtproto/appmsg.h"

#include <cstring>
#include <string>

namespace {

// The frame class of the image windows.
constexpr char kImageFrameClass[] = "VtMDIChild";

// The part of the view that shows the image rectangle, without the rulers,
// is painted again; the whole view for null.
void repaintView(HWND view, const RECT* imageArea)
{
    // A view without a record gives nothing to convert the rectangle with, so it too is painted as
    // a whole.
    const ImageWindowRecord* record = imageArea ? GetImageWindowRecord(view) : nullptr;
    if (!record) {
        InvalidateRect(view, nullptr, FALSE);
        return;
    }
    RECT window {};
    // The image rectangle includes its right and bottom pixels, so one is added to reach their far
    // edge: columns 10 to 19 convert as 10 to 20. Without it the last column and row would stay
    // stale.
    ImageToWindowRect(record, imageArea->left, imageArea->top, imageArea->right + 1, imageArea->bottom + 1, &window);
    RECT client {};
    GetClientRect(view, &client);
    // Rulers take the left and top of the client area. An image part scrolled wholly out of sight
    // leaves an empty intersection, and nothing is painted.
    client.left += record->rulerWidth;
    client.top += record->rulerHeight;
    RECT clipped {};
    if (IntersectRect(&clipped, &window, &client))
        InvalidateRect(view, &clipped, FALSE);
}

// An image window closes through its frame; a view of another parent
// closes itself.
void closeView(HWND view)
{
    HWND frame = GetParent(view);
    char name[64] = {};
    if (frame)
        GetClassName(frame, name, sizeof name);
    // With no parent the name stays empty and matches nothing, so the message goes to the view
    // itself.
    PostMessage(std::strcmp(name, kImageFrameClass) == 0 ? frame : view, WM_CLOSE, 0, 0);
}

// True when another mouse move with the left button down is already queued for the view. A queued
// button release is looked for first and gives false, because the drag is then about to end.
// PM_NOREMOVE leaves both messages for the normal loop.
bool dragPending(HWND view)
{
    MSG msg {};
    if (PeekMessage(&msg, view, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE))
        return false;
    return PeekMessage(&msg, view, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE) && (msg.wParam & MK_LBUTTON) != 0;
}

} // namespace

void InstallUserInterfacePort()
{
    ModelPort port;
    port.selectAoiTool = [](int shape, int state) { SelectAoiTool(shape, state); };
    port.showMainTitle = [](const char* text) {
        SetMainTitle(text);
        ResetMainTitleAlternation();
    };
    port.imageToWindowRect = &ImageToWindowRect;
    port.openResultWindow = [](int image) { OpenImageWindow(nullptr, image, NextUntitledName(nullptr, nullptr), 0); };
    port.retitleSequence = [](HWND view) { SetSequenceTitle(view, 0); };
    port.refreshSequence = &RefreshSequenceWindow;
    port.imageViews = &ImageViewsInOrder;
    port.progress = [] { return GetProgressCallback() ? GetProgressCallback() : &AppProgressCallback; };
    port.ask = [](HWND owner, const Question& question) {
        return MessageBox(owner, question.text.c_str(), question.caption.c_str(), question.style);
    };
    port.viewChanged = &repaintView;
    port.viewReplaced = [](HWND view) { SendMessage(view, VIEW_REDRAW, 0, 0); };
    port.allViewsChanged = &RepaintAllImageWindows;
    port.undoListChanged = [](HWND view) {
        // The menu shows the undo list of the active image window, so a change in a background
        // view needs no rebuild.
        if (view == GetActiveImageWindow())
            BuildUndoMenu(GetImageWindowRecord(view));
    };
    port.closeView = &closeView;
    port.bringViewToFront = [](HWND view) {
        if (HWND frame = GetParent(view))
            BringWindowToTop(frame);
    };
    port.dragPending = &dragPending;
    port.beep = [] { MessageBeep(0); };
    port.recordStatement = [](const char* statement) {
        // SendMessage returns only after the text has been handled, so the pointer has to live no
        // longer than this call.
        if (HWND main = GetMainWindow())
            SendMessage(main, MSG_MACRO_RECORD, 0, reinterpret_cast<LPARAM>(statement));
        else
            HandleMacroRecord(nullptr, 0, reinterpret_cast<LPARAM>(statement));
    };
    port.macroMessage = [](const char* text) {
        if (HWND main = GetMainWindow())
            SendMessage(main, MSG_MACRO_MESSAGE, 0, reinterpret_cast<LPARAM>(text));
    };
    port.runScriptLater = [](const std::string& file, const std::string& macro) {
        // The posted message outlives this call, so the strings travel as global atoms instead of
        // pointers; 0 stands for an empty string.
        if (HWND main = GetMainWindow())
            PostMessage(main, MSG_OPEN_SCRIPT_ATOM, file.empty() ? 0 : GlobalAddAtom(file.c_str()),
                macro.empty() ? 0 : GlobalAddAtom(macro.c_str()));
    };
    port.closeMainLater = [] {
        if (HWND main = GetMainWindow())
            PostMessage(main, WM_CLOSE, 0, 0);
    };
    InstallModelPort(port);
    InstallRequestsModelPort();
}
