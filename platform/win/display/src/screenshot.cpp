// Screenshots of a program's main window for tests and documentation: the
// picture as the screen shows it, and where each window's client area lies
// in it.
#include "screen.h"
#include "vtbase/safefile.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace vtdisplay {

namespace {

// The window with a caption and no owner that covers most of the screen:
// the program's main window.
HWND mainWindowOf(const std::map<uint32_t, TopWidget*>& widgets)
{
    HWND best = nullptr;
    long bestArea = -1;
    for (const auto& [id, w] : widgets) {
        HWND h = w->hwnd();
        if (!IsWindow(h) || !w->isVisible() || GetWindow(h, GW_OWNER) || (styleOf(h) & WS_CAPTION) != WS_CAPTION)
            continue;
        const QRect r = windowScreenRect(h);
        const long area = static_cast<long>(r.width()) * r.height();
        if (area > bestArea) {
            best = h;
            bestArea = area;
        }
    }
    return best;
}

// Visits a window and its visible descendants, parents first.
void forEachShown(HWND h, const std::function<void(HWND, HWND)>& visit, HWND parent = nullptr)
{
    visit(h, parent);
    for (HWND c : childrenBottomUp(h))
        if (styleOf(c) & WS_VISIBLE)
            forEachShown(c, visit, h);
}

bool anyUnpainted(HWND top)
{
    bool pending = false;
    forEachShown(top, [&pending](HWND h, HWND) {
        if (GetUpdateRect(h, nullptr, FALSE))
            pending = true;
    });
    return pending;
}

bool anyTextHolds(HWND top, const std::string& part)
{
    bool found = false;
    forEachShown(top, [&](HWND h, HWND) {
        if (textOf(h).find(part) != std::string::npos)
            found = true;
    });
    return found;
}

bool writeAtomically(const std::string& path, const std::function<bool(const QString&)>& write)
{
    vtbase::SafeFile out;
    if (out.open(path) != 0 || !write(QString::fromStdString(out.temporaryPath())))
        return false;
    return out.commit() == 0;
}

} // namespace

void ScreenBackend::screenshotWhenReady()
{
    if (!m_shotPending)
        return;
    HWND top = mainWindowOf(m_widgets);
    if (!top || anyUnpainted(top) || (!m_shotWhen.empty() && !anyTextHolds(top, m_shotWhen)))
        return;
    TopWidget* w = widget(top);
    m_shotPending = false;
    const QImage img = w->picture();
    const QPoint origin = windowScreenRect(top).topLeft();
    // One line a window: its id, its parent's, class, client rectangle in
    // the picture (x y width height) and text.
    std::string list;
    forEachShown(top, [&](HWND h, HWND parent) {
        const QRect c = clientScreenRect(h).translated(-origin);
        char line[160];
        std::snprintf(line, sizeof line, "%08x %08x %s %d %d %d %d ", vtHandleId(h), vtHandleId(parent),
            classOf(h).c_str(), c.x(), c.y(), c.width(), c.height());
        list += line + textOf(h) + "\n";
    });
    // Message boxes in front of it (the picture holds the window alone).
    for (std::string box : m_openBoxes) {
        std::replace(box.begin(), box.end(), '\n', ' ');
        list += "box " + box + "\n";
    }
    const bool listed = vtbase::writeFileSafely(m_shotPath + ".txt", list) == 0;
    // The picture last: whoever waits for it finds the list in place.
    const bool saved = listed && writeAtomically(m_shotPath, [&img](const QString& to) { return img.save(to, "PNG"); });
    if (!saved)
        std::fprintf(stderr, "vistrel: the screenshot could not be saved to %s\n", m_shotPath.c_str());
}

} // namespace vtdisplay
