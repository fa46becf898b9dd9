// The histogram window in the program (offscreen): what opening, moving,
// sizing, maximising, activating and closing it record, the statistics
// panel by display mode, the menu's marks and greyed items for grey and
// colour images, the statements its menu commands and buttons record, and a
// session in the window replayed headless to the same counts.
#include "hist_test_kit.h"
#include "tool_in_program.h"

#include "corimg.h"
#include "ksgrid_grid.h"
#include "kspfx/host.h"
#include "model/macroflags.h"
#include "vtutil/files.h"
#include "vtsys/harness.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace histtest::window {
namespace {

constexpr UINT kCreate = 12010, kDestroy = 12020, kMaximize = 12040, kMinimize = 12050, kMove = 12060, kRestore = 12070,
               kSelect = 12100, kSetAttr = 12110, kSize = 12140, kGet = 12160;
constexpr const char* kCaptionPrefix = "ヒストグラム - ";

// ftoa's nine digits, as the panel writes its numbers.
std::string written(double value, WORD format = 9)
{
    char out[48] = {};
    ftoa(value, out, format);
    return out;
}

class HistogramWindowTest : public ToolInProgram {
protected:
    HistogramWindowTest()
        : ToolInProgram("VTHIST32")
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool("Histogram"));
        histtest::clearHistoPlacements(frame);
    }
    void TearDown() override
    {
        for (CORIMG image : images)
            CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        closeImagesUnsaved();
        // The windows closed with their images wrote their settings: the
        // next test starts from the first-start ones.
        histtest::clearHistoPlacements(frame);
        closeTool();
    }

    // An image in a window of its own: `samples` row after row (grey), or
    // the tests' formula of hist_test_kit.h in grey or RGB.
    HWND openImage(int type, int w, int h, const std::vector<uint8_t>& samples = {})
    {
        const CORIMG image = CorImgCreateEx(w, h, 1, type, 0);
        EXPECT_GE(image, 0);
        const int channels = type == IMC_RGB ? 3 : 1;
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; area && y < h; ++y) {
            auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
            for (int x = 0; x < w; ++x) {
                const int red = (7 * x + 13 * y + (x * y) % 17) % 251;
                if (!samples.empty())
                    row[x] = samples[static_cast<size_t>(y * w + x)];
                else if (channels == 1)
                    row[x] = static_cast<uint8_t>(red);
                else {
                    row[3 * x] = static_cast<uint8_t>(red);
                    row[3 * x + 1] = static_cast<uint8_t>(255 - red);
                    row[3 * x + 2] = static_cast<uint8_t>((x * y) % 256);
                }
            }
        }
        if (area)
            CorImgCloseArea(area);
        images.push_back(image);
        return OpenImageWindow(nullptr, image, nullptr, 0);
    }

    int menu() const
    {
        const auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
        return entry ? entry(nullptr, frame, 0, 0, 0, 0, nullptr) : -100;
    }

    static std::vector<HWND> histogramWindows()
    {
        std::vector<HWND> found;
        EnumWindows(
            [](HWND window, LPARAM list) -> BOOL {
                char text[512] = {};
                GetWindowText(window, text, sizeof text);
                if (std::string(text).rfind(kCaptionPrefix, 0) == 0 && IsWindow(window))
                    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }

    // The histogram of a new image opened through the menu item: its window.
    HWND openHistogram(int type = IMC_GRAY, int w = kWidth, int h = kHeight, const std::vector<uint8_t>& samples = {})
    {
        view = openImage(type, w, h, samples);
        EXPECT_NE(view, nullptr);
        const std::vector<HWND> before = histogramWindows();
        EXPECT_EQ(menu(), 1);
        for (HWND window : histogramWindows())
            if (std::find(before.begin(), before.end(), window) == before.end())
                return window;
        ADD_FAILURE() << "no histogram window opened";
        return nullptr;
    }

    // The 4 x 2 image of the values 0, 1, 1, 2, 2, 2, 9, 9.
    HWND openSmall() { return openHistogram(IMC_GRAY, 4, 2, {0, 1, 1, 2, 2, 2, 9, 9}); }

    LONG command(UINT number, std::initializer_list<LONG_PTR> values, void* out = nullptr, LONG outSize = 0) const
    {
        return stubCommand(number, values, nullptr, out, outSize, 2);
    }

    // VtHstScale(axis, automatic, low, high): low and high arrive as the
    // bits of Singles.
    LONG scale(int axis, int automatic, float low, float high) const
    {
        MacroRequest r {};
        r.size = MACRO_REQUEST_SIZE;
        r.command = 12090;
        r.values[0] = axis;
        r.values[1] = automatic;
        uint32_t bits = 0;
        std::memcpy(&bits, &low, sizeof bits);
        r.values[2] = static_cast<LONG_PTR>(bits);
        std::memcpy(&bits, &high, sizeof bits);
        r.values[3] = static_cast<LONG_PTR>(bits);
        r.argCount = 4;
        auto exec = tool<MacroExecFunctionProc>("MacroExecFunction");
        ProgressCallback progress = nullptr;
        return exec ? exec(frame, 12090, &r, &progress) : -99;
    }

    static std::string text(HWND dialog, int id)
    {
        char buffer[256] = {};
        GetDlgItemText(dialog, id, buffer, sizeof buffer);
        return buffer;
    }

    static bool visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }

    // The menu as it opens.
    static UINT itemState(HWND dialog, UINT id)
    {
        HMENU bar = GetMenu(dialog);
        SendMessage(dialog, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
        return GetMenuState(bar, id, MF_BYCOMMAND);
    }
    static bool marked(HWND dialog, UINT id) { return (itemState(dialog, id) & MF_CHECKED) != 0; }
    static bool greyed(HWND dialog, UINT id) { return (itemState(dialog, id) & MF_GRAYED) != 0; }

    static void click(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

    // The statements recorded since the buffer was reset, without the
    // assignment of the result.
    static std::string recorded()
    {
        std::string out;
        std::istringstream in(RecordedText());
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find("ret = ");
            out += (at == std::string::npos ? line : line.substr(at + 6)) + "\n";
        }
        return out;
    }

    int16_t current() const
    {
        int16_t slot = 99;
        EXPECT_EQ(command(kGet, {109, 0}, &slot, 2), 0);
        return slot;
    }

    // The displayed counts of the current histogram, channel after channel.
    std::vector<double> counts() const
    {
        int32_t n = 0;
        int16_t c = 0;
        EXPECT_EQ(command(kGet, {113, 0}, &n, 4), 0);
        EXPECT_EQ(command(kGet, {114, 0}, &c, 2), 0);
        std::vector<float> v(static_cast<size_t>(std::max(0, n * c)));
        if (!v.empty()) {
            EXPECT_EQ(command(kGet, {104, -1}, v.data(), static_cast<LONG>(v.size() * 4)), 0);
        }
        return {v.begin(), v.end()};
    }

    // What the save dialog showed.
    struct Seen {
        bool shown = false;
        std::string title, defaultExtension;
        bool ownerDisabled = false;
        std::vector<int> checkedBoxes;
    };

    // The menu command `id` with the file dialog answered by `answer` (the
    // path chosen; empty: Cancel) after the boxes `clicks` were clicked.
    static Seen save(HWND dialog, UINT id, const std::string& answer, const std::vector<int>& clicks = {})
    {
        Seen seen;
        vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& d) {
            seen.shown = true;
            seen.title = d.title;
            seen.defaultExtension = d.defaultExtension;
            seen.ownerDisabled = !IsWindowEnabled(dialog);
            for (const auto& c : d.hookControls)
                if (c.onHookDialog && c.checked)
                    seen.checkedBoxes.push_back(c.id);
            for (int box : clicks)
                if (d.hookDialog)
                    SendMessage(GetDlgItem(d.hookDialog, box), BM_CLICK, 0, 0);
            return answer.empty() ? std::vector<std::string> {} : std::vector<std::string> {answer};
        });
        ResetStatementBuffer();
        click(dialog, static_cast<int>(id));
        vtsys::harness::setFileDialogResponder(nullptr);
        return seen;
    }

    static std::string contents(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::vector<CORIMG> images;
    HWND view = nullptr; // the image window of the last histogram opened
};

