// The icon menu: a menu whose items are owner-drawn, one record per item,
// loaded from a menu template with its toolbar icons; finding items, texts,
// mnemonics and accelerator columns.
#include "iconmenu.h"

#include <kspfx/kspfx.h>
#include <vtbase/text.h>

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace chrt {

namespace {

// The framework's permanent handle map: menu handle -> its object.
std::unordered_map<HMENU, CIconMenu*>& permanentMap()
{
    // The map is allocated with new and not deleted, so it outlives every static object: a menu
    // destroyed while the program exits can still erase its entry through Detach.
    static auto* m = new std::unordered_map<HMENU, CIconMenu*>;
    return *m;
}

// Every pop-up handle any icon menu added.
std::vector<HMENU>& registeredPopups()
{
    static auto* v = new std::vector<HMENU>;
    return *v;
}

// Removes every occurrence of the handle, since registerPopup adds handles without looking for
// duplicates. An unknown handle changes nothing.
void unregisterPopup(HMENU menu)
{
    auto& v = registeredPopups();
    v.erase(std::remove(v.begin(), v.end(), menu), v.end());
}

// The buffer takes 1024 characters and the closing zero; a longer text comes back cut to that
// length.
std::string menuString(HMENU menu, UINT position)
{
    char buffer[1025];
    GetMenuString(menu, position, buffer, sizeof buffer, MF_BYPOSITION);
    return buffer;
}

std::string lower(std::string s)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 0x7F can give.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A device context of the main window (the desktop's without one) with
// the menu font selected, released on destruction.
struct MenuFontDC {
    HWND window = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
    MenuFontDC()
    {
        // A null window makes GetDC return the screen's context. The same window value is kept for
        // ReleaseDC, which has to be given the window the context came from.
        window = PfxMainWindow();
        if (!window || !IsWindow(window))
            window = nullptr;
        dc = GetDC(window);
        old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    }
    ~MenuFontDC()
    {
        // The previous font goes back before the release, so the context is returned as it was
        // received. The menu font is a stock object and is not deleted.
        SelectObject(dc, old);
        ReleaseDC(window, dc);
    }
    int width(const std::string& text) const
    {
        SIZE s {};
        GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &s);
        return s.cx;
    }
};

// Where a search of the menu by command finds each command first: the
// system's own order (depth-first, by position, an item's id looked at
// before its pop-up is entered; separators never match), kept from one
// walk of the tree.
struct FirstPlace {
    // The place is a menu handle and a position in it, valid as long as nothing is inserted or
    // removed. The popup field tells that the command number belongs to an item that opens a
    // pop-up.
    HMENU menu;
    int position;
    bool popup;
};

void firstPlaces(HMENU menu, std::unordered_map<UINT, FirstPlace>& out, int depth)
{
    // Bounds the recursion, so a very deep tree, or one that leads back into itself, cannot
    // exhaust the stack.
    if (depth > 64)
        return;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFO info {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
        if (!GetMenuItemInfo(menu, UINT(i), TRUE, &info))
            continue;
        // emplace leaves an existing entry alone, so the first place met wins. If id 101 stands at
        // position 2 of the first pop-up and at position 0 of the second, the entry stays at
        // position 2 of the first.
        if (!(info.fType & MFT_SEPARATOR))
            out.emplace(info.wID, FirstPlace {menu, i, info.hSubMenu != nullptr});
        if (info.hSubMenu)
            firstPlaces(info.hSubMenu, out, depth + 1);
    }
}

} // namespace

// A record owns ownImages and frees it here. The shared image index is just a number, so nothing
// is released for it.
CIconMenuItem::~CIconMenuItem()
{
    if (ownImages)
        ImageList_Destroy(ownImages);
}

CIconMenu::CIconMenu() = default;

CIconMenu::~CIconMenu()
{
    DestroyMenu();
}

// One object holds one menu at a time: it refuses when it already has a handle, and it refuses
// null or a dead handle. The map entry made here is what lets FromHandlePermanent and the tree
// walks get from a pop-up's handle back to its object.
bool CIconMenu::Attach(HMENU menu)
{
    if (m_menu || !menu || !IsMenu(menu))
        return false;
    m_menu = menu;
    permanentMap()[menu] = this;
    return true;
}

// Hands the handle to the caller, who must destroy it from then on. The records in m_items stay as
// they are, which matters because the system menu's items may still carry their addresses.
HMENU CIconMenu::Detach()
{
    HMENU menu = m_menu;
    if (menu)
        permanentMap().erase(menu);
    m_menu = nullptr;
    return menu;
}

bool CIconMenu::CreatePopupMenu()
{
    return Attach(::CreatePopupMenu());
}

// Returns null for a handle that no living icon menu is attached to, so callers use it to tell
// icon menus from plain system menus.
CIconMenu* CIconMenu::FromHandlePermanent(HMENU menu)
{
    auto& m = permanentMap();
    auto it = m.find(menu);
    return it == m.end() ? nullptr : it->second;
}

bool CIconMenu::IsRegisteredSubMenu(HMENU menu)
{
    const auto& v = registeredPopups();
    return menu && std::find(v.begin(), v.end(), menu) != v.end();
}

size_t CIconMenu::RegisteredSubMenuCount()
{
    return registeredPopups().size();
}

// Releases the whole tree and leaves the object empty and ready for another Attach. It can be
// called repeatedly: with no menu it still clears the lists and returns FALSE. TRUE means that a
// handle was held and the system destroyed it.
BOOL CIconMenu::DestroyMenu()
{
    if (m_menu)
        unregisterPopup(m_menu);
    // Deleting a pop-up's object runs its destructor, which calls DestroyMenu for that level, so
    // the tree is taken down from the leaves. The pop-up objects must therefore come from new and
    // must not be deleted elsewhere while listed here. Handles without an object are just
    // unregistered.
    for (auto it = m_subMenus.rbegin(); it != m_subMenus.rend(); ++it) {
        unregisterPopup(*it);
        if (CIconMenu* sub = FromHandlePermanent(*it))
            delete sub;
    }
    m_subMenus.clear();
    m_items.clear();
    // A borrowed check image list belongs to someone else; it is forgotten here, not destroyed.
    if (m_checkImages && !m_checkImagesBorrowed)
        ImageList_Destroy(m_checkImages);
    m_checkImages = nullptr;
    m_loadedFromResource = false;
    // Detach clears the map entry before the system destroys the handle, so a later menu given the
    // same handle value cannot be mistaken for this object.
    HMENU menu = Detach();
    return (menu && ::DestroyMenu(menu)) ? TRUE : FALSE;
}

// Command 0 stands for a separator whatever flags were passed. An inserted separator is placed by
// position; an appended one keeps the caller's MF_BYPOSITION bit and loses the rest. Other items
// get MF_OWNERDRAW added to their flags.
UINT CIconMenu::itemFlags(UINT flags, UINT_PTR command, bool insert) const
{
    if (command == 0)
        return insert ? (MF_BYPOSITION | MF_SEPARATOR | MF_OWNERDRAW)
                      : ((flags & MF_BYPOSITION) | MF_SEPARATOR | MF_OWNERDRAW);
    return flags | MF_OWNERDRAW;
}

std::unique_ptr<CIconMenuItem> CIconMenu::newRecord(const char* text, UINT flags, UINT_PTR command)
{
    auto record = std::make_unique<CIconMenuItem>();
    record->text = text ? text : "";
    record->flags = flags;
    record->command = command;
    return record;
}

// The record's address becomes the item data of the system menu. Moving the unique_ptr into
// m_items, or the vector growing later, does not move the record itself, so that address stays
// good. If the system refuses the item, the record is freed and m_items is unchanged.
bool CIconMenu::appendRecord(std::unique_ptr<CIconMenuItem> record)
{
    // Copied out first, because record is null after the move below and registerPopup still needs
    // both values.
    const UINT flags = record->flags;
    const UINT_PTR command = record->command;
    if (!AppendMenu(m_menu, flags, command, reinterpret_cast<LPCSTR>(record.get())))
        return false;
    m_items.push_back(std::move(record));
    registerPopup(flags, command);
    return true;
}

bool CIconMenu::insertRecord(UINT position, std::unique_ptr<CIconMenuItem> record)
{
    const UINT flags = record->flags;
    const UINT_PTR command = record->command;
    if (!InsertMenu(m_menu, position, flags, command, reinterpret_cast<LPCSTR>(record.get())))
        return false;
    // Finds the index in m_items that goes with the menu position; -1 means the end. In a menu
    // loaded from a template, foreign items may stand in front of the recorded ones, so a pop-up's
    // index is reduced by their number: position 3 with an offset of 1 gives index 2.
    size_t at = position == UINT(-1) ? m_items.size() : position;
    if ((flags & MF_POPUP) && m_loadedFromResource) {
        const int offset = GetTopLevelOffset();
        if (int(position) >= offset)
            at = position - UINT(offset);
    }
    // Keeps the index within the vector, as inserting past its end would be undefined.
    at = std::min(at, m_items.size());
    m_items.insert(m_items.begin() + std::ptrdiff_t(at), std::move(record));
    registerPopup(flags, command);
    return true;
}

// For a pop-up the command value is its menu handle. It goes into the list shared by all icon
// menus, which IsRegisteredSubMenu reads, and into this menu's own list, which DestroyMenu uses to
// delete the pop-up objects.
void CIconMenu::registerPopup(UINT flags, UINT_PTR command)
{
    if (!(flags & MF_POPUP))
        return;
    HMENU popup = reinterpret_cast<HMENU>(command);
    registeredPopups().push_back(popup);
    m_subMenus.push_back(popup);
}

// The icon of an item from an icon id; false when an id was given and its
// picture could not be loaded (the item then has no icon).
bool CIconMenu::iconFromId(CIconMenuItem& record, int iconId)
{
    record.iconSource = -1;
    record.ownImageIndex = -1;
    // A negative id asks for no particular picture: the command takes the shared icon it already
    // has, if there is one. That counts as success even when none is found.
    if (iconId < 0) {
        record.sharedImageIndex = FindSharedMenuIcon(record.command);
        return true;
    }
    int number = 0;
    GetToolbarButtonImage(record.command, UINT(iconId), number);
    if (record.ownImages) {
        ImageList_Destroy(record.ownImages);
        record.ownImages = nullptr;
    }
    // The bitmap is loaded into a temporary list and the wanted picture is added to the shared
    // list from there. The record keeps just the shared index, so the temporary list is destroyed
    // on both outcomes.
    HIMAGELIST temp = NewIconList();
    bool ok = false;
    if (temp && AddIconBitmap(temp, iconId)) {
        record.sharedImageIndex = AddSharedMenuIcon(temp, number, record.command);
        ok = record.sharedImageIndex >= 0;
    }
    if (temp)
        ImageList_Destroy(temp);
    return ok;
}

// Has three outcomes: FALSE when no item was added, kAddedWithoutIcon when the item is there but
// its picture could not be had, and TRUE otherwise. The item stays in the menu in the second case.
BOOL CIconMenu::AppendIconItem(const char* text, UINT flags, UINT_PTR command, int iconId)
{
    if (!m_menu)
        return FALSE;
    auto record = newRecord(text, itemFlags(flags, command, false), command);
    const bool iconOk = iconFromId(*record, iconId);
    if (!appendRecord(std::move(record)))
        return FALSE;
    // Appending to a loaded menu goes through the owner-drawn path, so the top-level pop-ups are
    // put back to plain text afterwards. While a template is being loaded the flag is still false
    // and this is skipped.
    if (m_loadedFromResource)
        RestoreTopLevelPopups();
    return iconOk ? TRUE : kAddedWithoutIcon;
}

BOOL CIconMenu::LoadMenu(UINT id)
{
    return LoadMenu(MAKEINTRESOURCE(id));
}

// The template is found and copied before the present menu is given up, so an unknown name leaves
// that menu untouched. A failure after DestroyMenu leaves the object empty, without a menu.
BOOL CIconMenu::LoadMenu(LPCSTR name)
{
    size_t size = 0;
    const void* bytes = vtsysFindMenuTemplate(MenuModule(), name, &size);
    if (!bytes)
        return FALSE;
    const std::vector<uint8_t> copy(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    const std::string what = IS_INTRESOURCE(name) ? std::to_string(reinterpret_cast<ULONG_PTR>(name)) : name;
    DestroyMenu();
    if (!Attach(CreateMenu()))
        return FALSE;
    if (!loadTemplate(copy.data(), copy.size(), what.c_str())) {
        DestroyMenu();
        return FALSE;
    }
    // Set after loadTemplate has finished, since AppendIconItem and GetTopLevelOffset act
    // differently once it is true.
    m_loadedFromResource = true;
    return TRUE;
}

// Steps 3 to 5 of loading: false (with a message naming the menu) for a
// template cut short, whose end bits do not balance, or whose records and
// positions disagree.
bool CIconMenu::loadTemplate(const uint8_t* data, size_t size, const char* what)
{
    auto refuse = [what](const char* why) {
        SayMenuMessage(std::string("The menu ") + what + " was not loaded: " + why + ".");
        return false;
    };
    // Reads a little-endian 16-bit word. There is no bounds check here, so callers must first make
    // sure that at + 2 does not exceed the size.
    auto word = [data](size_t at) { return UINT(data[at] | (data[at + 1] << 8)); };
    if (size < 4)
        return refuse("its template is cut short");
    // The second header word says how many more bytes to skip after the four header bytes: with 0
    // the items begin at byte 4.
    size_t at = 4 + word(2);
    if (at > size)
        return refuse("its template is cut short");
    // The two vectors form one stack and must grow and shrink together: the menus still open,
    // outermost first, and for each whether its last item has been read.
    std::vector<CIconMenu*> menus {this};
    std::vector<bool> levelEnds {false};
    constexpr size_t kMaxDepth = 32;
    while (!menus.empty() && at < size) {
        if (at + 2 > size)
            return refuse("its template is cut short");
        const UINT flags = word(at);
        at += 2;
        UINT command = 0;
        // A pop-up entry has no command word; its text follows the flags directly. Reading a
        // command here would swallow the first character.
        if (!(flags & MF_POPUP)) {
            if (at + 2 > size)
                return refuse("its template is cut short");
            command = word(at);
            at += 2;
        }
        std::u16string text16;
        while (at + 2 <= size && word(at) != 0) {
            text16 += char16_t(word(at));
            at += 2;
        }
        if (at + 2 > size)
            return refuse("its template is cut short");
        at += 2;
        std::string text;
        vtbase::appendUtf8FromUtf16(text, text16.size(), [&](size_t i) { return uint32_t(text16[i]); });
        // MF_END has the same bit value as MF_HILITE (0x80), so passing it on would make the
        // system show the item highlighted.
        const UINT passed = flags & ~MF_END;
        CIconMenu* top = menus.back();
        if (flags & MF_POPUP) {
            // The end bit of a pop-up entry concerns the level the pop-up stands in, so it is
            // noted before the new level is pushed. That level is closed later, once the pop-up's
            // own items have been read.
            if (flags & MF_END)
                levelEnds.back() = true;
            if (menus.size() > kMaxDepth)
                return refuse("its pop-ups nest too deep");
            CIconMenu* popup = top->appendPopup(text.c_str(), passed);
            if (!popup)
                return refuse("a pop-up could not be made");
            menus.push_back(popup);
            levelEnds.push_back(false);
        } else {
            if (!top->AppendIconItem(text.c_str(), passed, command, -1))
                return refuse("an item could not be added");
            if (flags & MF_END)
                levelEnds.back() = true;
            // One last item can close several levels. For a last pop-up holding a single last
            // item, the marks are {true, false} and then {true, true}: the pop-up is aligned and
            // popped, then the top level, and reading stops. The emptiness test comes first
            // because back() on an empty vector is undefined.
            while (!menus.empty() && levelEnds.back()) {
                menus.back()->AlignTabColumns();
                menus.pop_back();
                levelEnds.pop_back();
            }
        }
    }
    // Items but no end of the top level, or pop-ups still open.
    if (!menus.empty() && !(menus.size() == 1 && m_items.empty()))
        return refuse("its end marks do not balance");
    const int count = GetMenuItemCount(m_menu);
    // Much of this class uses a menu position as an index into m_items, so a menu whose counts
    // differ is refused.
    if (count != int(m_items.size()))
        return refuse("its items and records disagree");
    // The top level is plain: only the pop-up levels are owner-drawn.
    for (int i = 0; i < count; ++i) {
        CIconMenuItem& r = *m_items[size_t(i)];
        // MF_OWNERDRAW is left out of the new flags, so the system reads the last argument as a
        // string and draws the text itself. This is also what lets GetTopLevelOffset read the
        // top-level texts back.
        HMENU sub = GetSubMenu(m_menu, i);
        if (sub) {
            r.flags = MF_BYPOSITION | MF_POPUP;
            ModifyMenu(m_menu, UINT(i), r.flags, reinterpret_cast<UINT_PTR>(sub), r.text.c_str());
        } else {
            r.flags = MF_BYPOSITION;
            ModifyMenu(m_menu, UINT(i), r.flags, r.command, r.text.c_str());
        }
    }
    return true;
}

BOOL CIconMenu::LoadToolbar(UINT toolbarId)
{
    const VtToolbarResource* tb = vtsysFindToolbarResource(MenuModule(), MAKEINTRESOURCE(toolbarId));
    if (!tb || !m_menu)
        return FALSE;
    const std::vector<UINT> commands(tb->commands, tb->commands + tb->count);
    // Where each command sits, found in one walk of the tree (the items'
    // places do not change while their icons are set).
    std::unordered_map<UINT_PTR, std::vector<Holder>> holders;
    collectHolders(holders);
    const std::vector<Holder> none;
    const IconInk ink = CurrentIconInk();
    // The key stands for the toolbar's pictures together with the mask colour, the handle setting
    // and the ink, so icons made under other settings do not pass as the same. A key of 0 rules
    // out reuse.
    const uint64_t pictures = ToolbarPicturesKey(toolbarId, maskColour(), m_iconHandles, ink);
    // The buttons whose commands the menu holds, and whether the shared
    // list holds all their icons as made from these same pictures (a menu
    // built again): then the pictures need not be loaded again.
    struct Asked {
        UINT command;
        int image;
        // Points into the holders map or at the empty list none; both must stay alive and the map
        // unchanged until the last modify call.
        const std::vector<Holder>* holders;
    };
    std::vector<Asked> asked;
    bool known = pictures != 0;
    size_t fresh = 0; // commands without a shared icon yet
    int image = 0;    // the button's image number
    for (size_t position = 0; position < commands.size(); ++position) {
        const UINT command = commands[position];
        if (command == 0)
            continue;
        // Zero commands are gaps without a picture and do not advance the count: for 101, 0, 102
        // the numbers are 0 and 1.
        const int number = image++;
        // A command some item holds is in the menu; only the others are
        // looked for (in places the walk does not reach).
        const auto it = holders.find(command);
        if (it == holders.end() && GetMenuState(m_menu, command, MF_BYCOMMAND) == UINT(-1))
            continue;
        asked.push_back({command, number > 0 ? number : int(position), it == holders.end() ? &none : &it->second});
        // One command without a matching shared icon is enough to make known false, and then the
        // pictures are loaded for all the commands.
        known = known && SharedIconFromPictures(command, pictures, asked.back().image) >= 0;
        fresh += FindSharedMenuIcon(command) < 0 ? 1 : 0;
    }
    // Each item is then modified where the search by command finds it,
    // without searching: the places stay while only items change.  A
    // pop-up found first would change the tree: from there the search is
    // made.
    std::unordered_map<UINT, FirstPlace> places;
    firstPlaces(m_menu, places, 0);
    bool placesHold = true;
    auto modify = [&](const Asked& a, const std::function<int()>& sharedIcon) {
        // A command first found on a pop-up is left to the search by command, and so are all
        // commands after it, because placesHold does not become true again. Up to then each
        // command goes straight to its recorded menu and position.
        const auto at = places.find(a.command);
        const bool direct = placesHold && at != places.end() && !at->second.popup;
        placesHold = placesHold && (at == places.end() || !at->second.popup);
        modifyHolders(*a.holders, nullptr, a.command, sharedIcon, direct ? at->second.menu : nullptr,
            direct ? at->second.position : -1);
    };
    if (known) {
        for (const Asked& a : asked) {
            const int shared = SharedIconFromPictures(a.command, pictures, a.image);
            modify(a, [shared] { return shared; });
        }
        return TRUE;
    }
    HIMAGELIST temp = NewIconList();
    if (!temp)
        return FALSE;
    if (!AddIconBitmap(temp, int(toolbarId))) {
        ImageList_Destroy(temp);
        return FALSE;
    }
    {
        // Room in the shared list for the new commands' icons, made at once.
        const SharedIconRoom room(fresh * (IsFlatMenuLook() ? 4 : 1));
        for (const Asked& a : asked)
            modify(a, [&] { return AddSharedMenuIcon(ink, temp, a.image, a.command, pictures); });
    }
    ImageList_Destroy(temp);
    return TRUE;
}

// Goes on after a toolbar that fails, so the others still get their icons; the result is FALSE if
// at least one failed. A null array gives TRUE.
BOOL CIconMenu::LoadToolbars(const UINT* ids, int count)
{
    BOOL all = TRUE;
    for (int i = 0; ids && i < count; ++i)
        if (!LoadToolbar(ids[i]))
            all = FALSE;
    return all;
}

// A null text keeps the present text and a null list keeps the present icon, so either can be
// changed alone.
BOOL CIconMenu::ModifyIconItem(const char* text, UINT_PTR command, HIMAGELIST list, int index)
{
    if (!m_menu)
        return FALSE;
    const std::vector<Holder> holders = holdersOf(command);
    if (!list)
        return modifyHolders(holders, text, command, nullptr);
    return modifyHolders(holders, text, command, [&] { return AddSharedMenuIcon(list, index, command); });
}

// Repeats the search, each time passing the places already found so that they are skipped, until
// nothing is left. The two vectors run in parallel: entry k of both describes one place.
std::vector<CIconMenu::Holder> CIconMenu::holdersOf(UINT_PTR command)
{
    std::vector<CIconMenu*> menus;
    std::vector<int> positions;
    int position = -1;
    for (CIconMenu* holder = FindMenuHolding(command, position); holder;
         holder = FindNextMenuHolding(command, position, menus, positions)) {
        menus.push_back(holder);
        positions.push_back(position);
    }
    std::vector<Holder> holders;
    for (size_t k = 0; k < menus.size(); ++k)
        holders.push_back({menus[k], positions[k]});
    return holders;
}

// Gathers the holders of all commands in a single walk, where holdersOf would walk the tree again
// for each place. Pop-ups without an icon menu object are not entered.
void CIconMenu::collectHolders(std::unordered_map<UINT_PTR, std::vector<Holder>>& out)
{
    // The order FindMenuHolding and FindNextMenuHolding visit them in.
    if (!m_menu)
        return;
    const int count = GetMenuItemCount(m_menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = GetSubMenu(m_menu, i)) {
            if (CIconMenu* subMenu = FromHandlePermanent(sub))
                subMenu->collectHolders(out);
            continue;
        }
        if (GetMenuState(m_menu, UINT(i), MF_BYPOSITION) & MF_SEPARATOR)
            continue;
        std::vector<Holder>& found = out[GetMenuItemID(m_menu, i)];
        // A pop-up shown in two places holds its items once.
        if (std::none_of(
                found.begin(), found.end(), [&](const Holder& h) { return h.menu == this && h.position == i; }))
            found.push_back({this, i});
    }
}

BOOL CIconMenu::modifyHolders(const std::vector<Holder>& holders, const char* text, UINT_PTR command,
    const std::function<int()>& sharedIcon, HMENU placeMenu, int placePosition)
{
    bool iconOk = true;
    const BOOL done = modifyRecords(
        holders, command,
        [&](CIconMenuItem& r) {
            if (text)
                r.text = text;
            r.iconSource = -1;
            r.ownImageIndex = -1;
            // An empty function means the icon is not to change. Otherwise the item's own image
            // list is freed, as the shared icon takes its place.
            if (sharedIcon) {
                if (r.ownImages) {
                    ImageList_Destroy(r.ownImages);
                    r.ownImages = nullptr;
                }
                r.sharedImageIndex = sharedIcon();
                iconOk = r.sharedImageIndex >= 0;
            }
            // MF_BYPOSITION is removed because modifyRecords may address the item by command; with
            // the bit set, the system would take the command number for a position.
            r.flags = (r.flags & ~MF_BYPOSITION) | MF_OWNERDRAW;
            r.command = command;
        },
        placeMenu, placePosition);
    return done && !iconOk ? kAddedWithoutIcon : done;
}

BOOL CIconMenu::modifyRecords(const std::vector<Holder>& holders, UINT_PTR command,
    const std::function<void(CIconMenuItem&)>& update, HMENU placeMenu, int placePosition)
{
    CIconMenuItem* last = nullptr;
    auto modify = [&](CIconMenuItem& r) {
        update(r);
        last = &r;
    };
    // Without a holder there is no record to update, so a new one is added to this menu and given
    // to the update.
    if (holders.empty()) {
        m_items.push_back(std::make_unique<CIconMenuItem>());
        modify(*m_items.back());
    }
    // A place beyond the end of its menu's records is skipped. If no record was updated at all,
    // the result is FALSE and the system menu is not touched.
    for (const Holder& h : holders)
        if (h.position >= 0 && size_t(h.position) < h.menu->m_items.size())
            modify(*h.menu->m_items[size_t(h.position)]);
    if (!last)
        return FALSE;
    return placeMenu ? ModifyMenu(
               placeMenu, UINT(placePosition), last->flags | MF_BYPOSITION, command, reinterpret_cast<LPCSTR>(last))
                     : ModifyMenu(m_menu, UINT(command), last->flags, command, reinterpret_cast<LPCSTR>(last));
}

void CIconMenu::SetAllSynced(bool value)
{
    for (auto& r : m_items)
        r->synced = value;
}

void CIconMenu::SynchronizeItems(CIconMenu* menu)
{
    if (menu)
        menu->SynchronizeItems();
}

// Rebuilds m_items so that record i again belongs to menu position i, after the system menu was
// changed behind its back. Existing records are reused where they match, which keeps their icons;
// unmatched items get new records.
void CIconMenu::SynchronizeItems()
{
    if (!m_menu)
        return;
    SetAllSynced(false);
    std::vector<std::unique_ptr<CIconMenuItem>> collected;
    // Hands out the first unused record that matches and leaves a null pointer in its slot, hence
    // the test of r. Two items with the same id thus take two different records, in order.
    auto take = [this](auto&& match) -> std::unique_ptr<CIconMenuItem> {
        for (auto& r : m_items)
            if (r && !r->synced && match(*r)) {
                r->synced = true;
                return std::move(r);
            }
        return nullptr;
    };
    const int count = GetMenuItemCount(m_menu);
    for (int i = 0; i < count; ++i) {
        const UINT state = GetMenuState(m_menu, UINT(i), MF_BYPOSITION);
        const std::string text = menuString(m_menu, UINT(i));
        std::unique_ptr<CIconMenuItem> r;
        if (HMENU sub = GetSubMenu(m_menu, i)) {
            const auto handle = reinterpret_cast<UINT_PTR>(sub);
            r = take([handle](const CIconMenuItem& x) { return x.command == handle; });
            if (r) {
                // The system has no text to give for an owner-drawn item, so an empty answer must
                // not wipe the text kept in the record.
                if (!text.empty())
                    r->text = text;
            } else {
                r = std::make_unique<CIconMenuItem>();
                // For a pop-up, GetMenuState puts the number of its items in the high byte: 0x0510
                // is a pop-up with five items. The mask drops that count, which would otherwise be
                // read as further flags.
                r->flags = ((state & 0xFF) & ~MF_POPUP) | MF_BYPOSITION | MF_OWNERDRAW | MF_POPUP;
                r->command = handle;
                r->text = text;
                ModifyMenu(m_menu, UINT(i), r->flags, handle, reinterpret_cast<LPCSTR>(r.get()));
            }
        } else if (state & MF_SEPARATOR) {
            r = take([](const CIconMenuItem& x) { return x.command == 0; });
            if (!r) {
                r = std::make_unique<CIconMenuItem>();
                r->flags = state | MF_BYPOSITION | MF_OWNERDRAW | MF_SEPARATOR;
            }
            ModifyMenu(m_menu, UINT(i), r->flags, 0, reinterpret_cast<LPCSTR>(r.get()));
        } else {
            const UINT id = GetMenuItemID(m_menu, i);
            r = take([id](const CIconMenuItem& x) { return x.command == id; });
            if (!r) {
                r = std::make_unique<CIconMenuItem>();
                r->command = id;
            }
            r->flags = state | MF_BYPOSITION | MF_OWNERDRAW;
            if (!text.empty())
                r->text = text;
            ModifyMenu(m_menu, UINT(i), r->flags, id, reinterpret_cast<LPCSTR>(r.get()));
        }
        r->synced = true;
        collected.push_back(std::move(r));
    }
    m_items = std::move(collected); // records left unsynced are freed
}

CIconMenu* CIconMenu::FindMenuHolding(UINT_PTR command, int& position)
{
    std::vector<CIconMenu*> none;
    std::vector<int> nonePositions;
    return FindNextMenuHolding(command, position, none, nonePositions);
}

// Walks the tree depth-first and stops at the first non-null answer. A pop-up is entered but not
// itself offered to atItem, and one without an icon menu object is passed over. The callable is
// taken by reference, so what it has captured is shared by all levels.
template<class Answer, class AtItem> Answer* CIconMenu::firstOverItems(AtItem& atItem)
{
    if (!m_menu)
        return nullptr;
    const int count = GetMenuItemCount(m_menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = GetSubMenu(m_menu, i)) {
            if (CIconMenu* subMenu = FromHandlePermanent(sub))
                if (Answer* found = subMenu->firstOverItems<Answer>(atItem))
                    return found;
            continue;
        }
        if (Answer* found = atItem(*this, i))
            return found;
    }
    return nullptr;
}

