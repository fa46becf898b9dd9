// The measurement tool's window in the program on the offscreen platform:
// the settings it starts from (each read with its rules), the basic and
// advanced layouts with their tabs and controls, the pages the tabs and
// the commands show with what they record, VtMeasShow, VtMeasMove and
// VtMeasSize on the window, and the colours given to the features and the
// default objects of every image.
#include "batch_run.h"
#include "macro_cases.h"
#include "meas_mouse_fixture.h"

#include "featurespage.h"
#include "measdialog.h"
#include "measpage.h"
#include "meastools.h"
#include "vtmsur32_macro.h"

#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using vtmsur::PageInLayout;
using vtmsur::ReadWindowSettings;
using vtmsur::WindowSettings;

// Settings held in memory, as the settings section answers them: a binary
// value only at its own size.
class MemoryStore : public vtmsur::PageStore {
public:
    // A missing key gives the caller's own fallback, so a store with nothing in it makes the
    // reader show its built-in defaults. The "nothing stored" case rests on this.
    int getInt(const char* key, int fallback) const override
    {
        const auto it = ints.find(key);
        return it != ints.end() ? it->second : fallback;
    }
    // Doubles are not held at all: the key is ignored here and setDouble drops what it is given. A
    // test that needs a double to survive a write and a read must first give this store a map for
    // them.
    double getDouble(const char*, double fallback) const override { return fallback; }
    void setInt(const char* key, int value) override { ints[key] = value; }
    void setDouble(const char*, double) override { }
    // The stored length must equal the requested size exactly; a longer value is refused as well
    // as a shorter one. On refusal the buffer is left untouched, so a default the caller has
    // already put there survives.
    bool getBinary(const char* key, void* buffer, size_t size) const override
    {
        const auto it = bytes.find(key);
        if (it == bytes.end() || it->second.size() != size)
            return false;
        std::memcpy(buffer, it->second.data(), size);
        return true;
    }
    // Replaces the whole entry, so the vector's size is the size last written. The tests read that
    // size back to check how many bytes the window settings take.
    void setBinary(const char* key, const void* data, size_t size) override
    {
        const auto* p = static_cast<const unsigned char*>(data);
        bytes[key].assign(p, p + size);
    }
    // Open to the tests, which fill the maps directly to store values of odd lengths and inspect
    // them after a write. Note that operator[] on a missing key adds an empty entry, while the
    // getters above use find and add nothing.
    std::map<std::string, int> ints;
    std::map<std::string, std::vector<unsigned char>> bytes;
};

// The measurement table the window starts with (one entry per FeatureType).
const std::array<int, vtmsur::kKindCount> kDefaults
    = {0, 3, 2, 2, 3, 2, 0, 3, 2, 11, 9, 9, 3, 11, 11, 11, 9, 0, 14, 15, -1, 3};

// Lays the values out as they stand in memory, four bytes for each in the machine's byte order.
// The 22 entries of kDefaults become 22 * 4 = 88 bytes, the one length the reader takes.
std::vector<unsigned char> int32Bytes(const std::vector<int32_t>& values)
{
    std::vector<unsigned char> out(values.size() * 4);
    std::memcpy(out.data(), values.data(), out.size());
    return out;
}

