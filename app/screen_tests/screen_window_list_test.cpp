// The window list and the two paste option dialogs on a real X server
// with a window manager (openbox), opened from the menus with the keys a
// user presses (xdotool): each shows its controls with their texts, the
// list names the open images, and Escape closes it.  With
// VT_SCREENSHOT_DIR set the dialogs are kept there as PNG files for a
// person to look at (needs ImageMagick's convert).  Skipped when Xvfb,
// openbox, xdotool or xwd is not installed.
#include "x11_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Where the titles of the Edit and Window menus lie on the menu bar, from
// the frame's left edge.
constexpr int kEditMenuX = 56;
constexpr int kWindowMenuX = 432;

class DialogsOnScreen : public X11DrivenScreen {
protected:
    // The program with three images open, the last one active.
    void startWithImages()
    {
        ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
        const std::string macro = m_folder + "/images.vtm";
        std::ofstream(macro) << "Sub Main\r\n"
                                "    VtWsCreateEx(64, 48, 72, IMC_GRAY, 1)\r\n"
                                "    VtWsCreateEx(80, 40, 72, IMC_RGB, 1)\r\n"
                                "    VtWsCreateEx(48, 48, 72, IMC_GRAY16, 1)\r\n"
                                "End Sub\r\n";
        startProgram(m_display, {"-S", macro, "-M", "Main"});
        const std::string frame = frameTitled("New002");
        ASSERT_FALSE(frame.empty()) << readFile(m_folder + "/program.log");
        // The window manager gives the frame the focus.
        ASSERT_TRUE(waitActiveWindow(frame)) << "the frame did not get the keys";
    }

    // Opens a dialog from the menu bar, checks that it is painted, keeps its
    // picture and closes it with Escape; the dialog's picture.  `menuX` is
    // where the menu's title lies on the bar (Edit and Enhance share their
    // letter, so the Edit menu is opened with a click), `key` the item's
    // letter.
    Picture openAndClose(int menuX, const std::string& key, const std::string& title, const std::string& name, int dark)
    {
        Picture pic;
        TopWindow frame;
        for (const TopWindow& w : windows())
            if (w.title.rfind("Vistrel Prime - ", 0) == 0 && w.width > 400)
                frame = w;
        EXPECT_FALSE(frame.id.empty()) << "no main frame";
        xdo("mousemove " + std::to_string(frame.x + menuX) + " " + std::to_string(frame.y + 8) + " click 1");
        // The menu is a small window of its own; its item's letter is
        // pressed once it is up.
        bool menuUp = false;
        for (const auto end = std::chrono::steady_clock::now() + 5s; !menuUp && std::chrono::steady_clock::now() < end;)
            for (const TopWindow& w : windows())
                menuUp = menuUp || (w.title == "Vistrel Prime" && w.width > 40 && w.width < 400 && w.height > 60);
        EXPECT_TRUE(menuUp) << "the menu did not open";
        std::this_thread::sleep_for(200ms);
        xdo("key " + key);
        std::this_thread::sleep_for(300ms);
        const TopWindow dialog = waitForTitle(title, 8s);
        EXPECT_FALSE(dialog.id.empty()) << key << " did not open " << title << "\n"
                                        << readFile(m_folder + "/program.log");
        if (dialog.id.empty())
            return pic;
        pic = grabPainted(dialog.id, dark);
        EXPECT_GE(pic.darkCount(), dark) << title << " shows too little";
        keepScreenshot(dialog.id, name);
        xdo("key Escape");
        EXPECT_TRUE(waitGone(title)) << "Escape did not close " << title;
        return pic;
    }
};

} // namespace

TEST_F(DialogsOnScreen, WindowListAndPasteOptionDialogsShowTheirControls)
{
    ASSERT_NO_FATAL_FAILURE(startWithImages());
    const Picture list = openAndClose(kWindowMenuX, "w", "Open Images", "window-list", 400);
    ASSERT_GT(list.width, 300);
    // Three captions in the list (its left part, below the label): three
    // separate runs of rows that are not all white (the active image's row
    // is the selection's bar, the others dark text).
    int rowsWithText = 0;
    bool inText = false;
    for (int y = list.height / 8; y < list.height * 2 / 3; ++y) {
        bool marked = false;
        for (int x = 14; x < list.width * 3 / 5 && !marked; ++x) {
            const uint32_t p = list.pixels[static_cast<size_t>(y) * list.width + x];
            marked = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 600;
        }
        rowsWithText += marked && !inText ? 1 : 0;
        inText = marked;
    }
    EXPECT_GE(rowsWithText, 3) << "the list does not name the three images";

    const Picture paste = openAndClose(kEditMenuX, "o", "Paste Options", "paste-options", 600);
    const Picture overlay = openAndClose(kEditMenuX, "v", "Image Overlay", "image-overlay", 700);
    // The overlay dialog is the paste dialog with a source row and one
    // more button: taller.
    if (!paste.pixels.empty() && !overlay.pixels.empty()) {
        EXPECT_GT(overlay.height, paste.height);
    }
}

