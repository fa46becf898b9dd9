// The charts' icon menus: loading the library's menus and toolbar icons,
// editing items, the icon pictures and their variants, and measuring and
// drawing items in both looks.  Expected sizes and colours are computed
// here from the rules of the looks (sizes of the icon cell, padding and
// the system metrics; the blends per channel).
#include "iconmenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace chrt;

namespace {

const int kTestAnchor = 0; // this executable, where the library's sources are built in

std::vector<std::string>& messages()
{
    static std::vector<std::string> m;
    return m;
}

void capture(const std::string& line)
{
    messages().push_back(line);
}

class IconMenuTest : public ::testing::TestWithParam<MenuLook> {
protected:
    void SetUp() override
    {
        SetMenuLook(GetParam());
        SetMenuIconSize(24, 24);
        SetMenuMessageSink(capture);
        messages().clear();
    }
    void TearDown() override { SetMenuMessageSink(nullptr); }
    bool flat() const { return GetParam() == MenuLook::kFlat; }
};

INSTANTIATE_TEST_SUITE_P(Looks, IconMenuTest, ::testing::Values(MenuLook::kClassic, MenuLook::kFlat),
    [](const auto& info) { return info.param == MenuLook::kFlat ? "Flat" : "Classic"; });

// Template bytes in the standard layout, written here from that layout.
struct Template {
    std::vector<uint8_t> bytes {0, 0, 0, 0};
    void word(unsigned w)
    {
        bytes.push_back(uint8_t(w & 0xFF));
        bytes.push_back(uint8_t(w >> 8));
    }
    void text(const std::string& t)
    {
        for (char c : t)
            word(uint8_t(c));
        word(0);
    }
    void popup(const std::string& t, bool last) { word(MF_POPUP | (last ? MF_END : 0)), text(t); }
    void item(unsigned command, const std::string& t, bool last) { word(last ? MF_END : 0), word(command), text(t); }
};

// A w x h bitmap file of `bits` per pixel whose pixel (x, y) is colour(x, y).
template<typename Colour> std::vector<uint8_t> bitmapFile(int w, int h, int bits, Colour&& colour)
{
    const int colours = bits <= 8 ? (1 << bits) : 0;
    const size_t stride = size_t((w * bits + 31) / 32 * 4);
    const size_t off = 14 + 40 + size_t(colours) * 4;
    std::vector<uint8_t> f(off + stride * size_t(h), 0);
    auto put32 = [&f](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B', f[1] = 'M';
    put32(2, uint32_t(f.size()));
    put32(10, uint32_t(off));
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    f[26] = 1;
    f[28] = uint8_t(bits);
    std::vector<COLORREF> table;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = colour(x, y);
            uint8_t* row = f.data() + off + stride * size_t(h - 1 - y);
            if (bits == 24) {
                row[x * 3] = GetBValue(c), row[x * 3 + 1] = GetGValue(c), row[x * 3 + 2] = GetRValue(c);
                continue;
            }
            size_t index = 0;
            while (index < table.size() && table[index] != c)
                ++index;
            if (index == table.size())
                table.push_back(c);
            if (bits == 8)
                row[x] = uint8_t(index);
            else
                row[x / 2] |= (x % 2) ? uint8_t(index) : uint8_t(index << 4);
        }
    for (size_t i = 0; i < table.size() && i < size_t(colours); ++i) {
        f[54 + i * 4] = GetBValue(table[i]);
        f[55 + i * 4] = GetGValue(table[i]);
        f[56 + i * 4] = GetRValue(table[i]);
    }
    return f;
}

// Draws image `index` of a list over `back` and reads pixel (x, y).
COLORREF listPixel(HIMAGELIST list, int index, int x, int y, COLORREF back)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, 64, 64);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bm);
    HBRUSH b = CreateSolidBrush(back);
    const RECT all {0, 0, 64, 64};
    FillRect(dc, &all, b);
    DeleteObject(b);
    ImageList_Draw(list, index, dc, 0, 0, ILD_TRANSPARENT);
    const COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    return c;
}

