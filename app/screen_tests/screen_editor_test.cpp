// The macro editor on the screen: Edit Macro shows its frame with the
// script's lines numbered in the program-text control, the caret's place
// in the status bar and the editor's menu bar.
#include "app.h"
#include "model/script.h"
#include "screen_fixture.h"
#include "model/strings_app.h"
#include "ui/mainframe.h"
#include "vtbas32.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QMenuBar>
#include <QWidget>

#include <fstream>
#include <string>
#include <unistd.h>

namespace {

void pump()
{
    for (int i = 0; i < 30; ++i) {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        QCoreApplication::processEvents();
    }
}

// Columns of the area that hold a pixel of another colour than the row's
// first: where something was drawn.
int inkedColumns(const QImage& img, const QRect& area)
{
    int inked = 0;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (img.pixel(x, y) != img.pixel(area.left(), y)) {
                ++inked;
                break;
            }
    return inked;
}

TEST(MacroEditorOnScreen, EditMacroShowsTheScriptWithLineNumbersAndTheCaretPlace)
{
    ASSERT_TRUE(vtdisplay::installScreenBackend());
    RegisterAppStrings();
    ASSERT_NO_FATAL_FAILURE(rememberCompleteMenu());
    HWND frame = CreateMainFrame(AppInstance());
    ASSERT_NE(frame, nullptr);
    InitScripts(frame);
    const std::string path = std::string(testBinaryFolder()) + "/editor-screen-" + std::to_string(getpid()) + ".vtm";
    std::ofstream(path, std::ios::binary) << "Option Explicit\r\nSub Main()\r\n\tDebug.Print 1\r\nEnd Sub\r\n";
    ASSERT_EQ(LoadScript(path, true), 1);

    SendMessage(frame, WM_COMMAND, 755, 0); // Edit Macro
    HWND editor = VtBasicEditorWindow();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(IsWindowVisible(editor));
    HWND edit = VtBasicEditorControl();
    const LRESULT at = SendMessage(edit, EM_LINEINDEX, 2, 0) + 1;
    SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(at), at);
    SendMessage(edit, WM_KEYDOWN, VK_SHIFT, 0);
    UpdateWindow(editor);
    pump();

    auto* widget = vtdisplay::widgetOf(editor);
    ASSERT_NE(widget, nullptr);
    auto* bar = widget->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_GE(bar->actions().size(), 7);
    EXPECT_EQ(bar->actions()[0]->text(), "&File");
    EXPECT_EQ(bar->actions()[2]->text(), "&View");
    EXPECT_EQ(bar->actions()[4]->text(), "&Debug");
    EXPECT_EQ(bar->actions()[5]->text(), "&Sheet");

    const QImage shot = vtdisplay::grabWindow(editor).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    RECT rc {};
    GetClientRect(edit, &rc);
    const QPoint editAt = vtdisplay::clientOffsetIn(editor, edit);
    // Line numbers in the gutter, text beside them.
    EXPECT_GT(inkedColumns(shot, QRect(editAt + QPoint(2, 2), QSize(14, 60))), 3);
    EXPECT_GT(inkedColumns(shot, QRect(editAt + QPoint(40, 2), QSize(120, 60))), 20);
    // The status bar under the text says where the caret is.
    HWND status = GetDlgItem(editor, 0xE801);
    ASSERT_NE(status, nullptr);
    char text[64] = {};
    GetWindowText(status, text, sizeof text);
    EXPECT_STREQ(text, "     Ln 3, Col 2");
    RECT sr {};
    GetClientRect(status, &sr);
    const QPoint statusAt = vtdisplay::clientOffsetIn(editor, status);
    EXPECT_GE(statusAt.y(), editAt.y() + rc.bottom);
    EXPECT_GT(inkedColumns(shot, QRect(statusAt, QSize(sr.right - 1, sr.bottom - 1))), 20);
    if (const char* keep = std::getenv("VT_KEEP_SCREENSHOT"))
        shot.save(keep);

    ShowWindow(editor, SW_HIDE);
    DestroyWindow(frame);
    unlink(path.c_str());
}

} // namespace
