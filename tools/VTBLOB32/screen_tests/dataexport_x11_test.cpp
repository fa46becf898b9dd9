// The options of the data file dialog on a real X server (the display
// named by VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window
// manager: the tool's hook dlgFileOptions adds its header and legend boxes
// to a file dialog laid out as the common one (name edit, file list, OK and
// Cancel), in the style GetGuiStyle reports; the screen is read back with
// xwd and kept as blob-screens/dataexport-options.png under the build's bin
// folder (or VT_SCREENSHOT_DIR) for a person to look at.
// Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "frame_fixture.h"
#include "requests/dispatch.h"
#include "vtmcall32.h"

#include "blob.h"
#include "dataexport.h"
#include "vtutil/placement.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"
#include "vttest/screen_child.h"
#include "vttest/x11.h"
#include "vttest/x11_fixture.h"
#include "blob_screen_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace exportscreen {

using Hook = UINT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
Hook g_hook = nullptr;

// The stand-in file dialog: the hook sees its initialisation (old style)
// or, as a child dialog, the notification that it is ready (Explorer).
INT_PTR CALLBACK fileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        if (GetGuiStyle() == VT_GUISTYLE_WIN95) {
            HWND child = CreateWindowEx(0, "STATIC", "", WS_CHILD, 0, 0, 1, 1, dialog, nullptr, nullptr, nullptr);
            NMHDR n {dialog, 0, static_cast<UINT>(-601)};
            g_hook(child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
        } else {
            g_hook(dialog, WM_INITDIALOG, wParam, lParam);
        }
        return TRUE;
    }
    if (message == WM_COMMAND)
        return static_cast<INT_PTR>(g_hook(dialog, message, wParam, lParam));
    return FALSE;
}

int showOptions(const std::string& display)
{
    blobscreen::ToolScreen run(display);
    const blob::DataExportEntries* x = nullptr;
    if (const int code = run.open(nullptr, "BlobDataExportEntries", x, {420, 200}))
        return code;
    g_hook = run.lookUp<Hook>("dlgFileOptions");
    if (!g_hook)
        return 5;
    x->dataOutputFlags() = 0x8100; // header on, row labels off
    vttest::settle(8);

    // The common dialog's layout: the file list on top, the name and the
    // type below it, OK and Cancel at their right.
    static const VtDlgItem items[] = {
        {1120, "LISTBOX", "", WS_VISIBLE | WS_BORDER | WS_VSCROLL, 0, 6, 6, 188, 56},
        {0, "STATIC", "ファイル名(&N):", WS_VISIBLE, 0, 6, 70, 60, 10},
        {1152, "EDIT", "data.cnt", WS_VISIBLE | WS_BORDER, 0, 66, 68, 76, 12},
        {IDOK, "BUTTON", "保存(&S)", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 148, 67, 46, 14},
        {0, "STATIC", "種類(&T):", WS_VISIBLE, 0, 6, 88, 60, 10},
        {1136, "COMBOBOX", "", WS_VISIBLE | CBS_DROPDOWNLIST, 0, 66, 86, 76, 60},
        {IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", WS_VISIBLE | WS_TABSTOP, 0, 148, 85, 46, 14},
    };
    static const VtDlgTemplate dialogTemplate = {nullptr, 2990, "データを保存",
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 200, 106, items, 7, "MS UI Gothic", 9};
    HWND dialog = CreateDialogIndirectParam(nullptr, &dialogTemplate, run.frame, &fileDialogProc, 0);
    if (!dialog)
        return 6;
    SendDlgItemMessage(dialog, 1120, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("counts.cnt"));
    SendDlgItemMessage(dialog, 1120, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("data.cnt"));
    SendDlgItemMessage(dialog, 1136, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("テキストデータ (*.cnt;*.txt)"));
    SendDlgItemMessage(dialog, 1136, CB_SETCURSEL, 0, 0);
    blobscreen::moveTo(dialog, 30, 220);
    ShowWindow(dialog, SW_SHOW);
    HWND header = GetDlgItem(dialog, 1234);
    HWND legend = GetDlgItem(dialog, 1235);
    if (!header || !legend)
        run.fail("the option boxes were not added");
    else if (SendMessage(header, BM_GETCHECK, 0, 0) != BST_CHECKED || SendMessage(legend, BM_GETCHECK, 0, 0) != 0)
        run.fail("the boxes do not show the header on and the row labels off");
    vttest::settle(8);
    vttest::XwdPicture pic;
    run.shoot("dataexport-options", pic);
    // A click on the legend box turns the row labels on.
    if (legend) {
        SendMessage(legend, BM_CLICK, 0, 0);
        vttest::settle(8);
        if ((x->dataOutputFlags() & S_Y_AXIS) == 0)
            run.fail("clicking the legend box did not set the row-label bit");
    }
    DestroyWindow(dialog);
    return run.result();
}

TOOL_SCREEN_TEST(DataFileOptionsOnX11, TheHookAddsTheHeaderAndLegendBoxes, showOptions)

} // namespace exportscreen
