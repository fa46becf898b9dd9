// The macro command library's local commands driving this program headless:
// menu items chosen by their text, the controls of the front tool window,
// windows found by title, the program's settings and the document summary
// of an open pixel access.
#include "frame_fixture.h"
#include "ui/imagewin.h"
#include "model/menu.h"
#include "model/settings.h"
#include "ui/fileopen.h"

#include "corimg.h"
#include "ksedit.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The library's local commands (their declarations are the macro
// language's; here the C forms).
VT_EXPORT LONG VtAppMenuSelect(LONG first, LONG second, const char* text, LONG kind);
VT_EXPORT LONG VtAppCtl(const char* text, LONG kind, LONG* value);
VT_EXPORT LONG VtAppCtlText(const char* text, char* buffer, LONG set);
VT_EXPORT LONG VtAppWndState(const char* title, SHORT* state, LONG set);
VT_EXPORT LONG VtAppWndPos(const char* title, RECT* rect, LONG set);
VT_EXPORT LONG VtAppWindow(char* text, LONG* value, LONG kind);
VT_EXPORT LONG VtAppGet(LONG attribute, LONG parameter, void* out);
VT_EXPORT LONG VtDocGet(LONG attribute, LONG doc, void* buffer);
VT_EXPORT LONG VtDocOpenVri(LONG doc, LONG mode, const void* rect);
VT_EXPORT LONG VtDocCloseVri(LONG handle);
VT_EXPORT LONG VtWsLoadNumber(LONG number);
VT_EXPORT LONG VtAppSelectDoc(LONG doc);
VT_EXPORT LONG VtDocClose(void);
VT_EXPORT LONG VtDocCloseEx(LONG doc);
VT_EXPORT LONG VtDocMove(LONG x, LONG y);
VT_EXPORT LONG VtDocSize(LONG width, LONG height);

namespace {

class LocalMacroCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        RegisterImageDocumentTemplates();
        ASSERT_EQ(InitIpc(frame, nullptr), 1);
    }
    void TearDown() override
    {
        vtsys::harness::setFileDialogResponder(nullptr);
        if (tool)
            DestroyWindow(tool);
        CloseAllImages();
        CloseIpc();
        if (HMENU bar = GetMenu(frame)) {
            SetMenu(frame, nullptr);
            DestroyMenu(bar);
        }
        closeMainFrame(frame);
    }
    // The site's full menu on the frame.
    void useSiteMenu()
    {
        HMENU bar = MenuFileReader((GetProgramFolder() + "Resources/Complete.mnu").c_str());
        ASSERT_NE(bar, nullptr);
        SetMenu(frame, bar);
    }
    HWND frame = nullptr;
    HWND tool = nullptr;
};

TEST_F(LocalMacroCommands, MenuSelectByTextRunsTheCommandUnlessItIsDisabled)
{
    ASSERT_NO_FATAL_FAILURE(useSiteMenu());
    int dialogs = 0;
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog&) {
        ++dialogs;
        return std::vector<std::string> {};
    });
    // The item reads "&Open...\tCtrl+O": mnemonic and shortcut are not part
    // of the text a macro gives.
    EXPECT_EQ(VtAppMenuSelect(0, 0, "Open...", 2), 0);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(VtAppMenuSelect(0, 0, "open...", 2), 0); // case matters: no item
    EXPECT_EQ(VtAppMenuSelect(0, 0, "Open", 2), 0);
    EXPECT_EQ(dialogs, 1);

    // Disabled by the menu's availability rules, which the command asks the
    // program to apply first.
    for (MenuItemEntry& entry : menuItemTable().entries)
        if (entry.commandId == 102)
            entry.flags |= MIF_UNAVAILABLE;
    EXPECT_EQ(VtAppMenuSelect(0, 0, "Open...", 2), -6);
    EXPECT_EQ(VtAppMenuSelect(102, 0, nullptr, 1), -6);
    EXPECT_EQ(dialogs, 1);
}

