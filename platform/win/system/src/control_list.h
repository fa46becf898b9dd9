// The item list shared by list boxes and combo boxes.
#pragma once

#include "control_internal.h"

#include <deque>
#include <string>

namespace vtsys::controls {

struct ListItem {
    std::string text;
    ULONG_PTR data = 0;
    bool selected = false; // multiple-selection list boxes
};

class ListModel {
public:
    // hasStrings false: owner-drawn items whose "text" is the item data.
    bool sorted = false;
    bool hasStrings = true;
    // A deque: items inserted at the top (the newest first, as lists of
    // named entries show them) cost the same however long the list is.
    std::deque<ListItem> items;
    int current = -1; // the selection (single) or focus item (multiple)
    int top = 0;
    int itemHeight = 16;

    // Takes sorting and strings from the creating style: an owner-drawn
    // list keeps item data in place of text unless it asks for strings.
    void configure(DWORD style, DWORD sortFlag, DWORD hasStringsFlag, DWORD ownerDrawFlags)
    {
        sorted = (style & sortFlag) != 0;
        hasStrings = (style & hasStringsFlag) || !(style & ownerDrawFlags);
    }

    int count() const { return static_cast<int>(items.size()); }
    bool valid(LONG_PTR i) const { return i >= 0 && i < count(); }
    // The value a message passes as an item: text or item data.
    int add(LPARAM value);
    int insert(LONG_PTR index, LPARAM value);
    int remove(LONG_PTR index);
    void reset();
    // Prefix (exact = false) or whole-text search, without regard to case,
    // starting after `start` and wrapping around; -1 when none.
    int find(LONG_PTR start, LPARAM value, bool exact) const;
    LRESULT textLength(LONG_PTR index) const;
    LRESULT copyText(LONG_PTR index, char* buffer) const;

private:
    ListItem makeItem(LPARAM value) const;
};

// Owner drawing of list and combo box items (ctlType ODT_LISTBOX or
// ODT_COMBOBOX).  The height the parent gives in WM_MEASUREITEM, within
// 1..255; `fallback` when it gives none.
UINT measureItem(HWND control, UINT ctlType, UINT itemId, UINT fallback, ULONG_PTR data = 0);
// WM_DRAWITEM to the parent; the context's state is the same afterwards
// whatever the parent selected into it.
void drawItem(HWND control, UINT ctlType, HDC dc, UINT itemId, UINT action, UINT state, const RECT& rc, ULONG_PTR data);

} // namespace vtsys::controls
