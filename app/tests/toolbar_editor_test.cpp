// The workflow toolbar editor and its button editor, driven headless as a
// user would: the dialog harness answers the file dialogs, the message
// boxes and the question about unsaved changes.
#include "ui/toolbar_editors.h"

#include "batch_run.h"
#include "frame_fixture.h"
#include "model/programinfo.h"
#include "model/record.h"
#include "model/settings.h"
#include "model/toolevent.h"
#include "vtutil/basicstr.h"
#include "vtutil/settings.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tbeditors {

namespace fs = std::filesystem;
namespace hx = vtsys::harness;

// The script the buttons take their functions from: one function before
// any group title, then a group of two.
const char kScript[] = "Sub Loose_One()\r\n"
                       " Print \"loose\"\r\n"
                       "End Sub\r\n"
                       "'______Counting______\r\n"
                       "' Functions that count\r\n"
                       "Sub VTTB_Count_Cells()\r\n"
                       "' Counts the cells of the image\r\n"
                       "' Flags=0x3\r\n"
                       " VtBlbCount()\r\n"
                       "End Sub\r\n"
                       "Sub Measure()\r\n"
                       "' Measures the objects\r\n"
                       " Print \"measure\"\r\n"
                       "End Sub\r\n";

std::vector<uint8_t> readBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readText(const fs::path& p)
{
    const std::vector<uint8_t> b = readBytes(p);
    return std::string(b.begin(), b.end());
}

void put(std::vector<uint8_t>& v, uint32_t x, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// A 24-bit Windows bitmap file, bottom-up rows padded to 4 bytes, filled
// with one colour (blue, green, red); `headerOnly` stops after the headers.
std::vector<uint8_t> bitmapFile(int width, int height, uint8_t b, uint8_t g, uint8_t r, bool headerOnly = false)
{
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t pixels = stride * static_cast<uint32_t>(height);
    std::vector<uint8_t> f = {'B', 'M'};
    put(f, 54 + pixels, 4);
    put(f, 0, 4);
    put(f, 54, 4);
    put(f, 40, 4);
    put(f, static_cast<uint32_t>(width), 4);
    put(f, static_cast<uint32_t>(height), 4);
    put(f, 1, 2);
    put(f, 24, 2);
    put(f, 0, 4); // BI_RGB
    put(f, pixels, 4);
    put(f, 2835, 4);
    put(f, 2835, 4);
    put(f, 0, 4);
    put(f, 0, 4);
    if (headerOnly)
        return f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            f.insert(f.end(), {b, g, r});
        for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < stride; ++pad)
            f.push_back(0);
    }
    return f;
}

