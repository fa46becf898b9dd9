// The measurements page in the program, offscreen: the table's columns for
// each pass/fail type, the cell editor, the Delete key with its question
// and the statements it records, the stored widths, an image without
// measurements and a page filled again when it is shown.  The grid is read
// back as its own text output gives it (titles and cells).
#include "batch_run.h"
#include "macro_cases.h"
#include "meas_tools_fixture.h"

#include "measpage.h"

#include "ksgrid_grid.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vtmsur;

using Table = std::vector<std::vector<std::string>>;

// The grid's lines, each its fields (the row title first).
Table gridText(HWND grid)
{
    Table out;
    HGLOBAL block = GridToHandle(grid, GRID_SAVE_NO_PADDING);
    if (!block)
        return out;
    const char* text = static_cast<const char*>(GlobalLock(block));
    std::string all = text ? text : "";
    GlobalUnlock(block);
    GlobalFree(block);
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> fields;
        size_t from = 0;
        for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            fields.push_back(line.substr(from, tab - from));
        fields.push_back(line.substr(from));
        out.push_back(fields);
    }
    return out;
}

struct MemoryStore : PageStore {
    std::map<std::string, std::vector<unsigned char>> binary;
    int getInt(const char*, int fallback) const override { return fallback; }
    double getDouble(const char*, double fallback) const override { return fallback; }
    void setInt(const char*, int) override { }
    void setDouble(const char*, double) override { }
    bool getBinary(const char* key, void* buffer, size_t size) const override
    {
        const auto it = binary.find(key);
        if (it == binary.end() || it->second.size() != size)
            return false;
        std::memcpy(buffer, it->second.data(), size);
        return true;
    }
    void setBinary(const char* key, const void* bytes, size_t size) override
    {
        const auto* b = static_cast<const unsigned char*>(bytes);
        binary[key].assign(b, b + size);
    }
};

class MeasurementTablePageTest : public meastest::MeasTools {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MeasTools::SetUp());
        host = CreateWindowEx(
            0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 420, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
        page = MakeMeasurementTablePage(*task);
        // The table holds only the entries a case adds (auto add, on at a
        // first start, adds one for every feature made).
        state->autoAdd = false;
        ResetStatementBuffer();
    }
    void TearDown() override
    {
        page.reset();
        if (host)
            DestroyWindow(host);
        MeasTools::TearDown();
    }
    // The page made and shown with the given pass/fail type.
    // The selection arrow is the tool: the rows can be selected.
    void showPage(int type)
    {
        state->options.passFailType = type;
        state->currentTool = -1;
        state->selectionArrow = true;
        const RECT area {0, 0, 640, 420};
        ASSERT_NE(page->Create(host, area), nullptr);
        ShowWindow(page->Window(), SW_SHOW);
        page->Refresh(true);
    }
    void pump() const
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    // A cell as the grid asks the page for it (table row from 1, column from 1).
    GridRequest ask(int row, int column) const
    {
        GridRequest r {};
        r.code = GRQ_CELL;
        r.row = row - 1;
        r.column = column - 1;
        r.background = -1;
        r.textColor = -1;
        SendMessage(page->Window(), WM_COMMAND, MAKEWPARAM(kMeasurementsGridId, 0), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    MeasurementRow& entry(int index) const { return *TableEntry(*task, &document(), index); }
    // Types the text into the cell's editor and ends the edit with Enter.
    bool typeInto(int row, int column, const char* text) const
    {
        if (!page->OpenEditor(row, column))
            return false;
        SetWindowText(page->Editor(), text);
        SendMessage(page->Window(), WM_COMMAND, IDOK, 0);
        return true;
    }

    // The statements recorded since the last look, and forgotten.
    static std::vector<std::string> takeStatements() { return meastest::TakeStatements(); }

    HWND host = nullptr;
    std::unique_ptr<MeasurementTablePage> page;
};

TEST_F(MeasurementTablePageTest, SwitchingToTolerancesAddsColumnsFourToSevenAndBackRemovesThem)
{
    MeasurementFeature* f = makeLine(10, 20, 110, 20);
    ASSERT_NE(f, nullptr);
    ASSERT_NO_FATAL_FAILURE(showPage(MPF_NONE));
    ASSERT_TRUE(page->AddEntry(*f, MDATA_LEN, true));
    const std::vector<std::string> none = {"", " 図形", " 測定項目", " 実測値"};
    const std::vector<std::string> tolerances
        = {"", " 図形", " 測定項目", " 実測値", " 公称値", " 最小公差", " 最大公差", " 合格/不合格"};
    struct Step {
        int type;
        const std::vector<std::string>& header;
    };
    const Step steps[] = {{MPF_NONE, none}, {MPF_TOLERANCES, tolerances}, {MPF_NONE, none}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.type);
        state->options.passFailType = s.type;
        page->RefreshMeasurementTable(false);
        EXPECT_EQ(page->ShownPassFailType(), s.type);
        const Table t = gridText(page->Grid());
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(t[0], s.header);
        ASSERT_EQ(t[1].size(), s.header.size());
        EXPECT_EQ(t[1][0], "1");
        EXPECT_EQ(t[1][1], f->name);
        EXPECT_EQ(t[1][3], " 100");
    }
    // The added columns take the stored widths, 80 each.
    for (size_t c = 4; c < 8; ++c)
        EXPECT_EQ(page->Widths()[c], 80) << c;
}

