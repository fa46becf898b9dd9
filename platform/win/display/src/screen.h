// Internals of the screen backend.
#pragma once

#include "backend.h"
#include "vtsys/winctrl.h"
#include "vtsys/winuser.h"

#include <QMimeData>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <map>
#include <set>

class QAbstractItemDelegate;
class QMenuBar;
class QMenu;
class QSocketNotifier;

namespace vtdisplay {

// Rectangles of the system layer's screen coordinates as Qt rectangles.
inline QRect qrect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
QRect windowScreenRect(HWND h);
QRect clientScreenRect(HWND h);
DWORD styleOf(HWND h);
std::string classOf(HWND h);
std::string textOf(HWND h);
bool isTopLevel(HWND h);
HWND rootOf(HWND h);
// Children, bottom of the z-order first.
std::vector<HWND> childrenBottomUp(HWND h);

// Runs the system layer's message loop until `done` says so: the way every
// modal piece of the screen (message box, popup menu, file dialog) blocks
// its caller while messages and the screen go on.
template<class Done> void modalLoop(Done done);
void runModal(const std::function<bool()>& done);

// On an X server, every window made from now on takes the screen's own
// colormap (see x11_colormap.cpp); elsewhere nothing.
void useScreenColormaps();

// Fills a Qt menu from a menu of the system layer; `choose` gets the id.
void fillMenu(QMenu* qm, HMENU menu, HWND owner, const std::function<void(UINT)>& choose);

// Draws a control of the standard classes as the screen shows it; false
// for windows that show their surface.
bool paintControl(QPainter& p, HWND h, const QRect& client);
// A window's surface as an image over its bits (indices of the system
// palette on a palette screen); null while the window has not painted.
QImage surfaceImage(HWND h);
// A window scroll bar (SB_HORZ / SB_VERT) or a scroll bar control (SB_CTL).
void paintScrollBar(QPainter& p, HWND h, int bar, const QRect& r, bool vertical);
// The entries of an owner-drawn combo box's dropped list as the combo
// box's parent draws them (CB_VTDRAWLISTITEM), for a list widget.
QAbstractItemDelegate* ownerDrawListDelegate(HWND combo, QObject* parent);

// The Qt window of a top-level window.
class TopWidget final : public QWidget {
public:
    explicit TopWidget(HWND h);
    ~TopWidget() override;

    HWND hwnd() const { return m_hwnd; }
    // Takes position, size, title and menu from the window.
    void syncFromWindow();
    void rebuildMenu();
    // The window's text as the title bar's; an empty text leaves the bar
    // blank (Qt would put the program's name there, cut to "..." on a
    // narrow window).
    void showTitle(const std::string& text);
    // Part of the window (screen coordinates) to show again.
    void updateScreenRect(const QRect& r);
    // The system layer's screen position of this widget's origin.
    QPoint origin() const { return m_area.topLeft(); }
    int menuHeight() const;
    // The window as the screen shows it with its frame and caption (what a
    // window manager would add; under the offscreen platform nobody does).
    QImage picture();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void changeEvent(QEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dropEvent(QDropEvent*) override;
    bool focusNextPrevChild(bool) override { return false; }
    bool event(QEvent*) override;

private:
    void paintWindow(QPainter& p, HWND h, bool top, const QRect& clip);
    void paintFrame(QPainter& p, HWND h, const QRect& outer, const QRect& client, bool forceActive = false);
    void takeGeometryFromQt();
    // The deepest visible, enabled window under a point (screen coords).
    HWND windowAt(const QPoint& screen) const;
    bool nonClientPress(HWND h, const QPoint& screen, Qt::MouseButton button);
    QPoint toClient(const QPoint& local) const; // client coords of m_hwnd

    HWND m_hwnd;
    QMenuBar* m_menuBar = nullptr;
    QRect m_area; // system screen coordinates of what this widget shows
    bool m_syncing = false;
    std::set<int> m_textKeys; // keys whose press went in as text

    // A drag of the screen's own: moving or sizing a child window, or a
    // scroll bar thumb.
    enum class Drag { None, Move, Size, Thumb, Arrow };
    Drag m_drag = Drag::None;
    HWND m_dragWindow = nullptr;
    int m_dragBar = 0;
    QPoint m_dragStart;
    QRect m_dragRect;
    int m_dragCode = 0;
};

class ScreenBackend final : public vtsys::backend::Backend {
public:
    ScreenBackend();
    ~ScreenBackend() override;

    bool isHeadless() const override { return false; }
    void windowCreated(HWND) override { }
    void windowDestroyed(HWND) override;
    void windowMoved(HWND, const RECT&) override;
    void windowShown(HWND, bool) override;
    void windowTextChanged(HWND, const std::string&) override;
    void windowEnabled(HWND, bool) override;
    void windowActivated(HWND) override;
    void focusChanged(HWND) override;
    void menuChanged(HWND) override;
    int releaseDC(HWND, HDC) override;
    void cursorChanged(HCURSOR) override;
    void beep(UINT) override;
    int waitForEvents(const int* fds, int count, int timeoutMs) override;
    void pumpEvents() override;
    int messageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
    UINT trackPopupMenu(HMENU, HWND owner, int x, int y, UINT flags, bool& shown) override;
    int trackDropList(HWND combo, const std::vector<std::string>& items, int current, const RECT& below, int width,
        int rows, bool& shown) override;
    void cancelModal() override;
    int runFileDialog(OPENFILENAMEA& ofn, bool save, vtsys::backend::FileDialogHook& host) override;
    int runColorDialog(HWND owner, COLORREF initial, DWORD flags, COLORREF& colour, COLORREF (&custom)[16]) override;
    bool clipboardCarries(UINT format) const override;
    void clipboardPublish(const std::vector<ClipboardItem>& items) override;
    uint64_t clipboardForeignSerial() override;
    std::vector<UINT> clipboardFormats() override;
    bool clipboardFetch(UINT format, std::vector<unsigned char>& bytes) override;

    TopWidget* widget(HWND top) const;
    static ScreenBackend* instance();
    bool onGuiThread() const;
    void updateWindow(HWND h);

private:
    std::map<uint32_t, TopWidget*> m_widgets;
    std::map<int, QSocketNotifier*> m_notifiers;
    int m_pumpDepth = 0;

    void watchClipboard();
    void keepAboveOwner(HWND h, TopWidget* w);
    void takeKeysIfActive(HWND h, TopWidget* w);

    // VISTREL_SCREENSHOT names a PNG file: the first time the program
    // waits with its main window painted (and, with VISTREL_SCREENSHOT_WHEN,
    // a window whose text holds that text shown), the window's picture is
    // saved there, with "<file>.txt" listing the windows in it and the
    // message boxes shown in front of it ("box caption: text").
    void screenshotWhenReady();
    bool m_shotPending = false;
    std::vector<std::string> m_openBoxes; // texts of the message boxes shown now
    std::string m_shotPath;
    std::string m_shotWhen;
    // Counts the changes of Qt's clipboard; the data this process put
    // there last (null once replaced).
    std::atomic<uint64_t> m_clipboardSerial {1};
    QPointer<QMimeData> m_published;
};

// Packed device-independent bitmaps (the clipboard's form) and images.
QImage dibToImage(const unsigned char* p, size_t n);
std::vector<unsigned char> imageToDib(QImage img);

} // namespace vtdisplay
