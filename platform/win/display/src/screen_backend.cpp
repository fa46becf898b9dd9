// The screen backend: the window notifications of the system layer, the
// event pump and the modal pieces (message boxes, popup menus, file
// dialogs).
#include "screen.h"

#include "vtdisplay/display.h"
#include "vtsys/commdlg.h"
#include "vtsys/harness.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QBoxLayout>
#include <QAbstractItemView>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QSessionManager>
#include <QPushButton>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace vtdisplay {

namespace {

ScreenBackend* g_instance = nullptr;

int pollNow(const int* fds, int count)
{
    std::vector<pollfd> set(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        set[static_cast<size_t>(i)] = pollfd {fds[i], POLLIN, 0};
    const int rc = ::poll(set.data(), set.size(), 0);
    return rc < 0 ? 0 : rc;
}

} // namespace

// ---- helpers over the public interface ---------------------------------

QRect windowScreenRect(HWND h)
{
    RECT r {};
    GetWindowRect(h, &r);
    return qrect(r);
}

QRect clientScreenRect(HWND h)
{
    RECT r {};
    GetClientRect(h, &r);
    POINT o {0, 0};
    ClientToScreen(h, &o);
    return QRect(o.x, o.y, r.right - r.left, r.bottom - r.top);
}

DWORD styleOf(HWND h)
{
    return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
}

std::string classOf(HWND h)
{
    char buf[128] = "";
    GetClassName(h, buf, sizeof buf);
    for (char* c = buf; *c; ++c)
        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    return buf;
}

std::string textOf(HWND h)
{
    const int n = GetWindowTextLength(h);
    std::string s(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
    GetWindowText(h, s.data(), n + 1);
    s.resize(std::strlen(s.c_str()));
    return s;
}

bool isTopLevel(HWND h)
{
    return IsWindow(h) && !(styleOf(h) & WS_CHILD) && GetAncestor(h, GA_PARENT) == GetDesktopWindow();
}

HWND rootOf(HWND h)
{
    HWND r = GetAncestor(h, GA_ROOT);
    return r ? r : h;
}

std::vector<HWND> childrenBottomUp(HWND h)
{
    std::vector<HWND> out;
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        out.push_back(c);
    std::reverse(out.begin(), out.end());
    return out;
}

// The dropped list of a combo box: Escape closes it, Enter takes the
// highlighted item.
class DropList : public QListWidget {
public:
    std::function<void()> onEnter;
    std::function<void(QListWidgetItem*)> onChoose;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape) {
            close();
            return;
        }
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && onEnter) {
            onEnter();
            return;
        }
        QListWidget::keyPressEvent(e);
    }
    // The button coming up over an item chooses it, also when its press
    // was the one that opened the list.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (QListWidgetItem* item = itemAt(e->position().toPoint()); item && onChoose) {
            onChoose(item);
            return;
        }
        QListWidget::mouseReleaseEvent(e);
    }
    // However it closes, the modal loop waiting in WaitMessage wakes to
    // see it (a message of the thread's own).
    void hideEvent(QHideEvent* e) override
    {
        PostMessage(nullptr, WM_NULL, 0, 0);
        QListWidget::hideEvent(e);
    }
};

void runModal(const std::function<bool()>& done)
{
    while (!done()) {
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            continue;
        }
        if (!done())
            WaitMessage();
    }
}

namespace {

// Opens a Qt dialog and runs the modal loop until the dialog is finished or
// hidden.  The loop waiting in WaitMessage wakes to see the end (a message
// of the thread's own): Qt's events alone do not wake it.
void runModalDialog(QDialog& dialog)
{
    bool finished = false;
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&finished] {
        finished = true;
        PostMessage(nullptr, WM_NULL, 0, 0);
    });
    dialog.open();
    runModal([&] { return finished || !dialog.isVisible(); });
}

} // namespace

// ---- the backend ----------------------------------------------------------

ScreenBackend::ScreenBackend()
{
    g_instance = this;
    // Windows are placed and sized from the system layer's screen: on a
    // real display that is the display's size (the offscreen platform has
    // no size of its own and keeps the layer's virtual screen).
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            vtsys::harness::setScreenSize(screen->geometry().width(), screen->geometry().height());
    useScreenColormaps();
    watchClipboard();
    if (const char* shot = std::getenv("VISTREL_SCREENSHOT"); shot && *shot) {
        m_shotPending = true;
        m_shotPath = shot;
        if (const char* when = std::getenv("VISTREL_SCREENSHOT_WHEN"))
            m_shotWhen = when;
    }
}

