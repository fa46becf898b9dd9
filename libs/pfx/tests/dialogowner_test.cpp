// The kit's dialog owner: a dialog made with an object's address finds the
// object at every message from WM_INITDIALOG on, in either user data slot,
// and nothing before it; two dialogs keep their own.
#include "kspfx/dialogowner.h"

#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct Owner {
    int slot = GWLP_USERDATA;
    HWND window = nullptr;
    std::vector<UINT> served; // the messages that found this object
};

INT_PTR CALLBACK procOf(HWND window, UINT message, WPARAM, LPARAM lParam, int slot)
{
    auto* owner = pfx::dialogOwner<Owner>(window, message, lParam, slot);
    if (!owner)
        return FALSE;
    if (message == WM_INITDIALOG)
        owner->window = window;
    owner->served.push_back(message);
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

INT_PTR CALLBACK userDataProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procOf(window, message, wParam, lParam, GWLP_USERDATA);
}

INT_PTR CALLBACK dialogUserProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procOf(window, message, wParam, lParam, DWLP_USER);
}

const VtDlgTemplate kTemplate = {nullptr, 0, "owner", WS_POPUP, 0, 0, 80, 40, nullptr, 0, "MS PGothic", 9};

TEST(DialogOwner, EveryMessageFromInitDialogOnFindsTheObjectOfItsOwnDialog)
{
    for (const int slot : {int(GWLP_USERDATA), int(DWLP_USER)}) {
        SCOPED_TRACE(slot == GWLP_USERDATA ? "GWLP_USERDATA" : "DWLP_USER");
        const DLGPROC proc = slot == GWLP_USERDATA ? &userDataProc : &dialogUserProc;
        Owner first;
        Owner second;
        HWND a = CreateDialogIndirectParam(nullptr, &kTemplate, nullptr, proc, reinterpret_cast<LPARAM>(&first));
        HWND b = CreateDialogIndirectParam(nullptr, &kTemplate, nullptr, proc, reinterpret_cast<LPARAM>(&second));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(first.window, a);
        EXPECT_EQ(second.window, b);
        ASSERT_FALSE(first.served.empty());
        EXPECT_EQ(first.served.front(), UINT(WM_INITDIALOG));
        // A later message without a parameter finds the dialog's own object.
        const size_t before = first.served.size();
        SendMessage(a, WM_COMMAND, 0, 0);
        ASSERT_EQ(first.served.size(), before + 1);
        EXPECT_EQ(first.served.back(), UINT(WM_COMMAND));
        EXPECT_EQ(std::count(second.served.begin(), second.served.end(), UINT(WM_COMMAND)), 0);
        DestroyWindow(a);
        DestroyWindow(b);
    }
}

TEST(DialogOwner, NothingIsFoundBeforeInitDialog)
{
    HWND window = CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(pfx::dialogOwner<Owner>(window, WM_COMMAND, 1234), nullptr);
    Owner o;
    EXPECT_EQ(pfx::dialogOwner<Owner>(window, WM_INITDIALOG, reinterpret_cast<LPARAM>(&o)), &o);
    EXPECT_EQ(pfx::dialogOwner<Owner>(window, WM_SIZE, 0), &o);
    DestroyWindow(window);
}

} // namespace