TEST_F(LocalMacroCommands, MenuSelectByCommandAndPosition)
{
    ASSERT_NO_FATAL_FAILURE(useSiteMenu());
    int dialogs = 0;
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog&) {
        ++dialogs;
        return std::vector<std::string> {};
    });
    EXPECT_EQ(VtAppMenuSelect(102, 0, nullptr, 1), 0);
    EXPECT_EQ(dialogs, 1);
    // Position 1 of the first column is Open... in the site's menu.
    HMENU file = GetSubMenu(GetMenu(frame), 0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(GetMenuItemID(file, 1), 102u);
    EXPECT_EQ(VtAppMenuSelect(0, 1, nullptr, 4), 0);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(VtAppMenuSelect(0, 999, nullptr, 4), 0);
    EXPECT_EQ(VtAppMenuSelect(0, 0, "Open...", 3), 0); // unknown kind
    EXPECT_EQ(dialogs, 2);
}

// A tool window of the kind macros drive: labels followed by their
// controls, a button, a check box, a scroll bar and a numeric edit.
struct ToolLog {
    std::vector<WPARAM> commands;
    std::vector<int> scrolls;
};
ToolLog g_log;

INT_PTR CALLBACK toolProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetScrollRange(GetDlgItem(dialog, 1005), SB_CTL, 0, 25, FALSE);
        SetScrollPos(GetDlgItem(dialog, 1005), SB_CTL, 20, FALSE);
        return TRUE;
    case WM_COMMAND:
        g_log.commands.push_back(wParam);
        return TRUE;
    case WM_VSCROLL:
        if (LOWORD(wParam) == SB_THUMBPOSITION) {
            g_log.scrolls.push_back(static_cast<int16_t>(HIWORD(wParam)));
            SetScrollPos(reinterpret_cast<HWND>(lParam), SB_CTL, static_cast<int16_t>(HIWORD(wParam)), FALSE);
        }
        return TRUE;
    default:
        (void)lParam;
        return FALSE;
    }
}

const VtDlgItem kToolItems[] = {
    {-1, "STATIC", "Threshold:", 0, 0, 4, 4, 40, 10},
    {1001, "EDIT", "12", WS_TABSTOP, 0, 50, 4, 40, 12},
    {1002, "BUTTON", "&Apply", BS_PUSHBUTTON | WS_TABSTOP, 0, 4, 20, 40, 14},
    {1003, "BUTTON", "Smooth &edges", BS_AUTOCHECKBOX | WS_TABSTOP, 0, 50, 20, 60, 14},
    {-1, "STATIC", "Size", 0, 0, 4, 40, 30, 10},
    {1004, KSEDIT_CLASS, "", 0, 0, 50, 40, 50, 12},
    {1005, "SCROLLBAR", "", SBS_VERT, 0, 110, 4, 10, 50},
    {-1, "STATIC", "&Method", 0, 0, 4, 56, 30, 10},
    {1006, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_TABSTOP, 0, 50, 56, 60, 40},
};
const VtDlgTemplate kTool {nullptr, 0, "Segment", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 130, 80, kToolItems,
    static_cast<int>(std::size(kToolItems)), nullptr, 0};