// Pixel (x, y) of a bitmap.
COLORREF bitmapPixel(HBITMAP bitmap, int x, int y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

TEST_P(IconMenuTest, ChartTypeMenuLoadsWithToolbarIcons)
{
    CIconMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kChartTypesMenuId));
    HMENU top = menu.GetSafeHmenu();
    ASSERT_EQ(GetMenuItemCount(top), 1);
    char text[64];
    GetMenuString(top, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "ChartTypesPlot");
    EXPECT_FALSE(GetMenuState(top, 0, MF_BYPOSITION) & MF_OWNERDRAW); // the top level stays plain
    HMENU popup = GetSubMenu(top, 0);
    ASSERT_EQ(GetMenuItemCount(popup), 6);
    CIconMenu* types = CIconMenu::FromHandlePermanent(popup);
    ASSERT_NE(types, nullptr);
    const UINT commands[] = {40016, 40015, 40014, 40013, 40011, 40012};
    const char* names[] = {"Plot 2D", "Area 2D", "Bar 2D", "Plot 3D", "Area 3D", "Bar 3D"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(GetMenuState(popup, UINT(i), MF_BYPOSITION) & MF_OWNERDRAW) << i;
        EXPECT_EQ(GetMenuItemID(popup, i), commands[i]);
        EXPECT_EQ(types->Items()[size_t(i)]->text, names[i]);
        EXPECT_EQ(types->Items()[size_t(i)]->sharedImageIndex, FindSharedMenuIcon(commands[i]));
    }

    const bool fallbackBefore = PlainBitmapFallbackUsed();
    ASSERT_TRUE(menu.LoadToolbar(kChartTypesToolbarId));
    HBITMAP strip = LoadBitmap(MenuModule(), MAKEINTRESOURCE(kChartTypesToolbarId));
    ASSERT_NE(strip, nullptr);
    for (int i = 0; i < 6; ++i) {
        const CIconMenuItem& r = *types->Items()[size_t(i)];
        ASSERT_GE(r.sharedImageIndex, 0) << names[i];
        EXPECT_EQ(HasSharedIconVariants(r.sharedImageIndex), flat());
        // Every pixel of the item's icon is the button's picture, its
        // standard greys in the button colours (light grey: transparent).
        int differing = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                COLORREF want = bitmapPixel(strip, i * 24 + x, y);
                if (want == RGB(192, 192, 192))
                    want = RGB(255, 0, 255);
                else if (want == RGB(128, 128, 128))
                    want = GetSysColor(COLOR_BTNSHADOW);
                differing += listPixel(SharedMenuIcons(), r.sharedImageIndex, x, y, RGB(255, 0, 255)) != want;
            }
        EXPECT_EQ(differing, 0) << names[i];
    }
    DeleteObject(strip);
    EXPECT_EQ(PlainBitmapFallbackUsed(), fallbackBefore); // a 16-colour picture is mapped, not loaded plainly
}

TEST_P(IconMenuTest, ReloadingDestroysTheOldItemsAndPopups)
{
    const size_t registeredBefore = CIconMenu::RegisteredSubMenuCount();
    CIconMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kChartTypesMenuId));
    HMENU oldTop = menu.GetSafeHmenu(), oldPopup = GetSubMenu(oldTop, 0);
    EXPECT_TRUE(CIconMenu::IsRegisteredSubMenu(oldPopup));
    ASSERT_TRUE(menu.LoadMenu(kExportMenuId));
    EXPECT_FALSE(IsMenu(oldTop));
    EXPECT_FALSE(IsMenu(oldPopup));
    EXPECT_FALSE(CIconMenu::IsRegisteredSubMenu(oldPopup));
    EXPECT_EQ(CIconMenu::FromHandlePermanent(oldPopup), nullptr);
    EXPECT_EQ(CIconMenu::RegisteredSubMenuCount(), registeredBefore + 1);
    // The chart-type toolbar has no button for the export menu's command.
    ASSERT_TRUE(menu.LoadToolbar(kChartTypesToolbarId));
    CIconMenu* sub = CIconMenu::FromHandlePermanent(GetSubMenu(menu.GetSafeHmenu(), 0));
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->Items().size(), 1u);
    EXPECT_EQ(sub->Items()[0]->command, 40004u);
    EXPECT_EQ(sub->Items()[0]->sharedImageIndex, FindSharedMenuIcon(40004));
    menu.DestroyMenu();
    EXPECT_EQ(CIconMenu::RegisteredSubMenuCount(), registeredBefore);
}

