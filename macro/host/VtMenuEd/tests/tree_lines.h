// The lines of the editor's menu trees as the tests read them: a line's
// text, and a line found by its text at any depth.
#pragma once

#include <vtsys/winctrl.h>

#include <string>

inline std::string treeLineText(HWND tree, HTREEITEM item)
{
    char buffer[256] = {};
    TVITEM data {};
    data.mask = TVIF_TEXT | TVIF_HANDLE;
    data.hItem = item;
    data.pszText = buffer;
    data.cchTextMax = sizeof buffer;
    SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&data));
    return buffer;
}

// The first line, from `from` and the lines after it, each followed by its
// children, whose text `takes` accepts; null when none.
template<typename Takes> HTREEITEM findTreeLine(HWND tree, HTREEITEM from, const Takes& takes)
{
    for (auto item = from; item; item
         = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        if (takes(treeLineText(tree, item)))
            return item;
        auto child = reinterpret_cast<HTREEITEM>(
            SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
        if (HTREEITEM found = child ? findTreeLine(tree, child, takes) : nullptr)
            return found;
    }
    return nullptr;
}