TEST(MeasurementWindowSettings, EachValueIsReadWithItsRule)
{
    struct Case {
        const char* name;
        std::map<std::string, int> stored;
        bool advanced;
        int page;
        bool autoAdd;
    };
    // The stored page is a page number, not a tab position. Page 4 is kept in the advanced layout
    // but becomes 0 in the basic one, which has no tab for it; page 3 is kept in both. For the two
    // switches a value other than 0 counts as on, hence the cases with 5 and 2.
    const Case cases[] = {
        {"nothing stored", {}, true, 0, true},
        {"basic", {{"ShowPassFail", 0}}, false, 0, true},
        {"layout 5 reads as advanced", {{"ShowPassFail", 5}}, true, 0, true},
        {"page 7 opens the features", {{"CurrentPage", 7}}, true, 0, true},
        {"page -1 opens the features", {{"CurrentPage", -1}}, true, 0, true},
        {"advanced options in advanced", {{"CurrentPage", 4}}, true, 4, true},
        {"advanced options in basic", {{"CurrentPage", 4}, {"ShowPassFail", 0}}, false, 0, true},
        {"measurements in basic", {{"CurrentPage", 1}, {"ShowPassFail", 0}}, false, 0, true},
        {"options in basic", {{"CurrentPage", 3}, {"ShowPassFail", 0}}, false, 3, true},
        {"auto add off", {{"AutoAdd", 0}}, true, 0, false},
        {"auto add 2 reads as on", {{"AutoAdd", 2}}, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store for each case, so that a key left out of `stored` is really absent and the
        // fallback is what gets tested.
        MemoryStore store;
        store.ints = c.stored;
        const WindowSettings w = ReadWindowSettings(store);
        EXPECT_EQ(w.advanced, c.advanced);
        EXPECT_EQ(w.page, c.page);
        EXPECT_EQ(w.autoAdd, c.autoAdd);
    }
}

TEST(MeasurementWindowSettings, TheMeasurementTableIsTakenOnlyWhole)
{
    // Starts from the defaults and changes entry 1 from 3 to 4. That entry is what tells an
    // accepted table from the fallback, since entry 20 is -1 in both.
    std::vector<int32_t> mine(kDefaults.begin(), kDefaults.end());
    mine[1] = 4; // radius for lines
    mine[20] = -1;
    std::vector<int32_t> outOfRange = mine;
    // The highest entry in the defaults is 15, so 16 lies just above the values in use; -2 below
    // lies just under -1, which is accepted as "none". Each of these tables has one bad entry and
    // is otherwise equal to `mine`.
    outOfRange[3] = 16;
    std::vector<int32_t> belowNone = mine;
    belowNone[5] = -2;
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        bool used;
    };
    // One byte too few and one too many around the right length. The contents are otherwise good,
    // so it is the length alone that has these tables refused.
    std::vector<unsigned char> short87 = int32Bytes(mine);
    short87.pop_back();
    std::vector<unsigned char> long89 = int32Bytes(mine);
    long89.push_back(0);
    const Case cases[] = {
        {"88 bytes with -1 for type 20", int32Bytes(mine), true},
        {"87 bytes", short87, false},
        {"89 bytes", long89, false},
        {"an entry of 16", int32Bytes(outOfRange), false},
        {"an entry of -2", int32Bytes(belowNone), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStore store;
        store.bytes["CurrentMeasures"] = c.bytes;
        const WindowSettings w = ReadWindowSettings(store);
        if (c.used) {
            EXPECT_EQ(w.measures[1], 4);
            EXPECT_EQ(w.measures[20], -1);
        } else {
            // The whole table is compared: a refused one must not leave its good entries behind.
            // Entry 1 was stored as 4 and has to read as 3 again.
            EXPECT_EQ(w.measures, kDefaults);
        }
    }
}

TEST(MeasurementWindowSettings, TheLabelFontIsSixtyBytesOrTheBoldSystemFont)
{
    MemoryStore none;
    // An empty store, so this is the fallback font. Its height of 16 and weight of 700 differ from
    // the 22 and 400 stored further down, so the two outcomes can't be confused.
    const LOGFONT fallback = ReadWindowSettings(none).font;
    EXPECT_EQ(fallback.lfHeight, 16);
    EXPECT_EQ(fallback.lfWidth, 0);
    EXPECT_EQ(fallback.lfWeight, 700);

    LOGFONT mine {};
    mine.lfHeight = 22;
    mine.lfWeight = 400;
    std::strcpy(mine.lfFaceName, "Courier");
    MemoryStore whole;
    // 60 bytes is the full size of the ANSI LOGFONT: 28 bytes of numbers and flags, then 32 for
    // the face name.
    whole.setBinary("DisplayFont", &mine, 60);
    const LOGFONT read = ReadWindowSettings(whole).font;
    EXPECT_EQ(read.lfHeight, 22);
    EXPECT_STREQ(read.lfFaceName, "Courier");

    MemoryStore cut;
    // The 59 bytes still contain the height of 22 at their start, yet the fallback's 16 must come
    // back: a font that is cut short is dropped as a whole, not used as far as it goes.
    cut.setBinary("DisplayFont", &mine, 59);
    EXPECT_EQ(ReadWindowSettings(cut).font.lfHeight, 16);
}

TEST(MeasurementWindowSettings, WhatIsWrittenIsReadBack)
{
    WindowSettings w;
    // Both switches are set against the defaults, which are on, so a false read back can come only
    // from what was written.
    w.advanced = false;
    w.autoAdd = false;
    w.measures[9] = 13;
    w.font = vtmsur::DefaultLabelFont();
    w.font.lfHeight = 30;
    MemoryStore store;
    vtmsur::WriteWindowSettings(w, store);
    EXPECT_EQ(store.bytes["CurrentMeasures"].size(), 88u);
    EXPECT_EQ(store.bytes["DisplayFont"].size(), 60u);
    const WindowSettings r = ReadWindowSettings(store);
    EXPECT_FALSE(r.advanced);
    EXPECT_FALSE(r.autoAdd);
    // The default here is 11. Reading 13 also shows that the rest of the table was written with
    // acceptable entries, because one bad entry would have brought all the defaults back.
    EXPECT_EQ(r.measures[9], 13);
    EXPECT_EQ(r.font.lfHeight, 30);
}

TEST(MeasurementWindowSettings, TabsAndPagesOfTheTwoLayouts)
{
    // In the advanced layout tab and page numbers coincide. Code that mixes the two up therefore
    // works there and fails in the basic layout, which is why both maps are checked in both
    // directions.
    const vtmsur::TabMap advanced = vtmsur::TabsOf(true);
    EXPECT_EQ(advanced.count, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(advanced.tabToPage[static_cast<size_t>(i)], i);
        EXPECT_EQ(advanced.pageToTab[static_cast<size_t>(i)], i);
    }
    const vtmsur::TabMap basic = vtmsur::TabsOf(false);
    EXPECT_EQ(basic.count, 3);
    // Basic tabs 0, 1 and 2 show pages 0, 2 and 3, so after the first tab the numbers no longer
    // agree.
    EXPECT_EQ((std::array<int, 3> {basic.tabToPage[0], basic.tabToPage[1], basic.tabToPage[2]}),
        (std::array<int, 3> {0, 2, 3}));
    // -1 marks a page that has no tab in this layout. PageInLayout turns such a page into page 0,
    // not into a neighbouring one: page 1 gives 0, while page 2 stays 2.
    EXPECT_EQ(basic.pageToTab[1], -1);
    EXPECT_EQ(basic.pageToTab[4], -1);
    EXPECT_EQ(PageInLayout(1, false), 0);
    EXPECT_EQ(PageInLayout(2, false), 2);
}

// ---- The window in the program ----

class MeasurementWindow : public meastest::MeasurementTools {
protected:
    void SetUp() override
    {
        // A failed ASSERT inside the base SetUp returns from that function alone. The wrapper
        // makes this one stop too, before it uses a frame that may not have been set up.
        ASSERT_NO_FATAL_FAILURE(meastest::MeasurementTools::SetUp());
        vtmsur::tool().Enter(frame, nullptr);
        view = openImage(300, 200);
    }
    void TearDown() override
    {
        // The tool's task goes first, while the frame and images of the base fixture still exist;
        // the base TearDown then puts those away. The base version is not called by itself, so the
        // call below must stay.
        vtmsur::tool().dropTask();
        meastest::MeasurementTools::TearDown();
    }
    // The settings as a test stores them before the tool starts.
    void store(const char* key, int value) const { vtmsur::OpenPageStore(frame)->setInt(key, value); }
    // Goes to the program's own settings store, not to a MemoryStore. A running task has already
    // read its settings, so a test that stores new ones first drops the task and then starts the
    // tool again.
    void storeBytes(const char* key, const void* bytes, size_t size) const
    {
        vtmsur::OpenPageStore(frame)->setBinary(key, bytes, size);
    }
    // The tool shown from its menu.
    vtmsur::MeasurementDialog* showTool()
    {
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and can't be
        // used in a function that returns one. The caller must check the returned pointer instead.
        EXPECT_EQ(vtmsur::tool().enterMenu(pfx::MenuCall {nullptr, frame, 0, 0, 0, 1, nullptr}), 0);
        // Asks for the task without having one made, so a menu call that started nothing shows up
        // as null here. The member `task` is set as a side effect, and item(), shown() and the
        // click helpers depend on it.
        task = vtmsur::tool().task(false);
        if (!task)
            return nullptr;
        // Lets messages that were posted while the window was being made be handled before a test
        // looks at its controls.
        vtsys::harness::pumpPending();
        return vtmsur::WindowOf(*task);
    }
    // Needs `task` to be set and its window to exist, as both are used without a check. Call it
    // after showTool has returned a window.
    HWND item(int id) const { return GetDlgItem(vtmsur::WindowOf(*task)->hwnd(), id); }
    // IsWindowVisible takes the parents into account, so this is true only while the dialog itself
    // is showing as well.
    bool shown(int id) const { return IsWindowVisible(item(id)) != FALSE; }
    std::vector<std::string> tabCaptions() const
    {
        std::vector<std::string> out;
        const HWND tabs = item(vtmsur::kIdTabs);
        const int n = static_cast<int>(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char caption[64] = {};
            TCITEM tc {};
            tc.mask = TCIF_TEXT;
            tc.pszText = caption;
            tc.cchTextMax = sizeof caption;
            SendMessage(tabs, TCM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tc));
            out.emplace_back(caption);
        }
        return out;
    }
    // The user's click on tab `tab`.
    void clickTab(int tab) const
    {
        const HWND dialog = vtmsur::WindowOf(*task)->hwnd();
        // TCM_SETCURSEL moves the selection without telling the parent, so the TCN_SELCHANGE a
        // real click would cause is sent by hand afterwards. Without it the dialog would stay on
        // its old page. `tab` is a position in the present layout: 1 is page 1 in advanced but
        // page 2 in basic.
        SendMessage(item(vtmsur::kIdTabs), TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
        NMHDR header {item(vtmsur::kIdTabs), static_cast<UINT_PTR>(vtmsur::kIdTabs), TCN_SELCHANGE};
        SendMessage(dialog, WM_NOTIFY, vtmsur::kIdTabs, reinterpret_cast<LPARAM>(&header));
    }
    void click(int id) const
    {
        // Sends just the notice of the click. It does not turn a check box over, so a test sets
        // the box with CheckDlgButton before it calls this.
        SendMessage(vtmsur::WindowOf(*task)->hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
            reinterpret_cast<LPARAM>(item(id)));
    }
    // A macro command served by the tool in this program (values as they
    // are: numbers or addresses); `out` as argument 3.
    LONG command(UINT number, std::initializer_list<LONG_PTR> values, void* out = nullptr, LONG outSize = 0) const
    {
        // The request is zeroed first, so arguments that are not given read as 0 with no flags.
        // Values are LONG_PTR because some commands take an address in the same place where others
        // take a number.
        MacroRequest r {};
        r.size = MACRO_REQUEST_SIZE;
        r.command = number;
        for (LONG_PTR v : values)
            r.values[r.argCount++] = v;
        if (out) {
            // The output always takes the third place, however few values were given. With {1001,
            // 0} argCount is 2 after the loop and is raised to 3, so that the handler sees the
            // buffer as an argument.
            r.values[2] = reinterpret_cast<LONG_PTR>(out);
            r.flags[2] = MACRO_ARG_OUT;
            r.sizes[2] = outSize;
            r.argCount = std::max<SHORT>(r.argCount, 3);
        }
        ProgressCallback progress = nullptr;
        return vtmsur::tool().serve(
            vtmsur32::kMacroExecFunctionHandlers, frame, static_cast<int>(number), &r, &progress);
    }
    // The code is made of bits: 5 chooses the advanced layout and 3 the basic one, and 16, 64 or
    // 128 added to it asks for a page. The answer is 0 when the window is shown.
    LONG show(int code) const { return command(14100, {code}); }

    HWND view = nullptr;
    // Belongs to the tool and is not deleted here. After dropTask the pointer is stale until
    // showTool or the test itself sets it again.
    vtmsur::MeasurementTask* task = nullptr;
};

TEST_F(MeasurementWindow, TheBasicLayoutHasThreeTabsAndNoChoiceControls)
{
    vtmsur::MeasurementDialog* w = showTool();
    ASSERT_NE(w, nullptr);
    // Sets the layout explicitly, so the test does not depend on the one the tool happens to start
    // in.
    ASSERT_EQ(show(5), 0); // MEASSHOW_SHOWADVANCED
    EXPECT_EQ(tabCaptions(), (std::vector<std::string> {"図形", "測定値", "入出力", "オプション", "詳細オプション"}));
    // The button to the basic layout belongs to this group because it is offered only in the
    // advanced one; its counterpart kIdAdvanced shows the other way round in both halves of the
    // test.
    for (int id : {vtmsur::kIdChoice, vtmsur::kIdAutoAdd, vtmsur::kIdAdd, vtmsur::kIdRemove, vtmsur::kIdManualGroup,
             vtmsur::kIdChoiceLabel, vtmsur::kIdBasic}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(shown(id));
    }
    EXPECT_FALSE(shown(vtmsur::kIdAdvanced));

    ASSERT_EQ(show(3), 0); // MEASSHOW_SHOWBASIC
    EXPECT_EQ(task->state(false)->layout, 0);
    EXPECT_EQ(tabCaptions(), (std::vector<std::string> {"図形", "入出力", "オプション"}));
    for (int id : {vtmsur::kIdChoice, vtmsur::kIdAutoAdd, vtmsur::kIdAdd, vtmsur::kIdRemove, vtmsur::kIdManualGroup,
             vtmsur::kIdChoiceLabel, vtmsur::kIdBasic}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(shown(id));
    }
    EXPECT_TRUE(shown(vtmsur::kIdAdvanced));
    EXPECT_TRUE(shown(vtmsur::kIdUpdate));
    EXPECT_TRUE(shown(vtmsur::kIdDisplayFeatures));
    char label[64] = {};
    // The label is hidden at this point, but a hidden control keeps its text and can still be
    // asked for it.
    GetWindowText(item(vtmsur::kIdChoiceLabel), label, sizeof label);
    EXPECT_STREQ(label, "測定値表示.:");
}

TEST_F(MeasurementWindow, TheStoredPageIsOpenedWithTheRulesOfTheLayout)
{
    struct Case {
        int layout, page, opened;
    };
    for (const Case c : {Case {1, 7, 0}, Case {0, 4, 0}, Case {1, 4, 4}, Case {0, 3, 3}, Case {0, 1, 0}}) {
        SCOPED_TRACE(std::to_string(c.layout) + " " + std::to_string(c.page));
        // Dropped before the new values are stored: the tool reads them when it starts, and
        // nothing the old task does on its way out can then replace them.
        vtmsur::tool().dropTask();
        store("ShowPassFail", c.layout);
        store("CurrentPage", c.page);
        vtmsur::MeasurementDialog* w = showTool();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->CurrentPage(), c.opened);
        const int tab = static_cast<int>(SendMessage(item(vtmsur::kIdTabs), TCM_GETCURSEL, 0, 0));
        // The selected tab is turned back into a page through the map of the layout, so the tab
        // control and the page have to agree. For layout 0 and page 3 the selected tab must be 2.
        EXPECT_EQ(vtmsur::TabsOf(c.layout == 1).tabToPage[static_cast<size_t>(tab)], c.opened);
    }
}

