// The profile window in the program (offscreen): what opening, moving,
// sizing, maximising, activating and closing it record, its caption, the
// statistics panel by display mode, the menu's marks and greyed items, and
// the statements its menu commands and buttons record.
#include "prof_program.h"

#include "corimg.h"
#include "kspfx/host.h"
#include "vtutil/files.h"
#include "vtsys/harness.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <cmath>
#include <filesystem>
#include <numeric>
#include <sstream>

namespace proftest::window {
namespace {

// Numbers of the commands the tests send the way a macro would. Three more stand as bare numbers
// below: after 18060 the window is iconic, after 18090 it is neither zoomed nor iconic, and 18170
// hands over a path of points.
constexpr UINT kCreate = 18000, kLineMove = 18020, kMaximize = 18050, kMove = 18070, kSelect = 18110, kSetAttr = 18120,
               kSize = 18140, kGet = 18160, kDestroy = 18010;
// profileWindows() finds the tool's windows by this text alone, comparing bytes, so it has to
// match the start of the caption exactly, down to the encoding and the blank after the dash.
constexpr const char* kCaptionPrefix = "ラインプロファイル - ";

// Each test opens an image, starts the tool through its menu entry, drives the resulting window
// with messages or commands, and then compares the recorded statements, the controls and the
// values queried back. Messages go through SendMessage, which returns after the window has handled
// them, so a result can be read on the next line.
class ProfileWindowTest : public ProfileProgram {
protected:
    // An image of the tests' formula (grey) or of three such planes
    // (colour) in a window of its own.
    HWND openImage(int type = IMC_GRAY, int w = kWidth, int h = kHeight)
    {
        const CORIMG image = CorImgCreateEx(w, h, 1, type, 0);
        EXPECT_GE(image, 0);
        const int channels = type == IMC_RGB ? 3 : 1;
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        // A failed open leaves the area null; the loop condition then skips the writes, since the
        // expectation above notes a failure without ending the function.
        for (int y = 0; area && y < h; ++y) {
            auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
            // The remainder by 251 keeps each value within a byte. At x = 5, y = 7 the grey value
            // is 35 + 91 + 35 % 17 = 127; in a colour image channels 1 and 2 of that pixel add 29
            // and 58, giving 156 and 185.
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < channels; ++c)
                    row[x * channels + c] = static_cast<uint8_t>((7 * x + 13 * y + 29 * c + (x * y) % 17) % 251);
        }
        if (area)
            CorImgCloseArea(area);
        images.push_back(image);
        return OpenImageWindow(nullptr, image, nullptr, 0);
    }

    int menu() const
    {
        const auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
        // -100 stands for an entry that was not found. The tests expect 0 or 1, so it fails
        // whichever of them is asked for.
        return entry ? entry(nullptr, frame, 0, 0, 0, 0, nullptr) : -100;
    }

