// A property page made from a row of its sheet's table of pages: the
// page's dialog id, its tab's caption and the function that lays out its
// items; the sheet gives every page one size.
#ifndef VTWIN32_UI_TABLE_PAGE_H
#define VTWIN32_UI_TABLE_PAGE_H

#include "appfw/dialog.h"

#include <vector>

struct PageDef {
    int dialog;
    const char* caption;
    std::vector<VtDlgItem> (*items)();
};

class TablePage : public appfw::PropertyPage {
public:
    // `index`: the page's row in its sheet's table.
    TablePage(const PageDef& def, int index, int width, int height);

protected:
    int m_index;

private:
    std::vector<VtDlgItem> m_items;
    VtDlgTemplate m_template {};
};

#endif