void writeBytes(const fs::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void command(HWND window, int id, int code = BN_CLICKED)
{
    SendMessage(window, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

// One item of the macro tree: its text, its parent's text (empty for a
// root), its data and whether it is expanded.
struct TreeRow {
    std::string text;
    std::string parent;
    LPARAM data = 0;
    bool expanded = false;
    HTREEITEM item = nullptr;
};

TreeRow treeRow(HWND tree, HTREEITEM item, const std::string& parent)
{
    char text[256] = {};
    TVITEM tv {};
    tv.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
    tv.stateMask = TVIS_EXPANDED;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = sizeof text;
    EXPECT_TRUE(TreeView_GetItem(tree, &tv));
    return {text, parent, tv.lParam, (tv.state & TVIS_EXPANDED) != 0, item};
}

// The roots, each followed by its children, in order.
std::vector<TreeRow> treeItems(HWND dialog)
{
    std::vector<TreeRow> rows;
    HWND tree = GetDlgItem(dialog, IDC_BTNED_TREE);
    for (HTREEITEM root = TreeView_GetRoot(tree); root; root = TreeView_GetNextSibling(tree, root)) {
        rows.push_back(treeRow(tree, root, ""));
        const std::string parent = rows.back().text;
        for (HTREEITEM c = TreeView_GetChild(tree, root); c; c = TreeView_GetNextSibling(tree, c))
            rows.push_back(treeRow(tree, c, parent));
    }
    return rows;
}

// Selects the tree item whose text is `name` as the user's choice would;
// a double click (`doubleClick`) reports NM_DBLCLK on it afterwards.
bool pick(HWND dialog, const std::string& name, bool doubleClick = false)
{
    HWND tree = GetDlgItem(dialog, IDC_BTNED_TREE);
    for (const TreeRow& row : treeItems(dialog)) {
        if (row.text != name)
            continue;
        TreeView_SelectItem(tree, row.item);
        if (doubleClick) {
            NMHDR nm {tree, static_cast<UINT_PTR>(IDC_BTNED_TREE), NM_DBLCLK};
            SendMessage(dialog, WM_NOTIFY, IDC_BTNED_TREE, reinterpret_cast<LPARAM>(&nm));
        }
        return true;
    }
    return false;
}

bool enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

class ToolbarEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        dir = fs::temp_directory_path() / ("vt_tbedit_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        script = dir / "buttons.vtm";
        std::ofstream(script, std::ios::binary) << kScript;
        savedSource = programSettings().toolbarSourceScript;
        savedCurrent = programSettings().currentToolbar;
        savedAtStart = programSettings().loadToolbarOnStartup;
        programSettings().toolbarSourceScript = script.string();
        setShortForm(true);
        hx::clearShownMessageBoxes();
        hx::clearShownDialogs();
        hx::clearShownFileDialogs();
        SetRecordingFlag(1);
        ResetStatementBuffer();
    }
    void TearDown() override
    {
        SetRecordingFlag(0);
        ResetStatementBuffer();
        editor.reset();
        CDlgEditToolbar& main = MainToolbarEditor();
        if (HWND b = main.buttonEditor.window())
            DestroyWindow(b);
        if (main.window())
            DestroyWindow(main.window());
        if (main.preview())
            DestroyWindow(main.preview());
        hx::setMessageBoxResponder(nullptr);
        hx::setDialogResponder(nullptr);
        hx::setFileDialogResponder(nullptr);
        SetToolbarFileDialog(nullptr);
        programSettings().toolbarSourceScript = savedSource;
        programSettings().currentToolbar = savedCurrent;
        programSettings().loadToolbarOnStartup = savedAtStart;
        setShortForm(true);
        closeMainFrame(frame);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void setShortForm(bool on)
    {
        HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS);
        SetRegistryInt(PREFERENCES_SECTION, "UseBasicButtonEditor", on ? 1 : 0, root);
        if (root)
            CloseRootKey(root);
    }
    // A toolbar editor of its own, opened on `file` (none: a new toolbar).
    CDlgEditToolbar& openEditor(const std::string& file = {})
    {
        editor = std::make_unique<CDlgEditToolbar>();
        editor->path = file;
        EXPECT_TRUE(editor->Open(false, frame));
        return *editor;
    }
    // Add Button, then the button editor's steps, then its OK.
    template<typename Steps> void addButton(CDlgEditToolbar& e, Steps steps)
    {
        command(e.window(), IDC_TBED_ADD);
        HWND b = e.buttonEditor.window();
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(IsWindowEnabled(e.window())) << "the toolbar editor waits for the button editor";
        steps(b);
        command(e.buttonEditor.window(), IDOK);
        EXPECT_EQ(e.buttonEditor.window(), nullptr) << "OK closes the button editor";
        hx::pumpPending();
        EXPECT_TRUE(IsWindowEnabled(e.window()));
    }
    static std::string recordedSelect(const fs::path& p) { return "VtToolbarSelect(" + KsBasicQuote(p.string()) + ")"; }

    HWND frame = nullptr;
    fs::path dir, script;
    std::unique_ptr<CDlgEditToolbar> editor;
    std::string savedSource, savedCurrent;
    int32_t savedAtStart = 0;
};

// ---- Default labels ---------------------------------------------------------------

TEST(DefaultButtonLabel, DropsThePrefixAndTurnsUnderscoresIntoSpaces)
{
    struct Case {
        std::string name, label;
    };
    const Case cases[] = {
        {"VTTB_Count_Cells", "Count Cells"},
        {"vttb_count_cells", "count cells"},
        {"Measure", "Measure"},
        {"Two__Bars_", "Two  Bars "},
        {"VTTB_", ""},
        {"VTTBCount", "VTTBCount"},
        {"X_VTTB_Y", "X VTTB Y"},
        {std::string(200, 'a'), std::string(127, 'a')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultButtonLabel(c.name), c.label) << c.name;
}

// ---- The button editor ------------------------------------------------------------

// The script's functions stand under their group title; one before any
// title gets a root row of its own that cannot be chosen.  A title
// disables OK, a function enables it and brings its label, description
// and image types.
TEST_F(ToolbarEditorTest, TheListShowsTheScriptsFunctionsUnderTheirTitles)
{
    CDlgEditToolbar& e = openEditor();
    command(e.window(), IDC_TBED_ADD);
    HWND b = e.buttonEditor.window();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(e.buttonEditor.form, CDlgEditButton::Form::Short);
    const std::vector<TreeRow> items = treeItems(b);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].text, "Functions of buttons.vtm");
    EXPECT_EQ(items[0].parent, "");
    EXPECT_EQ(items[1].text, "Loose_One");
    EXPECT_EQ(items[1].parent, "Functions of buttons.vtm") << "a function is a child of its root";
    EXPECT_EQ(items[2].text, "Counting");
    EXPECT_EQ(items[2].parent, "");
    EXPECT_EQ(items[3].text, "VTTB_Count_Cells");
    EXPECT_EQ(items[3].parent, "Counting");
    EXPECT_EQ(items[0].data, -1);
    EXPECT_EQ(items[1].data, 0) << "an item's data is its list index";
    EXPECT_EQ(items[2].data, 1);
    EXPECT_TRUE(items[0].expanded) << "the first root is expanded";
    EXPECT_FALSE(items[2].expanded);
    EXPECT_FALSE(enabled(b, IDOK)) << "nothing chosen yet";

    ASSERT_TRUE(pick(b, "Counting"));
    EXPECT_FALSE(enabled(b, IDOK));
    ASSERT_TRUE(pick(b, "VTTB_Count_Cells"));
    EXPECT_TRUE(enabled(b, IDOK));
    EXPECT_EQ(e.buttonEditor.functionName, "VTTB_Count_Cells");
    EXPECT_EQ(e.buttonEditor.label, "Count Cells");
    EXPECT_EQ(e.buttonEditor.description, "Counts the cells of the image");
    EXPECT_EQ(e.buttonEditor.imageTypeMask, 3);
    ASSERT_TRUE(pick(b, "Counting"));
    EXPECT_FALSE(enabled(b, IDOK)) << "a title chosen again disables OK";
    command(b, IDCANCEL);
    hx::pumpPending();
    EXPECT_TRUE(IsWindowEnabled(e.window()));
    EXPECT_TRUE(e.toolbar.buttons.empty());
}

// A double click on a title disables OK; on a function of the short form
// it takes the function as OK does.  A click by the mouse chooses as well.
TEST_F(ToolbarEditorTest, ADoubleClickInTheShortFormActsAsOk)
{
    CDlgEditToolbar& e = openEditor();
    command(e.window(), IDC_TBED_ADD);
    HWND b = e.buttonEditor.window();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(pick(b, "Loose_One"));
    EXPECT_TRUE(enabled(b, IDOK));
    ASSERT_TRUE(pick(b, "Counting", true));
    EXPECT_FALSE(enabled(b, IDOK));
    EXPECT_EQ(e.buttonEditor.window(), b) << "a title is no button";

    // The user's click on a label chooses it.
    HWND tree = GetDlgItem(b, IDC_BTNED_TREE);
    TreeView_Expand(tree, treeItems(b)[2].item, TVE_EXPAND);
    RECT r {};
    ASSERT_TRUE(TreeView_GetItemRect(tree, treeItems(b)[3].item, &r, TRUE));
    hx::click(tree, r.left + 2, (r.top + r.bottom) / 2);
    hx::pumpPending();
    EXPECT_EQ(e.buttonEditor.functionName, "VTTB_Count_Cells");
    EXPECT_TRUE(enabled(b, IDOK));

    ASSERT_TRUE(pick(b, "VTTB_Count_Cells", true));
    hx::pumpPending();
    EXPECT_EQ(e.buttonEditor.window(), nullptr) << "the editor closed as with OK";
    ASSERT_EQ(e.toolbar.buttons.size(), 1u);
    EXPECT_EQ(e.toolbar.buttons[0]->label, "Count Cells");
}

// The full form: OK needs a text with the text box checked or a chosen icon
// with the icon box checked; the label is the default one until the user
// types one; switching forms keeps the choice and stores the form.
TEST_F(ToolbarEditorTest, TheFullFormEnablesOkForATextOrAnIconAndRemembersTheForm)
{
    CDlgEditToolbar& e = openEditor();
    command(e.window(), IDC_TBED_ADD);
    command(e.buttonEditor.window(), IDC_BTNED_TO_FULL);
    HWND b = e.buttonEditor.window();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(e.buttonEditor.form, CDlgEditButton::Form::Full);
    {
        HKEY root = OpenRootKey(frame, 1, KEY_READ);
        EXPECT_EQ(GetRegistryInt(PREFERENCES_SECTION, "UseBasicButtonEditor", 1, root), 0);
        CloseRootKey(root);
    }
    char name[64] = {};
    GetDlgItemText(b, IDC_BTNED_SCRIPT_NAME, name, sizeof name);
    EXPECT_STREQ(name, "buttons.vtm");
    EXPECT_FALSE(enabled(b, IDC_BTNED_EDIT_MACRO));
    ASSERT_TRUE(pick(b, "Measure"));
    EXPECT_TRUE(enabled(b, IDOK));
    EXPECT_TRUE(enabled(b, IDC_BTNED_EDIT_MACRO));
    char label[64] = {};
    GetDlgItemText(b, IDC_BTNED_LABEL, label, sizeof label);
    EXPECT_STREQ(label, "Measure");
    char description[64] = {};
    GetDlgItemText(b, IDC_BTNED_DESCRIPTION, description, sizeof description);
    EXPECT_STREQ(description, "Measures the objects");

    // An icon box without an icon: OK waits for one; the label field greys.
    CheckDlgButton(b, IDC_BTNED_USE_ICON, BST_CHECKED);
    command(b, IDC_BTNED_USE_ICON);
    EXPECT_EQ(IsDlgButtonChecked(b, IDC_BTNED_USE_TEXT), BST_UNCHECKED);
    EXPECT_FALSE(enabled(b, IDOK));
    EXPECT_FALSE(enabled(b, IDC_BTNED_LABEL));
    // Back to text, with a label the user typed: it stays.
    CheckDlgButton(b, IDC_BTNED_USE_TEXT, BST_CHECKED);
    command(b, IDC_BTNED_USE_TEXT);
    EXPECT_TRUE(enabled(b, IDOK));
    SetDlgItemText(b, IDC_BTNED_LABEL, "");
    EXPECT_FALSE(enabled(b, IDOK)) << "an empty text";
    SetDlgItemText(b, IDC_BTNED_LABEL, "Size it");
    EXPECT_TRUE(e.buttonEditor.labelEdited);
    ASSERT_TRUE(pick(b, "Loose_One"));
    GetDlgItemText(b, IDC_BTNED_LABEL, label, sizeof label);
    EXPECT_STREQ(label, "Loose One") << "choosing a function brings its label";

    command(b, IDC_BTNED_TO_SHORT);
    EXPECT_EQ(e.buttonEditor.form, CDlgEditButton::Form::Short);
    EXPECT_TRUE(e.buttonEditor.useText);
    EXPECT_FALSE(e.buttonEditor.useIcon);
    EXPECT_EQ(e.buttonEditor.functionName, "Loose_One");
    HKEY root = OpenRootKey(frame, 1, KEY_READ);
    EXPECT_EQ(GetRegistryInt(PREFERENCES_SECTION, "UseBasicButtonEditor", 0, root), 1);
    CloseRootKey(root);
    command(e.buttonEditor.window(), IDCANCEL);
}

// Icons: a picture wider than 300 or higher than 100 pixels asks first
// (No keeps what was there), one within asks nothing; a picture beyond
// 1024 pixels a side and a file that is no bitmap are refused with words
// naming the file; a taken icon checks the icon box and sets the size.
TEST_F(ToolbarEditorTest, AnIconTooLargeForAButtonAsksFirstAndAnAbsurdOneIsRefused)
{
    struct Case {
        const char* name;
        int width, height;
        bool headerOnly;
        int answer;        // to a question, 0 none expected
        bool taken;        // the icon is the button's afterwards
        const char* words; // in the message shown, "" none
    };
    const Case cases[] = {
        {"wide.bmp", 320, 80, false, IDNO, false, "320 x 80"},
        {"wide_yes.bmp", 320, 80, false, IDYES, true, "320 x 80"},
        {"high.bmp", 60, 101, false, IDNO, false, "60 x 101"},
        {"fits.bmp", 300, 100, false, 0, true, ""},
        {"huge.bmp", 4000, 4000, true, 0, false, "4000 x 4000"},
        {"text.bmp", 0, 0, false, 0, false, "cannot be shown as a Windows bitmap"},
    };
    setShortForm(false);
    CDlgEditToolbar& e = openEditor();
    command(e.window(), IDC_TBED_ADD);
    HWND b = e.buttonEditor.window();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(e.buttonEditor.form, CDlgEditButton::Form::Full);
    ASSERT_TRUE(pick(b, "Measure"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / c.name;
        if (c.width)
            writeBytes(file, bitmapFile(c.width, c.height, 10, 20, 30, c.headerOnly));
        else
            std::ofstream(file) << "not a picture";
        // Start each case from a text button.
        CheckDlgButton(b, IDC_BTNED_USE_TEXT, BST_CHECKED);
        command(b, IDC_BTNED_USE_TEXT);
        e.buttonEditor.bitmapPath.clear();
        hx::clearShownMessageBoxes();
        hx::setMessageBoxResponder([&](const hx::ShownMessageBox&) { return c.answer ? c.answer : IDOK; });
        hx::setFileDialogResponder([&](const hx::ShownFileDialog& shown) {
            EXPECT_FALSE(shown.save);
            EXPECT_EQ(shown.defaultExtension, "bmp");
            return std::vector<std::string> {file.string()};
        });
        command(b, IDC_BTNED_ICON, STN_DBLCLK);
        const auto& boxes = hx::shownMessageBoxes();
        if (*c.words) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find(c.words), std::string::npos) << boxes[0].text;
            EXPECT_EQ((boxes[0].type & MB_YESNO) == MB_YESNO, c.answer != 0) << boxes[0].text;
            if (!c.answer) {
                EXPECT_NE(boxes[0].text.find(file.string()), std::string::npos) << boxes[0].text;
            }
        } else {
            EXPECT_TRUE(boxes.empty()) << boxes[0].text;
        }
        EXPECT_EQ(e.buttonEditor.useIcon, c.taken);
        EXPECT_EQ(IsDlgButtonChecked(b, IDC_BTNED_USE_ICON) == BST_CHECKED, c.taken);
        if (c.taken) {
            EXPECT_EQ(e.buttonEditor.bitmapPath, file.string());
            EXPECT_EQ(e.buttonEditor.width, c.width);
            EXPECT_EQ(e.buttonEditor.height, c.height);
            EXPECT_TRUE(enabled(b, IDOK));
        } else {
            EXPECT_EQ(e.buttonEditor.bitmapPath, "");
            EXPECT_TRUE(e.buttonEditor.useText) << "the state before stays";
        }
    }
    command(b, IDCANCEL);
}