    // The profile windows open now.
    static std::vector<HWND> profileWindows()
    {
        std::vector<HWND> found;
        // The lambda captures nothing, as it must to serve as a plain callback, so the list
        // travels through the LPARAM. Returning TRUE keeps the enumeration going to the last
        // top-level window.
        EnumWindows(
            [](HWND window, LPARAM list) -> BOOL {
                char text[512] = {};
                GetWindowText(window, text, sizeof text);
                // Searching backwards from position 0 can match at the very start and nowhere
                // else, which makes this a test for the prefix.
                if (std::string(text).rfind(kCaptionPrefix, 0) == 0 && IsWindow(window))
                    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }

    // Opens the profile of a new image through the menu item: its window.
    HWND openProfile(int type = IMC_GRAY, int w = kWidth, int h = kHeight)
    {
        // The image window is kept in the fixture because the caption test needs it. A second call
        // overwrites it, so it names the image opened last.
        view = openImage(type, w, h);
        EXPECT_NE(view, nullptr);
        // The list is taken before the menu entry runs, and the new window is the one missing from
        // it. This is how a test with several profiles open still gets the right handle.
        const std::vector<HWND> before = profileWindows();
        EXPECT_EQ(menu(), 1);
        for (HWND window : profileWindows())
            if (std::find(before.begin(), before.end(), window) == before.end())
                return window;
        ADD_FAILURE() << "no profile window opened";
        return nullptr;
    }

    static std::string text(HWND dialog, int id)
    {
        // The zeroed buffer makes a control that gives no text read as an empty string.
        char buffer[256] = {};
        GetDlgItemText(dialog, id, buffer, sizeof buffer);
        return buffer;
    }

    // A control that does not exist, or whose window is itself hidden, also counts as not visible.
    static bool visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }

    // The menu as it opens.
    static UINT itemState(HWND dialog, UINT id)
    {
        HMENU bar = GetMenu(dialog);
        // The window gets its chance to set marks and grey items when a menu opens, so the message
        // has to come before the state is read. The menu is not really opened.
        SendMessage(dialog, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
        return GetMenuState(bar, id, MF_BYCOMMAND);
    }

    // BN_CLICKED is 0, the same high word a menu choice carries, so one helper serves both the
    // buttons and the menu items.
    static void click(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

    int16_t current() const
    {
        // 99 is neither a slot these tests reach nor the -1 that means no profile, so a query that
        // leaves the buffer alone cannot pass for an answer.
        int16_t slot = 99;
        EXPECT_EQ(command(kGet, {109, 0}, &slot, 2), 0);
        return slot;
    }

    std::vector<double> values() const
    {
        // The buffer holds n samples for each of c curves, one curve after the other: with 36
        // samples and 3 curves that is 108 floats, the second curve at 36 to 71. A count of zero
        // or below gives an empty list and no value query.
        int16_t n = 0, c = 0;
        EXPECT_EQ(command(kGet, {100, 0}, &n, 2), 0);
        EXPECT_EQ(command(kGet, {114, 0}, &c, 2), 0);
        std::vector<float> v(static_cast<size_t>(std::max(0, n * c)));
        if (!v.empty()) {
            EXPECT_EQ(command(kGet, {104, n * c}, v.data(), static_cast<LONG>(v.size() * 4)), 0);
        }
        return {v.begin(), v.end()};
    }
};

TEST_F(ProfileWindowTest, OpeningShowsTheWindowUnderItsCaptionAndRecordsOnlyTheCreation)
{
    // Clearing the buffer before the image is opened brings everything up to the finished window
    // under test. The creation is counted, not compared with the whole text, so other statements
    // of that stretch do no harm.
    ResetStatementBuffer();
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(IsWindowVisible(dialog));
    char caption[512] = {};
    GetWindowText(dialog, caption, sizeof caption);
    EXPECT_EQ(caption, kCaptionPrefix + pfx::WindowTitle(frame, view));
    const std::string recorded = RecordedText();
    EXPECT_EQ(batch_run::occurrences(recorded, "VtProfCreate()"), 1u) << recorded;
    EXPECT_EQ(recorded.find("VtProfMove"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("VtProfSize"), std::string::npos) << recorded;
    // The line geometry's button, the delete button off.
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1016), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1019)));
    // The window may not be made smaller than it opened.
    RECT opened {};
    GetWindowRect(dialog, &opened);
    // The limits start at zero, so a window that does not fill in its minimum size fails the two
    // comparisons below.
    MINMAXINFO limits {};
    SendMessage(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, opened.right - opened.left);
    EXPECT_EQ(limits.ptMinTrackSize.y, opened.bottom - opened.top);
}

TEST_F(ProfileWindowTest, UserMovesSizesAndSystemCommandsRecordTheirStatementsAndMacrosRecordNone)
{
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    ResetStatementBuffer();
    // The zeros for the size are ignored because of SWP_NOSIZE. The flag makes this a pure move,
    // for which one statement and no size statement is expected.
    SetWindowPos(dialog, nullptr, 120, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(recorded(), "VtProfMove(120, 90)\n") << RecordedText();

    ResetStatementBuffer();
    RECT outer {};
    GetWindowRect(dialog, &outer);
    const int width = outer.right - outer.left + 30, height = outer.bottom - outer.top + 20;
    SetWindowPos(dialog, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The recorded numbers are one above the outer size that was set: a window 300 wide is grown
    // to 330 and recorded as 331. The macro command further down takes the plain size, 400 giving
    // a window 400 wide.
    EXPECT_NE(RecordedText().find("VtProfSize(" + std::to_string(width + 1) + ", " + std::to_string(height + 1) + ")"),
        std::string::npos)
        << RecordedText();
    // The graph area grew with the client area.
    RECT area {};
    GetWindowRect(GetDlgItem(dialog, 101), &area);
    EXPECT_GT(area.right - area.left, 169);
    // The move after a size is the user's again.
    ResetStatementBuffer();
    SetWindowPos(dialog, nullptr, 130, 95, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(recorded(), "VtProfMove(130, 95)\n");
    // Keys pressed in the window go to the image window: the arrows move
    // the line.
    int32_t ends[4] = {};
    // The ends come back as x1, y1, x2, y2. The key shifts both by one column, so 10 and 30 become
    // 11 and 31, although the key message went to the profile window and not to the image.
    ASSERT_EQ(command(kLineMove, {10, 10, 30, 20}), 0);
    SendMessage(dialog, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessage(dialog, WM_KEYUP, VK_RIGHT, 0);
    EXPECT_EQ(command(kGet, {102, 0}, ends, 16), 0);
    EXPECT_EQ(ends[0], 11);
    EXPECT_EQ(ends[2], 31);

    ResetStatementBuffer();
    SendMessage(dialog, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(IsZoomed(dialog));
    EXPECT_EQ(recorded(), "VtProfMaximize()\n") << "the resize that follows is not recorded";
    ResetStatementBuffer();
    // The whole text is compared, so the order counts: the selection has to be recorded ahead of
    // the restore, while maximising and minimising are expected to record a single line each.
    SendMessage(dialog, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_EQ(recorded(), "VtProfSelect(0)\nVtProfRestore()\n");
    ResetStatementBuffer();
    SendMessage(dialog, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(recorded(), "VtProfMinimize()\n");
    // Brings the window back to normal for the macro part. What this restore records is not
    // checked; the reset that follows drops it.
    SendMessage(dialog, WM_SYSCOMMAND, SC_RESTORE, 0);

    // The macro commands act on the window and record nothing.
    ResetStatementBuffer();
    EXPECT_EQ(command(kMove, {33, 44}), 0);
    GetWindowRect(dialog, &outer);
    EXPECT_EQ(outer.left, 33);
    EXPECT_EQ(outer.top, 44);
    EXPECT_EQ(command(kSize, {400, 300}), 0);
    GetWindowRect(dialog, &outer);
    EXPECT_EQ(outer.right - outer.left, 400);
    EXPECT_EQ(outer.bottom - outer.top, 300);
    EXPECT_EQ(command(kSize, {0, 300}), -7) << "no window is 0 pixels wide";
    EXPECT_EQ(command(kMaximize, {}), 0);
    EXPECT_TRUE(IsZoomed(dialog));
    // The same command undoes both states: here the maximised one, and four lines on the minimised
    // one.
    EXPECT_EQ(command(18090, {}), 0);
    EXPECT_FALSE(IsZoomed(dialog));
    EXPECT_EQ(command(18060, {}), 0);
    EXPECT_TRUE(IsIconic(dialog));
    EXPECT_EQ(command(18090, {}), 0);
    EXPECT_EQ(command(kSelect, {0}), 0);
    // One check covers every command since the reset, the refused size included. A new macro
    // command to be tested for silence belongs above this line.
    EXPECT_EQ(recorded(), "") << RecordedText();
    // A user move after them is recorded again.
    SetWindowPos(dialog, nullptr, 70, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(recorded(), "VtProfMove(70, 60)\n");
}

TEST_F(ProfileWindowTest, AClickActivationSelectsTheProfileAndRecordsItAKeyboardOneDoesNot)
{
    const HWND first = openProfile();
    const HWND second = openProfile();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Slots are given out from 0, and the profile created last is the current one. The first
    // window is therefore slot 0, and activating it has something to change.
    ASSERT_EQ(current(), 1);
    ResetStatementBuffer();
    SendMessage(first, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(recorded(), "");
    EXPECT_EQ(current(), 1);
    SendMessage(first, WM_ACTIVATE, WA_CLICKACTIVE, 0);
    EXPECT_EQ(recorded(), "VtProfSelect(0)\n");
    EXPECT_EQ(current(), 0);
}

TEST_F(ProfileWindowTest, TheStatisticsPanelFollowsTheDisplayModeCommands)
{
    // The library's display mode is 2 by default: a new window opens in
    // range mode.
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(command(kLineMove, {5, 7, 40, 7}), 0);
    EXPECT_TRUE(visible(dialog, 104));
    EXPECT_TRUE(visible(dialog, 114));
    EXPECT_EQ(text(dialog, 103), "X1:");
    EXPECT_EQ(text(dialog, 111), "面積:");
    EXPECT_EQ(text(dialog, 113), "%:");

    // One click on a menu item with the state it should leave behind: the statement, which
    // controls show, and which of the two menu items is marked.
    struct Step {
        int command;
        const char* recorded;
        int mode; // 0 hidden, 1 statistics, 2 range
        bool statisticsMarked, rangeMarked;
    };
    // The steps build on each other, starting from range mode. A command turns its own mode off
    // when it is on and otherwise switches straight to it: 1311 goes 2 to 1, 1 to 0, 0 to 1, then
    // 1313 goes 1 to 2 and 2 to 0. Reordering the rows changes what they must expect.
    const Step steps[] = {
        {1311, "VtProfSetAttr(STATISTICS, 1)", 1, true, false},
        {1311, "VtProfSetAttr(STATISTICS, 0)", 0, false, false},
        {1311, "VtProfSetAttr(STATISTICS, 1)", 1, true, false},
        {1313, "VtProfSetAttr(STATISTICS, 2)", 2, false, true},
        {1313, "VtProfSetAttr(STATISTICS, 0)", 0, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.recorded));
        ResetStatementBuffer();
        click(dialog, s.command);
        EXPECT_EQ(recorded(), std::string(s.recorded) + "\n");
        // Controls 103 to 112 serve both modes with different labels, so they hide in mode 0
        // alone. 113 and 114 belong to range mode, where they show the percentage.
        for (int id = 103; id <= 112; ++id)
            EXPECT_EQ(visible(dialog, id), s.mode != 0) << id;
        EXPECT_EQ(visible(dialog, 113), s.mode == 2);
        EXPECT_EQ(visible(dialog, 114), s.mode == 2);
        EXPECT_EQ((itemState(dialog, 1311) & MF_CHECKED) != 0, s.statisticsMarked);
        EXPECT_EQ((itemState(dialog, 1313) & MF_CHECKED) != 0, s.rangeMarked);
    }
    // Statistics mode: the labels of the strings and the values of the
    // profile's five statistics as ftoa writes them.
    click(dialog, 1311);
    EXPECT_EQ(text(dialog, 103), "平均:");
    EXPECT_EQ(text(dialog, 105), "標準偏差:");
    EXPECT_EQ(text(dialog, 107), "Y最小:");
    EXPECT_EQ(text(dialog, 109), "Y最大:");
    EXPECT_EQ(text(dialog, 111), "合計:");
    // The line from x = 5 to x = 40 includes both ends, hence 36 samples, and the mean below
    // divides by the same 36.
    const std::vector<double> v = values();
    ASSERT_EQ(v.size(), 36u);
    const double sum = std::accumulate(v.begin(), v.end(), 0.0);
    // The panel holds text, so the expected numbers are turned into text before comparing. A
    // difference in rounding or in the number of digits would show up as a mismatch.
    auto written = [](double value) {
        char out[40] = {};
        ftoa(value, out, 9);
        return std::string(out);
    };
    EXPECT_EQ(text(dialog, 104), written(sum / 36.0));
    EXPECT_EQ(text(dialog, 108), written(*std::min_element(v.begin(), v.end())));
    EXPECT_EQ(text(dialog, 110), written(*std::max_element(v.begin(), v.end())));
    EXPECT_EQ(text(dialog, 112), written(sum));
    // The macro's display mode shows in the panel and records nothing.
    ResetStatementBuffer();
    EXPECT_EQ(command(kSetAttr, {111, 2}), 0);
    EXPECT_EQ(text(dialog, 103), "X1:");
    EXPECT_TRUE(visible(dialog, 114));
    EXPECT_EQ(recorded(), "");
}

TEST_F(ProfileWindowTest, TheFileMenuListsTheOutputCommandsAndTransferOptions)
{
    const HWND dialog = openProfile(IMC_GRAY);
    ASSERT_NE(dialog, nullptr);
    // Each row is the item's number and its caption, a separator reading as 0 with no text. The
    // whole popup is compared, so adding, renaming or moving an item means changing this text too.
    EXPECT_EQ(MenuPopupRows(dialog, 0),
        "1101 ﾃﾞｰﾀをﾌｧｲﾙに保存(&F)\n"
        "1104 ﾃﾞｰﾀをﾌｧｲﾙにｱﾍﾟﾝﾄﾞ(&A)\n"
        "1105 統計をﾌｧｲﾙに保存(&S)\n"
        "1106 統計をﾌｧｲﾙにｱﾍﾟﾝﾄﾞ(&P)\n"
        "0 \n"
        "1107 ﾃﾞｰﾀをｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ(&L)\n"
        "1110 ﾃﾞｰﾀを印刷(&T)\n"
        "1314 ｸﾞﾗﾌをｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ(&G)\n"
        "0 \n"
        "1108 データ転送(&D)\n"
        "514 ヘッダ\n"
        "517 凡例\n"
        "515 X 軸\n"
        "518 座標\n"
        "516 統計\n"
        "1109 データ転送のオプション(&E)\n"
        "0 \n"
        "1103 閉じる(&C)\n");
}

TEST_F(ProfileWindowTest, AGreyImageGreysTheColourMenuAndHidesTheChannelButtonAColourOneShowsIt)
{
    const HWND grey = openProfile(IMC_GRAY);
    ASSERT_NE(grey, nullptr);
    // Switches the panel from range to statistics mode. The panel has to be showing, since the
    // channel button is hidden in graph-only mode for a colour image as well and would then prove
    // nothing about the grey one.
    click(grey, 1311);
    EXPECT_NE(GetMenuState(GetMenu(grey), 1, MF_BYPOSITION) & MF_GRAYED, 0u);
    EXPECT_FALSE(visible(grey, 115));

    const HWND colour = openProfile(IMC_RGB);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(GetMenuState(GetMenu(colour), 1, MF_BYPOSITION) & MF_GRAYED, 0u);
    click(colour, 1311);
    ASSERT_TRUE(visible(colour, 115));
    // The statistics are the third curve's, channel 2 of a new profile:
    // blue in the interface language.
    EXPECT_EQ(text(colour, 115), "B:青");
    // The button brings the third curve to the front: the statistics go
    // from blue to green to red and back.
    const std::vector<double> v = values();
    ASSERT_EQ(v.size() % 3, 0u);
    const size_t n = v.size() / 3;
    // The window starts at channel 2, so three clicks visit 1, 0 and 2 again. The samples were
    // read once before the loop: a click changes which curve the panel describes, not the order of
    // the values.
    for (const auto& [caption, channel] : {std::pair {"G:緑", 1}, {"R:赤", 0}, {"B:青", 2}}) {
        click(colour, 115);
        EXPECT_EQ(text(colour, 115), caption);
        // Picks one curve out of the joined list: channel 1 runs from n up to, but not including,
        // 2n. Its sum must match the total in control 112, which ties the caption to the right
        // data.
        const double sum = std::accumulate(
            v.begin() + static_cast<long>(channel * n), v.begin() + static_cast<long>((channel + 1) * n), 0.0);
        char written[40] = {};
        ftoa(sum, written, 9);
        EXPECT_EQ(text(colour, 112), written) << caption;
    }
    EXPECT_NE(itemState(colour, 1200) & MF_CHECKED, 0u) << "a new profile is RGB";
    click(colour, 1201);
    // Changing the colour model renames the curves. The caption is again that of the third one,
    // now intensity.
    EXPECT_EQ(text(colour, 115), "I:輝度");
    EXPECT_NE(itemState(colour, 1201) & MF_CHECKED, 0u);
    EXPECT_EQ(itemState(colour, 1200) & MF_CHECKED, 0u);
    // The channel items carry the curves' names, checked while shown.
    std::string names;
    for (UINT id = 1204; id <= 1206; ++id) {
        char name[64] = {};
        // Asking for the state first sends the menu-opening message, so the caption read on the
        // next line is the one for the current colour model.
        EXPECT_NE(itemState(colour, id) & MF_CHECKED, 0u) << id;
        GetMenuString(GetMenu(colour), id, name, sizeof name, MF_BYCOMMAND);
        names += std::string(names.empty() ? "" : " ") + name;
    }
    EXPECT_EQ(names, "H:色相 S:彩度 I:輝度");
    click(colour, 1205);
    EXPECT_EQ(itemState(colour, 1205) & MF_CHECKED, 0u);
    EXPECT_NE(itemState(colour, 1204) & MF_CHECKED, 0u);
    // Puts the second channel back before the model changes, so the next caption is checked with
    // all three curves shown.
    click(colour, 1205);
    click(colour, 1203);
    EXPECT_EQ(text(colour, 115), "Q:直交色差");
    // From statistics mode the first click leads to range mode, and the second, two lines down,
    // turns the panel off.
    click(colour, 1313);
    EXPECT_TRUE(visible(colour, 115)) << "range mode shows it too";
    click(colour, 1313);
    EXPECT_FALSE(visible(colour, 115)) << "graph only hides it";
}

TEST_F(ProfileWindowTest, TheMenuMarksAndGreysByGeometryBandAndTable)
{
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(command(kLineMove, {5, 7, 40, 7}), 0);
    EXPECT_NE(itemState(dialog, 1303) & MF_CHECKED, 0u);
    EXPECT_NE(itemState(dialog, 1306) & MF_GRAYED, 0u) << "no band: no band function";
    EXPECT_NE(itemState(dialog, 1310) & MF_CHECKED, 0u) << "full scale on a new window";
    EXPECT_NE(itemState(dialog, 1308) & MF_CHECKED, 0u);
    // Choosing a band makes the band functions available, with the average marked without having
    // been picked. The click on 1307 then moves the choice to the standard deviation.
    click(dialog, 1304);
    EXPECT_NE(itemState(dialog, 1304) & MF_CHECKED, 0u);
    EXPECT_EQ(itemState(dialog, 1303) & MF_CHECKED, 0u);
    EXPECT_EQ(itemState(dialog, 1306) & MF_GRAYED, 0u);
    EXPECT_NE(itemState(dialog, 1306) & MF_CHECKED, 0u);
    click(dialog, 1307);
    EXPECT_NE(itemState(dialog, 1307) & MF_CHECKED, 0u);
    // A circle has neither a line type nor a band, so all five items lose their marks and turn
    // grey. The line geometry is chosen again afterwards because the table checks continue from
    // there.
    click(dialog, 1017);
    for (UINT id = 1303; id <= 1307; ++id) {
        EXPECT_NE(itemState(dialog, id) & MF_GRAYED, 0u) << id;
        EXPECT_EQ(itemState(dialog, id) & MF_CHECKED, 0u) << id;
    }
    click(dialog, 1016);
    click(dialog, 1312);
    EXPECT_NE(itemState(dialog, 1312) & MF_CHECKED, 0u);
    EXPECT_NE(itemState(dialog, 1310) & MF_GRAYED, 0u) << "no full scale over the table";
    EXPECT_EQ(itemState(dialog, 1310) & MF_CHECKED, 0u);
    click(dialog, 514);
    EXPECT_NE(itemState(dialog, 514) & MF_CHECKED, 0u);
    click(dialog, 514);
    EXPECT_EQ(itemState(dialog, 514) & MF_CHECKED, 0u);
}

TEST_F(ProfileWindowTest, MenuCommandsAndButtonsRecordTheStatementsThatRepeatThem)
{
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(command(kLineMove, {5, 7, 40, 7}), 0);
    struct Row {
        int command;
        const char* recorded;
    };
    // Every row starts from the state the rows before it leave. The toggles come in pairs that
    // undo each other, while SCAL, ICAL and ORIGIN start on and so record a 0. The empty texts are
    // clicks without effect: the circle when it is already chosen, the channel button on a grey
    // image, and the delete button on a line.
    const Row rows[] = {
        {1302, "VtProfSetAttr(FREEZE, 1)"},
        {1302, "VtProfSetAttr(FREEZE, 0)"},
        {116, "VtProfSetAttr(REFERENCE, 1)"},
        {116, "VtProfSetAttr(REFERENCE, 0)"},
        {1304, "VtProfSetAttr(LINETYPE, THICKHORZ)"},
        {1307, "VtProfSetAttr(LINETYPE, THICKSTDDEV)"},
        {1306, "VtProfSetAttr(LINETYPE, THICKAVG)"},
        {1305, "VtProfSetAttr(LINETYPE, THICKVERT)"},
        {1303, "VtProfSetAttr(LINETYPE, THICKNORMAL)"},
        {1308, "VtProfSetAttr(SCAL, 0)"},
        {1309, "VtProfSetAttr(ICAL, 0)"},
        {1310, "VtProfSetAttr(ORIGIN, 0)"},
        {1312, "VtProfSetAttr(GRID, 1)"},
        {1312, "VtProfSetAttr(GRID, 0)"},
        {1204, "VtProfSetAttr(CHANNEL1, 0)"},
        {1204, "VtProfSetAttr(CHANNEL1, 1)"},
        {1200, "VtProfSetAttr(COLORMODEL, CM_RGB)"},
        {1301, "VtProfSetAttr(AUTOUPDATE, 1)"},
        {1300, "VtProfUpdate()"},
        {1017, "VtProfSetAttr(LINEGEOMETRY, PROFTYPE_CIRCLE)"},
        {1017, ""},
        {1016, "VtProfSetAttr(LINEGEOMETRY, PROFTYPE_LINE)"},
        {115, ""},
        {1019, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        ResetStatementBuffer();
        click(dialog, row.command);
        // An empty expectation stays empty instead of becoming a lone newline, because recorded()
        // gives no text at all when nothing was recorded.
        EXPECT_EQ(recorded(), *row.recorded ? std::string(row.recorded) + "\n" : std::string());
    }
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1016), BST_CHECKED);
}

TEST_F(ProfileWindowTest, AFreeFormWindowWaitsForItsPathWithTheCommandsOnTheGraphOff)
{
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    // Taken before any line is set, so these are the samples of the line the window opens with.
    // The end of the test compares against them.
    const std::vector<double> lineValues = values();
    ResetStatementBuffer();
    click(dialog, 1018);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1018), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1016), BST_UNCHECKED);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1019)));
    EXPECT_EQ(recorded(), "") << "a free-form path records itself when drawn";
    // Freeze, reference, scale, full scale and table all act on a graph, and there is none yet.
    // The click must be ignored, not merely go unrecorded, which the unmarked freeze item below
    // confirms.
    for (int id : {1302, 116, 1308, 1310, 1312}) {
        click(dialog, id);
        EXPECT_EQ(recorded(), "") << id;
    }
    EXPECT_EQ(itemState(dialog, 1302) & MF_CHECKED, 0u);
    // A path from a macro completes it: the delete button is on.
    POINT points[3] = {{0, 0}, {10, 0}, {10, 10}};
    EXPECT_EQ(stubCommand(18170, {3}, nullptr, points, sizeof points, 1), 0);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1019)));
    // Each leg covers 11 pixels with both ends counted, and the corner is shared: 11 + 11 - 1 = 21
    // samples.
    EXPECT_EQ(values().size(), 21u);
    click(dialog, 1019);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1019)));
    EXPECT_EQ(recorded(), "");
    // Deleting the path clears the samples; whatever values are still reported have to be 0.
    for (double v : values())
        EXPECT_EQ(v, 0.0);
    // Back to the line: the settings the window leaves are a line's.
    click(dialog, 1016);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1016), BST_CHECKED);
    EXPECT_EQ(values(), lineValues) << "the line of the window's start";
}

