// The tab control on the screen (Qt's offscreen platform), in a dialog laid
// out as a property sheet with three pages: the tabs are drawn by the
// style where the control lays them out, with their captions, the selected
// one unlike the others, over a framed pane; a click on a tab as the user
// makes it selects that tab and tells the dialog.  The picture is kept as
// display-screens/tabs-screen.png beside the test binary for a person to
// look at.
#include "screen_shots.h"
#include "vtdisplay/display.h"
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tab_screen_test {

constexpr int kTabs = 300;
std::vector<UINT> g_notes;

INT_PTR CALLBACK sheetProc(HWND, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_NOTIFY) {
        const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
        if (nm->idFrom == static_cast<UINT_PTR>(kTabs))
            g_notes.push_back(nm->code);
        return FALSE;
    }
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// A tab's place in the picture, and what it looks like there.
struct TabLook {
    QRect rect;
    int darkPixels = 0; // of its caption
    double meanGrey = 0;
};

TabLook lookOf(const QImage& shot, HWND dialog, HWND tabs, int index)
{
    RECT ir {};
    SendMessage(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ir));
    TabLook look;
    look.rect = QRect(vtdisplay::clientOffsetIn(dialog, tabs) + QPoint(ir.left, ir.top),
        QSize(ir.right - ir.left, ir.bottom - ir.top));
    double sum = 0;
    int n = 0;
    // Inside the tab's outline: its face and caption.
    for (int y = look.rect.top() + 3; y < look.rect.bottom() - 2; ++y)
        for (int x = look.rect.left() + 3; x < look.rect.right() - 2; ++x) {
            const int g = qGray(shot.pixel(x, y));
            look.darkPixels += g < 110;
            sum += g;
            ++n;
        }
    look.meanGrey = n ? sum / n : 0;
    return look;
}