ScreenBackend::~ScreenBackend()
{
    if (g_instance == this)
        g_instance = nullptr;
}

ScreenBackend* ScreenBackend::instance()
{
    return g_instance;
}

bool ScreenBackend::onGuiThread() const
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

TopWidget* ScreenBackend::widget(HWND top) const
{
    auto it = m_widgets.find(vtHandleId(top));
    return it == m_widgets.end() ? nullptr : it->second;
}

void ScreenBackend::updateWindow(HWND h)
{
    if (!onGuiThread())
        return;
    if (TopWidget* w = widget(rootOf(h)))
        w->updateScreenRect(windowScreenRect(h));
}

void ScreenBackend::windowDestroyed(HWND h)
{
    if (!onGuiThread())
        return;
    auto it = m_widgets.find(vtHandleId(h));
    if (it != m_widgets.end()) {
        TopWidget* w = it->second;
        m_widgets.erase(it);
        w->hide();
        w->deleteLater();
        return;
    }
    for (auto& [id, w] : m_widgets)
        w->update();
}

void ScreenBackend::windowMoved(HWND h, const RECT&)
{
    if (!onGuiThread())
        return;
    if (TopWidget* w = widget(h)) {
        w->syncFromWindow();
        return;
    }
    if (TopWidget* w = widget(rootOf(h)))
        w->update();
}

// An owned window (a tool's modeless dialog) stays above its owner, as the
// window manager keeps a transient window above its parent.  A hidden
// owner keeps nothing above anything: the nearest owner up the chain that
// is shown is taken (a dialog that hides while its sub-dialog is open
// leaves that one above the main window, as owned windows stay above their
// owners' owners).  The owner may itself be shown inside another window (a
// file dialog's panel): the window that holds it is the parent.  A shown
// window whose parent changes is shown again, so that the window manager
// reads the new one.
void ScreenBackend::keepAboveOwner(HWND h, TopWidget* w)
{
    QWidget* holder = nullptr;
    for (HWND owner = GetWindow(h, GW_OWNER); owner && !holder; owner = GetWindow(owner, GW_OWNER)) {
        TopWidget* ownerWidget = widget(rootOf(owner));
        if (ownerWidget && ownerWidget != w && ownerWidget->window()->isVisible())
            holder = ownerWidget->window();
    }
    if (!holder)
        return;
    w->winId();
    holder->winId();
    QWindow* window = w->windowHandle();
    QWindow* parent = holder->windowHandle();
    if (!window || !parent || window->transientParent() == parent)
        return;
    window->setTransientParent(parent);
    if (w->isVisible()) {
        w->hide();
        w->show();
        takeKeysIfActive(h, w);
    }
}

// A window the layer made active while it was hidden, or shown again to
// change its parent, asks the window manager for the keys once it shows:
// the request made while it was hidden went nowhere, and the manager gives
// a window mapped again no keys of its own.
void ScreenBackend::takeKeysIfActive(HWND h, TopWidget* w)
{
    if (GetActiveWindow() != h || !w->isVisible() || w->isActiveWindow()
        || QGuiApplication::platformName() == "offscreen")
        return;
    w->raise();
    w->activateWindow();
}

void ScreenBackend::windowShown(HWND h, bool visible)
{
    if (!onGuiThread())
        return;
    if (isTopLevel(h)) {
        TopWidget* w = widget(h);
        if (visible && !w) {
            w = new TopWidget(h);
            m_widgets[vtHandleId(h)] = w;
            keepAboveOwner(h, w);
        }
        if (!w)
            return;
        if (visible) {
            w->syncFromWindow();
            w->show();
            takeKeysIfActive(h, w);
        } else {
            w->hide();
        }
        // The windows it owns stay above the nearest owner still shown.
        for (auto& [id, owned] : m_widgets)
            if (owned != w && owned->isVisible())
                keepAboveOwner(vtHandleFromId<HWND>(id), owned);
        return;
    }
    if (TopWidget* w = widget(rootOf(h)))
        w->update();
}

void ScreenBackend::windowTextChanged(HWND h, const std::string& text)
{
    if (!onGuiThread())
        return;
    if (TopWidget* w = widget(h))
        w->showTitle(text);
    else
        updateWindow(h);
}

void ScreenBackend::windowEnabled(HWND h, bool enabled)
{
    if (!onGuiThread())
        return;
    if (TopWidget* w = widget(h))
        w->setEnabled(enabled);
    else
        updateWindow(h);
}

