// The real main frame on the screen: its menu bar is the menu file's, and a
// command chosen there through Qt reaches the frame as WM_COMMAND and does
// its work.
#include "app.h"
#include "ui/imagewin.h"
#include "ui/mainframe.h"
#include "model/record.h"
#include "screen_fixture.h"
#include "model/strings_app.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <string>
#include <vector>

namespace {

std::vector<WPARAM> g_commands;
WNDPROC g_frameProc = nullptr;

// Watches the frame's commands on their way to its own procedure.
LRESULT CALLBACK watchCommands(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_COMMAND && lp == 0)
        g_commands.push_back(wp);
    return CallWindowProc(g_frameProc, h, msg, wp, lp);
}

template<class F> void pumpUntil(F done)
{
    for (int i = 0; i < 200 && !done(); ++i) {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        QCoreApplication::processEvents();
    }
}

QAction* findAction(const QList<QAction*>& actions, const QString& text)
{
    for (QAction* a : actions)
        if (a->text() == text)
            return a;
    return nullptr;
}

TEST(MainFrameOnScreen, WindowMenuCommandChosenThroughQtReachesTheFrame)
{
    ASSERT_TRUE(vtdisplay::installScreenBackend());
    RegisterAppStrings();
    ASSERT_NO_FATAL_FAILURE(rememberCompleteMenu());

    HWND frame = CreateMainFrame(AppInstance());
    ASSERT_NE(frame, nullptr);
    RegisterImageDocumentTemplates();
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    pumpUntil([] { return false; });
    g_frameProc
        = reinterpret_cast<WNDPROC>(SetWindowLongPtr(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&watchCommands)));
    ASSERT_NE(g_frameProc, nullptr);

    QWidget* w = vtdisplay::widgetOf(frame);
    ASSERT_NE(w, nullptr);
    auto* bar = w->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    // The menu file's columns, in order, as the screen shows them.
    QStringList titles;
    for (QAction* a : bar->actions())
        titles << a->text();
    EXPECT_GE(titles.size(), 5);
    EXPECT_EQ(titles.front(), "&File");
    QAction* window = findAction(bar->actions(), "&Window");
    ASSERT_NE(window, nullptr) << titles.join(", ").toStdString();
    QMenu* menu = window->menu();
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow(); // the items are taken from the menu when it opens
    QAction* tile = findAction(menu->actions(), "&Tile");
    ASSERT_NE(tile, nullptr);

    SetRecordingFlag(1);
    ResetStatementBuffer();
    g_commands.clear();
    tile->trigger();
    pumpUntil([] { return !g_commands.empty(); });
    pumpUntil([] { return RecordedText().find("VtAppArrange") != std::string::npos; });
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(LOWORD(g_commands[0]), 601);
    EXPECT_EQ(HIWORD(g_commands[0]), 0);
    EXPECT_NE(RecordedText().find("VtAppArrange(DOCS_TILE)"), std::string::npos) << RecordedText();
    SetRecordingFlag(0);

    DestroyWindow(frame);
    SetMainWindow(nullptr);
    EXPECT_EQ(vtdisplay::widgetOf(frame), nullptr);
}

} // namespace
