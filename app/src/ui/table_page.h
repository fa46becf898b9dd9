// A property page made from a row of its sheet's table of pages: the
// page's dialog id, its tab's caption and the function that lays out its
// items; the sheet gives every page one size.  The sheet keeps its place:
// a page shown notes itself as the one shown last and puts the sheet (once
// on the screen) back at the place kept in the settings, its size staying
// its layout's; a page left keeps the sheet's place there.
#ifndef VTWIN32_UI_TABLE_PAGE_H
#define VTWIN32_UI_TABLE_PAGE_H

#include "appfw/dialog.h"

#include <vector>

struct PageDef {
    int dialog;
    const char* caption;
    std::vector<VtDlgItem> (*items)();
};

// What a sheet keeps for the life of the process, beside its pages.
struct SheetMemory {
    HWND& sheet;   // its window, null while it is not open
    int& lastPage; // the page shown last
    const char* section;
    const char* placementKey;
};

class TablePage : public appfw::PropertyPage {
public:
    // `index`: the page's row in its sheet's table.
    TablePage(const PageDef& def, int index, int width, int height, const SheetMemory& memory);

    bool onSetActive() override;
    bool onKillActive() override;

protected:
    int m_index;

private:
    SheetMemory m_memory;
    std::vector<VtDlgItem> m_items;
    VtDlgTemplate m_template {};
};

#endif
