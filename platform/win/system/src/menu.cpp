// Menus: process-local handles holding items (a command id or a submenu,
// text, type and state flags).  Nothing here draws; the display backend (or
// the test harness, for popup menus) reads the items through the same calls
// an application uses.
#include "vtsys/winctrl.h"

#include "menu_internal.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vtsys::menu {
namespace {

// Keeps menus in a process-wide registry that maps handle ids to item lists. The exported calls
// take the registry's mutex, resolve a handle with find() or an item with locate(), and then read
// or change it in place. Submenus are stored as handles and looked up again when needed, so a
// submenu destroyed elsewhere is just not found. itemFromFlags() and readInfo() translate the two
// Windows ways of describing an item into the same MenuItem. The helpers in the inner namespace,
// apart from create(), rely on the caller holding the lock.
struct MenuItem {
    UINT type = MFT_STRING; // MFT_ bits
    UINT state = 0;         // MFS_ bits
    UINT id = 0;            // command id; for a submenu item its handle id
    // Null for a plain command. This is a handle and not a pointer, so it may name a menu that no
    // longer exists; users of it must cope with find() returning null.
    HMENU subMenu = nullptr;
    std::string text;
    ULONG_PTR data = 0;
    // Bitmap handles are only stored and handed back; dropping an item does not delete them.
    HBITMAP checked = nullptr;
    HBITMAP unchecked = nullptr;
    HBITMAP bitmap = nullptr;
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

// Ids of menus are process-local; a distinct range makes a menu handle
// passed where a window is expected easy to spot.
constexpr uint32_t kFirstMenuId = 0x4D000001u;

struct Registry {
    // Recursive because GetMenuDefaultItem calls itself for submenus while it already holds the
    // lock.
    std::recursive_mutex mutex;
    std::unordered_map<uint32_t, std::unique_ptr<Menu>> menus;
    // Only ever counts up, so the handle of a destroyed menu does not soon come to mean a new one.
    uint32_t nextId = kFirstMenuId;
};

Registry& registry()
{
    static Registry* r = new Registry; // never destroyed: menus may be used from static destructors
    return *r;
}

// Does not lock. The pointer is good only while the caller holds the mutex and the menu is not
// destroyed.
Menu* find(HMENU h)
{
    auto& r = registry();
    auto it = r.menus.find(vtHandleId(h));
    return it == r.menus.end() ? nullptr : it->second.get();
}

HMENU create(bool popup)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const uint32_t id = r.nextId++;
    auto m = std::make_unique<Menu>();
    m->popup = popup;
    r.menus.emplace(id, std::move(m));
    return vtHandleFromId<HMENU>(id);
}

void destroyRecursive(HMENU h, int depth)
{
    auto& r = registry();
    auto it = r.menus.find(vtHandleId(h));
    if (it == r.menus.end())
        return;
    // The menu leaves the registry before its children are visited, so a submenu that leads back
    // to it finds no entry and stops. The local pointer keeps the item list alive for the loop
    // below.
    std::unique_ptr<Menu> m = std::move(it->second);
    r.menus.erase(it);
    if (depth > 64) // a menu that contains itself must not recurse forever
        return;
    for (const MenuItem& item : m->items)
        if (item.subMenu)
            destroyRecursive(item.subMenu, depth + 1);
}

// An item addressed by command id (searched depth-first through submenus,
// as the system does) or by position.  `owner` receives the menu that holds
// it and `index` its position there.
MenuItem* locate(HMENU h, UINT item, bool byPosition, Menu** owner = nullptr, int* index = nullptr, int depth = 0)
{
    Menu* m = find(h);
    if (!m || depth > 64)
        return nullptr;
    // A position counts only within the given menu; submenus are not entered.
    if (byPosition) {
        if (item >= m->items.size())
            return nullptr;
        if (owner)
            *owner = m;
        if (index)
            *index = static_cast<int>(item);
        return &m->items[item];
    }
    // An item is tested before its submenu, and that submenu before the next sibling. In a menu
    // with 10, a submenu holding 30, and then another 30, a search for 30 finds the one in the
    // submenu. The returned pointer is invalid once the owner's item list grows or shrinks.
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        // Separators are skipped because their id, often 0, names no command.
        if (it.id == item && !(it.type & MFT_SEPARATOR)) {
            if (owner)
                *owner = m;
            if (index)
                *index = static_cast<int>(i);
            return &it;
        }
        if (it.subMenu)
            if (MenuItem* found = locate(it.subMenu, item, false, owner, index, depth + 1))
                return found;
    }
    return nullptr;
}

