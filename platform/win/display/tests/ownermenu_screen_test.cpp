// Owner-drawn menu items on the screen (Qt's offscreen platform): a tracked
// pop-up asks its owner for each owner-drawn item's size and picture and
// shows that picture across the pop-up's width, selected under the pointer
// and the arrow keys; a click on an item answers its command.
#include "vtdisplay/display.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace ownermenu_screen_test {

// The item each command stands for: its measured size, whether it is
// owner-drawn, and its menu state.
struct Item {
    UINT id;
    UINT state; // MF_CHECKED, MF_GRAYED
    int width, height;
};
constexpr Item kItems[] = {
    {101, 0, 90, 20},
    {102, MF_CHECKED, 140, 26},
    {103, MF_GRAYED, 70, 18},
    {104, 0, 110, 22},
};

// An owner-drawn separator: the pop-up's width, 6 high, this colour.
constexpr ULONG_PTR kSeparatorData = 990;
constexpr COLORREF kSeparatorColour = RGB(1, 2, 3);

std::vector<DRAWITEMSTRUCT> g_drawn;
std::vector<MEASUREITEMSTRUCT> g_measured;

// A colour per item and state, so that a pixel tells which item is shown
// and how: red from the item, green from selection, blue from the state.
COLORREF itemColour(UINT id, UINT state)
{
    const int red = 40 + 40 * static_cast<int>(id - 100);
    const int green = (state & ODS_SELECTED) ? 210 : 20;
    const int blue = 60 + ((state & ODS_CHECKED) ? 100 : 0) + ((state & ODS_GRAYED) ? 50 : 0);
    return RGB(red, green, blue);
}

QRgb qColour(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF;
}

LRESULT CALLBACK ownerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_MEASUREITEM) {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        g_measured.push_back(*m);
        for (const Item& it : kItems)
            if (m->CtlType == ODT_MENU && m->itemData == it.id * 10) {
                m->itemWidth = static_cast<UINT>(it.width);
                m->itemHeight = static_cast<UINT>(it.height);
            }
        if (m->itemData == kSeparatorData) { // the pop-up's width
            m->itemWidth = 0;
            m->itemHeight = 6;
        }
        return TRUE;
    }
    if (msg == WM_DRAWITEM) {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        if (d->itemData == kSeparatorData) {
            HBRUSH b = CreateSolidBrush(kSeparatorColour);
            FillRect(d->hDC, &d->rcItem, b);
            DeleteObject(b);
            return TRUE;
        }
        g_drawn.push_back(*d);
        HBRUSH b = CreateSolidBrush(itemColour(d->itemID, d->itemState));
        FillRect(d->hDC, &d->rcItem, b);
        DeleteObject(b);
        // A black mark 2 pixels from the right end: the item is drawn whole.
        RECT mark {d->rcItem.right - 3, d->rcItem.top + 2, d->rcItem.right - 2, d->rcItem.bottom - 2};
        FillRect(d->hDC, &mark, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return TRUE;
    }
    return DefWindowProc(h, msg, wp, lp);
}

QMenu* shownMenu()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
            return menu;
    return nullptr;
}

void pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
    pump();
}

QRgb pixelAt(QMenu* menu, QPoint at)
{
    return menu->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(at) & 0xFFFFFF;
}

// Tracks `menu` for `owner` and runs `steps` on the Qt pop-up once it is
// up (inside the pop-up's own loop); false in `shown` when none came up
// within a few seconds.  A pop-up the steps leave open is closed.
UINT trackWith(HMENU menu, HWND owner, const std::function<void(QMenu*)>& steps, bool& shown)
{
    shown = false;
    QTimer finder;
    int tries = 0;
    QObject::connect(&finder, &QTimer::timeout, [&] {
        QMenu* qm = shownMenu();
        if (!qm) {
            if (++tries > 200)
                finder.stop();
            return;
        }
        finder.stop();
        shown = true;
        pump();
        steps(qm);
        if (qm->isVisible()) {
            ADD_FAILURE() << "the pop-up stayed open";
            qm->close();
        }
    });
    finder.start(20);
    return TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN, 40, 40, 0, owner, nullptr);
}

