#include "ui/table_page.h"

#include "model/programinfo.h"
#include "vtutil/placement.h"

TablePage::TablePage(const PageDef& def, int index, int width, int height)
    : appfw::PropertyPage(&m_template)
    , m_index(index)
    , m_items(def.items())
{
    m_template = VtDlgTemplate {nullptr, def.dialog, def.caption, WS_CHILD | DS_CONTROL, 0, 0, width, height,
        m_items.data(), static_cast<int>(m_items.size()), "MS Sans Serif", 8};
}

void RestoreSheetPlace(HWND sheet, const char* section, const char* key)
{
    RECT own {};
    GetWindowRect(sheet, &own);
    if (RestoreWindowPlacement(sheet, GetMainWindow(), section, key))
        SetWindowPos(sheet, nullptr, 0, 0, own.right - own.left, own.bottom - own.top,
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