void ScreenBackend::windowActivated(HWND h)
{
    if (!onGuiThread() || !h)
        return;
    if (TopWidget* w = widget(h))
        if (!w->isActiveWindow() && w->isVisible()) {
            if (QGuiApplication::platformName() != "offscreen")
                w->raise();
            w->activateWindow();
        }
}

void ScreenBackend::focusChanged(HWND)
{
    if (!onGuiThread())
        return;
    for (auto& [id, w] : m_widgets)
        w->update();
}

void ScreenBackend::menuChanged(HWND h)
{
    if (!onGuiThread())
        return;
    if (TopWidget* w = widget(h))
        w->rebuildMenu();
}

int ScreenBackend::releaseDC(HWND h, HDC dc)
{
    const int rc = Backend::releaseDC(h, dc);
    if (h && onGuiThread())
        if (TopWidget* w = widget(rootOf(h)))
            w->updateScreenRect(clientScreenRect(h));
    return rc;
}

void ScreenBackend::cursorChanged(HCURSOR cursor)
{
    if (!onGuiThread())
        return;
    // A module's cursor with a picture of its own shows that picture.
    if (const VtCursorImage* image = cursor ? vtsysCursorImage(cursor) : nullptr) {
        QImage picture(image->width, image->height, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) {
                const char c = image->rows[y][x];
                if (c == '#' || c == 'o')
                    picture.setPixel(x, y, c == '#' ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            }
        const QCursor shown(QPixmap::fromImage(picture), image->hotX, image->hotY);
        for (auto& [wid, w] : m_widgets)
            w->setCursor(shown);
        return;
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    const uint32_t id = vtHandleId(cursor);
    if (!cursor) {
        shape = Qt::BlankCursor;
    } else if ((id & 0xFFF00000u) == 0x7F000000u) {
        switch (id & 0xFFFFu) {
        case 32513:
            shape = Qt::IBeamCursor;
            break;
        case 32514:
            shape = Qt::WaitCursor;
            break;
        case 32515:
            shape = Qt::CrossCursor;
            break;
        case 32516:
            shape = Qt::UpArrowCursor;
            break;
        case 32642:
            shape = Qt::SizeFDiagCursor;
            break;
        case 32643:
            shape = Qt::SizeBDiagCursor;
            break;
        case 32644:
            shape = Qt::SizeHorCursor;
            break;
        case 32645:
            shape = Qt::SizeVerCursor;
            break;
        case 32646:
            shape = Qt::SizeAllCursor;
            break;
        case 32648:
            shape = Qt::ForbiddenCursor;
            break;
        case 32649:
            shape = Qt::PointingHandCursor;
            break;
        case 32650:
            shape = Qt::BusyCursor;
            break;
        default:
            break;
        }
    }
    for (auto& [wid, w] : m_widgets)
        w->setCursor(QCursor(shape));
}

void ScreenBackend::beep(UINT)
{
    QApplication::beep();
}

void ScreenBackend::pumpEvents()
{
    if (!onGuiThread() || m_pumpDepth > 0)
        return;
    ++m_pumpDepth;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --m_pumpDepth;
}

int ScreenBackend::waitForEvents(const int* fds, int count, int timeoutMs)
{
    if (!onGuiThread())
        return Backend::waitForEvents(fds, count, timeoutMs);
    // The program waits with nothing left to do: its windows are painted.
    if (m_shotPending && timeoutMs != 0 && m_pumpDepth == 0)
        screenshotWhenReady();
    ++m_pumpDepth;
    // Qt watches the descriptors while it waits; the notifiers are off
    // again outside, so that a descriptor left readable cannot spin Qt's
    // own loops (a native dialog's, for one).
    bool woke = false;
    std::vector<QSocketNotifier*> active;
    for (int i = 0; i < count; ++i) {
        QSocketNotifier*& n = m_notifiers[fds[i]];
        if (!n) {
            n = new QSocketNotifier(static_cast<qintptr>(fds[i]), QSocketNotifier::Read);
            QObject::connect(n, &QSocketNotifier::activated, n, [n] { n->setEnabled(false); });
        }
        n->setEnabled(true);
        active.push_back(n);
    }
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&woke] { woke = true; });
    if (timeoutMs >= 0)
        timer.start(timeoutMs);
    int ready = pollNow(fds, count);
    while (ready == 0 && !woke) {
        QCoreApplication::sendPostedEvents();
        QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
        if (!d)
            break;
        d->processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        ready = pollNow(fds, count);
        // Input handled by Qt posts messages (the wake descriptor then is
        // readable); painting and the like need no return to the caller.
        if (ready || woke)
            break;
        bool anyFired = false;
        for (QSocketNotifier* n : active)
            if (!n->isEnabled())
                anyFired = true;
        if (anyFired)
            ready = pollNow(fds, count);
        if (anyFired && ready == 0)
            for (QSocketNotifier* n : active)
                n->setEnabled(true);
    }
    for (QSocketNotifier* n : active)
        n->setEnabled(false);
    --m_pumpDepth;
    return ready;
}