TEST_F(MeasurementWindow, TheStoredMeasurementTableIsUsedOnlyAtEightyEightBytes)
{
    std::vector<int32_t> mine(kDefaults.begin(), kDefaults.end());
    mine[1] = 4;
    // The same 88-byte array, stored without its last byte. Entry 1 is still 4 in those bytes, so
    // seeing the defaults proves that the table was refused.
    storeBytes("CurrentMeasures", mine.data(), 87);
    // Passing true makes the task and its state when there are none. The settings are read at that
    // point, without a window being shown.
    vtmsur::ToolState* s = vtmsur::tool().task(true)->state(true);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->currentMeasures, kDefaults);
    vtmsur::tool().dropTask();

    storeBytes("CurrentMeasures", mine.data(), 88);
    s = vtmsur::tool().task(true)->state(true);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->currentMeasures[1], 4);
    EXPECT_EQ(s->currentMeasures[20], -1);
}

TEST_F(MeasurementWindow, TabsSwitchPagesAndRecordWhatTheyShow)
{
    ASSERT_NE(showTool(), nullptr);
    ASSERT_EQ(show(5), 0);
    // Clears what showing the window recorded, so that the first comparison in the loop sees its
    // own statement and nothing before it.
    takeStatements();
    struct Case {
        int tab, page;
        const char* statement;
    };
    // Ordered so that each click leads to a page other than the one showing. The walk starts at 3
    // because page 0 is the current one, and it returns to 0 last.
    const Case advanced[] = {{3, 3, "VtMeasShow(MEASSHOW_SHOWOPTIONS)"},
        {1, 1, "VtMeasShow(MEASSHOW_SHOWMEASUREMENTS)"}, {4, 4, "VtMeasShow(MEASSHOW_SHOWADVOPTIONS)"},
        {2, 2, "VtMeasShow(MEASSHOW_SHOWINPUTOUTPUT)"}, {0, 0, "VtMeasShow(MEASSHOW_SHOWFEATURES)"}};
    for (const Case& c : advanced) {
        SCOPED_TRACE(c.statement);
        clickTab(c.tab);
        EXPECT_EQ(vtmsur::WindowOf(*task)->CurrentPage(), c.page);
        EXPECT_EQ(takeStatements(), (std::vector<std::string> {c.statement}));
        // The page is stored as soon as it is switched, not when the tool is put away. The
        // fallback of -1 would show a key that was never written.
        EXPECT_EQ(vtmsur::OpenPageStore(frame)->getInt("CurrentPage", -1), c.page);
    }
    // The input and output page shows its output button ("出力する").
    clickTab(2);
    takeStatements();
    std::string line;
    // The pages are child windows of the dialog, and those not showing may still exist, hence the
    // test for visibility. The text buffer is cleared in each round, so a child without control
    // 1024 can't match on the text of the one before.
    for (HWND c = GetWindow(vtmsur::WindowOf(*task)->hwnd(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char text[512] = {};
        GetWindowText(GetDlgItem(c, 1024), text, sizeof text);
        if (IsWindowVisible(c) && std::strstr(text, "出力する"))
            line = text;
    }
    EXPECT_FALSE(line.empty()) << "the input and output page shows no output button";
    // The basic button from the measurements page: the features page.
    clickTab(1);
    takeStatements();
    click(vtmsur::kIdBasic);
    // The measurements page has no tab in the basic layout, so leaving advanced from it falls back
    // to page 0.
    EXPECT_EQ(vtmsur::WindowOf(*task)->CurrentPage(), 0);
    const std::vector<std::string> basic = takeStatements();
    ASSERT_FALSE(basic.empty());
    EXPECT_EQ(basic.front(), "VtMeasShow(MEASSHOW_SHOWBASIC)");
    // Basic: the second tab is the input and output page.
    clickTab(1);
    // The same tab position as the click before the layout change, now with another page behind
    // it: basic tab 1 is page 2.
    EXPECT_EQ(vtmsur::WindowOf(*task)->CurrentPage(), 2);
    EXPECT_EQ(takeStatements(), (std::vector<std::string> {"VtMeasShow(MEASSHOW_SHOWINPUTOUTPUT)"}));
    click(vtmsur::kIdAdvanced);
    EXPECT_EQ(task->state(false)->layout, 1);
    EXPECT_EQ(takeStatements().front(), "VtMeasShow(MEASSHOW_SHOWADVANCED)");
}

TEST_F(MeasurementWindow, ShowMoveAndSizeActOnTheWindow)
{
    ASSERT_NE(showTool(), nullptr);
    const HWND w = vtmsur::WindowOf(*task)->hwnd();
    // Pages by their bits; a basic layout turns the measurements page
    // into the features page.
    struct Case {
        int code, page, layout;
    };
    // The order matters, as each case starts from what the last one left. 65 is 1 + 64 and opens
    // page 3. 129 is 1 + 128 and asks for page 4, but the layout is still basic from the case
    // before, so page 0 opens. 5 alone changes the layout and keeps page 0. The last case, 1, has
    // no page bit and stays on page 4. A layout of -1 is not checked.
    for (const Case c : {Case {65, 3, -1}, Case {5 | 16, 1, 1}, Case {3 | 16, 0, 0}, Case {129, 0, 0}, Case {5, 0, 1},
             Case {5 | 128, 4, 1}, Case {1, 4, 1}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(show(c.code), 0);
        EXPECT_EQ(vtmsur::WindowOf(*task)->CurrentPage(), c.page);
        if (c.layout >= 0) {
            EXPECT_EQ(task->state(false)->layout, c.layout);
        }
        EXPECT_TRUE(IsWindowVisible(w));
    }
    EXPECT_EQ(command(14050, {40, 30}), 0);
    RECT r {};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(command(14110, {500, 400}), 0);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 500);
    EXPECT_EQ(r.bottom - r.top, 400);
    // Changing the size must leave the position from the move above as it was.
    EXPECT_EQ(r.left, 40);
    // Out of range: refused, the window as it was.
    EXPECT_EQ(command(14110, {439, 400}), -7);
    EXPECT_EQ(command(14050, {-308, 0}), -7);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 500);
    EXPECT_EQ(r.left, 40);
    // The close box puts the tool away.
    SendMessage(w, WM_CLOSE, 0, 0);
    // Lets the closing finish before the state is looked at. The state is gone afterwards but the
    // task is not, so `task` may still be asked; the window was kept in `w` because there is no
    // dialog left to get it from.
    vtsys::harness::pumpPending();
    EXPECT_EQ(task->state(false), nullptr);
    EXPECT_FALSE(IsWindow(w));
}

// ---- The colours ----

TEST_F(MeasurementWindow, TheFeatureColourLeavesMeasurementLinesAndLabelsAsTheyAre)
{
    vtmsur::MeasurementTask* t = vtmsur::tool().task(true);
    ASSERT_NE(t, nullptr);
    task = t;
    ASSERT_EQ(command(14000, {1, 0}), 0); // features red
    // Two points and the distance between them.
    LONG a[] = {20, 30}, b[] = {120, 30};
    ASSERT_EQ(command(14190, {20, 1, reinterpret_cast<LONG_PTR>(a)}), 0);
    ASSERT_EQ(command(14190, {20, 1, reinterpret_cast<LONG_PTR>(b)}), 1); // the new feature's index
    // For this kind the array names features, not positions: features 0 and 1, the two points just
    // made, each followed by a zero.
    LONG pair[] = {0, 0, 1, 0};
    ASSERT_EQ(command(14190, {26, 2, reinterpret_cast<LONG_PTR>(pair)}), 2);
    CkGraphOverlay* overlay = vtmsur::ActiveOverlay(*t, false);
    vtmsur::MeasurementDocument* d = vtmsur::DocumentOf(*t, overlay);
    ASSERT_EQ(d->Count(), 3);
    CkGraphObj* point = vtmsur::ObjectOfFeature(overlay, *d->FeatureAt(0));
    CkGraphObj* distance = vtmsur::ObjectOfFeature(overlay, *d->FeatureAt(2));
    ASSERT_NE(point, nullptr);
    ASSERT_NE(distance, nullptr);
    // Shape 11 is what sets a measurement's line apart from a line the user draws, which has shape
    // 0. The colour of the features must pass over it.
    ASSERT_EQ(distance->GetShape(), 11);
    // Taken before any colour is applied, so the checks below can tell "left alone" from "set to
    // the same colour".
    const COLORREF distanceWas = distance->GetPenColor();
    ASSERT_NE(point->GetLabelObj(), nullptr);
    const COLORREF labelWas = static_cast<CkGraphObjText*>(point->GetLabelObj())->GetTextColor();

    // Each of the three calls is checked on the group it names and on a neighbour it must not
    // touch. COLORREF has green in its middle byte, so 0x00FF00 is pure green.
    vtmsur::ApplyColour(*t, vtmsur::kColourFeatures, 0x00FF00);
    EXPECT_EQ(point->GetPenColor(), 0x00FF00u);
    EXPECT_EQ(vtmsur::ObjectOfFeature(overlay, *d->FeatureAt(1))->GetPenColor(), 0x00FF00u);
    EXPECT_EQ(distance->GetPenColor(), distanceWas);
    EXPECT_EQ(static_cast<CkGraphObjText*>(point->GetLabelObj())->GetTextColor(), labelWas);
    // Starts at -1 so that a command which wrote nothing could not pass for index 1.
    int16_t index = -1;
    ASSERT_EQ(command(14140, {1001, 0}, &index, sizeof index), 0);
    EXPECT_EQ(index, 1); // green in the colour table

    vtmsur::ApplyColour(*t, vtmsur::kColourMeasurements, 0xFF00FF);
    EXPECT_EQ(distance->GetPenColor(), 0xFF00FFu);
    EXPECT_EQ(point->GetPenColor(), 0x00FF00u);
    vtmsur::ApplyColour(*t, vtmsur::kColourLabels, 0xFFFFFF);
    EXPECT_EQ(static_cast<CkGraphObjText*>(point->GetLabelObj())->GetTextColor(), 0xFFFFFFu);
    EXPECT_EQ(point->GetPenColor(), 0x00FF00u);
}

TEST_F(MeasurementWindow, BothTablesFollowTheFeaturesMacroCommandsMakeAndDelete)
{
    // The window shown on its measurements page: each line a macro makes
    // gets its row in the feature table and, with auto add (on at a first
    // start), its entry in the measurement table; deleting a line takes
    // both away.
    vtmsur::MeasurementDialog* w = showTool();
    ASSERT_NE(w, nullptr);
    // Works as tab 1 because the first start opens the advanced layout; in basic the same click
    // would open the input and output page.
    clickTab(1);
    auto* features = static_cast<vtmsur::FeaturesTablePage*>(vtmsur::FeaturesPageOf(*task));
    auto* entries = static_cast<vtmsur::MeasurementTablePage*>(vtmsur::MeasurementsPageOf(*task));
    ASSERT_NE(features, nullptr);
    ASSERT_NE(entries, nullptr);
    ASSERT_TRUE(task->state(false)->autoAdd);
    for (int i = 0; i < 3; ++i) {
        LONG line[] = {10, 10 + 20 * i, 110, 10 + 20 * i};
        ASSERT_EQ(command(14190, {4, 2, reinterpret_cast<LONG_PTR>(line)}), i);
    }
    EXPECT_EQ(entries->GridRows(), 3);
    // Removes an entry but not its line: two entries remain for three lines.
    EXPECT_EQ(command(14180, {0}), 0); // the first entry deleted
    EXPECT_EQ(entries->GridRows(), 2);
    EXPECT_EQ(command(14010, {1}), 0); // the second line deleted with its entry
    EXPECT_EQ(entries->GridRows(), 1);
    clickTab(0);
    EXPECT_EQ(features->RowCount(), 2);
    // The statistics table, switched on by the attribute, shows under the
    // feature table.
    ASSERT_EQ(command(14000, {0, 1}), 0);
    EXPECT_TRUE(features->StatisticsShown());
    EXPECT_TRUE(IsWindowVisible(features->StatisticsGrid()));
    ASSERT_EQ(command(14000, {0, 0}), 0);
    EXPECT_FALSE(IsWindowVisible(features->StatisticsGrid()));
}

TEST_F(MeasurementWindow, TheTablesRowSelectionFollowsTheTool)
{
    // Three lines with their entries; each tool in turn: how the feature
    // table's rows take a click (0 only shown, 1 features selected, 2 cells
    // marked) and whether the measurement table's rows can be selected,
    // several at once.
    vtmsur::MeasurementDialog* w = showTool();
    ASSERT_NE(w, nullptr);
    clickTab(1);
    for (int i = 0; i < 3; ++i) {
        LONG line[] = {10, 10 + 20 * i, 110, 10 + 20 * i};
        ASSERT_EQ(command(14190, {4, 2, reinterpret_cast<LONG_PTR>(line)}), i);
    }
    auto* features = static_cast<vtmsur::FeaturesTablePage*>(vtmsur::FeaturesPageOf(*task));
    auto* entries = static_cast<vtmsur::MeasurementTablePage*>(vtmsur::MeasurementsPageOf(*task));
    ASSERT_NE(features, nullptr);
    ASSERT_NE(entries, nullptr);
    ASSERT_EQ(entries->GridRows(), 3);
    struct Step {
        const char* name;
        int tool; // -1 the arrow, -2 no tool
        int featureMode;
        bool rows;
    };
    const Step steps[] = {
        {"arrow", -1, 1, true},
        {"line", vtmsur::kKindLine, 0, false},
        {"distance", vtmsur::kKindDistance, 1, false},
        {"thickness", vtmsur::kKindCThickness, 1, false},
        {"values", vtmsur::kKindWriteValues, 2, false},
        {"none", -2, 0, false},
        {"arrow again", -1, 1, true},
        {"point", vtmsur::kKindPoint, 0, false},
    };
    // False for the first step, when no earlier step has selected anything. It is true just after
    // an arrow step, and there the following tool must have cleared the selection by itself.
    bool hadSelection = false;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.tool == -1)
            vtmsur::SelectArrow(*task);
        else if (s.tool == -2)
            vtmsur::ResetTool(*task);
        else
            vtmsur::SelectTool(*task, s.tool);
        EXPECT_EQ(features->SelectionMode(), s.featureMode);
        // Leaving the arrow drops the rows it selected.
        if (hadSelection) {
            EXPECT_EQ(entries->HasSelection(), s.rows);
        }
        // Rows 0 and 2, with row 1 left out, so that a selection with a gap is tried and not just
        // a run of rows.
        const int chosen[] = {0, 2};
        EXPECT_EQ(SendMessage(entries->Grid(), GM_SELROWS, 2, reinterpret_cast<LPARAM>(chosen)), s.rows ? 2 : 0);
        // Room for all three rows, so that a row selected by mistake would show in the count that
        // comes back.
        int selected[3] = {};
        EXPECT_EQ(SendMessage(entries->Grid(), GM_GETSELROWS, 3, reinterpret_cast<LPARAM>(selected)), s.rows ? 2 : 0);
        EXPECT_EQ(entries->HasSelection(), s.rows);
        hadSelection = s.rows;
    }
}