TEST_P(IconMenuTest, BrokenEmptyAndLargeTemplates)
{
    struct Case {
        UINT id;
        Template t;
        bool loads;
        int topItems;
    };
    std::vector<Case> cases;
    Template noEnd;
    noEnd.item(1, "A", false);
    noEnd.item(2, "B", false);
    cases.push_back({901, noEnd, false, 0});
    Template openPopup;
    openPopup.popup("P", true);
    openPopup.item(1, "A", false);
    cases.push_back({902, openPopup, false, 0});
    cases.push_back({903, Template {}, true, 0});
    // 500 items under pop-ups five levels deep: 4 top-level pop-ups, each
    // a chain of 4 further levels, 25 commands on every level.
    Template large;
    int command = 1000;
    for (int top = 0; top < 4; ++top) {
        for (int level = 0; level < 5; ++level) {
            large.popup("Level " + std::to_string(level), false);
            for (int k = 0; k < 25; ++k, ++command)
                large.item(unsigned(command), "Item " + std::to_string(command), false);
        }
        // The last item of each level ends it, innermost first.
        large.item(unsigned(command++), "Last", true);
        for (int level = 0; level < 4; ++level)
            large.item(unsigned(command++), "After", true);
    }
    large.item(unsigned(command++), "End", true);
    cases.push_back({904, large, true, 5});
    for (Case& c : cases) {
        ASSERT_TRUE(vtsysRegisterMenuTemplate(&kTestAnchor, c.id, c.t.bytes.data(), c.t.bytes.size()));
        messages().clear();
        CIconMenu menu;
        EXPECT_EQ(menu.LoadMenu(c.id), c.loads ? TRUE : FALSE) << c.id;
        if (c.loads) {
            EXPECT_EQ(GetMenuItemCount(menu.GetSafeHmenu()), c.topItems) << c.id;
            EXPECT_TRUE(messages().empty()) << c.id;
        } else {
            EXPECT_EQ(menu.GetSafeHmenu(), nullptr) << c.id;
            ASSERT_EQ(messages().size(), 1u) << c.id;
            EXPECT_NE(messages()[0].find(std::to_string(c.id)), std::string::npos) << messages()[0];
        }
    }
    // The large tree: every command is found in its pop-up.
    CIconMenu menu;
    ASSERT_TRUE(menu.LoadMenu(904));
    int position = -1;
    CIconMenu* holder = menu.FindMenuHolding(1000 + 4 * 25 + 3, position);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(holder->Items()[3]->command, UINT_PTR(1000 + 4 * 25 + 3));
    EXPECT_EQ(menu.FindMenuHolding(999, position), nullptr);
    EXPECT_EQ(position, -1);
}

TEST_P(IconMenuTest, EditingSeparatorsIconsAndMissingPictures)
{
    CIconMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    HMENU m = menu.GetSafeHmenu();
    EXPECT_TRUE(menu.AppendIconItem("Plot", MF_STRING, 40016, -1));
    EXPECT_TRUE(menu.AppendIconItem("ignored", MF_STRING, 0, -1));
    EXPECT_EQ(GetMenuState(m, 1, MF_BYPOSITION) & (MF_SEPARATOR | MF_OWNERDRAW), UINT(MF_SEPARATOR | MF_OWNERDRAW));
    EXPECT_TRUE(menu.InsertIconItem(0, MF_STRING | MF_CHECKED | MF_GRAYED | MF_BYPOSITION, 0, "x", -1));
    EXPECT_EQ(menu.Items()[0]->flags, 0xD00u);
    // An inserted item with an icon id shows the command's shared icon.
    EXPECT_EQ(menu.InsertIconItem(1, MF_STRING | MF_BYPOSITION, 40014, "Bar", int(kChartTypesToolbarId)), TRUE);
    const CIconMenuItem& bar = *menu.Items()[1];
    ASSERT_GE(bar.sharedImageIndex, 0);
    EXPECT_EQ(bar.sharedImageIndex, FindSharedMenuIcon(40014));
    EXPECT_EQ(bar.iconSource, -1);
    // The bar picture (image 2 of toolbar 314): its red first bar at (5, 15).
    EXPECT_EQ(listPixel(SharedMenuIcons(), bar.sharedImageIndex, 5, 15, RGB(1, 2, 3)), RGB(255, 0, 0));
    EXPECT_EQ(listPixel(SharedMenuIcons(), bar.sharedImageIndex, 23, 0, RGB(1, 2, 3)), RGB(1, 2, 3));
    ASSERT_EQ(GetMenuItemCount(m), 4);
    EXPECT_EQ(menu.Items().size(), 4u);

    // A missing picture: the item is added without an icon and said once
    // in the run (a number of its own for each look).
    const int missing = flat() ? 777 : 776;
    EXPECT_EQ(menu.AppendIconItem("Missing", MF_STRING, 41000, missing), kAddedWithoutIcon);
    EXPECT_EQ(menu.AppendIconItem("Missing too", MF_STRING, 41001, missing), kAddedWithoutIcon);
    EXPECT_EQ(GetMenuItemCount(m), 6);
    EXPECT_EQ(menu.Items()[4]->sharedImageIndex, -1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find(std::to_string(missing)), std::string::npos);
    // A requested index with no image in the list.
    HIMAGELIST empty = NewIconList();
    EXPECT_EQ(AddSharedMenuIcon(empty, 0, 41002), -1);
    EXPECT_EQ(menu.AppendItemWithImages("No image", MF_STRING, 41003, empty, -1), kAddedWithoutIcon);
    EXPECT_EQ(menu.Items().back()->iconSource, -1);
    ImageList_Destroy(empty);

    EXPECT_EQ(menu.ModifyIconItemByText(nullptr, "unknown", -1), FALSE);
    // Adding the same command again replaces its images, same index.
    const int again = AddSharedMenuIcon(SharedMenuIcons(), bar.sharedImageIndex, 40014);
    EXPECT_EQ(again, bar.sharedImageIndex);
}