TEST_F(HistogramWindowTest, OpeningShowsTheWindowUnderItsCaptionAndRecordsOnlyTheCreation)
{
    ResetStatementBuffer();
    const HWND dialog = openHistogram();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(IsWindowVisible(dialog));
    char caption[512] = {};
    GetWindowText(dialog, caption, sizeof caption);
    EXPECT_EQ(caption, kCaptionPrefix + pfx::WindowTitle(frame, view));
    EXPECT_EQ(recorded(), "VtHstCreate()\n") << RecordedText();
    // The window may not be made smaller than it opened.
    RECT opened {};
    GetWindowRect(dialog, &opened);
    MINMAXINFO limits {};
    SendMessage(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, opened.right - opened.left);
    EXPECT_EQ(limits.ptMinTrackSize.y, opened.bottom - opened.top);
    // A second request for the same image answers the same window.
    ResetStatementBuffer();
    EXPECT_EQ(menu(), 1);
    EXPECT_EQ(histogramWindows().size(), 1u);
    EXPECT_EQ(recorded(), "");
}

TEST_F(HistogramWindowTest, WithTwentyWindowsOpenAnImageThatHasOneIsAnsweredByIt)
{
    std::vector<HWND> views, windows;
    for (int i = 0; i < 20; ++i) {
        windows.push_back(openHistogram(IMC_GRAY, 8, 8));
        views.push_back(view);
        ASSERT_NE(windows.back(), nullptr) << i;
    }
    // A 21st image gets none, and says why.
    openImage(IMC_GRAY, 8, 8);
    EXPECT_EQ(menu(), 0);
    EXPECT_EQ(histogramWindows().size(), 20u);
    // The first image, active again: its own window, brought forward.
    const HWND child = GetParent(views[0]);
    SendMessage(GetParent(child), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
    vtsys::harness::pumpPending();
    ASSERT_EQ(pfx::ActiveWindow(frame), views[0]);
    ResetStatementBuffer();
    EXPECT_EQ(menu(), 1);
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(histogramWindows().size(), 20u);
    EXPECT_EQ(recorded(), "");
    EXPECT_TRUE(IsWindow(windows[0]));
}

TEST_F(HistogramWindowTest, UserMovesSizesAndSystemCommandsRecordTheirStatementsAndMacrosRecordNone)
{
    const HWND dialog = openHistogram();
    ASSERT_NE(dialog, nullptr);
    ResetStatementBuffer();
    SetWindowPos(dialog, nullptr, 120, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(recorded(), "VtHstMove(120, 90)\n") << RecordedText();

    ResetStatementBuffer();
    RECT outer {};
    GetWindowRect(dialog, &outer);
    RECT areaBefore {};
    GetWindowRect(GetDlgItem(dialog, 101), &areaBefore);
    const int width = outer.right - outer.left + 30, height = outer.bottom - outer.top + 20;
    SetWindowPos(dialog, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(recorded(), "VtHstSize(" + std::to_string(width + 1) + ", " + std::to_string(height + 1) + ")\n");
    // The graph area grew with the client area.
    RECT area {};
    GetWindowRect(GetDlgItem(dialog, 101), &area);
    EXPECT_EQ(area.right - area.left, areaBefore.right - areaBefore.left + 30);
    EXPECT_EQ(area.bottom - area.top, areaBefore.bottom - areaBefore.top + 20);
    // The move after a size is the user's again.
    ResetStatementBuffer();
    SetWindowPos(dialog, nullptr, 130, 95, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(recorded(), "VtHstMove(130, 95)\n");

    ResetStatementBuffer();
    SendMessage(dialog, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(IsZoomed(dialog));
    EXPECT_EQ(recorded(), "VtHstMaximize()\n") << "the move and size that follow are not recorded";
    ResetStatementBuffer();
    SendMessage(dialog, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_EQ(recorded(), "VtHstSelect(0)\nVtHstRestore()\n");
    ResetStatementBuffer();
    SendMessage(dialog, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(dialog));
    EXPECT_EQ(recorded(), "VtHstMinimize()\n");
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
    EXPECT_EQ(command(kRestore, {}), 0);
    EXPECT_FALSE(IsZoomed(dialog));
    EXPECT_EQ(command(kMinimize, {}), 0);
    EXPECT_TRUE(IsIconic(dialog));
    EXPECT_EQ(command(kRestore, {}), 0);
    EXPECT_FALSE(IsIconic(dialog));
    EXPECT_EQ(command(kSelect, {0}), 0);
    EXPECT_EQ(recorded(), "") << RecordedText();
    // A user move after them is recorded again.
    SetWindowPos(dialog, nullptr, 70, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(recorded(), "VtHstMove(70, 60)\n");
}

TEST_F(HistogramWindowTest, AClickActivationSelectsTheHistogramAndRecordsItOthersDoNot)
{
    const HWND first = openHistogram();
    const HWND second = openHistogram();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(current(), 1);
    ResetStatementBuffer();
    SendMessage(first, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(recorded(), "");
    EXPECT_EQ(current(), 1);
    SendMessage(first, WM_ACTIVATE, WA_CLICKACTIVE, 0);
    EXPECT_EQ(recorded(), "VtHstSelect(0)\n");
    EXPECT_EQ(current(), 0);
    // Selected by a macro: current, nothing recorded.
    ResetStatementBuffer();
    EXPECT_EQ(command(kSelect, {1}), 0);
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(recorded(), "");
}

TEST_F(HistogramWindowTest, TheNextWindowOpensWhereTheLastOneWasClosed)
{
    const HWND first = openSmall();
    ASSERT_NE(first, nullptr);
    RECT before {};
    GetWindowRect(first, &before);
    SetWindowPos(first, nullptr, 123, 77, before.right - before.left + 40, before.bottom - before.top + 30,
        SWP_NOZORDER | SWP_NOACTIVATE);
    RECT closed {};
    GetWindowRect(first, &closed);
    click(first, 1004);
    ASSERT_FALSE(IsWindow(first));

    const HWND second = openSmall();
    ASSERT_NE(second, nullptr);
    RECT opened {};
    GetWindowRect(second, &opened);
    EXPECT_EQ(opened.left, closed.left);
    EXPECT_EQ(opened.top, closed.top);
    EXPECT_EQ(opened.right - opened.left, closed.right - closed.left);
    EXPECT_EQ(opened.bottom - opened.top, closed.bottom - closed.top);
}

TEST_F(HistogramWindowTest, ClosingRecordsSelectAndDestroyByTheUserAndNothingByAMacroOrTheProgram)
{
    struct Case {
        const char* how;
        const char* recorded;
    };
    const Case cases[] = {
        {"close item", "VtHstSelect(0)\nVtHstDestroy()\n"},
        {"WM_CLOSE", "VtHstSelect(0)\nVtHstDestroy()\n"},
        {"VtHstDestroy", ""},
        {"image closed", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const HWND dialog = openHistogram();
        ASSERT_NE(dialog, nullptr);
        ResetStatementBuffer();
        const std::string how = c.how;
        if (how == "close item")
            click(dialog, 1004);
        else if (how == "WM_CLOSE")
            SendMessage(dialog, WM_CLOSE, 0, 0);
        else if (how == "VtHstDestroy")
            EXPECT_EQ(command(kDestroy, {}), 0);
        else
            SendMessage(view, WM_CLOSE, 0, 0);
        EXPECT_FALSE(IsWindow(dialog));
        if (how == "image closed") {
            // The program records the image's close; the histogram adds
            // nothing.
            EXPECT_EQ(recorded().find("VtHst"), std::string::npos) << recorded();
            EXPECT_EQ(histogramWindows().size(), 0u);
        } else {
            EXPECT_EQ(recorded(), c.recorded);
            EXPECT_EQ(current(), -1);
            EXPECT_EQ(command(kSelect, {0}), -2) << "the slot is empty again";
        }
        closeImagesUnsaved();
    }
}

TEST_F(HistogramWindowTest, TheStatisticsPanelFollowsTheDisplayMode)
{
    // Range mode is the tool's first default: a new window opens in it.
    const HWND dialog = openSmall();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(text(dialog, 103), "X1:");
    EXPECT_EQ(text(dialog, 107), "面積:");
    EXPECT_EQ(text(dialog, 109), "%:");

    struct Step {
        int command;
        const char* recorded;
        int mode; // 0 graph only, 1 statistics, 2 range
    };
    const Step steps[] = {
        {1309, "VtHstSetAttr(STATISTICS, 1)", 1},
        {1309, "VtHstSetAttr(STATISTICS, 0)", 0},
        {1312, "VtHstSetAttr(STATISTICS, 2)", 2},
        {1309, "VtHstSetAttr(STATISTICS, 1)", 1},
        {1312, "VtHstSetAttr(STATISTICS, 2)", 2},
        {1312, "VtHstSetAttr(STATISTICS, 0)", 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.recorded));
        ResetStatementBuffer();
        click(dialog, s.command);
        EXPECT_EQ(recorded(), std::string(s.recorded) + "\n");
        for (int id = 103; id <= 110; ++id)
            EXPECT_EQ(visible(dialog, id), s.mode != 0) << id;
        EXPECT_EQ(visible(dialog, 111), s.mode == 1) << "the total row is the statistics'";
        EXPECT_EQ(visible(dialog, 112), s.mode == 1);
        EXPECT_EQ(visible(dialog, 114), s.mode == 2) << "zoom is the range mode's";
        EXPECT_EQ(visible(dialog, 115), s.mode == 2);
        EXPECT_FALSE(visible(dialog, 113)) << "a grey image has no channel button";
        EXPECT_EQ(marked(dialog, 1309), s.mode == 1);
        EXPECT_EQ(marked(dialog, 1312), s.mode == 2);
        // Without the panel no numbers leave the window but the graph.
        EXPECT_EQ(greyed(dialog, 1008), s.mode == 0);
        EXPECT_EQ(greyed(dialog, 1009), s.mode == 0);
        EXPECT_EQ(greyed(dialog, 1010), s.mode == 0);
    }
    // Statistics of 0, 1, 1, 2, 2, 2, 9, 9 (numpy: mean 3.25, population
    // deviation 3.3819373146171707, 8 pixels).
    click(dialog, 1309);
    EXPECT_EQ(text(dialog, 103), "平均:");
    EXPECT_EQ(text(dialog, 105), "標準偏差:");
    EXPECT_EQ(text(dialog, 107), "X最小:");
    EXPECT_EQ(text(dialog, 109), "X最大:");
    EXPECT_EQ(text(dialog, 111), "合計:");
    EXPECT_EQ(text(dialog, 104), written(3.25));
    EXPECT_EQ(text(dialog, 106), written(3.3819373146171707));
    EXPECT_EQ(text(dialog, 108), written(0));
    EXPECT_EQ(text(dialog, 110), written(9));
    EXPECT_EQ(text(dialog, 112), written(8));
    // The range between the cursors: bins 0 to 20 shown, the cursors put
    // a tenth of them in from either end (bins 2 and 18), the area the
    // pixels of 2 to 18, five of eight.
    click(dialog, 1312);
    ASSERT_EQ(scale(0, 0, 0, 20), 0);
    EXPECT_EQ(text(dialog, 104), written(2));
    EXPECT_EQ(text(dialog, 106), written(18));
    EXPECT_EQ(text(dialog, 108), written(5));
    EXPECT_EQ(text(dialog, 110), written(62.5));
    // The macro's display mode shows in the panel and records nothing; it
    // is the mode of the next window.
    ResetStatementBuffer();
    EXPECT_EQ(command(kSetAttr, {111, 1}), 0);
    EXPECT_EQ(text(dialog, 103), "平均:");
    EXPECT_TRUE(visible(dialog, 112));
    EXPECT_EQ(recorded(), "");
    // Settings are read at every opening and written at every close: the
    // mode is the next window's once this one closed.
    click(dialog, 1004);
    const HWND next = openHistogram();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(visible(next, 112));
    EXPECT_FALSE(visible(next, 114));
}

TEST_F(HistogramWindowTest, TheFileMenuListsTheOutputCommandsAndTransferOptions)
{
    const HWND dialog = openSmall();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(MenuPopupRows(dialog, 0),
        "1002 ﾃﾞｰﾀをﾌｧｲﾙに保存(&F)\n"
        "1005 ﾃﾞｰﾀをﾌｧｲﾙにｱﾍﾟﾝﾄﾞ(&A)\n"
        "1006 統計をﾌｧｲﾙに保存(&S)\n"
        "1007 統計をﾌｧｲﾙにｱﾍﾟﾝﾄﾞ(&P)\n"
        "0 \n"
        "1008 ﾃﾞｰﾀをｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ(&L)\n"
        "513 ﾃﾞｰﾀを印刷(&T)\n"
        "511 ｸﾞﾗﾌをｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ(&G)\n"
        "0 \n"
        "1009 データ転送(&D)\n"
        "514 ヘッダー\n"
        "517 凡例\n"
        "515 X 軸\n"
        "516 統計\n"
        "1010 データ転送のｵﾌﾟｼｮﾝ(&O)\n"
        "0 \n"
        "1004 閉じる(&C)\n");
}

TEST_F(HistogramWindowTest, AGreyImageGreysTheColourMenuAColourImageNamesItsChannels)
{
    const HWND grey = openHistogram(IMC_GRAY);
    ASSERT_NE(grey, nullptr);
    EXPECT_NE(GetMenuState(GetMenu(grey), 1, MF_BYPOSITION) & MF_GRAYED, 0u);
    EXPECT_FALSE(visible(grey, 113));

    const HWND colour = openHistogram(IMC_RGB);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(GetMenuState(GetMenu(colour), 1, MF_BYPOSITION) & MF_GRAYED, 0u);
    EXPECT_TRUE(visible(colour, 113));
    EXPECT_TRUE(marked(colour, 1201));
    char name[64] = {};
    for (const auto& [model, names] : {std::pair {1201, "R:赤 G:緑 B:青"}, {1202, "H:色相 S:彩度 I:輝度"},
             {1203, "H:色相 S:彩度 V:明度"}, {1204, "Y:ﾙﾐﾅﾝｽ I:同相色差 Q:直交色差"}}) {
        SCOPED_TRACE(names);
        click(colour, model);
        EXPECT_TRUE(marked(colour, static_cast<UINT>(model)));
        std::string shown;
        for (UINT id = 1205; id <= 1207; ++id) {
            GetMenuString(GetMenu(colour), id, name, sizeof name, MF_BYCOMMAND);
            shown += std::string(shown.empty() ? "" : " ") + name;
            EXPECT_TRUE(marked(colour, id)) << "every curve is shown";
        }
        EXPECT_EQ(shown, names);
    }
    click(colour, 1201);
    // The channel button brings the curve behind the front one forward:
    // the statistics channel and its name go round the three channels,
    // and the total of each is the image's pixel count.
    const std::vector<double> v = counts();
    ASSERT_EQ(v.size(), 768u);
    click(colour, 1309);
    std::vector<std::string> seen;
    for (int press = 0; press < 3; ++press) {
        seen.push_back(text(colour, 113));
        EXPECT_EQ(text(colour, 112), written(kWidth * kHeight));
        click(colour, 113);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string> {"Blue", "Green", "Red"}));
    // Hiding a channel unchecks it; the grey image's menu has no names.
    click(colour, 1206);
    EXPECT_FALSE(marked(colour, 1206));
    EXPECT_TRUE(marked(colour, 1205));
}

TEST_F(HistogramWindowTest, MenuCommandsRecordTheStatementsThatRepeatThem)
{
    const HWND dialog = openSmall();
    ASSERT_NE(dialog, nullptr);
    struct Row {
        int command;
        const char* recorded; // the statements, one a line
    };
    const Row rows[] = {
        {1304, "VtHstSetAttr(ACCUMULATE, 1)"},
        {1304, "VtHstSetAttr(ACCUMULATE, 0)"},
        {1305, "VtHstSetAttr(SCAL, 0)"},
        {1305, "VtHstSetAttr(SCAL, 1)"},
        {1306, "VtHstSetAttr(ICAL, 0)"},
        {1306, "VtHstSetAttr(ICAL, 1)"},
        {1308, "VtHstSetAttr(LINETYPE, 1)"},
        {1307, "VtHstSetAttr(LINETYPE, 0)"},
        {1311, "VtHstSetAttr(GRID, 1)"},
        // In table view a graph type leaves the table first.
        {1308, "VtHstSetAttr(GRID, 0)\nVtHstSetAttr(LINETYPE, 1)"},
        {1311, "VtHstSetAttr(GRID, 1)"},
        {1311, "VtHstSetAttr(GRID, 0)"},
        {1301, "VtHstUpdate()"},
        {1008, "VtHstSave(\"\", S_CLIPBOARD)"},
        // Reset: the full range of the bin values, Y from the least to the
        // most count (three pixels of 2), both automatic.
        {115, "VtHstScale(0, 1, 0.0, 255.0)\nVtHstScale(1, 1, 0.0, 3.0)"},
        // The option bits of the transfer record nothing.
        {514, ""},
        {514, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        ResetStatementBuffer();
        click(dialog, row.command);
        EXPECT_EQ(recorded(), std::string(row.recorded) + (*row.recorded ? "\n" : "")) << RecordedText();
    }
    // Zoom to the cursors: bins 0 to 20 shown put them at bins 2 and 18
    // (a tenth in from either end); X from bin value 2 to 18, Y from the
    // least to the most count between them (0 and the three 2s), manual.
    click(dialog, 1312);
    ASSERT_EQ(scale(0, 0, 0, 20), 0);
    ResetStatementBuffer();
    click(dialog, 114);
    EXPECT_EQ(recorded(), "VtHstScale(0, 0, 2.0, 18.0)\nVtHstScale(1, 0, 0.0, 3.0)\n") << RecordedText();
    // The menu's marks follow the commands.
    EXPECT_TRUE(marked(dialog, 1308));
    EXPECT_FALSE(marked(dialog, 1307));
    EXPECT_FALSE(marked(dialog, 1304));
    EXPECT_TRUE(marked(dialog, 1305));
    EXPECT_TRUE(marked(dialog, 1306));
    click(dialog, 514);
    EXPECT_TRUE(marked(dialog, 514));
    click(dialog, 1311);
    EXPECT_TRUE(marked(dialog, 1311));
    EXPECT_FALSE(marked(dialog, 1307)) << "neither graph type in table view";
    EXPECT_FALSE(marked(dialog, 1308));
    EXPECT_TRUE(greyed(dialog, 511)) << "no graph to copy in table view";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 114)));
    click(dialog, 1311);
    EXPECT_FALSE(greyed(dialog, 511));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 114)));
}

TEST_F(HistogramWindowTest, TheColourAndChannelCommandsRecordWhatTheyChoose)
{
    const HWND dialog = openHistogram(IMC_RGB);
    ASSERT_NE(dialog, nullptr);
    const std::pair<int, const char*> rows[] = {
        {1202, "VtHstSetAttr(COLORMODEL, CM_HSI)"},
        {1203, "VtHstSetAttr(COLORMODEL, CM_HSV)"},
        {1204, "VtHstSetAttr(COLORMODEL, CM_YIQ)"},
        {1201, "VtHstSetAttr(COLORMODEL, CM_RGB)"},
        {1205, "VtHstSetAttr(CHANNEL1, 0)"},
        {1205, "VtHstSetAttr(CHANNEL1, 1)"},
        {1207, "VtHstSetAttr(CHANNEL3, 0)"},
    };
    for (const auto& [id, statement] : rows) {
        SCOPED_TRACE(statement);
        ResetStatementBuffer();
        click(dialog, id);
        EXPECT_EQ(recorded(), std::string(statement) + "\n");
    }
}

TEST_F(HistogramWindowTest, AFailedTransferSaysSoAndRecordsNothing)
{
    const HWND dialog = openSmall();
    ASSERT_NE(dialog, nullptr);
    vtsys::harness::clearShownMessageBoxes();
    ResetStatementBuffer();
    // No spreadsheet program takes the data in the tests.
    click(dialog, 1009);
    EXPECT_EQ(recorded(), "");
    // The transfer's own words first, then the histogram's.
    const auto& boxes = vtsys::harness::shownMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, "エラー");
    EXPECT_EQ(boxes.back().text, "DDE転送は完成しませんでした。");
}

TEST_F(HistogramWindowTest, ASessionInTheWindowReplaysHeadlessToTheSameCounts)
{
    // The recording as the user makes it, from the menu item on.
    view = openImage(IMC_RGB, kWidth, kHeight);
    ResetStatementBuffer();
    ASSERT_EQ(menu(), 1);
    ASSERT_EQ(histogramWindows().size(), 1u);
    const HWND again = histogramWindows()[0];
    for (int id : {1203, 1304, 1312, 1206, 1301, 1309})
        click(again, id);
    const std::vector<double> shown = counts();
    float stats[5] = {};
    ASSERT_EQ(command(kGet, {103, 1}, stats, sizeof stats), 0);
    const std::string session = RecordedText();
    ASSERT_NE(session.find("VtHstCreate()"), std::string::npos) << session;
    ASSERT_NE(session.find("VtHstSetAttr(COLORMODEL, CM_HSV)"), std::string::npos) << session;

    const batch_run::Outcome o = batch_run::runMacro("HistWindowReplay",
        kMacroKit + "Sub HistWindowReplay()\r\n Dim ret As Long, s(0 To 4) As Single\r\n MakeRgb 64, 48\r\n"
            + batch_run::macroLines(session)
            + " Counts \"after\"\r\n ret = VtHstGet(HSTGET_STATS, 1, s(0))\r\n"
              " Print \"stats \" & CStr(ret) & \" \" & CStr(s(0)) & \" \" & CStr(s(2))\r\nEnd Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<double> replayed = shownValues(o.out, "after");
    ASSERT_EQ(replayed.size(), shown.size() + 1) << o.out;
    EXPECT_EQ(replayed[0], 0);
    EXPECT_EQ(std::vector<double>(replayed.begin() + 1, replayed.end()), shown);
    const std::vector<double> s = shownValues(o.out, "stats");
    ASSERT_EQ(s.size(), 3u) << o.out;
    EXPECT_EQ(s[0], 0);
    EXPECT_FLOAT_EQ(static_cast<float>(s[1]), stats[0]);
    EXPECT_FLOAT_EQ(static_cast<float>(s[2]), stats[2]);
}

TEST_F(HistogramWindowTest, TheSaveCommandsWriteWhatTheDialogChoseAndRecordIt)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vthist-window-save";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const HWND dialog = openSmall();
    ASSERT_NE(dialog, nullptr);

    // Cancel: no file, nothing recorded.
    const std::filesystem::path data = folder / "counts.hst";
    Seen seen = save(dialog, 1002, "");
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, "ﾋｽﾄｸﾞﾗﾑを保存");
    EXPECT_EQ(seen.defaultExtension, "hst");
    EXPECT_TRUE(seen.ownerDisabled) << "the window waits for the dialog";
    EXPECT_TRUE(IsWindowEnabled(dialog));
    EXPECT_EQ(recorded(), "");
    EXPECT_FALSE(std::filesystem::exists(data));

    // The data with the header and X axis ticked: the file's rows are the
    // bin values and the counts (numpy's bincount of 0 1 1 2 2 2 9 9).
    seen = save(dialog, 1002, data.string(), {1313, 1315});
    EXPECT_TRUE(seen.checkedBoxes.empty()) << "no box ticked at first";
    EXPECT_EQ(recorded(), "VtHstSave(\"" + data.string() + "\",  S_DATA+S_HEADER+S_X_AXIS)\n") << RecordedText();
    const HistFile f = readHistFile(data.string());
    EXPECT_FALSE(f.headers.empty());
    ASSERT_EQ(f.rows.size(), 256u);
    std::vector<double> bincount(256, 0.0);
    for (int v : {0, 1, 1, 2, 2, 2, 9, 9})
        bincount[static_cast<size_t>(v)] += 1;
    for (size_t i = 0; i < 256; ++i) {
        ASSERT_EQ(f.rows[i].size(), 2u) << i;
        EXPECT_EQ(f.rows[i][0], static_cast<double>(i));
        EXPECT_EQ(f.rows[i][1], bincount[i]) << i;
    }
    // The boxes keep what was ticked; appending adds the same again.
    const std::string first = contents(data);
    seen = save(dialog, 1005, data.string());
    EXPECT_EQ(seen.checkedBoxes, (std::vector<int> {1313, 1315}));
    EXPECT_EQ(recorded(), "VtHstSave(\"" + data.string() + "\",  S_DATA+S_APPEND+S_HEADER+S_X_AXIS)\n");
    const HistFile twice = readHistFile(data.string());
    ASSERT_EQ(twice.rows.size(), 512u);
    EXPECT_EQ(std::vector<std::vector<double>>(twice.rows.begin(), twice.rows.begin() + 256), f.rows);
    EXPECT_EQ(std::vector<std::vector<double>>(twice.rows.begin() + 256, twice.rows.end()), f.rows);
    EXPECT_EQ(contents(data).substr(0, first.size()), first) << "the first save is kept whole";

    // The statistics, a name without extension getting ".hst".
    seen = save(dialog, 1006, (folder / "stats").string(), {1313, 1315});
    EXPECT_EQ(seen.title, "統計を保存");
    EXPECT_EQ(recorded(), "VtHstSave(\"" + (folder / "stats.hst").string() + "\",  S_STATS)\n");
    EXPECT_TRUE(std::filesystem::exists(folder / "stats.hst"));

    // A folder that does not exist: nothing written, nothing recorded.
    save(dialog, 1002, (folder / "missing" / "x.hst").string());
    EXPECT_EQ(recorded(), "");
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));

    // The recorded data statement replays headless to the same file.
    const std::filesystem::path again = folder / "again.hst";
    const batch_run::Outcome o = batch_run::runMacro("HistSaveReplay",
        "Sub HistSaveReplay()\r\n Dim ret As Long, hv As Long, whole(0 To 3) As Long, row(0 To 3) As Integer\r\n"
        " ret = VtWsCreate(4, 2, 72, IMC_GRAY)\r\n whole(2) = 4: whole(3) = 2\r\n"
        " hv = VtDocOpenVri(-3, 2, whole(0))\r\n"
        " row(0) = 0: row(1) = 1: row(2) = 1: row(3) = 2: ret = VtDocPutLine(hv, 0, row(0), 0)\r\n"
        " row(0) = 2: row(1) = 2: row(2) = 9: row(3) = 9: ret = VtDocPutLine(hv, 1, row(0), 0)\r\n"
        " ret = VtDocCloseVri(hv)\r\n ret = VtHstCreate()\r\n"
        " ret = VtHstSave(\""
            + again.string()
            + "\",  S_DATA+S_HEADER+S_X_AXIS)\r\n"
              " Print \"saved \" & CStr(ret)\r\nEnd Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "saved 0\n") << o.err;
    const HistFile replayed = readHistFile(again.string());
    EXPECT_EQ(replayed.rows, f.rows);
    std::filesystem::remove_all(folder);
}