TEST_F(MeasurementWindow, AColourReachesTheDefaultObjectsOfAnImageWithoutFeatures)
{
    vtmsur::MeasurementTask* t = vtmsur::tool().task(true);
    ASSERT_NE(t, nullptr);
    t->state(true);
    // This image has no features yet, so its overlay is asked for with true; the tests that have
    // already made features pass false.
    CkGraphOverlay* first = vtmsur::ActiveOverlay(*t, true);
    ASSERT_NE(first, nullptr);
    openImage(100, 100); // the second image is active now
    CkGraphOverlay* second = vtmsur::ActiveOverlay(*t, true);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    const COLORREF measureWas = second->GetDefaultObj(RUNTIME_CLASS(CkGraphObjLine), 11)->GetPenColor();

    vtmsur::ApplyColour(*t, vtmsur::kColourFeatures, 0xFFFF00);
    // The first image is no longer the active one, so this shows that the colour goes to the open
    // images and not just to the one in front. measureWas was read from the second overlay but is
    // compared for both, so both must start from the same colour for measurements.
    for (CkGraphOverlay* o : {first, second}) {
        EXPECT_EQ(o->GetDefaultObj(RUNTIME_CLASS(CkGraphObjLine), 0)->GetPenColor(), 0xFFFF00u);
        EXPECT_EQ(o->GetDefaultObj(RUNTIME_CLASS(CkGraphObjPoint), 0)->GetPenColor(), 0xFFFF00u);
        EXPECT_EQ(o->GetDefaultObj(RUNTIME_CLASS(CkGraphObjEllipse), 2)->GetPenColor(), 0xFFFF00u);
        EXPECT_EQ(o->GetDefaultObj(RUNTIME_CLASS(CkGraphObjLine), 11)->GetPenColor(), measureWas);
    }
    // A new line drawn on it copies the default.
    CkGraphObj* line = second->CreateObj(RUNTIME_CLASS(CkGraphObjLine), 0, TRUE);
    EXPECT_EQ(line->GetPenColor(), 0xFFFF00u);
    // The test disposes of the object itself; it was wanted just to see which colour it starts
    // with.
    delete line;
}

