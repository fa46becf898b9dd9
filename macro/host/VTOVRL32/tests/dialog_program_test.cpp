// A macro's dialog inside the program: the macro builds it and ends, then
// the user's clicks run the macro's subs by name through the macro host,
// which see the macro's globals; a sub closes its own dialog, and the
// close box of a dialog with a system menu runs its close sub.
#include "frame_fixture.h"
#include "own_process.h"

#include "model/record.h"
#include "model/script.h"
#include "model/toolmod.h"
#include "requests/dispatch.h"
#include "ui/macromsg.h"
#include "vtmcall32.h"
#include "vtovrl32.h"

#include "vtsys/harness.h"
#include "vtsys/windows.h"
#include "vttest/thread_windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string controlText(HWND dialog, int id)
{
    char text[64] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

TEST(DialogInProgram, ClickSubsRunByNameAndCloseTheirDialog)
{
    inOwnProcess([] {
        HWND frame = nullptr;
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        InitIpc(frame, nullptr);
        SetMacroCommandHandler(&DispatchMacroCommand);
        SetScriptRunFlag(0);
        InitScripts(frame);
        const char* base = std::getenv("XDG_DATA_HOME");
        const std::string path
            = std::string(base && *base ? base : "/tmp") + "/dialog-events-" + std::to_string(getpid()) + ".vtm";
        std::ofstream(path, std::ios::binary)
            << "Option Explicit\r\n"
               "Dim dlg As Integer\r\n"
               "Dim clicks As Integer\r\n"
               "Sub Main()\r\n"
               " Dim r As VtRectangle\r\n"
               " r.Right = -1\r\n"
               " dlg = VtDlgCreate(\"Counting\")\r\n"
               " ret = VtDlgInsert(dlg, \"button [more] 1,1,40,14\", \"More\", \"\")\r\n"
               " ret = VtDlgInsert(dlg, \"label 1,20,60,10\", \"none\", \"\")\r\n"
               " ret = VtDlgInsert(dlg, \"button [done] 50,1,40,14\", \"Done\", \"\")\r\n"
               " ret = VtDlgShow(dlg, 1, r)\r\n"
               "End Sub\r\n"
               "Sub more_click()\r\n"
               " clicks = clicks + 1\r\n"
               " ret = VtDlgSet(dlg, 2, 0, \"clicks \" & CStr(clicks))\r\n"
               "End Sub\r\n"
               "Sub Second()\r\n"
               " Dim r As VtRectangle, quitting As Integer\r\n"
               " r.Right = -1\r\n"
               " quitting = VtDlgCreate(\"Quitting\")\r\n"
               " ret = VtDlgInsert(quitting, \"sysmenu [quit]\", \"\", \"\")\r\n"
               " ret = VtDlgInsert(quitting, \"label 1,1,60,10\", \"Bye\", \"\")\r\n"
               " ret = VtDlgShow(quitting, 1, r)\r\n"
               "End Sub\r\n"
               "Sub quit_close()\r\n"
               " MsgBox \"closed after \" & CStr(clicks)\r\n"
               "End Sub\r\n"
               "Sub done_click()\r\n"
               " ret = VtDlgDestroy(dlg)\r\n"
               " ret = VtDlgSet(dlg, 2, 0, \"closing \" & CStr(ret))\r\n"
               "End Sub\r\n";
        ASSERT_EQ(LoadScript(path, true), 1);
        ASSERT_EQ(RunMacroByName("Main"), 1);
        HWND dialog = vttest::threadWindowTitled("Counting", false);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(controlText(dialog, 2), "none");
        SendMessage(GetDlgItem(dialog, 1), BM_CLICK, 0, 0);
        EXPECT_EQ(controlText(dialog, 2), "clicks 1");
        SendMessage(GetDlgItem(dialog, 1), BM_CLICK, 0, 0);
        EXPECT_EQ(controlText(dialog, 2), "clicks 2");
        // the sub's own destroy answers 0 and the dialog, still there for
        // the rest of the sub, goes when it returns
        SendMessage(GetDlgItem(dialog, 3), BM_CLICK, 0, 0);
        EXPECT_FALSE(IsWindow(dialog));
        EXPECT_EQ(VtDlgDestroy(1), -2);
        // closing a modeless dialog by its close box runs the close sub
        ASSERT_EQ(RunMacroByName("Second"), 1);
        HWND quitting = vttest::threadWindowTitled("Quitting", false);
        ASSERT_NE(quitting, nullptr);
        vtsys::harness::clearShownMessageBoxes();
        SendMessage(quitting, WM_CLOSE, 0, 0);
        EXPECT_FALSE(IsWindow(quitting));
        ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
        EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text, "closed after 2");
        SetMacroCommandHandler(nullptr);
        CloseIpc();
        UnloadAllTools();
        closeMainFrame(frame);
        unlink(path.c_str());
    });
}

} // namespace