namespace {

struct BoxButton {
    int id;
    const char* text;
    QMessageBox::ButtonRole role;
};

std::vector<BoxButton> boxButtons(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "OK", QMessageBox::AcceptRole}, {IDCANCEL, "Cancel", QMessageBox::RejectRole}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "&Abort", QMessageBox::RejectRole}, {IDRETRY, "&Retry", QMessageBox::AcceptRole},
            {IDIGNORE, "&Ignore", QMessageBox::AcceptRole}};
    case MB_YESNOCANCEL:
        return {{IDYES, "&Yes", QMessageBox::YesRole}, {IDNO, "&No", QMessageBox::NoRole},
            {IDCANCEL, "Cancel", QMessageBox::RejectRole}};
    case MB_YESNO:
        return {{IDYES, "&Yes", QMessageBox::YesRole}, {IDNO, "&No", QMessageBox::NoRole}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "&Retry", QMessageBox::AcceptRole}, {IDCANCEL, "Cancel", QMessageBox::RejectRole}};
    case MB_CANCELTRYCONTINUE:
        return {{IDCANCEL, "Cancel", QMessageBox::RejectRole}, {IDTRYAGAIN, "&Try Again", QMessageBox::AcceptRole},
            {IDCONTINUE, "&Continue", QMessageBox::AcceptRole}};
    default:
        return {{IDOK, "OK", QMessageBox::AcceptRole}};
    }
}

} // namespace

int ScreenBackend::messageBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    if (!onGuiThread())
        return 0;
    QWidget* parent = owner ? widget(rootOf(owner)) : nullptr;
    QMessageBox box(parent);
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONASTERISK:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    const auto buttons = boxButtons(type);
    std::map<QAbstractButton*, int> ids;
    QPushButton* cancel = nullptr;
    const size_t def = std::min<size_t>((type >> 8) & 0x0F, buttons.size() - 1);
    for (size_t i = 0; i < buttons.size(); ++i) {
        QPushButton* b = box.addButton(QString::fromUtf8(buttons[i].text), buttons[i].role);
        ids[b] = buttons[i].id;
        if (buttons[i].id == IDCANCEL)
            cancel = b;
        if (i == def)
            box.setDefaultButton(b);
    }
    // Escape (or the close box) answers Cancel, or OK for a lone OK button.
    if (cancel)
        box.setEscapeButton(cancel);
    else if (buttons.size() == 1)
        box.setEscapeButton(box.buttons().front());
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    m_openBoxes.push_back(caption + ": " + text);
    runModalDialog(box);
    m_openBoxes.pop_back();
    auto it = ids.find(box.clickedButton());
    if (it != ids.end())
        return it->second;
    return cancel ? IDCANCEL : buttons.front().id;
}

void ScreenBackend::cancelModal()
{
    if (!onGuiThread())
        return;
    // Each modal piece runs its own loop until its widget is hidden; the
    // loops see that and give the Escape answer.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else if (auto* menu = qobject_cast<QMenu*>(w))
            menu->close();
        else if (w->windowType() == Qt::Popup)
            w->close();
    }
}

UINT ScreenBackend::trackPopupMenu(HMENU menu, HWND owner, int x, int y, UINT, bool& shown)
{
    shown = false;
    if (!onGuiThread())
        return 0;
    shown = true;
    QMenu qm;
    UINT chosen = 0;
    fillMenu(&qm, menu, owner, [&chosen](UINT id) { chosen = id; });
    QPoint global(x, y);
    if (owner)
        if (TopWidget* w = widget(rootOf(owner)))
            global = w->mapToGlobal(QPoint(x, y) - w->origin());
    bool closed = false;
    // The modal loop waiting in WaitMessage wakes to see the end (a message
    // of the thread's own): Qt's events alone do not wake it.
    QObject::connect(&qm, &QMenu::aboutToHide, &qm, [&closed] {
        closed = true;
        PostMessage(nullptr, WM_NULL, 0, 0);
    });
    qm.popup(global);
    // Actions fire after aboutToHide: one more round of events takes them.
    runModal([&] { return closed; });
    QCoreApplication::processEvents();
    return chosen;
}