TEST_F(LocalMacroCommands, ControlsOfTheFrontToolWindowAreFoundByTheirLabels)
{
    LONG value = 0;
    EXPECT_EQ(VtAppCtl("&Apply", 2, &value), -1000); // no tool window yet
    LoadKSEdit();
    g_log = {};
    tool = CreateDialogIndirect(nullptr, &kTool, frame, &toolProc);
    ASSERT_NE(tool, nullptr);
    SetActiveWindow(tool);
    const double size = 7.75;
    const double top = 100;
    SendDlgItemMessage(tool, 1004, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&top));
    SendDlgItemMessage(tool, 1004, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&size));

    // Ampersands on either side and case do not matter.
    EXPECT_EQ(VtAppCtl("&Apply", 2, &value), 0);
    EXPECT_EQ(VtAppCtl("APPLY", 2, &value), 0);
    ASSERT_EQ(g_log.commands.size(), 2u);
    EXPECT_EQ(g_log.commands[0], MAKEWPARAM(1002, BN_CLICKED));
    EXPECT_EQ(VtAppCtl("Cancel", 2, &value), -2);

    // The label "Threshold:" names the edit after it.
    char text[261] = "";
    EXPECT_EQ(VtAppCtlText("Threshold:", text, 0), 0);
    EXPECT_STREQ(text, "12");
    EXPECT_EQ(VtAppCtlText("threshold:", const_cast<char*>("40"), 1), 0);
    EXPECT_EQ(GetDlgItemInt(tool, 1001, nullptr, FALSE), 40u);

    // Check state read and set; the set clicks as a user would.
    value = 1;
    g_log.commands.clear();
    EXPECT_EQ(VtAppCtl("Smooth edges", 6, &value), 0);
    EXPECT_EQ(IsDlgButtonChecked(tool, 1003), 1u);
    ASSERT_EQ(g_log.commands.size(), 1u);
    EXPECT_EQ(LOWORD(g_log.commands[0]), 1003);
    value = -1;
    EXPECT_EQ(VtAppCtl("Smooth edges", 5, &value), 0);
    EXPECT_EQ(value, 1);

    // The numeric edit after the label "Size", truncated to an integer.
    value = 0;
    EXPECT_EQ(VtAppCtl("Size", 9, &value), 0);
    EXPECT_EQ(value, 7);
    value = 42;
    EXPECT_EQ(VtAppCtl("Size", 10, &value), 0);
    double now = 0;
    SendDlgItemMessage(tool, 1004, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&now));
    EXPECT_EQ(now, 42);

    // The selection of the combo box after the label "Method".
    for (const char* method : {"Mean", "Median", "Otsu"})
        SendDlgItemMessage(tool, 1006, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(method));
    value = 2;
    EXPECT_EQ(VtAppCtl("Method", 10, &value), 0);
    EXPECT_EQ(SendDlgItemMessage(tool, 1006, CB_GETCURSEL, 0, 0), 2);
    value = -1;
    EXPECT_EQ(VtAppCtl("method", 9, &value), 0);
    EXPECT_EQ(value, 2);

    // Paging down by 10 stops at the maximum; a request below -6 is refused.
    value = -6;
    EXPECT_EQ(VtAppCtl("#1005", 8, &value), 0);
    value = -7;
    EXPECT_EQ(VtAppCtl("#1005", 8, &value), -7);
    value = -3;
    EXPECT_EQ(VtAppCtl("#1005", 8, &value), 0);
    EXPECT_EQ(g_log.scrolls, (std::vector<int> {25, 0}));
    value = -1;
    EXPECT_EQ(VtAppCtl("#1005", 7, &value), 0);
    EXPECT_EQ(value, 0);

    // Focus by id, and the focused control's id.
    value = 1001;
    EXPECT_EQ(VtAppCtl(nullptr, 4, &value), 0);
    value = 0;
    EXPECT_EQ(VtAppCtl(nullptr, 3, &value), 0);
    EXPECT_EQ(value, 1001);
}

TEST_F(LocalMacroCommands, ToolWindowsByTitle)
{
    tool = CreateDialogIndirect(nullptr, &kTool, frame, &toolProc);
    ASSERT_NE(tool, nullptr);
    SHORT state = 0;
    EXPECT_EQ(VtAppWndState("segment", &state, 0), 0);
    EXPECT_EQ(state, 7); // enabled, visible, normal
    EXPECT_EQ(VtAppWndState("Measure", &state, 0), -6);
    RECT rect {10, 20, 209, 119};
    EXPECT_EQ(VtAppWndPos("Segment", &rect, 1), 0);
    RECT now {};
    GetWindowRect(tool, &now);
    EXPECT_EQ(now.left, 10);
    EXPECT_EQ(now.top, 20);
    RECT read {};
    EXPECT_EQ(VtAppWndPos("Segment", &read, 0), 0);
    EXPECT_EQ(read.left, now.left);
    EXPECT_EQ(read.bottom, now.bottom);
    state = 8;
    EXPECT_EQ(VtAppWndState("Segment", &state, 1), 0);
    EXPECT_TRUE(IsIconic(tool));
}

