// The charts' icon menus: menus whose items are owner-drawn so that each
// can show an icon beside its text, built from the library's menu and
// toolbar resources (menuresources.cpp).
//
// menulook.cpp: the look (a setting), the icon cell size, colour blends,
// the shared icon list and the icon pictures and their faded, shadow and
// disabled variants.  iconmenu.cpp: the menu object, its item records,
// loading a menu tree and a toolbar's icons, finding items.  menuedit.cpp:
// item-level editing.  menudraw.cpp: measuring and drawing items.
#ifndef VTCHRT_ICONMENU_H
#define VTCHRT_ICONMENU_H

#include <vtsys/imagelist.h>
#include <vtsys/resources.h>
#include <vtsys/windows.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace chrt {

// ---- The look and the icon pictures (menulook.cpp) ----

// The two looks.  Which one is active is the setting "MenuLook" of the
// section "ChartWindows" ("classic" or "flat", default flat), read once.
enum class MenuLook { kClassic, kFlat };
constexpr const char* kMenuLookKey = "MenuLook";
void SetMenuLook(MenuLook look); // replaces the setting for the rest of the run
MenuLook ActiveMenuLook();
bool IsClassicThemeActive(); // the classic look was chosen
bool IsFlatMenuLook();
// The version class the looks' details were made for: 7 (every look
// detail present; the classic look draws its 3D borders).
int SystemVersionClass();
// The icon cell size for menus built afterwards (16 x 15 at start).
void SetMenuIconSize(int width, int height);
int MenuIconWidth();
int MenuIconHeight();
// Whether an icon bitmap had to be loaded without system-colour mapping.
bool PlainBitmapFallbackUsed();

// Per channel c + f(255 - c) and c - fc, truncated; unchanged unless 0 < f <= 1.
COLORREF BlendTowardWhite(COLORREF colour, double factor);
COLORREF BlendTowardBlack(COLORREF colour, double factor);

// A 16-colour bitmap resource of the library loaded with its black, dark
// grey, light grey and white shown in the button colours; null for any
// other bitmap.
HBITMAP LoadMenuBitmap(UINT id);
// Image `index` of the list drawn over the button face into a new bitmap
// of the icon cell size (the caller's).
bool RenderIconToBitmap(HDC dc, HIMAGELIST list, int index, HBITMAP* out);
void MakeFadedImage(HBITMAP bitmap);
void MakeShadowImage(HBITMAP bitmap);
void MakeDisabledImage(HBITMAP bitmap, COLORREF replacementBackground);
void RecolorGreyToButtonFace(HBITMAP bitmap);
// What the icon variants are made with, read once for many icons: the
// button face and shadow colours, the blends of the faded (per channel)
// and disabled (per brightness) pictures, and whether bitmaps of this
// screen keep colours as they are (the pictures are then made from the
// lists' pixels in memory instead of through drawings).
struct IconInk {
    COLORREF face = 0;
    COLORREF shadow = 0;
    bool direct = false;
    uint8_t faded[256] = {};
    COLORREF disabled[256] = {};
};
IconInk CurrentIconInk();
// The shared icon list, keyed by command.
int AddSharedMenuIcon(HIMAGELIST list, int index, UINT_PTR command);
// With `pictures` (a ToolbarPicturesKey, 0 for none): the list's images
// are that toolbar's pictures, and the icon made from image `index` is
// remembered as made from them.
int AddSharedMenuIcon(const IconInk& ink, HIMAGELIST list, int index, UINT_PTR command, uint64_t pictures = 0);
// What the pictures of a toolbar's bitmap are made from for a menu with
// this mask colour (the resource's bytes, the button colours, the cell
// size, the look); 0 when that is not known.
uint64_t ToolbarPicturesKey(UINT bitmapId, COLORREF maskColour, bool iconHandles, const IconInk& ink);
// The shared index of the command's icon when it was made from image
// `image` of the pictures with that key and not changed since; else -1.
int SharedIconFromPictures(UINT_PTR command, uint64_t pictures, int image);
// While one lives, the shared list has room for `images` more images,
// made at once instead of one growth per icon added (it holds more images
// than its command table then); the two are in step again after it.
class SharedIconRoom {
public:
    explicit SharedIconRoom(size_t images);
    ~SharedIconRoom();
    SharedIconRoom(const SharedIconRoom&) = delete;
    SharedIconRoom& operator=(const SharedIconRoom&) = delete;
};
int FindSharedMenuIcon(UINT_PTR command);
bool HasSharedIconVariants(int index);
HIMAGELIST SharedMenuIcons();
bool GetToolbarButtonImage(UINT_PTR command, UINT toolbarId, int& imageNumber);
bool CopyIconToOwnList(HIMAGELIST source, int index, HIMAGELIST* destination);
void MakeColorSwatchBitmap(HDC dc, HBITMAP* out, int swatchWidth, int swatchHeight, int cellWidth, int cellHeight,
    COLORREF fill, COLORREF border, int hatchStyle);