TEST_P(IconMenuTest, CheckImagesNeedBothPictures)
{
    CIconMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.SetCheckImages(5, 0);
    EXPECT_EQ(menu.CheckImages(), nullptr);
    menu.SetCheckImages(int(kExportToolbarId), 778); // the second picture is missing
    EXPECT_EQ(menu.CheckImages(), nullptr);
    menu.SetCheckImages(int(kExportToolbarId), int(kExportToolbarId));
    ASSERT_NE(menu.CheckImages(), nullptr);
    EXPECT_EQ(ImageList_GetImageCount(menu.CheckImages()), 2);
    // A pop-up borrows them and never frees them.
    CIconMenu* popup = menu.AppendIconPopup("Sub");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->CheckImages(), menu.CheckImages());
    EXPECT_EQ(menu.RemoveItem(0, MF_BYPOSITION), TRUE); // destroys the pop-up and its object
    EXPECT_EQ(ImageList_GetImageCount(menu.CheckImages()), 2);
}

TEST_P(IconMenuTest, RemovingByTextAroundItems)
{
    CIconMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendIconItem("One", MF_STRING, 1, -1);
    menu.AppendIconItem("Two", MF_STRING, 2, -1);
    menu.AppendIconItem("Three", MF_STRING, 3, -1);
    EXPECT_EQ(menu.RemoveItemByText("Nothing", 3), -1);
    EXPECT_EQ(GetMenuItemCount(menu.GetSafeHmenu()), 3);
    EXPECT_EQ(menu.RemoveItemByText("Two", 3), 1);
    EXPECT_EQ(GetMenuItemCount(menu.GetSafeHmenu()), 0);
    EXPECT_TRUE(menu.Items().empty());
}

// 24 x 24 bitmaps of the three depths: a grey 192 border, a black and a
// blue inside.
COLORREF sample(int x, int y)
{
    if (x < 4 || y < 4 || x > 19 || y > 19)
        return RGB(192, 192, 192);
    return x < 12 ? RGB(0, 0, 0) : RGB(0, 0, 255);
}

TEST_P(IconMenuTest, ToolbarPicturesOfEveryDepthLoseTheirGrey)
{
    const int depths[] = {4, 8, 24};
    for (int i = 0; i < 3; ++i) {
        const std::vector<uint8_t> file = bitmapFile(24, 24, depths[i], sample);
        ASSERT_TRUE(vtsysRegisterBitmapResource(&kTestAnchor, UINT(950 + i), file.data(), file.size()));
    }
    for (int i = 0; i < 3; ++i) {
        const bool fallbackBefore = PlainBitmapFallbackUsed();
        CIconMenu menu;
        HIMAGELIST list = NewIconList();
        ASSERT_EQ(menu.AddIconBitmap(list, 950 + i), 1) << depths[i];
        EXPECT_EQ(ImageList_GetImageCount(list), flat() ? 4 : 1);
        EXPECT_EQ(listPixel(list, 0, 1, 1, RGB(7, 8, 9)), RGB(7, 8, 9)) << depths[i];
        EXPECT_EQ(listPixel(list, 0, 5, 5, RGB(7, 8, 9)), RGB(0, 0, 0)) << depths[i];
        EXPECT_EQ(listPixel(list, 0, 15, 5, RGB(7, 8, 9)), RGB(0, 0, 255)) << depths[i];
        // Only pictures of other than 16 colours are loaded plainly.
        if (depths[i] == 4)
            EXPECT_EQ(PlainBitmapFallbackUsed(), fallbackBefore);
        else
            EXPECT_TRUE(PlainBitmapFallbackUsed());
        ImageList_Destroy(list);
    }
}