int ScreenBackend::trackDropList(
    HWND combo, const std::vector<std::string>& items, int current, const RECT& below, int width, int rows, bool& shown)
{
    shown = false;
    if (!onGuiThread())
        return -1;
    TopWidget* top = widget(rootOf(combo));
    if (!top)
        return -1;
    shown = true;
    // A popup window: Qt closes it on Escape and on a click outside it, and
    // gives it the keyboard while it is up.
    DropList list;
    list.setWindowFlags(Qt::Popup);
    list.setMouseTracking(true);
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (styleOf(combo) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
        list.setItemDelegate(ownerDrawListDelegate(combo, &list));
        list.setUniformItemSizes(true);
    }
    for (const std::string& text : items)
        list.addItem(QString::fromUtf8(text.c_str()));
    if (current >= 0 && current < list.count())
        list.setCurrentRow(current);
    int chosen = -1;
    QObject::connect(
        &list, &QListWidget::itemEntered, &list, [&list](QListWidgetItem* item) { list.setCurrentItem(item); });
    auto choose = [&](QListWidgetItem* item) {
        chosen = list.row(item);
        list.close();
    };
    list.onChoose = choose;
    QObject::connect(&list, &QListWidget::itemActivated, &list, choose);
    list.onEnter = [&] {
        if (QListWidgetItem* item = list.currentItem())
            choose(item);
    };
    // The list is as high as its rows: no empty band under the last item,
    // and no scroll bar when every item fits (a row of another script can be
    // taller than the first, its font being another).
    int rowHeight = 0;
    for (int i = 0; i < std::min(list.count(), 256); ++i)
        rowHeight = std::max(rowHeight, list.sizeHintForRow(i));
    if (rowHeight <= 0)
        rowHeight = list.fontMetrics().height() + 2;
    list.resize(width, rows * rowHeight + 2 * list.frameWidth());
    QPoint at = top->mapToGlobal(QPoint(below.left, below.bottom) - top->origin());
    // Above the field when the screen ends below it.
    if (QScreen* screen = top->screen(); screen && at.y() + list.height() > screen->geometry().bottom())
        at.setY(at.y() - (below.bottom - below.top) - list.height());
    list.move(at);
    list.show();
    if (current >= 0)
        list.scrollToItem(list.item(current));
    runModal([&] { return !list.isVisible(); });
    return chosen;
}

namespace {

// The file dialog's detail columns (name, size, type, date) show whole:
// the dialog opens wide enough for them on the screen it shows on, and the
// columns take their contents' width each time a folder has been read.
void showColumnsWhole(QFileDialog& dlg, QWidget* parent)
{
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    dlg.resize(std::min(880, area.width() - 40), std::min(500, area.height() - 60));
    auto* model = dlg.findChild<QFileSystemModel*>();
    auto* details = dlg.findChild<QTreeView*>();
    if (!model || !details)
        return;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, details, [details] {
        QHeaderView* header = details->header();
        int others = 0;
        for (int column = 0; column < header->count(); ++column) {
            details->resizeColumnToContents(column);
            if (column > 0)
                others += header->sectionSize(column);
        }
        // The name takes the room the other columns leave.
        header->resizeSection(0, std::max(header->sectionSize(0), details->viewport()->width() - others));
    });
}

// The Qt file dialog of one Open or Save As call: it tells the call's host
// what the user does (folder, selection, type), answers the host's CDM_
// questions from what it shows, and asks the host at OK (CDN_FILEOK), which
// lays the choice into the record and may keep the dialog open.
class HookedFileDialog final : public QFileDialog, public vtsys::backend::FileDialogView {
public:
    HookedFileDialog(QWidget* parent, vtsys::backend::FileDialogHook& host)
        : QFileDialog(parent)
        , m_host(host)
    {
    }

    // The filter texts as shown, in the record's order.
    void setFilters(const QStringList& filters) { m_filters = filters; }

    // From now on the user's changes reach the host.
    void startWatching()
    {
        m_folder = currentFolder();
        m_names = selectedNames();
        QObject::connect(this, &QFileDialog::directoryEntered, this, [this] { checkFolder(); });
        QObject::connect(this, &QFileDialog::currentChanged, this, [this] { checkSelection(); });
        QObject::connect(this, &QFileDialog::filterSelected, this, [this](const QString& f) {
            if (const qsizetype i = m_filters.indexOf(f); i >= 0)
                m_host.typeChosen(static_cast<DWORD>(i + 1));
        });
        // Ranges of several files change the selection without a new
        // current item; the list and detail views share one selection.
        if (auto* list = findChild<QAbstractItemView*>("listView"); list && list->selectionModel())
            QObject::connect(
                list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { checkSelection(); });
    }

