// The Qt window of a top-level window: shows it and its child windows
// (their surfaces, the frames and scroll bars of the screen's own, the
// standard controls) and turns Qt's input into the system layer's.
#include "screen.h"

#include "vtsys/harness.h"
#include "vtsys/shellapi.h"
#include "vtsys/wingdi.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QUrl>
#include <QWheelEvent>
#include <QWidgetAction>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace vtdisplay {

namespace {

// The part of a window its client area, menu bar and scroll bars take: what
// the Qt window shows (the window manager draws caption and border).
QRect shownArea(HWND h, int menuH)
{
    // The client rectangle is grown edge by edge: QRect::setTop and its like move one edge and
    // leave the opposite one where it is. A client area 600 high at y 150 with a 20 pixel menu bar
    // becomes 620 high at y 130, its bottom unchanged.
    QRect c = clientScreenRect(h);
    const DWORD style = styleOf(h);
    c.setTop(c.top() - menuH);
    if (style & WS_VSCROLL)
        c.setRight(c.right() + GetSystemMetrics(SM_CXVSCROLL));
    if (style & WS_HSCROLL)
        c.setBottom(c.bottom() + GetSystemMetrics(SM_CYHSCROLL));
    return c;
}

// In screen coordinates, directly right of the client area. QRect::right() is the last column
// inside the rectangle, hence the 1: a client area at x 10 and 100 wide has right() 109, and its
// bar starts at 110.
QRect vScrollRect(HWND h)
{
    const QRect c = clientScreenRect(h);
    return QRect(c.right() + 1, c.top(), GetSystemMetrics(SM_CXVSCROLL), c.height());
}

// The same below the client area. With both bars present neither one covers the corner square
// where they would meet; paintWindow fills that itself.
QRect hScrollRect(HWND h)
{
    const QRect c = clientScreenRect(h);
    return QRect(c.left(), c.bottom() + 1, c.width(), GetSystemMetrics(SM_CYHSCROLL));
}

// Gives 0 for a key without a counterpart, which the key handlers take as nothing to send. Letters
// and digits rely on virtual key codes being the ASCII codes of the capital letter or digit, so
// Qt::Key_C becomes 'C', 0x43.
UINT virtualKeyOf(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<UINT>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<UINT>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<UINT>(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own. The system layer knows one Tab and tells the
    // direction by the state of Shift, so both become VK_TAB.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    default:
        return 0;
    }
}

// The index must fit the order of the message tables in nonClientPress and mouseDoubleClickEvent:
// left, right, middle. Any button that is neither right nor middle counts as left, which keeps the
// index within those tables of three.
int buttonIndex(Qt::MouseButton b)
{
    return b == Qt::RightButton ? 1 : b == Qt::MiddleButton ? 2 : 0;
}

// Calls each(index, text, item) with the type, state, id, submenu and text
// of every item of a menu that can be read, in their order.
template<typename Each> void forEachMenuItem(HMENU menu, Each each)
{
    // For a handle that is no menu the count is -1, so the loop does not run and the caller sees
    // an empty menu.
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char text[256] = "";
        // The structure is set up anew for each item because GetMenuItemInfo writes the text's
        // length into cch; carried over, a short text would shrink the room for the next one. The
        // text lives in this loop's buffer, so a callback that needs it later must copy it. Texts
        // are cut to 255 bytes.
        MENUITEMINFO mii {};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_DATA;
        mii.dwTypeData = text;
        mii.cch = sizeof text;
        if (GetMenuItemInfo(menu, static_cast<UINT>(i), TRUE, &mii))
            each(i, text, mii);
    }
}

// Reports the item under the pointer to a menu's owner.
class HoverFilter : public QObject {
public:
    // The filter is a child of the menu it watches, so it is deleted with it and m_menu stays
    // valid for as long as the filter exists.
    HoverFilter(QMenu* menu, std::function<void(QAction*)> report)
        : QObject(menu)
        , m_menu(menu)
        , m_report(std::move(report))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The reported action is null while the pointer is over no entry. Asking the menu by
        // position also finds greyed entries, which the hovered signal alone would not be relied
        // on for.
        if (e->type() == QEvent::MouseMove)
            m_report(m_menu->actionAt(static_cast<QMouseEvent*>(e)->position().toPoint()));
        // The event is passed on in every case; the menu still has to do its own highlighting and
        // choosing with it.
        return false;
    }

private:
    QMenu* m_menu;
    std::function<void(QAction*)> m_report;
};

// The owner hears of the item the pointer or the keyboard highlights, as
// WM_MENUSELECT; greyed items too, as the pointer passes over them (their
// status text may say why they are grey).
void watchMenuHover(QMenu* qm, HWND owner)
{
    // A submenu's QMenu is kept and refilled at each opening, and fillMenu comes through here
    // every time. The property marks a menu that is already watched; without it, connections and
    // filters would pile up with each opening.
    if (!owner || qm->property("vtHoverWatched").toBool())
        return;
    qm->setProperty("vtHoverWatched", true);
    // Both ways of reporting, the hovered signal and the filter, work on copies of the lambda that
    // share this one pointer, so an item noticed by both is sent once. It is compared and never
    // dereferenced, since the action it names may be gone by then.
    auto last = std::make_shared<QAction*>(nullptr);
    auto report = [owner, last](QAction* a) {
        if (a == *last)
            return;
        *last = a;
        // A null action has already been stored as the last one here, so leaving an item for a gap
        // and coming back to it reports it again.
        if (!a || !IsWindow(owner))
            return;
        // Entries that tagMenuAction did not mark, such as separators, have no id and are passed
        // over silently.
        const QVariant id = a->property("vtMenuId");
        if (!id.isValid())
            return;
        const auto menu = static_cast<uintptr_t>(a->property("vtMenu").toULongLong());
        SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(id.toUInt(), a->property("vtMenuFlags").toUInt()),
            static_cast<LPARAM>(menu));
    };
    QObject::connect(qm, &QMenu::hovered, qm, report);
    // Forgetting the last item on closing lets the same item be reported when the menu opens
    // again, and keeps an address from being compared with that of an action created later.
    QObject::connect(qm, &QMenu::aboutToHide, qm, [last] { *last = nullptr; });
    qm->installEventFilter(new HoverFilter(qm, report));
}

