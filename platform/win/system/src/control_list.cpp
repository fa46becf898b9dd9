// Item list of list boxes and combo boxes.
#include "control_list.h"

#include "vtsys/wingdi.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace vtsys::controls {

ListItem ListModel::makeItem(LPARAM value) const
{
    ListItem item;
    if (hasStrings)
        item.text = value ? reinterpret_cast<const char*>(value) : "";
    else
        item.data = static_cast<ULONG_PTR>(value);
    return item;
}

int ListModel::add(LPARAM value)
{
    ListItem item = makeItem(value);
    size_t at = items.size();
    if (sorted && hasStrings) {
        // After the last item that sorts before or equal, so that equal
        // texts keep their order of arrival.
        at = 0;
        while (at < items.size() && strcasecmp(items[at].text.c_str(), item.text.c_str()) <= 0)
            ++at;
    }
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    if (current >= static_cast<int>(at))
        ++current;
    return static_cast<int>(at);
}

int ListModel::insert(LONG_PTR index, LPARAM value)
{
    if (index == -1)
        index = count();
    if (index < 0 || index > count())
        return -1;
    items.insert(items.begin() + index, makeItem(value));
    if (current >= index)
        ++current;
    return static_cast<int>(index);
}

int ListModel::remove(LONG_PTR index)
{
    if (!valid(index))
        return -1;
    items.erase(items.begin() + index);
    if (current == index)
        current = -1;
    else if (current > index)
        --current;
    if (top >= count())
        top = count() > 0 ? count() - 1 : 0;
    return count();
}

void ListModel::reset()
{
    items.clear();
    current = -1;
    top = 0;
}

int ListModel::find(LONG_PTR start, LPARAM value, bool exact) const
{
    const int n = count();
    if (n == 0)
        return -1;
    const int first = (start < 0 || start >= n) ? 0 : static_cast<int>(start) + 1;
    const char* wanted = hasStrings && value ? reinterpret_cast<const char*>(value) : "";
    const size_t len = std::strlen(wanted);
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        const ListItem& it = items[static_cast<size_t>(i)];
        if (!hasStrings) {
            if (it.data == static_cast<ULONG_PTR>(value))
                return i;
            continue;
        }
        if (exact ? strcasecmp(it.text.c_str(), wanted) == 0 : strncasecmp(it.text.c_str(), wanted, len) == 0)
            return i;
    }
    return -1;
}

LRESULT ListModel::textLength(LONG_PTR index) const
{
    if (!valid(index))
        return -1;
    return hasStrings ? static_cast<LRESULT>(items[static_cast<size_t>(index)].text.size())
                      : static_cast<LRESULT>(sizeof(ULONG_PTR));
}

LRESULT ListModel::copyText(LONG_PTR index, char* buffer) const
{
    if (!valid(index) || !buffer)
        return -1;
    const ListItem& it = items[static_cast<size_t>(index)];
    if (!hasStrings) {
        std::memcpy(buffer, &it.data, sizeof it.data);
        return sizeof it.data;
    }
    // The caller's buffer is as large as the text length says, as the
    // system's interface requires.
    std::memcpy(buffer, it.text.c_str(), it.text.size() + 1);
    return static_cast<LRESULT>(it.text.size());
}

UINT measureItem(HWND control, UINT ctlType, UINT itemId, UINT fallback, ULONG_PTR data)
{
    HWND parent = GetParent(control);
    MEASUREITEMSTRUCT mis {};
    mis.CtlType = ctlType;
    mis.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
    mis.itemID = itemId;
    RECT rc {};
    GetClientRect(control, &rc);
    mis.itemWidth = static_cast<UINT>(std::max<LONG>(0, rc.right - rc.left));
    mis.itemHeight = fallback;
    mis.itemData = data;
    if (parent)
        SendMessage(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    return mis.itemHeight == 0 ? fallback : std::min<UINT>(mis.itemHeight, 255);
}

void drawItem(HWND control, UINT ctlType, HDC dc, UINT itemId, UINT action, UINT state, const RECT& rc, ULONG_PTR data)
{
    HWND parent = GetParent(control);
    if (!parent)
        return;
    DRAWITEMSTRUCT dis {};
    dis.CtlType = ctlType;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
    dis.itemID = itemId;
    dis.itemAction = action;
    dis.itemState = state;
    dis.hwndItem = control;
    dis.hDC = dc;
    dis.rcItem = rc;
    dis.itemData = data;
    const int saved = dc ? SaveDC(dc) : 0;
    SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    if (saved)
        RestoreDC(dc, saved);
}

} // namespace vtsys::controls
