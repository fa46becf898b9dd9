// The screen backend under Qt's offscreen platform: what a window draws
// reaches the screen, and Qt's input reaches the window procedures.
#include "vtdisplay/display.h"
#include "vtsys/commdlg.h"
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<MSG> g_seen;

LRESULT CALLBACK paintProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        // Four quadrants of known colours.
        const COLORREF colours[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(10, 20, 30)};
        for (int q = 0; q < 4; ++q) {
            RECT r {(q % 2) * rc.right / 2, (q / 2) * rc.bottom / 2, (q % 2 + 1) * rc.right / 2,
                (q / 2 + 1) * rc.bottom / 2};
            HBRUSH b = CreateSolidBrush(colours[q]);
            FillRect(dc, &r, b);
            DeleteObject(b);
        }
        EndPaint(h, &ps);
        return 0;
    }
    case WM_COMMAND:
        g_seen.push_back(MSG {h, msg, wp, lp, 0, {}});
        return 0;
    default:
        return DefWindowProc(h, msg, wp, lp);
    }
}

// Runs the program's loop until `done` or nothing is left to do.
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

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vtdisplay::installScreenBackend());
        WNDCLASS wc {};
        wc.lpfnWndProc = paintProc;
        wc.lpszClassName = "VtScreenTest";
        RegisterClass(&wc);
        g_seen.clear();
    }
};

TEST_F(ScreenTest, SurfacePixelsReachTheScreenWithMenuAndChildren)
{
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 101, "&Open...");
    AppendMenu(file, MF_STRING, 102, "E&xit");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    HWND frame = CreateWindowEx(
        0, "VtScreenTest", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, nullptr, bar, nullptr, nullptr);
    HWND child = CreateWindowEx(0, "VtScreenTest", "Child", WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME, 20, 20,
        200, 150, frame, nullptr, nullptr, nullptr);
    ASSERT_TRUE(frame && child);
    UpdateWindow(frame);
    UpdateWindow(child);
    pumpUntil([] { return false; });

    const QImage shot = vtdisplay::grabWindow(frame).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    for (HWND w : {frame, child}) {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(vtsys::harness::windowImageBGRA(w, pixels, width, height));
        const QPoint at = vtdisplay::clientOffsetIn(frame, w);
        // Away from the child (for the frame) every pixel matches.
        const QRect childRect = QRect(vtdisplay::clientOffsetIn(frame, frame) + QPoint(20, 20), QSize(200, 150));
        int compared = 0;
        for (int y = 0; y < height; y += 7)
            for (int x = 0; x < width; x += 7) {
                const QPoint s = at + QPoint(x, y);
                if (w == frame && childRect.contains(s))
                    continue;
                ASSERT_TRUE(shot.rect().contains(s));
                ASSERT_EQ(shot.pixel(s) & 0xFFFFFF, pixels[static_cast<size_t>(y) * width + x])
                    << "window " << (w == frame ? "frame" : "child") << " at " << x << "," << y;
                ++compared;
            }
        EXPECT_GT(compared, 100);
    }
    // The menu bar is on the screen with the window's menu.
    auto* mb = vtdisplay::widgetOf(frame)->findChild<QMenuBar*>();
    ASSERT_NE(mb, nullptr);
    ASSERT_EQ(mb->actions().size(), 1);
    EXPECT_EQ(mb->actions()[0]->text(), "&File");
    DestroyWindow(frame);
    EXPECT_EQ(vtdisplay::widgetOf(frame), nullptr);
}

WNDPROC g_staticProc = nullptr;

// A static taken over by a procedure that paints it red; keys and the rest
// go on to the static's own procedure.
LRESULT CALLBACK redStaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &rc, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
    }
    return CallWindowProc(g_staticProc, h, msg, wp, lp);
}