// Stores on the action what WM_MENUSELECT has to carry, for the report lambda in watchMenuHover to
// read back. For a command, id is its command id; for an entry that opens a submenu it is the
// entry's position.
void tagMenuAction(QAction* a, HMENU menu, UINT id, UINT flags)
{
    a->setProperty("vtMenuId", id);
    a->setProperty("vtMenuFlags", flags);
    a->setProperty("vtMenu", static_cast<qulonglong>(reinterpret_cast<uintptr_t>(menu)));
}

// The largest owner-drawn item the screen draws (an answer beyond it is
// cut to it).
constexpr int kMaxOwnerItemWidth = 4096, kMaxOwnerItemHeight = 512;

// The size the owner gives an owner-drawn item of `menu` (WM_MEASUREITEM);
// empty when it gives none.
QSize measureOwnerItem(HWND owner, UINT id, ULONG_PTR data)
{
    if (!owner || !IsWindow(owner))
        return {};
    // Zeroed before sending, so an owner that does not handle the message leaves the height 0.
    // That gives an empty size, and the item falls back to a text entry or a plain separator.
    MEASUREITEMSTRUCT mis {};
    mis.CtlType = ODT_MENU;
    mis.itemID = id;
    mis.itemData = data;
    SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
    // The system widens every measured menu item by the room of a check
    // mark less one pixel, as the owners expect; a width of 0 is the
    // pop-up's width (an owner-drawn separator's).
    const UINT room = mis.itemWidth > 0 ? static_cast<UINT>(std::max(0, GetSystemMetrics(SM_CXMENUCHECK) - 1)) : 0;
    // The limit is applied while the value is still unsigned; a huge answer cast to int first
    // could turn negative. With a check mark 13 wide, a measured width of 100 becomes 112.
    const int w = static_cast<int>(std::min<UINT>(mis.itemWidth + room, kMaxOwnerItemWidth));
    const int h = static_cast<int>(std::min<UINT>(mis.itemHeight, kMaxOwnerItemHeight));
    if (h <= 0)
        return {};
    // A width of 0 is raised to 1 because QSize::isEmpty, by which the callers judge the answer,
    // would otherwise reject an item that has a valid height.
    return QSize(std::max(w, 1), h);
}

// The owner's picture of an owner-drawn item of `menu` in `state` (ODS_*),
// drawn with WM_DRAWITEM on a memory context over the menu colour; null
// when it cannot be drawn.
QImage drawOwnerItem(HWND owner, HMENU menu, UINT id, ULONG_PTR data, UINT state, QSize size)
{
    if (!owner || !IsWindow(owner) || size.isEmpty())
        return {};
    const VtsysMemoryPicture canvas(size.width(), size.height());
    HDC mem = canvas.dc();
    if (!mem)
        return {};
    // The background is laid down before the owner is asked, so whatever it leaves undrawn shows
    // the menu colour.
    const RECT rc {0, 0, size.width(), size.height()};
    FillRect(mem, &rc, GetSysColorBrush(COLOR_MENU));
    DRAWITEMSTRUCT dis {};
    dis.CtlType = ODT_MENU;
    dis.itemID = id;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state;
    dis.hwndItem = reinterpret_cast<HWND>(menu);
    dis.hDC = mem;
    dis.rcItem = rc;
    dis.itemData = data;
    // The owner may leave its own font, brush or clipping selected in the context. Saving and
    // restoring the state takes these out again before the context goes away.
    const int saved = SaveDC(mem);
    SendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    if (saved)
        RestoreDC(mem, saved);
    // GDI may hold drawing calls back in a batch. They must be carried out before the pixels are
    // read straight from memory below.
    GdiFlush();
    QImage picture(size, QImage::Format_RGB32);
    const DWORD* src = canvas.bits();
    // The rows are copied one by one because QImage's lines have their own start addresses, while
    // the canvas is read as rows of exactly width pixels, the top one first. GDI drawing does not
    // keep the fourth byte meaningful, so it is set to 0xFF, as Format_RGB32 expects.
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const DWORD* row = src + static_cast<size_t>(y) * static_cast<size_t>(size.width());
        for (int x = 0; x < size.width(); ++x)
            line[x] = 0xFF000000u | (row[x] & 0x00FFFFFFu);
    }
    return picture;
}

// The entry of an owner-drawn item in a Qt pop-up: as wide as the pop-up,
// as high as the owner measured it, showing what the owner draws, selected
// while it is the pop-up's active entry.  The pop-up keeps the mouse and
// the keys (the entry lets them through), so pointing, the arrow keys and
// Return choose it as any other entry.
class OwnerDrawnEntry final : public QWidget {
public:
    OwnerDrawnEntry(
        QMenu* menu, QAction* action, HWND owner, HMENU hmenu, UINT id, ULONG_PTR data, UINT state, QSize size)
        : QWidget(menu)
        , m_menu(menu)
        , m_action(action)
        , m_owner(owner)
        , m_hmenu(hmenu)
        , m_id(id)
        , m_data(data)
        , m_state(state)
        , m_size(size)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
        setMinimumSize(size);
        // The signal comes for any entry of the pop-up. Comparing with what was painted last
        // repaints just the two entries that gain or lose the selection.
        QObject::connect(menu, &QMenu::hovered, this, [this] {
            if (selected() != m_shownSelected)
                update();
        });
    }

    QSize sizeHint() const override { return m_size; }

protected:
    // One picture is kept for the selected and one for the plain look, so the owner gets
    // WM_DRAWITEM when a look is first needed or the entry's size has changed, not at each
    // repaint. A picture that could not be drawn is null and has size 0 by 0, so the next paint
    // tries again and meanwhile the menu colour is shown.
    void paintEvent(QPaintEvent*) override
    {
        m_shownSelected = selected();
        const UINT state = m_state | (m_shownSelected ? ODS_SELECTED : 0);
        QImage& cached = m_shownSelected ? m_selectedPicture : m_picture;
        if (cached.size() != size())
            cached = drawOwnerItem(m_owner, m_hmenu, m_id, m_data, state, size());
        QPainter p(this);
        if (cached.isNull())
            p.fillRect(rect(), palette().window());
        else
            p.drawImage(0, 0, cached);
    }

private:
    bool selected() const { return m_menu->activeAction() == m_action; }

    QMenu* m_menu;
    QAction* m_action;
    HWND m_owner;
    HMENU m_hmenu;
    UINT m_id;
    ULONG_PTR m_data;
    UINT m_state;
    QSize m_size;
    // The look last painted, set in paintEvent and compared in the hovered handler.
    bool m_shownSelected = false;
    QImage m_picture, m_selectedPicture;
};