// A 24-bit icon's 192-grey pixels show in the button face colour; other
// colours stay.
TEST_F(ToolbarEditorTest, AGreyIconBackgroundTakesTheButtonFaceColour)
{
    setShortForm(false);
    CDlgEditToolbar& e = openEditor();
    command(e.window(), IDC_TBED_ADD);
    HWND b = e.buttonEditor.window();
    ASSERT_NE(b, nullptr);
    for (const auto& [colour, expected] :
        {std::pair {RGB(192, 192, 192), GetSysColor(COLOR_BTNFACE)}, std::pair {RGB(10, 200, 30), RGB(10, 200, 30)}}) {
        const fs::path file = dir / "grey.bmp";
        writeBytes(file, bitmapFile(8, 4, GetBValue(colour), GetGValue(colour), GetRValue(colour)));
        ASSERT_TRUE(e.buttonEditor.chooseIcon(file.string()));
        HBITMAP icon = e.buttonEditor.iconBitmap();
        ASSERT_NE(icon, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, icon);
        EXPECT_EQ(GetPixel(dc, 3, 2), expected);
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    command(b, IDCANCEL);
}

// Edit Macro writes the function below the dividing line of a temporary
// script; when the macro editor saves it, the text below the line becomes
// the function; a script without the line, or an empty one, is reported
// and the function stays.
TEST_F(ToolbarEditorTest, TheFunctionComesBackFromTheTemporaryScriptBelowTheDividingLine)
{
    fs::create_directories(GetProgramFolder() + "scripts");
    setShortForm(false);
    CDlgEditToolbar& e = openEditor();
    command(e.window(), IDC_TBED_ADD);
    HWND b = e.buttonEditor.window();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(pick(b, "VTTB_Count_Cells"));
    struct Case {
        const char* what;
        std::string saved; // the temporary script as the macro editor left it
        const char* words; // of the message, "" none
        std::string code;  // the function afterwards
    };
    const std::string changed = "Sub VTTB_Count_Cells()\r\n Print \"changed\"\r\nEnd Sub\r\n";
    const std::string before = "Sub VTTB_Count_Cells()\r\n' Counts the cells of the image\r\n' Flags=0x3\r\n"
                               " VtBlbCount()\r\nEnd Sub\r\n";
    const Case cases[] = {
        {"no line", "Option Explicit\r\n" + changed, "dividing line", ""},
        {"empty", "\r\n", "invalid", ""},
        {"saved", std::string("' notes\r\n") + ButtonFunctionDivider + "\r\n" + changed, "", changed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hx::clearShownMessageBoxes();
        ASSERT_TRUE(e.buttonEditor.editFunction());
        const std::string temp = e.buttonEditor.tempScriptPath;
        ASSERT_FALSE(temp.empty());
        EXPECT_EQ(fs::path(temp).filename().string().rfind("TmpButtonEdit_", 0), 0u) << temp;
        const std::string written = readText(temp);
        if (c.code.empty()) {
            EXPECT_EQ(written.rfind("Option Explicit\r\n\r\n' Temporary script for the editing of the button function "
                                    "'VTTB_Count_Cells'\r\n",
                          0),
                0u)
                << written;
            const std::string tail = std::string(ButtonFunctionDivider) + "\r\n\r\n" + before + "\r\n\r\n";
            ASSERT_GE(written.size(), tail.size());
            EXPECT_EQ(written.substr(written.size() - tail.size()), tail) << written;
        }
        EXPECT_FALSE(IsWindowEnabled(b)) << "the editor waits for the macro editor";
        std::ofstream(temp, std::ios::binary) << c.saved;
        SendMessage(b, WM_COMMAND, kButtonFunctionSaved, 0);
        EXPECT_TRUE(IsWindowEnabled(b));
        const auto& boxes = hx::shownMessageBoxes();
        if (*c.words) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find(c.words), std::string::npos) << boxes[0].text;
            EXPECT_NE(boxes[0].text.find(temp), std::string::npos) << boxes[0].text;
            EXPECT_TRUE(e.buttonEditor.code.empty()) << "the function stays the script's";
            SendMessage(b, WM_COMMAND, kButtonFunctionCancelled, 0);
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(std::string(e.buttonEditor.code.begin(), e.buttonEditor.code.end()), c.code);
        }
        hx::pumpPending();
        EXPECT_FALSE(fs::exists(temp)) << "the temporary script is removed";
        EXPECT_TRUE(e.buttonEditor.tempScriptPath.empty());
    }
    command(b, IDOK);
    hx::pumpPending();
    ASSERT_EQ(e.toolbar.buttons.size(), 1u);
    EXPECT_EQ(e.toolbar.buttons[0]->GetFunctionText("Run_1"), "sub Run_1\r\n Print \"changed\"\r\nEnd Sub\r\n");
}

