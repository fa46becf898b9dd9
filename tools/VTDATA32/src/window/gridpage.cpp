// The pages that are one grid: the data list and the statistics.
#include "listgrid.h"
#include "window.h"

#include <vtsys/winuser.h>

#include <algorithm>

namespace vtdata {

namespace {

// The grid fills the page's client area, a small margin around.
void fillPage(HWND page, int id)
{
    HWND item = GetDlgItem(page, id);
    if (!item)
        return;
    RECT client {};
    GetClientRect(page, &client);
    // The item starts 2 pixels in and loses 4 in each direction, so a 300 by 200 client area gives
    // 296 by 196; a smaller page never yields less than 1.
    MoveWindow(item, 2, 2, std::max<int>(1, client.right - 4), std::max<int>(1, client.bottom - 4), TRUE);
}

} // namespace

GridPage::GridPage(CollectorTask& task, const VtDlgTemplate& page, int gridId)
    : CollectorPage(task, page)
    , m_gridId(gridId)
{
}

void GridPage::activate()
{
    // A grid that exists is kept; only a page whose grid is still missing builds it here.
    if (!m_grid)
        rebuild();
}

const char* const* GridPage::columnTitles()
{
    const int columns = m_task.columns.columnCount();
    m_titles.clear();
    for (int c = 0; c < columns; ++c)
        m_titles.push_back(ColumnTitle(m_task.columns, c, m_task.settings.showModuleName != 0));
    // The pointers are taken in a second pass, since a growing m_titles may move its strings. They
    // hold until the next call refills both vectors.
    m_titlePointers.clear();
    for (const std::string& t : m_titles)
        m_titlePointers.push_back(t.c_str());
    return m_titlePointers.empty() ? nullptr : m_titlePointers.data();
}

bool GridPage::message(UINT msg, WPARAM, LPARAM, INT_PTR& result)
{
    switch (msg) {
    case WM_INITDIALOG:
        fillPage(window(), m_gridId);
        rebuild();
        result = TRUE;
        return true;
    case WM_SIZE:
        if (m_grid) {
            fillPage(window(), m_gridId);
            SendMessage(m_grid, GM_LAYOUT, 0, 0);
        }
        // The message counts as not handled even after the grid was laid out.
        return false;
    default:
        return false;
    }
}

} // namespace vtdata