TEST_F(ProfileWindowTest, TheNextWindowOpensWhereTheLastOneWasClosed)
{
    const HWND first = openProfile(IMC_GRAY);
    ASSERT_NE(first, nullptr);
    RECT before {};
    GetWindowRect(first, &before);
    // Position and size change in a single call, since neither SWP_NOMOVE nor SWP_NOSIZE is given.
    // The growth makes the size differ from the one a first window gets, so a default size could
    // not pass.
    SetWindowPos(first, nullptr, 123, 77, before.right - before.left + 40, before.bottom - before.top + 30,
        SWP_NOZORDER | SWP_NOACTIVATE);
    RECT closed {};
    // Read back from the window instead of taken from the arguments, and read before the click,
    // which destroys the window.
    GetWindowRect(first, &closed);
    click(first, 1103);
    ASSERT_FALSE(IsWindow(first));

    const HWND second = openProfile(IMC_GRAY);
    ASSERT_NE(second, nullptr);
    RECT opened {};
    GetWindowRect(second, &opened);
    EXPECT_EQ(opened.left, closed.left);
    EXPECT_EQ(opened.top, closed.top);
    EXPECT_EQ(opened.right - opened.left, closed.right - closed.left);
    EXPECT_EQ(opened.bottom - opened.top, closed.bottom - closed.top);
}