TEST_F(LocalMacroCommands, AppGetAnswersTheRunningSystemAndTheProgramsTexts)
{
    struct utsname names { };
    ASSERT_EQ(uname(&names), 0);
    char text[300] = "";
    EXPECT_EQ(VtAppGet(13, 0, text), 0);
    const std::string answer = text;
    // "Linux 6.1.0" for a release "6.1.0-18-amd64": name, blank, three numbers.
    ASSERT_EQ(answer.rfind(std::string(names.sysname) + " ", 0), 0u) << answer;
    int major = -1, minor = -1, build = -1;
    char rest = 0;
    ASSERT_EQ(std::sscanf(answer.c_str() + std::strlen(names.sysname), " %d.%d.%d%c", &major, &minor, &build, &rest), 3)
        << answer;
    EXPECT_EQ(major, std::atoi(names.release));
    EXPECT_EQ(VtAppGet(13, 0, nullptr), -7);
    EXPECT_EQ(VtAppGet(99, 0, text), -5);

    uint32_t window = 0;
    EXPECT_EQ(VtAppGet(4, 0, &window), 0);
    EXPECT_EQ(window, vtHandleId(frame));
}

TEST_F(LocalMacroCommands, DocGetDescribesTheAreaOfTheOpenPixelAccess)
{
    const int image = CorImgCreate(40, 30, IMC_GRAY, 0);
    ASSERT_GE(image, 0);
    HWND view = OpenImageWindow(nullptr, image, "Cells", 0);
    ASSERT_NE(view, nullptr);
    unsigned char summary[24] = {};
    EXPECT_EQ(VtDocGet(8, -3, summary), -7); // no access open
    const int32_t rect[4] = {5, 6, 14, 9};
    const LONG handle = VtDocOpenVri(-3, 1, rect);
    ASSERT_GT(handle, 0);
    ASSERT_EQ(VtDocGet(8, -3, summary), 0);
    uint16_t head[4] = {};
    int32_t corners[4] = {};
    std::memcpy(head, summary, sizeof head);
    std::memcpy(corners, summary + 8, sizeof corners);
    EXPECT_EQ(head[0], 10);
    EXPECT_EQ(head[1], 4);
    EXPECT_EQ(head[2], IMC_GRAY);
    EXPECT_EQ(head[3], 8);
    EXPECT_EQ(corners[0], 5);
    EXPECT_EQ(corners[1], 6);
    EXPECT_EQ(corners[2], 14);
    EXPECT_EQ(corners[3], 9);
    // Attribute 7 still describes the whole image.
    ASSERT_EQ(VtDocGet(7, -3, summary), 0);
    std::memcpy(head, summary, sizeof head);
    EXPECT_EQ(head[0], 40);
    EXPECT_EQ(head[1], 30);
    EXPECT_EQ(VtDocCloseVri(handle), 0);
    EXPECT_EQ(VtDocGet(8, -3, summary), -7);
}

