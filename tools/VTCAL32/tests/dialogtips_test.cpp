// The tooltips of the calibration dialogs: every named control carries its
// text, a numeric edit carries it over its own edit field too, and a
// control the dialog does not have is passed over.
#include "dialogtips.h"

#include "ksedit.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <string>

namespace caltest {
namespace {

constexpr int kLabel = 21;
constexpr int kNumber = 22;
// This id is in the tip table but SetUp makes no such control, so the tool counts below show that
// it was passed over.
constexpr int kAbsent = 23;

const vtcal::DialogTip kTips[] = {
    {kLabel, "the label's tip"},
    {kNumber, "数値の説明"},
    {kAbsent, "never shown"},
};

class DialogTipsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadKSEdit();
        dialog
            = CreateWindow("STATIC", "tips", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(dialog, nullptr);
        CreateWindow("STATIC", "label", WS_CHILD | WS_VISIBLE, 5, 5, 60, 10, dialog,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLabel)), nullptr, nullptr);
        number = CreateWindow(KSEDIT_CLASS, "", WS_CHILD | WS_VISIBLE | KSES_CAPTION(4), 5, 25, 80, 14, dialog,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kNumber)), nullptr, nullptr);
        ASSERT_NE(number, nullptr);
        // The numeric edit is a window with an edit field of its own inside. The tests need that
        // field's handle to ask for its tip separately.
        field = reinterpret_cast<HWND>(SendMessage(number, KSM_GETEDIT, 0, 0));
        ASSERT_NE(field, nullptr);
    }
    // Destroying the dialog takes its child windows along, so number and field need no call of
    // their own.
    void TearDown() override { DestroyWindow(dialog); }

    // The tip `tips` shows over `tool`, empty when it has none.
    std::string tipOver(HWND tips, HWND tool) const
    {
        // Zeroed first, so that a tool without a tip reads as an empty text.
        char text[80] = {};
        TOOLINFO info {};
        info.cbSize = sizeof info;
        info.hwnd = dialog;
        // The tool is looked up by the pair of dialog and id, and the id here is the control's
        // window handle, not its dialog id.
        info.uId = reinterpret_cast<UINT_PTR>(tool);
        info.lpszText = text;
        SendMessage(tips, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&info));
        return text;
    }

    HWND dialog = nullptr;
    HWND number = nullptr;
    HWND field = nullptr;
};

TEST_F(DialogTipsTest, ANumericEditCarriesItsTipOverItsOwnFieldToo)
{
    const HWND tips = vtcal::ShowDialogTips(dialog, kTips, [](int id) { return id == kNumber; });
    ASSERT_NE(tips, nullptr);
    // The label, the numeric edit and its inner field make three.
    EXPECT_EQ(SendMessage(tips, TTM_GETTOOLCOUNT, 0, 0), 3);
    EXPECT_EQ(tipOver(tips, GetDlgItem(dialog, kLabel)), "the label's tip");
    EXPECT_EQ(tipOver(tips, number), "数値の説明");
    EXPECT_EQ(tipOver(tips, field), "数値の説明");
}

TEST_F(DialogTipsTest, WithoutNumericEditsOnlyTheControlsThemselvesCarryTips)
{
    // No predicate and one that always answers false must act alike. The unary plus turns the
    // lambda into a plain function pointer, so that both entries of the list have the same type.
    // The second round also shows that tools do not pile up: its count is again 2.
    for (bool (*isNumericEdit)(int) : {static_cast<bool (*)(int)>(nullptr), +[](int) { return false; }}) {
        const HWND tips = vtcal::ShowDialogTips(dialog, kTips, isNumericEdit);
        ASSERT_NE(tips, nullptr);
        EXPECT_EQ(SendMessage(tips, TTM_GETTOOLCOUNT, 0, 0), 2);
        EXPECT_EQ(tipOver(tips, number), "数値の説明");
        EXPECT_EQ(tipOver(tips, field), "");
    }
}

} // namespace
} // namespace caltest