TEST(TabsOnScreen, ASheetShowsItsPagesAsTabsAndAClickSelectsOne)
{
    ASSERT_TRUE(vtdisplay::installScreenBackend());
    const VtDlgItem items[] = {
        {kTabs, WC_TABCONTROL, "", WS_VISIBLE | WS_TABSTOP | TCS_MULTILINE, 0, 4, 4, 212, 112},
        {401, "STATIC", "Line width:", WS_VISIBLE, 0, 14, 34, 50, 10},
        {402, "EDIT", "3", WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0, 66, 32, 40, 12},
        {403, "BUTTON", "Draw with arrows", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 14, 52, 100, 12},
        {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 58, 122, 50, 14},
        {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP, 0, 112, 122, 50, 14},
        {0xE146, "BUTTON", "&Apply", WS_VISIBLE | WS_DISABLED | WS_TABSTOP, 0, 166, 122, 50, 14},
    };
    const VtDlgTemplate tmpl {nullptr, 0, "Line properties", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 40, 40,
        220, 140, items, static_cast<int>(sizeof items / sizeof items[0]), nullptr, 0};
    HWND dialog = CreateDialogIndirect(nullptr, &tmpl, nullptr, sheetProc);
    ASSERT_TRUE(dialog);
    HWND tabs = GetDlgItem(dialog, kTabs);
    ASSERT_TRUE(tabs);
    const char* captions[] = {"Colour", "Line", "Font"};
    for (int i = 0; i < 3; ++i) {
        TCITEM item {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(captions[i]);
        ASSERT_EQ(TabCtrl_InsertItem(tabs, i, &item), i);
    }
    TabCtrl_SetCurSel(tabs, 1);
    // The page's controls above the tab control, as a sheet puts its pages.
    for (int id : {403, 402, 401})
        SetWindowPos(GetDlgItem(dialog, id), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    UpdateWindow(dialog);
    screen_shots::pump();

    QImage shot = vtdisplay::grabWindow(dialog).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    std::vector<TabLook> looks;
    for (int i = 0; i < 3; ++i)
        looks.push_back(lookOf(shot, dialog, tabs, i));
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(looks[static_cast<size_t>(i)].darkPixels, 8) << "tab " << i << " shows its caption";
        if (i > 0) {
            EXPECT_EQ(looks[static_cast<size_t>(i)].rect.left(), looks[static_cast<size_t>(i - 1)].rect.right() + 1);
        }
    }
    EXPECT_NE(looks[1].meanGrey, looks[0].meanGrey) << "the selected tab looks unlike the others";
    EXPECT_NEAR(looks[0].meanGrey, looks[2].meanGrey, 12.0) << "unselected tabs look alike";

    // The pane is framed: along its left side the picture is not the
    // dialog's background.
    RECT display {};
    GetClientRect(tabs, &display);
    TabCtrl_AdjustRect(tabs, FALSE, &display);
    const QPoint at = vtdisplay::clientOffsetIn(dialog, tabs);
    const QRgb background = shot.pixel(at + QPoint(display.right + 1, display.bottom - 10));
    bool framed = false;
    for (int x = 0; x < 4; ++x)
        framed = framed || shot.pixel(at + QPoint(x, (display.top + display.bottom) / 2)) != background;
    EXPECT_TRUE(framed);

    const std::string kept = screen_shots::folder() + "/tabs-screen.png";
    EXPECT_TRUE(shot.save(QString::fromStdString(kept)));
    std::printf("screenshot: %s\n", kept.c_str());

    // The user clicks the third tab.
    {
        QWidget* top = vtdisplay::widgetOf(dialog);
        ASSERT_TRUE(top);
        const QPoint where = looks[2].rect.center();
        QMouseEvent press(
            QEvent::MouseButtonPress, where, top->mapToGlobal(where), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(
            QEvent::MouseButtonRelease, where, top->mapToGlobal(where), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        g_notes.clear();
        QCoreApplication::sendEvent(top, &press);
        screen_shots::pump();
        QCoreApplication::sendEvent(top, &release);
        screen_shots::pump();
    }
    EXPECT_EQ(TabCtrl_GetCurSel(tabs), 2);
    EXPECT_EQ(g_notes, (std::vector<UINT> {TCN_SELCHANGING, TCN_SELCHANGE}));
    QImage after = vtdisplay::grabWindow(dialog).convertToFormat(QImage::Format_RGB32);
    const TabLook third = lookOf(after, dialog, tabs, 2);
    EXPECT_NEAR(third.meanGrey, looks[1].meanGrey, 12.0) << "the third tab is drawn selected now";
    DestroyWindow(dialog);
}

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST(TabsOnScreen, ATabControlInAFontOfTheDefaultHeightIsPaintedOnceAndNotOverAndOver)
{
    ASSERT_TRUE(vtdisplay::installScreenBackend());
    const VtDlgItem items[] = {
        {kTabs, WC_TABCONTROL, "", WS_VISIBLE | WS_TABSTOP, 0, 4, 4, 212, 112},
    };
    const VtDlgTemplate tmpl {
        nullptr, 0, "Tabs", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 40, 40, 220, 120, items, 1, nullptr, 0};
    HWND dialog = CreateDialogIndirect(nullptr, &tmpl, nullptr, sheetProc);
    ASSERT_TRUE(dialog);
    HWND tabs = GetDlgItem(dialog, kTabs);
    // Height 0: the device's default size, which the control works out from
    // the screen's resolution while it is painted.
    LOGFONT lf {};
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "MS PGothic");
    HFONT font = CreateFontIndirect(&lf);
    ASSERT_TRUE(font);
    SendMessage(tabs, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    TCITEM item {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>("Profile");
    ASSERT_EQ(TabCtrl_InsertItem(tabs, 0, &item), 0);
    UpdateWindow(dialog);
    screen_shots::pump();
    QWidget* top = vtdisplay::widgetOf(dialog);
    ASSERT_TRUE(top);
    PaintCounter counter;
    top->installEventFilter(&counter);
    InvalidateRect(tabs, nullptr, FALSE);
    screen_shots::pump(20, std::chrono::milliseconds(10));
    top->removeEventFilter(&counter);
    EXPECT_GE(counter.paints, 1) << "the control asked to be painted is painted";
    EXPECT_LE(counter.paints, 2) << "painting it does not ask for it to be painted again";
    DestroyWindow(dialog);
    DeleteObject(font);
}

} // namespace tab_screen_test
