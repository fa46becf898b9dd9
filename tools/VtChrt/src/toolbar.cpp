// The chart windows' toolbar: icons, or icons with text, fitted into rows.
#include "chart.h"

namespace chrt {

ChartToolBar::ChartToolBar() = default;
ChartToolBar::~ChartToolBar() = default;
bool ChartToolBar::Create(HWND, int)
{
    return true;
}
void ChartToolBar::SetButtons(std::vector<Button> buttons)
{
    m_buttons = std::move(buttons);
}
ChartToolBar::Button* ChartToolBar::Find(int command)
{
    for (Button& b : m_buttons)
        if (b.command == command)
            return &b;
    return nullptr;
}
void ChartToolBar::SetSection(const char* section, bool defaultText)
{
    m_section = section;
    m_text = defaultText;
}
void ChartToolBar::ShowText(bool on)
{
    m_text = on;
}
void ChartToolBar::FitRows()
{
}
int ChartToolBar::Height() const
{
    return 0;
}
int ChartToolBar::ButtonWidth() const
{
    return m_text ? kTextWidth : kIconWidth;
}
void ChartToolBar::Refresh()
{
}
LRESULT ChartToolBar::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return appfw::Window::windowProc(msg, wParam, lParam);
}

} // namespace chrt
