#include "ui/table_page.h"

TablePage::TablePage(const PageDef& def, int index, int width, int height)
    : appfw::PropertyPage(&m_template)
    , m_index(index)
    , m_items(def.items())
{
    m_template = VtDlgTemplate {nullptr, def.dialog, def.caption, WS_CHILD | DS_CONTROL, 0, 0, width, height,
        m_items.data(), static_cast<int>(m_items.size()), "MS Sans Serif", 8};
}
