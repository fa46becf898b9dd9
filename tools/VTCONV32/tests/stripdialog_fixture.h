// The test strip menu commands in the program: a main frame with one image
// window, the conversion tool loaded as the program loads it, the menu
// codes 200-206 called through its InterfaceFunction with the image's area,
// and the dialogs driven by the harness from inside their modal loops as a
// user drives them (typing into the fields, clicking the spin arrows and
// the buttons).  The settings section is emptied before each test.
#pragma once

#include "tool_fixture.h"
#include "model/record.h"
#include "ui/imagewin.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include "corimg.h"
#include "strip.h"

#include <vtsys/harness.h>
#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace stripdlgtest {

using InterfaceEntry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);

constexpr const char* kSection = "TESTRIPSLIB";

// Control ids of the dialogs.
constexpr int kColumns = 100, kRows = 101;
constexpr int kFirstGroup = 110, kFirstFrom = 111, kFirstTo = 112, kFirstFromHint = 113;
constexpr int kSecondGroup = 120, kSecondFrom = 121, kSecondTo = 122;
constexpr int kResize = 130, kChannelGroup = 131, kRed = 132, kGreen = 133, kBlue = 134;
constexpr int kResizeSpin = 140, kColumnsSpin = 141, kRowsSpin = 142, kFirstFromSpin = 143, kFirstToSpin = 144;
constexpr int kSecondFromSpin = 145;
constexpr int kOneType = 100, kAllTypes = 101, kTypeCombo = 110, kDpi = 112, kTypeList = 113, kScreenList = 114;
constexpr int kColour = 115, kBilevel = 116, kHtResize = 117, kHtResizeSpin = 118, kDpiSpin = 119;