// These MF_ flags have the same values as the MFT_ and MFS_ bits, so the word can be masked
// straight into type and state. Bits such as MF_BYPOSITION and MF_POPUP are thereby left out of
// the item.
constexpr UINT kTypeFlags = MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBREAK | MF_MENUBARBREAK | MF_RIGHTJUSTIFY;
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;

// Builds an item from the flag word of AppendMenu / InsertMenu / ModifyMenu.
bool itemFromFlags(UINT flags, UINT_PTR idNewItem, LPCSTR newItem, MenuItem& out)
{
    out = MenuItem {};
    out.type = flags & kTypeFlags;
    out.state = flags & kStateFlags;
    if (flags & MF_POPUP) {
        HMENU sub = reinterpret_cast<HMENU>(idNewItem);
        // The submenu must already exist. On failure the output is only partly filled, and callers
        // discard it.
        if (!find(sub))
            return false;
        out.subMenu = sub;
        // Using the handle's id lets the by-command calls find the item that opens this submenu.
        out.id = vtHandleId(sub);
    } else {
        out.id = static_cast<UINT>(idNewItem);
    }
    // The last argument changes its meaning with the flags: a bitmap handle, an application value
    // for owner-drawn items, or text. Only text is copied, so the caller may release its string
    // afterwards.
    if (flags & MF_BITMAP)
        out.bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(newItem));
    else if (flags & MF_OWNERDRAW)
        out.data = reinterpret_cast<ULONG_PTR>(newItem);
    else if (!(flags & MF_SEPARATOR) && newItem)
        out.text = newItem;
    return true;
}

bool insertAt(HMENU h, UINT position, bool byPosition, MenuItem item)
{
    if (byPosition) {
        Menu* m = find(h);
        if (!m)
            return false;
        // A position past the end appends. With three items, position -1 arrives as the largest
        // UINT and becomes 3.
        const size_t at = position >= m->items.size() ? m->items.size() : position;
        m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
        return true;
    }
    Menu* owner = nullptr;
    int index = 0;
    if (!locate(h, position, false, &owner, &index))
        return false;
    // The new item goes in front of the one found, in the menu that holds it, which may be a
    // submenu of h.
    owner->items.insert(owner->items.begin() + index, std::move(item));
    return true;
}

// Copies text into a caller's buffer of `size` bytes; returns the number of
// characters copied (the text's length when the buffer is null).
int copyText(const std::string& text, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return static_cast<int>(text.size());
    // One byte is reserved for the terminator: "Cancel" with a size of 4 gives "Can" and returns
    // 3.
    const int n = std::min<int>(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

void collectCommands(HMENU h, std::vector<ChoiceItem>& out, int depth)
{
    Menu* m = find(h);
    if (!m || depth > 64)
        return;
    for (const MenuItem& it : m->items) {
        // A submenu's commands take the place of the item that opens it, which keeps the display
        // order; the opening item itself is not listed.
        if (it.subMenu) {
            collectCommands(it.subMenu, out, depth + 1);
            continue;
        }
        if (it.type & MFT_SEPARATOR)
            continue;
        out.push_back({it.id, it.text, (it.state & (MF_GRAYED | MF_DISABLED)) == 0});
    }
}

} // namespace

std::vector<ChoiceItem> commandItems(HMENU menu)
{
    // The result holds copies, so it stays usable after the lock is released and the menu is gone.
    // An unknown menu gives an empty list.
    std::lock_guard lock(registry().mutex);
    std::vector<ChoiceItem> out;
    collectCommands(menu, out, 0);
    return out;
}

bool isEnabledCommand(HMENU menu, UINT id)
{
    std::lock_guard lock(registry().mutex);
    MenuItem* it = locate(menu, id, false);
    // Only the first match of locate() counts. An item that opens a submenu is refused, even
    // though its id can be found.
    return it && !it->subMenu && !(it->state & (MF_GRAYED | MF_DISABLED));
}

} // namespace vtsys::menu

using namespace vtsys::menu;

VT_EXPORT HMENU CreateMenu(void)
{
    return create(false);
}
VT_EXPORT HMENU CreatePopupMenu(void)
{
    return create(true);
}

VT_EXPORT BOOL DestroyMenu(HMENU menu)
{
    std::lock_guard lock(registry().mutex);
    if (!find(menu))
        return FALSE;
    // Submenus go with the menu. An item elsewhere that refers to one of them keeps its handle,
    // which then no longer resolves.
    destroyRecursive(menu, 0);
    return TRUE;
}

