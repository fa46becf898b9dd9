// The splitter bar between two stacked child windows.
#include "vtutil/splitter.h"

namespace vtutil {

SplitterBar::SplitterBar() = default;

SplitterBar::~SplitterBar() = default;

bool SplitterBar::Create(DWORD, const RECT&, HWND, int)
{
    return false;
}

void SplitterBar::SetMinimumDistances(int top, int bottom)
{
    m_minTop = top;
    m_minBottom = bottom;
}

void SplitterBar::Attach(HWND upper, HWND lower)
{
    m_upper = upper;
    m_lower = lower;
}

void SplitterBar::Layout()
{
}

void SplitterBar::CancelDrag()
{
    m_dragging = false;
}

LRESULT SplitterBar::Handle(UINT, WPARAM, LPARAM)
{
    return 0;
}

} // namespace vtutil
