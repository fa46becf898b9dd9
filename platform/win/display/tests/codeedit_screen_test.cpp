// The program-text control on the screen: line numbers in a gutter, the
// lines from the first visible one, and the caret's line marked.
#include "vtdisplay/display.h"
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <string>

namespace {

void pump()
{
    for (int i = 0; i < 20; ++i) {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        QCoreApplication::processEvents();
    }
}

// The part of the frame's picture the control covers.
QImage controlPicture(HWND frame, HWND edit)
{
    const QImage shot = vtdisplay::grabWindow(frame).convertToFormat(QImage::Format_RGB32);
    RECT rc {};
    GetClientRect(edit, &rc);
    return shot.copy(QRect(vtdisplay::clientOffsetIn(frame, edit), QSize(rc.right, rc.bottom)));
}

// Columns of x0..x1 that hold a pixel of another colour than the row's
// first (text drawn there).
int inkedColumns(const QImage& img, int x0, int x1, int y0, int y1)
{
    int inked = 0;
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            if (img.pixel(x, y) != img.pixel(x0, y)) {
                ++inked;
                break;
            }
    return inked;
}

TEST(CodeEditScreen, showsLineNumbersAndScrollsToTheCaret)
{
    ASSERT_TRUE(vtdisplay::installScreenBackend());
    WNDCLASS wc {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "VtCodeEditScreenTest";
    RegisterClass(&wc);
    HWND frame = CreateWindowEx(0, wc.lpszClassName, "Editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 420, 260,
        nullptr, nullptr, nullptr, nullptr);
    std::string text;
    for (int i = 1; i <= 60; ++i)
        text += "Print " + std::to_string(i * 7) + "\r\n";
    HWND edit = CreateWindowEx(
        0, WC_CODEEDIT, text.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 400, 200, frame, nullptr, nullptr, nullptr);
    ASSERT_TRUE(frame && edit);
    // Tab and Return are the control's.
    EXPECT_EQ(
        SendMessage(edit, WM_GETDLGCODE, 0, 0) & (DLGC_WANTTAB | DLGC_WANTALLKEYS), DLGC_WANTTAB | DLGC_WANTALLKEYS);
    UpdateWindow(frame);
    pump();
    const QImage top = controlPicture(frame, edit);
    ASSERT_FALSE(top.isNull());
    // Numbers in the gutter and text beside them.
    EXPECT_GT(inkedColumns(top, 2, 24, 2, 40), 3);
    EXPECT_GT(inkedColumns(top, 40, 200, 2, 40), 20);

    // The caret on line 50 scrolls it into view: the picture changes.
    const LRESULT at = SendMessage(edit, EM_LINEINDEX, 49, 0);
    SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(at), at);
    SendMessage(edit, EM_SCROLLCARET, 0, 0);
    const int first = static_cast<int>(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    EXPECT_GT(first, 0);
    EXPECT_LE(first, 49);
    InvalidateRect(edit, nullptr, TRUE);
    UpdateWindow(frame);
    pump();
    EXPECT_NE(controlPicture(frame, edit), top);
    DestroyWindow(frame);
}

// Headless the same control works on its text: multi-line, Tab into the
// text, no short length limit.
TEST(CodeEdit, isAMultiLineEditWithoutAShortLimit)
{
    HWND edit = CreateWindowEx(0, WC_CODEEDIT, "", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(GetWindowLong(edit, GWL_STYLE) & ES_MULTILINE);
    const std::string big(100000, 'x');
    SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(big.c_str()));
    EXPECT_EQ(GetWindowTextLength(edit), 100000);
    SetWindowText(edit, "a\r\nb");
    SendMessage(edit, EM_SETSEL, 3, 3);
    SendMessage(edit, WM_CHAR, '\t', 0);
    SendMessage(edit, WM_CHAR, '\r', 0);
    char out[32] = {};
    GetWindowText(edit, out, sizeof out);
    EXPECT_STREQ(out, "a\r\n\t\r\nb");
    EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 3);
    DestroyWindow(edit);
}

// A click puts the caret on the character under it, with tabs as wide as
// the screen shows them; the wheel scrolls by three lines.
TEST(CodeEdit, clicksFallOnTheCharacterShown)
{
    HWND edit = CreateWindowEx(
        0, WC_CODEEDIT, "first\r\n\tab\r\nlast", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    SendMessage(edit, CEM_SETCELLSIZE, MAKEWPARAM(8, 16), 30);
    struct Case {
        int x, y;
        DWORD at;
    };
    for (const Case& c : {Case {30 + 8 * 3 + 1, 2, 3}, Case {30 + 8 * 5 + 1, 16 + 2, 9}, Case {30 + 8 * 1, 16 + 2, 7},
             Case {10, 32 + 5, 12}, Case {190, 32 + 5, 16}, Case {30, 90, 12}}) {
        SendMessage(edit, WM_LBUTTONDOWN, 0, MAKELPARAM(c.x, c.y));
        DWORD start = 0, end = 0;
        SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, c.at) << c.x << "," << c.y;
        EXPECT_EQ(end, c.at) << c.x << "," << c.y;
    }
    SendMessage(edit, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
    SendMessage(edit, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    DestroyWindow(edit);
}

} // namespace