VT_EXPORT BOOL IsMenu(HMENU menu)
{
    std::lock_guard lock(registry().mutex);
    return find(menu) ? TRUE : FALSE;
}

VT_EXPORT BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR newItem)
{
    std::lock_guard lock(registry().mutex);
    Menu* m = find(menu);
    MenuItem item;
    if (!m || !itemFromFlags(flags, idNewItem, newItem, item))
        return FALSE;
    m->items.push_back(std::move(item));
    return TRUE;
}

VT_EXPORT BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem)
{
    std::lock_guard lock(registry().mutex);
    MenuItem item;
    if (!find(menu) || !itemFromFlags(flags, idNewItem, newItem, item))
        return FALSE;
    return insertAt(menu, position, (flags & MF_BYPOSITION) != 0, std::move(item)) ? TRUE : FALSE;
}

VT_EXPORT BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem)
{
    std::lock_guard lock(registry().mutex);
    MenuItem* it = locate(menu, position, (flags & MF_BYPOSITION) != 0);
    MenuItem item;
    // The replacement is checked before anything is destroyed, so a bad submenu handle leaves the
    // old item as it was.
    if (!it || !itemFromFlags(flags, idNewItem, newItem, item))
        return FALSE;
    // A submenu replaced by something else is destroyed, as by DeleteMenu.
    if (it->subMenu && it->subMenu != item.subMenu)
        destroyRecursive(it->subMenu, 0);
    // The application's value survives a change of text or type, unless the new item is
    // owner-drawn and brings its own. State is not carried over: a check mark is lost if the flags
    // do not repeat it.
    item.data = (flags & MF_OWNERDRAW) ? item.data : it->data;
    *it = std::move(item);
    return TRUE;
}

static BOOL removeItem(HMENU menu, UINT position, UINT flags, bool destroySub)
{
    std::lock_guard lock(registry().mutex);
    Menu* owner = nullptr;
    int index = 0;
    MenuItem* it = locate(menu, position, (flags & MF_BYPOSITION) != 0, &owner, &index);
    if (!it)
        return FALSE;
    // The handle must be read before the erase, which invalidates the item pointer.
    HMENU sub = it->subMenu;
    owner->items.erase(owner->items.begin() + index);
    if (sub && destroySub)
        destroyRecursive(sub, 0);
    return TRUE;
}

VT_EXPORT BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    return removeItem(menu, position, flags, true);
}
// The submenu stays alive after its item is gone, so the caller can attach it again or has to
// destroy it.
VT_EXPORT BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    return removeItem(menu, position, flags, false);
}

VT_EXPORT DWORD CheckMenuItem(HMENU menu, UINT item, UINT check)
{
    std::lock_guard lock(registry().mutex);
    MenuItem* it = locate(menu, item, (check & MF_BYPOSITION) != 0);
    if (!it)
        return static_cast<DWORD>(-1);
    // Returns 0 or MF_CHECKED for the earlier state, so -1 is free to mean that there is no such
    // item. MF_UNCHECKED is zero: a missing MF_CHECKED bit clears the mark.
    const DWORD previous = it->state & MF_CHECKED;
    it->state = (it->state & ~MF_CHECKED) | (check & MF_CHECKED);
    return previous;
}

VT_EXPORT BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags)
{
    std::lock_guard lock(registry().mutex);
    const bool byPosition = (flags & MF_BYPOSITION) != 0;
    Menu* owner = nullptr;
    int checkIndex = 0;
    // The item to check decides which menu is worked on. The range is applied to that menu alone,
    // not to its parents or submenus.
    if (!locate(menu, check, byPosition, &owner, &checkIndex))
        return FALSE;
    if (first > last)
        std::swap(first, last);
    bool found = false;
    for (size_t i = 0; i < owner->items.size(); ++i) {
        MenuItem& it = owner->items[i];
        const UINT key = byPosition ? static_cast<UINT>(i) : it.id;
        if (key < first || key > last || (it.type & MFT_SEPARATOR))
            continue;
        // Comparing positions instead of ids marks one item even if an id occurs twice. With a
        // range of 10 to 12 and check 11, item 11 gets the mark while 10 and 12 lose theirs.
        if (static_cast<int>(i) == checkIndex) {
            it.state |= MF_CHECKED;
            it.type |= MFT_RADIOCHECK;
            found = true;
        } else {
            it.state &= ~MF_CHECKED;
        }
    }
    return found ? TRUE : FALSE;
}

