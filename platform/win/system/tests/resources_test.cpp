// Registered menu templates, toolbars and bitmaps, and menus built from
// the standard menu template layout.
#include "vtsys/resources.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Menu templates, a toolbar record and a 4-bit bitmap file are built in memory, handed to the
// vtsys registration calls, and compared with what the Win32 lookups give back. The address of
// kAnchor ties the two sides together: registration takes the address, and self() turns the same
// address into the module handle given to LoadMenu, LoadBitmap and the find calls. Broken
// templates go straight to vtsysLoadMenuTemplate, so they are never registered. The tests share
// the registry of one process and therefore use separate resource numbers.
const int kAnchor = 0; // an address of this executable

HINSTANCE self()
{
    return vtsysModuleFromAddress(&kAnchor);
}

// Template bytes written from the documented layout: version 0, header
// size 0, then per item a flag word, a command unless it is a pop-up, and
// the text as UTF-16 with a terminating 0.
struct Template {
    std::vector<uint8_t> bytes {0, 0, 0, 0};
    // Low byte first: 300 (0x012C) is stored as 2C 01. Only the low 16 bits of the value are kept.
    void word(unsigned w)
    {
        bytes.push_back(uint8_t(w & 0xFF));
        bytes.push_back(uint8_t(w >> 8));
    }
    void text(const std::u16string& t)
    {
        for (char16_t c : t)
            word(c);
        // Written for an empty text too, so the text of a separator still takes two bytes.
        word(0);
    }
    // Items added after this one belong to the new pop-up until one is written with last set. The
    // last given here closes the level the pop-up itself stands in, not the level it opens.
    Template& popup(const std::u16string& t, bool last = false)
    {
        word(MF_POPUP | (last ? MF_END : 0));
        text(t);
        return *this;
    }
    Template& item(unsigned command, const std::u16string& t, unsigned flags = 0, bool last = false)
    {
        word(flags | (last ? MF_END : 0));
        word(command);
        text(t);
        return *this;
    }
};

std::string menuText(HMENU m, UINT position)
{
    // Room for 127 bytes and the terminating 0. The lookup goes by position because a pop-up has
    // no command number to ask for.
    char buf[128];
    GetMenuString(m, position, buf, sizeof buf, MF_BYPOSITION);
    return buf;
}

TEST(MenuTemplate, BuildsLevelsTextsAndFlags)
{
    Template t;
    // Levels follow from the order alone. 101 ends File, so View is back on the bar; Zoom is the
    // last entry of View, and 201 ends Zoom. Both inner levels are then closed, so 300 lands on
    // the bar and ends it.
    t.popup(u"&File")
        .item(100, u"&Open")
        .item(0, u"")
        .item(101, u"保存", MF_GRAYED, true)
        .popup(u"&View")
        .popup(u"Zoom", true)
        .item(200, u"In")
        .item(201, u"Out", MF_CHECKED, true)
        .item(300, u"&Help", 0, true);
    ASSERT_TRUE(vtsysRegisterMenuTemplate(&kAnchor, 40, t.bytes.data(), t.bytes.size()));
    HMENU bar = LoadMenu(self(), MAKEINTRESOURCE(40));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 3);
    EXPECT_EQ(menuText(bar, 0), "&File");
    EXPECT_EQ(menuText(bar, 2), "&Help");
    EXPECT_EQ(GetMenuItemID(bar, 2), 300u);
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuItemID(file, 0), 100u);
    // Command 0 with no text and no flags is read as a separator, although the template never sets
    // MF_SEPARATOR.
    EXPECT_TRUE(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(menuText(file, 2), "保存");
    EXPECT_TRUE(GetMenuState(file, 101, MF_BYCOMMAND) & MF_GRAYED);
    HMENU zoom = GetSubMenu(GetSubMenu(bar, 1), 0);
    ASSERT_EQ(GetMenuItemCount(zoom), 2);
    EXPECT_TRUE(GetMenuState(zoom, 201, MF_BYCOMMAND) & MF_CHECKED);
    // The end bit is the template's own: it is not kept as a flag.
    EXPECT_FALSE(GetMenuState(bar, 300, MF_BYCOMMAND) & MF_END);
    // The text form of the number names the same template.
    HMENU again = LoadMenu(self(), "#40");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetMenuItemCount(again), 3);
    // Each load built a menu of its own, so both are destroyed. Destroying a bar takes its pop-ups
    // with it.
    DestroyMenu(again);
    DestroyMenu(bar);
}