TEST_F(ScreenTest, AStaticTakenOverByAPaintingProcedureShowsWhatItPainted)
{
    HWND frame = CreateWindowEx(0, "VtScreenTest", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
        nullptr, nullptr, nullptr);
    HWND painted
        = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, 80, 40, frame, nullptr, nullptr, nullptr);
    HWND plain
        = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 120, 10, 80, 40, frame, nullptr, nullptr, nullptr);
    ASSERT_TRUE(frame && painted && plain);
    g_staticProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(painted, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&redStaticProc)));
    InvalidateRect(painted, nullptr, TRUE);
    UpdateWindow(frame);
    UpdateWindow(painted);
    pumpUntil([] { return false; });
    const QImage shot = vtdisplay::grabWindow(frame).convertToFormat(QImage::Format_RGB32);
    const QPoint inPainted = vtdisplay::clientOffsetIn(frame, painted) + QPoint(40, 20);
    const QPoint inPlain = vtdisplay::clientOffsetIn(frame, plain) + QPoint(40, 20);
    EXPECT_EQ(shot.pixel(inPainted) & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(shot.pixel(inPlain) & 0xFFFFFF, 0xFF0000u);
    DestroyWindow(frame);
}

TEST_F(ScreenTest, MenuCommandChosenThroughQtArrivesAsWmCommand)
{
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 101, "&Open...");
    AppendMenu(file, MF_STRING | MF_GRAYED, 102, "&Close");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    HWND frame = CreateWindowEx(
        0, "VtScreenTest", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, nullptr, bar, nullptr, nullptr);
    ASSERT_TRUE(frame);
    auto* mb = vtdisplay::widgetOf(frame)->findChild<QMenuBar*>();
    ASSERT_NE(mb, nullptr);
    QMenu* sub = mb->actions()[0]->menu();
    ASSERT_NE(sub, nullptr);
    emit sub->aboutToShow(); // the items are taken from the menu when it opens
    ASSERT_EQ(sub->actions().size(), 2);
    EXPECT_FALSE(sub->actions()[1]->isEnabled());
    sub->actions()[0]->trigger();
    pumpUntil([] { return !g_seen.empty(); });
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].hwnd, frame);
    EXPECT_EQ(LOWORD(g_seen[0].wParam), 101);
    EXPECT_EQ(HIWORD(g_seen[0].wParam), 0);
    DestroyWindow(frame);
}

std::vector<std::pair<UINT, int>> g_scrolls;

LRESULT CALLBACK scrollProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_VSCROLL || msg == WM_HSCROLL)
        g_scrolls.emplace_back(msg, LOWORD(wp));
    return DefWindowProc(h, msg, wp, lp);
}