TEST_F(MeasurementWindow, TheChoiceListsTheToolsMeasurementsWithTheStoredOneSelected)
{
    ASSERT_NE(showTool(), nullptr);
    ASSERT_EQ(show(5), 0);
    const HWND box = item(vtmsur::kIdChoice);
    // The list is read anew on each call, because choosing a tool fills the box again and an
    // earlier copy would be out of date.
    const auto texts = [&] {
        std::vector<std::string> out;
        const int n = static_cast<int>(SendMessage(box, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char t[64] = {};
            SendMessage(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t));
            out.emplace_back(t);
        }
        return out;
    };
    const auto selected = [&] {
        const int i = static_cast<int>(SendMessage(box, CB_GETCURSEL, 0, 0));
        const std::vector<std::string> all = texts();
        // With nothing selected CB_GETCURSEL answers -1, which gives an empty string here instead
        // of an index outside the list.
        return i >= 0 && i < static_cast<int>(all.size()) ? all[static_cast<size_t>(i)] : std::string();
    };
    // No tool: empty and disabled.
    EXPECT_TRUE(texts().empty());
    EXPECT_FALSE(IsWindowEnabled(box));
    // The point tool: its centre as one item (the y part is left out),
    // selected as the table's entry 0 says.
    ASSERT_EQ(command(14130, {20}), 0);
    std::vector<std::string> items = texts();
    EXPECT_TRUE(IsWindowEnabled(box));
    EXPECT_NE(std::find(items.begin(), items.end(), "中心座標"), items.end());
    EXPECT_EQ(std::find(items.begin(), items.end(), "中心Y座標"), items.end());
    EXPECT_EQ(selected(), "中心座標");
    // The line tool: its length (entry 3) selected.
    ASSERT_EQ(command(14130, {4}), 0);
    EXPECT_EQ(selected(), "長さ");
    // The user's choice goes into the table for lines.
    items = texts();
    const auto start = std::find(items.begin(), items.end(), "始点座標");
    ASSERT_NE(start, items.end());
    // Setting the selection by message does not notify the dialog, so CBN_SELCHANGE is sent by
    // hand afterwards, as in clickTab.
    SendMessage(box, CB_SETCURSEL, static_cast<WPARAM>(start - items.begin()), 0);
    SendMessage(vtmsur::WindowOf(*task)->hwnd(), WM_COMMAND, MAKEWPARAM(vtmsur::kIdChoice, CBN_SELCHANGE),
        reinterpret_cast<LPARAM>(box));
    // The table is indexed by the type of the feature, not by the tool code 4 that chose the line
    // tool above.
    EXPECT_EQ(task->state(false)->currentMeasures[vtmsur::kKindLine], vtmsur::MDATA_START);
}

