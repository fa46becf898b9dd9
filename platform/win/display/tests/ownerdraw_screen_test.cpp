// Owner-drawn combo boxes and the up-down control on the screen (Qt's
// offscreen platform): the field and the dropped list show what the parent
// drew, and the spin sits beside its edit with the style's arrows.  The
// picture of them is kept as display-screens/ownerdraw-screen.png beside
// the test binary for a person to look at.
#include "vtdisplay/display.h"
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ownerdraw_screen_test {

std::vector<DRAWITEMSTRUCT> g_drawn;

// The colour of an item by its index and selection, so that a pixel tells
// which item is shown where and how.
QRgb itemColour(UINT itemId, UINT state)
{
    const int base = itemId == static_cast<UINT>(-1) ? 250 : 40 + 50 * static_cast<int>(itemId % 4);
    return qRgb(base, (state & ODS_SELECTED) ? 200 : 30, 90);
}

LRESULT CALLBACK frameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DRAWITEM) {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        g_drawn.push_back(*d);
        const QRgb c = itemColour(d->itemID, d->itemState);
        HBRUSH b = CreateSolidBrush(RGB(qRed(c), qGreen(c), qBlue(c)));
        FillRect(d->hDC, &d->rcItem, b);
        DeleteObject(b);
        // A line through the item, as a line-style list draws its entries.
        RECT line = d->rcItem;
        line.top = (line.top + line.bottom) / 2;
        line.bottom = line.top + 2;
        line.left += 4;
        line.right -= 4;
        FillRect(d->hDC, &line, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return TRUE;
    }
    if (msg == WM_MEASUREITEM) {
        reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 18;
        return TRUE;
    }
    return DefWindowProc(h, msg, wp, lp);
}

// Where the picture is kept for people to look at: VT_SCREENSHOT_DIR, else
// display-screens beside the test binary.
std::string pictureFolder()
{
    if (const char* dir = std::getenv("VT_SCREENSHOT_DIR"))
        return dir;
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string("./x");
    const std::string folder = path.substr(0, path.rfind('/')) + "/display-screens";
    mkdir(folder.c_str(), 0755);
    return folder;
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

// Presses the mouse on the combo box's field as the user does and hands
// the dropped list to `look` while it is up (the screen's modal loop runs),
// then closes it; gives up after a few seconds so that a list that never
// comes cannot hold the test.  Whether a list came up.
template<class F> bool lookAtDroppedList(HWND frame, HWND combo, F look)
{
    bool seen = false;
    QTimer finder;
    int tries = 0;
    QObject::connect(&finder, &QTimer::timeout, [&] {
        QWidget* popup = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && (top->windowFlags() & Qt::Popup) == Qt::Popup)
                popup = top;
        if (!popup) {
            if (++tries > 100)
                finder.stop();
            return;
        }
        finder.stop();
        QCoreApplication::processEvents(); // let it paint its rows
        look(*popup);
        seen = true;
        popup->close();
    });
    finder.start(30);
    QWidget* w = vtdisplay::widgetOf(frame);
    const QPoint at = vtdisplay::clientOffsetIn(frame, combo) + QPoint(20, 8);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    pumpUntil([&] { return seen || !finder.isActive(); });
    return seen;
}