// The owner-drawn item of `menu` as an entry of `qm`: null when the owner
// gives it no size (it shows as a text entry then).
QAction* addOwnerDrawnEntry(QMenu* qm, HMENU menu, HWND owner, const MENUITEMINFO& mii)
{
    const QSize size = measureOwnerItem(owner, mii.wID, mii.dwItemData);
    if (size.isEmpty())
        return nullptr;
    // The item's state is translated once, when the entry is built. It stays current because the
    // submenus are cleared and filled again at each opening.
    UINT state = 0;
    if (mii.fState & MFS_GRAYED)
        state |= ODS_GRAYED | ODS_DISABLED;
    if (mii.fState & MFS_CHECKED)
        state |= ODS_CHECKED;
    if (mii.fState & MFS_DEFAULT)
        state |= ODS_DEFAULT;
    auto* action = new QWidgetAction(qm);
    // The action takes ownership of the widget and belongs to the pop-up itself, so clearing the
    // pop-up removes both.
    action->setDefaultWidget(new OwnerDrawnEntry(qm, action, owner, menu, mii.wID, mii.dwItemData, state, size));
    qm->addAction(action);
    return action;
}

} // namespace

TopWidget::TopWidget(HWND h)
    : QWidget(nullptr)
    , m_hwnd(h)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is held; the program also needs plain
    // moves, for its cursor shapes and hover effects.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // The order of the cases matters: a tip is normally a pop-up without a caption too, and would
    // be taken for a tool window if its class were not asked first. A window matching none of them
    // stays an ordinary top-level window.
    const DWORD style = styleOf(h);
    if (classOf(h) == "TOOLTIPS_CLASS32") {
        // A tip: over everything, never active, the mouse going through.
        setWindowFlags(
            Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
    } else if (style & WS_POPUP && !(style & WS_CAPTION))
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    else if (GetWindow(h, GW_OWNER))
        setWindowFlags(Qt::Dialog);
    showTitle(textOf(h));
    rebuildMenu();
}

void TopWidget::showTitle(const std::string& text)
{
    setWindowTitle(text.empty() ? QStringLiteral(" ") : QString::fromStdString(text));
}

TopWidget::~TopWidget() = default;

int TopWidget::menuHeight() const
{
    return GetMenu(m_hwnd) ? GetSystemMetrics(SM_CYMENU) : 0;
}

// Carries the window's position and size over to Qt; takeGeometryFromQt goes the other way.
// setGeometry raises move and resize events at once, and m_syncing keeps these from being written
// back to the window. In the same way a call that arrives while the other direction is at work
// returns without effect.
void TopWidget::syncFromWindow()
{
    if (m_syncing)
        return;
    m_syncing = true;
    m_area = shownArea(m_hwnd, menuHeight());
    if (geometry() != m_area)
        setGeometry(m_area);
    if (m_menuBar)
        m_menuBar->setGeometry(0, 0, m_area.width(), menuHeight());
    m_syncing = false;
    update();
}

void TopWidget::rebuildMenu()
{
    HMENU menu = GetMenu(m_hwnd);
    if (!menu) {
        // The pointer is cleared along with the deletion, since the other methods take a non-null
        // m_menuBar as a sign that there is a bar to place.
        delete m_menuBar;
        m_menuBar = nullptr;
        return;
    }
    if (!m_menuBar)
        m_menuBar = new QMenuBar(this);
    m_menuBar->clear();
    // The handlers below capture the window handle by value, not this widget; a handle can be
    // tested with IsWindow when a signal comes late.
    const HWND owner = m_hwnd;
    forEachMenuItem(menu, [&](int i, const char* text, const MENUITEMINFO& mii) {
        const QString label = QString::fromUtf8(text);
        if (mii.hSubMenu) {
            QMenu* sub = m_menuBar->addMenu(label);
            HMENU hsub = mii.hSubMenu;
            // A submenu is left empty here and filled when it opens. Both messages are sent, not
            // posted, so the program has greyed, checked or replaced its items before fillMenu
            // reads them; filling first would show the state of the previous opening.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, hsub, owner, i] {
                SendMessage(owner, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(owner)), 0);
                SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hsub), MAKELPARAM(i, FALSE));
                sub->clear();
                // The command is posted, so the menu's own handling of the click returns before
                // the program acts on it. A command that opens a modal dialog thus does not run
                // inside the menu's signal.
                fillMenu(sub, hsub, owner, [owner](UINT id) { PostMessage(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0); });
            });
            sub->setEnabled(!(mii.fState & MFS_GRAYED));
            // The whole menu closes: the owner's status help ends.
            QObject::connect(sub, &QMenu::aboutToHide, sub, [owner] {
                if (IsWindow(owner))
                    SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
            });
        } else if (!(mii.fType & MFT_SEPARATOR)) {
            // An item of the bar without a submenu is a command in its own right. Separators get
            // no entry in the bar.
            QAction* a = m_menuBar->addAction(label);
            const UINT id = mii.wID;
            a->setEnabled(!(mii.fState & MFS_GRAYED));
            QObject::connect(
                a, &QAction::triggered, a, [owner, id] { PostMessage(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0); });
        }
    });
    m_menuBar->setGeometry(0, 0, width(), menuHeight());
    m_menuBar->show();
}