TEST(IconMenuColours, BlendsAndVariantsFollowTheirRules)
{
    EXPECT_EQ(BlendTowardWhite(RGB(0, 0, 0), 0.3), RGB(76, 76, 76));
    EXPECT_EQ(BlendTowardWhite(RGB(10, 20, 30), 0.0), RGB(10, 20, 30));
    EXPECT_EQ(BlendTowardWhite(RGB(10, 20, 30), 1.5), RGB(10, 20, 30));
    EXPECT_EQ(BlendTowardBlack(RGB(255, 100, 50), 0.02), RGB(249, 98, 49));
    EXPECT_EQ(BlendTowardBlack(RGB(255, 100, 50), -1.0), RGB(255, 100, 50));

    const COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF inks[] = {RGB(0, 0, 0), RGB(100, 150, 200), RGB(255, 255, 255)};
    auto make = [&] {
        HDC screen = GetDC(nullptr);
        HBITMAP bm = CreateCompatibleBitmap(screen, 24, 24);
        ReleaseDC(nullptr, screen);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bm);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                SetPixel(dc, x, y, y == 10 && x < 3 ? inks[x] : face);
        SelectObject(dc, old);
        DeleteDC(dc);
        return bm;
    };
    auto ch = [](double c, double f) { return int(c + f * (255 - c)); };
    auto white
        = [&](COLORREF c, double f) { return RGB(ch(GetRValue(c), f), ch(GetGValue(c), f), ch(GetBValue(c), f)); };
    HBITMAP faded = make(), shade = make(), disabled = make(), replaced = make();
    MakeFadedImage(faded);
    MakeShadowImage(shade);
    MakeDisabledImage(disabled, 0);
    MakeDisabledImage(replaced, RGB(1, 2, 3));
    for (int x = 0; x < 3; ++x) {
        const COLORREF c = inks[x];
        const int brightness = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
        EXPECT_EQ(bitmapPixel(faded, x, 10), white(c, 0.3)) << x;
        EXPECT_EQ(bitmapPixel(shade, x, 10), shadow) << x;
        EXPECT_EQ(bitmapPixel(disabled, x, 10), white(shadow, brightness / 255.0)) << x;
        EXPECT_EQ(bitmapPixel(replaced, x, 10), white(shadow, brightness / 255.0)) << x;
    }
    // The background: left alone, or the replacement.
    for (HBITMAP b : {faded, shade, disabled})
        EXPECT_EQ(bitmapPixel(b, 5, 5), face);
    EXPECT_EQ(bitmapPixel(replaced, 5, 5), RGB(1, 2, 3));
    for (HBITMAP b : {faded, shade, disabled, replaced})
        DeleteObject(b);
}

// A menu of a text item, a tabbed item and a separator, measured.
TEST_P(IconMenuTest, MeasuresFromTheIconCellAndTheText)
{
    CIconMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendIconItem("Plot 2D", MF_STRING, 40016, -1);
    menu.AppendIconItem("Copy\tCtrl+C", MF_STRING, 2, -1);
    menu.AppendIconItem(nullptr, MF_STRING, 0, -1);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    const int cyMenu = GetSystemMetrics(SM_CYMENU);
    for (int i = 0; i < 3; ++i) {
        const CIconMenuItem& r = *menu.Items()[size_t(i)];
        MEASUREITEMSTRUCT mi {};
        mi.CtlType = ODT_MENU;
        mi.itemData = reinterpret_cast<ULONG_PTR>(&r);
        ASSERT_TRUE(CIconMenu::HandleOwnerMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mi)));
        if (i == 2) {
            EXPECT_EQ(mi.itemWidth, 0u);
            EXPECT_EQ(int(mi.itemHeight), flat() ? 3 : std::max((24 + 4) / 2, cyMenu / 2));
            continue;
        }
        SIZE s {};
        GetTextExtentPoint32(dc, r.text.c_str(), int(r.text.size()), &s);
        EXPECT_EQ(int(mi.itemWidth), s.cx + (flat() ? 39 : 49)) << r.text;
        EXPECT_EQ(int(mi.itemHeight), std::max(cyMenu, flat() ? 31 : 28)) << r.text;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
}

// One item drawn into a 200 x 31 picture; the pixel at (x, y) read back.
struct DrawnItem {
    HDC dc = nullptr;
    HBITMAP bm = nullptr;
    HGDIOBJ old = nullptr;
    DrawnItem(CIconMenu& menu, size_t index, UINT state)
    {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bm = CreateCompatibleBitmap(screen, 200, 31);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bm);
        DRAWITEMSTRUCT di {};
        di.CtlType = ODT_MENU;
        di.itemID = UINT(menu.Items()[index]->command);
        di.itemState = state;
        di.hwndItem = reinterpret_cast<HWND>(menu.GetSafeHmenu());
        di.hDC = dc;
        di.rcItem = {0, 0, 200, 31};
        di.itemData = reinterpret_cast<ULONG_PTR>(menu.Items()[index].get());
        CIconMenu::HandleOwnerMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&di));
    }
    ~DrawnItem()
    {
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
};