VT_EXPORT BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable)
{
    std::lock_guard lock(registry().mutex);
    MenuItem* it = locate(menu, item, (enable & MF_BYPOSITION) != 0);
    if (!it)
        return -1;
    const UINT previous = it->state & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, and MF_ENABLED is zero, so passing neither enables the
    // item.
    it->state = (it->state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(previous);
}

VT_EXPORT int GetMenuItemCount(HMENU menu)
{
    std::lock_guard lock(registry().mutex);
    Menu* m = find(menu);
    // An empty menu gives 0, an unknown one -1.
    return m ? static_cast<int>(m->items.size()) : -1;
}

VT_EXPORT UINT GetMenuItemID(HMENU menu, int position)
{
    std::lock_guard lock(registry().mutex);
    if (position < 0)
        return static_cast<UINT>(-1);
    MenuItem* it = locate(menu, static_cast<UINT>(position), true);
    // An item that opens a submenu reports -1 instead of the handle id stored in it.
    if (!it || it->subMenu)
        return static_cast<UINT>(-1);
    return it->id;
}

VT_EXPORT HMENU GetSubMenu(HMENU menu, int position)
{
    std::lock_guard lock(registry().mutex);
    if (position < 0)
        return nullptr;
    MenuItem* it = locate(menu, static_cast<UINT>(position), true);
    return it ? it->subMenu : nullptr;
}

VT_EXPORT int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int maxCount, UINT flags)
{
    std::lock_guard lock(registry().mutex);
    MenuItem* it = locate(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!it) {
        // The buffer is terminated even when the item is missing, so the caller does not read old
        // contents.
        if (buffer && maxCount > 0)
            buffer[0] = '\0';
        return 0;
    }
    return copyText(it->text, buffer, maxCount);
}

VT_EXPORT UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    std::lock_guard lock(registry().mutex);
    MenuItem* it = locate(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!it)
        return static_cast<UINT>(-1);
    const UINT bits = it->state | (it->type & ~MFT_RADIOCHECK);
    if (it->subMenu) {
        Menu* sub = find(it->subMenu);
        // The count is capped at 255 to fit the eight bits above the low byte. A submenu with
        // three items and no other flags gives 0x0310, where 0x10 is MF_POPUP.
        const UINT count = sub ? static_cast<UINT>(std::min<size_t>(sub->items.size(), 255)) : 0;
        return (count << 8) | (bits & 0xFF) | MF_POPUP;
    }
    return bits;
}

VT_EXPORT BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition)
{
    std::lock_guard lock(registry().mutex);
    Menu* m = find(menu);
    if (!m)
        return FALSE;
    MenuItem* target = nullptr;
    // The value -1 selects no item and so only clears the present default.
    if (item != static_cast<UINT>(-1)) {
        if (byPosition) {
            if (item >= m->items.size())
                return FALSE;
            target = &m->items[item];
        } else {
            // Only the menu's own items are searched, unlike locate(), because the default belongs
            // to a single menu.
            for (MenuItem& it : m->items)
                if (it.id == item && !(it.type & MFT_SEPARATOR))
                    target = &it;
            if (!target)
                return FALSE;
        }
    }
    // Reached only once the target is known to exist, so a failed call keeps the old default.
    // Clearing first leaves at most one default item.
    for (MenuItem& it : m->items)
        it.state &= ~MF_DEFAULT;
    if (target)
        target->state |= MF_DEFAULT;
    return TRUE;
}

VT_EXPORT UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags)
{
    std::lock_guard lock(registry().mutex);
    Menu* m = find(menu);
    if (!m)
        return static_cast<UINT>(-1);
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (!(it.state & MF_DEFAULT))
            continue;
        // A disabled default ends the search with -1 unless the caller accepts disabled items.
        if ((it.state & (MF_GRAYED | MF_DISABLED)) && !(flags & GMDI_USEDISABLED))
            return static_cast<UINT>(-1);
        if (it.subMenu && (flags & GMDI_GOINTOPOPUPS)) {
            // A default inside the submenu takes precedence. If there is none, the submenu item
            // itself is the answer. By position, the inner result counts within the submenu.
            const UINT inner = GetMenuDefaultItem(it.subMenu, byPosition, flags);
            if (inner != static_cast<UINT>(-1))
                return inner;
        }
        return byPosition ? static_cast<UINT>(i) : it.id;
    }
    return static_cast<UINT>(-1);
}

