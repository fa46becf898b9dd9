// Item-level editing of icon menus: inserting, appending with images,
// modifying icons and texts, pop-ups, toolbar icons, check images, and
// removing or deleting items with their records and pop-ups.
#include "iconmenu.h"

#include <kspfx/kspfx.h>

#include <algorithm>

namespace chrt {

namespace {

// A list of the icon cell size holding `bitmap` masked by `mask`.
HIMAGELIST listOfBitmap(HBITMAP bitmap, COLORREF mask)
{
    // The caller owns the result and must destroy it. When the add fails, the empty list is
    // destroyed here, so null covers both failures and the callers carry on without an icon.
    HIMAGELIST list = NewIconList();
    if (list && ImageList_AddMasked(list, bitmap, mask) < 0) {
        ImageList_Destroy(list);
        return nullptr;
    }
    return list;
}

void dropOwnImages(CIconMenuItem& r)
{
    if (r.ownImages)
        ImageList_Destroy(r.ownImages);
    // Clearing the handle matters: emptyOwnImages tests it to choose between emptying the list and
    // making a new one.
    r.ownImages = nullptr;
}

// The record's own list emptied, or made of the icon cell size.
void emptyOwnImages(CIconMenuItem& r, int initial)
{
    // Index -1 takes out every image while the handle itself stays valid.
    if (r.ownImages)
        ImageList_Remove(r.ownImages, -1);
    else
        r.ownImages = NewIconList(initial);
}

} // namespace

BOOL CIconMenu::InsertIconItem(UINT position, const char* text, UINT flags, UINT_PTR command, int iconId)
{
    // Without MF_BYPOSITION, `position` is a command id. The call is repeated on the menu and
    // index that onHolder supplies, with the flag added so that the second pass goes straight to
    // the insertion.
    if (!(flags & MF_BYPOSITION))
        return onHolder(position, [&](CIconMenu& menu, UINT at) {
            return menu.InsertIconItem(at, text, flags | MF_BYPOSITION, command, iconId);
        });
    if (!m_menu)
        return FALSE;
    auto record = newRecord(text, itemFlags(flags, command, true), command);
    // A picture that cannot be had does not stop the insertion; it only changes the result to
    // kAddedWithoutIcon.
    const bool iconOk = iconFromId(*record, iconId);
    if (!insertRecord(position, std::move(record)))
        return FALSE;
    if (m_loadedFromResource)
        RestoreTopLevelPopups();
    return iconOk ? TRUE : kAddedWithoutIcon;
}

BOOL CIconMenu::InsertIconItem(
    UINT position, const char* text, UINT flags, UINT_PTR command, HIMAGELIST list, int index)
{
    if (!(flags & MF_BYPOSITION))
        return onHolder(position, [&](CIconMenu& menu, UINT at) {
            return menu.InsertIconItem(at, text, flags | MF_BYPOSITION, command, list, index);
        });
    if (!m_menu)
        return FALSE;
    auto record = newRecord(text, itemFlags(flags, command, true), command);
    // The picture goes into the shared list under its command, not into the record. Items with the
    // same command thus share one entry, and a different picture added for that command overwrites
    // it in place. A null list means that no icon was asked for, which counts as success with
    // index -1.
    record->sharedImageIndex = list ? AddSharedMenuIcon(list, index, command) : -1;
    const bool iconOk = !list || record->sharedImageIndex >= 0;
    if (!insertRecord(position, std::move(record)))
        return FALSE;
    return iconOk ? TRUE : kAddedWithoutIcon;
}

BOOL CIconMenu::InsertIconItem(UINT position, UINT flags, UINT_PTR command, const char* text, HBITMAP bitmap)
{
    // The temporary list holds the bitmap as image 0. AddSharedMenuIcon copies the pixels, so the
    // list can be destroyed after the call, and the bitmap stays with the caller.
    HIMAGELIST list = bitmap ? listOfBitmap(bitmap, maskColour()) : nullptr;
    const BOOL result = InsertIconItem(position, text, flags, command, list, 0);
    if (list)
        ImageList_Destroy(list);
    // If the list could not be made, the inner call saw null and reported plain success, so the
    // lost icon is reported here. A FALSE result stays FALSE.
    return (bitmap && !list && result) ? kAddedWithoutIcon : result;
}

BOOL CIconMenu::AppendItemWithImages(const char* text, UINT flags, UINT_PTR command, HIMAGELIST list, int index)
{
    if (!m_menu)
        return FALSE;
    auto record = newRecord(text, itemFlags(flags, command, false), command);
    bool iconOk = true;
    if (list) {
        emptyOwnImages(*record, 1);
        record->iconSource = 0;
        record->ownImageIndex = 0;
        // CopyIconToOwnList replaces the list made above with one of the source's own icon size.
        // The icon becomes image 0, and in the flat look its faded, shadow and disabled variants
        // follow it. A failure may leave an empty list or a null handle; dropOwnImages handles
        // both.
        if (!CopyIconToOwnList(list, index, &record->ownImages)) {
            dropOwnImages(*record);
            record->iconSource = -1;
            record->ownImageIndex = -1;
            iconOk = false;
        }
    }
    if (!appendRecord(std::move(record)))
        return FALSE;
    return iconOk ? TRUE : kAddedWithoutIcon;
}

BOOL CIconMenu::AppendItemWithImages(UINT flags, UINT_PTR command, const char* text, HBITMAP bitmap)
{
    HIMAGELIST list = bitmap ? listOfBitmap(bitmap, maskColour()) : nullptr;
    const BOOL result = AppendItemWithImages(text, flags, command, list, 0);
    if (list)
        ImageList_Destroy(list);
    return (bitmap && !list && result) ? kAddedWithoutIcon : result;
}

BOOL CIconMenu::ModifyIconItem(const char* text, UINT_PTR command, int iconId)
{
    if (!m_menu)
        return FALSE;
    bool iconOk = true;
    // The lambda runs on the records that modifyRecords picks for the command. One icon failure
    // among them is enough to turn a successful result into kAddedWithoutIcon. A null text keeps
    // the old text.
    const BOOL done = modifyRecords(holdersOf(command), command, [&](CIconMenuItem& r) {
        if (text)
            r.text = text;
        r.command = command;
        if (!iconFromId(r, iconId))
            iconOk = false;
        // MF_BYPOSITION says how an item is addressed, not what it is, so it is not kept in the
        // record.
        r.flags = (r.flags & ~MF_BYPOSITION) | MF_OWNERDRAW;
    });
    return done && !iconOk ? kAddedWithoutIcon : done;
}

BOOL CIconMenu::ModifyIconItem(const char* text, UINT_PTR command, HBITMAP bitmap)
{
    HIMAGELIST list = bitmap ? listOfBitmap(bitmap, maskColour()) : nullptr;
    const BOOL result = ModifyIconItem(text, command, list, 0);
    if (list)
        ImageList_Destroy(list);
    return (bitmap && !list && result) ? kAddedWithoutIcon : result;
}

BOOL CIconMenu::ModifyIconItem(
    const char* text, UINT_PTR command, COLORREF fill, COLORREF border, int hatchStyle, const SIZE* swatch)
{
    HWND window = PfxMainWindow();
    // With a null window GetDC gives the screen's device context. The same value must go to
    // ReleaseDC below.
    if (!window || !IsWindow(window))
        window = nullptr;
    HDC dc = GetDC(window);
    HBITMAP bitmap = nullptr;
    const int w = MenuIconWidth(), h = MenuIconHeight();
    // Without a swatch size the rectangle fills the whole cell. A smaller one is centred: 10 by 9
    // in a 16 by 15 cell starts at (3, 3) and ends at (13, 12).
    MakeColorSwatchBitmap(
        dc, &bitmap, swatch ? int(swatch->cx) : w, swatch ? int(swatch->cy) : h, w, h, fill, border, hatchStyle);
    ReleaseDC(window, dc);
    const BOOL result = ModifyIconItem(text, command, bitmap);
    if (bitmap)
        DeleteObject(bitmap);
    return result;
}

BOOL CIconMenu::ModifyIconItemByText(const char* newText, const std::string& currentText, int iconId)
{
    CIconMenuItem* r = FindItemByText(currentText);
    if (!r)
        return FALSE;
    if (newText)
        r->text = newText;
    r->iconSource = iconId;
    r->ownImageIndex = -1;
    // A negative id means no icon: the record keeps the negative source and index -1, its own list
    // is left as it is, and this counts as success.
    if (iconId < 0)
        return TRUE;
    r->ownImageIndex = 0;
    emptyOwnImages(*r, 1);
    if (!r->ownImages || !AddIconBitmap(r->ownImages, iconId)) {
        dropOwnImages(*r);
        r->iconSource = -1;
        r->ownImageIndex = -1;
        return kAddedWithoutIcon;
    }
    return TRUE;
}

CIconMenu* CIconMenu::AppendIconPopup(const char* text)
{
    return appendPopup(text, MF_POPUP);
}

CIconMenu* CIconMenu::appendPopup(const char* text, UINT flags)
{
    // The pop-up shares this menu's check images. Marking them borrowed makes SetCheckImages on
    // the pop-up start a new list instead of emptying the one that belongs here.
    auto* popup = new CIconMenu;
    popup->m_normalCheckId = m_normalCheckId;
    popup->m_selectedCheckId = m_selectedCheckId;
    popup->m_checkImages = m_checkImages;
    popup->m_checkImagesBorrowed = true;
    // The pop-up's handle serves as the item's command, and removeOrDelete later finds the record
    // by that value.
    if (!popup->CreatePopupMenu()
        || !AppendIconItem(text, flags, reinterpret_cast<UINT_PTR>(popup->GetSafeHmenu()), -1)) {
        delete popup;
        return nullptr;
    }
    return popup;
}

int CIconMenu::SetItemIconsFromToolbar(const VtToolbarResource& toolbar, UINT bitmapId)
{
    if (!m_menu)
        return 0;
    int image = 0;
    for (size_t position = 0; position < toolbar.count; ++position) {
        const UINT command = toolbar.commands[position];
        if (command == 0)
            continue;
        // The number is taken before the menu is asked, because a button missing from this menu
        // still occupies a picture in the bitmap. Commands {100, 0, 200} give image 0 to 100 and
        // image 1 to 200; the zero entry has no picture.
        const int number = image++;
        if (GetMenuState(m_menu, command, MF_BYCOMMAND) == UINT(-1))
            continue;
        int at = -1;
        CIconMenu* holder = FindMenuHolding(command, at);
        CIconMenuItem* r = nullptr;
        if (holder && at >= 0 && size_t(at) < holder->m_items.size())
            r = holder->m_items[size_t(at)].get();
        // No record stands at that index, so a new one is added to this menu, even if the item
        // sits in a pop-up.
        if (!r) {
            m_items.push_back(std::make_unique<CIconMenuItem>());
            r = m_items.back().get();
        }
        r->iconSource = int(bitmapId);
        r->command = command;
        r->flags = MF_OWNERDRAW;
        r->ownImageIndex = number;
        emptyOwnImages(*r, 1);
        if (!r->ownImages || !AddIconBitmap(r->ownImages, int(bitmapId))) {
            dropOwnImages(*r);
            r->iconSource = -1;
            r->ownImageIndex = -1;
        }
        // For an owner-drawn item the last argument is kept as item data, so the record must live
        // as long as the item. Records are held by unique_ptr, so their addresses survive growth
        // of the vector.
        ModifyMenu(m_menu, command, MF_OWNERDRAW, command, reinterpret_cast<LPCSTR>(r));
    }
    // This is the toolbar's entry count, zero entries included, not the number of icons set.
    return int(toolbar.count);
}

void CIconMenu::SetCheckImages(int normalId, int selectedId)
{
    if (normalId < 1 || selectedId < 1)
        return;
    m_normalCheckId = normalId;
    m_selectedCheckId = selectedId;
    // An own list is emptied and reused. A borrowed one is left untouched for its owner and
    // replaced here by a new list.
    if (m_checkImages && !m_checkImagesBorrowed)
        ImageList_Remove(m_checkImages, -1);
    else
        m_checkImages = ImageList_Create(MenuIconWidth(), MenuIconHeight(), ILC_MASK | ILC_COLOR24, 2, 1);
    m_checkImagesBorrowed = false;
    // Only the two pictures: variants after the first would push the
    // selected picture away from image 1.
    const bool ok = m_checkImages && addIconBitmap(m_checkImages, normalId, false)
        && addIconBitmap(m_checkImages, selectedId, false);
    if (!ok) {
        if (m_checkImages)
            ImageList_Destroy(m_checkImages);
        m_checkImages = nullptr;
    }
}

BOOL CIconMenu::RemoveItem(UINT id, UINT flags)
{
    return removeOrDelete(id, flags, false);
}

BOOL CIconMenu::DeleteItem(UINT id, UINT flags)
{
    return removeOrDelete(id, flags, true);
}

BOOL CIconMenu::removeOrDelete(UINT id, UINT flags, bool destroy)
{
    if (!m_menu)
        return FALSE;
    // An id is first turned into a holder and position, so that the record goes together with the
    // item. If no menu holds it, the system call gets the id and flags unchanged.
    if (!(flags & MF_BYPOSITION)) {
        int at = -1;
        if (CIconMenu* holder = FindMenuHolding(id, at))
            return holder->removeOrDelete(UINT(at), flags | MF_BYPOSITION, destroy);
        return destroy ? ::DeleteMenu(m_menu, id, flags) : ::RemoveMenu(m_menu, id, flags);
    }
    const UINT state = GetMenuState(m_menu, id, MF_BYPOSITION);
    if (state == UINT(-1))
        return FALSE;
    auto freeRecord = [this](size_t index) { m_items.erase(m_items.begin() + std::ptrdiff_t(index)); };
    // Pop-ups must be handled before the separator test: for them GetMenuState puts the item count
    // in the high byte, so a pop-up with 8 items yields 0x800, which is MF_SEPARATOR.
    if (HMENU sub = GetSubMenu(m_menu, int(id))) {
        m_subMenus.erase(std::remove(m_subMenus.begin(), m_subMenus.end(), sub), m_subMenus.end());
        CIconMenu* subMenu = FromHandlePermanent(sub);
        if (subMenu)
            for (int i = GetMenuItemCount(sub) - 1; i >= 0; --i)
                subMenu->removeOrDelete(UINT(i), MF_BYPOSITION, destroy);
        for (size_t i = m_items.size(); i-- > 0;)
            if (m_items[i]->command == reinterpret_cast<UINT_PTR>(sub)) {
                freeRecord(i);
                break;
            }
        // Removing a pop-up destroys it just as deleting does.
        ::RemoveMenu(m_menu, id, MF_BYPOSITION);
        if (subMenu)
            delete subMenu; // unregisters and destroys the pop-up
        else if (IsMenu(sub))
            ::DestroyMenu(sub);
        return TRUE;
    }
    // Separators have no command to search by, so the position serves as the record index. When
    // deleting, a record that has text is kept, though the menu item still goes.
    if (state & MF_SEPARATOR) {
        if (!destroy && id >= m_items.size())
            return FALSE; // a position beyond the records: refused, nothing removed
        if (id < m_items.size() && (!destroy || m_items[id]->text.empty()))
            freeRecord(id);
    } else {
        const UINT command = GetMenuItemID(m_menu, int(id));
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i]->command == command) {
                freeRecord(i);
                break;
            }
    }
    return destroy ? ::DeleteMenu(m_menu, id, MF_BYPOSITION) : ::RemoveMenu(m_menu, id, MF_BYPOSITION);
}

int CIconMenu::RemoveItemByText(const std::string& text, int mode)
{
    return removeOrDeleteByText(text, mode, false);
}

int CIconMenu::DeleteItemByText(const std::string& text, int mode)
{
    return removeOrDeleteByText(text, mode, true);
}

int CIconMenu::removeOrDeleteByText(const std::string& text, int mode, bool destroy)
{
    const int index = FindItemIndexByText(text);
    if (index < 0)
        return -1;
    // Each removal shifts later items down, which mode 3 relies on. With the text at index 5, it
    // removes 5, then 4, then 4 again, which by then is the item that stood at 6. Modes 1 and 2
    // take just the item before. At index 0 no neighbour is touched. The result is the index
    // found, whether or not the removals succeeded.
    removeOrDelete(UINT(index), MF_BYPOSITION, destroy);
    if ((mode == 1 || mode == 2 || mode == 3) && index > 0)
        removeOrDelete(UINT(index - 1), MF_BYPOSITION, destroy);
    if (mode == 3 && index > 0)
        removeOrDelete(UINT(index - 1), MF_BYPOSITION, destroy);
    return index;
}

} // namespace chrt