// Appends to qm without clearing it; the callers that reuse a menu clear it first. Submenus are
// connected here and filled by a further call when they open, so just the levels the user visits
// are read. The id of the chosen item goes to choose, whatever level it is on.
void fillMenu(QMenu* qm, HMENU menu, HWND owner, const std::function<void(UINT)>& choose)
{
    watchMenuHover(qm, owner);
    forEachMenuItem(menu, [&](int i, const char* text, const MENUITEMINFO& mii) {
        if (mii.fType & MFT_SEPARATOR) {
            // An owner-drawn separator shows its owner's line; it cannot
            // be chosen.
            QAction* line = (mii.fType & MFT_OWNERDRAW) ? addOwnerDrawnEntry(qm, menu, owner, mii) : nullptr;
            if (line)
                line->setEnabled(false);
            else
                qm->addSeparator();
            return;
        }
        const QString label = QString::fromUtf8(text);
        // An owner-drawn item shows what its owner draws.
        QAction* drawn = (mii.fType & MFT_OWNERDRAW) ? addOwnerDrawnEntry(qm, menu, owner, mii) : nullptr;
        if (mii.hSubMenu) {
            // A text entry gets its submenu and action together from addMenu. For an owner-drawn
            // one the action exists already, so the submenu is created apart and attached to it.
            QMenu* sub = drawn ? new QMenu(qm) : qm->addMenu(label);
            if (drawn)
                drawn->setMenu(sub);
            HMENU hsub = mii.hSubMenu;
            sub->setEnabled(!(mii.fState & MFS_GRAYED));
            QAction* entry = drawn ? drawn : sub->menuAction();
            entry->setEnabled(!(mii.fState & MFS_GRAYED));
            // For an entry that opens a submenu, WM_MENUSELECT carries the position instead of a
            // command id, together with MF_POPUP: the third entry sends 2. The bits of MFS_GRAYED
            // are those of MF_GRAYED and MF_DISABLED, so they can be passed on as they are.
            tagMenuAction(entry, menu, static_cast<UINT>(i), MF_POPUP | MF_HILITE | (mii.fState & MFS_GRAYED));
            // choose is captured by value, as the reference the caller passed may have ended by
            // the time the submenu opens. Without an owner nobody is asked to prepare the items,
            // and the menu is read as it stands.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, hsub, owner, i, choose] {
                if (owner)
                    SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hsub), MAKELPARAM(i, FALSE));
                sub->clear();
                fillMenu(sub, hsub, owner, choose);
            });
            return;
        }
        QAction* a = drawn ? drawn : qm->addAction(label);
        a->setEnabled(!(mii.fState & MFS_GRAYED));
        tagMenuAction(a, menu, mii.wID, MF_HILITE | (mii.fState & MFS_GRAYED));
        // An owner-drawn item has its check mark drawn by the owner, who was told of it through
        // ODS_CHECKED; a checkable Qt action would be a second place for it.
        if ((mii.fState & MFS_CHECKED) && !drawn) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        const UINT id = mii.wID;
        QObject::connect(a, &QAction::triggered, a, [choose, id] { choose(id); });
    });
}

// Takes screen coordinates and turns them into the widget's by taking off origin(), as the
// painting below does throughout.
void TopWidget::updateScreenRect(const QRect& r)
{
    update(r.translated(-origin()));
}

// ---- painting ---------------------------------------------------------------

void TopWidget::paintEvent(QPaintEvent* e)
{
    // The window can be destroyed while its widget still exists and gets a last paint event; there
    // is nothing left to ask for its contents then.
    if (!IsWindow(m_hwnd))
        return;
    QPainter p(this);
    p.setClipRegion(e->region());
    paintWindow(p, m_hwnd, true, rect());
}

// Draws one window and, by calling itself, its visible descendants. The order is that of the
// layers: frame, scroll bars, contents, then the children from the bottom up, so that a sibling
// higher in the Z order covers a lower one. All rectangles are relative to the widget. The saved
// painter state is restored at the end, so a child's clipping does not reach its siblings.
void TopWidget::paintWindow(QPainter& p, HWND h, bool top, const QRect& clip)
{
    const DWORD style = styleOf(h);
    const QRect outer = windowScreenRect(h).translated(-origin());
    // A child wholly outside what is being repainted draws nothing: its
    // surface, controls and descendants are not visited.
    if (!top && !outer.intersects(clip))
        return;
    const QRect client = clientScreenRect(h).translated(-origin());
    p.save();
    p.setClipRect(clip, Qt::IntersectClip);
    // The frame of the top window is left to the window manager on the screen; picture() draws one
    // for the screenshot.
    if (!top)
        paintFrame(p, h, outer, client);
    if (style & WS_VSCROLL)
        paintScrollBar(p, h, SB_VERT, vScrollRect(h).translated(-origin()), true);
    if (style & WS_HSCROLL)
        paintScrollBar(p, h, SB_HORZ, hScrollRect(h).translated(-origin()), false);
    // With both bars there is a square at the lower right that belongs to neither of them nor to
    // the client area.
    if ((style & (WS_HSCROLL | WS_VSCROLL)) == (WS_HSCROLL | WS_VSCROLL))
        p.fillRect(QRect(client.right() + 1, client.bottom() + 1, GetSystemMetrics(SM_CXVSCROLL),
                       GetSystemMetrics(SM_CYHSCROLL)),
            palette().window());
    // Contents and children are held to the part of the client area still inside the clip. Handing
    // this rectangle on means the clip can only shrink from level to level, so a grandchild cannot
    // draw outside its grandparent either.
    const QRect inner = clip & client;
    p.setClipRect(inner, Qt::IntersectClip);
    // A static whose procedure was replaced, and that has drawn on its own
    // surface, paints itself (a grid on a static placeholder).  Other
    // controls taken over for their input or caret keep the native look.
    int sw = 0, sh = 0, ss = 0, sb = 0;
    const bool paintsItself = classOf(h) == "STATIC"
        && GetWindowLongPtr(h, GWLP_WNDPROC) != static_cast<LONG_PTR>(GetClassLongPtr(h, GCLP_WNDPROC))
        && vtsysWindowSurface(h, &sw, &sh, &ss, &sb) != nullptr;
    if (paintsItself || !paintControl(p, h, client)) {
        // A window that has no surface yet gets a plain background, so that the widget, which
        // promises Qt to paint itself completely, leaves no stale pixels.
        if (const QImage img = surfaceImage(h); !img.isNull()) {
            p.drawImage(client.topLeft(), img);
        } else {
            p.fillRect(client, classOf(h) == "#32770" ? palette().window() : QBrush(Qt::white));
        }
    }
    for (HWND c : childrenBottomUp(h))
        if (styleOf(c) & WS_VISIBLE)
            paintWindow(p, c, false, inner);
    p.restore();
}