TEST_F(ProfileWindowTest, ClosingTheWindowEndsTheProfileAndRecordsItAnImageClosedRecordsNothing)
{
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    ResetStatementBuffer();
    SendMessage(dialog, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(recorded(), "VtProfSelect(0)\nVtProfDestroy()\n");
    EXPECT_EQ(current(), -1);
    EXPECT_EQ(command(kLineMove, {1, 1, 20, 1}), -1000);

    // The close item; then a macro's destroy records nothing.
    HWND again = nullptr;
    // The menu is called directly because openProfile() would open another image. The first image
    // is still there without a profile, so exactly one new window is expected.
    ASSERT_EQ(menu(), 1);
    ASSERT_EQ(profileWindows().size(), 1u);
    again = profileWindows()[0];
    ResetStatementBuffer();
    click(again, 1103);
    EXPECT_FALSE(IsWindow(again));
    EXPECT_EQ(recorded(), "VtProfSelect(0)\nVtProfDestroy()\n");
    ASSERT_EQ(command(kCreate, {}), 0);
    ResetStatementBuffer();
    EXPECT_EQ(command(kDestroy, {}), 0);
    EXPECT_TRUE(profileWindows().empty());
    EXPECT_EQ(recorded(), "");

    // Closing the image closes its window.
    ASSERT_EQ(menu(), 1);
    ASSERT_EQ(profileWindows().size(), 1u);
    ResetStatementBuffer();
    closeImagesUnsaved();
    EXPECT_TRUE(profileWindows().empty());
    // Closing images may record statements of its own, so the text is searched for the profile's
    // destroy statement and not required to be empty.
    EXPECT_EQ(RecordedText().find("VtProfDestroy"), std::string::npos) << RecordedText();
    EXPECT_EQ(current(), -1);
}

TEST_F(ProfileWindowTest, TwentyWindowsOpenAtOnceAndTheTwentyFirstIsRefused)
{
    for (int i = 0; i < 20; ++i)
        ASSERT_NE(openProfile(IMC_GRAY, 16, 16), nullptr) << i;
    EXPECT_EQ(profileWindows().size(), 20u);
    // The refusal needs an image without a profile: on one that already has a profile the menu
    // answers 1 and makes nothing new, full or not.
    openImage(IMC_GRAY, 16, 16);
    EXPECT_EQ(menu(), 0);
    EXPECT_EQ(profileWindows().size(), 20u);
}

TEST_F(ProfileWindowTest, AWindowOnAOnePixelImageIsNotMadeAndLeavesNoRecord)
{
    // No line of two samples fits a 1 x 1 image: no profile, no window.
    openImage(IMC_GRAY, 1, 1);
    // Called directly, since openProfile() would report the missing window as a failure, and here
    // it is the expected result.
    EXPECT_EQ(menu(), 0);
    EXPECT_TRUE(profileWindows().empty());
    EXPECT_EQ(current(), -1);
}

// The columns of the profile window's client area where the range cursors'
// inverted marks stand on the white graph (magenta inverted over white is
// green): each column holding a mark's vertical line.
std::vector<int> markColumns(HWND dialog, int& top, int& bottom)
{
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    // Paints whatever is still pending, so the pixels read next are current.
    UpdateWindow(dialog);
    if (!vtsys::harness::windowImageBGRA(dialog, pixels, width, height))
        return {};
    std::vector<int> columns;
    // Starting values that any mark pixel replaces. If there is none, top stays at the image
    // height and bottom at 0; if the pixels cannot be read, neither is touched.
    top = height;
    bottom = 0;
    for (int x = 0; x < width; ++x) {
        int count = 0;
        for (int y = 0; y < height; ++y)
            if ((pixels[static_cast<size_t>(y * width + x)] & 0xFFFFFF) == 0x00FF00) {
                ++count;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        // At least ten green pixels make a vertical line, so the short parts of a mark do not
        // count as columns, though they still widen top and bottom. The scan runs left to right,
        // which leaves the list in ascending order.
        if (count >= 10)
            columns.push_back(x);
    }
    return columns;
}

TEST_F(ProfileWindowTest, X1DraggedOnTheWindowsGraphPastTheEndStopsAtTheLastSampleAndItsMarkFollows)
{
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    // A row of 36 samples at distances 0 ... 35; the cursors keep the
    // samples 1 and 12 of the window's first line of 14.
    ASSERT_EQ(command(kLineMove, {5, 7, 40, 7}), 0);
    float range[8] = {};
    ASSERT_EQ(command(kGet, {105, 0}, range, sizeof range), 0);
    ASSERT_EQ(range[0], 1.0f);
    ASSERT_EQ(range[1], 12.0f);
    InvalidateRect(dialog, nullptr, TRUE);
    int top = 0, bottom = 0;
    const std::vector<int> before = markColumns(dialog, top, bottom);
    ASSERT_EQ(before.size(), 4u) << "two lines of each of the two marks";
    // One pixel right of the first line lies inside the low mark, and the middle of its height
    // keeps clear of both ends. Index 0 is the leftmost column found.
    const LPARAM onX1 = MAKELPARAM(before[0] + 1, (top + bottom) / 2);
    // The move comes first so that the window can note which mark is under the mouse. The cursor
    // message carries no position of its own.
    SendMessage(dialog, WM_MOUSEMOVE, 0, onX1);
    EXPECT_EQ(SendMessage(dialog, WM_SETCURSOR, reinterpret_cast<WPARAM>(dialog), HTCLIENT), TRUE)
        << "X1 is under the mouse: the sizing cursor shows";
    SendMessage(dialog, WM_LBUTTONDOWN, MK_LBUTTON, onX1);
    // 400 pixels beyond the high mark is far past the graph's end, so the drag has to be limited
    // to the data.
    SendMessage(dialog, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(before[3] + 400, (top + bottom) / 2));
    SendMessage(dialog, WM_LBUTTONUP, 0, MAKELPARAM(before[3] + 400, (top + bottom) / 2));
    ASSERT_EQ(command(kGet, {105, 0}, range, sizeof range), 0);
    // The query gives the ends in ascending order, whichever cursor they belong to: X1 goes from 1
    // past X2 at 12 to 35, and the pair (1, 12) becomes (12, 35).
    EXPECT_EQ(range[0], 12.0f) << "X2 is now the low end";
    EXPECT_EQ(range[1], 35.0f) << "X1 stopped at the last sample";
    // The panel shows the range the drag chose, and the marks stand where
    // they were drawn: X1's old place is clear, both marks at the right.
    auto written = [](double value) {
        char out[40] = {};
        ftoa(value, out, 9);
        return std::string(out);
    };
    EXPECT_EQ(text(dialog, 104), written(12));
    EXPECT_EQ(text(dialog, 108), written(35));
    const std::vector<int> after = markColumns(dialog, top, bottom);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_GT(after[0], before[1]) << "X1's old mark is gone";
    InvalidateRect(dialog, nullptr, TRUE);
    // Inverting twice restores the graph, so a mark drawn once too often during the drag would
    // vanish or return at a full repaint. Equal columns before and after show that the drag and
    // the painting agree.
    EXPECT_EQ(markColumns(dialog, top, bottom), after) << "a repaint draws the marks where the drag left them";
}

TEST_F(ProfileWindowTest, TheGraphAreaShowsTheLiveCurveAndAnEmptyWhiteAreaWhileAFreeFormPathIsToBeDrawn)
{
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    RECT area {};
    GetWindowRect(GetDlgItem(dialog, 101), &area);
    // The window image is indexed in client coordinates, while GetWindowRect answers in screen
    // ones. Both corners of the rectangle are converted as two points.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&area), 2);
    // The pixels of the area as the window shows them: how many are the
    // live curve's red, and the colour at its centre.
    auto shown = [&](int& red) {
        InvalidateRect(dialog, nullptr, TRUE);
        UpdateWindow(dialog);
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        // -1 marks an image that could not be read. It fails the check for more than 10 as well as
        // the one for 0, so a missing picture cannot pass as an empty graph.
        red = -1;
        if (!vtsys::harness::windowImageBGRA(dialog, pixels, width, height))
            return 0u;
        red = 0;
        for (int y = area.top; y < area.bottom && y < height; ++y)
            for (int x = area.left; x < area.right && x < width; ++x)
                red += (pixels[static_cast<size_t>(y * width + x)] & 0xFFFFFF) == 0xFF0000 ? 1 : 0;
        // Row times width plus column. For an area from 20 to 220 across and 10 to 110 down in a
        // window 300 wide, this is 60 * 300 + 120 = 18120.
        return pixels[static_cast<size_t>((area.top + area.bottom) / 2 * width + (area.left + area.right) / 2)]
            & 0xFFFFFF;
    };
    int red = 0;
    // The centre colour is ignored here, as a curve or mark may cross that point; the red count is
    // what matters.
    shown(red);
    EXPECT_GT(red, 10) << "the live curve of the grey image";
    click(dialog, 1018);
    EXPECT_EQ(shown(red), 0xFFFFFFu);
    EXPECT_EQ(red, 0) << "no curve while the path is to be drawn";
}

TEST_F(ProfileWindowTest, PrintingPrintsTheGraphOrTheShownTableAndRecordsWhichOne)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vtprof-window-print";
    // The folder has a fixed name, so PDFs left by an earlier run that broke off would spoil the
    // counts below.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Both variables have to be in place before the print command runs. The replay further down is
    // handed the same two values explicitly, and its output lands in the same folder.
    setenv("VISTREL_PRINTER", VTSYS_PDF_PRINTER_NAME, 1);
    setenv("VISTREL_PRINT_DIR", folder.c_str(), 1);
    auto pdfs = [&folder] {
        size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            n += e.path().extension() == ".pdf" ? 1 : 0;
        return n;
    };
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    ResetStatementBuffer();
    click(dialog, 1110);
    // The text as recorded is kept for the replay, because the buffer is cleared again before the
    // table is printed.
    const std::string printed = RecordedText();
    EXPECT_EQ(recorded(), "VtProfSave(\"\",S_PRINTER+S_GRAPH)\n");
    EXPECT_EQ(pdfs(), 1u);
    // The statement replays headless: the graph of the record is printed.
    const batch_run::Outcome o = batch_run::runMacro("PrintReplay",
        kMacroKit + "Sub PrintReplay()\r\n Dim ret As Long\r\n Make 64, 48\r\n ret = VtProfCreate()\r\n"
            + batch_run::macroLines(printed) + " Print \"printed \" & CStr(ret)\r\nEnd Sub\r\n",
        {std::string("VISTREL_PRINTER=") + VTSYS_PDF_PRINTER_NAME, "VISTREL_PRINT_DIR=" + folder.string()});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "printed 0\n") << o.err;
    // The second file comes from the replay, the first from the window, so the count rises by one
    // for each print.
    EXPECT_EQ(pdfs(), 2u);
    // Switches the window from graph to table. The same print command must now record S_TABLE in
    // place of S_GRAPH.
    click(dialog, 1312);
    ResetStatementBuffer();
    click(dialog, 1110);
    EXPECT_EQ(recorded(), "VtProfSave(\"\",S_PRINTER+S_TABLE)\n");
    EXPECT_EQ(pdfs(), 3u);
    // A free-form path not drawn yet has neither: nothing printed, nothing
    // recorded.
    click(dialog, 1018);
    ResetStatementBuffer();
    click(dialog, 1110);
    EXPECT_EQ(recorded(), "");
    EXPECT_EQ(pdfs(), 3u);
    // The variables belong to the whole process and would otherwise carry over into tests that run
    // later.
    unsetenv("VISTREL_PRINT_DIR");
    unsetenv("VISTREL_PRINTER");
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace proftest::window