TEST(OwnerDrawOnScreen, FieldAndDroppedListShowTheParentsDrawingAndTheSpinSitsBesideItsEdit)
{
    ASSERT_TRUE(vtdisplay::installScreenBackend());
    WNDCLASS wc {};
    wc.lpfnWndProc = frameProc;
    wc.lpszClassName = "VtOwnerDrawScreenTest";
    RegisterClass(&wc);
    HWND frame = CreateWindowEx(0, "VtOwnerDrawScreenTest", "Line", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 320, 240,
        nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(frame);
    // Created with the height of field and list: four entries show.
    const int edge = GetSystemMetrics(SM_CYEDGE);
    HWND combo = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 20,
        20, 140, 18 + 2 * edge + 4 * 18 + 2 * edge, frame, reinterpret_cast<HMENU>(1021), nullptr, nullptr);
    ASSERT_TRUE(combo);
    for (LPARAM style = 0; style < 4; ++style)
        SendMessage(combo, CB_ADDSTRING, 0, style);
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    HWND edit = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 200, 20, 60, 22, frame,
        reinterpret_cast<HMENU>(1022), nullptr, nullptr);
    HWND spin = CreateWindowEx(0, UPDOWN_CLASS, "", WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0, 16,
        10, frame, reinterpret_cast<HMENU>(1023), nullptr, nullptr);
    HWND list = CreateWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, 200, 80, 90, 4 * 18, frame,
        reinterpret_cast<HMENU>(1024), nullptr, nullptr);
    ASSERT_TRUE(edit && spin && list);
    for (LPARAM style = 0; style < 4; ++style)
        SendMessage(list, LB_ADDSTRING, 0, style);
    SendMessage(list, LB_SETCURSEL, 2, 0);
    SendMessage(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    SendMessage(spin, UDM_SETRANGE32, 1, 99);
    SendMessage(spin, UDM_SETPOS32, 0, 5);
    UpdateWindow(frame);
    UpdateWindow(combo);
    UpdateWindow(list);
    pumpUntil([] { return false; });

    QImage shot = vtdisplay::grabWindow(frame).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    // The field shows entry 1 as the parent drew it, inside the frame and
    // left of the drop button.
    const QPoint field = vtdisplay::clientOffsetIn(frame, combo);
    RECT cr;
    GetClientRect(combo, &cr);
    const int button = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(shot.pixel(field + QPoint(5, 4)) & 0xFFFFFF, itemColour(1, 0) & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(field + QPoint(cr.right - button - 4, cr.bottom - 4)) & 0xFFFFFF, itemColour(1, 0) & 0xFFFFFF);
    EXPECT_NE(shot.pixel(field + QPoint(cr.right - button / 2, cr.bottom / 2)) & 0xFFFFFF,
        itemColour(1, 0) & 0xFFFFFF); // the button is the style's

    // The spin took the right end of the edit and is drawn by the style.
    RECT er, sr;
    GetWindowRect(edit, &er);
    GetWindowRect(spin, &sr);
    EXPECT_EQ(sr.left, er.right);
    EXPECT_EQ(sr.bottom - sr.top, 22);
    const QPoint spinAt = vtdisplay::clientOffsetIn(frame, spin);
    std::set<QRgb> spinColours;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 16; ++x)
            spinColours.insert(shot.pixel(spinAt + QPoint(x, y)));
    EXPECT_GE(spinColours.size(), 3u); // bevels and arrows, not a plain field

    // The owner-drawn list box shows its rows as the parent drew them.
    const QPoint listAt = vtdisplay::clientOffsetIn(frame, list);
    for (UINT i = 0; i < 4; ++i)
        EXPECT_EQ(shot.pixel(listAt + QPoint(2, static_cast<int>(i) * 18 + 3)) & 0xFFFFFF,
            itemColour(i, i == 2 ? ODS_SELECTED : 0) & 0xFFFFFF)
            << "row " << i;

    // A click on the spin's upper arrow, as the user makes it, steps the
    // width shown in the edit.
    {
        QWidget* top = vtdisplay::widgetOf(frame);
        const QPoint up = spinAt + QPoint(8, 4);
        QMouseEvent press(
            QEvent::MouseButtonPress, up, top->mapToGlobal(up), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(
            QEvent::MouseButtonRelease, up, top->mapToGlobal(up), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(top, &press);
        pumpUntil([] { return false; });
        QCoreApplication::sendEvent(top, &release);
        pumpUntil([] { return false; });
        char shown[16] = {};
        GetWindowText(edit, shown, sizeof shown);
        EXPECT_STREQ(shown, "6");
        EXPECT_EQ(SendMessage(spin, UDM_GETPOS, 0, 0), 6);
        EXPECT_EQ(SendMessage(spin, UDM_VTGETPRESSED, 0, 0), 0);
    }

    // The user opens the list: every entry as its parent draws it, the
    // selected one highlighted.
    QImage dropped;
    QPoint droppedAt;
    g_drawn.clear();
    const bool up = lookAtDroppedList(frame, combo, [&](QWidget& popup) {
        dropped = popup.grab().toImage().convertToFormat(QImage::Format_RGB32);
        droppedAt = popup.pos() - vtdisplay::widgetOf(frame)->mapToGlobal(QPoint(0, 0));
    });
    ASSERT_TRUE(up);
    ASSERT_FALSE(dropped.isNull()) << "no dropped list came up";
    std::set<UINT> entries;
    for (const DRAWITEMSTRUCT& d : g_drawn)
        if (!(d.itemState & ODS_COMBOBOXEDIT))
            entries.insert(d.itemID);
    EXPECT_EQ(entries, (std::set<UINT> {0, 1, 2, 3}));
    int rowsSeen = 0;
    for (UINT i = 0; i < 4; ++i) {
        const QRgb want = itemColour(i, i == 1 ? ODS_SELECTED : 0) & 0xFFFFFF;
        for (int y = 0; y < dropped.height(); ++y)
            if ((dropped.pixel(6, y) & 0xFFFFFF) == want) {
                ++rowsSeen;
                break;
            }
    }
    EXPECT_EQ(rowsSeen, 4);
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1); // closed without a choice

    // The picture: the window with its list open.
    QImage picture(shot.width(), std::max(shot.height(), droppedAt.y() + dropped.height()), QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        p.drawImage(0, 0, shot);
        p.drawImage(droppedAt, dropped);
    }
    const std::string kept = pictureFolder() + "/ownerdraw-screen.png";
    EXPECT_TRUE(picture.save(QString::fromStdString(kept)));
    std::printf("screenshot: %s\n", kept.c_str());
    DestroyWindow(frame);
}

// A plain drop-down list whose entries mix half-width katakana with kanji
// (another font, taller rows than the first entry's): the dropped list is as
// high as all its entries and needs no scroll bar, so that a click on the
// last entry chooses it instead of scrolling the list.
TEST(OwnerDrawOnScreen, ADroppedListOfMixedScriptsShowsEveryEntryWithoutScrolling)
{
    ASSERT_TRUE(vtdisplay::installScreenBackend());
    WNDCLASS wc {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "VtMixedDropListTest";
    RegisterClass(&wc);
    HWND frame = CreateWindowEx(0, "VtMixedDropListTest", "Sources", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 320, 240,
        nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(frame);
    HWND combo = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 20, 20, 180, 200, frame,
        reinterpret_cast<HMENU>(1031), nullptr, nullptr);
    ASSERT_TRUE(combo);
    const char* const entries[] = {"ｶｳﾝﾄ/ｻｲｽﾞ", "画像情報", "ﾕｰｻﾞ定義測定項目"};
    for (const char* e : entries)
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    UpdateWindow(frame);
    pumpUntil([] { return false; });

    int rows = -1, scrollRange = -1;
    ASSERT_TRUE(lookAtDroppedList(frame, combo, [&](QWidget& popup) {
        if (auto* list = qobject_cast<QListWidget*>(&popup)) {
            rows = list->count();
            scrollRange = list->verticalScrollBar()->maximum();
        }
    })) << "no dropped list came up";
    ASSERT_EQ(rows, 3);
    EXPECT_EQ(scrollRange, 0) << "the list scrolls: an entry is hidden";
    DestroyWindow(frame);
}

} // namespace ownerdraw_screen_test