// A new list of the icon cell size (screen colours with a mask).
HIMAGELIST NewIconList(int initial = 1);
// The library's module, whose resources the menus read.
HINSTANCE MenuModule();
// Where the menus' messages go (a missing icon picture, a refused menu
// template): one line each; standard error until a sink is set.
using MenuMessageSink = void (*)(const std::string& line);
void SetMenuMessageSink(MenuMessageSink sink);
void SayMenuMessage(const std::string& line);

// ---- The menu (iconmenu.cpp) ----

// Answer of the adding calls when the item was added but its icon could
// not be loaded (any non-zero answer is a success).
constexpr BOOL kAddedWithoutIcon = 2;

struct CIconMenuItem {
    CIconMenuItem() = default;
    CIconMenuItem(const CIconMenuItem&) = delete;
    CIconMenuItem& operator=(const CIconMenuItem&) = delete;
    ~CIconMenuItem();
    std::string text; // UTF-8; the accelerator after a tab
    int ownImageIndex = -1;
    int sharedImageIndex = -1;
    int iconSource = -1;
    UINT flags = 0;
    UINT_PTR command = 0; // a pop-up's menu handle for a pop-up
    bool synced = false;
    HIMAGELIST ownImages = nullptr;
};

class CIconMenu {
public:
    CIconMenu();
    virtual ~CIconMenu();
    CIconMenu(const CIconMenu&) = delete;
    CIconMenu& operator=(const CIconMenu&) = delete;

    // The menu handle, as the framework's menu object keeps it.
    HMENU GetSafeHmenu() const { return m_menu; }
    bool Attach(HMENU menu);
    HMENU Detach();
    bool CreatePopupMenu();
    static CIconMenu* FromHandlePermanent(HMENU menu);