inline std::string fieldText(HWND dialog, int id)
{
    char text[256] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// The field's whole text replaced by typing `text`, key by key.
inline void typeInto(HWND dialog, int id, const std::string& text)
{
    HWND field = GetDlgItem(dialog, id);
    ASSERT_NE(field, nullptr) << "field " << id;
    SetFocus(field);
    SendMessage(field, EM_SETSEL, 0, -1);
    vtsys::harness::typeText(text);
    vtsys::harness::pumpPending();
}

inline void press(HWND dialog, int id)
{
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    vtsys::harness::pumpPending();
}

// A check box or radio button clicked with the mouse.
inline void clickButton(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    ASSERT_NE(button, nullptr);
    RECT r {};
    GetClientRect(button, &r);
    vtsys::harness::click(button, 3, r.bottom / 2);
    vtsys::harness::pumpPending();
}

// One click on the upper (up) or lower (down) arrow of a spin.
inline void spin(HWND dialog, int id, bool up)
{
    HWND control = GetDlgItem(dialog, id);
    ASSERT_NE(control, nullptr) << "spin " << id;
    RECT r {};
    GetClientRect(control, &r);
    const int y = up ? r.bottom / 4 : r.bottom - r.bottom / 4 - 1;
    vtsys::harness::click(control, r.right / 2, y);
    vtsys::harness::pumpPending();
}

// A row of a list picked as a click picks it.
inline void pickRow(HWND dialog, int list, int row)
{
    HWND box = GetDlgItem(dialog, list);
    SendMessage(box, LB_SETCARETINDEX, static_cast<WPARAM>(row), 0);
    SendMessage(box, LB_SETSEL, TRUE, row);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
    vtsys::harness::pumpPending();
}

inline void pickCombo(HWND dialog, int combo, int row)
{
    HWND box = GetDlgItem(dialog, combo);
    SendMessage(box, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
    vtsys::harness::pumpPending();
}

inline std::vector<std::string> listItems(HWND dialog, int list)
{
    std::vector<std::string> out;
    const LRESULT n = SendDlgItemMessage(dialog, list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        char text[128] = {};
        SendDlgItemMessage(dialog, list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

inline std::vector<int> selectedRows(HWND dialog, int list)
{
    std::vector<int> out;
    const LRESULT n = SendDlgItemMessage(dialog, list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i)
        if (SendDlgItemMessage(dialog, list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
            out.push_back(i);
    return out;
}

// Open: not yet ended (an ended dialog is hidden at once and destroyed by
// its modal loop afterwards).
inline bool stillOpen(HWND dialog)
{
    return IsWindow(dialog) && IsWindowVisible(dialog);
}

inline bool enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

// Gamma x 10000 of the table entry nearest `gamma` (by the difference of
// the values themselves, not by the table's own rounding).
inline int nearestTableGamma(int gamma)
{
    int best = static_cast<int>(CorImgIndexToGamma(0));
    for (int i = 0; i < CorImgGammaSteps(); ++i) {
        const int g = static_cast<int>(CorImgIndexToGamma(i));
        if (std::abs(g - gamma) < std::abs(best - gamma))
            best = g;
    }
    return best;
}

class StripDialogFixture : public convtest::ConvToolInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool(kSection, false));
        entry = tool<InterfaceEntry>("InterfaceFunction");
        stripProc = tool<DLGPROC>("TestStripDlgFn");
        halftoneProc = tool<DLGPROC>("TSHalftoneDlgFn");
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(stripProc, nullptr);
        ASSERT_NE(halftoneProc, nullptr);
        vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDOK; });
        vtsys::harness::clearBeeps();
    }

    void TearDown() override
    {
        vtsys::harness::clearShownMessageBoxes();
        if (area)
            CorImgCloseArea(area);
        closeTool();
    }

    // A width x height image of the type in a window, 300 dpi, with a
    // read-write area on all of it as the program passes it to the tool.
    void openImage(int type, int width = 40, int height = 30)
    {
        image = CorImgCreateEx(width, height, 1, type, 0);
        ASSERT_GE(image, 0);
        CorImgControl(image, COR_CTL_SET_RESOLUTION, 0, 11811, nullptr); // 300 dpi
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        ASSERT_NE(view, nullptr);
        area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        ASSERT_NE(area, nullptr);
    }

    // The menu command `code` with `drive` acting in its dialog; the
    // dialog is cancelled after `drive` when it is still open.
    int runCommand(int code, const std::function<void(HWND)>& drive)
    {
        vtsys::harness::setDialogResponder([drive](HWND dialog) {
            if (drive)
                drive(dialog);
            if (stillOpen(dialog))
                press(dialog, IDCANCEL);
        });
        const int result = entry(module, frame, 0, reinterpret_cast<LPARAM>(area), 0, code, nullptr);
        vtsys::harness::setDialogResponder(nullptr);
        return result;
    }

    // One of the dialogs run on a record of the test's own, as the tool
    // runs it; answers the dialog's result.
    INT_PTR runDialog(const char* name, DLGPROC proc, conv::TestStripRecord& record,
        const std::function<void(HWND)>& drive, bool throughWindowWord = false)
    {
        vtsys::harness::setDialogResponder([drive](HWND dialog) {
            if (drive)
                drive(dialog);
            if (stillOpen(dialog))
                press(dialog, IDCANCEL);
        });
        record.iniPath = ini;
        record.caption = "Strip test";
        LONG_PTR previous = 0;
        if (throughWindowWord)
            previous = SetWindowLongPtr(frame, 4, reinterpret_cast<LONG_PTR>(&record));
        const INT_PTR result
            = DialogBoxParam(module, name, frame, proc, throughWindowWord ? 0 : reinterpret_cast<LPARAM>(&record));
        if (throughWindowWord)
            SetWindowLongPtr(frame, 4, previous);
        vtsys::harness::setDialogResponder(nullptr);
        return result;
    }

    std::string setting(const char* key)
    {
        char text[256] = {};
        GetPrivateProfileString(kSection, key, "<none>", text, sizeof text, ini.c_str());
        return text;
    }

    void store(const char* key, const std::string& value)
    {
        WritePrivateProfileString(kSection, key, value.c_str(), ini.c_str());
    }

    // The texts of the message boxes shown since the last clear.
    std::vector<std::string> warnings()
    {
        std::vector<std::string> out;
        for (const auto& box : vtsys::harness::shownMessageBoxes())
            out.push_back(box.text);
        return out;
    }

    // Text `id` of the tool's string table.
    std::string text(UINT id)
    {
        char buffer[512] = {};
        LoadString(module, id, buffer, sizeof buffer);
        return buffer;
    }

    HWND view = nullptr;
    InterfaceEntry entry = nullptr;
    DLGPROC stripProc = nullptr;
    DLGPROC halftoneProc = nullptr;
    CORIMG image = -1;
    CORAREA area = nullptr;
};

} // namespace stripdlgtest
