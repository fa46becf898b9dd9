// Windows on an X server take the screen's own colormap.  Qt gives every
// window of the default visual one colormap of its own making; readers of
// the screen that put a picture together window by window after their
// colormaps (xwd, of the root window or of a window manager's frame) then
// drop a window lying wholly inside another window of that colormap, and
// read black where it shows.  With the screen's colormap every window reads
// back as the screen shows it.
#include "screen.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#if VTDISPLAY_HAVE_XCB
#include <qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include <cstdlib>

namespace vtdisplay {

namespace {

#if VTDISPLAY_HAVE_XCB

// The window `id` of the default visual of its screen takes that screen's
// colormap (a window of another visual, an OpenGL one, keeps its own).
void takeScreenColormap(xcb_connection_t* c, xcb_window_t id)
{
    xcb_get_window_attributes_reply_t* attrs
        = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    if (!attrs)
        return;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
        const xcb_screen_t* screen = it.data;
        if (screen->root_visual != attrs->visual || attrs->colormap == screen->default_colormap)
            continue;
        const uint32_t colormap = screen->default_colormap;
        xcb_change_window_attributes(c, id, XCB_CW_COLORMAP, &colormap);
        xcb_flush(c);
        break;
    }
    std::free(attrs);
}

// Sees each window's X window made, before it is mapped.
class ColormapFilter final : public QObject {
public:
    explicit ColormapFilter(xcb_connection_t* c)
        : QObject(QCoreApplication::instance())
        , m_connection(c)
    {
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::PlatformSurface
            && static_cast<QPlatformSurfaceEvent*>(e)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated)
            if (auto* w = qobject_cast<QWindow*>(o); w && w->handle())
                takeScreenColormap(m_connection, static_cast<xcb_window_t>(w->winId()));
        return false;
    }

private:
    xcb_connection_t* m_connection;
};

#endif

} // namespace

void useScreenColormaps()
{
#if VTDISPLAY_HAVE_XCB
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    static ColormapFilter* filter = nullptr;
    if (filter)
        return;
    filter = new ColormapFilter(x11->connection());
    QCoreApplication::instance()->installEventFilter(filter);
    // Windows made before (none are shown yet) take it too.
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->handle())
            takeScreenColormap(x11->connection(), static_cast<xcb_window_t>(w->winId()));
#endif
}

} // namespace vtdisplay