// Gives the next place of the command that is not among those passed in. The caller must add each
// result to both vectors before calling again, or the same place is returned. With no place left,
// position is -1 and the result null.
CIconMenu* CIconMenu::FindNextMenuHolding(
    UINT_PTR command, int& position, std::vector<CIconMenu*>& menusFound, std::vector<int>& positionsFound)
{
    position = -1;
    auto holding = [&](CIconMenu& menu, int i) -> CIconMenu* {
        if (GetMenuItemID(menu.m_menu, i) != command
            || (GetMenuState(menu.m_menu, UINT(i), MF_BYPOSITION) & MF_SEPARATOR))
            return nullptr;
        for (size_t k = 0; k < menusFound.size(); ++k)
            if (menusFound[k] == &menu && positionsFound[k] == i)
                return nullptr;
        position = i;
        return &menu;
    };
    return firstOverItems<CIconMenu>(holding);
}

CIconMenuItem* CIconMenu::FindItemByText(const std::string& text)
{
    // Looks through all records of a menu as soon as one ordinary item of it is reached, so a
    // pop-up's text can be found too. A menu made up of pop-ups alone never gets here for its own
    // records.
    auto named = [&](CIconMenu& menu, int) -> CIconMenuItem* {
        for (auto& r : menu.m_items)
            if (r->text == text)
                return r.get();
        return nullptr;
    };
    return firstOverItems<CIconMenuItem>(named);
}