TEST_F(HistogramWindowTest, InTemplateModeVtHstSaveAsksForTheFileInTheWindowsDialog)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vthist-window-template";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const HWND dialog = openSmall();
    ASSERT_NE(dialog, nullptr);
    struct Case {
        unsigned flags;
        const char* title; // of the dialog the window opens
        const char* chosen;
    };
    const Case cases[] = {
        {0x4, "ﾋｽﾄｸﾞﾗﾑを保存", "data.hst"},         // S_DATA
        {0x4 | 0x1, "ﾋｽﾄｸﾞﾗﾑを保存", "more.hst"},   // S_DATA + S_APPEND
        {0x2, "統計を保存", "stats.hst"},           // S_STATS
        {0x2 | 0x1, "統計を保存", "morestats.hst"}, // S_STATS + S_APPEND
    };
    // A macro runs in template mode.
    const int running = SetMacroRunningFlag(1);
    SetTemplateMode(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        std::string title;
        vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& d) {
            title = d.title;
            return std::vector<std::string> {(folder / c.chosen).string()};
        });
        ResetStatementBuffer();
        EXPECT_EQ(stubCommand(12080, {static_cast<LONG_PTR>(c.flags)}, (folder / "given.hst").c_str()), 0);
        vtsys::harness::setFileDialogResponder(nullptr);
        EXPECT_EQ(title, c.title);
        EXPECT_TRUE(std::filesystem::exists(folder / c.chosen));
        EXPECT_EQ(recorded(), "") << "the macro runs: nothing is recorded";
    }
    SetTemplateMode(0);
    SetMacroRunningFlag(running);
    EXPECT_FALSE(std::filesystem::exists(folder / "given.hst")) << "the user's choice serves";
    // Outside template mode the macro's name serves, unasked.
    EXPECT_EQ(stubCommand(12080, {0x4}, (folder / "given.hst").c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "given.hst"));
    std::filesystem::remove_all(folder);
}