TEST_F(MeasurementWindow, DisplayPropertiesRecordWhatChanged)
{
    vtmsur::MeasurementTask* t = vtmsur::tool().task(true);
    ASSERT_NE(t, nullptr);
    vtmsur::ToolState* s = t->state(true);
    ASSERT_NE(s, nullptr);
    takeStatements();
    vtmsur::DisplayProperties p;
    // The properties start as a copy of what is in force, with the width at its present 1. The
    // first call therefore finds no difference and must record nothing.
    p.font = vtmsur::LabelFontOf(*s);
    p.lineWidth = 1;
    vtmsur::ApplyDisplayProperties(*t, p);
    EXPECT_TRUE(takeStatements().empty()) << "nothing changed";

    std::strcpy(p.font.lfFaceName, "Courier New");
    p.font.lfHeight = 24;
    p.font.lfWeight = 400;
    p.lineWidth = 3;
    vtmsur::ApplyDisplayProperties(*t, p);
    // One statement for each property that differs, in a fixed order: face, height, weight, width.
    // A change of that order would break this comparison.
    EXPECT_EQ(takeStatements(),
        (std::vector<std::string> {"VtMeasAttrStr(MEASSETSTR_DISPLAYFONTFACE, 0, \"Courier New\")",
            "VtMeasAttr(MEASSET_DISPLAYFONTSIZE, 24)", "VtMeasAttr(MEASSET_DISPLAYFONTWEIGHTT, 400)",
            "VtMeasAttr(MEASSET_DISPLAYLINEWIDTH, 3)"}));
    EXPECT_EQ(s->fontHeight, 24);
    EXPECT_EQ(s->fontFace, "Courier New");
    // The face compared without regard to case: only the height changed.
    std::strcpy(p.font.lfFaceName, "COURIER NEW");
    p.font.lfHeight = 20;
    vtmsur::ApplyDisplayProperties(*t, p);
    EXPECT_EQ(takeStatements(), (std::vector<std::string> {"VtMeasAttr(MEASSET_DISPLAYFONTSIZE, 20)"}));
    // The features take the width and the label font.
    LONG a[] = {20, 30, 120, 60};
    ASSERT_EQ(command(14190, {4, 2, reinterpret_cast<LONG_PTR>(a)}), 0);
    CkGraphOverlay* overlay = vtmsur::ActiveOverlay(*t, false);
    CkGraphObj* line = vtmsur::ObjectOfFeature(overlay, *vtmsur::DocumentOf(*t, overlay)->FeatureAt(0));
    ASSERT_NE(line, nullptr);
    // The line was made after the width became 3 and takes it on creation. The next call shows the
    // other way in: a line that already exists is changed to 5.
    EXPECT_EQ(line->GetPenWidth(), 3);
    p.lineWidth = 5;
    vtmsur::ApplyDisplayProperties(*t, p);
    EXPECT_EQ(line->GetPenWidth(), 5);
    LOGFONT font {};
    static_cast<CkGraphObjText*>(line->GetLabelObj())->GetLogfont(font);
    // The height of 20 comes from the earlier change of the font; the last call changed just the
    // width, and `p` has carried the font along.
    EXPECT_EQ(font.lfHeight, 20);
}