int CIconMenu::FindItemIndexByText(const std::string& text) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->text == text)
            return int(i);
    return -1;
}

CIconMenu* CIconMenu::GetSubIconMenu(const std::string& text)
{
    CIconMenuItem* r = FindItemByText(text);
    // Covers a top level that holds nothing but pop-ups, whose own records FindItemByText does not
    // look at. With equal texts the last pop-up wins.
    if (!r)
        for (auto& own : m_items)
            if (own->text == text && (own->flags & MF_POPUP))
                r = own.get();
    return r ? FromHandlePermanent(reinterpret_cast<HMENU>(r->command)) : nullptr;
}

CIconMenuItem* CIconMenu::FindItemByCommand(UINT_PTR command)
{
    for (auto& r : m_items)
        if (r->command == command)
            return r.get();
    int position = -1;
    CIconMenu* holder = FindMenuHolding(command, position);
    // Asking this menu again would recurse without end, because its records were already searched
    // above; hence the test that the holder is another menu.
    return (holder && holder != this) ? holder->FindItemByCommand(command) : nullptr;
}

HMENU CIconMenu::FindSubMenuByText(HMENU menu, const std::string& text)
{
    if (!menu)
        return nullptr;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
        if (menuString(menu, UINT(i)) == text)
            return GetSubMenu(menu, i);
    return nullptr;
}

