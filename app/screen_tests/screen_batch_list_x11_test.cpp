// The batch conversion dialog on a real X server with a window manager
// (openbox), driven with the mouse through xdotool: every source file of a
// folder with more files than the list shows in one column can be clicked,
// and the file clicked is the one converted.  Skipped when Xvfb, xwd,
// openbox or xdotool is not installed.  With VT_SCREENSHOT_DIR set, the
// dialog is kept there as a PNG file (needs ImageMagick's convert).
#include "x11_fixture.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// A 2 x 2 colour BMP file, written byte by byte.
void writeBmp(const std::string& path)
{
    const auto u16 = [](std::ofstream& o, uint16_t v) { o.put(char(v & 0xFF)).put(char(v >> 8)); };
    const auto u32 = [&](std::ofstream& o, uint32_t v) {
        u16(o, uint16_t(v & 0xFFFF));
        u16(o, uint16_t(v >> 16));
    };
    std::ofstream o(path, std::ios::binary);
    constexpr uint32_t rowBytes = 8, pixels = 2 * rowBytes; // 6 bytes padded to 8
    o << "BM";
    u32(o, 54 + pixels);
    u32(o, 0);
    u32(o, 54);
    u32(o, 40);
    u32(o, 2);
    u32(o, 2);
    u16(o, 1);
    u16(o, 24);
    for (uint32_t v : {0u, pixels, 2835u, 2835u, 0u, 0u})
        u32(o, v);
    for (int row = 0; row < 2; ++row) {
        for (int b = 0; b < 6; ++b)
            o.put(char(40 * (row + 1) + b));
        o.put(0).put(0);
    }
}

// The settings of the batch conversion a user left: the folders, TIFF,
// grey and no question before replacing.
void rememberBatchFolders(const std::string& folder, const std::string& source, const std::string& dest)
{
    asUserInChild(folder, [&] {
        readSettingsAsUserOf(folder);
        HKEY root = nullptr;
        DWORD disposition = 0;
        if (RegCreateKeyEx(HKEY_CURRENT_USER, GetRegistrySubKey().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                KEY_ALL_ACCESS, nullptr, &root, &disposition)
            != ERROR_SUCCESS)
            return false;
        SetRegistryString("Batch", "SourcePath", source.c_str(), root);
        SetRegistryString("Batch", "DestPath", dest.c_str(), root);
        SetRegistryInt("Batch", "DestFormat", 0, root);
        SetRegistryInt("Batch", "DestClass", 1, root);
        SetRegistryInt("Batch", "DestOverwritePrompt", 0, root);
        RegCloseKey(root);
        return true;
    });
}

// The list's white background: the bounds of the topmost white area in
// [x0, x1) of the picture.
struct Box {
    int left = -1, top = -1, right = -1, bottom = -1;
};
Box whiteBox(const Picture& pic, int x0, int x1)
{
    Box b;
    for (int y = 0; y < pic.height; ++y)
        for (int x = std::max(0, x0); x < std::min(x1, pic.width); ++x) {
            const uint32_t p = pic.pixels[static_cast<size_t>(y) * pic.width + x];
            if ((p & 0xFFFFFF) != 0xFFFFFF)
                continue;
            if (b.left < 0 || x < b.left)
                b.left = x;
            if (b.top < 0)
                b.top = y;
            b.right = std::max(b.right, x);
            b.bottom = y;
        }
    // The first white area down from its top: its left margin is white down
    // to the scroll bar (the fields below are white too).
    if (b.left >= 0) {
        int y = b.top;
        while (
            y + 1 < pic.height && (pic.pixels[static_cast<size_t>(y + 1) * pic.width + b.left] & 0xFFFFFF) == 0xFFFFFF)
            ++y;
        b.bottom = y;
    }
    return b;
}

class BatchListScreen : public X11DrivenScreen { };