QImage pictureOf(QMenu* qm)
{
    return qm->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect entryOf(QMenu* qm, UINT id)
{
    for (QAction* a : qm->actions())
        if (!a->isSeparator() && a->property("vtMenuId").isValid() && a->property("vtMenuId").toUInt() == id)
            return qm->actionGeometry(a);
    return {};
}

TEST(OwnerDrawnMenuOnScreen, ShowsTheOwnersPicturesFullWidthFollowsPointerAndKeysAndAnswersTheClickedCommand)
{
    ASSERT_TRUE(vtdisplay::installScreenBackend());
    WNDCLASS wc {};
    wc.lpfnWndProc = ownerProc;
    wc.lpszClassName = "VtOwnerMenuScreenTest";
    RegisterClass(&wc);
    HWND owner = CreateWindowEx(0, "VtOwnerMenuScreenTest", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
        nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner);
    HMENU menu = CreatePopupMenu();
    for (const Item& it : kItems) {
        if (it.id == 104)
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(menu, MF_OWNERDRAW | it.state, it.id, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(it.id * 10)));
    }
    AppendMenu(menu, MF_SEPARATOR | MF_OWNERDRAW, 0, reinterpret_cast<LPCSTR>(kSeparatorData));
    AppendMenu(menu, MF_STRING, 105, "Plain text");

    std::map<UINT, QRect> entries; // by command
    QImage first, afterHover, afterKey;
    bool shown = false;
    const UINT chosen = trackWith(
        menu, owner,
        [&](QMenu* qm) {
            for (UINT id = 101; id <= 105; ++id)
                entries[id] = entryOf(qm, id);
            first = pictureOf(qm);
            // The pointer over item 101, then the arrow key down to 102.
            sendMouse(qm, QEvent::MouseMove, entries[101].center(), Qt::NoButton);
            afterHover = pictureOf(qm);
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(qm, &down);
            pump();
            afterKey = pictureOf(qm);
            // A click on item 104 chooses it.
            const QPoint on104 = entries[104].center();
            sendMouse(qm, QEvent::MouseMove, on104, Qt::NoButton);
            sendMouse(qm, QEvent::MouseButtonPress, on104, Qt::LeftButton);
            sendMouse(qm, QEvent::MouseButtonRelease, on104, Qt::NoButton);
        },
        shown);
    ASSERT_TRUE(shown) << "no pop-up came up";
    EXPECT_EQ(chosen, 104u);

    // Each owner-drawn item was measured with its own data as a menu item.
    std::set<ULONG_PTR> measured;
    for (const MEASUREITEMSTRUCT& m : g_measured) {
        EXPECT_EQ(m.CtlType, static_cast<UINT>(ODT_MENU));
        measured.insert(m.itemData);
    }
    EXPECT_EQ(measured, (std::set<ULONG_PTR> {1010, 1020, 1030, 1040, kSeparatorData}));
    // Drawn as menu items of this menu, with their command, data and state.
    std::set<UINT> states102;
    for (const DRAWITEMSTRUCT& d : g_drawn) {
        EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_MENU));
        EXPECT_EQ(reinterpret_cast<HMENU>(d.hwndItem), menu);
        EXPECT_EQ(d.itemData, d.itemID * 10);
        EXPECT_EQ(d.rcItem.left, 0);
        EXPECT_EQ(d.rcItem.top, 0);
        if (d.itemID == 103) {
            EXPECT_EQ(d.itemState & (ODS_GRAYED | ODS_DISABLED), static_cast<UINT>(ODS_GRAYED | ODS_DISABLED));
        }
        if (d.itemID == 102)
            states102.insert(d.itemState);
    }
    EXPECT_TRUE(states102.count(ODS_CHECKED)) << "102 not drawn checked";
    EXPECT_TRUE(states102.count(ODS_CHECKED | ODS_SELECTED)) << "102 not drawn checked and selected";

    // The owner's pictures, as high as measured and all as wide as the
    // widest entry, each in its state; the plain item keeps its text row.
    ASSERT_FALSE(first.isNull());
    // The widest measured item (140) and the room of a check mark less one
    // pixel, as the system widens measured menu items.
    const int width = entries[101].width();
    EXPECT_GE(width, 140 + GetSystemMetrics(SM_CXMENUCHECK) - 1);
    EXPECT_FALSE(entries[105].isEmpty());
    for (const Item& it : kItems) {
        const QRect r = entries[it.id];
        EXPECT_EQ(r.height(), it.height) << it.id;
        EXPECT_EQ(r.width(), width) << it.id;
        const UINT state = (it.state & MF_CHECKED ? ODS_CHECKED : 0) | (it.state & MF_GRAYED ? ODS_GRAYED : 0);
        const QRgb want = qColour(itemColour(it.id, state));
        EXPECT_EQ(first.pixel(r.topLeft() + QPoint(4, 1)) & 0xFFFFFF, want) << it.id;
        EXPECT_EQ(first.pixel(r.right() - 5, r.center().y()) & 0xFFFFFF, want) << it.id;
        EXPECT_EQ(first.pixel(r.right() - 2, r.center().y()) & 0xFFFFFF, 0u) << it.id << ": cut short";
    }
    // The owner's separator between 104 and the text item, across the
    // pop-up.
    const int separatorY = entries[104].bottom() + 3;
    EXPECT_EQ(entries[105].top() - entries[104].bottom() - 1, 6);
    EXPECT_EQ(first.pixel(entries[104].left() + 1, separatorY) & 0xFFFFFF, qColour(kSeparatorColour));
    EXPECT_EQ(first.pixel(entries[104].right() - 1, separatorY) & 0xFFFFFF, qColour(kSeparatorColour));
    // The pointer selects 101; the key moves the selection to 102.
    const QPoint in101 = entries[101].topLeft() + QPoint(4, 1);
    const QPoint in102 = entries[102].topLeft() + QPoint(4, 1);
    EXPECT_EQ(afterHover.pixel(in101) & 0xFFFFFF, qColour(itemColour(101, ODS_SELECTED)));
    EXPECT_EQ(afterHover.pixel(in102) & 0xFFFFFF, qColour(itemColour(102, ODS_CHECKED)));
    EXPECT_EQ(afterKey.pixel(in101) & 0xFFFFFF, qColour(itemColour(101, 0)));
    EXPECT_EQ(afterKey.pixel(in102) & 0xFFFFFF, qColour(itemColour(102, ODS_CHECKED | ODS_SELECTED)));

    // A click on the grey item chooses nothing; from 101 the arrow key
    // and Return choose 102; the arrow keys pass over the separator to the
    // text item.
    const UINT byKey = trackWith(
        menu, owner,
        [&](QMenu* qm) {
            const QPoint grey = entryOf(qm, 103).center();
            sendMouse(qm, QEvent::MouseMove, grey, Qt::NoButton);
            sendMouse(qm, QEvent::MouseButtonPress, grey, Qt::LeftButton);
            sendMouse(qm, QEvent::MouseButtonRelease, grey, Qt::NoButton);
            EXPECT_TRUE(qm->isVisible()) << "the grey item closed the pop-up";
            sendMouse(qm, QEvent::MouseMove, entryOf(qm, 101).center(), Qt::NoButton);
            for (int key : {Qt::Key_Down, Qt::Key_Return}) {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QCoreApplication::sendEvent(qm, &press);
                pump();
            }
        },
        shown);
    ASSERT_TRUE(shown) << "no pop-up came up the second time";
    EXPECT_EQ(byKey, 102u);
    const UINT pastSeparator = trackWith(
        menu, owner,
        [&](QMenu* qm) {
            sendMouse(qm, QEvent::MouseMove, entryOf(qm, 104).center(), Qt::NoButton);
            for (int key : {Qt::Key_Down, Qt::Key_Return}) {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QCoreApplication::sendEvent(qm, &press);
                pump();
            }
        },
        shown);
    ASSERT_TRUE(shown) << "no pop-up came up the third time";
    EXPECT_EQ(pastSeparator, 105u);

    DestroyMenu(menu);
    DestroyWindow(owner);
}

} // namespace ownermenu_screen_test