// A second button with a function the toolbar already has asks first; No
// keeps the button editor open.
TEST_F(ToolbarEditorTest, AFunctionUsedByAnotherButtonAsksBeforeASecondButtonIsMade)
{
    CDlgEditToolbar& e = openEditor();
    addButton(e, [](HWND b) { ASSERT_TRUE(pick(b, "Measure")); });
    hx::setMessageBoxResponder([](const hx::ShownMessageBox&) { return IDNO; });
    command(e.window(), IDC_TBED_ADD);
    HWND b = e.buttonEditor.window();
    ASSERT_TRUE(pick(b, "Measure"));
    command(b, IDOK);
    ASSERT_EQ(hx::shownMessageBoxes().size(), 1u);
    EXPECT_NE(hx::shownMessageBoxes()[0].text.find("Measure"), std::string::npos);
    EXPECT_EQ(e.buttonEditor.window(), b) << "No keeps the editor open";
    hx::setMessageBoxResponder([](const hx::ShownMessageBox&) { return IDYES; });
    command(b, IDOK);
    hx::pumpPending();
    EXPECT_EQ(e.toolbar.buttons.size(), 2u);
}

// ---- The toolbar editor -------------------------------------------------------------

// A session: a new toolbar gets a text and an icon button, the first save
// asks for a name and records VtToolbarSelect with the quoted path, the
// second writes without asking; the file opened again gives the same
// buttons; the recorded statements replay headless to the same toolbar.
TEST_F(ToolbarEditorTest, ANewToolbarIsBuiltSavedOnceWithANameAndReopenedTheSame)
{
    const fs::path saved = dir / "lab \"a\" tools.vtt";
    const fs::path icon = dir / "icon.bmp";
    writeBytes(icon, bitmapFile(40, 24, 0, 0, 255));
    int saveDialogs = 0;
    hx::setFileDialogResponder([&](const hx::ShownFileDialog& shown) {
        if (shown.save) {
            ++saveDialogs;
            EXPECT_EQ(shown.defaultExtension, "vtt");
            EXPECT_EQ(shown.filter.at(1), "*.vtt");
            return std::vector<std::string> {saved.string()};
        }
        return std::vector<std::string> {icon.string()};
    });
    CDlgEditToolbar& e = openEditor();
    ASSERT_NE(e.preview(), nullptr);
    EXPECT_TRUE(IsWindowVisible(e.preview()));
    EXPECT_FALSE(enabled(e.window(), IDC_TBED_EDIT));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(e.window(), IDC_TBED_CONTEXT))) << "the context section is not shown";
    SetDlgItemText(e.window(), IDC_TBED_TITLE, "Lab");
    char caption[32] = {};
    GetWindowText(e.preview(), caption, sizeof caption);
    EXPECT_STREQ(caption, "Lab") << "the preview carries the title";

    addButton(e, [](HWND b) { ASSERT_TRUE(pick(b, "VTTB_Count_Cells")); });
    setShortForm(false);
    command(e.window(), IDC_TBED_ADD);
    HWND b = e.buttonEditor.window();
    ASSERT_EQ(e.buttonEditor.form, CDlgEditButton::Form::Full);
    ASSERT_TRUE(pick(b, "Measure"));
    command(b, IDC_BTNED_ICON, STN_DBLCLK);
    EXPECT_TRUE(e.buttonEditor.useIcon);
    command(b, IDOK);
    hx::pumpPending();
    ASSERT_EQ(e.toolbar.buttons.size(), 2u);
    CheckDlgButton(e.window(), IDC_TBED_SHOW_AT_START, BST_CHECKED);

    const CKsToolbarBtnDef& text = *e.toolbar.buttons[0];
    EXPECT_EQ(text.label, "Count Cells");
    EXPECT_EQ(text.functionName, "VTTB_Count_Cells");
    EXPECT_EQ(text.description, "Counts the cells of the image");
    EXPECT_EQ(text.imageTypeMask, 3);
    EXPECT_EQ(std::string(text.functionCode.begin(), text.functionCode.end()),
        "sub <SubName>\r\n' Counts the cells of the image\r\n' Flags=0x3\r\n VtBlbCount()\r\nEnd Sub\r\n");
    EXPECT_TRUE(text.bitmap.empty());
    EXPECT_GT(text.height, 20);
    const CKsToolbarBtnDef& picture = *e.toolbar.buttons[1];
    EXPECT_EQ(picture.bitmap, readBytes(icon));
    EXPECT_EQ(picture.initialWidth, 40);
    EXPECT_EQ(picture.width, text.width) << "widened to the widest button as it was added";
    EXPECT_EQ(picture.height, 24);
    EXPECT_EQ(picture.label, "Measure");
    EXPECT_TRUE(e.toolbar.modified);

    // The first save asks for a name; the second does not.
    command(e.window(), IDC_TBED_SAVE);
    EXPECT_EQ(saveDialogs, 1);
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(e.path, saved.string());
    EXPECT_FALSE(e.toolbar.modified);
    const std::string statement = recordedSelect(saved);
    EXPECT_NE(statement.find("\"\"a\"\""), std::string::npos) << "the quote in the name is doubled: " << statement;
    EXPECT_EQ(RecordedText(), "\tret = " + statement + "\n");
    fs::remove(saved);
    command(e.window(), IDC_TBED_SAVE);
    EXPECT_EQ(saveDialogs, 1) << "saving again writes without asking";
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(RecordedText(), "\tret = " + statement + "\n\tret = " + statement + "\n");

    // Opened again in a new editor: the same toolbar.
    WorkflowToolbarDef expected;
    ASSERT_EQ(expected.LoadWorkflowToolbar(nullptr, saved.string().c_str()), 1);
    const std::vector<uint8_t> bytes = readBytes(saved);
    command(e.window(), IDOK);
    hx::pumpPending();
    EXPECT_EQ(e.window(), nullptr);
    EXPECT_EQ(programSettings().currentToolbar, saved.string());
    EXPECT_EQ(programSettings().loadToolbarOnStartup, 1);
    CDlgEditToolbar& again = openEditor(saved.string());
    EXPECT_EQ(again.toolbar.toBytes(), bytes);
    char title[32] = {};
    GetDlgItemText(again.window(), IDC_TBED_TITLE, title, sizeof title);
    EXPECT_STREQ(title, "Lab");
    EXPECT_EQ(IsDlgButtonChecked(again.window(), IDC_TBED_SHOW_AT_START), BST_CHECKED);
    EXPECT_NE(again.previewButton(1), nullptr);
    EXPECT_FALSE(again.toolbar.modified);

    // The recorded session, replayed headless, selects the same file.
    const std::string recorded = RecordedText();
    const batch_run::Outcome o = batch_run::runMacro("ReplayEditor",
        "Sub ReplayEditor()\r\n Dim ret As Long, s As String * 256\r\n" + recorded
            + " Show \"get\", VtToolbarGetStr(1, s)\r\n Print \"[\" & Left$(s, InStr(s, Chr$(0)) - 1) & \"]\"\r\n"
              "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "get 0\n[" + saved.string() + "]\n") << o.err << "\n" << recorded;
}