    std::string currentFolder() const override
    {
        std::string folder = directory().absolutePath().toStdString();
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return folder;
    }

    std::vector<std::string> selectedNames() const override
    {
        std::vector<std::string> names;
        const QDir folder = directory();
        for (const QString& f : selectedFiles()) {
            // With nothing chosen the dialog answers its folder.  A file of
            // another folder (a whole path typed) keeps its whole path.
            QString name = folder.relativeFilePath(f);
            if (name.startsWith(QLatin1String("../")) || name.contains(QLatin1Char('/')))
                name = QFileInfo(f).absoluteFilePath();
            if (!name.isEmpty() && name != ".")
                names.push_back(name.toStdString());
        }
        return names;
    }

    bool setControlText(int id, const std::string& text) override
    {
        const QString t = QString::fromUtf8(text.c_str());
        switch (id) {
        case IDOK:
            setLabelText(QFileDialog::Accept, t);
            return true;
        case IDCANCEL:
            setLabelText(QFileDialog::Reject, t);
            return true;
        case vtsys::backend::kFileDlgNameLabel:
            setLabelText(QFileDialog::FileName, t);
            return true;
        case vtsys::backend::kFileDlgTypeLabel:
            setLabelText(QFileDialog::FileType, t);
            return true;
        case vtsys::backend::kFileDlgNameField:
            if (auto* edit = findChild<QLineEdit*>("fileNameEdit")) {
                edit->setText(t);
                return true;
            }
            return false;
        default:
            return false;
        }
    }

    bool hideControl(int id) override
    {
        QWidget* w = nullptr;
        if (id == IDOK || id == IDCANCEL) {
            if (auto* box = findChild<QDialogButtonBox*>("buttonBox"))
                for (QAbstractButton* b : box->buttons())
                    if (box->buttonRole(b)
                        == (id == IDOK ? QDialogButtonBox::AcceptRole : QDialogButtonBox::RejectRole))
                        w = b;
        } else {
            const char* name = id == FILEDLG_TYPE_LIST    ? "fileTypeCombo"
                : id == vtsys::backend::kFileDlgTypeLabel ? "fileTypeLabel"
                : id == vtsys::backend::kFileDlgNameLabel ? "fileNameLabel"
                : id == vtsys::backend::kFileDlgNameField ? "fileNameEdit"
                                                          : nullptr;
            w = name ? findChild<QWidget*>(name) : nullptr;
        }
        if (!w)
            return false;
        w->hide();
        return true;
    }

    void done(int result) override
    {
        if (result == QDialog::Accepted) {
            // The type shown is the record's before the hook hears of OK.
            if (const qsizetype i = m_filters.indexOf(selectedNameFilter()); i >= 0)
                m_host.typeChosen(static_cast<DWORD>(i + 1));
            std::vector<std::string> paths;
            for (const QString& f : selectedFiles())
                paths.push_back(f.toStdString());
            const int ok = paths.empty() ? -1 : m_host.fileOk(paths);
            if (ok == 0)
                return;
            if (ok < 0)
                result = QDialog::Rejected; // the choice does not fit the record
        }
        QFileDialog::done(result);
    }

private:
    // The host hears of another folder before the selection in it.
    void checkFolder()
    {
        const std::string folder = currentFolder();
        if (folder == m_folder)
            return;
        m_folder = folder;
        m_host.folderChanged();
        m_names = selectedNames();
    }
    void checkSelection()
    {
        checkFolder();
        std::vector<std::string> names = selectedNames();
        if (names == m_names)
            return;
        m_names = std::move(names);
        m_host.selectionChanged();
    }

    vtsys::backend::FileDialogHook& m_host;
    QStringList m_filters;
    std::string m_folder;
    std::vector<std::string> m_names;
};

// Tab and Shift+Tab leave the hook's panel for the file dialog's next
// control: the panel's own widget keeps them otherwise.
class PanelTabFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        auto* from = static_cast<QWidget*>(watched);
        // Escape in the panel cancels the file dialog, as it does anywhere
        // else in it.
        if (key == Qt::Key_Escape) {
            if (auto* dialog = qobject_cast<QDialog*>(from->window())) {
                dialog->reject();
                return true;
            }
            return false;
        }
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
            return false;
        QWidget* to = from;
        do
            to = key == Qt::Key_Tab ? to->nextInFocusChain() : to->previousInFocusChain();
        while (to && to != from && !(to->isVisible() && to->isEnabled() && (to->focusPolicy() & Qt::TabFocus)));
        if (to && to != from)
            to->setFocus(key == Qt::Key_Tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
};

} // namespace