// The image information sheet is a window of its own: mapped with its tab
// row and the general page's fields; a click on a tab shows that page; Escape
// closes it.
TEST_F(DialogsOnScreen, ImageInformationShowsItsPages)
{
    ASSERT_NO_FATAL_FAILURE(startWithImages());
    const Picture general = openAndClose(kEditMenuX, "i", "Image Information", "image-information", 800);
    EXPECT_GT(general.width, 250);
    EXPECT_GT(general.height, 200);

    // Open again and walk the tabs (their middles on the tab row).
    TopWindow frame;
    for (const TopWindow& w : windows())
        if (w.title.rfind("Vistrel Prime - ", 0) == 0 && w.width > 400)
            frame = w;
    ASSERT_FALSE(frame.id.empty());
    xdo("mousemove " + std::to_string(frame.x + kEditMenuX) + " " + std::to_string(frame.y + 8) + " click 1");
    std::this_thread::sleep_for(500ms);
    xdo("key i");
    const TopWindow sheet = waitForTitle("Image Information", 8s);
    ASSERT_FALSE(sheet.id.empty());
    // A click on the sheet, then its picture once it has changed from the
    // one before (a busy machine may take a while to repaint).
    auto clickAndGrab = [&](int x, int y) {
        const Picture before = grab(sheet.id);
        Picture after = before;
        for (int attempt = 0; attempt < 2 && after.pixels == before.pixels; ++attempt) {
            xdo("mousemove " + std::to_string(sheet.x + x) + " " + std::to_string(sheet.y + y) + " click 1");
            for (const auto end = std::chrono::steady_clock::now() + 3s;
                 after.pixels == before.pixels && std::chrono::steady_clock::now() < end;) {
                std::this_thread::sleep_for(100ms);
                after = grab(sheet.id);
            }
        }
        std::this_thread::sleep_for(200ms);
        return grab(sheet.id);
    };
    const struct {
        int x;
        const char* name;
    } tabs[] = {{90, "image-information-file"}, {130, "image-information-image"},
        {200, "image-information-calibration"}, {400, "image-information-report"}, {305, "image-information-set"}};
    for (const auto& tab : tabs) {
        const Picture page = clickAndGrab(tab.x, 20);
        EXPECT_GE(page.darkCount(), 300) << tab.name;
        // The page differs from the general page the sheet opened with.
        EXPECT_NE(page.pixels, general.pixels) << tab.name;
        keepScreenshot(sheet.id, tab.name);
    }
    // The property editors behind the set page's buttons (the button of
    // each row at the page's right edge); the set page is the last one
    // shown above.
    const struct {
        int y;
        const char* title;
        const char* name;
    } editors[] = {{56, "Channel Properties", "edit-channel"}, {119, "Lens Properties", "edit-lens"},
        {225, "Edit Z Spacing", "edit-z-spacing"}, {288, "Edit Time Point", "edit-time-point"},
        {309, "Capture Settings", "edit-capture"}};
    for (const auto& e : editors) {
        xdo("mousemove " + std::to_string(sheet.x + 450) + " " + std::to_string(sheet.y + e.y) + " click 1");
        const TopWindow editor = waitForTitle(e.title, 8s);
        EXPECT_FALSE(editor.id.empty()) << e.title << " did not open";
        if (editor.id.empty())
            continue;
        const Picture pic = grabPainted(editor.id, 300);
        EXPECT_GE(pic.darkCount(), 300) << e.title;
        keepScreenshot(editor.id, e.name);
        EXPECT_TRUE(waitActive(e.title)) << e.title << " is not the active window: " << activeTitle();
        xdo("key Escape");
        EXPECT_TRUE(waitGone(e.title)) << e.title;
        // The sheet that opened the editor is active again, not the frame.
        EXPECT_TRUE(waitActive("Image Information")) << "after " << e.title << ": " << activeTitle();
    }
    xdo("key Escape");
    EXPECT_TRUE(waitGone("Image Information"));
}
