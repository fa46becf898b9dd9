// The tooltip control on the screen (Qt's offscreen platform): the mouse
// rests on a tool of a window, as the user moves it there, and the tip
// comes up as a frameless top-level window of its own, painted in the
// tooltip colours with a border and its text.  The picture is kept as
// display-screens/tooltip-screen.png beside the test binary for a person
// to look at.
#include "screen_shots.h"
#include "vtdisplay/display.h"
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace tooltip_screen_test {

void pumpFor(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

LRESULT CALLBACK ownerProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return DefWindowProc(h, m, w, l);
}

// A window with one tool (20,20)-(60,60) of text `text`, its tooltip
// control, and the mouse moved onto the tool and resting there as the user
// does.  `maxWidth` > 0 is set as the tip's maximum width (multi-line tips
// need one).  The active window before the move is kept, for a test of
// whether the tip takes the activation.
struct RestingTip {
    HWND owner = nullptr;
    HWND tip = nullptr;
    QWidget* top = nullptr;
    QPoint where;
    HWND activeBefore = nullptr;
    std::string className;
    ~RestingTip()
    {
        if (tip)
            DestroyWindow(tip);
        if (owner)
            DestroyWindow(owner);
        if (!className.empty())
            UnregisterClass(className.c_str(), nullptr);
    }
};

void restOnTool(RestingTip& r, const char* className, char* text, int maxWidth)
{
    ASSERT_TRUE(vtdisplay::installScreenBackend());
    WNDCLASS wc {};
    wc.lpfnWndProc = ownerProc;
    wc.lpszClassName = className;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    ASSERT_NE(RegisterClass(&wc), 0);
    r.className = className;
    r.owner = CreateWindowEx(
        0, className, "Tools", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 320, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(r.owner);
    r.tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, r.owner, nullptr, nullptr, nullptr);
    ASSERT_TRUE(r.tip);
    if (maxWidth > 0)
        SendMessage(r.tip, TTM_SETMAXTIPWIDTH, 0, maxWidth);
    TOOLINFO ti {};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_SUBCLASS;
    ti.hwnd = r.owner;
    ti.uId = 1;
    ti.rect = RECT {20, 20, 60, 60};
    ti.lpszText = text;
    ASSERT_TRUE(SendMessage(r.tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    SendMessage(r.tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(20, 0));
    pumpFor(50);
    r.activeBefore = GetActiveWindow();
    r.top = vtdisplay::widgetOf(r.owner);
    ASSERT_TRUE(r.top);
    r.where = vtdisplay::clientOffsetIn(r.owner, r.owner) + QPoint(40, 40);
    QMouseEvent move(
        QEvent::MouseMove, r.where, r.top->mapToGlobal(r.where), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(r.top, &move);
    pumpFor(300);
}

TEST(TooltipOnScreen, RestingOnAToolShowsItsTipInTheTooltipColours)
{
    char text[] = "Measure the distance between two points";
    RestingTip r;
    ASSERT_NO_FATAL_FAILURE(restOnTool(r, "VtTipScreenOwner", text, 0));
    const HWND tip = r.tip, activeBefore = r.activeBefore;
    QWidget* top = r.top;
    const QPoint where = r.where;

    char showing[128] = {};
    ASSERT_GE(vtsysTooltipShownText(tip, showing, sizeof showing), 0) << "no tip shows";
    EXPECT_STREQ(showing, text);
    QWidget* popup = vtdisplay::widgetOf(tip);
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->isWindow());
    EXPECT_TRUE(popup->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(GetActiveWindow(), activeBefore) << "the tip does not take the activation";

    RECT placed {};
    GetWindowRect(tip, &placed);
    QImage shot = vtdisplay::grabWindow(tip).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.width(), placed.right - placed.left);
    EXPECT_EQ(shot.height(), placed.bottom - placed.top);

    const QPalette pal = QApplication::palette();
    const QRgb base = pal.color(QPalette::ToolTipBase).rgb() & 0xFFFFFF;
    const QRgb ink = pal.color(QPalette::ToolTipText).rgb() & 0xFFFFFF;
    int baseCount = 0, inked = 0;
    for (int y = 1; y < shot.height() - 1; ++y)
        for (int x = 1; x < shot.width() - 1; ++x) {
            const QRgb px = shot.pixel(x, y) & 0xFFFFFF;
            baseCount += px == base;
            inked += qAbs(qGray(px) - qGray(base)) > 60;
        }
    const int inside = (shot.width() - 2) * (shot.height() - 2);
    EXPECT_GT(baseCount, inside / 2) << "the tip's face is the tooltip base colour";
    EXPECT_GT(inked, 30) << "the text is drawn";
    // The border, all round, in the text colour.
    EXPECT_EQ(shot.pixel(0, shot.height() / 2) & 0xFFFFFF, ink);
    EXPECT_EQ(shot.pixel(shot.width() - 1, shot.height() / 2) & 0xFFFFFF, ink);
    EXPECT_EQ(shot.pixel(shot.width() / 2, 0) & 0xFFFFFF, ink);
    EXPECT_EQ(shot.pixel(shot.width() / 2, shot.height() - 1) & 0xFFFFFF, ink);

    const std::string kept = screen_shots::folder() + "/tooltip-screen.png";
    EXPECT_TRUE(shot.save(QString::fromStdString(kept)));
    std::printf("screenshot: %s\n", kept.c_str());

    // A click on the tool takes the tip down.
    QMouseEvent press(
        QEvent::MouseButtonPress, where, top->mapToGlobal(where), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(
        QEvent::MouseButtonRelease, where, top->mapToGlobal(where), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(top, &press);
    QCoreApplication::sendEvent(top, &release);
    pumpFor(50);
    EXPECT_EQ(vtsysTooltipShownText(tip, nullptr, 0), -1);
    EXPECT_FALSE(popup->isVisible());
}

// A tip of three lines (a maximum width set, as multi-line tips need) is
// sized to them and painted as three rows of ink: the first line is not
// wrapped again, the last not cut off at the bottom, no line passes the
// right border.
TEST(TooltipOnScreen, AMultiLineTipShowsEachLineWhole)
{
    char text[] = "Point=21 of the chosen series\nX=10.0000\nY=2.0000";
    RestingTip r;
    ASSERT_NO_FATAL_FAILURE(restOnTool(r, "VtTipScreenOwner3", text, 32767));
    const HWND tip = r.tip;
    ASSERT_GE(vtsysTooltipShownText(tip, nullptr, 0), 0) << "no tip shows";

    QImage shot = vtdisplay::grabWindow(tip).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    const QRgb base = QApplication::palette().color(QPalette::ToolTipBase).rgb() & 0xFFFFFF;
    // Rows and columns with ink inside the border.
    std::vector<bool> inkedRow(static_cast<size_t>(shot.height()), false);
    int rightmost = -1;
    for (int y = 1; y < shot.height() - 1; ++y)
        for (int x = 1; x < shot.width() - 1; ++x)
            if (qAbs(qGray(shot.pixel(x, y)) - qGray(base)) > 60) {
                inkedRow[static_cast<size_t>(y)] = true;
                rightmost = std::max(rightmost, x);
            }
    int bands = 0;
    for (int y = 1; y < shot.height() - 1; ++y)
        bands += inkedRow[static_cast<size_t>(y)] && !inkedRow[static_cast<size_t>(y - 1)];
    EXPECT_EQ(bands, 3) << "three lines of text, each in a row of its own";
    EXPECT_FALSE(inkedRow[static_cast<size_t>(shot.height() - 2)]) << "the last line is not cut at the bottom";
    EXPECT_LT(rightmost, shot.width() - 2) << "no line runs into the right border";
    const std::string kept = screen_shots::folder() + "/tooltip-lines.png";
    EXPECT_TRUE(shot.save(QString::fromStdString(kept)));
}

} // namespace tooltip_screen_test
