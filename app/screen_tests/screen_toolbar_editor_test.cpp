// The workflow toolbar editor on the screen: the editor with its preview
// beside it, a selected button framed, and the button editor in both its
// forms.  With VT_SCREENSHOT_DIR set the windows are kept there as PNG files
// for a person to look at.
#include "app.h"
#include "screen_fixture.h"
#include "screen_helpers.h"
#include "model/strings_app.h"
#include "ui/mainframe.h"
#include "ui/toolbar_editors.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using screen_test::pumpScreen;

// Appends the low `bytes` bytes of x, least significant first, which is the byte order of every
// number in a BMP header. A count above 4 would shift a 32-bit value by its full width or more,
// which is undefined; the callers pass 2 or 4.
void put(std::vector<uint8_t>& v, uint32_t x, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// A 24-bit bitmap of a red disc on 192 grey.
std::vector<uint8_t> discBitmap(int size)
{
    // Rows in a BMP are padded to a multiple of four bytes. A size of 32 gives 96 bytes and no
    // padding; 33 would give 99, rounded up to 100.
    const uint32_t stride = (static_cast<uint32_t>(size) * 3 + 3) & ~3u;
    std::vector<uint8_t> f = {'B', 'M'};
    // The whole file's size: the 14-byte file header, the 40-byte info header and the rows, so 54
    // + 96 * 32 = 3126 for a size of 32.
    put(f, 54 + stride * size, 4);
    put(f, 0, 4);
    // The pixels start right after the two headers, as 24 bits per pixel need no colour table.
    put(f, 54, 4);
    put(f, 40, 4);
    put(f, size, 4);
    put(f, size, 4);
    put(f, 1, 2);
    put(f, 24, 2);
    // The six remaining info header fields; zero in the first means uncompressed pixels. They
    // bring this header to its 40 bytes.
    for (int i = 0; i < 6; ++i)
        put(f, 0, 4);
    const int c = size / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The radius is two less than half the size, so grey stays all round the disc: for 32
            // the centre is 16 and the disc covers columns 3 to 29.
            const bool in = (x - c) * (x - c) + (y - c) * (y - c) < (c - 2) * (c - 2);
            // Pixels are stored blue, green, red, so 220 in the last place makes the disc red.
            f.insert(f.end(),
                in ? std::initializer_list<uint8_t> {30, 30, 220} : std::initializer_list<uint8_t> {192, 192, 192});
        }
        for (uint32_t pad = static_cast<uint32_t>(size) * 3; pad < stride; ++pad)
            f.push_back(0);
    }
    return f;
}

// Keeps a picture of the window as the screen shows it, when asked to.
void keepScreen(HWND window, const std::string& name)
{
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    if (!dir || !*dir)
        return;
    // Lets pending painting finish before the window is grabbed.
    pumpScreen();
    vtdisplay::grabWindow(window).save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
}

// Selects the macro tree's item of that text, as the user's choice does.
void selectTreeItem(HWND dialog, const std::string& text)
{
    HWND tree = GetDlgItem(dialog, IDC_BTNED_TREE);
    // Visits each root and then its direct children: the step after the root goes down to the
    // first child, and later steps go along the siblings. Anything deeper is not searched.
    for (HTREEITEM root = TreeView_GetRoot(tree); root; root = TreeView_GetNextSibling(tree, root))
        for (HTREEITEM item = root; item;
             item = item == root ? TreeView_GetChild(tree, root) : TreeView_GetNextSibling(tree, item)) {
            char buffer[128] = {};
            TVITEM tv {};
            tv.mask = TVIF_TEXT;
            tv.hItem = item;
            tv.pszText = buffer;
            // The size includes the terminating zero, so a caption of more than 127 characters
            // arrives cut and cannot match.
            tv.cchTextMax = sizeof buffer;
            if (TreeView_GetItem(tree, &tv) && text == buffer) {
                TreeView_SelectItem(tree, item);
                return;
            }
        }
    // Records the failure but lets the test go on; the caller's check of functionName then fails
    // too.
    ADD_FAILURE() << "no tree item " << text;
}

void setShortForm(HWND frame, bool on)
{
    HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS);
    // The test sets this before it opens the button editor, and then checks which form came up.
    SetRegistryInt(PREFERENCES_SECTION, "UseBasicButtonEditor", on ? 1 : 0, root);
    if (root)
        CloseRootKey(root);
}