// Fifteen source files and the parent folder's entry: sixteen entries in a
// list that shows ten in a column.  The thirteenth file, in the second
// column, takes a click; Convert then converts that file alone.
TEST_F(BatchListScreen, ClickReachesEveryFileOfTheSourceList)
{
    const std::string source = m_folder + "/source/", dest = m_folder + "/dest/";
    fs::create_directories(source);
    fs::create_directories(dest);
    for (int i = 1; i <= 15; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "a%02d.bmp", i);
        writeBmp(source + name);
    }
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    ASSERT_NO_FATAL_FAILURE(rememberBatchFolders(m_folder, source, dest));
    const std::string menu = m_folder + "/Batch.mnu";
    std::ofstream(menu) << "columnbegin &File\n"
                           "progitem E&xit, Ends the program, 111\n"
                           "endcolumn\n"
                           "columnbegin &Tools\n"
                           "item &Batch Conversion..., Converts image files, VTFILE32, 0, 0\n"
                           "endcolumn\n"
                           "columnbegin &Window\n"
                           "endcolumn\n"
                           "columnbegin &Help\n"
                           "endcolumn\n";
    startProgram(m_display, {"-I", "../../../../../../../../../../../.." + menu});
    ASSERT_FALSE(frameTitled("Vistrel Prime").empty()) << readFile(m_folder + "/program.log");
    std::this_thread::sleep_for(500ms);
    xdo("key alt+t");
    const TopWindow popup = waitFor(
        [](const TopWindow& w) { return w.title == "Vistrel Prime" && w.width < 400 && w.height < 200; }, 10s);
    ASSERT_FALSE(popup.id.empty()) << "Alt+T opened no menu";
    std::this_thread::sleep_for(300ms);
    xdo("mousemove " + std::to_string(popup.x + 30) + " " + std::to_string(popup.y + 12) + " click 1");
    const TopWindow dialog = waitForTitle("Batch Conversion");
    ASSERT_FALSE(dialog.id.empty()) << "the menu item opened no dialog\n" << readFile(m_folder + "/program.log");
    const Picture before = grabPainted(dialog.id, 400);
    keepScreenshot(dialog.id, "batch_list_before");

    // The source list: the white area of the dialog's left half; its items
    // are 16 pixels high, its columns 150 pixels wide.
    const Box list = whiteBox(before, 0, before.width / 2);
    ASSERT_GT(list.bottom - list.top, 100) << "no source list found";
    constexpr int kItem = 16, kColumn = 150;
    const int rows = (list.bottom - list.top + 1) / kItem;
    ASSERT_GE(rows, 5);
    ASSERT_LT(rows, 13) << "the list shows all sixteen entries in one column";
    // Entry 0 is the parent folder "[..]", entry 13 the file a13.bmp.
    constexpr int kEntry = 13;
    const int x = list.left + kEntry / rows * kColumn + 20, y = list.top + kEntry % rows * kItem + kItem / 2;
    ASSERT_LT(x, list.right) << "the thirteenth file's column is not shown";
    xdo("mousemove " + std::to_string(dialog.x + x) + " " + std::to_string(dialog.y + y) + " click 1");
    std::this_thread::sleep_for(500ms);
    const Picture chosen = grab(dialog.id);
    keepScreenshot(dialog.id, "batch_list_chosen");
    // The list shows one entry chosen: a row of the selection colour (blue
    // over red), where before there was none.
    const auto selectionPixels = [&](const Picture& pic) {
        int n = 0;
        for (int yy = list.top; yy <= list.bottom; ++yy)
            for (int xx = list.left; xx <= list.right; ++xx) {
                const uint32_t p = pic.pixels[static_cast<size_t>(yy) * pic.width + xx];
                n += static_cast<int>(p & 0xFF) > static_cast<int>((p >> 16) & 0xFF) + 60;
            }
        return n;
    };
    EXPECT_EQ(selectionPixels(before), 0);
    const int marked = selectionPixels(chosen);
    EXPECT_GT(marked, 10 * kItem) << "the clicked entry does not show as chosen";
    EXPECT_LT(marked, kColumn * kItem + 1) << "more than one entry shows as chosen";

    // Convert (the default button): the clicked file alone is converted.
    xdo("key Return");
    EXPECT_TRUE(waitGone("Batch Conversion", 15s)) << readFile(m_folder + "/program.log");
    std::vector<std::string> made;
    for (const auto& e : fs::directory_iterator(dest))
        made.push_back(e.path().filename().string());
    EXPECT_EQ(made, std::vector<std::string> {"a13.tif"}) << readFile(m_folder + "/program.log");
}

} // namespace