TEST_F(MeasurementTablePageTest, TheMinimumTypedInMinMaxModeIsShownAndPassesFromIt)
{
    // A line of 10 px against nominal 10 with 2 each way.
    MeasurementFeature* f = makeLine(10, 20, 20, 20);
    ASSERT_NE(f, nullptr);
    ASSERT_NEAR(f->values[MDATA_LEN], 10.0, 1e-12);
    ASSERT_NO_FATAL_FAILURE(showPage(MPF_MINMAX));
    ASSERT_EQ(AddEntryWithValues(*task, document(), 0, MDATA_LEN, 10, 2, 2, "test"), 0);
    page->Refresh(false);
    ASSERT_TRUE(typeInto(1, 4, "9.5"));
    EXPECT_EQ(page->Editor(), nullptr);
    EXPECT_STREQ(ask(1, 4).text, " 9.5");
    EXPECT_STREQ(ask(1, 5).text, " 12");
    const struct {
        double value;
        const char* text;
        int32_t colour;
    } cases[]
        = {{9.49, "不合格", 0x0000FF}, {9.5, "合格", 0x00FF00}, {12, "合格", 0x00FF00}, {12.01, "不合格", 0x0000FF}};
    for (const auto& c : cases) {
        f->values[MDATA_LEN] = c.value;
        const GridRequest r = ask(1, 6);
        EXPECT_STREQ(r.text, c.text) << c.value;
        EXPECT_EQ(r.background, c.colour) << c.value;
        float five[5] = {};
        ASSERT_TRUE(EntryValues(*task, &document(), 0, five));
        EXPECT_EQ(five[4], c.colour == 0x00FF00 ? 1.0f : 0.0f) << c.value;
    }
}