TEST_P(IconMenuTest, DrawsChecksSelectionsAndDisabledItems)
{
    CIconMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendIconItem("Plot 2D", MF_STRING, 40016, -1);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const int W = 24;
    if (flat()) {
        // The check box (1, 1) - (C - 2, 30) of a checked item without an icon.
        const DrawnItem selectedChecked(menu, 0, ODS_SELECTED | ODS_CHECKED);
        EXPECT_EQ(selectedChecked.at(3, 3), BlendTowardWhite(highlight, 0.55));
        EXPECT_EQ(selectedChecked.at(1, 1), highlight); // its frame
        EXPECT_EQ(selectedChecked.at(150, 3), BlendTowardWhite(highlight, 0.7));
        const DrawnItem checked(menu, 0, ODS_CHECKED);
        EXPECT_EQ(checked.at(3, 3), BlendTowardWhite(highlight, 0.85));
        EXPECT_EQ(checked.at(150, 3), BlendTowardBlack(GetSysColor(COLOR_WINDOW), 0.02));
        EXPECT_EQ(checked.at(W + 7 - 1, 15), GetSysColor(COLOR_BTNFACE)); // the icon column
        // Never drawn selected when disabled.
        const DrawnItem disabled(menu, 0, ODS_SELECTED | ODS_GRAYED);
        EXPECT_EQ(disabled.at(150, 3), BlendTowardBlack(GetSysColor(COLOR_WINDOW), 0.02));
    } else {
        // Selected: the highlight from L + W + 5 (the item is checked).
        const DrawnItem selectedChecked(menu, 0, ODS_SELECTED | ODS_CHECKED);
        EXPECT_EQ(selectedChecked.at(W + 5, 3), highlight);
        EXPECT_NE(selectedChecked.at(W + 4, 3), highlight);
        // A disabled item under the mouse is drawn selected.
        const DrawnItem disabled(menu, 0, ODS_SELECTED | ODS_GRAYED);
        EXPECT_EQ(disabled.at(150, 3), highlight);
        const DrawnItem plain(menu, 0, 0);
        EXPECT_EQ(plain.at(150, 3), GetSysColor(COLOR_MENU));
    }
}

TEST_P(IconMenuTest, IconItemsShowTheirPictureAndItsVariants)
{
    CIconMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kChartTypesMenuId));
    ASSERT_TRUE(menu.LoadToolbar(kChartTypesToolbarId));
    CIconMenu* types = CIconMenu::FromHandlePermanent(GetSubMenu(menu.GetSafeHmenu(), 0));
    ASSERT_NE(types, nullptr);
    // Bar 2D (index 2): the red first bar covers picture pixel (5, 15).
    const COLORREF red = RGB(255, 0, 0);
    if (flat()) {
        // C = 31, dx = trunc((31 - 24 + 1) / 2) = 4, dy = trunc((31 - 24 + 1) / 2) = 4.
        const DrawnItem plain(*types, 2, 0);
        EXPECT_EQ(plain.at(4 + 5, 4 + 15), BlendTowardWhite(red, 0.3)); // the faded variant
        const DrawnItem selected(*types, 2, ODS_SELECTED);
        EXPECT_EQ(selected.at(4 + 5 - 1, 4 + 15 - 1), red); // the icon up and left
        const DrawnItem disabled(*types, 2, ODS_GRAYED);
        const int brightness = 255 / 3;
        EXPECT_EQ(disabled.at(4 + 5, 4 + 15), BlendTowardWhite(GetSysColor(COLOR_BTNSHADOW), brightness / 255.0));
    } else {
        // dy = (31 - 24 - 4) / 2 = 1; the icon at (L + 2, T + dy + 2).
        const DrawnItem plain(*types, 2, 0);
        EXPECT_EQ(plain.at(2 + 5, 3 + 15), red);
        const DrawnItem checked(*types, 2, ODS_CHECKED);
        EXPECT_EQ(checked.at(0, 1), GetSysColor(COLOR_BTNSHADOW)); // the sunken box, no tick
        EXPECT_EQ(checked.at(2 + 23, 3 + 0), BlendTowardWhite(GetSysColor(COLOR_MENU), 0.6));
    }
}

// Image `index` of a list drawn over `back`: its 24 x 24 pixels, rows top
// first.
std::vector<COLORREF> listImage(HIMAGELIST list, int index, COLORREF back)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, 24, 24);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bm);
    HBRUSH b = CreateSolidBrush(back);
    const RECT all {0, 0, 24, 24};
    FillRect(dc, &all, b);
    DeleteObject(b);
    ImageList_Draw(list, index, dc, 0, 0, ILD_TRANSPARENT);
    std::vector<COLORREF> out;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            out.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    return out;
}