TEST(ToolbarEditorOnScreen, TheEditorShowsItsPreviewBesideItAndTheButtonEditorInBothForms)
{
    HWND frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(screen_test::showMainFrame(frame));

    // The process id in the name keeps test programs running at the same time out of each other's
    // files.
    const fs::path dir = fs::path(testBinaryFolder()) / ("screen-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "buttons.vtm";
    // The stream is a temporary, closed at the end of the statement, so the script is complete on
    // disk before the editor is opened.
    std::ofstream(script, std::ios::binary) << "'______Counting______\r\n' Functions that count\r\n"
                                               "Sub VTTB_Count_Cells()\r\n' Counts the cells\r\n VtBlbCount()\r\n"
                                               "End Sub\r\nSub VTTB_Measure_Objects()\r\n' Measures\r\n"
                                               " VtBlbCount()\r\nEnd Sub\r\n"
                                               "'______Images______\r\nSub Sharpen()\r\n VtBlbCount()\r\nEnd Sub\r\n";
    const fs::path icon = dir / "disc.bmp";
    {
        const std::vector<uint8_t> bytes = discBitmap(32);
        std::ofstream(icon, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const fs::path file = dir / "lab.vtt";
    {
        WorkflowToolbarDef t;
        t.title = "Lab";
        for (const char* label : {"Count Cells", "Measure Objects"}) {
            auto d = std::make_unique<CKsToolbarBtnDef>();
            d->label = label;
            d->SetWidth(110);
            d->height = 30;
            t.AddButton(std::move(d));
        }
        auto d = std::make_unique<CKsToolbarBtnDef>();
        // The third button takes its picture from the file and has no label, so the toolbar holds
        // both text and icon buttons.
        ASSERT_EQ(d->LoadBitmapFile(icon.string().c_str()), 1);
        d->SetWidth(32);
        d->height = 32;
        t.AddButton(std::move(d));
        ASSERT_EQ(t.SaveWorkflowToolbar(nullptr, file.string().c_str()), 1);
    }
    const std::string oldSource = programSettings().toolbarSourceScript;
    const std::string oldCurrent = programSettings().currentToolbar;
    // Set before the editor is opened below, so that it works on this test's script and toolbar
    // instead of the user's.
    programSettings().toolbarSourceScript = script.string();
    programSettings().currentToolbar = file.string();

    // SendMessage returns once the command has been handled, so the editor can be checked straight
    // after.
    SendMessage(frame, WM_COMMAND, 665, 0);
    CDlgEditToolbar& editor = MainToolbarEditor();
    ASSERT_NE(editor.window(), nullptr);
    ASSERT_NE(editor.preview(), nullptr);
    pumpScreen();
    EXPECT_TRUE(IsWindowVisible(editor.window()));
    EXPECT_TRUE(IsWindowVisible(editor.preview()));
    RECT e {}, p {};
    GetWindowRect(editor.window(), &e);
    GetWindowRect(editor.preview(), &p);
    EXPECT_EQ(p.top, e.top);
    // The preview may stand on either side: with the editor's right edge at 500 its left edge is
    // 501, or its right edge meets the editor's left.
    EXPECT_TRUE(p.left == e.right + 1 || p.right == e.left) << "beside the editor";
    ASSERT_EQ(editor.toolbar.buttons.size(), 3u);
    SendMessage(editor.window(), WM_COMMAND, kPreviewFirstButton + 1, 0);
    pumpScreen();
    keepScreen(editor.window(), "toolbar-editor");
    keepScreen(editor.preview(), "preview");

    // The full form of the button editor, a function chosen, an icon taken.
    setShortForm(frame, false);
    SendMessage(editor.window(), WM_COMMAND, IDC_TBED_ADD, 0);
    HWND full = editor.buttonEditor.window();
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(editor.buttonEditor.form, CDlgEditButton::Form::Full);
    selectTreeItem(full, "VTTB_Count_Cells");
    EXPECT_EQ(editor.buttonEditor.functionName, "VTTB_Count_Cells");
    EXPECT_TRUE(editor.buttonEditor.chooseIcon(icon.string()));
    pumpScreen();
    keepScreen(full, "button-editor-full");

    // The short form in its place.
    SendMessage(full, WM_COMMAND, IDC_BTNED_TO_SHORT, 0);
    // Asked for again, since the handle in `full` was that of the other form.
    HWND brief = editor.buttonEditor.window();
    ASSERT_NE(brief, nullptr);
    EXPECT_EQ(editor.buttonEditor.form, CDlgEditButton::Form::Short);
    selectTreeItem(brief, "VTTB_Measure_Objects");
    EXPECT_EQ(editor.buttonEditor.functionName, "VTTB_Measure_Objects");
    pumpScreen();
    keepScreen(brief, "button-editor-short");
    SendMessage(brief, WM_COMMAND, IDOK, 0);
    pumpScreen();
    // The three buttons loaded from the file and the one just accepted with OK.
    EXPECT_EQ(editor.toolbar.buttons.size(), 4u);
    keepScreen(editor.window(), "toolbar-editor-added");

    // Closed without saving: the changed toolbar is discarded.
    editor.toolbar.modified = false;
    SendMessage(editor.window(), WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(editor.window(), nullptr);
    setShortForm(frame, true);
    programSettings().toolbarSourceScript = oldSource;
    programSettings().currentToolbar = oldCurrent;
    DestroyWindow(frame);
    std::error_code ec;
    // With an error code remove_all reports a failure there instead of throwing, so a file that
    // cannot be deleted does not fail the test.
    fs::remove_all(dir, ec);
}

} // namespace
