// List and combo box helpers, print dither choices, palette and charset.
#include "fake_main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// Runs the list and combo box helpers against controls in a fake main window, then checks a
// palette, the charset and the background colour. ComboTest makes a new combo box for each test
// and reads its entries, selection and heights back through window calls, so the tests see what
// the control holds and not just what a helper returned. The ids matter because the calls that
// list files find their control by dialog and id. The background test registers a window class of
// its own, whose procedure answers with a brush kept in a global.
constexpr int kComboId = 101;
constexpr int kListId = 102;

class ComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dialog = vttest::createFakeMainWindow();
        m_combo = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 150, 24, m_dialog,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kComboId)), nullptr, nullptr);
        ASSERT_NE(m_combo, nullptr);
    }
    // Destroying the dialog destroys its child combo box too, so m_combo needs no call of its own.
    void TearDown() override { DestroyWindow(m_dialog); }

    std::vector<std::string> items()
    {
        std::vector<std::string> out;
        const int n = static_cast<int>(SendMessage(m_combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            // CB_GETLBTEXT is not told the buffer size, so entries read here must stay shorter
            // than 64 characters.
            char text[64] = {};
            SendMessage(m_combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.emplace_back(text);
        }
        return out;
    }
    int selection() { return static_cast<int>(SendMessage(m_combo, CB_GETCURSEL, 0, 0)); }
    // The combo box's field, as its window rectangle gives it.
    int height()
    {
        RECT r {};
        GetWindowRect(m_combo, &r);
        return r.bottom - r.top;
    }
    // Its height with the list dropped: the field and the list that the
    // height given to it makes room for.
    int droppedHeight()
    {
        RECT r {};
        SendMessage(m_combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
        return r.bottom - r.top;
    }
    int fontHeight()
    {
        // This value stands if there is no DC or no usable metrics. Otherwise the external leading
        // is added, which makes the result the distance from one text line to the next.
        int h = VT_DEFAULT_FONT_HEIGHT;
        HDC dc = GetDC(m_combo);
        TEXTMETRIC tm {};
        if (dc && GetTextMetrics(dc, &tm) && tm.tmHeight > 0)
            h = tm.tmHeight + tm.tmExternalLeading;
        if (dc)
            ReleaseDC(m_combo, dc);
        return h;
    }

    HWND m_dialog = nullptr;
    HWND m_combo = nullptr;
};

TEST_F(ComboTest, DitherRulingsAt300Dpi)
{
    DtrGetOptions(m_combo, 1, 2, 300);
    EXPECT_EQ(items(), (std::vector<std::string> {" 75 lpi", " 50 lpi", " 37 lpi", " 27 lpi"}));
    EXPECT_EQ(selection(), 2);
    // The box is not emptied between the calls, so the exact comparison also shows that
    // DtrGetOptions removes the entries of the call before.
    DtrGetOptions(m_combo, 0, 0, 300);
    EXPECT_EQ(items(), (std::vector<std::string> {" 70 lpi", " 53 lpi", " 35 lpi", " 26 lpi"}));
    DtrGetOptions(m_combo, 5, 1, 300);
    EXPECT_EQ(items(), (std::vector<std::string> {" 4 weights", "12 weights", "Fuzzy", "Random"}));
    EXPECT_EQ(selection(), 1);
    // The value 6 has no options: the old entries go, nothing replaces them, and no entry is
    // selected.
    DtrGetOptions(m_combo, 6, 0, 300);
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(selection(), CB_ERR);
}

TEST_F(ComboTest, DitherStyles)
{
    DtrGetStyles(m_combo, 3);
    const std::vector<std::string> styles = items();
    // Stops the test on a wrong count, because front() and back() must not be called on an empty
    // vector.
    ASSERT_EQ(styles.size(), 7u);
    EXPECT_EQ(styles.front(), "Angle Dot Screen");
    EXPECT_EQ(styles.back(), "Threshold");
    EXPECT_EQ(selection(), 3);
}

TEST_F(ComboTest, DropDownFitsAtMostTwentyItems)
{
    for (int i = 0; i < 50; ++i)
        SendMessage(m_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(i).c_str()));
    const int before = height();
    // A row of the dropped list: a line of the box's font, or the list's
    // own row when that is taller (so that every entry has its row).
    const int item = std::max(fontHeight(), static_cast<int>(SendMessage(m_combo, CB_GETITEMHEIGHT, 0, 0)));
    EXPECT_NE(AdjustComboBoxSize(m_combo), 0);
    // Just 20 of the 50 entries count. With rows of 16 pixels the dropped box is 20 x 16 + 1 = 321
    // pixels taller than the field.
    EXPECT_EQ(droppedHeight(), before + 20 * item + 1);
    EXPECT_EQ(height(), before); // the field keeps its height

    // A given item height that is not smaller than the font's adds count - 1 pixels.
    SendMessage(m_combo, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < 3; ++i)
        SendMessage(m_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
    const int before3 = height();
    EXPECT_NE(AdjustComboBoxExSize(m_combo, item + 10), 0);
    // With item + 10 = 26 the three rows take 78 pixels, and the border pixel and the count - 1 =
    // 2 extra pixels bring the sum to 81.
    EXPECT_EQ(droppedHeight(), before3 + 3 * (item + 10) + 1 + 2);
}

TEST_F(ComboTest, FillWithFilesOfAFolderWithoutTrailingSeparator)
{
    const std::filesystem::path folder = std::filesystem::path(vttest::testRoot()) / "menus";
    // A folder whose name fits the pattern: it must not be listed, so the count below stays at 2.
    std::filesystem::create_directories(folder / "sub.mnu");
    for (const char* name : {"alpha.mnu", "beta.mnu", "gamma.txt"})
        std::ofstream(folder / name) << "x";
    // The name to select is given with its extension, although the entries are shown without it.
    EXPECT_EQ(FillComboWithFiles(m_dialog, kComboId, folder.string().c_str(), "*.mnu", "beta.mnu", TRUE), 2);
    std::vector<std::string> names = items();
    // Sorted so that the comparison does not depend on the order in which the files were listed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> {"alpha", "beta"}));
    char selected[32] = {};
    SendMessage(m_combo, CB_GETLBTEXT, static_cast<WPARAM>(selection()), reinterpret_cast<LPARAM>(selected));
    EXPECT_STREQ(selected, "beta");

    EXPECT_EQ(FillComboWithFiles(m_dialog, kComboId, folder.string().c_str(), "*.mnu", "missing.mnu", FALSE), 2);
    EXPECT_EQ(selection(), CB_ERR) << "a missing name selects nothing";
    EXPECT_EQ(FillComboWithFiles(m_dialog, kComboId, folder.string().c_str(), "*.none", nullptr, FALSE), 0);
    // No control has the id 999, so the call has nothing to fill and returns 0 even though files
    // match.
    EXPECT_EQ(FillComboWithFiles(m_dialog, 999, folder.string().c_str(), "*.mnu", nullptr, FALSE), 0);
}

TEST(DirList, ListsMatchingEntriesByAttribute)
{
    HWND dialog = vttest::createFakeMainWindow();
    HWND list = CreateWindowEx(0, "LISTBOX", "", WS_CHILD, 0, 0, 100, 100, dialog,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    const std::filesystem::path folder = std::filesystem::path(vttest::testRoot()) / "dirlist";
    std::filesystem::create_directories(folder / "subdir");
    std::ofstream(folder / "one.dat") << "1";
    const std::string pattern = (folder / "*").string();
    EXPECT_EQ(KsDlgDirList(dialog, pattern.c_str(), kListId, 0, 0), 1);
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 1) << "plain files only";
    // The list is filled again without being reset here, so the missing one.dat below also shows
    // that old entries are dropped.
    EXPECT_EQ(KsDlgDirList(dialog, pattern.c_str(), kListId, 0, 0x8000 | 0x10), 1);
    std::set<std::string> names;
    for (int i = 0; i < static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)); ++i) {
        char text[64] = {};
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        names.insert(text);
    }
    // The folder appears under its plain name, without the square brackets that DlgDirList of
    // Windows puts around folders.
    EXPECT_TRUE(names.count("subdir"));
    EXPECT_FALSE(names.count("one.dat")) << "exclusive leaves out normal files";
    EXPECT_EQ(KsDlgDirList(dialog, (folder / "*.none").string().c_str(), kListId, 0, 0), 0);
    DestroyWindow(dialog);
}

