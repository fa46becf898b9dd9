// The conversion tool loaded into the program as the program loads it,
// over the program's own main frame and image windows: the menu commands
// called through InterfaceFunction with the area of the active image, the
// macro commands through MacroExecFunction, the modal dialogs answered by
// a responder that clicks and types as the user would, the statements
// recorded read back, the tool's own remembered ranges and failure hook
// reached through ConvDialogTestEntries.
#pragma once

#include "conv_fixture.h"
#include "convdialog.h"
#include "tool_fixture.h"
#include "ksedit.h"
#include "model/macroflags.h"
#include "model/record.h"
#include "requests/dispatch.h"
#include "ui/imagewin.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include "corcnv.h"
#include "opxaoi.h"

#include <vtsys/harness.h>
#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace convtest {

// Dialog driving as the user does it.
inline void clickButton(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    const LONG style = GetWindowLong(item, GWL_STYLE) & 0x0F;
    if (style == BS_AUTOCHECKBOX)
        CheckDlgButton(dialog, id, IsDlgButtonChecked(dialog, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    else if (style == BS_AUTORADIOBUTTON)
        CheckDlgButton(dialog, id, BST_CHECKED);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item));
}

// A numeric edit typed into and left (notification 6).
inline void typeNumber(HWND dialog, int id, double value)
{
    HWND edit = GetDlgItem(dialog, id);
    SendMessage(edit, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, KSN_EDITEND), reinterpret_cast<LPARAM>(edit));
}

inline double numberOf(HWND dialog, int id, UINT message = KSM_GETVALUE)
{
    double v = -1;
    SendDlgItemMessage(dialog, id, message, 0, reinterpret_cast<LPARAM>(&v));
    return v;
}

inline int textNumber(HWND dialog, int id)
{
    char text[32] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return std::atoi(text);
}

// The conversion library's own answer for the image's area.
inline std::vector<int> library(CORIMG image, int code)
{
    const CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    const CORIMG made = CorCnvToType(area, code, nullptr);
    CorImgCloseArea(area);
    if (made < 0)
        return {};
    std::vector<int> v = samplesOf(made);
    CorImgFree(made);
    return v;
}

class ConversionDialogTool : public ConvCommandTool {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openCommands("CONVERSNLIB"));
        e = entries<conv::DialogTestEntries>("ConvDialogTestEntries");
        ASSERT_NE(e, nullptr);
        e->remembered() = {};
        e->hook() = {};
        vtsys::harness::clearShownDialogs();
    }

    void TearDown() override
    {
        SetTemplateMode(0);
        SetMacroRunningFlag(0);
        if (e) {
            e->remembered() = {};
            e->hook() = {};
        }
        closeCommands();
    }

    // An image of one row per frame (samples as makeImage takes them) in
    // a window that becomes the active one.
    CORIMG openImage(int type, const std::vector<int>& samples, int height = 1)
    {
        const CORIMG image = makeImage(type, {samples}, height);
        EXPECT_GE(image, 0);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_NE(view, nullptr);
        return image;
    }

    // The dialogs of the next command answered in turn by the responders
    // (one per dialog; a dialog past the last is left to the default).
    void answer(std::vector<std::function<void(HWND)>> responders)
    {
        auto kept = std::make_shared<std::vector<std::function<void(HWND)>>>(std::move(responders));
        auto next = std::make_shared<size_t>(0);
        vtsys::harness::setDialogResponder([kept, next](HWND dialog) {
            if (*next < kept->size())
                (*kept)[(*next)++](dialog);
        });
    }

    HWND view = nullptr;
    const conv::DialogTestEntries* e = nullptr;
};

} // namespace convtest