// A click on a preview button selects it and enables Edit and Delete;
// Delete and Add clear the selection.  Editing an icon button without
// choosing its icon again makes it a text button.
TEST_F(ToolbarEditorTest, APreviewClickSelectsAButtonForEditingAndDeleting)
{
    const fs::path file = dir / "two.vtt";
    {
        WorkflowToolbarDef t;
        for (const char* name : {"Measure", "VTTB_Count_Cells", "Loose_One"}) {
            auto d = std::make_unique<CKsToolbarBtnDef>();
            d->label = name;
            const std::string code = std::string("Sub ") + name + "()\r\n VtBlbCount()\r\nEnd Sub\r\n";
            d->SetFunctionFromText(code.data(), code.size(), name);
            d->width = 70;
            d->height = 30;
            t.AddButton(std::move(d));
        }
        t.buttons[0]->bitmap = bitmapFile(20, 20, 0, 255, 0);
        ASSERT_EQ(t.SaveWorkflowToolbar(nullptr, file.string().c_str()), 1);
    }
    CDlgEditToolbar& e = openEditor(file.string());
    ASSERT_EQ(e.toolbar.buttons.size(), 3u);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(e.previewButton(i), nullptr) << i;
    hx::click(e.previewButton(1), 5, 5);
    hx::pumpPending();
    EXPECT_EQ(e.selected, 1);
    EXPECT_TRUE(enabled(e.window(), IDC_TBED_EDIT));
    EXPECT_TRUE(enabled(e.window(), IDC_TBED_DELETE));
    command(e.window(), IDC_TBED_DELETE);
    EXPECT_EQ(e.selected, -1);
    EXPECT_FALSE(enabled(e.window(), IDC_TBED_EDIT));
    ASSERT_EQ(e.toolbar.buttons.size(), 2u);
    EXPECT_EQ(e.toolbar.buttons[1]->label, "Loose_One");
    EXPECT_TRUE(e.toolbar.modified);

    // Edit the icon button: the editor shows its label; OK without an icon.
    hx::click(e.previewButton(0), 2, 2);
    hx::pumpPending();
    ASSERT_EQ(e.selected, 0);
    command(e.window(), IDC_TBED_EDIT);
    HWND b = e.buttonEditor.window();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(e.buttonEditor.editedButton, e.toolbar.buttons[0].get());
    EXPECT_EQ(e.buttonEditor.label, "Measure");
    {
        // The button's function stands selected in the tree.
        HWND tree = GetDlgItem(b, IDC_BTNED_TREE);
        HTREEITEM sel = TreeView_GetSelection(tree);
        ASSERT_NE(sel, nullptr);
        EXPECT_EQ(treeRow(tree, sel, "").text, e.buttonEditor.functionName);
    }
    EXPECT_TRUE(enabled(b, IDOK));
    command(b, IDOK);
    EXPECT_TRUE(hx::shownMessageBoxes().empty()) << "its own function is no second use";
    hx::pumpPending();
    ASSERT_EQ(e.toolbar.buttons.size(), 2u);
    EXPECT_TRUE(e.toolbar.buttons[0]->bitmap.empty()) << "a text button now";
    EXPECT_EQ(e.selected, -1);
    EXPECT_FALSE(enabled(e.window(), IDC_TBED_DELETE));
}