TEST_F(MeasurementWindow, TheCheckBoxesAndTheUpdateButtonSetAndRecord)
{
    ASSERT_NE(showTool(), nullptr);
    ASSERT_EQ(show(5), 0);
    const HWND w = vtmsur::WindowOf(*task)->hwnd();
    takeStatements();
    // The box is set first and the click sent afterwards, because the handler goes by the state in
    // which it finds the box.
    CheckDlgButton(w, vtmsur::kIdDisplayFeatures, BST_UNCHECKED);
    click(vtmsur::kIdDisplayFeatures);
    EXPECT_FALSE(task->state(false)->displayFeatures);
    EXPECT_EQ(takeStatements(), (std::vector<std::string> {"VtMeasAttr(MEAS_DISPLAYFEATURES, 0)"}));
    CheckDlgButton(w, vtmsur::kIdAutoAdd, BST_UNCHECKED);
    click(vtmsur::kIdAutoAdd);
    EXPECT_FALSE(task->state(false)->autoAdd);
    // Auto add changes the tool's state but has no statement recorded for it, unlike the display
    // box above.
    EXPECT_TRUE(takeStatements().empty());
    click(vtmsur::kIdUpdate);
    EXPECT_EQ(takeStatements(), (std::vector<std::string> {"VtMeasUpdate()"}));
    // Kept for the next showing: auto add off.
    vtmsur::tool().dropTask();
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(vtmsur::OpenPageStore(frame)->getInt("AutoAdd", -1), 0);
}