// Every pixel of the faded, shadow and disabled pictures of the chart-type
// icons, worked out from the icon's own pixels: over the button face, a
// pixel that is not the face becomes c + 0.3 (255 - c) per channel, the
// shadow colour, and the shadow colour blended toward white by the
// pixel's brightness (r + g + b) / 3 / 255; the face itself is
// transparent in all three.
TEST_P(IconMenuTest, VariantsFollowTheirRulesInEveryPixel)
{
    if (!flat())
        GTEST_SKIP() << "the classic look makes no variants";
    CIconMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kChartTypesMenuId));
    ASSERT_TRUE(menu.LoadToolbar(kChartTypesToolbarId));
    CIconMenu* types = CIconMenu::FromHandlePermanent(GetSubMenu(menu.GetSafeHmenu(), 0));
    ASSERT_NE(types, nullptr);
    const COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF b1 = RGB(1, 2, 3), b2 = RGB(254, 253, 252);
    auto ch = [](int c, double f) { return int(c + f * (255 - c)); };
    auto white
        = [&](COLORREF c, double f) { return RGB(ch(GetRValue(c), f), ch(GetGValue(c), f), ch(GetBValue(c), f)); };
    auto shown = [&](COLORREF v) { return v == face ? b1 : v; };
    for (const auto& item : types->Items()) {
        const int index = item->sharedImageIndex;
        ASSERT_GE(index, 0) << item->text;
        ASSERT_TRUE(HasSharedIconVariants(index)) << item->text;
        const std::vector<COLORREF> over1 = listImage(SharedMenuIcons(), index, b1),
                                    over2 = listImage(SharedMenuIcons(), index, b2);
        const std::vector<COLORREF> faded = listImage(SharedMenuIcons(), index + 1, b1),
                                    shade = listImage(SharedMenuIcons(), index + 2, b1),
                                    disabled = listImage(SharedMenuIcons(), index + 3, b1);
        int inked = 0;
        for (size_t i = 0; i < over1.size(); ++i) {
            const bool transparent = over1[i] == b1 && over2[i] == b2;
            const COLORREF p = transparent ? face : over1[i];
            COLORREF wantFaded = b1, wantShade = b1, wantDisabled = b1;
            if (p != face) {
                ++inked;
                const int brightness = (GetRValue(p) + GetGValue(p) + GetBValue(p)) / 3;
                wantFaded = shown(white(p, 0.3));
                wantShade = shown(shadow);
                wantDisabled = shown(white(shadow, brightness / 255.0));
            }
            ASSERT_EQ(faded[i], wantFaded) << item->text << " pixel " << i % 24 << "," << i / 24;
            ASSERT_EQ(shade[i], wantShade) << item->text << " pixel " << i % 24 << "," << i / 24;
            ASSERT_EQ(disabled[i], wantDisabled) << item->text << " pixel " << i % 24 << "," << i / 24;
        }
        EXPECT_GT(inked, 24) << item->text; // a picture, not an empty cell
    }
}

// A menu built again shows its toolbar's pictures, also after the shared
// icon of one of its commands was replaced, and a menu with another mask
// colour makes them anew.
TEST_P(IconMenuTest, AMenuBuiltAgainShowsItsToolbarPictures)
{
    const COLORREF back = RGB(1, 2, 3), red = RGB(255, 0, 0);
    const int images = flat() ? 4 : 1;
    auto build = [](CIconMenu& menu, const COLORREF* mask) {
        ASSERT_TRUE(menu.LoadMenu(kChartTypesMenuId));
        if (mask)
            menu.SetMaskColor(*mask);
        ASSERT_TRUE(menu.LoadToolbar(kChartTypesToolbarId));
    };
    auto bar = [](CIconMenu& menu) {
        return CIconMenu::FromHandlePermanent(GetSubMenu(menu.GetSafeHmenu(), 0))->Items()[2]->sharedImageIndex;
    };
    CIconMenu first;
    build(first, nullptr);
    const int index = bar(first);
    ASSERT_GE(index, 0);
    std::vector<std::vector<COLORREF>> pictures;
    for (int k = 0; k < images; ++k)
        pictures.push_back(listImage(SharedMenuIcons(), index + k, back));
    EXPECT_EQ(pictures[0][15 * 24 + 5], red);

    // Another picture for the bar command: a blue square.
    const std::vector<uint8_t> blue = bitmapFile(24, 24, 24, [](int, int) { return RGB(0, 0, 255); });
    ASSERT_TRUE(vtsysRegisterBitmapResource(&kTestAnchor, 960, blue.data(), blue.size()));
    HBITMAP square = LoadBitmap(MenuModule(), MAKEINTRESOURCE(960));
    ASSERT_NE(square, nullptr);
    HIMAGELIST other = NewIconList();
    ASSERT_EQ(ImageList_Add(other, square, nullptr), 0);
    DeleteObject(square);
    ASSERT_EQ(AddSharedMenuIcon(other, 0, 40014), index);
    ImageList_Destroy(other);
    EXPECT_EQ(listPixel(SharedMenuIcons(), index, 5, 15, back), RGB(0, 0, 255));

    CIconMenu second;
    build(second, nullptr);
    ASSERT_EQ(bar(second), index);
    for (int k = 0; k < images; ++k)
        EXPECT_EQ(listImage(SharedMenuIcons(), index + k, back), pictures[size_t(k)]) << k;

    // Red as the mask colour: the bar picture's red is transparent.
    CIconMenu masked;
    build(masked, &red);
    ASSERT_EQ(bar(masked), index);
    EXPECT_EQ(listPixel(SharedMenuIcons(), index, 5, 15, back), back);

    CIconMenu again;
    build(again, nullptr);
    for (int k = 0; k < images; ++k)
        EXPECT_EQ(listImage(SharedMenuIcons(), index + k, back), pictures[size_t(k)]) << k;
}

