// The image window's context menu of REQ_ZOOM_MENU.
#include "vtproto/apprequest.h"
#include "requests/imagewin.h"
#include "vtutil/menurows.h"

namespace {

// Commands the image window handles itself.
constexpr UINT kZoomIn = 835;
constexpr UINT kZoomOut = 836;
constexpr UINT kZoomFirst = 811; // 10 % ... 1600 %: 811-818
// The same item as kZoomFirst + 3, the place of factor 1 in the table below.
constexpr UINT kZoom100 = 814;
constexpr UINT kLocalZoom = 1091;
constexpr UINT kTintRed = 1085;
constexpr UINT kTintGreen = 1086;
constexpr UINT kTintBlue = 1087;
constexpr UINT kTintDye = 1088;
constexpr UINT kTintClear = 1089;
constexpr UINT kCaptureAoi = 1090;
constexpr UINT kInformation = 3005;

// Factors, texts and command numbers run in step: index i belongs to kZoomFirst + i. Negative
// factors reduce, so -4 is 25 %. The loops below count to 8, so a new step means changing both
// arrays and both loops.
constexpr int kZoomFactors[] = {-10, -4, -2, 1, 2, 4, 8, 16};
constexpr const char* kZoomTexts[] = {"10 %", "25 %", "50 %", "100 %", "200 %", "400 %", "800 %", "1600 %"};

// Above the zoom factors' popup, and below it.
constexpr MenuRow kZoomSteps[] = {{kZoomIn, "Zoom &In"}, {kZoomOut, "Zoom &Out"}};
constexpr MenuRow kViewItems[] = {
    {kLocalZoom, "&Local Zoom"},
    {0, nullptr},
    {kTintRed, "Tint &Red"},
    {kTintGreen, "Tint &Green"},
    {kTintBlue, "Tint &Blue"},
    {kTintDye, "Tint with &Dye..."},
    {kTintClear, "&Clear Tint"},
    {0, nullptr},
    {kCaptureAoi, "Capture &AOI Setting"},
    {0, nullptr},
    {kInformation, "I&nformation..."},
};

HMENU buildMenu()
{
    HMENU menu = CreatePopupMenu();
    AppendMenuRows(menu, kZoomSteps);
    HMENU zoom = CreatePopupMenu();
    for (int i = 0; i < 8; ++i)
        AppendMenu(zoom, MF_STRING, kZoomFirst + static_cast<UINT>(i), kZoomTexts[i]);
    // The popup now belongs to the menu and is destroyed along with it.
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(zoom), "&Zoom");
    AppendMenuRows(menu, kViewItems);
    return menu;
}

} // namespace

UINT ZoomMenuCommand(int zoom)
{
    // Factor 4 is at index 5 and gives 816. A factor that is not in the table falls through to the
    // 100 % item.
    for (int i = 0; i < 8; ++i)
        if (kZoomFactors[i] == zoom)
            return kZoomFirst + static_cast<UINT>(i);
    return kZoom100;
}

// The caller owns the returned menu and must destroy it.
HMENU BuildImageContextMenu(int zoom, const PopupRequest& request)
{
    HMENU menu = buildMenu();
    // MF_BYCOMMAND also searches the submenus, which is how the tick reaches the zoom popup. It is
    // set before the caller's item goes in, so an equal command number there cannot take it.
    CheckMenuItem(menu, ZoomMenuCommand(zoom), MF_BYCOMMAND | MF_CHECKED);
    const char* text = request.text ? request.text : "";
    // A menu handle stands for a submenu item of the caller.
    if (IsMenu(reinterpret_cast<HMENU>(request.item)))
        InsertMenu(menu, 0, MF_BYPOSITION | MF_POPUP, request.item, text);
    else
        InsertMenu(menu, 0, MF_BYPOSITION | MF_STRING, request.item, text);
    InsertMenu(menu, 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    return menu;
}

LRESULT ShowImageContextMenu(int zoom, const PopupRequest& request)
{
    HMENU menu = BuildImageContextMenu(zoom, request);
    // Without TPM_RETURNCMD the chosen command goes to the owner as WM_COMMAND, and the result
    // here is 1 even if the user picks nothing.
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, request.x, request.y, 0, request.owner, nullptr);
    // DestroyMenu works down through submenus, so a submenu passed in by the caller is destroyed
    // too.
    DestroyMenu(menu);
    return 1;
}