// ---- From BASIC, headless ----

TEST(MeasurementWindowMacro, ShowCodesWithoutAScreen)
{
    // Without a screen no window can be made: every code that shows it
    // answers -1000 and says why; 0 puts the tool away (0); the display
    // check box's attribute is kept and read back without the window.
    const std::string count = " n = -1: r = VtMeasGet(1, 0, n): Show \"count\", n\r\n";
    // Each case gives a name, the macro's body, the exit status, the output and a piece of the
    // error output. The status stays 0 even where a call answers -1000, since the macro goes on
    // after it. `n` is set to -1 before the count is read, so a printed 0 must come from the call.
    const std::vector<macro_cases::Case> cases = {
        {"Basic", " Show \"r\", VtMeasShow(MEASSHOW_SHOWBASIC)\r\n", 0, "r -1000\n", "there is no screen"},
        {"Advanced", " Show \"r\", VtMeasShow(MEASSHOW_SHOWADVANCED)\r\n", 0, "r -1000\n", "there is no screen"},
        {"Options", " Show \"r\", VtMeasShow(MEASSHOW_SHOWOPTIONS)\r\n", 0, "r -1000\n", "there is no screen"},
        {"NoKnownBits", " Show \"r\", VtMeasShow(256)\r\n", 0, "r -1000\n", "there is no screen"},
        {"Negative", " Show \"r\", VtMeasShow(-1)\r\n", 0, "r -1000\n", "there is no screen"},
        {"Hide", " Show \"r\", VtMeasShow(MEASSHOW_HIDE)\r\n" + count, 0, "r 0\ncount 0\n", ""},
        {"DisplayFeatures",
            " Show \"r\", VtMeasAttr(MEAS_DISPLAYFEATURES, 0)\r\n r = VtMeasGet(1050, 0, n): Show \"n\", n\r\n"
            " r = VtMeasShow(MEASSHOW_SHOWBASIC): r = VtMeasGet(1050, 0, n): Show \"after\", n\r\n",
            0, "r 0\nn 0\nafter 0\n", ""},
        {"MoveWithoutAWindow", " Show \"r\", VtMeasMove(10, 10)\r\n", 0, "r -1000\n", "window is not shown"},
        {"SizeWithoutAWindow", " Show \"r\", VtMeasSize(500, 400)\r\n", 0, "r -1000\n", "window is not shown"},
    };
    // The last argument goes ahead of the cases' bodies: it declares the variables they use and
    // creates the image on which they run.
    macro_cases::expectCases(cases, macro_cases::kShowHelpers,
        " Dim r As Long, n As Integer, doc As Long\r\n doc = VtWsCreate(200, 200, 72, IMC_GRAY)\r\n");
}

} // namespace