// VtHstSetAttr acts on the window's graph as its menu items do: the menu
// marks show what the macro set.
TEST_F(HistogramWindowTest, SetAttrChangesTheGraphAsTheMenuDoes)
{
    const HWND colour = openHistogram(IMC_RGB);
    ASSERT_NE(colour, nullptr);
    struct Row {
        const char* what;
        LONG attribute, value;
        UINT item;
        bool marked;
    };
    const Row rows[] = {
        {"bars", 106, 1, 1308, true},
        {"line", 106, 0, 1307, true},
        {"second channel hidden", 121, 0, 1206, false},
        {"second channel shown", 121, 1, 1206, true},
        {"third channel hidden", 122, 0, 1207, false},
        {"table", 113, 1, 1311, true},
        {"graph", 113, 0, 1311, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(command(kSetAttr, {row.attribute, row.value}), 0);
        EXPECT_EQ(marked(colour, row.item), row.marked);
    }
    EXPECT_EQ(command(kSetAttr, {113, 1}), 0);
    EXPECT_TRUE(visible(colour, 101)) << "the table shows in the graph area";
}

// The table view lists every bin with its value and the counts of each
// channel, the ones VtHstGet reads; the line graph takes its place again.
TEST_F(HistogramWindowTest, TheTableViewListsTheBinValuesAndTheCountsOfEachChannel)
{
    const HWND colour = openHistogram(IMC_RGB);
    ASSERT_NE(colour, nullptr);
    const std::vector<double> v = counts();
    ASSERT_EQ(v.size(), 768u);
    click(colour, 1311);
    EXPECT_TRUE(marked(colour, 1311));
    const HWND area = GetDlgItem(colour, 101);
    ASSERT_TRUE(visible(colour, 101));
    HGLOBAL text = GridToHandle(area, GRID_SAVE_NO_TITLES | GRID_SAVE_NO_ROW_TITLES | GRID_SAVE_NO_CAPTION);
    ASSERT_NE(text, nullptr);
    std::istringstream in(static_cast<const char*>(GlobalLock(text)));
    int row = 0;
    for (std::string line; std::getline(in, line) && row < 256; ++row) {
        std::istringstream cells(line);
        double bin = -1, red = -1, green = -1, blue = -1;
        cells >> bin >> red >> green >> blue;
        SCOPED_TRACE(line);
        EXPECT_EQ(bin, row);
        EXPECT_EQ(red, v[static_cast<size_t>(row)]);
        EXPECT_EQ(green, v[static_cast<size_t>(256 + row)]);
        EXPECT_EQ(blue, v[static_cast<size_t>(512 + row)]);
    }
    GlobalUnlock(text);
    GlobalFree(text);
    EXPECT_EQ(row, 256);
    click(colour, 1307);
    EXPECT_FALSE(marked(colour, 1311));
    EXPECT_FALSE(visible(colour, 101));
}

} // namespace
} // namespace histtest::window