    virtual void DrawItem(LPDRAWITEMSTRUCT draw);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT measure);
    virtual BOOL LoadMenu(UINT id);
    virtual BOOL LoadMenu(LPCSTR name);
    virtual BOOL DestroyMenu();

    BOOL AppendIconItem(const char* text, UINT flags, UINT_PTR command, int iconId);
    BOOL AppendIconItem(UINT flags, UINT_PTR command, const char* text, int iconId)
    {
        return AppendIconItem(text, flags, command, iconId);
    }
    BOOL LoadToolbar(UINT toolbarId);
    BOOL LoadToolbars(const UINT* ids, int count);
    BOOL ModifyIconItem(const char* text, UINT_PTR command, HIMAGELIST list, int index);

    void SynchronizeItems();
    static void SynchronizeItems(CIconMenu* menu);
    void SetAllSynced(bool value);

    CIconMenu* FindMenuHolding(UINT_PTR command, int& position);
    CIconMenu* FindNextMenuHolding(
        UINT_PTR command, int& position, std::vector<CIconMenu*>& menusFound, std::vector<int>& positionsFound);
    CIconMenuItem* FindItemByText(const std::string& text);
    CIconMenuItem* FindItemByCommand(UINT_PTR command);
    int FindItemIndexByText(const std::string& text) const;
    CIconMenu* GetSubIconMenu(const std::string& text);
    static HMENU FindSubMenuByText(HMENU menu, const std::string& text);

    BOOL GetItemText(UINT id, std::string& text, UINT flags);
    BOOL SetItemText(UINT id, const char* text, UINT flags);
    static LRESULT FindMnemonic(UINT character, UINT flags, CIconMenu* menu);
    void AlignTabColumns();
    int GetTopLevelOffset();
    void RestoreTopLevelPopups();

    void SetMaskColor(COLORREF colour)
    {
        m_maskColour = colour;
        m_maskColourSet = true;
    }
    void ClearMaskColor() { m_maskColourSet = false; }
    void SetMonochromeDisabled() { m_monochromeDisabled = true; }
    void ClearMonochromeDisabled() { m_monochromeDisabled = false; }
    bool GetMonochromeDisabled() const { return m_monochromeDisabled; }
    void SetIconIdsAreIconHandles(bool on) { m_iconHandles = on; }

    // The icon-loading steps: the bitmap of `iconId` into the list (with
    // its variants in the flat look); 1, or 0 with the list unchanged.
    int AddIconBitmap(HIMAGELIST list, int iconId);

    // ---- Editing (menuedit.cpp) ----
    BOOL InsertIconItem(UINT position, const char* text, UINT flags, UINT_PTR command, int iconId);
    BOOL InsertIconItem(UINT position, UINT flags, UINT_PTR command, const char* text, int iconId)
    {
        return InsertIconItem(position, text, flags, command, iconId);
    }
    BOOL InsertIconItem(UINT position, const char* text, UINT flags, UINT_PTR command, HIMAGELIST list, int index);
    BOOL InsertIconItem(UINT position, UINT flags, UINT_PTR command, const char* text, HIMAGELIST list, int index)
    {
        return InsertIconItem(position, text, flags, command, list, index);
    }
    BOOL InsertIconItem(UINT position, UINT flags, UINT_PTR command, const char* text, HBITMAP bitmap);
    BOOL AppendItemWithImages(const char* text, UINT flags, UINT_PTR command, HIMAGELIST list, int index);
    BOOL AppendItemWithImages(UINT flags, UINT_PTR command, const char* text, HIMAGELIST list, int index)
    {
        return AppendItemWithImages(text, flags, command, list, index);
    }
    BOOL AppendItemWithImages(UINT flags, UINT_PTR command, const char* text, HBITMAP bitmap);
    BOOL ModifyIconItem(const char* text, UINT_PTR command, int iconId);
    BOOL ModifyIconItem(const char* text, UINT_PTR command, HBITMAP bitmap);
    BOOL ModifyIconItem(
        const char* text, UINT_PTR command, COLORREF fill, COLORREF border, int hatchStyle, const SIZE* swatch);
    BOOL ModifyIconItemByText(const char* newText, const std::string& currentText, int iconId);
    CIconMenu* AppendIconPopup(const char* text);
    int SetItemIconsFromToolbar(const VtToolbarResource& toolbar, UINT bitmapId);
    void SetCheckImages(int normalId, int selectedId);
    BOOL RemoveItem(UINT id, UINT flags);
    BOOL DeleteItem(UINT id, UINT flags);
    int RemoveItemByText(const std::string& text, int mode);
    int DeleteItemByText(const std::string& text, int mode);

    // What the tests and the drawing read.
    const std::vector<std::unique_ptr<CIconMenuItem>>& Items() const { return m_items; }
    const std::vector<HMENU>& SubMenus() const { return m_subMenus; }
    HIMAGELIST CheckImages() const { return m_checkImages; }
    bool LoadedFromResource() const { return m_loadedFromResource; }
    static bool IsRegisteredSubMenu(HMENU menu);
    static size_t RegisteredSubMenuCount();

    // The owner window's handling of WM_MEASUREITEM and WM_DRAWITEM for
    // menu items of icon menus: true when an icon menu measured or drew.
    static bool HandleOwnerMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    // A call naming its item by command, made again by position on the
    // menu that holds the item (this one or a pop-up below it); FALSE when
    // none holds it.
    template<class Call> BOOL onHolder(UINT_PTR command, Call call)
    {
        int position = -1;
        CIconMenu* holder = FindMenuHolding(command, position);
        return holder ? call(*holder, UINT(position)) : FALSE;
    }
    friend struct IconMenuAccess;
    // An item holding a command: its menu and position.
    struct Holder {
        CIconMenu* menu;
        int position;
    };
    // The first answer (not null) of `atItem(menu, position)` for the items
    // of this menu and, in their places, of its pop-ups, depth first.
    template<class Answer, class AtItem> Answer* firstOverItems(AtItem& atItem);
    // The items holding `command`, in the order FindMenuHolding and
    // FindNextMenuHolding find them.
    std::vector<Holder> holdersOf(UINT_PTR command);
    void collectHolders(std::unordered_map<UINT_PTR, std::vector<Holder>>& out);
    // Steps 2 and 3 of ModifyIconItem for the items found; `sharedIcon`,
    // when given, answers the items' index in the shared list.  With a
    // place menu, the item the search by command would find is at that
    // position of it.
    BOOL modifyHolders(const std::vector<Holder>& holders, const char* text, UINT_PTR command,
        const std::function<int()>& sharedIcon, HMENU placeMenu = nullptr, int placePosition = -1);
    // `update` applied to the record of each holder (to a new record when
    // none holds the command), then the menu item of the last record
    // modified: at `placePosition` of `placeMenu` when given, else by
    // command; FALSE when there was no record to modify.
    BOOL modifyRecords(const std::vector<Holder>& holders, UINT_PTR command,
        const std::function<void(CIconMenuItem&)>& update, HMENU placeMenu = nullptr, int placePosition = -1);
    int addIconBitmap(HIMAGELIST list, int iconId, bool variants);
    BOOL removeOrDelete(UINT id, UINT flags, bool destroy);
    int removeOrDeleteByText(const std::string& text, int mode, bool destroy);
    UINT itemFlags(UINT flags, UINT_PTR command, bool insert) const;
    // A new record of an item of the text (empty for none), flags and command.
    static std::unique_ptr<CIconMenuItem> newRecord(const char* text, UINT flags, UINT_PTR command);
    // The record's item added to the menu (last, or at `position`, -1 the
    // end) and the record kept at the matching place of the records, a
    // pop-up registered; false, nothing kept, when the menu refuses it.
    bool appendRecord(std::unique_ptr<CIconMenuItem> record);
    bool insertRecord(UINT position, std::unique_ptr<CIconMenuItem> record);
    void registerPopup(UINT flags, UINT_PTR command);
    // A new pop-up of this menu's check marks appended with `flags`
    // (MF_POPUP among them); null, nothing added, when it cannot be made.
    CIconMenu* appendPopup(const char* text, UINT flags);
    bool iconFromId(CIconMenuItem& record, int iconId);
    bool loadTemplate(const uint8_t* data, size_t size, const char* what);
    COLORREF maskColour() const;
    CIconMenuItem* recordForData(ULONG_PTR data) const;
    void drawFlatItem(LPDRAWITEMSTRUCT draw);
    void drawClassicItem(LPDRAWITEMSTRUCT draw);

    HMENU m_menu = nullptr;
    std::vector<std::unique_ptr<CIconMenuItem>> m_items;
    std::vector<HMENU> m_subMenus;
    COLORREF m_maskColour = RGB(192, 192, 192);
    bool m_maskColourSet = false;
    bool m_monochromeDisabled = false;
    HIMAGELIST m_checkImages = nullptr;
    bool m_checkImagesBorrowed = false;
    int m_selectedCheckId = -1;
    int m_normalCheckId = -1;
    bool m_iconHandles = false;
    bool m_loadedFromResource = false;
};

// Plain drawing in one colour (menudraw.cpp): a rectangle filled, and a
// one-pixel line from (x0, y0) to (x1, y1), its end point not drawn.
void FillColour(HDC dc, const RECT& r, COLORREF colour);
void DrawLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour);

// The disabled-icon renderers and check marks (menudraw.cpp).
void DrawCheckTick(HDC dc, int x, int y, COLORREF colour, bool thin);
void DrawCheckDot(HDC dc, int x, int y, COLORREF colour);
void DrawEmbossedIcon(HDC dc, int x, int y, int w, int h, HBITMAP bitmap, int sx, int sy, COLORREF background);
void DrawGreyedIcon(HDC dc, int x, int y, int w, int h, HBITMAP bitmap, COLORREF background);
void DrawMonochromeIcon(HDC dc, int x, int y, int w, int h, HBITMAP bitmap, int sx, int sy, COLORREF background);

// The library's menus and toolbars (menuresources.cpp).
constexpr UINT kExportMenuId = 312;
constexpr UINT kExportToolbarId = 313;
constexpr UINT kChartTypesToolbarId = 314;
constexpr UINT kChartTypesMenuId = 315;
void RegisterMenuResources();

} // namespace chrt

#endif // VTCHRT_ICONMENU_H