// Fills the whole outer rectangle, client area included, so the contents must be painted after it.
// Equal rectangles mean the window has no frame, and nothing is drawn.
void TopWidget::paintFrame(QPainter& p, HWND h, const QRect& outer, const QRect& client, bool forceActive)
{
    const DWORD style = styleOf(h);
    const DWORD ex = static_cast<DWORD>(GetWindowLong(h, GWL_EXSTYLE));
    if (outer == client)
        return;
    if (style & (WS_THICKFRAME | WS_DLGFRAME | WS_BORDER) || (ex & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE))) {
        p.fillRect(outer, palette().window());
        p.setPen(palette().color(QPalette::Dark));
        // With a pen one pixel wide, drawRect covers one more column and row than the rectangle's
        // size; the line would otherwise fall outside the window.
        p.drawRect(outer.adjusted(0, 0, -1, -1));
    }
    if ((style & WS_CAPTION) == WS_CAPTION) {
        // The border's width is worked out from the gap on the left, less the sunken client edge:
        // a gap of 6 with an edge of 2 leaves a border of 4. The caption starts that far in from
        // the outer left and top.
        const int b = client.left() - outer.left() - ((ex & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 0);
        const int capH = (ex & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
        const QRect cap(outer.left() + b, outer.top() + b, outer.width() - 2 * b, capH);
        // The top child with a caption among its siblings shows as active.
        bool active = true;
        // GW_HWNDPREV leads to the siblings above in the Z order, so one visible captioned sibling
        // up there makes this caption inactive. forceActive starts with a null handle and skips
        // the search.
        for (HWND s = forceActive ? nullptr : GetWindow(h, GW_HWNDPREV); s; s = GetWindow(s, GW_HWNDPREV))
            if ((styleOf(s) & WS_VISIBLE) && (styleOf(s) & WS_CAPTION) == WS_CAPTION)
                active = false;
        p.fillRect(cap, active ? palette().highlight() : palette().mid());
        p.setPen(active ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::WindowText));
        // The boxes are laid from the right: close, maximize or restore, minimize, with absent
        // ones leaving no gap. With a caption 19 high a box is 15 wide and the step 17.
        // nonClientPress finds the pressed box by the same order and sums, so a change here is
        // needed there too.
        const int box = capH - 4;
        int right = cap.right() - 2;
        QStringList boxes;
        if (style & WS_SYSMENU)
            boxes << "x";
        if (style & WS_MAXIMIZEBOX)
            boxes << ((style & WS_MAXIMIZE) ? "\u2750" : "\u25a1");
        if (style & WS_MINIMIZEBOX)
            boxes << "_";
        for (const QString& s : boxes) {
            const QRect r(right - box + 1, cap.top() + 2, box, box);
            p.fillRect(r, palette().button());
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.drawText(r, Qt::AlignCenter, s);
            right -= box + 2;
        }
        p.setPen(active ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::WindowText));
        // right has moved past the last box by now, so the title ends before the boxes. In a
        // caption whose right edge is 200, three boxes of 15 move it from 198 to 147.
        p.drawText(cap.adjusted(4, 0, -(cap.right() - right), 0), Qt::AlignVCenter | Qt::AlignLeft,
            QString::fromStdString(textOf(h)));
    }
}

// Builds the window as the desktop would show it, with a frame drawn by paintFrame since the
// window manager's is not in the widget. The image's origin is the window's top left corner, so
// screen positions are shifted by that. It depends on m_area being in step with the window.
QImage TopWidget::picture()
{
    const QRect outer = windowScreenRect(m_hwnd);
    QImage img(outer.size(), QImage::Format_RGB32);
    img.fill(palette().color(QPalette::Window));
    {
        // The painter has its own block so that it has ended before the image is returned; an
        // image must not be handed on while a painter is active on it.
        QPainter p(&img);
        const QRect shown = m_area.translated(-outer.topLeft());
        paintFrame(p, m_hwnd, img.rect(), clientScreenRect(m_hwnd).translated(-outer.topLeft()), true);
        // The menu bar's line is the frame's, not the caption's.
        p.fillRect(shown, palette().window());
        // grab() renders the widget with its children, which brings in the menu bar as well as the
        // painted contents.
        p.drawPixmap(shown.topLeft(), grab());
    }
    return img;
}