BOOL CIconMenu::GetItemText(UINT id, std::string& text, UINT flags)
{
    if (!(flags & MF_BYPOSITION))
        return onHolder(id, [&](CIconMenu& menu, UINT at) { return menu.GetItemText(at, text, MF_BYPOSITION); });
    if (id >= m_items.size())
        return FALSE;
    text = m_items[id]->text;
    return TRUE;
}

// Changes the record alone and makes no call to the system menu. By command it first finds the
// holding menu and then calls itself with the position; by position, an index past the records
// gives FALSE.
BOOL CIconMenu::SetItemText(UINT id, const char* text, UINT flags)
{
    if (!(flags & MF_BYPOSITION))
        return onHolder(id, [&](CIconMenu& menu, UINT at) { return menu.SetItemText(at, text, MF_BYPOSITION); });
    if (id >= m_items.size())
        return FALSE;
    m_items[id]->text = text ? text : "";
    return TRUE;
}

LRESULT CIconMenu::FindMnemonic(UINT character, UINT flags, CIconMenu* menu)
{
    if (!menu || !(flags & MF_POPUP) || !menu->m_menu)
        return 0;
    const std::string key = lower(std::string("&") + char(character & 0xFF));
    const int count = GetMenuItemCount(menu->m_menu);
    if (count != int(menu->m_items.size()))
        menu->SynchronizeItems();
    // The first item whose text has the character after an ampersand wins, in either case. The
    // answer has the form WM_MENUCHAR expects, with MNC_EXECUTE (2) in the high word and the
    // position in the low word: item 3 gives 0x20003.
    for (size_t i = 0; i < menu->m_items.size(); ++i)
        if (lower(menu->m_items[i]->text).find(key) != std::string::npos)
            return LRESULT(i) + 0x20000;
    return 0;
}

