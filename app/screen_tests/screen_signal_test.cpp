// A signal that closes the program while a message box is up on the screen:
// nobody is there to answer it, so the box takes the Escape answer and the
// close goes on, instead of the signal being lost until a user comes.
#include "app.h"
#include "ui/mainframe.h"
#include "screen_fixture.h"
#include "screen_helpers.h"
#include "model/strings_app.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

WNDPROC g_signalFrameProc = nullptr;
int g_closes = 0;

// Counts the closes that reach the frame and keeps the frame open: the
// test ends it itself.
LRESULT CALLBACK holdClose(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_CLOSE && IsWindowEnabled(h)) {
        ++g_closes;
        return 0;
    }
    return CallWindowProc(g_signalFrameProc, h, msg, wp, lp);
}

TEST(SignalCloseOnScreen, MessageBoxUpTakesEscapeAnswerAndCloseGoesOn)
{
    HWND frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(screen_test::showMainFrame(frame));
    UpdateWindow(frame);
    g_signalFrameProc
        = reinterpret_cast<WNDPROC>(SetWindowLongPtr(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&holdClose)));
    ASSERT_NE(g_signalFrameProc, nullptr);

    // What the signal thread does, a moment after the box is up.
    SetCloseFromSignal(true);
    QTimer::singleShot(300, [frame] { PostMessage(frame, WM_CLOSE, 0, 0); });
    // A bound for the test only: without the mend the box would wait for
    // an answer for ever.
    // The timer lives in this scope, so it cannot fire into a later test.
    bool gaveUp = false;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&gaveUp] {
        gaveUp = true;
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    bound.start(8000);
    const int answer = MessageBox(frame, "Replace the file?", "Vistrel Prime", MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_FALSE(gaveUp) << "the signal did not end the message box";
    EXPECT_EQ(answer, IDCANCEL);

    // The close goes on once the frame is free again.
    for (int i = 0; i < 400 && g_closes == 0; ++i) {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        QCoreApplication::processEvents();
        Sleep(10);
    }
    EXPECT_EQ(g_closes, 1);

    SetCloseFromSignal(false);
    SetWindowLongPtr(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_signalFrameProc));
    DestroyWindow(frame);
    SetMainWindow(nullptr);
}

} // namespace