TEST_F(LocalMacroCommands, ImageWindowsAreSelectedPlacedAndClosed)
{
    char title[261] = "unchanged";
    LONG value = 0;
    EXPECT_EQ(VtAppWindow(title, &value, 0), 0); // no image window: text kept
    EXPECT_STREQ(title, "unchanged");
    EXPECT_EQ(VtAppWindow(title, &value, 2), -6);
    EXPECT_EQ(VtDocClose(), -6);

    HWND first = OpenImageWindow(nullptr, CorImgCreate(300, 200, IMC_GRAY, 0), "Cells", 0);
    HWND second = OpenImageWindow(nullptr, CorImgCreate(300, 200, IMC_GRAY, 0), "Nuclei", 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(GetActiveImageWindow(), second);
    EXPECT_EQ(VtAppWindow(title, &value, 0), 0);
    EXPECT_STREQ(title, "Nuclei");
    EXPECT_EQ(VtAppWindow(title, &value, 1), 0);
    const LONG secondId = value;
    EXPECT_EQ(VtAppWindow(title, &value, 2), 0);
    EXPECT_EQ(static_cast<uint32_t>(value), vtHandleId(second));

    // By title: "#" and a document id, or the frame's title.
    int16_t firstId = -1;
    ASSERT_EQ(FindDocIdByName(&firstId, "Cells"), 1);
    const std::string byId = "#" + std::to_string(firstId);
    EXPECT_EQ(VtAppWindow(const_cast<char*>(byId.c_str()), &value, 3), 0);
    EXPECT_EQ(GetActiveImageWindow(), first);
    EXPECT_EQ(VtAppWindow(const_cast<char*>("nuclei"), &value, 3), 0);
    EXPECT_EQ(GetActiveImageWindow(), second);
    EXPECT_EQ(VtAppWindow(const_cast<char*>("Tissue"), &value, 3), -6);
    value = secondId;
    EXPECT_EQ(VtAppWindow(nullptr, &value, 4), 0); // by document id
    EXPECT_EQ(GetActiveImageWindow(), second);
    value = static_cast<LONG>(vtHandleId(first));
    EXPECT_EQ(VtAppWindow(nullptr, &value, 5), 0); // by window
    EXPECT_EQ(GetActiveImageWindow(), first);
    value = 999;
    EXPECT_EQ(VtAppWindow(nullptr, &value, 4), -6);
    EXPECT_EQ(VtAppSelectDoc(secondId), secondId);
    EXPECT_EQ(GetActiveImageWindow(), second);
    EXPECT_EQ(VtAppSelectDoc(firstId), firstId);
    EXPECT_EQ(GetActiveImageWindow(), first);
    EXPECT_EQ(VtAppSelectDoc(999), -6);

    // The active frame is placed in its parent's client area.
    EXPECT_EQ(VtDocMove(7, 9), 0);
    EXPECT_EQ(VtDocSize(120, 90), 0);
    RECT frameRect {};
    GetWindowRect(GetParent(first), &frameRect);
    EXPECT_EQ(frameRect.right - frameRect.left, 120);
    EXPECT_EQ(frameRect.bottom - frameRect.top, 90);
    int16_t left = 0;
    EXPECT_EQ(VtDocGet(40, -3, &left), 0);
    EXPECT_EQ(left, 7);

    EXPECT_EQ(VtDocCloseEx(secondId), 0);
    EXPECT_EQ(GetImageWindowCount(), 1);
    EXPECT_EQ(VtDocClose(), 0);
    EXPECT_EQ(GetImageWindowCount(), 0);
}

TEST_F(LocalMacroCommands, LoadNumberOpensNoWindowForTheOpenFileCommand)
{
    int dialogs = 0;
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog&) {
        ++dialogs;
        return std::vector<std::string> {};
    });
    EXPECT_EQ(VtWsLoadNumber(0x8000), -6);
    EXPECT_EQ(dialogs, 1);
    // The list of recent files lasts as long as the program (and is kept in
    // its settings): the files other tests of the process opened go first.
    for (int i = 0; i < kRecentFileCount && !GetRecentFilePath(0).empty(); ++i)
        RemoveRecentFile(0);
    ASSERT_EQ(GetRecentFilePath(0), "");
    EXPECT_EQ(VtWsLoadNumber(1), -6); // no recent file
}

} // namespace