void CIconMenu::AlignTabColumns()
{
    if (!m_menu)
        return;
    // Only texts with a tab are padded: without one nothing is measured.
    if (std::none_of(
            m_items.begin(), m_items.end(), [](const auto& r) { return r->text.find('\t') != std::string::npos; }))
        return;
    MenuFontDC font;
    int widest = 0;
    const int count = GetMenuItemCount(m_menu);
    for (int i = 0; i < count && size_t(i) < m_items.size(); ++i) {
        const std::string& t = m_items[size_t(i)]->text;
        // A text without a tab counts with its full length. The added space keeps a gap between
        // the longest text and the accelerator column.
        widest = std::max(widest, font.width(t.substr(0, t.find('\t')) + " "));
    }
    for (auto& r : m_items) {
        const size_t tab = r->text.find('\t');
        if (tab == std::string::npos)
            continue;
        std::string head = r->text.substr(0, tab);
        // A width the font cannot reach (no advance for a space) stops.
        for (int guard = 0; font.width(head) < widest && guard < 4096; ++guard)
            head += ' ';
        r->text = head + r->text.substr(tab);
    }
}

// Tells how many items stand in front of the recorded ones, judged by the first menu text that
// also occurs in a record: if position 1 shows the text of record 0, the offset is 1. Items
// without text are skipped, and without a match the answer is 0.
int CIconMenu::GetTopLevelOffset()
{
    if (!m_loadedFromResource || !m_menu)
        return 0;
    const int count = GetMenuItemCount(m_menu);
    for (int p = 0; p < count; ++p) {
        const std::string text = menuString(m_menu, UINT(p));
        if (text.empty())
            continue;
        const int r = FindItemIndexByText(text);
        if (r >= 0)
            return p >= r ? p - r : 0;
    }
    return 0;
}

