// A main window for the insert tool's tests: it keeps the statements handed
// to it with MSG_MACRO_RECORD and carries a small menu bar.
#pragma once

#include "ksedit.h"
#include "vtins32.h"
#include "vtproto/appmsg.h"
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace insert_test {

// One statement as the tool sent it: the message's wParam and a copy of its text, compared
// together by ==.
struct Recorded {
    WPARAM kind;
    std::string text;
    bool operator==(const Recorded& o) const { return kind == o.kind && text == o.text; }
};

// The static local in an inline function gives all test sources the same list, which outlives each
// test, so SetUp has to empty it.
inline std::vector<Recorded>& recorded()
{
    static std::vector<Recorded> r;
    return r;
}

inline LRESULT CALLBACK mainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == MSG_MACRO_RECORD) {
        // The text is copied into a std::string here, so the sender's buffer need only last until
        // SendMessage returns.
        recorded().push_back({wParam, reinterpret_cast<const char*>(lParam)});
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// File: &Open... 102, &Save 104, E&xit 106; Edit: &Undo 201, with a submenu
// Macro: &Record 750, &Insert 756; &Help 901 on the bar itself.
inline HMENU makeMenuBar()
{
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 102, "&Open...");
    AppendMenu(file, MF_STRING | MF_GRAYED, 104, "&Save");
    // The separator takes a position of its own: E&xit is at position 3 of the popup, not 2.
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING, 106, "E&xit");
    HMENU edit = CreatePopupMenu();
    AppendMenu(edit, MF_STRING, 201, "&Undo");
    HMENU macro = CreatePopupMenu();
    AppendMenu(macro, MF_STRING, 750, "&Record");
    AppendMenu(macro, MF_STRING, 756, "&Insert");
    // Attached popups belong to their parent, so destroying the bar also frees file, edit and the
    // nested macro menu.
    AppendMenu(edit, MF_POPUP, reinterpret_cast<UINT_PTR>(macro), "&Macro");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    AppendMenu(bar, MF_STRING, 901, "&Help");
    return bar;
}

class InsertTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc {};
        wc.lpfnWndProc = &mainProc;
        wc.lpszClassName = "InsertToolMain";
        // The class is never unregistered, so later tests meet a name already taken; the result is
        // ignored and the window check below catches a real failure.
        RegisterClass(&wc);
        main = CreateWindow(
            "InsertToolMain", "Main", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, makeMenuBar(), nullptr, nullptr);
        ASSERT_NE(main, nullptr);
        MacroInsertResetChoices();
        recorded().clear();
        vtsys::harness::clearShownMessageBoxes();
        vtsys::harness::clearShownDialogs();
    }
    void TearDown() override
    {
        // Responders often capture a test's locals by reference, so none may stay set once the
        // test has ended.
        vtsys::harness::setDialogResponder(nullptr);
        vtsys::harness::setMessageBoxResponder(nullptr);
        vtsys::harness::setFileDialogResponder(nullptr);
        // The menu handle must be read while the window exists. DestroyWindow normally frees an
        // attached menu, hence the IsMenu test before destroying it again.
        HMENU bar = GetMenu(main);
        DestroyWindow(main);
        if (bar && IsMenu(bar))
            DestroyMenu(bar);
    }
    HWND main = nullptr;
};

inline void click(HWND dialog, int id)
{
    SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

inline std::string text(HWND dialog, int id)
{
    char buffer[512] = "";
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return buffer;
}

// The dialogs' numeric fields, text fields, lists and buttons.
namespace fields {

inline void setNumber(HWND dialog, int id, double value)
{
    // The double travels by address with wParam 0, just as typeIntoField passes its string, so the
    // id must name a numeric field.
    SendDlgItemMessage(dialog, id, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
}

inline double number(HWND dialog, int id)
{
    // A result of -1 means the control wrote nothing, which a start value of 0 would hide.
    double value = -1.0;
    SendDlgItemMessage(dialog, id, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&value));
    return value;
}

inline std::string fieldText(HWND dialog, int id)
{
    char buffer[256] = "";
    SendDlgItemMessage(dialog, id, KSM_GETVALUE, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

// The user types into a field and leaves it: the control tells the dialog
// that the typing ended.
inline void typeIntoField(HWND dialog, int id, const std::string& typed)
{
    // Editing is switched on before the value is set and off after it; setNumber alone sends no
    // such end of typing.
    SendDlgItemMessage(dialog, id, KSM_SETEDITING, 1, 0);
    SendDlgItemMessage(dialog, id, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(typed.c_str()));
    SendDlgItemMessage(dialog, id, KSM_SETEDITING, 0, 0);
}

inline void typeNumber(HWND dialog, int id, double value)
{
    SendDlgItemMessage(dialog, id, KSM_SETEDITING, 1, 0);
    setNumber(dialog, id, value);
    SendDlgItemMessage(dialog, id, KSM_SETEDITING, 0, 0);
}

inline void choose(HWND dialog, int comboId, int index)
{
    // CB_SETCURSEL sends the dialog no CBN_SELCHANGE; index counts from 0.
    SendDlgItemMessage(dialog, comboId, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

inline bool checked(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

} // namespace fields

} // namespace insert_test