TEST(Palette, TwoHundredThirtySixDistinctColours)
{
    HPALETTE palette = CreateOptimizedPalette();
    ASSERT_NE(palette, nullptr);
    // There is room for more than 236 colours, so the count returned is the palette's own and not
    // the limit of the buffer. The vector is then cut to that count, or the unused zeros would
    // enter the set as black.
    std::vector<COLORREF> colors(300);
    ASSERT_EQ(VtGetPaletteColors(palette, colors.data(), 300), 236);
    colors.resize(236);
    EXPECT_EQ(std::set<COLORREF>(colors.begin(), colors.end()).size(), 236u);
    EXPECT_EQ(colors[0], RGB(8, 8, 8));
    EXPECT_EQ(colors[26], RGB(240, 240, 240));
    for (COLORREF covered : {RGB(0, 0, 0), RGB(255, 255, 255), RGB(170, 219, 255), RGB(128, 146, 0)})
        EXPECT_EQ(std::count(colors.begin(), colors.end(), covered), 0);
    EXPECT_EQ(std::count(colors.begin(), colors.end(), RGB(43, 36, 85)), 1);
    EXPECT_NE(VtDeletePalette(palette), 0);
    // Once deleted, the palette must report no colours through its old handle.
    EXPECT_EQ(VtGetPaletteColors(palette, nullptr, 0), 0);
}

