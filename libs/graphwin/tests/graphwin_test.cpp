// The graph window library's parts that no tool test reaches alike: the
// hook of the save dialog's output boxes as each tool asks it to answer,
// the save dialog's answers and refusals, the channels' curves shown and
// named, the flag names of the recorded saves, the value buffers' refusals and
// moves, and the transfer option items.
#include "graphwin/corearray.h"
#include "graphwin/graph.h"
#include "graphwin/menus.h"
#include "graphwin/output.h"
#include "graphwin/savedlg.h"

#include <vtsys/commdlg.h>
#include <vtsys/harness.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kFirst = 1313, kSecond = 1314, kThird = 1315;
constexpr graphwin::OutputBox kBoxes[] = {{kFirst, 0x100}, {kSecond, 0x200}, {kThird, 0x400}};

// A window standing for the hook's dialog, with the three boxes.
class OutputHookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog = CreateWindow("STATIC", "hook", WS_POPUP, 0, 0, 300, 60, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(dialog, nullptr);
        for (int id : {kFirst, kSecond, kThird})
            ASSERT_NE(CreateWindow("BUTTON", "box", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10 * (id - kFirst), 0, 10,
                          10, dialog, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr),
                nullptr);
    }
    void TearDown() override
    {
        if (dialog)
            DestroyWindow(dialog);
    }

    UINT_PTR start(graphwin::OutputChoice& choice)
    {
        OPENFILENAMEA ofn {};
        ofn.lStructSize = sizeof ofn;
        ofn.lCustData = reinterpret_cast<LPARAM>(&choice);
        return graphwin::OutputOptionsHook(dialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&ofn));
    }
    UINT_PTR command(int id, WORD code)
    {
        return graphwin::OutputOptionsHook(dialog, WM_COMMAND, MAKEWPARAM(id, code), 0);
    }
    UINT_PTR notice(UINT code)
    {
        NMHDR header {};
        header.hwndFrom = dialog;
        header.code = code;
        return graphwin::OutputOptionsHook(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    }
    bool checked(int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

    HWND dialog = nullptr;
};

TEST_F(OutputHookTest, TheBoxesShowTheBitsAndAClickFlipsOnlyItsOwn)
{
    graphwin::OutputChoice choice {0x100 | 0x400 | 0x1, kBoxes, false};
    EXPECT_EQ(start(choice), 1u);
    EXPECT_TRUE(checked(kFirst));
    EXPECT_FALSE(checked(kSecond));
    EXPECT_TRUE(checked(kThird));

    EXPECT_EQ(command(kSecond, BN_CLICKED), 1u);
    EXPECT_EQ(choice.bits, 0x100u | 0x200u | 0x400u | 0x1u);
    EXPECT_EQ(command(kFirst, BN_CLICKED), 1u);
    EXPECT_EQ(choice.bits, 0x200u | 0x400u | 0x1u) << "a bit outside the boxes stays as it was";
    // Another notification of a box is the box's but flips nothing; a
    // control that is no box is not the hook's.
    EXPECT_EQ(command(kThird, BN_SETFOCUS), 1u);
    EXPECT_EQ(command(kThird + 1, BN_CLICKED), 0u);
    EXPECT_EQ(command(IDOK, BN_CLICKED), 0u);
    EXPECT_EQ(choice.bits, 0x200u | 0x400u | 0x1u);
}

TEST_F(OutputHookTest, NoticesAreAnsweredAsTheToolAsks)
{
    struct Case {
        bool everyNotice;
        UINT code;
        UINT_PTR answer;
    };
    const Case cases[] = {
        {false, CDN_INITDONE, 1},
        {false, CDN_FILEOK, 0},
        {false, CDN_SELCHANGE, 0},
        {true, CDN_INITDONE, 1},
        {true, CDN_FILEOK, 1},
        {true, CDN_SELCHANGE, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "every notice " << c.everyNotice << ", code " << c.code);
        graphwin::OutputChoice choice {0, kBoxes, c.everyNotice};
        start(choice);
        EXPECT_EQ(notice(c.code), c.answer);
        EXPECT_EQ(choice.bits, 0u);
    }
}

// The file dialog as a tool shows it: the owner and the second window
// disabled while it is open and enabled again after it, the overwrite
// prompt unless appending, and the chosen path answered; a cancel is
// silent, a path longer than the tool's buffer is refused in words
// (FNERR_BUFFERTOOSMALL, 0x3003).
TEST(SaveFileDialog, AnswersTheChosenPathAndSaysWhyItWasNotShown)
{
    const HWND owner = CreateWindow("STATIC", "owner", WS_POPUP, 0, 0, 100, 60, nullptr, nullptr, nullptr, nullptr);
    const HWND other = CreateWindow("STATIC", "other", WS_POPUP, 0, 0, 100, 60, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(other, nullptr);
    static const VtDlgTemplate kBoxes = {"Boxes", 0, "", WS_CHILD | DS_CONTROL, 0, 0, 10, 10, nullptr, 0, nullptr, 0};
    vtsysRegisterDialogTemplate(nullptr, &kBoxes);
    const graphwin::SaveFileDialog dialog {.owner = owner,
        .alsoDisabled = other,
        .boxes = &kBoxes,
        .hook = nullptr,
        .filter = "*.HST\0*.hst\0",
        .title = "統計を保存",
        .defaultExtension = "hst",
        .flags = OFN_HIDEREADONLY,
        .tool = "histogram"};
    const std::string longPath = "/tmp/" + std::string(40, 'a') + ".hst";
    const struct {
        const char* name;
        bool append;
        std::string answer;
        size_t buffer;
        bool chosen;
        const char* said;
    } cases[] = {
        {"a new file", false, "/tmp/out/counts.hst", 64, true, ""},
        {"an append", true, "/tmp/out/counts.hst", 64, true, ""},
        {"a cancel", false, "", 64, false, ""},
        {"a path too long", false, longPath, 16, false,
            "Vistrel Prime: histogram: the save dialog could not be shown (error 12291)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vtsys::harness::ShownFileDialog seen;
        bool disabled = false;
        vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& d) {
            seen = d;
            disabled = !IsWindowEnabled(owner) && !IsWindowEnabled(other);
            return c.answer.empty() ? std::vector<std::string> {} : std::vector<std::string> {c.answer};
        });
        std::vector<char> file(c.buffer, '\0');
        std::snprintf(file.data(), file.size(), "%s", "counts");
        graphwin::OutputChoice choice {0, {}, false};
        testing::internal::CaptureStderr();
        const bool chosen = graphwin::AskOutputFile(dialog, c.append, "/tmp/out/", choice, file);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        vtsys::harness::setFileDialogResponder(nullptr);

        EXPECT_EQ(chosen, c.chosen);
        if (chosen) {
            EXPECT_EQ(std::string(file.data()), c.answer);
        }
        EXPECT_TRUE(disabled);
        EXPECT_TRUE(IsWindowEnabled(owner));
        EXPECT_TRUE(IsWindowEnabled(other));
        EXPECT_EQ(seen.owner, owner);
        EXPECT_EQ(seen.title, "統計を保存");
        EXPECT_EQ(seen.fileName, "counts");
        EXPECT_EQ(seen.initialDir, "/tmp/out/");
        EXPECT_EQ(seen.defaultExtension, "hst");
        EXPECT_EQ((seen.flags & OFN_OVERWRITEPROMPT) != 0, !c.append);
        EXPECT_NE(seen.flags & OFN_HIDEREADONLY, 0u);
    }
    DestroyWindow(owner);
    DestroyWindow(other);
}

LONG CALLBACK noData(LONG, HGRPLOT, GrPlotRequest*)
{
    return 0;
}

// A grey window has one curve, a colour one three: a channel's mark and
// its curve's visibility go together, a channel outside 0 to 2 or without
// a curve changes nothing and has no name.
TEST(ChannelCurves, AChannelsMarkAndCurveGoTogetherAndOtherChannelsAreLeftAlone)
{
    int record = 0;
    const HGRGRAPH graph = graphwin::CreateGraph(&record, "Graph", "X", "Y", "Legend");
    ASSERT_NE(graph, nullptr);
    const HGRPLOT red = graphwin::AddCurve(graph, "R:赤", 0x0000FF, 0, true, &noData);
    ASSERT_NE(red, nullptr);
    const std::array<uint32_t, 3> curves {graphwin::IdOf(red), 0, 0};
    const auto visible = [&] {
        LONG on = 0;
        GrPlotControl(red, GRP_VISIBLE, 0, 0, &on);
        return on != 0;
    };
    std::array<bool, 3> shown {true, true, true};

    graphwin::ShowChannelCurve(shown, curves, 0, false);
    EXPECT_EQ(shown, (std::array<bool, 3> {false, true, true}));
    EXPECT_FALSE(visible());
    EXPECT_FALSE(graphwin::ChannelCurveShown(shown, 0));
    // A channel without a curve keeps its mark for the curve made later.
    graphwin::ShowChannelCurve(shown, curves, 2, false);
    EXPECT_EQ(shown, (std::array<bool, 3> {false, true, false}));
    for (int outside : {-1, 3}) {
        graphwin::ShowChannelCurve(shown, curves, outside, true);
        EXPECT_EQ(shown, (std::array<bool, 3> {false, true, false})) << outside;
        EXPECT_FALSE(graphwin::ChannelCurveShown(shown, outside)) << outside;
        EXPECT_EQ(graphwin::ChannelCurveName(curves, outside), "") << outside;
    }
    EXPECT_FALSE(visible());
    graphwin::ShowChannelCurve(shown, curves, 0, true);
    EXPECT_TRUE(visible());
    EXPECT_TRUE(graphwin::ChannelCurveShown(shown, 0));

    EXPECT_EQ(graphwin::ChannelCurveName(curves, 0), "R:赤");
    EXPECT_EQ(graphwin::ChannelCurveName(curves, 1), "");
    GrGraphDestroy(graph);
}

// The names follow the macro language's flag constants in one order
// (data or statistics first); flags no save statement names (S_DDE,
// S_CLIPBOARD, S_PRINTER) are left out.
TEST(SaveStatements, NameTheFlagsInTheirOrderAndQuoteTheFile)
{
    using namespace graphwin::output_flags;
    const struct {
        unsigned flags;
        const char* names;
    } cases[] = {
        {0, "+S_DATA"},
        {kData, "+S_DATA"},
        {kStats, "+S_STATS"},
        {kStats | kAppend | kHeader, "+S_STATS+S_APPEND+S_HEADER"},
        {kCoords | kXAxis | kLegend | kData, "+S_DATA+S_LEGEND+S_X_AXIS+S_COORDS"},
        {kData | kAppend | kHeader | kLegend | kXAxis | kCoords,
            "+S_DATA+S_APPEND+S_HEADER+S_LEGEND+S_X_AXIS+S_COORDS"},
        {kDde | kClipboard | kPrinter | kStats, "+S_STATS"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(graphwin::SaveFlagNames(c.flags), c.names) << c.flags;
    EXPECT_EQ(graphwin::FileSaveStatement("VtHst", "/tmp/out/a.hst", "+S_DATA+S_HEADER"),
        "VtHstSave(\"/tmp/out/a.hst\",  S_DATA+S_HEADER)");
}

TEST(CoreArray, RefusesEmptyAndOversizedCountsAndStaysEmpty)
{
    graphwin::CoreArray a;
    EXPECT_FALSE(a.Allocate(0));
    EXPECT_TRUE(a.empty());
    // More doubles than a 32-bit block can hold.
    EXPECT_FALSE(a.Allocate(size_t(std::numeric_limits<uint32_t>::max()) / sizeof(double) + 1));
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.size(), 0u);
}

TEST(CoreArray, HoldsZerosAndMovesItsBlockAlong)
{
    graphwin::CoreArray a;
    ASSERT_TRUE(a.Allocate(1000));
    ASSERT_EQ(a.size(), 1000u);
    for (double v : a.span())
        ASSERT_EQ(v, 0.0);
    a[999] = 7.5;
    const double* block = a.data();

    graphwin::CoreArray b(std::move(a));
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b.data(), block);
    EXPECT_EQ(b[999], 7.5);

    graphwin::CoreArray c;
    ASSERT_TRUE(c.Allocate(3));
    c = std::move(b);
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(c.size(), 1000u);
    EXPECT_EQ(c[999], 7.5);
    // A new allocation lets the old block go and starts from zeros.
    ASSERT_TRUE(c.Allocate(4));
    EXPECT_EQ(c.size(), 4u);
    EXPECT_EQ(c[3], 0.0);
}

// Each option item stands for the output flag its text names (S_HEADER
// 0x100, S_X_AXIS 0x400, S_STATS 0x2, S_LEGEND 0x200, S_COORDS 0x800), and
// only the items a window has are marked.
TEST(TransferOptions, EachItemStandsForItsOwnFlagAndIsMarkedByIt)
{
    const struct {
        UINT id;
        WORD flag;
    } items[] = {{514, 0x100}, {515, 0x400}, {516, 0x2}, {517, 0x200}, {518, 0x800}};
    for (const auto& item : items)
        EXPECT_EQ(graphwin::TransferOptionFlag(item.id), item.flag) << item.id;
    EXPECT_EQ(graphwin::TransferOptionFlag(513), 0);
    EXPECT_EQ(graphwin::TransferOptionFlag(519), 0);

    HMENU menu = CreatePopupMenu();
    ASSERT_NE(menu, nullptr);
    for (const auto& item : items)
        AppendMenu(menu, MF_STRING, item.id, "option");
    const auto marked = [&](UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; };
    // The histogram's items end with the legend: the coordinates stay as
    // they were (checked here).
    CheckMenuItem(menu, 518, MF_BYCOMMAND | MF_CHECKED);
    const struct {
        WORD bits;
        UINT last;
        bool marks[5]; // 514 to 518
    } rounds[] = {
        {0x100 | 0x2, 517, {true, false, true, false, true}},
        {0x400 | 0x200, 518, {false, true, false, true, false}},
    };
    for (const auto& round : rounds) {
        graphwin::MarkTransferOptions(menu, round.bits, round.last);
        for (UINT id = 514; id <= 518; ++id)
            EXPECT_EQ(marked(id), round.marks[id - 514]) << "bits " << round.bits << ", item " << id;
    }
    DestroyMenu(menu);
}

} // namespace