// A damaged toolbar file opened in the editor is reported with its name
// and leaves the toolbar the editor had, its path and the recording.
TEST_F(ToolbarEditorTest, ADamagedFileLeavesThePreviousToolbarInTheEditor)
{
    const fs::path good = dir / "good.vtt";
    const fs::path damaged = dir / "damaged.vtt";
    {
        WorkflowToolbarDef t;
        auto d = std::make_unique<CKsToolbarBtnDef>();
        d->label = "Keep";
        d->width = 60;
        d->height = 30;
        t.AddButton(std::move(d));
        t.title = "Good";
        ASSERT_EQ(t.SaveWorkflowToolbar(nullptr, good.string().c_str()), 1);
        std::vector<uint8_t> bytes = t.toBytes();
        bytes.resize(bytes.size() - 9); // cut inside the button record
        writeBytes(damaged, bytes);
    }
    CDlgEditToolbar& e = openEditor(good.string());
    ASSERT_EQ(e.toolbar.buttons.size(), 1u);
    ResetStatementBuffer();
    hx::setFileDialogResponder([&](const hx::ShownFileDialog&) { return std::vector<std::string> {damaged.string()}; });
    command(e.window(), IDC_TBED_OPEN);
    ASSERT_EQ(hx::shownMessageBoxes().size(), 1u);
    EXPECT_NE(hx::shownMessageBoxes()[0].text.find(damaged.string()), std::string::npos)
        << hx::shownMessageBoxes()[0].text;
    ASSERT_EQ(e.toolbar.buttons.size(), 1u);
    EXPECT_EQ(e.toolbar.buttons[0]->label, "Keep");
    EXPECT_EQ(e.toolbar.title, "Good");
    EXPECT_EQ(e.path, good.string());
    EXPECT_NE(e.previewButton(0), nullptr);
    EXPECT_EQ(RecordedText(), "") << "a failed open records nothing";

    // A file that opens records its selection.
    hx::setFileDialogResponder([&](const hx::ShownFileDialog&) { return std::vector<std::string> {good.string()}; });
    command(e.window(), IDC_TBED_OPEN);
    EXPECT_EQ(RecordedText(), "\tret = " + recordedSelect(good) + "\n");
}