int ScreenBackend::runFileDialog(OPENFILENAMEA& ofn, bool save, vtsys::backend::FileDialogHook& host)
{
    if (!onGuiThread())
        return -1;
    QWidget* parent = ofn.hwndOwner ? widget(rootOf(ofn.hwndOwner)) : nullptr;
    HookedFileDialog dlg(parent, host);
    // The host asks the dialog only while it lives.
    struct ViewEnd {
        vtsys::backend::FileDialogHook& host;
        ~ViewEnd() { host.view = nullptr; }
    } viewEnd {host};
    host.view = &dlg;
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    const bool multi = !save && (ofn.Flags & OFN_ALLOWMULTISELECT);
    dlg.setFileMode(save                      ? QFileDialog::AnyFile
            : multi                           ? QFileDialog::ExistingFiles
            : (ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                              : QFileDialog::AnyFile);
    if (!(ofn.Flags & OFN_OVERWRITEPROMPT))
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (ofn.lpstrTitle)
        dlg.setWindowTitle(QString::fromUtf8(ofn.lpstrTitle));
    QStringList filters;
    if (ofn.lpstrFilter)
        for (const char* p = ofn.lpstrFilter; *p;) {
            const QString shown = QString::fromUtf8(p);
            p += std::strlen(p) + 1;
            if (!*p)
                break;
            QString pattern = QString::fromUtf8(p).replace(';', ' ');
            p += std::strlen(p) + 1;
            filters << QString("%1 (%2)").arg(shown, pattern);
        }
    dlg.setFilters(filters);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        const int idx = ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= static_cast<DWORD>(filters.size())
            ? static_cast<int>(ofn.nFilterIndex) - 1
            : 0;
        dlg.selectNameFilter(filters[idx]);
    }
    if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir)
        dlg.setDirectory(QString::fromUtf8(ofn.lpstrInitialDir).replace('\\', '/'));
    if (ofn.lpstrFile && *ofn.lpstrFile)
        dlg.selectFile(QString::fromUtf8(ofn.lpstrFile).replace('\\', '/'));
    if (ofn.lpstrDefExt && *ofn.lpstrDefExt)
        dlg.setDefaultSuffix(QString::fromUtf8(ofn.lpstrDefExt));
    dlg.setWindowModality(Qt::ApplicationModal);
    showColumnsWhole(dlg, parent);
    // The hook's dialog shows in a panel: one made from the caller's
    // template beside the file list, an empty one (whose controls the hook
    // adds from the bottom of the width it is given) below the buttons.
    // Its widget goes before the dialog does.
    QPointer<TopWidget> panelWindow;
    struct PanelEnd {
        ScreenBackend& backend;
        QPointer<TopWidget>& w;
        HWND h;
        ~PanelEnd()
        {
            if (!w)
                return;
            if (backend.widget(h) == w)
                backend.m_widgets.erase(vtHandleId(h));
            delete w.data();
        }
    };
    const bool templated = (ofn.Flags & (OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE)) == OFN_ENABLETEMPLATE;
    if (host.hasPanel() && !host.start(templated ? 0 : std::max(200, dlg.width() - 24)))
        return 0;
    PanelEnd panelEnd {*this, panelWindow, host.hasPanel() ? host.dialog : nullptr};
    if (host.hasPanel()) {
        auto* panel = new QWidget(&dlg);
        panelWindow = new TopWidget(host.dialog);
        panelWindow->setParent(panel, Qt::Widget);
        panelWindow->installEventFilter(new PanelTabFilter(panelWindow));
        m_widgets[vtHandleId(host.dialog)] = panelWindow;
        const QRect area = windowScreenRect(host.dialog);
        panelWindow->setFixedSize(area.size());
        auto* grid = qobject_cast<QGridLayout*>(dlg.layout());
        // Beside the list unless the template is a wide strip.
        const bool beside = templated && grid && area.width() <= 2 * area.height();
        if (beside) {
            auto* column = new QVBoxLayout(panel);
            column->setContentsMargins(6, 0, 0, 0);
            column->addWidget(panelWindow);
            column->addStretch(1);
            int row = 1, col = 0, rows = 1, cols = 1;
            if (auto* list = dlg.findChild<QWidget*>("splitter"); list && grid->indexOf(list) >= 0)
                grid->getItemPosition(grid->indexOf(list), &row, &col, &rows, &cols);
            grid->addWidget(panel, row, grid->columnCount(), rows, 1);
            // The list keeps its room unless the screen is too narrow.
            const QScreen* screen = dlg.screen() ? dlg.screen() : QGuiApplication::primaryScreen();
            const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
            dlg.resize(std::min(dlg.width() + area.width() + 12, room.width() - 20),
                std::min(std::max(dlg.height(), area.height() + 120), room.height() - 40));
        } else {
            auto* line = new QHBoxLayout(panel);
            line->setContentsMargins(0, 0, 0, 0);
            line->addWidget(panelWindow);
            line->addStretch(1);
            if (grid)
                grid->addWidget(panel, grid->rowCount(), 0, 1, grid->columnCount());
            else if (dlg.layout())
                dlg.layout()->addWidget(panel);
        }
        ShowWindow(host.dialog, SW_SHOWNA);
    }
    dlg.startWatching();
    runModalDialog(dlg);
    // At OK the host has laid the choice into the record (see done).
    return dlg.result() == QDialog::Accepted ? 1 : 0;
}

