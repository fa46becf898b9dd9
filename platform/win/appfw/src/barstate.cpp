// Saving and restoring the control bars' state in the application profile.
//
// Layout under the application's profile key:
//   "<section>-Summary": "Bars" (count), "ScreenCX", "ScreenCY"
//   "<section>-Bar<n>":  "BarID", "Visible", "Docking" (CBRS_ALIGN_ side),
//                        "Floating", "XPos", "YPos" (floating place)
// n is the bar's place in the frame's layout order.
#include "appfw/app.h"
#include "appfw/bars.h"
#include "appfw/frame.h"

#include <algorithm>

namespace appfw {

namespace {

std::string barSection(const std::string& section, size_t index)
{
    return section + "-Bar" + std::to_string(index);
}

bool isOneSide(int side)
{
    return side == static_cast<int>(CBRS_ALIGN_TOP) || side == static_cast<int>(CBRS_ALIGN_BOTTOM)
        || side == static_cast<int>(CBRS_ALIGN_LEFT) || side == static_cast<int>(CBRS_ALIGN_RIGHT);
}

} // namespace

void FrameWnd::saveBarState(const std::string& section) const
{
    Application* a = Application::instance();
    if (!a || section.empty())
        return;
    size_t n = 0;
    for (ControlBar* bar : m_bars) {
        if (!bar->hwnd())
            continue;
        const std::string s = barSection(section, n++);
        a->writeProfileInt(s, "BarID", static_cast<int>(bar->barId()));
        a->writeProfileInt(s, "Visible", (GetWindowLong(bar->hwnd(), GWL_STYLE) & WS_VISIBLE) ? 1 : 0);
        a->writeProfileInt(s, "Docking", static_cast<int>(bar->dockSide()));
        a->writeProfileInt(s, "Floating", bar->isFloating() ? 1 : 0);
        a->writeProfileInt(s, "XPos", bar->floatingPoint().x);
        a->writeProfileInt(s, "YPos", bar->floatingPoint().y);
    }
    const std::string summary = section + "-Summary";
    a->writeProfileInt(summary, "Bars", static_cast<int>(n));
    a->writeProfileInt(summary, "ScreenCX", GetSystemMetrics(SM_CXSCREEN));
    a->writeProfileInt(summary, "ScreenCY", GetSystemMetrics(SM_CYSCREEN));
}

void FrameWnd::loadBarState(const std::string& section)
{
    Application* a = Application::instance();
    if (!a || section.empty())
        return;
    const int count = a->getProfileInt(section + "-Summary", "Bars", 0);
    // A damaged count is not trusted beyond the bars that can exist.
    if (count <= 0 || count > 1024)
        return;
    const int screenX = GetSystemMetrics(SM_CXSCREEN), screenY = GetSystemMetrics(SM_CYSCREEN);
    std::vector<ControlBar*> order;
    for (int i = 0; i < count; ++i) {
        const std::string s = barSection(section, static_cast<size_t>(i));
        const int id = a->getProfileInt(s, "BarID", -1);
        ControlBar* bar = id < 0 ? nullptr : controlBar(static_cast<UINT>(id));
        if (!bar || std::find(order.begin(), order.end(), bar) != order.end())
            continue;
        order.push_back(bar);
        const int side = a->getProfileInt(s, "Docking", static_cast<int>(bar->dockSide()));
        if (isOneSide(side) && (!bar->dockableSides() || (bar->dockableSides() & static_cast<DWORD>(side))))
            bar->setDockSide(static_cast<DWORD>(side));
        if (a->getProfileInt(s, "Floating", 0)) {
            // A floating place off the screen (another screen size) is
            // pulled back onto it.
            POINT p {a->getProfileInt(s, "XPos", 0), a->getProfileInt(s, "YPos", 0)};
            p.x = std::clamp<LONG>(p.x, 0, std::max(screenX - 40, 0));
            p.y = std::clamp<LONG>(p.y, 0, std::max(screenY - 40, 0));
            bar->setFloating(true, p);
        } else {
            bar->setFloating(false);
        }
        if (bar->hwnd())
            ShowWindow(bar->hwnd(), a->getProfileInt(s, "Visible", 1) ? SW_SHOWNA : SW_HIDE);
    }
    // The saved order first, the bars the state does not know after them.
    for (ControlBar* bar : m_bars)
        if (std::find(order.begin(), order.end(), bar) == order.end())
            order.push_back(bar);
    m_bars = order;
    recalcLayout();
}

} // namespace appfw