// Only pop-ups are rewritten; GetSubMenu gives null for ordinary items and for positions past the
// end. The pop-up handle is passed back unchanged, because ModifyMenu destroys a pop-up that it
// replaces.
void CIconMenu::RestoreTopLevelPopups()
{
    const int offset = GetTopLevelOffset();
    for (size_t i = 0; i < m_items.size(); ++i) {
        const int p = offset + int(i);
        HMENU sub = GetSubMenu(m_menu, p);
        if (!sub)
            continue;
        CIconMenuItem& r = *m_items[i];
        r.flags = MF_BYPOSITION | MF_POPUP;
        ModifyMenu(m_menu, UINT(p), r.flags, reinterpret_cast<UINT_PTR>(sub), r.text.c_str());
    }
}

// Compares addresses without following the given value, so it may be called with item data that
// belongs to some other owner-drawn menu.
CIconMenuItem* CIconMenu::recordForData(ULONG_PTR data) const
{
    for (auto& r : m_items)
        if (reinterpret_cast<ULONG_PTR>(r.get()) == data)
            return r.get();
    return nullptr;
}

bool CIconMenu::HandleOwnerMessage(UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_DRAWITEM) {
        auto* draw = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        if (!draw || draw->CtlType != ODT_MENU)
            return false;
        // For menus, hwndItem carries the menu handle, so the object is found directly. The item
        // data is checked as well, because an icon menu can also contain items that are not its
        // own.
        CIconMenu* menu = FromHandlePermanent(reinterpret_cast<HMENU>(draw->hwndItem));
        if (!menu || !menu->recordForData(draw->itemData))
            return false;
        menu->DrawItem(draw);
        return true;
    }
    if (message == WM_MEASUREITEM) {
        auto* measure = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
        if (!measure || measure->CtlType != ODT_MENU)
            return false;
        // The item data is a record of one of the live icon menus.
        for (auto& [handle, menu] : permanentMap())
            if (menu->recordForData(measure->itemData)) {
                menu->MeasureItem(measure);
                return true;
            }
    }
    return false;
}

} // namespace chrt
