// The 2D chart window's drop-down menus: the export menu (the transfer
// options, 40004) for the export button and the chart-type menu for the
// other drop-down button, shown as icon menus; the item chosen comes back
// to the window as WM_COMMAND.
#include "chart.h"
#include "iconmenu.h"

namespace chrt {

namespace {

void sayOnOutputWindow(const std::string& line)
{
    SayOnOutput(PfxMainWindow(), line);
}

} // namespace

void ShowChartDropDown(HWND owner, UINT command, POINT screen)
{
    SetMenuMessageSink(sayOnOutputWindow);
    CIconMenu menu;
    SetMenuIconSize(24, 24);
    const bool exportButton = command == DChartBase::kCmdExportData;
    if (!menu.LoadMenu(exportButton ? kExportMenuId : kChartTypesMenuId))
        return;
    menu.LoadToolbar(exportButton ? kExportToolbarId : kChartTypesToolbarId);
    HMENU popup = GetSubMenu(menu.GetSafeHmenu(), 0);
    // The chart-type menu checks the type the user applied last.
    const auto* chart = dynamic_cast<const DChart2D*>(appfw::Window::fromHandle(owner));
    if (popup && !exportButton && chart && chart->predefinedType >= 0 && chart->predefinedType <= 5) {
        static constexpr UINT kCommandOfType[] = {40016, 40015, 40014, 40013, 40011, 40012};
        CheckMenuItem(popup, kCommandOfType[chart->predefinedType], MF_BYCOMMAND | MF_CHECKED);
    }
    if (popup)
        TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, owner, nullptr);
}

bool HandleDropDownMessage(HWND owner, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (msg == kDropDownMessage) {
        ShowChartDropDown(owner, UINT(wParam), POINT {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        result = 0;
        return true;
    }
    if ((msg == WM_MEASUREITEM || msg == WM_DRAWITEM) && CIconMenu::HandleOwnerMessage(msg, wParam, lParam)) {
        result = TRUE;
        return true;
    }
    return false;
}

} // namespace chrt
