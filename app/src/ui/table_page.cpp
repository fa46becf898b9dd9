/*
 * Builds a property page from a table of controls and keeps its sheet's place: activating a page
 * records its index and restores a visible sheet's position, and leaving it saves that position.
 */
#include "ui/table_page.h"

#include "model/programinfo.h"
#include "ui/dialog_items.h"
#include "vtutil/placement.h"

TablePage::TablePage(const PageDef& def, int index, int width, int height, const SheetMemory& memory)
    : appfw::PropertyPage(&m_template)
    , m_index(index)
    , m_memory(memory)
    , m_items(def.items())
{
    // Points into m_items, so that list must not be resized while the template is in use.
    m_template = VtDlgTemplate {nullptr, def.dialog, def.caption, WS_CHILD | DS_CONTROL, 0, 0, width, height,
        m_items.data(), static_cast<int>(m_items.size()), "MS Sans Serif", 8};
}

bool TablePage::onSetActive()
{
    m_memory.lastPage = m_index;
    if (HWND sheet = m_memory.sheet; sheet && IsWindowVisible(sheet))
        RestorePlaceKeepingSize(sheet, m_memory.section, m_memory.placementKey);
    return true;
}

bool TablePage::onKillActive()
{
    if (HWND sheet = m_memory.sheet)
        SaveWindowPlacement(sheet, GetMainWindow(), m_memory.section, m_memory.placementKey);
    return true;
}
