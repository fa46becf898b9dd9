// The curve order dialog of a graph window: a list of the curves' names
// from the front of the graph to the back, the selected entry moved
// forward or back, OK applying the order; its place on the screen kept in
// the tool's settings section ("OrderWinPos").
//
// Its procedure serves the tool's order kind `Order`, which gives
//   using Record = ...;    the tool's window record (with mainWindow)
//   static constexpr int kList, kForward, kBack;   the controls
//   static constexpr const char* kSection;         the settings section
//   static std::vector<std::string> names(const Record&);
//       the names as the list takes them, each put at its top
//   static void apply(Record&, const std::vector<std::string>& entries);
//       the entries from top to bottom, on OK
// The dialog's parameter is the record.
#ifndef GRAPHWIN_ORDERDLG_H
#define GRAPHWIN_ORDERDLG_H

#include "kspfx/dialogowner.h"
#include "vtutil/placement.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <string>
#include <vector>

namespace graphwin {

// The list's entries, top first.
std::vector<std::string> ListEntries(HWND dialog, int list);
// The forward and back buttons enabled as the selection allows.
void UpdateOrderButtons(HWND dialog, int list, int forward, int back);
// The selected entry moved `by` places (-1 forward, 1 back), still selected.
void MoveListEntry(HWND dialog, int list, int forward, int back, int by);

template<typename Order> INT_PTR CurveOrderProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    using Record = typename Order::Record;
    auto* w = pfx::dialogOwner<Record>(dialog, message, lParam, DWLP_USER);
    const auto disableButtons = [dialog] {
        EnableWindow(GetDlgItem(dialog, Order::kForward), FALSE);
        EnableWindow(GetDlgItem(dialog, Order::kBack), FALSE);
    };
    const auto savePlacement
        = [&] { SaveWindowPlacement(dialog, w ? w->mainWindow : nullptr, Order::kSection, "OrderWinPos"); };
    switch (message) {
    case WM_INITDIALOG:
        if (w)
            for (const std::string& name : Order::names(*w))
                SendDlgItemMessage(dialog, Order::kList, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        disableButtons();
        RestoreWindowPlacement(dialog, w ? w->mainWindow : nullptr, Order::kSection, "OrderWinPos");
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case Order::kList:
            if (HIWORD(wParam) == LBN_SELCHANGE)
                UpdateOrderButtons(dialog, Order::kList, Order::kForward, Order::kBack);
            else if (HIWORD(wParam) == LBN_SELCANCEL)
                disableButtons();
            return TRUE;
        case Order::kForward:
            MoveListEntry(dialog, Order::kList, Order::kForward, Order::kBack, -1);
            return TRUE;
        case Order::kBack:
            MoveListEntry(dialog, Order::kList, Order::kForward, Order::kBack, 1);
            return TRUE;
        case IDOK:
            if (w) {
                Order::apply(*w, ListEntries(dialog, Order::kList));
                savePlacement();
            }
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            savePlacement();
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

} // namespace graphwin

#endif // GRAPHWIN_ORDERDLG_H