namespace {

// The option of a scroll bar as paintScrollBar draws it: its parts lie
// relative to the bar's top left corner (the styles place a scroll bar's
// parts from the origin, a scroll bar being a widget of its own to them).
// A disabled bar (nothing to scroll) has greyed arrows and no thumb.
QStyleOptionSlider sliderOption(HWND h, int bar, const QRect& r, bool vertical, SCROLLINFO& si)
{
    si = SCROLLINFO {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(h, bar, &si);
    SCROLLBARINFO info {};
    info.cbSize = sizeof info;
    const bool disabled = GetScrollBarInfo(h, bar == SB_VERT ? OBJID_VSCROLL : OBJID_HSCROLL, &info)
        && (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
    QStyleOptionSlider opt;
    opt.rect = QRect(QPoint(0, 0), r.size());
    opt.orientation = vertical ? Qt::Vertical : Qt::Horizontal;
    opt.minimum = si.nMin;
    // A window's scroll range includes the page, while Qt's maximum is the last position the thumb
    // can reach. A range of 0 to 99 with a page of 10 gives 90; a page of 0 takes nothing off. A
    // page larger than the range leaves the maximum at the minimum.
    opt.maximum = std::max(si.nMin, si.nMax - std::max<int>(0, static_cast<int>(si.nPage) - 1));
    opt.pageStep = std::max<int>(1, static_cast<int>(si.nPage));
    opt.singleStep = 1;
    opt.sliderPosition = si.nPos;
    opt.sliderValue = si.nPos;
    opt.state = (disabled ? QStyle::State_None : QStyle::State_Enabled)
        | (vertical ? QStyle::State_None : QStyle::State_Horizontal);
    opt.subControls = QStyle::SC_All;
    if (disabled)
        opt.subControls &= ~QStyle::SC_ScrollBarSlider;
    return opt;
}

// The code goes into the low word and the position into the high word, which holds 16 bits. lParam
// is 0 because the bar is the window's own and not a separate control.
void sendScroll(HWND h, int bar, int code, int pos)
{
    const UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    SendMessage(h, msg, MAKEWPARAM(code, pos), 0);
}

} // namespace

void paintScrollBar(QPainter& p, HWND h, int bar, const QRect& r, bool vertical)
{
    SCROLLINFO si {};
    const QStyleOptionSlider opt = sliderOption(h, bar, r, vertical, si);
    p.save();
    // The option's parts are measured from the bar's own corner, so the painter is moved there.
    // For hit testing, nonClientPress subtracts the same corner from the point instead.
    p.translate(r.topLeft());
    QApplication::style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p);
    p.restore();
}

// ---- input ------------------------------------------------------------------

QPoint TopWidget::toClient(const QPoint& local) const
{
    // The result is relative to the top window's client area whichever child lies under the point.
    // A point on the menu bar gives a negative y: 5 pixels down a bar 20 high is -15.
    return local + origin() - clientScreenRect(m_hwnd).topLeft();
}

// Walks down from the top window, taking at each level the first child from the top of the Z order
// that holds the point. Hidden and disabled windows are passed over, so the point falls to a
// sibling beneath or to the parent. Frames count as part of a window, so callers compare with the
// client area themselves. The result is never null: at the least it is the top window.
HWND TopWidget::windowAt(const QPoint& screen) const
{
    HWND cur = m_hwnd;
    for (;;) {
        HWND next = nullptr;
        for (HWND c = GetWindow(cur, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            const DWORD s = styleOf(c);
            if (!(s & WS_VISIBLE) || (s & WS_DISABLED))
                continue;
            if (windowScreenRect(c).contains(screen)) {
                next = c;
                break;
            }
        }
        if (!next)
            return cur;
        cur = next;
    }
}

bool TopWidget::nonClientPress(HWND h, const QPoint& screen, Qt::MouseButton button)
{
    const DWORD style = styleOf(h);
    // A press on a window's frame or scroll bars activates it as a press
    // on its contents does (an image window's caption makes it the active
    // image).
    const auto hit = static_cast<int>(
        SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(screen.x()), static_cast<WORD>(screen.y()))));
    static const UINT kDown[3] = {WM_NCLBUTTONDOWN, WM_NCRBUTTONDOWN, WM_NCMBUTTONDOWN};
    // The activation may refuse the press, or the program may destroy the window while handling
    // it; in both cases the press ends here. The handle is used further below, so the second test
    // must come after the call.
    if (!vtsys::harness::mouseActivate(h, hit, kDown[buttonIndex(button)]) || !IsWindow(h))
        return true;
    if (button != Qt::LeftButton)
        return true;
    for (int bar : {SB_VERT, SB_HORZ}) {
        if (!(style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)))
            continue;
        const QRect r = bar == SB_VERT ? vScrollRect(h) : hScrollRect(h);
        if (!r.contains(screen))
            continue;
        SCROLLINFO si;
        const QStyleOptionSlider opt = sliderOption(h, bar, r, bar == SB_VERT, si);
        if (!(opt.state & QStyle::State_Enabled))
            return true; // a disabled bar takes the click and does nothing
        // The style finds the part from the same option that painted the bar, so what is pressed
        // is what was shown. The point is made relative to the bar, as the option's parts are.
        const auto sc = QApplication::style()->hitTestComplexControl(QStyle::CC_ScrollBar, &opt, screen - r.topLeft());
        // A click on an arrow or a page area scrolls at once; the thumb is
        // dragged.
        static constexpr std::pair<QStyle::SubControl, int> kScrolls[] = {
            {QStyle::SC_ScrollBarSubLine, SB_LINEUP},
            {QStyle::SC_ScrollBarAddLine, SB_LINEDOWN},
            {QStyle::SC_ScrollBarSubPage, SB_PAGEUP},
            {QStyle::SC_ScrollBarAddPage, SB_PAGEDOWN},
        };
        // The codes named for the vertical bar have the same values as those for left and right,
        // so one table serves both bars.
        for (const auto& [part, code] : kScrolls)
            if (sc == part)
                sendScroll(h, bar, code, 0);
        // Arrow stands for a press that scrolled already. It is still kept as a drag, so that the
        // release sends SB_ENDSCROLL to this window and does not reach the client area as a button
        // release.
        m_drag = sc == QStyle::SC_ScrollBarSlider ? Drag::Thumb : Drag::Arrow;
        m_dragWindow = h;
        m_dragBar = bar;
        return true;
    }
    // The frame of the top window is the window manager's affair; what follows is for child
    // windows with frames of their own.
    if (h == m_hwnd)
        return true;
    // A child window's frame: bring it up, then caption boxes, move or size.
    SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    const QRect outer = windowScreenRect(h);
    const QRect client = clientScreenRect(h);
    const int capH = GetSystemMetrics(SM_CYCAPTION);
    const int b = std::max(0, static_cast<int>(client.left() - outer.left()));
    if ((style & WS_CAPTION) == WS_CAPTION && screen.y() >= outer.top() + b && screen.y() < outer.top() + b + capH
        && screen.x() >= outer.left() + b && screen.x() <= outer.right() - b) {
        const int box = capH - 4;
        // Counts from the right end of the rightmost box. With a border of 4, a caption 19 high
        // and an outer right edge of 498, a press at x 468 gives 24, and 24 / 17 is slot 1, the
        // second box from the right.
        const int fromRight = outer.right() - b - 2 - screen.x();
        const int slot = fromRight / (box + 2);
        if (fromRight >= 0 && fromRight < 3 * (box + 2)) {
            std::vector<WPARAM> cmds;
            // Filled in the order in which paintFrame draws the boxes, so the slot is an index
            // into the boxes that exist. A slot past the last one is bare caption, and the press
            // goes on to start a move.
            if (style & WS_SYSMENU)
                cmds.push_back(SC_CLOSE);
            if (style & WS_MAXIMIZEBOX)
                cmds.push_back((style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE);
            if (style & WS_MINIMIZEBOX)
                cmds.push_back(SC_MINIMIZE);
            if (slot < static_cast<int>(cmds.size())) {
                PostMessage(h, WM_SYSCOMMAND, cmds[static_cast<size_t>(slot)], 0);
                return true;
            }
        }
        m_drag = Drag::Move;
    } else if (style & WS_THICKFRAME) {
        m_drag = Drag::Size;
        // One bit for each edge being dragged: 1 left, 2 right, 4 top, 8 bottom. A press in the
        // lower left corner gives 9 and moves both edges.
        m_dragCode = (screen.x() < client.left() ? 1 : 0) | (screen.x() > client.right() ? 2 : 0)
            | (screen.y() < client.top() ? 4 : 0) | (screen.y() > client.bottom() ? 8 : 0);
    } else {
        return true;
    }
    m_dragWindow = h;
    m_dragStart = screen;
    // SetWindowPos expects a child's position in its parent's client coordinates, so the start
    // rectangle is converted once here. The moves that follow are worked out from this start and
    // not from the last step, so nothing adds up on the way.
    HWND parent = GetParent(h);
    RECT wr {};
    GetWindowRect(h, &wr);
    POINT tl {wr.left, wr.top};
    ScreenToClient(parent, &tl);
    m_dragRect = QRect(tl.x, tl.y, wr.right - wr.left, wr.bottom - wr.top);
    return true;
}

void TopWidget::mousePressEvent(QMouseEvent* e)
{
    const QPoint local = e->position().toPoint();
    const QPoint screen = local + origin();
    // While a window has the capture, presses belong to it wherever the pointer is, so frames and
    // scroll bars are not looked for.
    if (!GetCapture()) {
        HWND target = windowAt(screen);
        if (!clientScreenRect(target).contains(screen)) {
            nonClientPress(target, screen, e->button());
            return;
        }
    }
    const QPoint c = toClient(local);
    vtsys::harness::mouseDown(m_hwnd, c.x(), c.y(), buttonIndex(e->button()));
}

void TopWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QPoint local = e->position().toPoint();
    const QPoint screen = local + origin();
    HWND target = GetCapture() ? GetCapture() : windowAt(screen);
    if (!GetCapture() && !clientScreenRect(target).contains(screen)) {
        nonClientPress(target, screen, e->button());
        // The second press has just gone through nonClientPress like a first one. If it started a
        // move it was on the bare caption and not on a box, so the move is called off and the
        // window maximized or restored.
        if ((styleOf(target) & WS_MAXIMIZEBOX) && m_drag == Drag::Move) {
            m_drag = Drag::None;
            PostMessage(target, WM_SYSCOMMAND, (styleOf(target) & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, 0);
        }
        return;
    }
    const QPoint c = toClient(local);
    // Only classes with CS_DBLCLKS are sent double-click messages. For any other class the second
    // press is an ordinary one and goes the way of mousePressEvent.
    if (GetClassLongPtr(target, GCL_STYLE) & CS_DBLCLKS) {
        static const UINT dbl[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
        // The message goes directly to the target, so its point must be in the target's client
        // coordinates and not in the top window's, as c is.
        POINT pt {screen.x(), screen.y()};
        ScreenToClient(target, &pt);
        WPARAM keys = (e->modifiers() & Qt::ShiftModifier ? MK_SHIFT : 0)
            | (e->modifiers() & Qt::ControlModifier ? MK_CONTROL : 0);
        PostMessage(
            target, dbl[buttonIndex(e->button())], keys, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
    } else {
        vtsys::harness::mouseDown(m_hwnd, c.x(), c.y(), buttonIndex(e->button()));
    }
}

void TopWidget::mouseReleaseEvent(QMouseEvent* e)
{
    // A drag began on a frame or a scroll bar without a press in the client area, so the client
    // area gets no release either. For the thumb the final position is sent before SB_ENDSCROLL,
    // which closes the sequence. Move and Size have nothing left to do, as each mouse move was
    // applied at once.
    if (m_drag != Drag::None) {
        if (m_drag == Drag::Thumb) {
            SCROLLINFO si {};
            si.cbSize = sizeof si;
            si.fMask = SIF_ALL;
            GetScrollInfo(m_dragWindow, m_dragBar, &si);
            sendScroll(m_dragWindow, m_dragBar, SB_THUMBPOSITION, si.nTrackPos);
        }
        if (m_drag == Drag::Thumb || m_drag == Drag::Arrow)
            sendScroll(m_dragWindow, m_dragBar, SB_ENDSCROLL, 0);
        m_drag = Drag::None;
        return;
    }
    const QPoint c = toClient(e->position().toPoint());
    vtsys::harness::mouseUp(m_hwnd, c.x(), c.y(), buttonIndex(e->button()));
}

void TopWidget::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint local = e->position().toPoint();
    const QPoint screen = local + origin();
    switch (m_drag) {
    case Drag::Move: {
        const QPoint d = screen - m_dragStart;
        SetWindowPos(m_dragWindow, nullptr, m_dragRect.left() + d.x(), m_dragRect.top() + d.y(), 0, 0,
            SWP_NOSIZE | SWP_NOZORDER);
        return;
    }
    case Drag::Size: {
        const QPoint d = screen - m_dragStart;
        // Starts from the rectangle at the press and shifts just the edges named by m_dragCode;
        // the opposite edges stay where they were.
        QRect r = m_dragRect;
        if (m_dragCode & 1)
            r.setLeft(r.left() + d.x());
        if (m_dragCode & 2)
            r.setRight(r.right() + d.x());
        if (m_dragCode & 4)
            r.setTop(r.top() + d.y());
        if (m_dragCode & 8)
            r.setBottom(r.bottom() + d.y());
        SetWindowPos(
            m_dragWindow, nullptr, r.left(), r.top(), std::max(r.width(), 40), std::max(r.height(), 20), SWP_NOZORDER);
        return;
    }
    case Drag::Thumb: {
        const bool vertical = m_dragBar == SB_VERT;
        const QRect bar = (vertical ? vScrollRect(m_dragWindow) : hScrollRect(m_dragWindow)).translated(-origin());
        SCROLLINFO si;
        // Read again at each move, because the program may change the range or the page while it
        // handles the scroll messages.
        const QStyleOptionSlider opt = sliderOption(m_dragWindow, m_dragBar, bar, vertical, si);
        QStyle* st = QApplication::style();
        const QRect groove = st->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove);
        const QRect slider = st->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider);
        const int span = vertical ? groove.height() - slider.height() : groove.width() - slider.width();
        const QPoint inBar = local - bar.topLeft();
        // Half the thumb is taken off so that its middle follows the pointer. In a groove of 100
        // with a thumb of 20 the span is 80; the pointer at 50 gives 40, which in a range of 0 to
        // 90 is position 45. Points beyond either end give the minimum or the maximum.
        const int at = vertical ? inBar.y() - groove.top() - slider.height() / 2
                                : inBar.x() - groove.left() - slider.width() / 2;
        const int pos = QStyle::sliderValueFromPosition(opt.minimum, opt.maximum, at, std::max(span, 1));
        sendScroll(m_dragWindow, m_dragBar, SB_THUMBTRACK, pos);
        return;
    }
    default:
        break;
    }
    const QPoint c = toClient(local);
    vtsys::harness::mouseMove(m_hwnd, c.x(), c.y());
}

void TopWidget::wheelEvent(QWheelEvent* e)
{
    const QPoint screen = e->position().toPoint() + origin();
    // The wheel goes to the window with the focus, as long as that lies within this top window;
    // otherwise to the one under the pointer.
    HWND target = GetFocus();
    if (!target || rootOf(target) != m_hwnd)
        target = windowAt(screen);
    // Qt counts 120 for a usual wheel notch, as WM_MOUSEWHEEL does, so the value is passed on
    // unscaled. A purely sideways turn has a y of 0 and is dropped.
    const int delta = e->angleDelta().y();
    if (delta == 0)
        return;
    WPARAM keys
        = (e->modifiers() & Qt::ShiftModifier ? MK_SHIFT : 0) | (e->modifiers() & Qt::ControlModifier ? MK_CONTROL : 0);
    // Unlike the other mouse messages, this one carries screen coordinates. The delta passes
    // through short and WORD so that its sign survives in the high word: -120 becomes 0xFF88.
    PostMessage(target, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(static_cast<short>(delta))),
        MAKELPARAM(static_cast<WORD>(screen.x()), static_cast<WORD>(screen.y())));
}

