// What the kit reads of a dialog's controls, in a window of the test's own:
// a control's place in the client area whatever the frame around it, and
// the text of combo box entries, with the controls and entries that are
// not there.
#include "kspfx/dialogitems.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

constexpr int kLabel = 11;
constexpr int kCombo = 12;

class DialogItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A captioned window placed away from the screen's corner, so that
        // screen, window and client coordinates all differ.
        dialog = CreateWindow(
            "STATIC", "dialog", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 70, 50, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(dialog, nullptr);
        label = CreateWindow("STATIC", "label", WS_CHILD | WS_VISIBLE, 20, 30, 40, 10, dialog,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLabel)), nullptr, nullptr);
        combo = CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 100, 5, 90, 80, dialog,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCombo)), nullptr, nullptr);
        ASSERT_NE(label, nullptr);
        ASSERT_NE(combo, nullptr);
    }
    void TearDown() override { DestroyWindow(dialog); }
    void add(const char* text) const { SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }

    HWND dialog = nullptr;
    HWND label = nullptr;
    HWND combo = nullptr;
};

TEST_F(DialogItemsTest, AControlLiesWhereItWasPlacedInTheClientArea)
{
    const RECT r = pfx::ItemClientRect(dialog, kLabel);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right, 60);
    EXPECT_EQ(r.bottom, 40);

    MoveWindow(label, 5, 7, 12, 9, TRUE);
    const RECT moved = pfx::ItemClientRect(dialog, kLabel);
    EXPECT_EQ(moved.left, 5);
    EXPECT_EQ(moved.top, 7);
    EXPECT_EQ(moved.right, 17);
    EXPECT_EQ(moved.bottom, 16);
}

TEST_F(DialogItemsTest, AMissingControlOrDialogIsAnEmptyRectangle)
{
    for (const auto& [window, id] : {std::pair {dialog, 999}, std::pair {HWND(nullptr), kLabel}}) {
        const RECT r = pfx::ItemClientRect(window, id);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.right, 0);
        EXPECT_EQ(r.bottom, 0);
    }
}

TEST_F(DialogItemsTest, ComboEntriesReadWholeAndMissingOnesEmpty)
{
    const std::string longest(300, 'x');
    add("first");
    add("");
    add("\xe7\x94\xbb\xe5\x83\x8f 2"); // 画像 2: the bytes as they were given
    add(longest.c_str());
    EXPECT_EQ(pfx::ComboItemText(combo, 0), "first");
    EXPECT_EQ(pfx::ComboItemText(combo, 1), "");
    EXPECT_EQ(pfx::ComboItemText(combo, 2), "\xe7\x94\xbb\xe5\x83\x8f 2");
    EXPECT_EQ(pfx::ComboItemText(combo, 3), longest);
    EXPECT_EQ(pfx::ComboItemText(combo, 4), "");
    EXPECT_EQ(pfx::ComboItemText(combo, -1), "");
}

} // namespace