TEST(MenuTemplate, RefusesBrokenTemplates)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    Template noEnd;
    noEnd.item(1, u"A").item(2, u"B");
    Template openPopup;
    // P is marked as the last entry of the top level, so the level inside it is the only one left
    // open.
    openPopup.popup(u"P", true).item(1, u"A");
    Template cutText;
    cutText.item(1, u"Abc", 0, true);
    // The template has 16 bytes: 4 of header, 4 of flags and command, 8 of text. Cutting 3 leaves
    // 13, which ends in the middle of the letter c.
    cutText.bytes.resize(cutText.bytes.size() - 3);
    Template cutCommand;
    cutCommand.word(MF_END);
    // The second word claims a header of 200 bytes where the template has 4.
    std::vector<uint8_t> headerBeyond {0, 0, 200, 0};
    const Case cases[] = {
        {"no item ends the top level", noEnd.bytes},
        {"a pop-up whose level never ends", openPopup.bytes},
        {"a text cut short", cutText.bytes},
        {"a command cut short", cutCommand.bytes},
        {"a header longer than the template", headerBeyond},
        {"shorter than a header", {0, 0}},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so an error left by the case before cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(vtsysLoadMenuTemplate(c.bytes.data(), c.bytes.size()), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << c.what;
    }
}

TEST(MenuTemplate, HeaderOnlyIsAnEmptyMenuAndMissingIsReported)
{
    // With no item at all, the missing end flag is no error; once items follow, as in noEnd above,
    // it is.
    const std::vector<uint8_t> empty {0, 0, 0, 0};
    HMENU m = vtsysLoadMenuTemplate(empty.data(), empty.size());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetMenuItemCount(m), 0);
    DestroyMenu(m);
    SetLastError(0);
    EXPECT_EQ(LoadMenu(self(), MAKEINTRESOURCE(9999)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(LoadMenu(self(), "File"), nullptr); // not a number
}

TEST(ToolbarResource, IsCopiedAndBadRecordsAreRefused)
{
    UINT commands[] = {10, 0, 11};
    const VtToolbarResource tb {16, 15, commands, 3};
    ASSERT_TRUE(vtsysRegisterToolbarResource(&kAnchor, 50, &tb));
    commands[0] = 99; // the registry keeps its own copy
    const VtToolbarResource* found = vtsysFindToolbarResource(self(), MAKEINTRESOURCE(50));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->width, 16);
    EXPECT_EQ(found->height, 15);
    ASSERT_EQ(found->count, 3u);
    // Still 10 and not 99, which shows that the command array was copied and not just the pointer
    // to it.
    EXPECT_EQ(found->commands[0], 10u);
    EXPECT_EQ(found->commands[1], 0u);
    EXPECT_EQ(vtsysFindToolbarResource(self(), MAKEINTRESOURCE(51)), nullptr);
    const VtToolbarResource noSize {0, 15, commands, 3};
    const VtToolbarResource noCommands {16, 15, nullptr, 3};
    EXPECT_FALSE(vtsysRegisterToolbarResource(&kAnchor, 52, &noSize));
    EXPECT_FALSE(vtsysRegisterToolbarResource(&kAnchor, 52, &noCommands));
    EXPECT_FALSE(vtsysRegisterToolbarResource(&kAnchor, 52, nullptr));
}

// A 2 x 1 4-bit bitmap file: colour 0 red, colour 1 blue; pixels 0, 1.
std::vector<uint8_t> fourBitFile()
{
    // 14 bytes of file header, 40 of info header, 16 colours of 4 bytes and one row make 122. Two
    // 4-bit pixels fill one byte, and a bitmap row is padded to 4.
    std::vector<uint8_t> f(14 + 40 + 16 * 4 + 4, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + i] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, uint32_t(f.size()));
    put32(10, 14 + 40 + 64);
    put32(14, 40);
    put32(18, 2);
    put32(22, 1);
    f[26] = 1;
    // Bits per pixel. The colour count in the header stays 0, which for 4 bits means a full table
    // of 16.
    f[28] = 4;
    put32(14 + 40, 0x00FF0000); // BGRA: red
    put32(14 + 44, 0x000000FF); // blue
    // The high half of the byte is the left pixel.
    f[14 + 40 + 64] = 0x01;     // pixel 0 colour 0, pixel 1 colour 1
    return f;
}

TEST(BitmapResource, LoadsThroughLoadBitmapAndLoadImage)
{
    const std::vector<uint8_t> file = fourBitFile();
    ASSERT_TRUE(vtsysRegisterBitmapResource(&kAnchor, 60, file.data(), file.size()));
    size_t size = 0;
    EXPECT_NE(vtsysFindBitmapResource(self(), "#60", &size), nullptr);
    EXPECT_EQ(size, file.size());
    for (HBITMAP bm : {LoadBitmap(self(), MAKEINTRESOURCE(60)),
             static_cast<HBITMAP>(LoadImage(self(), MAKEINTRESOURCE(60), IMAGE_BITMAP, 0, 0, 0))}) {
        ASSERT_NE(bm, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bm);
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
        EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 255));
        // The bitmap has to leave the DC first: GDI does not delete one that is still selected.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bm);
    }
    EXPECT_EQ(LoadBitmap(self(), MAKEINTRESOURCE(61)), nullptr);
    const uint8_t junk[] = {'B', 'M', 0, 0};
    // Registering does not look into the bytes; the damage shows only when the bitmap is loaded.
    ASSERT_TRUE(vtsysRegisterBitmapResource(&kAnchor, 62, junk, sizeof junk));
    EXPECT_EQ(LoadBitmap(self(), MAKEINTRESOURCE(62)), nullptr);
}

} // namespace