TEST_F(MeasurementTablePageTest, ToleranceCellsTakeNumbersOnlyAndTheNameCellOffersTheFeaturesValues)
{
    MeasurementFeature* f = makeLine(10, 20, 110, 20);
    ASSERT_NE(f, nullptr);
    ASSERT_NO_FATAL_FAILURE(showPage(MPF_TOLERANCES));
    state->options.defaultTolerance = 0.5;
    ASSERT_TRUE(page->AddEntry(*f, MDATA_POS, true));
    // A text that is no number: refused with a beep, the editor stays.
    vtsys::harness::clearBeeps();
    ASSERT_TRUE(typeInto(1, 5, "abc"));
    EXPECT_NE(page->Editor(), nullptr);
    EXPECT_GE(vtsys::harness::beepCount(), 1u);
    EXPECT_DOUBLE_EQ(entry(0).entry.lower, 0.5);
    SendMessage(page->Window(), WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(page->Editor(), nullptr);
    // The lower tolerance is typed as its negative.
    ASSERT_TRUE(typeInto(1, 5, "-0.25"));
    EXPECT_DOUBLE_EQ(entry(0).entry.lower, 0.25);
    EXPECT_STREQ(ask(1, 5).text, " -.25");
    // The row number and the pass/fail cell open no editor.
    EXPECT_FALSE(page->OpenEditor(1, 7));
    EXPECT_FALSE(page->OpenEditor(1, 0));
    // The name cell: a list of the feature's values, its own selected.
    ASSERT_TRUE(page->OpenEditor(1, 2));
    HWND list = page->Editor();
    ASSERT_NE(list, nullptr);
    const std::vector<int> codes = OfferedCodes(*f);
    ASSERT_EQ(SendMessage(list, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(codes.size()));
    EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), OfferedPosition(*f, MDATA_POS));
    SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(OfferedPosition(*f, MDATA_LEN)), 0);
    SendMessage(page->Window(), WM_COMMAND, MAKEWPARAM(1041, CBN_SELENDOK), reinterpret_cast<LPARAM>(list));
    EXPECT_EQ(page->Editor(), nullptr);
    EXPECT_EQ(entry(0).code, MDATA_LEN);
    EXPECT_DOUBLE_EQ(entry(0).entry.nominal, 100);
    EXPECT_DOUBLE_EQ(entry(0).entry.lower, 0.5);
    EXPECT_STREQ(ask(1, 2).text, "長さ");
    // The feature's name cell renames the feature.
    ASSERT_TRUE(typeInto(1, 1, "edge"));
    EXPECT_EQ(f->name, "edge");
    EXPECT_STREQ(ask(1, 1).text, "edge");
}