// Unsaved changes ask through the warning dialog before New, Open, OK and
// Cancel: Cancel (or closing the question) keeps the toolbar, Discard goes on without saving, Save
// saves under a name first.
TEST_F(ToolbarEditorTest, UnsavedChangesAskBeforeTheyAreLost)
{
    const fs::path named = dir / "kept.vtt";
    struct Case {
        const char* what;
        int button; // of the warning dialog; 0: its window is closed
        size_t buttonsAfter;
        bool savedFile;
    };
    const Case cases[] = {
        {"cancel", IDCANCEL, 1, false},
        {"close", 0, 1, false},
        {"discard", IDC_TBWARN_DISCARD, 0, false},
        {"save", IDC_TBWARN_SAVE, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(named);
        hx::clearShownDialogs();
        hx::setFileDialogResponder(
            [&](const hx::ShownFileDialog&) { return std::vector<std::string> {named.string()}; });
        CDlgEditToolbar& e = openEditor();
        addButton(e, [](HWND b) { ASSERT_TRUE(pick(b, "Measure")); });
        ASSERT_TRUE(e.toolbar.modified);
        hx::setDialogResponder([&](HWND dialog) {
            EXPECT_NE(GetDlgItem(dialog, IDC_TBWARN_ICON), nullptr);
            if (c.button)
                command(dialog, c.button);
            else
                SendMessage(dialog, WM_CLOSE, 0, 0);
            EXPECT_FALSE(IsWindowVisible(dialog)) << "the answer ends the question at once";
        });
        command(e.window(), IDC_TBED_NEW);
        hx::setDialogResponder(nullptr);
        ASSERT_EQ(hx::shownDialogs().size(), 1u);
        EXPECT_EQ(hx::shownDialogs()[0], "Workflow Toolbar Changed");
        EXPECT_EQ(e.toolbar.buttons.size(), c.buttonsAfter);
        EXPECT_EQ(fs::exists(named), c.savedFile);
        if (c.savedFile) {
            WorkflowToolbarDef back;
            ASSERT_EQ(back.LoadWorkflowToolbar(nullptr, named.string().c_str()), 1);
            EXPECT_EQ(back.buttons.size(), 1u);
        }
        // A toolbar with nothing changed closes without a question.
        if (!e.toolbar.modified) {
            command(e.window(), IDCANCEL);
            EXPECT_EQ(e.window(), nullptr);
            EXPECT_EQ(hx::shownDialogs().size(), 1u);
        }
    }
}

// Both editors are tool windows of their own: activated, each is the window
// whose keys the program's message loop hands on; its close box cancels it
// (the button editor's gives the toolbar editor back, nothing added).
TEST_F(ToolbarEditorTest, EitherEditorTakesTheKeysWhenActiveAndItsCloseBoxCancelsIt)
{
    CDlgEditToolbar& e = openEditor();
    SetFrontToolWindow(nullptr);
    SendMessage(e.window(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(GetFrontToolWindow(), e.window());
    command(e.window(), IDC_TBED_ADD);
    HWND b = e.buttonEditor.window();
    ASSERT_NE(b, nullptr);
    SendMessage(b, WM_ACTIVATE, WA_CLICKACTIVE, 0);
    EXPECT_EQ(GetFrontToolWindow(), b);
    SendMessage(b, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(GetFrontToolWindow(), b) << "leaving a window does not give the keys away";
    SendMessage(b, WM_CLOSE, 0, 0);
    hx::pumpPending();
    EXPECT_EQ(e.buttonEditor.window(), nullptr);
    EXPECT_TRUE(e.toolbar.buttons.empty());
    EXPECT_TRUE(IsWindowEnabled(e.window()));
    SendMessage(e.window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(e.window(), nullptr);
    EXPECT_TRUE(hx::shownDialogs().empty()) << "an unchanged toolbar closes without a question";
    SetFrontToolWindow(nullptr);
}

// Each editor opens where the user left it, in its own size: the size a
// user gave it is not brought back, since the form lays out its controls.
TEST_F(ToolbarEditorTest, EitherEditorOpensWhereItWasLeftInItsOwnSize)
{
    openEditor();
    // The toolbar editor is opened anew by the case itself; the button
    // editor from the toolbar editor.
    const struct {
        const char* name;
        std::function<HWND()> open;
        std::function<void()> reopen;
    } kEditors[] = {
        {"toolbar editor", [this]() { return editor->window(); }, [this]() { openEditor(); }},
        {"button editor",
            [this]() {
                command(editor->window(), IDC_TBED_ADD);
                return editor->buttonEditor.window();
            },
            [] {}},
    };
    for (const auto& c : kEditors) {
        HWND w = c.open();
        ASSERT_NE(w, nullptr) << c.name;
        RECT first {};
        GetWindowRect(w, &first);
        const int width = first.right - first.left, height = first.bottom - first.top;
        MoveWindow(w, first.left + 37, first.top + 23, width + 40, height + 30, TRUE);
        command(w, IDCANCEL);
        hx::pumpPending();
        c.reopen();
        w = c.open();
        ASSERT_NE(w, nullptr) << c.name;
        RECT again {};
        GetWindowRect(w, &again);
        EXPECT_EQ(again.left, first.left + 37) << c.name;
        EXPECT_EQ(again.top, first.top + 23) << c.name;
        EXPECT_EQ(again.right - again.left, width) << c.name;
        EXPECT_EQ(again.bottom - again.top, height) << c.name;
        // Left where it first stood, for the tests after this one.
        MoveWindow(w, first.left, first.top, width, height, TRUE);
        command(w, IDCANCEL);
        hx::pumpPending();
        c.reopen();
    }
}

// OK after discarding a changed toolbar that was never saved under a new
// name keeps the current toolbar file it had.
TEST_F(ToolbarEditorTest, OkWithDiscardKeepsThePreviousCurrentToolbar)
{
    const fs::path file = dir / "current.vtt";
    {
        WorkflowToolbarDef t;
        ASSERT_EQ(t.SaveWorkflowToolbar(nullptr, file.string().c_str()), 1);
    }
    programSettings().currentToolbar = file.string();
    CDlgEditToolbar& e = openEditor(file.string());
    addButton(e, [](HWND b) { ASSERT_TRUE(pick(b, "Measure")); });
    hx::setDialogResponder([](HWND dialog) { command(dialog, IDC_TBWARN_DISCARD); });
    command(e.window(), IDOK);
    EXPECT_EQ(e.window(), nullptr);
    EXPECT_EQ(programSettings().currentToolbar, file.string());
    WorkflowToolbarDef back;
    ASSERT_EQ(back.LoadWorkflowToolbar(nullptr, file.string().c_str()), 1);
    EXPECT_TRUE(back.buttons.empty()) << "the file stays as it was";
}

// The main frame's commands: 665 opens the editor on the current toolbar;
// 664 without a current toolbar offers a new one (No opens nothing).
TEST_F(ToolbarEditorTest, TheFrameCommandsOpenTheEditor)
{
    const fs::path file = dir / "frame.vtt";
    {
        WorkflowToolbarDef t;
        t.title = "Framed";
        ASSERT_EQ(t.SaveWorkflowToolbar(nullptr, file.string().c_str()), 1);
    }
    programSettings().currentToolbar.clear();
    hx::setMessageBoxResponder([](const hx::ShownMessageBox&) { return IDNO; });
    hx::chooseMenuItem(frame, 664);
    hx::pumpPending();
    ASSERT_EQ(hx::shownMessageBoxes().size(), 1u);
    EXPECT_NE(hx::shownMessageBoxes()[0].text.find("new one"), std::string::npos);
    EXPECT_EQ(MainToolbarEditor().window(), nullptr);
    hx::setMessageBoxResponder([](const hx::ShownMessageBox&) { return IDYES; });
    hx::chooseMenuItem(frame, 664);
    hx::pumpPending();
    ASSERT_NE(MainToolbarEditor().window(), nullptr);
    EXPECT_TRUE(MainToolbarEditor().toolbar.buttons.empty());
    command(MainToolbarEditor().window(), IDCANCEL);
    ASSERT_EQ(MainToolbarEditor().window(), nullptr);

    programSettings().currentToolbar = file.string();
    hx::chooseMenuItem(frame, 665);
    hx::pumpPending();
    ASSERT_NE(MainToolbarEditor().window(), nullptr);
    EXPECT_EQ(MainToolbarEditor().path, file.string());
    EXPECT_EQ(MainToolbarEditor().toolbar.title, "Framed");
    command(MainToolbarEditor().window(), IDCANCEL);
}

} // namespace tbeditors