void TopWidget::keyPressEvent(QKeyEvent* e)
{
    // A modifier released while a popup (a menu opened by Alt+letter) had
    // the keyboard never came here: it is up if the key's modifiers say so.
    static const struct {
        Qt::KeyboardModifier modifier;
        UINT key;
    } modifiers[] = {{Qt::AltModifier, VK_MENU}, {Qt::ControlModifier, VK_CONTROL}, {Qt::ShiftModifier, VK_SHIFT}};
    // A negative result has the top bit set, which means the key is down as the system layer sees
    // it. These releases go first, so that the key handled below is not taken for a combination
    // with a modifier that is already up.
    for (const auto& m : modifiers)
        if (!(e->modifiers() & m.modifier) && GetAsyncKeyState(static_cast<int>(m.key)) < 0)
            vtsys::harness::keyUp(m.key);
    const QString text = e->text();
    // Printable text without Ctrl or Alt goes as characters, so the keyboard layout's result is
    // kept. Return or Ctrl+C yield control characters or none, fail this test and go as virtual
    // keys.
    const bool plainText
        = !text.isEmpty() && text.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plainText) {
        // Remembered so that keyReleaseEvent can tell that this key went out as text and send no
        // key release for it.
        m_textKeys.insert(e->key());
        vtsys::harness::typeText(text.toStdString());
        return;
    }
    if (UINT vk = virtualKeyOf(e->key()))
        vtsys::harness::keyDown(vk);
}

void TopWidget::keyReleaseEvent(QKeyEvent* e)
{
    // While a key is held, Qt reports pairs of release and press. Passing on such releases would
    // make a held key look as if it were let go again and again.
    if (e->isAutoRepeat())
        return;
    if (m_textKeys.erase(e->key()))
        return;
    if (UINT vk = virtualKeyOf(e->key()))
        vtsys::harness::keyUp(vk);
}

bool TopWidget::event(QEvent* e)
{
    // The window's keys come here, not to its menu bar: the menu bar hands
    // the focus back after Alt+letter only to the widget that had it.
    // A window shown inside another one (a file dialog's panel) leaves the
    // focus to the window that holds it.
    if (e->type() == QEvent::WindowActivate && isWindow() && (!focusWidget() || focusWidget() == m_menuBar))
        setFocus(Qt::ActiveWindowFocusReason);
    // Tab belongs to the dialogs, not to Qt's focus chain.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            // Handled before QWidget::event sees it, as that would use Tab to move the focus
            // between widgets.
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::event(e);
}

// Carries a move or resize made by the user or the window manager over to the window, the opposite
// of syncFromWindow. A hidden widget is left out, and so are events that the other direction
// caused itself.
void TopWidget::takeGeometryFromQt()
{
    if (m_syncing || !isVisible() || !IsWindow(m_hwnd))
        return;
    const QRect now = geometry();
    if (now == m_area)
        return;
    const QRect wr = windowScreenRect(m_hwnd);
    // The differences are applied to the whole window's rectangle, so caption, borders and scroll
    // bars keep their size. If the shown area grows from 800 to 900, a window 808 wide becomes
    // 908.
    const int dl = now.left() - m_area.left(), dt = now.top() - m_area.top();
    const int dw = now.width() - m_area.width(), dh = now.height() - m_area.height();
    m_syncing = true;
    m_area = now;
    SetWindowPos(m_hwnd, nullptr, wr.left() + dl, wr.top() + dt, wr.width() + dw, wr.height() + dh,
        SWP_NOZORDER | SWP_NOACTIVATE);
    m_syncing = false;
    // Read back because the window may have settled on another size than the one asked for; m_area
    // must describe what the window has.
    m_area = shownArea(m_hwnd, menuHeight());
    if (m_menuBar)
        m_menuBar->setGeometry(0, 0, width(), menuHeight());
    update();
}

void TopWidget::resizeEvent(QResizeEvent*)
{
    takeGeometryFromQt();
}

void TopWidget::moveEvent(QMoveEvent*)
{
    takeGeometryFromQt();
}

void TopWidget::closeEvent(QCloseEvent* e)
{
    // The window decides (WM_CLOSE through the system command).
    e->ignore();
    PostMessage(m_hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void TopWidget::changeEvent(QEvent* e)
{
    // Asking for the active window first keeps an activation that came from the system layer from
    // being sent back to it. A disabled window, such as one behind a modal dialog, is not made
    // active.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && IsWindow(m_hwnd) && GetActiveWindow() != m_hwnd
        && IsWindowEnabled(m_hwnd))
        SetActiveWindow(m_hwnd);
    QWidget::changeEvent(e);
}

namespace {

// Paths of the dropped items that are local files; links to anything else are left out, and
// missing data gives an empty list.
std::vector<std::string> localFiles(const QMimeData* mime)
{
    std::vector<std::string> out;
    if (mime)
        for (const QUrl& u : mime->urls())
            if (u.isLocalFile())
                out.push_back(u.toLocalFile().toStdString());
    return out;
}

} // namespace

// Accepting here only lets the drag in, as soon as one local file is in it. Whether a given spot
// takes files is decided at each move in dragMoveEvent.
void TopWidget::dragEnterEvent(QDragEnterEvent* e)
{
    if (!localFiles(e->mimeData()).empty())
        e->acceptProposedAction();
}

void TopWidget::dragMoveEvent(QDragMoveEvent* e)
{
    HWND h = windowAt(e->position().toPoint() + origin());
    // Climbs from the window under the pointer until one accepts files or a window that is not a
    // child is reached, so a plain control inside an accepting window counts as part of it.
    // Stopping at the non-child keeps the search from going on to an owner.
    while (h && !(GetWindowLong(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) && (styleOf(h) & WS_CHILD))
        h = GetParent(h);
    if (h && (GetWindowLong(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TopWidget::dropEvent(QDropEvent* e)
{
    const auto files = localFiles(e->mimeData());
    const QPoint c = toClient(e->position().toPoint());
    // The drop is accepted only if the system layer found a taker; otherwise the source is not
    // told that its files were received.
    if (!files.empty() && vtsys::shell::dropFiles(m_hwnd, c.x(), c.y(), files))
        e->acceptProposedAction();
}

} // namespace vtdisplay