// The scroll bars of a child away from the frame's origin: drawn in their
// place (nothing of them lands on the client areas) and answering clicks on
// their arrows there.
TEST_F(ScreenTest, ScrollBarsShowAndAnswerWhereTheyAre)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = scrollProc;
    wc.lpszClassName = "VtScreenScroll";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClass(&wc);
    HWND frame = CreateWindowEx(0, "VtScreenScroll", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300,
        nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowEx(0, "VtScreenScroll", "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 60, 50, 200,
        120, frame, nullptr, nullptr, nullptr);
    ASSERT_TRUE(frame && child);
    SCROLLINFO si {sizeof si, SIF_ALL, 0, 100, 20, 10, 0};
    SetScrollInfo(child, SB_VERT, &si, TRUE);
    SetScrollInfo(child, SB_HORZ, &si, TRUE);
    UpdateWindow(frame);
    UpdateWindow(child);
    pumpUntil([] { return false; });
    const QImage shot = vtdisplay::grabWindow(frame).convertToFormat(QImage::Format_RGB32);
    const QPoint frameAt = vtdisplay::clientOffsetIn(frame, frame);
    const QPoint childAt = vtdisplay::clientOffsetIn(frame, child);
    RECT rc {};
    GetClientRect(child, &rc);
    // Both client areas stay white: the frame's left of the child, the
    // child's own.
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 55; ++x)
            ASSERT_EQ(shot.pixel(frameAt + QPoint(x, y)) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
    for (int y = 0; y < rc.bottom; y += 3)
        for (int x = 0; x < rc.right; x += 3)
            ASSERT_EQ(shot.pixel(childAt + QPoint(x, y)) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
    // The vertical bar is not a plain strip: its arrows and thumb show.
    std::set<QRgb> colours;
    for (int y = 0; y < rc.bottom; ++y)
        colours.insert(shot.pixel(childAt + QPoint(rc.right + GetSystemMetrics(SM_CXVSCROLL) / 2, y)));
    EXPECT_GT(colours.size(), 2u);

    QWidget* w = vtdisplay::widgetOf(frame);
    g_scrolls.clear();
    const QPoint down = childAt + QPoint(rc.right + GetSystemMetrics(SM_CXVSCROLL) / 2, rc.bottom - 3);
    QMouseEvent press(
        QEvent::MouseButtonPress, down, w->mapToGlobal(down), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(
        QEvent::MouseButtonRelease, down, w->mapToGlobal(down), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
    pumpUntil([] { return !g_scrolls.empty(); });
    ASSERT_FALSE(g_scrolls.empty());
    EXPECT_EQ(g_scrolls.front(), std::make_pair(static_cast<UINT>(WM_VSCROLL), static_cast<int>(SB_LINEDOWN)));
    DestroyWindow(frame);
}

HWND g_dialog = nullptr;

INT_PTR CALLBACK editDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_INITDIALOG) {
        g_dialog = dlg;
        return TRUE;
    }
    if (msg == WM_COMMAND) {
        g_seen.push_back(MSG {dlg, msg, wp, lp, 0, {}});
        if (LOWORD(wp) == 1001 && HIWORD(wp) == EN_CHANGE) {
            char text[32] = "";
            GetDlgItemText(dlg, 1001, text, sizeof text);
            if (std::string(text) == "Hi")
                EndDialog(dlg, 42);
        }
        return TRUE;
    }
    return FALSE;
}

void typeThroughQt(QWidget* w, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
}

TEST_F(ScreenTest, ModalDialogGetsTextTypedThroughQtAsEnChange)
{
    HWND frame = CreateWindowEx(0, "VtScreenTest", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, nullptr,
        nullptr, nullptr, nullptr);
    static const VtDlgItem items[] = {
        {1001, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 10, 10, 100, 14},
        {IDCANCEL, "BUTTON", "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 10, 30, 50, 14},
    };
    static const VtDlgTemplate tmpl {nullptr, 0, "Edit test", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 10,
        10, 150, 60, items, 2, "MS Shell Dlg", 8};
    g_dialog = nullptr;
    // Typed from Qt's side while the dialog's own loop runs: the caller
    // stays blocked in DialogBox until the dialog ends itself.
    bool typed = false;
    QTimer::singleShot(0, [&typed] {
        QWidget* w = vtdisplay::widgetOf(g_dialog);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        typeThroughQt(w, Qt::Key_H, "H");
        typeThroughQt(w, Qt::Key_I, "i");
        typed = true;
    });
    const INT_PTR result = DialogBoxIndirectParam(nullptr, &tmpl, frame, editDialogProc, 0);
    EXPECT_TRUE(typed);
    EXPECT_EQ(result, 42);
    int changes = 0;
    for (const MSG& m : g_seen)
        if (LOWORD(m.wParam) == 1001 && HIWORD(m.wParam) == EN_CHANGE)
            ++changes;
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(vtdisplay::widgetOf(g_dialog), nullptr); // gone from the screen
    DestroyWindow(frame);
}

TEST_F(ScreenTest, MouseClickOnTheScreenReachesTheChildUnderIt)
{
    HWND frame = CreateWindowEx(0, "VtScreenTest", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, nullptr,
        nullptr, nullptr, nullptr);
    HWND button = CreateWindowEx(0, "BUTTON", "Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 50, 40, 80, 24, frame,
        reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_TRUE(frame && button);
    QWidget* w = vtdisplay::widgetOf(frame);
    const QPoint at = vtdisplay::clientOffsetIn(frame, button) + QPoint(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(
        QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    pumpUntil([] { return false; });
    QCoreApplication::sendEvent(w, &release);
    pumpUntil([] { return !g_seen.empty(); });
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(LOWORD(g_seen[0].wParam), 7);
    EXPECT_EQ(HIWORD(g_seen[0].wParam), BN_CLICKED);
    DestroyWindow(frame);
}

} // namespace

namespace {

// The Save As dialog at the size it opens with: every detail column (name,
// size, type, date) shows its texts whole once the folder has been read.
// The Qt window that shows the top-level window titled `title`.
QWindow* shownWindowTitled(const char* title)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == title && w->windowHandle())
            return w->windowHandle();
    return nullptr;
}

// An owned window stays above its owner, and above its owner's owner when
// the owner hides (a dialog that hides while its sub-dialog is open): the
// window manager is told the nearest owner that is shown, and the owner
// again once it shows.
TEST_F(ScreenTest, AnOwnedWindowStaysAboveTheNearestOwnerShown)
{
    HWND frame = CreateWindowEx(0, "VtScreenTest", "OwnerFrame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300,
        nullptr, nullptr, nullptr, nullptr);
    HWND dialog = CreateWindowEx(0, "VtScreenTest", "OwnedDialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 60, 60, 200, 150,
        frame, nullptr, nullptr, nullptr);
    HWND sub = CreateWindowEx(0, "VtScreenTest", "OwnedSub", WS_POPUP | WS_CAPTION | WS_VISIBLE, 90, 90, 120, 80,
        dialog, nullptr, nullptr, nullptr);
    pumpUntil([] { return shownWindowTitled("OwnedSub") != nullptr; });
    QWindow* frameWindow = shownWindowTitled("OwnerFrame");
    QWindow* dialogWindow = shownWindowTitled("OwnedDialog");
    QWindow* subWindow = shownWindowTitled("OwnedSub");
    ASSERT_NE(frameWindow, nullptr);
    ASSERT_NE(dialogWindow, nullptr);
    ASSERT_NE(subWindow, nullptr);
    EXPECT_EQ(dialogWindow->transientParent(), frameWindow);
    EXPECT_EQ(subWindow->transientParent(), dialogWindow);

    ShowWindow(dialog, SW_HIDE);
    pumpUntil([] { return false; });
    EXPECT_EQ(subWindow->transientParent(), frameWindow) << "the sub-dialog falls behind the frame";
    EXPECT_TRUE(subWindow->isVisible());

    ShowWindow(dialog, SW_SHOW);
    pumpUntil([] { return false; });
    EXPECT_EQ(subWindow->transientParent(), dialogWindow);
    DestroyWindow(sub);
    DestroyWindow(dialog);
    DestroyWindow(frame);
}

TEST(FileDialogOnScreen, TheDetailColumnsShowTheirTextsWhole)
{
    ASSERT_TRUE(vtdisplay::installScreenBackend());
    char folder[] = "/tmp/vtfiledlg-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    for (const char* name : {"/a rather long image file name.tif", "/b.tif", "/c.txt"})
        if (FILE* f = std::fopen((std::string(folder) + name).c_str(), "w")) {
            std::fputs("0123456789", f);
            std::fclose(f);
        }
    HWND frame = CreateWindowEx(0, "VtScreenTest", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, nullptr,
        nullptr, nullptr, nullptr);
    std::vector<std::pair<int, int>> clipped; // column, width short of its texts
    int rows = 0, attempts = 0;
    std::function<void()> look = [&] {
        QFileDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                dialog = d;
        auto* details = dialog ? dialog->findChild<QTreeView*>() : nullptr;
        rows = details && details->model() ? details->model()->rowCount(details->rootIndex()) : 0;
        if (rows < 3 && ++attempts < 100) {
            QTimer::singleShot(50, look);
            return;
        }
        // One more round: the columns are sized when the folder was read.
        QCoreApplication::processEvents();
        if (details) {
            // Each shown text needs its width in the view's font (the name
            // also its icon).
            const QFontMetrics metrics(details->font());
            for (int column = 0; column < details->header()->count(); ++column) {
                if (details->isColumnHidden(column))
                    continue;
                int needed = 0;
                for (int row = 0; row < rows; ++row) {
                    const QModelIndex at = details->model()->index(row, column, details->rootIndex());
                    needed = std::max(needed,
                        metrics.horizontalAdvance(at.data().toString())
                            + (column == 0 ? details->iconSize().width() : 0));
                }
                if (details->columnWidth(column) < needed)
                    clipped.emplace_back(column, needed - details->columnWidth(column));
            }
        }
        if (dialog)
            dialog->reject();
        // A message after the answer wakes the dialog's loop.
        PostMessage(frame, WM_NULL, 0, 0);
    };
    QTimer::singleShot(100, look);
    char file[MAX_PATH] = "b.tif";
    OPENFILENAME ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = frame;
    ofn.lpstrFilter = "All files\0*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder;
    ofn.lpstrTitle = "Save As";
    EXPECT_FALSE(GetSaveFileName(&ofn));
    EXPECT_EQ(rows, 3);
    for (const auto& [column, short_] : clipped)
        ADD_FAILURE() << "column " << column << " is " << short_ << " pixels short of its texts";
    DestroyWindow(frame);
    std::system((std::string("rm -rf '") + folder + "'").c_str());
}

} // namespace

namespace {

// The colour dialog on the screen: modal over its owner, starting at the
// caller's colour with the caller's custom colours; OK brings back the
// colour picked and the custom colours as the user left them, Cancel
// leaves the record alone.
TEST(ColourDialogOnScreen, StartsAtTheCallersColoursAndBringsBackTheChoiceOnlyOnOk)
{
    ASSERT_TRUE(vtdisplay::installScreenBackend());
    WNDCLASS wc {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "VtColourOwner";
    RegisterClass(&wc);
    HWND frame = CreateWindowEx(0, "VtColourOwner", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300,
        nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        std::array<COLORREF, 16> custom {};
        for (size_t i = 0; i < custom.size(); ++i)
            custom[i] = RGB(i * 10, 255 - i * 10, 100);
        CHOOSECOLOR cc {};
        cc.lStructSize = sizeof cc;
        cc.hwndOwner = frame;
        cc.rgbResult = RGB(200, 40, 60);
        cc.lpCustColors = custom.data();
        cc.Flags = CC_RGBINIT | CC_FULLOPEN;
        QColor started, customShown;
        bool modal = false, overOwner = false;
        std::function<void()> answer = [&] {
            QColorDialog* dialog = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QColorDialog*>(w); d && d->isVisible())
                    dialog = d;
            if (!dialog) {
                QTimer::singleShot(20, answer);
                return;
            }
            started = dialog->currentColor();
            customShown = QColorDialog::customColor(7);
            modal = dialog->isModal();
            overOwner = dialog->parentWidget() == vtdisplay::widgetOf(frame);
            if (ok) {
                dialog->setCurrentColor(QColor(12, 34, 56));
                QColorDialog::setCustomColor(2, QColor(12, 34, 56));
                dialog->accept();
            } else {
                dialog->reject();
            }
            PostMessage(frame, WM_NULL, 0, 0);
        };
        QTimer::singleShot(50, answer);
        EXPECT_EQ(ChooseColor(&cc), ok ? TRUE : FALSE);
        EXPECT_EQ(started, QColor(200, 40, 60));
        EXPECT_EQ(customShown, QColor(70, 185, 100));
        EXPECT_TRUE(modal);
        EXPECT_TRUE(overOwner);
        EXPECT_EQ(cc.rgbResult, ok ? RGB(12, 34, 56) : RGB(200, 40, 60));
        EXPECT_EQ(custom[2], ok ? RGB(12, 34, 56) : RGB(20, 235, 100));
        EXPECT_EQ(custom[7], RGB(70, 185, 100));
    }
    DestroyWindow(frame);
}

} // namespace