TEST(Charset, FollowsLanguageAndCodePage)
{
    const int charset = GetSystemCharset();
    // The result depends on the language settings of the machine, so the test can only require one
    // of these charset numbers.
    const std::set<int> known {0, 128, 129, 130, 134, 136, 161, 162, 163, 177, 178, 186, 204, 222, 238};
    EXPECT_TRUE(known.count(charset)) << charset;
    EXPECT_TRUE(GetSizeIconId() == 32646 || GetSizeIconId() == 32640);
}

} // namespace

namespace {

// Read anew at each WM_CTLCOLORSTATIC, so a test changes the window's answer by assigning it; null
// stands for a window that offers no brush.
HBRUSH g_staticBrush = nullptr;

LRESULT CALLBACK tintedDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CTLCOLORSTATIC)
        return reinterpret_cast<LRESULT>(g_staticBrush);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

TEST(Background, ColourIsThatOfTheBrushTheWindowAnswers)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = tintedDialogProc;
    wc.lpszClassName = "VtTintedDialog";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND window
        = CreateWindowEx(0, "VtTintedDialog", "tinted", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    g_staticBrush = CreateSolidBrush(RGB(12, 34, 56));
    EXPECT_EQ(GetBkgndBrush(window), g_staticBrush);
    EXPECT_EQ(GetBkgndColor(window), RGB(12, 34, 56));
    // The colour is taken from the brush itself, so the brush has to live until both checks are
    // done.
    DeleteObject(g_staticBrush);

    // No brush: the dialog face colour.
    g_staticBrush = nullptr;
    EXPECT_EQ(GetBkgndColor(window), static_cast<COLORREF>(GetSysColor(COLOR_BTNFACE)));
    DestroyWindow(window);
}