static bool readInfo(const MENUITEMINFO* info, MenuItem& item)
{
    // The structure must at least cover cbSize and fMask, the two fields read first.
    if (!info || info->cbSize < sizeof(UINT) * 2)
        return false;
    // Fields not named in the mask keep the value they have in item. Insertion therefore passes a
    // fresh item and SetMenuItemInfo a copy of the stored one. A false return can leave item half
    // changed.
    const UINT mask = info->fMask;
    if (mask & MIIM_TYPE) {
        // The old form: type, and text or bitmap in dwTypeData.
        item.type = info->fType;
        if (info->fType & MFT_BITMAP)
            item.bitmap = reinterpret_cast<HBITMAP>(info->dwTypeData);
        else if (!(info->fType & (MFT_SEPARATOR | MFT_OWNERDRAW)))
            item.text = info->dwTypeData ? info->dwTypeData : "";
    }
    if (mask & MIIM_FTYPE)
        item.type = info->fType;
    if (mask & MIIM_STRING)
        item.text = info->dwTypeData ? info->dwTypeData : "";
    if (mask & MIIM_BITMAP)
        item.bitmap = info->hbmpItem;
    // MFS_GRAYED covers both the grayed and the disabled bit, so the two are set or cleared
    // together here.
    if (mask & MIIM_STATE)
        item.state = info->fState & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT);
    if (mask & MIIM_ID)
        item.id = info->wID;
    if (mask & MIIM_SUBMENU) {
        if (info->hSubMenu && !find(info->hSubMenu))
            return false;
        item.subMenu = info->hSubMenu;
        // Without an explicit id the item takes the handle's id, as in itemFromFlags().
        if (item.subMenu && !(mask & MIIM_ID))
            item.id = vtHandleId(item.subMenu);
    }
    if (mask & MIIM_CHECKMARKS) {
        item.checked = info->hbmpChecked;
        item.unchecked = info->hbmpUnchecked;
    }
    if (mask & MIIM_DATA)
        item.data = info->dwItemData;
    return true;
}

VT_EXPORT BOOL InsertMenuItem(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFO info)
{
    std::lock_guard lock(registry().mutex);
    MenuItem newItem;
    if (!find(menu) || !readInfo(info, newItem))
        return FALSE;
    return insertAt(menu, item, byPosition != 0, std::move(newItem)) ? TRUE : FALSE;
}

VT_EXPORT BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFO info)
{
    std::lock_guard lock(registry().mutex);
    MenuItem* it = locate(menu, item, byPosition != 0);
    if (!it)
        return FALSE;
    // The changes are made on a copy, so a rejected submenu handle leaves the stored item
    // untouched.
    MenuItem updated = *it;
    if (!readInfo(info, updated))
        return FALSE;
    *it = std::move(updated);
    return TRUE;
}

VT_EXPORT BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFO info)
{
    std::lock_guard lock(registry().mutex);
    MenuItem* it = locate(menu, item, byPosition != 0);
    if (!it || !info)
        return FALSE;
    // Only fields named in the mask are written; the rest of the caller's structure stays as it
    // was.
    const UINT mask = info->fMask;
    if (mask & (MIIM_TYPE | MIIM_FTYPE))
        info->fType = it->type;
    if (mask & MIIM_STATE)
        info->fState = it->state;
    if (mask & MIIM_ID)
        info->wID = it->id;
    if (mask & MIIM_SUBMENU)
        info->hSubMenu = it->subMenu;
    if (mask & MIIM_CHECKMARKS) {
        info->hbmpChecked = it->checked;
        info->hbmpUnchecked = it->unchecked;
    }
    if (mask & MIIM_DATA)
        info->dwItemData = it->data;
    if (mask & MIIM_BITMAP)
        info->hbmpItem = it->bitmap;
    // The old MIIM_TYPE form returns a bitmap through the text pointer. For text, a call without a
    // buffer reports 6 for "Cancel", and the next call needs a buffer of 7 to hold the terminator
    // as well.
    if ((mask & MIIM_TYPE) && (it->type & MFT_BITMAP)) {
        info->dwTypeData = reinterpret_cast<LPSTR>(it->bitmap);
    } else if (mask & (MIIM_TYPE | MIIM_STRING)) {
        // cch in: buffer size; out: characters copied (the length when
        // there is no buffer).
        if (info->dwTypeData && info->cch > 0)
            info->cch = static_cast<UINT>(copyText(it->text, info->dwTypeData, static_cast<int>(info->cch)));
        else
            info->cch = static_cast<UINT>(it->text.size());
    }
    return TRUE;
}