int ScreenBackend::runColorDialog(HWND owner, COLORREF initial, DWORD, COLORREF& colour, COLORREF (&custom)[16])
{
    if (!onGuiThread())
        return -1;
    // Qt's dialog always shows its whole picker: the fully open form.
    const auto toQt = [](COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); };
    const int kept = std::min(16, QColorDialog::customCount());
    for (int i = 0; i < kept; ++i)
        QColorDialog::setCustomColor(i, toQt(custom[i]));
    QWidget* parent = owner ? widget(rootOf(owner)) : nullptr;
    QColorDialog dlg(toQt(initial), parent);
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    dlg.setWindowModality(Qt::ApplicationModal);
    runModalDialog(dlg);
    if (dlg.result() != QDialog::Accepted)
        return 0;
    const QColor chosen = dlg.selectedColor();
    if (!chosen.isValid())
        return 0;
    colour = RGB(chosen.red(), chosen.green(), chosen.blue());
    for (int i = 0; i < kept; ++i) {
        const QColor c = QColorDialog::customColor(i);
        custom[i] = RGB(c.red(), c.green(), c.blue());
    }
    return 1;
}

// ---- entry points -----------------------------------------------------------

namespace {

bool makeApplication()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    if (QCoreApplication::instance())
        return false; // a plain GUI application without widgets came first
    static int argc = 1;
    static char arg0[] = "Vistrel Prime";
    static char* argv[] = {arg0, nullptr};
    auto* app = new QApplication(argc, argv);
    app->setQuitOnLastWindowClosed(false);
#ifndef QT_NO_SESSIONMANAGER
    // The desktop's log-out: the windows are asked as the system asks them
    // (WM_QUERYENDSESSION); one that refuses (a dialog that must be closed
    // first) keeps the session.
    QObject::connect(app, &QGuiApplication::commitDataRequest, app, [](QSessionManager& manager) {
        const bool mayAsk = manager.allowsInteraction();
        if (!vtsysQueryEndSession() && mayAsk)
            manager.cancel();
    });
#endif
    return true;
}

} // namespace

bool installScreenBackend()
{
    if (ScreenBackend::instance())
        return true;
    if (!makeApplication())
        return false;
    vtsys::backend::install(std::make_unique<ScreenBackend>());
    return true;
}

QWidget* widgetOf(HWND topLevel)
{
    ScreenBackend* b = ScreenBackend::instance();
    return b ? b->widget(topLevel) : nullptr;
}

QImage grabWindow(HWND topLevel)
{
    QWidget* w = widgetOf(topLevel);
    return w ? w->grab().toImage() : QImage();
}

QPoint clientOffsetIn(HWND topLevel, HWND window)
{
    ScreenBackend* b = ScreenBackend::instance();
    TopWidget* w = b ? b->widget(topLevel) : nullptr;
    if (!w)
        return QPoint();
    return clientScreenRect(window).topLeft() - w->origin();
}

} // namespace vtdisplay

// Called by libvtsys when it chooses the screen: null when Qt cannot open
// one.  The application object is made here, before the system layer's
// text code would make a plain one.
extern "C" __attribute__((visibility("default"))) vtsys::backend::Backend* vtdisplayCreateBackend()
{
    if (!vtdisplay::makeApplication())
        return nullptr;
    return new vtdisplay::ScreenBackend();
}