// A command held by two items: both records take the icon, and the item
// the search by command finds first (the first pop-up's) is given the
// last record as its data.
TEST_P(IconMenuTest, AToolbarCommandInTwoPlaces)
{
    Template t;
    t.popup("Top", true);
    t.popup("First", false);
    t.item(1, "One", false);
    t.item(40014, "Bar here", true);
    t.popup("Second", true);
    t.item(40014, "Bar there", false);
    t.item(2, "Two", true);
    ASSERT_TRUE(vtsysRegisterMenuTemplate(&kTestAnchor, 970, t.bytes.data(), t.bytes.size()));
    CIconMenu menu;
    ASSERT_TRUE(menu.LoadMenu(970));
    ASSERT_TRUE(menu.LoadToolbar(kChartTypesToolbarId));
    HMENU top = GetSubMenu(menu.GetSafeHmenu(), 0);
    HMENU first = GetSubMenu(top, 0), second = GetSubMenu(top, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    CIconMenu* a = CIconMenu::FromHandlePermanent(first);
    CIconMenu* b = CIconMenu::FromHandlePermanent(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const int shared = FindSharedMenuIcon(40014);
    ASSERT_GE(shared, 0);
    EXPECT_EQ(a->Items()[1]->sharedImageIndex, shared);
    EXPECT_EQ(b->Items()[0]->sharedImageIndex, shared);
    auto data = [](HMENU m, UINT position) {
        MENUITEMINFO info {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA;
        GetMenuItemInfo(m, position, TRUE, &info);
        return info.dwItemData;
    };
    EXPECT_EQ(data(first, 1), reinterpret_cast<ULONG_PTR>(b->Items()[0].get()));
    EXPECT_EQ(data(second, 0), reinterpret_cast<ULONG_PTR>(b->Items()[0].get()));
}

// Loading pads the text before a tab until it is as wide as the widest
// such text of its level plus a space; a level without tabs keeps its
// texts.
TEST_P(IconMenuTest, LoadingAlignsTheAcceleratorColumn)
{
    Template t;
    t.popup("Edit", false);
    t.item(11, "Cut\tCtrl+X", false);
    t.item(12, "Paste special\tCtrl+Alt+V", false);
    t.item(13, "Plain", true);
    t.popup("View", true);
    t.item(21, "Zoom", false);
    t.item(22, "Zoom  out", true);
    ASSERT_TRUE(vtsysRegisterMenuTemplate(&kTestAnchor, 971, t.bytes.data(), t.bytes.size()));
    CIconMenu menu;
    ASSERT_TRUE(menu.LoadMenu(971));
    CIconMenu* edit = CIconMenu::FromHandlePermanent(GetSubMenu(menu.GetSafeHmenu(), 0));
    CIconMenu* view = CIconMenu::FromHandlePermanent(GetSubMenu(menu.GetSafeHmenu(), 1));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(view, nullptr);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    auto width = [dc](const std::string& s) {
        SIZE z {};
        GetTextExtentPoint32(dc, s.c_str(), int(s.size()), &z);
        return int(z.cx);
    };
    const int widest = std::max({width("Cut "), width("Paste special "), width("Plain ")});
    for (size_t i = 0; i < 2; ++i) {
        const std::string& text = edit->Items()[i]->text;
        const size_t tab = text.find('\t');
        ASSERT_NE(tab, std::string::npos) << text;
        const std::string head = text.substr(0, tab);
        EXPECT_GE(width(head), widest) << text;
        EXPECT_LT(width(head.substr(0, head.size() - 1)), widest) << text; // not one space more
        EXPECT_EQ(text.substr(tab), i == 0 ? "\tCtrl+X" : "\tCtrl+Alt+V");
    }
    EXPECT_EQ(edit->Items()[2]->text, "Plain");
    EXPECT_EQ(view->Items()[0]->text, "Zoom");
    EXPECT_EQ(view->Items()[1]->text, "Zoom  out");
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
}

} // namespace
