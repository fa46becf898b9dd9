// Owner-drawn controls with objects of their own: the parent's WM_DRAWITEM
// and WM_MEASUREITEM reach the control's object.
#include "appfw/dialog.h"
#include "vtsys/harness.h"

#include <gtest/gtest.h>

#include <vector>

using namespace appfw;

namespace ownerdraw_test {

constexpr int kCombo = 200;
constexpr int kList = 201;
const VtDlgItem kItems[] = {
    {kCombo, "COMBOBOX", "", WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 0, 5, 5, 80, 60},
    {kList, "LISTBOX", "", WS_VISIBLE | LBS_OWNERDRAWFIXED, 0, 5, 25, 80, 40},
};
const VtDlgTemplate kDialog {nullptr, 0, "Styles", WS_POPUP | WS_CAPTION, 0, 0, 120, 80, kItems, 2, nullptr, 0};

// A combo box that draws its own items, as a line-style or font combo does.
class DrawnCombo : public Window {
public:
    std::vector<DRAWITEMSTRUCT> drawn;
    std::vector<MEASUREITEMSTRUCT> measured;
    bool draws = true;

    bool onDrawItem(DRAWITEMSTRUCT* item) override
    {
        drawn.push_back(*item);
        if (draws)
            FillRect(item->hDC, &item->rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return draws;
    }
    bool onMeasureItem(MEASUREITEMSTRUCT* item) override
    {
        measured.push_back(*item);
        item->itemHeight = 22;
        return true;
    }
};

class StylesDialog : public Dialog {
public:
    StylesDialog()
        : Dialog(&kDialog)
    {
    }
    DrawnCombo combo;
    bool onInitDialog() override
    {
        combo.subclassWindow(item(kCombo));
        SendDlgItemMessage(m_hwnd, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("solid"));
        SendDlgItemMessage(m_hwnd, kCombo, CB_SETCURSEL, 0, 0);
        return true;
    }
};

TEST(OwnerDrawReflection, TheControlsObjectDrawsAndMeasuresItsItems)
{
    StylesDialog dlg;
    ASSERT_TRUE(dlg.create(nullptr));
    ShowWindow(dlg.hwnd(), SW_SHOW);
    HWND combo = dlg.item(kCombo);
    ASSERT_EQ(dlg.combo.hwnd(), combo);

    // The control paints: its parent passes the drawing on to its object.
    InvalidateRect(combo, nullptr, TRUE);
    UpdateWindow(combo);
    ASSERT_EQ(dlg.combo.drawn.size(), 1u);
    EXPECT_EQ(dlg.combo.drawn[0].CtlID, static_cast<UINT>(kCombo));
    EXPECT_EQ(dlg.combo.drawn[0].itemID, 0u);
    EXPECT_EQ(dlg.combo.drawn[0].hwndItem, combo);
    const RECT& rc = dlg.combo.drawn[0].rcItem;
    EXPECT_EQ(vtsys::harness::readPixel(combo, rc.left + 1, rc.top + 1), RGB(0, 0, 0));

    // Measuring is found by the control id; the answer is the object's.
    MEASUREITEMSTRUCT mis {ODT_COMBOBOX, kCombo, 0, 0, 10, 0};
    EXPECT_EQ(SendMessage(dlg.hwnd(), WM_MEASUREITEM, kCombo, reinterpret_cast<LPARAM>(&mis)), TRUE);
    ASSERT_EQ(dlg.combo.measured.size(), 1u);
    EXPECT_EQ(mis.itemHeight, 22u);

    // Not for the control: menus, controls without an object, items the
    // object leaves to the parent.
    MEASUREITEMSTRUCT menu {ODT_MENU, kCombo, 5, 0, 10, 0};
    EXPECT_EQ(SendMessage(dlg.hwnd(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&menu)), FALSE);
    EXPECT_EQ(menu.itemHeight, 10u);
    DRAWITEMSTRUCT list {};
    list.CtlType = ODT_LISTBOX;
    list.CtlID = kList;
    list.hwndItem = dlg.item(kList);
    EXPECT_EQ(SendMessage(dlg.hwnd(), WM_DRAWITEM, kList, reinterpret_cast<LPARAM>(&list)), FALSE);
    dlg.combo.draws = false;
    DRAWITEMSTRUCT left = dlg.combo.drawn[0];
    EXPECT_EQ(SendMessage(dlg.hwnd(), WM_DRAWITEM, kCombo, reinterpret_cast<LPARAM>(&left)), FALSE);
    EXPECT_EQ(dlg.combo.measured.size(), 1u);
    EXPECT_EQ(dlg.combo.drawn.size(), 2u);
    dlg.destroyWindow();
}

} // namespace ownerdraw_test