TEST_F(MeasurementTablePageTest, ARenameInTheTableIsRecordedAndReplaysHeadlessToTheSameTable)
{
    // Two lines (100 and 50 px), three entries; the second line renamed in
    // its first row, to a name holding double quotes.
    MeasurementFeature* a = makeLine(10, 20, 110, 20);
    MeasurementFeature* b = makeLine(10, 40, 60, 40);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NO_FATAL_FAILURE(showPage(MPF_TOLERANCES));
    state->options.defaultTolerance = 0.5;
    takeStatements();
    ASSERT_TRUE(page->AddEntry(*a, MDATA_LEN, false));
    ASSERT_TRUE(page->AddEntry(*b, MDATA_LEN, false));
    ASSERT_TRUE(page->AddEntry(*b, MDATA_START, false));
    const char* typed = "rim \"B\"";
    ASSERT_TRUE(typeInto(2, 1, typed));
    EXPECT_EQ(b->name, typed);
    // Every row of the feature shows the new name.
    EXPECT_STREQ(ask(2, 1).text, typed);
    EXPECT_STREQ(ask(3, 1).text, typed);
    EXPECT_STREQ(ask(1, 1).text, a->name.c_str());
    const std::vector<std::string> recorded = takeStatements();
    ASSERT_EQ(recorded.size(), 4u);
    EXPECT_EQ(recorded[0], "VtMeasAddMeasure(0, MDATA_LEN, 100, .5, .5)");
    EXPECT_EQ(recorded[3], R"(VtMeasAttrStr(MEAS_SETNAME, 1, "rim ""B"""))");
    // Renaming while a macro runs records nothing.
    state->macroRunning = true;
    ASSERT_TRUE(typeInto(1, 1, "edge"));
    state->macroRunning = false;
    EXPECT_EQ(a->name, "edge");
    EXPECT_TRUE(takeStatements().empty());

    // The session played back: the same lines, the entries auto add makes
    // for them deleted, then what the table recorded.
    std::string body = " doc = VtWsCreate(400, 300, 72, IMC_GRAY)\r\n"
                       " pts(0) = 10: pts(1) = 20: pts(2) = 110: pts(3) = 20: r = VtMeasAdd(4, 2, pts(0))\r\n"
                       " r = VtMeasDelMeasure(0)\r\n"
                       " pts(0) = 10: pts(1) = 40: pts(2) = 60: pts(3) = 40: r = VtMeasAdd(4, 2, pts(0))\r\n"
                       " r = VtMeasDelMeasure(0)\r\n";
    for (const std::string& line : recorded)
        body += " Show \"r\", " + line + "\r\n";
    body += " r = VtMeasGet(202, 0, n): Show \"rows\", n\r\n"
            " For i = 0 To n - 1\r\n"
            "  r = VtMeasGet(203, i, v(0))\r\n"
            "  ShowMilli \"value\", v(0): ShowMilli \"nominal\", v(1): ShowMilli \"lower\", v(2): ShowMilli \"upper\", "
            "v(3)\r\n"
            " Next i\r\n"
            " t = Space$(64): r = VtMeasGet(200, 1, t): ShowText \"name\", t\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Replay",
        macro_cases::kShowHelpers
            + "Sub Replay()\r\n Dim r As Long, n As Integer, i As Integer, doc As Long, t As String\r\n"
              " Dim pts(0 To 3) As Long, v(0 To 4) As Single\r\n"
            + body + "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "r 0\nr 1\nr 2\nr 0\nrows 3\n"
        "value 100000\nnominal 100000\nlower 500\nupper 500\n"
        "value 50000\nnominal 50000\nlower 500\nupper 500\n"
        "value 10000\nnominal 10000\nlower 500\nupper 500\n"
        "name [rim \"B\"]\n")
        << o.err;
}

TEST_F(MeasurementTablePageTest, RowsAreSelectedOnlyWhileTheArrowIsTheTool)
{
    MeasurementFeature* f = makeLine(10, 20, 110, 20);
    ASSERT_NE(f, nullptr);
    // Made while another tool is current: no row takes a selection, and
    // the Delete key has nothing to ask about.
    state->options.passFailType = MPF_TOLERANCES;
    state->currentTool = kKindLine;
    state->selectionArrow = false;
    ASSERT_NE(page->Create(host, RECT {0, 0, 640, 420}), nullptr);
    ShowWindow(page->Window(), SW_SHOW);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(page->AddEntry(*f, MDATA_LEN, true));
    page->Refresh(true);
    const int rows[] = {0, 2};
    EXPECT_EQ(SendMessage(page->Grid(), GM_SELROWS, 2, reinterpret_cast<LPARAM>(rows)), 0);
    EXPECT_FALSE(page->HasSelection());
    SendMessage(page->Grid(), WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
    // The arrow: several rows at once.
    page->SetRowSelection(true);
    EXPECT_EQ(SendMessage(page->Grid(), GM_SELROWS, 2, reinterpret_cast<LPARAM>(rows)), 2);
    int selected[3] = {};
    ASSERT_EQ(SendMessage(page->Grid(), GM_GETSELROWS, 3, reinterpret_cast<LPARAM>(selected)), 2);
    EXPECT_EQ(selected[0], 0);
    EXPECT_EQ(selected[1], 2);
    // Another tool again: the selection goes, the entries stay.
    page->SetRowSelection(false);
    EXPECT_FALSE(page->HasSelection());
    EXPECT_EQ(page->GridRows(), 3);
    EXPECT_EQ(gridText(page->Grid()).size(), 4u);
}

TEST_F(MeasurementTablePageTest, TheDeleteKeyAsksThenDeletesTheSelectedRowsFromTheLast)
{
    MeasurementFeature* f = makeLine(10, 20, 110, 20);
    ASSERT_NE(f, nullptr);
    ASSERT_NO_FATAL_FAILURE(showPage(MPF_TOLERANCES));
    for (int i = 1; i <= 6; ++i)
        ASSERT_GE(AddEntryWithValues(*task, document(), 0, MDATA_LEN, i, 1, 1, "test"), 0);
    page->Refresh(false);
    ASSERT_EQ(page->GridRows(), 6);
    ResetStatementBuffer();
    // Rows 2 and 5 (grid rows 1 and 4) selected.
    const int chosen[] = {1, 4};
    ASSERT_EQ(SendMessage(page->Grid(), GM_SELROWS, 2, reinterpret_cast<LPARAM>(chosen)), 2);
    // Answered No: nothing goes.
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDNO; });
    SendMessage(page->Grid(), WM_KEYDOWN, VK_DELETE, 0);
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text, "選択した測定データを削除しますか?");
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].caption, "測定を削除しますか?");
    EXPECT_EQ(TableRowsOf(*task, &document()).size(), 6u);
    EXPECT_TRUE(takeStatements().empty());
    // Yes: the last selected first.
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDYES; });
    SendMessage(page->Grid(), WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(takeStatements(), (std::vector<std::string> {"VtMeasDelMeasure(4)", "VtMeasDelMeasure(1)"}));
    const Table t = gridText(page->Grid());
    ASSERT_EQ(t.size(), 5u);
    const char* left[] = {" 1", " 3", " 4", " 6"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(t[i + 1][0], std::to_string(i + 1));
        EXPECT_EQ(t[i + 1][4], left[i]) << i;
    }
    EXPECT_FALSE(page->HasSelection());
}

TEST_F(MeasurementTablePageTest, ANewEntryTakesTheDefaultToleranceAndIsRecorded)
{
    MeasurementFeature* a = makeLine(10, 20, 110, 20);
    MeasurementFeature* b = makePoint(30, 40);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NO_FATAL_FAILURE(showPage(MPF_TOLERANCES));
    state->options.defaultTolerancePercent = true;
    state->options.defaultTolerance = 10;
    ResetStatementBuffer();
    ASSERT_TRUE(page->AddEntry(*a, MDATA_LEN, false));
    ASSERT_TRUE(page->AddEntryPair(*b, MDATA_POS, false));
    EXPECT_EQ(takeStatements(),
        (std::vector<std::string> {"VtMeasAddMeasure(0, MDATA_LEN, 100, 10, 10)",
            "VtMeasAddMeasure(1, MDATA_POS, 30, 3, 3)", "VtMeasAddMeasure(1, MDATA_POSY, 40, 4, 4)"}));
    const Table t = gridText(page->Grid());
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[3][0], "3");
    EXPECT_EQ(t[3][5], " -4");
    EXPECT_EQ(t[3][7], "合格");
}

TEST_F(MeasurementTablePageTest, StoredWidthsOf1000OrBelowZeroResetOnlyThemselves)
{
    MemoryStore store;
    const ColumnWidths stored = {25, 1000, 130, 90, -5, 70, 60, 50};
    store.setBinary("MeasColWidths", stored.data(), sizeof stored);
    page->LoadSettings(store);
    EXPECT_EQ(page->Widths(), (ColumnWidths {25, 120, 130, 90, 80, 70, 60, 50}));
    // A block of another size is not a set of widths: the defaults.
    MemoryStore shortStore;
    const int32_t seven[7] = {1, 2, 3, 4, 5, 6, 7};
    shortStore.setBinary("MeasColWidths", seven, sizeof seven);
    page->LoadSettings(shortStore);
    EXPECT_EQ(page->Widths(), kDefaultColumnWidths);
    // What is saved is read back.
    page->LoadSettings(store);
    MemoryStore saved;
    page->SaveSettings(saved);
    ASSERT_EQ(saved.binary["MeasColWidths"].size(), 32u);
    page->LoadSettings(saved);
    EXPECT_EQ(page->Widths(), (ColumnWidths {25, 120, 130, 90, 80, 70, 60, 50}));
}

TEST_F(MeasurementTablePageTest, AnImageWithoutMeasurementsSaysSoInTheTable)
{
    ASSERT_NO_FATAL_FAILURE(showPage(MPF_TOLERANCES));
    // Another image, without a document, becomes the active one (the
    // arrow armed would give it one).
    state->selectionArrow = false;
    const CORIMG other = CorImgCreateEx(50, 50, 1, IMC_GRAY, 0);
    ASSERT_GE(other, 0);
    ASSERT_NE(OpenImageWindow(nullptr, other, nullptr, 0), nullptr);
    task->currentDocument = nullptr;
    ASSERT_EQ(TableDocument(*task), nullptr);
    page->Refresh(false);
    const Table t = gridText(page->Grid());
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1][0], "");
    EXPECT_EQ(t[1][1], "測定データがありません");
    EXPECT_FALSE(page->OpenEditor(1, 4));
    EXPECT_FALSE(page->HasSelection());
    float five[5] = {};
    EXPECT_FALSE(EntryValues(*task, TableDocument(*task), 0, five));
    CorImgControl(other, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
}

TEST_F(MeasurementTablePageTest, AHiddenPageIsFilledAgainWhenShown)
{
    MeasurementFeature* f = makeLine(10, 20, 110, 20);
    ASSERT_NE(f, nullptr);
    // Without a window: only marked.
    page->Refresh(true);
    EXPECT_TRUE(page->Dirty());
    ASSERT_TRUE(page->AddEntry(*f, MDATA_LEN, true));
    ASSERT_NO_FATAL_FAILURE(showPage(MPF_TOLERANCES));
    EXPECT_EQ(page->GridRows(), 1);
    ShowWindow(page->Window(), SW_HIDE);
    ASSERT_TRUE(page->AddEntry(*f, MDATA_POS, true));
    ASSERT_TRUE(page->AddEntry(*f, MDATA_START, true));
    EXPECT_TRUE(page->Dirty());
    EXPECT_EQ(page->GridRows(), 1);
    ShowWindow(page->Window(), SW_SHOW);
    pump();
    EXPECT_FALSE(page->Dirty());
    EXPECT_EQ(page->GridRows(), 3);
    EXPECT_EQ(gridText(page->Grid()).size(), 4u);
}

TEST_F(MeasurementTablePageTest, EntriesGivenWithValuesKeepTheirTolerancesInPercentMode)
{
    // The tolerances a macro gives are those the table recorded: taken as
    // they are, also while new entries take a percentage.
    MeasurementFeature* f = makeLine(10, 20, 60, 20);
    ASSERT_NE(f, nullptr);
    state->options.defaultTolerancePercent = true;
    state->options.defaultTolerance = 10;
    ASSERT_EQ(AddEntryWithValues(*task, document(), 0, MDATA_LEN, 50, 1, 2, "test"), 0);
    float five[5] = {};
    ASSERT_TRUE(EntryValues(*task, &document(), 0, five));
    EXPECT_FLOAT_EQ(five[0], 50.0f);
    EXPECT_FLOAT_EQ(five[1], 50.0f);
    EXPECT_FLOAT_EQ(five[2], 1.0f);
    EXPECT_FLOAT_EQ(five[3], 2.0f);
    EXPECT_EQ(five[4], 1.0f);
}

TEST_F(MeasurementTablePageTest, TenThousandEntriesFillTheTable)
{
    MeasurementFeature* f = makeLine(10, 20, 110, 20);
    ASSERT_NE(f, nullptr);
    ASSERT_NO_FATAL_FAILURE(showPage(MPF_TOLERANCES));
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(AddEntryWithValues(*task, document(), 0, MDATA_LEN, 100 + (i % 2), 0.5, 0.5, "test"), i);
    page->Refresh(false);
    EXPECT_EQ(page->GridRows(), 10000);
    const Table t = gridText(page->Grid());
    ASSERT_EQ(t.size(), 10001u);
    EXPECT_EQ(t[10000][0], "10000");
    EXPECT_EQ(t[10000][4], " 101");
    EXPECT_EQ(t[10000][7], "不合格");
    EXPECT_EQ(t[9999][7], "合格");
    // The last rows deleted from the table go from the entries too.
    const int last[] = {9998, 9999};
    ASSERT_EQ(SendMessage(page->Grid(), GM_SELROWS, 2, reinterpret_cast<LPARAM>(last)), 2);
    ResetStatementBuffer();
    page->RemoveSelectedEntries();
    EXPECT_EQ(takeStatements(), (std::vector<std::string> {"VtMeasDelMeasure(9999)", "VtMeasDelMeasure(9998)"}));
    EXPECT_EQ(TableRowsOf(*task, &document()).size(), 9998u);
    EXPECT_EQ(page->GridRows(), 9998);
}

TEST_F(MeasurementTablePageTest, AFeatureAddedToTheTableAtItsCreationIsMeasuredAgainstItsOwnValue)
{
    // With the option that adds the current measurement of every new
    // feature: the entry's nominal is the feature's value, its tolerances
    // the default, and it passes.
    state->autoAdd = true;
    state->options.defaultTolerance = 0.25;
    MeasurementFeature* f = makeLine(10, 20, 110, 20);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(TableRowsOf(*task, &document()).size(), 1u);
    float five[5] = {};
    ASSERT_TRUE(EntryValues(*task, &document(), 0, five));
    EXPECT_FLOAT_EQ(five[1], static_cast<float>(f->values[static_cast<size_t>(f->dataCode)]));
    EXPECT_FLOAT_EQ(five[2], 0.25f);
    EXPECT_FLOAT_EQ(five[3], 0.25f);
    EXPECT_EQ(five[4], 1.0f);
}

TEST_F(MeasurementTablePageTest, ASecondClickOnASelectedCellOrF2OpensItsEditor)
{
    MeasurementFeature* f = makeLine(10, 20, 110, 20);
    ASSERT_NE(f, nullptr);
    ASSERT_NO_FATAL_FAILURE(showPage(MPF_TOLERANCES));
    ASSERT_TRUE(page->AddEntry(*f, MDATA_LEN, true));
    pump();
    // The grid's cell pane: the first cell is the feature's name.
    HWND cells = GetDlgItem(page->Grid(), 2);
    ASSERT_NE(cells, nullptr);
    auto click = [&] {
        SendMessage(cells, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessage(cells, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        pump();
    };
    click();
    EXPECT_EQ(page->Editor(), nullptr);
    click();
    ASSERT_NE(page->Editor(), nullptr);
    char text[64] = {};
    GetWindowText(page->Editor(), text, sizeof text);
    EXPECT_EQ(std::string(text), f->name);
    SendMessage(page->Window(), WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(page->Editor(), nullptr);
    EXPECT_EQ(f->name, std::string(text));
    // Selected again, F2 opens it.
    click();
    SendMessage(page->Grid(), WM_KEYDOWN, VK_F2, 0);
    EXPECT_NE(page->Editor(), nullptr);
}

TEST_F(MeasurementTablePageTest, TheColumnsHaveTheirWidthsAndTheEditorOpensOverTheCellClicked)
{
    MemoryStore store;
    const ColumnWidths stored = {20, 80, 120, 50, 60, 70, 50, 90};
    store.setBinary("MeasColWidths", stored.data(), sizeof stored);
    page->LoadSettings(store);
    MeasurementFeature* f = makeLine(10, 20, 110, 20);
    ASSERT_NE(f, nullptr);
    ASSERT_NO_FATAL_FAILURE(showPage(MPF_TOLERANCES));
    ASSERT_TRUE(page->AddEntry(*f, MDATA_LEN, true));
    pump();
    // Table columns 1-7 are the grid's columns 0-6, each at its width.
    std::vector<int> widths(7, -1);
    ASSERT_EQ(SendMessage(page->Grid(), GM_GETCOLUMNWIDTHS, 7, reinterpret_cast<LPARAM>(widths.data())), 7);
    EXPECT_EQ(widths, (std::vector<int> {80, 120, 50, 60, 70, 50, 90}));
    HWND cells = GetDlgItem(page->Grid(), 2);
    ASSERT_NE(cells, nullptr);
    RECT pane {};
    GetWindowRect(cells, &pane);
    MapWindowPoints(nullptr, page->Window(), reinterpret_cast<POINT*>(&pane), 2);
    ASSERT_GT(pane.right - pane.left, 520) << "the seven columns fit";
    // Each table column's left edge in the cell pane: the widths before it.
    int left[9] = {};
    for (int c = 1; c < 8; ++c)
        left[c + 1] = left[c] + stored[static_cast<size_t>(c)];
    struct Case {
        int x;
        int column;       // the table column under x
        const char* kind; // the editor's class, null: none
    };
    const Case cases[] = {
        {2, 1, "EDIT"},
        {79, 1, "EDIT"},
        {80, 2, "COMBOBOX"},
        {199, 2, "COMBOBOX"},
        {200, 3, "EDIT"},
        {280, 4, "EDIT"},
        {345, 5, "EDIT"},
        {400, 6, "EDIT"},
        {470, 7, nullptr}, // the pass/fail result takes no edit
        {519, 7, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        SendMessage(page->Window(), WM_COMMAND, IDCANCEL, 0);
        SendMessage(cells, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, 3));
        SendMessage(cells, WM_LBUTTONUP, 0, MAKELPARAM(c.x, 3));
        pump();
        SendMessage(page->Grid(), WM_KEYDOWN, VK_F2, 0);
        if (!c.kind) {
            EXPECT_EQ(page->Editor(), nullptr);
            continue;
        }
        ASSERT_NE(page->Editor(), nullptr);
        char name[32] = {};
        GetClassName(page->Editor(), name, sizeof name);
        EXPECT_STREQ(name, c.kind);
        RECT at {};
        GetWindowRect(page->Editor(), &at);
        MapWindowPoints(nullptr, page->Window(), reinterpret_cast<POINT*>(&at), 2);
        EXPECT_EQ(at.left, pane.left + left[c.column]);
        EXPECT_EQ(at.right - at.left, stored[static_cast<size_t>(c.column)]);
        EXPECT_EQ(at.top, pane.top);
    }
    SendMessage(page->Window(), WM_COMMAND, IDCANCEL, 0);
    // Saved, the widths come back as they were given.
    MemoryStore saved;
    page->SaveSettings(saved);
    page->LoadSettings(saved);
    EXPECT_EQ(page->Widths(), stored);
}

TEST_F(MeasurementTablePageTest, WhileAMacroRunsTheDeleteKeyBeepsAndDeletesNothing)
{
    MeasurementFeature* f = makeLine(10, 20, 110, 20);
    ASSERT_NE(f, nullptr);
    ASSERT_NO_FATAL_FAILURE(showPage(MPF_TOLERANCES));
    ASSERT_TRUE(page->AddEntry(*f, MDATA_LEN, true));
    const int first[] = {0};
    ASSERT_EQ(SendMessage(page->Grid(), GM_SELROWS, 1, reinterpret_cast<LPARAM>(first)), 1);
    state->macroRunning = true;
    vtsys::harness::clearBeeps();
    SendMessage(page->Grid(), WM_KEYDOWN, VK_DELETE, 0);
    state->macroRunning = false;
    EXPECT_EQ(vtsys::harness::beepCount(), 1u);
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
    EXPECT_EQ(TableRowsOf(*task, &document()).size(), 1u);
}

TEST_F(MeasurementTablePageTest, TheEntriesOfAFeatureGoTogetherShownOrHidden)
{
    MeasurementFeature* a = makeLine(10, 20, 110, 20);
    MeasurementFeature* b = makeLine(10, 40, 60, 40);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NO_FATAL_FAILURE(showPage(MPF_TOLERANCES));
    for (MeasurementFeature* f : {a, b, a, b})
        ASSERT_TRUE(page->AddEntry(*f, MDATA_LEN, true));
    page->DeleteFeatureEntries(a->id);
    Table t = gridText(page->Grid());
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1][0], "1");
    EXPECT_EQ(t[2][0], "2");
    EXPECT_EQ(t[1][1], b->name);
    EXPECT_EQ(t[2][1], b->name);
    ShowWindow(page->Window(), SW_HIDE);
    page->DeleteFeatureEntries(b->id);
    EXPECT_TRUE(TableRowsOf(*task, &document()).empty());
    EXPECT_TRUE(page->Dirty());
    ShowWindow(page->Window(), SW_SHOW);
    pump();
    EXPECT_EQ(gridText(page->Grid()).size(), 1u);
}

} // namespace
